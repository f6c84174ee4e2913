#include "tests/smoke/SeriesLinePeer.h"

#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

// Two windows of each series on one line to the libmodbus slave, over a network connection and
// over a serial line on a pseudo-terminal, with a short time-out, connecting at the same moment:
// meter A, whose identity reply queues the reads that learn it, and meter B beside it. A meter that
// answers its identity but never answers one of those reads, always garbles it, or always answers
// it "busy" or "gateway target did not respond", and one that refuses its identity read (a
// register it lacks, a gateway whose target is silent) or garbles it, costs B no more than a
// silent address does: one try before B's first page read, which comes about as soon as with B
// alone, and B's page reads over a while are at least two thirds of those it has beside an A
// that answers everything, in the same test.

namespace {

constexpr int kTimeoutMs = 100;
constexpr int kIntervalMs = 20;
constexpr int kWindowMs = 9000;
constexpr uint8_t kA = 8;
constexpr uint8_t kB = 5;

struct LearningCase {
    int type;  // a device type of the series, as the smoke rows identify it
    bool serial;
    ModbusSlave::BlockFault fault;
    int exceptionCode = 0;
    bool identity = false;  // the identity read fails instead of a read that learns the meter
    bool pageReadsIt = false;  // the read failing is one A's page reads too
};

std::string FaultName(const LearningCase& c)
{
    std::string name = c.identity ? "Identity" : c.pageReadsIt ? "PageReadsIt" : "";
    switch (c.fault) {
    case ModbusSlave::BlockFault::Ignore: return name + "Ignored";
    case ModbusSlave::BlockFault::Garble: return name + "Garbled";
    case ModbusSlave::BlockFault::Exception:
        return name + (c.exceptionCode == 6    ? "Busy"
                       : c.exceptionCode == 2  ? "Lacking"
                       : c.exceptionCode == 11 ? "GatewayTargetSilent"
                                               : "Exception");
    }
    return name;
}

std::ostream& operator<<(std::ostream& os, const LearningCase& c)
{
    return os << "type " << c.type << (c.serial ? " serial " : " network ") << FaultName(c);
}

class LearningReadPeer : public SeriesLinePeer, public ::testing::WithParamInterface<LearningCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartLine(GetParam().type, GetParam().serial, PeerPace{kIntervalMs, kTimeoutMs}));
    }

    struct Outcome {
        int bPageReads = 0;  // B's page reads in the window after its first
        QList<qsizetype> aFaultedTries;  // A's tries of the faulted read in the log, all run long
        QList<Received> log;
        qsizetype bFirstPage = -1;  // B's first page read in the log
        qint64 bFirstPageMs = -1;  // its time after the first request of the run
        QString aShown;  // what A's page said of a failing read at the end of the window
    };

    // A and B polled until B's first page read and a window after it (B alone with withA false);
    // A's read faulted if given.
    Outcome Run(const QSet<QString>& learning, const LearningRead* faulted, bool withA = true,
                int windowMs = kWindowMs)
    {
        Outcome outcome;
        slave->clearBlockFaults();
        if (faulted)
            slave->setBlockFault(kA, faulted->start, faulted->count, GetParam().fault, GetParam().exceptionCode);
        slave->clearRequests();
        if (withA)
            Add(kA);
        Add(kB);
        const QString probeText = ProbeText();
        const auto bPage = [&](const Received& r) {
            return r.address == kB && r.text != probeText && !learning.contains(r.text);
        };
        std::optional<std::chrono::steady_clock::time_point> firstPage;
        {
            // The windows' frames may be made again for what their meters report.
            const FirstShowTimers::LetRun rebuilt;
            EXPECT_TRUE(connection->StartPolling());
            EXPECT_TRUE(WaitFor([&] {
                const QList<Received> log = Log();
                return std::any_of(log.cbegin(), log.cend(), bPage);
            })) << "B's pages are read";
            // A real peer answers meanwhile.
            if (windowMs > 0)
                QTest::qWait(windowMs + 200);
        }
        if (withA && !windows.empty() && windows.front()->UIFrame) {
            const QLabel* said = windows.front()->UIFrame->LabelReadFailure;
            outcome.aShown = said->isVisibleTo(windows.front()->UIFrame) ? said->text() : QString();
        }
        EndRun();
        outcome.log = Log();
        for (qsizetype i = 0; i < outcome.log.size(); ++i) {
            const Received& r = outcome.log[i];
            if (faulted && r.address == kA && r.text == faulted->text)
                outcome.aFaultedTries << i;
            if (!bPage(r))
                continue;
            if (!firstPage) {
                firstPage = r.at;
                outcome.bFirstPage = i;
                outcome.bFirstPageMs =
                    std::chrono::duration_cast<std::chrono::milliseconds>(r.at - outcome.log[0].at).count();
            }
            if (r.at - *firstPage < std::chrono::milliseconds(kWindowMs))
                ++outcome.bPageReads;
        }
        return outcome;
    }
};

