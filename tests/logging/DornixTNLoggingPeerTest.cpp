#include "series/dornix_n/tests/DornixTNTestSupport.h"

#include "foundation/DeviceTypes.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/shell/LogLayoutChecks.h"
#include "tests/support/shell/LoggingPeerFixture.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A meter served by the libmodbus slave over TCP and logged by a window of the main window to
// text logs named after the stem, on a test clock; the subclass serves the registers and makes
// the window.
class TNLoggingFixture : public LoggingPeerFixture {
protected:
    void Start(int model, uint8_t address, const QString& stem, int intervalSeconds, const TLogItems& items,
               const char* firmware)
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        connection = AddConnection(*slave);
        ASSERT_TRUE(opened);

        form = new TFormDornixTNForm(nullptr, model);
        form->FormCreate();
        form->DeviceTypeIndex = TFormDornixTNForm::SeriesBase + model;
        AddLoggingDevice(form, connection, address, stem, intervalSeconds, items);
        PollUntilSettled(connection, form, [&] { return form->FirmwareVersion == QLatin1String(firmware); });
    }
    QString LogName(TLogCategory category) const { return DayTextLog(form, category); }

    std::unique_ptr<ModbusSlave> slave = ModbusSlave::startTcp();
    TFormPModbus* connection = nullptr;  // owned by the fixture
    TFormDornixTNForm* form = nullptr;  // an MDI child of the window
};

// A Dornix-SN meter of firmware "3.01": real-time values, energies and phase angles.
class DornixTNLoggingPeer : public TNLoggingFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(slave);
        slave->setHoldingRegisters(0xF000, Words(TNIdentityBlock("FD", '1', "3.01")));
        std::vector<uint16_t> realTime(98, 0);
        const float singles[49] = {
            50.0f, 230.5f, 231.25f, 229.75f, 230.5f, 399.25f, 400.5f, 398.0f, 399.25f,  // f, V
            12.5f, 13.25f, 11.75f, 0.5f, 0.25f, 38.0f, 12.5f,                             // I
            2750.0f, 3000.0f, 2500.0f, 8250.0f, 500.0f, 625.0f, -375.0f, 750.0f,           // W, var
            2800.0f, 3062.5f, 2531.25f, 8400.0f, 0.982f, 0.99f, 0.975f, 0.985f,            // VA, PF
            0.015f, 0.04f, 0.0f};                                                         // unbalance
        for (int i = 0; i < 49; ++i)
            PutSingle(realTime, 2 * i, singles[i]);
        slave->setHoldingRegisters(0x2180, realTime);
        std::vector<uint16_t> energy(84, 0);
        for (int k = 0; k < 42; ++k)
            PutU32(energy, 2 * k, uint32_t(10 * (k + 1)));
        PutU32(energy, 0, 1234567);
        slave->setHoldingRegisters(0x2080, energy);
        slave->setHoldingRegisters(0x238C, {1200, 0xFF9C, 0, 1, 0xF448});
        Start(1, 4, QStringLiteral("Incomer"), 4, {.RealTime = true, .Energy = true, .PhaseAngle = true}, "3.01");
    }

    static QString Header(TLogCategory category) { return TemplateHeader(QStringLiteral("Mon_Dornix-N9"), category); }
};

