#include "DornixTNModelFill.h"
#include "DornixTNTestSupport.h"

#include "series/dornix_n/frmDornixTNForm.h"
#include "series/dornix_n/frmQN_SettingsPage.h"

#include "foundation/IniFile.h"
#include "foundation/glbMain.h"
#include "device/frmPModbus.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/ChannelAddressCase.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace {

using Words = QList<uint16_t>;
using Answer = UserPrompt::Answer;

// "01,10,10,04,00,10,20" -> "1004"; "01,03,10,00,00,2D" -> "r1000x2D".
QString Shape(const QString& request)
{
    const QString start = request.mid(6, 2) + request.mid(9, 2);
    return request.mid(3, 2) == "03" ? "r" + start + "x" + request.mid(15, 2) : start;
}

QStringList Shapes(const QStringList& requests)
{
    QStringList shapes;
    for (const QString& r : requests)
        shapes << Shape(r);
    return shapes;
}

class DornixTNWriters : public ::testing::Test {
protected:
    void SetUp() override { Make(2, "3.12"); }

    // The word the I/O write sends for DO 1's setpoint typed as `text` for the quantity `code`
    // (-2 when the write holds no such limit); a refusal leaves as its ConversionError.
    int SentDO1Setpoint(int code, const char* text, bool from301)
    {
        S().SetInteger("DO1AlarmItems", code);
        S().SetText("DO1AlarmSetpoint", QLatin1String(text));
        form->SendIOSettings();
        const QStringList limits = Queue().filter(from301 ? QStringLiteral("01,10,19,09") : QStringLiteral("01,10,03,C0"));
        if (limits.size() != 1) {
            ADD_FAILURE() << limits.size() << " limit writes";
            return -2;
        }
        return WordsOf(limits[0])[from301 ? 3 : 9];
    }

    void Make(int model, const char* firmware)
    {
        form = std::make_unique<TFormDornixTNForm>(nullptr, model);
        form->FormCreate();
        form->FirmwareVersion = QLatin1String(firmware);
        form->DeviceAddress = 5;
        // The meter's general block was read: its energies count tenths.
        ReportEnergyReading(*form, 0);
        TDornixTNSettings& s = form->Settings;
        for (const char* key : {"Password", "Address", "Baudrate", "CT1", "CT2", "CT41", "CT42", "BacklightTime",
                                "DemandWndInterval", "DemandSubCycle", "Address2", "Baudrate2", "RatedU", "SAGLevel",
                                "VFailLevel", "OverILevel", "SAGHalfcycle", "DOPulseWidth", "DOPulseConst",
                                "DO1AlarmSetpoint", "DO2AlarmSetpoint", "DOAlarmDelay", "DIPulseConst",
                                "MNet_ModbusPort", "MNet_WebPort", "MNet_MailInterval"})
            s.SetText(key, "1");
        s.SetText("Address", "9");
        // Times of whole register steps (300 ms, 20 ms below firmware 3.12).
        s.SetText("DOAlarmDelay", "300");
        s.SetText("DOPulseWidth", "20");
        s.SetText("PT1", "10000.5");
        s.SetText("PT2", "100.0");
        s.SetText("RatedI", "0.5");
        s.SetText("WiringCheckPF", "-0.500");
        for (const char* key : {"MNet_IPAddr", "MNet_SubnetMask", "MNet_Gateway", "MNet_DNS1", "MNet_DNS2"})
            s.SetText(key, "  0.  0.  0.  0");
    }

    // From "2.01" the meter's hardware block (a 5 A current input), which the reads that learn it
    // read before its general block.
    void ReportHardware()
    {
        if (form->FirmwareFrom("2.01"))
            form->F03Response(form->HardwareBlock(), {0, 0, 0, 0, 0, 5});
    }

    QStringList Queue() const { return form->PageQueue; }
    TDornixTNSettings& S() { return form->Settings; }

    // A meter of filled settings imports its own file with the keys given as an older file holds them.
    void ImportOlderFile(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("older.pmt"));
        Make(2, "3.12");
        FillTNModel(S(), "9");
        form->ExportSettings(path, false);
        IniFile older(path);
        for (const auto& [key, value] : keys)
            older.writeString("Dornix-TN", QLatin1String(key), QLatin1String(value));
        ASSERT_TRUE(older.save());
        ASSERT_TRUE(form->ImportSettings(path));
    }

    PinnedLocale locale;
    ScriptedPrompt prompt;
    std::unique_ptr<TFormDornixTNForm> form;
};

TEST_F(DornixTNWriters, GeneralWritesByModelAndFirmware)
{
    struct Case {
        int model;
        const char* firmware;
        QStringList shapes;
    };
    const Case cases[] = {
        {0, "3.12", {"1000", "1004", "1025", "1014", "1026", "102A", "r1000x2D", "r1080x06"}},
        {2, "3.01", {"1000", "1004", "1025", "1014", "1026", "102A", "1080", "r1000x2D", "r1080x06"}},
        {3, "3.12", {"1000", "1004", "1025", "r1000x2D", "r1080x06"}},
        {2, "2.00", {"0100", "r0100x14"}},
        {1, "2.00", {"0100", "r0100x0D"}},
        {0, "2.10", {"0100", "r0100x14"}},
    };
    for (const Case& c : cases) {
        Make(c.model, c.firmware);
        form->SendGeneralSettings();
        EXPECT_EQ(Shapes(Queue()), c.shapes) << c.model << " " << c.firmware;
        EXPECT_EQ(form->PendingAddress, 9);
    }
    Make(3, "2.00");
    form->SendGeneralSettingsShort();
    EXPECT_EQ(Queue(), (QStringList{"01,10,01,00,00,0C,18,00,01,00,09,00,01,00,00,00,00,00,01,86,A5,03,E8,00,01,00,01,"
                                     "00,00,00,01",
                                     "01,10,01,12,00,01,02,00,00", "01,03,01,00,00,13"}));
}

TEST_F(DornixTNWriters, TheDeviceFollowsTheChannelItIsReachedThrough)
{
    using Answer = UserPrompt::Answer;
    const struct {
        ChannelAddressCase write;
        QList<uint16_t> moving;  // the write whose acknowledgement moves the device
    } cases[] = {
        {{"channel 1 in use", 5, 4, "9", "6", {}, true, 9}, {0x1000}},
        {{"channel 1 not read yet", 0, 0, "9", "6", {}, true, 9}, {0x1000}},
        {{"channel 2 in use", 8, 5, "9", "6", {}, true, 6}, {0x1026}},
        {{"channel 2 in use, its address kept", 8, 5, "9", "5", {}, true, 5}, {}},
        {{"both channels at the address, channel 2 changed, Yes", 5, 5, "5", "6", {Answer::Yes}, true, 5}, {}},
        {{"both channels at the address, channel 2 changed, No", 5, 5, "5", "6", {Answer::No}, false, 3}, {}},
    };
    for (const auto& [c, moving] : cases) {
        SCOPED_TRACE(c.name);
        Make(0, "3.12");
        S().SetText("Address", c.address);
        S().SetText("Address2", c.address2);
        form->MeterAddress = c.meterAddress;
        form->MeterAddress2 = c.meterAddress2;
        form->PendingAddress = 3;
        form->AddressChangePauseMs = 0;
        for (Answer answer : c.answers)
            prompt.answer(answer, ChannelWarning(2));
        form->SendGeneralSettings();
        EXPECT_EQ(!Queue().isEmpty(), c.queued);
        EXPECT_EQ(form->PendingAddress, c.pending);
        QList<uint16_t> moved;
        for (const QString& request : Queue()) {
            if (request.mid(3, 2) != QLatin1String("10"))
                continue;
            const auto start = uint16_t(request.mid(6, 5).remove(u',').toInt(nullptr, 16));
            const auto count = uint16_t(request.mid(12, 5).remove(u',').toInt(nullptr, 16));
            const uint8_t before = form->DeviceAddress;
            form->ReleaseHeldRequests();
            form->F10Response(start, count);
            if (form->DeviceAddress != before)
                moved << start;
        }
        EXPECT_EQ(moved, moving);
    }
}

