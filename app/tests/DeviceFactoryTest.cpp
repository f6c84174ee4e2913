/*
 * Checks how device windows are built from settings, how they are restored at start-up and how a
 * window changes its type when the meter reports another model. Tests place settings files in a
 * temporary program folder where needed, build windows through Create, the factory function or the
 * restorer, and compare them with the connection's device list and the MDI area. Two static
 * switches, SeriesRegistration::failCreate and SeriesLogic::onImport, bring about failures; they
 * outlast a test, so SetUp and TearDown both reset them. There is no list of windows to clean up:
 * a test deletes what it has created.
 */
#include "app/frmDevice.h"

#include "app/DeviceSettingsTools.h"
#include "foundation/DeviceSettingsFile.h"
#include "foundation/DeviceTypes.h"
#include "foundation/glbMain.h"
#include "app/tests/DeviceShell.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Icon = UserPrompt::Icon;

// Every test starts with the stand-in series at the classic rows (12 "Dornix", 13 "Dornix+")
// and at the rows of series VI (8..11), two connections and an empty MDI area.
class DeviceFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        savedFolder = ProgramFolder;
        // The folder name ends in a slash, and the settings files are looked for below it in PMT.
        ProgramFolder = folder.path() + QStringLiteral("/");
        com4 = connections.add(QStringLiteral("COM4"));
        net = connections.add(QStringLiteral("Plant LAN"), true);
        SeriesRegistration::failCreate = false;
        SeriesLogic::onImport = nullptr;
    }
    void TearDown() override
    {
        ProgramFolder = savedFolder;
        SeriesLogic::onImport = nullptr;
        SeriesRegistration::failCreate = false;
    }

    // A null result passes through the cast unchanged, and tests rely on that for refused
    // settings. No error string is handed over, so a window that cannot be built is reported by a
    // prompt.
    static SeriesLogic* Create(const DeviceSettings& settings, bool restore = false)
    {
        return static_cast<SeriesLogic*>(TFormDevice::CreateDeviceOfType(settings, restore));
    }
    static SeriesLogic* Create(const QString& conn, int type, int address, const QString& description)
    {
        return Create(NewDevice(conn, type, address, description));
    }

    // The name has to be the caption the window will get plus ".pmt", for example "Feeder
    // (COM4,7).pmt", because the restore finds the file by it. A failed ASSERT leaves this helper
    // only; the calling test runs on.
    void WriteSettingsFile(const QString& name)
    {
        QDir(folder.path()).mkpath(QStringLiteral("PMT"));
        QFile f(folder.path() + QStringLiteral("/PMT/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Dornix]\nAddress=7\n");
    }

    QTemporaryDir folder;
    QString savedFolder;
    MdiShell shell;
    TestConnections connections;
    SeriesRegistration classic{12};
    // The second argument is the number of log items: windows of this series carry ten flags,
    // those of the classic series above five.
    SeriesRegistration vi{8, 10};
    TFormPModbus* com4 = nullptr;
    TFormPModbus* net = nullptr;
};

