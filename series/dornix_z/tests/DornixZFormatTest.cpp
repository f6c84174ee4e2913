/*
 * Checks the conversions between the meter's 16-bit register words and the texts shown or typed
 * for them, in both directions. Table rows feed raw words and transformer ratios through a
 * DornixZFormat and compare the resulting text; other tests parse typed text back and expect
 * ConversionError where no register value can hold it. The parameter-type test joins both
 * directions by sending a setpoint text back to the word it came from. Number texts depend on the
 * decimal separator, so each test pins a locale before it formats or parses.
 */
#include "foundation/glbMain.h"
#include "series/dornix_z/DornixZFormat.h"
#include "tests/support/PinnedLocale.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

QString Degree() { return DegreeSymbol(); }

// The pair that holds a single's bit pattern, high word first.
std::pair<quint16, quint16> SinglePair(float value)
{
    quint32 bits;
    // Copying the bytes gives the bit pattern without breaking the aliasing rules, as a cast of
    // the float's address would.
    std::memcpy(&bits, &value, sizeof bits);
    // 230.5f has the bits 0x43668000, so the pair is {0x4366, 0x8000}. Swapped halves would read
    // as an unrelated number.
    return {quint16(bits >> 16), quint16(bits & 0xFFFF)};
}

struct FormatRow {
    const char* name;
    double pt;
    double ct;
    // A callable per row lets member and static formatters, with one word or two, share one table.
    // The instance arrives as an argument, so a row never captures one.
    std::function<QString(const DornixZFormat&)> format;
    QString expected;
};

