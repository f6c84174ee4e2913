/*
 * Declares a settings page with nine rows of alarm rule widgets and one delay choice, plus one
 * override that loads them from the model and one that stores them back.
 */
#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/SettingsBlockPage.h"
#include "series/dornix/frmQB_Page.h"

#include <QList>

#include <array>
#include <cstdint>

class TFormDornix;

// Page 11: the nine alarm rules.
class TFrameQB_AlarmSettings : public TSettingsBlockPage<TFrameQB_Page> {
    Q_OBJECT
public:
    explicit TFrameQB_AlarmSettings(TFormDornix* frame);
    void UpdateFromModel() override;
    void StoreToModel() override;
    void ButtonSetAlarmSettingsClick();

    // One rule as a row of controls. The struct holds plain pointers and deletes nothing itself.
    struct RuleRow {
        QCheckBox* enabled;
        QComboBox* channel;
        QComboBox* condition;
        QLineEdit* target;
        QCheckBox* toDO1;
        QCheckBox* toDO2;
    };
    std::array<RuleRow, 9> Rules;
    QComboBox* ComboAlarmDelay;
    QPushButton* ButtonSetAlarmSettings;
};
