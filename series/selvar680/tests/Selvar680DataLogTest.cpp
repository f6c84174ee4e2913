#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "foundation/DeviceSettingsFile.h"
#include "foundation/IniFile.h"
#include "foundation/glbMain.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/RefusedRead.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using F = TFormSelvar680Form;

class Selvar680DataLogTest : public ::testing::Test {
protected:
    void SetUp() override { Make(1); }

    void Make(int model)
    {
        form = std::make_unique<F>(nullptr, model, SvRecordingFrameClass());
        form->FormCreate();
    }

    // Log 1's layout as a page stores it: two entries of three registers, five sectors, a day.
    TDataLogSettings& TypedLayout()
    {
        TDataLogSettings& s = form->DataLogSettings[0];
        s.RegisterListText = QStringLiteral("3205: H1> Harmonic V A 2nd (Incoming);2024: R1> Watt A (Incoming);");
        s.Registers = QStringLiteral("3");
        s.Sectors = QStringLiteral("5");
        s.Interval = QStringLiteral("1440");
        return s;
    }

    static QList<uint16_t> List(QList<uint16_t> registers)
    {
        registers.resize(117);
        return registers;
    }

    SvShell shell;
    ScriptedPrompt prompt;
    PinnedLocale locale;
    std::unique_ptr<F> form;
};

// --- settings blocks --------------------------------------------------------------------------------

TEST_F(Selvar680DataLogTest, HeadersAddTheSectorsOfTheLogsBefore)
{
    form->F03Response(0x1300, {0x0A05, 0x000F});
    const TDataLogSettings& log1 = form->DataLogSettings[0];
    EXPECT_EQ(log1.Registers, QStringLiteral("10"));
    EXPECT_EQ(log1.Sectors, QStringLiteral("5"));
    EXPECT_EQ(log1.Interval, QStringLiteral("15"));
    EXPECT_EQ(log1.SectorEnd, 5);
    EXPECT_EQ(form->Meter.DataLogs.Registers(*form, 0), 10);

    form->F03Response(0x13C0, {0x0803, 0x0005});
    EXPECT_EQ(form->DataLogSettings[1].Sectors, QStringLiteral("3"));
    EXPECT_EQ(form->DataLogSettings[1].SectorEnd, 8);
    EXPECT_EQ(form->Meter.DataLogs.SectorEnd(*form, 1), 8);
    EXPECT_FALSE(form->DataLogListsReported());

    form->F03Response(0x1480, {0x0102, 0x0001});
    EXPECT_EQ(form->DataLogSettings[2].SectorEnd, 10);
    EXPECT_FALSE(form->DataLogListsReported()) << "the headers without their lists enable no Read";
    for (uint16_t list : {uint16_t(0x1302), uint16_t(0x13C2), uint16_t(0x1482)})
        form->F03Response(list, List({}));
    EXPECT_TRUE(form->DataLogListsReported());

    // Another length leaves the model as it is.
    form->F03Response(0x1300, {0x0101, 0x0001, 0});
    EXPECT_EQ(log1.Registers, QStringLiteral("10"));
}

TEST_F(Selvar680DataLogTest, RegisterListsByModelAndTarget)
{
    for (int model : {1, 0}) {
        Make(model);
        form->F03Response(0x1300, {0x0405, 0x000F});
        form->F03Response(0x1302, List({0x2000, 0x2001, 0x2024, 0x2025, 0x2026, 0x2027}));
        // A register the model's catalogue does not name is an entry of its number alone.
        const QStringList expected = model == 1 ? QStringList{"2000: R1> Frequency (Incoming)",
                                                              "2024: R1> Watt A (Incoming)"}
                                                : QStringList{"2000: ", "2001: ", "2024: R1> Watt A (Incoming)"};
        EXPECT_EQ(form->DataLogRegisterLists[0], expected) << "only the header's 4 registers count";
        EXPECT_EQ(form->DataLogSettings[0].RegisterListText, F::JoinSemicolonList(expected));
    }
    EXPECT_EQ(form->DataLogSettings[0].RegisterListText, QStringLiteral("2000: ;2001: ;2024: R1> Watt A (Incoming);"));

    // Log 2's page reads log 1's header before its own: the list goes to log 2, log 1's stays.
    form->F03Response(0x1300, {0x0405, 0x000F});
    form->F03Response(0x13C0, {0x0201, 0x000F});
    form->F03Response(0x13C2, List({0x3A00, 0x3A01}));
    EXPECT_EQ(form->DataLogRegisterLists[1], QStringList{"3A00: DI> DI1 Counter"});
    EXPECT_EQ(form->DataLogRegisterLists[0].size(), 3);
}

