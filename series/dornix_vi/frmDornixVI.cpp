/*
 * Describes the Dornix VI meter screens to the shared series frame as data tables and adds the
 * rules that set controls for the meter at hand. Tables pair each tree node with the page class to
 * create, and conditions on firmware and model pick between alternatives. Once a page exists, its
 * controls are set from the logic form's record of fitted modules, wiring and connection, and a
 * separate pass sets the writing controls by link state. Relays and digital inputs of both module
 * groups share one flat numbering, which the label tables and the input lookup must agree on.
 * Relay clicks end as commands queued on the current page.
 */
#include "series/dornix_vi/frmDornixVI.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/RelaySwitch.h"
#include "device/SeriesFrameDefinitions.h"
#include "device/frmPModbus.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/dornix_vi/frmQMB_BACnetModuleSettings.h"
#include "series/dornix_vi/frmQMB_BaseSettings.h"
#include "series/dornix_vi/frmQMB_CustomReadSettings.h"
#include "series/dornix_vi/frmQMG_BaseSettings.h"
#include "series/dornix_vi/frmQMG_DataLog.h"
#include "series/dornix_vi/frmQMG_DataLog1Settings.h"
#include "series/dornix_vi/frmQMG_DataLog2Settings.h"
#include "series/dornix_vi/frmQMG_DataLog3Settings.h"
#include "series/dornix_vi/frmQMP_EventLog.h"
#include "series/dornix_vi/frmQMP_WaveSettings.h"
#include "series/dornix_vi/frmQMP_Waveform.h"
#include "series/dornix_vi/frmQMT_TOUHolidaySettings.h"
#include "series/dornix_vi/frmQMT_TOUSettings.h"
#include "series/dornix_vi/frmQMT_TimeEnergyPage.h"
#include "series/dornix_vi/frmQM_Alarm.h"
#include "series/dornix_vi/frmQM_AlarmSettings.h"
#include "series/dornix_vi/frmQM_AnalogInputSettings.h"
#include "series/dornix_vi/frmQM_Base.h"
#include "series/dornix_vi/frmQM_BaseSettings.h"
#include "series/dornix_vi/frmQM_Energy.h"
#include "series/dornix_vi/frmQM_HarmonicsPage.h"
#include "series/dornix_vi/frmQM_IOModules1Settings.h"
#include "series/dornix_vi/frmQM_IOModules2Settings.h"
#include "series/dornix_vi/frmQM_IOModulesPage.h"
#include "series/dornix_vi/frmQM_MaxMin.h"
#include "series/dornix_vi/frmQM_MeterInfo.h"
#include "series/dornix_vi/frmQM_NetModuleSettings.h"
#include "series/dornix_vi/frmQM_NetModuleSettings2.h"
#include "series/dornix_vi/frmQM_PhaseAngle.h"
#include "series/dornix_vi/frmQM_PhaseSequence.h"
#include "series/dornix_vi/frmQM_PulseInputSettings.h"
#include "series/dornix_vi/frmQM_SOE.h"
#include "series/dornix_vi/frmQM_SystemStatus.h"
#include "series/dornix_vi/frmQM_THD_total.h"

#include <QLabel>
#include <QMetaObject>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Explicit instantiation: the compiler generates the template's members for this page and frame
// pair here, so their definitions must be visible through the includes above.
template class TSeriesFrame<TFrameQM_Page, TFormDornixVI>;

