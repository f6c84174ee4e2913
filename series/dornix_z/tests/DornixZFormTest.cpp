/*
 * Checks the Dornix-Z form without its pages: which requests it sends and in what order, and what
 * it takes from the replies. Requests are hex text, a leading "00" standing for the device address
 * that is put in when the request goes out (0x1C here, the 28 of the caption). Next() gives the
 * request that would go out, then Reply, ResponseFailed or AfterResponse ends the exchange. An
 * unidentified meter is probed first; MarkIdentified skips that, so tests of the queues call it at
 * the start. Later tests cover identity, ratios, the address change and the password gate.
 */
#include "DornixZTestSupport.h"

#include "foundation/DeviceTypes.h"
#include "comm/ZyModbusTcp.h"
#include "device/frmPModbus.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>

#include <gtest/gtest.h>

#include <memory>

namespace {

using F = TFormDornixZForm;
using Answer = UserPrompt::Answer;

// Adds a way to run several exchanges in a row to the common fixture.
class DornixZFormTest : public DornixZFixture {
protected:
    // Ends each request as answered without delivering any data, so the queues move on while the
    // form's values stay as they are. When nothing is due the entry is an empty string, so the
    // result has n entries in any case.
    QStringList Take(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i) {
            out << Next();
            form->AfterResponse();
        }
        return out;
    }
};

// --- creation and requests ----------------------------------------------------------------------

// A new window knows no ratios: what they scale waits for the meter's.
TEST_F(DornixZFormTest, CreationStartsWithoutRatiosAndTheSeriesCaptionGoesAtFirstFormatting)
{
    // Built apart from the fixture's form, which has a caption and an address already. The
    // fixture's form is checked at the end for contrast.
    F fresh(nullptr, 2);
    fresh.FormCreate();
    EXPECT_FALSE(fresh.RatiosReported());
    EXPECT_TRUE(std::isnan(fresh.PTRatio));
    EXPECT_TRUE(std::isnan(fresh.CTRatio));
    EXPECT_EQ(fresh.FormatVoltage(2300), QString());
    EXPECT_EQ(fresh.FormatCurrent(5000), QString());
    // 0x4366 and 0 are the two words of the float 230.0, a valid voltage; it stays blank just
    // because no ratio is known.
    EXPECT_EQ(fresh.FormatScaledFloatVoltage(0x4366, 0), QString());
    EXPECT_EQ(fresh.FormatFrequency(5000), QStringLiteral("50.00 Hz")) << "no ratio scales it";
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("(Dornix-Z Series)"));
    fresh.Description = QStringLiteral("Feeder");
    fresh.DeviceAddress = 9;
    // The series caption gives way to the description and address. The fixture's form shows its
    // address the same way, 28 for 0x1C.
    EXPECT_EQ(fresh.FormatDeviceCaption(fresh.windowTitle()), QStringLiteral("Feeder (9)"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Main (COM4,28)"));
    EXPECT_EQ(form->ModelNumber, 4);
    EXPECT_EQ(form->ModelIndex, 3);
}

TEST_F(DornixZFormTest, PollingStartReadsIdentityAndGeneralSettingsFirstWithTheDeviceAddress)
{
    form->PageId = F::PageGeneralSettings;
    EXPECT_TRUE(form->PollingStarted());
    // The probe is owed, not queued, so an empty queue does not mean that nothing will be sent.
    EXPECT_TRUE(form->ProbeOwed() && form->LogQueue.isEmpty());
    EXPECT_TRUE(form->PageQueue.isEmpty()) << "the page's reads wait for the meter's identity";
    // The identity's answer brings the general settings read, ahead of the page's reads.
    EXPECT_EQ(Next(), "1C,03,04,00,00,0A");
    Reply(0x0400, ZIdentityBlock("BDZ5"));
    EXPECT_EQ(form->IdentityReads(), QStringList({"00,03,10,00,00,13"}));
    // The general settings read is listed twice: once for the identification, and once more for
    // the page, which shows those same settings. They are separate entries and both go out.
    EXPECT_EQ(form->PageQueue, QStringList({"00,03,10,00,00,13", "00,03,10,1A,00,03"}));
    EXPECT_EQ(Take(4), QStringList({"1C,03,10,00,00,13", "1C,03,10,00,00,13", "1C,03,10,1A,00,03", ""}));
    // Only requests that went out are counted.
    EXPECT_EQ(form->SentCount, 4);
}

TEST_F(DornixZFormTest, AMeterSilentAtFirstGetsItsGeneralSettingsReadWhenItAnswers)
{
    EXPECT_TRUE(form->PollingStarted());
    // One attempt and three retries, all without an answer; after the fourth the form rests
    // instead of probing on.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Next(), "1C,03,04,00,00,0A");
        form->ResponseFailed(true);
        form->AfterResponse();
    }
    ASSERT_TRUE(form->Resting());
    EXPECT_TRUE(form->LogQueue.isEmpty());

    // The identity block shown on the meter-info page is no identification: it brings nothing.
    form->PageQueue << F::IdentityRead;
    connection->ModbusRtu->setQueryTimeout(0);  // the probe is due at once
    // The probe at rest is answered: the identification's reads follow.
    EXPECT_EQ(Next(), "1C,03,04,00,00,0A");
    Reply(0x0400, ZIdentityBlock("BDZ5"));
    EXPECT_FALSE(form->Resting());
    EXPECT_EQ(form->IdentityReads(), QStringList({F::GeneralSettingsRead}));
    EXPECT_EQ(Next(), "1C,03,10,00,00,13");
    // The password is 1234, and the CT ratio is 200 / 5 = 40, the 5 coming from the identity
    // "BDZ5".
    Reply(0x1000, ZGeneralBlock(1234, 28, 0, 1000, 1000, 200));
    EXPECT_DOUBLE_EQ(form->CTRatio, 40.0);
    EXPECT_EQ(form->MeterPassword, QStringLiteral("1234"));
    // Now the page's own identity read goes out. Its answer must not start the identification
    // again, hence the empty queue below.
    EXPECT_EQ(Next(), "1C,03,04,00,00,0A");
    Reply(0x0400, ZIdentityBlock("BDZ5"));
    EXPECT_TRUE(form->LogQueue.isEmpty());
}

