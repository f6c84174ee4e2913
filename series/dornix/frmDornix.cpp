#include "series/dornix/frmDornix.h"

#include "app/UserPrompt.h"
#include "app/frmPModbus.h"
#include "app/glbMain.h"
#include "series/dornix/frmDornixForm.h"
#include "series/dornix/frmQB_Alarm.h"
#include "series/dornix/frmQB_AlarmSettings.h"
#include "series/dornix/frmQB_Base.h"
#include "series/dornix/frmQB_BaseSettings.h"
#include "series/dornix/frmQB_DIDO.h"
#include "series/dornix/frmQB_MaxMin.h"
#include "series/dornix/frmQB_MeterInfo.h"
#include "series/dornix/frmQB_PhaseAngle.h"
#include "series/dornix/frmQB_RTEnergy.h"
#include "series/dornix/frmQB_Spectrum.h"
#include "series/dornix/frmQB_THD_total.h"

#include <QMetaObject>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>


namespace {

enum class Tree { Readings, Settings };

template <class T>
TFrameQB_Page* MakePage(TFormDornix* frame)
{
    return new T(frame);
}

// One node of the explorer trees and the page it opens.
struct DornixPageRow {
    int index;
    Tree tree;
    const char* parent;  // "" for a top-level node
    const char* caption;
    TFrameQB_Page* (*create)(TFormDornix*);
};

const QList<DornixPageRow>& PageTable()
{
    using F = TFormDornixForm;
    static const QList<DornixPageRow> rows = {
        {F::PageRealTime, Tree::Readings, "", "Real-Time Metering", MakePage<TFrameQB_Base>},
        {F::PageDigitalIO, Tree::Readings, "", "Digital I/O", MakePage<TFrameQB_DIDO>},
        {F::PageEnergy, Tree::Readings, "", "Energy", MakePage<TFrameQB_RTEnergy>},
        {F::PageHarmonics, Tree::Readings, "Harmonics", "THD", MakePage<TFrameQB_THD_total>},
        {F::PageVoltageHarmonics, Tree::Readings, "Harmonics", "Voltage Spectrum", MakePage<TFrameQB_THD_V>},
        {F::PageCurrentHarmonics, Tree::Readings, "Harmonics", "Current Spectrum", MakePage<TFrameQB_THD_I>},
        {F::PagePhaseAngle, Tree::Readings, "", "Phase Angles", MakePage<TFrameQB_PhaseAngle>},
        {F::PageMaxMin, Tree::Readings, "", "Max and Min", MakePage<TFrameQB_MaxMin>},
        {F::PageAlarmLog, Tree::Readings, "", "Alarm Log", MakePage<TFrameQB_Alarm>},
        {F::PageDeviceInfo, Tree::Readings, "", "Device Information", MakePage<TFrameQB_MeterInfo>},
        {F::PageGeneralSettings, Tree::Settings, "", "General", MakePage<TFrameQB_BaseSettings>},
        {F::PageAlarmSettings, Tree::Settings, "", "Alarm", MakePage<TFrameQB_AlarmSettings>},
    };
    return rows;
}

const QString kGeneralReadBack = QStringLiteral("01,03,01,00,00,13");

}  // namespace

TFormDornix::TFormDornix(TFormDeviceLogic* owner)
    : TFormDeviceUI(owner)
{
}

TFormDornixForm* TFormDornix::DornixForm() const { return qobject_cast<TFormDornixForm*>(Logic); }

TFrameQB_Page* TFormDornix::Page() const { return qobject_cast<TFrameQB_Page*>(CurrentPage.data()); }

bool TFormDornix::IsPolling() const { return Logic && Logic->Connection && Logic->Connection->IsPolling(); }

bool TFormDornix::IsNetworkConnection() const { return Logic && Logic->Connection && Logic->Connection->IsNetwork; }

bool TFormDornix::PlusModel() const { return Logic && Logic->ModelIndex == 1; }

void TFormDornix::BuildTrees()
{
    for (const DornixPageRow& row : PageTable()) {
        QTreeWidget* tree = row.tree == Tree::Readings ? TreeViewData : TreeViewSettings;
        QTreeWidgetItem* parent = nullptr;
        const QString parentCaption = QString::fromLatin1(row.parent);
        if (!parentCaption.isEmpty()) {
            for (int i = 0; i < tree->topLevelItemCount() && !parent; ++i)
                if (tree->topLevelItem(i)->text(0) == parentCaption)
                    parent = tree->topLevelItem(i);
            if (!parent)
                parent = new QTreeWidgetItem(tree, {parentCaption});
        }
        const QStringList caption{tr(row.caption)};
        if (parent)
            new QTreeWidgetItem(parent, caption);
        else
            new QTreeWidgetItem(tree, caption);
    }
    if (!PlusModel()) {
        for (const char* text : {"Spectrum", "Max and Min", "Alarm Log"})
            DeleteTreeNodes(TreeViewData, QString::fromLatin1(text), false);
        DeleteTreeNodes(TreeViewSettings, QStringLiteral("Alarm"), false);
    }
}

