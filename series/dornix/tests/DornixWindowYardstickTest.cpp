/*
 * Runs one parameterised test per meter moment, handing a shared check two meter descriptions and
 * a factory that rebuilds the form and its connection from nothing on each call.
 */
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"
#include "series/dornix/tests/DornixTestSupport.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/WindowYardstick.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The yardstick over every page of a classic window: after each moment the window shows what a
// window made at the address shows after the same replies (its phase angles too).
class DornixWindowYardstick : public ::testing::TestWithParam<MeterMomentCase> {
protected:
    static Yardstick::Meter MeterOf(char ct, uint16_t fill) { return {0x0510, IdentityBlock("1.05", "AB", ct), fill, {}}; }

    TFormDeviceLogic* Make()
    {
        // The form goes first because it holds a raw pointer to the connection that the next
        // assignment destroys.
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("COM4");
        connection->Started = true;
        form = std::make_unique<TFormDornixForm>(nullptr, 0, &TFormDeviceUI::Create<TFormDornix>);
        form->Connection = connection.get();
        connection->DeviceList.append(form.get());
        form->FormCreate();
        form->resize(1000, 640);
        StopFirstShow(form.get());
        return form.get();
    }

    AdoptingShell shell;
    PinnedLocale locale;
    ScriptedPrompt prompt;
    // Declared before the form so that it is destroyed after it, the same order Make() keeps.
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<TFormDornixForm> form;
};

TEST_P(DornixWindowYardstick, EveryPageShowsWhatAWindowMadeAtTheAddressShows)
{
    // The connection is fetched through a lambda because Make() replaces the object, so a
    // reference taken earlier would dangle. The two meters differ only in the identity character
    // ('5' or '1') and the fill (1 or 0).
    Yardstick::CheckMomentBothWays(
        GetParam(), [this]() -> TFormPModbus& { return *connection; }, [this] { return Make(); }, MeterOf('5', 1),
        MeterOf('1', 0));
}

// Each moment's integer value becomes the test name suffix, so two cases sharing a moment would
// clash.
INSTANTIATE_TEST_SUITE_P(Moments, DornixWindowYardstick, ::testing::ValuesIn(MeterMoments()),
                         [](const auto& info) { return std::to_string(int(info.param.moment)); });

}  // namespace
