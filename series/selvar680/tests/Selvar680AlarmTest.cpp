/*
 * Checks the catalogue of alarm parameters: the names and groups behind an index, the lookups back
 * from a name, the text of a setpoint and the list offered in a combo box. Both models share one
 * index numbering; the reduced one merely leaves indexes without a name. Names therefore depend on
 * the model, while the group of an index does not take it as an argument. The tests call plain
 * functions and share no state.
 */
#include "series/selvar680/Selvar680Alarm.h"

#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

namespace {

using namespace Selvar680Alarm;

constexpr int kFull = 1;     // Selvar 687
constexpr int kReduced = 0;  // Selvar 683

TEST(Selvar680AlarmTest, FullCatalogueNamesEveryIndex)
{
    // The rows sit on the edges of the index ranges, where a wrong count would shift names.
    // Channels take five entries each in real-time metering, so CH107 starts at 29 + 6 * 5 = 59
    // and its Watt A is 60. In demand they take eight, so CH118 ends at 173 + 18 * 8 - 1 = 316.
    // Indexes just outside the catalogue give empty texts.
    const struct {
        int index;
        const char* name;
        const char* group;
    } cases[] = {
        {0, "Frequency", "Real-Time Metering(Incoming)"},
        {28, "Pwr Factor C", "Real-Time Metering(Incoming)"},
        {29, "I A (CH101)", "Real-Time Metering(User)"},
        {60, "Watt A (CH107)", "Real-Time Metering(User)"},
        {118, "Pwr Factor A (CH118)", "Real-Time Metering(User)"},
        {119, "Watt Total (CH301/201)", "Real-Time Metering(User)"},
        {142, "Pwr Factor Total (CH306/206)", "Real-Time Metering(User)"},
        {143, "Watt Total", "Demand(Incoming)"},
        {172, "VA C (Pred.)", "Demand(Incoming)"},
        {173, "I A (CH101)", "Demand(User)"},
        {316, "VA A (Pred.) (CH118)", "Demand(User)"},
        {317, "Watt Total (CH301/201)", "Demand(User)"},
        {352, "VA Total (Pred.) (CH306/206)", "Demand(User)"},
        {353, "", ""},
        {-1, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AlarmParameterName(c.index, false, kFull), QString::fromUtf8(c.name)) << c.index;
        EXPECT_EQ(AlarmGroupName(c.index), QString::fromUtf8(c.group)) << c.index;
    }
    EXPECT_EQ(AlarmParameterName(0, true, kFull), "R1> Frequency (Incoming)");
    EXPECT_EQ(AlarmParameterName(143, true, kFull), "D1> Watt Total (Incoming)");
    EXPECT_EQ(AlarmParameterName(29, true, kFull), "R2> I A (CH101)");
    EXPECT_EQ(AlarmParameterName(352, true, kFull), "D2> VA Total (Pred.) (CH306/206)");

    // The four groups together must name each parameter once in number, so a range that loses or
    // gains an entry shows up even between the sampled indexes.
    int named = 0;
    for (int group = 0; group < 4; ++group)
        named += int(GroupParameterNames(group, kFull).size());
    EXPECT_EQ(named, ParameterCount);
}

TEST(Selvar680AlarmTest, ReducedCatalogueNamesActivePowerOnly)
{
    EXPECT_EQ(AlarmParameterName(0, false, kReduced), "");
    EXPECT_EQ(AlarmParameterName(0, true, kReduced), "");
    EXPECT_EQ(GroupParameterNames(0, kReduced), (QStringList{"Watt Total", "Watt A", "Watt B", "Watt C"}));
    EXPECT_EQ(GroupParameterNames(2, kReduced),
              (QStringList{"Watt Total", "Watt Total (Pred.)", "Watt A", "Watt A (Pred.)", "Watt B", "Watt B (Pred.)",
                           "Watt C", "Watt C (Pred.)"}));
    // One Watt for each of 18 channels and 6 totals; demand doubles both with the predicted value.
    EXPECT_EQ(GroupParameterNames(1, kReduced).size(), 18 + 6);
    EXPECT_EQ(GroupParameterNames(3, kReduced).size(), 2 * 18 + 2 * 6);
    // The index stays that of the full catalogue, although fewer names precede it here.
    EXPECT_EQ(AlarmParameterName(30, false, kReduced), "Watt A (CH101)");
    EXPECT_EQ(AlarmParameterName(176, false, kReduced), "Watt A (Pred.) (CH101)");
}

TEST(Selvar680AlarmTest, LookupsByGroupAndName)
{
    EXPECT_EQ(AlarmParameterIndex(1, AlarmParameterName(60, false, kFull), kFull), 60);
    EXPECT_EQ(AlarmParameterIndex(0, "Watt A", kFull), 17);
    EXPECT_EQ(AlarmParameterIndex(2, "Watt A", kFull), 151);
    // Names must match exactly, here down to the single space. A failed lookup gives 0, which is
    // also the index of Frequency, so the result alone does not tell the two apart.
    EXPECT_EQ(AlarmParameterIndex(0, "Watt  A", kFull), 0);
    EXPECT_EQ(AlarmParameterIndex(1, "Watt A", kFull), 0);   // group 1 names carry a channel
    EXPECT_EQ(AlarmParameterIndex(4, "Watt A", kFull), 0);
    EXPECT_EQ(AlarmParameterIndex(0, "Frequency", kReduced), 0);  // a name of the other model

    EXPECT_EQ(AlarmGroupIndex("Demand(User)"), 3);
    // Group names are case-sensitive, and an unknown one falls back to 0, the first group.
    EXPECT_EQ(AlarmGroupIndex("demand(user)"), 0);
    EXPECT_EQ(AlarmGroupIndex(""), 0);
}

TEST(Selvar680AlarmTest, SetpointsCarryPercentExceptForAbsoluteAndUnnamedParameters)
{
    // Counting over the whole catalogue catches an index that wrongly gains or loses its percent
    // sign, which the sampled rows below could miss.
    int absolute = 0;
    for (int index = 0; index < ParameterCount; ++index)
        absolute += IsAbsoluteValueParameter(index) ? 1 : 0;
    EXPECT_EQ(absolute, 29);

    // The word is read as signed 16-bit: 65526 - 65536 = -10. Index 15 shows the model's part,
    // with a percent sign on one model and without it on the other.
    const struct {
        int index;
        quint16 word;
        int model;
        const char* shown;
    } rows[] = {
        {16, 95, kFull, "95"},
        {33, 95, kFull, "95"},   // Pwr Factor A (CH101)
        {122, 95, kFull, "95"},  // Pwr Factor Total (CH301/201)
        {15, 95, kFull, "95 %"},
        {143, 95, kFull, "95 %"},
        {0, 65526, kFull, "-10"},
        {143, 95, kReduced, "95 %"},  // Watt Total, which the Selvar 683 names
        // A parameter no catalogue of the model names has no unit: the meter's number alone.
        {15, 95, kReduced, "95"},
        {ParameterCount, 39361, kFull, "-26175"},
        {0x7FFF, 95, kReduced, "95"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FormatAlarmSetpoint(row.index, row.word, row.model), QLatin1String(row.shown))
            << row.index << " on model " << row.model;
}

TEST(Selvar680AlarmTest, ParameterListFollowsTheChosenGroup)
{
    QComboBox groups;
    QComboBox parameters;
    groups.addItems(GroupCaptions());
    parameters.addItem("kept");
    // Adding items to an empty combo box selects the first one, so the selection has to be removed
    // to test the case without a group.
    groups.setCurrentIndex(-1);
    FillAlarmParameterList(groups, parameters, kReduced);
    EXPECT_EQ(parameters.count(), 1);
    groups.setCurrentIndex(0);
    FillAlarmParameterList(groups, parameters, kReduced);
    // Four and not five: choosing a group replaces the earlier entry instead of adding to it.
    EXPECT_EQ(parameters.count(), 4);
    EXPECT_EQ(parameters.itemText(0), "Watt Total");
}

}  // namespace
