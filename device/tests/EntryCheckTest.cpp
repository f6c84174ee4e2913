#include "device/EntryCheck.h"

#include "device/EnergyPreset.h"

#include "foundation/glbMain.h"
#include "tests/support/PinnedLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {

// The message of a refused entry, "" when it passes.
QString Refusal(const std::function<void()>& check)
{
    try {
        check();
    } catch (const ConversionError& error) {
        return error.message();
    }
    return {};
}

TEST(EntryCheck, RefusesWhatTheRegisterOrTheMeterCannotHold)
{
    const struct {
        const char* what;
        std::function<void()> check;
        const char* message;  // "" passes
    } rows[] = {
        {"empty choice", [] { EntryCheck::Choice(-1, "Parity"); }, "No value is chosen for Parity"},
        {"first item", [] { EntryCheck::Choice(0, "Parity"); }, ""},
        {"choice beyond its list", [] { EntryCheck::Choice(4, "Relay", 3); }, "'4' is out of range for Relay"},
        {"byte 255", [] { EntryCheck::Byte(255, "Sectors"); }, ""},
        {"byte 300", [] { EntryCheck::Byte(300, "Sectors"); }, "'300' is out of range for Sectors"},
        {"negative byte", [] { EntryCheck::Byte(-1, "Sectors"); }, "'-1' is out of range for Sectors"},
        {"word 65535", [] { EntryCheck::Word(65535, "Port"); }, ""},
        {"word 70000", [] { EntryCheck::Word(70000, "Delay"); }, "'70000' is out of range for Delay"},
        {"int16 -32768", [] { EntryCheck::Int16(-32768, "Setpoint"); }, ""},
        {"int16 32768", [] { EntryCheck::Int16(32768, "Setpoint"); }, "'32768' is out of range for Setpoint"},
        {"dword 2^32", [] { EntryCheck::DWord(0x100000000LL, "Energy"); }, "'4294967296' is out of range for Energy"},
        {"typed text kept", [] { EntryCheck::Integer(" 12a ", "CT1"); }, "' 12a ' is not a valid number for CT1"},
        {"typed range", [] { EntryCheck::Integer("248", 1, 247, "Address"); }, "'248' is out of range for Address"},
        {"text at capacity", [] { EntryCheck::Text(QString(30, 'x'), 30, "MailFrom"); }, ""},
        {"text beyond capacity", [] { EntryCheck::Text(QString(31, 'x'), 30, "MailFrom"); },
         "MailFrom takes at most 30 characters"},
        {"name in the list", [] { EntryCheck::Item("Volts AN", {"Frequency", "Volts AN"}, "AlarmVar1DataType"); }, ""},
        {"name not in the list", [] { EntryCheck::Item("Watt  A", {"Frequency", "Watt A"}, "AlarmVar1DataType"); },
         "'Watt  A' is not an item of AlarmVar1DataType"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Refusal(row.check), QLatin1String(row.message)) << row.what;
}

// The address fields hold four octets of three characters each, blanks allowed.
TEST(EntryCheck, IPTextsGiveTwoRegistersOfTwoOctetsEach)
{
    const struct {
        const char* ip;
        int high;
        int low;
    } cases[] = {
        {"192.168.  1.100", 0xC0A8, 0x0164},
        {"  0.  0.  0.  0", 0, 0},
        {"255.255.255.255", 0xFFFF, 0xFFFF},
        {"10 .0  .  7. 1 ", 0x0A00, 0x0701},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        EXPECT_EQ(EntryCheck::IpTextHighWord(QLatin1String(c.ip)), c.high);
        EXPECT_EQ(EntryCheck::IpTextLowWord(QLatin1String(c.ip)), c.low);
    }
}

TEST(EntryCheck, AnOctetThatIsNoNumberOrNoByteIsRefused)
{
    // 256 would go out as 0 with one added to the octet before it.
    const struct {
        const char* ip;
        const char* message;
    } rows[] = {
        {"256.  0.  0.  1", "'256.0.0.1' is not a valid IP address"},
        {"  0.  0.  0.300", "'0.0.0.300' is not a valid IP address"},
        {" -1.  0.  0.  0", "'-1.0.0.0' is not a valid IP address"},
        {"   .  0.  0.  1", "'.0.0.1' is not a valid IP address"},
        {"abc.  0.  0.  1", "'abc.0.0.1' is not a valid IP address"},
        {"192.168.1.100", "'192.168.1.100' is not a valid IP address"},  // not the fields' fixed width
        {"", "'' is not a valid IP address"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ip);
        const QString ip = QLatin1String(row.ip);
        EXPECT_EQ(Refusal([&] {
                      EntryCheck::IpTextHighWord(ip);
                      EntryCheck::IpTextLowWord(ip);
                  }),
                  QLatin1String(row.message));
        EXPECT_EQ(Refusal([&] { EntryCheck::IpTextWords(ip, QStringLiteral("IP Address")); }),
                  QString(row.message).replace(QLatin1String("address"),
                                               QLatin1String("address for IP Address: four numbers of 0 to 255")));
    }
}

// A refusal quotes an address as typed: the blanks an input mask or the model's fixed-width
// octets lay around each number are not what the user typed.
TEST(EntryCheck, AnAddressIsQuotedAsTypedWithoutTheBlanksAroundItsNumbers)
{
    const struct {
        const char* held;
        const char* typed;
    } rows[] = {
        {"  1.  5.  5.   ", "1.5.5."},     // "1.5.5" typed into a mask of four three-digit octets
        {"192.168.  1.100", "192.168.1.100"},
        {"1  .5  .5  .   ", "1.5.5."},     // the blanks after each number, as a mask may lay them
        {" 10.   .  0.  1", "10..0.1"},
        {"1 2.  0.  0.  1", "1 2.0.0.1"},  // a blank within a number was typed
        {"   .   .   .   ", "..."},
        {" x ", "x"},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(EntryCheck::TypedIpText(QLatin1String(row.held)), QLatin1String(row.typed)) << row.held;
}

// The request text of an encoder's words, or its refusal.
QString Encoded(const std::function<QList<WireWord>()>& encode)
{
    try {
        return WordsToQueryBytes(encode());
    } catch (const ConversionError& error) {
        return error.message();
    }
}

TEST(EntryCheck, EncodersGiveTheRegisterTypeOrRefuseAtItsLimits)
{
    using T = EntryCheck::RegisterType;
    const struct {
        T type;
        qint64 value;
        const char* expected;  // request text, or the refusal
    } rows[] = {
        {T::UnsignedByte, 0, ",00,00"},
        {T::UnsignedByte, 255, ",00,FF"},
        {T::UnsignedByte, 256, "'256' is out of range for F"},
        {T::UnsignedByte, -1, "'-1' is out of range for F"},
        {T::Unsigned16, 65535, ",FF,FF"},
        {T::Unsigned16, 65536, "'65536' is out of range for F"},
        {T::Unsigned16, 70000, "'70000' is out of range for F"},
        {T::Unsigned16, -1, "'-1' is out of range for F"},
        {T::Signed16, -1, ",FF,FF"},
        {T::Signed16, -32768, ",80,00"},
        {T::Signed16, 32767, ",7F,FF"},
        {T::Signed16, 32768, "'32768' is out of range for F"},
        {T::Signed16, -32769, "'-32769' is out of range for F"},
        {T::Unsigned32, 0xFFFFFFFFLL, ",FF,FF,FF,FF"},
        {T::Unsigned32, 0x100000000LL, "'4294967296' is out of range for F"},
        {T::Unsigned32, -1, "'-1' is out of range for F"},
        {T::Unsigned32, 70000, ",00,01,11,70"},
        {T::Signed32, -10, ",FF,FF,FF,F6"},
        {T::Signed32, 2147483647, ",7F,FF,FF,FF"},
        {T::Signed32, 2147483648LL, "'2147483648' is out of range for F"},
        {T::Signed32, -2147483648LL, ",80,00,00,00"},
        {T::Signed32, -2147483649LL, "'-2147483649' is out of range for F"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(Encoded([&] { return EntryCheck::Words(row.type, row.value, QString::number(row.value), "F"); }),
                  QLatin1String(row.expected));
        EXPECT_EQ(EntryCheck::RegisterCount(row.type), row.type == T::Unsigned32 || row.type == T::Signed32 ? 2 : 1);
    }
}

TEST(EntryCheck, TypedTextsAreStrictAndScaledFormsRefuseWhatNoRegisterHolds)
{
    using R = EntryCheck::Rounding;
    const struct {
        const char* what;
        std::function<QList<WireWord>()> encode;
        const char* expected;
    } rows[] = {
        {"integer text", [] { return QList<WireWord>{EntryCheck::Unsigned16(" 12 ", "CT1")}; }, ",00,0C"},
        {"trailing letter", [] { return QList<WireWord>{EntryCheck::Unsigned16("12x", "CT1")}; }, "'12x' is not a valid number for CT1"},
        {"1e300 is no integer", [] { return QList<WireWord>{EntryCheck::Unsigned16("1e300", "CT1")}; }, "'1e300' is not a valid number for CT1"},
        {"signed text", [] { return QList<WireWord>{EntryCheck::Signed16("-2", "Offset")}; }, ",FF,FE"},
        {"32-bit text", [] { return EntryCheck::Unsigned32("70000", "Energy").words(); }, ",00,01,11,70"},
        {"tenths", [] { return QList<WireWord>{EntryCheck::Unsigned16(EntryCheck::Scaled("446.45", 10, R::Nearest, "PT2"), "446.45", "PT2")}; }, ",11,70"},
        {"1e300 scaled", [] { return EntryCheck::Signed32(EntryCheck::Scaled("1e300", 10, R::Nearest, "PT1"), "1e300", "PT1").words(); }, "'1e300' is out of range for PT1"},
        {"scaled past 16 bits", [] { return QList<WireWord>{EntryCheck::Unsigned16(EntryCheck::Scaled("7000", 10, R::Nearest, "PT2"), "7000", "PT2")}; }, "'7000' is out of range for PT2"},
        {"scaled letters", [] { return QList<WireWord>{EntryCheck::Unsigned16(EntryCheck::Scaled("12x", 10, R::Nearest, "PT2"), "12x", "PT2")}; }, "'12x' is not a valid number for PT2"},
        {"unit allowed", [] { return QList<WireWord>{EntryCheck::Unsigned16(EntryCheck::ScaledWithUnit("12.5 V", 10, R::Nearest, "PT2"), "12.5 V", "PT2")}; }, ",00,7D"},
        {"toward zero", [] { return QList<WireWord>{EntryCheck::Unsigned16(EntryCheck::Scaled("1.99", 10, R::TowardZero, "Delay"), "1.99", "Delay")}; }, ",00,13"},
        // A field of whole units takes no fraction: neither rounded nor cut.
        {"whole units refuse a fraction", [] { return QList<WireWord>{EntryCheck::Unsigned16(EntryCheck::Scaled("12.5", 1, R::Nearest, "CT1"), "12.5", "CT1")}; },
         "'12.5' is not a whole number for CT1"},
        {"whole units toward zero too", [] { return QList<WireWord>{EntryCheck::Unsigned16(EntryCheck::Scaled("1.99", 1, R::TowardZero, "Delay"), "1.99", "Delay")}; },
         "'1.99' is not a whole number for Delay"},
        {"whole units written with a zero fraction", [] { return QList<WireWord>{EntryCheck::Unsigned16(EntryCheck::WholeNumber(" 12.0 ", "CT1"), "12.0", "CT1")}; }, ",00,0C"},
        {"whole units of no number", [] { return QList<WireWord>{EntryCheck::Unsigned16(EntryCheck::WholeNumber("12x", "CT1"), "12x", "CT1")}; },
         "'12x' is not a valid number for CT1"},
        {"choice", [] { return QList<WireWord>{EntryCheck::ChoiceWord(3, "Parity")}; }, ",00,03"},
        {"empty choice", [] { return QList<WireWord>{EntryCheck::ChoiceWord(-1, "DSTFormat")}; }, "No value is chosen for DSTFormat"},
        {"new password of four digits", [] { return QList<WireWord>{EntryCheck::PasswordWord("9999", "0001", "Password")}; }, ",27,0F"},
        {"new password the gate cannot match", [] { return QList<WireWord>{EntryCheck::PasswordWord("10000", "0001", "Password")}; },
         "'10000' is out of range for Password: a password is 0000 to 9999"},
        {"the meter's own password", [] { return QList<WireWord>{EntryCheck::PasswordWord("12345", "12345", "Password")}; }, ",30,39"},
        {"a password past the word", [] { return QList<WireWord>{EntryCheck::PasswordWord("70000", "70000", "Password")}; },
         "'70000' is out of range for Password"},
        {"single", [] { return EntryCheck::Single(5.0, "5", "Setpoint").words(); }, ",40,A0,00,00"},
        {"past a single", [] { return EntryCheck::Single(1e300, "1e300", "Setpoint").words(); },
         "'1e300' is out of range for Setpoint"},
        {"a series' conversion named", [] {
             return QList<WireWord>{EntryCheck::Unsigned16(EntryCheck::ForField("Delay", [] { return ParseIntLoose("soon"); }), "Delay")};
         }, "'soon' is not a valid integer value for Delay"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString text = Encoded(row.encode);
        if (*row.expected)
            EXPECT_EQ(text, QLatin1String(row.expected));
        else
            EXPECT_TRUE(text.startsWith(QLatin1Char(','))) << text.toStdString();
    }
    // 446.45 x 10 rounds to the even neighbour.
    EXPECT_EQ(EntryCheck::Scaled("446.45", 10, R::Nearest, "PT2"), 4464);
}

// A value held in the steps of a ratio goes when it lies within half a unit of the last digit of
// the text as typed, and is refused naming the nearest further off.
TEST(EntryCheck, AHeldValueIsJudgedByThePrecisionTyped)
{
    PinnedLocale locale;
    const struct {
        const char* what;
        const char* text;
        double held;
        const char* nearest;
        const char* message;  // "" passes
    } rows[] = {
        {"100 A at CT 150/5", "100", 99.99, "99.99", ""},
        {"50 A at CT 150/5", "50", 50.01, "50.01", ""},
        {"10 A at CT 150/5", "10", 9.99, "9.990", ""},
        {"with its unit", " 100 A ", 99.99, "99.99", ""},
        {"the filed text of 100.02 A", "100.0", 99.99, "99.99", ""},
        {"typed to hundredths", "100.00", 99.99, "99.99",
         "'100.00' is not a value the meter holds for Setpoint: the nearest is 99.99"},
        {"half a unit off", "10", 10.5, "10.50", ""},
        {"past half a unit", "10", 10.51, "10.51", "'10' is not a value the meter holds for Setpoint: the nearest is 10.51"},
        {"107 V where the nearest is 0.0 V", "107", 0.0, "0.0",
         "'107' is not a value the meter holds for Setpoint: the nearest is 0.0"},
        {"a negative value", "-0.5", -0.5, "-0.500", ""},
        {"an exponent form, judged as the number written out: 1500", "1.5e3", 1499.0, "1499",
         "'1.5e3' is not a value the meter holds for Setpoint: the nearest is 1499"},
        {"an exponent form written out to the value held", "1.499e3", 1499.0, "1499", ""},
        {"an exponent form written out to tenths", "14995e-1", 1499.46, "1499.46", ""},
        {"an exponent form of ten thousand where the nearest is 6553.5", "1e4", 6553.5, "6553.5",
         "'1e4' is not a value the meter holds for Setpoint: the nearest is 6553.5"},
        {"no number: the encoder refuses it", "abc", 0.0, "0", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Refusal([&] { EntryCheck::CheckNearHeld(row.text, row.held, row.nearest, "Setpoint"); }),
                  QLatin1String(row.message));
    }
    const struct {
        const char* text;
        double unit;
    } units[] = {
        {"100", 1}, {"99.99", 0.01}, {" 100.0 A", 0.1}, {"-0.5", 0.1}, {"5.", 1},
        // An exponent form: the unit of the last digit of the number written out.
        {"2E-2", 0.01}, {"1.5e3", 1}, {"1e4", 1}, {"1.0000e4", 1}, {"7e3 V", 1}, {"2e7", 1}, {"2E+3", 1},
        {"-7e3", 1}, {"6.5535e3", 0.1}, {"6.55350e3", 0.01}, {"65535e-1", 0.1}, {"0.65535e4", 0.1},
        {"1.5e-3", 0.0001}, {"1.50e1", 0.1}, {"0.5e1", 1}, {"4.2949673e8", 1}, {"1e04", 1}, {"15e-01", 0.1},
    };
    for (const auto& row : units)
        EXPECT_DOUBLE_EQ(EntryCheck::TypedDigitUnit(row.text), row.unit) << row.text;
    // The user's decimal separator.
    PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(EntryCheck::TypedDigitUnit("99,99"), 0.01);
    EXPECT_DOUBLE_EQ(EntryCheck::TypedDigitUnit("6,5535e3"), 0.1);
    EXPECT_DOUBLE_EQ(EntryCheck::TypedDigitUnit("1,5e3"), 1);
    EXPECT_EQ(Refusal([] { EntryCheck::CheckNearHeld("100,0", 99.99, "99,99", "Setpoint"); }), QString());
}

// A register of fixed steps takes only its steps, each series' through the one rule: the register
// value of a step, a number between two steps refused naming the nearest step as the page shows it
// (to even at a half), a nearest outside the range refused as such, and the text of every step
// back as that step. A text the user did not type (the meter's as shown, a settings file's: held)
// goes as its nearest step, but one past the steps' range by more than the precision it is written
// to is out of range for either ("-1" of 20 ms steps, whose nearest is 0).
TEST(EntryCheck, AFixedStepRegisterTakesOnlyItsStepsAndNamesTheNearest)
{
    PinnedLocale locale;
    using EntryCheck::Origin;
    using EntryCheck::Typed;
    const struct {
        const char* what;
        const char* text;
        double step;
        qint64 min, max;
        Typed typed;
        qint64 value;         // the register value where it goes
        const char* message;  // the refusal, "" where it goes
        qint64 held;          // the register value a held text goes as; -1 where it is refused as typed
    } rows[] = {
        {"tenths", "1.6", 0.1, 0, 0xFFFF, Typed::Plain, 16, "", 16},
        {"tenths past the step", "1.55", 0.1, 0, 0xFFFF, Typed::Plain, 0,
         "'1.55' is not a value the meter holds for F: the nearest is 1.6", 16},
        {"tenths just off", "1.61", 0.1, 0, 0xFFFF, Typed::Plain, 0,
         "'1.61' is not a value the meter holds for F: the nearest is 1.6", 16},
        {"tenths filed to hundredths", "50.01", 0.1, 0, 0xFFFF, Typed::Plain, 0,
         "'50.01' is not a value the meter holds for F: the nearest is 50.0", 500},
        {"tenths in binary", "0.3", 0.1, 0, 0xFFFF, Typed::Plain, 3, "", 3},
        {"a large PT in tenths", "99999999.9", 0.1, 0, 0xFFFFFFFF, Typed::Plain, 999999999, "", 999999999},
        {"thousandths", "-0.955", 0.001, -32768, 32767, Typed::Plain, -955, "", -955},
        {"thousandths past the step", "0.9555", 0.001, -32768, 32767, Typed::Plain, 0,
         "'0.9555' is not a value the meter holds for F: the nearest is 0.956", 956},
        {"hundredths", "655.35", 0.01, 0, 0xFFFF, Typed::Plain, 65535, "", 65535},
        {"10 ms", "250 ms", 10, 0, 0xFFFF, Typed::WithUnit, 25, "", 25},
        {"10 ms between two steps", "15", 10, 0, 0xFFFF, Typed::WithUnit, 0,
         "'15' is not a value the meter holds for F: the nearest is 20", 2},
        {"10 ms, the nearest below", "14", 10, 0, 0xFFFF, Typed::WithUnit, 0,
         "'14' is not a value the meter holds for F: the nearest is 10", 1},
        {"20 ms, the nearest above", "35", 20, 0, 0xFFFF, Typed::Plain, 0,
         "'35' is not a value the meter holds for F: the nearest is 40", 2},
        {"300 ms", "900.0", 300, 0, 0xFFFF, Typed::Plain, 3, "", 3},
        {"300 ms off the step", "1000", 300, 0, 0xFFFF, Typed::Plain, 0,
         "'1000' is not a value the meter holds for F: the nearest is 900", 3},
        {"whole units", "100.4 V", 1, 0, 0xFFFF, Typed::WithUnit, 0,
         "'100.4 V' is not a value the meter holds for F: the nearest is 100", 100},
        {"the largest of steps of a ratio, shown rounded up", "9830.3", 0.15, 0, 0xFFFF, Typed::Plain, 0,
         "'9830.3' is not a value the meter holds for F: the nearest is 9830.25", 65535},
        {"a negative zero", "-0.0", 0.1, 0, 0xFFFF, Typed::Plain, 0, "", 0},
        {"past the register", "6553.6", 0.1, 0, 0xFFFF, Typed::Plain, 0, "'6553.6' is out of range for F", -1},
        {"the largest step shown without its tenths", "6554", 0.1, 0, 0xFFFF, Typed::Plain, 65535, "", 65535},
        {"past the largest step by more than the unit it is written to", "6555", 0.1, 0, 0xFFFF, Typed::Plain, 0,
         "'6555' is out of range for F", -1},
        {"the largest step of 32 bits shown whole", "429496730", 0.1, 0, 0xFFFFFFFF, Typed::Plain, 0xFFFFFFFF, "",
         0xFFFFFFFF},
        {"the smallest signed step shown whole", "-3277", 0.1, -32768, 32767, Typed::Plain, -32768, "", -32768},
        {"below the smallest signed step by more than its precision", "-3277.4", 0.1, -32768, 32767, Typed::Plain, 0,
         "'-3277.4' is out of range for F", -1},
        {"off the step, its nearest past it", "6553.56", 0.1, 0, 0xFFFF, Typed::Plain, 0, "'6553.56' is out of range for F", -1},
        {"past the largest step by more than its precision, the largest its nearest", "6553.54", 0.1, 0, 0xFFFF,
         Typed::Plain, 0, "'6553.54' is out of range for F", 65535},
        {"a negative of an unsigned register", "-20", 20, 0, 0xFFFF, Typed::Plain, 0, "'-20' is out of range for F", -1},
        {"a negative whose nearest step is 0", "-1", 20, 0, 0xFFFF, Typed::Plain, 0, "'-1' is out of range for F", 0},
        {"a negative past its precision, 0 its nearest", "-0.04", 0.1, 0, 0xFFFF, Typed::Plain, 0,
         "'-0.04' is out of range for F", 0},
        {"a negative past its precision and half a step", "-0.06", 0.1, 0, 0xFFFF, Typed::Plain, 0,
         "'-0.06' is out of range for F", -1},
        {"no number", "x", 0.1, 0, 0xFFFF, Typed::Plain, 0, "'x' is not a valid number for F", -1},
        {"a unit where none may follow", "1.6 V", 0.1, 0, 0xFFFF, Typed::Plain, 0, "'1.6 V' is not a valid number for F", -1},
        {"beyond every number", "1e300", 0.1, 0, 0xFFFF, Typed::Plain, 0, "'1e300' is out of range for F", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        qint64 value = -1;
        EXPECT_EQ(Refusal([&] { value = EntryCheck::StepValue(row.text, row.step, row.min, row.max, "F", row.typed); }),
                  QLatin1String(row.message));
        if (!*row.message) {
            EXPECT_EQ(value, row.value);
        }
        value = -1;
        const QString held =
            Refusal([&] { value = EntryCheck::StepValue(row.text, row.step, row.min, row.max, "F", row.typed, Origin::Held); });
        if (row.held >= 0) {
            EXPECT_EQ(held, QString());
            EXPECT_EQ(value, row.held);
        } else {
            EXPECT_EQ(held, QLatin1String(row.message));
        }
    }
    // The text of every step goes back as that step.
    for (const double step : {0.1, 0.01, 0.001, 1.0, 10.0, 20.0, 300.0})
        for (const qint64 value : {qint64(0), qint64(1), qint64(3), qint64(7), qint64(999), qint64(65535), qint64(-32768)})
            EXPECT_EQ(EntryCheck::StepValue(EntryCheck::StepText(value, step), step, -32768, 65535, "F"), value)
                << step << " " << value;
    // The user's decimal separator, both ways.
    PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(EntryCheck::StepText(16, 0.1), QStringLiteral("1,6"));
    EXPECT_EQ(EntryCheck::StepText(12345, 0.1), QStringLiteral("1234,5"));
    EXPECT_EQ(EntryCheck::StepValue("1,6", 0.1, 0, 0xFFFF, "F"), 16);
    EXPECT_EQ(Refusal([] { EntryCheck::StepValue("1,55", 0.1, 0, 0xFFFF, "F"); }),
              QStringLiteral("'1,55' is not a value the meter holds for F: the nearest is 1,6"));
}

// Every series judges a typed value of a register the ratios scale against the text of its nearest
// word (the text that goes back as that word), not against the value the word stands for to its
// last bit: 76.9504 A shows "76.95", half a unit from "76.9", which goes.
TEST(EntryCheck, ARatioScaledEntryIsJudgedAgainstTheTextOfItsNearestWord)
{
    PinnedLocale locale;
    const struct {
        const char* text;
        const char* heldText;
        bool near;
    } rows[] = {
        {"76.9", "76.95", true}, {"77", "76.50", true}, {"76.8", "76.95", false}, {"100", "99.99", true},
        {"100.00", "99.99", false}, {"x", "99.99", false}, {"100", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(EntryCheck::NearHeldText(row.text, row.heldText), row.near) << row.heldText;
        const QString refusal = Refusal([&] { EntryCheck::CheckNearHeldText(row.text, row.heldText, "Setpoint"); });
        // A text of no number, or no held text to judge against, is left to the encoder.
        if (row.near || QLatin1String(row.text) == QLatin1String("x") || !*row.heldText)
            EXPECT_EQ(refusal, QString());
        else
            EXPECT_EQ(refusal, QStringLiteral("'%1' is not a value the meter holds for Setpoint: the nearest is %2")
                                   .arg(QLatin1String(row.text), QLatin1String(row.heldText)));
    }
}

// A text the user did not type (the meter's as shown, a settings file's) is not judged by its
// precision: it goes as the nearest word its register holds, here the word of a ratio's steps the
// field's parser rounded it to, also where it was shown or filed to another precision or at other
// ratios. An end of the register is the word of a number past it within half a step (its nearest
// word) or within the precision it is written to ("6554" V for 6553.5 V); a number further past is
// out of range, never cut to the end, and so is an edit past an end by more than its precision.
// An edit within the range is judged as typed. (Fixed steps: the table above.)
TEST(EntryCheck, AHeldTextGoesAsItsNearestWordWithinItsRange)
{
    PinnedLocale locale;
    using EntryCheck::Origin;
    using EntryCheck::Typed;
    // A ratio's steps of step: rounded is the register value the field's parser rounded the text
    // to, word the one it goes as; a word's text is its number, the end's as the row gives it.
    const struct {
        const char* what;
        const char* text;
        qint64 rounded;
        bool isSigned;
        double step;
        const char* endText;
        qint64 word;
        const char* held;  // a held text's refusal, "" where it goes as word
        const char* edit;  // an edit's
    } words[] = {
        {"filed at other ratios", "100.02", 667, false, 0.15, "", 667, "",
         "'100.02' is not a value the meter holds for S: the nearest is 100.05"},
        {"within the precision typed", "100", 667, false, 0.15, "", 667, "", ""},
        {"rounding down to the lowest word, inside the range", "1", 0, false, 2.5, "0.0", 0, "",
         "'1' is not a value the meter holds for S: the nearest is 0.0"},
        {"a negative of an unsigned register whose nearest word is 0", "-1", 0, false, 2.5, "0.0", 0, "",
         "'-1' is out of range for S"},
        {"a negative past the lowest word by more than half a step", "-2", -1, false, 2.5, "0.0", 0,
         "'-2' is out of range for S", "'-2' is out of range for S"},
        {"below the lowest word of a signed register", "-4916", -32773, true, 0.15, "-4915.2", -32768,
         "'-4916' is out of range for S", "'-4916' is out of range for S"},
        {"the lowest word of a signed register", "-4915.2", -32768, true, 0.15, "-4915.2", -32768, "", ""},
        {"the highest word shown rounded up", "9830.3", 0xFFFF, false, 0.15, "9830.25", 0xFFFF, "", ""},
        {"the highest word of tenths shown whole", "6554", 65540, false, 0.1, "6553.5", 0xFFFF, "", ""},
        {"the highest word shown to tenths, past it by more than half a step", "1966.1", 65537, false, 0.03,
         "1966.05", 0xFFFF, "", ""},
        {"past the highest word, which is its nearest", "1966.06", 0xFFFF, false, 0.03, "1966.05", 0xFFFF, "",
         "'1966.06' is out of range for S"},
        {"past the highest word by more than half a step and its precision", "1966.2", 65540, false, 0.03,
         "1966.05", 0xFFFF, "'1966.2' is out of range for S", "'1966.2' is out of range for S"},
        {"past the highest word", "9831", 65540, false, 0.15, "9830.25", 0xFFFF, "'9831' is out of range for S",
         "'9831' is out of range for S"},
        {"no number: the parser judged it", "x", 0, false, 0.1, "0.0", 0, "", ""},
    };
    for (const auto& row : words) {
        SCOPED_TRACE(row.what);
        const qint64 min = row.isSigned ? -32768 : 0;
        const qint64 max = row.isSigned ? 32767 : 0xFFFF;
        const EntryCheck::StepRegister steps{
            row.isSigned,
            [&](qint64 word) {
                return (word == min || word == max) && *row.endText ? QString::fromLatin1(row.endText)
                                                                    : QString::number(double(word) * row.step);
            },
            [&](qint64 word) { return double(word) * row.step; }};
        for (const Origin origin : {Origin::Held, Origin::Edit}) {
            quint16 bits = 0;
            EXPECT_EQ(Refusal([&] { bits = EntryCheck::NearestWord(row.text, row.rounded, steps, "S", origin).bits(); }),
                      QLatin1String(origin == Origin::Held ? row.held : row.edit));
            if (!*(origin == Origin::Held ? row.held : row.edit))
                EXPECT_EQ(bits, quint16(row.word));
        }
        EXPECT_EQ(Refusal([&] { EntryCheck::CheckNearHeldText(row.text, steps.heldText(row.word), "S", Origin::Held); }),
                  QString());
    }

    // Without an origin given, the checks judge by the innermost scope's, Edit outside any.
    EXPECT_EQ(EntryCheck::CurrentOrigin(), Origin::Edit);
    const auto tenths = [] { return Refusal([] { EntryCheck::StepValue("1.55", 0.1, 0, 0xFFFF, "F", Typed::Plain); }); };
    EXPECT_FALSE(tenths().isEmpty());
    {
        const EntryCheck::OriginScope held(Origin::Held);
        EXPECT_EQ(tenths(), QString());
        {
            const EntryCheck::OriginScope edit(Origin::Edit);
            EXPECT_FALSE(tenths().isEmpty());
        }
        EXPECT_EQ(tenths(), QString());
        try {
            const EntryCheck::OriginScope edit(Origin::Edit);
            EntryCheck::StepValue("1.55", 0.1, 0, 0xFFFF, "F", Typed::Plain);
        } catch (const ConversionError&) {
        }
        EXPECT_EQ(EntryCheck::CurrentOrigin(), Origin::Held) << "a refusal leaves the outer scope's origin";
    }
    EXPECT_EQ(EntryCheck::CurrentOrigin(), Origin::Edit);
}

// A number in exponent form is judged as the number written out, typed or held, at both ends of
// signed and unsigned registers of 16 and 32 bits: "1e4" V at PT 1 is "10000", past the 6553.5 V
// the register ends at by far more than half a unit of its last digit, refused as "10000" is;
// "6554" and "6.554e3" go as the end, "6555" and "6.555e3" are refused. So through the reader of
// fixed steps (tenths; the 300 ms of an alarm delay, whose end is 19660.5 s) and through the
// nearest word of a register of a ratio's steps.
TEST(EntryCheck, TextsAtTheEndsOfARegisterAreJudgedAsTheNumberWrittenOut)
{
    PinnedLocale locale;
    using EntryCheck::Origin;
    using T = EntryCheck::RegisterType;
    constexpr qint64 refused = std::numeric_limits<qint64>::min();
    const qint64 u32 = std::numeric_limits<quint32>::max();
    const qint64 s32min = std::numeric_limits<qint32>::min();
    const qint64 s32max = std::numeric_limits<qint32>::max();
    const struct {
        T type;
        double step;
        const char* text;
        qint64 typed;  // the register value a typed text goes as, or refused
        qint64 held;   // a held one's
    } rows[] = {
        // 16 bits unsigned, tenths: a voltage at PT 1, 0 to 6553.5 V.
        {T::Unsigned16, 0.1, "6553.5", 65535, 65535},
        {T::Unsigned16, 0.1, "6554", 65535, 65535},
        {T::Unsigned16, 0.1, "6555", refused, refused},
        {T::Unsigned16, 0.1, "10000", refused, refused},
        {T::Unsigned16, 0.1, "1e4", refused, refused},
        {T::Unsigned16, 0.1, "1E4 V", refused, refused},
        {T::Unsigned16, 0.1, "7e3", refused, refused},
        {T::Unsigned16, 0.1, "6.6e3", refused, refused},
        {T::Unsigned16, 0.1, "6.5535e3", 65535, 65535},
        {T::Unsigned16, 0.1, "65535e-1", 65535, 65535},
        {T::Unsigned16, 0.1, "6.554e3", 65535, 65535},
        {T::Unsigned16, 0.1, "0.6554E+4", 65535, 65535},
        {T::Unsigned16, 0.1, "6.555e3", refused, refused},
        {T::Unsigned16, 0.1, "6.5540e3", refused, refused},  // "6554.0": past by 0.5, a unit of 0.1
        {T::Unsigned16, 0.1, "0e0", 0, 0},
        {T::Unsigned16, 0.1, "-0.04", refused, 0},  // past 0 by more than its precision; held: 0 its nearest
        {T::Unsigned16, 0.1, "-4e-2", refused, 0},
        {T::Unsigned16, 0.1, "-5e-1", refused, refused},
        {T::Unsigned16, 0.1, "-1e0", refused, refused},
        // 16 bits unsigned, 300 ms: an alarm delay typed in ms, 0 to 19660500 ms (19660.5 s).
        {T::Unsigned16, 300, "19660500", 65535, 65535},
        {T::Unsigned16, 300, "1.96605e7", 65535, 65535},
        {T::Unsigned16, 300, "196605e2 ms", 65535, 65535},
        {T::Unsigned16, 300, "19660800", refused, refused},
        {T::Unsigned16, 300, "2e7", refused, refused},
        {T::Unsigned16, 300, "2E7 ms", refused, refused},
        {T::Unsigned16, 300, "1.9661e7", refused, refused},
        // 16 bits signed, tenths: -3276.8 to 3276.7.
        {T::Signed16, 0.1, "3277", 32767, 32767},
        {T::Signed16, 0.1, "3.277e3", 32767, 32767},
        {T::Signed16, 0.1, "32767e-1", 32767, 32767},
        {T::Signed16, 0.1, "3278", refused, refused},
        {T::Signed16, 0.1, "4e3", refused, refused},
        {T::Signed16, 0.1, "-3277", -32768, -32768},
        {T::Signed16, 0.1, "-3.277e3", -32768, -32768},
        {T::Signed16, 0.1, "-32768e-1", -32768, -32768},
        {T::Signed16, 0.1, "-3278", refused, refused},
        {T::Signed16, 0.1, "-4e3", refused, refused},
        {T::Signed16, 0.1, "-1e4", refused, refused},
        // 32 bits unsigned, tenths: 0 to 429496729.5.
        {T::Unsigned32, 0.1, "429496730", u32, u32},
        {T::Unsigned32, 0.1, "4.2949673e8", u32, u32},
        {T::Unsigned32, 0.1, "4294967295e-1", u32, u32},
        {T::Unsigned32, 0.1, "429496731", refused, refused},
        {T::Unsigned32, 0.1, "4.3e8", refused, refused},
        {T::Unsigned32, 0.1, "1e9", refused, refused},
        // 32 bits signed, tenths: -214748364.8 to 214748364.7.
        {T::Signed32, 0.1, "214748365", s32max, s32max},
        {T::Signed32, 0.1, "2.14748365e8", s32max, s32max},
        {T::Signed32, 0.1, "214748366", refused, refused},
        {T::Signed32, 0.1, "3e8", refused, refused},
        {T::Signed32, 0.1, "-214748365", s32min, s32min},
        {T::Signed32, 0.1, "-2.14748365E+8", s32min, s32min},
        {T::Signed32, 0.1, "-2147483648e-1", s32min, s32min},
        {T::Signed32, 0.1, "-214748366", refused, refused},
        {T::Signed32, 0.1, "-3e8", refused, refused},
    };
    const auto expected = [](T type, qint64 value, const char* text) {
        return value == refused ? QStringLiteral("'%1' is out of range for F").arg(QLatin1String(text))
                                : Encoded([&] { return EntryCheck::Words(type, value, QString(), "F"); });
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Encoded([&] { return EntryCheck::StepWords(row.type, row.text, row.step, "F", EntryCheck::Typed::WithUnit, Origin::Edit); }),
                  expected(row.type, row.typed, row.text))
            << "typed, steps of " << row.step;
        EXPECT_EQ(Encoded([&] { return EntryCheck::StepWords(row.type, row.text, row.step, "F", EntryCheck::Typed::WithUnit, Origin::Held); }),
                  expected(row.type, row.held, row.text))
            << "held, steps of " << row.step;
    }

    // A register of one word in a ratio's steps, its nearest word found by the field's parser
    // (here: the number over the step, rounded): a voltage at PT 1 in tenths, and the same signed.
    const struct {
        bool isSigned;
        const char* text;
        qint64 word;  // typed and held alike, or refused
    } ratioRows[] = {
        {false, "6554", 65535}, {false, "6.554e3", 65535}, {false, "6.5535e3", 65535}, {false, "6555", refused},
        {false, "1e4", refused}, {false, "7e3", refused}, {false, "6.555e3", refused}, {false, "1.0000e4", refused},
        {true, "3277", 32767}, {true, "3.277e3", 32767}, {true, "3278", refused}, {true, "4e3", refused},
        {true, "-3277", -32768}, {true, "-3.277e3", -32768}, {true, "-3278", refused}, {true, "-4e3", refused},
    };
    for (const auto& row : ratioRows) {
        SCOPED_TRACE(row.text);
        const EntryCheck::StepRegister steps{row.isSigned, [](qint64 word) { return QString::number(double(word) / 10, 'f', 1); },
                                             [](qint64 word) { return double(word) / 10; }};
        const qint64 rounded = std::llround(ParseFloatLoose(row.text) * 10);
        for (const Origin origin : {Origin::Edit, Origin::Held})
            EXPECT_EQ(Encoded([&] { return QList<WireWord>{EntryCheck::NearestWord(row.text, rounded, steps, "F", origin)}; }),
                      expected(row.isSigned ? T::Signed16 : T::Unsigned16, row.word, row.text))
                << (origin == Origin::Edit ? "typed" : "held");
    }

    // The user's decimal separator.
    PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& [text, value] : {std::pair<const char*, qint64>{"6554", 65535}, {"6,554e3", 65535}, {"6553,5", 65535},
                                      {"6,5535e3", 65535}, {"6555", refused}, {"1e4", refused}, {"6,555e3", refused}})
        for (const Origin origin : {Origin::Edit, Origin::Held})
            EXPECT_EQ(Encoded([&] { return EntryCheck::StepWords(T::Unsigned16, text, 0.1, "F", EntryCheck::Typed::Plain, origin); }),
                      expected(T::Unsigned16, value, text))
                << text << (origin == Origin::Edit ? " typed" : " held");
}

// A setpoint of a code no quantity names goes back as its number, or as 0 where its text holds
// none (empty, as older settings files file it); its word type still refuses what it cannot hold.
TEST(EntryCheck, ASetpointOfNoQuantityIsItsNumberOrZero)
{
    const struct {
        const char* text;
        const char* expected;
    } rows[] = {
        {"", ",00,00"}, {"100.1", ",00,00"}, {"abc", ",00,00"}, {" 42 ", ",00,2A"}, {"65535", ",FF,FF"},
        {"65536", "'65536' is out of range for Setpoint"}, {"-1", "'-1' is out of range for Setpoint"},
        {"99999999999", "'99999999999' is out of range for Setpoint"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Encoded([&] { return QList<WireWord>{EntryCheck::UnnamedSetpointWord(row.text, "Setpoint")}; }),
                  QLatin1String(row.expected))
            << row.text;
}

TEST(EntryCheck, TextsDatesAndTimesTheMeterCannotHoldAreRefused)
{
    const struct {
        const char* what;
        std::function<void()> check;
        const char* message;
    } rows[] = {
        {"Latin-1 text", [] { EntryCheck::TextBytes(QStringLiteral("Z\u00FCrich"), 4, "Location"); }, ""},
        {"text outside Latin-1", [] { EntryCheck::TextBytes(QStringLiteral("Z\u20ACrich"), 4, "Location"); },
         "'Z\u20ACrich' holds a character Location cannot store"},
        {"text past its registers", [] { EntryCheck::TextBytes(QStringLiteral("ABCDE"), 2, "Name"); }, "Name takes at most 4 characters"},
        {"31 December", [] { EntryCheck::Date(2025, 12, 31, "2025-12-31", "Holiday"); }, ""},
        {"month 13", [] { EntryCheck::Date(2025, 13, 45, "13/45/2025", "Holiday"); }, "'13/45/2025' is not a valid date for Holiday"},
        {"29 February 2025", [] { EntryCheck::Date(2025, 2, 29, "2025-02-29", "Holiday"); }, "'2025-02-29' is not a valid date for Holiday"},
        {"23:59:59", [] { EntryCheck::Time(23, 59, 59, "23:59:59", "Billing"); }, ""},
        {"25:61:99", [] { EntryCheck::Time(25, 61, 99, "25:61:99", "Billing"); }, "'25:61:99' is not a valid time for Billing"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Refusal(row.check), QString::fromUtf8(row.message)) << row.what;
    EXPECT_EQ(EntryCheck::TextBytes(QStringLiteral("AB"), 2, "Name"), QStringLiteral(",41,42,00,00"));
}

TEST(EntryCheck, ProgramWordsNeverCutTheirValue)
{
    EXPECT_EQ(WordToQueryBytes(ProgramWord(0x1234)), QStringLiteral(",12,34"));
    EXPECT_EQ(ByteToQueryByte(ProgramByte(255)), QStringLiteral(",FF"));
    EXPECT_EQ(PairToQueryBytes(ProgramPair(0x12345678)), QStringLiteral(",12,34,56,78"));
    EXPECT_THROW(ProgramWord(0x10000), std::logic_error);
    EXPECT_THROW(ProgramWord(-1), std::logic_error);
    EXPECT_THROW(ProgramByte(256), std::logic_error);
    EXPECT_THROW(ProgramPair(-1), std::logic_error);
}

TEST(EntryCheck, EnergyPresetsFitTheirCounter)
{
    using C = EnergyCounter;
    const struct {
        const char* text;
        double scale;
        C counter;
        const char* expected;  // the two words, or the refusal
    } rows[] = {
        {"-1", 10, C::Unsigned, "'-1' is out of range for Energy"},
        {"-1", 10, C::Signed, ",FF,FF,FF,F6"},
        {"429496729.5", 10, C::Unsigned, ",FF,FF,FF,FF"},
        {"429496729.6", 10, C::Unsigned, "'429496729.6' is out of range for Energy"},
        {"214748364.7", 10, C::Signed, ",7F,FF,FF,FF"},
        {"300000000", 10, C::Signed, "'300000000' is out of range for Energy"},
        {"1e300", 10, C::Signed, "'1e300' is out of range for Energy"},
        {"1e300", 1000, C::Unsigned, "'1e300' is out of range for Energy"},
        {"12.5 kWh", 1000, C::Unsigned, ",00,00,30,D4"},
        {"lots", 10, C::Signed, "'lots' is not a valid number for Energy"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Encoded([&] { return EnergyPresetWords(QLatin1String(row.text), row.scale, row.counter).words(); }),
                  QLatin1String(row.expected));
    }
    EXPECT_EQ(EnergyPresetWrite(0x0156, EnergyPresetWords("1", 10, C::Unsigned)), QStringLiteral("01,10,01,56,00,02,04,00,00,00,0A"));
}

}  // namespace
