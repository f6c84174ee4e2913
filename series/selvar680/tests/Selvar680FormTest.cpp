/*
 * Checks how the window identifies its meter, which requests it makes for the page shown, how it
 * writes the clock, and how the series is registered and its real frame finds pages. Most tests
 * use a recording frame: identity replies go in, and requests are then taken from PageQueue for
 * one-shot reads, from TakePollRequest for the rotation and from IdentityReads for the settings.
 * Model, firmware, link and page decide what is asked for, so the tables pair these with the
 * expected reads. Tests of page reads call MarkIdentified first, because those reads wait for the
 * meter's identity.
 */
#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "foundation/DeviceTypes.h"
#include "foundation/glbMain.h"
#include "comm/ZyModbus.h"
#include "device/frmPModbus.h"
#include "series/selvar680/frmSelvar680.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/SeriesFormFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using F = TFormSelvar680Form;

// A submeter window with a recording frame, registered with a connection that polls.
class Selvar680FormTest : public SeriesFormFixture<F, SvRecordingFrame, SvShell> {
protected:
    void SetUp() override
    {
        // Set before Make, so that the new window's caption can begin with it, as in "Tenants
        // (COM4,3)".
        windowDescription = QStringLiteral("Tenants");
        Make(0);
    }

    // Makes a new window, which lets a table start each row afresh. The firmware is set directly
    // in the field, without an identity reply and the frame rebuild that goes with it; with a null
    // firmware the field is left as the form set it.
    void Make(int model, bool network = false, const char* firmware = nullptr)
    {
        MakeForm(model, network);
        if (firmware)
            form->FirmwareVersion = QString::fromLatin1(firmware);
    }

    // The next n cyclic requests (the page queue emptied first).
    QStringList Polls(int n)
    {
        // A poll with nothing to send adds an empty string, so the list has n entries and idle
        // turns stay visible in the comparison.
        QStringList requests;
        for (int i = 0; i < n; ++i) {
            QString request;
            form->TakePollRequest(request);
            requests << request;
        }
        return requests;
    }
};

// Polled requests as "start x count" with the address 03 in place.
QString Polled(const QStringList& requests)
{
    // Polled requests carry the window's own address 3, queued page requests 01. With the address
    // evened out, Brief can shorten both alike. Reads of coils and inputs stay spelled out, as in
    // 01,01,00,00,00,04.
    QStringList briefs;
    for (QString r : requests) {
        if (r.startsWith(QLatin1String("03,")))
            r.replace(0, 2, QStringLiteral("01"));
        briefs << Brief({r});
    }
    return briefs.join(u' ');
}

// --- creation ------------------------------------------------------------------------------------

TEST_F(Selvar680FormTest, CreationSetsUpLoggingAndTheUserChoice)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tenants (COM4,3)"));
    EXPECT_EQ(form->LogTemplateBase, QStringLiteral("Mon_Selvar680"));
    const int lengths[] = {29, 30, 12, 20, 8, 8};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(form->LogValues[c].size(), lengths[c]) << c;
    EXPECT_EQ(form->LogCounterIsCounter, QList<bool>(8, true));
    EXPECT_EQ(form->LogCounterState, QList<bool>(8, false));
    ASSERT_EQ(form->PulseInputColumns.size(), 8);
    EXPECT_EQ(form->PulseInputColumns[7], (TInputColumn{{}, {}, "1", {}, {}}));
    EXPECT_EQ(form->PulseInputRatios, QList<double>(8, 1.0));
    // Index -1 stands for no user. Wiring and number still start at 1, the same values that a
    // choice without a code gives.
    EXPECT_EQ(form->SelectedUser, -1);
    EXPECT_EQ(form->SelectedUserWiring, 1);
    EXPECT_EQ(form->SelectedUserNumber, 1);
    EXPECT_TRUE(form->UserChannelList.isEmpty());
}

