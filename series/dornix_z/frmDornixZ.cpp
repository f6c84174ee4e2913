#include "series/dornix_z/frmDornixZ.h"

#include "app/frmPModbus.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

enum class Tree { Readings, Settings };

// One node of the explorer trees and its page, in tree order. A path step ending in "*" also
// matches a caption that begins with it (headings that show the end time of their period).
struct ZPageRow {
    int pageId;
    Tree tree;
    std::initializer_list<const char*> path;
    const char* frameClass;
};

const ZPageRow kPageRows[] = {
    {0, Tree::Readings, {"Real-Time Metering"}, "TFrameQZ_Base"},
    {1, Tree::Readings, {"Digital I/O"}, "TFrameQZ_DIDO"},
    {2, Tree::Readings, {"Demand"}, "TFrameQZ_Demand"},
    {3, Tree::Readings, {"Harmonics", "THD"}, "TFrameQZ_THD_total"},
    {4, Tree::Readings, {"Harmonics", "Voltage Spectrum"}, "TFrameQZ_THD_V"},
    {5, Tree::Readings, {"Harmonics", "Current Spectrum"}, "TFrameQZ_THD_I"},
    {6, Tree::Readings, {"Sequence Component"}, "TFrameQZ_PhaseSequence"},
    {7, Tree::Readings, {"Phase Angles"}, "TFrameQZ_PhaseAngle"},
    {8, Tree::Readings, {"Energy", "Real-Time"}, "TFrameQZ_RTEnergy"},
    {9, Tree::Readings, {"Energy", "Current Month TOU"}, "TFrameQZ_MonthTimeEnergy"},
    {10, Tree::Readings, {"Energy", "Current Month TOU", "A"}, "TFrameQZ_MonthTimeEnergy_A"},
    {11, Tree::Readings, {"Energy", "Current Month TOU", "B"}, "TFrameQZ_MonthTimeEnergy_B"},
    {12, Tree::Readings, {"Energy", "Current Month TOU", "C"}, "TFrameQZ_MonthTimeEnergy_C"},
    {13, Tree::Readings, {"Energy", "Prior Month TOU*"}, "TFrameQZ_UltimoTimeEnergy"},
    {14, Tree::Readings, {"Energy", "Prior Month TOU*", "A"}, "TFrameQZ_UltimoTimeEnergy_A"},
    {15, Tree::Readings, {"Energy", "Prior Month TOU*", "B"}, "TFrameQZ_UltimoTimeEnergy_B"},
    {16, Tree::Readings, {"Energy", "Prior Month TOU*", "C"}, "TFrameQZ_UltimoTimeEnergy_C"},
    {17, Tree::Readings, {"Energy", "Cumulative TOU"}, "TFrameQZ_SumTimeEnergy"},
    {18, Tree::Readings, {"Energy", "Cumulative TOU", "A"}, "TFrameQZ_SumTimeEnergy_A"},
    {19, Tree::Readings, {"Energy", "Cumulative TOU", "B"}, "TFrameQZ_SumTimeEnergy_B"},
    {20, Tree::Readings, {"Energy", "Cumulative TOU", "C"}, "TFrameQZ_SumTimeEnergy_C"},
    {21, Tree::Readings, {"Energy", "Frozen Energy*", "Real-Time"}, "TFrameQZ_RTEnergyFreeze"},
    {22, Tree::Readings, {"Energy", "Frozen Energy*", "Current Month TOU"}, "TFrameQZ_MonthTimeEnergyFreeze"},
    {23, Tree::Readings, {"Energy", "Frozen Energy*", "Current Month TOU", "A"}, "TFrameQZ_MonthTimeEnergyFreeze_A"},
    {24, Tree::Readings, {"Energy", "Frozen Energy*", "Current Month TOU", "B"}, "TFrameQZ_MonthTimeEnergyFreeze_B"},
    {25, Tree::Readings, {"Energy", "Frozen Energy*", "Current Month TOU", "C"}, "TFrameQZ_MonthTimeEnergyFreeze_C"},
    {26, Tree::Readings, {"Energy", "Frozen Energy*", "Cumulative TOU"}, "TFrameQZ_SumTimeEnergyFreeze"},
    {27, Tree::Readings, {"Energy", "Frozen Energy*", "Cumulative TOU", "A"}, "TFrameQZ_SumTimeEnergyFreeze_A"},
    {28, Tree::Readings, {"Energy", "Frozen Energy*", "Cumulative TOU", "B"}, "TFrameQZ_SumTimeEnergyFreeze_B"},
    {29, Tree::Readings, {"Energy", "Frozen Energy*", "Cumulative TOU", "C"}, "TFrameQZ_SumTimeEnergyFreeze_C"},
    {30, Tree::Readings, {"Max and Min", "Current"}, "TFrameQZ_MaxMin"},
    {31, Tree::Readings, {"Max and Min", "Prior*"}, "TFrameQZ_LastMaxMin"},
    {32, Tree::Readings, {"Voltage Eligibility Ratio", "Daily"}, "TFrameQZ_DayVEligibility"},
    {33, Tree::Readings, {"Voltage Eligibility Ratio", "Monthly"}, "TFrameQZ_MonthVEligibility"},
    {34, Tree::Readings, {"Voltage Eligibility Ratio", "Yearly"}, "TFrameQZ_YearVEligibility"},
    {35, Tree::Readings, {"Voltage Eligibility Ratio", "Cumulative"}, "TFrameQZ_SumVEligibility"},
    {36, Tree::Readings, {"Voltage Eligibility Ratio", "Frozen*"}, "TFrameQZ_VEligibilityFreeze"},
    {37, Tree::Readings, {"SOE Log"}, "TFrameQZ_SOE"},
    {38, Tree::Readings, {"Alarm Log"}, "TFrameQZ_Alarm"},
    {39, Tree::Readings, {"Waveform Log"}, "TFrameQZ_Wave"},
    {40, Tree::Readings, {"Trending Log"}, "TFrameQZ_Trend"},
    {41, Tree::Readings, {"System Status"}, "TFrameQZ_SystemStatus"},
    {42, Tree::Readings, {"Device Information"}, "TFrameQZ_MeterInfo"},
    {43, Tree::Settings, {"General"}, "TFrameQZ_BaseSettings"},
    {44, Tree::Settings, {"Digital I/O"}, "TFrameQZ_OutputSettings"},
    {45, Tree::Settings, {"Demand"}, "TFrameQZ_DemandSettings"},
    {46, Tree::Settings, {"Energy"}, "TFrameQZ_EnergySettings"},
    {47, Tree::Settings, {"TOU Schedules"}, "TFrameQZ_TimeEnergyZone"},
    {48, Tree::Settings, {"Alarm*"}, "TFrameQZ_AlarmSettings"},
    {49, Tree::Settings, {"Voltage Eligibility Ratio"}, "TFrameQZ_VEligibilitySettings"},
    {50, Tree::Settings, {"Other"}, "TFrameQZ_OtherSettings"},
};

