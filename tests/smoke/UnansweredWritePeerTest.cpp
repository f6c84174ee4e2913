#include "tests/smoke/CommandPeer.h"

#include "app/DeviceSettingsTools.h"
#include "device/DevicePage.h"
#include "device/PageDialog.h"
#include "device/SettingsControls.h"
#include "device/SettingsWrite.h"
#include "device/frmDeviceUI.h"
#include "series/tou/TOUEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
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

// A user's command that writes, of each series (one firmware band) over TCP and over a serial
// line: the meter stops answering at the k-th request of the command (a write or one of its own
// read-backs) and answers again once the box is shown; or it refuses the k-th write with 02, or
// with 04. Judged from the wire, with a readings page shown: after a stop nothing of the command
// reaches the meter but the tries of the k-th, and nothing of it goes once the meter answers
// again; after a refusal every other request of the command goes in its order. The one box names
// exactly the writes the meter acknowledged, the request it did not answer or the write it refused
// (with its reason), and the writes not sent. The commands: Send All, the Update Device of every
// settings page, the time-of-use and holiday editors' Update Device, a relay's Control and Set
// Device Clock of an entered time. Every k of a command is taken (split over the tests of a series
// by its remainder); of each page's Update Device the first request, the first read-back and the
// last request (the pages split over the tests instead). Set Device Clock with the computer's time
// as well: its one write is built when the next poll goes out, so it is learnt from the wire (the
// first write after the click), and judged by its registers, its words being the time it went.
enum class Stop { Silent, Refused02, Refused04 };

enum class Command { SendAll, UpdateDevice, TOUUpdate, TOURestore, HolidayUpdate, Relay, Clock, ClockPC };

struct StopCase {
    int type;
    bool serial;
    Stop stop;
    int part;   // the ks (or pages) of this test: those whose place among the eligible is part
    int parts;  // modulo parts
    Command command = Command::SendAll;
};

// The button on the page that starts the command, made ready to be clicked; null where the page
// has none.
using StartButton = QPushButton* (*)(TDevicePage&);

QPushButton* EnabledButton(QWidget& in, const std::function<bool(const QPushButton&)>& which, const QWidget& page)
{
    for (QPushButton* button : in.findChildren<QPushButton*>())
        if (which(*button) && button->isEnabled() && button->isVisibleTo(&page))
            return button;
    return nullptr;
}

bool Labelled(const QPushButton& button, QLatin1String text) { return button.text().remove(u'&') == text; }

// The page's Set Device Clock, the clock choice named chosen first; null where the page lacks either.
QPushButton* ClockButton(TDevicePage& page, const QString& choice)
{
    auto* radio = page.findChild<QRadioButton*>(choice);
    QPushButton* button = EnabledButton(
        page, [](const QPushButton& b) { return b.objectName() == QLatin1String("ButtonCaliClock"); }, page);
    if (!radio || !button)
        return nullptr;
    radio->setChecked(true);
    return button;
}

struct CommandRow {
    Command command;
    const char* name;
    Tree tree;
    // Each page that has the command (split over the tests), else the first page.
    bool everyPage;
    StartButton button;
    // The click queues nothing: the command's one write goes out with a later poll.
    bool builtAtPoll = false;
};

const CommandRow kCommands[] = {
    {Command::SendAll, "SendAll", Tree::Window, false, nullptr},
    {Command::UpdateDevice, "UpdateDevice", Tree::Settings, true,
     [](TDevicePage& page) {
         return EnabledButton(page, [](const QPushButton& b) { return Labelled(b, QLatin1String("Update Device")); }, page);
     }},
    {Command::TOUUpdate, "TOUUpdate", Tree::Settings, false,
     [](TDevicePage& page) -> QPushButton* {
         for (TOUEditorBase* editor : page.findChildren<TOUEditorBase*>())
             if (!qobject_cast<TenYearHolidayEditor*>(editor))
                 return EnabledButton(*editor, [](const QPushButton& b) { return Labelled(b, QLatin1String("Update Device")); }, page);
         return nullptr;
     }},
    // The time-of-use editor's Restore to Defaults, its box ticked as the user ticks it first.
    {Command::TOURestore, "TOURestore", Tree::Settings, false,
     [](TDevicePage& page) -> QPushButton* {
         for (TOUEditorBase* editor : page.findChildren<TOUEditorBase*>()) {
             auto* tick = editor->findChild<QCheckBox*>(QStringLiteral("CheckResetInitialization"));
             if (qobject_cast<TenYearHolidayEditor*>(editor) || !tick || !tick->isEnabled())
                 continue;
             tick->setChecked(true);
             return EnabledButton(
                 *editor, [](const QPushButton& b) { return b.objectName() == QLatin1String("ButtonResetInitiallization"); },
                 page);
         }
         return nullptr;
     }},
    {Command::HolidayUpdate, "HolidayUpdate", Tree::Settings, false,
     [](TDevicePage& page) -> QPushButton* {
         auto* editor = page.findChild<TenYearHolidayEditor*>();
         return editor && editor->ButtonUpdate && editor->ButtonUpdate->isEnabled() ? editor->ButtonUpdate : nullptr;
     }},
    {Command::Relay, "Relay", Tree::Readings, false,
     [](TDevicePage& page) {
         return EnabledButton(page, [](const QPushButton& b) { return Labelled(b, QLatin1String("Control")); }, page);
     }},
    // The time entered on the page: its write is queued at the click, as the command's.
    {Command::Clock, "Clock", Tree::Readings, false,
     [](TDevicePage& page) { return ClockButton(page, QStringLiteral("RadioButtonCustomTime")); }},
    // The computer's time: the logic form builds the write when its next poll goes out.
    {Command::ClockPC, "ClockPC", Tree::Readings, false,
     [](TDevicePage& page) { return ClockButton(page, QStringLiteral("RadioButtonPCTime")); },
     true},
};

// Where a meter keeps its holiday setting and its tables' first and last year, as a meter in use
// holds them: the setting on, then a span of ten years the holiday editor sends.
const struct {
    int type;
    int start;
    std::vector<uint16_t> words;
} kHolidayYears[] = {{6, 0x112F, {1, 2024, 2033}}, {10, 0x7AEA, {1, 2024, 2033}}, {16, 0x4100, {1, 2024, 2033}}};

// The meter of a type holds its holiday setting and years as the holiday editor sends them.
void LayHolidayYears(ModbusSlave& slave, int type)
{
    for (const auto& [holidayType, start, years] : kHolidayYears)
        if (holidayType == type)
            slave.setHoldingRegisters(start, years);
}

const CommandRow& CommandRowOf(Command command)
{
    for (const CommandRow& row : kCommands)
        if (row.command == command)
            return row;
    return kCommands[0];
}

std::ostream& operator<<(std::ostream& os, const StopCase& c)
{
    return os << "type " << c.type << " " << CommandRowOf(c.command).name << (c.serial ? " serial" : " TCP") << " stop "
              << int(c.stop) << " part " << c.part << "/" << c.parts;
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

    // The meter's rule for the test's stop, at the request isKth picks (shown each request the
    // slave receives, in order): from it on the meter answers nothing, or it refuses it alone.
    void StopAt(const std::function<bool(const QByteArray&)>& isKth)
    {
        if (GetParam().stop == Stop::Silent) {
            auto stopped = std::make_shared<std::atomic<bool>>(false);
            slave->setSilenceRule([isKth, stopped](const QByteArray& adu) {
                if (*stopped)
                    return true;
                return bool(*stopped = isKth(adu));
            });
        } else {
            slave->setExceptionRule([isKth, code = GetParam().stop == Stop::Refused02 ? 2 : 4](const QByteArray& adu) {
                return isKth(adu) ? code : 0;
            });
        }
    }

    // Judges the command started at the page at leaf of its tree (-1: the window's), each of
    // its ks this test takes.
    void JudgeCommandAt(TFormDeviceLogic& form, GoingOnPrompt& boxes, int leaf);
    // Judges a command whose one write is built at a later poll (nothing queued at the click),
    // started at the readings page at leaf: the meter stops answering at that write, or refuses it.
    void JudgeWriteBuiltAtPoll(TFormDeviceLogic& form, GoingOnPrompt& boxes, int leaf);
};

