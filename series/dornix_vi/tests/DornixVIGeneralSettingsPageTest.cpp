/*
 * Checks the general settings page of the meter form: which page class opens for a model and
 * firmware, how register replies reach the controls, and which write requests leave for the queue.
 * Tests build a form with Make, put values into form->Settings where needed, open the page, and
 * then act on controls or feed replies. The page copies from the model on refresh and back on
 * StoreToModel, while its update button stores and queues requests once the scripted prompt says
 * Yes. Expected frames are compared as hex text, so register order and word encoding are fixed
 * here too. Values the page reads on opening have to be set between Make and Open.
 */
#include "foundation/IniFile.h"
#include "device/PageDialog.h"
#include "DornixVIFrameFixture.h"

#include "series/dornix_vi/DornixVISettingsControls.h"
#include "series/dornix_vi/DornixVISettingsFile.h"
#include "series/dornix_vi/frmQMB_BaseSettings.h"
#include "series/dornix_vi/frmQMG_BaseSettings.h"
#include "series/dornix_vi/frmQM_BaseSettings.h"
#include "series/dornix_vi/frmQM_ChangePassword.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RegisterWords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

// Adds two helpers to the frame fixture: one fills a complete model, the other opens the page and
// returns it as the class a test expects.
class DornixVIGeneralSettingsPageTest : public DornixVIFrameFixture {
protected:
    // A model every general writer can convert, with the energy type the meter reports.
    void FillModel()
    {
        DornixVISettings& s = form->Settings;
        // Tests rely on some of these values: the address "5" is what must survive a refused
        // write, and the baud rate 9600 appears as 25,80 in an expected frame.
        const struct {
            const char* key;
            const char* text;
        } texts[] = {{"Password", "0007"}, {"Address", "5"},         {"Baudrate", "9600"},    {"PT1", "400.0"},
                     {"PT2", "100.0"},     {"CT1", "50"},            {"CT2", "5"},            {"DOPulseConstP", "1000"},
                     {"DOPulseConstQ", "2000"}, {"BacklightTime", "3"}, {"DemandPeriod", "15"}, {"Baudrate2", "19200"},
                     {"Address2", "7"},    {"DemandSubCycle", "2"},  {"RatedLoadWatt", "100"}};
        for (const auto& t : texts)
            s.SetText(QLatin1String(t.key), QLatin1String(t.text));
        // Choice 0 is the starting point for all lists, so a test that needs other wiring codes
        // has to set them after FillModel or they are overwritten.
        for (const char* key : {"Parity1", "Parity2", "VoltageWiring", "CurrentWiring", "DemandCalculationMethod",
                                "IaDirection", "IbDirection", "IcDirection", "VARPFConvention", "EnergyMode",
                                "PowerQCalculationMethod", "EnergyReadingType", "ModuleSOEEnabled", "RTReadingFlag",
                                "Protocol", "Protocol2", "DemandAlgorithmic", "LoadPercentage"})
            s.SetChoice(QLatin1String(key), 0);
        ReportEnergyReadingType(*form, 0);
    }

    // Gives null when the page that opened is of another class, so the ASSERT_TRUE after each call
    // also checks that model and firmware chose the expected variant.
    template <class T>
    T* Open()
    {
        Frame()->ShowPage(F::PageGeneralSettings);
        return qobject_cast<T*>(Frame()->CurrentPage.data());
    }
};

