/*
 * Exercises the device UI frame: its two navigation trees, the page shown for the chosen node, the
 * delayed first show, the fitting of pages to their texts, and the reads queued when a page
 * appears. SampleFrame supplies small trees and numbered pages, and its counters tell a page that
 * was kept from one made anew. MakeFrame stops the first-show timer, so a test can take that step
 * itself by calling TimerOnShowTimer. The page text size and the application font are shared by
 * the whole process, so tests that change them set them back at their end.
 */
#include "foundation/ModalBoxes.h"
#include "device/ColumnWidths.h"
#include "device/PageTextSize.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"

#include "tests/support/PropertySeed.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QPointer>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

namespace {

// The item constructors append the node and hand its ownership to the parent or the tree. The tree
// argument matters only for a null parent.
QTreeWidgetItem* AddNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& caption)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, caption);
    return node;
}

// A series frame in miniature: two small trees, one page per leaf caption.
class SampleFrame : public TFormDeviceUI {
public:
    using TFormDeviceUI::TFormDeviceUI;

    // The caption TOU occurs as a whole caption, at the start of "TOU Holiday" and at the end of
    // "Current Month TOU". The deletion test depends on these three forms, and other tests on the
    // order of the nodes, since the first leaf of each tree is the default page.
    void BuildTrees() override
    {
        auto* rt = AddNode(TreeViewData, nullptr, "Real-Time");
        AddNode(TreeViewData, rt, "Basic");
        AddNode(TreeViewData, rt, "Power");
        AddNode(TreeViewData, nullptr, "Energy");

        auto* pm = AddNode(TreeViewSettings, nullptr, "Power Meter");
        AddNode(TreeViewSettings, pm, "General");
        AddNode(TreeViewSettings, pm, "Alarm");
        auto* tou = AddNode(TreeViewSettings, nullptr, "TOU");
        AddNode(TreeViewSettings, tou, "Season");
        AddNode(TreeViewSettings, tou, "Schedule");
        AddNode(TreeViewSettings, nullptr, "TOU Holiday");
        auto* energy = AddNode(TreeViewSettings, nullptr, "Energy");
        auto* month = AddNode(TreeViewSettings, energy, "Current Month TOU");
        AddNode(TreeViewSettings, month, "Tariff 1");
        AddNode(TreeViewSettings, energy, "Preset");
    }

    QWidget* CreatePage(int pageIndex) override
    {
        // PageOf gives -1 for group nodes. They get no page and leave no trace in the created
        // counts.
        if (pageIndex < 0)
            return nullptr;
        ++created[pageIndex];
        auto* page = new QWidget(this);
        page->setObjectName(QStringLiteral("page%1").arg(pageIndex));
        auto* label = new QLabel(QStringLiteral("value"), page);  // placed by hand
        label->setObjectName(QStringLiteral("label"));
        // The scaling test expects exact multiples of this rectangle, so a change here must be
        // carried over to its table.
        label->setGeometry(10, 20, 100, 16);
        return page;
    }

    void PageCreated() override
    {
        ++pageCreatedCalls;
        TFormDeviceUI::PageCreated();
    }

    void TreeViewDataChange(QTreeWidgetItem* node) override
    {
        if (node)
            ShowNodePage(node, PageOf(node));
    }
    void TreeViewSettingsChange(QTreeWidgetItem* node) override
    {
        // A tree can report a null current node, for example once it has been cleared.
        if (!node)
            return;
        // The flag is noted before the page is shown, so the list holds its value at the moment
        // the handler was entered.
        selectingSeen.push_back(SelectingSettingsPath);
        ShowNodePage(node, PageOf(node));
    }

    // Leaves of the readings tree are pages 0..9, of the settings tree 10..; "Unknown" none.
    static int PageOf(QTreeWidgetItem* node)
    {
        // The lookup goes by caption alone and not by path, so a caption used in both trees gives
        // the same page number.
        static const std::map<QString, int> pages{
            {"Basic", 0}, {"Power", 1}, {"Energy", 2}, {"General", 10}, {"Alarm", 11}, {"Season", 12},
            {"Schedule", 13}, {"TOU Holiday", 14}, {"Tariff 1", 15}, {"Preset", 16},
        };
        auto it = pages.find(node->text(0));
        return it == pages.end() ? -1 : it->second;
    }

    // Returning false refuses the change. This hook and the one for the readings tree share one
    // counter, so a test can check that a single user action asks exactly once.
    bool PageControlIndexChanging() override
    {
        ++changingAsked;
        return !keepPage;
    }
    bool TreeViewDataChanging(QTreeWidgetItem*) override
    {
        ++changingAsked;
        return !keepPage;
    }

    std::map<int, int> created;
    int pageCreatedCalls = 0;
    bool keepPage = false;
    int changingAsked = 0;
    std::vector<bool> selectingSeen;
};

// The frame with its first-show timer running, as the window builds it.
std::unique_ptr<SampleFrame> MakeFrameAsBuilt()
{
    // Create returns the base type. The downcast holds because SampleFrame is the very type asked
    // for.
    auto* frame = TFormDeviceUI::Create<SampleFrame>(nullptr);
    return std::unique_ptr<SampleFrame>(static_cast<SampleFrame*>(frame));
}

