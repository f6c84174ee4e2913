/*
 * Tests how device settings are exported to and imported from .pmt files, by hand through the
 * Tools functions and automatically on close and restore. The functions work on a
 * DeviceSettingsHost, which names its file by its caption and reads or writes its own section;
 * FakeDevice plays that part, and SeriesForm does so through an adapter. ScriptedPrompt supplies
 * the answers in the order in which the questions and file choosers appear, so a test has to queue
 * them before it calls the function. Each test works in its own temporary folder.
 */
#include "app/DeviceSettingsTools.h"
#include "foundation/DeviceSettingsFile.h"
#include "foundation/IniFile.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Answer = UserPrompt::Answer;

const QString ExportQuestion = QStringLiteral(
    "Please make sure you have read and checked each device settings page. Otherwise, the export is only part of "
    "the device settings. \r\nAre you sure you want to continue?");
const QString Loaded = QStringLiteral("Load the device settings successfully.");
const QString SendQuestion = QStringLiteral("Are you sure you want to send the parameters of all pages to the device?");

// A device window of a series whose file section is "Fake": a ratio and the meter password.
class FakeDevice : public DeviceSettingsHost {
public:
    QString DeviceCaption() const override { return caption; }
    // Passes the section name along with the reader, so a file without that section is refused
    // before any value changes.
    bool ImportSettings(const QString& fileName, QString* error) override
    {
        return ImportDeviceSettingsFile(
            fileName, QStringLiteral("Fake"),
            [this](const IniFile& file) {
                // The current ratio serves as the default, so a file without this key leaves it as
                // it is.
                ratio = file.readString(QStringLiteral("Fake"), QStringLiteral("Ratio"), ratio);
                const QString secret = file.readString(QStringLiteral("Fake"), QStringLiteral("Password"));
                // Exports write the password empty. Taking that value over would wipe the meter's
                // password on every round trip.
                if (!secret.isEmpty())
                    password = secret;
            },
            error);
    }
    // With collect set, the unsent page edit is first taken into the model, so 150 is written
    // instead of 100. The automatic save leaves collect off and writes the model as it stands.
    bool ExportSettings(const QString& fileName, bool collect, QString* error) override
    {
        if (collect)
            ratio = pageRatio;
        // The writer hands over the real password; the section and key listed after it mark it as
        // a secret, which ends up in the file as an empty value.
        return ExportDeviceSettingsFile(
            fileName,
            [this](IniFile& file) {
                file.writeString(QStringLiteral("Fake"), QStringLiteral("Ratio"), ratio);
                file.writeString(QStringLiteral("Fake"), QStringLiteral("Password"), password);
            },
            {{QStringLiteral("Fake"), QStringLiteral("Password")}}, error);
    }
    // Only counts the calls, so a test can tell that nothing was sent from one send too many.
    void SendAllSettings() override { ++sent; }
    bool ConfirmDevicePassword() override { return passwordAccepted; }

    // The part up to the closing parenthesis gives the file name; the mark after it does not get
    // into the name.
    QString caption = QStringLiteral("Main feeder (COM4,1) *");
    QString ratio = QStringLiteral("100");
    QString pageRatio = QStringLiteral("150"); // an unsent edit on the page
    QString password = QStringLiteral("4321");
    bool passwordAccepted = true;
    int sent = 0;
};

class DeviceSettingsFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Does not create folders, so the target folder must exist already. The file is closed when
    // the function returns, so the caller can read it by its path at once.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }
    QTemporaryDir dir;
    FakeDevice device;
};

