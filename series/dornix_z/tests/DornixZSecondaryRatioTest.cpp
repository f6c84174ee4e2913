#include "DornixZPageFixture.h"

#include "device/ReadingRows.h"
#include "logfiles/LogTypes.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/SecondaryRatioRows.h"
#include "series/dornix_z/frmQZ_Trend.h"
#include "series/dornix_z/frmQZ_Wave.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>
#include <string>

namespace {

using Q = MeterQuantity;

class DornixZSecondaryRatioTest : public ZPageFixture {
protected:
    void TearDown() override { form->hide(); }

    // A window that heard a meter of CT 200/5 whose general block reports the PT secondary given
    // (tenths of a volt) and whose other settings it read with those ratios, its queue emptied.
    void HearMeter(uint16_t ptSecondary)
    {
        ShowUnheardWindow();
        Reply(0x0400, ZIdentityBlock("BDZ5 V1.00"));
        Reply(0x1000, ZGeneralBlock(2222, 0x1C, 0, 100000, ptSecondary, 200));
        // Untouched, the other settings go back as held.
        for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
            if (group.Group != ZSettingsGroup::General)
                ReplyWithMeterWords(*form, group);
        form->PageQueue.clear();
    }

    // The answering meter of that window, with a PT secondary of 0.
    static void HoldZeroPtSecondary(AnsweringMeter& meter)
    {
        meter.Hold(0x0400, ZIdentityBlock("BDZ5 V1.00"));
        meter.Hold(0x1000, ZGeneralBlock(2222, 0x1C, 0, 100000, 0, 200));
    }

