/*
 * Ties the window of one meter series to its pages: static tables map page indexes to tree nodes
 * and page classes, and writing controls to rules that follow the polling state. The shared base
 * frame takes the tables through Pages, while the methods here run the base step first where one
 * exists and then add what the series needs. Most decisions rest on the name given by
 * ShownPageClass, so a page must report exactly a name used in the tables. Settings values travel
 * between page and model through CallPage, which reaches series pages by direct calls and other
 * pages by invokable name.
 */
#include "series/selvar680/frmSelvar680.h"

#include "foundation/UserPrompt.h"
#include "device/SeriesFrameDefinitions.h"
#include "device/frmPModbus.h"
#include "series/selvar680/frmSelvar680Form.h"
#include "series/selvar680/frmSv680_Alarm.h"
#include "series/selvar680/frmSv680_AlarmSettings.h"
#include "series/selvar680/frmSv680_BaseSetting.h"
#include "series/selvar680/frmSv680_DIRO.h"
#include "series/selvar680/frmSv680_DIROandEventAlarmSettings.h"
#include "series/selvar680/frmSv680_DataLog.h"
#include "series/selvar680/frmSv680_DataLogSettings.h"
#include "series/selvar680/frmSv680_Demand.h"
#include "series/selvar680/frmSv680_Energy.h"
#include "series/selvar680/frmSv680_Event.h"
#include "series/selvar680/frmSv680_MeterInfo.h"
#include "series/selvar680/frmSv680_NetModuleSettings.h"
#include "series/selvar680/frmSv680_NetModuleSettings2.h"
#include "series/selvar680/frmSv680_PulseInputSettings.h"
#include "series/selvar680/frmSv680_RealTime.h"
#include "series/selvar680/frmSv680_SOE.h"
#include "series/selvar680/frmSv680_TOUSettings.h"
#include "series/selvar680/frmSv680_TenYearHoliday.h"
#include "series/selvar680/frmSv680_UserAndCTSettings.h"
#include "series/selvar680/frmSv687_Harmonious.h"

#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <initializer_list>

// Explicit instantiation: the base template's members are compiled in this file, so their
// definitions and the complete page type must be visible above this line.
template class TSeriesFrame<TFrameSv680_Page, TFormSelvar680>;

