#pragma once

#include "series/dornix_vi/frmDornixVIForm.h"
#include "tests/support/kit/SeriesTestSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// A frame that shows whichever page index the test sets and records the replies and the write
// acknowledgements that reach it.
class ViRecordingFrame : public WriteRecordingFrame {
public:
    using WriteRecordingFrame::WriteRecordingFrame;
};

inline TFormDeviceLogic::UIFrameFactory ViRecordingFrameClass() { return RecordingFrameFactory<ViRecordingFrame>(); }

// The device factory's model correction for series VI, recorded.
class ViShell : public ModelAdoptingShell<TFormDornixVIForm> {
public:
    bool OnlyLogTHD() const override { return onlyLogThd; }
    bool onlyLogThd = false;
};

// The identity block of a Dornix VI meter ("x" after the model code).
inline QList<uint16_t> ViIdentityBlock(const char* code, char variant, const char* firmware)
{
    return MeterIdentityBlock(code, 'x', variant, firmware);
}

// The start addresses of read requests, as four hexadecimal digits each ("4000 4600 4381").
inline QString StartsOf(const QStringList& requests)
{
    QStringList starts;
    for (const QString& r : requests)
        starts << r.mid(6, 2) + r.mid(9, 2);
    return starts.join(u' ');
}

// The meter reports its energy reading type (1: thousandths) in its general block; the block's
// other words stay as reported, zero where nothing was.
// The meter reported its PT and CT ratios (the general block and, from "3.01", its current input)
// and secondary readings (its reading mode), as the tests of what decides from them take it.
inline void ReportRatios(TFormDornixVIForm& form, double pt = 1.0, double ct = 1.0)
{
    // A 5 A current input, which the general blocks that come later are read by.
    if (!form.ReportedWords(TFormDornixVIForm::CurrentInputBlock, 2))
        form.BeforeDecoding(TFormDornixVIForm::CurrentInputBlock, {5, 0});
    // And a frequency option of 0.01 Hz, which the setpoints on a frequency are read by.
    if (!form.Meter.FrequencyOption) {
        form.BeforeDecoding(TFormDornixVIForm::FrequencyOptionBlock, {0});
        form.Meter.FrequencyOption = 0;
    }
    form.Meter.PtRatio = pt;
    form.Meter.CtRatio = ct;
    form.Meter.InputCodeReported = true;
    form.Meter.RealTimeIsPrimary = form.Meter.RealTimeIsPrimary.value_or(false);
}

inline void ReportEnergyReadingType(TFormDornixVIForm& form, int type)
{
    QList<uint16_t> words = form.ReportedWords(TFormDornixVIForm::GeneralBlock, TFormDornixVIForm::GeneralBlockCount)
                                .value_or(QList<uint16_t>(TFormDornixVIForm::GeneralBlockCount, 0));
    words[TFormDornixVIForm::EnergyReadingTypeWord] = uint16_t(type);
    form.BeforeDecoding(TFormDornixVIForm::GeneralBlock, words);
}
