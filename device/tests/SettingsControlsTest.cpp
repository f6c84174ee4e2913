#include "device/EditElision.h"
#include "device/SettingsControls.h"
#include "device/UpDownArrows.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ArrowClick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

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
    // One control of two halves, not two buttons.
    auto* arrows = field->findChild<UpDownArrows*>(QStringLiteral("UpDown1"));
    ASSERT_NE(arrows, nullptr);
    EXPECT_TRUE(field->findChildren<QToolButton*>().isEmpty());
    struct Case {
        const char* text;
        int step;
        const char* after;
    };
    for (const Case& c : {Case{"5", 1, "6"}, Case{"30", 1, "1"}, Case{"1", -1, "30"}, Case{" 7 ", -1, "6"},
                          Case{"", -1, "30"}}) {
        edit->setText(QLatin1String(c.text));
        ClickArrow(arrows, c.step);
        EXPECT_EQ(edit->text(), QLatin1String(c.after)) << c.text;
    }
    // A press on one half released over the other is no click.
    edit->setText(QStringLiteral("5"));
    QTest::mousePress(arrows, Qt::LeftButton, {}, arrows->HalfRect(1).center());
    QTest::mouseRelease(arrows, Qt::LeftButton, {}, arrows->HalfRect(-1).center());
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    // Large enough to hit at any text size: as wide as a line of text is high, each half at least
    // 10 px high and half a line of text; and as high as the edit, laid out against its right edge,
    // also in a row higher than the edit and with the edit held narrower than its field.
    parent.setLayout(new QVBoxLayout);
    parent.layout()->addWidget(field);
    for (int points : {8, 24}) {
        QFont font = parent.font();
        font.setPointSize(points);
        parent.setFont(font);
        const QSize least = arrows->minimumSizeHint();
        EXPECT_GE(least.width(), std::max(16, QFontMetrics(font).height()));
        EXPECT_GE(least.height() / 2, std::max(10, QFontMetrics(font).height() / 2));
        for (int editWidth : {QWIDGETSIZE_MAX, 40}) {
            edit->setMaximumWidth(editWidth);
            parent.resize(300, 6 * QFontMetrics(font).height());
            field->setMinimumHeight(4 * QFontMetrics(font).height());
            parent.show();
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(arrows->height(), edit->height()) << points << " pt";
            EXPECT_EQ(arrows->y(), edit->y()) << points << " pt";
            EXPECT_EQ(arrows->x(), edit->geometry().right() + 1) << points << " pt, edit at most " << editWidth;
            field->setMinimumHeight(0);
        }
        parent.hide();
    }
}

