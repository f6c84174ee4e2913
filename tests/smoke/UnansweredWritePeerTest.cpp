#include "tests/smoke/SeriesLinePeer.h"

#include "device/DevicePage.h"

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

constexpr int kTimeoutMs = 100;
constexpr int kIntervalMs = 20;
constexpr uint8_t kMeter = 5;

bool IsWrite(uint8_t function)
{
    return function == 0x05 || function == 0x06 || function == 0x0F || function == 0x10 || function == 0x6A;
}

// Every box noted, every question answered Yes (the user goes on with the command).
class GoingOnPrompt final : public UserPrompt {
public:
    GoingOnPrompt() : m_previous(&InstalledPrompt()) { SetPrompt(this); }
    ~GoingOnPrompt() override { SetPrompt(m_previous); }
    GoingOnPrompt(const GoingOnPrompt&) = delete;
    GoingOnPrompt& operator=(const GoingOnPrompt&) = delete;

    Answer message(const QString&, const QString& text, Icon, Buttons buttons) override
    {
        texts << text;
        return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }
    std::optional<QString> input(const QString&, const QString& label, const QString&, const QFont*) override
    {
        texts << label;
        return std::nullopt;
    }
    std::optional<QString> password(const QString&, const QString& label) override
    {
        texts << label;
        return std::nullopt;
    }
    std::optional<QString> openFile(const QString&, const QString&, const QString&, QString*, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&, QString*, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }

    QStringList texts;

private:
    UserPrompt* m_previous;
};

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

// A write as the slave received it: function, start and count.
struct Write {
    uint8_t function = 0;
    int start = 0;
    int count = 0;
    bool operator==(const Write&) const = default;
};

class UnansweredWritePeer : public SeriesLinePeer, public ::testing::WithParamInterface<WriteCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartLine(GetParam().type, true, PeerPace{kIntervalMs, kTimeoutMs}));
    }

    QList<Write> Writes() const
    {
        QList<Write> writes;
        for (const QByteArray& r : slave->requests()) {
            // The meter alone on the line: a block it acknowledged may have moved its address.
            if (r.size() < 6 || !IsWrite(uint8_t(r[1])))
                continue;
            const int start = (uint8_t(r[2]) << 8) | uint8_t(r[3]);
            const int count = uint8_t(r[1]) == 0x05 || uint8_t(r[1]) == 0x06 ? 1 : (uint8_t(r[4]) << 8) | uint8_t(r[5]);
            writes.append({uint8_t(r[1]), start, count});
        }
        return writes;
    }

    // The window's meter settled: identified, learnt, its page's reads done.
    bool Settled(TFormDeviceLogic& form)
    {
        return WaitFor([&] {
            return form.Identified() && form.OwedLearningReads().isEmpty() && form.IdentityReads().isEmpty()
                   && form.PageQueue.isEmpty() && !form.FirstPagesPending();
        });
    }

    // The settings leaf at index in tree order, or null.
    static QTreeWidgetItem* SettingsLeaf(TFormDeviceLogic& form, int index)
    {
        if (!form.UIFrame)
            return nullptr;
        int at = 0;
        for (QTreeWidgetItemIterator it(form.UIFrame->TreeViewSettings); *it; ++it)
            if ((*it)->childCount() == 0 && at++ == index)
                return *it;
        return nullptr;
    }

    // Shows the settings leaf at index, as a click does, and lets the meter answer its reads.
    bool ShowSettingsLeaf(TFormDeviceLogic& form, int index)
    {
        QTreeWidgetItem* node = SettingsLeaf(form, index);
        if (!node)
            return false;
        form.UIFrame->PageControlIndex->setCurrentWidget(form.UIFrame->TabSheetParaSet);
        form.UIFrame->TreeViewSettings->setCurrentItem(node);
        Settled(form);
        // A real peer answers the page's last read meanwhile.
        QTest::qWait(4 * kIntervalMs);
        return Settled(form);
    }

    // The Update Device button of the settings page shown, if it has one enabled.
    static QPushButton* UpdateButton(TFormDeviceLogic& form)
    {
        if (!form.UIFrame || !form.UIFrame->CurrentPage)
            return nullptr;
        for (QPushButton* button : form.UIFrame->CurrentPage->findChildren<QPushButton*>())
            if (button->text().remove(u'&') == QLatin1String("Update Device") && button->isEnabled()
                && button->isVisibleTo(form.UIFrame->CurrentPage))
                return button;
        return nullptr;
    }

    // The writes waiting on the window's queues, as a box names them.
    static QStringList QueuedWrites(TFormDeviceLogic& form)
    {
        QStringList queued;
        for (const QString& request : form.WriteQueue())
            if (IsWrite(uint8_t(request.section(u',', 1, 1).toInt(nullptr, 16))))
                queued << TFormDeviceLogic::RequestTargetText(request);
        return queued;
    }
};

TEST_P(UnansweredWritePeer, AWriteTheMeterNeverAnsweredIsSaidAndNothingOfItsCommandGoesLater)
{
    const WriteCase c = GetParam();
    GoingOnPrompt boxes;
    const FirstShowTimers::LetRun rebuilt;
    // The settings words of a meter in use: small values, none zero.
    std::vector<uint16_t> words(0xF000);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(1 + (i * 7) % 5);
    slave->setHoldingRegisters(0, words);
    slave->setHoldingRegisters(probe.start, Words(Identity()));

    TFormDeviceLogic* form = Add(kMeter);
    form->AddressChangePauseMs = 0;
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(Settled(*form)) << "the meter is identified and learnt";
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
    EXPECT_TRUE(box.contains(QStringLiteral("Writing failed"))) << box.toStdString();
    const QList<Write> sentUntilBox = Writes().mid(writesBefore);
    ASSERT_GE(sentUntilBox.size(), answered + 1);
    const Write givenUp = sentUntilBox[answered];
    // The tries of the write given up, and nothing else after the block the meter acknowledged.
    for (qsizetype i = answered; i < sentUntilBox.size(); ++i)
        EXPECT_EQ(sentUntilBox[i], givenUp) << "write " << i << " went after the meter stopped answering";
    // The box names the writes of the command that were not sent.
    if (queued.size() > answered + 1)
        EXPECT_TRUE(box.contains(QStringLiteral("Not sent either")) && box.contains(queued.last())) << box.toStdString();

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
