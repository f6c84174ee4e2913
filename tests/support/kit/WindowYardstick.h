#pragma once

// The yardstick of the moments over a whole window: after a moment at which another meter may
// answer, every page of the window shows what a window made at that meter's address shows after
// the same replies: its texts, enabled and visible states, list cells and lists offered, and what
// the pages draw from the meter's data (phasors, wiring pictures, charts). Each window is served
// by a meter of the test, which answers every read as the connection hands requests over, and
// shows each page of both trees in turn, for as many queries each.

#include "device/ValueLabel.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/MeterMoments.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTimeEdit>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>

namespace Yardstick {

// What the windows of the yardstick ask or tell while their pages are shown: answered No (or Ok)
// without a window, so no command goes; the texts are kept, to be compared as the pages are.
class AnsweringPrompt final : public UserPrompt {
public:
    AnsweringPrompt() : m_previous(&InstalledPrompt()) { SetPrompt(this); }
    ~AnsweringPrompt() override { SetPrompt(m_previous); }
    AnsweringPrompt(const AnsweringPrompt&) = delete;
    AnsweringPrompt& operator=(const AnsweringPrompt&) = delete;

    Answer message(const QString& caption, const QString& text, Icon, Buttons buttons) override
    {
        texts << caption + QStringLiteral(": ") + text;
        return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No;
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

// A meter of the test: its identity block at identityStart, registers of its own, every other
// register fill; its coils and inputs on where fill is odd.
struct Meter {
    uint16_t identityStart = 0xF000;
    QList<uint16_t> identity;
    uint16_t fill = 0;
    QHash<uint16_t, uint16_t> words;
    // A meter that tells its identity and refuses every other read (illegal data address): what
    // a window shows then is what it kept.
    bool refusesData = false;
    // A meter that refuses the reads that learn it (its general block, its options): what needs
    // them waits, and shows nothing the window learnt of the meter before.
    bool refusesLearning = false;
    bool Refuses() const { return refusesData || refusesLearning; }

    uint16_t Word(uint16_t reg) const
    {
        if (reg >= identityStart && reg - identityStart < identity.size())
            return identity[reg - identityStart];
        return words.value(reg, fill);
    }
    QList<uint16_t> Block(uint16_t start, int count) const
    {
        QList<uint16_t> block;
        for (int i = 0; i < count && start + i <= 0xFFFF; ++i)
            block << Word(uint16_t(start + i));
        return block;
    }
};

// Function, start and count of a request text ("01,03,10,00,00,2D").
struct Request {
    int function = 0;
    uint16_t start = 0;
    uint16_t count = 0;
};

inline std::optional<Request> Parse(const QString& text)
{
    const QStringList bytes = text.split(QLatin1Char(','));
    if (bytes.size() < 6)
        return std::nullopt;
    const auto byte = [&bytes](int i) { return bytes[i].toInt(nullptr, 16); };
    return Request{byte(1), uint16_t(byte(2) * 256 + byte(3)), uint16_t(byte(4) * 256 + byte(5))};
}

inline void Settle()
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::sendPostedEvents();
}

// Where set, every request served is also noted here.
inline QStringList* ServedLog = nullptr;

// One query as the connection takes it from the window (logging pass, command pass, page pass),
// answered by the meter; the request text (empty for the null query).
inline QString Serve(TFormDeviceLogic& form, const Meter& meter)
{
    QString request;
    if (!form.TakeLogRequest(request) && !form.TakeCommandRequest(request))
        form.TakePollRequest(request);
    const std::optional<Request> r = request.isEmpty() ? std::nullopt : Parse(request);
    const bool identity = r && r->start >= meter.identityStart && r->start < meter.identityStart + meter.identity.size();
    const auto learning = [&form, &request] {
        const QStringList& owed = form.OwedLearningReads();
        return std::any_of(owed.cbegin(), owed.cend(), [&request](const QString& read) {
            return read.mid(2).compare(request.mid(2), Qt::CaseInsensitive) == 0;
        });
    };
    if (r && !identity && (meter.refusesData || (meter.refusesLearning && learning()))) {
        form.ExceptionReceived(uint8_t(r->function | 0x80), 2);
    } else if (r) {
        switch (r->function) {
        case 0x01:
            form.F01Response(r->start, QList<bool>(r->count, meter.fill % 2 == 1));
            break;
        case 0x02:
            form.F02Response(r->start, QList<bool>(r->count, meter.fill % 2 == 1));
            break;
        case 0x03:
        case 0x04:
            form.F03Response(r->start, meter.Block(r->start, r->count));
            break;
        case 0x10:
            form.F10Response(r->start, r->count);
            break;
        default:
            break;
        }
    }
    form.AfterResponse();
    StopFirstShow(&form);
    Settle();
    if (ServedLog && !request.isEmpty())
        ServedLog->append(request);
    return request;
}

inline QStringList Serve(TFormDeviceLogic& form, const Meter& meter, int queries)
{
    QStringList sent;
    for (int i = 0; i < queries; ++i)
        if (const QString request = Serve(form, meter); !request.isEmpty())
            sent << request;
    return sent;
}

inline QString ImageHash(const QImage& image)
{
    if (image.isNull())
        return QStringLiteral("none");
    const QImage shown = image.convertToFormat(QImage::Format_ARGB32);
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(shown.constBits(), shown.sizeInBytes()), QCryptographicHash::Md5).toHex());
}

