/*
 * Drives the network and BACnet module settings pages and checks what they show and which requests
 * a click queues. A test makes a window, puts values into its settings or hands it a register
 * block through F03Response, and edits controls as a user would. The answers to the message boxes
 * are lined up before the click that raises them. The outcome is read from form->PageQueue, whose
 * entries are requests as comma-separated hex bytes, from the stored settings, and from the texts
 * of the boxes.
 */
#include "DornixVIFrameFixture.h"

#include "series/dornix_vi/frmQMB_BACnetModuleSettings.h"
#include "series/dornix_vi/frmQM_NetModuleSettings.h"
#include "series/dornix_vi/frmQM_NetModuleSettings2.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

class DornixVINetModulePagesTest : public DornixVIFrameFixture {
protected:
    template <class T>
    T* Open(int page)
    {
        // ShowPage replaces the current page, so the pointer is taken after it. The cast gives
        // null when another kind of page came up, which is why callers assert the result before
        // using it.
        Frame()->ShowPage(page);
        return qobject_cast<T*>(Frame()->CurrentPage.data());
    }
};

// The block is 13 registers from 0x0102: the address mode, five addresses of two registers each,
// and two ports. It goes back as two writes, 11 registers at 0x0102 and 2 at 0x010D (0x0102 + 11),
// followed by a read of all 13.
TEST_F(DornixVINetModulePagesTest, NetModuleWritesBackWhatItReadWithTheEdits)
{
    Make(1, "3.50");
    auto* page = Open<TFrameQM_NetModuleSettings>(F::PageNetModule);
    ASSERT_TRUE(page);
    // Manual addresses 192.168.1.100, 255.255.255.0, 192.168.1.1, 8.8.8.8, 0.0.0.0; ports 502 and 80.
    const QList<uint16_t> block = {0, 0xC0A8, 0x0164, 0xFFFF, 0xFF00, 0xC0A8, 0x0101, 0x0808, 0x0808, 0, 0, 502, 80};
    // Each address is two words with the high byte first: 0xC0A8, 0x0164 is 192.168 and 1.100. The
    // leading 0 selects the manual address, so the address fields must come out enabled.
    form->F03Response(0x0102, block);
    EXPECT_TRUE(page->IP.RadioManualIP->isChecked());
    EXPECT_TRUE(page->IP.Addresses[0]->isEnabledTo(page));
    // Only this port is edited. 502 goes out unchanged as 01,F6 and 8080 as 1F,90, so a field lost
    // between reading and writing would show in the queue.
    page->Controls.Control<QLineEdit>("EditWebPort")->setText("8080");

    // The click asks twice, first whether to send and then whether to restart the module. No to
    // the second leaves just the two writes and the read in the queue.
    prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
    prompt.answer(Answer::No, "Are you sure you want to restart ZRQ-Net module?");
    page->ButtonSetNetModuleSettings->click();
    EXPECT_EQ(form->Settings.Text("MNet_IPAddr"), "192.168.  1.100");
    EXPECT_EQ(form->PageQueue,
              QStringList({"01,10,01,02,00,0B,16,00,00,C0,A8,01,64,FF,FF,FF,00,C0,A8,01,01,08,08,08,08,00,00,00,00",
                           "01,10,01,0D,00,02,04,01,F6,1F,90", "01,03,01,02,00,0D"}));
    EXPECT_EQ(IPAddressControls::NormalizedAddress("10.0.0.5"), " 10.  0.  0.  5");
}

TEST_F(DornixVINetModulePagesTest, AutomaticIPLocksTheAddresses)
{
    Make(1, "3.50");
    form->Settings.SetFlag("MNet_AutoIP", true);
    auto* page = Open<TFrameQM_NetModuleSettings>(F::PageNetModule);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->IP.RadioAutoIP->isChecked());
    // isEnabledTo(page) leaves the page's own enabled state out of account, so the check sees the
    // lock on the fields themselves.
    for (QLineEdit* edit : page->IP.Addresses) {
        EXPECT_FALSE(edit->isEnabledTo(page));
        EXPECT_TRUE(PaintedButtonFace(edit));
    }
    // Choosing the manual address unlocks the fields at once, with no reply from the meter in
    // between.
    page->IP.RadioManualIP->setChecked(true);
    for (QLineEdit* edit : page->IP.Addresses) {
        EXPECT_TRUE(edit->isEnabledTo(page));
        EXPECT_FALSE(PaintedButtonFace(edit));
    }
}

