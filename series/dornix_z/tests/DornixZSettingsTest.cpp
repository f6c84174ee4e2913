#include "DornixZTestSupport.h"

#include "foundation/IniFile.h"
#include "foundation/glbMain.h"
#include "device/frmPModbus.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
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
            ReplyOnes(group.Group);
    }
    void ReplyOnes(G group)
    {
        for (const ZSettingsBlock& block : DornixZSettings::Group(group).Reads)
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

// A voltage-eligibility date the meter never set (zero words) goes back as read while its schedule
// (the mode before it, the time after it) is untouched; once the user changes the schedule it goes
// as the page shows it, 2000-01-01. A change elsewhere in the group leaves it as read.
TEST_F(DornixZSettingsTest, AnUnsetDateGoesBackAsReadUntilItsScheduleChanges)
{
    constexpr quint16 E = 0xEEEE;
    const struct {
        const char* change;
        std::function<void(DornixZSettings&)> edit;
        QList<quint16> clear;   // 0x32AE..0x32B5 (0x32AF is no field's and not written: E)
        QList<quint16> freeze;  // 0x32B6..0x32BD (0x32B7 the same)
    } cases[] = {
        {"untouched", [](DornixZSettings&) {}, {0, E, 0, 0, 0, 0, 0, 0}, {0, E, 0, 0, 0, 0, 0, 0}},
        {"a limit", [](DornixZSettings& s) { s.SetText("UaEligibleUpperLimit", "230"); }, {0, E, 0, 0, 0, 0, 0, 0},
         {0, E, 0, 0, 0, 0, 0, 0}},
        {"the clear mode", [](DornixZSettings& s) { s.SetInt("VoltageEligibilityClearMode", 1); },
         {1, E, 2000, 1, 1, 0, 0, 0}, {0, E, 0, 0, 0, 0, 0, 0}},
        {"the freeze time", [](DornixZSettings& s) { s.SetTime("VoltageEligibilityFreezeAssignedTime", QTime(6, 30)); },
         {0, E, 0, 0, 0, 0, 0, 0}, {0, E, 2000, 1, 1, 6, 30, 0}},
    };
    const ZSettingsGroupInfo& group = DornixZSettings::Group(G::VoltageEligibility);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        for (const ZSettingsBlock& block : group.Reads)
            form->F03Response(block.Start, QList<quint16>(block.Count, 0));
        c.edit(form->Settings);
        form->PageQueue.clear();
        form->SendGroupSettings(G::VoltageEligibility);
        QMap<quint16, quint16> written;
        for (qsizetype i = 0; i < group.Writes.size() && i < form->PageQueue.size(); ++i) {
            const QList<quint16> words = ZWrittenWords(form->PageQueue[i]);
            for (qsizetype k = 0; k < words.size(); ++k)
                written[quint16(ZStartOf(form->PageQueue[i]) + k)] = words[k];
        }
        const auto run = [&](quint16 first) {
            QList<quint16> words;
            for (quint16 r = first; r < first + 8; ++r)
                words << written.value(r, E);
            return words;
        };
        // 0x32AF and 0x32B7 are no field's and not written.
        EXPECT_EQ(run(0x32AE), c.clear);
        EXPECT_EQ(run(0x32B6), c.freeze);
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

// The ratios of real installations: the general block a meter of 5 A secondaries sends.
struct ZRatios {
    quint16 ct1;         // amperes; the secondary is 5 A
    qint32 pt1Tenths;
    quint16 pt2Tenths;
};

// A typed setpoint or limit scaled by the ratios goes as the nearest value its register holds when
// that lies within half a unit of the typed text's last digit; further off it is refused naming
// the nearest. Values of fixed steps keep their refusal.
TEST_F(DornixZSettingsTest, AScaledEntryGoesAsTheNearestHeldValueWithinThePrecisionTyped)
{
    PinnedLocale locale;
    const ZRatios ct150 = {150, 4000, 4000};          // CT 150/5, PT 400/400
    const ZRatios ct1000 = {1000, 4000, 4000};        // CT 1000/5
    const ZRatios pt10000 = {150, 100000, 1000};      // PT 10000/100 with CT 150/5
    const ZRatios pt3 = {5, 3000, 1000};              // PT 300/100
    const ZRatios pt3000 = {5, 3000000, 1000};        // PT 300000/100
    const ZRatios ct7 = {7, 4000, 4000};              // CT 7/5
    const ZRatios ct556 = {556, 4000, 4000};          // CT 556/5: 0.1112 A a step
    const struct {
        const char* what;
        ZRatios ratios;
        const char* key;
        int type;                // the rule's parameter type; -1 for a voltage limit
        const char* text;
        int word;                // the word sent; -1: refused
        const char* refusal;     // %1 the field's caption
    } rows[] = {
        {"100 A at CT 150/5 goes as 99.99", ct150, "AlarmRule1TargetValue", 9, "100", 3333, ""},
        {"50 A goes as 50.01", ct150, "AlarmRule1TargetValue", 9, "50", 1667, ""},
        {"10 A goes as 9.990", ct150, "AlarmRule1TargetValue", 9, "10", 333, ""},
        {"100 A with its unit", ct150, "AlarmRule1TargetValue", 12, " 100 A", 3333, ""},
        {"the filed text of 3334 (100.02 A)", ct150, "AlarmRule1TargetValue", 9, "100.0", 3333, ""},
        {"typed to hundredths: 99.99 is no 100.00", ct150, "AlarmRule1TargetValue", 9, "100.00", -1, "'100.00' is not a value the meter holds for %1: the nearest is 99.99"},
        // Judged against the text the nearest word shows: 692 steps stand for 76.9504 A, shown "76.95".
        {"76.9 A at CT 556/5, half a unit from the text of its nearest", ct556, "AlarmRule1TargetValue", 9, "76.9", 692, ""},
        {"100 A at CT 1000/5", ct1000, "AlarmRule1TargetValue", 9, "100", 500, ""},
        // (Typed as "0.10": the meter's own text of its word 1 is "0.1", which would go as its nearest word.)
        {"a tenth of an ampere where the step is 0.2 A", ct1000, "AlarmRule1TargetValue", 9, "0.10", -1, "'0.10' is not a value the meter holds for %1: the nearest is 0.000"},
        {"500 kW at PT 10000/100, CT 150/5: the nearest is 501", pt10000, "AlarmRule1TargetValue", 17, "500", -1,
         "'500' is not a value the meter holds for %1: the nearest is 501.0"},
        {"501 kW", pt10000, "AlarmRule1TargetValue", 17, "501", 167, ""},
        {"a power factor past its thousandths", ct150, "AlarmRule1TargetValue", 26, "0.5004", -1, "'0.5004' is not a value the meter holds for %1: the nearest is 0.500"},
        {"a power factor", ct150, "AlarmRule1TargetValue", 26, "-0.5", 0xFE0C, ""},
        {"10500 V at PT 10000/100", pt10000, "UaEligibleUpperLimit", -1, "10500", 1050, ""},
        {"the filed text of 1000.2 V at PT 3", pt3, "UaEligibleUpperLimit", -1, "1000", 3333, ""},
        {"107 V where the nearest is 0.0 V", pt3000, "UaEligibleLowerLimit", -1, "107", -1, "'107' is not a value the meter holds for %1: the nearest is 0.0"},
        // The text the largest word shows, rounded up past the register (65535 at CT 7/5 is 91.749 A).
        {"91.75 A at CT 7/5", ct7, "AlarmRule1TargetValue", 9, "91.75", 0xFFFF, ""},
        {"91.76 A at CT 7/5", ct7, "AlarmRule1TargetValue", 9, "91.76", -1, "'91.76' is out of range for %1"},
        {"107 V where the nearest is 110.0 V", pt10000, "UaEligibleLowerLimit", -1, "107", -1, "'107' is not a value the meter holds for %1: the nearest is 110.0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Make(4);
        FillFromMeter();
        form->F03Response(0x0400, ZIdentityBlock("BDZ5"));
        form->F03Response(0x1000, ZGeneralBlock(1, 3, 0, row.ratios.pt1Tenths, row.ratios.pt2Tenths, row.ratios.ct1));
        // The setpoints and limits as the meter shows them at its ratios.
        ReplyOnes(G::Alarm);
        ReplyOnes(G::VoltageEligibility);
        const G group = row.type < 0 ? G::VoltageEligibility : G::Alarm;
        if (row.type >= 0)
            form->Settings.SetInt("AlarmRule1Items", row.type);
        form->Settings.SetText(row.key, row.text);
        form->PageQueue.clear();
        if (row.word < 0) {
            try {
                form->SendGroupSettings(group);
                ADD_FAILURE() << "not refused";
            } catch (const ConversionError& error) {
                EXPECT_EQ(error.message(),
                          QString::fromLatin1(row.refusal).arg(DornixZSettings::Caption(QLatin1String(row.key))));
            }
            EXPECT_TRUE(form->PageQueue.isEmpty());
            continue;
        }
        form->SendGroupSettings(group);
        const quint16 reg = DornixZSettings::FieldOf(QLatin1String(row.key))->Register;
        EXPECT_EQ(ZSentWordAt(form->PageQueue, reg), row.word);
    }
}

// A value nobody typed goes as the nearest word its register holds at the ratios it is sent with:
// a settings file's of CT 150/5 imported at CT 1000/5. The meter's own text, shown at CT 150/5, is
// its word: once the meter's ratios are CT 1000/5 (a general write, the alarm page not read again)
// the word is decoded again by them and goes back as the meter holds it. The same number typed is
// judged as typed, and a filed text past the register's range is refused.
TEST_F(DornixZSettingsTest, AValueNobodyTypedGoesAsItsNearestWordAtTheRatiosSent)
{
    PinnedLocale locale;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ct150.pmt"));
    const quint16 setpoint = DornixZSettings::FieldOf(QStringLiteral("AlarmRule1TargetValue"))->Register;
    const quint16 items = DornixZSettings::FieldOf(QStringLiteral("AlarmRule1Items"))->Register;
    const auto meterAt = [&](quint16 ct1) {
        Make(4);
        FillFromMeter();
        form->F03Response(0x0400, ZIdentityBlock("BDZ5"));
        form->F03Response(0x1000, ZGeneralBlock(1, 3, 0, 4000, 4000, ct1));
    };
    meterAt(150);
    // A current setpoint of word 3334: 100.02 A at CT 150/5.
    for (const ZSettingsBlock& block : DornixZSettings::Group(G::Alarm).Reads) {
        QList<quint16> words(block.Count, 1);
        if (items >= block.Start && items < block.Start + block.Count)
            words[items - block.Start] = 9;
        if (setpoint >= block.Start && setpoint < block.Start + block.Count)
            words[setpoint - block.Start] = 3334;
        form->F03Response(block.Start, words);
    }
    const QString shown = form->Settings.Text(QStringLiteral("AlarmRule1TargetValue"));
    ASSERT_EQ(shown, QStringLiteral("100.02"));
    form->ExportSettings(path, false);

    // The meter's ratios become CT 1000/5 (0.2 A a step) before the alarm block is read again.
    form->F03Response(0x1000, ZGeneralBlock(1, 3, 0, 4000, 4000, 1000));
    EXPECT_EQ(form->Settings.Text(QStringLiteral("AlarmRule1TargetValue")), QStringLiteral("666.8"));
    form->PageQueue.clear();
    form->SendGroupSettings(G::Alarm);
    EXPECT_EQ(ZSentWordAt(form->PageQueue, setpoint), 3334) << "the meter's word, as 666.8 A";
    // Typed, the same number of more digits is the user's and is refused naming the nearest.
    form->Settings.SetText(QStringLiteral("AlarmRule1TargetValue"), QStringLiteral("100.020"));
    form->PageQueue.clear();
    try {
        form->SendGroupSettings(G::Alarm);
        ADD_FAILURE() << "a typed value off the steps went";
    } catch (const ConversionError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("'100.020' is not a value the meter holds for ")))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("the nearest is 100.0"))) << error.message().toStdString();
    }
    EXPECT_TRUE(form->PageQueue.isEmpty());

    // A meter of CT 1000/5 takes the file of CT 150/5: its setpoint goes as 100.0 A.
    meterAt(1000);
    ASSERT_TRUE(form->ImportSettings(path));
    form->PageQueue.clear();
    form->SendGroupSettings(G::Alarm);
    EXPECT_EQ(ZSentWordAt(form->PageQueue, setpoint), 500);
    // A voltage limit filed below the register's range goes as its lowest word where that is its
    // nearest word (-1 V at PT 300000/100); further below, by more than half a step and the precision
    // it is written to, it is out of range, not cut to 0.
    const quint16 lower = DornixZSettings::FieldOf(QStringLiteral("UaEligibleLowerLimit"))->Register;
    for (const char* limit : {"-1", "-200"}) {
        SCOPED_TRACE(limit);
        IniFile file(path);
        file.writeString(QStringLiteral("Dornix-Z"), QStringLiteral("UaEligibleLowerLimit"), QLatin1String(limit));
        ASSERT_TRUE(file.save());
        meterAt(1000);
        form->F03Response(0x1000, ZGeneralBlock(1, 3, 0, 3000000, 1000, 1000));  // PT 300000/100: 30 V a step
        ASSERT_TRUE(form->ImportSettings(path));
        form->PageQueue.clear();
        try {
            form->SendGroupSettings(G::VoltageEligibility);
            EXPECT_EQ(QLatin1String(limit), QLatin1String("-1")) << "went";
            EXPECT_EQ(ZSentWordAt(form->PageQueue, lower), 0);
        } catch (const ConversionError& error) {
            EXPECT_EQ(QLatin1String(limit), QLatin1String("-200")) << error.message().toStdString();
            EXPECT_EQ(error.message(), QStringLiteral("'-200' is out of range for %1")
                                           .arg(DornixZSettings::Caption(QStringLiteral("UaEligibleLowerLimit"))));
            EXPECT_TRUE(form->PageQueue.isEmpty());
        }
    }
}