TEST_F(DornixTNLoggingPeer, ReadingsServedOnTheWireReachTheTextLogs)
{
    window->OperateStartMonitorExecute();  // started with "/L": no question
    ASSERT_TRUE(window->LoggingActive());
    EXPECT_EQ(form->LogTemplateBase, QStringLiteral("Mon_Dornix-N9"));

    const QString realTime = LogName(lcRealTime);
    ASSERT_TRUE(WaitForLines(realTime, 3)) << Lines(realTime).join(u'|').toStdString();
    QStringList lines = Lines(realTime);
    EXPECT_EQ(lines[0], Header(lcRealTime));
    // Each value as its page shows it: voltages with one decimal, powers in k.
    EXPECT_EQ(lines[1], QStringLiteral("3/5/24 10:00:20 AM\t"
                                       "230.5\t231.2\t229.8\t230.5\t399.2\t400.5\t398\t399.2\t"
                                       "12.5\t13.25\t11.75\t12.5\t"
                                       "2.75\t3\t2.5\t8.25\t0.5\t0.625\t-0.375\t0.75\t2.8\t3.062\t2.531\t8.4\t"
                                       "0.982\t0.99\t0.975\t0.985\t50\t0.5\t0.25\t1.5\t4"));
    EXPECT_EQ(lines[2], QStringLiteral("EOF"));

    const QString energy = LogName(lcEnergy);
    ASSERT_TRUE(WaitForLines(energy, 3));
    EXPECT_EQ(Lines(energy)[0], Header(lcEnergy));
    EXPECT_TRUE(Lines(energy)[1].startsWith(QStringLiteral("3/5/24 10:00:20 AM\t123456.7\t2\t3\t4\t5\t6\t7\t8\t9\t")))
        << Lines(energy)[1].toStdString();
    EXPECT_TRUE(Lines(energy)[1].endsWith(QStringLiteral("\t25\t27\t29\t26\t28\t30\t31\t33\t35\t32\t34\t36\t"
                                                         "37\t39\t41\t38\t40\t42")))
        << Lines(energy)[1].toStdString();

    const QString angles = LogName(lcPhaseAngle);
    ASSERT_TRUE(WaitForLines(angles, 3));
    EXPECT_EQ(Lines(angles)[1], QStringLiteral("3/5/24 10:00:20 AM\t0\t120\t-10\t0\t0.1\t-300"));
    EXPECT_FALSE(QFile::exists(LogName(lcTHD)));
}

// A Dornix-TN meter of firmware "2.01" (the old register map) logged by a window of the main
// window: real-time values, energies of both blocks, and the four inputs as counters or states
// as the meter's DI types say.
class DornixTNOldMapLoggingPeer : public TNLoggingFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(slave);
        slave->setHoldingRegisters(0xF000, Words(TNIdentityBlock("FE", '5', "2.01")));
        slave->setHoldingRegisters(0xF080, {0, 0, 0, 0, 0, 5});
        // The general block: PT 100.0 V / 100.0 V and CT 5 A / 5 A, the readings as the meter sends them.
        std::vector<uint16_t> general(20, 0);
        general[6] = 1000;
        general[7] = 1000;
        general[8] = 5;
        general[9] = 5;
        slave->setHoldingRegisters(0x0100, general);
        slave->setHoldingRegisters(0x03D0, {0x0005, 1});  // DI1 and DI3 count pulses
        std::vector<uint16_t> realTime(37, 0);
        realTime[0] = 5002;   // 50.02 Hz
        realTime[1] = 2305;   // Va 230.5 V
        realTime[7] = 12345;  // Ia 12.35 A as shown
        realTime[32] = 8000;  // demand W 8 kW
        slave->setHoldingRegisters(0x0130, realTime);
        std::vector<uint16_t> totals(10, 0);
        PutU32(totals, 0, 1234567);
        slave->setHoldingRegisters(0x0156, totals);
        std::vector<uint16_t> phases(30, 0);
        for (int k = 0; k < 15; ++k)
            PutU32(phases, 2 * k, uint32_t(10 * (k + 1)));
        slave->setHoldingRegisters(0x0160, phases);
        slave->setHoldingRegisters(0x03A0, {0, 11, 0, 22, 0x0001, 0x0000, 0, 44});
        slave->setDiscreteInputs(0, {false, true, false, true});
        Start(2, 5, QStringLiteral("Feeder"), 10, {.RealTime = true, .Energy = true, .Counter = true}, "2.01");
    }
};

TEST_F(DornixTNOldMapLoggingPeer, ReadingsCountersAndInputStatesReachTheTextLogs)
{
    // The DI types read after the identity choose counter or state per input.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->LogCounterIsCounter == QList<bool>{true, false, true, false}; }, 5000));
    window->OperateStartMonitorExecute();
    ASSERT_TRUE(window->LoggingActive());
    EXPECT_EQ(form->LogTemplateBase, QStringLiteral("Mon_Dornix-N"));

    const QString realTime = LogName(lcRealTime);
    ASSERT_TRUE(WaitForLines(realTime, 3)) << Lines(realTime).join(u'|').toStdString();
    const QStringList fields = Lines(realTime)[1].split(u'\t');
    ASSERT_EQ(fields.size(), 30);
    EXPECT_EQ(fields[1], "230.5");   // Va
    EXPECT_EQ(fields[7], "12.35");   // Ia as the page shows it
    EXPECT_EQ(fields[26], "50.02");  // frequency
    EXPECT_EQ(fields[2], "0");

    // Both energy blocks make one line.
    const QString energy = LogName(lcEnergy);
    ASSERT_TRUE(WaitForLines(energy, 3));
    EXPECT_EQ(Lines(energy)[1], QStringLiteral("3/5/24 10:00:20 AM\t123456.7\t0\t0\t0\t0\t"
                                               "1\t3\t5\t2\t4\t6\t7\t9\t11\t8\t10\t12\t13\t14\t15"));

    // DI1 and DI3 log their counts, DI2 and DI4 their states.
    const QString counter = LogName(lcCounter);
    ASSERT_TRUE(WaitForLines(counter, 3));
    EXPECT_EQ(Lines(counter)[1], QStringLiteral("3/5/24 10:00:20 AM\t11\tON\t65536\tON"));
    EXPECT_FALSE(QFile::exists(LogName(lcDemand)));
}

}  // namespace

