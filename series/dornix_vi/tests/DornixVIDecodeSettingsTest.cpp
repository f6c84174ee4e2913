/*
 * Plays a meter's replies into a Dornix VI window and checks what they leave in its settings, its
 * meter state and its log columns. The fixture builds the window on a connection and reports the
 * input options; after that a test hands over a start address and words, which go straight to
 * F03Response. Blocks lean on one another: texts and column names depend on ratios, parameter
 * codes, output types and fitted modules from other blocks, so the order of replies is part of
 * what is tested. The later tests draw random words and compare the window with a DornixVIFormat
 * or DornixVIParse given the same ratios and firmware.
 */
#include "DornixVITestSupport.h"

#include "device/frmPModbus.h"
#include "series/dornix_vi/DornixVIFormat.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/RefusedRead.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>

namespace {

using F = TFormDornixVIForm;
using K = DornixVIFieldKind;
using Words = QList<uint16_t>;

// A block of count zero words with some words set and some texts placed, two characters per
// word, high byte first.
Words Block(int count, const QList<std::pair<int, uint16_t>>& set = {},
            const QList<std::pair<int, QByteArray>>& texts = {})
{
    // Parentheses choose the constructor that takes a size and a fill value; braces would ask for
    // a list holding the two numbers.
    Words words(count, 0);
    for (const auto& [index, value] : set)
        words[index] = value;
    // Texts go in after the words and are merged byte by byte, so an odd-length text leaves the
    // low byte of its last word as it was, normally 0, which then ends the text.
    for (const auto& [first, text] : texts)
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Two characters share a word: with first 55, characters 0 and 1 go to word 55 and
            // characters 2 and 3 to word 56.
            uint16_t& word = words[first + i / 2];
            // An even position fills the high byte and an odd one the low byte, each keeping the
            // other half: "pw" gives 0x7000 and then 0x7077. The cast to uint8_t matters where
            // char is signed, since 0xE4 would otherwise widen to a negative number and overwrite
            // the high byte too.
            word = i % 2 ? uint16_t((word & 0xFF00) | uint8_t(text[i])) : uint16_t((uint8_t(text[i]) << 8) | (word & 0xFF));
        }
    return words;
}

// A field's value as a text, whatever its kind: choices as numbers, flags as "true"/"false".
QString Value(const DornixVISettings& settings, const QString& key)
{
    // The accessor has to match the field's kind, so the kind is looked up first. A choice with
    // nothing selected comes out as "-1", which the tables below use as an expected value.
    switch (DornixVISettings::Field(key).kind) {
    case K::Text: return settings.Text(key);
    case K::Flag: return settings.Flag(key) ? QStringLiteral("true") : QStringLiteral("false");
    default: return QString::number(settings.Choice(key));
    }
}

// A Dornix VI window without a frame on a connection of either kind.
class DornixVIDecodeSettingsTest : public ::testing::Test {
protected:
    // Tests that never call Make themselves run on a serial connection with firmware 3.10.
    void SetUp() override { Make(false); }

    // May be called again within a test: each call gives a new window and connection, so nothing
    // decoded for one table row can satisfy the next. References taken from the old window, such
    // as its Settings, dangle afterwards.
    void Make(bool network, const char* firmware = "3.10")
    {
        // The window holds a plain pointer to the connection, so it has to go before the
        // connection is replaced.
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        connection->IsNetwork = network;
        form = std::make_unique<F>(nullptr, 0);
        form->FormCreate();
        form->Connection = connection.get();
        // The version must be in place before ReportInput, which asks the window whether its
        // firmware has the two option blocks.
        form->FirmwareVersion = QString::fromLatin1(firmware);
        ReportInput();
    }

    // Skips request and transport, so a test can send a block at whatever address, length and
    // order it likes.
    void Reply(uint16_t start, const Words& words) { form->F03Response(start, words); }
    // From "3.01" the meter's current input (a 5 A input) and frequency option (0.01 Hz), which the
    // reads that learn it read before the general block.
    void ReportInput()
    {
        // A window whose firmware does not pass this test gets neither option reply.
        if (!form->FirmwareFrom("3.01"))
            return;
        // A test that needs another current input sends its own option block afterwards and before
        // the general block, as the PT and CT test does.
        Reply(F::CurrentInputBlock, {5, 0});
        Reply(F::FrequencyOptionBlock, {0});
    }

    // The general block with the PT and CT words set.
    Words General(const QList<std::pair<int, uint16_t>>& set) { return Block(29, set); }

    // Members are destroyed in reverse order, so the window goes first, while the connection it
    // points to, the shell and the pinned locale still exist. Keep form below connection.
    PinnedLocale locale;
    ViShell shell;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<F> form;
};

