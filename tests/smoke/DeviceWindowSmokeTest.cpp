// Every registered device type's window, page by page and through a logging sample, answered
// with replies no meter should send but a faulty line or meter can deliver: all zeros, all 0xFF,
// a fixed pseudo-random pattern, a reply one register short and an exception reply. Nothing may
// crash, assert or throw out of a reply handler.

#include "tests/smoke/DeviceWindowWalk.h"

#include <gtest/gtest.h>

namespace {

using namespace smoke;

class DeviceWindowSmokeTest : public ::testing::TestWithParam<TypeRow> {};

TEST_P(DeviceWindowSmokeTest, EveryPageSurvivesOddReplies)
{
    InstallFatalSignalReport();
    const int type = GetParam().type;
    ASSERT_TRUE(DeviceTypeAvailable(type));
    DeclinePrompt prompt;
    for (Fill fill : {Fill::Zeros, Fill::Ones, Fill::Pattern, Fill::OneShort, Fill::Exception}) {
        SCOPED_TRACE(FillName(fill));
        {
            // A meter that identifies itself so is unknown and only probed again: no pages.
            SmokeWalk unknown(GetParam(), fill, nullptr);
            ASSERT_TRUE(unknown.Ready());
            unknown.FirstPages(IdentificationQueries);
        }
        for (const char* firmware : GetParam().firmwares) {
            if (!firmware)
                continue;
            SCOPED_TRACE(firmware);
            SmokeWalk walk(GetParam(), fill, firmware);
            ASSERT_TRUE(walk.Ready());
            walk.FirstPages(MaxQueriesPerNode);
            walk.LogSample();
            walk.WalkTrees();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, DeviceWindowSmokeTest, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<TypeRow>& info) {
                             return std::string(info.param.series) + "_" + std::to_string(info.param.type);
                         });

} // namespace
