/*
 * Describes in static tables what the window of a Dornix-N device can show, and applies them by
 * model, firmware and wiring. The node, page class and state label tables go to the base frame
 * through Pages. BuildTrees() has the base build both trees and then prunes them, PageOfNode()
 * turns a node into a page index, and the factory rows turn that index into a page class. Once a
 * page exists, the remaining methods look up its class name in further tables and enable, grey or
 * hide its controls by object name. Model, firmware and wiring are read through the logic form, so
 * these must be known before the trees are built.
 */
#include "series/dornix_n/frmDornixTN.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/DevicePage.h"
#include "device/SeriesFrameDefinitions.h"
#include "device/SettingsControlTable.h"
#include "device/SettingsWrite.h"
#include "device/frmPModbus.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "series/dornix_n/frmQN9_PhaseAngle.h"
#include "series/dornix_n/frmQN9_PhaseSequence.h"
#include "series/dornix_n/frmQN9_THD_total.h"
#include "series/dornix_n/frmQNB_NetModuleSettings.h"
#include "series/dornix_n/frmQNB_NetModuleSettings2.h"
#include "series/dornix_n/frmQNT_DIDO.h"
#include "series/dornix_n/frmQNT_PulseInputSettings.h"
#include "series/dornix_n/frmQNT_RTEnergy.h"
#include "series/dornix_n/frmQNT_TOUHolidaySettings.h"
#include "series/dornix_n/frmQNT_TOUSettings.h"
#include "series/dornix_n/frmQN_EnergyTHD.h"
#include "series/dornix_n/frmQN_GeneralSettingsPage.h"
#include "series/dornix_n/frmQN_HarmonicsPage.h"
#include "series/dornix_n/frmQN_ListPage.h"
#include "series/dornix_n/frmQN_MeterInfoPage.h"
#include "series/dornix_n/frmQN_OutputSettingsPage.h"
#include "series/dornix_n/frmQN_Page.h"
#include "series/dornix_n/frmQN_RealTimePage.h"
#include "series/dornix_n/frmQN_TOUPage.h"

#include <QLabel>
#include <QMetaObject>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <initializer_list>

// Explicit instantiation puts the members of the base template into this unit, where the page
// header is included. The class header only forward-declares TFrameQN_Page.
template class TSeriesFrame<TFrameQN_Page, TFormDornixTN>;