TEST_F(Selvar680FormTest, UserChoiceReadsWiringAndNumberFromTheChannelCode)
{
    // The code is wiring x 100 + number: 302 gives wiring 3 and number 2. Code 0 falls back to 1
    // and 1, not to 0, while the index is kept as given, so an entry without a code remains the
    // chosen one.
    const struct {
        int index;
        int code;
        int wiring;
        int number;
    } rows[] = {
        {0, 107, 1, 7},
        {2, 302, 3, 2},
        {1, 205, 2, 5},
        {-1, 0, 1, 1},
        {3, 0, 1, 1},  // an entry without a code
    };
    for (const auto& row : rows) {
        form->SelectUser(row.index, row.code);
        EXPECT_EQ(form->SelectedUser, row.index) << row.code;
        EXPECT_EQ(form->SelectedUserWiring, row.wiring) << row.code;
        EXPECT_EQ(form->SelectedUserNumber, row.number) << row.code;
    }
}

// --- identification -----------------------------------------------------------------------------

TEST_F(Selvar680FormTest, ModelByCodeVariantAndFirmware)
{
    // For variant 1 the firmware picks the model: 2.01 and 2.04 are model 0, 2.05 and 2.07 model 1
    // without harmonics, 2.10 and 2.39 model 0 again, 2.40 model 1 without harmonics. The pairs
    // 2.04/2.05 and 2.39/2.40 pin two of the limits, so keep them when adding versions. Variant 2
    // is model 1 with harmonics, and -1 means not recognised.
    const struct {
        const char* code;
        char variant;
        const char* firmware;
        int model;
        bool noHarmonics;
    } rows[] = {
        {"HC", '1', "2.01", 0, false}, {"HC", '1', "2.04", 0, false}, {"HC", '1', "2.05", 1, true},
        {"HC", '1', "2.07", 1, true},  {"HC", '1', "2.10", 0, false}, {"HC", '1', "2.39", 0, false},
        {"HC", '1', "2.40", 1, true},  {"HC", '1', "2.00", -1, false}, {"HC", '2', "2.01", 1, false},
        {"HC", '2', "1.99", -1, false}, {"HC", '3', "2.10", -1, false}, {"HD", '1', "2.10", -1, false},
    };
    for (const auto& row : rows) {
        // One window takes the rows in turn, so a reply has to overwrite the model and NoHarmonics
        // left by the row before. The version text is kept even when the meter is not recognised.
        Reply(0xF000, SvIdentityBlock(row.code, row.variant, row.firmware));
        EXPECT_EQ(form->ReportedModelIndex, row.model) << row.code << row.variant << row.firmware;
        EXPECT_EQ(form->NoHarmonics, row.noHarmonics) << row.code << row.variant << row.firmware;
        EXPECT_EQ(form->FirmwareVersion, QString::fromLatin1(row.firmware));
    }
}

TEST_F(Selvar680FormTest, IdentityRebuildsOnceAndQueuesTheSettingsReads)
{
    // The four settings ranges read after an identity; several pages ask for some of them again
    // when they are shown.
    const QString followUps = "0800x15 083Fx74 0831x6 080Fx28";
    Reply(0xF000, SvIdentityBlock("HC", '2', "2.60"));
    EXPECT_EQ(shell.adopted, QList<int>{1}) << "the first identity of a window rebuilds its frame";
    EXPECT_EQ(form->ModelIndex, 1);
    EXPECT_FALSE(form->RebuildUIPending);
    EXPECT_EQ(Brief(form->IdentityReads()), followUps);
    EXPECT_TRUE(form->IdentityText.startsWith(QLatin1String("HCx2ABCD2.60")));

    // The same identity again: no rebuild, the reads again.
    form->LogQueue.clear();
    Reply(0xF000, SvIdentityBlock("HC", '2', "2.60"));
    EXPECT_EQ(shell.adopted, QList<int>{1});
    EXPECT_EQ(Brief(form->IdentityReads()), followUps);

    // Another firmware of the same model rebuilds; a block of 26 registers changes nothing.
    Reply(0xF000, SvIdentityBlock("HC", '2', "2.61"));
    // The list gains an entry with each rebuild. A new version counts although the model stays 1,
    // since pages choose their reads by firmware too.
    EXPECT_EQ(shell.adopted, (QList<int>{1, 1}));
    // Emptied so that the check below can show that the short block queues no reads.
    form->LogQueue.clear();
    // A whole identity is 27 registers, the length the probe asks for. With 26 the reply still
    // goes to the frame, but its variant and its version 2.10 are not taken over.
    Reply(0xF000, SvIdentityBlock("HC", '1', "2.10").mid(0, 26));
    EXPECT_EQ(form->FirmwareVersion, QStringLiteral("2.61"));
    EXPECT_EQ(form->ReportedModelIndex, 1);
    EXPECT_TRUE(form->LogQueue.isEmpty());
    EXPECT_EQ(Frame()->calls.last(), QStringLiteral("Registers f000 26")) << "still shown";
}

