#include "DornixZPageFixture.h"

#include "device/ReadingRows.h"
#include "logfiles/LogTypes.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/SecondaryRatioRows.h"

#include <QCoreApplication>
#include <QTest>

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

// A general block whose PT secondary is 0 leaves the PT ratio not known: an alarm write whose
// typed setpoint converts by it waits, says so and reads what it waits for, alone and in Send All;
// one whose setpoint needs the CT ratio alone, or no ratio, goes, converted by the meter's CT ratio.
TEST_F(DornixZSecondaryRatioTest, AnAlarmWriteWaitsOnlyForTheRatiosItsSetpointsConvertBy)
{
    using Answer = UserPrompt::Answer;
    const struct {
        const char* what;
        int items;
        ZQuantity quantity;
        const char* setpoint;
        bool waits;
    } rows[] = {
        {"frequency", 0, ZQuantity::Frequency, "50.02", false},
        {"current", 9, ZQuantity::Current, "6", false},
        {"voltage", 1, ZQuantity::Voltage, "230", true},
    };
    constexpr quint16 kSetpointRegister = 0x14F2;  // alarm rule 1's setpoint
    DornixZFormat yardstick;
    yardstick.PTRatio = 1.0 + 996;  // any: nothing that goes may depend on it
    yardstick.CTRatio = 200 / 5.0;
    const QString told = TFormDornixZForm::NotReportedText(TFormDornixZForm::RatiosWaitedFor(), true);
    for (const auto& row : rows) {
        for (const bool sendAll : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (sendAll ? ", Send All" : ", Update"));
            ShowUnheardWindow();
            Reply(0x0400, ZIdentityBlock("BDZ5 V1.00"));
            Reply(0x1000, ZGeneralBlock(2222, 0x1C, 0, 100000, 0, 200));
            // The meter's other settings, read with its ratios: untouched, they go back as held.
            for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
                if (group.Group != ZSettingsGroup::General)
                    ReplyWithMeterWords(*form, group);
            ASSERT_FALSE(RatioKnown(form->PTRatio));
            form->Settings.SetInt("AlarmRule1Items", row.items);
            form->Settings.SetText("AlarmRule1TargetValue", QString::fromLatin1(row.setpoint));
            form->PageQueue.clear();
            if (row.waits)
                prompt.answer(Answer::Ok, told);
            if (sendAll)
                form->SendAllSettings();
            else
                form->SendAlarmSettings();
            EXPECT_EQ(prompt.pendingAnswers(), 0);
            if (row.waits) {
                EXPECT_EQ(ZSentWordAt(form->PageQueue, kSetpointRegister), -1);
                EXPECT_TRUE(form->PageQueue.contains(QStringLiteral("01,03,10,00,00,13"))) << "the ratios are read";
                continue;
            }
            EXPECT_EQ(ZSentWordAt(form->PageQueue, kSetpointRegister),
                      int(quint16(yardstick.ParseQuantity(row.quantity, QString::fromLatin1(row.setpoint)))));
        }
    }
}

}  // namespace
