#include "app/frmPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(PasswordDialog, TakesFourHiddenCharactersWithTheMetersRangeAsHint)
{
    TFormPassword dialog(QStringLiteral("Password"), QStringLiteral("Input device password:"));
    EXPECT_EQ(dialog.windowTitle(), "Password");
    EXPECT_EQ(dialog.LabelPassword->text(), "Input device password:");
    EXPECT_EQ(dialog.EditPasswordInput->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.EditPasswordInput->toolTip(), "Range: 0000~9999");
    EXPECT_TRUE(dialog.ButtonOK->isDefault());

    QTest::keyClicks(dialog.EditPasswordInput, QStringLiteral("012345"));
    EXPECT_EQ(dialog.Entered(), "0123");

    dialog.ButtonOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.ButtonCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
