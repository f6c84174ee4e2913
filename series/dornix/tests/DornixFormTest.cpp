#include "DornixTestSupport.h"

#include "foundation/DeviceTypes.h"
#include "foundation/IniFile.h"
#include "foundation/glbMain.h"
#include "comm/ZyModbus.h"
#include "device/frmPModbus.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/SecondaryRatioRows.h"
#include "tests/support/kit/SeriesFormFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <cmath>
#include <string>
#include <random>

namespace {

// A classic device window with a frame, registered with a connection that polls.
class DornixFormTest : public SeriesFormFixture<TFormDornixForm, PageFrame, AdoptingShell> {
protected:
    void SetUp() override { Make(0); }

    void Make(int model, bool network = false) { MakeForm(model, network); }
};

TEST_F(DornixFormTest, IdentityDecidesModelAndCtSecondary)
{
    const struct {
        const char* code;
        char ct;
        int model;
        double ctSecondary;
    } rows[] = {
        {"AC", '2', 1, 1.0}, {"AA", '1', 1, 5.0}, {"AB", '5', 0, 5.0}, {"AD", '2', 0, 1.0}, {"AB", '2', 0, 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        Make(0);
        Reply(0x0510, IdentityBlock("1.05", row.code, row.ct));
        EXPECT_EQ(form->ReportedModelIndex, row.model);
        EXPECT_EQ(form->ModelIndex, row.model);
        EXPECT_DOUBLE_EQ(form->CtSecondary, row.ctSecondary);
        EXPECT_EQ(form->FirmwareVersion, QStringLiteral("1.05"));
        EXPECT_EQ(form->IdentityText, QStringLiteral("1.05") + QLatin1String(row.code) + QLatin1Char(' ') + QLatin1Char(row.ct));
        EXPECT_FALSE(form->Unsupported);
        EXPECT_EQ(form->IdentityReads(), QStringList{QStringLiteral("01,03,01,00,00,13")});
    }
}

TEST_F(DornixFormTest, RebuildOnlyWhenTheIdentityChanges)
{
    Reply(0x0510, IdentityBlock("1.05", "AB", '5'));
    EXPECT_EQ(shell.adopted, QList<int>{0});  // first identity: rebuilt for the same model
    Reply(0x0510, IdentityBlock("1.05", "AB", '5'));
    EXPECT_EQ(shell.adopted, QList<int>{0});
    Reply(0x0510, IdentityBlock("1.06", "AB", '5'));  // a new firmware version alone
    EXPECT_EQ(shell.adopted, (QList<int>{0, 0}));
    Reply(0x0510, IdentityBlock("1.06", "AC", '5'));  // another model of the series
    EXPECT_EQ(shell.adopted, (QList<int>{0, 0, 1}));
    EXPECT_EQ(form->ModelIndex, 1);
    EXPECT_NE(Frame(), nullptr);

    Reply(0x0510, IdentityBlock("1.06", "AC", '5').mid(0, 8));  // a short block is not identity
    EXPECT_EQ(form->FirmwareVersion, QStringLiteral("1.06"));
}

TEST_F(DornixFormTest, UnknownModelIsMarkedReportedOnceAndProbedAgain)
{
    QList<uint16_t> unknown = IdentityBlock("1.05", "ZZ", '5');
    unknown[6] = 0x01;  // a control character is left out of the message
    ExpectUnknownMeterMarked(0x0510, unknown, QStringLiteral("Unknown device type 'ZZ5'"));
    EXPECT_EQ(form->ReportedModelIndex, 0) << "an unknown code selects no model";

    // Probed again through the cyclic pass once the rest time has passed, told only once, even
    // when the meter answers with another unknown code meanwhile.
    ExpectProbedAgainWhileUnknown(QStringLiteral("03,03,05,10,00,09"), 0x0510, unknown);
    // Even with a frame shown meanwhile (the base's switch keeps one while unsupported).
    form->FrameWhenUnsupported = true;
    form->ShowDeviceUI();
    ASSERT_NE(Frame(), nullptr);
    Reply(0x0510, IdentityBlock("1.05", "YY", '5'));
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.records().size(), 1);
    form->FrameWhenUnsupported = false;
    EXPECT_FALSE(form->StartLogSample());

    // A known code lifts the mark, restores the caption and reads the settings.
    EXPECT_EQ(Next(), QStringLiteral("03,03,05,10,00,09"));
    Reply(0x0510, IdentityBlock("1.05", "AA", '2'));
    EXPECT_FALSE(form->Unsupported);
    EXPECT_FALSE(form->Resting());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Main (COM4,3)"));
    EXPECT_EQ(form->ModelIndex, 1);
    EXPECT_NE(Frame(), nullptr);
    EXPECT_EQ(form->IdentityReads(), QStringList{QStringLiteral("01,03,01,00,00,13")});
}

TEST_F(DornixFormTest, ProbeGoesFirstWithTheDeviceAddress)
{
    ShowPage(TFormDornixForm::PageRealTime);
    EXPECT_TRUE(form->PollingStarted());
    EXPECT_EQ(Next(), QStringLiteral("03,03,05,10,00,09"));
    EXPECT_TRUE(form->ProbePending);
    Reply(0x0510, IdentityBlock("1.05", "AC", '2'));
    EXPECT_EQ(Next(), QStringLiteral("03,03,01,00,00,13"));
    Reply(0x0100, GeneralSettingsBlock(120000, 120, 100));
    EXPECT_EQ(Next(), QStringLiteral("03,03,01,30,00,24"));
}

TEST_F(DornixFormTest, PagesRotateTheirReads)
{
    MarkIdentified();
    const struct {
        int page;
        QStringList reads;
    } rows[] = {
        {0, {"01,03,01,30,00,24", "01,03,01,30,00,24"}},
        {1, {"01,01,00,00,00,02", "01,02,00,00,00,04", "01,01,00,00,00,02", "01,02,00,00,00,04"}},
        {2, {"01,03,01,56,00,10", "01,03,01,56,00,10"}},
        {3, {"01,03,01,68,00,08", "01,03,01,70,00,66", "01,03,01,D6,00,63", "01,03,01,68,00,08", "01,03,01,70,00,66"}},
        {4, {"01,03,01,70,00,66", "01,03,01,70,00,66"}},
        {5, {"01,03,01,D6,00,63", "01,03,01,D6,00,63"}},
        {6, {"01,03,03,9D,00,08"}},
        {7, {"01,03,02,39,00,78", "01,03,02,B0,00,77", "01,03,02,39,00,78", "01,03,02,B0,00,77"}},
        {8, {"01,03,03,54,00,49"}},
        {9, {"01,03,03,2A,00,06"}},
        {10, {"", ""}},
        {11, {""}},
    };
    form->DeviceAddress = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        ShowPage(row.page);
        QStringList taken;
        for (qsizetype i = 0; i < row.reads.size(); ++i)
            taken << Next();
        EXPECT_EQ(taken, row.reads);
    }
    // Back to page 3 from page 7: the rotation starts again with THD.
    ShowPage(7);
    Next();
    ShowPage(3);
    EXPECT_EQ(Next(), QStringLiteral("01,03,01,68,00,08"));

