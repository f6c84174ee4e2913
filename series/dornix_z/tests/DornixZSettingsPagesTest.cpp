/*
 * Drives the settings pages 43 to 50 through their real controls and checks the Modbus frames that
 * end up in the form's page queue. A typical test feeds meter replies, shows a page, edits
 * controls, scripts the answers to the prompts and clicks the page's update button. The click
 * copies the page into the settings model, and an accepted entry queues write frames followed by
 * reads of the same group. The tests share the fixture's form, prompt and connection, so answers
 * must be scripted before the click that raises the prompt, and the queue is cleared wherever a
 * later check counts from empty.
 */
#include "DornixZPageFixture.h"

#include "foundation/glbMain.h"
#include "series/dornix_z/frmQZ_AlarmSettings.h"
#include "series/dornix_z/frmQZ_ChangePassword.h"
#include "series/dornix_z/frmQZ_SettingsPage.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ArrowClick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using F = TFormDornixZForm;
using Answer = UserPrompt::Answer;

// Scripted together with Yes or No before an update click; a refusal message, where one is
// expected, is scripted as a second answer after it.
const QString kSendQuestion = QStringLiteral("Are you sure you want to send these parameters to the device?");

QString UpdateButtonOf(int pageId)
{
    // Built once and shared by the tests. An id outside 43 to 50 gives an empty name, so callers
    // pass only the ids of pages that have an update button.
    static const QHash<int, QString> names = {
        {43, "ButtonSetBaseSettings"},   {44, "ButtonSetOutputSettings"}, {45, "ButtonSetDemandSettings"},
        {46, "ButtonSetEnergySettings"}, {47, "ButtonSetTimeEnergyZone"}, {48, "ButtonSetAlarmSettings"},
        {49, "ButtonSetVEligibilitySettings"}, {50, "ButtonSetOtherSettings"},
    };
    return names.value(pageId);
}

// Lookups go through the page currently shown, so a test must call Show before it uses Control or
// ClickUpdate, and a pointer taken from one page must not be used after another has replaced it.
class DornixZSettingsPagesTest : public ZPageFixture {
protected:
    // Searches the current page and its nested children for an object of exactly this name whose
    // class is T or derives from it. The result is null when the name or the type does not match,
    // and most callers use it unchecked, so a control renamed on the form crashes the test rather
    // than failing an expectation.
    template <class T>
    T* Control(const char* name) const
    {
        return Frame()->CurrentPage->findChild<T*>(QString::fromLatin1(name));
    }
    // The click runs its slots before it returns, so the confirmation and any refusal are answered
    // inside this call. The temporary byte array behind constData() lives until the end of the
    // full expression, which covers the lookup.
    void ClickUpdate(int pageId)
    {
        Control<QPushButton>(UpdateButtonOf(pageId).toLatin1().constData())->click();
    }
};

// Round trip per settings group: reply the meter's words, let the page show them, empty the model,
// send, and compare each written register with the word first replied. A control that shows a
// value but does not hand it back makes its register differ.
TEST_F(DornixZSettingsPagesTest, EachPageShowsTheMetersWordsAndWritesThemBackFromItsControls)
{
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups()) {
        SCOPED_TRACE(group.Caption.toStdString());
        Show(group.PageId);
        // Maps register number to word for the registers this test knows a value for; the read
        // blocks may cover more than these.
        const QMap<quint16, quint16> meter = ZMeterWords(group);
        for (const ZSettingsBlock& block : group.Reads) {
            // A register missing from the map is replied as 0, because QMap::value returns a
            // default value, so each block still has its full length.
            QList<quint16> words;
            for (int r = block.Start; r < block.Start + block.Count; ++r)
                words << meter.value(quint16(r));
            Reply(block.Start, words);
        }
        // Only the page holds the values now: what is written comes from its controls.
        form->Settings = DornixZSettings();
        prompt.answer(Answer::Yes, kSendQuestion);
        ClickUpdate(group.PageId);
        // The queue holds the writes first and then the reads that fetch the group again, which is
        // why the loop below takes only the first Writes.size() entries.
        ASSERT_EQ(form->PageQueue.size(), group.Writes.size() + group.Reads.size());
        int checked = 0;
        for (int i = 0; i < group.Writes.size(); ++i) {
            const quint16 start = ZStartOf(form->PageQueue[i]);
            const QList<quint16> written = ZWrittenWords(form->PageQueue[i]);
            for (int r = 0; r < written.size(); ++r) {
                // A written register with no known meter word has nothing to be compared with. It
                // is passed over here and not counted.
                if (!meter.contains(quint16(start + r)))
                    continue;
                EXPECT_EQ(written[r], meter.value(quint16(start + r))) << "register " << std::hex << start + r;
                ++checked;
            }
        }
        // Closes the gap the skip above leaves: if the writes missed one of the meter's registers,
        // no comparison would fail, but the count would come out short.
        EXPECT_EQ(checked, meter.size());
        // The size check counts the whole queue, so frames left from this group would be added to
        // the next one's.
        form->PageQueue.clear();
    }
}

