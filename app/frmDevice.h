#pragma once

#include "foundation/ProgramSettings.h"
#include "foundation/WidgetsFwd.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class TFormDeviceLogic;
class TFormPModbus;

// Re-creates the device windows of the settings file at start-up through the factory.
class DeviceFactoryRestorer : public DeviceWindowRestorer {
public:
    DeviceRestoreResult RestoreDevice(const DeviceSettings& device) override;
};

// The up/down buttons beside the address edit: step the number in the edit through 1..247,
// wrapping around.
class AddressUpDown : public QWidget {
    Q_OBJECT
public:
    AddressUpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent = nullptr);
    void Step(int delta);

    QToolButton* ButtonUp;
    QToolButton* ButtonDown;

private:
    QLineEdit* m_buddy;
    int m_min;
    int m_max;
};

// "Add Device" and "Device Properties", and the device factory that creates, restores and
// rebuilds device windows.
class TFormDevice : public QDialog {
    Q_OBJECT
public:
    explicit TFormDevice(QWidget* parent = nullptr);

    // Creates a device window of a type (DevTypeIndex, shown as DevTypeName) on the connection
    // named PortID, registers it with the connection and applies the settings; with the restore
    // flag it also imports the window's file in "PMT/" and puts the address into the settings
    // model. Returns the window, or none for an unknown connection, an unavailable type, an
    // address that is no byte, or a window that could not be built. Such a window leaves nothing
    // behind; its error goes to *error, or to an error box when error is null. A settings file
    // that cannot be read keeps the window with the settings given here (SettingsFileRefusal).
    static TFormDeviceLogic* CreateDeviceOfType(const DeviceSettings& settings, bool restore,
                                                QString* error = nullptr);
    static void ApplyDeviceSettings(TFormDeviceLogic* device, const DeviceSettings& settings, bool restore);
    // Why the window's own settings file in "PMT/" could not be read when it was restored; empty
    // when it was read or the settings have been saved or imported since. Such a file is left as
    // it is by the automatic save.
    static QString SettingsFileRefusal(const TFormDeviceLogic* device);
    static void ClearSettingsFileRefusal(const TFormDeviceLogic* device);
    // The settings of a device added in the dialog: logging off, the usual logging defaults.
    static DeviceSettings NewDeviceSettings(const QString& connectionName, int typeIndex, const QString& typeText,
                                            int address, const QString& description);
    // A meter of another model of the window's series: the window becomes that type and its
    // UI frame is built anew.
    static void AdoptReportedModel(TFormDeviceLogic* device, int modelIndex);

    // The first connection of that name, or none.
    static TFormPModbus* FindConnection(const QString& name);

    // Components.
    QComboBox* ComboDevice;
    QComboBox* ComboConn;
    QLineEdit* EditDevAddr;
    AddressUpDown* UpDownAddr;
    QLineEdit* EditMemo;
    QLabel* LabelNote;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    QString LastTypeText;
    // The connection and address Device Properties showed: an edit is a change of these (the
    // window's address may move meanwhile by the meter's acknowledged address write).
    QString OldConnectionName;
    int OldAddress = 0;
    // Set by the caller before showing: the window to edit; none for Add Device.
    QPointer<QWidget> EditDevice;

    // The type index of the selected item of ComboDevice (-1 when none).
    int SelectedType() const;

public slots:
    void FormShow();
    void ComboDeviceChange();
    void ButtonOkClick();

signals:
    // A typed character a description cannot hold was refused (the beep sounded).
    void DescriptionCharRefused(QChar ch);

protected:
    // FormShow runs once: when the dialog shows, or before, when its caller fills it first.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_formShown = false;
    void SelectType(int typeIndex);
    void MoveDevice(TFormDeviceLogic* device, const QString& fromName, const QString& toName);
};