    form->FreeDeviceUI();
    EXPECT_EQ(Next(), QString()) << "no frame, no cyclic read";
}

TEST_F(DornixFormTest, ClockWriteTakesTheNextTurn)
{
    MarkIdentified();
    ShowPage(TFormDornixForm::PageDeviceInfo);
    ExpectPcClockWrite(QStringLiteral("03,10,03,2A,00,06,0C,"));
    EXPECT_EQ(Next(), QStringLiteral("03,03,03,2A,00,06"));
}

TEST_F(DornixFormTest, OpenedPagesQueueTheirOneShotReads)
{
    MarkIdentified();
    const struct {
        int page;
        QStringList reads;
    } rows[] = {
        {9, {"01,03,05,10,00,09", "01,03,05,2D,00,03"}},
        {10, {"01,03,01,00,00,13", "01,03,01,13,00,01"}},
        {11, {"01,03,03,30,00,1F"}},
        {0, {}},
        {7, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        form->PageQueue.clear();
        ShowPage(row.page);
        EXPECT_TRUE(form->PageActivated());
        EXPECT_EQ(form->PageQueue, row.reads);
    }
    form->PageQueue.clear();
    connection->Started = false;
    ShowPage(10);
    EXPECT_FALSE(form->PageActivated());
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixFormTest, SettingsBlockSetsTheScaling)
{
    EXPECT_FALSE(RatioKnown(form->PtRatio)) << "none before the meter reported one";
    Reply(0x0100, GeneralSettingsBlock(120000, 120, 100));
    EXPECT_DOUBLE_EQ(form->PtRatio, 1000.0);
    EXPECT_FALSE(RatioKnown(form->CtRatio)) << "no CT secondary before the first identity";

    Reply(0x0510, IdentityBlock("1.05", "AC", '2'));
    Reply(0x0100, GeneralSettingsBlock(120000, 120, 100));
    EXPECT_DOUBLE_EQ(form->CtRatio, 100.0);
    EXPECT_EQ(form->FormatVoltage(0x0064), QStringLiteral("10000 V"));
    EXPECT_EQ(form->FormatCurrent(1000), QStringLiteral("100.0 A"));
    EXPECT_FALSE(form->LineToLineWiring);
    EXPECT_DOUBLE_EQ(form->PtSecondary, 120.0);

    QList<uint16_t> lineToLine = GeneralSettingsBlock(400, 0, 50);
    lineToLine[3] = 2;
    Reply(0x0100, lineToLine);
    EXPECT_FALSE(RatioKnown(form->PtRatio)) << "a PT secondary of 0 forms no ratio, nor keeps the one before";
    EXPECT_EQ(form->FormatVoltage(0x0064), QString());
    EXPECT_DOUBLE_EQ(form->CtRatio, 50.0);
    EXPECT_EQ(form->FormatCurrent(1000), QStringLiteral("50.00 A")) << "the CT ratio alone scales a current";
    EXPECT_TRUE(form->LineToLineWiring);
    EXPECT_EQ(form->PT1, QStringLiteral("400"));

    Reply(0x0100, GeneralSettingsBlock(1, 1, 1).mid(0, 18));
    EXPECT_DOUBLE_EQ(form->CtRatio, 50.0) << "a block of another length is not decoded";
}

TEST_F(DornixFormTest, PasswordStaysWithTheMeterOverANetwork)
{
    Reply(0x0100, GeneralSettingsBlock(400, 400, 5, 42));
    EXPECT_EQ(form->Password, QStringLiteral("0042"));
    EXPECT_EQ(form->MeterPassword, QStringLiteral("0042"));

    Make(0, true);
    Reply(0x0100, GeneralSettingsBlock(400, 400, 5, 7));
    Reply(0x0113, {15});
    EXPECT_EQ(form->Password, QString());
    EXPECT_EQ(form->MeterPassword, QStringLiteral("0007"));
    form->Address = QStringLiteral("3");
    ASSERT_TRUE(form->SendGeneralSettings());
    EXPECT_TRUE(form->PageQueue[0].startsWith(QStringLiteral("01,10,01,00,00,13,26,00,07,00,03")));
}

TEST_F(DornixFormTest, WritesQueueOrRefuseWithAMessage)
{
    Reply(0x0100, GeneralSettingsBlock(400, 400, 5));
    Reply(0x0113, {15});
    form->Address = QStringLiteral("5");
    ASSERT_TRUE(form->SendGeneralSettings());
    EXPECT_EQ(form->PageQueue.size(), 2) << "the base model has no demand window write";
    EXPECT_EQ(form->PendingAddress, 5);

    Make(1);
    Reply(0x0100, GeneralSettingsBlock(400, 400, 5));
    Reply(0x0113, {15});
    ASSERT_TRUE(form->SendGeneralSettings());
    EXPECT_EQ(form->PageQueue.size(), 4);
    EXPECT_EQ(form->PageQueue[2], QStringLiteral("01,10,01,13,00,01,02,00,0F"));

    form->PageQueue.clear();
    form->Address = QStringLiteral("248");
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Invalid device address for Communication, Address"));
    EXPECT_FALSE(form->SendGeneralSettings());
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Prompt"));
    EXPECT_EQ(prompt.records().last().icon, UserPrompt::Icon::Information);

    form->Address = QStringLiteral("1");
    form->CT1 = QStringLiteral("70000");
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("'70000' is out of range for CT1"));
    EXPECT_FALSE(form->SendGeneralSettings());
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));

    form->AlarmRule[4].TargetValue = QStringLiteral("abc");
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("'abc' is not a valid number for Alarm rule 5, Setpoint"));
    EXPECT_FALSE(form->SendAlarmSettings());
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(form->PendingAddress, 1) << "a refused write changes nothing";
}

