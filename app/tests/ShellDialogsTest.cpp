/*
 * Drives four dialogs without a person: the tests fill the edits and switches, call the handlers
 * or click the buttons, and read back the widgets and the settings. ScriptedPrompt stands in for
 * message boxes and for opening links, so a test queues the expected message before the step that
 * raises it. The options and input-list dialogs work on a ProgramSettings owned by the fixture;
 * accepting must change it, while cancelling or a bad field must leave it alone.
 */
#include "app/WindowLimit.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramSettings.h"
#include "app/frmAbout.h"
#include "app/frmCalcConst.h"
#include "app/frmOptions.h"
#include "device/frmAdvancedOptionsSettings.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Answer = UserPrompt::Answer;

// ---- Pulse-constant calculator

struct CalcCase {
    // The first group is typed into the dialog, the second is what it must show afterwards. All
    // are texts, so the comparison covers the rounding and the number of digits too.
    const char *p1, *pt1, *pt2, *ct1, *ct2;
    const char *p2, *kmax, *minSecondary, *maxPrimary, *minPrimary;
};

// The second row can be followed by hand. The ratio is (10000 / 100) * (200 / 5) = 4000, so 2000
// on the primary side is 0.5 on the secondary. With a width of 80 and an interval of 5 there is
// room for 3600000 / 85 = 42352.9 pulses an hour; divided by 0.5 and rounded down that gives
// 84705. The primary limits are the ratio divided by the secondary ones: 4000 / 1 and 4000 /
// 84705.
TEST(CalcConstTest, WorkedExamplesToTheDigit)
{
    PinnedLocale locale;
    const CalcCase cases[] = {
        {"100", "400", "400", "5", "5", "100", "423", "1", "1", "0.00236406619385343"},
        {"2000", "10000", "100", "200", "5", "0.5", "84705", "1", "4000", "0.0472227141254944"},
    };
    for (const CalcCase& row : cases) {
        TFormCalcConst calc;
        calc.EditMaxPower1->setText(row.p1);
        calc.EditPT1->setText(row.pt1);
        calc.EditPT2->setText(row.pt2);
        calc.EditCT1->setText(row.ct1);
        calc.EditCT2->setText(row.ct2);
        // A leftover constant and a set LastEdited go in before the calculation, because the last
        // two checks of the loop expect it to clear both.
        calc.EditCurPulseConst2->setText("7");
        calc.LastEdited = 2;
        ScriptedPrompt prompt;
        calc.ButtonCalcClick();
        EXPECT_EQ(calc.EditMaxPower2->text(), row.p2);
        EXPECT_EQ(calc.EditMaxPulseConst2->text(), row.kmax);
        EXPECT_EQ(calc.EditMinPulseConst2->text(), row.minSecondary);
        EXPECT_EQ(calc.EditMaxPulseConst1->text(), row.maxPrimary);
        EXPECT_EQ(calc.EditMinPulseConst1->text(), row.minPrimary);
        EXPECT_EQ(calc.LastEdited, 0);
        EXPECT_TRUE(calc.EditCurPulseConst2->text().isEmpty());
    }
    // Calls the calculation without the dialog, with the second row's figures plus width 80 and
    // interval 5.
    EXPECT_EQ(CalculatePulseConstants(2000, 10000, 100, 200, 5, 80, 5).Ratio, 4000);
}

TEST(CalcConstTest, UpdateConvertsFromTheEditLeftLast)
{
    PinnedLocale locale;
    TFormCalcConst calc;
    ScriptedPrompt prompt;
    calc.EditCurPulseConst2->setText("500");
    // The event is sent straight to the edit, so the test needs neither a visible window nor real
    // keyboard focus. Leaving the edit is what sets LastEdited, which in turn decides the
    // direction of the conversion.
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(calc.EditCurPulseConst2, &leave);
    EXPECT_EQ(calc.LastEdited, 2);
    calc.ButtonUpdateClick();
    // The ratio is 1 as the dialog starts, so the result is 1 / 500.
    EXPECT_EQ(calc.EditCurPulseConst1->text(), "0.002");

    calc.EditCT1->setText("100"); // r = 20
    // The other constant becomes the source once this edit is left: the ratio divided by it, 20 /
    // 0.5 = 40, replaces the 500 typed before.
    calc.EditCurPulseConst1->setText("0.5");
    QCoreApplication::sendEvent(calc.EditCurPulseConst1, &leave);
    EXPECT_EQ(calc.LastEdited, 1);
    calc.ButtonUpdateClick();
    EXPECT_EQ(calc.EditCurPulseConst2->text(), "40");

    // LastEdited is still 1, so the blank edit is the source; the 40 from the previous update has
    // to survive.
    calc.EditCurPulseConst1->setText("  ");
    calc.ButtonUpdateClick(); // blank: nothing to convert
    EXPECT_EQ(calc.EditCurPulseConst2->text(), "40");
}

