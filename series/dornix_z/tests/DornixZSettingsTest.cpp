#include "DornixZTestSupport.h"

#include "app/frmPModbus.h"
#include "app/glbMain.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPrompt.h"

#include <QMap>

#include <gtest/gtest.h>

#include <memory>

namespace {

using F = TFormDornixZForm;
using G = ZSettingsGroup;
using Answer = UserPrompt::Answer;

class DornixZSettingsTest : public DornixZFixture {
protected:
    // Every settings block read from a meter whose registers all hold 1.
    void FillFromMeter()
    {
        for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
            for (const ZSettingsBlock& block : group.Reads)
                form->F03Response(block.Start, QList<quint16>(block.Count, 1));
    }
};

TEST_F(DornixZSettingsTest, EveryGroupWritesBackTheWordsItsBlocksRead)
{
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups()) {
        const QMap<quint16, quint16> meter = ZMeterWords(group);
        ReplyWithMeterWords(*form, group);
        form->Settings.SetText("Address", "17");
        form->PageQueue.clear();
        form->SendGroupSettings(group.Group);
        ASSERT_EQ(form->PageQueue.size(), group.Writes.size() + group.Reads.size()) << group.Caption.toStdString();
        int checked = 0;
        for (int i = 0; i < group.Writes.size(); ++i) {
            const QString& request = form->PageQueue[i];
            EXPECT_EQ(request.left(6), QStringLiteral("00,10,")) << request.toStdString();
            const quint16 start = ZStartOf(request);
            const QList<quint16> written = ZWrittenWords(request);
            ASSERT_EQ(written.size(), group.Writes[i].Count) << request.toStdString();
            for (int r = 0; r < written.size(); ++r) {
                if (!meter.contains(quint16(start + r)))
                    continue;
                EXPECT_EQ(written[r], meter.value(quint16(start + r)))
                    << group.Caption.toStdString() << " register " << std::hex << start + r;
                ++checked;
            }
        }
        EXPECT_EQ(checked, meter.size()) << group.Caption.toStdString();
        for (int i = 0; i < group.Reads.size(); ++i)
            EXPECT_EQ(form->PageQueue[group.Writes.size() + i],
                      DornixZSettings::ReadRequest(group.Reads[i].Start, group.Reads[i].Count));
    }
}

TEST_F(DornixZSettingsTest, RequestTextsOfTheDemandAndOtherGroups)
{
    form->Settings.SetText("DemandPeriod", "15");
    form->Settings.SetInt("DemandCalculationMethod", 8);
    form->Settings.SetText("DemandSubperiod", "5");
    form->Settings.SetInt("DISyncDemandSelect", 2);
    form->Settings.SetInt("DISyncDemandCondition", 1);
    form->Settings.SetInt("MaxMinStatisticMode", 1);
    form->Settings.SetText("TrendRecordTimeInterval", "30");
    form->SendDemandSettings();
    form->SendOtherSettings();
    EXPECT_EQ(form->PageQueue,
              QStringList({"00,10,10,13,00,01,02,00,0F", "00,10,10,18,00,02,04,00,08,00,05",
                           "00,10,10,40,00,02,04,00,02,00,01", "00,03,10,13,00,07", "00,03,10,40,00,02",
                           "00,10,10,15,00,01,02,00,01", "00,10,10,27,00,01,02,00,1E", "00,03,10,15,00,01",
                           "00,03,10,27,00,02"}));
}

