/*
 * Checks how the settings model is exported to an ini file and imported again: which sections and
 * keys a layout files, how numbers, addresses, load types and passwords change form on the way,
 * and when a file is refused. The tests fill a model, export it into the fixture's temporary
 * folder, then look at the raw file through IniFile or import it into another model and compare.
 * An export merges into a file that is already there, so tests that reuse a name and need a clean
 * file remove it first.
 */
#include "series/dornix_n/DornixTNSettingsFile.h"

#include "foundation/IniFile.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using K = DornixTNFieldKind;
using Filing = DornixTNFiling;

// The second member is from301. With it the main section of a new file has 837 keys instead of
// 812, and CT41 is read on import.
const DornixTNFileLayout kTN301{DornixTNLayout::TN, true};
const DornixTNFileLayout kTN{DornixTNLayout::TN, false};
const DornixTNFileLayout kN{DornixTNLayout::N, false};

// Every field set to a value of its own, so a key read into the wrong field shows.
TDornixTNSettings Filled()
{
    // The counter makes the values differ: field 1 would be "v1 x", -499 or 1/7 by its kind. The
    // blank inside the text must survive the file. A flag has just two values, so every third one
    // is false and a swap of two flags can go unnoticed.
    TDornixTNSettings s;
    int n = 0;
    for (const DornixTNField& field : TDornixTNSettings::Fields()) {
        ++n;
        switch (field.kind) {
        case K::Text: s.SetText(field.key, QStringLiteral("v%1 x").arg(n)); break;
        case K::Integer: s.SetInteger(field.key, n - 500); break;
        case K::Flag: s.SetFlag(field.key, n % 3 != 0); break;
        case K::Float: s.SetNumber(field.key, n / 7.0); break;
        }
    }
    // Octets are padded to three places, 15 characters in all. The second and third texts begin
    // with blanks, which the file loses and the import has to restore.
    s.SetText(QStringLiteral("MNet_IPAddr"), QStringLiteral("192.168.  1.254"));
    s.SetText(QStringLiteral("MNet_Gateway"), QStringLiteral(" 10.  0.  0.  1"));
    s.SetText(QStringLiteral("MNet_DNS1"), QStringLiteral("  8.  8.  8.  8"));
    s.SetInteger(QStringLiteral("WiringCheckLoadType"), 'L');  // a letter code, as the meter holds it
    return s;
}

// Filled() gives three of these padded octets and leaves the subnet mask and the second DNS server
// as plain "vN x" texts, so the padding is also tried on a text without dots.
const QStringList kAddressKeys = {"MNet_IPAddr", "MNet_SubnetMask", "MNet_Gateway", "MNet_DNS1", "MNet_DNS2"};

QString Text(const TDornixTNSettings& s, const char* key) { return s.Text(QLatin1String(key)); }

// A new fixture object, and so a new folder, is made for each test; files outlive a loop pass but
// not the test. The pinned locale keeps decimal signs independent of the machine, and tests that
// need German put a second one on top of it.
class DornixTNSettingsFileTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
    PinnedLocale m_locale;
};

TEST_F(DornixTNSettingsFileTest, LayoutFollowsFirmwareAndModel)
{
    struct Case {
        const char* firmware;
        int model;
        DornixTNLayout layout;
        bool from301;
    };
    // Without a firmware text the model decides: 0 and 1 give N, 2 and 3 give TN. A known firmware
    // goes first, so "2.01" gives TN even on model 0, while "2.00" on model 1 is still N. The
    // from301 flag begins at "3.01" and holds for "3.12".
    const Case cases[] = {
        {"", 0, DornixTNLayout::N, false},     {"", 1, DornixTNLayout::N, false},
        {"2.00", 1, DornixTNLayout::N, false}, {"", 2, DornixTNLayout::TN, false},
        {"", 3, DornixTNLayout::TN, false},    {"2.01", 0, DornixTNLayout::TN, false},
        {"3.01", 0, DornixTNLayout::TN, true}, {"3.12", 1, DornixTNLayout::TN, true},
    };
    for (const Case& c : cases) {
        const DornixTNFileLayout layout = DornixTNSettingsLayout(QLatin1String(c.firmware), c.model);
        EXPECT_EQ(layout.layout, c.layout) << c.firmware << " " << c.model;
        EXPECT_EQ(layout.from301, c.from301) << c.firmware << " " << c.model;
    }
}

