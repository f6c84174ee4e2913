#include "TOUTestSupport.h"

#include "foundation/glbMain.h"

#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using A = UserPrompt::Answer;
const QString kSend = QStringLiteral("Are you sure you want to send these parameters to the device?");
const QString kRestore = QStringLiteral("Are you sure you want to restore TOU Settings to Defaults?");

// The fourteen daily schedule reads of a map: odd schedules read one register more.
QStringList ScheduleReads(uint16_t first)
{
    QStringList reads;
    for (int k = 0; k < 14; ++k)
        reads << QStringLiteral("01,03") + WordToQueryBytes(ProgramWord(first + k * 0x2A)) + WordToQueryBytes(ProgramWord(k % 2 ? 42 : 43));
    return reads;
}

class VITOUPageTest : public VIPages {
protected:
    TFrameQMT_TOUSettings* OpenTOU(const char* firmware = "3.50")
    {
        Make(2, firmware);
        Frame()->ShowPage(TFormDornixVIForm::PageTOUSettings);
        Queue().clear();
        return qobject_cast<TFrameQMT_TOUSettings*>(Frame()->CurrentPage.data());
    }
    void ReplyViSchedule(const std::function<void(uint16_t, QList<uint16_t>&)>& fill = {});
    // The page of a meter whose alternative weekends are on, season 6's week setting at setting6;
    // text typed into edit and Update Device pressed (a refusal's box answered).
    void TypeIntoAlternativeWeekends(const char* edit, const QString& text, bool refused, uint16_t setting6 = 0)
    {
        ASSERT_TRUE(OpenTOU("3.50"));
        ReplyViSchedule([setting6](uint16_t start, QList<uint16_t>& w) {
            if (start == 0x7820)
                w[0] = 1, w[1] = 1, w[2] = 1;
            if (start == 0x7800)
                w[0] = 1, w[1] = 1, w[2] = 1, w[3] = 1, w[4] = 1;
            if (start == 0x7F00)
                w[41] = setting6;
        });
        if (setting6)
            ASSERT_EQ(EditText(QStringLiteral("EditZone6WeekSetting")), QString::number(setting6));
        Type(QLatin1String(edit), text);
        prompt.answer(A::Yes, kSend);
        if (refused)
            prompt.answer(A::Ok);
        Click("ButtonSetTOUSetting");
    }
};

// Every TOU block of the series VI map as the meter answers it, all words 0 but those given.
void VITOUPageTest::ReplyViSchedule(const std::function<void(uint16_t, QList<uint16_t>&)>& fill)
{
    QList<std::pair<uint16_t, int>> blocks = {{0x7800, 15}, {0x7700, 24}, {0x7820, 36}, {0x7A90, 46}, {0x7ABD, 45},
                                              {0x7F00, 97}};
    for (int k = 0; k < 14; ++k)
        blocks.append({uint16_t(0x7844 + k * 0x2A), k % 2 ? 42 : 43});
    for (const auto& [start, count] : blocks) {
        QList<uint16_t> words(count, 0);
        if (fill)
            fill(start, words);
        form->F03Response(start, words);
    }
}

TEST_F(VITOUPageTest, AnEmptyModelShowsEmptyControlsAndSendsNothing)
{
    ASSERT_TRUE(OpenTOU());
    EXPECT_EQ(EditText("EditTimeZone1"), QString());
    EXPECT_EQ(Find<QComboBox>("CBDSTFormat")->currentText(), QStringLiteral("Format 1"));
    EXPECT_EQ(Find<QComboBox>("CBDSTStartMonth2")->currentText(), QStringLiteral("Jan"));
    EXPECT_EQ(Find<QComboBox>("CBDSTStartWeek2")->currentText(), QStringLiteral("Sun"));
    EXPECT_EQ(Find<QComboBox>("CBDSTStartWeekNum2")->currentText(), QStringLiteral("1st"));
    EXPECT_TRUE(Find<QRadioButton>("RadioButtonEndofMonth")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("CheckTOUEnable")->isChecked());
    EXPECT_TRUE(Find<QPushButton>("ButtonSetTOUSetting")->isEnabled());

    prompt.answer(A::Yes, kSend).answer(A::Ok, QStringLiteral("'' is not a valid number for General, Season Setting"));
    Click("ButtonSetTOUSetting");
    EXPECT_TRUE(Queue().isEmpty());
}

