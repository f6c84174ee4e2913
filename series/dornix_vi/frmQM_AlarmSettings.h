#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/frmQM_Page.h"

#include <QStringList>

// The alarm settings: the global switches and sixteen rules, each with the parameter watched, a
// condition, a setpoint, a delay, an AND link to its partner rule and the outputs it drives.
class TFrameQM_AlarmSettings : public TFrameQM_Page {
    Q_OBJECT
public:
    static constexpr int RuleCount = 16;

    explicit TFrameQM_AlarmSettings(TFormDornixVI* owner);

    // The captions of parameter codes 0 .. count-1 with their unit suffixes, as the lists show them.
    static QStringList ParameterCaptions(int count);
    // How many parameter codes a firmware offers: 48, 51 from "1.40", 80 from "3.01".
    int ParameterCount() const;

    void UpdateFromModel() override;
    void StoreToModel() override;

    void ButtonSetAlarmSettingsClick();
    // The row handler: the condition and setpoint a rule's parameter allows (rule 1..16).
    void ComboAlarmVarChange(int rule);

    template <class T = QWidget>
    T* Control(const QString& name) const
    {
        return findChild<T*>(name);
    }

    QPushButton* ButtonSetAlarmSettings;
};