// The frame whose first-show step the test takes itself (TimerOnShowTimer), if at all.
std::unique_ptr<SampleFrame> MakeFrame()
{
    auto frame = MakeFrameAsBuilt();
    // Without this, a test that processes events could get the first-show step in the middle of
    // its own, which would change the current nodes and the page counts.
    frame->TimerOnShow->stop();
    return frame;
}

// Lists the full paths depth first, a parent before its children, which is the order the expected
// lists are written in.
QStringList Captions(QTreeWidget* tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        out << TFormDeviceUI::NodePath(*it);
    return out;
}

// A path must start at a top-level node and match every caption in full and in case. "Alarm" alone
// fails because that node sits below "Power Meter", and a trailing separator fails because it asks
// for one more level.
TEST(DeviceUITrees, FindNodeByPathMatchesWholePathsOnly)
{
    auto frame = MakeFrame();
    const struct {
        const char* path;
        const char* found;  // caption of the node found, nullptr for none
    } cases[] = {
        {"Power Meter > Alarm", "Alarm"},
        {"Power Meter > General", "General"},
        {"Power Meter", "Power Meter"},
        {"Alarm", nullptr},
        {"power meter > alarm", nullptr},
        {"Power Meter > Alarm > ", nullptr},
        {"Energy > Current Month TOU > Tariff 1", "Tariff 1"},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(frame->TreeViewSettings, c.path);
        if (!c.found) {
            EXPECT_EQ(node, nullptr) << c.path;
        } else {
            ASSERT_NE(node, nullptr) << c.path;
            EXPECT_EQ(node->text(0), c.found);
            // Turning the node back into a path must give the text searched for, so the two
            // functions stay inverses of each other.
            EXPECT_EQ(TFormDeviceUI::NodePath(node), c.path);
        }
    }
    // The second child, not the first, is the one found.
    auto* pm = frame->TreeViewSettings->topLevelItem(0);
    EXPECT_EQ(TFormDeviceUI::FindNodeByPath(frame->TreeViewSettings, "Power Meter > Alarm"), pm->child(1));
    EXPECT_EQ(TFormDeviceUI::NodePath(nullptr), QString());
}

// A matching node goes with its whole subtree. Substring "TOU" thus removes "Season" and
// "Schedule" along with their parent, and "Tariff 1" along with "Current Month TOU", while the
// exact match spares the latter and "TOU Holiday". Matching is case-sensitive, so "tou" removes
// nothing.
TEST(DeviceUITrees, DeleteTreeNodesBySubstringOrExactCaption)
{
    const struct {
        const char* text;
        bool exact;
        QStringList left;
    } cases[] = {
        {"TOU", false,
         {"Power Meter", "Power Meter > General", "Power Meter > Alarm", "Energy", "Energy > Preset"}},
        {"TOU", true,
         {"Power Meter", "Power Meter > General", "Power Meter > Alarm", "TOU Holiday", "Energy",
          "Energy > Current Month TOU", "Energy > Current Month TOU > Tariff 1", "Energy > Preset"}},
        {"tou", false,
         {"Power Meter", "Power Meter > General", "Power Meter > Alarm", "TOU", "TOU > Season",
          "TOU > Schedule", "TOU Holiday", "Energy", "Energy > Current Month TOU",
          "Energy > Current Month TOU > Tariff 1", "Energy > Preset"}},
        {"e", false, {"TOU", "TOU Holiday"}},  // children go, their parent stays
    };
    for (const auto& c : cases) {
        // Deletion changes the tree for good, so each case starts from a new frame.
        auto frame = MakeFrame();
        TFormDeviceUI::DeleteTreeNodes(frame->TreeViewSettings, c.text, c.exact);
        EXPECT_EQ(Captions(frame->TreeViewSettings), c.left) << c.text << " exact " << c.exact;
    }
}

// The level limits how deep the walk goes: 0 stops at the first top-level node, while -1 goes on
// through first children until a node has none.
TEST(DeviceUITrees, SelectFirstLeafWalksFirstChildrenToTheLevel)
{
    auto frame = MakeFrame();
    frame->SelectFirstLeaf(frame->TreeViewSettings, -1);
    EXPECT_EQ(TFormDeviceUI::NodePath(frame->TreeViewSettings->currentItem()), "Power Meter > General");
    frame->SelectFirstLeaf(frame->TreeViewSettings, 0);
    EXPECT_EQ(TFormDeviceUI::NodePath(frame->TreeViewSettings->currentItem()), "Power Meter");

    // With an empty tree there is no node to walk to, and the call must leave the current item
    // null.
    frame->TreeViewData->clear();
    frame->TreeViewData->setCurrentItem(nullptr);
    frame->SelectFirstLeaf(frame->TreeViewData, -1);
    EXPECT_EQ(frame->TreeViewData->currentItem(), nullptr);
}

