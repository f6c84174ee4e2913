/*
 * Pins the texts that DornixVIFormat makes from raw meter registers: scaled integers, 32-bit
 * energies, floats split over two words, parameter codes and packed dates. Device settings (PT and
 * CT ratio, firmware version, frequency option) are plain fields that the formatters read, so each
 * case brings its own device. The static digit rules choose the number of decimals, and the
 * formatters add scale and unit. Tests that expect a decimal separator pin the locale first,
 * because the texts follow it. The last test feeds the texts to ParseFloatLoose in four locales,
 * so a change of wording or digits can also break reading them back.
 */
#include "series/dornix_vi/DornixVIFormat.h"

#include "foundation/glbMain.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// The defaults make scaling invisible: with both ratios at 1 a text shows the register's own
// scale, and a case raises a ratio only where its effect, or the lack of it, matters.
DornixVIFormat Device(double pt = 1, double ct = 1, const char* firmware = "3.01", int frequencyOption = 0)
{
    DornixVIFormat format;
    format.PtRatio = pt;
    format.CtRatio = ct;
    format.FirmwareVersion = QString::fromLatin1(firmware);
    format.FrequencyOption = frequencyOption;
    return format;
}

// Splits a float into the two register words the formatters expect, high word first. For example
// 12345 has the bits 0x4640E400, giving High 0x4640 and Low 0xE400; the narrowing return type
// keeps 16 bits.
quint16 High(float value) { return std::bit_cast<quint32>(value) >> 16; }
quint16 Low(float value) { return std::bit_cast<quint32>(value) & 0xFFFF; }

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The digit rules are static and need no device, so a plain function pointer is enough to hold
// one.
struct DigitsCase {
    QString (*digits)(double);
    double value;
    const char* expected;
};

