#pragma once

// Which field's written word depends on which, per settings page of every series, as the meters
// define their registers: a setpoint means a value only under its rule's item (its parameter's
// unit and scale) and operator, an analog output's input points are in its parameter's units and
// its output points in the AO type's, a data log's start goes in the time's bytes or in its daily
// hour and minute by the logging mode, a Falko limit holds its sign by its option and, on the 360,
// its channel by the output's parameter; a Selvar 680 alarm's parameter is
// the index of its name within its group. The walks judge what goes back with an entry by this
// table, never by what the program declares.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstring>

namespace smoke {

struct ReadByRelation {
    const char* series;           // the TypeRow's series
    const char* entry;            // the entry's object name, a whole match
    QList<const char*> partners;  // the fields it is read by, "\\1".. the entry's captures
};

inline const QList<ReadByRelation>& ReadByRelations()
{
    static const QList<ReadByRelation> relations = {
        {"Dornix", "EditAlarmTarget(\\d+)", {"ComboAlarmVar\\1", "ComboAlarmCondition\\1"}},
        {"DornixVI", "EditAlarmTarget(\\d+)", {"ComboAlarmVar\\1", "ComboAlarmCondition\\1"}},
        {"DornixVI", "EditM2(\\d)_AO(\\d)InputPoint\\d", {"ComboM2\\1_AO\\2RawCh"}},
        {"DornixVI", "EditM2(\\d)_AO\\dOutputPoint\\d", {"ComboM2\\1_AOType"}},
        {"DornixVI", "TimePickerStartTime|EditScheduledHour|EditScheduledMinute", {"RadioContinuousMode"}},
        {"DornixN", "EditDO(\\d)AlarmSetpoint", {"ComboDO\\1AlarmVar", "ComboDO\\1AlarmOperator"}},
        {"DornixZ", "EditAlarmTarget(\\d+)", {"ComboAlarmVar\\1", "ComboAlarmCondition\\1"}},
        {"Selvar680", "EditAlarmTarget(\\d+)",
         {"ComboAlarmVar\\1", "ComboAlarmVar\\1DataType", "ComboAlarmCondition\\1"}},
        {"Selvar680", "ComboAlarmVar(\\d+)DataType", {"ComboAlarmVar\\1"}},
        {"Selvar680", "TimePickerStartTime|EditScheduledHour|EditScheduledMinute", {"RadioContinuousMode"}},
        {"Falko350", "EditAlarmSetpoint", {"ComboAlarmVar", "ComboAlarmOperator"}},
        {"Falko350", "EditRO(\\d)AlarmSetpoint", {"ComboRO\\1AlarmVar", "ComboRO\\1AlarmOperator"}},
        {"Falko350", "EditAO(\\d)HighLimit", {"ComboAO\\1HLOpt"}},
        {"Falko350", "EditAO(\\d)LowLimit", {"ComboAO\\1LLOpt"}},
        {"Falko350", "EditHighLimit|EditLowLimit", {"ComboAO"}},
    };
    return relations;
}

// The names of the fields the entry of this name is read by on a page of the series.
inline QStringList ReadByNames(const char* series, const QString& entry)
{
    QStringList names;
    if (entry.isEmpty())
        return names;
    for (const ReadByRelation& relation : ReadByRelations()) {
        if (std::strcmp(relation.series, series) != 0)
            continue;
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(QLatin1String(relation.entry)));
        const QRegularExpressionMatch match = pattern.match(entry);
        if (!match.hasMatch())
            continue;
        for (const char* partner : relation.partners) {
            QString name = QLatin1String(partner);
            for (int i = pattern.captureCount(); i >= 1; --i)
                name.replace(QStringLiteral("\\%1").arg(i), match.captured(i));
            names << name;
        }
    }
    return names;
}

// The fields of the page the control is read by (those the page has).
inline QList<QWidget*> ReadByOf(const char* series, const QWidget* page, const QWidget* control)
{
    QList<QWidget*> partners;
    if (!page || !control)
        return partners;
    for (const QString& name : ReadByNames(series, control->objectName()))
        if (QWidget* partner = page->findChild<QWidget*>(name); partner && partner != control)
            partners << partner;
    return partners;
}

}  // namespace smoke