TEST(DeviceUIPages, FirstShowSelectsSettingsThenReadingsAndKeepsReadings)
{
    auto frame = MakeFrameAsBuilt();
    EXPECT_TRUE(frame->TimerOnShow->isActive());
    EXPECT_EQ(frame->TimerOnShow->interval(), 100);
    // PageIndex is 0 before any page exists, so it does not prove that page 0 is shown.
    // CurrentPage has to be checked as well.
    EXPECT_EQ(frame->PageIndex, 0);
    EXPECT_EQ(frame->CurrentPage, nullptr);

    // The step visits the settings tree first and the readings tree second. Both trees end up with
    // a current node, and the readings page, made last, is the one that stays.
    frame->TimerOnShowTimer();
    EXPECT_FALSE(frame->TimerOnShow->isActive());
    EXPECT_EQ(frame->created[10], 1);  // the settings tree's first leaf came first
    EXPECT_EQ(frame->created[0], 1);
    ASSERT_NE(frame->CurrentPage, nullptr);
    EXPECT_EQ(frame->CurrentPage->objectName(), "page0");
    EXPECT_EQ(frame->PageIndex, 0);
    EXPECT_EQ(frame->LabelSheetPath->text(), "Readings > Real-Time > Basic");
    EXPECT_EQ(frame->CurrentPage->parentWidget(), frame->PageHost);
    EXPECT_TRUE(frame->TreeViewSettings->topLevelItem(0)->isExpanded());
}

TEST(DeviceUIPages, ASettingsNodeChosenBeforeTheFirstPagesStays)
{
    auto frame = MakeFrame();
    // The tab change already selects the first settings leaf, page 10. Choosing "Alarm" then moves
    // to page 11, which the first-show step must respect.
    frame->PageControlIndex->setCurrentIndex(1);
    frame->TreeViewSettings->setCurrentItem(TFormDeviceUI::FindNodeByPath(frame->TreeViewSettings, "Power Meter > Alarm"));
    ASSERT_EQ(frame->PageIndex, 11);

    frame->TimerOnShowTimer();
    EXPECT_EQ(frame->PageControlIndex->currentIndex(), 1);
    EXPECT_EQ(frame->PageIndex, 11);
    EXPECT_EQ(frame->LabelSheetPath->text(), "Settings > Power Meter > Alarm");
    // The readings tree has its first leaf for when the user goes back there.
    EXPECT_EQ(TFormDeviceUI::NodePath(frame->TreeViewData->currentItem()), "Real-Time > Basic");
}

// A view is a tab and a node path, so it can be carried over to another frame object. A path the
// new frame lacks falls back to the first readings page, even if the view names the settings tab.
TEST(DeviceUIPages, AFrameBuiltAnewOpensTheViewOfTheOldOne)
{
    const struct {
        int tab;
        const char* path;
        int page;
        const char* shown;
    } cases[] = {
        {1, "TOU > Schedule", 13, "Settings > TOU > Schedule"},
        {0, "Real-Time > Power", 1, "Readings > Real-Time > Power"},
        {1, "Not in this model", 0, "Readings > Real-Time > Basic"},  // the first pages
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto old = MakeFrame();
        old->TimerOnShowTimer();
        old->PageControlIndex->setCurrentIndex(c.tab);
        // The third path exists in neither tree, so no node is selected for it.
        if (QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(c.tab == 1 ? old->TreeViewSettings : old->TreeViewData, c.path))
            (c.tab == 1 ? old->TreeViewSettings : old->TreeViewData)->setCurrentItem(node);
        // Page 0 marks the case with the missing path. The old frame could not report such a view
        // because its current node does exist, so the view is put together by hand.
        const TFormDeviceUI::View view = c.page ? old->CurrentView() : TFormDeviceUI::View{c.tab, c.path};

        // The identity reply rebuilds the frame before its first pages came ...
        auto rebuilt = MakeFrameAsBuilt();
        // No page exists yet at this point, so the frame has to hold on to the view until its
        // first-show step runs.
        rebuilt->RestoreView(view);
        rebuilt->TimerOnShowTimer();
        EXPECT_EQ(rebuilt->PageIndex, c.page);
        EXPECT_EQ(rebuilt->LabelSheetPath->text(), c.shown);
        // ... or after.
        auto later = MakeFrame();
        later->TimerOnShowTimer();
        // Here the first pages are already up, so the view must take effect within the call
        // itself.
        later->RestoreView(view);
        EXPECT_EQ(later->PageIndex, c.page);
        EXPECT_EQ(later->LabelSheetPath->text(), c.shown);
    }
}

TEST(DeviceUIPages, OnePageAtATimeAndTabSwitchMakesItAnew)
{
    auto frame = MakeFrame();
    frame->TimerOnShowTimer();
    // A QPointer becomes null when its object is destroyed, which shows that a page was really
    // deleted and not just hidden.
    QPointer<QWidget> readingsPage = frame->CurrentPage.data();

    frame->PageControlIndex->setCurrentIndex(1);  // Settings tab: its node's page again
    EXPECT_TRUE(readingsPage.isNull());
    // Page 10 was made once during the first show and once more by this tab change.
    EXPECT_EQ(frame->created[10], 2);
    EXPECT_EQ(frame->PageIndex, 10);
    EXPECT_EQ(frame->LabelSheetPath->text(), "Settings > Power Meter > General");
    // One direct child in the host means the old page has left it and no stray widget stayed
    // behind.
    EXPECT_EQ(frame->PageHost->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);

    QPointer<QWidget> settingsPage = frame->CurrentPage.data();
    frame->PageControlIndex->setCurrentIndex(0);
    EXPECT_TRUE(settingsPage.isNull());
    EXPECT_EQ(frame->created[0], 2);
    EXPECT_EQ(frame->PageIndex, 0);

    // The main window's re-show (text size change) runs the same handler on the current tab.
    frame->PageControlIndexChange();
    EXPECT_EQ(frame->created[0], 3);
    // The five pages in order are 10 and 0 from the first show, 10 and 0 from the two tab changes,
    // and 0 from the repeated handler call.
    EXPECT_EQ(frame->pageCreatedCalls, 5);
}

