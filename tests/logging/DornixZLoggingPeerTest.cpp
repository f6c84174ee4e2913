#include "series/dornix_z/tests/DornixZTestSupport.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/shell/LogLayoutChecks.h"
#include "tests/support/shell/LoggingPeerFixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

namespace {

constexpr uint8_t kAddress = 9;

// The real-time block 4000 x66 with the singles of the words given, the rest 0.
std::vector<uint16_t> RealTimeBlock(float voltageA)
{
    std::vector<uint16_t> words(66, 0);
    PutSingle(words, 0x00, 50.0f);
    PutSingle(words, 0x02, voltageA);
    PutSingle(words, 0x04, 231.25f);
    PutSingle(words, 0x12, 12.5f);
    PutSingle(words, 0x3A, 0.985f);
    PutSingle(words, 0x3C, 0.015f);
    return words;
}

// A Dornix-SZ meter served by the libmodbus slave over TCP and logged by a "Dornix-SZ" window of
// the main window to text logs, on a test clock: Real-Time, THD (with the harmonic blocks) and
// Energy every five seconds.
class DornixZLoggingPeer : public LoggingPeerFixture {
protected:
    void SetUp() override
    {
        // PT 100.0 V / 100.0 V and CT 5 A on a 5 A meter: both ratios 1.
        ASSERT_NO_FATAL_FAILURE(StartMeter(ZGeneralBlock(0, kAddress, 0, 1000, 1000, 5)));
        slave->setHoldingRegisters(0x4042, {325, 1, 2, 3, 410, 0, 0, 0});
        std::vector<uint16_t> voltage(102, 0);
        voltage[0] = 150;    // Va order 2: 1.5 %
        voltage[30] = 275;   // Va odd THD
        voltage[32] = 1414;  // Va crest factor
        voltage[33] = 99;    // Va THFF
        slave->setHoldingRegisters(0x404A, voltage);
        std::vector<uint16_t> current(99, 0);
        current[33 * 2 + 32] = 25;  // Ic K factor 2.5
        slave->setHoldingRegisters(0x40B0, current);
        std::vector<uint16_t> energy(18, 0);
        energy[1] = 12345;  // Ep_imp 1234.5 kWh
        energy[17] = 20;    // Es 2 kVAh
        slave->setHoldingRegisters(0x11B2, energy);

        ASSERT_NO_FATAL_FAILURE(AddFeeder({.RealTime = true, .Energy = true, .THD = true}));
        PollUntilSettled(connection, form, [&] { return form->CTSecondary == 5.0; });
    }
    // The program and the slave serving the meter's identity, general block and real-time block.
    void StartMeter(const QList<uint16_t>& generalBlock)
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        slave = ModbusSlave::startTcp();
        ASSERT_TRUE(slave);
        slave->setHoldingRegisters(0x0400, Words(ZIdentityBlock("BDZ1 101 102")));
        slave->setHoldingRegisters(0x1000, Words(generalBlock));
        slave->setHoldingRegisters(0x4000, RealTimeBlock(230.5f));
    }
    // The "Dornix-SZ" window on a connection to the slave, logging items every five seconds.
    void AddFeeder(const TLogItems& items)
    {
        connection = AddConnection(*slave);
        ASSERT_TRUE(opened);
        form = new TFormDornixZForm(nullptr, 4);
        form->FormCreate();
        form->DeviceTypeIndex = 3;
        AddLoggingDevice(form, connection, kAddress, QStringLiteral("Feeder"), 5, items);
    }
    QString LogName(TLogCategory category) const { return DayTextLog(form, category); }
    static QString Header(TLogCategory category) { return TemplateHeader(QStringLiteral("Mon_Dornix-Z"), category); }
    // A record line: the time, then the values given, zeros up to count values.
    static QString Record(const QString& time, QStringList values, int count)
    {
        while (values.size() < count)
            values << QStringLiteral("0");
        return time + u'\t' + values.join(u'\t');
    }

    ZShell shell;
    std::unique_ptr<ModbusSlave> slave;
    TFormPModbus* connection = nullptr;  // owned by the fixture
    TFormDornixZForm* form = nullptr;  // an MDI child of the window
};

