#include "app/frmPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormPassword::TFormPassword(const QString& caption, const QString& label, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPassword"));
    setWindowTitle(caption);
    setFixedSize(257, 101);
    LabelPassword = new QLabel(label, this);
    LabelPassword->setGeometry(16, 24, 130, 17);
    EditPasswordInput = new QLineEdit(this);
    EditPasswordInput->setObjectName(QStringLiteral("EditPasswordInput"));
    EditPasswordInput->setGeometry(152, 21, 65, 21);
    EditPasswordInput->setMaxLength(4);
    EditPasswordInput->setEchoMode(QLineEdit::Password);
    EditPasswordInput->setToolTip(QStringLiteral("Range: 0000~9999"));
    EditPasswordInput->setPlaceholderText(QStringLiteral("Range: 0000~9999"));
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setGeometry(48, 64, 75, 25);
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setGeometry(136, 64, 75, 25);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    EditPasswordInput->setFocus();
}

QString TFormPassword::Entered() const
{
    return EditPasswordInput->text();
}
