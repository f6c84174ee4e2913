#include "series/dornix_vi/frmDornixVI.h"

#include "app/frmPModbus.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using F = TFormDornixVIForm;

enum class Tree { Readings, Settings };

// One node of the explorer trees and the page it opens, in tree order.
struct DornixVIPageRow {
    int index;
    Tree tree;
    const char* parent;  // "" for a top-level node
    const char* caption;
};

constexpr DornixVIPageRow kPageRows[] = {
    {F::PageRealTime, Tree::Readings, "", "Real-Time Metering"},
    {F::PageEnergy, Tree::Readings, "Energy", "Real-Time"},
    {F::PageCurrentMonthTOU, Tree::Readings, "Energy", "Current Month TOU"},
    {F::PagePriorMonthTOU, Tree::Readings, "Energy", "Prior Month TOU"},
    {F::PageTHD, Tree::Readings, "Harmonics", "THD"},
    {F::PageVoltageSpectrum, Tree::Readings, "Harmonics", "Voltage Spectrum"},
    {F::PageCurrentSpectrum, Tree::Readings, "Harmonics", "Current Spectrum"},
    {F::PageSequenceComponent, Tree::Readings, "", "Sequence Component"},
    {F::PagePhaseAngles, Tree::Readings, "", "Phase Angles"},
    {F::PageIOModules1, Tree::Readings, "", "I/O Modules *1"},
    {F::PageIOModules2, Tree::Readings, "", "I/O Modules *2"},
    {F::PageMaxMin, Tree::Readings, "", "Max and Min"},
    {F::PageSOELog, Tree::Readings, "", "SOE Log"},
    {F::PageAlarmLog, Tree::Readings, "", "Alarm Log"},
    {F::PageWaveformLog, Tree::Readings, "", "Waveform Log"},
    {F::PageEventLog, Tree::Readings, "", "Event Log"},
    {F::PageDataLog, Tree::Readings, "", "Data Log"},
    {F::PageSystemStatus, Tree::Readings, "", "System Status"},
    {F::PageDeviceInfo, Tree::Readings, "", "Device Information"},
    {F::PageGeneralSettings, Tree::Settings, "Power Meter", "General"},
    {F::PageIOModules1Settings, Tree::Settings, "Power Meter", "I/O Modules *1"},
    {F::PageIOModules2Settings, Tree::Settings, "Power Meter", "I/O Modules *2"},
    {F::PageAlarmSettings, Tree::Settings, "Power Meter", "Alarm"},
    {F::PageWaveformSettings, Tree::Settings, "Power Meter", "Waveform"},
    {F::PageNetModule, Tree::Settings, "Power Meter", "Net Module"},
    {F::PageNetModule2, Tree::Settings, "Power Meter", "Net Module 2"},
    {F::PageBACnetModule, Tree::Settings, "Power Meter", "BACnet Module"},
    {F::PageCustomRead, Tree::Settings, "Power Meter", "Custom Read"},
    {F::PageDataLog1Settings, Tree::Settings, "Power Meter", "Data Log 1"},
    {F::PageDataLog2Settings, Tree::Settings, "Power Meter", "Data Log 2"},
    {F::PageDataLog3Settings, Tree::Settings, "Power Meter", "Data Log 3"},
    {F::PageTOUSettings, Tree::Settings, "Power Meter", "TOU"},
    {F::PageHolidaySettings, Tree::Settings, "Power Meter", "Ten Years Holiday"},
    {F::PagePulseInput, Tree::Settings, "", "Pulse Input"},
    {F::PageAnalogInput, Tree::Settings, "", "Analog Input"},
};

// The nodes a model lacks, removed by substring (children go with their node).
struct Pruning {
    int model;
    std::initializer_list<const char*> readings;
    std::initializer_list<const char*> settings;
};

const Pruning kPrunings[] = {
    {0,
     {"Current Month TOU", "Prior Month TOU", "Waveform Log", "Event Log", "Data Log"},
     {"Waveform", "Data Log 1", "Data Log 2", "Data Log 3", "TOU", "Ten Years Holiday"}},
    {1, {"Current Month TOU", "Prior Month TOU", "Waveform Log", "Event Log"}, {"Waveform", "TOU", "Ten Years Holiday"}},
    {2, {"Waveform Log", "Event Log"}, {"Waveform"}},
    {3, {"Current Month TOU", "Prior Month TOU"}, {"TOU", "Ten Years Holiday"}},
};

// Stands in for a page of the series until it is built: the page's caption.
QWidget* PlaceholderPage(const QString& caption)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PlaceholderPage"));
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(caption, page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

}  // namespace

TFormDornixVI::TFormDornixVI(TFormDeviceLogic* owner)
    : TFormDeviceUI(owner)
{
}

TFormDornixVIForm* TFormDornixVI::DornixVIForm() const { return qobject_cast<TFormDornixVIForm*>(Logic); }

void TFormDornixVI::BuildTrees()
{
    for (const DornixVIPageRow& row : kPageRows) {
        QTreeWidget* tree = row.tree == Tree::Readings ? TreeViewData : TreeViewSettings;
        QTreeWidgetItem* parent = nullptr;
        const QString parentCaption = tr(row.parent);
        if (*row.parent) {
            for (int i = 0; i < tree->topLevelItemCount() && !parent; ++i)
                if (tree->topLevelItem(i)->text(0) == parentCaption)
                    parent = tree->topLevelItem(i);
            if (!parent)
                parent = new QTreeWidgetItem(tree, {parentCaption});
        }
        const QStringList caption{tr(row.caption)};
        if (parent)
            new QTreeWidgetItem(parent, caption);
        else
            new QTreeWidgetItem(tree, caption);
    }
    const int model = Logic ? Logic->ModelIndex : -1;
    for (const Pruning& pruning : kPrunings) {
        if (pruning.model != model)
            continue;
        for (const char* text : pruning.readings)
            DeleteTreeNodes(TreeViewData, tr(text), false);
        for (const char* text : pruning.settings)
            DeleteTreeNodes(TreeViewSettings, tr(text), false);
    }
}

void TFormDornixVI::SelectFirstPages()
{
    TFormDeviceUI::SelectFirstPages();
    if (Logic && Logic->Connection && Logic->Connection->IsPolling())
        Logic->PollingStarted();
}

int TFormDornixVI::PageOfNode(QTreeWidgetItem* node) const
{
    if (!node)
        return -1;
    const Tree tree = node->treeWidget() == TreeViewSettings ? Tree::Settings : Tree::Readings;
    const QString parent = node->parent() ? node->parent()->text(0) : QString();
    for (const DornixVIPageRow& row : kPageRows)
        if (row.tree == tree && node->text(0) == tr(row.caption) && parent == tr(row.parent))
            return row.index;
    return -1;
}

QString TFormDornixVI::PageCaption(int pageIndex)
{
    for (const DornixVIPageRow& row : kPageRows)
        if (row.index == pageIndex)
            return tr(row.caption);
    return {};
}

void TFormDornixVI::TreeViewDataChange(QTreeWidgetItem* node)
{
    const int index = PageOfNode(node);
    if (index >= 0)
        ShowNodePage(node, index);
}

void TFormDornixVI::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    const int index = PageOfNode(node);
    if (index >= 0)
        ShowNodePage(node, index);
}

QWidget* TFormDornixVI::CreatePage(int pageIndex)
{
    const QString caption = PageCaption(pageIndex);
    return caption.isEmpty() ? nullptr : PlaceholderPage(caption);
}
