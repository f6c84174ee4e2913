/*
 * Turns a list widget or ready-made rows of cells into a text file, a CSV file or a workbook. A
 * list is first flattened into rows with its column captions on top, so the writers below see only
 * rows. In the dialog path, ChooseSaveFile yields a name and a filter, SaveTargetOf settles format
 * and final name from them, and RowsWriters supplies the matching writer. Formats, RowsWriters and
 * the SaveFormat enum are tied together by position alone, so a new format must take the same
 * place in all three.
 */
#include "device/ListExport.h"

#include "foundation/TextFiles.h"
#include "foundation/UserPrompt.h"
#include "foundation/WorkbookFile.h"

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUrl>

#include <iterator>
#include <optional>

namespace {

struct ListFormat {
    const char* filter;
    const char* extension;
};

// The position is the SaveFormat value: SaveTargetOf casts an index of this table to the enum, and
// ChooseSaveFile goes the other way.
const ListFormat Formats[] = {
    {"Text file (*.txt)", ".txt"},
    {"CSV file (*.csv)", ".csv"},
    {"Excel file (*.xlsx)", ".xlsx"},
};

QStringList headerCells(const QTreeWidget& list)
{
    QStringList cells;
    const QTreeWidgetItem* header = list.headerItem();
    // Without a header item the row still gets one empty cell per column, so the first row stays
    // the caption row.
    for (int c = 0; c < list.columnCount(); ++c)
        cells << (header ? header->text(c) : QString());
    return cells;
}

// A row with fewer texts than the list has columns gets empty cells for the rest.
QStringList rowCells(const QTreeWidget& list, const QTreeWidgetItem& item)
{
    QStringList cells;
    // At least one cell is taken, so an item's caption in column 0 is kept even if the list
    // reports no columns.
    for (int c = 0; c < std::max(1, list.columnCount()); ++c)
        cells << item.text(c);
    return cells;
}

QList<QStringList> listRows(const QTreeWidget& list)
{
    QList<QStringList> rows{headerCells(list)};
    for (int r = 0; r < list.topLevelItemCount(); ++r)
        rows << rowCells(list, *list.topLevelItem(r));
    return rows;
}

// A cell holding the separator, a quote or a line break is quoted with inner quotes doubled,
// so that every line keeps one field per column.
QString separatedField(const QString& text, QChar separator)
{
    // Only the separator in use forces quotes: 1,5 is quoted in a CSV file but stays bare in
    // tab-separated text.
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: 5" pipe becomes "5"" pipe".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

bool EnsureExcel() { return true; }

bool SaveRowsAsText(const QList<QStringList>& rows, const QString& fileName, QChar separator)
{
    QString text;
    for (const QStringList& cells : rows) {
        QStringList fields;
        for (const QString& c : cells)
            fields << separatedField(c, separator);
        // A row without cells still writes its line end, so it shows as a blank line and later
        // rows keep their place.
        text += fields.join(separator) + QStringLiteral("\r\n");
    }
    QString error;
    if (WriteTextFileAtomically(fileName, text, &error))
        return true;
    // Both texts go into one arg call, so a file name that itself contains %2 is not filled with
    // the error text.
    Prompt().error(QStringLiteral("Cannot write the file \"%1\": %2").arg(fileName, error));
    return false;
}

bool SaveRowsAsWorkbook(const QList<QStringList>& rows, const QString& fileName)
{
    if (!EnsureExcel())
        return false;
    try {
        WorkbookFile book;
        book.createNew();
        WorkbookSheet& sheet = book.sheet(1);
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList& cells = rows[r];
            // An empty row has no last column to end a range at; skipping it leaves its sheet row
            // blank, since r still counts it.
            if (cells.isEmpty())
                continue;
            const QVariantList values(cells.begin(), cells.end());
            // Sheet rows count from 1: the first row with three cells fills A1 to C1.
            sheet.setRange(QStringLiteral("A%1").arg(r + 1),
                           WorkbookFile::columnName(int(cells.size())) + QString::number(r + 1), values,
                           CellEntry::Typed);
        }
        book.saveAs(fileName);
    } catch (const WorkbookError& e) {
        Prompt().error(e.message());
        return false;
    }
    return true;
}

bool SaveRowsAsExcel(const QList<QStringList>& rows, const QString& fileName)
{
    if (!SaveRowsAsWorkbook(rows, fileName))
        return false;
    // Reached only once the workbook is saved; the result tells of the saving, not of whether the
    // desktop opened the file.
    Desktop().openUrl(QUrl::fromLocalFile(fileName));
    return true;
}

bool SaveListViewAsText(const QTreeWidget& list, const QString& fileName)
{
    return SaveRowsAsText(listRows(list), fileName, QLatin1Char('\t'));
}

bool SaveListViewAsCsv(const QTreeWidget& list, const QString& fileName)
{
    return SaveRowsAsText(listRows(list), fileName, QLatin1Char(','));
}

bool SaveListViewAsExcel(const QTreeWidget& list, const QString& fileName)
{
    return SaveRowsAsExcel(listRows(list), fileName);
}

QString ListSaveFilter()
{
    // Two semicolons separate the filters in the form Qt file dialogs take.
    QStringList filters;
    for (const ListFormat& f : Formats)
        filters << QString::fromLatin1(f.filter);
    return filters.join(QStringLiteral(";;"));
}

namespace {

// The writer of a list's rows for a chosen file name and filter, in the order of Formats.
using RowsWriter = bool (*)(const QList<QStringList>&, const QString&);
// Indexed by SaveFormat; the lambdas fix the separator so that all entries share one signature.
const RowsWriter RowsWriters[] = {
    [](const QList<QStringList>& rows, const QString& name) { return SaveRowsAsText(rows, name, QLatin1Char('\t')); },
    [](const QList<QStringList>& rows, const QString& name) { return SaveRowsAsText(rows, name, QLatin1Char(',')); },
    SaveRowsAsExcel,
};

}  // namespace

namespace {

// A save whose name has no known extension and whose filter is none of the dialog's writes
// nothing; the user is told so rather than left to look for the file.
QString UnsavedFileNotice(const QString& fileName)
{
    return QStringLiteral("The file '%1' was not saved: its name ends in none of .txt, .csv and .xlsx, and no "
                          "file type was chosen.")
        .arg(fileName);
}

}  // namespace

std::optional<SaveTarget> SaveTargetOf(const QString& fileName, const QString& selectedFilter, bool strictFilter,
                                       bool oldWorkbookName)
{
    // The extension outranks the filter: "a.CSV" with the text filter chosen is written as CSV
    // under its own name.
    for (size_t i = 0; i < std::size(Formats); ++i)
        if (fileName.endsWith(QLatin1String(Formats[i].extension), Qt::CaseInsensitive))
            return SaveTarget{SaveFormat(i), fileName};
    // Without oldWorkbookName such a name falls through to the filter, and "a.xls" with the Excel
    // filter becomes "a.xls.xlsx".
    if (oldWorkbookName && fileName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return SaveTarget{SaveFormat::Workbook, fileName};
    // The filter must match its table text exactly; "report" with the CSV filter becomes
    // "report.csv".
    for (size_t i = 0; i < std::size(Formats); ++i)
        if (selectedFilter == QLatin1String(Formats[i].filter))
            return SaveTarget{SaveFormat(i), fileName + QLatin1String(Formats[i].extension)};
    if (strictFilter) {
        Prompt().warning(UnsavedFileNotice(fileName));
        return std::nullopt;
    }
    return SaveTarget{SaveFormat::Text, fileName + QLatin1String(Formats[0].extension)};
}

std::optional<QString> ChooseSaveFile(const QString& proposedName, QString& selectedFilter, SaveFormat preselected,
                                      const QString& defaultSuffix)
{
    // Set before the dialog opens to preselect the entry, so the caller's string is overwritten
    // even when the user cancels.
    selectedFilter = QString::fromLatin1(Formats[int(preselected)].filter);
    auto fileName =
        Prompt().saveFile(QStringLiteral("Save As"), proposedName, ListSaveFilter(), &selectedFilter, defaultSuffix);
    if (!fileName || fileName->isEmpty())
        return std::nullopt;
    return fileName;
}

bool SaveRowsToFile(const QList<QStringList>& rows, const QString& fileName, const QString& selectedFilter)
{
    const std::optional<SaveTarget> target = SaveTargetOf(fileName, selectedFilter);
    // The target always holds a value here, because strictFilter is left false and SaveTargetOf
    // then falls back to text.
    return RowsWriters[int(target->Format)](rows, target->FileName);
}

bool SaveListViewToFile(const QTreeWidget& list, const QString& fileName, const QString& selectedFilter)
{
    return SaveRowsToFile(listRows(list), fileName, selectedFilter);
}

bool SaveListView(const QTreeWidget& list, const QString& proposedName)
{
    QString selectedFilter;
    const auto fileName = ChooseSaveFile(proposedName, selectedFilter);
    if (!fileName)
        return false;
    // The list is read only now, after the dialog, so a cancelled save builds no rows.
    return SaveListViewToFile(list, *fileName, selectedFilter);
}

bool SaveRows(const QList<QStringList>& rows, const QString& proposedName)
{
    QString selectedFilter;
    const auto fileName = ChooseSaveFile(proposedName, selectedFilter);
    if (!fileName)
        return false;
    return SaveRowsToFile(rows, *fileName, selectedFilter);
}
