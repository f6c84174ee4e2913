#pragma once

#include "device/DataLogPage.h"
#include "series/selvar680/frmSv680_Page.h"

// The reader page of the meter's three on-board data logs: their state, a read of a chosen log
// and range window by window into the grid, progress and remaining time, stop, and the grid's
// file. The state of a read lives in the logic form; the page shows it and starts and stops it.
class TFrameSv680_DataLog : public TFrameSv680_Page, public TDataLogPage {
    Q_OBJECT
public:
    explicit TFrameSv680_DataLog(TFormSelvar680* owner);

    // The window block 0x3B00 (4 or 124 registers) and the status blocks of the three logs.
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    void ButtonReadAllClick() override;
    void ButtonSaveClick() override;
    void ComboDataCountChange() override;
    // The first and last record of the read by the count choice: 0 newest 50, 1 up to 1000,
    // 2 up to 64000 from the start record.
    void SetRecordWindow(int kind) override;

protected:
    void StopReaders() override;

private:
    void ShowWindow(const QList<uint16_t>& words);
    void ShowStatus(int log, const QList<uint16_t>& words);
    void FillWindow(int log, const QList<uint16_t>& words);
    // The time one window takes on this connection, in ms.
    int WindowMs() const;
};
