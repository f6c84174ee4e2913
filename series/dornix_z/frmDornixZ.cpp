/*
 * Builds the explorer trees and pages of one meter series and shows the meter's register replies
 * on them. A single page table drives the node tree, the lookup from node to page and the creation
 * of the page widget, so navigation and creation agree on the page ids. Creating a page stores its
 * id in the logic form, which polls for it; replies come back through RegistersResponse, which
 * checks the block length and passes the values to tree headings, settings pages, lists and the
 * shown page. The list fillers decode fixed-size records into rows and do nothing when their page
 * is not the one shown. The remaining methods follow the connection state, report failed log
 * retrievals, find settings nodes by caption, and handle radio pairs and phasors.
 */
#include "series/dornix_z/frmDornixZ.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/PhasorDrawing.h"
#include "device/SeriesFrameDefinitions.h"
#include "device/SettingsControls.h"
#include "device/frmPModbus.h"
#include "series/dornix_z/frmDornixZForm.h"
#include "series/dornix_z/frmQZ_AlarmSettings.h"
#include "series/dornix_z/frmQZ_Base.h"
#include "series/dornix_z/frmQZ_BaseSettings.h"
#include "series/dornix_z/frmQZ_DIDO.h"
#include "series/dornix_z/frmQZ_Demand.h"
#include "series/dornix_z/frmQZ_Harmonics.h"
#include "series/dornix_z/frmQZ_ListPage.h"
#include "series/dornix_z/frmQZ_MeterInfo.h"
#include "series/dornix_z/frmQZ_PhaseAngle.h"
#include "series/dornix_z/frmQZ_PhaseSequence.h"
#include "series/dornix_z/frmQZ_SettingsPage.h"
#include "series/dornix_z/frmQZ_SystemStatus.h"
#include "series/dornix_z/frmQZ_THD_total.h"
#include "series/dornix_z/frmQZ_Trend.h"
#include "series/dornix_z/frmQZ_ValueGrid.h"
#include "series/dornix_z/frmQZ_Wave.h"

#include <QHash>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cmath>
#include <initializer_list>

// Explicit instantiation: the template's members for this page type are generated in this
// translation unit, so their definitions must be visible above this line.
template class TSeriesFrame<TFrameQZ_Page>;