TEST(DeviceSettingsFileNameTest, CaptionUpToTheFirstClosingParenthesis)
{
    // Whatever follows the first closing parenthesis is dropped, be it one mark or two. A caption
    // without a parenthesis is used whole.
    const struct {
        const char* caption;
        const char* expected;
    } cases[] = {
        {"Main feeder (COM4,1) *", "Main feeder (COM4,1).pmt"},
        {"Main feeder (COM4,1) *?", "Main feeder (COM4,1).pmt"},
        {"Feeder (COM4,7) ?", "Feeder (COM4,7).pmt"},
        {"Dornix VI (Plant,12)", "Dornix VI (Plant,12).pmt"},
        {"No marker", "No marker.pmt"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(DeviceSettingsFileName(QString::fromUtf8(row.caption)), QString::fromUtf8(row.expected)) << row.caption;
    EXPECT_EQ(DeviceSettingsPath("/opt/norvexa/", "Feeder (COM4,7) ?"), "/opt/norvexa/PMT/Feeder (COM4,7).pmt");
}

TEST_F(DeviceSettingsFileTest, ExportProposesTheWindowsFileNameAndTakesThePageEdits)
{
    {
        ScriptedPrompt prompt;
        // The confirmation comes first and the file chooser second; records() keeps that order.
        prompt.answer(Answer::Yes, ExportQuestion).answerSaveFile(path("Main feeder (COM4,1).pmt"));
        ToolsExportDevicePara(&device);
        ASSERT_EQ(prompt.records().size(), 2);
        EXPECT_EQ(prompt.records()[0].caption, "Confirm");
        // Only the end is compared, because the folder proposed depends on what was used before;
        // the second export below can check the full path.
        EXPECT_TRUE(prompt.records()[1].initial.endsWith("Main feeder (COM4,1).pmt"));
        EXPECT_EQ(prompt.records()[1].defaultSuffix, "pmt");
    }
    IniFile written(path("Main feeder (COM4,1).pmt"));
    EXPECT_EQ(written.readString("Fake", "Ratio"), "150");
    // The secret is not stored; its key is written empty.
    EXPECT_TRUE(written.valueExists("Fake", "Password"));
    EXPECT_EQ(written.readString("Fake", "Password"), "");
    {
        // The next export opens in the folder used last.
        ScriptedPrompt prompt;
        // A chooser answered with nullopt counts as cancelled, but the path it proposed is still
        // recorded.
        prompt.answer(Answer::Yes).answerSaveFile(std::nullopt);
        ToolsExportDevicePara(&device);
        EXPECT_EQ(prompt.records()[1].initial, path("Main feeder (COM4,1).pmt"));
    }
}

TEST_F(DeviceSettingsFileTest, ExportStopsOnNoOrCancelAndReportsAFailedWrite)
{
    {
        ScriptedPrompt prompt;
        prompt.answer(Answer::No);
        ToolsExportDevicePara(&device);
        // Without a device the function returns before it asks anything, so no answer is scripted
        // for it.
        ToolsExportDevicePara(nullptr);
    }
    // A plain file standing where a folder is needed makes the write fail regardless of the user's
    // permissions.
    const QString blocker = writeFile("blocker", "x");
    ScriptedPrompt prompt;
    prompt.answer(Answer::Yes).answerSaveFile(blocker + "/sub/a.pmt").answer(Answer::Ok);
    ToolsExportDevicePara(&device);
    EXPECT_EQ(prompt.records().last().caption, "Error");
    // The blocker is still the only file, so the failed export left no partial file next to it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"blocker"});
}

TEST_F(DeviceSettingsFileTest, ImportLoadsTheSeriesSectionAndKeepsTheMetersSecretWhenEmpty)
{
    // The empty password is what an export leaves behind; the ratio shows that the rest of the
    // file was read.
    const QString file = writeFile("a.pmt", "[Fake]\r\nRatio=400\r\nPassword=\r\n");
    ScriptedPrompt prompt;
    prompt.answerOpenFile(file).answer(Answer::Ok, Loaded);
    EXPECT_TRUE(ToolsImportDevicePara(&device));
    EXPECT_EQ(device.ratio, "400");
    EXPECT_EQ(device.password, "4321");
    EXPECT_EQ(prompt.captions(), (QStringList{"Import Device Settings", "Prompt"}));
}

TEST_F(DeviceSettingsFileTest, ImportRefusesFilesItCannotUseAndLeavesTheModelUntouched)
{
    // Each file lacks a usable [Fake] section: another series, nothing at all, zero bytes inside
    // the name, or a misspelt name after a key outside any section. The binary one passes its
    // length because its first byte is zero and would otherwise end the literal.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"other series.pmt", "[Dornix]\r\nRatio=400\r\n"},
        {"empty.pmt", ""},
        {"binary.pmt", QByteArray("\x00\x01\xff[Fake\x00]\r\n", 10)},
        {"mangled.pmt", "Ratio=400\r\n[Fak e]\r\n"},
    };
    for (const auto& row : cases) {
        ScriptedPrompt prompt;
        prompt.answerOpenFile(writeFile(row.name, row.bytes)).answer(Answer::Ok);
        EXPECT_FALSE(ToolsImportDevicePara(&device)) << row.name;
        EXPECT_EQ(prompt.captions().last(), "Error") << row.name;
        // The device is shared by all rounds, so a single value taken from a refused file would
        // show here and in the rounds after it.
        EXPECT_EQ(device.ratio, "100") << row.name;
    }
    ScriptedPrompt prompt;
    prompt.answerOpenFile(path("missing.pmt")).answer(Answer::Ok);
    EXPECT_FALSE(ToolsImportDevicePara(&device));
    // A file that cannot be opened has its own message, distinct from one that opens but does not
    // fit.
    EXPECT_TRUE(prompt.texts().last().startsWith("Cannot open the file"));
}

// The steps run in a fixed order: password, file chooser, import, question, send. Each block stops
// the chain one step later than the one before, and only the last gets through to sending.
TEST_F(DeviceSettingsFileTest, ImportAndUpdateSendsOnlyAfterThePasswordAndASuccessfulImport)
{
    const QString good = writeFile("good.pmt", "[Fake]\r\nRatio=400\r\n");
    const QString other = writeFile("other.pmt", "[Dornix]\r\nRatio=400\r\n");
    {
        device.passwordAccepted = false;
        ScriptedPrompt prompt; // refused at the write gate: no chooser at all
        ToolsDeviceAllPara(&device);
        device.passwordAccepted = true;
    }
    {
        ScriptedPrompt prompt; // chooser cancelled: nothing asked, nothing sent
        prompt.answerOpenFile(std::nullopt);
        ToolsDeviceAllPara(&device);
    }
    {
        ScriptedPrompt prompt; // another series' file: the error, no question
        prompt.answerOpenFile(other).answer(Answer::Ok);
        ToolsDeviceAllPara(&device);
        EXPECT_EQ(prompt.captions().last(), "Error");
    }
    // Covers the three blocks above together: refused password, cancelled chooser and a file of
    // another series.
    EXPECT_EQ(device.sent, 0);
    {
        ScriptedPrompt prompt;
        // Answering No holds back only the sending; the import has already been reported as loaded
        // by then.
        prompt.answerOpenFile(good).answer(Answer::Ok, Loaded).answer(Answer::No, SendQuestion);
        ToolsDeviceAllPara(&device);
    }
    EXPECT_EQ(device.sent, 0);
    {
        ScriptedPrompt prompt;
        prompt.answerOpenFile(good).answer(Answer::Ok, Loaded).answer(Answer::Yes, SendQuestion);
        ToolsDeviceAllPara(&device);
    }
    EXPECT_EQ(device.sent, 1);
}

TEST_F(DeviceSettingsFileTest, CloseWritesEachWindowsFileWithoutPageEditsAndRestoreReadsIt)
{
    // The folder is passed with its closing slash; the PMT subfolder and the file name are
    // appended to it.
    const QString folder = dir.path() + QLatin1Char('/');
    SaveDeviceSettingsFiles({&device}, folder);
    const QString file = folder + "PMT/Main feeder (COM4,1).pmt";
    ASSERT_TRUE(QFile::exists(file));
    // 100 is the model's value. The page's 150 stays out, because a closing window must not save
    // edits that were never sent.
    EXPECT_EQ(IniFile(file).readString("Fake", "Ratio"), "100");
    EXPECT_EQ(IniFile(file).readString("Fake", "Password"), "");

    FakeDevice restored;
    // Differs from the saved 100, so the check below can only pass if the file was really read.
    restored.ratio = "1";
    EXPECT_TRUE(RestoreDeviceSettingsFile(restored, folder));
    EXPECT_EQ(restored.ratio, "100");
    EXPECT_EQ(restored.password, "4321");

    FakeDevice fresh; // no file of its own: nothing to do
    fresh.caption = "New (COM4,2)";
    // A missing file counts as success, as a device saved for the first time has none yet.
    EXPECT_TRUE(RestoreDeviceSettingsFile(fresh, folder));

    // Works because the save above has already created the PMT folder.
    writeFile("PMT/New (COM4,2).pmt", "[Dornix]\r\n");
    QString error;
    // A file that exists but belongs to another series is a failure, unlike a missing one, and the
    // reason goes into error.
    EXPECT_FALSE(RestoreDeviceSettingsFile(fresh, folder, &error));
    EXPECT_TRUE(error.contains("no settings of this device type"));
}

TEST_F(DeviceSettingsFileTest, AFailedAutomaticSaveIsReportedOnce)
{
    const QString blocker = writeFile("blocker", "x");
    FakeDevice second;
    second.caption = "Second (COM4,2)";
    ScriptedPrompt prompt;
    // One answer for two failing devices: the failures are collected and shown in a single box.
    prompt.answer(Answer::Ok);
    SaveDeviceSettingsFiles({&device, &second}, blocker + "/");
    ASSERT_EQ(prompt.texts().size(), 1);
    // Two line breaks make three lines of text for the two devices.
    EXPECT_EQ(prompt.texts().first().count('\n'), 2);

    // Closed from outside or unattended: the same text goes where it is told, no box.
    QStringList reported;
    SaveDeviceSettingsFiles({&device, &second}, blocker + "/", [&](const QString& text) { reported << text; });
    EXPECT_EQ(reported, QStringList{prompt.texts().first()});
    // Still 1, so with a receiver for the text the second save opened no box.
    EXPECT_EQ(prompt.texts().size(), 1);
}

} // namespace