// Each settings block lands in its fields; words the block does not decode change nothing.
TEST_F(DornixVIDecodeSettingsTest, BlocksFillTheirFields)
{
    struct Case {
        const char* name;
        uint16_t start;
        int count;
        // Offsets count from the start of the block and a word not listed is 0. Some rows also
        // fill words that no expectation mentions, such as 77 at offsets 15 to 17 of the general
        // block.
        QList<std::pair<int, uint16_t>> words;
        QList<std::pair<int, QByteArray>> texts;
        // Expected values are written the way Value returns them. Several are derived from the
        // word: an alarm delay of 15 becomes "150", an operator word of 3 becomes choice 2 and 0
        // becomes -1, and a demand word of 2 at offset 14 gives algorithm 2 and method 1. Address
        // octets are padded to three places with spaces, so 0xC0A8, 0x010A reads "192.168.  1.
        // 10".
        QList<std::pair<const char*, const char*>> expected;
    };
    // Input types and alarm flags count from the lowest bit: 0x2A is binary 101010, so inputs 2, 4
    // and 6 of M11 are counters and input 1 is not. The mail flags run the other way, from the
    // highest bit: 0xA105 has bit 15 set for RealTimeMetering, bit 14 clear for Energy, bit 13 set
    // for Harmonics, and bit 0 set for TOUBillEvent. Each alarm rule takes five words from offset
    // 8, which puts rule 16 at offset 83.
    const Case cases[] = {
        {"channel 1", 0x0FFD, 3, {{0, 9}, {1, 1}, {2, 3}}, {}, {{"Protocol", "1"}, {"Parity1", "3"}}},
        {"parity 1", 0x0FFF, 1, {{0, 2}}, {}, {{"Parity1", "2"}}},
        {"parity 2", 0x1030, 1, {{0, 1}}, {}, {{"Parity2", "1"}}},
        {"protocol 2", 0x1038, 1, {{0, 2}}, {}, {{"Protocol2", "2"}}},
        {"baud rate 2", 0x102F, 1, {{0, 9600}}, {}, {{"Baudrate2", "9600"}}},
        {"channel 2",
         0x102F,
         4,
         {{0, 19200}, {1, 2}, {2, 17}, {3, 99}},
         {},
         {{"Baudrate2", "19200"}, {"Parity2", "2"}, {"Address2", "17"}}},
        {"real-time flag", 0x101D, 1, {{0, 1}}, {}, {{"RTReadingFlag", "1"}}},
        {"real-time flag and seals",
         0x101D,
         3,
         {{0, 0}, {1, 0x15}},
         {},
         {{"RTReadingFlag", "0"},
          {"SealsCommCh1", "true"},
          {"SealsCommCh2", "false"},
          {"SealsDeviceRunTime", "true"},
          {"SealsDICounters", "false"},
          {"SealsClockandTOU", "true"}}},
        {"demand sub-cycle", 0x1020, 1, {{0, 15}}, {}, {{"DemandSubCycle", "15"}}},
        {"rated load", 0x102C, 2, {{0, 14400}, {1, 1}}, {}, {{"RatedLoadWatt", "14400"}, {"LoadPercentage", "1"}}},
        {"general",
         0x1000,
         29,
         {{1, 5},   {2, 19200}, {4, 2},  {10, 6000}, {11, 5000}, {12, 120}, {13, 15}, {14, 2},
          {15, 77}, {16, 77},   {17, 77}, {18, 1},   {19, 0},    {20, 1},   {21, 1},  {22, 77},
          {23, 1},  {24, 1},    {25, 1},  {26, 77},  {27, 6},    {28, 77}},
         {},
         {{"Address", "5"},
          {"Baudrate", "19200"},
          {"VoltageWiring", "0"},
          {"CurrentWiring", "2"},
          {"DOPulseConstP", "6000"},
          {"DOPulseConstQ", "5000"},
          {"BacklightTime", "120"},
          {"DemandPeriod", "15"},
          {"DemandCalculationMethod", "1"},
          {"DemandAlgorithmic", "2"},
          {"IaDirection", "1"},
          {"IbDirection", "0"},
          {"IcDirection", "1"},
          {"VARPFConvention", "1"},
          {"EnergyMode", "1"},
          {"PowerQCalculationMethod", "1"},
          {"EnergyReadingType", "1"},
          {"ModuleSOEEnabled", "6"}}},
        {"general, no demand method", 0x1000, 29, {}, {}, {{"DemandCalculationMethod", "-1"}, {"DemandAlgorithmic", "0"}}},
        {"I/O modules",
         0x109E,
         40,
         {{0, 0x2A},  {1, 100},  {2, 1},   {3, 0},   {4, 500},  {5, 0x9},  {6, 200},  {7, 1},
          {8, 80},    {9, 3},    {10, 4},  {11, 1},  {12, 0x2}, {13, 300}, {14, 0},   {15, 1},
          {16, 3000}, {17, 3},   {18, 0x3F}, {19, 400}, {20, 1}, {21, 1},   {22, 50},  {23, 0},
          {24, 500},  {25, 0},   {26, 20}, {27, 1},  {28, 2},   {29, 2},   {30, 0xF}, {31, 600},
          {32, 1},    {33, 0},   {34, 60}, {35, 2},  {36, 1},   {37, 9},   {38, 0},   {39, 79}},
         {},
         {{"M11_DI1Type", "0"},          {"M11_DI2Type", "1"},       {"M11_DI5Type", "0"},
          {"M11_DI6Type", "1"},          {"M11_DIPulseConst", "100"}, {"M11_ROType", "1"},
          {"M11_ROOutput", "0"},         {"M11_ROMomentaryOnTime", "500"},
          {"M21_DI1Type", "1"},          {"M21_DI2Type", "0"},       {"M21_DI4Type", "1"},
          {"M21_DIPulseConst", "200"},   {"M21_DOType", "1"},        {"M21_DOPulseWidth", "80"},
          {"M21_DO1Output", "3"},        {"M21_DO2Output", "4"},     {"M21_AOType", "1"},
          {"M31_DI1Type", "0"},          {"M31_DI2Type", "1"},       {"M31_DIPulseConst", "300"},
          {"M31_ROType", "0"},           {"M31_ROOutput", "1"},      {"M31_ROMomentaryOnTime", "3000"},
          {"M31_AIType", "3"},           {"M12_DI1Type", "1"},       {"M12_DI6Type", "1"},
          {"M12_DIPulseConst", "400"},   {"M12_ROType", "1"},        {"M12_ROOutput", "1"},
          {"M12_ROMomentaryOnTime", "50"}, {"M22_DI1Type", "0"},     {"M22_DIPulseConst", "500"},
          {"M22_DOType", "0"},           {"M22_DOPulseWidth", "20"}, {"M22_DO1Output", "1"},
          {"M22_DO2Output", "2"},        {"M22_AOType", "2"},        {"M32_DI4Type", "1"},
          {"M32_DIPulseConst", "600"},   {"M32_ROType", "1"},        {"M32_ROOutput", "0"},
          {"M32_ROMomentaryOnTime", "60"}, {"M32_AIType", "2"},      {"M21_AO1Object", "1"},
          {"M21_AO2Object", "9"},        {"M22_AO1Object", "0"},     {"M22_AO2Object", "79"}}},
        {"alarm rules",
         0x1046,
         88,
         {{0, 1}, {1, 2}, {2, 0x8001}, {3, 0x81}, {4, 0x0002}, {5, 0x8000}, {6, 0x0001}, {7, 0x4000},
          {8, 1}, {9, 3}, {11, 15}, {12, 8}, {83, 0}, {84, 1}, {86, 3000}, {87, 5}},
         {},
         {{"AlarmEnabled", "true"},       {"BacklightFlickerEnabled", "false"},
          {"AlarmRule1Enabled", "true"},  {"AlarmRule2Enabled", "false"},
          {"AlarmRule16Enabled", "true"}, {"AlarmRule1And2", "true"},
          {"AlarmRule3And4", "false"},    {"AlarmRule15And16", "true"},
          {"AlarmRule1ToDO1", "false"},   {"AlarmRule2ToDO1", "true"},
          {"AlarmRule16ToDO2", "true"},   {"AlarmRule1ToDO3", "true"},
          {"AlarmRule15ToDO4", "true"},   {"AlarmRule16ToDO4", "false"},
          {"AlarmRule1Items", "1"},       {"AlarmRule1Operator", "2"},
          {"AlarmRule1Delay", "150"},     {"AlarmRule1ToRO", "8"},
          {"AlarmRule2Operator", "-1"},   {"AlarmRule16Items", "0"},
          {"AlarmRule16Operator", "0"},   {"AlarmRule16Delay", "30000"},
          {"AlarmRule16ToRO", "5"}}},
        {"net module",
         0x0102,
         13,
         {{0, 1}, {1, 0xC0A8}, {2, 0x010A}, {3, 0xFFFF}, {4, 0xFF00}, {5, 0x0A00}, {6, 0x0001}, {7, 0x0808},
          {8, 0x0808}, {11, 502}, {12, 80}},
         {},
         {{"MNet_AutoIP", "true"},
          {"MNet_IPAddr", "192.168.  1. 10"},
          {"MNet_SubnetMask", "255.255.255.  0"},
          {"MNet_Gateway", " 10.  0.  0.  1"},
          {"MNet_DNS1", "  8.  8.  8.  8"},
          {"MNet_DNS2", "  0.  0.  0.  0"},
          {"MNet_ModbusPort", "502"},
          {"MNet_WebPort", "80"}}},
        {"device description", 0x0200, 15, {}, {{0, "Main feeder"}}, {{"MNet2_DeviceDescription", "Main feeder"}}},
        {"description of 30 characters",
         0x0200,
         15,
         {},
         {{0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}},
         {{"MNet2_DeviceDescription", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}}},
        {"web access", 0x020F, 7, {{0, 1}}, {{1, "secret"}}, {{"MNet2_Language", "1"}, {"MNet2_Password", "secret"}}},
        {"mail addresses",
         0x0216,
         75,
         {},
         {{0, "from@x.org"}, {15, "to1@x.org"}, {35, "to2@x.org"}, {55, "to3@x.org"}},
         {{"MNet2_MailFrom", "from@x.org"},
          {"MNet2_MailTo1", "to1@x.org"},
          {"MNet2_MailTo2", "to2@x.org"},
          {"MNet2_MailTo3", "to3@x.org"}}},
        {"mail",
         0x0261,
         63,
         {{61, 60}, {62, 0xA105}},
         {{0, "Daily"}, {15, "smtp.x.org"}, {35, "meter"}, {55, "pw"}},
         {{"MNet2_MailSubject", "Daily"},
          {"MNet2_MailServer", "smtp.x.org"},
          {"MNet2_SMTPUserName", "meter"},
          {"MNet2_SMTPUserPassword", "pw"},
          {"MNet2_MailInterval", "60"},
          {"MNet2_Mail_RealTimeMetering", "true"},
          {"MNet2_Mail_Energy", "false"},
          {"MNet2_Mail_Harmonics", "true"},
          {"MNet2_Mail_Sequence", "false"},
          {"MNet2_Mail_MaxandMin", "false"},
          {"MNet2_Mail_AlarmRecord", "false"},
          {"MNet2_Mail_SOERecord", "false"},
          {"MNet2_Mail_TOUCurrMonth", "true"},
          {"MNet2_Mail_AlarmEvent", "true"},
          {"MNet2_Mail_SOEEvent", "false"},
          {"MNet2_Mail_TOUBillEvent", "true"}}},
        {"BACnet module",
         0x0400,
         20,
         {{0, 2}, {1, 0xAC10}, {2, 0x0005}, {3, 0xFFFF}, {4, 0xF000}, {5, 0xAC10}, {6, 0x0001}, {11, 47808},
          {12, 12}, {13, 2}, {14, 1}, {15, 9}, {16, 9}},
         {},
         {{"MBACnet_AutoIP", "false"},
          {"MBACnet_IPAddr", "172. 16.  0.  5"},
          {"MBACnet_SubnetMask", "255.255.240.  0"},
          {"MBACnet_Gateway", "172. 16.  0.  1"},
          {"MBACnet_DNS1", "  0.  0.  0.  0"},
          {"MBACnet_BACnetPort", "47808"},
          {"MBACnet_NodeAddr", "12"},
          {"MBACnet_Baudrate", "38400"},
          {"MBACnet_MaxInfoFrames", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each row, because rows share fields: Parity1 left by the first row must
        // not be what the second row finds.
        Make(false);
        Reply(c.start, Block(c.count, c.words, c.texts));
        // Just the listed keys are compared, so a row has to name a field for its value to be
        // pinned.
        for (const auto& [key, expected] : c.expected)
            EXPECT_EQ(Value(form->Settings, QLatin1String(key)), QString::fromUtf8(expected)) << key;
    }
}

// A block whose length has no row leaves the model and the form's state alone.
TEST_F(DornixVIDecodeSettingsTest, BlockOfAnotherLengthChangesNothing)
{
    // Taken after Make has reported the input options, so the comparison starts from the state
    // those replies left.
    const DornixVISettings fresh = form->Settings;
    const int inputCode = form->Meter.CurrentInputCode;
    // No word is 0, so a block decoded in part would leave visible traces. A hundred words are
    // enough for the longest length below, 87.
    const Words filled(100, 0x0101);
    // Each length is one word away from a length the other tests decode: 28 beside 29, 87 beside
    // 88, 64 beside 63. The last two are the module address and the current input, whose results
    // live outside the settings.
    const std::pair<uint16_t, int> blocks[] = {{0x1000, 28}, {0x1046, 87}, {0x109E, 39}, {0x0261, 64},
                                               {0x102E, 9},  {0x0400, 19}, {0xF060, 2},  {0xF1F0, 1}};
    for (const auto& [start, count] : blocks) {
        SCOPED_TRACE(start);
        Reply(start, filled.mid(0, count));
    }
    // Decoding writes to the settings and also to the meter state, the password and the module
    // flags, so each of these is compared separately.
    EXPECT_EQ(form->Settings, fresh);
    // The ratio is an optional: empty means that no general block has given one, which is
    // different from a ratio of some default value.
    EXPECT_FALSE(form->Meter.PtRatio) << "no ratio the meter did not report";
    EXPECT_EQ(form->Meter.CurrentInputCode, inputCode);
    EXPECT_TRUE(form->Meter.NetModuleMac.isEmpty());
    EXPECT_TRUE(form->MeterPassword.isEmpty());
    EXPECT_EQ(form->Meter.IOModulePresent, (DornixVIModulePresence{}));
}

// The first word of the general block is the password as a number, written with leading zeros to
// four digits, so 42 becomes "0042" and 0 becomes "0000". Over a network connection the settings
// field stays empty, while MeterPassword still receives the digits.
TEST_F(DornixVIDecodeSettingsTest, PasswordIsPaddedAndShownOnlyOnSerialLinks)
{
    struct Case {
        bool network;
        uint16_t word;
        const char* password;
        const char* meterPassword;
    };
    const Case cases[] = {
        {false, 42, "0042", "0042"},
        {true, 42, "", "0042"},
        {false, 0, "0000", "0000"},
        {false, 9999, "9999", "9999"},
        {true, 1234, "", "1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.network << " " << c.word);
        // The kind of connection has to be set before the general block arrives, since the
        // decoding of the password depends on it.
        Make(c.network);
        Reply(0x1000, General({{0, c.word}}));
        EXPECT_EQ(form->Settings.Text(QStringLiteral("Password")), QLatin1String(c.password));
        EXPECT_EQ(form->MeterPassword, QLatin1String(c.meterPassword));
    }
}

// PT and CT texts and the scaling factors, with the current-input option read before; a zero
// secondary keeps the ratio the form had.
TEST_F(DornixVIDecodeSettingsTest, PtAndCtGiveTextsAndRatios)
{
    struct Case {
        const char* name;
        uint16_t inputCode;
        // The PT primary spans two words, high word first, and like the PT secondary counts tenths
        // of a volt; the CT values are whole amperes.
        uint16_t ptHigh, ptLow, ptSecondary, ctPrimary, ctSecondary;
        const char *pt1, *pt2, *ct1, *ct2;
        double ptRatio, ctRatio, ctSecondaryValue;
        bool input333, input100;
    };
    // Worked through: 4000 and 1000 show as "400.0" and "100.0" and give PT ratio 4, while 0x0001,
    // 0x86A0 is 100000, shown as "10000.0". A CT of 100 to 5 gives ratio 20, but with input code
    // 333, 100 or 200 the secondary counts as 1 and the ratio becomes 100, although the CT2 text
    // still reads "5".
    const Case cases[] = {
        {"plain CT", 0, 0, 4000, 1000, 100, 5, "400.0", "100.0", "100", "5", 4.0, 20.0, 5.0, false, false},
        {"333 mV input", 333, 0, 4000, 1000, 100, 5, "400.0", "100.0", "100", "5", 4.0, 100.0, 1.0, true, false},
        {"100 mA input", 100, 0, 4000, 1000, 100, 5, "400.0", "100.0", "100", "5", 4.0, 100.0, 1.0, false, true},
        {"200 mA input", 200, 0, 4000, 1000, 100, 5, "400.0", "100.0", "100", "5", 4.0, 100.0, 1.0, false, false},
        {"large primary, no grouping", 0, 0x0001, 0x86A0, 1000, 2000, 1, "10000.0", "100.0", "2000", "1", 100.0,
         2000.0, 1.0, false, false},
        // A secondary of 0 forms no ratio (-1 below): not the one in force before.
        {"zero PT secondary", 0, 0, 4000, 0, 100, 5, "400.0", "0.0", "100", "5", -1, 20.0, 5.0, false, false},
        {"zero CT secondary", 0, 0, 4000, 1000, 100, 0, "400.0", "100.0", "100", "0", 4.0, -1, 0.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(false);
        // No row expects 7, so a former ratio that survived the general block would show up, above
        // all in the rows with a secondary of 0.
        form->Meter.PtRatio = 7.0;
        form->Meter.CtRatio = 7.0;
        // Replaces the input code that Make reported. It has to precede the general block, because
        // the CT ratio formed there depends on it.
        Reply(0xF1F0, {c.inputCode, 0});
        Reply(0x1000, General({{5, c.ptHigh}, {6, c.ptLow}, {7, c.ptSecondary}, {8, c.ctPrimary}, {9, c.ctSecondary}}));
        const DornixVISettings& s = form->Settings;
        EXPECT_EQ(s.Text(QStringLiteral("PT1")), QLatin1String(c.pt1));
        EXPECT_EQ(s.Text(QStringLiteral("PT2")), QLatin1String(c.pt2));
        EXPECT_EQ(s.Text(QStringLiteral("CT1")), QLatin1String(c.ct1));
        EXPECT_EQ(s.Text(QStringLiteral("CT2")), QLatin1String(c.ct2));
        // An empty ratio is turned into -1, which no pair of unsigned words can produce, so that
        // it can be compared as a number.
        EXPECT_DOUBLE_EQ(form->Meter.PtRatio.value_or(-1), c.ptRatio);
        EXPECT_DOUBLE_EQ(form->Meter.CtRatio.value_or(-1), c.ctRatio);
        // The secondary is kept even when it is 0 and no ratio could be formed from it.
        EXPECT_DOUBLE_EQ(form->Meter.PtSecondary, c.ptSecondary / 10.0);
        EXPECT_DOUBLE_EQ(form->Meter.CtSecondary, c.ctSecondaryValue);
        // The two flags mark codes 333 and 100 alone; code 200 raises neither, yet its ratio is
        // formed in the same way.
        EXPECT_EQ(form->Meter.CurrentInput333, c.input333);
        EXPECT_EQ(form->Meter.CurrentInput100, c.input100);
    }
}

// The window exists before the German locale is set, so the separator has to be chosen when the
// block is decoded and not when the window is built.
TEST_F(DornixVIDecodeSettingsTest, PtTextsFollowTheRegionalDecimalSeparator)
{
    PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    // 0x000F, 0x4240 is 1000000 tenths of a volt, or 100000 V. The text takes a decimal comma and
    // no grouping mark.
    Reply(0x1000, General({{5, 0x000F}, {6, 0x4240}, {7, 1000}}));
    EXPECT_EQ(form->Settings.Text(QStringLiteral("PT1")), QStringLiteral("100000,0"));
    EXPECT_EQ(form->Settings.Text(QStringLiteral("PT2")), QStringLiteral("100,0"));
    // The ratio comes from the register values and so does not suffer from the comma in the texts:
    // 100000 / 100 is 1000.
    EXPECT_DOUBLE_EQ(form->Meter.PtRatio.value_or(0), 1000.0);
}

// The voltage wiring word is shown unchanged for the firmware versions listed, and it also decides
// whether readings count as line to line: 2 and 3 do, 1 and 4 do not. Current wiring and energy
// reading type travel in the same block and must come through beside it.
TEST_F(DornixVIDecodeSettingsTest, WiringFollowsTheFirmware)
{
    struct Case {
        const char* firmware;
        uint16_t word;
        int voltageWiring;
        bool lineToLine;
    };
    const Case cases[] = {
        {"5.01", 4, 4, false}, {"3.10", 4, 4, false}, {"5.01", 3, 3, true},
        {"3.10", 2, 2, true},  {"5.01", 1, 1, false}, {"5.02", 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firmware << " " << c.word);
        // The firmware is handed to Make so that the window knows it before the general block is
        // decoded.
        Make(false, c.firmware);
        Reply(0x1000, General({{3, c.word}, {4, 1}, {25, 1}}));
        EXPECT_EQ(form->Settings.Choice(QStringLiteral("VoltageWiring")), c.voltageWiring);
        EXPECT_EQ(form->Meter.LineToLineWiring, c.lineToLine);
        EXPECT_EQ(form->Settings.Choice(QStringLiteral("CurrentWiring")), 1);
        EXPECT_EQ(form->ReportedEnergyReadingType(), 1);
    }
}

// Covers replies whose results go to the meter state and not to a settings field.
TEST_F(DornixVIDecodeSettingsTest, OptionWordsAndModuleMacs)
{
    // The first word is the input code and replaces the 5 reported by Make; the second word is
    // filled to show that it is not mistaken for the code.
    Reply(0xF1F0, {333, 7});
    Reply(0xF112, {3});
    EXPECT_EQ(form->Meter.CurrentInputCode, 333);
    EXPECT_EQ(form->Meter.FrequencyOption, 3);

    // The network module answers from unit 254; the connection hands the reply to the window.
    Reply(0xF060, {0x001A, 0x2B3C, 0x4DEF});
    // Each word gives two bytes, high byte first, and leading zeros stay: 0x001A becomes "00-1A".
    EXPECT_EQ(form->Meter.NetModuleMac, QStringLiteral("00-1A-2B-3C-4D-EF"));
    EXPECT_EQ(form->Meter.NetModuleMacVisible, (std::array<bool, 2>{true, true}));

    // The address of this module sits in the last three words of its settings block, offsets 17 to
    // 19.
    Reply(0x0400, Block(20, {{17, 0xA0B1}, {18, 0xC2D3}, {19, 0x0405}}));
    EXPECT_EQ(form->Meter.BACnetModuleMac, QStringLiteral("A0-B1-C2-D3-04-05"));
}

// The same flag arrives in a block of one word or as the first of three, and both have to set it.
// Primary readings are chosen by the value 1 alone: a 2 is kept as the field's choice but does not
// select them.
TEST_F(DornixVIDecodeSettingsTest, RealTimeFlagSelectsPrimaryReadings)
{
    struct Case {
        uint16_t start;
        int count;
        uint16_t word;
        bool primary;
    };
    for (const Case& c : {Case{0x101D, 1, 1, true}, Case{0x101D, 3, 1, true}, Case{0x101D, 1, 0, false},
                          Case{0x101D, 3, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.word);
        Make(false);
        Reply(c.start, Block(c.count, {{0, c.word}}));
        EXPECT_EQ(form->Meter.RealTimeIsPrimary, c.primary);
        EXPECT_EQ(form->Settings.Choice(QStringLiteral("RTReadingFlag")), c.word);
    }
}

// Words 0 to 3 stand for known rates; another word is shown as its own unsigned number, so 0xFFFF
// reads "65535" and not -1.
TEST_F(DornixVIDecodeSettingsTest, BACnetBaudRateByWord)
{
    const std::pair<uint16_t, const char*> cases[] = {{0, "9600"}, {1, "19200"}, {2, "38400"},
                                                      {3, "76800"}, {4, "4"},    {0xFFFF, "65535"}};
    for (const auto& [word, text] : cases) {
        SCOPED_TRACE(word);
        // The same window serves every row, so a marker text is put in first; a word that left the
        // field alone would be seen as "old".
        form->Settings.SetText(QStringLiteral("MBACnet_Baudrate"), QStringLiteral("old"));
        Reply(0x0400, Block(20, {{13, word}}));
        EXPECT_EQ(form->Settings.Text(QStringLiteral("MBACnet_Baudrate")), QLatin1String(text));
    }
}

// The long mail block continues the SMTP password after the mail flags; the short one holds
// at most twelve characters.
TEST_F(DornixVIDecodeSettingsTest, SmtpPasswordOfTheLongAndShortMailBlock)
{
    struct Case {
        const char* name;
        // The block length decides whether there is a second part: 63 words end with the flags, 73
        // words carry ten more.
        int count;
        QList<std::pair<int, QByteArray>> texts;
        const char* expected;
    };
    // Words 55 to 60 hold the first 12 characters, word 61 the interval and word 62 the flags;
    // words 63 to 72 hold up to 20 more, 32 in all. A NUL in the first part ends the password, so
    // "ABC" is not joined with the "mno" that follows the flags.
    const Case cases[] = {
        {"long, 12 + 3", 73, {{55, "ABCDEFGHIJKL"}, {63, "mno"}}, "ABCDEFGHIJKLmno"},
        {"short, 12", 63, {{55, "ABCDEFGHIJKL"}}, "ABCDEFGHIJKL"},
        {"long, 32", 73, {{55, "ABCDEFGHIJKL"}, {63, "mnopqrstuvwxyz012345"}}, "ABCDEFGHIJKLmnopqrstuvwxyz012345"},
        {"long, NUL in the first part", 73, {{55, "ABC"}, {63, "mno"}}, "ABC"},
        {"long, empty", 73, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags word is set to 1, so if it were read as text the two parts would not join
        // directly.
        Words words = Block(c.count, {{62, 0x0001}}, c.texts);
        Reply(0x0261, words);
        EXPECT_EQ(form->Settings.Text(QStringLiteral("MNet2_SMTPUserPassword")), QLatin1String(c.expected));
        // The flags word between the two parts is not taken for characters.
        EXPECT_TRUE(form->Settings.Flag(QStringLiteral("MNet2_Mail_TOUBillEvent")));
    }
}

// Characters of other code pages are kept as the meter sent them; the text ends at the first NUL.
TEST_F(DornixVIDecodeSettingsTest, ByteTextsKeepLatin1AndEndAtNul)
{
    // The literal is split after \xFC because a hex escape takes every hex digit that follows, and
    // the d of the name would become part of it.
    QByteArray text("Z\xE4hler S\xFC" "d");
    // The NUL is appended as a character of its own, since building the array from a literal stops
    // at the first NUL. What follows it must not reach the field.
    text += '\0';
    text += "junk";
    // Bytes map one to one to characters, 0xE4 to U+00E4. Read as UTF-8 they would not be valid
    // text.
    Reply(0x0200, Block(15, {}, {{0, text}}));
    EXPECT_EQ(form->Settings.Text(QStringLiteral("MNet2_DeviceDescription")), QStringLiteral("Z\u00E4hler S\u00FCd"));

    // Control characters are neither trimmed nor replaced; 0x01 and 0x7F come through in place.
    Reply(0x020F, Block(7, {{0, 0}}, {{1, "\x01pw\x7F"}}));
    EXPECT_EQ(form->Settings.Text(QStringLiteral("MNet2_Password")), QStringLiteral("\u0001pw\u007F"));
}

// The module status word marks the fitted modules; only counting inputs of fitted modules name
// their log columns, and analog inputs follow their module.
TEST_F(DornixVIDecodeSettingsTest, MeterStatusMarksModulesAndNamesColumns)
{
    // Refers to the settings of the present window, so this test must not call Make after this
    // line.
    DornixVISettings& s = form->Settings;
    const QStringList& channels = F::PulseInputNames();
    // Every channel gets a name, so an empty column below can come from its input type or its
    // module but not from a missing name.
    for (const QString& channel : channels)
        s.SetText(channel + QStringLiteral("_Name"), channel + QStringLiteral(" name"));
    for (const QString& channel : F::AnalogInputNames())
        s.SetText(channel + QStringLiteral("_Name"), channel + QStringLiteral(" name"));
    s.SetChoice(QStringLiteral("M11_DI1Type"), 1);  // DI111 "Counter"
    s.SetChoice(QStringLiteral("M12_DI1Type"), 1);  // DI121 "Counter", module absent
    s.SetChoice(QStringLiteral("M21_DI2Type"), 1);  // DI212 "Counter"
    // DI211 stays "State".

    Reply(0x102E, Block(10, {{8, 0x0005}, {0, 0xFFFF}, {9, 0xFFFF}}));
    // The module bits are in word 8: 0x0005 sets bits 0 and 2, which are M11 and M21. Words 0 and
    // 9 are filled with ones to show that they do not mark modules.
    EXPECT_EQ(form->Meter.IOModulePresent, (DornixVIModulePresence{true, false, true, false, false, false}));
    // Looks the column up by channel name in the window's current list, so it can be used again
    // after another reply. The name must be one of PulseInputNames, since a miss would give index
    // -1.
    auto name = [&](const char* channel) { return form->PulseInputColumns[channels.indexOf(QLatin1String(channel))].Name; };
    EXPECT_EQ(name("DI111"), QStringLiteral("DI111 name"));
    EXPECT_EQ(name("DI121"), QString());
    EXPECT_EQ(name("DI211"), QString());
    EXPECT_EQ(name("DI212"), QStringLiteral("DI212 name"));
    EXPECT_EQ(name("DI112"), QString());
    // The analog inputs belong to modules that this status word does not mark.
    for (const TInputColumn& column : form->AnalogInputColumns)
        EXPECT_EQ(column.Name, QString());
    // The ratio was not set by this test, and the column shows 1 for it.
    EXPECT_EQ(form->PulseInputColumns[0].Ratio, QStringLiteral("1"));

    // A second status rebuilds the columns: names of modules now absent are cleared, though the
    // names in the settings are untouched.
    Reply(0x102E, Block(10, {{8, 0x0022}}));  // M12 and M32
    EXPECT_EQ(form->Meter.IOModulePresent, (DornixVIModulePresence{false, true, false, false, false, true}));
    EXPECT_EQ(name("DI111"), QString());
    EXPECT_EQ(name("DI121"), QStringLiteral("DI121 name"));
    EXPECT_EQ(form->AnalogInputColumns[0].Name, QString());
    EXPECT_EQ(form->AnalogInputColumns[1].Name, QString());
    EXPECT_EQ(form->AnalogInputColumns[2].Name, QStringLiteral("AI321 name"));
    EXPECT_EQ(form->AnalogInputColumns[3].Name, QStringLiteral("AI322 name"));
}

// The I/O-module block keeps the raw words, names the columns of counting inputs of fitted
// modules and tells the logging which inputs count.
TEST_F(DornixVIDecodeSettingsTest, IOModuleBlockKeepsWordsAndCounterInputs)
{
    const QStringList& channels = F::PulseInputNames();
    for (const QString& channel : channels)
        form->Settings.SetText(channel + QStringLiteral("_Name"), channel);
    // All six bits are set, so in the first half the input type alone decides whether a column is
    // named.
    Reply(0x102E, Block(10, {{8, 0x003F}}));

    Reply(0x109E, Block(40, {{0, 0x0021}, {5, 0x0008}, {11, 3}, {12, 0x0001}, {17, 2}, {18, 0x0002}, {23, 0x0004},
                             {29, 1}, {30, 0x0008}, {35, 0x0103}, {36, 4}, {37, 5}, {38, 6}, {39, 7}}));
    // The block lists the modules as M11, M21, M31, M12, M22, M32, but the masks are kept in the
    // order M11, M12, M21, M22, M31, M32. That is why word 18, 0x0002 for M12, is expected second
    // and word 12, 0x0001 for M31, fifth.
    const DornixVIIOModuleWords raw = form->IOModuleWords();
    EXPECT_EQ(raw.DITypeMask, (std::array<uint16_t, 6>{0x0021, 0x0002, 0x0008, 0x0004, 0x0001, 0x0008}));
    EXPECT_EQ(raw.AOType, (std::array<int, 2>{3, 1}));
    // One row for each module with analog outputs: words 36 and 37 for M21, words 38 and 39 for
    // M22.
    EXPECT_EQ(raw.AOObject, (std::array<std::array<int, 2>, 2>{{{4, 5}, {6, 7}}}));
    // 0x0103 shows that the whole word is kept and not just its low byte.
    EXPECT_EQ(raw.AIType, (std::array<qint32, 2>{2, 0x0103}));

    // Each set bit names an input: 0x0021 has bits 0 and 5, hence DI111 and DI116, and 0x0008 for
    // M21 has bit 3, hence DI214.
    const QStringList counting = {"DI111", "DI116", "DI214", "DI311", "DI122", "DI223", "DI324"};
    // The loop indexes this list by channel, so a wrong length has to stop the test here.
    ASSERT_EQ(form->LogCounterIsCounter.size(), channels.size());
    for (qsizetype i = 0; i < channels.size(); ++i) {
        SCOPED_TRACE(channels[i].toStdString());
        const bool counts = counting.contains(channels[i]);
        EXPECT_EQ(form->LogCounterIsCounter[i], counts);
        EXPECT_EQ(form->PulseInputColumns[i].Name, counts ? channels[i] : QString());
    }

    // With M21 gone the same types leave its counting input unnamed, but still counting.
    Reply(0x102E, Block(10, {{8, 0x003B}}));
    // 0x003B clears bit 2, which is M21. DI214 then loses its column name, while the logging still
    // has to know that it counts, since that follows from the type word alone.
    Reply(0x109E, Block(40, {{0, 0x0021}, {5, 0x0008}}));
    const qsizetype di214 = channels.indexOf(QStringLiteral("DI214"));
    EXPECT_EQ(form->PulseInputColumns[di214].Name, QString());
    EXPECT_TRUE(form->LogCounterIsCounter[di214]);
}

// Alarm setpoints are texts of the rule's parameter in the meter's scaling.
TEST_F(DornixVIDecodeSettingsTest, AlarmTargetValuesFollowParameterAndScaling)
{
    // The ratios have to be known for the setpoints to be scaled: 4000 / 1000 is 4 and 100 / 5 is
    // 20.
    Reply(0x1000, General({{6, 4000}, {7, 1000}, {8, 100}, {9, 5}}));  // PT 4, CT 20
    Words words = Block(88);
    const struct {
        int rule;
        uint16_t code, value;
    } rules[] = {{1, 1, 2300}, {2, 9, 4500}, {3, 0, 5000}, {4, 200, 1}};
    // A rule takes five words from offset 8, with the parameter code first and the setpoint third:
    // rule 2 has its code at 13 and its setpoint at 15.
    for (const auto& r : rules) {
        words[8 + 5 * (r.rule - 1)] = r.code;
        words[8 + 5 * (r.rule - 1) + 2] = r.value;
    }
    Reply(0x1046, words);

    // Built with the same ratios and firmware as the window, so the expected texts come from the
    // formatting rules and not from the decoder being tested.
    DornixVIFormat scaled;
    scaled.PtRatio = 4.0;
    scaled.CtRatio = 20.0;
    scaled.FirmwareVersion = QStringLiteral("3.10");
    for (const auto& r : rules) {
        SCOPED_TRACE(r.rule);
        EXPECT_EQ(form->Settings.Text(QStringLiteral("AlarmRule%1TargetValue").arg(r.rule)),
                  scaled.FormatParameter(r.code, r.value));
    }
    // Guards against a decoder that ignores the ratios: with a plain format object the same word
    // must give another text.
    EXPECT_NE(form->Settings.Text(QStringLiteral("AlarmRule1TargetValue")), DornixVIFormat().FormatParameter(1, 2300));
    EXPECT_FALSE(form->Settings.Text(QStringLiteral("AlarmRule2TargetValue")).isEmpty());
    // No such parameter: the setpoint is the register as it stands, so that it goes back as read.
    EXPECT_EQ(form->Settings.Text(QStringLiteral("AlarmRule4TargetValue")), QStringLiteral("1"));
    EXPECT_EQ(form->Settings.Choice(QStringLiteral("AlarmRule4Items")), 200);
}

// The analog-output points: inputs in the unit of the output's parameter, outputs in mA or V
// by the module's output type as the I/O-module block last reported them.
TEST_F(DornixVIDecodeSettingsTest, AnalogOutputScalingUsesTheModuleWords)
{
    Reply(0x1000, General({{6, 4000}, {7, 1000}, {8, 100}, {9, 5}}));
    // M21: 4-20 mA, AO1 "Volts AN", AO2 "I A"; M22: 0-5 V, AO1 "Frequency", AO2 unknown type 7.
    Reply(0x109E, Block(40, {{11, 1}, {29, 2}, {36, 1}, {37, 9}, {38, 0}, {39, 1}}));
    Words words = Block(36);
    // Each output takes nine words: the slope at 0, its input points at 1 to 4 and its output
    // points at 5 to 8. The slope word starts at 1 and the field at 0, so words 1 to 4 become
    // choices 0 to 3.
    for (int o = 0; o < 4; ++o) {
        words[9 * o] = uint16_t(o + 1);
        for (int p = 0; p < 4; ++p) {
            words[9 * o + 1 + p] = uint16_t(1000 * (p + 1));
            words[9 * o + 5 + p] = uint16_t(1024 * (p + 1));
        }
    }
    Reply(0x10D0, words);

    DornixVIFormat scaled;
    scaled.PtRatio = 4.0;
    scaled.CtRatio = 20.0;
    scaled.FirmwareVersion = QStringLiteral("3.10");
    // The object repeats the parameter codes sent at words 36 to 39. An output word of 4096 is
    // full scale, so the last point reads 20.000 mA or 5.000 V.
    const struct {
        const char* output;
        int object;
        int slope;
        const char* lastOutput;
    } outputs[] = {{"M21_AO1", 1, 0, "20.000"}, {"M21_AO2", 9, 1, "20.000"}, {"M22_AO1", 0, 2, "5.000"},
                   {"M22_AO2", 1, 3, "5.000"}};
    const DornixVISettings& s = form->Settings;
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.output);
        const QString prefix = QLatin1String(o.output);
        EXPECT_EQ(s.Choice(prefix + QStringLiteral("Slope")), o.slope);
        for (int p = 1; p <= 4; ++p)
            EXPECT_EQ(s.Text(prefix + QStringLiteral("InputPoint%1").arg(p)), scaled.FormatParameter(o.object, 1000 * p));
        EXPECT_EQ(s.Text(prefix + QStringLiteral("OutputPoint4")), QLatin1String(o.lastOutput));
    }
    // 1024 is a quarter of 4096, hence 5.000 of 20 mA and 1.250 of 5 V. Type 1 is scaled from zero
    // as well, so its lower limit of 4 mA does not shift the value.
    EXPECT_EQ(s.Text(QStringLiteral("M21_AO1OutputPoint1")), QStringLiteral("5.000"));
    EXPECT_EQ(s.Text(QStringLiteral("M22_AO1OutputPoint1")), QStringLiteral("1.250"));

    // An output type the meter does not define gives the output points as the registers stand.
    Reply(0x109E, Block(40, {{11, 7}}));
    // The same points are sent again under output type 7, so the first one changes from "5.000" to
    // the bare register value.
    Reply(0x10D0, words);
    EXPECT_EQ(s.Text(QStringLiteral("M21_AO1OutputPoint1")), QStringLiteral("1024"));
}

// A setpoint the meter sent (an alarm rule's, an analog output's input point) is shown by the
// ratios it reported: blank while one it needs is not reported or formed none (a PT or CT
// secondary of 0); decoded once the general block came when its block came first, unless the user
// typed it or changed its parameter meanwhile. Untouched, each goes back as the meter's word.
TEST_F(DornixVIDecodeSettingsTest, ASetpointIsShownByTheRatiosItsMeterReportedWhicheverBlockCameFirst)
{
    const struct {
        const char* what;
        // The moment row needs this set as well: it sends its blocks in a branch of its own, and
        // the flag keeps them from being sent once more after it.
        bool setpointsFirst;
        bool ptZero;
        bool ctZero;
        bool moment = false;  // the setpoint blocks came from a meter before a user's moment
    } rows[] = {
        {"a former meter's setpoint blocks, then this meter's general block", true, false, false, true},
        {"the general block first", false, false, false},
        {"the setpoint blocks first", true, false, false},
        {"a PT secondary of 0 first", false, true, false},
        {"a CT secondary of 0 first", false, false, true},
        {"the setpoint blocks before a PT secondary of 0", true, true, false},
        {"the setpoint blocks before both secondaries 0", true, true, true},
    };
    const char* const outputs[] = {"M21_AO1", "M21_AO2", "M22_AO1", "M22_AO2"};
    for (const unsigned seed : PropertySeeds(98, 4)) {
        // One generator runs on through all rows of a seed, so the words of a row depend on the
        // rows before it. Leaving out or reordering rows changes what the later ones draw.
        std::mt19937 random(seed);
        for (const auto& row : rows) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + row.what);
            Make(false);
            // The output types are fixed here, since this test looks at input points, which depend
            // on the parameter and the ratios.
            Words alarms = Block(88), curves = Block(36), modules = Block(40, {{11, 1}, {29, 2}});
            for (uint16_t& word : alarms)
                word = uint16_t(random() >> 16);
            for (uint16_t& word : curves)
                word = uint16_t(random() >> 16);
            std::map<QString, int> codes;  // each setpoint's parameter code
            for (int n = 1; n <= 16; ++n) {
                alarms[8 + 5 * (n - 1)] = uint16_t(random() % 84);  // every code and some past the table
                // Keeps the operator among the values 1 to 3 instead of a random word.
                alarms[8 + 5 * (n - 1) + 1] = uint16_t(1 + random() % 3);
                codes[QStringLiteral("AlarmRule%1TargetValue").arg(n)] = alarms[8 + 5 * (n - 1)];
            }
            // The parameter code of an output is in the module block and its points are in the
            // curve block, so the four input points of one output share one code.
            for (int o = 0; o < 4; ++o) {
                modules[36 + o] = uint16_t(random() % 84);
                curves[9 * o] = uint16_t(1 + random() % 4);
                for (int p = 1; p <= 4; ++p)
                    codes[QLatin1String(outputs[o]) + QStringLiteral("InputPoint%1").arg(p)] = modules[36 + o];
            }
            // Reaches well above 65535, so the high word of the PT primary is often in use.
            const quint32 pt1 = 1000 + random() % 4000000;
            const uint16_t pt2 = row.ptZero ? 0 : uint16_t(1000 + random() % 3000);
            const uint16_t ct1 = uint16_t(5 + random() % 5000), ct2 = row.ctZero ? 0 : uint16_t(1 + random() % 5);
            const Words general = General({{5, uint16_t(pt1 >> 16)}, {6, uint16_t(pt1)}, {7, pt2}, {8, ct1}, {9, ct2}});
            DornixVIParse yardstick;
            // NaN tells the yardstick that the ratio could not be formed; parameters that need it
            // are then expected blank, while the others keep their text.
            yardstick.PtRatio = row.ptZero ? NAN : (pt1 / 10.0) / (pt2 / 10.0);
            yardstick.CtRatio = row.ctZero ? NAN : double(ct1) / ct2;
            yardstick.FirmwareVersion = QStringLiteral("3.10");
            // Finds the register behind a field's key. "AlarmRule" has 9 characters and the number
            // runs up to the T, so AlarmRule12TargetValue is rule 12 and word 65.
            // M21_AO2InputPoint3 is output 1, point 3, word 12. The word lists are captured by
            // reference, so after new words are drawn it returns the new ones.
            const auto word = [&](const QString& key) {
                if (key.startsWith(QLatin1String("AlarmRule")))
                    return alarms[8 + 5 * (key.mid(9, key.indexOf(u'T') - 9).toInt() - 1) + 2];
                const int o = int(std::find_if(std::begin(outputs), std::end(outputs),
                                               [&](const char* out) { return key.startsWith(QLatin1String(out)); })
                                  - std::begin(outputs));
                return curves[9 * o + key.right(1).toInt()];
            };
            DornixVISettings& s = form->Settings;
            for (const auto& [key, code] : codes)
                s.SetText(key, QStringLiteral("45.00"));  // a former meter's

            // Sent first in every row, so what may still be missing for the input points is the
            // ratios and not their parameter.
            Reply(0x109E, modules);
            const QString typed = QStringLiteral("AlarmRule1TargetValue"), otherCode = QStringLiteral("AlarmRule2TargetValue");
            QString otherCodeText;
            if (row.moment) {
                // The former meter's blocks are never read under this meter's ratios: the setpoints
                // keep what they showed until this meter's own blocks come (other words, same codes).
                Reply(0x1046, alarms);
                Reply(0x10D0, curves);
                form->ForgetMeterReports();
                // The next meter's options are reported anew before its general block, in the
                // order Make uses.
                ReportInput();
                // Noted after the forgetting, so the comparison below shows the effect of the
                // general block alone.
                std::map<QString, QString> before;
                for (const auto& [key, code] : codes)
                    before[key] = s.Text(key);
                Reply(0x1000, general);
                for (const auto& [key, code] : codes)
                    EXPECT_EQ(s.Text(key), before[key]) << key.toStdString();
                // New setpoint words are drawn while codes and operators stay, so the map of codes
                // remains valid. Different words make it visible if the former meter's were still
                // shown.
                for (int n = 1; n <= 16; ++n)
                    alarms[8 + 5 * (n - 1) + 2] = uint16_t(random() >> 16);
                for (int o = 0; o < 4; ++o)
                    for (int p = 1; p <= 4; ++p)
                        curves[9 * o + p] = uint16_t(random() >> 16);
                // The module block comes again ahead of the points, because the new meter has not
                // yet reported which parameters they belong to.
                Reply(0x109E, modules);
                Reply(0x1046, alarms);
                Reply(0x10D0, curves);
            } else if (row.setpointsFirst) {
                Reply(0x1046, alarms);
                Reply(0x10D0, curves);
                s.SetText(typed, QStringLiteral("12.5"));
                // Adding one and wrapping at 80 gives a choice that differs from the code for each
                // code from 0 to 83: 79 becomes 0 and 83 becomes 4.
                s.SetChoice(QStringLiteral("AlarmRule2Items"), (alarms[8 + 5] + 1) % 80);
                // Noted after the change of parameter, so the later check sees whatever the
                // general block does to this text.
                otherCodeText = s.Text(otherCode);
            }
            // Names the rows in which rule 1 was typed over and rule 2 given another parameter;
            // the moment row leaves both alone.
            const bool typing = row.setpointsFirst && !row.moment;
            if (!row.moment)
                Reply(0x1000, general);
            if (!row.setpointsFirst) {
                Reply(0x1046, alarms);
                Reply(0x10D0, curves);
            }
            for (const auto& [key, code] : codes) {
                SCOPED_TRACE(key.toStdString() + ", code " + std::to_string(code));
                if (typing && key == typed)
                    EXPECT_EQ(s.Text(key), QStringLiteral("12.5")) << "what the user typed stays";
                else if (typing && key == otherCode)
                    EXPECT_EQ(s.Text(key), otherCodeText) << "not read under another parameter";
                else
                    EXPECT_EQ(s.Text(key), yardstick.HeldParameterText(code, word(key)));
            }
            // Without this second reading, rules 1 and 2 would still hold the user's changes and
            // could not match the meter's words in the loop below.
            if (typing)
                Reply(0x1046, alarms);  // read again: the meter's values
            // Untouched, every setpoint goes back as the meter's word, blank ones too.
            for (const auto& [key, code] : codes)
                EXPECT_EQ(s.Words.Held(key, s.Value(key), form->SetpointContext(code)), QList<quint16>{word(key)})
                    << key.toStdString();
        }
    }
}

}  // namespace

namespace {

// The analog outputs' points (block 0x10D0) are read by the parameters and output types of the
// I/O-module block (0x109E): whichever came first, they show as the meter means them once both
// came, blank before; a point the user typed meanwhile keeps its text; untouched, each goes back
// as the meter's word. Across a moment the former meter's points are never read under the new
// meter's module block: they keep what they showed until the new meter's own points come.
TEST_F(DornixVIDecodeSettingsTest, AnalogOutputPointsAreReadByTheModuleBlockWhicheverCameFirst)
{
    const struct {
        const char* what;
        bool curvesFirst;
        bool typing;
        bool moment;
    } rows[] = {
        {"the module block first", false, false, false},
        {"the curves first", true, false, false},
        {"the curves first, a point typed before the module block came", true, true, false},
        {"a former meter's curves, then this meter's module block", true, false, true},
    };
    const char* const outputs[] = {"M21_AO1", "M21_AO2", "M22_AO1", "M22_AO2"};
    for (const unsigned seed : PropertySeeds(103, 4)) {
        std::mt19937 random(seed);
        for (const auto& row : rows) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + row.what);
            Make(false);
            const Words general = General({{6, 4000}, {7, 1000}, {8, 100}, {9, 5}});  // PT 4, CT 20
            // The module types 0 (0-20 mA), 1 (4-20 mA), 2 (0-5 V) or 3 (1-5 V); codes past the table too.
            Words modules = Block(40, {{11, uint16_t(random() % 4)}, {29, uint16_t(random() % 4)}});
            // Starts at 1, so code 0 is left out here.
            for (int o = 0; o < 4; ++o)
                modules[36 + o] = uint16_t(1 + random() % 83);
            Words curves = Block(36);
            for (uint16_t& word : curves)
                word = uint16_t(random() >> 16);
            // The random fill also reached the slope words, so they are set back to 1 to 4.
            for (int o = 0; o < 4; ++o)
                curves[9 * o] = uint16_t(1 + random() % 4);
            // Two yardsticks are needed: output points depend on the module's output type and are
            // formatted, input points depend on the parameter and are compared with the held text.
            DornixVIFormat yardstick;
            yardstick.PtRatio = 4.0;
            yardstick.CtRatio = 20.0;
            yardstick.FirmwareVersion = QStringLiteral("3.10");
            DornixVIParse parse;
            parse.PtRatio = 4.0;
            parse.CtRatio = 20.0;
            parse.FirmwareVersion = QStringLiteral("3.10");
            const auto inputKey = [&](int o, int p) { return QLatin1String(outputs[o]) + QStringLiteral("InputPoint%1").arg(p); };
            const auto outputKey = [&](int o, int p) { return QLatin1String(outputs[o]) + QStringLiteral("OutputPoint%1").arg(p); };
            DornixVISettings& s = form->Settings;
            // The ratios are known before the curves come, so a blank point below can be put down
            // to the missing module block.
            Reply(0x1000, general);
            // These are M21_AO2InputPoint2 and M22_AO1OutputPoint3: one point of each sort, on
            // different modules.
            const QString typed = inputKey(1, 2), typedOutput = outputKey(2, 3);
            if (row.moment) {
                Reply(0x10D0, curves);
                form->ForgetMeterReports();
                ReportInput();
                // Holds both sorts of points as they stand after the forgetting; neither the
                // general block nor the module block of the new meter may alter them.
                std::map<QString, QString> before;
                for (int o = 0; o < 4; ++o)
                    for (int p = 1; p <= 4; ++p)
                        before[inputKey(o, p)] = s.Text(inputKey(o, p)), before[outputKey(o, p)] = s.Text(outputKey(o, p));
                Reply(0x1000, general);
                Reply(0x109E, modules);
                for (const auto& [key, text] : before)
                    EXPECT_EQ(s.Text(key), text) << key.toStdString() << ": a former meter's word under this meter's block";
                // Draws new points but leaves the slope at offset 0 alone: offsets 1 to 4 are
                // inputs, 5 to 8 outputs.
                for (int o = 0; o < 4; ++o)
                    for (int p = 1; p <= 4; ++p)
                        curves[9 * o + p] = uint16_t(random() >> 16), curves[9 * o + 4 + p] = uint16_t(random() >> 16);
                Reply(0x10D0, curves);
            } else if (row.curvesFirst) {
                Reply(0x10D0, curves);
                for (int o = 0; o < 4; ++o)
                    for (int p = 1; p <= 4; ++p) {
                        EXPECT_EQ(s.Text(inputKey(o, p)), QString()) << "before the module block";
                        EXPECT_EQ(s.Text(outputKey(o, p)), QString()) << "before the module block";
                    }
                // The edits go into fields that are still blank, so the window has to tell a typed
                // text from a point that is merely waiting for its module block.
                if (row.typing) {
                    s.SetText(typed, QStringLiteral("12.5"));
                    s.SetText(typedOutput, QStringLiteral("4.000"));
                }
                // This reply has to turn the waiting words into texts, because the curves are not
                // sent again.
                Reply(0x109E, modules);
            } else {
                Reply(0x109E, modules);
                Reply(0x10D0, curves);
            }
            for (int o = 0; o < 4; ++o) {
                const int object = modules[36 + o];
                // Both outputs of a module share its output type: word 11 for the two of M21, word
                // 29 for the two of M22.
                const int type = modules[o < 2 ? 11 : 29];
                for (int p = 1; p <= 4; ++p) {
                    const QString input = inputKey(o, p), output = outputKey(o, p);
                    SCOPED_TRACE(input.toStdString() + ", code " + std::to_string(object) + ", type " + std::to_string(type));
                    if (row.typing && input == typed)
                        EXPECT_EQ(s.Text(input), QStringLiteral("12.5")) << "what the user typed stays";
                    else
                        EXPECT_EQ(s.Text(input), parse.HeldParameterText(object, curves[9 * o + p]));
                    if (row.typing && output == typedOutput)
                        EXPECT_EQ(s.Text(output), QStringLiteral("4.000")) << "what the user typed stays";
                    else
                        EXPECT_EQ(s.Text(output), yardstick.FormatAnalogOutputValue(type, curves[9 * o + 4 + p]));
                    // A typed point no longer stands for the meter's word. The other point with
                    // the same number is passed over along with it.
                    if (row.typing && (input == typed || output == typedOutput))
                        continue;
                    // Untouched, each goes back as the meter's word.
                    EXPECT_EQ(s.Words.Held(input, s.Value(input), form->SetpointContext(object)),
                              QList<quint16>{curves[9 * o + p]});
                    // An output point is tied to the output type it was shown by, where an input
                    // point is tied to its parameter's context.
                    EXPECT_EQ(s.Words.Held(output, s.Value(output), {type}), QList<quint16>{curves[9 * o + 4 + p]});
                }
            }
            EXPECT_TRUE(form->AnalogOutputCurvesKnown);
        }
    }
}

}  // namespace

