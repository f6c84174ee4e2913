// A reading page out of view keeps its blocks and its labels' texts; every way it comes back into
// view in a workspace with another window ends in showing what waited, also when no reply
// follows, on a page that scrolls (whose own scroll area paints all of it, so it gets no paint
// when uncovered) and on one that does not. A reply that comes once it is in view, before the
// page's own check, shows at once: a text the label waited with given again, a newer block of a
// start kept, neither overwritten by what was kept.

#include "device/DevicePage.h"
#include "device/KeptStates.h"
#include "device/ValueLabel.h"
#include "tests/support/kit/OutOfViewCheck.h"

#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>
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
    // The blocks taken at once (TakeBlock), by start or key.
    QList<uint16_t> Taken;

protected:
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& words) override
    {
        SetValue(m_labels.at(start), QString::number(words.value(0)));
    }
    void TakeBlock(uint16_t start, const QList<uint16_t>&) override { Taken << start; }

private:
    std::map<uint16_t, TValueLabel*> m_labels;
};

// Posted events only: paints and shows, no timer (the page's own check does not run).
void Deliver()
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::sendPostedEvents();
}

class PageOutOfView : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        coverCheck = std::exchange(TDevicePage::CoverCheckMs, 0);
        page = new ReadingPage(GetParam());
        // The page fills its window, as a device window's page does.
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(page);
        space = std::make_unique<OutOfView::Workspace>(&window);
        space->area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&space->area));
        OutOfView::RunCoverCheck();
    }
    void TearDown() override
    {
        space.reset();
        TDevicePage::CoverCheckMs = coverCheck;
    }

    void Feed(uint16_t a, uint16_t b, const char* state)
    {
        page->ReceiveBlock(BlockA, {a});
        page->ReceiveBlock(BlockB, {b});
        TDevicePage::SetValue(page->State, QString::fromLatin1(state));
    }

    int coverCheck = 0;
    QWidget window;
    ReadingPage* page = nullptr;
    std::unique_ptr<OutOfView::Workspace> space;
};

TEST_P(PageOutOfView, EveryWayBackShowsWhatWaitedAndRepliesInViewShowAtOnce)
{
    using OutOfView::RunCoverCheck;
    for (const OutOfView::Way& way : OutOfView::Ways()) {
        SCOPED_TRACE(way.name);
        space->Reset();
        Feed(1, 1, "OFF");
        RunCoverCheck();
        ASSERT_FALSE(page->OutOfView());
        ASSERT_EQ(page->Shown(), QStringList({"1", "1", "OFF"}));

        // Out of view by the way, then replies: none of them is shown.
        const auto leaveAndFeed = [&](uint16_t a, uint16_t b, const char* state) {
            const QStringList shown = page->Shown();
            way.leave(*space, page);
            RunCoverCheck();
            EXPECT_TRUE(page->OutOfView()) << "the page does not count as out of view";
            Feed(a, b, state);
            RunCoverCheck();
            EXPECT_EQ(page->Shown(), shown) << "out of view, a reply was shown";
            EXPECT_TRUE(page->HoldsWaitingValues());
        };

        // Back into view with no reply after it: what waited shows.
        leaveAndFeed(2, 2, "ON");
        way.back(*space, page);
        RunCoverCheck();
        EXPECT_FALSE(page->OutOfView());
        EXPECT_EQ(page->Shown(), QStringList({"2", "2", "ON"})) << "once in view, what waited is not shown";
        EXPECT_FALSE(page->HoldsWaitingValues());

        // Back into view, then replies before the page's own check: one repeating what came out of
        // view, one newer; each shows at once, and what was kept shows over neither.
        leaveAndFeed(3, 3, "OFF");
        way.back(*space, page);
        Deliver();
        ASSERT_FALSE(page->OutOfView());
        Feed(4, 3, "OFF");
        Deliver();
        EXPECT_EQ(page->Shown(), QStringList({"4", "3", "OFF"})) << "a reply in view is not shown at once";
        RunCoverCheck();
        EXPECT_EQ(page->Shown(), QStringList({"4", "3", "OFF"})) << "what was kept shows over newer values";
        EXPECT_FALSE(page->HoldsWaitingValues());
    }
}

// Coil and input states the frame passes on (ReceiveStates): the page's part that may not wait
// takes them at once under their key; while out of view they are kept, the newest of each key,
// and shown through what showed them once the page is in view, or when a block that changes how
// they read formats what was kept; in view they show at once.
TEST_P(PageOutOfView, StatesWaitAsBlocksDoAndShowTheNewestOnceInView)
{
    QStringList shown;
    const auto show = [&](const char* kind) {
        return [&shown, kind](const QList<bool>& states) {
            QString bits;
            for (bool on : states)
                bits += on ? u'1' : u'0';
            shown << QLatin1String(kind) + bits;
        };
    };
    const auto receive = [&](QList<bool> coils, QList<bool> inputs) {
        page->ReceiveStates(CoilStatesKey, coils, show("coils "));
        page->ReceiveStates(InputStatesKey, inputs, show("inputs "));
    };
    for (const OutOfView::Way& way : OutOfView::Ways()) {
        SCOPED_TRACE(way.name);
        space->Reset();
        OutOfView::RunCoverCheck();
        shown.clear();
        receive({true}, {false, true});
        EXPECT_EQ(shown, QStringList({"coils 1", "inputs 01"})) << "in view, states are not shown at once";

        way.leave(*space, page);
        OutOfView::RunCoverCheck();
        ASSERT_TRUE(page->OutOfView());
        shown.clear();
        page->Taken.clear();
        receive({false}, {true, true});
        receive({true}, {true, false});
        EXPECT_EQ(shown, QStringList()) << "out of view, states were shown";
        EXPECT_EQ(page->Taken, QList<uint16_t>({CoilStatesKey, InputStatesKey, CoilStatesKey, InputStatesKey}));
        EXPECT_TRUE(page->HoldsWaitingValues());

        way.back(*space, page);
        OutOfView::RunCoverCheck();
        EXPECT_EQ(shown, QStringList({"coils 1", "inputs 10"})) << "once in view, the newest states do not show";

        // A block that changes how they read formats the kept states first, out of view.
        way.leave(*space, page);
        OutOfView::RunCoverCheck();
        shown.clear();
        receive({false}, {false, false});
        page->FormatKeptBlocks();
        EXPECT_EQ(shown, QStringList({"coils 0", "inputs 00"}));
        way.back(*space, page);
        OutOfView::RunCoverCheck();
        EXPECT_EQ(shown, QStringList({"coils 0", "inputs 00"})) << "kept states shown twice";
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageOutOfView, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Scrolls" : "Fixed"; });

}  // namespace