TEST_F(DornixTNSettingsFileTest, NewFileHoldsTheLayoutsKeysInOrder)
{
    struct Case {
        DornixTNFileLayout layout;
        QStringList sections;
        QList<int> counts;
    };
    const Case cases[] = {
        {kTN301, {"Dornix-TN", "DornixTN_PulseInput"}, {837, 16}},
        {kTN, {"Dornix-TN", "DornixTN_PulseInput"}, {812, 16}},
        {kN, {"Dornix-N"}, {26}},
    };
    for (const Case& c : cases) {
        const QString path = Path("new.pmt");
        // Without this the N pass would merge into the TN file of the pass before, and three
        // sections would be found instead of one.
        QFile::remove(path);
        ASSERT_TRUE(ExportDornixTNSettingsFile(path, c.layout, Filled()));
        const IniFile file(path);
        ASSERT_EQ(file.sectionNames(), c.sections);
        for (int i = 0; i < c.sections.size(); ++i)
            EXPECT_EQ(file.keyNames(c.sections[i]).size(), c.counts[i]) << c.sections[i].toStdString();
    }
    // The loop's last row was the N layout, so new.pmt now holds that section, whatever the
    // variable is called.
    const IniFile tn(Path("new.pmt"));
    const QStringList n = tn.keyNames(QStringLiteral("Dornix-N"));
    EXPECT_EQ(n.first(), "Password");
    EXPECT_EQ(n.mid(12, 2), QStringList({"DO1Type", "DO2Type"}));
    EXPECT_EQ(n.last(), "Baudrate2");

    ASSERT_TRUE(ExportDornixTNSettingsFile(Path("tn.pmt"), kTN301, Filled()));
    const QStringList keys = IniFile(Path("tn.pmt")).keyNames(QStringLiteral("Dornix-TN"));
    // Positions count from 0 and pin where groups of keys stand among the 837; a key that is
    // absent gives -1 and fails too. The spelling "Year1Hiliday1" is part of the file format, so a
    // key renamed in the field table fails here.
    EXPECT_EQ(keys.indexOf("CT41"), 14);
    EXPECT_EQ(keys.indexOf("ROOutput"), 38);
    EXPECT_EQ(keys.indexOf("YearTimeZoneNo."), 91);
    EXPECT_EQ(keys.indexOf("DayTime1_1"), 144);
    EXPECT_EQ(keys.indexOf("DSTEnable"), 340);
    EXPECT_EQ(keys.indexOf("YearSettings1"), 397);
    EXPECT_EQ(keys.indexOf("Year1Hiliday1"), 399);
    EXPECT_EQ(keys.indexOf("ActualDate1"), 687);
    EXPECT_EQ(keys.last(), "Sched50");
}