namespace {

// One node of the explorer trees and its page, in tree order. A path step ending in "*" also
// matches a caption that begins with it (headings that show the end time of their period).
struct ZPageRow {
    // The page id. The reply code below uses the same ids as plain numbers (30, 31, 37, 38 and
    // 39), so renumbering a row means changing those places too.
    int index;
    ExplorerTree tree;
    // The captions from the top of the tree down to the node. An initializer_list does not own its
    // elements; these stay valid because the rows are static constants initialised in place, and a
    // row built inside a function would not keep them.
    std::initializer_list<const char*> path;
    // The name PageClassName reports. It is plain text that the compiler does not compare with the
    // create column.
    const char* frameClass;
    QWidget* (*create)(TFormDornixZ* frame, int pageId);
};

// For classes that serve a single page: the page id is dropped because the class already implies
// it.
template <class T>
QWidget* Make(TFormDornixZ* frame, int)
{
    return new T(frame);
}

// The grid pages share one widget class, so here the id is passed on to tell which page's content
// the grid shows.
QWidget* MakeGrid(TFormDornixZ* frame, int pageId) { return new TFrameQZ_ValueGrid(frame, pageId); }

// The same caption may occur in both trees ("Demand" is page 2 among the readings and page 45
// among the settings), so the tree column is part of the match. "Harmonics" and "Energy" of the
// readings appear as path steps without a row of their own, while "Current Month TOU" is both a
// page (9) and the parent of pages 10 to 12. The starred steps still match after ShowPeriodHeading
// has added a time to the caption.
const ZPageRow kPageRows[] = {
    {0, ExplorerTree::Readings, {"Real-Time Metering"}, "TFrameQZ_Base", Make<TFrameQZ_Base>},
    {1, ExplorerTree::Readings, {"Digital I/O"}, "TFrameQZ_DIDO", Make<TFrameQZ_DIDO>},
    {2, ExplorerTree::Readings, {"Demand"}, "TFrameQZ_Demand", Make<TFrameQZ_Demand>},
    {3, ExplorerTree::Readings, {"Harmonics", "THD"}, "TFrameQZ_THD_total", Make<TFrameQZ_THD_total>},
    {4, ExplorerTree::Readings, {"Harmonics", "Voltage Spectrum"}, "TFrameQZ_THD_V", Make<TFrameQZ_THD_V>},
    {5, ExplorerTree::Readings, {"Harmonics", "Current Spectrum"}, "TFrameQZ_THD_I", Make<TFrameQZ_THD_I>},
    {6, ExplorerTree::Readings, {"Sequence Component"}, "TFrameQZ_PhaseSequence", Make<TFrameQZ_PhaseSequence>},
    {7, ExplorerTree::Readings, {"Phase Angles"}, "TFrameQZ_PhaseAngle", Make<TFrameQZ_PhaseAngle>},
    {8, ExplorerTree::Readings, {"Energy", "Real-Time"}, "TFrameQZ_RTEnergy", MakeGrid},
    {9, ExplorerTree::Readings, {"Energy", "Current Month TOU"}, "TFrameQZ_MonthTimeEnergy", MakeGrid},
    {10, ExplorerTree::Readings, {"Energy", "Current Month TOU", "A"}, "TFrameQZ_MonthTimeEnergy_A", MakeGrid},
    {11, ExplorerTree::Readings, {"Energy", "Current Month TOU", "B"}, "TFrameQZ_MonthTimeEnergy_B", MakeGrid},
    {12, ExplorerTree::Readings, {"Energy", "Current Month TOU", "C"}, "TFrameQZ_MonthTimeEnergy_C", MakeGrid},
    {13, ExplorerTree::Readings, {"Energy", "Prior Month TOU*"}, "TFrameQZ_UltimoTimeEnergy", MakeGrid},
    {14, ExplorerTree::Readings, {"Energy", "Prior Month TOU*", "A"}, "TFrameQZ_UltimoTimeEnergy_A", MakeGrid},
    {15, ExplorerTree::Readings, {"Energy", "Prior Month TOU*", "B"}, "TFrameQZ_UltimoTimeEnergy_B", MakeGrid},
    {16, ExplorerTree::Readings, {"Energy", "Prior Month TOU*", "C"}, "TFrameQZ_UltimoTimeEnergy_C", MakeGrid},
    {17, ExplorerTree::Readings, {"Energy", "Cumulative TOU"}, "TFrameQZ_SumTimeEnergy", MakeGrid},
    {18, ExplorerTree::Readings, {"Energy", "Cumulative TOU", "A"}, "TFrameQZ_SumTimeEnergy_A", MakeGrid},
    {19, ExplorerTree::Readings, {"Energy", "Cumulative TOU", "B"}, "TFrameQZ_SumTimeEnergy_B", MakeGrid},
    {20, ExplorerTree::Readings, {"Energy", "Cumulative TOU", "C"}, "TFrameQZ_SumTimeEnergy_C", MakeGrid},
    {21, ExplorerTree::Readings, {"Energy", "Frozen Energy*", "Real-Time"}, "TFrameQZ_RTEnergyFreeze", MakeGrid},
    {22, ExplorerTree::Readings, {"Energy", "Frozen Energy*", "Current Month TOU"}, "TFrameQZ_MonthTimeEnergyFreeze", MakeGrid},
    {23, ExplorerTree::Readings, {"Energy", "Frozen Energy*", "Current Month TOU", "A"}, "TFrameQZ_MonthTimeEnergyFreeze_A", MakeGrid},
    {24, ExplorerTree::Readings, {"Energy", "Frozen Energy*", "Current Month TOU", "B"}, "TFrameQZ_MonthTimeEnergyFreeze_B", MakeGrid},
    {25, ExplorerTree::Readings, {"Energy", "Frozen Energy*", "Current Month TOU", "C"}, "TFrameQZ_MonthTimeEnergyFreeze_C", MakeGrid},
    {26, ExplorerTree::Readings, {"Energy", "Frozen Energy*", "Cumulative TOU"}, "TFrameQZ_SumTimeEnergyFreeze", MakeGrid},
    {27, ExplorerTree::Readings, {"Energy", "Frozen Energy*", "Cumulative TOU", "A"}, "TFrameQZ_SumTimeEnergyFreeze_A", MakeGrid},
    {28, ExplorerTree::Readings, {"Energy", "Frozen Energy*", "Cumulative TOU", "B"}, "TFrameQZ_SumTimeEnergyFreeze_B", MakeGrid},
    {29, ExplorerTree::Readings, {"Energy", "Frozen Energy*", "Cumulative TOU", "C"}, "TFrameQZ_SumTimeEnergyFreeze_C", MakeGrid},
    {30, ExplorerTree::Readings, {"Max and Min", "Current"}, "TFrameQZ_MaxMin", Make<TFrameQZ_MaxMin>},
    {31, ExplorerTree::Readings, {"Max and Min", "Prior*"}, "TFrameQZ_LastMaxMin", Make<TFrameQZ_LastMaxMin>},
    {32, ExplorerTree::Readings, {"Voltage Eligibility Ratio", "Daily"}, "TFrameQZ_DayVEligibility", MakeGrid},
    {33, ExplorerTree::Readings, {"Voltage Eligibility Ratio", "Monthly"}, "TFrameQZ_MonthVEligibility", MakeGrid},
    {34, ExplorerTree::Readings, {"Voltage Eligibility Ratio", "Yearly"}, "TFrameQZ_YearVEligibility", MakeGrid},
    {35, ExplorerTree::Readings, {"Voltage Eligibility Ratio", "Cumulative"}, "TFrameQZ_SumVEligibility", MakeGrid},
    {36, ExplorerTree::Readings, {"Voltage Eligibility Ratio", "Frozen*"}, "TFrameQZ_VEligibilityFreeze", MakeGrid},
    {37, ExplorerTree::Readings, {"SOE Log"}, "TFrameQZ_SOE", Make<TFrameQZ_SOE>},
    {38, ExplorerTree::Readings, {"Alarm Log"}, "TFrameQZ_Alarm", Make<TFrameQZ_Alarm>},
    {39, ExplorerTree::Readings, {"Waveform Log"}, "TFrameQZ_Wave", Make<TFrameQZ_Wave>},
    {40, ExplorerTree::Readings, {"Trending Log"}, "TFrameQZ_Trend", Make<TFrameQZ_Trend>},
    {41, ExplorerTree::Readings, {"System Status"}, "TFrameQZ_SystemStatus", Make<TFrameQZ_SystemStatus>},
    {42, ExplorerTree::Readings, {"Device Information"}, "TFrameQZ_MeterInfo", Make<TFrameQZ_MeterInfo>},
    {43, ExplorerTree::Settings, {"General"}, "TFrameQZ_BaseSettings", Make<TFrameQZ_BaseSettings>},
    {44, ExplorerTree::Settings, {"Digital I/O"}, "TFrameQZ_OutputSettings", Make<TFrameQZ_OutputSettings>},
    {45, ExplorerTree::Settings, {"Demand"}, "TFrameQZ_DemandSettings", Make<TFrameQZ_DemandSettings>},
    {46, ExplorerTree::Settings, {"Energy"}, "TFrameQZ_EnergySettings", Make<TFrameQZ_EnergySettings>},
    {47, ExplorerTree::Settings, {"TOU Schedules"}, "TFrameQZ_TimeEnergyZone", Make<TFrameQZ_TimeEnergyZone>},
    {48, ExplorerTree::Settings, {"Alarm*"}, "TFrameQZ_AlarmSettings", Make<TFrameQZ_AlarmSettings>},
    {49, ExplorerTree::Settings, {"Voltage Eligibility Ratio"}, "TFrameQZ_VEligibilitySettings", Make<TFrameQZ_VEligibilitySettings>},
    {50, ExplorerTree::Settings, {"Other"}, "TFrameQZ_OtherSettings", Make<TFrameQZ_OtherSettings>},
};

// The reading nodes a model lacks, removed by case-sensitive substring (children go with their
// node); the settings nodes follow the logic form's settings groups.
const TreePruning kPrunings[] = {
    {1,
     {"Harmonics", "Sequence Component", "Phase Angles", "Max and Min", "Voltage Eligibility Ratio", "SOE Log",
      "Alarm Log", "Waveform Log", "Trending Log"},
     {}},
    {2, {"TOU", "Frozen Energy", "SOE Log", "Waveform Log", "Trending Log"}, {}},
    {3, {"Spectrum", "TOU", "Frozen Energy", "Voltage Eligibility Ratio"}, {}},
};

} // namespace