TEST_F(DornixZFormTest, NothingGoesOutWhileTheMeterSwitchesToItsNewAddress)
{
    MarkIdentified();
    form->PageId = 43;
    form->NewAddress = 7;
    // The acknowledged write covers the general settings with a new address pending, which starts
    // the pause. Requests sent during it would reach a meter that is between two addresses.
    form->F10Response(0x1000, 19);
    form->AfterResponse();
    ASSERT_TRUE(form->HoldingRequests());
    // A page shown and a trend plan queue straight onto the page queue.
    form->PageId = F::PageOtherSettings;
    EXPECT_TRUE(form->PageActivated());
    form->PageQueue << QStringLiteral("00,03,29,72,00,06");
    // Both requests are queued by now, yet nothing goes out and nothing is counted.
    EXPECT_EQ(Next(), QString());
    EXPECT_EQ(form->SentCount, 0);
    form->ReleaseHeldRequests();
    // The page's first read goes out with address 7: the address is filled in on sending, so
    // requests queued before the release are still right.
    EXPECT_EQ(Next(), "07,03,10,15,00,01");
}

TEST_F(DornixZFormTest, OneShotReadsPerPageId)
{
    MarkIdentified();
    // The reads expected in the page queue when each page opens. Page 0 has none, yet
    // PageActivated still returns true; false is kept for the case that polling is ending.
    struct Row {
        int pageId;
        QStringList reads;
    } rows[] = {
        {0, {}},
        {42, {"00,03,05,2D,00,03"}},
        {44, {"00,03,10,09,00,16"}},
        {45, {"00,03,10,13,00,07", "00,03,10,40,00,02"}},
        {46, {"00,03,10,28,00,14", "00,03,10,3E,00,02"}},
        {47, {"00,03,10,86,00,4B", "00,03,10,D1,00,4C", "00,03,11,1C,00,4B", "00,03,11,67,00,4C"}},
        {48, {"00,03,10,1D,00,08", "00,03,10,3D,00,01", "00,03,14,F0,00,50", "00,03,10,25,00,01"}},
        {49, {"00,03,32,A8,00,16"}},
        {50, {"00,03,10,15,00,01", "00,03,10,27,00,02"}},
    };
    for (const Row& row : rows) {
        // PageActivated appends to the queue, so it is emptied to keep one page's reads out of the
        // next comparison.
        form->PageQueue.clear();
        form->PageId = row.pageId;
        EXPECT_TRUE(form->PageActivated()) << row.pageId;
        EXPECT_EQ(form->PageQueue, row.reads) << row.pageId;
    }
    connection->Stopping = true;  // the connection is stopping: nothing queued
    form->PageQueue.clear();
    form->PageId = 42;
    EXPECT_FALSE(form->PageActivated());
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixZFormTest, CyclicReadsRotateAndRestartOnAPageChangeOrAPageQueueRequest)
{
    MarkIdentified();
    form->PageId = 31;
    // Page 31 has five cyclic reads, so the sixth request is the first again.
    EXPECT_EQ(Take(6), QStringList({"1C,03,43,44,00,06", "1C,03,43,4A,00,5B", "1C,03,43,A5,00,54",
                                    "1C,03,43,F9,00,5B", "1C,03,44,54,00,54", "1C,03,43,44,00,06"}));
    // The new page starts at its own first read, although the rotation was past the start on the
    // page before.
    form->PageId = 2;
    EXPECT_EQ(Take(2), QStringList({"1C,03,41,1E,00,06", "1C,03,41,24,00,6C"}));
    // The queued read goes ahead of the cycle, and the cycle then begins again at 0x411E instead
    // of going on where it stopped.
    form->PageQueue << "00,03,10,15,00,01";
    EXPECT_EQ(Take(2), QStringList({"1C,03,10,15,00,01", "1C,03,41,1E,00,06"}));
    form->PageId = 36;  // nine requests
    // Ten turns for nine requests: index 8 is the last of the round and index 9 the first again.
    QStringList frozen = Take(10);
    EXPECT_EQ(frozen.first(), "1C,03,33,AC,00,06");
    EXPECT_EQ(frozen[8], "1C,03,33,56,00,08");
    EXPECT_EQ(frozen[9], "1C,03,33,AC,00,06");
    // These pages have no cyclic reads, so with an empty page queue there is nothing to send.
    for (int settingsPage : {43, 50, 51, -1}) {
        form->PageId = settingsPage;
        EXPECT_EQ(Next(), QString()) << settingsPage;
    }
    // Page 1 reads bits instead of registers: function 01 for the two coils, 02 for the four
    // inputs.
    form->PageId = 1;  // coils and inputs
    EXPECT_EQ(Take(2), QStringList({"1C,01,00,00,00,02", "1C,02,00,00,00,04"}));
}

