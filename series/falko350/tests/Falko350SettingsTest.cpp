#include "series/falko350/Falko350Settings.h"

#include "foundation/IniFile.h"
#include "foundation/glbMain.h"
#include "series/falko350/Falko350Format.h"
#include "series/falko350/tests/Falko350TestSupport.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// The words of a write request text ("01,10,hh,ll,nn,nn,bc" + words).
QList<uint16_t> WrittenWords(const QString& request)
{
    const QStringList bytes = request.split(u',');
    QList<uint16_t> words;
    for (qsizetype i = 7; i + 1 < bytes.size(); i += 2)
        words << uint16_t((bytes[i].toUInt(nullptr, 16) << 8) | bytes[i + 1].toUInt(nullptr, 16));
    return words;
}

// Register blocks as a meter would answer them: block 0100 of the 360 group, 21 registers.
QList<uint16_t> General360Block()
{
    QList<uint16_t> w(21, 0);
    w[0] = 7;       // password
    w[1] = 5;       // address
    w[2] = 9600;
    w[3] = 50;      // Imax
    w[4] = 75;      // Umax
    w[5] = 1;       // RO1 output
    w[6] = 500;
    w[7] = 2;
    w[8] = 1500;
    w[9] = 1;       // AO object: current
    w[10] = 30;     // backlight
    w[11] = 2;      // alarm items: current
    w[12] = 1;      // operator
    w[13] = 10;     // delay
    w[14] = 2;      // output
    const auto setpoint = SingleWords(12.5f);
    w[15] = setpoint[0];
    w[16] = setpoint[1];
    const auto low = SingleWords(4.0f);
    w[17] = low[0];
    w[18] = low[1];
    const auto high = SingleWords(5.0f);
    w[19] = high[0];
    w[20] = high[1];
    return w;
}

Falko350Settings Decoded360(int dividerKind = 1)
{
    Falko350Settings s;
    DecodeSettingsBlock(s, Falko360Fields(), 0x0100, General360Block(), dividerKind);
    DecodeSettingsBlock(s, Falko360Fields(), 0x0117, {24, 5}, dividerKind);
    return s;
}

TEST(Falko350Settings, EveryWrittenRegisterHasExactlyOneField)
{
    const struct {
        const char* group;
        const QList<Falko350Field>& fields;
        QList<std::pair<uint16_t, int>> writes;
    } groups[] = {
        {"360", Falko360Fields(), {{0x0100, 17}, {0x0111, 4}, {0x0117, 2}}},
        {"380", Falko380Fields(), {{0x0100, 9}, {0x0109, 25}, {0x012A, 6}}},
    };
    for (const auto& group : groups) {
        QHash<int, int> owners;
        for (const Falko350Field& field : group.fields)
            for (int r = 0; r < field.width(); ++r)
                if (field.kind != Falko350FieldKind::DIBit)
                    owners[field.reg + r]++;
        for (const auto& [first, count] : group.writes)
            for (int r = first; r < first + count; ++r)
                EXPECT_EQ(owners.value(r), 1) << group.group << " register " << std::hex << r;
    }
}

TEST(Falko350Settings, General360BlockReadsIntoTheModel)
{
    PinnedLocale locale;
    const Falko350Settings s = Decoded360();
    EXPECT_EQ(s.Password, QStringLiteral("0007"));
    EXPECT_EQ(s.Address, QStringLiteral("5"));
    EXPECT_EQ(s.Umax, QStringLiteral("75 mV"));
    EXPECT_EQ(s.AOObject, 1);
    EXPECT_EQ(s.LowLimit, QStringLiteral("4.000"));   // in the unit of a current
    EXPECT_EQ(s.HighLimit, QStringLiteral("5.000"));
    EXPECT_EQ(s.AlarmItems, 2);
    EXPECT_EQ(s.AlarmSetpoint, QStringLiteral("12.50"));
    EXPECT_EQ(s.AlarmOutput, 2);
    EXPECT_EQ(s.VSensorInput, QStringLiteral("24"));
    EXPECT_EQ(s.VSensorOutput, QStringLiteral("5"));

    Falko350Settings p;
    DecodeSettingsBlock(p, Falko360Fields(), 0x0100, QList<uint16_t>{12345} + General360Block().mid(1), 1);
    EXPECT_EQ(p.Password, QStringLiteral("12345"));

    const struct {
        int kind;
        const char* umax;
    } dividers[] = {{0, "0"}, {1, "75 mV"}, {2, "75 V"}, {3, "75 V"}, {4, "75 mA"}};
    for (const auto& d : dividers)
        EXPECT_EQ(Decoded360(d.kind).Umax, QString::fromLatin1(d.umax)) << d.kind;
}