TEST(DeviceUIPages, AFrameMayRefuseLeavingItsPage)
{
    auto frame = MakeFrame();
    frame->TimerOnShowTimer();
    QPointer<QWidget> page = frame->CurrentPage.data();
    QTreeWidgetItem* basic = frame->TreeViewData->currentItem();
    frame->keepPage = true;
    // Set back because the first show may have asked already. From here on the count covers the
    // test's own actions.
    frame->changingAsked = 0;

    frame->TreeViewData->setCurrentItem(frame->TreeViewData->topLevelItem(1));  // "Energy"
    // A refused change puts the former node back. The count of one shows that putting it back did
    // not ask a second time.
    EXPECT_EQ(frame->TreeViewData->currentItem(), basic);
    EXPECT_EQ(frame->changingAsked, 1);
    frame->PageControlIndex->setCurrentIndex(1);
    // The tab bar has moved by the time the refusal is known, so the index must return to 0, again
    // without another question.
    EXPECT_EQ(frame->PageControlIndex->currentIndex(), 0);
    EXPECT_EQ(frame->changingAsked, 2);
    EXPECT_EQ(frame->CurrentPage, page) << "the page stays, not made anew";
    EXPECT_EQ(frame->created[0], 1);

    // The settings path selected from the menu is no user's choice and is not asked about.
    frame->SelectSettingsPath("Power Meter > Alarm");
    EXPECT_EQ(frame->PageIndex, 11);
    EXPECT_EQ(frame->changingAsked, 2);

    frame->keepPage = false;
    frame->PageControlIndex->setCurrentIndex(0);
    EXPECT_EQ(frame->PageIndex, 0);
    frame->TreeViewData->setCurrentItem(frame->TreeViewData->topLevelItem(1));
    EXPECT_EQ(frame->PageIndex, 2);
    frame->PageControlIndex->setCurrentIndex(1);
    // The settings tree kept "Alarm" as its current node while the readings were in view, so the
    // tab change leads back to page 11 and not to the first leaf.
    EXPECT_EQ(frame->PageIndex, 11);
}

TEST(DeviceUIPages, TabSwitchWithoutSelectionTakesTheFirstLeaf)
{
    auto frame = MakeFrame();  // first show not run: nothing selected yet
    // The tab handler finds no current node in the settings tree and has to pick the first leaf
    // itself, or the tab would open without a page.
    frame->PageControlIndex->setCurrentIndex(1);
    EXPECT_EQ(TFormDeviceUI::NodePath(frame->TreeViewSettings->currentItem()), "Power Meter > General");
    EXPECT_EQ(frame->PageIndex, 10);
}

TEST(DeviceUIPages, UnknownPageIndexShowsNoPageButThePath)
{
    auto frame = MakeFrame();
    frame->TimerOnShowTimer();
    auto* node = TFormDeviceUI::FindNodeByPath(frame->TreeViewSettings, "TOU");  // no page of its own
    // Switching first brings up page 10, which is the index the next selection is expected to
    // leave in place.
    frame->PageControlIndex->setCurrentIndex(1);
    frame->TreeViewSettings->setCurrentItem(node);
    // A null result from CreatePage still removes the page shown before. CurrentPage is therefore
    // null while PageIndex keeps its old value, and code that needs a page must test the pointer.
    EXPECT_EQ(frame->CurrentPage, nullptr);
    EXPECT_EQ(frame->PageIndex, 10);  // kept from the page shown before
    EXPECT_EQ(frame->LabelSheetPath->text(), "Settings > TOU");
}

TEST(DeviceUIPages, SelectSettingsPathShowsThePageWithoutTabHandler)
{
    auto frame = MakeFrame();
    frame->TimerOnShowTimer();
    // Taken as a baseline so that the later comparison covers this one selection and not the first
    // show.
    const int readingsPagesBefore = frame->created[0];
    frame->selectingSeen.clear();

    frame->SelectSettingsPath("TOU > Schedule");
    EXPECT_EQ(frame->PageControlIndex->currentIndex(), 1);
    EXPECT_EQ(frame->PageIndex, 13);
    EXPECT_EQ(frame->created[0], readingsPagesBefore);  // no detour through the tab handler
    // The count is still the one from the first show. Had the tab handler run, it would have made
    // the page of the old settings node again before "Schedule" was selected.
    EXPECT_EQ(frame->created[10], 1);
    // One entry means the tree handler ran once, and its value true means the flag was already up
    // by then. The next check makes sure it is lowered afterwards.
    EXPECT_EQ(frame->selectingSeen, std::vector<bool>{true});
    EXPECT_FALSE(frame->SelectingSettingsPath);

    // "Schedule" is the caption of a leaf but not its whole path, so the search finds nothing and
    // neither page nor node changes.
    frame->SelectSettingsPath("Schedule");  // no such path: nothing happens
    EXPECT_EQ(frame->PageIndex, 13);
    EXPECT_EQ(frame->selectingSeen.size(), 1u);
}