// A write the writer refuses for what the model holds beside the typed entries (an empty count,
// as a page never read shows it) gives the model back: an Export files none of them and the page
// made anew shows none; the page that was typed into keeps them as changes not sent.
TEST_F(VITOUPageTest, AWriteTheWriterRefusesLeavesNoTypedEntryInTheModel)
{
    ASSERT_TRUE(OpenTOU());
    Type("EditDayTime3_5", QStringLiteral("08:30 01"));
    Type("EditTimeZone2", QStringLiteral("12-01 03"));
    Tick("CheckTOUEnable", true);
    prompt.answer(A::Yes, kSend).answer(A::Ok, QStringLiteral("'' is not a valid number for General, Season Setting"));
    Click("ButtonSetTOUSetting");
    EXPECT_TRUE(Queue().isEmpty());
    EXPECT_EQ(form->Settings.Text(QStringLiteral("DayTime3_5")), QString());
    EXPECT_EQ(form->Settings.Text(QStringLiteral("TimeZone2")), QString());
    EXPECT_FALSE(form->Settings.Flag(QStringLiteral("TOUEnable")));
    EXPECT_EQ(EditText("EditDayTime3_5"), QStringLiteral("08:30 01"));
    EXPECT_FALSE(Find<QLabel>("LabelUnsentChanges")->isHidden());

    Frame()->ShowPage(TFormDornixVIForm::PageHolidaySettings);
    Frame()->ShowPage(TFormDornixVIForm::PageTOUSettings);
    EXPECT_EQ(EditText("EditDayTime3_5"), QString());
    EXPECT_FALSE(Find<QCheckBox>("CheckTOUEnable")->isChecked());
}

TEST_F(VITOUPageTest, RepliesFillThePageAndEditsGoOutThroughTheSeriesWriter)
{
    ASSERT_TRUE(OpenTOU());
    ReplyViSchedule([](uint16_t start, QList<uint16_t>& w) {
        if (start == 0x7820) {
            w[0] = 3, w[1] = 21, w[2] = 2;
        } else if (start == 0x7844) {
            w[0] = 8, w[1] = 30, w[2] = 1;
        } else if (start == 0x7800) {
            w[7] = 1, w[9] = 1, w[10] = 5, w[11] = 23, w[14] = 0;
        } else if (start == 0x7700) {
            w[1] = 1, w[2] = 3;  // format 2, start month March
        } else if (start == 0x7F00) {
            w[0] = 1, w[1] = 65, w[2] = 1, w[3] = 2;
        }
    });
    EXPECT_EQ(EditText("EditTimeZone1"), QStringLiteral("03-21 02"));
    EXPECT_EQ(EditText("EditDayTime1_1"), QStringLiteral("08:30 01"));
    EXPECT_EQ(EditText("EditBalanceTime"), QStringLiteral("05 23:00:00"));
    EXPECT_EQ(EditText("EditFaultStatusWord"), QStringLiteral("0000"));
    EXPECT_TRUE(Find<QRadioButton>("RadioButtonSettingDay")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("CheckTOUEnable")->isChecked());
    EXPECT_EQ(Find<QComboBox>("CBDSTFormat")->currentIndex(), 1);
    EXPECT_EQ(Find<QComboBox>("CBDSTStartMonth1")->currentText(), QStringLiteral("Mar"));
    EXPECT_TRUE(Find<QCheckBox>("CheckWeekendsAlternative")->isChecked());
    EXPECT_EQ(EditText("EditZone1WeekSchedule"), QStringLiteral("01,02,00,00,00,00,00"));

    Type("EditTimeZone2", QStringLiteral("12/1 3"));
    Type("EditDayTime14_14", QStringLiteral("8:30 1"));
    Type("EditZone2WeekSchedule", QStringLiteral("1,2"));
    prompt.answer(A::Yes, kSend);
    Click("ButtonSetTOUSetting");

    // The model took the page, the writer the model.
    EXPECT_EQ(form->Settings.Text(QStringLiteral("TimeZone2")), QStringLiteral("12/1 3"));
    const QStringList& q = Queue();
    ASSERT_EQ(q.size(), 2 + 14 + 3 + 2 + 14 + 4 + 2);
    EXPECT_TRUE(q[1].startsWith(QStringLiteral("01,10,78,20,00,24,48,00,03,00,15,00,02,00,0C,00,01,00,03,")));
    EXPECT_TRUE(q[15].startsWith(QStringLiteral("01,10,7A,66,00,2A,54"))) << q[15].toStdString();
    EXPECT_TRUE(q[15].endsWith(QStringLiteral(",00,08,00,1E,00,01")));
    EXPECT_EQ(q.mid(21, 14), ScheduleReads(0x7844));
    EXPECT_TRUE(q[q.size() - 2].contains(QStringLiteral(",00,02,00,00,00,00,00,00,00,00,00,00,00,00,00,00")));
    EXPECT_EQ(q.last(), QStringLiteral("01,03,7F,00,00,61"));
}