TEST_F(Selvar680DataLogTest, SchedulesInTheirModes)
{
    form->F03Response(0x1300, {0x0A05, 0x000F});
    form->F03Response(0x13B2, {2, 0x1803, 0x050F, 0x081E, 0x180C, 0x1F17, 0x3B3B, 0});
    const TDataLogSettings& s = form->DataLogSettings[0];
    EXPECT_EQ(s.LoggingMode, 0);
    EXPECT_TRUE(s.ScheduledMode);
    EXPECT_EQ(s.ScheduledHour, QStringLiteral("15"));
    EXPECT_EQ(s.ScheduledMinute, QStringLiteral("8"));
    EXPECT_EQ(s.StartDate, QDate(2024, 3, 5));
    EXPECT_EQ(s.StartTime, QTime(15, 8, 30));
    EXPECT_EQ(s.EndDate, QDate(2024, 12, 31));
    EXPECT_EQ(s.EndTime, QTime(23, 59, 59));
    EXPECT_EQ(s.BytesUsed, QStringLiteral("20"));
    EXPECT_EQ(s.BytesRemaining, QStringLiteral("208"));

    form->F03Response(0x13B2, {2, 0, 0x0F08, 0x1E00, 0, 0, 0, 0});
    EXPECT_EQ(s.ScheduledHour, QStringLiteral("8"));
    EXPECT_EQ(s.ScheduledMinute, QStringLiteral("30"));
    EXPECT_TRUE(s.StartDate.isNull()) << "no date is none, which goes back as zero bytes";

    form->F03Response(0x13B2, {1, 0x1803, 0x0500, 0, 0x1803, 0x0600, 0, 0});
    EXPECT_EQ(s.LoggingMode, 1);
    EXPECT_FALSE(s.ScheduledMode);

    // An impossible start time (hour 25) is none: the whole record is taken, no box is shown, and
    // the daily start shows the meter's hour and minute bytes.
    EXPECT_NO_THROW(form->F03Response(0x13B2, {2, 0x1901, 0x0219, 0x1E00, 0x1901, 0x0317, 0x3B3B, 0}));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_EQ(s.LoggingMode, 0);
    EXPECT_TRUE(s.ScheduledMode);
    EXPECT_EQ(s.StartDate, QDate(2025, 1, 2));
    EXPECT_FALSE(s.StartTime.isValid());
    EXPECT_EQ(s.ScheduledHour, QStringLiteral("25"));
    EXPECT_EQ(s.ScheduledMinute, QStringLiteral("30"));
    EXPECT_EQ(s.EndDate, QDate(2025, 1, 3));
    EXPECT_EQ(s.EndTime, QTime(23, 59, 59));
}

// --- writers ------------------------------------------------------------------------------------

TEST_F(Selvar680DataLogTest, WriterSendsHeaderListScheduleAndReadsThemBack)
{
    TDataLogSettings& s = TypedLayout();
    s.LoggingMode = 1;
    s.StartDate = QDate(2024, 3, 5);
    s.StartTime = QTime(13, 7, 59);
    s.EndDate = QDate(2025, 12, 31);
    s.EndTime = QTime(23, 0, 0);
    for (int k = 0; k < 3; ++k) {
        QList<uint16_t> information(12, 0);
        information[3] = 100;
        form->BeforeDecoding(uint16_t(0x3C00 + 0x100 * k), information);
        form->DataLogReaders[k].RequestedFirstRecord = 40;
    }
    form->SendDataLog1Settings();

    QString list = QStringLiteral("01,10,13,02,00,75,EA,32,05,20,24,20,25");
    for (int i = 0; i < 114; ++i)
        list += QStringLiteral(",00,00");
    EXPECT_EQ(form->PageQueue, (QStringList{"01,10,13,00,00,02,04,03,05,05,A0", list,
                                            "01,10,13,B2,00,07,0E,00,01,18,03,05,0D,07,3B,19,0C,1F,17,00,00",
                                            "01,03,13,00,00,02", "01,03,13,02,00,75", "01,03,13,B2,00,08"}));
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(form->ReportedWords(uint16_t(0x3C00 + 0x100 * k), 12))
            << "the meter erases the logs: a Read waits for their information again";
        EXPECT_EQ(form->DataLogReaders[k].RequestedFirstRecord, -1);
    }
    EXPECT_TRUE(prompt.records().isEmpty());

    // Logs 2 and 3 use their own registers.
    form->PageQueue.clear();
    form->DataLogSettings[2] = s;
    form->SendDataLog3Settings();
    EXPECT_EQ(Brief(form->PageQueue).split(u' ').mid(3), (QStringList{"1480x2", "1482x117", "1532x8"}));
    EXPECT_TRUE(form->PageQueue[0].startsWith(QLatin1String("01,10,14,80,00,02,04")));
    EXPECT_TRUE(form->PageQueue[2].startsWith(QLatin1String("01,10,15,32,00,07,0E")));
}

