#include "series/dornix_z/frmDornixZ.h"

#include "app/UserPrompt.h"
#include "app/frmPModbus.h"
#include "series/dornix_z/frmDornixZForm.h"
#include "series/dornix_z/frmDornixZPages.h"

#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cmath>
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
    QWidget* (*create)(TFormDornixZ* frame, int pageId);  // none: the page's caption only
};

template <class T>
QWidget* Make(TFormDornixZ* frame, int)
{
    return new T(frame);
}

QWidget* MakeGrid(TFormDornixZ* frame, int pageId) { return new TFrameQZ_ValueGrid(frame, pageId); }

const ZPageRow kPageRows[] = {
    {0, Tree::Readings, {"Real-Time Metering"}, "TFrameQZ_Base", Make<TFrameQZ_Base>},
    {1, Tree::Readings, {"Digital I/O"}, "TFrameQZ_DIDO", Make<TFrameQZ_DIDO>},
    {2, Tree::Readings, {"Demand"}, "TFrameQZ_Demand", Make<TFrameQZ_Demand>},
    {3, Tree::Readings, {"Harmonics", "THD"}, "TFrameQZ_THD_total", Make<TFrameQZ_THD_total>},
    {4, Tree::Readings, {"Harmonics", "Voltage Spectrum"}, "TFrameQZ_THD_V", Make<TFrameQZ_THD_V>},
    {5, Tree::Readings, {"Harmonics", "Current Spectrum"}, "TFrameQZ_THD_I", Make<TFrameQZ_THD_I>},
    {6, Tree::Readings, {"Sequence Component"}, "TFrameQZ_PhaseSequence", Make<TFrameQZ_PhaseSequence>},
    {7, Tree::Readings, {"Phase Angles"}, "TFrameQZ_PhaseAngle", Make<TFrameQZ_PhaseAngle>},
    {8, Tree::Readings, {"Energy", "Real-Time"}, "TFrameQZ_RTEnergy", MakeGrid},
    {9, Tree::Readings, {"Energy", "Current Month TOU"}, "TFrameQZ_MonthTimeEnergy", MakeGrid},
    {10, Tree::Readings, {"Energy", "Current Month TOU", "A"}, "TFrameQZ_MonthTimeEnergy_A", MakeGrid},
    {11, Tree::Readings, {"Energy", "Current Month TOU", "B"}, "TFrameQZ_MonthTimeEnergy_B", MakeGrid},
    {12, Tree::Readings, {"Energy", "Current Month TOU", "C"}, "TFrameQZ_MonthTimeEnergy_C", MakeGrid},
    {13, Tree::Readings, {"Energy", "Prior Month TOU*"}, "TFrameQZ_UltimoTimeEnergy", MakeGrid},
    {14, Tree::Readings, {"Energy", "Prior Month TOU*", "A"}, "TFrameQZ_UltimoTimeEnergy_A", MakeGrid},
    {15, Tree::Readings, {"Energy", "Prior Month TOU*", "B"}, "TFrameQZ_UltimoTimeEnergy_B", MakeGrid},
    {16, Tree::Readings, {"Energy", "Prior Month TOU*", "C"}, "TFrameQZ_UltimoTimeEnergy_C", MakeGrid},
    {17, Tree::Readings, {"Energy", "Cumulative TOU"}, "TFrameQZ_SumTimeEnergy", MakeGrid},
    {18, Tree::Readings, {"Energy", "Cumulative TOU", "A"}, "TFrameQZ_SumTimeEnergy_A", MakeGrid},
    {19, Tree::Readings, {"Energy", "Cumulative TOU", "B"}, "TFrameQZ_SumTimeEnergy_B", MakeGrid},
    {20, Tree::Readings, {"Energy", "Cumulative TOU", "C"}, "TFrameQZ_SumTimeEnergy_C", MakeGrid},
    {21, Tree::Readings, {"Energy", "Frozen Energy*", "Real-Time"}, "TFrameQZ_RTEnergyFreeze", MakeGrid},
    {22, Tree::Readings, {"Energy", "Frozen Energy*", "Current Month TOU"}, "TFrameQZ_MonthTimeEnergyFreeze", MakeGrid},
    {23, Tree::Readings, {"Energy", "Frozen Energy*", "Current Month TOU", "A"}, "TFrameQZ_MonthTimeEnergyFreeze_A", MakeGrid},
    {24, Tree::Readings, {"Energy", "Frozen Energy*", "Current Month TOU", "B"}, "TFrameQZ_MonthTimeEnergyFreeze_B", MakeGrid},
    {25, Tree::Readings, {"Energy", "Frozen Energy*", "Current Month TOU", "C"}, "TFrameQZ_MonthTimeEnergyFreeze_C", MakeGrid},
    {26, Tree::Readings, {"Energy", "Frozen Energy*", "Cumulative TOU"}, "TFrameQZ_SumTimeEnergyFreeze", MakeGrid},
    {27, Tree::Readings, {"Energy", "Frozen Energy*", "Cumulative TOU", "A"}, "TFrameQZ_SumTimeEnergyFreeze_A", MakeGrid},
    {28, Tree::Readings, {"Energy", "Frozen Energy*", "Cumulative TOU", "B"}, "TFrameQZ_SumTimeEnergyFreeze_B", MakeGrid},
    {29, Tree::Readings, {"Energy", "Frozen Energy*", "Cumulative TOU", "C"}, "TFrameQZ_SumTimeEnergyFreeze_C", MakeGrid},
    {30, Tree::Readings, {"Max and Min", "Current"}, "TFrameQZ_MaxMin", Make<TFrameQZ_MaxMin>},
    {31, Tree::Readings, {"Max and Min", "Prior*"}, "TFrameQZ_LastMaxMin", Make<TFrameQZ_LastMaxMin>},
    {32, Tree::Readings, {"Voltage Eligibility Ratio", "Daily"}, "TFrameQZ_DayVEligibility", MakeGrid},
    {33, Tree::Readings, {"Voltage Eligibility Ratio", "Monthly"}, "TFrameQZ_MonthVEligibility", MakeGrid},
    {34, Tree::Readings, {"Voltage Eligibility Ratio", "Yearly"}, "TFrameQZ_YearVEligibility", MakeGrid},
    {35, Tree::Readings, {"Voltage Eligibility Ratio", "Cumulative"}, "TFrameQZ_SumVEligibility", MakeGrid},
    {36, Tree::Readings, {"Voltage Eligibility Ratio", "Frozen*"}, "TFrameQZ_VEligibilityFreeze", MakeGrid},
    {37, Tree::Readings, {"SOE Log"}, "TFrameQZ_SOE", Make<TFrameQZ_SOE>},
    {38, Tree::Readings, {"Alarm Log"}, "TFrameQZ_Alarm", Make<TFrameQZ_Alarm>},
    {39, Tree::Readings, {"Waveform Log"}, "TFrameQZ_Wave", Make<TFrameQZ_Wave>},
    {40, Tree::Readings, {"Trending Log"}, "TFrameQZ_Trend", Make<TFrameQZ_Trend>},
    {41, Tree::Readings, {"System Status"}, "TFrameQZ_SystemStatus", Make<TFrameQZ_SystemStatus>},
    {42, Tree::Readings, {"Device Information"}, "TFrameQZ_MeterInfo", Make<TFrameQZ_MeterInfo>},
    {43, Tree::Settings, {"General"}, "TFrameQZ_BaseSettings", Make<TFrameQZ_BaseSettings>},
    {44, Tree::Settings, {"Digital I/O"}, "TFrameQZ_OutputSettings", Make<TFrameQZ_OutputSettings>},
    {45, Tree::Settings, {"Demand"}, "TFrameQZ_DemandSettings", Make<TFrameQZ_DemandSettings>},
    {46, Tree::Settings, {"Energy"}, "TFrameQZ_EnergySettings", Make<TFrameQZ_EnergySettings>},
    {47, Tree::Settings, {"TOU Schedules"}, "TFrameQZ_TimeEnergyZone", Make<TFrameQZ_TimeEnergyZone>},
    {48, Tree::Settings, {"Alarm*"}, "TFrameQZ_AlarmSettings", Make<TFrameQZ_AlarmSettings>},
    {49, Tree::Settings, {"Voltage Eligibility Ratio"}, "TFrameQZ_VEligibilitySettings", Make<TFrameQZ_VEligibilitySettings>},
    {50, Tree::Settings, {"Other"}, "TFrameQZ_OtherSettings", Make<TFrameQZ_OtherSettings>},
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

// Stands in for a page built with the logs of the series: the page's caption.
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

TFrameQZ_Page* TFormDornixZ::Page() const { return qobject_cast<TFrameQZ_Page*>(CurrentPage.data()); }

bool TFormDornixZ::IsPolling() const { return Logic && Logic->Connection && Logic->Connection->IsPolling(); }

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
    // Only the readings node is selected: a settings page made now would queue its reads.
    SelectFirstLeaf(TreeViewData, -1);
    if (IsPolling())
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

QWidget* TFormDornixZ::CreatePage(int pageId)
{
    const ZPageRow* row = RowOf(pageId);
    if (!row)
        return nullptr;
    // The logic form polls the page shown.
    if (TFormDornixZForm* form = DornixZForm())
        form->PageId = pageId;
    if (row->create)
        return row->create(this, pageId);
    const QStringList steps = PagePath(pageId).split(QStringLiteral(" > "));
    return PlaceholderPage(steps.last(), PageClassName(pageId));
}

void TFormDornixZ::PageCreated()
{
    // The charts' texts follow the page's font once the text size has been applied.
    if (auto* spectrum = qobject_cast<TFrameQZ_Spectrum*>(Page()))
        spectrum->SetChartFontSizes();
    // Also called when the connection's settings were applied: the password controls follow.
    if (auto* general = qobject_cast<TFrameQZ_BaseSettings*>(Page()))
        general->ApplyConnectionType();
    TFormDeviceUI::PageCreated();
}

void TFormDornixZ::UpdateCommState()
{
    if (TFrameQZ_Page* page = Page())
        page->SetCommandsEnabled(IsPolling());
    ApplyLineToLineWiring();
}

void TFormDornixZ::ApplyLineToLineWiring()
{
    const TFormDornixZForm* form = DornixZForm();
    if (TFrameQZ_Page* page = Page())
        page->ApplyWiring(form && form->Wiring2LL);
}

void TFormDornixZ::ReportRetrievalFailure()
{
    TFormDornixZForm* form = DornixZForm();
    if (!form || form->RequestFailed || !form->PageQueue.isEmpty())
        return;
    QStringList failures;
    if (form->WaveRetrievalCount > 0) {
        form->WaveRetrievalCount = 0;
        failures << tr("Failed to retrieve Waveform Log");
    }
    if (form->TrendRetrievalCount > 0) {
        form->TrendRetrievalCount = 0;
        failures << tr("Failed to retrieve Trending Log");
    }
    if (failures.isEmpty())
        return;
    // The read buttons come back with the page's controls.
    UpdateCommState();
    // Shown after the query has ended, so the query loop is never re-entered.
    QMetaObject::invokeMethod(
        this,
        [failures] {
            for (const QString& text : failures)
                Prompt().error(text);
        },
        Qt::QueuedConnection);
}

void TFormDornixZ::CoilsResponse(uint16_t, const QList<bool>& states)
{
    if (TFrameQZ_Page* page = Page())
        page->ShowCoils(states);
}

void TFormDornixZ::InputsResponse(uint16_t, const QList<bool>& states)
{
    if (TFrameQZ_Page* page = Page())
        page->ShowInputs(states);
}

void TFormDornixZ::ModelToPage()
{
    TFormDeviceUI::ModelToPage();
    if (TFrameQZ_Page* page = Page())
        page->UpdateFromModel();
}

void TFormDornixZ::PageToModel()
{
    TFormDeviceUI::PageToModel();
    if (TFrameQZ_Page* page = Page())
        page->StoreToModel();
}

void TFormDornixZ::SelectSettingsPath(const QString& caption)
{
    if (caption.isEmpty())
        return;
    if (QTreeWidgetItem* node = FindSettingsNode(caption))
        TFormDeviceUI::SelectSettingsPath(NodePath(node));
}

QTreeWidgetItem* TFormDornixZ::FindSettingsNode(const QString& caption) const
{
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(TreeViewSettings); *it; ++it)
        if ((*it)->text(0).startsWith(caption))
            found = *it;
    return found;
}

