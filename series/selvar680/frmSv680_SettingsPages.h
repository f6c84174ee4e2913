#pragma once

#include "device/ChangePasswordDialog.h"
#include "series/selvar680/frmSv680_SettingsPage.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// "General": communication, password, energy pulses, demand, display, rated voltage and seals.
class TFrameSv680_BaseSetting : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_BaseSetting(TFormSelvar680* owner);
    void UpdateFromModel() override;

    void ButtonSetBaseSettingsClick();
    void ButtonChangePasswordClick();
    // The sub-interval is set only for the rolling window demand (it is still written).
    void RGDemandAlgorithmicClick();
};

// "Change Password" of the Selvar 680: the write at 0x0805 and the read-back of the general block.
// Before the meter's password has been read no entry can match it.
class TFormSv680_ChangePassword : public ChangePasswordDialog {
    Q_OBJECT
public:
    explicit TFormSv680_ChangePassword(TFrameSv680_Page* page);

protected:
    TFormDeviceLogic* Logic() const override;
    void QueuePasswordWrite(int password) override;

private:
    TFrameSv680_Page* m_page;
};

// "User and CT": the 18 users' names, channels and display, the three-phase wiring, the CTs.
class TFrameSv680_UserAndCTSettings : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_UserAndCTSettings(TFormSelvar680* owner);
    void ButtonSetUserSettingsClick();
    void ButtonResetInitiallizationClick();
};

// "Alarm": the global enable and ten limit channels, each a parameter chosen by group and name.
class TFrameSv680_AlarmSettings : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_AlarmSettings(TFormSelvar680* owner);
    void UpdateFromModel() override;
    // Channel c (1..10) took another group: its parameter list is that group's.
    void ComboAlarmVarChange(int channel);
    void ButtonSetAlarmSettingsClick();
};

// "DI, RO and Event": inputs as states or counters, the relays, the system-event alarms.
class TFrameSv680_DIROandEventAlarmSettings : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_DIROandEventAlarmSettings(TFormSelvar680* owner);
    // The input configuration block: the model, then each row by the meter's input kind.
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    // Input n (1..8) took another type: its counter controls follow.
    void ComboDITypeChange(int input);
    void ButtonClearDIClick(int input);
    void ButtonSetDIROSettingsClick();

private:
    void EnableCounterRow(int input, bool enabled);
};

// "Pulse Input": the program's own names, categories, units and ratios of the eight inputs.
class TFrameSv680_PulseInputSettings : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_PulseInputSettings(TFormSelvar680* owner);
    void StoreToModel() override;
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    void LoadChoiceLists();
    void LockWhileLogging();
    void ButtonUpdateClick();
    void ButtonAdvancedClick();

private:
    // False, with the conversion error shown, at the first ratio that is no number.
    bool StoreNaming();
};

// "Net Module": the module's IP settings, ports, MAC and WiFi addresses, factory defaults.
class TFrameSv680_NetModuleSettings : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_NetModuleSettings(TFormSelvar680* owner);
    void UpdateFromModel() override;
    void StoreToModel() override;
    void RadioAutoIPClick();
    void ButtonUpdateClick();
    void ButtonResetInitiallizationClick();
};

// "Net Module 2": the module's description, language, password and mails.
class TFrameSv680_NetModuleSettings2 : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_NetModuleSettings2(TFormSelvar680* owner);
    void ButtonUpdateClick();
};
