#include "foundation/DeviceTypes.h"
#include "foundation/IniFile.h"
#include "foundation/glbMain.h"
#include "app/frmDevice.h"
#include "app/frmDeviceManager.h"
#include "app/frmMain.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/shell/MainWindowFirstShow.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The main window's own wiring: it restores its device windows through the factory
// (with the classic series built in) and opens the device dialog and the Device Manager.
class DeviceCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        savedFolder = ProgramFolder;
        ProgramFolder = folder.path() + QLatin1Char('/');
        QFile file(ProgramFolder + QStringLiteral("Tivora.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Comm]\nComCount=1\n[Port_0]\nName=COM4\nType=0\nPortNum=4\n"
                   "[Monitoring]\nMonCount=2\n"
                   "[Meter_0]\nPortID=COM4\nDevTypeIndex=13\nDevTypeName=Dornix+\nDevAddr=7\nDevMemo=Feeder\n"
                   "MonEnabled=0\n"
                   "[Meter_1]\nPortID=COM4\nDevTypeIndex=5\nDevTypeName=Dornix-SN\nDevAddr=3\nDevMemo=Later\n"
                   "MonEnabled=0\n");
    }
    void TearDown() override
    {
        window.reset();
        for (TFormPModbus* connection : std::as_const(ConnectionList))
            connection->RemoveAllDevices();
        ConnectionList.clear();
        ProgramFolder = savedFolder;
    }

    TFormTivora& Show()
    {
        window = std::make_unique<TFormTivora>();
        window->resize(1000, 700);
        window->ShowModal = [this](QDialog& dialog) {
            dialog.show();  // as exec() does, without its loop
            shown.append(dialog.windowTitle());
            const int result = onModal ? onModal(dialog) : int(QDialog::Rejected);
            dialog.hide();
            return result;
        };
        window->show();
        StopFirstShow(*window);
        return *window;
    }

    QTemporaryDir folder;
    QString savedFolder;
    // The second meter's series stands in for one not built: registered without a creator.
    ScopedDeviceSeries unbuiltSeries{[] {
        DeviceSeries series;
        series.Base = 4;
        return series;
    }()};
    ScriptedPrompt prompt;
    std::unique_ptr<TFormTivora> window;
    QStringList shown;
    std::function<int(QDialog&)> onModal;
};

TEST_F(DeviceCommands, RestoreAddDeviceAndDeviceManagerRunThroughTheMainWindow)
{
    // Series N is not built: its section is reported and kept; the classic window comes back.
    prompt.answer(UserPrompt::Answer::Ok);
    TFormTivora& w = Show();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records()[0].text.contains("'Later (COM4,3)': the device type 'Dornix-SN' is not available"))
        << prompt.records()[0].text.toStdString();
    ASSERT_EQ(w.DeviceWindows().size(), 1);
    auto* feeder = qobject_cast<TFormDeviceLogic*>(w.DeviceWindows()[0]);
    ASSERT_NE(feeder, nullptr);
    EXPECT_EQ(feeder->windowTitle(), "Feeder (COM4,7)");
    EXPECT_EQ(feeder->DeviceTypeIndex, 13);
    EXPECT_EQ(feeder->ModelIndex, 1);
    EXPECT_EQ(w.Settings.UnrestoredDevices.size(), 1);

    onModal = [](QDialog& dialog) {
        auto& d = static_cast<TFormDevice&>(dialog);
        EXPECT_EQ(d.EditDevAddr->text(), "8");  // after the active serial device
        EXPECT_EQ(d.EditMemo->text(), "Dornix+");
        return int(QDialog::Rejected);
    };
    w.Hooks.AddDevice();

    onModal = [feeder](QDialog& dialog) {
        auto& m = static_cast<TFormDeviceManager&>(dialog);
        EXPECT_EQ(m.ListViewMeters->topLevelItemCount(), 1);
        EXPECT_EQ(m.SelectedDevice(), feeder);
        feeder->LinkState = lsFailure;
        EXPECT_EQ(m.LabelCommFailNum->text(), "0");
        TFormTivora* main = qobject_cast<TFormTivora*>(m.parentWidget());
        main->UpdateFailureStatus();  // as the connections do after every query
        EXPECT_EQ(m.LabelCommFailNum->text(), "1");
        return int(QDialog::Rejected);
    };
    w.Hooks.DeviceManager();

    onModal = [](QDialog& dialog) {
        EXPECT_EQ(static_cast<TFormDevice&>(dialog).EditDevAddr->text(), "7");
        return int(QDialog::Rejected);
    };
    w.Hooks.DeviceProperties(feeder);
    EXPECT_EQ(shown, (QStringList{"Add Device", "Device Manager", "Device Properties"}));
}

