/*
 * Checks how DornixFormat turns raw register words into display texts and typed texts back into
 * register values. Most tests walk a table of rows: a row supplies the input, and the loop calls
 * the formatter or parser and compares the result with the expected text or number. PT and CT
 * ratios are state on the format object, so tests of scaled quantities build one with Ratios,
 * while the static digit helpers need no object. Texts depend on the decimal separator, so tests
 * that format or parse construct a PinnedLocale first. The last test joins both directions by
 * formatting a value and parsing it again.
 */
#include "series/dornix/DornixFormat.h"

#include "foundation/glbMain.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Takes the PT ratio first and the CT ratio second. Both are plain doubles, so swapped arguments
// would compile and only show up as wrong numbers.
DornixFormat Ratios(double pt, double ct)
{
    DornixFormat format;
    format.PtRatio = pt;
    format.CtRatio = ct;
    return format;
}

struct RegisterCase {
    const char* what;
    // Receives the format as an argument instead of capturing one, so the loop can build a fresh
    // object with the row's own ratios.
    std::function<QString(const DornixFormat&)> format;
    double pt;
    double ct;
    const char* expected;
};

TEST(DornixFormat, RegistersToTextsWithUnits)
{
    // Must be a named local: it lives until the end of the test, whereas an unnamed temporary
    // would be destroyed before the first row runs.
    PinnedLocale locale;
    // Voltage counts tenths and is multiplied by PT: 2305 with PT 100 gives 230.5 * 100 = 23050 V.
    // Current counts thousandths and is multiplied by CT; power uses both, so 1500 with 10 and 20
    // gives 1.5 * 200 = 300.0 kW. The number of decimals depends on the scaled value, not on the
    // raw one. Energy joins two words, high word first: 0x0001 and 0x86A0 make 100000 tenths, or
    // 10000.0 kWh.
    const RegisterCase cases[] = {
        {"voltage 2305", [](const DornixFormat& f) { return f.FormatVoltage(2305); }, 1, 1, "230.5 V"},
        {"voltage scaled past 1000", [](const DornixFormat& f) { return f.FormatVoltage(2305); }, 100, 1, "23050 V"},
        {"voltage at 1000 takes the short form", [](const DornixFormat& f) { return f.FormatVoltage(10000); }, 1, 1, "1000 V"},
        {"voltage just below 1000", [](const DornixFormat& f) { return f.FormatVoltage(9999); }, 1, 1, "999.9 V"},
        {"voltage 0x64 with PT 120000/120", [](const DornixFormat& f) { return f.FormatVoltage(0x64); }, 1000, 1, "10000 V"},
        {"current below 10", [](const DornixFormat& f) { return f.FormatCurrent(9999); }, 1, 1, "9.999 A"},
        {"current at 10", [](const DornixFormat& f) { return f.FormatCurrent(10000); }, 1, 1, "10.00 A"},
        {"current at 100", [](const DornixFormat& f) { return f.FormatCurrent(1000); }, 1, 100, "100.0 A"},
        {"current at 1000", [](const DornixFormat& f) { return f.FormatCurrent(10000); }, 1, 100, "1000 A"},
        {"active power FF38", [](const DornixFormat& f) { return f.FormatActivePower(0xFF38); }, 1, 1, "-0.200 kW"},
        {"active power scaled by both", [](const DornixFormat& f) { return f.FormatActivePower(1500); }, 10, 20, "300.0 kW"},
        {"reactive power FF38", [](const DornixFormat& f) { return f.FormatReactivePower(0xFF38); }, 1, 1, "-0.200 kvar"},
        {"apparent power FF38 is unsigned", [](const DornixFormat& f) { return f.FormatApparentPower(0xFF38); }, 1, 1, "65.34 kVA"},
        {"power factor FC18", [](const DornixFormat& f) { return f.FormatPowerFactor(0xFC18); }, 1, 1, "-1.000"},
        {"power factor is never scaled", [](const DornixFormat& f) { return f.FormatPowerFactor(987); }, 50, 50, "0.987"},
        {"frequency", [](const DornixFormat& f) { return f.FormatFrequency(5002); }, 1, 1, "50.02 Hz"},
        {"percent tenths", [](const DornixFormat& f) { return f.FormatPercent(123); }, 1, 1, "12.3 %"},
        {"percent exactly 100", [](const DornixFormat& f) { return f.FormatPercent(1000); }, 1, 1, "100 %"},
        {"percent2 hundredths", [](const DornixFormat& f) { return f.FormatPercent2(1234); }, 1, 1, "12.34 %"},
        {"percent2 exactly 100", [](const DornixFormat& f) { return f.FormatPercent2(10000); }, 1, 1, "100 %"},
        {"energy 0001,86A0", [](const DornixFormat& f) { return f.FormatEnergyKWh(0x0001, 0x86A0); }, 1, 1, "10000.0 kWh"},
        {"energy is never scaled", [](const DornixFormat& f) { return f.FormatEnergyKvarh(0, 15); }, 100, 100, "1.5 kvarh"},
        {"energy full 32 bits unsigned", [](const DornixFormat& f) { return f.FormatEnergyKWh(0xFFFF, 0xFFFF); }, 1, 1, "429496729.5 kWh"},
        {"thousandths", [](const DornixFormat& f) { return f.FormatThousandths(1414); }, 1, 1, "1.414"},
        {"tenths", [](const DornixFormat& f) { return f.FormatTenths(25); }, 1, 1, "2.5"},
        {"char code", [](const DornixFormat& f) { return f.FormatCharCode('L'); }, 1, 1, "L"},
        {"char code 0 shows nothing", [](const DornixFormat& f) { return f.FormatCharCode(0); }, 1, 1, ""},
        {"char code of a lone surrogate shows nothing", [](const DornixFormat& f) { return f.FormatCharCode(0xD800); }, 1, 1, ""},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.format(Ratios(c.pt, c.ct)), QString::fromUtf8(c.expected));
    }
}

