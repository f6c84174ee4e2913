// The data-log pages shown one after another before their reads went, in any order, by the tree
// or the arrow keys, the readings "Data Log" page among them, or a log's header given up and read
// again later: every log's list is the one the same page shows when it is shown alone, and every
// list, count and sector end is as the meter holds it, in the window and in an export.

#include "series/selvar680/tests/Selvar680PeerFixture.h"

#include "foundation/IniFile.h"
#include "series/selvar680/Selvar680SettingsFile.h"
#include "series/selvar680/frmSelvar680.h"
#include "tests/support/kit/DataLogPagesShown.h"
#include "tests/support/kit/FirstShowTimers.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <array>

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
        ASSERT_TRUE(PageReadsAnswered());
        for (int log = 0; log < 3; ++log) {
            EXPECT_EQ(form->DataLogRegisterLists[log], alone[log]) << "Data Log " << log + 1;
            EXPECT_EQ(form->DataLogSettings[log].RegisterListText, alone[log].join(u';') + u';');
        }
    }
}

// Each log as the meter holds it: its registers, the entries the window shows of them, and its
// sectors (where its sectors end: the sectors of the logs up to it).
struct HeldLog {
    uint16_t header;
    std::vector<uint16_t> list;
    QStringList entries;
    int sectors;
    int sectorEnd;
};

const HeldLog kLogs[3] = {
    {0x1300, {0x2024, 0x2025}, {QStringLiteral("2024: R1> Watt A (Incoming)")}, 4, 4},
    {0x13C0, {0x2000, 0x2001}, {QStringLiteral("2000: R1> Frequency (Incoming)")}, 7, 11},
    {0x1480, {0x2000, 0x2001, 0x2024, 0x2025},
     {QStringLiteral("2000: R1> Frequency (Incoming)"), QStringLiteral("2024: R1> Watt A (Incoming)")}, 9, 20},
};

class Selvar680LogPagesShown : public Selvar680PageReadsOrderPeer {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Selvar680PageReadsOrderPeer::SetUp());
        for (const HeldLog& log : kLogs) {
            slave->setHoldingRegisters(log.header, {uint16_t(log.list.size() << 8 | log.sectors), 15});
            // The words past the count: a list of before, which the meter keeps.
            std::vector<uint16_t> list = log.list;
            list.resize(117, 0x2002);
            slave->setHoldingRegisters(uint16_t(log.header + 2), list);
        }
        ASSERT_TRUE(WaitFor([&] { return form->PageQueue.isEmpty(); }));
    }

    void Show(int step, DataLogPagesShown::Read& read)
    {
        DataLogPagesShown::Show(*form->UIFrame, step, F::PageDataLog, F::PageDataLog1Settings, read);
    }

    // Every log whose list was read shows what the meter holds, counted by its header; a log whose
    // headers up to it were read has its sector end where the meter's sectors end: in the window
    // and in an export. A log not read shows nothing of the meter.
    void ExpectLogsAsHeld(const DataLogPagesShown::Read& read)
    {
        const std::array<bool, 3>& lists = read.lists;
        const std::array<bool, 3>& headers = read.headers;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logs.ini"));
        form->ExportSettings(path, false);
        IniFile file;
        ASSERT_TRUE(file.load(path));
        const QString section = Selvar680SectionName(Selvar680Section::Main);
        bool endsKnown = true;
        for (int log = 0; log < 3; ++log) {
            SCOPED_TRACE(QStringLiteral("Data Log %1").arg(log + 1).toStdString());
            const QString prefix = QStringLiteral("Log%1_").arg(log + 1);
            const bool listed = lists[log] && headers[log];
            const QString listText = listed ? kLogs[log].entries.join(u';') + u';' : QString();
            EXPECT_EQ(form->DataLogRegisterLists[log], listed ? kLogs[log].entries : QStringList());
            EXPECT_EQ(form->DataLogSettings[log].RegisterListText, listText);
            EXPECT_EQ(file.readString(section, prefix + QStringLiteral("DataLogSet")), listText);
            if (headers[log]) {
                EXPECT_EQ(form->DataLogSettings[log].Registers, QString::number(kLogs[log].list.size()));
                EXPECT_EQ(file.readString(section, prefix + QStringLiteral("Registers")),
                          QString::number(kLogs[log].list.size()));
            }
            endsKnown = endsKnown && headers[log];
            if (endsKnown) {
                EXPECT_EQ(form->DataLogSettings[log].SectorEnd, kLogs[log].sectorEnd);
                EXPECT_EQ(file.readString(section, prefix + QStringLiteral("TrackBar")),
                          QString::number(kLogs[log].sectorEnd));
            }
        }
    }
};

class Selvar680LogPagesShownRow : public Selvar680LogPagesShown,
                                  public ::testing::WithParamInterface<DataLogPagesShown::Row> {};

TEST_P(Selvar680LogPagesShownRow, EveryLogListsCountsAndSectorEndsAsTheMeterHoldsThem)
{
    const DataLogPagesShown::Row& row = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Rows, Selvar680LogPagesShownRow, ::testing::ValuesIn(DataLogPagesShown::Rows()),
                         DataLogPagesShown::RowName);

// A log's header given up after its tries while its list came: the list shows blank and goes
// into no export; the header read later (another log's page reads it) cuts the list that came.
TEST_F(Selvar680LogPagesShown, AHeaderGivenUpLeavesItsListBlankUntilItComes)
{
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
    EXPECT_FALSE(form->DataLogSettings[0].Record.Has(QStringLiteral("DataLogSet")));

    slave->clearBlockFaults();
    ASSERT_NO_FATAL_FAILURE(Show(2, read));
    ASSERT_TRUE(PageReadsAnswered());
    ExpectLogsAsHeld(read);
}

}  // namespace
