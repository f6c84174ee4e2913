#include "DeviceTestDoubles.h"

#include "foundation/DeviceTypes.h"
#include "comm/ZyModbus.h"
#include "device/SeriesLogic.h"
#include "device/frmPModbus.h"
#include "tests/support/ManualClock.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSet>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>

namespace {

// One query as the connection runs it: a logging request first, else the page queue or the
// cyclic poll; then the outcome (the null query has none) and the end of the query. Returns
// the request text.
QString runQuery(TFormDeviceLogic& device, bool fail, bool timeout = true)
{
    QString request;
    if (!device.TakeLogRequest(request))
        device.TakePollRequest(request);
    if (fail && !request.isEmpty())
        device.ResponseFailed(timeout);
    device.AfterResponse();
    return request;
}

char sourceMark(const TFormDeviceLogic& device)
{
    if (device.LastRequest.isEmpty())
        return '0';
    switch (device.RequestSource) {
    case rsLogQueue: return 'L';
    case rsPageQueue: return 'P';
    case rsGenerated: return 'G';
    case rsIdentityReads: return 'I';
    case rsCommandReads: return 'C';
    }
    return '?';
}

} // namespace

TEST(DeviceLogicAddress, FillsInOnlyAddressesOneTo247)
{
    struct Row {
        const char* request;
        uint8_t address;
        const char* sent;
    } rows[] = {
        {"99,03,F0,00,00,09", 12, "0C,03,F0,00,00,09"},
        {"01,03,01,30,00,24", 247, "F7,03,01,30,00,24"},
        {"F7,03,00,00,00,01", 5, "05,03,00,00,00,01"},
        {"f7,03,00,00,00,01", 5, "05,03,00,00,00,01"},
        {"F8,03,00,00,00,01", 5, "F8,03,00,00,00,01"},
        {"FE,03,F0,60,00,03", 5, "FE,03,F0,60,00,03"},
        {"fe,03,f0,60,00,03", 5, "fe,03,f0,60,00,03"},
        {"00,10,80,00,00,01,02,FF,00", 5, "00,10,80,00,00,01,02,FF,00"},
        {"x1,03,00,00,00,01", 5, "x1,03,00,00,00,01"},
        {"", 5, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TFormDeviceLogic::FillInAddress(QString::fromLatin1(row.request), row.address),
                  QString::fromLatin1(row.sent))
            << row.request;
}

TEST(DeviceLogicTake, OwedProbeGoesFirstAddressedCountedAndMarked)
{
    FakeShell shell;
    RotatingLogic device;
    device.DeviceAddress = 12;
    device.IdentityProbeRequest = "99,03,F0,00,00,09";
    device.IdentityText = "identified before";
    device.PollingStarted();
    device.LogQueue = {"01,03,00,00,00,02"};
    device.PageQueue = {"01,03,10,00,00,02"};

    QString request;
    ASSERT_TRUE(device.TakeLogRequest(request));
    EXPECT_EQ(request, "0C,03,F0,00,00,09");
    EXPECT_EQ(device.LastRequest, request);
    EXPECT_EQ(device.RequestSource, rsLogQueue);
    EXPECT_TRUE(device.ProbePending);
    EXPECT_EQ(device.SentCount, 1);
    EXPECT_EQ(shell.rowUpdates, 1);
    EXPECT_EQ(device.LogQueue, QStringList{"01,03,00,00,00,02"});
    EXPECT_EQ(device.PageQueue.size(), 1) << "the page queue waits while logging requests exist";
}

TEST(DeviceLogicTake, PageQueueComesBeforeTheCyclicPollWhichRestartsOnANewPage)
{
    FakeShell shell;
    RotatingLogic device(true);
    device.DeviceAddress = 3;
    device.polls[0] = {"01,03,00,00,00,01", "01,03,00,10,00,01"};
    device.polls[4] = {"01,03,04,00,00,01", "01,03,04,10,00,01"};
    device.PageQueue = {"01,10,20,00,00,01,02,00,07"};

    QString request;
    device.TakePollRequest(request);
    EXPECT_EQ(request, "03,10,20,00,00,01,02,00,07");
    EXPECT_EQ(device.RequestSource, rsPageQueue);

    device.TakePollRequest(request);
    EXPECT_EQ(request, "03,03,00,00,00,01");
    EXPECT_EQ(device.RequestSource, rsGenerated);
    device.TakePollRequest(request);
    EXPECT_EQ(request, "03,03,00,10,00,01");

    device.Frame()->PageIndex = 4;
    device.TakePollRequest(request);
    EXPECT_EQ(request, "03,03,04,00,00,01") << "a new page starts its rotation at step 0";
    EXPECT_EQ(device.PollPageIndex, 4);
    EXPECT_EQ(device.SentCount, 4);
}

TEST(DeviceLogicTake, WithoutAFrameThePollSeesPageIndexMinusOne)
{
    FakeShell shell;
    RotatingLogic device;
    device.polls[-1] = {"01,03,00,00,00,01"};
    QString request;
    device.TakePollRequest(request);
    EXPECT_EQ(request, "01,03,00,00,00,01");
}

TEST(DeviceLogicTake, NullQueryIsNeitherCountedNorAnswered)
{
    FakeShell shell;
    RotatingLogic device;
    for (auto state : {lsIdle, lsFailure}) {
        device.LinkState = state;
        const int sent = device.SentCount;
        EXPECT_EQ(runQuery(device, false), QString());
        EXPECT_EQ(device.SentCount, sent);
        EXPECT_EQ(device.LinkState, state) << "a dead meter never shows Normal through the null query";
    }
    EXPECT_EQ(shell.rowUpdates, 0);
}

TEST(DeviceLogicTake, DeviceWithAddressOutsideOneTo247IsNotPolled)
{
    FakeShell shell;
    for (int address : {0, 248, 254, 255}) {
        RotatingLogic device;
        device.DeviceAddress = uint8_t(address);
        device.LogQueue = {"99,03,F0,00,00,09"};
        device.PageQueue = {"01,03,00,00,00,01"};
        device.polls[-1] = {"01,03,00,00,00,01"};
        QString request = "stale";
        EXPECT_FALSE(device.TakeLogRequest(request));
        EXPECT_EQ(request, QString());
        device.TakePollRequest(request);
        EXPECT_EQ(request, QString()) << address;
        EXPECT_EQ(device.SentCount, 0);
        EXPECT_EQ(device.LogQueue.size(), 1);
        EXPECT_EQ(device.PageQueue.size(), 1);
    }
}

TEST(DeviceLogicRetry, FailedRequestsGoBackToTheirOwnQueueUpToThreeTimes)
{
    enum Queue { Log, Page, Poll };
    struct Row {
        const char* name;
        Queue queue;
        const char* request;
        int queries;
        const char* sources;  // per query: L logging, P page queue, G built, 0 null query
        int lost;
        int logFailed;
    } rows[] = {
        // Four time-outs of one request: the meter rests, and its probe (here the request that
        // went unanswered) goes out at once; unanswered, the next waits for the rest time.
        {"page read", Page, "01,03,00,00,00,02", 6, "PPPPG0", 1, 0},
        {"relay command", Page, "01,05,00,01,FF,00", 2, "P0", 1, 0},
        {"relay command in logging queue", Log, "01,05,00,01,FF,00", 2, "L0", 1, 0},
        {"logging read", Log, "01,03,00,00,00,02", 6, "LLLLG0", 1, 1},
        // The cyclic poll does not start again while the meter rests.
        {"cyclic poll", Poll, "01,03,00,00,00,02", 6, "GPPPG0", 1, 0},
        {"write", Page, "01,10,00,00,00,01,02,00,01", 6, "PPPPG0", 1, 0},
    };
    FakeShell shell;
    for (const auto& row : rows) {
        RotatingLogic device;
        device.DeviceAddress = 9;
        const QString text = QString::fromLatin1(row.request);
        if (row.queue == Log)
            device.LogQueue = {text};
        else if (row.queue == Page)
            device.PageQueue = {text};
        else
            device.polls[-1] = {text};
        std::string sources;
        for (int i = 0; i < row.queries; ++i) {
            const auto sent = runQuery(device, true);
            if (!sent.isEmpty()) {
                EXPECT_EQ(sent, TFormDeviceLogic::FillInAddress(text, 9)) << row.name;
            }
            sources += sourceMark(device);
        }
        EXPECT_EQ(sources, row.sources) << row.name;
        EXPECT_EQ(device.LostCount, row.lost) << row.name;
        EXPECT_EQ(device.LogFailedRequests, row.logFailed) << row.name;
        EXPECT_EQ(device.LinkState, lsFailure) << row.name;
        EXPECT_EQ(device.ErrorCount, int(std::count_if(sources.begin(), sources.end(),
                                                       [](char c) { return c != '0'; })))
            << row.name;
    }
}

TEST(DeviceLogicRetry, RepeatGoesAheadOfQueuedRequestsAndSuccessClearsTheCount)
{
    FakeShell shell;
    RotatingLogic device;
    device.PageQueue = {"01,03,00,00,00,01", "01,03,00,10,00,01"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(runQuery(device, true, false), "01,03,00,00,00,01");
    EXPECT_EQ(device.RetryCount, 3);
    EXPECT_EQ(runQuery(device, false), "01,03,00,00,00,01");
    EXPECT_EQ(device.RetryCount, 0);
    EXPECT_EQ(device.LinkState, lsNormal);
    EXPECT_EQ(device.LostCount, 0);
    EXPECT_EQ(device.ErrorCount, 3);
    EXPECT_EQ(device.NoResponseCount, 0) << "bad replies are errors, not time-outs";
    EXPECT_EQ(runQuery(device, false), "01,03,00,10,00,01");
}

// A series whose poll writes the clock when one is owed (one register, for the test).
class ClockWritingLogic : public RotatingLogic {
public:
    void BuildPollRequest(QString& request) override
    {
        if (PollHeldOrClockWrite(request, [](const QDateTime&) { return QStringLiteral("01,10,10,80,00,01,02,00,01"); }))
            return;
        RotatingLogic::BuildPollRequest(request);
    }
};

// A device on a connection whose master runs on a clock the test moves.
class RestingDevice : public ::testing::Test {
protected:
    RestingDevice()
    {
        connection.ModbusRtu = std::make_unique<TZyModbus>(nullptr, &clock);
        connection.ModbusRtu->setQueryTimeout(500);  // rest time 3000 ms
        connection.Started = true;
        device.Connection = &connection;
        device.DeviceAddress = 12;
    }
    ~RestingDevice() override { device.Connection = nullptr; }

    FakeShell shell;
    ManualClock clock;
    TFormPModbus connection;
    RotatingLogic device;
};

TEST_F(RestingDevice, ProbeUnansweredFourTimesRestsAndComesBackAloneAtALowRate)
{
    device.IdentityProbeRequest = "99,03,F0,00,00,09";
    device.IdentityText = "identified before";
    device.PollingStarted();
    device.LogQueue = {"01,03,00,00,00,02"};
    device.PageQueue = {"01,10,00,20,00,01,02,00,01"};
    device.polls[-1] = {"01,03,00,30,00,01"};
    QString states;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(runQuery(device, true), "0C,03,F0,00,00,09") << i;
        states += device.LinkState == lsFailure ? 'F' : device.LinkState == lsIdle ? 'I' : 'N';
    }
    EXPECT_EQ(states, "IIIF");
    EXPECT_TRUE(device.Resting());
    EXPECT_EQ(device.LostCount, 0) << "an unanswered probe loses nothing";

    // At rest its logging read is lost at once and nothing else goes out before the rest time.
    EXPECT_EQ(runQuery(device, true), QString());
    EXPECT_EQ(device.LogFailedRequests, 1);
    EXPECT_EQ(device.LostCount, 1);
    clock.advance(2999);
    EXPECT_FALSE(device.RestProbeDue());
    EXPECT_EQ(runQuery(device, true), QString());

    // Then the probe alone, once; a failure waits for the next rest time, without a repeat.
    clock.advance(1);
    EXPECT_TRUE(device.RestProbeDue());
    EXPECT_EQ(runQuery(device, true), "0C,03,F0,00,00,09");
    EXPECT_EQ(device.RetryCount, 0);
    EXPECT_EQ(runQuery(device, true), QString());
    clock.advance(3000);

    // An answer ends the rest: the confirmed write that waited goes out, then the cyclic poll.
    EXPECT_EQ(runQuery(device, false), "0C,03,F0,00,00,09");
    EXPECT_FALSE(device.Resting());
    EXPECT_EQ(device.LinkState, lsNormal);
    EXPECT_EQ(runQuery(device, false), "0C,10,00,20,00,01,02,00,01");
    EXPECT_EQ(runQuery(device, false), "0C,03,00,30,00,01");
    EXPECT_EQ(device.NoResponseCount, 5);
}

TEST_F(RestingDevice, UnknownModelRestsUntilTheProbeIsAnsweredWithAKnownOne)
{
    device.IdentityProbeRequest = "99,03,F0,00,00,09";
    device.IdentityText = "identified before";
    device.PollingStarted();
    QString request;
    ASSERT_TRUE(device.TakeLogRequest(request));
    device.ProbeAgainLater();  // the decoder found an unknown model code
    device.AfterResponse();
    EXPECT_TRUE(device.Resting()) << "the answer that reported the unknown model keeps the rest";
    EXPECT_EQ(device.LinkState, lsNormal);
    EXPECT_TRUE(device.LogQueue.isEmpty()) << "never again from the logging queue";
    EXPECT_EQ(runQuery(device, false), QString());

    clock.advance(3000);
    EXPECT_EQ(runQuery(device, false), "0C,03,F0,00,00,09");  // answered with a known model
    EXPECT_FALSE(device.Resting());
}

TEST_F(RestingDevice, FailuresOtherThanTimeOutsDoNotRestAPolledMeter)
{
    device.PageQueue = {"01,03,00,00,00,02"};
    for (int i = 0; i < 4; ++i)
        runQuery(device, true, false);
    EXPECT_EQ(device.LostCount, 1);
    EXPECT_FALSE(device.Resting()) << "a meter that answers badly is not silent";

    device.PageQueue = {"01,03,00,00,00,02"};
    for (int i = 0; i < 4; ++i)
        runQuery(device, true);
    EXPECT_TRUE(device.Resting());
    device.PollingStopped();
    EXPECT_FALSE(device.Resting()) << "a new session starts afresh";
}

TEST_F(RestingDevice, OnlyAMeterWhoseLastFourRequestsAllWentUnansweredRests)
{
    // Each step is one query: L a logging read, P the page read (always the same block); a
    // lower-case letter went unanswered (timed out), x is a bad reply (an answer, but failed).
    const struct {
        const char* name;
        const char* steps;
        bool resting;
    } rows[] = {
        {"a block the meter ignores between answered logging reads", "pLpLpLp", false},
        {"the same block given up twice", "pLpLpLpLpLpLpLp", false},
        {"four unanswered in a row, of any kind", "pLplpp", true},
        {"four unanswered reads of one block", "pppp", true},
        {"a bad reply breaks the silence", "pLpxpLp", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        device.PollingStopped();
        device.LostCount = 0;
        device.LogFailedRequests = 0;
        for (const char* step = row.steps; *step; ++step) {
            const char kind = *step;
            if (kind == 'L' || kind == 'l') {
                if (device.LogQueue.isEmpty())
                    device.LogQueue = {"01,03,01,00,00,02"};
            } else if (device.PageQueue.isEmpty()) {
                device.PageQueue = {"01,03,00,20,00,01"};
            }
            QString request;
            if (kind == 'L' || kind == 'l')
                ASSERT_TRUE(device.TakeLogRequest(request)) << kind;
            else
                device.TakePollRequest(request);
            ASSERT_FALSE(request.isEmpty()) << kind;
            if (kind == 'l' || kind == 'p' || kind == 'x')
                device.ResponseFailed(kind != 'x');
            device.AfterResponse();
        }
        EXPECT_EQ(device.Resting(), row.resting);
        EXPECT_EQ(device.LogFailedRequests, 0) << "no logging read was given up";
    }
}

TEST_F(RestingDevice, AFailedClockWriteIsALostWriteNotLostLoggingData)
{
    ClockWritingLogic meter;
    meter.Connection = &connection;
    meter.DeviceAddress = 12;
    meter.PageQueue = {"01,03,00,20,00,01"};
    runQuery(meter, false);
    ASSERT_EQ(meter.LinkState, lsNormal);
    meter.QueueClockSync();
    QStringList sent;
    for (int i = 0; i < 4; ++i)
        sent << runQuery(meter, true);
    EXPECT_EQ(sent, QStringList(4, "0C,10,10,80,00,01,02,00,01")) << "built again for every repeat";
    EXPECT_EQ(meter.LostCount, 1);
    EXPECT_EQ(meter.LogFailedRequests, 0);
    EXPECT_EQ(meter.LinkState, lsFailure);
    meter.Connection = nullptr;
}

// A refused clock write: the correction the program queued on its own is reported as the meter's
// reports are (a notice of the window under "/L", else the box); a write the user asked for is
// always the box.
TEST_F(RestingDevice, ARefusedClockCorrectionOfTheProgramsOwnIsANoticeUnderSlashL)
{
    enum Owner { Nightly, User, Both, PageWrite };
    const struct {
        const char* name;
        Owner owner;
        bool logPass;  // taken by the logging pass, else by the cyclic poll
        bool unattended;
        const char* box;  // nullptr: the notice instead
    } rows[] = {
        {"nightly, logging pass, /L", Nightly, true, true, nullptr},
        {"nightly, cyclic poll, /L", Nightly, false, true, nullptr},
        {"nightly, attended", Nightly, true, false,
         "Clock correction: the device refused the write (illegal data address). Writing failed."},
        {"the user's PC time, /L", User, false, true,
         "Clock: the device refused the write (illegal data address). Writing failed."},
        {"the user's PC time while the nightly one is owed, /L", Both, true, true,
         "Clock: the device refused the write (illegal data address). Writing failed."},
        {"a page's write, /L", PageWrite, false, true,
         "The write: the device refused the write (illegal data address). Writing failed."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPrompt prompt;
        shell.unattended = row.unattended;
        ClockWritingLogic meter;
        meter.setWindowTitle(QStringLiteral("Meter 12"));
        meter.Connection = &connection;
        meter.DeviceAddress = 12;
        meter.LinkState = lsNormal;
        if (row.owner == Nightly || row.owner == Both)
            meter.QueueClockSync();
        if (row.owner == User || row.owner == Both)
            meter.QueueUserClockWrite();
        if (row.owner == PageWrite)
            meter.PageQueue = {"01,10,10,80,00,01,02,00,07"};
        QString request;
        if (row.logPass)
            ASSERT_TRUE(meter.TakeLogRequest(request));
        else
            meter.TakePollRequest(request);
        ASSERT_EQ(request.left(12), QStringLiteral("0C,10,10,80,"));
        meter.ExceptionReceived(0x90, 2);
        meter.AfterResponse();
        if (row.box)
            prompt.answer(UserPrompt::Answer::Ok, QString::fromLatin1(row.box));
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt.records().size(), row.box ? 1 : 0);
        const QString key = QStringLiteral("meter/%1/clock-correction").arg(meter.DeviceId());
        if (row.box)
            EXPECT_TRUE(shell.notices.isEmpty());
        else
            EXPECT_EQ(shell.notices.value(key), QStringLiteral("Meter 12: Clock correction: the device refused the "
                                                               "write (illegal data address). Writing failed."));
        EXPECT_EQ(meter.LostCount, 1) << "given up, never repeated";
        meter.Connection = nullptr;
    }
    shell.unattended = false;
}

// A user's write given up after its tries without an answer is said as a refused write is, after
// the reply handler: the box names what was not written and the writes of the same command (one
// Update, one Send All over its groups) still waiting, which are not sent later; another command's
// writes and every read stay. The program's own clock correction unanswered is reported as its
// refusal is: a notice under "/L".
TEST_F(RestingDevice, AnUnansweredWriteIsSaidWithTheWritesOfItsCommandThatWereNotSent)
{
    const QString first = QStringLiteral("01,10,01,00,00,02,04,00,01,00,02");
    const QString second = QStringLiteral("01,10,01,25,00,01,02,00,05");
    const QString third = QStringLiteral("01,06,01,2A,00,38");
    const QString readBack = QStringLiteral("01,03,01,00,00,30");
    const QString relay = QStringLiteral("01,05,00,02,FF,00");
    const QString general = QStringLiteral("Settings > General");
    const QString alarm = QStringLiteral("Settings > Alarm");
    const QString later = QStringLiteral("Settings > Display");
    enum Kind { Update, UpdateSecondSilent, SendAll, Relay, ClockNightly, ClockNightlyUnattended, ClockUser };
    const struct {
        const char* name;
        Kind kind;
        const char* box;  // nullptr: the notice instead
        QStringList left;  // what stays queued after the give-up
    } rows[] = {
        {"an Update's first block", Update,
         "Settings > General: the device did not answer the write of registers 0x0100 to 0x0101. "
         "Writing failed. Not sent either, of the same command: register 0x0125; register 0x012A.",
         {QStringLiteral("01,06,02,00,00,01")}},
        {"an Update's second block, the first written", UpdateSecondSilent,
         "Settings > General: the device did not answer the write of register 0x0125. Written: "
         "registers 0x0100 to 0x0101. Not sent either, of the same command: register 0x012A.",
         {QStringLiteral("01,06,02,00,00,01")}},
        {"Send All over two groups", SendAll,
         "Settings > General: the device did not answer the write of registers 0x0100 to 0x0101. "
         "Writing failed. Not sent either, of the same command: Settings > Alarm: register 0x012A.",
         {}},
        {"a relay command, never repeated", Relay,
         "Settings > General: the device did not answer the write of coil 0x0002. Writing failed.",
         {}},
        {"the program's clock correction", ClockNightly,
         "Clock correction: the device did not answer the write of register 0x1080. Writing failed.",
         {}},
        {"the program's clock correction under /L", ClockNightlyUnattended, nullptr, {}},
        {"the user's clock write under /L", ClockUser,
         "Clock: the device did not answer the write of register 0x1080. Writing failed.", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPrompt prompt;
        shell.unattended = row.kind == ClockNightlyUnattended || row.kind == ClockUser;
        ClockWritingLogic meter;
        meter.setWindowTitle(QStringLiteral("Meter 12"));
        meter.Connection = &connection;
        meter.DeviceAddress = 12;
        meter.LinkState = lsNormal;
        int tries = 4;
        switch (row.kind) {
        case Update:
        case UpdateSecondSilent: {
            {
                const TFormDeviceLogic::WritingCommand command(meter, general);
                meter.QueueNamed(general, {first, second, third, readBack});
            }
            const TFormDeviceLogic::WritingCommand another(meter, later);
            meter.QueueNamed(later, {QStringLiteral("01,06,02,00,00,01")});
            break;
        }
        case SendAll: {
            std::optional<TFormDeviceLogic::WritingCommand> command;
            meter.SendingGroup(command, QStringLiteral("General"));
            meter.QueueNamed(general, {first, readBack});
            meter.SendingGroup(command, QStringLiteral("Alarm"));
            meter.QueueNamed(alarm, {third});
            break;
        }
        case Relay: {
            const TFormDeviceLogic::WritingCommand command(meter, general);
            meter.QueueNamed(general, {relay});
            tries = 1;
            break;
        }
        case ClockNightly:
        case ClockNightlyUnattended:
            meter.QueueClockSync();
            break;
        case ClockUser:
            meter.QueueUserClockWrite();
            break;
        }
        if (row.kind == UpdateSecondSilent)
            EXPECT_EQ(runQuery(meter, false), QStringLiteral("0C") + first.mid(2)) << "the first block answered";
        QString given;
        for (int i = 0; i < tries; ++i)
            given = runQuery(meter, true);
        EXPECT_TRUE(prompt.records().isEmpty()) << "not while the reply is handled";
        if (row.box)
            prompt.answer(UserPrompt::Answer::Ok, QString::fromLatin1(row.box));
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt.records().size(), row.box ? 1 : 0);
        const QString key = QStringLiteral("meter/%1/clock-correction").arg(meter.DeviceId());
        if (row.box)
            EXPECT_FALSE(shell.notices.contains(key));
        else
            EXPECT_EQ(shell.notices.value(key),
                      QStringLiteral("Meter 12: Clock correction: the device did not answer the write of register "
                                     "0x1080. Writing failed."));
        QStringList left;
        for (const QString& request : std::as_const(meter.PageQueue))
            left << QStringLiteral("01") + request.mid(2);
        EXPECT_EQ(left, row.left) << "the writes of the command given up are not sent later";
        EXPECT_EQ(meter.LinkState, lsFailure);
        shell.notices.clear();
        meter.Connection = nullptr;
    }
    shell.unattended = false;
}

// A user's command is one unit from its first request to its last, its read-backs between its
// writes included: a Send All of two groups (a write and its read-back, another write and its
// read-back; then a write and its read-back) whose meter stops answering at its k-th request ends
// there. Nothing of it is sent after the tries of the k-th, another command's write still goes, and
// the one box names what the meter acknowledged before, the request it did not answer and the
// writes not sent. A block refused (02, or 04 to a multiple write) does not end it: the other
// blocks go, and one box at its end names each refused block with the meter's reason beside what
// was written.
TEST_F(RestingDevice, ACommandEndsAtTheRequestTheMeterStoppedAnsweringAndOneBoxSaysWhatWent)
{
    const QStringList command = {
        QStringLiteral("01,10,01,00,00,02,04,00,01,00,02"), QStringLiteral("01,03,01,00,00,02"),
        QStringLiteral("01,06,01,25,00,05"),                QStringLiteral("01,03,01,25,00,01"),
        QStringLiteral("01,06,01,2A,00,38"),                QStringLiteral("01,03,01,2A,00,01"),
    };
    const QString another = QStringLiteral("01,06,02,00,00,01");
    enum Outcome { Answered, Silent, Refused02, Refused04 };
    const struct {
        const char* name;
        std::array<Outcome, 6> outcomes;  // of each request of the command; none after a silent one
        const char* box;
    } rows[] = {
        {"silent from the first write", {Silent},
         "Settings > General: the device did not answer the write of registers 0x0100 to 0x0101. Writing failed. "
         "Not sent either, of the same command: register 0x0125; Settings > Alarm: register 0x012A."},
        {"silent from the first read-back", {Answered, Silent},
         "Settings > General: the device did not answer the read of registers 0x0100 to 0x0101. Written: registers "
         "0x0100 to 0x0101. Not sent either, of the same command: register 0x0125; Settings > Alarm: register 0x012A."},
        {"silent from the second write", {Answered, Answered, Silent},
         "Settings > General: the device did not answer the write of register 0x0125. Written: registers 0x0100 to "
         "0x0101. Not sent either, of the same command: Settings > Alarm: register 0x012A."},
        {"silent from the second read-back", {Answered, Answered, Answered, Silent},
         "Settings > General: the device did not answer the read of register 0x0125. Written: registers 0x0100 to "
         "0x0101; register 0x0125. Not sent either, of the same command: Settings > Alarm: register 0x012A."},
        {"silent from the other group's write", {Answered, Answered, Answered, Answered, Silent},
         "Settings > Alarm: the device did not answer the write of register 0x012A. Written: Settings > General: "
         "registers 0x0100 to 0x0101; Settings > General: register 0x0125."},
        {"silent from the last read-back", {Answered, Answered, Answered, Answered, Answered, Silent},
         "Settings > Alarm: the device did not answer the read of register 0x012A. Written: Settings > General: "
         "registers 0x0100 to 0x0101; Settings > General: register 0x0125; register 0x012A."},
        {"the second write refused (02)", {Answered, Answered, Refused02, Answered, Answered, Answered},
         "Settings > General: the device refused the write of register 0x0125 (illegal data address). Written: "
         "registers 0x0100 to 0x0101; Settings > Alarm: register 0x012A."},
        {"the first write refused (04 to a multiple write)", {Refused04, Answered, Answered, Answered, Answered, Answered},
         "Parameters are over limit. Writing failed. Settings > General: the device refused the write of registers "
         "0x0100 to 0x0101 (device failure). Written: register 0x0125; Settings > Alarm: register 0x012A."},
        {"the second write refused (04 to a single write)", {Answered, Answered, Refused04, Answered, Answered, Answered},
         "Settings > General: the device refused the write of register 0x0125 (device failure). Written: registers "
         "0x0100 to 0x0101; Settings > Alarm: register 0x012A."},
        {"every write refused", {Refused02, Answered, Refused02, Answered, Refused02, Answered},
         "Settings > General: the device refused the write of registers 0x0100 to 0x0101 (illegal data address); "
         "register 0x0125 (illegal data address); Settings > Alarm: register 0x012A (illegal data address). "
         "Writing failed."},
        {"a refused write, then silent", {Answered, Answered, Refused02, Answered, Silent},
         "Settings > Alarm: the device did not answer the write of register 0x012A. The device refused the write of "
         "Settings > General: register 0x0125 (illegal data address). Written: Settings > General: registers 0x0100 "
         "to 0x0101."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPrompt prompt;
        RotatingLogic meter;
        meter.Connection = &connection;
        meter.DeviceAddress = 1;
        meter.LinkState = lsNormal;
        {
            std::optional<TFormDeviceLogic::WritingCommand> sendAll;
            meter.SendingGroup(sendAll, QStringLiteral("General"));
            meter.QueueNamed(QStringLiteral("Settings > General"), command.mid(0, 4));
            meter.SendingGroup(sendAll, QStringLiteral("Alarm"));
            meter.QueueNamed(QStringLiteral("Settings > Alarm"), command.mid(4));
        }
        {
            const TFormDeviceLogic::WritingCommand later(meter, QStringLiteral("Settings > Display"));
            meter.QueueNamed(QStringLiteral("Settings > Display"), {another});
        }
        prompt.answer(UserPrompt::Answer::Ok, QString::fromLatin1(row.box));
        QStringList wire;
        for (const Outcome outcome : row.outcomes) {
            const int tries = outcome == Silent ? 4 : 1;
            for (int i = 0; i < tries; ++i) {
                QString request;
                meter.TakePollRequest(request);
                wire << request;
                if (outcome == Silent) {
                    meter.ResponseFailed(true);
                } else if (outcome != Answered) {
                    const uint8_t function = uint8_t(request.mid(3, 2).toInt(nullptr, 16));
                    meter.ExceptionReceived(uint8_t(0x80 | function), outcome == Refused02 ? 2 : 4);
                }
                meter.AfterResponse();
            }
            if (outcome == Silent)
                break;
        }
        QCoreApplication::processEvents();
        // What waits for the meter to answer again is the other command's write alone.
        EXPECT_EQ(meter.PageQueue, QStringList{another});
        // Each request of the command went in its order, the one not answered with its tries.
        QStringList expected;
        for (qsizetype k = 0; k < qsizetype(row.outcomes.size()); ++k) {
            expected << command[k];
            if (row.outcomes[size_t(k)] == Silent) {
                expected << command[k] << command[k] << command[k];
                break;
            }
        }
        EXPECT_EQ(wire, expected);
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt.records().size(), 1) << "one box for the command";
        meter.Connection = nullptr;
    }
}

// The notice lasts while the meter refuses: a repetition of a correction that went unanswered is
// still the program's; one that succeeds ends the notice, and so does closing the window.
TEST_F(RestingDevice, ARefusedClockCorrectionNoticeEndsWhenACorrectionSucceedsOrTheWindowCloses)
{
    ScriptedPrompt prompt;
    shell.unattended = true;
    auto meter = std::make_unique<ClockWritingLogic>();
    meter->Connection = &connection;
    meter->DeviceAddress = 12;
    meter->LinkState = lsNormal;
    const QString key = QStringLiteral("meter/%1/clock-correction").arg(meter->DeviceId());
    const auto refuse = [&] {
        meter->ExceptionReceived(0x90, 4);
        meter->AfterResponse();
        QCoreApplication::processEvents();
    };

    meter->QueueClockSync();
    QString request;
    meter->TakePollRequest(request);
    ASSERT_EQ(request, "0C,10,10,80,00,01,02,00,01") << "taken by the cyclic poll";
    meter->ResponseFailed(true);
    meter->AfterResponse();
    meter->TakePollRequest(request);
    ASSERT_EQ(request, "0C,10,10,80,00,01,02,00,01");
    EXPECT_EQ(meter->RequestSource, rsPageQueue) << "repeated from the page queue";
    refuse();
    EXPECT_EQ(shell.notices.value(key), QStringLiteral(": Parameters are over limit. Writing failed."));
    meter->PageQueue = {"01,03,00,20,00,01"};
    runQuery(*meter, false);
    EXPECT_TRUE(shell.notices.contains(key)) << "another answer is no correction";

    meter->QueueClockSync();
    ASSERT_TRUE(meter->TakeLogRequest(request));
    meter->AfterResponse();
    EXPECT_FALSE(shell.notices.contains(key)) << "a correction that succeeds ends it";

    meter->QueueClockSync();
    ASSERT_TRUE(meter->TakeLogRequest(request));
    refuse();
    ASSERT_TRUE(shell.notices.contains(key));
    meter->Connection = nullptr;
    meter.reset();
    EXPECT_TRUE(shell.notices.isEmpty()) << "the window took its notice along";
    EXPECT_TRUE(prompt.records().isEmpty());
    shell.unattended = false;
}

TEST_F(RestingDevice, AMeterSilentWithItsLineIsProbedAsSoonAsTheLineIsBack)
{
    device.IdentityProbeRequest = "99,03,F0,00,00,09";
    device.IdentityText = "identified before";
    device.PollingStarted();
    for (int i = 0; i < 4; ++i)
        runQuery(device, true);
    ASSERT_TRUE(device.Resting());
    EXPECT_EQ(runQuery(device, false), QString()) << "waits out the rest time";
    device.ProbeWithoutRest();
    EXPECT_TRUE(device.RestProbeDue());
    EXPECT_EQ(runQuery(device, false), "0C,03,F0,00,00,09");
    EXPECT_FALSE(device.Resting());
    // A meter that is not resting has no probe to bring forward.
    device.ProbeWithoutRest();
    EXPECT_FALSE(device.Resting());
}

// A meter with a frame whose network module answers as unit 254, on a clock the test moves.
class ModuleBehindMeter : public RestingDevice {
protected:
    ModuleBehindMeter()
    {
        meter.Connection = &connection;
        meter.DeviceAddress = 12;
        meter.polls[0] = {"01,03,40,00,00,02"};
    }
    ~ModuleBehindMeter() override { meter.Connection = nullptr; }

    QString Failure() const
    {
        const QLabel* label = meter.Frame()->LabelReadFailure;
        return label->isVisibleTo(meter.Frame()) ? label->text() : QString();
    }

    RotatingLogic meter{true};
};

TEST_F(ModuleBehindMeter, ASilentModuleRestsAloneAndIsProbedAtTheRestRate)
{
    const QString mac = QStringLiteral("fe,03,f0,60,00,03");
    const QString silent = QStringLiteral("The network module (unit 254) does not answer: its values could not be read.");
    meter.PageQueue = {mac, "01,03,10,00,00,02"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(runQuery(meter, true), mac) << "tried four times, sent to unit 254 as it stands";
    EXPECT_FALSE(meter.Resting()) << "the meter behind the module is not silent";
    EXPECT_TRUE(meter.ModuleResting());
    EXPECT_EQ(meter.LinkState, lsFailure);
    EXPECT_EQ(meter.LostCount, 1);
    EXPECT_EQ(meter.NoResponseCount, 4);
    EXPECT_EQ(Failure(), silent);

    // The meter goes on at its own rate; its answers do not hide the module's silence.
    EXPECT_EQ(runQuery(meter, false), "0C,03,10,00,00,02");
    EXPECT_EQ(meter.LinkState, lsFailure);
    // The page shown anew asks again: the module's read is given up unsent, the meter's goes.
    meter.Frame()->ShowReadFailure(QString());
    meter.PageQueue = {mac, "01,03,10,00,00,02"};
    EXPECT_EQ(runQuery(meter, false), "0C,03,10,00,00,02");
    EXPECT_EQ(meter.LostCount, 2);
    EXPECT_EQ(Failure(), silent);
    EXPECT_EQ(runQuery(meter, false), "0C,03,40,00,00,02");

    // After the rest time the module's probe takes one poll's place, once, without a repeat.
    clock.advance(3000);
    EXPECT_EQ(runQuery(meter, true), mac);
    EXPECT_EQ(meter.RetryCount, 0);
    EXPECT_EQ(meter.LostCount, 2) << "an unanswered probe loses nothing";
    EXPECT_EQ(runQuery(meter, false), "0C,03,40,00,00,02");
    clock.advance(3000);
    EXPECT_EQ(runQuery(meter, false), mac);
    EXPECT_FALSE(meter.ModuleResting());
    EXPECT_EQ(meter.LinkState, lsNormal);
    EXPECT_EQ(Failure(), QString());
    EXPECT_EQ(meter.NoResponseCount, 5);

    meter.PageQueue = {mac};
    runQuery(meter, true);
    meter.PollingStopped();
    EXPECT_FALSE(meter.ModuleResting());
    EXPECT_TRUE(meter.PageQueue.isEmpty());
}

TEST(DeviceLogicReading, ARefusedWriteOfAReadingIsLeftOutAndItsReadsGoOn)
{
    FakeShell shell;
    ScriptedPrompt prompt;
    RotatingLogic device(true);
    device.DeviceAddress = 3;
    device.Frame()->LabelSheetPath->setText(QStringLiteral("Readings > SOE Log"));
    const QStringList cycle = {"01,10,39,0A,00,01,02,00,01", "01,03,39,00,00,0B", "01,10,39,0A,00,01,02,00,02",
                               "01,03,39,00,00,0B"};
    const QString refused = QStringLiteral(
        "Readings > SOE Log: the device refused the write (illegal data address); the values could not be read.");
    device.QueueReading("entries", cycle);
    device.PageQueue << "01,10,08,37,00,01,02,00,10";  // a command the user confirmed
    QString request;
    device.TakePollRequest(request);
    device.ExceptionReceived(0x90, 2);
    device.AfterResponse();
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt.records().isEmpty()) << "the page tells, no box";
    EXPECT_EQ(device.LostCount, 1);
    EXPECT_EQ(device.LinkState, lsFailure);
    EXPECT_EQ(device.PageQueue,
              (QStringList{"01,03,39,00,00,0B", "01,03,39,00,00,0B", "01,10,08,37,00,01,02,00,10"}));
    EXPECT_EQ(device.Frame()->LabelReadFailure->text(), refused);
    EXPECT_TRUE(device.ReadingRefused("entries"));

    // The next cycle leaves the write out and tells again; ending the reading forgets the refusal.
    device.PageQueue.clear();
    device.Frame()->ShowReadFailure(QString());
    device.QueueReading("entries", cycle);
    EXPECT_EQ(device.PageQueue, (QStringList{"01,03,39,00,00,0B", "01,03,39,00,00,0B"}));
    EXPECT_EQ(device.Frame()->LabelReadFailure->text(), refused);
    device.DropReading("entries");
    EXPECT_FALSE(device.ReadingRefused("entries"));
    device.QueueReading("entries", cycle);
    EXPECT_EQ(device.PageQueue, cycle);
}

TEST(DeviceLogicReading, EndingAReadingRemovesOnlyItsOwnRequests)
{
    FakeShell shell;
    RotatingLogic device;
    device.DeviceAddress = 2;
    device.QueueReading("records", {"01,03,38,00,00,09", "01,10,38,08,00,01,02,00,02"});
    device.PageQueue << "01,03,38,00,00,09";           // the same read, asked by another page
    device.PageQueue << "01,10,08,37,00,01,02,00,10";  // a command the user confirmed
    device.QueueReading("other", {"01,03,40,00,00,01"});
    // The reading's first request fails and goes back to the head, still its own.
    EXPECT_EQ(runQuery(device, true, false), "02,03,38,00,00,09");
    EXPECT_EQ(device.QueuedReadingRequests("records"), 2);
    device.DropReading("records");
    EXPECT_EQ(device.PageQueue,
              (QStringList{"01,03,38,00,00,09", "01,10,08,37,00,01,02,00,10", "01,03,40,00,00,01"}));
    EXPECT_EQ(device.QueuedReadingRequests("records"), 0);
    device.PollingStopped();
    EXPECT_EQ(device.QueuedReadingRequests("other"), 0) << "the marks go with the queues";
}

// A refused write names the command that queued it: the page whose Update Device queued it,
// though the user opened another page before the write was taken or refused, through a retry, an
// address-change hold and its release; a write queued without a name names none.
TEST(DeviceLogicRefusal, ARefusedWriteNamesTheCommandThatQueuedItWhateverPageIsShown)
{
    const QString holiday = QStringLiteral("Settings > TOU Holiday");
    const QString net = QStringLiteral("Settings > Net Module");
    const QString code = QStringLiteral("01,6A,20,10,00,01,02,00,05");
    const QString other = QStringLiteral("01,6A,20,11,00,01,02,00,06");
    enum Path { TakenAfter, RefusedAfter, Retried, HeldAndReleased, QueuedWhileHeld, SameWriteTwice, EmptiedByCaller, Unnamed };
    // Two writes of one command refused: one box at its end names both.
    const QString both = QStringLiteral("Settings > TOU Holiday: the device refused the write of the request of function "
                                        "6A (illegal function); the request of function 6A (illegal function). "
                                        "Writing failed.");
    const struct {
        const char* name;
        Path path;
        QStringList named;  // the commands the refusals name, in order ("" for none)
        QString box = {};   // else the one box of a command whose writes were all refused
    } rows[] = {
        {"taken after the page change", TakenAfter, {holiday}, both},
        {"taken before, refused after the page change", RefusedAfter, {holiday}},
        {"repeated after a timeout, then refused", Retried, {holiday}},
        {"held by an address change, released after the page change", HeldAndReleased, {holiday}, both},
        {"queued while held", QueuedWhileHeld, {holiday}},
        {"the same write queued by two commands", SameWriteTwice, {holiday, net}},
        {"queued again after a caller emptied the queue", EmptiedByCaller, {net}},
        {"queued without a name", Unnamed, {QString()}},
    };
    FakeShell shell;
    TFormPModbus connection;
    connection.Started = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPrompt prompt;
        RotatingLogic device(true);
        device.Connection = &connection;
        device.DeviceAddress = 1;
        QLabel* label = device.Frame()->LabelSheetPath;
        label->setText(holiday);
        const auto refuse = [&] {
            device.ExceptionReceived(0xEA, 1);
            device.AfterResponse();
        };
        QString request;
        const auto take = [&] {
            device.TakePollRequest(request);
            EXPECT_TRUE(request == code || request == other) << request.toStdString();
        };
        int refusals = 0;
        switch (row.path) {
        case TakenAfter:
            device.QueueNamed(holiday, {code, other});
            label->setText(net);
            for (int i = 0; i < 2; ++i) {
                take();
                refuse();
            }
            refusals = 2;
            break;
        case RefusedAfter:
            device.QueueNamed(holiday, {code});
            take();
            label->setText(net);
            refuse();
            refusals = 1;
            break;
        case Retried:
            device.QueueNamed(holiday, {code});
            EXPECT_EQ(runQuery(device, true), code) << "unanswered";
            label->setText(net);
            take();
            refuse();
            refusals = 1;
            break;
        case HeldAndReleased:
            device.QueueNamed(holiday, {code, other});
            device.HoldRequests(60000);
            label->setText(net);
            device.ReleaseHeldRequests();
            for (int i = 0; i < 2; ++i) {
                take();
                refuse();
            }
            refusals = 2;
            break;
        case QueuedWhileHeld:
            device.HoldRequests(60000);
            device.QueueNamed(holiday, {code});
            label->setText(net);
            device.ReleaseHeldRequests();
            take();
            refuse();
            refusals = 1;
            break;
        case SameWriteTwice:
            device.QueueNamed(holiday, {code});
            device.QueueNamed(net, {code});
            for (int i = 0; i < 2; ++i) {
                take();
                refuse();
            }
            refusals = 2;
            break;
        case EmptiedByCaller:
            device.QueueNamed(holiday, {code});
            device.PageQueue.clear();
            device.QueueNamed(net, {code});
            label->setText(holiday);
            take();
            refuse();
            refusals = 1;
            break;
        case Unnamed:
            device.PageQueue << code;
            take();
            refuse();
            refusals = 1;
            break;
        }
        if (!row.box.isEmpty()) {
            prompt.answer(UserPrompt::Answer::Ok, row.box);
        } else {
            ASSERT_EQ(refusals, row.named.size());
            for (const QString& command : row.named)
                prompt.answer(UserPrompt::Answer::Ok, TFormDeviceLogic::RefusedWriteText(command, 0xEA, 1));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt.records().size(), row.box.isEmpty() ? refusals : 1);
        EXPECT_TRUE(device.PageQueue.isEmpty()) << "never repeated";
        device.Connection = nullptr;
    }
}

TEST(DeviceLogicRefusal, EveryRefusedWriteIsShownOnceAfterTheReplyAndGivenUp)
{
    const struct {
        const char* request;
        uint8_t replyFunction;
        int exception;
        const char* shown;  // nullptr: nothing shown, the query counts as answered
    } rows[] = {
        {"01,10,01,00,00,01,02,00,01", 0x90, 4, "Parameters are over limit. Writing failed."},
        {"01,10,01,00,00,01,02,00,01", 0x90, 2,
         "Settings > General: the device refused the write (illegal data address). Writing failed."},
        {"01,06,01,00,00,01", 0x86, 4, "Settings > General: the device refused the write (device failure). Writing failed."},
        {"01,05,00,01,FF,00", 0x85, 3, "Settings > General: the device refused the write (illegal data value). Writing failed."},
        {"01,0F,00,00,00,02,01,03", 0x8F, 6, "Settings > General: the device refused the write (device busy). Writing failed."},
        {"01,6A,00,01", 0xEA, 1, "Settings > General: the device refused the write (illegal function). Writing failed."},
        {"01,B0,00,01", 0xB0, 9, "Settings > General: the device refused the write (exception 9). Writing failed."},
        {"01,03,01,00,00,01", 0x83, 2, nullptr},
    };
    FakeShell shell;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.request);
        ScriptedPrompt prompt;
        RotatingLogic device(true);
        device.QueueNamed(QStringLiteral("Settings > General"), {QString::fromLatin1(row.request)});
        device.Frame()->LabelSheetPath->setText(QStringLiteral("Readings > Basic"));
        QString request;
        device.TakePollRequest(request);
        device.ExceptionReceived(row.replyFunction, row.exception);
        device.AfterResponse();
        EXPECT_TRUE(prompt.records().isEmpty()) << "not while the reply is handled";
        if (row.shown)
            prompt.answer(UserPrompt::Answer::Ok, QString::fromLatin1(row.shown));
        QCoreApplication::processEvents();
        ASSERT_EQ(prompt.records().size(), row.shown ? 1 : 0);
        EXPECT_EQ(device.Frame()->calls.last(), QStringLiteral("Exception %1 %2").arg(row.replyFunction).arg(row.exception));
        EXPECT_EQ(device.LinkState, row.shown ? lsFailure : lsNormal);
        EXPECT_EQ(device.LostCount, row.shown ? 1 : 0);
        EXPECT_TRUE(device.PageQueue.isEmpty()) << "never repeated";
    }
}