// No reply comes before the pages are shown. The text edits checked here start empty and the baud
// list has no selection, while the other lists start on a real choice such as 3LN, Jan or Sharp.
// Tests that send without reading first therefore have to fill in the days, targets and delays
// themselves.
TEST_F(DornixZSettingsPagesTest, PagesOfAGroupNeverReadShowTheInitialValues)
{
    Show(43);
    EXPECT_EQ(Control<QLineEdit>("EditDevAddr")->text(), QString());
    EXPECT_EQ(Control<QComboBox>("ComboDevBaud")->currentIndex(), -1);
    EXPECT_EQ(Control<QComboBox>("ComboVWire")->currentText(), QStringLiteral("3LN"));
    EXPECT_TRUE(Control<QRadioButton>("RadioGroupIaDirection0")->isChecked());
    Show(44);
    EXPECT_TRUE(Control<QRadioButton>("RadioButtonRO1Output0")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>("RadioGroupDOWorkings0")->isChecked());
    Show(47);
    EXPECT_EQ(Control<QComboBox>("ComboTimeEnergyZone3Begin_M")->currentText(), QStringLiteral("Jan"));
    EXPECT_EQ(Control<QLineEdit>("EditTimeEnergyZone3End_D")->text(), QString());
    EXPECT_EQ(Control<QTimeEdit>("TimePickerTimeEnergyZone4Per8End")->time(), QTime(0, 0));
    EXPECT_EQ(Control<QComboBox>("ComboTimeEnergyZone2Per5Charge")->currentText(), QStringLiteral("Sharp"));
    EXPECT_FALSE(Control<QCheckBox>("CheckEnabledTimeEnergyZone1Per1")->isChecked());
    // Each day edit has its own up-down: 7 and 9 for schedule 1 .. 19 and 21 for schedule 4.
    for (const char* upDown : {"UpDown7", "UpDown9", "UpDown11", "UpDown13", "UpDown15", "UpDown17", "UpDown19",
                               "UpDown21"})
        EXPECT_EQ(Frame()->CurrentPage->findChildren<QWidget*>(upDown).size(), 1) << upDown;
    Show(48);
    EXPECT_EQ(Control<QComboBox>("ComboAlarmVar16")->currentText(), QStringLiteral("Frequency (Hz)"));
    EXPECT_EQ(Control<QComboBox>("ComboAlarmCondition16")->currentText(), QStringLiteral("  >"));
    EXPECT_EQ(Control<QLineEdit>("EditAlarmTarget1")->text(), QString());
    EXPECT_FALSE(Control<QCheckBox>("CheckEnabledAlarm15And16")->isChecked());
    // A date never read shows as 2000-01-01 and stays none.
    Show(49);
    EXPECT_EQ(Control<QDateEdit>("DatePickerVEligibilityFreezeMode1")->date(), QDate(2000, 1, 1));
    EXPECT_FALSE(form->Settings.Date("VoltageEligibilityClearAssignedDate").isValid());
}

