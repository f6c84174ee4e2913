#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/shell/LogLayoutChecks.h"
#include "tests/support/shell/LoggingPeerFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint8_t kAddress = 5;

// The user block: Shop on channel 13, Office three-phase on group 2; the others unused.
std::vector<uint16_t> UserBlock()
{
    std::vector<uint16_t> words(74, 0);
    const auto put = [&](int user, const char* name, int channelIndex) {
        const QByteArray text = QByteArray(name).leftJustified(6, '\0');
        for (int i = 0; i < 3; ++i)
            words[4 * user + i] = uint16_t((uint8_t(text[2 * i]) << 8) | uint8_t(text[2 * i + 1]));
        words[4 * user + 3] = uint16_t(0x0100 | channelIndex);
    };
    put(0, "Shop", 13);
    put(1, "Office", 20);
    words[73] = 1;  // three-phase wiring 3LN
    return words;
}

// Channel c: current c + 0.25 A, watt 10c + 0.5 kW; group g: watt 100g + 0.5 kW.
std::vector<uint16_t> ChannelBlock(int first, int count)
{
    QList<uint16_t> words;
    for (int c = first; c < first + 6; ++c)
        words += SingleWords(c + 0.25f) + SingleWords(10 * c + 0.5f) + SingleWords(1.0f) + SingleWords(2.0f)
                 + SingleWords(0.5f) + SingleWords(1.0f);
    words.resize(count);
    return Words(words);
}

// A submeter with users, served by the libmodbus slave over TCP and logged per device and per
// user by a window of the main window to text logs, on a test clock.
class Selvar680LoggingPeer : public LoggingPeerFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(QFile::exists(TextTemplateName(ProgramFolder, QStringLiteral("Mon_Selvar680"), lcRealTime,
                                                   lffText)));

        slave = ModbusSlave::startTcp();
        ASSERT_TRUE(slave);
        slave->setHoldingRegisters(0xF000, Words(SvIdentityBlock("HC", '2', "2.60")));
        // The meter shows powers with three decimals (register 0x0834).
        slave->setHoldingRegisters(0x0834, {3});
        slave->setHoldingRegisters(0x083F, UserBlock());
        QList<uint16_t> incoming = SingleWords(50.0f);
        for (int i = 0; i < 8; ++i)
            incoming += SingleWords(230.0f + i);
        incoming.resize(66);
        slave->setHoldingRegisters(0x2000, Words(incoming));
        slave->setHoldingRegisters(0x2100, ChannelBlock(1, 72));
        slave->setHoldingRegisters(0x2148, ChannelBlock(7, 74));
        slave->setHoldingRegisters(0x2190, ChannelBlock(13, 72));
        QList<uint16_t> totals;
        for (int g = 1; g <= 6; ++g)
            totals += SingleWords(100 * g + 0.5f) + QList<uint16_t>(8, 0);
        slave->setHoldingRegisters(0x21D8, Words(totals));

        connection = AddConnection(*slave);
        ASSERT_TRUE(opened);

        form = new TFormSelvar680Form(nullptr, 1);
        form->FormCreate();
        form->DeviceTypeIndex = TFormSelvar680Form::SeriesBase + 1;
        form->UserLogItems.RealTime = true;
        // The users as the user block names them.
        form->Users = {QStringLiteral("Shop (CH113)"), QStringLiteral("Office (CH302)")};
        AddLoggingDevice(form, connection, kAddress, QStringLiteral("Tenants"), 4, {.RealTime = true});
        PollUntilSettled(connection, form, [&] { return form->FirmwareVersion == QStringLiteral("2.60"); });
    }
    // The text log of a category: the device's, or a user's (its name part after the stamp).
    QString LogName(TLogCategory category, const QString& user = {}) const
    {
        const QString stamp = QStringLiteral("20240305") + (user.isEmpty() ? QString() : u'.' + user);
        return TextLogName(form->LogFilePath, QStringLiteral("Tenants"), stamp, 0, category, lffText);
    }
    bool WaitForLines(const QString& path, int count)
    {
        return LoggingPeerFixture::WaitForLines(path, count, LineCount::AtLeast);
    }

    std::unique_ptr<ModbusSlave> slave;
    TFormPModbus* connection = nullptr;  // owned by the fixture
    TFormSelvar680Form* form = nullptr;  // an MDI child of the window
};

