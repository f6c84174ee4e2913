/*
 * Checks how the settings of a window are written to an ini file and read back. Export writes the
 * sections of one model and leaves other content in place, apart from blanking passwords; import
 * refuses a file that does not fit the model, and otherwise fills the settings, the custom read
 * list and the pulse and analog columns. Two rules run through the tests: values are filed in a
 * form free of regional settings, and whatever the file does not give leaves the window's value
 * and the meter's raw word untouched. Tests that depend on number or date forms pin a locale
 * first.
 */
#include "series/dornix_vi/DornixVISettingsFile.h"

#include "foundation/IniFile.h"
#include "foundation/TextFiles.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using K = DornixVIFieldKind;
using S = DornixVISection;

// Presence of all six modules, so that tests not concerned with modules get no column blanked for
// a missing one.
const DornixVIModulePresence AllModules{true, true, true, true, true, true};

// The two locales differ in the decimal sign, point against comma, which is what the number tests
// need.
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

// Takes the part after the first underscore, so "MNet_IPAddr" gives "IPAddr". Keys starting with
// "MNet2_" do not match the prefix and count as plain text.
bool IsIPAddressField(const QString& key)
{
    static const QStringList names = {"IPAddr", "SubnetMask", "Gateway", "DNS1", "DNS2"};
    const QString name = key.section(QLatin1Char('_'), 1);
    return (key.startsWith(QLatin1String("MNet_")) || key.startsWith(QLatin1String("MBACnet_")))
        && names.contains(name);
}

// A value per field that no other field and no default has.
void FillDistinct(DornixVISettings& s)
{
    // Numbers the fields from 1; each value is derived from this number, so a mix-up of two fields
    // shows as a difference.
    int i = 0;
    for (const DornixVIField& field : DornixVISettings::Fields()) {
        ++i;
        switch (field.kind) {
        case K::Text:
            // Addresses must be fifteen characters wide to compare equal after a round trip, so
            // each part is padded to three: field 5 would give "  5.  5.168.  5".
            s.SetText(field.key, IsIPAddressField(field.key)
                                     ? QString::asprintf("%3d.%3d.%3d.%3d", i % 150, i % 7, 168, i % 256)
                                     : QStringLiteral("v%1 %2").arg(i).arg(field.key));
            break;
        // The sign alternates, positive for odd and negative for even numbers, so that negative
        // codes are filed and read too.
        case K::Choice: s.SetChoice(field.key, i % 2 ? i : -i); break;
        // A flag has two values at most, so flags are simply set and cannot be told from one
        // another.
        case K::Flag: s.SetFlag(field.key, true); break;
        // Three decimals at most, for example 0.376 for field 3, so the filed text gives back the
        // same double and SameValue can compare exactly.
        case K::Number: s.SetNumber(field.key, i / 8.0 + 0.001); break;
        case K::Date: s.SetDate(field.key, QDate(2001, 2, 3).addDays(i)); break;
        // Steps of 61 seconds change minutes and seconds together: field 3 gives 00:03:03. With
        // 1321 fields the largest offset is 80581 seconds, still within the 86400 of a day, so no
        // time repeats.
        case K::Time: s.SetTime(field.key, QTime(0, 0).addSecs(i * 61)); break;
        }
    }
}

// Picks the accessor that fits the field's kind, and compares numbers exactly, without a
// tolerance.
bool SameValue(const DornixVISettings& a, const DornixVISettings& b, const DornixVIField& field)
{
    const QString& k = field.key;
    switch (field.kind) {
    case K::Text: return a.Text(k) == b.Text(k);
    case K::Choice: return a.Choice(k) == b.Choice(k);
    case K::Flag: return a.Flag(k) == b.Flag(k);
    case K::Number: return a.Number(k) == b.Number(k);
    case K::Date: return a.Date(k) == b.Date(k);
    case K::Time: return a.Time(k) == b.Time(k);
    }
    // Reached for a kind not handled above, which then counts as a difference and fails the test
    // that compares it.
    return false;
}

// Each test gets its own temporary folder, which is deleted with the fixture. The lists filled by
// an import are members, so a test can look at them after calling the short form of import.
class DornixVISettingsFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("meter.pmt")) const { return dir.filePath(name); }

    // A failed open ends this helper but not the test that called it, which would then go on with
    // the old file or none.
    void writeText(const QString& text, const QString& name = QStringLiteral("meter.pmt")) const
    {
        QFile file(path(name));
        // Opened without text translation, so the line ends in the file are exactly those in the
        // string.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // Gives an empty string if the file cannot be opened. Carriage returns are kept, which the
    // line end checks need.
    QString readText(const QString& name = QStringLiteral("meter.pmt")) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Imports the default file for model 0 with all modules unless told otherwise. Tests that want
    // the error text or the list of unreadable keys call the full function.
    bool import(DornixVISettings& settings, int modelIndex = 0, const DornixVIModulePresence& present = AllModules)
    {
        return ImportDornixVISettingsFile(path(), modelIndex, present, settings, customRead, pulse, analog);
    }

    QTemporaryDir dir;
    QStringList customRead;
    QList<TInputColumn> pulse;
    QList<TInputColumn> analog;
};