namespace {

using F = TFormDornixTNForm;
namespace P = DornixTNPages;

// --- trees ---------------------------------------------------------------------------------------

using Frame = TFormDornixTN;

// Every node, in tree order; the nodes a model or firmware lacks are deleted afterwards. The
// top "Energy" node is a heading of no page for model 2.
const SeriesPageNode kPageNodes[] = {
    {F::PageRealTime, ExplorerTree::Readings, {"Real-Time Metering"}},
    {F::PageDigitalIO, ExplorerTree::Readings, {"Digital I/O"}},
    {F::PageEnergy, ExplorerTree::Readings, {"Energy"}},
    {F::PageEnergy, ExplorerTree::Readings, {"Energy", "Real-Time"}},
    {F::PageCurrentMonthTOU, ExplorerTree::Readings, {"Energy", "Current Month TOU"}},
    {F::PagePriorMonthTOU, ExplorerTree::Readings, {"Energy", "Prior Month TOU"}},
    {F::PageMaximumDemand, ExplorerTree::Readings, {"Energy", "Maximum Demand"}},
    {F::PageEnergyTHD, ExplorerTree::Readings, {"Energy and Harmonics"}},
    {F::PageTHD, ExplorerTree::Readings, {"Harmonics", "THD"}},
    {F::PageVoltageSpectrum, ExplorerTree::Readings, {"Harmonics", "Voltage Spectrum"}},
    {F::PageCurrentSpectrum, ExplorerTree::Readings, {"Harmonics", "Current Spectrum"}},
    {F::PageSequenceComponent, ExplorerTree::Readings, {"Sequence Component"}},
    {F::PagePhaseAngles, ExplorerTree::Readings, {"Phase Angles"}},
    {F::PageMaxMin, ExplorerTree::Readings, {"Max and Min"}},
    {F::PageSOELog, ExplorerTree::Readings, {"SOE Log"}},
    {F::PageAlarmLog, ExplorerTree::Readings, {"Alarm Log"}},
    {F::PagePQEventLog, ExplorerTree::Readings, {"PQ Event Log"}},
    {F::PageDeviceInfo, ExplorerTree::Readings, {"Device Information"}},
    {F::PageGeneralSettings, ExplorerTree::Settings, {"General"}},
    {F::PageIOSettings, ExplorerTree::Settings, {"Digital I/O"}},
    {F::PageTOUSettings, ExplorerTree::Settings, {"TOU"}},
    {F::PageTOUHolidaySettings, ExplorerTree::Settings, {"TOU Holiday"}},
    {F::PageNetModule, ExplorerTree::Settings, {"Net Module"}},
    {F::PageNetModule2, ExplorerTree::Settings, {"Net Module 2"}},
    {F::PagePulseInput, ExplorerTree::Settings, {"Pulse Input"}},
};

// When a deletion applies, by firmware band.
enum class Band { Always, Below301, Below201, From201 };

// The nodes deleted for a model; a caption starting with "=" is matched whole, the others as
// part of a caption. The settings nodes of the groups Send All writes follow the logic form's
// settings groups instead.
struct Deletion {
    // Compared with BuiltModel(), so a row for 3 covers every model index outside 0..2.
    int model;
    // Bands overlap: firmware below 2.01 is also below 3.01, and firmware from 3.01 is also from
    // 2.01. Several rows of one model can therefore apply in the same pass.
    Band band;
    // Captions are written untranslated, without their parents. BuildTrees() translates them just
    // before the search.
    std::initializer_list<const char*> readings;
    // Same notation, for the Settings tree. "Digital I/O" names a node in both trees, so the list
    // a caption stands in decides which node goes.
    std::initializer_list<const char*> settings;
};

// The exact marks protect longer captions: "Real-Time" as part of a caption would also take
// "Real-Time Metering", and "Energy" or "Harmonics" would take "Energy and Harmonics". Example:
// model 1 with firmware 2.50 gets its Always, Below301 and From201 rows, which leaves Digital I/O,
// Energy and SOE Log in place but removes Energy and Harmonics. Model 3 keeps just Real-Time
// Metering, Energy and Device Information of the readings.
const Deletion kDeletions[] = {
    {0, Band::Always, {"=Real-Time", "Current Month TOU", "Prior Month TOU", "Maximum Demand", "PQ Event Log"}, {}},
    {0, Band::Below301, {"Digital I/O", "THD", "Sequence Component", "Phase Angles", "SOE Log", "Alarm Log"},
     {"Pulse Input"}},
    {0, Band::Below201, {"=Energy"}, {}},
    {0, Band::From201, {"Energy and Harmonics"}, {}},
    {1, Band::Always, {"=Real-Time", "Current Month TOU", "Prior Month TOU", "Maximum Demand"}, {}},
    {1, Band::Below301, {"THD", "Sequence Component", "Phase Angles", "Alarm Log", "PQ Event Log"}, {}},
    {1, Band::Below201, {"Digital I/O", "=Energy", "SOE Log"}, {"Pulse Input"}},
    {1, Band::From201, {"Energy and Harmonics"}, {}},
    {2, Band::Always, {"Energy and Harmonics"}, {}},
    {2, Band::Below301, {"Maximum Demand", "THD", "Sequence Component", "Phase Angles", "Alarm Log", "PQ Event Log"}, {}},
    {2, Band::Below201, {"Voltage Spectrum", "Current Spectrum", "=Harmonics"}, {}},
    {3, Band::Always,
     {"Digital I/O", "=Real-Time", "Current Month TOU", "Prior Month TOU", "Maximum Demand", "Energy and Harmonics", "THD",
      "Voltage Spectrum", "Current Spectrum", "=Harmonics", "Sequence Component", "Phase Angles", "Max and Min",
      "SOE Log", "Alarm Log", "PQ Event Log"},
     {"Pulse Input"}},
};

// --- page factory ------------------------------------------------------------------------------

// The factory's conditions read the model index built for (3 for anything above 2) and the
// firmware bands; the class of each page index is the first row whose condition holds.
bool From201(const Frame& f) { return f.FirmwareFrom("2.01"); }
// Stands as a row condition by itself, so its signature has to match the condition type of the
// table. Firmware that passes this test passes From201 too, which is why the 3.01 rows of a page
// come before its 2.01 rows.
bool From301(const Frame& f) { return f.FirmwareFrom("3.01"); }

// Order within a page matters: the rows with a null condition are the fallbacks and must stay last
// for their page. Example for PageRealTime: model 1 with firmware 3.01 takes the first row,
// QNT_Base. With 2.50 it fails the first three and ends at QN_Base, while model 2 stops at the
// third row with QNT_Base and model 3 at the second with QNW_Base. The second row sees firmware
// 3.01 only for model 3, since the first has already taken the others.
const Frame::PageClassRow kPageClasses[] = {
    {F::PageRealTime, P::QNT_Base, [](const Frame& f) { return From301(f) && f.BuiltModel() < 3; }, Frame::Make<TFrameQNT_Base>},
    {F::PageRealTime, P::QNW_Base, [](const Frame& f) { return From301(f) || f.BuiltModel() == 3; }, Frame::Make<TFrameQNW_Base>},
    {F::PageRealTime, P::QNT_Base, [](const Frame& f) { return f.BuiltModel() == 2; }, Frame::Make<TFrameQNT_Base>},
    {F::PageRealTime, P::QN_Base, nullptr, Frame::Make<TFrameQN_Base>},
    {F::PageDigitalIO, P::QNT_DIDO, nullptr, Frame::Make<TFrameQNT_DIDO>},
    {F::PageEnergy, P::QNT_RTEnergy, nullptr, Frame::Make<TFrameQNT_RTEnergy>},
    {F::PageCurrentMonthTOU, P::QN9_SumTimeEnergy, From301, Frame::Make<TFrameQN9_SumTimeEnergy>},
    {F::PageCurrentMonthTOU, P::QNT_SumTimeEnergy, nullptr, Frame::Make<TFrameQNT_SumTimeEnergy>},
    {F::PagePriorMonthTOU, P::QN9_UltimoTimeEnergy, From301, Frame::Make<TFrameQN9_UltimoTimeEnergy>},
    {F::PagePriorMonthTOU, P::QNT_UltimoTimeEnergy, nullptr, Frame::Make<TFrameQNT_UltimoTimeEnergy>},
    {F::PageMaxMin, P::QNT_MaxMin, nullptr, Frame::Make<TFrameQNT_MaxMin>},
    {F::PageSOELog, P::QNT_SOE, nullptr, Frame::Make<TFrameQNT_SOE>},
    {F::PageDeviceInfo, P::QN9_MeterInfo, From301, Frame::Make<TFrameQN9_MeterInfo>},
    {F::PageDeviceInfo, P::QN_MeterInfo, [](const Frame& f) { return f.BuiltModel() <= 1; }, Frame::Make<TFrameQN_MeterInfo>},
    {F::PageDeviceInfo, P::QNT_MeterInfo, nullptr, Frame::Make<TFrameQNT_MeterInfo>},
    {F::PageGeneralSettings, P::QN9_BaseSettings, From301, Frame::Make<TFrameQN9_BaseSettings>},
    {F::PageGeneralSettings, P::QNT_BaseSettings, [](const Frame& f) { return From201(f) || f.BuiltModel() == 2; },
     Frame::Make<TFrameQNT_BaseSettings>},
    {F::PageGeneralSettings, P::QN_BaseSettings, [](const Frame& f) { return f.BuiltModel() <= 1; }, Frame::Make<TFrameQN_BaseSettings>},
    {F::PageGeneralSettings, P::QNW_BaseSettings, nullptr, Frame::Make<TFrameQNW_BaseSettings>},
    {F::PageIOSettings, P::QN9_OutputSettings, From301, Frame::Make<TFrameQN9_OutputSettings>},
    {F::PageIOSettings, P::QNT_OutputSettings, [](const Frame& f) { return From201(f) || f.BuiltModel() == 2; },
     Frame::Make<TFrameQNT_OutputSettings>},
    {F::PageIOSettings, P::QN_OutputSettings, nullptr, Frame::Make<TFrameQN_OutputSettings>},
    {F::PageTOUSettings, P::QNT_TOUSettings, nullptr, Frame::Make<TFrameQNT_TOUSettings>},
    {F::PageTOUHolidaySettings, P::QNT_TOUHolidaySettings, nullptr, Frame::Make<TFrameQNT_TOUHolidaySettings>},
    {F::PagePulseInput, P::QNT_PulseInputSettings, nullptr, Frame::Make<TFrameQNT_PulseInputSettings>},
    {F::PageEnergyTHD, P::QN_EnergyTHD, nullptr, Frame::Make<TFrameQN_EnergyTHD>},
    {F::PageVoltageSpectrum, P::QN9_THD_V, From301, Frame::Make<TFrameQN9_THD_V>},
    {F::PageVoltageSpectrum, P::QNB_THD_V, From201, Frame::Make<TFrameQNB_THD_V>},
    {F::PageVoltageSpectrum, P::QN_THD_V, nullptr, Frame::Make<TFrameQN_THD_V>},
    {F::PageCurrentSpectrum, P::QN9_THD_I, From301, Frame::Make<TFrameQN9_THD_I>},
    {F::PageCurrentSpectrum, P::QNB_THD_I, From201, Frame::Make<TFrameQNB_THD_I>},
    {F::PageCurrentSpectrum, P::QN_THD_I, nullptr, Frame::Make<TFrameQN_THD_I>},
    {F::PageNetModule, P::QNB_NetModuleSettings, nullptr, Frame::Make<TFrameQNB_NetModuleSettings>},
    {F::PageNetModule2, P::QNB_NetModuleSettings2, nullptr, Frame::Make<TFrameQNB_NetModuleSettings2>},
    {F::PageMaximumDemand, P::QN9_TouDemand, nullptr, Frame::Make<TFrameQN9_TouDemand>},
    {F::PageTHD, P::QN9_THD_total, nullptr, Frame::Make<TFrameQN9_THD_total>},
    {F::PageAlarmLog, P::QN9_Alarm, nullptr, Frame::Make<TFrameQN9_Alarm>},
    {F::PagePQEventLog, P::QN9_PQEvent, nullptr, Frame::Make<TFrameQN9_PQEvent>},
    {F::PageSequenceComponent, P::QN9_PhaseSequence, nullptr, Frame::Make<TFrameQN9_PhaseSequence>},
    {F::PagePhaseAngles, P::QN9_PhaseAngle, nullptr, Frame::Make<TFrameQN9_PhaseAngle>},
};

// Each name here is also the class of a row in kPageClasses. A settings page added to the factory
// needs its name here as well, or the frame is not told that it is a settings page.
const char* const kSettingsPageClasses[] = {
    P::QN_BaseSettings,    P::QNT_BaseSettings,       P::QN9_BaseSettings,      P::QNW_BaseSettings,
    P::QN_OutputSettings,  P::QNT_OutputSettings,     P::QN9_OutputSettings,    P::QNT_TOUSettings,
    P::QNT_TOUHolidaySettings, P::QNB_NetModuleSettings, P::QNB_NetModuleSettings2, P::QNT_PulseInputSettings,
};

// The alternatives the factory can make for PageGeneralSettings. PageCreated() uses the list to
// treat them alike, so a further general page class has to be added here too.
const char* const kGeneralSettingsPages[] = {P::QN_BaseSettings, P::QNT_BaseSettings, P::QN9_BaseSettings,
                                             P::QNW_BaseSettings};

// --- writing controls ----------------------------------------------------------------------------

// The 25 time-of-use energies preset by clicking them, with a suffix ("" or "_last").
QStringList TOUPresetLabels(const QString& suffix)
{
    // The inner call joins each of the five stems to each of the five periods, and the outer one
    // adds the suffix to all 25. With "_last", "LabelEp_pos_" and "peak" give
    // "LabelEp_pos_peak_last". The results must equal the object names on the page, as the
    // controls are found by them.
    return Suffixed(Suffixed({"LabelEp_pos_", "LabelEp_neg_", "Eq_C_", "Eq_L_", "LabelEs_"},
                             {"sharp", "peak", "even", "trough", "total"}),
                    {suffix});
}

// Name endings joined to the LabelEp, LabelEq and LabelEs stems of the real-time energy page,
// which makes 24 names such as "LabelEp_imp" and "LabelEs_q4".
const QStringList kEnergyRows = {"_imp", "_exp", "_total", "_net", "_q1", "_q2", "_q3", "_q4"};

// The incremental table of the 3.01 current-month page: row captions and their five values.
QStringList IncrementalTOULabels()
{
    // Three quantities by eight rows by six names give 144 entries. For "Ep" and "imp2" the key is
    // "Ep_imp2": the caption is "Label_Ep_imp2", with an underscore after Label, and the values
    // run from "LabelEp_imp2_t1" to "LabelEp_imp2_total", without it.
    QStringList names;
    for (const char* quantity : {"Ep", "Eq", "Es"}) {
        for (const char* row : {"imp2", "exp2", "total2", "net2", "q12", "q22", "q32", "q42"}) {
            const QString key = QLatin1String(quantity) + u'_' + QLatin1String(row);
            names << QStringLiteral("Label_") + key;
            for (const char* column : {"_t1", "_t2", "_t3", "_t4", "_total"})
                names << QStringLiteral("Label") + key + QLatin1String(column);
        }
    }
    return names;
}

// Shared by the rows of QNT_SumTimeEnergy and QN9_TouDemand, so a button renamed here has to be
// renamed on both pages.
const QStringList kTOUClearButtons = {"ButtonClearSharp", "ButtonClearPeak", "ButtonClearValley", "ButtonClearNormal",
                                      "ButtonClearTotal"};

// Controls enabled while the connection polls; per-phase ones (rule true) also need a wiring that
// has phases.
const QList<CommStateRow<bool>>& CommStateRows()
{
    // Built once, on the first call. A page class may have more than one row: QNT_RTEnergy has one
    // for its totals and one for its per-phase labels, because only the latter depend on the
    // wiring. A new control that writes to the device belongs in the row of its page, otherwise
    // UpdateCommState() leaves its enabled state alone.
    static const QList<CommStateRow<bool>> rows = {
        {P::QNT_Base, false, {"ButtonResetDemand"}},
        {P::QNT_RTEnergy, false,
         Suffixed({"LabelEp", "LabelEq", "LabelEs"}, kEnergyRows) + QStringList{"LabelEs", "ButtonClearEnergy"}},
        {P::QNT_RTEnergy, true,
         Suffixed({"LabelEpa", "LabelEpb", "LabelEpc", "LabelEqa", "LabelEqb", "LabelEqc"}, {"_imp", "_exp"})
             + QStringList{"LabelEsa", "LabelEsb", "LabelEsc"}},
        {P::QNT_SumTimeEnergy, false, TOUPresetLabels({}) + kTOUClearButtons},
        {P::QNT_UltimoTimeEnergy, false, TOUPresetLabels(QStringLiteral("_last"))},
        {P::QN9_SumTimeEnergy, false, IncrementalTOULabels()},
        {P::QN9_TouDemand, false, kTOUClearButtons},
        {P::QN_EnergyTHD, false, {"LabelEp_pos", "LabelEp_neg", "LabelEq_L", "LabelEq_C", "LabelEs", "ButtonClearEnergy"}},
        {P::QNT_MaxMin, false, {"ButtonClearMaxandMin"}},
        {P::QN9_Alarm, false, {"ButtonClearLog"}},
        {P::QN9_PQEvent, false, {"ButtonClearLog"}},
        {P::QNT_DIDO, false, {"ButtonClearDICounters"}},
        {P::QN_MeterInfo, false, {"ButtonClearRunTime", "ButtonClearLoadRunTime", "ButtonCaliClock"}},
        {P::QNT_MeterInfo, false, {"ButtonClearRunTime", "ButtonResetLoadTime", "ButtonCaliClock"}},
        {P::QN9_MeterInfo, false, {"ButtonClearTotalRunTime", "ButtonClearRunTime", "ButtonResetLoadTime", "ButtonCaliClock"}},
        {P::QN_BaseSettings, false, {"ButtonSetBaseSettings", "ButtonChangePassword"}},
        {P::QNT_BaseSettings, false, {"ButtonSetBaseSetting", "ButtonChangePassword"}},
        {P::QN9_BaseSettings, false, {"ButtonSetBaseSetting", "ButtonChangePassword"}},
        {P::QNW_BaseSettings, false, {"ButtonSetBaseSetting", "ButtonChangePassword"}},
        {P::QN_OutputSettings, false, {"ButtonSetOutputSettings"}},
        {P::QNT_OutputSettings, false, {"ButtonSetOutputSettings"}},
        {P::QN9_OutputSettings, false, {"ButtonSetOutputSettings"}},
        {P::QNT_TOUSettings, false, {"ButtonSetTOUSetting"}},
        {P::QNT_TOUHolidaySettings, false, {"ButtonSetTOUHolidaySetting"}},
        {P::QNB_NetModuleSettings, false, {"ButtonSetNetModuleSettings", "ButtonResetInitiallization"}},
        {P::QNB_NetModuleSettings2, false, {"ButtonSetNetModuleSettings"}},
    };
    return rows;
}

// The module labels of the older device information pages read "--" until the module answers.
const char* const kModuleLabels[] = {"LabelModuleType", "LabelMoHardVersion", "LabelMoSoftVersion", "LabelProfibusAddr"};

// The values a line-to-line wiring has no use for, greyed on the real-time pages.
struct WiringRow {
    // Matched against PageClass() of the page shown, so it must be one of the DornixTNPages names.
    const char* pageClass;
    // Object names of the labels to grey. Names the page does not have are skipped.
    QStringList labels;
};

const QList<WiringRow>& WiringRows()
{
    // The per-phase power labels, the one group that all three real-time page classes grey.
    static const QStringList phases = {"LabelPa", "LabelPb", "LabelPc", "LabelQa", "LabelQb", "LabelQc",
                                       "LabelSa", "LabelSb", "LabelSc"};
    static const QStringList voltages = {"LabelVa", "LabelVb", "LabelVc"};
    static const QStringList factors = {"LabelPFa", "LabelPFb", "LabelPFc", "LabelIn"};
    // The lists differ by page: QN_Base greys 16 labels and QNT_Base 19, while QNW_Base greys only
    // the nine phase labels and LabelIn, so its voltages and power factors stay enabled.
    static const QList<WiringRow> rows = {
        {P::QN_Base, voltages + phases + factors},
        {P::QNT_Base, voltages + QStringList{"LabelVnavg"} + phases + factors + QStringList{"LabelDmd_I4", "LabelPredDmd_I4"}},
        {P::QNW_Base, phases + QStringList{"LabelIn"}},
    };
    return rows;
}

// Has to be defined before kStateLabels, which copies it: objects of one unit that are initialized
// at run time are constructed in the order of their definitions.
const QStringList kInputLabels = {"LabelDI1", "LabelDI2", "LabelDI3", "LabelDI4"};

// The relay and input states the frame shows: the older real-time page shows the inputs only.
const StateLabelsRow kStateLabels[] = {
    {P::QNT_DIDO, 0, {"LabelDO1", "LabelDO2"}, 0, kInputLabels},
    {P::QN_Base, 0, {}, 0, kInputLabels},
};

}  // namespace