TEST_F(DornixZSettingsTest, DecodingEdgeCases)
{
    QList<quint16> io(22, 0);
    io[3] = 1;  // 100C pulse width
    form->F03Response(0x1009, io);
    EXPECT_EQ(form->Settings.Text("DOPulseWidth"), QStringLiteral("20"));

    QList<quint16> demand(7, 0);
    // The method is held as the meter's word, one no item stands for included.
    demand[5] = 16;
    form->F03Response(0x1013, demand);
    EXPECT_EQ(form->Settings.Int("DemandCalculationMethod"), 16);
    demand[5] = 3;
    form->F03Response(0x1013, demand);
    EXPECT_EQ(form->Settings.Int("DemandCalculationMethod"), 3);

    // Season 2 is decoded from 76 registers only; its 76th word is season 3's.
    QList<quint16> season(76, 0);
    season[0] = 1;
    season[75] = 1;
    form->F03Response(0x10D1, season.mid(0, 75));
    EXPECT_FALSE(form->Settings.Flag("TOUSeason2Enabled"));
    form->F03Response(0x10D1, season);
    EXPECT_TRUE(form->Settings.Flag("TOUSeason2Enabled"));
    EXPECT_FALSE(form->Settings.Flag("TOUSeason3Enabled"));
    form->F03Response(0x1086, season);  // season 1 with 76 registers: not decoded
    EXPECT_FALSE(form->Settings.Flag("TOUSeason1Enabled"));

    // An alarm rule's setpoint follows the parameter type decoded with it.
    QList<quint16> rules(80, 0);
    rules[0] = 1;      // rule 1: Volts AN
    rules[2] = 2300;
    rules[3] = 25;
    rules[5] = 300;    // rule 2: no such type
    rules[7] = 99;
    form->F03Response(0x14F0, rules);
    EXPECT_EQ(form->Settings.Text("AlarmRule1TargetValue"), QStringLiteral("230.0"));
    EXPECT_EQ(form->Settings.Text("AlarmRule1Delay"), QStringLiteral("250"));
    EXPECT_EQ(form->Settings.Int("AlarmRule1Operator"), 0);
    // A type the table lacks has no quantity: the setpoint shows as the register's number.
    EXPECT_EQ(form->Settings.Text("AlarmRule2TargetValue"), QStringLiteral("99"));
}

TEST_F(DornixZSettingsTest, AlarmMasksAreBuiltBitByBit)
{
    for (int k = 1; k <= 16; ++k) {
        const QString r = QStringLiteral("AlarmRule%1").arg(k);
        form->Settings.SetInt(r + "Items", 0);
        form->Settings.SetInt(r + "Operator", 1);
        form->Settings.SetText(r + "TargetValue", "50");
        form->Settings.SetText(r + "Delay", "0");
    }
    form->Settings.SetFlag("AlarmRule16Enabled", true);
    form->Settings.SetFlag("AlarmRule3And4", true);
    form->Settings.SetInt("DI2TriggerWaveformCapture", 3);
    form->Settings.SetInt("AlarmRule16Items", 500);  // outside 0..246: the setpoint as its number
    form->SendAlarmSettings();
    ASSERT_GE(form->PageQueue.size(), 5);
    EXPECT_EQ(form->PageQueue[1], QStringLiteral("00,10,10,25,00,01,02,00,0C"));
    const QList<quint16> rules = ZWrittenWords(form->PageQueue[2]);
    EXPECT_EQ(rules[2], 5000);
    EXPECT_EQ(rules[1], 1);  // the first operator item
    EXPECT_EQ(rules[75 + 2], 50);
    EXPECT_EQ(form->PageQueue[3], QStringLiteral("00,10,10,1F,00,06,0C,80,00,00,00,00,00,00,00,00,00,00,02"));
}

TEST_F(DornixZSettingsTest, RefusedEntriesQueueNothingOfTheirGroup)
{
    // A window that has read nothing holds empty texts.
    EXPECT_THROW(form->SendGeneralSettings(), ConversionError);
    EXPECT_TRUE(form->PageQueue.isEmpty());

    struct Row {
        const char* name;
        G group;
        const char* key;
        QVariant value;
    } rows[] = {
        {"nothing chosen, as is", G::DigitalIO, "DOType", -1},
        {"nothing chosen, plus one", G::Demand, "DISyncDemandCondition", -1},
        {"nothing chosen, method", G::Demand, "DemandCalculationMethod", -1},
        {"method beyond the word", G::Demand, "DemandCalculationMethod", 65536},
        {"number above the word", G::DigitalIO, "DOPulseConst", "65536"},
        {"number negative", G::DigitalIO, "DOPulseConst", "-1"},
        {"a float where an integer is read", G::Demand, "DemandPeriod", "1.5"},
        {"pulse width above the word", G::DigitalIO, "DOPulseWidth", "1310720"},
        {"two-bit trigger above 3", G::Alarm, "DI1TriggerWaveformCapture", 4},
    };
    for (const Row& row : rows) {
        Make(4);
        FillFromMeter();
        form->Settings.SetText("Address", "3");
        form->SendGroupSettings(row.group);
        EXPECT_FALSE(form->PageQueue.isEmpty()) << row.name;
        form->PageQueue.clear();
        if (row.value.typeId() == QMetaType::Int)
            form->Settings.SetInt(row.key, row.value.toInt());
        else
            form->Settings.SetText(row.key, row.value.toString());
        EXPECT_THROW(form->SendGroupSettings(row.group), ConversionError) << row.name;
        EXPECT_TRUE(form->PageQueue.isEmpty()) << row.name;
    }
}

