/*
 * Drives the Selvar680 settings pages and their change-password dialog through their widgets, and
 * checks what reaches the settings model and the command queue. A test builds a form with Make,
 * fills form->Settings or feeds it register words, and shows a page. It then edits controls,
 * scripts the answers to the coming prompts and clicks a button. The result is read from
 * form->PageQueue, whose entries are Modbus requests written as comma-separated hex bytes. Answers
 * must be scripted before the click that asks for them, and the queue is cleared between steps so
 * that its indexes count from the latest click.
 */
#include "series/selvar680/tests/Selvar680FrameFixture.h"

#include "foundation/IniFile.h"
#include "device/PageDialog.h"
#include "series/selvar680/frmSv680_AlarmSettings.h"
#include "series/selvar680/frmSv680_BaseSetting.h"
#include "series/selvar680/frmSv680_ChangePassword.h"
#include "series/selvar680/frmSv680_DIROandEventAlarmSettings.h"
#include "series/selvar680/frmSv680_NetModuleSettings.h"
#include "series/selvar680/frmSv680_NetModuleSettings2.h"
#include "series/selvar680/frmSv680_PulseInputSettings.h"
#include "series/selvar680/frmSv680_UserAndCTSettings.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using F = TFormSelvar680Form;
using A = UserPrompt::Answer;

// Passed with the scripted answer, so a test states which question it is answering and not only
// how.
const QString kSendQuestion = QStringLiteral("Are you sure you want to send these parameters to the device?");

// Adds short lookups by control name to the frame fixture. They search the page now shown, so a
// control fetched before another Show or Make should be looked up again afterwards.
class Selvar680SettingsPagesTest : public Selvar680FrameFixture {
protected:
    // Make has to run before Show, because Show puts the page into the form that Make built.
    // Polling is on here, since the writing buttons are disabled without it. EXPECT_NE records a
    // missing page but does not stop the test, so a caller can still receive null.
    template <class T>
    T* Open(int pageIndex, int model = 1, bool network = false)
    {
        Make(model, true, network);
        T* page = Show<T>(pageIndex);
        EXPECT_NE(page, nullptr);
        return page;
    }
    QLineEdit* Edit(const QString& name) const { return Control<QLineEdit>(name); }
    QComboBox* Combo(const QString& name) const { return Control<QComboBox>(name); }
    QCheckBox* Check(const QString& name) const { return Control<QCheckBox>(name); }
    // The name must belong to a push button on the shown page, as the result is used without a
    // check. click() does nothing on a disabled button, so a page that needs polling has to be
    // made with it.
    void Click(const QString& name) const { Control<QPushButton>(name)->click(); }
    // The general model of a meter as read.
    void FillGeneral(TSelvar680Settings& s)
    {
        // Edits are backed by texts and lists by numbers. The values are easy to find again in the
        // queued hex: 1000 becomes 03,E8, 80 becomes 00,50 and source 25 becomes 00,19.
        s.DeviceAddressText = QStringLiteral("5");
        s.Rs485Parity = 1;
        s.ExtParity = 3;
        s.Rs485BaudText = QStringLiteral("38400");
        s.ExtBaudText = QStringLiteral("9600");
        // Leading zeros matter where the password is compared as text, but the write carries the
        // number: "0042" goes out as 00,2A.
        s.PasswordText = QStringLiteral("0042");
        s.PulseConstText = QStringLiteral("1000");
        s.PulseWidthText = QStringLiteral("80");
        s.Do1PulseSource = 25;
        s.Do2PulseSource = 3;
        s.DemandType = 2;
        s.DemandCycleText = QStringLiteral("15");
        s.DemandSubCycleText = QStringLiteral("5");
        // An item position counted from zero, while the register counts from one: 0 shows as DI1
        // and is written as 00,01.
        s.DiSyncSource = 0;
        s.DiTriggerCondition = 1;
        s.BacklightTimeText = QStringLiteral("10");
        s.CycleStartTimeText = QStringLiteral("3");
        s.CycleShowTimeText = QStringLiteral("5");
        s.PowerDecimalText = QStringLiteral("3");
        s.RatedVoltageText = QStringLiteral("220");
        s.NetModuleKind = 1;
        s.SealOptions[1] = true;
    }
};

// --- All pages ----------------------------------------------------------------------------------

TEST_F(Selvar680SettingsPagesTest, WritingButtonsFollowThePolling)
{
    // Lists a few writing buttons per page. A name that is not on its page fails the ASSERT in the
    // loop instead of being passed over.
    const struct {
        int page;
        QStringList buttons;
    } cases[] = {
        {F::PageGeneralSettings, {"ButtonSetBaseSettings", "ButtonChangePassword"}},
        {F::PageUserAndCTSettings, {"ButtonSetUserSettings", "ButtonResetInitiallization"}},
        {F::PageDIROEventSettings, {"ButtonSetDIROSettings", "ButtonClearDI1", "ButtonClearDI8"}},
        {F::PageAlarmSettings, {"ButtonSetAlarmSettings"}},
        {F::PageNetModule, {"ButtonUpdate", "ButtonResetInitiallization"}},
        {F::PageNetModule2, {"ButtonUpdate"}},
        {F::PageDataLog1Settings, {"ButtonUpdate"}},
        {F::PageDataLog3Settings, {"ButtonUpdate"}},
    };
    for (const auto& c : cases) {
        // The form is made anew for both states, so a button's state comes from how the page was
        // set up and not from a change while it is shown.
        for (const bool polling : {false, true}) {
            Make(1, polling);
            ASSERT_NE(Show(c.page), nullptr) << c.page;
            EXPECT_EQ(Frame()->ShownPageClass(), TFormSelvar680::PageClassName(c.page, 1));
            for (const QString& name : c.buttons) {
                ASSERT_NE(Control<QPushButton>(name), nullptr) << name.toStdString();
                EXPECT_EQ(Control<QPushButton>(name)->isEnabled(), polling) << name.toStdString();
            }
        }
    }
}