void CommandStopPeer::JudgeCommandAt(TFormDeviceLogic& form, GoingOnPrompt& boxes, int leaf)
{
    const StopCase c = GetParam();
    const CommandRow& row = CommandRowOf(c.command);
    const bool silent = c.stop == Stop::Silent;
    // What the readings page reads on its own (the command's page where that is a readings page),
    // from its first show and a few passes of it: such a read on the wire may be the page's as
    // well as the command's, and judges neither.
    const qsizetype readingsFrom = slave->requests().size();
    if (row.tree == Tree::Readings)
        ASSERT_TRUE(ShowLeaf(form, row.tree, leaf));
    else
        ShowReadings(form);
    ASSERT_TRUE(Settled(form));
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
    for (int turn = 0;; ++turn) {
        slave->setSilenceRule(nullptr);
        slave->setExceptionRule(nullptr);
        slave->setHoldingRegisters(0, served);
        if (leaf >= 0)
            ASSERT_TRUE(ShowLeaf(form, row.tree, leaf)) << "the command's page";
        ASSERT_TRUE(Settled(form)) << "the meter answers again";
        auto* page = qobject_cast<TDevicePage*>(form.UIFrame ? form.UIFrame->CurrentPage.data() : nullptr);
        QPushButton* button = leaf >= 0 && page ? row.button(*page) : nullptr;
        ASSERT_TRUE(leaf < 0 || button) << "the page's " << row.name;
        const qsizetype from = slave->requests().size();
        boxes.texts.clear();
        // No reply is handled until the command has queued what it sends.
        const qsizetype queuedBefore = form.WriteQueue().size();
        if (button)
            button->click();
        else
            form.SendAllSettings();
        const QStringList command = form.WriteQueue().mid(queuedBefore);
        // The user goes on to a readings page.
        if (row.tree == Tree::Settings)
            ShowReadings(form);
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
        ASSERT_FALSE(command.isEmpty()) << row.name << " sends; told: " << boxes.texts.join(u'|').toStdString();
        // Every k of the command (those of this test's part), or of a page's the first write, the
        // first read-back after it and the last request.
        QList<int> ks;
        if (row.everyPage) {
            const auto writes = [&command](int at) {
                return IsWrite(uint8_t(command[at].section(u',', 1, 1).toInt(nullptr, 16)));
            };
            const auto firstWrite = std::find_if(eligible.cbegin(), eligible.cend(), writes);
            if (firstWrite != eligible.cend()) {
                ks << *firstWrite;
                const auto readBack = std::find_if(firstWrite, eligible.cend(), [&](int at) { return !writes(at); });
                if (readBack != eligible.cend())
                    ks << *readBack;
            }
            if (!eligible.isEmpty())
                ks << eligible.last();
            std::sort(ks.begin(), ks.end());
            ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
        } else {
            for (qsizetype place = c.part; place < eligible.size(); place += c.parts)
                ks << eligible[place];
        }
        if (turn >= ks.size())
            break;
        const int k = ks[turn];
        ++taken;
        const QString kth = command[k];
        const bool kthWrites = IsWrite(uint8_t(kth.section(u',', 1, 1).toInt(nullptr, 16)));
        SCOPED_TRACE(("k " + QString::number(k) + " of " + QString::number(command.size()) + ": " + kth + "\ncommand: "
                      + command.join(u' ') + "\ntold: " + boxes.texts.join(u'|'))
                         .toStdString());
        // The meter's rule: it follows the command's requests as they come, and from the k-th on
        // it answers nothing (or refuses the k-th alone).
        auto next = std::make_shared<std::atomic<int>>(0);
        StopAt([this, next, units, k](const QByteArray& adu) {
            const int at = *next;
            if (at < units.size() && UnitOfAdu(adu) == units[at]) {
                ++*next;
                return at == k;
            }
            return false;
        });

        const QString key = silent ? QStringLiteral("did not answer") : QStringLiteral("refused the write");
        const auto told = [&] {
            QStringList said;
            for (const QString& text : boxes.texts)
                if (text.contains(key) || text.contains(QStringLiteral("over limit")))
                    said << text;
            return said;
        };
        ASSERT_TRUE(WaitFor([&] { return !told().isEmpty() && (silent || form.PageQueue.isEmpty()); }))
            << "boxes: " << boxes.texts.join(u'|').toStdString() << "\nwire: " << [&] {
                   QStringList wire;
                   for (const QByteArray& unit : Received(from))
                       wire << QString::fromLatin1(unit.left(12)) + QStringLiteral("@")
                                   + QString::number(units.indexOf(unit));
                   return wire.mid(0, 80).join(u' ').toStdString();
               }();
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
        const QString reason = c.stop == Stop::Refused02 ? QStringLiteral(" (illegal data address)")
                                                         : QStringLiteral(" (device failure)");
        if (silent) {
            EXPECT_TRUE(box.contains((kthWrites ? QStringLiteral("did not answer the write of ")
                                                : QStringLiteral("did not answer the read of "))))
                << "the request not answered";
            EXPECT_EQ(Named(PartOf(box, QStringLiteral("did not answer the "), {QStringLiteral(". ")}), target), 1);
        } else if (acknowledged.isEmpty()) {
            // The command's one write, refused: the meter's words, or its reason.
            EXPECT_TRUE(c.stop == Stop::Refused04 && kth.section(u',', 1, 1) == QLatin1String("10")
                            ? box == QStringLiteral("Parameters are over limit. Writing failed.")
                            : box.endsWith(QStringLiteral(": the device refused the write") + reason
                                           + QStringLiteral(". Writing failed.")))
                << "the write refused, with the meter's reason";
        } else {
            EXPECT_TRUE(box.contains(target + reason)) << "the block refused, with the meter's reason";
            if (c.stop == Stop::Refused04 && kth.section(u',', 1, 1) == QLatin1String("10"))
                EXPECT_TRUE(box.startsWith(QStringLiteral("Parameters are over limit. Writing failed. ")));
        }
        if (HasFailure())
            break;
    }
    EXPECT_GT(taken, 0) << "the command has a request at this test's first place";
}

void CommandStopPeer::JudgeWriteBuiltAtPoll(TFormDeviceLogic& form, GoingOnPrompt& boxes, int leaf)
{
    const StopCase c = GetParam();
    const CommandRow& row = CommandRowOf(c.command);
    const bool silent = c.stop == Stop::Silent;
    ASSERT_TRUE(ShowLeaf(form, row.tree, leaf)) << "the command's page";
    auto* page = qobject_cast<TDevicePage*>(form.UIFrame ? form.UIFrame->CurrentPage.data() : nullptr);
    QPushButton* button = page ? row.button(*page) : nullptr;
    ASSERT_TRUE(button) << "the page's " << row.name;

    // The meter's rule: the page only reads, so the first write after the click is the command's;
    // from it on the meter answers nothing (or it refuses that write alone).
    auto writes = std::make_shared<std::atomic<int>>(0);
    StopAt([this, writes](const QByteArray& adu) { return WriteOf(adu) && (*writes)++ == 0; });
    const qsizetype from = slave->requests().size();
    button->click();
    // The question and the password are asked at the click; what is said after is the outcome.
    boxes.texts.clear();
    const auto wire = [this](qsizetype since) {
        QStringList units;
        for (const QByteArray& adu : slave->requests().mid(since))
            units << QString::fromLatin1(UnitOfAdu(adu).left(12));
        return units.mid(0, 80).join(u' ').toStdString();
    };
    ASSERT_TRUE(WaitFor([&] { return !boxes.texts.isEmpty(); })) << "no box; wire: " << wire(from);

    // The meter answers again and the window polls it on: nothing of the command goes now.
    slave->setSilenceRule(nullptr);
    slave->setExceptionRule(nullptr);
    const qsizetype answering = slave->requests().size();
    EXPECT_TRUE(WaitFor([&] { return slave->requests().size() >= answering + 10; })) << "the meter polled again";
    QTest::qWait(10 * kTimeoutMs);
    SCOPED_TRACE("wire: " + wire(from));

    const QList<Write> sent = Writes(from);
    ASSERT_FALSE(sent.isEmpty()) << "the write reached the meter";
    const Write written = sent.first();
    EXPECT_EQ(written.function, 0x10);
    const QList<Write> late = Writes(answering);
    EXPECT_TRUE(late.isEmpty()) << late.size() << " write(s) once the meter answered again, the first to register 0x"
                                << std::hex << (late.isEmpty() ? 0 : late.first().start);
    // Before that, the tries of the one write the meter did not answer, or the one it refused.
    const QList<Write> before = sent.mid(0, sent.size() - late.size());
    for (const Write& w : before)
        EXPECT_EQ(w, written) << "another write went, to register 0x" << std::hex << w.start;
    if (!silent) {
        EXPECT_EQ(before.size(), 1) << "the refused write went again";
    }

    // One box: the write and what came of it, the clock not set.
    const auto hex = [](int value) {
        return QStringLiteral("0x") + QString::number(value, 16).rightJustified(4, u'0').toUpper();
    };
    const QString target =
        QStringLiteral("registers %1 to %2").arg(hex(written.start), hex(written.start + written.count - 1));
    const QString expected[] = {
        QStringLiteral("Clock: the device did not answer the write of %1. Writing failed.").arg(target),
        QStringLiteral("Clock: the device refused the write (illegal data address). Writing failed."),
        QStringLiteral("Parameters are over limit. Writing failed."),
    };
    EXPECT_EQ(boxes.texts, QStringList{expected[int(c.stop)]}) << "told: " << boxes.texts.join(u'|').toStdString();
}

