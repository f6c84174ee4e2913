#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_z/frmQZ_Page.h"

#include <QString>

class TFormDornixZ;

// Page units served by TFrameQZ_ListPage: TFrameQZ_MaxMin and TFrameQZ_LastMaxMin (pages 30
// and 31), TFrameQZ_SOE (page 37) and TFrameQZ_Alarm (page 38). The waveform page builds on it
// in its own unit.

// A page whose list has fixed rows, a Save button and the list's colours.
class TFrameQZ_ListPage : public TFrameQZ_Page {
    Q_OBJECT
public:
    TFrameQZ_ListPage(TFormDornixZ* frame, int pageId, const QString& listName);
    void ButtonSaveClick();
    // The list's blocks are shown through the frame's lists, kept like the value rows.
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& values) override;
    bool KeepsBlock(uint16_t start, qsizetype count) const override;
    QTreeWidget* List;
    QPushButton* ButtonSave;
};

// Pages 30 and 31: maxima and minima of 25 readings; the present period's page resets them.
class TFrameQZ_MaxMin : public TFrameQZ_ListPage {
    Q_OBJECT
public:
    explicit TFrameQZ_MaxMin(TFormDornixZ* frame, int pageId = 30);
    void ButtonClearMaxMinClick();
    QPushButton* ButtonClearMaxMin = nullptr;
};

class TFrameQZ_LastMaxMin : public TFrameQZ_MaxMin {
    Q_OBJECT
public:
    explicit TFrameQZ_LastMaxMin(TFormDornixZ* frame);
};

class TFrameQZ_SOE : public TFrameQZ_ListPage {
    Q_OBJECT
public:
    explicit TFrameQZ_SOE(TFormDornixZ* frame);
};

class TFrameQZ_Alarm : public TFrameQZ_ListPage {
    Q_OBJECT
public:
    explicit TFrameQZ_Alarm(TFormDornixZ* frame);
};

// The colour of a sub-item of a record list (column counted from 1), nullptr for the default.
const char* DornixZListColour(const QString& listName, int column, const QString& text);
// Writes a sub-item only when its text changed, in its list's colour.
void SetListSubItem(QTreeWidgetItem* item, int subItem, const QString& text);