namespace {

const TLogItems kTNItems{.RealTime = true, .Energy = true, .Counter = true};

// A Dornix-TN "FE" meter of firmware "3.01" or "2.01": its own registers hold distinct values, and
// those the other firmware reads its readings from hold other words (a "2.01" meter's settings
// where a "3.01" meter keeps its counters), so a value read for the other layout shows.
void ServeTN(ModbusSlave& slave, const char* firmware)
{
    const bool newMap = QLatin1String(firmware) >= QLatin1String("3.01");
    slave.setHoldingRegisters(0xF000, Words(TNIdentityBlock("FE", '5', firmware)));
    const auto foreign = [&slave](int start, int count) { slave.setHoldingRegisters(start, std::vector<uint16_t>(count, 0x6D6F)); };
    if (newMap) {
        std::vector<uint16_t> realTime(98, 0);
        for (int i = 0; i < 49; ++i)
            PutSingle(realTime, 2 * i, 100.0f + 1.25f * float(i));
        slave.setHoldingRegisters(0x2180, realTime);
        std::vector<uint16_t> energy(84, 0);
        for (int k = 0; k < 42; ++k)
            PutU32(energy, 2 * k, uint32_t(1000 + 10 * k));
        slave.setHoldingRegisters(0x2080, energy);
        slave.setHoldingRegisters(0x2160, {0, 11, 0, 22, 0, 33, 0, 44});
        for (const auto& [start, count] : {std::pair{0x0130, 0x25}, {0x0156, 0x0A}, {0x0160, 0x1E}, {0x03A0, 8}})
            foreign(start, count);
        return;
    }
    slave.setHoldingRegisters(0xF080, {0, 0, 0, 0, 0, 5});
    std::vector<uint16_t> general(20, 0);
    general[6] = 1000;
    general[7] = 1000;
    general[8] = 5;
    general[9] = 5;
    slave.setHoldingRegisters(0x0100, general);
    slave.setHoldingRegisters(0x03D0, {0x000F, 1});  // every DI counts pulses
    std::vector<uint16_t> realTime(37, 0);
    for (int i = 0; i < 37; ++i)
        realTime[size_t(i)] = uint16_t(2000 + 7 * i);
    slave.setHoldingRegisters(0x0130, realTime);
    std::vector<uint16_t> totals(10, 0);
    PutU32(totals, 0, 1234567);
    slave.setHoldingRegisters(0x0156, totals);
    std::vector<uint16_t> phases(30, 0);
    for (int k = 0; k < 15; ++k)
        PutU32(phases, 2 * k, uint32_t(10 * (k + 1)));
    slave.setHoldingRegisters(0x0160, phases);
    slave.setHoldingRegisters(0x03A0, {0, 55, 0, 66, 0, 77, 0, 88});
    // A "2.01" meter's settings where a "3.01" meter keeps its readings and counters.
    for (const auto& [start, count] : {std::pair{0x2180, 0x62}, {0x2080, 0x54}, {0x2160, 8}})
        foreign(start, count);
}

// The Dornix-TN window under test and the same meter of each firmware logged alone.
class TNLayoutPeer : public LogLayoutPeer {
protected:
    TNLayoutPeer()
    {
        Items = kTNItems;
        Interval = 4;
    }
    TFormDeviceLogic* NewWindow() override
    {
        auto* form = new TFormDornixTNForm(nullptr, 2);
        form->FormCreate();
        form->DeviceTypeIndex = TFormDornixTNForm::SeriesBase + 2;
        return form;
    }
    void Serve(ModbusSlave& meter, const char* firmware) override { ServeTN(meter, firmware); }
    bool Reports(TFormDeviceLogic* form, const char* firmware) override
    {
        return form->FirmwareVersion == QLatin1String(firmware);
    }
    // The header of the tested window's Real-Time log of a set.
    QString RealTimeHeader(int set) const { return TestedHeader(lcRealTime, set); }
    static QString Header(const char* base) { return TemplateHeader(QLatin1String(base), lcRealTime); }
    // The window had not heard its meter: its logs opened in the layout it held, and went on in a
    // new set when the identity brought another; a set that took no row before the identity was
    // begun anew under its own name, headed for "3.01".
    void ExpectNewSetAtTheIdentity()
    {
        ExpectEveryRowUnderItsHeader();
        if (RealTimeHeader(1).isEmpty()) {
            EXPECT_EQ(RealTimeHeader(0), Header("Mon_Dornix-N9"));
            return;
        }
        EXPECT_EQ(RealTimeHeader(0), Header("Mon_Dornix-N"));
        EXPECT_EQ(RealTimeHeader(1), Header("Mon_Dornix-N9"));
    }
};

}  // namespace