// What one page shows: every named widget's kind, visible and enabled state and its content; a
// widget of the program's own that draws (no child widgets) by the picture it draws.
inline QStringList PagePicture(QWidget* page)
{
    QStringList picture;
    if (!page)
        return {QStringLiteral("no page")};
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        QString line = name + u' ' + QString::fromLatin1(w->metaObject()->className())
                       + (w->isVisibleTo(page) ? QStringLiteral(" shown") : QStringLiteral(" hidden"))
                       + (w->isEnabled() ? QStringLiteral(" enabled") : QStringLiteral(" disabled")) + u'=';
        if (const auto* value = qobject_cast<const TValueLabel*>(w)) {
            line += value->GivenText();
        } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
            line += label->text();
            const QPixmap pixmap = label->pixmap();
            if (!pixmap.isNull())
                line += QStringLiteral(" picture ") + ImageHash(pixmap.toImage());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            line += button->text() + (button->isChecked() ? QStringLiteral(" checked") : QString());
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            line += edit->text();
        } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(w)) {
            line += text->toPlainText();
        } else if (qobject_cast<const QDateTimeEdit*>(w)) {
            // The pickers start at the computer's clock, which is no meter's: their state only.
        } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
            line += spin->text();
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            line += QString::number(combo->currentIndex()) + u' ' + items.join(u'|');
        } else if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
            QStringList captions;
            for (int i = 0; i < tabs->count(); ++i)
                captions << tabs->tabText(i) + (tabs->isTabVisible(i) ? QString() : QStringLiteral("(hidden)"));
            line += QString::number(tabs->currentIndex()) + u' ' + captions.join(u'|');
        } else if (const auto* table = qobject_cast<const QTableWidget*>(w)) {
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    line += (table->item(r, c) ? table->item(r, c)->text() : QString()) + u'|';
        } else if (const auto* tree = qobject_cast<const QTreeWidget*>(w)) {
            for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
                for (int c = 0; c < tree->columnCount(); ++c)
                    line += (*it)->text(c) + u'|';
        } else if (!QByteArray(w->metaObject()->className()).startsWith('Q')
                   && w->findChildren<QWidget*>().isEmpty()) {
            line += QStringLiteral("drawn ") + ImageHash(w->grab().toImage());
        } else {
            continue;
        }
        picture << line;
    }
    return picture;
}

// The nodes of a tree that open a page, by path.
inline QStringList PageNodePaths(TFormDeviceUI& frame, QTreeWidget* tree)
{
    QStringList paths;
    if (!tree)
        return paths;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (frame.PageOfNode(*it) >= 0)
            paths << TFormDeviceUI::NodePath(*it);
    return paths;
}

