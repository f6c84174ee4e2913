/*
 * Checks how the meter's frame arranges its pages in a readings tree and a settings tree, and how
 * choosing a node starts the reads of that page. Each test builds a form for a model number, calls
 * FormCreate, and then works on the frame found in UIFrame. Pages 0 to 42 are readings and 43 to
 * 50 settings, and PagePath and PageOfNode must map between page number and node both ways. The
 * last test follows the order of a session: first show, start of polling, identity answer, then
 * page selection.
 */
#include "DornixZTestSupport.h"

#include "device/frmPModbus.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using F = TFormDornixZForm;

// The iterator walks nested nodes too, so pages below headings are found. Nodes with a negative
// page are headings and are left out.
std::set<int> PagesOf(const TFormDornixZ& frame, QTreeWidget* tree)
{
    std::set<int> pages;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const int page = frame.PageOfNode(*it);
        if (page >= 0)
            pages.insert(page);
    }
    return pages;
}

// Both ends are included, and the numbers are added to the set passed in: Range(43, 45, {50})
// gives 43, 44, 45 and 50.
std::set<int> Range(int from, int to, std::set<int> more = {})
{
    for (int i = from; i <= to; ++i)
        more.insert(i);
    return more;
}

TEST(DornixZFrame, EachModelOffersItsPages)
{
    // Model 4 offers all 51 pages, 0 to 50; the others offer subsets. Since whole sets are
    // compared, a page too many fails as well as a missing one.
    struct Row {
        int model;
        std::set<int> readings;
        std::set<int> settings;
    } rows[] = {
        {1, Range(8, 29, {0, 1, 2, 41, 42}), Range(43, 47)},
        {2, Range(0, 8, Range(30, 36, {38, 41, 42})), {43, 44, 45, 46, 48, 49, 50}},
        {3, {0, 1, 2, 3, 6, 7, 8, 30, 31, 37, 38, 39, 40, 41, 42}, {43, 44, 45, 46, 48, 50}},
        {4, Range(0, 42), Range(43, 50)},
    };
    for (const Row& row : rows) {
        F form(nullptr, row.model, ZRecordingFrameClass());
        form.FormCreate();
        // UIFrame is read after FormCreate, and a null pointer stays null through the cast, so the
        // check below still catches a frame that was not made.
        auto* frame = static_cast<TFormDornixZ*>(form.UIFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(PagesOf(*frame, frame->TreeViewData), row.readings) << row.model;
        EXPECT_EQ(PagesOf(*frame, frame->TreeViewSettings), row.settings) << row.model;
    }
}

TEST(DornixZFrame, NodesMapToPagesAndHeadingsWithAPeriodKeepTheirPage)
{
    F form(nullptr, 4, ZRecordingFrameClass());
    form.FormCreate();
    auto* frame = static_cast<TFormDornixZ*>(form.UIFrame);
    for (int page = 0; page <= 50; ++page) {
        QTreeWidget* tree = page <= 42 ? frame->TreeViewData : frame->TreeViewSettings;
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, TFormDornixZ::PagePath(page));
        ASSERT_NE(node, nullptr) << page;
        EXPECT_EQ(frame->PageOfNode(node), page);
    }
    for (int page : {13, 31, 36}) {
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(frame->TreeViewData, TFormDornixZ::PagePath(page));
        // The title now carries a period in brackets, and the node must still resolve to its page.
        node->setText(0, node->text(0) + QStringLiteral(" (2026-02-28 23:59:59)"));
        EXPECT_EQ(frame->PageOfNode(node), page);
        if (page == 13) {
            // Page 13 has a node with children, and its second child is page 15. The lookup of a
            // child must survive the changed text of its parent.
            EXPECT_EQ(frame->PageOfNode(node->child(1)), 15);
        }
    }
    QTreeWidgetItem* frozen = TFormDeviceUI::FindNodeByPath(frame->TreeViewData, "Energy > Frozen Energy");
    frozen->setText(0, QStringLiteral("Frozen Energy (2026-02-28)"));
    EXPECT_EQ(frame->PageOfNode(frozen->child(2)->child(0)), 27);
    // These headings group pages and have none of their own, which -1 tells.
    for (const char* heading : {"Harmonics", "Energy", "Max and Min", "Voltage Eligibility Ratio"})
        EXPECT_EQ(frame->PageOfNode(TFormDeviceUI::FindNodeByPath(frame->TreeViewData, heading)), -1) << heading;
    EXPECT_EQ(TFormDornixZ::PageClassName(47), QStringLiteral("TFrameQZ_TimeEnergyZone"));
    EXPECT_EQ(TFormDornixZ::PageClassName(51), QString());
}

TEST(DornixZFrame, FirstShowStartsOnPageZeroAndASelectedPageIsPolledAndRead)
{
    // Declared first, the shell outlives the form, as locals are destroyed in reverse order.
    ZShell shell;
    PinnedLocale locale;
    TFormPModbus connection;
    connection.ConnectionName = QStringLiteral("COM1");
    connection.Started = true;
    F form(nullptr, 4, ZRecordingFrameClass());
    form.FormCreate();
    form.DeviceAddress = 2;
    form.Connection = &connection;
    // Any page other than 0 will do here; it makes the reset at first show visible.
    form.PageId = 31;
    auto* frame = static_cast<TFormDornixZ*>(form.UIFrame);
    frame->TimerOnShowTimer();
    EXPECT_EQ(form.PageId, 0);
    EXPECT_EQ(frame->CurrentPage->objectName(), QStringLiteral("TFrameQZ_Base"));
    EXPECT_NE(frame->CurrentPage->findChild<QLabel*>(QStringLiteral("LabelVa_float")), nullptr);
    // A new frame is no new polling: it owes the meter no probe; Connect does, and the general
    // settings follow the identity's answer.
    EXPECT_FALSE(form.ProbeOwed());
    form.PollingStarted();
    EXPECT_TRUE(form.ProbeOwed());
    QString request;
    // The owed probe has to be taken as a request before the identity block is fed in as its
    // answer.
    ASSERT_TRUE(form.TakeLogRequest(request));
    form.F03Response(0x0400, ZIdentityBlock("BDZ5"));
    form.AfterResponse();
    EXPECT_EQ(form.IdentityReads(), QStringList({F::GeneralSettingsRead}));
    // The TOU nodes start folded.
    EXPECT_FALSE(TFormDeviceUI::FindNodeByPath(frame->TreeViewData, "Energy > Current Month TOU")->isExpanded());

    // Emptying the queue leaves just the reads that the selection adds.
    form.PageQueue.clear();
    frame->TreeViewSettings->setCurrentItem(TFormDeviceUI::FindNodeByPath(frame->TreeViewSettings, "Other"));
    EXPECT_EQ(form.PageId, 50);
    // Each text is a Modbus read in hex: address, function 03, start register, word count. The
    // page needs one word at 0x1015 and two at 0x1027. The address byte is still 00 although the
    // device address is 2.
    EXPECT_EQ(form.PageQueue, QStringList({"00,03,10,15,00,01", "00,03,10,27,00,02"}));
    EXPECT_EQ(frame->LabelSheetPath->text(), QStringLiteral("Settings > Other"));

    // Selecting a settings path for a failed group shows its page without reading it.
    form.PageQueue.clear();
    frame->SelectSettingsPath(QStringLiteral("Demand"));
    EXPECT_EQ(form.PageId, 45);
    EXPECT_TRUE(form.PageQueue.isEmpty());
    // The form lets go of the local connection before either is destroyed.
    form.Connection = nullptr;
}

} // namespace