TEST_F(DornixTNWriters, GeneralDataInRegisterOrder)
{
    Make(2, "3.12");
    S().SetInteger("VoltageWiring", 1);
    S().SetFlag("SealsDICounters", true);
    S().SetInteger("IaDirection", 1);
    S().SetFlag("WiringCheckEnabled", true);
    S().SetInteger("WiringCheckLoadType", 'X');  // a letter no item names goes back as the meter sent it
    form->SendGeneralSettings();
    const QStringList q = Queue();
    EXPECT_EQ(WordsOf(q[0]), (QList<int>{1, 9, 1, 0}));
    EXPECT_EQ(WordsOf(q[1]), (QList<int>{1, 0, 1, 0x86A5, 1000, 1, 1, 1, 1, 0, 0, 8, 1, 0, 0, 0}));
    EXPECT_EQ(WordsOf(q[5]), (QList<int>{10, 'X', 0xFE0C}));
    EXPECT_EQ(WordsOf(q[6]), (QList<int>{1, 1, 1, 500, 1, 1}));

    Make(2, "2.10");
    S().SetInteger("Parity", 3);
    S().SetInteger("VARPF", 1);
    form->SendGeneralSettings();
    EXPECT_EQ(WordsOf(Queue()[0]),
              (QList<int>{1, 9, 1, 0, 0, 1, 0x86A5, 1000, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 3, 1}));
}

TEST_F(DornixTNWriters, EnergyReadingQuestionDecidesOnlyThatWord)
{
    for (Answer answer : {Answer::No, Answer::Yes}) {
        Make(2, "3.01");
        S().SetInteger("EnergyReadingType", 1);
        ReportEnergyReading(*form, 0);
        prompt.answer(answer, "Are you sure you want to reset energy?");
        form->SendGeneralSettings();
        ASSERT_EQ(Queue().size(), 9);
        EXPECT_EQ(WordsOf(Queue()[1]).last(), answer == Answer::Yes ? 1 : 0);
        EXPECT_EQ(Queue().filter(QStringLiteral("01,03,10,00,00,2D")).size(), 1) << "the reading the meter then holds is read";
    }
    EXPECT_EQ(prompt.pendingAnswers(), 0);
}

TEST_F(DornixTNWriters, GeneralRefusalsQueueNothing)
{
    for (const char* address : {"0", "248"}) {
        Make(2, "3.12");
        S().SetText("Address", address);
        form->PendingAddress = 3;
        prompt.answer(Answer::Ok, "Invalid device address for Communication Channel 1, Address");
        form->SendGeneralSettings();
        EXPECT_TRUE(Queue().isEmpty());
        EXPECT_EQ(form->PendingAddress, 3);
    }
    EXPECT_EQ(prompt.captions(), (QStringList{"Prompt", "Prompt"}));

    Make(2, "3.12");
    S().SetText("CT1", "");
    EXPECT_THROW(form->SendGeneralSettings(), ConversionError);
    EXPECT_TRUE(Queue().isEmpty());
    S().SetText("Address", "x");
    EXPECT_THROW(form->SendGeneralSettingsShort(), ConversionError);
}

TEST_F(DornixTNWriters, OverTheNetworkTheMetersOwnPasswordIsWritten)
{
    TFormPModbus connection;
    connection.IsNetwork = true;
    form->Connection = &connection;
    Words block(45, 0);
    block[0] = 7;
    block[1] = 9;
    form->F03Response(0x1000, block);
    EXPECT_EQ(S().Text("Password"), "");
    EXPECT_EQ(form->MeterPassword, "0007");
    form->SendGeneralSettings();
    EXPECT_EQ(WordsOf(Queue()[0]).first(), 7);
    form->Connection = nullptr;

    form->F03Response(0x1000, block);
    EXPECT_EQ(S().Text("Password"), "0007");
}

TEST_F(DornixTNWriters, GeneralBlocksSetTheRatios)
{
    Make(2, "3.01");
    Words block(45, 0);
    block[4] = 2;                     // 2LL
    block[6] = 1, block[7] = 0x86A0;  // PT1 10000.0 V
    block[8] = 1000;                  // PT2 100.0 V
    block[9] = 100, block[10] = 5;
    block[11] = 200, block[12] = 5;
    block[0xF] = 0x1F;
    block[0x13] = 1;
    block[0x2A] = 10, block[0x2B] = 'X', block[0x2C] = 0xFE0C;
    form->F03Response(0x1000, block);
    EXPECT_TRUE(form->LineToLineWiring);
    EXPECT_EQ(form->PTRatio, 100.0);
    EXPECT_EQ(form->CTRatio, 20.0);
    EXPECT_EQ(form->NeutralCTRatio, 40.0);
    EXPECT_EQ(form->ReportedEnergyReading(), 1);
    EXPECT_EQ(S().Text("PT1"), "10000.0");
    EXPECT_TRUE(S().Flag("SealsClockandTOU"));
    EXPECT_TRUE(S().Flag("WiringCheckEnabled"));
    EXPECT_EQ(S().Integer("WiringCheckLoadType"), 'X');
    EXPECT_EQ(S().Text("WiringCheckPF"), "-0.500");

    // A milliampere CT input counts its secondary as 1; a PT2 of 0 forms no PT ratio.
    form->F03Response(0xF0C0, {0, 0, 0, 0, 0, 333});
    block[8] = 0;
    form->F03Response(0x1000, block);
    EXPECT_EQ(form->CTRatio, 100.0);
    EXPECT_EQ(form->NeutralCTRatio, 200.0);
    EXPECT_FALSE(RatioKnown(form->PTRatio));
    EXPECT_EQ(S().Text("PT2"), "0.0");
    form->F03Response(0x1000, block.mid(0, 44));
    EXPECT_EQ(S().Text("PT2"), "0.0");

    form->F03Response(0x1080, {230, 90, 10, 500, 120, 3});
    EXPECT_EQ(S().Text("RatedI"), "0.5");
    form->F03Response(0x1080, {230, 90, 10, 5000, 120, 3});
    EXPECT_EQ(S().Text("RatedI"), "5");
}

TEST_F(DornixTNWriters, OldGeneralLayoutsByFirmwareAndModel)
{
    struct Case {
        int model;
        const char* firmware;
        int count;
        bool lineToLine;  // wiring code 2
        const char* demand;
    };
    const Case cases[] = {
        {1, "2.00", 13, true, "7"},  {2, "2.00", 20, true, "7"}, {3, "2.00", 19, true, ""},
        {0, "2.10", 20, true, "7"},  {0, "", 13, true, "7"},
    };
    for (const Case& c : cases) {
        Make(c.model, c.firmware);
        S().SetText("DemandWndInterval", "");
        Words block(c.count, 0);
        block[3] = 2;
        block[8] = 50, block[9] = 5;
        block[12] = 7;
        form->F03Response(0x0100, Words(c.count + 1, 0));  // another count changes nothing
        EXPECT_EQ(form->CTRatio, 1.0);
        form->F03Response(0x0100, block);
        EXPECT_EQ(form->CTRatio, 10.0) << c.model << c.firmware;
        EXPECT_EQ(form->LineToLineWiring, c.lineToLine);
        EXPECT_EQ(S().Text("DemandWndInterval"), c.demand) << c.model << c.firmware;
        EXPECT_EQ(form->NeutralCTRatio, 1.0);
    }
    Make(1, "2.00");
    Words block(13, 0);
    block[3] = 1;  // 2LN in the older wiring list
    form->F03Response(0x0100, block);
    EXPECT_FALSE(form->LineToLineWiring);
}

