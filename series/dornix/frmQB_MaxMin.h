/*
 * Declares the page of recorded maxima and minima, fed by two blocks and able to reset the
 * records.
 */
#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix/frmQB_Page.h"

#include <QList>

#include <cstdint>

class TFormDornix;

// Page 7: recorded maxima and minima with their time stamps.
class TFrameQB_MaxMin : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_MaxMin(TFormDornix* frame);
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& values) override;
    bool KeepsBlock(uint16_t start, qsizetype count) const override;
    // Reads 17 records of seven words without checking the length, so the caller has to check it
    // first.
    void FillMaxMinList(bool maximum, const QList<uint16_t>& values);
    void ButtonClearMaxMinClick();
    QTreeWidget* ListViewMaxMin;
    QPushButton* ButtonClearMaxMin;
    QPushButton* ButtonSave;
};