TEST_F(DornixZFormTest, TheClockWriteCarriesWholeSecondsOfTheTimeItIsTaken)
{
    MarkIdentified();
    form->PageId = 0;
    // Just a flag, not a queued text: the request is built when it is sent, so the time in it is
    // not old from waiting in the queue.
    form->ClockSyncPending = true;
    form->PageQueue << "00,03,10,15,00,01";
    EXPECT_EQ(Next(), "1C,03,10,15,00,01");  // the page queue goes first
    // Six registers, 0x0C bytes: 07EA is 2026, followed by month 3, day 4 and 05:06:07. The flag
    // is cleared with the sending, and the page's cyclic read follows.
    EXPECT_EQ(Next(), "1C,10,10,80,00,06,0C,07,EA,00,03,00,04,00,05,00,06,00,07");
    EXPECT_FALSE(form->ClockSyncPending);
    EXPECT_EQ(Next(), "1C,03,40,00,00,42");
}

TEST_F(DornixZFormTest, ABroadcastMarkTravelsWithItsOwnRequestOnly)
{
    MarkIdentified();
    // "Reset Demands" queued first, then "Synchronize Demand": only the sync goes to address 0.
    form->PageQueue << "00,10,10,16,00,01,02,00,01";
    // The queue holds plain text, in which "00" normally stands for the device address. The mark
    // kept beside it is what lets this request go out to address 0.
    form->QueueBroadcast(QStringLiteral("Readings > Digital I/O"), "00,10,80,00,00,01,02,FF,00");
    form->PageQueue << "00,03,10,80,00,06";
    EXPECT_EQ(Next(), "1C,10,10,16,00,01,02,00,01");
    EXPECT_EQ(Next(), "00,10,80,00,00,01,02,FF,00");
    EXPECT_EQ(Next(), "1C,03,10,80,00,06");
    EXPECT_TRUE(form->BroadcastRequests.isEmpty());
    // The logging queue always gets the address, whatever its entry began with.
    form->QueueBroadcast(QStringLiteral("Readings > Digital I/O"), "00,10,80,00,00,01,02,FF,00");
    form->LogQueue << "00,10,80,00,00,01,02,FF,00";
    EXPECT_EQ(Next(), "1C,10,80,00,00,01,02,FF,00");
    // A polling stop drops the queued broadcast with its mark: the same text queued later for
    // one meter goes to that meter.
    form->PollingStopped();
    EXPECT_TRUE(form->BroadcastRequests.isEmpty());
    form->PageQueue << "00,10,80,00,00,01,02,FF,00";
    EXPECT_EQ(Next(), "1C,10,80,00,00,01,02,FF,00");
}

