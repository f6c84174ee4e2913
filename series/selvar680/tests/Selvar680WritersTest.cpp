/*
 * Checks the Modbus requests a Selvar 680 form builds from its settings model, with no meter
 * answering. A test changes one or more entries of a filled model, calls a send method and
 * compares the texts in PageQueue, which are hex bytes separated by commas, starting with the
 * device address. Message boxes are answered by a scripted prompt, so an answer has to be queued
 * before the call that asks; refusals are judged by the recorded caption and text and by a queue
 * left empty. Some tests call the request builders directly or hand the form a meter's reply.
 */
#include "series/selvar680/Selvar680SettingsFile.h"
#include "series/selvar680/Selvar680Writers.h"
#include "series/selvar680/tests/Selvar680SettingsTestSupport.h"
#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "foundation/glbMain.h"
#include "device/EntryCheck.h"
#include "device/frmPModbus.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using F = TFormSelvar680Form;
using Answer = UserPrompt::Answer;

// The data bytes of a request after its header of the given length.
QString DataOf(const QString& request, int headerBytes) { return request.mid(3 * headerBytes - 1); }

// Each test starts with a new form and a model that converts. The fixture gives the form no
// connection, so what a send method queues stays in PageQueue to be read. Tests that run a table
// of cases call SetUp again for a row: this replaces the form only, while the prompt keeps the
// records of earlier rows, which is why such tests look at the last record.
class Selvar680WritersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<F>(nullptr, 1, SvRecordingFrameClass());
        form->FormCreate();
        FillSelvar680Settings(form->Settings);
        // Data logs with an empty register list, as the data-log writers take them.
        for (TDataLogSettings& log : form->DataLogSettings) {
            // The count of 0 agrees with the register list, which stays empty. Count and sectors
            // share the first header word, the count in the high byte, so 0 and 1 go out as 00,01.
            log.Registers = "0";
            log.Sectors = "1";
            log.Interval = "1";
            log.LoggingMode = 0;
        }
    }

    SvShell shell;
    ScriptedPrompt prompt;
    PinnedLocale locale;
    // Declared last so that it is destroyed first, while the shell, the prompt and the locale
    // still exist.
    std::unique_ptr<F> form;
};

// Fixes the whole general group for one firmware, in order. Plain numbers go as they are: 9600 is
// 25,80 and the password 0042 is 00,2A. Others are converted on the way: DiSyncSource is a list
// index sent plus one, so 0 becomes 00,01, the seal flags become the mask 0x21, and NetModuleKind
// 1 is sent as 3.
TEST_F(Selvar680WritersTest, GeneralWritesByFirmwareAndReadsBack)
{
    form->FirmwareVersion = "2.60";
    ASSERT_TRUE(form->SendGeneralSettings());
    // The seal and module-kind registers are read back directly after their own writes, the other
    // blocks at the end. Every request here is built for address 01, even those behind the write
    // that sets address 5, because the form changes its address only when that write is
    // acknowledged.
    EXPECT_EQ(form->PageQueue, (QStringList{
                                   "01,10,08,00,00,05,0A,00,05,00,02,00,01,25,80,96,00",
                                   "01,10,08,05,00,01,02,00,2A",
                                   "01,10,08,06,00,09,12,13,88,00,50,00,1A,00,01,00,02,00,0F,00,03,00,01,00,01",
                                   "01,10,08,31,00,04,08,00,05,00,0A,00,14,00,03",
                                   "01,10,08,35,00,02,04,00,01,00,00",
                                   "01,10,08,87,00,01,02,00,E6",
                                   "01,10,08,AF,00,01,02,00,21",
                                   "01,03,08,AF,00,01",
                                   "01,10,08,3A,00,01,02,00,03",
                                   "01,03,08,3A,00,01",
                                   "01,03,08,00,00,0F",
                                   "01,03,08,31,00,06",
                                   "01,03,08,87,00,01",
                               }));
    // The typed address is only remembered at this point. F10Response makes it the device's
    // address once the meter has acknowledged the block at 0x0800.
    EXPECT_EQ(form->PendingAddress, 5);

    // The firmware versions sit on both sides of each limit: the seal register is written from
    // 2.10 and the module kind from 2.60. An empty version, as before a meter has been identified,
    // gets neither.
    const struct {
        const char* firmware;
        bool seals;
        bool moduleKind;
    } gates[] = {{"", false, false}, {"2.09", false, false}, {"2.10", true, false}, {"2.59", true, false},
                 {"2.60", true, true}};
    for (const auto& gate : gates) {
        form->FirmwareVersion = QString::fromLatin1(gate.firmware);
        // Brief shortens a read to its start register and count, so 01,03,08,AF,00,01 becomes
        // 08AFx1, and leaves a write in full. The two checks below therefore look for the
        // read-back of each register, which is queued only along with its write.
        const QString requests = Brief(Selvar680GeneralRequests(form->Settings, {form->FirmwareVersion}));
        EXPECT_EQ(requests.contains("08AFx1"), gate.seals) << gate.firmware;
        EXPECT_EQ(requests.contains("083Ax1"), gate.moduleKind) << gate.firmware;
    }
}

// Two kinds of refusal differ in their result. A number outside the address range shows a "Prompt"
// message and the send still returns true; text that does not convert shows an "Error" and returns
// false. The queue stays empty in both cases, so a return of true does not mean that something was
// queued.
TEST_F(Selvar680WritersTest, GeneralWriteRefusesABadAddressAndSendsTheMetersPasswordOverTheNetwork)
{
    // Modbus gives single devices the addresses 1 to 247, so these are the nearest numbers outside
    // at either end.
    for (const char* address : {"0", "248"}) {
        form->Settings.DeviceAddressText = address;
        prompt.answer(Answer::Ok, "Invalid device address for Communication, Address");
        EXPECT_TRUE(form->SendGeneralSettings()) << address;
        EXPECT_TRUE(form->PageQueue.isEmpty()) << address;
    }
    EXPECT_EQ(prompt.captions(), (QStringList{"Prompt", "Prompt"}));
    form->Settings.DeviceAddressText = "abc";
    prompt.answer(Answer::Ok);
    EXPECT_FALSE(form->SendGeneralSettings());
    EXPECT_EQ(prompt.records().last().caption, "Error");
    form->Settings.DeviceAddressText = "5";
    form->Settings.PulseWidthText = "80 ms";
    prompt.answer(Answer::Ok);
    EXPECT_FALSE(form->SendGeneralSettings());
    EXPECT_TRUE(form->PageQueue.isEmpty());
    // The address 5 was valid, but a later field of the group failed. The pending address must
    // stay unset then, or a later acknowledgement at 0x0800 would move the form to an address the
    // meter was never sent.
    EXPECT_EQ(form->PendingAddress, 0);

    form->Settings.PulseWidthText = "80";
    form->Settings.PasswordText.clear();
    // With no password typed and a network connection, the writer sends the password known for the
    // meter instead: 1234 is 0x04D2. Without the fallback an empty text would have nothing to
    // convert.
    form->MeterPassword = "1234";
    TFormPModbus connection;
    connection.IsNetwork = true;
    form->Connection = &connection;
    ASSERT_TRUE(form->SendGeneralSettings());
    EXPECT_EQ(form->PageQueue[1], "01,10,08,05,00,01,02,04,D2");
    // The connection is local to this test and the form outlives it, so the pointer is taken back
    // before the connection is destroyed.
    form->Connection = nullptr;
}

