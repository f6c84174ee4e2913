// A reading page out of view keeps its blocks and its labels' texts; every way it comes back into
// view in a workspace with another window ends in showing what waited, also when no reply
// follows, on a page that scrolls (whose own scroll area paints all of it, so it gets no paint
// when uncovered) and on one that does not. A reply that comes once it is in view, before the
// page's own check, shows at once: a text the label waited with given again, a newer block of a
// start kept, neither overwritten by what was kept.

#include "device/DevicePage.h"
#include "device/ValueLabel.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

namespace {

constexpr uint16_t BlockA = 0x0100, BlockB = 0x0200;

// Two reading blocks shown in value labels, and a state the page is given directly (as an
// identity or a relay state is).
class ReadingPage : public TDevicePage {
public:
    explicit ReadingPage(bool scrolls)
        : TDevicePage(nullptr, nullptr, Shape{.Scrolls = scrolls})
    {
        for (uint16_t start : {BlockA, BlockB}) {
            auto* label = new TValueLabel(Content->parentWidget());
            label->setObjectName(QString::number(start, 16));
            AddToContent(label);
            m_labels[start] = label;
        }
        State = new TValueLabel(Content->parentWidget());
        State->setObjectName(QStringLiteral("State"));
        AddToContent(State);
    }

    QStringList Shown() const { return {m_labels.at(BlockA)->text(), m_labels.at(BlockB)->text(), State->text()}; }

    TValueLabel* State;

protected:
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& words) override
    {
        SetValue(m_labels.at(start), QString::number(words.value(0)));
    }

private:
    std::map<uint16_t, TValueLabel*> m_labels;
};

// Posted events only: paints and shows, no timer (the page's own check does not run).
void Deliver()
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::sendPostedEvents();
}

// The page's own check runs too (its period is 0 in these tests).
void RunTimers()
{
    Deliver();
    QCoreApplication::processEvents();
    Deliver();
}

struct Way {
    const char* name;
    std::function<void()> leave, back;
};

class PageOutOfView : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        coverCheck = std::exchange(TDevicePage::CoverCheckMs, 0);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area.resize(900, 700);
        page = new ReadingPage(GetParam());
        window = area.addSubWindow(page);
        window->setGeometry(0, 0, 600, 400);
        // Another window of the workspace, beside the page's.
        other = area.addSubWindow(new QWidget);
        other->setGeometry(620, 0, 200, 150);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        RunTimers();
    }
    void TearDown() override { TDevicePage::CoverCheckMs = coverCheck; }

    void Feed(uint16_t a, uint16_t b, const char* state)
    {
        page->ReceiveBlock(BlockA, {a});
        page->ReceiveBlock(BlockB, {b});
        TDevicePage::SetValue(page->State, QString::fromLatin1(state));
    }

    QList<Way> Ways()
    {
        const QRect beside = other->geometry();
        const auto cover = [this] {
            other->show();
            other->setGeometry(area.viewport()->rect());
            other->raise();
        };
        return {
            {"laid over and closed", [=, this] { cover(); },
             [this] {
                 other->close();
                 other = area.addSubWindow(new QWidget);
             }},
            {"laid over and moved away", [=, this] { cover(); }, [=, this] { other->setGeometry(beside); }},
            {"maximised over and restored", [this] { other->showMaximized(); }, [this] { other->showNormal(); }},
            {"maximised over and minimised", [this] { other->showMaximized(); }, [this] { other->showMinimized(); }},
            {"minimised and restored", [this] { window->showMinimized(); }, [this] { window->showNormal(); }},
            {"hidden and shown", [this] { page->hide(); }, [this] { page->show(); }},
            {"scrolled away and back",
             [this] {
                 // A window far right gives the workspace room to scroll the page's window away.
                 other->setGeometry(3000, 0, 200, 150);
                 Deliver();
                 area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->maximum());
             },
             [this] { area.horizontalScrollBar()->setValue(0); }},
        };
    }

    int coverCheck = 0;
    QMdiArea area;
    ReadingPage* page = nullptr;
    QMdiSubWindow* window = nullptr;
    QMdiSubWindow* other = nullptr;
};

TEST_P(PageOutOfView, EveryWayBackShowsWhatWaitedAndRepliesInViewShowAtOnce)
{
    const QRect beside = other->geometry();
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        other->showNormal();
        other->setGeometry(beside);
        window->showNormal();
        window->setGeometry(0, 0, 600, 400);
        Feed(1, 1, "OFF");
        RunTimers();
        ASSERT_FALSE(page->OutOfView());
        ASSERT_EQ(page->Shown(), QStringList({"1", "1", "OFF"}));

        // Back into view with no reply after it: what waited shows.
        way.leave();
        RunTimers();
        ASSERT_TRUE(page->OutOfView());
        Feed(2, 2, "ON");
        RunTimers();
        EXPECT_EQ(page->Shown(), QStringList({"1", "1", "OFF"})) << "out of view, a reply was shown";
        EXPECT_TRUE(page->HoldsWaitingValues());
        way.back();
        RunTimers();
        EXPECT_FALSE(page->OutOfView());
        EXPECT_EQ(page->Shown(), QStringList({"2", "2", "ON"})) << "once in view, what waited is not shown";
        EXPECT_FALSE(page->HoldsWaitingValues());

        // Back into view, then replies before the page's own check: one repeating what came out of
        // view, one newer; each shows at once, and what was kept shows over neither.
        way.leave();
        RunTimers();
        ASSERT_TRUE(page->OutOfView());
        Feed(3, 3, "OFF");
        RunTimers();
        EXPECT_EQ(page->Shown(), QStringList({"2", "2", "ON"}));
        way.back();
        Deliver();
        ASSERT_FALSE(page->OutOfView());
        Feed(4, 3, "OFF");
        Deliver();
        EXPECT_EQ(page->Shown(), QStringList({"4", "3", "OFF"})) << "a reply in view is not shown at once";
        RunTimers();
        EXPECT_EQ(page->Shown(), QStringList({"4", "3", "OFF"})) << "what was kept shows over newer values";
        EXPECT_FALSE(page->HoldsWaitingValues());
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageOutOfView, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Scrolls" : "Fixed"; });

}  // namespace
