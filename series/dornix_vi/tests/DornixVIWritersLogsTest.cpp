#include "DornixVITestSupport.h"

#include "foundation/IniFile.h"
#include "device/RegisterEntries.h"
#include "series/dornix_vi/DornixVICatalogue.h"

#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/RefusedRead.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

const QString kRegistersWrong =
    QStringLiteral("The value of Registers is wrong. Please click the [Clear All] button, and try again.");
const QString kBytesUsedWrong =
    QStringLiteral("The value of Bytes Used is wrong. Please click the [Clear All] button, and try again.");

QString Zeros(int bytes) { return QStringLiteral(",00").repeated(bytes); }

// The head, list and mode blocks of each data log.
struct DataLogAt {
    uint16_t head, list, mode;
};
constexpr DataLogAt kLogsAt[3] = {{0x1100, 0x1102, 0x11B2}, {0x11C0, 0x11C2, 0x1272}, {0x1280, 0x1282, 0x1332}};

// n copies of an entry, each followed by ";".
QString Repeated(const char* entry, int n) { return (QLatin1String(entry) + u';').repeated(n); }

// n entries of no name from register first on, each followed by ";": n registers, none twice.
QString Unnamed(int first, int n)
{
    QString list;
    for (int i = 0; i < n; ++i)
        list += QStringLiteral("%1: ;").arg(first + i, 4, 16, QLatin1Char('0')).toUpper();
    return list;
}

class DornixVIWritersLogsTest : public ::testing::Test {
protected:
    void SetUp() override { Make("3.01"); }

    void Make(const char* firmware)
    {
        form = std::make_unique<F>(nullptr, 1, ViRecordingFrameClass());
        form->FormCreate();
        form->FirmwareVersion = QString::fromLatin1(firmware);
        form->PageQueue.clear();
        for (int log = 1; log <= 3; ++log) {
            Log(log, "DataLogSet", "4000: Frequency;4062: Harmonic V A 2nd;");
            Log(log, "Registers", "3");
            Log(log, "Sectors", "10");
            Log(log, "Interval", "15");
            Log(log, "ScheduledHour", "6");
            Log(log, "ScheduledMinute", "30");
            form->Settings.SetChoice(Key(log, "LoggingTimer"), 1);
            form->Settings.SetDate(Key(log, "StartDate"), QDate(2024, 3, 5));
            form->Settings.SetTime(Key(log, "StartTime"), QTime(13, 5, 9));
            form->Settings.SetDate(Key(log, "EndDate"), QDate(2025, 12, 31));
            form->Settings.SetTime(Key(log, "EndTime"), QTime(23, 59, 58));
        }
        // The logs' information as the meter reported it: 5, 6 and 7 records.
        for (int log = 0; log < 3; ++log)
            form->BeforeDecoding(uint16_t(0x6100 + 0x100 * log), Information(5 + log));
        form->DataLogRequestedFirst = {1, 2, 3};
    }

    static QList<uint16_t> Information(uint16_t used)
    {
        QList<uint16_t> words(12, 0);
        words[3] = used;
        words[4] = 18;
        return words;
    }
    // The used records of each log as the meter reported them; -1 for none known.
    std::array<qint64, 3> UsedRecords() const
    {
        std::array<qint64, 3> used{};
        for (int log = 0; log < 3; ++log) {
            const auto words = form->ReportedWords(uint16_t(0x6100 + 0x100 * log), 12);
            used[log] = words ? qint64((*words)[2]) << 16 | (*words)[3] : -1;
        }
        return used;
    }

    static QString Key(int log, const char* field) { return QStringLiteral("Log%1_").arg(log) + QLatin1String(field); }
    void Log(int log, const char* field, const QString& value) { form->Settings.SetText(Key(log, field), value); }
    void Log(int log, const char* field, const char* value) { Log(log, field, QString::fromLatin1(value)); }

    bool Send(int log)
    {
        bool (F::*writers[])() = {&F::SendDataLog1Settings, &F::SendDataLog2Settings, &F::SendDataLog3Settings};
        return (form.get()->*writers[log - 1])();
    }

    PinnedLocale locale;
    std::unique_ptr<F> form;
};

// --- data logs ------------------------------------------------------------------------------------