    PinnedLocale locale;
};

// A general block whose PT secondary is 0 leaves the PT ratio not known (the CT secondary comes
// with the identity, never 0): every reading of the real-time block, shown on its page and logged
// in a sample, is empty where it needs that ratio, never by 1 or by the ratio of a meter before
// the user's moment, and otherwise the text of the ratios the meter reported.
TEST_F(DornixZSecondaryRatioTest, EachReadingWaitsOnlyForTheRatioItsSecondaryLeftNotKnown)
{
    const uint16_t ptSecondaries[] = {1000, 1100, 1200, 4000};  // tenths of a volt
    const int32_t ptPrimaries[] = {1000, 4000, 110000, 660000, 3450000};
    const uint16_t ctPrimaries[] = {5, 50, 150, 1000, 5000};
    const char* const identities[] = {"BDZ5 V1.00", "BDZ2 V1.01", "BDZ4 V1.00", "BDZ1 V1.01"};
    for (const unsigned seed : PropertySeeds(93, 3)) {
        std::mt19937 random(seed);
        const auto pick = [&random](const auto& list) {
            return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
        };
        QList<uint16_t> realTime(66, 0);
        for (int i = 0; i < 33; ++i)
            PutSingle(realTime, 2 * i, float(std::uniform_real_distribution<double>(-500, 500)(random)));
        // What the quantities no ratio scales show: as in the first row, which no ratio can change.
        std::map<std::string, QString> unscaled;
        for (const SecondaryRatioRow& row : SecondaryRatioRows(false)) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + row.name);
            ShowUnheardWindow();
            const QByteArray identity = pick(identities);
            if (row.before != RatiosBefore::None) {
                Reply(0x0400, ZIdentityBlock(row.before == RatiosBefore::SameMeter ? identity : "BDZ5 V1.00"));
                Reply(0x1000, ZGeneralBlock(1111, 0x1C, 0, pick(ptPrimaries), pick(ptSecondaries), pick(ctPrimaries)));
                ASSERT_TRUE(form->RatiosReported());
                if (row.before == RatiosBefore::MeterBeforeAMoment)
                    form->ForgetMeterReports();  // the user's moment: another meter may answer
            }
            Reply(0x0400, ZIdentityBlock(identity));
            const int32_t ptPrimary = pick(ptPrimaries);
            const uint16_t ptSecondary = row.ptZero ? 0 : pick(ptSecondaries);
            const uint16_t ctPrimary = pick(ctPrimaries);
            Reply(0x1000, ZGeneralBlock(2222, 0x1C, 0, ptPrimary, ptSecondary, ctPrimary));

            const double ctSecondary = identity[3] == '2' || identity[3] == '4' ? 1.0 : 5.0;
            DornixZFormat yardstick;
            yardstick.PTRatio = row.ptZero ? 1.0 + random() % 997 : (ptPrimary / 10.0) / (ptSecondary / 10.0);
            yardstick.CTRatio = ctPrimary / ctSecondary;

            Show(0);
            form->DeviceLogItems = {};
            form->DeviceLogItems.RealTime = true;
            form->LogSamplePending = false;
            ASSERT_TRUE(form->StartLogSample());
            form->LogValues[lcRealTime].fill(LogNoValue);
            Reply(0x4000, realTime);
            QCoreApplication::sendPostedEvents();

            std::map<int, const RealTimeReadingRow*> shownAt;
            for (const RealTimeReadingRow& reading : RealTimeReadingRows(true))
                shownAt[reading.word / 2] = &reading;
            for (const RealTimeLogRun& run : RealTimeLogRuns()) {
                if (run.category != lcRealTime)
                    continue;  // the demands come from blocks of their own
                for (int i = 0; i < run.count; ++i) {
                    const int reading = run.firstReading + i;
                    ASSERT_TRUE(shownAt.count(reading)) << reading;
                    const RealTimeReadingRow& shown = *shownAt[reading];
                    const std::string what = std::string("reading ") + shown.name;
                    const QString text = Text(QLatin1String(shown.name));
                    QString expected;
                    if (IsRatioScaledQuantity(run.quantity))
                        expected = yardstick.ScaledFloatText(run.quantity, realTime[2 * reading],
                                                             realTime[2 * reading + 1], yardstick.PTRatio,
                                                             yardstick.CTRatio);
                    else
                        expected = unscaled.try_emplace(what, text).first->second;
                    ExpectShownAndLogged(run.quantity, row, text, form->LogValues[lcRealTime][run.firstColumn + i],
                                         expected, what);
                }
            }
            form->LogSamplePending = false;
        }
    }
}