TEST_F(DornixVINetModulePagesTest, RestoreToDefaultsRestartsTheModuleOnlyAfterYes)
{
    // Each row queues a write of the value 2 to one register, 0x101A or 0x040F, and then a read of
    // the page's own block: 13 registers from 0x0102, or 20 from 0x0400.
    const struct {
        int page;
        const char* question;
        QStringList queued;
    } rows[] = {
        {F::PageNetModule,
         "Are you sure you want to restart ZRQ-Net module and restore all Net Module Settings to factory defaults?",
         {"01,10,10,1A,00,01,02,00,02", "01,03,01,02,00,0D"}},
        {F::PageBACnetModule,
         "Are you sure you want to restart ZRQ-BACnet module and restore all BACnet Module Settings to factory defaults?",
         {"01,10,04,0F,00,01,02,00,02", "01,03,04,00,00,14"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        Make(1, "3.50");
        Frame()->ShowPage(row.page);
        auto* button = Frame()->CurrentPage->findChild<QPushButton*>("ButtonResetInitiallization");
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled());
        // The refusal comes first, while the queue is still empty, so a write sent despite No
        // cannot hide behind the one that Yes queues.
        prompt.answer(Answer::No, QLatin1String(row.question));
        button->click();
        EXPECT_TRUE(form->PageQueue.isEmpty());
        prompt.answer(Answer::Yes, QLatin1String(row.question));
        button->click();
        EXPECT_EQ(form->PageQueue, row.queued);
    }
}

TEST_F(DornixVINetModulePagesTest, MacAddressIsShownOnlyOverTheNetworkFrom201)
{
    // The second and third rows each fail one condition, the firmware or the connection, so
    // neither alone is enough to show the address.
    const struct {
        const char* firmware;
        bool network;
        bool shown;
    } rows[] = {{"2.01", true, true}, {"2.00", true, false}, {"3.50", false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.firmware) + (row.network ? " network" : " serial"));
        Make(1, row.firmware, true, row.network);
        form->Meter.NetModuleMac = QStringLiteral("00-11-22-33-44-55");
        auto* page = Open<TFrameQM_NetModuleSettings>(F::PageNetModule);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->LabelMACAddr->isVisibleTo(page), row.shown);
        EXPECT_EQ(page->LabelMACAddrCaption->isVisibleTo(page), row.shown);
        // The caption holds the address even in the rows where it is hidden.
        EXPECT_EQ(page->LabelMACAddrCaption->text(), "00-11-22-33-44-55");
    }
}

TEST_F(DornixVINetModulePagesTest, SecondNetPageHintsAndWritability)
{
    // The limit does not simply grow with the version: 3.15 takes 32 characters, 3.20 only 12
    // again, and 3.31 takes 32. A single "from this version on" comparison would break a row.
    const struct {
        const char* firmware;
        const char* hint;
    } hints[] = {{"3.14", "At most 12 chars (ASCII)"},
                 {"3.15", "At most 32 chars (ASCII)"},
                 {"3.20", "At most 12 chars (ASCII)"},
                 {"3.31", "At most 32 chars (ASCII)"}};
    for (const auto& row : hints) {
        SCOPED_TRACE(row.firmware);
        Make(1, row.firmware);
        auto* page = Open<TFrameQM_NetModuleSettings2>(F::PageNetModule2);
        ASSERT_TRUE(page);
        auto* password = page->Controls.Control<QLineEdit>("EditSMTPUserPassword");
        EXPECT_EQ(password->toolTip(), row.hint);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(page->Controls.Control("ComboLanguage")->isVisibleTo(page));
    }
    // With the old layout on firmware 2.00 the send button works over a serial connection and is
    // disabled over the network.
    for (bool network : {true, false}) {
        SCOPED_TRACE(network);
        Make(1, "2.00", true, network);
        form->OldFirmwareLayout = true;
        auto* page = Open<TFrameQM_NetModuleSettings2>(F::PageNetModule2);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->ButtonSetNetModuleSettings->isEnabledTo(page), !network);
    }
}

TEST_F(DornixVINetModulePagesTest, SecondNetPageShowsItsBlocksAndWritesTheEdits)
{
    Make(1, "3.50");
    auto* page = Open<TFrameQM_NetModuleSettings2>(F::PageNetModule2);
    ASSERT_TRUE(page);
    // The description is 15 registers, two characters in each with the first in the high byte.
    QList<uint16_t> description(15, 0);
    description[0] = 0x4D31;  // "M1"
    form->F03Response(0x0200, description);
    EXPECT_EQ(page->Controls.Control<QLineEdit>("EditDeviceDescription")->text(), "M1");
    page->Controls.Control<QLineEdit>("EditMailInterval")->setText("60");
    page->Controls.Control<QLineEdit>("EditDeviceDescription")->setText("AB");
    prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
    prompt.answer(Answer::No, "Are you sure you want to restart ZRQ-Net module?");
    page->ButtonSetNetModuleSettings->click();
    ASSERT_EQ(form->PageQueue.size(), 8);
    // The whole description is written, 0x1E = 30 bytes: 41,42 for "AB" and 28 zeros, so a shorter
    // text leaves nothing of a longer one behind.
    EXPECT_EQ(form->PageQueue[0], "01,10,02,00,00,0F,1E,41,42" + QStringLiteral(",00").repeated(28));
}

