#pragma once

#include "foundation/WidgetsFwd.h"

#include <QString>
#include <QStringList>

#include <QtGlobal>

// The alarm-parameter catalogue of the submeters: catalogue indexes 0..352 in four groups
// (incoming real-time, user real-time, incoming demand, user demand). A window built for the
// Selvar 683 (model index 0) names only the active-power parameters; every other model names
// them all. Indexes without a name are not offered.
namespace Selvar680Alarm {

inline constexpr int ParameterCount = 353;
inline constexpr int ChannelCount = 10;

// The caption of the group holding index ("Real-Time Metering(Incoming)", ...), "" outside 0..352.
QString AlarmGroupName(int index);
// The group whose caption equals the text exactly; 0 for any other text.
int AlarmGroupIndex(const QString& caption);
// The four captions in group order.
const QStringList& GroupCaptions();
// The name of an index for the built model, "" when it has none. withGroup puts the group's
// prefix and "> " in front, and " (Incoming)" behind for the incoming groups.
QString AlarmParameterName(int index, bool withGroup, int builtModelIndex);
// The names of a group (0..3) in index order, without the unnamed ones; empty for another group.
QStringList GroupParameterNames(int group, int builtModelIndex);
// The first index of the group whose name equals name exactly; 0 when none does.
int AlarmParameterIndex(int group, const QString& name, int builtModelIndex);
// The setpoint register as a signed number, with " %" unless the index is one of the 29
// absolute-value parameters (frequency and power factors).
// A setpoint's text: a percentage of the rated value, or the absolute value; a parameter the
// model's catalogue does not name has no unit, its setpoint is the meter's number alone.
QString FormatAlarmSetpoint(int index, quint16 value, int builtModelIndex);
bool IsAbsoluteValueParameter(int index);
// The Alarm page's lists of one channel: for the group chosen (0..3) the parameter list gets
// that group's names; with no group chosen it stays as it is.
void FillAlarmParameterList(const QComboBox& groupList, QComboBox& parameterList, int builtModelIndex);

}  // namespace Selvar680Alarm