TFormDornixZ::TFormDornixZ(TFormDeviceLogic* owner)
    : TSeriesFrame(owner)
{
}

// Null when the logic object is absent or of another class, which is why callers test the result
// before reading the form's state.
TFormDornixZForm* TFormDornixZ::DornixZForm() const { return qobject_cast<TFormDornixZForm*>(Logic); }

void TFormDornixZ::BuildTrees()
{
    AddPageNodes(kPageRows);
    const TFormDornixZForm* form = DornixZForm();
    // The trees are filled completely first and then reduced. Without a form the model number is
    // taken as 4, for which kPrunings has no row.
    PruneTrees(kPrunings, form ? form->ModelNumber : 4);
}

void TFormDornixZ::SelectFirstPages()
{
    // A new frame starts on the first readings page; the phase nodes of TOU start hidden.
    if (TFormDornixZForm* form = DornixZForm())
        form->PageId = 0;
    // The walk covers all levels, so the TOU nodes nested under the frozen energy are collapsed as
    // well as those directly under Energy.
    for (QTreeWidgetItemIterator it(TreeViewData); *it; ++it)
        if ((*it)->text(0).contains(tr("TOU")))
            (*it)->setExpanded(false);
    // Only the readings node is selected: a settings page made now would queue its reads.
    // Its page queues its reads; a new frame is no new polling.
    SelectFirstLeaf(TreeViewData, -1);
}

