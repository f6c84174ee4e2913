/*
 * Checks the page that names the pulse inputs and gives each a category, unit and ratio. Text
 * typed into the page goes through ButtonUpdate into form->Settings, and from there into
 * form->PulseInputColumns, the columns used for logging. The category and unit lists and the
 * logging state come from NamingShell, so a test changes them there. The dialog behind
 * ButtonAdvanced is replaced through PageDialogRunner, and input types arrive as a register block
 * through form->F03Response.
 */
#include "device/PageDialog.h"
#include "DornixTNFrameFixture.h"

#include "foundation/ProgramSettings.h"
#include "device/frmAdvancedOptionsSettings.h"
#include "series/dornix_n/frmQNT_PulseInputSettings.h"
#include "series/dornix_n/frmQN_SettingsPage.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixTNForm;
using A = UserPrompt::Answer;

// The main window's lists, and whether it logs.
class NamingShell : public TNShell {
public:
    bool LoggingActive() const override { return logging; }
    // Hands out the shell's own settings object, so a list changed through names.program is the
    // very list a caller of Program reads.
    ProgramSettings* Program() override { return &program; }
    bool logging = false;
    ProgramSettings program;
};

class DornixTNPulseInputPageTest : public DornixTNFrameFixture {
protected:
    // The tests select by position, so the order counts: index 1 is Gas among the categories and
    // index 0 is m3 among the units.
    DornixTNPulseInputPageTest()
    {
        names.program.PulseCategoryList = {"Water", "Gas"};
        names.program.PulseUnitList = {"m3", "l"};
    }
    // Removes the replacement a test may have installed, so that it cannot answer dialogs after
    // that test has ended.
    ~DornixTNPulseInputPageTest() override { PageDialogRunner = nullptr; }

    TFrameQNT_PulseInputSettings* OpenPulseInputs()
    {
        Make(2, "3.01");
        return Open<TFrameQNT_PulseInputSettings>(F::PagePulseInput);
    }

    // Line edits are the default, so combo boxes need their type spelled out. findChild matches
    // both type and name and gives null if either differs.
    template <class T = QLineEdit>
    T* C(TFrameQNT_PulseInputSettings* page, const QString& name)
    {
        return page->findChild<T*>(name);
    }

    NamingShell names;
    PinnedLocale locale;
};

TEST_F(DornixTNPulseInputPageTest, ApplyCleansNamesKeepsRatiosAndNamesOnlyCountingInputs)
{
    TFrameQNT_PulseInputSettings* page = OpenPulseInputs();
    ASSERT_NE(page, nullptr);
    // Type 1 marks a counting input and type 0 a state input; the logging columns below depend on
    // this difference.
    form->Settings.SetInteger("DI1Type", 1);
    form->Settings.SetInteger("DI2Type", 0);
    // Cleaning drops the outer blanks, the comma and the brackets, and leaves the single blanks
    // between words: the result is Main hall meter.
    C(page, "EditDI1")->setText("  Main, [hall] meter ");
    C(page, "EditDI2")->setText("Spare");
    C<QComboBox>(page, "ComboBoxDI1")->setCurrentIndex(1);
    C<QComboBox>(page, "ComboBoxDI1_Unit")->setCurrentIndex(0);
    C(page, "EditDI1_Ratio")->setText("2.5");
    // A ratio of 0 is replaced by 1, both in the model and in the edit.
    C(page, "EditDI2_Ratio")->setText("0");
    C<QComboBox>(page, "ComboBoxDI3")->setCurrentIndex(-1);
    form->Settings.SetText("DI3_Category", "Steam");  // not in the lists: shown as no selection
    page->ButtonUpdate->click();

    const TDornixTNSettings& s = form->Settings;
    EXPECT_EQ(s.Text("DI1_Name"), "Main hall meter");
    EXPECT_EQ(s.Text("DI1_Category"), "Gas");
    EXPECT_EQ(s.Text("DI1_Unit"), "m3");
    EXPECT_EQ(s.Text("DI3_Category"), "Steam") << "Apply never erases a category the lists do not hold";
    EXPECT_EQ(s.Number("DI1_Ratio"), 2.5);
    EXPECT_EQ(s.Number("DI2_Ratio"), 1.0);
    EXPECT_EQ(C(page, "EditDI2_Ratio")->text(), "1");
    EXPECT_EQ(C(page, "EditDI1")->text(), "Main hall meter");
    // The state input keeps its typed name in the model but not in the logging columns.
    EXPECT_EQ(s.Text("DI2_Name"), "Spare");
    // There is one column for each of the four inputs, whatever their types. DI2 is a state input,
    // so its column stays in place with an empty name.
    ASSERT_EQ(form->PulseInputColumns.size(), 4);
    EXPECT_EQ(form->PulseInputColumns[0].Name, "Main hall meter");
    EXPECT_EQ(form->PulseInputColumns[0].Ratio, "2.5");
    EXPECT_EQ(form->PulseInputColumns[0].Unit, "m3");
    EXPECT_EQ(form->PulseInputColumns[1].Name, "");

    // A category the lists do not hold shows no selection.
    form->Settings.SetText("DI4_Unit", "kg");
    page->UpdateFromModel();
    EXPECT_EQ(C<QComboBox>(page, "ComboBoxDI4_Unit")->currentIndex(), -1);
}