// The node of a tree at a place in its order (the captions may carry what the meter reported).
inline QTreeWidgetItem* NthNode(QTreeWidget* tree, int n)
{
    int i = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++i)
        if (i == n)
            return *it;
    return nullptr;
}

// Every page of the window (the readings tree's, then the settings tree's), each shown in turn
// and served queries requests of the meter meanwhile: each page's picture, then the trees' page
// paths as they read in the end.
// A meter that refuses its data leaves the settings pages showing the user's settings model,
// which stays over every moment: those pages are then left out (settingsToo).
inline QStringList WindowPicture(TFormDeviceLogic& form, const Meter& meter, int queries, bool settingsToo = true)
{
    QStringList picture;
    if (!form.UIFrame)
        return {QStringLiteral("no frame")};
    for (const bool settingsTree : {false, true}) {
        if (settingsTree && !settingsToo)
            break;
        for (int n = 0;; ++n) {
            TFormDeviceUI* frame = form.UIFrame;
            if (!frame)
                return picture << QStringLiteral("the frame went");
            QTreeWidget* tree = settingsTree ? frame->TreeViewSettings : frame->TreeViewData;
            QTreeWidgetItem* node = NthNode(tree, n);
            if (!node)
                break;
            if (frame->PageOfNode(node) < 0)
                continue;
            if (frame->PageControlIndex)
                frame->PageControlIndex->setCurrentIndex(settingsTree ? 1 : 0);
            // A node current already (the first page of a frame made anew) is chosen again.
            tree->setCurrentItem(nullptr);
            tree->setCurrentItem(node);
            Settle();
            StopFirstShow(&form);
            // What the page before queued goes first; then the page's own reads.
            for (int i = 0; i < 400 && !(form.PageQueue.isEmpty() && form.IdentityReads().isEmpty()); ++i)
                Serve(form, meter);
            Serve(form, meter, queries);
            // A reply may have made the frame anew meanwhile: the node is looked up and chosen again.
            for (int again = 0; again < 2 && form.UIFrame && !form.UIFrame->CurrentPage; ++again) {
                QTreeWidget* anew = settingsTree ? form.UIFrame->TreeViewSettings : form.UIFrame->TreeViewData;
                if (QTreeWidgetItem* same = NthNode(anew, n)) {
                    anew->setCurrentItem(nullptr);
                    anew->setCurrentItem(same);
                    Settle();
                    for (int i = 0; i < 400 && !(form.PageQueue.isEmpty() && form.IdentityReads().isEmpty()); ++i)
                        Serve(form, meter);
                    Serve(form, meter, queries);
                }
            }
            TFormDeviceUI* shown = form.UIFrame;
            QTreeWidgetItem* shownNode =
                shown ? NthNode(settingsTree ? shown->TreeViewSettings : shown->TreeViewData, n) : nullptr;
            picture << QStringLiteral("== ") + (shownNode ? TFormDeviceUI::NodePath(shownNode) : QStringLiteral("no node"));
            picture += PagePicture(shown ? shown->CurrentPage.data() : nullptr);
        }
    }
    if (form.UIFrame)
        picture << QStringLiteral("readings: ") + PageNodePaths(*form.UIFrame, form.UIFrame->TreeViewData).join(u'|')
                << QStringLiteral("settings: ") + PageNodePaths(*form.UIFrame, form.UIFrame->TreeViewSettings).join(u'|');
    return picture;
}

// The lines of two pictures that differ, with their neighbours' page, for a failure's message.
inline QString Difference(const QStringList& got, const QStringList& expected)
{
    QStringList lines;
    QString page;
    for (qsizetype i = 0; i < std::max(got.size(), expected.size()) && lines.size() < 40; ++i) {
        const QString g = got.value(i), e = expected.value(i);
        if (e.startsWith(QLatin1String("== ")))
            page = e;
        if (g != e)
            lines << page + QStringLiteral("\n  got:      ") + g + QStringLiteral("\n  expected: ") + e;
    }
    return lines.join(u'\n');
}