// A general block whose PT secondary is 0 is reported and known, and forms no PT ratio: an alarm
// write whose setpoints convert by it is refused at once, said with where that secondary is set,
// alone and in Send All (whose general group goes), and nothing is read again for it over 60 s of
// the manual clock; one whose setpoints need the CT ratio alone, or no ratio, goes, converted by
// the meter's CT ratio.
TEST_F(DornixFormTest, AnAlarmWriteConvertingByAPtSecondaryOf0IsRefusedAtOnce)
{
    const struct {
        const char* what;
        int type;
        const char* setpoint;
        int word;  // the setpoint word written, or -1: refused
    } rows[] = {
        {"frequency", 0, "50.02", 5002},
        {"current", 9, "100.0", 5000},  // CT 100/5
        {"voltage", 1, "230.0", -1},
        {"power", 14, "10.0", -1},
    };
    const QString told = NoRatioText({PtRatioReport(RatioState::ZeroSecondary)});
    const auto meter = [](AnsweringMeter& m) {
        m.Hold(0x0510, IdentityBlock("1.05", "AA", '1'));  // a CT secondary of 5 A
        m.Hold(0x0100, GeneralSettingsBlock(120000, 0, 100));
        m.Hold(0x0113, {15});
    };
    for (const auto& row : rows) {
        for (const bool sendAll : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (sendAll ? ", Send All" : ", Update"));
            const auto prepare = [&] {
                Make(1);
                Reply(0x0510, IdentityBlock("1.05", "AA", '1'));
                Reply(0x0100, GeneralSettingsBlock(120000, 0, 100));
                Reply(0x0113, {15});
                ASSERT_FALSE(RatioKnown(form->PtRatio));
                form->PageQueue.clear();
            };
            // The general block's reads over 60 s after the command, and the same window's without it.
            prepare();
            const qsizetype alone = ReadsAfter(*form, meter, [] {}, 0x0100, 0x13);
            prepare();
            form->AlarmRule[0].Items = row.type;
            form->AlarmRule[0].TargetValue = QString::fromLatin1(row.setpoint);
            if (row.word < 0)
                prompt.answer(UserPrompt::Answer::Ok, told);
            QStringList queued;
            const qsizetype reads = ReadsAfter(
                *form, meter, [&] { sendAll ? form->SendAllSettings() : void(form->SendAlarmSettings()); }, 0x0100, 0x13,
                &queued);
            EXPECT_EQ(prompt.pendingAnswers(), 0);
            const QStringList alarmWrites = queued.filter(QStringLiteral("01,10,03,30"));
            if (row.word < 0) {
                EXPECT_EQ(prompt.captions().value(prompt.captions().size() - 1), QStringLiteral("Alarm Settings"));
                EXPECT_TRUE(alarmWrites.isEmpty());
                EXPECT_EQ(queued.filter(QStringLiteral("01,10,01,00")).size(), sendAll ? 1 : 0) << "the rest goes";
                // Send All's own read-back of the general block may stand for one the window makes.
                EXPECT_LE(reads, alone + (sendAll ? ReadsOf(queued, 0x0100, 0x13) : 0))
                    << "over 60 s nothing is read again for it";
                continue;
            }
            ASSERT_EQ(alarmWrites.size(), 1);
            // Rule 1's setpoint is the seventh word of the write.
            EXPECT_EQ(alarmWrites[0].mid(20 + 6 * 6, 6), WordToQueryBytes(ProgramWord(quint16(row.word))));
        }
    }
}

