// The data-log settings pages read the earlier logs' headers before their own register map, so
// that the map lands in its log's list: pages shown one after another before their reads went
// keep that order, and the list of every log shown is as the meter holds it, in the window and in
// an export.

#include "DornixVIPeerSupport.h"

#include "foundation/IniFile.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "tests/support/kit/FirstShowTimers.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

using Words = std::vector<uint16_t>;

// Each log's register map as the meter holds it, and the list the window shows of it.
struct HeldLog {
    uint16_t header;
    Words map;
    QStringList list;
};

const HeldLog kLogs[3] = {
    {0x1100, {0x4000, 0x4001}, {QStringLiteral("4000: Frequency")}},
    {0x11C0, {0x405A}, {QStringLiteral("405A: THD Volts AN/AB")}},
    {0x1280, {0x405A, 0x4000, 0x4001}, {QStringLiteral("405A: THD Volts AN/AB"), QStringLiteral("4000: Frequency")}},
};

class DornixVIPageReadsOrderPeer : public DornixVIPeerFixture {
protected:
    void ServeMeter()
    {
        slave->setHoldingRegisters(0xF000, ::Words(ViIdentityBlock("CM", '1', "3.50")));
        for (const HeldLog& log : kLogs) {
            // Registers in the high byte, 4 sectors in the low one; a 15-minute interval.
            slave->setHoldingRegisters(log.header, {uint16_t(log.map.size() << 8 | 4), 15});
            Words map = log.map;
            map.resize(117);
            slave->setHoldingRegisters(uint16_t(log.header + 2), map);
        }
    }

    QTreeWidgetItem* LogNode(int log) const
    {
        return TFormDeviceUI::FindNodeByPath(form->UIFrame->TreeViewSettings,
                                             QStringLiteral("Power Meter > Data Log %1").arg(log));
    }
};

TEST_F(DornixVIPageReadsOrderPeer, LogPagesShownBeforeTheirReadsWentListEachLogAsTheMeterHoldsIt)
{
    ServeMeter();
    AddForm(3, &TFormDeviceUI::Create<TFormDornixVI>, 4);
    {
        // The frame is made anew for the identity the meter reports.
        const FirstShowTimers::LetRun rebuilt;
        ASSERT_TRUE(PollUntilFirmware("3.50"));
        ASSERT_TRUE(WaitFor([&] { return form->UIFrame && form->PageQueue.isEmpty(); }));
    }
    StopFirstShow(form.get());
    form->UIFrame->TimerOnShowTimer();
    QTemporaryDir dir;
    const struct {
        const char* name;
        QList<int> arrowsUp;  // after Data Log 3: the logs an arrow up shows, one by one
        QList<int> shown;
    } rows[] = {
        {"Data Log 3, then Data Log 1", {}, {0, 2}},
        {"Data Log 3, 2 and 1 by the arrow keys", {2, 1}, {0, 1, 2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(WaitFor([&] { return form->PageQueue.isEmpty(); }));
        QTreeWidget* tree = form->UIFrame->TreeViewSettings;
        form->UIFrame->PageControlIndex->setCurrentWidget(form->UIFrame->TabSheetParaSet);
        // The pages change in one go: nothing of the queue goes out in between.
        tree->setCurrentItem(LogNode(3));
        ASSERT_EQ(form->UIFrame->PageIndex, TFormDornixVIForm::PageDataLog3Settings);
        if (row.arrowsUp.isEmpty()) {
            tree->setCurrentItem(LogNode(1));
        } else {
            for (int log : row.arrowsUp) {
                // The arrow key's step: the node above becomes the current one.
                tree->setCurrentItem(tree->itemAbove(tree->currentItem()));
                ASSERT_EQ(tree->currentItem(), LogNode(log));
            }
        }
        ASSERT_EQ(form->UIFrame->PageIndex, TFormDornixVIForm::PageDataLog1Settings);
        ASSERT_TRUE(WaitFor([&] { return form->PageQueue.isEmpty(); }));
        for (int log : row.shown) {
            EXPECT_EQ(form->DataLogRegisterLists[log], kLogs[log].list) << "Data Log " << log + 1;
            EXPECT_EQ(form->Settings.Text(QStringLiteral("Log%1_DataLogSet").arg(log + 1)),
                      kLogs[log].list.join(u';') + u';');
        }
        const QString path = dir.filePath(QStringLiteral("logs.ini"));
        form->ExportSettings(path, false);
        IniFile file;
        ASSERT_TRUE(file.load(path));
        for (int log : row.shown) {
            const QString prefix = QStringLiteral("Log%1_").arg(log + 1);
            EXPECT_EQ(file.readString(QStringLiteral("DornixVIG"), prefix + QStringLiteral("DataLogSet")),
                      kLogs[log].list.join(u';') + u';');
            EXPECT_EQ(file.readString(QStringLiteral("DornixVIG"), prefix + QStringLiteral("Registers")),
                      QString::number(kLogs[log].map.size()));
        }
    }
}

}  // namespace