TEST(CalcConstTest, ZeroesAndNonNumbersGiveAMessageInsteadOfInfinities)
{
    PinnedLocale locale;
    const struct {
        // A pointer to member lets each row name the one edit it spoils, in whichever dialog the
        // loop has just created.
        QLineEdit* TFormCalcConst::*edit;
        const char* text;
        const char* message;
    } cases[] = {
        {&TFormCalcConst::EditMaxPower1, "0", "The primary maximum power must not be zero."},
        {&TFormCalcConst::EditPT2, "0", "The PT and CT ratios must not be zero."},
        {&TFormCalcConst::EditCT1, "0", "The PT and CT ratios must not be zero."},
        {&TFormCalcConst::EditPulseWidth, "-5", "The pulse width and the minimum interval must not both be zero."},
        {&TFormCalcConst::EditMaxPower1, "1e300", "No pulse constant fits this power with this pulse width and interval."},
        {&TFormCalcConst::EditMaxPower1, "12 kW", "'12 kW' is not a valid number for \"Primary Maximum Power\"."},
        {&TFormCalcConst::EditMinInterval, "x", "'x' is not a valid number for \"Minimum Interval\"."},
    };
    for (const auto& row : cases) {
        TFormCalcConst calc;
        // The power gets a usable value first, so that the row's own field is the only bad input.
        // Rows about the power itself overwrite it in the next statement.
        calc.EditMaxPower1->setText("100");
        (calc.*row.edit)->setText(row.text);
        ScriptedPrompt prompt;
        // The queued text is the message expected for this row. 1e300 is a valid number, but the
        // largest constant for it, about 42352.9 / 1e300, rounds down to 0, hence the message that
        // none fits.
        prompt.answer(Answer::Ok, row.message);
        calc.ButtonCalcClick();
        // The first and the last result are looked at: a refused calculation leaves no partial
        // results behind.
        EXPECT_TRUE(calc.EditMaxPower2->text().isEmpty()) << row.text;
        EXPECT_TRUE(calc.EditMinPulseConst1->text().isEmpty()) << row.text;
    }
    TFormCalcConst calc;
    // Update has a zero check of its own, since the conversion divides by this constant.
    calc.EditCurPulseConst2->setText("0");
    calc.LastEdited = 2;
    ScriptedPrompt prompt;
    prompt.answer(Answer::Ok, "The pulse constant must not be zero.");
    calc.ButtonUpdateClick();
    EXPECT_TRUE(calc.EditCurPulseConst1->text().isEmpty());
}

// ---- Options

class OptionsTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so every test starts from the default
    // settings and not from what another one accepted.
    ProgramSettings settings;
};