// Send All's alarm setpoints convert by the PT ratio its own general write sets, whatever the
// meter held: a PT secondary of 0 written over a usable ratio refuses the voltage setpoint at once
// (said as the General settings', the general group sent, nothing read again over 60 s), a usable
// ratio written over a secondary of 0 converts it.
// A setpoint the meter sent is shown by the ratios it reported: blank while one it needs is not
// reported or formed none (a PT secondary of 0), never the text a former value or meter left;
// decoded once they come when the alarm block came first, unless the user typed it or changed
// its item meanwhile. Untouched, every rule goes back as the meter sent it, and an Update whose
// blank setpoints the user left is not refused for the ratio they would need.
TEST_F(DornixFormTest, ASetpointIsShownByTheRatiosItsMeterReportedWhicheverBlockCameFirst)
{
    const struct {
        const char* what;
        bool alarmFirst;
        bool ptZero;
        bool moment = false;  // the alarm block came from a meter before a user's moment
    } rows[] = {
        {"the general block first", false, false},
        {"the alarm block first", true, false},
        {"a PT secondary of 0 first", false, true},
        {"the alarm block before a PT secondary of 0", true, true},
        {"a former meter's alarm block, then this meter's general block", true, false, true},
    };
    for (const unsigned seed : PropertySeeds(98, 6)) {
        std::mt19937 random(seed);
        for (const auto& row : rows) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + row.what);
            Make(1);
            Reply(0x0510, IdentityBlock("1.05", "AA", '1'));  // a CT secondary of 5 A
            // A former text in every setpoint: what the window held before this meter's blocks.
            for (DornixAlarmRule& rule : form->AlarmRule)
                rule.TargetValue = QStringLiteral("45.00");
            const auto alarmBlock = [&random] {
                QList<uint16_t> words(31);
                for (uint16_t& word : words)
                    word = uint16_t(random() >> 16);
                for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
                    // Every named type and some the table lacks.
                    words[4 + 3 * n] = uint16_t(random() % (DornixFormat::ParameterTypeCount + 4));
                    words[5 + 3 * n] = uint16_t(random() % 3);
                }
                return words;
            };
            QList<uint16_t> alarm = alarmBlock();
            const int32_t pt1 = 100 + int32_t(random() % 400000);
            const uint16_t pt2 = row.ptZero ? 0 : uint16_t(100 + random() % 300);
            const uint16_t ct1 = uint16_t(5 + random() % 5000);
            DornixFormat yardstick;
            yardstick.PtRatio = row.ptZero ? NAN : double(pt1) / pt2;
            yardstick.CtRatio = ct1 / 5.0;
            const auto expected = [&](int n) {
                const int type = alarm[4 + 3 * n];
                const uint16_t word = alarm[6 + 3 * n];
                return DornixFormat::ParameterType(type) ? yardstick.HeldParameterText(type, word)
                                                         : UnnamedParameterText(word);
            };

            // Typed while the alarm block waited for the ratios: rule 1's setpoint, rule 2's item.
            const int typed = 0, otherItem = 1;
            QString otherItemText;
            if (row.moment) {
                // The former meter's block is never read under this meter's ratios: the setpoints
                // keep what they showed until this meter's own block comes.
                Reply(0x0330, alarm);
                form->ForgetMeterReports();
                Reply(0x0510, IdentityBlock("1.05", "AA", '1'));
                std::array<QString, DornixSettings::AlarmRuleCount> before;
                for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n)
                    before[n] = form->AlarmRule[n].TargetValue;
                Reply(0x0100, GeneralSettingsBlock(pt1, pt2, ct1));
                for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n)
                    EXPECT_EQ(form->AlarmRule[n].TargetValue, before[n]) << "rule " << n + 1;
                alarm = alarmBlock();
                Reply(0x0330, alarm);
            } else if (row.alarmFirst) {
                Reply(0x0330, alarm);
                form->AlarmRule[typed].TargetValue = QStringLiteral("12.5");
                form->AlarmRule[otherItem].Items = (alarm[4 + 3 * otherItem] + 1) % DornixFormat::ParameterTypeCount;
                otherItemText = form->AlarmRule[otherItem].TargetValue;
            }
            const bool typing = row.alarmFirst && !row.moment;
            if (!row.moment)
                Reply(0x0100, GeneralSettingsBlock(pt1, pt2, ct1));
            if (!row.alarmFirst)
                Reply(0x0330, alarm);
            for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
                SCOPED_TRACE("rule " + std::to_string(n + 1) + ", type " + std::to_string(alarm[4 + 3 * n]));
                const QString shown = form->AlarmRule[n].TargetValue;
                if (typing && n == typed)
                    EXPECT_EQ(shown, QStringLiteral("12.5")) << "what the user typed stays";
                else if (typing && n == otherItem)
                    EXPECT_EQ(shown, otherItemText) << "not read under another item";
                else
                    EXPECT_EQ(shown, expected(n));
            }
            // The block read again brings the meter's values into the rules the user changed.
            if (typing) {
                Reply(0x0330, alarm);
                for (int n : {typed, otherItem})
                    EXPECT_EQ(form->AlarmRule[n].TargetValue, expected(n)) << "rule " << n + 1;
            }

            // Untouched, the rules go back as the meter sent them, blank ones too.
            const DornixWrite write = BuildAlarmSettingsWrite(*form, *form);
            ASSERT_TRUE(write.ok()) << write.error.toStdString();
            const QList<int> sent = WordsOf(write.requests[0]) + WordsOf(write.requests[1]);
            QList<int> meter(alarm.begin(), alarm.end());
            for (int mask : {0, 2, 3})
                meter[mask] &= 0x01FF;  // bits no rule takes go as 0
            EXPECT_EQ(sent, meter);
            EXPECT_TRUE(form->SendAlarmSettings()) << "nothing typed converts by a ratio";
            EXPECT_EQ(prompt.pendingAnswers(), 0);
        }
    }
}