// Follows the form through the acknowledgements of function 16, which name a start register and a
// count. Only the acknowledgement for 0x0800 may move the form to the pending address.
TEST_F(Selvar680WritersTest, AddressAcknowledgementMovesTheDevice)
{
    form->DeviceAddress = 1;
    form->PendingAddress = 9;
    // 0x0805 is the password register. Its acknowledgement neither moves the device nor holds
    // requests, although an address is pending.
    form->F10Response(0x0805, 1);
    EXPECT_EQ(form->DeviceAddress, 1);
    EXPECT_FALSE(form->HoldingRequests());
    // This is the block that carries the address. From here on the meter answers at 9, so the form
    // takes the new address, marks its caption for refresh and holds further requests until they
    // are released.
    form->F10Response(0x0800, 5);
    EXPECT_EQ(form->DeviceAddress, 9);
    EXPECT_TRUE(form->CaptionRefreshPending);
    EXPECT_TRUE(form->HoldingRequests());
    form->ReleaseHeldRequests();
    // 0x08AE, the register that enables the holiday years, also makes the form hold its requests,
    // but it leaves the address alone. The hold was released just before, so the one seen here
    // comes from this acknowledgement.
    form->F10Response(0x08AE, 1);
    EXPECT_TRUE(form->HoldingRequests());
    EXPECT_EQ(form->DeviceAddress, 9);
}

// Each of the 18 users takes four registers from 0x083F: three for a name of up to six characters
// and one with the enable flag in the high byte and the channel in the low byte. User 18 therefore
// starts at 0x083F + 4 * 17 = 0x0883.
TEST_F(Selvar680WritersTest, UsersAndCtsAreWrittenOneUserAtATime)
{
    TSelvar680Settings& s = form->Settings;
    s.UserNames[0] = "ABCDEF";
    s.UserChannels[0] = 13;
    s.UserEnabled[0] = true;
    s.UserNames[17] = "Z";
    s.UserChannels[17] = 24;
    s.ThreePhaseWiring = 2;
    s.CtFullScaleTexts[17] = "2000";
    ASSERT_TRUE(form->SendUserAndCTSettings());
    const QStringList& q = form->PageQueue;
    // Two writes for each of 18 users make 36, then come the wiring, the CT block and two
    // read-backs.
    ASSERT_EQ(q.size(), 40);
    EXPECT_EQ(q[0], "01,10,08,3F,00,03,06,41,42,43,44,45,46");
    // Enabled with channel 13 gives 01,0D. User 18 below is not enabled, so channel 24 goes as
    // 00,18.
    EXPECT_EQ(q[1], "01,10,08,42,00,01,02,01,0D");
    EXPECT_EQ(q[2], "01,10,08,43,00,03,06,00,00,00,00,00,00");
    EXPECT_EQ(q[34], "01,10,08,83,00,03,06,5A,00,00,00,00,00");
    EXPECT_EQ(q[35], "01,10,08,86,00,01,02,00,18");
    EXPECT_EQ(q[36], "01,10,08,88,00,01,02,00,02");
    EXPECT_TRUE(q[37].startsWith("01,10,08,89,00,12,24,00,64,"));
    EXPECT_TRUE(q[37].endsWith(",07,D0"));
    // The 74 registers of the first read-back run from 0x083F to 0x0888. They cover the 72 user
    // registers, the rated voltage at 0x0887, which this group does not write, and the wiring.
    EXPECT_EQ(Brief(q.mid(38)), "083Fx74 0889x18");

    // One empty CT text stops the users' writes too: the whole group is converted before any of it
    // is queued.
    s.CtFullScaleTexts[3] = "";
    form->PageQueue.clear();
    prompt.answer(Answer::Ok);
    EXPECT_FALSE(form->SendUserAndCTSettings());
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// Covers the three blocks of this group and their packing. On/off choices become bit masks, unit
// values are sent in hundredths, and units are list indexes sent plus one.
TEST_F(Selvar680WritersTest, InputsRelaysAndEvents)
{
    TSelvar680Settings& s = form->Settings;
    // Inputs 1 and 8 set bits 0 and 7 of the first word, giving 0x81.
    s.DiTypes = {1, 0, 0, 0, 0, 0, 0, 1};
    // 2.5 is sent as 250, 0x00FA. The next value, 655.35, becomes 65535 and is the largest that
    // fits a register.
    s.DiUnitValueTexts[0] = "2.5";
    s.DiUnitValueTexts[1] = "655.35";
    // Indexes 0, 4 and 1 appear in the last eight words as 1, 5 and 2.
    s.DiUnits = {0, 4, 1, 0, 0, 0, 0, 0};
    s.RoTypes = {1, 0, 0, 1};
    s.RoOutputModes = {0, 1, 0, 0};
    s.EventAlarmEnabled = {true, false, false, false, false, false, false, false, false, false, false, true};
    s.EventAlarmRelays = {0, 1, 2, 3, 0, 0, 0, 0, 3, 0, 0, 1};
    ASSERT_TRUE(form->SendDIROEventSettings());
    const QStringList& q = form->PageQueue;
    ASSERT_EQ(q.size(), 5);
    EXPECT_EQ(q[0],
              "01,10,08,0F,00,19,32,00,81"
              ",00,01,00,01,00,01,00,01,00,01,00,01,00,01,00,01"
              ",00,FA,FF,FF,00,64,00,64,00,64,00,64,00,64,00,64"
              ",00,01,00,05,00,02,00,01,00,01,00,01,00,01,00,01");
    // Relay types at positions 1 and 4 give 0x0009, the output mode at position 2 gives 0x0002,
    // and the pulse width 500 is 0x01F4.
    EXPECT_EQ(q[1], "01,10,08,28,00,03,06,00,09,00,02,01,F4");
    // Relay 1 is 0; 0x0800 | 0x0001 for events 12 and 1.
    EXPECT_EQ(q[2], "01,10,08,2D,00,04,08,08,01,00,E4,00,43,00,3C");
    // The first read-back joins two writes: 25 registers from 0x080F and the 3 that follow at
    // 0x0828. In the event block each relay choice takes two bits, eight events to a word: 1, 2
    // and 3 for events 2 to 4 make 4 + 32 + 192 = 0xE4.
    EXPECT_EQ(Brief(q.mid(3)), "080Fx28 082Dx4");

    // A decimal comma is refused under the locale the fixture pins. It is not read as 1.5 or cut
    // to 1.
    s.DiUnitValueTexts[2] = "1,5";
    form->PageQueue.clear();
    prompt.answer(Answer::Ok);
    EXPECT_FALSE(form->SendDIROEventSettings());
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// A DI unit value a settings file gave goes as its nearest hundredth (a file edited by hand, of
// "1.006"); the same number typed is the user's and is refused naming the nearest.
TEST_F(Selvar680WritersTest, AFiledUnitValueGoesAsItsNearestHundredthATypedOneAsTyped)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("units.pmt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QStringLiteral("[SELVAR680]\r\nPhase3Wiring=%1\r\nDI1dimension=1.006\r\n")
                  .arg(form->Settings.ThreePhaseWiring)
                  .toLatin1());
    out.close();
    ASSERT_TRUE(ImportSelvar680SettingsFile(file, *form));
    // The import keeps the text as filed. Rounding to 1.01 happens only when the request is built,
    // so the model does not show a number the file did not hold.
    ASSERT_EQ(form->Settings.DiUnitValueTexts[0], QStringLiteral("1.006"));
    ASSERT_TRUE(form->SendDIROEventSettings());
    // The types' word, eight pulse constants, then the unit values: 1.01 as 101.
    EXPECT_EQ(DataOf(form->PageQueue.value(0), 7).mid(3 * 2 * 9, 6), QStringLiteral(",00,65"));

    form->PageQueue.clear();
    // Equal in value to the filed 1.006 but different as text, and that difference is what makes
    // it count as typed.
    form->Settings.DiUnitValueTexts[0] = QStringLiteral("1.0060");
    prompt.answer(Answer::Ok);
    EXPECT_FALSE(form->SendDIROEventSettings());
    EXPECT_TRUE(form->PageQueue.isEmpty());
    const QString refusal = prompt.records().value(prompt.records().size() - 1).text;
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("'1.0060' is not a value the meter holds for ")) && refusal.endsWith(QStringLiteral("the nearest is 1.01")))
        << refusal.toStdString();
}

