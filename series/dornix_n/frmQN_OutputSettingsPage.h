#pragma once

// The digital I/O settings of a Dornix-N meter (relay outputs, alarm limits, inputs): one design
// in three variants, all sent with SendIOSettings. Serves the page units TFrameQN_OutputSettings,
// TFrameQNT_OutputSettings and TFrameQN9_OutputSettings.

#include "foundation/WidgetsFwd.h"
#include "series/dornix_n/frmQN_SettingsPage.h"

class QNOutputSettingsPage : public QNSettingsPage {
    Q_OBJECT
public:
    // TFrameQN_OutputSettings, TFrameQNT_OutputSettings, TFrameQN9_OutputSettings.
    enum class Variant { QN, QNT, QN9 };
    static QList<QNSettingsRow> Rows(Variant variant, bool from201);

    void ButtonSetOutputSettingsClick();

    QPushButton* ButtonSetOutputSettings = nullptr;
    QRadioButton* RadioButtonROOutput0 = nullptr;
    QRadioButton* RadioButtonROOutput1 = nullptr;

protected:
    QNOutputSettingsPage(TFormDornixTN* owner, Variant variant);
    void AfterUpdate() override;
    void BeforeStore() override;
};

class TFrameQN_OutputSettings : public QNOutputSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQN_OutputSettings(TFormDornixTN* owner);
};

class TFrameQNT_OutputSettings : public QNOutputSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQNT_OutputSettings(TFormDornixTN* owner);
};

class TFrameQN9_OutputSettings : public QNOutputSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQN9_OutputSettings(TFormDornixTN* owner);
};
