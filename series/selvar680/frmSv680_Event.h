#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/selvar680/frmSv680_LogPage.h"

#include <QList>

#include <cstdint>

// The system-event log: the newest 20 events again and again, or records 1..100 once.
class TFrameSv680_Event : public TFrameSv680_LogPage {
    Q_OBJECT
public:
    explicit TFrameSv680_Event(TFormSelvar680* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    // A click (fromClick) arms an all-records retrieval; the newest-event reply starts a pass.
    void ButtonReadEventClick(bool fromClick);
    void StopReadingClick();

    QRadioButton* RadioNewest20 = nullptr;
    QRadioButton* RadioAllRecords = nullptr;
    QPushButton* ButtonReadEvent = nullptr;
    QPushButton* StopReading = nullptr;

private:
    void SetRetrieving(bool retrieving);

    int m_newest = 0;
    int m_next = 0;  // replies of the pass so far, from m_base + 1 on
    int m_base = 0;
    int m_count = 0;  // records the pass asks for, from m_base + 1 on
};