// A word counts fixed steps of its unit and the ratio multiplies it: 2200 tenths of a volt are
// 220.0 V, or 22000 V with a PT ratio of 100. A current of 50000 thousandths with a CT ratio of 20
// is 1000 A. Decimals drop as the value grows, from 5.000 A over 12.34 kVA to 22000 V.
TEST(DornixZFormat, RegisterTextsScaleWithTheRatiosAndChooseDecimalsByMagnitude)
{
    PinnedLocale locale;
    using D = DornixZFormat;
    // Signed quantities take the word as two's complement: 65535 is -1 and gives -0.001 kW, and
    // 64536 is -1000, a power factor of -1.000. Two-word values join high word first: 0xFFFF,
    // 0xFFFF is 4294967295 tenths, and 0x3B9A, 0xCA00 is 1000000000, the count that stands for 100
    // %. One count less must not round up to 100 %. 0x7FC0, 0 is a NaN, which gives an empty text.
    const FormatRow rows[] = {
        {"voltage", 1, 1, [](const D& f) { return f.FormatVoltage(2200); }, "220.0 V"},
        {"voltage x100 has no decimals", 100, 1, [](const D& f) { return f.FormatVoltage(2200); }, "22000 V"},
        {"current", 1, 1, [](const D& f) { return f.FormatCurrent(5000); }, "5.000 A"},
        {"current x20", 1, 20, [](const D& f) { return f.FormatCurrent(50000); }, "1000 A"},
        {"active power is signed", 1, 1, [](const D& f) { return f.FormatActivePower(65535); }, "-0.001 kW"},
        {"reactive power is signed", 1, 1, [](const D& f) { return f.FormatReactivePower(65535); }, "-0.001 kvar"},
        {"apparent power is not", 1, 1, [](const D& f) { return f.FormatApparentPower(12340); }, "12.34 kVA"},
        {"apparent power unsigned", 1, 1, [](const D& f) { return f.FormatApparentPower(65535); }, "65.53 kVA"},
        {"power factor", 1, 1, [](const D& f) { return f.FormatPowerFactor(64536); }, "-1.000"},
        {"frequency", 1, 1, [](const D& f) { return f.FormatFrequency(5000); }, "50.00 Hz"},
        {"percent 100", 1, 1, [](const D& f) { return f.FormatPercent(1000); }, "100 %"},
        {"percent", 1, 1, [](const D& f) { return f.FormatPercent(999); }, "99.9 %"},
        {"percent2 100", 1, 1, [](const D& f) { return f.FormatPercent2(10000); }, "100 %"},
        {"percent2", 1, 1, [](const D& f) { return f.FormatPercent2(1234); }, "12.34 %"},
        {"char code", 1, 1, [](const D& f) { return f.FormatCharCode(76); }, "L"},
        {"char code 0 shows nothing", 1, 1, [](const D& f) { return f.FormatCharCode(0); }, ""},
        {"thousandths", 1, 1, [](const D& f) { return f.FormatThousandths(1414); }, "1.414"},
        {"tenths", 1, 1, [](const D& f) { return f.FormatTenths(25); }, "2.5"},
        {"angle", 1, 1, [](const D&) { return D::FormatAngle(-1205); }, "-120.5 " + Degree()},
        {"alarm delay", 1, 1, [](const D&) { return D::FormatAlarmDelay(25); }, "250"},
        {"voltage setpoint", 100, 1, [](const D& f) { return f.FormatVoltageSetpoint(2300); }, "23000"},
        {"power setpoint signed", 1, 1, [](const D& f) { return f.FormatActivePowerSetpoint(65036); }, "-0.500"},
        {"char code setpoint is the number", 1, 1, [](const D& f) { return f.FormatCharCodeSetpoint(76); }, "76"},
        {"energy unsigned", 1, 1, [](const D&) { return D::FormatEnergyKWh(0xFFFF, 0xFFFF); }, "429496729.5 kWh"},
        {"energy kvarh", 1, 1, [](const D&) { return D::FormatEnergyKvarh(0, 123); }, "12.3 kvarh"},
        {"eligibility 100", 1, 1, [](const D&) { return D::FormatEligibilityRatio(0x3B9A, 0xCA00); }, "100 %"},
        {"eligibility just below", 1, 1, [](const D&) { return D::FormatEligibilityRatio(0x3B9A, 0xC9FF); },
         "99.9999999 %"},
        {"float voltage scaled", 10, 1,
         [](const D& f) {
             // The single already holds volts, so just the PT ratio applies: 230.5 times 10 is
             // 2305.0 V.
             const auto p = SinglePair(230.5f);
             return f.FormatScaledFloatVoltage(p.first, p.second);
         },
         "2305.0 V"},
        {"float current", 1, 2,
         [](const D& f) {
             // Here the CT ratio applies: 2.5 times 2 is 5 A.
             const auto p = SinglePair(2.5f);
             return f.FormatScaledFloatCurrent(p.first, p.second);
         },
         "5.0000 A"},
        {"float percent", 1, 1,
         [](const D&) {
             // The single holds a fraction, not a percentage, so 0.5 has to show as 50.0 %.
             const auto p = SinglePair(0.5f);
             return D::FormatFloatPercent(p.first, p.second);
         },
         "50.0 %"},
        {"float not finite shows nothing", 1, 1, [](const D&) { return D::FormatFloatFrequency(0x7FC0, 0); }, ""},
    };
    for (const FormatRow& row : rows) {
        // A fresh instance per row keeps one row's ratios from leaking into the next.
        DornixZFormat f;
        f.PTRatio = row.pt;
        f.CTRatio = row.ct;
        EXPECT_EQ(row.format(f), row.expected) << row.name;
    }
}

TEST(DornixZFormat, DecimalsFollowTheUsersSeparator)
{
    // A German locale uses the comma, and both directions must agree on it: 2205 shows as 220,5 V,
    // and 230,5 V parses to 2305. The unit may stay in the typed text.
    PinnedLocale locale(QLocale(QLocale::German, QLocale::Germany));
    DornixZFormat f;
    EXPECT_EQ(f.FormatVoltage(2205), QStringLiteral("220,5 V"));
    EXPECT_EQ(f.ParseVoltage(QStringLiteral("230,5 V")), 2305);
}

