/*
 * Feeds blocks of raw 16-bit registers to the form's DecodeRegisters and compares the resulting
 * settings with expected values. A start address and a list of words go in; the results are read
 * from form->Settings, and for some blocks also from Meter, MeterPassword, the user lists and the
 * log tables. Several blocks count only at their exact length, so some tests also send a block of
 * the wrong length and expect no change. Within a test the form keeps its state from one decode to
 * the next, so the order of the calls matters.
 */
#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "device/frmPModbus.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RegisterWords.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using F = TFormSelvar680Form;
using Words = QList<uint16_t>;

// GoogleTest builds a new fixture for each test, so settings decoded in one test do not reach
// another.
class Selvar680DecodeSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<F>(nullptr, 1, SvRecordingFrameClass());
        form->FormCreate();
    }

    // The user block 0x083F x74: users given as (name, channel word), the others empty.
    static Words UserBlock(const QList<QPair<QByteArray, uint16_t>>& users, uint16_t wiring)
    {
        // Each user takes four words, three of name and one of channel. 18 users give 72 words,
        // and the two closing words bring the block to 74.
        Words words;
        for (int n = 0; n < 18; ++n) {
            // value() returns a default pair past the end of the list, so missing users become an
            // empty name with channel word 0.
            const auto user = users.value(n);
            words += TextWords(user.first, 3);
            words << user.second;
        }
        // The last word is the wiring, which decides how a group channel is numbered: 0 gives
        // CH301 and 2 gives CH201 for the same user.
        words << 220 << wiring;
        return words;
    }

    // Members are destroyed in reverse order, so the form goes first, while the shell and the
    // locale still exist. Keep the form last.
    SvShell shell;
    PinnedLocale locale;
    std::unique_ptr<F> form;
};

TEST_F(Selvar680DecodeSettingsTest, GeneralBlocksFillTheGeneralFields)
{
    // The password is padded to four digits, so 42 becomes "0042". The sync source is stored one
    // lower than its register, so 4 becomes index 3.
    form->DecodeRegisters(0x0800, {7, 1, 3, 9600, 19200, 42, 5000, 80, 26, 0, 2, 15, 3, 4, 3});
    // This is a reference, so later decodes show through it without fetching the settings again.
    const TSelvar680Settings& s = form->Settings;
    EXPECT_EQ(s.DeviceAddressText, "7");
    EXPECT_EQ(s.Rs485Parity, 1);
    EXPECT_EQ(s.ExtParity, 3);
    EXPECT_EQ(s.Rs485BaudText, "9600");
    EXPECT_EQ(s.ExtBaudText, "19200");
    EXPECT_EQ(s.PasswordText, "0042");
    EXPECT_EQ(form->MeterPassword, "0042");
    EXPECT_EQ(s.PulseConstText, "5000");
    EXPECT_EQ(s.PulseWidthText, "80");
    EXPECT_EQ(s.Do1PulseSource, 26);
    EXPECT_EQ(s.DemandType, 2);
    EXPECT_EQ(s.DemandCycleText, "15");
    EXPECT_EQ(s.DemandSubCycleText, "3");
    EXPECT_EQ(s.DiSyncSource, 3);  // DI4
    EXPECT_EQ(s.DiTriggerCondition, 3);

    // Same block with two edge values: a five-digit password stays whole, and sync source 0
    // becomes -1, meaning no input is chosen.
    form->DecodeRegisters(0x0800, {7, 1, 3, 9600, 19200, 12345, 5000, 80, 26, 0, 2, 15, 3, 0, 3});
    EXPECT_EQ(form->Settings.PasswordText, "12345");
    EXPECT_EQ(form->Settings.DiSyncSource, -1);

    // The decimals go both to the settings and to form->Meter, and the two must agree.
    form->DecodeRegisters(0x0831, {5, 10, 20, 4, 1, 0});
    EXPECT_EQ(s.BacklightTimeText, "5");
    EXPECT_EQ(s.CycleStartTimeText, "10");
    EXPECT_EQ(s.CycleShowTimeText, "20");
    EXPECT_EQ(s.PowerDecimalText, "4");
    EXPECT_EQ(s.PowerDecimals, 4);
    EXPECT_EQ(form->Meter.PowerDecimals, 4);
    EXPECT_EQ(s.VarCalcMethod, 1);

    // Of these four words only 3 gives kind 1. The word is streamed into the message so that a
    // failure names the value that broke.
    for (const auto& [word, kind] : {std::pair{0, 0}, {1, 0}, {2, 0}, {3, 1}}) {
        form->DecodeRegisters(0x083A, {uint16_t(word)});
        EXPECT_EQ(s.NetModuleKind, kind) << word;
    }
    form->DecodeRegisters(0x0887, {230});
    EXPECT_EQ(s.RatedVoltageText, "230");
    // One bit per option, lowest first: 0b100101 has bits 0, 2 and 5 set, so options 0, 2 and 5
    // are true.
    form->DecodeRegisters(0x08AF, {0b100101});
    EXPECT_EQ(s.SealOptions, (std::array<bool, 6>{true, false, true, false, false, true}));

    // Another length is not this block.
    const TSelvar680Settings before = form->Settings;
    // The first block has 15 words and the second 6, so 14 and 7 words must both be ignored. The
    // filler 9 differs from the decoded values, so a wrongly accepted block would show up in the
    // comparison.
    form->DecodeRegisters(0x0800, Words(14, 9));
    form->DecodeRegisters(0x0831, Words(7, 9));
    EXPECT_TRUE(form->Settings == before);
}

