// The device-settings files of every series and model, through the windows the factory makes:
// decimal texts cross regional settings unchanged, and another model's file is refused.
#include "foundation/DeviceTypes.h"

#include "foundation/IniFile.h"
#include "device/frmDeviceLogic.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The two settings differ in the decimal separator: English writes 10000.5 where German writes
// 10000,5.
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

// Makes the window the way the program's device table does: the type picks the series, and the
// type's ModelIndex picks the model within it. The caller owns the result, which is null when no
// series has that type.
std::unique_ptr<TFormDeviceLogic> NewWindow(int type)
{
    const DeviceSeries* series = DeviceSeriesOf(type);
    if (!series)
        return nullptr;
    return std::unique_ptr<TFormDeviceLogic>(series->CreateDevice(DeviceTypeOf(type)->ModelIndex));
}

struct ModelFile {
    int type;
    // A file as a user of the writer's regional setting has it: "[section]", then "key=value"
    // lines; the decimal texts in that setting's form, with ',' standing for its separator.
    QStringList lines;
    // The decimal keys among them, "section/key".
    QStringList decimals;
};

// Works on a copy of each line, since replace() changes the string in place. "PT1=10000,5" becomes
// "PT1=10000.5" under English and stays as it is under German; a ',' in a row may therefore stand
// for nothing but the separator.
QString Written(const QStringList& lines, const QLocale& locale)
{
    QString text;
    for (const QString& line : lines)
        text += QString(line).replace(u',', locale.decimalPoint()) + QStringLiteral("\r\n");
    return text;
}

const QList<ModelFile>& ModelFiles()
{
    // Built on the first call and kept, so the reference returned stays valid for both tests.
    static const QList<ModelFile> files = [] {
        QList<ModelFile> rows;
        const QStringList z = {"[Dornix-Z]", "VoltageWiring=1", "PT1=10000,5", "PT2=100,0", "AlarmRule1TargetValue=220,5",
                               "UaEligibleUpperLimit=110,5"};
        for (int type = 0; type < 4; ++type)
            rows.append({type, z,
                         {"Dornix-Z/PT1", "Dornix-Z/PT2", "Dornix-Z/AlarmRule1TargetValue", "Dornix-Z/UaEligibleUpperLimit"}});
        const QStringList n = {"[Dornix-N]", "VoltageWiring=1", "PT1=10000,5", "PT2=100,0", "DO1AlarmSetpoint=220,1"};
        // FirmwareVersion has a literal point, which Written() leaves alone under both settings,
        // so it is not among the decimals. "-0,500" covers a sign and trailing zeros, which must
        // survive as "-0.500".
        const QStringList tn = {"[Dornix-TN]", "VoltageWiring=1", "FirmwareVersion=3.12", "CT41=5", "PT1=10000,5",
                                "PT2=100,0", "RatedI=0,5", "WiringCheckPF=-0,500", "DO2AlarmSetpoint=220,1"};
        for (int type : {4, 5})
            rows.append({type, n, {"Dornix-N/PT1", "Dornix-N/PT2", "Dornix-N/DO1AlarmSetpoint"}});
        for (int type : {6, 7})
            rows.append({type, tn,
                         {"Dornix-TN/PT1", "Dornix-TN/PT2", "Dornix-TN/RatedI", "Dornix-TN/WiringCheckPF",
                          "Dornix-TN/DO2AlarmSetpoint"}});
        // Has no section header, because the models of this series file these keys under different
        // general sections; the loop below puts the header in front.
        const QStringList vi = {"VoltageWiring=1", "PT1=10000,5", "PT2=100,0", "AlarmRule1TargetValue=220,5",
                                "M21_AO1InputPoint1=1,5", "M22_AO2OutputPoint4=20,0"};
        for (int model = 0; model < 4; ++model) {
            // Models 1 to 3 (types 9 to 11) share one general section, so its name alone cannot
            // tell their files apart; types 10 and 11 add a section of their own.
            const QString general = model == 0 ? QStringLiteral("DornixVI") : QStringLiteral("DornixVIG");
            QStringList lines = QStringList{QStringLiteral("[%1]").arg(general)} + vi;
            QStringList decimals;
            for (const char* key : {"PT1", "PT2", "AlarmRule1TargetValue", "M21_AO1InputPoint1", "M22_AO2OutputPoint4"})
                decimals << QStringLiteral("%1/%2").arg(general, QLatin1String(key));
            if (model == 2)
                lines << "[DornixVIT]" << "TOUEnable=1";
            if (model == 3) {
                lines << "[DornixVIP]" << "RatedUWave=100" << "RatedIWave=5,000";
                decimals << "DornixVIP/RatedIWave";
            }
            rows.append({8 + model, lines, decimals});
        }
        for (int type : {12, 13})
            rows.append({type, {"[Dornix]", "VoltageWiring=1", "PT1=10000,5", "PT2=100,5", "AlarmRule1TargetValue=220,5"},
                         {"Dornix/PT1", "Dornix/PT2", "Dornix/AlarmRule1TargetValue"}});
        rows.append({14, {"[KM734]", "Baudrate=9600", "AlarmSetpoint=12,50", "HighLimit=5,000"},
                     {"KM734/AlarmSetpoint", "KM734/HighLimit"}});
        rows.append({15, {"[Falko 380]", "Baudrate=9600", "RO1AlarmSetpoint=12,5", "RO2AlarmSetpoint=-3,25"},
                     {"Falko 380/RO1AlarmSetpoint", "Falko 380/RO2AlarmSetpoint"}});
        for (int type : {16, 17})
            rows.append({type, {"[Selvar680]", "Phase3Wiring=1", "DI1dimension=100,25", "DI8dimension=0,01"},
                         {"Selvar680/DI1dimension", "Selvar680/DI8dimension"}});
        return rows;
    }();
    return files;
}