// A block the meter refuses as lacking (exception 02) counts as reported with its default: the
// analog outputs' points a refused I/O-module block names show by the default output type (0-20 mA),
// and a data log whose header is refused holds no registers (its record uses 0 bytes, 228 left),
// instead of staying blank for good; refused only as busy (06), they wait.
TEST_F(DornixVIDecodeSettingsTest, ARefusedModuleBlockOrLogHeaderCountsAsReportedWithItsDefault)
{
    // Both exceptions go through the same steps, so a difference in the result comes from the
    // exception code alone.
    for (const int exception : {2, 6}) {
        SCOPED_TRACE("exception " + std::to_string(exception));
        Make(false);
        Reply(0x1000, General({{6, 4000}, {7, 1000}, {8, 100}, {9, 5}}));
        Words curves = Block(36);
        // Only the output points are filled; 1000 on the default 0-20 mA scale is 1000 / 4096 of
        // 20, about 4.88 mA.
        for (int o = 0; o < 4; ++o)
            for (int p = 1; p <= 4; ++p)
                curves[9 * o + 4 + p] = uint16_t(1000 * p);
        Reply(0x10D0, curves);
        // The log block names two registers, yet with the header refused as lacking they do not
        // count: the log is taken as empty.
        Reply(0x1102, Block(117, {{0, 0x4000}, {1, 0x4002}}));
        EXPECT_EQ(form->Settings.Text(QStringLiteral("M21_AO1OutputPoint1")), QString()) << "before the module block";
        EXPECT_EQ(form->Settings.Text(QStringLiteral("Log1_BytesUsed")), QString()) << "before the header";
        // Refused after the curves and the log registers have come, so the refusal itself has to
        // fill in the fields that were waiting.
        RefuseRead(*form, 0x109E, 40, exception);
        RefuseRead(*form, 0x1100, 2, exception);
        const bool lacking = exception == 2;
        // No ratios are set because output points are scaled by the output type and not by PT or
        // CT.
        const DornixVIFormat yardstick;
        for (int p = 1; p <= 4; ++p)
            EXPECT_EQ(form->Settings.Text(QStringLiteral("M21_AO1OutputPoint%1").arg(p)),
                      lacking ? yardstick.FormatAnalogOutputValue(0, 1000 * p) : QString());
        EXPECT_EQ(form->Settings.Text(QStringLiteral("Log1_BytesUsed")), lacking ? QStringLiteral("0") : QString());
        EXPECT_EQ(form->Settings.Text(QStringLiteral("Log1_BytesRemaining")), lacking ? QStringLiteral("228") : QString());
    }
}