namespace {

using F = TFormDornixVIForm;
using Frame = TFormDornixVI;
namespace P = DornixVIPages;

// The nodes of the explorer trees, in tree order.
const SeriesPageNode kPageNodes[] = {
    {F::PageRealTime, ExplorerTree::Readings, {"Real-Time Metering"}},
    {F::PageEnergy, ExplorerTree::Readings, {"Energy", "Real-Time"}},
    {F::PageCurrentMonthTOU, ExplorerTree::Readings, {"Energy", "Current Month TOU"}},
    {F::PagePriorMonthTOU, ExplorerTree::Readings, {"Energy", "Prior Month TOU"}},
    {F::PageTHD, ExplorerTree::Readings, {"Harmonics", "THD"}},
    {F::PageVoltageSpectrum, ExplorerTree::Readings, {"Harmonics", "Voltage Spectrum"}},
    {F::PageCurrentSpectrum, ExplorerTree::Readings, {"Harmonics", "Current Spectrum"}},
    {F::PageSequenceComponent, ExplorerTree::Readings, {"Sequence Component"}},
    {F::PagePhaseAngles, ExplorerTree::Readings, {"Phase Angles"}},
    {F::PageIOModules1, ExplorerTree::Readings, {"I/O Modules *1"}},
    {F::PageIOModules2, ExplorerTree::Readings, {"I/O Modules *2"}},
    {F::PageMaxMin, ExplorerTree::Readings, {"Max and Min"}},
    {F::PageSOELog, ExplorerTree::Readings, {"SOE Log"}},
    {F::PageAlarmLog, ExplorerTree::Readings, {"Alarm Log"}},
    {F::PageWaveformLog, ExplorerTree::Readings, {"Waveform Log"}},
    {F::PageEventLog, ExplorerTree::Readings, {"Event Log"}},
    {F::PageDataLog, ExplorerTree::Readings, {"Data Log"}},
    {F::PageSystemStatus, ExplorerTree::Readings, {"System Status"}},
    {F::PageDeviceInfo, ExplorerTree::Readings, {"Device Information"}},
    {F::PageGeneralSettings, ExplorerTree::Settings, {"Power Meter", "General"}},
    {F::PageIOModules1Settings, ExplorerTree::Settings, {"Power Meter", "I/O Modules *1"}},
    {F::PageIOModules2Settings, ExplorerTree::Settings, {"Power Meter", "I/O Modules *2"}},
    {F::PageAlarmSettings, ExplorerTree::Settings, {"Power Meter", "Alarm"}},
    {F::PageWaveformSettings, ExplorerTree::Settings, {"Power Meter", "Waveform"}},
    {F::PageNetModule, ExplorerTree::Settings, {"Power Meter", "Net Module"}},
    {F::PageNetModule2, ExplorerTree::Settings, {"Power Meter", "Net Module 2"}},
    {F::PageBACnetModule, ExplorerTree::Settings, {"Power Meter", "BACnet Module"}},
    {F::PageCustomRead, ExplorerTree::Settings, {"Power Meter", "Custom Read"}},
    {F::PageDataLog1Settings, ExplorerTree::Settings, {"Power Meter", "Data Log 1"}},
    {F::PageDataLog2Settings, ExplorerTree::Settings, {"Power Meter", "Data Log 2"}},
    {F::PageDataLog3Settings, ExplorerTree::Settings, {"Power Meter", "Data Log 3"}},
    {F::PageTOUSettings, ExplorerTree::Settings, {"Power Meter", "TOU"}},
    {F::PageHolidaySettings, ExplorerTree::Settings, {"Power Meter", "Ten Years Holiday"}},
    {F::PagePulseInput, ExplorerTree::Settings, {"Pulse Input"}},
    {F::PageAnalogInput, ExplorerTree::Settings, {"Analog Input"}},
};

// The reading nodes a model lacks, removed by substring (children go with their node); the
// settings nodes follow the logic form's settings groups.
const TreePruning kPrunings[] = {
    {0, {"Current Month TOU", "Prior Month TOU", "Waveform Log", "Event Log", "Data Log"}, {}},
    {1, {"Current Month TOU", "Prior Month TOU", "Waveform Log", "Event Log"}, {}},
    {2, {"Waveform Log", "Event Log"}, {}},
    {3, {"Current Month TOU", "Prior Month TOU"}, {}},
};

// The conditions of the factory hold only for a frame of a Dornix VI form.
bool FromFirmware301(const Frame& frame)
{
    // A missing form gives false, so the page choice falls through to the later
    // PageGeneralSettings rows and ends at QM_BaseSettings, whose row has no condition.
    const F* form = frame.DornixVIForm();
    return form && form->FirmwareFrom("3.01");
}

// Accepts model indices 1 to 3, the same models that keep the "Data Log" node in kPrunings. Its
// row comes after the firmware row, and the first match wins: a form with ModelIndex 2 for which
// FirmwareFrom("3.01") holds gets QMB_BaseSettings, not QMG_BaseSettings. Swapping the two rows
// would change that.
bool LoggingModel(const Frame& frame)
{
    const F* form = frame.DornixVIForm();
    return form && form->ModelIndex >= 1 && form->ModelIndex <= 3;
}

// The page factory: the class of each page index, the first row whose condition holds.
const Frame::PageClassRow kPageClasses[] = {
    {F::PageRealTime, P::QM_Base, nullptr, Frame::Make<TFrameQM_Base>},
    {F::PageEnergy, P::QM_Energy, nullptr, Frame::Make<TFrameQM_Energy>},
    {F::PageCurrentMonthTOU, P::QMT_SumTimeEnergy, nullptr, Frame::Make<TFrameQMT_SumTimeEnergy>},
    {F::PagePriorMonthTOU, P::QMT_UltimoTimeEnergy, nullptr, Frame::Make<TFrameQMT_UltimoTimeEnergy>},
    {F::PageTHD, P::QM_THD_total, nullptr, Frame::Make<TFrameQM_THD_total>},
    {F::PageVoltageSpectrum, P::QM_THD_V, nullptr, Frame::Make<TFrameQM_THD_V>},
    {F::PageCurrentSpectrum, P::QM_THD_I, nullptr, Frame::Make<TFrameQM_THD_I>},
    {F::PageSequenceComponent, P::QM_PhaseSequence, nullptr, Frame::Make<TFrameQM_PhaseSequence>},
    {F::PagePhaseAngles, P::QM_PhaseAngle, nullptr, Frame::Make<TFrameQM_PhaseAngle>},
    {F::PageIOModules1, P::QM_IOModules1, nullptr, Frame::Make<TFrameQM_IOModules1>},
    {F::PageIOModules2, P::QM_IOModules2, nullptr, Frame::Make<TFrameQM_IOModules2>},
    {F::PageMaxMin, P::QM_MaxMin, nullptr, Frame::Make<TFrameQM_MaxMin>},
    {F::PageSOELog, P::QM_SOE, nullptr, Frame::Make<TFrameQM_SOE>},
    {F::PageAlarmLog, P::QM_Alarm, nullptr, Frame::Make<TFrameQM_Alarm>},
    {F::PageDataLog, P::QMG_DataLog, nullptr, Frame::Make<TFrameQMG_DataLog>},
    {F::PageSystemStatus, P::QM_SystemStatus, nullptr, Frame::Make<TFrameQM_SystemStatus>},
    {F::PageDeviceInfo, P::QM_MeterInfo, nullptr, Frame::Make<TFrameQM_MeterInfo>},
    {F::PageGeneralSettings, P::QMB_BaseSettings, FromFirmware301, Frame::Make<TFrameQMB_BaseSettings>},
    {F::PageGeneralSettings, P::QMG_BaseSettings, LoggingModel, Frame::Make<TFrameQMG_BaseSettings>},
    {F::PageGeneralSettings, P::QM_BaseSettings, nullptr, Frame::Make<TFrameQM_BaseSettings>},
    {F::PageIOModules1Settings, P::QM_IOModules1Settings, nullptr, Frame::Make<TFrameQM_IOModules1Settings>},
    {F::PageIOModules2Settings, P::QM_IOModules2Settings, nullptr, Frame::Make<TFrameQM_IOModules2Settings>},
    {F::PageAlarmSettings, P::QM_AlarmSettings, nullptr, Frame::Make<TFrameQM_AlarmSettings>},
    {F::PageNetModule, P::QM_NetModuleSettings, nullptr, Frame::Make<TFrameQM_NetModuleSettings>},
    {F::PageNetModule2, P::QM_NetModuleSettings2, nullptr, Frame::Make<TFrameQM_NetModuleSettings2>},
    {F::PageDataLog1Settings, P::QMG_DataLog1Settings, nullptr, Frame::Make<TFrameQMG_DataLog1Settings>},
    {F::PageDataLog2Settings, P::QMG_DataLog2Settings, nullptr, Frame::Make<TFrameQMG_DataLog2Settings>},
    {F::PageDataLog3Settings, P::QMG_DataLog3Settings, nullptr, Frame::Make<TFrameQMG_DataLog3Settings>},
    {F::PageTOUSettings, P::QMT_TOUSettings, nullptr, Frame::Make<TFrameQMT_TOUSettings>},
    {F::PageHolidaySettings, P::QMT_TOUHolidaySettings, nullptr, Frame::Make<TFrameQMT_TOUHolidaySettings>},
    {F::PagePulseInput, P::QM_PulseInputSettings, nullptr, Frame::Make<TFrameQM_PulseInputSettings>},
    {F::PageAnalogInput, P::QM_AnalogInputSettings, nullptr, Frame::Make<TFrameQM_AnalogInputSettings>},
    {F::PageWaveformLog, P::QMP_Waveform, nullptr, Frame::Make<TFrameQMP_Waveform>},
    {F::PageEventLog, P::QMP_EventLog, nullptr, Frame::Make<TFrameQMP_EventLog>},
    {F::PageWaveformSettings, P::QMP_WaveSettings, nullptr, Frame::Make<TFrameQMP_WaveSettings>},
    {F::PageBACnetModule, P::QMB_BACnetModuleSettings, nullptr, Frame::Make<TFrameQMB_BACnetModuleSettings>},
    {F::PageCustomRead, P::QMB_CustomReadSettings, nullptr, Frame::Make<TFrameQMB_CustomReadSettings>},
};

// The pages whose controls the settings model fills and takes.
const char* const kSettingsPages[] = {
    P::QM_BaseSettings,        P::QMG_BaseSettings,       P::QMB_BaseSettings,       P::QM_IOModules1Settings,
    P::QM_IOModules2Settings,  P::QM_AlarmSettings,       P::QM_NetModuleSettings,   P::QM_NetModuleSettings2,
    P::QMB_BACnetModuleSettings, P::QMB_CustomReadSettings, P::QMG_DataLog1Settings, P::QMG_DataLog2Settings,
    P::QMG_DataLog3Settings,   P::QMT_TOUSettings,        P::QMT_TOUHolidaySettings, P::QM_PulseInputSettings,
    P::QM_AnalogInputSettings, P::QMP_WaveSettings,
};

// How a writing control follows the link.
enum class Writable {
    Polling,           // while polling
    PollingPerPhase,   // while polling, and not with line-to-line wiring
    Never,             // a stop button: nothing runs on a fresh page
    NetModuleButtons,  // as the form's network-module button flag
    NetModule2,        // as the form's second-network-module flag
};

// The time-of-use energies preset by clicking them: five quantities by five tariffs, in the
// accumulated and the incremental table.
QStringList TOUPresetLabels()
{
    // Five stems and five tariff endings give 25 names, for example "LabelEp_pos_sharp". The names
    // must equal the object names on the time-of-use pages, so a renamed label has to be changed
    // here too.
    const QStringList accumulated = Suffixed({"LabelEp_pos_", "LabelEp_neg_", "Eq_L_", "Eq_C_", "LabelEs_"},
                                             {"sharp", "peak", "trough", "even", "total"});
    // The incremental table repeats the same 25 names with "_Inc" at the end, which brings the
    // list to 50.
    return accumulated + Suffixed(accumulated, {"_Inc"});
}

// Pairs page classes with their writing controls and the rule each group follows. A page has more
// than one row when its controls differ in rule: the energy page splits totals from per-phase
// values, and the waveform and event log pages split their stop button from the rest.
const QList<CommStateRow<Writable>>& CommStateRows()
{
    // Built once, on the first call, and then shared by reference, so the string lists are not put
    // together again at each link update.
    static const QList<CommStateRow<Writable>> rows = {
        {P::QM_Base, Writable::Polling, {"ButtonResetDemand"}},
        {P::QM_Energy,
         Writable::Polling,
         {"LabelEp_pos", "LabelEp_neg", "LabelEq_L", "LabelEq_C", "LabelEp_total", "LabelEp_net", "LabelEq_total",
          "LabelEq_net", "LabelEs", "ButtonClearEnergy"}},
        {P::QM_Energy,
         Writable::PollingPerPhase,
         {"LabelEpa_imp", "LabelEpa_exp", "LabelEpb_imp", "LabelEpb_exp", "LabelEpc_imp", "LabelEpc_exp", "LabelEqa_L",
          "LabelEqa_C", "LabelEqb_L", "LabelEqb_C", "LabelEqc_L", "LabelEqc_C", "LabelEsa_en", "LabelEsb_en",
          "LabelEsc_en"}},
        {P::QM_IOModules1, Writable::Polling, {"SpeedM11_RO1", "SpeedM11_RO2", "SpeedM31_RO1", "SpeedM31_RO2"}},
        {P::QM_IOModules2, Writable::Polling, {"SpeedM12_RO1", "SpeedM12_RO2", "SpeedM32_RO1", "SpeedM32_RO2"}},
        {P::QM_MaxMin, Writable::Polling, {"ButtonClearMaxMin"}},
        {P::QM_Alarm, Writable::Polling, {"ButtonClearAlarmFlag"}},
        {P::QMP_Waveform, Writable::Polling, {"ButtonReadWave", "ButtonRecCurWave", "ButtonClearLog"}},
        {P::QMP_Waveform, Writable::Never, {"ButtonStop"}},
        {P::QMP_EventLog, Writable::Polling, {"ButtonRead", "ButtonClearLog"}},
        {P::QMP_EventLog, Writable::Never, {"ButtonStop"}},
        {P::QM_SystemStatus,
         Writable::Polling,
         {"ButtonCaliClock", "ButtonClearRunTime", "ButtonResetDICounters", "ButtonRestartNetModule"}},
        {P::QM_BaseSettings, Writable::Polling, {"ButtonSetBaseSettings", "ButtonChangePassword"}},
        {P::QMG_BaseSettings, Writable::Polling, {"ButtonSetBaseSettings", "ButtonChangePassword"}},
        {P::QMB_BaseSettings, Writable::Polling, {"ButtonSetBaseSettings", "ButtonChangePassword"}},
        {P::QM_IOModules1Settings, Writable::Polling, {"ButtonSetIOModules1Settings", "ButtonModuleType"}},
        {P::QM_IOModules2Settings, Writable::Polling, {"ButtonSetIOModules2Settings"}},
        {P::QM_AlarmSettings, Writable::Polling, {"ButtonSetAlarmSettings"}},
        {P::QMP_WaveSettings, Writable::Polling, {"ButtonUpdate"}},
        {P::QM_NetModuleSettings, Writable::NetModuleButtons, {"ButtonSetNetModuleSettings", "ButtonResetInitiallization"}},
        {P::QM_NetModuleSettings2, Writable::NetModule2, {"ButtonSetNetModuleSettings"}},
        {P::QMB_BACnetModuleSettings, Writable::Polling, {"ButtonSetBACnetModuleSettings", "ButtonResetInitiallization"}},
        {P::QMB_CustomReadSettings, Writable::Polling, {"ButtonUpdate"}},
        {P::QM_PulseInputSettings, Writable::Polling, {"ButtonResetDICounters"}},
        {P::QMG_DataLog1Settings, Writable::Polling, {"ButtonUpdate"}},
        {P::QMG_DataLog2Settings, Writable::Polling, {"ButtonUpdate"}},
        {P::QMG_DataLog3Settings, Writable::Polling, {"ButtonUpdate"}},
        {P::QMT_TOUSettings, Writable::Polling, {"ButtonSetTOUSetting"}},
        {P::QMT_TOUHolidaySettings, Writable::Polling, {"ButtonSetTOUHolidaySetting"}},
        {P::QMT_SumTimeEnergy,
         Writable::Polling,
         TOUPresetLabels() + QStringList{"ButtonClearSharp", "ButtonClearPeak", "ButtonClearValley", "ButtonClearNormal",
                                         "ButtonClearTotal"}},
        {P::QMT_UltimoTimeEnergy, Writable::Polling, TOUPresetLabels()},
    };
    return rows;
}

// The digital inputs of a module of a kind (1 IO*1, 2 IO*2, 3 IO*3).
int InputCount(int kind) { return kind == 1 ? 6 : 4; }

// The controls of one extension module on an I/O module page, by the module's kind (1 IO*1,
// 2 IO*2, 3 IO*3) and group (1 or 2). Relays come with their switch buttons.
struct ModuleControls {
    // Labels that depend only on the module being fitted: relay states, digital inputs and analog
    // channels.
    QStringList labels;
    // Kept apart from the labels because pressing one writes to the meter, so these need a polling
    // link as well as a fitted module.
    QStringList relayButtons;
};

// Builds the object names from the module's kind and group. Kind 1 in group 2 has the prefix
// "M12_" and gives LabelM12_RO1 and RO2, LabelM12_DI1 to DI6, and the buttons SpeedM12_RO1 and
// RO2. Kind 2 gives four inputs and two AO labels, kind 3 two relays, four inputs and two AI
// labels.
ModuleControls ModuleControlsOf(int kind, int group)
{
    const QString m = QStringLiteral("M%1%2_").arg(kind).arg(group);
    ModuleControls c;
    // Kind 2 has no relays, so its relayButtons list stays empty and loops over it do nothing.
    if (kind != 2) {
        c.labels << "Label" + m + "RO1" << "Label" + m + "RO2";
        c.relayButtons << "Speed" + m + "RO1" << "Speed" + m + "RO2";
    }
    for (int i = 1; i <= InputCount(kind); ++i)
        c.labels << QStringLiteral("Label%1DI%2").arg(m).arg(i);
    if (kind == 2)
        c.labels << "Label" + m + "AO1" << "Label" + m + "AO2";
    if (kind == 3)
        c.labels << "Label" + m + "AI1" << "Label" + m + "AI2";
    return c;
}

// The position of a module in the form's presence flags and DI type masks (M11, M12, M21, ...).
int ModuleSlot(int kind, int group) { return (kind - 1) * 2 + (group - 1); }

// The state labels of an I/O module page of a group (1 or 2): coils 0..3 are the relays of
// group 1 (M11, M31), 4..7 those of group 2 (M12, M32); inputs 0..13 are those of group 1 (M11,
// M21, M31), 14..27 those of group 2.
StateLabelsRow GroupStateLabels(const char* pageClass, int group)
{
    // The group offsets follow from the module sizes: two relay-bearing kinds with two relays each
    // make 4 coils, and 6 + 4 + 4 inputs make 14. A change to InputCount must be carried into this
    // 14 and into the one in InputShowsState.
    StateLabelsRow row{pageClass, (group - 1) * 4, {}, (group - 1) * 14, {}};
    // The order of appending sets the coil number, counted from the row's first coil. In group 2
    // the labels M12_RO1, M12_RO2, M32_RO1 and M32_RO2 therefore stand for coils 4, 5, 6 and 7.
    for (int kind : {1, 3})
        for (int relay = 1; relay <= 2; ++relay)
            row.coils << QStringLiteral("LabelM%1%2_RO%3").arg(kind).arg(group).arg(relay);
    // Inputs run through kind 1, then 2, then 3. In group 1, M11 takes 0 to 5, M21 takes 6 to 9
    // and M31 takes 10 to 13; in group 2 each number is 14 higher, so M22_DI3 is input 22.
    for (int kind = 1; kind <= 3; ++kind)
        for (int di = 1; di <= InputCount(kind); ++di)
            row.inputs << QStringLiteral("LabelM%1%2_DI%3").arg(kind).arg(group).arg(di);
    return row;
}

// These rows come from function calls at static initialization. Such initialization follows the
// order of definition within a file, so the array has to stay above the Pages table that uses it.
const StateLabelsRow kStateLabels[] = {GroupStateLabels(P::QM_IOModules1, 1), GroupStateLabels(P::QM_IOModules2, 2)};

// The values a line-to-line wiring does not have on the real-time page.
const char* const kLineToNeutralValues[] = {
    "LabelVa_float", "LabelVb_float", "LabelVc_float",  "LabelVnavg_float", "LabelPa_float",  "LabelPb_float",
    "LabelPc_float", "LabelQa_float", "LabelQb_float",  "LabelQc_float",    "LabelSa_float",  "LabelSb_float",
    "LabelSc_float", "LabelPFa_float", "LabelPFb_float", "LabelPFc_float",  "LabelIn_float",
};

// The three classes the factory can choose for PageGeneralSettings. They share the password entry,
// so PageCreated handles them alike.
const char* const kGeneralSettingsPages[] = {P::QM_BaseSettings, P::QMG_BaseSettings, P::QMB_BaseSettings};

}  // namespace

