#include "DornixZTestSupport.h"

#include "foundation/DeviceSettingsFile.h"
#include "foundation/IniFile.h"
#include "device/EntryCheck.h"
#include "series/dornix_z/DornixZSettingsFile.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

namespace {

using K = ZFileKind;

class DornixZSettingsFileTest : public DornixZFixture {
protected:
    // Every settings block as a meter holding its own value in every field would send it.
    void FillFromMeter(TFormDornixZForm& target)
    {
        for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
            ReplyWithMeterWords(target, group);
    }

    static QString ValueText(const DornixZSettings& s, const QString& key)
    {
        switch (DornixZFileKind(key)) {
        case K::Text: return s.Text(key);
        case K::Integer: return QString::number(s.Int(key));
        case K::Flag: return s.Flag(key) ? "true" : "false";
        case K::Time: return s.Time(key).toString("HH:mm:ss");
        case K::Date: return s.Date(key).toString("yyyy-MM-dd");
        }
        return {};
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    static void WriteText(const QString& path, const QString& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    QTemporaryDir dir;
};

TEST_F(DornixZSettingsFileTest, TheSectionHoldsEveryFieldOnceInFileOrder)
{
    const QStringList& keys = DornixZSettingsFileKeys();
    ASSERT_EQ(keys.size(), 383);
    EXPECT_EQ(QStringList(keys).removeDuplicates(), 0);
    qsizetype fields = 0;
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups()) {
        fields += group.Fields.size();
        for (const ZSettingsField& field : group.Fields)
            EXPECT_TRUE(keys.contains(field.Key)) << field.Key.toStdString();
    }
    EXPECT_EQ(fields, keys.size());
    EXPECT_EQ(keys.indexOf("BacklightTime"), 11);
    EXPECT_EQ(keys.indexOf("TOUSeason1Sector1Enabled"), 46);
    EXPECT_EQ(keys.indexOf("AlarmRule1And2"), 39 + 156 + 2 + 160);
    EXPECT_EQ(keys.last(), QStringLiteral("TrendRecordTimeInterval"));

    const struct {
        const char* key;
        K kind;
    } kinds[] = {
        {"Password", K::Text},          {"BacklightTime", K::Text},
        {"DOPulseWidth", K::Text},      {"TOUSeason2FromDay", K::Text},
        {"AlarmRule3TargetValue", K::Text}, {"UcEligibleLowerLimit", K::Text},
        {"TrendRecordTimeInterval", K::Text}, {"AlarmRule16Enabled", K::Flag},
        {"AlarmRule4ToRO2", K::Flag},   {"AlarmRule9And10", K::Flag},
        {"EnabledTOU", K::Flag},        {"TOUSeason4Sector8Enabled", K::Flag},
        {"EnergyFreezeAssignedTime", K::Time}, {"TOUSeason3Sector2ToTime", K::Time},
        {"VoltageEligibilityFreezeAssignedDate", K::Date}, {"DI3TriggerWaveformCapture", K::Integer},
        {"AlarmRule1Items", K::Integer}, {"DemandCalculationMethod", K::Integer},
        {"TOUClearAssignedMonth", K::Integer},
    };
    for (const auto& row : kinds)
        EXPECT_EQ(DornixZFileKind(row.key), row.kind) << row.key;
}

TEST_F(DornixZSettingsFileTest, AnExportedModelReadsBackFieldForField)
{
    FillFromMeter(*form);
    form->Settings.SetText("Address", "17");
    const QString path = Path("Main (COM4,28).pmt");
    form->ExportSettings(path, false);

    // Each time and date, and the mode of a date's schedule, has the meter's words beside it.
    QStringList written;
    for (const QString& key : DornixZSettingsFileKeys()) {
        written << key;
        if (DornixZFileKind(key) == K::Time || DornixZFileKind(key) == K::Date || DornixZSettings::InDateSchedule(key))
            written << key + "Words";
    }
    IniFile file(path);
    EXPECT_EQ(file.keyNames("Dornix-Z"), written);
    EXPECT_EQ(file.readString("Dornix-Z", "TOUSeason1FromTimeWords"), QStringLiteral("0004 0004 001C"));
    EXPECT_EQ(file.readString("Dornix-Z", "Password", "x"), QString());  // never stored in the clear
    EXPECT_EQ(file.readString("Dornix-Z", "Address"), QStringLiteral("17"));
    EXPECT_EQ(file.readString("Dornix-Z", "TOUSeason1FromTime"), QStringLiteral("04:04:28"));

    // Read under another regional setting than it was written under.
    PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    Make(4);
    form->Settings.SetText("Password", "0777");
    form->Settings.SetText("Address", "3");
    ASSERT_TRUE(form->ImportSettings(path));
    TFormDornixZForm source(nullptr, 4);
    source.FormCreate();
    FillFromMeter(source);
    for (const QString& key : DornixZSettingsFileKeys()) {
        if (key == "Password" || key == "Address")
            continue;
        EXPECT_EQ(ValueText(form->Settings, key), ValueText(source.Settings, key)) << key.toStdString();
    }
    // The empty password keeps the model's; the address is the window's own.
    EXPECT_EQ(form->Settings.Text("Password"), QStringLiteral("0777"));
    EXPECT_EQ(form->Settings.Text("Address"), QStringLiteral("3"));
}

TEST_F(DornixZSettingsFileTest, ExportingIntoAFileKeepsItsOtherSectionsAndRepeatsItself)
{
    const QString path = Path("shared.pmt");
    WriteText(path, "[Falko 380]\r\nPT1=1\r\n[Dornix-Z]\r\nMaxMinStatisticMode=1\r\nOwnKey=kept\r\n");
    form->Settings.SetInt("MaxMinStatisticMode", 2);
    // The meter reported the voltage eligibility block, its dates as words that form none.
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
        if (std::any_of(group.Fields.cbegin(), group.Fields.cend(),
                        [](const ZSettingsField& f) { return f.Key == QLatin1String("VoltageEligibilityClearAssignedDate"); }))
            for (const ZSettingsBlock& block : group.Reads)
                form->F03Response(block.Start, QList<quint16>(block.Count, 0));
    form->ExportSettings(path, false);
    IniFile first(path);
    EXPECT_EQ(first.readString("Falko 380", "PT1"), QStringLiteral("1"));
    EXPECT_EQ(first.readString("Dornix-Z", "OwnKey"), QStringLiteral("kept"));
    EXPECT_EQ(first.readString("Dornix-Z", "MaxMinStatisticMode"), QStringLiteral("2"));
    EXPECT_EQ(first.keyNames("Dornix-Z").first(), QStringLiteral("MaxMinStatisticMode"));  // keeps its place

    // Dates never set are written as 2000-01-01; the model keeps them as none, which goes back as read.
    for (const char* key : {"VoltageEligibilityClearAssignedDate", "VoltageEligibilityFreezeAssignedDate"}) {
        EXPECT_FALSE(form->Settings.Date(key).isValid()) << key;
        EXPECT_EQ(first.readString("Dornix-Z", key), QStringLiteral("2000-01-01")) << key;
    }
    const QString text = first.text();
    form->ExportSettings(path, false);
    EXPECT_EQ(IniFile(path).text(), text);
}

TEST_F(DornixZSettingsFileTest, ValuesReadInTheirKindsFormAndUnreadableOnesAreNamed)
{
    FillFromMeter(*form);
    const QTime freezeTime = form->Settings.Time("EnergyFreezeAssignedTime");
    const QDate clearDate = form->Settings.Date("VoltageEligibilityClearAssignedDate");
    const DornixZSettings before = form->Settings;
    const QString path = Path("odd.pmt");
    WriteText(path, "[Dornix-Z]\r\nVoltageWiring=1\r\nAlarmRule1Enabled=2\r\nAlarmRule1Items=abc\r\nAlarmRule2Items=0x10\r\n"
                    "Address=99\r\nEnergyFreezeAssignedTime=25:99\r\nVoltageEligibilityClearAssignedDate=never\r\n"
                    "PT1=230.5\r\nPassword=1234\r\nTOUSeason2FromTime=1:02:03 PM\r\n"
                    "VoltageEligibilityFreezeAssignedDate=3/4/2021\r\n");
    form->Settings.SetText("Address", "28");
    prompt.answer(UserPrompt::Answer::Ok,
                  QStringLiteral("These values of the file '%1' could not be read and were left as they were:\n"
                                 "Dornix-Z/EnergyFreezeAssignedTime\nDornix-Z/VoltageEligibilityClearAssignedDate")
                      .arg(path));
    ASSERT_TRUE(form->ImportSettings(path));
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Warning"));
    const DornixZSettings& s = form->Settings;
    EXPECT_TRUE(s.Flag("AlarmRule1Enabled"));
    EXPECT_EQ(s.Int("AlarmRule1Items"), 0);
    EXPECT_EQ(s.Int("AlarmRule2Items"), 16);
    EXPECT_EQ(s.Text("Address"), QStringLiteral("28"));
    EXPECT_EQ(s.Time("EnergyFreezeAssignedTime"), freezeTime);
    EXPECT_EQ(s.Date("VoltageEligibilityClearAssignedDate"), clearDate);
    // The regional forms of files written by earlier versions still read.
    EXPECT_EQ(s.Time("TOUSeason2FromTime"), QTime(13, 2, 3));
    EXPECT_EQ(s.Date("VoltageEligibilityFreezeAssignedDate"), QDate(2021, 3, 4));
    EXPECT_EQ(s.Text("PT1"), QStringLiteral("230.5"));
    EXPECT_EQ(s.Text("Password"), QStringLiteral("1234"));
    // Keys the file lacks keep the window's values.
    for (const char* key : {"CT1", "EnabledTOU", "TOUSeason1Sector1Tariff", "TOUSeason1FromTime", "UaEligibleUpperLimit"})
        EXPECT_EQ(ValueText(s, key), ValueText(before, key)) << key;
    EXPECT_NE(ValueText(s, "CT1"), QString());
}

TEST_F(DornixZSettingsFileTest, AFileOfAnotherSeriesOrNoFileIsRefusedAndChangesNothing)
{
    FillFromMeter(*form);
    const QString before = form->Settings.Text("CT1");
    const QString other = Path("falko.pmt");
    WriteText(other, "[Falko 380]\r\nPT1=1\r\n");
    // An empty section, or one holding only the blanked password, is no file of this meter.
    const QString empty = Path("empty.pmt");
    WriteText(empty, "[Dornix-Z]\r\n");
    const QString blank = Path("blank.pmt");
    WriteText(blank, "[Dornix-Z]\r\nPassword=\r\n");
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {other, QStringLiteral("The file '%1' holds no settings of this device type.").arg(other)},
        {empty, QStringLiteral("The file '%1' holds no settings of this device type.").arg(empty)},
        {blank, QStringLiteral("The file '%1' holds no settings of this device type.").arg(blank)},
        {Path("missing.pmt"), QStringLiteral("Cannot open the file '%1'.").arg(Path("missing.pmt"))},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ImportDornixZSettingsFile(c.path, form->Settings, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(form->ImportSettings(c.path));
        EXPECT_EQ(form->Settings.Text("CT1"), before);
    }
}

// A "+1" list (the DI sync condition, the months, the alarm operators) files the meter's code less
// one, as files always held it: a filed -1 is the meter's 0 and goes back as 0x0000, not as a list
// left without a choice.
TEST_F(DornixZSettingsFileTest, AFiledMinusOneInAPlusOneListIsTheMetersZero)
{
    const struct {
        const char* key;
        const char* filed;
        quint16 word;
    } rows[] = {
        {"DISyncDemandCondition", "-1", 0},
        {"DISyncDemandCondition", "0", 1},
        {"DISyncDemandCondition", "2", 3},
        {"DISyncDemandCondition", "-2", 0},  // the form this program filed a code no item names in a while
        {"TOUClearAssignedMonth", "-1", 0},
        {"TOUClearAssignedMonth", "11", 12},
        {"TOUClearAssignedMonth", "12", 13},  // a month past December the meter held
        {"TOUClearAssignedMonth", "-15", 13},
        {"TOUSeason1FromMonth", "-1", 0},
        {"TOUSeason4ToMonth", "-1", 0},
        {"AlarmRule1Operator", "-1", 0},
        {"AlarmRule16Operator", "2", 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.filed);
        Make(4);
        FillFromMeter(*form);
        form->Settings.SetText("Address", "3");
        // The meter's own file, but the key in the form of an older one.
        const QString path = Path("older.pmt");
        form->ExportSettings(path, false);
        IniFile older(path);
        older.writeString("Dornix-Z", QLatin1String(row.key), QLatin1String(row.filed));
        ASSERT_TRUE(older.save());
        ASSERT_TRUE(form->ImportSettings(path));
        form->PageQueue.clear();
        try {
            form->SendAllSettings();
        } catch (const ConversionError& error) {
            FAIL() << error.message().toStdString();
        }
        const quint16 reg = DornixZSettings::FieldOf(QLatin1String(row.key))->Register;
        EXPECT_EQ(ZSentWordAt(form->PageQueue, reg), row.word);
        // Filed again in the same form: the code less one.
        form->ExportSettings(path, false);
        EXPECT_EQ(IniFile(path).readString("Dornix-Z", QLatin1String(row.key)), QString::number(int(row.word) - 1));
    }
}

// The seed of a seeded property: NORVEXA_SEED when set, else a new one; the runs NORVEXA_PROPERTY_RUNS
// (a longer run is that variable away). A failure names its seed.
// A Dornix-Z meter read into target: its identity, the general block given, then every other
// settings block from the meter's words.
void LoadMeter(TFormDornixZForm& target, const QList<uint16_t>& general, const QMap<quint16, quint16>& meter)
{
    target.F03Response(0x0400, ZIdentityBlock("BDZ5"));
    target.F03Response(0x1000, general);
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
        for (const ZSettingsBlock& block : group.Reads) {
            if (group.Group == ZSettingsGroup::General)
                continue;
            QList<quint16> words;
            for (int r = block.Start; r < block.Start + block.Count; ++r)
                words << meter.value(quint16(r));
            target.F03Response(block.Start, words);
        }
}

quint32 PropertySeed()
{
    bool set = false;
    const quint32 seed = qEnvironmentVariable("NORVEXA_SEED").toUInt(&set);
    return set ? seed : QRandomGenerator::system()->generate();
}

int PropertyRuns(int quick)
{
    bool set = false;
    const int runs = qEnvironmentVariable("NORVEXA_PROPERTY_RUNS").toInt(&set);
    return set && runs > 0 ? runs : quick;
}

// The general block of a meter of 5 A secondaries at ratios installations use: CT 150/5, 1000/5,
// 5/5 or 2000/5, PT 10000/100, 400/400, 110000/100 or 35000/100, and now and then any.
QList<uint16_t> RealRatiosBlock(QRandomGenerator& random)
{
    const quint16 cts[] = {150, 1000, 5, 2000};
    const struct {
        qint32 pt1Tenths;
        quint16 pt2Tenths;
    } pts[] = {{100000, 1000}, {4000, 4000}, {1100000, 1000}, {350000, 1000}};
    const bool anyCT = random.bounded(5) == 0;
    const bool anyPT = random.bounded(5) == 0;
    const auto pt = pts[random.bounded(4)];
    return ZGeneralBlock(1, 3, 0, anyPT ? qint32(random.bounded(1, 2000000)) : pt.pt1Tenths,
                         anyPT ? quint16(random.bounded(1, 65536)) : pt.pt2Tenths,
                         anyCT ? quint16(random.bounded(1, 65536)) : cts[random.bounded(4)]);
}

// A setpoint word as meters hold them: most often a round value of its quantity at the meter's
// ratios (100 A, 10500 V, 0.85), else any word, the register's ends among them.
quint16 RealSetpointWord(QRandomGenerator& random, const TFormDornixZForm& meter, ZQuantity quantity)
{
    switch (random.bounded(4)) {
    case 0: return quint16(random.generate());
    case 1: {
        const quint16 ends[] = {0, 1, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
        return ends[random.bounded(6)];
    }
    default: {
        const double round = random.bounded(2) ? random.bounded(1, 1000) : random.bounded(1, 100) / 100.0;
        try {
            const qint32 word = meter.ParseQuantity(quantity, QString::number(round));
            if (word >= -32768 && word <= 0xFFFF)
                return quint16(word);
        } catch (const ConversionError&) {
        }
        return quint16(random.generate());
    }
    }
}

// A limit or setpoint whose text as shown stands for another word (1000.2 V at a PT ratio of 3
// shows "1000", which is 999.9 V) is filed with the decimals that bring back its own word.
TEST_F(DornixZSettingsFileTest, AScaledValueIsFiledAsTheWordItCameFrom)
{
    PinnedLocale locale;
    const struct {
        qint32 pt1Tenths;
        quint16 pt2Tenths;
        quint16 ct;
        const char* key;
        quint16 reg;
        quint16 word;
        const char* filed;
    } rows[] = {
        {3000, 1000, 5, "UaEligibleUpperLimit", 0x32A8, 3334, "1000.2"},
        {3000, 1000, 5, "UcEligibleLowerLimit", 0x32AD, 3000, "900.0"},
        {10000, 1000, 5, "UbEligibleLowerLimit", 0x32AB, 1234, "1234"},
        {1000, 3000, 5, "UbEligibleUpperLimit", 0x32AA, 30001, "1000.03"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " word " + std::to_string(row.word));
        QMap<quint16, quint16> meter;
        for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
            meter.insert(ZMeterWords(group));
        meter[row.reg] = row.word;
        const QList<uint16_t> general = ZGeneralBlock(1, 3, 0, row.pt1Tenths, row.pt2Tenths, row.ct);
        const auto load = [&] { LoadMeter(*form, general, meter); };
        const QString path = Path("scaled.pmt");
        Make(4);
        load();
        form->Settings.SetText("Address", "3");
        form->ExportSettings(path, false);
        EXPECT_EQ(IniFile(path).readString("Dornix-Z", QLatin1String(row.key)), QLatin1String(row.filed));
        Make(4);
        load();
        form->Settings.SetText("Address", "3");
        ASSERT_TRUE(form->ImportSettings(path));
        form->PageQueue.clear();
        form->SendAllSettings();
        bool found = false;
        for (const QString& request : form->PageQueue)
            if (request.startsWith(QLatin1String("00,10")) && ZStartOf(request) == 0x32A8) {
                found = true;
                EXPECT_EQ(ZWrittenWords(request).value(row.reg - 0x32A8), row.word);
            }
        EXPECT_TRUE(found);
    }
}

// Every text this program files goes back through "Import and Update" to the meter it came from:
// nothing refused, each setpoint and voltage limit sent as the meter's word (its text filed with the
// decimals that bring it back where the page's digits do not), each "+1" list as the meter's word. Seeded: meters at the ratios
// installations use, alarm rules of every parameter type, the lists' codes 0 and past their items.
TEST_F(DornixZSettingsFileTest, EveryTextTheProgramFilesGoesBackThroughImportAndUpdate)
{
    PinnedLocale locale;
    const quint32 seed = PropertySeed();
    SCOPED_TRACE("NORVEXA_SEED=" + std::to_string(seed));
    QRandomGenerator random(seed);
    const QString path = Path("meter.pmt");
    for (int run = PropertyRuns(40); run > 0; --run) {
        // The meter: its settings blocks, then its ratios, then what they scale.
        QMap<quint16, quint16> meter;
        for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
            meter.insert(ZMeterWords(group));
        const QList<uint16_t> general = RealRatiosBlock(random);
        const auto load = [&](TFormDornixZForm& target) {
            for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
                ReplyWithMeterWords(target, group);
            LoadMeter(target, general, meter);
        };
        // The general block's ratios first, to draw the setpoints at.
        Make(4);
        form->F03Response(0x0400, ZIdentityBlock("BDZ5"));
        form->F03Response(0x1000, general);
        for (int k = 0; k < 16; ++k) {
            const quint16 r = quint16(0x14F0 + 5 * k);
            const int type = random.bounded(12) == 0 ? random.bounded(247, 400) : random.bounded(247);
            meter[r] = quint16(type);
            meter[quint16(r + 1)] = quint16(random.bounded(5));  // the meter's 0 and a code past "<" too
            meter[quint16(r + 2)] = type < 247 ? RealSetpointWord(random, *form, DornixZFormat::ParameterTypes()[type].Quantity)
                                               : quint16(random.generate());
        }
        for (quint16 r = 0x32A8; r <= 0x32AD; ++r)
            meter[r] = RealSetpointWord(random, *form, ZQuantity::Voltage);
        meter[0x1041] = quint16(random.bounded(5));
        meter[0x1037] = quint16(random.bounded(14));
        for (const quint16 base : {0x1086, 0x10D1, 0x111C, 0x1167}) {
            meter[quint16(base + 1)] = quint16(random.bounded(14));
            meter[quint16(base + 6)] = quint16(random.bounded(14));
        }

        Make(4);
        load(*form);
        form->Settings.SetText("Address", "3");
        form->ExportSettings(path, false);
        const DornixZSettings filed = form->Settings;

        Make(4);
        load(*form);
        form->Settings.SetText("Address", "3");
        ASSERT_TRUE(form->ImportSettings(path));
        form->PageQueue.clear();
        try {
            form->SendAllSettings();
        } catch (const ConversionError& error) {
            FAIL() << "refused: " << error.message().toStdString();
        }
        QMap<quint16, quint16> sent;
        for (const QString& request : form->PageQueue)
            if (request.startsWith(QLatin1String("00,10"))) {
                const QList<quint16> words = ZWrittenWords(request);
                for (int i = 0; i < words.size(); ++i)
                    sent[quint16(ZStartOf(request) + i)] = words[i];
            }
        // A setpoint or limit goes back as the meter's word, whatever the text the page shows of it.
        const auto expectShowing = [&](const QString& key, quint16 reg, ZQuantity quantity) {
            EXPECT_EQ(sent.value(reg), meter.value(reg))
                << key.toStdString() << " shown '" << filed.Text(key).toStdString() << "' filed '"
                << IniFile(path).readString("Dornix-Z", key).toStdString() << "' at "
                << form->QuantityValue(quantity, meter.value(reg));
        };
        for (int k = 0; k < 16; ++k) {
            const quint16 r = quint16(0x14F0 + 5 * k);
            EXPECT_EQ(sent.value(r), meter.value(r));
            EXPECT_EQ(sent.value(quint16(r + 1)), meter.value(quint16(r + 1))) << "operator of rule " << k + 1;
            const QString key = QStringLiteral("AlarmRule%1TargetValue").arg(k + 1);
            if (meter.value(r) < 247)
                expectShowing(key, quint16(r + 2), DornixZFormat::ParameterTypes()[meter.value(r)].Quantity);
            else
                EXPECT_EQ(sent.value(quint16(r + 2)), meter.value(quint16(r + 2))) << key.toStdString();
        }
        const char* limits[] = {"UaEligibleUpperLimit", "UaEligibleLowerLimit", "UbEligibleUpperLimit",
                                "UbEligibleLowerLimit", "UcEligibleUpperLimit", "UcEligibleLowerLimit"};
        for (int i = 0; i < 6; ++i)
            expectShowing(QLatin1String(limits[i]), quint16(0x32A8 + i), ZQuantity::Voltage);
        for (const quint16 reg : {0x1041, 0x1037, 0x1087, 0x108C, 0x10D2, 0x10D7, 0x111D, 0x1122, 0x1168, 0x116D})
            EXPECT_EQ(sent.value(reg), meter.value(reg)) << std::hex << reg;
        if (HasFailure())
            return;
    }
}

// Every word written by a Send All, by register.
QMap<quint16, quint16> SentWords(const QStringList& queue)
{
    QMap<quint16, quint16> sent;
    for (const QString& request : queue)
        if (request.startsWith(QLatin1String("00,10"))) {
            const QList<quint16> words = ZWrittenWords(request);
            for (int i = 0; i < words.size(); ++i)
                sent[quint16(ZStartOf(request) + i)] = words[i];
        }
    return sent;
}

// Dates and times whose texts cannot hold the meter's bytes (a date never set, bytes of no date or
// of no time of day) go back through the file as the meter's words, filed beside their texts, while
// the texts are still what the words decode to. A file without them (an older one) sends the texts'
// stand-ins; a text changed in the file goes as its text; a date whose schedule's mode changed goes
// as the page shows it; a time changed in the window before exporting into the same file again
// leaves no words of the earlier export behind.
TEST_F(DornixZSettingsFileTest, DatesAndTimesTheTextCannotHoldGoBackThroughTheFileAsTheMetersWords)
{
    QMap<quint16, quint16> meter;
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
        meter.insert(ZMeterWords(group));
    const auto put = [&](quint16 reg, QList<quint16> words) {
        for (int i = 0; i < words.size(); ++i)
            meter[quint16(reg + i)] = words[i];
    };
    put(0x32AE, {0});                 // the clear schedule: mode 0, a date never set, 00:00:00
    put(0x32B0, {0, 0, 0, 0, 0, 0});
    put(0x32B6, {0});                 // the freeze schedule: no date (February 30), no time of day
    put(0x32B8, {2026, 2, 30, 25, 61, 0});
    put(0x1089, {24, 0, 0});          // TOU schedule 1 from 24:00:00
    put(0x102D, {12, 30, 99});        // the monthly billing time, second 99
    put(0x1092, {0xFFFF, 0, 0});      // schedule 1, section 1 from: no hour
    const QList<uint16_t> general = ZGeneralBlock(1, 3, 0, 4000, 4000, 5);
    // A window read from the meter, or from one whose every date and time is an ordinary one.
    const auto load = [&](bool fromMeter) {
        Make(4);
        if (fromMeter) {
            LoadMeter(*form, general, meter);
        } else {
            FillFromMeter(*form);
            form->F03Response(0x1000, general);
        }
        form->Settings.SetText("Address", "3");
    };
    const QString path = Path("stamps.pmt");
    load(true);
    form->ExportSettings(path, false);
    {
        const IniFile file(path);
        const struct {
            const char* key;
            const char* value;
        } filed[] = {
            {"VoltageEligibilityClearAssignedDate", "2000-01-01"}, {"VoltageEligibilityClearAssignedDateWords", "0000 0000 0000"},
            {"VoltageEligibilityClearModeWords", "0000"},          {"VoltageEligibilityFreezeAssignedDateWords", "07EA 0002 001E"},
            {"VoltageEligibilityFreezeAssignedTime", "00:00:00"},  {"VoltageEligibilityFreezeAssignedTimeWords", "0019 003D 0000"},
            {"TOUSeason1FromTimeWords", "0018 0000 0000"},         {"TOUMonthlyBalanceAssignedTimeWords", "000C 001E 0063"},
        };
        for (const auto& row : filed)
            EXPECT_EQ(file.readString("Dornix-Z", row.key), QLatin1String(row.value)) << row.key;
    }
    const QString text = ZFileLines(path).join("\r\n");

    // The registers compared, and what each case sends there.
    const QList<quint16> regs = {0x32AE, 0x32B0, 0x32B1, 0x32B2, 0x32B3, 0x32B4, 0x32B5, 0x32B6, 0x32B8, 0x32B9, 0x32BA,
                                 0x32BB, 0x32BC, 0x32BD, 0x1089, 0x108A, 0x108B, 0x102D, 0x102E, 0x102F, 0x1092};
    QList<quint16> asHeld;
    for (const quint16 reg : regs)
        asHeld << meter.value(reg);
    // The texts' stand-ins: 2000-01-01 and 00:00:00.
    const QList<quint16> standIns = {0, 2000, 1, 1, 0, 0, 0, 0, 2000, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QList<quint16> dateChanged = asHeld;
    dateChanged[8] = 2027, dateChanged[9] = 3, dateChanged[10] = 4;
    QList<quint16> modeChanged = asHeld;
    modeChanged[0] = 1, modeChanged[1] = 2000, modeChanged[2] = 1, modeChanged[3] = 1;
    QList<quint16> timeChanged = asHeld;
    timeChanged[14] = 0;
    const auto without = [&](const char* marker) {
        QStringList lines = text.split("\r\n");
        lines.removeIf([&](const QString& line) { return line.contains(QLatin1String(marker)); });
        return lines.join("\r\n");
    };
    QString changedDate = text;
    changedDate.replace("VoltageEligibilityFreezeAssignedDate=2000-01-01", "VoltageEligibilityFreezeAssignedDate=2027-03-04");
    QString changedMode = text;
    changedMode.replace("VoltageEligibilityClearMode=0", "VoltageEligibilityClearMode=1");
    QString shortWords = text;
    shortWords.replace("=0000 0000 0000", "=0000 0000").replace("=07EA 0002 001E", "=07EA 0002 001E 0000")
        .replace("=0019 003D 0000", "=0019 003D 000G").replace("=0018 0000 0000", "=18000 0000 0000")
        .replace("=000C 001E 0063", "=").replace("=FFFF 0000 0000", "=FFFF0000 0000");
    const struct {
        const char* what;
        QString file;
        QList<quint16> sent;
    } cases[] = {
        {"as exported", text, asHeld},
        {"an older file, without the words", without("Words="), standIns},
        {"a date changed in the file", changedDate, dateChanged},
        {"the clear mode changed in the file", changedMode, modeChanged},
        {"words of another count or form", shortWords, standIns},
    };
    // A fresh window imports the file and sends all: the words it sends at the compared registers.
    const auto importAndSend = [&](const QString& file) {
        load(false);
        QList<quint16> got;
        if (!form->ImportSettings(file)) {
            ADD_FAILURE() << "the import of " << file.toStdString() << " failed";
            return got;
        }
        form->PageQueue.clear();
        form->SendAllSettings();
        const QMap<quint16, quint16> sent = SentWords(form->PageQueue);
        for (const quint16 reg : regs)
            got << sent.value(reg, 0xEEEE);
        return got;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(Path("case.pmt"), c.file);
        EXPECT_EQ(importAndSend(Path("case.pmt")), c.sent);
    }

    // The window changes TOU schedule 1's start to the midnight it showed for 24:00:00 and exports
    // into the same file: its words there are gone, and the midnight goes.
    load(true);
    form->Settings.SetTime("TOUSeason1FromTime", QTime(0, 0));
    form->ExportSettings(path, false);
    EXPECT_EQ(IniFile(path).readString("Dornix-Z", "TOUSeason1FromTimeWords", "x"), QString());
    EXPECT_EQ(importAndSend(path), timeChanged);
}

} // namespace
