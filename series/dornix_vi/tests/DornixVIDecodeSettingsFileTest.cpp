#include "DornixVITestSupport.h"

#include "foundation/IniFile.h"
#include "device/frmPModbus.h"
#include "series/dornix_vi/DornixVISettingsFile.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using F = TFormDornixVIForm;
using K = DornixVIFieldKind;
using Words = QList<uint16_t>;

// A frame whose page in view stores one edit into the model, and that counts both directions.
class StoringFrame : public TFormDeviceUI {
public:
    explicit StoringFrame(TFormDeviceLogic* owner) : TFormDeviceUI(owner), form(static_cast<F*>(owner)) {}
    void ModelToPage() override { ++shown; }
    void PageToModel() override
    {
        ++stored;
        form->Settings.SetText(QStringLiteral("RatedLoadWatt"), QStringLiteral("777"));
    }
    F* form;
    int shown = 0;
    int stored = 0;
};

Words Block(int count, const QList<std::pair<int, uint16_t>>& set)
{
    Words words(count, 0);
    for (const auto& [index, value] : set)
        words[index] = value;
    return words;
}

class DornixVIDecodeSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Main (COM4,5).pmt"));
        connection = std::make_unique<TFormPModbus>();
    }

    std::unique_ptr<F> Make(int model)
    {
        auto form = std::make_unique<F>(nullptr, model, [](TFormDeviceLogic* owner) { return new StoringFrame(owner); });
        form->FormCreate();
        form->ReportedModelIndex = model;
        form->FirmwareVersion = QStringLiteral("3.31");
        form->Connection = connection.get();
        return form;
    }

    static StoringFrame& Frame(F& form) { return *static_cast<StoringFrame*>(form.UIFrame); }

    // A meter that has reported its settings, with modules M11, M21 and M32 fitted and its
    // inputs named on the naming pages.
    void Read(F& form)
    {
        form.F03Response(0x1000, Block(29, {{0, 42}, {1, 5}, {2, 9600}, {3, 3}, {6, 4000}, {7, 1000}, {8, 100},
                                             {9, 5}, {14, 1}, {27, 2}}));
        form.F03Response(0x102F, Block(4, {{0, 19200}, {1, 1}, {2, 9}}));
        form.F03Response(0x101D, Block(3, {{0, 1}, {1, 0x12}}));
        form.F03Response(0x102E, Block(10, {{8, 0x0025}}));
        form.F03Response(0x109E, Block(40, {{0, 0x0003}, {1, 10}, {5, 0x0001}, {11, 1}, {30, 0x000F}, {36, 1}}));
        form.F03Response(0x10D0, Block(36, {{0, 2}, {1, 2200}, {5, 4096}}));
        form.F03Response(0x1046, Block(88, {{0, 1}, {2, 0x0005}, {8, 1}, {9, 1}, {10, 2500}, {11, 100}}));
        form.F03Response(0x0102, Block(13, {{1, 0x0A00}, {2, 0x0001}, {3, 0xFFFF}, {4, 0xFF00}, {11, 502}}));
        form.F03Response(0x020F, Block(7, {{0, 1}, {1, 0x7077}}));
        form.F03Response(0x0261, Block(73, {{0, 0x4869}, {55, 0x7365}, {61, 30}, {62, 0x8001}}));
        form.F03Response(0x0400, Block(20, {{1, 0xC0A8}, {2, 0x0101}, {13, 1}}));
        DornixVISettings& s = form.Settings;
        int i = 0;
        for (const QString& channel : F::PulseInputNames()) {
            ++i;
            s.SetText(channel + QStringLiteral("_Name"), channel + QStringLiteral(" meter"));
            s.SetText(channel + QStringLiteral("_Category"), QStringLiteral("Category %1").arg(i));
            s.SetText(channel + QStringLiteral("_Unit"), QStringLiteral("Unit %1").arg(i));
            s.SetNumber(channel + QStringLiteral("_Ratio"), i / 4.0);
        }
        for (const QString& channel : F::AnalogInputNames()) {
            s.SetText(channel + QStringLiteral("_Name"), channel + QStringLiteral(" level"));
            s.SetNumber(channel + QStringLiteral("_Offset"), -2.5);
        }
        // Dates and times as a data-log page leaves them: a file always gives them a value.
        for (const DornixVIField& field : DornixVISettings::Fields()) {
            if (field.kind == K::Date)
                s.SetDate(field.key, QDate(2024, 5, 6));
            else if (field.kind == K::Time)
                s.SetTime(field.key, QTime(7, 8, 9));
        }
        s.SetText(QStringLiteral("CustomRead_DataSet"), QStringLiteral("4000: Ua;4002: Ub;"));
    }

    PinnedLocale locale;
    ViShell shell;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TFormPModbus> connection;
};