// A rule takes five registers: parameter index, condition, setpoint, delay and output. Ten rules
// fill the 50 registers at 0x105B. The parameter is stored as a name in the model and looked up in
// the list of the rule's group when the write is built.
TEST_F(Selvar680WritersTest, AlarmRulesLookUpTheirParameterAndKeepNegativeSetpoints)
{
    TSelvar680Settings& s = form->Settings;
    s.AlarmEnabled = true;
    s.AlarmChannelEnabled = {true, false, false, false, false, false, false, false, false, true};
    s.AlarmGroups[0] = 1;
    s.AlarmParameterNames[0] = "Watt A (CH107)";
    s.AlarmConditions[0] = 2;
    // The percent sign is accepted behind the number, and -10 goes out in two's complement as
    // FF,F6.
    s.AlarmSetpointTexts[0] = "-10 %";
    s.AlarmDelayTexts[0] = "500";
    s.AlarmOutputs[0] = 4;
    s.AlarmGroups[1] = 0;
    s.AlarmParameterNames[1] = "Frequency";
    // A leftover index that does not belong to the name beside it. The lookup has to replace it
    // with 0, the index of "Frequency", or the meter would watch another parameter.
    s.AlarmParameterIndexes[1] = 17;
    s.AlarmConditions[1] = 1;
    ASSERT_TRUE(form->SendAlarmSettings());
    const QStringList& q = form->PageQueue;
    ASSERT_EQ(q.size(), 4);
    EXPECT_TRUE(q[0].startsWith("01,10,10,5B,00,32,64,00,3C,00,03,FF,F6,01,F4,00,04,00,00,00,02,00,00"));
    // The first word switches alarms on; in the second, channels 1 and 10 set bits 0 and 9, which
    // is 0x0201.
    EXPECT_EQ(q[1], "01,10,08,2B,00,02,04,00,01,02,01");
    EXPECT_EQ(Brief(q.mid(2)), "082Bx2 105Bx50");
    EXPECT_EQ(s.AlarmParameterIndexes[0], 60);
    EXPECT_EQ(s.AlarmParameterIndexes[1], 0);

    // A delay that is no number: nothing is queued and the indexes stay.
    s.AlarmDelayTexts[9] = "x";
    // This name would change the index if the lookup were stored at once. The failing delay sits
    // in the last rule, so the index may be stored only after every rule has converted.
    s.AlarmParameterNames[1] = "Volts AN";
    form->PageQueue.clear();
    prompt.answer(Answer::Ok);
    EXPECT_FALSE(form->SendAlarmSettings());
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(s.AlarmParameterIndexes[1], 0);
}

// Fixed addresses go out as one block of 11 registers: the DHCP flag and five addresses of two
// registers each. The ports follow in a second write, and a single read of 13 registers covers
// both. The restart question is asked in the same call, and its answer decides whether a restart
// request is added.
TEST_F(Selvar680WritersTest, NetworkModuleWritesAndTheRestartQuestion)
{
    TSelvar680Settings& s = form->Settings;
    s.NetIpTexts = {"192.168.  1.  2", "255.255.255.  0", " 10.  0.  0.  1", "  8.  8.  8.  8", "  0.  0.  0.  0"};
    prompt.answer(Answer::No, "Are you sure you want to restart ZRQ-Net module?");
    ASSERT_TRUE(form->SendNetModuleSettings());
    EXPECT_EQ(form->PageQueue, (QStringList{"01,10,01,02,00,0B,16,00,00,C0,A8,01,02,FF,FF,FF,00,0A,00,00,01,08,08,"
                                            "08,08,00,00,00,00",
                                            "01,10,01,0D,00,02,04,01,F6,00,50", "01,03,01,02,00,0D"}));

    // Automatic addresses: one register, the address texts not even read.
    s.NetDhcp = true;
    // An empty address would be refused if it were converted. That the send succeeds shows the
    // texts are skipped with DHCP on.
    s.NetIpTexts[0] = "";
    form->PageQueue.clear();
    prompt.answer(Answer::Yes);
    ASSERT_TRUE(form->SendNetModuleSettings());
    EXPECT_EQ(form->PageQueue.first(), "01,10,01,02,00,01,02,00,01");
    // Yes adds the write to 0x00FF, and it must be last: a module restarting earlier could miss
    // the requests behind it.
    EXPECT_EQ(form->PageQueue.last(), "01,10,00,FF,00,01,02,00,01");

    // An octet outside one byte is refused before anything is queued or asked.
    s.NetDhcp = false;
    s.NetIpTexts[0] = "300.168.  1.  2";
    form->PageQueue.clear();
    prompt.answer(Answer::Ok);
    EXPECT_FALSE(form->SendNetModuleSettings());
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(EntryCheck::IpTextHighWord("192.168.  1.  2"), 192 * 256 + 168);
    EXPECT_EQ(EntryCheck::IpTextLowWord("192.168.  1.  2"), 1 * 256 + 2);
    // Three octets are not enough, even for a half that could be taken from the text without the
    // fourth.
    EXPECT_THROW(EntryCheck::IpTextLowWord("192.168.  1"), ConversionError);
}

