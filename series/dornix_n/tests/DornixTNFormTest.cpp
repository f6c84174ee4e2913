/*
 * Drives a Dornix-N form by handing it replies through F02Response, F03Response and F10Response
 * and looking at the requests it would send, taken one by one from Next or found in PageQueue and
 * LogQueue. The identity reply comes first: its code and variant give the model, and model and
 * firmware together decide the page reads, the logging reads, the clock write and the groups of
 * Send All. Expected reads are tables in the short form of Brief, a hex start and a decimal count,
 * as in 1000x45, with requests of other kinds written out whole.
 */
#include "DornixTNTestSupport.h"

#include "foundation/glbMain.h"
#include "device/frmPModbus.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/SeriesFormFixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

using F = TFormDornixTNForm;

// A Dornix-N window with a recording frame, registered with a connection that polls.
class DornixTNFormTest : public SeriesFormFixture<F, TNRecordingFrame, TNShell> {
protected:
    void SetUp() override { Make(0); }

    // Puts the firmware straight into the form, so nothing that an identity reply sets off
    // (settings reads, log arrays of another size) has happened. Tests that need this go through
    // Identity. An empty firmware stands for a meter that has not named itself yet.
    void Make(int model, const char* firmware = "", bool network = false)
    {
        MakeForm(model, network);
        form->FirmwareVersion = QString::fromLatin1(firmware);
    }

    void Identity(const char* code, char variant, const char* firmware)
    {
        form->F03Response(0xF000, TNIdentityBlock(code, variant, firmware));
    }
};

// --- identification --------------------------------------------------------------------------------

TEST_F(DornixTNFormTest, ModelFollowsTheCodeAndForUniversalCodesTheVariant)
{
    // For FP and FU the variant decides: '1' and '3' give model 0, '4' model 1, '5' model 2 and
    // '6' model 3, while '0' and '7' are unknown. With the other codes the variant has no say, so
    // "FD 5" is model 1 and not 2. Case matters: "fa" is unknown.
    const struct {
        const char* code;
        char variant;
        int model;
    } rows[] = {
        {"FA", '9', 0}, {"FB", '0', 0}, {"FC", ' ', 0}, {"FP", '1', 0}, {"FU", '3', 0}, {"FD", '5', 1},
        {"FP", '4', 1}, {"FE", '5', 2}, {"FU", '5', 2}, {"FL", '1', 3}, {"FP", '6', 3}, {"FP", '7', -1},
        {"FU", '0', -1}, {"FX", '1', -1}, {"fa", '1', -1},
    };
    for (const auto& row : rows) {
        QByteArray text = QByteArray(row.code, 2) + ' ' + row.variant;
        EXPECT_EQ(F::ModelOfCode(QString::fromLatin1(text)), row.model) << text.constData();
    }
}

TEST_F(DornixTNFormTest, IdentityQueuesTheSettingsReadsAndSizesTheLogsByGeneration)
{
    // "3.01" is where the newer map begins; "3.00" still gets the reads and array lengths of the
    // older one. Array lengths go with the blocks read: 84 words at two per value make 42
    // energies, and 10 + 30 words make 20. The array keeps its 20 also for model 3, which reads
    // the first ten words alone.
    const struct {
        int model;  // the window's model before the reply
        const char* code;
        char variant;
        const char* firmware;
        const char* reads;
        const char* templateBase;
        int realTime, energy, ihs, vhs32, phaseAngle;
    } rows[] = {
        {0, "FE", '5', "3.12", "F0C0x6 1000x45 1900x17", "Mon_Dornix-N9", 33, 42, 120, 96, 6},
        {2, "FA", '1', "3.01", "F0C0x6 1000x45 1900x17", "Mon_Dornix-N9", 33, 42, 120, 96, 6},
        {0, "FD", '1', "2.50", "F080x6 0100x20 03D0x2", "Mon_Dornix-N", 29, 20, 90, 0, 0},
        {0, "FE", '1', "3.00", "F080x6 0100x20 03D0x2", "Mon_Dornix-N", 29, 20, 90, 0, 0},
        {0, "FA", '1', "2.01", "F080x6 0100x20", "Mon_Dornix-N", 29, 20, 90, 0, 0},
        {0, "FL", '1', "2.01", "F080x6 0100x20", "Mon_Dornix-N", 29, 20, 90, 0, 0},
        {0, "FB", '1', "1.20", "0100x13", "Mon_Dornix-N", 29, 20, 90, 0, 0},
        {0, "FD", '1', "1.20", "0100x13", "Mon_Dornix-N", 29, 20, 90, 0, 0},
        {0, "FE", '1', "1.20", "0100x20 03D0x2", "Mon_Dornix-N", 29, 20, 90, 0, 0},
        {0, "FL", '1', "1.20", "0100x19", "Mon_Dornix-N", 29, 20, 90, 0, 0},
        {0, "FA", '1', "10.0", "0100x13", "Mon_Dornix-N", 29, 20, 90, 0, 0},  // compares below "2.01"
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(row.code, row.firmware).toStdString());
        Make(row.model);
        // A mark to see whether the reply clears the code: firmware below "2.01" sets it to 0,
        // while later firmware leaves it until its own block, F080 or F0C0, arrives.
        form->CurrentInputCode = 333;
        Identity(row.code, row.variant, row.firmware);
        EXPECT_EQ(Brief(form->IdentityReads()), row.reads);
        EXPECT_EQ(form->FirmwareVersion, row.firmware);
        EXPECT_EQ(form->LogTemplateBase, row.templateBase);
        EXPECT_EQ(form->LogValues[lcRealTime].size(), row.realTime);
        EXPECT_EQ(form->LogValues[lcEnergy].size(), row.energy);
        EXPECT_EQ(form->LogValues[lcIHS].size(), row.ihs);
        EXPECT_EQ(form->LogValues[lcVHS32].size(), row.vhs32);
        EXPECT_EQ(form->LogValues[lcPhaseAngle].size(), row.phaseAngle);
        EXPECT_EQ(form->LogValues[lcCounter].size(), 4);
        EXPECT_EQ(form->LogValues[lcPulseInput].size(), 4);
        // Compared byte by byte as the form's rule is, so "10.0" counts as older than "2.01"
        // because '1' sorts before '2'.
        EXPECT_EQ(form->CurrentInputCode, QByteArray(row.firmware) < "2.01" ? 0 : 333);
        // The frame follows the model reported.
        EXPECT_EQ(form->ModelIndex, F::ModelOfCode(QStringLiteral("%1 %2").arg(row.code).arg(row.variant)));
        // The new frame is built within the reply itself: nothing is left pending when F03Response
        // returns.
        EXPECT_FALSE(form->RebuildUIPending);
        EXPECT_NE(form->UIFrame, nullptr);
    }
}

