/*
 * Checks how the meter's register blocks, the text fields of DornixSettings, the write requests
 * and the settings file are turned into one another. The Decode functions fill a model from
 * register words, and the Build functions turn a model into a DornixWrite, which holds either
 * request texts or an error and no requests. Alarm setpoints pass through a DornixFormat as well,
 * since its PT and CT ratios decide what one step of a register is worth. A model also remembers
 * what was read, so that untouched fields go back as the words they came from, while typed text is
 * judged by its own precision.
 */
#include "series/dornix/DornixSettings.h"

#include "foundation/IniFile.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Block 0100 as a meter with PT 120000/120, CT 100 and password 42 answers it.
QList<uint16_t> GeneralBlock()
{
    // Index i stands for register 0x0100 + i, and the tests below patch words by that index. PT1
    // takes indexes 5 and 6, high word first: 0x0001D4C0 is 120000.
    return {42,     // password
            7,      // address
            9600,   // baud rate
            2,      // voltage wiring 2LL
            1,      // current wiring
            0x0001, 0xD4C0,  // PT1 120000
            120,    // PT2
            100,    // CT1
            1,      // DO working
            5, 6,   // DO1, DO2 outputs
            5,      // pulse width / 20
            3000,   // pulse constant
            1, 500, 0, 1500,  // relays
            30};    // backlight
}

// A model that passes the general write as it stands. The refusal tests change one field of it at
// a time, so an error can come from that field alone; a value here that was itself refused would
// hide what they check.
DornixSettings FilledSettings()
{
    DornixSettings s;
    s.Password = QStringLiteral("1234");
    s.Address = QStringLiteral("5");
    s.Baudrate = QStringLiteral("19200");
    s.VoltageWiring = 1;
    s.CurrentWiring = 2;
    s.PT1 = QStringLiteral("120000");
    s.PT2 = QStringLiteral("120");
    s.CT1 = QStringLiteral("100");
    s.DOWorking = 1;
    s.DO1Output = 3;
    s.DO2Output = 8;
    // A multiple of 20, as the register counts steps of 20 ms: 100 goes out as 5.
    s.PulseWidth = QStringLiteral("100");
    s.PulseConst = QStringLiteral("6000");
    s.RO1Output = 1;
    s.RO1OnTime = QStringLiteral("50");
    s.RO2Output = 0;
    s.RO2OnTime = QStringLiteral("3000");
    s.BacklightTime = QStringLiteral("120");
    s.DemandWndInterval = QStringLiteral("15");
    return s;
}

// The words become the texts a page shows, and the choices become plain indexes.
TEST(DornixSettings, GeneralBlockDecodes)
{
    DornixSettings s;
    DecodeGeneralBlock(s, GeneralBlock());
    // The password is padded to four digits, so word 42 reads 0042.
    EXPECT_EQ(s.Password, QStringLiteral("0042"));
    EXPECT_EQ(s.Address, QStringLiteral("7"));
    EXPECT_EQ(s.Baudrate, QStringLiteral("9600"));
    EXPECT_EQ(s.VoltageWiring, 2);
    EXPECT_EQ(s.CurrentWiring, 1);
    EXPECT_EQ(s.PT1, QStringLiteral("120000"));
    EXPECT_EQ(s.PT2, QStringLiteral("120"));
    EXPECT_EQ(s.CT1, QStringLiteral("100"));
    EXPECT_EQ(s.DOWorking, 1);
    EXPECT_EQ(s.DO1Output, 5);
    EXPECT_EQ(s.DO2Output, 6);
    // Register value 5 times 20.
    EXPECT_EQ(s.PulseWidth, QStringLiteral("100"));
    EXPECT_EQ(s.PulseConst, QStringLiteral("3000"));
    EXPECT_EQ(s.RO1Output, 1);
    EXPECT_EQ(s.RO1OnTime, QStringLiteral("500"));
    EXPECT_EQ(s.RO2Output, 0);
    EXPECT_EQ(s.RO2OnTime, QStringLiteral("1500"));
    EXPECT_EQ(s.BacklightTime, QStringLiteral("30"));

    // The same model is decoded a second time, so the new block has to replace the values of the
    // first.
    QList<uint16_t> negative = GeneralBlock();
    negative[5] = 0xFFFF;
    negative[6] = 0xFFFE;
    DecodeGeneralBlock(s, negative);
    EXPECT_EQ(s.PT1, QStringLiteral("-2"));  // PT1 is a signed 32-bit value

    // 18 of the 19 words: nothing is taken from such a block, not even the words that are there,
    // so the address stays empty as in a new model.
    DornixSettings untouched;
    DecodeGeneralBlock(untouched, GeneralBlock().mid(0, 18));  // a short block is not decoded
    EXPECT_EQ(untouched.Address, QString());
}