// A PT secondary of 0 is reported and known: a write whose typed setpoints or limits convert by
// it (an alarm Update or Send All with a voltage or power setpoint, the voltage-eligibility
// Update) is refused at once, said with where the secondary is set, and nothing is read again
// for it over 60 s of the manual clock; Send All sends the other groups. One that needs the CT
// ratio alone, or no ratio, goes, converted by the meter's CT ratio.
TEST_F(DornixZSecondaryRatioTest, AWriteConvertingByAPtSecondaryOf0IsRefusedAtOnceAndReadsNothingAgain)
{
    using Answer = UserPrompt::Answer;
    using G = ZSettingsGroup;
    const struct {
        const char* what;
        G group;
        const char* key;
        int items;  // the alarm rule's parameter, or -1
        ZQuantity quantity;
        const char* value;
        bool refused;
    } rows[] = {
        {"a frequency setpoint", G::Alarm, "AlarmRule1TargetValue", 0, ZQuantity::Frequency, "50.02", false},
        {"a current setpoint", G::Alarm, "AlarmRule1TargetValue", 9, ZQuantity::Current, "6", false},
        {"a voltage setpoint", G::Alarm, "AlarmRule1TargetValue", 1, ZQuantity::Voltage, "230", true},
        {"a power setpoint", G::Alarm, "AlarmRule1TargetValue", 17, ZQuantity::ActivePower, "10", true},
        {"a voltage limit", G::VoltageEligibility, "UaEligibleUpperLimit", -1, ZQuantity::Voltage, "250", true},
    };
    constexpr quint16 kOtherRegister = 0x1027;  // the Other group's trend interval, after both
    DornixZFormat yardstick;
    yardstick.PTRatio = 1.0 + 996;  // any: nothing that goes may depend on it
    yardstick.CTRatio = 200 / 5.0;
    const QString told = NoRatioText({PtRatioReport(RatioState::ZeroSecondary)});
    for (const auto& row : rows) {
        for (const bool sendAll : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (sendAll ? ", Send All" : ", Update"));
            // The general block's reads over 60 s after the command, and the same window's without it.
            HearMeter(0);
            ASSERT_EQ(form->RatioStates().first, RatioState::ZeroSecondary);
            const qsizetype alone = ReadsAfter(*form, HoldZeroPtSecondary, [] {}, 0x1000, 19);
            HearMeter(0);
            if (row.items >= 0)
                form->Settings.SetInt("AlarmRule1Items", row.items);
            form->Settings.SetText(QLatin1String(row.key), QString::fromLatin1(row.value));
            if (row.refused)
                prompt.answer(Answer::Ok, told);
            QStringList queued;
            const qsizetype reads = ReadsAfter(
                *form, HoldZeroPtSecondary,
                [&] { sendAll ? form->SendAllSettings() : form->SendGroupSettings(row.group); }, 0x1000, 19, &queued);
            EXPECT_EQ(prompt.pendingAnswers(), 0) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
            if (row.refused) {
                EXPECT_EQ(prompt.captions().value(prompt.captions().size() - 1), DornixZSettings::Group(row.group).Caption);
                EXPECT_EQ(ReadsOf(queued, 0x1000, 19), sendAll ? ReadsOf(queued, 0x1000, 19) : 0) << "nothing is read for it";
                // Send All's own read-back of the general block may stand for one the window makes.
                EXPECT_LE(reads, alone + (sendAll ? ReadsOf(queued, 0x1000, 19) : 0))
                    << "over 60 s nothing is read again for it";
                for (const ZSettingsField& field : DornixZSettings::Group(row.group).Fields)
                    EXPECT_EQ(ZSentWordAt(queued, field.Register), -1) << field.Key.toStdString();
                // Send All sends the rest: the general group before, the Other group after.
                EXPECT_EQ(ZSentWordAt(queued, 0x1007) >= 0, sendAll);
                EXPECT_EQ(ZSentWordAt(queued, kOtherRegister) >= 0, sendAll);
                continue;
            }
            EXPECT_EQ(ZSentWordAt(queued, 0x14F2),
                      int(quint16(yardstick.ParseQuantity(row.quantity, QString::fromLatin1(row.value)))));
        }
    }
}

// A PT secondary of 0 typed on the General page goes with Send All, as the meter takes it: the
// groups after it that convert by the PT ratio it forms none of are refused at once, said as the
// General settings' secondary, not waited for.
TEST_F(DornixZSecondaryRatioTest, SendAllWritingAPtSecondaryOf0RefusesTheGroupsThatConvertByIt)
{
    HearMeter(1000);
    ASSERT_TRUE(RatioKnown(form->PTRatio));
    form->Settings.SetText("PT2", QStringLiteral("0.0"));
    form->Settings.SetInt("AlarmRule1Items", 1);
    form->Settings.SetText("AlarmRule1TargetValue", QStringLiteral("230"));
    // Both the alarm setpoint typed and the voltage limits the meter held at its PT ratio convert by it.
    const QString told = NoRatioText({PtRatioReport(RatioState::ZeroSecondary, true)});
    prompt.answer(UserPrompt::Answer::Ok, told).answer(UserPrompt::Answer::Ok, told);
    form->SendAllSettings();
    EXPECT_EQ(prompt.captions(), (QStringList{DornixZSettings::Group(ZSettingsGroup::Alarm).Caption,
                                              DornixZSettings::Group(ZSettingsGroup::VoltageEligibility).Caption}));
    EXPECT_EQ(prompt.pendingAnswers(), 0) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(ZSentWordAt(form->PageQueue, 0x1007), 0) << "the secondary of 0 goes";
    EXPECT_EQ(ZSentWordAt(form->PageQueue, 0x14F2), -1);
    EXPECT_GE(ZSentWordAt(form->PageQueue, 0x1027), 0);
    EXPECT_FALSE(form->PageQueue.contains(QStringLiteral("01,03,10,00,00,13")));
}