TEST_F(DornixTNFormTest, AnUnchangedIdentityKeepsTheLogsButReadsTheSettingsAgain)
{
    Identity("FE", '5', "2.50");
    // The shell notes the model each time it adopts a rebuilt frame, so the length of this list
    // counts the rebuilds.
    ASSERT_EQ(shell.adopted, QList<int>{2});
    form->LogQueue.clear();

    // Characters 1-4 hold the variant too: another variant is another identity, rebuilt.
    Identity("FE", '9', "2.50");
    EXPECT_EQ(Brief(form->IdentityReads()), "F080x6 0100x20 03D0x2");
    EXPECT_EQ(shell.adopted, (QList<int>{2, 2}));

    form->LogQueue.clear();
    // Marks in a log value and in the template name: both would be lost if the same identity set
    // up the arrays again.
    form->LogValues[lcRealTime][4] = 7.5;
    form->LogTemplateBase = QStringLiteral("kept");
    Identity("FE", '9', "2.50");
    EXPECT_EQ(form->LogValues[lcRealTime][4], 7.5);
    EXPECT_EQ(form->LogTemplateBase, "kept");
    EXPECT_FALSE(form->RebuildUIPending);
    EXPECT_EQ(shell.adopted.size(), 2);
    EXPECT_EQ(Brief(form->IdentityReads()), "F080x6 0100x20 03D0x2");

    // A new firmware generation brings its arrays, template and reads.
    form->LogQueue.clear();
    // Code and variant are the same as before, so the firmware alone has to bring the change; the
    // demand array grows from 6 to 14.
    Identity("FE", '9', "3.01");
    EXPECT_EQ(form->LogTemplateBase, "Mon_Dornix-N9");
    EXPECT_EQ(form->LogValues[lcDemand].size(), 14);
    EXPECT_EQ(Brief(form->IdentityReads()), "F0C0x6 1000x45 1900x17");
}

TEST_F(DornixTNFormTest, AnUnknownModelIsReportedOnceAndProbedUntilAKnownOneAnswers)
{
    ScriptedPrompt prompt;
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Unknown device type 'FP 7'"));
    Identity("FP", '7', "3.01");
    EXPECT_TRUE(form->Unsupported);
    EXPECT_EQ(form->ReportedModelIndex, -1);
    EXPECT_TRUE(form->LogQueue.isEmpty()) << "never probed again from the logging queue";
    EXPECT_TRUE(form->Resting());
    EXPECT_EQ(form->UIFrame, nullptr);  // no frame while unsupported
    // The title is brought up to date here and not by the identity reply; the question mark marks
    // a meter of unknown model.
    form->AfterResponse();
    EXPECT_EQ(form->windowTitle(), "Main (COM4,3) ?");
    // The message waits for the event loop and does not open while the reply is being handled, so
    // events have to run before the records are looked at.
    QCoreApplication::processEvents();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].caption, "Main (COM4,3)");
    EXPECT_EQ(prompt.records()[0].icon, UserPrompt::Icon::Error);

    // Again: no second message, the probe once more.
    form->LogQueue.clear();
    // The same unknown code again. The prompt has no second answer scripted, and the record count
    // must stay at one even after the events have run.
    Identity("FP", '7', "3.01");
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(form->LogQueue.isEmpty()) << "never probed again from the logging queue";
    EXPECT_TRUE(form->Resting());

    // A known code ends it: the frame comes back for the model reported.
    form->LogQueue.clear();
    // FU with variant '4' is model 1, while the form was made as model 0, so the frame that
    // returns must be built for the model just reported.
    Identity("FU", '4', "3.01");
    EXPECT_FALSE(form->Unsupported);
    EXPECT_EQ(form->ModelIndex, 1);
    EXPECT_NE(form->UIFrame, nullptr);
    EXPECT_EQ(Brief(form->IdentityReads()), "F0C0x6 1000x45 1900x17");
    form->AfterResponse();
    EXPECT_EQ(form->windowTitle(), "Main (COM4,3)");
}