// A setpoint of a parameter type no quantity names shows as the register's number and goes back
// as typed; a text that is no number (older settings files file it empty) goes as 0.
TEST_F(DornixZSettingsTest, ASetpointOfATypeNoQuantityNamesIsItsNumberOrZero)
{
    const struct {
        int type;
        const char* text;
        int word;  // -1: refused
    } rows[] = {
        {247, "", 0}, {247, "100.1", 0}, {300, "abc", 0}, {300, " 42 ", 42}, {65535, "65535", 0xFFFF},
        {300, "70000", -1}, {300, "-1", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " type " + std::to_string(row.type));
        Make(4);
        FillFromMeter();
        form->Settings.SetInt("AlarmRule2Items", row.type);
        form->Settings.SetText("AlarmRule2TargetValue", row.text);
        form->PageQueue.clear();
        if (row.word < 0) {
            EXPECT_THROW(form->SendAlarmSettings(), ConversionError);
            EXPECT_TRUE(form->PageQueue.isEmpty());
            continue;
        }
        form->SendAlarmSettings();
        const QString rules = form->PageQueue.filter(QStringLiteral("00,10,14,F0")).value(0);
        ASSERT_FALSE(rules.isEmpty());
        EXPECT_EQ(ZWrittenWords(rules).value(5 + 2), row.word);
    }
}