TEST_F(DornixVIGeneralSettingsPageTest, VariantAndGatesFollowFirmwareAndModel)
{
    // Each row pairs a model and firmware with the page they must open. For model 1 the demand and
    // load groups are hidden at 3.53 and shown at 3.67, and among the 3.01 rows the clock box
    // belongs to model 2, not model 0.
    const struct {
        int model;
        const char* firmware;
        const char* pageClass;
        bool clockAndTOU;
        int voltageWirings;
        bool demandAlgorithm;
        bool load;
    } rows[] = {
        {0, "3.01", "TFrameQMB_BaseSettings", false, 5, false, false},
        {2, "3.01", "TFrameQMB_BaseSettings", true, 5, false, false},
        {1, "3.53", "TFrameQMB_BaseSettings", false, 5, false, false},
        {1, "3.67", "TFrameQMB_BaseSettings", false, 5, true, true},
        {3, "5.01", "TFrameQMB_BaseSettings", false, 4, true, true},
        {1, "2.99", "TFrameQMG_BaseSettings", false, 3, false, false},
        {0, "2.99", "TFrameQM_BaseSettings", false, 4, false, false},
        // Text order, not numbers: "10.0" comes before "3.01".
        {0, "10.0", "TFrameQM_BaseSettings", false, 4, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.firmware) + " model " + std::to_string(row.model));
        Make(row.model, row.firmware);
        Frame()->ShowPage(F::PageGeneralSettings);
        // The cast goes to the common base because the rows open three different page classes;
        // PageClass then tells them apart by name.
        auto* page = qobject_cast<ViGeneralSettingsPage*>(Frame()->CurrentPage.data());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->PageClass(), QLatin1String(row.pageClass));
        auto* wiring = page->Control<QComboBox>("ComboVWire");
        EXPECT_EQ(wiring->count(), row.voltageWirings);
        // The TFrameQM page also lists four wirings, so the count alone does not identify the
        // shorter list of the newer page, whose last item must be 1LL.
        if (row.voltageWirings == 4 && QLatin1String(row.pageClass) == QLatin1String("TFrameQMB_BaseSettings")) {
            EXPECT_EQ(wiring->itemText(3), "1LL");
        }
        // A page class may lack this control, and then there is nothing to check. isVisibleTo asks
        // whether the control would show if the page did, so the test does not depend on a window
        // being on screen.
        if (auto* clock = page->Control("CheckClockandTOU")) {
            EXPECT_EQ(clock->isVisibleTo(page), row.clockAndTOU);
        }
        if (auto* demand = page->Controls.Group("GroupBoxDemandAlgorithmic")) {
            EXPECT_EQ(demand->isVisibleTo(page), row.demandAlgorithm);
        }
        if (auto* load = page->Controls.Group("GroupBoxLoadPercentage")) {
            EXPECT_EQ(load->isVisibleTo(page), row.load);
        }
    }
}

TEST_F(DornixVIGeneralSettingsPageTest, SettingsBlocksFillTheControls)
{
    Make(2, "3.67");
    auto* page = Open<TFrameQMB_BaseSettings>();
    ASSERT_TRUE(page);
    // A reply is given as its start register and its words. The single word 2 at 0x1038 selects
    // the protocol of the second channel, shown as MESH.
    form->F03Response(0x1038, {2});
    EXPECT_EQ(page->Control<QComboBox>("ComboProtocol2")->currentText(), "MESH");
    // Two neighbouring registers arrive in one reply: 250 goes to the rated load edit as a number,
    // and 1 selects "Watt Total" in the percentage list.
    form->F03Response(0x102C, {250, 1});
    EXPECT_EQ(page->Control<QLineEdit>("EditRatedLoadWatt")->text(), "250");
    EXPECT_EQ(page->Control<QComboBox>("ComboLoadPercentage")->currentText(), "Watt Total");

    // These values go straight into the model, which by itself is not expected to change the open
    // page; the reply at 0x1020 below is what makes the controls take them over.
    form->Settings.SetText("Baudrate", "19200");
    form->Settings.SetChoice("IbDirection", 1);
    form->Settings.SetFlag("SealsDICounters", true);
    Frame()->RegistersResponse(0x1020, {3});
    EXPECT_EQ(page->Control<QComboBox>("ComboBaudrate1")->currentText(), "19200");
    EXPECT_EQ(RadioGroupIndex(page->Control<QGroupBox>("RadioGroupIbDirection")), 1);
    EXPECT_TRUE(page->Control<QCheckBox>("CheckDICounters")->isChecked());

    // A baud rate no item carries shows as read, and storing keeps it.
    form->Settings.SetText("Baudrate", "57600");
    page->UpdateFromModel();
    EXPECT_EQ(page->Control<QComboBox>("ComboBaudrate1")->currentText(), "(as read: 57600)");
    page->StoreToModel();
    EXPECT_EQ(form->Settings.Text("Baudrate"), "57600");

    // The general block refreshes the older pages, never this one.
    form->Settings.SetText("PT1", "999");
    // The general block is 29 words from 0x1000, the same length as the 00,1D in the read requests
    // further down. Had this reply refreshed the page, the edit would now show the 999 put into
    // the model.
    Frame()->RegistersResponse(0x1000, QList<uint16_t>(29, 0));
    EXPECT_NE(page->Control<QLineEdit>("EditPT1")->text(), "999");
}