TEST_P(LearningReadPeer, AFailingReadThatLearnsAMeterCostsTheOtherAtMostAThird)
{
    const QList<LearningRead> reads = LearningReadList();
    ASSERT_FALSE(reads.isEmpty());
    QSet<QString> learning;
    for (const LearningRead& read : reads)
        learning << read.text;
    // The yardsticks: B alone, and B beside an A that answers everything. The read faulted is the
    // identity read, or the first that only learns the meter (A's page does not read the same
    // block), so A's page reads go on; or the first A's page reads too, whose page read is no
    // more than one more try of the failing read.
    const Outcome alone = Run(learning, nullptr, false, 0);
    ASSERT_GE(alone.bFirstPage, 0);
    const Outcome answered = Run(learning, nullptr);
    const LearningRead identity{ProbeText(), probe.start, probe.count};
    const LearningRead* faulted = &reads.first();
    for (const LearningRead& read : reads) {
        const auto tries = std::count_if(answered.log.cbegin(), answered.log.cend(), [&read](const Received& r) {
            return r.address == kA && r.text == read.text;
        });
        if (GetParam().pageReadsIt ? tries > 1 : tries == 1) {
            faulted = &read;
            break;
        }
    }
    if (GetParam().pageReadsIt && std::count_if(answered.log.cbegin(), answered.log.cend(), [&](const Received& r) {
            return r.address == kA && r.text == faulted->text;
        }) < 2)
        GTEST_SKIP() << "A's page reads none of the blocks that learn its meter";
    if (GetParam().identity)
        faulted = &identity;
    ASSERT_GT(answered.bPageReads, 20) << "B's page reads are read";

    const Outcome failing = Run(learning, faulted);
    QStringList shown;
    for (const Received& r : failing.log)
        shown << QStringLiteral("%1:%2").arg(r.address).arg(r.text);
    SCOPED_TRACE(shown.mid(0, 200).join(u' ').toStdString());
    const QList<qsizetype>& tries = failing.aFaultedTries;
    EXPECT_GE(tries.size(), 2) << faulted->text.toStdString() << " is tried again";
    // B's first page read: after at most one try of A's failing read (a retry held back a whole
    // rest interval goes as an overdue probe does, and counts not), and about as soon as alone
    // (one time-out and one query gap more; times with slack only).
    ASSERT_GE(failing.bFirstPage, 0);
    const qint64 restMs = connection->ProbeRestMs();
    int triesBefore = 0;
    for (qsizetype k = 0; k < tries.size() && tries[k] < failing.bFirstPage; ++k)
        triesBefore += k == 0 || std::chrono::duration_cast<std::chrono::milliseconds>(
                                     failing.log[tries[k]].at - failing.log[tries[k - 1]].at).count()
                                     < restMs - kIntervalMs;
    EXPECT_LE(triesBefore, 1) << "tries of " << faulted->text.toStdString() << " before B's first page read";
    EXPECT_LE(failing.bFirstPageMs, alone.bFirstPageMs + kTimeoutMs + kIntervalMs + 2000)
        << "B's first page read, alone after " << alone.bFirstPageMs << " ms";
    // Each retry waits for B's page reads and two time-outs of the line answered since, unless it
    // waited a whole rest interval (held back that long, or resting), and goes as a probe at rest.
    for (qsizetype k = 1; k < tries.size(); ++k) {
        const auto bReads = std::count_if(failing.log.cbegin() + tries[k - 1], failing.log.cbegin() + tries[k],
                                          [](const Received& r) { return r.address == kB; });
        const auto gapMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               failing.log[tries[k]].at - failing.log[tries[k - 1]].at).count();
        if (gapMs < restMs - kIntervalMs) {
            EXPECT_GE(bReads, 1) << "try " << k + 1 << " of " << faulted->text.toStdString();
        }
        EXPECT_GE(gapMs, 2 * kTimeoutMs - kIntervalMs) << "try " << k + 1 << " of " << faulted->text.toStdString();
    }
    // A's page says which read fails and how, as it says a refused identity.
    const QString block = QStringLiteral("0x") + QStringLiteral("%1").arg(faulted->start, 4, 16, QLatin1Char('0')).toUpper();
    const char* how = GetParam().fault == ModbusSlave::BlockFault::Ignore  ? "no answer"
                      : GetParam().fault == ModbusSlave::BlockFault::Garble ? "garbled"
                      : GetParam().exceptionCode == 6                       ? "busy"
                      : GetParam().exceptionCode == 11                      ? "target"
                                                                            : "illegal data address";
    if (GetParam().identity) {
        if (GetParam().fault == ModbusSlave::BlockFault::Exception) {
            EXPECT_TRUE(failing.aShown.contains(QLatin1String(how))) << failing.aShown.toStdString();
        }
    } else {
        EXPECT_TRUE(failing.aShown.contains(block) && failing.aShown.contains(QLatin1String(how)))
            << "A's page says: " << failing.aShown.toStdString();
    }
    EXPECT_GE(3 * failing.bPageReads, 2 * answered.bPageReads)
        << faulted->text.toStdString() << ": B's page reads " << failing.bPageReads << " beside a failing A, "
        << answered.bPageReads << " beside an A that answers";
}