namespace {

namespace P = Sv680Pages;
using F = TFormSelvar680Form;
using Frame = TFormSelvar680;

// Captions here are also matched as text elsewhere: BuildTrees deletes the "Harmonics" node and
// PageOfNode compares with "Pulse Input". Changing either caption means changing that comparison
// too.
const SeriesPageNode kPageNodes[] = {
    {F::PageRealTime, ExplorerTree::Readings, {"Real-Time Metering"}},
    {F::PageDIRO, ExplorerTree::Readings, {"DI and RO"}},
    {F::PageEnergy, ExplorerTree::Readings, {"Energy"}},
    {F::PageDemand, ExplorerTree::Readings, {"Demand"}},
    {F::PageHarmonics, ExplorerTree::Readings, {"Harmonics"}},
    {F::PageSOELog, ExplorerTree::Readings, {"SOE Log"}},
    {F::PageAlarmLog, ExplorerTree::Readings, {"Alarm Log"}},
    {F::PageSystemEventLog, ExplorerTree::Readings, {"System Event Log"}},
    {F::PageDataLog, ExplorerTree::Readings, {"Data Log"}},
    {F::PageDeviceInfo, ExplorerTree::Readings, {"Device Information"}},
    {F::PageGeneralSettings, ExplorerTree::Settings, {"Power Meter", "General"}},
    {F::PageUserAndCTSettings, ExplorerTree::Settings, {"Power Meter", "User and CT"}},
    {F::PageDIROEventSettings, ExplorerTree::Settings, {"Power Meter", "DI, RO and Event"}},
    {F::PageAlarmSettings, ExplorerTree::Settings, {"Power Meter", "Alarm"}},
    {F::PageNetModule, ExplorerTree::Settings, {"Power Meter", "Net Module"}},
    {F::PageNetModule2, ExplorerTree::Settings, {"Power Meter", "Net Module 2"}},
    {F::PageDataLog1Settings, ExplorerTree::Settings, {"Power Meter", "Data Log 1"}},
    {F::PageDataLog2Settings, ExplorerTree::Settings, {"Power Meter", "Data Log 2"}},
    {F::PageDataLog3Settings, ExplorerTree::Settings, {"Power Meter", "Data Log 3"}},
    {F::PageTOUSettings, ExplorerTree::Settings, {"Power Meter", "TOU"}},
    {F::PageTenYearHoliday, ExplorerTree::Settings, {"Power Meter", "Ten Years Holiday"}},
    {F::PagePulseInput, ExplorerTree::Settings, {"Pulse Input"}},
};

// The page class of each page as model 0 has it; one page unit serves both models.
const Frame::PageClassRow kPageClasses[] = {
    {F::PageRealTime, P::Sv680_Base, nullptr, Frame::Make<TFrameSv680_RealTime>},
    {F::PageDIRO, P::DIRO, nullptr, Frame::Make<TFrameSv680_DIRO>},
    {F::PageEnergy, P::Energy, nullptr, Frame::Make<TFrameSv680_Energy>},
    {F::PageDemand, P::Sv680_Demand, nullptr, Frame::Make<TFrameSv680_Demand>},
    {F::PageHarmonics, P::Harmonious, nullptr, Frame::Make<TFrameSv687_Harmonious>},
    {F::PageSOELog, P::SOE, nullptr, Frame::Make<TFrameSv680_SOE>},
    {F::PageAlarmLog, P::Alarm, nullptr, Frame::Make<TFrameSv680_Alarm>},
    {F::PageSystemEventLog, P::Event, nullptr, Frame::Make<TFrameSv680_Event>},
    {F::PageDataLog, P::DataLog, nullptr, Frame::Make<TFrameSv680_DataLog>},
    {F::PageDeviceInfo, P::MeterInfo, nullptr, Frame::Make<TFrameSv680_MeterInfo>},
    {F::PageGeneralSettings, P::BaseSetting, nullptr, Frame::Make<TFrameSv680_BaseSetting>},
    {F::PageUserAndCTSettings, P::UserAndCTSettings, nullptr, Frame::Make<TFrameSv680_UserAndCTSettings>},
    {F::PageDIROEventSettings, P::DIROandEventAlarmSettings, nullptr, Frame::Make<TFrameSv680_DIROandEventAlarmSettings>},
    {F::PageAlarmSettings, P::AlarmSettings, nullptr, Frame::Make<TFrameSv680_AlarmSettings>},
    {F::PageNetModule, P::NetModuleSettings, nullptr, Frame::Make<TFrameSv680_NetModuleSettings>},
    {F::PageNetModule2, P::NetModuleSettings2, nullptr, Frame::Make<TFrameSv680_NetModuleSettings2>},
    {F::PageDataLog1Settings, P::DataLog1Settings, nullptr, Frame::Make<TFrameSv680_DataLog1Settings>},
    {F::PageDataLog2Settings, P::DataLog2Settings, nullptr, Frame::Make<TFrameSv680_DataLog2Settings>},
    {F::PageDataLog3Settings, P::DataLog3Settings, nullptr, Frame::Make<TFrameSv680_DataLog3Settings>},
    {F::PageTOUSettings, P::TOUSettings, nullptr, Frame::Make<TFrameSv680_TOUSettings>},
    {F::PageTenYearHoliday, P::TenYearHoliday, nullptr, Frame::Make<TFrameSv680_TenYearHoliday>},
    {F::PagePulseInput, P::PulseInputSettings, nullptr, Frame::Make<TFrameSv680_PulseInputSettings>},
};

// The pages whose class differs for model 1 (and any model but 0).
const struct {
    // Compared with the requested index in PageClassName; a page without a row here keeps its
    // kPageClasses name for every model.
    int index;
    const char* pageClass;
} kModel1Classes[] = {
    {F::PageRealTime, P::Sv687_Base},
    {F::PageDemand, P::Sv687_Demand},
};

// One class for each page of the Settings tree. None of them appears in kModel1Classes, so a
// single name per page is enough for both models.
const char* const kSettingsPages[] = {
    P::BaseSetting,       P::UserAndCTSettings, P::DIROandEventAlarmSettings, P::AlarmSettings,
    P::NetModuleSettings, P::NetModuleSettings2, P::DataLog1Settings,         P::DataLog2Settings,
    P::DataLog3Settings,  P::TOUSettings,        P::TenYearHoliday,           P::PulseInputSettings,
};

// The energy page's value labels of one circuit ("in" or "u"): real time and both month grids.
QStringList EnergyLabels(const QString& circuit)
{
    // The suffixes combine with each stem, giving names such as RTEpin_A and CMEpin_A_T1. One
    // circuit has 3 x 4 = 12 real-time labels and 2 x 4 x 5 = 40 month labels, 52 in total. The
    // names must match the page's object names.
    return Suffixed({"RTEp" + circuit + "_", "RTEq" + circuit + "_", "RTEs" + circuit + "_"}, {"A", "B", "C", "S"})
           + Suffixed(Suffixed({"CMEp" + circuit + "_", "PMEp" + circuit + "_"}, {"A_", "B_", "C_", "S_"}),
                      {"T1", "T2", "T3", "T4", "Total"});
}

// How a writing control follows the polling state.
enum class Writable {
    Polling,         // enabled exactly while polling
    OnlyWhenStopped, // disabled while stopped; while polling the page decides
    Never,           // a stop button: nothing runs on a page just shown
};

// Rows are keyed by reported class name, so the real-time and demand pages need a row for each
// model's name. A class may also have several rows when its controls follow different rules, as
// the energy and event pages do.
const QList<CommStateRow<Writable>>& CommStateRows()
{
    // Built on the first call and kept, so the energy label names are not put together again at
    // each change of the polling state.
    static const QList<CommStateRow<Writable>> rows = {
        {P::Sv680_Base, Writable::Polling, {"ComboUser"}},
        {P::Sv687_Base, Writable::Polling, {"ComboUser"}},
        {P::Harmonious, Writable::Polling, {"ComboUser"}},
        {P::DIRO, Writable::Polling, {"SpeedRO1", "SpeedRO2", "SpeedRO3", "SpeedRO4"}},
        {P::Energy, Writable::Polling, QStringList{"ComboUser", "ButtonClearEnergy"} + EnergyLabels("in")},
        {P::Energy, Writable::OnlyWhenStopped, EnergyLabels("u")},
        {P::Sv680_Demand, Writable::Polling, {"ComboUser", "ButtonClearDema"}},
        {P::Sv687_Demand, Writable::Polling, {"ComboUser", "ButtonClearDema"}},
        {P::SOE, Writable::Polling, {"ButtonClearSOE"}},
        {P::Alarm, Writable::Polling, {"ButtonClearAlarm"}},
        {P::Event, Writable::Polling, {"ButtonClearEvent", "ButtonReadEvent"}},
        {P::Event, Writable::Never, {"StopReading"}},
        {P::MeterInfo, Writable::Polling, {"ButtonCaliClock", "ButtonResetBetteryRunTime", "ButtonClearRunTime"}},
        {P::BaseSetting, Writable::Polling, {"ButtonSetBaseSettings", "ButtonChangePassword"}},
        {P::UserAndCTSettings, Writable::Polling, {"ButtonSetUserSettings", "ButtonResetInitiallization"}},
        {P::DIROandEventAlarmSettings,
         Writable::Polling,
         {"ButtonClearDI1", "ButtonClearDI2", "ButtonClearDI3", "ButtonClearDI4", "ButtonClearDI5", "ButtonClearDI6",
          "ButtonClearDI7", "ButtonClearDI8", "ButtonSetDIROSettings"}},
        {P::AlarmSettings, Writable::Polling, {"ButtonSetAlarmSettings"}},
        {P::NetModuleSettings, Writable::Polling, {"ButtonUpdate", "ButtonResetInitiallization"}},
        {P::NetModuleSettings2, Writable::Polling, {"ButtonUpdate"}},
        {P::DataLog1Settings, Writable::Polling, {"ButtonUpdate"}},
        {P::DataLog2Settings, Writable::Polling, {"ButtonUpdate"}},
        {P::DataLog3Settings, Writable::Polling, {"ButtonUpdate"}},
        {P::TOUSettings, Writable::Polling, {"ButtonTOUSetting"}},
        {P::TenYearHoliday, Writable::Polling, {"ButtonUpdateDevice"}},
    };
    return rows;
}

} // namespace