// Below 3.01 the parities are read alone, the second one last of the page's reads: each reply
// shows on the page, so a store of the page (an export, Update Device) keeps what the meter holds.
TEST_F(DornixVIGeneralSettingsPageTest, ParitiesReadAloneShowOnTheOlderPage)
{
    // All three models that open the TFrameQMG page are covered, each with a firmware below 3.01.
    const struct {
        int model;
        const char* firmware;
    } rows[] = {{1, "2.10"}, {2, "2.10"}, {3, "2.35"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.firmware) + " model " + std::to_string(row.model));
        Make(row.model, row.firmware);
        auto* page = Open<TFrameQMG_BaseSettings>();
        ASSERT_TRUE(page);
        // The two parities get different values, 1 and 2, so a reply that landed in the wrong
        // group would be noticed.
        form->F03Response(0x0FFF, {1});
        EXPECT_EQ(RadioGroupIndex(page->Control<QGroupBox>("RadioGroupParity1")), 1);
        form->F03Response(0x1030, {2});
        EXPECT_EQ(RadioGroupIndex(page->Control<QGroupBox>("RadioGroupParity2")), 2);
        // Storing copies the controls over the model. A group still showing its state from before
        // the reply would replace the parity just read, which the next two checks would catch.
        page->StoreToModel();
        EXPECT_EQ(form->Settings.Choice("Parity1"), 1);
        EXPECT_EQ(form->Settings.Choice("Parity2"), 2);
    }
}

