#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <functional>

// A grid of texts addressed by column and row, with one fixed row and one fixed column drawn
// in black on the button face and the other cells in the grid's font colour. The cells live
// in a light model, so tens of thousands of rows stay cheap.
class TStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);

    int ColCount() const;
    int RowCount() const;
    void SetColCount(int count);
    void SetRowCount(int count);
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    // Every cell emptied; the sizes stay.
    void ClearCells();

    int DefaultColWidth() const;
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int height);
    void SetColWidth(int column, int width);
    void SetFontColor(const QColor& color);

private:
    class Model;
    Model* m_model;
};

// Writers of a grid's texts. Text and CSV: row 0, then the rows that follow up to the first one
// whose first cell is empty, cells quoted only where they hold the separator, a quote or a line
// break, lines ending CR LF. Workbook: row 0 in sheet row 1 and grid row r in sheet row r + 1,
// every row. A cell filter, when given, turns each cell text of the rows after row 0 (column,
// text) into the text written. Each reports its own failure and returns false.
using GridCellFilter = std::function<QString(int column, const QString& text)>;
bool SaveGridAsText(const TStringGrid& grid, const QString& fileName, const GridCellFilter& filter = {});
bool SaveGridAsCsv(const TStringGrid& grid, const QString& fileName, const GridCellFilter& filter = {});
bool SaveGridAsExcel(const TStringGrid& grid, const QString& fileName, const GridCellFilter& filter = {});
// The writer for a chosen file name: by its extension (.txt, .csv, .xlsx, any case), otherwise
// by the filter chosen (of ListSaveFilter()), whose extension is appended first.
bool SaveGridToFile(const TStringGrid& grid, const QString& fileName, const QString& selectedFilter,
                    const GridCellFilter& filter = {});