// Stands after the arrays it names because objects of one file are initialised in order of
// definition; moving it above them could read rows not yet built.
const TFormSelvar680::PageTable TFormSelvar680::Pages{kPageNodes, kPageClasses, kSettingsPages, {}, P::DataLog};

TFormSelvar680::TFormSelvar680(TFormDeviceLogic* owner)
    : TSeriesFrame(owner)
{
}

// Null when the owner is absent or is another kind of form, so callers test the result before
// using it.
TFormSelvar680Form* TFormSelvar680::Selvar680Form() const { return qobject_cast<TFormSelvar680Form*>(Logic); }

QString TFormSelvar680::ShownPageClass() const
{
    // A series page names itself, because one C++ class can serve both models: the real-time page
    // may stand for Sv680_Base or Sv687_Base, which its meta-object could not tell apart.
    if (const TFrameSv680_Page* page = Page())
        return page->PageClass();
    return CurrentPage ? QString::fromLatin1(CurrentPage->metaObject()->className()) : QString();
}

// The operation must be spelled exactly like the page's method. For a series page, a name other
// than the three compared here does nothing.
void TFormSelvar680::CallPage(const char* operation) const
{
    if (TFrameSv680_Page* page = Page()) {
        if (qstrcmp(operation, "UpdateFromModel") == 0)
            page->UpdateFromModel();
        else if (qstrcmp(operation, "ShowModelKeepingChanges") == 0)
            page->ShowModelKeepingChanges();
        else if (qstrcmp(operation, "StoreToModel") == 0)
            page->StoreToModel();
        // Returning here keeps a series page from being called a second time through the invokable
        // route below.
        return;
    }
    // A page of another kind (the time-of-use editors) offers the operation as an invokable; its
    // editor keeps the user's changes through a reply itself.
    if (CurrentPage)
        QMetaObject::invokeMethod(CurrentPage.data(),
                                  qstrcmp(operation, "ShowModelKeepingChanges") == 0 ? "UpdateFromModel" : operation);
}