TEST_F(DornixTNWriters, IOWritesByFirmware)
{
    struct Case {
        int model;
        const char* firmware;
        QStringList shapes;
        int pulseWord;
    };
    const Case cases[] = {
        {2, "3.12", {"1900", "1903", "1909", "r1900x11", "1912", "r1912x01"}, 100},
        {2, "3.01", {"1900", "1903", "1909", "r1900x11"}, 5},
        {1, "2.10", {"03C0", "03CD", "03D0", "r03D0x02", "r03C0x0D", "r03CDx03", "r0100x14"}, 5},
        {2, "2.00", {"03C0", "03CD", "03D0", "r03D0x02", "r03C0x0D", "r03CDx03", "r0100x14"}, 5},
        {0, "2.00", {"03C0", "03CD", "r03C0x0E"}, 5},
    };
    for (const Case& c : cases) {
        Make(c.model, c.firmware);
        S().SetText("DOPulseWidth", "100");
        S().SetInteger("ROOutput", 1);
        form->SendIOSettings();
        EXPECT_EQ(Shapes(Queue()), c.shapes) << c.firmware;
        const QString pulseBlock = Queue()[c.firmware[0] == '3' ? 1 : 0];
        EXPECT_EQ(WordsOf(pulseBlock)[3], c.pulseWord) << c.firmware;
        if (c.firmware == QLatin1String("3.12")) {
            EXPECT_EQ(Queue()[4], "01,10,19,12,00,01,02,00,02");
        }
        EXPECT_EQ(form->PendingAddress, c.firmware[0] == '3' ? 0 : 5);
    }
    EXPECT_EQ(Queue()[1], "01,10,03,CD,00,01,02,00,01");
}

TEST_F(DornixTNWriters, IOSetpointsDelaysAndInputs)
{
    Make(2, "3.01");
    form->PTRatio = 100;
    S().SetInteger("DO1AlarmItems", 2);  // a voltage
    S().SetText("DO1AlarmSetpoint", "23000");
    S().SetInteger("DO2AlarmItems", 99);  // no such code: the register's number
    S().SetText("DO2AlarmSetpoint", "77");
    S().SetText("DOAlarmDelay", "600");
    S().SetInteger("DI1Type", 1);
    S().SetInteger("DI3Type", 5);  // any non-zero type counts
    form->SendIOSettings();
    EXPECT_EQ(WordsOf(Queue()[0])[0], 0x0005);
    EXPECT_EQ(WordsOf(Queue()[2]), (QList<int>{2, 2, 0, 2300, 99, 0, 77, 0}));

    Words reply(17, 0);
    reply[0] = 0x0005, reply[6] = 101;  // pulse width in 20 ms below "3.12"
    reply[9] = 2, reply[10] = 2, reply[12] = 2300;
    S().SetText("DI1_Name", "Water");
    S().SetText("DI2_Name", "Gas");
    form->F03Response(0x1900, reply);
    EXPECT_EQ(S().Text("DOAlarmDelay"), "600");
    EXPECT_EQ(S().Text("DOPulseWidth"), "2020");
    EXPECT_EQ(S().Text("DO1AlarmSetpoint"), "23000");
    EXPECT_EQ((QList<int>{S().Integer("DI1Type"), S().Integer("DI2Type"), S().Integer("DI3Type"), S().Integer("DI4Type")}),
              (QList<int>{1, 0, 1, 0}));
    EXPECT_EQ(form->PulseInputColumns[0].Name, "Water");
    EXPECT_EQ(form->PulseInputColumns[1].Name, "");
    EXPECT_EQ(form->LogCounterIsCounter, (QList<bool>{true, false, true, false}));

    Make(0, "2.00");
    Words old(14, 0);
    old[13] = 9600;
    form->F03Response(0x03C0, old);
    EXPECT_EQ(S().Text("Baudrate2"), "9600");
    form->F03Response(0x03CD, {19200, 1, 1});
    EXPECT_EQ(S().Text("Baudrate2"), "19200");
    EXPECT_EQ(S().Integer("AlarmBacklight"), 1);
    form->F03Response(0x1912, {2});
    EXPECT_EQ(S().Integer("ROOutput"), 1);
}

