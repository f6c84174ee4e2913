#include "series/selvar680/frmSelvar680.h"

#include "app/UserPrompt.h"
#include "app/frmPModbus.h"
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

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

namespace P = Sv680Pages;
using F = TFormSelvar680Form;

enum class Tree { Readings, Settings };

// Stands in for a page class not built yet: the node's caption, under the class's name so that
// the frame's tables treat it as that page.
class PlaceholderPage : public TFrameSv680_Page {
public:
    PlaceholderPage(TFormSelvar680* owner, const QString& pageClass, const QString& caption)
        : TFrameSv680_Page(owner)
        , m_class(pageClass)
    {
        setObjectName(QStringLiteral("PlaceholderPage"));
        auto* label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignCenter);
        Content->insertWidget(0, label, 1);
    }
    QString PageClass() const override { return m_class; }

private:
    QString m_class;
};

template <class T>
TFrameSv680_Page* MakePage(TFormSelvar680* owner)
{
    return new T(owner);
}

// One node of the explorer trees, its page and the page class of each model (model 1's where it
// differs). A class not built yet has no make function and is shown by a placeholder; its unit
// fills in MakePage<its class> here.
struct PageRow {
    int pageIndex;
    Tree tree;
    std::initializer_list<const char*> path;
    const char* frameClass;
    const char* frameClassModel1;
    TFrameSv680_Page* (*make)(TFormSelvar680*);
};

const PageRow kPageRows[] = {
    {F::PageRealTime, Tree::Readings, {"Real-Time Metering"}, P::Sv680_Base, P::Sv687_Base, MakePage<TFrameSv680_RealTime>},
    {F::PageDIRO, Tree::Readings, {"DI and RO"}, P::DIRO, nullptr, MakePage<TFrameSv680_DIRO>},
    {F::PageEnergy, Tree::Readings, {"Energy"}, P::Energy, nullptr, MakePage<TFrameSv680_Energy>},
    {F::PageDemand, Tree::Readings, {"Demand"}, P::Sv680_Demand, P::Sv687_Demand, MakePage<TFrameSv680_Demand>},
    {F::PageHarmonics, Tree::Readings, {"Harmonics"}, P::Harmonious, nullptr, MakePage<TFrameSv687_Harmonious>},
    {F::PageSOELog, Tree::Readings, {"SOE Log"}, P::SOE, nullptr, MakePage<TFrameSv680_SOE>},
    {F::PageAlarmLog, Tree::Readings, {"Alarm Log"}, P::Alarm, nullptr, MakePage<TFrameSv680_Alarm>},
    {F::PageSystemEventLog, Tree::Readings, {"System Event Log"}, P::Event, nullptr, MakePage<TFrameSv680_Event>},
    {F::PageDataLog, Tree::Readings, {"Data Log"}, P::DataLog, nullptr, MakePage<TFrameSv680_DataLog>},
    {F::PageDeviceInfo, Tree::Readings, {"Device Information"}, P::MeterInfo, nullptr, MakePage<TFrameSv680_MeterInfo>},
    {F::PageGeneralSettings, Tree::Settings, {"Power Meter", "General"}, P::BaseSetting, nullptr, MakePage<TFrameSv680_BaseSetting>},
    {F::PageUserAndCTSettings, Tree::Settings, {"Power Meter", "User and CT"}, P::UserAndCTSettings, nullptr, MakePage<TFrameSv680_UserAndCTSettings>},
    {F::PageDIROEventSettings, Tree::Settings, {"Power Meter", "DI, RO and Event"}, P::DIROandEventAlarmSettings, nullptr, MakePage<TFrameSv680_DIROandEventAlarmSettings>},
    {F::PageAlarmSettings, Tree::Settings, {"Power Meter", "Alarm"}, P::AlarmSettings, nullptr, MakePage<TFrameSv680_AlarmSettings>},
    {F::PageNetModule, Tree::Settings, {"Power Meter", "Net Module"}, P::NetModuleSettings, nullptr, MakePage<TFrameSv680_NetModuleSettings>},
    {F::PageNetModule2, Tree::Settings, {"Power Meter", "Net Module 2"}, P::NetModuleSettings2, nullptr, MakePage<TFrameSv680_NetModuleSettings2>},
    {F::PageDataLog1Settings, Tree::Settings, {"Power Meter", "Data Log 1"}, P::DataLog1Settings, nullptr, MakePage<TFrameSv680_DataLog1Settings>},
    {F::PageDataLog2Settings, Tree::Settings, {"Power Meter", "Data Log 2"}, P::DataLog2Settings, nullptr, MakePage<TFrameSv680_DataLog2Settings>},
    {F::PageDataLog3Settings, Tree::Settings, {"Power Meter", "Data Log 3"}, P::DataLog3Settings, nullptr, MakePage<TFrameSv680_DataLog3Settings>},
    {F::PageTOUSettings, Tree::Settings, {"Power Meter", "TOU"}, P::TOUSettings, nullptr, MakePage<TFrameSv680_TOUSettings>},
    {F::PageTenYearHoliday, Tree::Settings, {"Power Meter", "Ten Years Holiday"}, P::TenYearHoliday, nullptr, MakePage<TFrameSv680_TenYearHoliday>},
    {F::PagePulseInput, Tree::Settings, {"Pulse Input"}, P::PulseInputSettings, nullptr, MakePage<TFrameSv680_PulseInputSettings>},
};