void TFormSelvar680::BuildTrees()
{
    // The base builds the trees from the page table first; the harmonics node has to exist before
    // it can be pruned.
    TSeriesFrame::BuildTrees();
    const TFormSelvar680Form* form = Selvar680Form();
    // With no owner the model counts as 0, so the harmonics node is removed. A model 1 device
    // loses it too once its form has NoHarmonics set.
    const int model = Logic ? Logic->ModelIndex : 0;
    if (model == 0 || (form && form->NoHarmonics))
        DeleteTreeNodes(TreeViewData, tr("Harmonics"), false);
}

int TFormSelvar680::PageOfNode(QTreeWidgetItem* node) const
{
    // "Pulse Input" opens its page at any level; the others under their own parent only.
    if (node && node->treeWidget() == TreeViewSettings && node->text(0) == tr("Pulse Input"))
        return F::PagePulseInput;
    // Nodes not caught by the caption test go through the base lookup, including a "Pulse Input"
    // caption outside the Settings tree.
    return TSeriesFrame::PageOfNode(node);
}

QString TFormSelvar680::PagePath(int pageIndex)
{
    // A one-step path has no separator: the pulse input page gives "Pulse Input", while the TOU
    // page gives "Power Meter > TOU".
    const SeriesPageNode* row = RowOfPage(kPageNodes, pageIndex);
    return row ? StepCaptions(staticMetaObject, row->path).join(QStringLiteral(" > ")) : QString();
}