TEST_P(CommandStopPeer, TheCommandEndsWhereTheMeterStoppedAndOneBoxSaysWhatWent)
{
    const StopCase c = GetParam();
    const CommandRow& row = CommandRowOf(c.command);
    GoingOnPrompt boxes;
    const FirstShowTimers::LetRun rebuilt;
    TFormDeviceLogic* form = MeterInUse();
    ASSERT_TRUE(form && Settled(*form)) << "the meter is identified and learnt";
    LayHolidayYears(*slave, c.type);
    // The user knows the meter's password (on a network line the gate asks for it).
    boxes.enterPassword = [form]() -> std::optional<QString> { return form->MeterPassword; };
    // Send All writes what the settings pages read: each is shown first.
    if (row.tree == Tree::Window)
        for (int leaf = 0; SettingsLeaf(*form, leaf); ++leaf)
            ShowSettingsLeaf(*form, leaf);
    // The pages the command is started at in this test.
    QList<int> pages;
    if (row.tree == Tree::Window)
        pages << -1;
    // (Of a command on every page, the part-th page that has it; the test of the last part walks
    // on to see that there are no more than its parts.)
    int ordinal = 0;
    for (int leaf = 0; row.tree != Tree::Window && Leaf(*form, row.tree, leaf); ++leaf) {
        if (!ShowLeaf(*form, row.tree, leaf))
            continue;
        auto* page = qobject_cast<TDevicePage*>(form->UIFrame->CurrentPage.data());
        if (!page || !row.button(*page))
            continue;
        if (!row.everyPage || ordinal == c.part)
            pages << leaf;
        ++ordinal;
        if (!pages.isEmpty() && (!row.everyPage || c.part < c.parts - 1))
            break;
    }
    ASSERT_FALSE(pages.isEmpty()) << "the window has the command " << row.name;
    if (row.everyPage && c.part == c.parts - 1)
        EXPECT_EQ(ordinal, c.parts) << "the pages of the type that have " << row.name;
    for (const int leaf : pages) {
        if (leaf >= 0)
            ASSERT_TRUE(ShowLeaf(*form, row.tree, leaf));
        SCOPED_TRACE(leaf >= 0 && form->UIFrame->LabelSheetPath ? form->UIFrame->LabelSheetPath->text().toStdString()
                                                                : std::string());
        if (row.builtAtPoll)
            JudgeWriteBuiltAtPoll(*form, boxes, leaf);
        else
            JudgeCommandAt(*form, boxes, leaf);
        if (HasFailure())
            break;
    }
}

std::vector<StopCase> StopCases()
{
    std::vector<StopCase> cases;
    // The parts take the serial line and TCP in turn (from one type to the next as well, where a
    // command's stop is one part).
    const auto add = [&cases](int type, Command command, Stop stop, int parts) {
        const int turn = command == Command::SendAll ? 0 : type;
        for (int part = 0; part < parts; ++part)
            cases.push_back({type, (part + int(stop) + turn) % 2 == 0, stop, part, parts, command});
    };
    // Send All of each series, its requests (silent) and writes (refused) in parts so that a test
    // stays within its time on the serial line, where a refused k sends the whole command (a Selvar
    // 680's, some 140 requests, takes some 11 s there: two ks a test).
    const struct {
        int type;
        int silentParts;
        int refusedParts;
    } sendAll[] = {{1, 9, 5}, {6, 16, 20}, {8, 16, 12}, {12, 1, 1}, {15, 2, 1}, {16, 31, 64}};
    for (const auto& s : sendAll)
        for (const Stop stop : {Stop::Silent, Stop::Refused02, Stop::Refused04})
            add(s.type, Command::SendAll, stop, stop == Stop::Silent ? s.silentParts : s.refusedParts);
    // The editors', relay and clock commands of each series that has them: every k.
    const struct {
        int type;
        Command command;
        int silentParts;
        int refusedParts;
    } commands[] = {
        {6, Command::TOUUpdate, 12, 10},    {10, Command::TOUUpdate, 14, 10},    {16, Command::TOUUpdate, 6, 5},
        {6, Command::TOURestore, 6, 1},     {10, Command::TOURestore, 6, 1},     {16, Command::TOURestore, 3, 1},
        {6, Command::HolidayUpdate, 4, 7},  {10, Command::HolidayUpdate, 5, 8},  {16, Command::HolidayUpdate, 5, 7},
        {1, Command::Relay, 1, 1},         {6, Command::Relay, 1, 1},         {8, Command::Relay, 1, 1},
        {12, Command::Relay, 1, 1},        {15, Command::Relay, 1, 1},        {16, Command::Relay, 1, 1},
        {1, Command::Clock, 1, 1},         {6, Command::Clock, 1, 1},         {8, Command::Clock, 1, 1},
        {12, Command::Clock, 1, 1},        {15, Command::Clock, 1, 1},        {16, Command::Clock, 1, 1},
    };
    for (const auto& s : commands)
        for (const Stop stop : {Stop::Silent, Stop::Refused02, Stop::Refused04})
            add(s.type, s.command, stop, stop == Stop::Silent ? s.silentParts : s.refusedParts);
    // Set Device Clock with the computer's time, of each series that sets a clock: its one write
    // on each line at each stop.
    for (const auto& s : commands)
        if (s.command == Command::Clock)
            for (const Stop stop : {Stop::Silent, Stop::Refused02, Stop::Refused04})
                for (const bool serialLine : {false, true})
                    cases.push_back({s.type, serialLine, stop, 0, 1, Command::ClockPC});
    // The Update Device of every settings page of every device type (one firmware band), a page a
    // test: the pages of each type that have it.
    const struct {
        int type;
        int pages;
    } updatePages[] = {{0, 5},  {1, 7},  {2, 6},   {3, 8},   {4, 1},   {5, 2},  {6, 4},   {7, 1},   {8, 8},
                       {9, 11}, {10, 13}, {11, 12}, {12, 1}, {13, 2}, {14, 1}, {15, 1}, {16, 11}, {17, 11}};
    for (const auto& type : updatePages)
        for (const Stop stop : {Stop::Silent, Stop::Refused02, Stop::Refused04})
            add(type.type, Command::UpdateDevice, stop, type.pages);
    return cases;
}

std::string StopCaseName(const testing::TestParamInfo<StopCase>& info)
{
    const StopCase& c = info.param;
    static const char* const stops[] = {"Silent", "Refused02", "Refused04"};
    const std::string command = c.command == Command::SendAll ? std::string() : CommandRowOf(c.command).name + std::string("_");
    const std::string type = c.command == Command::UpdateDevice ? "Type" + std::to_string(c.type) + "_" : std::string();
    return std::string(RowOf(c.type).series) + "_" + type + command + (c.serial ? "Serial_" : "Tcp_")
           + stops[int(c.stop)] + "_Part" + std::to_string(c.part) + "of" + std::to_string(c.parts);
}

INSTANTIATE_TEST_SUITE_P(Series, CommandStopPeer, testing::ValuesIn(StopCases()), StopCaseName);

}  // namespace

