#include "foundation/IniFile.h"

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

const QByteArray kSettings = "[Comm]\r\n"
                             "ComCount=2\r\n"
                             "PasswordAlways=0\r\n"
                             "MaxMDIChildCount=12\r\n"
                             "\r\n"
                             "[Port_0]\r\n"
                             "Name=COM4\r\n"
                             "Type=0\r\n"
                             "Parity=None 1\r\n"
                             "\r\n"
                             "[Meter_0]\r\n"
                             "PortID=COM4\r\n"
                             "DevMemo=Main feeder\r\n"
                             "\r\n";

} // namespace

TEST(IniFileText, LoadsTrimmedKeysAndDropsWhatIsNoKey)
{
    IniFile ini;
    ini.setText(QStringLiteral("; leading comment\n"
                               "orphan=before any section\n"
                               "  [ Comm ]  \r\n"
                               "  ComCount = 3 \n"
                               "; comment in a section\n"
                               "no equals sign here\n"
                               "\n"
                               "Host=a=b\r"
                               "[Empty]\n"));
    EXPECT_EQ(ini.sectionNames(), (QStringList{"Comm", "Empty"}));
    EXPECT_EQ(ini.keyNames(QStringLiteral("comm")), (QStringList{"ComCount", "Host"}));
    EXPECT_EQ(ini.readString(QStringLiteral("Comm"), QStringLiteral("Host")), QStringLiteral("a=b"));
    EXPECT_EQ(ini.text(), QStringLiteral("[Comm]\r\nComCount=3\r\nHost=a=b\r\n\r\n[Empty]\r\n\r\n"));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("EMPTY")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Empty"), QStringLiteral("x")));
}

TEST(IniFileText, NamesMatchWithoutRegardToCaseAndMissingKeysGiveTheDefault)
{
    IniFile ini;
    ini.setText(QString::fromUtf8(kSettings));
    EXPECT_EQ(ini.readInteger(QStringLiteral("COMM"), QStringLiteral("comcount"), 0), 2);
    EXPECT_EQ(ini.readString(QStringLiteral("port_0"), QStringLiteral("PARITY")), QStringLiteral("None 1"));
    EXPECT_EQ(ini.readString(QStringLiteral("Port_0"), QStringLiteral("Host"), QStringLiteral("127.0.0.1")),
              QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ini.readString(QStringLiteral("Port_9"), QStringLiteral("Name"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Comm"), QStringLiteral("MultiwindowRefresh"), true));
    EXPECT_FALSE(ini.readBool(QStringLiteral("comm"), QStringLiteral("passwordalways"), true));

    // A key present with an empty value is an empty text, not the default.
    ini.writeString(QStringLiteral("Port_0"), QStringLiteral("Host"), QString());
    EXPECT_EQ(ini.readString(QStringLiteral("Port_0"), QStringLiteral("Host"), QStringLiteral("127.0.0.1")), QString());
}

TEST(IniFileText, IntegersAndBooleansAreReadAsThePlatformReadsThem)
{
    const struct {
        const char* value;
        int expectedInt; // with the default 77
        bool expectedBool; // with the default true
    } cases[] = {
        {"0", 0, false},     {"1", 1, true},       {"-1", -1, true},        {"42", 42, true},
        {"+5", 5, true},     {"0x1F", 31, true},   {"$10", 16, true},       {"$FFFFFFFF", -1, true},
        {"-$10", -16, true}, {"", 77, true},       {"yes", 77, true},       {"12.5", 77, true},
        {"1 2", 77, true},   {"2147483648", 77, true}, {"-2147483648", -2147483647 - 1, true},
        {"0x", 77, true},    {"--1", 77, true},
    };
    for (const auto& c : cases) {
        IniFile ini;
        ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QString::fromLatin1(c.value));
        EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 77), c.expectedInt) << c.value;
        EXPECT_EQ(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), true), c.expectedBool) << c.value;
    }
    IniFile ini;
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("Missing"), false));
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("Missing"), true));
}