TEST_F(DornixZSettingsPagesTest, AnEntryTheWriterRefusesQueuesNothingAndKeepsWhatWasTyped)
{
    // The second argument is the device address: the model must still hold this 17 after the entry
    // 0 is refused.
    Reply(0x1000, ZGeneralBlock(42, 17, 0, 1000, 1000, 5));
    Show(43);
    Control<QLineEdit>("EditDevAddr")->setText(QStringLiteral("0"));
    // Two prompts come from one click, in this order: the confirmation, then the refusal. The
    // entry is judged only after the user has said Yes.
    prompt.answer(Answer::Yes, kSendQuestion);
    prompt.answer(Answer::Ok, QStringLiteral("Invalid device address for Communication, Address"));
    ClickUpdate(43);
    EXPECT_TRUE(form->PageQueue.isEmpty());
    // The page keeps what was typed; the model gives back what it held, for no export or later
    // write to take the refused entry for the meter's.
    EXPECT_EQ(Control<QLineEdit>("EditDevAddr")->text(), QStringLiteral("0"));
    EXPECT_EQ(form->Settings.Text("Address"), QStringLiteral("17"));

    // A baud rate the list does not have shows as read and goes back as read.
    form->Settings.SetText("Baudrate", "1234");
    // Copies the whole model to the page, so the refused 0 in the address edit is replaced too.
    // That is why the new address is typed after this call and not before it.
    Frame()->ModelToPage();
    EXPECT_EQ(Control<QComboBox>("ComboDevBaud")->currentText(), QStringLiteral("(as read: 1234)"));
    Control<QLineEdit>("EditDevAddr")->setText(QStringLiteral("5"));
    prompt.answer(Answer::Yes, kSendQuestion);
    ClickUpdate(43);
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Confirm"));
    ASSERT_FALSE(form->PageQueue.isEmpty());
    EXPECT_EQ(form->Settings.Text("Baudrate"), QStringLiteral("1234"));
    EXPECT_EQ(form->Settings.Text("Address"), QStringLiteral("5"));
    form->PageQueue.clear();

    // Answering No must leave the model alone: the edit holds 6, yet the address stays at the 5 of
    // the last accepted send.
    prompt.answer(Answer::No, kSendQuestion);
    Control<QLineEdit>("EditDevAddr")->setText(QStringLiteral("6"));
    ClickUpdate(43);
    EXPECT_EQ(form->Settings.Text("Address"), QStringLiteral("5"));
}

