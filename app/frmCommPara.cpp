/*
 * Edits one connection, serial or network, of the port manager's table. Showing the dialog loads
 * the selected row into the fields; OK checks them and writes them back to that row, or to an
 * added one when IsNew is set. While the fields change, the connection name follows the port or
 * host as long as it still equals the last one seen, which LastPortName and LastHostName remember.
 * UpdateControls fits visibility and locking to the chosen type and to running polls.
 */
#include "app/frmCommPara.h"

#include "app/SerialPortProbe.h"
#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "app/frmPortManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QValidator>
#include <QVBoxLayout>

namespace {

constexpr int kDefaultTcpPort = 502;
constexpr int kDefaultInterval = 200;
constexpr int kMaxInterval = 60000;

// Refuses the characters a connection name may not hold, with a beep, as they are typed or
// pasted.
class ConnectionNameValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Invalid makes the line edit drop the whole change, so pasting "Plant/2" inserts nothing
    // rather than "Plant2".
    State validate(QString& input, int& /*pos*/) const override
    {
        static const QString refused = QStringLiteral("\"()*+,/:;<=>?[\\]|");
        for (const QChar c : std::as_const(input))
            if (refused.contains(c)) {
                QApplication::beep();
                return Invalid;
            }
        return Acceptable;
    }
};

// Gives the fallback for empty, non-numeric and int-overflowing text. isNumber lets a caller tell
// a typed value from the fallback: "502" and "" both give 502 with that fallback, but only the
// first sets it to true.
int NumberOr(const QString& text, int fallback, bool* isNumber = nullptr)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (isNumber)
        *isNumber = ok;
    return ok ? value : fallback;
}

} // namespace

QString SerialHelpText()
{
    return QStringLiteral(
        "1. Plug the USB serial adapter into this computer.\r\n"
        "2. Open the Device Manager of the operating system.\r\n"
        "3. Open the list \"Ports (COM & LPT)\".\r\n"
        "4. Find the entry named like \"USB Serial Port (COMx)\", for example COM4.\r\n"
        "5. The adapter's COM port number is the number after COM.\r\n"
        "6. Select that COM port here.");
}

QString NetworkHelpText()
{
    return QStringLiteral(
        "1. Connecting from an external network: Enter publicly forwarded IP address for the meter.\r\n"
        "2. Connecting from an internal network: Must match internal IP address on meter.\r\n"
        "3. Connecting directly from the meter: Local Area Network(LAN) setting on this computer must be "
        "configured to 192.168.1.10 or within meter's IP network. Enter IP address of meter here.");
}

