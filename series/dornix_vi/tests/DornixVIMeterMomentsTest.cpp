#include "DornixVIPageFixture.h"

#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmQMG_DataLog.h"
#include "series/dornix_vi/frmQMP_EventLog.h"
#include "series/dornix_vi/frmQM_IOModules1Settings.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/WindowYardstick.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

// What one meter at the window's address reports: its identity (the same model and firmware,
// its own serial), the modules fitted, the module types with the analog-input flag in module 3's
// low byte, and its energy reading type.
struct Meter {
    const char* serial;
    uint16_t moduleThree;  // "C1", "F2": the type and the flag
    int energyType;
};

const Meter kFirst{"ABCD", 0x4331, 1};
const Meter kSecond{"WXYZ", 0x4632, 0};

QList<uint16_t> IdentityOf(const Meter& meter)
{
    return TextWords(QByteArray("CGx1") + meter.serial + "3.50EFGHIJ", 9);
}

// The commands of a Dornix VI window that decide from what the meter reported, after each moment
// at which the meter may be another (MeterMoments): each acts from the values of the meter it
// talks to, or says what it waits for and reads it, and is never silent.
class DornixVIMeterMomentsTest : public DornixVIPageFixture {
protected:
    // The window talks to the first meter, which reported everything the commands need.
    void Start(int pageIndex)
    {
        Make(2, "3.50");
        JoinConnection();
        form->IdentityText = TFormDeviceLogic::IdentityTextOf(IdentityOf(kFirst));
        m_page = pageIndex;
        Open(pageIndex);
        Report(kFirst);
        form->PageQueue.clear();
    }

    void Report(const Meter& meter)
    {
        QList<uint16_t> status(10, 0);
        status[8] = 0x0011;  // ZRQ-IO11 and ZRQ-IO31 fitted
        Reply(0x102E, status);
        Reply(0xF200, {0x4130, 0, meter.moduleThree});
        QList<uint16_t> general(F::GeneralBlockCount, 0);
        general[1] = 1;
        general[6] = 1000;  // PT 100.0 / 100.0 V
        general[7] = 1000;
        general[8] = 5;  // CT 5 / 5 A
        general[9] = 5;
        general[F::EnergyReadingTypeWord] = uint16_t(meter.energyType);
        Reply(F::CurrentInputBlock, {5, 0});  // a 5 A current input, read before the general block
        Reply(F::FrequencyOptionBlock, {0});  // and a frequency option of 0.01 Hz
        Reply(F::GeneralBlock, general);
    }

    // The moment; one that made the frame anew has the page opened again, as the user finds it.
    void Apply(MeterMoment moment)
    {
        const QPointer<TFormDeviceUI> frame = form->UIFrame;
        ApplyMeterMoment(*form, *connection, moment, [this] { Reply(0xF000, IdentityOf(kSecond)); });
        // After the user's moments the window hears its meter's identity first.
        if (moment != MeterMoment::DisconnectAndConnect && moment != MeterMoment::OtherIdentity)
            Reply(0xF000, IdentityOf(kSecond));
        if (frame.isNull())
            Open(m_page);
        form->PageQueue.clear();
    }

    // The texts of the boxes the command showed since the last call.
    QStringList Told()
    {
        QStringList texts;
        for (qsizetype i = m_told; i < prompt.records().size(); ++i)
            texts << prompt.records()[i].caption + u'|' + prompt.records()[i].text;
        m_told = prompt.records().size();
        return texts;
    }

    static QString Waits(const char* caption, const char* what)
    {
        return QLatin1String(caption) + u'|' + TFormDeviceLogic::NotReportedText(QLatin1String(what), true);
    }

    PinnedLocale locale;

private:
    qsizetype m_told = 0;
    int m_page = 0;
};

