#include "DornixVITestSupport.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/kit/SeriesPeerFixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint8_t kAddress = 7;

// A Dornix VIT meter served by the libmodbus slave over TCP, polled by a window added as a
// "Dornix VI" that shows the Real-Time Metering page.
class DornixVIPeer : public SeriesPeerFixture<TFormDornixVIForm, ViShell> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartTcp());
        slave->setHoldingRegisters(0xF000, Words(ViIdentityBlock("CG", '1', "3.01")));
        slave->setHoldingRegisters(0x1000, std::vector<uint16_t>(29, 1));
        AddForm(0, ViRecordingFrameClass(), kAddress, QStringLiteral("Feeder"));
        form->AddressChangePauseMs = 0;
    }

    // The requests the slave received from index from on, as "unit:function:start x count".
    QStringList RequestLog(int from = 0) const { return SlaveRequestLog(*slave, 6, from, WithCount::Yes); }
};

TEST_F(DornixVIPeer, ProbeSettingsReadsRotationAndAnAddressChange)
{
    ASSERT_TRUE(connection->StartPolling());

    // The probe with the device's address, the reads the identity queues, the page's one-shot
    // reads, then the page's rotation for the firmware the meter reported.
    ASSERT_TRUE(WaitFor([&] { return RequestLog().size() >= 12; }));
    EXPECT_EQ(slave->requests()[0].mid(6), QByteArray::fromHex("0703F0000009"));
    EXPECT_EQ(RequestLog().mid(0, 12),
              (QStringList{"7:03:f000x9", "7:03:f1f0x2", "7:03:f112x1", "7:03:1000x29", "7:03:101dx1",
                           "7:03:102ex10", "7:03:109ex40", "7:03:1000x29", "7:03:101dx3", "7:03:4000x72",
                           "7:03:4600x6", "7:03:4381x24"}));
    EXPECT_EQ(form->FirmwareVersion, QStringLiteral("3.01"));
    EXPECT_EQ(form->ModelIndex, 2);
    EXPECT_EQ(shell.adopted.value(0), 2);
    ASSERT_TRUE(form->UIFrame);
    EXPECT_TRUE(static_cast<ViRecordingFrame*>(form->UIFrame)->blocks.contains(0x4000));

    // A general-settings write acknowledged at 1000 moves the device to the address it sent.
    form->PendingAddress = 9;
    form->PageQueue << QStringLiteral("01,10,10,00,00,01,02,00,2A");
    ASSERT_TRUE(WaitFor([&] { return form->DeviceAddress == 9; }));
    EXPECT_EQ(slave->holdingRegisters(0x1000, 1), std::vector<uint16_t>{0x2A});
    ASSERT_TRUE(WaitFor([&] { return form->windowTitle() == QStringLiteral("Feeder (Plant,9)"); }));
    const int write = int(RequestLog().indexOf(QStringLiteral("7:10:1000x1")));
    ASSERT_GE(write, 0);
    ASSERT_TRUE(WaitFor([&] { return RequestLog(write + 1).size() >= 3; }));
    for (const QString& request : RequestLog(write + 1))
        EXPECT_TRUE(request.startsWith(QLatin1String("9:03:"))) << request.toStdString();
}

