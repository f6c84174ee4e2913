/*
 * Drives the I/O output page and the two network module pages as a user would, with no meter
 * attached: it types into controls, clicks a send button and answers the questions that follow.
 * Results are read in three places: the controls, the model in form->Settings, and the request
 * strings waiting in form->PageQueue. OpenPage starts a scenario from a newly made form with a
 * filled model. Meter replies are imitated by handing register blocks to form->F03Response. Prompt
 * answers have to be queued before the click that asks the question.
 */
#include "DornixTNFrameFixture.h"

#include "series/dornix_n/frmQNB_NetModuleSettings.h"
#include "series/dornix_n/frmQNB_NetModuleSettings2.h"
#include "series/dornix_n/frmQN_OutputSettingsPage.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>

namespace {

using F = TFormDornixTNForm;
using A = UserPrompt::Answer;
namespace Pg = DornixTNPages;

// The output page and both network pages ask this same question, so one text serves all their
// sends. The network pages follow it with the restart question, which is why their tests queue two
// answers in that order.
const QString kSend = "Are you sure you want to send these parameters to the device?";
const QString kRestart = "Are you sure you want to restart ZRQ-Net module?";

class DornixTNOutputNetPagesTest : public DornixTNFrameFixture {
protected:
    // The order matters: Make sets up the form for the model and firmware, FillSettings gives it
    // values, and Open comes last so that the page first shows a filled model. A test that needs a
    // special value present at opening has to make these three calls itself. Every call starts
    // over, so callers take the returned page and drop the one they held.
    template <class T>
    T* OpenPage(int model, const char* firmware, int index, bool network = false)
    {
        Make(model, firmware, true, network);
        FillSettings();
        return Open<T>(index);
    }

    PinnedLocale locale;
};

TEST_F(DornixTNOutputNetPagesTest, OutputPagesByVariantWriteThroughTheIOWriter)
{
    // Shapes condenses the queue: a bare entry is the start register of a write, and one with r is
    // a read with its hexadecimal count. So r1900x11 reads back 17 registers from 0x1900. The 3.12
    // row differs from the 3.01 row by a fifth DO type and by the write of 1912 with its own
    // read-back.
    const struct {
        int model;
        const char* firmware;
        const char* pageClass;
        int alarmItems;   // entries of the parameter lists
        int doTypes;      // choices of a DO type
        bool inputs;      // DI types and backlight shown
        const char* pulseUnit;
        QStringList shapes;
    } rows[] = {
        {2, "3.12", Pg::QN9_OutputSettings, 52, 5, true, "Pulse", {"1900", "1903", "1909", "r1900x11", "1912", "r1912x01"}},
        {2, "3.01", Pg::QN9_OutputSettings, 52, 4, true, "Pulse", {"1900", "1903", "1909", "r1900x11"}},
        {1, "2.10", Pg::QNT_OutputSettings, 35, 2, true, "Pulse",
         {"03C0", "03CD", "03D0", "r03D0x02", "r03C0x0D", "r03CDx03", "r0100x14"}},
        {2, "2.00", Pg::QNT_OutputSettings, 35, 2, true, "* 0.1kWh/kvarh",
         {"03C0", "03CD", "03D0", "r03D0x02", "r03C0x0D", "r03CDx03", "r0100x14"}},
        {0, "2.00", Pg::QN_OutputSettings, 35, 2, false, "* 0.1kWh/kvarh", {"03C0", "03CD", "r03C0x0E"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pageClass) + " " + row.firmware);
        // QNOutputSettingsPage is the common type of all the variants, so PageClass is what tells
        // which layout was built for the row.
        auto* page = OpenPage<QNOutputSettingsPage>(row.model, row.firmware, F::PageIOSettings);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PageClass(), QLatin1String(row.pageClass));
        EXPECT_EQ(page->Control<QComboBox>("ComboDO1AlarmVar")->count(), row.alarmItems);
        EXPECT_EQ(page->Control("RadioGroupDO2Type")->findChildren<QRadioButton*>().size(), row.doTypes);
        // A variant without input types has no such control at all, so Control gives null. The
        // later steps that touch RadioGroupDI3Type are guarded by row.inputs for that reason.
        EXPECT_EQ(page->Control("RadioGroupDI3Type") != nullptr, row.inputs);
        EXPECT_EQ(page->Controls.Unit("EditDOPulseConst")->text(), row.pulseUnit);
        EXPECT_EQ(page->Control<QLineEdit>("EditDOPulseWidth")->text(), form->Settings.Text("DOPulseWidth"));

        // Index 3 exists in the list of 35 entries as well as in the one of 52, so the same edit
        // works for each row and must arrive in the model as the number 3.
        page->Control<QComboBox>("ComboDO1AlarmVar")->setCurrentIndex(3);
        page->Control<QLineEdit>("EditDOPulseConst")->setText("77");
        if (row.inputs)
            page->Control<QGroupBox>("RadioGroupDI3Type")->findChildren<QRadioButton*>()[1]->setChecked(true);
        // The whole queue is compared below, so a missing, additional or reordered request fails
        // the row, not just a wrong address.
        prompt.answer(A::Yes, kSend);
        page->ButtonSetOutputSettings->click();
        EXPECT_EQ(form->Settings.Integer("DO1AlarmItems"), 3);
        EXPECT_EQ(form->Settings.Text("DOPulseConst"), "77");
        EXPECT_EQ(Shapes(form->PageQueue), row.shapes);
        if (row.inputs) {
            EXPECT_EQ(form->Settings.Integer("DI3Type"), 1);
        }
    }
}

