#pragma once

// A window of one series on a line to the libmodbus slave and what its settings commands put on
// the wire: the meter in use behind it, the settings pages shown as a click shows them, their
// Update Device buttons, the writes the slave received, and a prompt that goes on with every
// command.

#include "tests/smoke/SeriesLinePeer.h"

#include "device/DevicePage.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <optional>
#include <vector>

namespace command_peer {

constexpr int kTimeoutMs = 100;
constexpr int kIntervalMs = 20;
constexpr uint8_t kMeter = 5;

inline bool IsWrite(uint8_t function)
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
        return enterPassword ? enterPassword() : std::nullopt;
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
    // What the user enters when asked for the device password (none: the box is cancelled).
    std::function<std::optional<QString>()> enterPassword;

private:
    UserPrompt* m_previous;
};

// Where a command is started: a tree's pages, or the window itself (Send All).
enum class Tree { Window, Settings, Readings };

// A write as the slave received it: function, start and count.
struct Write {
    uint8_t function = 0;
    int start = 0;
    int count = 0;
    bool operator==(const Write&) const = default;
};

// A window on a line to the slave, and what its settings commands put on the wire.
class CommandPeer : public SeriesLinePeer {
protected:
    // The write a request the slave received is (whatever its words), if it is one.
    std::optional<Write> WriteOf(const QByteArray& adu) const
    {
        const QByteArray r = serial ? adu : adu.mid(6);
        // The meter alone on the line: a block it acknowledged may have moved its address.
        if (r.size() < 6 || !IsWrite(uint8_t(r[1])))
            return std::nullopt;
        const int start = (uint8_t(r[2]) << 8) | uint8_t(r[3]);
        const int count = uint8_t(r[1]) == 0x05 || uint8_t(r[1]) == 0x06 ? 1 : (uint8_t(r[4]) << 8) | uint8_t(r[5]);
        return Write{uint8_t(r[1]), start, count};
    }

    // The writes the slave received from its request at index from on.
    QList<Write> Writes(qsizetype from = 0) const
    {
        QList<Write> writes;
        for (const QByteArray& adu : slave->requests().mid(from))
            if (const std::optional<Write> write = WriteOf(adu))
                writes.append(*write);
        return writes;
    }

    // A meter in use behind the window, polled: its settings words small values, none zero, and
    // what holds adds (its own words, the blocks it refuses), before the window (made by opens,
    // which may do what the user does before Connect). Null when polling does not start.
    TFormDeviceLogic* MeterInUse(const std::function<void()>& holds = {},
                                 const std::function<void(TFormDeviceLogic&)>& opens = {})
    {
        std::vector<uint16_t> words(0xF000);
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = uint16_t(1 + (i * 7) % 5);
        slave->setHoldingRegisters(0, words);
        slave->setHoldingRegisters(probe.start, Words(Identity()));
        if (holds)
            holds();
        TFormDeviceLogic* form = Add(kMeter);
        form->AddressChangePauseMs = 0;
        if (opens)
            opens(*form);
        return connection->StartPolling() ? form : nullptr;
    }

    // The window's meter settled: identified, learnt, its page's reads done.
    bool Settled(TFormDeviceLogic& form)
    {
        return WaitFor([&] {
            return form.Identified() && form.OwedLearningReads().isEmpty() && form.IdentityReads().isEmpty()
                   && form.PageQueue.isEmpty() && !form.FirstPagesPending();
        });
    }

    // A meter in use (MeterInUse), settled, each of its settings pages shown once, as Send All
    // writes what they read. Null where it is not.
    TFormDeviceLogic* MeterWithSettingsRead()
    {
        TFormDeviceLogic* form = MeterInUse();
        if (!form || !Settled(*form))
            return nullptr;
        for (int leaf = 0; SettingsLeaf(*form, leaf); ++leaf)
            ShowSettingsLeaf(*form, leaf);
        return form;
    }

    // The leaf at index in tree order of a tree, or null.
    static QTreeWidgetItem* Leaf(TFormDeviceLogic& form, Tree tree, int index)
    {
        QTreeWidget* view = !form.UIFrame             ? nullptr
                            : tree == Tree::Settings ? form.UIFrame->TreeViewSettings
                            : tree == Tree::Readings ? form.UIFrame->TreeViewData
                                                     : nullptr;
        if (!view)
            return nullptr;
        int at = 0;
        for (QTreeWidgetItemIterator it(view); *it; ++it)
            if ((*it)->childCount() == 0 && at++ == index)
                return *it;
        return nullptr;
    }
    static QTreeWidgetItem* SettingsLeaf(TFormDeviceLogic& form, int index) { return Leaf(form, Tree::Settings, index); }

    // Shows the leaf at index of a tree, as a click does, and lets the meter answer its reads.
    bool ShowLeaf(TFormDeviceLogic& form, Tree tree, int index)
    {
        QTreeWidgetItem* node = Leaf(form, tree, index);
        if (!node)
            return false;
        form.UIFrame->PageControlIndex->setCurrentWidget(tree == Tree::Settings ? form.UIFrame->TabSheetParaSet
                                                                                : form.UIFrame->TabSheetDataView);
        node->treeWidget()->setCurrentItem(node);
        Settled(form);
        // A real peer answers the page's last read meanwhile.
        QTest::qWait(4 * kIntervalMs);
        return Settled(form);
    }

    // Shows the settings leaf at index, as a click does, and lets the meter answer its reads.
    bool ShowSettingsLeaf(TFormDeviceLogic& form, int index)
    {
        QTreeWidgetItem* node = SettingsLeaf(form, index);
        if (!node)
            return false;
        form.UIFrame->PageControlIndex->setCurrentWidget(form.UIFrame->TabSheetParaSet);
        form.UIFrame->TreeViewSettings->setCurrentItem(node);
        return Quiet(form);
    }

    // The window at rest: identified, nothing queued, its first pages made (a learning read the
    // meter refused or answers busy may still be owed).
    bool Quiet(TFormDeviceLogic& form)
    {
        const auto quiet = [&] {
            return form.Identified() && form.PageQueue.isEmpty() && form.WriteQueue().isEmpty() && !form.FirstPagesPending();
        };
        if (!WaitFor(quiet))
            return false;
        // A real peer answers the last read meanwhile.
        QTest::qWait(4 * kIntervalMs);
        return WaitFor(quiet);
    }

    // Every settings page shown once, so that the model holds what the meter reported.
    bool ShowEveryPage(TFormDeviceLogic& form)
    {
        for (int leaf = 0; SettingsLeaf(form, leaf); ++leaf) {
            form.UIFrame->PageControlIndex->setCurrentWidget(form.UIFrame->TabSheetParaSet);
            form.UIFrame->TreeViewSettings->setCurrentItem(SettingsLeaf(form, leaf));
            if (!Quiet(form))
                return false;
        }
        return true;
    }

    // Shows the settings page of caption anew, as a click on its node after another's does, and
    // lets the meter answer its reads.
    bool ShowSettingsPage(TFormDeviceLogic& form, const QString& caption)
    {
        if (!form.UIFrame)
            return false;
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(form.UIFrame->TreeViewSettings); *it && !node; ++it)
            if ((*it)->childCount() == 0 && (*it)->text(0) == caption)
                node = *it;
        if (!node)
            return false;
        form.UIFrame->PageControlIndex->setCurrentWidget(form.UIFrame->TabSheetParaSet);
        form.UIFrame->TreeViewSettings->setCurrentItem(nullptr);
        form.UIFrame->TreeViewSettings->setCurrentItem(node);
        return Quiet(form);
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

}  // namespace command_peer
