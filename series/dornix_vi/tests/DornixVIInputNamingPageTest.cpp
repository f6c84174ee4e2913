/*
 * Tests the pages that name a form's pulse and analog inputs, driving them as a user would. Each
 * test builds a form with Make, opens a page through the frame, then types into its editors or
 * clicks its buttons. ButtonUpdate carries the page texts into form->Settings and renews the
 * column records, so the checks compare three places: editors, settings and records. The category
 * and unit choices come from the shell's program settings. Prompts and the options dialog are
 * answered by hooks that must be set before the click that raises them.
 */
#include "device/PageDialog.h"
#include "DornixVIFrameFixture.h"

#include "foundation/ProgramSettings.h"
#include "device/frmAdvancedOptionsSettings.h"
#include "series/dornix_vi/DornixVISettingsControls.h"
#include "series/dornix_vi/frmQM_AnalogInputSettings.h"
#include "series/dornix_vi/frmQM_PulseInputSettings.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

// The main window's side: the naming lists and whether data logging runs.
class NamingShell : public ViShell {
public:
    NamingShell()
    {
        program.PulseCategoryList = {"Energy", "Water", "Gas"};
        program.PulseUnitList = {"kWh", "L", "m3"};
        program.AnalogCategoryList = {"Temperature", "Pressure"};
        program.AnalogUnitList = {"C", "bar"};
    }
    bool LoggingActive() const override { return logging; }
    // Hands out a pointer to the shell's own member, so a list changed through it can be read
    // straight from program. The shell must outlive its users.
    ProgramSettings* Program() override { return &program; }

    ProgramSettings program;
    bool logging = false;
};

class DornixVIInputNamingPageTest : public DornixVIFrameFixture {
protected:
    // Switches the frame to the page and casts whatever is then current. The result is null when
    // the page is of another class, which is why callers assert it before use.
    template <class T>
    T* Open(int page)
    {
        Frame()->ShowPage(page);
        return qobject_cast<T*>(Frame()->CurrentPage.data());
    }
    // Looks a widget up by object name at any depth below the page. A misspelt name or a wrong T
    // gives null, which most callers dereference unchecked.
    template <class T = QLineEdit>
    static T* Find(QWidget* page, const char* name)
    {
        return page->findChild<T*>(QLatin1String(name));
    }

    NamingShell naming;
};

TEST_F(DornixVIInputNamingPageTest, ApplyCleansTheTextsAndKeepsRatiosUsable)
{
    Make(1, "3.50");
    auto* page = Open<TFrameQM_PulseInputSettings>(F::PagePulseInput);
    ASSERT_TRUE(page);
    // Exactly the three categories of the shell, with no extra blank entry.
    EXPECT_EQ(Find<QComboBox>(page, "ComboBoxDI111")->count(), 3);
    EXPECT_EQ(Find(page, "EditDI111_Ratio")->text(), "1");
    EXPECT_EQ(Find(page, "EditDI111")->maxLength(), 40);
    // Commas, colons and full stops are dropped and the outer spaces trimmed, while the spaces
    // between words stay.
    Find(page, "EditDI111")->setText("  Main, meter: hall. ");
    Find<QComboBox>(page, "ComboBoxDI111")->setCurrentText("Water");
    Find<QComboBox>(page, "ComboBoxDI111_Unit")->setCurrentText("L");
    // A ratio of 0 is replaced by 1 in both model and editor, whereas the fraction 0.5 is kept.
    Find(page, "EditDI111_Ratio")->setText("0");
    Find(page, "EditDI112_Ratio")->setText("0.5");
    page->ButtonUpdate->click();
    EXPECT_EQ(form->Settings.Text("DI111_Name"), "Main meter hall");
    EXPECT_EQ(Find(page, "EditDI111")->text(), "Main meter hall");
    EXPECT_EQ(form->Settings.Text("DI111_Category"), "Water");
    EXPECT_EQ(form->Settings.Text("DI111_Unit"), "L");
    EXPECT_EQ(form->Settings.Number("DI111_Ratio"), 1.0);
    EXPECT_EQ(Find(page, "EditDI111_Ratio")->text(), "1");
    EXPECT_EQ(Find(page, "EditDI112_Ratio")->text(), "0.5");

    // A category no longer in the list shows as none, and Apply keeps it.
    form->Settings.SetText("DI113_Category", "Oil");
    // The text was set in the model only, so the page has to reload before its combo box can
    // reflect it.
    page->UpdateFromModel();
    EXPECT_EQ(Find<QComboBox>(page, "ComboBoxDI113")->currentIndex(), -1);
    page->ButtonUpdate->click();
    EXPECT_EQ(form->Settings.Text("DI113_Category"), "Oil");
}