int TFormDornixZ::PageOfNode(QTreeWidgetItem* node) const { return PageOfPath(kPageRows, node); }

// Page 10, for example, gives the steps "Energy", "Current Month TOU" and "A" joined by " > ",
// each in its translated form. An id without a row gives an empty string.
QString TFormDornixZ::PagePath(int pageId)
{
    const ZPageRow* row = RowOfPage(kPageRows, pageId);
    return row ? StepCaptions(staticMetaObject, row->path).join(QStringLiteral(" > ")) : QString();
}

// The name comes from the table and not from the widget: page 8 is reported as TFrameQZ_RTEnergy
// although the object made for it is a TFrameQZ_ValueGrid. Asking the widget's meta-object instead
// would make all grid pages look alike.
QString TFormDornixZ::PageClassName(int pageId)
{
    const ZPageRow* row = RowOfPage(kPageRows, pageId);
    return row ? QString::fromLatin1(row->frameClass) : QString();
}

QWidget* TFormDornixZ::CreatePage(int pageId)
{
    const ZPageRow* row = RowOfPage(kPageRows, pageId);
    // An unknown id leaves before PageId is touched, so the logic form keeps polling for the page
    // it had.
    if (!row)
        return nullptr;
    // The logic form polls the page shown.
    if (TFormDornixZForm* form = DornixZForm())
        form->PageId = pageId;
    // PageId is already set here, so a page that consults the logic form while it is being
    // constructed finds its own id there.
    return row->create(this, pageId);
}

void TFormDornixZ::PageCreated()
{
    // The charts' texts follow the page's font once the text size has been applied.
    if (auto* spectrum = qobject_cast<TFrameQZ_Harmonics*>(Page()))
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

// Without a logic form the page is told that the wiring is not line-to-line. This runs on each
// change of the communication state and again when block 0x1000 arrives.
void TFormDornixZ::ApplyLineToLineWiring()
{
    const TFormDornixZForm* form = DornixZForm();
    if (TFrameQZ_Page* page = Page())
        page->ApplyWiring(form && form->Wiring2LL);
}

void TFormDornixZ::ReportRetrievalFailure()
{
    TFormDornixZForm* form = DornixZForm();
    // A count left above zero means a retrieval did not finish. While requests are still queued,
    // or when the request itself has failed, the counts are left as they are and nothing is
    // reported by this call.
    if (!form || form->RequestFailed || !form->PageQueue.isEmpty())
        return;
    QStringList failures;
    if (form->WaveRetrievalCount > 0) {
        // Cleared before the message is shown, so a later call does not report the same retrieval
        // again.
        form->WaveRetrievalCount = 0;
        failures << tr("Failed to retrieve Waveform Log");
    }
    if (form->TrendRetrievalCount > 0) {
        form->TrendRetrievalCount = 0;
        failures << tr("Failed to retrieve Trending Log");
    }
    // With nothing to report the page's controls are left alone.
    if (failures.isEmpty())
        return;
    // The read buttons come back with the page's controls.
    UpdateCommState();
    // Shown after the query has ended, so the query loop is never re-entered.
    QMetaObject::invokeMethod(
        this,
        [failures] {
            // The list is captured by value because the method has returned by the time this runs.
            // Passing the frame as the context object makes Qt drop the call if the frame is
            // destroyed first. When both logs failed, the two messages appear one after the other.
            for (const QString& text : failures)
                Prompt().error(text);
        },
        Qt::QueuedConnection);
}

void TFormDornixZ::SelectSettingsPath(const QString& caption)
{
    // Each text starts with the empty string, so without this test an empty caption would select
    // the last node of the settings tree.
    if (caption.isEmpty())
        return;
    if (QTreeWidgetItem* node = FindSettingsNode(caption))
        TFormDeviceUI::SelectSettingsPath(NodePath(node));
}

QString TFormDornixZ::SettingsPageLabel(const QString& caption) const
{
    // The series names its settings groups by their captions, as SelectSettingsPath finds them.
    QTreeWidgetItem* node = FindSettingsNode(caption);
    // When no node matches, for instance because the model's tree lacks it, the caption itself is
    // handed to the base class in place of a path.
    return TFormDeviceUI::SettingsPageLabel(node ? NodePath(node) : caption);
}

// Matches by prefix, so a caption also finds a node whose text continues after it, as the starred
// "Alarm*" row allows for. The loop does not stop at a hit: with several matches the last one in
// tree order is returned, and with none the result is null. Captions passed in must be in the
// language the tree is shown in.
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
    // The first button counts as 0 and the second as 1; with neither checked, -1 goes to
    // RadioPairValue. The first button stands for the pair there, as it does in SetRadioPair.
    return RadioPairValue(first, first->isChecked() ? 0 : second->isChecked() ? 1 : -1);
}