// Module 3's type goes with the analog-input flag of the meter the window talks to.
TEST_F(DornixVIMeterMomentsTest, TheModuleThreeFlagIsTheMetersItTalksTo)
{
    const auto click = [this] {
        auto* page = qobject_cast<TFrameQM_IOModules1Settings*>(Frame()->CurrentPage.data());
        ASSERT_TRUE(page);
        page->findChild<QComboBox*>(QStringLiteral("ComboIOM1_Type"))->setCurrentIndex(0);
        page->findChild<QComboBox*>(QStringLiteral("ComboIOM3_Type"))->setCurrentIndex(1);  // ZRQ-IO32: "F"
        page->ButtonModuleType->click();
    };
    const auto written = [](char flag) {
        return QStringList{QStringLiteral("01,6A,F2,00,00,01,02,41,30"),
                           QStringLiteral("01,6A,F2,02,00,01,02,46,%1").arg(int(flag), 2, 16), QStringLiteral("01,03,F2,00,00,03")};
    };
    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        Start(F::PageIOModules1Settings);
        Apply(moment.moment);
        Told();
        if (moment.kept) {
            prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
            click();
            EXPECT_EQ(form->PageQueue, written('1')) << "the flag the same meter reported";
            EXPECT_TRUE(Told().filter(QStringLiteral("has not reported")).isEmpty());
            continue;
        }
        // What it decides from is read first, and the user told; nothing is written meanwhile.
        prompt.answer(Answer::Ok);
        click();
        EXPECT_EQ(Told(), QStringList{Waits("I/O Module Type", "fitted I/O modules")});
        EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,10,2E,00,0A")});
        Reply(0x102E, [] {
            QList<uint16_t> status(10, 0);
            status[8] = 0x0011;
            return status;
        }());
        form->PageQueue.clear();
        prompt.answer(Answer::Ok);
        click();
        EXPECT_EQ(Told(), QStringList{Waits("I/O Module Type", "I/O module types")});
        EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,F2,00,00,03")});
        Reply(0xF200, {0x4130, 0, kSecond.moduleThree});
        form->PageQueue.clear();
        prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
        click();
        EXPECT_EQ(form->PageQueue, written('2')) << "the flag the new meter reported";
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
}

// An energy preset is scaled by the energy reading type of the meter the window talks to: 1.5 kWh
// goes as 1500 thousandths to the first meter, as 15 tenths to the second.
TEST_F(DornixVIMeterMomentsTest, AnEnergyPresetTakesTheScaleOfTheMeterItTalksTo)
{
    const QString first = QStringLiteral("01,10,40,48,00,02,04,00,00,05,DC");
    const QString second = QStringLiteral("01,10,40,48,00,02,04,00,00,00,0F");
    const auto preset = [this] {
        auto* label = qobject_cast<ViClickLabel*>(Widget(QStringLiteral("LabelEp_pos")));
        ASSERT_TRUE(label);
        emit label->clicked();
    };
    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        Start(F::PageEnergy);
        Apply(moment.moment);
        Told();
        if (!moment.kept) {
            prompt.answer(Answer::Ok);
            preset();
            EXPECT_EQ(Told(), QStringList{Waits("Initializing energy (Are you sure?)", "energy reading type")});
            EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,10,00,00,1D")});
            Report(kSecond);
            form->PageQueue.clear();
        }
        prompt.answerInput(QStringLiteral("1.5"));
        preset();
        EXPECT_EQ(form->PageQueue, QStringList{moment.kept ? first : second});
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
}

// A read of the newest fifty events starts from the newest record of the meter the window talks
// to: record 31 of the first meter's 80, record 1 of the second's 12.
TEST_F(DornixVIMeterMomentsTest, AnEventLogReadCountsTheRecordsOfTheMeterItTalksTo)
{
    const auto window = [](int first) {
        return QStringLiteral("01,10,8C,FE,00,02,04,00,%1,00,0A").arg(first, 2, 16, QLatin1Char('0')).toUpper();
    };
    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        Start(F::PageEventLog);
        auto* page = qobject_cast<TFrameQMP_EventLog*>(Frame()->CurrentPage.data());
        ASSERT_TRUE(page);
        Reply(0x8CFD, {80});
        Apply(moment.moment);
        page = qobject_cast<TFrameQMP_EventLog*>(Frame()->CurrentPage.data());
        ASSERT_TRUE(page);
        Told();
        page->ComboDataCount->setCurrentIndex(1);  // the newest fifty
        page->ComboDataCountChange();
        if (!moment.kept) {
            prompt.answer(Answer::Ok);
            page->ButtonRead->click();
            EXPECT_EQ(Told(), QStringList{Waits("Read", "newest event record")});
            EXPECT_TRUE(form->PageQueue.isEmpty()) << "the pointer is polled with the page";
            Reply(0x8CFD, {12});
            form->PageQueue.clear();
        }
        page->ButtonRead->click();
        ASSERT_FALSE(form->PageQueue.isEmpty());
        EXPECT_EQ(form->PageQueue.first(), window(moment.kept ? 31 : 1));
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
}