// Logging starts at Connect, before the meter answers: a "3.01" meter silent for its first
// seconds, one that refuses its identity read and then serves it, and one behind a silent address
// probed first. The window that never heard its meter opens its logs in the layout it holds; its
// rows before the identity are empty under it, and from the identity on its logs go on in a new
// set headed for "3.01", each row of every file under its own header.
TEST_P(TNLayoutPeer, AMeterLateToNameItselfIsLoggedUnderItsOwnHeaders)
{
    ASSERT_NO_FATAL_FAILURE(LogAlone("3.01"));
    ASSERT_NO_FATAL_FAILURE(LogFromConnect(GetParam(), "3.01"));
    ExpectNewSetAtTheIdentity();
}

INSTANTIATE_TEST_SUITE_P(Late, TNLayoutPeer, ::testing::ValuesIn(LateMeters), LateMeterName);

// A window logging a "3.01" meter finds a "2.01" meter behind it over a Disconnect and Connect:
// nothing built for "3.01" reaches it (its counters' registers hold the "2.01" meter's settings),
// and its logs go on in a new set headed for "2.01".
TEST_F(TNLayoutPeer, AnotherFirmwareOverDisconnectAndConnectGoesOnInANewSet)
{
    ASSERT_NO_FATAL_FAILURE(LogAlone("3.01"));
    ASSERT_NO_FATAL_FAILURE(LogAlone("2.01"));
    ASSERT_NO_FATAL_FAILURE(LogIdentifiedFirst("3.01"));
    line->StopPolling();
    ServeTN(*slave, "2.01");
    const qsizetype before = slave->requests().size();
    ASSERT_TRUE(line->StartPolling());
    // A sample begins at Connect, before the meter answered its probe.
    clock.advance(Interval * 1000);
    ASSERT_NO_FATAL_FAILURE(RunSamples([this] { return Reports(tested, "2.01"); }));
    // Once the "2.01" meter answered, no read built for "3.01" went to it.
    const QStringList sent = SlaveRequestLog(*slave, 6, int(before));
    const qsizetype identity = sent.indexOf(QStringLiteral("5:03:f000"));
    ASSERT_GE(identity, 0);
    for (const QString& read : sent.mid(identity))
        for (const char* start : {":2180", ":2080", ":2160"})
            EXPECT_FALSE(read.endsWith(QLatin1String(start))) << read.toStdString();
    EXPECT_EQ(RealTimeHeader(0), Header("Mon_Dornix-N9"));
    EXPECT_EQ(RealTimeHeader(1), Header("Mon_Dornix-N"));
    ExpectEveryRowUnderItsHeader();
}

// Started with "/L" on a day whose log holds another layout (written for "3.01"), a window of a
// "2.01" meter leaves that file as it is and begins a new set headed for its own layout.
TEST_F(TNLayoutPeer, ARestartOnADayWhoseLogHasAnotherLayoutBeginsANewSet)
{
    ASSERT_NO_FATAL_FAILURE(LogAlone("2.01"));
    ASSERT_NO_FATAL_FAILURE(RestartBesideAnotherLayout("2.01", lcRealTime, Header("Mon_Dornix-N9")));
    EXPECT_EQ(RealTimeHeader(1), Header("Mon_Dornix-N"));
}