// The temperature word is read as signed 16 bits: 0xFFF6 is -10 tenths, hence -1.0. The angle
// accepts a negative number directly, and 3600 stays 360.0 instead of wrapping to zero.
TEST(DornixFormat, AngleAndTemperatureCarryTheirDegreeSigns)
{
    PinnedLocale locale;
    EXPECT_EQ(DornixFormat::FormatAngle(-1205), QStringLiteral("-120.5 ") + DegreeSymbol());
    EXPECT_EQ(DornixFormat::FormatAngle(3600), QStringLiteral("360.0 ") + DegreeSymbol());
    EXPECT_EQ(DornixFormat::FormatTemperature(253), QStringLiteral("25.3 ") + DegreeCelsius());
    EXPECT_EQ(DornixFormat::FormatTemperature(0xFFF6), QStringLiteral("-1.0 ") + DegreeCelsius());
}

struct DigitsCase {
    // A plain function pointer is enough because the digit helpers are static; they take the
    // already scaled value and return its text without a unit.
    QString (*digits)(double);
    double value;
    const char* expected;
};

TEST(DornixFormat, DigitsFollowTheMagnitudeAndRoundHalvesToEven)
{
    PinnedLocale locale;
    // Power loses one decimal at each of 10, 100 and 1000, judged by absolute value, so -10 gives
    // -10.00. The choice is made before rounding: 99.95 percent rounds to 100.0 and keeps its
    // decimal, while exactly 100 prints as 100. Values such as 0.0625 are exact in binary, so they
    // are true ties and show the rounding rule: 0.062, not 0.063. Large values never switch to
    // exponent form.
    const DigitsCase cases[] = {
        {&DornixFormat::VoltageDigits, -999.94, "-999.9"},
        {&DornixFormat::VoltageDigits, -1000, "-1000"},
        {&DornixFormat::VoltageDigits, 1000.5, "1000"},   // a tie goes to the even neighbour
        {&DornixFormat::VoltageDigits, 1001.5, "1002"},
        {&DornixFormat::PowerDigits, -9.9994, "-9.999"},
        {&DornixFormat::PowerDigits, -10, "-10.00"},
        {&DornixFormat::PowerDigits, 99.5, "99.50"},
        {&DornixFormat::PowerDigits, 999.25, "999.2"},   // exact binary tie
        {&DornixFormat::PowerDigits, 2.5e6, "2500000"},
        {&DornixFormat::CurrentDigits, 0.0625, "0.062"},
        {&DornixFormat::FrequencyDigits, 0.125, "0.12"},
        {&DornixFormat::PercentDigits, 99.95, "100.0"},
        {&DornixFormat::PercentDigits, 100, "100"},
        {&DornixFormat::Percent2Digits, 100, "100"},
        {&DornixFormat::EnergyDigits, 0.25, "0.2"},
        {&DornixFormat::CharCodeDigits, 65, "65"},
        {&DornixFormat::VoltageDigits, std::numeric_limits<double>::quiet_NaN(), ""},
        {&DornixFormat::PowerDigits, std::numeric_limits<double>::infinity(), ""},
    };
    for (const DigitsCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.digits(c.value), QString::fromUtf8(c.expected));
    }
    // A value that is not a number yields no text at all, not a unit standing alone. QString
    // equality treats null and empty as equal, so this does not tell them apart.
    EXPECT_EQ(DornixFormat::VoltageText(std::numeric_limits<double>::quiet_NaN()), QString());
}

