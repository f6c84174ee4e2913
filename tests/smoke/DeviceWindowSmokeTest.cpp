// Every registered device type's window, page by page and through a logging sample, answered
// with replies no meter should send but a faulty line or meter can deliver: all zeros, all 0xFF,
// a fixed pseudo-random pattern, a reply one register short and an exception reply. Nothing may
// crash, assert or throw out of a reply handler.

#include "app/DeviceTypes.h"
#include "app/UserPrompt.h"
#include "app/frmDevice.h"
#include "app/frmPModbus.h"
#include "comm/ModbusFrame.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "tests/support/CancellingPrompt.h"

#include <QCoreApplication>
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

namespace {

// What the walk is doing, written out when the process dies of a signal so that a crash names
// its device type, page and reply.
char g_context[512] = "";
struct sigaction g_previous[NSIG];

void SetContext(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const size_t n = std::min<size_t>(size_t(bytes.size()), sizeof g_context - 2);
    std::memcpy(g_context, bytes.constData(), n);
    g_context[n] = '\n';
    g_context[n + 1] = '\0';
}

void OnFatalSignal(int sig, siginfo_t* info, void* uc)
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

void InstallFatalSignalReport()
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

enum class Fill { Zeros, Ones, Pattern, OneShort, Exception };

const char* FillName(Fill fill)
{
    switch (fill) {
    case Fill::Zeros: return "zeros";
    case Fill::Ones: return "0xFF";
    case Fill::Pattern: return "pattern";
    case Fill::OneShort: return "one register short";
    case Fill::Exception: return "exception (illegal data address)";
    }
    return "?";
}

// The same sequence in every run.
class Pattern {
public:
    uint16_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return uint16_t(m_state >> 7);
    }

private:
    uint32_t m_state = 0x9E3779B9u;
};

// Requests a page queued plus the cyclic polls: enough for any page's reads, bounded for a page
// that keeps asking because of what it was answered.
constexpr int MaxQueriesPerNode = 120;
constexpr int PollRounds = 4;
// An unknown identity is probed again and again: a few rounds of it are enough.
constexpr int IdentificationQueries = 40;

struct TypeRow {
    int type;
    const char* series;
    const char* probe;  // the identification request as queued (its start)
    const char* code;   // model code and variant digit
    // The newest and the oldest firmware whose pages differ; the Dornix-Z pages take none.
    std::array<const char*, 2> firmwares = {"", nullptr};
    bool charPerRegister = false;

    // The probe's reply: the identity, then zeros to the length asked.
    QList<uint16_t> Identity(int count, const char* firmware) const
    {
        QList<uint16_t> words;
        if (charPerRegister) {
            for (char c : QByteArray(firmware) + QByteArray(code) + "x1")
                words << uint16_t(uint8_t(c));
        } else {
            const QByteArray text = QByteArray(code) + "1.00" + QByteArray(firmware) + "240305";
            for (qsizetype i = 0; i + 1 < text.size(); i += 2)
                words << uint16_t((uint8_t(text[i]) << 8) | uint8_t(text[i + 1]));
        }
        while (words.size() < count)
            words << 0;
        return words.mid(0, count);
    }
};

// A device window of one type on a serial connection that polls, and the query loop played by
// hand: each request taken from the window's queues is answered at once.
class SmokeWalk {
public:
    // With a firmware, the probe is answered with the row's identity; without, with the odd reply.
    SmokeWalk(const TypeRow& row, Fill fill, const char* firmware)
        : m_row(row)
        , m_type(row.type)
        , m_fill(fill)
        , m_firmware(firmware)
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

