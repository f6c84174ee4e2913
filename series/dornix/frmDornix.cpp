/*
 * Connects the meter's pages to the shared series frame and carries out its password change. Two
 * static tables give the tree nodes and the page factories; the tree is then cut down for models
 * other than the plus one, and each new page gets the wiring and connection state. Register
 * replies are passed to the current page, with phase angles also kept on the form. A password
 * change spans several calls: ChangePassword queues a write and a read-back, then the write,
 * exception and register handlers settle it through the shared m_password fields.
 */
#include "series/dornix/frmDornix.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/DevicePage.h"
#include "device/EntryCheck.h"
#include "device/SeriesFrameDefinitions.h"
#include "device/SettingsControls.h"
#include "device/frmPModbus.h"
#include "series/dornix/frmDornixForm.h"
#include "series/dornix/frmQB_Alarm.h"
#include "series/dornix/frmQB_AlarmSettings.h"
#include "series/dornix/frmQB_Base.h"
#include "series/dornix/frmQB_BaseSettings.h"
#include "series/dornix/frmQB_DIDO.h"
#include "series/dornix/frmQB_Harmonics.h"
#include "series/dornix/frmQB_MaxMin.h"
#include "series/dornix/frmQB_MeterInfo.h"
#include "series/dornix/frmQB_PhaseAngle.h"
#include "series/dornix/frmQB_RTEnergy.h"
#include "series/dornix/frmQB_THD_total.h"

#include <QMetaObject>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Explicit instantiation: the template's members for this pair of types are generated in this
// translation unit.
template class TSeriesFrame<TFrameQB_Page, TFormDornix>;

namespace {

using F = TFormDornixForm;
using Frame = TFormDornix;

// A two-part path puts a page under a shared parent node, as the three harmonics pages do. Each
// page listed here also needs a factory row in kPageClasses.
const SeriesPageNode kPageNodes[] = {
    {F::PageRealTime, ExplorerTree::Readings, {"Real-Time Metering"}},
    {F::PageDigitalIO, ExplorerTree::Readings, {"Digital I/O"}},
    {F::PageEnergy, ExplorerTree::Readings, {"Energy"}},
    {F::PageHarmonics, ExplorerTree::Readings, {"Harmonics", "THD"}},
    {F::PageVoltageHarmonics, ExplorerTree::Readings, {"Harmonics", "Voltage Spectrum"}},
    {F::PageCurrentHarmonics, ExplorerTree::Readings, {"Harmonics", "Current Spectrum"}},
    {F::PagePhaseAngle, ExplorerTree::Readings, {"Phase Angles"}},
    {F::PageMaxMin, ExplorerTree::Readings, {"Max and Min"}},
    {F::PageAlarmLog, ExplorerTree::Readings, {"Alarm Log"}},
    {F::PageDeviceInfo, ExplorerTree::Readings, {"Device Information"}},
    {F::PageGeneralSettings, ExplorerTree::Settings, {"General"}},
    {F::PageAlarmSettings, ExplorerTree::Settings, {"Alarm"}},
};

const Frame::PageClassRow kPageClasses[] = {
    {F::PageRealTime, nullptr, nullptr, Frame::Make<TFrameQB_Base>},
    {F::PageDigitalIO, nullptr, nullptr, Frame::Make<TFrameQB_DIDO>},
    {F::PageEnergy, nullptr, nullptr, Frame::Make<TFrameQB_RTEnergy>},
    {F::PageHarmonics, nullptr, nullptr, Frame::Make<TFrameQB_THD_total>},
    {F::PageVoltageHarmonics, nullptr, nullptr, Frame::Make<TFrameQB_THD_V>},
    {F::PageCurrentHarmonics, nullptr, nullptr, Frame::Make<TFrameQB_THD_I>},
    {F::PagePhaseAngle, nullptr, nullptr, Frame::Make<TFrameQB_PhaseAngle>},
    {F::PageMaxMin, nullptr, nullptr, Frame::Make<TFrameQB_MaxMin>},
    {F::PageAlarmLog, nullptr, nullptr, Frame::Make<TFrameQB_Alarm>},
    {F::PageDeviceInfo, nullptr, nullptr, Frame::Make<TFrameQB_MeterInfo>},
    {F::PageGeneralSettings, nullptr, nullptr, Frame::Make<TFrameQB_BaseSettings>},
    {F::PageAlarmSettings, nullptr, nullptr, Frame::Make<TFrameQB_AlarmSettings>},
};

}  // namespace