// The position of a key is part of the file format checked here, so a field added or moved must be
// reflected in the counts and positions below.
TEST_F(DornixVISettingsFileTest, SectionsHoldTheirKeysInFileOrder)
{
    // The general section is "DornixVI" for model 0 and "DornixVIG" for model 2, where it shares
    // its name with the custom logs.
    const struct {
        S section;
        const char* name0;
        const char* name2;
        qsizetype written;
        const char* first;
        const char* last;
    } rows[] = {
        {S::General, "DornixVI", "DornixVIG", 347, "Password", "MBACnet_MaxInfoFrames"},
        {S::CustomLogs, "DornixVIG", "DornixVIG", 48, "CustomRead_BytesUsed", "Log3_DataLogSet"},
        {S::TimeOfUse, "DornixVIT", "DornixVIT", 621, "YearTimeZoneNo.", "HolidayNum10"},
        {S::HolidayRules, "Dornix-TN", "Dornix-TN", 150, "ActualDate1", "Sched50"},
        {S::Waveform, "DornixVIP", "DornixVIP", 23, "DI111Wave", "OverCurrentValue"},
        {S::PulseInput, "DornixVI_PulseInput", "DornixVI_PulseInput", 112, "DI111_Name", "DI324_Ratio"},
        {S::AnalogInput, "DornixVI_AnalogInput", "DornixVI_AnalogInput", 20, "AI311_Name", "AI322_Offset"},
    };
    qsizetype total = 0;
    for (const auto& row : rows) {
        const QStringList keys = DornixVISectionKeys(row.section);
        EXPECT_EQ(DornixVISectionName(row.section, 0), QLatin1String(row.name0));
        EXPECT_EQ(DornixVISectionName(row.section, 2), QLatin1String(row.name2));
        ASSERT_EQ(keys.size(), row.written) << row.name0;
        EXPECT_EQ(keys.first(), QLatin1String(row.first));
        EXPECT_EQ(keys.last(), QLatin1String(row.last));
        // A key must be listed under the section its field names. Together with the total below
        // this shows up fields left out of the lists.
        for (const QString& key : keys)
            EXPECT_EQ(DornixVISettings::Field(key).section, row.section) << key.toStdString();
        // The general section has 347 keys but 346 are read, because one key is written without
        // being taken back on import.
        const qsizetype read = std::count_if(keys.begin(), keys.end(),
                                             [](const QString& key) { return !DornixVIKeyIsWrittenOnly(key); });
        EXPECT_EQ(read, row.section == S::General ? 346 : row.written) << row.name0;
        total += keys.size();
    }
    // The sections add up to 1321 keys, the same as the number of fields.
    EXPECT_EQ(total, DornixVISettings::Fields().size()) << "every field is filed";
    // Indexes outside 0 to 3 fall back to the name used for model 0.
    for (int model : {-1, 0, 4, 7})
        EXPECT_EQ(DornixVISectionName(S::General, model), QStringLiteral("DornixVI")) << model;
    for (int model : {1, 3})
        EXPECT_EQ(DornixVISectionName(S::General, model), QStringLiteral("DornixVIG")) << model;

    // Where the families meet.
    const struct {
        S section;
        int index;
        const char* key;
    } positions[] = {
        {S::General, 1, "Address"},
        {S::General, 37, "RatedLoadWatt"},
        {S::General, 38, "M11_DI1Type"},
        {S::General, 48, "M21_DI1Type"},
        {S::General, 60, "M21_AO1Slope"},
        {S::General, 69, "M21_AO2Slope"},
        {S::General, 78, "M31_DI1Type"},
        {S::General, 87, "M12_DI1Type"},
        {S::General, 135, "M32_AIType"},
        {S::General, 136, "AlarmEnabled"},
        {S::General, 138, "AlarmRule1Enabled"},
        {S::General, 148, "AlarmRule2Enabled"},
        {S::General, 298, "AlarmRule1And2"},
        {S::General, 306, "MNet_AutoIP"},
        {S::General, 316, "MNet2_Password"},
        {S::General, 337, "MBACnet_AutoIP"},
        {S::CustomLogs, 3, "Log1_Registers"},
        {S::CustomLogs, 10, "Log1_StartDate"},
        {S::CustomLogs, 18, "Log2_Registers"},
        {S::TimeOfUse, 11, "TimeZone1"},
        {S::TimeOfUse, 23, "WeekendsAlternative"},
        {S::TimeOfUse, 24, "Zone1WeekSetting"},
        {S::TimeOfUse, 25, "Zone1WeekSchedule"},
        {S::TimeOfUse, 48, "OfficialHoliday1"},
        {S::TimeOfUse, 78, "DayTime1_1"},
        {S::TimeOfUse, 92, "DayTime2_1"},
        {S::TimeOfUse, 274, "DSTEnable"},
        {S::TimeOfUse, 279, "EditDSTStartMinute1"},
        {S::TimeOfUse, 298, "HoliSetEnable"},
        {S::TimeOfUse, 301, "Year0Hiliday1"},
        {S::TimeOfUse, 331, "YearSettings1"},
        {S::TimeOfUse, 332, "HolidayNum1"},
        {S::TimeOfUse, 333, "Year1Hiliday1"},
        {S::TimeOfUse, 618, "Year9Hiliday30"},
        {S::TimeOfUse, 619, "YearSettings10"},
        {S::HolidayRules, 50, "HolidayCode1"},
        {S::Waveform, 6, "DI211Wave"},
        {S::Waveform, 14, "RatedUWave"},
        {S::PulseInput, 6, "DI211_Name"},
        {S::PulseInput, 14, "DI121_Name"},
        {S::PulseInput, 28, "DI111_Category"},
        {S::PulseInput, 56, "DI111_Unit"},
        {S::PulseInput, 84, "DI111_Ratio"},
        {S::AnalogInput, 2, "AI321_Name"},
        {S::AnalogInput, 16, "AI311_Offset"},
    };
    // value gives an empty text for a position past the end, so a list that is too short fails the
    // comparison and does not crash.
    for (const auto& p : positions)
        EXPECT_EQ(DornixVISectionKeys(p.section).value(p.index), QLatin1String(p.key)) << p.key;
}