void TFormDornixZ::SetRadioPair(int value, QRadioButton* first, QRadioButton* second)
{
    // A kept change leaves both buttons and the noted value untouched, so the model's value does
    // not overwrite it.
    if (SettingsRecord::KeepsChange(first))
        return;
    // A negative value checks neither button, and a value above 1 checks the second. The value is
    // noted below in either case, exactly as it was passed.
    if (value >= 0)
        (value == 0 ? first : second)->setChecked(true);
    NoteRadioPair(first, second, value);
}

// --- phasors -----------------------------------------------------------------------------------

namespace {

// Positions rounded half away from zero, heads outlined in the phasor's pen.
constexpr Phasors::PhasorStyle kZPhasors{true, false};

}  // namespace

double TFormDornixZ::VectorLength(double x, double y) { return Phasors::VectorLength(x, y); }

TFormDornixZ::PhasorGeometry TFormDornixZ::PhasorLayout(int x0, int y0, double angle, double length, bool atCentre,
                                                        QSize labelSize)
{
    // Mind the argument order: this method takes the angle before the length, LayOutPhasor the
    // length before the angle. Both are doubles, so swapping them would compile without complaint.
    const Phasors::PhasorLayout l = Phasors::LayOutPhasor(x0, y0, length, angle, atCentre, labelSize, true);
    return {l.angle, l.end, l.point, l.headLength, l.label};
}

void TFormDornixZ::DrawPhasors(QPainter& canvas, int centre, const QList<Phasors::PhasorLine>& phasors)
{
    Phasors::DrawPhasors(canvas, centre, phasors, kZPhasors);
}

// --- the reply display -----------------------------------------------------------------------

namespace {

// The blocks the display knows, with their exact counts.
QHash<uint16_t, int> BuildBlockCounts()
{
    // Maps a block's start address to its register count. A later insert for the same start
    // replaces the earlier one, so the order of the three sources below decides which count
    // stands.
    QHash<uint16_t, int> counts;
    // Blocks shown by value rows take their count from the poll rotation that reads them.
    for (int page = 0; page < TFormDornixZForm::PageCount; ++page)
        for (const QString& request : TFormDornixZForm::PollRotation(page) + TFormDornixZForm::PageReadsOf(page)) {
            // A request is text of six comma-separated hex bytes. Function 03 is the Modbus read
            // of holding registers; the two bytes after it are the start address and the last two
            // the count, high byte first. Fields 10,00,00,14 would give start 0x1000 and 20
            // registers. Requests with another function code or number of fields are passed over.
            const QStringList bytes = request.split(QLatin1Char(','));
            if (bytes.size() == 6 && bytes[1] == QLatin1String("03"))
                counts.insert(uint16_t((bytes[2] + bytes[3]).toUInt(nullptr, 16)), (bytes[4] + bytes[5]).toInt(nullptr, 16));
        }
    // Inserted after the poll requests, so for a start found in both the settings group's count
    // wins.
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
        for (const ZSettingsBlock& block : group.Reads)
            counts.insert(block.Start, block.Count);
    // Entered by hand, and last, so it holds whatever the loops above found for this address.
    counts.insert(0x0400, 10);
    return counts;
}

// Period headings: the block naming the end of a stored period and the node it renames.
struct Heading {
    uint16_t block;
    // The beginning of the node's caption, stored untranslated and passed through tr() when a
    // reply is handled.
    const char* word;
    const char* parent;  // nullptr: any parent
};
// The parent keeps short words apart: "Prior" also begins "Prior Month TOU", and "Frozen" also
// begins "Frozen Energy". Without the parent, the time of one period would be written over the
// other's heading.
const Heading kHeadings[] = {
    {0x1300, "Prior Month TOU", "Energy"},
    {0x11C4, "Frozen Energy", nullptr},
    {0x4344, "Prior", "Max and Min"},
    {0x33AC, "Frozen", "Voltage Eligibility Ratio"},
};

// Max/min blocks: the page whose list they fill, the first row and the column pair.
struct MaxMinBlock {
    uint16_t block;
    int pageId;
    // 0 or 13. A block starting at row 0 carries 13 rows and one starting at row 13 carries 12,
    // together the 25 rows of the list.
    int firstRow;
    // Chooses the second pair of columns (2 and 3) in place of the first (0 and 1).
    bool minimum;
};
// Each row takes 7 registers, so a block of 13 rows is 91 registers long and one of 12 rows 84.
// The addresses follow from that: 0x41E6 + 91 = 0x4241, and 0x4241 + 84 = 0x4295.
const MaxMinBlock kMaxMinBlocks[] = {
    {0x41E6, 30, 0, false}, {0x4241, 30, 13, false}, {0x4295, 30, 0, true}, {0x42F0, 30, 13, true},
    {0x434A, 31, 0, false}, {0x43A5, 31, 13, false}, {0x43F9, 31, 0, true}, {0x4454, 31, 13, true},
};

// Waveform record headers, records 0-4.
constexpr uint16_t kWaveHeaders[] = {0x1680, 0x1A4A, 0x1E14, 0x21DE, 0x25A8};

} // namespace