// A rate the list lacks is shown as read and stays in the settings as 57600, but the write carries
// 00,FF in its place. The other words at 0x040B are the port 47808 (BA,C0), the node address 5 and
// the frame count 1. With the automatic address on, the first write is the mode register alone.
TEST_F(DornixVINetModulePagesTest, BACnetBaudRateOutsideTheListGoesOutAsUnknown)
{
    Make(1, "3.50");
    form->Settings.SetFlag("MBACnet_AutoIP", true);
    form->Settings.SetText("MBACnet_BACnetPort", "47808");
    form->Settings.SetText("MBACnet_NodeAddr", "5");
    form->Settings.SetText("MBACnet_Baudrate", "57600");
    form->Settings.SetText("MBACnet_MaxInfoFrames", "1");
    form->Meter.BACnetModuleMac = QStringLiteral("AA-BB-CC-DD-EE-FF");
    auto* page = Open<TFrameQMB_BACnetModuleSettings>(F::PageBACnetModule);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Controls.Control<QComboBox>("ComboBaudrate")->currentText(), "(as read: 57600)");
    EXPECT_EQ(page->LabelMACAddrCaption->text(), "AA-BB-CC-DD-EE-FF");
    EXPECT_TRUE(page->LabelMACAddrCaption->isVisibleTo(page));
    prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
    prompt.answer(Answer::No, "Are you sure you want to restart ZRQ-BACnet module?");
    page->ButtonSetBACnetModuleSettings->click();
    EXPECT_EQ(form->Settings.Text("MBACnet_Baudrate"), "57600");
    EXPECT_EQ(form->PageQueue,
              QStringList({"01,10,04,00,00,01,02,00,01", "01,10,04,0B,00,04,08,BA,C0,00,05,00,FF,00,01",
                           "01,03,04,00,00,14"}));
}

// An address the user typed that no four numbers make is refused quoting it as typed, without the
// blanks the field's input mask lays around each number, and naming the field by its caption.
TEST_F(DornixVINetModulePagesTest, ARefusedAddressIsQuotedAsTypedWithoutTheMasksBlanks)
{
    // The mask's dots stay in the quoted text: "1.5.5" lacks its fourth number and reads '1.5.5.',
    // and "8.8" reads '8.8..'. The other rows have an empty number or one above 255.
    const struct {
        int page;
        const char* edit;
        const char* typed;
        const char* message;
    } rows[] = {
        {F::PageBACnetModule, "MaskEditIP", "1.5.5", "'1.5.5.' is not a valid IP address for IP Address"},
        {F::PageBACnetModule, "MaskEditSubnet", "255.255.255.256", "'255.255.255.256' is not a valid IP address for Subnet Mask"},
        {F::PageBACnetModule, "MaskEditGateway", "10..1.1", "'10..1.1' is not a valid IP address for Default Gateway"},
        {F::PageNetModule, "MaskEditDNS1", "8.8", "'8.8..' is not a valid IP address for Preferred DNS Server"},
        {F::PageNetModule, "MaskEditDNS2", "300.1.2.3", "'300.1.2.3' is not a valid IP address for Alternate DNS Server"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        Make(1, "3.50");
        // The other addresses are ones the meter takes.
        for (const char* prefix : {"MNet_", "MBACnet_"})
            for (const char* key : {"IPAddr", "SubnetMask", "Gateway", "DNS1", "DNS2"})
                form->Settings.SetText(QLatin1String(prefix) + QLatin1String(key), QStringLiteral(" 10.  0.  0.  1"));
        Frame()->ShowPage(row.page);
        TDevicePage* page = qobject_cast<TDevicePage*>(Frame()->CurrentPage.data());
        ASSERT_TRUE(page);
        // The typed address counts only in manual mode; in automatic mode the fields are locked.
        page->findChild<QRadioButton*>("RadioManualIP")->setChecked(true);
        auto* edit = page->findChild<QLineEdit*>(QLatin1String(row.edit));
        ASSERT_TRUE(edit);
        edit->setText(QLatin1String(row.typed));
        prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion()).answer(Answer::Ok);
        // Counting the texts before the click leaves only this row's boxes in the slice below, the
        // refusal being the last of them.
        const qsizetype shown = prompt.texts().size();
        auto* button = page->findChild<QPushButton*>(row.page == F::PageNetModule ? "ButtonSetNetModuleSettings"
                                                                                 : "ButtonSetBACnetModuleSettings");
        button->click();
        // One bad address holds back the whole write, including the fields that are valid.
        EXPECT_TRUE(form->PageQueue.isEmpty());
        const QStringList texts = prompt.texts().mid(shown);
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.last().startsWith(QLatin1String(row.message))) << texts.last().toStdString();
    }
}

}  // namespace
