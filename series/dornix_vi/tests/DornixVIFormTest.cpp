/*
 * Drives a form with a recording frame through identification, polling, write acknowledgements and
 * logging, and checks the requests it would send and the state it keeps. An identity reply sets
 * model and firmware; these choose the one-time reads of a page, the rotation that
 * BuildPollRequest steps through and the blocks of a log sample. Make builds a new form, so table
 * tests call it per row to drop earlier state. Requests are comma-separated hex bytes, queued with
 * address 01, and Next returns them with the device's own address in front.
 */
#include "DornixVITestSupport.h"

#include "comm/ZyModbus.h"
#include "device/frmPModbus.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/SeriesFormFixture.h"

#include <QCoreApplication>
#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>

#include <memory>

namespace {

using F = TFormDornixVIForm;

// A Dornix VI window with a recording frame, registered with a connection that polls.
class DornixVIFormTest : public SeriesFormFixture<F, ViRecordingFrame, ViShell> {
protected:
    // Each test starts with model 0 on a serial connection; tests that need another model, a
    // network or a firmware call Make again.
    void SetUp() override { Make(0); }

    // Setting the firmware here skips the identity reply, so nothing else that such a reply
    // decides is brought up to date. Without a firmware the form keeps the one it was created
    // with.
    void Make(int model, bool network = false, const char* firmware = nullptr)
    {
        MakeForm(model, network);
        if (firmware)
            SetFirmware(firmware);
    }

