#include "TOUTestSupport.h"

#include "app/glbMain.h"
#include "series/selvar680/tests/Selvar680FrameFixture.h"
#include "series/tou/TOUEntries.h"

#include <gtest/gtest.h>

namespace {

using A = UserPrompt::Answer;
const QString kSend = QStringLiteral("Are you sure you want to send these parameters to the device?");

TEST(TOUEntries, EachFieldIsReadAtItsSeparatorsAndChecked)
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
        {"TimeZone1", "12-31 14", ",00,0C,00,1F,00,0E"},
        {"Year9Hiliday30", "2/29 1", ",00,02,00,1D,00,01"},
        {"DayTime1_1", "8:30 01", ",00,08,00,1E,00,01"},
        {"DayTime14_14", "00:00 00", ",00,00,00,00,00,00"},
        {"DayTime14_14", "23:59 4", ",00,17,00,3B,00,04"},
        {"TimeZone1", "100-05 02", nullptr},
        {"TimeZone1", "13-01 01", nullptr},
        {"TimeZone1", "00-05 01", nullptr},
        {"TimeZone1", "12-32 01", nullptr},
        {"TimeZone1", "12-00 01", nullptr},
        {"TimeZone1", "12-01 15", nullptr},
        {"TimeZone1", "00-00 01", nullptr},
        {"TimeZone1", "12-01", nullptr},
        {"TimeZone1", "12-01 01 01", nullptr},
        {"TimeZone1", "12-O1 01", nullptr},
        {"TimeZone1", "+1-05 03", nullptr},
        {"TimeZone1", "", nullptr},
        {"DayTime1_1", "24:00 01", nullptr},
        {"DayTime1_1", "8:60 01", nullptr},
        {"DayTime1_1", "8:30 5", nullptr},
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
    };
    for (const Case& c : cases) {
        try {
            TOUEntryWords(QLatin1String(c.key), QLatin1String(c.text), c.schedules);
            ADD_FAILURE() << c.key << " accepted";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
}

// --- the three series' time-of-use pages -------------------------------------------------------

// Entries each series refuses on "Update Device": the message names the entry and nothing is
// queued. %1 in a text is one schedule past the series' last.
struct Refusal {
    const char* key;
    const char* text;
    const char* caption;
};
const Refusal kRefusals[] = {
    {"TimeZone3", "1-32 01", "TOU Seasons, entry 3"},
    {"TimeZone2", "100-05 02", "TOU Seasons, entry 2"},
    {"OfficialHoliday7", "01-05 %1", "Holidays, entry 7"},
    {"OfficialHoliday8", "01-05", "Holidays, entry 8"},
    {"DayTime2_5", "24:00 01", "TOU Schedule #2, entry 5"},
    {"DayTime1_1", "8:60 01", "TOU Schedule #1, entry 1"},
    {"DayTime1_2", "08:30 5", "TOU Schedule #1, entry 2"},
};

// One series' page with a model the meter filled: typing, sending, and what was queued.
struct SeriesPage {
    std::function<void(const QString& edit, const QString& text)> type;
    std::function<void()> send;
    std::function<QStringList&()> queue;
    ScriptedPrompt& prompt;
    int schedules;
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
        page.type(QStringLiteral("Edit") + QLatin1String(r.key), text);
        page.prompt.answer(A::Yes, kSend).answer(A::Ok);
        page.send();
        EXPECT_TRUE(page.queue().isEmpty());
        ASSERT_FALSE(page.prompt.records().isEmpty());
        EXPECT_EQ(page.prompt.records().last().caption, QStringLiteral("Error"));
        EXPECT_TRUE(page.prompt.records().last().text.startsWith(QLatin1String(r.caption) + QStringLiteral(": \"")
                                                                  + text + u'"'))
            << page.prompt.records().last().text.toStdString();
    }
    // The same page sends what is well-formed: a one-digit field is read as it stands.
    open();
    page.type(QStringLiteral("EditDayTime1_1"), QStringLiteral("8:30 1"));
    page.type(QStringLiteral("EditTimeZone1"), QStringLiteral("1-05 %1").arg(page.schedules));
    page.prompt.answer(A::Yes, kSend);
    page.send();
    EXPECT_FALSE(page.queue().isEmpty());
    const QString season = QStringLiteral(",00,01,00,05") + WordToQueryBytes(page.schedules);
    EXPECT_EQ(page.queue().filter(season).size(), 1);
    EXPECT_EQ(page.queue().filter(QStringLiteral(",00,08,00,1E,00,01")).size(), 1);
}

class VIEntryRefusals : public VIPages {};
class NEntryRefusals : public NPages {};
class SubmeterEntryRefusals : public Selvar680FrameFixture {};

TEST_F(VIEntryRefusals, AnEntryOutOfRangeIsRefusedByName)
{
    ExpectRefusals({[this](const QString& e, const QString& t) { Type(e, t); }, [this] { Click("ButtonSetTOUSetting"); },
                    [this]() -> QStringList& { return Queue(); }, prompt, 14},
                   [this] {
                       Make(2, "3.49");
                       Frame()->ShowPage(TFormDornixVIForm::PageTOUSettings);
                       QList<std::pair<uint16_t, int>> blocks = {
                           {0x7800, 15}, {0x7700, 24}, {0x7820, 36}, {0x7A90, 46}, {0x7ABD, 45}};
                       for (int k = 0; k < 14; ++k)
                           blocks.append({uint16_t(0x7844 + k * 0x2A), k % 2 ? 42 : 43});
                       for (const auto& [start, count] : blocks)
                           Reply(start, count);
                       Queue().clear();
                   });
}

TEST_F(NEntryRefusals, AnEntryOutOfRangeIsRefusedByName)
{
    ExpectRefusals({[this](const QString& e, const QString& t) { Type(e, t); }, [this] { Click("ButtonSetTOUSetting"); },
                    [this]() -> QStringList& { return Queue(); }, prompt, 14},
                   [this] {
                       Make(2, "3.01");
                       Frame()->ShowPage(TFormDornixTNForm::PageTOUSettings);
                       QList<std::pair<uint16_t, int>> blocks = {
                           {0x1100, 24}, {0x1120, 15}, {0x1140, 36}, {0x13B0, 46}, {0x13DD, 45}};
                       for (int k = 0; k < 14; ++k)
                           blocks.append({uint16_t(0x1164 + k * 0x2A), k % 2 ? 42 : 43});
                       for (const auto& [start, count] : blocks)
                           Reply(start, count);
                       Queue().clear();
                   });
}

TEST_F(SubmeterEntryRefusals, AnEntryOutOfRangeIsRefusedByName)
{
    ExpectRefusals({[this](const QString& e, const QString& t) { Control<QLineEdit>(e)->setText(t); },
                    [this] { Control<QPushButton>(QStringLiteral("ButtonTOUSetting"))->click(); },
                    [this]() -> QStringList& { return form->PageQueue; }, prompt, 8},
                   [this] {
                       Make(1);
                       Frame()->ShowPage(TFormSelvar680Form::PageTOUSettings);
                       const QList<std::pair<uint16_t, int>> blocks = {
                           {0x1090, 15}, {0x10B0, 84}, {0x1104, 85}, {0x1158, 84},
                           {0x11AC, 85}, {0x1200, 42}, {0x122A, 90}, {0x4000, 24}};
                       for (const auto& [start, count] : blocks)
                           form->F03Response(start, QList<uint16_t>(count, 0));
                       form->PageQueue.clear();
                   });
}

}  // namespace
