#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/SettingsBlockPage.h"
#include "series/dornix/frmQB_Page.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

class TFormDornix;

// Page 10: the general settings group.
class TFrameQB_BaseSettings : public TSettingsBlockPage<TFrameQB_Page> {
    Q_OBJECT
public:
    explicit TFrameQB_BaseSettings(TFormDornix* frame);
    void UpdateFromModel() override;
    void StoreToModel() override;
    // The password controls by the connection: a network connection changes the password
    // through the dialog instead of the edit.
    void ApplyConnection(bool network);
    void ButtonSetBaseSettingsClick();
    void ButtonChangePasswordClick();

    QHash<QString, QLineEdit*> Edits;
    QHash<QString, QComboBox*> Combos;
    QLabel* LabelPassword;
    QLineEdit* EditPassword;
    QPushButton* ButtonChangePassword;
    QComboBox* ComboDevBaud;
    QGroupBox* GroupBoxDemand;
    QRadioButton* RadioGroupDOWorkings[2];
    QRadioButton* RadioButtonRO1Output0;
    QRadioButton* RadioButtonRO1Output1;
    QRadioButton* RadioButtonRO2Output0;
    QRadioButton* RadioButtonRO2Output1;
    QPushButton* ButtonSetBaseSettings;
};