TEST_F(DornixVIGeneralSettingsPageTest, CurrentInputCodeSetsTheCT2Presentation)
{
    // The code decides unit, editability and hint together: 333 and 100 give a locked mV value,
    // 200 an editable mA value, and 0 the plain ampere input that accepts 1 or 5.
    const struct {
        int code;
        const char* unit;
        bool readOnly;
        const char* hint;
    } rows[] = {
        {333, "mV", true, "Equivalent to 1 A"},
        {100, "mV", true, "Equivalent to 1 A"},
        {200, "mA", false, "Equivalent to 1 A"},
        {0, "A", false, "Range: 1 or 5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        Make(1, "3.50");
        // Set before the page opens, since nothing later in the test refreshes the page.
        form->Meter.CurrentInputCode = row.code;
        auto* page = Open<TFrameQMB_BaseSettings>();
        ASSERT_TRUE(page);
        auto* ct2 = page->Control<QLineEdit>("EditCT2");
        EXPECT_EQ(page->findChild<QLabel*>("LabelCT2Unit")->text(), row.unit);
        EXPECT_EQ(ct2->isReadOnly(), row.readOnly);
        // A locked edit must also look locked, so the painted background has to follow the
        // read-only state in both directions.
        EXPECT_EQ(PaintedButtonFace(ct2), row.readOnly);
        EXPECT_EQ(ct2->toolTip(), row.hint);
    }
}

TEST_F(DornixVIGeneralSettingsPageTest, DNP3LeavesTheAddressWithoutUpDownAndAWiderRange)
{
    Make(0, "3.50");
    auto* page = Open<TFrameQMB_BaseSettings>();
    ASSERT_TRUE(page);
    // Index 1 selects DNP3, whose addresses reach 65534. Going back to index 0 must restore both
    // the up-down control and the range 1 to 247, so the change may not be one-way.
    page->Control<QComboBox>("ComboProtocol1")->setCurrentIndex(1);
    EXPECT_FALSE(page->Control("UpDown2")->isEnabledTo(page));
    EXPECT_EQ(page->Control("EditDevAddr")->toolTip(), "Range: 0~65534");
    page->Control<QComboBox>("ComboProtocol1")->setCurrentIndex(0);
    EXPECT_TRUE(page->Control("UpDown2")->isEnabledTo(page));
    EXPECT_EQ(page->Control("EditDevAddr")->toolTip(), "Range: 1~247");
}

TEST_F(DornixVIGeneralSettingsPageTest, UpdateDeviceWritesTheEditedGroupOnlyAfterYes)
{
    Make(0, "3.50");
    FillModel();
    auto* page = Open<TFrameQMB_BaseSettings>();
    ASSERT_TRUE(page);
    page->Control<QLineEdit>("EditDevAddr")->setText("9");
    page->Control<QComboBox>("ComboParity1")->setCurrentIndex(2);
    page->Control<QLineEdit>("EditPassword")->setText("1234");

    // Prompts are scripted beforehand: each answer is paired with the exact question text
    // expected. With No, nothing may be queued and the model must keep address 5 although the edit
    // shows 9.
    prompt.answer(Answer::No, TFrameQM_Page::SendQuestion());
    page->ButtonSetBaseSettings->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(form->Settings.Text("Address"), "5") << "the model takes the page only after Yes";

    prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
    // The new address of channel 1 cuts the link there: asked, and followed after Yes.
    prompt.answer(Answer::Yes, QStringLiteral("Warning: If you are using the communication channel 1, it will lose the "
                                              "communication connection. Are you sure you want to continue?"));
    page->ButtonSetBaseSettings->click();
    // An assertion, because first() must not be called on an empty list. The expected frame is a
    // write (10) of 5 words, 0A bytes, from 0FFE: protocol 0, parity 2, password 04D2 for 1234,
    // address 9 and baud rate 2580 for 9600.
    ASSERT_FALSE(form->PageQueue.isEmpty());
    // Protocol, parity, password, address and baud rate from 0x0FFE.
    EXPECT_EQ(form->PageQueue.first(), "01,10,0F,FE,00,05,0A,00,00,00,02,04,D2,00,09,25,80");
    EXPECT_EQ(form->Settings.Text("Address"), "9");
    // The new address is kept as pending, so that communication can follow the meter to address 9.
    EXPECT_EQ(form->PendingAddress, 9);
}

// The model 1-3 page lists fewer wirings than the meter has ("3LN", "2LL", "3LL" for the codes
// 0, 2, 3; "3CT", "2CT" for 0, 2): a code shows as the item standing for it, or as read, and goes
// back as the meter reported it while untouched; opening the page is no change.
TEST_F(DornixVIGeneralSettingsPageTest, ModelPageListsShowAndWriteTheMetersWiringCodes)
{
    // The wiring words of the general write of this firmware (0x0FFF on: parity, password, ..).
    const auto wiringWords = [this] {
        // The request starts at 0x0FFF, so its words 4 and 5 belong to registers 0x1003 and
        // 0x1004, the voltage and current wiring.
        for (const QString& request : form->PageQueue)
            if (request.startsWith(QLatin1String("01,10,0F,FF,")))
                return WordsOf(request).mid(4, 2);
        // Without a matching request the empty list differs from any expected pair, so a missing
        // write fails the comparison.
        return QList<int>();
    };
    // Clears the queue first, so wiringWords cannot find a request from an earlier write, and then
    // scripts the Yes the button will ask for.
    const auto update = [this] {
        form->PageQueue.clear();
        prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
        Frame()->CurrentPage->findChild<QPushButton*>("ButtonSetBaseSettings")->click();
    };
    const struct {
        int voltage;
        const char* voltageText;
        int current;
        const char* currentText;
    } rows[] = {
        {0, "3LN", 0, "3CT"},
        {2, "2LL", 2, "2CT"},
        {3, "3LL", 2, "2CT"},
        // The meter's 1LN and 1CT, and codes no wiring has.
        {1, "(as read: 1)", 1, "(as read: 1)"},
        {4, "(as read: 4)", 7, "(as read: 7)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.voltage);
        Make(1, "2.50");
        FillModel();
        // Set after FillModel, which puts both codes to 0, and before Open, so that the page meets
        // them as the meter's own values and not as an edit.
        form->Settings.SetChoice("VoltageWiring", row.voltage);
        form->Settings.SetChoice("CurrentWiring", row.current);
        auto* page = Open<TFrameQMG_BaseSettings>();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->Control<QComboBox>("ComboVWire")->currentText(), row.voltageText);
        EXPECT_EQ(page->Control<QComboBox>("ComboIWire")->currentText(), row.currentText);
        // Showing a code as "as read" must not count as an edit, or merely opening the page would
        // report unsent changes.
        EXPECT_FALSE(page->HoldsUnsentChanges());
        // The notice may not have been created at all; absent and hidden are equally right.
        auto* notice = page->findChild<QLabel*>("LabelUnsentChanges");
        EXPECT_TRUE(!notice || notice->isHidden());
        EXPECT_EQ(page->Control("RadioGroupEnergyMeasureMode"), nullptr);
        // Code and list place differ here: code 2 is shown by item 1. Storing an untouched list
        // must give back 2, not the item's index, and codes without an item must survive as well.
        page->StoreToModel();
        EXPECT_EQ(form->Settings.Choice("VoltageWiring"), row.voltage);
        EXPECT_EQ(form->Settings.Choice("CurrentWiring"), row.current);
        update();
        EXPECT_EQ(wiringWords(), (QList<int>{row.voltage, row.current}));
    }

    // The meter's general block shows its codes on the open page the same way.
    Make(1, "2.50");
    FillModel();
    auto* shown = Open<TFrameQMG_BaseSettings>();
    ASSERT_TRUE(shown);
    // Index 3 and 4 of a block that starts at 0x1000 are registers 0x1003 and 0x1004, the same two
    // that wiringWords picks out of the write.
    QList<uint16_t> block(29, 0);
    block[3] = 4;
    block[4] = 1;
    form->F03Response(0x1000, block);
    EXPECT_EQ(shown->Control<QComboBox>("ComboVWire")->currentText(), "(as read: 4)");
    EXPECT_EQ(shown->Control<QComboBox>("ComboIWire")->currentText(), "(as read: 1)");
    EXPECT_FALSE(shown->HoldsUnsentChanges());
    // The reply replaced the zeros FillModel had set, so the store must return 4 and 1, the codes
    // shown only as read.
    shown->StoreToModel();
    EXPECT_EQ(form->Settings.Choice("VoltageWiring"), 4);
    EXPECT_EQ(form->Settings.Choice("CurrentWiring"), 1);

    // A chosen item writes the code it stands for.
    const struct {
        // Items are list places and written holds the meter's codes: voltage item 2 is 3LL and
        // writes 3, while current item 1 is 2CT and writes 2.
        int voltageItem;
        int currentItem;
        QList<int> written;
    } choices[] = {{0, 0, {0, 0}}, {1, 1, {2, 2}}, {2, 0, {3, 0}}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.voltageItem);
        Make(1, "2.50");
        FillModel();
        // Code 1 has no item in either list, so choosing any item, even the first, is a real
        // change and HoldsUnsentChanges must say so.
        form->Settings.SetChoice("VoltageWiring", 1);
        form->Settings.SetChoice("CurrentWiring", 1);
        auto* page = Open<TFrameQMG_BaseSettings>();
        ASSERT_TRUE(page);
        page->Control<QComboBox>("ComboVWire")->setCurrentIndex(choice.voltageItem);
        page->Control<QComboBox>("ComboIWire")->setCurrentIndex(choice.currentItem);
        EXPECT_TRUE(page->HoldsUnsentChanges());
        update();
        EXPECT_EQ(wiringWords(), choice.written);
        EXPECT_EQ(form->Settings.Choice("VoltageWiring"), choice.written[0]);
    }
}