TEST_F(DornixTNFormTest, TheUnknownCodeMessageShowsPrintableCharactersOnly)
{
    // Each word holds two characters, high byte first: 0x4650 0x2037 is "FP 7". In 0x0102 0x2031
    // the bytes 1 and 2 are dropped and the blank and '1' remain. The caption takes over a title
    // with the port in brackets, while a plain "Main" gives an empty one.
    const struct {
        const char* title;
        QList<uint16_t> first;
        const char* text;
        const char* caption;
    } rows[] = {
        {"Main (COM4,3)", {0x0102, 0x2031}, "Unknown device type ' 1'", "Main (COM4,3)"},
        {"Main", {0x4650, 0x2037}, "Unknown device type 'FP 7'", ""},
    };
    for (const auto& row : rows) {
        Make(0);
        form->setWindowTitle(QString::fromLatin1(row.title));
        ScriptedPrompt prompt;
        prompt.answer(UserPrompt::Answer::Ok, QString::fromLatin1(row.text));
        // Starts from a valid block and replaces the two words of the code, so that length and
        // firmware stay right and the unknown code is the one thing that differs.
        QList<uint16_t> words = TNIdentityBlock("FA", '1', "3.01");
        words[0] = row.first[0];
        words[1] = row.first[1];
        form->F03Response(0xF000, words);
        QCoreApplication::processEvents();
        ASSERT_EQ(prompt.records().size(), 1);
        EXPECT_EQ(prompt.records()[0].caption, row.caption);
    }
}

TEST_F(DornixTNFormTest, ABlockOfAnotherCountDecodesNothing)
{
    // One word short of the nine of an identity, and below five words where six are due. A block
    // cut short must not be decoded in part.
    form->F03Response(0xF000, QList<uint16_t>(8, 0x4645));
    form->F03Response(0xF0C0, {1, 2, 3, 4, 5});
    EXPECT_TRUE(form->FirmwareVersion.isEmpty());
    EXPECT_TRUE(form->LogQueue.isEmpty());
    EXPECT_EQ(form->CurrentInputCode, 0);
    // Both still reach the frame.
    EXPECT_EQ(Frame()->calls, (QStringList{"Registers f000 8", "Registers f0c0 5"}));

    // The input code is the last of the six words, at 0xF080 and at 0xF0C0 alike, and is taken
    // although no firmware is known yet.
    form->F03Response(0xF080, {1, 2, 3, 4, 5, 668});
    EXPECT_EQ(form->CurrentInputCode, 668);
    form->F03Response(0xF0C0, {1, 2, 3, 4, 5, 100});
    EXPECT_EQ(form->CurrentInputCode, 100);
}

// --- polling ----------------------------------------------------------------------------------------

TEST_F(DornixTNFormTest, CyclicReadsRotateByPageGenerationAndModel)
{
    // Without this the first request of a form would be the identity probe, as
    // PollingStartProbesFirstThenThePagesReads shows. One call has to serve all the forms made
    // below.
    MarkIdentified();
    // A Modbus read carries at most 125 registers, so longer areas are split into blocks that
    // follow on: 0x3000 + 124 = 0x307C for the extremes, 0x3B00 + 100 = 0x3B64 for the demands. An
    // empty cycle is a page with nothing to repeat, and a page number the form does not know, such
    // as 24, behaves the same.
    const struct {
        int page;
        const char* firmware;
        int model;
        const char* cycle;
    } rows[] = {
        {F::PageRealTime, "3.01", 1, "2180x98"},
        {F::PageRealTime, "2.01", 1, "0130x37"},
        {F::PageRealTime, "1.00", 1, "0130x37 01,02,00,00,00,04"},
        {F::PageRealTime, "", 2, "0130x37"},
        {F::PageDigitalIO, "3.01", 0, "01,01,00,00,00,02 01,02,00,00,00,04 2160x8"},
        {F::PageDigitalIO, "2.50", 0, "01,01,00,00,00,02 01,02,00,00,00,04 03A0x8"},
        {F::PageDigitalIO, "1.00", 0, "01,02,00,00,00,04 03A0x8"},
        {F::PageEnergy, "3.01", 2, "2080x84 2160x8"},
        {F::PageEnergy, "3.01", 3, "2080x84"},
        {F::PageEnergy, "1.00", 0, "0156x10 0160x30"},
        {F::PageEnergy, "2.01", 1, "0156x10 0160x30 03A0x8"},
        {F::PageEnergy, "2.01", 3, "0156x10"},
        {F::PageCurrentMonthTOU, "3.01", 2, "3500x80 3550x80 35A0x80 3800x80 3850x80 38A0x80"},
        {F::PageCurrentMonthTOU, "2.01", 2, "0200x50 0500x120"},
        {F::PagePriorMonthTOU, "3.01", 2, "35F0x80 3640x80 3690x80 38F0x80 3940x80 3990x80"},
        {F::PagePriorMonthTOU, "1.00", 2, "0232x50"},
        {F::PageMaxMin, "3.01", 0, "3000x124 307Cx96"},
        {F::PageMaxMin, "2.01", 0, "1000x96"},
        {F::PageMaxMin, "1.00", 2, "1000x96"},
        {F::PageMaxMin, "1.00", 3, "0460x25"},
        {F::PageSOELog, "3.01", 1, "32C5x1 3200x51 3232x50"},
        {F::PageSOELog, "2.01", 1, "0385x1 0300x51 0332x50"},
        {F::PageDeviceInfo, "3.01", 3, "2280x13 22C0x3 F025x7"},
        {F::PageDeviceInfo, "2.01", 2, "0184x7 0180x4 F010x4 F025x4 FF00x1"},
        {F::PageDeviceInfo, "2.01", 3, "0184x7 0180x4"},
        {F::PageDeviceInfo, "1.00", 0, "F009x1 047Cx2"},
        {F::PageDeviceInfo, "1.00", 1, "0184x6 0180x4"},
        {F::PageDeviceInfo, "1.00", 2, "0184x7 0180x4"},
        {F::PageDeviceInfo, "1.00", 3, "0180x4"},
        {F::PageEnergyTHD, "1.00", 0, "0156x10 0400x6"},
        {F::PageVoltageSpectrum, "3.01", 0, "23E1x62 241Fx62 245Dx62"},
        {F::PageVoltageSpectrum, "2.01", 0, "0400x6 0406x91"},
        {F::PageVoltageSpectrum, "1.00", 1, "0406x73"},
        {F::PageVoltageSpectrum, "1.00", 0, "0406x43"},
        {F::PageCurrentSpectrum, "3.01", 0, "249Bx62 24D9x62 2517x62 2555x62"},
        {F::PageCurrentSpectrum, "2.01", 0, "0400x6 0460x90"},
        {F::PageCurrentSpectrum, "1.00", 1, "044Ex72"},
        {F::PageCurrentSpectrum, "1.00", 2, "0430x42"},
        {F::PageMaximumDemand, "3.01", 0, "3B00x100 3B64x100"},
        {F::PageTHD, "3.01", 0, "23C0x33"},
        {F::PageAlarmLog, "3.01", 0, "22C3x1 3300x112"},
        {F::PagePQEventLog, "3.01", 0, "22C4x1 3400x80"},
        {F::PageSequenceComponent, "3.01", 0, "2020x2 2380x12"},
        {F::PagePhaseAngles, "3.01", 0, "238Cx5"},
        {F::PageGeneralSettings, "3.01", 0, ""},
        {F::PageNetModule2, "3.01", 0, ""},
        {24, "3.01", 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("page %1, firmware %2, model %3").arg(row.page).arg(row.firmware).arg(row.model)
                         .toStdString());
        Make(row.model, row.firmware);
        form->DeviceAddress = 1;  // the requests go out as the tables write them
        ShowPage(row.page);
        const QString cycle = QString::fromLatin1(row.cycle);
        // The requests are separated by blanks, so a cycle has one more request than it has
        // blanks. An empty cycle still counts as one, so that Next is asked and must answer with
        // an empty string.
        const int length = cycle.isEmpty() ? 1 : int(cycle.count(u' ')) + 1;
        QStringList sent;
        for (int i = 0; i < 2 * length; ++i)
            sent << Next();
        // Two turns of the cycle, each starting from its first request.
        if (cycle.isEmpty())
            EXPECT_EQ(sent, QStringList(2, QString()));
        else
            EXPECT_EQ(Brief(sent), cycle + u' ' + cycle);
    }
}