TEST(Falko350Settings, General360WriteSendsWhatWasRead)
{
    PinnedLocale locale;
    Falko350Settings s = Decoded360();
    const Falko350Write write = BuildGeneralSettings360Write(s, s.Password);
    ASSERT_TRUE(write.ok()) << write.error.toStdString();
    EXPECT_EQ(write.address, 5);
    ASSERT_EQ(write.requests.size(), 5);
    EXPECT_TRUE(write.requests[0].startsWith(QStringLiteral("01,10,01,00,00,11,22,")));
    EXPECT_TRUE(write.requests[1].startsWith(QStringLiteral("01,10,01,11,00,04,08,")));
    EXPECT_EQ(write.requests[2], QStringLiteral("01,03,01,00,00,15"));
    EXPECT_EQ(write.requests[3], QStringLiteral("01,10,01,17,00,02,04,00,18,00,05"));
    EXPECT_EQ(write.requests[4], QStringLiteral("01,03,01,17,00,02"));
    EXPECT_EQ(WrittenWords(write.requests[0]) + WrittenWords(write.requests[1]), General360Block());

    // The alarm quantity "none" writes the single 0.0 whatever the text says.
    s.AlarmItems = 0;
    s.AlarmSetpoint = QStringLiteral("whatever");
    s.AOObject = 1;
    s.HighLimit = QStringLiteral("5.000");
    const Falko350Write none = BuildGeneralSettings360Write(s, s.Password);
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(WrittenWords(none.requests[0]).mid(15, 2), (QList<uint16_t>{0, 0}));
    EXPECT_EQ(WrittenWords(none.requests[1]).mid(2, 2), (QList<uint16_t>{0x40A0, 0x0000}));
    Falko350Settings back;
    back.AlarmItems = 0;
    DecodeSettingsBlock(back, Falko360Fields(), 0x0100, WrittenWords(none.requests[0]) + WrittenWords(none.requests[1]), 1);
    EXPECT_EQ(back.AlarmSetpoint, QString());
}