TEST_F(DeviceFactory, CreatesAWindowOfTheTypeOnItsConnection)
{
    // Interval, days and column flag differ from what a newly added device gets (15, 1 and 1), so
    // a field that was not copied would show up.
    DeviceSettings log = NewDevice("COM4", 13, 7, "Feeder");
    log.MonEnabled = true;
    log.MonIntervalMin = 5;
    log.MonUnitIsSec = true;
    log.LogFileDurationFlag = true;
    log.MonDays = 7;
    log.LogFileFormat = 2;
    log.LogColumnName = 0;
    log.LogFileName = QStringLiteral("feeder");
    log.LogFilePath = QStringLiteral("/var/log/meters/");
    SeriesLogic* device = Create(log);
    ASSERT_NE(device, nullptr);

    // The model is the type index less the base of its series: 13 - 12 = 1. Until the meter
    // answers, the reported model equals it.
    EXPECT_EQ(device->ModelIndex, 1);
    EXPECT_EQ(device->ReportedModelIndex, 1);
    EXPECT_EQ(device->DeviceTypeIndex, 13);
    EXPECT_EQ(device->DeviceTypeName, "Dornix+");
    EXPECT_EQ(device->DeviceAddress, 7);
    EXPECT_EQ(device->Description, "Feeder");
    EXPECT_EQ(device->Connection, com4);
    EXPECT_EQ(com4->DeviceList, QList<TFormDeviceLogic*>{device});
    EXPECT_TRUE(device->MonEnabled);
    EXPECT_EQ(device->MonIntervalMin, 5);
    EXPECT_TRUE(device->MonUnitIsSec);
    EXPECT_TRUE(device->LogFileDurationFlag);
    EXPECT_EQ(device->MonDays, 7);
    EXPECT_EQ(device->LogFileFormat, 2);
    EXPECT_EQ(device->LogColumnName, 0);
    EXPECT_EQ(device->LogFileName, "feeder");
    // The slash at the end of the path given above is dropped.
    EXPECT_EQ(device->LogFilePath, "/var/log/meters");
    // The asterisk marks a window with monitoring enabled; the same device without it is titled
    // "Feeder (COM4,7)".
    EXPECT_EQ(device->windowTitle(), "Feeder (COM4,7) *");
    EXPECT_NE(device->UIFrame, nullptr);
    EXPECT_EQ(shell.DeviceWindows(), QList<QWidget*>{device});
    EXPECT_TRUE(device->parentWidget()->isMaximized());
    EXPECT_TRUE(device->imported.isEmpty());       // not a restore
    EXPECT_TRUE(device->settingsAddress.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // hourglass gone again
    delete device;
}

TEST_F(DeviceFactory, CreatesNothingForUnknownConnectionsAndTypes)
{
    ScriptedPrompt prompt;  // and says nothing about it
    // Type indices run from 0 to 17, so 18 is the first one past the end, and 256 is the first
    // address that does not fit in a byte.
    const struct {
        const char* conn;
        int type;
        int address;
    } cases[] = {
        {"COM5", 12, 1},  // stale connection name
        {"com4", 12, 1},  // names compare exactly
        {"COM4", 18, 1},
        {"COM4", -1, 1},
        {"COM4", 12, 256},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Create(c.conn, c.type, c.address, "x"), nullptr)
            << c.conn << " " << c.type;
    }
    EXPECT_TRUE(com4->DeviceList.isEmpty());
    EXPECT_TRUE(shell.DeviceWindows().isEmpty());
}

TEST_F(DeviceFactory, RestoreImportsTheDeviceFileAndSetsTheModelAddress)
{
    WriteSettingsFile(QStringLiteral("Feeder (COM4,7).pmt"));
    DeviceSettings restored = NewDevice("COM4", 13, 7, "Feeder");
    // Three tokens for a series with five log items: the two without a token come out false.
    restored.MonItems = QStringLiteral("1,0,1");
    SeriesLogic* device = Create(restored, true);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->windowTitle(), "Feeder (COM4,7)");
    EXPECT_EQ(device->imported, QStringList{folder.path() + "/PMT/Feeder (COM4,7).pmt"});
    // A restore hands the address to the model as text. A window created without restore leaves it
    // empty, as the first test checks.
    EXPECT_EQ(device->settingsAddress, "7");
    EXPECT_EQ(device->logItems, (QList<bool>{true, false, true, false, false}));

    // No file: nothing imported, the address still reaches the model.
    SeriesLogic* other = Create(NewDevice("COM4", 12, 8, "Spare"), true);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->imported.isEmpty());
    EXPECT_EQ(other->settingsAddress, "8");
    EXPECT_TRUE(other->logItems.isEmpty());  // empty MonItems: the series' own flags stay
    delete device;
    delete other;
}

