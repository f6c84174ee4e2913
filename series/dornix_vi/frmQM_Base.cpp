#include "series/dornix_vi/frmQM_Base.h"

#include "app/UserPrompt.h"
#include "device/ListExport.h"
#include "device/PageTextSize.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrameQM_Page::TFrameQM_Page(TFormDornixVI* owner, int referenceWidth)
    : QWidget(owner ? owner->PageHost : nullptr)
    , m_frame(owner)
    , m_form(owner ? owner->DornixVIForm() : nullptr)
    , m_referenceWidth(referenceWidth)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("PanelContent"));
    Content = new QVBoxLayout(column);
    Content->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(column, 1);
    LimitToReferenceWidth(column);
    PanelButtom = new QWidget(column);
    PanelButtom->setObjectName(QStringLiteral("PanelButtom"));
    PanelButtom->setMaximumWidth(m_referenceWidth);
    auto* buttons = new QHBoxLayout(PanelButtom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setAlignment(Qt::AlignLeft);
    Content->addStretch(1);
    Content->addWidget(PanelButtom);
}

QString TFrameQM_Page::PageClass() const { return QString::fromLatin1(metaObject()->className()); }

void TFrameQM_Page::ShowBlock(uint16_t, const QList<uint16_t>&) {}

QString TFrameQM_Page::SendQuestion() { return tr("Are you sure you want to send these parameters to the device?"); }

bool TFrameQM_Page::WriteSettings(const WriteBuilder& builder)
{
    if (!m_form || !CheckBeforeWrite())
        return false;
    if (!m_form->ConfirmDevicePassword())
        return false;
    if (Prompt().message(QStringLiteral("Confirm"), SendQuestion(), UserPrompt::Icon::None,
                         UserPrompt::Buttons::YesNo)
        != UserPrompt::Answer::Yes)
        return false;
    if (!ConfirmFurther())
        return false;
    // The model takes the controls only once the user has agreed to send them.
    StoreToModel();
    return builder && builder(*m_form);
}

bool TFrameQM_Page::ConfirmCommand(const QString& question)
{
    if (!m_form || !m_form->ConfirmDevicePassword())
        return false;
    return Prompt().message(QStringLiteral("Confirm"), question, UserPrompt::Icon::None, UserPrompt::Buttons::YesNo)
           == UserPrompt::Answer::Yes;
}

void TFrameQM_Page::Queue(const QStringList& requests)
{
    if (m_form)
        m_form->PageQueue += requests;
}

bool TFrameQM_Page::SaveList(const QTreeWidget& list, const QString& proposedName)
{
    return SaveListView(list, proposedName);
}

QColor TFrameQM_Page::StateColor(const QString& text)
{
    if (text == QLatin1String("ON"))
        return StateOnColor();
    if (text == QLatin1String("OFF"))
        return StateOffColor();
    return ValueColor();
}

void TFrameQM_Page::ShowState(QLabel* label, bool on)
{
    if (!label)
        return;
    label->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    SetTextColor(label, on ? StateOnColor() : StateOffColor());
}

void TFrameQM_Page::SetTextColor(QWidget* control, const QColor& color)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    control->setPalette(palette);
}

QColor TFrameQM_Page::TextColor(const QWidget* control)
{
    return control ? control->palette().color(QPalette::WindowText) : QColor();
}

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
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, face);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

void TFrameQM_Page::LimitToReferenceWidth(QWidget* panel)
{
    // Scaled with the page by the text size, so the limit stays the scaled reference width.
    if (panel)
        panel->setMaximumWidth(m_referenceWidth);
}

void TFrameQM_Page::KeepTextSize() { setProperty(KeepTextSizeProperty, true); }

bool TFrameQM_Page::FirmwareFrom(const char* version) const { return m_form && m_form->FirmwareFrom(version); }

int TFrameQM_Page::ModelIndex() const { return m_form ? m_form->ModelIndex : -1; }
