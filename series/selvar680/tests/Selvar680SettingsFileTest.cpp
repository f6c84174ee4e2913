/*
 * Checks the settings file in both directions: forms are filled, exported to an INI file in a
 * temporary directory, imported into a second form and compared field by field. Selvar680FileKeys
 * ties this together, as it lists section, key and a reference to the form's field in a fixed
 * order, so the lists of two forms can be walked side by side by index. Other tests write a file
 * by hand to pin down what import accepts, what it leaves alone and which files it refuses.
 */
#include "series/selvar680/Selvar680SettingsFile.h"
#include "series/selvar680/Selvar680Writers.h"
#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "foundation/IniFile.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RegisterWords.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <variant>

namespace {

using F = TFormSelvar680Form;

// Gives every field a value of its own, built from its key, so that a key read into another
// field shows.
struct Distinct {
    // Held by reference, so a Distinct must not outlive its key. Texts, dates, times and decimals
    // differ for each n, but integers run from -1 to 5 and repeat every seven keys, and booleans
    // alternate. Times stay within one day: the 1021 keys end at 1021 * 61 s, which is 17:18:01.
    const QString& key;
    int n;
    void operator()(QString* v) const { *v = key + QStringLiteral(" value"); }
    void operator()(int* v) const { *v = n % 7 - 1; }
    void operator()(bool* v) const { *v = n % 2 == 1; }
    void operator()(double* v) const { *v = 0.25 * n + 0.1; }
    void operator()(QDate* v) const { *v = QDate(2020, 1, 1).addDays(n); }
    void operator()(QTime* v) const { *v = QTime(0, 0).addSecs(n * 61); }
};

// The value of a field as text, for comparing two forms key by key.
QString ValueText(const Selvar680FieldRef& field)
{
    // The last branch takes integers, booleans and doubles. A boolean becomes 0 or 1, and a double
    // is cut to six significant digits, which is enough for the values of Distinct, such as 0.35
    // for n = 1.
    return std::visit(
        [](auto* v) -> QString {
            using T = std::remove_pointer_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return *v;
            else if constexpr (std::is_same_v<T, QDate>)
                return v->toString(Qt::ISODate);
            else if constexpr (std::is_same_v<T, QTime>)
                return v->toString(Qt::ISODate);
            else
                return QString::number(*v);
        },
        field);
}

// The framework builds a new fixture for each test, so no file is left over from another test. The
// forms are locals of the test bodies and are destroyed before these members.
class Selvar680SettingsFileTest : public ::testing::Test {
protected:
    std::unique_ptr<F> NewForm()
    {
        auto form = std::make_unique<F>(nullptr, 1, SvRecordingFrameClass());
        form->FormCreate();
        return form;
    }
    void Fill(F& form)
    {
        // The counter follows the order of the key list, so two forms filled this way hold the
        // same values. A key added in the middle shifts the values of the ones after it.
        int n = 0;
        for (const Selvar680FileKey& key : Selvar680FileKeys(form))
            std::visit(Distinct{key.key, ++n}, key.field);
        // Done after the loop, which has put key texts here. The octets are already padded to
        // three places, the form import produces, so the texts compare equal after a round trip.
        for (QString& ip : form.Settings.NetIpTexts)
            ip = QStringLiteral("  1. 22.  3.  4");
    }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    SvShell shell;
    PinnedLocale locale;
    QTemporaryDir dir;
};

TEST_F(Selvar680SettingsFileTest, KeysOfEachSectionInTheirOrder)
{
    auto form = NewForm();
    QHash<Selvar680Section, QStringList> keys;
    for (const Selvar680FileKey& key : Selvar680FileKeys(*form))
        keys[key.section] << key.key;
    const QStringList& main = keys[Selvar680Section::Main];
    // An assertion that stops the test, because the lines below index into this list.
    ASSERT_EQ(main.size(), 839);
    EXPECT_EQ(keys[Selvar680Section::HolidayCodes].size(), 150);
    EXPECT_EQ(keys[Selvar680Section::PulseInput].size(), 32);
    EXPECT_EQ(main.mid(0, 4), (QStringList{"Password", "RatingU", "Address", "Parity1"}));
    EXPECT_EQ(main.mid(23, 6), (QStringList{"SealsCommParam", "SealsNetParam", "SealsDeviceRunTime", "SealsDICounters",
                                            "SealsClockandTOU", "SealsRORelated"}));
    EXPECT_EQ(main[29], "UserName1");
    // Each addend below is the length of one group of keys, so a key added to a group shows at the
    // first index after it. Here the 18 keys Ch101CCT to Ch118CCT end the group of 73 that starts
    // with UserName1.
    EXPECT_EQ(main.indexOf("Ch101CCT"), 29 + 55);
    EXPECT_EQ(main.indexOf("Ch118CCT"), 29 + 72);
    EXPECT_EQ(main.indexOf("DI1Type"), 29 + 73);
    EXPECT_EQ(main.indexOf("AlarmEnabled"), 29 + 73 + 66);
    EXPECT_EQ(main.indexOf("MNet_AutoIP"), 29 + 73 + 66 + 71);
    EXPECT_EQ(main.indexOf("Log1_Registers"), 29 + 73 + 66 + 71 + 31);
    EXPECT_EQ(main.indexOf("Log3_DataLogSet"), 29 + 73 + 66 + 71 + 31 + 44);
    EXPECT_EQ(main.indexOf("YearTimeZoneNo."), 315);
    // Eight times 14 keys, 112 in all, run from index 380 to 491, and DSTEnable follows at 492.
    EXPECT_EQ(main.indexOf("DayTime1_1"), 315 + 65);
    EXPECT_EQ(main.indexOf("DayTime8_14"), 315 + 176);
    EXPECT_EQ(main.indexOf("DSTEnable"), 315 + 177);
    EXPECT_EQ(main.indexOf("HoliSetEnable"), 315 + 177 + 24);
    EXPECT_EQ(main.mid(519, 1), QStringList{"Year0Hiliday1"});
    // From here on 290 keys remain, which is nine runs of 32 (settings, number, 30 holidays) and a
    // last pair that ends with HolidayNum10.
    EXPECT_EQ(main.mid(549, 3), (QStringList{"YearSettings1", "HolidayNum1", "Year1Hiliday1"}));
    EXPECT_EQ(main.last(), "HolidayNum10");
    // These two sections are ordered by column, not by entry: the 50 dates come before the first
    // code, and the eight names before the first category.
    EXPECT_EQ(keys[Selvar680Section::HolidayCodes].mid(49, 2), (QStringList{"ActualDate50", "HolidayCode1"}));
    EXPECT_EQ(keys[Selvar680Section::PulseInput].mid(7, 2), (QStringList{"DI8_Name", "DI1_Category"}));
    EXPECT_EQ(keys[Selvar680Section::PulseInput].last(), "DI8_Ratio");
}

TEST_F(Selvar680SettingsFileTest, ExportThenImportGivesBackEveryFieldButAddressAndPasswords)
{
    auto written = NewForm();
    // The meter reported every settings block: what the window holds then is filed as it stands.
    for (const Selvar680Block& block : Selvar680SettingsBlocks())
        written->F03Response(block.start, QList<uint16_t>(block.count, 0));
    // Filled only after the zero replies, so that what they decode cannot replace the distinct
    // values.
    Fill(*written);
    const QString file = Path("meter.pmt");
    ASSERT_TRUE(ExportSelvar680SettingsFile(file, *written));

    IniFile ini(file);
    EXPECT_EQ(ini.sectionNames(), (QStringList{"Selvar680", "Dornix-TN", "Selvar680_PulseInput"}));
    for (const char* secret : {"Password", "MNet_Password", "MNet_SMTPUserPassword"}) {
        EXPECT_TRUE(ini.valueExists("Selvar680", secret)) << secret;
        EXPECT_EQ(ini.readString("Selvar680", secret), "") << secret;
    }
    EXPECT_EQ(ini.readString("Selvar680", "Address"), "Address value");

    auto read = NewForm();
    // The meter the window talks to counts on DI 5..8 and reports DI 1..4 as state inputs.
    QList<uint16_t> inputs(28, 0);
    // Bit k stands for DI k + 1, so 0x00F0 sets bits 4 to 7. That is why the columns with k < 4
    // are expected without a name further down.
    inputs[0] = 0x00F0;
    read->DecodeRegisters(0x080F, inputs);
    read->Settings.DeviceAddressText = "17";
    read->Settings.PasswordText = "0099";
    ASSERT_TRUE(read->ImportSettings(file));
    const QList<Selvar680FileKey> expected = Selvar680FileKeys(*written);
    const QList<Selvar680FileKey> actual = Selvar680FileKeys(*read);
    // The loop reads both lists with one index, so their sizes must agree first.
    ASSERT_EQ(expected.size(), actual.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString& key = expected[i].key;
        // The file does hold an address, but import leaves it unread and the window keeps talking
        // to its own meter at 17.
        if (key == "Address")
            EXPECT_EQ(ValueText(actual[i].field), "17");
        else if (key == "Password")
            EXPECT_EQ(ValueText(actual[i].field), "0099");  // an empty password keeps the model's
        else if (key == "MNet_Password" || key == "MNet_SMTPUserPassword")
            EXPECT_EQ(ValueText(actual[i].field), "");
        else
            EXPECT_EQ(ValueText(actual[i].field), ValueText(expected[i].field)) << key.toStdString();
    }
    // The pulse-input columns follow the file, named only for the inputs the meter counts on
    // (whatever DI types the file holds).
    ASSERT_EQ(read->PulseInputColumns.size(), 8);
    for (int k = 0; k < 8; ++k) {
        const TInputColumn& column = read->PulseInputColumns[k];
        EXPECT_EQ(column.Name, k < 4 ? QString() : read->Settings.PulseInputNames[k]) << k;
        EXPECT_EQ(column.Unit, read->Settings.PulseInputUnits[k]);
        EXPECT_EQ(column.Ratio, Selvar680RealText(read->PulseInputRatios[k]));
    }
}

TEST_F(Selvar680SettingsFileTest, MissingKeysKeepTheWindowsValues)
{
    const QString file = Path("sparse.pmt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The spelling is mixed on purpose of the checks below: section and key names match in any
    // case, blanks around a value are trimmed, 0x1 reads as a hexadecimal integer, and 7 counts as
    // true for a boolean.
    out.write("; comment\r\n[SELVAR680]\r\nPhase3Wiring=1\r\nuseRNAME1 =  Shop  \r\nMNet_IPAddr=192.168.1.2\r\n"
              "MNet_DNS1=1.2.3.4.5.6.7.8.9\r\nDI1Type=0x1\r\nHoliSetEnable=7\r\nLog1_StartDate=garbage\r\n"
              "DI2dimension=2,5\r\n\r\n"
              "[Selvar680_PulseInput]\r\nDI2_Ratio=2.5\r\nDI3_Ratio=x\r\n");
    out.close();

    auto form = NewForm();
    Fill(*form);
    // A copy taken before the import, whereas s below is a reference to the live settings. The
    // comparisons need both.
    const TSelvar680Settings before = form->Settings;
    const QDate log1Start = form->DataLogSettings[0].StartDate;
    const QDate log2Start = form->DataLogSettings[1].StartDate;
    const QTime log3End = form->DataLogSettings[2].EndTime;
    QList<double> ratios = form->PulseInputRatios;
    QStringList unreadable;
    ASSERT_TRUE(ImportSelvar680SettingsFile(file, *form, nullptr, &unreadable));
    const TSelvar680Settings& s = form->Settings;
    EXPECT_EQ(s.UserNames[0], "Shop");
    EXPECT_EQ(s.DiTypes[0], 1);
    EXPECT_TRUE(s.HolidayYearsEnable);
    EXPECT_EQ(s.NetIpTexts[0], "192.168.  1.  2");  // each octet right-aligned, as the meter's
    EXPECT_EQ(s.NetIpTexts[3], "1.2.3.4.5.6.7.8.9");
    EXPECT_EQ(s.DiUnitValueTexts[1], "2.5");  // an earlier de_DE file's decimal comma, read under en_US
    // The keys the file lacks keep what the window holds.
    EXPECT_EQ(s.UserNames[1], before.UserNames[1]);
    EXPECT_EQ(s.DiTypes[1], before.DiTypes[1]);
    EXPECT_EQ(s.TouEnable, before.TouEnable);
    EXPECT_EQ(s.NetIpTexts[1], before.NetIpTexts[1]);
    EXPECT_EQ(s.HolidayCodes[0], before.HolidayCodes[0]);
    EXPECT_EQ(s.HolidayCodeDates[0], before.HolidayCodeDates[0]);
    EXPECT_EQ(s.DiUnitValueTexts[0], before.DiUnitValueTexts[0]);
    EXPECT_EQ(form->DataLogSettings[1].StartDate, log2Start);
    EXPECT_EQ(form->DataLogSettings[2].EndTime, log3End);
    // Only the ratio of DI2 may change. The x given for DI3 cannot be read, so that entry keeps
    // what Fill gave it.
    ratios[1] = 2.5;
    EXPECT_EQ(form->PulseInputRatios, ratios);
    // Values that read in no form are named and leave the model's values.
    EXPECT_EQ(form->DataLogSettings[0].StartDate, log1Start);
    // Each entry is section/key, in file key order. Missing keys are not listed, and an unreadable
    // value does not make the import fail.
    EXPECT_EQ(unreadable, (QStringList{"Selvar680/Log1_StartDate", "Selvar680_PulseInput/DI3_Ratio"}));
    EXPECT_EQ(form->PulseInputColumns[1].Ratio, "2.5");
    EXPECT_EQ(s.DeviceAddressText, "Address value");  // never read

    // A section that holds none of the general keys is no file of this meter.
    IniFile empty;
    // Password alone does not count as a general key, so the import returns false although the
    // section exists.
    empty.writeString("Selvar680", "Password", "");
    ASSERT_TRUE(empty.saveAs(Path("empty.pmt")));
    EXPECT_FALSE(ImportSelvar680SettingsFile(Path("empty.pmt"), *form));
}

TEST_F(Selvar680SettingsFileTest, ScrambledModulePasswordsOfEarlierFilesAreRead)
{
    QString all;
    // Covers the codes 1 to 255, so each of them must survive encoding and decoding.
    for (int c = 1; c < 256; ++c)
        all += QChar(c);
    EXPECT_EQ(DecodeModulePassword(EncodeModulePassword(all)), all);
    EXPECT_EQ(EncodeModulePassword(""), "");
    EXPECT_EQ(EncodeModulePassword("A").size(), 2);
    // The code takes two characters per character of the password, and letter case does not matter
    // when it is read. An odd character at the end is ignored, and a pair that is no valid code
    // still yields one character.
    EXPECT_EQ(DecodeModulePassword(EncodeModulePassword("ab").toLower()), "ab");
    EXPECT_EQ(DecodeModulePassword(EncodeModulePassword("a") + "7"), "a");
    EXPECT_EQ(DecodeModulePassword("ZZ").size(), 1);

    const QString file = Path("old.pmt");
    IniFile ini;
    // A general key, by which import takes the section for a file of this meter.
    ini.writeString("Selvar680", "Phase3Wiring", "1");
    // The leading character 0x60 marks a scrambled value. The password below it lacks the mark and
    // is taken as it stands.
    ini.writeString("Selvar680", "MNet_Password", QChar(0x60) + EncodeModulePassword("web pw"));
    ini.writeString("Selvar680", "MNet_SMTPUserPassword", "plain");
    ASSERT_TRUE(ini.saveAs(file));
    auto form = NewForm();
    ASSERT_TRUE(form->ImportSettings(file));
    EXPECT_EQ(form->Settings.NetPassword, "web pw");
    EXPECT_EQ(form->Settings.SmtpPassword, "plain");

    ini.writeString("Selvar680", "MNet_Password", QString(QChar(0x60)));
    ini.writeString("Selvar680", "MNet_SMTPUserPassword", QChar(0x60) + EncodeModulePassword("x") + "4");
    ASSERT_TRUE(ini.saveAs(file));
    ASSERT_TRUE(form->ImportSettings(file));
    EXPECT_EQ(form->Settings.NetPassword, "");
    EXPECT_EQ(form->Settings.SmtpPassword, "x");
}

TEST_F(Selvar680SettingsFileTest, FilesOfOtherSeriesAreRefusedAndKeptWhenExportedInto)
{
    auto form = NewForm();
    Fill(*form);
    const TSelvar680Settings before = form->Settings;

    const QString other = Path("other.pmt");
    IniFile ini;
    // This file has the section the series share but none named Selvar680, and that is what makes
    // the import refuse it.
    ini.writeString("DornixVI", "Address", "3");
    ini.writeString("Dornix-TN", "Sched1", "4");
    ini.writeString("Dornix-TN", "Custom", "kept");
    ASSERT_TRUE(ini.saveAs(other));
    QString error;
    EXPECT_FALSE(ImportSelvar680SettingsFile(other, *form, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(form->ImportSettings(Path("missing.pmt")));
    // The whole structure is compared, so a refused or missing file must not have changed even one
    // setting.
    EXPECT_TRUE(form->Settings == before);

    // Exporting into it keeps the other sections and keys and updates the shared one in place.
    ASSERT_TRUE(ExportSelvar680SettingsFile(other, *form));
    IniFile merged(other);
    // Sections already in the file keep their places, and the new ones are added at the end.
    EXPECT_EQ(merged.sectionNames(), (QStringList{"DornixVI", "Dornix-TN", "Selvar680", "Selvar680_PulseInput"}));
    EXPECT_EQ(merged.readString("DornixVI", "Address"), "3");
    EXPECT_EQ(merged.readString("Dornix-TN", "Custom"), "kept");
    EXPECT_EQ(merged.keyNames("Dornix-TN").first(), "Sched1");
    // The default of -9 lies outside the -1 to 5 that Fill gives integers, so a missing key cannot
    // pass for a match.
    EXPECT_EQ(merged.readInteger("Dornix-TN", "Sched1", -9), form->Settings.HolidayCodeSchedules[0]);
}

TEST_F(Selvar680SettingsFileTest, FilesReadTheSameUnderAnotherRegionalSetting)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const auto& [written, read] : {std::pair{english, german}, std::pair{german, english}}) {
        auto source = NewForm();
        Fill(*source);
        // The inputs' unit values as the page shows them under the writer's setting.
        for (size_t k = 0; k < source->Settings.DiUnitValueTexts.size(); ++k)
            source->Settings.DiUnitValueTexts[k] = QLocale(written).toString(k + 100.25, 'f', 2);
        const QString file = Path("locale.pmt");
        // Export merges into a file that exists, so without this the second pass would start from
        // the file of the first.
        QFile::remove(file);
        {
            // The inner scope ends the writer's setting before the reader's is pinned.
            PinnedLocale pinned(written);
            ASSERT_TRUE(ExportSelvar680SettingsFile(file, *source));
        }
        PinnedLocale pinned(read);
        auto target = NewForm();
        QStringList unreadable;
        ASSERT_TRUE(ImportSelvar680SettingsFile(file, *target, nullptr, &unreadable));
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(u' ').toStdString();
        const QList<Selvar680FileKey> expected = Selvar680FileKeys(*source);
        const QList<Selvar680FileKey> actual = Selvar680FileKeys(*target);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QString& key = expected[i].key;
            // Address and the secrets do not travel with the file. The dimension keys hold
            // regional text, such as 100,25 against 100.25, and are compared on their own below.
            if (key != "Address" && !Selvar680KeyIsSecret(key) && !key.endsWith("dimension")) {
                EXPECT_EQ(ValueText(actual[i].field), ValueText(expected[i].field)) << key.toStdString();
            }
        }
        // The inputs' unit values are decimal texts: the same number in the reader's form.
        for (size_t k = 0; k < source->Settings.DiUnitValueTexts.size(); ++k)
            EXPECT_EQ(target->Settings.DiUnitValueTexts[k], QLocale(read).toString(k + 100.25, 'f', 2)) << k;
    }

    // The regional forms files of earlier versions hold still read under the setting they were
    // written with.
    PinnedLocale pinned(german);
    const QString old = Path("old.pmt");
    QFile out(old);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Day first, as the German setting writes it: 04.03.2021 is 4 March, and 2,5 is two and a
    // half.
    out.write("[Selvar680]\r\nPhase3Wiring=1\r\nLog1_StartDate=04.03.2021\r\nLog1_StartTime=13:02:03\r\n"
              "[Selvar680_PulseInput]\r\nDI1_Ratio=2,5\r\n");
    out.close();
    auto form = NewForm();
    ASSERT_TRUE(ImportSelvar680SettingsFile(old, *form));
    EXPECT_EQ(form->DataLogSettings[0].StartDate, QDate(2021, 3, 4));
    EXPECT_EQ(form->DataLogSettings[0].StartTime, QTime(13, 2, 3));
    EXPECT_EQ(form->PulseInputRatios[0], 2.5);
    EXPECT_EQ(Selvar680RealText(2.5), "2,5");  // the pages keep the regional form
}

}  // namespace