// Send All selects the settings page it was last on; from the readings tab that node is the
// settings tree's current one already, and its page must be shown, not the readings page kept.
TEST(DeviceUIPages, SelectSettingsPathFromTheReadingsShowsThePageOfTheCurrentNode)
{
    auto frame = MakeFrame();
    frame->TimerOnShowTimer();
    frame->PageControlIndex->setCurrentIndex(1);
    frame->TreeViewSettings->setCurrentItem(TFormDeviceUI::FindNodeByPath(frame->TreeViewSettings, "Power Meter > Alarm"));
    ASSERT_EQ(frame->PageIndex, 11);
    frame->PageControlIndex->setCurrentIndex(0);
    frame->TreeViewData->setCurrentItem(frame->TreeViewData->topLevelItem(1));  // "Energy"
    ASSERT_EQ(frame->PageIndex, 2);
    const int alarmPages = frame->created[11];

    // Making a node current that is current already sends no change signal from the tree. The page
    // has to be shown by the call itself, or page 2 would stay under the settings tab.
    frame->SelectSettingsPath("Power Meter > Alarm");
    EXPECT_EQ(frame->PageControlIndex->currentIndex(), 1);
    EXPECT_EQ(frame->PageIndex, 11);
    EXPECT_EQ(frame->CurrentPage->objectName(), "page11");
    EXPECT_EQ(frame->created[11], alarmPages + 1);

    // Shown already: the page stays as it is, not made anew.
    QPointer<QWidget> page = frame->CurrentPage.data();
    frame->SelectSettingsPath("Power Meter > Alarm");
    EXPECT_EQ(frame->CurrentPage, page);
    EXPECT_EQ(frame->created[11], alarmPages + 1);
}

// A page laid out with the limits of another font: a group box capped at a width and a caption
// of fixed width, both narrower than their texts, and a height more than a small window has.
class CrampedFrame : public SampleFrame {
public:
    using SampleFrame::SampleFrame;
    QWidget* CreatePage(int) override
    {
        auto* page = new QWidget(this);
        auto* column = new QVBoxLayout(page);
        auto* box = new QGroupBox(QStringLiteral("Communication Channel 1"), page);
        box->setObjectName(QStringLiteral("box"));
        // The limit lies far below what the title needs, so the frame must lift it when it shows
        // the page.
        box->setMaximumWidth(40);
        auto* inside = new QVBoxLayout(box);
        inside->addWidget(new QLabel(QStringLiteral("No Stop (first in first out)"), box));
        column->addWidget(box);
        auto* caption = new QLabel(QStringLiteral("Volts LN Average"), page);
        caption->setObjectName(QStringLiteral("caption"));
        caption->setFixedWidth(30);
        column->addWidget(caption);
        auto* rules = new QWidget(page);
        // Here the limit sits on the container and not on the check box, so widening the check box
        // alone would not help: its parent has to grow too.
        rules->setFixedWidth(60);
        auto* row = new QHBoxLayout(rules);
        row->addWidget(new QCheckBox(QStringLiteral("Enable Backlight Flashing"), rules));
        column->addWidget(rules);
        auto* tall = new QWidget(page);
        // Taller than the 400 pixels the test gives the frame, so the page can keep its height
        // only by scrolling.
        tall->setMinimumHeight(900);
        column->addWidget(tall);
        return page;
    }
};

TEST(DeviceUIPages, PagesKeepTheSizeTheirTextsNeedAndScrollInASmallerFrame)
{
    // 8 points is the size at which pages keep their given geometry, and 24 is three times that,
    // so the limits are tried both unscaled and scaled.
    for (int points : {8, 24}) {
        SCOPED_TRACE(points);
        SetPageTextSize(points);
        std::unique_ptr<TFormDeviceUI> frame(TFormDeviceUI::Create<CrampedFrame>(nullptr));
        frame->TimerOnShow->stop();  // the page shown is the one the test reads
        frame->resize(500, 400);
        frame->show();
        frame->ShowPage(0);
        // Layouts settle through posted events. Widths read before these have run could still be
        // the old ones.
        QApplication::processEvents();
        QWidget* page = frame->CurrentPage;
        ASSERT_NE(page, nullptr);
        for (QLabel* label : page->findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        for (QCheckBox* check : page->findChildren<QCheckBox*>())
            EXPECT_GE(check->width(), check->sizeHint().width()) << check->text().toStdString();
        auto* box = page->findChild<QGroupBox*>("box");
        EXPECT_GE(box->width(), box->minimumSizeHint().width());
        // Not crushed: the page has its full height and the frame scrolls it.
        EXPECT_GE(page->height(), page->minimumSizeHint().height());
        auto* scroll = frame->findChild<QScrollArea*>("PageScroll");
        ASSERT_NE(scroll, nullptr);
        // A scroll bar with a maximum above zero has content that exceeds the viewport.
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    }
    SetPageTextSize(8);
}

TEST(DeviceUIPages, TheExplorerTabsShowTheirCaptionsWhole)
{
    const QFont saved = QApplication::font();
    // 0 stands for the application font as it is, and 16 sets a larger one before the frame is
    // built.
    for (int points : {0, 16}) {
        SCOPED_TRACE(points);
        if (points > 0) {
            QFont big = saved;
            big.setPointSize(points);
            QApplication::setFont(big);
        }
        auto frame = MakeFrame();
        frame->resize(1000, 600);
        frame->show();
        QApplication::processEvents();
        const QTabBar* tabs = frame->PageControlIndex->tabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            // A tab whose right edge lies beyond the bar would be cut off or reachable only by
            // scrolling the bar.
            EXPECT_LE(tabs->tabRect(i).right(), tabs->width()) << tabs->tabText(i).toStdString();
            // The tab must hold the full text width, otherwise the caption would be shortened.
            EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
        }
        EXPECT_TRUE(frame->PageControlIndex->isVisible());
    }
    QApplication::setFont(saved);
}

