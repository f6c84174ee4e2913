// Every reading page of every series and model, polled by two windows of the same meter in step,
// both answered with the same seeded words: one window in a workspace with another window, the
// other in view all along. The page of the first is taken out of view and back by every way
// (OutOfView::Ways: another window laid over and closed or moved away, maximised over and
// restored or minimised, its own window minimised and restored, the page hidden and shown, the
// workspace scrolled away and back). While the page is out of view no reply sets a text on it or
// gives a value label a text (the page keeps the newest blocks and states and formats nothing;
// a block that changes how readings read, coming with other words, formats what was kept), while
// its commands and choices follow the replies at once and the window asks the meter exactly what
// the other asks; once the page is in view again, with no further reply, and again after replies
// repeating exactly what came while it was out of view, every label, list and table shows exactly
// what the page in view all along shows.
//
// NORVEXA_SEED / NORVEXA_PROPERTY_RUNS choose the seeds of the replies.

#include "tests/smoke/DeviceWindowWalk.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/OutOfViewCheck.h"

#include "device/ValueLabel.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <bit>

namespace {

using namespace smoke;

// A device window of the row's type on a serial connection of its own that polls; the test plays
// the query loop.
struct PolledWindow {
    PolledWindow(int type, const QString& port)
    {
        connection.ConnectionName = port;
        connection.Started = true;
        ConnectionList.append(&connection);
        const DeviceTypeRow* row = DeviceTypeOf(type);
        QString error;
        device = TFormDevice::CreateDeviceOfType(TFormDevice::NewDeviceSettings(port, type, row->Text, 1, row->Text),
                                                 false, &error);
        EXPECT_NE(device, nullptr) << error.toStdString();
        StopFirstShow(device);
    }
    ~PolledWindow()
    {
        delete device.data();
        ConnectionList.removeAll(&connection);
    }
    PolledWindow(const PolledWindow&) = delete;
    PolledWindow& operator=(const PolledWindow&) = delete;

    TFormDeviceUI* Frame() const
    {
        if (device && !device->UIFrame) {
            device->ShowDeviceUI();  // a model change left the window without its frame
            StopFirstShow(device);
        }
        return device ? device->UIFrame : nullptr;
    }
    TDevicePage* Page() const { return Frame() ? qobject_cast<TDevicePage*>(Frame()->CurrentPage.data()) : nullptr; }

