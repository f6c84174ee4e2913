#pragma once

#include "foundation/WidgetsFwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Saving a report list (a QTreeWidget in report style: its top-level items are the rows, column
// 0 the row caption) as tab-separated text, CSV or a workbook. The device logic form forwards
// its operations of the same names here; each reports its own failure and returns false.

// Rows of cells as lines of text (CR LF), a cell holding the separator, a quote or a line break
// quoted with inner quotes doubled; and as the first sheet of a new workbook, row r in sheet
// row r + 1 (a row without cells stays empty), texts that look like numbers stored as numbers.
bool SaveRowsAsText(const QList<QStringList>& rows, const QString& fileName, QChar separator);
bool SaveRowsAsWorkbook(const QList<QStringList>& rows, const QString& fileName);
// A workbook of the rows, left open in the desktop's spreadsheet application.
bool SaveRowsAsExcel(const QList<QStringList>& rows, const QString& fileName);

// The workbook layer is part of the program, so the check always succeeds.
bool EnsureExcel();
bool SaveListViewAsText(const QTreeWidget& list, const QString& fileName);
bool SaveListViewAsCsv(const QTreeWidget& list, const QString& fileName);
// Leaves the saved workbook open in the desktop's spreadsheet application.
bool SaveListViewAsExcel(const QTreeWidget& list, const QString& fileName);

// The filter of the list pages' save dialog, in the chooser's form.
QString ListSaveFilter();

// The formats of the save dialog's filters, in their order.
enum class SaveFormat { Text, Csv, Workbook };
// Where and how a chosen file is written: by the name's extension (.txt, .csv, .xlsx, any case)
// under that name, otherwise by the filter chosen, whose extension is appended. A filter that is
// none of the dialog's gives the first format, or nothing with strictFilter; with oldWorkbookName
// a name ending in ".xls" is a workbook under that name.
struct SaveTarget {
    SaveFormat Format;
    QString FileName;
};
std::optional<SaveTarget> SaveTargetOf(const QString& fileName, const QString& selectedFilter,
                                       bool strictFilter = false, bool oldWorkbookName = false);
// The save dialog of a page's table or list: "Save As", the proposed name, the filters with the
// one of preselected chosen first; selectedFilter receives the one chosen. None when cancelled or
// no name was given.
std::optional<QString> ChooseSaveFile(const QString& proposedName, QString& selectedFilter,
                                      SaveFormat preselected = SaveFormat::Text, const QString& defaultSuffix = {});

// The writer for a chosen file name: by its extension (.txt, .csv, .xlsx, any case), otherwise
// by the dialog filter chosen, whose extension is appended to the name first.
bool SaveListViewToFile(const QTreeWidget& list, const QString& fileName, const QString& selectedFilter);

// A list page's Save button: the save dialog, then the writer; false when cancelled or failed.
bool SaveListView(const QTreeWidget& list, const QString& proposedName = {});

// The same for a table a page builds from its labels: rows of cells chosen and written as a list.
bool SaveRowsToFile(const QList<QStringList>& rows, const QString& fileName, const QString& selectedFilter);
bool SaveRows(const QList<QStringList>& rows, const QString& proposedName = {});