TEST_F(Selvar680LoggingPeer, SupplyAndUsersReachTheirOwnTextLogs)
{
    window->OperateStartMonitorExecute();
    ASSERT_TRUE(window->LoggingActive());

    const QString device = LogName(lcRealTime);
    ASSERT_TRUE(WaitForLines(device, 3)) << QDir(form->LogFilePath).entryList().join(u' ').toStdString();
    EXPECT_TRUE(Lines(device)[0].startsWith(QLatin1String("Time\tVa\tVb\tVc\t")));
    EXPECT_EQ(Lines(device)[1], QStringLiteral("3/5/24 10:00:20 AM\t230\t231\t232\t233\t234\t235\t236\t237\t"
                                               "0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t50"));

    const QString shop = LogName(lcRealTime, QStringLiteral("Shop (CH113)"));
    ASSERT_TRUE(WaitForLines(shop, 3)) << QDir(form->LogFilePath).entryList().join(u' ').toStdString();
    // A user on one channel fills only its own slots; its phases log 0, as the meter's value
    // arrays start.
    EXPECT_EQ(Lines(shop)[1], QStringLiteral("3/5/24 10:00:20 AM\t230\t231\t232\t233\t234\t235\t236\t237\t"
                                             "13.25\t0\t0\t13.25\t0\t0\t0\t130.5\t0\t0\t0\t1\t0\t0\t0\t2\t"
                                             "0\t0\t0\t0.5\t50"));
    const QString office = LogName(lcRealTime, QStringLiteral("Office (CH302)"));
    ASSERT_TRUE(WaitForLines(office, 3));
    EXPECT_EQ(Lines(office)[1], QStringLiteral("3/5/24 10:00:20 AM\t230\t231\t232\t233\t234\t235\t236\t237\t"
                                               "2.25\t5.25\t8.25\t5.25\t20.5\t50.5\t80.5\t200.5\t1\t1\t1\t0\t"
                                               "2\t2\t2\t0\t0.5\t0.5\t0.5\t0\t50"));
    // Only the categories asked for are written.
    EXPECT_FALSE(QFile::exists(LogName(lcEnergy)));
}

} // namespace

namespace {

// A Selvar 680 of the firmware given whose inputs hold distinct counts: with "2.60" DI1 and DI2
// count pulses (block 0x080F), with "2.70" DI1 alone, and its counts are others.
void ServeCountingInputs(ModbusSlave& slave, const char* firmware = "2.60")
{
    const bool first = QLatin1String(firmware) == QLatin1String("2.60");
    slave.setHoldingRegisters(0xF000, Words(SvIdentityBlock("HC", '2', firmware)));
    std::vector<uint16_t> inputs(28, 0);
    inputs[0] = first ? 0x0003 : 0x0001;
    slave.setHoldingRegisters(0x080F, inputs);
    QList<uint16_t> counts;
    for (int n = 0; n < 8; ++n)
        counts += Int32Words((first ? 1234 : 5678) + 1111 * n);
    slave.setHoldingRegisters(0x3A00, Words(counts));
}

// A Selvar 680 window logging its pulse inputs, "Water" on DI1 and "Gas" on DI2, of the kinds the
// settings give (counterInSettings), before the meter reported its own.
class Selvar680InputsPeer : public LogLayoutPeer {
protected:
    Selvar680InputsPeer() { Items.PulseInput = true; }
    TFormDeviceLogic* NewWindow() override
    {
        auto* form = MadeWindow<TFormSelvar680Form>(1, TFormSelvar680Form::SeriesBase + 1);
        form->Settings.PulseInputNames[0] = QStringLiteral("Water");
        form->Settings.PulseInputNames[1] = QStringLiteral("Gas");
        for (int n = 0; n < 8; ++n)
            form->Settings.DiTypes[size_t(n)] = n < 2 && counterInSettings[n] ? 1 : 0;
        return form;
    }
    void Serve(ModbusSlave& meter, const char* firmware) override { ServeCountingInputs(meter, firmware); }
    // The firmware, and the DI kinds of the meter that reported it.
    bool Reports(TFormDeviceLogic* form, const char* firmware) override
    {
        return LogLayoutPeer::Reports(form, firmware)
               && static_cast<TFormSelvar680Form*>(form)->ReportedDiKind(0) != nullptr;
    }
    void LogInputsFromConnect()
    {
        ASSERT_NO_FATAL_FAILURE(LogAlone("2.60"));
        ASSERT_NO_FATAL_FAILURE(LogFromConnect(LateMeter::SilentFirst, "2.60"));
    }
    // The header of the last set of the tested window's pulse-input log.
    QString LastInputHeader() const
    {
        QString header;
        for (int set = 0; !TestedHeader(lcPulseInput, set).isEmpty(); ++set)
            header = TestedHeader(lcPulseInput, set);
        return header;
    }
    bool counterInSettings[2] = {true, true};
};

}  // namespace