    // Sets the version and the layout flag that depends on it together; changing FirmwareVersion
    // alone would leave the flag at its old value.
    void SetFirmware(const char* firmware)
    {
        form->FirmwareVersion = QString::fromLatin1(firmware);
        form->OldFirmwareLayout = form->FirmwareBelow("2.10");
    }
};

// --- creation ------------------------------------------------------------------------------------

TEST_F(DornixVIFormTest, CreationSetsUpScalingAndLogging)
{
    // The caption carries the port and the device address. Requests sent by this fixture therefore
    // start with 03 until a test changes the address.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Main (COM4,3)"));
    EXPECT_FALSE(form->Meter.PtRatio) << "no ratio before the meter reported one";
    EXPECT_FALSE(form->Meter.CtRatio);
    EXPECT_FALSE(form->OldFirmwareLayout);
    // -1 means that no count is known. It must differ from 0, which would be a meter with an empty
    // log.
    EXPECT_EQ(form->Meter.WaveformRecordCount, -1);
    EXPECT_EQ(form->Meter.EventLogRecordCount, -1);
    EXPECT_EQ(form->LogTemplateBase, QStringLiteral("Mon_DornixVI"));
    // One length per log category, in the order of TLogCategory. A category added without a number
    // here is compared with 0, because the rest of the array is filled with zeros.
    const int lengths[LogCategoryCount] = {32, 6, 24, 25, 28, 28, 4, 29, 90, 90, 96, 96, 6};
    for (int c = 0; c < LogCategoryCount; ++c)
        EXPECT_EQ(form->LogValues[c].size(), lengths[c]) << LogCategoryName(TLogCategory(c)).toStdString();
    // 28 is the number of pulse inputs, and the counter flags, states and columns all have to
    // agree with it.
    EXPECT_EQ(form->LogCounterIsCounter, QList<bool>(28, true));
    EXPECT_EQ(form->LogCounterState.size(), 28);
    ASSERT_EQ(form->PulseInputColumns.size(), 28);
    // The parentheses hide the commas inside the braces from the macro.
    EXPECT_EQ(form->PulseInputColumns[27], (TInputColumn{{}, {}, "1", {}, {}}));
    ASSERT_EQ(form->AnalogInputColumns.size(), 4);
    EXPECT_EQ(form->AnalogInputColumns[3], (TInputColumn{{}, {}, "1", {}, "0"}));

    // The names come in two runs of 14, each with six, four and four inputs: DI111 to DI116, DI211
    // to DI214, DI311 to DI314, and then the same pattern from DI121 on. The slices check the
    // places where one group passes into the next.
    const QStringList pulses = F::PulseInputNames();
    ASSERT_EQ(pulses.size(), 28);
    EXPECT_EQ(pulses.mid(0, 7), (QStringList{"DI111", "DI112", "DI113", "DI114", "DI115", "DI116", "DI211"}));
    EXPECT_EQ(pulses.mid(10, 5), (QStringList{"DI311", "DI312", "DI313", "DI314", "DI121"}));
    EXPECT_EQ(pulses.last(), QStringLiteral("DI324"));
    // Without a value from the user, a ratio is 1, so counts and analog values are not scaled to
    // zero.
    EXPECT_DOUBLE_EQ(form->Settings.Number(QStringLiteral("DI324_Ratio")), 1.0);
    EXPECT_DOUBLE_EQ(form->Settings.Number(QStringLiteral("AI322_Ratio")), 1.0);
}

// --- identification -----------------------------------------------------------------------------

TEST_F(DornixVIFormTest, ModelCodesByCodeAndVariant)
{
    // For the codes from CA to CN the variant makes no difference. CP and CU are decided by the
    // variant, where '1' to '4' stand for models 0 to 3 and others are unknown. Case matters: "cp"
    // is no known code.
    const struct {
        const char* code;
        char variant;
        int model;
    } rows[] = {
        {"CA", '7', 0}, {"CD", '9', 0}, {"CB", '0', 1}, {"CC", '1', 1}, {"CG", '2', 2}, {"CH", 'x', 2},
        {"CM", '1', 3}, {"CN", '4', 3}, {"CP", '1', 0}, {"CP", '2', 1}, {"CP", '3', 2}, {"CU", '4', 3},
        {"CP", '5', -1}, {"CU", '0', -1}, {"CE", '1', -1}, {"cp", '1', -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.code) + row.variant);
        // A new form for each row, so that the model reported by the row before can't satisfy the
        // checks.
        Make(0, false);
        if (row.model < 0)
            prompt.answer(UserPrompt::Answer::Ok);
        Reply(0xF000, ViIdentityBlock(row.code, row.variant, "3.01"));
        // Lets the work that the reply left to the event loop run before the checks, the message
        // about an unknown device among it.
        QCoreApplication::processEvents();
        EXPECT_EQ(form->ReportedModelIndex, row.model);
        EXPECT_EQ(form->Unsupported, row.model < 0);
        // An unknown code leaves the window on the model it was made with, here 0; only
        // ReportedModelIndex becomes -1.
        EXPECT_EQ(form->ModelIndex, row.model < 0 ? 0 : row.model);
        // Zero left means that the message really came up and took the answer prepared for it.
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
}

TEST_F(DornixVIFormTest, IdentityTextFirmwareAndRebuilds)
{
    // The steps run on one form, since each is judged against the identity before it. A change of
    // code, variant or firmware rebuilds the window, and an equal block does not.
    const struct {
        const char* code;
        char variant;
        const char* firmware;
        bool rebuild;
    } steps[] = {
        {"CA", '1', "3.01", true},   // the first identity
        {"CA", '1', "3.01", false},  // read again
        {"CA", '1', "3.02", true},   // a new firmware alone
        {"CA", '2', "3.02", true},   // another variant
        {"CA", '2', "3.02", false},
    };
    for (const auto& step : steps) {
        form->F03Response(0xF000, ViIdentityBlock(step.code, step.variant, step.firmware));
        // The 0 + turns the bool into a number, so that it is compared with the list's size as a
        // count of rebuilds. The list is cleared after every step.
        EXPECT_EQ(shell.adopted.size(), 0 + step.rebuild) << step.firmware << step.variant;
        EXPECT_EQ(form->FirmwareVersion, QLatin1String(step.firmware));
        shell.adopted.clear();
    }
    // The nine registers of the block as text, two characters each, which gives 18.
    EXPECT_EQ(form->IdentityText, QStringLiteral("CAx2ABCD3.02EFGHIJ"));

    // A block of another length is not an identity, but the frame still sees it.
    Frame()->calls.clear();
    // One register short, and with a different code and firmware, so a block accepted by mistake
    // would change the version checked below.
    form->F03Response(0xF000, ViIdentityBlock("CG", '1', "3.50").mid(0, 8));
    EXPECT_EQ(form->FirmwareVersion, QStringLiteral("3.02"));
    EXPECT_EQ(Frame()->calls, QStringList{"Registers f000 8"});
}

TEST_F(DornixVIFormTest, FirmwareGatesOfTheIdentification)
{
    // Function 03 reads of 29, 1, 10 and 40 registers; the last two bytes of a request are the
    // count in hex, so 00,1D is 29.
    const QStringList settingsReads = {"01,03,10,00,00,1D", "01,03,10,1D,00,01", "01,03,10,2E,00,0A",
                                       "01,03,10,9E,00,28"};
    // Sent ahead of the settings reads, and only where the firmware has the options: "3.01" does,
    // "3.00" doesn't.
    const QStringList optionReads = {"01,03,F1,F0,00,02", "01,03,F1,12,00,01"};
    // The rows sit on both sides of each limit. The old layout ends at "2.10" and the second
    // channel begins at "2.01". The second network module is read-only just for the old layout on
    // a network connection: "2.05" differs between the serial and the network row.
    const struct {
        const char* firmware;
        bool network;
        bool old;
        bool secondChannel;
        bool netModule2Writable;
        bool optionsRead;
    } rows[] = {
        {"2.09", false, true, true, true, false}, {"2.05", true, true, true, false, false},
        {"2.05", false, true, true, true, false}, {"2.00", true, true, false, false, false},
        {"2.10", true, false, true, true, false},  {"3.00", false, false, true, true, false},
        {"3.01", true, false, true, true, true},
        {"10.0", false, true, false, true, false},  // compared as text: below "2.01"
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.firmware) + (row.network ? " network" : " serial"));
        Make(1, row.network);
        // Values that no default would give. Where the options are read they must survive until
        // the answer comes; where they are not, the identity has to set them back to 0.
        form->Meter.CurrentInputCode = 333;
        form->Meter.FrequencyOption = 3;
        // Starts from the opposite of the expected value, so the check fails if the identity reply
        // does not assign it.
        form->NetModule2Writable = !row.netModule2Writable;
        Reply(0xF000, ViIdentityBlock("CB", '1', row.firmware));
        EXPECT_EQ(form->OldFirmwareLayout, row.old);
        EXPECT_EQ(form->SecondChannelEnabled, row.secondChannel);
        EXPECT_EQ(form->NetModule2Writable, row.netModule2Writable);
        EXPECT_EQ(form->IdentityReads(), (row.optionsRead ? optionReads : QStringList()) + settingsReads);
        EXPECT_EQ(form->Meter.CurrentInputCode, row.optionsRead ? 333 : 0);
        EXPECT_EQ(form->Meter.FrequencyOption, row.optionsRead ? 3 : 0);
    }
}

