// Every reading page of a series, polled by two windows of the same meter in step, both answered
// with the same seeded words: one window shown with the page out of view (the page hidden, or the
// window minimised), the other in view all along. While the page is out of view the replies set
// no text on it and leave no text waiting in a value label (the page keeps the newest blocks and
// formats nothing), while its commands and choices follow the replies at once and the window asks
// the meter exactly what the other asks; once the page is in view again every label, list and
// table shows exactly what the page in view all along shows.
//
// NORVEXA_SEED / NORVEXA_PROPERTY_RUNS choose the seeds of the replies.

#include "tests/smoke/DeviceWindowWalk.h"
#include "tests/support/FirstShowTimers.h"
#include "tests/support/PropertySeed.h"

#include "device/ValueLabel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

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
void DrainInStep(PolledWindow& a, PolledWindow& b, const TypeRow& row, const char* firmware, Pattern& pattern,
                 int pollRounds, const QString& where)
{
    int polls = 0;
    for (int i = 0; i < MaxQueriesPerNode && a.device && b.device && polls < pollRounds; ++i) {
        for (PolledWindow* w : {&a, &b})
            if (w->device->HoldingRequests())
                w->device->ReleaseHeldRequests();
        if (a.device->PageQueue.isEmpty() && a.device->LogQueue.isEmpty())
            ++polls;
        const bool identity = a.device->LogQueue.value(0).startsWith(QLatin1String(row.probe));
        QString requestA, requestB;
        a.connection.ModbusRtuQueryData(requestA);
        b.connection.ModbusRtuQueryData(requestB);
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
                                          bits.emplace();
                                          for (int k = 0; k < count; ++k)
                                              *bits << bool(pattern.next() & 1);
                                      }
                                      return *bits;
                                  },
                                  [&](uint16_t, int count) {
                                      if (!words) {
                                          words = identity ? row.Identity(count, firmware) : QList<uint16_t>();
                                          while (words->size() < count)
                                              *words << pattern.next();
                                      }
                                      return *words;
                                  }};
        AnswerRequest(a.connection, requestA, false, replies);
        AnswerRequest(b.connection, requestB, false, replies);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// What the page shows: every label's text, every list's and table's cells, every memo. A value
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
            for (int c = 0; c < (*it)->columnCount(); ++c)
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

// The reading pages that do not keep their replies while out of view, and why.
struct Exempt {
    const char* series;
    const char* path;
    const char* why;
};
const Exempt kExempt[] = {
    // Its rows are the records of a read in progress (retrieval), which go on out of view.
    {"Selvar680", "Data Log", "records of a read"},
    {"Selvar680", "System Event Log", "records of a read"},
};

bool Exempted(const TypeRow& row, const QString& path)
{
    for (const Exempt& e : kExempt)
        if (QLatin1String(row.series) == QLatin1String(e.series) && path.endsWith(QLatin1String(e.path)))
            return true;
    return false;
}

// The series whose reading pages keep their replies while out of view.
bool KeepsReadings(const TypeRow& row)
{
    for (const char* series : {"Selvar680", "DornixN"})
        if (QLatin1String(row.series) == QLatin1String(series))
            return true;
    return false;
}

// Cyclic polls enough for every read of a page's rotation to come at least once.
constexpr int RotationPolls = 12;

class ReadingPagesOutOfView : public ::testing::TestWithParam<TypeRow> {};