// With no file to preserve, the sections and keys must come out purely in the order of the section
// lists.
TEST_F(DornixVISettingsFileTest, NewFileReceivesTheSectionsInOrder)
{
    PinnedLocale locale;
    // Model 0 keeps its general keys and its logs in two sections; for models 1 to 3 both go into
    // "DornixVIG". Models 2 and 3 add the sections of their own features.
    const struct {
        int model;
        QStringList sections;
    } rows[] = {
        // A model's file holds only its own sections, so it cannot blank another model's.
        {0, {"DornixVI", "DornixVIG", "DornixVI_PulseInput", "DornixVI_AnalogInput"}},
        {1, {"DornixVIG", "DornixVI_PulseInput", "DornixVI_AnalogInput"}},
        {2, {"DornixVIG", "DornixVIT", "Dornix-TN", "DornixVI_PulseInput", "DornixVI_AnalogInput"}},
        {3, {"DornixVIG", "DornixVIP", "DornixVI_PulseInput", "DornixVI_AnalogInput"}},
    };
    for (const auto& row : rows) {
        const QString name = QStringLiteral("new%1.pmt").arg(row.model);
        // Default settings are exported, so the values read below are the defaults themselves.
        ASSERT_TRUE(ExportDornixVISettingsFile(path(name), row.model, DornixVISettings()));
        const IniFile file(path(name));
        EXPECT_EQ(file.sectionNames(), row.sections);
        // With model 1 the custom read and data logs follow the general keys in one section.
        const QStringList general = DornixVISectionKeys(S::General);
        const QStringList logs = DornixVISectionKeys(S::CustomLogs);
        // Compares the key list with its order: logs alone for model 0, general keys followed by
        // logs for the others.
        EXPECT_EQ(file.keyNames(QStringLiteral("DornixVIG")), row.model == 0 ? logs : general + logs);
        if (row.model == 2) {
            EXPECT_EQ(file.keyNames(QStringLiteral("DornixVIT")), DornixVISectionKeys(S::TimeOfUse));
        }
        EXPECT_EQ(file.keyNames(QStringLiteral("DornixVI_PulseInput")), DornixVISectionKeys(S::PulseInput));
        // A fresh model files the stated defaults, in the forms of every regional setting.
        EXPECT_EQ(file.readString(QStringLiteral("DornixVIG"), QStringLiteral("Log1_StartDate")),
                  QStringLiteral("2000-01-01"));
        EXPECT_EQ(file.readString(QStringLiteral("DornixVIG"), QStringLiteral("Log1_EndTime")),
                  QStringLiteral("00:00:00"));
        EXPECT_EQ(file.readString(QStringLiteral("DornixVI_PulseInput"), QStringLiteral("DI324_Ratio")),
                  QStringLiteral("1"));
        EXPECT_EQ(file.readString(QStringLiteral("DornixVI_AnalogInput"), QStringLiteral("AI322_Offset")),
                  QStringLiteral("0"));
    }
}

// Uses a different value for nearly every field, so a value that lands in the wrong field or loses
// its form on the way is noticed.
TEST_F(DornixVISettingsFileTest, ExportThenImportRestoresEveryFieldButAddressAndSecrets)
{
    // Written under one regional setting and read under another: the values stay the same.
    const struct {
        int model;
        QLocale written;
        QLocale read;
    } rows[] = {{0, English, German}, {1, German, English}, {2, German, English}, {3, English, English}};
    // The decimal texts as each regional setting shows them: "1234,5" read under en_US is 1234.5.
    const QStringList decimalKeys = {"PT1", "PT2", "RatedIWave", "AlarmRule16TargetValue", "M21_AO1InputPoint1",
                                     "M22_AO2OutputPoint4"};
    // Builds a negative decimal in the form of a locale: n = 3 gives "-1003.3" in English and
    // "-1003,3" in German.
    const auto decimal = [](const QLocale& locale, int n) {
        return QStringLiteral("-%1%2%3").arg(1000 + n).arg(locale.decimalPoint()).arg(n % 10);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        // An export keeps sections it does not write, so the file of the previous model must go
        // first or its sections would still be there.
        QFile::remove(path());
        DornixVISettings exported;
        FillDistinct(exported);
        // FillDistinct gave these fields ordinary words; they need real numbers to show the change
        // of decimal sign.
        for (int n = 0; n < decimalKeys.size(); ++n)
            exported.SetText(decimalKeys[n], decimal(row.written, n));
        {
            // The locale is pinned for the export alone; the block ends before the one for reading
            // is pinned.
            PinnedLocale locale(row.written);
            ASSERT_TRUE(ExportDornixVISettingsFile(path(), row.model, exported));
        }
        for (int n = 0; n < decimalKeys.size(); ++n)
            if (DornixVIModelHasSection(DornixVISettings::Field(decimalKeys[n]).section, row.model)) {
                EXPECT_EQ(IniFile(path()).readString(DornixVISectionName(DornixVISettings::Field(decimalKeys[n]).section, row.model), decimalKeys[n]),
                          decimal(QLocale::c(), n)) << "filed in the invariant form";
                // The import shows these texts in the reader's form, so the expected values are
                // rewritten to that form after the file has been checked.
                exported.SetText(decimalKeys[n], decimal(row.read, n));
            }
        PinnedLocale locale(row.read);
        DornixVISettings imported;
        // Address and password get values of their own before the import, to show that the file
        // replaces neither.
        imported.SetText(QStringLiteral("Address"), QStringLiteral("12"));
        imported.SetText(QStringLiteral("Password"), QStringLiteral("0042"));
        // Starts with an entry in it, so the empty list afterwards proves that the import cleared
        // it.
        QStringList unreadable{QStringLiteral("x")};
        ASSERT_TRUE(ImportDornixVISettingsFile(path(), row.model, AllModules, imported, customRead, pulse, analog,
                                               nullptr, &unreadable));
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(u' ').toStdString();
        const DornixVISettings fresh;
        for (const DornixVIField& field : DornixVISettings::Fields()) {
            // Keys that are not read and keys filed empty cannot equal the exported values; the
            // address and two of the passwords are checked by name below.
            if (DornixVIKeyIsWrittenOnly(field.key) || DornixVIKeyIsSecret(field.key))
                continue;
            // The sections of other models are not in the file: those fields keep their values.
            const bool filed = DornixVIModelHasSection(field.section, row.model);
            EXPECT_TRUE(SameValue(imported, filed ? exported : fresh, field)) << field.key.toStdString();
        }
        EXPECT_EQ(imported.Text(QStringLiteral("Address")), QStringLiteral("12")) << "the address is never read";
        EXPECT_EQ(imported.Text(QStringLiteral("Password")), QStringLiteral("0042"));
        // Nothing was set here before the import, and the file carries an empty text, so the
        // exported password must not appear.
        EXPECT_EQ(imported.Text(QStringLiteral("MNet2_Password")), QString());

        // The categories and units come back each on its own channel, and so do the columns.
        ASSERT_EQ(pulse.size(), 28);
        ASSERT_EQ(analog.size(), 4);
        // Column 14 is DI121, the first channel of the fourth module, as in the order of the pulse
        // keys.
        EXPECT_EQ(pulse[14].Category, exported.Text(QStringLiteral("DI121_Category")));
        EXPECT_EQ(pulse[27].Unit, exported.Text(QStringLiteral("DI324_Unit")));
        // The column holds the number as text in the form of the locale pinned for reading, hence
        // the comparison through DornixVINumberText.
        EXPECT_EQ(analog[3].Offset, DornixVINumberText(exported.Number(QStringLiteral("AI322_Offset"))));
    }
}

