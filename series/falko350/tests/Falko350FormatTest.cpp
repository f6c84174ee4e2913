/*
 * Checks how pairs of 16-bit meter registers become display text and how edited text becomes
 * numbers or request bytes again. Floats are split into two words, fed to the formatters and
 * compared with exact strings, so rounding, decimals and units are all pinned. The parsing checks
 * go the other way and separate text that yields a value from text that throws ConversionError.
 * Tests whose result depends on the decimal separator hold a PinnedLocale for their whole scope.
 */
#include "series/falko350/Falko350Format.h"

#include "foundation/glbMain.h"
#include "series/falko350/tests/Falko350TestSupport.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using F = Falko350Format;

// Splits a float into its two register words, high word first, and hands them to a formatter, so a
// row can state a plain number. Rows that need an exact bit pattern, such as NaN, call the
// formatter directly.
QString Pair(QString (*format)(quint16, quint16), float value)
{
    const QList<uint16_t> w = SingleWords(value);
    return format(w[0], w[1]);
}

// The decimals are chosen before rounding: 99.999 V is still below 100, so it keeps two decimals
// and prints as 100.00, while 100.0 itself gets one. The sign plays no part in the choice, so
// -12.5 V is treated like 12.5 V.
TEST(Falko350Format, ReadingsTakeTheirDecimalsFromTheMagnitude)
{
    PinnedLocale locale;
    // The formatters run while this array is initialised, so the locale must already be pinned
    // here.
    const struct {
        const char* what;
        QString text;
        const char* expected;
    } rows[] = {
        {"voltage rounds up across 100", Pair(F::FormatFloatVoltage, 99.999f), "100.00 V"},
        {"voltage below 1000", Pair(F::FormatFloatVoltage, 999.9f), "999.9 V"},
        {"voltage at 1000", Pair(F::FormatFloatVoltage, 1000.0f), "1000 V"},
        {"voltage at 100", Pair(F::FormatFloatVoltage, 100.0f), "100.0 V"},
        {"negative voltage by magnitude", Pair(F::FormatFloatVoltage, -12.5f), "-12.50 V"},
        {"current rounds up across 10", Pair(F::FormatFloatCurrent, 9.9999f), "10.000 A"},
        {"current at 100", Pair(F::FormatFloatCurrent, 100.0f), "100.0 A"},
        {"current at 1000", Pair(F::FormatFloatCurrent, 1234.5f), "1234 A"},  // 1234.5 to even
        {"smallest power", Pair(F::FormatFloatActivePower, 0.00001f), "0.00001 kW"},
        {"negative power", Pair(F::FormatFloatActivePower, -12345.6f), "-12345.6 kW"},
        {"power at 100000", Pair(F::FormatFloatActivePower, 100000.0f), "100000 kW"},
        {"energy 0000,3039", F::FormatEnergyKWh(0x0000, 0x3039), "123.45 kWh"},
        {"energy minus one hundredth", F::FormatEnergyKWh(0xFFFF, 0xFFFF), "-0.01 kWh"},
        {"charge FFFF,FF9C", F::FormatChargeAh(0xFFFF, 0xFF9C), "-1.00 Ah"},
        {"counter all ones", F::FormatUInt32(0xFFFF, 0xFFFF), "4294967295"},
        {"analog 360 group kind 1 in volts", F::AnalogValueText(2.5, 0, 1), "2.500 V"},
        {"analog 360 group other kind in mA", F::AnalogValueText(12, 0, 0), "12.000 mA"},
        {"analog 380 group kind 1 in mA", F::AnalogValueText(12, 1, 1), "12.000 mA"},
        {"analog 380 group other kind in volts", F::AnalogValueText(2.5, 1, 2), "2.500 V"},
        {"NaN shows nothing", F::FormatFloatVoltage(0x7FC0, 0x0000), ""},
        {"infinity shows nothing", F::FormatFloatCurrent(0x7F80, 0x0000), ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, QString::fromUtf8(row.expected)) << row.what;
}

TEST(Falko350Format, RegionalDecimalSeparatorWithoutGrouping)
{
    PinnedLocale locale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Pair(F::FormatFloatActivePower, 12345.6f), QStringLiteral("12345,6 kW"));
    // 0x00BC614E is 12345678 hundredths. German text would normally group it as 123.456,78, so
    // this value shows that grouping is off.
    EXPECT_EQ(F::FormatEnergyKWh(0x00BC, 0x614E), QStringLiteral("123456,78 kWh"));
    EXPECT_EQ(F::ParseHundredths(QStringLiteral("12,34 kWh")), 1234);
}