TEST_F(OptionsTest, EverySwitchEditsItsField)
{
    // Each row ties a switch to the field it must edit. The captions are compared to the letter,
    // so a change of wording in the dialog has to be made here as well.
    const struct {
        QCheckBox* TFormOptions::*control;
        bool ProgramSettings::*field;
        const char* caption;
    } rows[] = {
        {&TFormOptions::CheckOnlyIdlePort, &ProgramSettings::OnlyIdlePort,
         "Show only idle port in the drop-down list of the Com Port"},
        {&TFormOptions::CheckPassword, &ProgramSettings::PasswordAlways, "Need to enter your password each time"},
        {&TFormOptions::CheckAutoTime, &ProgramSettings::AutoTime, "Auto-correct device clock at 3:30 AM every day"},
        {&TFormOptions::CheckMultiWindow, &ProgramSettings::MultiwindowRefresh,
         "Multiple windows to refresh the data at the same time"},
        {&TFormOptions::CheckDeviceAllSaved, &ProgramSettings::DeviceAllSaved,
         "Remember all the windows before exiting progarm"},
        {&TFormOptions::CheckMonSumEnabled, &ProgramSettings::MonSumEnabled, "Enable Aggrex funtion"},
        {&TFormOptions::CheckInsertEmptyRow, &ProgramSettings::InsertEmptyRow,
         "Insert an empty data row when there is no response from the device"},
        {&TFormOptions::CheckAddEOFLine, &ProgramSettings::AppendEOFLine,
         "Append an \"EOF\" line at the end of the data log file"},
        {&TFormOptions::CheckOnlyLogTHD, &ProgramSettings::OnlyLogTHD,
         "Only log the total parameters of \"Harmonics (THD)\""},
        {&TFormOptions::CheckNoWindow, &ProgramSettings::NoWindowRefresh,
         "No windows to refresh the data when data logging in progress"},
    };
    // A copy is needed because the dialog writes into settings itself when accepted.
    const ProgramSettings before = settings;
    // The two flags say that logging is running and that there are no templates. With both false,
    // no switch is locked or hidden.
    TFormOptions options(settings, false, false);
    EXPECT_EQ(options.windowTitle(), "Options");
    EXPECT_EQ(options.EditMaxMDIChildCount->text(), "12");
    // Each switch must first show the present value and is then turned to the opposite, so a field
    // that still has its old value after accept() was not written.
    for (const auto& row : rows) {
        EXPECT_EQ((options.*row.control)->text(), row.caption);
        EXPECT_EQ((options.*row.control)->isChecked(), before.*row.field) << row.caption;
        (options.*row.control)->setChecked(!(before.*row.field));
    }
    options.accept();
    EXPECT_EQ(options.result(), QDialog::Accepted);
    for (const auto& row : rows)
        EXPECT_EQ(settings.*row.field, !(before.*row.field)) << row.caption;

    // Cancel changes nothing.
    const ProgramSettings accepted = settings;
    // This dialog starts from the values just accepted; its switches are all flipped again and
    // then dropped by reject().
    TFormOptions cancelled(settings, false, false);
    for (const auto& row : rows)
        (cancelled.*row.control)->setChecked(!(accepted.*row.field));
    cancelled.reject();
    for (const auto& row : rows)
        EXPECT_EQ(settings.*row.field, accepted.*row.field) << row.caption;
}

TEST_F(OptionsTest, WindowCountIsClampedAndTheLimitMinimizesAllButTheFront)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    QList<QMdiSubWindow*> windows;
    for (int i = 0; i < 3; ++i) {
        windows.append(area.addSubWindow(new QLabel(QString::number(i))));
        windows.last()->show();
    }
    // The middle window is made the front one, so the test can tell the active window from the
    // first and the last one added.
    area.setActiveSubWindow(windows[1]);
    int enforced = 0;
    // The dialog gets this as its callback. The count is read when the callback runs, not when the
    // lambda is made, so it sees what the dialog has stored by then.
    auto enforce = [&] {
        ++enforced;
        EnforceWindowLimitOnAll(area, settings.MaxMDIChildCount);
    };
    const struct {
        const char* text;
        // The allowed range is 1 to 20: 25 comes down to 20, 0 and -3 go up to 1, and the blanks
        // around 7 are ignored. The rows with 1 stand last because the window checks below need
        // that limit; 20 and 7 are above the three open windows.
        int expected;
    } cases[] = {{"25", 20}, {" 7 ", 7}, {"0", 1}, {"-3", 1}};
    for (const auto& row : cases) {
        TFormOptions options(settings, false, false, enforce);
        options.EditMaxMDIChildCount->setText(row.text);
        options.accept();
        EXPECT_EQ(settings.MaxMDIChildCount, row.expected) << row.text;
    }
    // One call for each accept(), including the last, which found the count at 1 already.
    EXPECT_EQ(enforced, 4);
    EXPECT_TRUE(windows[0]->isMinimized());
    EXPECT_FALSE(windows[1]->isMinimized()); // the front window
    EXPECT_TRUE(windows[2]->isMinimized());
}

