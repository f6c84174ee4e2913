/*
 * Tests the alarm and waveform settings pages against a form without a real meter. A test makes
 * the form for a model and firmware, opens the page, and then either sets values in the settings
 * model or feeds in register blocks as if the meter had answered. It checks the controls, and for
 * the update buttons the exact query texts left in PageQueue. Make has to come before the page is
 * opened, and the answer to the confirmation has to be set before the click that asks for it.
 */
#include "DornixVIFrameFixture.h"

#include "series/dornix_vi/frmQMP_WaveSettings.h"
#include "series/dornix_vi/frmQM_AlarmSettings.h"
#include "tests/support/QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <utility>

#include <string>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

// Adds to the common fixture the opening of the alarm page and a set of rules that can be written.
class DornixVIAlarmSettingsPageTest : public DornixVIFrameFixture {
protected:
    // Gives null when the current page is of another type, which is why the tests assert the
    // result before using it.
    TFrameQM_AlarmSettings* Open()
    {
        Frame()->ShowPage(F::PageAlarmSettings);
        return qobject_cast<TFrameQM_AlarmSettings*>(Frame()->CurrentPage.data());
    }
    // Rules every writer can convert: frequency, "  >", setpoint and delay 0.
    void FillRules()
    {
        ReportRatios(*form);  // the setpoints are converted by the ratios the meter reported
        // The update writes the sixteen rules together, so one rule with a text that cannot be
        // converted would spoil tests that edit another rule.
        for (int n = 1; n <= 16; ++n) {
            const QString rule = QStringLiteral("AlarmRule%1").arg(n);
            form->Settings.SetChoice(rule + "Items", 0);
            form->Settings.SetChoice(rule + "Operator", 0);
            form->Settings.SetText(rule + "TargetValue", "0");
            form->Settings.SetText(rule + "Delay", "0");
            form->Settings.SetChoice(rule + "ToRO", 0);
        }
    }
};

TEST_F(DornixVIAlarmSettingsPageTest, ParameterListsFollowTheFirmware)
{
    const struct {
        const char* firmware;
        int items;
    } rows[] = {{"1.39", 48}, {"1.40", 51}, {"2.99", 51}, {"3.01", 80}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.firmware);
        Make(0, row.firmware);
        TFrameQM_AlarmSettings* page = Open();
        ASSERT_TRUE(page);
        for (int n : {1, 16})
            EXPECT_EQ(page->Control<QComboBox>(QStringLiteral("ComboAlarmVar%1").arg(n))->count(), row.items);
    }
    // A caption's index is the code stored in the rule, so these checks pin the codes. Code 51
    // lies just past the 51 entries of the older list (0 to 50), and 79 is the last of the 80.
    const QStringList captions = TFrameQM_AlarmSettings::ParameterCaptions(80);
    EXPECT_EQ(captions[0], "Frequency (Hz)");
    EXPECT_EQ(captions[12], "I Average (A)");
    EXPECT_EQ(captions[21], "VAR Total (kvar)");
    EXPECT_EQ(captions[29], "Pwr Factor Total");
    EXPECT_EQ(captions[32], "Load Type (Integer)");
    EXPECT_EQ(captions[36], "THD Volts Average (%)");
    EXPECT_EQ(captions[41], "AI 311 (Integer)");
    EXPECT_EQ(captions[47], "VA Demand (kVA)");
    EXPECT_EQ(captions[51], "Reverse Phase Sequence");
    EXPECT_EQ(captions[79], "DI 324");
}