TEST_F(Selvar680FormTest, UnknownMeterIsMarkedToldOnceAndProbedAgain)
{
    // Register 0 holds the two letters, register 1 a byte and then the variant: "x2" in the
    // identity text above, here 0x01 and 0x39 = '9'. The message therefore reads HC9.
    QList<uint16_t> unknown = SvIdentityBlock("HC", '9', "2.10");
    unknown[1] = 0x0139;  // a control character is left out of the message
    ExpectUnknownMeterMarked(0xF000, unknown, QStringLiteral("Unknown device type 'HC9'"));

    // The probe reads 0x1B = 27 registers from 0xF000. Version 1.50 is older than those recognised
    // for variant 1, so this reply leaves the meter unknown.
    ExpectProbedAgainWhileUnknown(QStringLiteral("03,03,F0,00,00,1B"), 0xF000, SvIdentityBlock("HC", '1', "1.50"));
    ExpectNoLogSampleWhileUnknown();

    // A recognised meter lifts the mark and brings the frame back.
    ExpectKnownMeterLiftsTheMark(0xF000, SvIdentityBlock("HC", '1', "2.10"));
    // These are the same four settings reads that follow a first identity.
    EXPECT_EQ(form->IdentityReads().size(), 4);
}

TEST_F(Selvar680FormTest, UnknownMeterMessageWithoutCaptionParenthesis)
{
    // With no "(COM4,3)" part in the title the box has an empty caption, but the message must
    // still appear.
    form->setWindowTitle(QStringLiteral("Tenants"));
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Unknown device type 'ZZx1'"));
    form->F03Response(0xF000, SvIdentityBlock("ZZ", '1', "2.10"));
    QCoreApplication::processEvents();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].caption, QString());
}

// --- polling --------------------------------------------------------------------------------------