// The input columns (the logs' headers, the pages' input names) follow the modules the meter the
// window talks to reported fitted. After a moment, until the new meter reports its own, they are
// named as the window's settings name them, never as the former meter's modules had them; then
// as the new meter's modules give them. Disconnect and Connect keep the meter's.
TEST_F(DornixVIMeterMomentsTest, InputNamesFollowTheModulesOfTheMeterItTalksTo)
{
    // DI111 of M11, DI121 of M12, AI311 of M31, AI321 of M32, as the log's columns name them.
    const auto names = [this] {
        return QStringList{form->PulseInputColumns.value(0).Name, form->PulseInputColumns.value(14).Name,
                           form->AnalogInputColumns.value(0).Name, form->AnalogInputColumns.value(2).Name};
    };
    const auto fitted = [this](uint16_t modules) {
        QList<uint16_t> status(10, 0);
        status[8] = modules;
        Reply(0x102E, status);
    };
    const QStringList first{"Water", "", "Flow", ""};         // M11 and M31 fitted
    const QStringList settings{"Water", "Gas", "Flow", "Level"};
    const QStringList second{"", "Gas", "", "Level"};         // M12 and M32 fitted
    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        Start(F::PageRealTime);
        for (const auto& [channel, name] : {std::pair{"DI111", "Water"}, std::pair{"DI121", "Gas"},
                                            std::pair{"AI311", "Flow"}, std::pair{"AI321", "Level"}})
            form->Settings.SetText(QLatin1String(channel) + QStringLiteral("_Name"), QLatin1String(name));
        form->Settings.SetChoice(QStringLiteral("M11_DI1Type"), 1);  // both count
        form->Settings.SetChoice(QStringLiteral("M12_DI1Type"), 1);
        fitted(0x0011);
        ASSERT_EQ(names(), first);
        Apply(moment.moment);
        if (moment.kept) {
            EXPECT_EQ(names(), first);
            continue;
        }
        EXPECT_EQ(names(), settings) << "until the meter reports its modules";
        form->UpdateLogLayout();
        EXPECT_EQ(form->LogLayout().PulseInputColumns.value(14).Name, QStringLiteral("Gas")) << "the log's header";
        fitted(0x0022);
        EXPECT_EQ(names(), second);
        form->UpdateLogLayout();
        EXPECT_EQ(form->LogLayout().PulseInputColumns.value(0).Name, QString()) << "the log's header";
    }
}

}  // namespace

namespace {

// Two meters of the same model at the window's address with unlike values: what decides how a
// reading, a setpoint or a record reads.
struct ScaledMeter {
    const char* serial;
    uint16_t ptPrimary;    // PT1 x 10 (low word)
    uint16_t ptSecondary;  // PT2 x 10
    uint16_t ctPrimary;
    uint16_t ctSecondary;
    int energyType;        // 1: thousandths
    QList<uint16_t> dataLog1;  // the registers data log 1 records
    const char* web;       // the network module's web and mail passwords
    const char* mail;
    double pt() const { return double(ptPrimary) / ptSecondary; }
    double ct() const { return double(ctPrimary) / ctSecondary; }
};

const ScaledMeter kMeterA{"ABCD", 4000, 1000, 100, 5, 1, {0x4002, 0x4003}, "webA", "mail of meter A"};
const ScaledMeter kMeterB{"WXYZ", 1000, 1000, 5, 5, 0, {0x4012, 0x4013, 0x4000, 0x4001}, "webB", "mailB"};

QList<uint16_t> IdentityOfMeter(const ScaledMeter& meter)
{
    return TextWords(QByteArray("CBx1") + meter.serial + "3.50EFGHIJ", 9);
}

// Each cell of the table: what the window shows, logs, writes or reads after each moment
// (MeterMoments), and in a window made at the second meter's address from the start. After a
// moment every cell is the second meter's, or waits and says what it waits for; never the first
// meter's and never a default. Disconnect and Connect keep the first meter's.
class DornixVIMeterReportsTable : public DornixVIMeterMomentsTest {
protected:
    void MakeWindow(const ScaledMeter& meter)
    {
        Make(1, "3.50");
        JoinConnection();
        form->IdentityText = TFormDeviceLogic::IdentityTextOf(IdentityOfMeter(meter));
        form->PageQueue.clear();
    }