TEST_F(DornixTNFormTest, APageChangeStartsTheNewPagesCycleAtItsFirstRead)
{
    MarkIdentified();
    Make(0, "3.01");
    form->DeviceAddress = 1;
    ShowPage(F::PageDigitalIO);
    EXPECT_EQ(Next(), "01,01,00,00,00,02");
    EXPECT_EQ(Next(), "01,02,00,00,00,04");
    // Left after the second of three reads. Neither the new page nor the return to this one may go
    // on from that step.
    ShowPage(F::PageVoltageSpectrum);
    EXPECT_EQ(Brief({Next()}), "23E1x62");
    ShowPage(F::PageDigitalIO);
    EXPECT_EQ(Next(), "01,01,00,00,00,02");
}

TEST_F(DornixTNFormTest, OneShotReadsOfAPageByGenerationModelAndConnection)
{
    MarkIdentified();
    // Both maps hold the same blocks with the same word counts in the same order and differ in
    // their starts, so a change to one list will usually need its twin changed too. In the holiday
    // lists the last two blocks, F600 and F664, are even the same in both maps.
    const QString newTOU = "1100x24 1120x15 1140x36 1164x43 118Ex42 11B8x43 11E2x42 120Cx43 1236x42 1260x43 "
                           "128Ax42 12B4x43 12DEx42 1308x43 1332x42 135Cx43 1386x42 13B0x46 13DDx45";
    const QString oldTOU = "0700x24 0800x15 0820x36 0844x43 086Ex42 0898x43 08C2x42 08ECx43 0916x42 0940x43 "
                           "096Ax42 0994x43 09BEx42 09E8x43 0A12x42 0A3Cx43 0A66x42 0A90x46 0ABDx45";
    const QString newHolidays = "112Fx3 1500x93 155Cx92 15B8x93 1614x92 1670x93 16CCx92 1728x93 1784x92 17E0x93 "
                                "183Cx92 F600x100 F664x50";
    const QString oldHolidays = "0AEAx3 0B00x93 0B5Cx92 0BB8x93 0C14x92 0C70x93 0CCCx92 0D28x93 0D84x92 0DE0x93 "
                                "0E3Cx92 F600x100 F664x50";
    // The network flag matters for the net module page alone in these rows: over a network it adds
    // a request to address FE. "3.12" adds the single register 1912 to the I/O settings, and the
    // maximum demand page asks for the block at 0x1000 even with "1.00".
    const struct {
        int page;
        const char* firmware;
        int model;
        bool network;
        QString reads;
    } rows[] = {
        {F::PageRealTime, "3.01", 0, false, ""},
        {F::PageRealTime, "2.01", 0, false, "0100x20"},
        {F::PageRealTime, "1.00", 1, false, "0100x13"},
        {F::PageRealTime, "1.00", 2, false, "0100x20"},
        {F::PageRealTime, "1.00", 3, false, "0100x19"},
        {F::PageEnergy, "3.01", 0, false, "1000x45"},
        {F::PageEnergy, "2.01", 0, false, ""},
        {F::PageCurrentMonthTOU, "3.01", 2, false, "1000x45"},
        {F::PageCurrentMonthTOU, "1.00", 2, false, "0100x20"},
        {F::PagePriorMonthTOU, "3.01", 2, false, "1000x45"},
        {F::PagePriorMonthTOU, "2.01", 2, false, ""},
        {F::PageMaxMin, "3.01", 0, false, "1000x45"},
        {F::PageMaxMin, "2.01", 3, false, "0100x20"},
        {F::PageMaxMin, "1.00", 0, false, "0100x13"},
        {F::PageMaxMin, "1.00", 3, false, ""},
        {F::PageDeviceInfo, "3.01", 0, false, "F000x9 F040x16 F068x40"},
        {F::PageDeviceInfo, "2.01", 0, false, "F000x9 F040x16"},
        {F::PageDeviceInfo, "1.00", 0, false, "F000x9 F040x16 F100x3"},
        {F::PageGeneralSettings, "3.01", 0, false, "F0C0x6 1000x45 1080x6"},
        {F::PageGeneralSettings, "2.01", 3, false, "F080x6 0100x20"},
        {F::PageGeneralSettings, "1.00", 0, false, "0100x13"},
        {F::PageGeneralSettings, "1.00", 3, false, "0100x19"},
        {F::PageIOSettings, "3.01", 0, false, "1900x17"},
        {F::PageIOSettings, "3.12", 0, false, "1900x17 1912x1"},
        {F::PageIOSettings, "2.01", 0, false, "03C0x13 03CDx3 03D0x2"},
        {F::PageIOSettings, "1.00", 2, false, "03C0x13 03CDx3 03D0x2"},
        {F::PageIOSettings, "1.00", 1, false, "03C0x14"},
        {F::PageTOUSettings, "3.01", 2, false, newTOU},
        {F::PageTOUSettings, "2.01", 2, false, oldTOU},
        {F::PageTOUHolidaySettings, "3.01", 2, false, newHolidays},
        {F::PageTOUHolidaySettings, "1.00", 2, false, oldHolidays},
        {F::PagePulseInput, "3.01", 1, false, "1900x17"},
        {F::PagePulseInput, "2.01", 1, false, "03D0x2"},
        {F::PageNetModule, "3.01", 0, false, "1C03x13"},
        {F::PageNetModule, "3.01", 0, true, "1C03x13 fe,03,f0,60,00,03"},
        {F::PageNetModule, "2.01", 1, true, "2002x13 fe,03,f0,60,00,03"},
        {F::PageNetModule2, "3.01", 0, false, "1D00x15 1D0Fx7 1D16x75 1D61x73"},
        {F::PageNetModule2, "2.01", 0, false, "2100x15 210Fx7 2116x75 2161x63"},
        {F::PageMaximumDemand, "1.00", 0, false, "1000x45"},
        {F::PageAlarmLog, "3.01", 0, false, "1000x45"},
        {F::PageSequenceComponent, "3.01", 0, false, "1000x45"},
        {F::PagePhaseAngles, "3.01", 0, false, "1000x45"},
        {F::PageDigitalIO, "3.01", 0, false, ""},
        {F::PageSOELog, "3.01", 0, false, ""},
        {F::PageEnergyTHD, "1.00", 0, false, ""},
        {F::PageVoltageSpectrum, "3.01", 0, false, ""},
        {F::PageTHD, "3.01", 0, false, ""},
        {F::PagePQEventLog, "3.01", 0, false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("page %1, firmware %2, model %3").arg(row.page).arg(row.firmware).arg(row.model)
                         .toStdString());
        Make(row.model, row.firmware, row.network);
        ExpectPageReads(row.page, row.reads);
    }
    // The reads above depend on a connection that polls; without one, showing a page queues
    // nothing.
    ExpectNoPageReadsWhenNotPolling(F::PageRealTime);
}

