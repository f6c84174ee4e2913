// Saving the records read from a data log: the value cells lose their units so the files hold
// plain numbers.
#include "series/selvar680/frmSelvar680Form.h"

#include "foundation/UserPrompt.h"
#include "device/ListExport.h"
#include "device/StringGrid.h"

#include <QUrl>

namespace {

// A grid row as written: the record number and the time stamp as they stand, the values
// without their units.
QStringList ExportRow(const TStringGrid& grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid.ColCount(); ++c)
        cells << (row == 0 || c < 2 ? grid.Cell(c, row) : TFormSelvar680Form::StripTrailingUnit(grid.Cell(c, row)));
    return cells;
}

// The header, then the rows up to the first whose record number is empty.
QList<QStringList> TextRows(const TStringGrid& grid)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid.RowCount() && (r == 0 || !grid.Cell(0, r).isEmpty()); ++r)
        rows << ExportRow(grid, r);
    return rows;
}

} // namespace

QString TFormSelvar680Form::StripTrailingUnit(const QString& text)
{
    QString value = text.trimmed();
    if (value.size() <= 1)
        return value;
    // A unit after a blank goes whole, digits and all ("1.50 m3").
    const qsizetype blank = value.indexOf(u' ');
    if (blank > 0)
        value.truncate(blank);
    while (!value.isEmpty() && (value.back() < u'0' || value.back() > u'9'))
        value.chop(1);
    return value;
}

bool TFormSelvar680Form::SaveGridAsText(const TStringGrid& grid, const QString& fileName) const
{
    return SaveRowsAsText(TextRows(grid), fileName, QLatin1Char('\t'));
}

bool TFormSelvar680Form::SaveGridAsCsv(const TStringGrid& grid, const QString& fileName) const
{
    return SaveRowsAsText(TextRows(grid), fileName, QLatin1Char(','));
}

bool TFormSelvar680Form::SaveGridAsExcel(const TStringGrid& grid, const QString& fileName) const
{
    if (!EnsureExcel())
        return false;
    // Every row, empty ones too.
    QList<QStringList> rows;
    for (int r = 0; grid.ColCount() > 0 && r < grid.RowCount(); ++r)
        rows << ExportRow(grid, r);
    if (!SaveRowsAsWorkbook(rows, fileName))
        return false;
    Desktop().openUrl(QUrl::fromLocalFile(fileName));
    return true;
}
