#include "DornixZTestSupport.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/kit/SeriesPeerFixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint8_t kAddress = 7;

// A Dornix-MZ meter served by the libmodbus slave over TCP, polled by a window of type
// "Dornix-MZ" that shows the Real-Time Metering page.
class DornixZPeer : public SeriesPeerFixture<TFormDornixZForm, ZShell> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartTcp());
        slave->setHoldingRegisters(0x0400, Words(ZIdentityBlock("BBZ2 101 102")));
        // PT1 10000.0 V, PT2 100.0 V, CT1 200 A: ratios 100 and 200 on a 1 A meter.
        slave->setHoldingRegisters(0x1000, Words(ZGeneralBlock(1234, kAddress, 2, 100000, 1000, 200)));
        slave->setHoldingRegisters(0x1015, {0});
        slave->setHoldingRegisters(0x1027, {15, 0});
        slave->setHoldingRegisters(0x4000, std::vector<uint16_t>(66, 2200));
        ASSERT_NO_FATAL_FAILURE(AddMadeForm(1, kAddress, QStringLiteral("Feeder")));
        form->AddressChangePauseMs = 0;
        // The frame's first show, before polling starts: the Real-Time Metering page.
        ASSERT_NE(form->UIFrame, nullptr);
        form->UIFrame->TimerOnShowTimer();
    }

    // The requests the slave received from index from on, as "unit:function:start x count".
    QStringList RequestLog(int from = 0) const { return SlaveRequestLog(*slave, 6, from, WithCount::Yes); }
};

TEST_F(DornixZPeer, IdentityGeneralSettingsTheCyclicBlockAndAWriteWithItsReadBack)
{
    ASSERT_TRUE(connection->StartPolling());

    // The identity and the general settings first, with the device's address, then the page.
    ASSERT_TRUE(WaitFor([&] { return RequestLog().size() >= 4; }));
    EXPECT_EQ(slave->requests()[0].mid(6), QByteArray::fromHex("07030400000A"));
    EXPECT_EQ(RequestLog().mid(0, 4),
              (QStringList{"7:03:0400x10", "7:03:1000x19", "7:03:4000x66", "7:03:4000x66"}));
    EXPECT_FALSE(form->Unsupported);
    EXPECT_EQ(form->IdentityText.left(4), QStringLiteral("BBZ2"));
    EXPECT_DOUBLE_EQ(form->CTSecondary, 1.0);
    EXPECT_DOUBLE_EQ(form->PTRatio, 100.0);
    EXPECT_DOUBLE_EQ(form->CTRatio, 200.0);
    EXPECT_TRUE(form->Wiring2LL);
    EXPECT_EQ(form->MeterPassword, QStringLiteral("1234"));
    EXPECT_EQ(form->Settings.Text("Password"), QString());  // a network connection
    EXPECT_EQ(form->Settings.Text("PT1"), QStringLiteral("10000.0"));
    EXPECT_EQ(form->Settings.Text("CT1"), QStringLiteral("200"));
    EXPECT_EQ(form->FormatVoltage(2200), QStringLiteral("22000 V"));

    // The other settings group written, then read back from the meter.
    form->Settings.SetInt("MaxMinStatisticMode", 1);
    form->Settings.SetText("TrendRecordTimeInterval", "30");
    slave->clearRequests();
    form->SendOtherSettings();
    ASSERT_TRUE(WaitFor([&] { return form->TrendRecordInterval == 30; }));
    EXPECT_EQ(slave->holdingRegisters(0x1015, 1), std::vector<uint16_t>{1});
    EXPECT_EQ(slave->holdingRegisters(0x1027, 2), (std::vector<uint16_t>{30, 0}));
    const QStringList log = RequestLog();
    const int write = int(log.indexOf(QStringLiteral("7:10:1015x1")));
    ASSERT_GE(write, 0);
    EXPECT_EQ(log.mid(write, 4), (QStringList{"7:10:1015x1", "7:10:1027x1", "7:03:1015x1", "7:03:1027x2"}));
    EXPECT_EQ(form->Settings.Int("MaxMinStatisticMode"), 1);
    EXPECT_EQ(form->Settings.Text("TrendRecordTimeInterval"), QStringLiteral("30"));
    EXPECT_EQ(form->LinkState, lsNormal);
}

}  // namespace

// "Reset Demands (inc. Peak)" then "Synchronize Demand": the reset goes to this meter alone,
// only the synchronization to every meter on the line (unit 0), and polling goes on at 7.
TEST_F(DornixZPeer, OnlyTheSynchronizationIsBroadcast)
{
    slave->setServedAddresses({kAddress});  // a broadcast is never answered
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(WaitFor([&] { return RequestLog().size() >= 4; }));
    slave->clearRequests();
    form->WriteQueue() << QStringLiteral("00,10,10,16,00,01,02,00,01");
    form->QueueBroadcast(QStringLiteral("Readings > Digital I/O"), QStringLiteral("00,10,80,00,00,01,02,FF,00"));
    ASSERT_TRUE(WaitFor([&] {
        const QStringList log = RequestLog();
        const qsizetype sync = log.indexOf(QStringLiteral("0:10:8000x1"));
        return sync >= 0 && log.size() > sync + 1;
    })) << RequestLog().join(u' ').toStdString();
    const QStringList log = RequestLog();
    const qsizetype reset = log.indexOf(QStringLiteral("7:10:1016x1"));
    const qsizetype sync = log.indexOf(QStringLiteral("0:10:8000x1"));
    ASSERT_GE(reset, 0) << log.join(u' ').toStdString();
    EXPECT_LT(reset, sync);
    EXPECT_FALSE(log.contains(QStringLiteral("0:10:1016x1")));
    EXPECT_EQ(log.count(QStringLiteral("0:10:8000x1")), 1);
    for (qsizetype i = 0; i < log.size(); ++i)
        if (i != sync) {
            EXPECT_TRUE(log[i].startsWith(QLatin1String("7:"))) << log[i].toStdString();
        }
    EXPECT_TRUE(form->BroadcastRequests.isEmpty());
}