// The alarm block is 31 words: the enable mask, the delay, the DO1 mask and the DO2 mask, then
// nine rules of three words each (type, operator, setpoint). Rule n starts at word 4 + 3 * (n -
// 1), which puts rule 9 at word 28.
TEST(DornixSettings, DemandAndAlarmBlocksDecode)
{
    PinnedLocale locale;
    DornixSettings s;
    DecodeDemandBlock(s, {15});
    EXPECT_EQ(s.DemandWndInterval, QStringLiteral("15"));
    // A second word does not disturb the interval: 16 is not taken up.
    DecodeDemandBlock(s, {15, 16});
    EXPECT_EQ(s.DemandWndInterval, QStringLiteral("15"));

    QList<uint16_t> alarm(31, 0);
    alarm[0] = 0x0101 | 0xFE00;  // rules 1 and 9; bits 9-15 mean nothing
    alarm[1] = 255;
    // Bit 8 of the DO1 mask belongs to rule 9; the DO2 mask below, 0x0003, belongs to rules 1 and
    // 2.
    alarm[2] = 0x0100;
    alarm[3] = 0x0003;
    alarm[4] = 1;   // rule 1: Volts AN > 230.0
    alarm[5] = 1;
    alarm[6] = 2300;
    alarm[28] = 14;  // rule 9: Watt A < -0.200
    alarm[29] = 0;
    alarm[30] = 0xFF38;
    alarm[7] = 40;   // rule 2: an unknown parameter type
    alarm[9] = 123;
    // With its default ratios the format leaves readings unscaled, so 2300 tenths show as 230.0.
    DornixFormat format;
    DecodeAlarmBlock(s, alarm, format);
    EXPECT_EQ(s.AlarmDelay, 255);
    EXPECT_TRUE(s.AlarmRule[0].Enabled);
    EXPECT_FALSE(s.AlarmRule[1].Enabled);
    EXPECT_TRUE(s.AlarmRule[8].Enabled);
    EXPECT_TRUE(s.AlarmRule[8].ToDO1);
    // The outputs are independent of the enable mask: rule 2 is disabled and still has its DO2 bit
    // decoded.
    EXPECT_FALSE(s.AlarmRule[0].ToDO1);
    EXPECT_TRUE(s.AlarmRule[0].ToDO2);
    EXPECT_TRUE(s.AlarmRule[1].ToDO2);
    EXPECT_EQ(s.AlarmRule[0].Items, 1);
    EXPECT_EQ(s.AlarmRule[0].Operator, 1);
    EXPECT_EQ(s.AlarmRule[0].TargetValue, QStringLiteral("230.0"));
    EXPECT_EQ(s.AlarmRule[8].Items, 14);
    // Type 14 is a signed quantity in thousandths: 0xFF38 is -200, so -0.200.
    EXPECT_EQ(s.AlarmRule[8].TargetValue, QStringLiteral("-0.200"));
    EXPECT_EQ(s.AlarmRule[1].Items, 40);
    // A type the table lacks shows the register's number; the rest of the block still decodes.
    EXPECT_EQ(s.AlarmRule[1].TargetValue, QStringLiteral("123"));
}

// A write is a text of hex bytes parted by commas: address, function, start, word count, byte
// count, then the data. 0x13 words make 0x26 bytes, and a read of the same block follows to bring
// back what the meter now holds.
TEST(DornixSettings, GeneralWriteCarriesEveryWord)
{
    const DornixSettings s = FilledSettings();
    const DornixWrite base = BuildGeneralSettingsWrite(s, s.Password, false);
    ASSERT_TRUE(base.ok()) << base.error.toStdString();
    // The device address is handed back beside the requests, whose own first byte stays 01.
    EXPECT_EQ(base.address, 5);
    EXPECT_EQ(base.requests,
              QStringList({QStringLiteral("01,10,01,00,00,13,26"
                                          ",04,D2"        // password 1234
                                          ",00,05"        // address
                                          ",4B,00"        // 19200
                                          ",00,01,00,02"  // wirings
                                          ",00,01,D4,C0"  // PT1 120000
                                          ",00,78,00,64"  // PT2 120, CT1 100
                                          ",00,01,00,03,00,08"  // DO working, DO1, DO2
                                          ",00,05"        // pulse width 100 / 20
                                          ",17,70"        // pulse constant 6000
                                          ",00,01,00,32,00,00,0B,B8"  // relays
                                          ",00,78"),      // backlight
                           QStringLiteral("01,03,01,00,00,13")}));

    // The password sent is the argument and not the model's: 0042 gives 00,2A although the model
    // holds 1234. The plus model adds two requests, the write and the read-back of the demand
    // interval at 0x0113.
    const DornixWrite plus = BuildGeneralSettingsWrite(s, QStringLiteral("0042"), true);
    ASSERT_TRUE(plus.ok());
    ASSERT_EQ(plus.requests.size(), 4);
    EXPECT_TRUE(plus.requests[0].startsWith(QStringLiteral("01,10,01,00,00,13,26,00,2A,00,05")));
    // One word, two bytes: 0x000F is the interval 15.
    EXPECT_EQ(plus.requests[2], QStringLiteral("01,10,01,13,00,01,02,00,0F"));
    EXPECT_EQ(plus.requests[3], QStringLiteral("01,03,01,13,00,01"));
}

// PT1 and PT2 are read as decimal numbers (a unit may follow) of whole volts: a whole number goes,
// a fraction is refused naming the nearest, not rounded to it.
TEST(DornixSettings, GeneralWriteTakesWholeVoltsOfDecimalEntries)
{
    DornixSettings s = FilledSettings();
    s.PT1 = QStringLiteral("1000.0");
    s.PT2 = QStringLiteral("100 V");
    DornixWrite w = BuildGeneralSettingsWrite(s, s.Password, false);
    ASSERT_TRUE(w.ok()) << w.error.toStdString();
    // The three values stand side by side in the block: PT1 1000 in two words, then PT2 100 and
    // CT1 100 in one word each.
    EXPECT_TRUE(w.requests[0].contains(QStringLiteral(",00,00,03,E8,00,64,00,64,")));
    // Half a volt cannot be held by a register of whole volts, so the entry is refused and the
    // user is told what would fit.
    s.PT2 = QStringLiteral("100.5 V");
    w = BuildGeneralSettingsWrite(s, s.Password, false);
    EXPECT_EQ(w.error, QStringLiteral("'100.5 V' is not a value the meter holds for PT2: the nearest is 100"));
    EXPECT_TRUE(w.requests.isEmpty());
}

// One entry that must be refused: the change made to a model that would otherwise pass, and the
// exact message expected for it. The general and the alarm tests share this type.
struct RefusalCase {
    const char* what;
    std::function<void(DornixSettings&)> change;
    // Selects the plus model, whose write includes the demand interval.
    bool plusModel;
    const char* error;
    // Set where the refusal concerns the device address; the other refusals of the general write
    // must leave it false.
    bool addressRefused;
};