// An unknown start gives -1, which no list size can equal, so the comparison in RegistersResponse
// turns such replies away.
int DornixZBlockCount(uint16_t start)
{
    // Built on the first call and kept for the life of the program; the poll rotation and settings
    // groups are not consulted again after that.
    static const QHash<uint16_t, int> counts = BuildBlockCounts();
    return counts.value(start, -1);
}

// One reply may serve several places in turn: a tree heading, a settings page, the wiring, the
// waveform list and finally the shown page. The retrievals are asked first because their blocks
// would fail the length check; whatever they take goes no further. Past that check the values have
// exactly the length known for the start address.
void TFormDornixZ::RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values)
{
    TFormDornixZForm* form = DornixZForm();
    // Record blocks of the trend and waveform retrievals are not in the index; they belong to
    // those logs.
    if (!form || TFrameQZ_Trend::TakeRegisters(*this, startAddress, values)
        || TFrameQZ_Wave::TakeRegisters(*this, startAddress, values) || DornixZBlockCount(startAddress) != values.size())
        return;

    for (const Heading& heading : kHeadings)
        if (heading.block == startAddress)
            ShowPeriodHeading(tr(heading.word), heading.parent ? tr(heading.parent) : QString(), values);

    // A settings block refreshes its group's page when that page is shown.
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
        for (const ZSettingsBlock& block : group.Reads)
            if (block.Start == startAddress && block.Count == values.size() && PageIndex == group.PageId && Page())
                Page()->ShowModelKeepingChanges();
    // This reaches whichever page is shown, unlike the loop above, which refreshes a page only if
    // it belongs to the block's settings group.
    if (startAddress == 0x1000)
        ApplyLineToLineWiring();

    // The position in kWaveHeaders is the row of the waveform list, so the loop bound must follow
    // that array's length.
    for (int k = 0; k < 5; ++k)
        if (kWaveHeaders[k] == startAddress)
            FillWaveformList(k, values);

    // Page() is asked again here and not held from the start of the method, because a renamed
    // heading above may have caused the page to be shown anew.
    if (TFrameQZ_Page* page = Page())
        page->ShowRegisters(startAddress, values);
}

// Needs at least six values, the parts of the date and time. The heading becomes the word followed
// by that time in brackets, such as "Prior Month TOU(...)".
void TFormDornixZ::ShowPeriodHeading(const QString& heading, const QString& parent, const QList<uint16_t>& values)
{
    const QString text = heading + QLatin1Char('(') +
                         FormatDateTimeParts(values[0], values[1], values[2], values[3], values[4], values[5]) +
                         QLatin1Char(')');
    // Collects the outcome of the whole walk, so the page is shown again once even if several
    // nodes were renamed, and not while the iterator is still in use.
    bool renamed = false;
    for (QTreeWidgetItemIterator it(TreeViewData); *it; ++it) {
        QTreeWidgetItem* node = *it;
        // The prefix test finds the plain caption as well as one that already carries a time, so a
        // new time replaces the old one and is not appended to it.
        if (!node->text(0).startsWith(heading))
            continue;
        if (!parent.isEmpty() && (!node->parent() || node->parent()->text(0) != parent))
            continue;
        // Polling brings the same block again and again; an unchanged time must not cause the page
        // to be shown anew on each reply.
        if (node->text(0) != text) {
            node->setText(0, text);
            renamed = true;
        }
    }
    // The page of the selected node is shown again, with its path.
    if (renamed)
        PageControlIndexChange();
}