TEST(Falko350Format, RegisterPairEncodings)
{
    EXPECT_EQ(F::RegistersToInt32(0xFFFF, 0xFF9C), -100);
    // Passing false takes the low word first; both orders here combine to 0xFFFFFF9C, which is
    // -100 as a signed value.
    EXPECT_EQ(F::RegistersToInt32(0xFF9C, 0xFFFF, false), -100);
    EXPECT_EQ(F::RegistersToUInt32(0x1234, 0x5678), 0x12345678u);
    EXPECT_EQ(F::RegistersToSingle(0x40A0, 0x0000), 5.0f);
    // Each byte carries a leading comma so that the text can be appended to a request.
    EXPECT_EQ(F::SingleToQueryBytes(5.0f), QStringLiteral(",40,A0,00,00"));
}

TEST(Falko350Format, SettingsValuesByQuantity)
{
    PinnedLocale locale;
    // One value goes through each selector, so a difference in decimals comes from the selector
    // alone. The fallback prints nine significant digits, enough for a 32-bit float to survive
    // being parsed back.
    const QList<uint16_t> w = SingleWords(12.34567f);
    const struct {
        const char* what;
        QString text;
        const char* expected;
    } rows[] = {
        {"AO limit of a voltage", F::FormatAOLimit(0, w[0], w[1]), "12.35"},
        {"AO limit of a current", F::FormatAOLimit(1, w[0], w[1]), "12.35"},
        {"AO limit of a power", F::FormatAOLimit(2, w[0], w[1]), "12.3457"},
        {"AO limit of an object no item names", F::FormatAOLimit(3, w[0], w[1]), "12.3456697"},
        {"AO limit that is no number", F::FormatAOLimit(3, 0xFFFF, 0xFFFF), ""},
        {"alarm setpoint of a variable no item names", F::FormatAlarmSetpoint(4, w[0], w[1]), "12.3456697"},
        {"alarm setpoint of none", F::FormatAlarmSetpoint(0, w[0], w[1]), ""},
        {"alarm setpoint of a voltage", F::FormatAlarmSetpoint(1, w[0], w[1]), "12.35"},
        {"alarm setpoint of a power", F::FormatAlarmSetpoint(3, w[0], w[1]), "12.3457"},
        {"percent as decimal", F::FormatAOLimitPercent(100), "100"},
        {"delay as decimal", F::FormatAlarmDelay(65535), "65535"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, QString::fromUtf8(row.expected)) << row.what;

    EXPECT_EQ(F::ParseAOLimit(0, QStringLiteral("5.000 V")), 5.0f);
    EXPECT_EQ(F::ParseAOLimit(3, QString()), 0.0f);
    EXPECT_EQ(F::ParseAOLimit(3, QStringLiteral("12.3456697")), 12.34567f);
    // Selector 0 means no variable, so its text is ignored and gives 0; with a real variable,
    // unreadable text throws.
    EXPECT_EQ(F::ParseAlarmSetpoint(0, QStringLiteral("not read")), 0.0f);
    EXPECT_EQ(F::ParseAlarmSetpoint(2, QStringLiteral("1.5")), 1.5f);
    EXPECT_THROW(F::ParseAlarmSetpoint(2, QStringLiteral("abc")), ConversionError);
    EXPECT_EQ(F::ParseAOLimitPercent(QStringLiteral(" 80 %")), 80);
}

// Ties go to the even hundredth: 0.125 is 12.5 hundredths and gives 12, 0.135 is 13.5 and gives
// 14. The largest accepted text, 21474836.47, lands exactly on the qint32 maximum.
TEST(Falko350Format, HundredthsRoundHalvesToEven)
{
    PinnedLocale locale;
    const struct {
        const char* text;
        qint32 expected;
    } rows[] = {
        {"12.34 kWh", 1234}, {"0.125", 12}, {"0.135", 14}, {"-1", -100}, {"100", 10000}, {"21474836.47", 2147483647},
    };
    for (const auto& row : rows)
        EXPECT_EQ(F::ParseHundredths(QString::fromLatin1(row.text)), row.expected) << row.text;
    // Text without a number is refused, and so is 21474836.48, one hundredth past what qint32
    // holds.
    for (const char* refused : {"", "kWh", "21474836.48", "1e30"})
        EXPECT_THROW(F::ParseHundredths(QString::fromLatin1(refused)), ConversionError) << refused;
}

TEST(Falko350Format, DataLogCatalogue)
{
    PinnedLocale locale;
    // An assertion, because the loop below uses this count as its bound.
    ASSERT_EQ(F::DataLogItems().size(), F::DataLogItemCount);
    EXPECT_EQ(F::DataLogItemText(0x0204), QStringLiteral("0204: Watt"));
    EXPECT_EQ(F::DataLogItemText(0x0206), QString());
    EXPECT_EQ(F::DataLogColumnCaption(0x020A), QStringLiteral("DI Counter 1"));
    EXPECT_EQ(F::DataLogColumnCaption(0x0308), QStringLiteral("Q_imp (Ah)"));
    EXPECT_EQ(F::DataLogColumnCaption(0x0000), QString());
    EXPECT_EQ(F::DataLogRegisterAddress(12), 0x030E);
    // An index outside the catalogue gives 0xFFFF, the same value that marks a label without a
    // register.
    EXPECT_EQ(F::DataLogRegisterAddress(13), 0xFFFF);
    EXPECT_EQ(F::DataLogRegisterAddress(-1), 0xFFFF);
    EXPECT_EQ(F::DataLogItemRegister(F::DataLogItemText(0x030E)), 0x030E);
    // A label must begin with four ASCII hex digits; full-width digits are refused although
    // Unicode counts them as digits.
    for (const char* label : {"Q_net", "02G4: x", "", "020", "０２００: wide digits"})
        EXPECT_EQ(F::DataLogItemRegister(QString::fromUtf8(label)), 0xFFFF) << label;
    // Every catalogue row gives a label that leads back to its register.
    for (int i = 0; i < F::DataLogItemCount; ++i) {
        const quint16 reg = F::DataLogRegisterAddress(i);
        EXPECT_EQ(F::DataLogItemRegister(F::DataLogItemText(reg)), reg) << i;
    }

    const QList<uint16_t> volts = SingleWords(230.25f);
    // 230.25 is exact in binary, so this is a true tie and goes to the even digit, 230.2.
    EXPECT_EQ(F::FormatDataLogValue(0x0200, volts[0], volts[1]), QStringLiteral("230.2"));
    EXPECT_EQ(F::FormatDataLogValue(0x020C, 0x0001, 0x0000), QStringLiteral("65536"));
    // The two words form a signed count of hundredths, so all ones is -1, shown as -0.01 without a
    // unit.
    EXPECT_EQ(F::FormatDataLogValue(0x0306, 0xFFFF, 0xFFFF), QStringLiteral("-0.01"));
    EXPECT_EQ(F::FormatDataLogValue(0x0310, 0, 1), QString());
    EXPECT_EQ(F::StripTrailingUnit(QStringLiteral("  12.5 kWh ")), QStringLiteral("12.5"));
    EXPECT_EQ(F::StripTrailingUnit(QStringLiteral("kWh")), QString());
}

TEST(Falko350Format, DateAndTimeRequestBytes)
{
    // Bytes are hexadecimal and the year counts from 2000: 24 is 18 and 17 hours is 11. The 59
    // seconds are sent as 00.
    EXPECT_EQ(F::DateTimeToQueryBytes(QDate(2024, 3, 5), QTime(17, 8, 59), "LogStartDate"),
              QStringLiteral(",18,03,05,11,08,00"));
    // A year byte of 100 or more goes back as that byte; a year no byte holds is refused, not
    // sent as another century's.
    EXPECT_EQ(F::DateTimeToQueryBytes(QDate(2124, 12, 31), QTime(23, 59), "LogEndDate"),
              QStringLiteral(",7C,0C,1F,17,3B,00"));
    // 2256 is 256 years after 2000, one more than a byte can hold.
    EXPECT_THROW(F::DateTimeToQueryBytes(QDate(2256, 1, 1), QTime(23, 59), "LogEndDate"), ConversionError);
    // A date never set goes as the 2000-01-01 its picker shows.
    EXPECT_EQ(F::DateTimeToQueryBytes(QDate(), QTime(0, 0), "LogEndDate"), QStringLiteral(",00,01,01,00,00,00"));
    EXPECT_EQ(F::HourMinuteToQueryBytes(QTime(6, 45)), QStringLiteral(",06,2D"));
}

}  // namespace
