#pragma once

#include "series/dornix_n/frmDornixTNForm.h"
#include "tests/support/kit/SeriesTestSupport.h"

#include <QList>
#include <QString>

#include <cstdint>

// A frame that shows whichever page index the test sets and records the replies, the write
// acknowledgements and the settings paths selected.
class TNRecordingFrame : public WriteRecordingFrame {
public:
    using WriteRecordingFrame::WriteRecordingFrame;
    void SelectSettingsPath(const QString& path) override { selectedPaths << path; }
    QStringList selectedPaths;
};

inline TFormDeviceLogic::UIFrameFactory TNRecordingFrameClass() { return RecordingFrameFactory<TNRecordingFrame>(); }

// The device factory's model correction for series N, recorded.
class TNShell : public ModelAdoptingShell<TFormDornixTNForm> {};

// The identity block of a Dornix-N meter (a blank after the model code).
inline QList<uint16_t> TNIdentityBlock(const char* code, char variant, const char* firmware)
{
    return MeterIdentityBlock(code, ' ', variant, firmware);
}

// The meter reports its energy reading (1: thousandths) in its general block from "3.01"; the
// block's other words stay as reported, zero where nothing was.
inline void ReportEnergyReading(TFormDornixTNForm& form, int reading)
{
    QList<uint16_t> words = form.ReportedWords(TFormDornixTNForm::GeneralBlock, TFormDornixTNForm::GeneralBlockCount)
                                .value_or(QList<uint16_t>(TFormDornixTNForm::GeneralBlockCount, 0));
    words[TFormDornixTNForm::EnergyReadingWord] = uint16_t(reading);
    form.BeforeDecoding(TFormDornixTNForm::GeneralBlock, words);
    // The block's ratios came with it; from "2.01" after the hardware block (a 5 A current input),
    // which the general blocks that come later are read by.
    if (form.FirmwareFrom("2.01") && !form.ReportedWords(form.HardwareBlock(), TFormDornixTNForm::HardwareBlockCount))
        form.BeforeDecoding(form.HardwareBlock(), {0, 0, 0, 0, 0, 5});
    form.RatiosReported = true;
    form.InputCodeReported = true;
}