TEST(Falko350Settings, General380WritesFollowTheFirmware)
{
    PinnedLocale locale;
    const struct {
        const char* firmware;
        QStringList heads;
    } rows[] = {
        {"2.00", {"01,10,01,00,00,09,12", "01,10,01,09,00,19,32", "01,03,01,00,00,22"}},
        {"2.01",
         {"01,10,01,00,00,09,12", "01,10,01,09,00,19,32", "01,03,01,00,00,22", "01,10,01,25,00,01,02",
          "01,03,01,25,00,01"}},
        {"2.10",
         {"01,10,01,00,00,09,12", "01,10,01,09,00,19,32", "01,03,01,00,00,22", "01,10,01,25,00,01,02",
          "01,03,01,25,00,01"}},
        {"2.11",
         {"01,10,01,00,00,09,12", "01,10,01,09,00,19,32", "01,03,01,00,00,22", "01,10,01,25,00,01,02",
          "01,03,01,25,00,01", "01,10,01,2A,00,06,0C", "01,03,01,2A,00,06"}},
    };
    const Falko350Settings s = Model380();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.firmware);
        const Falko350Write write = BuildGeneralSettings380Write(s, s.Password, QString::fromLatin1(row.firmware));
        ASSERT_TRUE(write.ok()) << write.error.toStdString();
        QStringList heads;
        for (const QString& r : write.requests)
            heads << r.left(r.startsWith(QStringLiteral("01,10")) ? 20 : 17);
        EXPECT_EQ(heads, row.heads);
    }

    const Falko350Write write = BuildGeneralSettings380Write(s, s.Password, QStringLiteral("2.11"));
    const QList<uint16_t> block = WrittenWords(write.requests[0]) + WrittenWords(write.requests[1]);
    ASSERT_EQ(block.size(), 34);
    const auto setpoint = SingleWords(250.5f);
    EXPECT_EQ(block.mid(0, 9), (QList<uint16_t>{1234, 9, 38400, 3, 100, 75, 1, 600, 1}));
    EXPECT_EQ(block.mid(9, 10), (QList<uint16_t>{2, 1, 20, 2, 100, 1, 0, 0, 0, 50}));
    EXPECT_EQ(block.mid(19, 7), (QList<uint16_t>{3, 500, 1, 1, 5, setpoint[0], setpoint[1]}));
    EXPECT_EQ(block.mid(26, 8), (QList<uint16_t>{2, 700, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(WrittenWords(write.requests[3]), QList<uint16_t>{3});
    EXPECT_EQ(WrittenWords(write.requests[5]), (QList<uint16_t>{1, 80, 1000, 3, 100, 3200}));

    // What was written reads back into the same model.
    Falko350Settings back;
    DecodeSettingsBlock(back, Falko380Fields(), 0x0100, block, 0);
    DecodeSettingsBlock(back, Falko380Fields(), 0x0125, WrittenWords(write.requests[3]), 0);
    DecodeSettingsBlock(back, Falko380Fields(), 0x012A, WrittenWords(write.requests[5]), 0);
    Falko350Settings expected = s;
    expected.AO1HighLimit = QStringLiteral("100");
    expected.RO1AlarmSetpoint = QStringLiteral("250.5");
    expected.RO2AlarmSetpoint.clear();
    IniFile a, b;
    WriteFalkoSection(a, 1, expected);
    WriteFalkoSection(b, 1, back);
    EXPECT_EQ(a.text(), b.text());
}

TEST(Falko350Settings, RefusedFieldsQueueNothingOfTheGroup)
{
    PinnedLocale locale;
    const struct {
        const char* what;
        std::function<void(Falko350Settings&)> edit;
        const char* error;
    } rows[] = {
        {"address 0", [](Falko350Settings& s) { s.Address = "0"; }, "Invalid device address for Communication, Address"},
        {"address 248", [](Falko350Settings& s) { s.Address = "248"; }, "Invalid device address for Communication, Address"},
        {"address text", [](Falko350Settings& s) { s.Address = "nine"; }, "Invalid device address for Communication, Address"},
        {"baud rate beyond a register", [](Falko350Settings& s) { s.Baudrate = "70000"; },
         "'70000' is out of range for Communication, Baud Rate"},
        {"negative on time", [](Falko350Settings& s) { s.RO1MomentaryOnTime = "-1"; },
         "'-1' is out of range for RO1 Output Mode, On Time"},
        {"a unit where an integer is due", [](Falko350Settings& s) { s.VMaxInput = "600 V"; },
         "'600 V' is not a valid number for Voltage, Rated Input"},
        {"nothing chosen", [](Falko350Settings& s) { s.Parity = -1; }, "No value is chosen for Communication, Parity"},
        {"setpoint text", [](Falko350Settings& s) { s.RO1AlarmSetpoint = "high"; },
         "'high' is not a valid number for RO Alarm Limit, RO1, Setpoint"},
        {"setpoint beyond a single", [](Falko350Settings& s) { s.RO1AlarmSetpoint = "1e40"; },
         "'1e40' is out of range for RO Alarm Limit, RO1, Setpoint"},
        {"a late field of the pulse outputs", [](Falko350Settings& s) { s.RO2DOPulseConst = "x"; },
         "'x' is not a valid number for RO2 Output Mode, Pulse Constant"},
        {"DI type beyond a bit", [](Falko350Settings& s) { s.DI2Type = 2; }, "'2' is out of range for DI 2 Type"},
        // Four digits: a fifth would leave no entry the network password check could pass.
        {"password of five digits", [](Falko350Settings& s) { s.Password = "12345"; },
         "'12345' is out of range for Security, Password: a password is 0000 to 9999"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Falko350Settings s = Model380();
        row.edit(s);
        const Falko350Write write = BuildGeneralSettings380Write(s, s.Password, QStringLiteral("2.11"));
        EXPECT_EQ(write.error, QString::fromLatin1(row.error));
        EXPECT_TRUE(write.requests.isEmpty());
    }
    Falko350Settings s = Decoded360();
    s.Umax = QStringLiteral("abc mV");
    EXPECT_EQ(BuildGeneralSettings360Write(s, s.Password).error, QStringLiteral("'abc mV' is not a valid number for Current Divider, Output U-max"));
    s = Decoded360();
    EXPECT_EQ(BuildGeneralSettings360Write(s, QStringLiteral("")).error,
              QStringLiteral("'' is not a valid number for Security, Password"));
}

// The words a group's writes put at reg (count of them), empty when no write covers it.
QList<uint16_t> WordsAt(const QStringList& requests, int reg, int count)
{
    for (const QString& request : requests) {
        const QStringList bytes = request.split(u',');
        if (bytes.size() < 7 || bytes[1] != QLatin1String("10"))
            continue;
        const int start = int((bytes[2].toUInt(nullptr, 16) << 8) | bytes[3].toUInt(nullptr, 16));
        const QList<uint16_t> words = WrittenWords(request);
        if (reg >= start && reg + count <= start + words.size())
            return words.mid(reg - start, count);
    }
    return {};
}

// Every entry of the general groups and the data-log block against the limit values of its
// register type: the words it sends, or a refusal naming it that sends nothing of the group. A
// choice left empty (-1) is refused the same way.
TEST(Falko350Settings, EveryEntrySendsItsRegisterTypeOrIsRefusedNamingIt)
{
    PinnedLocale locale;
    using S = Falko350Settings;
    enum class Group { G360, G380, DataLog };
    const struct {
        Group group;
        QString S::*text;  // a text field, or
        int S::*choice;    // a choice field
        const char* name;
        const char* entry;          // the text, or the choice's value
        QList<uint16_t> sent;       // the words at the field's register; empty: refused
    } rows[] = {
        {Group::G360, &S::Imax, nullptr, "Imax", "-1", {}},
        {Group::G360, &S::Imax, nullptr, "Imax", "65535", {0xFFFF}},
        {Group::G360, &S::Imax, nullptr, "Imax", "65536", {}},
        {Group::G360, &S::Imax, nullptr, "Imax", "70000", {}},
        {Group::G360, &S::Imax, nullptr, "Imax", "1e300", {}},
        {Group::G360, &S::Imax, nullptr, "Imax", "12x", {}},
        {Group::G360, &S::Umax, nullptr, "Umax", "65535 mV", {0xFFFF}},
        {Group::G360, &S::Umax, nullptr, "Umax", "70000 mV", {}},
        {Group::G360, &S::BacklightTime, nullptr, "BacklightTime", "-1", {}},
        {Group::G360, &S::AlarmDelay, nullptr, "AlarmDelay", "70000", {}},
        {Group::G360, &S::AlarmSetpoint, nullptr, "AlarmSetpoint", "1e300", {}},
        {Group::G360, &S::Password, nullptr, "Password", "9999", {9999}},
        {Group::G360, &S::Password, nullptr, "Password", "10000", {}},  // no network entry could match it
        {Group::G360, &S::Password, nullptr, "Password", "70000", {}},
        {Group::G360, &S::Password, nullptr, "Password", "-1", {}},
        {Group::G360, nullptr, &S::AlarmItems, "AlarmItems", "-1", {}},
        {Group::G380, &S::RO1DOPulseConst, nullptr, "RO1DOPulseConst", "65535", {0xFFFF}},
        {Group::G380, &S::RO1DOPulseConst, nullptr, "RO1DOPulseConst", "65536", {}},
        {Group::G380, &S::AO1HighLimit, nullptr, "AO1HighLimit", "70000", {}},
        {Group::G380, &S::IDividerOutput, nullptr, "IDividerOutput", "-1", {}},
        {Group::G380, &S::RO2AlarmDelay, nullptr, "RO2AlarmDelay", "12x", {}},
        {Group::G380, &S::RO1AlarmSetpoint, nullptr, "RO1AlarmSetpoint", "1e300", {}},
        {Group::G380, nullptr, &S::Parity, "Parity", "-1", {}},
        {Group::G380, nullptr, &S::DI1Type, "DI1Type", "-1", {}},
        {Group::G380, nullptr, &S::DI1Type, "DI1Type", "2", {}},
        {Group::DataLog, &S::LoggingInterval, nullptr, "LoggingInterval", "65535", {0xFFFF}},
        {Group::DataLog, &S::LoggingInterval, nullptr, "LoggingInterval", "70000", {}},
        {Group::DataLog, &S::LoggingInterval, nullptr, "LoggingInterval", "-1", {}},
        {Group::DataLog, &S::LoggingInterval, nullptr, "LoggingInterval", "12x", {}},
        {Group::DataLog, nullptr, &S::LoggingMode, "LoggingMode", "-1", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + row.entry);
        S s = row.group == Group::G360 ? Decoded360() : Model380();
        s.LoggingInterval = QStringLiteral("15");
        if (row.text)
            s.*row.text = QLatin1String(row.entry);
        else
            s.*row.choice = QString::fromLatin1(row.entry).toInt();
        const QString name = QLatin1String(row.name);
        // A refusal names the field as its page shows it, never by its settings-file key.
        QString caption = name == QLatin1String("LoggingMode") ? QStringLiteral("Logging Mode, Mode")
                                                              : QStringLiteral("Logging Mode, Interval");
        Falko350Write write;
        int reg = 0x0502;  // the interval of the data-log block
        if (row.group == Group::DataLog) {
            const QString text = BuildDataLogBlockText(s, &write.error);
            if (!text.isEmpty())
                write.requests << QStringLiteral("01,10,05,00,00,25,4A") + text;
        } else {
            const QList<Falko350Field>& fields = row.group == Group::G360 ? Falko360Fields() : Falko380Fields();
            write = row.group == Group::G360 ? BuildGeneralSettings360Write(s, s.Password)
                                             : BuildGeneralSettings380Write(s, s.Password, QStringLiteral("2.11"));
            for (const Falko350Field& field : fields)
                if (name == QLatin1String(field.key)) {
                    reg = field.reg;
                    caption = QLatin1String(field.caption);
                }
        }
        if (row.sent.isEmpty()) {
            EXPECT_NE(caption, name);
            EXPECT_TRUE(write.error.contains(caption)) << write.error.toStdString();
            EXPECT_TRUE(write.requests.isEmpty());
        } else {
            ASSERT_TRUE(write.error.isEmpty()) << write.error.toStdString();
            EXPECT_EQ(WordsAt(write.requests, reg, int(row.sent.size())), row.sent);
        }
    }

    // The password the meter holds goes back as it is, even where no entry could type it.
    S held = Decoded360();
    held.Password = QStringLiteral("12345");
    const Falko350Write back = BuildGeneralSettings360Write(held, held.Password, QStringLiteral("12345"));
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_EQ(WordsAt(back.requests, 0x0100, 1), QList<uint16_t>{12345});
}

QList<uint16_t> DataLogWords(const Falko350Settings& s)
{
    QString error;
    const QString text = BuildDataLogBlockText(s, &error);
    EXPECT_EQ(error, QString());
    return WrittenWords(QStringLiteral("01,10,05,00,00,25,4A") + text);
}

// The start and end stamps go out as year - 2000, month, day, hour, minute, 00 in the block's
// words; a stamp never set, encoded (not the meter's own words), goes out as the 2000-01-01 00:00
// its pickers show, and a year the byte cannot hold is refused naming its field.
TEST(Falko350Settings, DataLogStampsGoOutAsTheirBytesOrAreRefused)
{
    const struct {
        QDate start;
        QTime startTime;
        QDate end;
        QTime endTime;
        QList<uint16_t> stamps;  // words 3..8, empty when refused
        const char* refused;
    } rows[] = {
        {QDate(), QTime(), QDate(), QTime(), {0x0001, 0x0100, 0x0000, 0x0001, 0x0100, 0x0000}, ""},
        {QDate(2000, 1, 1), QTime(0, 0), QDate(2099, 12, 31), QTime(23, 59, 30),
         {0x0001, 0x0100, 0x0000, 0x630C, 0x1F17, 0x3B00}, ""},
        {QDate(2024, 3, 5), QTime(10, 30), QDate(2150, 1, 1), QTime(0, 0),
         {0x1803, 0x050A, 0x1E00, 0x9601, 0x0100, 0x0000}, ""},  // a year byte of 150, as a meter reports it
        {QDate(2024, 3, 5), QTime(10, 30), QDate(2256, 1, 1), QTime(0, 0), {}, "Logging Mode, End Time"},
        {QDate(1999, 12, 31), QTime(10, 30), QDate(), QTime(), {}, "Logging Mode, Start Time"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.refused);
        Falko350Settings s;
        s.LoggingMode = 1;
        s.LoggingInterval = QStringLiteral("15");
        s.LogStartDate = row.start;
        s.LogStartTime = row.startTime;
        s.LogEndDate = row.end;
        s.LogEndTime = row.endTime;
        QString error;
        const QString text = BuildDataLogBlockText(s, &error);
        if (*row.refused) {
            EXPECT_TRUE(text.isEmpty());
            EXPECT_TRUE(error.contains(QLatin1String(row.refused))) << error.toStdString();
            continue;
        }
        EXPECT_EQ(error, QString());
        EXPECT_EQ(WrittenWords(QStringLiteral("01,10,05,00,00,25,4A") + text).mid(3, 6), row.stamps);
    }
}

// An edit of one stamp moves only that stamp's words: the other goes back as the meter held it,
// its second, a date never set and bytes of no time of day included.
TEST(Falko350Settings, AnEditedStampLeavesTheOtherAsRead)
{
    // Start 2024-03-05 10:30:17, end never set (zero bytes) or of no time of day (hour 30, minute 70).
    const QList<uint16_t> starts[] = {{0x1803, 0x050A, 0x1E11}, {0x0000, 0x0000, 0x0000}};
    const QList<uint16_t> ends[] = {{0x0000, 0x0000, 0x0000}, {0x180C, 0x1F1E, 0x4621}, {0x9601, 0x0117, 0x3B2A}};
    for (const QList<uint16_t>& start : starts)
        for (const QList<uint16_t>& end : ends)
            for (const bool editStart : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "start " << start[0] << " end " << end[0] << (editStart ? " start" : " end")
                                                  << " edited");
                QList<uint16_t> words(37, 0xFFFF);
                words[0] = 1;
                words[1] = 1;
                words[2] = 15;
                words[9] = 0x062D;
                words[10] = 0;
                for (int i = 0; i < 3; ++i) {
                    words[3 + i] = start[i];
                    words[6 + i] = end[i];
                }
                Falko350Settings s;
                DecodeDataLogBlock(s, words);
                if (editStart)
                    s.LogStartDate = QDate(2025, 6, 30);
                else
                    s.LogEndTime = QTime(8, 15);
                const QList<uint16_t> back = DataLogWords(s);
                ASSERT_EQ(back.size(), 37);
                if (editStart) {
                    EXPECT_EQ(back.mid(3, 2), (QList<uint16_t>{0x1906, uint16_t(0x1E00 | (start[1] ? 0x0A : 0))}));
                    EXPECT_EQ(back.mid(6, 3), end);
                } else {
                    EXPECT_EQ(back.mid(3, 3), start);
                    EXPECT_EQ(back[7] & 0x00FF, 8);
                    EXPECT_EQ(back[8], 0x0F00);
                }
            }
}

// A stamp or daily time the meter held goes back through the settings file word for word: its
// second and any byte the file's date and time cannot hold (no date, no time of day) with it. An
// older file, which keeps no words, reads as before; a date changed in the file goes as its text.
TEST(Falko350Settings, HeldStampsGoBackThroughTheSettingsFile)
{
    PinnedLocale locale;
    // Words 3-9 of the block: start stamp, end stamp (date, hour / minute, second), daily time.
    const struct {
        const char* name;
        QList<uint16_t> stamps;
    } rows[] = {
        {"held seconds 0xC7 and 17", {0x1803, 0x050A, 0x1EC7, 0x180C, 0x1F17, 0x3B11, 0x062D}},
        {"no date, a date of month 13", {0x0000, 0x0000, 0x0000, 0x180D, 0x200A, 0x1E00, 0x0000}},
        {"no time of day", {0x1803, 0x051E, 0x4621, 0x9601, 0x01FF, 0xFFFF, 0x1E46}},
    };
    const auto block = [](const QList<uint16_t>& stamps) {
        QList<uint16_t> words(37, 0xFFFF);
        words[0] = 1;
        words[1] = 1;
        words[2] = 15;
        words[10] = 0;
        for (int i = 0; i < 7; ++i)
            words[3 + i] = stamps[i];
        return words;
    };
    const QList<uint16_t> other{0x1901, 0x0101, 0x0100, 0x1902, 0x0202, 0x0200, 0x0102};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Falko350Settings meter = Model380();
        DecodeDataLogBlock(meter, block(row.stamps));
        IniFile file;
        WriteFalkoSection(file, 1, meter);
        // Another meter: "Import and Update" writes the first meter's words.
        Falko350Settings back = Model380();
        DecodeDataLogBlock(back, block(other));
        EXPECT_TRUE(ReadFalkoSection(file, 1, back).isEmpty());
        EXPECT_EQ(DataLogWords(back).mid(3, 7), row.stamps);

        // An older file keeps only the texts: a second goes as 0, bytes of no date or time as the
        // texts stand for them.
        IniFile older;
        for (const QString& key : file.keyNames(QStringLiteral("Falko 380")))
            if (!key.endsWith(QLatin1String(".Words")))
                older.writeString(QStringLiteral("Falko 380"), key, file.readString(QStringLiteral("Falko 380"), key));
        Falko350Settings fromOlder = Model380();
        DecodeDataLogBlock(fromOlder, block(other));
        ReadFalkoSection(older, 1, fromOlder);
        Falko350Settings expected = Model380();
        DecodeDataLogBlock(expected, block(other));
        expected.LogStartDate = meter.LogStartDate, expected.LogStartTime = meter.LogStartTime;
        expected.LogEndDate = meter.LogEndDate, expected.LogEndTime = meter.LogEndTime;
        expected.LogSchedulingTime = meter.LogSchedulingTime;
        EXPECT_EQ(DataLogWords(fromOlder).mid(3, 7), DataLogWords(expected).mid(3, 7));

        // A start date changed in the file goes as its text; the end and daily time as held.
        IniFile edited;
        for (const QString& key : file.keyNames(QStringLiteral("Falko 380")))
            edited.writeString(QStringLiteral("Falko 380"), key, file.readString(QStringLiteral("Falko 380"), key));
        edited.writeString(QStringLiteral("Falko 380"), QStringLiteral("LogStartTime.Date"), QStringLiteral("45838"));
        Falko350Settings fromEdited = Model380();
        DecodeDataLogBlock(fromEdited, block(other));
        ReadFalkoSection(edited, 1, fromEdited);
        const QList<uint16_t> written = DataLogWords(fromEdited);
        EXPECT_EQ(written.mid(3, 2), (QList<uint16_t>{0x1906, uint16_t(0x1E00 | meter.LogStartTime.hour())}));
        EXPECT_EQ(written.mid(6, 4), row.stamps.mid(3, 4));
    }
}

TEST(Falko350Settings, DataLogBlockBothWays)
{
    Falko350Settings s;
    s.DataLogEnabled = true;
    s.LoggingMode = 1;
    s.LoggingInterval = QStringLiteral("15");
    s.LogStartDate = QDate(2024, 3, 5);
    s.LogStartTime = QTime(10, 30);
    s.LogEndDate = QDate(2024, 12, 31);
    s.LogEndTime = QTime(23, 59, 30);
    s.LogSchedulingTime = QTime(6, 45);
    s.LoggingDestSet = DataLogLabelsText({QStringLiteral("0200: Voltage"), QStringLiteral("0300: E_imp")});
    EXPECT_EQ(s.LoggingDestSet, QStringLiteral("\"0200: Voltage\",\"0300: E_imp\""));

    const QList<uint16_t> words = DataLogWords(s);
    ASSERT_EQ(words.size(), 37);
    EXPECT_EQ(words.mid(0, 11),
              (QList<uint16_t>{1, 1, 15, 0x1803, 0x050A, 0x1E00, 0x180C, 0x1F17, 0x3B00, 0x062D, 4}));
    EXPECT_EQ(words.mid(11, 4), (QList<uint16_t>{0x0200, 0x0201, 0x0300, 0x0301}));
    EXPECT_EQ(words.mid(15), QList<uint16_t>(22, 0xFFFF));

    Falko350Settings back;
    const QString text = DecodeDataLogBlock(back, words);
    EXPECT_EQ(text, BuildDataLogBlockText(s, nullptr));
    EXPECT_TRUE(back.DataLogEnabled);
    EXPECT_EQ(back.LoggingInterval, QStringLiteral("15"));
    EXPECT_EQ(back.LogStartDate, QDate(2024, 3, 5));
    EXPECT_EQ(back.LogStartTime, QTime(10, 30));
    EXPECT_EQ(back.LogEndTime, QTime(23, 59));
    EXPECT_EQ(back.LogSchedulingTime, QTime(6, 45));
    EXPECT_EQ(back.LoggingDestSet, s.LoggingDestSet);

    // A meter whose data log was never set: no dates, and the same block goes back unchanged.
    Falko350Settings blank;
    const QList<uint16_t> zeros(37, 0);
    const QString zeroText = DecodeDataLogBlock(blank, zeros);
    EXPECT_FALSE(blank.LogStartDate.isValid());
    EXPECT_FALSE(blank.LogEndDate.isValid());
    EXPECT_EQ(blank.LoggingDestSet, QString());
    EXPECT_EQ(DataLogWords(blank).mid(0, 11), zeros.mid(0, 11));

    // A meter list with a register no item takes and an item's first register alone: each is
    // listed under its number, goes through the file text and back word for word.
    QList<uint16_t> odd = words;
    odd[10] = 5;
    odd.replace(11, 0x0200);
    odd.replace(12, 0x0201);
    odd.replace(13, 0x5000);
    odd.replace(14, 0x0300);
    odd.replace(15, 0x0200);
    Falko350Settings listed;
    DecodeDataLogBlock(listed, odd);
    EXPECT_EQ(DataLogLabels(listed.LoggingDestSet),
              (QStringList{"0200: Voltage", "5000: ", "0300: ", "0200: "}));
    listed.Record.Clear();
    listed.LoggingDestSet = DataLogLabelsText(DataLogLabels(listed.LoggingDestSet));
    const QList<uint16_t> oddBack = DataLogWords(listed);
    EXPECT_EQ(oddBack.mid(10, 6), odd.mid(10, 6));
    EXPECT_EQ(oddBack.mid(16), QList<uint16_t>(21, 0xFFFF));

    // All 13 items fill the block.
    QStringList labels;
    for (int i = 0; i < 13; ++i)
        labels << Falko350Format::DataLogItemText(Falko350Format::DataLogRegisterAddress(i));
    s.LoggingDestSet = DataLogLabelsText(labels);
    const QList<uint16_t> full = DataLogWords(s);
    ASSERT_EQ(full.size(), 37);
    EXPECT_EQ(full[10], 26);
    EXPECT_EQ(full.mid(11, 2), (QList<uint16_t>{0x0200, 0x0201}));
    EXPECT_EQ(full.mid(35, 2), (QList<uint16_t>{0x030E, 0x030F}));

    // A list goes whole or is refused naming the log and what is wrong, never sent with entries
    // left out: labels no item takes, more than its 13 items (26 registers). An item named again
    // goes again, as a meter holds such a list, and takes its registers again.
    const QString voltage = QStringLiteral("0200: Voltage"), energy = QStringLiteral("0300: E_imp");
    const QString cannot = QStringLiteral("Data Log holds entries this meter cannot log; remove them, and try again:\n");
    const QString tooMany = QStringLiteral("Data Log takes %1 registers, more than the 26 this meter can log; remove entries, and try again.");
    QList<uint16_t> energy13{26};
    for (int i = 0; i < 13; ++i)
        energy13 << 0x0300 << 0x0301;
    const struct {
        const char* name;
        QStringList labels;
        QString refusal;
        QList<uint16_t> list;  // the count and the registers written, where it goes
    } lists[] = {
        {"labels no item takes", {QStringLiteral("0999: Unknown"), QStringLiteral("Watt"), voltage},
         cannot + QStringLiteral("0999: Unknown\nWatt"), {}},
        {"an item named twice", {energy, voltage, energy}, {}, {6, 0x0300, 0x0301, 0x0200, 0x0201, 0x0300, 0x0301}},
        {"one item 13 times", QStringList(13, energy), {}, energy13},
        {"one item 14 times", QStringList(14, energy), tooMany.arg(28), {}},
        {"a 14th item", labels + QStringList{QStringLiteral("5000: ")}, tooMany.arg(27), {}},
        {"15 items, two of them again", labels + labels.mid(0, 2), tooMany.arg(30), {}},
    };
    for (const auto& row : lists) {
        SCOPED_TRACE(row.name);
        Falko350Settings edited = s;
        edited.LoggingDestSet = DataLogLabelsText(row.labels);
        QString refusal;
        const bool goes = !BuildDataLogBlockText(edited, &refusal).isEmpty();
        EXPECT_EQ(refusal, row.refusal);
        EXPECT_EQ(goes, row.refusal.isEmpty());
        if (goes) {
            QList<uint16_t> list = row.list;
            list.resize(27, Falko350Format::EmptyItemSlot);
            EXPECT_EQ(DataLogWords(edited).mid(10), list);
        }
    }

    s.LoggingInterval = QStringLiteral("often");
    QString error;
    EXPECT_EQ(BuildDataLogBlockText(s, &error), QString());
    EXPECT_EQ(error, QStringLiteral("'often' is not a valid number for Logging Mode, Interval"));
}

TEST(Falko350Settings, SettingsFileReadsTheSameUnderAnotherRegionalSetting)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    Falko350Settings s = Model380();
    s.LogStartDate = QDate(2024, 3, 5);
    s.LogStartTime = QTime(10, 30, 15);
    s.LogEndDate = QDate(2025, 12, 31);
    s.LogEndTime = QTime(23, 59);
    s.LogSchedulingTime = QTime(6, 5);
    // The setpoints and limits as each setting shows them: "12,5" under de_DE is 12.5.
    const auto decimal = [](const QLocale& locale, int n) { return QStringLiteral("%1%2%3").arg(n).arg(locale.decimalPoint()).arg(5); };
    for (const auto& [written, read] : {std::pair{english, german}, std::pair{german, english}}) {
        // The 360 group's setpoint and limits, the 380 group's relay setpoints.
        for (const int model : {0, 1}) {
            const QString section = FalkoSettingsSection(model);
            QList<const Falko350Field*> decimals;
            for (const Falko350Field& field : FalkoGeneralFields(model))
                if (field.kind == Falko350FieldKind::Setpoint || field.kind == Falko350FieldKind::AOLimit) {
                    s.*field.text = decimal(written, int(decimals.size()) + 10);
                    decimals << &field;
                }
            ASSERT_EQ(decimals.size(), model == 0 ? 3 : 2);
            IniFile file;
            {
                PinnedLocale pinned(written);
                WriteFalkoSection(file, model, s);
            }
            for (qsizetype n = 0; n < decimals.size(); ++n)
                EXPECT_EQ(file.readString(section, QLatin1String(decimals[n]->key)), decimal(QLocale::c(), int(n) + 10));
            PinnedLocale pinned(read);
            Falko350Settings back;
            EXPECT_TRUE(ReadFalkoSection(file, model, back).isEmpty());
            for (qsizetype n = 0; n < decimals.size(); ++n)
                EXPECT_EQ(back.*decimals[n]->text, decimal(read, int(n) + 10)) << decimals[n]->key;
            if (model == 0)
                continue;
            EXPECT_EQ(back.LogStartDate, s.LogStartDate);
            EXPECT_EQ(back.LogStartTime, s.LogStartTime);
            EXPECT_EQ(back.LogEndDate, s.LogEndDate);
            EXPECT_EQ(back.LogEndTime, s.LogEndTime);
            EXPECT_EQ(back.LogSchedulingTime, s.LogSchedulingTime);
        }
    }
}