TEST_F(DornixVIInputNamingPageTest, ChannelRecordsNameOnlyCountingInputsOfFittedModules)
{
    Make(1, "3.50");
    form->Meter.IOModulePresent = {true, false, false, false, false, false};  // ZRQ-IO11 only
    form->Meter.IOModulesReported = true;
    form->Settings.SetChoice("M11_DI1Type", 1);
    form->Settings.SetChoice("M11_DI2Type", 0);
    // DI211 is set to counting as well, so its blank record below can only come from the missing
    // module.
    form->Settings.SetChoice("M21_DI1Type", 1);
    auto* page = Open<TFrameQM_PulseInputSettings>(F::PagePulseInput);
    ASSERT_TRUE(page);
    for (const char* name : {"EditDI111", "EditDI112", "EditDI211"})
        Find(page, name)->setText("Flow");
    Find(page, "EditDI111_Ratio")->setText("2.5");
    page->ButtonUpdate->click();
    ASSERT_EQ(form->PulseInputColumns.size(), 28);
    EXPECT_EQ(form->PulseInputColumns[0].Name, "Flow");
    EXPECT_EQ(form->PulseInputColumns[0].Ratio, "2.5");
    EXPECT_EQ(form->PulseInputColumns[1].Name, "") << "a state input is not logged";
    // Index 6 is the record of DI211. Records hold their place when blank, so the list stays 28
    // long whichever modules are fitted.
    EXPECT_EQ(form->PulseInputColumns[6].Name, "") << "its module is not fitted";
    EXPECT_EQ(form->Settings.Text("DI211_Name"), "Flow") << "the model keeps the name";

    // The analog half starts again from a new Make, with its own module flags.
    Make(1, "3.50");
    form->Meter.IOModulePresent = {false, false, false, false, true, false};  // ZRQ-IO31 only
    form->Meter.IOModulesReported = true;
    auto* analog = Open<TFrameQM_AnalogInputSettings>(F::PageAnalogInput);
    ASSERT_TRUE(analog);
    for (const char* name : {"EditAI311", "EditAI321"})
        Find(analog, name)->setText("Tank");
    Find(analog, "EditAI311_Offset")->setText("-4");
    analog->ButtonUpdate->click();
    ASSERT_EQ(form->AnalogInputColumns.size(), 4);
    EXPECT_EQ(form->AnalogInputColumns[0].Name, "Tank");
    EXPECT_EQ(form->AnalogInputColumns[0].Offset, "-4");
    // Index 2 belongs to AI321, whose module is not fitted. Its record is blank although the
    // settings keep the name.
    EXPECT_EQ(form->AnalogInputColumns[2].Name, "");
    EXPECT_EQ(form->Settings.Text("AI321_Name"), "Tank");
}

TEST_F(DornixVIInputNamingPageTest, ARatioThatIsNoNumberStopsApplyBeforeAnythingIsStored)
{
    Make(1, "3.50");
    form->Meter.IOModulePresent.fill(true);
    auto* page = Open<TFrameQM_PulseInputSettings>(F::PagePulseInput);
    ASSERT_TRUE(page);
    // A copy by value, so it still holds the old records if Apply replaces the form's list.
    const QList<TInputColumn> before = form->PulseInputColumns;
    Find(page, "EditDI324")->setText("Last");
    // A valid ratio ahead of the bad one: were values stored while being checked, DI111 would
    // already be 3 when x1 is rejected.
    Find(page, "EditDI111_Ratio")->setText("3");
    Find(page, "EditDI112_Ratio")->setText("x1");
    prompt.answer(Answer::Ok, "'x1' is not a valid floating point value for DI112, Ratio");
    page->ButtonUpdate->click();
    // Every ratio is checked before anything is stored.
    EXPECT_EQ(form->Settings.Text("DI324_Name"), "") << "no name is stored before a bad ratio";
    EXPECT_EQ(form->Settings.Number("DI111_Ratio"), 1.0);
    EXPECT_EQ(form->PulseInputColumns, before) << "the records are not renewed";
}

