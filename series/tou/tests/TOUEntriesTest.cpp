#include "TOUTestSupport.h"

#include "foundation/glbMain.h"
#include "series/selvar680/tests/Selvar680FrameFixture.h"
#include "series/tou/TOUEntries.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using A = UserPrompt::Answer;
const QString kSend = QStringLiteral("Are you sure you want to send these parameters to the device?");

TEST(TOUEntries, EachFieldIsReadAtItsSeparatorsAndGoesOutAsTheWordItIs)
{
    struct Case {
        const char* key;
        const char* text;
        const char* words;  // nullptr: refused
    } cases[] = {
        {"TimeZone1", "03-21 02", ",00,03,00,15,00,02"},
        {"TimeZone1", "1-05 03", ",00,01,00,05,00,03"},  // a one-digit month shifts nothing
        {"TimeZone1", " 12 - 25  3 ", ",00,0C,00,19,00,03"},
        {"TimeZone1", "00-00 00", ",00,00,00,00,00,00"},  // the empty position of a table
        {"Year9Hiliday30", "2/29 1", ",00,02,00,1D,00,01"},
        {"DayTime1_1", "8:30 01", ",00,08,00,1E,00,01"},
        {"DayTime14_14", "23:59 4", ",00,17,00,3B,00,04"},
        // What a meter reported out of the ranges a user may type goes back as it was.
        {"TimeZone1", "13-01 01", ",00,0D,00,01,00,01"},
        {"TimeZone1", "100-05 02", ",00,64,00,05,00,02"},
        {"OfficialHoliday3", "12-01 15", ",00,0C,00,01,00,0F"},
        {"DayTime1_1", "25:61 09", ",00,19,00,3D,00,09"},
        {"DayTime1_1", "65535:00 00", ",FF,FF,00,00,00,00"},
        {"DayTime1_1", "65536:00 00", nullptr},
        {"TimeZone1", "70000-01 01", nullptr},
        {"TimeZone1", "12-01", nullptr},
        {"TimeZone1", "12-01 01 01", nullptr},
        {"TimeZone1", "12-O1 01", nullptr},
        {"TimeZone1", "12x-01 01", nullptr},
        {"TimeZone1", "+1-05 03", nullptr},
        {"TimeZone1", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        if (c.words) {
            EXPECT_EQ(TOUEntryWords(QLatin1String(c.key), QLatin1String(c.text), 14), QLatin1String(c.words));
        } else {
            EXPECT_THROW(TOUEntryWords(QLatin1String(c.key), QLatin1String(c.text), 14), ConversionError);
        }
    }
}

TEST(TOUEntries, ATypedEntryIsCheckedAtAndPastEachLimit)
{
    struct Case {
        const char* key;
        const char* text;
        bool accepted;
    } cases[] = {
        {"TimeZone1", "1-01 00", true},      {"TimeZone1", "12-31 14", true},    {"TimeZone1", "00-00 00", true},
        {"TimeZone1", "00-05 01", false},    {"TimeZone1", "13-01 01", false},   {"TimeZone1", "100-05 02", false},
        {"TimeZone1", "12-00 01", false},    {"TimeZone1", "12-32 01", false},   {"TimeZone1", "12-01 15", false},
        {"TimeZone1", "00-00 01", false},    {"TimeZone1", "12-01", false},      {"TimeZone1", "12x-01 01", false},
        {"TimeZone1", "", false},            {"DayTime1_1", "00:00 00", true},   {"DayTime14_14", "23:59 4", true},
        {"DayTime1_1", "24:00 01", false},   {"DayTime1_1", "8:60 01", false},   {"DayTime1_1", "8:30 5", false},
        {"OfficialHoliday1", "7-4 14", true}, {"Year0Hiliday1", "7-4 15", false},
        // A day its month has in some year: the leap day goes, the 31st of a short month does not.
        {"TimeZone1", "02-29 01", true},     {"TimeZone1", "02-30 01", false},   {"TimeZone1", "04-30 01", true},
        {"TimeZone1", "04-31 01", false},    {"OfficialHoliday2", "6-31 01", false}, {"OfficialHoliday2", "9-31 1", false},
        {"Year4Hiliday9", "11-31 02", false}, {"Year4Hiliday9", "2-29 02", true}, {"Year4Hiliday9", "12-31 02", true},
        {"DayTime1_1", "04:31 01", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        if (c.accepted) {
            EXPECT_NO_THROW(CheckTypedTOUEntry(QLatin1String(c.key), QLatin1String(c.text), 14));
        } else {
            EXPECT_THROW(CheckTypedTOUEntry(QLatin1String(c.key), QLatin1String(c.text), 14), ConversionError);
        }
    }
}

TEST(TOUEntries, TheMessageNamesTheEntryAndWhatItMustHold)
{
    struct Case {
        const char* key;
        const char* text;
        int schedules;
        const char* message;
    } cases[] = {
        {"TimeZone3", "1-32 01", 14,
         "TOU Seasons, entry 3: \"1-32 01\" is not an entry MM-DD ID (month 1-12, day 1-31, schedule 0-14)."},
        {"OfficialHoliday30", "07-04 9", 8,
         "Holidays, entry 30: \"07-04 9\" is not an entry MM-DD ID (month 1-12, day 1-31, schedule 0-8)."},
        {"Year0Hiliday4", "7-4", 14,
         "1st Year Holidays, entry 4: \"7-4\" is not an entry MM-DD ID (month 1-12, day 1-31, schedule 0-14)."},
        {"Year9Hiliday1", "", 14,
         "10th Year Holidays, entry 1: \"\" is not an entry MM-DD ID (month 1-12, day 1-31, schedule 0-14)."},
        {"DayTime2_5", "8:30 5", 14,
         "TOU Schedule #2, entry 5: \"8:30 5\" is not an entry HH:MM TT (hour 0-23, minute 0-59, tariff 0-4)."},
        {"TimeZone3", "04-31 01", 14, "TOU Seasons, entry 3: \"04-31 01\" is not a day of the year: month 4 has no day 31."},
        {"Year2Hiliday6", "2-30 1", 14, "3rd Year Holidays, entry 6: \"2-30 1\" is not a day of the year: month 2 has no day 30."},
    };
    for (const Case& c : cases) {
        try {
            CheckTypedTOUEntry(QLatin1String(c.key), QLatin1String(c.text), c.schedules);
            ADD_FAILURE() << c.key << " accepted";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
    // The writer, which takes what the meter reported as it is, names the entry of a text that is
    // no entry at all.
    try {
        TOUEntryWords(QStringLiteral("DayTime2_5"), QStringLiteral("8:3O 1"), 14);
        ADD_FAILURE() << "accepted";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("TOU Schedule #2, entry 5: \"8:3O 1\" is not an entry HH:MM TT "
                                                  "(hour 0-23, minute 0-59, tariff 0-4)."));
    }
}

// --- the three series' time-of-use pages -------------------------------------------------------

// Entries each series refuses on "Update Device": the message names the entry and nothing is
// queued. %1 in a text is one schedule past the series' last.
struct Refusal {
    const char* key;
    const char* text;
    const char* caption;
    const char* edit = nullptr;  // the edit's name, where it is not "Edit" + key
};
const Refusal kRefusals[] = {
    // The counts and adjust times: a number the writer's word cannot take.
    {"YearTimeZoneNo.", "x", "General, Season Setting", "EditYearTimeZoneNum"},
    {"SpecialDayNo.", "70000", "General, Holiday Setting", "EditSpecialDayNum"},
    {"DSTStartAjTime1", "-1", "Daylight Saving Time, Format 1, DST Start, Adjust Time"},
    {"DSTEndAjTime2", "12x", "Daylight Saving Time, Format 2, DST Ending, Adjust Time"},
    {"TimeZone3", "1-32 01", "TOU Seasons, entry 3"},
    {"TimeZone2", "100-05 02", "TOU Seasons, entry 2"},
    {"OfficialHoliday7", "01-05 %1", "Holidays, entry 7"},
    {"OfficialHoliday8", "01-05", "Holidays, entry 8"},
    {"DayTime2_5", "24:00 01", "TOU Schedule #2, entry 5"},
    {"DayTime1_1", "8:60 01", "TOU Schedule #1, entry 1"},
    {"DayTime1_2", "08:30 5", "TOU Schedule #1, entry 2"},
    // A season or holiday on a day its month never has.
    {"TimeZone4", "04-31 01", "TOU Seasons, entry 4"},
    {"OfficialHoliday9", "02-30 01", "Holidays, entry 9"},
};

// One series' page with a model the meter filled: typing, sending, and what was queued.
struct SeriesPage {
    std::function<void(const QString& edit, const QString& text)> type;
    std::function<void()> send;
    std::function<QStringList&()> queue;
    ScriptedPrompt& prompt;
    int schedules;
    std::function<TOUEditorBase*()> editor;
};

void ExpectRefusals(const SeriesPage& page, const std::function<void()>& open)
{
    for (const Refusal& r : kRefusals) {
        // Only some entries name a schedule beyond the page's last one.
        QString text = QString::fromLatin1(r.text);
        if (text.contains(QLatin1String("%1")))
            text = text.arg(page.schedules + 1);
        SCOPED_TRACE(text.toStdString());
        open();
        page.type(r.edit ? QLatin1String(r.edit) : QStringLiteral("Edit") + QLatin1String(r.key), text);
        page.prompt.answer(A::Yes, kSend).answer(A::Ok);
        page.send();
        EXPECT_TRUE(page.queue().isEmpty());
        ASSERT_FALSE(page.prompt.records().isEmpty());
        EXPECT_EQ(page.prompt.records().last().caption, QStringLiteral("Error"));
        EXPECT_TRUE(page.prompt.records().last().text.startsWith(QLatin1String(r.caption) + QStringLiteral(": \"")
                                                                  + text + u'"'))
            << page.prompt.records().last().text.toStdString();
        // Refused, the entry never reaches the model: neither through the refused send nor
        // through the page taken into the model (an Export, a page left) after it, so a page
        // built again shows the meter's entry and sends it.
        TOUEditorBase* editor = page.editor();
        ASSERT_TRUE(editor);
        const QString key = QLatin1String(r.key);
        const QString held = editor->Access().Text(key);
        EXPECT_NE(held, text);
        editor->StoreToModel();
        EXPECT_EQ(editor->Access().Text(key), held);
    }
    // The same page sends what is well-formed: a one-digit field is read as it stands.
    open();
    page.type(QStringLiteral("EditDayTime1_1"), QStringLiteral("8:30 1"));
    page.type(QStringLiteral("EditTimeZone1"), QStringLiteral("1-05 %1").arg(page.schedules));
    page.prompt.answer(A::Yes, kSend);
    page.send();
    EXPECT_FALSE(page.queue().isEmpty());
    const QString season = QStringLiteral(",00,01,00,05") + WordToQueryBytes(ProgramWord(page.schedules));
    EXPECT_EQ(page.queue().filter(season).size(), 1);
    EXPECT_EQ(page.queue().filter(QStringLiteral(",00,08,00,1E,00,01")).size(), 1);
}

// Fills the words of a block the page reads, by its start (all zero at first).
using Fill = std::function<void(uint16_t start, QList<uint16_t>& words)>;

// The time-of-use page of series VI or N: its update button and the reply of every block it reads.
template <class Pages>
class DornixEntryPages : public Pages {
protected:
    SeriesPage Page()
    {
        return {[this](const QString& e, const QString& t) { this->Type(e, t); },
                [this] { this->Click("ButtonSetTOUSetting"); }, [this]() -> QStringList& { return this->Queue(); },
                this->prompt, 14,
                [this] { return this->Frame()->CurrentPage->template findChild<TOUEditorBase*>(); }};
    }
    // The page's blocks: the parameter, DST, season and holiday blocks, then the 14 schedules from
    // schedules (0x2A apart, the odd-numbered ones read with one register more).
    void ReplyBlocks(QList<std::pair<uint16_t, int>> blocks, uint16_t schedules, const Fill& fill)
    {
        for (int k = 0; k < 14; ++k)
            blocks.append({uint16_t(schedules + k * 0x2A), k % 2 ? 42 : 43});
        for (const auto& [start, count] : blocks)
            this->Reply(start, count, [&, start = start](QList<uint16_t>& w) { if (fill) fill(start, w); });
        this->Queue().clear();
    }
};

class VIEntryRefusals : public DornixEntryPages<VIPages> {
protected:
    void Open(const Fill& fill = {})
    {
        Make(2, "3.49");
        Frame()->ShowPage(TFormDornixVIForm::PageTOUSettings);
        ReplyBlocks({{0x7800, 15}, {0x7700, 24}, {0x7820, 36}, {0x7A90, 46}, {0x7ABD, 45}}, 0x7844, fill);
    }
};

class NEntryRefusals : public DornixEntryPages<NPages> {
protected:
    void Open(const Fill& fill = {})
    {
        Make(2, "3.01");
        Frame()->ShowPage(TFormDornixTNForm::PageTOUSettings);
        ReplyBlocks({{0x1100, 24}, {0x1120, 15}, {0x1140, 36}, {0x13B0, 46}, {0x13DD, 45}}, 0x1164, fill);
    }
};

class SubmeterEntryRefusals : public Selvar680FrameFixture {
protected:
    SeriesPage Page()
    {
        return {[this](const QString& e, const QString& t) { Control<QLineEdit>(e)->setText(t); },
                [this] { Control<QPushButton>(QStringLiteral("ButtonTOUSetting"))->click(); },
                [this]() -> QStringList& { return form->PageQueue; }, prompt, 8,
                [this] { return Frame()->CurrentPage->findChild<TOUEditorBase*>(); }};
    }
    void Open(const Fill& fill = {})
    {
        Make(1);
        Frame()->ShowPage(TFormSelvar680Form::PageTOUSettings);
        const QList<std::pair<uint16_t, int>> blocks = {{0x1090, 15}, {0x10B0, 84}, {0x1104, 85}, {0x1158, 84},
                                                        {0x11AC, 85}, {0x1200, 42}, {0x122A, 90}, {0x4000, 24}};
        for (const auto& [start, count] : blocks) {
            QList<uint16_t> words(count, 0);
            if (fill)
                fill(start, words);
            form->F03Response(start, words);
        }
        form->PageQueue.clear();
    }
};

TEST_F(VIEntryRefusals, AnEntryOutOfRangeIsRefusedByName)
{
    ExpectRefusals(Page(), [this] { Open(); });
}

TEST_F(NEntryRefusals, AnEntryOutOfRangeIsRefusedByName)
{
    ExpectRefusals(Page(), [this] { Open(); });
}

TEST_F(SubmeterEntryRefusals, AnEntryOutOfRangeIsRefusedByName)
{
    ExpectRefusals(Page(), [this] { Open(); });
}

// A meter holding values no user may type (a first season of month 13 with schedule 15, a
// billing hour 25): the untouched page sends them back as the meter reported them; such values
// typed are refused naming their field, and nothing is queued.
struct MeterOutOfRange {
    uint16_t parameters;  // the parameter block's start and the word of its billing hour
    int hourWord;
    uint16_t seasons;
    const char* billingEdit;  // where the same hour is typed
    const char* billingTyped;
    const char* billingField;
    const char* sentParameters;  // the billing words as the write carries them
};

// Nothing was queued, and the last box is the error naming the field.
void ExpectRefusedNaming(const SeriesPage& page, const char* field)
{
    EXPECT_TRUE(page.queue().isEmpty()) << page.queue().join(u'\n').toStdString();
    ASSERT_FALSE(page.prompt.records().isEmpty());
    EXPECT_EQ(page.prompt.records().last().caption, QStringLiteral("Error"));
    // The captions of the field, then what was typed.
    EXPECT_TRUE(page.prompt.records().last().text.startsWith(QLatin1String(field) + QStringLiteral(": \"")))
        << page.prompt.records().last().text.toStdString();
}

void ExpectMeterValuesGoBackAndTypedOnesAreRefused(const SeriesPage& page, const MeterOutOfRange& m,
                                                   const std::function<void(const Fill&)>& open)
{
    const Fill fill = [&](uint16_t start, QList<uint16_t>& w) {
        if (start == m.parameters)
            w[m.hourWord] = 25;
        if (start == m.seasons) {
            w[0] = 13;
            w[1] = 1;
            w[2] = 15;
            // A second season on a day its month never has.
            w[3] = 4;
            w[4] = 31;
            w[5] = 2;
        }
    };
    open(fill);
    page.prompt.answer(A::Yes, kSend);
    page.send();
    for (const auto& record : page.prompt.records())
        EXPECT_NE(record.caption, QStringLiteral("Error")) << record.text.toStdString();
    EXPECT_EQ(page.queue().filter(QStringLiteral(",00,0D,00,01,00,0F,00,04,00,1F,00,02")).size(), 1)
        << page.queue().join(u'\n').toStdString();
    EXPECT_EQ(page.queue().filter(QLatin1String(m.sentParameters)).size(), 1) << page.queue().join(u'\n').toStdString();

    const struct {
        const char* edit;
        const char* text;
        const char* field;
    } typed[] = {{"EditTimeZone2", "13-01 01", "TOU Seasons, entry 2"}, {m.billingEdit, m.billingTyped, m.billingField}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.edit);
        open(fill);
        page.type(QLatin1String(t.edit), QLatin1String(t.text));
        page.prompt.answer(A::Yes, kSend).answer(A::Ok);
        page.send();
        ExpectRefusedNaming(page, t.field);
    }
}

TEST_F(VIEntryRefusals, WhatTheMeterHoldsGoesBackAsReadWhatIsTypedIsChecked)
{
    ExpectMeterValuesGoBackAndTypedOnesAreRefused(
        Page(), {0x7800, 11, 0x7820, "EditBalanceTime", "01 25:00:00", "Monthly Billing Mode, Time", ",00,00,00,19,00,00,00,00"},
        [this](const Fill& fill) { Open(fill); });
}

TEST_F(NEntryRefusals, WhatTheMeterHoldsGoesBackAsReadWhatIsTypedIsChecked)
{
    ExpectMeterValuesGoBackAndTypedOnesAreRefused(
        Page(), {0x1120, 11, 0x1140, "EditBalanceTime", "01 25:00:00", "Monthly Billing Mode, Time", ",00,00,00,19,00,00,00,00"},
        [this](const Fill& fill) { Open(fill); });
}

TEST_F(SubmeterEntryRefusals, WhatTheMeterHoldsGoesBackAsReadWhatIsTypedIsChecked)
{
    // Words 12-14 of the block from 0x1093: the billing hour, the enable and the restore flags.
    ExpectMeterValuesGoBackAndTypedOnesAreRefused(Page(),
                                                  {0x1090, 12, 0x10B0, "EditBalanceHour", "24", "Monthly Billing Mode, Hour",
                                                   ",00,19,00,00,00,00"},
                                                  [this](const Fill& fill) { Open(fill); });
}

// What the user types is checked at and past each limit of its field before anything is queued;
// a refusal names the field.
struct TypedLimit {
    const char* edit;
    const char* text;
    const char* field;  // nullptr: accepted
};

// Sends the page: refused naming field, or (no field) queued without an error box.
void SendExpecting(const SeriesPage& page, const char* field)
{
    const qsizetype before = page.prompt.records().size();
    page.prompt.answer(A::Yes, kSend);
    if (field)
        page.prompt.answer(A::Ok);
    page.send();
    if (field) {
        ExpectRefusedNaming(page, field);
        return;
    }
    EXPECT_FALSE(page.queue().isEmpty());
    for (const auto& record : page.prompt.records().mid(before))
        EXPECT_NE(record.caption, QStringLiteral("Error")) << record.text.toStdString();
}

void ExpectTypedLimits(const SeriesPage& page, const std::function<void()>& open, std::initializer_list<TypedLimit> rows)
{
    for (const TypedLimit& row : rows) {
        SCOPED_TRACE(std::string(row.edit) + " " + row.text);
        open();
        page.type(QLatin1String(row.edit), QLatin1String(row.text));
        SendExpecting(page, row.field);
    }
}

TEST_F(VIEntryRefusals, TypedBillingAndDaylightSavingTimesAreCheckedAtTheirLimits)
{
    // The meter's DST start day is 5, so that a typed 0 is a change.
    ExpectTypedLimits(Page(), [this] { Open([](uint16_t start, QList<uint16_t>& w) { if (start == 0x7700) w[3] = 5; }); },
                      {
                          {"EditBalanceTime", "00 00:00:00", nullptr},
                          {"EditBalanceTime", "31 23:59:59", nullptr},
                          {"EditBalanceTime", "32 00:00:00", "Monthly Billing Mode, Time"},
                          {"EditBalanceTime", "01 24:00:00", "Monthly Billing Mode, Time"},
                          {"EditBalanceTime", "01 23:60:00", "Monthly Billing Mode, Time"},
                          {"EditBalanceTime", "01 23:59:60", "Monthly Billing Mode, Time"},
                          {"EditBalanceTime", "01 12x:00:00", "Monthly Billing Mode, Time"},
                          {"EditBalanceTime", "01 23:59", "Monthly Billing Mode, Time"},
                          {"EditDSTStartDay1", "1", nullptr},
                          {"EditDSTStartDay1", "31", nullptr},
                          {"EditDSTStartDay1", "0", "Daylight Saving Time, Format 1, DST Start, Day"},
                          {"EditDSTEndDay1", "32", "Daylight Saving Time, Format 1, DST Ending, Day"},
                          {"EditDSTStartHour1", "23", nullptr},
                          {"EditDSTEndHour2", "24", "Daylight Saving Time, Format 2, DST Ending, Hour"},
                          {"EditDSTStartMinute1", "59", nullptr},
                          {"EditDSTStartMinute1", "60", "Daylight Saving Time, Format 1, DST Start, Minute"},
                          {"EditDSTEndMinute2", "60", "Daylight Saving Time, Format 2, DST Ending, Minute"},
                          {"EditDSTStartHour2", "12x", "Daylight Saving Time, Format 2, DST Start, Hour"},
                      });
}

// A daylight saving day of format 1 is its month list and day edit together: a change of either
// that makes no day of the year is refused naming the day, and neither enters the model; the
// meter's own goes back as it reported it.
TEST_F(VIEntryRefusals, ADaylightSavingDayIsOneItsMonthHas)
{
    // The meter's DST start: April 31 (words 2 and 3 of the block), its end January 31.
    const Fill fill = [](uint16_t start, QList<uint16_t>& w) {
        if (start == 0x7700) {
            w[2] = 4;
            w[3] = 31;
            w[7] = 1;
            w[8] = 31;
        }
    };
    const SeriesPage page = Page();
    Open(fill);
    page.prompt.answer(A::Yes, kSend);
    page.send();
    for (const auto& record : page.prompt.records())
        EXPECT_NE(record.caption, QStringLiteral("Error")) << record.text.toStdString();
    EXPECT_EQ(page.queue().filter(QRegularExpression(QStringLiteral("^01,10,77,00,00,18,30,..,..,..,..,00,04,00,1F,"))).size(), 1)
        << page.queue().join(u'\n').toStdString();

    const struct {
        const char* month;  // the list chosen, nullptr: none
        int item;
        const char* day;  // the edit typed, nullptr: none
        const char* text;
        const char* field;  // nullptr: sent
    } rows[] = {
        {"CBDSTEndMonth1", 3, nullptr, nullptr, "Daylight Saving Time, Format 1, DST Ending, Day"},
        {"CBDSTEndMonth1", 1, "EditDSTEndDay1", "30", "Daylight Saving Time, Format 1, DST Ending, Day"},
        {nullptr, 0, "EditDSTStartDay1", "30", nullptr},  // the month as the meter holds it, untouched
        {"CBDSTStartMonth1", 1, "EditDSTStartDay1", "29", nullptr},
        {"CBDSTEndMonth1", 6, nullptr, nullptr, nullptr},
        {"CBDSTStartMonth1", 10, "EditDSTStartDay1", "31", "Daylight Saving Time, Format 1, DST Start, Day"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.month ? row.month : "") + " " + std::to_string(row.item) + " " + (row.text ? row.text : ""));
        Open(fill);
        TOUEditorBase* editor = page.editor();
        ASSERT_TRUE(editor);
        const int startMonth = editor->Access().Choice(QStringLiteral("DSTStartMonth1"));
        const int endMonth = editor->Access().Choice(QStringLiteral("DSTEndMonth1"));
        const QString startDay = editor->Access().Text(QStringLiteral("DSTStartDay1"));
        const QString endDay = editor->Access().Text(QStringLiteral("DSTEndDay1"));
        if (row.month)
            editor->Control<QComboBox>(QLatin1String(row.month))->setCurrentIndex(row.item);
        if (row.day)
            page.type(QLatin1String(row.day), QLatin1String(row.text));
        SendExpecting(page, row.field);
        if (!row.field)
            continue;
        EXPECT_TRUE(page.prompt.records().last().text.contains(QLatin1String("is not a day of the year")))
            << page.prompt.records().last().text.toStdString();
        // Neither the month nor the day reaches the model, also not by a store for an Export.
        editor->StoreToModel();
        EXPECT_EQ(editor->Access().Choice(QStringLiteral("DSTStartMonth1")), startMonth);
        EXPECT_EQ(editor->Access().Choice(QStringLiteral("DSTEndMonth1")), endMonth);
        EXPECT_EQ(editor->Access().Text(QStringLiteral("DSTStartDay1")), startDay);
        EXPECT_EQ(editor->Access().Text(QStringLiteral("DSTEndDay1")), endDay);
    }
}

TEST_F(NEntryRefusals, ATypedBillingTimeIsCheckedAtItsLimits)
{
    ExpectTypedLimits(Page(), [this] { Open(); },
                      {
                          {"EditBalanceTime", "31 23:59:59", nullptr},
                          {"EditBalanceTime", "32 00:00:00", "Monthly Billing Mode, Time"},
                          {"EditBalanceTime", "01 24:00:00", "Monthly Billing Mode, Time"},
                          {"EditDSTEndHour1", "24", "Daylight Saving Time, Format 1, DST Ending, Hour"},
                      });
}

TEST_F(SubmeterEntryRefusals, ATypedBillingDayAndHourAreCheckedAtTheirLimits)
{
    // The meter's billing day is 5, so that a typed 0 is a change.
    ExpectTypedLimits(Page(), [this] { Open([](uint16_t start, QList<uint16_t>& w) { if (start == 0x1090) w[11] = 5; }); },
                      {
                          {"EditBalanceDay", "1", nullptr},
                          {"EditBalanceDay", "28", nullptr},
                          {"EditBalanceDay", "", nullptr},  // sent as 0, as the series always did
                          {"EditBalanceDay", "0", "Monthly Billing Mode, Day"},
                          {"EditBalanceDay", "29", "Monthly Billing Mode, Day"},
                          {"EditBalanceHour", "23", nullptr},
                          {"EditBalanceHour", "24", "Monthly Billing Mode, Hour"},
                          {"EditBalanceHour", "-1", "Monthly Billing Mode, Hour"},
                          {"EditDSTStartDay1", "32", "Daylight Saving Time, Format 1, DST Start, Day"},
                      });
}

}  // namespace
