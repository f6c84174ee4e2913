#include "series/falko350/frmFalko350.h"

#include "app/UserPrompt.h"
#include "app/frmPModbus.h"
#include "device/SettingsControls.h"
#include "series/falko350/frmFalko350Form.h"
#include "series/falko350/frmFK36_RTMetering.h"
#include "series/falko350/frmFK38_DataLog.h"
#include "series/falko350/frmFK38_DataLogSettings.h"
#include "series/falko350/frmFK38_RTMetering.h"
#include "series/falko350/frmFK3_DeviceInfo.h"
#include "series/falko350/frmFK3_GeneralSettings.h"

#include <QList>
#include <QMetaObject>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

enum class Tree { Readings, Settings };

template <class T>
TFrameFK3_Page* MakePage(TFormFalko350* frame)
{
    return new T(frame);
}

// The nodes of both trees in tree order, the page each opens and its class for the 360 group
// (model index 0) and the 380 group (any other).
struct FalkoPageRow {
    int index;
    Tree tree;
    const char* caption;
    TFrameFK3_Page* (*create360)(TFormFalko350*);
    TFrameFK3_Page* (*create380)(TFormFalko350*);
};

const QList<FalkoPageRow>& PageTable()
{
    using F = TFormFalko350Form;
    static const QList<FalkoPageRow> rows = {
        {F::PageRealTime, Tree::Readings, "Real-Time Metering", MakePage<TFrameFK36_RTMetering>,
         MakePage<TFrameFK38_RTMetering>},
        {F::PageDataLog, Tree::Readings, "Data Log", MakePage<TFrameFK38_DataLog>, MakePage<TFrameFK38_DataLog>},
        {F::PageDeviceInfo, Tree::Readings, "Device Information", MakePage<TFrameFK3_DeviceInfo>,
         MakePage<TFrameFK3_DeviceInfo>},
        {F::PageGeneralSettings, Tree::Settings, "General", MakePage<TFrameFK36_GeneralSettings>,
         MakePage<TFrameFK38_GeneralSettings>},
        {F::PageDataLogSettings, Tree::Settings, "Data Log", MakePage<TFrameFK38_DataLogSettings>,
         MakePage<TFrameFK38_DataLogSettings>},
    };
    return rows;
}

}  // namespace

TFormFalko350::TFormFalko350(TFormDeviceLogic* owner)
    : TFormDeviceUI(owner)
{
}

TFormFalko350Form* TFormFalko350::FalkoForm() const { return qobject_cast<TFormFalko350Form*>(Logic); }

TFrameFK3_Page* TFormFalko350::Page() const { return qobject_cast<TFrameFK3_Page*>(CurrentPage.data()); }

bool TFormFalko350::IsPolling() const { return Logic && Logic->Connection && Logic->Connection->IsPolling(); }

void TFormFalko350::BuildTrees()
{
    for (const FalkoPageRow& row : PageTable())
        new QTreeWidgetItem(row.tree == Tree::Readings ? TreeViewData : TreeViewSettings, {tr(row.caption)});
    TFormFalko350Form* form = FalkoForm();
    if (form)
        form->DataLogReading = false;
    if (!form || form->ModelIndex == 0 || !form->FirmwareFrom("2.01") || !form->HasDataLog) {
        DeleteTreeNodes(TreeViewData, tr("Data Log"), false);
        DeleteTreeNodes(TreeViewSettings, tr("Data Log"), false);
    }
}

void TFormFalko350::SelectFirstPages()
{
    TFormDeviceUI::SelectFirstPages();
    // A frame built while polling asks for the identity and its page's reads again.
    if (IsPolling())
        Logic->PollingStarted();
}

QString TFormFalko350::PageCaption(int pageIndex)
{
    for (const FalkoPageRow& row : PageTable())
        if (row.index == pageIndex)
            return tr(row.caption);
    return QString();
}

int TFormFalko350::PageOfNode(QTreeWidgetItem* node) const
{
    if (!node)
        return -1;
    const Tree tree = node->treeWidget() == TreeViewSettings ? Tree::Settings : Tree::Readings;
    for (const FalkoPageRow& row : PageTable())
        if (row.tree == tree && node->text(0) == tr(row.caption))
            return row.index;
    return -1;
}