// Decimals drop as the magnitude grows, and the sign plays no part: -10 takes the same step as 10.
// The Float variants keep one more step than their integer counterparts, for example 1000 gives
// "1000" by VoltageDigits but "1000.0" by FloatVoltageDigits.
TEST(DornixVIFormat, DigitRulesStepAtEachMagnitude)
{
    PinnedLocale locale;
    using F = DornixVIFormat;
    // Values sit on both sides of each step. The percent rules are different: they drop the
    // decimals for exactly 100, not from 100 upward, so 100.1 keeps its decimal. Ties such as
    // 0.125 and 0.25 are exact in binary, so they really test the rounding to even. Non-finite
    // values become words instead of digits.
    const DigitsCase cases[] = {
        {&F::VoltageDigits, 999.94, "999.9"},
        {&F::VoltageDigits, 1000, "1000"},
        {&F::VoltageDigits, -1000, "-1000"},
        {&F::CurrentDigits, 9.9994, "9.999"},
        {&F::CurrentDigits, 10, "10.00"},
        {&F::CurrentDigits, 99.994, "99.99"},
        {&F::CurrentDigits, 100, "100.0"},
        {&F::CurrentDigits, 999.94, "999.9"},
        {&F::CurrentDigits, 1000, "1000"},
        {&F::PowerDigits, -9.5, "-9.500"},
        {&F::PowerDigits, -10, "-10.00"},
        {&F::PowerDigits, 2.5e6, "2500000"},
        {&F::FloatVoltageDigits, 999.5, "999.50"},
        {&F::FloatVoltageDigits, 1000, "1000.0"},
        {&F::FloatVoltageDigits, 9999.5, "9999.5"},
        {&F::FloatVoltageDigits, 10000, "10000"},
        {&F::FloatCurrentDigits, 9.5, "9.5000"},
        {&F::FloatCurrentDigits, 10, "10.000"},
        {&F::FloatCurrentDigits, 100, "100.00"},
        {&F::FloatCurrentDigits, 1000, "1000.0"},
        {&F::FloatCurrentDigits, -10000, "-10000"},
        {&F::FloatPowerDigits, 9.5, "9.50000"},
        {&F::FloatPowerDigits, 10, "10.0000"},
        {&F::FloatPowerDigits, 100, "100.000"},
        {&F::FloatPowerDigits, 1000, "1000.00"},
        {&F::FloatPowerDigits, 10000, "10000.0"},
        {&F::FloatPowerDigits, 99999.5, "99999.5"},
        {&F::FloatPowerDigits, 100000, "100000"},
        {&F::PowerFactorDigits, -0.5, "-0.500"},
        {&F::FrequencyDigits, 0.125, "0.12"},  // a tie goes to the even neighbour
        {&F::PercentDigits, 100, "100"},
        {&F::PercentDigits, 99.9, "99.9"},
        {&F::PercentDigits, 100.1, "100.1"},
        {&F::Percent2Digits, 100, "100"},
        {&F::Percent2Digits, 99.99, "99.99"},
        {&F::CharCodeDigits, 65, "65"},
        {&F::AnalogDigits, 5, "5.000"},
        {&F::EnergyDigits, 0.25, "0.2"},
        {&F::FineEnergyDigits, 1, "1.000"},
        {&F::FloatVoltageDigits, std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {&F::FloatPowerDigits, -std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const DigitsCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.digits(c.value), QString::fromUtf8(c.expected));
    }
}

// Each lambda fixes the formatter and its raw register value, so methods with different parameter
// types fit in one table. The device is separate because the ratios and options are what varies.
struct RegisterCase {
    const char* what;
    std::function<QString(const DornixVIFormat&)> format;
    DornixVIFormat device;
    const char* expected;
};

TEST(DornixVIFormat, RegistersToTextsWithUnits)
{
    // The expected texts use a decimal point. The object needs a name: an unnamed temporary would
    // be gone at the end of this statement, before the first case runs.
    PinnedLocale locale;
    using F = const DornixVIFormat&;
    // Raw scales differ by quantity: voltage is in tenths, current and power in thousandths of the
    // shown unit. So 2305 is 230.5 V, and 23050 V with a PT ratio of 100. Power takes both ratios:
    // 1500 gives 1.5 * 10 * 20 = 300.0 kW. The word 0xFF9C is -100 where the quantity is signed
    // (-0.100 kW) and 65436 where it is not (65.44 kVA). Digits are chosen after scaling, which is
    // why 10000 with a CT ratio of 100 shows as "1000 A" without decimals.
    const RegisterCase cases[] = {
        {"voltage at ratio 1", [](F f) { return f.FormatVoltage(2305); }, Device(), "230.5 V"},
        {"voltage past 1000 after PT", [](F f) { return f.FormatVoltage(2305); }, Device(100), "23050 V"},
        {"voltage just below 1000", [](F f) { return f.FormatVoltage(9999); }, Device(), "999.9 V"},
        {"current 5000", [](F f) { return f.FormatCurrent(5000); }, Device(), "5.000 A"},
        {"current 50000", [](F f) { return f.FormatCurrent(50000); }, Device(), "50.00 A"},
        {"current past 1000 after CT", [](F f) { return f.FormatCurrent(10000); }, Device(1, 100), "1000 A"},
        {"active power is signed", [](F f) { return f.FormatActivePower(0xFF9C); }, Device(), "-0.100 kW"},
        {"active power by both ratios", [](F f) { return f.FormatActivePower(1500); }, Device(10, 20), "300.0 kW"},
        {"reactive power is signed", [](F f) { return f.FormatReactivePower(0xFF9C); }, Device(), "-0.100 kvar"},
        {"apparent power is unsigned", [](F f) { return f.FormatApparentPower(0xFF9C); }, Device(), "65.44 kVA"},
        {"power factor", [](F f) { return f.FormatPowerFactor(0xFC18); }, Device(50, 50), "-1.000"},
        {"frequency in hundredths", [](F f) { return f.FormatFrequency(5000); }, Device(), "50.00 Hz"},
        {"frequency in tenths with option 3", [](F f) { return f.FormatFrequency(500); }, Device(1, 1, "3.01", 3), "50.00 Hz"},
        {"frequency option other than 3", [](F f) { return f.FormatFrequency(500); }, Device(1, 1, "3.01", 2), "5.00 Hz"},
        {"percent exactly 100", [](F f) { return f.FormatPercent(1000); }, Device(), "100 %"},
        {"percent 99.9", [](F f) { return f.FormatPercent(999); }, Device(), "99.9 %"},
        {"percent2 exactly 100", [](F f) { return f.FormatPercent2(10000); }, Device(), "100 %"},
        {"percent2 12.34", [](F f) { return f.FormatPercent2(1234); }, Device(), "12.34 %"},
        {"load type", [](F f) { return f.FormatCharCode(65); }, Device(), "A"},
        {"char code 0 shows nothing", [](F f) { return f.FormatCharCode(0); }, Device(), ""},
        {"thousandths", [](F f) { return f.FormatThousandths(1414); }, Device(), "1.414"},
        {"tenths", [](F f) { return f.FormatTenths(25); }, Device(), "2.5"},
        {"angle", [](F f) { return f.FormatAngle(-1205); }, Device(), "-120.5 \u00B0"},
        {"alarm delay in milliseconds", [](F f) { return f.FormatAlarmDelay(25); }, Device(), "250"},
        {"on", [](F f) { return f.FormatOnOff(true); }, Device(), "ON"},
        {"off", [](F f) { return f.FormatOnOff(false); }, Device(), "OFF"},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.format(c.device), QString::fromUtf8(c.expected));
    }
}