namespace {

// The notice of changes not sent follows the wire: on a serial line to the libmodbus slave, an
// entry of a settings page is typed and Update Device sent; the writes that carry the entry are
// those whose words differ from what the meter held. The meter stops answering at one of them, or
// refuses it, and the entry keeps the notice; or it acknowledges them and stops answering at a
// later write, or refuses the writes that carry nothing typed, and the entry is settled, the page
// saying nothing of changes not sent. Send All likewise: the page shown when it ends says so where
// a write of its group went unacknowledged, else not.
enum class Outcome { SilentAtTheEntry, SilentAfterTheEntry, RefusedAtTheEntry, RefusedElsewhere };

struct NoticeCase {
    int type;
    Outcome outcome;
    bool editor = false;  // on a time-of-use or holiday editor's page
};

std::ostream& operator<<(std::ostream& os, const NoticeCase& c)
{
    return os << "type " << c.type << " outcome " << int(c.outcome) << (c.editor ? " editor" : "");
}

// A write request as the queue holds it: its first register and the words it writes (none for
// the coils).
struct QueuedWrite {
    int start = 0;
    QList<uint16_t> words;
};

QueuedWrite ParseWrite(const QString& request)
{
    const QStringList bytes = request.split(u',');
    const auto byte = [&](int i) { return i < bytes.size() ? bytes[i].toInt(nullptr, 16) : 0; };
    QueuedWrite write{(byte(2) << 8) | byte(3), {}};
    if (byte(1) == 0x06)
        write.words << uint16_t((byte(4) << 8) | byte(5));
    else if (byte(1) == 0x10 || byte(1) == 0x6A)
        for (int i = 7; i + 1 < bytes.size(); i += 2)
            write.words << uint16_t((byte(i) << 8) | byte(i + 1));
    return write;
}

// Another text of an entry, as a user types one: its last digit one step on (back at 9).
QString TypedOtherwise(const QString& text)
{
    if (text.isEmpty() || !text.back().isDigit())
        return text + QStringLiteral("1");
    const int digit = text.back().digitValue();
    return text.chopped(1) + QChar(u'0' + (digit == 9 ? 8 : digit + 1));
}

bool NoticeOnPage(const QWidget* page)
{
    const auto* notice = page ? page->findChild<QLabel*>(QStringLiteral("LabelUnsentChanges")) : nullptr;
    return notice && !notice->isHidden();
}

class UnsentNoticePeer : public CommandPeer, public ::testing::WithParamInterface<NoticeCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartLine(GetParam().type, true, PeerPace{kIntervalMs, kTimeoutMs}));
    }

    // The meter's rule for the writes of a command: which of them it leaves unanswered from (and
    // everything after), which it refuses. Empty when the command does not have the case.
    struct Rule {
        QList<QByteArray> refused;
        QByteArray silentFrom;
        bool Empty() const { return refused.isEmpty() && silentFrom.isEmpty(); }
    };
    static Rule RuleFor(Outcome outcome, const QStringList& writes, const QList<bool>& carries)
    {
        Rule rule;
        const qsizetype first = carries.indexOf(true);
        const qsizetype last = carries.lastIndexOf(true);
        if (first < 0)
            return rule;
        switch (outcome) {
        case Outcome::SilentAtTheEntry: rule.silentFrom = UnitOfText(writes[first]); break;
        case Outcome::SilentAfterTheEntry:
            if (last + 1 < writes.size())
                rule.silentFrom = UnitOfText(writes[last + 1]);
            break;
        case Outcome::RefusedAtTheEntry:
            for (qsizetype i = 0; i < writes.size(); ++i)
                if (carries[i])
                    rule.refused << UnitOfText(writes[i]);
            break;
        case Outcome::RefusedElsewhere:
            for (qsizetype i = 0; i < writes.size(); ++i)
                if (!carries[i])
                    rule.refused << UnitOfText(writes[i]);
            break;
        }
        return rule;
    }
    void Apply(const Rule& rule)
    {
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        const auto unit = [this](const QByteArray& adu) { return (serial ? adu.mid(1, adu.size() - 3) : adu.mid(7)).toHex(); };
        slave->setSilenceRule([rule, stopped, unit](const QByteArray& adu) {
            if (!*stopped && !rule.silentFrom.isEmpty() && unit(adu) == rule.silentFrom)
                *stopped = true;
            return bool(*stopped);
        });
        slave->setExceptionRule([rule, unit](const QByteArray& adu) { return rule.refused.contains(unit(adu)) ? 2 : 0; });
    }
    void Lift()
    {
        slave->setSilenceRule(nullptr);
        slave->setExceptionRule(nullptr);
    }
};

TEST_P(UnsentNoticePeer, AnEntryKeepsTheNoticeUntilTheMeterAcknowledgedItsBlocks)
{
    const NoticeCase c = GetParam();
    const bool keeps = c.outcome == Outcome::SilentAtTheEntry || c.outcome == Outcome::RefusedAtTheEntry;
    const bool silent = c.outcome == Outcome::SilentAtTheEntry || c.outcome == Outcome::SilentAfterTheEntry;
    GoingOnPrompt boxes;
    const FirstShowTimers::LetRun rebuilt;
    TFormDeviceLogic* form = MeterInUse();
    ASSERT_TRUE(form && Settled(*form)) << "the meter is identified and learnt";

    bool happened = false;
    for (int leaf = 0; SettingsLeaf(*form, leaf) && !happened; ++leaf) {
        QPushButton* update = nullptr;
        if (!ShowSettingsLeaf(*form, leaf) || !(update = UpdateButton(*form)))
            continue;
        TDevicePage* page = qobject_cast<TDevicePage*>(form->UIFrame->CurrentPage.data());
        ASSERT_NE(page, nullptr);
        if (c.editor && !page->findChild<TOUEditorBase*>())
            continue;
        QList<QPointer<QLineEdit>> entries;
        for (QLineEdit* edit : page->findChildren<QLineEdit*>())
            if (edit->isEnabled() && !edit->isReadOnly() && edit->isVisibleTo(page) && SettingsRecord::Noted(edit))
                entries << edit;
        for (int tried = 0; tried < std::min<qsizetype>(entries.size(), 4) && !happened; ++tried) {
            QLineEdit* entry = entries[tried];
            if (!entry || !UpdateButton(*form))
                break;
            ASSERT_TRUE(Settled(*form));
            const std::vector<uint16_t> before = slave->holdingRegisters(0, 0x10000);
            const QString shown = entry->text();
            const QString typed = TypedOtherwise(shown);
            entry->setText(typed);
            if (!SettingsRecord::Changed(entry)) {
                entry->setText(shown);
                continue;
            }
            boxes.texts.clear();
            // No reply is handled until the command has queued what it writes.
            UpdateButton(*form)->click();
            QStringList writes;
            QList<bool> carries;
            for (const QString& request : form->WriteQueue()) {
                const uint8_t function = uint8_t(request.section(u',', 1, 1).toInt(nullptr, 16));
                if (!IsWrite(function))
                    continue;
                const QueuedWrite write = ParseWrite(request);
                bool differs = false;
                for (qsizetype i = 0; i < write.words.size(); ++i)
                    differs = differs || write.start + i >= qsizetype(before.size()) || before[write.start + i] != write.words[i];
                writes << request;
                carries << differs;
            }
            const Rule rule = RuleFor(c.outcome, writes, carries);
            if (rule.Empty() || !QList<int>{0x06, 0x10, 0x6A}.contains(writes.isEmpty() ? 0 : writes.first().section(u',', 1, 1).toInt(nullptr, 16))) {
                // Not this row's case: the command goes as it is, or nothing went (the entry refused).
                EXPECT_TRUE(Settled(*form));
                QTest::qWait(4 * kIntervalMs);
                if (writes.isEmpty())
                    entry->setText(shown);
                continue;
            }
            Apply(rule);
            SCOPED_TRACE(("page " + page->CommandName() + ", entry " + entry->objectName() + " " + shown + " -> " + typed
                          + "\nwrites: " + writes.join(u' '))
                             .toStdString());
            const QString key = silent ? QStringLiteral("did not answer") : QStringLiteral("refused the write");
            const auto told = [&] {
                for (const QString& text : boxes.texts)
                    if (text.contains(key))
                        return true;
                return false;
            };
            ASSERT_TRUE(WaitFor([&] { return told() && (silent || form->PageQueue.isEmpty()); }))
                << "boxes: " << boxes.texts.join(u'|').toStdString();
            Lift();
            QCoreApplication::processEvents();
            happened = true;
            ASSERT_EQ(form->UIFrame->CurrentPage.data(), page);
            SCOPED_TRACE(("told: " + boxes.texts.join(u'|')).toStdString());
            if (keeps && entry->text() != typed) {
                // The refused block's read-back brought the meter's own word: the entry shows it,
                // as an entry the user left alone.
                EXPECT_FALSE(silent);
                EXPECT_EQ(entry->text(), shown) << "what the meter holds";
                EXPECT_FALSE(SettingsRecord::Changed(entry));
                EXPECT_FALSE(NoticeOnPage(page));
            } else {
                EXPECT_EQ(entry->text(), typed) << "what was typed stays";
                EXPECT_EQ(SettingsRecord::Changed(entry), keeps);
                EXPECT_EQ(NoticeOnPage(page), keeps);
            }
            // The row's case: the meter holds what was typed where it acknowledged its blocks, and
            // not where it did not.
            bool held = false;
            const std::vector<uint16_t> now = slave->holdingRegisters(0, 0x10000);
            for (qsizetype i = 0; i < writes.size(); ++i)
                if (carries[i]) {
                    const QueuedWrite write = ParseWrite(writes[i]);
                    for (qsizetype w = 0; w < write.words.size(); ++w)
                        held = held || now[write.start + w] != before[write.start + w];
                }
            EXPECT_EQ(held, !keeps) << "the meter's words";
        }
    }
    EXPECT_TRUE(happened) << "a settings page whose Update Device has the case";
}

