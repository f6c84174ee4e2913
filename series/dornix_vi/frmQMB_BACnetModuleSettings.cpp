/*
 * Builds the ZRQ-BACnet settings page and moves its values between the controls and the form's
 * model. UpdateFromModel fills the IP fields, the bound controls and the MAC label; StoreToModel
 * takes the same three back. Without a form both return at once and the page keeps what it shows.
 * One button hands the settings to the form's send method, the other queues raw commands once the
 * user confirms.
 */
#include "series/dornix_vi/frmQMB_BACnetModuleSettings.h"

#include "series/dornix_vi/frmDornixVIForm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QList<ViSettingsRow>& MSTPRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<ViSettingsRow> rows = {
        {"MS/TP", "Node Address", "EditNodeAddr", ViBind::Edit, "MBACnet_NodeAddr", {}, "Range: 0~127", "", "UpDown2", 0, 127},
        {"MS/TP", "Baud Rate", "ComboBaudrate", ViBind::ComboText, "MBACnet_Baudrate", {"9600", "19200", "38400", "76800"},
         "", "bps"},
        {"MS/TP", "Max Info Frames", "EditMaxInfoFrames", ViBind::Edit, "MBACnet_MaxInfoFrames", {}, "Range: 1~255", "",
         "UpDown1", 1, 255},
    };
    return rows;
}

}  // namespace

TFrameQMB_BACnetModuleSettings::TFrameQMB_BACnetModuleSettings(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    auto* box = new QGroupBox(QStringLiteral("ZRQ-BACnet"), this);
    box->setObjectName(QStringLiteral("GroupBoxZRQBACnet"));
    auto* column = new QVBoxLayout(box);
    auto* ethernet = new QGroupBox(tr("Ethernet"), box);
    auto* form = new QFormLayout(ethernet);
    auto* mac = new QLabel(tr("MAC Address:"), ethernet);
    mac->setObjectName(QStringLiteral("LabelMACAddr"));
    LabelMACAddrCaption = new QLabel(ethernet);
    LabelMACAddrCaption->setObjectName(QStringLiteral("LabelMACAddrCaption"));
    form->addRow(mac, LabelMACAddrCaption);
    IP.Build(ethernet, form, QStringLiteral("MBACnet_"));
    auto* port = new QLineEdit(ethernet);
    port->setMaxLength(5);
    // This edit sits among the Ethernet rows, so it is made by hand and not by Build. Adding it to
    // Controls ties it to its settings key, and Show and Store then cover it like the table's
    // rows.
    Controls.Add({"", "BACnet Port:", "EditBACnetPort", ViBind::Edit, "MBACnet_BACnetPort", {}, "Default BACnet port: 47808"},
                 port);
    form->addRow(tr("BACnet Port:"), port);
    column->addWidget(ethernet);
    column->addWidget(Controls.Build(box, MSTPRows(), 1));
    // Starting values from the low end of each range; they stay only while there is no form to
    // show a model from.
    Controls.Control<QLineEdit>(QStringLiteral("EditNodeAddr"))->setText(QStringLiteral("0"));
    Controls.Control<QLineEdit>(QStringLiteral("EditMaxInfoFrames"))->setText(QStringLiteral("1"));
    Content->insertWidget(0, box);
    LimitToReferenceWidth(box);

    ButtonResetInitiallization = new QPushButton(tr("Restore to Defaults"), PanelButtom);
    ButtonResetInitiallization->setObjectName(QStringLiteral("ButtonResetInitiallization"));
    ButtonSetBACnetModuleSettings = new QPushButton(tr("Update Device"), PanelButtom);
    ButtonSetBACnetModuleSettings->setObjectName(QStringLiteral("ButtonSetBACnetModuleSettings"));
    PanelButtom->layout()->addWidget(ButtonResetInitiallization);
    PanelButtom->layout()->addWidget(ButtonSetBACnetModuleSettings);
    connect(ButtonResetInitiallization, &QPushButton::clicked, this,
            &TFrameQMB_BACnetModuleSettings::ButtonResetInitiallizationClick);
    connect(ButtonSetBACnetModuleSettings, &QPushButton::clicked, this,
            &TFrameQMB_BACnetModuleSettings::ButtonSetBACnetModuleSettingsClick);
    // Comes last because it writes to the MAC label and the controls made above.
    UpdateFromModel();
}

void TFrameQMB_BACnetModuleSettings::UpdateFromModel()
{
    TFormDornixVIForm* form = Form();
    if (!form)
        return;
    IP.Show(form->Settings);
    Controls.Show(form->Settings);
    LabelMACAddrCaption->setText(form->Meter.BACnetModuleMac);
}

void TFrameQMB_BACnetModuleSettings::StoreToModel()
{
    TFormDornixVIForm* form = Form();
    if (!form)
        return;
    IP.Store(form->Settings);
    Controls.Store(form->Settings);
    form->Meter.BACnetModuleMac = LabelMACAddrCaption->text();
}

void TFrameQMB_BACnetModuleSettings::ButtonSetBACnetModuleSettingsClick()
{
    WriteSettings(&TFormDornixVIForm::SendBACnetModuleSettings);
}

void TFrameQMB_BACnetModuleSettings::ButtonResetInitiallizationClick()
{
    if (!ConfirmCommand(tr("Are you sure you want to restart ZRQ-BACnet module and restore all BACnet Module Settings "
                           "to factory defaults?")))
        return;
    // The first command writes the value 2 to the single register 0x040F. The second reads 0x14 =
    // 20 registers from 0x0400, that is up to 0x0413: the start and count RegistersResponse
    // accepts for this page, so the reply refreshes the fields. A reply with another count would
    // be dropped there.
    Queue({QStringLiteral("01,10,04,0F,00,01,02,00,02"), QStringLiteral("01,03,04,00,00,14")});
}
