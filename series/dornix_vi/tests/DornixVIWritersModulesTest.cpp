/*
 * Checks the Modbus frames that the form's network, BACnet and waveform senders put into
 * PageQueue. A fixture fills the form with valid values; a test then changes some of them, scripts
 * the prompt's answers before the send, and compares the queue as comma-separated hex text. A
 * successful send queues its writes first and then the reads of the same registers; the two
 * network modules add a restart write at the end if the user answers Yes. A refused send returns
 * false, shows an error and leaves the queue as it was.
 */
#include "DornixVIWriterTestSupport.h"

#include "foundation/glbMain.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;
// Each word becomes a comma and two hex bytes, high byte first, so the result can be appended
// straight to a frame head: W({502, 80}) gives ",01,F6,00,50".
QString W(std::initializer_list<int> words) { return RequestWords(words); }

const QString kRestartNet = QStringLiteral("Are you sure you want to restart ZRQ-Net module?");
const QString kRestartBACnet = QStringLiteral("Are you sure you want to restart ZRQ-BACnet module?");
// Reads as unit 01, function 10 (write multiple registers), register 0x101A, one register, two
// data bytes, value 1. Both blocks of the ZRQ-Net settings end with this same frame.
const QString kNetRestart = QStringLiteral("01,10,10,1A,00,01,02,00,01");

class DornixVIModuleWritersTest : public DornixVIWriterFixture {
protected:
    void SetUp() override
    {
        Make(0, "3.31");
        // Both modules get identical addresses, so the ZRQ-Net and ZRQ-BACnet tests expect the
        // same eleven address words. Octets are padded with blanks to three characters, and the
        // senders have to accept that padding.
        for (const char* module : {"MNet_", "MBACnet_"}) {
            const QString m = QLatin1String(module);
            Text(m + "IPAddr", QStringLiteral("192.168.  1.100"));
            Text(m + "SubnetMask", QStringLiteral("255.255.255.  0"));
            Text(m + "Gateway", QStringLiteral("192.168.  1.  1"));
            Text(m + "DNS1", QStringLiteral("  8.  8.  8.  8"));
            Text(m + "DNS2", QStringLiteral("  8.  8.  4.  4"));
        }
        Text("MNet_ModbusPort", "502");
        Text("MNet_WebPort", "80");
        Text("MNet2_DeviceDescription", "ABC");
        Choice("MNet2_Language", 1);
        Text("MNet2_Password", "web");
        Text("MNet2_MailFrom", "a@b");
        Text("MNet2_MailTo1", "c@d");
        Text("MNet2_MailSubject", "S");
        Text("MNet2_MailServer", "smtp");
        Text("MNet2_SMTPUserName", "u");
        // Fourteen characters, two more than the short form of block 2 holds, so that the long
        // form has "MN" left to carry. Tests of the short form replace this text with one of
        // twelve characters.
        Text("MNet2_SMTPUserPassword", "ABCDEFGHIJKLMN");
        Text("MNet2_MailInterval", "60");
        Flag("MNet2_Mail_Energy", true);
        Flag("MNet2_Mail_SOEEvent", true);
        Text("MBACnet_BACnetPort", "47808");
        Text("MBACnet_NodeAddr", "5");
        Text("MBACnet_Baudrate", "38400");
        Text("MBACnet_MaxInfoFrames", "1");
    }

    // The data of the four writes of block 2 for the model above: the last in its short form.
    QStringList Block2Data() const
    {
        // The second argument of RequestText is a length in registers of two characters each, and
        // shorter texts are padded to it. The four parts are therefore 15, 1 + 6 = 7, 15 + 3 * 20
        // = 75 and 15 + 20 + 20 + 6 + 2 = 63 registers, matching the counts 0F, 07, 4B and 3F in
        // the frame heads. The last word, 0x4002, comes from the two mail flags set above.
        return {RequestText("ABC", 15), W({1}) + RequestText("web", 6),
                RequestText("a@b", 15) + RequestText("c@d", 20) + RequestText("", 20) + RequestText("", 20),
                RequestText("S", 15) + RequestText("smtp", 20) + RequestText("u", 20) + RequestText("ABCDEFGHIJKL", 6)
                    + W({60, 0x4002})};
    }
};

// --- ZRQ-Net block 1 -----------------------------------------------------------------------------