TEST_F(DeviceFactory, LogItemTokensFollowTheSeriesOrder)
{
    // Only "1" and "true" in any case count as set; "yes", "2" and an empty token are false. An
    // empty token still takes its place, so the last 1 of the second row lands on the seventh
    // flag. Tokens beyond the ten items are ignored, and blanks around a token don't matter.
    const struct {
        const char* items;
        QList<bool> flags;
    } cases[] = {
        {"1,0,1", {true, false, true, false, false, false, false, false, false, false}},
        {"True,false,TRUE,yes,2,,1", {true, false, true, false, false, false, true, false, false, false}},
        {"1,1,1,1,1,1,1,1,1,1,1,1", {true, true, true, true, true, true, true, true, true, true}},
        {" 1 ,0", {true, false, false, false, false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        // Type 9 belongs to the series with ten log items, which is why each row lists ten flags.
        DeviceSettings settings = NewDevice("COM4", 9, 3, "VI");
        settings.MonItems = c.items;
        SeriesLogic* device = Create(settings);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->logItems, c.flags) << c.items;
        delete device;
    }
}

TEST_F(DeviceFactory, ABrokenSettingsFileKeepsItsWindowAtStartUp)
{
    WriteSettingsFile(QStringLiteral("Broken (COM4,1).pmt"));
    WriteSettingsFile(QStringLiteral("Fine (COM4,2).pmt"));
    // Throws for one device only, so the test can show that the windows before and after it in the
    // restore are not affected.
    SeriesLogic::onImport = [](SeriesLogic* d) {
        if (d->Description == "Broken")
            throw ConversionError(QStringLiteral("'x' is not a valid floating point value"));
    };
    ProgramSettings settings;
    DeviceSettings broken = NewDevice("COM4", 13, 1, "Broken");
    broken.MonEnabled = true;
    broken.LogFileName = QStringLiteral("broken-log");
    // The sections are restored from the last to the first, so the device list reads After,
    // Broken, Fine.
    settings.Devices = {NewDevice("COM4", 12, 2, "Fine"), broken, NewDevice("COM4", 12, 3, "After")};
    ScriptedPrompt prompt;  // nothing is asked while the windows are restored
    DeviceFactoryRestorer restorer;
    // The broken device counts as restored, because its window exists even though its file could
    // not be read.
    EXPECT_EQ(settings.restoreDevices(restorer), 3);

    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_TRUE(settings.UnrestoredDevices.isEmpty());
    ASSERT_EQ(com4->DeviceList.size(), 3);
    EXPECT_EQ(com4->DeviceList[0]->Description, "After");  // the highest index comes first
    // The window of the broken file comes back with the settings of its section.
    TFormDeviceLogic* kept = com4->DeviceList[1];
    EXPECT_EQ(kept->Description, "Broken");
    EXPECT_TRUE(kept->MonEnabled);
    EXPECT_EQ(kept->LogFileName, "broken-log");
    EXPECT_EQ(TFormDevice::SettingsFileRefusal(kept),
              "the device settings file 'Broken (COM4,1).pmt' could not be read: "
              "'x' is not a valid floating point value");
    // "Fine" went through the same import after the failure and carries no refusal.
    EXPECT_EQ(TFormDevice::SettingsFileRefusal(com4->DeviceList[2]), QString());
    EXPECT_EQ(static_cast<SeriesLogic*>(com4->DeviceList[2])->imported.size(), 1);
    EXPECT_EQ(shell.DeviceWindows().size(), 3);
    // Works on a copy, since a window being deleted may take itself out of the list while the loop
    // runs.
    qDeleteAll(QList<TFormDeviceLogic*>(com4->DeviceList));
}

TEST_F(DeviceFactory, RestoreOutcomes)
{
    using Outcome = DeviceRestoreResult::Outcome;
    // Where the factory just returns null, the restorer also names the reason. Address 0 is
    // restored although the dialog would refuse it, so the section is not lost.
    const struct {
        DeviceSettings section;
        Outcome outcome;
        const char* error;
    } cases[] = {
        {NewDevice("COM4", 12, 1, "A"), Outcome::Restored, ""},
        {NewDevice("COM9", 12, 1, "A"), Outcome::Failed, "no connection is named 'COM9'"},
        {NewDevice("", 12, 1, "A"), Outcome::Failed, "the section names no connection"},
        {NewDevice("COM4", 18, 1, "A"), Outcome::Failed, "the device type index 18 is unknown"},
        {NewDevice("COM4", 16, 1, "A"), Outcome::Failed, "the device type 'Selvar 683' is not available"},
        {NewDevice("COM4", 12, 300, "A"), Outcome::Failed, "invalid device address 300"},
        {NewDevice("COM4", 12, 0, "A"), Outcome::Restored, ""},  // kept as read, not polled
    };
    // A series that offers no window makes its types unavailable.
    DeviceSeries withheld;
    // Type 16 has a name but now no window, whereas 18 has no name at all, hence the two different
    // messages.
    withheld.Base = 16;
    ScopedDeviceSeries unavailable(withheld);
    DeviceFactoryRestorer restorer;
    for (const auto& c : cases) {
        const DeviceRestoreResult r = restorer.RestoreDevice(c.section);
        EXPECT_EQ(r.outcome, c.outcome) << c.section.PortID.toStdString() << " " << c.section.DevTypeIndex;
        EXPECT_EQ(r.error, c.error);
    }
    qDeleteAll(QList<TFormDeviceLogic*>(com4->DeviceList));
}

TEST_F(DeviceFactory, AnUnreadableSettingsFileKeepsTheWindowUntilTheUserLoadsOrSaves)
{
    WriteSettingsFile(QStringLiteral("Odd (COM4,4).pmt"));
    // The import reports failure by its result and throws nothing, so the refusal text below ends
    // without a reason, unlike the one for the broken file.
    SeriesLogic::onImport = [](SeriesLogic* d) { d->importResult = false; };
    QString error;
    TFormDeviceLogic* device = TFormDevice::CreateDeviceOfType(NewDevice("COM4", 12, 4, "Odd"), true, &error);
    ASSERT_NE(device, nullptr);
    // An unreadable file is no failure of the creation: the window is there, and the problem is
    // kept as a mark on it.
    EXPECT_EQ(error, QString());
    EXPECT_EQ(com4->DeviceList, QList<TFormDeviceLogic*>{device});
    EXPECT_EQ(TFormDevice::SettingsFileRefusal(device), "the device settings file 'Odd (COM4,4).pmt' could not be read");

    // A file the user imports lifts the mark.
    DeviceLogicSettingsHost host(*device);
    // Both causes of failure are taken away first, so importing the same file now succeeds.
    SeriesLogic::onImport = nullptr;
    static_cast<SeriesLogic*>(device)->importResult = true;
    EXPECT_TRUE(host.ImportSettings(folder.path() + QStringLiteral("/PMT/Odd (COM4,4).pmt"), nullptr));
    EXPECT_EQ(TFormDevice::SettingsFileRefusal(device), QString());
    delete device;
    EXPECT_EQ(TFormDevice::SettingsFileRefusal(device), QString());
}

TEST_F(DeviceFactory, AWindowThatCannotBeBuiltLeavesNothingBehind)
{
    ScriptedPrompt prompt;
    // No text is given here; the message is checked further down from the record.
    prompt.answer(UserPrompt::Answer::Ok);
    SeriesRegistration::failCreate = true;
    EXPECT_EQ(Create("COM4", 12, 4, "Pump"), nullptr);
    // The switch applies to each creation until it is reset, so the next window would fail too.
    SeriesRegistration::failCreate = false;
    SeriesLogic* next = Create("COM4", 12, 5, "Fan");

    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].caption, "Error");
    EXPECT_EQ(prompt.records()[0].text, "The device window 'Pump (COM4,4)' could not be created: frame constructor failed");
    // The failed window was bound for the same connection, so finding only the second one here and
    // in the MDI area shows that nothing of the first is left.
    EXPECT_EQ(com4->DeviceList, QList<TFormDeviceLogic*>{next});
    EXPECT_EQ(shell.DeviceWindows(), QList<QWidget*>{next});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    delete next;
}

