#include "device/SettingsControls.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(SettingsControls, RadioGroupSetsClearsAndReadsOnlyItsOwnButtons)
{
    QWidget parent;
    QGroupBox* box = MakeRadioGroup(&parent, QStringLiteral("RGDemand"), QStringLiteral("Demand"),
                                    {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 2);
    ASSERT_NE(box->findChild<QRadioButton*>(QStringLiteral("RGDemand_2")), nullptr);
    // A button of a nested box is not one of the group's choices.
    new QRadioButton(new QGroupBox(box));
    EXPECT_EQ(RadioGroupIndex(box), -1);
    SetRadioGroupIndex(box, 2);
    EXPECT_EQ(RadioGroupIndex(box), 2);
    SetRadioGroupIndex(box, 0);
    EXPECT_EQ(RadioGroupIndex(box), 0);
    // Out of range clears every button, although exclusive buttons refuse that one by one.
    SetRadioGroupIndex(box, 7);
    EXPECT_EQ(RadioGroupIndex(box), -1);
    box->findChild<QRadioButton*>(QStringLiteral("RGDemand_1"))->click();
    EXPECT_EQ(RadioGroupIndex(box), 1);
    EXPECT_EQ(RadioGroupIndex(nullptr), -1);
    SetRadioGroupIndex(nullptr, 1);
}

TEST(SettingsControls, UpDownStepsAndWrapsAtEitherEnd)
{
    QWidget parent;
    auto* edit = new QLineEdit(&parent);
    QWidget* field = MakeUpDown(&parent, edit, QStringLiteral("UpDown1"), 1, 30);
    const QList<QToolButton*> buttons = field->findChild<QWidget*>(QStringLiteral("UpDown1"))->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    struct Case {
        const char* text;
        int button;  // 0 up, 1 down
        const char* after;
    };
    for (const Case& c : {Case{"5", 0, "6"}, Case{"30", 0, "1"}, Case{"1", 1, "30"}, Case{" 7 ", 1, "6"},
                          Case{"", 1, "30"}}) {
        edit->setText(QLatin1String(c.text));
        buttons[c.button]->click();
        EXPECT_EQ(edit->text(), QLatin1String(c.after)) << c.text;
    }
}

TEST(SettingsControls, UnitCaptionOnlyWhereThereIsAUnit)
{
    QWidget parent;
    auto* edit = new QLineEdit(&parent);
    EXPECT_EQ(WithUnit(edit, QString()), edit);
    QWidget* box = WithUnit(edit, QStringLiteral("min"), QStringLiteral("LabelDemandCycleUnit"));
    ASSERT_NE(box, edit);
    EXPECT_EQ(edit->parentWidget(), box);
    auto* unit = box->findChild<QLabel*>(QStringLiteral("LabelDemandCycleUnit"));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->text(), QStringLiteral("min"));
}

TEST(SettingsControls, ButtonFacePaintingKeepsTheEnabledState)
{
    QLineEdit edit;
    edit.setEnabled(true);
    EXPECT_FALSE(PaintedButtonFace(&edit));
    PaintButtonFaceColor(&edit);
    EXPECT_TRUE(PaintedButtonFace(&edit));
    EXPECT_TRUE(edit.isEnabled());
    PaintWindowColor(&edit);
    EXPECT_FALSE(PaintedButtonFace(&edit));
    EXPECT_FALSE(PaintedButtonFace(nullptr));
    PaintButtonFaceColor(nullptr);
}

}  // namespace