// One row of the yardstick for a series: make() makes a window of the series with its own frame on
// the connection connection() gives (the same model each time, polling not begun; a window made
// anew may free the one before). A window identified as meter a, every
// page shown with a's replies; then the moment, and each page shown again with the replies of the
// meter that answers now (b; a again where the moment keeps the meter): every page shows what a
// window made at that address from the start shows after the same replies.
inline void CheckMoment(const MeterMomentCase& moment, const std::function<TFormPModbus&()>& connection,
                        const std::function<TFormDeviceLogic*()>& make, const Meter& a, const Meter& b,
                        int queries = 6)
{
    const int learning = 40;
    AnsweringPrompt prompt;
    TFormDeviceLogic* form = make();
    ASSERT_TRUE(form && form->UIFrame);
    form->DeviceAddress = 7;
    form->PollingStarted();
    Serve(*form, a, learning);
    ASSERT_TRUE(form->Identified());
    WindowPicture(*form, a, queries);
    const Meter& now = moment.kept ? a : b;
    ApplyMeterMoment(*form, connection(), moment.moment, [&form, &b] {
        form->F03Response(b.identityStart, b.identity);
        form->AfterResponse();
    });
    Serve(*form, now, learning);
    const uint8_t address = form->DeviceAddress;
    const QStringList moved = WindowPicture(*form, now, queries, !now.Refuses());

    TFormDeviceLogic* made = make();
    ASSERT_TRUE(made && made->UIFrame);
    made->DeviceAddress = address;
    made->PollingStarted();
    Serve(*made, now, learning);
    // The same meter again: the window made at its address hears what the other heard before.
    if (moment.kept)
        WindowPicture(*made, a, queries);
    const QStringList expected = WindowPicture(*made, now, queries, !now.Refuses());
    EXPECT_GT(expected.size(), 10);
    EXPECT_TRUE(moved == expected) << Difference(moved, expected).toStdString();
}

// The row three ways: with a meter b that answers everything, one that refuses the reads that
// learn it, and one that tells its identity and refuses every other read, so that nothing the
// window kept from a is overwritten.
inline void CheckMomentBothWays(const MeterMomentCase& moment, const std::function<TFormPModbus&()>& connection,
                                const std::function<TFormDeviceLogic*()>& make, const Meter& a, Meter b,
                                int queries = 6, bool refusedLearning = true)
{
    {
        SCOPED_TRACE("a meter that answers every read");
        CheckMoment(moment, connection, make, a, b, queries);
    }
    if (moment.kept)
        return;
    if (refusedLearning) {
        SCOPED_TRACE("a meter that refuses the reads that learn it");
        b.refusesLearning = true;
        CheckMoment(moment, connection, make, a, b, queries);
        b.refusesLearning = false;
    }
    SCOPED_TRACE("a meter that refuses every read but its identity's");
    b.refusesData = true;
    CheckMoment(moment, connection, make, a, b, queries);
}

// A request without its address byte, as two windows at one address send it.
inline QString WithoutAddress(const QString& request) { return request.mid(2).toUpper(); }

// A row of a series' table of pages whose reads follow the firmware: the window's model, the
// firmware of the meter it was identified as and of the meter that answers after the moment, the
// page the user left it on.
struct AnotherFirmwareRow {
    const char* name;
    int model;
    const char* before;
    const char* after;
    int page;
};

// Names the row in test names and messages.
inline void PrintTo(const AnotherFirmwareRow& row, std::ostream* os)
{
    *os << row.name << ": " << row.before << " to " << row.after;
}