// A refused I/O write leaves no typed value in the model. And what the model holds unsent, a CT
// typed on the general page and stored there by an export, scales no untouched setpoint of the
// I/O page's own write: the meter's alarm at 100 A stays at 100 A.
TEST_F(DornixTNOutputNetPagesTest, ARefusedWriteStoresNothingAndAnUnsentCTMovesNoAlarm)
{
    // The pulse constant is valid and the pulse width is not. A page that stored field by field
    // could leave 77 in the model before it met abc, so the old constant is kept here to compare
    // with. The second answer closes the error box.
    auto* page = OpenPage<QNOutputSettingsPage>(2, "3.12", F::PageIOSettings);
    const QString pulses = form->Settings.Text("DOPulseConst");
    page->Control<QLineEdit>("EditDOPulseConst")->setText("77");
    page->Control<QLineEdit>("EditDOPulseWidth")->setText("abc");
    prompt.answer(A::Yes, kSend).answer(A::Ok);
    page->ButtonSetOutputSettings->click();
    EXPECT_EQ(prompt.records().last().caption, "Error");
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(form->Settings.Text("DOPulseConst"), pulses);
    EXPECT_EQ(page->Control<QLineEdit>("EditDOPulseConst")->text(), "77");

    // The second half needs a form without the rejected texts, so the page is opened anew before
    // the meter's blocks are fed in.
    page = OpenPage<QNOutputSettingsPage>(2, "3.12", F::PageIOSettings);
    QList<uint16_t> general(45, 0);
    general[1] = 5, general[0x27] = 5;
    general[7] = 1000, general[8] = 1000;  // PT 100.0 / 100.0 V
    // The CT ratio is 100 / 5 = 20. The limit register counts thousandths of an ampere on the
    // secondary side, so 5003 is 5.003 A there and 5.003 * 20 = 100.06 A on the page.
    general[9] = 100, general[10] = 5;     // CT 100 / 5 A
    form->F03Response(0x1000, general);
    QList<uint16_t> io(17, 0);
    io[10] = 10, io[12] = 5003;  // alarm limit 1 on I A: 100.06 A, shown with the decimals that bring it back
    form->F03Response(0x1900, io);
    page->UpdateFromModel();
    EXPECT_EQ(page->Control<QLineEdit>("EditDO1AlarmSetpoint")->text(), "100.06");
    // This changes the model alone, as an unsent edit would; the meter still works with 100 / 5.
    // Scaling the setpoint by 200 / 5 would turn 100.06 A into about 2502 and halve the alarm
    // limit.
    form->Settings.SetText("CT1", "200");
    prompt.answer(A::Yes, kSend);
    page->ButtonSetOutputSettings->click();
    // The send queues several requests, so the one writing from 0x1909 is picked by its text. Its
    // data begin 0, 10, 0, 0x138B: registers 0x190A and 0x190C carry the 10 and the 5003 that were
    // read, unchanged.
    const QStringList limits = form->PageQueue.filter("01,10,19,09");
    ASSERT_EQ(limits.size(), 1);
    EXPECT_TRUE(limits[0].startsWith("01,10,19,09,00,08,10,00,00,00,0A,00,00,13,8B")) << limits[0].toStdString();
}

