// What every device type's window does at the reply to its identification.
//
// The reads of every page that has them, counted in the window's queue while they wait: the page's
// run ends the queue in its order however the page came to be shown again before they went (another
// page between, the identity reply, the frame made anew), and the identity reply queues it once.
//
// A device that answers its identification with an exception: the window says why, on every page
// shown, and the write gate says the same, until the identity comes. An exception that says the
// register is lacking is no usable answer: the device rests, its probe goes at the rest rate.

#include "tests/smoke/DeviceWindowWalk.h"

#include "foundation/UserPrompt.h"
#include "device/FrameRenewal.h"
#include "tests/support/QtPrinters.h"

#include <QLabel>
#include <QTreeWidgetItemIterator>

#include <tuple>

#include <gtest/gtest.h>

namespace {

using smoke::TypeRow;

// The row's identity, or another meter's of the same model (its last character one higher).
QList<uint16_t> IdentityOf(const TypeRow& row, int count, bool another)
{
    QList<uint16_t> words = row.Identity(count, row.firmwares[0]);
    if (another)
        for (qsizetype i = words.size() - 1; i >= 0; --i)
            if (words[i] != 0) {
                ++words[i];
                break;
            }
    return words;
}

// Every box noted by its caption and text, and cancelled.
class RecordingPrompt final : public CancellingPrompt {
public:
    RecordingPrompt() { SetPrompt(this); }
    ~RecordingPrompt() override { SetPrompt(nullptr); }
    Answer message(const QString& caption, const QString& text, Icon, Buttons) override
    {
        messages << caption + QStringLiteral(": ") + text;
        return Answer::Cancel;
    }
    QStringList messages;
};

class PageWindow final : public smoke::SettingsWindow {
public:
    explicit PageWindow(const TypeRow& row)
        : SettingsWindow(row.type)
        , m_row(row)
    {
        Start();
    }

    // The probe a user's moment owes answered: by the meter that answered last, by another meter, or
    // with an exception; false when the connection took no probe.
    bool AnswerProbe(bool another, int exception = 0)
    {
        for (int i = 0; i < 8 && m_device; ++i) {
            const bool probe = m_device->ProbeOwed() || (m_device->Resting() && m_device->RestProbeDue());
            QString request;
            m_connection.ModbusRtuQueryData(request);
            if (!probe) {
                Answer(request, false);
                continue;
            }
            if (exception) {
                smoke::AnswerRequest(m_connection, request, true, {});
            } else {
                m_identityRequest = request;
                m_another = m_another != another;
                m_identity = IdentityOf(m_row, 64, m_another);
                Answer(request, true);
            }
            QCoreApplication::sendPostedEvents();
            return true;
        }
        return false;
    }

    // The window's frame, made again where a model change left the window without it.
    TFormDeviceUI* ShownFrame()
    {
        if (m_device && !Frame()) {
            m_device->ShowDeviceUI();
            StopFirstShow(m_device);
        }
        return Frame();
    }

    // The window's frame with its first pages shown, as its first-show timer shows them in a
    // frame made anew (the view the frame before it had).
    TFormDeviceUI* FirstShown()
    {
        TFormDeviceUI* frame = ShownFrame();
        if (frame && frame->TimerOnShow->isActive()) {
            frame->TimerOnShowTimer();
            QCoreApplication::sendPostedEvents();
        }
        return Frame();
    }

    // Shows the node of the path in a tree (the settings tree or the readings tree), as a click
    // or an arrow key does, and sends nothing: false when the window has no such node.
    bool Select(bool settings, const QString& path)
    {
        if (!FirstShown())
            return false;
        QTreeWidget* tree = settings ? Frame()->TreeViewSettings : Frame()->TreeViewData;
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, path);
        if (!node)
            return false;
        Frame()->PageControlIndex->setCurrentWidget(tree == Frame()->TreeViewData ? Frame()->TabSheetDataView
                                                                                    : Frame()->TabSheetParaSet);
        tree->setCurrentItem(node);
        QCoreApplication::sendPostedEvents();
        return true;
    }

