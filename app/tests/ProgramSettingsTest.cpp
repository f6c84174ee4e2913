/*
 * Checks how program settings travel between an ini file and the ProgramSettings struct, and how
 * the serial port table numbers devices. Most read and write tests work on an in-memory IniFile,
 * while the folder-based ones go through the global SettingsFile, which LoadSettingsFile must set
 * up before it is dereferenced. The path there is load, read, optional restoring of device
 * windows, write with the list of open windows, then a save that happens only if the text changed.
 * Devices that fail to restore are remembered in the settings object, so the same object has to be
 * used for restoring and for the following write.
 */
#include "foundation/IniFile.h"
#include "foundation/ProgramSettings.h"
#include "foundation/glbMain.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// Gives each test its own temporary folder as the program folder. The helpers are const, yet
// start() and close() act on the global SettingsFile, so a test must call start() before close().
class ProgramFolderTest : public ::testing::Test {
protected:
    // The trailing slash is part of the contract: the folder is handed as it is to
    // SettingsFilePath and LoadSettingsFile.
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    QString iniPath() const { return SettingsFilePath(folder()); }
    // Must run before start(), which is what loads the file. The ASSERT inside leaves only this
    // helper, not the calling test, and it is why the helper returns void.
    void writeIni(const QByteArray& bytes) const
    {
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // An unreadable or absent file and an empty one both give an empty array, so compare the
    // result only where the file is known to exist.
    QByteArray iniBytes() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Identifies the file on disk rather than its content. A save that puts a new file in place
    // changes the inode even when the bytes are the same, which a comparison of bytes would miss.
    // The result is 0 when stat fails.
    ino_t iniInode() const
    {
        struct stat info {};
        return ::stat(QFile::encodeName(iniPath()).constData(), &info) == 0 ? info.st_ino : 0;
    }
    // Start-up and close as the main window does them.
    ProgramSettings start() const
    {
        // Loading again replaces what SettingsFile held before, so calling start() a second time
        // in a test stands for the next run of the program.
        LoadSettingsFile(folder());
        ProgramSettings settings;
        settings.read(*SettingsFile);
        return settings;
    }
    // The devices written come from the windows argument, not from settings.Devices, so leaving it
    // out means closing with no device window open. The result is true also when nothing had to be
    // saved.
    bool close(const ProgramSettings& settings, const QList<DeviceSettings>& windows = {}) const
    {
        settings.write(*SettingsFile, windows);
        return SaveSettingsFileIfChanged();
    }
    // The folder and its content are removed with the fixture, and gtest builds a new fixture for
    // each test, so no settings file carries over.
    QTemporaryDir dir;
};

// Parses the text and reads the settings without touching the disk or the global SettingsFile, so
// tests using it need no fixture.
ProgramSettings readText(const QString& text)
{
    IniFile file;
    file.setText(text);
    ProgramSettings settings;
    settings.read(file);
    return settings;
}

TEST_F(ProgramFolderTest, AbsentFileGivesEveryDefaultAndTheFirstCloseWritesCountsAndLists)
{
    // Reading must not create the file; the check for its absence just before the close relies on
    // that.
    const ProgramSettings settings = start();
    EXPECT_FALSE(settings.DeviceAllSaved);
    EXPECT_FALSE(settings.NoWindowRefresh);
    EXPECT_TRUE(settings.MultiwindowRefresh);
    EXPECT_EQ(settings.MaxMDIChildCount, 12);
    EXPECT_FALSE(settings.OnlyIdlePort);
    EXPECT_TRUE(settings.PasswordAlways);
    EXPECT_EQ(settings.MonDataStartRow, 2);
    EXPECT_FALSE(settings.MonSumEnabled);
    EXPECT_TRUE(settings.InsertEmptyRow);
    EXPECT_TRUE(settings.AppendEOFLine);
    EXPECT_FALSE(settings.OnlyLogTHD);
    EXPECT_EQ(settings.ExcelSheetMaxRow, 64800);
    EXPECT_TRUE(settings.AutoTime);
    EXPECT_TRUE(settings.Connections.isEmpty());
    EXPECT_TRUE(settings.Devices.isEmpty());
    EXPECT_EQ(settings.PulseCategoryList, ProgramSettings::DefaultPulseCategories());
    EXPECT_EQ(settings.PulseUnitList.size(), 13);
    EXPECT_EQ(settings.AnalogCategoryList, (QStringList{"Electricity", "Temperature"}));
    EXPECT_EQ(settings.AnalogUnitList, (QStringList{"", "V", "A", "W", "°C", "°F"}));
    EXPECT_FALSE(QFile::exists(iniPath()));

    ASSERT_TRUE(close(settings));
    // Read from disk by a separate IniFile, so the checks see what was really saved and not what
    // SettingsFile holds in memory.
    IniFile written(iniPath());
    // With no connections, devices or ports there are no numbered sections and no port section;
    // the order of the names is checked as well.
    EXPECT_EQ(written.sectionNames(),
              (QStringList{"Monitoring", "Comm", "PulseInput", "AnalogInput"}));
    // MonDataStartRow and ExcelSheetMaxRow are read from this section but are not among the keys
    // written here.
    EXPECT_EQ(written.keyNames(QStringLiteral("Monitoring")),
              (QStringList{"MonSumEnabled", "AutoTime", "InsertEmptyRow", "AppendEOFLine", "OnlyLogTHD", "MonCount"}));
    EXPECT_EQ(written.keyNames(QStringLiteral("Comm")),
              (QStringList{"ComCount", "OnlyIdlePort", "PasswordAlways", "MaxMDIChildCount", "DeviceAllSaved",
                           "NoWindowRefresh", "MultiwindowRefresh"}));
    EXPECT_EQ(written.readString("Comm", "ComCount"), "0");
    EXPECT_EQ(written.readString("Monitoring", "MonCount"), "0");
    EXPECT_EQ(written.readString("Comm", "MultiwindowRefresh"), "1");
    EXPECT_EQ(written.readString("PulseInput", "CategoryCount"), "3");
    EXPECT_EQ(written.readString("PulseInput", "UnitCount"), "13");
    // Entries count from 0, so the last of 13 units is Unit12.
    EXPECT_EQ(written.readString("PulseInput", "Unit12"), "in3");
    EXPECT_EQ(written.readString("AnalogInput", "Unit0"), "");
    EXPECT_EQ(written.readString("AnalogInput", "Unit4"), "°C");
    // Both counts come before the first entry of either list.
    EXPECT_EQ(written.keyNames(QStringLiteral("AnalogInput")).mid(0, 4),
              (QStringList{"CategoryCount", "UnitCount", "Category0", "Category1"}));
}

TEST_F(ProgramFolderTest, ClosingWithoutAChangeLeavesTheFileUntouched)
{
    ProgramSettings settings = start();
    // Only the name is set; the other fields keep their defaults and must survive the round trip
    // without causing a change.
    settings.Connections.append(ConnectionSettings{.Name = QStringLiteral("COM4")});
    ASSERT_TRUE(close(settings));
    const QByteArray first = iniBytes();
    const ino_t inode = iniInode();
    ASSERT_TRUE(close(settings)); // a second close in the same run
    // The same inode shows that the file was not even rewritten with equal content.
    EXPECT_EQ(iniInode(), inode);

    // The next run reads it back and closes twice without a change.
    settings = start();
    // This fails if reading and writing do not mirror each other, for example if a default were
    // added or a value reformatted on the way through.
    ASSERT_TRUE(close(settings));
    ASSERT_TRUE(close(settings));
    EXPECT_EQ(iniInode(), inode);
    EXPECT_EQ(iniBytes(), first);

    // Any change is written.
    settings.MaxMDIChildCount = 5;
    ASSERT_TRUE(close(settings));
    // A real change yields a different inode, which also proves that the inode checks above can
    // detect a save.
    EXPECT_NE(iniInode(), inode);
    EXPECT_EQ(start().MaxMDIChildCount, 5);
}

// One row of the table below: ini text, the field to look at and the value it must have. Booleans
// are compared as 0 and 1.
struct ReadCase {
    const char* text;
    // Takes the whole settings object, so that one table can cover program, connection and device
    // fields of different types.
    std::function<int(const ProgramSettings&)> field;
    int expected;
};

TEST(ProgramSettingsReadTest, NumbersAreClampedOrReplacedAsTheKeyRequires)
{
    // Turns a member pointer into a function that reads that member of the first connection.
    // value(0) yields a default-constructed entry when the list is empty instead of asserting, so
    // a section that was not read shows up as a default value.
    auto port = [](auto member) {
        return [member](const ProgramSettings& s) { return s.Connections.value(0).*member; };
    };
    auto meter = [](auto member) {
        return [member](const ProgramSettings& s) { return s.Devices.value(0).*member; };
    };
    // The cast brings bool and integer members to the one return type the table uses.
    auto comm = [](auto member) { return [member](const ProgramSettings& s) { return int(s.*member); }; };
    const QString port0 = "[Comm]\nComCount=1\n[Port_0]\n";
    const QString meter0 = "[Monitoring]\nMonCount=1\n[Meter_0]\n";
    // Two treatments are covered. Ranged values are clamped to the nearer bound:
    // MaxMDIChildCount=35 gives 20 and QueryInterval=70000 gives 60000. Port and Baudrate are
    // replaced by their default instead: Port=70000 gives 502, not 65535. Text that is no number
    // gives the default, as abc does with 12. For flags a nonzero number counts as set, so
    // DeviceAllSaved=5 reads as 1. Section and key names match regardless of case, and DevAddr=300
    // passes unchanged.
    const ReadCase cases[] = {
        {"[Comm]\nMaxMDIChildCount=0", comm(&ProgramSettings::MaxMDIChildCount), 1},
        {"[Comm]\nMaxMDIChildCount=35", comm(&ProgramSettings::MaxMDIChildCount), 20},
        {"[Comm]\nMaxMDIChildCount=-7", comm(&ProgramSettings::MaxMDIChildCount), 1},
        {"[Comm]\nMaxMDIChildCount=abc", comm(&ProgramSettings::MaxMDIChildCount), 12},
        {"[COMM]\nmaxmdichildcount=7", comm(&ProgramSettings::MaxMDIChildCount), 7},
        {"[Comm]\nMultiwindowRefresh=yes", comm(&ProgramSettings::MultiwindowRefresh), 1},
        {"[Comm]\nMultiwindowRefresh=0", comm(&ProgramSettings::MultiwindowRefresh), 0},
        {"[Comm]\nDeviceAllSaved=5", comm(&ProgramSettings::DeviceAllSaved), 1},
        {"[Monitoring]\nMonDataStartRow=1", comm(&ProgramSettings::MonDataStartRow), 2},
        {"[Monitoring]\nMonDataStartRow=9", comm(&ProgramSettings::MonDataStartRow), 9},
        {"[Comm]\nComCount=1\n[Port_0]\nPortNum=300", port(&ConnectionSettings::PortNum), 128},
        {"[Comm]\nComCount=1\n[Port_0]\nPortNum=0", port(&ConnectionSettings::PortNum), 1},
        {"[Comm]\nComCount=1\n[Port_0]\nQueryInterval=70000", port(&ConnectionSettings::QueryInterval), 60000},
        {"[Comm]\nComCount=1\n[Port_0]\nQueryInterval=-5", port(&ConnectionSettings::QueryInterval), 0},
        {"[Comm]\nComCount=1\n[Port_0]\nPort=-1", port(&ConnectionSettings::Port), 502},
        {"[Comm]\nComCount=1\n[Port_0]\nPort=0", port(&ConnectionSettings::Port), 502},
        {"[Comm]\nComCount=1\n[Port_0]\nPort=70000", port(&ConnectionSettings::Port), 502},
        {"[Comm]\nComCount=1\n[Port_0]\nPort=5020", port(&ConnectionSettings::Port), 5020},
        {"[Comm]\nComCount=1\n[Port_0]\nBaudrate=0", port(&ConnectionSettings::Baudrate), 19200},
        {"[Comm]\nComCount=1\n[Port_0]\nBaudrate=9600", port(&ConnectionSettings::Baudrate), 9600},
        {"[Comm]\nComCount=1\n[Port_0]\nType=2", port(&ConnectionSettings::Network), 1},
        {"[Monitoring]\nMonCount=1\n[Meter_0]\nDevAddr=300", meter(&DeviceSettings::DevAddr), 300},
        {"[Monitoring]\nMonCount=1\n[Meter_0]\nDevAddr=0", meter(&DeviceSettings::DevAddr), 0},
        {"[Monitoring]\nMonCount=1\n[Meter_0]\nMonIntervalMin=0", meter(&DeviceSettings::MonIntervalMin), 1},
        {"[Monitoring]\nMonCount=1\n[Meter_0]\nMonIntervalMin=5000", meter(&DeviceSettings::MonIntervalMin), 1440},
        {"[Monitoring]\nMonCount=1\n[Meter_0]\nMonDays=47", meter(&DeviceSettings::MonDays), 46},
        {"[Monitoring]\nMonCount=1\n[Meter_0]\nMonEnabled=x", meter(&DeviceSettings::MonEnabled), 1},
        {"[Monitoring]\nMonCount=1\n[Meter_0]\nLogColumnName=", meter(&DeviceSettings::LogColumnName), 1},
    };
    for (const ReadCase& row : cases)
        EXPECT_EQ(row.field(readText(QString::fromUtf8(row.text))), row.expected) << row.text;
}

// Characters a field does not accept are dropped and the rest is kept, rather than the whole value
// being rejected. Surrounding blanks go too, so " Line (A),1 " becomes "Line A1".
TEST(ProgramSettingsReadTest, TextsPassTheirFilters)
{
    const ProgramSettings settings = readText(QStringLiteral(
        "[Comm]\nComCount=2\n[Port_0]\nName= Line (A),1 \nType=1\nHost= meter_7.b:502 \n"
        "[Port_1]\nName=COM3\nParity=Mark\n"
        "[Monitoring]\nMonCount=1\n[Meter_0]\nPortID=Line A1\nDevTypeName=Dornix/VI\nDevMemo=Main (feeder)?\n"
        "LogFileName=..:log*file\nLogFilePath=/var/log/meters\n"));
    ASSERT_EQ(settings.Connections.size(), 2);
    EXPECT_EQ(settings.Connections[0].Name, "Line A1");
    EXPECT_TRUE(settings.Connections[0].Network);
    // The colon is dropped but the digits after it stay, so a port typed into the host becomes
    // part of the host name; it is not split off.
    EXPECT_EQ(settings.Connections[0].Host, "meter_7.b502");
    // A parity outside the accepted ones falls back to a default, since dropping characters would
    // not produce a usable choice.
    EXPECT_EQ(settings.Connections[1].Parity, "None 1");
    EXPECT_EQ(settings.Connections[1].Host, "127.0.0.1");
    // Without a PortNum key the number is 4; it is not taken from the 3 in the name COM3.
    EXPECT_EQ(settings.Connections[1].PortNum, 4);
    ASSERT_EQ(settings.Devices.size(), 1);
    EXPECT_EQ(settings.Devices[0].DevTypeName, "DornixVI");
    EXPECT_EQ(settings.Devices[0].DevMemo, "Main feeder");
    // The file name loses the colon and the asterisk but keeps its dots, while the path below
    // keeps its slashes.
    EXPECT_EQ(settings.Devices[0].LogFileName, "..logfile");
    EXPECT_EQ(settings.Devices[0].LogFilePath, "/var/log/meters");
}

// A count is an upper bound on the section index, not a promise that the sections exist. With
// ComCount=3, indexes 0 to 2 are tried, the absent Port_1 is skipped and Port_3 is ignored.
TEST(ProgramSettingsReadTest, OnlySectionsBelowTheCountsAreRead)
{
    const ProgramSettings settings = readText(QStringLiteral(
        "[Comm]\nComCount=3\n[Port_0]\nName=A\n[Port_2]\nName=C\n[Port_3]\nName=D\n"
        "[Monitoring]\nMonCount=2\n[Meter_0]\nDevAddr=1\n[Meter_1]\nDevAddr=2\n[Meter_2]\nDevAddr=3\n"));
    ASSERT_EQ(settings.Connections.size(), 2);
    // The list has no gaps, so the position of a connection can differ from its section number:
    // Port_2 ends up at index 1.
    EXPECT_EQ(settings.Connections[1].Name, "C");
    ASSERT_EQ(settings.Devices.size(), 2);
    EXPECT_EQ(settings.Devices[1].DevAddr, 2);
}

// A missing, empty, negative, non-numeric or overflowing count must not lose entries; the sections
// present decide instead. A valid count, 0 included, is obeyed even when more sections exist.
TEST(ProgramSettingsReadTest, CountsAreClampedOrTakenFromTheSectionsPresent)
{
    // The gap at Port_1 shows that the search does not stop at the first missing number. Meter_300
    // is not read in any case below, not even with a count of 5000.
    const QString sections = QStringLiteral("[Port_0]\nName=A\n[Port_2]\nName=C\n[Meter_0]\nDevAddr=1\n"
                                            "[Meter_1]\nDevAddr=2\n[Meter_300]\nDevAddr=9\n");
    const struct {
        const char* counts;
        qsizetype connections;
        qsizetype devices;
    } cases[] = {
        {"", 2, 2}, // no [Comm], no [Monitoring]
        {"[Comm]\nComCount=99999999999\n[Monitoring]\nMonCount=-5\n", 2, 2},
        {"[Comm]\nComCount=abc\n[Monitoring]\nMonCount=\n", 2, 2},
        {"[Comm]\nComCount=1\n[Monitoring]\nMonCount=1\n", 1, 1},
        {"[Comm]\nComCount=0\n[Monitoring]\nMonCount=0\n", 0, 0},
        {"[Comm]\nComCount=5000\n[Monitoring]\nMonCount=5000\n", 2, 2},
    };
    for (const auto& c : cases) {
        // An empty counts string leaves just the numbered sections, which is the case without
        // [Comm] and [Monitoring].
        const ProgramSettings settings = readText(QString::fromLatin1(c.counts) + sections);
        EXPECT_EQ(settings.Connections.size(), c.connections) << c.counts;
        EXPECT_EQ(settings.Devices.size(), c.devices) << c.counts;
    }
    // Here the sections really exist, so it is the limit on connections that sets the size and not
    // the lack of sections.
    QString many = QStringLiteral("[Comm]\nComCount=4000\n");
    for (int i = 0; i < 200; ++i)
        many += QStringLiteral("[Port_%1]\nName=P%1\n").arg(i);
    EXPECT_EQ(readText(many).Connections.size(), ProgramSettings::MaxConnections);
}

// Only a count of 0 brings in the default list. With a count above 0, an entry whose key is
// missing becomes an empty string and keeps its place: CategoryCount=2 with only Category0 gives
// "Steam" and "".
TEST(ProgramSettingsReadTest, InputListsTakeDefaultsOnlyWhenEmpty)
{
    const ProgramSettings settings = readText(QStringLiteral(
        "[PulseInput]\nCategoryCount=2\nCategory0=Steam\nUnitCount=0\n"
        "[AnalogInput]\nCategoryCount=1\nUnitCount=2\nUnit0=bar\n"));
    EXPECT_EQ(settings.PulseCategoryList, (QStringList{"Steam", ""}));
    EXPECT_EQ(settings.PulseUnitList, ProgramSettings::DefaultPulseUnits());
    EXPECT_EQ(settings.AnalogCategoryList, (QStringList{""}));
    EXPECT_EQ(settings.AnalogUnitList, (QStringList{"bar", ""}));
}

TEST(ProgramSettingsReadTest, LogRowLimitFollowsTheSheetSize)
{
    // The limit is ExcelSheetMaxRow + MonDataStartRow + 1, capped at 65536. The defaults give
    // 64800 + 2 + 1 = 64803, a value of 70000 would give 70003 and is cut to 65536, and 1000 with
    // start row 5 gives 1006.
    EXPECT_EQ(readText(QString()).logRowLimit(), 64803);
    EXPECT_EQ(readText(QStringLiteral("[Monitoring]\nExcelSheetMaxRow=70000")).logRowLimit(), 65536);
    EXPECT_EQ(readText(QStringLiteral("[Monitoring]\nExcelSheetMaxRow=1000\nMonDataStartRow=5")).logRowLimit(), 1006);
}

// ExcelSheetMaxRow is at least 1 and keeps the row limit of a one-second interval (the limit at
// start plus ExcelSheetMaxRow) within a sheet; a value brought into range is reported.
TEST(ProgramSettingsReadTest, ExcelSheetMaxRowIsClampedAndTheClampReported)
{
    const struct {
        const char* value;
        int rows;
        bool reported;
    } rows[] = {
        {"0", 1, true},          {"-7", 1, true},         {"1", 1, false},
        {"64800", 64800, false}, {"983040", 983040, false}, {"983041", 983040, true},
        {"2147483647", 983040, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        const ProgramSettings settings = readText(QStringLiteral("[Monitoring]\nExcelSheetMaxRow=") + row.value);
        EXPECT_EQ(settings.ExcelSheetMaxRow, row.rows);
        EXPECT_EQ(!settings.ClampReport.isEmpty(), row.reported);
        // The smallest case is 1 row with the default start row 2: 1 + 2 + 1 = 4.
        EXPECT_GE(settings.logRowLimit(), 4); // a log always takes records
        // At the upper bound the row limit is capped at 65536, and 65536 + 983040 is exactly
        // 1048576. The sum is formed in 64 bits so that a value that escaped the clamp could not
        // overflow and slip under the limit.
        EXPECT_LE(qint64(settings.logRowLimit()) + settings.ExcelSheetMaxRow, 1048576);
    }
    // The report quotes the value found in the file next to the one used, so the raw value must be
    // kept until the message is built.
    EXPECT_EQ(readText(QStringLiteral("[Monitoring]\nExcelSheetMaxRow=0")).ClampReport,
              "ExcelSheetMaxRow=0 in the settings file is out of range (1 to 983040); 1 is used.");
}

TEST(ProgramSettingsWriteTest, ConnectionsRoundTripWithTheKeysOfTheirType)
{
    ProgramSettings settings;
    // A serial connection and a network one; each is written with only the keys of its own type,
    // so the key lists below differ.
    settings.Connections = {
        ConnectionSettings{.Name = "Line A", .QueryInterval = 300, .PortNum = 7, .Baudrate = 9600, .Parity = "Odd"},
        ConnectionSettings{.Name = "Plant", .Network = true, .Host = "10.1.2.3", .Port = 5020, .QueryInterval = 100},
    };
    IniFile file;
    settings.write(file, {});
    EXPECT_EQ(file.keyNames("Port_0"), (QStringList{"Name", "Type", "PortNum", "Baudrate", "QueryInterval", "Parity"}));
    EXPECT_EQ(file.keyNames("Port_1"), (QStringList{"Name", "Type", "Host", "Port", "QueryInterval"}));
    EXPECT_EQ(file.readString("Port_1", "Type"), "1");
    ProgramSettings back;
    back.read(file);
    // The serial connection is compared as a whole, while the network one is checked field by
    // field on keys that its section holds.
    EXPECT_EQ(back.Connections[0], settings.Connections[0]);
    EXPECT_EQ(back.Connections[1].Host, "10.1.2.3");
    EXPECT_EQ(back.Connections[1].Port, 5020);
    EXPECT_TRUE(back.Connections[1].Network);
}

// Builds a device as an open window would hand it over. LogFileName equals the default name, such
// as "Front (Dornix VI,COM4,1)", which lets the tests check how an unchanged name is stored.
DeviceSettings device(const QString& memo, const QString& connection, int address, bool logging)
{
    DeviceSettings settings;
    settings.PortID = connection;
    settings.DevTypeIndex = 8;
    settings.DevTypeName = QStringLiteral("Dornix VI");
    settings.DevAddr = address;
    settings.DevMemo = memo;
    settings.MonEnabled = logging;
    settings.MonItems = QStringLiteral("1,0,1");
    settings.DefaultLogFileName = memo + QStringLiteral(" (Dornix VI,") + connection + QLatin1Char(',')
        + QString::number(address) + QLatin1Char(')');
    settings.LogFileName = settings.DefaultLogFileName;
    return settings;
}

// The list runs from the front window to the back one, and that order becomes the section order.
// Skipped windows leave no gap in the numbering, so Back is written as Meter_1.
TEST(ProgramSettingsWriteTest, ClosingWritesTheSavedWindowsFrontFirst)
{
    ProgramSettings settings;
    const QList<DeviceSettings> windows = {
        device("Front", "COM4", 1, true),
        device("Quiet", "COM4", 2, false), // logging off: not written unless DeviceAllSaved
        device("Orphan", "", 3, true),     // its connection was deleted: never written
        device("Back", "COM4", 4, true),
    };
    IniFile file;
    settings.write(file, windows);
    EXPECT_EQ(file.readInteger("Monitoring", "MonCount", -1), 2);
    EXPECT_EQ(file.readString("Meter_0", "DevMemo"), "Front");
    EXPECT_EQ(file.readString("Meter_1", "DevMemo"), "Back");
    // A log file name equal to the default is stored as empty. The fallback "unset" tells an empty
    // value from a missing key.
    EXPECT_EQ(file.readString("Meter_0", "LogFileName", "unset"), "");
    EXPECT_EQ(file.readString("Meter_0", "MonItems"), "1,0,1");
    EXPECT_EQ(file.keyNames("Meter_0"),
              (QStringList{"PortID", "DevTypeIndex", "DevTypeName", "DevAddr", "DevMemo", "MonEnabled", "MonItems",
                           "MonIntervalMin", "MonUnitIsSec", "LogFileDurationFlag", "MonDays", "LogFileFormat",
                           "LogColumnName", "LogFileName", "LogFilePath"}));

    settings.DeviceAllSaved = true;
    IniFile all;
    settings.write(all, windows);
    // Front, Quiet and Back are written now; Orphan stays out because DeviceAllSaved does not
    // override the missing connection.
    EXPECT_EQ(all.readInteger("Monitoring", "MonCount", -1), 3);
    EXPECT_EQ(all.readString("Meter_1", "DevMemo"), "Quiet");
}

// Sections of connections and devices the user deleted go at the next save, so that a count
// that is later missing or damaged cannot bring them back.
TEST(ProgramSettingsWriteTest, SavingRemovesTheSectionsAtAndAboveEachCount)
{
    IniFile file;
    file.setText(QStringLiteral("[Comm]\nComCount=3\n[Port_0]\nName=A\n[Port_1]\nName=B\n[Port_2]\nName=C\n"
                                "[Port_7]\nName=Old\n[Monitoring]\nMonCount=3\n[Meter_0]\nDevMemo=x\n"
                                "[Meter_1]\nDevMemo=y\n[Meter_2]\nDevMemo=z\n[Meter_x]\nDevMemo=kept\n"));
    ProgramSettings settings;
    settings.read(file);
    // Two connections remain, so Port_2 falls to the new count. Port_7 was beyond the old count
    // already, and no device names it.
    settings.Connections.removeLast();
    settings.write(file, {device("Front", "A", 1, true)});
    EXPECT_TRUE(file.sectionExists("Port_1"));
    for (const char* gone : {"Port_2", "Port_7", "Meter_1", "Meter_2"})
        EXPECT_FALSE(file.sectionExists(QString::fromLatin1(gone))) << gone;
    EXPECT_TRUE(file.sectionExists("Meter_0"));
    EXPECT_TRUE(file.sectionExists("Meter_x")); // not a numbered section of the program
    // Read again with the counts gone: only what was saved comes back.
    IniFile damaged;
    // Damages both counts in different ways, one unreadable and one removed, so that reading has
    // to fall back on the sections present. Any stale section left by the save would reappear
    // here.
    damaged.setText(file.text().replace(QStringLiteral("MonCount=1"), QStringLiteral("MonCount=?"))
                        .replace(QStringLiteral("ComCount=2"), QString()));
    ProgramSettings back;
    back.read(damaged);
    EXPECT_EQ(back.Connections.size(), 2);
    ASSERT_EQ(back.Devices.size(), 1);
    EXPECT_EQ(back.Devices[0].DevMemo, "Front");
}

// Stands in for the code that opens device windows. It fails a device on request or when the
// device has no connection, and records the calls so that tests can check their order and outcome.
class FakeRestorer : public DeviceWindowRestorer {
public:
    DeviceRestoreResult RestoreDevice(const DeviceSettings& device) override
    {
        // Recorded before any check, so failed attempts appear in the order too.
        order.append(device.DevMemo);
        // An unset failing also equals an empty DevMemo, so devices meant to succeed need a memo.
        if (device.DevMemo == failing)
            return {DeviceRestoreResult::Outcome::Failed, QStringLiteral("the file is damaged")};
        if (device.PortID.isEmpty())
            return {DeviceRestoreResult::Outcome::Failed, QStringLiteral("the section names no connection")};
        restored.append(device);
        // The default result counts as success, which the number returned by restoreDevices
        // confirms.
        return {};
    }
    QStringList order;
    QString failing;
    // Successes only, in the order of the calls: the device from the highest section comes first
    // and the front window last.
    QList<DeviceSettings> restored;
};

TEST_F(ProgramFolderTest, DevicesAreRestoredFromTheHighestIndexDown)
{
    // Meter_2 lies at the count of 2 and must not be offered to the restorer.
    writeIni("[Monitoring]\r\nMonCount=2\r\n[Meter_0]\r\nPortID=COM4\r\nDevMemo=Front\r\nDevAddr=1\r\n"
             "[Meter_1]\r\nPortID=COM4\r\nDevMemo=Second\r\nDevAddr=2\r\n"
             "[Meter_2]\r\nPortID=COM4\r\nDevMemo=Stale\r\nDevAddr=3\r\n");
    ProgramSettings settings = start();
    FakeRestorer restorer;
    EXPECT_EQ(settings.restoreDevices(restorer), 2);
    EXPECT_EQ(restorer.order, (QStringList{"Second", "Front"})); // Meter_0 last, so in front
}

// A device that cannot be opened must not vanish from the file. restoreDevices keeps its section
// and write appends it after the open windows, so the close has to use the same settings object.
TEST_F(ProgramFolderTest, ADeviceNotRestoredIsReportedSkippedAndKeptAtTheNextClose)
{
    writeIni("[Monitoring]\r\nMonCount=4\r\n"
             "[Meter_0]\r\nPortID=COM4\r\nDevMemo=Front\r\nDevAddr=1\r\n"
             "[Meter_1]\r\nPortID=COM4\r\nDevMemo=Broken\r\nDevAddr=2\r\nMonEnabled=0\r\n"
             "[Meter_2]\r\nPortD=Gone\r\nDevMemo=Unnamed\r\nDevAddr=3\r\nLogFilePath=/srv/logs\r\n"
             "[Meter_3]\r\nPortID=COM4\r\nDevMemo=Back\r\nDevAddr=300\r\n");
    ProgramSettings settings = start();
    FakeRestorer restorer;
    restorer.failing = QStringLiteral("Broken");
    {
        // One report for all, which the main window shows (a box, or a notice when unattended).
        ScriptedPrompt prompt;
        // Counts successes only: Back and Front out of four.
        EXPECT_EQ(settings.restoreDevices(restorer), 2);
        // restoreDevices collects its failures in RestoreReport and asks nothing itself, so one
        // failure does not hold up the devices after it.
        EXPECT_TRUE(prompt.records().isEmpty());
        EXPECT_TRUE(settings.RestoreReport.startsWith("These devices could not be restored"));
        EXPECT_TRUE(settings.RestoreReport.contains("'Broken (COM4,2)': the file is damaged"));
        // A damaged key left it without a connection: named too, not dropped.
        EXPECT_TRUE(settings.RestoreReport.contains("'Unnamed (,3)': the section names no connection"));
    }
    EXPECT_EQ(restorer.order, (QStringList{"Back", "Unnamed", "Broken", "Front"}));
    ASSERT_EQ(restorer.restored.size(), 2);
    EXPECT_EQ(restorer.restored[0].DevAddr, 300); // restored as it is

    // The windows that came back (front first), then the sections of the others as they stood.
    QList<DeviceSettings> windows = {restorer.restored[1], restorer.restored[0]};
    ASSERT_TRUE(close(settings, windows));
    IniFile written(iniPath());
    // Two open windows plus two kept sections; the count has to cover both groups, or the next
    // start would not try the kept ones again.
    EXPECT_EQ(written.readInteger("Monitoring", "MonCount", -1), 4);
    EXPECT_EQ(written.readString("Meter_0", "DevMemo"), "Front");
    EXPECT_EQ(written.readString("Meter_1", "DevMemo"), "Back");
    EXPECT_EQ(written.readString("Meter_1", "DevAddr"), "300");
    // Kept although its MonEnabled is 0: the rule that drops windows with logging off does not
    // apply to devices that were never opened.
    EXPECT_EQ(written.readString("Meter_2", "DevMemo"), "Broken");
    EXPECT_EQ(written.readString("Meter_2", "PortID"), "COM4");
    // The kept section is copied key by key, not rebuilt from the fields read. That preserves the
    // unknown key PortD and adds no defaults.
    EXPECT_EQ(written.keyNames("Meter_3"), (QStringList{"PortD", "DevMemo", "DevAddr", "LogFilePath"}));
    EXPECT_EQ(written.readString("Meter_3", "PortD"), "Gone");
    EXPECT_EQ(written.readString("Meter_3", "LogFilePath"), "/srv/logs");
}

// ComCount one short: the connection the last section holds is no row, so its devices do not
// come back; the section is kept beyond the count with them, and the file reads the same next time.
TEST_F(ProgramFolderTest, AConnectionSectionBeyondTheCountIsKeptWithTheDevicesNamingIt)
{
    const QString text = QStringLiteral(
        "[Comm]\r\nComCount=1\r\n[Port_0]\r\nName=COM4\r\nType=0\r\nPortNum=4\r\n"
        "[Port_1]\r\nName=Line 2\r\nType=1\r\nHost=10.0.0.7\r\nPort=503\r\n"
        "[Port_2]\r\nName=Unused\r\nType=0\r\n"
        "[Monitoring]\r\nMonCount=2\r\n"
        "[Meter_0]\r\nPortID=Line 2\r\nDevTypeIndex=13\r\nDevMemo=Far\r\nDevAddr=5\r\nMonItems=1,0,1\r\n"
        "[Meter_1]\r\nPortID=COM4\r\nDevMemo=Near\r\nDevAddr=1\r\n");
    writeIni(text.toUtf8());
    // The first run reorders the devices and drops Port_2. The second starts from that result and
    // must reach the same state, so keeping sections does not pile up copies.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ProgramSettings settings = start();
        ASSERT_EQ(settings.Connections.size(), 1);
        FakeRestorer restorer;
        restorer.failing = QStringLiteral("Far");
        EXPECT_EQ(settings.restoreDevices(restorer), 1);
        EXPECT_TRUE(settings.RestoreReport.contains(
            "'Far (Line 2,5)': the file is damaged (its connection section 'Port_1' lies beyond ComCount)"))
            << settings.RestoreReport.toStdString();
        // Near is the only device restored, hence index 0. It is written as Meter_0 and the kept
        // Far follows as Meter_1.
        ASSERT_TRUE(close(settings, {restorer.restored[0]}));
        IniFile written(iniPath());
        // The count is not raised to take in the kept Port_1; the section simply stays beyond it.
        EXPECT_EQ(written.readInteger("Comm", "ComCount", -1), 1);
        EXPECT_EQ(written.readString("Port_1", "Name"), "Line 2");
        EXPECT_EQ(written.readString("Port_1", "Host"), "10.0.0.7");
        EXPECT_EQ(written.readString("Port_1", "Port"), "503");
        EXPECT_FALSE(written.sectionExists("Port_2")) << "no device names it";
        EXPECT_EQ(written.readInteger("Monitoring", "MonCount", -1), 2);
        EXPECT_EQ(written.readString("Meter_0", "DevMemo"), "Near");
        EXPECT_EQ(written.readString("Meter_1", "DevMemo"), "Far");
        EXPECT_EQ(written.readString("Meter_1", "MonItems"), "1,0,1");
    }
    // With nothing to change any more, a close leaves the file as it is.
    const QString before = IniFile(iniPath()).text();
    ProgramSettings settings = start();
    FakeRestorer restorer;
    restorer.failing = QStringLiteral("Far");
    settings.restoreDevices(restorer);
    // Only the text in memory is changed here, nothing is saved; equal text is what makes a later
    // save leave the file alone.
    settings.write(*SettingsFile, {restorer.restored[0]});
    EXPECT_EQ(SettingsFile->text(), before);
}

// Each input is followed by a valid section the program does not use. That section must survive
// the load and the save, whatever stands before it.
TEST_F(ProgramFolderTest, DamagedFilesGiveDefaultsAndKeepWhatTheyHold)
{
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("[Comm]\r\nMaxMDIChildCount=1"), // truncated, no line end
        QByteArray("[Comm\r\nMaxMDIChildCount=3\r\n=\r\n==\r\n[]\r\nkey without value\r\n"),
        QByteArray("\x00\xff\xfe[\x01\x02]\x00\r\n\x80\x81=\x82\r\n", 18),
        QByteArray("[Comm]\r\nComCount=99999999999999\r\n[Monitoring]\r\nMonCount=-4\r\n"
                   "[PulseInput]\r\nCategoryCount=2147483647\r\n"),
    };
    for (const QByteArray& input : inputs) {
        writeIni(input + "\r\n[Custom]\r\nKeep=me\r\n");
        ProgramSettings settings = start();
        EXPECT_GE(settings.MaxMDIChildCount, 1);
        EXPECT_LE(settings.MaxMDIChildCount, 20);
        EXPECT_TRUE(settings.Devices.isEmpty());
        ASSERT_TRUE(close(settings));
        IniFile written(iniPath());
        EXPECT_EQ(written.readString("Custom", "Keep"), "me") << input.toHex().toStdString();
        // None of the inputs contains a numbered port section, so even the huge ComCount ends as 0
        // in the saved file.
        EXPECT_EQ(written.readInteger("Comm", "ComCount", -1), 0);
    }
}

