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
