/*
 * Checks the conversion of typed texts to raw register numbers and of registers back to shown
 * texts. A table row pairs a text with the ratios and firmware it is read under, and a shared loop
 * parses it and compares the number or expects a ConversionError. The Parse functions round to the
 * nearest raw number, while the Word functions also refuse a text whose nearest word lies too far
 * from what was typed, and name that word's value. Several tests pin the locale before they read
 * or format a number, since the decimal separator comes from it. The date, schedule, bit and radio
 * button helpers are checked directly, without a device.
 */
#include "series/dornix_vi/DornixVIParse.h"

#include "foundation/glbMain.h"
#include "series/dornix_vi/DornixVIFormat.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QButtonGroup>
#include <QLocale>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Builds a parser for a meter with ratios of 1, so that a case sets just the value it depends on.
// The arguments are positional: a case about firmware has to pass both ratios first, as in
// Device(1, 1, "1.40").
DornixVIParse Device(double pt = 1, double ct = 1, const char* firmware = "3.01", int frequencyOption = 0)
{
    DornixVIParse parse;
    parse.PtRatio = pt;
    parse.CtRatio = ct;
    parse.FirmwareVersion = QString::fromLatin1(firmware);
    parse.FrequencyOption = frequencyOption;
    return parse;
}

using Parser = std::function<qint32(const DornixVIParse&, const QString&)>;

// One row for Check. The device is held by value, so each row parses under its own ratios and
// firmware, and the text is decoded as UTF-8.
struct ParseCase {
    const char* name;
    DornixVIParse device;
    Parser parse;
    const char* text;
    std::optional<qint32> expected;  // nullopt: ConversionError
};

// These wrap member functions that scale by the device's state, so a row can name them like any
// other Parser.
const Parser Voltage = [](const DornixVIParse& p, const QString& t) { return p.ParseVoltage(t); };
const Parser Current = [](const DornixVIParse& p, const QString& t) { return p.ParseCurrent(t); };
const Parser Power = [](const DornixVIParse& p, const QString& t) { return p.ParsePower(t); };
const Parser Frequency = [](const DornixVIParse& p, const QString& t) { return p.ParseFrequency(t); };
// Adapts a static parse function to the Parser signature. The device is ignored, so ratios and
// firmware in such a row have no effect on the result.
Parser Static(qint32 (*f)(const QString&))
{
    return [f](const DornixVIParse&, const QString& t) { return f(t); };
}
// Binds a setpoint's parameter code. The device is still passed on, because the code together with
// ratios and firmware decides the scale.
Parser Parameter(int code)
{
    return [code](const DornixVIParse& p, const QString& t) { return p.ParseParameter(code, t); };
}
// Binds the output type, which alone selects between mA, volts and a plain count; the device plays
// no part.
Parser AnalogOutput(int type)
{
    return [type](const DornixVIParse&, const QString& t) { return DornixVIParse::ParseAnalogOutputValue(type, t); };
}

// Takes the array by reference so that its length is deduced and a table can grow without a count
// to keep in step.
template <size_t N>
void Check(const ParseCase (&cases)[N])
{
    // The EXPECT macros do not end the loop, so one run reports each failing row, and the trace
    // tells which row it was.
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected)
            EXPECT_EQ(c.parse(c.device, QString::fromUtf8(c.text)), *c.expected);
        else
            EXPECT_THROW(c.parse(c.device, QString::fromUtf8(c.text)), ConversionError);
    }
}

