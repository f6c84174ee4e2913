#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;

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

// The writer for a chosen file name: by its extension (.txt, .csv, .xlsx, any case), otherwise
// by the dialog filter chosen, whose extension is appended to the name first.
bool SaveListViewToFile(const QTreeWidget& list, const QString& fileName, const QString& selectedFilter);

// A list page's Save button: the save dialog, then the writer; false when cancelled or failed.
bool SaveListView(const QTreeWidget& list, const QString& proposedName = {});

// The same for a table a page builds from its labels: rows of cells chosen and written as a list.
bool SaveRowsToFile(const QList<QStringList>& rows, const QString& fileName, const QString& selectedFilter);
bool SaveRows(const QList<QStringList>& rows, const QString& proposedName = {});