    // The blocks a window reads of its meter: general, reading mode, alarms, data-log headers and
    // lists, the network module's web and mail blocks (its passwords, as read).
    void ReportAll(const ScaledMeter& meter, bool modulePasswords)
    {
        QList<uint16_t> general(F::GeneralBlockCount, 0);
        general[1] = form->DeviceAddress;  // the meter at the window's address
        general[6] = meter.ptPrimary;
        general[7] = meter.ptSecondary;
        general[8] = meter.ctPrimary;
        general[9] = meter.ctSecondary;
        general[F::EnergyReadingTypeWord] = uint16_t(meter.energyType);
        Reply(F::CurrentInputBlock, {5, 0});  // a 5 A current input, read before the general block
        Reply(F::FrequencyOptionBlock, {0});  // and a frequency option of 0.01 Hz
        Reply(F::GeneralBlock, general);
        Reply(0x101D, {0, 0, 0});  // secondary readings
        Reply(0x102F, {3, 0, 1, 0});  // channel 2: its baud rate, parity and address
        Reply(0x1046, QList<uint16_t>(88, 0));
        const uint16_t heads[3] = {0x1100, 0x11C0, 0x1280};
        for (int log = 0; log < 3; ++log) {
            const QList<uint16_t> registers = log == 0 ? meter.dataLog1 : QList<uint16_t>();
            Reply(heads[log], {uint16_t(registers.size() << 8 | 1), 1});
            QList<uint16_t> list(117, 0);
            std::copy(registers.begin(), registers.end(), list.begin());
            Reply(uint16_t(heads[log] + 2), list);
        }
        if (modulePasswords) {
            Reply(0x020F, BlockWithText(7, meter.web, {{1, 6}}));
            Reply(0x0261, BlockWithText(73, meter.mail, {{55, 6}, {63, 10}}));
            EXPECT_EQ(form->Settings.Text(QStringLiteral("MNet2_Password")), QLatin1String(meter.web));
            EXPECT_EQ(form->Settings.Text(QStringLiteral("MNet2_SMTPUserPassword")), QLatin1String(meter.mail));
            // The newest waveform and event records, as their pages polled them.
            form->Meter.WaveformRecordCount = 12;
            form->Meter.EventLogRecordCount = 80;
        }
        form->PageQueue.clear();
    }

    static DornixVIFormat FormatOf(const ScaledMeter& meter)
    {
        DornixVIFormat format;
        format.PtRatio = meter.pt();
        format.CtRatio = meter.ct();
        format.FirmwareVersion = QStringLiteral("3.50");
        return format;
    }

    // The real-time and energy blocks of one moment: 230 V on A, 2.5 A on A, 1500 counts imported.
    static QList<uint16_t> RealTime()
    {
        QList<uint16_t> words(72, 0);
        PutSingle(words, 2, 230.0f);
        PutSingle(words, 18, 2.5f);
        return words;
    }
    static QList<uint16_t> Energies()
    {
        QList<uint16_t> words(18, 0);
        words[1] = 1500;
        return words;
    }