    // The same, and answers what it asks.
    void Show(bool settings, const QString& path)
    {
        if (Select(settings, path))
            Drain();
    }

    void Drain() override
    {
        smoke::DrainQueries(
            m_connection, m_device, 400, 2, [this](const QString& request, bool identity) { Answer(request, identity); },
            [](const QString&, const std::function<void()>& action) { action(); });
    }

    TFormPModbus& Connection() { return m_connection; }

private:
    // The identification probe, and any page's read of the same block, is answered with the
    // meter's identity; every other read with zeros.
    void Answer(const QString& request, bool identity)
    {
        if (identity)
            m_identityRequest = request;
        identity = identity || (!m_identityRequest.isEmpty() && request == m_identityRequest);
        const QList<uint16_t> meter = m_identity.isEmpty() ? m_row.Identity(64, m_row.firmwares[0]) : m_identity;
        smoke::AnswerRequest(m_connection, request, false,
                             {[](uint16_t, int count) { return QList<bool>(count, false); },
                              [&](uint16_t, int count) {
                                  return identity ? (meter + QList<uint16_t>(count, 0)).mid(0, count)
                                                  : QList<uint16_t>(count, 0);
                              }});
    }

    TypeRow m_row;
    QList<uint16_t> m_identity;
    QString m_identityRequest;
    bool m_another = false;
};

// Where the page's reads stand in what waits: empty when the page's run ends it in its order and,
// where every run queued since the queue was last emptied is known (runs), no read waits more often
// than those runs hold it (a page shown with another between queues its run again; shown again
// right after, not).
QString PageReadsFault(const TFormDeviceLogic& device, const QList<QStringList>* runs)
{
    const QStringList reads = device.PageReads(device.PolledPage());
    const QStringList& queue = device.PageQueue;
    for (const QString& read : reads) {
        if (!runs)
            break;
        qsizetype allowed = 0;
        for (const QStringList& run : *runs)
            allowed += run.count(read);
        if (queue.count(read) > allowed)
            return QStringLiteral("%1 queued %2 times in %3").arg(read).arg(queue.count(read)).arg(queue.join(u' '));
    }
    if (queue.size() < reads.size() || queue.sliced(queue.size() - reads.size()) != reads)
        return QStringLiteral("the page's reads %1 do not end the queue %2").arg(reads.join(u' '), queue.join(u' '));
    return {};
}

std::string TypeName(const ::testing::TestParamInfo<TypeRow>& info)
{
    return std::string(info.param.series) + std::to_string(info.param.type);
}

// A device type and one of its window's trees (true: the settings tree).
using TypeTree = std::tuple<TypeRow, bool>;

class PageReadsOnce : public ::testing::TestWithParam<TypeTree> {};