TEST(DornixFormat, TextsFollowTheUsersDecimalSeparator)
{
    PinnedLocale locale(QLocale(QLocale::German, QLocale::Germany));
    // Uses the default ratios, which have to leave values unscaled for the texts below to hold.
    DornixFormat format;
    EXPECT_EQ(format.FormatVoltage(2305), QStringLiteral("230,5 V"));
    EXPECT_EQ(format.FormatActivePower(0xFF38), QStringLiteral("-0,200 kW"));
    EXPECT_EQ(format.FormatEnergyKWh(0x0001, 0x86A0), QStringLiteral("10000,0 kWh"));  // no grouping
    // The ok pointer may be omitted; the result alone then cannot tell a typed zero from a text
    // that failed to parse, as the next check shows.
    EXPECT_EQ(format.ParseVoltage(QStringLiteral("230,5 V")), 2305);
    EXPECT_EQ(format.ParsePower(QStringLiteral("1.000 kW")), 0);  // a group separator is no number
}

struct ParameterCase {
    int type;
    quint16 raw;
    const char* withUnit;
    // The same value without its unit. It is empty for a type outside the table, although withUnit
    // still shows the raw number there.
    const char* setpoint;
};

TEST(DornixFormat, ParameterTypesDispatchByConversion)
{
    PinnedLocale locale;
    // Different ratios make a mixed-up scale visible: voltage is multiplied by 2, current by 3 and
    // power by 6. Raw 1500 as a current gives 1.5 * 3 = 4.500, and 0xFF38 as signed power gives
    // -0.2 * 6 = -1.200. For type 22 the same word is unsigned: 65.336 * 6 = 392.016, shown as
    // 392.0.
    const DornixFormat format = Ratios(2, 3);
    const ParameterCase cases[] = {
        {0, 5000, "50.00 Hz", "50.00"},
        {1, 2200, "440.0 V", "440.0"},
        {8, 6000, "1200 V", "1200"},
        {9, 1500, "4.500 A", "4.500"},
        {13, 1500, "4.500 A", "4.500"},
        {14, 0xFF38, "-1.200 kW", "-1.200"},
        {17, 100, "0.600 kW", "0.600"},
        {18, 0xFF38, "-1.200 kvar", "-1.200"},
        {22, 0xFF38, "392.0 kVA", "392.0"},
        {26, 0xFC18, "-1.000", "-1.000"},
        {29, 500, "0.500", "0.500"},
        {30, 1000, "100 %", "100"},
        {31, 25, "2.5 %", "2.5"},
        {32, 100, "0.600 kW", "0.600"},
        {33, 100, "0.600 kvar", "0.600"},
        {34, 100, "0.600 kVA", "0.600"},
        // A type no table names: an alarm record's value is the number recorded.
        {35, 100, "100", ""},
        {40, 39361, "39361", ""},
        {-1, 100, "100", ""},
    };
    for (const ParameterCase& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(format.FormatParameterWithUnit(c.type, c.raw), QString::fromUtf8(c.withUnit));
        EXPECT_EQ(format.FormatParameter(c.type, c.raw), QString::fromUtf8(c.setpoint));
    }
}