// --- radio pairs -------------------------------------------------------------------------------

int TFormDornixZ::GetRadioPair(const QRadioButton* first, const QRadioButton* second)
{
    if (first->isChecked())
        return 0;
    return second->isChecked() ? 1 : -1;
}

void TFormDornixZ::SetRadioPair(int value, QRadioButton* first, QRadioButton* second)
{
    if (value < 0)
        return;
    (value == 0 ? first : second)->setChecked(true);
}

// --- phasors -----------------------------------------------------------------------------------

namespace {

QPoint PolarPoint(double x, double y, double angle, double length)
{
    const double a = angle * M_PI / 180.0;
    return {int(std::lround(x + length * std::cos(a))), int(std::lround(y - length * std::sin(a)))};
}

} // namespace

double TFormDornixZ::VectorLength(double x, double y) { return std::sqrt(x * x + y * y); }

void TFormDornixZ::DrawPhasorArrow(QPainter& canvas, int x, int y, bool inward, double length, double halfAngle,
                                   double angle)
{
    const double d = inward ? angle : angle + 180.0;
    const QPoint corners[3] = {QPoint(x, y), PolarPoint(x, y, d + halfAngle, length),
                               PolarPoint(x, y, d - halfAngle, length)};
    canvas.drawPolygon(corners, 3);
}