TEST_F(DornixFormTest, SendAllConvertsTheAlarmSetpointsByThePtRatioItsGeneralWriteSets)
{
    const struct {
        const char* what;
        uint16_t meterPt2;
        const char* pt1;
        const char* pt2;
        int word;  // rule 1's setpoint word written, or -1: refused
    } rows[] = {
        {"a secondary of 0 written over a usable ratio", 120, "120000", "0", -1},
        {"a usable ratio written over a secondary of 0", 0, "400", "100", 575},  // 230 V at 4
        {"a usable ratio written over another", 120, "400", "100", 575},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto meter = [&row](AnsweringMeter& m) {
            m.Hold(0x0510, IdentityBlock("1.05", "AA", '1'));
            m.Hold(0x0100, GeneralSettingsBlock(120000, row.meterPt2, 100));
            m.Hold(0x0113, {15});
        };
        const auto prepare = [&] {
            Make(1);
            Reply(0x0510, IdentityBlock("1.05", "AA", '1'));
            Reply(0x0100, GeneralSettingsBlock(120000, row.meterPt2, 100));
            Reply(0x0113, {15});
            form->PageQueue.clear();
        };
        prepare();
        const qsizetype alone = ReadsAfter(*form, meter, [] {}, 0x0100, 0x13);
        prepare();
        form->PT1 = QString::fromLatin1(row.pt1);
        form->PT2 = QString::fromLatin1(row.pt2);
        form->AlarmRule[0].Items = 1;  // a voltage
        form->AlarmRule[0].TargetValue = QStringLiteral("230.0");
        const qsizetype told = prompt.texts().size();
        if (row.word < 0)
            prompt.answer(UserPrompt::Answer::Ok, NoRatioText({PtRatioReport(RatioState::ZeroSecondary, true)}));
        QStringList queued;
        const qsizetype reads = ReadsAfter(*form, meter, [&] { form->SendAllSettings(); }, 0x0100, 0x13, &queued);
        EXPECT_EQ(prompt.pendingAnswers(), 0) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(queued.filter(QStringLiteral("01,10,01,00")).size(), 1) << "the general group goes";
        const QStringList alarmWrites = queued.filter(QStringLiteral("01,10,03,30"));
        if (row.word < 0) {
            EXPECT_EQ(prompt.captions().mid(told), QStringList{QStringLiteral("Alarm Settings")});
            EXPECT_TRUE(alarmWrites.isEmpty());
            EXPECT_LE(reads, alone + ReadsOf(queued, 0x0100, 0x13)) << "over 60 s nothing is read again for it";
            continue;
        }
        EXPECT_EQ(prompt.texts().size(), told) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
        ASSERT_EQ(alarmWrites.size(), 1);
        EXPECT_EQ(alarmWrites[0].mid(20 + 6 * 6, 6), WordToQueryBytes(ProgramWord(quint16(row.word))));
    }
}