// A CTest test per series, kind of line and failure; the six series each queue reads that learn
// their meter at its identity reply.
constexpr int kSeriesTypes[] = {1, 6, 8, 12, 15, 16};  // Dornix-Z, Dornix-N, Dornix VI, classic, Falko 350, Selvar 680

std::vector<LearningCase> Cases()
{
    std::vector<LearningCase> cases;
    for (const int type : kSeriesTypes)
        for (const bool serial : {false, true}) {
            cases.push_back({type, serial, ModbusSlave::BlockFault::Ignore});
            cases.push_back({type, serial, ModbusSlave::BlockFault::Garble});
            cases.push_back({type, serial, ModbusSlave::BlockFault::Exception, 6});
            cases.push_back({type, serial, ModbusSlave::BlockFault::Exception, 11});
            cases.push_back({type, serial, ModbusSlave::BlockFault::Garble, 0, true});
            cases.push_back({type, serial, ModbusSlave::BlockFault::Exception, 2, true});
            cases.push_back({type, serial, ModbusSlave::BlockFault::Exception, 11, true});
            cases.push_back({type, serial, ModbusSlave::BlockFault::Ignore, 0, false, true});
        }
    return cases;
}

std::string CaseName(const testing::TestParamInfo<LearningCase>& info)
{
    return std::string(RowOf(info.param.type).series) + (info.param.serial ? "_Serial_" : "_Tcp_")
           + FaultName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Series, LearningReadPeer, testing::ValuesIn(Cases()), CaseName);