TEST_F(VITOUPageTest, RepliesKeepWhatTheUserChangedUntilThePageIsSent)
{
    TFrameQMT_TOUSettings* frame = OpenTOU("3.49");
    ASSERT_TRUE(frame);
    const TOUSettingsEditor* page = frame->Editor;
    ReplyViSchedule();
    EXPECT_FALSE(page->HoldsUnsentChanges());
    EXPECT_TRUE(Find<QLabel>("LabelUnsentChanges")->isHidden());
    Type("EditTimeZone1", QStringLiteral("03-21 02"));
    Tick("CheckTOUEnable", true);
    Find<QComboBox>("CBDSTFormat")->setCurrentIndex(1);
    EXPECT_TRUE(page->HoldsUnsentChanges());
    EXPECT_FALSE(Find<QLabel>("LabelUnsentChanges")->isHidden());

    // The meter answers again: the controls the user changed stay, the others show the meter.
    ReplyViSchedule([](uint16_t start, QList<uint16_t>& w) {
        if (start == 0x7820)
            w[0] = 1, w[1] = 1, w[2] = 1, w[3] = 2, w[4] = 2, w[5] = 2;
    });
    EXPECT_EQ(EditText("EditTimeZone1"), QStringLiteral("03-21 02"));
    EXPECT_EQ(EditText("EditTimeZone2"), QStringLiteral("02-02 02"));
    EXPECT_TRUE(Find<QCheckBox>("CheckTOUEnable")->isChecked());
    EXPECT_EQ(Find<QComboBox>("CBDSTFormat")->currentIndex(), 1);
    EXPECT_TRUE(page->HoldsUnsentChanges());

    // A send the writer refuses leaves the page holding its changes.
    Type("EditTimeZone3", QStringLiteral("13-01 01"));
    prompt.answer(A::Yes, kSend).answer(A::Ok);
    Click("ButtonSetTOUSetting");
    EXPECT_TRUE(Queue().isEmpty());
    EXPECT_TRUE(page->HoldsUnsentChanges());

    // Update Device sends the page; from then on the meter's replies show everywhere.
    Type("EditTimeZone3", QStringLiteral("12-01 01"));
    prompt.answer(A::Yes, kSend);
    Click("ButtonSetTOUSetting");
    EXPECT_FALSE(Queue().isEmpty());
    EXPECT_FALSE(page->HoldsUnsentChanges());
    EXPECT_TRUE(Find<QLabel>("LabelUnsentChanges")->isHidden());
    ReplyViSchedule([](uint16_t start, QList<uint16_t>& w) {
        if (start == 0x7820)
            w[0] = 4, w[1] = 5, w[2] = 6;
    });
    EXPECT_EQ(EditText("EditTimeZone1"), QStringLiteral("04-05 06"));
    EXPECT_EQ(EditText("EditTimeZone3"), QStringLiteral("00-00 00"));
    EXPECT_FALSE(Find<QCheckBox>("CheckTOUEnable")->isChecked());
}

TEST_F(VITOUPageTest, TheAlternativeWeekendsExistFromFirmware350AndRefreshFromTheirBlock)
{
    OpenTOU("3.49");
    EXPECT_EQ(Find("CheckWeekendsAlternative"), nullptr);
    EXPECT_EQ(Find("EditZone12WeekSetting"), nullptr);
    OpenTOU("3.50");
    Reply(0x7F00, 97, [](QList<uint16_t>& w) { w[89] = 127, w[90] = 14; });
    EXPECT_EQ(EditText("EditZone12WeekSetting"), QStringLiteral("127"));
    EXPECT_EQ(EditText("EditZone12WeekSchedule"), QStringLiteral("14,00,00,00,00,00,00"));
}

