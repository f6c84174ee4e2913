/*
 * Edits the net module's IP settings and ports, which live in the logic form's settings record.
 * Controls.Build makes the entries from a row table, and the base page moves the bound ones to and
 * from the record; the address mode and the MAC and WiFi texts have no binding and are moved by
 * hand here. The mode is a radio pair that also enables or greys the five address edits. Updating
 * hands a send function to UpdateDevice, while restoring defaults queues its requests directly.
 */
#include "series/selvar680/frmSv680_NetModuleSettings.h"

#include "series/selvar680/Selvar680Writers.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using B = Sv680Bind;
using F = TFormSelvar680Form;

// The edits that follow the address mode; the names have to match those in NetModuleRows, as
// RadioAutoIPClick looks them up.
const char* const kIpEdits[] = {"MaskEditIP", "MaskEditSubnet", "MaskEditGateway", "MaskEditDNS1", "MaskEditDNS2"};

// Rows marked B::None have no model field, so UpdateFromModel and StoreToModel carry their texts.
// Despite its name, LabelMACAddrCaption is the label that receives the address itself.
QList<Sv680Row> NetModuleRows()
{
    const char* ip = "|GroupBoxIP";
    return {
        {ip, "IP Address:", "MaskEditIP", B::Edit, "MNet_IPAddr", {}, "", "", "", 0, 0, 15},
        {ip, "Subnet Mask:", "MaskEditSubnet", B::Edit, "MNet_SubnetMask", {}, "", "", "", 0, 0, 15},
        {ip, "Default Gateway:", "MaskEditGateway", B::Edit, "MNet_Gateway", {}, "", "", "", 0, 0, 15},
        {ip, "Preferred DNS Server:", "MaskEditDNS1", B::Edit, "MNet_DNS1", {}, "", "", "", 0, 0, 15},
        {ip, "Alternate DNS Server:", "MaskEditDNS2", B::Edit, "MNet_DNS2", {}, "", "", "", 0, 0, 15},
        {"ZRQ-Net", "Modbus Port:", "EditModbusPort", B::Edit, "MNet_ModbusPort", {}, "Default modbus port: 502", "", "",
         0, 0, 5},
        {"ZRQ-Net", "Web Port (HTTP):", "EditWebPort", B::Edit, "MNet_WebPort", {}, "Default http port: 80", "", "", 0, 0,
         5},
        {"ZRQ-Net", "MAC Address:", "LabelMACAddrCaption", B::None, "", {}, "", "", "", 0, 0, 0, "LabelMACAddr"},
        {"|GroupBoxWiFi", "WiFi IP Address:", "LabelWiFiIPAddr", B::None, "", {}, "", "", "", 0, 0, 0, "LabelWiFiIP"},
    };
}

}  // namespace

TFrameSv680_NetModuleSettings::TFrameSv680_NetModuleSettings(TFormSelvar680* owner)
    : TFrameSv680_SettingsPage(owner)
{
    QWidget* panel = Main;
    QVBoxLayout* column = MainColumn;
    // Radio buttons under one parent exclude each other, so this pair gets a widget of its own.
    auto* radios = new QWidget(panel);
    auto* radioRow = new QHBoxLayout(radios);
    auto* automatic = new QRadioButton(tr("Obtain IP settings automatically"), radios);
    automatic->setObjectName(QStringLiteral("RadioAutoIP"));
    auto* manual = new QRadioButton(tr("Use the following IP settings"), radios);
    manual->setObjectName(QStringLiteral("RadioManualIP"));
    radioRow->addWidget(automatic);
    radioRow->addWidget(manual);
    column->addWidget(radios);
    column->addWidget(Controls.Build(panel, NetModuleRows(), 1));
    QPushButton* update = AddButton(QStringLiteral("ButtonUpdate"), tr("Update Device"));
    QPushButton* reset = AddButton(QStringLiteral("ButtonResetInitiallization"), tr("Restore to Defaults"));
    // Both buttons share one slot, which reads the state of RadioAutoIP rather than asking who
    // sent the signal. Since clicked is not emitted by setChecked, UpdateFromModel has to call the
    // slot itself.
    connect(automatic, &QRadioButton::clicked, this, &TFrameSv680_NetModuleSettings::RadioAutoIPClick);
    connect(manual, &QRadioButton::clicked, this, &TFrameSv680_NetModuleSettings::RadioAutoIPClick);
    connect(update, &QPushButton::clicked, this, &TFrameSv680_NetModuleSettings::ButtonUpdateClick);
    connect(reset, &QPushButton::clicked, this, &TFrameSv680_NetModuleSettings::ButtonResetInitiallizationClick);
    // Needs the radio buttons and the built rows, because it finds them by name.
    UpdateFromModel();
    if (FirmwareBelow("2.60"))
        Controls.Group(QStringLiteral("GroupBoxWiFi"))->hide();
}

