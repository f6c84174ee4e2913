#include "series/dornix_vi/tests/DornixVITestSupport.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/shell/LogLayoutChecks.h"
#include "tests/support/shell/LoggingPeerFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kAddress = 4;

// The real-time block 4000 of a served meter: the single of each word pair in register order.
std::vector<uint16_t> RealTimeBlock(float voltageA)
{
    const float singles[36] = {
        50.0f,                                                       // frequency
        voltageA, 231.25f, 229.75f, 230.5f, 399.25f, 400.5f, 398.0f, 399.25f,
        12.5f, 13.25f, 11.75f, 12.5f,                                // Ia, Ib, Ic, average
        std::numeric_limits<float>::quiet_NaN(),                     // neutral current, unreadable
        2750.0f, 3000.0f, 2500.0f, 8250.0f,                          // W
        500.0f, 625.0f, -375.0f, 750.0f,                             // var
        2800.0f, 3062.5f, 2531.25f, 8400.0f,                         // VA
        0.982f, 0.99f, 0.975f, 0.985f,
        0.015f, 0.04f,                                               // unbalances
        0.0f,                                                        // load type
        8000.0f, 1250.0f, 8100.0f,                                   // power demands
    };
    std::vector<uint16_t> words(72, 0);
    for (int i = 0; i < 36; ++i)
        PutSingle(words, 2 * i, singles[i]);
    return words;
}

// A Dornix VI "CA" meter of the firmware given with ratios of 1. Its harmonic ratios hold distinct
// values; a meter below "3.01" keeps neither the 32nd to 63rd harmonics nor per-phase energies,
// and their registers hold other words, so a value read for "3.40" shows.
void ServeVI(ModbusSlave& meter, const char* firmware = "3.40")
{
    meter.setHoldingRegisters(0xF000, Words(ViIdentityBlock("CA", '1', firmware)));
    // General settings: PT 100.0 V / 100.0 V and CT 5 / 5, so the ratios are 1 however the
    // readings are taken; the readings are secondary values.
    std::vector<uint16_t> general(29, 0);
    general[1] = kAddress;
    general[2] = 9600;
    general[3] = 0;
    PutU32(general, 5, 1000);
    general[7] = 1000;
    general[8] = 5;
    general[9] = 5;
    meter.setHoldingRegisters(0x1000, general);
    meter.setHoldingRegisters(0x101D, {0});

    meter.setHoldingRegisters(0x4000, RealTimeBlock(230.5f));
    std::vector<uint16_t> currentDemands(6, 0);
    PutSingle(currentDemands, 0, 10.25f);
    PutSingle(currentDemands, 2, 11.5f);
    PutSingle(currentDemands, 4, 12.75f);
    meter.setHoldingRegisters(0x4600, currentDemands);

    // Energies in tenths: kWh imp, exp, kvarh imp, exp, kWh, kWh, kvarh, kvarh, kVAh.
    std::vector<uint16_t> totals(18, 0);
    const uint32_t tenths[9] = {1234567, 250, 4321, 0, 1000, 20, 30, 40, 1300000};
    for (int i = 0; i < 9; ++i)
        PutU32(totals, 2 * i, tenths[i]);
    meter.setHoldingRegisters(0x4048, totals);
    // Per-phase energies: the register at word w holds w + 1 kWh (or kvarh, kVAh).
    std::vector<uint16_t> phases(30, 0);
    for (int w = 0; w < 30; w += 2)
        PutU32(phases, w, uint32_t(10 * (w + 1)));
    meter.setHoldingRegisters(0x4620, phases);

    const auto counting = [&meter](int start, int count, int first) {
        std::vector<uint16_t> words(size_t(count), 0);
        for (int i = 0; i < count; ++i)
            words[size_t(i)] = uint16_t(first + i);
        meter.setHoldingRegisters(start, words);
    };
    counting(0x4062, 102, 100);
    counting(0x40C8, 99, 300);
    counting(0x4500, 96, 500);
    counting(0x4560, 96, 700);
    if (QLatin1String(firmware) < QLatin1String("3.01"))
        for (const auto& [start, count] : {std::pair{0x4500, 96}, {0x4560, 96}, {0x4620, 30}})
            meter.setHoldingRegisters(start, std::vector<uint16_t>(size_t(count), 0x6D6F));
}