    // The cells of readings: shown (texts of the pages) and logged (the sample's values); meter
    // none when they wait.
    void CheckReadings(const ScaledMeter* meter)
    {
        const QList<uint16_t> rt = RealTime();
        const QList<uint16_t> energies = Energies();
        Open(F::PageRealTime);
        Reply(0x4000, rt);
        const DornixVIFormat format = meter ? FormatOf(*meter) : DornixVIFormat();
        EXPECT_EQ(Text(QStringLiteral("LabelVa_float")), meter ? format.FormatScaledFloatVoltage(rt[2], rt[3]) : QString());
        EXPECT_EQ(Text(QStringLiteral("LabelIa_float")), meter ? format.FormatScaledFloatCurrent(rt[18], rt[19]) : QString());
        Open(F::PageEnergy);
        Reply(0x4048, energies);
        const QString energy = !meter ? QString()
                               : meter->energyType == 1 ? format.FormatFineEnergyKWh(energies[0], energies[1])
                                                        : format.FormatEnergyKWh(energies[0], energies[1]);
        EXPECT_EQ(Text(QStringLiteral("LabelEp_pos")), energy);
        form->PageQueue.clear();

        form->DeviceLogItems = {};
        form->DeviceLogItems.RealTime = true;
        form->DeviceLogItems.Energy = true;
        ASSERT_TRUE(form->StartLogSample());
        form->LogQueue.clear();
        Reply(0x4000, rt);
        Reply(0x4048, energies);
        Reply(0x4620, QList<uint16_t>(30, 0));
        // A value that waits is logged as none, as a read that did not arrive.
        const auto logged = [](double value) { return std::isnan(value) ? QStringLiteral("none") : QString::number(value); };
        const auto expected = [&](double value) { return meter ? QString::number(value) : QStringLiteral("none"); };
        const QList<double>& realTime = form->LogValues[lcRealTime];
        EXPECT_EQ(logged(realTime[0]), expected(meter ? 230.0 * meter->pt() : 0)) << "Va";
        EXPECT_EQ(logged(realTime[8]), expected(meter ? 2.5 * meter->ct() : 0)) << "Ia";
        EXPECT_EQ(logged(form->LogValues[lcEnergy][0]), expected(meter && meter->energyType == 1 ? 1.5 : 150.0));
        form->LogSamplePending = false;
    }

    // The first alarm rule's setpoint: 230 V of Volts AN, the word the alarm write carries.
    std::optional<uint16_t> AlarmTargetWord()
    {
        for (const QString& request : std::as_const(form->PageQueue)) {
            if (!request.startsWith(QLatin1String("01,10,10,4E")))
                continue;
            const QStringList bytes = request.split(u',');
            return uint16_t(bytes[11].toUInt(nullptr, 16) << 8 | bytes[12].toUInt(nullptr, 16));
        }
        return std::nullopt;
    }

    void TypeAlarm()
    {
        form->Settings.SetChoice(QStringLiteral("AlarmRule1Items"), 1);  // Volts AN
        form->Settings.SetText(QStringLiteral("AlarmRule1TargetValue"), QStringLiteral("230"));
    }

    // What waits, after a moment, until the new meter reported its blocks.
    void CheckWaiting()
    {
        EXPECT_EQ(form->Meter.WaveformRecordCount, -1) << "no newest waveform record known";
        EXPECT_EQ(form->Meter.EventLogRecordCount, -1) << "no newest event record known";
        CheckReadings(nullptr);
        // The reading mode may come before the ratios: the readings still wait for them.
        Reply(0x101D, {0, 0, 0});
        CheckReadings(nullptr);

        TypeAlarm();
        prompt.answer(Answer::Ok);
        EXPECT_FALSE(form->SendAlarmSettings());
        EXPECT_EQ(Told(), QStringList{Waits("Alarm Settings", "PT and CT ratios")});
        EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,10,00,00,1D")});
        form->PageQueue.clear();

        EXPECT_EQ(form->GroupsOfUnknownPasswords(), QStringList{QStringLiteral("Net Module 2")});
        // Each group that waits for what the new meter has not reported is said so, and the groups
        // after it go (up to the first refused: the net module's settings never read).
        prompt.answer(Answer::No).answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
        prompt.answer(Answer::Ok);
        form->SendAllSettings();
        const QStringList told = Told();
        ASSERT_EQ(told.size(), 7) << told.join(u'\n').toStdString();
        EXPECT_TRUE(told[1].contains(QLatin1String("not sent to the device: Net Module 2."))) << told[1].toStdString();
        EXPECT_EQ(told[2], Waits("General Settings", "energy reading type"));
        EXPECT_EQ(told[3], Waits("I/O Module Settings", "PT and CT ratios"));
        EXPECT_EQ(told[4], Waits("I/O Module Settings", "PT and CT ratios"));
        EXPECT_EQ(told[5], Waits("Alarm Settings", "PT and CT ratios"));
        EXPECT_TRUE(told[6].contains(QLatin1String("is not a valid IP address"))) << told[6].toStdString();
        form->PageQueue.clear();

        auto* page = Open<TFrameQMG_DataLog>(F::PageDataLog);
        ASSERT_TRUE(page);
        form->PageQueue.clear();
        prompt.answer(Answer::Ok);
        page->ButtonReadAllClick();
        EXPECT_EQ(Told(), QStringList{Waits("Read", "data log register list")});
        EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,11,00,00,02")}) << "the header is read";
        form->PageQueue.clear();
    }