// The manager must exist already and outlive the dialog: UpdateControls asks it at the end of the
// constructor, and later handlers use it again. The fields get their defaults before any signal is
// connected, so no handler runs on a half-built state.
TFormCommPara::TFormCommPara(TFormPortManager* manager, bool onlyIdlePort, QWidget* parent)
    : QDialog(parent), OnlyIdlePort(onlyIdlePort), manager_(manager)
{
    setWindowTitle(QStringLiteral("Connection Settings"));

    EditConnName = new QLineEdit(this);
    EditConnName->setMaxLength(40);
    // Parented to the edit, which therefore deletes it; setValidator itself takes no ownership.
    EditConnName->setValidator(new ConnectionNameValidator(EditConnName));
    RadioSerial = new QRadioButton(QStringLiteral("Serial Port"), this);
    RadioNet = new QRadioButton(QStringLiteral("Network"), this);
    ComboPortName = new QComboBox(this);
    ComboBaudrate = new QComboBox(this);
    ComboBaudrate->addItems({QStringLiteral("600"), QStringLiteral("1200"), QStringLiteral("2400"),
                             QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
                             QStringLiteral("38400"), QStringLiteral("57600")});
    ComboParity = new QComboBox(this);
    ComboParity->addItems({QStringLiteral("None 1"), QStringLiteral("None 2"), QStringLiteral("Odd"),
                           QStringLiteral("Even")});
    EditHost = new QLineEdit(this);
    EditHost->setMaxLength(32);
    EditTcpPort = new QLineEdit(this);
    EditTcpPort->setMaxLength(5);
    EditTcpPort->setToolTip(QStringLiteral("Default modbus port: 502"));
    EditQueryInterval = new QLineEdit(this);
    EditQueryInterval->setToolTip(QStringLiteral("Range: 0~60000(Recommended: 200)"));
    ImageHelp = new QToolButton(this);
    ImageHelp->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    ImageHelp->setAutoRaise(true);
    LabelNoteBaudrate = new QLabel(
        QStringLiteral("Note:  Baud Rate and Parity must match between meter\r\n and software. The default "
                       "setting is as follows:\r\n 19200 + None 1 for new meter (with display).\r\n 9600 + None 1 "
                       "for new transducer (without display)."),
        this);
    LabelNoteMbPort = new QLabel(QStringLiteral("Note:  Modbus Port must match between meter and software."), this);
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);

    labelPort_ = new QLabel(QStringLiteral("Com Port:"), this);
    labelBaudrate_ = new QLabel(QStringLiteral("Baud Rate:"), this);
    labelParity_ = new QLabel(QStringLiteral("Parity:"), this);
    labelHost_ = new QLabel(QStringLiteral("IP Address:"), this);
    labelTcpPort_ = new QLabel(QStringLiteral("Modbus Port:"), this);

    auto* types = new QHBoxLayout;
    types->addWidget(RadioSerial);
    types->addWidget(RadioNet);
    types->addStretch();
    types->addWidget(ImageHelp);
    auto* interval = new QHBoxLayout;
    interval->addWidget(EditQueryInterval);
    interval->addWidget(new QLabel(QStringLiteral("ms"), this));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), EditConnName);
    form->addRow(types);
    form->addRow(labelPort_, ComboPortName);
    form->addRow(labelBaudrate_, ComboBaudrate);
    form->addRow(labelParity_, ComboParity);
    form->addRow(labelHost_, EditHost);
    form->addRow(labelTcpPort_, EditTcpPort);
    form->addRow(QStringLiteral("Scan Interval:"), interval);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(LabelNoteBaudrate);
    layout->addWidget(LabelNoteMbPort);
    layout->addLayout(buttons);

    // The port list: COM1..COM128, each with its device path; with OnlyIdlePort only the
    // ports that open exclusively right now.
    for (int number = 1; number <= MaxPortNumber; ++number) {
        const QString name = QStringLiteral("COM%1").arg(number);
        const QString path = SerialPortPath(number);
        if (OnlyIdlePort && !PortOpensExclusively(path))
            continue;
        // The visible text may carry the device path, so the bare name is stored as item data, and
        // all lookups go by that data.
        ComboPortName->addItem(path.isEmpty() ? name : QStringLiteral("%1  (%2)").arg(name, path), name);
    }

    // Falls back to the first port when COM4 is not listed; on an empty list this selects nothing,
    // and PortName is then empty.
    if (!SelectPort(QStringLiteral("COM4")))
        ComboPortName->setCurrentIndex(0);
    ComboBaudrate->setCurrentText(QStringLiteral("19200"));
    ComboParity->setCurrentIndex(0);
    EditHost->setText(QHostAddress(QHostAddress::LocalHost).toString());
    EditTcpPort->setText(QString::number(kDefaultTcpPort));
    EditQueryInterval->setText(QString::number(kDefaultInterval));
    RadioSerial->setChecked(true);
    // The name starts out equal to the port name, and the two snapshots below let it follow later
    // changes.
    EditConnName->setText(PortName());
    LastPortName = PortName();
    LastHostName = EditHost->text();
    // Set by hand to match the serial default, because SerialChosen is not connected yet.
    ImageHelp->setToolTip(SerialHelpText());
    LabelNoteMbPort->hide();

    connect(ComboPortName, &QComboBox::currentIndexChanged, this, &TFormCommPara::PortChanged);
    connect(EditHost, &QLineEdit::textChanged, this, &TFormCommPara::HostChanged);
    // toggled fires for the button going off as well, so the test runs each handler only for the
    // type just chosen.
    connect(RadioSerial, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SerialChosen();
    });
    connect(RadioNet, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            NetworkChosen();
    });
    connect(ImageHelp, &QToolButton::clicked, this, &TFormCommPara::ShowHelp);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormCommPara::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateControls();
}

QString TFormCommPara::PortName() const
{
    return ComboPortName->currentData().toString();
}

// Looks for an exact match in the item data; when there is none, it returns false and the
// selection stays as it was.
bool TFormCommPara::SelectPort(const QString& portName)
{
    const int index = ComboPortName->findData(portName);
    if (index < 0)
        return false;
    ComboPortName->setCurrentIndex(index);
    return true;
}

void TFormCommPara::showEvent(QShowEvent* event)
{
    // Loads the fields before the base class handles the event, on every show, so a reused dialog
    // picks up the row selected now.
    FormShow();
    QDialog::showEvent(event);
}