// Voltages go in tenths, currents and powers in thousandths, after division by the ratios: 23050 V
// at PT 100 is 230.5 V, so 2305, and 200 kW at PT 10 and CT 20 is 1 kW, so 1000. An exact half
// goes to the even neighbour: 0.0625 A is 62.5 and gives 62, 0.1875 A is 187.5 and gives 188.
TEST(DornixVIParse, NumbersScaleAndRoundHalvesToEven)
{
    PinnedLocale locale;
    // The analog outputs count 4096 at 20 mA or at 5 V. The refused rows cover more than bad
    // syntax: 3000000 in thousandths is 3000000000, above the 2147483647 a qint32 holds, and a
    // ratio of 0 leaves nothing to divide by. "NAN V" must be refused as a text without digits,
    // not read as a floating point NaN.
    const ParseCase cases[] = {
        {"voltage with unit", Device(), Voltage, "230.5 V", 2305},
        {"voltage through PT", Device(100), Voltage, "23050", 2305},
        {"voltage blanks", Device(), Voltage, "  230.5  ", 2305},
        {"negative voltage", Device(), Voltage, "-12.3 V", -123},
        {"current half down to even", Device(), Current, "0.0625", 62},
        {"current half up to even", Device(), Current, "0.1875", 188},
        {"current through CT", Device(1, 200), Current, "1000 A", 5000},
        {"power through PT and CT", Device(10, 20), Power, "200 kW", 1000},
        {"negative power", Device(), Power, "-1.5 kvar", -1500},
        {"frequency hundredths", Device(), Frequency, "50 Hz", 5000},
        {"frequency tenths", Device(1, 1, "3.01", 3), Frequency, "50", 500},
        {"power factor", Device(), Static(DornixVIParse::ParsePowerFactor), "-0.866", -866},
        {"percent", Device(), Static(DornixVIParse::ParsePercent), "12.5 %", 125},
        {"percent2", Device(), Static(DornixVIParse::ParsePercent2), "3.25 %", 325},
        {"tenths", Device(), Static(DornixVIParse::ParseTenths), "10000.5", 100005},
        {"thousandths", Device(), Static(DornixVIParse::ParseThousandths), "1.2345", 1234},
        {"integer rounds", Device(), Static(DornixVIParse::ParseInteger), "2.5", 2},
        {"char code", Device(), Static(DornixVIParse::ParseCharCode), "76", 76},
        {"20 mA", Device(), Static(DornixVIParse::ParseAnalogOutputMA), "20 mA", 4096},
        {"5 V", Device(), Static(DornixVIParse::ParseAnalogOutputVolts), "5 V", 4096},
        {"AO type 1 is mA", Device(), AnalogOutput(1), "20", 4096},
        {"AO type 2 is V", Device(), AnalogOutput(2), "5", 4096},
        {"AO type 7 is the plain count", Device(), AnalogOutput(7), "4660", 4660},
        {"AO type 7 takes a text of no count as 0", Device(), AnalogOutput(7), "abc", 0},
        {"AO type 7 takes an empty text (an older settings file's) as 0", Device(), AnalogOutput(7), "", 0},
        {"empty text", Device(), Voltage, "", std::nullopt},
        {"only a unit", Device(), Voltage, "NAN V", std::nullopt},
        {"letters", Device(), Current, "abc", std::nullopt},
        {"two numbers", Device(), Current, "1 2", std::nullopt},
        {"beyond 32 bits", Device(), Static(DornixVIParse::ParseThousandths), "3000000", std::nullopt},
        {"ratio 0 gives no number", Device(0), Voltage, "230", std::nullopt},
    };
    Check(cases);
}

// With a German locale the comma separates the decimals, so "230,5 V" gives the same 2305 as
// "230.5 V" does in the test above.
TEST(DornixVIParse, ReadsTheUsersDecimalSeparator)
{
    PinnedLocale locale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Device().ParseVoltage(QStringLiteral("230,5 V")), 2305);
}

// The code picks the scale: 5 % is 50 for code 31 (tenths), while 4.5 is 450 for code 36
// (hundredths). Firmware can switch it: code 48 reads "1" as 1000 from 1.40 on and as 1 at 1.39.
TEST(DornixVIParse, ParametersFollowTheirCodeAndFirmware)
{
    PinnedLocale locale;
    // Bad text is treated in two ways. A code with a known quantity throws, as "high" does for
    // code 1, whereas a code without one gives 0. Codes 51 and 52 take a bare whole number, so
    // even a unit is refused there.
    const ParseCase cases[] = {
        {"0 frequency", Device(), Parameter(0), "50.01", 5001},
        {"1 voltage", Device(100), Parameter(1), "23050 V", 2305},
        {"9 current", Device(1, 5), Parameter(9), "5", 1000},
        {"17 watt total", Device(), Parameter(17), "-2 kW", -2000},
        {"25 VA total", Device(), Parameter(25), "2", 2000},
        {"46 var demand", Device(), Parameter(46), "1.5", 1500},
        {"29 power factor", Device(), Parameter(29), "0.9", 900},
        {"31 unbalance", Device(), Parameter(31), "5 %", 50},
        {"32 load type", Device(), Parameter(32), "76", 76},
        {"36 THD", Device(), Parameter(36), "4.5", 450},
        {"41 analog input", Device(), Parameter(41), "1234", 1234},
        {"48 from 1.40", Device(1, 1, "1.40"), Parameter(48), "1", 1000},
        {"48 below 1.40 is the plain register", Device(1, 1, "1.39"), Parameter(48), "1", 1},
        {"60 from 3.01", Device(1, 1, "3.01"), Parameter(60), "1", 1},
        {"60 below 3.01 is the plain register", Device(1, 1, "2.20"), Parameter(60), "4660", 4660},
        {"unknown code is the plain register", Device(), Parameter(80), "65535", 65535},
        // A text that is no number has no register to give back: 0, as an older file's empty one.
        {"unknown code, a fraction", Device(), Parameter(80), "1.5", 0},
        {"unknown code, no number", Device(), Parameter(80), "abc", 0},
        {"unknown code, empty", Device(), Parameter(80), "", 0},
        {"negative code", Device(), Parameter(-1), "1", 1},
        {"bad setpoint", Device(), Parameter(1), "high", std::nullopt},
        {"input state takes no unit", Device(), Parameter(51), "1 V", std::nullopt},
        {"input state no fraction", Device(), Parameter(52), "1.5", std::nullopt},
    };
    Check(cases);
}

