#include "tests/smoke/CommandPeer.h"

#include "device/DevicePage.h"
#include "device/SettingsControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

// A window of each series on a serial line to the libmodbus slave, its meter identified and its
// settings read; then the meter stops answering (it neither answers nor carries out what it is
// sent) before the first write block of the user's command, or between its first and second
// block. The command is Send All, or Update Device on the first settings page that has it. After
// the tries of the write the meter did not answer, a box says what was not written, that the
// meter did not answer, and names the writes of the same command that were not sent; when the
// meter answers again nothing of that command goes to it unasked, and the meter's words are
// unchanged but for the block it acknowledged.

namespace {

using namespace command_peer;

struct WriteCase {
    int type;
    bool sendAll;       // Send All, else Update Device on a settings page
    bool betweenBlocks;  // the meter answers the first block and stops before the second
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c)
{
    return os << "type " << c.type << (c.sendAll ? " Send All" : " Update Device")
              << (c.betweenBlocks ? " between blocks" : " before the first block");
}

class UnansweredWritePeer : public CommandPeer, public ::testing::WithParamInterface<WriteCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartLine(GetParam().type, true, PeerPace{kIntervalMs, kTimeoutMs}));
    }
};

TEST_P(UnansweredWritePeer, AWriteTheMeterNeverAnsweredIsSaidAndNothingOfItsCommandGoesLater)
{
    const WriteCase c = GetParam();
    GoingOnPrompt boxes;
    const FirstShowTimers::LetRun rebuilt;
    TFormDeviceLogic* form = MeterInUse();
    ASSERT_TRUE(form && Settled(*form)) << "the meter is identified and learnt";
    // Send All writes what the settings pages read: each is shown first.
    if (c.sendAll)
        for (int leaf = 0; SettingsLeaf(*form, leaf); ++leaf)
            ShowSettingsLeaf(*form, leaf);

    // From its first (or second) write on, the meter neither answers nor carries out anything.
    std::atomic<int> writesSeen{0};
    std::atomic<bool> stopped{false};
    const int answered = c.betweenBlocks ? 1 : 0;
    const auto stopAnswering = [&] {
        slave->setSilenceRule([&](const QByteArray& r) {
            if (stopped)
                return true;
            if (r.size() >= 2 && IsWrite(uint8_t(r[1])) && writesSeen++ >= answered)
                stopped = true;
            return bool(stopped);
        });
    };
    // The command: Send All, or Update Device of the first settings page whose update writes
    // enough blocks (the updates of the pages before go to the meter that still answers).
    std::vector<uint16_t> before;
    qsizetype writesBefore = 0;
    QPointer<QLineEdit> entry;
    QStringList queued;
    for (int leaf = 0; !c.sendAll || leaf == 0; ++leaf) {
        QPushButton* update = nullptr;
        if (!c.sendAll) {
            ASSERT_TRUE(SettingsLeaf(*form, leaf)) << "a settings page whose Update Device writes " << answered + 1
                                                   << " block(s) at least";
            if (!ShowSettingsLeaf(*form, leaf) || !(update = UpdateButton(*form)))
                continue;
        }
        ASSERT_TRUE(Settled(*form));
        before = slave->holdingRegisters(0, 0x10000);
        writesBefore = Writes().size();
        boxes.texts.clear();
        // An entry of the page counts as the user's change (what it shows stays as it is).
        entry = nullptr;
        if (!c.sendAll)
            for (QLineEdit* edit : form->UIFrame->CurrentPage->findChildren<QLineEdit*>())
                if (edit->isEnabled() && SettingsRecord::Noted(edit) && !SettingsRecord::Changed(edit)) {
                    SettingsRecord::MarkChanged(edit);
                    entry = edit;
                    break;
                }
        // No reply is handled until the command has queued what it writes.
        if (c.sendAll)
            form->SendAllSettings();
        else
            update->click();
        queued = QueuedWrites(*form);
        if (queued.size() >= answered + 1) {
            stopAnswering();
            break;
        }
        ASSERT_FALSE(c.sendAll) << "Send All writes " << answered + 1 << " block(s) at least";
    }
    SCOPED_TRACE(("queued: " + queued.join(QStringLiteral("; ")) + "\ntold: " + boxes.texts.join(u'|')).toStdString());

    const auto unanswered = [&boxes] {
        for (const QString& text : boxes.texts)
            if (text.contains(QStringLiteral("did not answer the write")))
                return text;
        return QString();
    };
    ASSERT_TRUE(WaitFor([&] { return !unanswered().isEmpty(); })) << [&] {
        QStringList log;
        for (const Received& r : Log().mid(0))
            log << QStringLiteral("%1:%2").arg(r.address).arg(r.text);
        return (log.mid(log.size() - 60).join(u' ') + "\nboxes: " + boxes.texts.join(u'|')).toStdString();
    }();
    const QString box = unanswered();
    const QList<Write> sentUntilBox = Writes().mid(writesBefore);
    ASSERT_GE(sentUntilBox.size(), answered + 1);
    // "Writing failed" where nothing was written, else the block the meter acknowledged.
    if (c.betweenBlocks)
        EXPECT_TRUE(box.contains(QStringLiteral("Written: ")) && !box.contains(QStringLiteral("Writing failed")))
            << box.toStdString();
    else
        EXPECT_TRUE(box.contains(QStringLiteral("Writing failed"))) << box.toStdString();
    const Write givenUp = sentUntilBox[answered];
    // The tries of the write given up, and nothing else after the block the meter acknowledged.
    for (qsizetype i = answered; i < sentUntilBox.size(); ++i)
        EXPECT_EQ(sentUntilBox[i], givenUp) << "write " << i << " went after the meter stopped answering";
    // The box names the writes of the command that were not sent.
    if (queued.size() > answered + 1)
        EXPECT_TRUE(box.contains(QStringLiteral("Not sent either")) && box.contains(queued.last())) << box.toStdString();

    // Nothing of the Update reached the meter: the entry changed stays a change not sent, and the
    // page says so.
    if (!c.sendAll && !c.betweenBlocks && entry) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(SettingsRecord::Changed(entry)) << entry->objectName().toStdString();
        auto* notice = form->UIFrame->CurrentPage->findChild<QLabel*>(QStringLiteral("LabelUnsentChanges"));
        EXPECT_TRUE(notice && !notice->isHidden()) << "the notice of changes not sent";
    }

    // The meter answers again: nothing of the command goes to it unasked.
    const qsizetype triesSeen = Writes().size();
    slave->setSilenceRule(nullptr);
    QTest::qWait(20 * kTimeoutMs);
    const QList<Write> after = Writes().mid(triesSeen);
    EXPECT_TRUE(after.isEmpty()) << after.size() << " writes went once the meter answered again";
    EXPECT_EQ(std::count_if(boxes.texts.cbegin(), boxes.texts.cend(),
                            [](const QString& t) { return t.contains(QStringLiteral("did not answer the write")); }),
              1);
    // The meter's words: changed only inside the block it acknowledged.
    const std::vector<uint16_t> now = slave->holdingRegisters(0, 0x10000);
    for (size_t reg = 0; reg < now.size(); ++reg) {
        if (now[reg] == before[reg])
            continue;
        const bool acknowledged = c.betweenBlocks && !sentUntilBox.isEmpty() && int(reg) >= sentUntilBox[0].start
                                  && int(reg) < sentUntilBox[0].start + sentUntilBox[0].count;
        EXPECT_TRUE(acknowledged) << "register 0x" << std::hex << reg << " changed";
    }
}