    // What the window does with the meter's reports: meter's (kept: the first meter's).
    void CheckReported(const ScaledMeter& meter, bool passwordsRead)
    {
        CheckReadings(&meter);

        TypeAlarm();
        ASSERT_TRUE(form->SendAlarmSettings());
        EXPECT_EQ(AlarmTargetWord(), uint16_t(std::lround(230 / meter.pt() * 10))) << "alone";
        form->PageQueue.clear();
        // Send All writes the general group first: the setpoints then go by the ratios it writes.
        form->Settings.SetText(QStringLiteral("PT1"), QStringLiteral("200.0"));
        form->Settings.SetText(QStringLiteral("PT2"), QStringLiteral("100.0"));
        ASSERT_TRUE(form->SendGeneralSettings()) << Told().join(u'\n').toStdString();
        ASSERT_TRUE(form->SendAlarmSettings());
        EXPECT_EQ(AlarmTargetWord(), 1150) << "after the general write";
        form->PageQueue.clear();

        EXPECT_EQ(form->GroupsOfUnknownPasswords().isEmpty(), passwordsRead);

        QStringList names;
        for (const DataLogColumn& column : form->DataLogColumnsOf(0))
            names << column.Heading;
        QStringList expected;
        for (const DataLogColumn& column : DataLogColumns(meter.dataLog1, &DornixVICatalogue::DataLogRegisterName,
                                                          &DornixVICatalogue::DataLogRegisterSize))
            expected << column.Heading;
        EXPECT_EQ(names, expected);
        EXPECT_FALSE(names.isEmpty());
        EXPECT_TRUE(form->DataLogListsReported());
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
};

TEST_F(DornixVIMeterReportsTable, EveryCellIsTheNewMetersOrWaits)
{
    // The yardstick: a window made at the second meter's address from the start.
    {
        SCOPED_TRACE("a window made at the meter's address");
        MakeWindow(kMeterB);
        Told();
        CheckWaiting();
        ReportAll(kMeterB, false);
        CheckReported(kMeterB, false);
    }
    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        MakeWindow(kMeterA);
        ReportAll(kMeterA, true);
        ApplyMeterMoment(*form, *connection, moment.moment, [this] { Reply(0xF000, IdentityOfMeter(kMeterB)); });
        form->PageQueue.clear();
        Told();
        if (moment.kept) {
            CheckReported(kMeterA, true);
            continue;
        }
        CheckWaiting();
        ReportAll(kMeterB, false);
        CheckReported(kMeterB, false);
    }
}

}  // namespace

namespace {

// The yardstick over every page of a Dornix VI window: after each moment the window shows what a
// window made at the address shows after the same replies.
class DornixVIWindowYardstick : public DornixVIFrameFixture, public ::testing::WithParamInterface<MeterMomentCase> {
protected:
    static Yardstick::Meter MeterOf(const char* serial, uint16_t fill)
    {
        return {0xF000, TextWords(QByteArray("CGx1") + serial + "3.50EFGHIJ", 9), fill, {}};
    }
    PinnedLocale locale;
};

TEST_P(DornixVIWindowYardstick, EveryPageShowsWhatAWindowMadeAtTheAddressShows)
{
    Yardstick::CheckMomentBothWays(
        GetParam(), [this]() -> TFormPModbus& { return *connection; },
        [this] {
            Make(2, "");
            connection->AddDevice(form.get());
            return form.get();
        },
        MeterOf("ABCD", 1), MeterOf("WXYZ", 0));
}

INSTANTIATE_TEST_SUITE_P(Moments, DornixVIWindowYardstick, ::testing::ValuesIn(MeterMoments()),
                         [](const auto& info) { return std::to_string(int(info.param.moment)); });

}  // namespace

