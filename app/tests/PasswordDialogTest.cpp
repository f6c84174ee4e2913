/*
 * Checks the password dialog through its public widgets, without running its modal loop: first its
 * texts, input limit and buttons, then whether its contents fit at several font sizes.
 */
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

    // Typed as key events, so the field's own input limit applies as it does for a user: of the
    // six characters, "4" and "5" are dropped and "0123" stays.
    QTest::keyClicks(dialog.EditPasswordInput, QStringLiteral("012345"));
    EXPECT_EQ(dialog.Entered(), "0123");

    dialog.ButtonOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The dialog was never executed, so a second click still takes effect and replaces the
    // Accepted result.
    dialog.ButtonCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(PasswordDialog, LabelAndHintAreShownWholeAtEveryTextSize)
{
    for (int points : {0, 8, 24}) {  // 0: the default font
        SCOPED_TRACE(points);
        TFormPassword dialog(QStringLiteral("Password"), QStringLiteral("Input device password:"));
        if (points > 0) {
            QFont font = dialog.font();
            font.setPointSize(points);
            dialog.setFont(font);
        }
        // The layout gives the widgets their final sizes only on showing, so the font is set
        // before and the widths are measured after.
        dialog.show();
        EXPECT_GE(dialog.LabelPassword->width(), dialog.LabelPassword->sizeHint().width());
        const QLineEdit* edit = dialog.EditPasswordInput;
        // The hint must fit with 4 pixels to spare, measured in the field's own font.
        EXPECT_GE(edit->contentsRect().width() - 4, edit->fontMetrics().horizontalAdvance(edit->placeholderText()));
        EXPECT_GE(dialog.ButtonCancel->width(), dialog.ButtonCancel->sizeHint().width());
        EXPECT_TRUE(dialog.rect().contains(dialog.ButtonCancel->geometry()));
    }
}