// Setpoint blocks read before the general block are decoded when it comes with a PT secondary of
// 0, as they would be after it: what needs no ratio or the CT ratio alone shows, the PT-scaled
// setpoints stay blank; nothing waits for another general block, and over 60 s of the manual
// clock the window reads it no more than one that heard it first.
TEST_F(DornixZSecondaryRatioTest, SetpointBlocksReadBeforeAPtSecondaryOf0AreDecodedWithoutIt)
{
    const struct {
        const char* what;
        uint16_t items;
        ZQuantity quantity;
        uint16_t word;
    } rules[] = {
        {"frequency", 0, ZQuantity::Frequency, 5002},
        {"current", 9, ZQuantity::Current, 150},
        {"voltage", 1, ZQuantity::Voltage, 2300},
        {"power", 17, ZQuantity::ActivePower, 1000},
    };
    QList<uint16_t> block(80, 0);
    for (int n = 0; n < int(std::size(rules)); ++n) {
        block[5 * n] = rules[n].items;
        block[5 * n + 2] = rules[n].word;
    }
    DornixZFormat yardstick;
    yardstick.PTRatio = 997;  // any: nothing shown may depend on it
    yardstick.CTRatio = 200 / 5.0;
    std::map<bool, qsizetype> reads;  // the general block's over 60 s after, by the order heard
    for (const bool setpointsFirst : {true, false}) {
        SCOPED_TRACE(setpointsFirst ? "setpoints before the general block" : "setpoints after it");
        const auto hear = [&] {
            ShowUnheardWindow();
            Reply(0x0400, ZIdentityBlock("BDZ5 V1.00"));
            if (setpointsFirst)
                Reply(0x14F0, block);
            Reply(0x1000, ZGeneralBlock(2222, 0x1C, 0, 100000, 0, 200));
            if (!setpointsFirst)
                Reply(0x14F0, block);
        };
        hear();
        EXPECT_TRUE(form->BlocksAwaitingRatios.isEmpty()) << "nothing waits for another general block";
        for (int n = 0; n < int(std::size(rules)); ++n) {
            SCOPED_TRACE(rules[n].what);
            const QString shown = form->Settings.Text(QStringLiteral("AlarmRule%1TargetValue").arg(n + 1));
            if (ScaledByPt(rules[n].quantity))
                EXPECT_EQ(shown, QString());
            else
                EXPECT_EQ(shown, yardstick.HeldQuantityText(rules[n].quantity, rules[n].word));
        }
        form->PageQueue.clear();
        reads[setpointsFirst] = ReadsAfter(*form, HoldZeroPtSecondary, [] {}, 0x1000, 19);
    }
    EXPECT_EQ(reads[true], reads[false]);
}