TEST_F(DornixTNFormTest, PollingStartProbesFirstThenThePagesReads)
{
    // No firmware is given and MarkIdentified is not called, so the form has to ask the meter who
    // it is. Its address is 3, the first byte of the probe below.
    Make(3, "");
    ShowPage(F::PageRealTime);
    // The probe is kept as a debt of its own and not as a queue entry, so it goes out ahead of the
    // page's and the logging reads.
    ASSERT_TRUE(form->PollingStarted());
    EXPECT_TRUE(form->ProbeOwed() && form->LogQueue.isEmpty()) << "the probe is owed, in no queue";
    // Nothing of a map the meter has not named: its page's reads wait for its identity.
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(Next(), "03,03,F0,00,00,09");
    // The reply names model 2 where the window was made for model 3. Only now is it known which
    // map the page's reads belong to, and the shown page's reads are queued.
    form->F03Response(0xF000, TNIdentityBlock("FE", '4', "2.01"));
    form->AfterResponse();
    EXPECT_FALSE(form->ProbeOwed());
    EXPECT_FALSE(form->PageQueue.isEmpty()) << "the page's reads, queued by the identity's reply";
}

TEST_F(DornixTNFormTest, ClockWriteByGenerationBeforeTheCyclicReads)
{
    MarkIdentified();
    const QDateTime thursday(QDate(2024, 3, 7), QTime(13, 5, 9));
    // One register per field: 0x07E8 is 2024, then month 3, day 7, hour 13 = 0x0D, minute 5,
    // second 9 and the weekday, 4 for Thursday. Seven registers make 0x0E bytes. The shorter form
    // leaves the weekday out, with 0x0C bytes, and goes to models 1 and 3 on the oldest firmware.
    const QString seven = ",07,E8,00,03,00,07,00,0D,00,05,00,09,00,04";
    const QString six = ",07,E8,00,03,00,07,00,0D,00,05,00,09";
    const struct {
        const char* firmware;
        int model;
        QString request;
    } rows[] = {
        {"3.01", 1, "03,10,22,80,00,07,0E" + seven},
        {"2.01", 0, "03,10,01,84,00,07,0E" + seven},
        {"1.00", 2, "03,10,01,84,00,07,0E" + seven},
        {"1.00", 1, "03,10,01,84,00,06,0C" + six},
        {"", 3, "03,10,01,84,00,06,0C" + six},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.firmware);
        Make(row.model, row.firmware);
        // A fixed clock makes the request predictable; otherwise its bytes would change with the
        // time of the run.
        form->Clock = [&] { return thursday; };
        ShowPage(F::PageRealTime);
        // One cyclic read goes out first, so that the step compared below lies inside a running
        // cycle. The clock write goes ahead of the cycle but does not use up a step of it.
        Next();
        const int step = form->PollStep;
        form->ClockSyncPending = true;
        EXPECT_EQ(Next(), row.request);
        EXPECT_FALSE(form->ClockSyncPending);
        EXPECT_EQ(form->PollStep, step);
    }

    // Without a frame there is no page to poll, but a pending clock write still goes out.
    form->FreeDeviceUI();
    EXPECT_EQ(Next(), "");
    form->ClockSyncPending = true;
    // The form left over from the last row has no firmware, hence the clock of the older map at
    // 0x0184.
    EXPECT_TRUE(Next().startsWith(QLatin1String("03,10,01,84")));
}