// A write of a log's layout leaves nothing of the meter's former header and list behind: until
// both are read back the list is the user's, and an untouched Update Device writes the user's
// entries, never the former map cut by the new count (the harmonic entry replaced by 0x2004).
// Read back, the list is the meter's again.
TEST_F(Selvar680DataLogTest, ALayoutWriteLeavesNoFormerListBehind)
{
    const QString typed = QStringLiteral("2002: R1> Volts AN (Incoming);3205: H1> Harmonic V A 2nd (Incoming);");
    const QString typedList = QStringLiteral("01,10,13,02,00,75,EA,20,02,20,03,32,05,00,00");
    const struct {
        const char* name;
        bool listReadBack;
    } rows[] = {{"the list's read-back lost", false}, {"the list read back", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Make(1);
        TDataLogSettings& s = form->DataLogSettings[0];
        form->F03Response(0x1300, {0x020A, 15});
        form->F03Response(0x1302, List({0x2002, 0x2003, 0x2004, 0x2005}));
        form->F03Response(0x13B2, {0, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_EQ(s.RegisterListText, QStringLiteral("2002: R1> Volts AN (Incoming);"));
        s.RegisterListText = typed;
        s.Registers = QStringLiteral("3");
        form->SendDataLog1Settings();
        ASSERT_TRUE(form->PageQueue.value(1).startsWith(typedList));
        form->PageQueue.clear();
        EXPECT_TRUE(form->DataLogMeterRegisters(0).isEmpty()) << "the former list is not the meter's";

        form->F03Response(0x1300, {0x030A, 15});
        if (row.listReadBack)
            form->F03Response(0x1302, List({0x2002, 0x2003, 0x3205}));
        form->F03Response(0x13B2, {0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(s.Registers, QStringLiteral("3"));
        EXPECT_EQ(s.RegisterListText, typed);
        EXPECT_EQ(form->DataLogMeterRegisters(0),
                  row.listReadBack ? QList<uint16_t>({0x2002, 0x2003, 0x3205}) : QList<uint16_t>());

        form->SendDataLog1Settings();
        ASSERT_EQ(form->PageQueue.size(), 6);
        EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,10,13,00,00,02,04,03,0A,00,0F"));
        EXPECT_TRUE(form->PageQueue[1].startsWith(typedList)) << form->PageQueue[1].left(60).toStdString();
    }
}

// A header refused as lacking (01, 02, 03) is a log of no registers and no sectors: its counts,
// interval, bytes, sector end and list come from the refusal, never from the saved settings the
// window opened with, and are filed so; a header the meter reported keeps its words.
TEST_F(Selvar680DataLogTest, ARefusedHeaderGivesItsCountsAndListFromTheRefusal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("refused.pmt"));
    for (const int exception : {1, 2, 3})
        for (const bool reported : {false, true}) {
            SCOPED_TRACE(testing::Message() << "exception " << exception << (reported ? ", after the header came" : ""));
            Make(1);
            TDataLogSettings& s = form->DataLogSettings[0];
            // What a saved settings file left in the model.
            s.Registers = QStringLiteral("6");
            s.Sectors = QStringLiteral("10");
            s.Interval = QStringLiteral("15");
            s.BytesUsed = QStringLiteral("12");
            s.RegisterListText = QStringLiteral("2002: R1> Volts AN (Incoming);2004: R1> Volts BN (Incoming);");
            if (reported)
                form->F03Response(0x1300, {0x0205, 30});
            RefuseRead(*form, 0x1300, 2, exception);
            RefuseRead(*form, 0x1302, 117, exception);
            const QString registers = reported ? QStringLiteral("2") : QStringLiteral("0");
            EXPECT_EQ(s.Registers, registers);
            EXPECT_EQ(s.Sectors, reported ? QStringLiteral("5") : QStringLiteral("0"));
            EXPECT_EQ(s.Interval, reported ? QStringLiteral("30") : QStringLiteral("0"));
            EXPECT_EQ(s.BytesUsed, reported ? QStringLiteral("4") : QStringLiteral("0"));
            EXPECT_EQ(s.SectorEnd, reported ? 5 : 0);
            if (!reported) {
                EXPECT_EQ(s.RegisterListText, QString());
                EXPECT_TRUE(form->DataLogRegisterLists[0].isEmpty());
            }
            form->ExportSettings(path, false);
            const IniFile filed(path);
            QString section;
            for (const QString& each : filed.sectionNames())
                if (filed.keyNames(each).contains(QStringLiteral("Log1_Registers")))
                    section = each;
            ASSERT_FALSE(section.isEmpty());
            EXPECT_EQ(filed.readString(section, QStringLiteral("Log1_Registers")), registers);
            if (!reported)
                EXPECT_EQ(filed.readString(section, QStringLiteral("Log1_DataLogSet"), QStringLiteral("x")), QString());
        }
}

// A field of the layout left blank (as the page shows it while the meter's header or map has not
// come) goes as the meter holds it: the header's count, sectors or interval, the map's list. Where
// the meter has not reported that block yet, it is read and the write waits for it, saying so.
TEST_F(Selvar680DataLogTest, ALayoutFieldLeftBlankGoesAsTheMeterHoldsItOrWaitsForIt)
{
    const struct {
        QString TDataLogSettings::*blank;
        const char* name;
        const char* header;    // the header's write bytes after its byte count, the meter's {0x0307, 20}
        const char* waitsFor;  // while the meter has reported neither block
    } cases[] = {
        {&TDataLogSettings::Sectors, "Sectors", ",03,07,05,A0", "data log 1 header"},
        {&TDataLogSettings::Interval, "Interval", ",03,05,00,14", "data log 1 header"},
        {&TDataLogSettings::Registers, "Registers", ",03,05,05,A0", "data log 1 header"},
        {&TDataLogSettings::RegisterListText, "list", nullptr, "data log 1 list"},
    };
    for (const auto& c : cases)
        for (const bool reported : {false, true}) {
            if (reported && !c.header)
                continue;  // a list the map gave shows it: a blank one is the user's
            SCOPED_TRACE(testing::Message() << c.name << " blank" << (reported ? ", the header reported" : ""));
            Make(1);
            // The list waits for the map once the header said it lists something.
            if (reported || !c.header)
                form->F03Response(0x1300, {0x0307, 20});
            // What the page stores: the list and its count, the other field as typed.
            TDataLogSettings& s = TypedLayout();
            s.LoggingMode = 0;
            s.*c.blank = QString();
            form->PageQueue.clear();
            ScriptedPrompt asked;
            if (reported) {
                form->SendDataLog1Settings();
                ASSERT_FALSE(form->PageQueue.isEmpty());
                EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,10,13,00,00,02,04") + QLatin1String(c.header));
                EXPECT_TRUE(asked.texts().isEmpty()) << asked.texts().join(u'|').toStdString();
            } else {
                asked.answer(UserPrompt::Answer::Ok, TFormDeviceLogic::NotReportedText(QLatin1String(c.waitsFor), false));
                form->SendDataLog1Settings();
                EXPECT_EQ(asked.captions(), QStringList{QStringLiteral("Data Log 1")});
                EXPECT_TRUE(form->PageQueue.isEmpty());
            }
        }
}

TEST_F(Selvar680DataLogTest, WriterRefusesAMiscountedOrUnreadableList)
{
    TDataLogSettings s;
    s.RegisterListText = QStringLiteral("3205: H1> Harmonic V A 2nd (Incoming);2024: R1> Watt A (Incoming);");
    s.Registers = QStringLiteral("4");
    s.Sectors = QStringLiteral("5");
    s.Interval = QStringLiteral("15");
    form->DataLogSettings[1] = s;
    prompt.answer(UserPrompt::Answer::Ok,
                  QStringLiteral("The value of Registers is wrong. Please click the [Clear All] button, and try again."));
    form->SendDataLog2Settings();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Prompt"));

    // Entries of the other model are refused by name, whatever the count says.
    Make(0);
    for (const char* count : {"3", "2"}) {
        form->DataLogSettings[1] = s;
        form->DataLogSettings[1].Registers = QLatin1String(count);
        prompt.answer(UserPrompt::Answer::Ok,
                      QStringLiteral("The value of Registers is wrong. Please click the [Clear All] button, and try again.\n"
                                     "Data Log 2 holds entries this meter cannot log; remove them, and try again:\n"
                                     "3205: H1> Harmonic V A 2nd (Incoming)"));
        form->SendDataLog2Settings();
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }

    // A setting that is no number: nothing of the log is queued.
    Make(1);
    form->DataLogSettings[1] = s;
    form->DataLogSettings[1].Registers = QStringLiteral("3");
    form->DataLogSettings[1].Interval = QStringLiteral("x");
    EXPECT_THROW(form->SendDataLog2Settings(), ConversionError);
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(Selvar680DataLogTest, DailyStartIsWrittenAsModeTwoWithItsTime)
{
    TDataLogSettings& s = form->DataLogSettings[0];
    s.Registers = QStringLiteral("0");
    s.Sectors = QStringLiteral("1");
    s.Interval = QStringLiteral("15");
    s.LoggingMode = 0;
    s.ScheduledMode = true;
    s.ScheduledHour = QStringLiteral("6");
    s.ScheduledMinute = QStringLiteral("15");
    s.StartDate = QDate(2024, 3, 5);
    s.StartTime = QTime(1, 2, 3);
    form->SendDataLog1Settings();
    ASSERT_EQ(form->PageQueue.size(), 6);
    // The stop date and time were never set: written from a changed block, they go as the page
    // shows them, 2000-01-01 00:00:00.
    EXPECT_EQ(form->PageQueue[2], QStringLiteral("01,10,13,B2,00,07,0E,00,02,18,03,05,06,0F,00,00,01,01,00,00,00"));
    EXPECT_EQ(s.StartTime, QTime(6, 15, 0));

    // An hour the day does not have is refused before anything is queued.
    form->PageQueue.clear();
    s.ScheduledHour = QStringLiteral("24");
    EXPECT_THROW(form->SendDataLog1Settings(), ConversionError);
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(s.StartTime, QTime(6, 15, 0));
}

// Each stamp of a schedule goes back as the meter held it while it and the mode are untouched: an
// edit of one stamp moves none of the other's bytes (a stamp never set, of no time of day, a held
// second, a daily start past a time of day); a changed mode sends both as the page shows them.
TEST_F(Selvar680DataLogTest, AnEditedStampLeavesTheOtherAsRead)
{
    // Mode 1 from 2024-03-05 10:30:17, no stop set.
    const QList<uint16_t> noStop{1, 0x1803, 0x050A, 0x1E11, 0, 0, 0, 0};
    // Mode 1, no start set, to 2024-12-31 at 30:70:33 (no time of day).
    const QList<uint16_t> noStart{1, 0, 0, 0, 0x180C, 0x1F1E, 0x4621, 0};
    // Mode 2 (daily start 30:90, second 17) from 2024-03-05, to 2150-06-30 23:59:42.
    const QList<uint16_t> daily{2, 0x1803, 0x051E, 0x5A11, 0x9606, 0x1E17, 0x3B2A, 0};
    const struct {
        const char* name;
        const QList<uint16_t>& schedule;
        std::function<void(TDataLogSettings&)> edit;
        const char* written;  // mode, start, stop bytes
    } cases[] = {
        {"start date", noStop, [](TDataLogSettings& s) { s.StartDate = QDate(2025, 6, 30); },
         "00,01,19,06,1E,0A,1E,11,00,00,00,00,00,00"},
        {"stop time", noStop, [](TDataLogSettings& s) { s.EndTime = QTime(8, 15); },
         "00,01,18,03,05,0A,1E,11,00,01,01,08,0F,00"},
        {"start time, no start set", noStart, [](TDataLogSettings& s) { s.StartTime = QTime(8, 9, 10); },
         "00,01,00,01,01,08,09,0A,18,0C,1F,1E,46,21"},
        {"stop date of no time of day", noStart, [](TDataLogSettings& s) { s.EndDate = QDate(2150, 6, 30); },
         "00,01,00,00,00,00,00,00,96,06,1E,00,00,00"},
        {"stop time of a daily start", daily, [](TDataLogSettings& s) { s.EndTime = QTime(8, 15); },
         "00,02,18,03,05,1E,5A,11,96,06,1E,08,0F,00"},
        {"start date of a daily start", daily, [](TDataLogSettings& s) { s.StartDate = QDate(2025, 6, 30); },
         "00,02,19,06,1E,1E,5A,00,96,06,1E,17,3B,2A"},
        {"daily start's hour", daily, [](TDataLogSettings& s) { s.ScheduledHour = QStringLiteral("7"); },
         "00,02,18,03,05,07,5A,00,96,06,1E,17,3B,2A"},
        {"mode", noStop, [](TDataLogSettings& s) { s.LoggingMode = 0; }, "00,00,18,03,05,0A,1E,11,00,01,01,00,00,00"},
        {"mode off the daily start", daily, [](TDataLogSettings& s) { s.ScheduledMode = false, s.LoggingMode = 1; },
         "00,01,18,03,05,00,00,00,96,06,1E,17,3B,2A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(1);
        form->F03Response(0x1300, {0x0001, 15});
        form->F03Response(0x1302, List({}));
        form->F03Response(0x13B2, c.schedule);
        c.edit(form->DataLogSettings[0]);
        form->SendDataLog1Settings();
        ASSERT_EQ(form->PageQueue.size(), 6);
        EXPECT_EQ(form->PageQueue[2], QStringLiteral("01,10,13,B2,00,07,0E,") + QLatin1String(c.written));
    }
}

// A daily start the meter holds outside a time of day (hour 30, minute 90) goes back through the
// settings file as the meter's bytes; an hour or minute typed past a time of day is refused naming
// its field.
TEST_F(Selvar680DataLogTest, ADailyStartTheMeterHeldGoesBackThroughItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("meter.pmt"));
    const auto load = [&](const QList<uint16_t>& schedule) {
        Make(1);
        form->F03Response(0x1300, {0x0001, 15});
        form->F03Response(0x1302, List({}));
        form->F03Response(0x13B2, schedule);
        form->PageQueue.clear();
    };
    // Mode 2 from 2024-03-05 at 30:90:17, to 2025-01-01 00:00:00.
    load({2, 0x1803, 0x051E, 0x5A11, 0x1901, 0x0100, 0, 0});
    EXPECT_EQ(form->DataLogSettings[0].ScheduledHour, QStringLiteral("30"));
    EXPECT_EQ(form->DataLogSettings[0].ScheduledMinute, QStringLiteral("90"));
    form->ExportSettings(path, false);

    // The same file without the schedule's words, as a file of the older form holds it.
    QFile filed(path);
    ASSERT_TRUE(filed.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(filed.readAll()).split(u'\n');
    filed.close();
    ASSERT_EQ(lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Log1_")) && line.contains(QLatin1String("Words=")); }),
              3);
    const QString olderPath = dir.filePath(QStringLiteral("older.pmt"));
    QFile older(olderPath);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write(lines.join(u'\n').toUtf8());
    older.close();

    // Another meter, of no schedule: "Import and Update" writes the first meter's schedule, its
    // second too; from the older form, the daily start's bytes with second 0.
    for (const auto& [file, written] : {std::pair{path, "00,02,18,03,05,1E,5A,11,19,01,01,00,00,00"},
                                        std::pair{olderPath, "00,02,18,03,05,1E,5A,00,19,01,01,00,00,00"}}) {
        load({0, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_TRUE(form->ImportSettings(file));
        form->SendDataLog1Settings();
        ASSERT_EQ(form->PageQueue.size(), 6);
        EXPECT_EQ(form->PageQueue[2], QStringLiteral("01,10,13,B2,00,07,0E,") + QLatin1String(written));
    }

    // Typed, an hour or minute past a time of day is refused naming its field; nothing is queued.
    for (const auto& [field, typed] : {std::pair{"ScheduledMinute", "91"}, std::pair{"ScheduledHour", "24"}}) {
        SCOPED_TRACE(field);
        load({0, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_TRUE(form->ImportSettings(path));
        TDataLogSettings& s = form->DataLogSettings[0];
        (QLatin1String(field) == QLatin1String("ScheduledHour") ? s.ScheduledHour : s.ScheduledMinute) = QLatin1String(typed);
        try {
            form->SendDataLog1Settings();
            ADD_FAILURE() << "not refused";
        } catch (const ConversionError& refusal) {
            EXPECT_EQ(refusal.message(), QStringLiteral("'%1' is out of range for Log1_%2").arg(QLatin1String(typed), QLatin1String(field)));
        }
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }

    // Every schedule goes back through the file word for word: stamps never set, of no date, of no
    // time of day, a held second, a mode no list names.
    const QList<uint16_t> schedules[] = {{1, 0x1803, 0x050A, 0x1EC7, 0, 0, 0, 0},
                                         {2, 0, 0, 0, 0x180D, 0x200A, 0x1E00, 0},
                                         {0, 0x1803, 0x051E, 0x4621, 0x9601, 0x01FF, 0xFFFF, 0},
                                         {0x1234, 0x1803, 0x0517, 0x3B3B, 0x1901, 0x0100, 0, 0}};
    for (const QList<uint16_t>& schedule : schedules) {
        QString bytes;
        for (const uint16_t word : schedule.mid(0, 7))
            bytes += QStringLiteral(",%1,%2").arg(word >> 8, 2, 16, QLatin1Char('0')).arg(word & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        SCOPED_TRACE(bytes.toStdString());
        load(schedule);
        form->ExportSettings(path, false);
        load({1, 0x1901, 0x0101, 0x0101, 0x1901, 0x0101, 0x0101, 0});
        ASSERT_TRUE(form->ImportSettings(path));
        form->SendDataLog1Settings();
        ASSERT_EQ(form->PageQueue.size(), 6);
        EXPECT_EQ(form->PageQueue[2], QStringLiteral("01,10,13,B2,00,07,0E") + bytes);
    }
}

// A list a meter holds with an entry twice goes back through its settings file as the meter holds
// it, in either model: "Import Device Settings" into a meter of the same model holding other
// lists, then each log's writer ("Import and Update", a page's Update), writes the first meter's
// lists word for word; into the meter it came from, the lists that meter holds. An entry again
// takes its registers again: one item 57 times fills a record.
TEST_F(Selvar680DataLogTest, ListsAMeterHoldsWithARepeatGoBackThroughItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("meter.pmt"));
    constexpr uint16_t heads[] = {0x1300, 0x13C0, 0x1480}, lists[] = {0x1302, 0x13C2, 0x1482},
                       schedules[] = {0x13B2, 0x1472, 0x1532};
    QList<uint16_t> record;
    for (int i = 0; i < 57; ++i)
        record << 0x2024 << 0x2025;
    const auto load = [&](int model, const std::array<QList<uint16_t>, 3>& logged) {
        Make(model);
        for (int log = 0; log < 3; ++log) {
            const uint16_t count = uint16_t(logged[size_t(log)].size());
            form->F03Response(heads[log], {uint16_t(count << 8 | 5), 15});
            form->F03Response(lists[log], List(logged[size_t(log)]));
            form->F03Response(schedules[log], {0, 0x1803, 0x0506, 0x0708, 0x1901, 0x0203, 0x0405, 0});
        }
        form->PageQueue.clear();
    };
    const auto bytes = [](const QList<uint16_t>& words) {
        QString text;
        for (const uint16_t word : words)
            text += QStringLiteral(",%1,%2").arg(word >> 8, 2, 16, QLatin1Char('0')).arg(word & 0xFF, 2, 16, QLatin1Char('0'));
        return text.toUpper();
    };
    for (const int model : {0, 1}) {
        SCOPED_TRACE(model == 0 ? "683" : "687");
        // Watt A twice around DI1 Counter; DI1 Counter twice (on the 687 a one-register harmonic
        // twice beside it); a record of Watt A alone.
        const std::array<QList<uint16_t>, 3> logged = {
            QList<uint16_t>{0x2024, 0x2025, 0x3A00, 0x3A01, 0x2024, 0x2025},
            model == 0 ? QList<uint16_t>{0x3A00, 0x3A01, 0x3A00, 0x3A01} : QList<uint16_t>{0x3205, 0x3A00, 0x3A01, 0x3205},
            record};
        load(model, logged);
        EXPECT_EQ(form->DataLogRegisterLists[0],
                  (QStringList{"2024: R1> Watt A (Incoming)", "3A00: DI> DI1 Counter", "2024: R1> Watt A (Incoming)"}));
        form->ExportSettings(path, false);
        QStringList expected;
        for (int log = 0; log < 3; ++log)
            expected << QStringLiteral("01,10") + bytes({lists[log]}) + QStringLiteral(",00,75,EA") + bytes(List(logged[size_t(log)]));
        for (const bool sameMeter : {false, true}) {
            SCOPED_TRACE(sameMeter ? "into the meter it came from" : "into another meter");
            load(model, sameMeter ? logged : std::array<QList<uint16_t>, 3>{QList<uint16_t>{0x2024, 0x2025}, {}, {0x3A00, 0x3A01}});
            ASSERT_TRUE(form->ImportSettings(path));
            form->SendDataLog1Settings();
            form->SendDataLog2Settings();
            form->SendDataLog3Settings();
            EXPECT_TRUE(prompt.records().isEmpty()) << prompt.texts().join(u'\n').toStdString();
            QStringList writes;
            for (const QString& request : std::as_const(form->PageQueue))
                if (request.contains(QLatin1String(",00,75,EA,")))
                    writes << request;
            EXPECT_EQ(writes, expected);
        }
    }
}

TEST_F(Selvar680DataLogTest, ListAndDateTexts)
{
    EXPECT_EQ(F::DateToQueryBytes(QDate(2024, 3, 5), "Log1_StartDate"), QStringLiteral(",18,03,05"));
    EXPECT_EQ(F::TimeToQueryBytes(QTime(13, 7, 59)), QStringLiteral(",0D,07,3B"));
    // A date or time never set goes as the page shows it (2000-01-01, 00:00:00), not as the
    // malformed bytes of -1; a year without a byte of its own is refused.
    EXPECT_EQ(F::DateToQueryBytes(QDate(), "Log1_StartDate"), QStringLiteral(",00,01,01"));
    EXPECT_EQ(F::TimeToQueryBytes(QTime()), QStringLiteral(",00,00,00"));
    EXPECT_EQ(F::DateToQueryBytes(QDate(2099, 12, 31), "Log1_EndDate"), QStringLiteral(",63,0C,1F"));
    EXPECT_EQ(F::DateToQueryBytes(QDate(2100, 1, 1), "Log1_EndDate"), QStringLiteral(",64,01,01"));
    EXPECT_EQ(F::DateToQueryBytes(QDate(2255, 12, 31), "Log1_EndDate"), QStringLiteral(",FF,0C,1F"));
    EXPECT_THROW(F::DateToQueryBytes(QDate(2256, 1, 1), "Log1_EndDate"), ConversionError);
    EXPECT_THROW(F::DateToQueryBytes(QDate(1999, 12, 31), "Log1_EndDate"), ConversionError);
    EXPECT_EQ(F::JoinSemicolonList({"a", "b"}), QStringLiteral("a;b;"));
    EXPECT_EQ(F::JoinSemicolonList({}), QString());
    const struct {
        const char* text;
        QStringList items;
    } rows[] = {
        {"a;b", {"a"}}, {"a;b;", {"a", "b"}}, {"x;;", {"x", ""}}, {"", {}}, {"abc", {}},
    };
    for (const auto& row : rows) {
        QStringList list = {"old"};
        F::SplitSemicolonList(QString::fromLatin1(row.text), list);
        EXPECT_EQ(list, row.items) << row.text;
    }
}

// --- record windows -----------------------------------------------------------------------------------

TEST_F(Selvar680DataLogTest, WindowRequestsFitTheBytesTheSectorAndTheRecordsWanted)
{
    const struct {
        int log;
        int recordSize;
        int windowFirst;
        int readLast;
        int records;
        const char* request;
    } rows[] = {
        {0, 20, 3270, 9999, 6, "01,10,3B,00,00,04,08,00,00,06,00,00,00,0C,C6"},
        {0, 20, 5, 9, 5, "01,10,3B,00,00,04,08,00,00,05,00,00,00,00,05"},
        {1, 20, 0, 9999, 12, "01,10,3B,00,00,04,08,01,00,0C,00,00,00,00,00"},
        {2, 240, 7, 7, 1, "01,10,3B,00,00,04,08,02,00,01,00,00,00,00,07"},
        // The sector ends right after the first record wanted: a window of one.
        {0, 20, 3275, 9999, 1, "01,10,3B,00,00,04,08,00,00,01,00,00,00,0C,CB"},
        // Past the last record wanted, still one record is asked for.
        {0, 20, 12, 9, 1, "01,10,3B,00,00,04,08,00,00,01,00,00,00,00,0C"},
    };
    for (const auto& row : rows) {
        form->PageQueue.clear();
        form->DataLogReaders[row.log].Stopped = false;
        form->Meter.DataLogStatus[row.log].RecordSize = row.recordSize;
        form->WindowFirstRecord = row.windowFirst;
        form->ReadLastRecord = row.readLast;
        form->RequestDataLogWindow(row.log, 0);
        EXPECT_EQ(form->PageQueue, (QStringList{row.request, "01,03,3B,00,00,7C"})) << row.windowFirst;
        EXPECT_EQ(form->RecordsPerWindow[row.log], row.records);
        EXPECT_EQ(form->WindowRecords, row.records);
        EXPECT_EQ(form->DataLogReaders[row.log].RequestedFirstRecord, row.windowFirst);
        EXPECT_EQ(form->WindowFirstRecord, row.windowFirst);
    }
}

TEST_F(Selvar680DataLogTest, ContinuationsStopAtTheLastRecordAndWhenStopped)
{
    TDataLogReader& reader = form->DataLogReaders[0];
    reader.Stopped = false;
    reader.Reading = true;
    form->Meter.DataLogStatus[0].RecordSize = 40;  // six records a window
    form->WindowFirstRecord = 0;
    form->ReadLastRecord = 13;
    form->RequestDataLogWindow(0, 0);
    form->ContinueDataLog1Reading(0);
    EXPECT_EQ(reader.WindowIndex, 1);
    EXPECT_EQ(form->WindowFirstRecord, 6);
    form->ContinueDataLog1Reading(1);
    EXPECT_EQ(form->WindowFirstRecord, 12);
    EXPECT_EQ(form->RecordsPerWindow[0], 2) << "records 12 and 13";
    EXPECT_EQ(form->PageQueue.size(), 6);

    // The next window would begin past record 13: nothing more, the window stays.
    form->ContinueDataLog1Reading(2);
    EXPECT_EQ(form->PageQueue.size(), 6);
    EXPECT_EQ(form->WindowFirstRecord, 12);
    EXPECT_EQ(reader.WindowIndex, 3);

    // Stopped: no request and the window index stays.
    form->WindowFirstRecord = 0;
    reader.Stopped = true;
    form->ContinueDataLog1Reading(5);
    form->RequestDataLogWindow(0, 0);
    EXPECT_EQ(form->PageQueue.size(), 6);
    EXPECT_EQ(reader.WindowIndex, 3);

    // Not reading: the index moves, no request.
    reader.Stopped = false;
    reader.Reading = false;
    form->ContinueDataLog1Reading(5);
    EXPECT_EQ(reader.WindowIndex, 6);
    EXPECT_EQ(form->PageQueue.size(), 6);
}

// Before any record size was given, a window's size follows from the log's header as the meter's
// record holds it: after a write of the log's layout (its header not known until read back) no
// window is asked for by the former count; the header read back gives the new one.
TEST_F(Selvar680DataLogTest, WindowBeforeAnyRecordSizeTakesItFromTheHeader)
{
    form->F03Response(0x13C0, {0x1402, 0x000F});  // 20 registers: records of 52 bytes
    form->DataLogReaders[1].Stopped = false;
    form->ReadLastRecord = 100;
    form->RequestDataLogWindow(1, 0);
    EXPECT_EQ(form->RecordsPerWindow[1], 4);

    form->Meter.DataLogs.Written(*form, 1);
    form->PageQueue.clear();
    form->WindowFirstRecord = 0;
    form->RequestDataLogWindow(1, 0);
    EXPECT_TRUE(form->PageQueue.filter(QStringLiteral("01,10,3B,00")).isEmpty()) << form->PageQueue.join(u' ').toStdString();

    form->F03Response(0x13C0, {0x0A02, 0x000F});  // read back: 10 registers, records of 32 bytes
    form->RequestDataLogWindow(1, 0);
    EXPECT_EQ(form->RecordsPerWindow[1], 7);
    EXPECT_EQ(form->PageQueue.filter(QStringLiteral("01,10,3B,00")),
              QStringList{QStringLiteral("01,10,3B,00,00,04,08,01,00,07,00,00,00,00,00")});
}

// --- logged values ------------------------------------------------------------------------------------

TEST_F(Selvar680DataLogTest, LoggedValueTextsByRegister)
{
    const QList<uint16_t> single = SingleWords(1.5f);
    // A DI's count and value wait for the kinds the meter reports: nothing before.
    for (const uint16_t address : {0x3A00, 0x3A10}) {
        QString text = QStringLiteral("stale");
        form->FormatDataLogValue(address, address == 0x3A00 ? Int32Words(-2) : single, text);
        EXPECT_EQ(text, QString()) << std::hex << address;
    }
    // DI 1 counts in m3, DI 2 is a state input, the others count.
    QList<uint16_t> inputs(28, 0);
    inputs[0] = 0x00FD;
    inputs[17] = 2;
    form->DecodeRegisters(0x080F, inputs);
    const struct {
        uint16_t address;
        QList<uint16_t> values;
        const char* text;
    } rows[] = {
        {0x3A10, single, "1.50 m3"},
        {0x3A12, single, ""},  // DI 2 is a state input
        {0x3A00, Int32Words(-2), "-2"},
        {0x3A02, Int32Words(5), ""},
        {0x2001, single, ""},
        {0x2000, SingleWords(50.0f), "50.00 Hz"},
        {0x2004, SingleWords(230.0f), "230.0 V"},
        {0x2003, SingleWords(230.0f), ""},
        {0x2012, single, "1.500 A"},
        {0x2024, single, "1.500 kW"},
        {0x202C, single, "1.500 kvar"},
        {0x201E, single, "1.500 kVA"},
        {0x2038, single, "1.500"},
        {0x2040, SingleWords(2.0f), "L"},
        {0x2106, single, "1.500 kVA"},
        {0x210A, SingleWords(3.0f), "C"},
        {0x21DE, single, "1.500"},
        {0x2D00, single, "1.500 kW"},
        {0x2D1B, single, "1.500 A"},   // quantity 3 (I A), present
        {0x2D1F, single, "1.500 A"},   // its maximum
        {0x2D1E, single, ""},          // no value at offset 3
        {0x2D87 + 36 + 11, single, "1.500 kW"},
        {0x2D87 + 29, single, "1.500 kVA"},
        {0x300F + 27 + 11, single, "1.500 kvar"},
        {0x300F + 20, single, "1.500 kVA"},
        {0x2506, Int32Words(12345), "1234.5 kWh"},
        {0x29DC, Int32Words(-1), "-0.1 kWh"},
        {0x2B02, Int32Words(10), "1.0 kvarh"},
        {0x2B6E, Int32Words(10), "1.0 kVAh"},
        {0x3200, {1000}, "100 %"},
        {0x352E, {999}, "99.9 %"},
        {0x3262, {1234}, "1.234"},
        {0x3205, {9999}, "99.99 %"},
        {0x3400, {10000}, "100 %"},
        {0x32A2, {25}, "2.5"},
        {0x32A1, {25}, "0.25 %"},
        {0x3A20, single, ""},
        {0x2024, {1}, ""},  // a two-register value with one register
    };
    for (const auto& row : rows) {
        QString text = QStringLiteral("stale");
        form->FormatDataLogValue(row.address, row.values, text);
        EXPECT_EQ(text, QString::fromLatin1(row.text)) << std::hex << row.address;
    }
}

} // namespace
