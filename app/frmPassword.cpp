/*
 * Asks for a password of up to four characters and hands back the typed text through Entered()
 * once the dialog has been accepted. The layout fixes the dialog's size to what its contents need,
 * and FitHint() feeds that by setting the entry's minimum width from the hint text, first in the
 * constructor and again when the font changes.
 */
#include "app/frmPassword.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFormPassword::TFormPassword(const QString& caption, const QString& label, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPassword"));
    setWindowTitle(caption);
    LabelPassword = new QLabel(label, this);
    EditPasswordInput = new QLineEdit(this);
    EditPasswordInput->setObjectName(QStringLiteral("EditPasswordInput"));
    // Limits the length only; the range is given to the user as tooltip and placeholder.
    EditPasswordInput->setMaxLength(4);
    EditPasswordInput->setEchoMode(QLineEdit::Password);
    EditPasswordInput->setToolTip(QStringLiteral("Range: 0000~9999"));
    EditPasswordInput->setPlaceholderText(QStringLiteral("Range: 0000~9999"));
    LabelPassword->setBuddy(EditPasswordInput);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    // Enter in the entry presses this button.
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Laid out, not placed: the label and the hint are shown whole at any font, and the dialog
    // keeps the size they need.
    auto* entry = new QHBoxLayout;
    entry->addWidget(LabelPassword);
    entry->addWidget(EditPasswordInput, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(16);
    layout->addLayout(entry);
    layout->addLayout(buttons);
    // The dialog follows the layout's size hint and cannot be resized by hand, so a wider entry
    // after a font change widens the dialog too.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Needs the placeholder text, which is set above, because that is what it measures.
    FitHint();
    EditPasswordInput->setFocus();
}

void TFormPassword::FitHint()
{
    // The hint is the placeholder of the empty entry: the entry is at least as wide as it.
    const int frame = EditPasswordInput->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, EditPasswordInput);
    // Text width plus the frame on both sides plus 12 pixels of slack: a hint 150 pixels wide with
    // a frame of 2 gives 150 + 4 + 12 = 166.
    EditPasswordInput->setMinimumWidth(
        EditPasswordInput->fontMetrics().horizontalAdvance(EditPasswordInput->placeholderText()) + 2 * frame + 12);
}

void TFormPassword::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitHint();
}

// The text is returned as a string, so leading zeros survive: "0042" stays four characters. It is
// empty when nothing was typed.
QString TFormPassword::Entered() const
{
    return EditPasswordInput->text();
}