namespace {

// Null when the page with this id is not the one shown, which the fillers below take as nothing to
// do.
QTreeWidget* ShownList(const TFormDornixZ& frame, int pageId)
{
    auto* page = frame.ShownPage<TFrameQZ_ListPage>(pageId);
    return page ? page->List : nullptr;
}

} // namespace

// Tells whether ShowListBlock would fill the given page from this block. The two methods test the
// same addresses and have to be changed together.
bool TFormDornixZ::ListBlock(int pageId, uint16_t start)
{
    for (const MaxMinBlock& block : kMaxMinBlocks)
        if (block.block == start && block.pageId == pageId)
            return true;
    // Each log comes in two blocks of 80 registers (0x50 apart): ten SOE records of 8 registers,
    // or eight alarm records of 10.
    return (pageId == 37 && (start == 0x15E0 || start == 0x1630)) || (pageId == 38 && (start == 0x1540 || start == 0x1590));
}

void TFormDornixZ::ShowListBlock(int pageId, uint16_t start, const QList<uint16_t>& values)
{
    for (const MaxMinBlock& block : kMaxMinBlocks)
        if (block.block == start && block.pageId == pageId)
            if (auto* page = ShownPage<TFrameQZ_ListPage>(pageId))
                FillMaxMinList(page->List, block.firstRow, block.minimum, values);
    // The second block continues the list where the first ended, at row 10 here and at row 8 for
    // the alarms below.
    if (pageId == 37 && (start == 0x15E0 || start == 0x1630))
        FillSOEList(start == 0x15E0 ? 0 : 10, values);
    if (pageId == 38 && (start == 0x1540 || start == 0x1590))
        FillAlarmList(start == 0x1540 ? 0 : 8, values);
}

void TFormDornixZ::FillMaxMinList(QTreeWidget* list, int firstRow, bool minimum, const QList<uint16_t>& values)
{
    using Conversion = QString (DornixZFormat::*)(quint16) const;
    // Indexed by the row of the list and not by the position in the block: the first value of a
    // block that starts at row 13 is formatted as a frequency.
    static const Conversion kRowConversions[25] = {
        &DornixZFormat::FormatVoltage,       &DornixZFormat::FormatVoltage,       &DornixZFormat::FormatVoltage,
        &DornixZFormat::FormatVoltage,       &DornixZFormat::FormatVoltage,       &DornixZFormat::FormatVoltage,
        &DornixZFormat::FormatCurrent,       &DornixZFormat::FormatCurrent,       &DornixZFormat::FormatCurrent,
        &DornixZFormat::FormatActivePower,   &DornixZFormat::FormatReactivePower, &DornixZFormat::FormatApparentPower,
        &DornixZFormat::FormatPowerFactor,   &DornixZFormat::FormatFrequency,     &DornixZFormat::FormatActivePower,
        &DornixZFormat::FormatReactivePower, &DornixZFormat::FormatApparentPower, &DornixZFormat::FormatPercent,
        &DornixZFormat::FormatPercent,       &DornixZFormat::FormatPercent2,      &DornixZFormat::FormatPercent2,
        &DornixZFormat::FormatPercent2,      &DornixZFormat::FormatPercent2,      &DornixZFormat::FormatPercent2,
        &DornixZFormat::FormatPercent2,
    };
    const TFormDornixZForm* form = DornixZForm();
    const int count = firstRow == 0 ? 13 : 12;
    for (int i = 0; i < count; ++i) {
        const int row = firstRow + i;
        QTreeWidgetItem* item = list->topLevelItem(row);
        // Row i uses registers 7 * i to 7 * i + 6: the value, then six for its time. The
        // thirteenth row therefore needs 91 values. A short reply or a missing row ends the
        // filling, and the rows already written stay.
        if (!item || 7 * i + 6 >= values.size())
            return;
        const QString value = (form->*kRowConversions[row])(values[7 * i]);
        const QString time = TFormDornixZForm::FormatMeterDateTime(values, 7 * i + 1);
        SetListSubItem(item, minimum ? 2 : 0, value);
        SetListSubItem(item, minimum ? 3 : 1, time);
    }
}

