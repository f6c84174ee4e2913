/*
 * Drives the general settings page and its password dialog the way a person would: the settings
 * model fills the page, the tests edit its controls and press a button, and then compare the model
 * and the queued requests. Sending goes through a question, a store from page to model and a
 * writer that converts the values; a failure at any of these steps must leave the model and the
 * queue as they were. Answers to prompts are scripted before the click, because the click runs the
 * whole sequence before it returns. The password tests fill the dialog through a callback.
 */
#include "device/PageDialog.h"
#include "DornixTNFrameFixture.h"

#include "series/dornix_n/frmQN_GeneralSettingsPage.h"
#include "series/dornix_n/frmQNT_ChangePassword.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

namespace {

using F = TFormDornixTNForm;
using A = UserPrompt::Answer;
namespace Pg = DornixTNPages;

// The question put before sending, passed along with the scripted Yes or No so that the tests
// share one wording.
const QString kSend = "Are you sure you want to send these parameters to the device?";

// Adds to the frame fixture the opening of a filled page and a lookup that reports a missing
// control by name.
class DornixTNGeneralSettingsPageTest : public DornixTNFrameFixture {
protected:
    // A window whose settings model holds a number in every general field.
    QNGeneralSettingsPage* OpenGeneral(int model, const char* firmware, bool network = false)
    {
        // The order matters: the model is filled before the page opens, because opening copies it
        // into the controls. A test that changes a value afterwards has to call UpdateFromModel
        // itself.
        Make(model, firmware, true, network);
        FillSettings();
        form->Settings.SetInteger("VoltageWiring", 2);
        return Open<QNGeneralSettingsPage>(F::PageGeneralSettings);
    }