// The comparison goes character by character, not by number. "10.0" counts as older than "3.01"
// because '1' sorts before '3', and "3.1" as newer because '1' sorts after '0'. A version that is
// only a prefix, such as "3.0", is older, and an empty one is older still.
TEST(DornixVIFormat, FirmwareGatesCompareTheVersionAsText)
{
    const struct {
        const char* firmware;
        bool from301;
    } cases[] = {
        {"3.01", true}, {"3.1", true}, {"3.00", false}, {"3.0", false},
        {"2.99", false}, {"10.0", false}, {"", false}, {"3.01a", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        EXPECT_EQ(Device(1, 1, c.firmware).FirmwareFrom("3.01"), c.from301);
    }
}

// One pair of words is read by six formatters: the first three texts are in tenths, the fine ones
// in thousandths.
struct EnergyCase {
    const char* firmware;
    quint16 high;
    quint16 low;
    const char* kwh;
    const char* kvarh;
    const char* kvah;
    const char* fineKwh;
    const char* fineKvarh;
    const char* fineKvah;
};

TEST(DornixVIFormat, EnergiesTurnSignedFromFirmware301)
{
    PinnedLocale locale;
    // The words 0xFFFF and 0xFFF6 join to 4294967286. Before 3.01 that is 429496728.6 kWh; from
    // 3.01 it is read as -10 and shows as -1.0 kWh. The kVAh texts stay unsigned in each row.
    // Because versions compare as text, "10.0" still gets the unsigned reading. The 0x7FFF row is
    // the largest positive value, where both readings agree.
    const EnergyCase cases[] = {
        {"3.00", 0xFFFF, 0xFFF6, "429496728.6 kWh", "429496728.6 kvarh", "429496728.6 kVAh",
         "4294967.286 kWh", "4294967.286 kvarh", "4294967.286 kVAh"},
        {"10.0", 0xFFFF, 0xFFF6, "429496728.6 kWh", "429496728.6 kvarh", "429496728.6 kVAh",
         "4294967.286 kWh", "4294967.286 kvarh", "4294967.286 kVAh"},
        {"3.01", 0xFFFF, 0xFFF6, "-1.0 kWh", "-1.0 kvarh", "429496728.6 kVAh",
         "-0.010 kWh", "-0.010 kvarh", "4294967.286 kVAh"},
        {"3.20", 0x0001, 0x86A0, "10000.0 kWh", "10000.0 kvarh", "10000.0 kVAh",
         "100.000 kWh", "100.000 kvarh", "100.000 kVAh"},
        {"3.20", 0x7FFF, 0xFFFF, "214748364.7 kWh", "214748364.7 kvarh", "214748364.7 kVAh",
         "2147483.647 kWh", "2147483.647 kvarh", "2147483.647 kVAh"},
    };
    for (const EnergyCase& c : cases) {
        SCOPED_TRACE(c.firmware);
        SCOPED_TRACE(c.high * 65536 + c.low);
        const DornixVIFormat f = Device(100, 100, c.firmware);  // energies are never scaled
        EXPECT_EQ(f.FormatEnergyKWh(c.high, c.low), QString::fromLatin1(c.kwh));
        EXPECT_EQ(f.FormatEnergyKvarh(c.high, c.low), QString::fromLatin1(c.kvarh));
        EXPECT_EQ(f.FormatEnergyKVAh(c.high, c.low), QString::fromLatin1(c.kvah));
        EXPECT_EQ(f.FormatFineEnergyKWh(c.high, c.low), QString::fromLatin1(c.fineKwh));
        EXPECT_EQ(f.FormatFineEnergyKvarh(c.high, c.low), QString::fromLatin1(c.fineKvarh));
        EXPECT_EQ(f.FormatFineEnergyKVAh(c.high, c.low), QString::fromLatin1(c.fineKvah));
    }
    // Stays unsigned even on 3.01, unlike the kWh and kvarh energies: all bits set gives
    // 4294967295, not -1. The next check fixes the word order, 1 * 65536 + 2 = 65538.
    EXPECT_EQ(Device(1, 1, "3.01").FormatInt32(0xFFFF, 0xFFFF), QStringLiteral("4294967295"));
    EXPECT_EQ(Device().FormatInt32(0x0001, 0x0002), QStringLiteral("65538"));
}

// The float is kept whole here and split into words just before the call, so the table stays
// readable and the formatter under test has to join the halves itself.
struct FloatCase {
    const char* what;
    std::function<QString(const DornixVIFormat&, quint16, quint16)> format;
    DornixVIFormat device;
    float value;
    const char* expected;
};

TEST(DornixVIFormat, SinglesToTexts)
{
    PinnedLocale locale;
    using F = const DornixVIFormat&;
    using W = quint16;
    // Scaled formatters apply the ratios, plain ones leave them out. Both turn the power from
    // units into thousands: -1000 with ratios 2 and 3 is -6000, shown as "-6.00000 kW", while
    // 12345 with ratios of 10 is still "12.3450 kW". A percent arrives as a fraction, so 0.5 means
    // 50.0 % and exactly 1 gives "100 %". The flag of the analog formatter picks the unit, mA or
    // V.
    const FloatCase cases[] = {
        {"scaled voltage", [](F f, W h, W l) { return f.FormatScaledFloatVoltage(h, l); }, Device(10), 100.5f, "1005.0 V"},
        {"scaled current", [](F f, W h, W l) { return f.FormatScaledFloatCurrent(h, l); }, Device(1, 20), 5, "100.00 A"},
        {"scaled active power", [](F f, W h, W l) { return f.FormatScaledFloatActivePower(h, l); }, Device(2, 3), -1000, "-6.00000 kW"},
        {"scaled reactive power", [](F f, W h, W l) { return f.FormatScaledFloatReactivePower(h, l); }, Device(100, 100), 10, "100.000 kvar"},
        {"scaled apparent power", [](F f, W h, W l) { return f.FormatScaledFloatApparentPower(h, l); }, Device(100, 200), 5, "100.000 kVA"},
        {"scaled voltage prints a NaN", [](F f, W h, W l) { return f.FormatScaledFloatVoltage(h, l); }, Device(), kNaN, "NAN V"},
        {"scaled power prints an infinity", [](F f, W h, W l) { return f.FormatScaledFloatActivePower(h, l); }, Device(), -kInf, "-INF kW"},
        {"plain voltage ignores PT", [](F f, W h, W l) { return f.FormatFloatVoltage(h, l); }, Device(100), 230.5f, "230.50 V"},
        {"plain current ignores CT", [](F f, W h, W l) { return f.FormatFloatCurrent(h, l); }, Device(1, 100), 12.5f, "12.500 A"},
        {"plain active power in kW", [](F f, W h, W l) { return f.FormatFloatActivePower(h, l); }, Device(10, 10), 12345, "12.3450 kW"},
        {"plain reactive power in kvar", [](F f, W h, W l) { return f.FormatFloatReactivePower(h, l); }, Device(), -500, "-0.50000 kvar"},
        {"plain apparent power in kVA", [](F f, W h, W l) { return f.FormatFloatApparentPower(h, l); }, Device(), 100000000, "100000 kVA"},
        {"power factor", [](F f, W h, W l) { return f.FormatFloatPowerFactor(h, l); }, Device(), -0.5f, "-0.500"},
        {"frequency ignores option 3", [](F f, W h, W l) { return f.FormatFloatFrequency(h, l); }, Device(1, 1, "3.01", 3), 50, "50.00 Hz"},
        {"percent of a fraction", [](F f, W h, W l) { return f.FormatFloatPercent(h, l); }, Device(), 0.5f, "50.0 %"},
        {"percent exactly 100", [](F f, W h, W l) { return f.FormatFloatPercent(h, l); }, Device(), 1, "100 %"},
        {"char code", [](F f, W h, W l) { return f.FormatFloatCharCode(h, l); }, Device(), 76, "L"},
        {"analog current input", [](F f, W h, W l) { return f.FormatFloatAnalogValue(h, l, true); }, Device(), 12, "12.000 mA"},
        {"analog voltage input", [](F f, W h, W l) { return f.FormatFloatAnalogValue(h, l, false); }, Device(), 2.5f, "2.500 V"},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.format(c.device, High(c.value), Low(c.value)), QString::fromUtf8(c.expected));
    }
}