// Walks one row through the three kinds of parameter: a phase sequence needs no condition or
// setpoint, an input has a fixed condition, and a measured value leaves both free.
TEST_F(DornixVIAlarmSettingsPageTest, RowHandlerFitsConditionAndSetpointToTheParameter)
{
    Make(0, "3.01");
    TFrameQM_AlarmSettings* page = Open();
    ASSERT_TRUE(page);
    auto* channel = page->Control<QComboBox>("ComboAlarmVar3");
    auto* condition = page->Control<QComboBox>("ComboAlarmCondition3");
    auto* setpoint = page->Control<QLineEdit>("EditAlarmTarget3");
    // Setpoint 12 and condition 2 differ from the values the handler sets, so the resets below can
    // be noticed.
    setpoint->setText("12");
    condition->setCurrentIndex(2);

    channel->setCurrentIndex(51);  // Reverse Phase Sequence
    // isVisibleTo and isEnabledTo judge the control relative to the page, so the result does not
    // depend on the window being on screen.
    EXPECT_FALSE(condition->isVisibleTo(page));
    EXPECT_FALSE(setpoint->isVisibleTo(page));
    EXPECT_EQ(condition->currentIndex(), 0);
    EXPECT_EQ(setpoint->text(), "0");

    channel->setCurrentIndex(60);  // DI 213
    EXPECT_EQ(channel->currentText(), "DI 213");
    EXPECT_TRUE(condition->isVisibleTo(page));
    // For an input the condition stays in view but is locked at index 1.
    EXPECT_FALSE(condition->isEnabledTo(page));
    EXPECT_EQ(condition->currentIndex(), 1);
    EXPECT_TRUE(setpoint->isVisibleTo(page));

    channel->setCurrentIndex(0);  // Frequency: free again, the condition kept
    EXPECT_TRUE(condition->isEnabledTo(page));
    EXPECT_EQ(condition->currentIndex(), 1);
}

// The block fed in holds nothing but zeros, yet the model's values are expected: its arrival makes
// the page show the model again. The second half covers codes outside the firmware's list.
TEST_F(DornixVIAlarmSettingsPageTest, AlarmBlockShowsTheModelWithTheRowHandlersRun)
{
    Make(0, "3.01");
    TFrameQM_AlarmSettings* page = Open();
    ASSERT_TRUE(page);
    form->Settings.SetChoice("AlarmRule5Items", 52);  // DI 111
    form->Settings.SetChoice("AlarmRule5Operator", 0);
    form->Settings.SetText("AlarmRule5Delay", "300");
    form->Settings.SetFlag("AlarmRule5ToDO3", true);
    form->Settings.SetFlag("AlarmRule5And6", true);
    form->Settings.SetChoice("AlarmRule5ToRO", 8);
    // 88 words are 8 general alarm words and 16 rules of 5 words.
    Frame()->RegistersResponse(0x1046, QList<uint16_t>(88, 0));
    EXPECT_EQ(page->Control<QComboBox>("ComboAlarmVar5")->currentText(), "DI 111");
    EXPECT_FALSE(page->Control("ComboAlarmCondition5")->isEnabledTo(page));
    // The model holds operator 0, but the row handler moves the condition of an input to 1.
    EXPECT_EQ(page->Control<QComboBox>("ComboAlarmCondition5")->currentIndex(), 1);
    EXPECT_EQ(page->Control<QLineEdit>("EditAlarmDelay5")->text(), "300");
    EXPECT_TRUE(page->Control<QCheckBox>("CheckEnabledAlarmOutputDO3_5")->isChecked());
    EXPECT_TRUE(page->Control<QCheckBox>("CheckEnabledAlarm5And6")->isChecked());
    // The relay is stored as a list index: choice 8 is the entry captioned "322".
    EXPECT_EQ(page->Control<QComboBox>("ComboAlarmOutputRO_5")->currentText(), "322");

    // A code the list does not offer shows as read, and goes back as read.
    Make(0, "2.99");
    // Firmware 2.99 offers codes 0 to 50, so 60 has no entry of its own.
    form->Settings.SetChoice("AlarmRule2Items", 60);
    page = Open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Control<QComboBox>("ComboAlarmVar2")->currentText(), QStringLiteral("(as read: 60)"));
    page->StoreToModel();
    EXPECT_EQ(form->Settings.Choice("AlarmRule2Items"), 60);

    // Such a code is no phase sequence or input, whatever its place past the items: its condition
    // and setpoint stay as read (51 past the 51 items below "3.01", 80 past the 80 from it).
    for (const auto& [firmware, code] : {std::pair{"2.99", 51}, std::pair{"3.01", 80}}) {
        SCOPED_TRACE(code);
        Make(0, firmware);
        form->Settings.SetChoice("AlarmRule2Items", code);
        // Operator 2 and a setpoint other than 0 would both be changed if the code were handled as
        // a phase sequence or an input.
        form->Settings.SetChoice("AlarmRule2Operator", 2);
        form->Settings.SetText("AlarmRule2TargetValue", "4660");
        page = Open();
        ASSERT_TRUE(page);
        auto* condition = page->Control<QComboBox>("ComboAlarmCondition2");
        auto* setpoint = page->Control<QLineEdit>("EditAlarmTarget2");
        EXPECT_TRUE(condition->isVisibleTo(page) && condition->isEnabledTo(page));
        EXPECT_EQ(condition->currentIndex(), 2);
        EXPECT_TRUE(setpoint->isVisibleTo(page));
        EXPECT_EQ(setpoint->text(), "4660");
        // Storing without an edit must return the same values, so opening a page does not alter a
        // rule it cannot name.
        page->StoreToModel();
        EXPECT_EQ(form->Settings.Choice("AlarmRule2Operator"), 2);
        EXPECT_EQ(form->Settings.Text("AlarmRule2TargetValue"), "4660");
    }
}

