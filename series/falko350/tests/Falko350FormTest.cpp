/*
 * Drives the Falko 350 device window with made-up meter replies and checks what it decodes, which
 * requests it queues or sends, what it logs and what it asks the user. A test usually starts with
 * Identified(), which brings the window to a known group and firmware, then feeds register blocks
 * through Reply() or F03Response() and takes outgoing requests with Next(). Queued request texts
 * begin with 01, while those taken with Next() begin with the meter's address, such as 03. User
 * questions are answered ahead through the scripted prompt, and the shell's adopted list records
 * the group index of each frame rebuild. The tables pair a group and firmware with the expected
 * result, because block lengths and reads differ between them.
 */
#include "series/falko350/tests/Falko350TestSupport.h"

#include "foundation/DeviceTypes.h"
#include "foundation/IniFile.h"
#include "comm/ZyModbus.h"
#include "device/frmPModbus.h"
#include "logging/SummaryLog.h"
#include "series/falko350/frmFalko350.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/QueuedRequest.h"
#include "tests/support/kit/RefusedRead.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/SeriesFormFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Form = TFormFalko350Form;

// A DC device window with a recording frame, registered with a connection that polls.
class Falko350FormTest : public SeriesFormFixture<Form, FalkoRecordingFrame, FalkoAdoptingShell> {
protected:
    void SetUp() override { Make(0); }

    // Called from SetUp() and again inside loops, so that a table row begins with a newly made
    // window and not with what the row before left in it.
    void Make(int model, bool network = false) { MakeForm(model, network); }

    // A window of the model and firmware, identified as a meter of that group.
    void Identified(int model, const char* firmware, bool network = false, bool dataLog = true)
    {
        // Order matters: the window is made first, then the identity sets group and firmware, and
        // only then can the option block be read by the right layout.
        Make(model, network);
        Reply(0xF000, model == 0 ? FalkoIdentity("GB", '2', firmware) : FalkoIdentity("HF", '2', firmware));
        if (model == 1) {
            QList<uint16_t> option(10, 0);
            // Register 9 of the 380 group's option block is the data-log flag; the other nine stay
            // 0, so the output kinds start at 0 as well.
            option[9] = dataLog ? 1 : 0;
            // Firmware below 2.01 answers with nine registers and so has no data-log flag. The
            // versions compare as text, which works because they all have one digit, a point and
            // two digits: "2.00" is below "2.01", "2.10" is not.
            if (QLatin1String(firmware) < QLatin1String("2.01"))
                option.resize(9);
            Reply(0xF200, option);
        }
        // What the identity reply queued goes out; its replies are not looked at here.
        while (!form->IdentityReads().isEmpty()) {
            // Each turn sends one request and then ends its response, so the loop runs until the
            // reads queued by the identity are used up. Left in the queue, they would go out
            // before the reads a test looks for.
            Next();
            form->AfterResponse();
        }
        // Both lists are emptied so that a test counts only the log reads and frame rebuilds
        // caused by its own steps.
        form->LogQueue.clear();
        shell.adopted.clear();
    }
};

