#pragma once

#include "DornixVITestSupport.h"

#include "device/frmPModbus.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmQM_Page.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/SeriesFrameFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class ViRecordingPage : public RecordingPage<TFrameQM_Page, TFormDornixVI, QPushButton> {
public:
    using RecordingPage::RecordingPage;
};

// A Dornix VI window with its own frame on a connection that may poll.
class DornixVIFrameFixture
    : public SeriesFrameFixture<TFormDornixVIForm, TFormDornixVI, ViRecordingPage, ViShell> {
protected:
    void Make(int model, const char* firmware = "3.50", bool polling = true, bool network = false)
    {
        MakeWindow(model, firmware, polling, network);
    }

    // The window on its connection's list, as every window is: an edit of the line reaches it.
    void JoinConnection() { connection->DeviceList.append(form.get()); }

    void SetPolling(bool polling) { connection->Started = polling; }
};
