#include "Selvar680FrameFixture.h"

#include "tests/support/RegisterWords.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/WindowYardstick.h"

#include <gtest/gtest.h>

namespace {

// The yardstick over every page of a Selvar 680 window: after each moment the window shows what
// a window made at the address shows after the same replies.
class Selvar680WindowYardstick : public Selvar680FrameFixture, public ::testing::WithParamInterface<MeterMomentCase> {
protected:
    static Yardstick::Meter MeterOf(const char* hardware, uint16_t fill)
    {
        return {0xF000, TextWords(QByteArray("HCx2") + hardware + "2.60240305", 9), fill, {}};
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
        // Not yet with a meter that refuses the reads that learn it: the DI kinds and the power
        // decimals live in the settings model, so a window shows the meter before's kinds (or
        // the model's default) until the new meter's blocks come.
        MeterOf("1.00", 1), MeterOf("1.01", 0), 6, false);
}

INSTANTIATE_TEST_SUITE_P(Moments, Selvar680WindowYardstick, ::testing::ValuesIn(MeterMoments()),
                         [](const auto& info) { return std::to_string(int(info.param.moment)); });

}  // namespace