// The alarm page shown while its block came before the general block: a voltage setpoint is blank,
// not a former text, and shows its value once the general block brought the ratios, beside a
// setpoint the user typed meanwhile, which stays; under a PT secondary of 0 it stays blank.
TEST_F(DornixVIAlarmSettingsPageTest, TheAlarmPageShowsASetpointOnceItsRatiosCame)
{
    for (const bool ptZero : {false, true}) {
        SCOPED_TRACE(ptZero ? "PT secondary 0" : "PT 400.0/100.0");
        Make(0, "3.10");
        form->Settings.SetText("AlarmRule1TargetValue", "45.00");  // a former meter's
        TFrameQM_AlarmSettings* page = Open();
        ASSERT_TRUE(page);
        QList<uint16_t> alarms(88, 0);
        // Rule n starts at word 8 + 5 * (n - 1), with its code first and its setpoint two words
        // on. Rule 1 therefore uses words 8 and 10, rule 2 words 13 and 15.
        alarms[8] = 1, alarms[10] = 2300;       // rule 1 on a voltage, in steps of the PT ratio
        alarms[13] = 9, alarms[15] = 4500;      // rule 2 on a current
        form->F03Response(0x1046, alarms);
        auto* setpoint1 = page->Control<QLineEdit>("EditAlarmTarget1");
        auto* setpoint2 = page->Control<QLineEdit>("EditAlarmTarget2");
        // Neither the former "45.00" nor a value scaled by unknown ratios may appear.
        EXPECT_EQ(setpoint1->text(), QString());
        // Typed between the two blocks, so the refresh brought by the second one could overwrite
        // it.
        setpoint2->setText(QStringLiteral("77.0"));
        QList<uint16_t> general(29, 0);
        // Words 6 and 7 are the PT sides in tenths, 400.0 over 100.0, a ratio of 4; words 8 and 9
        // are the CT sides, 100 over 5, a ratio of 20.
        general[6] = 4000, general[7] = ptZero ? 0 : 1000, general[8] = 100, general[9] = 5;
        form->F03Response(0x1000, general);
        // Works out the expected text with the same ratios and firmware, so the test does not fix
        // the number format itself.
        DornixVIParse yardstick;
        yardstick.PtRatio = 4.0;
        yardstick.CtRatio = 20.0;
        yardstick.FirmwareVersion = QStringLiteral("3.10");
        EXPECT_EQ(setpoint1->text(), ptZero ? QString() : yardstick.HeldParameterText(1, 2300));
        EXPECT_EQ(setpoint2->text(), QStringLiteral("77.0")) << "what the user typed stays";
    }
}