TEST_F(DornixVIFormTest, UnknownModelIsMarkedToldOnceAndProbedAgain)
{
    QList<uint16_t> unknown = ViIdentityBlock("ZZ", '9', "3.01");
    // The high byte is 0x01, the control character, and the low byte 0x39 is '9'. The message thus
    // reads 'ZZ9', where the untouched block would give 'ZZx9'.
    unknown[1] = 0x0139;  // a control character is left out of the message
    ExpectUnknownMeterMarked(0xF000, unknown, QStringLiteral("Unknown device type 'ZZ9'"));
    EXPECT_EQ(form->ReportedModelIndex, -1);
    EXPECT_EQ(prompt.records()[0].buttons, UserPrompt::Buttons::Ok);

    // The second block has another unknown code, so the mark has to hold for a changed identity
    // and not just for the one reported first.
    ExpectProbedAgainWhileUnknown(QStringLiteral("03,03,F0,00,00,09"), 0xF000, ViIdentityBlock("ZY", '1', "3.01"));
    ExpectNoLogSampleWhileUnknown();

    // A known code lifts the mark, restores the caption and the frame, and reads the settings.
    ExpectKnownMeterLiftsTheMark(0xF000, ViIdentityBlock("CD", '1', "2.50"));
    // "2.50" lies below "3.01", so there are only the four settings reads and no option reads.
    EXPECT_EQ(form->IdentityReads().size(), 4);
}