// A window identified as meter a and left on page, after each user's moment (an address edit, a
// move, a line edit) behind which meter b of another firmware answers: its identity read goes
// first; after it nothing is sent that a window made at that address and shown the same
// page does not send (no read built for a's firmware), and the page's reads for b's firmware all
// go. make(address) makes a window of the series with its own frame, on the connection
// connection() gives, polling begun at that address. queries is how many requests each window is
// served on the page.
inline void CheckNoStaleRead(const std::function<TFormPModbus&()>& connection,
                             const std::function<TFormDeviceLogic*(uint8_t)>& make, const Meter& a,
                             const Meter& b, int page, int queries = 200)
{
    // The page opened as the user opens it: its node chosen in its tree.
    const auto show = [](TFormDeviceLogic& form, int index) {
        TFormDeviceUI* frame = form.UIFrame;
        for (const bool settingsTree : {false, true}) {
            QTreeWidget* tree = settingsTree ? frame->TreeViewSettings : frame->TreeViewData;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                if (frame->PageOfNode(*it) != index)
                    continue;
                frame->PageControlIndex->setCurrentIndex(settingsTree ? 1 : 0);
                tree->setCurrentItem(nullptr);
                tree->setCurrentItem(*it);
                Settle();
                StopFirstShow(&form);
                return;
            }
        }
        ADD_FAILURE() << "no node opens page " << index;
    };
    // Queries served one by one; a frame made anew meanwhile shows its first pages as its timer
    // would, and the page the user left (as the view carried over a new frame comes back).
    const auto serve = [&show](TFormDeviceLogic& form, const Meter& meter, int queries, int onPage) {
        QPointer<TFormDeviceUI> shown = form.UIFrame;
        QStringList sent;
        for (int i = 0; i < queries; ++i) {
            sent += Serve(form, meter, 1);
            if (form.UIFrame && form.UIFrame != shown) {
                shown = form.UIFrame;
                shown->TimerOnShowTimer();
                Settle();
                StopFirstShow(&form);
                if (onPage >= 0 && form.CurrentPageIndex() != onPage)
                    show(form, onPage);
            }
        }
        return sent;
    };
    const int learning = 40;
    AnsweringPrompt prompt;
    for (const MeterMomentCase& moment : MeterMoments()) {
        if (moment.kept || moment.moment == MeterMoment::OtherIdentity)
            continue;
        SCOPED_TRACE(moment.name);
        TFormDeviceLogic* form = make(7);
        ASSERT_TRUE(form && form->UIFrame);
        serve(*form, a, learning, -1);
        ASSERT_TRUE(form->Identified());
        show(*form, page);
        serve(*form, a, queries / 4, page);
        const QPointer<TFormDeviceUI> before = form->UIFrame;
        ApplyMeterMoment(*form, connection(), moment.moment, [] {});
        // A frame made anew at the moment opens the page the user left.
        if (form->UIFrame && form->UIFrame != before) {
            form->UIFrame->TimerOnShowTimer();
            StopFirstShow(form);
            if (form->CurrentPageIndex() != page)
                show(*form, page);
        }
        const QStringList probe = serve(*form, b, 1, page);
        ASSERT_EQ(probe.size(), 1);
        const std::optional<Request> first = Parse(probe.first());
        EXPECT_TRUE(first && first->start == b.identityStart) << probe.first().toStdString();
        const QStringList moved = serve(*form, b, queries, page);
        EXPECT_EQ(form->CurrentPageIndex(), page) << "the window is on the page the user left";
        const uint8_t address = form->DeviceAddress;

        TFormDeviceLogic* made = make(address);
        ASSERT_TRUE(made && made->UIFrame);
        QStringList fresh = serve(*made, b, learning, -1);
        show(*made, page);
        fresh += serve(*made, b, queries, page);
        QStringList freshWords;
        for (const QString& request : fresh)
            freshWords << WithoutAddress(request);
        QStringList stale;
        for (const QString& request : moved)
            if (!freshWords.contains(WithoutAddress(request)) && !stale.contains(request))
                stale << request;
        EXPECT_TRUE(stale.isEmpty()) << "sent after the moment only: " << stale.join(u' ').toStdString();
        QStringList movedWords;
        for (const QString& request : moved)
            movedWords << WithoutAddress(request);
        QStringList missing;
        for (const QString& read : made->PageReads(page))
            if (!movedWords.contains(WithoutAddress(read)))
                missing << read;
        EXPECT_TRUE(missing.isEmpty()) << "the page's reads not sent after the moment: " << missing.join(u' ').toStdString()
                                       << "\nsent: " << moved.join(u' ').toStdString();
    }
}