void TFormCommPara::FormShow()
{
    setWindowTitle(IsNew ? QStringLiteral("New Connection") : QStringLiteral("Connection Settings"));
    const int selected = manager_->SelectedRow();
    // Applies with IsNew too: a new connection then starts from the selected row's values. Without
    // a selection the fields keep what they held.
    if (selected >= 0) {
        const ConnectionRow row = manager_->Row(selected);
        if (row.IsSerial()) {
            // Rows store only the number, "4" for COM4; ButtonOkClick strips the prefix again when
            // saving. An unlisted port shows the first entry.
            if (!SelectPort(QStringLiteral("COM") + row.PortOrHost))
                ComboPortName->setCurrentIndex(0);
            const int baud = ComboBaudrate->findText(row.BaudOrPort);
            // findText gives -1 for a rate not in the list, which would leave the box blank; the
            // first entry is shown instead.
            ComboBaudrate->setCurrentIndex(baud < 0 ? 0 : baud);
            EditQueryInterval->setText(row.Interval);
            // A parity text not in the list is shown as the one it reads as.
            const int parity = ComboParity->findText(row.Parity);
            ComboParity->setCurrentIndex(parity < 0 ? 0 : parity);
            RadioSerial->setChecked(true);
        } else {
            EditHost->setText(row.PortOrHost);
            EditTcpPort->setText(row.BaudOrPort);
            EditQueryInterval->setText(row.Interval);
            RadioNet->setChecked(true);
        }
        // Comes after the port, host and type, because their change handlers may rewrite the name.
        // The snapshots are then taken afresh: a row named like its port goes on following it, any
        // other name stays.
        EditConnName->setText(row.Name);
        LastPortName = PortName();
        LastHostName = EditHost->text();
    }
    // Needed even though the radio handlers call it, since setChecked emits nothing when that type
    // was already chosen, and polling may have started or ended since the last show.
    UpdateControls();
    (RadioSerial->isChecked() ? RadioSerial : RadioNet)->setFocus();
}

void TFormCommPara::UpdateControls()
{
    const bool serial = RadioSerial->isChecked();
    for (QWidget* widget : {static_cast<QWidget*>(labelPort_), static_cast<QWidget*>(ComboPortName),
                            static_cast<QWidget*>(labelBaudrate_), static_cast<QWidget*>(ComboBaudrate),
                            static_cast<QWidget*>(labelParity_), static_cast<QWidget*>(ComboParity)})
        widget->setVisible(serial);
    for (QWidget* widget : {static_cast<QWidget*>(labelHost_), static_cast<QWidget*>(EditHost),
                            static_cast<QWidget*>(labelTcpPort_), static_cast<QWidget*>(EditTcpPort)})
        widget->setVisible(!serial);
    // A serial connection cannot be confirmed without a listed port; a network one does not need
    // any.
    ButtonOk->setEnabled(!serial || ComboPortName->count() > 0);

    // A polling connection keeps its line; only its scan interval may change.
    const bool polling = manager_->AnyConnectionPolling();
    for (QWidget* widget : {static_cast<QWidget*>(EditConnName), static_cast<QWidget*>(ComboPortName),
                            static_cast<QWidget*>(ComboBaudrate), static_cast<QWidget*>(ComboParity),
                            static_cast<QWidget*>(EditHost), static_cast<QWidget*>(EditTcpPort)})
        widget->setEnabled(!polling);
    // While polling, only the button of the current type stays enabled, so the type cannot be
    // switched.
    RadioSerial->setEnabled(!polling || serial);
    RadioNet->setEnabled(!polling || !serial);
    // LoggingActive is tested before it is called, as it may be unset; without it the interval
    // stays editable.
    EditQueryInterval->setEnabled(!(manager_->LoggingActive && manager_->LoggingActive()));
}

void TFormCommPara::PortChanged()
{
    // The comparison uses the previous port, so it must come before the snapshot is renewed. With
    // the name "COM4", choosing COM7 renames it to "COM7"; a name such as "Plant" is left alone.
    if (EditConnName->text() == LastPortName)
        EditConnName->setText(PortName());
    LastPortName = PortName();
}

void TFormCommPara::HostChanged()
{
    // Runs on each keystroke, so the name grows along with the host. A host has at most 32
    // characters and fits the name's limit of 40, so the two stay equal.
    if (EditConnName->text() == LastHostName)
        EditConnName->setText(EditHost->text());
    LastHostName = EditHost->text();
}