// Each series' settings writer: Send All and Update Device, the meter stopping before the first
// block and between two.
std::vector<WriteCase> Cases()
{
    std::vector<WriteCase> cases;
    for (const int type : {1, 6, 8, 12, 15, 16})  // Dornix-Z, Dornix-N, Dornix VI, classic, Falko 350, Selvar 680
        for (const bool sendAll : {true, false})
            for (const bool between : {false, true})
                // The classic Dornix writes every command of its settings as one block.
                if (!(between && type == 12))
                    cases.push_back({type, sendAll, between});
    return cases;
}

std::string CaseName(const testing::TestParamInfo<WriteCase>& info)
{
    return std::string(RowOf(info.param.type).series) + (info.param.sendAll ? "_SendAll" : "_UpdateDevice")
           + (info.param.betweenBlocks ? "_BetweenBlocks" : "_BeforeTheFirstBlock");
}

INSTANTIATE_TEST_SUITE_P(Series, UnansweredWritePeer, testing::ValuesIn(Cases()), CaseName);

}  // namespace

namespace {

using namespace command_peer;

// Send All of each series (one firmware band) over TCP and over a serial line: the meter stops
// answering at the k-th request of the command (a write or one of its own read-backs) and answers
// again once the box is shown; or it refuses the k-th write with 02, or with 04. Judged from the
// wire, with a readings page shown: after a stop nothing of the command reaches the meter but the
// tries of the k-th, and nothing of it goes once the meter answers again; after a refusal every
// other request of the command goes in its order. The one box names exactly the writes the meter
// acknowledged, the request it did not answer or the write it refused (with its reason), and the
// writes not sent. Every k is taken, split over the tests of a series by its remainder.
enum class Stop { Silent, Refused02, Refused04 };

struct StopCase {
    int type;
    bool serial;
    Stop stop;
    int part;   // the ks of this test: those whose place among the eligible requests is part
    int parts;  // modulo parts
};

std::ostream& operator<<(std::ostream& os, const StopCase& c)
{
    return os << "type " << c.type << (c.serial ? " serial" : " TCP") << " stop " << int(c.stop) << " part "
              << c.part << "/" << c.parts;
}

// A request as its protocol data unit (function on, no address, header or check sum), in hex.
QByteArray UnitOfText(const QString& request)
{
    QByteArray unit;
    for (const QString& byte : request.split(u',').mid(1))
        unit.append(char(byte.toInt(nullptr, 16)));
    return unit.toHex();
}

class CommandStopPeer : public CommandPeer, public ::testing::WithParamInterface<StopCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartLine(GetParam().type, GetParam().serial, PeerPace{kIntervalMs, kTimeoutMs}));
    }

    QByteArray UnitOfAdu(const QByteArray& adu) const
    {
        return (serial ? adu.mid(1, adu.size() - 3) : adu.mid(7)).toHex();
    }

    // The units the slave received from index on.
    QList<QByteArray> Received(qsizetype from) const
    {
        QList<QByteArray> units;
        for (const QByteArray& adu : slave->requests().mid(from))
            units << UnitOfAdu(adu);
        return units;
    }

    // Shows the first readings page.
    void ShowReadings(TFormDeviceLogic& form)
    {
        if (!form.UIFrame || !form.UIFrame->TreeViewData)
            return;
        form.UIFrame->PageControlIndex->setCurrentWidget(form.UIFrame->TabSheetDataView);
        for (QTreeWidgetItemIterator it(form.UIFrame->TreeViewData); *it; ++it)
            if ((*it)->childCount() == 0) {
                form.UIFrame->TreeViewData->setCurrentItem(*it);
                break;
            }
    }

    // How often target is named in part of a box.
    static int Named(const QString& part, const QString& target)
    {
        int n = 0;
        for (qsizetype at = part.indexOf(target); at >= 0; at = part.indexOf(target, at + 1)) {
            // "register 0x0100" is not "registers 0x0100 to ..." and so on: the name ends there.
            const qsizetype end = at + target.size();
            if (end == part.size() || part[end] == u'.' || part[end] == u';' || part[end] == u' ')
                ++n;
        }
        return n;
    }

    // The part of box after label up to the next of ends (or its end).
    static QString PartOf(const QString& box, const QString& label, const QStringList& ends)
    {
        const qsizetype at = box.indexOf(label);
        if (at < 0)
            return {};
        qsizetype end = box.size();
        for (const QString& e : ends) {
            const qsizetype found = box.indexOf(e, at + label.size());
            if (found >= 0)
                end = std::min(end, found);
        }
        return box.mid(at + label.size(), end - at - label.size());
    }
};