TEST_F(DornixVIGeneralSettingsPageTest, OlderPagesGateParitiesAndSecondBaudrate)
{
    Make(1, "2.00");
    // The layout flag has to be set before the page opens; with it, both parity groups must be
    // disabled.
    form->OldFirmwareLayout = true;
    auto* g = Open<TFrameQMG_BaseSettings>();
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->Control("RadioGroupParity1")->isEnabledTo(g));
    EXPECT_FALSE(g->Control("RadioGroupParity2")->isEnabledTo(g));

    for (const char* firmware : {"1.40", "2.01"}) {
        SCOPED_TRACE(firmware);
        Make(0, firmware);
        form->SecondChannelEnabled = false;
        auto* page = Open<TFrameQM_BaseSettings>();
        ASSERT_TRUE(page);
        // The second baud rate is hidden at 1.40 and shown at 2.01, and its label must follow the
        // combo.
        const bool shown = QLatin1String(firmware) == QLatin1String("2.01");
        EXPECT_EQ(page->Control("ComboDevBaud2")->isVisibleTo(page), shown);
        EXPECT_EQ(page->Controls.Label("Baudrate2")->isVisibleTo(page), shown);
        EXPECT_FALSE(page->Control("ComboDevBaud2")->isEnabledTo(page));
        // The flag is turned on behind the page's back while the combo is still disabled.
        // StoreToModel must set it to false again, because the page's state wins over the model on
        // a store.
        form->SecondChannelEnabled = true;
        page->StoreToModel();
        EXPECT_FALSE(form->SecondChannelEnabled) << "the combo's enabled state is stored back";
    }
}