TEST(DeviceUIPages, TheExplorerShowsItsNodeCaptionsWhole)
{
    auto frame = MakeFrame();
    // These nodes sit up to three levels below a top-level node, so the indentation adds to the
    // width the captions need.
    auto* deep = AddNode(frame->TreeViewData, frame->TreeViewData->topLevelItem(0), "Frozen Energy");
    auto* leaf = AddNode(frame->TreeViewData, AddNode(frame->TreeViewData, deep, "Current Month TOU"),
                         "Frozen Energy Cumulative TOU A");
    frame->resize(1000, 600);
    frame->show();
    QApplication::processEvents();
    // Run after the nodes were added and the frame laid out, so the pane is fitted to the deeper
    // tree.
    frame->TimerOnShowTimer();
    QApplication::processEvents();
    QTreeWidget* tree = frame->TreeViewData;
    const QRect caption = tree->visualItemRect(leaf);
    // The space needed is the indentation up to the caption plus the width of its text.
    const int needed = caption.left() + tree->fontMetrics().horizontalAdvance(leaf->text(0));
    // Wide enough for the deepest caption, the pane within a third of the frame.
    EXPECT_GE(tree->columnWidth(0), needed - tree->header()->sectionPosition(0));
    // The pane may stop growing at a third of the splitter, less 40 pixels of allowance. For a
    // splitter 1000 pixels wide that asks for at most 333 - 40 = 293 pixels, however long the
    // caption is.
    EXPECT_GE(tree->viewport()->width(), std::min(needed, frame->Splitter1->width() / 3 - 40));
}

TEST(DeviceUIPages, ListColumnsGrowToTheirTexts)
{
    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("No."), QStringLiteral("Time Stamp"), QStringLiteral("Event")});
    list.setColumnWidth(0, 40);
    list.setColumnWidth(1, 60);
    // Called once while the list has no rows, so the rows added below are covered only if the
    // function goes on following the list's changes.
    WidenColumnsToTexts(&list);
    list.resize(600, 200);
    list.show();
    auto* row = new QTreeWidgetItem(&list);
    row->setText(0, QStringLiteral("1"));
    QApplication::processEvents();
    EXPECT_EQ(list.columnWidth(0), 40) << "never narrower than given";
    EXPECT_GE(list.columnWidth(1), list.header()->sectionSizeHint(1));
    // A row filled later widens its column once the changes are in.
    row->setText(1, QStringLiteral("2024-03-05 12:34:56.789"));
    // The widening is put off until events are processed, so the width must not be read right
    // after setText.
    QApplication::processEvents();
    EXPECT_GE(list.columnWidth(1), list.fontMetrics().horizontalAdvance(row->text(1)));
}

// A page holding one choice in a row of a layout, as the series build their fields.
class ChoiceFrame : public SampleFrame {
public:
    using SampleFrame::SampleFrame;
    QWidget* CreatePage(int) override
    {
        auto* page = new QWidget(this);
        auto* row = new QHBoxLayout(page);
        row->addWidget(new QLabel(QStringLiteral("Output Item"), page));
        auto* combo = new QComboBox(page);
        combo->setObjectName(QStringLiteral("choice"));
        // A fixed width sets the minimum and the maximum alike. Both have to give way before the
        // choice can grow.
        combo->setFixedWidth(50);  // chosen for another font
        for (int i = 0; i < 40; ++i)
            combo->addItem(QStringLiteral("Item %1").arg(i));
        // The widest item comes last, behind forty short ones, so a measurement of just the first
        // few would miss it.
        combo->addItem(QStringLiteral("Reactive Energy Import Phase C"));
        row->addWidget(combo);
        row->addStretch();
        return page;
    }
};

