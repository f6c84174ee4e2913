#pragma once

// A device window of every registered device type, identified as a meter of its model and
// firmware, its trees walked node by node while the query loop is played by hand: each request
// the window queues is answered at once with the reply the walk is set to give.

#include "foundation/CancellingPrompt.h"
#include "foundation/DeviceTypes.h"
#include "foundation/UserPrompt.h"
#include "app/frmDevice.h"
#include "comm/ModbusFrame.h"
#include "device/DevicePage.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "tests/support/kit/QueuedRequest.h"
#include "tests/smoke/SmokeDeviceTypes.h"
#include "tests/support/kit/FirstShowTimers.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <ostream>
#include <unistd.h>

namespace smoke {

// What the walk is doing, written out when the process dies of a signal so that a crash names
// its device type, page and reply.
inline char g_context[512] = "";
inline struct sigaction g_previous[NSIG];

inline void SetContext(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const size_t n = std::min<size_t>(size_t(bytes.size()), sizeof g_context - 2);
    std::memcpy(g_context, bytes.constData(), n);
    g_context[n] = '\n';
    g_context[n + 1] = '\0';
}

inline void OnFatalSignal(int sig, siginfo_t* info, void* uc)
{
    static const char prefix[] = "smoke test died while: ";
    [[maybe_unused]] auto a = write(2, prefix, sizeof prefix - 1);
    [[maybe_unused]] auto b = write(2, g_context, std::strlen(g_context));
    sigaction(sig, &g_previous[sig], nullptr);
    const auto& previous = g_previous[sig];
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction)
        previous.sa_sigaction(sig, info, uc);
    else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
        previous.sa_handler(sig);
    else
        raise(sig);
}

inline void InstallFatalSignalReport()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction action {};
    action.sa_sigaction = &OnFatalSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        sigaction(sig, &action, &g_previous[sig]);
}

// Every box is answered the cautious way (Cancel, No, nothing chosen); odd replies may well be
// reported to the user, which is no fault here.
class DeclinePrompt final : public CancellingPrompt, public DesktopServices {
public:
    DeclinePrompt()
    {
        SetPrompt(this);
        SetDesktop(this);
    }
    ~DeclinePrompt() override
    {
        SetPrompt(nullptr);
        SetDesktop(nullptr);
    }
    Answer message(const QString&, const QString&, Icon, Buttons buttons) override
    {
        switch (buttons) {
        case Buttons::Ok: return Answer::Ok;
        case Buttons::OkCancel: return Answer::Cancel;
        default: return Answer::No;
        }
    }
    bool openUrl(const QUrl&) override { return true; }
};

// Value: every register holds 0x4366, a pair of them the single 230.26 or the count 1130775398,
// so values show at the width of a meter's usual readings and large counters. Seeded: words of
// the walk's seed, each reply in turn.
enum class Fill { Zeros, Ones, Pattern, OneShort, Exception, Value, Seeded };

inline constexpr uint16_t SteadyWord = 0x4366;

inline const char* FillName(Fill fill)
{
    switch (fill) {
    case Fill::Zeros: return "zeros";
    case Fill::Ones: return "0xFF";
    case Fill::Pattern: return "pattern";
    case Fill::OneShort: return "one register short";
    case Fill::Exception: return "exception (illegal data address)";
    case Fill::Value: return "steady values";
    case Fill::Seeded: return "seeded words";
    }
    return "?";
}

// Requests a page queued plus the cyclic polls: enough for any page's reads, bounded for a page
// that keeps asking because of what it was answered.
constexpr int MaxQueriesPerNode = 120;
constexpr int PollRounds = 4;
// An unknown identity is probed again and again: a few rounds of it are enough.
constexpr int IdentificationQueries = 40;

// Runs one piece of a walk: the device window walk names it and catches what it throws.
using WalkStep = std::function<void(const QString& what, const std::function<void()>& action)>;

