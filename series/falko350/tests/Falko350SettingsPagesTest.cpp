/*
 * Drives the settings pages through their controls and checks three places: the form, which holds
 * the settings as the model, the widgets of the open page, and the queue of request texts. A test
 * sets up a form with Make, fills the model or feeds it a meter response through F03Response, then
 * opens a page. Answers to message boxes are scripted on prompt before the click that raises them.
 * Expected requests are mostly built with the same writers the pages use, so these tests cover the
 * way from control to queue, while some rows spell the bytes out.
 */
#include "series/falko350/tests/Falko350UISupport.h"

#include "series/falko350/Falko350Settings.h"
#include "series/falko350/tests/Falko350TestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ArrowClick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimeEdit>

namespace {

using Falko350SettingsPageTest = FalkoWindowTest;

// A full set of 360 values that the writer accepts, shared by the tests below. The password keeps
// its leading zeros because it is compared as text, and the address lies within 1..247.
void Fill360(Falko350Settings& s)
{
    s.Password = QStringLiteral("0007");
    s.Address = QStringLiteral("5");
    s.Baudrate = QStringLiteral("4800");
    s.Imax = QStringLiteral("50");
    s.Umax = QStringLiteral("75 mV");
    s.RO1Output = 1;
    s.RO1MomentaryOnTime = QStringLiteral("500");
    s.RO2Output = 2;
    s.RO2MomentaryOnTime = QStringLiteral("1500");
    s.AOObject = 1;
    s.HighLimit = QStringLiteral("5.000");
    s.LowLimit = QStringLiteral("4.000");
    s.BacklightTime = QStringLiteral("30");
    s.AlarmItems = 2;
    s.AlarmOperator = 1;
    s.AlarmSetpoint = QStringLiteral("12.50");
    s.AlarmDelay = QStringLiteral("10");
    s.AlarmOutput = 2;
    s.VSensorInput = QStringLiteral("24");
    s.VSensorOutput = QStringLiteral("5");
}

// Every field of the group, as text, in the order of its settings-file section.
QStringList FieldTexts(const Falko350Settings& s, int model)
{
    QStringList texts;
    // A field points either to a text member or to a numeric choice. With no text pointer the
    // choice is written in decimal, so an RO1Output of 1 becomes "1" after its key and the two
    // kinds can be compared in one list.
    for (const Falko350Field& field : FalkoGeneralFields(model))
        texts << QLatin1String(field.key) + QLatin1Char('=')
                     + (field.text ? s.*field.text : QString::number(s.*field.choice));
    return texts;
}

TEST_F(Falko350SettingsPageTest, GeneralPagesShowAndStoreEveryField)
{
    for (int model : {0, 1}) {
        SCOPED_TRACE(model);
        Make(model, "2.11");
        // The form is itself a Falko350Settings, so assigning through this reference replaces the
        // settings and leaves the rest of the form alone.
        Falko350Settings& settings = *form;
        if (model == 0)
            Fill360(settings);
        else
            settings = Model380();
        // Taken before the page opens, so it records what was put in and not what the page made of
        // it.
        const QStringList filled = FieldTexts(settings, model);
        auto* page = Open<TFrameFK3_GeneralSettings>("General", true);
        ASSERT_TRUE(page);
        Frame()->ModelToPage();
        // The model is blanked between showing and storing. Without this a control that stores
        // nothing would go unnoticed, because the old value would still be in the model.
        settings = Falko350Settings();
        Frame()->PageToModel();
        EXPECT_EQ(FieldTexts(settings, model), filled);
    }
}

TEST_F(Falko350SettingsPageTest, ControlsOfTheGeneralPages)
{
    // The next values are ones the controls cannot show directly, to see that displaying them does
    // not change them.
    Make(0);
    Fill360(*form);
    form->RO1Output = 3;          // past the last button: "Alarm"
    form->RO2Output = -1;         // none
    form->Baudrate = QStringLiteral("600");  // a rate the list lacks
    auto* page = Open<TFrameFK36_GeneralSettings>("General", true);
    EXPECT_EQ(page->Control<QLineEdit>("EditPassword")->text(), QStringLiteral("0007"));
    EXPECT_EQ(page->Control<QComboBox>("ComboAO")->currentText(), QStringLiteral("Current"));
    // Choice 3 is shown as the last button, index 2, since this page has no button of its own for
    // it.
    EXPECT_TRUE(page->Control<QRadioButton>("RadioButtonRO1Output2")->isChecked());
    // With -1 none of the three buttons may be checked, as a default choice would be stored over
    // the -1.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(page->Control<QRadioButton>(QStringLiteral("RadioButtonRO2Output%1").arg(i))->isChecked());
    // An unlisted rate appears as an entry that quotes it. Storing must give back the plain "600"
    // and not this display text.
    EXPECT_EQ(page->Control<QComboBox>("ComboDevBaud")->currentText(), QStringLiteral("(as read: 600)"));
    // Untouched, every one goes back as read.
    page->StoreToModel();
    // The checked button has index 2, but the model must keep 3: a choice is replaced only when
    // the user picks another one.
    EXPECT_EQ(form->RO1Output, 3);
    EXPECT_EQ(form->RO2Output, -1);
    EXPECT_EQ(form->Baudrate, QStringLiteral("600"));

    // The address steps round within 1..247.
    auto* address = page->Control<QLineEdit>("EditDevAddr");
    address->setText(QStringLiteral("247"));
    // The arrows are a separate child widget, found by the name of the edit with "UpDown" added.
    auto* arrows = page->findChild<UpDownArrows*>(QStringLiteral("EditDevAddrUpDown"));
    ASSERT_NE(arrows, nullptr);
    // One step up from 247 goes to 1 and not to 248, and the step down from 1 leads back to 247.
    ClickArrow(arrows, 1);
    EXPECT_EQ(address->text(), QStringLiteral("1"));
    ClickArrow(arrows, -1);
    EXPECT_EQ(address->text(), QStringLiteral("247"));

    // Firmware 2.05: the DI types, but not the energy-pulse output.
    Make(1, "2.05");
    // The cast limits the assignment to the settings part of the form.
    static_cast<Falko350Settings&>(*form) = Model380();
    auto* page380 = Open<TFrameFK38_GeneralSettings>("General", true);
    // isVisibleTo asks whether the control would show if the page did, so the answer does not
    // depend on the test window being on screen.
    for (const char* name : {"RadioGroupDI1Type", "RadioGroupDI2Type"})
        EXPECT_TRUE(page380->Control<QWidget>(name)->isVisibleTo(page380)) << name;
    for (const char* name : {"RadioButtonRO1Output3", "RadioButtonRO2Output3", "ComboRO1OutputObject",
                             "ComboRO2OutputObject", "EditRO1DOPulseWidth", "EditRO2DOPulseConst"})
        EXPECT_FALSE(page380->Control<QWidget>(name)->isVisibleTo(page380)) << name;
    EXPECT_TRUE(page380->Control<QWidget>("RadioButtonRO1Output2")->isVisibleTo(page380));
    // A hidden control still has to be filled, because storing the page reads it as well and would
    // otherwise overwrite the field.
    EXPECT_EQ(page380->Control<QLineEdit>("EditRO1DOPulseWidth")->text(), QStringLiteral("80"))
        << "hidden controls still show their fields";
    Make(1, "2.00");
    auto* old = Open<TFrameFK38_GeneralSettings>("General", true);
    EXPECT_FALSE(old->Control<QWidget>("RadioGroupDI1Type")->isVisibleTo(old));
}

// Serial and network forms differ only in the last argument of Make. The password edit and its
// label appear on one, the button on the other, and never both at once.
TEST_F(Falko350SettingsPageTest, PasswordEditOnASerialLineAndChangeButtonOverANetwork)
{
    for (bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "serial");
        Make(1, "2.11", true, network);
        auto* page = Open<TFrameFK38_GeneralSettings>("General", true);
        EXPECT_EQ(page->ButtonChangePassword->isVisibleTo(page), network);
        EXPECT_EQ(page->EditPassword->isVisibleTo(page), !network);
        ASSERT_TRUE(page->Label388);
        EXPECT_EQ(page->Label388->isVisibleTo(page), !network);
        EXPECT_EQ(page->Label388->text(), QStringLiteral("Password"));
    }
}