// Every kind of entry of every group against the limit values of its register type: the words it
// sends at its register, or a refusal naming it that queues nothing of its group. A choice left
// empty (-1) is refused the same way.
TEST_F(DornixZSettingsTest, EveryEntrySendsItsRegisterTypeOrIsRefusedNamingIt)
{
    PinnedLocale locale;
    const struct {
        G group;
        const char* key;
        QVariant value;        // a text, or a choice's index
        QList<quint16> sent;   // the words at the field's register; empty: refused
    } rows[] = {
        {G::General, "CT1", "-1", {}},
        {G::General, "CT1", "65535", {0xFFFF}},
        {G::General, "CT1", "65536", {}},
        {G::General, "CT1", "70000", {}},
        {G::General, "CT1", "1e300", {}},
        {G::General, "CT1", "12x", {}},
        {G::General, "Baudrate", "70000", {}},
        {G::General, "BacklightTime", "-1", {}},
        {G::General, "PT1", "214748364.7", {0x7FFF, 0xFFFF}},
        {G::General, "PT1", "214748364.8", {}},
        {G::General, "PT1", "1e300", {}},
        {G::General, "PT2", "6553.5", {0xFFFF}},
        {G::General, "PT2", "6553.6", {}},
        {G::General, "PT2", "-1", {}},
        {G::General, "Password", "9999", {9999}},
        {G::General, "Password", "10000", {}},  // no network entry could match it
        {G::General, "Password", "70000", {}},
        {G::General, "VoltageWiring", -1, {}},
        {G::DigitalIO, "DOPulseConst", "70000", {}},
        {G::DigitalIO, "DOPulseWidth", "1310700", {0xFFFF}},  // 20 ms steps
        {G::DigitalIO, "DOPulseWidth", "1310720", {}},
        {G::DigitalIO, "DOPulseWidth", "-1", {}},
        {G::DigitalIO, "DOPulseWidth", "197", {}},  // no step of 20 ms: not sent as 180
        {G::General, "PT2", "100.04", {}},          // tenths: not sent as 100.0
        {G::DigitalIO, "RO1MomentaryOnTime", "12x", {}},
        {G::DigitalIO, "DO1Output", -1, {}},
        {G::Demand, "DemandPeriod", "70000", {}},
        {G::Demand, "DISyncDemandCondition", -1, {}},
        {G::Energy, "TOUMonthlyBalanceAssignedDay", "70000", {}},
        {G::Energy, "TOUClearAssignedMonth", -1, {}},
        {G::TOU, "TOUSeason1FromDay", "65536", {}},
        {G::TOU, "TOUSeason2Sector3Tariff", -1, {}},
        {G::Alarm, "AlarmRule1TargetValue", "1e300", {}},
        {G::Alarm, "AlarmRule2Delay", "655350", {0xFFFF}},  // 10 ms steps
        {G::Alarm, "AlarmRule2Delay", "700000", {}},
        {G::Alarm, "AlarmRule2Delay", "15", {}},  // no step of 10 ms: not sent as 20
        {G::Alarm, "AlarmRule3Operator", -1, {}},
        {G::VoltageEligibility, "UaEligibleUpperLimit", "1e300", {}},
        {G::VoltageEligibility, "UaEligibleLowerLimit", "-1000000", {}},
        {G::Other, "TrendRecordTimeInterval", "65535", {0xFFFF}},
        {G::Other, "TrendRecordTimeInterval", "70000", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + row.value.toString().toStdString());
        Make(4);
        FillFromMeter();
        form->Settings.SetText("Address", "3");
        form->PageQueue.clear();
        if (row.value.typeId() == QMetaType::Int)
            form->Settings.SetInt(row.key, row.value.toInt());
        else
            form->Settings.SetText(row.key, row.value.toString());
        if (row.sent.isEmpty()) {
            try {
                form->SendGroupSettings(row.group);
                ADD_FAILURE() << "not refused";
            } catch (const ConversionError& error) {
                // Named as the page shows the field, never by its settings-file key.
                const QString caption = DornixZSettings::Caption(QLatin1String(row.key));
                EXPECT_NE(caption, QLatin1String(row.key));
                EXPECT_TRUE(error.message().contains(caption)) << error.message().toStdString();
            }
            EXPECT_TRUE(form->PageQueue.isEmpty());
            continue;
        }
        form->SendGroupSettings(row.group);
        const quint16 reg = DornixZSettings::FieldOf(QLatin1String(row.key))->Register;
        QList<quint16> sent;
        for (const QString& request : form->PageQueue) {
            const QList<quint16> words = ZWrittenWords(request);
            const int at = reg - ZStartOf(request);
            if (request.startsWith(QLatin1String("00,10")) && at >= 0 && at + row.sent.size() <= words.size())
                sent = words.mid(at, row.sent.size());
        }
        EXPECT_EQ(sent, row.sent);
    }
}