TEST_F(DornixTNOutputNetPagesTest, OutputPageDetailsByFirmware)
{
    // Before 3.12 there is no remote control: a DO type of 4 shows as read, and no relay mode.
    auto* page = OpenPage<QNOutputSettingsPage>(2, "3.01", F::PageIOSettings);
    // This page has four DO type choices, numbered from 0, so 4 matches none of them. An extra
    // button named after the group with _AsRead carries the value instead.
    form->Settings.SetInteger("DO1Type", 4);
    page->UpdateFromModel();
    const auto* asRead = page->findChild<QRadioButton*>("RadioGroupDO1Type_AsRead");
    ASSERT_NE(asRead, nullptr);
    EXPECT_TRUE(asRead->isChecked());
    EXPECT_EQ(asRead->text(), "(as read: 4)");
    EXPECT_TRUE(page->findChild<QWidget*>("GroupBoxDOControlOutput")->isHidden());

    // From 3.12 the relay mode pair. A register of 0 names neither mode: the pair shows none and
    // the write gives the meter its 0 back; a mode the user picks goes as its register value.
    Make(2, "3.12", true, false);
    // OpenPage is not used here because it opens the page straight after filling the model, and
    // ROOutput has to be -1 before the page is opened.
    FillSettings();
    form->Settings.SetInteger("ROOutput", -1);
    page = Open<QNOutputSettingsPage>(F::PageIOSettings);
    EXPECT_FALSE(page->RadioButtonROOutput0->isChecked());
    EXPECT_FALSE(page->RadioButtonROOutput1->isChecked());
    prompt.answer(A::Yes, kSend);
    page->ButtonSetOutputSettings->click();
    EXPECT_EQ(form->Settings.Integer("ROOutput"), -1);
    // The register holds one more than the number used on this side: -1 goes out as 0000, and the
    // button numbered 1 goes out as 0002 in the second send.
    EXPECT_TRUE(form->PageQueue.contains("01,10,19,12,00,01,02,00,00")) << form->PageQueue.join(' ').toStdString();
    form->PageQueue.clear();
    page->RadioButtonROOutput1->setChecked(true);
    prompt.answer(A::Yes, kSend);
    page->ButtonSetOutputSettings->click();
    EXPECT_TRUE(form->PageQueue.contains("01,10,19,12,00,01,02,00,02")) << form->PageQueue.join(' ').toStdString();

    // The older Dornix-TN page: no 57600 baud below 2.01; the address shown read-only and kept.
    page = OpenPage<QNOutputSettingsPage>(2, "2.00", F::PageIOSettings);
    auto* baud = page->Control<QComboBox>("ComboDevBaud");
    EXPECT_EQ(baud->findText("57600"), -1);
    EXPECT_EQ(baud->currentText(), "19200");
    EXPECT_TRUE(page->Control<QLineEdit>("EditDevAddr")->isReadOnly());
    // The operator texts are compared with their leading blanks, which differ between the pages of
    // model 2 and model 1.
    EXPECT_EQ(page->Control<QComboBox>("ComboDO1AlarmOperator")->itemText(1), " >");
    page = OpenPage<QNOutputSettingsPage>(1, "2.00", F::PageIOSettings);
    EXPECT_EQ(page->Control<QComboBox>("ComboDO1AlarmOperator")->itemText(0), "  <");

    // A No queues nothing.
    prompt.answer(A::No, kSend);
    page->ButtonSetOutputSettings->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixTNOutputNetPagesTest, NetModulePageAddressesAndRestore)
{
    // The address settings are changed after the page has opened, so UpdateFromModel is needed to
    // bring them into the controls. Automatic addressing disables the edit and gives it the button
    // face, yet the address stays readable in it.
    auto* page = OpenPage<TFrameQNB_NetModuleSettings>(2, "3.01", F::PageNetModule);
    ASSERT_NE(page, nullptr);
    form->Settings.SetFlag("MNet_AutoIP", true);
    form->Settings.SetText("MNet_IPAddr", "192.168.  1.254");
    page->UpdateFromModel();
    auto* ip = page->Control<QLineEdit>("MaskEditIP");
    EXPECT_TRUE(page->RadioAutoIP->isChecked());
    EXPECT_FALSE(ip->isEnabled());
    EXPECT_TRUE(TFrameQN_Page::PaintedButtonFace(ip));
    EXPECT_EQ(ip->displayText(), "192.168.  1.254");

    // Fixed settings: the edits open up and their fixed-width texts reach the writer.
    page->RadioManualIP->click();
    EXPECT_TRUE(ip->isEnabled());
    EXPECT_FALSE(TFrameQN_Page::PaintedButtonFace(ip));
    // The octets are typed without padding, but the model keeps three places for each: 4 * 3
    // digits and 3 dots make 15 characters, with the dots at positions 3, 7 and 11.
    ip->setText("10.1.2.3");
    page->Control<QLineEdit>("MaskEditGateway")->setText(" 10.  0.  0.  1");
    prompt.answer(A::Yes, kSend).answer(A::No, kRestart);
    page->ButtonSetNetModuleSettings->click();
    EXPECT_FALSE(form->Settings.Flag("MNet_AutoIP"));
    const QString stored = form->Settings.Text("MNet_IPAddr");
    EXPECT_EQ(stored.size(), 15);
    EXPECT_EQ(QString(stored[3]) + stored[7] + stored[11], "...");
    ASSERT_EQ(Shapes(form->PageQueue).first(), "1C03");
    EXPECT_EQ(WordsOf(form->PageQueue[0]).mid(5, 2), (QList<int>{0x0A00, 0x0001}));

    // Restore to defaults: one command and the read-back of the IP block, by firmware.
    const struct {
        // Both rows use model 1, so the firmware alone decides the addresses. The command writes 2
        // to 1C02 or 0119, and the read that follows takes 13 registers from 1C03 or 2002.
        const char* firmware;
        QStringList requests;
    } restores[] = {{"3.01", {"01,10,1C,02,00,01,02,00,02", "01,03,1C,03,00,0D"}},
                    {"2.10", {"01,10,01,19,00,01,02,00,02", "01,03,20,02,00,0D"}}};
    for (const auto& row : restores) {
        page = OpenPage<TFrameQNB_NetModuleSettings>(1, row.firmware, F::PageNetModule);
        // This question already covers the restart, so no answer to kRestart is queued.
        prompt.answer(A::Yes, "Are you sure you want to restart ZRQ-Net module and restore all Net Module Settings to "
                              "factory defaults?");
        page->ButtonResetInitiallization->click();
        EXPECT_EQ(form->PageQueue, row.requests) << row.firmware;
    }
}