// The node of the path in a window's tree shown, as a click does; false when the frame lacks it.
bool ShowNode(TFormDeviceLogic& form, bool settings, const QString& path)
{
    TFormDeviceUI* frame = form.UIFrame;
    QTreeWidget* tree = frame ? (settings ? frame->TreeViewSettings : frame->TreeViewData) : nullptr;
    QTreeWidgetItem* node = tree ? TFormDeviceUI::FindNodeByPath(tree, path) : nullptr;
    if (!node)
        return false;
    frame->PageControlIndex->setCurrentWidget(settings ? frame->TabSheetParaSet : frame->TabSheetDataView);
    tree->setCurrentItem(node);
    return true;
}

// Meter A answers one read that learns it never, or "busy", while its page that reads the
// identity block again (the meter-information page) is shown again and again, with another page
// between: every reply to it is A's identity unchanged. The failed read's tries keep their
// spacing: before a fourth failure each waits for B's page reads and two time-outs of the line,
// after it each rests a rest interval; the same identity again sends it no sooner.
class LearningReadAgainPeer : public LearningReadPeer {
protected:
    // A rest interval several times as long as a turn of the two pages.
    static constexpr int kAgainTimeoutMs = 200;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            StartLine(GetParam().type, GetParam().serial, PeerPace{kIntervalMs, kAgainTimeoutMs}));
    }
};

