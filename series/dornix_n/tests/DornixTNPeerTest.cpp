#include "DornixTNTestSupport.h"

#include "foundation/DeviceTypes.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmQNT_RTEnergy.h"
#include "series/dornix_n/frmQN_ViewPage.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/SeriesPeerFixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

namespace {

// The requests the slave received from index from on, as "unit:function:start x count".
QStringList RequestLog(const ModbusSlave& slave, int from = 0)
{
    return SlaveRequestLog(slave, 6, from, WithCount::Yes);
}

// A Dornix-TN meter of firmware "3.01" served by the libmodbus slave over TCP, polled by a
// window the factory made for the type "Dornix-RN", with the series' own frame.
class DornixTNPeer : public SeriesPeerFixture<TFormDornixTNForm> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartTcp());
        slave->setHoldingRegisters(0xF000, Words(TNIdentityBlock("FE", '5', "3.01")));
        ASSERT_NO_FATAL_FAILURE(AddMadeForm(0, 7));
        form->AddressChangePauseMs = 0;
        // The requests these tests follow are the window's own: its first frame shows its first
        // pages while the meter answers, and so does the frame built again for the identified
        // meter. The tests hold no page across them.
        form->UIFrame->TimerOnShow->start();
    }

    const FirstShowTimers::LetRun framesOfTheMeter;
};

TEST_F(DornixTNPeer, ProbeSettingsReadsTheModelReportedAndAnAddressChange)
{
    // The first frame's first show is stopped; the frame built again for the meter's identity
    // shows its first pages whenever its timer fires, before or after the reads the identity
    // queued are answered: what holds whatever that order is checked below.
    StopFirstShow(form.get());
    ASSERT_TRUE(connection->StartPolling());

    // The probe with the device's address goes first; the reads that learn the meter (its
    // hardware and general blocks) go before the real-time cycle of the moved map, and until
    // then only reads go, each to the device's address.
    const QString cycle = QStringLiteral("7:03:2180x98");
    ASSERT_TRUE(WaitFor([&] { return RequestLog(*slave).count(cycle) >= 2; }));
    EXPECT_EQ(slave->requests()[0].mid(6), QByteArray::fromHex("0703F0000009"));
    const QStringList log = RequestLog(*slave);
    const QStringList beforeCycle = log.mid(0, log.indexOf(cycle));
    for (const char* learning : {"7:03:f0c0x6", "7:03:1000x45"})
        EXPECT_TRUE(beforeCycle.contains(QLatin1String(learning))) << learning << " in " << log.join(u' ').toStdString();
    for (const QString& request : beforeCycle)
        EXPECT_TRUE(request.startsWith(QLatin1String("7:03:"))) << request.toStdString() << " in " << log.join(u' ').toStdString();
    // The rebuilt frame is no new polling: the meter that answered is probed once.
    EXPECT_EQ(log.count(QStringLiteral("7:03:f000x9")), 1) << log.join(u' ').toStdString();
    // No page read goes before the meter answered: none of the map a window built before its
    // identity would read (the oldest generation's).
    EXPECT_FALSE(log.contains(QStringLiteral("7:03:0100x13"))) << log.join(u' ').toStdString();
    EXPECT_EQ(form->FirmwareVersion, QStringLiteral("3.01"));
    EXPECT_EQ(form->ModelIndex, 2);
    EXPECT_EQ(form->DeviceTypeIndex, 6);
    EXPECT_EQ(form->DeviceTypeName, QStringLiteral("Dornix-TN"));
    EXPECT_EQ(form->Description, QStringLiteral("Dornix-TN"));
    ASSERT_TRUE(WaitFor([&] { return form->windowTitle() == QStringLiteral("Dornix-TN (Plant,7)"); }));
    auto* frame = qobject_cast<TFormDornixTN*>(form->UIFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->PageIndex, TFormDornixTNForm::PageRealTime);

    // A general-settings write acknowledged at 1000 moves the device to the address it sent.
    form->PendingAddress = 9;
    form->PageQueue << QStringLiteral("01,10,10,00,00,01,02,00,2A");
    ASSERT_TRUE(WaitFor([&] { return form->DeviceAddress == 9; }));
    EXPECT_EQ(slave->holdingRegisters(0x1000, 1), std::vector<uint16_t>{0x2A});
    ASSERT_TRUE(WaitFor([&] { return form->windowTitle() == QStringLiteral("Dornix-TN (Plant,9)"); }));
    const int write = int(RequestLog(*slave).indexOf(QStringLiteral("7:10:1000x1")));
    ASSERT_GE(write, 0);
    ASSERT_TRUE(WaitFor([&] { return RequestLog(*slave, write + 1).size() >= 3; }));
    for (const QString& request : RequestLog(*slave, write + 1))
        EXPECT_TRUE(request.startsWith(QLatin1String("9:03:"))) << request.toStdString();
}

