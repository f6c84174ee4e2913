#pragma once

// The general settings of a Dornix-N meter: one design in four variants, chosen by the frame by
// firmware and model. On a network connection the password edit gives way to "Change Password".
// Serves the page units TFrameQN_BaseSettings, TFrameQNT_BaseSettings, TFrameQNW_BaseSettings
// and TFrameQN9_BaseSettings.

#include "foundation/WidgetsFwd.h"
#include "series/dornix_n/frmQN_SettingsPage.h"

class QNGeneralSettingsPage : public QNSettingsPage {
    Q_OBJECT
public:
    // TFrameQN_BaseSettings, TFrameQNT_BaseSettings, TFrameQNW_BaseSettings, TFrameQN9_BaseSettings.
    enum class Variant { QN, QNT, QNW, QN9 };
    static QList<QNSettingsRow> Rows(Variant variant);

    void ButtonSetBaseSettingClick();
    void ButtonChangePasswordClick();
    void EditSAGHalfcycleChange();

    QLineEdit* EditPassword = nullptr;
    QPushButton* ButtonChangePassword = nullptr;
    QPushButton* ButtonSetBaseSetting = nullptr;  // "ButtonSetBaseSettings" on TFrameQN_BaseSettings

protected:
    QNGeneralSettingsPage(TFormDornixTN* owner, Variant variant);
    void AfterUpdate() override;
    void BeforeStore() override;

private:
    // The CT secondary edits follow the meter's current input.
    void ShowCTSecondary(const char* edit);
    // Hides a group box or a control with its caption label.
    void HideGroup(const char* caption);
    void HideControl(const QString& name);
    // A hidden edit keeps its number, or takes the default when it holds none.
    void KeepNumber(const char* edit, double fallback);

    Variant m_variant;
};

class TFrameQN_BaseSettings : public QNGeneralSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQN_BaseSettings(TFormDornixTN* owner);
    // This page's name for "Update Device".
    void ButtonSetBaseSettingsClick() { ButtonSetBaseSettingClick(); }
};

class TFrameQNT_BaseSettings : public QNGeneralSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQNT_BaseSettings(TFormDornixTN* owner);
};

class TFrameQNW_BaseSettings : public QNGeneralSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQNW_BaseSettings(TFormDornixTN* owner);
};

class TFrameQN9_BaseSettings : public QNGeneralSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQN9_BaseSettings(TFormDornixTN* owner);
};
