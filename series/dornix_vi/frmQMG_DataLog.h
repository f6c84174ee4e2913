#pragma once

#include "device/DataLogPage.h"
#include "series/dornix_vi/frmQM_Page.h"

// The reader page of the meter's three on-board data logs: their state, a read of a chosen log
// and range window by window into the grid, progress and remaining time, stop, and the grid's file.
class TFrameQMG_DataLog : public TFrameQM_Page, public TDataLogPage {
    Q_OBJECT
public:
    explicit TFrameQMG_DataLog(TFormDornixVI* owner);

    // The window status and window of 0x6000 and the information blocks of the three logs.
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    void ButtonReadAllClick() override;
    void ButtonSaveClick() override;
    void ComboDataCountChange() override;
    // The form's record window by the count choice: 0 newest 50, 1 up to 1000, 2 up to 64000.
    void SetRecordWindow(int kind) override;

protected:
    void StopReaders() override;

private:
    void ShowWindow(const QList<uint16_t>& words);
    void ShowInformation(int log, const QList<uint16_t>& words);
    void DecodeWindow(int log, const QList<uint16_t>& words);
};