// Refusals come in three kinds, each with its own wording: text that is no number, a number
// outside the register's range, and a number in range that falls between two values the register
// can hold. A missing choice and a bad address have messages of their own.
TEST(DornixSettings, GeneralWriteRefusesWhatItCannotSend)
{
    PinnedLocale locale;
    // Addresses 0 and 248 sit just outside 1 to 247. Pulse width goes in steps of 20 ms: 115 / 20
    // = 5.75 is nearest to 6, hence 120, and 105 / 20 = 5.25 is nearest to 5, hence 100. 1310720
    // would need word 65536. The demand interval is checked for the base model as well, although
    // that model's write does not carry it.
    const RefusalCase cases[] = {
        {"address 0", [](DornixSettings& s) { s.Address = QStringLiteral("0"); }, false, "Invalid device address for Communication, Address", true},
        {"address 248", [](DornixSettings& s) { s.Address = QStringLiteral("248"); }, false, "Invalid device address for Communication, Address", true},
        {"address text", [](DornixSettings& s) { s.Address = QStringLiteral("x"); }, false, "Invalid device address for Communication, Address", true},
        {"CT1 beyond 16 bits", [](DornixSettings& s) { s.CT1 = QStringLiteral("70000"); }, false, "'70000' is out of range for CT1", false},
        {"negative baud rate", [](DornixSettings& s) { s.Baudrate = QStringLiteral("-9600"); }, false, "'-9600' is out of range for Baud Rate", false},
        {"baud rate no number", [](DornixSettings& s) { s.Baudrate = QStringLiteral("fast"); }, false, "'fast' is not a valid number for Baud Rate", false},
        {"PT1 beyond 32 bits", [](DornixSettings& s) { s.PT1 = QStringLiteral("3000000000"); }, false, "'3000000000' is out of range for PT1", false},
        {"PT2 beyond 16 bits", [](DornixSettings& s) { s.PT2 = QStringLiteral("65535.5"); }, false, "'65535.5' is out of range for PT2", false},
        {"negative pulse width, nearest 0", [](DornixSettings& s) { s.PulseWidth = QStringLiteral("-5"); }, false, "'-5' is out of range for Pulse Width", false},
        {"pulse width past the register", [](DornixSettings& s) { s.PulseWidth = QStringLiteral("1310720"); }, false, "'1310720' is out of range for Pulse Width", false},
        {"pulse width off the 20 ms steps: the nearest above", [](DornixSettings& s) { s.PulseWidth = QStringLiteral("115"); }, false, "'115' is not a value the meter holds for Pulse Width: the nearest is 120", false},
        {"pulse width off the 20 ms steps: the nearest below", [](DornixSettings& s) { s.PulseWidth = QStringLiteral("105"); }, false, "'105' is not a value the meter holds for Pulse Width: the nearest is 100", false},
        {"PT1 past its whole volts", [](DornixSettings& s) { s.PT1 = QStringLiteral("400.4"); }, false, "'400.4' is not a value the meter holds for PT1: the nearest is 400", false},
        {"empty choice", [](DornixSettings& s) { s.DO2Output = -1; }, false, "No value is chosen for DO 2 Output", false},
        {"empty password", [](DornixSettings& s) { s.Password.clear(); }, false, "'' is not a valid number for Password", false},
        {"demand window, base model too", [](DornixSettings& s) { s.DemandWndInterval = QStringLiteral("x"); }, false, "'x' is not a valid number for Averaging Interval Window", false},
        {"demand window beyond 16 bits", [](DornixSettings& s) { s.DemandWndInterval = QStringLiteral("65536"); }, true, "'65536' is out of range for Averaging Interval Window", false},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        DornixSettings s = FilledSettings();
        c.change(s);
        const DornixWrite w = BuildGeneralSettingsWrite(s, s.Password, c.plusModel);
        EXPECT_FALSE(w.ok());
        EXPECT_EQ(w.error, QString::fromUtf8(c.error));
        EXPECT_EQ(w.addressRefused, c.addressRefused);
        // One refused field stops the whole write, so the meter is not left with half of the
        // settings changed.
        EXPECT_TRUE(w.requests.isEmpty());
    }

    // The counterpart of the refusals: the largest values that still fit in 16 bits must go.
    DornixSettings limits = FilledSettings();
    limits.CT1 = QStringLiteral("65535");
    limits.PulseWidth = QStringLiteral("1310700");  // 65535 x 20
    EXPECT_TRUE(BuildGeneralSettingsWrite(limits, limits.Password, true).ok());
}

// Every text field of the general group against the limit values: the word it sends, or the
// refusal that queues nothing.
TEST(DornixSettings, EveryGeneralFieldSendsItsRegisterTypeOrIsRefused)
{
    PinnedLocale locale;
    // The field is a pointer to member, so that one loop can set any text field of the model. The
    // sent column starts with a comma to keep the match on a byte boundary.
    const struct {
        QString DornixSettings::*field;
        const char* name;  // the caption a refusal names
        const char* text;
        const char* sent;  // the field's words in the request, or "" when refused
    } rows[] = {
        {&DornixSettings::CT1, "CT1", "-1", ""},
        {&DornixSettings::CT1, "CT1", "65535", ",FF,FF"},
        {&DornixSettings::CT1, "CT1", "65536", ""},
        {&DornixSettings::CT1, "CT1", "70000", ""},
        {&DornixSettings::CT1, "CT1", "1e300", ""},
        {&DornixSettings::CT1, "CT1", "12x", ""},
        {&DornixSettings::PT1, "PT1", "-1", ",FF,FF,FF,FF"},
        {&DornixSettings::PT1, "PT1", "2147483647", ",7F,FF,FF,FF"},
        {&DornixSettings::PT1, "PT1", "2147483648", ""},
        {&DornixSettings::PT1, "PT1", "1e300", ""},
        {&DornixSettings::PT2, "PT2", "70000", ""},
        {&DornixSettings::PulseConst, "1 Pulse =", "65535", ",FF,FF"},
        {&DornixSettings::PulseConst, "1 Pulse =", "70000", ""},
        {&DornixSettings::RO1OnTime, "RO1 Output Mode, On Time", "-1", ""},
        {&DornixSettings::RO2OnTime, "RO2 Output Mode, On Time", "12x", ""},
        {&DornixSettings::BacklightTime, "Turn On the Backlight", "65536", ""},
        {&DornixSettings::Baudrate, "Baud Rate", "70000", ""},
        {&DornixSettings::Password, "Password", "9999", ",27,0F"},
        {&DornixSettings::Password, "Password", "10000", ""},  // no network entry could match it
        {&DornixSettings::Password, "Password", "70000", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + row.text);
        DornixSettings s = FilledSettings();
        s.*row.field = QLatin1String(row.text);
        // The last argument is the password the meter holds. It is 1234 here, so the passwords in
        // the table count as new ones and have to fit four digits.
        const DornixWrite w = BuildGeneralSettingsWrite(s, s.Password, true, QStringLiteral("1234"));
        // An empty sent column marks a row that must be refused.
        if (*row.sent) {
            ASSERT_TRUE(w.ok()) << w.error.toStdString();
            EXPECT_TRUE(w.requests[0].contains(QLatin1String(row.sent))) << w.requests[0].toStdString();
        } else {
            EXPECT_FALSE(w.ok());
            // The caption is matched, not the whole message, as the kind of refusal differs from
            // row to row.
            EXPECT_TRUE(w.error.contains(QLatin1String(row.name))) << w.error.toStdString();
            EXPECT_TRUE(w.requests.isEmpty());
        }
    }

    // The password the meter holds goes back as it is, even where no entry could type it.
    DornixSettings held = FilledSettings();
    // Five digits are refused for a new password, but this one equals the held password passed
    // below. 12345 is 0x3039.
    held.Password = QStringLiteral("12345");
    const DornixWrite back = BuildGeneralSettingsWrite(held, held.Password, false, QStringLiteral("12345"));
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_TRUE(back.requests[0].startsWith(QStringLiteral("01,10,01,00,00,13,26,30,39")));
}