// Here the two families part: a scaled formatter prints NaN or infinity with its unit, a plain one
// returns an empty text without even the unit. No locale is pinned, since just the emptiness of
// the texts is compared.
TEST(DornixVIFormat, PlainSinglesThatAreNotFiniteShowNothing)
{
    using F = const DornixVIFormat&;
    using W = quint16;
    const std::function<QString(F, W, W)> plain[] = {
        [](F f, W h, W l) { return f.FormatFloatVoltage(h, l); },
        [](F f, W h, W l) { return f.FormatFloatCurrent(h, l); },
        [](F f, W h, W l) { return f.FormatFloatActivePower(h, l); },
        [](F f, W h, W l) { return f.FormatFloatReactivePower(h, l); },
        [](F f, W h, W l) { return f.FormatFloatApparentPower(h, l); },
        [](F f, W h, W l) { return f.FormatFloatPowerFactor(h, l); },
        [](F f, W h, W l) { return f.FormatFloatFrequency(h, l); },
        [](F f, W h, W l) { return f.FormatFloatPercent(h, l); },
        [](F f, W h, W l) { return f.FormatFloatCharCode(h, l); },
        [](F f, W h, W l) { return f.FormatFloatAnalogValue(h, l, true); },
    };
    const DornixVIFormat device = Device();
    for (size_t i = 0; i < std::size(plain); ++i) {
        // The lambdas have no label, so a failure is found by its position in the array, counted
        // from 0.
        SCOPED_TRACE(i);
        for (float value : {kNaN, kInf, -kInf})
            EXPECT_EQ(plain[i](device, High(value), Low(value)), QString());
        // Proves that the formatter does return text for a finite value; without this, one that
        // always returned nothing would pass the loop above.
        EXPECT_FALSE(plain[i](device, High(1), Low(1)).isEmpty());
    }
}