// The fields of model 0's file decoded from a block's words that no word leaves blank.
QStringList FieldsOfBlockWords()
{
    QStringList keys;
    for (const DornixVIField& field : DornixVISettings::Fields())
        if (DornixVIModelHasSection(field.section, 0) && DornixVIFieldOfBlockWords(field.key))
            keys.append(field.key);
    return keys;
}

// The fields of the seal block (0x101D): its real-time reading flag and the seals.
bool OfTheSealBlock(const QString& key) { return key.startsWith(QLatin1String("Seals")) || key == QLatin1String("RTReadingFlag"); }

// A window whose meter has reported none of its blocks (each answered busy, or not yet read) holds
// only its defaults in their fields: Export files them blank, but what the user typed into one and
// what a meter without the block (the seal block, refused as lacking) gives are filed as values.
// Imported into a window whose meter reported them, a blank keeps the window's value and the
// meter's word, so Send All writes back what the meter holds; a value filed replaces both (an
// alarm rule's setpoint filed blank beside the parameter typed for it included).
TEST_F(DornixVIDecodeSettingsFileTest, FieldsOfABlockNotReportedAreFiledBlankAndGiveAWindowNothing)
{
    const QStringList keys = FieldsOfBlockWords();
    ASSERT_GT(keys.size(), 100);
    const QString typedNumber = QStringLiteral("M21_DIPulseConst");
    const QString typedChoice = QStringLiteral("AlarmRule2Items");
    const QString lacking = QStringLiteral("SealsDICounters");  // the seal block refused as lacking (02)
    for (const QString& key : {typedNumber, typedChoice, lacking})
        ASSERT_TRUE(keys.contains(key)) << key.toStdString();

    auto unread = Make(0);
    unread->Settings.SetText(typedNumber, QStringLiteral("7"));
    unread->Settings.SetChoice(typedChoice, 5);
    unread->NoteReadRefused(F::ReadRequest(0x101D, 3), 3, 2);
    ASSERT_TRUE(unread->RefusedAsLacking(0x101D, 3));
    unread->ExportSettings(path, false);
    IniFile file;
    ASSERT_TRUE(file.load(path));
    int blank = 0;
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const QString section = DornixVISectionName(DornixVISettings::Field(key).section, 0);
        ASSERT_TRUE(file.valueExists(section, key));
        const QString filed = file.readString(section, key);
        if (key == typedNumber)
            EXPECT_EQ(filed, QStringLiteral("7"));
        else if (key == typedChoice)
            EXPECT_EQ(filed, QStringLiteral("5"));
        else if (OfTheSealBlock(key))
            EXPECT_FALSE(filed.isEmpty()) << "a meter without the block";
        else {
            EXPECT_TRUE(filed.isEmpty()) << "filed " << filed.toStdString();
            blank += filed.isEmpty() ? 1 : 0;
        }
    }
    EXPECT_GT(blank, 100);

    auto meter = Make(0);
    Read(*meter);
    const DornixVISettings before = meter->Settings;
    ASSERT_TRUE(meter->ImportSettings(path));
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const QVariant value = meter->Settings.Value(key);
        if (key == typedNumber || key == typedChoice) {
            EXPECT_EQ(value, key == typedNumber ? QVariant(QStringLiteral("7")) : QVariant(5));
            EXPECT_FALSE(meter->Settings.Words.Held(key, value)) << "the file's value is encoded";
            continue;
        }
        if (OfTheSealBlock(key))
            continue;
        if (key == QStringLiteral("AlarmRule2TargetValue")) {
            EXPECT_EQ(value, QVariant(QString())) << "a setpoint is read with the parameter the file gave";
            continue;
        }
        EXPECT_EQ(value, before.Value(key));
        EXPECT_EQ(meter->Settings.Words.Held(key, value), before.Words.Held(key, before.Value(key)))
            << "the meter's word kept";
    }
    EXPECT_EQ(meter->Settings.Choice(QStringLiteral("M21_AO1Object")), 1) << "the meter's parameter, not the default";
}