// The mail password has two layouts. Below 2.20 it has 6 registers, 12 characters, inside a block
// of 63. From 2.20 the block has 73 registers: the first 12 characters keep their place and the
// rest go into 10 registers added at the end.
TEST_F(Selvar680WritersTest, SecondNetworkGroupWritesWholeTextsAndSplitsTheMailPasswordByFirmware)
{
    TSelvar680Settings& s = form->Settings;
    s.NetDescription = "012345678901234567890123456789";  // 30 characters, all the meter keeps
    s.NetLanguage = 1;
    s.SmtpPassword = "ABCDEFGHIJKL";  // 12 characters below "2.20"
    s.MailContents = {true, false, false, false, false, false, false, false, false, false, true};

    const QStringList old = Selvar680NetModule2Requests(s, "2.19");
    ASSERT_EQ(old.size(), 8);
    EXPECT_EQ(DataOf(old[0], 7), TextToQueryBytes("012345678901234567890123456789", 15));
    EXPECT_TRUE(old[1].startsWith("01,10,02,0F,00,07,0E,00,01,"));
    EXPECT_TRUE(old[2].startsWith("01,10,02,16,00,4B,96,"));
    // The first three blocks are written and then read back together; the block with the mail
    // password follows with a read-back of its own.
    EXPECT_EQ(Brief(old.mid(3, 3)), "0200x15 020Fx7 0216x75");
    EXPECT_TRUE(old[6].startsWith("01,10,02,61,00,3F,7E,"));
    // Password, interval 60 as 00,3C, then the mail contents. The first and eleventh flags give
    // 0x8002, so the flags do not simply map to the bits of their own index.
    EXPECT_TRUE(old[6].endsWith(TextToQueryBytes("ABCDEFGHIJKL", 6) + ",00,3C,80,02"));
    EXPECT_EQ(old[7], "01,03,02,61,00,3F");

    s.SmtpPassword = "ABCDEFGHIJKLMNOPQRST";  // 20 characters from "2.20"
    const QStringList current = Selvar680NetModule2Requests(s, "2.20");
    EXPECT_TRUE(current[6].startsWith("01,10,02,61,00,49,92,"));
    // Characters 13 to 20 stand behind the mail contents, padded with zeros to 20 bytes. A writer
    // that kept the password in one piece would shift the interval and the contents to wrong
    // registers.
    EXPECT_TRUE(current[6].endsWith(",00,3C,80,02" + TextToQueryBytes("MNOPQRST", 10)));
    EXPECT_EQ(current[7], "01,03,02,61,00,49");

    s.NetDescription = "ab";
    form->FirmwareVersion = "2.20";
    prompt.answer(Answer::Yes);
    ASSERT_TRUE(form->SendNetModule2Settings());
    // A short text is padded with zeros to its full 30 bytes, so nothing of a longer description
    // stays behind in the meter.
    EXPECT_EQ(form->PageQueue[0], "01,10,02,00,00,0F,1E,61,62" + QString(",00").repeated(28));
    EXPECT_EQ(form->PageQueue.last(), "01,10,00,FF,00,01,02,00,01");

    s.MailIntervalText = "";
    form->PageQueue.clear();
    prompt.answer(Answer::Ok);
    EXPECT_FALSE(form->SendNetModule2Settings());
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// An empty choice, a value its register cannot hold, a name its list does not have or a text
// longer than the meter keeps is refused naming the field; nothing of the group is queued.
TEST_F(Selvar680WritersTest, RefusedEntriesQueueNothingOfTheirGroup)
{
    using S = TSelvar680Settings;
    // Each row names the change, the send method to call and the exact message expected. Field
    // names in the messages count from 1, so UserChannels[3] is reported as User4Ch. The alarm
    // condition is tried with -2 because -1 stands for a register value of 0 read from a meter and
    // is accepted.
    struct Case {
        const char* firmware;
        void (*change)(S&);
        bool (F::*send)();
        const char* message;
    };
    const Case cases[] = {
        {"2.60", [](S& s) { s.UserChannels[3] = -1; }, &F::SendUserAndCTSettings, "No value is chosen for User4Ch"},
        {"2.60", [](S& s) { s.ThreePhaseWiring = -1; }, &F::SendUserAndCTSettings,
         "No value is chosen for Phase3Wiring"},
        {"2.60", [](S& s) { s.EventAlarmRelays[5] = -1; }, &F::SendDIROEventSettings,
         "No value is chosen for EventAlarmOutputRO_6"},
        {"2.60", [](S& s) { s.RoTypes[1] = -1; }, &F::SendDIROEventSettings, "No value is chosen for RO2Type"},
        {"2.60", [](S& s) { s.AlarmConditions[1] = -2; }, &F::SendAlarmSettings,
         "No value is chosen for AlarmCondition2"},
        {"2.60", [](S& s) { s.AlarmOutputs[4] = -1; }, &F::SendAlarmSettings, "No value is chosen for AlarmOutputRO_5"},
        {"2.60", [](S& s) { s.AlarmParameterNames[1] = "Watt  A"; }, &F::SendAlarmSettings,
         "'Watt  A' is not an item of AlarmVar2DataType"},
        {"2.60", [](S& s) { s.AlarmDelayTexts[0] = "70000"; }, &F::SendAlarmSettings,
         "'70000' is out of range for AlarmDelay1"},
        {"2.60", [](S& s) { s.NetWebPortText = "65536"; }, &F::SendNetModuleSettings,
         "'65536' is out of range for MNet_WebPort"},
        {"2.60", [](S& s) { s.MailFrom = QString(31, 'm'); }, &F::SendNetModule2Settings,
         "MNet_MailFrom takes at most 30 characters"},
        {"2.60", [](S& s) { s.MailSubject = QString(31, 's'); }, &F::SendNetModule2Settings,
         "MNet_MailSubject takes at most 30 characters"},
        {"2.19", [](S& s) { s.SmtpPassword = QString(13, 'p'); }, &F::SendNetModule2Settings,
         "MNet_SMTPUserPassword takes at most 12 characters"},
        {"2.20", [](S& s) { s.SmtpPassword = QString(33, 'p'); }, &F::SendNetModule2Settings,
         "MNet_SMTPUserPassword takes at most 32 characters"},
        {"2.60", [](S& s) { s.TouBillingMode = -1; }, &F::SendTOUSettings, "No value is chosen for BalanceType"},
        {"2.60", [](S& s) { s.DstFormat = -1; }, &F::SendTOUSettings, "No value is chosen for DSTFormat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new form for each row keeps the bad entry of the row before from causing the refusal.
        // The firmware has to be set after this call, since it belongs to the form.
        SetUp();
        form->FirmwareVersion = QLatin1String(c.firmware);
        c.change(form->Settings);
        prompt.answer(Answer::Ok, QLatin1String(c.message));
        EXPECT_FALSE((form.get()->*c.send)());
        EXPECT_TRUE(form->PageQueue.isEmpty()) << form->PageQueue.join(u' ').toStdString();
        EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
    }

    // A data log's registers and sectors are one byte each.
    const struct {
        // Shows the limits of the sectors' byte: 255 fills it and goes out as 00,FF beside a
        // register count of 0, and 256 is the first number refused.
        const char* sectors;
        const char* sent;  // the header's data, or "" when refused
    } sectorRows[] = {{"255", ",00,FF,00,01"}, {"256", ""}, {"-1", ""}, {"70000", ""}, {"1e300", ""}, {"12x", ""}};
    for (const auto& row : sectorRows) {
        SCOPED_TRACE(row.sectors);
        SetUp();
        form->DataLogSettings[0].Sectors = QLatin1String(row.sectors);
        if (*row.sent) {
            form->SendDataLog1Settings();
            ASSERT_FALSE(form->PageQueue.isEmpty());
            EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,10,13,00,00,02,04") + QLatin1String(row.sent));
        } else {
            // The data-log senders let the conversion error through to their caller. The other
            // groups' senders show it in a message box and return false, so no answer is scripted
            // here.
            EXPECT_THROW(form->SendDataLog1Settings(), ConversionError);
            EXPECT_TRUE(form->PageQueue.isEmpty());
        }
    }

    // A data log's sectors are one byte: 300 is refused, not sent as the malformed ",12C".
    SetUp();
    form->DataLogSettings[1].Sectors = "300";
    EXPECT_THROW(
        {
            try {
                form->SendDataLog2Settings();
            } catch (const ConversionError& error) {
                // The message is checked inside and the error thrown again, because EXPECT_THROW
                // looks only at the type.
                EXPECT_EQ(error.message(), QStringLiteral("'300' is out of range for Log2_Sectors"));
                throw;
            }
        },
        ConversionError);
    EXPECT_TRUE(form->PageQueue.isEmpty());
    // The sectors are made valid again so that the missing logging mode is the only reason left to
    // refuse.
    form->DataLogSettings[1].Sectors = "1";
    form->DataLogSettings[1].LoggingMode = -1;
    EXPECT_THROW(form->SendDataLog2Settings(), ConversionError);
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// The writers' entries against the limit values of their register types: the words they send,
// or the refusal that queues nothing of the group.
TEST_F(Selvar680WritersTest, EveryWriterSendsItsRegisterTypeOrRefuses)
{
    using S = TSelvar680Settings;
    // Rows come mostly in pairs around a limit. Unsigned registers take up to 65535; alarm
    // setpoints are signed and take -32768 to 32767, sent as 80,00 and 7F,FF. Texts such as 1e300
    // and 12x check that a number too large, or one with letters behind it, is refused instead of
    // being cut to something that fits.
    struct Case {
        const char* what;
        void (*change)(S&);
        bool (F::*send)();
        const char* sent;  // in the first request, or "" when refused
    };
    const Case cases[] = {
        {"CT full scale -1", [](S& s) { s.CtFullScaleTexts[0] = "-1"; }, &F::SendUserAndCTSettings, ""},
        {"CT full scale max", [](S& s) { s.CtFullScaleTexts[17] = "65535"; }, &F::SendUserAndCTSettings, ",FF,FF"},
        {"CT full scale 65536", [](S& s) { s.CtFullScaleTexts[17] = "65536"; }, &F::SendUserAndCTSettings, ""},
        {"CT full scale 70000", [](S& s) { s.CtFullScaleTexts[0] = "70000"; }, &F::SendUserAndCTSettings, ""},
        {"CT full scale 1e300", [](S& s) { s.CtFullScaleTexts[0] = "1e300"; }, &F::SendUserAndCTSettings, ""},
        {"CT full scale 12x", [](S& s) { s.CtFullScaleTexts[0] = "12x"; }, &F::SendUserAndCTSettings, ""},
        {"DI pulses max", [](S& s) { s.DiPulseTexts[0] = "65535"; }, &F::SendDIROEventSettings, "01,10,08,0F,00,19,32,00,00,FF,FF"},
        {"DI pulses 70000", [](S& s) { s.DiPulseTexts[0] = "70000"; }, &F::SendDIROEventSettings, ""},
        {"DI pulses -1", [](S& s) { s.DiPulseTexts[0] = "-1"; }, &F::SendDIROEventSettings, ""},
        {"DI unit value 655.35", [](S& s) { s.DiUnitValueTexts[0] = "655.35"; }, &F::SendDIROEventSettings, ",FF,FF"},
        {"DI unit value 655.36", [](S& s) { s.DiUnitValueTexts[0] = "655.36"; }, &F::SendDIROEventSettings, ""},
        {"DI unit value 1e300", [](S& s) { s.DiUnitValueTexts[0] = "1e300"; }, &F::SendDIROEventSettings, ""},
        {"DI unit value -1", [](S& s) { s.DiUnitValueTexts[0] = "-1"; }, &F::SendDIROEventSettings, ""},
        {"DI unit value 12x", [](S& s) { s.DiUnitValueTexts[0] = "12x"; }, &F::SendDIROEventSettings, ""},
        {"RO pulse width 70000", [](S& s) { s.RoPulseWidthText = "70000"; }, &F::SendDIROEventSettings, ""},
        {"pulse constant 70000", [](S& s) { s.PulseConstText = "70000"; }, &F::SendGeneralSettings, ""},
        {"pulse constant 12x", [](S& s) { s.PulseConstText = "12x"; }, &F::SendGeneralSettings, ""},
        {"rated voltage 65535", [](S& s) { s.RatedVoltageText = "65535"; }, &F::SendGeneralSettings, "01,10,08,87,00,01,02,FF,FF"},
        {"rated voltage 65536", [](S& s) { s.RatedVoltageText = "65536"; }, &F::SendGeneralSettings, ""},
        {"new password the gate cannot match", [](S& s) { s.PasswordText = "10000"; }, &F::SendGeneralSettings, ""},
        {"alarm setpoint -32768", [](S& s) { s.AlarmSetpointTexts[0] = "-32768"; }, &F::SendAlarmSettings, ",80,00"},
        {"alarm setpoint 32767", [](S& s) { s.AlarmSetpointTexts[0] = "32767"; }, &F::SendAlarmSettings, ",7F,FF"},
        {"alarm setpoint 32768", [](S& s) { s.AlarmSetpointTexts[0] = "32768"; }, &F::SendAlarmSettings, ""},
        {"alarm setpoint -32769", [](S& s) { s.AlarmSetpointTexts[0] = "-32769"; }, &F::SendAlarmSettings, ""},
        {"alarm setpoint 1e300", [](S& s) { s.AlarmSetpointTexts[0] = "1e300"; }, &F::SendAlarmSettings, ""},
        {"alarm setpoint 12x", [](S& s) { s.AlarmSetpointTexts[0] = "12x"; }, &F::SendAlarmSettings, ""},
        {"alarm delay 65536", [](S& s) { s.AlarmDelayTexts[0] = "65536"; }, &F::SendAlarmSettings, ""},
        {"TOU seasons max", [](S& s) { s.TouSeasonCount = "65535"; }, &F::SendTOUSettings, "01,10,10,93,00,0C,18,FF,FF"},
        {"TOU seasons 65536", [](S& s) { s.TouSeasonCount = "65536"; }, &F::SendTOUSettings, ""},
        {"TOU seasons 70000", [](S& s) { s.TouSeasonCount = "70000"; }, &F::SendTOUSettings, ""},
        {"TOU seasons 1e300", [](S& s) { s.TouSeasonCount = "1e300"; }, &F::SendTOUSettings, ""},
        {"holiday table year 70000", [](S& s) { s.HolidayTableYear[0] = "70000"; }, &F::SendTOUHolidaySettings, ""},
        {"holiday table count -1", [](S& s) { s.HolidayTableCount[9] = "-1"; }, &F::SendTOUHolidaySettings, ""},
        {"DST hour -1", [](S& s) { s.DstStartHour1 = "-1"; }, &F::SendTOUSettings, ""},
        {"billing day 12x", [](S& s) { s.TouBillingDay = "12x"; }, &F::SendTOUSettings, ""},
        {"mail interval 70000", [](S& s) { s.MailIntervalText = "70000"; }, &F::SendNetModule2Settings, ""},
        {"user name outside Latin-1", [](S& s) { s.UserNames[0] = QStringLiteral("\u20AC"); }, &F::SendUserAndCTSettings, ""},
        {"user name of 6 characters", [](S& s) { s.UserNames[0] = QStringLiteral("ABCDEF"); }, &F::SendUserAndCTSettings, "01,10,08,3F,00,03,06,41,42,43,44,45,46"},
        {"user name of 7 characters", [](S& s) { s.UserNames[0] = QStringLiteral("ABCDEFG"); }, &F::SendUserAndCTSettings, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        form->FirmwareVersion = QStringLiteral("2.60");
        c.change(form->Settings);
        // Only a refused row opens a message box, so an answer is queued for those rows alone.
        if (!*c.sent)
            prompt.answer(Answer::Ok);
        const bool sent = (form.get()->*c.send)();
        if (*c.sent) {
            EXPECT_TRUE(sent);
            ASSERT_FALSE(form->PageQueue.isEmpty());
            // The bytes are looked for in the whole queue, because some fields are not in the
            // first request of their group: the rated voltage, for one, has its own write after
            // several others.
            EXPECT_TRUE(form->PageQueue.join(u' ').contains(QLatin1String(c.sent))) << form->PageQueue.join(u' ').toStdString();
        } else {
            EXPECT_FALSE(sent);
            EXPECT_TRUE(form->PageQueue.isEmpty()) << form->PageQueue.join(u' ').toStdString();
            EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
        }
    }
}

// What the meter reported goes back as it reported it, even where no list item names it.
TEST_F(Selvar680WritersTest, MeterValuesWithoutAnItemGoBackAsRead)
{
    // A model index of -1 means here that the register held 0, since list indexes are sent plus
    // one. Refusing it would keep the user from sending a group in which they had touched nothing.
    TSelvar680Settings& s = form->Settings;
    form->FirmwareVersion = QStringLiteral("2.60");
    // Condition register 0 and a parameter no name of this model's catalogue gives (read as empty).
    s.AlarmConditions[0] = -1;
    s.AlarmParameterNames[0].clear();
    // With an empty name there is nothing to look up, so the index read from the meter is sent
    // unchanged: 140 is 00,8C. The send must not reset it either, which the last check on it
    // shows.
    s.AlarmParameterIndexes[0] = 140;
    ASSERT_TRUE(form->SendAlarmSettings());
    EXPECT_TRUE(form->PageQueue[0].startsWith(QStringLiteral("01,10,10,5B,00,32,64,00,8C,00,00"))) << form->PageQueue[0].toStdString();
    EXPECT_EQ(s.AlarmParameterIndexes[0], 140);

    // DI unit register 0.
    form->PageQueue.clear();
    s.DiUnits[2] = -1;
    ASSERT_TRUE(form->SendDIROEventSettings());
    // Skips 19 words of three characters per byte: the types, eight pulse constants, eight unit
    // values and two units. The next six characters are the third unit.
    EXPECT_EQ(DataOf(form->PageQueue[0], 7).mid(3 * 2 * 19, 6), QStringLiteral(",00,00"));
}

TEST_F(Selvar680WritersTest, TimeOfUseWritesEveryEntryThenReadsBack)
{
    // The group is 12 writes and 8 read-backs. Seasons take 14 entries of three registers, each of
    // the eight schedules 14 more, and the holidays 30, so the schedules lie 42 registers apart
    // from 0x10DA to 0x1200.
    TSelvar680Settings& s = form->Settings;
    s.TouWeekendDays = {false, false, false, false, false, true, true};
    s.TouBillingMode = 1;
    // An empty billing day or hour is not refused. The writer puts "0" into the model itself, so
    // the window and the meter agree afterwards.
    s.TouBillingDay.clear();
    s.TouBillingHour.clear();
    s.TouRestoreDefaults = true;
    // The entry is read as numbers and not by character position, so a month without its leading
    // zero still gives 1, 5 and 3.
    s.TouSeasons[0] = "1-05 03";  // read field by field: month 1, day 5
    s.TouSegments[7][13] = "23:45 04";
    // Months are list indexes sent plus one: 0 goes out as 1, in the third word of the block at
    // 0x4000.
    s.DstStartMonth1 = 0;
    ASSERT_TRUE(form->SendTOUSettings());
    const QStringList& q = form->PageQueue;
    ASSERT_EQ(q.size(), 20);
    // Saturday and Sunday are cleared from the weekend mask, leaving 0x3E. The final 1 is the
    // restore flag at 0x109E, the same register that the separate restore request writes.
    EXPECT_EQ(q[0], "01,10,10,93,00,0C,18,00,01,00,01,00,01,00,01,00,3E,00,01,00,01,00,01,00,00,00,00,00,00,00,01");
    EXPECT_EQ(s.TouBillingDay, "0");
    EXPECT_EQ(s.TouBillingHour, "0");
    EXPECT_TRUE(q[1].startsWith("01,10,10,B0,00,2A,54,00,01,00,05,00,03,00,01,"));
    EXPECT_TRUE(q[2].startsWith("01,10,10,DA,00,2A,54,"));
    EXPECT_TRUE(q[9].startsWith("01,10,12,00,00,2A,54,"));
    // The last segment of the last schedule, 23:45 with tariff 4, ends this block. It would appear
    // elsewhere if schedules and segments were swapped.
    EXPECT_TRUE(q[9].endsWith(",00,17,00,2D,00,04"));
    EXPECT_TRUE(q[10].startsWith("01,10,12,2A,00,5A,B4,"));
    EXPECT_TRUE(q[11].startsWith("01,10,40,00,00,18,30,00,00,00,00,00,01,00,01,"));
    EXPECT_EQ(Brief(q.mid(12)), "1090x15 10B0x84 1104x85 1158x84 11ACx85 1200x42 122Ax90 4000x24");
    EXPECT_EQ(Brief(Selvar680TOURestoreDefaultsRequests()),
              "01,10,10,9E,00,01,02,00,01 1090x15 10B0x84 1104x85 1158x84 11ACx85 1200x42 122Ax90 4000x24");

    // Nothing of the group goes out when one entry is not three numbers (a day 32 the meter
    // reported would go back as it was: only what the user types is checked for its range).
    s.TouHolidays[29] = "1-32";
    form->PageQueue.clear();
    prompt.answer(Answer::Ok);
    EXPECT_FALSE(form->SendTOUSettings());
    EXPECT_TRUE(form->PageQueue.isEmpty());

    // An empty model fails on its first count, the billing day and hour already "0".
    TSelvar680Settings empty;
    EXPECT_THROW(Selvar680TOURequests(empty), ConversionError);
    EXPECT_EQ(empty.TouBillingDay, "0");
    EXPECT_EQ(empty.TouBillingHour, "0");
}

// The mask has a bit set for each day that is not marked, with Sunday in bit 0 and Monday to
// Saturday in bits 1 to 6. Marking Monday alone clears bit 1 and turns 0x7F into 0x7D.
TEST_F(Selvar680WritersTest, WeekendMaskClearsTheBitsOfTheMarkedDays)
{
    const struct {
        std::array<bool, 7> days;  // Monday first
        const char* mask;
    } cases[] = {{{}, "00,7F"},
                 {{false, false, false, false, false, true, true}, "00,3E"},
                 {{true, false, false, false, false, false, false}, "00,7D"},
                 {{true, true, true, true, true, true, true}, "00,00"}};
    for (const auto& c : cases) {
        // Works on a copy, because building the requests may write the billing defaults back into
        // the model.
        TSelvar680Settings s = form->Settings;
        s.TouWeekendDays = c.days;
        // Position 45 lies behind the seven header bytes, the four counts and one comma, where the
        // mask word starts.
        EXPECT_EQ(Selvar680TOURequests(s).first().mid(45, 5), QString::fromLatin1(c.mask));
    }
}

// The group has 14 writes and 13 read-backs. Each year's table takes 92 registers: 30 entries of
// three, then the year and the count. The holiday codes go out with function 0x6A, 50 of them in
// four bytes each: month, day, year less 2000, and code. Their schedules follow in a request of
// their own.
TEST_F(Selvar680WritersTest, TenYearHolidaysAndHolidayCodes)
{
    TSelvar680Settings& s = form->Settings;
    s.HolidayYearsEnable = true;
    s.HolidayTableEntries[0][0] = "1-5 3";  // normalized, so written as 01-05 03
    s.HolidayCodeDates[0] = "12/25/2023";
    s.HolidayCodes[0] = 2;
    s.HolidayCodeDates[1] = "1/1/2099";
    s.HolidayCodes[1] = 6;
    s.HolidayCodeSchedules[0] = 13;
    ASSERT_TRUE(form->SendTOUHolidaySettings());
    const QStringList& q = form->PageQueue;
    ASSERT_EQ(q.size(), 27);
    EXPECT_EQ(q[0], "01,10,08,AE,00,01,02,00,01");
    EXPECT_EQ(q[1], "01,10,41,00,00,03,06,00,01,07,E4,07,ED");
    EXPECT_TRUE(q[2].startsWith("01,10,41,03,00,5C,B8,00,01,00,05,00,03,00,00,"));
    EXPECT_TRUE(q[2].endsWith(",07,E4,00,00"));
    EXPECT_TRUE(q[11].startsWith("01,10,44,3F,00,5C,B8,"));
    // 12/25/2023 with code 2 is 0C,19,17,02, and the year 2099 gives 0x63. The third entry,
    // untouched by the test, is the filled date with code 0.
    EXPECT_TRUE(q[12].startsWith("01,6A,FB,00,00,64,C8,0C,19,17,02,01,01,63,06,01,01,18,00"));
    EXPECT_EQ(q[12].size(), QString("01,6A,FB,00,00,64,C8").size() + 3 * 200);
    EXPECT_TRUE(q[13].startsWith("01,6A,FB,64,00,32,64,00,0D,00,00"));
    EXPECT_EQ(Brief(q.mid(14)),
              "4100x3 4103x93 415Fx92 41BBx93 4217x92 4273x93 42CFx92 432Bx93 4387x92 43E3x93 443Fx92 FB00x100 "
              "FB64x50");
    // The read-backs can also be asked for alone, and have to be the same ones that the send adds
    // behind its writes.
    EXPECT_EQ(Selvar680TOUHolidayReadBacks(), q.mid(14));

    // What the meter reported goes back as read: a year byte of 100, a code and a schedule none
    // of the dialog's lists names.
    s.HolidayCodeDates[1] = "01/01/2100";
    s.HolidayCodes[1] = 9;
    s.HolidayCodeSchedules[1] = 20;
    form->PageQueue.clear();
    ASSERT_TRUE(form->SendTOUHolidaySettings());
    EXPECT_TRUE(q[12].startsWith("01,6A,FB,00,00,64,C8,0C,19,17,02,01,01,64,09,")) << q[12].toStdString();
    EXPECT_TRUE(q[13].startsWith("01,6A,FB,64,00,32,64,00,0D,00,14,")) << q[13].toStdString();

    // A row left without a choice, or a date no byte keeps, stops the whole group with a message.
    const struct {
        const char* name;
        const char* date;
        int code;
        int schedule;
        bool sendSucceeds;
        const char* caption;
        const char* text;  // the message starts with it
    } refusals[] = {
        {"no code", "1/1/2099", -1, 0, true, "Confirm", "The HolidayCode"},
        {"no schedule", "1/1/2099", 6, -1, true, "Confirm", "The HolidayCode"},
        {"1999", "1/1/1999", 6, 0, false, "Error", "'1/1/1999' is out of range for Holiday Sched #2, Actual Date"},
        {"2256", "1/1/2256", 6, 0, false, "Error", "'1/1/2256' is out of range for Holiday Sched #2, Actual Date"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        s.HolidayCodeDates[1] = QLatin1String(r.date);
        s.HolidayCodes[1] = r.code;
        s.HolidayCodeSchedules[1] = r.schedule;
        form->PageQueue.clear();
        prompt.answer(Answer::Ok);
        EXPECT_EQ(form->SendTOUHolidaySettings(), r.sendSucceeds);
        EXPECT_EQ(prompt.records().last().caption, QLatin1String(r.caption));
        EXPECT_TRUE(prompt.records().last().text.startsWith(QLatin1String(r.text)))
            << prompt.records().last().text.toStdString();
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }
}

// Start and end year both count, so 2020 to 2029 is ten years and 2030 makes eleven. An end before
// the start is refused with the same message. The send returns true for these refusals too, so the
// test has to look at the queue.
TEST_F(Selvar680WritersTest, HolidayYearSpanIsTenYearsAtMost)
{
    const struct {
        const char* start;
        const char* end;
        bool sent;
    } cases[] = {{"2020", "2029", true}, {"2020", "2030", false}, {"2020", "2019", false}, {"2020", "2020", true}};
    for (const auto& c : cases) {
        form->Settings.HolidayStartYear = c.start;
        form->Settings.HolidayEndYear = c.end;
        form->PageQueue.clear();
        if (!c.sent)
            prompt.answer(Answer::Ok, "The scope of Holiday-setting is more than 10!");
        EXPECT_TRUE(form->SendTOUHolidaySettings()) << c.end;
        EXPECT_EQ(form->PageQueue.isEmpty(), !c.sent) << c.end;
    }
    EXPECT_EQ(prompt.captions(), (QStringList{"Confirm", "Confirm"}));

    // Nothing filled: the empty end year fails before the span is judged.
    TSelvar680Settings empty;
    form->Settings = empty;
    form->PageQueue.clear();
    prompt.answer(Answer::Ok);
    EXPECT_FALSE(form->SendTOUHolidaySettings());
    EXPECT_EQ(prompt.records().last().caption, "Error");
    EXPECT_TRUE(form->PageQueue.isEmpty());

    // An unused entry still needs its digits; an empty one fails.
    FillSelvar680Settings(form->Settings);
    form->Settings.HolidayTableEntries[4][7] = "";
    form->PageQueue.clear();
    prompt.answer(Answer::Ok);
    EXPECT_FALSE(form->SendTOUHolidaySettings());
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// Runs Send All three times: complete, with groups left out, and with a group that fails.
// SettingsPath keeps the name of the last group reached, which shows how far each run got.
TEST_F(Selvar680WritersTest, SendAllWritesEveryGroupInOrderAndStopsAtTheFirstFailure)
{
    form->FirmwareVersion = "2.60";
    // Both passwords have to be present, or the second module group is left out and its restart
    // question never comes.
    form->Settings.NetPassword = "web";
    form->Settings.SmtpPassword = "mail";
    prompt.answer(Answer::Yes).answer(Answer::Yes).answer(Answer::No);
    form->SendAllSettings();
    EXPECT_EQ(form->SettingsPath, "Power Meter > Ten Years Holiday");
    EXPECT_EQ(prompt.texts(), (QStringList{"Notice: Data Log 1, 2 and 3 will be erased!",
                                           "Are you sure you want to restart ZRQ-Net module?",
                                           "Are you sure you want to restart ZRQ-Net module?"}));
    const QString queued = Brief(form->PageQueue);
    // The order is judged by a request from each group. A missing one gives -1 and breaks the
    // rising chain, so the check covers presence as well.
    const qsizetype general = queued.indexOf("0800x15");
    const qsizetype users = queued.indexOf("083Fx74");
    const qsizetype alarm = queued.indexOf("105Bx50");
    const qsizetype tou = queued.indexOf("1090x15");
    const qsizetype holiday = queued.indexOf("01,6A,FB,00");
    EXPECT_TRUE(general >= 0 && general < users && users < alarm && alarm < tou && tou < holiday) << queued.toStdString();

    // Declining the data-log notice, and passwords neither read nor typed (as after an import
    // at start-up): every other group goes, the data logs and the module's mail group do not.
    const QStringList all = form->PageQueue;
    form->PageQueue.clear();
    form->Settings.NetPassword.clear();
    form->Settings.SmtpPassword.clear();
    prompt.answer(Answer::No, "Notice: Data Log 1, 2 and 3 will be erased!").answer(Answer::Ok).answer(Answer::No);
    form->SendAllSettings();
    EXPECT_EQ(form->SettingsPath, "Power Meter > Ten Years Holiday");
    EXPECT_EQ(prompt.records().at(prompt.records().size() - 2).caption, "Warning");
    EXPECT_TRUE(prompt.records().at(prompt.records().size() - 2).text.contains("Net Module 2"));
    // Each request of the reduced run is struck from the complete run's list. This proves that
    // nothing new was sent, and what remains at the end belongs to the groups left out.
    QStringList left = all;
    for (const QString& request : form->PageQueue)
        EXPECT_TRUE(left.removeOne(request)) << request.toStdString();
    EXPECT_FALSE(left.isEmpty());

    // A group that cannot convert is shown; the groups after it are not sent.
    form->PageQueue.clear();
    form->Settings.AlarmDelayTexts[0] = "soon";
    // The three answers are for the data-log notice, the warning about the passwords, which are
    // still empty, and the conversion error of the alarm group.
    prompt.answer(Answer::Yes).answer(Answer::Ok).answer(Answer::Ok);
    form->SendAllSettings();
    EXPECT_EQ(form->SettingsPath, "Power Meter > Alarm");
    EXPECT_EQ(prompt.records().last().caption, "Error");
    // The inputs come before the alarms and are already queued. They stay in the queue: a failure
    // ends the run but does not take back earlier groups.
    EXPECT_TRUE(Brief(form->PageQueue).contains("080Fx28"));
    EXPECT_FALSE(Brief(form->PageQueue).contains("105Bx50"));
    EXPECT_FALSE(Brief(form->PageQueue).contains("0102x13"));
}

// The module's web and mail passwords read from a meter (blank ones too) are that meter's: after
// each moment at which another meter may answer, Send All leaves "Net Module 2" out with the
// warning a window that never read them gives; a Disconnect and Connect keeps them. What the user
// typed over them after the moment is theirs, and goes.
TEST_F(Selvar680WritersTest, ModulePasswordsReadAreTheMetersItTalksTo)
{
    form->FirmwareVersion = "2.60";
    const QList<uint16_t> identity = SvIdentityBlock("HC", '2', "2.60");
    QList<uint16_t> otherMeter = identity;
    otherMeter[8] ^= 0x0101;  // another serial number
    TFormPModbus connection;
    connection.Started = true;
    connection.AddDevice(form.get());
    const QString notice = QStringLiteral("Notice: Data Log 1, 2 and 3 will be erased!");
    // Blank passwords are among the rows because a password read as blank counts as known, unlike
    // one that was never read.
    const struct {
        const char* web;
        const char* mail;
    } readFromA[] = {{"", ""}, {"webA", "mailA"}, {"web", ""}, {"", "mailA"}};
    for (const MeterMomentCase& moment : MeterMoments()) {
        for (const auto& read : readFromA) {
            for (const bool typed : {false, true}) {
                SCOPED_TRACE(moment.name);
                SCOPED_TRACE(std::string("read \"") + read.web + "\" and \"" + read.mail + "\"" + (typed ? ", typed" : ""));
                // The rounds share one form, so each begins by making the first meter the one
                // identified and clearing both passwords.
                form->IdentityText = TFormDeviceLogic::IdentityTextOf(identity);
                form->Settings.NetPassword.clear();
                form->Settings.SmtpPassword.clear();
                // The replies give the passwords the way a meter would, in registers 1 to 6 of one
                // block and 55 to 60 of the other. Setting the fields directly would look like
                // typing.
                form->F03Response(0x020F, BlockWithText(7, read.web, {{1, 6}}));
                form->F03Response(0x0261, BlockWithText(63, read.mail, {{55, 6}}));
                ASSERT_EQ(form->Settings.NetPassword, QString::fromLatin1(read.web));
                ASSERT_EQ(form->Settings.SmtpPassword, QString::fromLatin1(read.mail));
                // The callback is there for the moments in which a meter answers again: it
                // delivers the identity of the other meter.
                ApplyMeterMoment(*form, connection, moment.moment, [&] { form->F03Response(0xF000, otherMeter); });
                // Removes what the moment itself may have queued, so the check below sees Send
                // All's requests only.
                form->PageQueue.clear();
                if (typed) {
                    form->Settings.NetPassword = QStringLiteral("webT");
                    form->Settings.SmtpPassword = QStringLiteral("mailT");
                }
                // The second group goes if the moment keeps the meter's values or the user typed
                // new ones. The script follows from this: a warning when it stays out, a second
                // restart question when it goes.
                const bool goes = moment.kept || typed;
                const qsizetype before = prompt.records().size();
                prompt.answer(Answer::No, notice);
                if (!goes)
                    prompt.answer(Answer::Ok);
                prompt.answer(Answer::No, "Are you sure you want to restart ZRQ-Net module?");
                if (goes)
                    prompt.answer(Answer::No, "Are you sure you want to restart ZRQ-Net module?");
                form->SendAllSettings();
                bool warned = false;
                for (qsizetype i = before; i < prompt.records().size(); ++i)
                    warned = warned || prompt.records()[i].text.contains(QLatin1String("not sent to the device: Net Module 2."));
                EXPECT_EQ(warned, !goes);
                EXPECT_EQ(Brief(form->PageQueue).contains("0200x15"), goes) << "the module's second group";
                // An answer left over would mean that an expected question was not asked, and it
                // would also be given to the first question of the next round.
                EXPECT_EQ(prompt.pendingAnswers(), 0);
            }
        }
    }
    // The form outlives this local connection, so it is taken off the device list before the
    // connection is destroyed.
    connection.RemoveDevice(form.get());
}

}  // namespace