// The 31 words go out in two writes, 16 words at 0x0330 and 15 at 0x0340, followed by one read of
// the whole block. The first write carries the four leading words and rules 1 to 4, the second
// rules 5 to 9.
TEST(DornixSettings, AlarmWriteMasksAndRules)
{
    PinnedLocale locale;
    DornixSettings s;
    s.AlarmDelay = 2;
    // Index 8 is rule 9, so its enable and DO2 bits are both 0x0100 in the masks.
    s.AlarmRule[8].Enabled = true;
    s.AlarmRule[8].ToDO2 = true;
    s.AlarmRule[0].Items = 1;
    s.AlarmRule[0].Operator = 1;
    // A unit after the number is accepted: 230.0 V becomes 2300, or 0x08FC.
    s.AlarmRule[0].TargetValue = QStringLiteral("230.0 V");
    s.AlarmRule[8].Items = 14;
    // Fewer decimals than the register holds are fine: -0.2 is -200 thousandths, sent as 0xFF38.
    s.AlarmRule[8].TargetValue = QStringLiteral("-0.2");
    DornixFormat format;
    const DornixWrite w = BuildAlarmSettingsWrite(s, format);
    ASSERT_TRUE(w.ok()) << w.error.toStdString();
    EXPECT_EQ(w.requests,
              QStringList({QStringLiteral("01,10,03,30,00,10,20,01,00,00,02,00,00,01,00"
                                          ",00,01,00,01,08,FC"       // rule 1
                                          ",00,00,00,00,00,00"       // rule 2: empty setpoint
                                          ",00,00,00,00,00,00,00,00,00,00,00,00"),
                           QStringLiteral("01,10,03,40,00,0F,1E"
                                          ",00,00,00,00,00,00,00,00,00,00,00,00"
                                          ",00,00,00,00,00,00,00,00,00,00,00,00"
                                          ",00,0E,00,00,FF,38"),     // rule 9
                           QStringLiteral("01,03,03,30,00,1F")}));
}

// The same kinds of refusal for the alarm block. Captions count the rules from 1 while the array
// counts from 0, so AlarmRule[2] is named rule 3.
TEST(DornixSettings, AlarmWriteRefusesWhatItCannotSend)
{
    PinnedLocale locale;
    const RefusalCase cases[] = {
        {"empty item", [](DornixSettings& s) { s.AlarmRule[2].Items = -1; }, true, "No value is chosen for Alarm rule 3, Alarm Channel", false},
        {"empty operator", [](DornixSettings& s) { s.AlarmRule[6].Operator = -1; }, true, "No value is chosen for Alarm rule 7, Setting", false},
        {"empty delay", [](DornixSettings& s) { s.AlarmDelay = -1; }, true, "No value is chosen for Alarm Delay", false},
        {"setpoint no number", [](DornixSettings& s) { s.AlarmRule[4].TargetValue = QStringLiteral("high"); }, true, "'high' is not a valid number for Alarm rule 5, Setpoint", false},
        {"negative voltage", [](DornixSettings& s) { s.AlarmRule[0].TargetValue = QStringLiteral("-5"); }, true, "'-5' is out of range for Alarm rule 1, Setpoint", false},
        {"voltage past 16 bits", [](DornixSettings& s) { s.AlarmRule[0].TargetValue = QStringLiteral("6553.6"); }, true, "'6553.6' is out of range for Alarm rule 1, Setpoint", false},
        {"active power past signed 16 bits", [](DornixSettings& s) {
             // Type 17 is signed and in thousandths, so 32.768 would need 32768, one more than a
             // signed word holds.
             s.AlarmRule[8].Items = 17;
             s.AlarmRule[8].TargetValue = QStringLiteral("32.768");
         }, true, "'32.768' is out of range for Alarm rule 9, Setpoint", false},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        DornixSettings s;
        // Type 1 makes rule 1 a voltage in tenths and unsigned: -5 lies below its range, and
        // 6553.6 would need word 65536. The case's own change comes after this and may override
        // it.
        s.AlarmRule[0].Items = 1;
        c.change(s);
        DornixFormat format;
        const DornixWrite w = BuildAlarmSettingsWrite(s, format);
        EXPECT_EQ(w.error, QString::fromUtf8(c.error));
        EXPECT_TRUE(w.requests.isEmpty());
    }

    // The last values that still go: 6553.5 V is word 65535, and type 29 takes a negative
    // setpoint.
    DornixSettings edge;
    edge.AlarmRule[0].Items = 1;
    edge.AlarmRule[0].TargetValue = QStringLiteral("6553.5");
    edge.AlarmRule[1].Items = 29;
    edge.AlarmRule[1].TargetValue = QStringLiteral("-1.000");
    DornixFormat format;
    EXPECT_TRUE(BuildAlarmSettingsWrite(edge, format).ok());
}