// What a meter reported goes to the file with the page's last edits and comes back into another
// window of the same model: every field but the address, which the file only shows, and the
// passwords, which the file holds empty so the window keeps its own.
TEST_F(DornixVIDecodeSettingsFileTest, ExportAndImportRestoreTheModel)
{
    auto meter = Make(2);
    Read(*meter);
    meter->ExportSettings(path, true);
    EXPECT_EQ(Frame(*meter).stored, 1);
    EXPECT_EQ(meter->Settings.Text(QStringLiteral("RatedLoadWatt")), QStringLiteral("777"));

    IniFile file;
    ASSERT_TRUE(file.load(path));
    EXPECT_EQ(file.readString(QStringLiteral("DornixVIG"), QStringLiteral("Address")), QStringLiteral("5"));
    EXPECT_EQ(file.readString(QStringLiteral("DornixVIG"), QStringLiteral("Password")), QString());
    EXPECT_EQ(file.readString(QStringLiteral("DornixVIG"), QStringLiteral("MNet2_Password")), QString());
    EXPECT_EQ(file.readString(QStringLiteral("DornixVIG"), QStringLiteral("RatedLoadWatt")), QStringLiteral("777"));
    EXPECT_EQ(file.readString(QStringLiteral("DornixVIG"), QStringLiteral("PT1")), QStringLiteral("400.0"));
    EXPECT_FALSE(file.sectionExists(QStringLiteral("DornixVI")));

    auto other = Make(2);
    other->F03Response(0x102E, Block(10, {{8, 0x0025}}));
    other->Settings.SetText(QStringLiteral("Password"), QStringLiteral("0007"));
    other->Settings.SetText(QStringLiteral("Address"), QStringLiteral("9"));
    ASSERT_TRUE(other->ImportSettings(path));
    EXPECT_EQ(Frame(*other).shown, 1);

    DornixVISettings expected = meter->Settings;
    expected.SetText(QStringLiteral("Address"), QStringLiteral("9"));
    for (const char* secret : {"Password", "MNet2_Password", "MNet2_SMTPUserPassword"})
        expected.SetText(QLatin1String(secret), other->Settings.Text(QLatin1String(secret)));
    EXPECT_TRUE(other->Settings == expected);
    EXPECT_EQ(other->Settings.Text(QStringLiteral("Password")), QStringLiteral("0007"));
    EXPECT_EQ(other->Settings.Text(QStringLiteral("MNet_IPAddr")), QStringLiteral(" 10.  0.  0.  1"));
    EXPECT_EQ(other->Settings.Text(QStringLiteral("MNet_Gateway")), QStringLiteral("  0.  0.  0.  0"));
    EXPECT_EQ(other->CustomReadRegisters, (QStringList{"4000: Ua", "4002: Ub"}));

    // The columns follow the inputs that count on fitted modules (M11, M21, M32), each channel
    // with its own category, unit and ratio.
    const QStringList& channels = F::PulseInputNames();
    const QStringList counting = {"DI111", "DI112", "DI211", "DI321", "DI322", "DI323", "DI324"};
    ASSERT_EQ(other->PulseInputColumns.size(), channels.size());
    for (qsizetype i = 0; i < channels.size(); ++i) {
        SCOPED_TRACE(channels[i].toStdString());
        const TInputColumn& column = other->PulseInputColumns[i];
        EXPECT_EQ(column.Name, counting.contains(channels[i]) ? channels[i] + QStringLiteral(" meter") : QString());
        EXPECT_EQ(column.Category, QStringLiteral("Category %1").arg(i + 1));
        EXPECT_EQ(column.Unit, QStringLiteral("Unit %1").arg(i + 1));
        EXPECT_EQ(column.Ratio, DornixVINumberText((i + 1) / 4.0));
    }
    EXPECT_EQ(other->AnalogInputColumns[0].Name, QString());
    EXPECT_EQ(other->AnalogInputColumns[3].Name, QStringLiteral("AI322 level"));
    EXPECT_EQ(other->AnalogInputColumns[3].Offset, QStringLiteral("-2.5"));
}

// The general section is named by the model the window is built for; without the collect flag
// the page in view is not asked.
TEST_F(DornixVIDecodeSettingsFileTest, GeneralSectionFollowsTheWindowsModel)
{
    auto meter = Make(0);
    meter->F03Response(0x1000, Block(29, {{1, 3}}));
    meter->ExportSettings(path, false);
    EXPECT_EQ(Frame(*meter).stored, 0);

    IniFile file;
    ASSERT_TRUE(file.load(path));
    EXPECT_EQ(file.readString(QStringLiteral("DornixVI"), QStringLiteral("Address")), QStringLiteral("3"));
    EXPECT_EQ(file.readString(QStringLiteral("DornixVI"), QStringLiteral("RatedLoadWatt")), QString());

    // A model 1 window finds no general settings of its own there: the file is refused and its
    // settings stay as they were.
    auto other = Make(1);
    other->Settings.SetText(QStringLiteral("Baudrate"), QStringLiteral("9600"));
    const DornixVISettings before = other->Settings;
    EXPECT_FALSE(other->ImportSettings(path));
    EXPECT_EQ(other->Settings, before);
    EXPECT_EQ(Frame(*other).shown, 0);
}

// A file that is not there changes nothing and the page is not refreshed.
TEST_F(DornixVIDecodeSettingsFileTest, MissingFileIsRefused)
{
    auto meter = Make(2);
    Read(*meter);
    const DornixVISettings before = meter->Settings;
    const QList<TInputColumn> columns = meter->PulseInputColumns;
    EXPECT_FALSE(meter->ImportSettings(dir.filePath(QStringLiteral("none.pmt"))));
    EXPECT_EQ(meter->Settings, before);
    EXPECT_EQ(meter->PulseInputColumns, columns);
    EXPECT_EQ(Frame(*meter).shown, 0);
}

}  // namespace