TEST_F(Falko350SettingsPageTest, UpdateDeviceAsksThenStoresAndQueuesTheGroup)
{
    Make(1, "2.11");
    static_cast<Falko350Settings&>(*form) = Model380();
    auto* page = Open<TFrameFK38_GeneralSettings>("General", true);
    // An update is held back until the meter has reported the page's registers, so the reads are
    // answered first, here with the words of the group's own write. The edit to 200 comes
    // afterwards so that the answers cannot overwrite it.
    AnswerPageReads(BuildGeneralSettings380Write(*form, form->Password, form->FirmwareVersion).requests);
    page->Control<QLineEdit>("EditIMaxInput")->setText(QStringLiteral("200"));

    const QString question = QStringLiteral("Are you sure you want to send these parameters to the device?");
    // The answer must be scripted before the click, because the click does not return until the
    // question has been dealt with.
    prompt.answer(UserPrompt::Answer::No, question);
    page->ButtonUpdate->click();
    // After No the edit still shows 200 while the model keeps 100. The second click therefore
    // stores 200 without the value being typed again.
    EXPECT_EQ(form->IMaxInput, QStringLiteral("100")) << "the store comes after the question";
    EXPECT_TRUE(form->PageQueue.isEmpty());

    prompt.answer(UserPrompt::Answer::Yes, question);
    page->ButtonUpdate->click();
    EXPECT_EQ(form->IMaxInput, QStringLiteral("200"));
    // Built only now, when the model holds the 200, so the expected requests contain the new
    // value.
    const Falko350Write expected = BuildGeneralSettings380Write(*form, form->Password, form->FirmwareVersion);
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(form->PageQueue, expected.requests);

    // A refused address is the writer's message; nothing is queued.
    form->PageQueue.clear();
    // 248 is one past the highest address. Two boxes follow in this order: the question, answered
    // Yes, and then the refusal, which comes from building the write.
    page->Control<QLineEdit>("EditDevAddr")->setText(QStringLiteral("248"));
    prompt.answer(UserPrompt::Answer::Yes, question);
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Invalid device address for Communication, Address"));
    page->ButtonUpdate->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());

    // The 360 page sends its own group.
    Make(0);
    Fill360(*form);
    // U-max goes in the unit of the divider output the meter reported.
    form->F03Response(0xF200, {0, 0, 0, 0, 0, 2});
    auto* page360 = Open<TFrameFK36_GeneralSettings>("General", true);
    AnswerPageReads(BuildGeneralSettings360Write(*form, form->Password).requests, {{0xF205, 2}});
    prompt.answer(UserPrompt::Answer::Yes, question);
    page360->ButtonUpdate->click();
    EXPECT_EQ(form->PageQueue, BuildGeneralSettings360Write(*form, form->Password).requests);
}