// A setpoint the ratios scale goes as the nearest word only where that lies within half a unit of
// the typed text's last digit; further off it is refused naming the nearest.
TEST(DornixSettings, ARatioScaledSetpointGoesOnlyWithinThePrecisionTyped)
{
    PinnedLocale locale;
    // The step is the register's unit times the ratios. At PT ratio 10 a tenth of a volt becomes 1
    // V, so 86.4 is 0.4 away from 86, more than the 0.05 its last digit allows. At CT ratio 30 the
    // step is 0.03 A: 100 goes as word 3333 for 99.99 A, well within the 0.5 that a whole number
    // allows.
    const struct {
        const char* what;
        int items;
        double pt, ct;
        const char* typed;
        const char* word;   // the setpoint's bytes, or "" when refused
        const char* error;
    } cases[] = {
        {"volts at PT 1", 1, 1, 1, "230.0", "08,FC", ""},
        {"volts in whole units at PT 10", 1, 10, 1, "230", "00,E6", ""},
        {"volts past the step at PT 10", 1, 10, 1, "86.4", "", "'86.4' is not a value the meter holds for Alarm rule 1, Setpoint: the nearest is 86"},
        {"current at CT 150/5 typed to the step", 9, 1, 30, "100", "0D,05", ""},
        {"current at CT 200 between steps", 9, 1, 200, "7.1", "", "'7.1' is not a value the meter holds for Alarm rule 1, Setpoint: the nearest is 7.000"},
        // Judged as every series judges it, against the text the nearest word shows: 692 steps of
        // 0.1112 A stand for 76.9504 A and show as "76.95", from which "76.9" lies half a unit off.
        {"current at CT 111.2 typed a digit short of the text its nearest shows", 9, 1, 111.2, "76.9", "02,B4", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DornixSettings s;
        s.AlarmRule[0].Items = c.items;
        s.AlarmRule[0].TargetValue = QString::fromLatin1(c.typed);
        DornixFormat format;
        format.PtRatio = c.pt;
        format.CtRatio = c.ct;
        const DornixWrite w = BuildAlarmSettingsWrite(s, format);
        if (*c.word) {
            ASSERT_TRUE(w.ok()) << w.error.toStdString();
            // The text before it is there for its length alone: the seven leading bytes and the
            // four header words. Another 12 characters skip the type and operator of rule 1, and
            // the next five are the two bytes of its setpoint.
            EXPECT_EQ(w.requests[0].mid(QStringLiteral("01,10,03,30,00,10,20,01,00,00,00,00,00,00,00,").size() + 12, 5),
                      QLatin1String(c.word));
        } else {
            // The comparison stops at the colon, so it covers the entry, the caption and the kind
            // of refusal.
            EXPECT_TRUE(w.error.startsWith(QString::fromUtf8(c.error).section(u':', 0, 0))) << w.error.toStdString();
            EXPECT_TRUE(w.requests.isEmpty());
        }
    }
}

// A file written under one decimal separator has to give the same settings under another, and it
// must not carry the address and password of one meter over to the next.
TEST(DornixSettings, SettingsFileRoundTripKeepsAddressAndPassword)
{
    DornixSettings written = FilledSettings();
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
        // The values vary with n in different rhythms, so that a rule or flag read from a
        // neighbour's key would show up.
        written.AlarmRule[n].Enabled = n % 2;
        written.AlarmRule[n].Items = n * 3;
        written.AlarmRule[n].Operator = n % 2;
        written.AlarmRule[n].TargetValue = QString::number(n * 1.5).replace(u'.', u',');  // as shown under de_DE
        written.AlarmRule[n].ToDO1 = n % 3 == 0;
        written.AlarmRule[n].ToDO2 = n % 3 == 1;
    }
    written.AlarmDelay = 42;

    // Written under one regional setting, read under another.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Main (COM4,5).pmt"));
    {
        // German applies within this block alone. The file is written and saved before the lock
        // ends, and English is pinned before it is read.
        PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
        IniFile file(path);
        file.writeString(QStringLiteral("Other"), QStringLiteral("Kept"), QStringLiteral("yes"));
        WriteDornixSection(file, written);
        ASSERT_TRUE(file.save());
    }

    PinnedLocale english;
    IniFile file(path);
    // The fallback x would come back if the key were absent; an empty result means the key is
    // there without a value.
    EXPECT_EQ(file.readString(QStringLiteral("Dornix"), QStringLiteral("Password"), QStringLiteral("x")), QString());
    // Section and key are found whatever their case.
    EXPECT_EQ(file.readString(QStringLiteral("dornix"), QStringLiteral("address")), QStringLiteral("5"));
    // Rule 9 is index 8, where 8 % 3 is 2, so its DO2 flag is off; rule 8 is index 7, where 7 % 3
    // is 1, so it is on.
    EXPECT_EQ(file.readString(QStringLiteral("Dornix"), QStringLiteral("AlarmRule9ToDO2")), QStringLiteral("0"));
    EXPECT_EQ(file.readString(QStringLiteral("Dornix"), QStringLiteral("AlarmRule8ToDO2")), QStringLiteral("1"));
    EXPECT_EQ(file.readString(QStringLiteral("Other"), QStringLiteral("Kept")), QStringLiteral("yes"));
    const QStringList keys = file.keyNames(QStringLiteral("Dornix"));
    // 19 keys for the general fields and the interval, six for each of nine rules, and the alarm
    // delay: 74. The checks below pin their order too.
    ASSERT_EQ(keys.size(), 19 + 9 * 6 + 1);
    EXPECT_EQ(keys.first(), QStringLiteral("Password"));
    EXPECT_EQ(keys[18], QStringLiteral("DemandWndInterval"));
    EXPECT_EQ(keys[19], QStringLiteral("AlarmRule1Enabled"));
    EXPECT_EQ(keys[24], QStringLiteral("AlarmRule1ToDO2"));
    EXPECT_EQ(keys.last(), QStringLiteral("AlarmDelay"));

    DornixSettings read;
    // These stand for the meter that is open now. The file holds address 5, and neither value may
    // be replaced by the import.
    read.Address = QStringLiteral("9");
    read.Password = QStringLiteral("0042");  // as read from the meter
    ReadDornixSection(file, read);
    EXPECT_EQ(read.Address, QStringLiteral("9"));
    EXPECT_EQ(read.Password, QStringLiteral("0042"));
    // Address and password were kept on purpose, so they are levelled before the two models are
    // compared through the writes they produce.
    read.Address = written.Address;
    read.Password = written.Password;
    const DornixWrite a = BuildGeneralSettingsWrite(read, read.Password, true);
    const DornixWrite b = BuildGeneralSettingsWrite(written, written.Password, true);
    EXPECT_EQ(a.requests, b.requests);
    for (int n = 0; n < DornixSettings::AlarmRuleCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(read.AlarmRule[n].Enabled, written.AlarmRule[n].Enabled);
        EXPECT_EQ(read.AlarmRule[n].Items, written.AlarmRule[n].Items);
        EXPECT_EQ(read.AlarmRule[n].Operator, written.AlarmRule[n].Operator);
        // The file was filled with 1,5 for rule 2 and must read back as 1.5: the number is carried
        // over, not its spelling.
        EXPECT_EQ(read.AlarmRule[n].TargetValue, QString::number(n * 1.5));  // as shown under en_US
        EXPECT_EQ(read.AlarmRule[n].ToDO1, written.AlarmRule[n].ToDO1);
        EXPECT_EQ(read.AlarmRule[n].ToDO2, written.AlarmRule[n].ToDO2);
    }
    EXPECT_EQ(read.AlarmDelay, 42);

    // A password kept in an older file is taken.
    file.writeString(QStringLiteral("Dornix"), QStringLiteral("Password"), QStringLiteral("7777"));
    // Unlike the empty value above, a password that is present in the file replaces the model's.
    ReadDornixSection(file, read);
    EXPECT_EQ(read.Password, QStringLiteral("7777"));
}

