/*
 * Gives the device pages their common route to the logic form and their common painting of
 * controls. WriteSettings runs the checks and questions in a fixed order and only then lets the
 * page store its controls and the builder queue the writes. Queue and QueueCommand differ in
 * whether requests are marked as the page's reading. The helpers at the end set state colours,
 * editability and widths, and answer firmware and model questions even without a form.
 */
#include "series/dornix_vi/frmQM_Page.h"

#include "device/ListExport.h"
#include "device/PageTextSize.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/dornix_vi/frmQM_Base.h"

#include <QLineEdit>
#include <QPalette>
#include <QTreeWidget>

// A null owner is accepted and leaves the frame and form pointers null, which is why the methods
// below test m_form before they use it.
TFrameQM_Page::TFrameQM_Page(TFormDornixVI* owner, int referenceWidth)
    : TDevicePage(owner ? owner->PageHost : nullptr, owner ? owner->DornixVIForm() : nullptr,
                  {.OuterMargins = 0, .ColumnName = QStringLiteral("PanelContent"), .ContentMargins = 4,
                   .ColumnWidth = referenceWidth, .ButtonsWidth = referenceWidth})
    , m_frame(owner)
    , m_form(owner ? owner->DornixVIForm() : nullptr)
    , m_referenceWidth(referenceWidth)
{
}

// The default ignores the block, so a page that shows none need not override it.
void TFrameQM_Page::ShowBlock(uint16_t, const QList<uint16_t>&) {}

namespace {

// The reading pages and the blocks they keep while out of view (every block but where named):
// blocks that only give the page's texts, lists and charts.
const QList<TDevicePage::KeptBlocks> kKeptBlocks = {
    {"TFrameQM_Base", {TFrameQM_Base::RealTimeStart, TFrameQM_Base::CurrentDemandStart, TFrameQM_Base::AnalogInputsStart}},
    // The identity too: one of another firmware formats the kept blocks before it is decoded.
    {"TFrameQM_MeterInfo"},
    {"TFrameQM_Energy"},
    {"TFrameQMT_TimeEnergyPage"},
    {"TFrameQM_HarmonicsPage"},
    {"TFrameQM_THD_total"},
    {"TFrameQM_PhaseSequence"},
    {"TFrameQM_PhaseAngle"},
    {"TFrameQM_IOModulesPage"},
    {"TFrameQM_MaxMin"},
    {"TFrameQM_Alarm"},
    {"TFrameQM_SOE"},
    {"TFrameQM_SystemStatus"},
};

}  // namespace

// The word count plays no part: a block is kept or not by its start address alone.
bool TFrameQM_Page::KeepsBlock(uint16_t start, qsizetype) const { return KeepsBlockOf(kKeptBlocks, start); }

bool TFrameQM_Page::WriteSettings(const WriteBuilder& builder)
{
    if (!m_form || !CheckBeforeWrite())
        return false;
    if (!ConfirmCommand(SendQuestion()))
        return false;
    if (!ConfirmFurther())
        return false;
    // The model takes the controls only once the user has agreed to send them.
    bool sent = false;
    // The lambda reports through sent, which it captures by reference and which is read right
    // afterwards. StoreToModel runs before the builder is even tested, so the model can have
    // changed although the result is false.
    SendFromControls([&] {
        StoreToModel();
        sent = builder && builder(*m_form);
    });
    return sent;
}

void TFrameQM_Page::Queue(const QStringList& requests)
{
    if (!m_form)
        return;
    // Decided at each call: requests queued before ReadingName is set go in unmarked, and ending
    // the reading does not remove them.
    if (ReadingName.isEmpty())
        TDevicePage::QueueCommand(requests);
    else
        m_form->QueueReading(ReadingName, requests);
}

void TFrameQM_Page::QueueCommand(const QStringList& requests)
{
    if (m_form)
        TDevicePage::QueueCommand(requests);
}

bool TFrameQM_Page::SaveList(const QTreeWidget& list, const QString& proposedName)
{
    return SaveListView(list, proposedName);
}

// The comparison is exact, including case and blanks: "ON" gets the on colour, but "On" or "ON "
// gets the general value colour.
QColor TFrameQM_Page::StateColor(const QString& text)
{
    if (text == QLatin1String("ON"))
        return StateOnColor();
    if (text == QLatin1String("OFF"))
        return StateOffColor();
    return ValueColor();
}

// Reads the cell's present text, so it has to be called after the text is set and again whenever
// the text changes.
void TFrameQM_Page::ColorListCell(QTreeWidgetItem* item, int column)
{
    if (item)
        item->setForeground(column, StateColor(item->text(column)));
}

void TFrameQM_Page::PaintUnavailable(QWidget* control)
{
    if (!control)
        return;
    control->setEnabled(false);
    QPalette palette = control->palette();
    const QColor face = palette.color(QPalette::Button);
    // All three colour groups are set, so the control keeps the button face in an inactive window
    // and would keep it even if it were enabled again.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, face);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

void TFrameQM_Page::SetEditable(QLineEdit* edit, bool editable)
{
    if (!edit)
        return;
    edit->setReadOnly(!editable);
    QPalette palette = edit->palette();
    // The colour comes from the application's default palette, not from the edit's own, whose Base
    // may already be the button face from an earlier call. That is what lets the edit switch back
    // and forth.
    palette.setColor(QPalette::Base, QPalette().color(editable ? QPalette::Base : QPalette::Button));
    edit->setPalette(palette);
}

void TFrameQM_Page::LimitToReferenceWidth(QWidget* panel)
{
    // Scaled with the page by the text size, so the limit stays the scaled reference width.
    if (panel)
        panel->setMaximumWidth(m_referenceWidth);
}

// Only sets a property on the page, so it belongs in the page's constructor, before the frame
// scales the page.
void TFrameQM_Page::KeepTextSize() { setProperty(KeepTextSizeProperty, true); }

// Without a form the answer is false, so gates of the form !FirmwareFrom(...) then take the branch
// for older firmware.
bool TFrameQM_Page::FirmwareFrom(const char* version) const { return m_form && m_form->FirmwareFrom(version); }

int TFrameQM_Page::ModelIndex() const { return m_form ? m_form->ModelIndex : -1; }