// Hands the tables to the series frame as one object. The prunings and the communication state
// rows are not in it; BuildTrees and UpdateCommState pass those on themselves. A new page
// therefore needs a node row and a class row, an entry in kSettingsPages if the settings model
// fills it, and a row in CommStateRows if it has writing controls.
const TFormDornixVI::PageTable TFormDornixVI::Pages{kPageNodes, kPageClasses, kSettingsPages, kStateLabels,
                                                    P::QMG_DataLog};

TFormDornixVI::TFormDornixVI(TFormDeviceLogic* owner)
    : TSeriesFrame(owner)
{
}

// Returns null when Logic is null or is a form of another type, because qobject_cast checks the
// actual class. Callers here test the result before using it and fall back to a default.
TFormDornixVIForm* TFormDornixVI::DornixVIForm() const { return qobject_cast<TFormDornixVIForm*>(Logic); }

// --- trees and pages ----------------------------------------------------------------------------

void TFormDornixVI::BuildTrees()
{
    // The full trees must exist before pruning, which can only take away nodes that are already
    // there.
    TSeriesFrame::BuildTrees();
    // Without a logic form the index is -1, which equals none of the model indices 0 to 3 listed
    // in kPrunings.
    PruneTrees(kPrunings, Logic ? Logic->ModelIndex : -1);
}