void TFormCommPara::SerialChosen()
{
    UpdateControls();
    // Compares with the host because the network type was active until now: a name still equal to
    // it was never customised and becomes the port name.
    if (EditConnName->text() == LastHostName)
        EditConnName->setText(PortName());
    LastPortName = PortName();
    ImageHelp->setToolTip(SerialHelpText());
    LabelNoteBaudrate->show();
    LabelNoteMbPort->hide();
}

void TFormCommPara::NetworkChosen()
{
    UpdateControls();
    // The reverse of SerialChosen: a name equal to the last port turns into the host text.
    if (EditConnName->text() == LastPortName)
        EditConnName->setText(EditHost->text());
    LastHostName = EditHost->text();
    ImageHelp->setToolTip(NetworkHelpText());
    LabelNoteBaudrate->hide();
    LabelNoteMbPort->show();
}

void TFormCommPara::ShowHelp()
{
    if (RadioSerial->isChecked())
        Prompt().message(QStringLiteral("Help - Com Port"), SerialHelpText(), UserPrompt::Icon::Information,
                         UserPrompt::Buttons::Ok);
    else
        Prompt().message(QStringLiteral("Help - IP Address"), NetworkHelpText(), UserPrompt::Icon::Information,
                         UserPrompt::Buttons::Ok);
}

// Leaves the dialog open with the focus on the field to correct. It returns void, so that the void
// click handler can return its call directly.
void TFormCommPara::Refuse(const QString& text, QWidget* field)
{
    Prompt().info(text);
    field->setFocus();
}

// All checks come before the first change to the manager's table, so a refused entry leaves the
// table untouched.
void TFormCommPara::ButtonOkClick()
{
    const QString name = StripConnectionNameChars(EditConnName->text());
    if (name.isEmpty())
        return Refuse(QStringLiteral("Invalid name"), EditConnName);
    const int selected = manager_->SelectedRow();
    // When editing, the row's own name is no conflict and is skipped; a new connection is compared
    // with every row, including the selected one. The stripped name is compared, as that is what
    // gets stored.
    for (int index = 0; index < manager_->RowCount(); ++index)
        if ((IsNew || index != selected) && manager_->Row(index).Name == name)
            return Refuse(QStringLiteral("Name already in use"), EditConnName);

    const bool serial = RadioSerial->isChecked();
    // An empty or unreadable port field means the default port; a number no TCP port can have
    // is refused rather than stored.
    bool isNumber = false;
    const int tcpPort = NumberOr(EditTcpPort->text(), kDefaultTcpPort, &isNumber);
    // The range matters only for a network connection, so a leftover in the hidden port field
    // cannot block a serial one. "70000" is refused, while "abc" has become 502.
    if (!serial && isNumber && (tcpPort < 1 || tcpPort > 65535))
        return Refuse(QStringLiteral("The Modbus port must be from 1 to 65535."), EditTcpPort);

    int row = selected;
    if (IsNew) {
        row = manager_->AddRow({});
        // A negative index means that no row was added, so the dialog closes as cancelled.
        if (row < 0)
            return reject();
        manager_->SelectRow(row);
        manager_->ListViewPorts->setFocus();
    }
    // Reached when editing without a selected row: there is nothing to write to.
    if (row < 0)
        return reject();

    // Starts from the stored row, so members not set below keep their values.
    ConnectionRow values = manager_->Row(row);
    values.Name = name;
    // Out-of-range input is clamped rather than refused: "-5" becomes 0, "70000" becomes 60000,
    // and unreadable text gives 200.
    const int interval = qBound(0, NumberOr(EditQueryInterval->text(), kDefaultInterval), kMaxInterval);
    values.Interval = QString::number(interval);
    if (serial) {
        values.Type = QStringLiteral("Serial");
        // Drops the three letters of "COM", so "COM12" is stored as "12", the form FormShow
        // expects.
        values.PortOrHost = PortName().mid(3);
        values.BaudOrPort = ComboBaudrate->currentText();
        values.Parity = ComboParity->currentText();
    } else {
        values.Type = QStringLiteral("Network");
        values.PortOrHost = StripHostNameChars(EditHost->text());
        // Stores the parsed number, not the typed text, so an empty field is saved as 502.
        values.BaudOrPort = QString::number(tcpPort);
        // Parity has no meaning on a network line; clearing it removes what an earlier serial
        // setting left in the row.
        values.Parity.clear();
    }
    // Written before accept, so the row is up to date by the time the dialog reports success.
    manager_->SetRow(row, values);
    accept();
}