TEST_F(Selvar680FormTest, OneShotReadsOfEachPage)
{
    MarkIdentified();
    // After the three registers at 0x4100 come ten blocks that step by 92 registers. Those read
    // with 93 run one register into the next block: 0x4103 + 92 = 0x415F, where the following read
    // starts. Neighbouring blocks thus differ in length.
    const QString holidays = "4100x3 4103x93 415Fx92 41BBx93 4217x92 4273x93 42CFx92 432Bx93 4387x92 43E3x93 "
                             "443Fx92 FB00x100 FB64x50";
    // Rows that differ in firmware or link alone show what depends on them. General settings gain
    // 0x08AF between 2.05 and 2.10 and 0x083A by 2.60. The second network page reads 73 instead of
    // 63 registers at 0x0261 from 2.20 on. The read addressed to fe appears on a network link
    // only, and 0x02B0 there with 2.60.
    const struct {
        int page;
        const char* firmware;
        bool network;
        QString reads;
    } rows[] = {
        {F::PageRealTime, "2.10", false, "083Fx74 0831x6"},
        {F::PageDIRO, "2.10", false, "080Fx28"},
        {F::PageEnergy, "2.10", false, "083Fx74"},
        {F::PageDemand, "2.10", false, "083Fx74 0831x6"},
        {F::PageHarmonics, "2.10", false, "083Fx74"},
        {F::PageSOELog, "2.10", false, ""},
        {F::PageAlarmLog, "2.10", false, ""},
        {F::PageSystemEventLog, "2.10", false, ""},
        {F::PageDataLog, "2.10", false, "0831x6 080Fx28 1300x2 1302x117 13C0x2 13C2x117 1480x2 1482x117"},
        {F::PageDeviceInfo, "2.10", false, "F000x27 F040x16"},
        {F::PageGeneralSettings, "2.05", false, "0800x15 0831x6 0887x1"},
        {F::PageGeneralSettings, "2.10", false, "0800x15 0831x6 0887x1 08AFx1"},
        {F::PageGeneralSettings, "2.60", false, "0800x15 0831x6 0887x1 08AFx1 083Ax1"},
        {F::PageUserAndCTSettings, "2.10", false, "083Fx74 0889x18"},
        {F::PageDIROEventSettings, "2.10", false, "080Fx28 082Dx4"},
        {F::PageAlarmSettings, "2.10", false, "082Bx2 105Bx50"},
        {F::PageNetModule, "2.10", false, "0102x13"},
        {F::PageNetModule, "2.10", true, "0102x13 fe,03,f0,60,00,03"},
        {F::PageNetModule, "2.60", true, "0102x13 fe,03,f0,60,00,03 02B0x2"},
        {F::PageNetModule2, "2.19", false, "0200x15 020Fx7 0216x75 0261x63"},
        {F::PageNetModule2, "2.20", false, "0200x15 020Fx7 0216x75 0261x73"},
        {F::PageDataLog1Settings, "2.10", false, "3C00x12 1300x2 1302x117 13B2x8"},
        {F::PageDataLog2Settings, "2.10", false, "3D00x12 1300x2 13C0x2 13C2x117 1472x8"},
        {F::PageDataLog3Settings, "2.10", false, "3E00x12 1300x2 13C0x2 1480x2 1482x117 1532x8"},
        {F::PageTOUSettings, "2.10", false, "1090x15 10B0x84 1104x85 1158x84 11ACx85 1200x42 122Ax90 4000x24"},
        {F::PageTenYearHoliday, "2.10", false, holidays},
        {F::PagePulseInput, "2.10", false, "080Fx28"},
    };
    for (const auto& row : rows) {
        Make(0, row.network, row.firmware);
        ShowPage(row.page);
        // PageActivated queues the reads of the page shown at that moment, so ShowPage has to come
        // first. It returns true when the connection is polling.
        ASSERT_TRUE(form->PageActivated());
        EXPECT_EQ(Brief(form->PageQueue), row.reads) << row.page << " " << row.firmware;
    }

    // Not polling: nothing queued; without a frame the page index is -1.
    connection->Started = false;
    // The queue still holds the reads of the last row; emptied, it shows that PageActivated adds
    // none while the connection is stopped.
    form->PageQueue.clear();
    EXPECT_FALSE(form->PageActivated());
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_TRUE(form->PageReads(-1).isEmpty());
}