TEST(DeviceLogicRetry, QueryEndingAfterPollingStoppedIsNotQueuedAgain)
{
    FakeShell shell;
    TFormPModbus connection;
    RotatingLogic device;
    device.Connection = &connection;
    connection.Started = true;
    device.PageQueue = {"01,10,00,00,00,01,02,00,01"};
    QString request;
    device.TakePollRequest(request);
    connection.Stopping = true;
    device.PollingStopped();
    device.ResponseFailed(true);
    device.AfterResponse();
    EXPECT_TRUE(device.PageQueue.isEmpty());
    EXPECT_EQ(device.RetryCount, 0);
    device.Connection = nullptr;
}

TEST(DeviceLogicRetry, CountersFollowTheKindOfFailure)
{
    FakeShell shell;
    RotatingLogic device;
    device.ResponseFailed(true);
    device.ResponseFailed(false);
    EXPECT_EQ(device.ErrorCount, 2);
    EXPECT_EQ(device.NoResponseCount, 1);
    EXPECT_TRUE(device.RequestFailed);
}

TEST(DeviceLogicLogging, DrySampleQueueMakesOneQueuedSampleDoneCall)
{
    FakeShell shell;
    RotatingLogic device;
    device.LogSamplePending = true;
    device.LogFailedRequests = 2;
    device.LogRows = 17;
    QString request;
    EXPECT_FALSE(device.TakeLogRequest(request));
    EXPECT_EQ(request, QString());
    EXPECT_FALSE(device.LogSamplePending);
    EXPECT_EQ(device.LastSampleFailedRequests, 2);
    EXPECT_TRUE(shell.samplesDone.isEmpty()) << "delivered only after the query handler returned";
    device.LogRows = 18;
    EXPECT_FALSE(device.TakeLogRequest(request));
    QCoreApplication::processEvents();
    ASSERT_EQ(shell.samplesDone.size(), 1);
    EXPECT_EQ(shell.samplesDone[0].first, device.DeviceId());
    EXPECT_EQ(shell.samplesDone[0].second, 17);
    EXPECT_EQ(TFormDeviceLogic::FindDevice(device.DeviceId()), &device);
}

