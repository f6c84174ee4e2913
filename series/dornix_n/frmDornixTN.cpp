#include "series/dornix_n/frmDornixTN.h"

#include "series/dornix_n/frmDornixTNForm.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

using F = TFormDornixTNForm;

enum class Tree { Readings, Settings };

// A condition on the model index and the firmware generation; nullptr always holds.
using Presence = bool (*)(int model, F::Generation generation);

bool ModelTN(int model, F::Generation) { return model == 2; }
bool MovedMap(int, F::Generation generation) { return generation == F::GenerationNew; }

// One node of the explorer trees and its page, in tree order.
struct PageRow {
    int page;
    Tree tree;
    std::initializer_list<const char*> path;
    Presence present;
};

const PageRow kPageRows[] = {
    {F::PageRealTime, Tree::Readings, {"Real-Time Metering"}, nullptr},
    {F::PageDigitalIO, Tree::Readings, {"Digital I/O"}, nullptr},
    {F::PageEnergy, Tree::Readings, {"Energy", "Real-Time"}, nullptr},
    {F::PageCurrentMonthTOU, Tree::Readings, {"Energy", "Current Month TOU"}, ModelTN},
    {F::PagePriorMonthTOU, Tree::Readings, {"Energy", "Prior Month TOU"}, ModelTN},
    {F::PageEnergyTHD, Tree::Readings, {"Energy and Harmonics"},
     [](int model, F::Generation g) { return model <= 1 && g == F::GenerationOld; }},
    {F::PageTHD, Tree::Readings, {"Harmonics", "THD"}, MovedMap},
    {F::PageVoltageSpectrum, Tree::Readings, {"Harmonics", "Voltage Spectrum"}, nullptr},
    {F::PageCurrentSpectrum, Tree::Readings, {"Harmonics", "Current Spectrum"}, nullptr},
    {F::PageMaximumDemand, Tree::Readings, {"Maximum Demand"}, MovedMap},
    {F::PageSequenceComponent, Tree::Readings, {"Sequence Component"}, MovedMap},
    {F::PagePhaseAngles, Tree::Readings, {"Phase Angles"}, MovedMap},
    {F::PageMaxMin, Tree::Readings, {"Max and Min"}, nullptr},
    {F::PageSOELog, Tree::Readings, {"SOE Log"}, nullptr},
    {F::PageAlarmLog, Tree::Readings, {"Alarm Log"}, MovedMap},
    {F::PagePQEventLog, Tree::Readings, {"PQ Event Log"}, MovedMap},
    {F::PageDeviceInfo, Tree::Readings, {"Device Information"}, nullptr},
    {F::PageGeneralSettings, Tree::Settings, {"General"}, nullptr},
    {F::PageIOSettings, Tree::Settings, {"Digital I/O"},
     [](int model, F::Generation g) { return model == 1 || model == 2 || (model == 0 && g == F::GenerationNew); }},
    {F::PageTOUSettings, Tree::Settings, {"TOU"}, ModelTN},
    {F::PageTOUHolidaySettings, Tree::Settings, {"TOU Holiday"}, ModelTN},
    {F::PagePulseInput, Tree::Settings, {"Pulse Input"}, nullptr},
    {F::PageNetModule, Tree::Settings, {"Net Module"},
     [](int model, F::Generation g) { return g == F::GenerationNew || (g == F::GenerationMid && model != 3); }},
    {F::PageNetModule2, Tree::Settings, {"Net Module 2"},
     [](int model, F::Generation g) { return g == F::GenerationNew || (g == F::GenerationMid && model != 3); }},
};

const PageRow* RowOf(int page)
{
    for (const PageRow& row : kPageRows)
        if (row.page == page)
            return &row;
    return nullptr;
}

// Stands in for a page of the series until it is built: the page's caption.
QWidget* PlaceholderPage(const QString& caption)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(caption, page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

} // namespace

TFormDornixTN::TFormDornixTN(TFormDeviceLogic* owner)
    : TFormDeviceUI(owner)
{
}

TFormDornixTNForm* TFormDornixTN::DornixTNForm() const { return qobject_cast<TFormDornixTNForm*>(Logic); }

void TFormDornixTN::BuildTrees()
{
    const TFormDornixTNForm* form = DornixTNForm();
    const int model = form ? form->ModelIndex : 0;
    const F::Generation generation = form ? form->FirmwareGeneration() : F::GenerationOld;
    for (const PageRow& row : kPageRows) {
        if (row.present && !row.present(model, generation))
            continue;
        QTreeWidget* tree = row.tree == Tree::Readings ? TreeViewData : TreeViewSettings;
        QTreeWidgetItem* parent = nullptr;
        for (const char* step : row.path) {
            const QString caption = tr(step);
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

int TFormDornixTN::PageOfNode(QTreeWidgetItem* node) const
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
        bool match = true;
        int i = 0;
        for (const char* step : row.path)
            match = match && tr(step) == captions[i++];
        if (match)
            return row.page;
    }
    // "Energy" shows the real-time energy too.
    if (tree == Tree::Readings && captions == QStringList{tr("Energy")})
        return F::PageEnergy;
    return -1;
}

QString TFormDornixTN::PageCaption(int pageIndex)
{
    const PageRow* row = RowOf(pageIndex);
    return row ? tr(*(row->path.end() - 1)) : QString();
}

void TFormDornixTN::TreeViewDataChange(QTreeWidgetItem* node)
{
    const int page = PageOfNode(node);
    if (page >= 0)
        ShowNodePage(node, page);
}

void TFormDornixTN::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    const int page = PageOfNode(node);
    if (page >= 0)
        ShowNodePage(node, page);
}

QWidget* TFormDornixTN::CreatePage(int pageIndex)
{
    const QString caption = PageCaption(pageIndex);
    return caption.isEmpty() ? nullptr : PlaceholderPage(caption);
}