TEST_F(OptionsTest, AFieldThatIsNoNumberKeepsTheDialogOpenAndAppliesNothing)
{
    const ProgramSettings before = settings;
    int enforced = 0;
    TFormOptions options(settings, false, false, [&] { ++enforced; });
    // A valid change is made next to the bad field: it must not be applied either, so the number
    // has to be checked before anything is stored.
    options.CheckDeviceAllSaved->setChecked(true);
    options.EditMaxMDIChildCount->setText("twelve");
    ScriptedPrompt prompt;
    prompt.answer(Answer::Ok, "'twelve' is not a valid number for \"Number of visualization windows\".");
    options.accept();
    EXPECT_NE(options.result(), QDialog::Accepted);
    EXPECT_EQ(settings.DeviceAllSaved, before.DeviceAllSaved);
    EXPECT_EQ(settings.MaxMDIChildCount, 12);
    // The callback belongs to a successful accept() and must not run for a refused one.
    EXPECT_EQ(enforced, 0);
    EXPECT_EQ(prompt.captions(), QStringList{"Error"});
}

TEST_F(OptionsTest, LoggingSwitchesAreLockedWhileLoggingRunsAndHiddenWithoutTemplates)
{
    // These five switches concern logging and are treated as a group; the remaining ones must stay
    // usable in both situations.
    const QList<QCheckBox* TFormOptions::*> logging = {&TFormOptions::CheckMonSumEnabled,
                                                        &TFormOptions::CheckInsertEmptyRow,
                                                        &TFormOptions::CheckAddEOFLine, &TFormOptions::CheckOnlyLogTHD,
                                                        &TFormOptions::CheckNoWindow};
    // Logging is running here: the switches can be seen but not changed.
    TFormOptions running(settings, true, false);
    for (auto control : logging) {
        EXPECT_FALSE((running.*control)->isEnabled()) << (running.*control)->objectName().toStdString();
        // isHidden() tells whether the widget itself was hidden. isVisible() would be of no use,
        // as it is false for every child of a dialog that was never shown.
        EXPECT_FALSE((running.*control)->isHidden());
    }
    EXPECT_TRUE(running.CheckPassword->isEnabled());
    EXPECT_TRUE(running.CheckDeviceAllSaved->isEnabled());

    // Here the templates are missing: the logging switches go, together with their label and
    // bevel, while the other switches stay.
    TFormOptions noTemplates(settings, false, true);
    for (auto control : logging)
        EXPECT_TRUE((noTemplates.*control)->isHidden());
    EXPECT_TRUE(noTemplates.LabelMonSum->isHidden());
    EXPECT_TRUE(noTemplates.Bevel1->isHidden());
    EXPECT_FALSE(noTemplates.CheckAutoTime->isHidden());
}

// ---- About

TEST(AboutTest, VersionsInTheSeriesOrderAndTheLinkOpensThroughTheDesktop)
{
    TFormAbout about;
    EXPECT_EQ(about.windowTitle(), "About");
    const QStringList lines = about.MemoVersions->toPlainText().split('\n');
    // A title, a rule and six series make eight lines. The test stops here on another count,
    // because the code below indexes into the list.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith("Norvexa V"));
    EXPECT_EQ(lines[1], QString(50, '-'));
    const QStringList names = {"Dornix-Z", "Dornix-N", "Dornix VI", "Dornix", "Falko350", "Selvar680"};
    for (int i = 0; i < names.size(); ++i) {
        // The name must be followed directly by the colon, so the entry Dornix cannot match a line
        // of Dornix-Z or Dornix VI. One or two tabs may follow, then a version such as V1.20.3 up
        // to the end of the line.
        const QRegularExpression form("^" + QRegularExpression::escape(names[i]) + R"(:\t\t?V\d+(\.\d+)*$)");
        EXPECT_TRUE(form.match(lines[i + 2]).hasMatch()) << lines[i + 2].toStdString();
    }
    ScriptedPrompt prompt;
    QTest::mouseClick(about.LabelLink, Qt::LeftButton);
    // The click is recorded by the prompt instead of opening a browser. The size is asserted first
    // because first() must not be called on an empty list.
    ASSERT_EQ(prompt.openedUrls().size(), 1);
    EXPECT_EQ(prompt.openedUrls().first().toString(), about.LabelLink->text());
}