TEST(DeviceLogicLogging, ASampleWaitsOutAnAddressPauseWithItsReads)
{
    FakeShell shell;
    TFormPModbus connection;
    connection.Started = true;
    RotatingLogic device;
    device.Connection = &connection;
    for (bool endedDuringThePause : {false, true}) {
        SCOPED_TRACE(endedDuringThePause ? "sample ended during the pause" : "pause over first");
        shell.samplesDone.clear();
        device.LostCount = 0;
        ASSERT_TRUE(device.StartLogSample());
        device.LogQueue = {"01,03,00,00,00,02", "01,03,00,10,00,02"};
        QString request;
        ASSERT_TRUE(device.TakeLogRequest(request));
        // The meter acknowledged its new address: the second read of the sample waits.
        device.HoldRequests(60000);
        EXPECT_FALSE(device.TakeLogRequest(request));
        EXPECT_TRUE(device.LogSamplePending) << "the sample is not closed before its reads went out";
        if (endedDuringThePause) {
            // The interval is over before the pause: the held read is lost data of that sample.
            device.FinishLogSample();
            EXPECT_EQ(device.LastSampleFailedRequests, 1);
            EXPECT_EQ(device.LostCount, 1);
            device.ReleaseHeldRequests();
            EXPECT_TRUE(device.LogQueue.isEmpty());
            EXPECT_FALSE(device.TakeLogRequest(request));
        } else {
            device.ReleaseHeldRequests();
            ASSERT_TRUE(device.TakeLogRequest(request));
            EXPECT_EQ(request, QStringLiteral("01,03,00,10,00,02"));
            EXPECT_TRUE(device.LogSamplePending);
            EXPECT_FALSE(device.TakeLogRequest(request));
            EXPECT_FALSE(device.LogSamplePending);
            EXPECT_EQ(device.LastSampleFailedRequests, 0);
            EXPECT_EQ(device.LostCount, 0);
            QCoreApplication::processEvents();
            EXPECT_EQ(shell.samplesDone.size(), 1);
        }
    }
    // Logging stopped during a pause: what it held is left out, not lost.
    ASSERT_TRUE(device.StartLogSample());
    device.LogQueue = {"01,03,00,00,00,02"};
    device.HoldRequests(60000);
    device.DropLogRequests();
    device.FinishLogSample();
    EXPECT_EQ(device.LostCount, 1) << "unchanged";
    device.ReleaseHeldRequests();
    EXPECT_TRUE(device.LogQueue.isEmpty());
    device.Connection = nullptr;
}