    // Selects every node of both trees in turn and answers what each page asks.
    void WalkTrees()
    {
        for (bool settings : {false, true}) {
            if (!Frame())
                return;
            for (const QString& path : Paths(settings)) {
                if (m_device && !Frame())
                    m_device->ShowDeviceUI();  // a model change left the window without its frame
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
            }
        }
    }

private:
    TFormDeviceUI* Frame() const { return m_device ? m_device->UIFrame : nullptr; }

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
        int polls = 0;
        for (int i = 0; i < maxQueries && m_device && polls < PollRounds; ++i) {
            if (m_device->HoldingRequests())
                m_device->ReleaseHeldRequests();
            if (m_device->PageQueue.isEmpty() && m_device->LogQueue.isEmpty())
                ++polls;
            // The logging queue goes first, so its head is what the next query asks.
            const bool probe = m_device->LogQueue.value(0).startsWith(QLatin1String(m_row.probe));
            QString request;
            Step(where + QStringLiteral(": take request"), [&] { m_connection.ModbusRtuQueryData(request); });
            Step(where + QStringLiteral(": reply to ") + request, [&] { Answer(request, probe && m_firmware); });
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void Answer(const QString& request, bool identity)
    {
        if (request.isEmpty() || request == QString(QChar(0))) {
            m_connection.ModbusRtuAfterResponse();
            return;
        }
        bool ok = false;
        const int function = request.mid(3, 2).toInt(&ok, 16);
        const auto parsed = ParseRequestText(request.toLatin1(),
                                             ok && function >= 0x80 ? RequestRows::OldSerial : RequestRows::Standard);
        if (parsed && m_fill == Fill::Exception && !identity) {
            m_connection.ModbusRtuFExResponse(parsed->slave(), parsed->function(), 2);
        } else if (parsed) {
            const uint8_t slave = parsed->slave();
            const auto start = uint16_t(std::max(parsed->word(3), 0));
            const int count = std::max(parsed->word(5), 0);
            const int n = m_fill == Fill::OneShort ? std::max(count - 1, 0) : count;
            switch (parsed->function()) {
            case 0x01:
            case 0x02: {
                QList<bool> bits;
                for (int k = 0; k < n; ++k)
                    bits << (m_fill == Fill::Ones || (m_fill != Fill::Zeros && (m_pattern.next() & 1)));
                if (parsed->function() == 0x01)
                    m_connection.ModbusRtuF01Response(slave, start, bits);
                else
                    m_connection.ModbusRtuF02Response(slave, start, bits);
                break;
            }
            case 0x03: {
                QList<uint16_t> words;
                if (identity)
                    words = m_row.Identity(count, m_firmware);
                for (int k = int(words.size()); k < n; ++k)
                    words << (m_fill == Fill::Zeros ? 0 : m_fill == Fill::Ones ? 0xFFFF : m_pattern.next());
                m_connection.ModbusRtuF03Response(slave, start, words);
                break;
            }
            case 0x10:
                m_connection.ModbusRtuF10Response(slave, start, uint16_t(count));
                break;
            default:
                break;  // no handler of the connection takes other replies
            }
        } else {
            ADD_FAILURE() << "a request the master cannot send: " << request.toStdString();
        }
        m_connection.ModbusRtuAfterResponse();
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

// A row per registered device type, with the identity its meter answers the identification
// with: two characters a register (high byte first) or, for the classic series, one in each low
// byte.
const char* const Probe = "99";
const char* const ZIdentityRead = "00,03,04,00,00,0A";
const TypeRow Rows[] = {
    {0, "DornixZ", ZIdentityRead, "BAx1"},
    {1, "DornixZ", ZIdentityRead, "BBx1"},
    {2, "DornixZ", ZIdentityRead, "BCx1"},
    {3, "DornixZ", ZIdentityRead, "BDx1"},
    {4, "DornixN", Probe, "FAx1", {"5.01", "1.00"}},
    {5, "DornixN", Probe, "FDx1", {"5.01", "1.00"}},
    {6, "DornixN", Probe, "FEx1", {"5.01", "1.00"}},
    {7, "DornixN", Probe, "FLx1", {"5.01", "1.00"}},
    {8, "DornixVI", Probe, "CAx1", {"5.01", "1.00"}},
    {9, "DornixVI", Probe, "CBx1", {"5.01", "1.00"}},
    {10, "DornixVI", Probe, "CGx1", {"5.01", "1.00"}},
    {11, "DornixVI", Probe, "CMx1", {"5.01", "1.00"}},
    {12, "Dornix", Probe, "AB", {"3.01", "1.00"}, true},
    {13, "Dornix", Probe, "AA", {"3.01", "1.00"}, true},
    {14, "Falko350", Probe, "GAx1", {"2.60", "1.00"}},
    {15, "Falko350", Probe, "HFx1", {"2.60", "1.00"}},
    {16, "Selvar680", Probe, "HCx1", {"2.35", "2.01"}},
    {17, "Selvar680", Probe, "HCx2", {"2.60", "2.01"}},
};

// Names the row in test names and messages.
void PrintTo(const TypeRow& row, std::ostream* os)
{
    *os << row.series << " type " << row.type;
}

class DeviceWindowSmokeTest : public ::testing::TestWithParam<TypeRow> {};

TEST_P(DeviceWindowSmokeTest, EveryPageSurvivesOddReplies)
{
    InstallFatalSignalReport();
    const int type = GetParam().type;
    ASSERT_TRUE(DeviceTypeAvailable(type));
    DeclinePrompt prompt;
    for (Fill fill : {Fill::Zeros, Fill::Ones, Fill::Pattern, Fill::OneShort, Fill::Exception}) {
        SCOPED_TRACE(FillName(fill));
        {
            // A meter that identifies itself so is unknown and only probed again: no pages.
            SmokeWalk unknown(GetParam(), fill, nullptr);
            ASSERT_TRUE(unknown.Ready());
            unknown.FirstPages(IdentificationQueries);
        }
        for (const char* firmware : GetParam().firmwares) {
            if (!firmware)
                continue;
            SCOPED_TRACE(firmware);
            SmokeWalk walk(GetParam(), fill, firmware);
            ASSERT_TRUE(walk.Ready());
            walk.FirstPages(MaxQueriesPerNode);
            walk.LogSample();
            walk.WalkTrees();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, DeviceWindowSmokeTest, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<TypeRow>& info) {
                             return std::string(info.param.series) + "_" + std::to_string(info.param.type);
                         });

} // namespace