TEST_P(CommandStopPeer, TheCommandEndsWhereTheMeterStoppedAndOneBoxSaysWhatWent)
{
    const StopCase c = GetParam();
    const bool silent = c.stop == Stop::Silent;
    GoingOnPrompt boxes;
    const FirstShowTimers::LetRun rebuilt;
    TFormDeviceLogic* form = MeterInUse();
    ASSERT_TRUE(form && Settled(*form)) << "the meter is identified and learnt";
    for (int leaf = 0; SettingsLeaf(*form, leaf); ++leaf)
        ShowSettingsLeaf(*form, leaf);
    ShowReadings(*form);
    ASSERT_TRUE(Settled(*form));
    // What the readings page reads on its own, a few passes of it: such a read on the wire may be
    // the page's as well as the command's, and judges neither.
    const qsizetype readingsFrom = slave->requests().size();
    QTest::qWait(25 * kIntervalMs);
    QList<QByteArray> pageReads = Received(readingsFrom);
    // And what the meter's probe and the reads that learn it read, which a rest brings again.
    const auto readUnit = [](int function, int start, int count) {
        return QByteArray::fromHex(QStringLiteral("%1%2%3")
                                       .arg(function, 2, 16, QLatin1Char('0'))
                                       .arg(start, 4, 16, QLatin1Char('0'))
                                       .arg(count, 4, 16, QLatin1Char('0'))
                                       .toLatin1())
            .toHex();
    };
    pageReads << readUnit(probe.function, probe.start, probe.count);
    for (const LearningRead& read : LearningReadList())
        pageReads << readUnit(3, read.start, read.count);
    const std::vector<uint16_t> served = slave->holdingRegisters(0, 0x10000);

    int taken = 0;
    for (int place = c.part;; place += c.parts) {
        slave->setSilenceRule(nullptr);
        slave->setExceptionRule(nullptr);
        slave->setHoldingRegisters(0, served);
        ASSERT_TRUE(Settled(*form)) << "the meter answers again";
        const qsizetype from = slave->requests().size();
        boxes.texts.clear();
        // No reply is handled until the command has queued what it sends.
        form->SendAllSettings();
        const QStringList command = form->WriteQueue();
        QList<QByteArray> units;
        QList<int> eligible;
        // The slave serves the standard functions only: the ks stop before the first request of
        // another (a meter's own write, which the slave refuses or leaves unanswered).
        qsizetype servable = command.size();
        for (const QString& request : command) {
            const int function = request.section(u',', 1, 1).toInt(nullptr, 16);
            if (!QList<int>{0x03, 0x05, 0x06, 0x0F, 0x10}.contains(function))
                servable = std::min(servable, units.size());
            if (units.size() < servable && (silent || IsWrite(uint8_t(function))))
                eligible << int(units.size());
            units << UnitOfText(request);
        }
        ASSERT_FALSE(command.isEmpty()) << "Send All sends";
        if (place >= eligible.size())
            break;
        const int k = eligible[place];
        ++taken;
        const QString kth = command[k];
        const bool kthWrites = IsWrite(uint8_t(kth.section(u',', 1, 1).toInt(nullptr, 16)));
        SCOPED_TRACE(("k " + QString::number(k) + " of " + QString::number(command.size()) + ": " + kth + "\ncommand: "
                      + command.join(u' ') + "\ntold: " + boxes.texts.join(u'|'))
                         .toStdString());
        // The meter's rule: it follows the command's requests as they come, and from the k-th on
        // it answers nothing (or refuses the k-th alone).
        auto next = std::make_shared<std::atomic<int>>(0);
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        const auto follows = [this, next, units, k](const QByteArray& adu) {
            const int at = *next;
            if (at < units.size() && UnitOfAdu(adu) == units[at]) {
                ++*next;
                return at == k;
            }
            return false;
        };
        if (silent)
            slave->setSilenceRule([follows, stopped](const QByteArray& adu) {
                if (*stopped)
                    return true;
                return bool(*stopped = follows(adu));
            });
        else
            slave->setExceptionRule([follows, code = c.stop == Stop::Refused02 ? 2 : 4](const QByteArray& adu) {
                return follows(adu) ? code : 0;
            });

        const QString key = silent ? QStringLiteral("did not answer") : QStringLiteral("refused the write");
        const auto told = [&] {
            QStringList said;
            for (const QString& text : boxes.texts)
                if (text.contains(key) || text.contains(QStringLiteral("over limit")))
                    said << text;
            return said;
        };
        ASSERT_TRUE(WaitFor([&] { return !told().isEmpty() && (silent || form->PageQueue.isEmpty()); }))
            << "boxes: " << boxes.texts.join(u'|').toStdString();
        // The meter answers again; what the command still had would go now.
        slave->setSilenceRule(nullptr);
        slave->setExceptionRule(nullptr);
        QTest::qWait(10 * kTimeoutMs);
        ASSERT_EQ(told().size(), 1) << "one box for the command";
        const QString box = told().first();
        SCOPED_TRACE(box.toStdString());

        // The wire: the command's requests in their order up to the k-th; after a stop, nothing of
        // it but the tries of the k-th; after a refusal, every other one.
        QList<QByteArray> received;
        for (const QByteArray& unit : Received(from))
            if (!pageReads.contains(unit) || unit == units[k])
                received << unit;
        QList<int> sent;  // the places in the command of what the meter received of it
        // Where the k-th went on the wire: a request the command sends twice (a group's read-back
        // after each module) is judged at its k-th copy, not at an earlier one the meter answered.
        qsizetype stopAt = -1;
        for (int at = 0, i = 0; const QByteArray& unit : received) {
            while (at < units.size() && at != k && pageReads.contains(units[at]))
                ++at;
            if (at < units.size() && unit == units[at]) {
                if (at == k && stopAt < 0)
                    stopAt = i;
                sent << at++;
            } else if (at > 0 && unit == units[at - 1]) {
                // The request before, tried again after its time-out (a busy machine): the same
                // request, no other.
            } else if (units.contains(unit) && !(silent && unit == units[k]) && (silent || units.indexOf(unit) < servable)) {
                ADD_FAILURE() << "a request of the command went out of its order: " << unit.toStdString() << " at "
                              << at;
            }
            ++i;
        }
        QList<int> expected;
        for (int at = 0; at < (silent ? k + 1 : int(units.size())); ++at)
            if (at == k || !pageReads.contains(units[at]))
                expected << at;
        // After a refusal the wire is judged up to the requests the slave does not serve.
        if (!silent)
            sent.removeIf([servable](int at) { return at >= servable; }),
                expected.removeIf([servable](int at) { return at >= servable; });
        EXPECT_EQ(sent, expected) << [&] {
            QStringList wire;
            for (const QByteArray& unit : received)
                wire << QString::fromLatin1(unit.left(10)) + QStringLiteral("@") + QString::number(units.indexOf(unit));
            return wire.join(u' ').toStdString();
        }();
        if (silent) {
            // Nothing of the command after the stop but the tries of the k-th.
            EXPECT_GE(stopAt, 0) << "the k-th reached the meter";
            for (qsizetype i = stopAt; i >= 0 && i < received.size(); ++i)
                EXPECT_TRUE(received[i] == units[k] || !units.contains(received[i]))
                    << "after the stop: " << received[i].toStdString();
        }

        // The box: the writes acknowledged, the k-th, the writes not sent, each exactly.
        const QStringList ends = {QStringLiteral(" Not sent either"), QStringLiteral(" Writing failed"),
                                  QStringLiteral(". The device refused")};
        const QString written = PartOf(box, QStringLiteral("Written: "), ends);
        const QString notSent = PartOf(box, QStringLiteral("Not sent either, of the same command: "), {});
        QHash<QString, int> acknowledged, left;
        for (int at = 0; at < units.size(); ++at) {
            if (at == k || !IsWrite(uint8_t(command[at].section(u',', 1, 1).toInt(nullptr, 16))))
                continue;
            if (at < k || (!silent && at < servable))
                acknowledged[TFormDeviceLogic::RequestTargetText(command[at])]++;
            else if (silent)
                left[TFormDeviceLogic::RequestTargetText(command[at])]++;
        }
        for (auto it = acknowledged.cbegin(); it != acknowledged.cend(); ++it)
            if (servable == units.size() || silent)
                EXPECT_EQ(Named(written, it.key()), it.value()) << "written: " << it.key().toStdString();
            else
                EXPECT_GE(Named(written, it.key()), it.value()) << "written: " << it.key().toStdString();
        for (auto it = left.cbegin(); it != left.cend(); ++it)
            EXPECT_EQ(Named(notSent, it.key()), it.value()) << "not sent: " << it.key().toStdString();
        EXPECT_EQ(written.isEmpty(), acknowledged.isEmpty());
        // (A request the slave does not serve may end a refused command later, naming what it left.)
        if (silent || servable == units.size())
            EXPECT_EQ(notSent.isEmpty(), left.isEmpty());
        if (servable == units.size() || silent)
            EXPECT_EQ(box.contains(QStringLiteral("Writing failed")),
                  acknowledged.isEmpty() || c.stop == Stop::Refused04 && kth.section(u',', 1, 1) == QLatin1String("10"));
        const QString target = TFormDeviceLogic::RequestTargetText(kth);
        if (silent) {
            EXPECT_TRUE(box.contains((kthWrites ? QStringLiteral("did not answer the write of ")
                                                : QStringLiteral("did not answer the read of "))))
                << "the request not answered";
            EXPECT_EQ(Named(PartOf(box, QStringLiteral("did not answer the "), {QStringLiteral(". ")}), target), 1);
        } else if (acknowledged.isEmpty()) {
            // The command's one write, refused: the meter's words, or its reason.
            EXPECT_TRUE(c.stop == Stop::Refused04 && kth.section(u',', 1, 1) == QLatin1String("10")
                            ? box == QStringLiteral("Parameters are over limit. Writing failed.")
                            : box.endsWith(QStringLiteral(": the device refused the write (illegal data address). "
                                                          "Writing failed.")));
        } else {
            const QString reason = c.stop == Stop::Refused02 ? QStringLiteral(" (illegal data address)")
                                                             : QStringLiteral(" (device failure)");
            EXPECT_TRUE(box.contains(target + reason)) << "the block refused, with the meter's reason";
            if (c.stop == Stop::Refused04 && kth.section(u',', 1, 1) == QLatin1String("10"))
                EXPECT_TRUE(box.startsWith(QStringLiteral("Parameters are over limit. Writing failed. ")));
        }
        if (HasFailure())
            break;
    }
    EXPECT_GT(taken, 0) << "the command has a request at this test's first place";
}