// The nodes a model lacks, removed by case-sensitive substring (children go with their node).
struct Pruning {
    int model;
    std::initializer_list<const char*> readings;
    std::initializer_list<const char*> settings;
};

const Pruning kPrunings[] = {
    {1,
     {"Harmonics", "Sequence Component", "Phase Angles", "Max and Min", "Voltage Eligibility Ratio", "SOE Log",
      "Alarm Log", "Waveform Log", "Trending Log"},
     {"Alarm", "Voltage Eligibility Ratio", "Other"}},
    {2, {"TOU", "Frozen Energy", "SOE Log", "Waveform Log", "Trending Log"}, {"TOU Schedules"}},
    {3, {"Spectrum", "TOU", "Frozen Energy", "Voltage Eligibility Ratio"}, {"TOU Schedules", "Voltage Eligibility Ratio"}},
};

QString Step(const char* step)
{
    QString s = QString::fromLatin1(step);
    if (s.endsWith(u'*'))
        s.chop(1);
    return TFormDornixZ::tr(s.toLatin1().constData());
}

bool StepMatches(const char* step, const QString& caption)
{
    const bool prefix = QByteArray(step).endsWith('*');
    const QString text = Step(step);
    return prefix ? caption.startsWith(text) : caption == text;
}

const ZPageRow* RowOf(int pageId)
{
    for (const ZPageRow& row : kPageRows)
        if (row.pageId == pageId)
            return &row;
    return nullptr;
}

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