TEST_F(DornixZLoggingPeer, ReadingsServedOnTheWireReachTheTextLogs)
{
    window->OperateStartMonitorExecute();  // started with "/L": no question
    ASSERT_TRUE(window->LoggingActive());
    const QString time = QStringLiteral("3/5/24 10:00:20 AM");

    const QString realTime = LogName(lcRealTime);
    ASSERT_TRUE(WaitForLines(realTime, 3)) << Lines(realTime).join(u'|').toStdString();
    EXPECT_EQ(Lines(realTime)[0], Header(lcRealTime));
    QStringList rt(32, QStringLiteral("0"));
    rt[0] = "230.5";
    rt[1] = "231.25";
    rt[8] = "12.5";
    rt[27] = "0.985";
    rt[28] = "50";
    rt[30] = "1.5";
    EXPECT_EQ(Lines(realTime)[1], Record(time, rt, 32));
    EXPECT_EQ(Lines(realTime)[2], QStringLiteral("EOF"));

    // THD: the block 4042, then per voltage phase odd, even, THFF, crest factor, per current
    // phase odd, even, K factor.
    const QString thd = LogName(lcTHD);
    ASSERT_TRUE(WaitForLines(thd, 3));
    QStringList t(29, QStringLiteral("0"));
    t[0] = "3.25";
    t[1] = "0.01";
    t[2] = "0.02";
    t[3] = "0.03";
    t[4] = "4.1";
    t[8] = "2.75";
    t[10] = "0.99";
    t[11] = "1.414";
    t[28] = "2.5";
    EXPECT_EQ(Lines(thd)[1], Record(time, t, 29));
    // The harmonic blocks were read for THD only: no harmonic logs.
    EXPECT_FALSE(QFile::exists(LogName(lcVHS)));
    EXPECT_FALSE(QFile::exists(LogName(lcDemand)));

    const QString energy = LogName(lcEnergy);
    ASSERT_TRUE(WaitForLines(energy, 3));
    EXPECT_EQ(Lines(energy)[0], Header(lcEnergy));
    EXPECT_EQ(Lines(energy)[1], Record(time, {"1234.5", "0", "0", "0", "2"}, 9));

    // The next sample reads what the meter holds then.
    slave->setHoldingRegisters(0x4000, RealTimeBlock(240.75f));
    clock.advance(5000);
    ASSERT_TRUE(WaitForLines(realTime, 4));
    EXPECT_TRUE(Lines(realTime)[2].startsWith(QStringLiteral("3/5/24 10:00:25 AM\t240.75\t231.25\t")))
        << Lines(realTime)[2].toStdString();
    EXPECT_EQ(Lines(realTime)[3], QStringLiteral("EOF"));
}

// The same meter silent when polling starts (switched off, or not yet wired), then answering
// with a CT of 200 A / 5 A: it rests, and when it answers it gets every read its first
// identification brings, the general settings with the ratios and the password among them.
class DornixZSilentAtFirst : public DornixZLoggingPeer {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartMeter(ZGeneralBlock(1234, kAddress, 0, 1000, 1000, 200)));
        slave->setSilent(true);
        ASSERT_NO_FATAL_FAILURE(AddFeeder({.RealTime = true}));
    }
};

TEST_F(DornixZSilentAtFirst, ItsRatiosAndPasswordAreReadWhenItAnswers)
{
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Resting(); }, 5000));
    EXPECT_FALSE(form->RatiosReported()) << "no ratio before the meter told it";

    slave->setSilent(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Resting() && form->LogQueue.isEmpty() && form->CTSecondary == 5.0; },
                                10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->CTRatio == 40.0; }, 5000)) << "the general settings read";
    EXPECT_EQ(form->MeterPassword, QStringLiteral("1234"));

    // The first logged current is the meter's 12.5 A on the secondary, 500 A on the primary.
    window->OperateStartMonitorExecute();
    ASSERT_TRUE(window->LoggingActive());
    const QString realTime = LogName(lcRealTime);
    ASSERT_TRUE(WaitForLines(realTime, 3)) << Lines(realTime).join(u'|').toStdString();
    EXPECT_EQ(Lines(realTime)[1].split(u'\t').value(9), QStringLiteral("500")) << Lines(realTime)[1].toStdString();

    // A network write passes the password gate with the meter's own password.
    prompt.answerPassword(QStringLiteral("1234"));
    EXPECT_TRUE(form->ConfirmDevicePassword());
}

}  // namespace

namespace {

// A Dornix-SZ meter with both ratios 1: its identity, general, real-time and energy blocks.
void ServeZ(ModbusSlave& meter)
{
    meter.setHoldingRegisters(0x0400, Words(ZIdentityBlock("BDZ1 101 102")));
    meter.setHoldingRegisters(0x1000, Words(ZGeneralBlock(0, kAddress, 0, 1000, 1000, 5)));
    meter.setHoldingRegisters(0x4000, RealTimeBlock(230.5f));
    std::vector<uint16_t> energy(18, 0);
    energy[1] = 12345;
    energy[17] = 20;
    meter.setHoldingRegisters(0x11B2, energy);
}

// A Dornix-SZ window logging from before its meter named itself, beside the same meter alone.
class ZLayoutPeer : public LogLayoutPeer {
protected:
    ZLayoutPeer()
    {
        Items = {.RealTime = true, .Energy = true};
        Interval = 5;
        IdentityStart = 0x0400;
    }
    TFormDeviceLogic* NewWindow() override { return MadeWindow<TFormDornixZForm>(4, 3); }
    void Serve(ModbusSlave& meter, const char*) override { ServeZ(meter); }
    bool Reports(TFormDeviceLogic* form, const char*) override
    {
        return static_cast<TFormDornixZForm*>(form)->CTSecondary == 5.0;
    }
};

}  // namespace

// Logging starts at Connect before the meter named itself (silent first, refusing its identity
// read first, behind a silent address probed first): every row of every file under its header.
TEST_P(ZLayoutPeer, AMeterLateToNameItselfIsLoggedUnderItsOwnHeaders)
{
    LogLateMeter("BDZ1");
}

INSTANTIATE_TEST_SUITE_P(Late, ZLayoutPeer, ::testing::ValuesIn(LateMeters), LateMeterName);
