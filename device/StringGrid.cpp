/*
 * Shows a table of texts in a Qt view and writes it out as tab-separated text, CSV or a workbook.
 * The view's methods pass sizes, cells and colour to a model that holds the texts, and the model's
 * change signals bring the view up to date. The writers read the grid through its public methods,
 * build plain rows and leave the file output to the list export functions. Set the sizes before
 * the cells, since a cell outside them is dropped.
 */
#include "device/StringGrid.h"

#include "device/ListExport.h"

#include <QHeaderView>
#include <QPalette>
#include <QVariant>

#include <algorithm>

// Each entry of rows is kept exactly columns long by setColumns and setRows, so setCell can index
// it after checking its bounds.
class TStringGrid::Model : public QAbstractTableModel {
public:
    explicit Model(QObject* parent)
        : QAbstractTableModel(parent)
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const bool fixed = index.row() == 0 || index.column() == 0;
        switch (role) {
        case Qt::DisplayRole:
            return rows[index.row()].value(index.column());
        case Qt::ForegroundRole:
            return fixed ? QColor(Qt::black) : fontColor;
        case Qt::BackgroundRole:
            // An invalid variant leaves the background to the view's own palette.
            return fixed ? QVariant(QPalette().color(QPalette::Button)) : QVariant();
        default:
            return {};
        }
    }

    void setColumns(int count)
    {
        count = std::max(count, 0);
        if (count == columns)
            return;
        // The rows are resized between the begin and end calls, so the view never sees rows and
        // columns disagree; a smaller count cuts off the texts beyond it.
        beginResetModel();
        columns = count;
        for (QStringList& row : rows)
            row.resize(count);
        endResetModel();
    }

    void setRows(int count)
    {
        count = std::max(count, 0);
        const int old = int(rows.size());
        if (count > old) {
            // The announced range is inclusive: growing from 3 rows to 5 inserts rows 3 to 4, and
            // shrinking back removes the same two.
            beginInsertRows({}, old, count - 1);
            rows.resize(count, QStringList(columns));
            endInsertRows();
        } else if (count < old) {
            beginRemoveRows({}, count, old - 1);
            rows.resize(count);
            endRemoveRows();
        }
    }

    void setCell(int column, int row, const QString& text)
    {
        if (row < 0 || row >= rows.size() || column < 0 || column >= columns)
            return;
        rows[row][column] = text;
        emit dataChanged(index(row, column), index(row, column));
    }

    void clearCells()
    {
        for (QStringList& row : rows)
            for (QString& cell : row)
                cell.clear();
        // An empty grid has no cell to name as a corner of the changed range, so it signals
        // nothing.
        if (!rows.isEmpty() && columns > 0)
            emit dataChanged(index(0, 0), index(int(rows.size()) - 1, columns - 1));
    }

    QList<QStringList> rows;
    int columns = 0;
    QColor fontColor = Qt::black;
};

TStringGrid::TStringGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new Model(this))
{
    // The grid is the model's parent and deletes it; setModel takes no ownership.
    setModel(m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Fixed row heights keep a grid of many rows fast.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetDefaultColWidth(64);
    SetDefaultRowHeight(24);
}

int TStringGrid::ColCount() const { return m_model->columns; }

int TStringGrid::RowCount() const { return int(m_model->rows.size()); }

void TStringGrid::SetColCount(int count)
{
    m_model->setColumns(count);
    // Widths return to the default on each call, even when the count stays the same, so
    // SetColWidth has to follow SetColCount.
    for (int c = 0; c < count; ++c)
        setColumnWidth(c, DefaultColWidth());
}

void TStringGrid::SetRowCount(int count) { m_model->setRows(count); }

QString TStringGrid::Cell(int column, int row) const
{
    return row >= 0 && row < m_model->rows.size() ? m_model->rows[row].value(column) : QString();
}

void TStringGrid::SetCell(int column, int row, const QString& text) { m_model->setCell(column, row, text); }

void TStringGrid::ClearCells() { m_model->clearCells(); }

int TStringGrid::DefaultColWidth() const { return horizontalHeader()->defaultSectionSize(); }

void TStringGrid::SetDefaultColWidth(int width) { horizontalHeader()->setDefaultSectionSize(width); }

int TStringGrid::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void TStringGrid::SetDefaultRowHeight(int height)
{
    // The minimum is lowered here but not raised: from a minimum of 30, a height of 24 brings it
    // to 24 and a height of 40 leaves it.
    verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(height);
}

void TStringGrid::SetColWidth(int column, int width) { setColumnWidth(column, width); }

void TStringGrid::SetFontColor(const QColor& color)
{
    m_model->fontColor = color;
    // The colour changes without a dataChanged signal, so the repaint makes the view ask for it
    // again.
    viewport()->update();
}

// --- writers --------------------------------------------------------------------------------------

namespace {

QStringList GridRow(const TStringGrid& grid, int row, const GridCellFilter& filter)
{
    QStringList cells;
    for (int c = 0; c < grid.ColCount(); ++c)
        cells << (filter && row > 0 ? filter(c, grid.Cell(c, row)) : grid.Cell(c, row));
    return cells;
}

// Row 0, then the rows up to the first whose first cell is empty.
QList<QStringList> TextRows(const TStringGrid& grid, const GridCellFilter& filter)
{
    QList<QStringList> rows;
    // The stop test reads the unfiltered cell. First cells "Time", "1", "", "3" give rows 0 and 1;
    // the row with "3" is left out.
    for (int r = 0; r < grid.RowCount() && (r == 0 || !grid.Cell(0, r).isEmpty()); ++r)
        rows << GridRow(grid, r, filter);
    return rows;
}

// The writers in the order of the save dialog's formats.
using GridWriter = bool (*)(const TStringGrid&, const QString&, const GridCellFilter&);
const GridWriter kGridWriters[] = {SaveGridAsText, SaveGridAsCsv, SaveGridAsExcel};

}  // namespace

bool SaveGridAsText(const TStringGrid& grid, const QString& fileName, const GridCellFilter& filter)
{
    return SaveRowsAsText(TextRows(grid, filter), fileName, QLatin1Char('\t'));
}

bool SaveGridAsCsv(const TStringGrid& grid, const QString& fileName, const GridCellFilter& filter)
{
    return SaveRowsAsText(TextRows(grid, filter), fileName, QLatin1Char(','));
}

bool SaveGridAsExcel(const TStringGrid& grid, const QString& fileName, const GridCellFilter& filter)
{
    QList<QStringList> rows;
    // A row with an empty first cell does not end this loop; a grid without columns gives no rows.
    for (int r = 0; grid.ColCount() > 0 && r < grid.RowCount(); ++r)
        rows << GridRow(grid, r, filter);
    return SaveRowsAsWorkbook(rows, fileName);
}

bool SaveGridToFile(const TStringGrid& grid, const QString& fileName, const QString& selectedFilter,
                    const GridCellFilter& filter)
{
    const std::optional<SaveTarget> target = SaveTargetOf(fileName, selectedFilter);
    // The format's number is the index into kGridWriters, so the table and the enumeration must
    // change together.
    return kGridWriters[int(target->Format)](grid, target->FileName, filter);
}