    TFormPModbus connection;
    QPointer<TFormDeviceLogic> device;
    // The words each block that changes how readings read (FormatChangingBlocks) came with last.
    QHash<uint16_t, QList<uint16_t>> formatWords;
};

// Lets the posted events run; a frame rebuilt for the model the meter reported has its first-show
// timer stopped first (the test selects the pages).
void Settle(const PolledWindow& a, const PolledWindow& b)
{
    for (int round = 0; round < 6; ++round) {
        StopFirstShow(a.device);
        StopFirstShow(b.device);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The two windows' query loops in step: each request both take is answered with the same words
// (the identity where the window probes), until their queues are empty and pollRounds cyclic polls
// were answered. A window that asks otherwise than the other fails the test.
// A read of the identity block (the probe, or a page's read of it): answered with the identity of
// the row, so the meter stays the model and firmware the walk is at.
bool ReadsIdentity(const TypeRow& row, const QString& request)
{
    const QStringList bytes = request.split(u',');
    if (bytes.size() < 4 || bytes[1] != QLatin1String("03"))
        return false;
    const uint16_t start = uint16_t(bytes[2].toUShort(nullptr, 16) << 8 | bytes[3].toUShort(nullptr, 16));
    const QLatin1String series(row.series);
    return start == (series == QLatin1String("Dornix") ? 0x0510 : series == QLatin1String("DornixZ") ? 0x0400 : 0xF000);
}

// Where a page shows the load type as a letter, the meter holds the letter's code there.
void PutLoadLetter(const TypeRow& row, const QString& request, QList<uint16_t>& words, uint16_t draw)
{
    const QStringList bytes = request.split(u',');
    if (bytes.size() < 4 || bytes[1] != QLatin1String("03"))
        return;
    const auto start = uint16_t(bytes[2].toUShort(nullptr, 16) << 8 | bytes[3].toUShort(nullptr, 16));
    PutLetters(words, start, row.series, LoadLetters[draw % std::size(LoadLetters)]);
}

// The replies given, by request: recorded while a page is out of view, given again after.
struct Replies {
    QHash<QString, QList<bool>> bits;
    QHash<QString, QList<uint16_t>> words;
    // A block that changes how readings read came with other words than before: the page formats
    // the blocks it kept before the block is decoded (their texts wait), as it must.
    bool formatChanged = false;
};

QStringList ShownTexts(const QWidget* page);
QStringList Differing(const QStringList& shown, const QStringList& expected);

// Notes the words of a read of a block that changes how readings read; true when they differ from
// those it came with last.
bool FormatWordsChanged(PolledWindow& w, const QString& request, const QList<uint16_t>& words)
{
    const QStringList bytes = request.split(u',');
    if (bytes.size() < 4 || bytes[1] != QLatin1String("03"))
        return false;
    const auto start = uint16_t(bytes[2].toUShort(nullptr, 16) << 8 | bytes[3].toUShort(nullptr, 16));
    for (const TFormDeviceLogic::ReadBlock& block : w.device->FormatChangingBlocks)
        if (block.readings && block.Is(start, words.size())) {
            const auto last = w.formatWords.constFind(start);
            const bool changed = last == w.formatWords.cend() || *last != words;
            w.formatWords.insert(start, words);
            return changed;
        }
    return false;
}

// What a page shows and the texts its value labels were given.
QStringList ShownAndGiven(const TDevicePage* page)
{
    return ShownTexts(page) + OutOfView::GivenTexts(page);
}

void DrainInStep(PolledWindow& a, PolledWindow& b, const TypeRow& row, const char* firmware, Pattern& pattern,
                 int pollRounds, const QString& where, Replies* record = nullptr, const Replies* repeat = nullptr,
                 const TDevicePage* formatsNothing = nullptr)
{
    // The page out of view: no reply sets or formats a text on it but one of a block that
    // changes how readings read coming with other words (the kept blocks are formatted then).
    const QPointer<const TDevicePage> unformatted = formatsNothing;
    int polls = 0;
    for (int i = 0; i < MaxQueriesPerNode && a.device && b.device && polls < pollRounds; ++i) {
        for (PolledWindow* w : {&a, &b})
            if (w->device->HoldingRequests())
                w->device->ReleaseHeldRequests();
        if (a.device->PageQueue.isEmpty() && a.device->LogQueue.isEmpty() && a.device->IdentityReads().isEmpty()
            && !a.device->ProbeOwed())
            ++polls;
        const bool probe = a.device->ProbeOwed();
        QString requestA, requestB;
        a.connection.ModbusRtuQueryData(requestA);
        b.connection.ModbusRtuQueryData(requestB);
        const bool identity = probe || ReadsIdentity(row, requestA);
        if (requestA != requestB) {
            ADD_FAILURE() << where.toStdString() << ": the window out of view asks " << requestA.toStdString()
                          << ", the one in view " << requestB.toStdString();
            return;
        }
        // One reply for both windows.
        std::optional<QList<bool>> bits;
        std::optional<QList<uint16_t>> words;
        const WalkReplies replies{[&](uint16_t, int count) {
                                      if (!bits) {
                                          if (repeat && repeat->bits.value(requestA).size() == count)
                                              bits = repeat->bits.value(requestA);
                                          else {
                                              bits.emplace();
                                              for (int k = 0; k < count; ++k)
                                                  *bits << bool(pattern.next() & 1);
                                          }
                                          if (record)
                                              record->bits.insert(requestA, *bits);
                                      }
                                      return *bits;
                                  },
                                  [&](uint16_t, int count) {
                                      if (!words) {
                                          if (repeat && repeat->words.value(requestA).size() == count)
                                              words = repeat->words.value(requestA);
                                          else {
                                              words = identity ? row.Identity(count, firmware) : QList<uint16_t>();
                                              while (words->size() < count)
                                                  *words << OutOfView::ShapedWord(pattern.next());
                                              if (!identity)
                                                  PutLoadLetter(row, requestA, *words, pattern.next());
                                          }
                                          if (record)
                                              record->words.insert(requestA, *words);
                                      }
                                      return *words;
                                  }};
        const bool checked = unformatted && a.Page() == unformatted;
        const QStringList before = checked ? ShownAndGiven(unformatted) : QStringList();
        AnswerRequest(a.connection, requestA, false, replies);
        AnswerRequest(b.connection, requestB, false, replies);
        const bool formatChanged = words && a.device && FormatWordsChanged(a, requestA, *words);
        if (record && formatChanged)
            record->formatChanged = true;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (checked && !formatChanged && unformatted && a.Page() == unformatted) {
            const QStringList after = ShownAndGiven(unformatted);
            if (after != before)
                ADD_FAILURE() << where.toStdString() << ": out of view, the reply to " << requestA.toStdString()
                              << " set or formatted a text: "
                              << Differing(after, before).join(QStringLiteral("; ")).toStdString();
        }
    }
}

// What the page shows: every label's text, every list's and table's cells (every column of the
// list: a cell never given a text shows empty as one given an empty text), every memo. A value
// label hidden on the page (on another tab, or by the wiring) counts with the text it was given.
QStringList ShownTexts(const QWidget* page)
{
    QStringList texts;
    for (const QLabel* label : page->findChildren<QLabel*>()) {
        const auto* value = qobject_cast<const TValueLabel*>(label);
        texts << label->objectName() + u'='
                     + (value && !value->isVisibleTo(page) ? value->GivenText() : label->text());
    }
    for (const QTreeWidget* list : page->findChildren<QTreeWidget*>())
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(list)); *it; ++it)
            for (int c = 0; c < list->columnCount(); ++c)
                texts << list->objectName() + u'|' + (*it)->text(c);
    for (const QTableWidget* table : page->findChildren<QTableWidget*>())
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                texts << table->objectName() + u'|' + (table->item(r, c) ? table->item(r, c)->text() : QString());
    for (const QPlainTextEdit* memo : page->findChildren<QPlainTextEdit*>())
        texts << memo->objectName() + u'=' + memo->toPlainText();
    return texts;
}

// What the user acts with: the buttons' states and the choices of the lists.
QStringList Commands(const QWidget* page)
{
    QStringList states;
    for (const QAbstractButton* button : page->findChildren<QAbstractButton*>())
        states << QStringLiteral("%1 enabled %2 shown %3")
                      .arg(button->objectName())
                      .arg(button->isEnabled())
                      .arg(button->isVisibleTo(page));
    for (const QComboBox* combo : page->findChildren<QComboBox*>()) {
        QString items;
        for (int i = 0; i < combo->count(); ++i)
            items += combo->itemText(i) + u';';
        states << combo->objectName() + QStringLiteral(" [") + items + QStringLiteral("] at ")
                      + QString::number(combo->currentIndex());
    }
    return states;
}

QStringList Differing(const QStringList& shown, const QStringList& expected)
{
    QStringList diff;
    for (qsizetype i = 0; i < std::max(shown.size(), expected.size()); ++i)
        if (shown.value(i) != expected.value(i))
            diff << shown.value(i) + QStringLiteral("  (expected ") + expected.value(i) + u')';
    return diff.mid(0, 8);
}

// The reading pages that show replies while out of view, and why: the walk checks them as if in
// view all along, but not that nothing is shown or formatted while they are out of view. A page
// whose coil and input states, identity or readings show at once for want of keeping them has
// no row: every series keeps them (TDevicePage::ReceiveStates, the pages' KeepsBlock). Nor does a
// page that polls a block that changes how readings read (Dornix VI "System Status" polls the
// reading mode and seal block, 0x101D): when such a block comes with other words the page
// formats what it kept, as it must; every other reply of the way is still checked to set and
// format no text, and only the texts at the end of that way go unchecked
// (Replies::formatChanged).
struct Exempt {
    const char* series;
    const char* path;
    const char* why;
};
const Exempt kExempt[] = {
    // A read of the meter's records (a retrieval) goes on while the page is out of view: its list
    // and its record pointers are the records read so far (what "Save" writes), not the newest
    // value of a reading, and fill in as they come.
    {"Selvar680", "Data Log", "records of a read"},
    {"Selvar680", "System Event Log", "records of a read"},
    {"DornixVI", "Data Log", "records of a read"},
    {"DornixVI", "Event Log", "records of a read"},
    {"DornixVI", "Waveform Log", "records of a read"},
    {"DornixZ", "Waveform Log", "records of a read"},
};

bool Exempted(const TypeRow& row, const QString& path)
{
    for (const Exempt& e : kExempt)
        if ((!*e.series || QLatin1String(row.series) == QLatin1String(e.series)) && path.endsWith(QLatin1String(e.path)))
            return true;
    return false;
}

// Cyclic polls enough for every read of a page's rotation to come at least once.
constexpr int RotationPolls = 12;

// A device type at one of its firmwares: one test each, so the walks run side by side.
struct TypeFirmware {
    TypeRow row;
    const char* firmware;
};

std::vector<TypeFirmware> TypesAtFirmwares()
{
    std::vector<TypeFirmware> cases;
    for (const TypeRow& row : Rows)
        for (const char* firmware : row.firmwares)
            if (firmware)
                cases.push_back({row, firmware});
    return cases;
}

class ReadingPagesOutOfView : public ::testing::TestWithParam<TypeFirmware> {};

TEST_P(ReadingPagesOutOfView, RepliesWaitUnformattedAndShowAsInViewOnceBackByEveryWay)
{
    InstallFatalSignalReport();
    const TypeRow& row = GetParam().row;
    const char* firmware = GetParam().firmware;
    ASSERT_TRUE(DeviceTypeAvailable(row.type));
    DeclinePrompt prompt;
    const int coverCheck = std::exchange(TDevicePage::CoverCheckMs, 0);
    for (unsigned seed : PropertySeeds(58, 1)) {
        SCOPED_TRACE(QStringLiteral("firmware %1, seed %2").arg(QLatin1String(firmware)).arg(seed).toStdString());
        Pattern pattern(seed);
        PolledWindow a(row.type, QStringLiteral("COM7")), b(row.type, QStringLiteral("COM8"));
        ASSERT_TRUE(a.Frame() && b.Frame());
        OutOfView::Workspace space(a.device);
        for (PolledWindow* w : {&a, &b})
            StopFirstShow(w->device);
        space.area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&space.area));
        for (PolledWindow* w : {&a, &b})
            w->Frame()->TimerOnShowTimer();
        DrainInStep(a, b, row, firmware, pattern, PollRounds, QStringLiteral("first pages"));
        ASSERT_TRUE(a.Frame() && b.Frame());
        Settle(a, b);