TEST_F(Falko350FormTest, IdentityChoosesTheGroupAndItsSettingsReads)
{
    // A read text is address, function, start register and register count, in hex bytes:
    // 01,03,01,00,00,15 reads 21 registers from 0x0100 and 01,03,01,00,00,22 reads 34. The
    // expected lists are in sending order, the option block first, since the settings that follow
    // depend on it.
    const struct {
        const char* code;
        char variant;
        const char* firmware;
        int model;
        QStringList reads;
    } rows[] = {
        {"GA", '1', "1.00", 0, {"01,03,F2,00,00,06", "01,03,01,00,00,15"}},
        {"GC", '3', "2.20", 0, {"01,03,F2,00,00,06", "01,03,01,00,00,15"}},
        {"HF", '1', "2.00", 1, {"01,03,F2,00,00,09", "01,03,01,00,00,22"}},
        {"HF", '2', "2.01", 1, {"01,03,F2,00,00,0A", "01,03,01,25,00,01", "01,03,01,00,00,22"}},
        {"HF", '3', "2.10", 1, {"01,03,F2,00,00,0A", "01,03,01,25,00,01", "01,03,01,00,00,22"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code + std::string(1, row.variant) + row.firmware);
        Make(0);
        // Set to 1 beforehand, so that a reset to 0 by the identity reply can be told from a value
        // that was 0 all along.
        form->MeterDI1Type = form->MeterDI2Type = 1;
        Reply(0xF000, FalkoIdentity(row.code, row.variant, row.firmware, "3.02", "240305"));
        EXPECT_EQ(form->ReportedModelIndex, row.model);
        EXPECT_EQ(form->ModelIndex, row.model) << "the adoption at the end of the reply";
        EXPECT_EQ(form->FirmwareVersion, QLatin1String(row.firmware));
        // The identity text is the code, an x, the variant, the hardware version, the firmware and
        // the date without separators; the first row gives "GAx13.021.00240305".
        EXPECT_EQ(form->IdentityText, QLatin1String(row.code) + u'x' + QLatin1Char(row.variant) + QStringLiteral("3.02")
                                          + QLatin1String(row.firmware) + QStringLiteral("240305"));
        EXPECT_FALSE(form->Unsupported);
        EXPECT_EQ(form->IdentityReads(), row.reads);
        // Only the row HF with firmware 2.00 is true here and expects 0; the 360-group rows and
        // the later 380 firmware leave the type at 1.
        const bool diTypesCleared = row.model == 1 && QLatin1String(row.firmware) < QLatin1String("2.01");
        EXPECT_EQ(form->MeterDI1Type, diTypesCleared ? 0 : 1);
        EXPECT_NE(Frame(), nullptr);
    }
}

TEST_F(Falko350FormTest, FrameIsRebuiltWhenCodeVariantOrFirmwareChange)
{
    // The window was made for group 0 and this identity is of group 0 too, yet the frame is
    // rebuilt, because no identity had been reported before.
    Reply(0xF000, FalkoIdentity("GA", '1', "1.00"));
    EXPECT_EQ(shell.adopted, QList<int>{0}) << "the first identity rebuilds for the same group";
    Reply(0xF000, FalkoIdentity("GA", '1', "1.00"));
    EXPECT_EQ(shell.adopted, QList<int>{0}) << "the same identity again";
    // Another hardware version and date: an identity unlike the one before, another meter may
    // answer, and the frame that showed the meter before goes with what it reported.
    Reply(0xF000, FalkoIdentity("GA", '1', "1.00", "9.99", "991231"));
    EXPECT_EQ(shell.adopted, (QList<int>{0, 0}));
    Reply(0xF000, FalkoIdentity("GA", '1', "1.01"));
    EXPECT_EQ(shell.adopted, (QList<int>{0, 0, 0}));
    Reply(0xF000, FalkoIdentity("GB", '1', "1.01"));
    EXPECT_EQ(shell.adopted, (QList<int>{0, 0, 0, 0}));

    // A "Falko 360" window whose meter is a 382 becomes a 380-group window in the same reply,
    // so the settings block queued for it is read as the 380 group's.
    Reply(0xF000, FalkoIdentity("HF", '2', "2.11"));
    // The last entry is 1, the 380 group, while the entries before it were rebuilds within group
    // 0.
    EXPECT_EQ(shell.adopted, (QList<int>{0, 0, 0, 0, 1}));
    EXPECT_EQ(form->ModelIndex, 1);
    EXPECT_EQ(form->IdentityReads().last(), QStringLiteral("01,03,01,00,00,22"));
    // The block is made with password 42 and address 3; the password is shown padded to four
    // digits, "0042".
    Reply(0x0100, General380Block(42, 3));
    EXPECT_EQ(form->Password, QStringLiteral("0042"));
    EXPECT_EQ(form->VMaxInput, QStringLiteral("600"));

    // Eight registers, one fewer than the nine the identity read asks for.
    Reply(0xF000, FalkoIdentity("HF", '2', "2.11").mid(0, 8));
    EXPECT_EQ(form->FirmwareVersion, QStringLiteral("2.11")) << "a short block is no identity";
}

TEST_F(Falko350FormTest, UnknownMeterIsMarkedToldOnceAndProbedAgain)
{
    QList<uint16_t> unknown = FalkoIdentity("HF", '4', "2.01");
    // Characters are packed two to a register, high byte first: 0x4800 is 'H' followed by a zero
    // byte. The message leaves the zero out and shows 'Hx4', while the stored identity keeps it.
    unknown[0] = 0x4800;  // a zero byte among the first four characters
    ExpectUnknownMeterMarked(0xF000, unknown, QStringLiteral("Unknown device type 'Hx4'"));
    EXPECT_EQ(form->IdentityText.left(4), QStringLiteral("H") + QChar(0) + QStringLiteral("x4"))
        << "the zero byte stays in the identity";

    // The same unknown variant is used again, so the mark must hold: the window goes on asking for
    // the nine identity registers and takes no log sample.
    ExpectProbedAgainWhileUnknown(QStringLiteral("03,03,F0,00,00,09"), 0xF000, FalkoIdentity("HF", '4', "2.01"));
    ExpectNoLogSampleWhileUnknown();

    // A known identity must both lift the mark and queue the reads of its group, as it would for a
    // meter recognised at once.
    ExpectKnownMeterLiftsTheMark(0xF000, FalkoIdentity("GA", '1', "1.00"));
    EXPECT_EQ(form->IdentityReads(), (QStringList{"01,03,F2,00,00,06", "01,03,01,00,00,15"}));
}

TEST_F(Falko350FormTest, OptionBlockDecidesUnitsAndTheDataLog)
{
    // In the 360 group's six-register block, word 0 is the analog output kind and word 5 the
    // divider output kind, here 1 and 2.
    form->F03Response(0xF200, {1, 0, 0, 0, 0, 2});
    EXPECT_EQ(form->AOOutputKind, 1);
    EXPECT_EQ(form->DividerOutputKind, 2);
    EXPECT_EQ(form->AnalogValueText(2.5), QStringLiteral("2.500 V"));
    // Here the 3 stands in word 6, where the 380 group keeps its divider kind. A 360 window must
    // not take it, so the kind stays 2.
    form->F03Response(0xF200, {0, 0, 0, 0, 0, 0, 3, 0, 0, 1});
    EXPECT_EQ(form->DividerOutputKind, 2) << "ten registers are not the 360 group's block";

    Identified(1, "2.01", false, false);
    EXPECT_FALSE(form->HasDataLog);
    // Ten registers with kind 3 in word 6 and the data-log flag in word 9, after an option block
    // that had the flag at 0.
    Reply(0xF200, {1, 1, 0, 0, 0, 0, 3, 0, 0, 1});
    EXPECT_TRUE(form->HasDataLog);
    EXPECT_EQ(form->DividerOutputKind, 3);
    EXPECT_EQ(form->AnalogValueText(12), QStringLiteral("12.000 mA"));
    // The frame is rebuilt when the data-log flag changes, not on each option block: the same
    // block again adds no entry, and the block without word 9 adds the second.
    EXPECT_EQ(shell.adopted, QList<int>{1}) << "the frame gains its data-log nodes";
    Reply(0xF200, {1, 1, 0, 0, 0, 0, 3, 0, 0, 1});
    EXPECT_EQ(shell.adopted, QList<int>{1});
    Reply(0xF200, {1, 1, 0, 0, 0, 0, 3, 0, 0});
    EXPECT_FALSE(form->HasDataLog) << "nine registers report no data log";
    EXPECT_EQ(shell.adopted, (QList<int>{1, 1}));
}

// U-max is shown in the unit of the divider output kind the option block reports, whichever block
// came first: blank until the kind came, then the meter's number with its unit; what the user typed
// meanwhile stays; untouched, it goes back as the meter's word. A former meter's U-max is never
// shown in the unit of the meter that answers after a moment.
TEST_F(Falko350FormTest, UmaxTakesTheUnitOfTheOptionBlockWhicheverCameFirst)
{
    // Kind 9 is beyond the named kinds and reads as mA, like kind 4. Kind 0 shows "0" whatever
    // number the meter sent.
    const struct {
        int kind;
        const char* unit;  // what follows the number; nullptr: the text "0"
    } kinds[] = {{0, nullptr}, {1, " mV"}, {2, " V"}, {3, " V"}, {4, " mA"}, {9, " mA"}};
    enum class Order { OptionFirst, GeneralFirst, Typed, Moment };
    const struct {
        const char* what;
        Order order;
    } rows[] = {
        {"the option block first", Order::OptionFirst},
        {"the general block first", Order::GeneralFirst},
        {"the general block first, U-max typed before the option block came", Order::Typed},
        {"a former meter's general block, then this meter's option block", Order::Moment},
    };
    for (const auto& k : kinds)
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.what) + ", kind " + std::to_string(k.kind));
            Make(0);
            // The number differs from kind to kind (100, 137, 174, 211, 248 and 433), so a value
            // left from another row cannot pass as the expected one.
            const uint16_t umax = uint16_t(100 + 37 * k.kind);
            QList<uint16_t> general(Falko350Blocks::General360Count, 0);
            // Word 4 of the general block is U-max, which is register 0x0104 when the settings are
            // written.
            general[4] = umax;
            QList<uint16_t> option(6, 0);
            option[5] = uint16_t(k.kind);
            // For kind 1 this is "137 mV"; for kind 0 it is "0", although the word sent was 100.
            const QString shown = k.unit ? QString::number(umax) + QLatin1String(k.unit) : QStringLiteral("0");
            switch (row.order) {
            case Order::OptionFirst:
                form->F03Response(0xF200, option);
                form->F03Response(Falko350Blocks::General, general);
                break;
            case Order::GeneralFirst:
            case Order::Typed:
                form->F03Response(Falko350Blocks::General, general);
                // The number is already here but its unit is not, so the field stays blank and
                // does not guess one.
                EXPECT_EQ(form->Umax, QString()) << "before the option block";
                // Although the text is blank, the record still gives the meter's word for it as
                // long as the kind is asked for as unknown. That is how an untouched field can go
                // back unchanged.
                EXPECT_EQ(form->Record.Held(QStringLiteral("Umax"), form->Umax, {DividerOutputUnknown}),
                          QList<quint16>{umax});
                if (row.order == Order::Typed)
                    form->Umax = QStringLiteral("50 mA");
                // The option block now supplies the unit: a blank field is filled from the word
                // kept from the general block, and a typed one is left alone.
                form->F03Response(0xF200, option);
                break;
            case Order::Moment: {
                QList<uint16_t> former = general;
                // One more than this meter's word, so if the former value came through it would
                // show, for kind 1, as "138 mV" instead of "137 mV".
                former[4] = uint16_t(umax + 1);
                form->F03Response(Falko350Blocks::General, former);
                // Forgetting the reports must also drop the kept U-max word; otherwise the option
                // block that follows would give the former meter's number a unit.
                form->ForgetMeterReports();
                form->F03Response(0xF200, option);
                EXPECT_EQ(form->Umax, QString()) << "a former meter's word in this meter's unit";
                form->F03Response(Falko350Blocks::General, general);
                break;
            }
            }
            // The checks below compare with the meter's own number, which a typed text no longer
            // matches, so these rows end here.
            if (row.order == Order::Typed) {
                EXPECT_EQ(form->Umax, QStringLiteral("50 mA")) << "what the user typed stays";
                continue;
            }
            EXPECT_EQ(form->Umax, shown);
            // Once the kind is known the record is asked with that kind, since the same word
            // stands for different texts under different kinds.
            EXPECT_EQ(form->Record.Held(QStringLiteral("Umax"), form->Umax, {k.kind}), QList<quint16>{umax})
                << "untouched, the meter's word, decoded under the meter's kind";
        }
}