TEST_P(LearningReadAgainPeer, TheSameIdentityAgainSendsAFailedLearningReadNoSooner)
{
    const QList<LearningRead> reads = LearningReadList();
    ASSERT_FALSE(reads.isEmpty());
    slave->clearRequests();
    TFormDeviceLogic* a = Add(kA);
    Add(kB);
    // A's page that reads the identity block, and another page of its tree; the read faulted
    // is one that only learns the meter (neither page reads it).
    const QString probe = a->IdentificationProbe().mid(2);
    bool settings = false;
    QString identityPage;
    QString otherPage;
    QStringList pageReads;
    for (const bool tree : {false, true}) {
        QTreeWidget* view = tree ? a->UIFrame->TreeViewSettings : a->UIFrame->TreeViewData;
        for (QTreeWidgetItemIterator it(view); *it; ++it) {
            if ((*it)->childCount() > 0 || !ShowNode(*a, tree, TFormDeviceUI::NodePath(*it)))
                continue;
            const QStringList shown = a->PageReads(a->PolledPage());
            const bool identity = std::any_of(shown.cbegin(), shown.cend(), [&probe](const QString& read) {
                return read.mid(2).compare(probe, Qt::CaseInsensitive) == 0;
            });
            if (identity && identityPage.isEmpty()) {
                settings = tree;
                identityPage = TFormDeviceUI::NodePath(*it);
                pageReads << shown;
            }
        }
    }
    ASSERT_FALSE(identityPage.isEmpty()) << "a page of A reads its identity block";
    // The other page: the one that reads least, so that A's queue empties soon after each turn.
    QTreeWidget* view = settings ? a->UIFrame->TreeViewSettings : a->UIFrame->TreeViewData;
    QStringList otherReads;
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        const QString path = TFormDeviceUI::NodePath(*it);
        if ((*it)->childCount() > 0 || path == identityPage || !ShowNode(*a, settings, path))
            continue;
        const QStringList shown = a->PageReads(a->PolledPage());
        if (otherPage.isEmpty() || shown.size() < otherReads.size()) {
            otherPage = path;
            otherReads = shown;
        }
    }
    ASSERT_FALSE(otherPage.isEmpty());
    pageReads << otherReads;
    // Compared by the block's start: a page's count may follow the firmware the meter reports.
    const LearningRead* faulted = nullptr;
    for (const LearningRead& read : reads)
        if (!faulted && std::none_of(pageReads.cbegin(), pageReads.cend(), [&read](const QString& page) {
                const QStringList b = page.split(u',');
                return b[2].toInt(nullptr, 16) * 256 + b[3].toInt(nullptr, 16) == read.start;
            }))
            faulted = &read;
    ASSERT_NE(faulted, nullptr) << "a read that only learns the meter";
    slave->setBlockFault(kA, faulted->start, faulted->count, GetParam().fault, GetParam().exceptionCode);
    ASSERT_TRUE(ShowNode(*a, settings, identityPage));

    QSet<QString> learning;
    for (const LearningRead& read : reads)
        learning << read.text;
    const QString probeText = ProbeText();
    {
        const FirstShowTimers::LetRun rebuilt;
        EXPECT_TRUE(connection->StartPolling());
        EXPECT_TRUE(WaitFor([&] {
            const QList<Received> log = Log();
            return std::any_of(log.cbegin(), log.cend(), [&](const Received& r) {
                return r.address == kB && r.text != probeText && !learning.contains(r.text);
            });
        })) << "B's pages are read";
        // The user steps to the other page and back whenever A's page reads have gone and a pass
        // of its page ended (a little while with an empty queue): each time A's page reads the
        // identity block again, well within a rest interval.
        const auto tried = [&] {
            const QList<Received> log = Log();
            return std::count_if(log.cbegin(), log.cend(), [&](const Received& r) {
                return r.address == kA && r.text == faulted->text;
            });
        };
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(8000);
        std::optional<std::chrono::steady_clock::time_point> emptySince;
        while (std::chrono::steady_clock::now() < end && tried() < 6) {
            QTest::qWait(25);
            const auto now = std::chrono::steady_clock::now();
            if (!a->PageQueue.isEmpty())
                emptySince.reset();
            else if (!emptySince)
                emptySince = now;
            else if (now - *emptySince >= std::chrono::milliseconds(100)) {
                ShowNode(*a, settings, otherPage);
                ShowNode(*a, settings, identityPage);
                emptySince.reset();
            }
        }
    }
    EndRun();
    const QList<Received> log = Log();
    QStringList shown;
    QList<qsizetype> tries;
    for (qsizetype i = 0; i < log.size(); ++i) {
        shown << QStringLiteral("%1:%2").arg(log[i].address).arg(log[i].text);
        if (log[i].address == kA && log[i].text == faulted->text)
            tries << i;
    }
    SCOPED_TRACE(shown.mid(0, 300).join(u' ').toStdString());
    ASSERT_GE(tries.size(), 5) << faulted->text.toStdString() << " rests after its fourth failure and is tried again";
    int identityAgain = 0;
    const qint64 restMs = connection->ProbeRestMs();
    for (qsizetype k = 1; k < tries.size(); ++k) {
        const auto between = [&](auto&& match) {
            return std::count_if(log.cbegin() + tries[k - 1], log.cbegin() + tries[k], match);
        };
        identityAgain += between([&](const Received& r) { return r.address == kA && r.text == probeText; }) > 0;
        const auto gapMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(log[tries[k]].at - log[tries[k - 1]].at).count();
        SCOPED_TRACE(testing::Message() << "try " << k + 1 << " of " << faulted->text.toStdString() << ", "
                                        << gapMs << " ms after the one before");
        if (k < 4) {
            EXPECT_GE(between([](const Received& r) { return r.address == kB; }), 1);
            EXPECT_GE(gapMs, 2 * kAgainTimeoutMs - kIntervalMs);
        } else {
            EXPECT_GE(gapMs, restMs - kIntervalMs) << "a rest interval after the failure before";
        }
    }
    EXPECT_GE(identityAgain, 3) << "A's identity was read again between tries";
}

// A CTest test per series, kind of line and failure. Dornix-Z owes its learning read again only
// at the reply to its probe or to another meter, never at a page's read of its identity.
std::vector<LearningCase> AgainCases()
{
    std::vector<LearningCase> cases;
    for (const int type : {6, 8, 12, 15, 16})
        for (const bool serial : {false, true}) {
            cases.push_back({type, serial, ModbusSlave::BlockFault::Ignore});
            cases.push_back({type, serial, ModbusSlave::BlockFault::Exception, 6});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Series, LearningReadAgainPeer, testing::ValuesIn(AgainCases()), CaseName);

} // namespace