// The series' up-downs differ in how they treat the ends, values beyond them and unreadable text.
TEST(SettingsControls, UpDownRulesAtTheEndsBeyondThemAndOnUnreadableText)
{
    struct Case {
        UpDownRule rule;
        const char* text;
        int step;
        const char* after;
    };
    const Case cases[] = {
        {UpDownRule::WrapPast, "10", 1, "1"},        {UpDownRule::WrapPast, "x", 1, "1"},
        {UpDownRule::WrapPast, "x", -1, "10"},       {UpDownRule::WrapPast, "-5", 1, "10"},
        {UpDownRule::WrapPastFromLow, "x", -1, "1"}, {UpDownRule::WrapPastFromLow, "10", 1, "1"},
        {UpDownRule::WrapPastFromLow, "-5", 1, "10"}, {UpDownRule::WrapAtEnds, "x", 1, "1"},
        {UpDownRule::WrapAtEnds, "10", 1, "1"},      {UpDownRule::WrapAtEnds, "-5", 1, "-4"},
        {UpDownRule::WrapAtEnds, "50", -1, "49"},    {UpDownRule::WrapAtEnds, "1", -1, "10"},
        {UpDownRule::Clamp, "10", 1, "10"},          {UpDownRule::Clamp, "1", -1, "1"},
        {UpDownRule::Clamp, "x", -1, "1"},           {UpDownRule::Clamp, " 4 ", 1, "5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpDownStep(QLatin1String(c.text), c.step, 1, 10, c.rule), QLatin1String(c.after))
            << int(c.rule) << " " << c.text << " " << c.step;
}

TEST(SettingsControls, UpDownArrowsNamedAfterTheEditOrInANamedBox)
{
    QWidget parent;
    auto* edit = new QLineEdit(&parent);
    edit->setObjectName(QStringLiteral("EditDevAddr"));
    edit->setText(QStringLiteral("247"));
    MakeUpDownEdit(&parent, edit, 1, 247, UpDownRule::Clamp);
    auto* named = parent.findChild<UpDownArrows*>(QStringLiteral("EditDevAddrUpDown"));
    ASSERT_NE(named, nullptr);
    ClickArrow(named, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("247"));
    ClickArrow(named, -1);
    EXPECT_EQ(edit->text(), QStringLiteral("246"));

    auto* day = new QLineEdit(&parent);
    auto* arrows = static_cast<UpDownArrows*>(
        MakeUpDownArrows(&parent, day, 1, 31, UpDownRule::WrapAtEnds, {QStringLiteral("UpDown7")}));
    EXPECT_EQ(arrows->objectName(), QStringLiteral("UpDown7"));
    EXPECT_EQ(day->parentWidget(), &parent);  // the arrows alone: the edit stays where it is
    ClickArrow(arrows, -1);
    EXPECT_EQ(day->text(), QStringLiteral("1"));
}

// Each kind of control shows its field and gives it back, as it was, while the user left it as shown:
// also a value none of a list's items names.
TEST(SettingsControls, BindsShowAndReturnTheirKindOfValue)
{
    QWidget parent;
    auto* combo = new QComboBox(&parent);
    combo->addItems({QStringLiteral("9600"), QStringLiteral("Auto")});
    auto* check = new QCheckBox(&parent);
    auto* edit = new QLineEdit(&parent);
    QGroupBox* radios = MakeRadioGroup(&parent, QStringLiteral("RG"), {}, {QStringLiteral("A"), QStringLiteral("B")});
    const struct {
        QWidget* control;
        SettingsBind bind;
        QVariant shown;
        QVariant back;
    } cases[] = {
        {edit, SettingsBind::Edit, QStringLiteral(" 12 "), QStringLiteral(" 12 ")},
        {combo, SettingsBind::ComboIndex, 1, 1},
        {combo, SettingsBind::ComboIndex, 2, 2},
        {combo, SettingsBind::ComboIndex, -1, -1},
        {combo, SettingsBind::ComboText, QStringLiteral("Auto"), QStringLiteral("Auto")},
        {combo, SettingsBind::ComboText, QStringLiteral("auto"), QStringLiteral("auto")},
        // A text naming an item in another case is that item.
        {combo, SettingsBind::ComboAnyCase, QStringLiteral("auto"), QStringLiteral("Auto")},
        {check, SettingsBind::Check, true, true},
        {radios, SettingsBind::Radio, 1, 1},
        {radios, SettingsBind::Radio, 5, 5},
    };
    for (const auto& c : cases) {
        ShowInControl(c.control, c.bind, c.shown);
        EXPECT_EQ(ValueOfControl(c.control, c.bind), c.back) << int(c.bind) << " " << c.shown.toString().toStdString();
    }
    EXPECT_EQ(ValueKindOf(SettingsBind::Radio), SettingsValueKind::Index);
    EXPECT_EQ(ValueKindOf(SettingsBind::None), SettingsValueKind::None);
}

// A value none of the items names is an item of its own, "(as read: N)", as long as it is shown;
// the user may leave it, choose another item and come back to it.
TEST(SettingsControls, AnUnlistedValueIsShownAsReadAndChosenAgain)
{
    QWidget parent;
    auto* combo = new QComboBox(&parent);
    combo->addItems({QStringLiteral("Even"), QStringLiteral("Odd")});
    QGroupBox* radios = MakeRadioGroup(&parent, QStringLiteral("RG"), {}, {QStringLiteral("A"), QStringLiteral("B")});
    ShowInControl(combo, SettingsBind::ComboIndex, 7);
    EXPECT_EQ(combo->currentText(), QStringLiteral("(as read: 7)"));
    combo->setCurrentIndex(1);
    EXPECT_EQ(ValueOfControl(combo, SettingsBind::ComboIndex), 1);
    combo->setCurrentIndex(2);
    EXPECT_EQ(ValueOfControl(combo, SettingsBind::ComboIndex), 7);
    // A listed value shown next takes the added item away.
    ShowInControl(combo, SettingsBind::ComboIndex, 0);
    EXPECT_EQ(combo->count(), 2);

    ShowInControl(radios, SettingsBind::Radio, 4);
    auto* added = radios->findChild<QRadioButton*>(QStringLiteral("RG_AsRead"));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->isChecked());
    EXPECT_EQ(added->text(), QStringLiteral("(as read: 4)"));
    radios->findChild<QRadioButton*>(QStringLiteral("RG_0"))->click();
    EXPECT_EQ(ValueOfControl(radios, SettingsBind::Radio), 0);
    added->click();
    EXPECT_EQ(ValueOfControl(radios, SettingsBind::Radio), 4);
    ShowInControl(radios, SettingsBind::Radio, 1);
    EXPECT_EQ(radios->findChild<QRadioButton*>(QStringLiteral("RG_AsRead")), nullptr);
}

// A list whose items stand for codes: a code shows as its item or as read, goes back as read while
// untouched, and a chosen item gives its code, also after an item was taken out of the list.
TEST(SettingsControls, AListOfCodesShowsAndGivesBackCodesNotPlaces)
{
    QWidget parent;
    auto* combo = new QComboBox(&parent);
    combo->addItems({QStringLiteral("3LN"), QStringLiteral("1LN"), QStringLiteral("2LL"), QStringLiteral("3LL"),
                     QStringLiteral("1LL")});
    SetListCodes(combo, {0, 1, 2, 3, 4});
    combo->removeItem(3);
    const struct {
        int code;
        const char* shown;
    } cases[] = {{0, "3LN"}, {2, "2LL"}, {4, "1LL"}, {3, "(as read: 3)"}, {-1, ""}, {-7, "(as read: -7)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ShowInControl(combo, SettingsBind::ComboIndex, c.code);
        EXPECT_EQ(combo->currentText(), QLatin1String(c.shown));
        EXPECT_FALSE(SettingsRecord::Changed(combo));
        EXPECT_EQ(ValueOfControl(combo, SettingsBind::ComboIndex), c.code);
        EXPECT_EQ(combo->count(), c.code == 3 || c.code == -7 ? 5 : 4);
    }
    ShowInControl(combo, SettingsBind::ComboIndex, 3);
    for (const auto& [item, code] : {std::pair{3, 4}, std::pair{0, 0}, std::pair{2, 2}, std::pair{4, 3}}) {
        combo->setCurrentIndex(item);
        EXPECT_EQ(ValueOfControl(combo, SettingsBind::ComboIndex), code) << item;
    }
    combo->setCurrentIndex(-1);
    EXPECT_EQ(ValueOfControl(combo, SettingsBind::ComboIndex), -1);
    EXPECT_EQ(ListCodeAt(combo, 3), 4);
    EXPECT_EQ(ListCodeAt(combo, 9), -1);
}

// A list or radio group counted from the meter's word 1: the word 0 its field holds as -1 shows as
// that word and goes back as read, never as no choice; a word past the items too.
TEST(SettingsControls, AListCountedFromOneShowsTheMetersWordZeroAsRead)
{
    QWidget parent;
    auto* combo = new QComboBox(&parent);
    combo->addItems({QStringLiteral("  >"), QStringLiteral("  ="), QStringLiteral("  <")});
    SetListOffset(combo, 1);
    QGroupBox* radios = MakeRadioGroup(&parent, QStringLiteral("RG"), {}, {QStringLiteral("A"), QStringLiteral("B")});
    SetListOffset(radios, 1);
    const struct {
        QWidget* list;
        SettingsBind bind;
        int value;
        const char* shown;
    } cases[] = {{combo, SettingsBind::ComboIndex, 0, "  >"},
                 {combo, SettingsBind::ComboIndex, 2, "  <"},
                 {combo, SettingsBind::ComboIndex, -1, "(as read: 0)"},
                 {combo, SettingsBind::ComboIndex, 3, "(as read: 4)"},
                 {combo, SettingsBind::ComboIndex, 65534, "(as read: 65535)"},
                 {radios, SettingsBind::Radio, 1, "B"},
                 {radios, SettingsBind::Radio, -1, "(as read: 0)"},
                 {radios, SettingsBind::Radio, 2, "(as read: 3)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ShowInControl(c.list, c.bind, c.value);
        const QString shown = c.bind == SettingsBind::Radio
            ? radios->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly).value(RadioGroupIndex(radios))->text()
            : combo->currentText();
        EXPECT_EQ(shown, QLatin1String(c.shown));
        EXPECT_EQ(ValueOfControl(c.list, c.bind), c.value);
    }
    ShowInControl(combo, SettingsBind::ComboIndex, -1);
    combo->setCurrentIndex(1);
    EXPECT_EQ(ValueOfControl(combo, SettingsBind::ComboIndex), 1);
}

// What the meter reported goes back as it was while the control is untouched, whatever the control
// can hold of it; once the user changed it, what the user typed or chose.
TEST(SettingsControls, UntouchedControlsGiveBackTheirValueAsRead)
{
    QWidget parent;
    auto* password = new QLineEdit(&parent);
    password->setMaxLength(4);
    auto* date = new QDateEdit(&parent);
    auto* first = new QRadioButton(&parent);
    auto* second = new QRadioButton(&parent);

    ShowInControl(password, SettingsBind::Edit, QStringLiteral("12345"));
    EXPECT_EQ(password->text(), QStringLiteral("1234"));
    EXPECT_EQ(ValueOfControl(password, SettingsBind::Edit), QStringLiteral("12345"));
    EXPECT_FALSE(SettingsRecord::Changed(password));
    password->setText(QStringLiteral("42"));
    EXPECT_TRUE(SettingsRecord::Changed(password));
    EXPECT_EQ(ValueOfControl(password, SettingsBind::Edit), QStringLiteral("42"));

    // A date the meter never set: the picker shows what it can, the value goes back as it came.
    date->setDate(QDate(2000, 1, 1));
    ShowInPicker(date, QDate());
    EXPECT_EQ(date->date(), QDate(2000, 1, 1));
    EXPECT_FALSE(ValueOfPicker(date).toDate().isValid());
    date->setDate(QDate(2024, 5, 6));
    EXPECT_EQ(ValueOfPicker(date).toDate(), QDate(2024, 5, 6));

    // A pair of radio buttons showing 2 (the series checks the second) gives 2 back.
    second->setChecked(true);
    NoteRadioPair(first, second, 2);
    EXPECT_EQ(RadioPairValue(first, 1), 2);
    first->setChecked(true);
    EXPECT_EQ(RadioPairValue(first, 0), 0);
    // A negative value leaves the pair as it is, record and all: it gives back what it shows.
    NoteRadioPair(first, second, 0);
    NoteRadioPair(first, second, -1);
    EXPECT_FALSE(SettingsRecord::Changed(first));
    EXPECT_EQ(RadioPairValue(first, -1), 0);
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



// An edit narrower than its value draws the value's start and "…" and names the whole value
// (then its own hint) in its tool tip; one wide enough, or being typed into, shows its text.
TEST(SettingsControls, ANarrowEditElidesItsValueAndHoldsItInItsToolTip)
{
    InstallEditElision();
    QWidget parent;
    auto* edit = new QLineEdit(QStringLiteral("55267-27519 65431"), &parent);
    edit->setToolTip(QStringLiteral("Format: MM-DD ID"));
    edit->setFixedWidth(40);
    parent.show();
    ASSERT_TRUE(EditElides(edit));
    edit->grab();
    const QString shown = edit->property(ElidedTextProperty).toString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(edit->text().startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_EQ(EditToolTipText(edit), QStringLiteral("55267-27519 65431\nFormat: MM-DD ID"));
    edit->setEchoMode(QLineEdit::Password);
    EXPECT_FALSE(EditToolTipText(edit).contains(QStringLiteral("55267"))) << "a password stays hidden";
    edit->setEchoMode(QLineEdit::Normal);
    edit->setFixedWidth(400);
    EXPECT_FALSE(EditElides(edit));
    EXPECT_EQ(ElidedEditText(edit), edit->text());
    EXPECT_EQ(EditToolTipText(edit), QStringLiteral("Format: MM-DD ID"));
}

// While another value shows in a control for the rehearsal of a write, and after it: each kind of
// edit gets back exactly what it showed, an address under either mask of the pages (blank shown as
// a space or an underscore) with its digits where they stood.
TEST(SettingsControls, AnEditShowingAnotherValueForAMomentGetsBackWhatItShowed)
{
    const struct {
        const char* mask;
        const char* shown;
    } cases[] = {
        {"", "12.5"},
        {"", " 10.  0.  0.  1"},
        {"000.000.000.000; ", "192.168.  1.100"},
        {"000.000.000.000; ", "  8.  8.  4.  4"},
        {"000.000.000.000;_", "192.168.  1.100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + c.shown);
        QLineEdit edit;
        edit.setInputMask(QLatin1String(c.mask));
        edit.setText(QLatin1String(c.shown));
        const QString displayed = edit.displayText();
        const QString text = edit.text();
        {
            SettingsRecord::OtherValueShown other(&edit);
            ASSERT_TRUE(other.Shown());
            EXPECT_NE(edit.text(), text);
        }
        EXPECT_EQ(edit.displayText(), displayed);
        EXPECT_EQ(edit.text(), text);
    }
}

}  // namespace