// A setpoint is scaled with the ratios the meter holds; only where the same send queued the general
// write of the model's PT and CT first ("Import and Update" writes a file's ratios and setpoints in
// one send) with the ratios that write sets. A CT typed, exported or imported but not sent moves no
// alarm: the untouched setpoint goes back as the meter's word.
TEST_F(DornixTNWriters, SetpointsAreScaledWithTheRatiosTheMeterHoldsOrTheSendWrites)
{
    const struct {
        const char* what;
        bool all;               // "Send All", else the I/O page's own write
        const char* address;    // channel 1, as typed
        const char* address2;
        QList<Answer> answers;  // before the network groups' restart questions
        int untouched;          // DO1's word: the meter's 5002 (100.04 A at CT 100/5)
        int typed;              // DO2's "100" A
    } rows[] = {
        {"a lone write, CT 200 typed", false, "5", "5", {}, 5002, 5000},
        {"send all: the general write of CT 200/5 goes first", true, "5", "5", {}, 2501, 2500},
        {"send all, the address refused", true, "0", "5", {Answer::Ok}, 5002, 5000},
        {"send all, No at the channel-2 warning", true, "5", "6", {Answer::No}, 5002, 5000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Make(2, "3.12");
        FillTNModel(S(), "5");
        Words general(45, 0);
        general[1] = 5, general[0x27] = 5;     // reached at 5 on both channels
        general[7] = 1000, general[8] = 1000;  // PT 100.0 / 100.0 V
        general[9] = 100, general[10] = 5;     // CT 100 / 5 A
        form->F03Response(0x1000, general);
        ASSERT_DOUBLE_EQ(form->CTRatio, 20.0);
        Words io(17, 0);
        io[10] = 10, io[12] = 5002;  // alarm limit 1 on I A
        io[13] = 10;                 // alarm limit 2 on I A
        form->F03Response(0x1900, io);
        ASSERT_EQ(S().Text("DO1AlarmSetpoint"), "100.04");
        // The file, or what the pages hold: CT 200 / 5 A, limit 2 at 100 A.
        S().SetText("CT1", "200");
        S().SetText("DO2AlarmSetpoint", "100");
        S().SetText("Address", row.address);
        S().SetText("Address2", row.address2);
        if (row.all) {
            for (const Answer answer : row.answers)
                prompt.answer(answer);
            prompt.answer(Answer::No).answer(Answer::Yes);  // restart after the mail group only
            form->SendAllSettings();
        } else {
            form->SendIOSettings();
        }
        const QStringList limits = Queue().filter(QStringLiteral("01,10,19,09"));
        ASSERT_EQ(limits.size(), 1);
        EXPECT_EQ(WordsOf(limits[0])[3], row.untouched);
        EXPECT_EQ(WordsOf(limits[0])[6], row.typed);
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
}

// An untouched setpoint goes back as the meter's word, however its text rounds it (CT 100/5: 5003
// showed as a current that read back as 5005), and so do flags and bits the fields share.
TEST_F(DornixTNWriters, UntouchedFieldsGoBackAsTheMetersWords)
{
    for (const auto& [ct1, setpoint] : {std::pair{100, 5003}, {1000, 5001}, {5, 65535}}) {
        SCOPED_TRACE(ct1);
        Make(2, "3.12");
        Words general(45, 0);
        general[1] = 5, general[0x27] = 5;  // the address it is reached at, on both channels
        general[7] = 1000, general[8] = 1000;
        general[9] = uint16_t(ct1), general[10] = 5;
        general[0x0F] = 0xFFE5;  // seal bits 0, 2 of the five, and bits the meter keeps above them
        general[0x2A] = 7;       // wiring check neither on (10) nor off (0)
        form->F03Response(0x1000, general);
        Words io(17, 0);
        io[0] = 0xFFF2;  // input types 2 and 4 of bits the meter keeps
        io[10] = 10, io[12] = uint16_t(setpoint);  // an alarm on I A
        io[13] = 10, io[15] = 2;
        form->F03Response(0x1900, io);
        form->SendIOSettings();
        EXPECT_EQ(WordsOf(Queue()[0])[0], 0xFFF2);
        EXPECT_EQ(WordsOf(Queue()[2])[3], setpoint);
        form->PageQueue.clear();
        form->SendGeneralSettings();
        EXPECT_EQ(WordsOf(Queue()[1])[0x0F - 4], 0xFFE5);
        EXPECT_EQ(WordsOf(Queue()[5])[0], 7);
        // Changed, the field is encoded: the seal flag's own bit only.
        S().SetFlag("SealsCommCh2", true);
        form->PageQueue.clear();
        form->SendGeneralSettings();
        EXPECT_EQ(WordsOf(Queue()[1])[0x0F - 4], 0xFFE7);
    }
}

TEST_F(DornixTNWriters, NetModuleAddressesPortsAndRestart)
{
    Make(2, "3.01");
    S().SetFlag("MNet_AutoIP", true);
    prompt.answer(Answer::No, "Are you sure you want to restart ZRQ-Net module?");
    form->SendNetModuleSettings();
    EXPECT_EQ(Queue(), (QStringList{"01,10,1C,03,00,01,02,00,01", "01,10,1C,0E,00,02,04,00,01,00,01",
                                     "01,03,1C,03,00,0D"}));

    Make(2, "2.10");
    S().SetText("MNet_IPAddr", "192.168.  1.254");
    prompt.answer(Answer::Yes);
    form->SendNetModuleSettings();
    ASSERT_EQ(Queue().size(), 4);
    EXPECT_EQ(Queue()[0].left(32), "01,10,20,02,00,0B,16,00,00,C0,A8");
    EXPECT_EQ(WordsOf(Queue()[0]).mid(0, 3), (QList<int>{0, 0xC0A8, 0x01FE}));
    EXPECT_EQ(Queue()[1].left(20), "01,10,20,0D,00,02,04");
    EXPECT_EQ(Queue()[3], "01,10,01,19,00,01,02,00,01");

    S().SetText("MNet_Gateway", "300.  0.  0.  1");
    EXPECT_THROW(form->SendNetModuleSettings(), ConversionError);
    S().SetText("MNet_Gateway", "1.2.3.4");
    EXPECT_THROW(form->SendNetModuleSettings(), ConversionError);

    form->F03Response(0x1C03, {1, 0xC0A8, 0x01FE, 0xFFFF, 0xFF00, 0, 0, 0, 0, 0, 0, 502, 80});
    EXPECT_TRUE(S().Flag("MNet_AutoIP"));
    EXPECT_EQ(S().Text("MNet_IPAddr"), "192.168.  1.254");
    EXPECT_EQ(S().Text("MNet_SubnetMask"), "255.255.255.  0");
    EXPECT_EQ(S().Text("MNet_ModbusPort"), "502");
    form->F03Response(0xF060, {0x0012, 0xABCD, 0xEF01});
    EXPECT_EQ(form->ModuleMac, "00-12-AB-CD-EF-01");
    EXPECT_TRUE(S().Flag("MNetMACValueShown"));
}

TEST_F(DornixTNWriters, NetModuleMailBlocksByFirmware)
{
    struct Case {
        const char* firmware;
        QStringList shapes;
        int passwordRegisters;
    };
    const Case cases[] = {
        {"2.10", {"2100", "210F", "2116", "2161", "r2100x0F", "r210Fx07", "r2116x4B", "r2161x3F"}, 6},
        {"3.01", {"1D00", "1D0F", "1D16", "1D61", "r1D00x0F", "r1D0Fx07", "r1D16x4B", "r1D61x49"}, 16},
    };
    for (const Case& c : cases) {
        Make(2, c.firmware);
        S().SetText("MNet_DeviceDescription", QString(30, 'D'));
        S().SetText("MNet_SMTPUserPassword", QString(2 * std::min(c.passwordRegisters, 10), 'p'));
        S().SetFlag("MNet_Mail_RealTimeMetering", true);
        S().SetFlag("MNet_Mail_PQEvent", true);
        prompt.answer(Answer::No);
        form->SendNetModule2Settings();
        EXPECT_EQ(Shapes(Queue()), c.shapes) << c.firmware;
        EXPECT_EQ(WordsOf(Queue()[0]).size(), 15);
        EXPECT_EQ(Queue()[0].right(6), ",44,44");  // all 30 characters the meter keeps
        const QList<int> last = WordsOf(Queue()[3]);
        EXPECT_EQ(last.mid(55, c.passwordRegisters).count(0x7070), std::min(c.passwordRegisters, 10));
        EXPECT_EQ(last.last(), c.firmware[0] == '3' ? 0x8001 : 0x8000);
    }

    // The last block below "3.01": six flags in the word; the others keep their values.
    Make(2, "2.10");
    S().SetFlag("MNet_Mail_PQRecord", true);
    Words block(63, 0);
    block[0] = 'S' << 8 | 'u', block[1] = 'b' << 8;
    block[61] = 10, block[62] = 0x9001;
    form->F03Response(0x2161, block);
    EXPECT_EQ(S().Text("MNet_MailSubject"), "Sub");
    EXPECT_EQ(S().Text("MNet_MailInterval"), "10");
    EXPECT_TRUE(S().Flag("MNet_Mail_RealTimeMetering"));
    EXPECT_TRUE(S().Flag("MNet_Mail_MaxandMin"));
    EXPECT_TRUE(S().Flag("MNet_Mail_SOEEvent"));
    EXPECT_FALSE(S().Flag("MNet_Mail_Energy"));
    EXPECT_TRUE(S().Flag("MNet_Mail_PQRecord"));
    form->F03Response(0x1D61, block);  // the moved map's block is 73 registers
    EXPECT_TRUE(S().Flag("MNet_Mail_SOEEvent"));
}

// What a register or the meter's text cannot hold is refused naming the field, and nothing of
// its group is queued.
TEST_F(DornixTNWriters, RefusedEntriesQueueNothingOfTheirGroup)
{
    struct Case {
        const char* firmware;
        void (*change)(TDornixTNSettings&);
        void (TFormDornixTNForm::*send)();
        const char* message;
    };
    using F = TFormDornixTNForm;
    const Case cases[] = {
        {"3.12", [](TDornixTNSettings& s) { s.SetInteger("VoltageWiring", -1); }, &F::SendGeneralSettings,
         "No value is chosen for Wiring, Voltage"},
        {"2.10", [](TDornixTNSettings& s) { s.SetInteger("CurrentWiring", -1); }, &F::SendGeneralSettings,
         "No value is chosen for Wiring, Current"},
        {"3.12", [](TDornixTNSettings& s) { s.SetInteger("DO1Type", -1); }, &F::SendIOSettings,
         "No value is chosen for DO1 Type"},
        // -1 is the meter's own register 0 (no mode) and goes back as 0; below it nothing is chosen.
        {"3.12", [](TDornixTNSettings& s) { s.SetInteger("ROOutput", -2); }, &F::SendIOSettings,
         "No value is chosen for DO Control Output"},
        {"3.12", [](TDornixTNSettings& s) { s.SetInteger("DO2AlarmItems", -1); }, &F::SendIOSettings,
         "No value is chosen for DO Alarm Limit, Limit 2 Alarm Channel"},
        {"3.12", [](TDornixTNSettings& s) { s.SetText("CT1", "70000"); }, &F::SendGeneralSettings,
         "'70000' is out of range for PT and CT Ratios, CT1"},
        {"3.12", [](TDornixTNSettings& s) { s.SetText("MNet_ModbusPort", "65536"); }, &F::SendNetModuleSettings,
         "'65536' is out of range for ZRQ-Net, Modbus Port"},
        {"2.10", [](TDornixTNSettings& s) { s.SetText("MNet_WebPort", "70080"); }, &F::SendNetModuleSettings,
         "'70080' is out of range for ZRQ-Net, Web Port (HTTP)"},
        {"3.12", [](TDornixTNSettings& s) { s.SetText("MNet_DeviceDescription", QString(31, 'D')); },
         &F::SendNetModule2Settings, "ZRQ-Net, Device Description takes at most 30 characters"},
        {"2.10", [](TDornixTNSettings& s) { s.SetText("MNet_SMTPUserPassword", QString(13, 'p')); },
         &F::SendNetModule2Settings, "Mail Settings, SMTP User Password takes at most 12 characters"},
        {"3.12", [](TDornixTNSettings& s) { s.SetText("MNet_SMTPUserPassword", QString(33, 'p')); },
         &F::SendNetModule2Settings, "Mail Settings, SMTP User Password takes at most 32 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Make(2, c.firmware);
        c.change(S());
        try {
            (form.get()->*c.send)();
            ADD_FAILURE() << "queued " << Queue().join(" ").toStdString();
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.message(), QLatin1String(c.message));
        }
        EXPECT_TRUE(Queue().isEmpty());
    }
}

// The general and I/O fields against the limit values of their register types: the word sent, or
// the refusal naming the field that queues nothing.
TEST_F(DornixTNWriters, EveryFieldSendsItsRegisterTypeOrIsRefused)
{
    using F = TFormDornixTNForm;
    const struct {
        const char* key;
        const char* text;
        void (TFormDornixTNForm::*send)();
        const char* sent;  // in the queue, or "" when refused
        int alarmItem = -1;  // a setpoint's parameter: its register is that quantity's
    } rows[] = {
        {"CT1", "-1", &F::SendGeneralSettings, ""},
        {"CT1", "65535", &F::SendGeneralSettings, ",FF,FF"},
        {"CT1", "65536", &F::SendGeneralSettings, ""},
        {"CT1", "70000", &F::SendGeneralSettings, ""},
        {"CT1", "1e300", &F::SendGeneralSettings, ""},
        {"CT1", "12x", &F::SendGeneralSettings, ""},
        {"CT1", "12.5", &F::SendGeneralSettings, ""},  // a whole-number field: neither 12 nor 13
        {"CT1", "12.0", &F::SendGeneralSettings, ",00,0C"},
        {"DOPulseWidth", "40.5", &F::SendIOSettings, ""},
        {"PT2", "6553.5", &F::SendGeneralSettings, ",FF,FF"},
        {"PT2", "7000", &F::SendGeneralSettings, ""},  // went out as 446.4 V
        {"PT1", "429496729.5", &F::SendGeneralSettings, ",FF,FF,FF,FF"},
        {"PT1", "429496729.6", &F::SendGeneralSettings, ""},
        {"RatedI", "65.535", &F::SendGeneralSettings, ",FF,FF"},
        {"RatedI", "70", &F::SendGeneralSettings, ""},
        {"WiringCheckPF", "-32.768", &F::SendGeneralSettings, ",80,00"},
        {"WiringCheckPF", "32.768", &F::SendGeneralSettings, ""},
        {"Password", "9999", &F::SendGeneralSettings, ",27,0F"},
        {"Password", "10000", &F::SendGeneralSettings, ""},  // no network entry could match it
        {"DOPulseWidth", "65535", &F::SendIOSettings, ",FF,FF"},
        {"DOPulseWidth", "65536", &F::SendIOSettings, ""},
        {"DOPulseWidth", "-1", &F::SendIOSettings, ""},
        {"DOAlarmDelay", "19660500", &F::SendIOSettings, ",FF,FF"},
        {"DOAlarmDelay", "700", &F::SendIOSettings, ""},  // between two 300 ms steps: neither
        {"DOAlarmDelay", "19660800", &F::SendIOSettings, ""},
        {"DO1AlarmSetpoint", "655.35", &F::SendIOSettings, ",FF,FF", 1},  // a frequency, unsigned hundredths
        {"DO1AlarmSetpoint", "655.36", &F::SendIOSettings, "", 1},
        {"DO1AlarmSetpoint", "700", &F::SendIOSettings, "", 1},
        {"DO1AlarmSetpoint", "-1", &F::SendIOSettings, "", 1},
        {"DO1AlarmSetpoint", "1e300", &F::SendIOSettings, "", 1},
        {"DO1AlarmSetpoint", "-32.768", &F::SendIOSettings, ",80,00", 29},  // a power factor, signed thousandths
        {"DO1AlarmSetpoint", "32.768", &F::SendIOSettings, "", 29},
        {"DIPulseConst", "65535", &F::SendIOSettings, ",FF,FF"},
        {"DIPulseConst", "65536", &F::SendIOSettings, ""},
        {"DIPulseConst", "70000", &F::SendIOSettings, ""},
        {"DIPulseConst", "-1", &F::SendIOSettings, ""},
        {"DIPulseConst", "1e300", &F::SendIOSettings, ""},
        {"DIPulseConst", "12x", &F::SendIOSettings, ""},
        {"BacklightTime", "-1", &F::SendGeneralSettings, ""},
        {"DemandWndInterval", "12x", &F::SendGeneralSettings, ""},
        {"RatedU", "1e300", &F::SendGeneralSettings, ""},
        {"MNet_ModbusPort", "65535", &F::SendNetModuleSettings, ",FF,FF"},
        {"MNet_ModbusPort", "65536", &F::SendNetModuleSettings, ""},
        {"MNet_ModbusPort", "70000", &F::SendNetModuleSettings, ""},
        {"MNet_WebPort", "-1", &F::SendNetModuleSettings, ""},
        {"MNet_WebPort", "1e300", &F::SendNetModuleSettings, ""},
        {"MNet_WebPort", "12x", &F::SendNetModuleSettings, ""},
        {"MNet_MailInterval", "65535", &F::SendNetModule2Settings, ",FF,FF"},
        {"MNet_MailInterval", "70000", &F::SendNetModule2Settings, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + row.text);
        Make(2, "3.12");
        if (row.alarmItem >= 0)
            S().SetInteger("DO1AlarmItems", row.alarmItem);
        S().SetText(QLatin1String(row.key), QLatin1String(row.text));
        // The network module's writers ask to restart it once their requests are queued.
        const bool restarts = row.send == &F::SendNetModuleSettings || row.send == &F::SendNetModule2Settings;
        if (*row.sent && restarts)
            prompt.answer(Answer::No, QStringLiteral("Are you sure you want to restart ZRQ-Net module?"));
        try {
            (form.get()->*row.send)();
            EXPECT_TRUE(*row.sent) << "not refused";
            EXPECT_TRUE(Queue().join(u' ').contains(QLatin1String(row.sent))) << Queue().join(u' ').toStdString();
        } catch (const ConversionError& error) {
            EXPECT_FALSE(*row.sent) << error.message().toStdString();
            // Named by the field's caption on its page, never by its settings-file key.
            EXPECT_TRUE(error.message().contains(DornixTNFieldCaption(QLatin1String(row.key), true)))
                << error.message().toStdString();
            EXPECT_TRUE(Queue().isEmpty());
        }
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
}

// A delay between two of its register's 300 ms steps is refused as every series refuses a value
// off its steps: naming the field and the nearest step.
TEST_F(DornixTNWriters, ADelayOffItsStepsIsRefusedNamingTheNearestStep)
{
    const struct {
        const char* text;
        const char* nearest;
    } rows[] = {{"700", "600"}, {"800", "900"}, {"750", "600"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Make(2, "3.12");
        S().SetText(QStringLiteral("DOAlarmDelay"), QLatin1String(row.text));
        try {
            form->SendIOSettings();
            ADD_FAILURE() << "not refused";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("'%1' is not a value the meter holds for %2: the nearest is %3")
                                           .arg(QLatin1String(row.text), DornixTNFieldCaption(QStringLiteral("DOAlarmDelay"), true),
                                                QLatin1String(row.nearest)));
        }
        EXPECT_TRUE(Queue().isEmpty());
    }
}

// A setpoint the ratios scale goes as the nearest word its register holds only where that lies within
// half a unit of the typed text's last digit; further off it is refused naming the field and the
// nearest value, as the page would show it. A setpoint of fixed steps (a frequency, a percentage)
// goes only as its steps.
TEST_F(DornixTNWriters, ARatioScaledSetpointGoesOnlyWithinThePrecisionTyped)
{
    const struct {
        const char* what;
        const char* firmware;
        double pt, ct, neutral;
        int code;
        const char* text;
        int word;             // -1: refused
        const char* nearest;  // named by the refusal
    } rows[] = {
        {"current at CT 150/5, the nearest within the digit", "3.12", 1, 30, 1, 10, "100", 3333, ""},
        {"current at CT 150/5, as shown", "3.12", 1, 30, 1, 10, "99.99", 3333, ""},
        {"current at CT 150/5, a digit finer than a step", "3.12", 1, 30, 1, 10, "100.01", -1, "100.02"},
        {"voltage at PT 10000/100, on a step", "3.12", 100, 1, 1, 2, "23050", 2305, ""},
        {"voltage at PT 10000/100, between steps", "3.12", 100, 1, 1, 2, "23055", -1, "23060"},
        {"voltage at PT 10000/100, typed to a thousand", "3.12", 100, 1, 1, 2, "2.3e4", 2300, ""},
        {"voltage at PT 300/100, filed with the decimals of its word", "3.12", 3, 1, 1, 2, "1000.2", 3334, ""},
        {"apparent power at large ratios, below half a step", "3.12", 1000, 10000, 1, 25, "1953.9", -1, "0.000"},
        {"apparent power at large ratios, typed to ten thousands", "3.12", 1000, 10000, 1, 25, "1e4", 1, ""},
        {"signed active power at CT 150/5", "3.12", 1, 30, 1, 17, "-0.03", 0xFFFF, ""},
        {"signed active power between steps", "3.12", 1, 30, 1, 17, "-0.05", -1, "-0.060"},
        {"neutral current by the neutral CT", "3.12", 1, 1, 40, 13, "1.01", -1, "1.000"},
        {"neutral current on its step", "3.12", 1, 1, 40, 13, "1.04", 26, ""},
        {"current of the older coding at CT 150/5", "2.10", 1, 30, 1, 7, "50.015", -1, "50.01"},
        {"current of the older coding within the digit", "2.10", 1, 30, 1, 7, "50", 1667, ""},
        {"frequency on its hundredths", "3.12", 1000, 1000, 1, 1, "50.01", 5001, ""},
        {"frequency between its hundredths", "3.12", 1000, 1000, 1, 1, "50.005", -1, "50.00"},
        {"a percentage between its tenths", "3.12", 1000, 1000, 1, 33, "12.34", -1, "12.3"},
        {"a code no quantity names is the plain number", "3.12", 1000, 1000, 1, 0, "14", 14, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Make(2, row.firmware);
        form->PTRatio = row.pt;
        form->CTRatio = row.ct;
        form->NeutralCTRatio = row.neutral;
        const bool from301 = std::string(row.firmware) >= "3.01";
        try {
            EXPECT_EQ(SentDO1Setpoint(row.code, row.text, from301), row.word);
        } catch (const ConversionError& error) {
            EXPECT_LT(row.word, 0) << error.message().toStdString();
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("'%1' is not a value the meter holds for ")
                                                       .arg(QLatin1String(row.text))))
                << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(DornixTNFieldCaption(QStringLiteral("DO1AlarmSetpoint"), from301)))
                << error.message().toStdString();
            EXPECT_TRUE(error.message().endsWith(QStringLiteral(": the nearest is ") + QLatin1String(row.nearest)))
                << error.message().toStdString();
            EXPECT_TRUE(Queue().isEmpty());
        }
    }
}

// A setpoint word the ratios scale shows (and is filed) with the decimals that bring it back where
// the digits of its magnitude stand for another word: 1000.2 V at PT 300/100 shows "1000.2", not
// "1000" (which goes as 999.9 V), and goes back as the meter's word once typed again.
TEST_F(DornixTNWriters, AHeldSetpointShowsTheDecimalsThatBringBackItsWord)
{
    const struct {
        const char* what;
        double pt, ct;
        int code;
        uint16_t word;
        const char* shown;
    } rows[] = {
        {"voltage at PT 300/100 past a thousand", 3, 1, 2, 3334, "1000.2"},
        {"voltage at PT 300/100 shown as it goes", 3, 1, 2, 3333, "999.9"},
        {"voltage at PT 100/120 between the page's tenths", 1.0 / 1.2, 1, 2, 1203, "100.25"},
        {"current at CT 150/5", 1, 30, 10, 3334, "100.02"},
        {"current at CT 150/5 past a thousand", 1, 30, 10, 33334, "1000.02"},
        {"current at CT 100/5", 1, 20, 10, 5003, "100.06"},
        {"current at CT 100/5 as shown", 1, 20, 10, 5005, "100.1"},
        {"active power, signed", 3, 30, 17, 0xFFFF, "-0.090"},
        {"apparent power at large ratios", 1000, 10000, 25, 1, "10000"},
        {"frequency shown as ever", 3, 30, 1, 5012, "50.12"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Make(2, "3.12");
        form->PTRatio = row.pt;
        form->CTRatio = row.ct;
        Words io(17, 0);
        io[10] = uint16_t(row.code), io[12] = row.word;
        form->F03Response(0x1900, io);
        EXPECT_EQ(S().Text("DO1AlarmSetpoint"), QLatin1String(row.shown));
        // Typed again as shown (the setpoint's record forgotten, as a file's import does).
        S().SetText("DO1AlarmSetpoint", QLatin1String(row.shown));
        S().Words.Forget(QStringLiteral("DO1AlarmSetpoint"));
        form->PageQueue.clear();
        form->SendIOSettings();
        const QStringList limits = Queue().filter(QStringLiteral("01,10,19,09"));
        ASSERT_EQ(limits.size(), 1);
        EXPECT_EQ(WordsOf(limits[0])[3], row.word);
    }
}

// An alarm limit on a code no quantity names ("None", a code past the firmware's coding) shows the
// register's number, which goes back as typed; a text that is no integer goes as 0: the empty one
// an older settings file holds, or a setpoint still showing "100.1" when "None" is picked.
TEST_F(DornixTNWriters, ASetpointOfNoQuantityIsItsNumberOrZero)
{
    const struct {
        const char* firmware;
        int code;
        const char* text;
        int word;  // -1: refused
    } rows[] = {
        {"3.12", 0, "", 0},      {"3.12", 0, "100.1", 0}, {"3.12", 52, "abc", 0}, {"3.12", 0, " 42 ", 42},
        {"3.12", 0, "65535", 0xFFFF}, {"3.12", 0, "70000", -1}, {"3.12", 0, "-1", -1},
        {"2.10", 35, "", 0},     {"2.10", 35, "100.1", 0}, {"2.10", 40, "7", 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.firmware) + " code " + std::to_string(row.code) + " '" + row.text + "'");
        Make(2, row.firmware);
        const bool from301 = std::string(row.firmware) >= "3.01";
        try {
            EXPECT_EQ(SentDO1Setpoint(row.code, row.text, from301), row.word);
        } catch (const ConversionError& error) {
            EXPECT_LT(row.word, 0) << error.message().toStdString();
            EXPECT_TRUE(Queue().isEmpty());
        }
    }
}

// A meter whose general block was read and whose digital I/O block (0x1900) has not come (answered
// busy, or its page not shown): the I/O fields hold the window's defaults, and Export files them
// blank, but a value the user typed is filed. Imported into a window whose meter reported the
// block, a blank gives nothing: its values and the meter's words stay, so Send All writes back what
// the meter holds; the typed value replaces the meter's. The general block's fields are filed.
TEST_F(DornixTNWriters, DigitalIOFieldsNotReportedAreFiledBlankAndGiveAWindowNothing)
{
    const char* const io[] = {"DI1Type",      "DI2Type",         "DI3Type",          "DI4Type",      "DIPulseConst",
                              "DO1Type",      "DO2Type",         "DOPulseWidth",     "DO1Output",    "DO2Output",
                              "DOAlarmDelay", "DO1AlarmItems",   "DO1AlarmOperator", "DO1AlarmSetpoint",
                              "DO2AlarmItems", "DO2AlarmOperator", "DO2AlarmSetpoint", "AlarmBacklight", "ROOutput"};
    QList<uint16_t> general(45, 0);
    general[1] = 5, general[0x27] = 5, general[4] = 3;
    general[7] = 1000, general[8] = 1000;  // PT 100.0 / 100.0 V
    general[9] = 100, general[10] = 5;     // CT 100 / 5 A
    const auto meter = [&] {
        auto made = std::make_unique<TFormDornixTNForm>(nullptr, 2);
        made->FormCreate();
        made->FirmwareVersion = QStringLiteral("3.12");
        made->DeviceAddress = 5;
        made->F03Response(0x1000, general);
        return made;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("io.pmt"));
    {
        const auto unread = meter();
        unread->Settings.SetText("DOPulseConst", "7");
        unread->ExportSettings(path, false);
    }
    IniFile file(path);
    const QString section = QStringLiteral("Dornix-TN");
    for (const char* key : io) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(file.valueExists(section, QLatin1String(key)));
        EXPECT_EQ(file.readString(section, QLatin1String(key)), QString()) << "filed blank";
    }
    EXPECT_EQ(file.readString(section, QStringLiteral("DOPulseConst")), QStringLiteral("7"));
    EXPECT_EQ(file.readString(section, QStringLiteral("VoltageWiring")), QStringLiteral("3")) << "the general block's";

    const auto reported = meter();
    QList<uint16_t> words(17, 0);
    words[0] = 0x5, words[1] = 40;          // DI 1 and 3 counting, pulse constant 40
    words[3] = 1, words[4] = 1;             // both outputs alarms
    words[5] = 80, words[6] = 10;           // pulse constant and width
    words[10] = 10, words[11] = 1, words[12] = 5003;  // limit 1 on I A, 100.06 A
    words[13] = 4, words[14] = 2, words[15] = 2000;
    words[16] = 1;
    reported->F03Response(0x1900, words);
    reported->F03Response(0x1912, {1});
    const TDornixTNSettings before = reported->Settings;
    ASSERT_TRUE(reported->ImportSettings(path));
    for (const char* key : io) {
        SCOPED_TRACE(key);
        const QString k = QLatin1String(key);
        EXPECT_EQ(reported->Settings.Value(k), before.Value(k));
        EXPECT_EQ(reported->Settings.Words.Held(k, reported->Settings.Value(k)), before.Words.Held(k, before.Value(k)))
            << "the meter's word kept";
    }
    EXPECT_EQ(reported->Settings.Integer("DI3Type"), 1) << "the meter's, not the default";
    EXPECT_EQ(reported->Settings.Text("DOPulseConst"), QStringLiteral("7"));
}