// The settings group (as its page is labelled) each write of a command was queued by: its
// settings path as the logic form holds it when the write is queued.
class QueuedGroups final : public QObject {
public:
    explicit QueuedGroups(TFormDeviceLogic& form)
        : m_form(&form)
    {
        form.installEventFilter(this);
    }
    ~QueuedGroups() override
    {
        if (m_form)
            m_form->removeEventFilter(this);
    }
    struct Queued {
        QString request;
        QString group;  // as its page is labelled
        QString path;   // its settings path
    };
    QList<Queued> writes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_form || event->type() != QEvent::DynamicPropertyChange
            || static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() != kWritesQueuedProperty)
            return false;
        const qint64 count = WritesQueued(*m_form);
        const QStringList queue = m_form->WriteQueue();
        const QString group = m_form->UIFrame ? m_form->UIFrame->SettingsPageLabel(m_form->SettingsPath) : QString();
        for (const QString& request : queue.mid(std::max<qsizetype>(0, queue.size() - (count - m_count))))
            if (IsWrite(uint8_t(request.section(u',', 1, 1).toInt(nullptr, 16))))
                writes.append({request, group, m_form->SettingsPath});
        m_count = count;
        return false;
    }

private:
    QPointer<TFormDeviceLogic> m_form;
    qint64 m_count = 0;
};

// Send All of what the pages read: the page shown when it ends holds changes not sent where a write
// of its group went unacknowledged (refused, unanswered or not sent after one unanswered), and
// none where each write of its group was acknowledged and one of another group was not.
// Over TCP: a Send All refused at one block sends its whole command (a Selvar 680's, some 140
// requests), which the serial line takes too long for.
class UnsentNoticeSendAllPeer : public UnsentNoticePeer {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartLine(GetParam().type, false, PeerPace{kIntervalMs, kTimeoutMs}));
    }
};

TEST_P(UnsentNoticeSendAllPeer, SendAllLeavesTheNoticeOnThePageOfAGroupNotAcknowledged)
{
    const NoticeCase c = GetParam();
    const bool silent = c.outcome == Outcome::SilentAtTheEntry || c.outcome == Outcome::SilentAfterTheEntry;
    const bool pagesGroup = c.outcome == Outcome::SilentAtTheEntry || c.outcome == Outcome::RefusedAtTheEntry;
    GoingOnPrompt boxes;
    const FirstShowTimers::LetRun rebuilt;
    TFormDeviceLogic* form = MeterWithSettingsRead();
    ASSERT_TRUE(form) << "the meter is identified and learnt";
    ASSERT_TRUE(Settled(*form));
    boxes.texts.clear();
    QueuedGroups groups(*form);
    groups.writes.clear();
    // No reply is handled until the command has queued what it writes.
    form->SendAllSettings();
    ASSERT_FALSE(groups.writes.isEmpty());
    // The page shown: the first group's, shown before anything of the command went.
    const QueuedGroups::Queued& pageOf = groups.writes.first();
    form->UIFrame->SelectSettingsPath(pageOf.path);
    TDevicePage* page = qobject_cast<TDevicePage*>(form->UIFrame->CurrentPage.data());
    ASSERT_NE(page, nullptr);
    const QString shownGroup = page->CommandName();
    ASSERT_EQ(shownGroup, pageOf.group);
    // The write the meter does not acknowledge: the page group's first, or one of another group
    // after which none of the page's group is left to send. A write of a function the slave serves.
    qsizetype target = -1;
    for (qsizetype i = 0; i < groups.writes.size() && target < 0; ++i) {
        const QueuedGroups::Queued& write = groups.writes[i];
        if (!QList<int>{0x06, 0x10, 0x6A}.contains(write.request.section(u',', 1, 1).toInt(nullptr, 16)))
            continue;
        if (pagesGroup ? write.group == shownGroup
                       : write.group != shownGroup
                             && std::none_of(groups.writes.cbegin() + i, groups.writes.cend(),
                                             [&](const auto& w) { return silent && w.group == shownGroup; }))
            target = i;
    }
    QStringList trace;
    for (const QueuedGroups::Queued& write : groups.writes)
        trace << write.group + QStringLiteral(" ") + write.request.left(14);
    ASSERT_GE(target, 0) << "the row's case: page " << shownGroup.toStdString() << "\n" << trace.join(u'\n').toStdString();
    const QString request = groups.writes[target].request;
    Rule rule;
    if (silent)
        rule.silentFrom = UnitOfText(request);
    else
        rule.refused << UnitOfText(request);
    Apply(rule);
    const QString key = silent ? QStringLiteral("did not answer") : QStringLiteral("refused");
    const auto told = [&] {
        QString said;
        for (const QString& text : boxes.texts)
            if (text.contains(key))
                said = text;
        return said;
    };
    ASSERT_TRUE(WaitFor([&] { return !told().isEmpty() && (silent || form->PageQueue.isEmpty()); }))
        << "boxes: " << boxes.texts.join(u'|').toStdString();
    Lift();
    QCoreApplication::processEvents();
    SCOPED_TRACE(("page " + shownGroup + ", write " + request + "\nbox: " + told()).toStdString());
    ASSERT_EQ(form->UIFrame->CurrentPage.data(), page);
    // The row's write is the one told (a command of one write refused is told without its registers).
    ASSERT_TRUE(told().contains(TFormDeviceLogic::RequestTargetText(request)) || groups.writes.size() == 1);
    EXPECT_EQ(NoticeOnPage(page), pagesGroup);
    EXPECT_EQ(SettingsRecord::HoldsChanges(page), pagesGroup);
}

// Send All while a time-of-use editor's page is shown, an entry of the editor changed (a DST start
// minute): where the meter refused the first write of the page's group, the entry shows as a change
// not sent, with the editor's notice; where it refused a write of another group only, the entry was
// sent and the meter holds it. (No editor's page has entries of its own beside the editor.) Over TCP,
// as the Send All rows.
struct EditorSendAllCase {
    int type;
    bool refusedAtTheGroup;  // else refused in another group
};

std::ostream& operator<<(std::ostream& os, const EditorSendAllCase& c)
{
    return os << "type " << c.type << (c.refusedAtTheGroup ? " refused at the group" : " refused elsewhere");
}

class EditorSendAllNoticePeer : public CommandPeer, public ::testing::WithParamInterface<EditorSendAllCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartLine(GetParam().type, false, PeerPace{kIntervalMs, kTimeoutMs}));
    }

    // The meter refuses request (02) until the command's box told of a refusal and the command
    // ended; false where it did not.
    bool RefusedUntilTold(TFormDeviceLogic& form, const GoingOnPrompt& boxes, const QString& request)
    {
        slave->setExceptionRule([request, this](const QByteArray& adu) {
            return (serial ? adu.mid(1, adu.size() - 3) : adu.mid(7)).toHex() == UnitOfText(request) ? 2 : 0;
        });
        const auto told = [&] {
            return std::any_of(boxes.texts.cbegin(), boxes.texts.cend(),
                               [](const QString& text) { return text.contains(QLatin1String("refused")); });
        };
        const bool ended = WaitFor([&] { return told() && form.PageQueue.isEmpty() && form.WriteQueue().isEmpty(); });
        slave->setExceptionRule(nullptr);
        return ended;
    }

    // Shows the first settings page with an editor (of the kind Editor), in tree order.
    template <class Editor = TOUEditorBase>
    bool ShowEditorsPage(TFormDeviceLogic& form, QPointer<TDevicePage>& page, QPointer<Editor>& editor)
    {
        editor = nullptr;
        for (int leaf = 0; SettingsLeaf(form, leaf) && !editor; ++leaf) {
            if (!ShowSettingsLeaf(form, leaf))
                continue;
            page = qobject_cast<TDevicePage*>(form.UIFrame->CurrentPage.data());
            editor = page ? page->findChild<Editor*>() : nullptr;
        }
        return page && editor;
    }
};