TEST_F(DornixFormTest, EnergyPresetNeedsARegisterForm)
{
    ASSERT_TRUE(form->SendEnergyPreset(2, QStringLiteral("1234.5")));
    EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,10,01,58,00,02,04,00,00,30,39")});

    form->PageQueue.clear();
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("'-5' is out of range for Ep_imp"));
    EXPECT_FALSE(form->SendEnergyPreset(0, QStringLiteral("-5")));
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("'lots' is not a valid number for Eq_net"));
    EXPECT_FALSE(form->SendEnergyPreset(14, QStringLiteral("lots")));
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("'1e12' is out of range for Ep_net"));
    EXPECT_FALSE(form->SendEnergyPreset(10, QStringLiteral("1e12")));
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixFormTest, SendAllSettingsFollowsTheModel)
{
    Reply(0x0100, GeneralSettingsBlock(400, 400, 5));
    Reply(0x0113, {15});
    form->SendAllSettings();
    EXPECT_EQ(form->PageQueue.size(), 2);
    EXPECT_EQ(form->SettingsPath, QStringLiteral("General"));
    EXPECT_TRUE(Frame()->calls.filter(QStringLiteral("Select")).isEmpty()) << "after success the path is only kept";

    Make(1);
    Reply(0x0100, GeneralSettingsBlock(400, 400, 5));
    Reply(0x0113, {15});
    form->SendAllSettings();
    EXPECT_EQ(form->PageQueue.size(), 4 + 3);
    EXPECT_EQ(form->PageQueue.last(), QStringLiteral("01,03,03,30,00,1F"));
    EXPECT_EQ(form->SettingsPath, QStringLiteral("Alarm"));

    form->PageQueue.clear();
    form->AlarmDelay = -1;
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("No value is chosen for Alarm Delay"));
    form->SendAllSettings();
    EXPECT_EQ(Frame()->calls.filter(QStringLiteral("Select")), QStringList{QStringLiteral("Select Alarm")});
    EXPECT_EQ(form->PageQueue.size(), 4) << "the general group went out before the alarm group was refused";

    // An address refused is said and queues nothing of the general group; the alarm group still goes.
    form->PageQueue.clear();
    form->AlarmDelay = 0;
    form->Address = QStringLiteral("0");
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Invalid device address for Communication, Address"));
    form->SendAllSettings();
    EXPECT_EQ(form->SettingsPath, QStringLiteral("Alarm"));
    ASSERT_EQ(form->PageQueue.size(), 3);
    EXPECT_TRUE(form->PageQueue[0].startsWith(QStringLiteral("01,10,03,30")));
}

