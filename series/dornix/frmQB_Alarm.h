/*
 * Declares the page that lists alarm events from one kept register block.
 */
#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix/frmQB_Page.h"

#include <QList>

#include <cstdint>

class TFormDornix;

// Page 8: the last nine alarm events.
class TFrameQB_Alarm : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_Alarm(TFormDornix* frame);
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& values) override;
    bool KeepsBlock(uint16_t start, qsizetype count) const override;
    // Needs the full block of 73 registers; ShowKeptBlock checks the size before calling.
    void FillAlarmList(const QList<uint16_t>& values);
    QTreeWidget* ListViewAlarm;
    QPushButton* ButtonSave;
};