TEST_F(DornixTNOutputNetPagesTest, MacLabelsFollowTheModelAndTheConnection)
{
    for (bool network : {false, true}) {
        auto* page = OpenPage<TFrameQNB_NetModuleSettings>(2, "3.01", F::PageNetModule, network);
        // isVisibleTo asks whether the label would show if the page did, so the result does not
        // depend on the window being on screen.
        EXPECT_EQ(page->LabelMACAddr->isVisibleTo(page), network);
        EXPECT_EQ(page->LabelMACAddrCaption->isVisibleTo(page), network);
    }
    // The MAC reply refreshes the page shown.
    auto* page = OpenPage<TFrameQNB_NetModuleSettings>(2, "3.01", F::PageNetModule, true);
    // Each register gives two bytes, high byte first: 0x0012, 0xABCD, 0xEF01 read as
    // 00-12-AB-CD-EF-01. No UpdateFromModel follows, so the reply itself has to reach the label.
    form->F03Response(0xF060, {0x0012, 0xABCD, 0xEF01});
    EXPECT_EQ(page->LabelMACAddrCaption->text(), "00-12-AB-CD-EF-01");
    page->StoreToModel();
    EXPECT_TRUE(form->Settings.Flag("MNetMACCaptionShown"));
}

TEST_F(DornixTNOutputNetPagesTest, SecondNetModulePageByFirmware)
{
    for (const char* firmware : {"2.10", "3.01"}) {
        SCOPED_TRACE(firmware);
        // The first digit of the firmware decides between the two register maps: 2.10 writes from
        // 2100 and 3.01 from 1D00.
        const bool moved = firmware[0] == '3';
        auto* page = OpenPage<TFrameQNB_NetModuleSettings2>(2, firmware, F::PageNetModule2);
        ASSERT_NE(page, nullptr);
        for (const char* check : {"CheckSequence", "CheckAlarmRecord", "CheckPQRecord", "CheckAlarmEvent", "CheckPQEvent"})
            EXPECT_EQ(page->Control(check)->isHidden(), !moved) << check;
        EXPECT_FALSE(page->Control("CheckEnergy")->isHidden());
        EXPECT_TRUE(page->Control("ComboLanguage")->isHidden());
        EXPECT_EQ(page->Control("EditSMTPUserPassword")->toolTip(),
                  moved ? "At most 32 chars (ASCII)" : "At most 12 chars (ASCII)");
        for (const char* secret : {"EditPassword", "EditSMTPUserPassword"})
            EXPECT_EQ(page->Control<QLineEdit>(secret)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(page->Control<QLineEdit>("EditDeviceDescription")->maxLength(), 40);

        page->Control<QLineEdit>("EditDeviceDescription")->setText("Feeder 7");
        // At 2.10 this box is hidden, but it can still be set from code and its state is stored,
        // so the flag is expected for both firmwares.
        page->Control<QCheckBox>("CheckPQEvent")->setChecked(true);
        prompt.answer(A::Yes, kSend).answer(A::No, kRestart);
        page->ButtonSetNetModuleSettings->click();
        EXPECT_EQ(form->Settings.Text("MNet_DeviceDescription"), "Feeder 7");
        EXPECT_TRUE(form->Settings.Flag("MNet_Mail_PQEvent"));
        EXPECT_EQ(Shapes(form->PageQueue).first(), moved ? "1D00" : "2100");
        EXPECT_EQ(form->PageQueue.size(), 8);
    }
}

// An address typed into a field of the input mask that lays three places an octet is refused
// quoting it as typed, not with the blanks the mask fills the places left empty with.
TEST_F(DornixTNOutputNetPagesTest, ARefusedAddressIsQuotedAsTypedWithoutTheMasksBlanks)
{
    // The dots belong to the input mask and are there even when octets are missing, so 8.8 is
    // quoted with two trailing dots. The rows cover a missing last octet, an octet above 255, an
    // empty octet in the middle and two missing octets.
    const struct {
        const char* edit;
        const char* typed;
        const char* quoted;
    } rows[] = {
        {"MaskEditIP", "1.5.5", "'1.5.5.'"},
        {"MaskEditSubnet", "255.255.255.256", "'255.255.255.256'"},
        {"MaskEditGateway", "10..1.1", "'10..1.1'"},
        {"MaskEditDNS1", "8.8", "'8.8..'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        auto* page = OpenPage<TFrameQNB_NetModuleSettings>(2, "3.01", F::PageNetModule);
        ASSERT_NE(page, nullptr);
        // All five addresses are made valid first, so the one typed below is the only reason for a
        // refusal.
        for (const char* key : {"MNet_IPAddr", "MNet_SubnetMask", "MNet_Gateway", "MNet_DNS1", "MNet_DNS2"})
            form->Settings.SetText(QLatin1String(key), QStringLiteral(" 10.  0.  0.  1"));
        form->Settings.SetFlag("MNet_AutoIP", false);
        page->UpdateFromModel();
        page->Control<QLineEdit>(QLatin1String(row.edit))->setText(QLatin1String(row.typed));
        prompt.answer(A::Yes, kSend).answer(A::Ok);
        // The prompt keeps its texts from row to row. Remembering the count lets the check look
        // just at those raised by this click, where the refusal comes last, after the send
        // question.
        const qsizetype shown = prompt.texts().size();
        page->ButtonSetNetModuleSettings->click();
        EXPECT_TRUE(form->PageQueue.isEmpty());
        const QStringList texts = prompt.texts().mid(shown);
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.last().startsWith(QLatin1String(row.quoted) + QLatin1String(" is not a valid IP address")))
            << texts.last().toStdString();
    }
}

}  // namespace
