/*
 * Starts logging samples and decides whether a command may use the meter's ratios now.
 * RatiosUsableFor returns true only when the command can go on; otherwise it has warned the user
 * or asked for the ratios again.
 */
#include "device/SeriesLogic.h"

#include "device/RatioReports.h"
#include "device/frmDeviceLogic.h"
#include "foundation/UserPrompt.h"

#include <algorithm>

bool StartLogSampleWith(TFormDeviceLogic& device, const QStringList& requests, const std::function<void()>& reset)
{
    if (device.Unsupported || requests.isEmpty())
        return false;
    if (reset)
        reset();
    // The qualified call reaches the base's version directly, so a series' own StartLogSample can
    // use this function without calling itself again.
    const bool started = device.TFormDeviceLogic::StartLogSample();
    device.QueueSampleReads(requests);
    return started;
}

bool RatiosUsableFor(TFormDeviceLogic& device, const QString& command, const QList<RatioReport>& needed,
                     uint16_t first, int count, bool converting)
{
    const bool notReported = std::any_of(needed.begin(), needed.end(),
                                         [](const RatioReport& r) { return r.state == RatioState::NotReported; });
    // Without converting, only a missing report matters: one NotReported gives Wait, and an empty
    // list gives Convert.
    const RatioVerdict verdict =
        converting ? RatioVerdictOf(needed) : notReported ? RatioVerdict::Wait : RatioVerdict::Convert;
    if (verdict == RatioVerdict::Convert)
        return true;
    if (verdict == RatioVerdict::Refuse) {
        Prompt().message(command, NoRatioText(needed), UserPrompt::Icon::Warning, UserPrompt::Buttons::Ok);
        return false;
    }
    // Words of the block kept from before would answer without reading: the ratios are read anew.
    device.ForgetReportedWords(first, count);
    device.ReportedWordsFor(command, first, count, QStringLiteral("PT and CT ratios"));
    return false;
}