// --- communication state ------------------------------------------------------------------------

void TFormDornixVI::PageCreated()
{
    TFormDeviceUI::PageCreated();
    // These four calls need no page test here, since each checks the page class itself and does
    // nothing on other pages. They also run before the connection test below, as they work from
    // the meter data and cope with a missing form.
    EnableModuleGroups1();
    EnableModuleGroups2();
    ApplyLineToLineWiring();
    EnableModuleSettingsGroups();

    // The rest depends on the kind of connection. With no form or no connection, the password
    // entry and the MAC address labels stay as the page was built.
    TFormDornixVIForm* form = DornixVIForm();
    if (!form || !form->Connection)
        return;
    const bool network = IsNetworkConnection();
    // The page has one class, so at most one of the three names matches and the password entry is
    // set once at most.
    for (const char* general : kGeneralSettingsPages)
        if (PageIs(general))
            ShowPasswordEntry(network, QStringLiteral("LabelPassword"));
    // The MAC address shows only when the firmware condition holds and the connection is a network
    // one; failing either hides both the value and its caption. The two flags are also stored in
    // the form's meter data, and the labels are set from the stored values.
    if (PageIs(DornixVIPages::QM_NetModuleSettings)) {
        const bool macShown = form->FirmwareFrom("2.01") && network;
        form->Meter.NetModuleMacVisible = {macShown, macShown};
        SetVisible(QStringLiteral("LabelMACAddr"), form->Meter.NetModuleMacVisible[0]);
        SetVisible(QStringLiteral("LabelMACAddrCaption"), form->Meter.NetModuleMacVisible[1]);
    }
}