TEST_F(DornixVIWritersLogsTest, DataLogWritesHeadListAndModeThenReadsThemBack)
{
    const struct {
        int log;
        const char* head;
        const char* list;
        const char* mode;
        QStringList readBacks;
    } cases[] = {
        {1, "01,10,11,00,00,02,04", "01,10,11,02,00,75,EA", "01,10,11,B2,00,07,0E",
         {"01,03,11,00,00,02", "01,03,11,02,00,75", "01,03,11,B2,00,08", "01,03,60,00,00,04"}},
        {2, "01,10,11,C0,00,02,04", "01,10,11,C2,00,75,EA", "01,10,12,72,00,07,0E",
         {"01,03,11,C0,00,02", "01,03,11,C2,00,75", "01,03,12,72,00,08", "01,03,60,00,00,04"}},
        {3, "01,10,12,80,00,02,04", "01,10,12,82,00,75,EA", "01,10,13,32,00,07,0E",
         {"01,03,12,80,00,02", "01,03,12,82,00,75", "01,03,13,32,00,08", "01,03,60,00,00,04"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        Make("3.01");
        ScriptedPrompt prompt;
        ASSERT_TRUE(Send(c.log));
        const QStringList expected = QStringList{
            QLatin1String(c.head) + ",03,0A,00,0F",
            QLatin1String(c.list) + ",40,00,40,01,40,62" + Zeros(228),
            QLatin1String(c.mode) + ",00,01,18,03,05,0D,05,09,19,0C,1F,17,3B,3A",
        } + c.readBacks;
        EXPECT_EQ(form->PageQueue, expected);
        EXPECT_EQ(form->DataLogRegisterLists[c.log - 1],
                  (QStringList{QStringLiteral("4000: Frequency"), QStringLiteral("4062: Harmonic V A 2nd")}));
        for (int log = 0; log < 3; ++log)
            EXPECT_EQ(form->DataLogSettingsWritten[log], log == c.log - 1);
        // The meter erases all three logs: a Read waits for their information again.
        EXPECT_EQ(UsedRecords(), (std::array<qint64, 3>{-1, -1, -1}));
        EXPECT_EQ(form->DataLogRequestedFirst, (std::array<qint32, 3>{-1, -1, -1}));
    }
}

// A write of a log's layout leaves nothing of the meter's former header and map behind: until
// both are read back the list is the user's, and an untouched Update Device writes the user's
// entries, never the former map cut by the new count (the harmonic entry replaced by 0x4002).
// Read back, the list is the meter's again.
TEST_F(DornixVIWritersLogsTest, ALayoutWriteLeavesNoFormerListBehind)
{
    const QString typed = QStringLiteral("4000: Frequency;4062: Harmonic V A 2nd;");
    const QString typedList = QStringLiteral("01,10,11,02,00,75,EA,40,00,40,01,40,62,00,00");
    for (const bool listReadBack : {false, true}) {
        SCOPED_TRACE(listReadBack ? "the list read back" : "the list's read-back lost");
        Make("3.01");
        ScriptedPrompt prompt;  // a box now fails the test
        QList<uint16_t> map = {0x4000, 0x4001, 0x4002, 0x4003};
        map.resize(117);
        form->F03Response(0x1100, {0x020A, 15});
        form->F03Response(0x1102, map);
        form->F03Response(0x11B2, {0, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_EQ(form->Settings.Text(Key(1, "DataLogSet")), QStringLiteral("4000: Frequency;"));
        Log(1, "DataLogSet", typed);
        Log(1, "Registers", "3");
        ASSERT_TRUE(Send(1));
        ASSERT_TRUE(form->PageQueue.value(1).startsWith(typedList));
        form->PageQueue.clear();
        EXPECT_TRUE(form->DataLogMeterRegisters(0).isEmpty()) << "the former list is not the meter's";

        form->F03Response(0x1100, {0x030A, 15});
        if (listReadBack) {
            QList<uint16_t> written = {0x4000, 0x4001, 0x4062};
            written.resize(117);
            form->F03Response(0x1102, written);
        }
        form->F03Response(0x11B2, {0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(form->Settings.Text(Key(1, "Registers")), QStringLiteral("3"));
        EXPECT_EQ(form->Settings.Text(Key(1, "DataLogSet")), typed);
        EXPECT_EQ(form->DataLogMeterRegisters(0),
                  listReadBack ? QList<uint16_t>({0x4000, 0x4001, 0x4062}) : QList<uint16_t>());

        ASSERT_TRUE(Send(1));
        ASSERT_GE(form->PageQueue.size(), 2);
        EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,10,11,00,00,02,04,03,0A,00,0F"));
        EXPECT_TRUE(form->PageQueue[1].startsWith(typedList)) << form->PageQueue[1].left(60).toStdString();
    }
}

// A header refused as lacking (01, 02, 03) is a log of no registers and no sectors: its counts,
// interval, bytes, track bar and list come from the refusal, never from the saved settings the
// window opened with, and are filed so; a header the meter reported keeps its words.
TEST_F(DornixVIWritersLogsTest, ARefusedHeaderGivesItsCountsAndListFromTheRefusal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("refused.pmt"));
    for (const int exception : {1, 2, 3})
        for (const bool reported : {false, true}) {
            SCOPED_TRACE(testing::Message() << "exception " << exception << (reported ? ", after the header came" : ""));
            // The window's saved settings: three registers, ten sectors, every 15 minutes.
            Make("3.01");
            Log(1, "BytesUsed", "6");
            if (reported)
                form->F03Response(0x1100, {0x0205, 30});
            RefuseRead(*form, 0x1100, 2, exception);
            RefuseRead(*form, 0x1102, 117, exception);
            const QString registers = reported ? QStringLiteral("2") : QStringLiteral("0");
            EXPECT_EQ(form->Settings.Text(Key(1, "Registers")), registers);
            EXPECT_EQ(form->Settings.Text(Key(1, "Sectors")), reported ? QStringLiteral("5") : QStringLiteral("0"));
            EXPECT_EQ(form->Settings.Text(Key(1, "Interval")), reported ? QStringLiteral("30") : QStringLiteral("0"));
            EXPECT_EQ(form->Settings.Text(Key(1, "BytesUsed")), reported ? QStringLiteral("4") : QStringLiteral("0"));
            EXPECT_EQ(form->Settings.Choice(Key(1, "TrackBar")), reported ? 5 : 0);
            if (!reported) {
                EXPECT_EQ(form->Settings.Text(Key(1, "DataLogSet")), QString());
                EXPECT_TRUE(form->DataLogRegisterLists[0].isEmpty());
            }
            form->ExportSettings(path, false);
            const IniFile filed(path);
            QString section;
            for (const QString& each : filed.sectionNames())
                if (filed.keyNames(each).contains(Key(1, "Registers")))
                    section = each;
            ASSERT_FALSE(section.isEmpty());
            EXPECT_EQ(filed.readString(section, Key(1, "Registers")), registers);
            if (!reported)
                EXPECT_EQ(filed.readString(section, Key(1, "DataLogSet"), QStringLiteral("x")), QString());
        }
}

TEST_F(DornixVIWritersLogsTest, DataLogModeWordAndScheduledStart)
{
    const struct {
        const char* firmware;
        int timer;
        bool scheduled;
        const char* modeAndStart;  // mode word, start date, start time
        QTime startTimeAfter;
    } cases[] = {
        {"3.01", 0, true, ",00,02,18,03,05,06,1E,00", QTime(6, 30, 0)},
        {"2.90", 0, true, ",00,00,18,03,05,0D,05,09", QTime(13, 5, 9)},
        {"3.01", 0, false, ",00,00,18,03,05,0D,05,09", QTime(13, 5, 9)},
        {"3.01", 1, true, ",00,01,18,03,05,0D,05,09", QTime(13, 5, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(c.firmware)).arg(c.timer).arg(c.scheduled).toStdString());
        Make(c.firmware);
        form->Settings.SetChoice(Key(1, "LoggingTimer"), c.timer);
        form->Settings.SetFlag(Key(1, "ScheduledMode"), c.scheduled);
        ASSERT_TRUE(Send(1));
        ASSERT_EQ(form->PageQueue.size(), 7);
        EXPECT_EQ(form->PageQueue[2],
                  QStringLiteral("01,10,11,B2,00,07,0E") + QLatin1String(c.modeAndStart) + ",19,0C,1F,17,3B,3A");
        EXPECT_EQ(form->Settings.Time(Key(1, "StartTime")), c.startTimeAfter);
    }
}

TEST_F(DornixVIWritersLogsTest, DataLogListUpToARecordIsWrittenLongerOrMiscountedIsRefused)
{
    const struct {
        const char* name;
        QString set;
        const char* registers;
        bool written;
        const char* listData = nullptr;  // the list's first words, where the case says them
    } cases[] = {
        // An entry of no name is the one register the meter listed: a float's first word alone too.
        {"registers of no name", "4000: ;5000: ;4062: Harmonic V A 2nd;", "3", true, ",40,00,50,00,40,62,00,00"},
        // Two-register parameters count twice.
        {"count one short", "4000: Frequency;4062: Harmonic V A 2nd;", "2", false},
        {"count one over", "4000: Frequency;4062: Harmonic V A 2nd;", "4", false},
        {"114 registers", Unnamed(0x5000, 113) + "405A: THD Volts AN/AB;", "114", true},
        {"115 registers", Unnamed(0x5000, 114) + "405A: THD Volts AN/AB;", "115", false},
        {"117 registers fill the block", Unnamed(0x5000, 117), "117", false},
        // An entry listed again goes again, as a meter holds such a list; it takes its registers
        // again, so a record's 114 hold the same entry 57 times and no more.
        {"an entry twice", "4000: Frequency;405A: THD Volts AN/AB;4000: Frequency;", "5", true,
         ",40,00,40,01,40,5A,40,00,40,01,00,00"},
        {"one entry for a whole record", Repeated("4000: Frequency", 57), "114", true, ",40,00,40,01,40,00,40,01"},
        {"one entry past a record", Repeated("4000: Frequency", 58), "116", false},
        {"empty list", "", "0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make("3.01");
        Log(2, "DataLogSet", c.set);
        Log(2, "Registers", c.registers);
        ScriptedPrompt prompt;
        if (!c.written)
            prompt.answer(Answer::Ok);
        EXPECT_TRUE(Send(2)) << "a refusal is not a failure";
        if (!c.written) {
            EXPECT_EQ(prompt.captions(), QStringList{QStringLiteral("Prompt")});
            EXPECT_TRUE(prompt.texts().value(0).startsWith(kRegistersWrong)) << prompt.texts().value(0).toStdString();
            EXPECT_TRUE(form->PageQueue.isEmpty());
            EXPECT_FALSE(form->DataLogSettingsWritten[1]);
            EXPECT_EQ(UsedRecords(), (std::array<qint64, 3>{5, 6, 7}));
            continue;
        }
        ASSERT_EQ(form->PageQueue.size(), 7);
        // 117 registers after the seven-byte head, whatever the list.
        EXPECT_EQ(form->PageQueue[1].split(u',').size(), 7 + 234);
        EXPECT_TRUE(form->PageQueue[0].startsWith(QStringLiteral("01,10,11,C0,00,02,04,") + QStringLiteral("%1").arg(QString::fromLatin1(c.registers).toInt(), 2, 16, QLatin1Char('0')).toUpper()));
        if (c.listData) {
            EXPECT_TRUE(form->PageQueue[1].startsWith(QStringLiteral("01,10,11,C2,00,75,EA") + QLatin1String(c.listData)))
                << form->PageQueue[1].toStdString();
        }
    }
}

// Pages add only names of the catalogue, so a list that names a register the meter does not log
// or takes more registers than a record comes from an edited file: it is refused naming each
// fault, and nothing of its group goes; the other lists still go. An entry listed again is no
// fault of its own (a meter may hold such a list), only registers it takes.
TEST_F(DornixVIWritersLogsTest, ListsTheMeterCannotTakeWholeAreRefusedNamingEachFault)
{
    const struct {
        const char* name;
        QString dataLog;         // with its count of registers
        QStringList customRead;  // with its count of bytes
        QStringList named;       // in the refusal of both
    } cases[] = {
        {"a register the catalogue does not name", "4000: Frequency;0123: Watt Total;",
         {"4000: Frequency (float)", "0123: Watt Total"},
         {"cannot log", "0123: Watt Total"}},
        {"too many registers", Unnamed(0x5000, 113) + "4000: Frequency;",
         Unnamed(0x5000, 31).split(u';', Qt::SkipEmptyParts) << QStringLiteral("4000: Frequency (float)"),
         {"more than the"}},
        {"every fault at once", Unnamed(0x5000, 113) + "4000: Frequency;0123: Watt Total;4000: Frequency;",
         Unnamed(0x5000, 31).split(u';', Qt::SkipEmptyParts)
             << QStringLiteral("4000: Frequency (float)") << QStringLiteral("0123: Watt Total")
             << QStringLiteral("4000: Frequency (float)"),
         {"cannot log", "0123: Watt Total", "more than the"}},
    };
    const auto registersOf = [](const QString& list) {
        int registers = 0;
        for (const QString& entry : list.split(u';', Qt::SkipEmptyParts))
            registers += EntryRegisterCount(entry, &DornixVICatalogue::DataLogRegisterSize);
        return registers;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make("3.53");
        Log(2, "DataLogSet", c.dataLog);
        Log(2, "Registers", QString::number(registersOf(c.dataLog)));
        int bytes = 0;
        for (const QString& entry : c.customRead)
            bytes += 2 * EntryRegisterCount(entry, &DornixVICatalogue::CustomReadRegisterSize);
        form->CustomReadRegisters = c.customRead;
        form->Settings.SetText(QStringLiteral("CustomRead_BytesUsed"), QString::number(bytes));
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok).answer(Answer::Ok);
        EXPECT_TRUE(Send(2)) << "a refusal is not a failure";
        EXPECT_TRUE(form->PageQueue.isEmpty());
        EXPECT_FALSE(form->DataLogSettingsWritten[1]);
        EXPECT_TRUE(form->SendCustomReadSettings());
        EXPECT_TRUE(form->PageQueue.isEmpty());
        const QStringList texts = prompt.texts();
        ASSERT_EQ(texts.size(), 2);
        EXPECT_TRUE(texts[0].startsWith(kRegistersWrong + u'\n')) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("Data Log 2"))) << texts[0].toStdString();
        EXPECT_TRUE(texts[1].startsWith(kBytesUsedWrong + u'\n')) << texts[1].toStdString();
        EXPECT_TRUE(texts[1].contains(QStringLiteral("Custom Read"))) << texts[1].toStdString();
        for (const QString& text : texts)
            for (const QString& part : c.named)
                EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
        // The other logs' lists still go (a box now would fail the test).
        EXPECT_TRUE(Send(1));
        EXPECT_EQ(form->PageQueue.size(), 7);
    }
}

TEST_F(DornixVIWritersLogsTest, DataLogTextWithoutANumberQueuesNothing)
{
    const struct {
        const char* field;
        const char* value;
        const char* message;
    } cases[] = {
        // The refusal names the field.
        {"Registers", "three", "'three' is not a valid number for Log3_Registers"},
        {"Interval", "often", "'often' is not a valid number for Log3_Interval"},
        {"ScheduledHour", "x", "'x' is not a valid number for Log3_ScheduledHour"},
        {"ScheduledMinute", "", "'' is not a valid number for Log3_ScheduledMinute"},
        // Values that do not fit their byte or word would run into the next field.
        {"Sectors", "256", "'256' is out of range for Log3_Sectors"},
        {"Interval", "65536", "'65536' is out of range for Log3_Interval"},
        {"ScheduledHour", "24", "'24' is out of range for Log3_ScheduledHour"},
        {"ScheduledMinute", "60", "'60' is out of range for Log3_ScheduledMinute"},
        {"DataLogSet", "XYZ: Frequency;", "'XYZ' is not a valid register"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field + std::string(" ") + c.value);
        Make("3.01");
        form->Settings.SetChoice(Key(3, "LoggingTimer"), 0);
        form->Settings.SetFlag(Key(3, "ScheduledMode"), true);
        Log(3, c.field, c.value);
        form->PageQueue << QStringLiteral("01,03,10,00,00,01");
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok, QLatin1String(c.message));
        EXPECT_FALSE(Send(3));
        EXPECT_EQ(prompt.captions(), QStringList{QStringLiteral("Error")});
        EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,10,00,00,01")});
        EXPECT_FALSE(form->DataLogSettingsWritten[2]);
        EXPECT_EQ(form->Settings.Time(Key(3, "StartTime")), QTime(13, 5, 9));
        EXPECT_TRUE(form->DataLogRegisterLists[2].isEmpty());
    }
}

// Sectors or an interval left blank (as the page shows them, and a file files them, while the
// header has not come) is nobody's entry: it goes as the meter's header holds it, beside the
// registers the list makes and the other field as typed. While the meter has not reported the
// header, the log writes nothing and says what it waits for.
// A field of the layout left blank (as the page shows it while the meter's header or map has not
// come) goes as the meter holds it: the header's count, sectors or interval, the map's list. Where
// the meter has not reported that block yet, it is read and the write waits for it, saying so.
TEST_F(DornixVIWritersLogsTest, ALayoutFieldLeftBlankGoesAsTheMeterHoldsItOrWaitsForIt)
{
    const struct {
        const char* blank;
        const char* header;  // the header's request bytes after the write's count, the meter's {0x0307, 20}
        const char* waitsFor;  // while the meter has reported neither block
    } cases[] = {
        {"Sectors", ",03,07,00,0F", "data log 3 header"},
        {"Interval", ",03,0A,00,14", "data log 3 header"},
        {"Registers", ",03,0A,00,0F", "data log 3 header"},
        {"DataLogSet", nullptr, "data log 3 list"},
    };
    for (const auto& c : cases)
        for (const bool reported : {false, true}) {
            if (reported && !c.header)
                continue;  // a list the map gave shows it: a blank one is the user's
            SCOPED_TRACE(testing::Message() << c.blank << " blank" << (reported ? ", the header reported" : ""));
            Make("3.01");
            // The list waits for the map once the header said it lists something.
            if (reported || !c.header)
                form->F03Response(0x1280, {0x0307, 20});
            // What the page stores: the list and its count, the other field as typed.
            Log(3, "DataLogSet", "4000: Frequency;4062: Harmonic V A 2nd;");
            Log(3, "Registers", "3");
            Log(3, "Sectors", "10");
            Log(3, "Interval", "15");
            Log(3, c.blank, "");
            form->PageQueue.clear();
            ScriptedPrompt prompt;
            if (reported) {
                ASSERT_TRUE(Send(3));
                ASSERT_FALSE(form->PageQueue.isEmpty());
                EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,10,12,80,00,02,04") + QLatin1String(c.header));
                EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(u'|').toStdString();
            } else {
                prompt.answer(Answer::Ok, TFormDeviceLogic::NotReportedText(QLatin1String(c.waitsFor), false));
                EXPECT_FALSE(Send(3));
                EXPECT_EQ(prompt.captions(), QStringList{QStringLiteral("Data Log 3")});
                EXPECT_TRUE(form->PageQueue.isEmpty());
                EXPECT_FALSE(form->DataLogSettingsWritten[2]);
            }
        }
}

// The start and end stamps go out as year - 2000, month, day, hour, minute, second; a stamp
// never set goes out as the page shows it (2000-01-01, 00:00:00), and a year the byte cannot hold
// is refused.
TEST_F(DornixVIWritersLogsTest, DataLogStampsGoOutAsTheirBytesOrAreRefused)
{
    const struct {
        QDate start;
        QTime startTime;
        QDate end;
        QTime endTime;
        const char* stamps;   // start date and time, end date and time, or "" when refused
        const char* refusal;
    } cases[] = {
        {QDate(), QTime(), QDate(), QTime(), ",00,01,01,00,00,00,00,01,01,00,00,00", ""},
        {QDate(2000, 1, 1), QTime(0, 0), QDate(2099, 12, 31), QTime(23, 59, 59), ",00,01,01,00,00,00,63,0C,1F,17,3B,3B", ""},
        // A year byte of 100 or more goes as that byte.
        {QDate(2024, 3, 5), QTime(13, 5, 9), QDate(2255, 12, 31), QTime(0, 0), ",18,03,05,0D,05,09,FF,0C,1F,00,00,00", ""},
        {QDate(2024, 3, 5), QTime(13, 5, 9), QDate(2256, 1, 1), QTime(0, 0), "",
         "'2256-01-01' is not a valid date for Log2_EndDate"},
        {QDate(1999, 12, 31), QTime(0, 0), QDate(), QTime(), "", "'1999-12-31' is not a valid date for Log2_StartDate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamps);
        Make("3.01");
        form->Settings.SetDate(Key(2, "StartDate"), c.start);
        form->Settings.SetTime(Key(2, "StartTime"), c.startTime);
        form->Settings.SetDate(Key(2, "EndDate"), c.end);
        form->Settings.SetTime(Key(2, "EndTime"), c.endTime);
        ScriptedPrompt prompt;
        if (*c.refusal) {
            prompt.answer(Answer::Ok, QLatin1String(c.refusal));
            EXPECT_FALSE(Send(2));
            EXPECT_EQ(prompt.captions(), QStringList{QStringLiteral("Error")});
            EXPECT_TRUE(form->PageQueue.isEmpty()) << "nothing of the group goes out";
            EXPECT_FALSE(form->DataLogSettingsWritten[1]);
            continue;
        }
        ASSERT_TRUE(Send(2));
        ASSERT_GE(form->PageQueue.size(), 3);
        EXPECT_EQ(form->PageQueue[2], QStringLiteral("01,10,12,72,00,07,0E,00,01") + QLatin1String(c.stamps));
    }
}

// A schedule the meter never set (zero bytes) goes back as those bytes while its block is
// untouched; once the user changes the mode (the daily start's flag too) both stamps go as the page
// shows them, a date never set as 2000-01-01; a stamp changed goes so alone, the other as read.
TEST_F(DornixVIWritersLogsTest, AnUnsetScheduleGoesBackAsReadUntilItsBlockChanges)
{
    const struct {
        const char* change;
        std::function<void(DornixVISettings&)> edit;
        const char* block;  // the mode word and the stamps
    } cases[] = {
        {"untouched", [](DornixVISettings&) {}, "00,00,00,00,00,00,00,00,00,00,00,00,00,00"},
        {"mode", [](DornixVISettings& s) { s.SetChoice(QStringLiteral("Log1_LoggingTimer"), 1); },
         "00,01,00,01,01,00,00,00,00,01,01,00,00,00"},
        {"end date", [](DornixVISettings& s) { s.SetDate(QStringLiteral("Log1_EndDate"), QDate(2150, 6, 30)); },
         "00,00,00,00,00,00,00,00,96,06,1E,00,00,00"},
        {"start time", [](DornixVISettings& s) { s.SetTime(QStringLiteral("Log1_StartTime"), QTime(8, 9, 10)); },
         "00,00,00,01,01,08,09,0A,00,00,00,00,00,00"},
        {"daily start", [](DornixVISettings& s) {
             s.SetFlag(QStringLiteral("Log1_ScheduledMode"), true);
             s.SetText(QStringLiteral("Log1_ScheduledHour"), QStringLiteral("7"));
         },
         "00,02,00,01,01,07,00,00,00,01,01,00,00,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        Make("3.01");
        form->F03Response(0x1100, {0x0000, 15});
        form->F03Response(0x11B2, {0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_FALSE(form->Settings.Date(Key(1, "StartDate")).isValid());
        Log(1, "Registers", "0");
        Log(1, "DataLogSet", "");
        c.edit(form->Settings);
        form->PageQueue.clear();
        ASSERT_TRUE(Send(1));
        ASSERT_GE(form->PageQueue.size(), 3);
        EXPECT_EQ(form->PageQueue[2], QStringLiteral("01,10,11,B2,00,07,0E,") + QLatin1String(c.block));
    }
}

// A daily start the meter holds outside a time of day (hour 30, minute 90) goes back through its
// settings file as the meter's bytes; an hour or minute the user types is still checked.
TEST_F(DornixVIWritersLogsTest, ADailyStartTheMeterHeldGoesBackThroughItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("meter.pmt"));
    const auto load = [&](const QList<uint16_t>& mode) {
        Make("3.01");
        form->F03Response(0x1100, {0x0000, 15});
        form->F03Response(0x11B2, mode);
        Log(1, "Registers", "0");
        Log(1, "DataLogSet", "");
    };
    // Mode 2 from 2024-03-05 at 30:90:17, to 2025-01-01 00:00:00.
    load({2, 0x1803, 0x051E, 0x5A11, 0x1901, 0x0100, 0, 0});
    EXPECT_EQ(form->Settings.Text(Key(1, "ScheduledHour")), QStringLiteral("30"));
    EXPECT_EQ(form->Settings.Text(Key(1, "ScheduledMinute")), QStringLiteral("90"));
    form->ExportSettings(path, false);

    // Another meter, of no schedule: "Import and Update" writes the first meter's schedule as it held it,
    // the daily start's second too.
    load({0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(form->ImportSettings(path));
    form->PageQueue.clear();
    ASSERT_TRUE(Send(1));
    ASSERT_GE(form->PageQueue.size(), 3);
    EXPECT_EQ(form->PageQueue[2], QStringLiteral("01,10,11,B2,00,07,0E,00,02,18,03,05,1E,5A,11,19,01,01,00,00,00"));

    // Typed, an hour or minute past a time of day is refused naming its field.
    for (const auto& [field, typed] : {std::pair{"ScheduledMinute", "91"}, std::pair{"ScheduledHour", "24"}}) {
        SCOPED_TRACE(field);
        load({0, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_TRUE(form->ImportSettings(path));
        Log(1, field, typed);
        form->PageQueue.clear();
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok, QStringLiteral("'%1' is out of range for %2").arg(QLatin1String(typed), Key(1, field)));
        EXPECT_FALSE(Send(1));
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }
}

// A list a meter holds with an entry twice (each data log, the custom-read map) goes back through
// its settings file as the meter holds it: "Import Device Settings" into a meter of the same model
// holding other lists, then each writer ("Import and Update", a page's Update), writes the first
// meter's lists word for word; into the meter it came from, the lists that meter holds.
TEST_F(DornixVIWritersLogsTest, ListsAMeterHoldsWithARepeatGoBackThroughItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("meter.pmt"));
    // Per log: Frequency twice around Harmonic V A 2nd; THD Volts AN/AB three times beside a
    // register of no name twice; the same float in two places at the ends of a full record.
    QList<uint16_t> full(114, 0x5000);
    full[0] = 0x4000, full[1] = 0x4001, full[112] = 0x4000, full[113] = 0x4001;
    const QList<uint16_t> logged[3] = {{0x4000, 0x4001, 0x4062, 0x4000, 0x4001},
                                       {0x405A, 0x5000, 0x405A, 0x5000, 0x405A},
                                       full};
    // Frequency (int) twice around Frequency (float), then the float again.
    const QList<uint16_t> mapped = {0x3200, 0x4000, 0x4001, 0x3200, 0x4000, 0x4001};
    const auto bytes = [](const QList<uint16_t>& words) {
        QString text;
        for (const uint16_t word : words)
            text += QStringLiteral(",%1,%2").arg(word >> 8, 2, 16, QLatin1Char('0')).arg(word & 0xFF, 2, 16, QLatin1Char('0'));
        return text.toUpper();
    };
    const auto load = [&](const std::array<QList<uint16_t>, 3>& lists, const QList<uint16_t>& map) {
        Make("3.53");
        for (int log = 0; log < 3; ++log) {
            const DataLogAt at = kLogsAt[log];
            QList<uint16_t> list = lists[size_t(log)];
            const uint16_t count = uint16_t(list.size());
            list.resize(117);
            form->F03Response(at.head, {uint16_t(count << 8 | 10), 15});
            form->F03Response(at.list, list);
            form->F03Response(at.mode, {0, 0x1803, 0x0506, 0x0708, 0x1901, 0x0203, 0x0405, 0});
        }
        QList<uint16_t> words{uint16_t(2 * map.size())};
        words += map;
        words.resize(33);
        form->F03Response(0x6B00, words);
        form->PageQueue.clear();
    };
    // What the writers queue, the list and map writes alone.
    const auto written = [&] {
        ScriptedPrompt prompt;  // a box now fails the test
        for (int log = 1; log <= 3; ++log)
            EXPECT_TRUE(Send(log));
        EXPECT_TRUE(form->SendCustomReadSettings());
        QStringList writes;
        for (const QString& request : std::as_const(form->PageQueue))
            if (request.startsWith(QLatin1String("01,10,6B,00")) || request.contains(QLatin1String(",00,75,EA,")))
                writes << request;
        return writes;
    };
    QStringList expected;
    for (int log = 0; log < 3; ++log) {
        QList<uint16_t> list = logged[log];
        list.resize(117);
        expected << QStringLiteral("01,10") + bytes({kLogsAt[log].list}) + QStringLiteral(",00,75,EA") + bytes(list);
    }
    QList<uint16_t> map{uint16_t(2 * mapped.size())};
    map += mapped;
    map.resize(33);
    expected << QStringLiteral("01,10,6B,00,00,21,42") + bytes(map);

    load({logged[0], logged[1], logged[2]}, mapped);
    EXPECT_EQ(form->DataLogRegisterLists[0],
              (QStringList{"4000: Frequency", "4062: Harmonic V A 2nd", "4000: Frequency"}));
    form->ExportSettings(path, false);
    for (const bool sameMeter : {false, true}) {
        SCOPED_TRACE(sameMeter ? "into the meter it came from" : "into another meter");
        if (sameMeter)
            load({logged[0], logged[1], logged[2]}, mapped);
        else
            load({QList<uint16_t>{0x4062}, {}, {0x405B}}, {0x3201});
        ASSERT_TRUE(form->ImportSettings(path));
        EXPECT_EQ(written(), expected);
    }
}

// An untouched list goes back as the map words the meter held, whatever its header's count: the
// list block's 117 words and nothing past them (the byte count says 234 bytes).
TEST_F(DornixVIWritersLogsTest, AnUntouchedListGoesBackAsTheWordsTheMeterHeldAndNoMore)
{
    const auto bytes = [](const QList<uint16_t>& words) {
        QString text;
        for (const uint16_t word : words)
            text += QStringLiteral(",%1,%2").arg(word >> 8, 2, 16, QLatin1Char('0')).arg(word & 0xFF, 2, 16, QLatin1Char('0'));
        return text.toUpper();
    };
    // Frequency (float) and Harmonic V A 2nd; a word the meter keeps past the count.
    QList<uint16_t> list = {0x4000, 0x4001, 0x4062};
    list.resize(117);
    list[116] = 0x5000;
    for (const uint16_t registers : {uint16_t(0), uint16_t(3)}) {
        SCOPED_TRACE(registers);
        Make("3.53");
        const DataLogAt at = kLogsAt[0];
        form->F03Response(at.head, {uint16_t(registers << 8 | 10), 15});
        form->F03Response(at.list, list);
        form->F03Response(at.mode, {0, 0x1803, 0x0506, 0x0708, 0x1901, 0x0203, 0x0405, 0});
        form->PageQueue.clear();
        ScriptedPrompt prompt;
        ASSERT_TRUE(Send(1));
        ASSERT_GE(form->PageQueue.size(), 2);
        EXPECT_EQ(form->PageQueue[1], QStringLiteral("01,10,11,02,00,75,EA") + bytes(list));
    }
}

// --- custom read ----------------------------------------------------------------------------------

TEST_F(DornixVIWritersLogsTest, CustomReadWritesTheMapOf64Bytes)
{
    const struct {
        const char* name;
        QStringList entries;
        const char* bytesUsed;
        QString data;  // after the byte count
    } cases[] = {
        {"int and float", {"3200: Frequency (int)", "4000: Frequency (float)"}, "6", ",32,00,40,00,40,01" + Zeros(58)},
        {"empty", {}, "0", Zeros(64)},
        {"registers of no name, a float's first word alone", {"4000: ", "5000: ", "3200: Frequency (int)"}, "6",
         ",40,00,50,00,32,00" + Zeros(58)},
        {"float demand of the second range", {"4600: Dmd I A (float)"}, "4", ",46,00,46,01" + Zeros(60)},
        {"TOU energy", {"7300: Ep_imp_Sharp (CMI)"}, "4", ",73,00,73,01" + Zeros(60)},
        {"an entry twice, as listed", {"3200: Frequency (int)", "4000: Frequency (float)", "3200: Frequency (int)"}, "8",
         ",32,00,40,00,40,01,32,00" + Zeros(56)},
        {"sixteen floats fill the map", Unnamed(0x4000, 32).split(u';', Qt::SkipEmptyParts), "64",
         QStringLiteral(",40,00,40,01,40,02,40,03,40,04,40,05,40,06,40,07,40,08,40,09,40,0A,40,0B,40,0C,40,0D,40,0E,"
                        "40,0F,40,10,40,11,40,12,40,13,40,14,40,15,40,16,40,17,40,18,40,19,40,1A,40,1B,40,1C,40,1D,"
                        "40,1E,40,1F")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make("3.53");
        form->CustomReadRegisters = c.entries;
        form->Settings.SetText(QStringLiteral("CustomRead_BytesUsed"), QLatin1String(c.bytesUsed));
        ScriptedPrompt prompt;
        ASSERT_TRUE(form->SendCustomReadSettings());
        const QString count = QStringLiteral(",00,%1").arg(QString::fromLatin1(c.bytesUsed).toInt(), 2, 16, QLatin1Char('0')).toUpper();
        EXPECT_EQ(form->PageQueue, (QStringList{QStringLiteral("01,10,6B,00,00,21,42") + count + c.data,
                                                QStringLiteral("01,03,6B,00,00,21")}));
        ASSERT_FALSE(form->PageQueue.isEmpty());
        EXPECT_EQ(form->PageQueue[0].split(u',').size(), 7 + 66);
    }
}

TEST_F(DornixVIWritersLogsTest, CustomReadMiscountedOrOver64BytesIsRefused)
{
    const struct {
        const char* name;
        QStringList entries;
        const char* bytesUsed;
    } cases[] = {
        {"count short", {"3200: Frequency (int)", "4000: Frequency (float)"}, "4"},
        {"count over", {"3200: Frequency (int)"}, "4"},
        {"seventeen floats", Unnamed(0x4000, 34).split(u';', Qt::SkipEmptyParts), "68"},
        {"one float seventeen times", Repeated("4000: Frequency (float)", 17).split(u';', Qt::SkipEmptyParts), "68"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make("3.53");
        form->CustomReadRegisters = c.entries;
        form->Settings.SetText(QStringLiteral("CustomRead_BytesUsed"), QLatin1String(c.bytesUsed));
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok);
        EXPECT_TRUE(form->SendCustomReadSettings());
        EXPECT_EQ(prompt.captions(), QStringList{QStringLiteral("Prompt")});
        EXPECT_TRUE(prompt.texts().value(0).startsWith(kBytesUsedWrong)) << prompt.texts().value(0).toStdString();
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }
}

TEST_F(DornixVIWritersLogsTest, CustomReadTextWithoutANumberQueuesNothing)
{
    const struct {
        const char* bytesUsed;
        QStringList entries;
        const char* message;
    } cases[] = {
        {"six", {"3200: Frequency (int)"}, "'six' is not a valid integer value"},
        {"", {}, "'' is not a valid integer value"},
        {"2", {"Frequency"}, "'Frequency' is not a valid register"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytesUsed);
        form->PageQueue.clear();
        form->CustomReadRegisters = c.entries;
        form->Settings.SetText(QStringLiteral("CustomRead_BytesUsed"), QLatin1String(c.bytesUsed));
        ScriptedPrompt prompt;
        prompt.answer(Answer::Ok, QLatin1String(c.message));
        EXPECT_FALSE(form->SendCustomReadSettings());
        EXPECT_EQ(prompt.captions(), QStringList{QStringLiteral("Error")});
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }
}

}  // namespace