// An entry of within the user changes, one whose control belongs says so: its text one step on.
// Entries named in preferred first (an editor's entry whose change keeps the editor's tables whole,
// not a count of zones).
QLineEdit* TypeIntoAnEntry(QWidget* within, const std::function<bool(const QWidget*)>& belongs,
                           const QStringList& preferred = {})
{
    QList<QLineEdit*> edits = within->findChildren<QLineEdit*>();
    std::stable_partition(edits.begin(), edits.end(),
                          [&](const QLineEdit* edit) { return preferred.contains(edit->objectName()); });
    for (QLineEdit* edit : edits) {
        if (!edit->isEnabled() || edit->isReadOnly() || !edit->isVisibleTo(within) || !SettingsRecord::Noted(edit)
            || !belongs(edit))
            continue;
        const QString shown = edit->text();
        edit->setText(TypedOtherwise(shown));
        if (SettingsRecord::Changed(edit))
            return edit;
        edit->setText(shown);
    }
    return nullptr;
}

TEST_P(EditorSendAllNoticePeer, AnEditorsEntryKeepsTheNoticeWhereItsGroupWasNotAcknowledged)
{
    const EditorSendAllCase c = GetParam();
    GoingOnPrompt boxes;
    const FirstShowTimers::LetRun rebuilt;
    TFormDeviceLogic* form = MeterWithSettingsRead();
    ASSERT_TRUE(form) << "the meter is identified and learnt";
    ASSERT_TRUE(Settled(*form));
    QPointer<TDevicePage> page;
    QPointer<TOUEditorBase> editor;
    ASSERT_TRUE(ShowEditorsPage(*form, page, editor)) << "a page with an editor";
    const auto inEditor = [&](const QWidget* control) { return editor->isAncestorOf(control); };
    QPointer<QLineEdit> entry = TypeIntoAnEntry(editor, inEditor, {QStringLiteral("EditDSTStartMinute1")});
    ASSERT_TRUE(entry && entry->objectName() == QLatin1String("EditDSTStartMinute1")) << "the editor's entry";
    const QString typed = entry->text();
    ASSERT_TRUE(NoticeOnPage(editor));
    const std::vector<uint16_t> before = slave->holdingRegisters(0, 0x10000);
    boxes.texts.clear();
    QueuedGroups groups(*form);
    // No reply is handled until the command has queued what it writes.
    form->SendAllSettings();
    ASSERT_TRUE(page && editor && entry);
    ASSERT_EQ(form->UIFrame->CurrentPage.data(), page.data());
    const QString shownGroup = page->CommandName();
    QStringList trace;
    qsizetype target = -1;
    for (qsizetype i = 0; i < groups.writes.size(); ++i) {
        const QueuedGroups::Queued& write = groups.writes[i];
        trace << write.group + QStringLiteral(" ") + write.request.left(14);
        if (target < 0 && QList<int>{0x06, 0x10, 0x6A}.contains(write.request.section(u',', 1, 1).toInt(nullptr, 16))
            && (write.group == shownGroup) == c.refusedAtTheGroup)
            target = i;
    }
    ASSERT_GE(target, 0) << "the row's case: page " << shownGroup.toStdString() << "\n" << trace.join(u'\n').toStdString();
    const QString request = groups.writes[target].request;
    ASSERT_TRUE(std::any_of(groups.writes.cbegin(), groups.writes.cend(),
                            [&](const QueuedGroups::Queued& write) { return write.group == shownGroup; }))
        << "the page's group went: " << trace.join(u'\n').toStdString();
    ASSERT_TRUE(RefusedUntilTold(*form, boxes, request)) << "boxes: " << boxes.texts.join(u'|').toStdString();
    QCoreApplication::processEvents();
    SCOPED_TRACE(("page " + shownGroup + ", refused " + request + ", entry " + entry->objectName() + " = " + typed
                  + "\nbox: " + boxes.texts.join(u'|'))
                     .toStdString());
    ASSERT_EQ(form->UIFrame->CurrentPage.data(), page.data());
    ASSERT_TRUE(entry && editor);
    EXPECT_EQ(entry->text(), typed) << "what was typed stays";
    EXPECT_EQ(SettingsRecord::Changed(entry), c.refusedAtTheGroup);
    EXPECT_EQ(NoticeOnPage(editor), c.refusedAtTheGroup);
    // The row's case on the wire: the refused block kept the meter's words; the group taken whole
    // holds what was typed.
    const std::vector<uint16_t> now = slave->holdingRegisters(0, 0x10000);
    const auto changedBy = [&](const QString& written) {
        const QueuedWrite w = ParseWrite(written);
        bool changed = false;
        for (qsizetype i = 0; i < w.words.size(); ++i)
            changed = changed || now[w.start + i] != before[w.start + i];
        return changed;
    };
    if (c.refusedAtTheGroup) {
        EXPECT_FALSE(changedBy(request)) << "the refused block";
    } else {
        bool changed = false;
        for (const QueuedGroups::Queued& write : groups.writes)
            changed = changed || (write.group == shownGroup && changedBy(write.request));
        EXPECT_TRUE(changed) << "the meter took the group's words";
    }
}

// An entry of the editor typed out of its range (a minute of 60): Send All names it and writes
// nothing of the editor's group or of any group after it, and the entry stays a change not sent.
class EditorRefusedEntryPeer : public EditorSendAllNoticePeer {};

TEST_P(EditorRefusedEntryPeer, AnEditorsEntryOutOfItsRangeRefusesTheGroup)
{
    GoingOnPrompt boxes;
    const FirstShowTimers::LetRun rebuilt;
    TFormDeviceLogic* form = MeterWithSettingsRead();
    ASSERT_TRUE(form && Settled(*form)) << "the meter is identified and learnt";
    QPointer<TDevicePage> page;
    QPointer<TOUEditorBase> editor;
    ASSERT_TRUE(ShowEditorsPage(*form, page, editor)) << "a page with an editor";
    QPointer<QLineEdit> entry = editor->findChild<QLineEdit*>(QStringLiteral("EditDSTStartMinute1"));
    ASSERT_TRUE(entry && entry->isEnabled());
    entry->setText(QStringLiteral("60"));
    ASSERT_TRUE(SettingsRecord::Changed(entry));
    boxes.texts.clear();
    QueuedGroups groups(*form);
    form->SendAllSettings();
    ASSERT_TRUE(page && editor && entry);
    const QString shownGroup = page->CommandName();
    const auto refusal = std::find_if(boxes.texts.cbegin(), boxes.texts.cend(),
                                      [](const QString& text) { return text.contains(QLatin1String("Minute")); });
    ASSERT_NE(refusal, boxes.texts.cend()) << "boxes: " << boxes.texts.join(u'|').toStdString();
    // The groups before the editor's went; none of it and none after it.
    bool after = false;
    for (const QueuedGroups::Queued& write : groups.writes)
        after = after || write.group == shownGroup;
    EXPECT_FALSE(after) << "a write of the editor's group queued";
    ASSERT_TRUE(Quiet(*form));
    EXPECT_EQ(entry->text(), QStringLiteral("60"));
    EXPECT_TRUE(SettingsRecord::Changed(entry));
    EXPECT_TRUE(NoticeOnPage(editor));
}

// Holiday definitions made in the holiday editor's dialog (a date in the tables' span, its code),
// then Send All while the holiday page is shown. Where the meter refused the write of the
// definitions (02), the editor keeps them as a change not sent, with its notice, the meter keeps its
// own, and the editor's next Update Device writes the dialog's again, which the meter then holds;
// where it refused a write of another group only, the meter holds them and the notice is gone.
// Judged by the definitions block as the wire wrote it: function 6A, each definition its month,
// day, year less 2000 and code.
class HolidaySendAllNoticePeer : public EditorSendAllNoticePeer {};