const PageRow* RowOf(int pageIndex)
{
    for (const PageRow& row : kPageRows)
        if (row.pageIndex == pageIndex)
            return &row;
    return nullptr;
}

QString Step(const char* step) { return TFormSelvar680::tr(step); }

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
    : TFormDeviceUI(owner)
{
}

TFormSelvar680Form* TFormSelvar680::Selvar680Form() const { return qobject_cast<TFormSelvar680Form*>(Logic); }

TFrameSv680_Page* TFormSelvar680::Page() const { return qobject_cast<TFrameSv680_Page*>(CurrentPage.data()); }

QString TFormSelvar680::ShownPageClass() const
{
    if (const TFrameSv680_Page* page = Page())
        return page->PageClass();
    return CurrentPage ? QString::fromLatin1(CurrentPage->metaObject()->className()) : QString();
}

bool TFormSelvar680::IsPolling() const { return Logic && Logic->Connection && Logic->Connection->IsPolling(); }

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
    const TFormSelvar680Form* form = Selvar680Form();
    const int model = Logic ? Logic->ModelIndex : 0;
    if (model == 0 || (form && form->NoHarmonics))
        DeleteTreeNodes(TreeViewData, Step("Harmonics"), false);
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
    for (const PageRow& row : kPageRows) {
        if (row.tree != tree || Step(*(row.path.end() - 1)) != node->text(0))
            continue;
        // "Pulse Input" opens its page at any level; the others under their own parent only.
        if (row.pageIndex == F::PagePulseInput)
            return row.pageIndex;
        const QString parent = row.path.size() > 1 ? Step(*row.path.begin()) : QString();
        if ((node->parent() ? node->parent()->text(0) : QString()) == parent)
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

bool TFormSelvar680::PageControlIndexChanging()
{
    if (!DataLogReading())
        return true;
    Prompt().info(tr("The data log is being read. Please stop reading first if you want to go to other page!"));
    return false;
}

bool TFormSelvar680::TreeViewDataChanging(QTreeWidgetItem*) { return PageControlIndexChanging(); }

QWidget* TFormSelvar680::CreatePage(int pageIndex)
{
    const PageRow* row = RowOf(pageIndex);
    if (!row)
        return nullptr;
    if (row->make)
        return row->make(this);
    return new PlaceholderPage(this, PageClassName(pageIndex, Logic ? Logic->ModelIndex : 0), Step(*(row->path.end() - 1)));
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

void TFormSelvar680::PostMessage(const QString& text, const QString& caption)
{
    QMetaObject::invokeMethod(
        this, [text, caption] { Prompt().message(caption, text, UserPrompt::Icon::None, UserPrompt::Buttons::Ok); },
        Qt::QueuedConnection);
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