TEST_F(DornixZFormTest, AFailedReadIsRetriedThreeTimesThenGivenUp)
{
    MarkIdentified();
    form->PageId = 43;  // no cyclic read
    form->PageQueue << "00,03,10,15,00,01";
    for (int attempt = 1; attempt <= 4; ++attempt) {
        // Four sendings in all, the first attempt and three retries.
        EXPECT_EQ(Next(), "1C,03,10,15,00,01") << attempt;
        // The last attempt gets a bad reply: a meter that answers is not left to rest.
        form->ResponseFailed(attempt % 2 == 1);
        form->AfterResponse();
    }
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(form->LinkState, lsFailure);
    EXPECT_EQ(form->LostCount, 1);
    EXPECT_EQ(form->ErrorCount, 4);
    EXPECT_EQ(form->NoResponseCount, 2);
    // One exchange that ends well is enough to bring the link state back to normal.
    form->PageId = 0;
    Next();
    form->AfterResponse();
    EXPECT_EQ(form->LinkState, lsNormal);
}

TEST_F(DornixZFormTest, AFailedWriteIsNeverRepeatedAndRetriesKeepTheNetworkConnection)
{
    MarkIdentified();
    // The second argument makes it a network connection, which the last check of this test needs.
    Make(4, true);
    form->PageId = 43;  // no cyclic read
    // Both kinds of write are tried, function 10 for registers and 05 for a coil. A missing answer
    // does not tell whether the meter carried the write out, so repeating it could do the action
    // twice.
    const struct {
        const char* queued;
        const char* sent;
    } writes[] = {{"00,10,10,14,00,01,02,00,0A", "1C,10,10,14,00,01,02,00,0A"}, {"00,05,00,00,FF,00", "1C,05,00,00,FF,00"}};
    for (const auto& write : writes) {
        form->PageQueue << write.queued << "00,03,10,15,00,01";
        EXPECT_EQ(Next(), write.sent);
        form->ResponseFailed(true);
        form->AfterResponse();
        // The failed write is gone after one attempt, while the read queued behind it stays in
        // line.
        EXPECT_EQ(form->PageQueue, QStringList{"00,03,10,15,00,01"}) << write.queued;
        EXPECT_EQ(form->LinkState, lsFailure);
        form->PageQueue.clear();
    }
    EXPECT_EQ(form->LostCount, 2);

    form->LogQueue << "00,03,04,00,00,0A";
    EXPECT_EQ(Next(), "1C,03,04,00,00,0A");
    form->ResponseFailed(true);
    form->AfterResponse();
    // A read is kept for its retry, by now with the device address in place of "00". The
    // connection must not count as lost after this one failure.
    EXPECT_EQ(form->LogQueue, QStringList{"1C,03,04,00,00,0A"});
    EXPECT_FALSE(connection->ModbusTcp->Lost());
}

