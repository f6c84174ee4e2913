#pragma once

// The base of the event-log pages TFrameSv680_SOE, TFrameSv680_Alarm and TFrameSv680_Event.

#include "foundation/WidgetsFwd.h"
#include "series/selvar680/frmSv680_Page.h"

#include <QList>
#include <QString>

#include <cstdint>

// The event-log pages: a report list above a bar with the newest record number, the clear
// button and "Save". The columns come from the page's table.
class TFrameSv680_LogPage : public TFrameSv680_Page {
    Q_OBJECT
public:
    // How a cell is coloured: blue, by its state word, or left alone.
    enum class CellColor { Value, State, Plain };
    struct Column {
        const char* caption;
        int width;
        CellColor color = CellColor::Value;
    };

    TFrameSv680_LogPage(TFormSelvar680* owner, const char* listName, const QList<Column>& columns,
                        const char* pointerCaption, const char* pointerName, const char* clearName,
                        const char* clearCaption, const QString& clearQuestion, const QString& clearRequest);

    void ButtonClearClick();
    void ButtonSaveClick();

    QTreeWidget* List = nullptr;
    QLabel* LabelPointer = nullptr;
    QWidget* ButtonBar = nullptr;

protected:
    // The rows of a log list.
    static constexpr int kListRows = 20;
    // The request that clears the log of a bit of the clear register.
    static QString ClearRequest(int bit);
    // A record's time stamp from six words (the year less 2000) from first.
    static QString TimeStamp(const QList<uint16_t>& words, int first);
    // The row of an entry number 1..20; none for a number the list has no row for.
    static QTreeWidgetItem* EntryRow(QTreeWidget* list, int entry);

    // Writes the cells of a row from column 1 on, each only when it changed, in its column's colour.
    void SetCells(QTreeWidgetItem* item, const QStringList& cells);

private:
    QList<CellColor> m_colors;
    QString m_clearQuestion;
    QString m_clearRequest;
};