// Every ratio is checked before anything is stored: a bad one changes nothing of the model.
TEST_F(DornixTNPulseInputPageTest, ARatioOfNoNumberStopsWithTheConversionError)
{
    TFrameQNT_PulseInputSettings* page = OpenPulseInputs();
    form->Settings.SetNumber("DI3_Ratio", 4);
    form->Settings.SetNumber("DI1_Ratio", 2);
    form->Settings.SetText("DI1_Name", "Old");
    form->Settings.SetText("DI1_Category", "Water");
    // Valid changes stand on both sides of the bad ratio, in DI1 before it and in DI3 after it, so
    // storing in either order before the check is complete would show.
    C(page, "EditDI1")->setText("Flow");
    C<QComboBox>(page, "ComboBoxDI1")->setCurrentIndex(1);
    C(page, "EditDI1_Ratio")->setText("3");
    C(page, "EditDI2_Ratio")->setText("abc");
    C(page, "EditDI3_Ratio")->setText("7");
    prompt.answer(A::Ok);
    page->ButtonUpdate->click();
    EXPECT_EQ(prompt.records().last().caption, "Error");
    EXPECT_EQ(form->Settings.Text("DI1_Name"), "Old");
    EXPECT_EQ(form->Settings.Text("DI1_Category"), "Water");
    EXPECT_EQ(form->Settings.Number("DI1_Ratio"), 2.0);
    EXPECT_EQ(form->Settings.Number("DI3_Ratio"), 4.0);
    // The page still shows what was typed.
    EXPECT_EQ(C(page, "EditDI2_Ratio")->text(), "abc");

    // Taking the page for a settings file shows the error too, and goes on with the model as it was.
    C(page, "EditDI1")->setText("Flow 2");
    // The text abc is still in the page, so taking the page over raises the error a second time,
    // and that box needs an answer of its own.
    prompt.answer(A::Ok);
    Frame()->PageToModel();
    EXPECT_EQ(prompt.records().last().caption, "Error");
    EXPECT_EQ(form->Settings.Text("DI1_Name"), "Old");
}

TEST_F(DornixTNPulseInputPageTest, LockedWhileLoggingAndAdvancedOptionsReloadTheLists)
{
    // The flag is set before the page opens, and the page is opened again after it is cleared, so
    // the lock is tested as the state found at opening.
    names.logging = true;
    TFrameQNT_PulseInputSettings* page = OpenPulseInputs();
    for (const char* name : {"EditDI1", "ComboBoxDI2", "ComboBoxDI3_Unit", "EditDI4_Ratio"})
        EXPECT_FALSE(page->findChild<QWidget*>(name)->isEnabled()) << name;
    EXPECT_FALSE(page->ButtonUpdate->isEnabled());
    EXPECT_FALSE(page->ButtonAdvanced->isEnabled());

    names.logging = false;
    page = OpenPulseInputs();
    EXPECT_TRUE(page->ButtonUpdate->isEnabled());
    form->Settings.SetText("DI1_Category", "Steam");
    page->UpdateFromModel();
    EXPECT_EQ(C<QComboBox>(page, "ComboBoxDI1")->currentIndex(), -1);

    // Cancel leaves lists and selection; OK after adding a category shows it selected.
    PageDialogRunner = [&](QDialog& dialog) {
        auto& options = static_cast<TFormAdvancedOptionsSettings&>(dialog);
        EXPECT_GT(options.ListBoxCategory->count(), 0);
        return int(QDialog::Rejected);
    };
    page->ButtonAdvanced->click();
    EXPECT_EQ(C<QComboBox>(page, "ComboBoxDI1")->count(), 2);
    // The list is extended here in place of the dialog, whose replacement merely reports OK. The
    // model still holds Steam for DI1, so reloading the lists is enough to turn the empty
    // selection into that entry.
    names.program.PulseCategoryList << "Steam";
    PageDialogRunner = [](QDialog&) { return int(QDialog::Accepted); };
    page->ButtonAdvanced->click();
    EXPECT_EQ(C<QComboBox>(page, "ComboBoxDI1")->count(), 3);
    EXPECT_EQ(C<QComboBox>(page, "ComboBoxDI1")->currentText(), "Steam");
}

TEST_F(DornixTNPulseInputPageTest, TheMetersInputTypesLockTheStateRows)
{
    TFrameQNT_PulseInputSettings* page = OpenPulseInputs();
    QList<uint16_t> block(17, 0);
    // Each bit is one input, the lowest being DI1: 0x0005 is binary 0101, so DI1 and DI3 count
    // while DI2 and DI4 are state inputs and have their rows locked.
    block[0] = 0x0005;
    form->F03Response(0x1900, block);
    EXPECT_EQ(Text("LabelDI1"), "Counter");
    EXPECT_EQ(Text("LabelDI2"), "State");
    EXPECT_FALSE(C(page, "EditDI2")->isEnabled());
    EXPECT_TRUE(TFrameQN_Page::PaintedButtonFace(C(page, "EditDI4_Ratio")));
    EXPECT_TRUE(C(page, "EditDI3")->isEnabled());
}

}  // namespace