// --- General ------------------------------------------------------------------------------------

TEST_F(Selvar680SettingsPagesTest, GeneralPageShowsTheModelAndWritesIt)
{
    Make(1);
    // Set before Show, because the page decides by firmware which controls it offers; the network
    // module type is among those that need 2.60.
    form->FirmwareVersion = QStringLiteral("2.60");
    FillGeneral(form->Settings);
    Show<TFrameSv680_BaseSetting>(F::PageGeneralSettings);
    EXPECT_EQ(Edit("EditDevAddr")->text(), QStringLiteral("5"));
    EXPECT_EQ(Combo("ComboDevBaud1")->currentText(), QStringLiteral("38400"));
    EXPECT_EQ(Combo("ComboParity2")->currentText(), QStringLiteral("None1"));
    EXPECT_EQ(Combo("ComboDO1PulseUser")->currentText(), QStringLiteral("Ep (Incoming)"));
    EXPECT_EQ(Combo("DI_Syn_Sourse")->currentText(), QStringLiteral("DI1"));
    EXPECT_EQ(Combo("ComboNetModuleType")->currentText(), QStringLiteral("WiFi"));
    EXPECT_TRUE(Check("CheckNetParam")->isChecked());
    // DemandType 2 selects the button ending in _2. Clicking _1 below enables the sub-interval
    // edit and makes the written type 1.
    EXPECT_TRUE(Control<QRadioButton>("RGDemandAlgorithmic_2")->isChecked());
    // The fixed window has no sub-interval to set, but it is still written.
    EXPECT_FALSE(Edit("EditDemandSubCycle")->isEnabled());
    Control<QRadioButton>("RGDemandAlgorithmic_1")->click();
    EXPECT_TRUE(Edit("EditDemandSubCycle")->isEnabled());
    // The meter password is never shown in the clear.
    EXPECT_EQ(Edit("EditPassword")->echoMode(), QLineEdit::Password);

    Edit("EditDevAddr")->setText(QStringLiteral("7"));
    prompt.answer(A::Yes, kSendQuestion);
    Click("ButtonSetBaseSettings");
    EXPECT_EQ(form->Settings.DeviceAddressText, QStringLiteral("7"));
    EXPECT_EQ(form->Settings.DemandType, 1);
    ASSERT_GE(form->PageQueue.size(), 3);
    // Layout of a write: unit 01, function 10, start register, register count, byte count, data.
    // Here five registers from 0x0800 take 0A bytes: address 7, the two parities 1 and 3, then
    // 38400 as 96,00 and 9600 as 25,80.
    EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,10,08,00,00,05,0A,00,07,00,01,00,03,96,00,25,80"));
    EXPECT_EQ(form->PageQueue[1], QStringLiteral("01,10,08,05,00,01,02,00,2A"));
    // Nine registers from 0x0806 in model order: pulse constant 1000, width 80, sources 25 and 3,
    // demand type 1, cycle 15, sub-cycle 5, sync source 1 and trigger condition 1. The sub-cycle
    // is included whether or not its edit is enabled.
    EXPECT_EQ(form->PageQueue[2], QStringLiteral("01,10,08,06,00,09,12,03,E8,00,50,00,19,00,03,00,01,00,0F,00,05,00,01,00,01"));
    EXPECT_TRUE(form->PageQueue.contains(QStringLiteral("01,10,08,3A,00,01,02,00,03")));
    EXPECT_TRUE(form->PageQueue.contains(QStringLiteral("01,10,08,AF,00,01,02,00,02")));
}