TEST(IniFileText, WritesInPlaceOrAppendsAndKeepsTheRestInOrder)
{
    IniFile ini;
    ini.setText(QString::fromUtf8(kSettings));
    ini.writeBool(QStringLiteral("COMM"), QStringLiteral("passwordALWAYS"), true);  // in place, name kept
    ini.writeInteger(QStringLiteral("Port_0"), QStringLiteral("QueryInterval"), 200); // appended to its section
    ini.writeString(QStringLiteral("PulseInput"), QStringLiteral("Category0"), QStringLiteral("Gas")); // new section
    ini.writeBool(QStringLiteral("Comm"), QStringLiteral("DeviceAllSaved"), false);
    EXPECT_EQ(ini.text(), QStringLiteral("[Comm]\r\nComCount=2\r\nPasswordAlways=1\r\nMaxMDIChildCount=12\r\n"
                                         "DeviceAllSaved=0\r\n\r\n"
                                         "[Port_0]\r\nName=COM4\r\nType=0\r\nParity=None 1\r\nQueryInterval=200\r\n\r\n"
                                         "[Meter_0]\r\nPortID=COM4\r\nDevMemo=Main feeder\r\n\r\n"
                                         "[PulseInput]\r\nCategory0=Gas\r\n\r\n"));
}

TEST(IniFileText, AValueCannotBreakIntoNewLines)
{
    IniFile ini;
    ini.writeString(QStringLiteral("Meter_0"), QStringLiteral("DevMemo"), QStringLiteral("a\r\n[Comm]\nComCount=99\rb"));
    IniFile reread;
    reread.setText(ini.text());
    EXPECT_EQ(reread.sectionNames(), QStringList{"Meter_0"});
    EXPECT_EQ(reread.readString(QStringLiteral("Meter_0"), QStringLiteral("DevMemo")),
              QStringLiteral("a [Comm] ComCount=99 b"));
}

TEST(IniFileText, ASectionNamedTwiceIsOneSection)
{
    IniFile ini;
    ini.setText(QStringLiteral("[A]\nx=1\n[B]\ny=2\n[a]\nz=3\nx=9\n"));
    EXPECT_EQ(ini.sectionNames(), (QStringList{"A", "B"}));
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("z")), QStringLiteral("3"));
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
}

TEST(IniFileText, StrayBytesBeforeAHeaderKeepItsSectionApart)
{
    IniFile ini;
    ini.setText(QString::fromLatin1("[Meter_2]\nDevAddr=2\n\x01\x7f\xff[Meter_3]\nDevAddr=3\n"
                                    "Note=see [Meter_2]\n  garbage [ Meter_4 ] \nDevAddr=4\n"));
    EXPECT_EQ(ini.sectionNames(), (QStringList{"Meter_2", "Meter_3", "Meter_4"}));
    EXPECT_EQ(ini.readString(QStringLiteral("Meter_2"), QStringLiteral("DevAddr")), QStringLiteral("2"));
    EXPECT_EQ(ini.readString(QStringLiteral("Meter_3"), QStringLiteral("DevAddr")), QStringLiteral("3"));
    // "=" before the bracket: a value that ends in a bracket, not a header.
    EXPECT_EQ(ini.readString(QStringLiteral("Meter_3"), QStringLiteral("Note")), QStringLiteral("see [Meter_2]"));
    EXPECT_EQ(ini.readString(QStringLiteral("Meter_4"), QStringLiteral("DevAddr")), QStringLiteral("4"));
}

TEST(IniFileText, ManySectionsAndKeysAreFoundByNameAndWrittenInPlace)
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("[Port_%1]\nName=C%1\nname=shadowed\n").arg(i);
    IniFile ini;
    ini.setText(text);
    EXPECT_EQ(ini.sectionNames().size(), 2000);
    EXPECT_EQ(ini.readString(QStringLiteral("PORT_1999"), QStringLiteral("NAME")), QStringLiteral("C1999"));
    ini.writeString(QStringLiteral("port_7"), QStringLiteral("NAME"), QStringLiteral("X"));
    ini.writeString(QStringLiteral("Port_7"), QStringLiteral("Baudrate"), QStringLiteral("9600"));
    ini.writeString(QStringLiteral("Added"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(ini.keyNames(QStringLiteral("Port_7")), (QStringList{"Name", "name", "Baudrate"}));
    EXPECT_EQ(ini.readString(QStringLiteral("Port_7"), QStringLiteral("name")), QStringLiteral("X"));
    EXPECT_EQ(ini.sectionNames().last(), QStringLiteral("Added"));
    IniFile copy;
    copy.setText(ini.text());
    EXPECT_EQ(copy.text(), ini.text());
}

class IniFileOnDisk : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Tivora.ini")); }
};