// Formatting and parsing must undo each other for as long as both hold the same ratios and
// firmware. At PT 100 and CT 40 the raw 123 of code 1 stands for 1230 V, and that of code 9 for
// 4.92 A; both have to come back as 123.
TEST(DornixVIParse, ParsedSetpointsFormatBackToTheSameText)
{
    PinnedLocale locale;
    DornixVIFormat format;
    format.PtRatio = 100;
    format.CtRatio = 40;
    format.FirmwareVersion = QStringLiteral("3.01");
    const DornixVIParse parse = Device(100, 40);
    // The list mixes codes scaled by PT, by CT and by both with unscaled ones and with 80, which
    // falls back to the plain register.
    for (int code : {0, 1, 9, 17, 26, 30, 32, 33, 41, 48, 80, 99}) {
        SCOPED_TRACE(code);
        const QString shown = format.FormatParameter(code, 123);
        EXPECT_EQ(parse.ParseParameter(code, shown), 123) << shown.toStdString();
    }
}

// A setpoint the ratios scale goes as the nearest word only where that lies within half a unit of
// the typed text's last digit; further off it is refused naming the field and the nearest value.
TEST(DornixVIParse, ARatioScaledSetpointGoesOnlyWithinThePrecisionTyped)
{
    PinnedLocale locale;
    // At CT 30, "100" is 3333.3 and goes as 3333, which is 99.99 A: 0.01 off, within the 0.5 that
    // a whole number allows. "100.005" allows just 0.0005, but its nearest word 3334 is 100.02 A,
    // so it is refused. An exponent sets the last digit's worth too: "2.3e4" is typed to
    // thousands. At ratios of 1000 and 10000 one power step is 10000, so "1915" rounds to word 0
    // and is refused with "0.000".
    const struct {
        const char* name;
        DornixVIParse device;
        int code;
        const char* text;
        int word;             // -1: refused
        const char* nearest;  // named by the refusal
    } rows[] = {
        {"current at CT 150/5, the nearest within the digit", Device(1, 30), 9, "100", 3333, ""},
        {"current at CT 150/5, as shown", Device(1, 30), 9, "99.99", 3333, ""},
        {"current at CT 150/5, a digit finer than a step", Device(1, 30), 9, "100.005", -1, "100.02"},
        {"voltage at PT 10000/100, on a step", Device(100), 1, "23050", 2305, ""},
        {"voltage at PT 10000/100, between steps", Device(100), 1, "23055", -1, "23060"},
        {"voltage at PT 10000/100, typed to a thousand", Device(100), 1, "2.3e4", 2300, ""},
        {"power at large ratios below half a step", Device(1000, 10000), 17, "1915", -1, "0.000"},
        {"power at large ratios, typed to ten thousands", Device(1000, 10000), 17, "1e4", 1, ""},
        {"frequency on its hundredths", Device(1000, 1000), 0, "50.01", 5001, ""},
        {"frequency between its hundredths", Device(1000, 1000), 0, "50.005", -1, "50.00"},
        {"a code no quantity names is the plain number", Device(1000, 1000), 80, "14", 14, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both outcomes are checked in either direction. A word that comes back where -1 is
        // expected fails the comparison, since a word lies between 0 and 65535, and a refusal
        // where a word is expected fails in the handler.
        try {
            const WireWord word = row.device.ParameterWord(row.code, QString::fromLatin1(row.text), "Setpoint 1");
            EXPECT_EQ(int(word.bits()), row.word) << "not refused";
        } catch (const ConversionError& error) {
            EXPECT_EQ(row.word, -1) << error.message().toStdString();
            EXPECT_EQ(error.message(), QStringLiteral("'%1' is not a value the meter holds for Setpoint 1: the nearest is %2")
                                           .arg(QLatin1String(row.text), QLatin1String(row.nearest)));
        }
    }
}

// A delay goes in the register's tens of milliseconds: only a step, another refused naming the
// nearest step (not sent as the step it rounds to).
TEST(DornixVIParse, AlarmDelaysGoOnlyAsTensOfMilliseconds)
{
    // One step is 10 ms: "255" is 25.5 steps and rounds to 26, hence the 260 named, and "12.5" is
    // 1.25 steps, hence 10. The range ends at 655350, which is word 65535. The next step, 655360,
    // has no word, so its refusal names no nearest value.
    const struct {
        const char* text;
        int word;             // -1: refused
        const char* refusal;  // the text after "... for Delay 1"
    } cases[] = {
        {"250", 25, ""}, {"1000 ms", 100, ""}, {"0", 0, ""}, {"655350", 65535, ""},
        {"255", -1, ": the nearest is 260"}, {"244", -1, ": the nearest is 240"}, {"1004", -1, ": the nearest is 1000"},
        {"1006", -1, ": the nearest is 1010"}, {"12.5", -1, ": the nearest is 10"}, {"655360", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            EXPECT_EQ(int(DornixVIParse::AlarmDelayWord(QString::fromLatin1(c.text), "Delay 1").bits()), c.word);
        } catch (const ConversionError& error) {
            EXPECT_EQ(c.word, -1) << error.message().toStdString();
            // An empty refusal in a refused row selects the out of range message; otherwise the
            // row's text completes the message naming the nearest step.
            EXPECT_EQ(error.message(), *c.refusal ? QStringLiteral("'%1' is not a value the meter holds for Delay 1%2").arg(c.text, c.refusal)
                                                  : QStringLiteral("'%1' is out of range for Delay 1").arg(c.text));
        }
    }
}

// Each register packs two bytes, high byte first: 0x1803 is year 24 and month 3, 0x0508 is day 5
// and hour 8, 0x1E07 is minute 30 and second 7. The day shares its register with the hour, so both
// the date and the time need the middle one.
TEST(DornixVIParse, PackedDatesAndTimes)
{
    EXPECT_EQ(DornixVIParse::FormatRegisterDate(0x1803, 0x0508), QStringLiteral("2024-03-05"));
    EXPECT_EQ(DornixVIParse::FormatRegisterTime(0x0508, 0x1E07), QStringLiteral("08:30:07"));
    EXPECT_EQ(DornixVIParse::FormatRegisterTimestamp(0x1803, 0x0508, 0x1E07), QStringLiteral("2024-03-05 08:30:07"));
    // Month 13 (0x0D) and minute 60 (0x3C) do not exist. The text form answers with a fixed
    // placeholder timestamp, while RegistersToDate below answers with a null QDate.
    EXPECT_EQ(DornixVIParse::FormatRegisterTimestamp(0x180D, 0x0508, 0x3C00), QStringLiteral("0001-01-01 00:00:00"));
    EXPECT_EQ(DornixVIFormat::RegistersToDate(0x180D, 0x0100), QDate());
    // 0x1D is day 29, valid here because 2024 is a leap year; the hour in the low byte (0x0A) must
    // not disturb the date.
    EXPECT_EQ(DornixVIFormat::RegistersToDate(0x1802, 0x1D0A), QDate(2024, 2, 29));
}

// The order is month, day, year, with month and day padded to two digits on output. Days are
// checked against the calendar, so February 30 throws, as do a missing year and an empty text.
TEST(DornixVIParse, USDates)
{
    EXPECT_EQ(DornixVIParse::ParseUSDate(QStringLiteral("12/25/2024")), QDate(2024, 12, 25));
    EXPECT_EQ(DornixVIParse::FormatUSDate(QDate(2024, 3, 5)), QStringLiteral("03/05/2024"));
    for (const char* bad : {"02/30/2024", "13/01/2024", "ab/01/2024", "01/01/", "", "00/10/2024"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(DornixVIParse::ParseUSDate(QString::fromLatin1(bad)), ConversionError);
    }
}

// Dashes, slashes, colons and inner blanks all separate fields, and a one-digit field gets a
// leading zero. An empty field becomes a single 0, not two: "1--2" gives 01, 0 and 02, so "01002",
// and an empty text gives "0".
TEST(DornixVIParse, EntryTextsNormalizeToTwoDigitFields)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"2024-3-5", "20240305"}, {"8:30", "0830"}, {"12/5", "1205"}, {"1-2-3", "010203"}, {"03-15 02", "031502"},
        {"  9:5  ", "0905"}, {"1--2", "01002"}, {"7", "07"}, {"", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DornixVIParse::NormalizeDateTimeText(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected));
    }
}