// --- write acknowledgement ------------------------------------------------------------------------

TEST_F(DornixTNFormTest, AnAcknowledgedAddressBlockMovesTheDeviceAfterAPause)
{
    // Only a write that starts at one of the blocks holding the device address (0x0100, 0x03CD or
    // 0x1000) starts the pause. A pending address stays unused when another start is acknowledged:
    // 0x0101 leaves the device at 3 although 9 is waiting.
    const struct {
        uint16_t start;
        uint8_t pending;
        int address;
        bool held;
    } rows[] = {
        {0x0100, 9, 9, true}, {0x03CD, 3, 3, true}, {0x1000, 247, 247, true},
        {0x0101, 9, 3, false}, {0x19C0, 9, 3, false},
        {0x1000, 0, 3, true},  // no address queued: the device stays where it is
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.start);
        Make(0, "3.01");
        // With no delay the pause still ends through the event loop and not inside F10Response, so
        // the test can look at the held state first and end it with processEvents.
        form->AddressChangePauseMs = 0;
        form->PendingAddress = row.pending;
        // A request already waiting must survive the pause: it is neither sent nor lost, and
        // stands in the queue again afterwards.
        form->PageQueue << QStringLiteral("01,03,10,00,00,2D");
        form->F10Response(row.start, 1);
        EXPECT_EQ(form->DeviceAddress, row.address);
        EXPECT_EQ(form->HoldingRequests(), row.held);
        EXPECT_EQ(form->CaptionRefreshPending, row.held);
        // The acknowledgement is passed on to the frame whether or not it starts a pause. value(0)
        // gives an empty string if no call was recorded, where an index would fail.
        EXPECT_EQ(Frame()->calls.value(0), QStringLiteral("Write %1 1").arg(row.start, 4, 16, QLatin1Char('0')));
        if (row.held) {
            // Nothing goes out during the pause, not even the cyclic reads.
            ShowPage(F::PageRealTime);
            EXPECT_EQ(Next(), "");
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(form->HoldingRequests());
        EXPECT_EQ(form->PageQueue, QStringList{"01,03,10,00,00,2D"});
    }
}

TEST_F(DornixTNFormTest, ALoggingSampleStartedDuringThePauseWaitsForIt)
{
    MarkIdentified();
    Make(0, "3.01");
    // Long enough never to run out during the test; ReleaseHeldRequests ends it by hand instead.
    form->AddressChangePauseMs = 60000;
    form->DeviceLogItems = {.Energy = true};
    form->PendingAddress = 9;
    form->F10Response(0x1000, 1);
    ASSERT_TRUE(form->HoldingRequests());
    // The sample's reads go straight onto the logging queue, after the pause began.
    ASSERT_TRUE(form->StartLogSample());
    ASSERT_FALSE(form->LogQueue.isEmpty());
    EXPECT_EQ(Next(), "");
    EXPECT_TRUE(form->LogSamplePending) << "the sample waits for its reads";
    form->ReleaseHeldRequests();
    // The sample was built after the acknowledgement, so its read already carries the new address
    // 9: 0x54 = 84 energy words from 0x2080.
    EXPECT_EQ(Next(), "09,03,20,80,00,54");
}

// --- send-all ---------------------------------------------------------------------------------------