TEST_F(DornixFormTest, AddressChangeIsAdoptedAfterThePause)
{
    MarkIdentified();
    ShowPage(TFormDornixForm::PageRealTime);
    Reply(0x0100, GeneralSettingsBlock(400, 400, 5));
    Reply(0x0113, {15});
    form->Address = QStringLiteral("5");
    ASSERT_TRUE(form->SendGeneralSettings());
    EXPECT_TRUE(Next().startsWith(QStringLiteral("03,10,01,00,00,13,26,00,2A,00,05")));
    form->F10Response(0x0100, 19);
    EXPECT_EQ(form->DeviceAddress, 5);
    EXPECT_TRUE(form->HoldingRequests());
    form->AfterResponse();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Main (COM4,5)"));

    form->LogQueue << QStringLiteral("01,03,01,56,00,10");  // asked for during the pause
    EXPECT_EQ(Next(), QString()) << "the read asked for, the read-back and the page's poll all wait";
    form->ReleaseHeldRequests();
    EXPECT_FALSE(form->HoldingRequests());
    EXPECT_EQ(Next(), QStringLiteral("05,03,01,56,00,10"));
    EXPECT_EQ(Next(), QStringLiteral("05,03,01,00,00,13"));
    EXPECT_EQ(Next(), QStringLiteral("05,03,01,30,00,24"));

    form->F10Response(0x0330, 16);  // other confirmations only pass on
    EXPECT_FALSE(form->HoldingRequests());
    EXPECT_EQ(form->DeviceAddress, 5);
}

TEST_F(DornixFormTest, SettingsFileRoundTripThroughTheForm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Main (COM4,3).pmt"));
    Make(1);
    Reply(0x0510, IdentityBlock("1.05", "AA", '1'));  // its CT secondary: 5 A
    Reply(0x0100, GeneralSettingsBlock(120000, 120, 5, 1234, 7));
    Reply(0x0113, {15});
    QList<uint16_t> alarm(31, 0);
    alarm[0] = 0x0003;
    alarm[1] = 9;
    alarm[3] = 0x0002;
    alarm[4] = 1;
    alarm[5] = 1;
    alarm[6] = 2300;
    alarm[7] = 17;
    alarm[9] = 0xFF38;
    Reply(0x0330, alarm);
    form->SendAllSettings();
    const QStringList sent = form->PageQueue;
    form->ExportSettings(path, true);
    EXPECT_EQ(Frame()->calls.filter(QStringLiteral("PageToModel")).size(), 1);
    IniFile file(path);
    EXPECT_EQ(file.readString(QStringLiteral("Dornix"), QStringLiteral("Password"), QStringLiteral("x")), QString());
    EXPECT_EQ(file.readString(QStringLiteral("Dornix"), QStringLiteral("PT1")), QStringLiteral("120000"));
    EXPECT_EQ(file.readString(QStringLiteral("Dornix"), QStringLiteral("AlarmRule2TargetValue")), QStringLiteral("-200.0"));

    // Another window of a meter with the same ratios (setpoints are kept as shown, scaled)
    // and password, and other settings.
    Make(1);
    Reply(0x0510, IdentityBlock("1.05", "AA", '1'));
    QList<uint16_t> other = GeneralSettingsBlock(120000, 120, 5, 1234, 9);
    other[2] = 2400;
    other[13] = 1;
    Reply(0x0100, other);
    form->Address = QStringLiteral("9");
    EXPECT_TRUE(form->ImportSettings(path));
    EXPECT_EQ(Frame()->calls.filter(QStringLiteral("ModelToPage")).size(), 1);
    EXPECT_EQ(form->Address, QStringLiteral("9")) << "the address is never imported";
    EXPECT_EQ(form->Password, QStringLiteral("1234")) << "no password in the file: the meter's stays";
    form->Address = QStringLiteral("7");
    form->SendAllSettings();
    EXPECT_EQ(form->PageQueue, sent);

    EXPECT_FALSE(form->ImportSettings(dir.path())) << "a folder is no settings file";
    IniFile foreign(dir.filePath(QStringLiteral("vi.pmt")));
    foreign.writeString(QStringLiteral("DornixVI"), QStringLiteral("PT1"), QStringLiteral("1"));
    ASSERT_TRUE(foreign.save());
    EXPECT_FALSE(form->ImportSettings(foreign.fileName())) << "a file of another series";
    EXPECT_EQ(form->PT1, QStringLiteral("120000"));
}