void TFormDornixZ::FillSOEList(int firstRecord, const QList<uint16_t>& values)
{
    QTreeWidget* list = ShownList(*this, 37);
    if (!list)
        return;
    for (int i = 0; i < 10; ++i) {
        QTreeWidgetItem* item = list->topLevelItem(firstRecord + i);
        // Record i starts at register 8 * i. For i = 3 the state bits are in register 24, the time
        // in 25 to 30 and the number for the second column in 31.
        const int w = 8 * i;
        if (!item || w + 7 >= values.size())
            return;
        SetListSubItem(item, 0, TFormDornixZForm::FormatMeterDateTime(values, w + 1));
        SetListSubItem(item, 1, QString::number(values[w + 7]));
        // Bits 0 to 3 go to columns 2 to 5, lowest bit first: 0x0005 shows ON, OFF, ON, OFF.
        for (int bit = 0; bit < 4; ++bit)
            SetListSubItem(item, 2 + bit, (values[w] >> bit) & 1 ? tr("ON") : tr("OFF"));
    }
}

void TFormDornixZ::FillAlarmList(int firstRecord, const QList<uint16_t>& values)
{
    QTreeWidget* list = ShownList(*this, 38);
    if (!list)
        return;
    const TFormDornixZForm* form = DornixZForm();
    for (int i = 0; i < 8; ++i) {
        QTreeWidgetItem* item = list->topLevelItem(firstRecord + i);
        // Ten registers a record: flags, parameter type, value, six for the time, and the number
        // for the second column.
        const int w = 10 * i;
        if (!item || w + 9 >= values.size())
            return;
        // Bit 0 chooses between "Out" and "In", bit 1 puts "AND " in front, and the high byte goes
        // to the last column. A flags word of 0x0203 thus shows "AND Out" and 2.
        QString status = values[w] & 1 ? tr("Out") : tr("In");
        if (values[w] & 2)
            status.prepend(tr("AND "));
        const int type = values[w + 1];
        SetListSubItem(item, 0, TFormDornixZForm::FormatMeterDateTime(values, w + 3));
        SetListSubItem(item, 1, QString::number(values[w + 9]));
        // The channel of a load-type record is the bare name, without the list item's unit.
        SetListSubItem(item, 2, type == 32 ? tr("Load Type") : DornixZFormat::ParameterName(type));
        // The raw value has no meaning without its type, which selects the format and unit. Type
        // 32 is special for the name above but takes the same route here.
        SetListSubItem(item, 3, form->FormatParameterWithUnit(type, values[w + 2]));
        SetListSubItem(item, 4, status);
        SetListSubItem(item, 5, QString::number(values[w] >> 8));
    }
}

void TFormDornixZ::FillWaveformList(int record, const QList<uint16_t>& values)
{
    QTreeWidget* list = ShownList(*this, 39);
    QTreeWidgetItem* item = list ? list->topLevelItem(record) : nullptr;
    // Registers 0 to 9 of the header are read below, so a shorter reply is dropped before the row
    // is touched.
    if (!item || values.size() < 10)
        return;
    const QString time = TFormDornixZForm::FormatMeterDateTime(values, 0);
    const QString ms = QString::number(values[6]);
    QStringList parts;
    for (int n = 1; n <= 4; ++n) {
        // Two bits for each input, the first input lowest. 0x0009 is binary 1001: input 1 has code
        // 1 (OFF to ON) and input 2 code 2 (ON to OFF). Codes 0 and 3 add no text.
        const int code = (values[7] >> (2 * (n - 1))) & 3;
        if (code == 1)
            parts << tr("Trigger by DI %1 from OFF to ON").arg(n);
        else if (code == 2)
            parts << tr("Trigger by DI %1 from ON to OFF").arg(n);
    }
    // Bit j stands for alarm ID j + 1, so 0x8001 names alarms 1 and 16.
    for (int j = 0; j < 16; ++j)
        if ((values[8] >> j) & 1)
            parts << tr("Trigger by Alarm ID %1").arg(j + 1);
    // The causes do not exclude one another; all that are set are listed, joined by "; ".
    if (values[9] == 1)
        parts << tr("Manual trigger");
    // Another capture in the slot: the samples retrieved into it are no longer its own.
    if (item->text(1) != time || item->text(2) != ms)
        SetListSubItem(item, 3, QString());
    // Written after the comparison above, which needs the row's old time and milliseconds to
    // notice that the slot holds another capture.
    SetListSubItem(item, 0, time);
    SetListSubItem(item, 1, ms);
    SetListSubItem(item, 2, parts.join(tr("; ")));
}