TEST_F(DornixVIGeneralSettingsPageTest, NetworkShowsChangePasswordInsteadOfThePasswordEdit)
{
    const struct {
        int model;
        const char* firmware;
    } variants[] = {{0, "2.50"}, {1, "2.50"}, {1, "3.50"}};
    for (const auto& v : variants) {
        // Each variant is opened over both kinds of link: exactly one of the change button and the
        // password edit with its label may be visible.
        for (bool network : {false, true}) {
            SCOPED_TRACE(std::string(v.firmware) + (network ? " network" : " serial"));
            Make(v.model, v.firmware, true, network);
            // The base class is used because the variants open different page classes.
            auto* page = Open<ViGeneralSettingsPage>();
            ASSERT_TRUE(page);
            EXPECT_EQ(page->ButtonChangePassword->isVisibleTo(page), network);
            EXPECT_EQ(page->EditPassword->isVisibleTo(page), !network);
            EXPECT_EQ(page->LabelPassword->isVisibleTo(page), !network);
            EXPECT_EQ(page->EditPassword->echoMode(), QLineEdit::Password);
        }
    }
}

// "*": the meter's password not reported yet, which the dialog waits for.
QString TextOf(const char* message, const TFormDeviceLogic& form)
{
    if (QLatin1String(message) != QLatin1String("*"))
        return QLatin1String(message);
    // The wording depends on whether the connection is polling at that moment, so the text has to
    // be taken from the form under test after it is made, not stored in the table.
    return TFormDeviceLogic::NotReportedText(TFormDeviceLogic::PasswordWaitedFor(),
                                             form.Connection && form.Connection->IsPolling());
}

