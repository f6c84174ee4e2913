#pragma once

#include "series/dornix/frmDornixForm.h"
#include "tests/support/kit/SeriesTestSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// A frame that shows whichever page index the test sets and records what reaches it.
using PageFrame = SettingsRecordingFrame;

inline TFormDeviceLogic::UIFrameFactory PageFrameClass() { return RecordingFrameFactory<PageFrame>(); }

// The device factory's model correction as the logic form sees it: the frame is rebuilt for the
// reported model of the classic series.
class AdoptingShell : public ModelAdoptingShell<TFormDornixForm> {
public:
    bool PasswordAlways() const override { return true; }
    bool OnlyLogTHD() const override { return onlyLogThd; }

    bool onlyLogThd = false;
};

// The identity block of a classic meter: version, model code, one unused character, the CT
// code, then the temperature. The high bytes carry noise the meter leaves there.
inline QList<uint16_t> IdentityBlock(const char* version, const char* code, char ct, int16_t tenthsCelsius = 253)
{
    QList<uint16_t> words;
    for (int i = 0; i < 4; ++i)
        words << uint16_t(0x3300 | uint8_t(version[i]));
    words << uint16_t(0x4100 | uint8_t(code[0])) << uint16_t(0x4100 | uint8_t(code[1]));
    words << uint16_t(' ') << uint16_t(0x0100 | uint8_t(ct));
    words << uint16_t(tenthsCelsius);
    return words;
}

// Block 0100 with the given PT primary, PT secondary and CT primary.
inline QList<uint16_t> GeneralSettingsBlock(int32_t pt1, uint16_t pt2, uint16_t ct1, uint16_t password = 42,
                                            uint16_t address = 1)
{
    return {password, address, 9600, 0, 0, uint16_t(uint32_t(pt1) >> 16), uint16_t(pt1 & 0xFFFF), pt2, ct1,
            0, 1, 2, 5, 1000, 0, 500, 1, 1500, 30};
}