        QStringList paths;
        for (QTreeWidgetItemIterator it(a.Frame()->TreeViewData); *it; ++it)
            if ((*it)->childCount() == 0)
                paths << TFormDeviceUI::NodePath(*it);
        int walked = 0, checked = 0, unformatted = 0;
        for (const QString& path : paths) {
            SCOPED_TRACE(path.toStdString());
            QTreeWidgetItem* nodes[2] = {};
            for (int i : {0, 1})
                if (TFormDeviceUI* frame = (i ? b : a).Frame())
                    nodes[i] = TFormDeviceUI::FindNodeByPath(frame->TreeViewData, path);
            // A node the meter's replies took away (a tariff its settings no longer have) is
            // gone from both windows.
            if (!nodes[0] && !nodes[1])
                continue;
            ASSERT_TRUE(nodes[0] && nodes[1]);
            for (int i : {0, 1}) {
                TFormDeviceUI* frame = (i ? b : a).Frame();
                frame->PageControlIndex->setCurrentWidget(frame->TabSheetDataView);
                frame->TreeViewData->setCurrentItem(nodes[i]);
            }
            Settle(a, b);
            TDevicePage* page = a.Page();
            TDevicePage* twin = b.Page();
            if (!page || !twin)
                continue;  // a caption of no page
            ++walked;
            // The first way begins as soon as the page is shown (its own first reads come out
            // of view), the others after replies in view.
            for (const OutOfView::Way& way : OutOfView::Ways()) {
                SCOPED_TRACE(way.name);
                space.Reset();
                Settle(a, b);
                ASSERT_FALSE(page->OutOfView());
                way.leave(space, page);
                Settle(a, b);
                ASSERT_TRUE(page->OutOfView());
                const QStringList before = ShownTexts(page);
                const QPointer<TDevicePage> kept = page;
                Replies outOfView;
                DrainInStep(a, b, row, firmware, pattern, RotationPolls, path + QStringLiteral(" out of view"),
                            &outOfView, nullptr, Exempted(row, path) ? nullptr : page);
                if (!kept || a.Page() != page) {
                    // The window follows the model the meter reported: a frame and page anew.
                    space.Reset();
                    break;
                }
                const QStringList commands = Commands(page), twinCommands = Commands(twin);
                EXPECT_EQ(commands, twinCommands)
                    << "out of view, the commands and choices lag: "
                    << Differing(commands, twinCommands).join(QStringLiteral("; ")).toStdString();
                if (!Exempted(row, path) && !outOfView.formatChanged) {
                    ++unformatted;
                    const QStringList shown = ShownTexts(page);
                    EXPECT_EQ(shown, before) << "out of view, a reply set a text: "
                                             << Differing(shown, before).join(QStringLiteral("; ")).toStdString();
                    QStringList waiting;
                    for (const TValueLabel* label : page->findChildren<TValueLabel*>())
                        if (label->Waiting() && label->isVisibleTo(page))
                            waiting << label->objectName();
                    EXPECT_TRUE(waiting.isEmpty()) << "formatted out of view, the text waiting at "
                                                   << waiting.join(QStringLiteral(", ")).toStdString();
                }

                // Back in view: what waited shows with no reply after it (the page's own cover
                // check runs in the settling), and stays after the same replies again.
                way.back(space, page);
                Settle(a, b);
                ASSERT_FALSE(page->OutOfView());
                const QStringList inView = ShownTexts(page), expected = ShownTexts(twin);
                EXPECT_EQ(inView, expected) << "once in view, with no reply: "
                                            << Differing(inView, expected).join(QStringLiteral("; ")).toStdString();
                DrainInStep(a, b, row, firmware, pattern, RotationPolls, path, nullptr, &outOfView);
                Settle(a, b);
                if (!kept || a.Page() != page)
                    break;
                ++checked;
                const QStringList repeated = ShownTexts(page), twinRepeated = ShownTexts(twin);
                ASSERT_EQ(repeated, twinRepeated)
                    << "in view, the replies of out of view again: "
                    << Differing(repeated, twinRepeated).join(QStringLiteral("; ")).toStdString();
            }
        }
        EXPECT_GT(walked, 1);
        // Every way on at least most pages (a page may leave with the model the meter reported).
        EXPECT_GT(checked, walked * int(OutOfView::Ways().size()) / 2);
        RecordProperty("pages", walked);
        RecordProperty("ways_checked", checked);
        RecordProperty("ways_checked_unformatted", unformatted);
    }
    TDevicePage::CoverCheckMs = coverCheck;
}

INSTANTIATE_TEST_SUITE_P(Types, ReadingPagesOutOfView, ::testing::ValuesIn(TypesAtFirmwares()),
                         [](const ::testing::TestParamInfo<TypeFirmware>& info) {
                             std::string name = std::string(info.param.row.series) + "_"
                                                + std::to_string(info.param.row.type);
                             if (*info.param.firmware)
                                 name += "_fw";
                             for (const char* c = info.param.firmware; *c; ++c)
                                 name += *c == '.' ? '_' : *c;
                             return name;
                         });

} // namespace