    template <class T = QLineEdit>
    T* C(QNGeneralSettingsPage* page, const char* name)
    {
        // ASSERT_NE works only in functions that return void, so a missing control is reported by
        // name here and the null pointer still goes back to the caller.
        T* control = page->Control<T>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // Lives as long as the fixture, so it covers the whole test; expected texts such as "10000.5"
    // are written with a decimal point.
    PinnedLocale locale;
};

// Takes four page classes through the same round trip: model to page, edit, send, page to model
// and queue. They differ in the names of button and baud rate list and in the read that ends the
// queue.
TEST_F(DornixTNGeneralSettingsPageTest, EveryVariantShowsTheModelAndWritesItsControls)
{
    const struct {
        int model;
        const char* firmware;
        const char* pageClass;
        const char* button;
        const char* baud;
        int addressWord;  // position of the address in the first write
        QString readBack;
    } rows[] = {
        {2, "3.12", Pg::QN9_BaseSettings, "ButtonSetBaseSetting", "ComboBaudrate", 1, "01,03,10,80,00,06"},
        {2, "2.50", Pg::QNT_BaseSettings, "ButtonSetBaseSetting", "ComboDevBaud", 1, "01,03,01,00,00,14"},
        {1, "1.05", Pg::QN_BaseSettings, "ButtonSetBaseSettings", "ComboDevBaud", 1, "01,03,01,00,00,0D"},
        {3, "2.00", Pg::QNW_BaseSettings, "ButtonSetBaseSetting", "ComboDevBaud", 1, "01,03,01,00,00,13"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pageClass);
        QNGeneralSettingsPage* page = OpenGeneral(row.model, row.firmware);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PageClass(), QLatin1String(row.pageClass));
        EXPECT_EQ(C(page, "EditDevAddr")->text(), "9");
        EXPECT_EQ(C(page, "EditPT1")->text(), "10000.5");
        EXPECT_EQ(C<QComboBox>(page, row.baud)->currentText(), "9600");
        EXPECT_EQ(C<QComboBox>(page, "ComboVWire")->currentIndex(), 2);
        EXPECT_EQ(C(page, "EditPassword")->echoMode(), QLineEdit::Password);
        // Looked up by name because it differs between the variants, "ButtonSetBaseSetting" or
        // "ButtonSetBaseSettings".
        auto* update = page->findChild<QPushButton*>(QLatin1String(row.button));
        ASSERT_NE(update, nullptr);
        // Make left the connection polling, so the button must be enabled. Qt ignores click() on a
        // disabled button, and the checks below would then fail for another reason.
        EXPECT_TRUE(update->isEnabled());

        C(page, "EditDevAddr")->setText("12");
        C<QComboBox>(page, "ComboVWire")->setCurrentIndex(1);
        // Has to be scripted before the click, which asks the question before it returns.
        prompt.answer(A::Yes, kSend);
        update->click();
        EXPECT_EQ(form->Settings.Text("Address"), "12");
        EXPECT_EQ(form->Settings.Integer("VoltageWiring"), 1);
        ASSERT_FALSE(form->PageQueue.isEmpty());
        // The model held 9 and the page 12, so finding 12 in the first request proves that the
        // page was stored before the writer ran.
        EXPECT_EQ(WordsOf(form->PageQueue[0]).value(row.addressWord), 12);
        // The read comes after the writes, so it fetches what the device took over. Its last two
        // fields are the register count in hex: 00,14 asks for 20 registers, 00,0D for 13.
        EXPECT_EQ(form->PageQueue.last(), row.readBack);
        EXPECT_EQ(form->PendingAddress, 12);
    }
}

// The expected load type is the meter's letter: "R", "L" and "C" are the list's items, any other
// letter shows as read and goes back as the meter sent it until the user picks an item.
TEST_F(DornixTNGeneralSettingsPageTest, TheLoadTypeListGivesBackTheMetersLetter)
{
    // 'X' is character 88, hence "(as read: 88)". The items stand in the order R, L, C, so picking
    // 2 sends 'C' and picking 0 sends 'R'.
    const struct {
        int asRead;
        const char* shown;
        int picked;  // the item the user picks, or -1 for none
        int sent;
    } rows[] = {
        {'L', "L", -1, 'L'},
        {'X', "(as read: 88)", -1, 'X'},
        {0, "(as read: 0)", -1, 0},
        {'X', "(as read: 88)", 2, 'C'},
        {'C', "C", 0, 'R'},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.asRead);
        Make(2, "3.12");
        FillSettings();
        // Set between filling the model and opening the page, which is why OpenGeneral is not used
        // here: it would open the page before the letter is in place.
        form->Settings.SetInteger("WiringCheckLoadType", row.asRead);
        auto* page = Open<QNGeneralSettingsPage>(F::PageGeneralSettings);
        ASSERT_NE(page, nullptr);
        auto* list = C<QComboBox>(page, "ComboWiringLoadType");
        EXPECT_EQ(list->currentText(), QLatin1String(row.shown));
        // The label may be absent, but if it exists it must not show: loading a letter outside the
        // list does not count as an edit.
        EXPECT_FALSE(page->findChild<QLabel*>("LabelUnsentChanges") && page->findChild<QLabel*>("LabelUnsentChanges")->isVisibleTo(page));
        if (row.picked >= 0)
            list->setCurrentIndex(row.picked);
        prompt.answer(A::Yes, kSend);
        page->ButtonSetBaseSetting->click();
        EXPECT_EQ(form->Settings.Integer("WiringCheckLoadType"), row.sent);
        QList<int> sent;
        // Finds the write by its start: function 10 (write multiple registers) from register 102A.
        // The load type is the second word of that request.
        for (const QString& request : form->PageQueue)
            if (request.startsWith("01,10,10,2A"))
                sent = WordsOf(request);
        EXPECT_EQ(sent.value(1), row.sent) << form->PageQueue.join(' ').toStdString();
    }
}

// Goes through the refusals on one page, which keeps its entries between the steps. A step
// therefore first corrects the entry that failed before it, so that a single cause is left.
TEST_F(DornixTNGeneralSettingsPageTest, RefusedEntriesStoreOrQueueNothing)
{
    // A No leaves model and queue as they were.
    QNGeneralSettingsPage* page = OpenGeneral(2, "3.12");
    C(page, "EditDevAddr")->setText("12");
    prompt.answer(A::No, kSend);
    page->ButtonSetBaseSetting->click();
    EXPECT_EQ(form->Settings.Text("Address"), "9");
    EXPECT_TRUE(form->PageQueue.isEmpty());

    // An address outside 1..247 is refused by the writer: the model gives back what the page
    // stored for it, the page keeps what was typed.
    const QString pt1 = form->Settings.Text("PT1");
    // 248 is the first value above the range. The CT1 entry is valid by itself and must still be
    // taken back, which shows that the whole store is undone and not just the field at fault.
    C(page, "EditDevAddr")->setText("248");
    C(page, "EditCT1")->setText("100");
    // Answered in this order: first the question, then the message from the writer, which runs
    // after the page was stored.
    prompt.answer(A::Yes, kSend).answer(A::Ok, "Invalid device address for Communication Channel 1, Address");
    page->ButtonSetBaseSetting->click();
    EXPECT_EQ(form->Settings.Text("Address"), "9");
    EXPECT_NE(form->Settings.Text("CT1"), "100");
    EXPECT_EQ(C(page, "EditDevAddr")->text(), "248");
    EXPECT_TRUE(form->PageQueue.isEmpty());

    // A ratio that holds no number ends the writer with the conversion error, shown.
    C(page, "EditDevAddr")->setText("12");
    // The address was set back to a valid 12 above, so the ratio is what ends the write. The model
    // must return to the text saved in pt1 and to address 9.
    C(page, "EditPT1")->setText("abc");
    prompt.answer(A::Yes, kSend).answer(A::Ok);
    page->ButtonSetBaseSetting->click();
    EXPECT_EQ(prompt.records().last().caption, "Error");
    EXPECT_EQ(form->Settings.Text("PT1"), pt1);
    EXPECT_EQ(form->Settings.Text("Address"), "9");
    EXPECT_TRUE(form->PageQueue.isEmpty());

    // Over the network a wrong meter password stops before the question.
    page = OpenGeneral(2, "3.12", true);
    form->MeterPassword = "1234";
    // The script holds the password and the refusal but not the question, since the password is
    // checked first.
    prompt.answerPassword(QStringLiteral("4321"))
        .answer(A::Ok, "Password is wrong. Can't send the parameters to the device!");
    page->ButtonSetBaseSetting->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    // With the right password the same click goes on to the question, and the requests are queued.
    prompt.answerPassword(QStringLiteral("1234")).answer(A::Yes, kSend);
    page->ButtonSetBaseSetting->click();
    EXPECT_FALSE(form->PageQueue.isEmpty());
}