// --- adopting the reported model ------------------------------------------------------------

TEST_F(DeviceFactory, AMeterOfAnotherModelRebuildsTheWindowAsThatType)
{
    SeriesLogic* device = Create("COM4", 8, 3, "Dornix VI");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->windowTitle(), "Dornix VI (COM4,3)");
    // A QPointer turns null when its object is destroyed. That proves the old frame is gone, which
    // the device's own pointer can't show because it holds the new frame by then.
    QPointer<TFormDeviceUI> oldFrame = device->UIFrame;
    ASSERT_FALSE(oldFrame.isNull());

    // The series decoder saw model 2 in the identity block; the base's F03Response adopts it.
    device->ReportedModelIndex = 2;
    // Zeros will do as register contents, because the reported model was set by hand above.
    device->F03Response(0xF000, QList<uint16_t>(9, 0));
    EXPECT_TRUE(oldFrame.isNull());
    // Base 8 plus reported model 2 gives type 10.
    EXPECT_EQ(device->DeviceTypeIndex, 10);
    EXPECT_EQ(device->DeviceTypeName, "Dornix VIT");
    EXPECT_EQ(device->ModelIndex, 2);
    // The description was still the old type name, so it follows the type.
    EXPECT_EQ(device->Description, "Dornix VIT");
    EXPECT_NE(device->UIFrame, nullptr);  // built again, for the new model
    EXPECT_TRUE(device->CaptionRefreshPending);
    EXPECT_EQ(device->windowTitle(), "Dornix VI (COM4,3)");  // changes after the query
    // Carries out the caption refresh that was left pending while the reply was handled.
    device->AfterResponse();
    EXPECT_EQ(device->windowTitle(), "Dornix VIT (COM4,3)");

    // The next reply of the same model changes nothing.
    QPointer<TFormDeviceUI> frame = device->UIFrame;
    device->F03Response(0xF000, QList<uint16_t>(9, 0));
    // The reported model now equals the current one, so the very same frame has to remain and not
    // an equal new one.
    EXPECT_EQ(device->UIFrame, frame.data());
    delete device;
}

