#pragma once

#include "DornixVITestSupport.h"

#include "tests/support/kit/SeriesPeerFixture.h"

// A fast TCP connection to the libmodbus slave for a Dornix VI window: the test serves the
// meter's registers, adds the window of its model and address (AddForm) and polls it until the
// meter is identified (PollUntilFirmware).
class DornixVIPeerFixture : public SeriesPeerFixture<TFormDornixVIForm, ViShell> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartTcp({5, 500})); }
};