TEST(Falko350Settings, SettingsFileSections)
{
    PinnedLocale locale;
    Falko350Settings s = Model380();
    s.DataLogEnabled = true;
    s.LoggingDestSet = DataLogLabelsText({QStringLiteral("0204: Watt")});
    s.LoggingMode = 2;
    s.LoggingInterval = QStringLiteral("60");
    s.LogStartDate = QDate(2024, 3, 5);
    s.LogStartTime = QTime(10, 30);
    s.LogEndDate = QDate();
    s.LogSchedulingTime = QTime(17, 8);

    IniFile file;
    WriteFalkoSection(file, 1, s);
    EXPECT_EQ(file.readString(QStringLiteral("Falko 380"), QStringLiteral("Password")), QString());
    EXPECT_EQ(file.readString(QStringLiteral("Falko 380"), QStringLiteral("Address")), QStringLiteral("9"));
    EXPECT_EQ(file.readString(QStringLiteral("Falko 380"), QStringLiteral("LogStartTime.Date")), QStringLiteral("45356"));
    EXPECT_EQ(file.readString(QStringLiteral("Falko 380"), QStringLiteral("LogStartTime.Time")), QStringLiteral("0.4375"));
    const QStringList keys = file.keyNames(QStringLiteral("Falko 380"));
    ASSERT_EQ(keys.size(), 49);
    EXPECT_EQ(keys.mid(0, 4), (QStringList{"Password", "Address", "Baudrate", "Parity"}));
    EXPECT_EQ(keys.mid(38), (QStringList{"AO2LowLimit", "BacklightTime", "DataLogEnabled", "LoggingDestSet",
                                         "LoggingMode", "LoggingInterval", "LogStartTime.Date", "LogStartTime.Time",
                                         "LogEndTime.Date", "LogEndTime.Time", "LogScheduling.Time"}));

    // Read back into another model: everything but the address and the password.
    Falko350Settings back;
    back.Address = QStringLiteral("3");
    back.Password = QStringLiteral("0042");
    ReadFalkoSection(file, 1, back);
    EXPECT_EQ(back.Address, QStringLiteral("3"));
    EXPECT_EQ(back.Password, QStringLiteral("0042"));
    // The date never set is filed as day 0 and comes back as never set. No meter's words were
    // filed beside it (this model was read from none), so it goes as the 2000-01-01 the page shows;
    // a meter's zero bytes filed with it go back as they were (the data-log page's tests).
    EXPECT_EQ(file.readString(QStringLiteral("Falko 380"), QStringLiteral("LogEndTime.Date")), QStringLiteral("0"));
    EXPECT_FALSE(back.LogEndDate.isValid());
    EXPECT_EQ(DataLogWords(back).mid(6, 2), (QList<uint16_t>{0x0001, 0x0100}));
    back.Address = s.Address;
    back.Password = s.Password;
    IniFile again;
    WriteFalkoSection(again, 1, back);
    EXPECT_EQ(again.text(), file.text());

    // A password typed into the file is taken; missing keys keep the model's values.
    IniFile sparse;
    sparse.writeString(QStringLiteral("Falko 380"), QStringLiteral("Password"), QStringLiteral("1111"));
    sparse.writeString(QStringLiteral("Falko 380"), QStringLiteral("LogEndTime.Date"), QStringLiteral("soon"));
    // A date number that reads in no form is named and keeps the model's date.
    back.LogEndDate = QDate(2023, 7, 1);
    const Falko350Settings held = back;
    EXPECT_EQ(ReadFalkoSection(sparse, 1, back), QStringList{"Falko 380/LogEndTime.Date"});
    EXPECT_EQ(back.Password, QStringLiteral("1111"));
    EXPECT_EQ(back.Baudrate, held.Baudrate);
    EXPECT_EQ(back.Parity, held.Parity);
    EXPECT_EQ(back.DataLogEnabled, held.DataLogEnabled);
    EXPECT_EQ(back.LogStartDate, held.LogStartDate);
    EXPECT_EQ(back.LogEndDate, QDate(2023, 7, 1));
    EXPECT_EQ(back.LogSchedulingTime, held.LogSchedulingTime);

    IniFile km;
    WriteFalkoSection(km, 0, Decoded360());
    EXPECT_EQ(km.keyNames(QStringLiteral("KM734")),
              (QStringList{"Password", "Address", "Baudrate", "Imax", "Umax", "VSensorInput", "VSensorOutput",
                           "RO1Output", "RO1MomentaryOnTime", "RO2Output", "RO2MomentaryOnTime", "AOObject",
                           "HighLimit", "LowLimit", "BacklightTime", "AlarmItems", "AlarmOperator", "AlarmSetpoint",
                           "AlarmDelay", "AlarmOutput"}));
    EXPECT_EQ(km.readString(QStringLiteral("KM734"), QStringLiteral("Umax")), QStringLiteral("75 mV"));
}

}  // namespace
