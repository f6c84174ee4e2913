#include "Selvar680FrameFixture.h"

#include "tests/support/RegisterWords.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/WindowYardstick.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The yardstick over every page of a Selvar 680 window: after each moment the window shows what
// a window made at the address shows after the same replies.
class Selvar680WindowYardstick : public Selvar680FrameFixture, public ::testing::WithParamInterface<MeterMomentCase> {
protected:
    // A meter whose DI kinds (block 0x080F: which inputs count, their units) and power decimals
    // (0x0834) are its own: meters a and b differ in both, and from a window's defaults (every
    // input a counter, 3 decimals), so a window that kept a's or guessed shows other texts.
    static Yardstick::Meter MeterOf(const char* hardware, uint16_t fill, uint16_t counting,
                                    std::array<uint16_t, 8> units, uint16_t powerDecimals)
    {
        Yardstick::Meter meter{0xF000, TextWords(QByteArray("HCx2") + hardware + "2.60240305", 9), fill, {}};
        meter.words[0x080F] = counting;
        for (uint16_t n = 0; n < 8; ++n)
            meter.words[uint16_t(0x0820 + n)] = units[n];
        meter.words[0x0834] = powerDecimals;
        return meter;
    }
};

TEST_P(Selvar680WindowYardstick, EveryPageShowsWhatAWindowMadeAtTheAddressShows)
{
    Yardstick::CheckMomentBothWays(
        GetParam(), [this]() -> TFormPModbus& { return *connection; },
        [this] {
            Make(1);
            return form.get();
        },
        MeterOf("1.00", 1, 0x00A5, {2, 1, 5, 1, 1, 3, 1, 4}, 1),
        MeterOf("1.01", 0, 0x005A, {1, 3, 1, 4, 2, 1, 5, 1}, 2), 6);
}

INSTANTIATE_TEST_SUITE_P(Moments, Selvar680WindowYardstick, ::testing::ValuesIn(MeterMoments()),
                         [](const auto& info) { return std::to_string(int(info.param.moment)); });

}  // namespace

namespace {

using F = TFormSelvar680Form;

// A window of one firmware left on a page whose reads follow the firmware (the device
// information's seal block from 2.10, the general settings' blocks from 2.10 and 2.60, the net
// modules' blocks), after each user's moment behind which a meter of another firmware answers:
// no read built for the firmware before goes, and the page's reads after the identity are those
// of the meter that answers now.
using Yardstick::AnotherFirmwareRow;

const AnotherFirmwareRow kAnotherFirmwareRows[] = {
    {"DeviceInfo", 1, "2.60", "2.01", F::PageDeviceInfo},
    {"General", 1, "2.60", "2.01", F::PageGeneralSettings},
    {"GeneralFrom210", 1, "2.60", "2.10", F::PageGeneralSettings},
    {"NetModule", 1, "2.60", "2.01", F::PageNetModule},
    {"NetModule2", 1, "2.60", "2.01", F::PageNetModule2},
    {"NetModule2ToNewer", 1, "2.10", "2.60", F::PageNetModule2},
};

class Selvar680AnotherFirmware : public Selvar680FrameFixture, public ::testing::WithParamInterface<AnotherFirmwareRow> {
protected:
    static Yardstick::Meter MeterOf(const char* firmware, uint16_t fill)
    {
        return {0xF000, TextWords(QByteArray("HCx21.00") + firmware + "240305", 9), fill, {}};
    }
};

TEST_P(Selvar680AnotherFirmware, NoReadOfTheFirmwareBeforeGoesToTheMeterThatAnswersNow)
{
    const AnotherFirmwareRow& row = GetParam();
    Yardstick::CheckNoStaleRead(
        [this]() -> TFormPModbus& { return *connection; },
        [this, &row](uint8_t address) {
            Make(row.model);
            form->DeviceAddress = address;
            form->PollingStarted();
            return form.get();
        },
        MeterOf(row.before, 1), MeterOf(row.after, 2), row.page);
}

// Send All of settings read from a meter, after an address edit while stopped, keeps the layout
// and groups of that meter's firmware: the writes are those it queued before the edit.
TEST_F(Selvar680AnotherFirmware, SendAllKeepsItsLayoutOverAnAddressEditWhileStopped)
{
    for (const char* firmware : {"2.60", "2.20", "2.10", "2.01"}) {
        SCOPED_TRACE(firmware);
        Yardstick::CheckSendAllOverAnAddressEditWhileStopped(
            [this]() -> TFormPModbus& { return *connection; },
            [this] {
                Make(1, false);
                return form.get();
            },
            MeterOf(firmware, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, Selvar680AnotherFirmware, ::testing::ValuesIn(kAnotherFirmwareRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
