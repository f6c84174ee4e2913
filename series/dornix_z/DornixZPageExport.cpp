/*
 * Joins the blocks of a log retrieval into one text and writes finished rows to a file the user
 * chooses. TakeRetrievalBlock collects until nothing is owed; SaveLogExport then asks for a target
 * and hands name and format to its callback, which can put rows under LogExportHeader and pass
 * them to SaveLogRows.
 */
#include "series/dornix_z/DornixZPageExport.h"

#include "foundation/UserPrompt.h"
#include "device/ListExport.h"
#include "device/ShownTexts.h"

#include <QUrl>

#include <functional>

QString LogValueText(double value) { return RegionalNumberText(value); }

bool TakeRetrievalBlock(QString& text, int& blocksOwed, const QString& block, bool before)
{
    if (blocksOwed <= 0)
        return false;
    if (before)
        text.prepend(block);
    else
        text += block;
    // With two blocks owed, the first call leaves one and returns false; the second reaches zero,
    // drops the leading ";" and returns true.
    if (--blocksOwed > 0)
        return false;
    text.remove(0, 1);
    return true;
}

QList<QStringList> LogExportHeader(const QString& line3, const QString& line4, const QStringList& titles)
{
    const QString dashes = QStringLiteral("'") + QString(72, QLatin1Char('-'));
    return {{QStringLiteral("Data from Norvexa V2.x")}, {dashes}, {line3}, {line4}, {dashes}, titles};
}

bool SaveLogRows(const QList<QStringList>& rows, const QString& fileName, ZExportFormat format)
{
    switch (format) {
    case ZExportFormat::Text:
        return SaveRowsAsText(rows, fileName, QLatin1Char('\t'));
    case ZExportFormat::Csv:
        return SaveRowsAsText(rows, fileName, QLatin1Char(','));
    case ZExportFormat::Workbook:
        // The saved workbook stays open for the user, as the list exports leave theirs.
        if (!SaveRowsAsWorkbook(rows, fileName))
            return false;
        Desktop().openUrl(QUrl::fromLocalFile(fileName));
        return true;
    }
    return false;
}

void SaveLogExport(const std::function<bool(const QString&, ZExportFormat)>& save)
{
    QString selectedFilter;
    const auto chosen = ChooseSaveFile(QString(), selectedFilter, SaveFormat::Workbook, QStringLiteral("xlsx"));
    if (!chosen)
        return;
    // The format is cast by number, so ZExportFormat has to keep the values of the dialog's
    // formats.
    if (const std::optional<SaveTarget> target = SaveTargetOf(*chosen, selectedFilter, true))
        save(target->FileName, ZExportFormat(target->Format));
}