// The backlight text is set in the model behind the page's back and serves as a marker: it reaches
// the edit only if the page is refreshed.
TEST_F(Falko350SettingsPageTest, SettingsBlocksRefreshThePageInView)
{
    Make(1, "2.11");
    auto* page = Open<TFrameFK38_GeneralSettings>("General", true);
    form->BacklightTime = QStringLiteral("4");
    form->F03Response(0x0125, {3});  // decoded, then shown
    EXPECT_EQ(page->Control<QLineEdit>("EditLightTime")->text(), QStringLiteral("4"));
    // The word 3 selects the second button of the group, index 1. This shows that the response was
    // decoded before the page was refreshed.
    EXPECT_EQ(page->Control<QGroupBox>("RadioGroupDI2Type")->findChildren<QRadioButton*>()[1]->isChecked(), true);
    form->BacklightTime = QStringLiteral("2");
    // This goes straight to the page with two words in place of one. The model already says "2",
    // so the "4" left in the edit proves that the page ignored the response.
    Frame()->RegistersResponse(0x0125, {3, 0});  // another size: not this page's
    EXPECT_EQ(page->Control<QLineEdit>("EditLightTime")->text(), QStringLiteral("4"));
}

// "*": the meter's password not reported yet, which the dialog waits for.
QString TextOf(const char* message, const TFormDeviceLogic& form)
{
    if (QLatin1String(message) != QLatin1String("*"))
        return QLatin1String(message);
    // The wording depends on whether the connection is polling, and a form without a connection
    // counts as not polling.
    return TFormDeviceLogic::NotReportedText(TFormDeviceLogic::PasswordWaitedFor(),
                                             form.Connection && form.Connection->IsPolling());
}