// A file with a few keys changes those fields and no others, down to single fields within one
// rule.
TEST(DornixSettings, MissingKeysKeepTheModelsValues)
{
    DornixSettings s = FilledSettings();
    s.AlarmRule[3].Enabled = true;
    s.AlarmRule[3].Items = 5;
    s.AlarmRule[3].TargetValue = QStringLiteral("12.5");
    const DornixSettings before = s;
    IniFile partial;
    partial.writeString(QStringLiteral("Dornix"), QStringLiteral("VoltageWiring"), QStringLiteral("2"));
    // Rule 4 in the file is AlarmRule[3] in the model.
    partial.writeString(QStringLiteral("Dornix"), QStringLiteral("AlarmRule4Items"), QStringLiteral("7"));
    ReadDornixSection(partial, s);
    EXPECT_EQ(s.VoltageWiring, 2);
    EXPECT_EQ(s.AlarmRule[3].Items, 7);
    EXPECT_EQ(s.Baudrate, before.Baudrate);
    EXPECT_EQ(s.DemandWndInterval, before.DemandWndInterval);
    EXPECT_EQ(s.PT1, before.PT1);
    EXPECT_TRUE(s.AlarmRule[3].Enabled);
    EXPECT_EQ(s.AlarmRule[3].TargetValue, QStringLiteral("12.5"));
    EXPECT_EQ(s.AlarmDelay, before.AlarmDelay);
    EXPECT_EQ(s.Address, QStringLiteral("5"));       // never read
    EXPECT_EQ(s.Password, QStringLiteral("1234"));   // no password in the file: kept
}

// The data words of a write request, as the meter takes them.
QList<uint16_t> DataWords(const QString& write)
{
    // The first seven bytes are address, function, start, word count and byte count; the data
    // begins after them.
    const QStringList bytes = write.split(u',').mid(7);
    QList<uint16_t> words;
    // Bytes are joined in pairs, high byte first: 4B and 00 give 19200. A byte left over without a
    // partner is not turned into a word.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        words << uint16_t(bytes[i].toInt(nullptr, 16) << 8 | bytes[i + 1].toInt(nullptr, 16));
    return words;
}

// Random blocks are decoded and built again without an edit, and the same words must come out.
// That covers words no entry could produce, such as passwords above 9999, unknown alarm types and
// setpoints whose scaled text is rounded.
TEST(DornixSettings, UntouchedBlocksGoBackAsTheMeterSentThem)
{
    PinnedLocale locale;
    // The fixed seed gives the same rounds on every run, so the round number in a failure is
    // enough to find it again.
    std::mt19937 random(48);
    const auto word = [&random] { return uint16_t(random() >> 16); };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        QList<uint16_t> general(19), demand = {word()}, alarm(31);
        for (uint16_t& w : general)
            w = word();
        // 1 to 247; any other address would be refused and the round would say nothing about the
        // remaining words.
        general[1] = uint16_t(1 + random() % 247);  // an address the write takes
        for (uint16_t& w : alarm)
            w = word();
        DornixFormat format;
        // Sevenths and fifths give steps that seldom fall on round decimals, which is where a
        // setpoint would be lost if it went through its text alone.
        format.PtRatio = double(random() % 5000) / 7;
        format.CtRatio = double(random() % 2000) / 5;
        DornixSettings s;
        DecodeGeneralBlock(s, general);
        DecodeDemandBlock(s, demand);
        DecodeAlarmBlock(s, alarm, format);

        // The decoded password is passed as the held one as well, because a random word may have
        // five digits.
        const DornixWrite g = BuildGeneralSettingsWrite(s, s.Password, true, s.Password);
        ASSERT_TRUE(g.ok()) << g.error.toStdString();
        EXPECT_EQ(DataWords(g.requests[0]), general);
        EXPECT_EQ(DataWords(g.requests[2]), demand);

        const DornixWrite a = BuildAlarmSettingsWrite(s, format);
        ASSERT_TRUE(a.ok()) << a.error.toStdString();
        // 16 and 15 words, joined in register order, make up the 31 of the block again.
        QList<uint16_t> sent = DataWords(a.requests[0]) + DataWords(a.requests[1]);
        // Bits 9-15 of the three mask words are not the rules' and go as 0.
        for (int mask : {0, 2, 3})
            alarm[mask] &= 0x01FF;
        // Word 1, the delay, lies between the masks and must come back in full.
        EXPECT_EQ(sent, alarm);
    }
}