// A typed week schedule goes as its numbers, one left out as 0; a text that is no list of whole
// numbers is refused naming the field instead of going as zeros.
TEST_F(VITOUPageTest, ATypedWeekScheduleGoesAsItsNumbersOrIsRefused)
{
    const struct {
        const char* typed;
        const char* words;  // the season's seven words in the 0x7F00 write, nullptr: refused
    } cases[] = {
        {"1,2,3", ",00,01,00,02,00,03,00,00,00,00,00,00,00,00"},
        {"14,,2", ",00,0E,00,00,00,02,00,00,00,00,00,00,00,00"},
        {"998.9", nullptr},
        {"1;2", nullptr},
        {"1,2,3,4,5,6,7,8", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeIntoAlternativeWeekends("EditZone6WeekSchedule", QLatin1String(c.typed), !c.words);
        ASSERT_FALSE(HasFatalFailure());
        if (!c.words) {
            EXPECT_TRUE(Queue().filter(QStringLiteral("01,10,7F,00")).isEmpty()) << Queue().join(u'\n').toStdString();
            ASSERT_FALSE(prompt.records().isEmpty());
            EXPECT_TRUE(prompt.records().last().text.startsWith(QStringLiteral("Weekends (Alternative), season 6, Schedule")))
                << prompt.records().last().text.toStdString();
            continue;
        }
        const QStringList writes = Queue().filter(QStringLiteral("01,10,7F,00"));
        ASSERT_EQ(writes.size(), 1) << Queue().join(u'\n').toStdString();
        // Season 6's words follow its week setting at 0x7F2A.
        const qsizetype at = QStringLiteral("01,10,7F,00,00,61,C2").size() + 3 * 2 * (1 + 8 * 5 + 1);
        EXPECT_EQ(writes[0].mid(at, 3 * 14), QLatin1String(c.words)) << writes[0].toStdString();
    }
}

// A typed week setting of the alternative weekends goes as the whole number it is; a fraction, an
// exponent or no number is refused naming its caption and quoting the text, before anything is
// queued and before it enters the model, which keeps the meter's number (not sent as the word the
// fraction rounds or cuts to, nor kept after the writer refuses the group).
TEST_F(VITOUPageTest, ATypedWeekSettingGoesAsItsWholeNumberOrIsRefusedBeforeTheModel)
{
    const struct {
        const char* typed;
        const char* word;  // season 6's setting in the 0x7F00 write, nullptr: refused
    } cases[] = {
        {"108", ",00,6C"},
        {" 70 ", ",00,46"},
        {"108.4", nullptr},
        {"1e3", nullptr},
        {"x", nullptr},
        {"", nullptr},
        {"65536", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeIntoAlternativeWeekends("EditZone6WeekSetting", QLatin1String(c.typed), !c.word, 5);
        ASSERT_FALSE(HasFatalFailure());
        if (!c.word) {
            EXPECT_TRUE(Queue().isEmpty()) << Queue().join(u'\n').toStdString();
            ASSERT_FALSE(prompt.records().isEmpty());
            EXPECT_TRUE(prompt.records().last().text.startsWith(QStringLiteral("Weekends (Alternative), season 6, Setting: \"")
                                                                 + QLatin1String(c.typed) + u'"'))
                << prompt.records().last().text.toStdString();
            EXPECT_EQ(form->Settings.Text(QStringLiteral("Zone6WeekSetting")), QStringLiteral("5"));
            continue;
        }
        const QStringList writes = Queue().filter(QStringLiteral("01,10,7F,00"));
        ASSERT_EQ(writes.size(), 1) << Queue().join(u'\n').toStdString();
        // Season 6's setting is the 42nd word of the block (the switch, then eight words a season).
        const qsizetype at = QStringLiteral("01,10,7F,00,00,61,C2").size() + 3 * 2 * (1 + 8 * 5);
        EXPECT_EQ(writes[0].mid(at, 3 * 2), QLatin1String(c.word)) << writes[0].toStdString();
    }
}

TEST_F(VITOUPageTest, UpdateDeviceFollowsThePolling)
{
    Make(2, "3.50", false);
    Frame()->ShowPage(TFormDornixVIForm::PageTOUSettings);
    EXPECT_FALSE(Find<QPushButton>("ButtonSetTOUSetting")->isEnabledTo(Frame()->CurrentPage));
    EXPECT_FALSE(Find<QPushButton>("ButtonResetInitiallization")->isEnabledTo(Frame()->CurrentPage));
    Tick("CheckResetInitialization", true);
    EXPECT_TRUE(Find<QPushButton>("ButtonResetInitiallization")->isEnabledTo(Frame()->CurrentPage));
}

TEST_F(VITOUPageTest, RestoreToDefaultsWritesTheParametersOfThePageAndReadsEverythingBack)
{
    OpenTOU();
    auto* restore = Find<QPushButton>("ButtonResetInitiallization");
    EXPECT_FALSE(restore->isEnabled());
    Tick("CheckResetInitialization", true);
    EXPECT_TRUE(restore->isEnabled());
    const QStringList values = {"12", "14", "14", "4", "65", "2", "30"};
    const QStringList edits = {"EditYearTimeZoneNum", "EditDailyMeterNum", "EditDailyNum", "EditTariffNum",
                               "EditWeekend",         "EditWeekendNum",    "EditSpecialDayNum"};
    for (int i = 0; i < edits.size(); ++i)
        Type(edits[i], values[i]);
    Type("EditBalanceTime", QStringLiteral("1 8:30:0"));
    // Not part of the restore write: it stays a change the page has not sent.
    Type("EditTimeZone1", QStringLiteral("03-21 02"));

    prompt.answer(A::No, kRestore);
    restore->click();
    EXPECT_TRUE(Queue().isEmpty());

    prompt.answer(A::Yes, kRestore);
    restore->click();
    const QStringList& q = Queue();
    ASSERT_EQ(q.size(), 1 + 3 + 14 + 2 + 1);
    EXPECT_EQ(q[0], QStringLiteral("01,10,78,00,00,0E,1C,00,0C,00,0E,00,0E,00,04,00,41,00,02,00,1E,00,00,00,01,00,00,"
                                   "00,01,00,08,00,1E,00,00"));
    EXPECT_EQ(q.mid(1, 3), QStringList({"01,03,78,00,00,0F", "01,03,77,00,00,18", "01,03,78,20,00,24"}));
    EXPECT_EQ(q.mid(4, 14), ScheduleReads(0x7844));
    EXPECT_EQ(q.mid(18), QStringList({"01,03,7A,90,00,2E", "01,03,7A,BD,00,2D", "01,03,7F,00,00,61"}));
    // The model keeps its texts until the read-backs come.
    EXPECT_EQ(form->Settings.Text(QStringLiteral("YearTimeZoneNo.")), QString());

    // A read-back of the parameters with the restore word 0 unticks the box and the button follows.
    ReplyViSchedule();
    EXPECT_FALSE(Find<QCheckBox>("CheckResetInitialization")->isChecked());
    EXPECT_FALSE(restore->isEnabled());
    // The parameters went and show the meter's again; the season typed is still the user's.
    EXPECT_EQ(EditText("EditYearTimeZoneNum"), QStringLiteral("0"));
    EXPECT_EQ(EditText("EditTimeZone1"), QStringLiteral("03-21 02"));
    EXPECT_TRUE(Frame()->CurrentPage->findChild<TOUEditorBase*>()->HoldsUnsentChanges());
}

TEST_F(VITOUPageTest, ARefusedPasswordOrANoStoresAndSendsNothing)
{
    Make(2, "3.50", true, true);
    form->MeterPassword = QStringLiteral("0042");  // reported: the gate asks for it
    Frame()->ShowPage(TFormDornixVIForm::PageTOUSettings);
    Queue().clear();
    Type("EditTimeZone1", QStringLiteral("01-01 01"));
    prompt.answerPassword(std::nullopt);
    Click("ButtonSetTOUSetting");
    prompt.answerPassword(std::nullopt);
    Tick("CheckResetInitialization", true);
    Click("ButtonResetInitiallization");
    EXPECT_TRUE(Queue().isEmpty());
    EXPECT_EQ(form->Settings.Text(QStringLiteral("TimeZone1")), QString());
}

TEST_F(VITOUPageTest, TheFaultWordIsShownInHexadecimal)
{
    OpenTOU();
    Reply(0x7800, 15, [](QList<uint16_t>& w) { w[14] = 0x00A0; });
    EXPECT_EQ(EditText("EditFaultStatusWord"), QStringLiteral("00A0"));
    EXPECT_TRUE(Find<QLineEdit>("EditFaultStatusWord")->isReadOnly());
}

// --- series N ----------------------------------------------------------------------------------

class NTOUPageTest : public NPages {
protected:
    TFrameQNT_TOUSettings* OpenTOU(const char* firmware)
    {
        Make(2, firmware);
        Frame()->ShowPage(TFormDornixTNForm::PageTOUSettings);
        Queue().clear();
        return qobject_cast<TFrameQNT_TOUSettings*>(Frame()->CurrentPage.data());
    }
};

TEST_F(NTOUPageTest, TheFirmwareChoosesTheMapOfRestoreAndUpdate)
{
    struct MapCase {
        const char* firmware;
        const char* restoreWrite;
        uint16_t seasons;
        uint16_t schedules;
    } cases[] = {
        {"3.00", "01,10,08,00,00,0E,1C", 0x0820, 0x0844},
        {"3.01", "01,10,11,20,00,0E,1C", 0x1140, 0x1164},
        {"3.10", "01,10,11,20,00,0E,1C", 0x1140, 0x1164},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.firmware);
        ASSERT_TRUE(OpenTOU(c.firmware));
        EXPECT_EQ(Find("CheckWeekendsAlternative"), nullptr);
        EXPECT_EQ(Find("EditDayTime1_1")->toolTip(), QStringLiteral("Format: HH:MM ID"));
        const QStringList edits = {"EditYearTimeZoneNum", "EditDailyMeterNum", "EditDailyNum", "EditTariffNum",
                                   "EditWeekend",         "EditWeekendNum",    "EditSpecialDayNum"};
        for (const QString& edit : edits)
            Type(edit, QStringLiteral("1"));
        Type("EditBalanceTime", QStringLiteral("01 00:00:00"));
        Tick("CheckResetInitialization", true);
        prompt.answer(A::Yes, kRestore);
        Click("ButtonResetInitiallization");
        const QStringList& q = Queue();
        ASSERT_EQ(q.size(), 1 + 2 + 14 + 2);  // no DST read in this series
        EXPECT_TRUE(q[0].startsWith(QLatin1String(c.restoreWrite)));
        EXPECT_EQ(q[2], QStringLiteral("01,03") + WordToQueryBytes(ProgramWord(c.seasons)) + QStringLiteral(",00,24"));
        EXPECT_EQ(q.mid(3, 14), ScheduleReads(c.schedules));
    }
}

TEST_F(NTOUPageTest, UpdateDeviceStoresThePageAndSendsTheSchedule)
{
    ASSERT_TRUE(OpenTOU("3.01"));
    // Fill the model through the meter's replies, then edit.
    QList<std::pair<uint16_t, int>> blocks = {{0x1100, 24}, {0x1120, 15}, {0x1140, 36}, {0x13B0, 46}, {0x13DD, 45}};
    for (int k = 0; k < 14; ++k)
        blocks.append({uint16_t(0x1164 + k * 0x2A), k % 2 ? 42 : 43});
    for (const auto& [start, count] : blocks)
        Reply(start, count);
    EXPECT_EQ(EditText("EditOfficialHoliday30"), QStringLiteral("00-00 00"));
    Type("EditOfficialHoliday16", QStringLiteral("07-04 03"));
    prompt.answer(A::Yes, kSend);
    Click("ButtonSetTOUSetting");
    EXPECT_EQ(form->Settings.Text(QStringLiteral("OfficialHoliday16")), QStringLiteral("07-04 03"));
    const QStringList& q = Queue();
    ASSERT_EQ(q.size(), 2 * (1 + 1 + 14 + 2 + 1));
    EXPECT_TRUE(q[17].startsWith(QStringLiteral("01,10,13,DD,00,2D,5A,00,07,00,04,00,03,"))) << q[17].toStdString();
}

}  // namespace