// Each row gives the three entries, the message expected and the requests queued. "7" fails
// against "0007" because the old password is compared as text. An accepted password goes out as
// one word at 0x0100: 1234 is 04,D2 and 0042 is 00,2A. The read that follows covers 0x22 (34)
// registers on model 1 and 0x15 (21) on model 0.
TEST_F(Falko350SettingsPageTest, ChangePasswordChecksTheOldOneAndQueuesTheNew)
{
    const struct {
        int model;
        const char* meter;
        const char* oldEntry;
        const char* newEntry;
        const char* repeat;
        const char* message;  // "" when the change is queued
        QStringList queued;
    } rows[] = {
        {1, "0007", "7", "1234", "1234", "Old password is incorrect", {}},
        // Not reported yet: no entry is judged, the block is read and the dialog waits open.
        {1, "", "", "1234", "1234", "*", {"01,03,01,00,00,22"}},
        {1, "0007", "0007", "1234", "1235", "The new password entered twice is inconsistent", {}},
        {1, "0007", "0007", "12a", "12a", "'***' is not a valid integer value", {}},
        {1, "0007", "0007", "1234", "1234", "", {"01,10,01,00,00,01,02,04,D2", "01,03,01,00,00,22"}},
        {0, "0007", "0007", "0042", "0042", "", {"01,10,01,00,00,01,02,00,2A", "01,03,01,00,00,15"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.newEntry) + " model " + std::to_string(row.model));
        Make(row.model, "2.11", true, true);
        form->MeterPassword = QLatin1String(row.meter);
        // This flag and the address 77 are markers. A refused or waiting change must leave both as
        // they are, and a queued one must change both.
        form->PasswordAccepted = true;
        form->PendingAddress = 77;
        TFormFK3_Changepassword dialog(form.get());
        dialog.EditOldPassword->setText(QLatin1String(row.oldEntry));
        dialog.EditNewPassword->setText(QLatin1String(row.newEntry));
        dialog.EditRepeatPassword->setText(QLatin1String(row.repeat));
        // Cleared after the dialog is built and filled, so only what the OK click queues is
        // compared.
        form->PageQueue.clear();
        // An answer is scripted only for rows that expect a message. The check for pending answers
        // after the click then proves that the message was really shown.
        if (*row.message)
            prompt.answer(UserPrompt::Answer::Ok, TextOf(row.message, *form));
        dialog.ButtonOKClick();
        EXPECT_EQ(prompt.pendingAnswers(), 0);
        const bool waits = *row.message == '*';
        // A QDialog that has not been closed still has the result Rejected, so that value here
        // means the dialog is open. After an error message it closes as Accepted, just as after a
        // success.
        EXPECT_EQ(dialog.result(), waits ? QDialog::Rejected : QDialog::Accepted) << "it closes unless it waits";
        // While the dialog waits, the read is queued only on a polling connection. Otherwise the
        // queue stays empty.
        EXPECT_EQ(form->PageQueue, waits && !form->Connection->IsPolling() ? QStringList() : row.queued);
        // A queued change withdraws the acceptance of the old password and makes the form's own
        // address the pending one.
        EXPECT_EQ(form->PasswordAccepted, !*row.message ? false : true);
        EXPECT_EQ(form->PendingAddress, !*row.message ? form->DeviceAddress : 77);
    }
}

// --- data-log settings ----------------------------------------------------------------------------

using Falko350DataLogSettingsTest = FalkoWindowTest;

// The texts from top to bottom, so a comparison covers the order as well as the contents.
QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// An item takes two of the 26 registers. The record count is 65536 / (2 * registers + 8), rounded
// down, times 63. Two items use 4 registers: 65536 / 16 = 4096, times 63 is 258048. Thirteen use
// 26: 65536 / 60 gives 1092, times 63 is 68796. An empty list shows the figure for one item,
// 344043, though it uses no register.
TEST_F(Falko350DataLogSettingsTest, SpaceFiguresFollowTheLoggedItems)
{
    EXPECT_EQ(TFrameFK38_DataLogSettings::MaxRecords(0), 344043);
    Make(1, "2.11", true);
    auto* page = Open<TFrameFK38_DataLogSettings>("Data Log", true);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->ListBoxLoggingSoure->item(0)->isSelected()) << "the first source item is selected at start";
    const struct {
        int items;
        const char* maxRecords;
        const char* used;
        const char* remaining;
    } rows[] = {{0, "344043", "0", "26"}, {1, "344043", "2", "24"}, {2, "258048", "4", "22"}, {13, "68796", "26", "0"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.items);
        // Both lists carry over from the previous row, and the page starts with the first source
        // item selected. Without clearing them, the row with 0 items would not be empty.
        page->ButtonDeleteAllClick();
        page->ListBoxLoggingSoure->clearSelection();
        for (int i = 0; i < row.items; ++i)
            page->ListBoxLoggingSoure->item(i)->setSelected(true);
        page->ButtonAddClick();
        EXPECT_EQ(page->ListBoxLoggingDest->count(), row.items);
        EXPECT_EQ(page->LabelMaxRecords->text(), QLatin1String(row.maxRecords));
        EXPECT_EQ(page->LabelRegistersUsed->text(), QLatin1String(row.used));
        EXPECT_EQ(page->LabelRegistersRemaining->text(), QLatin1String(row.remaining));
        EXPECT_EQ(page->ButtonDelete->isEnabled(), row.items > 0);
        EXPECT_EQ(page->ButtonDeleteAll->isEnabled(), row.items > 0);
    }

    // Added in source order, once each; the source selection stays.
    page->ButtonDeleteAllClick();
    page->ListBoxLoggingSoure->clearSelection();
    // Selected in reverse, item 2 before item 0, so the order found below can come only from the
    // source list.
    page->ListBoxLoggingSoure->item(2)->setSelected(true);
    page->ListBoxLoggingSoure->item(0)->setSelected(true);
    page->ButtonAddClick();
    page->ButtonAddClick();
    EXPECT_EQ(Items(page->ListBoxLoggingDest), (QStringList{"0200: Voltage", "0204: Watt"}));
    EXPECT_EQ(page->ListBoxLoggingSoure->selectedItems().size(), 2);
    // Only the selected entry is deleted, which leaves Watt for the register sum below.
    page->ListBoxLoggingDest->item(0)->setSelected(true);
    page->ButtonDeleteClick();
    EXPECT_EQ(Items(page->ListBoxLoggingDest), QStringList{"0204: Watt"});

    // A register of no name the meter listed takes one register of the space.
    page->ListBoxLoggingDest->addItem(QStringLiteral("5000: "));
    page->ButtonAddClick();  // Voltage again: Watt is listed already
    // Watt 2, the nameless entry 1 and Voltage 2 make 5 registers.
    EXPECT_EQ(page->LabelRegistersUsed->text(), QStringLiteral("5"));
    EXPECT_EQ(page->LabelRegistersRemaining->text(), QStringLiteral("21"));
    // 65536 / 18 rounds down to 3640, and times 63 that is 229320. The division has to come first,
    // as in the page, for the rounding to match.
    EXPECT_EQ(page->LabelMaxRecords->text(), QString::number((65536 / (2 * 5 + 8)) * 63));
}

