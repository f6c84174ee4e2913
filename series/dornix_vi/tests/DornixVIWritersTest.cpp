/*
 * These tests check what the settings writers of a form queue for the general, I/O module, alarm
 * and network groups, and how Send All strings the groups together. The fixture's Make builds a
 * form for a model and firmware, reports to it what a connected meter would have told, and fills
 * in valid settings. A test then changes single entries, scripts the answers to the expected
 * prompts, calls a writer and compares PageQueue, as full request texts, as shapes or as words.
 * Some tests also feed acknowledgements or read replies back into the form, because the device
 * address, the ratios and the known passwords depend on them.
 */
#include "DornixVITestSupport.h"
#include "DornixVIWriterTestSupport.h"

#include "foundation/glbMain.h"
#include "device/frmPModbus.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/ChannelAddressCase.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/SecondaryRatioRows.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

const QString kEnergyQuestion = QStringLiteral("Are you sure you want to reset energy?");
// The question about channel 1; the cases that change channel 2 expect the text ChannelWarning(2)
// gives.
const QString kChannelWarning = QStringLiteral(
    "Warning: If you are using the communication channel 1, it will lose the communication connection. Are you "
    "sure you want to continue?");

// Register values as request words.
QString W(std::initializer_list<int> words)
{
    // A comma precedes each byte, so the result can be appended directly to a request's byte
    // count: W({1234}) is ",04,D2". Just the low 16 bits of a number are kept, which turns -500
    // into FE,0C.
    QString text;
    for (int word : words)
        text += QString::asprintf(",%02X,%02X", (word >> 8) & 0xFF, word & 0xFF);
    return text;
}

// Each request as its function, start and register count ("10 109E 2", "03 109E 40").
QString Shape(const QStringList& requests)
{
    // Drops the values and keeps what tells a group's layout: "01,10,10,9E,00,02,..." becomes "10
    // 109E 2". The function and start stay hexadecimal, the count is turned into a decimal number.
    // A request needs at least its six head fields.
    QStringList parts;
    for (const QString& r : requests) {
        const QStringList b = r.split(u',');
        parts << b[1] + u' ' + b[2] + b[3] + u' ' + QString::number(b[4].toInt(nullptr, 16) * 256 + b[5].toInt(nullptr, 16));
    }
    return parts.join(QStringLiteral(" | "));
}

// A frame that records the settings paths it is asked to select.
class PathFrame : public ViRecordingFrame {
public:
    using ViRecordingFrame::ViRecordingFrame;
    // Send All selects a page when a group fails, so an empty list shows that the tree was left
    // alone.
    void SelectSettingsPath(const QString& path) override { selected << path; }
    QStringList selected;
};

// Holds a connection and a form without a running line. Replies are handed to the form by calling
// F03Response and F10Response directly, which lets a test choose their order.
class DornixVIWritersTest : public ::testing::Test {
protected:
    void SetUp() override { Make(0, "3.01"); }

    // Builds the form anew and brings it to the state of one whose meter has been read: firmware,
    // energy type, ratios and curves known, settings valid, queue empty. Tests call it again for
    // each case, so nothing typed or queued in one case reaches the next.
    void Make(int model, const char* firmware, bool network = false)
    {
        // The old form holds a raw pointer to the old connection, so it has to go before the next
        // line replaces that connection.
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        connection->IsNetwork = network;
        // The factory hands the form a PathFrame, and the cast in Frame() depends on that.
        form = std::make_unique<F>(nullptr, model,
                                   [](TFormDeviceLogic* owner) -> TFormDeviceUI* { return new PathFrame(owner); });
        form->FormCreate();
        // The address the settings below write: a group write moves nothing unless a test says so.
        form->DeviceAddress = 5;
        form->Connection = connection.get();
        // The firmware has to be set before the layout flag, which FirmwareBelow works out from
        // it.
        form->FirmwareVersion = QString::fromLatin1(firmware);
        form->OldFirmwareLayout = form->FirmwareBelow("2.10");
        // The meter's general block was read: its energies count tenths.
        ReportEnergyReadingType(*form, 0);
        // Alarm setpoints and analog output curves convert by the PT and CT ratios, so the ratios
        // must be known before a test sends one of those groups.
        ReportRatios(*form);
        // Whatever the setup queued is dropped here, so the comparisons of the whole queue see
        // just the requests of the writer under test.
        form->PageQueue.clear();
        FillGeneral();
        FillModules();
        FillModuleAndTOUSettings(form->Settings);
        form->AnalogOutputCurvesKnown = true;  // as after the I/O page's read
    }

    void Text(const char* key, const char* value) { form->Settings.SetText(QLatin1String(key), QLatin1String(value)); }
    void Choice(const char* key, int value) { form->Settings.SetChoice(QLatin1String(key), value); }
    void Flag(const char* key, bool value) { form->Settings.SetFlag(QLatin1String(key), value); }
    // This overload takes keys that are assembled at run time, such as those of the module and
    // alarm loops.
    void Text(const QString& key, const char* value) { form->Settings.SetText(key, QLatin1String(value)); }

    // The expected request words in the tests below are these entries in register form, so a
    // changed value here has to be changed there too.
    void FillGeneral()
    {
        Text("Password", "1234");
        Text("Address", "5");
        Text("Baudrate", "9600");
        Choice("Parity1", 3);
        Choice("Parity2", 1);
        Choice("VoltageWiring", 1);
        Choice("CurrentWiring", 2);
        // PT1 is written in tenths as two words: 10000.5 becomes 100005, which is 1 * 65536 +
        // 34469.
        Text("PT1", "10000.5");
        Text("PT2", "100");
        Text("CT1", "200");
        Text("CT2", "5");
        Text("DOPulseConstP", "1000");
        Text("DOPulseConstQ", "2000");
        Text("BacklightTime", "3");
        Text("DemandPeriod", "15");
        // This choice is raised by one and written as 2, up to the firmwares that take
        // DemandAlgorithmic in its place.
        Choice("DemandCalculationMethod", 1);
        Choice("IbDirection", 1);
        Choice("VARPFConvention", 1);
        Choice("EnergyMode", 1);
        Choice("PowerQCalculationMethod", 1);
        Choice("ModuleSOEEnabled", 1);
        Choice("RTReadingFlag", 1);
        Text("Baudrate2", "19200");
        Text("Address2", "7");
        Choice("Protocol2", 2);
        // The two seals set here travel as bits of one word, which comes to 9.
        Flag("SealsCommCh1", true);
        Flag("SealsDICounters", true);
        // Written as it stands from firmware 3.60 on, together with the sub-interval after it;
        // below that the entry plays no part.
        Choice("DemandAlgorithmic", 3);
        Text("DemandSubCycle", "5");
        Choice("LoadPercentage", 1);
        // The rated load and the percentage choice appear in the requests tested with firmware
        // 3.67 and 5.01, not in those with 3.60.
        Text("RatedLoadWatt", "5000");
    }

    // Every integer text of both module groups holds a number; the curves are zero.
    void FillModules()
    {
        // In these keys the digit after M is the kind of module and the next one its position, so
        // M21 is kind 2 in slot 1. The three kinds have different fields, which is why each loop
        // names its own kinds.
        for (int position : {1, 2}) {
            for (int kind : {1, 2, 3})
                Text(QStringLiteral("M%1%2_DIPulseConst").arg(kind).arg(position), "1");
            for (int kind : {1, 3})
                Text(QStringLiteral("M%1%2_ROMomentaryOnTime").arg(kind).arg(position), "500");
            Text(QStringLiteral("M2%1_DOPulseWidth").arg(position), "80");
            for (int ao : {1, 2})
                for (int point = 1; point <= 4; ++point) {
                    Text(QStringLiteral("M2%1_AO%2InputPoint%3").arg(position).arg(ao).arg(point), "0");
                    Text(QStringLiteral("M2%1_AO%2OutputPoint%3").arg(position).arg(ao).arg(point), "0");
                }
        }
        // A rule that is not enabled is still written with its setpoint and delay, and a text
        // without a number would refuse the group, so all sixteen need one.
        for (int rule = 1; rule <= 16; ++rule) {
            Text(QStringLiteral("AlarmRule%1TargetValue").arg(rule), "0");
            Text(QStringLiteral("AlarmRule%1Delay").arg(rule), "0");
        }
        // Empty data logs and custom-read map.
        Text("CustomRead_BytesUsed", "0");
        for (int log = 1; log <= 3; ++log)
            for (const char* field : {"Registers", "Sectors", "Interval"})
                Text(QStringLiteral("Log%1_").arg(log) + QLatin1String(field), "0");
    }

    // Valid because Make installs a PathFrame as the form's frame.
    PathFrame* Frame() const { return static_cast<PathFrame*>(form->UIFrame); }

    PinnedLocale locale;
    // Declared before the form so that the form, which points to the connection, is destroyed
    // first.
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<F> form;
};

// --- general ---------------------------------------------------------------------------------

// The 29 words from 0x1000 of the settings above, with the energy mode and energy type given.
QString MainBlockWords(int energyMode, int energyType)
{
    // The position in this list is the offset from 0x1000. The words 1 and 34469 at offsets 5 and
    // 6 are PT1 in tenths, 1000 is PT2 as 100.0, the energy mode stands at offset 0x17 and the
    // energy type at 0x19.
    return W({1234, 5, 9600, 1, 2, 1, 34469, 1000, 200, 5, 1000, 2000, 3, 15, 2, 0, 0, 0, 0, 1, 0, 1, 0, energyMode, 1,
              energyType, 0, 1, 0});
}

