#include "DornixZPageFixture.h"

#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/SeriesTestSupport.h"
#include "tests/support/kit/WindowYardstick.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The yardstick over every page of a Dornix-Z window: after each moment the window shows what a
// window made at the address shows after the same replies.
class DornixZWindowYardstick : public ZPageFixture, public ::testing::WithParamInterface<MeterMomentCase> {
protected:
    static Yardstick::Meter MeterOf(const char* identity, uint16_t fill)
    {
        return {0x0400, ZIdentityBlock(identity), fill, {}};
    }
    // The frame is made anew at a moment as the program's device factory makes it.
    ModelAdoptingShell<TFormDornixZForm> adopting;
};

TEST_P(DornixZWindowYardstick, EveryPageShowsWhatAWindowMadeAtTheAddressShows)
{
    Yardstick::CheckMomentBothWays(
        GetParam(), [this]() -> TFormPModbus& { return *connection; },
        [this] {
            Make(4);
            // A window made at the address knows no ratio until its meter reported one.
            form->PTRatio = form->CTRatio = std::numeric_limits<double>::quiet_NaN();
            form->CTSecondary = 0.0;
            return form.get();
        },
        MeterOf("BDZ5 V1.00", 1), MeterOf("BDZ5 V1.01", 0));
}

INSTANTIATE_TEST_SUITE_P(Moments, DornixZWindowYardstick, ::testing::ValuesIn(MeterMoments()),
                         [](const auto& info) { return std::to_string(int(info.param.moment)); });

}  // namespace