TEST_F(DornixZSettingsTest, TheGeneralWriteChecksTheAddressAndUsesTheMetersPasswordOnANetwork)
{
    Make(4, true);
    form->F03Response(0x0400, ZIdentityBlock("BDZ5"));
    form->F03Response(0x1000, ZGeneralBlock(42, 3, 0, 2300, 1000, 100));
    EXPECT_EQ(form->MeterPassword, QStringLiteral("0042"));
    EXPECT_EQ(form->Settings.Text("Password"), QString());
    form->Settings.SetText("Address", "9");
    form->SendGeneralSettings();
    ASSERT_EQ(form->PageQueue.size(), 5);
    EXPECT_TRUE(form->PageQueue[0].startsWith(QStringLiteral("00,10,10,00,00,09,12,00,2A,00,09,")));
    EXPECT_EQ(form->NewAddress, 9);

    for (const char* address : {"0", "248"}) {
        form->PageQueue.clear();
        form->Settings.SetText("Address", address);
        prompt.answer(Answer::Ok, "Invalid device address");
        form->SendGeneralSettings();
        EXPECT_TRUE(form->PageQueue.isEmpty()) << address;
        EXPECT_EQ(form->NewAddress, 9) << address;
        EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Prompt"));
    }

    // Before the meter's password was read a network write has no password to send.
    Make(4, true);
    form->Settings.SetText("Address", "9");
    EXPECT_THROW(form->SendGeneralSettings(), ConversionError);
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixZSettingsTest, SendAllSettingsQueuesTheModelsGroupsAndShowsTheGroupThatFails)
{
    struct Row {
        int model;
        QStringList firstWrites;  // the start of each group's first write
    } rows[] = {
        {1, {"1000", "1009", "1013", "1028", "1086"}},
        {2, {"1000", "1009", "1013", "1028", "103D", "32A8", "1015"}},
        {3, {"1000", "1009", "1013", "1028", "103D", "1015"}},
        {4, {"1000", "1009", "1013", "1028", "1086", "103D", "32A8", "1015"}},
    };
    for (const Row& row : rows) {
        Make(row.model);
        FillFromMeter();
        form->Settings.SetText("Address", "3");
        form->SendAllSettings();
        // A group's first write follows a read-back of the group before (or nothing).
        QStringList firsts;
        bool afterWrite = false;
        for (const QString& request : form->PageQueue) {
            const bool write = request.startsWith(QLatin1String("00,10,"));
            if (write && !afterWrite)
                firsts << request.mid(6, 2) + request.mid(9, 2);
            afterWrite = write;
        }
        EXPECT_EQ(firsts, row.firstWrites) << row.model;
    }

    // An address out of range only skips the general group.
    Make(4);
    FillFromMeter();
    form->Settings.SetText("Address", "0");
    prompt.answer(Answer::Ok, "Invalid device address");
    form->SendAllSettings();
    EXPECT_TRUE(form->PageQueue.first().startsWith(QLatin1String("00,10,10,09")));

    // A refused entry stops there, shows its group's page and keeps the groups before.
    form->PageQueue.clear();
    form->Settings.SetText("Address", "3");
    form->Settings.SetText("DemandPeriod", "x");
    EXPECT_THROW(form->SendAllSettings(), ConversionError);
    EXPECT_EQ(form->PageQueue.size(), 5 + 3);  // the general and digital I/O groups
    EXPECT_EQ(static_cast<ZRecordingFrame*>(form->UIFrame)->calls.last(), QStringLiteral("Select Demand"));
}

} // namespace