TEST_P(HolidaySendAllNoticePeer, DefinitionsADialogMadeKeepTheNoticeWhereTheirWriteWasNotAcknowledged)
{
    const EditorSendAllCase c = GetParam();
    GoingOnPrompt boxes;
    const FirstShowTimers::LetRun rebuilt;
    TFormDeviceLogic* form = MeterInUse();
    ASSERT_TRUE(form && Settled(*form)) << "the meter is identified and learnt";
    LayHolidayYears(*slave, c.type);
    boxes.enterPassword = [form]() -> std::optional<QString> { return form->MeterPassword; };
    // Send All writes what the settings pages read: each is shown first.
    for (int leaf = 0; SettingsLeaf(*form, leaf); ++leaf)
        ShowSettingsLeaf(*form, leaf);
    QPointer<TDevicePage> page;
    QPointer<TenYearHolidayEditor> editor;
    ASSERT_TRUE(ShowEditorsPage(*form, page, editor)) << "a page with the holiday editor";
    ASSERT_FALSE(NoticeOnPage(editor)) << "nothing changed yet";
    auto* startYear = editor->findChild<QLineEdit*>(QStringLiteral("EditHolidayStartYear"));
    ASSERT_TRUE(startYear);
    const int year = startYear->text().toInt();
    ASSERT_GE(year, 2000) << "the meter's span";
    const QString date = QStringLiteral("5/1/%1").arg(year);
    PageDialogRunner = [&](QDialog& dialog) {
        auto& d = static_cast<HolidayCodeDialog&>(dialog);
        HolidayDefinitions rows;
        rows.dates.fill(QStringLiteral("01/01/2000"));  // outside the span: no table takes them
        rows.dates[0] = date;
        rows.codes[0] = 1;
        d.ShowRows(rows);
        d.ButtonGenerate->click();
        return dialog.result();
    };
    auto* enable = editor->findChild<QCheckBox*>(QStringLiteral("CheckHoliSetEnable"));
    ASSERT_TRUE(enable && enable->isChecked()) << "the meter's holiday setting is on";
    ASSERT_TRUE(editor->ButtonHolidaySetting && editor->ButtonHolidaySetting->isEnabled());
    editor->ButtonHolidaySetting->click();
    PageDialogRunner = nullptr;
    ASSERT_TRUE(NoticeOnPage(editor)) << "the dialog made definitions: " << boxes.texts.join(u'|').toStdString();
    // The first definition as the meter keeps it: month and day, then the year less 2000 and the code.
    const QList<uint16_t> first{0x0501, uint16_t(((year - 2000) << 8) | 1)};

    boxes.texts.clear();
    QueuedGroups groups(*form);
    form->SendAllSettings();
    ASSERT_TRUE(page && editor);
    ASSERT_EQ(form->UIFrame->CurrentPage.data(), page.data());
    const QString shownGroup = page->CommandName();
    // The definitions' write: the holiday group's first of function 6A, whose words begin with the
    // dialog's first definition.
    QStringList trace;
    qsizetype definitions = -1;
    qsizetype target = -1;
    for (qsizetype i = 0; i < groups.writes.size(); ++i) {
        const QueuedGroups::Queued& write = groups.writes[i];
        trace << write.group + QStringLiteral(" ") + write.request.left(14);
        const int function = write.request.section(u',', 1, 1).toInt(nullptr, 16);
        if (definitions < 0 && write.group == shownGroup && function == 0x6A)
            definitions = i;
        if (target < 0 && !c.refusedAtTheGroup && write.group != shownGroup
            && QList<int>{0x06, 0x10, 0x6A}.contains(function))
            target = i;
    }
    ASSERT_GE(definitions, 0) << "the definitions went: page " << shownGroup.toStdString() << "\n"
                              << trace.join(u'\n').toStdString();
    const QueuedWrite written = ParseWrite(groups.writes[definitions].request);
    ASSERT_EQ(written.words.mid(0, 2), first) << "the dialog's first definition in the write";
    if (c.refusedAtTheGroup)
        target = definitions;
    ASSERT_GE(target, 0) << "the row's case\n" << trace.join(u'\n').toStdString();
    const QString request = groups.writes[target].request;
    const std::vector<uint16_t> before = slave->holdingRegisters(written.start, 2);
    ASSERT_TRUE(RefusedUntilTold(*form, boxes, request)) << "boxes: " << boxes.texts.join(u'|').toStdString();
    ASSERT_TRUE(Quiet(*form));
    SCOPED_TRACE(("page " + shownGroup + ", refused " + request + "\nbox: " + boxes.texts.join(u'|')).toStdString());
    ASSERT_EQ(form->UIFrame->CurrentPage.data(), page.data());
    const auto held = [&] {
        const std::vector<uint16_t> words = slave->holdingRegisters(written.start, 2);
        return QList<uint16_t>(words.cbegin(), words.cend());
    };
    EXPECT_EQ(NoticeOnPage(editor), c.refusedAtTheGroup);
    if (!c.refusedAtTheGroup) {
        EXPECT_EQ(held(), first) << "the meter holds the dialog's definitions";
        return;
    }
    EXPECT_EQ(slave->holdingRegisters(written.start, 2), before) << "the refused block kept the meter's words";

    // The editor's next Update Device writes the dialog's definitions again, not what the meter
    // read back.
    boxes.texts.clear();
    ASSERT_TRUE(editor->ButtonUpdate && editor->ButtonUpdate->isEnabled());
    editor->ButtonUpdate->click();
    ASSERT_TRUE(Quiet(*form));
    EXPECT_EQ(held(), first) << "boxes: " << boxes.texts.join(u'|').toStdString();
    EXPECT_FALSE(NoticeOnPage(editor));
}

std::vector<EditorSendAllCase> EditorSendAllCases()
{
    std::vector<EditorSendAllCase> cases;
    for (const int type : {6, 10, 16})  // Dornix-N, Dornix VI, Selvar 680
        for (const bool atTheGroup : {true, false})
            cases.push_back({type, atTheGroup});
    return cases;
}

std::string EditorSendAllCaseName(const testing::TestParamInfo<EditorSendAllCase>& info)
{
    return std::string(RowOf(info.param.type).series) + (info.param.refusedAtTheGroup ? "_RefusedAtTheGroup" : "_RefusedElsewhere");
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorSendAllNoticePeer, testing::ValuesIn(EditorSendAllCases()), EditorSendAllCaseName);
INSTANTIATE_TEST_SUITE_P(Editors, HolidaySendAllNoticePeer, testing::ValuesIn(EditorSendAllCases()), EditorSendAllCaseName);
INSTANTIATE_TEST_SUITE_P(Editors, EditorRefusedEntryPeer,
                         testing::Values(EditorSendAllCase{6, true}, EditorSendAllCase{10, true}, EditorSendAllCase{16, true}),
                         [](const testing::TestParamInfo<EditorSendAllCase>& info) {
                             return std::string(RowOf(info.param.type).series);
                         });

// "Import and Update Device" over a settings page: the file the meter's settings were exported to
// is imported while the page of a group Send All writes is shown, which then shows each entry as a
// change not sent; Send All writes the groups. Where the meter acknowledged each write of the page's
// group, the page shows nothing as not sent; where it refused the group's first write, the notice
// stays. Where it refused one write of the group (its last, in a group of several blocks where the
// series has one) and acknowledged the others, the meter holding other words than the file in the
// refused block: an entry shows as not sent only where it still shows what was sent, an entry the
// refused block's read-back showed the meter's word in is no change, and the entries of the blocks
// the meter took are sent. Over TCP, as the Send All rows.
enum class ImportOutcome { Acknowledged, PageGroupRefused, PageGroupPartlyAcknowledged };

struct ImportCase {
    int type;
    ImportOutcome outcome;
};

std::ostream& operator<<(std::ostream& os, const ImportCase& c)
{
    return os << "type " << c.type << " outcome " << int(c.outcome);
}

// What a settings control shows, as the user reads it.
QString ShownValue(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        for (const QAbstractButton* button : group->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (button->isChecked())
                return button->objectName();
        return QString();
    }
    if (const auto* picker = qobject_cast<const QDateTimeEdit*>(control))
        return picker->dateTime().toString(Qt::ISODate);
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return spin->text();
    return QStringLiteral("?");
}

// The changed entries of a page by name, with what each shows; an entry without a name of its
// own on the page is left out.
QMap<QString, QString> ChangedEntries(const QWidget* page)
{
    QMap<QString, QString> entries;
    for (const QWidget* control : SettingsRecord::ChangedControls(page))
        if (!control->objectName().isEmpty() && page->findChildren<QWidget*>(control->objectName()).size() == 1)
            entries.insert(control->objectName(), ShownValue(control));
    return entries;
}

class ImportAndUpdateNoticePeer : public CommandPeer, public ::testing::WithParamInterface<ImportCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartLine(GetParam().type, false, PeerPace{kIntervalMs, kTimeoutMs}));
    }
};