// The connection's query loop played by hand for device: each request taken from the window's
// queues is answered at once (answer learns whether it was the identification probe), until the
// queues are empty and pollRounds cyclic polls were answered, or maxQueries were taken.
inline void DrainQueries(TFormPModbus& connection, const QPointer<TFormDeviceLogic>& device, int maxQueries,
                         int pollRounds,
                         const std::function<void(const QString& request, bool identity)>& answer,
                         const WalkStep& step)
{
    int polls = 0;
    for (int i = 0; i < maxQueries && device && polls < pollRounds; ++i) {
        if (device->HoldingRequests())
            device->ReleaseHeldRequests();
        if (device->PageQueue.isEmpty() && device->LogQueue.isEmpty() && device->IdentityReads().isEmpty()
            && !device->ProbeOwed())
            ++polls;
        // An owed probe goes ahead of everything the window queued.
        const bool identity = device->ProbeOwed();
        QString request;
        step(QStringLiteral("take request"), [&] { connection.ModbusRtuQueryData(request); });
        step(QStringLiteral("reply to ") + request, [&] { answer(request, identity); });
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// What a walk answers a read with, by the first address and the count asked: the states of
// coils or inputs, the words of registers.
struct WalkReplies {
    std::function<QList<bool>(uint16_t start, int count)> bits;
    std::function<QList<uint16_t>(uint16_t start, int count)> words;
};

// The identification alone, each probe answered: what it queues waits.
inline void DrainIdentification(TFormPModbus& connection, const QPointer<TFormDeviceLogic>& device,
                                const std::function<void(const QString& request)>& answer)
{
    for (int i = 0; i < 8 && device && device->ProbeOwed(); ++i) {
        QString request;
        connection.ModbusRtuQueryData(request);
        answer(request);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Answers a request DrainQueries took as a meter would, at once: a read with what replies gives,
// a write acknowledged, or any request refused (illegal data address) when refuse is set; then the
// query ends. False for a request the master cannot send (the null query is no such request).
inline bool AnswerRequest(TFormPModbus& connection, const QString& request, bool refuse, const WalkReplies& replies)
{
    if (request.isEmpty() || request == QString(QChar(0))) {
        connection.ModbusRtuAfterResponse();
        return true;
    }
    const auto parsed = ParseQueuedRequest(request);
    if (parsed && refuse) {
        connection.ModbusRtuFExResponse(parsed->slave(), parsed->function(), 2);
    } else if (parsed) {
        const uint8_t slave = parsed->slave();
        const auto start = uint16_t(std::max(parsed->word(3), 0));
        const int count = std::max(parsed->word(5), 0);
        switch (parsed->function()) {
        case 0x01:
            connection.ModbusRtuF01Response(slave, start, replies.bits(start, count));
            break;
        case 0x02:
            connection.ModbusRtuF02Response(slave, start, replies.bits(start, count));
            break;
        case 0x03:
            connection.ModbusRtuF03Response(slave, start, replies.words(start, count));
            break;
        case 0x10:
            connection.ModbusRtuF10Response(slave, start, uint16_t(count));
            break;
        default:
            break;  // no handler of the connection takes other replies
        }
    }
    connection.ModbusRtuAfterResponse();
    return parsed.has_value();
}

// The paths of a tree's leaves, in tree order.
inline QStringList TreeLeaves(QTreeWidget* tree)
{
    QStringList paths;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->childCount() == 0)
            paths << TFormDeviceUI::NodePath(*it);
    return paths;
}

// A device window of one type on a serial connection that polls, whose settings pages a walk shows
// one by one; the walk plays the query loop (Drain) as it answers.
class SettingsWindow {
public:
    explicit SettingsWindow(int type)
    {
        m_connection.ConnectionName = QStringLiteral("COM7");
        m_connection.Started = true;
        ConnectionList.append(&m_connection);
        const DeviceTypeRow* row = DeviceTypeOf(type);
        QString error;
        m_device = TFormDevice::CreateDeviceOfType(
            TFormDevice::NewDeviceSettings(m_connection.ConnectionName, type, row->Text, 1, row->Text), false, &error);
        EXPECT_NE(m_device, nullptr) << error.toStdString();
        StopFirstShow(m_device);
    }
    virtual ~SettingsWindow()
    {
        delete m_device.data();
        ConnectionList.removeAll(&m_connection);
    }
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    TFormDeviceLogic* Device() const { return m_device; }
    TFormDeviceUI* Frame() const { return m_device ? m_device->UIFrame : nullptr; }

    // The leaves of the settings tree, in tree order.
    QStringList SettingsPaths() const { return Frame() ? TreeLeaves(Frame()->TreeViewSettings) : QStringList(); }

    // Shows the settings page of the path and answers what it asks.
    TDevicePage* Select(const QString& path)
    {
        if (m_device && !Frame()) {
            m_device->ShowDeviceUI();  // a model change left the window without its frame
            StopFirstShow(m_device);
        }
        QTreeWidgetItem* node = Frame() ? TFormDeviceUI::FindNodeByPath(Frame()->TreeViewSettings, path) : nullptr;
        if (!node)
            return nullptr;
        Frame()->PageControlIndex->setCurrentWidget(Frame()->TabSheetParaSet);
        Frame()->TreeViewSettings->setCurrentItem(node);
        PageShown();
        Drain();
        return Frame() ? qobject_cast<TDevicePage*>(Frame()->CurrentPage.data()) : nullptr;
    }

protected:
    // The first pages shown and answered.
    void Start()
    {
        if (Frame()) {
            Frame()->TimerOnShowTimer();
            Drain();
        }
    }
    virtual void PageShown() {}
    virtual void Drain() = 0;

    TFormPModbus m_connection;
    QPointer<TFormDeviceLogic> m_device;
};

// A device window of one type on a serial connection that polls, and the query loop played by
// hand: each request taken from the window's queues is answered at once.
class SmokeWalk {
public:
    // With a firmware, the probe is answered with the row's identity; without, with the odd reply.
    SmokeWalk(const TypeRow& row, Fill fill, const char* firmware, uint32_t seed = 0)
        : m_row(row)
        , m_type(row.type)
        , m_fill(fill)
        , m_firmware(firmware)
        , m_pattern(fill == Fill::Seeded ? Pattern(seed) : Pattern())
    {
        m_connection.ConnectionName = QStringLiteral("COM7");
        m_connection.Started = true;
        ConnectionList.append(&m_connection);
        const DeviceTypeRow* type = DeviceTypeOf(m_type);
        QString error;
        m_device = TFormDevice::CreateDeviceOfType(
            TFormDevice::NewDeviceSettings(m_connection.ConnectionName, m_type, type->Text, 1, type->Text), false,
            &error);
        EXPECT_NE(m_device, nullptr) << error.toStdString();
        StopFirstShow(m_device);
    }

    ~SmokeWalk()
    {
        delete m_device.data();
        ConnectionList.removeAll(&m_connection);
    }

    bool Ready() const { return m_device && m_device->UIFrame; }

    // Shows the first pages and answers what they and the identification ask.
    void FirstPages(int maxQueries)
    {
        Step(QStringLiteral("first show"), [this] { Frame()->TimerOnShowTimer(); });
        Drain(QStringLiteral("first pages"), maxQueries);
    }

    // Logs every item the series offers and answers one sample's reads.
    void LogSample()
    {
        const DeviceSeries* series = DeviceSeriesOf(m_type);
        if (series->SetLogItems)
            series->SetLogItems(m_device, QList<bool>(series->LogItemCount, true));
        m_device->MonEnabled = true;
        Step(QStringLiteral("logging sample"), [this] { m_device->StartLogSample(); });
        Drain(QStringLiteral("logging sample"), MaxQueriesPerNode);
    }

    // Selects every node of both trees in turn and answers what each page asks; then hands the
    // node's path to shown (where given), with the page in view.
    void WalkTrees(const std::function<void(const QString& where)>& shown = {})
    {
        for (bool settings : {false, true})
            WalkTree(settings, shown);
    }

    // The same for one tree: the settings tree (settings) or the readings tree; with only given,
    // the node of that path alone.
    void WalkTree(bool settings, const std::function<void(const QString& where)>& shown = {},
                  const QString& only = {})
    {
        if (!Frame())
            return;
        for (const QString& path : Paths(settings)) {
            if (!only.isEmpty() && path != only)
                continue;
            if (m_device && !Frame()) {
                m_device->ShowDeviceUI();  // a model change left the window without its frame
                StopFirstShow(m_device);
            }
            if (!Frame())
                return;
            QTreeWidget* tree = settings ? Frame()->TreeViewSettings : Frame()->TreeViewData;
            QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, path);
            if (!node)
                continue;  // a reply pruned the tree or the window follows another model
            const QString where = (settings ? QStringLiteral("Settings > ") : QStringLiteral("Readings > ")) + path;
            Step(where + QStringLiteral(": select"), [&] {
                Frame()->PageControlIndex->setCurrentWidget(settings ? Frame()->TabSheetParaSet
                                                                     : Frame()->TabSheetDataView);
                tree->setCurrentItem(node);
            });
            if (m_fill == Fill::Pattern) {
                // The reply to the previous page's first read arrives after the switch.
                if (!m_inFlight.isEmpty())
                    Step(where + QStringLiteral(": late reply to ") + m_inFlight,
                         [&] { Answer(m_inFlight, false); });
                m_inFlight.clear();
                if (m_device)
                    Step(where + QStringLiteral(": take request"),
                         [&] { m_connection.ModbusRtuQueryData(m_inFlight); });
            }
            Drain(where, MaxQueriesPerNode);
            if (shown && Frame())
                shown(where);
        }
    }

    TFormDeviceLogic* Device() const { return m_device; }
    TFormDeviceUI* Frame() const { return m_device ? m_device->UIFrame : nullptr; }

private:
    QStringList Paths(bool settings) const
    {
        QStringList paths;
        for (QTreeWidgetItemIterator it(settings ? Frame()->TreeViewSettings : Frame()->TreeViewData); *it; ++it)
            paths << TFormDeviceUI::NodePath(*it);
        return paths;
    }

    // Runs one piece of the walk; an exception leaving it is a fault of the window.
    void Step(const QString& what, const std::function<void()>& action)
    {
        const QString context = QStringLiteral("%1 (type %2, identity %3), %4 replies: %5")
                                    .arg(DeviceTypeOf(m_type)->Text)
                                    .arg(m_type)
                                    .arg(m_firmware ? QLatin1String(m_row.code) + u' ' + QLatin1String(m_firmware)
                                                    : QStringLiteral("odd"))
                                    .arg(QLatin1String(FillName(m_fill)), what);
        SetContext(context);
        try {
            action();
        } catch (const std::exception& e) {
            ADD_FAILURE() << context.toStdString() << " threw: " << e.what();
        } catch (...) {
            ADD_FAILURE() << context.toStdString() << " threw an unknown exception";
        }
    }

    // Answers the queued reads, then a few cyclic polls, as the connection's query loop would.
    void Drain(const QString& where, int maxQueries)
    {
        DrainQueries(
            m_connection, m_device, maxQueries, PollRounds,
            [this](const QString& request, bool identity) { Answer(request, identity && m_firmware); },
            [&](const QString& what, const std::function<void()>& action) { Step(where + QStringLiteral(": ") + what, action); });
    }

    void Answer(const QString& request, bool identity)
    {
        const auto answered = [this](int count) { return m_fill == Fill::OneShort ? std::max(count - 1, 0) : count; };
        const WalkReplies replies{
            [&](uint16_t, int count) {
                QList<bool> bits;
                for (int k = 0; k < answered(count); ++k)
                    bits << (m_fill == Fill::Ones || m_fill == Fill::Value
                             || (m_fill != Fill::Zeros && (m_pattern.next() & 1)));
                return bits;
            },
            [&](uint16_t start, int count) {
                QList<uint16_t> words;
                if (identity)
                    words = m_row.Identity(count, m_firmware);
                for (int k = int(words.size()); k < answered(count); ++k)
                    words << (m_fill == Fill::Zeros   ? 0
                              : m_fill == Fill::Ones  ? 0xFFFF
                              : m_fill == Fill::Value ? SteadyWord
                                                      : m_pattern.next());
                // Usual and seeded readings hold what meters hold where a page shows a character;
                // the other fills keep their raw words there too.
                if (!identity && (m_fill == Fill::Value || m_fill == Fill::Seeded))
                    PutLetters(words, start, m_row.series,
                               m_fill == Fill::Value ? LoadLetters[0]
                                                     : LoadLetters[m_pattern.next() % std::size(LoadLetters)]);
                return words;
            }};
        if (!AnswerRequest(m_connection, request, m_fill == Fill::Exception && !identity, replies))
            ADD_FAILURE() << "a request the master cannot send: " << request.toStdString();
    }

    TypeRow m_row;
    int m_type;
    TFormPModbus m_connection;
    QPointer<TFormDeviceLogic> m_device;
    Fill m_fill;
    const char* m_firmware;
    Pattern m_pattern;
    QString m_inFlight;
};

// The edits of a page a user can type into: shown, enabled, not read-only, not part of a picker
// or list.
inline QList<QLineEdit*> TypableEdits(const QWidget* page)
{
    QList<QLineEdit*> edits;
    for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(page) || !edit->isEnabledTo(page) || edit->isReadOnly() || edit->maxLength() < 3)
            continue;
        if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) || qobject_cast<QComboBox*>(edit->parentWidget()))
            continue;
        edits << edit;
    }
    return edits;
}

} // namespace smoke