TEST_F(DornixFormTest, LoggingSampleQueuesItsReadsAndTakesThePagesReplies)
{
    form->DeviceLogItems = ToLogItems({true, false, true, false, true});
    EXPECT_EQ(form->LogRequestCount(), 5);
    // A sample is built only for a meter that named itself.
    form->IdentityText = QStringLiteral("a meter");
    form->StartLogSample();
    EXPECT_EQ(form->LogQueue, (QStringList{"01,03,01,30,00,24", "01,03,01,56,00,10", "01,03,01,68,00,08",
                                           "01,03,01,70,00,66", "01,03,01,D6,00,63"}));
    shell.onlyLogThd = true;
    EXPECT_EQ(form->LogRequestCount(), 3);

    form->DeviceLogItems = {};
    form->LogQueue.clear();
    EXPECT_FALSE(form->StartLogSample()) << "nothing chosen, nothing queued";
    EXPECT_TRUE(form->LogQueue.isEmpty());

    // The real-time page's own poll fills the sample while it is pending, and only then; the
    // meter's ratios came with its general block.
    Reply(0x0100, GeneralSettingsBlock(100, 100, 5));
    form->LogItems.RealTime = true;
    QList<uint16_t> words(36, 0);
    words[1] = 2305;
    form->LogSamplePending = true;
    Reply(0x0130, words);
    EXPECT_DOUBLE_EQ(form->LogSample[DornixLogCategory::RealTime][0], 230.5);
    EXPECT_TRUE(form->LogSample.received(DornixLogCategory::RealTime));
    // ... and the engine's arrays with it.
    EXPECT_DOUBLE_EQ(form->LogValues[lcRealTime][0], 230.5);
    EXPECT_TRUE(form->LogReceived[lcRealTime]);
    form->LogSamplePending = false;
    words[1] = 2000;
    Reply(0x0130, words);
    EXPECT_DOUBLE_EQ(form->LogSample[DornixLogCategory::RealTime][0], 230.5);

    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Unknown device type 'QQ 5'"));
    Reply(0x0510, IdentityBlock("1.05", "QQ", '5'));
    QCoreApplication::processEvents();
    form->LogQueue.clear();
    EXPECT_FALSE(form->StartLogSample()) << "an unsupported meter is not logged";
    EXPECT_TRUE(form->LogQueue.isEmpty());
}

TEST(DornixSeries, RegisteredForTypesTwelveAndThirteen)
{
    const DeviceSeries* series = DeviceSeriesOf(13);
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->Base, 12);
    EXPECT_EQ(DeviceSeriesOf(12), series);
    std::unique_ptr<TFormDeviceLogic> device(series->CreateDevice(1));
    EXPECT_EQ(series->LogItemCount, 5);
    series->SetLogItems(device.get(), {true, false, true});
    const DornixLogItems& items = static_cast<TFormDornixForm*>(device.get())->LogItems;
    EXPECT_TRUE(items.RealTime);
    EXPECT_FALSE(items.Demand);
    EXPECT_TRUE(items.THD);
    EXPECT_FALSE(items.Harmonics);
    EXPECT_FALSE(items.Energy);
    EXPECT_EQ(device->DeviceLogItems, ToLogItems(items));
    EXPECT_EQ(device->LogTemplateBase, QStringLiteral("Mon_Dornix"));
    ASSERT_NE(qobject_cast<TFormDornixForm*>(device.get()), nullptr);
    EXPECT_EQ(device->ModelIndex, 1);
    EXPECT_TRUE(series->IsSeriesDevice(device.get()));
    series->SetSettingsAddress(device.get(), QStringLiteral("17"));
    EXPECT_EQ(static_cast<TFormDornixForm*>(device.get())->Address, QStringLiteral("17"));
}

}  // namespace