// Each test gets a fresh folder and a scripted prompt with no answers queued, so a message box
// raised by a window fails the test instead of waiting for a user.
class SeriesSettingsFilesTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Returns void because ASSERT_TRUE needs it; a failed open ends this helper, not the calling
    // test.
    static void WriteText(const QString& path, const QString& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    QTemporaryDir dir;
    ScriptedPrompt prompt;
};

// Takes each model through seed, first and second: the writer's window imports the seed and
// exports first, then a new window under the other setting imports first and exports second. First
// is checked against the rows, second against first.
TEST_F(SeriesSettingsFilesTest, EveryModelsFileReadsTheSameUnderTheOtherRegionalSetting)
{
    for (const ModelFile& model : ModelFiles()) {
        for (const auto& [written, read] : {std::pair{German, English}, std::pair{English, German}}) {
            SCOPED_TRACE(DeviceTypeOf(model.type)->Text.toStdString() + " written under " + written.name().toStdString());
            const QString seed = Path(QStringLiteral("seed.pmt"));
            const QString first = Path(QStringLiteral("first.pmt"));
            const QString second = Path(QStringLiteral("second.pmt"));
            // The names are reused in every pass, so the files of the previous model must go
            // before they can be mistaken for this one's.
            for (const QString& path : {seed, first, second})
                QFile::remove(path);
            {
                // The user of the writer's setting loads the values and exports them.
                PinnedLocale pinned(written);
                WriteText(seed, Written(model.lines, written));
                std::unique_ptr<TFormDeviceLogic> window = NewWindow(model.type);
                ASSERT_TRUE(window);
                ASSERT_TRUE(window->ImportSettings(seed));
                window->ExportSettings(first, false);
            }
            const IniFile exported(first);
            for (const QString& decimal : model.decimals) {
                const QString section = decimal.section(u'/', 0, 0);
                const QString key = decimal.section(u'/', 1);
                // Finds the row line the key came from; the anchor and the '=' keep the match to
                // that whole key. For "Dornix-TN/WiringCheckPF" the line is
                // "WiringCheckPF=-0,500", so the export has to hold "-0.500".
                const QString line =
                    model.lines.filter(QRegularExpression(QStringLiteral("^%1=").arg(QRegularExpression::escape(key)))).value(0);
                EXPECT_EQ(exported.readString(section, key), line.section(u'=', 1).replace(u',', u'.'))
                    << decimal.toStdString() << ": filed in the invariant form";
            }

            // The user of the other setting imports the file and exports it again: every key
            // holds the same text, so every field held the same value.
            PinnedLocale pinned(read);
            std::unique_ptr<TFormDeviceLogic> window = NewWindow(model.type);
            ASSERT_TRUE(window->ImportSettings(first));
            window->ExportSettings(second, false);
            const IniFile again(second);
            // The loops below walk the names of the first export only, so the lists are compared
            // as well; otherwise a section or key found just in the second would go unnoticed.
            ASSERT_EQ(again.sectionNames(), exported.sectionNames());
            for (const QString& section : exported.sectionNames()) {
                ASSERT_EQ(again.keyNames(section), exported.keyNames(section)) << section.toStdString();
                for (const QString& key : exported.keyNames(section))
                    EXPECT_EQ(again.readString(section, key), exported.readString(section, key))
                        << section.toStdString() << '/' << key.toStdString();
            }
        }
    }
    EXPECT_TRUE(prompt.records().isEmpty()) << "nothing refused, nothing unreadable";
}

// The refusal has to come as a false result without a message box, since none is scripted here.
TEST_F(SeriesSettingsFilesTest, ASiblingModelsFileIsRefusedAndChangesNothing)
{
    PinnedLocale pinned(English);
    const struct {
        int from;
        int into;
    } rows[] = {
        {8, 9},    // Dornix VI into VIG: another general section
        {9, 10},   // VIG (data logs) into VIT (time of use)
        {9, 11},   // VIG into VIP (waveform)
        {10, 11},  // VIT into VIP
        {11, 10},  // VIP into VIT
        {4, 6},    // Dornix-N of the older layout into a Dornix-TN window
        {14, 15},  // Falko 360 into Falko 380
        {15, 14},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(DeviceTypeOf(row.from)->Text.toStdString() + " into " + DeviceTypeOf(row.into)->Text.toStdString());
        const QString sibling = Path(QStringLiteral("sibling.pmt"));
        QFile::remove(sibling);
        for (const ModelFile& model : ModelFiles())
            if (model.type == row.from)
                WriteText(sibling, Written(model.lines, English));
        // The file goes through a window of its own model first. That import proves the text is
        // acceptable there, and the export gives the file as that model really writes it, so the
        // refusal below is due to the receiving model.
        std::unique_ptr<TFormDeviceLogic> source = NewWindow(row.from);
        ASSERT_TRUE(source->ImportSettings(sibling));
        const QString file = Path(QStringLiteral("from.pmt"));
        QFile::remove(file);
        source->ExportSettings(file, false);

        std::unique_ptr<TFormDeviceLogic> window = NewWindow(row.into);
        const QString own = Path(QStringLiteral("own.pmt"));
        const QString before = Path(QStringLiteral("before.pmt"));
        QFile::remove(before);
        // Snapshot of the untouched window. Comparing the whole text of a second export with it
        // also shows an import that was refused only after some fields had been set.
        window->ExportSettings(before, false);
        EXPECT_FALSE(window->ImportSettings(file));
        QFile::remove(own);
        window->ExportSettings(own, false);
        EXPECT_EQ(IniFile(own).text(), IniFile(before).text()) << "the window's settings are unchanged";
    }
}

}  // namespace