// "Import and Update" of a file of the older form, whose alarm limit on "None" files its setpoint
// empty, writes every group: the limit goes as 0.
TEST_F(DornixTNWriters, AnOlderFileOfAnEmptySetpointOnNoneWritesEveryGroup)
{
    ASSERT_NO_FATAL_FAILURE(
        ImportOlderFile({{"DO1AlarmItems", "0"}, {"DO1AlarmSetpoint", ""}, {"DO2AlarmItems", "0"}, {"DO2AlarmSetpoint", ""}}));
    prompt.answer(Answer::No).answer(Answer::Yes);  // restart after the mail group only
    try {
        form->SendAllSettings();
    } catch (const ConversionError& error) {
        FAIL() << error.message().toStdString();
    }
    EXPECT_EQ(Shapes(Queue()).size(), 9 + 6 + 38 + 26 + 3 + 8 + 1);
    const QStringList limits = Queue().filter(QStringLiteral("01,10,19,09"));
    ASSERT_EQ(limits.size(), 1);
    EXPECT_EQ(WordsOf(limits[0])[3], 0);
    EXPECT_EQ(WordsOf(limits[0])[6], 0);
}

// A file of the older program holds a setpoint at the end of its register with the digits the page
// shows: 65535 of a voltage at PT 100/100 (6553.5 V) as "6554", and a current a meter of CT 150/5
// showed to tenths near its top (1966.05 A) as "1966.1". "Import and Update" sends both as the
// register's end and goes on with every group after the I/O one; a limit past the end by more than
// the precision it is written to is refused, not cut to the end, and no group after it goes. A
// number in exponent form is judged as the number written out: "6.554e3" goes as "6554" does,
// "1e4" and "7e3" V are refused as "10000" and "7000" are, and so is an alarm delay of "2e7" ms
// (20000000 ms), past the 19660500 ms its register of 300 ms steps ends at.
TEST_F(DornixTNWriters, AFileOfEndWordsShownWithTheirDigitsWritesEveryGroup)
{
    const struct {
        const char* what;
        const char* voltage;  // DO 1, on a voltage
        const char* current;  // DO 2, on a current
        const char* delay;    // ms
        bool goes;
    } rows[] = {
        {"the ends as shown", "6554", "1966.1", "19660500", true},
        {"the ends in exponent form", "6.554e3", "1.9661E3", "1.96605e7", true},
        {"the voltage past its end by more than its precision", "6555", "1966.1", "300", false},
        {"the voltage in exponent form, 10000 written out", "1e4", "1966.1", "300", false},
        {"the voltage in exponent form, 7000 written out", "7e3", "1966.1", "300", false},
        {"the current past its end by more than its precision", "6554", "1966.2", "300", false},
        {"the current in exponent form, 2000 written out", "6554", "2e3", "300", false},
        {"the alarm delay in exponent form, 20000000 written out", "6554", "1966.1", "2e7", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(ImportOlderFile({{"PT1", "100.0"}, {"PT2", "100.0"}, {"CT1", "150"}, {"CT2", "5"},
                                                 {"DO1AlarmItems", "2"}, {"DO1AlarmSetpoint", row.voltage},
                                                 {"DO2AlarmItems", "10"}, {"DO2AlarmSetpoint", row.current},
                                                 {"DOAlarmDelay", row.delay}}));
        if (row.goes)
            prompt.answer(Answer::No).answer(Answer::Yes);  // restart after the mail group only
        else
            prompt.answer(Answer::Ok);  // the refusal
        form->SendAllSettings();
        EXPECT_EQ(prompt.pendingAnswers(), 0);
        const QStringList limits = Queue().filter(QStringLiteral("01,10,19,09"));
        if (!row.goes) {
            EXPECT_TRUE(limits.isEmpty());
            EXPECT_EQ(Shapes(Queue()).size(), 9) << "the general group alone";
            continue;
        }
        EXPECT_EQ(Shapes(Queue()).size(), 9 + 6 + 38 + 26 + 3 + 8 + 1);
        ASSERT_EQ(limits.size(), 1);
        EXPECT_EQ(WordsOf(limits[0])[0], 0xFFFF) << "the alarm delay";
        EXPECT_EQ(WordsOf(limits[0])[3], 0xFFFF);
        EXPECT_EQ(WordsOf(limits[0])[6], 0xFFFF);
    }
}

// A primary or secondary of 0 read from the meter is shown as it is but forms no ratio: that ratio
// is not known (not the one in force before, nor 1), the others stay the meter's.
TEST_F(DornixTNWriters, AZeroPrimaryOrSecondaryLeavesItsRatioNotKnown)
{
    Words block(45, 0);
    block[7] = 4000;  // PT1 400.0 V
    block[8] = 1000;  // PT2 100.0 V
    block[9] = 500;   // CT1 500 A
    block[10] = 5;    // CT2 5 A
    form->F03Response(0x1000, block);
    EXPECT_DOUBLE_EQ(form->PTRatio, 4.0);
    EXPECT_DOUBLE_EQ(form->CTRatio, 100.0);
    block[7] = 0;
    form->F03Response(0x1000, block);
    EXPECT_FALSE(RatioKnown(form->PTRatio));
    EXPECT_DOUBLE_EQ(form->CTRatio, 100.0);
    EXPECT_EQ(form->Format().FormatVoltage(1000), QString());
    EXPECT_FALSE(form->Format().FormatCurrent(1000).isEmpty());
    block[7] = 4000;
    block[10] = 0;
    form->F03Response(0x1000, block);
    EXPECT_DOUBLE_EQ(form->PTRatio, 4.0);
    EXPECT_FALSE(RatioKnown(form->CTRatio));
    block[7] = 0;
    block[9] = 0;
    block[10] = 5;
    form->F03Response(0x1000, block);
    EXPECT_FALSE(RatioKnown(form->PTRatio));
    EXPECT_FALSE(RatioKnown(form->CTRatio));
    EXPECT_EQ(S().Text("PT1"), "0.0");
    EXPECT_EQ(S().Text("CT1"), "0");

    Make(2, "3.12");
    form->F03Response(0x1000, Words(45, 0));
    EXPECT_FALSE(RatioKnown(form->PTRatio)) << "never 1";
    EXPECT_FALSE(RatioKnown(form->CTRatio));
    EXPECT_FALSE(RatioKnown(form->NeutralCTRatio));
}

// An alarm setpoint the meter sent is shown by the ratios it reported, in both register maps:
// blank while one it needs is not reported or formed none (a PT or CT secondary of 0), never a
// former text; decoded once the general block came when the I/O block came first, unless the user
// typed it or changed its item meanwhile. Untouched, it goes back as the meter's word, blank too,
// and the I/O write is not refused for a ratio nothing typed converts by.
TEST_F(DornixTNWriters, ASetpointIsShownByTheRatiosItsMeterReportedWhicheverBlockCameFirst)
{
    const struct {
        const char* what;
        bool ioFirst;
        bool ptZero;
        bool ctZero;
        bool typed = false;  // DO1's setpoint typed and DO2's item changed while the I/O block waited
        bool moment = false; // the I/O block came from a meter before a user's moment
    } rows[] = {
        {"a former meter's I/O block, then this meter's general block", true, false, false, false, true},
        {"the general block first", false, false, false},
        {"the I/O block first", true, false, false},
        {"the I/O block first, typed meanwhile", true, false, false, true},
        {"a PT secondary of 0 first", false, true, false},
        {"a CT secondary of 0 first", false, false, true},
        {"the I/O block before a PT secondary of 0", true, true, false},
        {"the I/O block before a CT secondary of 0, typed meanwhile", true, false, true, true},
        {"the I/O block before both secondaries 0", true, true, true},
    };
    struct Map {
        const char* firmware;
        uint16_t general, generalCount, io, ioCount;
        int pt1, pt2, ct1, ct2;    // words of the general block
        int items[2], setpoint[2]; // words of the I/O block
        const char* write;         // the I/O write holding the setpoints
        int written[2];            // their words in it
    };
    const Map maps[] = {
        {"3.12", 0x1000, 45, 0x1900, 17, 6, 8, 9, 10, {10, 13}, {12, 15}, "01,10,19,09", {3, 6}},
        {"2.01", 0x0100, 20, 0x03C0, 13, 5, 7, 8, 9, {7, 10}, {9, 12}, "01,10,03,C0", {9, 12}},
    };
    const char* const keys[] = {"DO1AlarmSetpoint", "DO2AlarmSetpoint"};
    const char* const items[] = {"DO1AlarmItems", "DO2AlarmItems"};
    for (const unsigned seed : PropertySeeds(98, 4)) {
        std::mt19937 random(seed);
        for (const Map& map : maps) {
            for (const auto& row : rows) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", " + map.firmware + ", " + row.what);
                Make(2, map.firmware);
                form->ForgetMeterReports();  // no general block came from this meter yet
                ReportHardware();
                for (const char* key : keys)
                    S().SetText(key, "45.00");  // a former meter's
                Words general(map.generalCount, 0);
                general[1] = 5;
                if (map.generalCount == 45)
                    general[0x27] = 5;
                const quint32 pt1 = 1000 + random() % 4000000;
                general[map.pt1] = uint16_t(pt1 >> 16), general[map.pt1 + 1] = uint16_t(pt1);
                general[map.pt2] = row.ptZero ? 0 : uint16_t(1000 + random() % 3000);
                general[map.ct1] = uint16_t(5 + random() % 5000);
                general[map.ct2] = row.ctZero ? 0 : uint16_t(1 + random() % 5);
                if (map.generalCount == 45)
                    general[11] = 100, general[12] = 5;  // neutral CT 100/5
                const auto ioBlock = [&] {
                    Words words(map.ioCount, 0);
                    for (int d = 0; d < 2; ++d) {
                        words[map.items[d]] = uint16_t(random() % 56);  // every quantity and codes of none
                        words[map.setpoint[d]] = uint16_t(random() >> 16);
                    }
                    return words;
                };
                Words io = ioBlock();
                DornixTNFormat yardstick = form->Format();
                yardstick.PTRatio = row.ptZero ? NAN : double(pt1) / general[map.pt2];
                yardstick.CTRatio = row.ctZero ? NAN : double(general[map.ct1]) / general[map.ct2];
                yardstick.NeutralCTRatio = map.generalCount == 45 ? 20.0 : 1.0;
                const auto expected = [&](int d) { return yardstick.HeldParameterText(io[map.items[d]], io[map.setpoint[d]]); };

                QString otherItemText;
                if (row.ioFirst)
                    form->F03Response(map.io, io);
                if (row.typed) {
                    S().SetText(keys[0], "12.5");
                    S().SetInteger(items[1], (io[map.items[1]] + 1) % 56);
                    otherItemText = S().Text(keys[1]);
                }
                if (row.moment) {
                    // The former meter's block is never read under this meter's ratios: the
                    // setpoints keep what they showed until this meter's own block comes.
                    form->ForgetMeterReports();
                    ReportHardware();
                    const QString before[] = {S().Text(keys[0]), S().Text(keys[1])};
                    form->F03Response(map.general, general);
                    for (int d = 0; d < 2; ++d)
                        EXPECT_EQ(S().Text(keys[d]), before[d]) << keys[d];
                    io = ioBlock();
                    form->F03Response(map.io, io);
                } else {
                    form->F03Response(map.general, general);
                }
                if (!row.ioFirst)
                    form->F03Response(map.io, io);
                EXPECT_EQ(S().Text(keys[0]), row.typed ? QStringLiteral("12.5") : expected(0));
                EXPECT_EQ(S().Text(keys[1]), row.typed ? otherItemText : expected(1));
                if (row.typed) {
                    form->F03Response(map.io, io);  // read again: the meter's values
                    for (int d = 0; d < 2; ++d)
                        EXPECT_EQ(S().Text(keys[d]), expected(d)) << keys[d];
                }

                form->PageQueue.clear();
                form->SendIOSettings();
                const QStringList writes = Queue().filter(QLatin1String(map.write));
                ASSERT_EQ(writes.size(), 1) << "nothing typed converts by a ratio";
                for (int d = 0; d < 2; ++d)
                    EXPECT_EQ(WordsOf(writes[0])[map.written[d]], io[map.setpoint[d]]) << keys[d];
                EXPECT_EQ(prompt.pendingAnswers(), 0);
                EXPECT_TRUE(prompt.records().isEmpty());
            }
        }
    }
}