// Each page with reads, X, is shown among another page's, Y, before any read went: X, Y, X as
// arrow keys in the tree do; after a user's moment Y, X while the identity is awaited, so the
// identity reply queues X's reads, then Y, X again while they wait, then the frame made anew
// (a model adopted shows the page again). After each, X's reads end the queue in the page's order,
// and where the test knows every run queued (X, Y, X; the identity) they wait no more often than
// those runs read them (once after the identity), for the same meter answering again and for
// another.
TEST_P(PageReadsOnce, EveryPagesReadsEndTheQueueInTheirOrderWhateverWasShownWhileTheyWaited)
{
    const auto& [row, settings] = GetParam();
    RecordingPrompt prompt;
    PageWindow window(row);
    ASSERT_NE(window.Frame(), nullptr);
    ASSERT_TRUE(window.Device()->Identified());
    QStringList faults;
    int pages = 0;
    {
        ASSERT_TRUE(window.ShownFrame()) << "no frame for the identity " << window.Device()->IdentityText.toStdString()
                                         << (window.Device()->Unsupported ? ", unsupported" : "");
        // The tree's pages that read, with their reads as this meter's layout has them.
        const QStringList leaves =
            smoke::TreeLeaves(settings ? window.Frame()->TreeViewSettings : window.Frame()->TreeViewData);
        QStringList paths;
        QList<QStringList> readsOf;
        for (const QString& path : leaves) {
            if (!window.Select(settings, path))
                continue;
            const QStringList reads = window.Device()->PageReads(window.Device()->PolledPage());
            if (!reads.isEmpty()) {
                paths << path;
                readsOf << reads;
            }
        }
        window.Drain();
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QString& path = paths[i];
            // Y: the next page that reads something else, else any other page of the tree.
            QString other;
            for (qsizetype k = 1; k < paths.size() && other.isEmpty(); ++k)
                if (readsOf[(i + k) % paths.size()] != readsOf[i])
                    other = paths[(i + k) % paths.size()];
            for (const QString& leaf : leaves)
                if (other.isEmpty() && leaf != path)
                    other = leaf;
            TFormDeviceLogic* device = window.Device();
            // The runs of the pages shown since the queue was emptied.
            QList<QStringList> runs;
            // What the identity reply queues besides (the reads that learn the meter) and the
            // pages a frame made anew shows are the window's: after them only where the run
            // stands is judged.
            bool runsKnown = true;
            const auto check = [&](const QString& when) {
                device = window.Device();
                if (!device || !window.Frame())
                    faults << QStringLiteral("%1, %2: the window lost its frame").arg(path, when);
                else if (const QString fault = PageReadsFault(*device, runsKnown ? &runs : nullptr); !fault.isEmpty())
                    faults << QStringLiteral("%1, %2: %3").arg(path, when, fault);
            };
            const auto shown = [&] {
                if (TFormDeviceLogic* logic = window.Device())
                    runs << logic->PageReads(logic->PolledPage());
            };
            const auto showOther = [&] {
                if (!other.isEmpty()) {
                    window.Select(settings, other);
                    shown();
                }
            };
            const auto showThis = [&] {
                window.Select(settings, path);
                shown();
            };
            // X, Y, X before any read went, the meter identified (a tree of one page: X alone).
            window.Show(settings, other.isEmpty() ? path : other);
            runs.clear();
            showThis();
            showOther();
            showThis();
            device = window.Device();
            if (!window.Frame() || device->PageReads(device->PolledPage()).isEmpty())
                continue;
            ++pages;
            if (!other.isEmpty())
                check(QStringLiteral("shown, another page shown and shown again"));
            window.Drain();
            for (bool another : {false, true}) {
                const QString meter = another ? QStringLiteral("another meter") : QStringLiteral("the same meter");
                // A user's moment: only the probe goes until an identity comes, and the page's
                // reads wait for it.
                window.Connection().LineChanged();
                if (!other.isEmpty())
                    window.Select(settings, other);
                window.Select(settings, path);
                if (!window.AnswerProbe(another)) {
                    faults << path + QStringLiteral(": no probe went");
                    continue;
                }
                // The identity's reply queues the page's reads once.
                runs.clear();
                shown();
                runsKnown = true;
                check(meter + QStringLiteral(", the identity"));
                runsKnown = false;
                showOther();
                showThis();
                check(meter + QStringLiteral(", another page shown and this one again before its reads went"));
                // The frame made anew (a model adopted) shows the page again while its reads wait.
                if ((device = window.Device())) {
                    device->RebuildUIPending = true;
                    RenewFrame(*device);
                    QCoreApplication::sendPostedEvents();
                    window.FirstShown();
                }
                check(meter + QStringLiteral(", the frame made anew"));
                window.Drain();
            }
        }
    }
    EXPECT_GT(pages, 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

class IdentityRefused : public ::testing::TestWithParam<TypeRow> {};

// While the device refuses its identification, each page shown says so with the exception's
// meaning, and the write gate says it instead of "being read"; the refusal rests the device (its
// next probe waits the rest time, nothing else goes); the identity reply to the rest probe, Stop
// and a user's moment (another device may answer) end it.
TEST_P(IdentityRefused, EveryPageAndTheWriteGateSayWhyUntilTheIdentityComes)
{
    const TypeRow& row = GetParam();
    RecordingPrompt prompt;
    PageWindow window(row);
    ASSERT_NE(window.Frame(), nullptr);
    const QString refused = TFormDeviceLogic::IdentityRefusedText(2);
    ASSERT_TRUE(refused.contains(QStringLiteral("illegal data address")));
    const auto shown = [&] {
        const QLabel* label = window.Frame() ? window.Frame()->LabelReadFailure : nullptr;
        return label && label->isVisibleTo(window.Frame()) ? label->text() : QString();
    };
    const struct {
        const char* name;
        std::function<void(TFormDeviceLogic&)> end;
    } exits[] = {
        {"the identity comes",
         [&](TFormDeviceLogic& device) {
             // The rest time passed: the rest probe is due, and the meter answers it.
             device.ProbeWithoutRest();
             ASSERT_TRUE(window.AnswerProbe(false));
         }},
        {"Stop",
         [&](TFormDeviceLogic&) {
             window.Connection().Started = false;
             window.Connection().NotifyPollingStopped();
         }},
        {"the user's edit to another address", [&](TFormDeviceLogic& device) { device.MoveToAddress(2); }},
    };
    for (const auto& exit : exits) {
        SCOPED_TRACE(exit.name);
        TFormDeviceLogic* device = window.Device();
        if (!window.Connection().Started) {
            window.Connection().Started = true;
            window.Connection().NotifyPollingStarted();
        }
        // A user's moment: only the probe goes, and the device answers it with an exception.
        window.Connection().LineChanged();
        ASSERT_TRUE(window.AnswerProbe(false, 2));
        ASSERT_FALSE(device->Identified());
        EXPECT_EQ(shown(), refused);
        // Refused as lacking: the device rests at once, and its probe waits the rest time.
        EXPECT_TRUE(device->Resting());
        EXPECT_FALSE(device->RestProbeDue());
        EXPECT_FALSE(window.AnswerProbe(false)) << "no probe before the rest time";
        EXPECT_EQ(shown(), refused);
        // Every page shown says it.
        ASSERT_TRUE(window.ShownFrame());
        QTreeWidget* tree = window.Frame()->TreeViewData;
        int pages = 0;
        for (QTreeWidgetItemIterator it(tree); *it && pages < 3; ++it)
            if ((*it)->childCount() == 0 && *it != tree->currentItem()) {
                tree->setCurrentItem(*it);
                ++pages;
                EXPECT_EQ(shown(), refused) << TFormDeviceUI::NodePath(*it).toStdString();
            }
        prompt.messages.clear();
        EXPECT_FALSE(device->ConfirmDevicePassword());
        EXPECT_EQ(prompt.messages, QStringList{TFormDeviceLogic::PasswordGateCaption() + QStringLiteral(": ") + refused});
        exit.end(*device);
        EXPECT_TRUE(shown().isEmpty()) << shown().toStdString();
        EXPECT_EQ(device->IdentityRefusal(), 0);
        if (window.Connection().Started && !device->Identified()) {
            ASSERT_TRUE(window.AnswerProbe(false));
            EXPECT_TRUE(shown().isEmpty());
        }
        window.Drain();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryType, IdentityRefused, ::testing::ValuesIn(smoke::Rows), TypeName);

std::string TypeTreeName(const ::testing::TestParamInfo<TypeTree>& info)
{
    const TypeRow& row = std::get<0>(info.param);
    return std::string(row.series) + std::to_string(row.type) + (std::get<1>(info.param) ? "_Settings" : "_Readings");
}

// A CTest test per device type and tree, so that each fits its time on a loaded machine.
INSTANTIATE_TEST_SUITE_P(EveryType, PageReadsOnce,
                         ::testing::Combine(::testing::ValuesIn(smoke::Rows), ::testing::Bool()), TypeTreeName);

}  // namespace