TEST_F(Falko350DataLogSettingsTest, ModelRoundTripAndTheModes)
{
    Make(1, "2.11", true);
    form->DataLogEnabled = true;
    // The model keeps the logged items as one text. DataLogLabelsText joins the labels and
    // DataLogLabels, used after the store, splits them again.
    form->LoggingDestSet = DataLogLabelsText({QStringLiteral("0200: Voltage"), QStringLiteral("0308: Q_imp")});
    form->LoggingMode = 0;
    form->LoggingInterval = QStringLiteral("15");
    form->LogStartDate = QDate();  // never set on the meter
    form->LogEndDate = QDate(2024, 6, 30);
    form->LogStartTime = QTime(8, 30);
    form->LogEndTime = QTime(17, 45);
    form->LogSchedulingTime = QTime(6, 15);
    auto* page = Open<TFrameFK38_DataLogSettings>("Data Log", true);
    EXPECT_EQ(page->DatePickerStartTime->date(), QDate(2000, 1, 1)) << "an unset date shows as 2000-01-01";
    EXPECT_FALSE(form->LogStartDate.isValid()) << "the model keeps the meter's zero bytes";
    EXPECT_TRUE(page->CheckDataLogEnabled->isChecked());
    EXPECT_EQ(Items(page->ListBoxLoggingDest), (QStringList{"0200: Voltage", "0308: Q_imp"}));
    EXPECT_EQ(page->EditLoggingInterval->text(), QStringLiteral("15"));
    EXPECT_EQ(page->DatePickerEndTime->date(), QDate(2024, 6, 30));
    EXPECT_EQ(page->TimePickerScheduling->time(), QTime(6, 15));
    // The stamps hold no second (the write sends 0): no picker offers one to type.
    for (const QTimeEdit* picker : {page->TimePickerStartTime, page->TimePickerEndTime, page->TimePickerScheduling})
        EXPECT_EQ(picker->displayFormat(), QStringLiteral("HH:mm")) << picker->objectName().toStdString();

    // Continuous greys out all five pickers; interval and scheduling free theirs.
    const struct {
        int mode;
        bool startEnd, scheduling;
    } modes[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const auto& row : modes) {
        // Changing the index alone must switch the pickers, with no store or refresh of the page
        // in between.
        page->ComboLoggingMode->setCurrentIndex(row.mode);
        EXPECT_EQ(page->DatePickerStartTime->isEnabled(), row.startEnd) << row.mode;
        EXPECT_EQ(page->TimePickerEndTime->isEnabled(), row.startEnd) << row.mode;
        EXPECT_EQ(page->TimePickerScheduling->isEnabled(), row.scheduling) << row.mode;
    }

    // Back to the mode the page was opened with, in which the pickers are greyed. The end time is
    // then set from code, which works on a disabled widget too.
    page->ComboLoggingMode->setCurrentIndex(0);
    page->TimePickerEndTime->setTime(QTime(23, 0));
    page->CheckDataLogEnabled->setChecked(false);
    Frame()->PageToModel();
    EXPECT_EQ(form->LogEndTime, QTime(23, 0)) << "greyed pickers are stored too";
    EXPECT_FALSE(form->DataLogEnabled);
    EXPECT_EQ(DataLogLabels(form->LoggingDestSet), (QStringList{"0200: Voltage", "0308: Q_imp"}));
    EXPECT_EQ(form->LoggingMode, 0);
    EXPECT_EQ(form->LogStartTime, QTime(8, 30));
    EXPECT_FALSE(form->LogStartDate.isValid()) << "an untouched unset date stays unset";
    // The picker showed 2000-01-01 for the unset date. Choosing another date makes it a real one,
    // and from then on the store writes it to the model.
    page->DatePickerStartTime->setDate(QDate(2025, 2, 3));
    Frame()->PageToModel();
    EXPECT_EQ(form->LogStartDate, QDate(2025, 2, 3));
}