TEST_F(Selvar680DecodeSettingsTest, OverTheNetworkThePasswordFieldStaysEmpty)
{
    // The connection is a local that dies before the fixture's form does, so the pointer is
    // cleared at the end of the test.
    TFormPModbus connection;
    connection.IsNetwork = true;
    form->Connection = &connection;
    form->DecodeRegisters(0x0800, {7, 1, 3, 9600, 19200, 42, 5000, 80, 26, 0, 2, 15, 3, 4, 3});
    EXPECT_EQ(form->Settings.PasswordText, "");
    // The password is still decoded for the form's own use; only the settings field is left empty.
    EXPECT_EQ(form->MeterPassword, "0042");
    form->Connection = nullptr;
}

TEST_F(Selvar680DecodeSettingsTest, UsersBecomeEntriesAndTheLoggingUsers)
{
    // In the channel word the high byte is the enabled flag and the low byte the channel index.
    // 0x010D is enabled with index 13, shown as CH113; 0x0113 has index 19, which is the first
    // group.
    const Words block = UserBlock({{"ABC\0DE", 0x010D},   // enabled, channel 113
                                   {"Off", 0x0005},       // disabled, still listed
                                   {"None", 0x0100},      // no channel
                                   {"Big", 0x0019},       // channel index 25
                                   {"Three", 0x0113},     // group 1
                                   {"A(CH30", 0x0102}},   // a name that looks like a channel
                                  0);
    form->DecodeRegisters(0x083F, block);
    const TSelvar680Settings& s = form->Settings;
    EXPECT_EQ(s.UserNames[0], "ABC");
    EXPECT_EQ(s.UserChannels[0], 13);
    EXPECT_TRUE(s.UserEnabled[0]);
    EXPECT_FALSE(s.UserEnabled[1]);
    // UserNames keeps the position in the block, so "Three" is at 4. The entry lists below leave
    // out "None" and "Big", so the same user is third there.
    EXPECT_EQ(s.UserNames[4], "Three");
    const QStringList entries{"ABC (CH113)", "Off (CH105)", "Three (CH301)", "A(CH30 (CH102)"};
    EXPECT_EQ(form->UserChannelList, entries);
    // The code for "A(CH30 (CH102)" must be 102, so text in the name that looks like a channel
    // must not be mistaken for the real one.
    EXPECT_EQ(form->UserChannelCodes, (QList<int>{113, 105, 301, 102}));
    EXPECT_EQ(form->Users, entries);
    // ASSERT stops the test here if the count is wrong, before the lines below index into the
    // tables.
    ASSERT_EQ(form->UserLogValues[lcDemand].size(), 4);
    EXPECT_EQ(form->UserLogValues[lcRealTime][0].size(), 29);
    EXPECT_EQ(form->UserLogValues[lcDemand][0].size(), 30);
    EXPECT_EQ(form->UserLogValues[lcEnergy][0].size(), 12);
    EXPECT_EQ(form->UserLogValues[lcEnergyTOU][0].size(), 20);

    // The same users keep their tables; with wiring "2LN" the group is a two-phase user.
    form->UserLogValues[lcRealTime][0][0] = 5.0;
    // The marker 5.0 was written by hand, so it survives only if decoding an unchanged user list
    // does not rebuild the tables.
    form->DecodeRegisters(0x083F, block);
    EXPECT_EQ(form->UserLogValues[lcRealTime][0][0], 5.0);
    form->DecodeRegisters(0x083F, UserBlock({{"Three", 0x0113}}, 2));
    EXPECT_EQ(form->Users, QStringList{"Three (CH201)"});
    EXPECT_EQ(form->Settings.ThreePhaseWiring, 2);

    // While logging runs the logging users stay.
    shell.loggingRunning = true;
    // The channel list follows the new block at once, but Users keeps the one entry from the
    // decode before, since running logs depend on it.
    form->DecodeRegisters(0x083F, block);
    EXPECT_EQ(form->UserChannelList, entries);
    EXPECT_EQ(form->Users, QStringList{"Three (CH201)"});
}