// The pair is a single that counts milliseconds. With dayCap a full day shows as 24:00:00 and not
// as a day count; without it, 129600000 ms are 36 hours and show as one day and 12 hours.
TEST(DornixZFormat, DurationsCapAtADayOrCountWholeDays)
{
    PinnedLocale locale;
    struct Row {
        float ms;
        bool dayCap;
        const char* expected;
    } rows[] = {
        {86400000.f, true, "24:00:00"},
        {3723000.f, true, "01:02:03"},
        {3723999.f, true, "01:02:03"},  // milliseconds dropped
        {129600000.f, false, "1 Days 12:00:00"},
        {-1000.f, true, ""},            // a corrupted pair has no time to show
    };
    for (const Row& row : rows) {
        const auto p = SinglePair(row.ms);
        // QString treats a null and an empty string as equal, so the row with an empty expectation
        // accepts either.
        EXPECT_EQ(DornixZFormat::FormatDuration(p.first, p.second, row.dayCap), QString::fromLatin1(row.expected))
            << row.ms;
    }
    // The words 0x7F80, 0 are the bits of positive infinity, which has no duration to show and
    // must not reach an integer conversion.
    EXPECT_EQ(DornixZFormat::FormatDuration(0x7F80, 0, false), QString());  // infinity
}

TEST(DornixZFormat, TypedTextsBecomeRegisterValuesRoundedHalfToEven)
{
    PinnedLocale locale;
    DornixZFormat f;
    EXPECT_EQ(f.ParseVoltage(QStringLiteral("230 V")), 2300);
    EXPECT_EQ(f.ParsePowerFactor(QStringLiteral("-0.5")), -500);
    // The same text as a register word: -500 in two's complement is 65536 - 500 = 65036, which is
    // 0xFE0C. ParsePowerFactor returns the signed number, ParseQuantityWord the word to write.
    EXPECT_EQ(f.ParseQuantityWord(ZQuantity::PowerFactor, QStringLiteral("-0.5")), 0xFE0C);
    // Parsing divides by the ratios that formatting multiplies by. 400 kW over 100 times 40 is 0.1
    // kW, or 100 thousandths; 200 A over 40 is 5 A, or 5000 thousandths.
    f.PTRatio = 100;
    f.CTRatio = 40;
    EXPECT_EQ(f.ParsePower(QStringLiteral("400 kW")), 100);
    EXPECT_EQ(f.ParseCurrent(QStringLiteral("200")), 5000);
}

TEST(DornixZFormat, TextsThatDoNotConvertOrDoNotFitAreRefused)
{
    PinnedLocale locale;
    DornixZFormat f;
    // The range rows sit one step outside what the word holds. 6553.6 V would be 65536, one above
    // an unsigned word; -32.769 would be -32769 and 32.768 would be 32768, each one past the
    // signed range. The lambdas capture f by reference, so f is declared before the table.
    struct Row {
        const char* name;
        std::function<void()> parse;
    } rows[] = {
        {"empty", [&] { f.ParseVoltage(QString()); }},
        {"letters inside", [&] { f.ParseVoltage(QStringLiteral("2x3")); }},
        {"two separators", [&] { f.ParseFrequency(QStringLiteral("50.0.1")); }},
        {"no 32-bit form", [&] { f.ParsePercent2(QStringLiteral("1e30")); }},
        {"negative voltage word", [&] { f.ParseQuantityWord(ZQuantity::Voltage, QStringLiteral("-1")); }},
        {"voltage above the word", [&] { f.ParseQuantityWord(ZQuantity::Voltage, QStringLiteral("6553.6")); }},
        {"power below the signed word", [&] { f.ParseParameterWord(14, QStringLiteral("-32.769")); }},
        {"power factor above the signed word", [&] { f.ParseParameterWord(26, QStringLiteral("32.768")); }},
    };
    for (const Row& row : rows)
        EXPECT_THROW(row.parse(), ConversionError) << row.name;

    DornixZFormat zeroRatio;
    // Parsing a voltage divides by the PT ratio, so a ratio of 0 has to be refused like text that
    // does not convert.
    zeroRatio.PTRatio = 0;
    EXPECT_THROW(zeroRatio.ParseVoltage(QStringLiteral("230")), ConversionError);
    // The edges that fit go through.
    EXPECT_EQ(f.ParseQuantityWord(ZQuantity::Voltage, QStringLiteral("6553.5")), 65535);
    // -32.768 is -32768 steps, the lowest signed value, whose word is 0x8000.
    EXPECT_EQ(f.ParseParameterWord(14, QStringLiteral("-32.768")), 0x8000);
}

