#pragma once

// The list pages of the Dornix-N view: maximum and minimum, and the three event logs (SOE,
// alarm, power-quality events). One design from one table: a report list with fixed rows, the
// newest record's number beside it, a clear command and the Save of the list. Serves the page
// units TFrameQNT_MaxMin, TFrameQNT_SOE, TFrameQN9_Alarm and TFrameQN9_PQEvent.

#include "foundation/WidgetsFwd.h"
#include "series/dornix_n/frmQN_ViewPage.h"

struct QNListDesign;

class QNListPage : public QNViewPage {
    Q_OBJECT
public:
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    void ButtonClearLogClick();
    void ButtonSaveClick();

    QTreeWidget* List = nullptr;
    QLabel* Pointer = nullptr;
    QPushButton* ButtonClear = nullptr;
    QPushButton* ButtonSave = nullptr;

protected:
    QNListPage(TFormDornixTN* owner, const QNListDesign& design);

    // Writes a cell (column 1 on is a value) and gives it the colour of its column and text.
    void SetCell(int row, int column, const QString& text);

private:
    void FillSOEList(int firstRow, const QList<uint16_t>& words);
    void ShowAlarms(const QList<uint16_t>& words);
    void ShowPQEvents(const QList<uint16_t>& words);
    void ShowMaxMinBelow201(const QList<uint16_t>& words);

    const QNListDesign& m_design;
};

class TFrameQNT_MaxMin : public QNListPage {
    Q_OBJECT
public:
    explicit TFrameQNT_MaxMin(TFormDornixTN* owner);
    void ButtonClearMaxandMinClick() { ButtonClearLogClick(); }
};

class TFrameQNT_SOE : public QNListPage {
    Q_OBJECT
public:
    explicit TFrameQNT_SOE(TFormDornixTN* owner);
};

class TFrameQN9_Alarm : public QNListPage {
    Q_OBJECT
public:
    explicit TFrameQN9_Alarm(TFormDornixTN* owner);
};

class TFrameQN9_PQEvent : public QNListPage {
    Q_OBJECT
public:
    explicit TFrameQN9_PQEvent(TFormDornixTN* owner);
};