// Sets the writing controls of the current page by link state. It first refreshes the form's
// network-module flags, then applies the rule of each matching row; without a page there is
// nothing to set.
void TFormDornixVI::UpdateCommState()
{
    TFormDornixVIForm* form = DornixVIForm();
    const TFrameQM_Page* page = Page();
    if (!page)
        return;
    // Read once, so that the flags and all the rules in this pass work from the same link state.
    const bool polling = IsPolling();
    // Each flag is refreshed only while its own page is shown and otherwise keeps its last value.
    // This has to come before the rows are applied, because the NetModuleButtons and NetModule2
    // rules read these flags.
    if (form) {
        if (PageIs(DornixVIPages::QM_NetModuleSettings))
            form->NetModuleButtonsEnabled = polling;
        // The second network module needs more than a polling link: a connection must exist and
        // the form must report through NetModule2SendsHere that it sends here.
        if (PageIs(DornixVIPages::QM_NetModuleSettings2))
            form->NetModule2Writable = form->Connection && polling && form->NetModule2SendsHere();
    }
    // Turns a row's rule into the enabled state of its controls. The return type allows an empty
    // result, but each rule here gives a definite true or false.
    EnableRowControls(CommStateRows(), page->PageClass(), [&](Writable rule) -> std::optional<bool> {
        switch (rule) {
        case Writable::Polling: return polling;
        // Without a form the wiring is unknown and does not count as line-to-line, so the
        // per-phase labels then follow polling alone.
        case Writable::PollingPerPhase: return polling && !(form && form->Meter.LineToLineWiring);
        case Writable::Never: return false;
        case Writable::NetModuleButtons: return form && form->NetModuleButtonsEnabled;
        case Writable::NetModule2: return form && form->NetModule2Writable;
        }
        // Every enumerator returns inside the switch, so this is reached only by a value outside
        // the enumeration. It also gives the function a return on each path.
        return polling;
    });
}

