// The value label measures its texts in the font and style it has once polished: texts fitted or
// given while its page is being built (before the page sets its font) are whole once shown.

#include "device/ValueLabel.h"

#include <QCoreApplication>
#include <QFont>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct FontCase {
    const char* name;
    int pointsWhileBuilt;  // the page's font before it is shown
    int pointsShown;       // and once shown
};

TEST(ValueLabel, TextsFittedOrGivenBeforeThePolishAreWholeInTheFontShown)
{
    const FontCase cases[] = {
        {"page font set while built", 24, 24},
        {"page font grown once shown", 8, 24},
        {"page font shrunk once shown", 24, 8},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* fitted = new TValueLabel(&page, 10);
        auto* given = new TValueLabel(&page, 10);
        layout->addWidget(fitted);
        layout->addWidget(given);
        fitted->FitText(QStringLiteral("-32768.000 kWh"));
        fitted->ShowText(QStringLiteral("1.0 kWh"));
        // Given while the page, never shown yet, is built: shown at once, wider than any fitted.
        given->FitText(QStringLiteral("0.0"));
        given->ShowText(QStringLiteral("123456789.123 kvarh"));
        QFont font = page.font();
        font.setPointSize(c.pointsWhileBuilt);
        page.setFont(font);
        page.show();
        font.setPointSize(c.pointsShown);
        page.setFont(font);
        QCoreApplication::sendPostedEvents();

        for (const TValueLabel* label : {fitted, given}) {
            EXPECT_EQ(label->minimumSize(), label->maximumSize()) << "a value label has a fixed size";
            EXPECT_GE(label->width(), label->WidthFor(label->text())) << label->text().toStdString();
            EXPECT_GE(label->height(), label->fontMetrics().height());
        }
        EXPECT_GE(fitted->width(), fitted->WidthFor(QStringLiteral("-32768.000 kWh")));
        EXPECT_EQ(given->text(), QStringLiteral("123456789.123 kvarh"));
    }
}

} // namespace
