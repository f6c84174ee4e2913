/*
 * Checks how DornixTNFormat turns meter registers into display texts and typed texts back into
 * registers. Device builds a formatter from ratios and a firmware text, and those four fields
 * decide the scaling, the sign of energies and which parameter coding applies. Many checks are
 * rows of a label, a lambda and an expected text that ExpectTexts runs in turn; the parser and
 * parameter tests keep their own row types because they compare numbers or call two methods per
 * row. Tests on scaled numbers set up a PinnedLocale before formatting, since decimal marks depend
 * on the locale.
 */
#include "series/dornix_n/DornixTNFormat.h"

#include "foundation/glbMain.h"
#include "device/DateTimeEntry.h"
#include "device/EntryCheck.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>

namespace {

using F = DornixTNFormat;

// Ratios of 1 leave only the fixed register scaling, so a test names just the ratio it is about.
// The default firmware 3.01 is the first one tested with signed energies.
F Device(double pt = 1, double ct = 1, const char* firmware = "3.01", double neutral = 1)
{
    F format;
    format.PTRatio = pt;
    format.CTRatio = ct;
    format.NeutralCTRatio = neutral;
    format.FirmwareVersion = QString::fromLatin1(firmware);
    return format;
}

// A single occupies two registers, high word first. 230.5f has the bits 0x43668000, so High gives
// 0x4366 and Low gives 0x8000.
quint16 High(float value) { return std::bit_cast<quint32>(value) >> 16; }
quint16 Low(float value) { return std::bit_cast<quint32>(value) & 0xFFFF; }

struct TextCase {
    const char* what;
    // Called only when the row's turn comes, so the formatting runs inside ExpectTexts and a
    // mismatch is reported with the row's label.
    std::function<QString()> text;
    QString expected;
};

// Uses EXPECT rather than ASSERT, so one wrong text does not hide the rows after it.
void ExpectTexts(const std::initializer_list<TextCase>& cases)
{
    for (const TextCase& c : cases)
        EXPECT_EQ(c.text(), c.expected) << c.what;
}

TEST(DornixTNFormat, DigitRulesStepAtEachMagnitude)
{
    PinnedLocale locale;
    ExpectTexts({
        {"voltage below 1000", [] { return F::VoltageDigits(999.94); }, "999.9"},
        {"voltage 1000", [] { return F::VoltageDigits(-1000); }, "-1000"},
        {"current below 10", [] { return F::CurrentDigits(9.9994); }, "9.999"},
        {"current 10", [] { return F::CurrentDigits(10); }, "10.00"},
        {"current 100", [] { return F::CurrentDigits(100); }, "100.0"},
        {"current 1000", [] { return F::CurrentDigits(1000); }, "1000"},
        {"power negative", [] { return F::PowerDigits(-10); }, "-10.00"},
        {"power factor", [] { return F::PowerFactorDigits(-0.5); }, "-0.500"},
        {"frequency tie", [] { return F::FrequencyDigits(0.125); }, "0.12"},
        {"percent 100", [] { return F::PercentDigits(100); }, "100"},
        {"percent 99.9", [] { return F::PercentDigits(99.9); }, "99.9"},
        {"percent2 100", [] { return F::Percent2Digits(100); }, "100"},
        {"percent2", [] { return F::Percent2Digits(99.99); }, "99.99"},
        {"energy", [] { return F::EnergyDigits(12.25); }, "12.2"},
        {"fine energy", [] { return F::FineEnergyDigits(1.5); }, "1.500"},
        {"char code", [] { return F::CharCodeText(0x141); }, "A"},
        {"char code zero", [] { return F::CharCodeText(0); }, ""},
    });
}

// Voltages count tenths times PT, currents thousandths times CT, powers thousandths times both:
// 1000 with PT 10 and CT 20 is 1 x 200 = 200.0 kvar. Neutral current uses its own ratio, so CT 40
// must not show in 10.00 A. 0xFFF6 is -10 as active power but 65526 as apparent power. Energy
// words 0xFFFF, 0xFFFF are 4294967295 tenths below 3.01 and -1 tenth from 3.01 on, while fine
// energy is signed even at 2.10.
TEST(DornixTNFormat, RegistersScaleByTheRatios)
{
    PinnedLocale locale;
    ExpectTexts({
        {"voltage unscaled", [] { return Device().FormatVoltage(2300); }, "230.0 V"},
        {"voltage PT 100", [] { return Device(100).FormatVoltage(2300); }, "23000 V"},
        {"current unscaled", [] { return Device().FormatCurrent(5000); }, "5.000 A"},
        {"current CT 40", [] { return Device(1, 40).FormatCurrent(5000); }, "200.0 A"},
        {"current CT 1000", [] { return Device(1, 1000).FormatCurrent(5000); }, "5000 A"},
        {"neutral current", [] { return Device(1, 40, "3.01", 2).FormatNeutralCurrent(5000); }, "10.00 A"},
        {"active power signed", [] { return Device().FormatActivePower(0xFFF6); }, "-0.010 kW"},
        {"reactive power PT x CT", [] { return Device(10, 20).FormatReactivePower(1000); }, "200.0 kvar"},
        {"apparent power unsigned", [] { return Device().FormatApparentPower(0xFFF6); }, "65.53 kVA"},
        {"power factor", [] { return Device().FormatPowerFactor(0xFE0C); }, "-0.500"},
        {"frequency", [] { return Device().FormatFrequency(5000); }, "50.00 Hz"},
        {"percent 100", [] { return Device().FormatPercent(1000); }, "100 %"},
        {"percent 99.9", [] { return Device().FormatPercent(999); }, "99.9 %"},
        {"percent2 100", [] { return Device().FormatPercent2(10000); }, "100 %"},
        {"thousandths", [] { return Device().FormatThousandths(1234); }, "1.234"},
        {"tenths", [] { return Device().FormatTenths(1234); }, "123.4"},
        {"angle", [] { return Device().FormatAngle(1800); }, QStringLiteral("180.0 ") + DegreeSymbol()},
        {"energy below 3.01", [] { return Device(1, 1, "2.10").FormatEnergyKWh(0xFFFF, 0xFFFF); }, "429496729.5 kWh"},
        {"energy from 3.01", [] { return Device(1, 1, "3.01").FormatEnergyKWh(0xFFFF, 0xFFFF); }, "-0.1 kWh"},
        {"energy before identity", [] { return Device(1, 1, "").FormatEnergyKvarh(0, 10); }, "1.0 kvarh"},
        {"fine energy signed", [] { return Device(1, 1, "2.10").FormatFineEnergyKVAh(0xFFFF, 0xFFFF); }, "-0.001 kVAh"},
        {"setpoint voltage", [] { return Device(100).FormatVoltageSetpoint(2300); }, "23000"},
        {"setpoint current", [] { return Device(1, 40).FormatCurrentSetpoint(5000); }, "200.0"},
        {"setpoint active power", [] { return Device().FormatActivePowerSetpoint(0xFFF6); }, "-0.010"},
        {"setpoint percent", [] { return Device().FormatPercentSetpoint(1000); }, "100"},
    });
}

TEST(DornixTNFormat, SinglesAreUnscaledAndEmptyWhenNotFinite)
{
    PinnedLocale locale;
    // Ratios other than 1 make the point here: 230.5 must come out as 230.5 V, not multiplied by
    // 100.
    const F f = Device(100, 40);
    // 0x7FC00000 is a quiet NaN. It must give an empty text with no unit left standing.
    EXPECT_EQ(f.FormatFloatVoltage(0x7FC0, 0x0000), "");
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(f.FormatFloatCurrent(High(inf), Low(inf)), "");
    EXPECT_EQ(f.FormatFloatVoltage(High(230.5f), Low(230.5f)), "230.5 V");
    // Power singles hold the base unit and are divided by 1000 for the kilo unit; percent singles
    // hold a fraction, so 0.5 shows as 50.0 %.
    EXPECT_EQ(f.FormatFloatActivePower(High(1500.f), Low(1500.f)), "1.500 kW");
    EXPECT_EQ(f.FormatFloatPercent(High(0.5f), Low(0.5f)), "50.0 %");
    EXPECT_EQ(f.FormatFloatFrequency(High(50.f), Low(50.f)), "50.00 Hz");
    EXPECT_EQ(f.FormatFloatCharCode(High(66.f), Low(66.f)), "B");
}

// Parsing undoes the register scaling and ignores a trailing unit: 200.0 A at CT 40 is 5 A, or
// 5000 thousandths. 50.125 and 50.375 are exact in binary, so they give the true halves 5012.5 and
// 5037.5, which round to the even 5012 and 5038.
TEST(DornixTNFormat, ParsersScaleBackAndRoundHalvesToEven)
{
    PinnedLocale locale;
    struct Case {
        const char* what;
        std::function<qint32()> parse;
        // Signed 32 bits, so a power factor of -0.5 is expected as -500 and not as its register
        // pattern 0xFE0C.
        qint32 expected;
    };
    const Case cases[] = {
        {"frequency half down", [] { return F::ParseFrequency("50.125 Hz"); }, 5012},
        {"frequency half up", [] { return F::ParseFrequency("50.375 Hz"); }, 5038},
        {"voltage PT 100", [] { return Device(100).ParseVoltage("23000 V"); }, 2300},
        {"current CT 40", [] { return Device(1, 40).ParseCurrent("200.0 A"); }, 5000},
        {"neutral current", [] { return Device(1, 40, "3.01", 2).ParseNeutralCurrent("10"); }, 5000},
        {"power PT x CT", [] { return Device(10, 20).ParsePower("200"); }, 1000},
        {"power factor", [] { return F::ParsePowerFactor("-0.5"); }, -500},
        {"percent", [] { return F::ParsePercent("99.9 %"); }, 999},
        {"percent2", [] { return F::ParsePercent2("12.34"); }, 1234},
        {"tenths", [] { return F::ParseTenths("230.5"); }, 2305},
        {"thousandths", [] { return F::ParseThousandths("0.5"); }, 500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parse(), c.expected) << c.what;
    EXPECT_EQ(F::FormatAlarmDelay(3), "900");
    // The quantity parsers refuse a text without a number, and one whose scaled value is far
    // beyond 32 bits, instead of returning some register value. ParseParameter is more lenient for
    // codes without a quantity.
    EXPECT_THROW(F::ParseFrequency(""), ConversionError);
    EXPECT_THROW(F::ParseFrequency("Hz"), ConversionError);
    EXPECT_THROW(F::ParseThousandths("1e30"), ConversionError);
}

TEST(DornixTNFormat, EveryFormattedSetpointReadsBackToItsRegister)
{
    // German writes a decimal comma, so the round trip fails if formatting and parsing do not
    // agree on the locale.
    PinnedLocale locale(QLocale(QLocale::German, QLocale::Germany));
    // Three different ratios reveal a quantity that is scaled by one ratio on the way out and by
    // another on the way back.
    const F f = Device(3, 7, "3.01", 2);
    // The values stay below 0x8000, so signed and unsigned quantities both read them as positive.
    // As a power, 1234 x 0.001 x 21 is 25.914, shown with two decimals as 25,91; read back that is
    // 1233.8, which rounds to 1234 again.
    for (int code = 0; code <= 52; ++code)
        for (int value : {0, 1, 1234, 30000}) {
            const QString text = f.FormatParameter(code, value);
            // A code no quantity stands for shows the register's number, which goes back as it is.
            if (f.NewCodeQuantity(code) == DornixTNQuantity::None) {
                EXPECT_EQ(text, QString::number(value)) << code;
                EXPECT_EQ(f.ParseParameter(code, text), value) << code;
                continue;
            }
            // The scaled texts lose digits; read back they land on the register or next to it.
            EXPECT_NEAR(f.ParseParameter(code, text) & 0xFFFF, value, 6) << code << " " << text.toStdString();
        }
}

TEST(DornixTNFormat, ParameterCodesFollowTheFirmwaresCoding)
{
    PinnedLocale locale;
    const F old = Device(1, 1, "2.10");
    const F now = Device(1, 1, "3.12");
    struct Case {
        const F* format;
        int code;
        int value;
        const char* setpoint;
        // Null skips the unit check for a row. The angle needs this because its expected text is
        // put together with DegreeSymbol() and cannot be a plain literal; it is checked after the
        // loop.
        const char* withUnit;  // always the new coding
    };
    const Case cases[] = {
        {&old, 0, 5000, "50.00", "5000"},  // no quantity in the new coding: the number recorded
        {&old, 6, 2300, "230.0", "230.0 V"},
        {&old, 30, 5000, "5.000", "5.000"},     // old current, new power factor with unit
        {&old, 24, 999, "99.9", "0.999 kvar"},  // old percent, new reactive power
        {&old, 35, 1, "1", "0.001 kW"},
        {&now, 1, 5000, "50.00", "50.00 Hz"},
        {&now, 13, 5000, "5.000", "5.000 A"},
        {&now, 45, 9999, "99.99", "99.99 %"},
        {&now, 51, 1800, "1800", nullptr},
        {&now, 0, 1, "1", "1"},
        {&now, 52, 39361, "39361", "39361"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.format->FormatParameter(c.code, c.value), c.setpoint) << c.code;
        if (c.withUnit) {
            EXPECT_EQ(c.format->FormatParameterWithUnit(c.code, c.value), c.withUnit) << c.code;
        }
    }
    // Code 51 is scaled only in the text with a unit. Its setpoint is the bare register number, so
    // 1800 goes back as 1800 and a fraction such as 18.5 is refused.
    EXPECT_EQ(now.FormatParameterWithUnit(51, 1800), QStringLiteral("180.0 ") + DegreeSymbol());
    EXPECT_EQ(now.ParseParameter(51, "1800"), 1800);
    EXPECT_THROW(now.ParseParameter(51, "18.5"), ConversionError);
    // The old coding scales code 0 as a frequency, with halves going to even: 5012.5 becomes 5012.
    // Under the new coding the same code has no quantity.
    EXPECT_EQ(old.ParseParameter(0, "50.125"), 5012);
    EXPECT_EQ(old.ParseParameter(99, "77"), 77);
    // A text that is no number goes as 0 where no quantity is named: an older file's empty one too.
    EXPECT_EQ(old.ParseParameter(99, "x"), 0);
    EXPECT_EQ(now.ParseParameter(0, ""), 0);
}

// Normalizing pads each number to two digits and drops the separators. Holiday bytes are month,
// day and year within the century in hex: 12252024 gives 0C, 19, 18. Register dates pack one part
// per byte, so 0x1803, 0x0700 is year 24, month 3, day 7, and a register time starts in the low
// byte of its first word. Pickers instead give each part a whole word, which lets the year stay
// complete: 2024 is 07,E8.
TEST(DornixTNFormat, DateTimeAndEntryTexts)
{
    ExpectTexts({
        {"normalize", [] { return F::NormalizeDateTimeText("2024-3-7 8:05"); }, "202403070805"},
        {"normalize short", [] { return F::NormalizeDateTimeText("5-6 7:08"); }, "05060708"},
        {"normalize slashes", [] { return F::NormalizeDateTimeText("12/25/2024"); }, "12252024"},
        {"day time words", [] { return WordsToQueryBytes(DayTimeWords("01 00:00:00", "BalanceTime")); }, ",00,01,00,00,00,00,00,00"},
        {"holiday bytes", [] { return F::HolidayDateTextToBytes("12252024", "ActualDate1"); }, ",0C,19,18"},
        {"unset holiday", [] { return F::HolidayDateTextToBytes("00000000", "ActualDate1"); }, ",00,00,00"},
        {"register date", [] { return F::FormatRegisterDate(0x1803, 0x0700); }, "2024-03-07"},
        {"register time", [] { return F::FormatRegisterTime(0x000D, 0x0509); }, "13:05:09"},
        {"register US date", [] { return F::FormatRegisterUSDate(0x0307, 0x1800); }, "03/07/2024"},
        {"season", [] { return F::FormatSeasonEntry(3, 15, 2); }, "03-15 02"},
        {"season wide month", [] { return F::FormatSeasonEntry(100, 5, 2); }, "100-05 02"},
        {"schedule", [] { return F::FormatScheduleEntry(8, 0, 1); }, "08:00 01"},
        {"time words", [] { return F::TimePickerToWords(QTime(13, 5, 9)); }, ",00,0D,00,05,00,09"},
        {"date words", [] { return F::DatePickerToWords(QDate(2024, 3, 7)); }, ",07,E8,00,03,00,07"},
        {"US date", [] { return F::FormatUSDate(QDate(2024, 3, 7)); }, "03/07/2024"},
        {"two digits", [] { return F::FormatTwoDigits(7); }, "07"},
        {"two digits wide", [] { return F::FormatTwoDigits(123); }, "123"},
        {"bits", [] { return F::FormatBits16(5); }, "0000000000000101"},
        {"bits low 16", [] { return F::FormatBits16(0x18001); }, "1000000000000001"},
    });
    EXPECT_EQ(F::ParseUSDate("12/25/2024"), QDate(2024, 12, 25));
    // A day missing from its month is an error and does not roll over into March.
    EXPECT_THROW(F::ParseUSDate("02/30/2024"), ConversionError);
    EXPECT_THROW(F::ParseUSDate("ab/25/2024"), ConversionError);
    EXPECT_THROW(DayTimeWords("", "BalanceTime"), ConversionError);
    EXPECT_THROW(F::HolidayDateTextToBytes("122520x4", "ActualDate1"), ConversionError);
    // A byte is never more than two digits. A date the meter holds goes back as its bytes, a
    // zero month included; one the user typed must be a day of its month.
    EXPECT_THROW(EntryCheck::UnsignedByte(0x1234, "HolidayCode1"), ConversionError);
    EXPECT_EQ(F::HolidayDateTextToBytes("00012000", "ActualDate1"), ",00,01,00");
    // Eight characters long like a valid text, so the length alone cannot reject it; the sign in
    // the month must.
    EXPECT_THROW(F::HolidayDateTextToBytes("-1012024", "ActualDate1"), ConversionError);
    // 2024 is a leap year, so February 29 passes here, while the same day in 2025 is refused
    // below.
    EXPECT_NO_THROW(CheckTypedDate("2/29/2024", "ActualDate1"));
    // A typed holiday date is a date of the years the dialog offers.
    EXPECT_NO_THROW(CheckTypedHolidayDate("12/31/2099", "ActualDate1"));
    // The first two are real dates just outside 2000 to 2099, so only the year limit can refuse
    // them; the third falls within the years but does not exist.
    for (const char* typed : {"12/31/1999", "1/1/2100", "2/29/2025"})
        EXPECT_THROW(CheckTypedHolidayDate(typed, "ActualDate1"), ConversionError) << typed;
    // Covers impossible days and months, a missing year and a stray letter. The zero month is
    // refused here although HolidayDateTextToBytes accepts one.
    for (const char* typed : {"02/30/2024", "13/45/2025", "00/01/2000", "2/29/2025", "12/25", "1x/2/2025"})
        EXPECT_THROW(CheckTypedDate(typed, "ActualDate1"), ConversionError) << typed;
}

TEST(DornixTNFormat, RadioPairs)
{
    // Qt needs a QApplication before any QWidget is created. The group must be declared before its
    // buttons: locals are destroyed in reverse order, so the buttons leave their parent first and
    // it does not try to delete objects on the stack.
    QWidget group;
    QRadioButton first(&group), second(&group);
    // -1 stands for no choice, so neither button is checked and -1 is read back.
    F::SetRadioPair(-1, &first, &second);
    EXPECT_EQ(F::GetRadioPair(&first, &second), -1);
    // Any positive value checks the second, and goes back as it came.
    F::SetRadioPair(3, &first, &second);
    EXPECT_TRUE(second.isChecked());
    // The checked state alone could not give back 3, so the value set has to be remembered until
    // it is read.
    EXPECT_EQ(F::GetRadioPair(&first, &second), 3);
    // Setting 0 after 3 shows that a remembered value is replaced and does not linger.
    F::SetRadioPair(0, &first, &second);
    EXPECT_EQ(F::GetRadioPair(&first, &second), 0);
}

}  // namespace