// A Dornix VI meter, firmware "3.40", served by the libmodbus slave over TCP and logged by a
// "Dornix VI" window of the main window to text logs, on a test clock.
class DornixVILoggingPeer : public LoggingPeerFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(QFile::exists(TextTemplateName(ProgramFolder, QStringLiteral("Mon_DornixVI"), lcRealTime,
                                                   lffText)));

        slave = ModbusSlave::startTcp();
        ASSERT_TRUE(slave);
        Serve();
        connection = AddConnection(*slave);
        ASSERT_TRUE(opened);

        form = new TFormDornixVIForm(nullptr, 0);
        form->FormCreate();
        form->DeviceTypeIndex = TFormDornixVIForm::SeriesBase;
        // Every 4 s: room for its four reads on a network connection.
        AddLoggingDevice(form, connection, kAddress, QStringLiteral("Incomer"), 4,
                         {.RealTime = true, .Demand = true, .Energy = true});
        PollUntilSettled(connection, form, [&] { return form->FirmwareVersion == QStringLiteral("3.40"); });
    }

    void Serve() { ServeVI(*slave); }

    QString LogName(TLogCategory category) const { return DayTextLog(form, category); }
    static QString Header(TLogCategory category) { return TemplateHeader(QStringLiteral("Mon_DornixVI"), category); }

    std::unique_ptr<ModbusSlave> slave;
    TFormPModbus* connection = nullptr;  // owned by the fixture
    TFormDornixVIForm* form = nullptr;  // an MDI child of the window
};

TEST_F(DornixVILoggingPeer, ReadingsServedOnTheWireReachTheTextLogs)
{
    window->OperateStartMonitorExecute();  // started with "/L": no question
    ASSERT_TRUE(window->LoggingActive());

    const QString realTime = LogName(lcRealTime);
    ASSERT_TRUE(WaitForLines(realTime, 3)) << Lines(realTime).join(u'|').toStdString();
    QStringList lines = Lines(realTime);
    EXPECT_EQ(lines[0], Header(lcRealTime));
    // The neutral current the meter could not read is an empty field.
    EXPECT_EQ(lines[1], QStringLiteral("3/5/24 10:00:20 AM\t"
                                       "230.5\t231.25\t229.75\t230.5\t399.25\t400.5\t398\t399.25\t"
                                       "12.5\t13.25\t11.75\t12.5\t"
                                       "2.75\t3\t2.5\t8.25\t0.5\t0.625\t-0.375\t0.75\t2.8\t3.0625\t2.53125\t8.4\t"
                                       "0.982\t0.99\t0.975\t0.985\t50\t\t1.5\t4"));
    EXPECT_EQ(lines[2], QStringLiteral("EOF"));

    const QString demand = LogName(lcDemand);
    ASSERT_TRUE(WaitForLines(demand, 3));
    EXPECT_EQ(Lines(demand)[1], QStringLiteral("3/5/24 10:00:20 AM\t8\t1.25\t8.1\t10.25\t11.5\t12.75"));

    const QString energy = LogName(lcEnergy);
    ASSERT_TRUE(WaitForLines(energy, 3));
    EXPECT_EQ(Lines(energy)[0], Header(lcEnergy));
    EXPECT_EQ(Lines(energy)[1], QStringLiteral("3/5/24 10:00:20 AM\t"
                                               "123456.7\t25\t432.1\t0\t130000\t100\t2\t3\t4\t"
                                               "1\t5\t9\t3\t7\t11\t13\t17\t21\t15\t19\t23\t25\t27\t29"));
    EXPECT_FALSE(QFile::exists(LogName(lcTHD)));

    // The next sample reads what the meter holds then.
    slave->setHoldingRegisters(0x4000, RealTimeBlock(240.75f));
    clock.advance(4000);
    ASSERT_TRUE(WaitForLines(realTime, 4));
    EXPECT_TRUE(Lines(realTime)[2].startsWith(QStringLiteral("3/5/24 10:00:24 AM\t240.75\t231.25\t")))
        << Lines(realTime)[2].toStdString();
    EXPECT_EQ(Lines(realTime)[3], QStringLiteral("EOF"));
}

