// The data-log pages shown one after another before their reads went, in any order, by the tree
// or the arrow keys, the readings "Data Log" page among them, or a log's header given up and read
// again later: every log's list, count and track bar is as the meter holds it, in the window and
// in an export, whatever order the replies came in.

#include "DornixVIPeerSupport.h"

#include "foundation/IniFile.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "tests/support/kit/DataLogPagesShown.h"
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
    int sectors;
    int trackBar;  // where the log's sectors end: the sectors of the logs up to it
};

const HeldLog kLogs[3] = {
    {0x1100, {0x4000, 0x4001}, {QStringLiteral("4000: Frequency")}, 4, 4},
    {0x11C0, {0x405A}, {QStringLiteral("405A: THD Volts AN/AB")}, 7, 11},
    {0x1280, {0x405A, 0x4000, 0x4001}, {QStringLiteral("405A: THD Volts AN/AB"), QStringLiteral("4000: Frequency")}, 9, 20},
};

class DornixVIPageReadsOrderPeer : public DornixVIPeerFixture {
protected:
    void ServeMeter()
    {
        slave->setHoldingRegisters(0xF000, ::Words(ViIdentityBlock("CM", '1', "3.50")));
        for (const HeldLog& log : kLogs) {
            // Registers in the high byte, sectors in the low one; a 15-minute interval.
            slave->setHoldingRegisters(log.header, {uint16_t(log.map.size() << 8 | log.sectors), 15});
            // The words past the count: a list of before, which the meter keeps.
            Words map = log.map;
            map.resize(117, 0x4002);
            slave->setHoldingRegisters(uint16_t(log.header + 2), map);
        }
    }

    QTreeWidgetItem* LogNode(int log) const
    {
        return TFormDeviceUI::FindNodeByPath(form->UIFrame->TreeViewSettings,
                                             QStringLiteral("Power Meter > Data Log %1").arg(log));
    }

    // The meter served, its window identified and its first page's reads gone.
    void StartWindow()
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
    }

    void Show(int step, DataLogPagesShown::Read& read)
    {
        DataLogPagesShown::Show(*form->UIFrame, step, TFormDornixVIForm::PageDataLog,
                                TFormDornixVIForm::PageDataLog1Settings, read);
    }

    // Every log whose map was read lists what the meter holds, counted by its header; a log
    // whose headers up to it were read has its track bar where the meter's sectors end: in the
    // window and in an export. A log not read shows nothing of the meter.
    void ExpectLogsAsHeld(const DataLogPagesShown::Read& read)
    {
        const std::array<bool, 3>& maps = read.lists;
        const std::array<bool, 3>& headers = read.headers;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logs.ini"));
        form->ExportSettings(path, false);
        IniFile file;
        ASSERT_TRUE(file.load(path));
        const QString section = QStringLiteral("DornixVIG");
        bool barsKnown = true;
        for (int log = 0; log < 3; ++log) {
            SCOPED_TRACE(QStringLiteral("Data Log %1").arg(log + 1).toStdString());
            const QString prefix = QStringLiteral("Log%1_").arg(log + 1);
            const QString listText = maps[log] && headers[log] ? kLogs[log].list.join(u';') + u';' : QString();
            EXPECT_EQ(form->DataLogRegisterLists[log], maps[log] && headers[log] ? kLogs[log].list : QStringList());
            EXPECT_EQ(form->Settings.Text(prefix + QStringLiteral("DataLogSet")), listText);
            EXPECT_EQ(file.readString(section, prefix + QStringLiteral("DataLogSet")), listText);
            if (headers[log]) {
                EXPECT_EQ(form->Settings.Text(prefix + QStringLiteral("Registers")), QString::number(kLogs[log].map.size()));
                EXPECT_EQ(file.readString(section, prefix + QStringLiteral("Registers")),
                          QString::number(kLogs[log].map.size()));
            }
            barsKnown = barsKnown && headers[log];
            if (barsKnown) {
                EXPECT_EQ(form->Settings.Choice(prefix + QStringLiteral("TrackBar")), kLogs[log].trackBar);
                EXPECT_EQ(file.readString(section, prefix + QStringLiteral("TrackBar")), QString::number(kLogs[log].trackBar));
            }
        }
    }
};

class DornixVILogPagesShown : public DornixVIPageReadsOrderPeer, public ::testing::WithParamInterface<DataLogPagesShown::Row> {};

TEST_F(DornixVIPageReadsOrderPeer, LogPagesShownBeforeTheirReadsWentListEachLogAsTheMeterHoldsIt)
{
    ASSERT_NO_FATAL_FAILURE(StartWindow());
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
        ASSERT_TRUE(PageReadsAnswered());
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

TEST_P(DornixVILogPagesShown, EveryLogListsCountsAndBarsAsTheMeterHoldsIt)
{
    const DataLogPagesShown::Row& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    DataLogPagesShown::Read read;
    for (int step : row.before) {
        ASSERT_NO_FATAL_FAILURE(Show(step, read));
        ASSERT_TRUE(PageReadsAnswered());
    }
    for (int step : row.shown)
        ASSERT_NO_FATAL_FAILURE(Show(step, read));
    ASSERT_TRUE(PageReadsAnswered());
    ExpectLogsAsHeld(read);
}

INSTANTIATE_TEST_SUITE_P(Rows, DornixVILogPagesShown, ::testing::ValuesIn(DataLogPagesShown::Rows()),
                         DataLogPagesShown::RowName);

// A log's header given up after its tries while its map came: the list shows blank and goes into
// no export; the header read later (another log's page reads it) cuts the list the map brought.
TEST_F(DornixVIPageReadsOrderPeer, AHeaderGivenUpLeavesItsListBlankUntilItComes)
{
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    slave->setBlockFault(4, kLogs[0].header, 2, ModbusSlave::BlockFault::Ignore);
    DataLogPagesShown::Read read;
    ASSERT_NO_FATAL_FAILURE(Show(1, read));
    // Given up after its tries, each waiting out the line's time-out.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return form->PageQueue.isEmpty() && form->LostCount > 0
                   && form->ReportedWords(uint16_t(kLogs[0].header + 2), 117);
        },
        20000));
    read.headers[0] = false;
    ExpectLogsAsHeld(read);
    EXPECT_FALSE(form->Settings.Words.Has(QStringLiteral("Log1_DataLogSet")));

    slave->clearBlockFaults();
    ASSERT_NO_FATAL_FAILURE(Show(2, read));
    ASSERT_TRUE(PageReadsAnswered());
    ExpectLogsAsHeld(read);
}

}  // namespace
