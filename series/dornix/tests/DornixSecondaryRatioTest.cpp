#include "DornixTestSupport.h"

#include "device/ReadingRows.h"
#include "device/frmDeviceUI.h"
#include "series/dornix/DornixLogging.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmQB_Base.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/SecondaryRatioRows.h"

#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using Q = MeterQuantity;

// A classic window with its real frame and no connection, its pages opened by their nodes.
class DornixSecondaryRatioTest : public ::testing::Test {
protected:
    void Build()
    {
        form = std::make_unique<TFormDornixForm>(nullptr, 1, &TFormDeviceUI::Create<TFormDornix>);
        form->FormCreate();
        StopFirstShow(form.get());
    }
    TFormDornix* Ui() const { return static_cast<TFormDornix*>(form->UIFrame); }
    void OpenRealTime()
    {
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(Ui()->TreeViewData, QStringLiteral("Real-Time Metering"));
        ASSERT_TRUE(node);
        Ui()->TreeViewData->setCurrentItem(nullptr);
        Ui()->TreeViewData->setCurrentItem(node);
    }
    QString Text(const char* name) const { return Ui()->Page()->Value(QLatin1String(name))->text(); }

    PinnedLocale locale;
    ScriptedPrompt prompt;
    std::unique_ptr<TFormDornixForm> form;
};

// A general block whose PT secondary is 0 leaves the PT ratio not known (the classic meters take
// their CT secondary from the identity, never 0): every reading of the real-time block, shown on
// its page and logged in a sample, is empty where it needs that ratio and otherwise the text of
// the ratios the meter reported, also after a user's moment that followed a meter whose ratios
// were real (none of them is used).
TEST_F(DornixSecondaryRatioTest, EachReadingWaitsOnlyForTheRatioItsSecondaryLeftNotKnown)
{
    const uint16_t ptSecondaries[] = {100, 110, 120, 400};
    const int32_t ptPrimaries[] = {100, 400, 11000, 66000, 345000};
    const uint16_t ctPrimaries[] = {5, 50, 150, 1000, 5000};
    for (const unsigned seed : PropertySeeds(93, 3)) {
        std::mt19937 random(seed);
        const auto pick = [&random](const auto& list) {
            return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
        };
        QList<uint16_t> realTime(36, 0);
        for (uint16_t& word : realTime)
            word = uint16_t(random() % 0x10000);
        for (const SecondaryRatioRow& row : SecondaryRatioRows(false)) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + row.name);
            Build();
            const char ctCode = random() % 2 ? '2' : '1';
            if (row.before != RatiosBefore::None) {
                form->F03Response(0x0510, IdentityBlock("1.05", "AA", row.before == RatiosBefore::SameMeter ? ctCode : '1'));
                form->F03Response(0x0100, GeneralSettingsBlock(pick(ptPrimaries), pick(ptSecondaries), pick(ctPrimaries)));
                ASSERT_TRUE(RatioKnown(form->PtRatio) && RatioKnown(form->CtRatio));
                if (row.before == RatiosBefore::MeterBeforeAMoment)
                    form->ForgetMeterReports();  // the user's moment: another meter may answer
            }
            form->F03Response(0x0510, IdentityBlock("1.05", "AA", ctCode));
            const int32_t ptPrimary = pick(ptPrimaries);
            const uint16_t ptSecondary = row.ptZero ? 0 : pick(ptSecondaries);
            const uint16_t ctPrimary = pick(ctPrimaries);
            form->F03Response(0x0100, GeneralSettingsBlock(ptPrimary, ptSecondary, ctPrimary));

            DornixFormat yardstick;
            yardstick.PtRatio = row.ptZero ? 1.0 + random() % 997 : double(ptPrimary) / ptSecondary;
            yardstick.CtRatio = ctPrimary / (ctCode == '2' ? 1.0 : 5.0);

            OpenRealTime();
            form->LogItems = {};
            form->LogItems.RealTime = true;
            form->LogItems.Demand = true;
            BeginDornixLogSample(form->LogSample);
            form->LogSamplePending = true;
            form->F03Response(0x0130, realTime);
            form->LogSamplePending = false;

            // Reading i of the block: where it is shown, and where logged.
            std::map<int, const RealTimeReadingRow*> shownAt;
            for (const RealTimeReadingRow& reading : RealTimeReadingRows(false))
                shownAt[reading.word] = &reading;
            for (const RealTimeLogRun& run : RealTimeLogRuns()) {
                for (int i = 0; i < run.count; ++i) {
                    const int reading = run.firstReading + i;
                    const double logged = form->LogValues[run.category][run.firstColumn + i];
                    const QString expected = yardstick.FormatConversion(run.quantity, realTime[reading], true);
                    const std::string what = "reading " + std::to_string(reading);
                    if (shownAt.count(reading)) {
                        ExpectShownAndLogged(run.quantity, row, Text(shownAt[reading]->name), logged, expected,
                                             what + " " + shownAt[reading]->name);
                        shownAt.erase(reading);
                    } else {
                        SCOPED_TRACE(what + " (logged)");
                        const double value = NeedsZeroSecondary(run.quantity, row) ? NAN : LoggedValue(expected);
                        EXPECT_TRUE(std::isnan(value) ? std::isnan(logged) : logged == value) << logged;
                    }
                }
            }
            // The readings shown but not logged.
            for (const auto& [word, reading] : shownAt)
                EXPECT_EQ(Text(reading->name), NeedsZeroSecondary(reading->quantity, row)
                                                   ? QString()
                                                   : yardstick.FormatConversion(reading->quantity, realTime[word], true))
                    << reading->name;
        }
    }
}

}  // namespace