// Covers both answers to the question: a refusal changes nothing, while consent stores the edits
// and queues the queries.
TEST_F(DornixVIAlarmSettingsPageTest, UpdateDeviceWritesTheRulesAsEdited)
{
    Make(0, "3.01");
    FillRules();
    TFrameQM_AlarmSettings* page = Open();
    ASSERT_TRUE(page);
    page->Control<QCheckBox>("CheckEnabledAlarm")->setChecked(true);
    page->Control<QCheckBox>("CheckEnabledAlarmCh1")->setChecked(true);
    page->Control<QCheckBox>("CheckEnabledAlarm1And2")->setChecked(true);
    page->Control<QComboBox>("ComboAlarmVar1")->setCurrentIndex(51);
    page->Control<QCheckBox>("CheckEnabledAlarmOutputDO2_1")->setChecked(true);

    prompt.answer(Answer::No, TFrameQM_Page::SendQuestion());
    page->ButtonSetAlarmSettings->click();
    // After No, neither a query nor a changed model may remain; the ticked box exists on the page
    // alone.
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_FALSE(form->Settings.Flag("AlarmEnabled"));

    prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
    page->ButtonSetAlarmSettings->click();
    // The rules go first, 80 registers (50) from 0x104E; the 8 general words from 0x1046, which
    // switch the alarm on, follow, and a read comes last.
    ASSERT_EQ(form->PageQueue.size(), 3);
    // Rule 1: code 51, condition "  >" (1), setpoint 0, delay 0, no relay.
    EXPECT_TRUE(form->PageQueue[0].startsWith("01,10,10,4E,00,50,A0,00,33,00,01,00,00,00,00,00,00,00,00"));
    // Alarm on, no flashing, rule 1 enabled, pair 1 linked, DO212 driven by rule 1.
    EXPECT_EQ(form->PageQueue[1], "01,10,10,46,00,08,10,00,01,00,00,00,01,00,01,00,00,00,01,00,00,00,00");
    // Reads the whole block back: 88 registers (58) from 0x1046, the general words and the rules
    // in one go.
    EXPECT_EQ(form->PageQueue[2], "01,03,10,46,00,58");
}

class DornixVIWaveSettingsPageTest : public DornixVIFrameFixture {};

// Follows one block from the meter to the controls, through two edits, out as a query and back in
// as the meter's new answer.
TEST_F(DornixVIWaveSettingsPageTest, WaveformBlockShowsAndEditsGoBackAsRegisters)
{
    Make(3, "3.50");
    Frame()->ShowPage(F::PageWaveformSettings);
    auto* page = qobject_cast<TFrameQMP_WaveSettings*>(Frame()->CurrentPage.data());
    ASSERT_TRUE(page);
    // Each input takes two bits of the trigger words. In 0x0C01 the lowest pair is 1, DI111 "From
    // OFF to ON", and bits 10 and 11 give 3, DI116 "Any Change". DI211's pair is 0, "Disabled".
    form->F03Response(0x8001, {0x0C01, 0, 0, 220, 1, 90, 10, 1, 120, 0, 1000, 0, 100});
    EXPECT_EQ(page->Controls.Control<QComboBox>("ComboDI111")->currentText(), "From OFF to ON");
    EXPECT_EQ(page->Controls.Control<QComboBox>("ComboDI116")->currentText(), "Any Change");
    EXPECT_EQ(page->Controls.Control<QComboBox>("ComboDI211")->currentText(), "Disabled");
    EXPECT_TRUE(page->Controls.Control<QCheckBox>("CheckVSag")->isChecked());
    EXPECT_FALSE(page->Controls.Control<QCheckBox>("CheckOverCurrent")->isChecked());
    EXPECT_EQ(page->Controls.Control<QLineEdit>("EditRatedU")->text(), "220");

    // The rated current is held in thousandths, so 0.5 becomes 500, 01,F4 in the query, where 1000
    // was read before.
    page->Controls.Control<QLineEdit>("EditRatedI")->setText("0.5");
    // DI314 is the fourth input of its word, so choice 2 lands in bits 6 and 7: 2 << 6 is 0x80.
    page->Controls.Control<QComboBox>("ComboDI314")->setCurrentIndex(2);
    prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
    page->ButtonUpdate->click();
    // The write has 13 registers (0D) and 26 data bytes (1A). Words that were not edited go back
    // as they were read, and a read of the same range follows.
    EXPECT_EQ(form->PageQueue,
              QStringList({"01,10,80,01,00,0D,1A,0C,01,00,00,00,80,00,DC,00,01,00,5A,00,0A,00,01,00,78,00,00,01,F4,00,00,"
                           "00,64",
                           "01,03,80,01,00,0D"}));
    // Plays the answer to that read, with the two edited words changed, and checks that 500 turns
    // back into "0.5".
    form->F03Response(0x8001, {0x0C01, 0, 0x80, 220, 1, 90, 10, 1, 120, 0, 500, 0, 100});
    EXPECT_EQ(page->Controls.Control<QLineEdit>("EditRatedI")->text(), "0.5");
}

}  // namespace
