// The Tools commands on device-settings files over real series windows: what the user sees of
// an import the window refuses, and the export of the settings page shown.
#include "app/DeviceSettingsTools.h"
#include "foundation/IniFile.h"
#include "series/dornix_z/tests/DornixZTestSupport.h"
#include "series/selvar680/tests/Selvar680TestSupport.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class DornixZToolsCommands : public DornixZFixture {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(DornixZToolsCommands, AnImportTheWindowRefusesIsReportedAndNoSuccess)
{
    const QString other = Path("falko.pmt");
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Falko 380]\r\nPT1=1\r\n");
    file.close();
    const QString before = form->Settings.Text("CT1");
    DeviceLogicSettingsHost host(*form);
    prompt.answerOpenFile(other).answer(UserPrompt::Answer::Ok,
                                        QStringLiteral("Cannot load the device settings from '%1': the file cannot be "
                                                       "read or holds no settings of this device type and model. The "
                                                       "device's settings are unchanged.")
                                            .arg(other));
    EXPECT_FALSE(ToolsImportDevicePara(&host));
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
    EXPECT_EQ(form->Settings.Text("CT1"), before);
}

TEST_F(DornixZToolsCommands, TheExportTakesTheSettingsPageShownWhenAsked)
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

class Selvar680ToolsCommands : public ::testing::Test {
protected:
    using F = TFormSelvar680Form;
    void SetUp() override { Make(1); }

    void Make(int model)
    {
        form = std::make_unique<F>(nullptr, model, SvRecordingFrameClass());
        form->FormCreate();
    }

    SvShell shell;
    ScriptedPrompt prompt;
    PinnedLocale locale;
    std::unique_ptr<F> form;
};

// A data-log list a 687 filed ("Watt Total", "VAR Total", "VA Total") in a 683, which logs only
// the watts: "Import Device Settings" keeps the list as filed, and its writer refuses the log
// naming the two entries the 683 cannot log, writing nothing of it (never the watts alone); the
// other logs go. ("Import and Update" over whole meters: the imported-lists property.)
TEST_F(Selvar680ToolsCommands, AnImportedListOfTheOtherModelIsRefusedNamingWhatThisOneCannotLog)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("687.pmt"));
    const QString filed = QStringLiteral("201A: R1> Watt Total (Incoming);201C: R1> VAR Total (Incoming);"
                                         "201E: R1> VA Total (Incoming);");
    for (TDataLogSettings& log : form->DataLogSettings) {
        log.Registers = QStringLiteral("0");
        log.Sectors = QStringLiteral("5");
        log.Interval = QStringLiteral("15");
        log.LoggingMode = 0;
    }
    form->DataLogSettings[0].RegisterListText = filed;
    form->DataLogSettings[0].Registers = QStringLiteral("6");
    form->ExportSettings(file, false);

    Make(0);
    DeviceLogicSettingsHost host(*form);
    prompt.answerOpenFile(file).answer(UserPrompt::Answer::Ok, QStringLiteral("Load the device settings successfully."));
    ASSERT_TRUE(ToolsImportDevicePara(&host));
    EXPECT_EQ(form->DataLogSettings[0].RegisterListText, filed);
    EXPECT_TRUE(form->PageQueue.isEmpty());

    const QString refusal =
        QStringLiteral("The value of Registers is wrong. Please click the [Clear All] button, and try again.\n"
                       "Data Log 1 holds entries this meter cannot log; remove them, and try again:\n"
                       "201C: R1> VAR Total (Incoming)\n201E: R1> VA Total (Incoming)");
    // The log writers Send All runs after the import (and each page's Update Device).
    prompt.answer(UserPrompt::Answer::Ok, refusal);
    form->SendDataLog1Settings();
    form->SendDataLog2Settings();
    form->SendDataLog3Settings();
    const auto written = [&](const char* block) {
        return std::any_of(form->PageQueue.begin(), form->PageQueue.end(),
                           [&](const QString& r) { return r.startsWith(QLatin1String("01,10,") + QLatin1String(block)); });
    };
    for (const char* block : {"13,00", "13,02", "13,B2"})
        EXPECT_FALSE(written(block)) << block << " in " << Brief(form->PageQueue).toStdString();
    for (const char* block : {"13,C0", "13,C2", "14,80", "14,82"})
        EXPECT_TRUE(written(block)) << block << " in " << Brief(form->PageQueue).toStdString();
}

} // namespace