// Started with "/L" nobody is at the screen: the unknown model is a notice of this window, not a
// box, and it goes when the meter answers with a known code or the window closes.
TEST_F(DornixVIFormTest, UnknownModelUnattendedIsANoticeUntilAKnownCode)
{
    // Has to be set before the reply, because the reply decides between a box and a notice.
    shell.unattended = true;
    // The key carries the device id, which keeps the notices of several windows apart.
    const QString key = QStringLiteral("meter/%1/unknown-model").arg(form->DeviceId());
    Reply(0xF000, ViIdentityBlock("ZZ", '9', "3.01"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt.records().isEmpty()) << "no box waits for a click";
    EXPECT_TRUE(form->Unsupported);
    EXPECT_EQ(shell.notices.value(key), Caption() + QStringLiteral(": Unknown device type 'ZZx9'"));

    Reply(0xF000, ViIdentityBlock("CD", '1', "2.50"));
    EXPECT_FALSE(form->Unsupported);
    EXPECT_FALSE(shell.notices.contains(key));

    // The notice was removed by the known code, so it is raised again to give the closing window
    // something to take away.
    Reply(0xF000, ViIdentityBlock("ZZ", '9', "3.01"));
    ASSERT_TRUE(shell.notices.contains(key));
    form.reset();
    EXPECT_TRUE(shell.notices.isEmpty()) << "a closed window leaves no notice behind";
}

// --- polling --------------------------------------------------------------------------------------

TEST_F(DornixVIFormTest, OneShotReadsOfEachPage)
{
    MarkIdentified();
    // The lengths must be those the decoder has rows for, or the answers would be dropped: the
    // ten-year tables alternate between 93 and 92 registers.
    const QString toHolidays =
        "7AEAx3 7B00x93 7B5Cx92 7BB8x93 7C14x92 7C70x93 7CCCx92 7D28x93 7D84x92 7DE0x93 7E3Cx92 F700x100 F764x50";
    // The 14 daily schedules in address order, odd ones with 43 registers and even ones with 42,
    // just as the decoder expects them.
    const QString schedules = "7844x43 786Ex42 7898x43 78C2x42 78ECx43 7916x42 7940x43 796Ax42 7994x43 79BEx42 "
                              "79E8x43 7A12x42 7A3Cx43 7A66x42";
    // Reads are written as start and count: "1000x29" is 01,03,10,00,00,1D. A request for another
    // address is spelled out in full. Their order counts as well. Neighbouring rows straddle
    // firmware limits, such as "3.49" and "3.50" for 7F00x97. A later version does not always read
    // more: 0261 has 73 registers at "3.15", 63 at "3.20" and 73 again at "3.31".
    const struct {
        int page;
        const char* firmware;
        int model;
        bool network;
        QString reads;
    } rows[] = {
        {F::PageRealTime, "3.01", 0, false, "1000x29 101Dx3"},
        {F::PageRealTime, "3.00", 0, false, "1000x29 101Dx1"},
        {F::PageEnergy, "3.01", 0, false, "1000x29"},
        {F::PagePriorMonthTOU, "3.01", 2, false, "1000x29"},
        {F::PageAlarmLog, "3.01", 0, false, "1000x29"},
        {F::PageIOModules2, "3.01", 0, false, "1000x29 102Ex10 109Ex40"},
        {F::PageDataLog, "3.01", 1, false, "1000x29 1100x2 1102x117 11C0x2 11C2x117 1280x2 1282x117"},
        {F::PageDeviceInfo, "1.00", 0, false, "F000x9 F112x3 F040x16"},
        {F::PageGeneralSettings, "2.50", 1, false, "0FFFx1 1030x1 1000x29 101Dx1 102Fx1"},
        {F::PageGeneralSettings, "2.05", 1, false, "1000x29 101Dx1 102Fx1"},
        {F::PageGeneralSettings, "2.00", 1, false, "1000x29 101Dx1"},
        {F::PageGeneralSettings, "2.00", 2, false, "0FFFx1 1000x29 101Dx1 102Fx1 1030x1"},
        {F::PageGeneralSettings, "3.00", 3, false, "0FFFx1 1000x29 101Dx1 102Fx1 1030x1"},
        // From "2.21" the general write covers both parities: model 0 reads them as well.
        {F::PageGeneralSettings, "2.50", 0, false, "0FFFx1 1000x29 101Dx1 102Fx1 1030x1"},
        {F::PageGeneralSettings, "2.20", 0, false, "1000x29 101Dx1 102Fx1"},
        {F::PageGeneralSettings, "1.90", 0, false, "1000x29 101Dx1"},
        {F::PageGeneralSettings, "3.01", 0, false, "0FFDx3 1000x29 101Dx3 102Fx4 1038x1"},
        {F::PageGeneralSettings, "3.60", 1, false, "0FFDx3 1000x29 101Dx3 102Fx4 1038x1 1020x1"},
        {F::PageGeneralSettings, "3.67", 2, false, "0FFDx3 1000x29 101Dx3 102Fx4 1038x1 1020x1 102Cx2"},
        {F::PageIOModules1Settings, "3.00", 0, false, "109Ex40 102Ex10 F200x3"},
        {F::PageIOModules1Settings, "3.01", 0, false, "1000x29 109Ex40 10D0x36 102Ex10 F200x3"},
        {F::PageIOModules2Settings, "3.00", 0, false, "109Ex40"},
        {F::PageIOModules2Settings, "3.01", 0, false, "1000x29 109Ex40 10D0x36"},
        {F::PagePulseInput, "3.01", 0, false, "109Ex40"},
        {F::PageAlarmSettings, "3.01", 0, false, "1000x29 1046x88"},
        {F::PageNetModule, "3.01", 0, false, "0102x13"},
        {F::PageNetModule, "2.01", 0, true, "0102x13 fe,03,f0,60,00,03"},
        {F::PageNetModule, "2.00", 0, true, "0102x13"},
        {F::PageNetModule2, "3.10", 0, false, "0200x15 020Fx7 0216x75 0261x63"},
        {F::PageNetModule2, "3.15", 0, false, "0200x15 020Fx7 0216x75 0261x73"},
        {F::PageNetModule2, "3.20", 0, false, "0200x15 020Fx7 0216x75 0261x63"},
        {F::PageNetModule2, "3.31", 0, false, "0200x15 020Fx7 0216x75 0261x73"},
        {F::PageDataLog1Settings, "3.01", 1, false, "1100x2 1102x117 11B2x8"},
        {F::PageDataLog2Settings, "3.01", 1, false, "1100x2 11C0x2 11C2x117 1272x8"},
        {F::PageDataLog3Settings, "3.01", 1, false, "1100x2 11C0x2 1280x2 1282x117 1332x8"},
        {F::PageTOUSettings, "3.49", 2, false, "7700x24 7800x15 7820x36 " + schedules + " 7A90x46 7ABDx45"},
        {F::PageTOUSettings, "3.50", 2, false,
         "7700x24 7800x15 7820x36 " + schedules + " 7A90x46 7ABDx45 7F00x97"},
        {F::PageHolidaySettings, "3.01", 2, false, toHolidays},
        {F::PageAnalogInput, "3.01", 0, false, "102Ex10"},
        {F::PageWaveformSettings, "3.01", 3, false, "8001x13"},
        {F::PageBACnetModule, "3.01", 0, false, "0400x20"},
        {F::PageCustomRead, "3.01", 0, false, "6B00x33"},
        {F::PageTHD, "3.01", 0, false, ""},
        {F::PageVoltageSpectrum, "3.01", 0, false, ""},
        {F::PageCurrentSpectrum, "3.01", 0, false, ""},
        {F::PageSOELog, "3.01", 0, false, ""},
        {F::PageSystemStatus, "3.01", 0, false, ""},
        {F::PageWaveformLog, "3.01", 3, false, "1000x29"},
        {F::PageEventLog, "3.01", 3, false, ""},
        {35, "3.01", 0, false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("page %1, firmware %2, model %3").arg(row.page).arg(row.firmware).arg(row.model)
                         .toStdString());
        // A new form per row: the one-time reads of an earlier page or firmware must not be left
        // in the queue.
        Make(row.model, row.network, row.firmware);
        ExpectPageReads(row.page, row.reads);
    }
    ExpectNoPageReadsWhenNotPolling(F::PageRealTime);
}

TEST_F(DornixVIFormTest, RotationsByPageFirmwareAndModel)
{
    // Each string is the rotation in order and its first block once more, which proves the wrap.
    // Where an older firmware lacks a block, some pages repeat another one, as 4048x18 does for
    // PageEnergy at "3.00", and others have a shorter rotation.
    const struct {
        int page;
        const char* firmware;
        int model;
        const char* polls;  // one rotation and the first block again
    } rows[] = {
        {F::PageRealTime, "3.01", 0, "4000x72 4600x6 4381x24 4000x72"},
        {F::PageRealTime, "1.30", 0, "4000x72 4381x24 4000x72"},
        {F::PageEnergy, "3.00", 0, "4048x18 4048x18 4349x56 4048x18"},
        {F::PageEnergy, "3.02", 0, "4048x18 4620x30 4349x56 4048x18"},
        {F::PageCurrentMonthTOU, "2.34", 2, "7200x52 7500x96 7560x64 7200x52"},
        {F::PageCurrentMonthTOU, "2.35", 2, "7200x52 7300x50 7500x96 7560x64 7200x52"},
        {F::PageCurrentMonthTOU, "3.10", 2, "7200x52 7500x96 7560x64 7200x52"},
        {F::PageCurrentMonthTOU, "3.15", 2, "7200x52 7300x50 7500x96 7560x64 7200x52"},
        {F::PageCurrentMonthTOU, "3.25", 2, "7200x52 7500x96 7560x64 7200x52"},
        {F::PageCurrentMonthTOU, "3.30", 2, "7200x52 7300x50 7500x96 7560x64 7200x52"},
        {F::PagePriorMonthTOU, "3.10", 2, "7232x50 7232x50"},
        {F::PagePriorMonthTOU, "3.30", 2, "7232x50 7332x50 7232x50"},
        {F::PagePriorMonthTOU, "3.50", 2, "7232x50 7332x50 7600x96 7660x64 7232x50"},
        {F::PageTHD, "2.50", 0, "405Ax8 4062x102 40C8x99 405Ax8"},
        {F::PageVoltageSpectrum, "2.50", 0, "4062x102 4062x102"},
        {F::PageVoltageSpectrum, "2.50", 1, "4062x102 4500x96 4062x102"},
        {F::PageVoltageSpectrum, "3.01", 0, "4062x102 4500x96 4062x102"},
        {F::PageCurrentSpectrum, "2.50", 0, "40C8x99 40C8x99"},
        {F::PageCurrentSpectrum, "3.01", 3, "40C8x99 4560x96 40C8x99"},
        {F::PageSequenceComponent, "3.01", 0, "403Cx4 4294x12 403Cx4"},
        {F::PagePhaseAngles, "3.01", 0, "42A0x9 42A0x9"},
        {F::PageIOModules1, "3.01", 0,
         "01,01,00,00,00,08 01,02,00,00,00,1C 4381x24 4349x56 01,01,00,00,00,08"},
        {F::PageMaxMin, "1.30", 0, "4136x91 4191x84 41E5x91 4240x84 4136x91"},
        {F::PageMaxMin, "1.40", 0, "4136x91 4191x84 41E5x91 4240x84 4606x21 4136x91"},
        {F::PageSOELog, "3.01", 0, "102Ex10 4399x80 43E9x81 102Ex10"},
        {F::PageAlarmLog, "3.01", 0, "102Ex10 42A9x81 42F9x80 102Ex10"},
        {F::PageDataLog, "3.01", 1, "6000x4 6100x12 6200x12 6300x12 6000x4"},
        {F::PageSystemStatus, "3.01", 0, "1040x6 102Ex10 101Dx3 FF00x1 1040x6"},
        {F::PageSystemStatus, "3.01", 2, "103Fx7 102Ex10 101Dx3 FF00x1 103Fx7"},
        {F::PageSystemStatus, "2.50", 2, "103Fx7 102Ex10 102Ex10 FF00x1 103Fx7"},
        {F::PageSystemStatus, "2.05", 2, "1040x6 102Ex10 102Ex10 FF00x1 1040x6"},
        {F::PageDeviceInfo, "3.01", 0, "F009x32 F009x32"},
        {F::PageWaveformLog, "3.00", 3, "801Ex1 801Ex1"},
        {F::PageWaveformLog, "3.01", 3, "8E02x2 8E02x2"},
        {F::PageEventLog, "3.01", 3, "8CFDx1 8CFDx1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("page %1, firmware %2, model %3").arg(row.page).arg(row.firmware).arg(row.model)
                         .toStdString());
        Make(row.model, false, row.firmware);
        ShowPage(row.page);
        QStringList polls;
        // Requests are separated by blanks, so one more than the number of blanks is the number of
        // polls to ask for.
        const int count = int(QString::fromLatin1(row.polls).count(u' ')) + 1;
        for (int i = 0; i < count; ++i) {
            QString request;
            form->BuildPollRequest(request);
            polls << request;
        }
        EXPECT_EQ(Brief(polls), QLatin1String(row.polls));
        // The step points to the block after the one just built. This holds for a rotation of a
        // single block too: its step is 1 after every poll, and the next call goes back to the
        // start.
        EXPECT_EQ(form->PollStep, 1) << "the first block again leaves the step after it";
    }
}

TEST_F(DornixVIFormTest, PagesWithoutCyclicReadsLeaveTheStep)
{
    for (int page : {int(F::PageGeneralSettings), int(F::PageAlarmSettings), int(F::PageCustomRead), 35}) {
        ShowPage(page);
        // A step and a text that no page would set: the call has to clear the request but may not
        // touch the step.
        form->PollStep = 5;
        QString request = QStringLiteral("stale");
        form->BuildPollRequest(request);
        EXPECT_TRUE(request.isEmpty()) << page;
        EXPECT_EQ(form->PollStep, 5) << page;
    }
    form->FreeDeviceUI();  // no frame: page index -1
    QString request;
    form->BuildPollRequest(request);
    EXPECT_TRUE(request.isEmpty());
}

TEST_F(DornixVIFormTest, EachPageSwitchRestartsItsRotation)
{
    MarkIdentified();
    SetFirmware("3.01");
    // Two polls move the rotation off its start. Coming back to this page later must give 4000
    // again and not the third block, 4381.
    ShowPage(F::PageRealTime);
    EXPECT_EQ(Next(), QStringLiteral("03,03,40,00,00,48"));
    EXPECT_EQ(Next(), QStringLiteral("03,03,46,00,00,06"));
    ShowPage(F::PageTHD);
    EXPECT_EQ(Next(), QStringLiteral("03,03,40,5A,00,08"));
    EXPECT_EQ(Next(), QStringLiteral("03,03,40,62,00,66"));
    ShowPage(F::PageRealTime);
    EXPECT_EQ(Next(), QStringLiteral("03,03,40,00,00,48"));
    ShowPage(F::PageTHD);
    EXPECT_EQ(Next(), QStringLiteral("03,03,40,5A,00,08"));
}

TEST_F(DornixVIFormTest, ClockWriteTakesTheNextPollOnly)
{
    MarkIdentified();
    const QDateTime tuesday(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QDateTime sunday(QDate(2024, 3, 10), QTime(0, 0, 59));
    const struct {
        // Models 1 and 2 from "2.10" on take seven registers starting at 103F, the first being the
        // weekday with Sunday as 0. The other rows write six registers from 1040 without it. Then
        // follow year, month, day, hour, minute and second, one register each: 07,E8 is 2024 and
        // 00,3B is 59 seconds.
        int model;
        const char* firmware;
        QDateTime now;
        const char* write;
    } rows[] = {
        {2, "3.01", tuesday, "03,10,10,3F,00,07,0E,00,02,07,E8,00,03,00,05,00,0E,00,07,00,09"},
        {1, "2.10", sunday, "03,10,10,3F,00,07,0E,00,00,07,E8,00,03,00,0A,00,00,00,00,00,3B"},
        {0, "3.01", tuesday, "03,10,10,40,00,06,0C,07,E8,00,03,00,05,00,0E,00,07,00,09"},
        {3, "2.09", tuesday, "03,10,10,40,00,06,0C,07,E8,00,03,00,05,00,0E,00,07,00,09"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.write);
        Make(row.model, false, row.firmware);
        // Replaces the system clock with a fixed time, so that the bytes of the write can be
        // compared exactly.
        form->Clock = [now = row.now] { return now; };
        ShowPage(F::PageSystemStatus);
        // Cuts off the address 01 that the rotation is kept with; the request that goes out has
        // the device's address 03 in its place.
        const QString clockRead = form->PollRotation(F::PageSystemStatus).first().mid(2);
        EXPECT_EQ(Next(), QStringLiteral("03") + clockRead);
        // The flag is good for one write: the next poll sends the time and clears it. The step
        // stays, so the poll after that continues with the second block and skips nothing.
        form->ClockSyncPending = true;
        EXPECT_EQ(Next(), QLatin1String(row.write));
        EXPECT_FALSE(form->ClockSyncPending);
        EXPECT_EQ(Next(), QStringLiteral("03,03,10,2E,00,0A")) << "the rotation goes on where it was";
    }
}

TEST_F(DornixVIFormTest, PollingStartQueuesTheProbeAndThePageStopEndsTheReaders)
{
    MarkIdentified();
    ShowPage(F::PageRealTime);
    // A log request that is already waiting. Starting to poll must neither drop it nor send it
    // ahead of the probe.
    form->LogQueue << QStringLiteral("01,03,40,00,00,48");
    ASSERT_TRUE(form->PollingStarted());
    EXPECT_TRUE(form->ProbeOwed()) << "owed, in no queue";
    EXPECT_EQ(form->LogQueue, QStringList{"01,03,40,00,00,48"});
    // No firmware was set, so the page reads a single register at 101D, as it does below "3.01".
    EXPECT_EQ(Brief(form->PageQueue), QStringLiteral("1000x29 101Dx1"));
    EXPECT_EQ(Next(), QStringLiteral("03,03,F0,00,00,09")) << "the probe goes ahead of what waits";
    EXPECT_TRUE(form->ProbePending);

    // Leaves an event-log reading half done and a clock write waiting. None of this may carry over
    // into the next polling session.
    form->EventLogRemaining = 12;
    form->EventLogStopRequested = true;
    form->ClockSyncPending = true;
    form->PollingStopped();
    // All three data-log readers are told to stop, whether or not one of them was running.
    EXPECT_EQ(form->DataLogReaderStopped, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(form->EventLogRemaining, 0);
    EXPECT_FALSE(form->EventLogStopRequested);
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_TRUE(form->LogQueue.isEmpty());
    EXPECT_FALSE(form->ClockSyncPending);
}

// --- replies ----------------------------------------------------------------------------------------

TEST_F(DornixVIFormTest, WriteAcknowledgements)
{
    MarkIdentified();
    // The pending address is taken over when the acknowledged range covers register 1000: 0FFE
    // with 5 registers does, 0FFF with 1 and 1003 with 9 do not. A write to 1039 brings the pause
    // without a new address. Writes to 800E and 800F make the count of one log unknown and drop
    // the requests of that log's reading.
    const struct {
        uint16_t start;
        uint16_t count;
        uint8_t pending;
        int address;    // afterwards
        bool pause;     // queued requests wait
        char dropped;   // the reading whose requests leave the page queue: Waveform, Event log
        int waveforms;  // record counts afterwards (7 before)
        int events;
    } rows[] = {
        {0x1000, 29, 5, 5, true, 0, 7, 7},
        {0x1000, 1, 3, 3, true, 0, 7, 7},   // the password write keeps the address
        {0x0FFE, 5, 9, 9, true, 0, 7, 7},   // from "3.01"
        {0x0FFF, 30, 9, 9, true, 0, 7, 7},  // "2.21" to "3.00": parity, then the block at 1000
        {0x0FFF, 1, 9, 3, false, 0, 7, 7},  // the parity alone
        {0x1003, 9, 9, 3, false, 0, 7, 7},  // behind the address
        {0x1000, 29, 0, 3, true, 0, 7, 7},  // no address was sent: the device stays reachable
        {0x1039, 1, 5, 3, true, 0, 7, 7},
        {0x800E, 1, 5, 3, false, 'W', -1, 7},
        {0x800F, 1, 5, 3, false, 'E', 7, -1},
        {0x1046, 2, 5, 3, false, 0, 7, 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(row.start, 4, 16).arg(row.count).toStdString());
        Make(2, false, "3.01");
        ShowPage(F::PageRealTime);
        // 0 stands for no pending address. Taking it over would leave the window talking to
        // address 0.
        form->PendingAddress = row.pending;
        form->Meter.WaveformRecordCount = 7;
        form->Meter.EventLogRecordCount = 7;
        // The two log pages' readings, with a write the user confirmed between them.
        form->QueueReading(F::WaveformRetrieval, {QStringLiteral("01,03,80,1E,00,12")});
        // Queued between the two readings, so that removing either of them by position instead of
        // by owner would hit this write.
        form->PageQueue << QStringLiteral("01,10,10,46,00,01,02,00,01");
        form->QueueReading(F::EventLogRetrieval, {QStringLiteral("01,03,8C,FD,00,01")});
        form->LogQueue << QStringLiteral("01,03,40,00,00,48");
        // The same two steps that follow a real answer; the checks below look at the state after
        // both.
        form->F10Response(row.start, row.count);
        form->AfterResponse();
        EXPECT_EQ(Frame()->calls.last(),
                  QStringLiteral("Write %1 %2").arg(row.start, 4, 16, QLatin1Char('0')).arg(row.count));
        EXPECT_EQ(form->DeviceAddress, row.address);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Main (COM4,%1)").arg(row.address));
        EXPECT_EQ(form->HoldingRequests(), row.pause);
        EXPECT_EQ(form->Meter.WaveformRecordCount, row.waveforms);
        EXPECT_EQ(form->Meter.EventLogRecordCount, row.events);
        // Decimal digits are enough here, as the addresses in the table are below 10 and look the
        // same in hex.
        const QString a = QStringLiteral("%1").arg(row.address, 2, 10, QLatin1Char('0'));
        if (row.pause) {
            EXPECT_EQ(Next(), QString()) << "nothing goes out during the pause";
            form->PageQueue << QStringLiteral("01,03,10,00,00,1D");  // queued meanwhile: after the held
            // Ends the pause by hand, so the test does not have to wait for its timer.
            form->ReleaseHeldRequests();
        }
        // The log queue goes first, then the page queue in its order. All were queued with address
        // 01 and now carry the address the device has after the write.
        EXPECT_EQ(Next(), a + QStringLiteral(",03,40,00,00,48"));
        if (row.dropped != 'W') {
            EXPECT_EQ(Next(), a + QStringLiteral(",03,80,1E,00,12"));
        }
        EXPECT_EQ(Next(), a + QStringLiteral(",10,10,46,00,01,02,00,01")) << "the confirmed write stays";
        if (row.dropped != 'E') {
            EXPECT_EQ(Next(), a + QStringLiteral(",03,8C,FD,00,01"));
        }
        if (row.pause) {
            EXPECT_EQ(Next(), a + QStringLiteral(",03,10,00,00,1D"));
        }
        // Same text as the first request, but from another source: the log queue held one copy,
        // and this one is the first block of the page's rotation.
        EXPECT_EQ(Next(), a + QStringLiteral(",03,40,00,00,48")) << "then the page's rotation";
    }
}

TEST_F(DornixVIFormTest, PauseEndsByItsTimerAndWithPolling)
{
    // With a pause of 0 ms the timer is due at once, and a single round of the event loop ends it.
    form->AddressChangePauseMs = 0;
    form->PendingAddress = 4;
    form->PageQueue << QStringLiteral("01,03,10,00,00,1D");
    form->F10Response(0x1000, 29);
    ASSERT_TRUE(form->HoldingRequests());
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->HoldingRequests());
    // The held request is back in the queue once, neither lost nor doubled.
    EXPECT_EQ(form->PageQueue, QStringList{"01,03,10,00,00,1D"});

    // Polling stopped during the pause: the held requests go with the session.
    form->F10Response(0x1039, 1);
    form->PollingStopped();
    EXPECT_FALSE(form->HoldingRequests());
    // Acts like a timer that fires late: after the stop there must be nothing left that it could
    // put back.
    form->ReleaseHeldRequests();
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixVIFormTest, CounterStatesJoinTheCountsOfTheSample)
{
    // The first and the last state are set, so a shifted or shortened copy shows.
    QList<bool> states(28, false);
    states[0] = states[27] = true;
    // A counter sample has two parts, the input states and the counts of block 4349, and they may
    // arrive in either order. The states are kept only while a sample is pending and the counter
    // is logged; the category is complete when both parts are in.
    const struct {
        const char* name;
        bool pending;
        bool counterItem;
        bool countsFirst;  // block 4349 of the sample came in before the inputs
        bool kept;
        bool received;
    } rows[] = {
        {"inputs before the counts", true, true, false, true, false},
        {"inputs after the counts", true, true, true, true, true},
        {"counter not logged", true, false, true, false, false},
        {"no sample", false, true, true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Make(0);
        form->DeviceLogItems.Counter = row.counterItem;
        form->LogSamplePending = row.pending;
        // Position 0 is for the input states and position 1 for the counts. The row sets the
        // second to say whether the counts came first.
        form->CounterPartsReceived = {false, row.countsFirst};
        // 32 inputs come in, the last four all on. Only the first 28 belong to the counters, and
        // the others must not lengthen the stored list.
        form->F02Response(0, states + QList<bool>{true, true, true, true});
        EXPECT_EQ(form->LogCounterState, row.kept ? states : QList<bool>(28, false));
        EXPECT_EQ(form->CounterPartsReceived[0], row.kept);
        EXPECT_EQ(form->LogReceived[lcCounter], row.received);
        // The frame gets all 32 inputs whether a sample takes them or not.
        EXPECT_EQ(Frame()->calls, QStringList{"Inputs 0 32"});
    }
}

// --- logging ----------------------------------------------------------------------------------------

TEST_F(DornixVIFormTest, LoggingReadsOfTheItems)
{
    // The model the meter reported decides, not the one of the window: in "spectrum of a VIG 2.20"
    // the window is model 0 and the reported 1 brings the high-order blocks. onlyTHD shortens the
    // THD item to 405Ax8 but leaves the spectrum alone. A block that two items need, such as
    // 4349x56 for pulses and counters, is read once.
    const struct {
        const char* name;
        TLogItems items;
        const char* firmware;
        int model;
        int reported;
        bool onlyTHD;
        const char* reads;
    } rows[] = {
        {"demand 1.30", {.Demand = true}, "1.30", 0, 0, false, "4000x72"},
        {"demand 1.40", {.Demand = true}, "1.40", 0, 0, false, "4000x72 4600x6"},
        {"real-time", {.RealTime = true}, "3.01", 0, 0, false, "4000x72"},
        {"energy 3.01", {.Energy = true}, "3.01", 0, 0, false, "4048x18"},
        {"energy 3.02", {.Energy = true}, "3.02", 0, 0, false, "4620x30 4048x18"},
        {"TOU on VIG", {.EnergyTOU = true}, "3.02", 1, 1, false, ""},
        {"TOU on VIT", {.EnergyTOU = true}, "3.02", 2, 2, false, "7200x52"},
        {"pulses", {.PulseInput = true}, "3.02", 0, 0, false, "4349x56"},
        {"counters", {.Counter = true}, "3.02", 0, 0, false, "01,02,00,00,00,1C 4349x56"},
        {"analog", {.AnalogInput = true}, "3.02", 0, 0, false, "4381x24"},
        {"THD only", {.THD = true}, "3.02", 0, 0, true, "405Ax8"},
        {"THD", {.THD = true}, "3.02", 0, 0, false, "405Ax8 4062x102 40C8x99"},
        {"THD with spectrum 3.01", {.THD = true, .Harmonics = true}, "3.01", 0, 0, false,
         "405Ax8 4062x102 40C8x99 4500x96 4560x96"},
        {"THD with spectrum 2.20", {.THD = true, .Harmonics = true}, "2.20", 0, 0, false, "405Ax8 4062x102 40C8x99"},
        {"spectrum of a VIG 2.20", {.Harmonics = true}, "2.20", 0, 1, true, "4062x102 40C8x99 4500x96 4560x96"},
        {"phase angles", {.PhaseAngle = true}, "1.00", 0, 0, false, "42A0x9"},
        {"everything",
         {true, true, true, true, true, true, true, true, true, false, true},
         "3.02",
         2,
         2,
         false,
         "4000x72 4600x6 4620x30 4048x18 7200x52 01,02,00,00,00,1C 4349x56 4381x24 405Ax8 4062x102 40C8x99 "
         "4500x96 4560x96 42A0x9"},
        {"nothing", {}, "3.02", 2, 2, false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Make(row.model, false, row.firmware);
        // A sample is built only for a meter that named itself.
        form->IdentityText = QStringLiteral("a meter of firmware %1").arg(QLatin1String(row.firmware));
        // Set after Make, because each new form starts without the answer of a meter.
        form->ReportedModelIndex = row.reported;
        form->DeviceLogItems = row.items;
        shell.onlyLogThd = row.onlyTHD;
        // Recognisable old values: a sample that starts has to wipe them, and one that does not
        // start must keep them. The part flags below are set for the same reason.
        form->LogValues[lcTHD].fill(7.0);
        form->DemandPartsReceived = {true, true};
        form->EnergyPartsReceived = {true, true};
        form->CounterPartsReceived = {true, true};
        const QString reads = QLatin1String(row.reads);
        // An empty string has no blanks but also no request, so it is counted apart from the rule
        // of blanks plus one.
        const int expected = reads.isEmpty() ? 0 : int(reads.count(u' ')) + 1;

        // Asked before the sample starts, and it has to match the number of requests that
        // StartLogSample then queues.
        EXPECT_EQ(form->LogRequestCount(), expected);
        EXPECT_EQ(form->StartLogSample(), expected > 0);
        EXPECT_EQ(Brief(form->LogQueue), reads);
        // The high-order blocks belong to the sample exactly when Harmonics32 is derived.
        EXPECT_EQ(form->DeviceLogItems.Harmonics32, reads.contains(QLatin1String("4500")));
        // With nothing to read no sample may stay pending, since no answer would come to finish
        // it.
        EXPECT_EQ(form->LogSamplePending, expected > 0);
        const bool started = expected > 0;
        // A sample begins with no values; one that did not begin leaves them as they were.
        ASSERT_EQ(form->LogValues[lcTHD].size(), 29);
        // The cleared values are NaN, which is not equal to itself, so the test asks isnan and
        // does not compare.
        EXPECT_EQ(std::isnan(form->LogValues[lcTHD][0]), started);
        EXPECT_EQ(std::isnan(form->LogValues[lcTHD][28]), started);
        EXPECT_EQ(form->DemandPartsReceived[0], !started);
        EXPECT_EQ(form->EnergyPartsReceived[1], !started);
        EXPECT_EQ(form->CounterPartsReceived[0], !started);
    }
}

TEST_F(DornixVIFormTest, UnsupportedMeterLogsNothingButIsCounted)
{
    SetFirmware("3.02");
    // At "3.02" the real-time item needs one read and the spectrum four, 4062, 40C8, 4500 and
    // 4560, which makes the five below.
    form->DeviceLogItems = {.RealTime = true, .Harmonics = true};
    form->Unsupported = true;
    EXPECT_EQ(form->LogRequestCount(), 5);
    // The refusal comes when the sample is started: the count still says five, but nothing is
    // queued and nothing is left pending.
    EXPECT_FALSE(form->StartLogSample());
    EXPECT_TRUE(form->LogQueue.isEmpty());
    EXPECT_FALSE(form->LogSamplePending);
}

}  // namespace