const TFormDornix::PageTable TFormDornix::Pages{kPageNodes, kPageClasses, {}};

TFormDornix::TFormDornix(TFormDeviceLogic* owner)
    : TSeriesFrame(owner)
{
}

TFormDornixForm* TFormDornix::DornixForm() const { return qobject_cast<TFormDornixForm*>(Logic); }

bool TFormDornix::PlusModel() const { return Logic && Logic->ModelIndex == 1; }

void TFormDornix::BuildTrees()
{
    TSeriesFrame::BuildTrees();
    // "Spectrum" is only part of two captions in kPageNodes, while the other two texts are whole
    // captions, so renaming a node there means changing the text here as well. The base call must
    // come first, because the nodes have to exist before they can be removed.
    if (!PlusModel()) {
        for (const char* text : {"Spectrum", "Max and Min", "Alarm Log"})
            DeleteTreeNodes(TreeViewData, QString::fromLatin1(text), false);
    }
}

void TFormDornix::PageCreated()
{
    TFormDeviceUI::PageCreated();
    // The wiring is kept on the form, so a page created after the general block arrived still gets
    // it.
    ApplyLineToLineWiring();
    if (auto* general = qobject_cast<TFrameQB_BaseSettings*>(CurrentPage.data()); general && Logic && Logic->Connection)
        general->ApplyConnection(IsNetworkConnection());
}

void TFormDornix::UpdateCommState()
{
    if (TFrameQB_Page* page = Page())
        page->SetCommandsEnabled(IsPolling());
}

void TFormDornix::ApplyLineToLineWiring()
{
    TFormDornixForm* form = DornixForm();
    if (TFrameQB_Page* page = Page())
        page->ApplyWiring(form && form->LineToLineWiring);
}

int TFormDornix::GetRadioPair(const QRadioButton* first, const QRadioButton* second)
{
    // Gives position 0 or 1, or -1 when neither button is checked; the first button stands for the
    // pair here and in SetRadioPair.
    return RadioPairValue(first, first->isChecked() ? 0 : second->isChecked() ? 1 : -1);
}

void TFormDornix::SetRadioPair(int value, QRadioButton* first, QRadioButton* second)
{
    // Leaves both the buttons and the noted value alone when a change is being kept.
    if (SettingsRecord::KeepsChange(first))
        return;
    // A negative value changes no button but is still noted below.
    if (value == 0)
        first->setChecked(true);
    else if (value == 1)
        second->setChecked(true);
    else if (value > 1)
        ClearRadioButtons({first, second});  // a word neither names: no choice it did not make
    NoteRadioPair(first, second, value);
}

void TFormDornix::RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values)
{
    // Only a reply with all 19 registers counts as the general block; a shorter read from the same
    // start neither replaces the stored copy nor settles a password change.
    const bool general = startAddress == 0x0100 && values.size() == 19;
    if (general) {
        LastGeneralBlock = values;
        TFormDornixForm* form = DornixForm();
        // A read of the block before the password write went out says nothing about it.
        const bool writeWaiting = form && (form->PageQueue.contains(m_passwordRequest) || form->HoldingRequests());
        // An unacknowledged change is left open while its write may still be waiting. With 1234
        // pending and the request still queued, a block holding the old password is ignored; once
        // nothing waits and no acknowledgement came, the same block reports a failure.
        if (m_passwordPending >= 0 && (m_passwordAcked || !writeWaiting)) {
            // The read-back after a password change: the meter must have taken the write.
            if (!m_passwordAcked || values[0] != m_passwordPending)
                ReportPasswordFailure(tr("The device did not confirm the new password."));
            // Cleared on success and failure alike, so later polls of the block are not compared
            // with this password again.
            m_passwordPending = -1;
        }
    }
    TFormDornixForm* form = DornixForm();
    if (startAddress == 0x039D && values.size() == 8 && form && PageIndex == TFormDornixForm::PagePhaseAngle) {
        // The angles are signed 16-bit values: a register of 0xFFFF becomes -1, not 65535.
        for (int i = 0; i < 8; ++i)
            form->PhaseAngles[i] = static_cast<int16_t>(values[i]);
        form->PhaseAnglesValid = true;
    }
    if (TFrameQB_Page* page = Page()) {
        if (general)
            page->FitValueRows();
        page->ShowRegisters(startAddress, values);
    }
    if (general)
        ApplyLineToLineWiring();
}