TEST_F(IniFileOnDisk, OneChangedKeyKeepsEveryOtherLineAndAnUnchangedFileIsNotRewritten)
{
    ASSERT_TRUE(dir.isValid());
    WriteAll(path(), kSettings);

    IniFile ini(path());
    const QString textAtLoad = ini.text();
    EXPECT_EQ(textAtLoad.toUtf8(), kSettings);
    EXPECT_EQ(ini.readInteger(QStringLiteral("comm"), QStringLiteral("COMCOUNT"), 0), 2);

    // Writing the values read back unchanged leaves the text as loaded: nothing to save.
    ini.writeInteger(QStringLiteral("COMM"), QStringLiteral("comcount"), 2);
    ini.writeString(QStringLiteral("meter_0"), QStringLiteral("devmemo"), QStringLiteral("Main feeder"));
    EXPECT_EQ(ini.text(), textAtLoad);

    ini.writeString(QStringLiteral("METER_0"), QStringLiteral("DEVMEMO"), QStringLiteral("Tail feeder"));
    ASSERT_NE(ini.text(), textAtLoad);
    ASSERT_TRUE(ini.save()) << ini.errorString().toStdString();

    QByteArray expected = kSettings;
    expected.replace("DevMemo=Main feeder", "DevMemo=Tail feeder");
    EXPECT_EQ(ReadAll(path()), expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Tivora.ini"});
}

TEST_F(IniFileOnDisk, AbsentFileIsEmptyAndAnUnreadableOneIsReported)
{
    IniFile ini;
    EXPECT_TRUE(ini.load(path()));
    EXPECT_TRUE(ini.text().isEmpty());
    EXPECT_EQ(ini.fileName(), path());

    // A folder where the file should be cannot be read.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Tivora.ini")));
    ini.writeString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"));
    EXPECT_FALSE(ini.load(path()));
    EXPECT_TRUE(ini.text().isEmpty());
    EXPECT_FALSE(ini.errorString().isEmpty());
}

TEST_F(IniFileOnDisk, ReadsUtf8OrWindows1252AndWritesUtf8)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"UTF-8", "[Meter_0]\r\nDevMemo=Z\xC3\xA4hler 20\xE2\x82\xAC\r\n"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[Meter_0]\nDevMemo=Z\xC3\xA4hler 20\xE2\x82\xAC\n"},
        {"Windows-1252", "[Meter_0]\r\nDevMemo=Z\xE4hler 20\x80\r\n"},
    };
    const QString memo = QStringLiteral("Z\u00E4hler 20\u20AC");
    for (const auto& f : files) {
        WriteAll(path(), f.bytes);
        IniFile ini(path());
        EXPECT_EQ(ini.readString(QStringLiteral("meter_0"), QStringLiteral("devmemo")), memo) << f.name;
        ASSERT_TRUE(ini.save());
        EXPECT_EQ(ReadAll(path()), QByteArray("[Meter_0]\r\nDevMemo=Z\xC3\xA4hler 20\xE2\x82\xAC\r\n\r\n")) << f.name;
    }
}

TEST_F(IniFileOnDisk, AFailedSaveLeavesTheOldFileWhole)
{
    WriteAll(path(), kSettings);
    IniFile ini(path());
    ini.writeString(QStringLiteral("Comm"), QStringLiteral("ComCount"), QStringLiteral("3"));

    // No temporary file can be made beside it in a read-only folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool writable = QFileInfo(dir.path()).isWritable(); // root ignores permissions
    const bool saved = ini.save();
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(path()), writable ? ini.text().toUtf8() : kSettings);
    if (!writable) {
        EXPECT_FALSE(saved);
        EXPECT_FALSE(ini.errorString().isEmpty());
    }

    // Nor in a folder that does not exist.
    EXPECT_FALSE(ini.saveAs(dir.filePath(QStringLiteral("missing/x.pmt"))));
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}