// On a direct connection the password is an edit on page 43; on a network connection a button
// opens the dialog instead. The first half checks that switch in both directions, the second
// drives the dialog through its refusals to an accepted change.
TEST_F(DornixZSettingsPagesTest, ThePasswordChangesThroughTheDialogOnANetworkOnly)
{
    Show(43);
    QWidget* page = Frame()->CurrentPage;
    EXPECT_TRUE(Control<QLineEdit>("EditPassword")->isVisibleTo(page));
    EXPECT_FALSE(Control<QPushButton>("ButtonChangePassword")->isVisibleTo(page));

    // The connection turned into a network one while the page is shown: the connection manager
    // has the frame adapt the page shown, and the page follows, then follows back.
    for (bool network : {true, false}) {
        connection->IsNetwork = network;
        Frame()->PageCreated();
        EXPECT_EQ(Control<QLineEdit>("EditPassword")->isVisibleTo(page), !network);
        EXPECT_EQ(Control<QLabel>("Label_EditPassword")->isVisibleTo(page), !network);
        EXPECT_EQ(Control<QPushButton>("ButtonChangePassword")->isVisibleTo(page), network);
    }

    Make(4, true);
    Show(43);
    // Taken again because the earlier pointer belongs to the page shown before Make.
    page = Frame()->CurrentPage;
    EXPECT_FALSE(Control<QLineEdit>("EditPassword")->isVisibleTo(page));
    EXPECT_TRUE(Control<QPushButton>("ButtonChangePassword")->isVisibleTo(page));

    form->MeterPassword = QStringLiteral("0042");
    form->PasswordAccepted = true;
    TFormQZChangePassword dialog(form.get(), page);
    // Each row breaks one rule only. In the first the two new entries agree, so the old password
    // alone is at fault; it also shows that passwords are compared as text, since 42 is refused
    // where the meter holds 0042. In the second the old password is right and the repeat differs.
    const struct {
        const char* old;
        const char* fresh;
        const char* repeat;
        const char* refusal;
    } refused[] = {{"42", "1234", "1234", "Old password is incorrect"},
                   {"0042", "1234", "1235", "The new password entered twice is inconsistent"}};
    for (const auto& row : refused) {
        dialog.EditOldPassword->setText(row.old);
        dialog.EditNewPassword->setText(row.fresh);
        dialog.EditRepeatPassword->setText(row.repeat);
        prompt.answer(Answer::Ok, QString::fromLatin1(row.refusal));
        dialog.ButtonOKClick();
        EXPECT_TRUE(form->PageQueue.isEmpty());
        EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Confirm"));
        // A QDialog's result starts as Rejected, so this value shows that the refusal did not
        // accept the dialog.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << "a refusal keeps the dialog open";
    }
    dialog.EditOldPassword->setText("0042");
    // The two entries agree and the old password is right, so what gets refused is the entry
    // itself: empty, signed, or holding a letter.
    for (const char* entry : {"", "-5", "+5", "12a"}) {
        SCOPED_TRACE(entry);
        dialog.EditNewPassword->setText(entry);
        dialog.EditRepeatPassword->setText(entry);
        prompt.answer(Answer::Ok);
        dialog.ButtonOKClick();
        // Every string contains the empty one, so the test on *entry exempts the empty entry,
        // which would otherwise fail here.
        EXPECT_FALSE(prompt.records().last().text.contains(QLatin1String(entry)) && *entry)
            << "the entry is never echoed";
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }

    // The general block not read yet: no entry is judged; the block is read and the dialog,
    // still open, says it waits for the meter's password.
    {
        // An empty MeterPassword stands for one not read yet. The old password is left blank on
        // purpose: the dialog must ask for the read instead of calling the blank entry incorrect.
        form->MeterPassword.clear();
        TFormQZChangePassword unread(form.get(), page);
        unread.EditNewPassword->setText("1234");
        unread.EditRepeatPassword->setText("1234");
        prompt.answer(Answer::Ok, TFormDeviceLogic::NotReportedText(TFormDeviceLogic::PasswordWaitedFor(), true));
        unread.ButtonOKClick();
        EXPECT_EQ(prompt.records().last().caption, unread.windowTitle());
        EXPECT_EQ(unread.result(), QDialog::Rejected) << "the dialog waits open";
        EXPECT_EQ(form->PageQueue, QStringList{TFormDornixZForm::GeneralSettingsRead});
        form->PageQueue.clear();
        // Put back for the outer dialog, whose old password edit still holds 0042 for the accepted
        // change below.
        form->MeterPassword = QStringLiteral("0042");
    }

    // A leftover address unlike the device's own. After the accepted change it must equal
    // DeviceAddress, so that a password change does not carry an address change along with it.
    form->NewAddress = 99;
    dialog.EditNewPassword->setText("1234");
    dialog.EditRepeatPassword->setText("1234");
    dialog.ButtonOKClick();
    // The write (function 10 hex) puts one register at 0x1000, two bytes, 04D2 hex = 1234, the new
    // password. The read (function 03) then fetches 13 hex = 19 registers from the same start.
    EXPECT_EQ(form->PageQueue, QStringList({"00,10,10,00,00,01,02,04,D2", "00,03,10,00,00,13"}));
    EXPECT_EQ(form->NewAddress, form->DeviceAddress);
    // The acceptance given for the old password does not outlast the change.
    EXPECT_FALSE(form->PasswordAccepted);
}

