#include "series/selvar680/frmSelvar680.h"

#include "app/frmPModbus.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

enum class Tree { Readings, Settings };

// One node of the explorer trees and its page, in tree order; the page class of model index 1
// where it differs from model index 0.
struct PageRow {
    int pageIndex;
    Tree tree;
    std::initializer_list<const char*> path;
    const char* frameClass;
    const char* frameClassModel1;
};

const PageRow kPageRows[] = {
    {0, Tree::Readings, {"Real-Time Metering"}, "TFrameSv680_Base", "TFrameSv687_Base"},
    {1, Tree::Readings, {"DI and RO"}, "TFrameSv680_DIRO", nullptr},
    {2, Tree::Readings, {"Energy"}, "TFrameSv680_Energy", nullptr},
    {3, Tree::Readings, {"Demand"}, "TFrameSv680_Demand", "TFrameSv687_Demand"},
    {4, Tree::Readings, {"Harmonics"}, "TFrameSv687_Harmonious", nullptr},
    {5, Tree::Readings, {"SOE Log"}, "TFrameSv680_SOE", nullptr},
    {6, Tree::Readings, {"Alarm Log"}, "TFrameSv680_Alarm", nullptr},
    {7, Tree::Readings, {"System Event Log"}, "TFrameSv680_Event", nullptr},
    {8, Tree::Readings, {"Data Log"}, "TFrameSv680_DataLog", nullptr},
    {9, Tree::Readings, {"Device Information"}, "TFrameSv680_MeterInfo", nullptr},
    {10, Tree::Settings, {"Power Meter", "General"}, "TFrameSv680_BaseSetting", nullptr},
    {11, Tree::Settings, {"Power Meter", "User and CT"}, "TFrameSv680_UserAndCTSettings", nullptr},
    {12, Tree::Settings, {"Power Meter", "DI, RO and Event"}, "TFrameSv680_DIROandEventAlarmSettings", nullptr},
    {13, Tree::Settings, {"Power Meter", "Alarm"}, "TFrameSv680_AlarmSettings", nullptr},
    {14, Tree::Settings, {"Power Meter", "Net Module"}, "TFrameSv680_NetModuleSettings", nullptr},
    {15, Tree::Settings, {"Power Meter", "Net Module 2"}, "TFrameSv680_NetModuleSettings2", nullptr},
    {16, Tree::Settings, {"Power Meter", "Data Log 1"}, "TFrameSv680_DataLog1Settings", nullptr},
    {17, Tree::Settings, {"Power Meter", "Data Log 2"}, "TFrameSv680_DataLog2Settings", nullptr},
    {18, Tree::Settings, {"Power Meter", "Data Log 3"}, "TFrameSv680_DataLog3Settings", nullptr},
    {19, Tree::Settings, {"Power Meter", "TOU"}, "TFrameSv680_TOUSettings", nullptr},
    {20, Tree::Settings, {"Power Meter", "Ten Years Holiday"}, "TFrameSv680_TenYearHoliday", nullptr},
    {21, Tree::Settings, {"Pulse Input"}, "TFrameSv680_PulseInputSettings", nullptr},
};

const PageRow* RowOf(int pageIndex)
{
    for (const PageRow& row : kPageRows)
        if (row.pageIndex == pageIndex)
            return &row;
    return nullptr;
}

QString Step(const char* step) { return TFormSelvar680::tr(step); }

// Stands in for a page of the series until it is built: the page's caption.
QWidget* PlaceholderPage(const QString& caption, const QString& className)
{
    auto* page = new QWidget;
    page->setObjectName(className);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(caption, page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

} // namespace

TFormSelvar680::TFormSelvar680(TFormDeviceLogic* owner)
    : TFormDeviceUI(owner)
{
}

TFormSelvar680Form* TFormSelvar680::Selvar680Form() const { return qobject_cast<TFormSelvar680Form*>(Logic); }

void TFormSelvar680::BuildTrees()
{
    for (const PageRow& row : kPageRows) {
        QTreeWidget* tree = row.tree == Tree::Readings ? TreeViewData : TreeViewSettings;
        QTreeWidgetItem* parent = nullptr;
        for (const char* step : row.path) {
            const QString caption = Step(step);
            QTreeWidgetItem* found = nullptr;
            const int count = parent ? parent->childCount() : tree->topLevelItemCount();
            for (int i = 0; i < count && !found; ++i) {
                QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
                if (item->text(0) == caption)
                    found = item;
            }
            if (!found)
                found = parent ? new QTreeWidgetItem(parent, {caption}) : new QTreeWidgetItem(tree, {caption});
            parent = found;
        }
    }
}

void TFormSelvar680::SelectFirstPages()
{
    TFormDeviceUI::SelectFirstPages();
    // Every new frame identifies the meter again.
    if (Logic && Logic->Connection && Logic->Connection->IsPolling())
        Logic->PollingStarted();
}

int TFormSelvar680::PageOfNode(QTreeWidgetItem* node) const
{
    if (!node)
        return -1;
    const Tree tree = node->treeWidget() == TreeViewSettings ? Tree::Settings : Tree::Readings;
    QStringList captions;
    for (QTreeWidgetItem* n = node; n; n = n->parent())
        captions.prepend(n->text(0));
    for (const PageRow& row : kPageRows) {
        if (row.tree != tree || int(row.path.size()) != captions.size())
            continue;
        QStringList steps;
        for (const char* step : row.path)
            steps << Step(step);
        if (steps == captions)
            return row.pageIndex;
    }
    return -1;
}

QString TFormSelvar680::PagePath(int pageIndex)
{
    const PageRow* row = RowOf(pageIndex);
    if (!row)
        return {};
    QStringList steps;
    for (const char* step : row->path)
        steps << Step(step);
    return steps.join(QStringLiteral(" > "));
}

QString TFormSelvar680::PageClassName(int pageIndex, int modelIndex)
{
    const PageRow* row = RowOf(pageIndex);
    if (!row)
        return {};
    return QString::fromLatin1(modelIndex == 1 && row->frameClassModel1 ? row->frameClassModel1 : row->frameClass);
}

void TFormSelvar680::TreeViewDataChange(QTreeWidgetItem* node)
{
    const int pageIndex = PageOfNode(node);
    if (pageIndex >= 0)
        ShowNodePage(node, pageIndex);
}

void TFormSelvar680::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    const int pageIndex = PageOfNode(node);
    if (pageIndex >= 0)
        ShowNodePage(node, pageIndex);
}

QWidget* TFormSelvar680::CreatePage(int pageIndex)
{
    const PageRow* row = RowOf(pageIndex);
    if (!row)
        return nullptr;
    const int model = Logic ? Logic->ModelIndex : 0;
    return PlaceholderPage(Step(*(row->path.end() - 1)), PageClassName(pageIndex, model));
}