TEST_F(DornixTNSettingsFileTest, ExportThenImportGivesBackTheModel)
{
    // Written under one regional setting, read under another: the ratios stay the same.
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const DornixTNFileLayout& layout : {kTN301, kTN, kN}) {
        const TDornixTNSettings original = Filled();
        const QString path = Path("round.pmt");
        QFile::remove(path);
        {
            // The block ends the German setting before the import below, which then runs under the
            // fixture's locale.
            PinnedLocale written(german);
            ASSERT_TRUE(ExportDornixTNSettingsFile(path, layout, original));
        }

        TDornixTNSettings read;
        QList<TInputColumn> columns;
        // The list starts with an entry so that finding it empty afterwards proves the import
        // resets it, not just that nothing was added.
        QStringList unreadable{"x"};
        ASSERT_TRUE(ImportDornixTNSettingsFile(path, layout, read, columns, nullptr, &unreadable));
        EXPECT_TRUE(unreadable.isEmpty());

        // What the layout reads comes back; the rest (and Address, and the passwords, which
        // the file does not carry) stays as the fresh model had it.
        QStringList readKeys;
        // The layout's key list also names written-only and secret keys. The import leaves the
        // model's values for those, so they are taken out here and compared with the fresh model
        // instead of the original.
        for (const auto& [section, field] : DornixTNFileKeys(layout))
            if (!DornixTNKeyIsWrittenOnly(field->key) && !DornixTNKeyIsSecret(field->key))
                readKeys << field->key;
        const TDornixTNSettings fresh;
        for (const DornixTNField& field : TDornixTNSettings::Fields()) {
            const TDornixTNSettings& expected = readKeys.contains(field.key) ? original : fresh;
            switch (field.kind) {
            case K::Text: {
                // Blanks around values are lost; the five addresses get theirs back.
                const QString text = expected.Text(field.key).trimmed();
                // The expected address is the trimmed text filled up on the left to 15 characters:
                // "10.  0.  0.  1" has 14 and gets one blank back, "8.  8.  8.  8" has 13 and gets
                // two.
                EXPECT_EQ(read.Text(field.key), readKeys.contains(field.key) && kAddressKeys.contains(field.key) ? text.rightJustified(15) : text)
                    << field.key.toStdString();
                break;
            }
            case K::Integer: EXPECT_EQ(read.Integer(field.key), expected.Integer(field.key)) << field.key.toStdString(); break;
            case K::Flag: EXPECT_EQ(read.Flag(field.key), expected.Flag(field.key)) << field.key.toStdString(); break;
            case K::Float:
                // Numbers are filed with 15 significant digits, so 1/7 comes back as
                // 0.142857142857143. The tolerance is relative and needs an expected value that is
                // not negative; for 0 it demands an exact match.
                EXPECT_NEAR(read.Number(field.key), expected.Number(field.key), 1e-14 * expected.Number(field.key)) << field.key.toStdString();
                break;
            }
        }
        if (layout.layout == DornixTNLayout::TN) {
            // Written out in full, because the loop above works out its expectation with a padding
            // rule of its own.
            EXPECT_EQ(Text(read, "MNet_IPAddr"), "192.168.  1.254");
            EXPECT_EQ(Text(read, "MNet_Gateway"), " 10.  0.  0.  1");
            EXPECT_EQ(Text(read, "MNet_DNS1"), "  8.  8.  8.  8");
        }
    }
}