// The same code and value give two texts: withUnit for display and setpoint for the bare number.
// They differ by more than the unit, since a character code, an angle or an on/off value appears
// in the setpoint as the raw number.
struct ParameterCase {
    const char* firmware;
    int code;
    int value;
    const char* withUnit;
    const char* setpoint;
};

TEST(DornixVIFormat, ParameterCodesDispatchByTypeAndFirmware)
{
    PinnedLocale locale;
    // All rows use a PT ratio of 2 and a CT ratio of 3, so each result shows which ratios the code
    // takes: 2200 becomes 220.0 * 2 = 440.0 V, 1500 becomes 1.5 * 3 = 4.500 A, and the signed word
    // 0xFF38, which is -200, becomes -0.2 * 6 = -1.200 kW. Code 25 reads the same word as 65336
    // and gives 392.0 kVA. Codes 48, 51 and 60 appear with an older and a newer firmware to show
    // both sides of the gate. For on/off any nonzero value tested, also 2, is ON.
    const ParameterCase cases[] = {
        {"3.01", 0, 5000, "50.00 Hz", "50.00"},
        {"3.01", 1, 2200, "440.0 V", "440.0"},
        {"3.01", 8, 6000, "1200 V", "1200"},
        {"3.01", 9, 1500, "4.500 A", "4.500"},
        {"3.01", 13, 1500, "4.500 A", "4.500"},
        {"3.01", 14, 0xFF38, "-1.200 kW", "-1.200"},
        {"3.01", 21, 0xFF38, "-1.200 kvar", "-1.200"},
        {"3.01", 25, 0xFF38, "392.0 kVA", "392.0"},
        {"3.01", 26, 0xFC18, "-1.000", "-1.000"},
        {"3.01", 30, 1000, "100 %", "100"},
        {"3.01", 32, 65, "A", "65"},
        {"3.01", 33, 1234, "12.34 %", "12.34"},
        {"3.01", 41, 1234, "1234", "1234"},
        {"3.01", 45, 100, "0.600 kW", "0.600"},
        {"3.01", 47, 0xFF38, "392.0 kVA", "392.0"},
        {"1.30", 48, 1500, "1500", "1500"},  // a code the firmware does not know: the number recorded
        {"1.40", 48, 1500, "4.500 A", "4.500"},
        {"1.40", 50, 1500, "4.500 A", "4.500"},
        {"2.20", 51, 1800, "1800", "1800"},
        {"3.01", 51, 1800, "180.0 \u00B0", "1800"},
        {"2.20", 60, 1, "1", "1"},
        {"3.01", 60, 1, "ON", "1"},
        {"3.01", 60, 0, "OFF", "0"},
        {"3.01", 79, 2, "ON", "2"},
        {"3.01", 80, 39361, "39361", "39361"},
        {"3.01", -1, 1, "1", "1"},
    };
    for (const ParameterCase& c : cases) {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.firmware);
        const DornixVIFormat f = Device(2, 3, c.firmware);
        EXPECT_EQ(f.FormatParameterWithUnit(c.code, c.value), QString::fromUtf8(c.withUnit));
        EXPECT_EQ(f.FormatParameter(c.code, c.value), QString::fromUtf8(c.setpoint));
    }
    // The frequency setpoint follows the option word as the reading does.
    EXPECT_EQ(Device(1, 1, "3.01", 3).FormatParameter(0, 500), QStringLiteral("50.00"));
}