// The request text is a list of hex bytes, each led by a comma. A schedule has seven words of two
// bytes, high byte first, so 300 (0x012C) becomes ",01,2C", and numbers missing at the end are
// filled with zero words.
TEST(DornixVIParse, EntryTextsToRequestWords)
{
    const QString field = QStringLiteral("Zone1WeekSchedule");
    EXPECT_EQ(DornixVIParse::CommaTextToWords(QStringLiteral("1,2,3"), field),
              QStringLiteral(",00,01,00,02,00,03,00,00,00,00,00,00,00,00"));
    // A number left out goes as 0.
    EXPECT_EQ(DornixVIParse::CommaTextToWords(QStringLiteral("1, ,300,4,5,6,7"), field),
              QStringLiteral(",00,01,00,00,01,2C,00,04,00,05,00,06,00,07"));
    // Digits are taken in pairs, each sent as a word: 08, 30, 12 and 14 become 0x0008, 0x001E,
    // 0x000C and 0x000E.
    EXPECT_EQ(DornixVIParse::DayTimeTextToWords(QStringLiteral("08301214"), field), QStringLiteral(",00,08,00,1E,00,0C,00,0E"));
    // Here each part takes a single byte, not a word: month 12 is 0C, day 25 is 19, and the year
    // 2024 goes as 24, which is 18.
    EXPECT_EQ(DornixVIParse::HolidayDateTextToBytes(QStringLiteral("12252024"), field), QStringLiteral(",0C,19,18"));
    // Four digits fill just two of the four pairs, so the text is refused and not padded.
    EXPECT_THROW(DornixVIParse::DayTimeTextToWords(QStringLiteral("0830"), field), ConversionError);
    // A number its word cannot hold is refused naming the field, not cut to its low bits; a text
    // that is no number, or more than seven, is refused, not sent as 0 or cut after seven.
    for (const char* text : {"1,70000", "-1", "1,x,300", "12 x", "1,2,3,4,5,6,7,8"}) {
        SCOPED_TRACE(text);
        try {
            DornixVIParse::CommaTextToWords(QLatin1String(text), field);
            ADD_FAILURE() << "not refused";
        } catch (const ConversionError& error) {
            EXPECT_TRUE(error.message().contains(field)) << error.message().toStdString();
        }
    }
    // The text has the full eight characters, so it is the sign in the month's pair that has to be
    // refused.
    EXPECT_THROW(DornixVIParse::HolidayDateTextToBytes(QStringLiteral("-1252024"), field), ConversionError);
}