// A password is represented by an empty key, so on import an empty one has to mean "not given" and
// must not erase the password in the window.
TEST_F(DornixVISettingsFileTest, SecretsAreFiledEmptyAndAnEmptyOneKeepsTheModels)
{
    const QStringList secrets = {QStringLiteral("Password"), QStringLiteral("MNet2_Password"),
                                 QStringLiteral("MNet2_SMTPUserPassword")};
    DornixVISettings s;
    for (const QString& key : secrets)
        s.SetText(key, QStringLiteral("secret"));
    ASSERT_TRUE(ExportDornixVISettingsFile(path(), 1, s));
    const QString text = readText();
    EXPECT_FALSE(text.contains(QLatin1String("secret")));
    // Searches for the complete line, which shows that the key is present and has nothing after
    // the equals sign.
    for (const QString& key : secrets)
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n%1=\r\n").arg(key))) << key.toStdString();
    // A password another model left in the file in clear is blanked as well.
    writeText(QStringLiteral("[DornixVI]\r\nVoltageWiring=1\r\nPassword=1234\r\nMNet2_SMTPUserPassword=mail\r\n"));
    ASSERT_TRUE(ExportDornixVISettingsFile(path(), 1, s));
    const IniFile both(path());
    // The default "absent" separates a key that is there and empty from one that is missing; both
    // would otherwise read as an empty text.
    for (const QString& key : secrets)
        EXPECT_EQ(both.readString(QStringLiteral("DornixVIG"), key, QStringLiteral("absent")), QString()) << key.toStdString();
    EXPECT_EQ(both.readString(QStringLiteral("DornixVI"), QStringLiteral("Password"), QStringLiteral("absent")), QString());
    EXPECT_EQ(both.readString(QStringLiteral("DornixVI"), QStringLiteral("MNet2_SMTPUserPassword"), QStringLiteral("absent")),
              QString());
    // Blanking touches keys the other section already has and does not add the missing one.
    EXPECT_FALSE(both.valueExists(QStringLiteral("DornixVI"), QStringLiteral("MNet2_Password")));
    // Ordinary values of the other model's section stay as they were; model 1 writes its general
    // keys to "DornixVIG".
    EXPECT_EQ(both.readString(QStringLiteral("DornixVI"), QStringLiteral("VoltageWiring")), QStringLiteral("1"));

    DornixVISettings target;
    for (const QString& key : secrets)
        target.SetText(key, QStringLiteral("mine"));
    ASSERT_TRUE(import(target, 1));
    for (const QString& key : secrets)
        EXPECT_EQ(target.Text(key), QStringLiteral("mine")) << key.toStdString();

    // A file that does carry a password gives it to the model.
    writeText(QStringLiteral("[DornixVIG]\r\nVoltageWiring=0\r\nPassword=7777\r\nMNet2_Password=web\r\n"));
    ASSERT_TRUE(import(target, 1));
    EXPECT_EQ(target.Text(QStringLiteral("Password")), QStringLiteral("7777"));
    EXPECT_EQ(target.Text(QStringLiteral("MNet2_Password")), QStringLiteral("web"));
    // This key is not in the file at all, and the window keeps its value just as it does for an
    // empty one.
    EXPECT_EQ(target.Text(QStringLiteral("MNet2_SMTPUserPassword")), QStringLiteral("mine"));
}

// An existing file is updated in place: foreign sections and keys keep their values and their
// order, while comments are dropped and the layout is made uniform.
TEST_F(DornixVISettingsFileTest, ExportKeepsWhatItDoesNotWrite)
{
    PinnedLocale locale;
    // Has bare line feeds, a comment and a section without a blank line before it, all of which
    // come out changed. The key "Baudrate" is in two sections, and just the one model 2 uses may
    // be altered.
    writeText(QStringLiteral("; written by an earlier export\n[DornixVI]\nPassword=\nAddress=3\nBaudrate=9600\n"
                             "VoltageWiring=2\n\n[Other]\nKey=Value\n[DornixVIG]\nOwnKey=kept\nBaudrate=1200\n"));
    DornixVISettings s;
    s.SetText(QStringLiteral("Baudrate"), QStringLiteral("38400"));
    ASSERT_TRUE(ExportDornixVISettingsFile(path(), 2, s));

    const QString text = readText();
    // "OwnKey" stays first, "Baudrate" is overwritten where it stands, and the keys not yet
    // present follow after them, starting with "Password". The "Baudrate" of 9600 in the other
    // section is untouched.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[DornixVI]\r\nPassword=\r\nAddress=3\r\nBaudrate=9600\r\n"
                                               "VoltageWiring=2\r\n\r\n[Other]\r\nKey=Value\r\n\r\n"
                                               "[DornixVIG]\r\nOwnKey=kept\r\nBaudrate=38400\r\nPassword=\r\n")))
        << text.left(300).toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("earlier export")));
    // Equal counts mean that no line feed is left without its carriage return.
    EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QLatin1String("\r\n")));
    const IniFile file(path());
    // Model 2 files no waveform section.
    EXPECT_EQ(file.sectionNames(), QStringList({"DornixVI", "Other", "DornixVIG", "DornixVIT", "Dornix-TN",
                                                "DornixVI_PulseInput", "DornixVI_AnalogInput"}));
    // One foreign key, 347 general keys and 48 log keys make 396. "Baudrate" was there already and
    // is counted once.
    EXPECT_EQ(file.keyNames(QStringLiteral("DornixVIG")).size(), 1 + 347 + 48);
}