bool TFormFalko350::LeavingAllowed()
{
    TFormFalko350Form* form = FalkoForm();
    if (!form || !form->DataLogReading || PageIndex != TFormFalko350Form::PageDataLog)
        return true;
    Prompt().info(tr("The data log is being read. Please stop reading first if you want to go to other page!"));
    return false;
}

bool TFormFalko350::PageControlIndexChanging() { return LeavingAllowed(); }

bool TFormFalko350::TreeViewDataChanging(QTreeWidgetItem*) { return LeavingAllowed(); }

QWidget* TFormFalko350::CreatePage(int pageIndex)
{
    const bool group360 = !Logic || Logic->ModelIndex == 0;
    for (const FalkoPageRow& row : PageTable())
        if (row.index == pageIndex)
            return (group360 ? row.create360 : row.create380)(this);
    return nullptr;
}

void TFormFalko350::PageCreated()
{
    TFormDeviceUI::PageCreated();
    if (auto* general = qobject_cast<TFrameFK3_GeneralSettings*>(CurrentPage.data());
        general && Logic && Logic->Connection)
        general->ApplyConnection(Logic->Connection->IsNetwork);
}

void TFormFalko350::UpdateCommState()
{
    const bool polling = IsPolling();
    // A stopped connection ends a data-log retrieval.
    if (!polling)
        if (TFormFalko350Form* form = FalkoForm())
            form->DataLogReading = false;
    if (TFrameFK3_Page* page = Page())
        page->SetCommandsEnabled(polling);
}

void TFormFalko350::CoilsResponse(uint16_t, const QList<bool>& states)
{
    if (TFrameFK3_Page* page = Page())
        page->ShowCoils(states);
}

void TFormFalko350::InputsResponse(uint16_t, const QList<bool>& states)
{
    if (TFrameFK3_Page* page = Page())
        page->ShowInputs(states);
}

void TFormFalko350::RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values)
{
    if (TFrameFK3_Page* page = Page())
        page->ShowRegisters(startAddress, values);
}

void TFormFalko350::ModelToPage()
{
    TFormDeviceUI::ModelToPage();
    if (TFrameFK3_Page* page = Page())
        page->UpdateFromModel();
}

void TFormFalko350::PageToModel()
{
    TFormDeviceUI::PageToModel();
    if (TFrameFK3_Page* page = Page())
        page->StoreToModel();
}

// --- radio buttons -------------------------------------------------------------------------------

int TFormFalko350::GetRadioIndex(const QList<QRadioButton*>& buttons) { return CheckedRadioIndex(buttons); }

void TFormFalko350::SetRadioIndex(int value, const QList<QRadioButton*>& buttons)
{
    if (buttons.isEmpty())
        return;
    if (value >= 0) {
        buttons[std::min<qsizetype>(value, buttons.size() - 1)]->setChecked(true);
        return;
    }
    ClearRadioButtons(buttons);
}

int TFormFalko350::GetRadioTriple(const QRadioButton* b1, const QRadioButton* b2, const QRadioButton* b3)
{
    return GetRadioIndex({const_cast<QRadioButton*>(b1), const_cast<QRadioButton*>(b2), const_cast<QRadioButton*>(b3)});
}

void TFormFalko350::SetRadioTriple(int value, QRadioButton* b1, QRadioButton* b2, QRadioButton* b3)
{
    SetRadioIndex(value, {b1, b2, b3});
}

int TFormFalko350::GetRadioQuad(const QRadioButton* b1, const QRadioButton* b2, const QRadioButton* b3,
                                const QRadioButton* b4)
{
    return GetRadioIndex({const_cast<QRadioButton*>(b1), const_cast<QRadioButton*>(b2),
                          const_cast<QRadioButton*>(b3), const_cast<QRadioButton*>(b4)});
}

void TFormFalko350::SetRadioQuad(int value, QRadioButton* b1, QRadioButton* b2, QRadioButton* b3, QRadioButton* b4)
{
    SetRadioIndex(value, {b1, b2, b3, b4});
}