TEST(DornixVIFormat, AnalogOutputCountsByOutputType)
{
    PinnedLocale locale;
    // Counts convert in proportion, with a factor that depends on the type. Types 0 and 1 reach 20
    // at 4096 counts, so 819 gives 819 * 20 / 4096 = 3.999. Types 2 and 3 share one step size, 5 /
    // 4096, which makes 8192 counts 10.000. The text carries no unit.
    const struct {
        int type;
        int count;
        const char* expected;
    } cases[] = {
        {0, 4096, "20.000"}, {1, 819, "3.999"}, {2, 4096, "5.000"}, {3, 8192, "10.000"},
        {4, 4096, "4096"}, {-1, 65535, "65535"},  // a type no list names: the count as read
    };
    // Ratios of 100 would show at once in the texts if they were applied; analog outputs must
    // ignore them.
    const DornixVIFormat f = Device(100, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(f.FormatAnalogOutputValue(c.type, c.count), QString::fromLatin1(c.expected));
    }
}

// Two digits are a minimum width, not a limit: 100 keeps its three digits and lengthens the entry,
// so text positions can't be relied on for such values.
TEST(DornixVIFormat, EntryTextsPadEachNumberToTwoDigits)
{
    using F = DornixVIFormat;
    EXPECT_EQ(F::FormatTwoDigits(0), QStringLiteral("00"));
    EXPECT_EQ(F::FormatTwoDigits(7), QStringLiteral("07"));
    EXPECT_EQ(F::FormatTwoDigits(12), QStringLiteral("12"));
    EXPECT_EQ(F::FormatTwoDigits(100), QStringLiteral("100"));
    EXPECT_EQ(F::FormatSeasonEntry(3, 15, 2), QStringLiteral("03-15 02"));
    EXPECT_EQ(F::FormatSeasonEntry(100, 1, 1), QStringLiteral("100-01 01"));
    EXPECT_EQ(F::FormatScheduleEntry(8, 30, 1), QStringLiteral("08:30 01"));
    EXPECT_EQ(F::FormatScheduleEntry(23, 5, 12), QStringLiteral("23:05 12"));
    EXPECT_EQ(F::WordsToCommaText({1, 2, 3, 14, 5, 6, 0}), QStringLiteral("01,02,03,14,05,06,00"));
}