// The load type is filed as the list place it always was; a letter no item names comes back as
// the meter's, and none stays none.
TEST_F(DornixTNSettingsFileTest, TheLoadTypeIsFiledAsItsListPlace)
{
    // The letters R, L and C are filed as places 0 to 2. Any other code here, except -1, is filed
    // as -2 minus the code, which keeps it apart from the places: 'X' is 88 and gives -90, 0 gives
    // -2. The import turns this round, -2 + 90 = 88. The code -1 stays -1.
    const struct {
        int code;
        const char* filed;
    } rows[] = {{'R', "0"}, {'L', "1"}, {'C', "2"}, {'X', "-90"}, {0, "-2"}, {-1, "-1"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        TDornixTNSettings s = Filled();
        s.SetInteger(QStringLiteral("WiringCheckLoadType"), row.code);
        const QString path = Path("load.pmt");
        QFile::remove(path);
        ASSERT_TRUE(ExportDornixTNSettingsFile(path, kTN301, s));
        // The raw text is checked before the import, since two conversions that are wrong in
        // matching ways would still give the code back.
        EXPECT_EQ(IniFile(path).readString(QStringLiteral("Dornix-TN"), QStringLiteral("WiringCheckLoadType"), {}),
                  QLatin1String(row.filed));
        TDornixTNSettings read;
        QList<TInputColumn> columns;
        ASSERT_TRUE(ImportDornixTNSettingsFile(path, kTN301, read, columns, nullptr, nullptr));
        EXPECT_EQ(read.Integer(QStringLiteral("WiringCheckLoadType")), row.code);
    }
}

TEST_F(DornixTNSettingsFileTest, PasswordsAreNotStoredAndAnEmptyOneKeepsTheModels)
{
    TDornixTNSettings s;
    s.SetText(QStringLiteral("Password"), QStringLiteral("1234"));
    s.SetText(QStringLiteral("MNet_SMTPUserPassword"), QStringLiteral("secret"));
    ASSERT_TRUE(ExportDornixTNSettingsFile(Path("p.pmt"), kTN301, s));
    // The second export goes into the same file, so both main sections are there to be checked.
    ASSERT_TRUE(ExportDornixTNSettingsFile(Path("p.pmt"), kN, s));
    const IniFile file(Path("p.pmt"));
    // The default "x" tells the cases apart: an empty result means that the key is present with no
    // value, while an absent key would give "x".
    EXPECT_EQ(file.readString("Dornix-TN", "Password", "x"), "");
    EXPECT_EQ(file.readString("Dornix-N", "Password", "x"), "");
    EXPECT_EQ(file.readString("Dornix-TN", "MNet_SMTPUserPassword", "x"), "");
    EXPECT_FALSE(file.text().contains("secret"));

    // A password the other layout's section holds in clear is blanked by either export.
    for (const DornixTNFileLayout& layout : {kTN, kN}) {
        IniFile clear;
        clear.writeString("Dornix-N", "Password", "1234");
        clear.writeString("Dornix-TN", "MNet_Password", "web");
        ASSERT_TRUE(clear.saveAs(Path("clear.pmt")));
        ASSERT_TRUE(ExportDornixTNSettingsFile(Path("clear.pmt"), layout, s));
        const IniFile blanked(Path("clear.pmt"));
        EXPECT_EQ(blanked.readString("Dornix-N", "Password", "x"), "");
        EXPECT_EQ(blanked.readString("Dornix-TN", "MNet_Password", "x"), "");
    }

    // The model already holds both passwords, so the empty values in the file must not overwrite
    // them.
    TDornixTNSettings read = s;
    QList<TInputColumn> columns;
    ASSERT_TRUE(ImportDornixTNSettingsFile(Path("p.pmt"), kTN301, read, columns));
    EXPECT_EQ(Text(read, "Password"), "1234");
    EXPECT_EQ(Text(read, "MNet_SMTPUserPassword"), "secret");
}

TEST_F(DornixTNSettingsFileTest, ExportMergesIntoWhatTheFileHolds)
{
    QFile existing(Path("merge.pmt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // The section name is in lower case and holds one key of the layout and one foreign key, to
    // show that names match regardless of case and that the foreign key survives.
    existing.write("; a comment\r\n[Other]\r\nKey=Value\r\n[dornix-tn]\r\nPT1=old\r\nExtra=stays\r\n");
    existing.close();

    TDornixTNSettings s;
    s.SetText(QStringLiteral("PT1"), QStringLiteral("400.0"));
    ASSERT_TRUE(ExportDornixTNSettingsFile(Path("merge.pmt"), kTN, s));
    ASSERT_TRUE(ExportDornixTNSettingsFile(Path("merge.pmt"), kN, s));
    const IniFile file(Path("merge.pmt"));
    // The existing section keeps its place and its spelling; the sections that were absent are
    // appended in the order of the exports.
    EXPECT_EQ(file.sectionNames(), QStringList({"Other", "dornix-tn", "DornixTN_PulseInput", "Dornix-N"}));
    EXPECT_EQ(file.readString("Other", "Key"), "Value");
    EXPECT_EQ(file.readString("Dornix-TN", "Extra"), "stays");
    EXPECT_EQ(file.keyNames("Dornix-TN").first(), "PT1");  // replaced where it stood
    EXPECT_EQ(file.readString("Dornix-TN", "PT1"), "400.0");
    // Merging keeps sections and keys, but the comment line is lost.
    EXPECT_FALSE(file.text().contains("comment"));
}

TEST_F(DornixTNSettingsFileTest, ImportReadsKindsAndLeavesAddressAndUnreadKeys)
{
    QFile f(Path("in.pmt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text mixes a section name in capitals, blanks around keys and values, values that do not
    // fit their kind, and a key that this layout does not read.
    f.write("[DORNIX-TN]\r\n address = 99 \r\nVoltageWiring=1\r\n PT1 = 230.0 \r\nTOUEnable=2\r\nDSTEnable=yes\r\nParity=x\r\n"
            "DI1Type=1\r\nDI2Type=0\r\nCT41=500\r\nMNet_IPAddr=1.2.3.4\r\n"
            "[DornixTN_PulseInput]\r\nDI1_Name=Water\r\nDI2_Name=Gas\r\nDI1_Ratio=2.5\r\nDI2_Ratio=bad\r\n");
    f.close();

    TDornixTNSettings s;
    // These starting values differ from what the file holds, or are absent from it, so a field
    // that was kept can be told from one that was read or reset.
    s.SetText(QStringLiteral("Address"), QStringLiteral("7"));
    s.SetText(QStringLiteral("CT41"), QStringLiteral("kept"));
    s.SetInteger(QStringLiteral("Parity"), 3);
    s.SetText(QStringLiteral("DO1AlarmSetpoint"), QStringLiteral("gone"));
    s.SetNumber(QStringLiteral("DI2_Ratio"), 4.0);
    QList<TInputColumn> columns;
    QStringList unreadable;
    ASSERT_TRUE(ImportDornixTNSettingsFile(Path("in.pmt"), kTN, s, columns, nullptr, &unreadable));
    EXPECT_EQ(Text(s, "Address"), "7");
    EXPECT_EQ(Text(s, "PT1"), "230.0");
    EXPECT_EQ(Text(s, "CT41"), "kept");  // below "3.01" not read
    EXPECT_EQ(Text(s, "DO1AlarmSetpoint"), "gone");  // a key the file lacks keeps the model's value
    EXPECT_EQ(Text(s, "MNet_IPAddr"), "  1.  2.  3.  4");  // each octet right-aligned, as the meter's
    // A flag of 2 counts as set and the word "yes" as clear.
    EXPECT_TRUE(s.Flag(QStringLiteral("TOUEnable")));
    EXPECT_FALSE(s.Flag(QStringLiteral("DSTEnable")));
    // An integer that does not read becomes 0 in place of the model's 3 and is not listed as
    // unreadable, unlike the ratio below.
    EXPECT_EQ(s.Integer(QStringLiteral("Parity")), 0);
    // A ratio that reads in no form is named and keeps the model's value.
    EXPECT_EQ(s.Number(QStringLiteral("DI2_Ratio")), 4.0);
    EXPECT_EQ(unreadable, QStringList{"DornixTN_PulseInput/DI2_Ratio"});

    // One column is made for each of four inputs, whatever the file holds: DI1 has type 1 and gets
    // its name and ratio, DI2 has type 0 and gets a blank name although the model still takes
    // "Gas", and DI4, which the file does not mention, gets the ratio 1.
    ASSERT_EQ(columns.size(), 4);
    EXPECT_EQ(columns[0], (TInputColumn{"Water", "", "2.5", "", ""}));
    EXPECT_EQ(columns[1].Name, "");  // a state input is not logged by name
    EXPECT_EQ(Text(s, "DI2_Name"), "Gas");
    EXPECT_EQ(columns[3].Ratio, "1");

    // A file of the other layout only (or a holiday rule file, whose section has the same name)
    // is refused and changes nothing.
    QList<TInputColumn> none;
    ASSERT_TRUE(ExportDornixTNSettingsFile(Path("n.pmt"), kN, s));
    IniFile rules;
    // ActualDate1 is also a key of the settings section, so neither the section's name nor a
    // single known key is enough for the file to be accepted.
    rules.writeString("Dornix-TN", "ActualDate1", "01-01");
    ASSERT_TRUE(rules.saveAs(Path("rules.pmt")));
    for (const char* name : {"n.pmt", "rules.pmt"}) {
        const TDornixTNSettings before = s;
        QString error;
        EXPECT_FALSE(ImportDornixTNSettingsFile(Path(name), kTN, s, none, &error)) << name;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(s, before);
        EXPECT_TRUE(none.isEmpty());
    }
}

TEST_F(DornixTNSettingsFileTest, RatiosUseTheRegionalDecimalForm)
{
    PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    // The text has at most 15 significant digits, no trailing zeros and no thousands separators.
    // The parser refuses a grouped number such as "1.234,5", and gives no value instead of 0 for
    // an empty text, so a caller can tell "not readable" from a real 0.
    EXPECT_EQ(DornixTNNumberText(1.0), "1");
    EXPECT_EQ(DornixTNNumberText(1234567.25), "1234567,25");
    EXPECT_EQ(DornixTNNumberText(1.0 / 3), "0,333333333333333");
    EXPECT_EQ(ParseDornixTNNumber("2,5"), 2.5);
    EXPECT_EQ(ParseDornixTNNumber("1.234,5"), std::nullopt);
    EXPECT_EQ(ParseDornixTNNumber(""), std::nullopt);
}

TEST_F(DornixTNSettingsFileTest, UnreadableOrUnwritableFilesAreRefused)
{
    const QString folder = Path("folder.pmt");
    // A folder under the file's name can be neither read nor written as a file, which makes both
    // directions fail without changing access rights.
    ASSERT_TRUE(QDir().mkpath(folder));
    TDornixTNSettings s = Filled();
    const TDornixTNSettings before = s;
    // The list has an entry beforehand, so a refused import that emptied it would be noticed.
    QList<TInputColumn> columns{TInputColumn{"keep", "", "1", "", ""}};
    QString error;
    EXPECT_FALSE(ImportDornixTNSettingsFile(folder, kTN, s, columns, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(s, before);
    EXPECT_EQ(columns.size(), 1);

    // Cleared so that the import's message cannot satisfy the check on the export.
    error.clear();
    EXPECT_FALSE(ExportDornixTNSettingsFile(folder, kTN, s, &error));
    EXPECT_FALSE(error.isEmpty());

    // A name that does not exist holds no settings either.
    EXPECT_FALSE(ImportDornixTNSettingsFile(Path("missing.pmt"), kN, s, columns));
    EXPECT_EQ(s, before);
}

TEST_F(DornixTNSettingsFileTest, DecimalTextsAreFiledInTheInvariantForm)
{
    // Ratios, rated current, power factor and setpoints as the pages show them under de_DE.
    const struct {
        // The columns are the text in the model, the text in the file and the text after an import
        // under the fixture's locale. Only the decimal sign changes: "-0,500" becomes "-0.500"
        // with its zeros kept, and "5" stays as it is.
        const char* key;
        const char* german;
        const char* filed;
        const char* english;
    } rows[] = {
        {"PT1", "10000,5", "10000.5", "10000.5"},       {"PT2", "100,0", "100.0", "100.0"},
        {"RatedI", "0,5", "0.5", "0.5"},               {"WiringCheckPF", "-0,500", "-0.500", "-0.500"},
        {"DO1AlarmSetpoint", "220,1", "220.1", "220.1"}, {"DO2AlarmSetpoint", "5", "5", "5"},
    };
    for (const DornixTNFileLayout& layout : {kTN301, kN}) {
        TDornixTNSettings model = Filled();
        for (const auto& row : rows)
            model.SetText(QLatin1String(row.key), QLatin1String(row.german));
        const QString path = Path("decimal.pmt");
        QFile::remove(path);
        {
            // German applies to the export alone; the import below has to give texts with a point.
            PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
            ASSERT_TRUE(ExportDornixTNSettingsFile(path, layout, model));
        }
        const IniFile file(path);
        TDornixTNSettings read;
        QList<TInputColumn> columns;
        ASSERT_TRUE(ImportDornixTNSettingsFile(path, layout, read, columns));
        for (const auto& row : rows) {
            // The N layout has just 26 keys, so a row may have no place in the file. Such a row is
            // skipped, as the import leaves its field untouched.
            bool inLayout = false;
            for (const auto& [section, field] : DornixTNFileKeys(layout))
                if (field->key == QLatin1String(row.key)) {
                    inLayout = true;
                    EXPECT_EQ(file.readString(section, field->key), QLatin1String(row.filed)) << row.key;
                }
            if (inLayout) {
                EXPECT_EQ(read.Text(QLatin1String(row.key)), QLatin1String(row.english)) << row.key;
            }
        }
    }
}

TEST_F(DornixTNSettingsFileTest, AFileHoldingBothLayoutsIsReadInTheNewerOneBeforeTheMeterAnswers)
{
    const QString path = Path("both.pmt");
    // The second export merges into the first, which leaves one file with the sections of both
    // layouts.
    ASSERT_TRUE(ExportDornixTNSettingsFile(path, kN, Filled()));
    ASSERT_TRUE(ExportDornixTNSettingsFile(path, kTN301, Filled()));
    const IniFile file(path);
    ASSERT_TRUE(file.sectionExists(QStringLiteral("Dornix-N")));
    // With no firmware known these two models would get the N layout from DornixTNSettingsLayout;
    // here the file's contents take precedence over the model.
    for (const int model : {0, 1}) {
        const DornixTNFileLayout layout = DornixTNImportLayout(file, QString(), model);
        EXPECT_EQ(layout.layout, DornixTNLayout::TN) << model;
        EXPECT_TRUE(layout.from301) << model;
    }
    // The firmware the window knows still decides.
    EXPECT_EQ(DornixTNImportLayout(file, QStringLiteral("1.05"), 0).layout, DornixTNLayout::N);
}

}  // namespace
