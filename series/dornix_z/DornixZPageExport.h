#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The trend and waveform exports. Their five header lines: the program, a dash line, the two
// lines given, the dash line again; then the column titles.
QList<QStringList> LogExportHeader(const QString& line3, const QString& line4, const QStringList& titles);
enum class ZExportFormat { Text, Csv, Workbook };
// Tab- or comma-separated lines, or the first sheet of a new workbook left open for the user.
bool SaveLogRows(const QList<QStringList>& rows, const QString& fileName, ZExportFormat format);
// The Save buttons: the save dialog, then the format by the name's extension (.txt, .csv,
// .xlsx, any case), else by the filter chosen, whose extension is appended first.
void SaveLogExport(const std::function<bool(const QString&, ZExportFormat)>& save);
// Values as the retrievals keep them: up to 15 significant digits, the user's decimal sign, no
// group separators (the exports split their columns at a comma).
QString LogValueText(double value);
// A block of a log retrieval (its values, each led by ";") joined to the retrieval's text, after
// it or before it (a log read oldest first that runs newest first), and counted off the blocks
// owed. True when it was the last one: the text then loses its leading ";". A block of a
// retrieval given up (none owed: polling stopped, a failure reported) is left out.
bool TakeRetrievalBlock(QString& text, int& blocksOwed, const QString& block, bool before = false);