TEST_F(Selvar680SettingsPagesTest, GeneralPageRefusalsWriteNothing)
{
    Make(1);
    FillGeneral(form->Settings);
    Show<TFrameSv680_BaseSetting>(F::PageGeneralSettings);
    // Answering No must leave both sides alone: nothing is queued and the model keeps address 5.
    prompt.answer(A::No, kSendQuestion);
    Click("ButtonSetBaseSettings");
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(form->Settings.DeviceAddressText, QStringLiteral("5"));

    // A baud rate of no item shows as read and goes back as read.
    form->Settings.Rs485BaudText = QStringLiteral("57600");
    // Changing the model directly does not touch the widgets, so the page is refreshed by hand
    // before the list is checked.
    Frame()->ModelToPage();
    EXPECT_EQ(Combo("ComboDevBaud1")->currentText(), QStringLiteral("(as read: 57600)"));
    prompt.answer(A::Yes, kSendQuestion);
    Click("ButtonSetBaseSettings");
    ASSERT_FALSE(form->PageQueue.isEmpty());
    EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,10,08,00,00,05,0A,00,05,00,01,00,03,E1,00,25,80"));
    form->PageQueue.clear();

    // 248 is one past 247, the highest Modbus unit address. The confirmation comes first and the
    // range check after it, hence Yes and then Ok, and a refused entry leaves the queue empty.
    Edit("EditDevAddr")->setText(QStringLiteral("248"));
    Combo("ComboDevBaud1")->setCurrentIndex(0);
    prompt.answer(A::Yes, kSendQuestion).answer(A::Ok, QStringLiteral("Invalid device address for Communication, Address"));
    Click("ButtonSetBaseSettings");
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(Selvar680SettingsPagesTest, GeneralPageControlsByFirmwareAndConnection)
{
    // Versions on both sides of the two thresholds: 2.05 lacks the seal group and 2.10 has it,
    // while the module type is still hidden at 2.10 and shown at 2.60.
    const struct {
        const char* firmware;
        bool seals;
        bool netType;
    } cases[] = {{"", false, false}, {"2.05", false, false}, {"2.10", true, false}, {"2.60", true, true}};
    for (const auto& c : cases) {
        Make(1);
        form->FirmwareVersion = QLatin1String(c.firmware);
        auto* page = Show<TFrameSv680_BaseSetting>(F::PageGeneralSettings);
        // isVisibleTo asks whether the control would show if the page did, so the result does not
        // depend on the test window being on the screen.
        EXPECT_EQ(page->Controls.Group(QStringLiteral("GroupBox4"))->isVisibleTo(page), c.seals) << c.firmware;
        EXPECT_EQ(Combo("ComboNetModuleType")->isVisibleTo(page), c.netType) << c.firmware;
    }
    for (const bool network : {false, true}) {
        auto* page = Open<TFrameSv680_BaseSetting>(F::PageGeneralSettings, 1, network);
        // The two ways to set a password exclude each other: the edit and its label on a direct
        // connection, the button for the dialog on a network one.
        EXPECT_EQ(Edit("EditPassword")->isVisibleTo(page), !network);
        EXPECT_EQ(Control<QLabel>("Label388")->isVisibleTo(page), !network);
        EXPECT_EQ(Control<QPushButton>("ButtonChangePassword")->isVisibleTo(page), network);
    }
}

// "*": the meter's password not reported yet, which the dialog waits for.
QString TextOf(const char* message, const TFormDeviceLogic& form)
{
    // Texts other than the marker are compared literally, so a table row can hold the exact
    // message.
    if (QLatin1String(message) != QLatin1String("*"))
        return QLatin1String(message);
    // The wording depends on whether the form is polling, so it is taken from the function that
    // supplies it instead of being repeated in the table.
    return TFormDeviceLogic::NotReportedText(TFormDeviceLogic::PasswordWaitedFor(),
                                             form.Connection && form.Connection->IsPolling());
}

TEST_F(Selvar680SettingsPagesTest, PasswordDialogChecksBeforeItWrites)
{
    // The rows follow the order of the checks: a reported password, the old one, the repetition,
    // then the number format. The old password is compared as text, so "42" does not match "0042"
    // although both are the number 42.
    const struct {
        const char* meter;
        const char* old;
        const char* entered;
        const char* repeated;
        const char* message;  // "" for the write
    } cases[] = {
        {"", "", "1234", "1234", "*"},  // not reported yet: read, waited for
        {"0042", "42", "1234", "1234", "Old password is incorrect"},
        {"0042", "0042", "1234", "1235", "The new password entered twice is inconsistent"},
        {"0042", "0042", "12a4", "12a4", "'****' is not a valid integer value"},
        {"0042", "0042", "1234", "1234", ""},
    };
    for (const auto& c : cases) {
        auto* page = Open<TFrameSv680_BaseSetting>(F::PageGeneralSettings, 1, true);
        form->MeterPassword = QLatin1String(c.meter);
        // Set to true beforehand so that the outcome can be seen: a refusal leaves it true, and a
        // queued write clears it.
        form->PasswordAccepted = true;
        form->DeviceAddress = 9;
        TFormSv680_ChangePassword dialog(page);
        EXPECT_EQ(dialog.EditNewPassword->echoMode(), QLineEdit::Password);
        dialog.EditOldPassword->setText(QLatin1String(c.old));
        dialog.EditNewPassword->setText(QLatin1String(c.entered));
        dialog.EditRepeatPassword->setText(QLatin1String(c.repeated));
        // Emptied after the page is open, so the comparisons below see only what the dialog
        // queues.
        form->PageQueue.clear();
        if (*c.message)
            prompt.answer(A::Ok, TextOf(c.message, *form));
        // The dialog is not executed; its button is clicked directly and the outcome is read from
        // result(). That starts out as Rejected, so for a refusal the check means that the dialog
        // was not accepted.
        dialog.ButtonOK->click();
        EXPECT_EQ(prompt.pendingAnswers(), 0);
        // A refusal keeps the dialog open with the entries as typed.
        EXPECT_EQ(dialog.result(), *c.message ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(dialog.EditOldPassword->text(), QLatin1String(c.old));
        if (*c.message == '*') {
            // The missing password can be requested only while polling; then one read of the
            // general block is queued. Without polling the queue stays empty and the message alone
            // differs.
            const bool polling = form->Connection && form->Connection->IsPolling();
            EXPECT_EQ(form->PageQueue, polling ? QStringList{"01,03,08,00,00,0F"} : QStringList());
            continue;
        }
        if (*c.message) {
            EXPECT_TRUE(form->PageQueue.isEmpty()) << c.message;
            EXPECT_TRUE(form->PasswordAccepted);
            continue;
        }
        // 1234 is 04,D2, written to register 0x0805. The read that follows covers 0F registers
        // from 0x0800, so it brings back the register just written.
        EXPECT_EQ(form->PageQueue, QStringList({"01,10,08,05,00,01,02,04,D2", "01,03,08,00,00,0F"}));
        EXPECT_FALSE(form->PasswordAccepted);
        EXPECT_EQ(form->PendingAddress, 9);
    }
    // The entry that is not a number appears in its message as '****', so what was typed must not
    // turn up in the prompt texts.
    for (const QString& text : prompt.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("12a4")));
}

// --- User and CT --------------------------------------------------------------------------------

TEST_F(Selvar680SettingsPagesTest, UserPageWritesNamesChannelsAndCTs)
{
    Make(1);
    TSelvar680Settings& s = form->Settings;
    // The values run from 100 to 117, so a shifted index would show: the edit for the last of the
    // 18 channels has to read 117.
    for (int k = 0; k < 18; ++k)
        s.CtFullScaleTexts[k] = QString::number(100 + k);
    s.UserChannels[1] = 19;
    Show<TFrameSv680_UserAndCTSettings>(F::PageUserAndCTSettings);
    EXPECT_EQ(Combo("ComboUser2Ch")->currentText(), QStringLiteral("301/201"));
    EXPECT_EQ(Edit("EditCh118CCT")->text(), QStringLiteral("117"));
    // Only letters and digits go into a name.
    Edit("EditUserName1")->clear();
    // Sent as key events because setText() bypasses a line edit's validator, and it is the
    // filtering of typed characters that is tested here.
    QTest::keyClicks(Edit("EditUserName1"), QStringLiteral("A B_C"));
    EXPECT_EQ(Edit("EditUserName1")->text(), QStringLiteral("ABC"));
    Edit("EditUserName1")->setText(QStringLiteral("AB"));
    Combo("ComboUser1Ch")->setCurrentIndex(3);
    Check("CheckEnableUser1")->setChecked(true);
    Control<QRadioButton>("RadioGroup3PhaseWiring_2")->click();

    prompt.answer(A::Yes, kSendQuestion);
    Click("ButtonSetUserSettings");
    // 18 users take two writes apiece, name and channel, which fill entries 0 to 35. The wiring is
    // entry 36 and the CT values are entry 37; two more entries follow.
    ASSERT_EQ(form->PageQueue.size(), 40);
    // A name occupies three registers, six bytes: "AB" is 41,42 and the rest is filled with zeros.
    EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,10,08,3F,00,03,06,41,42,00,00,00,00"));
    // Enable flag and channel share one register: 01 in the high byte for the ticked box, 03 in
    // the low byte for the chosen item.
    EXPECT_EQ(form->PageQueue[1], QStringLiteral("01,10,08,42,00,01,02,01,03"));
    // The users lie four registers apart. The channel register of the last one is 0x0842 + 17 * 4
    // = 0x0886.
    EXPECT_EQ(form->PageQueue[35], QStringLiteral("01,10,08,86,00,01,02,00,00"));
    EXPECT_EQ(form->PageQueue[36], QStringLiteral("01,10,08,88,00,01,02,00,02"));
    EXPECT_TRUE(form->PageQueue[37].startsWith(QStringLiteral("01,10,08,89,00,12,24,00,64,00,65")));

    form->PageQueue.clear();
    prompt.answer(A::No, QStringLiteral("Are you sure you want to restore User and CT Settings to factory defaults?"));
    Click("ButtonResetInitiallization");
    EXPECT_TRUE(form->PageQueue.isEmpty());
    prompt.answer(A::Yes);
    Click("ButtonResetInitiallization");
    // After the reset command the page reads its settings again. 4A registers from 0x083F end at
    // 0x0888, and 12 more from 0x0889 cover the 18 CT values, so the two reads join without a gap.
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,08,AD,00,01,02,00,AA", "01,03,08,3F,00,4A", "01,03,08,89,00,12"}));
}

// --- Alarm --------------------------------------------------------------------------------------

TEST_F(Selvar680SettingsPagesTest, AlarmPageListsParametersByGroupAndWritesIndexes)
{
    Make(0);
    Show<TFrameSv680_AlarmSettings>(F::PageAlarmSettings);
    Combo("ComboAlarmVar1")->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the user.
    // Emitting it by hand makes the page fill the parameter list for the group.
    Frame()->Page()->findChild<QComboBox*>(QStringLiteral("ComboAlarmVar1"))->activated(0);
    QStringList names;
    for (int i = 0; i < Combo("ComboAlarmVar1DataType")->count(); ++i)
        names << Combo("ComboAlarmVar1DataType")->itemText(i);
    EXPECT_EQ(names, QStringList({"Watt Total", "Watt A", "Watt B", "Watt C"}));

    Make(1);
    TSelvar680Settings& s = form->Settings;
    s.AlarmGroups[0] = 1;
    // Written in lower case on purpose: the list entry "Pwr Factor A (CH118)" must be found
    // regardless of case.
    s.AlarmParameterNames[0] = QStringLiteral("pwr factor a (ch118)");
    for (int c = 0; c < 10; ++c) {
        if (c > 0)
            s.AlarmParameterNames[c] = QStringLiteral("Frequency");
        // The unit after the number is dropped when writing: "80 %" is sent as 00,50.
        s.AlarmSetpointTexts[c] = QStringLiteral("80 %");
        s.AlarmDelayTexts[c] = QStringLiteral("100");
    }
    s.AlarmSetpointTexts[1] = QStringLiteral("-5");
    s.AlarmEnabled = true;
    s.AlarmChannelEnabled[9] = true;
    Show<TFrameSv680_AlarmSettings>(F::PageAlarmSettings);
    EXPECT_EQ(Combo("ComboAlarmVar1")->currentText(), QStringLiteral("Real-Time Metering(User)"));
    EXPECT_EQ(Combo("ComboAlarmVar1DataType")->currentText(), QStringLiteral("Pwr Factor A (CH118)"));
    Combo("ComboAlarmCondition1")->setCurrentIndex(2);
    Combo("ComboAlarmOutputRO_1")->setCurrentIndex(4);
    prompt.answer(A::Yes, kSendQuestion);
    Click("ButtonSetAlarmSettings");
    ASSERT_EQ(form->PageQueue.size(), 4);
    // Ten channels of five registers make 0x32 registers. The first holds parameter 0x76,
    // condition 3 (item 2 counted from one), setpoint 80, delay 100 and output 4. The second
    // starts with Frequency as index 0 and carries the setpoint -5 as FF,FB in two's complement.
    EXPECT_TRUE(form->PageQueue[0].startsWith(
        QStringLiteral("01,10,10,5B,00,32,64,00,76,00,03,00,50,00,64,00,04,00,00,00,01,FF,FB,00,64,00,00")))
        << form->PageQueue[0].toStdString();
    // The first register is the overall enable. The second has one bit per channel, so index 9
    // gives 1 << 9 = 0x0200.
    EXPECT_EQ(form->PageQueue[1], QStringLiteral("01,10,08,2B,00,02,04,00,01,02,00"));

    // A parameter no name of the list gives (as the meter reported it) goes back as it was read,
    // not as the group's first and not refused.
    form->PageQueue.clear();
    // An empty name with index 17 stands for a parameter that the list cannot name. The index
    // alone has to survive the way through the page.
    form->Settings.AlarmParameterNames[4].clear();
    form->Settings.AlarmParameterIndexes[4] = 17;
    Frame()->Page()->UpdateFromModel();
    prompt.answer(A::Yes, kSendQuestion);
    Click("ButtonSetAlarmSettings");
    ASSERT_EQ(form->PageQueue.size(), 4);
    // A byte takes three characters with its comma. Seven header bytes and four channels of ten
    // bytes precede channel 5, so its first byte starts at 3 * 47 = 141; one less includes the
    // comma. Index 17 is 00,11.
    EXPECT_EQ(form->PageQueue[0].mid(3 * (7 + 2 * 5 * 4) - 1, 6), QStringLiteral(",00,11")) << form->PageQueue[0].toStdString();
    EXPECT_EQ(form->Settings.AlarmParameterIndexes[4], 17);
    form->Settings.AlarmParameterNames[4] = QStringLiteral("Frequency");
    Frame()->Page()->UpdateFromModel();

    // A setpoint that is no number stops the write before anything is queued.
    form->PageQueue.clear();
    Edit("EditAlarmTarget3")->setText(QStringLiteral("x"));
    // The second answer is for the error message, whose text is not pinned down here. The empty
    // queue shows that the valid channels before the bad one were not sent either.
    prompt.answer(A::Yes, kSendQuestion).answer(A::Ok);
    Click("ButtonSetAlarmSettings");
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// --- DI, RO and Event ---------------------------------------------------------------------------

TEST_F(Selvar680SettingsPagesTest, InputPageFollowsTheMetersInputKindsAndClearsCounters)
{
    Make(1);
    TSelvar680Settings& s = form->Settings;
    for (int n = 0; n < 8; ++n) {
        s.DiTypes[n] = 1;
        s.DiPulseTexts[n] = QStringLiteral("10");
        s.DiUnitValueTexts[n] = QStringLiteral("0.12");
    }
    // Only DI 3 is a state input, so its pulse edit must be locked while its neighbour DI 2 stays
    // open.
    s.DiTypes[2] = 0;
    s.DiIsState[2] = true;
    s.RoPulseWidthText = QStringLiteral("500");
    s.RoAlarmOutputTimeText = QStringLiteral("60");
    s.EventAlarmEnabled[0] = s.EventAlarmEnabled[11] = true;
    s.EventAlarmRelays[11] = 3;
    Show<TFrameSv680_DIROandEventAlarmSettings>(F::PageDIROEventSettings);
    // The answer goes straight to the frame and its words are all zero. The expectations below
    // still follow the input kinds set in the model above.
    Frame()->RegistersResponse(0x080F, QList<uint16_t>(28, 0));
    EXPECT_FALSE(Edit("EditDI3Pulse")->isEnabled());
    EXPECT_TRUE(Edit("EditDI2Pulse")->isEnabled());
    EXPECT_EQ(Combo("CBEventAlarmOutputRO_12")->currentText(), QStringLiteral("Relay 4"));
    Combo("ComboDI3Type")->setCurrentIndex(1);
    // Emitted by hand because setCurrentIndex() does not send activated(); the pulse edit is
    // unlocked once the type is changed to a counter.
    Combo("ComboDI3Type")->activated(1);
    EXPECT_TRUE(Edit("EditDI3Pulse")->isEnabled());

    prompt.answer(A::Yes, kSendQuestion);
    Click("ButtonSetDIROSettings");
    ASSERT_EQ(form->PageQueue.size(), 5);
    // 0.12 in hundredths: 12.
    EXPECT_TRUE(form->PageQueue[0].startsWith(QStringLiteral("01,10,08,0F,00,19,32,00,FF,00,0A")));
    EXPECT_TRUE(form->PageQueue[0].contains(QStringLiteral("00,0A,00,0C,00,0C")));
    // Events 0 and 11 give the enable bits 0x0801. The relay choice takes two bits per event: 3 <<
    // 22 = 0x00C00000, sent low word first as 00,00,00,C0. The last register is the output time,
    // 60.
    EXPECT_EQ(form->PageQueue[2], QStringLiteral("01,10,08,2D,00,04,08,08,01,00,00,00,C0,00,3C"));

    form->PageQueue.clear();
    prompt.answer(A::Yes, QStringLiteral("Are you sure you want to reset DI 3 Counter?"));
    Click("ButtonClearDI3");
    prompt.answer(A::No, QStringLiteral("Are you sure you want to reset DI 8 Counter?"));
    Click("ButtonClearDI8");
    // One bit per counter: DI 3 is 1 << 2 = 4. The refused DI 8 adds no entry.
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,08,38,00,01,02,00,04"}));
}

// --- Pulse Input --------------------------------------------------------------------------------

TEST_F(Selvar680SettingsPagesTest, PulseInputNamesAreCleanedAndRatiosNeverZero)
{
    Make(1);
    // The meter counts on every input but DI 4.
    QList<uint16_t> inputs(28, 0);
    // 0xF7 is 1111 0111 in binary. A set bit marks a counter, and the clear bit 3 is DI 4.
    inputs[0] = 0x00F7;
    form->DecodeRegisters(0x080F, inputs);
    Show<TFrameSv680_PulseInputSettings>(F::PagePulseInput);
    EXPECT_EQ(Edit("EditDI1_Ratio")->text(), QStringLiteral("1"));
    Edit("EditDI1")->setText(QStringLiteral("  Water, main.  "));
    Edit("EditDI4")->setText(QStringLiteral("Gas"));
    Edit("EditDI2_Ratio")->setText(QStringLiteral("0"));
    Edit("EditDI3_Ratio")->setText(QStringLiteral("0.25"));
    Click("ButtonUpdate");
    // Blanks at the ends, the comma and the full stop are removed, and the blank between the words
    // stays. The edit is updated as well, so it shows what was stored.
    EXPECT_EQ(form->Settings.PulseInputNames[0], QStringLiteral("Water main"));
    EXPECT_EQ(Edit("EditDI1")->text(), QStringLiteral("Water main"));
    // A ratio of 0 is replaced by 1, in the stored value and in the edit.
    EXPECT_EQ(form->PulseInputRatios[1], 1.0);
    EXPECT_EQ(Edit("EditDI2_Ratio")->text(), QStringLiteral("1"));
    EXPECT_EQ(Edit("EditDI3_Ratio")->text(), QStringLiteral("0.25"));
    ASSERT_EQ(form->PulseInputColumns.size(), 8);
    EXPECT_EQ(form->PulseInputColumns[0].Name, QStringLiteral("Water main"));
    // A state input keeps its name but gives no record.
    EXPECT_EQ(form->Settings.PulseInputNames[3], QStringLiteral("Gas"));
    EXPECT_EQ(form->PulseInputColumns[3].Name, QString());

    // A ratio that is no number stores nothing: not the names before it either.
    Edit("EditDI5")->setText(QStringLiteral("Heat"));
    Edit("EditDI2_Ratio")->setText(QStringLiteral("x"));
    prompt.answer(A::Ok, QStringLiteral("'x' is not a valid floating point value for DI 2, Ratio"));
    Click("ButtonUpdate");
    EXPECT_EQ(form->Settings.PulseInputNames[4], QString());
    EXPECT_EQ(form->PulseInputColumns[4].Name, QString());
    // Still the 0.25 from the first click, as the refused one changed no ratio.
    EXPECT_EQ(form->PulseInputRatios[2], 0.25);

    // The block shows each input's kind as the meter reported it, whatever the settings model
    // holds.
    form->Settings.DiIsState.fill(true);
    Frame()->RegistersResponse(0x080F, inputs);
    EXPECT_EQ(Text("LabelDI4"), QStringLiteral("State"));
    EXPECT_EQ(Text("LabelDI1"), QStringLiteral("Counter"));
    EXPECT_FALSE(Edit("EditDI4")->isEnabled());
    EXPECT_TRUE(Sv680PaintedButtonFace(Edit("EditDI4_Ratio")));
    EXPECT_TRUE(Edit("EditDI1")->isEnabled());
}

TEST_F(Selvar680SettingsPagesTest, PulseInputCategoriesAndUnitsOfAnotherComputersListsAreKept)
{
    // A file from a computer with other lists: its names show no choice here, and neither
    // Apply nor an export while the page is shown erases them.
    Make(1);
    form->Settings.DiTypes.fill(1);
    form->Settings.PulseInputCategories[0] = QStringLiteral("Steam");
    form->Settings.PulseInputUnits[0] = QStringLiteral("t/h");
    form->Settings.PulseInputCategories[1] = QStringLiteral("Water");
    Show<TFrameSv680_PulseInputSettings>(F::PagePulseInput);
    // -1 is Qt's index for no current item: the unknown name is not mapped to the first entry of
    // the list.
    EXPECT_EQ(Combo("ComboBoxDI1")->currentIndex(), -1);
    Click("ButtonUpdate");
    EXPECT_EQ(form->Settings.PulseInputCategories[0], QStringLiteral("Steam"));
    EXPECT_EQ(form->Settings.PulseInputUnits[0], QStringLiteral("t/h"));
    EXPECT_EQ(form->PulseInputColumns[0].Category, QStringLiteral("Steam"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.pmt"));
    form->ExportSettings(file, true);
    // Read back from the written file, since the export could lose the name even while the model
    // still has it.
    EXPECT_EQ(IniFile(file).readString(QStringLiteral("Selvar680_PulseInput"), QStringLiteral("DI1_Category")),
              QStringLiteral("Steam"));
    // A choice made on the page is taken.
    Combo("ComboBoxDI1")->setCurrentIndex(0);
    Click("ButtonUpdate");
    EXPECT_EQ(form->Settings.PulseInputCategories[0], Combo("ComboBoxDI1")->itemText(0));
}

TEST_F(Selvar680SettingsPagesTest, PulseInputPageIsLockedWhileLogging)
{
    Make(1);
    // Set before the page is shown, so the lock must already be in place when the page appears.
    shell.loggingRunning = true;
    Show<TFrameSv680_PulseInputSettings>(F::PagePulseInput);
    EXPECT_FALSE(Edit("EditDI1")->isEnabled());
    EXPECT_FALSE(Combo("ComboBoxDI8_Unit")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>("ButtonUpdate")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>("ButtonAdvanced")->isEnabled());
}

// --- What the user typed and what the meter reported --------------------------------------------

// The general block as the meter answers it: address 5, baud rates 38400 and 9600, the rest zero.
QList<uint16_t> GeneralBlock()
{
    // 15 words match the 0F registers that the page's read asks for. Word n is register 0x0800 +
    // n.
    QList<uint16_t> words(15, 0);
    words[0] = 5;
    // Fits because the words are unsigned; 38400 is beyond the range of a signed 16-bit value.
    words[3] = 38400;
    words[4] = 9600;
    words[6] = 1000;
    words[7] = 80;
    return words;
}

TEST_F(Selvar680SettingsPagesTest, TypedValuesStayThroughAReadBackUntilWritten)
{
    Make(1);
    FillGeneral(form->Settings);  // the registers past the general block
    Show<TFrameSv680_BaseSetting>(F::PageGeneralSettings);
    // Passing the answer through the form updates the model and the page together, as opposed to
    // handing it to the frame alone.
    form->F03Response(0x0800, GeneralBlock());
    const QLabel* notice = nullptr;
    EXPECT_EQ(Edit("EditEnergyPulseConst")->text(), QStringLiteral("1000"));

    // The change-password dialog's read-back arrives while "Const" holds what the user typed.
    Edit("EditEnergyPulseConst")->setText(QStringLiteral("1234"));
    QList<uint16_t> readBack = GeneralBlock();
    // Two registers change, but only the first has an unsent entry. The constant must stay 1234
    // while the untouched width moves on to 90.
    readBack[6] = 5000;
    readBack[7] = 90;
    form->F03Response(0x0800, readBack);
    EXPECT_EQ(Edit("EditEnergyPulseConst")->text(), QStringLiteral("1234"));
    EXPECT_EQ(Edit("EditEnergyPulseWidth")->text(), QStringLiteral("90"));
    notice = Control<QLabel>(QStringLiteral("LabelUnsentChanges"));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isHidden());

    // Written, the page shows the meter's values again, the read-back's included.
    prompt.answer(A::Yes, kSendQuestion);
    Click("ButtonSetBaseSettings");
    // The write combines both sources: 1234 as 04,D2 from the user and 90 as 00,5A from the
    // answer. The zeros after them are also from the answer, which replaced the values of
    // FillGeneral.
    EXPECT_TRUE(form->PageQueue.contains(
        QStringLiteral("01,10,08,06,00,09,12,04,D2,00,5A,00,00,00,00,00,00,00,00,00,00,00,00,00,00")));
    EXPECT_TRUE(notice->isHidden());
    readBack[6] = 1200;
    // After the write the entry no longer counts as unsent, so a new answer may replace it: 1200
    // is shown.
    form->F03Response(0x0800, readBack);
    EXPECT_EQ(Edit("EditEnergyPulseConst")->text(), QStringLiteral("1200"));

    // Leaving the page and coming back shows the model, whatever was typed.
    Edit("EditEnergyPulseConst")->setText(QStringLiteral("777"));
    Show<TFrameSv680_PulseInputSettings>(F::PagePulseInput);
    Show<TFrameSv680_BaseSetting>(F::PageGeneralSettings);
    EXPECT_EQ(Edit("EditEnergyPulseConst")->text(), QStringLiteral("1200"));
    // The label may be absent on a freshly shown page, and that counts as no notice just like a
    // hidden one.
    EXPECT_TRUE(Control<QLabel>(QStringLiteral("LabelUnsentChanges")) == nullptr
                || Control<QLabel>(QStringLiteral("LabelUnsentChanges"))->isHidden());
}

TEST_F(Selvar680SettingsPagesTest, UntouchedControlsWriteBackWhatTheMeterReported)
{
    // Each row reports a value that its control cannot represent. Pressing the button without
    // editing must return the reported word, not the nearest item or the shortened text: the
    // password edit shows 1234, but 12345 goes back as 30,39.
    const struct {
        int offset;         // in the general block 0x0800
        uint16_t word;      // as the meter reports it
        const char* name;   // the control showing it
        const char* shown;  // what the control shows
        const char* write;  // the write carrying it back, unchanged
    } cases[] = {
        // A parity no item names.
        {1, 7, "ComboParity1", "(as read: 7)", "01,10,08,00,00,05,0A,00,05,00,07,00,00,96,00,25,80"},
        // A baud rate none of the items is.
        {3, 57600, "ComboDevBaud1", "(as read: 57600)", "01,10,08,00,00,05,0A,00,05,00,00,00,00,E1,00,25,80"},
        // A password longer than the edit takes.
        {5, 12345, "EditPassword", "1234", "01,10,08,05,00,01,02,30,39"},
        // A pulse source past the list.
        {8, 40, "ComboDO1PulseUser", "(as read: 40)",
         "01,10,08,06,00,09,12,03,E8,00,50,00,28,00,00,00,00,00,00,00,00,00,00,00,00"},
        // A sync source below the list's first register (its items stand for 1..8), and past it.
        {13, 0, "DI_Syn_Sourse", "(as read: 0)",
         "01,10,08,06,00,09,12,03,E8,00,50,00,00,00,00,00,00,00,00,00,00,00,00,00,00"},
        {13, 12, "DI_Syn_Sourse", "(as read: 12)",
         "01,10,08,06,00,09,12,03,E8,00,50,00,00,00,00,00,00,00,00,00,00,00,0C,00,00"},
    };
    for (const auto& c : cases) {
        // Names the control in failure messages, as the same checks run for every row.
        SCOPED_TRACE(c.name);
        Make(1);
        FillGeneral(form->Settings);  // the registers past the general block
        Show<TFrameSv680_BaseSetting>(F::PageGeneralSettings);
        QList<uint16_t> block = GeneralBlock();
        if (c.offset == 3)
            block[4] = 9600;
        block[c.offset] = c.word;
        form->F03Response(0x0800, block);
        QWidget* control = Control<QWidget>(QLatin1String(c.name));
        ASSERT_NE(control, nullptr);
        // A control that is not a combo box is taken for a line edit without a check. A row with
        // another kind of widget needs its own branch here.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            EXPECT_EQ(combo->currentText(), QLatin1String(c.shown));
        else
            EXPECT_EQ(static_cast<QLineEdit*>(control)->text(), QLatin1String(c.shown));
        form->PageQueue.clear();
        prompt.answer(A::Yes, kSendQuestion);
        Click("ButtonSetBaseSettings");
        // Searched for anywhere in the queue, because the button queues several writes and the
        // rows concern different ones.
        EXPECT_TRUE(form->PageQueue.contains(QLatin1String(c.write))) << form->PageQueue.join(u' ').toStdString();
    }
}

TEST_F(Selvar680SettingsPagesTest, AdvancedOptionsKeepTheEditsNotYetApplied)
{
    Make(1);
    form->Settings.PulseInputNames[0] = QStringLiteral("Water");
    Show<TFrameSv680_PulseInputSettings>(F::PagePulseInput);
    Edit("EditDI1")->setText(QStringLiteral("Gas"));
    Edit("EditDI2_Ratio")->setText(QStringLiteral("2.5"));
    Combo("ComboBoxDI3")->setCurrentIndex(1);
    const QString category = Combo("ComboBoxDI3")->currentText();
    // Stands in for running the dialog, which would otherwise wait for a user, and reports it as
    // accepted. The hook lies outside the fixture, so it is reset after the click to keep it from
    // later tests.
    PageDialogRunner = [](QDialog&) { return int(QDialog::Accepted); };
    Click("ButtonAdvanced");
    PageDialogRunner = nullptr;
    EXPECT_EQ(Edit("EditDI1")->text(), QStringLiteral("Gas"));
    EXPECT_EQ(Edit("EditDI2_Ratio")->text(), QStringLiteral("2.5"));
    EXPECT_EQ(Combo("ComboBoxDI3")->currentText(), category);
    // The typed name is still only in the edit; the model changes with ButtonUpdate, not with the
    // options dialog.
    EXPECT_EQ(form->Settings.PulseInputNames[0], QStringLiteral("Water"));
}

// --- Net Module ---------------------------------------------------------------------------------

TEST_F(Selvar680SettingsPagesTest, NetModulePageWritesAddressesAndAsksForTheRestart)
{
    Make(1);
    TSelvar680Settings& s = form->Settings;
    s.NetDhcp = true;
    for (QString& ip : s.NetIpTexts)
        ip = QStringLiteral("  0.  0.  0.  0");
    s.NetModbusPortText = QStringLiteral("502");
    s.NetWebPortText = QStringLiteral("80");
    s.NetMacText = QStringLiteral("00-1A-2B-3C-4D-5E");
    auto* page = Show<TFrameSv680_NetModuleSettings>(F::PageNetModule);
    EXPECT_FALSE(Edit("MaskEditIP")->isEnabled());
    EXPECT_TRUE(Sv680PaintedButtonFace(Edit("MaskEditIP")));
    EXPECT_EQ(Text("LabelMACAddrCaption"), QStringLiteral("00-1A-2B-3C-4D-5E"));
    EXPECT_FALSE(page->Controls.Group(QStringLiteral("GroupBoxWiFi"))->isVisibleTo(page));

    prompt.answer(A::Yes, kSendQuestion).answer(A::No, QStringLiteral("Are you sure you want to restart ZRQ-Net module?"));
    Click("ButtonUpdate");
    // With DHCP on, only the flag at 0x0102 is written and the addresses are left out. The ports
    // follow as 502 = 01,F6 and 80 = 00,50, then a read of 0D registers covers the whole block. No
    // restart command is queued after No.
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,01,02,00,01,02,00,01", "01,10,01,0D,00,02,04,01,F6,00,50",
                                            "01,03,01,02,00,0D"}));

    form->PageQueue.clear();
    Control<QRadioButton>("RadioManualIP")->click();
    EXPECT_TRUE(Edit("MaskEditIP")->isEnabled());
    Edit("MaskEditIP")->setText(QStringLiteral("192.168.1.100"));
    prompt.answer(A::Yes, kSendQuestion).answer(A::Yes, QStringLiteral("Are you sure you want to restart ZRQ-Net module?"));
    Click("ButtonUpdate");
    EXPECT_EQ(form->Settings.NetIpTexts[0], QStringLiteral("192.168.  1.100"));
    ASSERT_EQ(form->PageQueue.size(), 4);
    EXPECT_TRUE(form->PageQueue[0].startsWith(QStringLiteral("01,10,01,02,00,0B,16,00,00,C0,A8,01,64,00,00")));
    // The restart comes last in the queue, after the new settings have been written.
    EXPECT_EQ(form->PageQueue[3], QStringLiteral("01,10,00,FF,00,01,02,00,01"));

    form->PageQueue.clear();
    prompt.answer(A::Yes);
    Click("ButtonResetInitiallization");
    // The reset uses the same register as the restart, with 2 in place of 1, and then reads the
    // block again.
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,00,FF,00,01,02,00,02", "01,03,01,02,00,0D"}));
}