// However its items change (added one or several at a time anywhere, retexted, given an icon,
// removed, given data a user never sees) and whatever its font becomes, a choice is as wide as its
// widest text needs after every change of its items: never narrower, and no wider than it was or
// than that (the size hint the choice itself computes over all its items is the measure).
TEST(DeviceUIPages, AChoiceKeepsItsWidestTextWholeAsItsItemsChange)
{
    for (unsigned seed : PropertySeeds(41, 20)) {
        // The trace names the seed, and the same seed repeats the same draws, so a failing
        // sequence can be followed again.
        SCOPED_TRACE("NORVEXA_SEED=" + std::to_string(seed) + " NORVEXA_PROPERTY_RUNS=1");
        std::mt19937 random(seed);
        // Gives a number from 0 to n - 1, and n must be above zero because it is the divisor.
        const auto draw = [&](int n) { return int(random() % unsigned(n)); };
        const auto text = [&] {
            static const QString words[] = {QStringLiteral("A"), QStringLiteral("Phase"), QStringLiteral("Energy"),
                                            QStringLiteral("Reactive Import Total"), QStringLiteral("(as read: 65535)"),
                                            QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW"), QStringLiteral("i")};
            // One word plus up to two more, so the widths range from a single letter to long
            // phrases.
            QString t = words[draw(7)];
            for (int more = draw(3); more > 0; --more)
                t += u' ' + words[draw(7)];
            return t;
        };
        std::unique_ptr<TFormDeviceUI> frame(TFormDeviceUI::Create<ChoiceFrame>(nullptr));
        frame->TimerOnShow->stop();
        frame->ShowPage(0);
        ASSERT_NE(frame->CurrentPage, nullptr);
        auto* combo = frame->CurrentPage->findChild<QComboBox*>(QStringLiteral("choice"));
        ASSERT_NE(combo, nullptr);
        ASSERT_GE(combo->minimumWidth(), combo->sizeHint().width());
        // Starts from the width the frame chose when it showed the page. From here the test keeps
        // its own account of what the width should be.
        int expected = combo->minimumWidth();
        QPixmap dot(16, 16);
        dot.fill(Qt::red);
        for (int step = 0; step < 60; ++step) {
            QString what;
            bool itemsChanged = true;
            switch (draw(8)) {
            case 0:
                // The item text is cut back out of the message, "added " being six characters, so
                // the message and the item share one draw.
                what = QStringLiteral("added ") + text();
                combo->addItem(what.mid(6));
                break;
            case 1: {
                const QStringList texts{text(), text(), text()};
                what = QStringLiteral("added at once ") + texts.join(u'|');
                // The extra one allows the position behind the last item as well.
                combo->insertItems(draw(combo->count() + 1), texts);
                break;
            }
            case 2: {
                const int row = draw(combo->count());
                what = QStringLiteral("item %1 retexted").arg(row);
                combo->setItemText(row, text());
                break;
            }
            case 3: {
                // The widest item, or any.
                int row = draw(combo->count());
                // About half the time the icon goes to the item with the widest text, where it
                // adds to the width that decides. An icon on a short item may change nothing.
                if (draw(2))
                    for (int i = 0; i < combo->count(); ++i)
                        if (combo->fontMetrics().boundingRect(combo->itemText(i)).width()
                            > combo->fontMetrics().boundingRect(combo->itemText(row)).width())
                            row = i;
                what = QStringLiteral("item %1 given an icon").arg(row);
                combo->setItemIcon(row, QIcon(dot));
                break;
            }
            case 4:
                // The last item is left in place, because the other steps draw a row from count()
                // and need it above zero.
                if (combo->count() > 1) {
                    what = QStringLiteral("an item removed");
                    combo->removeItem(draw(combo->count()));
                }
                // Removing items must not make the choice narrower, so the expected width stands
                // even if the widest one went.
                itemsChanged = false;
                break;
            case 5:
                what = QStringLiteral("data no one sees");
                // This role is not displayed, so the change must leave the width alone.
                combo->setItemData(draw(combo->count()), step, Qt::UserRole + 1);
                itemsChanged = false;
                break;
            case 6: {
                // Sizes run from 6 to 19 points, set on the choice itself or on the page it would
                // inherit from. The width is not expected to follow at once: a larger font counts
                // from the next change of the items.
                QFont font = combo->font();
                font.setPointSize(6 + draw(14));
                what = QStringLiteral("font of %1 points").arg(font.pointSize());
                (draw(2) ? static_cast<QWidget*>(combo) : frame->CurrentPage.data())->setFont(font);
                itemsChanged = false;
                break;
            }
            default:
                what = QStringLiteral("added narrow");
                combo->addItem(QStringLiteral("i"));
                break;
            }
            // The expected width only grows, to the size hint plus 2 pixels. From 100, a hint of
            // 120 gives 122, and a later hint of 90 leaves it at 122.
            if (itemsChanged)
                expected = std::max(expected, combo->sizeHint().width() + 2);
            // No events are processed in between, so the width must be right as soon as the item
            // call returns. Equality checks both sides, too narrow and too wide.
            EXPECT_EQ(combo->minimumWidth(), expected) << "step " << step << ": " << what.toStdString();
            // The account and the choice have parted here, so further steps would just repeat the
            // same failure.
            if (combo->minimumWidth() != expected)
                break;
        }
    }
}

// Geometry grows by points / 8: at 12 points the factor is 1.5, which turns 10, 20, 100, 16 into
// 15, 30, 150, 24.
TEST(DeviceUIPages, PagesAreScaledToTheTextSize)
{
    const struct {
        int points;
        QRect label;
    } cases[] = {
        {8, QRect(10, 20, 100, 16)},
        {16, QRect(20, 40, 200, 32)},
        {12, QRect(15, 30, 150, 24)},
        {9, QRect(10, 20, 100, 16)},  // not a step: left alone
    };
    for (const auto& c : cases) {
        // A refused size leaves the former one in force. Without this reset the 9-point case would
        // inherit 12 from the case before it and not 8.
        SetPageTextSize(8);
        auto frame = MakeFrame();
        SetPageTextSize(c.points);
        // The page is made after the size was set, since scaling takes place when a page is shown.
        frame->ShowPage(1);
        ASSERT_NE(frame->CurrentPage, nullptr);
        auto* label = frame->CurrentPage->findChild<QLabel*>("label");
        EXPECT_EQ(label->geometry(), c.label) << c.points;
        const int expectedFont = c.points == 9 ? 8 : c.points;
        EXPECT_EQ(PageTextSize(), expectedFont);
        EXPECT_EQ(label->font().pointSize(), expectedFont) << c.points;
    }
    SetPageTextSize(8);

    QWidget keep;
    // A widget carrying this property is passed over by ApplyTextSize and keeps its font.
    keep.setProperty(KeepTextSizeProperty, true);
    const int before = keep.font().pointSize();
    ApplyTextSize(&keep, 24);
    EXPECT_EQ(keep.font().pointSize(), before);
}

TEST(DeviceUIPages, ExplorerBarHidesAndShows)
{
    auto frame = MakeFrame();
    frame->resize(756, 425);
    frame->show();
    frame->SetExplorerBarVisible(false);
    // Hiding is read as a zero width of the first splitter pane. Showing must then bring back
    // exactly ExplorerWidth.
    EXPECT_EQ(frame->Splitter1->sizes().value(0), 0);
    frame->SetExplorerBarVisible(true);
    EXPECT_EQ(frame->Splitter1->sizes().value(0), TFormDeviceUI::ExplorerWidth);
}

// A series logic whose pages each have one one-shot read, named after the page index.
class PageReadsLogic : public TFormDeviceLogic {
public:
    PageReadsLogic()
        : TFormDeviceLogic(nullptr, 0, &TFormDeviceUI::Create<SampleFrame>)
    {
        FormCreate();
    }
    // The base decides whether the device is polling, and reads are queued only then. The text
    // uses the frame's PageIndex, so the frame must have updated it before calling here.
    bool PageActivated() override
    {
        const bool polling = TFormDeviceLogic::PageActivated();
        if (polling)
            PageQueue << QStringLiteral("read of page %1").arg(UIFrame->PageIndex);
        return polling;
    }
};

TEST(DeviceUIPages, EveryPageShownQueuesItsReadsWhilePolling)
{
    PageReadsLogic device;
    TFormPModbus connection;
    connection.AddDevice(&device);
    // Reads are queued only while the device belongs to a started connection, so both steps come
    // before the first page is shown.
    connection.Started = true;
    auto* frame = static_cast<SampleFrame*>(device.UIFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), &device);

    frame->TimerOnShowTimer();
    // The order follows the first show, settings page before readings page. The reads of page 10
    // stay queued although page 0 has replaced it.
    EXPECT_EQ(device.PageQueue, (QStringList{"read of page 10", "read of page 0"}));
    device.PageQueue.clear();

    // Back and forth between the tabs: the page is made anew and its reads queued again.
    frame->PageControlIndex->setCurrentIndex(1);
    frame->PageControlIndex->setCurrentIndex(0);
    frame->PageControlIndex->setCurrentIndex(1);
    EXPECT_EQ(device.PageQueue, (QStringList{"read of page 10", "read of page 0", "read of page 10"}));
    device.PageQueue.clear();

    // Selecting a settings path (after a send of all settings) queues no reads.
    frame->SelectSettingsPath("Power Meter > Alarm");
    EXPECT_EQ(frame->PageIndex, 11);
    EXPECT_TRUE(device.PageQueue.isEmpty());

    // With the connection stopped the page still changes, but it adds no reads.
    connection.Started = false;
    frame->PageControlIndex->setCurrentIndex(0);
    EXPECT_EQ(frame->PageIndex, 0);
    EXPECT_TRUE(device.PageQueue.isEmpty());
    connection.RemoveDevice(&device);
}

} // namespace

TEST(DeviceUIPages, APageLeftWhileItsBoxIsOpenLivesUntilItsHandlerHasReturned)
{
    auto frame = MakeFrame();
    frame->TimerOnShowTimer();
    QPointer<QWidget> shown = frame->CurrentPage.data();
    ASSERT_TRUE(shown);
    {
        // While a scope is open, a page that is left is hidden and taken out of CurrentPage, but
        // its deletion is put off. Without the scope the same tab change deletes it at once.
        ModalBoxes::Scope box;  // the page's handler waits for its answer
        frame->PageControlIndex->setCurrentIndex(1);
    }
    ASSERT_TRUE(shown) << "the handler goes on with its page";
    // isVisibleTo asks whether the page would show if the frame did, so the check works although
    // the frame itself was not shown.
    EXPECT_FALSE(shown->isVisibleTo(frame.get()));
    EXPECT_NE(frame->CurrentPage.data(), shown.data());
    EXPECT_EQ(frame->PageIndex, 10);
    // The put-off deletion waits among the posted events, so delivering them completes it and
    // leaves the new page alone in the host.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(frame->PageHost->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
}