void TFormDornix::SelectFirstPages()
{
    TFormDeviceUI::SelectFirstPages();
    if (IsPolling())
        Logic->PollingStarted();
}

int TFormDornix::PageOfNode(QTreeWidgetItem* node) const
{
    if (!node)
        return -1;
    const Tree tree = node->treeWidget() == TreeViewSettings ? Tree::Settings : Tree::Readings;
    const QString parent = node->parent() ? node->parent()->text(0) : QString();
    for (const DornixPageRow& row : PageTable())
        if (row.tree == tree && node->text(0) == tr(row.caption) && parent == QString::fromLatin1(row.parent))
            return row.index;
    return -1;
}

QWidget* TFormDornix::CreatePage(int pageIndex)
{
    for (const DornixPageRow& row : PageTable())
        if (row.index == pageIndex)
            return row.create(this);
    return nullptr;
}

void TFormDornix::PageCreated()
{
    TFormDeviceUI::PageCreated();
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
    if (first->isChecked())
        return 0;
    if (second->isChecked())
        return 1;
    return -1;
}

void TFormDornix::SetRadioPair(int value, QRadioButton* first, QRadioButton* second)
{
    if (value == 0)
        first->setChecked(true);
    else if (value == 1)
        second->setChecked(true);
}

void TFormDornix::CoilsResponse(uint16_t, const QList<bool>& states)
{
    if (TFrameQB_Page* page = Page())
        page->ShowCoils(states);
}

void TFormDornix::InputsResponse(uint16_t, const QList<bool>& states)
{
    if (TFrameQB_Page* page = Page())
        page->ShowInputs(states);
}

void TFormDornix::RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values)
{
    const bool general = startAddress == 0x0100 && values.size() == 19;
    if (general) {
        LastGeneralBlock = values;
        TFormDornixForm* form = DornixForm();
        // A read of the block before the password write went out says nothing about it.
        const bool writeWaiting = form && (form->PageQueue.contains(m_passwordRequest) || form->HoldingRequests());
        if (m_passwordPending >= 0 && (m_passwordAcked || !writeWaiting)) {
            // The read-back after a password change: the meter must have taken the write.
            if (!m_passwordAcked || values[0] != m_passwordPending)
                ReportPasswordFailure(tr("The device did not confirm the new password."));
            m_passwordPending = -1;
        }
    }
    TFormDornixForm* form = DornixForm();
    if (startAddress == 0x039D && values.size() == 8 && form && PageIndex == TFormDornixForm::PagePhaseAngle) {
        for (int i = 0; i < 8; ++i)
            form->PhaseAngles[i] = static_cast<int16_t>(values[i]);
        form->PhaseAnglesValid = true;
    }
    if (TFrameQB_Page* page = Page())
        page->ShowRegisters(startAddress, values);
    if (general)
        ApplyLineToLineWiring();
}

void TFormDornix::WriteResponse(uint16_t startAddress, uint16_t registerCount)
{
    if (m_passwordPending >= 0 && startAddress == 0x0100 && registerCount == 19)
        m_passwordAcked = true;
}

void TFormDornix::ExceptionResponse(uint8_t functionCode, int exceptionCode)
{
    if (m_passwordPending >= 0 && (functionCode & 0x7F) == 0x10) {
        m_passwordPending = -1;
        ReportPasswordFailure(tr("The device refused the new password (exception %1).").arg(exceptionCode));
        if (Logic)
            Logic->RefusalReported = true;
    }
}

void TFormDornix::ReportPasswordFailure(const QString& text)
{
    // Shown after the reply handler has returned, so the query loop is never re-entered.
    QMetaObject::invokeMethod(this, [text] { Prompt().error(text); }, Qt::QueuedConnection);
}

bool TFormDornix::ChangePassword(const QString& newPassword)
{
    TFormDornixForm* form = DornixForm();
    if (!form)
        return false;
    bool ok = false;
    const int value = newPassword.toInt(&ok);
    if (!ok || value < 0 || value > 9999 || newPassword.size() > 4) {
        Prompt().error(tr("'%1' is not a valid password (0000~9999)").arg(newPassword));
        return false;
    }
    if (LastGeneralBlock.size() != 19) {
        Prompt().error(tr("The device settings have not been read yet."));
        return false;
    }
    QString request = QStringLiteral("01,10,01,00,00,13,26") + WordToQueryBytes(value);
    for (int i = 1; i < 19; ++i)
        request += WordToQueryBytes(LastGeneralBlock[i]);
    form->PageQueue << request << kGeneralReadBack;
    m_passwordRequest = request;
    // The write touches the address word: its confirmation keeps the address as it is.
    form->PendingAddress = form->DeviceAddress;
    form->PasswordAccepted = false;
    m_passwordPending = value;
    m_passwordAcked = false;
    return true;
}

void TFormDornix::ModelToPage()
{
    TFormDeviceUI::ModelToPage();
    if (TFrameQB_Page* page = Page())
        page->UpdateFromModel();
}

void TFormDornix::PageToModel()
{
    TFormDeviceUI::PageToModel();
    if (TFrameQB_Page* page = Page())
        page->StoreToModel();
}