// Visibility is asked relative to the frame with isVisibleTo, which does not need the window to be
// on screen. Model 3 lacks the energy groups but has the trend and waveform ones, so the columns
// cannot be folded into one flag.
TEST_F(DornixZSettingsPagesTest, ControlsHiddenByModel)
{
    const struct {
        int model;
        bool energyTOU;
        bool trend;
        bool waveform;
    } rows[] = {{1, true, true, true}, {2, false, false, false}, {3, false, true, true}, {4, true, true, true}};
    for (const auto& row : rows) {
        Make(row.model);
        auto* energy = Show<TFrameQZ_EnergySettings>(46);
        for (QGroupBox* box : {energy->GroupBoxEnergyFreezeMode, energy->GroupBoxTimeEnergy,
                               energy->GroupBoxTimeEnergyZone})
            EXPECT_EQ(box->isVisibleTo(energy), row.energyTOU) << row.model;
        EXPECT_TRUE(Control<QPushButton>("ButtonRTEnergyClear")->isVisibleTo(energy));
        // Must come before the two Show calls below, which would ask for pages this model does not
        // have.
        if (row.model == 1)
            continue;  // no Alarm and no Other page
        auto* other = Show<TFrameQZ_OtherSettings>(50);
        EXPECT_EQ(other->GroupBoxTrend->isVisibleTo(other), row.trend) << row.model;
        auto* alarm = Show<TFrameQZ_AlarmSettings>(48);
        EXPECT_EQ(alarm->PanelAlarmSetWave1->isVisibleTo(alarm), row.waveform) << row.model;
        EXPECT_EQ(alarm->PanelAlarmSetWave2->isVisibleTo(alarm), row.waveform) << row.model;
    }
}

// The target 23 is typed while a voltage is selected, then the parameter is switched to a current.
// The text must stay, and the word sent must follow the unit of the parameter selected at the time
// of sending.
TEST_F(DornixZSettingsPagesTest, AlarmRulesTakeTheParameterSelectedWhenSent)
{
    // The position in this list is the parameter number sent to the meter, so inserting or
    // reordering an item would change the meaning of the rules; the sample below pins positions
    // from the first, 0, to the last, 246.
    const QStringList& items = TFrameQZ_AlarmSettings::ParameterItems();
    ASSERT_EQ(items.size(), 247);
    const struct {
        int type;
        const char* item;
    } names[] = {{0, "Frequency (Hz)"},       {8, "Volts LL Average (V)"}, {26, "Pwr Factor A"},
                 {32, "Load Type (Integer)"}, {41, "2nd Harmonic V A (%)"}, {73, "Crest Factor V A"},
                 {74, "THFF V A"},            {142, "THFF V C"},           {175, "K Factor I A"},       {242, "Pred. Del. Watt Total (kW)"}, {246, "Pred. VA Total (kVA)"}};
    for (const auto& n : names)
        EXPECT_EQ(items[n.type], QString::fromLatin1(n.item)) << n.type;

    Show(48);
    EXPECT_EQ(Control<QComboBox>("ComboAlarmVar7")->count(), 247);
    Control<QComboBox>("ComboAlarmVar1")->setCurrentIndex(1);  // Volts AN
    Control<QLineEdit>("EditAlarmTarget1")->setText(QStringLiteral("23"));
    Control<QComboBox>("ComboAlarmVar1")->setCurrentIndex(9);  // I A: the text is read as amperes
    EXPECT_EQ(Control<QLineEdit>("EditAlarmTarget1")->text(), QStringLiteral("23"));
    Control<QLineEdit>("EditAlarmDelay1")->setText(QStringLiteral("20"));
    Control<QComboBox>("ComboAlarmCondition1")->setCurrentIndex(2);
    Control<QCheckBox>("CheckEnabledAlarmCh16")->setChecked(true);
    Control<QCheckBox>("CheckEnabledAlarm3And4")->setChecked(true);
    Control<QComboBox>("ComboDI2Wave")->setCurrentIndex(3);
    // The group was never read, so its edits start empty. This gives each of the 16 rules a number
    // and repeats rule 1's own target and delay.
    for (int k = 1; k <= 16; ++k)
        Control<QLineEdit>(QStringLiteral("EditAlarmTarget%1").arg(k).toLatin1())->setText(k == 1 ? "23" : "0");
    for (int k = 1; k <= 16; ++k)
        Control<QLineEdit>(QStringLiteral("EditAlarmDelay%1").arg(k).toLatin1())->setText(k == 1 ? "20" : "0");
    prompt.answer(Answer::Yes, kSendQuestion);
    ClickUpdate(48);
    ASSERT_EQ(form->PageQueue.size(), 9);
    // One register, 0x1025, takes the waveform choices packed together: choice 3 for DI2 sits two
    // bits up, 3 * 4 = 12 = 0C hex.
    EXPECT_EQ(form->PageQueue[1], QStringLiteral("00,10,10,25,00,01,02,00,0C"));
    const QList<quint16> rules = ZWrittenWords(form->PageQueue[2]);
    // The first five words are rule 1. It starts with the parameter's list position, 9, and its
    // third word is the target in thousandths: 23 A goes as 23000.
    EXPECT_EQ(rules.mid(0, 5), QList<quint16>({9, 3, 23000, 2, 0}));
    const QList<quint16> masks = ZWrittenWords(form->PageQueue[3]);
    // Channel n is bit n - 1, so channel 16 alone gives 0x8000.
    EXPECT_EQ(masks[0], 0x8000);
    // The pairs have a mask of their own, one bit each: 1 and 2 is bit 0, 3 and 4 is bit 1, hence
    // 2.
    EXPECT_EQ(masks[5], 0x0002);
}