// Stands after all four tables for the same reason of construction order: the strings in
// kStateLabels must exist before Pages is built from them.
const TFormDornixTN::PageTable TFormDornixTN::Pages{kPageNodes, kPageClasses, kSettingsPageClasses, kStateLabels};

// Nothing is looked up yet: the control cache of the class starts empty, and Control() fills it
// for whichever page is current at its first use.
TFormDornixTN::TFormDornixTN(TFormDeviceLogic* owner)
    : TSeriesFrame(owner)
{
}

// Gives null when there is no logic form or it is of another class, so each caller has to test the
// result, as those here do.
TFormDornixTNForm* TFormDornixTN::DornixTNForm() const { return qobject_cast<TFormDornixTNForm*>(Logic); }

int TFormDornixTN::BuiltModel() const
{
    // Without a logic form the model counts as 0, not as 3.
    const int model = Logic ? Logic->ModelIndex : 0;
    // An index of -1 or 7 gives 3, and 0, 1 and 2 stay as they are. The deletion table and the
    // page factory both go by this value, so trees and pages agree on the model.
    return model >= 0 && model <= 2 ? model : 3;
}

// Answers false while there is no Dornix-N form. The frame then behaves as for the oldest
// firmware: the Below201 and Below301 deletions apply and the factory passes over its 2.01 and
// 3.01 rows.
bool TFormDornixTN::FirmwareFrom(const char* version) const
{
    const TFormDornixTNForm* form = DornixTNForm();
    return form && form->FirmwareFrom(version);
}

