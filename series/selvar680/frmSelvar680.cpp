#include "series/selvar680/frmSelvar680.h"

#include "app/UserPrompt.h"
#include "app/frmPModbus.h"
#include "device/SeriesFrameDefinitions.h"
#include "series/selvar680/frmSelvar680Form.h"
#include "series/selvar680/frmSv680_DataLog.h"
#include "series/selvar680/frmSv680_DataLogSettings.h"
#include "series/selvar680/frmSv680_Alarm.h"
#include "series/selvar680/frmSv680_AlarmSettings.h"
#include "series/selvar680/frmSv680_BaseSetting.h"
#include "series/selvar680/frmSv680_DIRO.h"
#include "series/selvar680/frmSv680_DIROandEventAlarmSettings.h"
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

template class TSeriesFrame<TFrameSv680_Page>;

namespace {

namespace P = Sv680Pages;
using F = TFormSelvar680Form;

template <class T>
TFrameSv680_Page* MakePage(TFormSelvar680* owner)
{
    return new T(owner);
}

// One node of the explorer trees, its page and the page class of each model (model 1's where it
// differs).
struct PageRow {
    int index;
    ExplorerTree tree;
    std::initializer_list<const char*> path;
    const char* frameClass;
    const char* frameClassModel1;
    TFrameSv680_Page* (*make)(TFormSelvar680*);
};

const PageRow kPageRows[] = {
    {F::PageRealTime, ExplorerTree::Readings, {"Real-Time Metering"}, P::Sv680_Base, P::Sv687_Base, MakePage<TFrameSv680_RealTime>},
    {F::PageDIRO, ExplorerTree::Readings, {"DI and RO"}, P::DIRO, nullptr, MakePage<TFrameSv680_DIRO>},
    {F::PageEnergy, ExplorerTree::Readings, {"Energy"}, P::Energy, nullptr, MakePage<TFrameSv680_Energy>},
    {F::PageDemand, ExplorerTree::Readings, {"Demand"}, P::Sv680_Demand, P::Sv687_Demand, MakePage<TFrameSv680_Demand>},
    {F::PageHarmonics, ExplorerTree::Readings, {"Harmonics"}, P::Harmonious, nullptr, MakePage<TFrameSv687_Harmonious>},
    {F::PageSOELog, ExplorerTree::Readings, {"SOE Log"}, P::SOE, nullptr, MakePage<TFrameSv680_SOE>},
    {F::PageAlarmLog, ExplorerTree::Readings, {"Alarm Log"}, P::Alarm, nullptr, MakePage<TFrameSv680_Alarm>},
    {F::PageSystemEventLog, ExplorerTree::Readings, {"System Event Log"}, P::Event, nullptr, MakePage<TFrameSv680_Event>},
    {F::PageDataLog, ExplorerTree::Readings, {"Data Log"}, P::DataLog, nullptr, MakePage<TFrameSv680_DataLog>},
    {F::PageDeviceInfo, ExplorerTree::Readings, {"Device Information"}, P::MeterInfo, nullptr, MakePage<TFrameSv680_MeterInfo>},
    {F::PageGeneralSettings, ExplorerTree::Settings, {"Power Meter", "General"}, P::BaseSetting, nullptr, MakePage<TFrameSv680_BaseSetting>},
    {F::PageUserAndCTSettings, ExplorerTree::Settings, {"Power Meter", "User and CT"}, P::UserAndCTSettings, nullptr, MakePage<TFrameSv680_UserAndCTSettings>},
    {F::PageDIROEventSettings, ExplorerTree::Settings, {"Power Meter", "DI, RO and Event"}, P::DIROandEventAlarmSettings, nullptr, MakePage<TFrameSv680_DIROandEventAlarmSettings>},
    {F::PageAlarmSettings, ExplorerTree::Settings, {"Power Meter", "Alarm"}, P::AlarmSettings, nullptr, MakePage<TFrameSv680_AlarmSettings>},
    {F::PageNetModule, ExplorerTree::Settings, {"Power Meter", "Net Module"}, P::NetModuleSettings, nullptr, MakePage<TFrameSv680_NetModuleSettings>},
    {F::PageNetModule2, ExplorerTree::Settings, {"Power Meter", "Net Module 2"}, P::NetModuleSettings2, nullptr, MakePage<TFrameSv680_NetModuleSettings2>},
    {F::PageDataLog1Settings, ExplorerTree::Settings, {"Power Meter", "Data Log 1"}, P::DataLog1Settings, nullptr, MakePage<TFrameSv680_DataLog1Settings>},
    {F::PageDataLog2Settings, ExplorerTree::Settings, {"Power Meter", "Data Log 2"}, P::DataLog2Settings, nullptr, MakePage<TFrameSv680_DataLog2Settings>},
    {F::PageDataLog3Settings, ExplorerTree::Settings, {"Power Meter", "Data Log 3"}, P::DataLog3Settings, nullptr, MakePage<TFrameSv680_DataLog3Settings>},
    {F::PageTOUSettings, ExplorerTree::Settings, {"Power Meter", "TOU"}, P::TOUSettings, nullptr, MakePage<TFrameSv680_TOUSettings>},
    {F::PageTenYearHoliday, ExplorerTree::Settings, {"Power Meter", "Ten Years Holiday"}, P::TenYearHoliday, nullptr, MakePage<TFrameSv680_TenYearHoliday>},
    {F::PagePulseInput, ExplorerTree::Settings, {"Pulse Input"}, P::PulseInputSettings, nullptr, MakePage<TFrameSv680_PulseInputSettings>},
};

const char* const kSettingsPages[] = {
    P::BaseSetting,       P::UserAndCTSettings, P::DIROandEventAlarmSettings, P::AlarmSettings,
    P::NetModuleSettings, P::NetModuleSettings2, P::DataLog1Settings,         P::DataLog2Settings,
    P::DataLog3Settings,  P::TOUSettings,        P::TenYearHoliday,           P::PulseInputSettings,
};

QStringList Suffixed(const QStringList& stems, const QStringList& suffixes)
{
    QStringList names;
    for (const QString& stem : stems)
        for (const QString& suffix : suffixes)
            names << stem + suffix;
    return names;
}

// The energy page's value labels of one circuit ("in" or "u"): real time and both month grids.
QStringList EnergyLabels(const QString& circuit)
{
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

struct CommStateRow {
    const char* pageClass;
    Writable rule;
    QStringList controls;
};

const QList<CommStateRow>& CommStateRows()
{
    static const QList<CommStateRow> rows = {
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

TFormSelvar680::TFormSelvar680(TFormDeviceLogic* owner)
    : TSeriesFrame(owner)
{
}

TFormSelvar680Form* TFormSelvar680::Selvar680Form() const { return qobject_cast<TFormSelvar680Form*>(Logic); }

QString TFormSelvar680::ShownPageClass() const
{
    if (const TFrameSv680_Page* page = Page())
        return page->PageClass();
    return CurrentPage ? QString::fromLatin1(CurrentPage->metaObject()->className()) : QString();
}

void TFormSelvar680::CallPage(const char* operation) const
{
    if (TFrameSv680_Page* page = Page()) {
        if (qstrcmp(operation, "UpdateFromModel") == 0)
            page->UpdateFromModel();
        else if (qstrcmp(operation, "StoreToModel") == 0)
            page->StoreToModel();
        return;
    }
    // A page of another kind (the time-of-use editors) offers the operation as an invokable.
    if (CurrentPage)
        QMetaObject::invokeMethod(CurrentPage.data(), operation);
}

void TFormSelvar680::BuildTrees()
{
    AddPageNodes(kPageRows);
    const TFormSelvar680Form* form = Selvar680Form();
    const int model = Logic ? Logic->ModelIndex : 0;
    if (model == 0 || (form && form->NoHarmonics))
        DeleteTreeNodes(TreeViewData, tr("Harmonics"), false);
}

int TFormSelvar680::PageOfNode(QTreeWidgetItem* node) const
{
    // "Pulse Input" opens its page at any level; the others under their own parent only.
    if (node && node->treeWidget() == TreeViewSettings && node->text(0) == tr("Pulse Input"))
        return F::PagePulseInput;
    return PageOfPath(kPageRows, node);
}

QString TFormSelvar680::PagePath(int pageIndex)
{
    const PageRow* row = RowOfPage(kPageRows, pageIndex);
    return row ? StepCaptions(staticMetaObject, row->path).join(QStringLiteral(" > ")) : QString();
}

QString TFormSelvar680::PageClassName(int pageIndex, int modelIndex)
{
    const PageRow* row = RowOfPage(kPageRows, pageIndex);
    if (!row)
        return {};
    // Any model index other than 0 takes the model-1 class.
    return QString::fromLatin1(modelIndex != 0 && row->frameClassModel1 ? row->frameClassModel1 : row->frameClass);
}

QStringList TFormSelvar680::SettingsPageClasses()
{
    QStringList classes;
    for (const char* c : kSettingsPages)
        classes << QString::fromLatin1(c);
    return classes;
}

bool TFormSelvar680::DataLogReading() const
{
    if (!PageIs(P::DataLog))
        return false;
    const auto* stop = CurrentPage->findChild<QPushButton*>(QStringLiteral("ButtonStopReading"));
    return stop && stop->isEnabled();
}

QWidget* TFormSelvar680::CreatePage(int pageIndex)
{
    const PageRow* row = RowOfPage(kPageRows, pageIndex);
    return row ? row->make(this) : nullptr;
}

void TFormSelvar680::PageCreated()
{
    TFormDeviceUI::PageCreated();
    if (!CurrentPage || !Logic || !Logic->Connection)
        return;
    const bool network = Logic->Connection->IsNetwork;
    auto setVisible = [this](const char* name, bool visible) {
        if (auto* control = CurrentPage->findChild<QWidget*>(QString::fromLatin1(name)))
            control->setVisible(visible);
    };
    if (PageIs(P::BaseSetting)) {
        setVisible("ButtonChangePassword", network);
        setVisible("Label388", !network);
        setVisible("EditPassword", !network);
    } else if (PageIs(P::NetModuleSettings)) {
        TFormSelvar680Form* form = Selvar680Form();
        if (!form)
            return;
        form->MacLabelVisible = network;
        form->MacValueVisible = network;
        setVisible("LabelMACAddr", form->MacLabelVisible);
        setVisible("LabelMACAddrCaption", form->MacValueVisible);
    }
}

void TFormSelvar680::UpdateCommState()
{
    TFormDeviceUI::UpdateCommState();
    if (!CurrentPage)
        return;
    const bool polling = IsPolling();
    const QString shown = ShownPageClass();
    for (const CommStateRow& row : CommStateRows()) {
        if (shown != QLatin1String(row.pageClass))
            continue;
        for (const QString& name : row.controls) {
            QWidget* control = CurrentPage->findChild<QWidget*>(name);
            if (!control)
                continue;
            switch (row.rule) {
            case Writable::Polling: control->setEnabled(polling); break;
            case Writable::OnlyWhenStopped:
                if (!polling)
                    control->setEnabled(false);
                break;
            case Writable::Never: control->setEnabled(false); break;
            }
        }
    }
}

void TFormSelvar680::ModelToPage()
{
    TFormDeviceUI::ModelToPage();
    if (SettingsPageClasses().contains(ShownPageClass()))
        CallPage("UpdateFromModel");
}

void TFormSelvar680::PageToModel()
{
    TFormDeviceUI::PageToModel();
    if (SettingsPageClasses().contains(ShownPageClass()))
        CallPage("StoreToModel");
}

int TFormSelvar680::GetRadioPair(const QRadioButton* first, const QRadioButton* second)
{
    if (first && first->isChecked())
        return 0;
    if (second && second->isChecked())
        return 1;
    return -1;
}

void TFormSelvar680::SetRadioPair(int value, QRadioButton* first, QRadioButton* second)
{
    if (value == 0 && first)
        first->setChecked(true);
    else if (value >= 1 && second)
        second->setChecked(true);
}