// "Send All" scales the setpoints after the general group by the ratios that group writes, and by
// the meter's own where it wrote none: a CT of 100/5 the meter never took moves no alarm.
TEST_F(DornixZSettingsTest, SendAllScalesByTheRatiosItsGeneralWriteQueuedOrElseTheMeters)
{
    const struct {
        const char* address;
        int word;  // rule 1's setpoint "100" A
    } rows[] = {
        {"3", 5000},  // CT 100/5 written first: 100 A is 5000
        {"0", 3333},  // the general group refused: the meter's CT 150/5
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        Make(4);
        FillFromMeter();
        form->F03Response(0x0400, ZIdentityBlock("BDZ5"));
        form->F03Response(0x1000, ZGeneralBlock(1, 3, 0, 4000, 4000, 150));
        ReplyOnes(G::Alarm);
        ReplyOnes(G::VoltageEligibility);
        form->Settings.SetText("CT1", "100");
        form->Settings.SetText("Address", row.address);
        form->Settings.SetInt("AlarmRule1Items", 9);
        form->Settings.SetText("AlarmRule1TargetValue", "100");
        form->PageQueue.clear();
        if (QLatin1String(row.address) == QLatin1String("0"))
            prompt.answer(Answer::Ok, "Invalid device address for Communication, Address");
        form->SendAllSettings();
        EXPECT_EQ(form->PageQueue.filter(QStringLiteral("00,10,10,00")).size(), QLatin1String(row.address) == QLatin1String("0") ? 0 : 1);
        const QString rules = form->PageQueue.filter(QStringLiteral("00,10,14,F0")).value(0);
        ASSERT_FALSE(rules.isEmpty());
        EXPECT_EQ(ZWrittenWords(rules).value(2), row.word);
        // Rule 2 (volts, which no CT scales) keeps the meter's word.
        EXPECT_EQ(ZWrittenWords(rules).value(5 + 2), 1);
    }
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
        prompt.answer(Answer::Ok, "Invalid device address for Communication, Address");
        form->SendGeneralSettings();
        EXPECT_TRUE(form->PageQueue.isEmpty()) << address;
        EXPECT_EQ(form->NewAddress, 9) << address;
        EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Prompt"));
    }

    // Before the meter's password was read a network write has no password to send: it reads the
    // general block and says it waits for the password.
    Make(4, true);
    form->Settings.SetText("Address", "9");
    form->PageQueue.clear();
    const bool polling = form->Connection->IsPolling();
    prompt.answer(Answer::Ok, TFormDeviceLogic::NotReportedText(TFormDeviceLogic::PasswordWaitedFor(), polling));
    EXPECT_NO_THROW(form->SendGeneralSettings());
    EXPECT_EQ(prompt.pendingAnswers(), 0);
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("General Settings"));
    EXPECT_EQ(form->PageQueue, polling ? QStringList{TFormDornixZForm::GeneralSettingsRead} : QStringList());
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
    prompt.answer(Answer::Ok, "Invalid device address for Communication, Address");
    form->SendAllSettings();
    EXPECT_TRUE(form->PageQueue.first().startsWith(QLatin1String("00,10,10,09")));

    // A refused entry stops there with its refusal's box (no exception leaves Send All), shows
    // its group's page and keeps the groups before.
    form->PageQueue.clear();
    form->Settings.SetText("Address", "3");
    form->Settings.SetText("DemandPeriod", "x");
    prompt.answer(Answer::Ok, "'x' is not a valid number for Demand Intervals, Averaging Interval Window");
    EXPECT_NO_THROW(form->SendAllSettings());
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
    EXPECT_EQ(form->PageQueue.size(), 5 + 3);  // the general and digital I/O groups
    EXPECT_EQ(static_cast<ZRecordingFrame*>(form->UIFrame)->calls.last(), QStringLiteral("Select Demand"));
}

} // namespace