// The pulse-input log opens with the inputs named as the settings name them; the DI kinds the
// meter reports (both count) differ from the settings' (DI2 a state input there): the log goes on
// in a new file whose header names both, and every row of both sits under its own header.
TEST_F(Selvar680InputsPeer, KindsUnlikeTheSettingsGoOnInANewFileNamingTheInputs)
{
    counterInSettings[1] = false;
    ASSERT_NO_FATAL_FAILURE(LogInputsFromConnect());
    EXPECT_EQ(TestedHeader(lcPulseInput, 0).section(u'\t', 0, 2), QStringLiteral("Time\tWater\tUnused"));
    EXPECT_EQ(TestedHeader(lcPulseInput, 1).section(u'\t', 0, 2), QStringLiteral("Time\tWater\tGas"));
    ExpectEveryRowUnderItsHeader();
}

// Kinds that agree with the settings keep the one file the log opened with.
TEST_F(Selvar680InputsPeer, KindsAsTheSettingsHoldThemKeepOneFile)
{
    ASSERT_NO_FATAL_FAILURE(LogInputsFromConnect());
    EXPECT_EQ(TestedHeader(lcPulseInput, 0).section(u'\t', 0, 2), QStringLiteral("Time\tWater\tGas"));
    EXPECT_TRUE(TestedHeader(lcPulseInput, 1).isEmpty()) << "no second file";
    ExpectEveryRowUnderItsHeader();
}

// A window logging a meter whose DI1 and DI2 count finds one behind it over a Disconnect and
// Connect whose DI2 is a state input: its log goes on in a new file whose header has no column for
// DI2, and every row of every file sits under its own header.
TEST_F(Selvar680InputsPeer, AnotherMetersKindsOverDisconnectAndConnectGoOnInANewFile)
{
    QStringList sent;
    ASSERT_NO_FATAL_FAILURE(LogOverAnotherMeterBehind("2.60", "2.70", sent));
    EXPECT_EQ(TestedHeader(lcPulseInput, 0).section(u'\t', 0, 2), QStringLiteral("Time\tWater\tGas"));
    EXPECT_EQ(LastInputHeader().section(u'\t', 0, 2), QStringLiteral("Time\tWater\tUnused"));
    ExpectEveryRowUnderItsHeader();
}

// Started with "/L" on a day whose pulse-input log names DI2 "Unused" (written while it was a
// state input), a window whose meter counts on DI1 and DI2 leaves that file as it is and begins a
// new set naming both.
TEST_F(Selvar680InputsPeer, ARestartOnADayWhoseLogHasOtherInputsBeginsANewSet)
{
    ASSERT_NO_FATAL_FAILURE(LogAlone("2.60"));
    const QString other = QStringLiteral("Time\tWater") + QStringLiteral("\tUnused").repeated(7);
    ASSERT_NO_FATAL_FAILURE(RestartBesideAnotherLayout("2.60", lcPulseInput, other));
    EXPECT_EQ(TestedHeader(lcPulseInput, 1).section(u'\t', 0, 2), QStringLiteral("Time\tWater\tGas"));
}

namespace {

// A Selvar 680 with no users: its supply readings, demands and energies hold distinct values.
void ServeSupply(ModbusSlave& slave)
{
    slave.setHoldingRegisters(0xF000, Words(SvIdentityBlock("HC", '2', "2.60")));
    const auto fill = [&slave](int start, int count, float first) {
        QList<uint16_t> words;
        for (int i = 0; words.size() < count; ++i)
            words += SingleWords(first + 1.25f * float(i));
        words.resize(count);
        slave.setHoldingRegisters(start, Words(words));
    };
    fill(0x2000, 66, 50.0f);
    fill(0x2D00, 63, 300.0f);
    fill(0x2D3F, 72, 400.0f);
    fill(0x2500, 56, 1000.0f);
    fill(0x2B00, 58, 2000.0f);
    fill(0x2B38, 56, 3000.0f);
}

// A Selvar 680 window logging the supply's readings, demands and energies from before its meter
// named itself, beside the same meter alone.
class Selvar680LayoutPeer : public LogLayoutPeer {
protected:
    Selvar680LayoutPeer()
    {
        Items = {.RealTime = true, .Demand = true, .Energy = true};
        Interval = 5;
    }
    TFormDeviceLogic* NewWindow() override
    {
        return MadeWindow<TFormSelvar680Form>(1, TFormSelvar680Form::SeriesBase + 1);
    }
    void Serve(ModbusSlave& meter, const char*) override { ServeSupply(meter); }
};

}  // namespace

// Logging starts at Connect before the meter named itself (silent first, refusing its identity
// read first, behind a silent address probed first): every row of every file under its header.
TEST_P(Selvar680LayoutPeer, AMeterLateToNameItselfIsLoggedUnderItsOwnHeaders)
{
    LogLateMeter("2.60");
}

INSTANTIATE_TEST_SUITE_P(Late, Selvar680LayoutPeer, ::testing::ValuesIn(LateMeters), LateMeterName);