TEST(AboutTest, VersionsLineUpAndShowWholeAtTheDefaultAndALargeFont)
{
    // 0 stands for the font the dialog comes with.
    for (int points : {0, 24}) {
        SCOPED_TRACE(points);
        TFormAbout about;
        if (points > 0) {
            QFont font = about.font();
            font.setPointSize(points);
            // The font is set before show(), so the dialog has to fit its size and tab stop to it
            // by the time it appears.
            about.setFont(font);
        }
        about.show();
        const QStringList lines = about.MemoVersions->toPlainText().split('\n');
        const QFontMetricsF metrics(about.MemoVersions->font());
        // One tab per version line, and every name ends before the tab stop: the versions start
        // at one place.
        for (int i = 2; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].count('\t'), 1) << lines[i].toStdString();
            // The part before the tab is measured in the memo's own font. A name reaching past the
            // first tab stop would push its version to the next one and break the column.
            EXPECT_LT(metrics.horizontalAdvance(lines[i].section('\t', 0, 0)), about.MemoVersions->tabStopDistance())
                << lines[i].toStdString();
        }
        // Shown whole: nothing to scroll.
        EXPECT_EQ(about.MemoVersions->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(about.MemoVersions->verticalScrollBar()->maximum(), 0);
    }
}

// ---- Input-list dialog

class InputListTest : public ::testing::Test {
protected:
    // Reading a file without keys fills in the default entries, such as Energy, Water and Gas,
    // which the tests below name literally.
    void SetUp() override
    {
        IniFile empty;
        settings.read(empty); // the default lists
    }
    static QStringList entries(const QListWidget* list)
    {
        QStringList result;
        for (int i = 0; i < list->count(); ++i)
            result.append(list->item(i)->text());
        return result;
    }
    // Selecting a row in code does not emit itemClicked, so the signal a real click would cause is
    // emitted by hand. The row must exist, as item() gives null otherwise.
    static void click(QListWidget* list, int row)
    {
        list->setCurrentRow(row);
        emit list->itemClicked(list->item(row));
    }
    ProgramSettings settings;
};

TEST_F(InputListTest, KindOneEditsTheAnalogListsAnyOtherThePulseLists)
{
    // 7 stands for an arbitrary other kind: only 1 leads to the analog lists.
    const struct {
        int kind;
        QStringList categories;
    } cases[] = {{1, {"Electricity", "Temperature"}}, {0, {"Energy", "Water", "Gas"}}, {7, {"Energy", "Water", "Gas"}}};
    for (const auto& row : cases) {
        TFormAdvancedOptionsSettings dialog(settings, row.kind);
        EXPECT_EQ(dialog.windowTitle(), "Advanced Options ");
        EXPECT_EQ(entries(dialog.ListBoxCategory), row.categories) << row.kind;
        // Nothing has been typed or chosen yet, so there is nothing to add or delete.
        EXPECT_FALSE(dialog.ButtonAddCategory->isEnabled());
        EXPECT_FALSE(dialog.ButtonDeleteCategory->isEnabled());
    }
}

TEST_F(InputListTest, AddTakesStrippedNewEntriesOnly)
{
    TFormAdvancedOptionsSettings dialog(settings, 0);
    // Gas is in the list already, while gas counts as new because case matters; a text of
    // separators only is as good as empty. The last row must stay an enabled one, since its text
    // is what the click after the loop adds.
    const struct {
        const char* typed;
        bool enabled;
    } cases[] = {{"Gas", false}, {"gas", true}, {"", false}, {",.;", false}, {" Oil, crude. ", true}};
    for (const auto& row : cases) {
        dialog.EditAddCategory->setText(row.typed);
        EXPECT_EQ(dialog.ButtonAddCategory->isEnabled(), row.enabled) << row.typed;
    }
    QTest::mouseClick(dialog.ButtonAddCategory, Qt::LeftButton);
    // The comma and the point are dropped and the outer blanks trimmed, but the blank between the
    // words stays. New entries go to the end.
    EXPECT_EQ(entries(dialog.ListBoxCategory).last(), "Oil crude");
    EXPECT_FALSE(dialog.ButtonAddCategory->isEnabled());
    dialog.EditAddCategory->setText("Oil crude");
    EXPECT_FALSE(dialog.ButtonAddCategory->isEnabled());
    EXPECT_EQ(dialog.EditAddCategory->maxLength(), 40);
    EXPECT_EQ(dialog.EditAddUnit->maxLength(), 20);
}

