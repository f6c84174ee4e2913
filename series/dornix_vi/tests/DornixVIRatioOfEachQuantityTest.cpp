/*
 * Checks that a missing transformer ratio holds back the readings it scales and no others, on the
 * pages and in the log. For each seed and each row of secondaries the test makes a window, draws
 * random ratios and readings, and sends the general block before the measurements, so that the
 * ratios are settled first. The same measurement words are then sent twice, once to the open pages
 * and once to a log sample. Expected texts come from a separate format object that is given the
 * ratios directly.
 */
#include "DornixVIPageFixture.h"

#include "device/ReadingRows.h"
#include "series/dornix_vi/frmQM_Base.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/RegisterWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>

namespace {

using F = TFormDornixVIForm;
using Q = MeterQuantity;

// A general block whose PT or CT secondary is 0 gives that ratio alone no value: each reading of
// the real-time, current-demand and energy blocks then shows and logs by its own ratio, a voltage
// by the PT ratio, a current by the CT ratio, a power by both, the rest by none, as in a window
// whose meter reported both (the yardstick row).
struct SecondaryRow {
    const char* name;
    bool ptReported;
    bool ctReported;
};

// The first row shows that nothing stays blank when both ratios are known; the other two each take
// one ratio away.
const SecondaryRow kRows[] = {
    {"both secondaries reported", true, true},
    {"a PT secondary of 0", false, true},
    {"a CT secondary of 0", true, false},
};

class DornixVIRatioOfEachQuantityTest : public DornixVIPageFixture {
protected:
    PinnedLocale locale;
};

// A single a meter could send for the quantity, drawn by the seed.
float DrawnReading(Q quantity, std::mt19937& random)
{
    // The generator is captured by reference, so each draw advances the caller's sequence. The
    // result is narrowed to float because the registers carry singles.
    const auto between = [&random](double low, double high) {
        return float(std::uniform_real_distribution<double>(low, high)(random));
    };
    switch (quantity) {
    case Q::Frequency:
        return between(45, 65);
    case Q::Voltage:
        return between(0, 480);
    case Q::Current:
        return between(0, 6);
    case Q::ActivePower:
    case Q::ReactivePower:
        return between(-3000, 3000);
    case Q::ApparentPower:
        return between(0, 3000);
    case Q::PowerFactor:
        return between(-1, 1);
    case Q::Percent:
        return between(0, 0.3);
    case Q::CharCode:
        // The character code travels as a single, for instance 76.0 for L. The remainder of 3
        // keeps the literal's terminating zero out of the draw.
        return float("LCR"[random() % 3]);
    default:
        return between(0, 100);
    }
}

bool NeedsUnreported(Q quantity, const SecondaryRow& row)
{
    // A power is scaled by both ratios, so either missing one blanks it. With a CT secondary of 0
    // a voltage still shows, while a current and a power do not.
    return (ScaledByPt(quantity) && !row.ptReported) || (ScaledByCt(quantity) && !row.ctReported);
}

TEST_F(DornixVIRatioOfEachQuantityTest, EachReadingWaitsOnlyForTheRatiosThatScaleIt)
{
    const uint16_t ptSecondaries[] = {1000, 1100, 1200, 577, 635};  // tenths of a volt
    const uint16_t ctSecondaries[] = {1, 5};
    const quint32 ptPrimaries[] = {1000, 4000, 66000, 110000, 345000};  // tenths of a volt
    const uint16_t ctPrimaries[] = {5, 50, 150, 1000, 5000};
    for (const unsigned seed : PropertySeeds(91, 3)) {
        // Seeded once per seed and not per row, so a row's numbers depend on the draws of the rows
        // before it. To repeat a failure, run the whole seed.
        std::mt19937 random(seed);
        // Taking the list by reference keeps its array type, which std::size needs. The
        // distribution includes its upper bound, hence the - 1.
        const auto pick = [&random](const auto& list) {
            return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
        };
        for (const SecondaryRow& row : kRows) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + row.name);
            Make(1, "3.50");
            const quint32 ptPrimary = pick(ptPrimaries);
            const uint16_t ptSecondary = row.ptReported ? pick(ptSecondaries) : 0;
            const uint16_t ctPrimary = pick(ctPrimaries);
            const uint16_t ctSecondary = row.ctReported ? pick(ctSecondaries) : 0;
            const int energyType = int(random() % 2);
            QList<uint16_t> general(F::GeneralBlockCount, 0);
            general[1] = form->DeviceAddress;
            // The PT primary can exceed 16 bits and takes two words, high word first: 345000 is
            // sent as 5 and 17320, since 5 * 65536 + 17320 = 345000.
            general[5] = uint16_t(ptPrimary >> 16);
            general[6] = uint16_t(ptPrimary & 0xFFFF);
            general[7] = ptSecondary;
            general[8] = ctPrimary;
            general[9] = ctSecondary;
            general[F::EnergyReadingTypeWord] = uint16_t(energyType);
            Reply(F::CurrentInputBlock, {5, 0});  // a 5 A current input, read before the general block
            Reply(F::GeneralBlock, general);
            Reply(0x101D, {0, 0, 0});  // secondary readings: the ratios scale them

            // What the texts must equal: the reported ratios, and any number at all for the one
            // not reported, which no quantity that shows may depend on.
            DornixVIFormat yardstick;
            yardstick.FirmwareVersion = QStringLiteral("3.50");
            // A primary of 110000 and a secondary of 1100 give 11000.0 / 110.0 = 100. An
            // unreported ratio becomes a random whole number from 1 to 997, which also avoids
            // dividing by the secondary of 0.
            yardstick.PtRatio = row.ptReported ? (ptPrimary / 10.0) / (ptSecondary / 10.0) : 1.0 + random() % 997;
            yardstick.CtRatio = row.ctReported ? double(ctPrimary) / ctSecondary : 1.0 + random() % 997;
            const auto expected = [&](Q quantity, quint16 high, quint16 low) {
                // Quantities that no ratio scales are formatted from the single alone, so neither
                // ratio can influence their expected text.
                if (IsRatioScaledQuantity(quantity))
                    return DornixVIFormat::ScaledFloatText(quantity, high, low, yardstick.PtRatio, yardstick.CtRatio);
                return DornixVIFormat::FloatReadingText(quantity, RegisterPairSingle(high, low));
            };

            QList<uint16_t> realTime(72, 0);
            // The block holds 36 singles, number i at word 2 * i. All slots are filled first, then
            // the slots named by a reading row are overwritten with a value in that quantity's
            // range. Slots 33 to 35 are the power demands checked further down.
            for (int i = 0; i < 36; ++i)
                PutSingle(realTime, 2 * i, DrawnReading(i >= 33 ? Q::ActivePower : Q::Voltage, random));
            for (const RealTimeReadingRow& reading : RealTimeReadingRows(true))
                PutSingle(realTime, reading.word, DrawnReading(reading.quantity, random));
            QList<uint16_t> currentDemand(6, 0);
            for (int i = 0; i < 3; ++i)
                PutSingle(currentDemand, 2 * i, DrawnReading(Q::Current, random));
            QList<uint16_t> energies(18, 0);
            for (int i = 0; i < 9; ++i)
                PutU32(energies, 2 * i, quint32(random() % 100000000));

            // Shown.
            Open(F::PageRealTime);
            Reply(TFrameQM_Base::RealTimeStart, realTime);
            Reply(TFrameQM_Base::CurrentDemandStart, currentDemand);
            for (const RealTimeReadingRow& reading : RealTimeReadingRows(true)) {
                SCOPED_TRACE(reading.name);
                const QString shown = Text(QLatin1String(reading.name));
                if (NeedsUnreported(reading.quantity, row)) {
                    EXPECT_EQ(shown, QString());
                    continue;
                }
                // Checked apart from the comparison, which would also pass if both texts were
                // empty.
                EXPECT_FALSE(shown.isEmpty());
                EXPECT_EQ(shown, expected(reading.quantity, realTime[reading.word], realTime[reading.word + 1]));
            }
            // The three power demands arrive at the end of the real-time block, the three current
            // demands in a block of their own, so each row names the list it reads from.
            const struct {
                const char* name;
                Q quantity;
                const QList<uint16_t>& words;
                int word;
            } demands[] = {{"LabelDmd_Psum_float", Q::ActivePower, realTime, 66},
                           {"LabelDmd_Qsum_float", Q::ReactivePower, realTime, 68},
                           {"LabelDmd_Ssum_float", Q::ApparentPower, realTime, 70},
                           {"LabelDmd_Ia_float", Q::Current, currentDemand, 0},
                           {"LabelDmd_Ib_float", Q::Current, currentDemand, 2},
                           {"LabelDmd_Ic_float", Q::Current, currentDemand, 4}};
            for (const auto& demand : demands) {
                SCOPED_TRACE(demand.name);
                const QString shown = Text(QLatin1String(demand.name));
                EXPECT_EQ(shown, NeedsUnreported(demand.quantity, row)
                                     ? QString()
                                     : expected(demand.quantity, demand.words[demand.word], demand.words[demand.word + 1]));
            }
            Open(F::PageEnergy);
            Reply(0x4048, energies);
            for (const EnergyBlockRow& energy : EnergyBlockRows()) {
                SCOPED_TRACE(energy.name);
                const QString shown = Text(QLatin1String(energy.name));
                EXPECT_FALSE(shown.isEmpty()) << "no energy waits for a ratio";
                const double count = CounterReading(energies[energy.word], energies[energy.word + 1],
                                                    energy.kind != MeterEnergy::KVAh);
                // The energy reading type sets the divisor: a count of 12345678 must read
                // 1234567.8 for type 0 and 12345.678 for type 1.
                EXPECT_DOUBLE_EQ(LoggedValue(shown), count / (energyType == 1 ? 1000 : 10));
            }
            // Drops what the two pages queued, so that the log part starts with an empty page
            // queue.
            form->PageQueue.clear();

            // Logged: the value the page shows, read back; none for a quantity whose ratio waits.
            form->DeviceLogItems = {};
            form->DeviceLogItems.RealTime = true;
            form->DeviceLogItems.Demand = true;
            form->DeviceLogItems.Energy = true;
            ASSERT_TRUE(form->StartLogSample());
            // The sample's own requests are dropped because the replies are fed by hand below,
            // with the same words the pages received.
            form->LogQueue.clear();
            Reply(TFrameQM_Base::RealTimeStart, realTime);
            Reply(TFrameQM_Base::CurrentDemandStart, currentDemand);
            Reply(0x4048, energies);
            // A missing value is NaN, which never compares equal to itself, so it is turned into a
            // word first. Twelve significant digits hide rounding differences in the last bits of
            // a double.
            const auto logged = [](double value) {
                return std::isnan(value) ? QStringLiteral("none") : QString::number(value, 'g', 12);
            };
            const auto loggedOf = [&](Q quantity, const QList<uint16_t>& words, int word) {
                // The expected number is read back from the expected text, so the log must hold
                // the value as rounded for display and not the raw single.
                return NeedsUnreported(quantity, row) ? QStringLiteral("none")
                                                      : logged(LoggedValue(expected(quantity, words[word], words[word + 1])));
            };
            // A run maps consecutive readings of the block to consecutive columns of one log
            // category; reading n starts at word 2 * n.
            for (const RealTimeLogRun& run : RealTimeLogRuns())
                for (int i = 0; i < run.count; ++i) {
                    const int reading = run.firstReading + i;
                    SCOPED_TRACE("reading " + std::to_string(reading));
                    EXPECT_EQ(logged(form->LogValues[run.category][run.firstColumn + i]),
                              loggedOf(run.quantity, realTime, 2 * reading));
                }
            // The current demands go to columns 3 to 5 of the demand category.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(logged(form->LogValues[lcDemand][3 + i]), loggedOf(Q::Current, currentDemand, 2 * i))
                    << "current demand " << i;
            // Energies wait for no ratio, so all nine columns must hold a value in each row; the
            // numbers themselves were compared on the page above.
            for (int i = 0; i < 9; ++i)
                EXPECT_FALSE(std::isnan(form->LogValues[lcEnergy][i])) << "energy " << i;
            // Ends the sample by hand before the next row makes its window.
            form->LogSamplePending = false;
        }
    }
}

}  // namespace