// Nothing answers at unit 254 when the network module's read goes out (the Net Module page is
// opened): the module read is given up after its retries and comes back at the rest rate only,
// the meter behind it is neither rested nor cut off (one socket throughout), its samples are
// logged on time, and the failure shows in the device's counters and in "Com Failure".
TEST_F(DornixVILoggingPeer, ASilentNetworkModuleNeitherRestsTheMeterNorResetsTheLink)
{
    slave->setServedAddresses({kAddress});
    window->OperateStartMonitorExecute();
    ASSERT_TRUE(window->LoggingActive());
    const QString realTime = LogName(lcRealTime);
    ASSERT_TRUE(WaitForLines(realTime, 3));

    const auto toModule = [this] {
        const auto requests = slave->requests();
        return int(std::count_if(requests.begin(), requests.end(),
                                 [](const QByteArray& r) { return r.size() > 6 && uint8_t(r[6]) == 0xFE; }));
    };
    form->PageQueue << QStringLiteral("fe,03,f0,60,00,03");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ModuleResting(); }, 5000));
    EXPECT_EQ(toModule(), 4) << "the first try and three repeats";
    EXPECT_FALSE(form->Resting());
    EXPECT_EQ(form->LinkState, lsFailure);
    EXPECT_EQ(form->LostCount, 1);
    EXPECT_GE(form->NoResponseCount, 4);
    EXPECT_EQ(window->LabelError->text(), QStringLiteral("Com Failure= 1, Log Failure= 0"));

    // Two more samples, each on time and whole, while the module is probed at the rest rate.
    for (int lines = 4; lines <= 5; ++lines) {
        clock.advance(4000);
        ASSERT_TRUE(WaitForLines(realTime, lines)) << lines;
    }
    EXPECT_EQ(form->LastSampleFailedRequests, 0);
    EXPECT_EQ(slave->connectionCount(), 1);
    EXPECT_EQ(window->LabelError->text(), QStringLiteral("Com Failure= 1, Log Failure= 0"));

    // The module answers again: its probe ends the rest and the link is all right.
    slave->setServedAddresses({});
    slave->setHoldingRegisters(0xF060, {0x0011, 0x2233, 0x4455});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->ModuleResting(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->LinkState == lsNormal; }, 5000));
    EXPECT_EQ(form->Meter.NetModuleMac, QStringLiteral("00-11-22-33-44-55"));
}

}  // namespace

namespace {

// The nightly clock correction reaches the meter once, with the PC's time at which the clock
// write is sent, not the time of the tick that asked for it.
TEST_F(DornixVILoggingPeer, TheNightlyClockWriteCarriesTheTimeOfSending)
{
    window->Settings.AutoTime = true;
    clock.advance(qint64(17 * 3600 + 29 * 60 + 39) * 1000);  // 03:29:59 the next day
    QDateTime pcTime = clock.now();
    form->Clock = [&pcTime] { return pcTime; };
    window->OperateStartMonitorExecute();
    ASSERT_TRUE(window->LoggingActive());
    clock.advance(1000);  // 03:30:00: the tick asks for the clock write
    ASSERT_TRUE(control->AutoTimeDone);
    pcTime = QDateTime(QDate(2024, 3, 6), QTime(3, 30, 7));  // the PC's time when it is taken
    const std::vector<uint16_t> sent{2024, 3, 6, 3, 30, 7};
    ASSERT_TRUE(QTest::qWaitFor([&] { return slave->holdingRegisters(0x1040, 6) == sent; }, 5000))
        << ::testing::PrintToString(slave->holdingRegisters(0x1040, 6));

    clock.advance(4000);  // the next sample; the half hour asks nothing more
    pcTime = pcTime.addSecs(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->LogQueue.isEmpty() && !form->IsLogSamplePending(); }, 5000));
    int clockWrites = 0;
    for (const QByteArray& request : slave->requests())
        if (request.mid(7, 3) == QByteArray::fromHex("101040"))
            ++clockWrites;
    EXPECT_EQ(clockWrites, 1);
    EXPECT_EQ(slave->holdingRegisters(0x1040, 6), sent);
}

}  // namespace