TEST(DornixZFormat, ParameterTypesNameTheirQuantityAndDispatchItsConversions)
{
    PinnedLocale locale;
    // The rows probe the seams of the type numbering. Each voltage phase takes 34 types, 41 to 74
    // for A: orders 2 to 31, odd, even, crest factor and THFF. Each current phase takes 33, 143 to
    // 175 for A, ending in the K factor. Orders 21, 22, 23 and 31 also check the endings st, nd
    // and rd.
    struct Row {
        int type;
        const char* name;
        quint16 raw;
        const char* withUnit;
        const char* setpoint;
    } rows[] = {
        {0, "Frequency", 5000, "50.00 Hz", "50.00"},
        {8, "Volts LL Average", 4000, "400.0 V", "400.0"},
        {13, "I N", 1500, "1.500 A", "1.500"},
        {17, "Watt Total", 65535, "-0.001 kW", "-0.001"},
        {25, "VA Total", 1000, "1.000 kVA", "1.000"},
        {29, "Pwr Factor Total", 950, "0.950", "0.950"},
        {31, "Unbalance I", 55, "5.5 %", "5.5"},
        {32, "Load Type (Integer)", 76, "L", "76"},
        {36, "THD Volts Average", 321, "3.21 %", "3.21"},
        {41, "2nd Harmonic V A", 150, "1.50 %", "1.50"},
        {60, "21st Harmonic V A", 1, "0.01 %", "0.01"},
        {61, "22nd Harmonic V A", 1, "0.01 %", "0.01"},
        {62, "23rd Harmonic V A", 1, "0.01 %", "0.01"},
        {70, "31st Harmonic V A", 1, "0.01 %", "0.01"},
        {71, "Odd THD V A", 10000, "100 %", "100"},
        {72, "Even THD V A", 10, "0.10 %", "0.10"},
        {73, "Crest Factor V A", 1414, "1.414", "1.414"},
        {74, "THFF V A", 200, "2.00 %", "2.00"},
        {75, "2nd Harmonic V B", 1, "0.01 %", "0.01"},
        {107, "Crest Factor V B", 1000, "1.000", "1.000"},
        {141, "Crest Factor V C", 1000, "1.000", "1.000"},
        {142, "THFF V C", 1, "0.01 %", "0.01"},
        {143, "2nd Harmonic I A", 1, "0.01 %", "0.01"},
        {175, "K Factor I A", 25, "2.5", "2.5"},
        {176, "2nd Harmonic I B", 1, "0.01 %", "0.01"},
        {208, "K Factor I B", 10, "1.0", "1.0"},
        {241, "K Factor I C", 10, "1.0", "1.0"},
        {242, "Pred. Del. Watt Total", 1000, "1.000 kW", "1.000"},
        {245, "Pred. Rec. VAR Total", 1000, "1.000 kvar", "1.000"},
        {246, "Pred. VA Total", 1000, "1.000 kVA", "1.000"},
    };
    DornixZFormat f;
    // The table must be complete before single types are looked up, so a wrong size ends the test
    // here.
    ASSERT_EQ(DornixZFormat::ParameterTypes().size(), DornixZFormat::ParameterTypeCount);
    for (const Row& row : rows) {
        EXPECT_EQ(DornixZFormat::ParameterName(row.type), QString::fromLatin1(row.name)) << row.type;
        EXPECT_EQ(f.FormatParameterWithUnit(row.type, row.raw), QString::fromLatin1(row.withUnit)) << row.type;
        EXPECT_EQ(f.FormatParameter(row.type, row.raw), QString::fromLatin1(row.setpoint)) << row.type;
        // The setpoint text goes back to the word it came from.
        EXPECT_EQ(f.ParseParameterWord(row.type, QString::fromLatin1(row.setpoint)), row.raw) << row.type;
    }
    // 247 is the first number past the last type, 246, and -1 checks the lower bound. For these
    // types parsing gives 0 without looking at the text, so "not a number" does not throw.
    for (int type : {-1, 247, 1000}) {
        // An alarm record's value of a type no table names: the number recorded.
        EXPECT_EQ(f.FormatParameterWithUnit(type, 39361), QStringLiteral("39361")) << type;
        EXPECT_EQ(f.FormatParameter(type, 1), QString()) << type;
        EXPECT_EQ(f.ParseParameter(type, QStringLiteral("not a number")), 0) << type;
        EXPECT_EQ(DornixZFormat::ParameterName(type), QString()) << type;
    }
}

} // namespace