TFormDornixZ::PhasorGeometry TFormDornixZ::PhasorLayout(int x0, int y0, double angle, double length, bool atCentre,
                                                        QSize labelSize)
{
    PhasorGeometry g;
    while (angle < 0)
        angle += 360;
    while (angle >= 360)
        angle -= 360;
    g.angle = angle;
    const double a = angle * M_PI / 180.0;
    g.tip = QPoint(x0 + int(std::lround(std::cos(a) * length)), y0 - int(std::lround(std::sin(a) * length)));
    g.head = atCentre ? QPoint(x0, y0) : g.tip;
    g.headLength = length > 10 ? 8 : 4;
    const int w = labelSize.width();
    const int h = labelSize.height();
    const QPoint p = g.head;
    QPoint topLeft;
    if (angle >= 45 && angle <= 135)
        topLeft = QPoint(p.x() - w / 2, p.y() - h - 3);
    else if (angle > 135 && angle < 225)
        topLeft = QPoint(p.x() - w - 3, p.y() - h / 2);
    else if (angle >= 225 && angle <= 315)
        topLeft = QPoint(p.x() - w / 2, p.y() + 3);
    else
        topLeft = QPoint(p.x() + 3, p.y() - h / 2);
    g.labelBox = QRect(topLeft, labelSize);
    return g;
}

void TFormDornixZ::DrawPhasor(QPainter& canvas, int x0, int y0, double angle, double length, bool atCentre,
                              const QString& label)
{
    const QSize extent = canvas.fontMetrics().size(Qt::TextSingleLine, label);
    const PhasorGeometry g = PhasorLayout(x0, y0, angle, length, atCentre, extent);
    canvas.drawLine(QPoint(x0, y0), g.tip);
    DrawPhasorArrow(canvas, g.head.x(), g.head.y(), atCentre, g.headLength, 15, g.angle);
    if (label.isEmpty())
        return;
    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    canvas.drawText(g.labelBox, Qt::AlignLeft | Qt::AlignTop, label);
    canvas.restore();
}
