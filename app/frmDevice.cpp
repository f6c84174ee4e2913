/*
 * Runs the dialog that adds a device window or edits an open one, and builds device windows for
 * the dialog and for the restore of saved settings. The first show fills the fields, so EditDevice
 * has to be set before it to get the edit mode. OK checks the address and the connection, then
 * either passes new settings to CreateDeviceOfType or changes the open window in place.
 * RestoreDevice reaches the same factory with stored settings, and the window's own settings file
 * is then imported as well. Both ways find the connection by its name in the shared
 * ConnectionList. A settings file that cannot be read leaves the window standing and its reason in
 * a table keyed by the window.
 */
#include "app/frmDevice.h"

#include "app/TivoraApplication.h"
#include "foundation/DeviceSettingsFile.h"
#include "foundation/DeviceTypes.h"
#include "foundation/ShellHooks.h"
#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/SeriesRegistration.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace {

// Restored windows whose own settings file could not be read, with the reason.
QHash<const TFormDeviceLogic*, QString>& SettingsFileRefusals()
{
    // Built on first use. The pointers are only keys and are not followed here; an entry goes when
    // its window is destroyed, so a later window at the same memory address cannot inherit it.
    static QHash<const TFormDeviceLogic*, QString> refusals;
    return refusals;
}

// The range the dialog accepts, which is that of single Modbus devices. The factory and the
// restore take 0 to 255 instead, whatever fits the uint8_t of the window.
constexpr int MinAddress = 1;
constexpr int MaxAddress = 247;

// The hourglass while a window is built; back to normal however the build ends.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; tying the pair
    // to a scope keeps that true on early returns and exceptions.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The flags of a MonItems text: "1" and the Boolean word true count as set, anything else
// (and a missing token) as clear.
QList<bool> ParseLogItems(QString items, int count)
{
    // The text is taken by value because each NextCommaToken call takes the front token off it;
    // the caller's settings keep theirs. The result has exactly count flags: "1,0,TRUE" with a
    // count of 4 gives set, clear, set, clear.
    QList<bool> flags;
    for (int i = 0; i < count; ++i) {
        const QString token = NextCommaToken(items).trimmed();
        flags.append(token == QLatin1String("1") || token.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    }
    return flags;
}

// A character that the description filter removes (the blank only counts at the ends).
bool IsDescriptionMarker(QChar ch)
{
    const QString probe = QStringLiteral("a") + ch + QStringLiteral("a");
    return StripDescriptionChars(probe) != probe;
}

} // namespace

// --- address up/down ------------------------------------------------------------------------

