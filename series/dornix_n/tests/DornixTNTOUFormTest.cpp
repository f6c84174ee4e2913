#include "series/dornix_n/DornixTNSettingsFile.h"
#include "series/dornix_n/DornixTNTOU.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include "foundation/IniFile.h"
#include "foundation/glbMain.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Words = QList<uint16_t>;

// A Dornix-TN window without UI frame.
class DornixTNTOUForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TFormDornixTNForm>(nullptr, 2);
        form->FormCreate();
    }
    // Every schedule and plan field set to a number, as the pages leave them.
    void FillSchedule()
    {
        TDornixTNSettings& s = form->Settings;
        for (const DornixTNField& field : TDornixTNSettings::Fields()) {
            if (field.kind != DornixTNFieldKind::Text)
                continue;
            if (field.key.startsWith("TimeZone") || field.key.startsWith("OfficialHoliday")
                || field.key.startsWith("DayTime") || field.key.contains("Hiliday"))
                s.SetText(field.key, "01-01 01");
            else if (field.key.startsWith("DST") || field.key.startsWith("EditDST") || field.key.endsWith("No.")
                     || field.key == "Weekend" || field.key.startsWith("HolidayNum"))
                s.SetText(field.key, "1");
            else if (field.key.startsWith("ActualDate"))
                s.SetText(field.key, "12/25/2024");
            else if (field.key.startsWith("YearSettings") || field.key.startsWith("Holiday"))
                s.SetText(field.key, "2024");
        }
        s.SetText("BalanceTime", "01 00:00:00");
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TFormDornixTNForm> form;
};

TEST_F(DornixTNTOUForm, ScheduleWritesQueueBehindWhatWasThere)
{
    FillSchedule();
    for (const char* firmware : {"2.01", "3.12"}) {
        form->FirmwareVersion = QLatin1String(firmware);
        form->PageQueue = QStringList{"01,03,00,00,00,01"};
        form->SendTOUSettings();
        ASSERT_EQ(form->PageQueue.size(), 39) << firmware;
        EXPECT_EQ(form->PageQueue[1].left(11), form->FirmwareFrom("3.01") ? "01,10,11,20" : "01,10,08,00");
        EXPECT_EQ(form->PageQueue.last(), form->FirmwareFrom("3.01") ? "01,03,11,00,00,18" : "01,03,07,00,00,18");
    }

    // As created nothing converts: the error reaches the caller and nothing is queued.
    TFormDornixTNForm fresh(nullptr, 2);
    fresh.FormCreate();
    fresh.PageQueue = QStringList{"x"};
    EXPECT_THROW(fresh.SendTOUSettings(), ConversionError);
    EXPECT_EQ(fresh.PageQueue, QStringList{"x"});
}

TEST_F(DornixTNTOUForm, HolidayPlanOverTenYearsIsRefused)
{
    FillSchedule();
    form->Settings.SetText("HolidayEndYear", "2034");
    prompt.answer(UserPrompt::Answer::Ok, DornixTNHolidayScopeMessage);
    form->SendTOUHolidaySettings();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    ASSERT_EQ(prompt.captions(), QStringList{"Confirm"});

    form->Settings.SetText("HolidayEndYear", "2033");
    form->SendTOUHolidaySettings();
    ASSERT_EQ(form->PageQueue.size(), 26);
    EXPECT_EQ(form->PageQueue[11].left(20), "01,6A,F6,00,00,64,C8");
}