// After a read, an edited field is encoded anew while its neighbours keep the words that were
// read.
TEST(DornixSettings, ChangedFieldsAreEncodedAndRefusalsNameTheirCaption)
{
    PinnedLocale locale;
    DornixSettings s;
    DecodeGeneralBlock(s, GeneralBlock());
    DecodeDemandBlock(s, {15});
    QList<uint16_t> alarm(31, 0);
    alarm[4] = 9;  // rule 1: I A < 5 mA raw
    alarm[6] = 5005;
    alarm[7] = 40;  // rule 2: an unknown type
    alarm[9] = 123;
    DornixFormat format;
    // At CT ratio 20 the raw 5005 mA stand for 100.1 A.
    format.CtRatio = 20;
    DecodeAlarmBlock(s, alarm, format);
    EXPECT_EQ(s.AlarmRule[0].TargetValue, QStringLiteral("100.1"));

    s.PT1 = QStringLiteral("130000");
    // An unknown type has no unit or scale, so its text is the plain register number, and 77 goes
    // as word 77.
    s.AlarmRule[1].TargetValue = QStringLiteral("77");
    DornixWrite g = BuildGeneralSettingsWrite(s, s.Password, false);
    ASSERT_TRUE(g.ok()) << g.error.toStdString();
    QList<uint16_t> expected = GeneralBlock();
    expected[5] = 0x0001;
    // 130000 is 0x0001FBD0. The high word is the same as before, so the edit shows in the low
    // word.
    expected[6] = 0xFBD0;
    EXPECT_EQ(DataWords(g.requests[0]), expected);

    // Untouched, the setpoint goes as read; under other ratios its text is encoded again.
    DornixWrite a = BuildAlarmSettingsWrite(s, format);
    ASSERT_TRUE(a.ok()) << a.error.toStdString();
    // Skips the four leading words and takes the three words of rule 1 and of rule 2.
    EXPECT_EQ(DataWords(a.requests[0]).mid(4, 6), (QList<uint16_t>{9, 0, 5005, 40, 0, 77}));
    format.CtRatio = 50;
    a = BuildAlarmSettingsWrite(s, format);
    EXPECT_EQ(DataWords(a.requests[0])[6], 2002);  // 100.1 A at CT ratio 50

    // Unscaled or not, the setpoint is one 16-bit word, and the range is checked for unknown types
    // too.
    s.AlarmRule[1].TargetValue = QStringLiteral("70000");
    EXPECT_EQ(BuildAlarmSettingsWrite(s, format).error, QStringLiteral("'70000' is out of range for Alarm rule 2, Setpoint"));
    // The on time is read as a whole number, so a fraction is no number at all here. PT1 and PT2
    // are read as decimals and would name the nearest value instead.
    s.RO1OnTime = QStringLiteral("12.5");
    EXPECT_EQ(BuildGeneralSettingsWrite(s, s.Password, false).error,
              QStringLiteral("'12.5' is not a valid number for RO1 Output Mode, On Time"));
}