// A 683 window's alarm channel whose parameter its catalogue does not name is filed with the
// meter's parameter number, so that "Import and Update" into a fresh window writes that
// parameter, not parameter 0 (Frequency); a named one is filed by its group and name as before.
TEST_F(Selvar680SettingsFileTest, AnAlarmParameterTheCatalogueDoesNotNameComesBackAsTheMetersNumber)
{
    const int indexes[] = {29, 400, 60, 0};  // I A (CH101) and Frequency: not a 683's; 400: none's
    auto source = NewForm();
    // Set before the decoding, because the model decides which parameter numbers have a name. The
    // fresh form below needs the same before its import.
    source->ModelIndex = 0;
    QList<uint16_t> rules(50, 0);
    // The block holds ten channels of five words, with the parameter number in the first. Channels
    // 5 to 10 stay zero.
    for (int k = 0; k < 4; ++k) {
        rules[5 * k] = uint16_t(indexes[k]);
        rules[5 * k + 1] = 2;
        rules[5 * k + 2] = uint16_t(100 + k);
    }
    source->DecodeRegisters(0x105B, rules);
    EXPECT_EQ(source->Settings.AlarmParameterNames[2], QStringLiteral("Watt A (CH107)"));
    const QString file = Path("alarms.pmt");
    ASSERT_TRUE(ExportSelvar680SettingsFile(file, *source));
    IniFile ini(file);
    // A number n without a name is filed as -2 - n, so 29 becomes -31 and 400 becomes -402. Even n
    // = 0 gives -2, which keeps these values apart from -1 and from the group indexes, and import
    // gets n back as -2 - value.
    EXPECT_EQ(ini.readInteger("Selvar680", "AlarmVar1", 0), -2 - 29);
    EXPECT_EQ(ini.readInteger("Selvar680", "AlarmVar2", 0), -2 - 400);
    EXPECT_EQ(ini.readInteger("Selvar680", "AlarmVar3", -1), 1);  // the group of "Watt A (CH107)"

    auto fresh = NewForm();
    fresh->ModelIndex = 0;
    ASSERT_TRUE(fresh->ImportSettings(file));
    // Compares what would be sent to the meter, not the names in the window, since a channel that
    // lost its number would go out as parameter 0.
    const QList<int> written = WordsOf(Selvar680AlarmRequests(fresh->Settings, 0).first());
    ASSERT_EQ(written.size(), 50);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(written[5 * k], indexes[k]) << "channel " << k + 1;
        EXPECT_EQ(written[5 * k + 2], 100 + k) << "channel " << k + 1;
    }
}