std::vector<StopCase> StopCases()
{
    // Each series' parts of its Send All's requests (silent) and writes (refused), so that a test
    // stays within its time on the serial line, where a refused k sends the whole command (a Selvar
    // 680's, some 140 requests, takes some 11 s there: two ks a test); the parts take the serial
    // line and TCP in turn.
    const struct {
        int type;
        int silentParts;
        int refusedParts;
    } series[] = {{1, 9, 5}, {6, 16, 20}, {8, 16, 12}, {12, 1, 1}, {15, 2, 1}, {16, 31, 64}};
    std::vector<StopCase> cases;
    for (const auto& s : series)
        for (const Stop stop : {Stop::Silent, Stop::Refused02, Stop::Refused04}) {
            const int parts = stop == Stop::Silent ? s.silentParts : s.refusedParts;
            for (int part = 0; part < parts; ++part)
                cases.push_back({s.type, (part + int(stop)) % 2 == 0, stop, part, parts});
        }
    return cases;
}

std::string StopCaseName(const testing::TestParamInfo<StopCase>& info)
{
    const StopCase& c = info.param;
    static const char* const stops[] = {"Silent", "Refused02", "Refused04"};
    return std::string(RowOf(c.type).series) + (c.serial ? "_Serial_" : "_Tcp_") + stops[int(c.stop)] + "_Part"
           + std::to_string(c.part) + "of" + std::to_string(c.parts);
}

INSTANTIATE_TEST_SUITE_P(Series, CommandStopPeer, testing::ValuesIn(StopCases()), StopCaseName);

}  // namespace