// --- I/O modules --------------------------------------------------------------------------------

void TFormDornixVI::EnableModuleGroups1()
{
    // The group's control names belong to this page, so on any other page the call does nothing
    // and can be made without checking first.
    if (PageIs(DornixVIPages::QM_IOModules1))
        EnableModuleGroups(1);
}

void TFormDornixVI::EnableModuleGroups2()
{
    if (PageIs(DornixVIPages::QM_IOModules2))
        EnableModuleGroups(2);
}

// Goes through the three module kinds of one group and enables the controls of those that are
// fitted. Without a form no module counts as present, and the whole group is disabled.
void TFormDornixVI::EnableModuleGroups(int group)
{
    const TFormDornixVIForm* form = DornixVIForm();
    const bool polling = IsPolling();
    for (int kind = 1; kind <= 3; ++kind) {
        // The slots of the two groups alternate: group 1 reads flags 0, 2 and 4, group 2 reads 1,
        // 3 and 5. M32, for example, is (3 - 1) * 2 + (2 - 1) = 5.
        const bool present = form && form->Meter.IOModulePresent[ModuleSlot(kind, group)];
        const ModuleControls controls = ModuleControlsOf(kind, group);
        for (const QString& name : controls.labels)
            SetEnabled(name, present);
        // A relay switch is a write: it also waits for the link to poll.
        for (const QString& name : controls.relayButtons)
            SetEnabled(name, present && polling);
    }
}