// The 360 group's Umax reads in the unit of the divider-output kind the option block reports
// (0: none, 1: mV, 2 and 3: V, 4: mA), whichever of the two blocks came first: a general block that
// came before the option block (its read answered only after the general block's) is read by the
// kind once it came; a Umax the user typed meanwhile keeps what was typed.
TEST_F(Falko350FormTest, UmaxReadsByTheDividerKindWhicheverBlockCameFirst)
{
    const struct {
        int kind;
        const char* umax;
    } kinds[] = {{0, "0"}, {1, "75 mV"}, {2, "75 V"}, {3, "75 V"}, {4, "75 mA"}};
    // 21 registers, hex 15, is the length the 360 group's general read asks for.
    QList<uint16_t> general(21, 0);
    general[0] = 7;
    general[1] = 5;
    general[2] = 9600;
    general[4] = 75;  // Umax
    for (const auto& k : kinds) {
        // Order 0 sends the option block first, 1 sends it after the general block, and 2 does the
        // same with a U-max typed in between.
        for (const int order : {0, 1, 2}) {
            SCOPED_TRACE("kind " + std::to_string(k.kind) + ", order " + std::to_string(order));
            Make(0);
            // An identity goes first here, so the blocks meet a window that knows its meter; the
            // test above feeds them to one that had no identity.
            Reply(0xF000, FalkoIdentity("GB", '2', "2.01"));
            const QList<uint16_t> option = {0, 0, 0, 0, 0, uint16_t(k.kind)};
            if (order == 0)
                Reply(0xF200, option);
            Reply(0x0100, general);
            if (order == 2)
                form->Umax = QStringLiteral("80 mV");  // typed before the option block came
            if (order != 0)
                Reply(0xF200, option);
            EXPECT_EQ(form->Umax, order == 2 ? QStringLiteral("80 mV") : QString::fromLatin1(k.umax));
        }
    }
}

// The word a queued write puts in register reg, as the line sends it; none when no write holds it.
std::optional<uint16_t> WordWritten(const QStringList& queue, uint16_t reg)
{
    for (const QString& text : queue) {
        // A text that does not parse, or a request that is not a write of several registers
        // (function 0x10), cannot hold the word and is passed over.
        const std::optional<ModbusRequest> request = ParseQueuedRequest(text);
        if (!request || request->function() != 0x10)
            continue;
        // Byte positions count from 1: the start register is at 3, the register count at 5, the
        // byte count at 7 and the data from 8.
        const int start = request->word(3);
        // The range runs from the start up to, but not including, start plus count. In a write
        // from 0x0100, register 0x0104 is at byte 8 + 2 * 4 = 16. The first write in the queue
        // that holds the register decides.
        if (start <= reg && reg < start + request->word(5))
            return uint16_t(request->word(8 + 2 * (reg - start)));
    }
    // An empty result equals no number, so a comparison with an expected word fails when the write
    // was never queued.
    return std::nullopt;
}

// A 360 that refuses its option block as lacking (01, 02, 03) reports no divider output kind: its
// U-max is the meter's own word as it stands, before or after the refusal ("50", never the "0" of
// a meter without a divider), filed so, and written back as that word untouched and after the
// file is imported.
TEST_F(Falko350FormTest, UmaxOfAMeterLackingTheOptionBlockIsItsBareWord)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lacking.pmt"));
    QList<uint16_t> general(Falko350Blocks::General360Count, 0);
    general[0] = 7;
    general[1] = 5;
    general[2] = 9600;
    general[4] = 50;  // U-max
    for (const int exception : {1, 2, 3})
        for (const bool refusedFirst : {true, false}) {
            // The refusal is tried on both sides of the general block, because a word that is
            // already waiting for its unit must be released by the refusal too.
            SCOPED_TRACE(testing::Message() << "exception " << exception
                                            << (refusedFirst ? ", refused before the general block" : ", after it"));
            Identified(0, "2.01");
            // Starts from a text that differs from the expected "50", so a field that nobody
            // updates is noticed.
            form->Umax = QStringLiteral("0");  // what a saved file left
            if (refusedFirst)
                RefuseRead(*form, 0xF200, 6, exception);
            Reply(Falko350Blocks::General, general);
            // The general page of this group reads this two-register block along with the general
            // one, so the write below has its voltage-sensor values as well.
            Reply(Falko350Blocks::VoltageSensor, {100, 5});
            if (!refusedFirst)
                RefuseRead(*form, 0xF200, 6, exception);
            EXPECT_EQ(form->Umax, QStringLiteral("50"));

            // WordWritten() returns the first match, so writes queued earlier must be gone before
            // the new one is looked at.
            form->PageQueue.clear();
            ASSERT_TRUE(form->SendGeneralSettings360());
            EXPECT_EQ(WordWritten(form->PageQueue, 0x0104), 50) << "untouched, the meter's word";

            form->ExportSettings(file, false);
            EXPECT_EQ(IniFile(file).readString(QStringLiteral("KM734"), QStringLiteral("Umax")), QStringLiteral("50"));
            // Changed away from the filed value, so that only the import can bring "50" back.
            form->Umax = QStringLiteral("0");
            ASSERT_TRUE(form->ImportSettings(file));
            EXPECT_EQ(form->Umax, QStringLiteral("50"));
            // Without this, the write queued before the import would be found first and the second
            // check would prove nothing.
            form->PageQueue.clear();
            ASSERT_TRUE(form->SendGeneralSettings360());
            EXPECT_EQ(WordWritten(form->PageQueue, 0x0104), 50) << "imported, then written";
        }
}