// The general group of a meter at 7 written with the address 9: the acknowledgement of the block
// that carries the address moves the window, and everything after it goes to 9.
class DornixVIAddressChangePeer : public DornixVIPeer {
protected:
    void ChangeAddress(const char* firmware, bool asked)
    {
        slave->setHoldingRegisters(0xF000, Words(ViIdentityBlock("CG", '1', firmware)));
        slave->setHoldingRegisters(0x1001, {kAddress});
        form->AddressChangePauseMs = 100;
        ASSERT_TRUE(connection->StartPolling());
        ASSERT_TRUE(WaitFor([&] { return form->FirmwareVersion == QLatin1String(firmware); }));
        // The meter reports the address this program talks to on channel 1.
        ASSERT_TRUE(WaitFor([&] { return form->Meter.MeterAddress == kAddress; }));

        DornixVISettings& s = form->Settings;
        const char* const texts[][2] = {{"Password", "0001"}, {"Address", "9"}, {"Baudrate", "9600"}, {"PT1", "400.0"},
                                        {"PT2", "100.0"}, {"CT1", "50"}, {"CT2", "5"}, {"DOPulseConstP", "1000"},
                                        {"DOPulseConstQ", "2000"}, {"BacklightTime", "3"}, {"DemandPeriod", "15"},
                                        {"Baudrate2", "19200"}, {"Address2", "8"}};
        for (const auto& t : texts)
            s.SetText(QLatin1String(t[0]), QLatin1String(t[1]));
        for (const char* key : {"Parity1", "Parity2", "VoltageWiring", "CurrentWiring", "DemandCalculationMethod",
                                "IaDirection", "IbDirection", "IcDirection", "VARPFConvention", "EnergyMode",
                                "PowerQCalculationMethod", "ModuleSOEEnabled", "RTReadingFlag", "Protocol",
                                "Protocol2"})
            s.SetChoice(QLatin1String(key), 0);
        s.SetChoice(QStringLiteral("EnergyReadingType"), form->ReportedEnergyReadingType().value_or(0));

        slave->clearRequests();
        if (asked)
            prompt.answer(UserPrompt::Answer::Yes,
                          QStringLiteral("Warning: If you are using the communication channel 1, it will lose the "
                                         "communication connection. Are you sure you want to continue?"));
        ASSERT_TRUE(form->SendGeneralSettings());
        ASSERT_TRUE(WaitFor([&] { return form->DeviceAddress == 9; }));
        ASSERT_TRUE(WaitFor([&] { return form->windowTitle() == QStringLiteral("Feeder (Plant,9)"); }));
        EXPECT_EQ(slave->holdingRegisters(0x1001, 1), std::vector<uint16_t>{9});
        // The general block's read-back comes from the meter at its new address.
        ASSERT_TRUE(WaitFor([&] { return form->Meter.MeterAddress == 9; }));
        EXPECT_TRUE(RequestLog().contains(QStringLiteral("9:03:1000x29")));
        EXPECT_EQ(form->LinkState, lsNormal);
    }

    // The requests that followed the address block, as RequestLog shows them.
    QStringList AfterTheAddressBlock(const QString& block) const
    {
        const QStringList log = RequestLog();
        const qsizetype at = log.indexOf(block);
        return at < 0 ? QStringList{} : log.mid(at + 1);
    }
};

TEST_F(DornixVIAddressChangePeer, From221TheBlockFrom0FFFMovesTheMeter)
{
    ChangeAddress("2.21", false);
    const QStringList after = AfterTheAddressBlock(QStringLiteral("7:10:0fffx30"));
    ASSERT_FALSE(after.isEmpty()) << RequestLog().join(u' ').toStdString();
    for (const QString& request : after)
        EXPECT_TRUE(request.startsWith(QLatin1String("9:"))) << request.toStdString();
    // The writes behind the block follow it to the new address.
    ASSERT_TRUE(WaitFor([&] {
        return AfterTheAddressBlock(QStringLiteral("7:10:0fffx30")).contains(QStringLiteral("9:10:102fx2"));
    })) << RequestLog().join(u' ').toStdString();
}

TEST_F(DornixVIAddressChangePeer, From301TheChannelOneAddressIsAskedAndFollowed)
{
    ChangeAddress("3.01", true);
    const QStringList after = AfterTheAddressBlock(QStringLiteral("7:10:0ffex5"));
    ASSERT_FALSE(after.isEmpty()) << RequestLog().join(u' ').toStdString();
    for (const QString& request : after)
        EXPECT_TRUE(request.startsWith(QLatin1String("9:"))) << request.toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("9:10:1003x9")));
    EXPECT_TRUE(after.contains(QStringLiteral("9:03:0ffdx3")));
}

}  // namespace
