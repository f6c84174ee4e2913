#include "series/dornix_z/DornixZPageExport.h"

#include "app/UserPrompt.h"
#include "device/ListExport.h"

#include <QLocale>
#include <QUrl>

#include <functional>

QString LogValueText(double value) { return QLocale().toString(value, 'g', 15); }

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
    const QStringList filters = ListSaveFilter().split(QStringLiteral(";;"));
    QString selectedFilter = filters.value(2);
    const auto chosen = Prompt().saveFile(QStringLiteral("Save As"), QString(), ListSaveFilter(), &selectedFilter,
                                          QStringLiteral("xlsx"));
    if (!chosen || chosen->isEmpty())
        return;
    const QString extensions[] = {QStringLiteral(".txt"), QStringLiteral(".csv"), QStringLiteral(".xlsx")};
    for (int i = 0; i < 3; ++i)
        if (chosen->endsWith(extensions[i], Qt::CaseInsensitive)) {
            save(*chosen, ZExportFormat(i));
            return;
        }
    const int format = int(filters.indexOf(selectedFilter));
    if (format >= 0 && format <= 2)
        save(*chosen + extensions[format], ZExportFormat(format));
}