// A file that exists but cannot be read is not the same as an absent one: defaults are used for
// the run, but saving them over it is refused and the user is told.
TEST_F(ProgramFolderTest, AnUnreadableFileIsNeverReplaced)
{
    ASSERT_TRUE(QDir().mkpath(iniPath())); // a folder where the file should be
    ProgramSettings settings = start();
    EXPECT_EQ(settings.MaxMDIChildCount, 12);
    ScriptedPrompt prompt;
    // The answer has to be queued before the close, which is when the message appears.
    prompt.answer(UserPrompt::Answer::Ok);
    EXPECT_FALSE(close(settings));
    EXPECT_EQ(prompt.captions(), QStringList{"Error"});
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
}

TEST(SettingsFileSaveTest, AFailedWriteIsReported)
{
    // The parent folder does not exist, so loading finds nothing and writing must fail. The global
    // SettingsFile keeps pointing there afterwards, so later tests have to load their own.
    LoadSettingsFile(QStringLiteral("/nonexistent-folder-of-norvexa/"));
    ProgramSettings settings;
    settings.read(*SettingsFile);
    // Adds the counts and default lists to the empty file, so the text has changed and the save is
    // really attempted.
    settings.write(*SettingsFile, {});
    ScriptedPrompt prompt;
    prompt.answer(UserPrompt::Answer::Ok);
    EXPECT_FALSE(SaveSettingsFileIfChanged());
    ASSERT_EQ(prompt.texts().size(), 1);
    EXPECT_TRUE(prompt.texts().first().startsWith("Cannot save the settings file"));
}

