/*
 * Ties the meter's window together: it maps tree nodes to page classes by model group, prunes the
 * data-log nodes and passes connection and polling state on to the page in view. The logic form
 * holds the state this depends on, namely the model index, the offered settings groups and the
 * DataLogReading flag, which is cleared here when the trees are rebuilt or polling stops. The
 * static radio helpers translate between a model value and a group of buttons and use no frame
 * state.
 */
#include "series/falko350/frmFalko350.h"

#include "foundation/UserPrompt.h"
#include "device/SeriesFrameDefinitions.h"
#include "device/SettingsControls.h"
#include "device/frmPModbus.h"
#include "series/falko350/frmFK36_RTMetering.h"
#include "series/falko350/frmFK38_DataLog.h"
#include "series/falko350/frmFK38_DataLogSettings.h"
#include "series/falko350/frmFK38_RTMetering.h"
#include "series/falko350/frmFK3_DeviceInfo.h"
#include "series/falko350/frmFK3_GeneralSettings.h"
#include "series/falko350/frmFalko350Form.h"

#include <QList>
#include <QMetaObject>
#include <QRadioButton>
#include <QTreeWidget>

// Explicit instantiation creates the template's members in this source file, which is why the
// definitions header and the full page class are included above.
template class TSeriesFrame<TFrameFK3_Page, TFormFalko350>;

namespace {

using F = TFormFalko350Form;
using Frame = TFormFalko350;

// The nodes of both trees in tree order.
const SeriesPageNode kPageNodes[] = {
    {F::PageRealTime, ExplorerTree::Readings, {"Real-Time Metering"}},
    {F::PageDataLog, ExplorerTree::Readings, {"Data Log"}},
    {F::PageDeviceInfo, ExplorerTree::Readings, {"Device Information"}},
    {F::PageGeneralSettings, ExplorerTree::Settings, {"General"}},
    {F::PageDataLogSettings, ExplorerTree::Settings, {"Data Log"}},
};

// The 360 group (model index 0, and a frame shown alone) and the 380 group (any other).
bool Group360(const Frame& frame)
{
    // Without a form there is no model index to ask, and the frame falls back to the 360 pages.
    const TFormFalko350Form* form = frame.FalkoForm();
    return !form || form->ModelIndex == 0;
}

// The page class of each page, the 360 group's first where the groups differ.
const Frame::PageClassRow kPageClasses[] = {
    {F::PageRealTime, nullptr, Group360, Frame::Make<TFrameFK36_RTMetering>},
    {F::PageRealTime, nullptr, nullptr, Frame::Make<TFrameFK38_RTMetering>},
    {F::PageDataLog, nullptr, nullptr, Frame::Make<TFrameFK38_DataLog>},
    {F::PageDeviceInfo, nullptr, nullptr, Frame::Make<TFrameFK3_DeviceInfo>},
    {F::PageGeneralSettings, nullptr, Group360, Frame::Make<TFrameFK36_GeneralSettings>},
    {F::PageGeneralSettings, nullptr, nullptr, Frame::Make<TFrameFK38_GeneralSettings>},
    {F::PageDataLogSettings, nullptr, nullptr, Frame::Make<TFrameFK38_DataLogSettings>},
};

}  // namespace

// In the class rows a null condition fits either group, so the Group360 row of a page has to stay
// ahead of its unconditional one. Model index 0 then gets the 360 class and index 1 the 380 class.
const TFormFalko350::PageTable TFormFalko350::Pages{kPageNodes, kPageClasses, {}};

TFormFalko350::TFormFalko350(TFormDeviceLogic* owner)
    : TSeriesFrame(owner)
{
}

// Null when there is no logic object or it is of another class, so callers test the result.
TFormFalko350Form* TFormFalko350::FalkoForm() const { return qobject_cast<TFormFalko350Form*>(Logic); }

void TFormFalko350::BuildTrees()
{
    // The base builds the complete trees first; the data-log nodes must exist before they can be
    // removed below.
    TSeriesFrame::BuildTrees();
    TFormFalko350Form* form = FalkoForm();
    if (form)
        form->DataLogReading = false;
    // The data-log reader goes with the settings group (whose node follows the logic form's groups).
    if (!form || !form->HasSettingsGroup(QStringLiteral("Data Log"))) {
        // Both trees have a node with this caption, one for the records and one for their
        // settings, and they go together. The form sets RebuildUIPending when the option block
        // changes whether the meter has a data log.
        DeleteTreeNodes(TreeViewData, tr("Data Log"), false);
        DeleteTreeNodes(TreeViewSettings, tr("Data Log"), false);
    }
}

bool TFormFalko350::DataLogReading() const
{
    // The flag alone is not enough: it counts only while the data-log page is the current one.
    const TFormFalko350Form* form = FalkoForm();
    return form && form->DataLogReading && PageIndex == TFormFalko350Form::PageDataLog;
}

void TFormFalko350::PageCreated()
{
    // The base runs first, then the new page is examined. Only a general settings page depends on
    // the connection kind, and without a connection it keeps the state it was built with.
    TFormDeviceUI::PageCreated();
    if (auto* general = qobject_cast<TFrameFK3_GeneralSettings*>(CurrentPage.data());
        general && Logic && Logic->Connection)
        general->ApplyConnection(Logic->Connection->IsNetwork);
}

void TFormFalko350::UpdateCommState()
{
    // Read once, so that ending the retrieval and enabling the commands follow the same state.
    const bool polling = IsPolling();
    // A stopped connection ends a data-log retrieval.
    if (!polling)
        if (TFormFalko350Form* form = FalkoForm())
            form->DataLogReading = false;
    if (TFrameFK3_Page* page = Page())
        page->SetCommandsEnabled(polling);
}

// --- radio buttons -------------------------------------------------------------------------------

int TFormFalko350::GetRadioIndex(const QList<QRadioButton*>& buttons)
{
    // The first button stands for the whole group here and in SetRadioIndex, so both must be given
    // the buttons in the same order. An empty list gives -1.
    return buttons.isEmpty() ? -1 : RadioButtonsValue(buttons.first(), CheckedRadioIndex(buttons));
}

void TFormFalko350::SetRadioIndex(int value, const QList<QRadioButton*>& buttons)
{
    // A group whose change is being kept is left alone, buttons and noted value alike.
    if (buttons.isEmpty() || SettingsRecord::KeepsChange(buttons.first()))
        return;
    // With three buttons a value of 5 becomes min(5, 2) = 2 and checks the third; a negative value
    // clears the group.
    if (value >= 0)
        buttons[std::min<qsizetype>(value, buttons.size() - 1)]->setChecked(true);
    else
        ClearRadioButtons(buttons);
    // Notes the value as given, not the limited index: for 5 on three buttons the note receives 5
    // although the third button is checked.
    NoteRadioButtons(QList<QAbstractButton*>(buttons.begin(), buttons.end()), value);
}

int TFormFalko350::GetRadioTriple(const QRadioButton* b1, const QRadioButton* b2, const QRadioButton* b3)
{
    // The casts only fit the const pointers to the list type shared with the setter; the buttons
    // are not changed here.
    return GetRadioIndex({const_cast<QRadioButton*>(b1), const_cast<QRadioButton*>(b2), const_cast<QRadioButton*>(b3)});
}

void TFormFalko350::SetRadioTriple(int value, QRadioButton* b1, QRadioButton* b2, QRadioButton* b3)
{
    // The list length sets the upper limit: a value of 3 checks the third button here, but the
    // fourth in SetRadioQuad.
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