TEST(DeviceLogicLogging, SampleDoneCallOutlivesTheDevice)
{
    FakeShell shell;
    int id = 0;
    {
        RotatingLogic device;
        device.LogSamplePending = true;
        QString request;
        device.TakeLogRequest(request);
        id = device.DeviceId();
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(shell.samplesDone.size(), 1);
    EXPECT_EQ(TFormDeviceLogic::FindDevice(id), nullptr);
}

TEST(DeviceLogicLogging, IntervalInSecondsIsAtLeastOne)
{
    RotatingLogic device;
    struct Row {
        int count;
        bool seconds;
        int expected;
    } rows[] = {{1, false, 60}, {4, true, 4}, {0, true, 1}, {15, false, 900}};
    for (const auto& row : rows) {
        device.MonIntervalMin = row.count;
        device.MonUnitIsSec = row.seconds;
        EXPECT_EQ(device.LogIntervalSeconds(), row.expected);
    }
}

TEST(DeviceLogicCaption, MarkersFollowTheFlags)
{
    FakeShell shell;
    TFormPModbus connection;
    connection.ConnectionName = "COM4";
    struct Row {
        const char* old;
        bool logging;
        bool unsupported;
        bool connected;
        const char* caption;
    } rows[] = {
        {"(Dornix VI Series)", false, false, true, "Main (COM4,3)"},
        {"Main (COM4,3)", true, false, true, "Main (COM4,3) *"},
        {"Main (COM4,3)", false, true, true, "Main (COM4,3) ?"},
        {"Main (COM4,3)", true, true, true, "Main (COM4,3) *?"},
        {"Main (COM4,3) *?", false, false, true, "Main (COM4,3)"},
        {"Main (COM4,3) *", false, true, true, "Main (COM4,3) ?"},
        {"Main (COM4,3)", false, false, false, "Main (3)"},
        {"", true, false, false, "Main (3) *"},
    };
    for (const auto& row : rows) {
        RotatingLogic device;
        device.Description = "Main";
        device.DeviceAddress = 3;
        device.MonEnabled = row.logging;
        device.Unsupported = row.unsupported;
        device.Connection = row.connected ? &connection : nullptr;
        EXPECT_EQ(device.FormatDeviceCaption(QString::fromLatin1(row.old)), QString::fromLatin1(row.caption))
            << row.old;
        device.Connection = nullptr;
    }
}

TEST(DeviceLogicCaption, PendingRefreshIsAppliedAfterTheQuery)
{
    FakeShell shell;
    RotatingLogic device;
    device.Description = "Feeder";
    device.DeviceAddress = 7;
    device.setWindowTitle("Feeder (7)");
    device.Unsupported = true;
    device.CaptionRefreshPending = true;
    runQuery(device, false);
    EXPECT_EQ(device.windowTitle(), "Feeder (7) ?");
    EXPECT_FALSE(device.CaptionRefreshPending);
}

// A logic form whose meter reports its password in the reply to PasswordRead.
class PasswordReadingLogic : public RotatingLogic {
public:
    static inline const QString PasswordRead = QStringLiteral("01,03,01,00,00,01");
    QString MeterPasswordRead() const override { return PasswordRead; }
};

class DeviceLogicPassword : public ::testing::Test {
protected:
    DeviceLogicPassword()
    {
        connection.IsNetwork = true;
        device.Connection = &connection;
        device.MeterPassword = "0427";
    }
    ~DeviceLogicPassword() override { device.Connection = nullptr; }

    void expectPasswordAsked(int times)
    {
        int asked = 0;
        for (const auto& record : prompt.records())
            if (record.kind == ScriptedPrompt::Kind::Password) {
                EXPECT_EQ(record.caption, "Password");
                EXPECT_EQ(record.text, "Input device password:");
                ++asked;
            }
        EXPECT_EQ(asked, times);
    }

    FakeShell shell;
    ScriptedPrompt prompt;
    TFormPModbus connection;
    PasswordReadingLogic device;
    const QString wrong = "Password is wrong. Can't send the parameters to the device!";
};

TEST_F(DeviceLogicPassword, SerialConnectionPassesAtOnce)
{
    connection.IsNetwork = false;
    EXPECT_TRUE(device.ConfirmDevicePassword());
    device.Connection = nullptr;
    EXPECT_TRUE(device.ConfirmDevicePassword());
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(DeviceLogicPassword, PasswordAlwaysAsksForEveryWrite)
{
    prompt.answerPassword("0427").answerPassword("0427");
    EXPECT_TRUE(device.ConfirmDevicePassword());
    EXPECT_TRUE(device.ConfirmDevicePassword());
    expectPasswordAsked(2);
    EXPECT_FALSE(device.PasswordAccepted);
}

TEST_F(DeviceLogicPassword, AcceptedOnceLastsUntilPollingStops)
{
    shell.passwordAlways = false;
    prompt.answerPassword("1111").answer(UserPrompt::Answer::Ok, wrong);
    EXPECT_FALSE(device.ConfirmDevicePassword());
    EXPECT_EQ(prompt.captions().last(), "Prompt");
    prompt.answerPassword("0427");
    EXPECT_TRUE(device.ConfirmDevicePassword());
    EXPECT_TRUE(device.ConfirmDevicePassword());
    expectPasswordAsked(2);
    device.PollingStopped();
    prompt.answerPassword("0427");
    EXPECT_TRUE(device.ConfirmDevicePassword());
    expectPasswordAsked(3);
}

TEST_F(DeviceLogicPassword, CancelRefusesWithoutAMessage)
{
    prompt.answerPassword(std::nullopt);
    EXPECT_FALSE(device.ConfirmDevicePassword());
    EXPECT_EQ(prompt.records().size(), 1);
}

// While the meter has not reported its password (never read, or gone with another meter) the gate
// asks nothing: it reads the password where polling runs, once however often it is asked, and says
// the command waits for it; nothing goes. Once reported, it asks, and only an entry unlike the
// meter's is wrong. A password that goes while the box is open is waited for again, never called
// wrong; without polling the user is told to connect and nothing is queued.
TEST_F(DeviceLogicPassword, AnUnreportedPasswordIsReadAndWaitedForNeverCalledWrong)
{
    shell.passwordAlways = false;
    const QString waiting = TFormDeviceLogic::NotReportedText(TFormDeviceLogic::PasswordWaitedFor(), true);
    connection.Started = true;
    device.MeterPassword.clear();
    device.PasswordAccepted = true;  // accepted for no reported password: accepts nothing
    prompt.answer(UserPrompt::Answer::Ok, waiting).answer(UserPrompt::Answer::Ok, waiting);
    EXPECT_FALSE(device.ConfirmDevicePassword());
    EXPECT_FALSE(device.ConfirmDevicePassword());
    expectPasswordAsked(0);
    EXPECT_EQ(prompt.pendingAnswers(), 0);
    EXPECT_EQ(prompt.captions(), QStringList({"Password", "Password"}));
    EXPECT_EQ(device.PageQueue, QStringList{PasswordReadingLogic::PasswordRead}) << "read once";
    EXPECT_FALSE(device.PasswordAccepted);
    EXPECT_FALSE(device.PasswordMatches(QString())) << "an unread password matches nothing";

    // Reported: asked, judged against it.
    device.MeterPassword = "0427";
    prompt.answerPassword("0000").answer(UserPrompt::Answer::Ok, wrong);
    EXPECT_FALSE(device.ConfirmDevicePassword());
    prompt.answerPassword("0427");
    EXPECT_TRUE(device.ConfirmDevicePassword());
    expectPasswordAsked(2);

    // The password goes with its meter while the box is open: waited for, not wrong.
    device.PasswordAccepted = false;
    device.PageQueue.clear();
    prompt.answerPassword("0427").whileOpen([this] { device.ForgetMeterReports(); });
    prompt.answer(UserPrompt::Answer::Ok, waiting);
    EXPECT_FALSE(device.ConfirmDevicePassword());
    EXPECT_EQ(prompt.pendingAnswers(), 0);
    EXPECT_FALSE(prompt.records().last().text.contains("wrong"));
    EXPECT_EQ(device.PageQueue, QStringList{PasswordReadingLogic::PasswordRead});
    EXPECT_FALSE(device.PasswordAccepted);

    // Not polling: nothing can be read now.
    connection.Started = false;
    device.PageQueue.clear();
    prompt.answer(UserPrompt::Answer::Ok, TFormDeviceLogic::NotReportedText(TFormDeviceLogic::PasswordWaitedFor(), false));
    EXPECT_FALSE(device.ConfirmDevicePassword());
    EXPECT_TRUE(device.PageQueue.isEmpty());
    EXPECT_EQ(prompt.pendingAnswers(), 0);
}

TEST(DeviceLogicFrame, RepliesReachTheFrameOnlyWhileOneExists)
{
    FakeShell shell;
    RotatingLogic device(true);
    ASSERT_NE(device.Frame(), nullptr);
    device.F01Response(0x10, {true, false});
    device.F02Response(0x20, {true});
    device.F03Response(0x30, {1, 2, 3});
    device.F10Response(0x40, 2);
    device.ExceptionReceived(0x03, 2);
    device.ImportSettings("x.pmt");
    device.ExportSettings("x.pmt", true);
    device.ExportSettings("x.pmt", false);
    device.SendAllSettings();
    device.SettingsPath = "Power Meter > General";
    device.SendAllSettings();
    EXPECT_EQ(device.Frame()->calls,
              (QStringList{"Coils 16 2", "Inputs 32 1", "Registers 48 3", "Write 64 2", "Exception 3 2",
                           "ModelToPage", "PageToModel", "Select Power Meter > General"}));
    EXPECT_TRUE(shell.adopted.isEmpty());

    device.FreeDeviceUI();
    EXPECT_EQ(device.UIFrame, nullptr);
    device.F03Response(0x30, {1});
    device.ExceptionReceived(0x10, 4);
    EXPECT_TRUE(device.ImportSettings("x.pmt"));

    device.Unsupported = true;
    device.ShowDeviceUI();
    EXPECT_EQ(device.UIFrame, nullptr) << "no frame for an unsupported model";
    device.Unsupported = false;
    device.ShowDeviceUI();
    EXPECT_NE(device.UIFrame, nullptr);
}

TEST(DeviceLogicFrame, ReportedModelOrRebuildRequestReachesTheFactory)
{
    FakeShell shell;
    RotatingLogic device;
    device.ReportedModelIndex = 2;
    device.F03Response(0xF000, {0});
    device.ReportedModelIndex = 0;
    device.RebuildUIPending = true;
    device.F03Response(0xF000, {0});
    EXPECT_EQ(shell.adopted, (QList<int>{2, 0}));
}

TEST(DeviceLogicPolling, StartQueuesNothingWithoutPollingAndStopEmptiesTheQueues)
{
    FakeShell shell;
    RotatingLogic device;
    EXPECT_FALSE(device.PollingStarted()) << "no connection";
    device.LogQueue = {"99,03,F0,00,00,09"};
    device.PageQueue = {"01,03,00,00,00,01"};
    device.ClockSyncPending = device.PasswordAccepted = device.ProbePending = true;
    device.PollingStopped();
    EXPECT_TRUE(device.LogQueue.isEmpty());
    EXPECT_TRUE(device.PageQueue.isEmpty());
    EXPECT_FALSE(device.ClockSyncPending || device.PasswordAccepted || device.ProbePending);
}

namespace {

// A series that keeps a copy of its own of something the meter reported.
class CopyKeepingLogic : public RotatingLogic {
public:
    using RotatingLogic::RotatingLogic;
    int forgotten = 0;

protected:
    void ForgetSeriesReports() override { ++forgotten; }
};

}  // namespace

// What a meter reported (coil states, register words, a series' own copies) is that meter's: it
// goes at the moments another meter may answer (the user's edit to another address, another
// identity than the one before) and at no other, so a Disconnect and Connect, the meter's
// acknowledged address write and a model adopted keep it. The identity reply that names another
// meter is that meter's first report and stays; at the user's moments the identity goes too, and
// the firmware the settings model is laid out in stays.
TEST(DeviceLogicReports, WhatTheMeterReportedGoesOnlyWhereAnotherMeterMayAnswer)
{
    const QList<uint16_t> identityA{0x4341, 0x3130};  // "CA10"
    const QList<uint16_t> identityB{0x4342, 0x3130};  // "CB10"
    const auto identify = [](RotatingLogic& d, const QList<uint16_t>& words) {
        d.BeforeDecoding(0xF000, words);
        d.IdentityReported(TFormDeviceLogic::IdentityTextOf(words));
    };
    const struct {
        const char* event;
        std::function<void(RotatingLogic&)> apply;
        bool kept;
        bool newIdentity = false;  // the reply naming another meter is that meter's
        // The models the factory was asked to make the frame anew for: at once for the user's
        // edits; another identity's at the end of its reply.
        QList<int> adopted = {};
        bool identityGoes = false;  // a user's moment: the window has not heard its meter
    } rows[] = {
        {"polling stopped", [](RotatingLogic& d) { d.PollingStopped(); }, true},
        {"polling stopped and started again",
         [](RotatingLogic& d) {
             d.PollingStopped();
             d.PollingStarted();
         },
         true},
        {"the user's edit to another address", [](RotatingLogic& d) { d.MoveToAddress(9); }, false, false, {0}, true},
        {"the user's edit keeping the address", [](RotatingLogic& d) { d.MoveToAddress(3); }, true},
        {"a move to another connection",
         [](RotatingLogic& d) {
             TFormPModbus other;
             other.AddDevice(&d);
             other.RemoveDevice(&d);
         },
         false, false, {0}, true},
        {"an acknowledged address write",
         [](RotatingLogic& d) {
             d.PendingAddress = 9;
             d.F10Response(0x0100, 4);
         },
         true},
        {"an address write of the same address",
         [](RotatingLogic& d) {
             d.PendingAddress = 3;
             d.F10Response(0x0100, 4);
         },
         true},
        {"another write acknowledged",
         [](RotatingLogic& d) {
             d.PendingAddress = 9;
             d.F10Response(0x0330, 4);
         },
         true},
        {"a reported model adopted",
         [](RotatingLogic& d) {
             d.ReportedModelIndex = 2;
             d.F03Response(0xF000, {0});
         },
         true, false, {2}},
        {"a rebuild of the frame",
         [](RotatingLogic& d) {
             d.RebuildUIPending = true;
             d.F03Response(0xF000, {0});
         },
         true, false, {0}},
        {"the same identity again", [&](RotatingLogic& d) { identify(d, identityA); }, true},
        {"another identity", [&](RotatingLogic& d) { identify(d, identityB); }, false, true},
        {"another identity after a Disconnect",
         [&](RotatingLogic& d) {
             d.PollingStopped();
             identify(d, identityB);
         },
         false, true},
        {"a register reply", [](RotatingLogic& d) { d.F03Response(0x0100, {1, 2}); }, true},
        {"an input reply", [](RotatingLogic& d) { d.F02Response(0, {false, false, false}); }, true},
        {"a coil reply of other coils", [](RotatingLogic& d) { d.F01Response(3, {false}); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        FakeShell shell;
        CopyKeepingLogic device(true);
        device.AddressWriteBlocks = {0x0100};
        device.DeviceAddress = 3;
        device.IdentityProbeRequest = "99,03,F0,00,00,09";
        identify(device, identityA);
        device.FirmwareVersion = QStringLiteral("3.01");
        device.F01Response(0, {true, false, true});
        device.BeforeDecoding(0x0200, {7, 8});
        device.MeterPassword = QStringLiteral("0042");
        device.PasswordAccepted = true;
        ASSERT_TRUE(device.CoilReportedOn(0) && device.CoilReportedOn(2));
        ASSERT_EQ(device.forgotten, 0);
        row.apply(device);
        EXPECT_EQ(device.MeterPassword.isEmpty(), !row.kept) << "the write gate's password is the meter's";
        EXPECT_EQ(device.PasswordMatches(QStringLiteral("0042")), row.kept);
        if (!row.kept)
            EXPECT_FALSE(device.PasswordAccepted) << "accepted for the meter before";
        EXPECT_EQ(device.ReportedWords(0x0200, 2).has_value(), row.kept);
        EXPECT_EQ(device.CoilReportedOn(0), row.kept);
        EXPECT_EQ(device.CoilReportedOn(2), row.kept);
        EXPECT_EQ(device.CoilReported(1), row.kept) << "a coil reported off is known to be off";
        EXPECT_FALSE(device.CoilReportedOn(1));
        EXPECT_EQ(device.forgotten, row.kept ? 0 : 1) << "every series copy goes with the words";
        // The pages showed the meter before: the frame is made anew, at once or after the reply.
        if (!row.kept) {
            EXPECT_TRUE(device.RebuildUIPending) << "the frame that showed the meter before stays";
        }
        EXPECT_EQ(shell.adopted, row.adopted);
        // The identity stays but at the user's moments; the words of the reply that named it go
        // with their meter.
        EXPECT_EQ(device.IdentityText.isEmpty(), row.identityGoes);
        EXPECT_EQ(device.Identified(), !row.identityGoes);
        EXPECT_EQ(device.FirmwareVersion.isEmpty(), row.identityGoes) << "the meter's firmware is the meter's";
        EXPECT_EQ(device.ModelFirmware(), QStringLiteral("3.01")) << "the settings model keeps its layout";
        EXPECT_TRUE(device.FirmwareFrom("3.01"));
        EXPECT_EQ(device.ReportedWords(0xF000, 2).has_value(), row.kept || row.newIdentity);
        if (row.newIdentity)
            EXPECT_EQ(device.ReportedWords(0xF000, 2), identityB);
        // A new report counts again.
        device.F01Response(1, {true});
        EXPECT_TRUE(device.CoilReportedOn(1));
    }
}

// An edit of a connection's line (port, host, TCP port, type) is a moment for every window on it:
// what their meters reported goes and each frame is made anew at once; a window on another
// connection keeps both. A window that heard no meter yet keeps its frame.
TEST(DeviceLogicReports, ALineEditForgetsForEveryWindowOnTheConnectionAndMakesItsFrameAnew)
{
    FakeShell shell;
    TFormPModbus line;
    TFormPModbus other;
    CopyKeepingLogic a(true), b(true), elsewhere(true), silent(true);
    line.AddDevice(&a);
    line.AddDevice(&b);
    line.AddDevice(&silent);
    other.AddDevice(&elsewhere);
    for (CopyKeepingLogic* d : {&a, &b, &elsewhere}) {
        d->IdentityText = QStringLiteral("CA10");
        d->F01Response(0, {true});
        d->BeforeDecoding(0x0200, {7, 8});
        d->forgotten = 0;
    }
    silent.forgotten = 0;
    ASSERT_TRUE(shell.adopted.isEmpty());
    line.LineChanged();
    for (CopyKeepingLogic* d : {&a, &b}) {
        EXPECT_FALSE(d->CoilReported(0));
        EXPECT_FALSE(d->ReportedWords(0x0200, 2).has_value());
        EXPECT_EQ(d->forgotten, 1);
    }
    EXPECT_TRUE(elsewhere.CoilReported(0));
    EXPECT_TRUE(elsewhere.ReportedWords(0x0200, 2).has_value());
    EXPECT_EQ(elsewhere.forgotten, 0);
    EXPECT_EQ(silent.forgotten, 1);
    EXPECT_FALSE(silent.RebuildUIPending) << "a window that heard no meter shows nothing of one";
    EXPECT_EQ(shell.adopted, (QList<int>{0, 0})) << "the frames of the two windows that heard their meters";
}

// A command that decides from words the meter has not reported does not go: the words are read
// where polling runs, and the user is told what the command waits for, whichever way it ends.
TEST(DeviceLogicReports, ACommandOnWordsNotReportedReadsThemOrSaysWhatItWaitsFor)
{
    FakeShell shell;
    TFormPModbus connection;
    RotatingLogic device(true);
    device.Connection = &connection;
    device.BeforeDecoding(0x0300, {5});
    const QString what = QStringLiteral("log size");
    {
        ScriptedPrompt prompt;
        EXPECT_EQ(device.ReportedWordsFor(QStringLiteral("Read"), 0x0300, 1, what), QList<uint16_t>{5});
        EXPECT_TRUE(prompt.records().isEmpty()) << "known words ask nothing";
    }
    for (bool polling : {false, true}) {
        SCOPED_TRACE(polling ? "polling" : "not polling");
        connection.Started = polling;
        ScriptedPrompt prompt;
        prompt.answer(UserPrompt::Answer::Ok, TFormDeviceLogic::NotReportedText(what, polling));
        prompt.answer(UserPrompt::Answer::Ok, TFormDeviceLogic::NotReportedText(what, polling));
        EXPECT_FALSE(device.ReportedWordsFor(QStringLiteral("Read"), 0x0300, 2, what)) << "one word is missing";
        ASSERT_EQ(prompt.captions().first(), QStringLiteral("Read"));
        EXPECT_TRUE(prompt.texts().first().contains(what));
        EXPECT_FALSE(device.ReportedWordsFor(QStringLiteral("Read"), 0x0300, 2, what)) << "asked again";
        const QStringList read = polling ? QStringList{QStringLiteral("01,03,03,00,00,02")} : QStringList();
        EXPECT_EQ(device.PageQueue, read)
            << "the words are read where polling runs, once however often the command is asked";
        EXPECT_EQ(device.CommandReads(), read) << "marked for the pass that runs whatever the window options";
        QString request;
        EXPECT_EQ(device.TakeCommandRequest(request), polling);
        EXPECT_TRUE(device.PageQueue.isEmpty() && device.CommandReads().isEmpty());
    }
    device.Connection = nullptr;
}

namespace {

// A series whose pages have one-shot reads: page n reads register n.
class PageReadingLogic : public RotatingLogic {
public:
    using RotatingLogic::RotatingLogic;
    QStringList PageReads(int page) const override { return {ReadRequest(uint16_t(page), 1)}; }
};

}  // namespace

TEST(DeviceLogicWrite, TheSeriesWriteBlocksMoveOrPauseTheMeter)
{
    const struct {
        uint16_t start;
        uint8_t pending;
        int address;  // afterwards (3 before)
        bool pause;   // queued requests wait
        bool caption;
    } rows[] = {
        {0x0100, 9, 9, true, true},
        {0x1000, 247, 247, true, true},
        {0x1000, 0, 3, true, true},    // no address was queued: the device stays reachable
        {0x1000, 248, 3, true, true},  // nor one outside 1..247
        {0x0101, 9, 3, false, false},  // only the block's start counts
        {0x08AE, 9, 3, true, false},   // a pausing write leaves the address alone
        {0x0330, 9, 3, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 pending %2").arg(row.start, 4, 16).arg(row.pending).toStdString());
        FakeShell shell;
        RotatingLogic device(true);
        device.AddressWriteBlocks = {0x0100, 0x1000};
        device.PausingWriteBlocks = {0x08AE};
        device.DeviceAddress = 3;
        device.PendingAddress = row.pending;
        device.PageQueue = {"01,03,00,00,00,01"};
        device.F10Response(row.start, 4);
        EXPECT_EQ(device.DeviceAddress, row.address);
        EXPECT_EQ(device.HoldingRequests(), row.pause);
        EXPECT_EQ(device.PageQueue.isEmpty(), row.pause);
        EXPECT_EQ(device.CaptionRefreshPending, row.caption);
        EXPECT_EQ(device.Frame()->calls, QStringList{QStringLiteral("Write %1 4").arg(row.start)});
    }
}

TEST(DeviceLogicPolling, AShownPageQueuesItsReadsOnTheQueueTheSeriesChose)
{
    FakeShell shell;
    TFormPModbus connection;
    PageReadingLogic device(true);
    device.Frame()->PageIndex = 5;
    device.Connection = &connection;
    EXPECT_FALSE(device.PageActivated()) << "not polling";
    EXPECT_TRUE(device.PageQueue.isEmpty());

    connection.Started = true;
    const QString held = QStringLiteral("01,10,01,00,00,01,02,00,09");
    const QString read = QStringLiteral("01,03,00,05,00,01");
    for (bool joinHeld : {false, true}) {
        SCOPED_TRACE(joinHeld ? "behind the held requests" : "on the page queue");
        device.PageReadsJoinHeldQueue = joinHeld;
        device.PageQueue = {held};
        device.HoldRequests(60000);
        EXPECT_TRUE(device.PageActivated());
        EXPECT_EQ(device.PageQueue, joinHeld ? QStringList() : QStringList{read});
        device.ReleaseHeldRequests();
        EXPECT_EQ(device.PageQueue, (QStringList{held, read})) << "the held requests go first either way";
        device.PageQueue.clear();
    }
    device.Connection = nullptr;
}

// A read of the page shown, or one a command waits for, that the meter answered without its words
// (busy, acknowledged, gateway, a device failure not yet repeated) is asked again at a silent
// meter's pace: one query time-out after each answer, and after four in a row a rest interval;
// until the words come or the meter refuses the block as lacking. A refusal that says the block
// is lacking is an answer, never asked again; nor is a read the page shown no longer asks for,
// nor anything after Stop.
TEST(DeviceLogicPolling, AReadAnsweredWithoutItsWordsIsAskedAgainAtASilentMetersPace)
{
    const QString read = QStringLiteral("01,03,00,05,00,01");
    const struct Row {
        int exception;
        bool again;
    } rows[] = {{6, true}, {5, true}, {10, true}, {11, true}, {4, true}, {1, false}, {2, false}, {3, false}};
    enum class End { Words, PageLeft, Stopped, Lacking };
    for (const Row& row : rows) {
        for (End end : {End::Words, End::PageLeft, End::Stopped, End::Lacking}) {
            if (!row.again && end != End::Words)
                continue;
            SCOPED_TRACE(QStringLiteral("exception %1, end %2").arg(row.exception).arg(int(end)).toStdString());
            FakeShell shell;
            ManualClock clock;
            TFormPModbus connection;
            connection.ModbusRtu = std::make_unique<TZyModbus>(nullptr, &clock);
            connection.ModbusRtu->setQueryTimeout(500);  // rest time 3000 ms
            connection.Started = true;
            PageReadingLogic device(true);
            device.Frame()->PageIndex = 5;
            device.Connection = &connection;
            ASSERT_TRUE(device.PageActivated());
            const auto take = [&device] {
                QString request;
                device.TakePollRequest(request);
                return request;
            };
            const auto refuse = [&](int exception) {
                EXPECT_EQ(take(), read);
                device.ExceptionReceived(0x83, exception);
                device.AfterResponse();
            };
            refuse(row.exception);
            if (!row.again) {
                clock.advance(3000);
                EXPECT_EQ(take(), QString()) << "a refusal as lacking is the meter's answer";
                continue;
            }
            // Four answers a time-out apart, then a rest interval apart.
            const int answers = row.exception == 4 ? 3 : 5;
            for (int answer = 2; answer <= answers; ++answer) {
                const int pace = answer <= 4 ? 500 : 3000;
                clock.advance(pace - 1);
                EXPECT_EQ(take(), QString()) << "answer " << answer << " waits";
                device.AfterResponse();
                clock.advance(1);
                refuse(row.exception);
            }
            clock.advance(3000);
            switch (end) {
            case End::Words:
                EXPECT_EQ(take(), read);
                device.BeforeDecoding(0x0005, {7});
                device.AfterResponse();
                break;
            case End::PageLeft:
                device.Frame()->PageIndex = 6;
                break;
            case End::Stopped:
                connection.Started = false;
                device.PollingStopped();
                connection.Started = true;
                break;
            case End::Lacking:
                refuse(row.exception == 4 ? 4 : 2);
                if (row.exception == 4)
                    EXPECT_TRUE(device.RefusedAsLacking(0x0005, 1)) << "the fourth device failure makes it lacking";
                break;
            }
            device.Frame()->PageIndex = end == End::PageLeft ? 6 : 5;
            for (int i = 0; i < 3; ++i) {
                clock.advance(3000);
                EXPECT_EQ(take(), QString()) << "nothing more of the read";
                device.AfterResponse();
            }
            device.Connection = nullptr;
        }
    }
}

TEST(DeviceLogicHold, WritesQueuedDuringAnAddressPauseWaitAndAStopDropsThem)
{
    FakeShell shell;
    RotatingLogic device;
    device.LogQueue = {"01,03,00,00,00,02"};
    device.PageQueue = {"01,03,10,00,00,02"};

    device.HoldRequests(60000);
    ASSERT_TRUE(device.HoldingRequests());
    EXPECT_TRUE(device.LogQueue.isEmpty());
    EXPECT_TRUE(device.PageQueue.isEmpty());
    // A write made during the pause must not reach the meter before it took its new address.
    device.WriteQueue() += QStringLiteral("01,10,10,00,00,01,02,00,05");
    EXPECT_TRUE(device.PageQueue.isEmpty());

    // Stopping ends the session: nothing held comes back at the next start.
    device.PollingStopped();
    EXPECT_FALSE(device.HoldingRequests());
    device.ReleaseHeldRequests();
    EXPECT_TRUE(device.LogQueue.isEmpty());
    EXPECT_TRUE(device.PageQueue.isEmpty());
    device.WriteQueue() += QStringLiteral("01,03,00,00,00,01");
    EXPECT_EQ(device.PageQueue, QStringList{"01,03,00,00,00,01"});
}

TEST_F(RestingDevice, NothingGoesOutDuringAnAddressPauseWhereverItWasQueued)
{
    device.polls[-1] = {"01,03,00,30,00,01"};
    device.HoldRequests(60000);
    // Queued straight onto the queues after the pause began: a logging sample's reads, a page's.
    device.LogQueue << QStringLiteral("01,03,01,00,00,02");
    device.PageQueue << QStringLiteral("01,03,00,20,00,01");
    ASSERT_TRUE(device.StartLogSample());
    EXPECT_EQ(runQuery(device, false), QString());
    EXPECT_TRUE(device.LogSamplePending) << "the sample waits for its reads";
    EXPECT_EQ(device.SentCount, 0);

    device.ReleaseHeldRequests();
    EXPECT_EQ(runQuery(device, false), "0C,03,01,00,00,02");
    EXPECT_EQ(runQuery(device, false), "0C,03,00,20,00,01");
    EXPECT_EQ(runQuery(device, false), "0C,03,00,30,00,01");
}

// The identification probe is owed from the meter's state, and the reads its identity reply queues
// wait in a list of their own: a sample's end, Stop Data Logging, a page shown and an address
// pause leave both; the identity reads go ahead of the sample's reads; they leave when answered,
// tried and failed, or when polling stops.
TEST_F(RestingDevice, TheProbeAndTheIdentityReadsLeaveOnlyWhenAnsweredGivenUpOrStopped)
{
    const QString probe = "0C,03,F0,00,00,09";
    const QStringList learn = {"01,03,01,00,00,13", "01,03,01,40,00,02"};
    const QStringList sample = {"01,03,02,00,00,04", "01,03,02,10,00,02"};
    struct Way {
        const char* name;
        std::function<void(RotatingLogic&)> apply;
    } const keeping[] = {
        {"a sample's end", [](RotatingLogic& d) { d.FinishLogSample(); }},
        {"Stop Data Logging", [](RotatingLogic& d) { d.DropLogRequests(); d.FinishLogSample(); }},
        {"a page shown", [](RotatingLogic& d) { d.PageActivated(); }},
        {"an address pause", [](RotatingLogic& d) { d.HoldRequests(10); d.ReleaseHeldRequests(); }},
    };
    device.IdentityProbeRequest = "99,03,F0,00,00,09";
    for (const Way& way : keeping) {
        SCOPED_TRACE(way.name);
        device.PollingStopped();
        device.IdentityText.clear();
        device.PollingStarted();
        device.LogQueue = sample;
        way.apply(device);
        EXPECT_TRUE(device.ProbeOwed());
        EXPECT_EQ(runQuery(device, true), probe) << "the probe, after " << way.name;
        device.LogQueue = sample;
        way.apply(device);
        EXPECT_EQ(runQuery(device, true), probe) << "its retry";

        // The identity reply queues what learns the meter; a sample's reads wait behind it.
        device.LogQueue = sample;
        QString request;
        ASSERT_FALSE(device.TakeLogRequest(request)) << "a retry is the connection's to place";
        device.TakePollRequest(request);
        ASSERT_EQ(request, probe);
        ASSERT_TRUE(device.AnswersIdentification());
        device.IdentityReported("meter");
        device.QueueIdentityReads({"01,03,77,00,00,01"});
        device.QueueIdentityReads(learn + learn.mid(0, 1));
        device.AfterResponse();
        EXPECT_FALSE(device.ProbeOwed());
        EXPECT_EQ(device.IdentityReads(), learn) << "each once, those of the reply before gone";
        way.apply(device);
        EXPECT_EQ(device.IdentityReads(), learn);
        device.LogQueue = sample;
        QStringList order;
        for (int i = 0; i < 4; ++i)
            order << runQuery(device, false);
        EXPECT_EQ(order, (QStringList{"0C,03,01,00,00,13", "0C,03,01,40,00,02", "0C,03,02,00,00,04",
                                      "0C,03,02,10,00,02"}))
            << "what learns the meter goes ahead of the readings that depend on it";
        EXPECT_TRUE(device.IdentityReads().isEmpty()) << "answered";
    }

    // A failed try is not at the head again: its retry is the connection's to place; polling
    // stopped, nothing is owed.
    device.QueueIdentityReads(learn.mid(0, 1));
    EXPECT_EQ(runQuery(device, true, false), "0C,03,01,00,00,13");
    EXPECT_TRUE(device.IdentityReads().isEmpty());
    EXPECT_TRUE(device.LearningRetryOwed());
    device.QueueIdentityReads(learn);
    device.PollingStarted();
    device.PollingStopped();
    EXPECT_TRUE(device.IdentityReads().isEmpty());
    EXPECT_FALSE(device.ProbeOwed());
}

namespace {

// A series whose page shown has one-shot reads and whose cyclic poll rotates as the series' do.
class PagedLogic : public RotatingLogic {
public:
    using RotatingLogic::RotatingLogic;
    QStringList PageReads(int) const override { return pageReads; }
    void BuildPollRequest(QString& request) override { request = NextRotationRead(rotation); }
    QStringList pageReads = {"01,03,10,00,00,2D"};
    QStringList rotation = {"01,03,01,00,00,10", "01,03,01,10,00,10"};
};

const QString ProbeSent = QStringLiteral("03,F0,00,00,09");

// A device on a polling connection on the test's clock, identified as meter A of firmware 3.01.
class IdentifiedDevice : public ::testing::Test {
protected:
    IdentifiedDevice()
    {
        connection.ModbusRtu = std::make_unique<TZyModbus>(nullptr, &clock);
        connection.ModbusRtu->setQueryTimeout(500);  // rest time 3000 ms
        connection.Started = true;
        connection.DeviceList.append(&device);
        device.Connection = &connection;
        device.DeviceAddress = 12;
        device.IdentityProbeRequest = "99,03,F0,00,00,09";
        device.IdentityReported(QStringLiteral("meter A"));
        device.FirmwareVersion = QStringLiteral("3.01");
        device.PollingStarted();
        // The probe Connect owes is answered by the same meter.
        EXPECT_EQ(takeAndAnswer(), QStringLiteral("03,F0,00,00,09"));
    }
    ~IdentifiedDevice() override
    {
        connection.DeviceList.removeAll(&device);
        device.Connection = nullptr;
    }

    // One query as the connection runs it (logging pass, command pass, page pass), answered with
    // data, with an exception, or garbled; the identity reply names identity when given.
    QString takeAndAnswer(int exception = 0, bool garbled = false, const QString& identity = QString())
    {
        QString request;
        if (!device.TakeLogRequest(request) && !device.TakeCommandRequest(request))
            device.TakePollRequest(request);
        if (!request.isEmpty()) {
            if (garbled)
                device.ResponseFailed(false);
            else if (exception)
                device.ExceptionReceived(uint8_t(request.mid(3, 2).toInt(nullptr, 16) | 0x80), exception);
            else if (device.AnswersIdentification())
                device.IdentityReported(identity.isEmpty() ? device.IdentityText : identity);
        }
        device.AfterResponse();
        return request.mid(3);
    }

    // Polling anew on a window that heard meter A of firmware 3.01: the probe Connect owes is
    // answered by it.
    void HearMeterA()
    {
        device.PollingStopped();
        device.IdentityReported(QStringLiteral("meter A"));
        device.FirmwareVersion = QStringLiteral("3.01");
        device.PollingStarted();
        ASSERT_EQ(takeAndAnswer(), ProbeSent);
    }
    // The ways a polled window comes to have heard no meter: never, or since the user's moment.
    struct UnheardRow {
        const char* name;
        std::function<void()> unheard;
    };
    QList<UnheardRow> UnheardRows()
    {
        return {
            {"a window that never heard its meter",
             [this] {
                 device.PollingStopped();
                 device.IdentityText.clear();
                 device.FirmwareVersion.clear();
                 device.PollingStarted();
             }},
            {"after the user's edit to another address",
             [this] { device.MoveToAddress(uint8_t(device.DeviceAddress % 247 + 1)); }},
        };
    }

    FakeShell shell;
    ManualClock clock;
    TFormPModbus connection;
    PagedLogic device;
};


}  // namespace

// At the user's moments (an address edit, a move to another connection, the line edited) the
// identity goes with what the meter reported: the window is one that has not heard its meter, its
// page's reads and the reads that learn the meter go, and only its probe goes, also while the
// device that answers refuses the identity read. The settings model keeps the firmware it is laid
// out in. A Disconnect and Connect is no such moment: the page's reads go at once.
TEST_F(IdentifiedDevice, AtAUsersMomentOnlyTheProbeGoesUntilAnIdentityReplyComes)
{
    struct Moment {
        const char* name;
        std::function<void()> apply;
        bool identityGoes;
    } const moments[] = {
        {"a Disconnect and Connect",
         [&] {
             device.PollingStopped();
             device.PollingStarted();
         },
         false},
        {"the user's edit to another address", [&] { device.MoveToAddress(uint8_t(device.DeviceAddress % 247 + 1)); },
         true},
        {"a move to another connection",
         [&] {
             TFormPModbus other;
             other.AddDevice(&device);
             connection.AddDevice(&device);
         },
         true},
        {"an edit of the connection's line", [&] { connection.LineChanged(); }, true},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        ASSERT_NO_FATAL_FAILURE(HearMeterA());
        device.QueueIdentityReads({"01,03,F0,C0,00,06"});
        ASSERT_EQ(device.PageQueue, device.pageReads) << "an identified meter's page reads go at once";
        moment.apply();
        EXPECT_EQ(device.Identified(), !moment.identityGoes);
        EXPECT_EQ(device.ModelFirmware(), QStringLiteral("3.01")) << "the settings model keeps its layout";
        if (!moment.identityGoes) {
            EXPECT_EQ(device.PageQueue, device.pageReads) << "queued again at once";
            continue;
        }
        EXPECT_TRUE(device.PageQueue.isEmpty()) << "no page read for a meter not identified";
        EXPECT_TRUE(device.IdentityReads().isEmpty()) << "built for the meter before";
        // Another kind of device answers the identity read with an exception (a register it
        // lacks: it rests at once): only probes go, at the rest rate.
        QStringList sent;
        for (int i = 0; i < 40; ++i) {
            const QString request = takeAndAnswer(2);
            if (!request.isEmpty())
                sent << request;
            clock.advance(200);
            if (i == 10)
                device.PageActivated();  // the user shows a page
        }
        EXPECT_EQ(sent, QStringList(sent.size(), ProbeSent));
        EXPECT_FALSE(sent.isEmpty());
        EXPECT_TRUE(device.PageQueue.isEmpty());
        // The identity comes: the page's reads are queued by its reply.
        clock.advance(connection.ProbeRestMs());
        EXPECT_EQ(takeAndAnswer(0, false, QStringLiteral("meter A")), ProbeSent);
        EXPECT_TRUE(device.Identified());
        EXPECT_EQ(device.PageQueue, device.pageReads);
    }
}

// A page's reads join the end of what waits, in the page's order; whatever waits keeps its place
// (another page's copy of one of them, a write, a reading's marked request, a command's read). The
// run already at the end (the identity's reply and the frame it made anew both show the page) is
// not queued again.
TEST_F(IdentifiedDevice, APagesReadsJoinTheEndOfWhatWaits)
{
    const QString h1 = "01,03,11,00,00,02", m1 = "01,03,11,02,00,75", h3 = "01,03,12,80,00,02",
                  m3 = "01,03,12,82,00,75", w = "01,10,10,00,00,01,02,00,05";
    const struct {
        const char* name;
        QStringList waiting;
        QStringList page;
        QStringList queued;
    } rows[] = {
        {"another page's reads wait, one of them the page's", {h1, h3, m3}, {h1, m1}, {h1, h3, m3, h1, m1}},
        {"the page's run ends the queue", {w, h1, m1}, {h1, m1}, {w, h1, m1}},
        {"the page's run waits, not at the end", {h1, m1, w}, {h1, m1}, {h1, m1, w, h1, m1}},
        {"the page's reads at the end in another order", {m1, h1}, {h1, m1}, {m1, h1, h1, m1}},
        {"a write between copies keeps its place", {w, h1, w}, {h1}, {w, h1, w, h1}},
        {"nothing waits", {}, {h1, m1}, {h1, m1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        device.PageQueue = row.waiting;
        device.pageReads = row.page;
        ASSERT_TRUE(device.PageActivated());
        EXPECT_EQ(device.PageQueue, row.queued);
    }

    // A reading's request stays where it was queued, with its mark; the page's own copy goes last.
    device.PageQueue.clear();
    device.QueueReading(QStringLiteral("records"), {w, h1});
    device.pageReads = {h1, m1};
    ASSERT_TRUE(device.PageActivated());
    EXPECT_EQ(device.PageQueue, (QStringList{w, h1, h1, m1}));
    ASSERT_TRUE(device.PageActivated());
    EXPECT_EQ(device.PageQueue, (QStringList{w, h1, h1, m1})) << "the run ends the queue";
    EXPECT_EQ(device.QueuedReadingRequests(QStringLiteral("records")), 2);
    device.DropReading(QStringLiteral("records"));

    // A read a command waits for stays the command's, ahead of the page's run.
    {
        ScriptedPrompt prompt;
        prompt.answer(UserPrompt::Answer::Ok, TFormDeviceLogic::NotReportedText(QStringLiteral("header"), true));
        device.PageQueue.clear();
        EXPECT_FALSE(device.ReportedWordsFor(QStringLiteral("Read"), 0x1100, 2, QStringLiteral("header")));
        ASSERT_EQ(device.PageQueue, QStringList{h1});
        device.PageQueue << w;
        ASSERT_TRUE(device.PageActivated());
        EXPECT_EQ(device.PageQueue, (QStringList{h1, w, h1, m1}));
        EXPECT_EQ(device.CommandReads(), QStringList{h1});
        QString request;
        ASSERT_TRUE(device.TakeCommandRequest(request));
        EXPECT_EQ(request, QStringLiteral("0C") + h1.mid(2)) << "the command pass took it";
        EXPECT_EQ(device.PageQueue, (QStringList{w, h1, m1}));
    }

    // Held after an address change: the held requests go first, then the page's run.
    for (bool joinHeld : {false, true}) {
        SCOPED_TRACE(joinHeld ? "joining the held requests" : "on the page queue");
        device.PageReadsJoinHeldQueue = joinHeld;
        device.PageQueue = {w, h1};
        device.HoldRequests(60000);
        device.pageReads = {h1, m1};
        ASSERT_TRUE(device.PageActivated());
        device.ReleaseHeldRequests();
        EXPECT_EQ(device.PageQueue, (QStringList{w, h1, h1, m1}));
    }
    device.PageReadsJoinHeldQueue = false;
}

// A command is built for the model and firmware the meter reported: while polling runs and the
// meter has not told its identity, the write gate says the command waits for it and lets nothing
// through, whether the window heard a meter before or never did. Stopped, nothing is sent and the
// gate is open; once the identity comes, the command goes.
TEST_F(IdentifiedDevice, TheWriteGateWaitsForTheIdentityOfAMeterNotHeard)
{
    const QString waits = TFormDeviceLogic::NotReportedText(TFormDeviceLogic::IdentityWaitedFor(), true);
    for (const UnheardRow& row : UnheardRows()) {
        SCOPED_TRACE(row.name);
        ScriptedPrompt prompt;
        device.PollingStopped();
        device.IdentityReported(QStringLiteral("meter A"));
        device.PollingStarted();
        ASSERT_EQ(takeAndAnswer(), ProbeSent);
        row.unheard();
        ASSERT_FALSE(device.Identified());
        prompt.answer(UserPrompt::Answer::Ok, waits);
        EXPECT_FALSE(device.ConfirmDevicePassword());
        EXPECT_EQ(prompt.pendingAnswers(), 0) << "the gate did not say it waits for the identity";
        ASSERT_EQ(takeAndAnswer(0, false, QStringLiteral("meter A")), ProbeSent);
        EXPECT_TRUE(device.Identified());
        EXPECT_TRUE(device.ConfirmDevicePassword()) << "the identity came: the command goes";
        device.PollingStopped();
        device.IdentityText.clear();
        connection.Started = false;
        EXPECT_TRUE(device.ConfirmDevicePassword()) << "stopped, the gate asks for no identity";
        connection.Started = true;
        EXPECT_EQ(prompt.records().size(), 1);
    }
}

// At an identity reply unlike the one before (the one a user's moment took away included), the
// reads queued for the meter before go, and its writes are not sent to this one: the user is told
// which commands' writes were dropped. The same identity again sends them.
TEST_F(IdentifiedDevice, AnotherIdentityDropsWhatWasQueuedForTheMeterBeforeAndNamesTheWrites)
{
    const QStringList writes = {"01,10,10,00,00,01,02,00,05", "01,10,11,00,00,01,02,00,07"};
    struct Row {
        const char* name;
        bool addressEdit;
        QString identity;
        bool dropped;
    } const rows[] = {
        {"another identity", false, QStringLiteral("meter B"), true},
        {"another identity after an address edit", true, QStringLiteral("meter B"), true},
        {"the same identity after an address edit", true, QStringLiteral("meter A"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPrompt prompt;
        ASSERT_NO_FATAL_FAILURE(HearMeterA());
        if (row.addressEdit) {
            device.MoveToAddress(uint8_t(device.DeviceAddress % 247 + 1));
            ASSERT_EQ(takeAndAnswer(6), ProbeSent) << "busy: asked again";
        }
        device.QueueNamed(QStringLiteral("Settings > General"), writes.mid(0, 1));
        device.QueueNamed(QString(), writes.mid(1, 1));
        device.PageQueue << "01,03,77,00,00,01";
        if (!row.addressEdit) {
            // The meter's identity read on a page's rotation names another meter.
            device.BeforeDecoding(0xF000, {1, 2});
            device.IdentityReported(row.identity);
            device.AfterResponse();
        } else {
            ASSERT_EQ(takeAndAnswer(0, false, row.identity), ProbeSent);
        }
        if (row.dropped)
            prompt.answer(UserPrompt::Answer::Ok);
        QCoreApplication::processEvents();
        if (!row.dropped) {
            EXPECT_TRUE(prompt.records().isEmpty());
            EXPECT_EQ(device.PageQueue.mid(0, 2), writes) << "built for the identity the meter reported";
            continue;
        }
        EXPECT_EQ(device.PageQueue, device.pageReads) << "the page's reads for the new meter, nothing before";
        ASSERT_EQ(prompt.records().size(), 1);
        EXPECT_TRUE(prompt.records()[0].text.contains(QStringLiteral("Settings > General, The write")))
            << prompt.records()[0].text.toStdString();
    }
}

// A read that learns the meter and fails, however (busy, gateway, garbled, unanswered, refused as
// lacking), is not tried again at once: its next try waits for the connection's rule of a silent
// address's retry (TakeLearningRetry) while the meter's other reads go on and the meter does not
// rest; after four failures in a row, or one refusal as lacking, it rests a rest interval, then
// goes with the next pass of the page's reads. A page's read of the same block waits with it,
// through the rest too, but for a block refused as lacking. The same identity again owes none of it sooner.
// Answered with data, it is owed no more.
TEST_F(IdentifiedDevice, AFailedReadThatLearnsTheMeterWaitsForTheRuleThenRests)
{
    const QString learn = QStringLiteral("01,03,F0,C0,00,06");
    const qint64 restMs = connection.ProbeRestMs();
    struct Row {
        const char* name;
        int exception;
        bool garbled;
        int retries;  // tries that wait for the rule before it rests
        const char* how;  // as the page says the read failed
    } const rows[] = {
        {"device busy (06)", 6, false, 3, "device busy"},
        {"gateway target did not respond (0B)", 11, false, 3, "gateway target did not respond"},
        {"garbled", 0, true, 3, "a garbled reply"},
        {"unanswered", 0, false, 3, "no answer"},
        {"illegal data address (02)", 2, false, 0, "illegal data address"},
    };
    // The page says which read fails and how while it is owed (the text its frame shows); nothing
    // once it is answered.
    const auto shown = [&] { return device.LearningFailureText(); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto fail = [&] {
            if (row.exception)
                device.ExceptionReceived(0x83, row.exception);
            else
                device.ResponseFailed(!row.garbled);
            device.AfterResponse();
        };
        const auto sameMeterAgain = [&] {
            device.IdentityReported(device.IdentityText);
            device.QueueIdentityReads({learn});
        };
        device.PageQueue.clear();
        device.QueueIdentityReads({learn});
        const int lost = device.LostCount;
        QString request;
        ASSERT_TRUE(device.TakeLogRequest(request)) << "the first try ahead of the meter's reads";
        ASSERT_EQ(request.mid(3), learn.mid(3));
        EXPECT_TRUE(shown().isEmpty());
        fail();
        const QString told = QStringLiteral("The read of registers 0xF0C0 to 0xF0C5, which tells how the device's "
                                            "values read, failed (%1): it is asked again; what needs it stays blank "
                                            "until it is read.")
                                 .arg(QString::fromLatin1(row.how));
        EXPECT_EQ(shown(), told);
        for (int k = 0; k < row.retries; ++k) {
            EXPECT_TRUE(device.IdentityReads().isEmpty()) << "not at the head again";
            ASSERT_TRUE(device.LearningRetryOwed());
            EXPECT_EQ(device.LearningFailedMs(), clock.elapsedMs());
            EXPECT_TRUE(device.RetryWaits());
            // Its other reads go on, whole passes of them, without it; a page's read of the same
            // block too.
            device.PageQueue.prepend(learn);
            for (int i = 0; i < 5; ++i)
                EXPECT_NE(takeAndAnswer(), learn.mid(3)) << i;
            EXPECT_FALSE(device.PageQueue.contains(learn));
            sameMeterAgain();
            EXPECT_TRUE(device.IdentityReads().isEmpty()) << "the same meter owes it no sooner";
            clock.advance(200);
            ASSERT_TRUE(device.TakeLearningRetry(request));
            ASSERT_EQ(request.mid(3), learn.mid(3));
            fail();
        }
        EXPECT_FALSE(device.Resting()) << "the meter does not rest for it";
        EXPECT_FALSE(device.LearningRetryOwed()) << "it rests";
        EXPECT_FALSE(device.TakeLearningRetry(request));
        EXPECT_EQ(device.LostCount, lost + (row.retries > 0 ? 1 : 0)) << "given up once, unless refused as lacking";
        EXPECT_EQ(device.OwedLearningReads(), QStringList{learn});
        const qint64 restedAt = clock.elapsedMs();
        bool again = false;
        while (clock.elapsedMs() - restedAt < restMs - 200) {
            // The page shown reads the same block: after four failures that read would be one more
            // try of the failing read (with its own time-outs), so it waits for the rest too. A
            // block refused as lacking is answered; its page reads it as before.
            if (row.retries > 0)
                device.PageQueue.prepend(learn);
            EXPECT_NE(takeAndAnswer(), learn.mid(3)) << "resting, at " << clock.elapsedMs() - restedAt;
            device.PageQueue.removeAll(learn);
            if (!again && clock.elapsedMs() - restedAt >= restMs / 2) {
                again = true;
                sameMeterAgain();
            }
            clock.advance(200);
        }
        clock.advance(200);
        // The next pass of the page's reads takes it along; answered with data now.
        bool sent = false;
        for (int i = 0; i < 6 && !sent; ++i)
            sent = takeAndAnswer() == learn.mid(3);
        EXPECT_TRUE(sent) << "after its rest";
        EXPECT_TRUE(device.OwedLearningReads().isEmpty());
        EXPECT_TRUE(shown().isEmpty()) << "answered: the page says nothing more of it";
        for (int i = 0; i < 10; ++i)
            EXPECT_NE(takeAndAnswer(), learn.mid(3)) << i;
    }
}

// A sample begun once an owed read that learns the meter rested takes it along, ahead of its reads.
TEST_F(IdentifiedDevice, AnOwedReadThatLearnsTheMeterGoesWithTheNextSample)
{
    const QString learn = QStringLiteral("01,03,F0,C0,00,06");
    device.QueueIdentityReads({learn});
    ASSERT_EQ(takeAndAnswer(2), learn.mid(3));
    EXPECT_TRUE(device.IdentityReads().isEmpty());
    device.LogQueue = {"01,03,02,00,00,04"};
    device.StartLogSample();
    EXPECT_TRUE(device.IdentityReads().isEmpty()) << "resting";
    device.FinishLogSample();
    clock.advance(connection.ProbeRestMs());
    device.LogQueue = {"01,03,02,00,00,04"};
    device.StartLogSample();
    EXPECT_EQ(device.IdentityReads(), QStringList{learn});
    EXPECT_EQ(takeAndAnswer(), learn.mid(3));
    EXPECT_EQ(takeAndAnswer(), "03,02,00,00,04");
    EXPECT_TRUE(device.OwedLearningReads().isEmpty());
    device.FinishLogSample();
}

// A read that learns the meter and failed there (waiting for the rule after one failure, resting
// after a refusal as lacking or four failures) failed at that meter only: at every moment another
// meter may answer, the meter that answers next, of the same model too, is sent it at once with its
// identity, ahead of its other reads, never after a rest or the rule's wait.
TEST_F(IdentifiedDevice, AFailedReadThatLearnsTheMeterIsForgottenAtEveryMoment)
{
    const QString learn = QStringLiteral("01,03,F0,C0,00,06");
    struct Moment {
        const char* name;
        std::function<void()> moment;
        QString identity;  // the identity of the meter that answers next
    } const moments[] = {
        {"the user's edit to another address", [&] { device.MoveToAddress(uint8_t(device.DeviceAddress % 247 + 1)); },
         QStringLiteral("meter A")},
        {"a move to another connection",
         [&] {
             TFormPModbus other;
             other.AddDevice(&device);
             connection.AddDevice(&device);
         },
         QStringLiteral("meter A")},
        {"an edit of the connection's line", [&] { connection.LineChanged(); }, QStringLiteral("meter A")},
        {"another identity on a page's read",
         [&] {
             device.BeforeDecoding(0xF000, {1, 2});
             device.IdentityReported(QStringLiteral("meter B"));
             device.AfterResponse();
         },
         QStringLiteral("meter B")},
    };
    struct Failure {
        const char* name;
        int exception;
        int tries;
    } const failures[] = {
        {"unanswered once (it waits for the rule)", 0, 1},
        {"refused as lacking (02, it rests)", 2, 1},
        {"unanswered four times (it rests)", 0, 4},
    };
    for (const Moment& m : moments) {
        for (const Failure& f : failures) {
            SCOPED_TRACE(std::string(m.name) + ", " + f.name);
            ASSERT_NO_FATAL_FAILURE(HearMeterA());
            device.PageQueue.clear();
            device.QueueIdentityReads({learn});
            QString request;
            for (int k = 0; k < f.tries; ++k) {
                ASSERT_TRUE(k == 0 ? device.TakeLogRequest(request) : device.TakeLearningRetry(request)) << k;
                ASSERT_EQ(request.mid(3), learn.mid(3));
                if (f.exception)
                    device.ExceptionReceived(0x83, f.exception);
                else
                    device.ResponseFailed(true);
                device.AfterResponse();
                clock.advance(200);
            }
            ASSERT_FALSE(device.IdentityReads().contains(learn)) << "it waits or rests at this meter";
            m.moment();
            // The probe the moment owes is answered by the next meter, which the series then learns.
            QString sent;
            for (int i = 0; i < 4 && !device.Identified(); ++i)
                sent = takeAndAnswer(0, false, m.identity);
            ASSERT_TRUE(device.Identified());
            device.QueueIdentityReads({learn});
            EXPECT_EQ(device.IdentityReads(), QStringList{learn}) << "owed at once";
            EXPECT_FALSE(device.LearningRetryOwed());
            EXPECT_EQ(takeAndAnswer(), learn.mid(3)) << "the first read the new meter is sent";
            EXPECT_TRUE(device.OwedLearningReads().isEmpty());
        }
    }
}

// The reads queued for one meter when a moment comes: a logging sample's (queued, or held by an
// address pause) and those a waiting command queued (an Alarm Update waiting for the ratios). None
// of them goes, to the meter that answers next nor to the same one: they were built for the meter
// before, so they cost it nothing (no lost read, no failed request of the sample, which ends with
// what it had) and the command waits to be given again.
TEST_F(IdentifiedDevice, ASamplesAndAWaitingCommandsReadsGoUnsentAtEveryMomentAndAnotherIdentity)
{
    const QStringList sampleReads = {"01,03,21,60,00,08", "01,03,21,80,00,62"};
    const QString commandRead = QStringLiteral("01,03,03,00,00,02");
    const QString what = QStringLiteral("ratios");
    struct Row {
        const char* name;
        std::function<void()> before;  // before the sample and the command queue their reads
        std::function<void()> moment;  // after
        bool held;
        QString identity;  // the identity the probe is answered with afterwards
    } const rows[] = {
        {"the user's edit to another address", {}, [&] { device.MoveToAddress(uint8_t(device.DeviceAddress % 247 + 1)); },
         false, QStringLiteral("meter B")},
        {"the user's edit to another address, the reads held", {},
         [&] { device.MoveToAddress(uint8_t(device.DeviceAddress % 247 + 1)); }, true, QStringLiteral("meter A")},
        {"a move to another connection", {},
         [&] {
             TFormPModbus other;
             other.AddDevice(&device);
             connection.AddDevice(&device);
         },
         false, QStringLiteral("meter A")},
        {"an edit of the connection's line", {}, [&] { connection.LineChanged(); }, false, QStringLiteral("meter A")},
        {"another identity after a Disconnect and Connect",
         [&] {
             device.PollingStopped();
             device.PollingStarted();
         },
         {}, false, QStringLiteral("meter B")},
        {"another identity after a Disconnect and Connect, the reads held",
         [&] {
             device.PollingStopped();
             device.PollingStarted();
         },
         {}, true, QStringLiteral("meter B")},
        {"another identity on a page's read", {},
         [&] {
             device.BeforeDecoding(0xF000, {1, 2});
             device.IdentityReported(QStringLiteral("meter B"));
             device.AfterResponse();
         },
         false, QStringLiteral("meter B")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPrompt prompt;
        ASSERT_NO_FATAL_FAILURE(HearMeterA());
        device.PageQueue.clear();
        if (row.before)
            row.before();
        const int lostBefore = device.LostCount;
        shell.samplesDone.clear();
        ASSERT_TRUE(StartLogSampleWith(device, sampleReads));
        if (row.held)
            device.HoldRequests(60000);
        prompt.answer(UserPrompt::Answer::Ok, TFormDeviceLogic::NotReportedText(what, true));
        ASSERT_FALSE(device.ReportedWordsFor(QStringLiteral("Alarm Update"), 0x0300, 2, what));
        ASSERT_EQ(device.CommandReads(), QStringList{commandRead});
        if (row.moment)
            row.moment();
        if (row.held)
            device.ReleaseHeldRequests();
        QStringList sent;
        for (int i = 0; i < 30; ++i) {
            const QString request = takeAndAnswer(0, false, row.identity);
            if (!request.isEmpty())
                sent << request;
            clock.advance(200);
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(device.Identified());
        for (const QString& read : sampleReads + QStringList{commandRead})
            EXPECT_FALSE(sent.contains(read.mid(3))) << read.toStdString() << " was sent: " << sent.join(u' ').toStdString();
        EXPECT_EQ(device.LostCount, lostBefore) << "reads never sent cost the meter nothing";
        EXPECT_EQ(device.LastSampleFailedRequests, 0);
        EXPECT_FALSE(device.IsLogSamplePending()) << "the sample ends with what it had";
        EXPECT_EQ(shell.samplesDone.size(), 1);
        EXPECT_TRUE(device.CommandReads().isEmpty());
    }
}

// A sample begun before the meter told its identity builds nothing for it: none of the reads the
// series made for the model and firmware the window holds goes, not after the identity either;
// its row stays empty and the meter failed nothing. A meter that never told one and rests (it is
// silent) loses the sample's reads, as a resting meter does.
TEST_F(IdentifiedDevice, ASampleBegunBeforeTheIdentityIsBuiltForNoMeter)
{
    const QStringList sampleReads = {"01,03,21,60,00,08", "01,03,21,80,00,62"};
    for (const UnheardRow& row : UnheardRows()) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(HearMeterA());
        row.unheard();
        ASSERT_FALSE(device.Identified());
        const int lostBefore = device.LostCount;
        shell.samplesDone.clear();
        ASSERT_TRUE(StartLogSampleWith(device, sampleReads));
        EXPECT_TRUE(device.LogQueue.isEmpty());
        QStringList sent;
        for (int i = 0; i < 30; ++i) {
            const QString request = takeAndAnswer(0, false, QStringLiteral("meter A"));
            if (!request.isEmpty())
                sent << request;
            clock.advance(200);
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(device.Identified());
        for (const QString& read : sampleReads)
            EXPECT_FALSE(sent.contains(read.mid(3))) << read.toStdString();
        EXPECT_EQ(device.LostCount, lostBefore);
        EXPECT_EQ(device.LastSampleFailedRequests, 0);
        EXPECT_EQ(shell.samplesDone.size(), 1);
    }
    // Silent from the start: the probe gives up and the meter rests; its sample is lost data.
    device.PollingStopped();
    device.IdentityText.clear();
    device.FirmwareVersion.clear();
    device.PollingStarted();
    for (int i = 0; i < 200 && !device.Resting(); ++i) {
        QString request;
        if (!device.TakeLogRequest(request))
            device.TakePollRequest(request);
        if (!request.isEmpty())
            device.ResponseFailed(true);
        device.AfterResponse();
        clock.advance(500);
    }
    ASSERT_TRUE(device.Resting());
    const int lostBefore = device.LostCount;
    ASSERT_TRUE(StartLogSampleWith(device, sampleReads));
    EXPECT_TRUE(device.LogQueue.isEmpty());
    EXPECT_EQ(device.LostCount, lostBefore + 2);
    EXPECT_EQ(device.LogFailedRequests, 2);
    device.FinishLogSample();
}
