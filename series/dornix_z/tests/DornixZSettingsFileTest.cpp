#include "DornixZTestSupport.h"

#include "app/DeviceSettingsFile.h"
#include "app/IniFile.h"
#include "series/dornix_z/DornixZSettingsFile.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

    IniFile file(path);
    EXPECT_EQ(file.keyNames("Dornix-Z"), DornixZSettingsFileKeys());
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
    form->Settings.SetInt("MaxMinStatisticMode", 0);
    form->ExportSettings(path, false);
    IniFile first(path);
    EXPECT_EQ(first.readString("Falko 380", "PT1"), QStringLiteral("1"));
    EXPECT_EQ(first.readString("Dornix-Z", "OwnKey"), QStringLiteral("kept"));
    EXPECT_EQ(first.readString("Dornix-Z", "MaxMinStatisticMode"), QStringLiteral("0"));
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

    // The Tools command reports the refusal and no success.
    DeviceLogicSettingsHost host(*form);
    prompt.answerOpenFile(other).answer(UserPrompt::Answer::Ok,
                                        QStringLiteral("Cannot load the device settings from '%1': the file cannot be "
                                                       "read or holds no settings of this device type and model. The "
                                                       "device's settings are unchanged.")
                                            .arg(other));
    EXPECT_FALSE(ToolsImportDevicePara(&host));
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
}

TEST_F(DornixZSettingsFileTest, TheExportTakesTheSettingsPageShownWhenAsked)
{
    Make(4, false, &TFormDeviceUI::Create<TFormDornixZ>);
    form->Settings.SetText("Address", "28");
    form->PageId = 0;
    form->Settings.SetText("CT1", "100");
    const QString path = Path("page.pmt");
    DeviceLogicSettingsHost host(*form);
    QString error;
    ASSERT_TRUE(host.ExportSettings(path, true, &error)) << error.toStdString();
    EXPECT_EQ(IniFile(path).readString("Dornix-Z", "CT1"), QStringLiteral("100"));
    EXPECT_FALSE(QFile::exists(path + ".new"));
}

} // namespace