TEST_P(ImportAndUpdateNoticePeer, TheImportedPageShowsWhatTheMeterDidNotAcknowledge)
{
    const ImportCase c = GetParam();
    const bool partly = c.outcome == ImportOutcome::PageGroupPartlyAcknowledged;
    const bool refusing = c.outcome != ImportOutcome::Acknowledged;
    GoingOnPrompt boxes;
    const FirstShowTimers::LetRun rebuilt;
    TFormDeviceLogic* form = MeterWithSettingsRead();
    ASSERT_TRUE(form) << "the meter is identified and learnt";
    ASSERT_TRUE(Settled(*form));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.pmt"));
    form->ExportSettings(file, false);
    // The groups Send All writes, from a Send All the meter took whole.
    QList<QueuedGroups::Queued> writes;
    {
        QueuedGroups groups(*form);
        form->SendAllSettings();
        writes = groups.writes;
    }
    // Done, what an address write held back included.
    ASSERT_TRUE(Quiet(*form));
    const auto served = [](const QString& request) {
        return QList<int>{0x06, 0x10, 0x6A}.contains(request.section(u',', 1, 1).toInt(nullptr, 16));
    };
    QStringList trace;
    for (const QueuedGroups::Queued& write : writes)
        trace << write.group + QStringLiteral(" ") + write.request.left(14);
    SCOPED_TRACE(("Send All: " + trace.join(u'\n')).toStdString());
    // The page's group: the first Send All writes, or for the partly acknowledged row the first that
    // writes two blocks or more (the first group where none does).
    const auto first = std::find_if(writes.cbegin(), writes.cend(), [&](const auto& w) { return served(w.request); });
    ASSERT_NE(first, writes.cend()) << "Send All writes a group";
    QString path = first->path;
    if (partly)
        for (const QueuedGroups::Queued& write : writes)
            if (std::count_if(writes.cbegin(), writes.cend(),
                              [&](const auto& w) { return w.path == write.path && served(w.request); })
                >= 2) {
                path = write.path;
                break;
            }
    // The refused write: the group's first, or for the partly acknowledged row its last.
    QString refusedRequest;
    QString group;
    for (const QueuedGroups::Queued& write : writes)
        if (write.path == path && served(write.request) && (refusedRequest.isEmpty() || partly)) {
            refusedRequest = write.request;
            group = write.group;
        }
    form->UIFrame->SelectSettingsPath(path);
    TDevicePage* page = qobject_cast<TDevicePage*>(form->UIFrame->CurrentPage.data());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->CommandName(), group);
    ASSERT_TRUE(Settled(*form));
    // Imported as the program imports it, then sent as its "Import and Update Device" sends it.
    DeviceLogicSettingsHost host(*form);
    QString error;
    ASSERT_TRUE(host.ImportSettings(file, &error)) << error.toStdString();
    ASSERT_TRUE(NoticeOnPage(page)) << "the imported page shows its entries as not sent";
    const QMap<QString, QString> imported = ChangedEntries(page);

    boxes.texts.clear();
    const QString refused = UnitOfText(refusedRequest);
    if (partly) {
        // The meter holds other words than the file in the block it refuses: the entries that go
        // in it read otherwise from it.
        const QueuedWrite write = ParseWrite(refusedRequest);
        std::vector<uint16_t> words(size_t(write.words.size()));
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = uint16_t(write.words[qsizetype(i)] ^ 0xFFFF);
        slave->setHoldingRegisters(write.start, words);
    }
    if (refusing)
        slave->setExceptionRule([this, refused](const QByteArray& adu) {
            return (serial ? adu.mid(1, adu.size() - 3) : adu.mid(7)).toHex() == refused ? 2 : 0;
        });
    host.SendAllSettings();
    ASSERT_TRUE(Quiet(*form));
    if (refusing)
        ASSERT_TRUE(WaitFor([&] {
            return std::any_of(boxes.texts.cbegin(), boxes.texts.cend(),
                               [](const QString& text) { return text.contains(QStringLiteral("refused")); });
        })) << boxes.texts.join(u'|').toStdString();
    slave->setExceptionRule(nullptr);
    QCoreApplication::processEvents();
    ASSERT_EQ(form->UIFrame->CurrentPage.data(), page);
    SCOPED_TRACE(("refused " + refusedRequest + "\nboxes: " + boxes.texts.join(u'|')).toStdString());
    if (!partly) {
        EXPECT_EQ(NoticeOnPage(page), refusing);
        EXPECT_EQ(SettingsRecord::HoldsChanges(page), refusing);
        return;
    }
    // What the page shows after the command: an entry the meter did not take shows what was sent
    // as a change not sent, or the meter's own word its block's read-back brought (no change then);
    // an entry of a block the meter took shows what was sent, as sent.
    QStringList notSent;
    QStringList sentShown;
    QStringList metersWord;
    for (auto entry = imported.cbegin(); entry != imported.cend(); ++entry) {
        const QWidget* control = page->findChild<QWidget*>(entry.key());
        ASSERT_NE(control, nullptr) << entry.key().toStdString();
        const bool asSent = ShownValue(control) == entry.value();
        if (SettingsRecord::Changed(control))
            notSent << entry.key();
        (asSent ? sentShown : metersWord) << entry.key();
    }
    const auto joined = [](const QStringList& names) { return names.join(u' ').toStdString(); };
    SCOPED_TRACE("not sent: " + joined(notSent) + "\nthe meter's word shown: " + joined(metersWord));
    EXPECT_EQ(NoticeOnPage(page), !notSent.isEmpty());
    for (const QString& name : notSent)
        EXPECT_TRUE(sentShown.contains(name)) << name.toStdString() << ": a change not sent shows what was sent";
    EXPECT_FALSE(notSent.isEmpty() && metersWord.isEmpty()) << "the block the meter refused shows on the page";
    // The group's other blocks, which the meter took: their entries are sent.
    if (std::count_if(writes.cbegin(), writes.cend(), [&](const auto& w) { return w.path == path && served(w.request); })
        > 1)
        EXPECT_LT(notSent.size(), sentShown.size()) << "sent: " << joined(sentShown);
    // The entries that show the meter's word read so from the meter: its words of the refused block
    // stay.
    const std::vector<uint16_t> held = slave->holdingRegisters(ParseWrite(refusedRequest).start, 1);
    EXPECT_EQ(held.front(), uint16_t(ParseWrite(refusedRequest).words.front() ^ 0xFFFF));
}

std::vector<ImportCase> ImportCases()
{
    std::vector<ImportCase> cases;
    for (const int type : {1, 6, 8, 12, 15, 16})
        for (const ImportOutcome outcome :
             {ImportOutcome::Acknowledged, ImportOutcome::PageGroupRefused, ImportOutcome::PageGroupPartlyAcknowledged})
            cases.push_back({type, outcome});
    return cases;
}

std::string ImportCaseName(const testing::TestParamInfo<ImportCase>& info)
{
    static const char* const outcomes[] = {"Acknowledged", "PageGroupRefused", "PageGroupPartlyAcknowledged"};
    return std::string(RowOf(info.param.type).series) + "_" + outcomes[int(info.param.outcome)];
}

INSTANTIATE_TEST_SUITE_P(Series, ImportAndUpdateNoticePeer, testing::ValuesIn(ImportCases()), ImportCaseName);

// Each series' rows; those of a write elsewhere where the command has another block (Update
// Device: the classic Dornix writes every command of its settings as one block) or another group
// (Send All: a Falko 350 writes its general group alone).
std::vector<NoticeCase> NoticeCases(bool sendAll)
{
    std::vector<NoticeCase> cases;
    for (const int type : {1, 6, 8, 12, 15, 16})  // Dornix-Z, Dornix-N, Dornix VI, classic, Falko 350, Selvar 680
        for (const Outcome outcome : {Outcome::SilentAtTheEntry, Outcome::SilentAfterTheEntry,
                                      Outcome::RefusedAtTheEntry, Outcome::RefusedElsewhere}) {
            const bool elsewhere = outcome == Outcome::SilentAfterTheEntry || outcome == Outcome::RefusedElsewhere;
            if (!elsewhere || (type != 12 && (!sendAll || type != 15)))
                cases.push_back({type, outcome});
        }
    return cases;
}

std::string NoticeCaseName(const testing::TestParamInfo<NoticeCase>& info)
{
    static const char* const outcomes[] = {"SilentAtTheEntry", "SilentAfterTheEntry", "RefusedAtTheEntry",
                                           "RefusedElsewhere"};
    return std::string(RowOf(info.param.type).series) + "_" + outcomes[int(info.param.outcome)]
           + (info.param.editor ? "_Editor" : "");
}

// The same on a time-of-use or holiday editor's page, for the types that have one.
std::vector<NoticeCase> EditorNoticeCases()
{
    std::vector<NoticeCase> cases;
    for (const int type : {6, 10, 16})  // Dornix-N, Dornix VI, Selvar 680
        for (const Outcome outcome : {Outcome::SilentAtTheEntry, Outcome::SilentAfterTheEntry,
                                      Outcome::RefusedAtTheEntry, Outcome::RefusedElsewhere})
            cases.push_back({type, outcome, true});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Series, UnsentNoticePeer, testing::ValuesIn(NoticeCases(false)), NoticeCaseName);
INSTANTIATE_TEST_SUITE_P(Editors, UnsentNoticePeer, testing::ValuesIn(EditorNoticeCases()), NoticeCaseName);
INSTANTIATE_TEST_SUITE_P(Series, UnsentNoticeSendAllPeer, testing::ValuesIn(NoticeCases(true)), NoticeCaseName);

}  // namespace