void TFormDornixTN::SetLabel(const QString& name, const QString& text) const
{
    TDevicePage::SetValue(Control<QLabel>(name), text);
}

// --- trees and pages -----------------------------------------------------------------------------

void TFormDornixTN::BuildTrees()
{
    // The base call comes first because the deletions below work on nodes that already exist.
    TSeriesFrame::BuildTrees();

    // Model and firmware are read once for the whole pass. The trees keep the shape these values
    // gave them until BuildTrees() runs again.
    const int model = BuiltModel();
    const bool from201 = FirmwareFrom("2.01");
    const bool from301 = FirmwareFrom("3.01");
    for (const Deletion& deletion : kDeletions) {
        // Example: with firmware 2.50, from201 is true and from301 false, so the Always, Below301
        // and From201 rows of the model apply and its Below201 row is passed over.
        const bool applies = deletion.model == model
                             && (deletion.band == Band::Always || (deletion.band == Band::Below301 && !from301)
                                 || (deletion.band == Band::Below201 && !from201)
                                 || (deletion.band == Band::From201 && from201));
        if (!applies)
            continue;
        // The "=" is a mark of the table and no part of the caption, so it is cut off before tr().
        // With it the text would match neither a translation entry nor a node.
        const auto remove = [](QTreeWidget* tree, const char* text) {
            const bool exact = text[0] == '=';
            DeleteTreeNodes(tree, tr(exact ? text + 1 : text), exact);
        };
        // Captions go in table order. The rows name the children of Energy and Harmonics ahead of
        // those two headings, also where they are spread over several bands.
        for (const char* text : deletion.readings)
            remove(TreeViewData, text);
        for (const char* text : deletion.settings)
            remove(TreeViewSettings, text);
    }
}