TEST_F(Selvar680SettingsPagesTest, NetModule2PageWritesTextsAndMailContents)
{
    Make(1);
    form->FirmwareVersion = QStringLiteral("2.10");
    form->Settings.MailIntervalText = QStringLiteral("60");
    form->Settings.NetPassword = QStringLiteral("secret");
    Show<TFrameSv680_NetModuleSettings2>(F::PageNetModule2);
    EXPECT_EQ(Edit("EditPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit("EditSMTPUserPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit("EditSMTPUserPassword")->toolTip(), QStringLiteral("At most 12 chars (ASCII)"));
    // Hidden at firmware 2.10, which is why the version is set before the page is shown.
    EXPECT_FALSE(Check("CheckTOUCurrMonth")->isVisibleTo(Frame()->Page()));
    Edit("EditDeviceDescription")->setText(QStringLiteral("AB"));
    Check("CheckRealTimeMetering")->setChecked(true);
    Check("CheckSOEEvent")->setChecked(true);
    prompt.answer(A::Yes, kSendQuestion).answer(A::No);
    Click("ButtonUpdate");
    ASSERT_EQ(form->PageQueue.size(), 8);
    // The description has a fixed length of 0F registers, 30 bytes, with zeros after the text
    // "AB".
    EXPECT_TRUE(form->PageQueue[0].startsWith(QStringLiteral("01,10,02,00,00,0F,1E,41,42,00,00")));
    EXPECT_TRUE(form->PageQueue[6].startsWith(QStringLiteral("01,10,02,61,00,3F,7E")));
    // The block ends with the mail interval 60 as 00,3C and a register of content bits. The two
    // ticked boxes give 0x8002, that is bits 15 and 1.
    EXPECT_TRUE(form->PageQueue[6].endsWith(QStringLiteral("00,3C,80,02"))) << form->PageQueue[6].toStdString();
}

}  // namespace