TEST_F(DornixVIModuleWritersTest, NetModuleWritesAddressesPortsAndRestartsOnYes)
{
    // The ports follow the addresses directly: eleven words from 0x0102 end at 0x010C, and the
    // ports take 0x010D and 0x010E. One read of 0x0D registers from 0x0102 therefore covers both
    // writes.
    const QString ports = "01,10,01,0D,00,02,04" + W({502, 80});
    const QString addresses = "01,10,01,02,00,0B,16"
        + W({0, 0xC0A8, 0x0164, 0xFFFF, 0xFF00, 0xC0A8, 0x0101, 0x0808, 0x0808, 0x0808, 0x0404});
    // With automatic addressing only the flag register 0x0102 is written, with value 1, while the
    // ports go out in either mode. Answering No drops just the restart frame; the writes and the
    // read stay queued.
    const struct {
        bool autoIP;
        Answer restart;
        QStringList expected;
    } cases[] = {
        {true, Answer::Yes, {"01,10,01,02,00,01,02,00,01", ports, "01,03,01,02,00,0D", kNetRestart}},
        {false, Answer::Yes, {addresses, ports, "01,03,01,02,00,0D", kNetRestart}},
        {false, Answer::No, {addresses, ports, "01,03,01,02,00,0D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.autoIP);
        form->PageQueue.clear();
        Flag("MNet_AutoIP", c.autoIP);
        ScriptedPrompt prompt;
        prompt.answer(c.restart, kRestartNet);
        EXPECT_TRUE(form->SendNetModuleSettings());
        EXPECT_EQ(form->PageQueue, c.expected);
    }
}

// All values must be parsed before the first frame is queued, otherwise a bad late field would
// leave half a configuration behind. The cases include an octet above 255 and a blank octet as
// well as empty and non-numeric texts.
TEST_F(DornixVIModuleWritersTest, AModuleTextWithoutANumberQueuesNothingAndAsksNothing)
{
    const struct {
        const char* key;
        const char* value;
        bool (F::*send)();
    } cases[] = {
        {"MNet_WebPort", "", &F::SendNetModuleSettings},
        {"MNet_ModbusPort", "x", &F::SendNetModuleSettings},
        {"MNet_DNS2", "  8.  8.  4.256", &F::SendNetModuleSettings},
        {"MNet2_MailInterval", "", &F::SendNetModule2Settings},
        {"MBACnet_NodeAddr", "node", &F::SendBACnetModuleSettings},
        {"MBACnet_Gateway", "192.168.  1.   ", &F::SendBACnetModuleSettings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Builds a fresh valid form, so the bad text of the previous case cannot cause the failure
        // in this one.
        SetUp();
        // A frame that is already waiting shows that a refused send neither adds to the queue nor
        // clears it.
        form->PageQueue = {"before"};
        Text(c.key, c.value);
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok);
        EXPECT_FALSE((form.get()->*c.send)());
        EXPECT_EQ(form->PageQueue, QStringList{"before"});
        // A single caption means that the error was the only dialog and the restart question was
        // never reached.
        ASSERT_EQ(prompt.captions(), QStringList{"Error"});
    }
}

// --- ZRQ-Net block 2 -----------------------------------------------------------------------------

TEST_F(DornixVIModuleWritersTest, NetModule2WritesTheShortFormBelow315AndFrom320To330)
{
    // The short form keeps twelve characters of the SMTP password, all of these.
    Text("MNet2_SMTPUserPassword", "ABCDEFGHIJKL");
    // The versions sit on the edges of the two short-form ranges: 3.14 is the last below 3.15, and
    // 3.20 and 3.30 enclose the second range.
    for (const char* firmware : {"2.10", "3.14", "3.20", "3.30"}) {
        SCOPED_TRACE(firmware);
        form->FirmwareVersion = QLatin1String(firmware);
        form->PageQueue.clear();
        ScriptedPrompt prompt;
        prompt.answer(Answer::No, kRestartNet);
        EXPECT_TRUE(form->SendNetModule2Settings());
        const QStringList d = Block2Data();
        const QStringList expected = {"01,10,02,00,00,0F,1E" + d[0], "01,10,02,0F,00,07,0E" + d[1],
                                      "01,10,02,16,00,4B,96" + d[2], "01,10,02,61,00,3F,7E" + d[3],
                                      "01,03,02,00,00,0F",           "01,03,02,0F,00,07",
                                      "01,03,02,16,00,4B",           "01,03,02,61,00,3F"};
        EXPECT_EQ(form->PageQueue, expected);
    }
}

TEST_F(DornixVIModuleWritersTest, NetModule2SendsTheWholeSMTPPasswordFrom315To319AndFrom331)
{
    // Tests both ends of the range 3.15 to 3.19 and the start of the open range at 3.31. The long
    // form makes the fourth write ten registers longer, 0x3F + 0x0A = 0x49, and its read grows by
    // the same amount.
    for (const char* firmware : {"3.15", "3.19", "3.31", "4.00"}) {
        SCOPED_TRACE(firmware);
        form->FirmwareVersion = QLatin1String(firmware);
        form->PageQueue.clear();
        ScriptedPrompt prompt;
        prompt.answer(Answer::Yes, kRestartNet);
        EXPECT_TRUE(form->SendNetModule2Settings());
        const QStringList d = Block2Data();
        // 0x02A0 holds characters 13 and 14, the rest of 0x02A0..0x02A9 is zero.
        const QStringList expected = {"01,10,02,00,00,0F,1E" + d[0], "01,10,02,0F,00,07,0E" + d[1],
                                      "01,10,02,16,00,4B,96" + d[2], "01,10,02,61,00,49,92" + d[3] + RequestText("MN", 10),
                                      "01,03,02,00,00,0F",           "01,03,02,0F,00,07",
                                      "01,03,02,16,00,4B",           "01,03,02,61,00,49",
                                      kNetRestart};
        EXPECT_EQ(form->PageQueue, expected);
    }
}

// Only the function code of the writes changes to B0. Registers, counts and data equal the short
// form, and the reads still use function 03.
TEST_F(DornixVIModuleWritersTest, NetModule2UsesFunctionB0WithTheOldRegisterLayout)
{
    form->FirmwareVersion = QStringLiteral("1.99");
    form->OldFirmwareLayout = true;
    Text("MNet2_SMTPUserPassword", "ABCDEFGHIJKL");
    ScriptedPrompt prompt;
    prompt.answer(Answer::No, kRestartNet);
    EXPECT_TRUE(form->SendNetModule2Settings());
    const QStringList d = Block2Data();
    const QStringList expected = {"01,B0,02,00,00,0F,1E" + d[0], "01,B0,02,0F,00,07,0E" + d[1],
                                  "01,B0,02,16,00,4B,96" + d[2], "01,B0,02,61,00,3F,7E" + d[3],
                                  "01,03,02,00,00,0F",           "01,03,02,0F,00,07",
                                  "01,03,02,16,00,4B",           "01,03,02,61,00,3F"};
    EXPECT_EQ(form->PageQueue, expected);
}

// Covers the password limit from both sides, thirteen characters refused and twelve accepted, and
// then the flag word with all eleven mail flags on. That word is 0xFF07: bits 0 to 2 and 8 to 15
// are used, bits 3 to 7 stay clear.
TEST_F(DornixVIModuleWritersTest, NetModule2RefusesLongTextsAndSetsEveryMailFlagBit)
{
    for (const char* key : {"MNet2_Mail_RealTimeMetering", "MNet2_Mail_Energy", "MNet2_Mail_Harmonics",
                            "MNet2_Mail_Sequence", "MNet2_Mail_MaxandMin", "MNet2_Mail_AlarmRecord",
                            "MNet2_Mail_SOERecord", "MNet2_Mail_TOUCurrMonth", "MNet2_Mail_AlarmEvent",
                            "MNet2_Mail_SOEEvent", "MNet2_Mail_TOUBillEvent"})
        Flag(key, true);
    Text("MNet2_SMTPUserPassword", "ABCDEFGHIJKL");
    form->FirmwareVersion = QStringLiteral("3.20");
    // A password longer than the twelve characters the module keeps is refused, not cut.
    Text("MNet2_Password", "0123456789ABC");
    ScriptedPrompt prompt;
    prompt.answer(Answer::Ok, QStringLiteral("MNet2_Password takes at most 12 characters"));
    EXPECT_FALSE(form->SendNetModule2Settings());
    EXPECT_TRUE(form->PageQueue.isEmpty());

    Text("MNet2_Password", "0123456789AB");
    // The refused send queued nothing, so the indexes 1 and 3 below count the writes of this
    // second send alone.
    prompt.answer(Answer::No);
    ASSERT_TRUE(form->SendNetModule2Settings());
    EXPECT_EQ(form->PageQueue[1], "01,10,02,0F,00,07,0E" + W({1}) + RequestText("0123456789AB", 6));
    EXPECT_TRUE(form->PageQueue[3].endsWith(W({60, 0xFF07})));
}

// --- ZRQ-BACnet ----------------------------------------------------------------------------------

TEST_F(DornixVIModuleWritersTest, BACnetModuleWritesAddressesAndMSTPWithTheBaudRateCode)
{
    const struct {
        const char* baudrate;
        // The rate is matched as exact text, so " 9600" with its leading blank is not 9600. An
        // unlisted or empty rate does not stop the send as other bad numbers do; it goes out as
        // 255.
        int code;
    } cases[] = {{"9600", 0}, {"19200", 1}, {"38400", 2}, {"76800", 3}, {"115200", 255}, {"", 255}, {" 9600", 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baudrate);
        form->PageQueue.clear();
        Text("MBACnet_Baudrate", c.baudrate);
        ScriptedPrompt prompt;
        prompt.answer(Answer::Yes, kRestartBACnet);
        EXPECT_TRUE(form->SendBACnetModuleSettings());
        // Eleven address words from 0x0400 are followed by four words at 0x040B. The restart
        // register 0x040F comes right after them, and the module has its own, apart from the one
        // of ZRQ-Net.
        const QStringList expected = {
            "01,10,04,00,00,0B,16" + W({0, 0xC0A8, 0x0164, 0xFFFF, 0xFF00, 0xC0A8, 0x0101, 0x0808, 0x0808, 0x0808, 0x0404}),
            "01,10,04,0B,00,04,08" + W({47808, 5, c.code, 1}), "01,03,04,00,00,14", "01,10,04,0F,00,01,02,00,01"};
        EXPECT_EQ(form->PageQueue, expected);
    }
}

TEST_F(DornixVIModuleWritersTest, BACnetAutomaticSettingsWriteOnlyTheFlag)
{
    Flag("MBACnet_AutoIP", true);
    Text("MBACnet_IPAddr", "");  // not read when the module obtains its settings
    ScriptedPrompt prompt;
    prompt.answer(Answer::No, kRestartBACnet);
    EXPECT_TRUE(form->SendBACnetModuleSettings());
    // Code 2 is the fixture's 38400. The four words at 0x040B are written as in manual mode, and
    // the read keeps its full length of 0x14 registers.
    EXPECT_EQ(form->PageQueue, (QStringList{"01,10,04,00,00,01,02,00,01", "01,10,04,0B,00,04,08" + W({47808, 5, 2, 1}),
                                            "01,03,04,00,00,14"}));
}

// --- waveform ------------------------------------------------------------------------------------

class DornixVIWaveformWriterTest : public DornixVIWriterFixture {
protected:
    void SetUp() override
    {
        Make(3, "3.31");
        // Each choice takes two bits, placed by the last digit of its name, with one word per
        // group. DI111 = 1 and DI116 = 3 give 1 + (3 << 10) = 0x0C01, DI212 = 2 gives 2 << 2 =
        // 0x0008, and DI314 = 3 gives 3 << 6 = 0x00C0.
        Choice("DI111Wave", 1);
        Choice("DI116Wave", 3);
        Choice("DI212Wave", 2);
        Choice("DI314Wave", 3);
        Text("RatedUWave", "400");
        Text("RatedIWave", "5");
        Flag("VSagEnabled", true);
        Text("VSagLevel", "90");
        Text("VSagHalfcycle", "4");
        Text("VSwellValue", "120");
        Flag("OverCurrentEnabled", true);
        Text("OverCurrentValue", "150");
    }
};

TEST_F(DornixVIWaveformWriterTest, WritesThirteenWordsAndReadsThemBack)
{
    ScriptedPrompt prompt;
    // No answer is scripted because this sender asks no restart question on success, and its queue
    // ends with the read.
    EXPECT_TRUE(form->SendWaveformSettings());
    EXPECT_EQ(form->PageQueue,
              (QStringList{"01,10,80,01,00,0D,1A" + W({0x0C01, 0x0008, 0x00C0, 400, 1, 90, 4, 0, 120, 0, 5000, 1, 150}),
                           "01,03,80,01,00,0D"}));
}

TEST_F(DornixVIWaveformWriterTest, RatedCurrentGoesOutInMilliamperes)
{
    const struct {
        const char* text;
        int word;
    } cases[] = {{"5", 5000}, {"0.5", 500}, {"1.234 A", 1234}, {"0.002", 2}, {"0.004", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        form->PageQueue.clear();
        Text("RatedIWave", c.text);
        ASSERT_TRUE(form->SendWaveformSettings());
        // 0x800B: the eleventh word after the seven head bytes.
        EXPECT_EQ(form->PageQueue[0].mid(20 + 10 * 6, 6), W({c.word}));
    }
}

TEST_F(DornixVIWaveformWriterTest, ATextWithoutANumberQueuesNothing)
{
    for (const char* key : {"RatedUWave", "RatedIWave", "VSagLevel", "VSagHalfcycle", "VSwellValue", "OverCurrentValue"}) {
        SCOPED_TRACE(key);
        // Restores the text that the previous pass emptied, so that exactly one field is bad in
        // each pass.
        SetUp();
        Text(key, "");
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok);
        EXPECT_FALSE(form->SendWaveformSettings());
        EXPECT_TRUE(form->PageQueue.isEmpty());
        EXPECT_EQ(prompt.captions(), QStringList{"Error"});
    }
}

}  // namespace