// Bits above the low sixteen are dropped: 0x1FFFF has seventeen bits set and still gives sixteen
// ones.
TEST(DornixVIParse, RegisterBits)
{
    EXPECT_EQ(DornixVIParse::FormatBits16(0x8001), QStringLiteral("1000000000000001"));
    EXPECT_EQ(DornixVIParse::FormatBits16(0x1FFFF), QStringLiteral("1111111111111111"));
}

// The pair reads as 0 for the first button, 1 for the second and -1 while neither is checked.
// QRadioButton is a widget, so the test needs a running QApplication.
TEST(DornixVIParse, RadioPairs)
{
    // The group is exclusive by default, so checking one button unchecks the other.
    QButtonGroup group;
    QRadioButton first, second;
    group.addButton(&first);
    group.addButton(&second);
    EXPECT_EQ(DornixVIParse::GetRadioPair(&first, &second), -1);
    // A value of 2 selects the second button too, and reads back as 1, not as 2.
    DornixVIParse::SetRadioPair(2, &first, &second);
    EXPECT_TRUE(second.isChecked());
    EXPECT_EQ(DornixVIParse::GetRadioPair(&first, &second), 1);
    // With -1 the selection stays as it was, on the second button.
    DornixVIParse::SetRadioPair(-1, &first, &second);
    EXPECT_TRUE(second.isChecked());
    DornixVIParse::SetRadioPair(0, &first, &second);
    EXPECT_TRUE(first.isChecked());
    EXPECT_EQ(DornixVIParse::GetRadioPair(&first, &second), 0);
}

}  // namespace

