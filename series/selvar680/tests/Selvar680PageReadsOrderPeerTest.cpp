// The data-log settings pages read the earlier logs' headers before their own register list, so
// that the list reply lands in its log: pages shown one after another before their reads went
// keep that order, and every log's list is the one the same page shows when it is shown alone.

#include "series/selvar680/tests/Selvar680PeerFixture.h"

#include "series/selvar680/frmSelvar680.h"
#include "tests/support/kit/FirstShowTimers.h"

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using F = TFormSelvar680Form;

class Selvar680PageReadsOrderPeer : public Selvar680PeerFixture {
protected:
    void SetUp() override
    {
        {
            const FirstShowTimers::LetRun rebuilt;
            StartMeter(&TFormDeviceUI::Create<TFormSelvar680>, 4);
        }
        ASSERT_TRUE(form->UIFrame);
        form->UIFrame->TimerOnShowTimer();
        // Three logs of different registers, 4 sectors each, a 15-minute interval.
        const std::vector<uint16_t> lists[3] = {{0x2024, 0x2025}, {0x3A00, 0x3A01}, {0x3A00, 0x3A01, 0x2024, 0x2025}};
        const uint16_t headers[3] = {0x1300, 0x13C0, 0x1480};
        for (int log = 0; log < 3; ++log) {
            slave->setHoldingRegisters(headers[log], {uint16_t(lists[log].size() << 8 | 4), 15});
            slave->setHoldingRegisters(uint16_t(headers[log] + 2), lists[log]);
        }
    }

    QTreeWidget* Tree() const { return form->UIFrame->TreeViewSettings; }
    QTreeWidgetItem* LogNode(int log) const
    {
        return TFormDeviceUI::FindNodeByPath(Tree(), QStringLiteral("Power Meter > Data Log %1").arg(log));
    }
    void Show(int log)
    {
        form->UIFrame->PageControlIndex->setCurrentWidget(form->UIFrame->TabSheetParaSet);
        Tree()->setCurrentItem(LogNode(log));
    }
};

TEST_F(Selvar680PageReadsOrderPeer, LogPagesShownBeforeTheirReadsWentListEachLogAsItsPageAlone)
{
    // Each page alone, its reads gone before the next: the lists as the meter holds them.
    QStringList alone[3];
    for (int log = 1; log <= 3; ++log) {
        ASSERT_TRUE(WaitFor([&] { return form->PageQueue.isEmpty(); }));
        Show(log);
        ASSERT_TRUE(WaitFor([&] { return form->PageQueue.isEmpty(); }));
        alone[log - 1] = form->DataLogRegisterLists[log - 1];
    }
    ASSERT_EQ(alone[0].size(), 1);
    ASSERT_EQ(alone[1].size(), 1);
    ASSERT_EQ(alone[2].size(), 2);

    const struct {
        const char* name;
        QList<int> arrowsUp;  // after Data Log 3: the logs an arrow up shows, one by one
    } rows[] = {
        {"Data Log 3, then Data Log 1", {}},
        {"Data Log 3, 2 and 1 by the arrow keys", {2, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(WaitFor([&] { return form->PageQueue.isEmpty(); }));
        // The pages change in one go: nothing of the queue goes out in between.
        Show(3);
        if (row.arrowsUp.isEmpty())
            Show(1);
        for (int log : row.arrowsUp) {
            // The arrow key's step: the node above becomes the current one.
            Tree()->setCurrentItem(Tree()->itemAbove(Tree()->currentItem()));
            ASSERT_EQ(Tree()->currentItem(), LogNode(log));
        }
        ASSERT_EQ(form->UIFrame->PageIndex, F::PageDataLog1Settings);
        ASSERT_TRUE(WaitFor([&] { return form->PageQueue.isEmpty(); }));
        for (int log = 0; log < 3; ++log) {
            EXPECT_EQ(form->DataLogRegisterLists[log], alone[log]) << "Data Log " << log + 1;
            EXPECT_EQ(form->DataLogSettings[log].RegisterListText, alone[log].join(u';') + u';');
        }
    }
}

}  // namespace