TEST_F(Selvar680DecodeSettingsTest, InputsRelaysAndEventsWithThePulseInputColumns)
{
    Words block{0b00000101};                                       // DI1 and DI3 count
    block += Words{1, 2, 3, 4, 5, 6, 7, 8};                        // pulses
    block += Words{1234, 250, 65535, 10000, 0, 0, 0, 0};           // unit values x 100
    block += Words{1, 5, 0, 6, 2, 2, 2, 2};                        // units
    block += Words{0, 0, 0, 0, 0, 0, 0, 0};                        // 0x0828.. before: filler
    // One type word and three groups of eight make 25 words, so the relay words start at 0x080F +
    // 25 = 0x0828.
    block.resize(25);
    block += Words{0b1010, 0b0001, 500};                           // relay types, modes, width
    ASSERT_EQ(block.size(), 28);
    // The pulse columns take their names from these settings, so they are set before the decode.
    // "Gas" belongs to a state input and must not appear as a column.
    form->Settings.PulseInputNames[0] = "Water";
    form->Settings.PulseInputNames[1] = "Gas";
    form->DecodeRegisters(0x080F, block);
    const TSelvar680Settings& s = form->Settings;
    EXPECT_EQ(s.DiTypes, (std::array<int, 8>{1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(s.DiIsState[0]);
    EXPECT_TRUE(s.DiIsState[1]);
    EXPECT_EQ(s.DiPulseTexts[7], "8");
    // Unit values are unsigned hundredths with two decimals kept: 1234 gives "12.34", and 65535
    // gives "655.35" rather than a negative number.
    EXPECT_EQ(s.DiUnitValueTexts[0], "12.34");
    EXPECT_EQ(s.DiUnitValueTexts[1], "2.50");
    EXPECT_EQ(s.DiUnitValueTexts[2], "655.35");
    EXPECT_EQ(s.DiUnitValueTexts[3], "100.00");
    // The unit index is the register less one, so 1 gives 0 and 0 gives -1, no unit. Unit 6 gives
    // an empty text as well.
    EXPECT_EQ(s.DiUnits[0], 0);
    EXPECT_EQ(s.DiUnits[2], -1);
    EXPECT_EQ(s.DiUnitTexts[1], "$");
    EXPECT_EQ(s.DiUnitTexts[2], "");
    EXPECT_EQ(s.DiUnitTexts[3], "");
    // One bit per relay, lowest first: 0b1010 sets relays 2 and 4.
    EXPECT_EQ(s.RoTypes, (std::array<int, 4>{0, 1, 0, 1}));
    EXPECT_EQ(s.RoOutputModes, (std::array<int, 4>{1, 0, 0, 0}));
    EXPECT_EQ(s.RoPulseWidthText, "500");
    EXPECT_EQ(form->PulseInputColumns[0].Name, "Water");
    EXPECT_EQ(form->PulseInputColumns[1].Name, "");  // a state input
    EXPECT_EQ(form->LogCounterIsCounter.mid(0, 3), (QList<bool>{true, false, true}));
    // What the meter reported of its inputs, which the readings show by.
    ASSERT_TRUE(form->Meter.DiKinds);
    EXPECT_EQ((*form->Meter.DiKinds)[0], (Selvar680MeterReports::DiKind{false, "t"}));
    EXPECT_EQ((*form->Meter.DiKinds)[1], (Selvar680MeterReports::DiKind{true, "$"}));
    EXPECT_EQ((*form->Meter.DiKinds)[3], (Selvar680MeterReports::DiKind{true, ""}));

    // Each event takes two bits for its relay, lowest pair first. The second word yields 0, 1, 2,
    // 3 twice for events 1 to 8. The low byte of the third, 0x1B, yields 3, 2, 1, 0 for events 9
    // to 12, and its high byte must not matter.
    form->DecodeRegisters(0x082D, {0xF801, 0b1110010011100100, 0xFF1B, 60});
    EXPECT_TRUE(s.EventAlarmEnabled[0]);
    EXPECT_TRUE(s.EventAlarmEnabled[11]);
    EXPECT_FALSE(s.EventAlarmEnabled[1]);
    EXPECT_EQ(s.EventAlarmRelays, (std::array<int, 12>{0, 1, 2, 3, 0, 1, 2, 3, 3, 2, 1, 0}));
    EXPECT_EQ(s.RoAlarmOutputTimeText, "60");
}

TEST_F(Selvar680DecodeSettingsTest, AlarmBlocksNameTheParameterOfEachRule)
{
    // The channel word has bits 0 and 9 set, which enable the first and tenth alarm channels.
    form->DecodeRegisters(0x082B, {5, 0b1000000001});
    EXPECT_TRUE(form->Settings.AlarmEnabled);
    EXPECT_TRUE(form->Settings.AlarmChannelEnabled[0]);
    EXPECT_TRUE(form->Settings.AlarmChannelEnabled[9]);
    EXPECT_FALSE(form->Settings.AlarmChannelEnabled[1]);

    // Ten rules of five words each: parameter, condition, setpoint, delay and output. Rules left
    // at zero fill the block to its length.
    Words rules(50, 0);
    const Words rule1{0, 1, 65526, 500, 2};    // Frequency > -10
    const Words rule2{60, 0, 95, 0, 4};        // Watt A (CH107), no condition
    const Words rule3{400, 3, 95, 30000, 1};   // no such parameter
    std::copy(rule1.begin(), rule1.end(), rules.begin());
    std::copy(rule2.begin(), rule2.end(), rules.begin() + 5);
    std::copy(rule3.begin(), rule3.end(), rules.begin() + 10);
    form->DecodeRegisters(0x105B, rules);
    const TSelvar680Settings& s = form->Settings;
    // The setpoint is read as signed, so 65526 becomes 65526 - 65536 = -10. The condition is
    // stored one lower than its register, so 1 becomes 0 and 0 becomes -1.
    EXPECT_EQ(s.AlarmParameterIndexes[0], 0);
    EXPECT_EQ(s.AlarmGroups[0], 0);
    EXPECT_EQ(s.AlarmParameterNames[0], "Frequency");
    EXPECT_EQ(s.AlarmConditions[0], 0);
    EXPECT_EQ(s.AlarmSetpointTexts[0], "-10");
    EXPECT_EQ(s.AlarmDelayTexts[0], "500");
    EXPECT_EQ(s.AlarmOutputs[0], 2);
    EXPECT_EQ(s.AlarmGroups[1], 1);
    EXPECT_EQ(s.AlarmParameterNames[1], "Watt A (CH107)");
    EXPECT_EQ(s.AlarmConditions[1], -1);
    EXPECT_EQ(s.AlarmSetpointTexts[1], "95 %");
    // An unknown parameter number falls back to group 0 with an empty name, while the rest of the
    // rule, such as its delay, is still decoded.
    EXPECT_EQ(s.AlarmGroups[2], 0);
    EXPECT_EQ(s.AlarmParameterNames[2], "");
    EXPECT_EQ(s.AlarmDelayTexts[2], "30000");
}

TEST_F(Selvar680DecodeSettingsTest, NetworkModuleBlocks)
{
    // The first word is the address mode, where 2 means fixed and 1 means DHCP. Each address then
    // takes two words, high byte first, so 0xC0A8, 0x0102 is 192.168.1.2. The last two words are
    // the ports.
    Words module{2, 0xC0A8, 0x0102, 0xFFFF, 0xFF00, 0x0A00, 0x0001, 0, 0, 0x0808, 0x0808, 502, 80};
    form->DecodeRegisters(0x0102, module);
    const TSelvar680Settings& s = form->Settings;
    EXPECT_FALSE(s.NetDhcp);
    // Each part of an address is padded with spaces to three characters, so the spaces are part of
    // the expected text.
    EXPECT_EQ(s.NetIpTexts[0], "192.168.  1.  2");
    EXPECT_EQ(s.NetIpTexts[1], "255.255.255.  0");
    EXPECT_EQ(s.NetIpTexts[3], "  0.  0.  0.  0");
    EXPECT_EQ(s.NetModbusPortText, "502");
    EXPECT_EQ(s.NetWebPortText, "80");
    module[0] = 1;
    form->DecodeRegisters(0x0102, module);
    EXPECT_TRUE(s.NetDhcp);

    // Three words hold the six bytes, high byte first. Decoding them also makes the address label
    // and value visible.
    form->DecodeRegisters(0xF060, {0x0011, 0x2233, 0x4455});
    EXPECT_EQ(s.NetMacText, "00-11-22-33-44-55");
    EXPECT_TRUE(form->MacLabelVisible && form->MacValueVisible);
    form->DecodeRegisters(0x02B0, {0x0A00, 0x0005});
    EXPECT_EQ(s.NetWifiIpText, " 10.  0.  0.  5");

    form->DecodeRegisters(0x0200, TextWords("Main switchboard", 15));
    EXPECT_EQ(s.NetDescription, "Main switchboard");
    // The language word comes first and the password text follows it in six words.
    form->DecodeRegisters(0x020F, Words{1} + TextWords("secret", 6));
    EXPECT_EQ(s.NetLanguage, 1);
    EXPECT_EQ(s.NetPassword, "secret");
    form->DecodeRegisters(0x0216, TextWords("a@b.c", 15) + TextWords("x@y.z", 20) + TextWords("", 20)
                                      + TextWords("q@r.s", 20));
    EXPECT_EQ(s.MailFrom, "a@b.c");
    EXPECT_EQ(s.MailTo, (std::array<QString, 3>{"x@y.z", "", "q@r.s"}));

    const Words head = TextWords("Report", 15) + TextWords("smtp.example", 20) + TextWords("user", 20);
    // The high byte is read from its top bit down, so bits 15, 14 and 8 set entries 0, 1 and 7.
    // The last entries do not simply continue at bit 7, which is clear although entry 8 is true;
    // bits 3 and 1 supply the remaining set entries.
    const Words contents{60, 0b1100000100001010};
    form->DecodeRegisters(0x0261, head + TextWords("abcdefghijkl", 6) + contents);
    EXPECT_EQ(s.MailSubject, "Report");
    EXPECT_EQ(s.MailServer, "smtp.example");
    EXPECT_EQ(s.SmtpUserName, "user");
    EXPECT_EQ(s.SmtpPassword, "abcdefghijkl");
    EXPECT_EQ(s.MailIntervalText, "60");
    EXPECT_EQ(s.MailContents,
              (std::array<bool, 11>{true, true, false, false, false, false, false, true, true, false, true}));
    // From firmware "2.20" the password goes on after the interval and contents.
    form->DecodeRegisters(0x0261, head + TextWords("abcdefghijkl", 6) + contents + TextWords("mnop", 10));
    EXPECT_EQ(s.SmtpPassword, "abcdefghijklmnop");
    // The second part is joined on only when the first fills its six words, which is twelve
    // characters. "abc" leaves room, so "mnop" is ignored.
    form->DecodeRegisters(0x0261, head + TextWords("abc", 6) + contents + TextWords("mnop", 10));
    EXPECT_EQ(s.SmtpPassword, "abc");
}

TEST_F(Selvar680DecodeSettingsTest, TimeOfUseBlocks)
{
    // The fault words are shown in decimal, so 0x80 becomes "128".
    form->DecodeRegisters(0x1090, {3, 0x80, 2, 4, 8, 14, 4, 0x3E, 2, 30, 65535, 28, 23, 1, 0});
    const TSelvar680Settings& s = form->Settings;
    EXPECT_EQ(s.TouFaultStatusWord1, "3");
    EXPECT_EQ(s.TouFaultStatusWord2, "128");
    EXPECT_EQ(s.TouCurrentTariff, "2");
    EXPECT_EQ(s.TouSeasonCount, "4");
    EXPECT_EQ(s.TouScheduleCount, "8");
    EXPECT_EQ(s.TouSegmentCount, "14");
    EXPECT_EQ(s.TouTariffCount, "4");
    // 0x3E: Saturday (bit 6) and Sunday (bit 0) clear.
    EXPECT_EQ(s.TouWeekendDays, (std::array<bool, 7>{false, false, false, false, false, true, true}));
    EXPECT_EQ(s.TouWeekendSchedule, "2");
    EXPECT_EQ(s.TouHolidayCount, "30");
    EXPECT_EQ(s.TouBillingMode, 65535);
    EXPECT_EQ(s.TouBillingDay, "28");
    EXPECT_EQ(s.TouBillingHour, "23");
    EXPECT_TRUE(s.TouEnable);
    EXPECT_FALSE(s.TouRestoreDefaults);
    // A clear bit marks a weekend day. 0xFF80 clears the low seven bits, so all seven days are
    // weekend and the upper bits play no part.
    form->DecodeRegisters(0x1090, {0, 0, 0, 1, 1, 1, 1, 0xFF80, 1, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(s.TouWeekendDays, (std::array<bool, 7>{true, true, true, true, true, true, true}));

    // 28 triples: the first 14 are seasons and the next 14 the segments of schedule 1. Triple n
    // holds n+1, n+2, n+3, so segment 0, which is triple 14, reads "15:16 17".
    Words seasons;
    for (int n = 0; n < 28; ++n)
        seasons << uint16_t(n + 1) << uint16_t(n + 2) << uint16_t(n + 3);
    form->DecodeRegisters(0x10B0, seasons);
    EXPECT_EQ(s.TouSeasons[0], "01-02 03");
    EXPECT_EQ(s.TouSeasons[13], "14-15 16");
    EXPECT_EQ(s.TouSegments[0][0], "15:16 17");
    EXPECT_EQ(s.TouSegments[0][13], "28:29 30");

    // Schedules 2 and 3 come with one register more.
    const std::array<QString, 14> before = s.TouSegments[1];
    // 84 words fit the previous block but not this one, so schedule 2 must stay as it was.
    form->DecodeRegisters(0x1104, seasons);
    EXPECT_EQ(s.TouSegments[1], before);
    form->DecodeRegisters(0x1104, seasons + Words{0});
    EXPECT_EQ(s.TouSegments[1][0], "01:02 03");
    EXPECT_EQ(s.TouSegments[2][13], "28:29 30");
    form->DecodeRegisters(0x11AC, seasons + Words{0});
    EXPECT_EQ(s.TouSegments[6][13], "28:29 30");
    // The eighth schedule comes alone, as 14 triples or 42 words.
    form->DecodeRegisters(0x1200, seasons.mid(0, 42));
    EXPECT_EQ(s.TouSegments[7][0], "01:02 03");
    form->DecodeRegisters(0x122A, Words(90, 7));
    EXPECT_EQ(s.TouHolidays[29], "07-07 07");

    // After the enable and format words come start and end by date, then start and end by weekday.
    // Months and week numbers are stored one lower than their registers, so month 3 gives 2 and
    // week 5 gives 4, while weekdays are kept as they are.
    form->DecodeRegisters(0x4000, {1, 1, 3, 10, 2, 30, 60, 11, 5, 3, 0, 60, 3, 0, 5, 2, 0, 60, 10, 6, 1, 3, 0, 60});
    EXPECT_TRUE(s.DstEnable);
    EXPECT_EQ(s.DstFormat, 1);
    EXPECT_EQ(s.DstStartMonth1, 2);
    EXPECT_EQ(s.DstStartDay1, "10");
    EXPECT_EQ(s.DstStartAdjust1, "60");
    EXPECT_EQ(s.DstEndMonth1, 10);
    EXPECT_EQ(s.DstStartWeekday2, 0);
    EXPECT_EQ(s.DstStartWeekNum2, 4);
    EXPECT_EQ(s.DstEndWeekday2, 6);
    EXPECT_EQ(s.DstEndWeekNum2, 0);
    EXPECT_EQ(s.DstEndAdjust2, "60");
}

TEST_F(Selvar680DecodeSettingsTest, TenYearHolidayBlocks)
{
    form->DecodeRegisters(0x4100, {1, 2020, 2029});
    const TSelvar680Settings& s = form->Settings;
    EXPECT_TRUE(s.HolidayYearsEnable && s.HolidayCodeDialogEnabled);
    EXPECT_EQ(s.HolidayStartYear, "2020");
    EXPECT_EQ(s.HolidayEndYear, "2029");
    form->DecodeRegisters(0x4100, {0, 2020, 2029});
    EXPECT_FALSE(s.HolidayYearsEnable || s.HolidayCodeDialogEnabled);

    // A table is 30 entries of three words plus year and count, 92 in all.
    Words table;
    for (int n = 0; n < 30; ++n)
        table << 12 << 25 << 3;
    table << 2024 << 5;
    form->DecodeRegisters(0x4103, table);  // table 1 is read with 93 registers
    EXPECT_EQ(s.HolidayTableYear[0], "");
    form->DecodeRegisters(0x4103, table + Words{0});
    EXPECT_EQ(s.HolidayTableEntries[0][29], "12-25 03");
    EXPECT_EQ(s.HolidayTableYear[0], "2024");
    EXPECT_EQ(s.HolidayTableCount[0], "5");
    // Tables lie 92 registers apart: 0x4103 + 92 = 0x415F is table 2 and 0x4103 + 9 * 92 = 0x443F
    // is table 10. These two are accepted at 92 words, without the extra one.
    form->DecodeRegisters(0x415F, table);
    EXPECT_EQ(s.HolidayTableYear[1], "2024");
    form->DecodeRegisters(0x443F, table);
    EXPECT_EQ(s.HolidayTableCount[9], "5");

    // Fifty entries of two words: month and day, then year and code. 0x0C19 is 12/25, and 0x1702
    // is year 23, shown as 2023, with code 2. The last pair checks the top end, year 99 and code
    // 255.
    Words codes(100, 0);
    codes[0] = 0x0C19;
    codes[1] = 0x1702;
    codes[98] = 0x0101;
    codes[99] = 0x63FF;
    form->DecodeRegisters(0xFB00, codes);
    EXPECT_EQ(s.HolidayCodeDates[0], "12/25/2023");
    EXPECT_EQ(s.HolidayCodes[0], 2);
    EXPECT_EQ(s.HolidayCodeDates[49], "01/01/2099");
    EXPECT_EQ(s.HolidayCodes[49], 255);
    // The schedules come in a block of their own, one word per holiday code entry, and 65535 is
    // passed through unchanged.
    Words schedules(50, 13);
    schedules[1] = 65535;
    form->DecodeRegisters(0xFB64, schedules);
    EXPECT_EQ(s.HolidayCodeSchedules[0], 13);
    EXPECT_EQ(s.HolidayCodeSchedules[1], 65535);
}

}  // namespace