// The other way: a usable PT ratio typed on the General page over a meter's PT secondary of 0 goes
// with Send All, and the setpoints after it convert by it, without a word.
TEST_F(DornixZSecondaryRatioTest, SendAllWritingAUsablePtRatioOverASecondaryOf0ConvertsByIt)
{
    HearMeter(0);
    ASSERT_EQ(form->RatioStates().first, RatioState::ZeroSecondary);
    form->Settings.SetText("PT1", QStringLiteral("10000.0"));
    form->Settings.SetText("PT2", QStringLiteral("100.0"));
    form->Settings.SetInt("AlarmRule1Items", 1);
    form->Settings.SetText("AlarmRule1TargetValue", QStringLiteral("230"));
    // The voltage limits the meter held show nothing by its ratio: typed, they go by the new one.
    for (const ZSettingsField& field : DornixZSettings::Group(ZSettingsGroup::VoltageEligibility).Fields)
        if (form->Settings.Text(field.Key).isEmpty())
            form->Settings.SetText(field.Key, QStringLiteral("230"));
    form->SendAllSettings();
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
    DornixZFormat written;
    written.PTRatio = 10000.0 / 100.0;
    written.CTRatio = 200 / 5.0;
    EXPECT_EQ(ZSentWordAt(form->PageQueue, 0x1007), 1000) << "the secondary goes";
    EXPECT_EQ(ZSentWordAt(form->PageQueue, 0x14F2), int(quint16(written.ParseQuantity(ZQuantity::Voltage, QStringLiteral("230")))));
    EXPECT_FALSE(form->PageQueue.contains(QStringLiteral("01,03,10,00,00,13")));
}

// The trend and waveform records of a meter whose PT secondary is 0 are read at once, without a
// word: the frequency and currents show as the CT ratio scales them, the voltages are blank,
// never "nan". A window that has not heard the general block yet reads it first, as before.
TEST_F(DornixZSecondaryRatioTest, TrendAndWaveformRecordsReadShowingWhatNoUnusableRatioScales)
{
    HearMeter(0);
    AnsweringMeter meter(*form, {});
    HoldZeroPtSecondary(meter);
    QList<uint16_t> ring(336 * 7);
    for (int i = 0; i < ring.size(); ++i)
        ring[i] = uint16_t(1000 + i % 7);
    meter.Hold(0x2978, ring);
    meter.Hold(0x107B, {100});
    meter.Hold(0x2972, {2026, 3, 4, 5, 0, 0});

    auto* trend = Show<TFrameQZ_Trend>(40);
    ASSERT_NE(trend, nullptr);
    trend->ButtonReadTrend->click();
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
    meter.RunFor(10000);
    EXPECT_EQ(form->TrendRetrievalCount, 0);
    EXPECT_FALSE(form->TrendText.contains(QLatin1String("nan"), Qt::CaseInsensitive));
    const QList<QStringList> rows = trend->TrendRows();
    ASSERT_EQ(rows.size(), 6 + 336);
    for (int n = 0; n < 336; ++n) {
        // No., Freq, Volts A-C, I A-C
        const QStringList& line = rows[6 + n];
        EXPECT_EQ(line.mid(1), (QStringList{"10", "", "", "", "40.08", "40.16", "40.24"})) << n;
    }

    QList<uint16_t> samples(6 * 160);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = 1000;
    meter.Hold(0x168A, samples);
    meter.Hold(0x1680, {2026, 3, 4, 5, 6, 7, 250, 0, 0, 1});  // record 1's header, captured by hand
    auto* wave = Show<TFrameQZ_Wave>(39);
    ASSERT_NE(wave, nullptr);
    meter.RunFor(2000);  // the records' headers
    wave->List->setCurrentItem(wave->List->topLevelItem(0));
    ASSERT_TRUE(wave->ButtonReadWave->isEnabled());
    wave->ButtonReadWave->click();
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(form->WaveRetrievalCount, 12);
    meter.RunFor(2000);
    EXPECT_EQ(form->WaveRetrievalCount, 0);
    const QStringList tokens = wave->List->topLevelItem(0)->text(4).split(u';');
    ASSERT_EQ(tokens.size(), 6 * 160);
    for (int i = 0; i < tokens.size(); ++i) {
        // The record holds voltage A, current A, voltage B, ... 160 samples each.
        const bool voltage = (i / 160) % 2 == 0;
        EXPECT_EQ(tokens[i], voltage ? QString() : QStringLiteral("173.72")) << i;  // 1000 x 40 x 0.004343
    }
}

}  // namespace