// Another meter may answer while the send question is open (an identity unlike the one before, an
// address edit): the page shows no word of it yet, so Update Device writes nothing, says what is
// being read and reads the page again.
TEST_F(Falko350SettingsPageTest, AMomentWhileTheQuestionIsOpenHoldsTheWriteBackUntilThePageIsRead)
{
    Make(1, "2.11");
    static_cast<Falko350Settings&>(*form) = Model380();
    auto* page = Open<TFrameFK38_GeneralSettings>("General", true);
    AnswerPageReads(BuildGeneralSettings380Write(*form, form->Password, form->FirmwareVersion).requests);
    const QString question = QStringLiteral("Are you sure you want to send these parameters to the device?");
    // The callback runs between the click and the Yes, so the reports are gone by the time the
    // answer is acted on. The second answer closes the message that says what is missing.
    prompt.answer(UserPrompt::Answer::Yes, question).whileOpen([&] { form->ForgetMeterReports(); });
    prompt.answer(UserPrompt::Answer::Ok);
    // Drops what opening the page and answering its reads may have left, so the queue shows only
    // the result of the click.
    form->PageQueue.clear();
    page->ButtonUpdate->click();
    EXPECT_TRUE(prompt.texts().last().contains(QStringLiteral("has not reported"))) << prompt.texts().join(u'|').toStdString();
    ASSERT_FALSE(form->PageQueue.isEmpty()) << "the page's reads go again";
    // The second field is the function code. 03 is a read, so a single write among the requests
    // would fail here.
    for (const QString& request : form->PageQueue)
        EXPECT_EQ(request.section(u',', 1, 1), QStringLiteral("03")) << request.toStdString();
}