TEST_F(DeviceFactory, AnEditedDescriptionStaysWhenTheTypeFollowsTheMeter)
{
    SeriesLogic* device = Create("COM4", 12, 2, "Boiler house");
    device->ReportedModelIndex = 1;
    device->F03Response(0x0510, QList<uint16_t>(9, 0));
    EXPECT_EQ(device->DeviceTypeName, "Dornix+");
    // The text is not the old type name, so it is taken as the user's own. The caption then has
    // nothing new to show, and no refresh is pending.
    EXPECT_EQ(device->Description, "Boiler house");
    EXPECT_FALSE(device->CaptionRefreshPending);
    delete device;
}

TEST_F(DeviceFactory, AdoptedDescriptionOfTheSeriesWins)
{
    // Uses the same base and item count as the fixture's classic series and adds only the
    // description hook, which stays in force until the end of this test.
    DeviceSeries series = SeriesRegistration::Make(12, 5);
    series.AdoptedDescription = [](const TFormDeviceLogic*) { return QStringLiteral("Dornix (no harmonics)"); };
    ScopedDeviceSeries scoped(series);
    SeriesLogic* device = Create("COM4", 12, 2, "Dornix");
    TFormDevice::AdoptReportedModel(device, 1);
    EXPECT_EQ(device->DeviceTypeName, "Dornix+");
    // The plain rule would have turned "Dornix" into "Dornix+"; the text from the hook goes before
    // it.
    EXPECT_EQ(device->Description, "Dornix (no harmonics)");
    delete device;
}

TEST_F(DeviceFactory, AnUnknownModelLeavesTheWindowWithoutFrame)
{
    SeriesLogic* device = Create("COM4", 12, 2, "Dornix");
    // The classic series has models 0 and 1. Model 2 would lead to type 14, which is already Falko
    // 360, and -1 lies below the first model.
    for (int model : {2, -1}) {
        // The pass before took the frame away, so it is built again; otherwise the second check
        // would hold without proving anything.
        device->ShowDeviceUI();
        TFormDevice::AdoptReportedModel(device, model);
        EXPECT_EQ(device->UIFrame, nullptr) << model;
        EXPECT_EQ(device->DeviceTypeIndex, 12);
        EXPECT_EQ(device->ModelIndex, 0);
        EXPECT_EQ(device->Description, "Dornix");
    }
    delete device;
}

TEST_F(DeviceFactory, AMinimizedWindowAdoptsTheModelWithoutAFrame)
{
    // The window limit minimized the window and freed its frame; identification changes its type
    // but makes no frame until the window is used again.
    SeriesLogic* device = Create("COM4", 12, 2, "Dornix");
    // The device sits inside an MDI subwindow, and it is the subwindow that is minimized or
    // restored.
    auto* sub = qobject_cast<QMdiSubWindow*>(device->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showMinimized();
    device->FreeDeviceUI();
    TFormDevice::AdoptReportedModel(device, 1);
    EXPECT_EQ(device->DeviceTypeName, "Dornix+");
    EXPECT_EQ(device->UIFrame, nullptr);

    sub->showNormal();
    // The type already matches from the first call, so this one only supplies the missing frame
    // now that the window is no longer minimized.
    TFormDevice::AdoptReportedModel(device, 1);
    EXPECT_NE(device->UIFrame, nullptr);
    delete device;
}

TEST_F(DeviceFactory, AWindowOfAnotherClassIsLeftAlone)
{
    StubLogic plain(QStringLiteral("Dornix"), 1);  // a logic class the series does not know
    // Set by hand to look like a classic device, so that the class of the window is the only thing
    // that differs.
    plain.DeviceTypeIndex = 12;
    plain.DeviceTypeName = "Dornix";
    TFormDeviceUI* frame = plain.UIFrame;
    TFormDevice::AdoptReportedModel(&plain, 1);
    // A null window has to be accepted too and simply does nothing.
    TFormDevice::AdoptReportedModel(nullptr, 1);
    EXPECT_EQ(plain.UIFrame, frame);
    EXPECT_EQ(plain.DeviceTypeIndex, 12);
}

} // namespace