AddressUpDown::AddressUpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), m_buddy(buddy), m_min(minimum), m_max(maximum)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ButtonUp = new QToolButton(this);
    ButtonUp->setArrowType(Qt::UpArrow);
    ButtonDown = new QToolButton(this);
    ButtonDown->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {ButtonUp, ButtonDown}) {
        b->setFixedSize(17, 11);
        // Holding a button down repeats its clicked signal, so the address keeps stepping.
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
    connect(ButtonUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(ButtonDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

// Steps the number in the buddy field and wraps at both ends: with 1 to 247, up from 247 gives 1
// and down from 1 gives 247. Text that is no number, or one outside the range such as 300, becomes
// the minimum whichever button was pressed.
void AddressUpDown::Step(int delta)
{
    bool ok = false;
    int value = m_buddy->text().trimmed().toInt(&ok);
    if (!ok || value < m_min || value > m_max)
        value = m_min;
    else if (value + delta > m_max)
        value = m_min;
    else if (value + delta < m_min)
        value = m_max;
    else
        value += delta;
    m_buddy->setText(QString::number(value));
}

// --- dialog ---------------------------------------------------------------------------------

TFormDevice::TFormDevice(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Add Device"));
    setModal(true);

    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    ComboDevice = new QComboBox(group);
    ComboConn = new QComboBox(group);
    EditDevAddr = new QLineEdit(QStringLiteral("1"), group);
    EditDevAddr->setToolTip(tr("Range: 1~247"));
    UpDownAddr = new AddressUpDown(EditDevAddr, MinAddress, MaxAddress, group);
    EditMemo = new QLineEdit(group);
    EditMemo->setMaxLength(100);
    // Lets eventFilter see the keys before the field does.
    EditMemo->installEventFilter(this);

    auto* addressRow = new QHBoxLayout;
    addressRow->setSpacing(0);
    addressRow->addWidget(EditDevAddr);
    addressRow->addWidget(UpDownAddr);
    grid->addWidget(new QLabel(tr("Device Type:"), group), 0, 0);
    grid->addWidget(ComboDevice, 0, 1);
    grid->addWidget(new QLabel(tr("Connection:"), group), 1, 0);
    grid->addWidget(ComboConn, 1, 1);
    grid->addWidget(new QLabel(tr("Device Address:"), group), 2, 0);
    grid->addLayout(addressRow, 2, 1);
    grid->addWidget(new QLabel(tr("Description:"), group), 3, 0);
    grid->addWidget(EditMemo, 3, 1);

    LabelNote = new QLabel(tr("Note: Device Address must match meter's device address."), this);
    ButtonOk = new QPushButton(tr("OK"), this);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(tr("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(LabelNote);
    layout->addLayout(buttons);

    connect(ComboDevice, &QComboBox::currentIndexChanged, this, &TFormDevice::ComboDeviceChange);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormDevice::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TFormDevice::SelectedType() const
{
    // Without a selection currentData() is an invalid QVariant and toInt() would give 0, which
    // could pass for a real type index; hence the explicit -1.
    return ComboDevice->currentIndex() < 0 ? -1 : ComboDevice->currentData().toInt();
}

void TFormDevice::SelectType(int typeIndex)
{
    // A type that is not listed, because its series is not available, leaves the current selection
    // as it is.
    const int at = ComboDevice->findData(typeIndex);
    if (at >= 0)
        ComboDevice->setCurrentIndex(at);
}

void TFormDevice::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns. Filling again there or on a second show would overwrite what the user has entered.
    if (!event->spontaneous() && !m_formShown)
        FormShow();
}

void TFormDevice::FormShow()
{
    m_formShown = true;
    // Only the types whose series is built are offered.
    const QSignalBlocker blockTypes(ComboDevice);
    // The type box stays blocked until this method returns, so ComboDeviceChange does not run for
    // any selection made here. That is why the description and LastTypeText are set by hand after
    // each one.
    ComboDevice->clear();
    for (const DeviceTypeRow& row : DeviceTypeTable()) {
        if (DeviceTypeAvailable(row.Index))
            ComboDevice->addItem(row.Text, row.Index);
    }
    ComboDevice->setCurrentIndex(ComboDevice->count() > 0 ? 0 : -1);
    SelectType(DefaultDeviceType);
    EditMemo->setText(ComboDevice->currentText());
    LastTypeText = ComboDevice->currentText();

    ComboConn->clear();
    for (TFormPModbus* connection : ConnectionList)
        ComboConn->addItem(connection->ConnectionName);
    ComboConn->setCurrentIndex(ComboConn->count() > 0 ? 0 : -1);

    if (EditDevice) {
        auto* device = qobject_cast<TFormDeviceLogic*>(EditDevice.data());
        if (!device) {
            // Queued, so the dialog closes once the running show has finished and not from inside
            // its own show event.
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
        setWindowTitle(tr("Device Properties"));
        SelectType(device->DeviceTypeIndex);
        // A window without a connection gets no selection. OldConnectionName is then the empty
        // text, so leaving the box alone does not count as an edit at OK.
        ComboConn->setCurrentIndex(device->Connection ? ComboConn->findText(device->Connection->ConnectionName) : -1);
        EditDevAddr->setText(QString::number(device->DeviceAddress));
        EditMemo->setText(device->Description);
        LastTypeText = ComboDevice->currentText();
        // The values OK compares with to tell whether the address or the connection was edited.
        OldConnectionName = ComboConn->currentText();
        OldAddress = device->DeviceAddress;
        ComboDevice->setEnabled(false);
        // While any connection polls, address and connection are locked; the description depends
        // on logging instead. ButtonOkClick tests the polling again, since it can begin while the
        // dialog is open.
        const bool polling = Shell().AnyConnectionPolling();
        ComboConn->setEnabled(!polling);
        EditDevAddr->setEnabled(!polling);
        UpDownAddr->setEnabled(!polling);
        EditMemo->setEnabled(!Shell().LoggingActive());
        return;
    }

    setWindowTitle(tr("Add Device"));
    // A new device needs a connection to join, so without one the dialog can only be cancelled.
    ButtonOk->setEnabled(ComboConn->count() > 0);
    // The active device window serves as the template: its type and connection are preselected.
    // Without one, the defaults set above stay.
    auto* active = qobject_cast<TFormDeviceLogic*>(Shell().ActiveMdiChild());
    if (!active)
        return;
    SelectType(active->DeviceTypeIndex);
    const int conn = active->Connection ? ComboConn->findText(active->Connection->ConnectionName) : -1;
    ComboConn->setCurrentIndex(conn >= 0 ? conn : (ComboConn->count() > 0 ? 0 : -1));
    // The next free address on a serial line; a network device usually sits alone at 1. Not
    // limited here: 248 is refused at OK.
    const bool network = active->Connection && active->Connection->IsNetwork;
    // Counts up from the active window's address: with 5 active and 6 taken, 7 is offered. From
    // 247 the loop does not run at all and 248 is shown.
    int next = active->DeviceAddress + 1;
    while (active->Connection && next <= MaxAddress && !active->Connection->AddressFree(next, nullptr))
        ++next;
    EditDevAddr->setText(network ? QStringLiteral("1") : QString::number(next));
    EditMemo->setText(ComboDevice->currentText());
    LastTypeText = ComboDevice->currentText();
}

void TFormDevice::ComboDeviceChange()
{
    // The description follows the type only while it still equals the previous type's text; once
    // the user has typed another, it stays. LastTypeText moves on in either case, so it names the
    // type selected before the next change.
    const QString text = ComboDevice->currentText();
    if (EditMemo->text() == LastTypeText)
        EditMemo->setText(text);
    LastTypeText = text;
}

bool TFormDevice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditMemo && event->type() == QEvent::KeyPress) {
        // Keys without text, such as the arrows, give an empty string and pass. Returning true for
        // a refused character keeps it from reaching the field.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed.size() == 1 && IsDescriptionMarker(typed.at(0))) {
            QApplication::beep();
            emit DescriptionCharRefused(typed.at(0));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormDevice::ButtonOkClick()
{
    bool ok = false;
    int address = EditDevAddr->text().trimmed().toInt(&ok);
    // Text that is no number becomes -1, so the range test below refuses it along with 0 and 248.
    if (!ok)
        address = -1;
    if (address < MinAddress || address > MaxAddress) {
        // The user's entries stay; only the address needs correcting.
        Prompt().info(tr("Invalid device address"));
        EditDevAddr->setFocus();
        EditDevAddr->selectAll();
        return;
    }
    // Cleaned again here because the key filter sees only single typed characters; text pasted or
    // dropped into the field does not pass through it.
    const QString description = StripDescriptionChars(EditMemo->text());
    const QString connectionName = ComboConn->currentText();

    auto* device = qobject_cast<TFormDeviceLogic*>(EditDevice.data());
    // When adding, both flags are true, since there are no old values to compare with.
    const bool addressEdited = !EditDevice || address != OldAddress;
    const bool connectionEdited = !EditDevice || connectionName != OldConnectionName;
    // Another address or connection may put another meter behind a polling window: refused,
    // also when polling began after the dialog showed; the rest of the edit may still go.
    if (EditDevice && (addressEdited || connectionEdited) && Shell().AnyConnectionPolling()) {
        Prompt().info(tr("Please disconnect before changing the address or the connection of a device."));
        // The old values go back and the fields are locked, so the next OK finds neither edited
        // and can store the description alone. With 5 as the old address and 9 typed, the field
        // shows 5 again.
        EditDevAddr->setText(QString::number(OldAddress));
        ComboConn->setCurrentIndex(ComboConn->findText(OldConnectionName));
        for (QWidget* field : {static_cast<QWidget*>(ComboConn), static_cast<QWidget*>(EditDevAddr),
                               static_cast<QWidget*>(UpDownAddr)})
            field->setEnabled(false);
        return;
    }
    // The address the window will have: the one it holds when the user left the field alone.
    const int newAddress = addressEdited || !device ? address : device->DeviceAddress;
    // The duplicate test runs before anything is changed, so a refusal leaves the window, its
    // connection and the dialog's entries as they were.
    if (TFormPModbus* connection = FindConnection(connectionName)) {
        if (!connection->AddressFree(newAddress, device)) {
            Prompt().error(tr("Device address in '%1' does not allow duplicates").arg(connection->ConnectionName));
            EditDevAddr->setFocus();
            return;
        }
    }

    if (!EditDevice) {
        CreateDeviceOfType(
            NewDeviceSettings(connectionName, SelectedType(), ComboDevice->currentText(), address, description),
            false);
        accept();
        return;
    }
    if (!device) {
        reject();
        return;
    }
    // An edit of address or connection was refused above if polling was on, so normally only the
    // description changes while this is true.
    const bool polling = Shell().AnyConnectionPolling();
    if (connectionEdited)
        MoveDevice(device, OldConnectionName, connectionName);
    if (addressEdited)
        device->MoveToAddress(uint8_t(address));
    device->Description = description;
    if (polling)
        device->CaptionRefreshPending = true;  // the connection formats it after the next query
    else
        device->setWindowTitle(device->FormatDeviceCaption(device->windowTitle()));
    accept();
}

void TFormDevice::MoveDevice(TFormDeviceLogic* device, const QString& fromName, const QString& toName)
{
    // An unknown or empty name skips its half, so a window that had no connection is simply added
    // to the new one.
    if (TFormPModbus* from = FindConnection(fromName))
        from->RemoveDevice(device);
    if (TFormPModbus* to = FindConnection(toName))
        to->AddDevice(device);
}

// --- factory --------------------------------------------------------------------------------

TFormPModbus* TFormDevice::FindConnection(const QString& name)
{
    // Names are compared exactly, including case, and the first match wins. The result is null
    // when none matches, which callers have to test.
    for (TFormPModbus* connection : ConnectionList) {
        if (connection->ConnectionName == name)
            return connection;
    }
    return nullptr;
}

DeviceSettings TFormDevice::NewDeviceSettings(const QString& connectionName, int typeIndex, const QString& typeText,
                                             int address, const QString& description)
{
    // Starting values for a window that has no saved section. MonItems stays empty, which makes
    // CreateDeviceOfType leave the log items as the new window has them.
    DeviceSettings s;
    s.PortID = connectionName;
    s.DevTypeIndex = typeIndex;
    s.DevTypeName = typeText;
    s.DevAddr = address;
    s.DevMemo = description;
    s.MonEnabled = false;
    s.MonItems.clear();
    s.MonIntervalMin = 15;
    s.MonUnitIsSec = false;
    s.LogFileDurationFlag = false;
    s.MonDays = 1;
    s.LogFileFormat = 0;
    s.LogColumnName = 1;
    s.LogFileName.clear();
    s.LogFilePath.clear();
    return s;
}

TFormDeviceLogic* TFormDevice::CreateDeviceOfType(const DeviceSettings& settings, bool restore, QString* error)
{
    // PortID holds the connection's name, not a port. The refusals before the build return null
    // without filling error; RestoreDevice makes the same tests beforehand to have a reason to
    // report.
    TFormPModbus* connection = FindConnection(settings.PortID);
    const int address = settings.DevAddr;
    if (!connection || address < 0 || address > 255)
        return nullptr;
    const DeviceSeries* series = DeviceSeriesOf(settings.DevTypeIndex);
    if (!series)
        return nullptr;

    WaitCursor wait;
    TFormDeviceLogic* device = nullptr;
    try {
        device = CreateDeviceForType(settings.DevTypeIndex);
        if (!device)
            return nullptr;
        // The window joins its connection before the settings are applied, so it already belongs
        // to it when its caption is formatted and it is shown.
        connection->AddDevice(device);
        ApplyDeviceSettings(device, settings, restore);
        // Series without log items leave SetLogItems null. This comes after ApplyDeviceSettings,
        // so on a restore the flags from the section are set after the import of the window's own
        // file and have the last word.
        if (!settings.MonItems.isEmpty() && series->SetLogItems)
            series->SetLogItems(device, ParseLogItems(settings.MonItems, series->LogItemCount));
        // Also after the import: the address in the section, not one the file may have brought, is
        // what the series is given.
        if (restore && series->SetSettingsAddress)
            series->SetSettingsAddress(device, QString::number(address));
        return device;
    } catch (...) {
        const QString reason = ExceptionMessage(std::current_exception());
        // No half-built window stays behind: it leaves its connection and goes.
        if (device) {
            // Leaves the connection before the delete, so that the connection is not left holding
            // a pointer to a destroyed window.
            connection->RemoveDevice(device);
            delete device;
        }
        // A caller that passes error gets the reason and does its own reporting; without it the
        // user sees a message box.
        if (error)
            *error = reason;
        else
            Prompt().error(tr("The device window '%1 (%2,%3)' could not be created: %4")
                               .arg(settings.DevMemo, settings.PortID, QString::number(address), reason));
        return nullptr;
    }
}

void TFormDevice::ApplyDeviceSettings(TFormDeviceLogic* device, const DeviceSettings& s, bool restore)
{
    device->DeviceTypeIndex = s.DevTypeIndex;
    device->DeviceTypeName = s.DevTypeName;
    // The narrowing loses nothing because CreateDeviceOfType has already refused values outside 0
    // to 255.
    device->DeviceAddress = uint8_t(s.DevAddr);
    device->Description = s.DevMemo;
    device->MonEnabled = s.MonEnabled;
    device->MonIntervalMin = s.MonIntervalMin;
    device->MonUnitIsSec = s.MonUnitIsSec;
    device->LogFileDurationFlag = s.LogFileDurationFlag;
    device->MonDays = s.MonDays;
    device->LogFileFormat = s.LogFileFormat;
    device->LogColumnName = s.LogColumnName;
    device->LogFileName = s.LogFileName;
    QString path = s.LogFilePath;
    // Drops trailing separators of either kind, so "/data/log//" becomes "/data/log". The size
    // test keeps a lone "/" and ends the loop.
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    device->LogFilePath = path;

    // The caption must be set before the file lookup below, because the name of the settings file
    // is made from the window title.
    device->setWindowTitle(device->FormatDeviceCaption(device->windowTitle()));
    Shell().ShowDeviceWindow(device);

    if (!restore)
        return;
    // A missing file is no failure: the window keeps the settings from its section and no refusal
    // is noted.
    const QString fileName = DeviceSettingsPath(ProgramFolder, device->windowTitle());
    if (!QFileInfo::exists(fileName))
        return;
    QString reason;
    // The exception is caught here and not left to CreateDeviceOfType, whose handler would delete
    // the window. A plain false from ImportSettings ends in the same refusal, only without a
    // reason after the colon.
    try {
        if (device->ImportSettings(fileName))
            return;
    } catch (...) {
        reason = ExceptionMessage(std::current_exception());
    }
    // The window stays with the settings it was given; the file waits for the user.
    QString refusal =
        tr("the device settings file '%1' could not be read").arg(DeviceSettingsFileName(device->windowTitle()));
    if (!reason.isEmpty())
        refusal += QStringLiteral(": ") + reason;
    // The clean-up is connected only with the first refusal of a window. The lambda uses the
    // pointer just as a key, since by the time destroyed is emitted the derived parts of the
    // window are gone.
    if (!SettingsFileRefusals().contains(device))
        QObject::connect(device, &QObject::destroyed, [device] { SettingsFileRefusals().remove(device); });
    SettingsFileRefusals().insert(device, refusal);
}

QString TFormDevice::SettingsFileRefusal(const TFormDeviceLogic* device)
{
    // Gives an empty text both for a window that never had a refusal and for one whose refusal was
    // cleared.
    return SettingsFileRefusals().value(device);
}

void TFormDevice::ClearSettingsFileRefusal(const TFormDeviceLogic* device)
{
    // Blanks the text but keeps the key. The key shows that the clean-up is already connected, so
    // a later refusal does not connect it a second time. The test keeps operator[] from adding
    // entries for other windows.
    if (SettingsFileRefusals().contains(device))
        SettingsFileRefusals()[device].clear();
}

DeviceRestoreResult DeviceFactoryRestorer::RestoreDevice(const DeviceSettings& s)
{
    using Outcome = DeviceRestoreResult::Outcome;
    // Whatever keeps a window from coming back, its section stays in the settings file for the
    // user to put right (a connection section a damaged key or count hid) or for a build that
    // has the series.
    if (!TFormDevice::FindConnection(s.PortID)) {
        return {Outcome::Failed, s.PortID.isEmpty()
                                     ? TFormDevice::tr("the section names no connection")
                                     : TFormDevice::tr("no connection is named '%1'").arg(s.PortID)};
    }
    // Has to come before the availability test, whose message reads the Text of the row found
    // here.
    if (!DeviceTypeOf(s.DevTypeIndex))
        return {Outcome::Failed, TFormDevice::tr("the device type index %1 is unknown").arg(s.DevTypeIndex)};
    if (!DeviceTypeAvailable(s.DevTypeIndex)) {
        return {Outcome::Failed,
                TFormDevice::tr("the device type '%1' is not available").arg(DeviceTypeOf(s.DevTypeIndex)->Text)};
    }
    if (s.DevAddr < 0 || s.DevAddr > 255)
        return {Outcome::Failed, TFormDevice::tr("invalid device address %1").arg(s.DevAddr)};
    // Filled only when building the window throws.
    QString error;
    if (!TFormDevice::CreateDeviceOfType(s, true, &error))
        return {Outcome::Failed, error};
    return {Outcome::Restored, {}};
}

void TFormDevice::AdoptReportedModel(TFormDeviceLogic* device, int modelIndex)
{
    AdoptModelOfSeries(device, modelIndex);
}