// Enables the type selectors for module kinds 1 and 3 on the first I/O settings page; kind 2 has
// no selector here.
void TFormDornixVI::EnableModuleSettingsGroups()
{
    if (!PageIs(DornixVIPages::QM_IOModules1Settings))
        return;
    const TFormDornixVIForm* form = DornixVIForm();
    // One selector serves both groups, so a module in either is enough. Kind 1 looks at slots 0
    // and 1, kind 3 at slots 4 and 5, and without a form the result is false.
    const auto present = [form](int kind) {
        return form && (form->Meter.IOModulePresent[ModuleSlot(kind, 1)] || form->Meter.IOModulePresent[ModuleSlot(kind, 2)]);
    };
    SetEnabled(QStringLiteral("ComboIOM1_Type"), present(1));
    SetEnabled(QStringLiteral("ComboIOM3_Type"), present(3));
}

// Adapts the page to the wiring held in the meter data. The phase angle page swaps one panel for
// the other, while the real-time page keeps its per-phase values in place and only disables them.
void TFormDornixVI::ApplyLineToLineWiring()
{
    TFormDornixVIForm* form = DornixVIForm();
    // A missing form counts as not line-to-line, so the line-to-neutral panel and values are the
    // default.
    const bool lineToLine = form && form->Meter.LineToLineWiring;
    if (PageIs(DornixVIPages::QM_PhaseAngle)) {
        SetVisible(QStringLiteral("PanelPhaseAngleLN"), !lineToLine);
        SetVisible(QStringLiteral("PanelPhaseAngleLL"), lineToLine);
    } else if (PageIs(DornixVIPages::QM_Base)) {
        for (const char* name : kLineToNeutralValues)
            SetEnabled(QString::fromLatin1(name), !lineToLine);
    } else if (PageIs(DornixVIPages::QM_Energy) && form) {
        // The per-phase energy labels depend on polling as well as on wiring, so they are not set
        // here. The form is asked to announce the communication state, and the PollingPerPhase
        // rule combines the two conditions.
        form->NotifyCommState();
    }
}