TEST_P(ReadingPagesOutOfView, RepliesWaitUnformattedAndShowAsInViewOnceInView)
{
    InstallFatalSignalReport();
    const TypeRow& row = GetParam();
    ASSERT_TRUE(DeviceTypeAvailable(row.type));
    DeclinePrompt prompt;
    const int coverCheck = TDevicePage::CoverCheckMs;
    TDevicePage::CoverCheckMs = 0;
    for (unsigned seed : PropertySeeds(58, 1)) {
        for (const char* firmware : row.firmwares) {
            if (!firmware)
                continue;
            SCOPED_TRACE(QStringLiteral("firmware %1, seed %2").arg(QLatin1String(firmware)).arg(seed).toStdString());
            Pattern pattern(seed);
            PolledWindow a(row.type, QStringLiteral("COM7")), b(row.type, QStringLiteral("COM8"));
            ASSERT_TRUE(a.Frame() && b.Frame());
            a.device->resize(1100, 700);
            a.device->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(a.device));
            for (PolledWindow* w : {&a, &b})
                w->Frame()->TimerOnShowTimer();
            DrainInStep(a, b, row, firmware, pattern, PollRounds, QStringLiteral("first pages"));
            ASSERT_TRUE(a.Frame() && b.Frame());
            Settle(a, b);

            QStringList paths;
            for (QTreeWidgetItemIterator it(a.Frame()->TreeViewData); *it; ++it)
                if ((*it)->childCount() == 0)
                    paths << TFormDeviceUI::NodePath(*it);
            int walked = 0;
            for (const QString& path : paths) {
                if (Exempted(row, path))
                    continue;
                SCOPED_TRACE(path.toStdString());
                for (PolledWindow* w : {&a, &b}) {
                    QTreeWidgetItem* node = w->Frame() ? TFormDeviceUI::FindNodeByPath(w->Frame()->TreeViewData, path)
                                                       : nullptr;
                    ASSERT_TRUE(node);
                    w->Frame()->PageControlIndex->setCurrentWidget(w->Frame()->TabSheetDataView);
                    w->Frame()->TreeViewData->setCurrentItem(node);
                }
                Settle(a, b);
                TDevicePage* page = a.Page();
                TDevicePage* twin = b.Page();
                if (!page || !twin)
                    continue;  // a caption of no page
                // Out of view as soon as the page is shown (its own first reads come out of view),
                // then again after a whole rotation in view; the page hidden, or its window
                // minimised, page by page in turn.
                const bool minimise = walked++ % 2 == 1;
                for (const char* phase : {"shown", "polled in view"}) {
                    SCOPED_TRACE(phase);
                    if (minimise)
                        a.device->showMinimized();
                    else
                        page->hide();
                    Settle(a, b);
                    ASSERT_TRUE(page->OutOfView());
                    const QStringList before = ShownTexts(page);
                    const QPointer<TDevicePage> kept = page;
                    DrainInStep(a, b, row, firmware, pattern, RotationPolls, path + QStringLiteral(" out of view"));
                    if (!kept || a.Page() != page) {
                        // The window follows the model the meter reported: a frame and page anew.
                        a.device->showNormal();
                        break;
                    }
                    const QStringList commands = Commands(page), twinCommands = Commands(twin);
                    EXPECT_EQ(commands, twinCommands)
                        << "out of view, the commands and choices lag: "
                        << Differing(commands, twinCommands).join(QStringLiteral("; ")).toStdString();
                    const QStringList shown = ShownTexts(page);
                    EXPECT_EQ(shown, before) << "out of view, a reply set a text: "
                                             << Differing(shown, before).join(QStringLiteral("; ")).toStdString();
                    QStringList waiting;
                    for (const TValueLabel* label : page->findChildren<TValueLabel*>())
                        if (label->Waiting() && label->isVisibleTo(page))
                            waiting << label->objectName();
                    EXPECT_TRUE(waiting.isEmpty()) << "formatted out of view, the text waiting at "
                                                   << waiting.join(QStringLiteral(", ")).toStdString();

                    if (minimise)
                        a.device->showNormal();
                    else
                        page->show();
                    Settle(a, b);
                    ASSERT_FALSE(page->OutOfView());
                    const QStringList inView = ShownTexts(page), expected = ShownTexts(twin);
                    EXPECT_EQ(inView, expected) << "once in view: "
                                                << Differing(inView, expected).join(QStringLiteral("; ")).toStdString();
                    DrainInStep(a, b, row, firmware, pattern, RotationPolls, path);
                    Settle(a, b);
                    ASSERT_EQ(ShownTexts(page), ShownTexts(twin)) << "in view";
                }
            }
            EXPECT_GT(walked, 1);
        }
    }
    TDevicePage::CoverCheckMs = coverCheck;
}

std::vector<TypeRow> KeepingRows()
{
    std::vector<TypeRow> rows;
    for (const TypeRow& row : Rows)
        if (KeepsReadings(row))
            rows.push_back(row);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Types, ReadingPagesOutOfView, ::testing::ValuesIn(KeepingRows()),
                         [](const ::testing::TestParamInfo<TypeRow>& info) {
                             return std::string(info.param.series) + "_" + std::to_string(info.param.type);
                         });

} // namespace