TEST_F(Selvar680FormTest, RotationsOfThePages)
{
    MarkIdentified();
    // Where a rotation is to show its wrap, the row takes more polls than it has steps: real time
    // has five blocks, so the sixth poll is 0x2000 again. Model 1 adds 0x2B38 and 0x2B00 to the
    // energy blocks. The third step of the device information page depends on firmware: 2.05 reads
    // 0x1054 once more, 2.10 reads 0x08B0. Some blocks run two registers into the next, such as 74
    // from 0x2D87, although 0x2DCF is 72 further.
    const struct {
        int page;
        int model;
        const char* firmware;
        int polls;
        QString requests;
    } rows[] = {
        {F::PageRealTime, 0, "2.10", 6, "2000x66 2100x72 2148x74 2190x72 21D8x60 2000x66"},
        {F::PageDIRO, 0, "2.10", 4, "01,01,00,00,00,04 01,02,00,00,00,08 3A00x32 01,01,00,00,00,04"},
        {F::PageEnergy, 0, "2.10", 12,
         "2500x56 2600x40 2628x62 2664x60 26A0x62 26DCx60 2900x40 2928x62 2964x60 29A0x62 29DCx60 2500x56"},
        {F::PageEnergy, 1, "2.10", 14,
         "2500x56 2600x40 2628x62 2664x60 26A0x62 26DCx60 2900x40 2928x62 2964x60 29A0x62 29DCx60 2B38x56 "
         "2B00x58 2500x56"},
        {F::PageDemand, 1, "2.10", 15,
         "2D00x63 2D3Fx72 2D87x74 2DCFx72 2E17x74 2E5Fx72 2EA7x74 2EEFx72 2F37x74 2F7Fx72 2FC7x74 300Fx54 "
         "3045x56 307Bx54 2D00x63"},
        {F::PageHarmonics, 1, "2.10", 9,
         "3200x108 32A0x54 3300x93 335Dx94 33BAx93 3417x94 3474x93 34D1x99 3200x108"},
        {F::PageSystemEventLog, 0, "2.10", 3, "3807x1 3807x1 3807x1"},
        {F::PageDataLog, 0, "2.10", 5, "3B00x4 3C00x12 3D00x12 3E00x12 3B00x4"},
        {F::PageDeviceInfo, 0, "2.05", 5, "1054x7 1050x4 1054x7 1054x7 1050x4"},
        {F::PageDeviceInfo, 0, "2.10", 4, "1054x7 1050x4 08B0x1 1054x7"},
        {F::PageGeneralSettings, 0, "2.10", 2, " "},
        {F::PagePulseInput, 0, "2.10", 1, ""},
    };
    for (const auto& row : rows) {
        Make(row.model, false, row.firmware);
        ShowPage(row.page);
        // Idle polls join as empty strings: two of them give the single space expected for general
        // settings, one gives the empty text of pulse inputs.
        EXPECT_EQ(Polled(Polls(row.polls)), row.requests) << row.page << " model " << row.model;
    }
}

TEST_F(Selvar680FormTest, PageSwitchRestartsTheRotationAndPagesWithoutReadsKeepTheStep)
{
    MarkIdentified();
    // Three polls move the rotation on, so that 0x2000 at the end shows a restart and not a
    // rotation that never moved.
    ShowPage(F::PageRealTime);
    Polls(3);
    ShowPage(F::PageGeneralSettings);
    EXPECT_EQ(Polls(1), QStringList{QString()});
    EXPECT_EQ(form->PollStep, 0);
    ShowPage(F::PageRealTime);
    EXPECT_EQ(Polled(Polls(1)), QStringLiteral("2000x66"));
    // Without a frame nothing is polled, but a clock write still goes out.
    form->FreeDeviceUI();
    EXPECT_EQ(Polls(1), QStringList{QString()});
    form->ClockSyncPending = true;
    // Only the head of the write is compared, address 3, seven registers from 0x1054 and 14 bytes,
    // since the time behind it comes from the running clock.
    EXPECT_TRUE(Polls(1)[0].startsWith(QLatin1String("03,10,10,54,00,07,0E")));
}