int TFormDornixTN::PageOfNode(QTreeWidgetItem* node) const
{
    const int page = TSeriesFrame::PageOfNode(node);
    // Two nodes carry PageEnergy: the top "Energy" and its child "Real-Time". Only model 2 keeps
    // that child, so there the top node, the one without a parent, is a heading and the child
    // opens the page. For the other models the child has been deleted and the top node has to open
    // the page itself.
    if (page == F::PageEnergy && !node->parent() && BuiltModel() == 2)
        return -1;
    return page;
}

void TFormDornixTN::PageToModel()
{
    // Names TFormDeviceUI directly, so the call does not go through an override in TSeriesFrame.
    TFormDeviceUI::PageToModel();
    TFrameQN_Page* page = SettingsPage();
    // A page that is not a settings page has nothing to store, and the step ends here.
    if (!page)
        return;
    try {
        // Reads the controls into the model and throws ConversionError for an entry that cannot be
        // converted. Whatever the page would store after the throw is not reached. The error is
        // caught here so that it does not end the caller's work.
        page->StoreToModel();
    } catch (const ConversionError& error) {
        // A ratio of no number keeps the model's value; the export goes on with it.
        if (TFormDornixTNForm* form = DornixTNForm())
            ReportRefusal(*form, error.message());
    }
}