TEST_F(DornixVIWritersTest, GeneralBelow221WritesTheBlockAt1000AndItsNeighbours)
{
    // Firmwares below 2.21 share the main block and differ in what follows. The second baud rate
    // at 0x102F comes with 2.10, and the parity registers at 0x0FFF and 0x1030 are written here by
    // model 1 but not by model 0.
    const struct {
        int model;
        const char* firmware;
        QStringList tail;  // after the main block, its read and the real-time flag
    } cases[] = {
        {0, "1.40", {}},
        {1, "1.90", {}},  // old layout: no parity registers
        {0, "2.10", {"01,10,10,2F,00,01,02" + W({19200}), "01,03,10,2F,00,01"}},
        {1, "2.10",
         {"01,10,10,2F,00,01,02" + W({19200}), "01,03,10,2F,00,01", "01,10,0F,FF,00,01,02" + W({3}), "01,03,0F,FF,00,01",
          "01,10,10,30,00,01,02" + W({1}), "01,03,10,30,00,01"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        Make(c.model, c.firmware);
        ScriptedPrompt prompt;
        EXPECT_TRUE(form->SendGeneralSettings());
        // 0x1D = 29 registers make 0x3A = 58 bytes. The block is read back at once, before the
        // real-time flag at 0x101D is written.
        const QStringList expected = QStringList{"01,10,10,00,00,1D,3A" + MainBlockWords(1, 0), "01,03,10,00,00,1D",
                                                 "01,10,10,1D,00,01,02" + W({1}), "01,03,10,1D,00,01"}
            + c.tail;
        EXPECT_EQ(form->PageQueue, expected);
        EXPECT_EQ(form->PendingAddress, 5);
    }
}

TEST_F(DornixVIWritersTest, OnlyTheAcknowledgedBlockCarryingTheAddressMovesTheDevice)
{
    // The address register 0x1001 lies inside a different write depending on the firmware: the
    // block may start at 0x1000, at 0x0FFF with the parity in front, or at 0x0FFE with protocol
    // and parity in front.
    const struct {
        int model;
        const char* firmware;
        uint16_t moving;  // the one write whose acknowledgement moves the device
    } cases[] = {
        {0, "1.40", 0x1000}, {1, "2.10", 0x1000}, {1, "2.21", 0x0FFF}, {0, "3.01", 0x0FFE}, {0, "3.67", 0x0FFE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        Make(c.model, c.firmware);
        // The present address must differ from the typed 5, otherwise a move could not be seen.
        form->DeviceAddress = 3;
        ScriptedPrompt prompt;
        // The warning about channel 1 is asked from firmware 3.01 on. The versions are compared as
        // text, which orders these rows correctly because each has one digit before the point.
        if (QLatin1String(c.firmware) >= QLatin1String("3.01"))
            prompt.answer(Answer::Yes, kChannelWarning);
        ASSERT_TRUE(form->SendGeneralSettings());
        ASSERT_EQ(form->PendingAddress, 5);
        // Every write of the group acknowledged in turn, as the meter answers them; the parity
        // write at 0FFF of "2.10" and the blocks behind the address leave the device alone.
        const QStringList queued = form->PageQueue;
        QList<uint16_t> moved;
        for (const QString& request : queued) {
            const QStringList b = request.split(u',');
            if (b[1] != QLatin1String("10"))
                continue;
            // Set back before each acknowledgement, so that a write is judged by itself and not by
            // a move an earlier one caused.
            form->DeviceAddress = 3;
            // A move makes the form hold its requests; releasing them first keeps that state from
            // carrying over to the next acknowledgement.
            form->ReleaseHeldRequests();
            form->F10Response(uint16_t((b[2] + b[3]).toInt(nullptr, 16)), uint16_t((b[4] + b[5]).toInt(nullptr, 16)));
            if (form->DeviceAddress == 5) {
                moved << uint16_t((b[2] + b[3]).toInt(nullptr, 16));
                EXPECT_TRUE(form->HoldingRequests());  // the read-backs wait for the meter's pause
            }
        }
        // Exactly one write may move the device, and it must be the one named in the row.
        EXPECT_EQ(moved, QList<uint16_t>{c.moving});
    }
}

TEST_F(DornixVIWritersTest, General221WritesThirtyWordsFrom0FFFWithoutTheEnergyReset)
{
    Make(1, "2.21");
    ScriptedPrompt prompt;
    EXPECT_TRUE(form->SendGeneralSettings());
    // The parity word and the 29 words of the main block go out as one write of 0x1E = 30
    // registers. The energy mode is sent as 0 although the settings hold 1. The reads come after
    // it as separate requests for 0x0FFF and for the 29 registers at 0x1000.
    const QStringList expected = {"01,10,0F,FF,00,1E,3C" + W({3}) + MainBlockWords(0, 0),
                                  "01,03,0F,FF,00,01",
                                  "01,03,10,00,00,1D",
                                  "01,10,10,1D,00,01,02" + W({1}),
                                  "01,03,10,1D,00,01",
                                  "01,10,10,2F,00,02,04" + W({19200, 1}),
                                  "01,03,10,2F,00,01",
                                  "01,03,10,30,00,01"};
    EXPECT_EQ(form->PageQueue, expected);
    EXPECT_EQ(form->PendingAddress, 5);
}

TEST_F(DornixVIWritersTest, GeneralFrom301WritesBlockByBlock)
{
    ScriptedPrompt prompt;
    EXPECT_TRUE(form->SendGeneralSettings());
    // The blocks leave out the registers 0x100F to 0x1011, 0x101A and 0x101C, which this
    // firmware's writer does not touch. The first block carries protocol, parity, password,
    // address and baud rate in that order, and the writes come before the reads.
    const QStringList expected = {
        "01,10,0F,FE,00,05,0A" + W({0, 3, 1234, 5, 9600}),
        "01,10,10,03,00,09,12" + W({1, 2, 1, 34469, 1000, 200, 5, 1000, 2000}),
        "01,10,10,0C,00,01,02" + W({3}),
        "01,10,10,0D,00,02,04" + W({15, 2}),
        "01,10,10,12,00,08,10" + W({0, 1, 0, 1, 0, 1, 1, 0}),
        "01,10,10,1B,00,01,02" + W({1}),
        "01,10,10,1D,00,02,04" + W({1, 9}),
        "01,10,10,2F,00,03,06" + W({19200, 1, 7}),
        "01,10,10,38,00,01,02" + W({2}),
        "01,03,0F,FD,00,03",
        "01,03,10,00,00,1D",
        "01,03,10,1D,00,03",
        "01,03,10,2F,00,04",
        "01,03,10,38,00,01",
    };
    EXPECT_EQ(form->PageQueue, expected);
    EXPECT_EQ(form->PendingAddress, 5);
}

TEST_F(DornixVIWritersTest, GeneralFrom301FollowsANewChannelOneAddressAfterTheWarning)
{
    // A changed Modbus address on channel 1 is asked about unless the meter reported another
    // address for that channel, because then the program must be talking through channel 2. An
    // address not reported yet (0) counts as possibly the one in use.
    const struct {
        const char* name;
        int protocol;
        const char* address;
        int meterAddress;     // channel 1 as the meter reported it (0: not read)
        QList<Answer> answers;  // to the channel warning
        bool queued;
        // The address the form will follow. The test places 9 there beforehand, so 9 after the
        // call means that a refused or declined send did not touch it.
        int pending;
    } cases[] = {
        {"new address, Yes", 0, "5", 3, {Answer::Yes}, true, 5},
        {"new address, meter not read yet", 0, "5", 0, {Answer::Yes}, true, 5},
        {"new address, No", 0, "5", 3, {Answer::No}, false, 9},
        {"the present address", 0, "3", 3, {}, true, 3},
        {"talking through channel 2", 0, "5", 8, {}, true, 3},
        {"DNP 3 on channel 1", 1, "300", 3, {Answer::Yes}, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(0, "3.01");
        Choice("Protocol", c.protocol);
        Text("Address", c.address);
        // Channel 2 keeps the present address here.
        Text("Address2", "3");
        // The address in use now; rows whose new address is not to be followed expect it as the
        // pending one.
        form->DeviceAddress = 3;
        form->Meter.MeterAddress = c.meterAddress;
        form->PendingAddress = 9;
        ScriptedPrompt prompt;
        for (Answer answer : c.answers)
            prompt.answer(answer, kChannelWarning);
        // Answering No is a decision and not a failure, so the send returns true although nothing
        // was queued.
        EXPECT_TRUE(form->SendGeneralSettings());
        EXPECT_EQ(!form->PageQueue.isEmpty(), c.queued);
        EXPECT_EQ(form->PendingAddress, c.pending);
    }
}

TEST_F(DornixVIWritersTest, GeneralFrom301FollowsANewChannelTwoAddressAfterTheWarning)
{
    // The numbers are the addresses the meter reported for channels 1 and 2, the texts the
    // addresses typed for them, followed by the answers, whether the group goes, and the pending
    // address.
    const ChannelAddressCase cases[] = {
        // Channel 1 answers at another address: this program talks through channel 2.
        {"through channel 2, new address, Yes", 8, 3, "8", "6", {Answer::Yes}, true, 6},
        {"through channel 2, channel 2 not read yet", 8, 0, "8", "6", {Answer::Yes}, true, 6},
        {"through channel 2, new address, No", 8, 3, "8", "6", {Answer::No}, false, 9},
        {"through channel 2, the present address", 8, 3, "8", "3", {}, true, 3},
        {"through channel 2, a new channel-1 address", 8, 3, "5", "3", {}, true, 3},
        // Both channels at the present address: the channel in use cannot be told.
        {"both channels, channel 2 changed, Yes", 3, 3, "3", "6", {Answer::Yes}, true, 3},
        {"both channels, channel 2 changed, No", 3, 3, "3", "6", {Answer::No}, false, 9},
        {"channel 2 at another address", 3, 4, "3", "6", {}, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(0, "3.01");
        Text("Address", c.address);
        Text("Address2", c.address2);
        form->DeviceAddress = 3;
        form->Meter.MeterAddress = c.meterAddress;
        form->Meter.MeterAddress2 = c.meterAddress2;
        // With 9 as a marker, a declined change is told apart from an accepted one that keeps the
        // present address 3.
        form->PendingAddress = 9;
        ScriptedPrompt prompt;
        for (Answer answer : c.answers)
            prompt.answer(answer, ChannelWarning(2));
        EXPECT_TRUE(form->SendGeneralSettings());
        EXPECT_EQ(!form->PageQueue.isEmpty(), c.queued);
        EXPECT_EQ(form->PendingAddress, c.pending);
        // When both channels report the present address the question is asked but the form stays
        // at 3, since it cannot know that it talks through channel 2.
        EXPECT_EQ(prompt.records().size(), c.answers.size()) << "asked only when channel 2 may be the one in use";
    }
}

TEST_F(DornixVIWritersTest, AFollowedChannelTwoAddressMovesTheDeviceWithItsOwnBlock)
{
    // Channel 1 keeps its reported address 8 while channel 2 moves from 3, where the form is
    // talking, to 6.
    Text("Address", "8");
    Text("Address2", "6");
    form->DeviceAddress = 3;
    form->Meter.MeterAddress = 8;
    form->Meter.MeterAddress2 = 3;
    ScriptedPrompt prompt;
    prompt.answer(Answer::Yes);
    ASSERT_TRUE(form->SendGeneralSettings());
    QList<uint16_t> moved;
    // The loop runs over a copy, because the acknowledgements inside it act on the form that owns
    // the queue.
    for (const QString& request : QStringList(form->PageQueue)) {
        const QStringList b = request.split(u',');
        if (b[1] != QLatin1String("10"))
            continue;
        // The address is not set back between writes here, so a change is counted only at the
        // write that causes it.
        const uint8_t before = form->DeviceAddress;
        form->ReleaseHeldRequests();
        form->F10Response(uint16_t((b[2] + b[3]).toInt(nullptr, 16)), uint16_t((b[4] + b[5]).toInt(nullptr, 16)));
        if (form->DeviceAddress != before)
            moved << uint16_t((b[2] + b[3]).toInt(nullptr, 16));
    }
    // Channel 2's address is the third word of the block at 0x102F, after its baud rate and
    // parity.
    EXPECT_EQ(moved, QList<uint16_t>{0x102F}) << "channel 1's block leaves the device where it is";
    EXPECT_EQ(form->DeviceAddress, 6);
    // The mark is for one move: it must be gone afterwards, so that later acknowledgements are not
    // taken for channel 2's.
    EXPECT_FALSE(form->FollowsChannel2);
    // A later write of the password block pauses as before.
    form->ReleaseHeldRequests();
    form->F10Response(0x1000, 1);
    EXPECT_TRUE(form->HoldingRequests());
}

TEST_F(DornixVIWritersTest, GeneralLaterFirmwaresChangeDemandLoadAndWiring)
{
    // Firmware 3.60 adds the demand sub-interval at 0x1020, in the middle of the group, and 3.67
    // the load pair at 0x102C at its end. The rows for 5.01 look at the wiring alone and carry no
    // shape.
    const struct {
        const char* firmware;
        int wiring;
        const char* shape;
        int wiringWord;
    } cases[] = {
        {"3.60", 3,
         "10 0FFE 5 | 10 1003 9 | 10 100C 1 | 10 100D 2 | 10 1020 1 | 03 1020 1 | 10 1012 8 | 10 101B 1 | 10 101D 2 | "
         "10 102F 3 | 10 1038 1 | 03 0FFD 3 | 03 1000 29 | 03 101D 3 | 03 102F 4 | 03 1038 1",
         3},
        {"3.67", 3,
         "10 0FFE 5 | 10 1003 9 | 10 100C 1 | 10 100D 2 | 10 1020 1 | 03 1020 1 | 10 1012 8 | 10 101B 1 | 10 101D 2 | "
         "10 102F 3 | 10 1038 1 | 03 0FFD 3 | 03 1000 29 | 03 101D 3 | 03 102F 4 | 03 1038 1 | 10 102C 2 | 03 102C 2",
         3},
        {"5.01", 4, nullptr, 4},
        {"5.01", 3, nullptr, 3},
        {"5.01", 2, nullptr, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        Make(0, c.firmware);
        Choice("VoltageWiring", c.wiring);
        ScriptedPrompt prompt;
        EXPECT_TRUE(form->SendGeneralSettings());
        if (c.shape) {
            EXPECT_EQ(Shape(form->PageQueue), QString::fromLatin1(c.shape));
        }
        // The second request starts at 0x1003, the voltage wiring, and the choice is written there
        // unchanged.
        EXPECT_EQ(WordsOf(form->PageQueue[1]).value(0), c.wiringWord);
    }
    // From "3.60" the demand type is the algorithm itself, and the sub-interval and load follow.
    EXPECT_EQ(WordsOf(form->PageQueue[3]), (QList<int>{15, 3}));
    // The form left over from the loop has firmware 5.01, and its requests stand at the same
    // places as in the 3.67 shape: the sub-interval is the fifth request and the load pair the
    // seventeenth.
    EXPECT_EQ(form->PageQueue[4], "01,10,10,20,00,01,02" + W({5}));
    EXPECT_EQ(form->PageQueue[16], "01,10,10,2C,00,02,04" + W({5000, 1}));
}

TEST_F(DornixVIWritersTest, GeneralAddressChecks)
{
    // The rules differ by protocol. With DNP 3 (protocol 1) the address 0 and 300 pass and 65535
    // does not; with Modbus 0 and 300 are refused. Channel 2's address is checked from firmware
    // 3.01 on, where 248 is refused.
    const struct {
        const char* name;
        const char* firmware;
        int protocol;
        const char* address;
        const char* address2;
        QList<Answer> answers;  // to the channel warning
        bool queued;
        const char* field = "";  // the address field a refusal names
    } cases[] = {
        {"DNP 3 address after Yes", "3.01", 1, "300", "7", {Answer::Yes}, true},
        {"DNP 3 address 0", "3.01", 1, "0", "7", {Answer::Yes}, true},
        {"DNP 3 warning answered No", "3.01", 1, "300", "7", {Answer::No}, false},
        {"DNP 3 address too high", "3.01", 1, "65535", "7", {}, false, "Communication Channel 1, Address"},
        {"Modbus address 300", "3.01", 0, "300", "7", {}, false, "Communication Channel 1, Address"},
        {"Modbus address 0", "1.40", 0, "0", "7", {}, false, "Communication, Address"},
        {"channel 2 address", "3.01", 0, "5", "248", {}, false, "Communication Channel 2, Address"},
        {"channel 2 unchecked before 3.01", "2.21", 0, "5", "248", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(0, c.firmware);
        Choice("Protocol", c.protocol);
        Text("Address", c.address);
        Text("Address2", c.address2);
        form->PendingAddress = 9;
        ScriptedPrompt prompt;
        for (Answer answer : c.answers)
            prompt.answer(answer, kChannelWarning);
        // A send that queues nothing without a scripted answer is a refused address; with an
        // answer it is the user's No to the warning. Just the first shows the message naming the
        // field.
        const bool refused = !c.queued && c.answers.isEmpty();
        if (refused)
            prompt.answer(Answer::Ok, QStringLiteral("Invalid device address for ") + QLatin1String(c.field));
        // A refused address also returns true, which is why Send All goes on to the next group
        // after one.
        EXPECT_TRUE(form->SendGeneralSettings());
        EXPECT_EQ(!form->PageQueue.isEmpty(), c.queued);
        if (refused) {
            EXPECT_EQ(prompt.records().value(0).caption, QStringLiteral("Prompt"));
            EXPECT_EQ(prompt.records().value(0).icon, UserPrompt::Icon::Information);
        }
        if (!c.queued) {
            // A refused or declined send must leave the pending address alone, or a later
            // acknowledgement could move the form to an address that was not written.
            EXPECT_EQ(form->PendingAddress, 9);
        }
    }
    Make(0, "3.01");
    Choice("Protocol", 1);
    Text("Address", "300");
    ScriptedPrompt prompt;
    prompt.answer(Answer::Yes, kChannelWarning);
    form->SendGeneralSettings();
    // The first word is protocol 1 and the fourth the DNP address 300, which as a full register
    // word does not have to fit the Modbus range.
    EXPECT_EQ(form->PageQueue.value(0), "01,10,0F,FE,00,05,0A" + W({1, 3, 1234, 300, 9600}));
}

TEST_F(DornixVIWritersTest, GeneralAsksBeforeAnotherEnergyTypeResetsTheEnergies)
{
    for (Answer answer : {Answer::No, Answer::Yes}) {
        Make(0, "1.40");
        // The setup reported energy type 0, so choosing 1 is a change and brings up the question.
        Choice("EnergyReadingType", 1);
        ScriptedPrompt prompt;
        prompt.answer(answer, kEnergyQuestion);
        EXPECT_TRUE(form->SendGeneralSettings());
        // No does not cancel the group. It goes out with type 0, the one the meter holds, and so
        // resets no energies.
        const int type = answer == Answer::Yes ? 1 : 0;
        EXPECT_EQ(WordsOf(form->PageQueue[0]).value(0x19), type);
        EXPECT_TRUE(form->PageQueue.contains(QStringLiteral("01,03,10,00,00,1D"))) << "the type the meter then holds is read";
    }
    // The same type asks nothing.
    Make(0, "3.01");
    // The reported type has to match the choice for the question to be skipped; the script is
    // empty, so no prompt is expected.
    ReportEnergyReadingType(*form, 1);
    Choice("EnergyReadingType", 1);
    ScriptedPrompt prompt;
    EXPECT_TRUE(form->SendGeneralSettings());
    // The fifth request starts at 0x1012, which puts the energy type of 0x1019 at its offset 7.
    EXPECT_EQ(WordsOf(form->PageQueue[4]).value(7), 1);
}

TEST_F(DornixVIWritersTest, GeneralOverTheNetworkWritesTheMetersOwnPassword)
{
    Make(0, "3.01", true);
    // The meter's password "0042" goes out as the number 42, and the 9999 typed on the page is
    // ignored.
    form->MeterPassword = QStringLiteral("0042");
    Text("Password", "9999");
    ScriptedPrompt prompt;
    EXPECT_TRUE(form->SendGeneralSettings());
    EXPECT_EQ(WordsOf(form->PageQueue[0]).value(2), 42);

    // Before the meter's general block was read there is no password to write: the write waits
    // for it, with no energy question before it.
    Make(0, "3.01", true);
    // The new form has no meter password. The energy type is changed as well, to show that the
    // missing password is noticed before that question would be asked.
    Choice("EnergyReadingType", 1);
    ScriptedPrompt failing;
    // The second argument is false because the connection is not polling, so the text does not
    // promise that the password is on its way.
    failing.answer(Answer::Ok, TFormDeviceLogic::NotReportedText(TFormDeviceLogic::PasswordWaitedFor(), false));
    EXPECT_FALSE(form->SendGeneralSettings());
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(failing.captions(), QStringList{QStringLiteral("General Settings")});
}

TEST_F(DornixVIWritersTest, GeneralTextWithoutANumberQueuesNothing)
{
    // The three firmwares use different layouts, the single block and the two kinds of
    // block-by-block writing, and in each of them a bad text must be found before the first
    // request is queued.
    for (const char* firmware : {"1.40", "3.01", "3.67"}) {
        for (const char* key : {"CT1", "PT1", "Baudrate", "Password", "DemandPeriod"}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(firmware, key).toStdString());
            Make(0, firmware);
            Text(key, "abc");
            form->PendingAddress = 9;
            ScriptedPrompt prompt;
            prompt.answer(Answer::Ok);
            EXPECT_FALSE(form->SendGeneralSettings());
            EXPECT_TRUE(form->PageQueue.isEmpty());
            // The marker 9 shows that the failing send did not set a new pending address either.
            EXPECT_EQ(form->PendingAddress, 9);
        }
    }
    // A field the firmware does not write is not read.
    Make(0, "3.01");
    // The rated load is not among the registers firmware 3.01 writes, so a text without a number
    // there does no harm.
    Text("RatedLoadWatt", "abc");
    ScriptedPrompt prompt;
    EXPECT_TRUE(form->SendGeneralSettings());
}

// --- I/O modules -------------------------------------------------------------------------------

TEST_F(DornixVIWritersTest, IOModuleLayoutsByFirmware)
{
    // Below 1.40 the slot's settings go as two writes that skip the register at offset 11. From
    // 1.40 they are one block of 18, and from 3.01 seven blocks that add up to the same 18
    // registers, plus the curves. The second slot lies 0x12 = 18 registers after the first. The
    // reads cover both slots at once.
    const struct {
        const char* firmware;
        int group;
        const char* shape;
    } cases[] = {
        {"1.39", 0, "10 109E 11 | 10 10AA 5 | 10 10C2 2 | 03 109E 40"},
        {"1.40", 0, "10 109E 18 | 10 10C2 2 | 03 109E 40"},
        {"3.01", 0,
         "10 109E 2 | 10 10A0 3 | 10 10A3 2 | 10 10A5 4 | 10 10A9 1 | 10 10AA 2 | 10 10AC 4 | 10 10C2 2 | 10 10D0 18 | "
         "03 109E 40 | 03 10D0 36"},
        {"1.39", 1, "10 10B0 11 | 10 10BC 5 | 10 10C4 2 | 03 109E 40"},
        {"1.40", 1, "10 10B0 18 | 10 10C4 2 | 03 109E 40"},
        {"3.01", 1,
         "10 10B0 2 | 10 10B2 3 | 10 10B5 2 | 10 10B7 4 | 10 10BB 1 | 10 10BC 2 | 10 10BE 4 | 10 10C4 2 | 10 10E2 18 | "
         "03 109E 40 | 03 10D0 36"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 group %2").arg(c.firmware).arg(c.group + 1).toStdString());
        Make(0, c.firmware);
        ScriptedPrompt prompt;
        EXPECT_TRUE(c.group == 0 ? form->SendIOModule1Settings() : form->SendIOModule2Settings());
        EXPECT_EQ(Shape(form->PageQueue), QString::fromLatin1(c.shape));
    }
}

TEST_F(DornixVIWritersTest, IOModuleWordsInRegisterOrder)
{
    // With firmware 1.40 the settings of the slot are one request, so the order of its words can
    // be compared as a whole.
    Make(0, "1.40");
    // The input types of a module are bits of one word: inputs 1 and 6 give 0x01 + 0x20 = 0x21.
    // Input 4 of M21 gives 0x08 and input 2 of M31 gives 0x02.
    Choice("M11_DI1Type", 1);
    Choice("M11_DI6Type", 1);
    Text("M11_DIPulseConst", "10");
    Choice("M11_ROType", 1);
    Choice("M11_ROOutput", 1);
    // A unit after the number is allowed in this field, and 250 is what goes out.
    Text("M11_ROMomentaryOnTime", "250 ms");
    Choice("M21_DI4Type", 1);
    Text("M21_DIPulseConst", "20");
    Choice("M21_DOType", 1);
    Text("M21_DOPulseWidth", "80");
    Choice("M21_DO1Output", 2);
    Choice("M21_DO2Output", 4);
    Choice("M21_AOType", 3);
    Choice("M31_DI2Type", 1);
    Text("M31_DIPulseConst", "30");
    Choice("M31_ROType", 1);
    Choice("M31_ROOutput", 0);
    Text("M31_ROMomentaryOnTime", "600");
    Choice("M31_AIType", 2);
    Choice("M21_AO1Object", 17);
    Choice("M21_AO2Object", 29);
    ScriptedPrompt prompt;
    ASSERT_TRUE(form->SendIOModule1Settings());
    // The words run through the three kinds in turn: inputs, pulse constant and relay of M11, then
    // inputs, pulse constant, pulse outputs and analog type of M21, then inputs, pulse constant,
    // relay and analog input type of M31.
    EXPECT_EQ(form->PageQueue.value(0),
              "01,10,10,9E,00,12,24" + W({0x21, 10, 1, 1, 250, 0x08, 20, 1, 80, 2, 4, 3, 0x02, 30, 1, 0, 600, 2}));
    // The parameters of the two analog outputs are not part of the 18 words but follow as a write
    // of their own.
    EXPECT_EQ(form->PageQueue.value(1), "01,10,10,C2,00,02,04" + W({17, 29}));
}

TEST_F(DornixVIWritersTest, IOModuleCurvesInTheirParametersUnits)
{
    // With a PT ratio of 100 the typed 23050 V is 230.5 V on the secondary side, which the
    // register holds in tenths as 2305.
    form->Meter.PtRatio = 100;
    Choice("M21_AOType", 1);
    Choice("M21_AO1Object", 1);  // Volts AN
    // Slopes are counted from 1 in the meter, so choice 2 is written as 3 and an untouched choice
    // 0 as 1.
    Choice("M21_AO1Slope", 2);
    Text("M21_AO1InputPoint4", "23050 V");
    Text("M21_AO1OutputPoint4", "20 mA");
    Choice("M22_AOType", 2);
    Choice("M22_AO2Object", 29);  // power factor total
    // A power factor is converted by no ratio and is written in thousandths: -0.5 becomes -500.
    Text("M22_AO2InputPoint1", "-0.5");
    Text("M22_AO2OutputPoint1", "5");
    ScriptedPrompt prompt;
    ASSERT_TRUE(form->SendIOModule1Settings());
    // An output takes nine words: the slope, four input points, four output points. Point 4 is
    // therefore at offsets 4 and 8, and the second output starts at offset 9. 20 mA comes out as
    // 4096.
    EXPECT_EQ(form->PageQueue.value(8), "01,10,10,D0,00,12,24" + W({3, 0, 0, 0, 2305, 0, 0, 0, 4096, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Cleared so that the ninth request below is counted within the second slot's group.
    form->PageQueue.clear();
    ASSERT_TRUE(form->SendIOModule2Settings());
    // For output 2 of this slot, point 1 is at offsets 10 and 14. The output text "5" under analog
    // type 2 gives the same 4096 that 20 mA gives under type 1.
    EXPECT_EQ(form->PageQueue.value(8), "01,10,10,E2,00,12,24" + W({1, 0, 0, 0, 0, 0, 0, 0, 0, 1, -500, 0, 0, 0, 4096, 0, 0, 0}));
}

TEST_F(DornixVIWritersTest, IOModuleTextWithoutANumberQueuesNothing)
{
    // The rows show that the whole group is converted before it is queued: even a bad last value
    // of the last request leaves nothing behind. A value the firmware does not write is not
    // converted, so it cannot fail.
    const struct {
        const char* firmware;
        const char* key;
        const char* text;
        bool fails;
    } cases[] = {
        {"3.01", "M11_DIPulseConst", "x", true},
        {"3.01", "M31_ROMomentaryOnTime", "2.5", true},
        {"3.01", "M21_AO2OutputPoint4", "full", true},  // the last value of the last request
        {"1.40", "M21_DOPulseWidth", "", true},
        {"1.40", "M21_AO1InputPoint1", "x", false},     // curves are not written before 3.01
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Make(0, c.firmware);
        Text(c.key, c.text);
        // A request that was already waiting must still be there, alone, after the failure.
        form->PageQueue << QStringLiteral("01,03,40,00,00,48");
        ScriptedPrompt prompt;
        if (c.fails)
            prompt.answer(Answer::Ok);
        EXPECT_EQ(form->SendIOModule1Settings(), !c.fails);
        if (c.fails) {
            EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,40,00,00,48")});
            EXPECT_EQ(prompt.captions(), QStringList{QStringLiteral("Error")});
        }
    }
}

// --- alarms --------------------------------------------------------------------------------------

TEST_F(DornixVIWritersTest, AlarmRulesThenHeadThenReadBack)
{
    Flag("AlarmEnabled", true);
    ScriptedPrompt prompt;
    ASSERT_TRUE(form->SendAlarmSettings());
    // Sixteen rules of 5 words make the 80 registers at 0x104E. The 8 head words lie directly
    // before them at 0x1046, so one read of 88 registers brings both back.
    ASSERT_EQ(Shape(form->PageQueue), QStringLiteral("10 104E 80 | 10 1046 8 | 03 1046 88"));
    EXPECT_TRUE(form->PageQueue[0].startsWith(QLatin1String("01,10,10,4E,00,50,A0,")));
    // The first head word is the alarm's main switch; the masks behind it are 0 because no rule is
    // enabled or tied to an output.
    EXPECT_EQ(form->PageQueue[1], "01,10,10,46,00,08,10" + W({1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(form->PageQueue[2], QStringLiteral("01,03,10,46,00,58"));
}

TEST_F(DornixVIWritersTest, AlarmMasksAndRuleWords)
{
    // With a CT ratio of 40 the 100 A of rule 1 are 2.5 A on the secondary side, written in
    // thousandths as 2500.
    form->Meter.CtRatio = 40;
    Flag("BacklightFlickerEnabled", true);
    Flag("AlarmRule16Enabled", true);
    Flag("AlarmRule1ToDO4", true);
    Flag("AlarmRule2ToDO1", true);
    Flag("AlarmRule3ToDO2", true);
    Flag("AlarmRule3ToDO3", true);
    Flag("AlarmRule15And16", true);
    Choice("AlarmRule1Items", 9);  // I A
    Choice("AlarmRule1Operator", 2);
    Text("AlarmRule1TargetValue", "100 A");
    Text("AlarmRule1Delay", "1000");
    Choice("AlarmRule1ToRO", 8);
    // Delays are written in steps of 10 ms, with or without the unit in the text: 1000 becomes 100
    // and 1010 becomes 101.
    Text("AlarmRule2Delay", "1000 ms");
    Text("AlarmRule3Delay", "1010");
    Choice("AlarmRule4Items", 60);  // an input state, from firmware 3.01
    Text("AlarmRule4TargetValue", "1");
    Choice("AlarmRule16Items", 17);
    Text("AlarmRule16TargetValue", "-8 kW");
    ScriptedPrompt prompt;
    ASSERT_TRUE(form->SendAlarmSettings());
    // After the two switches come bit masks in which rule n is bit n - 1: rule 16 enabled gives
    // 0x8000. The next mask has a bit for each pair of rules, so 15 and 16 are bit 7, or 0x0080.
    // The last four words are the outputs DO1 to DO4, each holding the rules tied to it.
    EXPECT_EQ(WordsOf(form->PageQueue[1]), (QList<int>{0, 1, 0x8000, 0x0080, 0x0002, 0x0004, 0x0004, 0x0001}));
    const QList<int> rules = WordsOf(form->PageQueue[0]);
    ASSERT_EQ(rules.size(), 80);
    // The words of a rule are its item, the operator raised by one, the setpoint, the delay and
    // the relay choice.
    EXPECT_EQ(rules.mid(0, 5), (QList<int>{9, 3, 2500, 100, 8}));
    EXPECT_EQ(rules.mid(5, 5), (QList<int>{0, 1, 0, 100, 0}));
    EXPECT_EQ(rules.mid(10, 5), (QList<int>{0, 1, 0, 101, 0}));
    EXPECT_EQ(rules.mid(15, 5), (QList<int>{60, 1, 1, 0, 0}));
    // Rule 16 starts at offset 15 * 5 = 75. Its -8 kW divided by 40 is -200 W, stored in two's
    // complement as 65336.
    EXPECT_EQ(rules.mid(75, 5), (QList<int>{17, 1, 0x10000 - 200, 0, 0}));

    // A code this firmware does not know takes its setpoint as the plain register.
    form->FirmwareVersion = QStringLiteral("2.20");
    // The firmware was lowered after the setup, so item 60 has no unit or ratio to convert by and
    // the typed 7 is written as 7.
    Text("AlarmRule4TargetValue", "7");
    form->PageQueue.clear();
    ASSERT_TRUE(form->SendAlarmSettings());
    EXPECT_EQ(WordsOf(form->PageQueue[0]).mid(15, 5), (QList<int>{60, 1, 7, 0, 0}));
}

TEST_F(DornixVIWritersTest, AlarmTextWithoutANumberQueuesNothing)
{
    // Rule 16 is given a voltage item below, so its setpoint needs a number; a delay takes whole
    // milliseconds, and an empty text does not count as 0.
    const struct {
        const char* key;
        const char* text;
    } cases[] = {{"AlarmRule16TargetValue", "high"}, {"AlarmRule7Delay", "12.5 ms"}, {"AlarmRule1Delay", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Make(0, "3.01");
        Choice("AlarmRule16Items", 1);
        Text(c.key, c.text);
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok);
        EXPECT_FALSE(form->SendAlarmSettings());
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }
}

// --- a secondary of 0 -----------------------------------------------------------------------------

// The general block of a meter of PT 1000/100 V and CT 100/5, the secondary of one ratio 0.
QList<uint16_t> GeneralWithASecondaryOf0(bool ptZero)
{
    // A block of zeros in which just the ratio registers are filled. PT values are in tenths, so
    // 10000 and 1000 stand for 1000 V and 100 V, and the CT values 100 and 5 are plain numbers.
    QList<uint16_t> general(TFormDornixVIForm::GeneralBlockCount, 0);
    general[6] = 10000;
    general[7] = ptZero ? 0 : 1000;
    general[8] = 100;
    general[9] = ptZero ? 5 : 0;
    return general;
}

// A meter reporting a PT or CT secondary of 0: an alarm or I/O module write whose typed setpoint
// (an alarm rule's, an analog output's input point) converts by it is refused at once, titled with
// the command and said with where the secondary is set, queues nothing and reads nothing again
// over 60 s of the manual clock; one whose typed setpoint converts by the other ratio or none, or
// whose setpoint goes back as the meter held it, goes.
TEST_F(DornixVIWritersTest, ASetpointConvertingByASecondaryOf0IsRefusedAtOnce)
{
    enum class Page { Alarm, IOModule1, IOModule2 };
    // The two flags say which ratio the quantity's conversion uses: a voltage the PT, a current
    // the CT, a power both, a power factor neither. The expected result is derived from them.
    const struct {
        const char* what;
        int code;
        const char* setpoint;
        bool pt;
        bool ct;
    } quantities[] = {
        {"a voltage", 1, "230", true, false},
        {"a current", 9, "100", false, true},
        {"a power", 17, "10", true, true},
        {"a power factor", 29, "0.5", false, false},
    };
    // The loops combine three pages, either secondary at 0, four quantities and two origins of the
    // setpoint, 48 cases in all.
    for (const Page page : {Page::Alarm, Page::IOModule1, Page::IOModule2})
        for (const bool ptZero : {true, false})
            for (const auto& q : quantities)
                for (const bool typed : {true, false}) {
                    const char* const pageName = page == Page::Alarm ? "alarm" : page == Page::IOModule1 ? "I/O 1" : "I/O 2";
                    SCOPED_TRACE(std::string(pageName) + (ptZero ? ", PT" : ", CT") + " secondary 0, " + q.what
                                 + (typed ? " typed" : " as the meter held it"));
                    // A setpoint that was read from the meter is not refused even when its ratio
                    // is missing, since its original word can go back without a conversion.
                    const bool refused = typed && (ptZero ? q.pt : q.ct);
                    const QList<uint16_t> general = GeneralWithASecondaryOf0(ptZero);
                    const QString key = page == Page::Alarm       ? QStringLiteral("AlarmRule1TargetValue")
                                        : page == Page::IOModule1 ? QStringLiteral("M21_AO1InputPoint4")
                                                                  : QStringLiteral("M22_AO1InputPoint4");
                    // The state is built twice for each case, once to count the reads that happen
                    // anyway and once to count them with the send.
                    const auto prepare = [&] {
                        Make(0, "3.01");
                        form->F03Response(TFormDornixVIForm::GeneralBlock, general);
                        // A secondary of 0 leaves that ratio without a value, while the other one
                        // stays usable.
                        ASSERT_EQ(form->Meter.PtRatio.has_value(), !ptZero);
                        ASSERT_EQ(form->Meter.CtRatio.has_value(), ptZero);
                        if (page == Page::Alarm)
                            Choice("AlarmRule1Items", q.code);
                        else
                            Choice(page == Page::IOModule1 ? "M21_AO1Object" : "M22_AO1Object", q.code);
                        Text(key, q.setpoint);
                        // The output's other input points go back as the meter held them.
                        if (page != Page::Alarm)
                            for (int point = 1; point <= 3; ++point)
                                form->Settings.Decoded(QString(key).replace(QLatin1Char('4'), QString::number(point)), {0},
                                                       form->SetpointContext(q.code));
                        // As the meter held it: the text its word decoded to with these ratios.
                        if (!typed)
                            form->Settings.Decoded(key, {7}, form->SetpointContext(q.code));
                        form->PageQueue.clear();
                    };
                    // The simulated meter keeps answering with the same secondary of 0, so reading
                    // the block again could not cure the refusal.
                    const auto meter = [&general](AnsweringMeter& m) { m.Hold(TFormDornixVIForm::GeneralBlock, general); };
                    prepare();
                    // The baseline: how often the general block is read in the same time when
                    // nothing is sent.
                    const qsizetype alone = ReadsAfter(*form, meter, [] {}, TFormDornixVIForm::GeneralBlock,
                                                       TFormDornixVIForm::GeneralBlockCount);
                    prepare();
                    ScriptedPrompt prompt;
                    // The refusal is due just for typed setpoints. Its text depends on which of
                    // the two secondaries is 0.
                    if (refused)
                        prompt.answer(Answer::Ok, NoRatioText({ptZero ? PtRatioReport(RatioState::ZeroSecondary)
                                                                      : CtRatioReport(RatioState::ZeroSecondary)}));
                    bool sent = false;
                    QStringList queued;
                    // The queued requests are collected along the way, because the answering meter
                    // works the queue off during the run.
                    const qsizetype reads = ReadsAfter(
                        *form, meter,
                        [&] {
                            sent = page == Page::Alarm       ? form->SendAlarmSettings()
                                   : page == Page::IOModule1 ? form->SendIOModule1Settings()
                                                             : form->SendIOModule2Settings();
                        },
                        TFormDornixVIForm::GeneralBlock, TFormDornixVIForm::GeneralBlockCount, &queued);
                    // An answer left over would mean that the refusal was not shown at once or not
                    // at all.
                    EXPECT_EQ(prompt.pendingAnswers(), 0) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
                    EXPECT_EQ(sent, !refused);
                    if (!refused) {
                        EXPECT_FALSE(queued.isEmpty());
                        continue;
                    }
                    EXPECT_EQ(prompt.captions(), QStringList{page == Page::Alarm ? QStringLiteral("Alarm Settings")
                                                                                 : QStringLiteral("I/O Module Settings")});
                    EXPECT_TRUE(queued.isEmpty());
                    // A refused send may cause no read beyond the baseline, so it must not be kept
                    // waiting for a ratio that will not come.
                    EXPECT_LE(reads, alone) << "over 60 s nothing is read again for it";
                }
}

// Send All's setpoints convert by the ratios its own general write sets, whatever the meter held:
// a secondary of 0 written over a usable ratio refuses the typed alarm setpoint that converts by
// it at once (said as the General settings'), a usable ratio written over a secondary of 0
// converts it; the groups after a refused one go.
TEST_F(DornixVIWritersTest, SendAllConvertsBySecondariesItsGeneralWriteSets)
{
    // In each pair of rows the meter and the written settings disagree about the same secondary,
    // which shows which of the two the alarm conversion follows.
    const struct {
        const char* what;
        bool pt;
        bool meterZero;  // the meter reports that secondary as 0; the write sets the other
        int code;
        const char* setpoint;
        int word;  // rule 1's setpoint word written by PT 10000/100 and CT 200/5, or -1: refused
    } rows[] = {
        {"a PT secondary of 0 written over a usable ratio", true, false, 1, "10000", -1},
        {"a usable PT ratio written over a secondary of 0", true, true, 1, "10000", 1000},
        {"a CT secondary of 0 written over a usable ratio", false, false, 9, "100", -1},
        {"a usable CT ratio written over a secondary of 0", false, true, 9, "100", 2500},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Make(0, "3.01");
        QList<uint16_t> general = GeneralWithASecondaryOf0(row.pt);
        // Puts a usable secondary back into the reported block for the rows in which the written
        // settings bring the 0.
        if (!row.meterZero)
            general[row.pt ? 7 : 9] = row.pt ? 1000 : 5;
        form->F03Response(TFormDornixVIForm::GeneralBlock, general);
        // The settings are filled after the reply, because decoding the general block has just put
        // the meter's values in their place.
        FillGeneral();
        // Makes the written PT ratio 10000/100 = 100, so 10000 V is 100.0 V on the secondary side
        // and the word is 1000. The CT ratio of 200/5 = 40 turns 100 A into 2500.
        Text("PT1", "10000");
        if (!row.meterZero)
            Text(row.pt ? "PT2" : "CT2", "0");
        Choice("AlarmRule1Items", row.code);
        Text("AlarmRule1TargetValue", row.setpoint);
        // With both module passwords given, the second network group is not left out and brings no
        // warning of its own.
        Text("MNet2_Password", "web");
        Text("MNet2_SMTPUserPassword", "mail");
        form->PageQueue.clear();
        ScriptedPrompt prompt;
        // The second argument selects the wording for a secondary that comes from the general
        // settings instead of from the meter.
        if (row.word < 0)
            prompt.answer(Answer::Ok, NoRatioText({row.pt ? PtRatioReport(RatioState::ZeroSecondary, true)
                                                          : CtRatioReport(RatioState::ZeroSecondary, true)}));
        // The groups after the alarm group go: their modules' restarts are declined.
        for (const char* module : {"ZRQ-Net", "ZRQ-Net", "ZRQ-BACnet"})
            prompt.answer(Answer::No, QStringLiteral("Are you sure you want to restart %1 module?").arg(QLatin1String(module)));
        form->SendAllSettings();
        // The three restart questions come from groups behind the alarm group, so using up these
        // answers also shows that Send All went on after the refusal.
        EXPECT_EQ(prompt.pendingAnswers(), 0) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(form->PageQueue.filter(QStringLiteral("01,10,10,03")).isEmpty()) << "the general group goes";
        const QStringList alarmWrites = form->PageQueue.filter(QStringLiteral("01,10,10,4E"));
        if (row.word < 0) {
            EXPECT_TRUE(alarmWrites.isEmpty());
            continue;
        }
        EXPECT_EQ(alarmWrites.size(), 1);
        // Word 2 of the rules block is the setpoint of rule 1.
        EXPECT_EQ(WordsOf(alarmWrites.value(0)).value(2), row.word);
    }
}

// --- refused entries -----------------------------------------------------------------------------

// An empty choice, a value its register cannot hold or a text longer than the meter keeps is
// refused naming the field; nothing of the group is queued.
TEST_F(DornixVIWritersTest, RefusedEntriesQueueNothingOfTheirGroup)
{
    // A case consists of a change to a valid form, the writer to call and the full message
    // expected from it. The lambdas capture nothing, which lets them convert to plain function
    // pointers.
    struct Case {
        const char* firmware;
        void (*change)(F&);
        bool (F::*send)();
        const char* message;
    };
    // The rows cover choices, a register range, curves not read yet and text lengths. The limit
    // for MNet2_SMTPUserPassword depends on the firmware: 12 characters at 3.20 and 32 at 3.31.
    const Case cases[] = {
        {"3.01", [](F& f) { f.Settings.SetChoice("AlarmRule1Items", -1); }, &F::SendAlarmSettings,
         "No value is chosen for AlarmRule1Items"},
        {"3.01", [](F& f) { f.Settings.SetChoice("AlarmRule5ToRO", -1); }, &F::SendAlarmSettings,
         "No value is chosen for AlarmRule5ToRO"},
        {"3.01", [](F& f) { f.Settings.SetChoice("M11_ROOutput", -1); }, &F::SendIOModule1Settings,
         "No value is chosen for M11_ROOutput"},
        {"2.20", [](F& f) { f.Settings.SetChoice("M32_ROOutput", -1); }, &F::SendIOModule2Settings,
         "No value is chosen for M32_ROOutput"},
        {"3.01", [](F& f) { f.Settings.SetChoice("M22_AO1Object", -1); }, &F::SendIOModule2Settings,
         "No value is chosen for M22_AO1Object"},
        {"3.01", [](F& f) { f.AnalogOutputCurvesKnown = false; }, &F::SendIOModule2Settings,
         "The analog output curves have not been read yet."},
        {"3.01", [](F& f) { f.Settings.SetChoice("VoltageWiring", -1); }, &F::SendGeneralSettings,
         "No value is chosen for VoltageWiring"},
        {"2.20", [](F& f) { f.Settings.SetChoice("DemandCalculationMethod", -2); }, &F::SendGeneralSettings,
         "No value is chosen for DemandCalculationMethod"},
        {"3.01", [](F& f) { f.Settings.SetChoice("Log2_LoggingTimer", -1); }, &F::SendDataLog2Settings,
         "No value is chosen for Log2_LoggingTimer"},
        {"3.01", [](F& f) { f.Settings.SetText("MNet_ModbusPort", "65536"); }, &F::SendNetModuleSettings,
         "'65536' is out of range for MNet_ModbusPort"},
        {"3.01", [](F& f) { f.Settings.SetText("MNet2_MailFrom", QString(31, 'm')); }, &F::SendNetModule2Settings,
         "MNet2_MailFrom takes at most 30 characters"},
        {"3.01", [](F& f) { f.Settings.SetText("MNet2_DeviceDescription", QString(31, 'd')); },
         &F::SendNetModule2Settings, "MNet2_DeviceDescription takes at most 30 characters"},
        {"3.01", [](F& f) { f.Settings.SetText("MNet2_MailSubject", QString(31, 's')); }, &F::SendNetModule2Settings,
         "MNet2_MailSubject takes at most 30 characters"},
        {"3.20", [](F& f) { f.Settings.SetText("MNet2_SMTPUserPassword", QString(13, 'p')); },
         &F::SendNetModule2Settings, "MNet2_SMTPUserPassword takes at most 12 characters"},
        {"3.31", [](F& f) { f.Settings.SetText("MNet2_SMTPUserPassword", QString(33, 'p')); },
         &F::SendNetModule2Settings, "MNet2_SMTPUserPassword takes at most 32 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The form is rebuilt before the change so that the changed entry is the sole reason for a
        // refusal.
        Make(2, c.firmware);
        c.change(*form);
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok, QLatin1String(c.message));
        EXPECT_FALSE((form.get()->*c.send)());
        EXPECT_TRUE(form->PageQueue.isEmpty()) << form->PageQueue.join(u' ').toStdString();
        EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
    }

    // A text of the full length the meter keeps goes out whole.
    Make(2, "3.31");
    form->Settings.SetText(QStringLiteral("MNet2_SMTPUserPassword"), QString(32, 'p'));
    ScriptedPrompt prompt;
    prompt.answer(Answer::No);
    EXPECT_TRUE(form->SendNetModule2Settings());
    // The letter p is the byte 70 in hexadecimal, so 32 of them show that the text was not cut.
    EXPECT_EQ(form->PageQueue[3].count(QStringLiteral(",70")), 32);
}

// The groups the table below writes, through their writers as the pages call them.
enum class Group { General, IOModule1, Alarm, NetModule, NetModule2, BACnet, Waveform, TOU, Holiday, DataLog1 };

// What a group writes as the model stands: its requests, or the message of its refusal.
struct Outcome {
    // Exactly one of the two tells the result: after a refusal the text is filled, and requests
    // that were built count only when it is empty.
    QStringList requests;
    QString refusal;
};

// General and Data Log 1 go through their send functions, which queue requests and show an error
// prompt. The other groups are built by their request functions, which return the list and throw
// ConversionError without using the queue. Both ways end in the same Outcome. The form must be
// fresh, because the first way returns the whole queue.
Outcome WriteGroup(F& form, Group group, bool refusalExpected)
{
    Outcome outcome;
    if (group == Group::General || group == Group::DataLog1) {
        ScriptedPrompt prompt;
        // The script gets an answer just when an error prompt is expected, so a send that should
        // succeed must do so without one.
        if (refusalExpected)
            prompt.answer(Answer::Ok);
        const bool sent = group == Group::General ? form.SendGeneralSettings() : form.SendDataLog1Settings();
        outcome.requests = form.PageQueue;
        // A send that failed left its reason in the last prompt.
        if (!sent && !prompt.records().isEmpty())
            outcome.refusal = prompt.records().last().text;
        return outcome;
    }
    try {
        switch (group) {
        case Group::IOModule1: outcome.requests = form.IOModuleRequests(0); break;
        case Group::Alarm: outcome.requests = form.AlarmRequests(); break;
        case Group::NetModule: outcome.requests = form.NetModuleRequests(); break;
        case Group::NetModule2: outcome.requests = form.NetModule2Requests(); break;
        case Group::BACnet: outcome.requests = form.BACnetModuleRequests(); break;
        case Group::Waveform: outcome.requests = form.WaveformRequests(); break;
        case Group::TOU: outcome.requests = form.TOURequests(); break;
        case Group::Holiday: outcome.requests = form.TOUHolidayRequests(); break;
        // General and Data Log 1 returned further up and do not reach the switch.
        default: break;
        }
    } catch (const ConversionError& error) {
        outcome.refusal = error.message();
    }
    return outcome;
}

// Every writer's entries against the limit values of their register types: the words an entry
// sends (which the group did not hold before), or a refusal naming the field that queues nothing
// of its group. A choice left empty (-1) is refused the same way.
TEST_F(DornixVIWritersTest, EveryEntrySendsItsRegisterTypeOrIsRefusedNamingIt)
{
    // The rows stand on the limits of the registers. A plain word ends at 65535. PT1 has two words
    // in tenths, so 429496729.5 is the last value and gives FF,FF,FF,FF. PT2 ends at 6553.5, a
    // delay in 10 ms steps at 655350 ms, a current in milliamperes at 65.535, and Log1_Sectors
    // fits one byte.
    const struct {
        Group group;
        const char* key;
        // Numbers that are too large, negative, written with an exponent or followed by letters
        // are refused, not cut or wrapped. The billing time is looser than a clock: 25:61:99 still
        // goes out as 19, 3D and 63, because its parts just have to fit a register.
        const char* text;  // nullptr: a choice field set to -1
        const char* sent;  // the entry's words, or "" when refused
    } rows[] = {
        {Group::General, "CT1", "-1", ""},
        {Group::General, "CT1", "65535", ",FF,FF"},
        {Group::General, "CT1", "65536", ""},
        {Group::General, "CT1", "70000", ""},
        {Group::General, "CT1", "1e300", ""},
        {Group::General, "CT1", "12x", ""},
        {Group::General, "CT2", "70000", ""},
        {Group::General, "Password", "9999", ",27,0F"},
        {Group::General, "Password", "10000", ""},  // no network entry could match it
        {Group::General, "Password", "65535", ""},
        {Group::General, "Password", "70000", ""},
        {Group::General, "Password", "-1", ""},
        {Group::General, "Baudrate", "70000", ""},
        {Group::General, "Baudrate2", "-1", ""},
        {Group::General, "PT1", "429496729.5", ",FF,FF,FF,FF"},
        {Group::General, "PT1", "429496729.6", ""},
        {Group::General, "PT1", "-1", ""},
        {Group::General, "PT1", "1e300", ""},
        {Group::General, "PT2", "6553.5", ",FF,FF"},
        {Group::General, "PT2", "6553.6", ""},
        {Group::General, "PT2", "7000", ""},
        {Group::General, "DOPulseConstP", "65537", ""},
        {Group::General, "DOPulseConstQ", "12x", ""},
        {Group::General, "BacklightTime", "-1", ""},
        {Group::General, "DemandPeriod", "70000", ""},
        {Group::General, "DemandSubCycle", "65536", ""},
        {Group::General, "RatedLoadWatt", "1e300", ""},
        {Group::General, "CurrentWiring", nullptr, ""},
        {Group::General, "EnergyReadingType", nullptr, ""},
        {Group::IOModule1, "M11_DIPulseConst", "65535", ",FF,FF"},
        {Group::IOModule1, "M11_DIPulseConst", "70000", ""},
        {Group::IOModule1, "M11_ROMomentaryOnTime", "-1", ""},
        {Group::IOModule1, "M21_DOPulseWidth", "12x", ""},
        {Group::IOModule1, "M31_DIPulseConst", "1e300", ""},
        {Group::IOModule1, "M11_DI1Type", nullptr, ""},
        {Group::IOModule1, "M21_AO1OutputPoint1", "70000", ""},
        {Group::Alarm, "AlarmRule1TargetValue", "655.35", ",FF,FF"},  // a frequency in 0.01 Hz
        {Group::Alarm, "AlarmRule1TargetValue", "700", ""},
        {Group::Alarm, "AlarmRule1TargetValue", "-1", ""},
        {Group::Alarm, "AlarmRule1TargetValue", "1e300", ""},
        {Group::Alarm, "AlarmRule2Delay", "655350", ",FF,FF"},  // 10 ms steps
        {Group::Alarm, "AlarmRule2Delay", "700000", ""},
        {Group::Alarm, "AlarmRule2Delay", "-100", ""},
        {Group::NetModule, "MNet_WebPort", "65535", ",FF,FF"},
        {Group::NetModule, "MNet_WebPort", "70000", ""},
        {Group::NetModule, "MNet_ModbusPort", "12x", ""},
        {Group::NetModule2, "MNet2_MailInterval", "70000", ""},
        {Group::NetModule2, "MNet2_MailInterval", "-1", ""},
        {Group::NetModule2, "MNet2_Language", nullptr, ""},
        {Group::BACnet, "MBACnet_BACnetPort", "65535", ",FF,FF"},
        {Group::BACnet, "MBACnet_BACnetPort", "70000", ""},
        {Group::BACnet, "MBACnet_NodeAddr", "65536", ""},
        {Group::BACnet, "MBACnet_MaxInfoFrames", "-1", ""},
        {Group::Waveform, "RatedIWave", "65.535", ",FF,FF"},  // milliamperes
        {Group::Waveform, "RatedIWave", "70", ""},
        {Group::Waveform, "VSagLevel", "12x", ""},
        {Group::Waveform, "OverCurrentValue", "65536", ""},
        {Group::Waveform, "DI111Wave", nullptr, ""},
        {Group::TOU, "YearTimeZoneNo.", "70000", ""},
        {Group::TOU, "Weekend", "-1", ""},
        {Group::TOU, "DSTStartDay1", "65536", ""},
        {Group::TOU, "DSTFormat", nullptr, ""},
        {Group::TOU, "DSTStartWeek2", nullptr, ""},
        {Group::TOU, "DSTEndWeek2", nullptr, ""},
        {Group::TOU, "BalanceType", nullptr, ""},
        {Group::TOU, "Zone1WeekSetting", "70000", ""},
        {Group::TOU, "Zone2WeekSchedule", "1,70000", ""},
        // The numbers of these pages carry no unit: a text with more after its number is refused
        // as the page refuses it, not sent as the number before it (nor as 0).
        {Group::TOU, "Zone2WeekSchedule", "1,12 x", ""},
        {Group::TOU, "Zone2WeekSchedule", "1,2,3,4,5,6,7,8", ""},
        {Group::TOU, "Zone2WeekSchedule", "1,,3", ",00,01,00,00,00,03,00,00"},
        {Group::TOU, "Zone3WeekSetting", "12 x", ""},
        {Group::TOU, "YearTimeZoneNo.", "12 x", ""},
        {Group::TOU, "DSTStartDay1", "12 x", ""},
        {Group::TOU, "BalanceTime", "31 23:59:59", ",00,1F,00,17,00,3B,00,3B"},
        // What the meter reported goes back as it was; the page checks a billing time the user typed.
        {Group::TOU, "BalanceTime", "01 25:61:99", ",00,01,00,19,00,3D,00,63"},
        {Group::TOU, "BalanceTime", "100 00:00:00", ",00,64,00,00,00,00,00,00"},
        {Group::TOU, "BalanceTime", "01 70000:00:00", ""},
        {Group::TOU, "BalanceTime", "01 12x:00:00", ""},
        {Group::Holiday, "YearSettings1", "2025x", ""},
        {Group::Holiday, "YearSettings1", "12 x", ""},
        {Group::Holiday, "HolidayNum3", "12 x", ""},
        {Group::Holiday, "HolidayEndYear", "2030 x", ""},
        {Group::Holiday, "YearSettings2", "65535", ",FF,FF"},
        {Group::Holiday, "HolidayNum3", "70000", ""},
        {Group::Holiday, "HolidayStartYear", "-1", ""},
        {Group::DataLog1, "Log1_Sectors", "255", ",FF"},
        {Group::DataLog1, "Log1_Sectors", "256", ""},
        {Group::DataLog1, "Log1_Interval", "70000", ""},
        {Group::DataLog1, "Log1_Interval", "12x", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + (row.text ? row.text : "(no choice)"));
        const bool refused = !*row.sent;
        Make(2, "3.67");
        // What the group sends with the settings untouched. The expected words must be absent from
        // it, otherwise finding them later would prove nothing about the entry.
        const QString before = WriteGroup(*form, row.group, false).requests.join(u' ');
        // Built a second time because the comparison run may have filled the queue, which has to
        // start empty for the refusal check.
        Make(2, "3.67");
        if (row.text)
            form->Settings.SetText(QLatin1String(row.key), QLatin1String(row.text));
        else
            form->Settings.SetChoice(QLatin1String(row.key), -1);
        const Outcome outcome = WriteGroup(*form, row.group, refused);
        if (refused) {
            // The message must carry the key, so that the user can tell which field to correct.
            EXPECT_TRUE(outcome.refusal.contains(QLatin1String(row.key))) << outcome.refusal.toStdString();
            EXPECT_TRUE(form->PageQueue.isEmpty()) << form->PageQueue.join(u' ').toStdString();
        } else {
            ASSERT_TRUE(outcome.refusal.isEmpty()) << outcome.refusal.toStdString();
            EXPECT_FALSE(before.contains(QLatin1String(row.sent))) << before.toStdString();
            EXPECT_TRUE(outcome.requests.join(u' ').contains(QLatin1String(row.sent)));
        }
    }

    // A daylight-saving month the meter reported as 0 has no item (held as -1) and goes back as
    // 0; nothing below that is a month.
    Make(2, "3.67");
    form->Settings.SetChoice(QStringLiteral("DSTStartMonth1"), -1);
    // The filter includes the byte count 0x30 = 48 for 24 registers, so it finds the write of the
    // daylight-saving block and not the read of the same range.
    const QStringList dst = form->TOURequests().filter(QStringLiteral("01,10,77,00,00,18,30"));
    ASSERT_EQ(dst.size(), 1);
    // A month is written as choice + 1, so -1 becomes 0, and -2 below would become -1, which no
    // register holds.
    EXPECT_EQ(WordsOf(dst[0]).value(2), 0);
    form->Settings.SetChoice(QStringLiteral("DSTStartMonth1"), -2);
    EXPECT_THROW(form->TOURequests(), ConversionError);

    // The same for an alarm condition and an analog-output slope, lists the meter counts from 1.
    const struct {
        Group group;
        const char* key;
        int word;  // its place in the group's first request
    } zeroes[] = {{Group::Alarm, "AlarmRule3Operator", 11}, {Group::IOModule1, "M21_AO1Slope", 0}};
    // The operator of rule 3 is word 2 * 5 + 1 = 11 of the rules block: two rules of five words,
    // then the item.
    for (const auto& z : zeroes) {
        SCOPED_TRACE(z.key);
        Make(2, "3.67");
        form->Settings.SetChoice(QLatin1String(z.key), -1);
        const Outcome outcome = WriteGroup(*form, z.group, false);
        ASSERT_TRUE(outcome.refusal.isEmpty()) << outcome.refusal.toStdString();
        // The default of -1 makes a request that is too short fail the comparison instead of
        // passing as 0.
        EXPECT_EQ(WordsOf(outcome.requests.value(0)).value(z.word, -1), 0) << outcome.requests.value(0).toStdString();
    }
}

// Over the network the general write sends the meter's own password: before the meter reported
// it the general block is read, the user told that the write waits for the password, and nothing
// is written.
TEST_F(DornixVIWritersTest, GeneralOverTheNetworkBeforeTheSettingsWereRead)
{
    Make(0, "3.01", true);
    // Makes sure that no password is known, which is the state before the general block was read.
    form->MeterPassword.clear();
    ScriptedPrompt prompt;
    // The idle connection comes first because the queue is not cleared between the rounds: it must
    // still be empty after the first, and hold exactly the one read after the second.
    for (bool polling : {false, true}) {
        SCOPED_TRACE(polling ? "polling" : "not polling");
        connection->Started = polling;
        // The message depends on whether polling is running, since just a polling connection can
        // fetch the password by itself.
        prompt.answer(Answer::Ok, TFormDeviceLogic::NotReportedText(TFormDeviceLogic::PasswordWaitedFor(), polling));
        EXPECT_FALSE(form->SendGeneralSettings());
        EXPECT_EQ(prompt.pendingAnswers(), 0);
        EXPECT_EQ(prompt.records().last().caption, QStringLiteral("General Settings"));
        // With polling on, the 29 registers at 0x1000 are requested; with polling off nothing is
        // queued for a line that is not being worked.
        EXPECT_EQ(form->PageQueue, polling ? QStringList{QStringLiteral("01,03,10,00,00,1D")} : QStringList());
    }
}

// --- all groups ----------------------------------------------------------------------------------

TEST_F(DornixVIWritersTest, SendAllGroupsFollowModelAndFirmware)
{
    // The groups depend on both values. The second network module appears at 2.01 but not at 2.00,
    // models 1 to 3 bring the data logs, and the last groups belong to one model each: time of use
    // and holidays to model 2, waveform to model 3.
    const struct {
        int model;
        const char* firmware;
        const char* groups;
    } cases[] = {
        {0, "2.00", "General|I/O Modules *1|I/O Modules *2|Alarm|Net Module"},
        {0, "2.01", "General|I/O Modules *1|I/O Modules *2|Alarm|Net Module|Net Module 2"},
        {1, "3.01",
         "General|I/O Modules *1|I/O Modules *2|Alarm|Net Module|Net Module 2|BACnet Module|Data Log 1|Data Log 2|"
         "Data Log 3"},
        {2, "3.53",
         "General|I/O Modules *1|I/O Modules *2|Alarm|Net Module|Net Module 2|BACnet Module|Custom Read|Data Log 1|"
         "Data Log 2|Data Log 3|TOU|Ten Years Holiday"},
        {3, "3.53",
         "General|I/O Modules *1|I/O Modules *2|Alarm|Net Module|Net Module 2|BACnet Module|Custom Read|Data Log 1|"
         "Data Log 2|Data Log 3|Waveform"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        Make(c.model, c.firmware);
        EXPECT_EQ(form->SendAllGroups().join(u'|'), QString::fromLatin1(c.groups));
    }
}

TEST_F(DornixVIWritersTest, SendAllWritesTheGroupsInOrderAndKeepsTheTreeOnSuccess)
{
    Make(2, "3.53");
    // Both module passwords have to be known, otherwise Send All would leave out the second
    // network group.
    Text("MNet2_Password", "web");
    Text("MNet2_SMTPUserPassword", "mail");
    ScriptedPrompt prompt;
    // The erase notice covers the three data logs with one question and comes before the first
    // group is written.
    prompt.answer(Answer::Yes, QStringLiteral("Notice: Data Log 1, 2 and 3 will be erased!"));
    for (const char* module : {"ZRQ-Net", "ZRQ-Net", "ZRQ-BACnet"})
        prompt.answer(Answer::No, QStringLiteral("Are you sure you want to restart %1 module?").arg(QLatin1String(module)));
    form->SendAllSettings();
    const QString shape = Shape(form->PageQueue);
    // The general group has to be first, beginning with the block that carries password and
    // address.
    EXPECT_TRUE(shape.startsWith(QLatin1String("10 0FFE 5")));
    EXPECT_LT(shape.indexOf(QLatin1String("10 109E 2")), shape.indexOf(QLatin1String("10 10B0 2")));
    EXPECT_LT(shape.indexOf(QLatin1String("10 104E 80 | 10 1046 8 | 03 1046 88")), shape.indexOf(QLatin1String("10 0102 11")));
    EXPECT_LT(shape.indexOf(QLatin1String("10 0200 15")), shape.indexOf(QLatin1String("10 0400 11")));
    // Each shape must be found behind the one before it. Starting at 0 also catches a missing one,
    // because indexOf then gives -1.
    qsizetype previous = 0;
    for (const char* group : {"03 0400 20", "10 6B00 33", "10 1100 2", "10 11C0 2", "10 1280 2", "10 7800 14", "03 7F00 97", "10 1039 1"}) {
        const qsizetype at = shape.indexOf(QLatin1String(group));
        EXPECT_GT(at, previous) << group << " in " << shape.toStdString();
        previous = at;
    }
    EXPECT_TRUE(shape.endsWith(QLatin1String("03 F764 50"))) << shape.toStdString();
    // The path follows the groups as they are written and ends at the last one, but the frame is
    // asked to select a page only after a failure.
    EXPECT_EQ(form->SettingsPath, QStringLiteral("Power Meter > Ten Years Holiday"));
    EXPECT_TRUE(Frame()->selected.isEmpty());
}

TEST_F(DornixVIWritersTest, SendAllStopsAtAFailedGroupAndShowsIt)
{
    Make(1, "3.01");
    // A delay without a number makes the fourth group, the alarms, fail after three groups were
    // queued.
    Text("AlarmRule3Delay", "soon");
    Text("MNet2_Password", "web");
    Text("MNet2_SMTPUserPassword", "mail");
    ScriptedPrompt prompt;
    prompt.answer(Answer::Yes, QStringLiteral("Notice: Data Log 1, 2 and 3 will be erased!"));
    prompt.answer(Answer::Ok);
    form->SendAllSettings();
    EXPECT_EQ(form->SettingsPath, QStringLiteral("Power Meter > Alarm"));
    EXPECT_EQ(Frame()->selected, QStringList{QStringLiteral("Power Meter > Alarm")});
    // The order of the captions shows that the erase question was asked before the alarm group was
    // reached.
    EXPECT_EQ(prompt.captions(), (QStringList{QStringLiteral("Confirm"), QStringLiteral("Error")}));
    // The queue ends with the read-backs of the second I/O group: groups written earlier stay
    // queued, and nothing of the failed group or those behind it follows.
    EXPECT_TRUE(Shape(form->PageQueue).endsWith(QLatin1String("03 109E 40 | 03 10D0 36")));
}

TEST_F(DornixVIWritersTest, SendAllGoesOnAfterARefusedAddress)
{
    Make(0, "2.00");
    // Address 0 is refused with a message but the send returns true, which Send All treats
    // differently from a failure: the general group is missing and the rest goes.
    Text("Address", "0");
    ScriptedPrompt prompt;
    prompt.answer(Answer::Ok, QStringLiteral("Invalid device address for Communication, Address"));
    prompt.answer(Answer::No, QStringLiteral("Are you sure you want to restart ZRQ-Net module?"));
    form->SendAllSettings();
    // The list starts with the first I/O slot, since nothing of the general group was queued. The
    // network module at 0x0102 is the last group of this firmware.
    EXPECT_EQ(Shape(form->PageQueue),
              QStringLiteral("10 109E 18 | 10 10C2 2 | 03 109E 40 | 10 10B0 18 | 10 10C4 2 | 03 109E 40 | 10 104E 80 | "
                             "10 1046 8 | 03 1046 88 | 10 0102 11 | 10 010D 2 | 03 0102 13"));
    EXPECT_EQ(form->SettingsPath, QStringLiteral("Power Meter > Net Module"));
    EXPECT_TRUE(Frame()->selected.isEmpty());
}

// A meter of the old register layout takes the second network module group on a serial line
// only, where its page sends it: over the network Send All leaves it out and says so, as the
// page's "Update Device" is disabled there.
TEST_F(DornixVIWritersTest, SendAllLeavesTheSecondNetworkGroupOfTheOldLayoutToASerialLine)
{
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "serial");
        // Firmware 2.05 lies between 2.01, which brings the second network module, and 2.10, where
        // the old layout ends.
        Make(0, "2.05");
        connection->IsNetwork = network;
        form->MeterPassword = QStringLiteral("0042");  // the general group goes over the network too
        Text("MNet2_Password", "web");
        Text("MNet2_SMTPUserPassword", "mail");
        ScriptedPrompt prompt;
        const QString restart = QStringLiteral("Are you sure you want to restart ZRQ-Net module?");
        // Over the network the warning about the group left out takes the first answer, before the
        // restart question.
        if (network)
            prompt.answer(Answer::Ok);
        prompt.answer(Answer::No, restart);
        // The second restart question belongs to the second network group, so it is asked just
        // where that group is sent.
        if (!network)
            prompt.answer(Answer::No, restart);
        form->SendAllSettings();
        const QString shape = Shape(form->PageQueue);
        // In the old layout this group is written with function B0 instead of 10.
        EXPECT_EQ(shape.contains(QLatin1String("B0 0200 15")), !network) << shape.toStdString();
        EXPECT_TRUE(shape.contains(QLatin1String("10 0102"))) << shape.toStdString();
        const bool told = std::any_of(prompt.records().begin(), prompt.records().end(), [](const auto& record) {
            return record.caption == QStringLiteral("Warning") && record.text.contains(QLatin1String("Net Module 2"));
        });
        // The user is told in the network case and not in the serial one, where the group was
        // sent.
        EXPECT_EQ(told, network);
    }
}

// Before the meter named its firmware the tree offers the pages only some firmwares have (an
// offline window, a file imported before connecting): Send All leaves them out and says so, and
// writes them once the identity named a firmware that has them.
TEST_F(DornixVIWritersTest, SendAllNamesTheFirmwarePagesItLeavesOutBeforeTheIdentity)
{
    const QString restart = QStringLiteral("Are you sure you want to restart %1 module?");
    // With an empty firmware text the version is unknown, and with 3.53 the same model has the
    // three groups in question.
    for (const char* firmware : {"", "3.53"}) {
        SCOPED_TRACE(firmware);
        Make(2, firmware);
        Text("MNet2_Password", "web");
        Text("MNet2_SMTPUserPassword", "mail");
        ScriptedPrompt prompt;
        prompt.answer(Answer::Yes, QStringLiteral("Notice: Data Log 1, 2 and 3 will be erased!"));
        const bool known = *firmware != 0;
        // The warning comes after the erase notice and before the restarts, so its answer has to
        // stand in this place in the script.
        if (!known)
            prompt.answer(Answer::Ok);
        prompt.answer(Answer::No, restart.arg(QLatin1String("ZRQ-Net")));
        // The other two restart questions belong to groups that are left out while the firmware is
        // unknown.
        if (known)
            prompt.answer(Answer::No, restart.arg(QLatin1String("ZRQ-Net"))).answer(Answer::No, restart.arg(QLatin1String("ZRQ-BACnet")));
        form->SendAllSettings();
        const QString shape = Shape(form->PageQueue);
        // One write stands for each group: 0x0200 for the second network module, 0x0400 for the
        // BACnet module and 0x6B00 for the custom read.
        for (const char* write : {"10 0200 15", "10 0400 11", "10 6B00 33"})
            EXPECT_EQ(shape.contains(QLatin1String(write)), known) << write << " in " << shape.toStdString();
        // The data logs do not wait for the firmware and are written in both rounds.
        EXPECT_TRUE(shape.contains(QLatin1String("10 1100 2"))) << shape.toStdString();
        if (!known) {
            ASSERT_GE(prompt.records().size(), 2);
            EXPECT_EQ(prompt.records()[1].caption, QStringLiteral("Warning"));
            EXPECT_TRUE(prompt.records()[1].text.startsWith(QLatin1String(
                "These settings were not sent to the device: Net Module 2, BACnet Module, Custom Read.")))
                << prompt.records()[1].text.toStdString();
        }
    }
}

TEST_F(DornixVIWritersTest, SendAllAsksOnceBeforeErasingTheDataLogsAndKeepsUnknownPasswords)
{
    // As after an import at start-up: the file carried no module passwords and the module page
    // has not been read.
    Make(2, "3.53");
    const QString notice = QStringLiteral("Notice: Data Log 1, 2 and 3 will be erased!");
    ScriptedPrompt prompt;
    // Declining the notice drops the three data logs and nothing else, so Send All continues with
    // the other groups.
    prompt.answer(Answer::No, notice);
    // This answers the warning that names the second network module, whose passwords are not
    // known.
    prompt.answer(Answer::Ok);
    prompt.answer(Answer::No, QStringLiteral("Are you sure you want to restart ZRQ-Net module?"));
    prompt.answer(Answer::No, QStringLiteral("Are you sure you want to restart ZRQ-BACnet module?"));
    form->SendAllSettings();
    ASSERT_GE(prompt.records().size(), 2);
    // The preselected answer is No, so confirming without reading does not erase the logs.
    EXPECT_EQ(prompt.records()[0].buttons, UserPrompt::Buttons::YesNoDefaultNo);
    EXPECT_EQ(prompt.records()[1].caption, QStringLiteral("Warning"));
    EXPECT_TRUE(prompt.records()[1].text.contains(QLatin1String("Net Module 2"))) << prompt.records()[1].text.toStdString();
    const QString shape = Shape(form->PageQueue);
    // The first three belong to the second network module, the other three to the declined data
    // logs.
    for (const char* absent : {"10 0200 15", "10 020F 7", "10 0261", "10 1100 2", "10 11C0 2", "10 1280 2"})
        EXPECT_FALSE(shape.contains(QLatin1String(absent))) << absent;
    // Every other group still goes, to the end.
    EXPECT_TRUE(shape.contains(QLatin1String("10 0102 11")));
    EXPECT_TRUE(shape.endsWith(QLatin1String("03 F764 50"))) << shape.toStdString();

    // Read from the meter, even empty, the passwords are known: the module group goes.
    form->PageQueue.clear();
    // The two replies bring the blocks that hold the web and the mail password. Zeros read as
    // empty texts, but the form now knows that they are what the meter holds.
    form->F03Response(0x020F, QList<uint16_t>(7, 0));
    form->F03Response(0x0261, QList<uint16_t>(63, 0));
    ScriptedPrompt again;
    again.answer(Answer::Yes, notice);
    for (const char* module : {"ZRQ-Net", "ZRQ-Net", "ZRQ-BACnet"})
        again.answer(Answer::No, QStringLiteral("Are you sure you want to restart %1 module?").arg(QLatin1String(module)));
    form->SendAllSettings();
    const QString all = Shape(form->PageQueue);
    for (const char* present : {"10 0200 15", "10 1100 2", "10 11C0 2", "10 1280 2"})
        EXPECT_TRUE(all.contains(QLatin1String(present))) << present;
}

// A text the model holds in place of the meter's word (taken in from the page by an Export, or
// imported) is refused by Send All naming the field, whatever its record of the meter's word:
// its group and the groups after it are not written. A reply of the block in between puts the
// meter's word back in the model in place of the text, as every reply does with what was not sent.
TEST_F(DornixVIWritersTest, SendAllRefusesATextInPlaceOfTheMetersWordAndSendsNoneOfItsGroup)
{
    Make(0, "5.01");
    Text("MNet2_Password", "web");
    Text("MNet2_SMTPUserPassword", "mail");
    // The module block as the meter holds it: the second slot's relay on time 27107 ms.
    QList<uint16_t> block(40, 1);
    // The block starts at 0x109E and the second slot 0x12 registers later, where offset 4 is the
    // relay's on time at 0x10B4.
    block[0x12 + 4] = 27107;
    form->F03Response(0x109E, block);
    ASSERT_EQ(form->Settings.Text(QStringLiteral("M12_ROMomentaryOnTime")), QStringLiteral("27107"));
    // The four keys are fields of the second slot, so the first slot's group is still valid and is
    // written before the failure.
    const QStringList keys = {QStringLiteral("M12_ROMomentaryOnTime"), QStringLiteral("M32_ROMomentaryOnTime"),
                              QStringLiteral("M12_DIPulseConst"), QStringLiteral("M22_DOPulseWidth")};
    // The texts stand for different faults: too large for a word in several ways, not a number at
    // all, negative, or a number followed by more characters.
    for (const QString& key : keys)
        for (const char* typed : {"1e300", "x", "-1", "99999999", "70000", "25:0", "1.5.5"}) {
            SCOPED_TRACE(key.toStdString() + " = " + typed);
            // Kept so that the entry can be restored at the end of the round, which leaves each
            // round with one bad field.
            const QString held = form->Settings.Text(key);
            Text(key, typed);
            form->PageQueue.clear();
            ScriptedPrompt prompt;
            prompt.answer(Answer::Ok);
            form->SendAllSettings();
            // A single prompt means that Send All stopped there: the groups behind it would have
            // asked about restarting their modules.
            ASSERT_EQ(prompt.records().size(), 1);
            EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Error"));
            // The message quotes the text as it was typed, not a number made from it.
            EXPECT_TRUE(prompt.records()[0].text.contains(QStringLiteral("'%1'").arg(QLatin1String(typed))))
                << prompt.records()[0].text.toStdString();
            EXPECT_TRUE(prompt.records()[0].text.contains(key)) << prompt.records()[0].text.toStdString();
            EXPECT_EQ(form->SettingsPath, QStringLiteral("Power Meter > I/O Modules *2"));
            const QString shape = Shape(form->PageQueue);
            EXPECT_TRUE(shape.contains(QLatin1String("10 109E 2"))) << shape.toStdString();  // the first slot's
            EXPECT_FALSE(shape.contains(QLatin1String("10 10B0"))) << shape.toStdString();
            Text(key, qPrintable(held));
        }

    // The block read again: the meter's word takes the text's place, and goes back as it was.
    Text("M12_ROMomentaryOnTime", "1e300");
    // The same block as before, so the reply overwrites the bad text with 27107.
    form->F03Response(0x109E, block);
    EXPECT_EQ(form->Settings.Text(QStringLiteral("M12_ROMomentaryOnTime")), QStringLiteral("27107"));
    form->PageQueue.clear();
    ScriptedPrompt prompt;
    for (const char* module : {"ZRQ-Net", "ZRQ-Net", "ZRQ-BACnet"})
        prompt.answer(Answer::No, QStringLiteral("Are you sure you want to restart %1 module?").arg(QLatin1String(module)));
    form->SendAllSettings();
    // This write holds three registers from 0x10B2, the last of which is the on time; 27107 is
    // 0x69E3.
    const QString write = form->PageQueue.filter(QStringLiteral("01,10,10,B2,00,03")).value(0);
    EXPECT_TRUE(write.endsWith(QLatin1String(",69,E3"))) << write.toStdString();  // 27107
}


// The module's web and mail passwords read from a meter are that meter's: after each moment at
// which another meter may answer (which then reported the rest), Send All leaves "Net Module 2" out
// and says so, unless the user typed both over; a Disconnect and Connect keeps them.
TEST_F(DornixVIWritersTest, SendAllAfterAMomentLeavesOutModulePasswordsReadFromTheMeterBefore)
{
    // The identity names model and firmware; the other meter gets the same block with one word
    // changed, so that nothing but the serial number tells the two apart.
    const QList<uint16_t> identity = ViIdentityBlock("CG", '1', "3.53");
    QList<uint16_t> otherMeter = identity;
    otherMeter[2] ^= 0x0101;  // another serial number
    const QString notice = QStringLiteral("Notice: Data Log 1, 2 and 3 will be erased!");
    const QString restart = QStringLiteral("Are you sure you want to restart %1 module?");
    // The two passwords are read together but typed separately, so the rows include the cases in
    // which just one of them was replaced.
    const struct {
        const char* name;
        const char* web;  // typed over what was read; nullptr: left as read
        const char* mail;
    } typing[] = {{"left as read", nullptr, nullptr},
                  {"both typed", "webT", "mailT"},
                  {"the web password typed alone", "webT", nullptr},
                  {"the mail password typed alone", nullptr, "mailT"}};
    for (const MeterMomentCase& moment : MeterMoments()) {
        for (const auto& typed : typing) {
            SCOPED_TRACE(moment.name);
            SCOPED_TRACE(typed.name);
            Make(2, "3.53");
            // The form is registered with a started connection, because some of the moments act on
            // the connection and reach the form through it.
            connection->Started = true;
            connection->AddDevice(form.get());
            // The form first has to know the identity of meter A, or the reply with the other
            // identity would not be seen as a change.
            form->IdentityText = TFormDeviceLogic::IdentityTextOf(identity);
            // Two separate replies bring the passwords: the web password from the block at 0x020F
            // and the mail password from the one at 0x0261.
            form->F03Response(0x020F, BlockWithText(7, "webA", {{1, 6}}));
            form->F03Response(0x0261, BlockWithText(73, "mail of meter A", {{55, 6}, {63, 10}}));
            ASSERT_EQ(form->Settings.Text(QStringLiteral("MNet2_Password")), QStringLiteral("webA"));
            ASSERT_EQ(form->Settings.Text(QStringLiteral("MNet2_SMTPUserPassword")), QStringLiteral("mail of meter A"));
            // The callback is how the helper lets the other meter answer, for the moment that
            // consists of just that.
            ApplyMeterMoment(*form, *connection, moment.moment, [&] { form->F03Response(0xF000, otherMeter); });
            // After the user's moments the meter behind the window tells its identity first.
            if (moment.moment != MeterMoment::DisconnectAndConnect && moment.moment != MeterMoment::OtherIdentity)
                form->F03Response(0xF000, otherMeter);
            // The meter behind the window reported what the other groups wait for.
            ReportEnergyReadingType(*form, 0);
            // The ratios and the energy type are reported again so that the other groups can go
            // and the passwords remain the one thing in question.
            ReportRatios(*form);
            form->AnalogOutputCurvesKnown = true;
            // The general group keeps the window at the address it now talks to.
            form->Settings.SetText(QStringLiteral("Address"), QString::number(form->DeviceAddress));
            // Emptied before the typing and the send, so that the shape checked below holds no
            // request left from the moment itself.
            form->PageQueue.clear();
            if (typed.web)
                Text("MNet2_Password", typed.web);
            if (typed.mail)
                Text("MNet2_SMTPUserPassword", typed.mail);
            // One typed password is not enough, because the group writes both and the other would
            // still be that of the meter before.
            const bool goes = moment.kept || (typed.web && typed.mail);
            EXPECT_EQ(form->GroupsOfUnknownPasswords().isEmpty(), goes);
            ScriptedPrompt prompt;
            prompt.answer(Answer::No, notice);
            // The warning and the second ZRQ-Net restart exclude each other: one is shown when the
            // group is left out, the other asked when it goes.
            if (!goes)
                prompt.answer(Answer::Ok);
            prompt.answer(Answer::No, restart.arg(QLatin1String("ZRQ-Net")));
            if (goes)
                prompt.answer(Answer::No, restart.arg(QLatin1String("ZRQ-Net")));
            prompt.answer(Answer::No, restart.arg(QLatin1String("ZRQ-BACnet")));
            form->SendAllSettings();
            // The text is matched up to its full stop, which makes sure that no other group is
            // named after the second network module.
            const bool warned = std::any_of(prompt.records().begin(), prompt.records().end(), [](const auto& record) {
                return record.caption == QStringLiteral("Warning")
                    && record.text.contains(QLatin1String("not sent to the device: Net Module 2."));
            });
            EXPECT_EQ(warned, !goes);
            const QString shape = Shape(form->PageQueue);
            // The write at 0x020F carries the web password and stands here for the whole group.
            EXPECT_EQ(shape.contains(QLatin1String("10 020F 7")), goes) << shape.toStdString();
            EXPECT_TRUE(shape.contains(QLatin1String("10 0102 11"))) << "the other groups go: " << shape.toStdString();
            const QStringList webWrites = form->PageQueue.filter(QStringLiteral(",10,02,0F,00,07,"));
            if (goes && !webWrites.isEmpty()) {
                QList<int> expected;
                // A word precedes the password in this block, so the comparison starts at word 1.
                // The expected text is the typed password if there is one, else the one that was
                // read.
                for (uint16_t word : TextWords(typed.web ? typed.web : "webA", 6))
                    expected << word;
                EXPECT_EQ(WordsOf(webWrites.first()).mid(1), expected);
            }
            // The connection must let go of the form before the next Make destroys it.
            connection->RemoveDevice(form.get());
        }
    }
}

}  // namespace