void TFormDornix::WriteResponse(uint16_t startAddress, uint16_t registerCount)
{
    // A write reply carries only the start and the register count, so it shows that the write was
    // taken but not which password is held; the read-back compares that.
    if (m_passwordPending >= 0 && startAddress == 0x0100 && registerCount == 19)
        m_passwordAcked = true;
}

void TFormDornix::ExceptionResponse(uint8_t functionCode, int exceptionCode)
{
    // An exception reply sets the top bit of the function code, so 0x90 masks to 0x10, the
    // multiple-register write. Clearing the pending value keeps the queued read-back from
    // reporting the same failure twice.
    if (m_passwordPending >= 0 && (functionCode & 0x7F) == 0x10) {
        m_passwordPending = -1;
        ReportPasswordFailure(tr("The device refused the new password (exception %1).").arg(exceptionCode));
        if (Logic)
            Logic->RefusalReported = true;
    }
}

// The text is captured by copy because the call runs after the caller's string is gone; with the
// frame as context, the call is dropped if the frame is destroyed first.
void TFormDornix::ReportPasswordFailure(const QString& text)
{
    // Shown after the reply handler has returned, so the query loop is never re-entered.
    QMetaObject::invokeMethod(this, [text] { Prompt().error(text); }, Qt::QueuedConnection);
}

// True means the write and read-back were queued, not that the meter took the password; the reply
// handlers report a failure later.
bool TFormDornix::ChangePassword(const QString& newPassword)
{
    TFormDornixForm* form = DornixForm();
    if (!form)
        return false;
    bool ok = false;
    const int value = newPassword.toInt(&ok);
    // The length test also refuses entries whose number is in range, such as "00042"; an empty
    // entry already fails the conversion.
    if (!ok || value < 0 || value > 9999 || newPassword.size() > 4) {
        // The refused entry is a would-be password: it is never echoed.
        Prompt().error(tr("'%1' is not a valid password (0000~9999)").arg(QString(newPassword.size(), u'*')));
        return false;
    }
    // The rest of the block goes back exactly as the meter the window talks to reported it; until
    // it did, the block is read and the change waits for it.
    const std::optional<QList<uint16_t>> general = form->ReportedWordsFor(
        tr("Change Password"), DornixBlocks::General.start, DornixBlocks::General.count, tr("general settings"));
    if (!general)
        return false;
    // Word 0 is the password as a plain number, so "0042" is sent as 42; words 1 to 18 repeat the
    // reported block.
    QList<WireWord> words{EntryCheck::Unsigned16(value, newPassword, tr("Password"))};
    for (int i = 1; i < 19; ++i)
        words << WireWord::Bits((*general)[i]);
    // The header must agree with the word list: hex 13 is 19 registers and hex 26 is their 38 data
    // bytes.
    const QString request = QStringLiteral("01,10,01,00,00,13,26") + WordsToQueryBytes(words);
    const auto* page = qobject_cast<const TDevicePage*>(CurrentPage.data());
    // The read follows the write so that its reply can confirm the new password.
    form->QueueNamed(page ? page->CommandNow() : form->CurrentCommand(), {request, DornixBlocks::General.Read()});
    // Kept so that RegistersResponse can tell whether this write is still in the queue.
    m_passwordRequest = request;
    // The write touches the address word: its confirmation keeps the address as it is.
    form->PendingAddress = form->DeviceAddress;
    form->PasswordAccepted = false;
    // Opens the change for the reply handlers. The acknowledgement must be reset with it, or one
    // left from an earlier change would let a read made before this write settle it.
    m_passwordPending = value;
    m_passwordAcked = false;
    return true;
}