namespace {

// A window of one firmware left on a page whose reads follow the firmware (block sizes, blocks a
// firmware lacks or adds, the clock's layout), after each user's moment behind which a meter of
// another firmware answers: no read built for the firmware before goes, and the page's reads
// after the identity are those of the meter that answers now.
using Yardstick::AnotherFirmwareRow;

const AnotherFirmwareRow kAnotherFirmwareRows[] = {
    {"RealTime", 2, "3.67", "2.10", F::PageRealTime},
    {"Energy", 2, "3.67", "2.10", F::PageEnergy},
    {"PriorMonthTOU", 2, "3.67", "2.10", F::PagePriorMonthTOU},
    {"SystemStatus", 2, "3.67", "2.10", F::PageSystemStatus},
    {"WaveformLog", 3, "3.67", "2.10", F::PageWaveformLog},
    {"General", 2, "3.67", "2.10", F::PageGeneralSettings},
    {"GeneralModel1", 1, "3.67", "2.50", F::PageGeneralSettings},
    {"GeneralToNewer", 1, "2.50", "3.01", F::PageGeneralSettings},
    {"GeneralModel0", 0, "3.60", "2.21", F::PageGeneralSettings},
    {"IOModules1Settings", 2, "3.67", "2.10", F::PageIOModules1Settings},
    {"NetModule2", 2, "3.67", "2.10", F::PageNetModule2},
    {"TOUSettings", 2, "3.67", "2.10", F::PageTOUSettings},
    {"VoltageSpectrum", 0, "3.01", "2.50", F::PageVoltageSpectrum},
};

class DornixVIAnotherFirmware : public DornixVIFrameFixture, public ::testing::WithParamInterface<AnotherFirmwareRow> {
protected:
    static Yardstick::Meter MeterOf(int model, const char* serial, const char* firmware, uint16_t fill)
    {
        static const char* const codes[] = {"CAx1", "CBx1", "CGx1", "CMx1"};
        return {0xF000, TextWords(QByteArray(codes[model]) + serial + firmware + "EFGHIJ", 9), fill, {}};
    }
    PinnedLocale locale;
};

TEST_P(DornixVIAnotherFirmware, NoReadOfTheFirmwareBeforeGoesToTheMeterThatAnswersNow)
{
    const AnotherFirmwareRow& row = GetParam();
    Yardstick::CheckNoStaleRead(
        [this]() -> TFormPModbus& { return *connection; },
        [this, &row](uint8_t address) {
            Make(row.model, "");
            connection->AddDevice(form.get());
            form->DeviceAddress = address;
            form->PollingStarted();
            return form.get();
        },
        MeterOf(row.model, "ABCD", row.before, 1), MeterOf(row.model, "WXYZ", row.after, 2), row.page);
}

// Send All of settings read from a meter, after an address edit while stopped, keeps the layout
// and groups of that meter's firmware (each firmware a layout of the general write's own).
TEST_F(DornixVIAnotherFirmware, SendAllKeepsItsLayoutOverAnAddressEditWhileStopped)
{
    const struct {
        int model;
        const char* firmware;
    } rows[] = {{2, "3.67"}, {2, "3.01"}, {1, "2.50"}, {1, "2.10"}, {0, "2.21"}, {3, "3.60"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("model ") + std::to_string(row.model) + " " + row.firmware);
        Yardstick::CheckSendAllOverAnAddressEditWhileStopped(
            [this]() -> TFormPModbus& { return *connection; },
            [this, &row] {
                Make(row.model, "", false);
                connection->AddDevice(form.get());
                return form.get();
            },
            MeterOf(row.model, "ABCD", row.firmware, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, DornixVIAnotherFirmware, ::testing::ValuesIn(kAnotherFirmwareRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