// What Send All queues, each request without its address, and what it tells the user (asked
// questions answered No, so no command beyond the settings goes).
inline QStringList SendAllQueue(TFormDeviceLogic& form)
{
    AnsweringPrompt prompt;
    form.PageQueue.clear();
    form.WriteQueue().clear();
    form.SendAllSettings();
    QStringList queued;
    for (const QString& request : form.WriteQueue())
        queued << WithoutAddress(request);
    return queued + prompt.texts;
}

// Send All of settings read from meter a, after the user's edit of the address while stopped: the
// window no longer knows its meter's identity, but the user's settings keep the layout and groups
// of a's firmware. Once the meter at the new address has reported again what the window learnt of
// a (every block it read, not its identity), Send All queues what it queued before the edit: the
// same writes, words and groups, and tells the same. make() makes a window of the series with its
// own frame on the connection connection() gives (polling not begun).
inline void CheckSendAllOverAnAddressEditWhileStopped(const std::function<TFormPModbus&()>& connection,
                                                      const std::function<TFormDeviceLogic*()>& make,
                                                      const Meter& a)
{
    AnsweringPrompt prompt;
    TFormDeviceLogic* form = make();
    ASSERT_TRUE(form && form->UIFrame);
    form->DeviceAddress = 7;
    connection().Started = true;
    form->PollingStarted();
    QStringList learnt;
    ServedLog = &learnt;
    const auto logEnds = qScopeGuard([] { ServedLog = nullptr; });
    Serve(*form, a, 40);
    ASSERT_TRUE(form->Identified());
    const QString firmware = form->ModelFirmware();
    // Every page read, so the settings model holds what the meter holds.
    WindowPicture(*form, a, 6);
    ServedLog = nullptr;
    connection().Started = false;
    form->PollingStopped();
    const QStringList before = SendAllQueue(*form);
    const auto writes = [](const QStringList& queued) {
        return std::count_if(queued.cbegin(), queued.cend(), [](const QString& r) { return r.startsWith(QLatin1String(",10,")); });
    };
    EXPECT_GE(writes(before), 2) << before.join(u'\n').toStdString();

    form->MoveToAddress(uint8_t(form->DeviceAddress + 1));
    StopFirstShow(form);
    ASSERT_FALSE(form->Identified());
    EXPECT_EQ(form->ModelFirmware(), firmware);
    for (const QString& request : learnt) {
        const std::optional<Request> r = Parse(request);
        if (r && (r->function == 0x03 || r->function == 0x04)
            && !(r->start >= a.identityStart && r->start < a.identityStart + a.identity.size()))
            form->F03Response(r->start, a.Block(r->start, r->count));
    }
    form->AfterResponse();
    StopFirstShow(form);
    Settle();
    ASSERT_FALSE(form->Identified());
    const QStringList after = SendAllQueue(*form);
    EXPECT_TRUE(after == before) << Difference(after, before).toStdString();
}

// The layout of the user's settings: the groups Send All writes, the settings tree's pages and the
// file an export writes (the file name given).
inline QStringList SettingsLayout(TFormDeviceLogic& form, const QString& file)
{
    QStringList layout;
    for (const TFormDeviceLogic::SettingsGroupOffer& group : form.SettingsGroups())
        layout << QStringLiteral("group ") + group.caption + (group.present ? QStringLiteral(" present") : QString());
    if (form.UIFrame)
        layout << PageNodePaths(*form.UIFrame, form.UIFrame->TreeViewSettings);
    form.ExportSettings(file, false);
    QFile exported(file);
    if (exported.open(QIODevice::ReadOnly))
        layout << QString::fromLatin1(exported.readAll()).split(u'\n');
    else
        layout << QStringLiteral("no file");
    return layout;
}

}  // namespace Yardstick