TEST_F(Selvar680FormTest, LogPagesReadTheirTwentyEntriesAfterAPendingClockWrite)
{
    MarkIdentified();
    // A fixed clock makes the write predictable: 2024-03-05 14:07:09 goes out as 0x18, 3, 5, 0x0E,
    // 7, 9 and then 2 for Tuesday.
    form->Clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
    ShowPage(F::PageSOELog);
    form->ClockSyncPending = true;
    // The pending write goes first and uses up this poll, so the log's requests are not queued
    // until the next one.
    EXPECT_EQ(Polls(1), QStringList{"03,10,10,54,00,07,0E,00,18,00,03,00,05,00,0E,00,07,00,09,00,02"});
    EXPECT_FALSE(form->ClockSyncPending);
    EXPECT_TRUE(form->PageQueue.isEmpty());

    EXPECT_EQ(Polls(1), QStringList{QString()}) << "the cycle is queued, not polled";
    // Twenty entries of two requests: write the entry number to the index register, then read the
    // record. A pair must keep this order, because the write selects the entry that the read
    // returns. The index register is the last of the record, 0x3900 + 0x0B - 1 = 0x390A, so the
    // reply carries it too. Request 38 is the twentieth write, 0x14 = 20.
    ASSERT_EQ(form->PageQueue.size(), 40);
    EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,10,39,0A,00,01,02,00,01"));
    EXPECT_EQ(form->PageQueue[1], QStringLiteral("01,03,39,00,00,0B"));
    EXPECT_EQ(form->PageQueue[38], QStringLiteral("01,10,39,0A,00,01,02,00,14"));

    form->PageQueue.clear();
    ShowPage(F::PageAlarmLog);
    Polls(1);
    ASSERT_EQ(form->PageQueue.size(), 40);
    EXPECT_EQ(form->PageQueue[2], QStringLiteral("01,10,37,0B,00,01,02,00,02"));
    // Alarm records are one register longer: 12 from 0x3700, with the index register at 0x370B.
    EXPECT_EQ(form->PageQueue[3], QStringLiteral("01,03,37,00,00,0C"));
}

// The meter keeps two digits of the year: a time of 2000..2099 goes out as year - 2000; any
// other would be read back as this century's and is refused, naming the clock.
TEST_F(Selvar680FormTest, ClockWriteCarriesTheYearOfTheCenturyAndRefusesOtherCenturies)
{
    // The accepted range is tried at both ends and just outside them. 2099 goes out as 0x63 = 99,
    // while the two digits of 2100 would be 00, the same as for 2000. The seventh word is the
    // weekday counted from Monday = 1: 2000-01-01, a Saturday, gives 6.
    const struct {
        QDateTime time;
        const char* request;  // nullptr: refused
    } rows[] = {
        {QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)),
         "01,10,10,54,00,07,0E,00,00,00,01,00,01,00,00,00,00,00,00,00,06"},
        {QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)),
         "01,10,10,54,00,07,0E,00,63,00,0C,00,1F,00,17,00,3B,00,3B,00,04"},
        {QDateTime(QDate(2100, 1, 1), QTime(0, 0, 0)), nullptr},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), nullptr},
        {QDateTime(QDate(1970, 1, 1), QTime(0, 0, 5)), nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.time.toString(Qt::ISODate).toStdString());
        if (row.request) {
            EXPECT_EQ(F::ClockWriteRequest(row.time), QString::fromLatin1(row.request));
            continue;
        }
        // A refusal is an exception, so a call that returns at all is a failure. The message names
        // the date in ISO form and leaves out the time.
        try {
            F::ClockWriteRequest(row.time);
            ADD_FAILURE() << "built";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("'%1' is not a valid date for the device clock")
                                           .arg(row.time.date().toString(Qt::ISODate)));
        }
    }
}