// The meter acknowledges its new address while a logging sample waits: the sample stays open
// through the pause, and its read goes to the new address and counts in that sample.
TEST_F(DornixTNPeer, ALoggingSampleWaitsOutTheAddressChangePause)
{
    form->DeviceLogItems = {.Energy = true};
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(WaitFor([&] { return form->FirmwareVersion == QLatin1String("3.01") && form->LogQueue.isEmpty(); }));
    form->AddressChangePauseMs = 300;
    slave->setReplyDelayMs(100);
    slave->clearRequests();
    form->PendingAddress = 9;
    form->PageQueue << QStringLiteral("01,10,10,00,00,01,02,00,2A");
    // The sample starts while the write is on the wire, so its read is queued when the
    // acknowledgement starts the pause.
    ASSERT_TRUE(WaitFor([&] { return RequestLog(*slave).contains(QStringLiteral("7:10:1000x1")); }));
    ASSERT_TRUE(form->StartLogSample());
    ASSERT_TRUE(WaitFor([&] { return form->HoldingRequests(); }));
    QStringList sentWhileOpen;
    ASSERT_TRUE(WaitFor([&] {
        if (form->LogSamplePending)
            sentWhileOpen = RequestLog(*slave);
        return !form->LogSamplePending;
    }));
    EXPECT_TRUE(sentWhileOpen.contains(QStringLiteral("9:03:2080x84"))) << sentWhileOpen.join(u' ').toStdString();
    EXPECT_TRUE(form->LogReceived[lcEnergy]);
    EXPECT_EQ(form->LastSampleFailedRequests, 0);
    EXPECT_EQ(form->LostCount, 0);
}

// A meter of "3.01" that reports secondary energies: the page shows thousandths, and a preset
// typed as the page shows it reaches the meter at that scale, not 100 times too small.
TEST_F(DornixTNPeer, AnEnergyPresetIsScaledAsThePageShowsTheEnergies)
{
    std::vector<uint16_t> general(45, 0);
    general[0] = 42;    // password
    general[1] = 7;     // address
    general[0x13] = 1;  // secondary energy reading
    slave->setHoldingRegisters(0x1000, general);
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(WaitFor([&] { return form->FirmwareVersion == QLatin1String("3.01") && form->ReportedEnergyReading() == 1; }));
    // The window is rebuilt as a Dornix-TN once the meter has answered; the energy page is then shown.
    auto frame = [&] { return qobject_cast<TFormDornixTN*>(form->UIFrame); };
    ASSERT_TRUE(WaitFor([&] { return RequestLog(*slave).count(QStringLiteral("7:03:2180x98")) >= 2 && frame(); }));
    frame()->ShowPage(TFormDornixTNForm::PageEnergy);
    form->PageActivated();
    auto label = [&]() -> QNClickLabel* {
        return frame() ? frame()->Control<QNClickLabel>(QStringLiteral("LabelEp_imp")) : nullptr;
    };
    ASSERT_TRUE(WaitFor([&] { return label() && label()->text().endsWith(QLatin1String(" kWh")); }))
        << RequestLog(*slave).join(u' ').toStdString();
    EXPECT_EQ(label()->text(), QStringLiteral("0.000 kWh"));
    auto* page = qobject_cast<TFrameQNT_RTEnergy*>(frame()->CurrentPage.data());
    ASSERT_NE(page, nullptr);

    prompt.answerPassword(QStringLiteral("0042"));
    prompt.answerInput(QStringLiteral("1.234"), QStringLiteral("Please input new value: (kWh/kvarh/kVAh)"));
    page->LabelEp_impClick(label());
    ASSERT_TRUE(WaitFor([&] { return slave->holdingRegisters(0x2080, 2) == std::vector<uint16_t>{0, 1234}; }));
    ASSERT_TRUE(WaitFor([&] { return label() && label()->text() == QStringLiteral("1.234 kWh"); }));
}

TEST_F(DornixTNPeer, AnUnknownMeterIsProbedAgainUntilItReportsAKnownCode)
{
    slave->setHoldingRegisters(0xF000, Words(TNIdentityBlock("FP", '7', "3.01")));
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Unknown device type 'FP 7'"));
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(WaitFor([&] { return RequestLog(*slave).count(QStringLiteral("7:03:f000x9")) >= 3; }));
    EXPECT_TRUE(form->Unsupported);
    EXPECT_EQ(form->UIFrame, nullptr);
    ASSERT_TRUE(WaitFor([&] { return form->windowTitle() == QStringLiteral("Dornix-RN (Plant,7) ?"); }));
    // Nothing but the probe while the model is unknown.
    for (const QString& request : RequestLog(*slave))
        EXPECT_EQ(request, QStringLiteral("7:03:f000x9"));

    slave->setHoldingRegisters(0xF000, Words(TNIdentityBlock("FU", '6', "2.50")));
    ASSERT_TRUE(WaitFor([&] { return !form->Unsupported && form->UIFrame; }));
    EXPECT_EQ(form->ModelIndex, 3);
    EXPECT_EQ(form->DeviceTypeName, QStringLiteral("Dornix-WN"));
    ASSERT_TRUE(WaitFor([&] { return RequestLog(*slave).contains(QStringLiteral("7:03:0100x20")); }));
    EXPECT_TRUE(RequestLog(*slave).contains(QStringLiteral("7:03:f080x6")));
}

// --- logging ------------------------------------------------------------------------------------

}  // namespace