TFormDornixZ::TFormDornixZ(TFormDeviceLogic* owner)
    : TFormDeviceUI(owner)
{
}

TFormDornixZForm* TFormDornixZ::DornixZForm() const { return qobject_cast<TFormDornixZForm*>(Logic); }

void TFormDornixZ::BuildTrees()
{
    for (const ZPageRow& row : kPageRows) {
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
    const TFormDornixZForm* form = DornixZForm();
    const int model = form ? form->ModelNumber : 4;
    for (const Pruning& pruning : kPrunings) {
        if (pruning.model != model)
            continue;
        for (const char* text : pruning.readings)
            DeleteTreeNodes(TreeViewData, tr(text), false);
        for (const char* text : pruning.settings)
            DeleteTreeNodes(TreeViewSettings, tr(text), false);
    }
}

void TFormDornixZ::SelectFirstPages()
{
    // A new frame starts on the first readings page; the phase nodes of TOU start hidden.
    if (TFormDornixZForm* form = DornixZForm())
        form->PageId = 0;
    for (QTreeWidgetItemIterator it(TreeViewData); *it; ++it)
        if ((*it)->text(0).contains(tr("TOU")))
            (*it)->setExpanded(false);
    TFormDeviceUI::SelectFirstPages();
    if (Logic && Logic->Connection && Logic->Connection->IsPolling())
        Logic->PollingStarted();
}

int TFormDornixZ::PageOfNode(QTreeWidgetItem* node) const
{
    if (!node)
        return -1;
    const Tree tree = node->treeWidget() == TreeViewSettings ? Tree::Settings : Tree::Readings;
    QStringList captions;
    for (QTreeWidgetItem* n = node; n; n = n->parent())
        captions.prepend(n->text(0));
    for (const ZPageRow& row : kPageRows) {
        if (row.tree != tree || int(row.path.size()) != captions.size())
            continue;
        bool match = true;
        int i = 0;
        for (const char* step : row.path)
            match = match && StepMatches(step, captions[i++]);
        if (match)
            return row.pageId;
    }
    return -1;
}

QString TFormDornixZ::PagePath(int pageId)
{
    const ZPageRow* row = RowOf(pageId);
    if (!row)
        return {};
    QStringList steps;
    for (const char* step : row->path)
        steps << Step(step);
    return steps.join(QStringLiteral(" > "));
}

QString TFormDornixZ::PageClassName(int pageId)
{
    const ZPageRow* row = RowOf(pageId);
    return row ? QString::fromLatin1(row->frameClass) : QString();
}

void TFormDornixZ::TreeViewDataChange(QTreeWidgetItem* node)
{
    const int pageId = PageOfNode(node);
    if (pageId >= 0)
        ShowNodePage(node, pageId);
}

void TFormDornixZ::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    const int pageId = PageOfNode(node);
    if (pageId >= 0)
        ShowNodePage(node, pageId);
}

QWidget* TFormDornixZ::CreatePage(int pageId)
{
    const ZPageRow* row = RowOf(pageId);
    if (!row)
        return nullptr;
    // The logic form polls the page shown.
    if (TFormDornixZForm* form = DornixZForm())
        form->PageId = pageId;
    const QStringList steps = PagePath(pageId).split(QStringLiteral(" > "));
    return PlaceholderPage(steps.last(), PageClassName(pageId));
}
