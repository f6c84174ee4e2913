#include "device/MeterNumberText.h"
#include "device/RatioReports.h"

#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/QtPrinters.h"

#include <QList>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <random>
#include <string>

namespace {

using Q = MeterQuantity;
using Text = MeterNumberText<FiniteFixedText>;

struct RegisterCase {
    const char* what;
    Q quantity;
    int raw;
    bool withUnit;
    double pt;
    double ct;
    double frequencyStep;
    const char* expected;
};

// The classic and Dornix VI meters print one-register readings through this one path; a
// change of the product order or of the signed reading would show in these texts.
TEST(ScaledReading, OneRegisterTextsKeepTheMetersDigits)
{
    PinnedLocale locale;
    const RegisterCase cases[] = {
        // (50 x 0.3) x 3.3 / 1000 is 0.0495 and prints 0.050; 50 x (0.3 x 3.3) falls below it.
        {"power: raw times PT, then CT", Q::ActivePower, 50, true, 0.3, 3.3, 100, "0.050 kW"},
        {"power setpoint: the same digits", Q::ReactivePower, 50, false, 0.3, 3.3, 100, "0.050"},
        {"power: dividing first rounds the other way", Q::ApparentPower, 25, true, 0.1, 2.2, 100, "0.005 kVA"},
        {"active power word is signed", Q::ActivePower, 0xFFFF, true, 1, 1, 100, "-0.001 kW"},
        {"signed word read from its low 16 bits", Q::PowerFactor, 0x1FC18, true, 1, 1, 100, "-1.000"},
        {"apparent power word is unsigned", Q::ApparentPower, 0xFFFF, true, 1, 1, 100, "65.53 kVA"},
        {"voltage by PT only", Q::Voltage, 2305, true, 2, 5, 100, "461.0 V"},
        {"current by CT only", Q::Current, 1500, true, 2, 5, 100, "7.500 A"},
        {"frequency in 0.01 Hz", Q::Frequency, 5001, true, 2, 5, 100, "50.01 Hz"},
        {"frequency in 0.1 Hz", Q::Frequency, 501, false, 1, 1, 10, "50.10"},
        {"percent of exactly 100", Q::Percent, 1000, true, 1, 1, 100, "100 %"},
        {"percent2 setpoint", Q::Percent2, 1234, false, 1, 1, 100, "12.34"},
        {"char code", Q::CharCode, 65, true, 1, 1, 100, "A"},
        {"char code 0 shows nothing", Q::CharCode, 0, true, 1, 1, 100, ""},
        {"char code setpoint is its number", Q::CharCode, 65, false, 1, 1, 100, "65"},
        {"thousandths", Q::Thousandths, 1500, true, 1, 1, 100, "1.500"},
        {"tenths", Q::Tenths, 253, false, 1, 1, 100, "25.3"},
        {"integers are the series' own", Q::Integer, 7, true, 1, 1, 100, ""},
    };
    for (const RegisterCase& c : cases)
        EXPECT_EQ(Text::RegisterText(c.quantity, c.raw, c.withUnit, c.pt, c.ct, c.frequencyStep),
                  QString::fromUtf8(c.expected))
            << c.what;
}

struct FloatCase {
    const char* what;
    Q quantity;
    float single;
    double pt;
    double ct;
    const char* expected;
};

TEST(ScaledReading, SecondaryFloatsScaleByTheirRatios)
{
    PinnedLocale locale;
    const FloatCase cases[] = {
        {"voltage by PT", Q::Voltage, 100.5f, 10, 3, "1005.0 V"},
        {"current by CT", Q::Current, 1.25f, 10, 3, "3.7500 A"},
        {"active power by both, W to kW", Q::ActivePower, 2000.0f, 10, 3, "60.0000 kW"},
        {"reactive power keeps its sign", Q::ReactivePower, -500.0f, 2, 2, "-2.00000 kvar"},
        {"apparent power", Q::ApparentPower, 1000.0f, 1, 1, "1.00000 kVA"},
        {"frequency takes no ratio", Q::Frequency, 50.0f, 10, 3, "50.00 Hz"},
    };
    for (const FloatCase& c : cases) {
        const quint32 bits = std::bit_cast<quint32>(c.single);
        EXPECT_EQ(Text::ScaledFloatText(c.quantity, quint16(bits >> 16), quint16(bits & 0xFFFF), c.pt, c.ct),
                  QString::fromUtf8(c.expected))
            << c.what;
    }
}

// Decimals asked of a single beyond its seven significant digits would print the noise of its
// binary value ("230.263275146484375"); the digits before the point stay whole.
TEST(ScaledReading, ASinglesDecimalsStopAtTheDigitsItCarries)
{
    const struct {
        double value;
        int asked;
        int expected;
    } rows[] = {
        {230.26328f, 15, 4}, {230.26328f, 3, 3},  {-230.26328f, 15, 4}, {9.99f, 15, 6},     {10.0, 15, 5},
        {0.5, 15, 6},        {999999.0, 3, 1},    {1000000.0, 3, 0},    {3.4e38, 15, 0},    {12.5, -1, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SingleDecimals(row.value, row.asked), row.expected) << row.value << " asked " << row.asked;
    PinnedLocale locale;
    EXPECT_EQ(FiniteFixedText(230.26328f, SingleDecimals(230.26328f, 15)), "230.2633");
}

// A ratio the meter has not reported, or could not form (a secondary of 0), is passed as a number
// that is not finite. Every quantity, one-register and single alike, then shows nothing where that
// ratio scales it, and where it does not, shows what it shows with any ratio there at all: a
// voltage waits for the PT ratio alone, a current for the CT ratio alone, a power for both.
TEST(ScaledReading, EachQuantityWaitsOnlyForTheRatiosThatScaleIt)
{
    PinnedLocale locale;
    using Named = MeterNumberText<NamedFixedText>;  // would print a scaled NaN as "NAN"
    const double unknown[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (const unsigned seed : PropertySeeds(191, 20)) {
        std::mt19937 random(seed);
        const auto ratio = [&random] { return std::uniform_real_distribution<double>(0.5, 6000)(random); };
        for (int q = 0; q <= int(Q::OnOff); ++q) {
            const Q quantity = Q(q);
            for (const bool ptKnown : {false, true}) {
                for (const bool ctKnown : {false, true}) {
                    SCOPED_TRACE("seed " + std::to_string(seed) + ", quantity " + std::to_string(q) + ", PT "
                                 + (ptKnown ? "known" : "not") + ", CT " + (ctKnown ? "known" : "not"));
                    const double pt = ratio();
                    const double ct = ratio();
                    const double missing = unknown[random() % 2];
                    const double otherPt = ratio();
                    const double otherCt = ratio();
                    const bool waits = (ScaledByPt(quantity) && !ptKnown) || (ScaledByCt(quantity) && !ctKnown);
                    EXPECT_EQ(ScalingRatiosKnown(quantity, ptKnown ? pt : missing, ctKnown ? ct : missing), !waits);
                    const int raw = int(random() % 0x10000);
                    const bool withUnit = random() % 2 == 0;
                    const QString shown = Named::RegisterText(quantity, raw, withUnit, ptKnown ? pt : missing,
                                                              ctKnown ? ct : missing);
                    const float single = std::uniform_real_distribution<float>(-5000, 5000)(random);
                    const quint32 bits = std::bit_cast<quint32>(single);
                    const QString shownSingle = Named::ScaledFloatText(quantity, quint16(bits >> 16), quint16(bits),
                                                                       ptKnown ? pt : missing, ctKnown ? ct : missing);
                    if (waits) {
                        EXPECT_EQ(shown, QString());
                        EXPECT_EQ(shownSingle, QString());
                        continue;
                    }
                    EXPECT_EQ(shown, Named::RegisterText(quantity, raw, withUnit, ptKnown ? pt : otherPt,
                                                         ctKnown ? ct : otherCt));
                    EXPECT_EQ(shownSingle, Named::ScaledFloatText(quantity, quint16(bits >> 16), quint16(bits),
                                                                  ptKnown ? pt : otherPt, ctKnown ? ct : otherCt));
                    EXPECT_FALSE(shown.contains(QLatin1String("NAN")) || shown.contains(QLatin1String("INF")));
                    if (IsRatioScaledQuantity(quantity))
                        EXPECT_FALSE(shownSingle.isEmpty());
                }
            }
        }
    }
}

// A ratio a meter's secondary of 0 (or, where the series says so, its primary of 0) cannot form is
// not known, whatever ratio was in force; any other is primary over secondary. A command waits
// exactly for the ratios of the quantities it converts: as each of them asks.
TEST(ScaledReading, ASecondaryOf0FormsNoRatioAndACommandWaitsOnlyForItsQuantitiesRatios)
{
    for (const unsigned seed : PropertySeeds(93, 20)) {
        std::mt19937 random(seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const double primary = random() % 3 == 0 ? 0.0 : std::uniform_real_distribution<double>(0.1, 500000)(random);
        const double secondary = random() % 3 == 0 ? 0.0 : std::uniform_real_distribution<double>(0.1, 400)(random);
        for (const bool zeroPrimaryKnown : {true, false}) {
            const double ratio = ReportedRatio(primary, secondary, zeroPrimaryKnown);
            const bool formed = secondary != 0 && (primary != 0 || zeroPrimaryKnown);
            EXPECT_EQ(RatioKnown(ratio), formed) << primary << " / " << secondary;
            if (formed)
                EXPECT_EQ(ratio, primary / secondary);
            // What the meter reported is known apart from whether it can be used.
            const RatioState state = ReportedRatioState(primary, secondary, zeroPrimaryKnown);
            EXPECT_EQ(state == RatioState::Usable, formed);
            EXPECT_EQ(state == RatioState::ZeroSecondary, secondary == 0);
            EXPECT_EQ(state == RatioState::ZeroPrimary, secondary != 0 && !formed);
            // A form's ratio tells its state, given whether its block came and its secondary.
            EXPECT_EQ(StateOfRatio(true, ratio, secondary), state);
            EXPECT_EQ(StateOfRatio(false, ratio, secondary), formed ? RatioState::Usable : RatioState::NotReported);
        }
        const double known = std::uniform_real_distribution<double>(0.5, 6000)(random);
        const double missing = std::numeric_limits<double>::quiet_NaN();
        RatiosNeeded needed;
        QList<Q> converted;
        for (int n = int(random() % 4); n > 0; --n) {
            converted << Q(random() % (int(Q::OnOff) + 1));
            needed.Add(converted.back());
        }
        for (const bool ptKnown : {false, true})
            for (const bool ctKnown : {false, true}) {
                const double pt = ptKnown ? known : missing;
                const double ct = ctKnown ? known : missing;
                const bool each = std::all_of(converted.begin(), converted.end(),
                                              [&](Q quantity) { return ScalingRatiosKnown(quantity, pt, ct); });
                EXPECT_EQ(needed.KnownWith(pt, ct), each) << converted.size() << " quantities";
            }
    }
}

// A command converting by ratios goes when each is usable, is refused when one forms none (a
// secondary of 0, or a primary of 0 where the series takes one as no ratio), whatever the others,
// and otherwise waits; its refusal names each ratio that forms none, the field of 0 and where it
// is set, and whether the meter reported it or the same send writes it.
TEST(ScaledReading, ARatioOfASecondaryOf0RefusesItsCommandsAtOnce)
{
    using S = RatioState;
    const S states[] = {S::NotReported, S::Usable, S::ZeroSecondary, S::ZeroPrimary};
    for (const S pt : states)
        for (const S ct : states)
            for (const bool needPt : {false, true})
                for (const bool needCt : {false, true}) {
                    const QList<RatioReport> needed = NeededRatioReports({needPt, needCt}, pt, ct);
                    const auto forms = [](bool need, S state) { return need && RatioFormsNone(state); };
                    const RatioVerdict expected = forms(needPt, pt) || forms(needCt, ct) ? RatioVerdict::Refuse
                                                  : (needPt && pt == S::NotReported) || (needCt && ct == S::NotReported)
                                                      ? RatioVerdict::Wait
                                                      : RatioVerdict::Convert;
                    EXPECT_EQ(RatioVerdictOf(needed), expected) << int(pt) << int(ct) << needPt << needCt;
                }
    EXPECT_EQ(NoRatioText({PtRatioReport(S::ZeroSecondary), CtRatioReport(S::Usable)}),
              QStringLiteral("The meter reports a PT secondary of 0, which forms no PT ratio: nothing is sent that "
                             "converts by it. It is set as \"PT and CT Ratios, PT2\" on the General settings page."));
    EXPECT_EQ(NoRatioText({CtRatioReport(S::ZeroPrimary, true)}),
              QStringLiteral("The General settings sent before it hold a CT primary of 0, which forms no CT ratio: "
                             "nothing is sent that converts by it. It is set as \"PT and CT Ratios, CT1\" on the "
                             "General settings page."));
}

// A ratio the General write of the same send sets holds over the meter's report, whatever the
// meter held: a usable one written over a secondary of 0 (or before any report) converts, a
// secondary of 0 written over a usable ratio forms none and is named as the General settings'; a
// write that sets no ratio (a field that is no number) leaves the meter's report as it is.
TEST(ScaledReading, TheRatiosTheSameSendWritesHoldOverTheMetersReport)
{
    using S = RatioState;
    const S states[] = {S::NotReported, S::Usable, S::ZeroSecondary, S::ZeroPrimary};
    const std::optional<S> writes[] = {std::nullopt, S::Usable, S::ZeroSecondary, S::ZeroPrimary};
    for (const S meter : states)
        for (const std::optional<S> written : writes) {
            const RatioReport sent = SentRatioReport(PtRatioReport(meter), written);
            EXPECT_EQ(sent.state, written.value_or(meter)) << int(meter) << int(written.value_or(meter));
            EXPECT_EQ(sent.bySend, written && *written != meter) << int(meter) << int(written.value_or(meter));
            EXPECT_EQ(RatioVerdictOf({sent}), RatioVerdictOf({PtRatioReport(written.value_or(meter))}));
        }
    EXPECT_EQ(WrittenRatioState(100, 0), S::ZeroSecondary);
    EXPECT_EQ(WrittenRatioState(0, 0, false), S::ZeroSecondary);
    EXPECT_EQ(WrittenRatioState(0, 5, false), S::ZeroPrimary);
    EXPECT_EQ(WrittenRatioState(0, 5), S::Usable);
    EXPECT_EQ(WrittenRatioState(400, 100), S::Usable);
    EXPECT_EQ(WrittenRatioState(std::nullopt, 100), std::nullopt);
    EXPECT_EQ(WrittenRatioState(400, std::nullopt), std::nullopt);
    EXPECT_EQ(NoRatioText({SentRatioReport(PtRatioReport(S::Usable), S::ZeroSecondary)}),
              QStringLiteral("The General settings sent before it hold a PT secondary of 0, which forms no PT ratio: "
                             "nothing is sent that converts by it. It is set as \"PT and CT Ratios, PT2\" on the "
                             "General settings page."));
}

TEST(ScaledReading, CountersAreSignedOnlyWhereTheMeterSaysSo)
{
    EXPECT_EQ(CounterReading(0xFFFF, 0xFFFE, true), -2.0);
    EXPECT_EQ(CounterReading(0xFFFF, 0xFFFE, false), 4294967294.0);
    EXPECT_EQ(CounterReading(0x0001, 0x0000, true), 65536.0);
}

}  // namespace