// A setpoint or limit the ratios scale shows the text its file holds, the one that goes back as the
// meter's word (1000.2 V at a PT ratio of 3, whose digits "1000" go as 999.9 V): shown and typed
// back, it goes as the meter's word.
TEST_F(DornixZSettingsPagesTest, AScaledValueShowsTheTextThatGoesBackAsTheMetersWord)
{
    PinnedLocale locale;
    // Voltage words count tenths of a volt before the PT ratio of 3: 3334 is 333.4 V, shown as
    // 1000.2, and 3000 shows as 900.0. Current words count thousandths of an ampere before the CT
    // ratio of 30: 3334 is 3.334 A, shown as 100.02, and 3333 shows as 99.99.
    const struct {
        int pageId;
        ZSettingsGroup group;
        quint16 reg;
        quint16 word;
        const char* control;
        const char* shows;
    } rows[] = {
        {49, ZSettingsGroup::VoltageEligibility, 0x32A8, 3334, "EditVaLimitAbove", "1000.2"},
        {49, ZSettingsGroup::VoltageEligibility, 0x32A9, 3000, "EditVaLimitBelow", "900.0"},
        {48, ZSettingsGroup::Alarm, 0x14F2, 3334, "EditAlarmTarget1", "100.02"},  // I A at CT 150/5
        {48, ZSettingsGroup::Alarm, 0x14F7, 3333, "EditAlarmTarget2", "99.99"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        Make(4);
        // The identity and the ratios are replied before the group's own words, so the scale is
        // known when the page shows them.
        Reply(0x0400, ZIdentityBlock("BDZ5"));                   // a meter of 5 A secondaries
        Reply(0x1000, ZGeneralBlock(1, 3, 0, 3000, 1000, 150));  // PT 300/100, CT 150/5
        const ZSettingsGroupInfo& group = DornixZSettings::Group(row.group);
        QMap<quint16, quint16> meter = ZMeterWords(group);
        // Rules are five words apart, so rule 2 starts at 0x14F5, and the targets in the table,
        // 0x14F2 and 0x14F7, are the third word of each. For the voltage rows these entries are
        // not looked up unless a read block covers them.
        meter[0x14F0] = meter[0x14F5] = 9;  // rules 1 and 2 on I A
        meter[row.reg] = row.word;
        for (const ZSettingsBlock& block : group.Reads) {
            QList<quint16> words;
            for (int r = block.Start; r < block.Start + block.Count; ++r)
                words << meter.value(quint16(r));
            Reply(block.Start, words);
        }
        Show(row.pageId);
        QLineEdit* edit = Control<QLineEdit>(row.control);
        EXPECT_EQ(edit->text(), QLatin1String(row.shows));
        // QLineEdit emits no textChanged when the same text is set again, so the edit is emptied
        // first to make the retyping a real change.
        edit->setText(QString());
        edit->setText(QLatin1String(row.shows));
        prompt.answer(Answer::Yes, kSendQuestion);
        ClickUpdate(row.pageId);
        EXPECT_EQ(ZSentWordAt(form->PageQueue, row.reg), row.word);
    }
}

// Sends four seasons with a few distinctive values, checks where they land, then spoils one day at
// a time. A single bad day must hold back all the seasons and leave the model with the days last
// accepted.
TEST_F(DornixZSettingsPagesTest, SchedulesAreSentAsEnteredAndARefusedDaySendsNoSeason)
{
    Show(47);
    Control<QCheckBox>("CheckEnabledTimeEnergyZone2")->setChecked(true);
    Control<QComboBox>("ComboTimeEnergyZone2Begin_M")->setCurrentIndex(10);  // Nov
    Control<QComboBox>("ComboTimeEnergyZone2End_M")->setCurrentIndex(1);     // Feb
    Control<QTimeEdit>("TimePickerTimeEnergyZone2Per8End")->setTime(QTime(23, 59, 58));
    Control<QComboBox>("ComboTimeEnergyZone2Per8Charge")->setCurrentIndex(3);
    // Day edits of seasons never read are empty, so each gets a valid day first; the two end days
    // that matter are then overwritten.
    for (int n = 1; n <= 4; ++n)
        for (const char* end : {"Begin", "End"})
            Control<QLineEdit>(QStringLiteral("EditTimeEnergyZone%1%2_D").arg(n).arg(end).toLatin1())
                ->setText(QStringLiteral("1"));
    // February 29 passes, while the loop further down shows that 30 does not: a day is accepted if
    // its month has it in some year.
    Control<QLineEdit>("EditTimeEnergyZone2End_D")->setText(QStringLiteral("29"));
    Control<QLineEdit>("EditTimeEnergyZone3End_D")->setText(QStringLiteral("31"));
    prompt.answer(Answer::Yes, kSendQuestion);
    ClickUpdate(47);
    ASSERT_EQ(form->PageQueue.size(), 8);
    const QList<quint16> season2 = ZWrittenWords(form->PageQueue[1]);
    // Season n is write n - 1. The month is sent as list position plus one, so November, position
    // 10, goes as 11, and the season may run over the year's end, here from November 1 to February
    // 29.
    EXPECT_EQ(season2.mid(0, 8), QList<quint16>({1, 11, 1, 0, 0, 0, 2, 29}));
    // A season is 11 words followed by 8 periods of 8 words, 75 in all, so period 8 starts at 11 +
    // 7 * 8 = 67. Its end time fills three words, 23, 59 and 58, and its charge is the last word.
    EXPECT_EQ(season2.mid(67, 8), QList<quint16>({0, 0, 0, 0, 23, 59, 58, 3}));
    EXPECT_EQ(ZWrittenWords(form->PageQueue[2])[7], 31);

    // A day its month never has is refused naming it, and no season goes.
    for (const auto& [edit, text, field] : {std::tuple{"EditTimeEnergyZone2End_D", "30", "TOU Schedule #2, End Time, Day"},
                                            std::tuple{"EditTimeEnergyZone3End_D", "32", "TOU Schedule #3, End Time, Day"}}) {
        SCOPED_TRACE(edit);
        form->PageQueue.clear();
        // Kept and put back at the end of the round, so that the next round has only its own bad
        // day to be refused for.
        const QString before = Control<QLineEdit>(edit)->text();
        Control<QLineEdit>(edit)->setText(QLatin1String(text));
        prompt.answer(Answer::Yes, kSendQuestion);
        prompt.answer(Answer::Ok);
        ClickUpdate(47);
        EXPECT_TRUE(form->PageQueue.isEmpty());
        ASSERT_FALSE(prompt.records().isEmpty());
        EXPECT_TRUE(prompt.records().last().text.startsWith(QLatin1String(field) + QStringLiteral(": \"") + QLatin1String(text)
                                                            + QStringLiteral("\" is not a day of the year")))
            << prompt.records().last().text.toStdString();
        Control<QLineEdit>(edit)->setText(before);
    }
    // Although 30 and 32 were typed and sent for, the model still holds the days accepted before.
    EXPECT_EQ(form->Settings.Text("TOUSeason2ToDay"), QStringLiteral("29"));
    EXPECT_EQ(form->Settings.Text("TOUSeason3ToDay"), QStringLiteral("31"));

    form->PageQueue.clear();
    // Text that is not a number is refused in the same way, and the model keeps the 1 entered
    // earlier.
    Control<QLineEdit>("EditTimeEnergyZone4Begin_D")->setText(QStringLiteral("x"));
    prompt.answer(Answer::Yes, kSendQuestion);
    prompt.answer(Answer::Ok);
    ClickUpdate(47);
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(form->Settings.Text("TOUSeason4FromDay"), QStringLiteral("1"));

    // A schedule reply refreshes the controls, but not the one being edited.
    Control<QLineEdit>("EditTimeEnergyZone1Begin_D")->setText(QStringLiteral("9"));
    Reply(0x111C, QList<quint16>(75, 0));
    EXPECT_EQ(Control<QLineEdit>("EditTimeEnergyZone1Begin_D")->text(), QStringLiteral("9"));
}

// A season the meter holds on a day its month never has goes back as it reported it.
TEST_F(DornixZSettingsPagesTest, AMetersSeasonOnADayItsMonthNeverHasGoesBackAsRead)
{
    Show(47);
    for (const ZSettingsBlock& block : DornixZSettings::Group(ZSettingsGroup::TOU).Reads) {
        QList<quint16> words(block.Count, 0);
        // The first season's block; the other blocks are replied as zeros. Words 1 and 2 are the
        // start month and day, words 6 and 7 the end month and day.
        if (block.Start == 0x1086) {
            words[1] = 4;  // from April 31
            words[2] = 31;
            words[6] = 2;  // to February 30
            words[7] = 30;
        }
        Reply(block.Start, words);
    }
    prompt.answer(Answer::Yes, kSendQuestion);
    ClickUpdate(47);
    // The same kind of day is refused when typed, so this makes sure that the send raised no error
    // for the values the meter itself reported.
    for (const auto& record : prompt.records())
        EXPECT_NE(record.caption, QStringLiteral("Error")) << record.text.toStdString();
    ASSERT_FALSE(form->PageQueue.isEmpty());
    EXPECT_EQ(ZWrittenWords(form->PageQueue[0]).mid(1, 7), QList<quint16>({4, 31, 0, 0, 0, 2, 30}));
}

// Calls the two copy directions directly, without sending, so a fault in the copying shows apart
// from one in the writing.
TEST_F(DornixZSettingsPagesTest, ModelAndPageCopyEachOtherAndTheUpDownsWrap)
{
    Show(50);
    form->Settings.SetText("TrendRecordTimeInterval", "30");
    Frame()->ModelToPage();
    EXPECT_EQ(Control<QLineEdit>("EditRecordInterval")->text(), QStringLiteral("30"));
    Control<QLineEdit>("EditRecordInterval")->setText(QStringLiteral("45"));
    Control<QRadioButton>("RadioGroupMaxMinStat1")->setChecked(true);
    Frame()->PageToModel();
    EXPECT_EQ(form->Settings.Text("TrendRecordTimeInterval"), QStringLiteral("45"));
    EXPECT_EQ(form->Settings.Int("MaxMinStatisticMode"), 1);

    Show(43);
    QLineEdit* address = Control<QLineEdit>("EditDevAddr");
    auto* arrows = Control<UpDownArrows>("UpDown2");
    ASSERT_NE(arrows, nullptr);
    // The address runs from 1 to 247 and the arrows wrap at both ends: up from 247 gives 1, down
    // from 1 gives 247, and the next step down is an ordinary one to 246.
    address->setText(QStringLiteral("247"));
    ClickArrow(arrows, 1);
    EXPECT_EQ(address->text(), QStringLiteral("1"));
    ClickArrow(arrows, -1);
    EXPECT_EQ(address->text(), QStringLiteral("247"));
    ClickArrow(arrows, -1);
    EXPECT_EQ(address->text(), QStringLiteral("246"));

    // Other pages carry no settings: nothing to copy.
    Show(0);
    Frame()->PageToModel();
    // The 45 copied from page 50 is still there, so a copy from a page without settings neither
    // fails nor blanks the model.
    EXPECT_EQ(form->Settings.Text("TrendRecordTimeInterval"), QStringLiteral("45"));
}

} // namespace