TEST_F(Falko350FormTest, PagesRotateTheirCyclicReads)
{
    // Where a page has a rotation, the last read listed is the first one again, which shows the
    // wrap. An empty text means that the page asks for nothing on that turn.
    const struct {
        int model;
        const char* firmware;
        int page;
        QStringList reads;
    } rows[] = {
        {1, "2.01", Form::PageRealTime,
         {"03,03,02,00,00,0E", "03,01,00,00,00,02", "03,02,00,00,00,02", "03,03,03,00,00,10", "03,03,04,00,00,0F",
          "03,03,04,60,00,0F", "03,03,02,00,00,0E"}},
        {1, "2.00", Form::PageRealTime,
         {"03,03,02,00,00,0A", "03,01,00,00,00,02", "03,02,00,00,00,02", "03,03,03,00,00,08", "03,03,02,00,00,0A"}},
        {0, "1.00", Form::PageRealTime,
         {"03,03,02,00,00,08", "03,01,00,00,00,02", "03,02,00,00,00,04", "03,03,01,15,00,02", "03,03,02,00,00,08"}},
        {1, "2.01", Form::PageDeviceInfo, {"03,03,02,80,00,04", "03,03,02,84,00,06", "03,03,02,80,00,04"}},
        {1, "2.00", Form::PageDeviceInfo, {"03,03,02,80,00,04", "03,03,02,80,00,04"}},
        {0, "1.00", Form::PageDeviceInfo, {"", ""}},
        {1, "2.01", Form::PageDataLog, {"03,03,07,00,00,10", "03,03,07,00,00,10"}},
        {1, "2.01", Form::PageGeneralSettings, {"", ""}},
        {1, "2.01", Form::PageDataLogSettings, {""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + row.firmware + " page " + std::to_string(row.page));
        Identified(row.model, row.firmware);
        ShowPage(row.page);
        QStringList taken;
        // One turn is taken for each read listed, so a row also fixes how many turns pass before
        // the rotation repeats.
        for (qsizetype i = 0; i < row.reads.size(); ++i)
            taken << Next();
        EXPECT_EQ(taken, row.reads);
    }

    // A settings page leaves the poll step where it was; another page starts its rotation anew.
    Identified(1, "2.01");
    ShowPage(Form::PageRealTime);
    Next();
    Next();
    ShowPage(Form::PageGeneralSettings);
    EXPECT_EQ(Next(), QString());
    // A step that is not the start of a rotation: the settings page must neither advance it nor
    // reset it.
    form->PollStep = 5;
    EXPECT_EQ(Next(), QString());
    EXPECT_EQ(form->PollStep, 5);
    ShowPage(Form::PageRealTime);
    // The step was 5 a moment ago, yet the real-time page begins with its first read.
    EXPECT_EQ(Next(), QStringLiteral("03,03,02,00,00,0E"));

    form->FreeDeviceUI();
    EXPECT_EQ(Next(), QString()) << "no frame, no cyclic read";
}

TEST_F(Falko350FormTest, ClockWriteTakesTheNextTurn)
{
    Identified(1, "2.01");
    ShowPage(Form::PageRealTime);
    Next();
    // One poll has gone out, so the rotation stands at its second read.
    const int step = form->PollStep;
    // The clock write covers six registers from 0x0284, which is 12 bytes, hex 0C.
    ExpectPcClockWrite(QStringLiteral("03,10,02,84,00,06,0C,"));
    // The write takes a turn but no step, so the poll after it is the second read of the rotation
    // and none is skipped.
    EXPECT_EQ(form->PollStep, step);
    EXPECT_EQ(Next(), QStringLiteral("03,01,00,00,00,02"));

    ShowPage(Form::PageGeneralSettings);
    form->ClockSyncPending = true;
    EXPECT_TRUE(Next().startsWith(QStringLiteral("03,10,02,84"))) << "also where the page reads nothing";
}

TEST_F(Falko350FormTest, OpenedPagesQueueTheirOneShotReads)
{
    // The reads depend on the firmware as well as the group: general settings take one read at
    // 2.00, two at 2.10 and three at 2.11, where registers 0x012A to 0x012F are added.
    const struct {
        int model;
        const char* firmware;
        int page;
        QStringList reads;
    } rows[] = {
        {1, "2.01", Form::PageDeviceInfo, {"01,03,F0,00,00,09", "01,03,F0,40,00,10", "01,03,F2,00,00,0A"}},
        {1, "2.00", Form::PageDeviceInfo, {"01,03,F0,00,00,09", "01,03,F0,40,00,10", "01,03,F2,00,00,09"}},
        {0, "1.00", Form::PageDeviceInfo, {"01,03,F0,00,00,09", "01,03,F2,00,00,06"}},
        {1, "2.00", Form::PageGeneralSettings, {"01,03,01,00,00,22"}},
        {1, "2.10", Form::PageGeneralSettings, {"01,03,01,00,00,22", "01,03,01,25,00,01"}},
        {1, "2.11", Form::PageGeneralSettings, {"01,03,01,00,00,22", "01,03,01,25,00,01", "01,03,01,2A,00,06"}},
        {0, "1.00", Form::PageGeneralSettings, {"01,03,01,00,00,15", "01,03,01,17,00,02"}},
        {1, "2.01", Form::PageDataLog, {"01,03,05,00,00,25"}},
        {1, "2.01", Form::PageDataLogSettings, {"01,03,05,00,00,25"}},
        {1, "2.01", Form::PageRealTime, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + row.firmware + " page " + std::to_string(row.page));
        Identified(row.model, row.firmware);
        // The identification may have left reads in this queue, and only those queued by opening
        // the page are compared.
        form->PageQueue.clear();
        ShowPage(row.page);
        EXPECT_TRUE(form->PageActivated());
        EXPECT_EQ(form->PageQueue, row.reads);
    }
    form->PageQueue.clear();
    // With the connection stopped, opening a page must queue nothing, so that no old reads wait
    // for the next start.
    connection->Started = false;
    ShowPage(Form::PageGeneralSettings);
    EXPECT_FALSE(form->PageActivated());
    EXPECT_TRUE(form->PageQueue.isEmpty());

    connection->Started = true;
    // Starting to poll does two things: it leaves an identity probe due and queues the open page's
    // reads that were turned down while stopped.
    EXPECT_TRUE(form->PollingStarted());
    EXPECT_TRUE(form->ProbeOwed() && form->LogQueue.isEmpty());
    // The window is still the last row's, of the 380 group; its general page asks for the general
    // block and for register 0x0125.
    EXPECT_EQ(form->PageQueue.size(), 2) << "and the page's reads again";
}

TEST_F(Falko350FormTest, LoggingReadsAndTheDisplayedDigits)
{
    // Logging asks for ten real-time registers (0A) at 2.01, fewer than the 14 (0E) the page
    // polls. The 360 group has its energy in two registers at 0x0115 instead of a block at 0x0300.
    const struct {
        int model;
        const char* firmware;
        bool realTime, energy;
        QStringList reads;
    } rows[] = {
        {1, "2.01", true, true, {"01,03,02,00,00,0A", "01,03,03,00,00,10"}},
        {1, "2.00", true, true, {"01,03,02,00,00,0A", "01,03,03,00,00,08"}},
        {0, "1.00", true, true, {"01,03,02,00,00,08", "01,03,01,15,00,02"}},
        {1, "2.01", false, true, {"01,03,03,00,00,10"}},
        {0, "1.00", true, false, {"01,03,02,00,00,08"}},
        {1, "2.01", false, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + row.firmware);
        Identified(row.model, row.firmware);
        form->DeviceLogItems.RealTime = row.realTime;
        form->DeviceLogItems.Energy = row.energy;
        EXPECT_EQ(form->LogRequestCount(), row.reads.size());
        // With neither category chosen there is nothing to read: the start reports false, and no
        // sample is left pending that could never complete.
        EXPECT_EQ(form->StartLogSample(), !row.reads.isEmpty());
        EXPECT_EQ(form->LogQueue, row.reads);
        EXPECT_EQ(form->LogSamplePending, !row.reads.isEmpty());
    }
}

// Each row follows a sample in which every block came with readings: a field whose block did not
// come in this sample, or came short, is empty, never the earlier reading.
TEST_F(Falko350FormTest, AFieldWithoutItsBlockOfThisSampleIsEmpty)
{
    Identified(1, "2.01");
    form->DeviceLogItems.RealTime = form->DeviceLogItems.Energy = true;
    // Three readings of two words each plus eight zero words make the 14 registers of the page's
    // poll.
    const QList<uint16_t> realTime = SingleWords(230.5f) + SingleWords(1.5f) + SingleWords(2.5f) + QList<uint16_t>(8, 0);
    const QList<uint16_t> energy(16, 1);
    const struct {
        const char* name;
        QList<std::pair<uint16_t, QList<uint16_t>>> replies;
        TLogCategory category;
        QList<int> empty;
    } rows[] = {
        {"no energy block", {{0x0200, realTime}}, lcEnergy, {0, 3, 4, 7}},
        {"a short real-time block", {{0x0200, realTime.mid(0, 12)}, {0x0300, energy}}, lcRealTime, {0, 1, 2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // This first sample is complete and puts real numbers in every field, so a value carried
        // over into the second one would show.
        ASSERT_TRUE(form->StartLogSample());
        Reply(0x0200, realTime);
        Reply(0x0300, energy);
        ASSERT_TRUE(form->LogReceived[row.category]);
        // Ends the first sample by hand, so that the next start begins a new one.
        form->LogQueue.clear();
        form->LogSamplePending = false;

        ASSERT_TRUE(form->StartLogSample());
        for (const auto& [start, words] : row.replies)
            Reply(start, words);
        // The category must not count as received, although it was in the sample before.
        EXPECT_FALSE(form->LogReceived[row.category]);
        // NaN is the mark of an empty field. It compares unequal even to itself, so it has to be
        // tested with isnan().
        for (int i : row.empty)
            EXPECT_TRUE(std::isnan(form->LogValues[row.category][i])) << "value " << i;
        form->LogQueue.clear();
        form->LogSamplePending = false;
    }
}

TEST_F(Falko350FormTest, RepliesFillThePendingSample)
{
    Identified(1, "2.01");
    form->DeviceLogItems.RealTime = form->DeviceLogItems.Energy = true;
    QList<uint16_t> realTime = SingleWords(123.456f) + SingleWords(1.23456f) + SingleWords(-2.5f) + QList<uint16_t>(8, 0);

    // The same block arrives first without a sample and then with one; only the second time may it
    // count as received.
    Reply(0x0200, realTime);
    EXPECT_FALSE(form->LogReceived[lcRealTime]) << "no sample pending";

    ASSERT_TRUE(form->StartLogSample());
    // The page's own poll (14 registers) fills the sample as the logging read does.
    Reply(0x0200, realTime);
    EXPECT_TRUE(form->LogReceived[lcRealTime]);
    // The log takes the digits shown on the page, not the full reading: 123.456 becomes 123.5 and
    // 1.23456 becomes 1.235.
    EXPECT_EQ(form->LogValues[lcRealTime], (QList<double>{123.5, 1.235, -2.5}));

    // Each energy is a signed 32-bit number in hundredths, high word first: 0, 12345 gives 123.45,
    // and FFFF, FFFF is -1 and gives -0.01.
    QList<uint16_t> energy = {0, 12345, 0xFFFF, 0xFFFF, 0, 100, 0, 0};
    Reply(0x0300, energy);
    // A copy, so the later block in the same sample does not change the values checked here.
    const QList<double> e = form->LogValues[lcEnergy];
    ASSERT_EQ(e.size(), 8);
    EXPECT_EQ(e.mid(0, 4), (QList<double>{123.45, -0.01, 1.0, 0.0}));
    EXPECT_EQ(e[4], 0.0) << "no charges in eight registers";
    // Sixteen registers add four more values, the charges. The last pair, FFFF, FF9C, is -100 and
    // gives -1.0.
    Reply(0x0300, energy + QList<uint16_t>{0, 1, 0, 2, 0, 3, 0xFFFF, 0xFF9C});
    EXPECT_EQ(form->LogValues[lcEnergy].mid(4), (QList<double>{0.01, 0.02, 0.03, -1.0}));

    // A reading that shows no number is logged as an empty field.
    ASSERT_TRUE(form->StartLogSample());
    // 0x7FC0, 0 is a floating-point NaN. With eight more words the block has ten registers, the
    // length of the logging read, so it is accepted and only its first field is empty.
    Reply(0x0200, QList<uint16_t>{0x7FC0, 0} + realTime.mid(2, 8));
    EXPECT_TRUE(std::isnan(form->LogValues[lcRealTime][0]));
    EXPECT_DOUBLE_EQ(form->LogValues[lcRealTime][1], 1.235);
    Reply(0x0200, realTime.mid(0, 12));
    EXPECT_TRUE(std::isnan(form->LogValues[lcRealTime][0])) << "twelve registers are no known block";

    // The 360 group: power from words 6-7, its one energy from 0115.
    Identified(0, "1.00");
    form->DeviceLogItems.RealTime = form->DeviceLogItems.Energy = true;
    ASSERT_TRUE(form->StartLogSample());
    // The third pair, 4.0, must not be logged: the third value comes from the fourth pair, 0.048.
    Reply(0x0200, SingleWords(24.0f) + SingleWords(2.0f) + SingleWords(4.0f) + SingleWords(0.048f));
    EXPECT_EQ(form->LogValues[lcRealTime], (QList<double>{24.0, 2.0, 0.048}));
    // High word 1 and low word 0 make 65536 hundredths, which is 655.36. The other seven energies
    // do not exist in this group and are logged as 0.
    Reply(0x0115, {0x0001, 0x0000});
    EXPECT_EQ(form->LogValues[lcEnergy], (QList<double>{655.36, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(form->LogReceived[lcEnergy]);

    // A 360 group meter takes part in the summaries with its one energy and zeros.
    const struct {
        TSummaryQuantity quantity;
        double value;
    } summary[] = {{sqImport, 655.36}, {sqExport, 0}, {sqTotal, 0}, {sqDemand, 0}};
    for (const auto& row : summary) {
        const SummaryField field = SummaryFieldOf(*form, row.quantity, true);
        EXPECT_EQ(field.Type, SummaryField::Value) << row.quantity;
        EXPECT_DOUBLE_EQ(field.Number, row.value) << row.quantity;
    }

    // The block still arrives, as it does when the page polls it, but it must not fill a category
    // the user has left out.
    form->DeviceLogItems.Energy = false;
    ASSERT_TRUE(form->StartLogSample());
    Reply(0x0115, {0, 1});
    EXPECT_FALSE(form->LogReceived[lcEnergy]) << "a category not chosen takes nothing";
}

TEST_F(Falko350FormTest, NewAddressIsTakenWhenTheMeterAcknowledges)
{
    Identified(1, "2.01");
    Reply(0x0100, General380Block(42, 3));
    form->Address = QStringLiteral("9");
    ASSERT_TRUE(form->SendGeneralSettings380());
    // The new address waits here until the meter confirms it; until then requests must go to
    // address 3, where the meter still listens.
    EXPECT_EQ(form->PendingAddress, 9);
    EXPECT_EQ(form->DeviceAddress, 3) << "not before the acknowledgement";
    ASSERT_EQ(form->PageQueue.size(), 5);

    // The 34 general registers are written in two parts, 9 from 0x0100 and 25 from 0x0109. The
    // address is in the first part, so the acknowledgement of the second must not switch it.
    form->F10Response(0x0109, 25);
    EXPECT_EQ(form->DeviceAddress, 3);
    form->F10Response(0x0100, 9);
    // The address is compared only after the response has been ended, when the acknowledgement of
    // the first part has taken effect.
    form->AfterResponse();
    EXPECT_EQ(form->DeviceAddress, 9);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Main (COM4,9)"));
    EXPECT_TRUE(form->HoldingRequests());
    ShowPage(Form::PageRealTime);
    // The real-time page would poll here, so an empty turn shows that requests are held back.
    EXPECT_EQ(Next(), QString()) << "the meter's pause after a write to its address block";
    form->ReleaseHeldRequests();
    // These writes were queued with 01 in front before the change, yet go out with 09: the address
    // is put in when sending. Hex 12 is 18 bytes, the nine registers of the first part.
    EXPECT_TRUE(Next().startsWith(QStringLiteral("09,10,01,00,00,09,12,"))) << "then the held writes, in order";
}

TEST_F(Falko350FormTest, PasswordStaysWithTheMeterOverANetwork)
{
    Identified(1, "2.00");
    Reply(0x0100, General380Block(7, 3));
    EXPECT_EQ(form->Password, QStringLiteral("0007"));
    EXPECT_EQ(form->MeterPassword, QStringLiteral("0007"));

    // The second argument of interest is the network flag: the page then shows no password, while
    // the window keeps the one the meter reported.
    Identified(1, "2.00", true);
    Reply(0x0100, General380Block(42, 3));
    EXPECT_EQ(form->Password, QString());
    EXPECT_EQ(form->MeterPassword, QStringLiteral("0042"));
    ASSERT_TRUE(form->SendGeneralSettings380());
    // The write still carries password 42 (00,2A) and address 3 (00,03), so leaving the field
    // blank does not change the meter's password.
    EXPECT_TRUE(form->PageQueue[0].startsWith(QStringLiteral("01,10,01,00,00,09,12,00,2A,00,03")));
}

TEST_F(Falko350FormTest, RefusedWritesTellTheUserAndQueueNothing)
{
    Identified(0, "1.00");
    // Zero is a number but no valid device address. It is refused with an information message,
    // unlike a text that is no number, which is an error.
    form->Address = QStringLiteral("0");
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Invalid device address for Communication, Address"));
    EXPECT_FALSE(form->SendGeneralSettings360());
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Prompt"));
    EXPECT_EQ(prompt.records().last().icon, UserPrompt::Icon::Information);

    form->Address = QStringLiteral("5");
    // Address and password are acceptable now, so the refusal that follows is about the baud rate.
    form->Password = QStringLiteral("0001");
    form->Baudrate = QStringLiteral("fast");
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("'fast' is not a valid number for Communication, Baud Rate"));
    EXPECT_FALSE(form->SendGeneralSettings360());
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
    // The whole write is refused, not just the bad field: no request is queued and no address
    // change is left waiting.
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(form->PendingAddress, 0) << "a refused write changes nothing";
}

TEST_F(Falko350FormTest, DataLogWriteAsksBeforeClearingTheLog)
{
    Identified(1, "2.01");
    form->LoggingInterval = QStringLiteral("15");
    const QString question = QStringLiteral("Notice: This operation will clear data log. Are you sure you want to continue?");

    // Never read: the first write always asks. No leaves nothing queued, not even the read-back.
    prompt.answer(UserPrompt::Answer::No, question);
    EXPECT_FALSE(form->SendDataLogSettings());
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Confirm"));
    EXPECT_EQ(prompt.records().last().icon, UserPrompt::Icon::Warning);
    EXPECT_EQ(prompt.records().last().buttons, UserPrompt::Buttons::YesNoDefaultNo);

    prompt.answer(UserPrompt::Answer::Yes, question);
    ASSERT_TRUE(form->SendDataLogSettings());
    ASSERT_EQ(form->PageQueue.size(), 2);
    // The third register is the interval, 15 or hex 0F. The header says hex 25, so 37 registers,
    // and hex 4A, so 74 bytes.
    EXPECT_TRUE(form->PageQueue[0].startsWith(QStringLiteral("01,10,05,00,00,25,4A,00,00,00,00,00,0F")));
    // Each of the 37 registers adds six characters to the text, a comma and two hex digits for
    // each of its two bytes.
    EXPECT_EQ(form->PageQueue[0].size(), QStringLiteral("01,10,05,00,00,25,4A").size() + 37 * 6);
    EXPECT_EQ(form->PageQueue[1], QStringLiteral("01,03,05,00,00,25"));

    // The read-back: what the meter holds now.
    QList<uint16_t> block(37, 0xFFFF);
    for (int i = 0; i < 11; ++i)
        block[i] = 0;
    block[2] = 15;
    Reply(0x0500, block);
    // This text is what later writes are compared with; while it is empty a write counts as the
    // first one and asks.
    ASSERT_FALSE(form->ReportedDataLogBlockText().isEmpty());

    form->PageQueue.clear();
    ASSERT_TRUE(form->SendDataLogSettings());
    EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,05,00,00,25")}) << "unchanged: read-back only";

    form->PageQueue.clear();
    // The enable flag is word 0. Changing it alone does not clear the log, so no answer is
    // prepared for the prompt here.
    form->DataLogEnabled = true;
    ASSERT_TRUE(form->SendDataLogSettings());
    ASSERT_EQ(form->PageQueue.size(), 2) << "the enable flag alone is written without the question";
    EXPECT_TRUE(form->PageQueue[0].startsWith(QStringLiteral("01,10,05,00,00,25,4A,00,01,")));

    form->PageQueue.clear();
    // An interval of 30 differs from the 15 the meter reported, so the question is due again.
    form->LoggingInterval = QStringLiteral("30");
    prompt.answer(UserPrompt::Answer::Yes, question);
    ASSERT_TRUE(form->SendDataLogSettings());
    EXPECT_EQ(form->PageQueue.size(), 2);
}

// The data-log write compares with the block the meter the window talks to reported, by Send All
// and by "Import and Update" of a file of meter X. After a Disconnect and Connect to X that is
// X's block: a file equal to it goes as the read-back alone, one of another enable flag is
// written without the question. Where another meter may answer (another address, connection or
// identity) nothing of X's is compared with: the first-time rule asks, then writes the whole
// block; once the new meter's block is read it is the one compared with (items unlike the file:
// asked; the file's own block: the read-back alone).
TEST_F(Falko350FormTest, DataLogWriteComparesWithTheBlockOfTheMeterItTalksTo)
{
    const QString clears = QStringLiteral("Notice: This operation will clear data log. Are you sure you want to continue?");
    const QString write = QStringLiteral("01,10,05,00,00,25,4A");
    const QString readBack = QStringLiteral("01,03,05,00,00,25");
    const auto block = [](const QList<uint16_t>& list) {
        // Word 0 is the enable flag, word 2 the interval of 15 and word 10 the number of items,
        // whose list follows. The block is filled up to its full length with the empty-slot mark.
        QList<uint16_t> words = {0, 0, 15, 0x1803, 0x0506, 0x0708, 0x1901, 0x0203, 0x0405, 0x0610, uint16_t(list.size())};
        words += list;
        words.resize(Falko350Blocks::DataLogCount, Falko350Format::EmptyItemSlot);
        return words;
    };
    // The two meters differ only in their item lists, four items against two others, which is
    // enough for a write to count as clearing the log.
    const QList<uint16_t> meterX = block({0x0200, 0x0201, 0x0300, 0x0301});
    const QList<uint16_t> meterY = block({0x0204, 0x0205});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("meterX.pmt"));
    enum class Path { SendAll, ImportAndUpdate };
    // Inside this test the name hides the fixture's Next(), so the requests are looked at in the
    // queue and not taken one by one.
    enum class Next { Nothing, ReadOther, ReadSame };  // the new meter's block read before the write
    const struct {
        const char* name;
        Path path;
        bool enableToggled;  // the file differs from X's block in the enable flag only
    } writes[] = {
        {"Send All, X's block", Path::SendAll, false},
        {"Send All, the enable flag changed", Path::SendAll, true},
        {"Import and Update of X's file", Path::ImportAndUpdate, false},
        {"Import and Update of X's file of another enable flag", Path::ImportAndUpdate, true},
    };
    for (const MeterMomentCase& moment : MeterMoments())
        for (const auto& w : writes)
            for (const Next next : {Next::Nothing, Next::ReadOther, Next::ReadSame}) {
                // Send All writes the model, which a block read decodes into: it runs before any.
                if ((moment.kept || w.path == Path::SendAll) && next != Next::Nothing)
                    continue;
                SCOPED_TRACE(testing::Message() << moment.name << ", " << w.name << ", the new meter's block "
                                                << (next == Next::Nothing    ? "not read"
                                                    : next == Next::ReadOther ? "read, of other items"
                                                                              : "read, the file's"));
                Identified(1, "2.01");
                Reply(0x0100, General380Block(42, 3));
                // Reading X's block does two things: it fills the model that is exported below,
                // and it becomes the block that later writes are compared with.
                Reply(Falko350Blocks::DataLog, meterX);
                // Changed after the block was read, so the model and the file differ from the
                // reported block in this flag alone.
                if (w.enableToggled)
                    form->DataLogEnabled = true;
                form->ExportSettings(file, false);
                // The callback is for the moments where another identity arrives: same group and
                // firmware, but another hardware version and date.
                ApplyMeterMoment(*form, *connection, moment.moment,
                                 [&] { Reply(0xF000, FalkoIdentity("HF", '2', "2.01", "1.00", "250101")); });
                if (!moment.kept) {
                    // Whether the new meter has the data-log option is its own: read first and
                    // said, its data log neither left out silently nor written.
                    form->PageQueue.clear();
                    // The answer is prepared before the call, and the count of unused answers
                    // afterwards shows whether the message really appeared.
                    prompt.answer(UserPrompt::Answer::Ok,
                                  TFormDeviceLogic::NotReportedText(QStringLiteral("data-log option"), true));
                    form->SendAllSettings();
                    EXPECT_EQ(prompt.pendingAnswers(), 0) << "the data log was left out without a word";
                    EXPECT_TRUE(form->WriteQueue().contains(QStringLiteral("01,03,F2,00,00,0A")));
                    for (const QString& request : form->WriteQueue())
                        EXPECT_FALSE(request.startsWith(write)) << "a data log no meter said it has";
                    // The new meter now reports that it has the data log, which makes the second
                    // Send All below able to write it.
                    QList<uint16_t> option(10, 0);
                    option[9] = 1;
                    Reply(0xF200, option);
                }
                if (next != Next::Nothing) {
                    QList<uint16_t> other = next == Next::ReadOther ? meterY : meterX;
                    // For the file's own block the flag must follow the toggle; otherwise the
                    // meter would differ from the file and the read-back alone would be the wrong
                    // result.
                    other[0] = w.enableToggled && next == Next::ReadSame ? 1 : 0;
                    Reply(Falko350Blocks::DataLog, other);
                }
                // Importing comes after the new meter's block, because reading that block has
                // replaced the model with the meter's values.
                if (w.path == Path::ImportAndUpdate)
                    ASSERT_TRUE(form->ImportSettings(file));
                form->PageQueue.clear();
                form->LogQueue.clear();
                // Messages from the steps above are not counted; only texts after this position
                // belong to the write under test.
                const qsizetype before = prompt.records().size();
                // Compared with X's block kept, the new meter's once read, or nothing: first-time.
                const bool asked = (!moment.kept && next != Next::ReadSame);
                // With X's block kept and the flag toggled, asked is false and written is true.
                // With a new meter whose block equals the file, both are false and only the
                // read-back goes.
                const bool written = asked || (moment.kept && w.enableToggled);
                if (asked)
                    prompt.answer(UserPrompt::Answer::Yes, clears);
                form->SendAllSettings();
                const QStringList said = prompt.texts().mid(before);
                EXPECT_EQ(said.contains(clears), asked) << said.join(u'|').toStdString();
                QStringList dataLog;
                // Send All queues the general settings too, so only requests for the data-log
                // block are collected; writes are shortened to one word to keep the comparison
                // short.
                for (const QString& request : form->WriteQueue())
                    if (request.startsWith(write) || request == readBack)
                        dataLog << (request.startsWith(write) ? QStringLiteral("write") : request);
                EXPECT_EQ(dataLog, (written ? QStringList{QStringLiteral("write"), readBack} : QStringList{readBack}));
                QString error;
                // Built from the window's model as it stands after the import, so it is the full
                // text that a write has to match.
                const QString sent = write + BuildDataLogBlockText(*form, &error);
                EXPECT_EQ(form->WriteQueue().contains(sent), written) << "the whole block as the file holds it";
                // Skips two registers of six characters each to reach the third, the interval:
                // 00,0F is 15.
                EXPECT_EQ(sent.mid(write.size() + 12, 6), QStringLiteral(",00,0F")) << "the file's interval";
            }
}

TEST_F(Falko350FormTest, SendAllSettingsWritesEveryGroupOfTheModel)
{
    Identified(1, "2.01");
    Reply(0x0100, General380Block(42, 3));
    // The data-log block was not read here, so the interval has to be given before the block can
    // be built.
    form->LoggingInterval = QStringLiteral("10");
    prompt.answer(UserPrompt::Answer::Yes);
    form->SendAllSettings();
    EXPECT_EQ(form->SettingsPath, QStringLiteral("Data Log"));
    EXPECT_EQ(Frame()->calls.last(), QStringLiteral("Select Data Log"));
    // Five requests for the general settings, then the data-log write at index 5 and its
    // read-back.
    ASSERT_EQ(form->PageQueue.size(), 7);
    EXPECT_TRUE(form->PageQueue[5].startsWith(QStringLiteral("01,10,05,00,00,25,4A")));

    Identified(1, "2.00");
    Reply(0x0100, General380Block(42, 3));
    form->SendAllSettings();
    EXPECT_EQ(form->SettingsPath, QStringLiteral("General"));
    // At 2.00 there are fewer settings to send and no data log, so three requests remain and
    // General is the last page chosen.
    EXPECT_EQ(form->PageQueue.size(), 3);

    // A meter without the data-log option has no data-log page: its block, never read, is not sent.
    Identified(1, "2.01", false, false);
    Reply(0x0100, General380Block(42, 3));
    form->SendAllSettings();
    EXPECT_EQ(form->SettingsPath, QStringLiteral("General"));
    ASSERT_EQ(form->PageQueue.size(), 5);
    for (const QString& request : form->PageQueue)
        EXPECT_FALSE(request.startsWith(QStringLiteral("01,10,05,00"))) << request.toStdString();

    // An address refused is said and queues nothing of the general group; the data log still goes.
    Identified(1, "2.01");
    form->Address = QStringLiteral("300");
    form->LoggingInterval = QStringLiteral("10");
    // The answers are used up in order: first the refused address, then the question about
    // clearing the log.
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Invalid device address for Communication, Address"));
    prompt.answer(UserPrompt::Answer::Yes);
    form->SendAllSettings();
    EXPECT_EQ(form->SettingsPath, QStringLiteral("Data Log"));
    // Only the data-log write and its read-back are queued; the refused address has kept back all
    // five general requests.
    ASSERT_EQ(form->PageQueue.size(), 2);
    EXPECT_TRUE(form->PageQueue[0].startsWith(QStringLiteral("01,10,05,00,00,25,4A")));

    Identified(0, "1.00");
    // U-max goes in the unit of the divider output the meter reported.
    form->F03Response(0xF200, {0, 0, 0, 0, 0, 2});
    form->Address = QStringLiteral("3");
    form->Password = QStringLiteral("0000");
    // No general block was read in this window, so these texts are filled by hand; a "1" is a
    // valid number for each of them.
    for (QString* text : {&form->Baudrate, &form->Imax, &form->Umax, &form->RO1MomentaryOnTime,
                          &form->RO2MomentaryOnTime, &form->BacklightTime, &form->AlarmDelay, &form->LowLimit,
                          &form->HighLimit, &form->VSensorInput, &form->VSensorOutput})
        *text = QStringLiteral("1");
    form->SendAllSettings();
    EXPECT_EQ(Frame()->calls.last(), QStringLiteral("Select General"));
    EXPECT_EQ(form->PageQueue.size(), 5);
}

TEST_F(Falko350FormTest, SettingsFileOfTheWindowsGroup)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Main (COM4,3).pmt"));
    // The other group's section holds a password in clear: the export blanks it as well.
    IniFile clear;
    clear.writeString(QStringLiteral("KM734"), QStringLiteral("Password"), QStringLiteral("1234"));
    ASSERT_TRUE(clear.saveAs(file));
    Identified(1, "2.01");
    Reply(0x0100, General380Block(42, 3));
    form->LoggingDestSet = QStringLiteral("\"0200: Voltage\"");
    // With true as the second argument the passwords are blanked in the file; elsewhere in these
    // tests false is passed.
    form->ExportSettings(file, true);
    // The frame is asked to put the page's edits into the model before the file is written, so
    // that unsaved typing is exported too.
    EXPECT_EQ(Frame()->calls.last(), QStringLiteral("PageToModel"));
    IniFile written(file);
    // The default "x" tells an entry that is present but empty from one that does not exist, which
    // would give "x".
    EXPECT_EQ(written.readString(QStringLiteral("Falko 380"), QStringLiteral("Password"), QStringLiteral("x")), QString());
    EXPECT_EQ(written.readString(QStringLiteral("KM734"), QStringLiteral("Password"), QStringLiteral("x")), QString());
    EXPECT_EQ(written.readString(QStringLiteral("Falko 380"), QStringLiteral("Address")), QStringLiteral("3"));

    // A copy of the settings part of the window only, taken by value, so the changes below do not
    // touch it.
    const Falko350Settings exported = *form;
    form->VMaxInput = QStringLiteral("1");
    form->LoggingDestSet.clear();
    form->Address = QStringLiteral("8");
    ASSERT_TRUE(form->ImportSettings(file));
    EXPECT_EQ(form->VMaxInput, exported.VMaxInput);
    EXPECT_EQ(form->LoggingDestSet, exported.LoggingDestSet);
    EXPECT_EQ(form->Address, QStringLiteral("8")) << "the address is never imported";
    EXPECT_EQ(form->Password, QStringLiteral("0042")) << "the empty password keeps the meter's";
    // After the import the frame is filled again from the model, or the page would go on showing
    // the values from before.
    EXPECT_EQ(Frame()->calls.last(), QStringLiteral("ModelToPage"));

    // A 360-group window reads the "KM734" section, which this file lacks: refused, unchanged.
    Identified(0, "1.00");
    form->Imax = QStringLiteral("50");
    EXPECT_FALSE(form->ImportSettings(file));
    EXPECT_EQ(form->Imax, QStringLiteral("50"));
}

TEST(Falko350Series, RegistrationCreatesTheFormWithItsFrame)
{
    // Declared before the device, so it is destroyed after it and can still answer while the
    // window is being closed.
    ScriptedPrompt prompt;
    const DeviceSeries series = Falko350DeviceSeries();
    EXPECT_EQ(series.Base, 14);
    EXPECT_EQ(series.LogItemCount, 2);
    // The series hands over a new object, which the unique_ptr deletes at the end of the test.
    std::unique_ptr<TFormDeviceLogic> device(series.CreateDevice(1));
    auto* form = qobject_cast<Form*>(device.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ModelIndex, 1);
    EXPECT_NE(qobject_cast<TFormFalko350*>(form->UIFrame), nullptr);
    EXPECT_EQ(form->LogTemplateBase, QStringLiteral("Mon_Falko350"));
    EXPECT_EQ(form->LogValues[lcRealTime].size(), 3);
    EXPECT_EQ(form->LogValues[lcEnergy].size(), 8);
    // The data log is off until an option block reports it, even for a window created for the 380
    // group.
    EXPECT_FALSE(form->HasDataLog);

    // The two flags follow the order of the log items: real time first, then energy.
    series.SetLogItems(form, {false, true});
    EXPECT_FALSE(form->DeviceLogItems.RealTime);
    EXPECT_TRUE(form->DeviceLogItems.Energy);
    series.SetSettingsAddress(form, QStringLiteral("12"));
    EXPECT_EQ(form->Address, QStringLiteral("12"));
    EXPECT_TRUE(series.IsSeriesDevice(form));
    // The device types are the base 14 plus the model index, so 14 is the 360 group and 15 the 380
    // group.
    EXPECT_TRUE(DeviceTypeAvailable(14));
    EXPECT_TRUE(DeviceTypeAvailable(15));
}

}  // namespace