namespace {

// A Dornix VI window logging from before its meter named itself, beside the same meter alone.
class VILayoutPeer : public LogLayoutPeer {
protected:
    VILayoutPeer()
    {
        Items = {.RealTime = true, .Demand = true, .Energy = true};
        Interval = 4;
    }
    TFormDeviceLogic* NewWindow() override { return MadeWindow<TFormDornixVIForm>(0, TFormDornixVIForm::SeriesBase); }
    void Serve(ModbusSlave& meter, const char*) override { ServeVI(meter); }
};

}  // namespace

// Logging starts at Connect before the meter named itself (silent first, refusing its identity
// read first, behind a silent address probed first): every row of every file under its header.
TEST_P(VILayoutPeer, AMeterLateToNameItselfIsLoggedUnderItsOwnHeaders)
{
    LogLateMeter("3.40");
}

INSTANTIATE_TEST_SUITE_P(Late, VILayoutPeer, ::testing::ValuesIn(LateMeters), LateMeterName);

TEST_F(VILayoutPeer, ARestartOnADayWhoseLogHasAnotherLayoutBeginsANewSet)
{
    ASSERT_NO_FATAL_FAILURE(LogAlone("3.40"));
    ASSERT_NO_FATAL_FAILURE(RestartBesideAnotherLayout("3.40", lcRealTime, QStringLiteral("Time\tVa\tVb")));
}

namespace {

// A Dornix VI window logging the harmonics of a "CA" meter, whose 32nd to 63rd harmonics come
// with firmware "3.01", beside the same meter of each firmware alone.
class VIFirmwarePeer : public VILayoutPeer {
protected:
    VIFirmwarePeer()
    {
        Items = {.RealTime = true, .Energy = true, .Harmonics = true};
        Interval = 5;
    }
    void Serve(ModbusSlave& meter, const char* firmware) override { ServeVI(meter, firmware); }
};

// Two Dornix VI meters of "3.40" unlike in their I/O modules: "A" has ZRQ-IO11 and ZRQ-IO31
// fitted, "B" ZRQ-IO12 and ZRQ-IO32; each counts on the first DI of both its DI modules' places
// and holds counts and analog inputs of its own.
void ServeModules(ModbusSlave& meter, const char* variant)
{
    const bool a = *variant == 'A';
    ServeVI(meter);
    meter.setHoldingRegisters(0xF000, Words(ViIdentityBlock("CA", a ? '1' : '2', "3.40")));
    std::vector<uint16_t> status(10, 0);
    status[8] = a ? 0x0011 : 0x0022;
    meter.setHoldingRegisters(0x102E, status);
    std::vector<uint16_t> modules(40, 0);
    modules[0] = 1;   // M11: DI1 counts
    modules[18] = 1;  // M12: DI1 counts
    meter.setHoldingRegisters(0x109E, modules);
    std::vector<uint16_t> counts(56, 0);
    for (int i = 0; i < 28; ++i)
        PutU32(counts, 2 * i, uint32_t((a ? 1000 : 2000) + i));
    meter.setHoldingRegisters(0x4349, counts);
    std::vector<uint16_t> analog(24, 0);
    for (int j = 0; j < 4; ++j)
        analog[size_t(4 + j)] = uint16_t((a ? 100 : 200) + j);
    meter.setHoldingRegisters(0x4381, analog);
}

// A Dornix VI window logging its pulse and analog inputs, whose settings name DI111 "Water",
// DI121 "Gas", AI311 "Flow" and AI321 "Level", beside each meter logged alone.
class VIInputsPeer : public LogLayoutPeer {
protected:
    VIInputsPeer()
    {
        Items = {.PulseInput = true, .AnalogInput = true};
        Interval = 4;
    }
    TFormDeviceLogic* NewWindow() override
    {
        auto* form = new TFormDornixVIForm(nullptr, 0);
        form->FormCreate();
        form->DeviceTypeIndex = TFormDornixVIForm::SeriesBase;
        for (const auto& [channel, name] : {std::pair{"DI111", "Water"}, std::pair{"DI121", "Gas"},
                                            std::pair{"AI311", "Flow"}, std::pair{"AI321", "Level"}})
            form->Settings.SetText(QLatin1String(channel) + QStringLiteral("_Name"), QLatin1String(name));
        return form;
    }
    void Serve(ModbusSlave& meter, const char* variant) override { ServeModules(meter, variant); }
    bool Reports(TFormDeviceLogic* form, const char* variant) override
    {
        const auto* vi = static_cast<TFormDornixVIForm*>(form);
        return vi->Meter.IOModulesReported && vi->Meter.IOModulePresent[*variant == 'A' ? 0 : 1];
    }
    // The cells of a header: DI111, DI121, AI311, AI321.
    QStringList InputTitles(int set) const
    {
        const QStringList pulse = TestedHeader(lcPulseInput, set).split(u'\t');
        const QStringList analog = TestedHeader(lcAnalogInput, set).split(u'\t');
        return {pulse.value(1), pulse.value(15), analog.value(1), analog.value(3)};
    }
};

}  // namespace

