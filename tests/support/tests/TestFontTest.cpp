// The test programs draw with the pinned font alone, whatever other fonts the machine has: a
// character it lacks is its missing-glyph box, as wide on every machine.

#include "tests/support/TestFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontInfo>
#include <QString>

#include <gtest/gtest.h>

// Every family the program could name (Qt adds its generic ones), and fonts a desktop has, are
// drawn with the pinned font.
TEST(TestFont, OnlyThePinnedFontReachesTheFontSystem)
{
    QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QLatin1String(TestFontFamily))) << families.join(u',').toStdString();
    families << QStringLiteral("Droid Sans Fallback") << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("Tahoma")
             << QStringLiteral("DejaVu Sans Condensed") << QStringLiteral("Liberation Sans");
    for (const QString& family : families)
        EXPECT_EQ(QFontInfo(QFont(family)).family().toStdString(), TestFontFamily) << family.toStdString();
    EXPECT_EQ(QFontInfo(QApplication::font()).family().toStdString(), TestFontFamily);
}

TEST(TestFont, ACharacterTheFontLacksIsDrawnAsItsBoxWhateverTheMachineHas)
{
    const QFontMetrics metrics(QApplication::font());
    // CJK ideographs a fallback font would draw, and a letter of the font beside them.
    const char16_t missing[] = {0x4366, 0x4E2D, 0x6587};
    const int box = metrics.horizontalAdvance(QString(QChar(missing[0])));
    EXPECT_GT(box, 0);
    for (char16_t c : missing) {
        EXPECT_FALSE(metrics.inFont(QChar(c))) << int(c);
        EXPECT_EQ(metrics.horizontalAdvance(QString(QChar(c))), box) << int(c);
    }
    EXPECT_TRUE(metrics.inFont(QChar(u'R')));
}