// COM1 and COM3 are taken, so the first unknown device gets 2 and the next one 4. A path already
// in the table keeps its number, and numbers are never shifted to close gaps.
TEST(PortTableTest, NewDevicesTakeTheLowestFreeNumberAndKeepIt)
{
    IniFile file;
    file.setText(QStringLiteral("[SerialPorts]\nCOM1=/dev/ttyS0\nCOM3=/dev/ttyUSB0\nCOM200=/dev/ttyX\nCOMx=/dev/ttyY\n"));
    PortTable ports;
    ports.read(file);
    ports.addDevices({"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0"});
    EXPECT_EQ(ports.portNumber("/dev/ttyUSB0"), 3);
    EXPECT_EQ(ports.portNumber("/dev/ttyUSB1"), 2);
    EXPECT_EQ(ports.portNumber("/dev/ttyACM0"), 4);
    EXPECT_EQ(ports.devicePath(5), "");
    ports.write(file);

    // A device gone from the system keeps its number; the next new one does not take it.
    PortTable next;
    next.read(file);
    // /dev/ttyUSB1 is not among the devices given, yet it keeps number 2; the numbers 1 to 4 are
    // in use, so the new device gets 5.
    next.addDevices({"/dev/ttyACM1"});
    EXPECT_EQ(next.devicePath(2), "/dev/ttyUSB1");
    EXPECT_EQ(next.portNumber("/dev/ttyACM1"), 5);
    // An entry already in the file is still there after write, which does not clear the whole
    // section first.
    EXPECT_EQ(file.readString("SerialPorts", "COM200"), "/dev/ttyX");

    PortTable full;
    for (int n = 1; n <= PortTable::MaxPortNumber; ++n)
        full.setDevice(n, QStringLiteral("/dev/pts/%1").arg(n));
    // Valid numbers start at 1, so 0 can report that no number is free.
    EXPECT_EQ(full.addDevice("/dev/ttyUSB9"), 0);
}

// The port table is a member of the settings, so the ordinary read and write carry it, and it
// follows the same save at close as the rest.
TEST_F(ProgramFolderTest, ThePortTableIsKeptInTheSettingsFile)
{
    ProgramSettings settings = start();
    settings.Ports.addDevices({"/dev/ttyUSB0"});
    ASSERT_TRUE(close(settings));
    settings = start();
    EXPECT_EQ(settings.Ports.devicePath(1), "/dev/ttyUSB0");
}

} // namespace