// The parts of an address are padded with leading blanks, which a plain trim on reading would take
// away, so the import has to restore the width.
TEST_F(DornixVISettingsFileTest, IPAddressTextsReadBackFifteenCharactersWide)
{
    // The last text has no digits at all, just the blanks and dots; it must come back in full and
    // not count as empty.
    for (const char* address : {" 10.  0.  0.  1", "  1.  2.  3.  4", "192.168.  1.200", "   .   .   .   "}) {
        DornixVISettings s;
        s.SetText(QStringLiteral("MNet_IPAddr"), QLatin1String(address));
        s.SetText(QStringLiteral("MBACnet_DNS2"), QLatin1String(address));
        ASSERT_TRUE(ExportDornixVISettingsFile(path(), 0, s));
        DornixVISettings back;
        // The exported settings leave the gateway unset, so it is filed empty and this address has
        // to survive the import.
        back.SetText(QStringLiteral("MNet_Gateway"), QStringLiteral("  9.  9.  9.  9"));
        ASSERT_TRUE(import(back));
        EXPECT_EQ(back.Text(QStringLiteral("MNet_IPAddr")), QLatin1String(address));
        EXPECT_EQ(back.Text(QStringLiteral("MBACnet_DNS2")), QLatin1String(address));
        // No words of the meter form an empty address: filed so, it stood for a block not read.
        EXPECT_EQ(back.Text(QStringLiteral("MNet_Gateway")), QStringLiteral("  9.  9.  9.  9"))
            << "an address filed empty gives the window none";
    }
    // A text longer than fifteen characters is returned whole; padding does not cut.
    EXPECT_EQ(PadIPAddressText(QStringLiteral("1234567890123456")), QStringLiteral("1234567890123456"));
}

TEST_F(DornixVISettingsFileTest, MissingKeysAndSectionsKeepTheWindowsValues)
{
    // A file of an earlier version or one edited by hand lacks keys: the window keeps its own.
    DornixVISettings s;
    // The window starts with values that differ from the defaults, so a field reset to its default
    // would be noticed.
    FillDistinct(s);
    DornixVISettings expected = s;
    writeText(QStringLiteral("[DornixVI]\r\nBaudrate=9600\r\nVoltageWiring=2\r\n"));
    ASSERT_TRUE(import(s));
    expected.SetText(QStringLiteral("Baudrate"), QStringLiteral("9600"));
    expected.SetChoice(QStringLiteral("VoltageWiring"), 2);
    EXPECT_EQ(s, expected);
    // The columns are built from the settings as they stand after the import, including the values
    // the file did not give.
    EXPECT_EQ(pulse, DornixVIPulseInputColumns(expected, AllModules));
}

// Choices and flags turn a text they cannot read into 0 or off, whereas dates, times and numbers
// keep the value from before and are reported.
TEST_F(DornixVISettingsFileTest, ValuesReadInTheirKindsForm)
{
    PinnedLocale locale;
    // Hexadecimal choices are accepted with either prefix: 0x10 is 16, $1F is 31 and $20 is 32.
    // The flag text 2 counts as on. "1,5" is read as 1.5 although the pinned locale writes a
    // point.
    writeText(QStringLiteral(
        "[DornixVI]\nAddress=9\nPT1=  100.5  \nParity1=0x10\nParity2=$1F\nVoltageWiring=-1\nCurrentWiring=abc\n"
        "SealsCommCh1=2\nSealsCommCh2=x\n"
        "[DornixVIG]\nLog1_StartDate=31/31/2000\nLog1_StartTime=25:61\nLog2_StartDate=3/4/2021\n"
        "Log2_StartTime=1:02:03 PM\nLog1_TrackBar=$20\nCustomRead_DataSet=1000: Ua;1002: Ub\n"
        "[DornixVI_PulseInput]\nDI111_Ratio=abc\nDI112_Ratio=2.5\nDI113_Ratio=1,5\nDI114_Ratio=1.5E-6\n"
        "[DornixVI_AnalogInput]\nAI311_Offset=x\nAI312_Offset=-0.25\n"));
    DornixVISettings s;
    s.SetText(QStringLiteral("Address"), QStringLiteral("5"));
    // Values that read in no form leave these as they are.
    s.SetDate(QStringLiteral("Log1_StartDate"), QDate(2010, 10, 10));
    s.SetTime(QStringLiteral("Log1_StartTime"), QTime(11, 11, 11));
    s.SetNumber(QStringLiteral("DI111_Ratio"), 7.0);
    s.SetNumber(QStringLiteral("AI311_Offset"), 3.0);
    QStringList unreadable;
    ASSERT_TRUE(ImportDornixVISettingsFile(path(), 0, AllModules, s, customRead, pulse, analog, nullptr, &unreadable));
    // Entries are given as section and key. "CurrentWiring=abc" and "SealsCommCh2=x" are not among
    // them, since they read as 0 and off.
    EXPECT_EQ(unreadable, (QStringList{"DornixVIG/Log1_StartDate", "DornixVIG/Log1_StartTime",
                                       "DornixVI_PulseInput/DI111_Ratio", "DornixVI_AnalogInput/AI311_Offset"}));

    // The file has 9 for the address, which is passed over.
    EXPECT_EQ(s.Text(QStringLiteral("Address")), QStringLiteral("5"));
    EXPECT_EQ(s.Text(QStringLiteral("PT1")), QStringLiteral("100.5"));
    const struct {
        const char* key;
        int value;
    } choices[] = {{"Parity1", 16}, {"Parity2", 31}, {"VoltageWiring", -1}, {"CurrentWiring", 0}, {"Log1_TrackBar", 32}};
    for (const auto& c : choices)
        EXPECT_EQ(s.Choice(QLatin1String(c.key)), c.value) << c.key;
    EXPECT_TRUE(s.Flag(QStringLiteral("SealsCommCh1")));
    EXPECT_FALSE(s.Flag(QStringLiteral("SealsCommCh2")));
    EXPECT_EQ(s.Date(QStringLiteral("Log1_StartDate")), QDate(2010, 10, 10));
    EXPECT_EQ(s.Time(QStringLiteral("Log1_StartTime")), QTime(11, 11, 11));
    // The regional forms of files written by earlier versions still read.
    EXPECT_EQ(s.Date(QStringLiteral("Log2_StartDate")), QDate(2021, 3, 4));
    EXPECT_EQ(s.Time(QStringLiteral("Log2_StartTime")), QTime(13, 2, 3));
    const struct {
        const char* key;
        double value;
    } numbers[] = {{"DI111_Ratio", 7.0}, {"DI112_Ratio", 2.5},  {"DI113_Ratio", 1.5},
                   {"DI114_Ratio", 1.5e-6}, {"AI311_Offset", 3.0}, {"AI312_Offset", -0.25}};
    for (const auto& n : numbers)
        EXPECT_EQ(s.Number(QLatin1String(n.key)), n.value) << n.key;
    EXPECT_EQ(customRead, QStringList{QStringLiteral("1000: Ua")});
}