TEST(DornixVIFormat, PackedDatesAndTimes)
{
    using F = DornixVIFormat;
    // The US date has its own byte order: month, day, year, then a byte that is not shown. 0x0C19
    // is 12 and 25, and 0x18 is 24, counted from 2000. RegistersToDate below expects year and
    // month in the first word, so the two can't take the same words.
    EXPECT_EQ(F::FormatRegisterUSDate(0x0C19, 0x1802), QStringLiteral("12/25/2024"));
    EXPECT_EQ(F::FormatRegisterUSDate(0x0305, 0x0900), QStringLiteral("03/05/2009"));

    const QDate fallback;  // no date: shown as 2000-01-01, its words go back while untouched
    // The first word holds year and month, the high byte of the second the day: 0x1802 and 0x1D0A
    // are 24, 2 and 29. The low byte 0x0A does not belong to the date. An impossible combination
    // gives an invalid QDate as a whole, with no part of it clamped.
    const struct {
        quint16 a;
        quint16 b;
        QDate expected;
    } dates[] = {
        {0x1802, 0x1D0A, QDate(2024, 2, 29)},
        {0x1702, 0x1D0A, fallback},  // 2023 has no 29 February
        {0x180D, 0x0100, fallback},  // month 13
        {0x1800, 0x0100, fallback},  // month 0
        {0x1801, 0x0000, fallback},  // day 0
        {0x6301, 0x1F00, QDate(2099, 1, 31)},
        {0x6401, 0x0100, QDate(2100, 1, 1)},  // the year byte holds years past 2099
        {0xFF0C, 0x1F00, QDate(2255, 12, 31)},
        {0xFFFF, 0xFFFF, fallback},
        {0x0000, 0x0000, fallback},  // never set
    };
    for (const auto& c : dates) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(F::RegistersToDate(c.a, c.b), c.expected);
    }

    // The hour is the low byte of the word whose high byte holds the day, so dates and times share
    // it: in 0x0A0D the 0x0A is skipped and 0x0D is hour 13. Minute and second fill the next word.
    // One part out of range turns the entire time into midnight, as with 0x0105 and second 60,
    // where hour 5 is lost too. A real midnight can't be told from such a failure.
    const struct {
        quint16 b;
        quint16 c;
        QTime expected;
    } times[] = {
        {0x0A0D, 0x0509, QTime(13, 5, 9)},
        {0x1D17, 0x3B3B, QTime(23, 59, 59)},
        {0x0118, 0x0000, QTime(0, 0)},  // hour 24
        {0x0100, 0x3C00, QTime(0, 0)},  // minute 60
        {0x0105, 0x003C, QTime(0, 0)},  // second 60
    };
    for (const auto& c : times) {
        SCOPED_TRACE(c.b);
        EXPECT_EQ(F::RegistersToTime(c.b, c.c), c.expected);
    }
}