QString TFormSelvar680::PageClassName(int pageIndex, int modelIndex)
{
    // The general table is searched first, so an unknown index gives an empty name for any model.
    // For the demand page, model 0 gives TFrameSv680_Demand and model 1 TFrameSv687_Demand; the
    // energy page gives TFrameSv680_Energy for both.
    const Frame::PageClassRow* row = RowOfPage(kPageClasses, pageIndex);
    if (!row)
        return {};
    // Any model index other than 0 takes the model-1 class.
    if (modelIndex != 0)
        for (const auto& model1 : kModel1Classes)
            if (model1.index == pageIndex)
                return QString::fromLatin1(model1.pageClass);
    return QString::fromLatin1(row->name);
}

void TFormSelvar680::PageCreated()
{
    // The connection kind is applied after the base step and afresh for each page created, since
    // the new page's widgets know nothing of it.
    TFormDeviceUI::PageCreated();
    if (!CurrentPage || !Logic || !Logic->Connection)
        return;
    const bool network = Logic->Connection->IsNetwork;
    if (PageIs(P::BaseSetting)) {
        ShowPasswordEntry(network, QStringLiteral("Label388"));
    } else if (PageIs(P::NetModuleSettings)) {
        TFormSelvar680Form* form = Selvar680Form();
        if (!form)
            return;
        // The form keeps both flags as well as the page showing them. They take the same value, so
        // the two MAC labels appear together, on a network connection only.
        form->MacLabelVisible = network;
        form->MacValueVisible = network;
        SetVisible(QStringLiteral("LabelMACAddr"), form->MacLabelVisible);
        SetVisible(QStringLiteral("LabelMACAddrCaption"), form->MacValueVisible);
    }
}

void TFormSelvar680::UpdateCommState()
{
    TFormDeviceUI::UpdateCommState();
    if (!CurrentPage)
        return;
    const bool polling = IsPolling();
    // The callback turns a row's rule into an enabled state, and an empty optional means the row
    // sets none. On the energy page, polling enables the "in" labels and leaves the "u" labels to
    // the page; stopping disables both groups.
    EnableRowControls(CommStateRows(), ShownPageClass(), [polling](Writable rule) -> std::optional<bool> {
        switch (rule) {
        case Writable::Polling: return polling;
        // The explicit optional is needed because nullopt and a plain bool have no common type in
        // a conditional expression.
        case Writable::OnlyWhenStopped: return polling ? std::nullopt : std::optional<bool>(false);
        case Writable::Never: return false;
        }
        return std::nullopt;
    });
}

void TFormSelvar680::ModelToPage()
{
    TFormDeviceUI::ModelToPage();
    // Reading pages are left out here and in PageToModel: they hold no settings to exchange with
    // the model.
    if (SettingsPageClasses().contains(ShownPageClass()))
        CallPage("UpdateFromModel");
}

void TFormSelvar680::PageToModel()
{
    // The mirror of ModelToPage: base step first, then the settings page shown writes its entries
    // into the model.
    TFormDeviceUI::PageToModel();
    if (SettingsPageClasses().contains(ShownPageClass()))
        CallPage("StoreToModel");
}

int TFormSelvar680::GetRadioPair(const QRadioButton* first, const QRadioButton* second)
{
    // A null button counts as not checked, and the first button wins should both be checked.
    if (first && first->isChecked())
        return 0;
    if (second && second->isChecked())
        return 1;
    return -1;
}

void TFormSelvar680::SetRadioPair(int value, QRadioButton* first, QRadioButton* second)
{
    // Only ever checks a button, relying on the pair being exclusive to clear the other. A value
    // of 2 checks the second, so GetRadioPair then gives back 1, not 2; its -1 for no choice
    // passes through here without effect.
    if (value == 0 && first)
        first->setChecked(true);
    else if (value >= 1 && second)
        second->setChecked(true);
}