// A curve point in mA or V goes as the nearest count where that lies within the precision typed,
// and every text the page shows for a count goes back as that count; further off it is refused
// naming the nearest as the page shows it.
TEST(DornixVIParse, AnAnalogOutputPointGoesAsTypedOrIsRefusedNamingTheNearest)
{
    PinnedLocale locale;
    // Types 0 and 1 are mA at 204.8 counts each, types 2 and 3 are volts at 819.2. "4.5" is 921.6
    // and goes as 922, really 4.502 mA, which one typed decimal allows; "4.5001" reaches the same
    // count but is refused, being 0.0019 off where 0.00005 is allowed.
    const struct {
        int type;
        const char* text;
        int count;  // -1: refused
        const char* nearest;
    } rows[] = {
        {0, "4.5", 922, ""},         {0, "20", 4096, ""},          {0, "50.000", 10240, ""},
        {0, "50.0004", -1, "50.000"}, {0, "4.5001", -1, "4.502"},   {1, "12.3456", -1, "12.344"},
        {2, "5", 4096, ""},          {3, "2.5", 2048, ""},         {2, "1.00001", -1, "1.000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            const WireWord word = DornixVIParse::AnalogOutputWord(row.type, QLatin1String(row.text), "AO 1 Output Point 1");
            EXPECT_EQ(int(word.bits()), row.count);
        } catch (const ConversionError& error) {
            EXPECT_EQ(row.count, -1) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QLatin1String("AO 1 Output Point 1"))) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QLatin1String(row.nearest))) << error.message().toStdString();
        }
    }
    // Every count's text, as the page shows it, goes back as that count.
    DornixVIFormat format;
    // The text can lead back to its count because a step, about 0.0049 mA or 0.0012 V, is wider
    // than the 0.001 that three decimals resolve. Stepping by 7 samples the range up to 65534, and
    // the ASSERT stops at the first mismatch instead of reporting thousands.
    for (int type = 0; type <= 3; ++type)
        for (int count = 0; count <= 0xFFFF; count += 7)
            ASSERT_EQ(int(DornixVIParse::AnalogOutputWord(type, format.FormatAnalogOutputValue(type, count), "P").bits()), count)
                << type << " " << count;
}

// A curve point or setpoint typed with no number in it is refused quoting it as typed.
TEST(DornixVIParse, ATextOfNoNumberIsRefusedQuotingItAsTyped)
{
    PinnedLocale locale;
    const DornixVIParse device = Device(1, 30);
    // Outer blanks are dropped before quoting, so " . " appears as '.', but a sign stays, as in
    // '-x'. A delay is worded as "a valid number", the others as "a valid floating point value".
    const struct {
        const char* text;
        std::function<WireWord(const QString&)> word;
        const char* refusal;
    } rows[] = {
        {"x", [&](const QString& t) { return device.AnalogOutputWord(0, t, "AO 1 Output Point 1"); },
         "'x' is not a valid floating point value for AO 1 Output Point 1"},
        {"-x", [&](const QString& t) { return device.AnalogOutputWord(2, t, "AO 1 Output Point 1"); },
         "'-x' is not a valid floating point value for AO 1 Output Point 1"},
        {" . ", [&](const QString& t) { return device.ParameterWord(9, t, "Setpoint 1"); },
         "'.' is not a valid floating point value for Setpoint 1"},
        {"soon", [&](const QString& t) { return DornixVIParse::AlarmDelayWord(t, "Delay 1"); },
         "'soon' is not a valid number for Delay 1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            // The returned word is discarded, since the refusal alone counts; reaching the next
            // line is the failure.
            row.word(QLatin1String(row.text));
            ADD_FAILURE() << "not refused";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.message(), QLatin1String(row.refusal));
        }
    }
}