// Sections the restore cannot bring back, one for each way a file gets so: a damaged key of a
// connection section (its name lost), a ComCount one short, a type index this build does not
// know. Each device is named in the report; after a close every section is in the file as it
// stood, and the connection section beyond the count with the device that names it.
TEST_F(DeviceCommands, SectionsTheRestoreDropsAreNamedAndWrittenBackAtClose)
{
    const QString meters[] = {
        QStringLiteral("[Meter_0]\nPortID=COM4\nDevTypeIndex=13\nDevTypeName=Dornix+\nDevAddr=7\nDevMemo=Feeder\n"
                       "MonEnabled=0\n"),
        QStringLiteral("[Meter_1]\nPortID=Line 2\nDevTypeIndex=13\nDevTypeName=Dornix+\nDevAddr=8\nDevMemo=Renamed\n"
                       "MonItems=1,1,0,0,1\nLogFilePath=/srv/renamed\n"),
        QStringLiteral("[Meter_2]\nPortID=Line 3\nDevTypeIndex=13\nDevTypeName=Dornix+\nDevAddr=9\nDevMemo=Counted\n"
                       "MonIntervalMin=5\n"),
        QStringLiteral("[Meter_3]\nPortID=COM4\nDevTypeIndex=42\nDevTypeName=Newer\nDevAddr=10\nDevMemo=Unknown\n"
                       "LogFileFormat=2\n"),
    };
    const QString line3 = QStringLiteral("[Port_2]\nName=Line 3\nType=1\nHost=10.1.1.3\nPort=502\nQueryInterval=300\n");
    {
        QFile file(ProgramFolder + QStringLiteral("Tivora.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("[Comm]\nComCount=2\n[Port_0]\nName=COM4\nType=0\nPortNum=4\n"
                    "[Port_1]\nNme=Line 2\nType=0\nPortNum=5\n" + line3 + "[Monitoring]\nMonCount=4\n"
                    + meters[0] + meters[1] + meters[2] + meters[3])
                       .toUtf8());
    }
    const auto writtenSection = [](const IniFile& file, const QString& name) {
        QList<std::pair<QString, QString>> keys;
        for (const QString& key : file.keyNames(name))
            keys.append({key, file.readString(name, key)});
        return keys;
    };
    const auto sectionOf = [&writtenSection](const QString& text) {
        IniFile file;
        file.setText(text);
        return writtenSection(file, file.sectionNames().value(0));
    };

    prompt.answer(UserPrompt::Answer::Ok);
    TFormTivora& w = Show();
    ASSERT_EQ(prompt.records().size(), 1);
    const QString report = prompt.records()[0].text;
    EXPECT_TRUE(report.startsWith("These devices could not be restored and are kept in the settings file:"));
    for (const char* named : {"'Renamed (Line 2,8)': no connection is named 'Line 2'",
                              "'Counted (Line 3,9)': no connection is named 'Line 3' (its connection section "
                              "'Port_2' lies beyond ComCount)",
                              "'Unknown (COM4,10)': the device type index 42 is unknown"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(named))) << named << "\n" << report.toStdString();
    ASSERT_EQ(w.DeviceWindows().size(), 1);

    prompt.answer(UserPrompt::Answer::No);  // the close is asked and refused; the file is written
    EXPECT_FALSE(w.FormCloseQuery());
    const IniFile written(ProgramFolder + QStringLiteral("Tivora.ini"));
    EXPECT_EQ(written.readInteger("Comm", "ComCount", -1), 2);
    EXPECT_EQ(writtenSection(written, QStringLiteral("Port_2")), sectionOf(line3));
    EXPECT_EQ(written.readInteger("Monitoring", "MonCount", -1), 3) << "the window with logging off is not saved";
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(writtenSection(written, QStringLiteral("Meter_%1").arg(i - 1)), sectionOf(meters[i])) << i;
}

} // namespace
