#include "device/ListExport.h"

#include "app/TextFiles.h"
#include "app/UserPrompt.h"
#include "app/WorkbookFile.h"

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUrl>

namespace {

struct ListFormat {
    const char* filter;
    const char* extension;
    bool (*write)(const QTreeWidget&, const QString&);
};

const ListFormat Formats[] = {
    {"Text file (*.txt)", ".txt", SaveListViewAsText},
    {"CSV file (*.csv)", ".csv", SaveListViewAsCsv},
    {"Excel file (*.xlsx)", ".xlsx", SaveListViewAsExcel},
};

QStringList headerCells(const QTreeWidget& list)
{
    QStringList cells;
    const QTreeWidgetItem* header = list.headerItem();
    for (int c = 0; c < list.columnCount(); ++c)
        cells << (header ? header->text(c) : QString());
    return cells;
}

// A row with fewer texts than the list has columns gets empty cells for the rest.
QStringList rowCells(const QTreeWidget& list, const QTreeWidgetItem& item)
{
    QStringList cells;
    for (int c = 0; c < std::max(1, list.columnCount()); ++c)
        cells << item.text(c);
    return cells;
}

bool saveSeparated(const QTreeWidget& list, const QString& fileName, QChar separator)
{
    const auto line = [separator](const QStringList& cells) {
        QStringList fields;
        for (const QString& c : cells)
            fields << SeparatedField(c, separator);
        return fields.join(separator) + QStringLiteral("\r\n");
    };
    QString text = line(headerCells(list));
    for (int r = 0; r < list.topLevelItemCount(); ++r)
        text += line(rowCells(list, *list.topLevelItem(r)));
    QString error;
    if (WriteTextFileAtomically(fileName, text, &error))
        return true;
    Prompt().error(QStringLiteral("Cannot write the file \"%1\": %2").arg(fileName, error));
    return false;
}

} // namespace

QString SeparatedField(const QString& text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool EnsureExcel() { return true; }

bool SaveListViewAsText(const QTreeWidget& list, const QString& fileName)
{
    return saveSeparated(list, fileName, QLatin1Char('\t'));
}

bool SaveListViewAsCsv(const QTreeWidget& list, const QString& fileName)
{
    return saveSeparated(list, fileName, QLatin1Char(','));
}

bool SaveListViewAsExcel(const QTreeWidget& list, const QString& fileName)
{
    if (!EnsureExcel())
        return false;
    try {
        WorkbookFile book;
        book.createNew();
        WorkbookSheet& sheet = book.sheet(1);
        const auto putRow = [&](int row, const QStringList& cells) {
            const QVariantList values(cells.begin(), cells.end());
            sheet.setRange(QStringLiteral("A%1").arg(row),
                           WorkbookFile::columnName(int(cells.size())) + QString::number(row), values,
                           CellEntry::Typed);
        };
        if (list.columnCount() > 0)
            putRow(1, headerCells(list));
        for (int r = 0; r < list.topLevelItemCount(); ++r)
            putRow(r + 2, rowCells(list, *list.topLevelItem(r)));
        book.saveAs(fileName);
    } catch (const WorkbookError& e) {
        Prompt().error(e.message());
        return false;
    }
    Desktop().openUrl(QUrl::fromLocalFile(fileName));
    return true;
}

QString ListSaveFilter()
{
    QStringList filters;
    for (const ListFormat& f : Formats)
        filters << QString::fromLatin1(f.filter);
    return filters.join(QStringLiteral(";;"));
}

bool SaveListViewToFile(const QTreeWidget& list, const QString& fileName, const QString& selectedFilter)
{
    for (const ListFormat& f : Formats)
        if (fileName.endsWith(QLatin1String(f.extension), Qt::CaseInsensitive))
            return f.write(list, fileName);
    for (const ListFormat& f : Formats)
        if (selectedFilter == QLatin1String(f.filter))
            return f.write(list, fileName + QLatin1String(f.extension));
    return Formats[0].write(list, fileName + QLatin1String(Formats[0].extension));
}

bool SaveListView(const QTreeWidget& list, const QString& proposedName)
{
    QString selectedFilter = QString::fromLatin1(Formats[0].filter);
    const auto fileName = Prompt().saveFile(QStringLiteral("Save As"), proposedName, ListSaveFilter(), &selectedFilter);
    if (!fileName || fileName->isEmpty())
        return false;
    return SaveListViewToFile(list, *fileName, selectedFilter);
}