TEST_F(DornixTNFormTest, SendAllTakesTheGroupsOfTheModelAndFirmware)
{
    // Pairs around a limit show where groups join: model 0 goes from one group to four between
    // "3.00" and "3.01", and model 1 gets the net modules with "2.01". The TOU groups belong to
    // model 2, and model 3 stays with "General" on any firmware tried here. The order counts too,
    // since the lists are compared as they stand.
    const struct {
        int model;
        const char* firmware;
        QStringList groups;
    } rows[] = {
        {0, "3.00", {"General"}},
        {0, "3.01", {"General", "Digital I/O", "Net Module", "Net Module 2"}},
        {1, "2.00", {"General", "Digital I/O"}},
        {1, "2.01", {"General", "Digital I/O", "Net Module", "Net Module 2"}},
        {2, "1.00", {"General", "Digital I/O", "TOU", "TOU Holiday"}},
        {2, "3.12", {"General", "Digital I/O", "TOU", "TOU Holiday", "Net Module", "Net Module 2"}},
        {3, "2.00", {"General"}},
        {3, "3.01", {"General"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("model %1, firmware %2").arg(row.model).arg(row.firmware).toStdString());
        Make(row.model, row.firmware);
        EXPECT_EQ(form->SendAllGroups(), row.groups);
    }
}

TEST_F(DornixTNFormTest, SendAllStopsAtAGroupThatFailsAndShowsIt)
{
    // A model of empty setting texts: a writer that converts one refuses, its refusal is shown
    // as every settings refusal is (an error box, no exception leaving Send All), and the
    // settings tree is put on its group.
    Make(2, "3.12");
    // The module passwords are neither read nor typed: their group is left out, as told first.
    ScriptedPrompt prompt;
    // Two boxes are expected in turn: the warning that "Net Module 2" is left out, then the error
    // of the first setting that cannot be converted. The empty quotes in its text are the empty
    // value itself.
    prompt.answer(UserPrompt::Answer::Ok).answer(UserPrompt::Answer::Ok);
    EXPECT_NO_THROW(form->SendAllSettings());
    ASSERT_EQ(prompt.records().size(), 2);
    EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Warning"));
    EXPECT_TRUE(prompt.records()[0].text.contains(QLatin1String("Net Module 2")));
    EXPECT_EQ(prompt.records()[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(prompt.records()[1].text, QStringLiteral("'' is not a valid integer value for Communication Channel 1, Address"));
    const QStringList groups = form->SendAllGroups();
    // Which group failed is read from SettingsPath. It must be one of the groups sent, and the
    // frame must have been told to select it exactly once.
    EXPECT_TRUE(groups.contains(form->SettingsPath));
    EXPECT_EQ(Frame()->selectedPaths, QStringList{form->SettingsPath});
}

// --- logging sample ---------------------------------------------------------------------------------

TEST_F(DornixTNFormTest, LoggingReadsByCategoryGenerationAndModel)
{
    const TLogItems all{true, true, true, true, true, true, false, true, true, false, true};
    const TLogItems counterAndHarmonics{.Counter = true, .Harmonics = true};
    // A category the model or firmware does not have is dropped and raises no error: model 3 is
    // asked for everything and reads two blocks on "3.01", and time-of-use energy on model 0 gives
    // no read at all. Model 2 on "1.00" reads no harmonics, while models 0 and 1 do.
    const struct {
        const char* firmware;
        int model;
        TLogItems items;
        QString reads;
    } rows[] = {
        {"3.01", 2, all,
         "2180x98 2080x84 3500x80 3550x80 35A0x80 01,02,00,00,00,04 2160x8 23C0x33 23E1x62 241Fx62 245Dx62 "
         "249Bx62 24D9x62 2517x62 2555x62 238Cx5"},
        {"3.01", 3, all, "2180x98 2080x84"},
        {"3.01", 0, TLogItems{.PulseInput = true}, "2160x8"},
        {"2.01", 1, counterAndHarmonics, "01,02,00,00,00,04 03A0x8 0406x91 0460x90"},
        {"1.00", 1, counterAndHarmonics, "0406x73 044Ex72"},
        {"1.00", 0, TLogItems{.Harmonics = true}, "0406x43 0430x42"},
        {"1.00", 2, TLogItems{.Harmonics = true}, ""},
        {"2.01", 2, all, "0130x37 0156x10 0160x30 0200x50 01,02,00,00,00,04 03A0x8 0400x6 0406x91 0460x90"},
        {"1.00", 2, all, "0130x37 0156x10 0160x30 0200x50 01,02,00,00,00,04 03A0x8"},
        {"1.00", 0, all, "0130x37 0156x10 0400x6 0406x43 0430x42"},
        {"2.01", 0, all, "0130x37 0156x10 0160x30 0400x6 0406x91 0460x90"},
        {"2.01", 3, all, "0130x37 0156x10"},
        {"2.01", 0, TLogItems{.EnergyTOU = true}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("model %1, firmware %2").arg(row.model).arg(row.firmware).toStdString());
        Make(row.model, row.firmware);
        // A sample is built only for a meter that named itself.
        form->IdentityText = QStringLiteral("a meter of firmware %1").arg(QLatin1String(row.firmware));
        form->DeviceLogItems = row.items;
        const int count = row.reads.isEmpty() ? 0 : int(row.reads.count(u' ')) + 1;
        EXPECT_EQ(form->LogRequestCount(), count);
        // Filled with true beforehand, so that the cleared flags checked below can only come from
        // StartLogSample. With nothing to read no sample starts, and the method returns false.
        form->SampleBlockReceived.fill(true);
        EXPECT_EQ(form->StartLogSample(), count > 0);
        EXPECT_EQ(Brief(form->LogQueue), row.reads);
        EXPECT_EQ(form->LogSamplePending, count > 0);
        if (count > 0) {
            EXPECT_EQ(form->SampleBlockReceived, (std::array<bool, 14>{}));
        }
    }

    // An unsupported meter starts no sample but still counts its reads.
    Make(2, "3.01");
    form->DeviceLogItems = all;
    form->Unsupported = true;
    // The same 16 reads as in the first row of the table: the count follows the chosen items and
    // the map, and does not look at whether the meter is supported.
    EXPECT_EQ(form->LogRequestCount(), 16);
    EXPECT_FALSE(form->StartLogSample());
    EXPECT_TRUE(form->LogQueue.isEmpty());
}

TEST_F(DornixTNFormTest, HighOrderHarmonicsAreLoggedFromTheMovedMapOnModelsOneAndTwo)
{
    const struct {
        const char* firmware;
        int detected;
        bool expected;
    } rows[] = {{"3.01", 1, true}, {"3.01", 2, true}, {"3.01", 0, false}, {"3.01", 3, false}, {"2.50", 1, false}};
    for (const auto& row : rows) {
        Make(row.detected, row.firmware);
        form->DeviceLogItems.Harmonics = true;
        // Called for its side effect: while counting, it sets Harmonics32 from Harmonics, the
        // firmware and the model. The returned number does not matter here.
        form->LogRequestCount();
        EXPECT_EQ(form->DeviceLogItems.Harmonics32, row.expected) << row.firmware << " " << row.detected;
    }
    form->DeviceLogItems.Harmonics = false;
    form->LogRequestCount();
    EXPECT_FALSE(form->DeviceLogItems.Harmonics32);
}

TEST_F(DornixTNFormTest, DIStatesAndCountersCompleteTheCounterCategoryInEitherOrder)
{
    // The two replies are independent, so whichever comes second has to complete the category;
    // after the first alone it must still be open.
    for (bool statesFirst : {true, false}) {
        SCOPED_TRACE(statesFirst);
        Make(2, "3.01");
        form->DeviceLogItems = TLogItems{.Counter = true};
        ASSERT_TRUE(form->StartLogSample());
        // Five states for four inputs: the log keeps the first four, while the frame is given all
        // five.
        const QList<bool> states = {true, false, false, true, true};
        // Two words to a counter, high word first, so these eight words are the counts 1, 2, 3 and
        // 4.
        const QList<uint16_t> counters = {0, 1, 0, 2, 0, 3, 0, 4};
        if (statesFirst) {
            form->F02Response(0, states);
            EXPECT_TRUE(form->SampleBlockReceived[5]);
            EXPECT_FALSE(form->LogReceived[lcCounter]);
            form->F03Response(0x2160, counters);
        } else {
            form->F03Response(0x2160, counters);
            EXPECT_FALSE(form->LogReceived[lcCounter]);
            form->F02Response(0, states);
        }
        EXPECT_TRUE(form->LogReceived[lcCounter]);
        EXPECT_EQ(form->LogCounterState, (QList<bool>{true, false, false, true}));
        EXPECT_EQ(form->LogValues[lcCounter], (QList<double>{1, 2, 3, 4}));
        EXPECT_TRUE(Frame()->calls.contains("Inputs 0 5"));
    }

    // Outside a sample the states only reach the frame.
    form->LogSamplePending = false;
    // Cleared first, so that states of true would show if a reply outside a sample were still
    // logged.
    form->LogCounterState.fill(false);
    form->F02Response(0, {true, true, true, true});
    EXPECT_EQ(form->LogCounterState, QList<bool>(4, false));
}

TEST_F(DornixTNFormTest, CreationSetsRatiosTemplateArraysAndPulseInputs)
{
    Make(2);
    EXPECT_EQ(form->windowTitle(), "Main (COM4,3)");
    EXPECT_EQ(form->PTRatio, 1.0);
    EXPECT_EQ(form->CTRatio, 1.0);
    EXPECT_EQ(form->NeutralCTRatio, 1.0);
    EXPECT_EQ(form->LogTemplateBase, "Mon_Dornix-N");
    // In the order of the log categories. These are the lengths of the older map, because no
    // firmware is known yet; an identity from "3.01" on changes them.
    const int lengths[LogCategoryCount] = {29, 6, 20, 25, 4, 4, 0, 6, 90, 90, 0, 0, 0};
    for (int c = 0; c < LogCategoryCount; ++c)
        EXPECT_EQ(form->LogValues[c].size(), lengths[c]) << c;
    // Pulse inputs start as counters with a ratio of 1, and the ratio stands both as text in the
    // columns and as a number in the settings, where the inputs are numbered from 1.
    EXPECT_EQ(form->LogCounterIsCounter, QList<bool>(4, true));
    EXPECT_EQ(form->LogCounterState.size(), 4);
    ASSERT_EQ(form->PulseInputColumns.size(), 4);
    for (const TInputColumn& column : form->PulseInputColumns)
        EXPECT_EQ(column.Ratio, "1");
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(form->Settings.Number(QStringLiteral("DI%1_Ratio").arg(i)), 1.0);
    EXPECT_EQ(form->ModelIndex, 2);
    // Until a meter answers, the model reported is taken to be the one the window was made for.
    EXPECT_EQ(form->ReportedModelIndex, 2);
}

}  // namespace
