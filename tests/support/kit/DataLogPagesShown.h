#pragma once

#include "device/frmDeviceUI.h"

#include <QList>
#include <QString>
#include <QTreeWidget>

#include <array>
#include <cctype>
#include <string>

#include <gtest/gtest.h>

// The data-log pages of a window whose meter keeps three on-board logs (Dornix VI, Selvar 680),
// shown one after another as a user does: a log's settings page by the tree, the arrow keys'
// steps down and up the tree, the readings "Data Log" page. Each settings page reads the headers
// of the logs up to its own and its own register list; the readings page reads every header and
// list.
namespace DataLogPagesShown {

// Steps of a row other than a log's settings page (1, 2, 3).
constexpr int kDown = 10, kUp = 11, kReadings = 12;

struct Row {
    const char* name;
    QList<int> before;  // pages shown, their reads answered, before the row's
    QList<int> shown;   // pages shown in one go: nothing of the queue goes out in between
};

inline const QList<Row>& Rows()
{
    static const QList<Row> rows = {
        {"Data Log 1, then 2", {}, {1, 2}},
        {"Data Log 1, then 3", {}, {1, 3}},
        {"Data Log 1, 2 and 3 by the arrow keys", {}, {1, kDown, kDown}},
        {"Data Log 2, then 1", {}, {2, 1}},
        {"Data Log 3, then 1", {}, {3, 1}},
        {"Data Log 3, 2 and 1 by the arrow keys", {}, {3, kUp, kUp}},
        {"the readings Data Log page, then Data Log 1 and 2", {}, {kReadings, 1, 2}},
        {"the readings Data Log page, then Data Log 3, then 1", {}, {kReadings, 3, 1}},
        {"Data Log 2, then the readings Data Log page", {}, {2, kReadings}},
        {"Data Log 3 read, then Data Log 1 and 2", {3}, {1, 2}},
        {"Data Log 3 read, then Data Log 1, 2 and 3 by the arrow keys", {3}, {1, kDown, kDown}},
    };
    return rows;
}

inline std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name;
    for (const char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

// What the pages shown read: each log's register list, the headers.
struct Read {
    std::array<bool, 3> lists{};
    std::array<bool, 3> headers{};
};

// Shows the step's page in frame, whose readings "Data Log" page is readingsPage and whose
// settings pages of logs 1-3 follow firstLogPage, and notes what it reads.
inline void Show(TFormDeviceUI& frame, int step, int readingsPage, int firstLogPage, Read& read)
{
    if (step == kReadings) {
        frame.PageControlIndex->setCurrentWidget(frame.TabSheetDataView);
        frame.TreeViewData->setCurrentItem(
            frame.TreeViewData->findItems(QStringLiteral("Data Log"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
        ASSERT_EQ(frame.PageIndex, readingsPage);
        read.lists.fill(true);
        read.headers.fill(true);
        return;
    }
    QTreeWidget* tree = frame.TreeViewSettings;
    frame.PageControlIndex->setCurrentWidget(frame.TabSheetParaSet);
    if (step == kDown || step == kUp)
        tree->setCurrentItem(step == kDown ? tree->itemBelow(tree->currentItem()) : tree->itemAbove(tree->currentItem()));
    else
        tree->setCurrentItem(TFormDeviceUI::FindNodeByPath(tree, QStringLiteral("Power Meter > Data Log %1").arg(step)));
    const int log = frame.PageIndex - firstLogPage;
    ASSERT_TRUE(log >= 0 && log < 3) << "page " << frame.PageIndex;
    read.lists[size_t(log)] = true;
    for (int k = 0; k <= log; ++k)
        read.headers[size_t(k)] = true;
}

}  // namespace DataLogPagesShown