TEST_F(DornixZFormTest, PollingStopDropsQueuesClockWriteRetrievalsAndPasswordAcceptance)
{
    // Sets up what a running poll may hold, so that the stop has something to clear in each place.
    form->PollingStarted();
    form->ClockSyncPending = true;
    form->WaveRetrievalCount = 3;
    form->TrendRetrievalCount = 4;
    form->PasswordAccepted = true;
    form->Unsupported = true;
    form->PTRatio = 100;
    form->PollingStopped();
    EXPECT_TRUE(form->LogQueue.isEmpty());
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_FALSE(form->ClockSyncPending);
    EXPECT_EQ(form->WaveRetrievalCount, 0);
    EXPECT_EQ(form->TrendRetrievalCount, 0);
    EXPECT_FALSE(form->PasswordAccepted);
    // Facts learned about the meter outlive the stop: the unsupported mark and the ratio stay,
    // while queues, pending work and the accepted password go.
    EXPECT_TRUE(form->Unsupported);
    EXPECT_DOUBLE_EQ(form->PTRatio, 100);
}

// --- identity ---------------------------------------------------------------------------------

TEST_F(DornixZFormTest, IdentityCodesFitTheirModelsAndSetTheCTSecondary)
{
    // The two letters and the model decide the fit, so BA fits model 1 but not model 2. The last
    // digit gives the CT secondary, 1 A for 2 and 4, 5 A for 1 and 5. With the unknown letters XY
    // it stays at 5 A whatever the digit.
    struct Row {
        const char* text;
        int model;
        bool fits;
        double ctSecondary;
    } rows[] = {
        {"BDZ2", 1, true, 1.0}, {"BDZ4", 3, true, 1.0}, {"BDZ5", 4, true, 5.0}, {"BAZ1", 1, true, 5.0},
        {"BAZ2", 2, false, 1.0}, {"BBZ4", 2, true, 1.0}, {"BCZ2", 3, true, 1.0}, {"BCZ1", 4, false, 5.0},
        {"XYZ2", 1, false, 5.0}, {"XYZ4", 4, false, 5.0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(F::CodeFitsModel(QString::fromLatin1(row.text).left(2), row.model), row.fits) << row.text;
        Make(row.model);
        form->F03Response(0x0400, ZIdentityBlock(row.text));
        EXPECT_EQ(form->Unsupported, !row.fits) << row.text;
        EXPECT_DOUBLE_EQ(form->CTSecondary, row.ctSecondary) << row.text;
        // The mismatch message comes up while events are processed, not inside F03Response, so an
        // answer queued here is still in time.
        if (!row.fits)
            prompt.answer(Answer::Ok);
        QCoreApplication::processEvents();
    }
}

TEST_F(DornixZFormTest, AMismatchIsReportedOnceAndMarksTheCaptionUntilAFittingReply)
{
    Make(1);
    prompt.answer(Answer::Ok);
    // The third character is a zero byte, which must drop out of the message: the text reads
    // 'BB2'.
    Reply(0x0400, ZIdentityBlock(QByteArray("BB", 2) + QByteArray(1, '\0') + "2"));
    QCoreApplication::processEvents();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Main (COM4,28)"));
    EXPECT_EQ(prompt.records()[0].text, QStringLiteral("Unknown device type 'BB2'"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Main (COM4,28) ?"));
    EXPECT_NE(form->UIFrame, nullptr);

    // BBZ2 does not fit model 1 either, but the meter is already marked, so no second message may
    // appear.
    Reply(0x0400, ZIdentityBlock("BBZ2"));
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.records().size(), 1);

    // The frame comes back for an unsupported meter after the window was minimized.
    form->FreeDeviceUI();
    form->ShowDeviceUI();
    EXPECT_NE(form->UIFrame, nullptr);

    // BD fits model 1: the mark is cleared and the question mark leaves the caption.
    Reply(0x0400, ZIdentityBlock("BDZ2"));
    EXPECT_FALSE(form->Unsupported);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Main (COM4,28)"));
}

// --- general settings block and other replies ------------------------------------------------

TEST_F(DornixZFormTest, TheGeneralBlockSetsRatiosWiringAndThePassword)
{
    Reply(0x0400, ZIdentityBlock("BDZ5"));
    // The arguments are password, address, wiring, PT primary, PT secondary and CT primary. The PT
    // values are in tenths: 100000 and 1000 are 10000.0 and 100.0, a ratio of 100. The CT ratio is
    // 200 / 5 = 40.
    Reply(0x1000, ZGeneralBlock(42, 5, 2, 100000, 1000, 200));
    EXPECT_DOUBLE_EQ(form->PTSecondary, 100.0);
    EXPECT_DOUBLE_EQ(form->PTRatio, 100.0);
    EXPECT_DOUBLE_EQ(form->CTRatio, 40.0);
    EXPECT_TRUE(form->Wiring2LL);
    // The password is filled up to four digits, so 42 becomes "0042". The five digits of 12345 in
    // the next reply stay as they are.
    EXPECT_EQ(form->MeterPassword, QStringLiteral("0042"));
    EXPECT_EQ(form->Settings.Text("Password"), QStringLiteral("0042"));  // serial line
    EXPECT_EQ(form->Settings.Text("PT1"), QStringLiteral("10000.0"));
    EXPECT_EQ(Frame()->calls.last(), QStringLiteral("Registers 1000 19"));

    // A PT secondary of 0 would mean dividing by zero. The CT ratio does not depend on it and must
    // stay known.
    Reply(0x1000, ZGeneralBlock(12345, 5, 0, 100000, 0, 200));
    EXPECT_EQ(form->MeterPassword, QStringLiteral("12345"));
    EXPECT_FALSE(RatioKnown(form->PTRatio)) << "no PT2 forms no ratio, nor keeps the one before";
    EXPECT_DOUBLE_EQ(form->CTRatio, 40.0);
    EXPECT_FALSE(form->Wiring2LL);

    // A meter whose first general block holds a PT secondary of 0: its PT ratio is not known,
    // never 1; its CT ratio is.
    form->ForgetMeterReports();
    Reply(0x0400, ZIdentityBlock("BDZ5"));
    Reply(0x1000, ZGeneralBlock(12345, 5, 0, 100000, 0, 200));
    EXPECT_FALSE(form->RatiosReported());
    EXPECT_FALSE(RatioKnown(form->PTRatio));
    EXPECT_DOUBLE_EQ(form->CTRatio, 40.0);
}

// The CT ratio needs the CT secondary the identity gives: before it, it is not known, and comes
// with the identity.
TEST_F(DornixZFormTest, BeforeTheIdentityTheCTRatioWaitsForItAndOnANetworkThePasswordIsNotKept)
{
    Make(4, true);
    // Clears what the meter has reported so far, the identity among it, so that the general block
    // comes first.
    form->MeterReports() = DornixZMeterReports();
    Reply(0x1000, ZGeneralBlock(42, 5, 0, 2300, 2300, 200));
    EXPECT_TRUE(std::isnan(form->CTRatio));
    EXPECT_DOUBLE_EQ(form->PTRatio, 1.0);
    EXPECT_EQ(form->MeterPassword, QStringLiteral("0042"));
    EXPECT_EQ(form->Settings.Text("Password"), QString());
    // The CT primary of 200 was kept from the earlier block, so the identity alone completes the
    // ratio without another read.
    Reply(0x0400, ZIdentityBlock("BDZ5"));
    EXPECT_DOUBLE_EQ(form->CTRatio, 40.0);
    EXPECT_DOUBLE_EQ(form->PTRatio, 1.0);
}

TEST_F(DornixZFormTest, OnlyExactBlocksAreDecodedButEveryBlockIsShown)
{
    QList<uint16_t> shortBlock = ZGeneralBlock(42, 5, 2, 100000, 1000, 200);
    // 18 words instead of 19. The password and the wiring must stay unset although their words are
    // present.
    shortBlock.removeLast();
    Reply(0x1000, shortBlock);
    EXPECT_EQ(form->MeterPassword, QString());
    EXPECT_FALSE(form->Wiring2LL);
    // Remembered because "BDZ2" would change it; the identity block is cut to nine of its ten
    // words below.
    const double ctSecondary = form->CTSecondary;
    Reply(0x0400, ZIdentityBlock("BDZ2").mid(0, 9));
    EXPECT_DOUBLE_EQ(form->CTSecondary, ctSecondary);
    // The block spans two settings groups: word 0 is the trend interval and is taken, while word 1
    // must not switch EnabledTOU on.
    Reply(0x1027, {15, 1});
    EXPECT_EQ(form->TrendRecordInterval, 15);
    EXPECT_EQ(form->Settings.Text("TrendRecordTimeInterval"), QStringLiteral("15"));
    EXPECT_FALSE(form->Settings.Flag("EnabledTOU"));  // word 1 is the energy group's
    form->F01Response(0, {true, false});
    // The frame is told of each reply with its start and size, the two of wrong length included.
    // The decoding checks the size, the passing on does not.
    EXPECT_EQ(Frame()->calls,
              QStringList({"Registers 1000 18", "Registers 0400 9", "Registers 1027 2", "Coils 0 2"}));
}

TEST_F(DornixZFormTest, TimesAndDatesThatAreNotSetReadWithoutABoxAndTheBlockReadsOn)
{
    // Word i is register 0x1028 + i, so the hour at word 5 is 0x102D and the month at word 15 is
    // 0x1037.
    QList<uint16_t> energy(20, 0);
    energy[0] = 1;       // EnabledTOU
    energy[4] = 7;       // 102C day
    energy[5] = 25;      // 102D hour out of range
    energy[15] = 3;      // 1037 month: after the bad field
    // Set to another month first, so that the 3 found afterwards must have come from the reply.
    form->Settings.SetInt("TOUClearAssignedMonth", 9);
    Reply(0x1028, energy);
    EXPECT_TRUE(form->Settings.Flag("EnabledTOU"));
    EXPECT_EQ(form->Settings.Text("TOUMonthlyBalanceAssignedDay"), QStringLiteral("7"));
    EXPECT_EQ(form->Settings.Int("TOUClearAssignedMonth"), 3);  // the meter's month, counted from 1
    // The hour 25 makes no time, so midnight is read in its place, and the fields after it are
    // still decoded.
    EXPECT_EQ(form->Settings.Time("TOUMonthlyBalanceAssignedTime"), QTime(0, 0));
    EXPECT_EQ(Frame()->calls.last(), QStringLiteral("Registers 1028 20"));

    // The voltage-eligibility group of a meter whose dates were never set: all registers zero.
    const ZSettingsGroupInfo& eligibility = DornixZSettings::Group(ZSettingsGroup::VoltageEligibility);
    // Goes through the group's own read list, so each block has the exact size that decoding
    // requires.
    for (const ZSettingsBlock& block : eligibility.Reads)
        Reply(block.Start, QList<uint16_t>(block.Count, 0));
    EXPECT_FALSE(form->Settings.Date("VoltageEligibilityClearAssignedDate").isValid());
    EXPECT_FALSE(form->Settings.Date("VoltageEligibilityFreezeAssignedDate").isValid());
    // A message would be shown from the event loop, so events must run before the absence of one
    // proves anything.
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(DornixZFormTest, AnAcknowledgedGeneralWriteMovesTheDeviceToTheNewAddressAfterAPause)
{
    MarkIdentified();
    form->PageId = 43;
    form->NewAddress = 7;
    form->PageQueue << "00,03,10,00,00,13";
    // The acknowledgement of another write, here to the clock registers, must not move the device
    // although a new address is pending.
    form->F10Response(0x1080, 6);
    EXPECT_EQ(form->DeviceAddress, 0x1C);
    form->F10Response(0x1000, 9);
    form->AfterResponse();
    EXPECT_EQ(form->DeviceAddress, 7);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Main (COM4,7)"));
    EXPECT_TRUE(form->HoldingRequests());
    EXPECT_EQ(Next(), QString());  // the meter is given its pause
    form->ReleaseHeldRequests();
    // Queued before the change, yet sent to address 7, as the address is put in when the request
    // goes out.
    EXPECT_EQ(Next(), "07,03,10,00,00,13");

    // An address never sent does not leave the device unreachable.
    form->NewAddress = 0;
    form->F10Response(0x1000, 9);
    EXPECT_EQ(form->DeviceAddress, 7);
}

// --- write gate ---------------------------------------------------------------------------------

TEST_F(DornixZFormTest, TheWriteGateAsksOnlyOnANetworkConnection)
{
    MarkIdentified();
    EXPECT_TRUE(form->ConfirmDevicePassword());  // serial: never asked
    // From here on it is a network connection, and the general block supplies the password to
    // compare with.
    Make(4, true);
    Reply(0x1000, ZGeneralBlock(42, 5, 0, 2300, 2300, 200));
    shell.passwordAlways = false;
    prompt.answerPassword(QStringLiteral("0042"));
    EXPECT_TRUE(form->ConfirmDevicePassword());
    // No second answer is queued: the first acceptance has to be remembered.
    EXPECT_TRUE(form->ConfirmDevicePassword());  // accepted until polling stops
    // Ends the acceptance but not the knowledge of the password, so the gate asks again.
    form->PollingStopped();
    prompt.answerPassword(QStringLiteral("42"))
        .answer(Answer::Ok, QStringLiteral("Password is wrong. Can't send these parameters to the device!"));
    EXPECT_FALSE(form->ConfirmDevicePassword());  // the leading zeros belong to it
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Confirm"));
    EXPECT_EQ(prompt.records().last().icon, UserPrompt::Icon::None);
    // No value stands for a cancelled prompt. The gate stays shut, and no message about a wrong
    // password is expected.
    prompt.answerPassword(std::nullopt);
    EXPECT_FALSE(form->ConfirmDevicePassword());
    // With this setting an earlier acceptance does not count, so two calls use up two answers.
    shell.passwordAlways = true;
    prompt.answerPassword(QStringLiteral("0042")).answerPassword(QStringLiteral("0042"));
    EXPECT_TRUE(form->ConfirmDevicePassword());
    EXPECT_TRUE(form->ConfirmDevicePassword());
}

// Before the meter reported its password the gate asks for none: it reads the general block and
// says it waits for the password; nothing opens it.
TEST_F(DornixZFormTest, BeforeThePasswordIsReadTheGateReadsItAndWaits)
{
    Make(4, true);
    MarkIdentified();
    // Emptied so that the read found at the end can have come from the gate alone.
    form->PageQueue.clear();
    prompt.answer(Answer::Ok, TFormDeviceLogic::NotReportedText(TFormDeviceLogic::PasswordWaitedFor(), true));
    EXPECT_FALSE(form->ConfirmDevicePassword());
    // The expected message was really shown: its queued answer has been used.
    EXPECT_EQ(prompt.pendingAnswers(), 0);
    EXPECT_EQ(form->PageQueue, QStringList{TFormDornixZForm::GeneralSettingsRead});
}

// --- registration -----------------------------------------------------------------------------

TEST(DornixZSeries, TypesZeroToThreeCreateZWindowsWithModelNumberTypePlusOne)
{
    for (int type = 0; type < 4; ++type) {
        ASSERT_TRUE(DeviceTypeAvailable(type)) << type;
        // The pointer owns the device; form below is the same object seen as its own class and
        // must not be used after the loop turn ends.
        std::unique_ptr<TFormDeviceLogic> device(CreateDeviceForType(type));
        auto* form = qobject_cast<F*>(device.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ModelNumber, type + 1);
        EXPECT_NE(form->UIFrame, nullptr);
        // Goes through the series' registration, as code does that does not know the form's class.
        // The address must end up in the form's settings.
        DeviceSeriesOf(type)->SetSettingsAddress(device.get(), QStringLiteral("12"));
        EXPECT_EQ(form->Settings.Text("Address"), QStringLiteral("12"));
        // On and off alternate, so a flag assigned to its neighbour's item would show up in the
        // checks below.
        DeviceSeriesOf(type)->SetLogItems(device.get(), {true, false, true, false, true});
        EXPECT_TRUE(form->DeviceLogItems.RealTime);
        EXPECT_TRUE(form->DeviceLogItems.THD);
        EXPECT_FALSE(form->DeviceLogItems.Harmonics);
        EXPECT_TRUE(form->DeviceLogItems.Energy);
    }
}

} // namespace