// Tells whether an input's label should show its on/off state. It undoes the numbering of
// GroupStateLabels to find the module, then tests the input's bit in that module's type mask. The
// input must lie in 0 to 27, the range of the two groups.
bool TFormDornixVI::InputShowsState(int input) const
{
    // A counting input shows its count from the counter block instead.
    const TFormDornixVIForm* form = DornixVIForm();
    // Without a form there is no type mask to consult, so no input is reported as showing its
    // state.
    if (!form)
        return false;
    // Input 22 gives group 22 / 14 + 1 = 2 and remainder 8. The loop takes off the six inputs of
    // kind 1, leaving di = 2 at kind 2, which is M22_DI3 in slot 3.
    const int group = input / 14 + 1;
    int di = input % 14;
    int kind = 1;
    // The bound at kind 3 lets the last kind take whatever remains: remainder 13 becomes 13 - 6 -
    // 4 = 3, the fourth input of kind 3.
    for (; kind < 3 && di >= InputCount(kind); ++kind)
        di -= InputCount(kind);
    // A set bit marks a counting input, so the result is negated. Bit 0 belongs to DI1, as di
    // counts from zero while the labels count from one.
    return !((form->IOModuleWords().DITypeMask[ModuleSlot(kind, group)] >> di) & 1);
}

// Forms the two-digit relay name used in the control names: module 3 gives 31, as in M31. The coil
// number is passed on unchanged, with no offset added for the group.
void TFormDornixVI::SwitchRelay1(int module, int coil) { SwitchRelay(module * 10 + 1, coil); }

// The same for group 2, so module 3 gives 32.
void TFormDornixVI::SwitchRelay2(int module, int coil) { SwitchRelay(module * 10 + 2, coil); }

// Builds the switch request and queues it on the current page. The name serves to identify the
// relay in the request options, while the coil number selects which one is switched.
void TFormDornixVI::SwitchRelay(int relayName, int coil)
{
    TFormDornixVIForm* form = DornixVIForm();
    TFrameQM_Page* page = Page();
    // Both pointers are dereferenced in the call below, so a missing form or page ends the action
    // here.
    if (!form || !page)
        return;
    const QString request = RelaySwitchRequest(
        *page, *form,
        {.coil = coil, .name = QString::number(relayName), .caption = QStringLiteral("Confirm"), .coils = 8});
    // An empty request means there is nothing to send, and no command is queued. Otherwise the
    // request goes first in the list, ahead of the fixed second entry, and both are queued as one
    // command.
    if (!request.isEmpty())
        page->QueueCommand({request, QStringLiteral("01,01,00,00,00,08")});
}
