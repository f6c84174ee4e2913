/*
 * Gives the device pages their shared route to the logic form and builds their panels of readings.
 * A settings change passes the confirmation first, then fills the model from the controls, then
 * runs the writer; plain requests go straight to the queue, so callers ask the user beforehand.
 * Labels get object names when a panel is built, and those names are the only link by which they
 * are later filled or hidden.
 */
#include "series/dornix_n/frmQN_Page.h"

#include "device/ValueLabel.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/SettingsWrite.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>

TFrameQN_Page::TFrameQN_Page(TFormDornixTN* owner)
    : TDevicePage(owner ? owner->PageHost : nullptr, owner ? owner->DornixTNForm() : nullptr,
                  {.OuterMargins = 0, .ColumnName = QStringLiteral("PanelContent"), .ContentMargins = 4,
                   .ColumnWidth = ReferenceWidth})
    , m_frame(owner)
    , m_form(owner ? owner->DornixTNForm() : nullptr)
{
}

void TFrameQN_Page::ShowBlock(uint16_t, const QList<uint16_t>&) {}

void TFrameQN_Page::ShowKeptBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (m_frame)
        m_frame->ShowKeptReply(start, words);
}

bool TFrameQN_Page::WriteSettings(const std::function<void(TFormDornixTNForm&)>& writer)
{
    // The form is tested first, so a page without one returns without asking anything.
    if (!m_form || !ConfirmCommand(SendQuestion()))
        return false;
    // The model takes the controls only once the user has agreed to send them, and keeps them
    // only when they were sent.
    SendFromControls([&] {
        // Must come before the writer, which works from the logic form and would otherwise send
        // the settings held before the edit.
        StoreToModel();
        // A setting that holds no number ends the writer; it must not end the program.
        if (writer)
            SendReportingRefusal(*m_form, [&] { writer(*m_form); });
    });
    // True means that the user agreed; it is returned also when the writer ended on a refused
    // value.
    return true;
}

void TFrameQN_Page::Queue(const QStringList& requests)
{
    if (!m_form)
        return;
    // The object works through its lifetime: it has to be a named local, because a temporary would
    // be gone before the requests are queued.
    const TFormDeviceLogic::WritingCommand command(*m_form, CommandNow());
    QueueWrites(*m_form, requests);
}

namespace {

// An edit's background: the button face, or the window colour edits have by default.
void PaintBase(QWidget* control, bool buttonFace)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    // The window colour comes from the application, not from the control, whose own Base may
    // already have been overwritten by an earlier call.
    const QColor colour = buttonFace ? palette.color(QPalette::Button) : QApplication::palette(control).color(QPalette::Base);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
    // PaintedButtonFace reads this mark, so the state is known without comparing colours. A
    // control that was never painted has no mark and counts as false.
    control->setProperty("buttonFace", buttonFace);
}

}  // namespace

void TFrameQN_Page::PaintButtonFace(QWidget* control) { PaintBase(control, true); }

void TFrameQN_Page::PaintWindow(QWidget* control) { PaintBase(control, false); }

bool TFrameQN_Page::PaintedButtonFace(const QWidget* control)
{
    return control && control->property("buttonFace").toBool();
}

QFrame* TFrameQN_Page::AddValuePanel(const QString& name, const QList<QNValueRow>& rows, int pairsPerLine,
                                     const QString& heading)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    int line = 0;
    if (!heading.isEmpty())
        grid->addWidget(new QLabel(heading, panel), line++, 0, 1, 2 * pairsPerLine);
    for (int i = 0; i < rows.size(); ++i) {
        auto* caption = new QLabel(tr(rows[i].caption), panel);
        caption->setObjectName(QStringLiteral("Caption") + QLatin1String(rows[i].name));
        auto* value = new TValueLabel(panel, 90);
        value->setObjectName(QLatin1String(rows[i].name));
        SetTextColor(value, ValueColor());
        grid->addWidget(caption, line + i / pairsPerLine, 2 * (i % pairsPerLine));
        grid->addWidget(value, line + i / pairsPerLine, 2 * (i % pairsPerLine) + 1, Qt::AlignLeft | Qt::AlignVCenter);
    }
    AddToContent(panel);
    return panel;
}

void TFrameQN_Page::HideValue(const char* name)
{
    // The labels are hidden, not deleted, so a reading can still be written to them by name. A
    // name that is not on the page is skipped.
    for (const QString& object : {QStringLiteral("Caption") + QLatin1String(name), QString::fromLatin1(name)})
        if (auto* label = findChild<QLabel*>(object))
            label->setVisible(false);
}

// Without a form every version test fails, so the page is laid out as for the oldest firmware.
bool TFrameQN_Page::FirmwareFrom(const char* version) const { return m_form && m_form->FirmwareFrom(version); }

int TFrameQN_Page::ModelIndex() const { return m_frame ? m_frame->BuiltModel() : 3; }

bool TFrameQN_Page::NetworkConnection() const { return m_frame && m_frame->IsNetworkConnection(); }