// A computer clock the meter cannot hold (a machine started without a set clock) is not sent:
// the program's nightly correction is reported as a refused one is, "Use PC Time" with a box,
// once; polling goes on.
TEST_F(Selvar680FormTest, AComputerClockOfAnotherCenturyIsNotSentAndPollingGoesOn)
{
    MarkIdentified();
    const QString reason =
        QStringLiteral("'1970-01-01' is not a valid date for the device clock; the clock was not set.");
    // Where the refusal is told depends on who asked and on whether the program runs unattended.
    // The nightly correction of an unattended program leaves a notice, the other cases open a box,
    // even the user's own request under /L. Which pass takes the write makes no difference to
    // this.
    const struct {
        const char* name;
        bool nightly;  // else the user's "Use PC Time"
        bool logPass;  // taken by the logging pass, else by the cyclic poll
        bool unattended;
        bool box;  // else the window's notice
    } rows[] = {
        {"nightly, logging pass, /L", true, true, true, false},
        {"nightly, cyclic poll, /L", true, false, true, false},
        {"nightly, attended", true, true, false, true},
        {"Use PC Time", false, false, false, true},
        {"Use PC Time, /L", false, false, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Make(0);
        shell.unattended = row.unattended;
        shell.notices.clear();
        form->Clock = [] { return QDateTime(QDate(1970, 1, 1), QTime(0, 0, 5)); };
        form->LinkState = lsNormal;
        ShowPage(F::PageRealTime);
        if (row.nightly)
            form->QueueClockSync();
        else
            form->QueueUserClockWrite();

        // The prompt keeps its records from row to row, so the boxes of this row are counted from
        // here.
        const qsizetype boxesBefore = prompt.records().size();
        QString request;
        // Either pass has to drop the refused write, or it would stay pending and come up again at
        // later turns. The cyclic poll spends its turn on it and yields an empty request.
        if (row.logPass)
            EXPECT_FALSE(form->TakeLogRequest(request)) << request.toStdString();
        else
            EXPECT_EQ(Polls(1), QStringList{QString()});
        EXPECT_TRUE(request.isEmpty());
        EXPECT_FALSE(form->ClockSyncPending);
        // The refused write has not moved the rotation: the next poll is the first real-time
        // block. None of the three may be a write to 0x1054.
        const QStringList after = Polls(3);
        EXPECT_EQ(Polled(after.mid(0, 1)), QStringLiteral("2000x66")) << "polling goes on";
        for (const QString& sent : after)
            EXPECT_FALSE(sent.contains(QLatin1String(",10,10,54,"))) << sent.toStdString();

        const QString told = row.nightly ? QStringLiteral("Clock correction: ") + reason : reason;
        if (row.box)
            prompt.answer(UserPrompt::Answer::Ok, told);
        // The box or notice comes from the event loop and not from the pass that refused the
        // write. That is why the polls above run without a box, and why its answer can be scripted
        // this late.
        QCoreApplication::processEvents();
        ASSERT_EQ(prompt.records().size() - boxesBefore, row.box ? 1 : 0);
        if (row.box) {
            EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
            EXPECT_TRUE(shell.notices.isEmpty());
        } else {
            // Comparing the whole map shows that there is one notice and no more. Its key holds
            // the device's id and its text starts with the window's title, so it can be traced to
            // its meter.
            EXPECT_EQ(shell.notices,
                      (QMap<QString, QString>{{QStringLiteral("meter/%1/clock-correction").arg(form->DeviceId()),
                                               form->windowTitle() + QStringLiteral(": ") + told}}));
        }
    }
    shell.unattended = false;
}

TEST_F(Selvar680FormTest, PollingStartQueuesTheProbeAndStopEndsTheReaders)
{
    ShowPage(F::PageDIRO);
    // Set running by hand, so that PollingStopped has readers to stop.
    for (TDataLogReader& reader : form->DataLogReaders)
        reader.Stopped = false;
    ASSERT_TRUE(form->PollingStarted());
    // A start notes that a probe is owed and does not put it in LogQueue, so both have to be
    // checked, here and after the stop.
    EXPECT_TRUE(form->ProbeOwed() && form->LogQueue.isEmpty());
    EXPECT_TRUE(form->PageQueue.isEmpty()) << "the page's reads wait for the meter's identity";
    // Shows that a stop drops a clock write not yet sent, so that it cannot go out with an old
    // request at a later start.
    form->ClockSyncPending = true;
    form->PollingStopped();
    EXPECT_TRUE(form->LogQueue.isEmpty() && !form->ProbeOwed());
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_FALSE(form->ClockSyncPending);
    for (const TDataLogReader& reader : form->DataLogReaders)
        EXPECT_TRUE(reader.Stopped);
}

// --- registration and frame -----------------------------------------------------------------------

TEST(Selvar680Series, LoggingItemsFollowTheSettingsFileOrderAndTheUsersTakeTheirs)
{
    const DeviceSeries* series = DeviceSeriesOf(16);
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->Base, 16);
    EXPECT_EQ(series->LogItemCount, 8);
    // SetLogItems takes its flags by position, in the order listed below. A changed order would
    // switch other items than the ones meant, without an error.
    F form(nullptr, 0, SvRecordingFrameClass());
    // RealTime, Demand, THD, Harmonics, Energy, PulseInput, Counter, EnergyTOU.
    series->SetLogItems(&form, {true, false, true, false, true, true, false, true});
    EXPECT_TRUE(form.DeviceLogItems.RealTime);
    EXPECT_FALSE(form.DeviceLogItems.Demand);
    EXPECT_TRUE(form.DeviceLogItems.THD);
    EXPECT_TRUE(form.DeviceLogItems.Energy);
    EXPECT_TRUE(form.DeviceLogItems.PulseInput);
    EXPECT_FALSE(form.DeviceLogItems.Counter);
    EXPECT_TRUE(form.DeviceLogItems.EnergyTOU);
    TLogItems perUser;
    // PulseInput is on for the device but left out here, so the comparison fails if the users'
    // items are a plain copy of the device's.
    perUser.RealTime = perUser.THD = perUser.Energy = perUser.EnergyTOU = true;
    EXPECT_EQ(form.UserLogItems, perUser) << "pulse inputs and counters are the device's alone";

    // A restored window writes its address into its device-settings file.
    series->SetSettingsAddress(&form, QStringLiteral("12"));
    EXPECT_EQ(form.Settings.DeviceAddressText, QStringLiteral("12"));

    EXPECT_TRUE(series->IsSeriesDevice(&form));
    // NoHarmonics is what identification sets for variant 1 with firmware 2.05 or 2.40. It alone
    // changes the adopted description here; without it the text is empty.
    form.NoHarmonics = true;
    EXPECT_EQ(series->AdoptedDescription(&form), QStringLiteral("Selvar 683"));
    form.NoHarmonics = false;
    EXPECT_EQ(series->AdoptedDescription(&form), QString());
}