// Checks on the real page what PageCreated does with the password controls: a button over the
// network, otherwise a field with its caption.
TEST_F(DornixTNGeneralSettingsPageTest, PasswordControlsByConnection)
{
    for (bool network : {false, true}) {
        SCOPED_TRACE(network);
        QNGeneralSettingsPage* page = OpenGeneral(2, "3.12", network);
        EXPECT_EQ(page->ButtonChangePassword->isVisibleTo(page), network);
        EXPECT_EQ(page->EditPassword->isVisibleTo(page), !network);
        auto* caption = page->findChild<QLabel*>("Label388");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->isVisibleTo(page), !network);
    }
}

TEST_F(DornixTNGeneralSettingsPageTest, OlderTNListsAndHiddenGroupsOfTheWN)
{
    // Below 2.01 the Dornix-TN page offers the old baud rates and wirings only.
    QNGeneralSettingsPage* page = OpenGeneral(2, "2.00");
    auto items = [](QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    // Compared as whole lists, so both an extra wiring and a changed order fail; the order matters
    // because the model stores the index.
    EXPECT_EQ(items(C<QComboBox>(page, "ComboVWire")), QStringList({"3LN", "3LL", "2LL"}));
    EXPECT_EQ(items(C<QComboBox>(page, "ComboIWire")), QStringList({"3CT"}));
    EXPECT_FALSE(items(C<QComboBox>(page, "ComboDevBaud")).contains("57600"));
    // The list ends at index 2, so 3 has no item and is shown as read instead of being replaced by
    // a listed wiring.
    form->Settings.SetInteger("VoltageWiring", 3);
    page->UpdateFromModel();
    EXPECT_EQ(C<QComboBox>(page, "ComboVWire")->currentText(), "(as read: 3)");

    // From 2.01 a Dornix-WN has no VAR/PF convention or demand; a demand text of no number goes as 1.
    page = OpenGeneral(3, "2.50");
    EXPECT_EQ(page->PageClass(), QLatin1String(Pg::QNT_BaseSettings));
    // isHidden tells whether the group itself was hidden and does not depend on the window being
    // on screen, as isVisible would.
    EXPECT_TRUE(C<QGroupBox>(page, "RadioGroupVARPF")->isHidden());
    EXPECT_TRUE(page->Controls.Group("Demand")->isHidden());
    // The hidden demand field is still stored with the rest, so text that is no number has to
    // become "1" to give the writer something it can convert.
    C(page, "EditDemandTime")->setText("abc");
    page->StoreToModel();
    EXPECT_EQ(form->Settings.Text("DemandWndInterval"), "1");
}

// Hidden fields are sent along with the visible ones, so an empty or unusable entry is replaced by
// a default when the page is stored, while a usable one is kept.
TEST_F(DornixTNGeneralSettingsPageTest, HiddenGroupsOfThe301PageGoWithUsableValues)
{
    QNGeneralSettingsPage* page = OpenGeneral(0, "3.12");
    for (const char* group : {"GroupBoxRated", "Voltage Sag", "Voltage Fail", "Over-Current"})
        EXPECT_TRUE(page->Controls.Group(group)->isHidden()) << group;
    EXPECT_TRUE(C<QWidget>(page, "CheckClockandTOU")->isHidden());
    for (const char* edit : {"EditRatedU", "EditRatedI", "EditSAGLevel", "EditSAGHalfcycle", "EditVFailLevel", "EditOverILevel"})
        C(page, edit)->clear();
    // The one field filled again after clearing: "230" must come back unchanged, while the five
    // left empty come back as 5, 50, 10, 20 and 100.
    C(page, "EditRatedU")->setText("230");
    page->StoreToModel();
    const TDornixTNSettings& s = form->Settings;
    EXPECT_EQ(QStringList({s.Text("RatedU"), s.Text("RatedI"), s.Text("SAGLevel"), s.Text("SAGHalfcycle"),
                           s.Text("VFailLevel"), s.Text("OverILevel")}),
              QStringList({"230", "5", "50", "10", "20", "100"}));

    // Any other model hides the demand, wiring check and second channel too.
    page = OpenGeneral(3, "3.12");
    for (const char* group : {"Demand", "Wiring Check", "Communication Channel 2"})
        EXPECT_TRUE(page->Controls.Group(group)->isHidden()) << group;
    // The five entries fail in different ways: text that is no number, empty fields and a list
    // without a selection. They give 15, 1, 1, 1 and 1200, so here the demand interval falls back
    // to 15 and not to 1 as on the older page.
    C(page, "EditDemandCycle")->setText("x");
    C(page, "EditDemandSubCycle")->setText("");
    C(page, "EditWiringPF")->setText("");
    C(page, "EditDevAddr2")->setText("");
    C<QComboBox>(page, "ComboBaudrate2")->setCurrentIndex(-1);
    page->StoreToModel();
    // Taken anew because OpenGeneral has made another window since the reference above.
    const TDornixTNSettings& t = form->Settings;
    EXPECT_EQ(QStringList({t.Text("DemandWndInterval"), t.Text("DemandSubCycle"), t.Text("WiringCheckPF"),
                           t.Text("Address2"), t.Text("Baudrate2")}),
              QStringList({"15", "1", "1", "1", "1200"}));

    // The Dornix-TN shows everything.
    page = OpenGeneral(2, "3.12");
    for (const char* group : {"GroupBoxRated", "Demand", "Wiring Check", "Communication Channel 2"})
        EXPECT_FALSE(page->Controls.Group(group)->isHidden()) << group;
}

// The code of the current input sets the unit, the hint and whether the CT secondary can be
// edited: 333 and 100 give a fixed value in mV, 668 and 200 an editable one in mA, and 5 an
// editable one in A.
TEST_F(DornixTNGeneralSettingsPageTest, CTSecondaryFollowsTheCurrentInputAndSagHalfCyclesAreCopied)
{
    const struct {
        int code;
        const char* unit;
        bool readOnly;
        const char* hint;
    } rows[] = {{333, "mV", true, "Equivalent to 1 A"}, {100, "mV", true, "Equivalent to 1 A"},
                {668, "mA", false, "Equivalent to 1 A"}, {200, "mA", false, "Equivalent to 1 A"},
                {5, "A", false, "Range: 1 or 5"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        QNGeneralSettingsPage* page = OpenGeneral(2, "3.12");
        // Changed after the page has opened, so UpdateFromModel is needed to bring it to the
        // controls.
        form->CurrentInputCode = row.code;
        page->UpdateFromModel();
        for (const char* edit : {"EditCT2", "EditCT42"}) {
            EXPECT_EQ(page->Controls.Unit(edit)->text(), row.unit);
            EXPECT_EQ(C(page, edit)->isReadOnly(), row.readOnly);
            // The painted background must agree with the read-only state, so a field that cannot
            // be edited also looks that way.
            EXPECT_EQ(TFrameQN_Page::PaintedButtonFace(C(page, edit)), row.readOnly);
            EXPECT_EQ(C(page, edit)->toolTip(), row.hint);
        }
    }
    // The older Dornix-TN page ignores the input below 2.01.
    QNGeneralSettingsPage* page = OpenGeneral(2, "2.00");
    // 333 gives mV and a read-only field on the newer page, so "A" and an editable field here show
    // that the code was not used.
    form->CurrentInputCode = 333;
    page->UpdateFromModel();
    EXPECT_EQ(page->Controls.Unit("EditCT2")->text(), "A");
    EXPECT_FALSE(C(page, "EditCT2")->isReadOnly());

    page = OpenGeneral(2, "3.12");
    // The copy is made as the text changes, without storing the page. The over-current field is
    // read-only, so it follows this entry.
    C(page, "EditSAGHalfcycle")->setText("42");
    EXPECT_EQ(C(page, "EditOverIHalfcycle")->text(), "42");
    EXPECT_TRUE(C(page, "EditOverIHalfcycle")->isReadOnly());
}

// Adds a way to run the password dialog without a person, on top of the opened page.
class DornixTNChangePasswordTest : public DornixTNGeneralSettingsPageTest {
protected:
    // The callback refers to the parameters of ChangePassword, which are gone once that method
    // returns, so it must not stay set for later tests.
    void TearDown() override { PageDialogRunner = nullptr; }

    // Opens the dialog from the page and fills it as a person would, then presses OK.
    void ChangePassword(QNGeneralSettingsPage* page, const QString& old, const QString& entered, const QString& repeat)
    {
        // Receives the dialog where a person would otherwise work with it, fills it, and hands
        // back its result.
        PageDialogRunner = [&](QDialog& dialog) {
            auto& d = static_cast<TFormQNT_ChangePassword&>(dialog);
            EXPECT_EQ(d.EditNewPassword->echoMode(), QLineEdit::Password);
            // QLineEdit cuts a longer text to this length in setText too, so entries for these
            // tests have at most four characters.
            EXPECT_EQ(d.EditOldPassword->maxLength(), 4);
            d.EditOldPassword->setText(old);
            d.EditNewPassword->setText(entered);
            d.EditRepeatPassword->setText(repeat);
            d.ButtonOK->click();
            return d.result();
        };
        page->ButtonChangePassword->click();
    }
};

// The checks run in order: the old password, then the repetition, then the conversion to a number.
// Any refusal leaves the queue empty.
TEST_F(DornixTNChangePasswordTest, WritesTheNewPasswordOnlyAfterBothChecks)
{
    QNGeneralSettingsPage* page = OpenGeneral(2, "3.12", true);
    form->MeterPassword = "0012";
    form->DeviceAddress = 7;
    // Set to true so that both outcomes can be seen: a refusal keeps it, and a queued change
    // clears it.
    form->PasswordAccepted = true;

    prompt.answer(A::Ok, "Old password is incorrect");
    // "12" equals "0012" as a number but is refused, so the old password is compared as text and
    // leading zeros count.
    ChangePassword(page, "12", "1111", "1111");
    prompt.answer(A::Ok, "The new password entered twice is inconsistent");
    ChangePassword(page, "0012", "1111", "1112");
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_TRUE(form->PasswordAccepted);

    // A new password that is no number is refused without being shown.
    prompt.answer(A::Ok, "'**' is not a valid integer value");
    // The message shows two stars for the two letters of "ab", so even a refused password is not
    // readable on screen.
    ChangePassword(page, "0012", "ab", "ab");
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(prompt.records().last().caption, "Error");

    ChangePassword(page, "0012", "4321", "4321");
    // 4321 is 10E1 in hex, written as one register at 1000. The read that follows fetches 2D, that
    // is 45, registers from the same start.
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,10,00,00,01,02,10,E1", "01,03,10,00,00,2D"}));
    // A password change leaves the address as it is, so the pending address is the current one, 7.
    EXPECT_EQ(form->PendingAddress, 7);
    EXPECT_FALSE(form->PasswordAccepted);
    // Goes through the prompts of the whole test, so neither the old nor the new password may turn
    // up in any message.
    for (const auto& record : prompt.records())
        EXPECT_FALSE(record.text.contains("4321") || record.text.contains("0012"));
}

// These models and versions write the password to register 0100 instead of 1000, and read back 20,
// 13 or 19 registers.
TEST_F(DornixTNChangePasswordTest, ReadBackOfTheOlderLayouts)
{
    const struct {
        int model;
        const char* firmware;
        const char* readBack;
    } rows[] = {{0, "2.01", "01,03,01,00,00,14"}, {2, "1.00", "01,03,01,00,00,14"},
                {1, "1.00", "01,03,01,00,00,0D"}, {3, "1.00", "01,03,01,00,00,13"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + " " + row.firmware);
        QNGeneralSettingsPage* page = OpenGeneral(row.model, row.firmware, true);
        form->MeterPassword = "0000";
        // "0010" is taken as decimal ten in spite of its leading zeros, so the data bytes of the
        // request are 00,0A.
        ChangePassword(page, "0000", "0010", "0010");
        EXPECT_EQ(form->PageQueue, QStringList({"01,10,01,00,00,01,02,00,0A", row.readBack}));
    }
}

}  // namespace