// --- page state ----------------------------------------------------------------------------------

void TFormDornixTN::PageCreated()
{
    TFormDeviceUI::PageCreated();
    // Done ahead of the connection test, so that a page opened without a connection shows the
    // wiring too.
    ApplyLineToLineWiring();
    TFormDornixTNForm* form = DornixTNForm();
    // What follows depends on the kind of connection. Without one, the password entry and the MAC
    // labels stay as the page was created.
    if (!form || !form->Connection)
        return;
    const bool network = IsNetworkConnection();
    // The page has one class, so at most one name matches and the password entry is set once. It
    // is shown for a network connection and hidden for any other.
    for (const char* general : kGeneralSettingsPages)
        if (PageIs(general))
            ShowPasswordEntry(network, QStringLiteral("Label388"));
    if (PageIs(P::QNB_NetModuleSettings)) {
        // The flags record the choice in the settings of the form, while the two SetVisible()
        // calls below apply it to the page on screen. Both have to follow the same value.
        form->Settings.SetFlag(QStringLiteral("MNetMACCaptionShown"), network);
        form->Settings.SetFlag(QStringLiteral("MNetMACValueShown"), network);
        SetVisible(QStringLiteral("LabelMACAddr"), network);
        SetVisible(QStringLiteral("LabelMACAddrCaption"), network);
    }
}