TEST_F(DornixVIInputNamingPageTest, ResetDICountersOfTheChosenModule)
{
    Make(1, "3.50");
    auto* page = Open<TFrameQM_PulseInputSettings>(F::PagePulseInput);
    ASSERT_TRUE(page);
    page->ComboDIModule->setCurrentIndex(3);
    // The answer is set first because click() runs the handler, prompt included, before it
    // returns.
    prompt.answer(Answer::No, "Are you sure you want to reset DI Counters of ZRQ-IO12 module?");
    page->ButtonResetDICounters->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    prompt.answer(Answer::Yes, "Are you sure you want to reset DI Counters of ZRQ-IO12 module?");
    page->ButtonResetDICounters->click();
    // The refused attempt left nothing behind, so the confirmed one accounts for the single queued
    // entry.
    EXPECT_EQ(form->PageQueue, QStringList{"01,10,10,1C,00,01,02,00,04"});
}

TEST_F(DornixVIInputNamingPageTest, WhileLoggingOnlyTheCounterResetIsUsable)
{
    // Set before Make, so logging is already active when the form and its pages are built.
    naming.logging = true;
    Make(1, "3.50");
    auto* page = Open<TFrameQM_PulseInputSettings>(F::PagePulseInput);
    ASSERT_TRUE(page);
    for (const char* name : {"EditDI111", "ComboBoxDI213", "ComboBoxDI324_Unit", "EditDI126_Ratio", "ButtonUpdate",
                             "ButtonAdvanced"})
        EXPECT_FALSE(Find<QWidget>(page, name)->isEnabledTo(page)) << name;
    EXPECT_TRUE(page->ComboDIModule->isEnabledTo(page));
    EXPECT_TRUE(page->ButtonResetDICounters->isEnabledTo(page));

    auto* analog = Open<TFrameQM_AnalogInputSettings>(F::PageAnalogInput);
    ASSERT_TRUE(analog);
    EXPECT_FALSE(Find<QWidget>(analog, "EditAI322_Offset")->isEnabledTo(analog));
    EXPECT_FALSE(analog->ButtonUpdate->isEnabledTo(analog));
}

TEST_F(DornixVIInputNamingPageTest, AdvancedOptionsRenewTheChoices)
{
    Make(1, "3.50");
    form->Settings.SetText("AI311_Unit", "psi");
    auto* page = Open<TFrameQM_AnalogInputSettings>(F::PageAnalogInput);
    ASSERT_TRUE(page);
    EXPECT_EQ(Find<QComboBox>(page, "ComboBoxAI311_Unit")->currentIndex(), -1);
    // Takes the place of the user in the dialog. The cast is unchecked, so this runner suits only
    // a click that opens the advanced options.
    PageDialogRunner = [](QDialog& dialog) {
        auto& options = static_cast<TFormAdvancedOptionsSettings&>(dialog);
        options.ListBoxUnit->addItem("psi");
        options.accept();
        return int(QDialog::Accepted);
    };
    page->ButtonAdvanced->click();
    // The runner is shared beyond this test, so it is cleared to keep later dialogs from reaching
    // this lambda.
    PageDialogRunner = nullptr;
    EXPECT_EQ(naming.program.AnalogUnitList, QStringList({"C", "bar", "psi"}));
    // The model held psi all along. Once the unit list contains it, the refilled combo box can
    // select it, where it showed -1 before.
    EXPECT_EQ(Find<QComboBox>(page, "ComboBoxAI311_Unit")->currentText(), "psi");
}

}  // namespace