#include "device/frmDeviceLogic.h"

namespace {

// A series form that keeps one value in a "Series" section.
class SeriesForm : public TFormDeviceLogic {
public:
    SeriesForm() : TFormDeviceLogic(nullptr, 0, {}) { setWindowTitle("Feeder (COM4,7) *"); }
    // Unlike DeviceSettingsHost, this signature has no room for an error text; the adapter has to
    // supply one when the result is false.
    bool ImportSettings(const QString& fileName) override
    {
        return ImportDeviceSettingsFile(fileName, "Series", [this](const IniFile& f) {
            value = f.readString("Series", "Value");
        });
    }
    // Returns nothing, so a caller cannot see from the call whether a file was written. With
    // writable off it silently writes none, which is the case tested at the end.
    void ExportSettings(const QString& fileName, bool) override
    {
        if (writable)
            ExportDeviceSettingsFile(fileName, [this](IniFile& f) { f.writeString("Series", "Value", value); });
    }
    QString value = "1";
    bool writable = true;
};

TEST_F(DeviceSettingsFileTest, AFrameworkWindowServesAsHost)
{
    SeriesForm form;
    // The adapter is built on the form and declared after it, so it is destroyed first.
    DeviceLogicSettingsHost host(form);
    const QString folder = dir.path() + QLatin1Char('/');
    SaveDeviceSettingsFiles({&host}, folder);
    const QString file = folder + "PMT/Feeder (COM4,7).pmt";
    EXPECT_EQ(IniFile(file).readString("Series", "Value"), "1");

    // Changed after the save, so a restore that did nothing would leave 2 here.
    form.value = "2";
    EXPECT_TRUE(RestoreDeviceSettingsFile(host, folder));
    EXPECT_EQ(form.value, "1");

    // The export updates the file in place: what the series does not write stays.
    {
        QFile existing(file);
        // Appending keeps the section just saved and puts a foreign one after it.
        ASSERT_TRUE(existing.open(QIODevice::Append));
        existing.write("[OtherModel]\r\nKept=yes\r\n");
    }
    form.value = "3";
    SaveDeviceSettingsFiles({&host}, folder);
    EXPECT_EQ(IniFile(file).readString("Series", "Value"), "3");
    EXPECT_EQ(IniFile(file).readString("OtherModel", "Kept"), "yes");

    // An export the series could not write is not taken for success, even over an old file.
    form.writable = false;
    ScriptedPrompt prompt;
    prompt.answer(Answer::Ok);
    // The file from the previous save is still there, so its mere existence cannot serve as proof
    // that this export worked.
    SaveDeviceSettingsFiles({&host}, folder);
    EXPECT_EQ(prompt.captions(), QStringList{"Error"});

    QString error;
    writeFile("other.pmt", "[Dornix]\r\n");
    EXPECT_FALSE(host.ImportSettings(path("other.pmt"), &error));
    // The form itself only returned false; the text must therefore come from the adapter.
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