TEST(DornixFormat, ParameterTableNamesAndUnits)
{
    // ASSERT stops the test here on a null row, because the following checks dereference the
    // pointer.
    ASSERT_NE(DornixFormat::ParameterType(0), nullptr);
    EXPECT_STREQ(DornixFormat::ParameterType(0)->name, "Frequency");
    // The table's unit carries a leading space and parentheses, ready to append to a name; it
    // differs from the suffix in formatted values.
    EXPECT_STREQ(DornixFormat::ParameterType(0)->unit, " (Hz)");
    EXPECT_STREQ(DornixFormat::ParameterType(13)->name, "I N");
    EXPECT_STREQ(DornixFormat::ParameterType(26)->unit, "");
    EXPECT_STREQ(DornixFormat::ParameterType(34)->name, "VA Demand");
    EXPECT_STREQ(DornixFormat::ParameterType(34)->unit, " (kVA)");
    // The index just past the last row returns null, so callers have to check the pointer before
    // using a type that came from a device or a record.
    EXPECT_EQ(DornixFormat::ParameterType(35), nullptr);
}

struct ParseCase {
    const char* what;
    std::function<qint32(const DornixFormat&, bool*)> parse;
    double pt;
    double ct;
    qint32 expected;
    bool ok;
};

TEST(DornixFormat, TextsToRegisterValues)
{
    PinnedLocale locale;
    // Parsing undoes the scaling and then rounds to a whole count: 230.5 V with PT 100 is 2.305 V,
    // or 23.05 tenths, stored as 23. Power divides by both ratios: -0.2 kW with 2 and 2 gives -200
    // / 4 = -50. Out-of-range numbers saturate at the qint32 limits and still report success, so a
    // true ok does not mean the value fits a 16-bit register.
    const ParseCase cases[] = {
        {"voltage with unit and PT 100", [](const DornixFormat& f, bool* ok) { return f.ParseVoltage(QStringLiteral("230.5 V"), ok); }, 100, 1, 23, true},
        {"voltage unscaled", [](const DornixFormat& f, bool* ok) { return f.ParseVoltage(QStringLiteral(" 230.5 "), ok); }, 1, 1, 2305, true},
        {"current", [](const DornixFormat& f, bool* ok) { return f.ParseCurrent(QStringLiteral("5 A"), ok); }, 1, 20, 250, true},
        {"power by both ratios", [](const DornixFormat& f, bool* ok) { return f.ParsePower(QStringLiteral("-0.2 kW"), ok); }, 2, 2, -50, true},
        {"power factor", [](const DornixFormat& f, bool* ok) { return f.ParsePowerFactor(QStringLiteral("-0.95"), ok); }, 1, 1, -950, true},
        {"frequency", [](const DornixFormat& f, bool* ok) { return f.ParseFrequency(QStringLiteral("49.99 Hz"), ok); }, 1, 1, 4999, true},
        {"percent", [](const DornixFormat& f, bool* ok) { return f.ParsePercent(QStringLiteral("12.3 %"), ok); }, 1, 1, 123, true},
        {"tenths", [](const DornixFormat& f, bool* ok) { return f.ParseTenths(QStringLiteral("1234.5 kWh"), ok); }, 1, 1, 12345, true},
        {"half to even, down", [](const DornixFormat& f, bool* ok) { return f.ParseTenths(QStringLiteral("0.25"), ok); }, 1, 1, 2, true},
        {"half to even, up", [](const DornixFormat& f, bool* ok) { return f.ParseTenths(QStringLiteral("0.75"), ok); }, 1, 1, 8, true},
        {"half to even, negative", [](const DornixFormat& f, bool* ok) { return f.ParsePowerFactor(QStringLiteral("-0.0025"), ok); }, 1, 1, -2, true},
        {"saturates high", [](const DornixFormat& f, bool* ok) { return f.ParseTenths(QStringLiteral("1e12"), ok); }, 1, 1, std::numeric_limits<qint32>::max(), true},
        {"saturates low", [](const DornixFormat& f, bool* ok) { return f.ParseTenths(QStringLiteral("-1e12"), ok); }, 1, 1, std::numeric_limits<qint32>::min(), true},
        {"no number", [](const DornixFormat& f, bool* ok) { return f.ParseVoltage(QStringLiteral("V"), ok); }, 1, 1, 0, false},
        {"empty", [](const DornixFormat& f, bool* ok) { return f.ParseCurrent(QString(), ok); }, 1, 1, 0, false},
        {"letters inside", [](const DornixFormat& f, bool* ok) { return f.ParsePercent(QStringLiteral("1x2"), ok); }, 1, 1, 0, false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as the opposite of the expected flag, so a parser that never writes it fails the
        // row.
        bool ok = !c.ok;
        EXPECT_EQ(c.parse(Ratios(c.pt, c.ct), &ok), c.expected);
        EXPECT_EQ(ok, c.ok);
    }
}

// Unlike ParseCurrent, which rejects an empty text, ParseParameter reads empty or blank text as a
// successful zero. A type outside the table also gives zero with success, whatever the text says.
// Only unreadable text for a known type reports failure.
TEST(DornixFormat, ParseParameterDispatchesAndTreatsEmptyAsZero)
{
    PinnedLocale locale;
    // With ratios 2 and 4, power is divided by 8: 8 kW is 8000 / 8 = 1000. Type 34 keeps a typed
    // minus sign and gives -1000.
    const DornixFormat format = Ratios(2, 4);
    struct {
        int type;
        const char* text;
        qint32 expected;
        bool ok;
    } const cases[] = {
        {0, "50", 5000, true},
        {1, "440", 2200, true},
        {12, "2", 500, true},
        {14, "8 kW", 1000, true},
        {21, "8", 1000, true},
        {25, "8", 1000, true},
        {27, "0.5", 500, true},
        {31, "2.5", 25, true},
        {34, "-8", -1000, true},
        {1, "", 0, true},
        {1, "   ", 0, true},
        {35, "230", 0, true},
        {-3, "230", 0, true},
        {1, "abc", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        bool ok = !c.ok;
        EXPECT_EQ(format.ParseParameter(c.type, QString::fromUtf8(c.text), &ok), c.expected);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(DornixFormat, SetpointsRoundTripThroughTheirTexts)
{
    PinnedLocale locale;
    // Unit ratios keep scaling out of the comparison, so any loss comes from the decimals in the
    // text.
    const DornixFormat format = Ratios(1, 1);
    // The bound keeps every type inside the table, which is why row is dereferenced below without
    // a null check.
    for (int type = 0; type < DornixFormat::ParameterTypeCount; ++type) {
        // 0xFF38 covers the sign: it is -200 for signed conversions and 65336 for the others. It
        // is also the one value here large enough to reach the skips below.
        for (quint16 raw : {quint16(0), quint16(1), quint16(999), quint16(1234), quint16(0xFF38)}) {
            const auto* row = DornixFormat::ParameterType(type);
            // Texts of many digits past the threshold lose decimals; only exact ones come back.
            const QString text = format.FormatParameter(type, raw);
            const qint32 back = format.ParseParameter(type, text);
            // The parser returns a signed 32-bit number, so the raw word is widened the way its
            // conversion reads it before comparing.
            const qint32 expected = DornixFormat::IsSignedConversion(row->conversion) ? qint16(raw) : raw;
            // From 1000 V the text has no decimals: 65336 is 6533.6 V, shown as 6534, which parses
            // back as 65340.
            if (row->conversion == DornixConversion::Voltage && raw >= 10000)
                continue;
            // From 10 the text keeps at most two of the three decimals: 65336 is 65.336, shown as
            // 65.34, and comes back as 65340.
            if ((row->conversion == DornixConversion::Current || row->conversion == DornixConversion::ApparentPower)
                && raw >= 10000)
                continue;
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(back, expected) << "type " << type << " raw " << raw;
        }
    }
}

}  // namespace