TEST_F(Falko350DataLogSettingsTest, UpdateDeviceAsksThenSendsTheBlock)
{
    Make(1, "2.11", true);
    auto* page = Open<TFrameFK38_DataLogSettings>("Data Log", true);
    // As in the general group, the page's registers must have been reported before the update is
    // allowed to write.
    AnswerPageReads({});  // a meter whose block holds zeros: no log laid out
    page->EditLoggingInterval->setText(QStringLiteral("5"));
    page->CheckDataLogEnabled->setChecked(true);
    const QString question = QStringLiteral("Are you sure you want to send these parameters to the device?");
    prompt.answer(UserPrompt::Answer::Yes, question);
    // Two questions come before a data-log write: the general one, then the notice that the log
    // will be cleared.
    prompt.answer(UserPrompt::Answer::Yes,
                  QStringLiteral("Notice: This operation will clear data log. Are you sure you want to continue?"));
    page->ButtonUpdate->click();
    QString error;
    const QString block = BuildDataLogBlockText(*form, &error);
    ASSERT_TRUE(error.isEmpty());
    // One write of 0x25 (37) words, which is 0x4A (74) bytes, at 0x0500, followed by a read of the
    // same 37 registers so that the page shows what the meter took.
    EXPECT_EQ(form->PageQueue,
              (QStringList{QStringLiteral("01,10,05,00,00,25,4A") + block, QStringLiteral("01,03,05,00,00,25")}));

    form->PageQueue.clear();
    // An interval that is no number stops the update after the first question. The notice about
    // clearing the log is not reached, an error box comes up, and nothing is queued.
    page->EditLoggingInterval->setText(QStringLiteral("x"));
    prompt.answer(UserPrompt::Answer::Yes, question);
    prompt.answer(UserPrompt::Answer::Ok);
    page->ButtonUpdate->click();
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// A block written because the user changed it goes as the page shows it: the stamps the meter never
// set (zero bytes, shown 2000-01-01 00:00) go so once the logging mode is changed, and show so
// after the read-back; while the mode and the stamps are untouched they go back as the zero bytes.
TEST_F(Falko350DataLogSettingsTest, ANeverSetStampGoesAsThePageShowsItOnceTheModeChanges)
{
    // Words 0 to 10 are the head of the block, with the number of listed registers in word 10, and
    // the item slots follow. The slots keep the empty marker and only the head is zero.
    QList<uint16_t> neverSet(Falko350Blocks::DataLogCount, Falko350Format::EmptyItemSlot);
    for (int i = 0; i <= 10; ++i)
        neverSet[i] = 0;
    const QString question = QStringLiteral("Are you sure you want to send these parameters to the device?");
    const QString clears = QStringLiteral("Notice: This operation will clear data log. Are you sure you want to continue?");
    // Takes the data words from the first queued request, after its seven header bytes. An empty
    // queue gives an empty list, which the size check below reports.
    const auto written = [&] {
        const QString request = form->PageQueue.value(0);
        QList<uint16_t> words;
        const QStringList bytes = request.split(u',');
        for (qsizetype i = 7; i + 1 < bytes.size(); i += 2)
            words << uint16_t((bytes[i].toUInt(nullptr, 16) << 8) | bytes[i + 1].toUInt(nullptr, 16));
        return words;
    };
    // Three words make up one stamp, start then end. 2000-01-01 00:00 goes as the bytes 00,01
    // 01,00 00,00, that is 0x0001, 0x0100, 0x0000, with the year as 00.
    const struct {
        const char* what;
        bool changeMode;
        QList<uint16_t> stamps;  // words 3..8 written
    } rows[] = {
        {"the interval changed", false, {0, 0, 0, 0, 0, 0}},
        {"the mode changed", true, {0x0001, 0x0100, 0x0000, 0x0001, 0x0100, 0x0000}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Make(1, "2.11", true);
        auto* page = Open<TFrameFK38_DataLogSettings>("Data Log", true);
        // Arrives with the page open, so it both fills the model and refreshes the controls. The
        // change made next is then the only difference from what the meter holds.
        form->F03Response(Falko350Blocks::DataLog, neverSet);
        if (row.changeMode)
            page->ComboLoggingMode->setCurrentIndex(1);
        else
            page->EditLoggingInterval->setText(QStringLiteral("5"));
        // The write must be the first request in the queue, since written() looks at no other.
        form->PageQueue.clear();
        prompt.answer(UserPrompt::Answer::Yes, question);
        prompt.answer(UserPrompt::Answer::Yes, clears);
        page->ButtonUpdate->click();
        const QList<uint16_t> words = written();
        ASSERT_EQ(words.size(), Falko350Blocks::DataLogCount);
        EXPECT_EQ(words.mid(3, 6), row.stamps);
        // The read-back of what went: the pickers show what they showed, a date the meter now holds
        // where the stamps went as shown.
        form->F03Response(Falko350Blocks::DataLog, words);
        EXPECT_EQ(page->DatePickerStartTime->date(), QDate(2000, 1, 1));
        EXPECT_EQ(page->DatePickerEndTime->date(), QDate(2000, 1, 1));
        // The pickers look the same in both rows, so the model is what tells them apart: its dates
        // are valid only where real dates were written.
        EXPECT_EQ(form->LogStartDate.isValid(), row.changeMode);
        EXPECT_EQ(form->LogEndDate.isValid(), row.changeMode);
    }
}

TEST_F(Falko350DataLogSettingsTest, AMeterWhoseLogWasNeverSetGetsItsZeroDatesBackFromItsOwnFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("meter.pmt"));
    // Nothing logged, every date and time byte zero.
    QList<uint16_t> neverSet(Falko350Blocks::DataLogCount, Falko350Format::EmptyItemSlot);
    for (int i = 0; i <= 10; ++i)
        neverSet[i] = 0;
    Make(1, "2.11", true);
    auto* page = Open<TFrameFK38_DataLogSettings>("Data Log", true);
    form->F03Response(Falko350Blocks::DataLog, neverSet);
    EXPECT_EQ(page->DatePickerStartTime->date(), QDate(2000, 1, 1));
    EXPECT_EQ(page->DatePickerEndTime->date(), QDate(2000, 1, 1));
    // The pickers show 2000-01-01 at this moment. The export must still put the unset dates in the
    // file, or the import below would yield a different block.
    form->ExportSettings(file, true);  // with the page shown, as Export takes it

    // Import and Update of that file: the block is what the meter holds, so nothing is asked
    // and nothing but the read-back goes out.
    Make(1, "2.11", true);
    // The meter's block has to be reported before the import, because sending compares the
    // imported settings with it to decide whether a write is needed.
    form->F03Response(Falko350Blocks::DataLog, neverSet);
    ASSERT_TRUE(form->ImportSettings(file));
    form->WriteQueue().clear();
    // The log is cleared by a write, so one that would change nothing is left out along with its
    // question. Only the read-back of 37 words remains.
    ASSERT_TRUE(form->SendDataLogSettings());
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_EQ(form->WriteQueue(), QStringList{QStringLiteral("01,03,05,00,00,25")});
    QString error;
    EXPECT_EQ(BuildDataLogBlockText(*form, &error), form->ReportedDataLogBlockText()) << "the zero date bytes go back";
}

// A list a meter holds with an item twice goes back through its settings file as the meter holds
// it: "Import Device Settings" into a meter holding another list, then the data log's writer
// ("Import and Update", the page's Update), writes the first meter's block word for word; into the
// meter it came from, nothing but the read-back, the meter holding that list already. An item
// again takes its two registers again: one item 13 times fills the list.
TEST_F(Falko350DataLogSettingsTest, ListsAMeterHoldsWithARepeatGoBackThroughItsFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("meter.pmt"));
    const QString clears = QStringLiteral("Notice: This operation will clear data log. Are you sure you want to continue?");
    // Eleven head words, then the list, then empty slots up to the block's length. Word 10 counts
    // registers and not items, so three items give 6. The stamp words all differ, so a swapped or
    // lost one shows up. A full list has 26 words, and 11 + 26 makes the 37 of the block.
    const auto block = [](const QList<uint16_t>& list) {
        QList<uint16_t> words = {1, 0, 15, 0x1803, 0x0506, 0x0708, 0x1901, 0x0203, 0x0405, 0x0610, uint16_t(list.size())};
        words += list;
        words.resize(Falko350Blocks::DataLogCount, Falko350Format::EmptyItemSlot);
        return words;
    };
    const auto written = [&] {
        const QString request = form->WriteQueue().value(0);
        QList<uint16_t> words;
        const QStringList bytes = request.split(u',');
        for (qsizetype i = 7; i + 1 < bytes.size(); i += 2)
            words << uint16_t((bytes[i].toUInt(nullptr, 16) << 8) | bytes[i + 1].toUInt(nullptr, 16));
        return words;
    };
    QList<uint16_t> thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen << 0x0300 << 0x0301;
    // The first list names the item at 0x0200 twice with another between, and the second is one
    // item thirteen times. Dropping repeats would shorten both.
    const QList<uint16_t> lists[] = {{0x0200, 0x0201, 0x0300, 0x0301, 0x0200, 0x0201}, thirteen};
    for (const QList<uint16_t>& list : lists) {
        SCOPED_TRACE(list.size());
        Make(1, "2.11", true);
        form->F03Response(Falko350Blocks::DataLog, block(list));
        // Two registers make one label, so the 6 words must give 3 labels and the 26 words 13,
        // with the repeats kept.
        ASSERT_EQ(DataLogLabels(form->LoggingDestSet).size(), list.size() / 2);
        form->ExportSettings(file, false);

        Make(1, "2.11", true);
        // This meter holds a single other item, so the imported list differs from its block and a
        // write with its question is due.
        form->F03Response(Falko350Blocks::DataLog, block({0x0204, 0x0205}));
        ASSERT_TRUE(form->ImportSettings(file));
        form->WriteQueue().clear();
        // The prompt's records pile up over both passes of the loop, so only those added after
        // this point are looked at.
        const qsizetype before = prompt.records().size();
        prompt.answer(UserPrompt::Answer::Yes, clears);
        ASSERT_TRUE(form->SendDataLogSettings());
        EXPECT_EQ(prompt.captions().mid(before), QStringList{QStringLiteral("Confirm")});
        EXPECT_EQ(written(), block(list));

        // The other half of the rule: the meter already holds the list in the file, so no answer
        // is scripted, and the number of records must not grow.
        Make(1, "2.11", true);
        form->F03Response(Falko350Blocks::DataLog, block(list));
        ASSERT_TRUE(form->ImportSettings(file));
        form->WriteQueue().clear();
        const qsizetype asked = prompt.records().size();
        ASSERT_TRUE(form->SendDataLogSettings());
        EXPECT_EQ(prompt.records().size(), asked) << prompt.texts().join(u'|').toStdString();
        EXPECT_EQ(form->WriteQueue(), QStringList{QStringLiteral("01,03,05,00,00,25")});
    }
}

}  // namespace
