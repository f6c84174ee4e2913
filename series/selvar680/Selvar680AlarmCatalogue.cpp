/*
 * Turns alarm parameter indexes into display names and back, and formats setpoints. Names aren't
 * stored per index: the incoming groups use fixed lists, while user names are computed from short
 * runs repeated per channel. FullName gives the model-independent name and AlarmParameterName
 * filters it by model; the list, lookup and setpoint functions go through that filter, so they
 * agree on which indexes exist. The form methods at the end forward to the namespace functions,
 * passing the window's ModelIndex where the model matters.
 */
#include "series/selvar680/Selvar680Alarm.h"
#include "series/selvar680/frmSelvar680Form.h"

#include "device/RegisterValueText.h"

#include <QComboBox>

#include <array>

namespace Selvar680Alarm {

namespace {

struct Group {
    const char* caption;
    const char* prefix;
    int first;
    int last;
    bool incoming;
};

// The ranges are inclusive and adjoin without gaps, and a group's position here is its group
// number. FullName repeats these bounds as literals and the runs start from them, so a shifted
// range has to be changed there too.
constexpr std::array<Group, 4> kGroups{{
    {"Real-Time Metering(Incoming)", "R1", 0, 28, true},
    {"Real-Time Metering(User)", "R2", 29, 142, false},
    {"Demand(Incoming)", "D1", 143, 172, true},
    {"Demand(User)", "D2", 173, 352, false},
}};

// A run of names that repeats per single-phase channel (101..118) or per three-phase user
// (301/201..306/206) from its first index.
struct UserRun {
    int first;
    int users;  // 18 channels or 6 groups
    // The length of this list is the stride from one user to the next, so adding a name moves the
    // indexes of the users after the first.
    QStringList names;
};

// A name's position is its catalogue index, so the order is fixed; IsAbsoluteValueParameter relies
// on 0, 16 and 26 to 28 being the frequency and power factors.
const QStringList kIncomingRealTime = {
    "Frequency", "Volts AN", "Volts BN", "Volts CN", "Volts LN Average", "Volts AB", "Volts BC", "Volts CA",
    "Volts LL Average", "I A", "I B", "I C", "I Average", "Watt Total", "VAR Total", "VA Total",
    "Pwr Factor Total", "Watt A", "Watt B", "Watt C", "VAR A", "VAR B", "VAR C", "VA A", "VA B", "VA C",
    "Pwr Factor A", "Pwr Factor B", "Pwr Factor C"};

// Doubles the list: each name is followed directly by its predicted twin, so in the incoming
// demand group 143 is "Watt Total" and 144 "Watt Total (Pred.)".
QStringList WithPredicted(const QStringList& names)
{
    QStringList result;
    for (const QString& name : names)
        result << name << name + QStringLiteral(" (Pred.)");
    return result;
}

const QStringList& IncomingDemand()
{
    static const QStringList names = WithPredicted({"Watt Total", "VAR Total", "VA Total", "I A", "Watt A",
                                                    "VAR A", "VA A", "I B", "Watt B", "VAR B", "VA B", "I C",
                                                    "Watt C", "VAR C", "VA C"});
    return names;
}

const std::array<UserRun, 4>& UserRuns()
{
    // Together the runs fill both user groups: 29 to 118, 119 to 142, 173 to 316 and 317 to 352.
    static const std::array<UserRun, 4> runs{{
        {29, 18, {"I A", "Watt A", "VAR A", "VA A", "Pwr Factor A"}},
        {119, 6, {"Watt Total", "VAR Total", "VA Total", "Pwr Factor Total"}},
        {173, 18, WithPredicted({"I A", "Watt A", "VAR A", "VA A"})},
        {317, 6, WithPredicted({"Watt Total", "VAR Total", "VA Total"})},
    }};
    return runs;
}

// The Selvar 683 measures active power only.
bool ActivePower(const QString& name) { return name.startsWith(QLatin1String("Watt ")); }

QString FullName(int index)
{
    if (index >= 0 && index <= 28)
        return kIncomingRealTime[index];
    if (index >= 143 && index <= 172)
        return IncomingDemand()[index - 143];
    for (const UserRun& run : UserRuns()) {
        const int offset = index - run.first;
        const int size = int(run.names.size());
        if (offset < 0 || offset >= size * run.users)
            continue;
        // For index 124 the run starts at 119 with 4 names: offset 5 gives user 2 and name 1,
        // hence "VAR Total (CH302/202)".
        const int user = offset / size + 1;
        const QString channel = run.users == 18 ? QString::number(100 + user)
                                                : QStringLiteral("%1/%2").arg(300 + user).arg(200 + user);
        return run.names[offset % size] + QStringLiteral(" (CH") + channel + QLatin1Char(')');
    }
    return {};
}

int GroupOf(int index)
{
    for (size_t g = 0; g < kGroups.size(); ++g)
        if (index >= kGroups[g].first && index <= kGroups[g].last)
            return int(g);
    return -1;
}

}  // namespace

const QStringList& GroupCaptions()
{
    static const QStringList captions = [] {
        QStringList result;
        for (const Group& group : kGroups)
            result << QLatin1String(group.caption);
        return result;
    }();
    return captions;
}

QString AlarmGroupName(int index)
{
    const int group = GroupOf(index);
    return group < 0 ? QString() : GroupCaptions()[group];
}

// indexOf gives -1 for an unknown caption, which qMax turns into 0, so a caller can't tell it from
// the first group.
int AlarmGroupIndex(const QString& caption) { return qMax(0, int(GroupCaptions().indexOf(caption))); }

QString AlarmParameterName(int index, bool withGroup, int builtModelIndex)
{
    QString name = FullName(index);
    // The filter tests the start of the bare name, so it has to run before the group prefix is
    // added.
    if (builtModelIndex == 0 && !ActivePower(name))
        name.clear();
    if (name.isEmpty() || !withGroup)
        return name;
    // GroupOf can't return -1 here, since a name that isn't empty comes only from an index inside
    // a group.
    const Group& group = kGroups[GroupOf(index)];
    return QLatin1String(group.prefix) + QStringLiteral("> ") + name
        + (group.incoming ? QStringLiteral(" (Incoming)") : QString());
}

QStringList GroupParameterNames(int group, int builtModelIndex)
{
    QStringList names;
    if (group < 0 || group >= int(kGroups.size()))
        return names;
    for (int index = kGroups[group].first; index <= kGroups[group].last; ++index) {
        const QString name = AlarmParameterName(index, false, builtModelIndex);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// Expects the name without group prefix, as GroupParameterNames lists it. A result of 0 is also
// the index of "Frequency", so it doesn't prove a match.
int AlarmParameterIndex(int group, const QString& name, int builtModelIndex)
{
    if (group < 0 || group >= int(kGroups.size()) || name.isEmpty())
        return 0;
    for (int index = kGroups[group].first; index <= kGroups[group].last; ++index)
        if (AlarmParameterName(index, false, builtModelIndex) == name)
            return index;
    return 0;
}

bool IsAbsoluteValueParameter(int index)
{
    if (index == 0 || index == 16 || (index >= 26 && index <= 28))
        return true;
    // Power factor is the last of five names per channel, giving 33, 38 up to 118; below it is the
    // last of four, giving 122, 126 up to 142.
    if (index >= 33 && index <= 118 && (index - 33) % 5 == 0)
        return true;
    return index >= 122 && index <= 142 && (index - 122) % 4 == 0;
}

QString FormatAlarmSetpoint(int index, quint16 value, int builtModelIndex)
{
    // The submeter's values are signed words, named or not.
    const QString number = UnnamedParameterText(value, true);
    // For model 0, index 9 ("I A") has no name and so gets no " %", while other models show it
    // with one.
    const bool named = !AlarmParameterName(index, false, builtModelIndex).isEmpty();
    return !named || IsAbsoluteValueParameter(index) ? number : number + QStringLiteral(" %");
}

// Rows aren't offsets into the group once names are filtered: for model 0, row 1 of the first
// group is index 17, "Watt A". A chosen row is mapped back by its text through
// AlarmParameterIndex.
void FillAlarmParameterList(const QComboBox& groupList, QComboBox& parameterList, int builtModelIndex)
{
    const int group = groupList.currentIndex();
    // With nothing selected currentIndex is -1; returning before clear() is what keeps the old
    // entries.
    if (group < 0 || group >= int(kGroups.size()))
        return;
    parameterList.clear();
    parameterList.addItems(GroupParameterNames(group, builtModelIndex));
}

}  // namespace Selvar680Alarm

// --- the logic form's catalogue, for the model its window is built for ----------------------------

using Form = TFormSelvar680Form;

QString Form::AlarmGroupName(int index) { return Selvar680Alarm::AlarmGroupName(index); }
int Form::AlarmGroupIndex(const QString& caption) { return Selvar680Alarm::AlarmGroupIndex(caption); }

QString Form::AlarmParameterName(int index, bool withGroup) const
{
    return Selvar680Alarm::AlarmParameterName(index, withGroup, ModelIndex);
}

void Form::FillAlarmParameterList(QComboBox* groupList, QComboBox* parameterList) const
{
    if (groupList && parameterList)
        Selvar680Alarm::FillAlarmParameterList(*groupList, *parameterList, ModelIndex);
}

void Form::AlarmParameterIndex(int group, const QString& name, int& index) const
{
    // The caller's index is overwritten even when nothing matches, and then becomes 0.
    index = Selvar680Alarm::AlarmParameterIndex(group, name, ModelIndex);
}

QString Form::FormatAlarmSetpoint(int index, quint16 value) const
{
    return Selvar680Alarm::FormatAlarmSetpoint(index, value, ModelIndex);
}