// A window logging a "3.40" meter finds a "2.60" meter behind it over a Disconnect and Connect:
// nothing built for "3.40" (the high harmonics, the per-phase energies) reaches it, and its logs
// go on in a new set without the high-harmonic logs, each row of every file under its header.
TEST_F(VIFirmwarePeer, AnotherFirmwareOverDisconnectAndConnectGoesOnInANewSet)
{
    QStringList sent;
    ASSERT_NO_FATAL_FAILURE(LogOverAnotherMeterBehind("3.40", "2.60", sent));
    ExpectNoReadAt(sent, {0x4500, 0x4560, 0x4620});
    EXPECT_FALSE(TestedHeader(lcVHS32, 0).isEmpty());
    EXPECT_FALSE(TestedHeader(lcVHS, 1).isEmpty()) << "a new set";
    EXPECT_TRUE(TestedHeader(lcVHS32, 1).isEmpty()) << "no high harmonics of a \"2.60\" meter";
    ExpectEveryRowUnderItsHeader();
}

// The window logs meter "A"; the user edits its address to meter "B", with other modules fitted,
// silent for its first seconds. The inputs "A" named are not kept for "B": the rows after the
// edit leave "A"'s file, named as the settings name the inputs until "B" reports its modules, and
// go on in a set whose header names the inputs of "B"'s modules; every row of every file sits
// under its own header with the values the same meter logged alone wrote there.
TEST_F(VIInputsPeer, AnotherMetersModulesAfterAnAddressEditNameItsInputs)
{
    ASSERT_NO_FATAL_FAILURE(LogAlone("A"));
    ASSERT_NO_FATAL_FAILURE(LogAlone("B"));
    ASSERT_NO_FATAL_FAILURE(LogIdentifiedFirst("A"));
    const QString first = TextLogName(LogFolder(), QStringLiteral("Incomer"), QStringLiteral("20240305"), 0,
                                      lcPulseInput, lffText);
    const QStringList firstRows = LogRowsOf(first);
    EXPECT_EQ(InputTitles(0), (QStringList{"Water", "Unused", "Flow", "Unused"}));

    Serve(*slave, "B");
    slave->setSilent(true);
    QTimer::singleShot(2500, [this] { slave->setSilent(false); });
    tested->MoveToAddress(uint8_t(Address + 1));
    ASSERT_NO_FATAL_FAILURE(RunSamples([this] { return Reports(tested, "B"); }));
    EXPECT_EQ(LogRowsOf(first), firstRows) << "no row after the edit under the names of A's modules";
    int last = 1;
    while (!TestedHeader(lcPulseInput, last + 1).isEmpty())
        ++last;
    for (int set = 1; set < last; ++set)
        EXPECT_EQ(InputTitles(set), (QStringList{"Water", "Gas", "Flow", "Level"})) << "as the settings name them";
    EXPECT_EQ(InputTitles(last), (QStringList{"Unused", "Gas", "Unused", "Level"}));
    ExpectEveryRowUnderItsHeader();
}