TEST_F(DornixVIGeneralSettingsPageTest, ChangePasswordChecksTheOldOneAndQueuesTheNew)
{
    // Passwords are compared as text: "7" does not match "0007". In the number messages each typed
    // character becomes an asterisk, so "12a" gives three. The new value is written as one word to
    // 0x1000, 1234 as 04,D2 and "0042" as 00,2A, followed by a read of the 29-word block.
    const struct {
        const char* meter;
        const char* oldEntry;
        const char* newEntry;
        const char* repeat;
        const char* message;  // "" when the change is queued
        QStringList queued;
    } rows[] = {
        {"0007", "7", "1234", "1234", "Old password is incorrect", {}},
        // The general block not read yet: no entry is judged, the block is read.
        {"", "", "1234", "1234", "*", {"01,03,10,00,00,1D"}},
        {"0007", "0007", "1234", "1235", "The new password entered twice is inconsistent", {}},
        {"0007", "0007", "12a", "12a", "'***' is not a valid integer value", {}},
        {"0007", "0007", "-1", "-1", "'**' is not a valid integer value", {}},
        {"0007", "0007", "", "", "'' is not a valid integer value", {}},
        {"0007", "0007", "1234", "1234", "", {"01,10,10,00,00,01,02,04,D2", "01,03,10,00,00,1D"}},
        {"0007", "0007", "0042", "0042", "", {"01,10,10,00,00,01,02,00,2A", "01,03,10,00,00,1D"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.newEntry) + " / " + row.message);
        Make(1, "3.50", true, true);
        // The device address 12 and the pending address 77 differ on purpose: a refusal must leave
        // 77 untouched, while a queued change must set the pending address to 12.
        form->DeviceAddress = 12;
        form->MeterPassword = QLatin1String(row.meter);
        form->PasswordAccepted = true;
        form->PendingAddress = 77;
        auto* page = Open<TFrameQMB_BaseSettings>();
        ASSERT_TRUE(page);
        // The dialog is not run, only clicked. Its result therefore starts as Rejected and turns
        // to Accepted only if the button accepts the entries. It goes out of scope before the next
        // row makes a new form.
        TFormQMChangepassword dialog(page);
        for (QLineEdit* edit : {dialog.EditOldPassword, dialog.EditNewPassword, dialog.EditRepeatPassword}) {
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            EXPECT_EQ(edit->maxLength(), 4);
        }
        dialog.EditOldPassword->setText(QLatin1String(row.oldEntry));
        dialog.EditNewPassword->setText(QLatin1String(row.newEntry));
        dialog.EditRepeatPassword->setText(QLatin1String(row.repeat));
        if (*row.message)
            prompt.answer(Answer::Ok, TextOf(row.message, *form));
        dialog.ButtonOK->click();
        // No answer left over proves that the expected message really was asked for.
        EXPECT_EQ(prompt.pendingAnswers(), 0);
        // A refusal keeps the dialog open with the entries as typed.
        EXPECT_EQ(dialog.result(), *row.message ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(dialog.EditNewPassword->text(), QLatin1String(row.newEntry));
        const bool waits = *row.message == '*';
        // When the password is not known yet, the read of the block is expected only while the
        // connection polls; otherwise the queue stays empty. The other rows do not depend on
        // polling.
        EXPECT_EQ(form->PageQueue, waits && !form->Connection->IsPolling() ? QStringList() : row.queued);
        // A queued change withdraws the earlier acceptance, since the password it was given for no
        // longer holds; a refusal keeps it.
        EXPECT_EQ(form->PasswordAccepted, bool(*row.message));
        EXPECT_EQ(form->PendingAddress, *row.message ? 77 : 12);
    }
}

TEST_F(DornixVIGeneralSettingsPageTest, AfterAPasswordChangeTheNextWriteAsksForThePasswordAgain)
{
    Make(1, "3.50", true, true);
    FillModel();
    form->MeterPassword = QStringLiteral("0007");
    form->PasswordAccepted = true;
    auto* page = Open<TFrameQMB_BaseSettings>();
    ASSERT_TRUE(page);
    // Replaces the running of the dialog with a function that fills it in and clicks OK. The
    // static_cast is valid because the button clicked below opens this dialog class.
    PageDialogRunner = [](QDialog& dialog) {
        auto& change = static_cast<TFormQMChangepassword&>(dialog);
        change.EditOldPassword->setText("0007");
        change.EditNewPassword->setText("4321");
        change.EditRepeatPassword->setText("4321");
        change.ButtonOK->click();
        return change.result();
    };
    page->ButtonChangePassword->click();
    // The runner is shared beyond this test, so it is put back; otherwise a later dialog of
    // another class would reach the cast above.
    PageDialogRunner = nullptr;
    // 4321 is 10E1 in hex, written to 0x1000 and followed by the read-back of the block.
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,10,00,00,01,02,10,E1", "01,03,10,00,00,1D"}));

    // Emptied so that the check after the next click sees the page's own write and not the
    // password change.
    form->PageQueue.clear();
    form->MeterPassword = QStringLiteral("4321");  // as the read-back brings it
    form->DeviceAddress = 5;                       // the address the page writes
    prompt.answerPassword(QStringLiteral("4321"));
    prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
    page->ButtonSetBaseSettings->click();
    EXPECT_FALSE(form->PageQueue.isEmpty());
    ASSERT_FALSE(prompt.records().isEmpty());
    // The password has to be asked before the question about sending, so it must be the first
    // prompt on record.
    EXPECT_EQ(prompt.records().first().kind, ScriptedPrompt::Kind::Password);
}

// From "5.01" the voltage list lacks 3LL and its fourth item stands for the meter's 1LL (code 4):
// a code shows as its item or as read and goes back as the meter had it, also through a settings
// file, which holds the list's places as files of these meters always have.
TEST_F(DornixVIGeneralSettingsPageTest, From501TheShorterWiringListKeepsTheMetersCodes)
{
    // On this firmware the request holding the wiring starts at 0x1003, so the code is its first
    // word. The result -1 means that no such request was queued, and no row uses it as a code.
    const auto wiringWord = [this] {
        for (const QString& request : form->PageQueue)
            if (request.startsWith(QLatin1String("01,10,10,03,")))
                return WordsOf(request).value(0, -1);
        return -1;
    };
    const auto update = [this] {
        form->PageQueue.clear();
        prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
        // The address or rate of channel 1 may change with the write.
        prompt.answer(Answer::Yes, QStringLiteral("Warning: If you are using the communication channel 1, it will lose "
                                                  "the communication connection. Are you sure you want to continue?"));
        Frame()->CurrentPage->findChild<QPushButton*>("ButtonSetBaseSettings")->click();
    };
    // The directory and its file are removed when the test ends; each row exports to the same
    // path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const QString section = DornixVISectionName(DornixVISection::General, 3);
    // The file holds the list place, not the code: 1LL is code 4 but is filed as "3". Code 3 has
    // no place in this list and is filed as "-5", which keeps it apart from the filed 3 that means
    // 1LL.
    const struct {
        int code;
        const char* shown;
        const char* filed;
    } rows[] = {{0, "3LN", "0"}, {1, "1LN", "1"}, {2, "2LL", "2"}, {4, "1LL", "3"}, {3, "(as read: 3)", "-5"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        Make(3, "5.01");
        FillModel();
        form->Settings.SetChoice("VoltageWiring", row.code);
        auto* page = Open<TFrameQMB_BaseSettings>();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->Control<QComboBox>("ComboVWire")->currentText(), row.shown);
        EXPECT_FALSE(page->HoldsUnsentChanges());
        update();
        EXPECT_EQ(wiringWord(), row.code);

        form->ExportSettings(path, false);
        IniFile file;
        ASSERT_TRUE(file.load(path));
        EXPECT_EQ(file.readString(section, QStringLiteral("VoltageWiring")), row.filed);
        // Put to another code before the import, so that for every row but the first the expected
        // value can only come from the file.
        form->Settings.SetChoice("VoltageWiring", 0);
        ASSERT_TRUE(form->ImportSettings(path));
        EXPECT_EQ(form->Settings.Choice("VoltageWiring"), row.code);
    }

    // The fourth item chosen writes the meter's 1LL.
    Make(3, "5.01");
    FillModel();
    auto* page = Open<TFrameQMB_BaseSettings>();
    ASSERT_TRUE(page);
    // FillModel left the code at 0, so this is a real edit: list place 3 has to be turned into
    // code 4 on the way to the meter.
    page->Control<QComboBox>("ComboVWire")->setCurrentIndex(3);
    update();
    EXPECT_EQ(wiringWord(), 4);
}

}  // namespace
