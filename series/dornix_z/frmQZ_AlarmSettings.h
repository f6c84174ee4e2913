#pragma once

#include "series/dornix_z/frmQZ_SettingsPage.h"

#include <QStringList>
#include <QWidget>

class TFormDornixZ;

class TFrameQZ_AlarmSettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_AlarmSettings(TFormDornixZ* frame);
    // The items of the rules' parameter lists: the 247 parameter types with their units.
    static const QStringList& ParameterItems();
    QWidget* PanelAlarmSetAlarm;
    QWidget* PanelAlarmSetWave1;
    QWidget* PanelAlarmSetWave2;
};