// Numbers are shown with up to fifteen significant digits and no trailing zeros, and the same text
// must parse back in the same locale.
TEST_F(DornixVISettingsFileTest, PageNumbersInTheRegionalForm)
{
    // The sum of 0.1 and 0.2 is slightly above 0.3 as a double and must show as 0.3. Small values
    // stay plain at 0.00001 and switch to an exponent at 0.0000015. Fifteen digits still print in
    // full, while nineteen are rounded and get an exponent.
    const struct {
        double value;
        const char* english;
        const char* german;
    } numbers[] = {
        {1.0, "1", "1"},
        {1.5, "1.5", "1,5"},
        {-2.25, "-2.25", "-2,25"},
        {0.1 + 0.2, "0.3", "0,3"},
        {100.0, "100", "100"},
        {1234567.125, "1234567.125", "1234567,125"},
        {0.00001, "0.00001", "0,00001"},
        {0.0000015, "1.5E-6", "1,5E-6"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1234567890123456789.0, "1.23456789012346E18", "1,23456789012346E18"},
        {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
    };
    for (const auto& row : numbers) {
        for (const auto& [loc, text] : {std::pair{English, row.english}, std::pair{German, row.german}}) {
            PinnedLocale locale(loc);
            EXPECT_EQ(DornixVINumberText(row.value), QLatin1String(text));
            const std::optional<double> back = ParseDornixVINumber(QLatin1String(text));
            ASSERT_TRUE(back.has_value()) << text;
            // The tolerance is relative, because rounding to fifteen digits loses a little: for a
            // third the loss is about one part in 1e15.
            EXPECT_NEAR(*back, row.value, std::fabs(row.value) * 1e-14) << text;
        }
    }
}

// A name in a column marks a channel that can be logged, so state inputs and channels on absent
// modules get an empty one. The settings keep the name for the day the module or type changes.
TEST_F(DornixVISettingsFileTest, StateInputsAndAbsentModulesLeaveTheirColumnsUnnamed)
{
    DornixVISettings s;
    // Makes all pulse channels counters with a name and a category first, so that each empty
    // column later on has one known cause.
    for (const DornixVIPulseChannel& channel : DornixVIPulseChannels()) {
        s.SetText(channel.name + QStringLiteral("_Name"), channel.name + QStringLiteral(" meter"));
        s.SetText(channel.name + QStringLiteral("_Category"), QStringLiteral("Water"));
        s.SetChoice(channel.typeKey, 1);
    }
    for (const DornixVIAnalogChannel& channel : DornixVIAnalogChannels())
        s.SetText(channel.name + QStringLiteral("_Name"), channel.name + QStringLiteral(" probe"));
    s.SetChoice(QStringLiteral("M11_DI2Type"), 0); // DI112 "State"
    s.SetChoice(QStringLiteral("M21_DI1Type"), 3); // any type but "State" counts
    s.SetNumber(QStringLiteral("DI111_Ratio"), 0.5);
    ASSERT_TRUE(ExportDornixVISettingsFile(path(), 0, s));

    DornixVIModulePresence present = AllModules;
    // Taking out M12 and M31 affects both lists: pulse columns 10 to 19, and the first two analog
    // columns.
    present[ModuleM12] = false;
    present[ModuleM31] = false;
    DornixVISettings back;
    ASSERT_TRUE(import(back, 0, present));

    // Column 1 is empty because DI112 is a state input, columns 10 and 13 because M31 is absent,
    // and 14 and 19 because M12 is. Columns 6, 20 and 27 lie next to or beyond these groups and
    // keep their names.
    const struct {
        int column;
        const char* name;
    } pulseRows[] = {
        {0, "DI111 meter"}, {1, ""}, {6, "DI211 meter"}, {10, ""}, {13, ""}, {14, ""}, {19, ""}, {20, "DI221 meter"},
        {27, "DI324 meter"},
    };
    for (const auto& row : pulseRows) {
        EXPECT_EQ(pulse[row.column].Name, QLatin1String(row.name)) << row.column;
        // The category is filled even where the name is empty; the name alone is withheld.
        EXPECT_EQ(pulse[row.column].Category, QStringLiteral("Water")) << row.column;
    }
    EXPECT_EQ(pulse[0].Ratio, QStringLiteral("0.5"));
    EXPECT_EQ(back.Text(QStringLiteral("DI112_Name")), QStringLiteral("DI112 meter")) << "the model keeps the name";
    EXPECT_EQ(back.Text(QStringLiteral("DI121_Name")), QStringLiteral("DI121 meter"));
    const QStringList analogNames = {analog[0].Name, analog[1].Name, analog[2].Name, analog[3].Name};
    EXPECT_EQ(analogNames, QStringList({"", "", "AI321 probe", "AI322 probe"}));

    // The module status refresh renames the columns and keeps the rest of each entry.
    QList<TInputColumn> pulseNow = pulse;
    QList<TInputColumn> analogNow;
    // M12 is back while M31 stays absent, so DI121 gains its name and the AI31 columns remain
    // unnamed.
    present[ModuleM12] = true;
    UpdateDornixVIInputColumnNames(back, present, pulseNow, analogNow);
    EXPECT_EQ(pulseNow[14].Name, QStringLiteral("DI121 meter"));
    EXPECT_EQ(pulseNow[0].Ratio, QStringLiteral("0.5"));
    // An empty list is brought to the full four entries.
    ASSERT_EQ(analogNow.size(), 4);
    EXPECT_EQ(analogNow[1], (TInputColumn{"", "", "1", "", "0"}));
    EXPECT_EQ(analogNow[2].Name, QStringLiteral("AI321 probe"));
}

// A refused import must be complete in its refusal: no field is changed and a message is given.
// The same settings object runs through all cases, so a change in one of them would show.
TEST_F(DornixVISettingsFileTest, UnreadableFilesChangeNothing)
{
    DornixVISettings s;
    FillDistinct(s);
    const DornixVISettings before = s;
    QString error;
    EXPECT_FALSE(ImportDornixVISettingsFile(path(QStringLiteral("absent.pmt")), 0, AllModules, s, customRead, pulse,
                                            analog, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(s, before);

    // Another series' file, a holiday rule file and another model's file are refused alike.
    const struct {
        const char* text;
        int model;
    } foreign[] = {
        {"[Selvar680]\r\nPassword=\r\nVoltageWiring=1\r\n", 0},
        {"[Dornix-TN]\r\nActualDate1=01-01\r\n", 0},
        {"[DornixVI]\r\nVoltageWiring=1\r\n[DornixVIG]\r\nCustomRead_DataSet=\r\n", 2},
        // A data-log model's file (VIG) in the time-of-use or waveform model's window.
        {"[DornixVIG]\r\nVoltageWiring=1\r\nCustomRead_DataSet=\r\n", 2},
        {"[DornixVIG]\r\nVoltageWiring=1\r\nCustomRead_DataSet=\r\n", 3},
        {"[DornixVIG]\r\nVoltageWiring=1\r\n[DornixVIP]\r\nRatedUWave=1\r\n", 2},
    };
    for (const auto& row : foreign) {
        writeText(QLatin1String(row.text));
        // Cleared for each case, so that a message left over from the one before cannot satisfy
        // the check.
        error.clear();
        EXPECT_FALSE(ImportDornixVISettingsFile(path(), row.model, AllModules, s, customRead, pulse, analog, &error))
            << row.text;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(s, before);
    }

    // A path that cannot be read as a file is neither read nor replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.pmt")));
    error.clear();
    // A folder bears the file's name here. The export has to fail with a message and leave the
    // folder standing.
    EXPECT_FALSE(ExportDornixVISettingsFile(path(QStringLiteral("folder.pmt")), 0, s, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder.pmt"))).isDir());
}

// A setpoint on Frequency filed blank (the window showed no number for the meter's word when the
// file was written, the frequency option not reported yet) gives no number: the window keeps its
// value and the meter's word for it, so Import then Update sends it back as the meter holds it,
// never refused as a blank nobody typed. A number filed replaces both, and an alarm target value of
// another quantity filed empty reads empty as before.
TEST_F(DornixVISettingsFileTest, ASetpointOnFrequencyFiledBlankKeepsTheWindowsValueAndTheMetersWord)
{
    // A text of blanks counts as empty, as the second row shows. The last two rows mark the
    // limits: a real number replaces the value, and code 1 is not a frequency, so its empty text
    // is taken over.
    const struct {
        const char* key;
        const char* parameter;
        int code;  // 0 Frequency, 1 Volts AN
        const char* filed;
        bool kept;
    } rows[] = {
        {"M21_AO1InputPoint2", "M21_AO1Object", 0, "", true},
        {"M22_AO2InputPoint4", "M22_AO2Object", 0, " ", true},
        {"AlarmRule3TargetValue", "AlarmRule3Items", 0, "", true},
        {"AlarmRule3TargetValue", "AlarmRule3Items", 0, "12.5", false},
        {"AlarmRule3TargetValue", "AlarmRule3Items", 1, "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.filed + " on code " + std::to_string(row.code));
        // Files the parameter together with the setpoint, since the meaning of an empty setpoint
        // depends on the parameter.
        writeText(QStringLiteral("[DornixVI]\nVoltageWiring=0\n%1=%2\n%3=%4\n")
                      .arg(QLatin1String(row.parameter)).arg(row.code).arg(QLatin1String(row.key), QLatin1String(row.filed)));
        const QString key = QLatin1String(row.key);
        DornixVISettings s;
        s.SetText(key, QStringLiteral("0.3"));
        // Recorded after the text is set, so the window holds "0.3" together with the meter's word
        // 3.
        s.Decoded(key, {3});
        ASSERT_TRUE(import(s));
        // If the value is not kept, the window must show the file's text without surrounding
        // blanks, which is empty for the last row.
        EXPECT_EQ(s.Text(key), row.kept ? QStringLiteral("0.3") : QString::fromLatin1(row.filed).trimmed());
        // The word stays exactly when the text stays. Otherwise no word may be held, or an update
        // would send the old word for a new text.
        EXPECT_EQ(s.Words.Held(key, s.Text(key)), row.kept ? std::optional<QList<quint16>>(QList<quint16>{3}) : std::nullopt);
    }
}

// An analog output's point filed blank (the window showed no number for the meter's word when the
// file was written: the I/O module block, which gives the output's parameter and type, not reported
// yet) keeps the window's value and the meter's word, whatever parameter or type a list names, input
// and output points alike. A number filed replaces both; a blank where the window holds no word of
// the meter, or filed with a parameter or type no list names (as older files filed such a point),
// reads empty as before.
TEST_F(DornixVISettingsFileTest, AnAnalogOutputPointFiledBlankKeepsTheWindowsValueAndTheMetersWord)
{
    // An input point is judged by the parameter and an output point by the type. The unnamed
    // parameter 28239 makes an empty input point read empty but leaves an output point kept, and
    // the unnamed type 15190 does the reverse.
    const struct {
        const char* key;
        int object;  // the output's parameter filed: 1 Volts AN, 9 I A, 28239 none named
        int type;    // its output type filed: 1 4 ~ 20mA, 3 1 ~ 5V, 15190 none named
        const char* filed;
        bool meterWord;  // the window holds the meter's word for the point
        bool kept;
    } rows[] = {
        {"M21_AO1InputPoint2", 1, 1, "", true, true},
        {"M22_AO2InputPoint4", 9, 3, " ", true, true},
        {"M21_AO1OutputPoint1", 1, 1, "", true, true},
        {"M22_AO2OutputPoint3", 9, 3, "", true, true},
        {"M21_AO1InputPoint2", 1, 1, "12.5", true, false},
        {"M21_AO1OutputPoint1", 1, 1, "4.5", true, false},
        {"M21_AO1InputPoint2", 1, 1, "", false, false},
        {"M21_AO1OutputPoint1", 1, 1, "", false, false},
        {"M21_AO1InputPoint2", 28239, 1, "", true, false},
        {"M21_AO1OutputPoint1", 1, 15190, "", true, false},
        {"M21_AO1InputPoint3", 1, 15190, "", true, true},
        {"M21_AO1OutputPoint3", 28239, 1, "", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.key << "=" << row.filed << " on parameter " << row.object << ", type "
                                        << row.type << (row.meterWord ? ", the meter's word held" : ""));
        const QString key = QLatin1String(row.key);
        // The first seven characters name the output and the first four the module:
        // "M21_AO1InputPoint2" files "M21_AO1Object" and "M21_AOType", so both outputs of a module
        // share one type.
        writeText(QStringLiteral("[DornixVI]\nVoltageWiring=0\n%1Object=%2\n%3AOType=%4\n%5=%6\n")
                      .arg(key.left(7))
                      .arg(row.object)
                      .arg(key.left(4))
                      .arg(row.type)
                      .arg(key, QLatin1String(row.filed)));
        DornixVISettings s;
        s.SetText(key, QStringLiteral("0.3"));
        // Rows without the meter's word show that the text "0.3" alone is not enough to be kept.
        if (row.meterWord)
            s.Decoded(key, {3});
        ASSERT_TRUE(import(s));
        EXPECT_EQ(s.Text(key), row.kept ? QStringLiteral("0.3") : QString::fromLatin1(row.filed).trimmed());
        // When the point is not kept, the word must be gone together with the text, for a filed
        // number as for a blank.
        EXPECT_EQ(s.Words.Held(key, s.Text(key)), row.kept ? std::optional<QList<quint16>>(QList<quint16>{3}) : std::nullopt);
    }
}

// A BACnet baud code no rate names is filed by the kit's rule (-2 minus the code) and comes back
// as the meter's code; a named rate is filed as its text, and texts of older files read as before.
TEST_F(DornixVISettingsFileTest, BACnetBaudCodeNoRateNamesComesBackAsTheMetersCode)
{
    const QString key = QStringLiteral("MBACnet_Baudrate");
    // The filed text is minus 2 minus the code: code 4 gives -6, 255 gives -257 and 0xFFFF gives
    // -65537. Code 2 has a named rate and is filed as that.
    const struct {
        int code;
        const char* filed;
    } codes[] = {{4, "-6"}, {255, "-257"}, {0xFFFF, "-65537"}, {2, "38400"}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        DornixVISettings s;
        // For a code without a rate the window shows the code itself as a number, so code 4
        // appears as "4".
        s.SetText(key, kDornixVIBACnetBaudrates.value(c.code, QString::number(c.code)));
        s.Decoded(key, {quint16(c.code)});
        ASSERT_TRUE(ExportDornixVISettingsFile(path(), 0, s));
        IniFile file;
        ASSERT_TRUE(file.load(path()));
        EXPECT_EQ(file.readString(QStringLiteral("DornixVI"), key), QLatin1String(c.filed));
        DornixVISettings back;
        back.SetText(key, QStringLiteral("9600"));
        // The window starts with another rate and another word, so both have to be replaced by
        // what the file says.
        back.Decoded(key, {0x1234});
        ASSERT_TRUE(import(back));
        EXPECT_EQ(back.Text(key), s.Text(key));
        // Codes 0 to 3 have named rates. Above them the code must come back as the meter's word; a
        // named rate holds no word and is encoded from its text.
        if (c.code > 3)
            EXPECT_EQ(back.Words.Held(key, back.Text(key)), QList<quint16>{quint16(c.code)});
        else
            EXPECT_FALSE(back.Words.Held(key, back.Text(key)));
    }
    // A code is filed as -2 or lower, so "-1" is no code and stays a plain text, as does "4",
    // which looks like a code but is not in the filed form.
    for (const char* old : {"57600", "4", "-1", "x"}) {
        SCOPED_TRACE(old);
        writeText(QStringLiteral("[DornixVI]\nVoltageWiring=0\nMBACnet_Baudrate=%1\n").arg(QLatin1String(old)));
        DornixVISettings back;
        back.SetText(key, QStringLiteral("9600"));
        back.Decoded(key, {0});
        ASSERT_TRUE(import(back));
        EXPECT_EQ(back.Text(key), QLatin1String(old));
        EXPECT_FALSE(back.Words.Held(key, back.Text(key))) << "a text of the file is encoded";
    }
    // A rate filed empty: no code of the meter names none, so the file stood for a block not read
    // and gives the window nothing; its rate and the meter's code stay.
    writeText(QStringLiteral("[DornixVI]\nVoltageWiring=0\nMBACnet_Baudrate=\n"));
    DornixVISettings back;
    back.SetText(key, QStringLiteral("9600"));
    // Code 0 is a real word of the meter, so keeping it must not be confused with holding no word.
    back.Decoded(key, {0});
    ASSERT_TRUE(import(back));
    EXPECT_EQ(back.Text(key), QStringLiteral("9600"));
    EXPECT_EQ(back.Words.Held(key, back.Text(key)), QList<quint16>{0});
}

} // namespace