// A setpoint the ratios scale shows with the decimals that bring back its word, and a typed one goes
// as the nearest word only where that lies within half a unit of the typed text's last digit;
// further off it is refused naming the nearest value. Fixed-step setpoints keep their rounding.
TEST(DornixSettings, ARatioScaledSetpointIsShownAndJudgedAsTyped)
{
    PinnedLocale locale;
    // At CT ratio 30 one step is 0.03 A: 100.01 is nearest to 100.02, but 0.01 away where its last
    // digit allows 0.005. At PT ratio 100 a step is 10 V: 23055 is refused, while 2.3e4 is given
    // to the thousand, may be off by 500 and goes as 2300. Type 0 counts hundredths whatever the
    // ratios, and both of its rows run at 1000.
    const struct {
        const char* what;
        double pt, ct;
        int type;
        uint16_t word;       // as the meter holds it
        const char* shown;   // and as the page shows it
        const char* typed;
        int sent;            // -1: refused
        const char* nearest;
    } rows[] = {
        {"current at CT 150/5: 100.02 A, whose tenths go as 99.99 A", 1, 30, 9, 3334, "100.02", "100", 3333, ""},
        {"current at CT 150/5, a digit finer than a step", 1, 30, 9, 3334, "100.02", "100.01", -1, "100.02"},
        {"current at CT 100/5 as shown", 1, 20, 9, 5005, "100.1", "100.06", 5003, ""},
        {"voltage at PT 300/100 past a thousand", 3, 1, 1, 3334, "1000.2", "1000.1", -1, "1000.2"},
        {"voltage at PT 10000/100 between steps", 100, 1, 1, 2305, "23050", "23055", -1, "23060"},
        {"voltage at PT 10000/100 typed to a thousand", 100, 1, 1, 2305, "23050", "2.3e4", 2300, ""},
        {"active power at large ratios below half a step", 1000, 10000, 17, 1, "10000", "1953.9", -1, "0.000"},
        {"signed active power at CT 150/5", 1, 30, 17, 0xFFFE, "-0.060", "-0.05", -1, "-0.060"},
        {"frequency on its hundredths", 1000, 1000, 0, 5000, "50.00", "50.01", 5001, ""},
        {"frequency between its hundredths", 1000, 1000, 0, 5000, "50.00", "50.005", -1, "50.00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DornixSettings s;
        QList<uint16_t> alarm(31, 0);
        alarm[4] = uint16_t(row.type);
        alarm[6] = row.word;
        DornixFormat format;
        format.PtRatio = row.pt;
        format.CtRatio = row.ct;
        DecodeAlarmBlock(s, alarm, format);
        // The decimals depend on the step: 0.03 A needs two of them, 10 V needs none.
        EXPECT_EQ(s.AlarmRule[0].TargetValue, QLatin1String(row.shown));
        // Shown, it goes back as the meter's word also where its record is gone (a file's import).
        s.AsRead.Forget(QStringLiteral("AlarmRule1TargetValue"));
        DornixWrite w = BuildAlarmSettingsWrite(s, format);
        ASSERT_TRUE(w.ok()) << w.error.toStdString();
        // Word 6 is the setpoint of rule 1. Without the record it is computed from the text, so
        // the decimals shown have to be enough to find the same word.
        EXPECT_EQ(DataWords(w.requests[0])[6], row.word);
        s.AlarmRule[0].TargetValue = QLatin1String(row.typed);
        w = BuildAlarmSettingsWrite(s, format);
        // 0 would be a word that can be sent, which is why a refusal is marked by -1.
        if (row.sent >= 0) {
            ASSERT_TRUE(w.ok()) << w.error.toStdString();
            EXPECT_EQ(DataWords(w.requests[0])[6], row.sent);
        } else {
            EXPECT_EQ(w.error, QStringLiteral("'%1' is not a value the meter holds for Alarm rule 1, Setpoint: the nearest is %2")
                                   .arg(QLatin1String(row.typed), QLatin1String(row.nearest)));
            EXPECT_TRUE(w.requests.isEmpty());
        }
    }
}

// A setpoint nobody typed goes as the nearest word at the ratios it is sent with: the meter's text
// shown at CT 150/5 once the ratios are CT 1000/5, and a settings file's; the same number typed is
// judged as typed.
TEST(DornixSettings, ASetpointNobodyTypedGoesAsItsNearestWordAtTheRatiosSent)
{
    // At CT ratio 200 a step is 0.2 A, and 100.02 / 0.2 = 500.1 is nearest to 500. Typed, the text
    // would be refused, as it lies 0.02 from 100.0 and its last digit allows 0.005.
    PinnedLocale locale;
    QTemporaryDir dir;
    IniFile file(dir.filePath(QStringLiteral("ct150.pmt")));
    DornixSettings s;
    QList<uint16_t> alarm(31, 0);
    alarm[4] = 9;
    alarm[6] = 3334;
    DornixFormat ct150;
    ct150.CtRatio = 30;
    DecodeAlarmBlock(s, alarm, ct150);
    ASSERT_EQ(s.AlarmRule[0].TargetValue, QStringLiteral("100.02"));
    // The section is passed on through the IniFile object; the file is not saved in between.
    WriteDornixSection(file, s);
    DornixFormat ct1000;
    ct1000.CtRatio = 200;
    DornixWrite w = BuildAlarmSettingsWrite(s, ct1000);
    ASSERT_TRUE(w.ok()) << w.error.toStdString();
    EXPECT_EQ(DataWords(w.requests[0])[6], 500) << "100.02 A as 100.0 A";
    // Filed, into a model that read another setpoint.
    DornixSettings other;
    // The second model first reads 7, which is 1.4 A at this ratio, so a 500 later can come from
    // the imported text and not from its own record.
    alarm[6] = 7;
    DecodeAlarmBlock(other, alarm, ct1000);
    ReadDornixSection(file, other);
    w = BuildAlarmSettingsWrite(other, ct1000);
    ASSERT_TRUE(w.ok()) << w.error.toStdString();
    EXPECT_EQ(DataWords(w.requests[0])[6], 500);
    // Typed.
    other.AlarmRule[0].TargetValue = QStringLiteral("100.020");
    w = BuildAlarmSettingsWrite(other, ct1000);
    EXPECT_TRUE(w.error.startsWith(QStringLiteral("'100.020' is not a value the meter holds for Alarm rule 1, Setpoint: the nearest is 100.0")))
        << w.error.toStdString();
}

// When the ratios and the alarm block are sent together, the setpoints must be scaled by the
// ratios about to be written, as the old ones would give words that mean something else
// afterwards.
TEST(DornixSettings, SendAllScalesSetpointsByTheRatiosItWrites)
{
    DornixSettings s;
    s.PT1 = QStringLiteral("10000");
    s.PT2 = QStringLiteral("100");
    s.CT1 = QStringLiteral("200");
    DornixFormat meter;
    meter.PtRatio = 1;
    meter.CtRatio = 20;
    // The last argument is the CT secondary: 200 / 5 = 40. PT comes from the model's own pair,
    // 10000 / 100 = 100.
    const DornixFormat sent = RatiosOfModel(s, meter, 5);
    EXPECT_DOUBLE_EQ(sent.PtRatio, 100);
    EXPECT_DOUBLE_EQ(sent.CtRatio, 40);
    // A ratio text that is no number keeps the meter's; a secondary of 0 forms none.
    s.CT1 = QStringLiteral("x");
    // PT and CT are judged apart: the zero secondary leaves the PT ratio unknown, while the
    // unreadable CT1 falls back to the meter's 20.
    s.PT2 = QStringLiteral("0");
    EXPECT_FALSE(RatioKnown(RatiosOfModel(s, meter, 5).PtRatio));
    EXPECT_DOUBLE_EQ(RatiosOfModel(s, meter, 5).CtRatio, 20);
    // Text that is no number is not the same as 0: here the meter's PT ratio of 1 comes back.
    s.PT2 = QStringLiteral("y");
    EXPECT_DOUBLE_EQ(RatiosOfModel(s, meter, 5).PtRatio, 1);
}

}  // namespace
