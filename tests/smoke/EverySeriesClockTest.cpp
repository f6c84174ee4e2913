#include "foundation/DeviceTypes.h"
#include "device/frmDeviceLogic.h"
#include "device/tests/DeviceTestDoubles.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every series builds its clock write at the one place the kit owns: refused under "/L", the
// nightly correction of a meter of each series is the window's notice, never a box.
TEST(DeviceLogicClock, EverySeriesReportsItsRefusedNightlyCorrectionAsANoticeUnderSlashL)
{
    FakeShell shell;
    shell.unattended = true;
    ScriptedPrompt prompt;
    QSet<int> seriesSeen;
    for (const DeviceTypeRow& type : DeviceTypeTable()) {
        if (seriesSeen.contains(type.SeriesBase))
            continue;
        seriesSeen.insert(type.SeriesBase);
        SCOPED_TRACE(type.Text.toStdString());
        const DeviceSeries* series = DeviceSeriesOf(type.Index);
        ASSERT_NE(series, nullptr);
        std::unique_ptr<TFormDeviceLogic> meter(CreateDeviceForType(type.Index));
        StopFirstShow(meter.get());
        meter->DeviceAddress = 3;
        // A meter that answered its identification: nothing but the probe goes to another.
        meter->IdentityText = QStringLiteral("identified");
        meter->LinkState = lsNormal;
        meter->QueueClockSync();
        QString request;
        ASSERT_TRUE(meter->TakeLogRequest(request));
        EXPECT_EQ(request.left(6), QStringLiteral("03,10,")) << request.toStdString();
        meter->ExceptionReceived(0x90, 2);
        meter->AfterResponse();
        QCoreApplication::processEvents();
        EXPECT_TRUE(shell.notices.contains(QStringLiteral("meter/%1/clock-correction").arg(meter->DeviceId())));
        meter.reset();
        EXPECT_TRUE(shell.notices.isEmpty());
    }
    EXPECT_EQ(seriesSeen.size(), 6);
    EXPECT_TRUE(prompt.records().isEmpty());
}

} // namespace
