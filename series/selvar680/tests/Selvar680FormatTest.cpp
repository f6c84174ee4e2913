/*
 * Checks how raw meter registers and user entries turn into texts, dates, numbers and query bytes.
 * Most tests call the static conversions directly with literal register words; the power test
 * needs a form, since the number of decimals comes from its meter model. Entry text that is
 * refused has to throw rather than yield a default. Tests whose texts depend on the decimal
 * separator pin the locale first.
 */
#include "series/selvar680/Selvar680Format.h"

#include "foundation/glbMain.h"
#include "device/EntryCheck.h"
#include "series/selvar680/frmSelvar680Form.h"
#include "tests/support/PinnedLocale.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <stdexcept>

namespace {

using F = Selvar680Format;

TEST(Selvar680FormatTest, RegisterFormattersGiveTheirDigitsAndUnits)
{
    PinnedLocale locale;
    // Single-precision values arrive as two words, high word first: 0x4366 and 0x0000 join to
    // 0x43660000, which is 230.0. Energies are signed 32-bit tenths, so 0xFFFFFFFF is -1 and shows
    // as -0.1. NaN and infinity give an empty text. A load type is rounded before the letter is
    // chosen: 2.4 becomes 2 and gives L, 3.6 becomes 4 and gives nothing. Exactly 100 percent
    // drops its decimals, while zero keeps them.
    const struct {
        const char* name;
        std::function<QString()> format;
        const char* expected;
    } cases[] = {
        {"percent 1000", [] { return F::FormatPercent(1000); }, "100 %"},
        {"percent 999", [] { return F::FormatPercent(999); }, "99.9 %"},
        {"percent 1001", [] { return F::FormatPercent(1001); }, "100.1 %"},
        {"percent2 10000", [] { return F::FormatPercent2(10000); }, "100 %"},
        {"percent2 9999", [] { return F::FormatPercent2(9999); }, "99.99 %"},
        {"percent2 0", [] { return F::FormatPercent2(0); }, "0.00 %"},
        {"thousandths", [] { return F::FormatThousandths(1234); }, "1.234"},
        {"tenths", [] { return F::FormatTenths(65535); }, "6553.5"},
        {"voltage NaN", [] { return F::FormatFloatVoltage(0x7FC0, 0x0000); }, ""},
        {"voltage infinity", [] { return F::FormatFloatVoltage(0x7F80, 0x0000); }, ""},
        {"voltage 230", [] { return F::FormatFloatVoltage(0x4366, 0x0000); }, "230.0 V"},
        {"current 1.5", [] { return F::FormatFloatCurrent(0x3FC0, 0x0000); }, "1.500 A"},
        {"power factor -0.5", [] { return F::FormatFloatPowerFactor(0xBF00, 0x0000); }, "-0.500"},
        {"frequency 50", [] { return F::FormatFloatFrequency(0x4248, 0x0000); }, "50.00 Hz"},
        {"two decimals 50", [] { return F::FormatFloatTwoDecimals(0x4248, 0x0000); }, "50.00"},
        {"load type 2.4", [] { return F::FormatFloatLoadType(0x4019, 0x999A); }, "L"},
        {"load type 3.6", [] { return F::FormatFloatLoadType(0x4066, 0x6666); }, ""},
        {"load type 0", [] { return F::FormatFloatLoadType(0, 0); }, ""},
        {"load type 1", [] { return F::FormatFloatLoadType(0x3F80, 0); }, "R"},
        {"load type 3", [] { return F::FormatFloatLoadType(0x4040, 0); }, "C"},
        {"kWh -1", [] { return F::FormatEnergyKWh(0xFFFF, 0xFFFF); }, "-0.1 kWh"},
        {"kWh 12345", [] { return F::FormatEnergyKWh(0x0000, 0x3039); }, "1234.5 kWh"},
        {"kvarh", [] { return F::FormatEnergyKvarh(0x0001, 0x0000); }, "6553.6 kvarh"},
        {"kVAh", [] { return F::FormatEnergyKVAh(0x8000, 0x0000); }, "-214748364.8 kVAh"},
        {"kW NaN", [] { return F::FormatFloatActivePower(0x7FC0, 0, 3); }, ""},
        {"kvar 1", [] { return F::FormatFloatReactivePower(0x3F80, 0, 3); }, "1.000 kvar"},
        {"kVA 1", [] { return F::FormatFloatApparentPower(0x3F80, 0, 3); }, "1.000 kVA"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.format(), QString::fromUtf8(c.expected)) << c.name;
}

// Powers show the decimals the meter reported; before it did, the default 3. The settings
// model's decimals (what the user edits) show nothing.
TEST(Selvar680FormatTest, PowerFollowsThePowerDecimalsTheMeterReported)
{
    PinnedLocale locale;
    // 12.3456 as a single.
    const quint32 bits = std::bit_cast<quint32>(12.3456f);
    TFormSelvar680Form form(nullptr, 1);
    form.Settings.PowerDecimals = 1;
    // The default of 3 applies, so 12.3456 rounds to 12.346; the 1 set in the settings model would
    // have given 12.3.
    EXPECT_EQ(form.FormatFloatActivePower(bits >> 16, bits & 0xFFFF), "12.346 kW");
    form.Meter.PowerDecimals = 4;
    EXPECT_EQ(form.FormatFloatActivePower(bits >> 16, bits & 0xFFFF), "12.3456 kW");
    EXPECT_EQ(form.ActivePowerText(-1.5), "-1.5000 kW");
    // A register holding more decimals than the meter offers: no digit the single does not carry.
    const quint32 power = std::bit_cast<quint32>(230.26328f);
    form.Meter.PowerDecimals = 15;
    // A single carries about seven significant digits: the three before the point in 230.2633
    // leave four decimals, and the one in 1.500000 below leaves six, whatever larger number the
    // register holds.
    EXPECT_EQ(form.FormatFloatActivePower(power >> 16, power & 0xFFFF), "230.2633 kW");
    EXPECT_EQ(form.FormatFloatReactivePower(power >> 16, power & 0xFFFF), "230.2633 kvar");
    EXPECT_EQ(form.FormatFloatApparentPower(power >> 16, power & 0xFFFF), "230.2633 kVA");
    form.Meter.PowerDecimals = 65535;
    EXPECT_EQ(form.ActivePowerText(1.5), "1.500000 kW");
}

TEST(Selvar680FormatTest, FixedTextsUseTheRegionalDecimalSeparatorWithoutGrouping)
{
    PinnedLocale locale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(F::VoltageText(1234.56), "1234,6 V");
    EXPECT_EQ(F::FormatEnergyKWh(0x0000, 0x3039), "1234,5 kWh");
    // Reading follows the same locale as writing: the comma is the separator, and the leading
    // space and the unit are passed over, so 12,5 becomes 125 tenths.
    EXPECT_EQ(F::ParseTenths(" 12,5 kWh"), 125);
}

TEST(Selvar680FormatTest, ParseTenthsRoundsHalvesToEvenAndRefusesNoNumber)
{
    PinnedLocale locale;
    // Halves go to the even neighbour: 0.25 is 2.5 tenths and gives 2, 0.75 is 7.5 and gives 8,
    // -3.25 is -32.5 and gives -32. These three are exact in binary, so they are true ties.
    const struct {
        const char* text;
        qint64 expected;
    } cases[] = {{" 12.5 kWh", 125}, {"0.25", 2}, {"0.75", 8}, {"7", 70}, {"-3.25", -32}};
    for (const auto& c : cases)
        EXPECT_EQ(F::ParseTenths(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_THROW(F::ParseTenths("kWh"), ConversionError);
    EXPECT_THROW(F::ParseTenths(""), ConversionError);
}

TEST(Selvar680FormatTest, PackedRegistersGiveDatesTimesAndTimestamps)
{
    // The three words hold year - 2000, month, day, hour, minute and second, one byte each: 0x18,
    // 0x0C, 0x0F, 0x08, 0x1E, 0x2D is 2024-12-15 08:30:45. The middle word is shared: the date
    // takes its high byte, the time its low byte.
    EXPECT_EQ(F::RegistersToDate(0x180C, 0x0F08), QDate(2024, 12, 15));
    EXPECT_EQ(F::RegistersToDate(0x180D, 0x0F08), QDate());  // month 13
    EXPECT_EQ(F::RegistersToDate(0x021D, 0x1E00), QDate());  // 29 February 2002
    EXPECT_EQ(F::RegistersToDate(0x6401, 0x0100), QDate(2100, 1, 1));  // a year byte of 100
    EXPECT_EQ(F::RegistersToDate(0xFF0C, 0x1F00), QDate(2255, 12, 31));
    EXPECT_EQ(F::RegistersToTime(0x0F08, 0x1E2D), QTime(8, 30, 45));
    // An hour or minute out of range gives an invalid QTime and no exception, so callers have to
    // test isValid().
    EXPECT_FALSE(F::RegistersToTime(0x0F18, 0x0000).isValid());  // hour 24
    EXPECT_FALSE(F::RegistersToTime(0x0F08, 0x3C00).isValid());  // minute 60
    EXPECT_EQ(F::FormatRegisterTimestamp(0x180C, 0x0F08, 0x1E2D), "2024-12-15 08:30:45");
}

TEST(Selvar680FormatTest, QueryBytesAndStrictIntegers)
{
    EXPECT_EQ(ByteToQueryByte(ProgramByte(117)), ",75");
    EXPECT_EQ(ByteToQueryByte(ProgramByte(10)), ",0A");
    // A byte is never more than two digits: 300 is refused, not sent as the malformed ",12C".
    EXPECT_THROW(EntryCheck::UnsignedByte(300, "Log2_Sectors"), ConversionError);
    EXPECT_THROW(ProgramByte(300), std::logic_error);
    EXPECT_EQ(F::IntegerOf(" 42 "), 42);
    EXPECT_EQ(F::IntegerOf("-7"), -7);
    // The whole text must be an integer: unlike in ParseTenths, a unit after the number is
    // refused, as are a fraction and a value beyond 32 bits.
    for (const char* bad : {"", "abc", "12 kW", "1.5", "99999999999"})
        EXPECT_THROW(F::IntegerOf(QString::fromUtf8(bad)), ConversionError) << bad;
}

TEST(Selvar680FormatTest, TimeOfUseEntryTexts)
{
    EXPECT_EQ(F::FormatSeasonEntry(12, 25, 3), "12-25 03");
    EXPECT_EQ(F::FormatSeasonEntry(100, 1, 1), "100-01 01");
    EXPECT_EQ(F::FormatScheduleEntry(7, 30, 2), "07:30 02");
}

TEST(Selvar680FormatTest, HolidayDateTexts)
{
    // The parts between separators are padded to two digits and joined: 1-5 3 gives 01, 05, 03. An
    // empty part becomes a single 0, so 1//5 gives 01005.
    const struct {
        const char* text;
        const char* normalized;
    } cases[] = {{"12/25/2023", "12252023"}, {"1/5/2024", "01052024"}, {"1-5 3", "010503"}, {"", "0"},
                 {" 07:30 02 ", "073002"}, {"1//5", "01005"}};
    for (const auto& c : cases)
        EXPECT_EQ(F::NormalizeDateTimeText(QString::fromUtf8(c.text)), QString::fromUtf8(c.normalized)) << c.text;

    // The text is month, day and four-digit year: 12, 25 and 2023 - 2000 = 23 become 0C, 19 and
    // 17.
    EXPECT_EQ(F::HolidayDateTextToBytes("12252023", "ActualDate1"), ",0C,19,17");
    // The year goes as year - 2000: a meter's byte of 100 or more back as it was, a year no byte
    // keeps refused instead of sent as its last two digits.
    EXPECT_EQ(F::HolidayDateTextToBytes("01012100", "ActualDate1"), ",01,01,64");
    EXPECT_EQ(F::HolidayDateTextToBytes("01012255", "ActualDate1"), ",01,01,FF");
    for (const char* text : {"01011999", "01012256"})
        EXPECT_THROW(F::HolidayDateTextToBytes(text, "ActualDate1"), ConversionError) << text;
    EXPECT_EQ(F::HolidayDateTextToBytes("00000000", "ActualDate1"), ",00,00,00");  // unset, as the meter holds it
    EXPECT_THROW(F::HolidayDateTextToBytes("122520", "ActualDate1"), ConversionError);
    // What the meter holds goes back as its bytes, whatever date they make (a date the user types
    // is checked in the holiday-code dialog).
    EXPECT_EQ(F::HolidayDateTextToBytes("00152024", "ActualDate1"), ",00,0F,18");
    // These registers are packed as month, day, year - 2000: 0x0C, 0x19, 0x17. The last byte,
    // 0x03, takes no part in the text.
    EXPECT_EQ(F::FormatRegisterUSDate(0x0C19, 0x1703), "12/25/2023");
    EXPECT_EQ(F::FormatRegisterUSDate(0x0101, 0x6300), "01/01/2099");
    EXPECT_EQ(F::ParseUSDate("12/25/2023"), QDate(2023, 12, 25));
    // Here the date must exist in the calendar, unlike the meter's own bytes above, which pass
    // even with month 00.
    EXPECT_THROW(F::ParseUSDate("02/30/2023"), ConversionError);
    EXPECT_THROW(F::ParseUSDate("xx/25/2023"), ConversionError);
    EXPECT_EQ(F::FormatUSDate(QDate(2024, 1, 5)), "01/05/2024");
}

}  // namespace