TEST_F(InputListTest, DeleteSelectsTheNextEntryAndAnEmptyUnitCanBeAddedOnce)
{
    TFormAdvancedOptionsSettings dialog(settings, 1);
    // The analog units start with an empty entry, which is a valid unit, unlike an empty category.
    // The click below counts on it being in row 0.
    ASSERT_EQ(entries(dialog.ListBoxUnit).first(), "");
    click(dialog.ListBoxUnit, 0);
    EXPECT_TRUE(dialog.ButtonDeleteUnit->isEnabled());
    QTest::mouseClick(dialog.ButtonDeleteUnit, Qt::LeftButton);
    EXPECT_EQ(entries(dialog.ListBoxUnit), (QStringList{"V", "A", "W", "°C", "°F"}));
    // The next entry moves up into the deleted row, so the selection stays at 0 and the edit
    // follows it.
    EXPECT_EQ(dialog.ListBoxUnit->currentRow(), 0);
    EXPECT_EQ(dialog.EditAddUnit->text(), "V"); // the entry now selected
    EXPECT_TRUE(dialog.ButtonDeleteUnit->isEnabled());

    // The empty unit was deleted above, so it counts as new again and Add is enabled for it.
    dialog.EditAddUnit->setText("");
    EXPECT_TRUE(dialog.ButtonAddUnit->isEnabled());
    QTest::mouseClick(dialog.ButtonAddUnit, Qt::LeftButton);
    EXPECT_EQ(entries(dialog.ListBoxUnit).last(), "");
    // QLineEdit emits textChanged only for a text that differs from the present one. Going through
    // x makes sure the button state is worked out again for the empty text, now a duplicate.
    dialog.EditAddUnit->setText("x");
    dialog.EditAddUnit->setText("");
    EXPECT_FALSE(dialog.ButtonAddUnit->isEnabled());

    // Deleting the last entry selects the new last one; the empty list disables Delete.
    click(dialog.ListBoxCategory, 1);
    QTest::mouseClick(dialog.ButtonDeleteCategory, Qt::LeftButton);
    EXPECT_EQ(dialog.ListBoxCategory->currentRow(), 0);
    // No click is needed before this deletion: it takes the row that the previous one left
    // selected.
    QTest::mouseClick(dialog.ButtonDeleteCategory, Qt::LeftButton);
    EXPECT_EQ(dialog.ListBoxCategory->count(), 0);
    EXPECT_FALSE(dialog.ButtonDeleteCategory->isEnabled());
}

TEST_F(InputListTest, OkKeepsTheListsTheMainWindowSavesAndCancelChangesNothing)
{
    const ProgramSettings before = settings;
    {
        // Entries are added and deleted in the dialog first; the settings must see none of it
        // until accept(), so this run, ended by reject(), has to leave both lists equal to the
        // copy.
        TFormAdvancedOptionsSettings dialog(settings, 0);
        dialog.EditAddCategory->setText("Steam");
        QTest::mouseClick(dialog.ButtonAddCategory, Qt::LeftButton);
        click(dialog.ListBoxUnit, 0);
        QTest::mouseClick(dialog.ButtonDeleteUnit, Qt::LeftButton);
        dialog.reject();
    }
    EXPECT_EQ(settings.PulseCategoryList, before.PulseCategoryList);
    EXPECT_EQ(settings.PulseUnitList, before.PulseUnitList);
    {
        TFormAdvancedOptionsSettings dialog(settings, 0);
        dialog.EditAddCategory->setText("Steam");
        QTest::mouseClick(dialog.ButtonAddCategory, Qt::LeftButton);
        click(dialog.ListBoxUnit, 0);
        QTest::mouseClick(dialog.ButtonDeleteUnit, Qt::LeftButton);
        dialog.accept();
    }
    EXPECT_EQ(settings.PulseCategoryList, (QStringList{"Energy", "Water", "Gas", "Steam"}));
    // The first default unit was deleted, so its successor now leads the list.
    EXPECT_EQ(settings.PulseUnitList.first(), "US gal");
    // A dialog opened for the pulse lists must not touch the analog ones.
    EXPECT_EQ(settings.AnalogUnitList, before.AnalogUnitList);

    // The accepted lists go through a file into a second settings object, which shows that the
    // added entry is kept and the deleted default does not return.
    IniFile file;
    settings.write(file, {});
    ProgramSettings next;
    next.read(file);
    EXPECT_EQ(next.PulseCategoryList, settings.PulseCategoryList);
    EXPECT_EQ(next.PulseUnitList, settings.PulseUnitList);
}

} // namespace