TEST_F(DornixTNTOUForm, HolidayDefinitionsWithoutAChoiceOrPastTheirBytesAreRefused)
{
    const struct {
        const char* key;
        const char* date;
        int value;
        const char* message;
    } cases[] = {
        {"HolidayCode4", nullptr, -1, "The HolidayCode and SchedNum should not be null, please set the code."},
        {"Sched4", nullptr, -1, "The HolidayCode and SchedNum should not be null, please set the code."},
        {"ActualDate4", "12/25/1999", 0, "'12/25/1999' is out of range for Holiday Sched #4, Actual Date"},
        {"ActualDate4", "12/25/2256", 0, "'12/25/2256' is out of range for Holiday Sched #4, Actual Date"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        FillSchedule();
        form->Settings.SetInteger("HolidayCode4", 0);
        form->Settings.SetInteger("Sched4", 0);
        if (c.date)
            form->Settings.SetText(c.key, c.date);
        else
            form->Settings.SetInteger(c.key, c.value);
        form->PageQueue.clear();
        if (c.date) {
            // A date no byte keeps is the caller's conversion error, naming the field.
            try {
                form->SendTOUHolidaySettings();
                ADD_FAILURE() << "not refused";
            } catch (const ConversionError& error) {
                EXPECT_EQ(error.message(), QLatin1String(c.message));
            }
        } else {
            prompt.answer(UserPrompt::Answer::Ok, c.message);
            form->SendTOUHolidaySettings();
        }
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }
}

// What the meter reported goes back as read: a year byte of 100, a code and a schedule none of
// the dialog's lists names.
TEST_F(DornixTNTOUForm, HolidayDefinitionsTheMeterReportedGoBackAsRead)
{
    FillSchedule();
    form->Settings.SetText("ActualDate4", "12/25/2100");
    form->Settings.SetInteger("HolidayCode4", 9);
    form->Settings.SetInteger("Sched4", 20);
    form->PageQueue.clear();
    form->SendTOUHolidaySettings();
    ASSERT_EQ(form->PageQueue.size(), 26);
    const QStringList definitions = form->PageQueue[11].split(u',');
    EXPECT_EQ(definitions.mid(7 + 3 * 4, 4).join(u','), "0C,19,64,09");
    const QStringList schedules = form->PageQueue[12].split(u',');
    EXPECT_EQ(schedules.mid(7 + 3 * 2, 2).join(u','), "00,14");
}

// Month and day bytes of 100 or more go back as read as well: an erased definition reads
// FF,FF,FF,FF and a month byte 100 stays 100, and neither keeps the year tables from going out.
TEST_F(DornixTNTOUForm, ErasedDefinitionsAndMonthBytesOf100GoBackAsRead)
{
    FillSchedule();
    Words codes(100, 0xFFFF);
    codes[2] = 0x6405, codes[3] = 0x1401;  // month 100, day 5 of 2020, code 1
    codes[4] = 0x0C64, codes[5] = 0x6402;  // December, day 100 of 2100, code 2
    form->F03Response(0xF600, codes);
    form->F03Response(0xF664, Words(50, 3));
    form->PageQueue.clear();
    form->SendTOUHolidaySettings();
    ASSERT_EQ(form->PageQueue.size(), 26);
    QString data;
    for (uint16_t word : codes)
        data += WordToQueryBytes(ProgramWord(word));
    EXPECT_EQ(form->PageQueue[11], DornixTNWriteRequest(0x6A, 0xF600, 100, data));
}

TEST_F(DornixTNTOUForm, RepliesAtEitherMapsAddressFillTheModel)
{
    Words schedule(43, 0);
    schedule[0] = 8, schedule[2] = 1;
    form->FirmwareVersion = "2.10";
    form->F03Response(0x1164, schedule);  // the moved map's address is decoded too
    EXPECT_EQ(form->Settings.Text("DayTime1_1"), "08:00 01");
    schedule[0] = 9;
    form->F03Response(0x0844, schedule.mid(0, 42));
    EXPECT_EQ(form->Settings.Text("DayTime1_1"), "08:00 01");
    form->F03Response(0x0844, schedule);
    EXPECT_EQ(form->Settings.Text("DayTime1_1"), "09:00 01");

    Words codes(100, 0);
    codes[0] = 0x0C19, codes[1] = 0x1803;
    form->F03Response(0xF600, codes);
    EXPECT_EQ(form->Settings.Text("ActualDate1"), "12/25/2024");
    form->F03Response(0x0AEA, {1, 2024, 2025});
    EXPECT_TRUE(form->Settings.Flag("HoliSetMakeEnabled"));
}

TEST_F(DornixTNTOUForm, SettingsFileFollowsTheWindowsLayout)
{
    PinnedLocale locale;
    QTemporaryDir dir;
    const QString path = dir.filePath("Feeder (COM1,1).pmt");
    form->Settings.SetText("DI1_Name", "Water");
    form->Settings.SetInteger("DI1Type", 1);
    form->Settings.SetNumber("DI1_Ratio", 0.5);
    form->ExportSettings(path, false);
    const IniFile file(path);
    // Every key of the layout but the net module's eight texts the meter may leave blank (its
    // description, mail server, sender, subject, recipients and user name): this meter has not
    // reported them, so the file leaves them out.
    EXPECT_EQ(file.keyNames("Dornix-TN").size(), 812 - 8);
    EXPECT_FALSE(file.valueExists("Dornix-TN", "MNet_MailServer"));
    EXPECT_EQ(file.readString("DornixTN_PulseInput", "DI1_Ratio"), "0.5");

    TFormDornixTNForm other(nullptr, 2);
    other.FormCreate();
    ASSERT_TRUE(other.ImportSettings(path));
    EXPECT_EQ(other.PulseInputColumns.value(0), (TInputColumn{"Water", "", "0.5", "", ""}));
    EXPECT_EQ(other.PulseInputColumns.value(1).Name, "");

    // A window of model 0 not yet identified writes the older layout; a file holding both layouts
    // and no firmware is read in the newer one until the meter tells its firmware.
    TFormDornixTNForm older(nullptr, 0);
    older.FormCreate();
    older.ExportSettings(path, false);
    EXPECT_EQ(IniFile(path).keyNames("Dornix-N").size(), 26);
    ASSERT_TRUE(older.ImportSettings(path));
    EXPECT_EQ(older.PulseInputColumns.value(0).Name, "Water");
    EXPECT_FALSE(older.ImportSettings(dir.path()));
    // The older layout with the later firmware stored is read in that layout.
    IniFile both(path);
    both.writeString("Dornix-N", "FirmwareVersion", "1.05");
    ASSERT_TRUE(both.save());
    TFormDornixTNForm restored(nullptr, 0);
    restored.FormCreate();
    ASSERT_TRUE(restored.ImportSettings(path));
    EXPECT_EQ(restored.PulseInputColumns.value(0).Name, "");
}

TEST_F(DornixTNTOUForm, SettingsOfAnIdentifiedMeterComeBackBeforeItIsIdentifiedAgain)
{
    PinnedLocale locale;
    QTemporaryDir dir;
    const QString path = dir.filePath("Feeder (COM1,1).pmt");
    // A PN meter with firmware 2.01 files its pulse inputs at close.
    TFormDornixTNForm identified(nullptr, 0);
    identified.FormCreate();
    identified.FirmwareVersion = "2.01";
    identified.Settings.SetText("DI1_Name", "Water");
    identified.Settings.SetInteger("DI1Type", 1);
    identified.ExportSettings(path, false);
    EXPECT_EQ(IniFile(path).readString("Dornix-TN", "FirmwareVersion"), "2.01");

    // At the next start the window is restored before the meter answers.
    TFormDornixTNForm restored(nullptr, 0);
    restored.FormCreate();
    ASSERT_TRUE(restored.ImportSettings(path));
    EXPECT_EQ(restored.Settings.Text("DI1_Name"), "Water");
    EXPECT_EQ(restored.PulseInputColumns.value(0).Name, "Water");
    // Closed again before the meter answered: the same layout is written, not the older one.
    restored.ExportSettings(path, false);
    EXPECT_FALSE(IniFile(path).sectionExists("Dornix-N"));

    // A meter identified with another layout does not take the file.
    TFormDornixTNForm older(nullptr, 0);
    older.FormCreate();
    older.FirmwareVersion = "1.05";
    older.Settings.SetText("PT1", "kept");
    EXPECT_FALSE(older.ImportSettings(path));
    EXPECT_EQ(older.Settings.Text("PT1"), "kept");

    // A file of an earlier version that stored no firmware is read in the layout it holds.
    IniFile earlier(path);
    earlier.writeString("Dornix-TN", "FirmwareVersion", "");
    ASSERT_TRUE(earlier.save());
    TFormDornixTNForm again(nullptr, 1);
    again.FormCreate();
    ASSERT_TRUE(again.ImportSettings(path));
    EXPECT_EQ(again.PulseInputColumns.value(0).Name, "Water");
}

}  // namespace
