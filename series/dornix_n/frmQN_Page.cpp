#include "series/dornix_n/frmQN_Page.h"

#include "app/UserPrompt.h"
#include "app/glbMain.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

TFrameQN_Page::TFrameQN_Page(TFormDornixTN* owner)
    : QWidget(owner ? owner->PageHost : nullptr)
    , m_frame(owner)
    , m_form(owner ? owner->DornixTNForm() : nullptr)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("PanelContent"));
    Content = new QVBoxLayout(column);
    Content->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(column, 1);
    // Scaled with the page by the text size, so the groups keep the scaled design width.
    column->setMaximumWidth(ReferenceWidth);
    PanelButtom = new QWidget(column);
    PanelButtom->setObjectName(QStringLiteral("PanelButtom"));
    auto* buttons = new QHBoxLayout(PanelButtom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setAlignment(Qt::AlignLeft);
    Content->addStretch(1);
    Content->addWidget(PanelButtom);
}

QString TFrameQN_Page::PageClass() const { return QString::fromLatin1(metaObject()->className()); }

void TFrameQN_Page::ShowBlock(uint16_t, const QList<uint16_t>&) {}

QString TFrameQN_Page::SendQuestion() { return tr("Are you sure you want to send these parameters to the device?"); }

bool TFrameQN_Page::WriteSettings(const std::function<void(TFormDornixTNForm&)>& writer)
{
    if (!m_form || !m_form->ConfirmDevicePassword())
        return false;
    if (Prompt().message(QStringLiteral("Confirm"), SendQuestion(), UserPrompt::Icon::None, UserPrompt::Buttons::YesNo)
        != UserPrompt::Answer::Yes)
        return false;
    // The model takes the controls only once the user has agreed to send them.
    StoreToModel();
    try {
        if (writer)
            writer(*m_form);
    } catch (const ConversionError& error) {
        // A setting that holds no number ends the writer; it must not end the program.
        Prompt().error(error.message());
    }
    return true;
}

bool TFrameQN_Page::ConfirmCommand(const QString& question, const QString& caption)
{
    if (!m_form || !m_form->ConfirmDevicePassword())
        return false;
    return Prompt().message(caption, question, UserPrompt::Icon::None, UserPrompt::Buttons::YesNo)
           == UserPrompt::Answer::Yes;
}

void TFrameQN_Page::Queue(const QStringList& requests)
{
    if (m_form)
        m_form->WriteQueue() += requests;
}

void TFrameQN_Page::ShowState(QLabel* label, bool on)
{
    if (!label)
        return;
    label->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    SetTextColor(label, on ? StateOnColor() : StateOffColor());
}

void TFrameQN_Page::SetTextColor(QWidget* control, const QColor& color)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    control->setPalette(palette);
}

QColor TFrameQN_Page::TextColor(const QWidget* control)
{
    return control ? control->palette().color(QPalette::WindowText) : QColor();
}

namespace {

// An edit's background: the button face, or the window colour edits have by default.
void PaintBase(QWidget* control, bool buttonFace)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    const QColor colour = buttonFace ? palette.color(QPalette::Button) : QApplication::palette(control).color(QPalette::Base);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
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
        auto* value = new QLabel(panel);
        value->setObjectName(QLatin1String(rows[i].name));
        SetTextColor(value, ValueColor());
        value->setMinimumWidth(90);
        grid->addWidget(caption, line + i / pairsPerLine, 2 * (i % pairsPerLine));
        grid->addWidget(value, line + i / pairsPerLine, 2 * (i % pairsPerLine) + 1);
    }
    AddToContent(panel);
    return panel;
}

void TFrameQN_Page::HideValue(const char* name)
{
    for (const QString& object : {QStringLiteral("Caption") + QLatin1String(name), QString::fromLatin1(name)})
        if (auto* label = findChild<QLabel*>(object))
            label->setVisible(false);
}

void TFrameQN_Page::AddToContent(QWidget* widget)
{
    // Above the stretch and the bottom panel.
    Content->insertWidget(Content->count() - 2, widget);
}

bool TFrameQN_Page::FirmwareFrom(const char* version) const { return m_form && m_form->FirmwareFrom(version); }

int TFrameQN_Page::ModelIndex() const { return m_frame ? m_frame->BuiltModel() : 3; }

bool TFrameQN_Page::NetworkConnection() const { return m_frame && m_frame->IsNetworkConnection(); }