// The value is what the displayed text says, after scaling and rounding, not what the register
// held.
struct RoundTripCase {
    const char* what;
    std::function<QString(const DornixVIFormat&)> format;
    double value;
};

// The decoders read their own display texts back; that must hold in every regional format.
TEST(DornixVIFormat, TextsReadBackThroughParseFloatLooseInEveryLocale)
{
    using F = const DornixVIFormat&;
    // Worked out for a PT ratio of 1 and a CT ratio of 10: the signed power is -0.1 * 10 = -1.0,
    // and the scaled float is -2.5 * 10 / 1000 = -0.025. The plain float current and the energies
    // stay unscaled.
    const RoundTripCase cases[] = {
        {"voltage", [](F f) { return f.FormatVoltage(2305); }, 230.5},
        {"large voltage", [](F f) { return f.FormatVoltage(65530); }, 6553},
        {"signed power", [](F f) { return f.FormatActivePower(0xFF9C); }, -1.0},
        {"percent 100", [](F f) { return f.FormatPercent(1000); }, 100},
        {"angle", [](F f) { return f.FormatAngle(-1205); }, -120.5},
        {"signed energy", [](F f) { return f.FormatEnergyKWh(0xFFFF, 0xFFF6); }, -1.0},
        {"large energy", [](F f) { return f.FormatEnergyKVAh(0xFFFF, 0xFFF6); }, 429496728.6},
        {"fine energy", [](F f) { return f.FormatFineEnergyKvarh(0x0001, 0x86A0); }, 100},
        {"float current", [](F f) { return f.FormatFloatCurrent(High(1234.5f), Low(1234.5f)); }, 1234.5},
        {"scaled float power", [](F f) { return f.FormatScaledFloatActivePower(High(-2.5f), Low(-2.5f)); }, -0.025},
        {"frequency setpoint", [](F f) { return f.FormatParameter(0, 4999); }, 49.99},
        {"analog output", [](F f) { return f.FormatAnalogOutputValue(2, 4096); }, 5},
    };
    // The United States format uses a decimal point, the other three a decimal comma, so both
    // separators pass through the parser.
    const QLocale locales[] = {
        QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Swedish, QLocale::Sweden),
    };
    const DornixVIFormat device = Device(1, 10, "3.01");
    for (const QLocale& regional : locales) {
        // Lives for one pass of the loop, so each locale is released before the next is pinned.
        PinnedLocale pinned(regional);
        SCOPED_TRACE(regional.name().toStdString());
        for (const RoundTripCase& c : cases) {
            SCOPED_TRACE(c.what);
            const QString text = c.format(device);
            SCOPED_TRACE(text.toStdString());
            // The tolerance is relative, because the values range from 0.025 to over 400 million.
            // Even at 429496728.6 it is about 0.43, small enough to notice a lost ".6". A case
            // with the value 0 would have to match exactly.
            EXPECT_NEAR(ParseFloatLoose(text), c.value, std::fabs(c.value) * 1e-9);
        }
    }
    // A round trip would also succeed if writer and parser both ignored the locale; these fixed
    // texts with a comma show that the pinned locale does reach the output.
    PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(device.FormatVoltage(2305), QStringLiteral("230,5 V"));
    EXPECT_EQ(device.FormatEnergyKVAh(0x0001, 0x86A0), QStringLiteral("10000,0 kVAh"));  // no grouping
}

}  // namespace