void TFrameSv680_NetModuleSettings::UpdateFromModel()
{
    TFrameSv680_SettingsPage::UpdateFromModel();
    if (!Form())
        return;
    const TSelvar680Settings& s = Form()->Settings;
    auto* automatic = findChild<QRadioButton*>(QStringLiteral("RadioAutoIP"));
    auto* manual = findChild<QRadioButton*>(QStringLiteral("RadioManualIP"));
    // A mode the user has changed but not yet sent is left alone. Otherwise the model's value is
    // shown and noted as the pair's known state, 0 for automatic and 1 for manual.
    if (!SettingsRecord::KeepsChange(automatic)) {
        (s.NetDhcp ? automatic : manual)->setChecked(true);
        NoteRadioPair(automatic, manual, s.NetDhcp ? 0 : 1);
    }
    // Called even when the buttons were left as they are, so that the address edits always match
    // the mode shown.
    RadioAutoIPClick();
    Controls.Control<QLabel>(QStringLiteral("LabelMACAddrCaption"))->setText(s.NetMacText);
    Controls.Control<QLabel>(QStringLiteral("LabelWiFiIPAddr"))->setText(s.NetWifiIpText);
}

void TFrameSv680_NetModuleSettings::StoreToModel()
{
    // The base goes first, so the loop below reformats the newly stored texts and its result is
    // not overwritten.
    TFrameSv680_SettingsPage::StoreToModel();
    if (!Form())
        return;
    TSelvar680Settings& s = Form()->Settings;
    // Fixed-width octets, as the meter's address texts are; a text of no four octets stays as
    // typed for the writer to refuse.
    for (QString& ip : s.NetIpTexts) {
        const QStringList octets = ip.split(u'.');
        bool ok = octets.size() == 4;
        int values[4] = {};
        // The first octet that is not a number, an empty one included, ends the loop and leaves
        // the text untouched.
        for (int i = 0; ok && i < 4; ++i)
            values[i] = octets[i].trimmed().toInt(&ok);
        if (ok)
            ip = QString::asprintf("%3d.%3d.%3d.%3d", values[0], values[1], values[2], values[3]);
    }
    const QRadioButton* automatic = findChild<QRadioButton*>(QStringLiteral("RadioAutoIP"));
    // Uses the same coding as NoteRadioPair, so a result of 0 means the address is obtained
    // automatically.
    s.NetDhcp = RadioPairValue(automatic, automatic->isChecked() ? 0 : 1) == 0;
    s.NetMacText = Controls.Control<QLabel>(QStringLiteral("LabelMACAddrCaption"))->text();
    s.NetWifiIpText = Controls.Control<QLabel>(QStringLiteral("LabelWiFiIPAddr"))->text();
}

void TFrameSv680_NetModuleSettings::RadioAutoIPClick()
{
    const bool automatic = findChild<QRadioButton*>(QStringLiteral("RadioAutoIP"))->isChecked();
    for (const char* name : kIpEdits) {
        QWidget* edit = Controls.Control(QLatin1String(name));
        edit->setEnabled(!automatic);
        if (automatic)
            Sv680PaintButtonFace(edit);
        else
            Sv680PaintWindow(edit);
    }
}

void TFrameSv680_NetModuleSettings::ButtonUpdateClick()
{
    UpdateDevice([this] { return Form()->SendNetModuleSettings(); });
}

void TFrameSv680_NetModuleSettings::ButtonResetInitiallizationClick()
{
    if (!ConfirmCommand(tr("Are you sure you want to restart ZRQ-Net module and restore all Net Module Settings to "
                           "factory defaults?")))
        return;
    // The order matters: the read request comes after the restore command, as reading first would
    // fetch the values from before the restore.
    Queue({QStringLiteral("01,10,00,FF,00,01,02,00,02"), F::ReadRequest(0x0102, 13)});
}