void TFormDornixTN::UpdateCommState()
{
    const TFrameQN_Page* page = Page();
    // With no page shown there is nothing to enable. PageCreated() does not call this method
    // itself.
    if (!page)
        return;
    const bool polling = IsPolling();
    const TFormDornixTNForm* form = DornixTNForm();
    // Without the form the wiring counts as one that has phases, so only the polling state
    // decides.
    const bool lineToLine = form && form->LineToLineWiring;
    // The rule flag of a row arrives as perPhase. While polling with line-to-line wiring, the row
    // of "LabelEpa" gets false and the row of "LabelEp" true; without polling both get false. The
    // result always holds a value, so no matching row is left undecided.
    EnableRowControls(CommStateRows(), page->PageClass(),
                      [&](bool perPhase) -> std::optional<bool> { return polling && !(perPhase && lineToLine); });
    // Each call while polling puts the "--" back, even over values already shown, and they stay
    // until the labels are set again. QN9_MeterInfo is left out, as the placeholder is meant for
    // the two older pages.
    if (polling && (PageIs(P::QN_MeterInfo) || PageIs(P::QNT_MeterInfo)))
        for (const char* name : kModuleLabels)
            SetLabel(QLatin1String(name), QStringLiteral("--"));
}

// Acts on the page shown only, so it has to run again for every new page, as PageCreated() does,
// and after a change of the wiring. It sets both states, so going back to a wiring with phases
// enables the labels again.
void TFormDornixTN::ApplyLineToLineWiring()
{
    const TFrameQN_Page* page = Page();
    TFormDornixTNForm* form = DornixTNForm();
    if (!page || !form)
        return;
    const bool lineToLine = form->LineToLineWiring;
    for (const WiringRow& row : WiringRows()) {
        if (page->PageClass() != QLatin1String(row.pageClass))
            continue;
        // Control() gives null for a name the page lacks, and that label is passed over.
        for (const QString& name : row.labels)
            if (QWidget* label = Control(name))
                label->setEnabled(!lineToLine);
    }
    // The phase angle page has one panel for each wiring. They get opposite values, so exactly one
    // of the two is meant to show.
    if (PageIs(P::QN9_PhaseAngle)) {
        if (QWidget* panel = Control(QStringLiteral("PanelPhaseAngleLN")))
            panel->setVisible(!lineToLine);
        if (QWidget* panel = Control(QStringLiteral("PanelPhaseAngleLL")))
            panel->setVisible(lineToLine);
    }
    // The per-phase labels of this page are not in WiringRows(), because they depend on polling as
    // well as on wiring. The form is asked to announce the communication state instead, so that
    // both conditions are weighed together in UpdateCommState().
    if (PageIs(P::QNT_RTEnergy))
        form->NotifyCommState();
}
