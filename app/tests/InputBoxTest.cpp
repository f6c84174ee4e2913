#include "app/InputBox.h"

#include "foundation/glbMain.h"
#include "tests/support/QtPrinters.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(InputBoxLayout, IsMeasuredInTheAverageCharacterOfItsFont)
{
    QFont font;
    font.setPointSize(16);
    const QString initial(300, QLatin1Char('7'));
    InputBox box(QStringLiteral("Initializing energy (Are you sure?)"),
                 QStringLiteral("Please input new value: (kWh/kvarh/kVAh)"), initial, &font);

    const QSize avg = MeasureAverageChar(QFontMetrics(box.font()));
    const int cx = avg.width();
    const int cy = avg.height();
    auto mulDiv = [](int a, int b, int c) { return (a * b + c / 2) / c; };

    EXPECT_EQ(box.windowTitle(), QStringLiteral("Initializing energy (Are you sure?)"));
    EXPECT_EQ(box.font().pointSize(), 16);
    EXPECT_EQ(box.width(), mulDiv(180, cx, 4));

    const QRect prompt = box.promptLabel()->geometry();
    EXPECT_EQ(prompt.topLeft(), QPoint(mulDiv(8, cx, 4), mulDiv(8, cy, 8)));
    EXPECT_LE(prompt.width(), mulDiv(164, cx, 4));
    EXPECT_TRUE(box.promptLabel()->wordWrap());

    const QRect edit = box.edit()->geometry();
    EXPECT_EQ(edit.topLeft(), QPoint(prompt.left(), prompt.bottom() + 1 + 5));
    EXPECT_EQ(edit.width(), mulDiv(164, cx, 4));
    EXPECT_EQ(box.edit()->maxLength(), 255);
    EXPECT_EQ(box.text(), initial.left(255));
    EXPECT_EQ(box.edit()->selectedText(), initial.left(255));

    const QRect ok = box.okButton()->geometry();
    const QRect cancel = box.cancelButton()->geometry();
    EXPECT_EQ(ok, QRect(mulDiv(38, cx, 4), edit.bottom() + 1 + 15, mulDiv(50, cx, 4), mulDiv(14, cy, 8)));
    EXPECT_EQ(cancel, QRect(mulDiv(92, cx, 4), ok.top(), ok.width(), ok.height()));
    EXPECT_TRUE(box.okButton()->isDefault());
    EXPECT_EQ(box.height(), cancel.bottom() + 1 + 13);

    box.edit()->setText(QStringLiteral("12.5"));
    box.okButton()->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_EQ(box.text(), QStringLiteral("12.5"));
}