TEST_F(DornixTNWriters, SendAllLeavesOutTheMailGroupWhilePasswordsAreNotKnown)
{
    // As after an import at start-up: the file carried no passwords, the module was not read.
    Make(2, "3.12");
    FillTNModel(S(), "9");
    S().SetText("MNet_Password", "");
    S().SetText("MNet_SMTPUserPassword", "");
    prompt.answer(Answer::Ok).answer(Answer::No);  // told first; no restart after the IP group
    form->SendAllSettings();
    ASSERT_EQ(prompt.records().size(), 2);
    EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Warning"));
    EXPECT_TRUE(prompt.records()[0].text.contains(QLatin1String("Net Module 2")));
    EXPECT_EQ(Shapes(Queue()).size(), 9 + 6 + 38 + 26 + 3);

    // Read from the meter, even empty, they are known and the group goes.
    form->F03Response(0x1D0F, QList<uint16_t>(7, 0));
    form->F03Response(0x1D61, QList<uint16_t>(73, 0));
    form->PageQueue.clear();
    prompt.answer(Answer::No).answer(Answer::Yes);
    form->SendAllSettings();
    EXPECT_EQ(Shapes(Queue()).size(), 9 + 6 + 38 + 26 + 3 + 8 + 1);
}

TEST_F(DornixTNWriters, SendAllQueuesEveryGroupOfTheTN)
{
    Make(2, "3.12");
    FillTNModel(S(), "9");
    prompt.answer(Answer::No).answer(Answer::Yes);  // restart after the mail group only
    form->SendAllSettings();
    const QStringList q = Shapes(Queue());
    // General 9, digital I/O 6, time-of-use 38, holidays 26, IP 3, mail 8 and the restart.
    ASSERT_EQ(q.size(), 9 + 6 + 38 + 26 + 3 + 8 + 1);
    EXPECT_EQ(q.mid(0, 3), (QStringList{"1000", "1004", "1025"}));
    EXPECT_EQ(q.mid(9, 2), (QStringList{"1900", "1903"}));
    EXPECT_EQ(q[15], "1120");
    EXPECT_EQ(q[53], "112F");
    EXPECT_EQ(q[64], "F600");
    EXPECT_EQ(Queue()[64].left(5), "01,6A");
    EXPECT_EQ(q.mid(79, 3), (QStringList{"1C03", "1C0E", "r1C03x0D"}));
    EXPECT_EQ(q[82], "1D00");
    EXPECT_EQ(q.last(), "1C02");
    EXPECT_EQ(prompt.pendingAnswers(), 0);
}

}  // namespace