TEST(Selvar680Series, FrameShowsThePageOfEachTreeNode)
{
    // Declared before the window, so that it is destroyed after it.
    SvShell shell;
    std::unique_ptr<TFormDeviceLogic> form(DeviceSeriesOf(17)->CreateDevice(1));
    // This window has the real frame with its trees, where the fixture's tests use a recording
    // one.
    auto* frame = qobject_cast<TFormSelvar680*>(form->UIFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->TreeViewData->topLevelItemCount(), 10);
    EXPECT_EQ(frame->TreeViewSettings->topLevelItemCount(), 2);
    for (int page = 0; page < F::PageCount; ++page) {
        // Pages 0 to 9 are in the data tree, the others in the settings tree. The loop goes from
        // page to path to node and back to the page, so indexes, paths and tree nodes have to be
        // changed together.
        QTreeWidget* tree = page < 10 ? frame->TreeViewData : frame->TreeViewSettings;
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, TFormSelvar680::PagePath(page));
        ASSERT_NE(node, nullptr) << page;
        EXPECT_EQ(frame->PageOfNode(node), page);
        frame->ShowPage(page);
        ASSERT_NE(frame->CurrentPage.data(), nullptr);
        EXPECT_EQ(frame->PageIndex, page);
        EXPECT_EQ(frame->ShownPageClass(), TFormSelvar680::PageClassName(page, 1));
    }
    EXPECT_EQ(TFormSelvar680::PagePath(12), QStringLiteral("Power Meter > DI, RO and Event"));
    // The model picks the class for some pages: page 0 has one for each model, while page 21 keeps
    // its Sv680 class under model 1. Index 22 is past the last page and gives an empty name.
    EXPECT_EQ(TFormSelvar680::PageClassName(0, 1), QStringLiteral("TFrameSv687_Base"));
    EXPECT_EQ(TFormSelvar680::PageClassName(0, 0), QStringLiteral("TFrameSv680_Base"));
    EXPECT_EQ(TFormSelvar680::PageClassName(3, 1), QStringLiteral("TFrameSv687_Demand"));
    EXPECT_EQ(TFormSelvar680::PageClassName(21, 1), QStringLiteral("TFrameSv680_PulseInputSettings"));
    EXPECT_EQ(TFormSelvar680::PageClassName(22, 0), QString());
}

} // namespace
