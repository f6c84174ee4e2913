/*
 * Drives the submeter's time-of-use page and its ten-year holiday page through their widgets, with
 * the meter's answers made up in the test. The usual path is to open a page, feed register words
 * in as replies, change or click controls, and then compare the queued queries, the message boxes
 * and the settings model. Answers to message boxes are scripted before the click or reply that
 * raises them. The queue is emptied on opening, so what it holds afterwards comes from the test's
 * own actions.
 */
#include "device/PageDialog.h"
#include "series/selvar680/tests/Selvar680FrameFixture.h"

#include "series/selvar680/frmSv680_TOUSettings.h"
#include "series/tou/TOUEditors.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using A = UserPrompt::Answer;
const QString kSend = QStringLiteral("Are you sure you want to send these parameters to the device?");

// The reads that follow a write, in order: after address 01 and function 03 come the start
// register and the register count, so 10,90,00,0F is 15 registers from 0x1090. The block list in
// ReplyAll must match these starts and counts.
const QStringList kReads = {"01,03,10,90,00,0F", "01,03,10,B0,00,54", "01,03,11,04,00,55", "01,03,11,58,00,54",
                            "01,03,11,AC,00,55", "01,03,12,00,00,2A", "01,03,12,2A,00,5A", "01,03,40,00,00,18"};
// Monday first; TickedDays reports in this order, so expected lists must name Saturday before
// Sunday.
const char* const kDays[] = {"CheckBoxMon", "CheckBoxTues", "CheckBoxWedn", "CheckBoxThur",
                             "CheckBoxFri", "CheckBoxSat",  "CheckBoxSun"};

class SubmeterTOUPageTest : public Selvar680FrameFixture {
protected:
    // Needs Make first. Clearing the queue drops what showing the page queued, so that later size
    // and equality checks count only the queries of a click.
    void Open(int page = TFormSelvar680Form::PageTOUSettings)
    {
        Frame()->ShowPage(page);
        form->PageQueue.clear();
    }
    // The eight blocks of the page as the meter answers them, all words 0 but the parameters'.
    void ReplyAll(const std::function<void(QList<uint16_t>&)>& parameters = {})
    {
        const QList<std::pair<uint16_t, int>> blocks = {{0x1090, 15}, {0x10B0, 84}, {0x1104, 85}, {0x1158, 84},
                                                        {0x11AC, 85}, {0x1200, 42}, {0x122A, 90}, {0x4000, 24}};
        for (const auto& [start, count] : blocks) {
            QList<uint16_t> words(count, 0);
            // Only this block is handed to the callback, so w[n] there is register 0x1090 + n.
            if (start == 0x1090 && parameters)
                parameters(words);
            form->F03Response(start, words);
        }
    }
    QString Edit(const QString& name) const { return Control<QLineEdit>(name)->text(); }
    QStringList TickedDays() const
    {
        QStringList ticked;
        for (const char* day : kDays)
            if (Control<QCheckBox>(QLatin1String(day))->isChecked())
                ticked << QLatin1String(day);
        return ticked;
    }
};

// Bit 0 is Sunday and bit 6 Saturday, and a clear bit means ticked: 0x3E has bits 1-5 set, which
// leaves both weekend days. 0xFF7F clears only bit 7 and ticks nothing, so bits above 6 must not
// count.
TEST_F(SubmeterTOUPageTest, TheWeekendDaysAreTheClearedBitsOfTheMask)
{
    Make(1);
    Open();
    const struct {
        uint16_t mask;
        QStringList ticked;
    } masks[] = {
        {0x007F, {}},
        {0x00FE, {"CheckBoxSun"}},
        {0x003E, {"CheckBoxSat", "CheckBoxSun"}},
        {0xFF7F, {}},
    };
    // All masks go to the same open page, so a row with no ticks also proves that the ticks of the
    // row before are taken away.
    for (const auto& m : masks) {
        SCOPED_TRACE(m.mask);
        ReplyAll([&](QList<uint16_t>& w) { w[7] = m.mask; });
        EXPECT_EQ(TickedDays(), m.ticked);
    }

    // Saturday and Sunday ticked go out as 62.
    for (const char* day : kDays)
        Control<QCheckBox>(QLatin1String(day))->setChecked(QLatin1String(day) == QLatin1String("CheckBoxSat")
                                                           || QLatin1String(day) == QLatin1String("CheckBoxSun"));
    Control<QLineEdit>(QStringLiteral("EditTimeZone14"))->setText(QStringLiteral("12-01 03"));
    prompt.answer(A::Yes, kSend);
    Control<QPushButton>(QStringLiteral("ButtonTOUSetting"))->click();
    const QStringList& q = form->PageQueue;
    ASSERT_EQ(q.size(), 12 + 8);
    // Twelve registers (0x18 bytes) from 0x1093: the fifth word is register 0x1097, the one the
    // replies above set as w[7], and now carries 0x3E. The three words before 0x1093 are not part
    // of the write.
    EXPECT_TRUE(q[0].startsWith(QStringLiteral("01,10,10,93,00,0C,18,00,00,00,00,00,00,00,00,00,3E,")));
    // Season 14 is the last one, so its month 12, day 1 and schedule 3 end the season write.
    EXPECT_TRUE(q[1].endsWith(QStringLiteral(",00,0C,00,01,00,03")));
    EXPECT_EQ(q.mid(12), kReads);
    EXPECT_EQ(form->Settings.TouSeasons[13], QStringLiteral("12-01 03"));
}

TEST_F(SubmeterTOUPageTest, AnEntryOutOfRangeStopsTheWriterAndNeverReachesTheModel)
{
    Make(0);
    Open();
    ReplyAll();
    Control<QLineEdit>(QStringLiteral("EditTimeZone1"))->setText(QStringLiteral("12-32 3"));
    // Two boxes are expected: the question is answered first, and only then does the writer meet
    // day 32 and report it.
    prompt.answer(A::Yes, kSend).answer(A::Ok);
    Control<QPushButton>(QStringLiteral("ButtonTOUSetting"))->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
    EXPECT_NE(form->Settings.TouSeasons[0], QStringLiteral("12-32 3"));
}

TEST_F(SubmeterTOUPageTest, RestoreToDefaultsWritesItsRegisterAloneThenReadsTheRest)
{
    Make(1);
    Open();
    auto* restore = Control<QPushButton>(QStringLiteral("ButtonResetInitiallization"));
    EXPECT_FALSE(restore->isEnabled());
    Control<QCheckBox>(QStringLiteral("CheckResetInitialization"))->setChecked(true);
    prompt.answer(A::Yes, QStringLiteral("Are you sure you want to restore TOU Settings to factory defaults?"));
    restore->click();
    // One register, 0x109E, is written with 1; the page's other parameters must not go out beside
    // it.
    EXPECT_EQ(form->PageQueue, QStringList{"01,10,10,9E,00,01,02,00,01"} + kReads);
}

TEST_F(SubmeterTOUPageTest, TheFaultWordsAreReportedLineByLineAfterTheRefresh)
{
    Make(1);
    Open();
    prompt.answer(A::Ok, QStringLiteral("Tariff Number is error.\r\nSeason number is exceed.\r\n"
                                        "Setting status of schedule number 3 is error."));
    // Bits 0 and 3 of the first word give the first two lines; bit 2 of the second word gives the
    // line on schedule 3, as schedules count from 1.
    ReplyAll([](QList<uint16_t>& w) { w[0] = 0x0009, w[1] = 0x0004, w[2] = 2; });
    EXPECT_EQ(Edit("EditFaultStatusWord1"), QStringLiteral("9"));
    EXPECT_EQ(Edit("EditCurrentTariff"), QStringLiteral("2"));
    // The box is counted only after pending events have run, while the edits are already checked
    // before that.
    QCoreApplication::processEvents();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Prompt"));
    EXPECT_EQ(prompt.records()[0].icon, UserPrompt::Icon::Information);

    // Only bits 8-15: the page is refreshed and nothing is said.
    ReplyAll([](QList<uint16_t>& w) { w[0] = 0xFF00, w[1] = 0x0100; });
    // Without this a box still waiting in the event loop would go unnoticed and the unchanged
    // count would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(Edit("EditFaultStatusWord1"), QStringLiteral("65280"));
}

TEST_F(SubmeterTOUPageTest, TheHolidayPageKeepsItsButtonThroughTheModelAndLeadsWithTheHolidayEnable)
{
    Make(1);
    Open(TFormSelvar680Form::PageTenYearHoliday);
    auto* make = Control<QPushButton>(QStringLiteral("ButtonHolidaySetting"));
    EXPECT_FALSE(make->isEnabled());
    Control<QCheckBox>(QStringLiteral("CheckHoliSetEnable"))->setChecked(true);
    EXPECT_TRUE(make->isEnabled());
    // Another page and back: both as last stored, which was never.
    Open();
    Open(TFormSelvar680Form::PageTenYearHoliday);
    EXPECT_FALSE(Control<QCheckBox>(QStringLiteral("CheckHoliSetEnable"))->isChecked());
    EXPECT_FALSE(Control<QPushButton>(QStringLiteral("ButtonHolidaySetting"))->isEnabled());

    // No replies are fed in this test, so the model gets its years, counts and entries by hand.
    // This has to come before the page is opened again, which shows what the model holds.
    TSelvar680Settings& s = form->Settings;
    s.HolidayStartYear = QStringLiteral("2016");
    s.HolidayEndYear = QStringLiteral("2025");
    for (int k = 0; k < 10; ++k) {
        s.HolidayTableYear[k] = s.HolidayTableCount[k] = QStringLiteral("0");
        s.HolidayTableEntries[k].fill(QStringLiteral("00-00 00"));
    }
    s.HolidayCodeDates.fill(QStringLiteral("01/01/2000"));
    Open(TFormSelvar680Form::PageTenYearHoliday);
    Control<QCheckBox>(QStringLiteral("CheckHoliSetEnable"))->setChecked(true);
    prompt.answer(A::Yes, kSend);
    Control<QPushButton>(QStringLiteral("ButtonUpdateDevice"))->click();
    const QStringList& q = form->PageQueue;
    ASSERT_EQ(q.size(), 27);
    EXPECT_EQ(q[0], QStringLiteral("01,10,08,AE,00,01,02,00,01"));
    // Three registers from 0x4100: the enable 1, then 0x07E0 = 2016 and 0x07E9 = 2025.
    EXPECT_TRUE(q[1].startsWith(QStringLiteral("01,10,41,00,00,03,06,00,01,07,E0,07,E9")));
    // Unlike the change of page above, sending stores the tick in the model.
    EXPECT_TRUE(s.HolidayCodeDialogEnabled);
    EXPECT_TRUE(s.HolidayYearsEnable);
}

TEST_F(SubmeterTOUPageTest, TheSubmeterDialogGeneratesWithItsOwnButtonAndMessage)
{
    Make(1);
    Open(TFormSelvar680Form::PageTenYearHoliday);
    Control<QLineEdit>(QStringLiteral("EditHolidayStartYear"))->setText(QStringLiteral("2024"));
    Control<QLineEdit>(QStringLiteral("EditHolidayEndYear"))->setText(QStringLiteral("2024"));
    Control<QCheckBox>(QStringLiteral("CheckHoliSetEnable"))->setChecked(true);
    // Thirty of the fifty fit; each holiday left out is named.
    prompt.answer(A::Ok, QStringLiteral("In ,2024, the extra holiday schedules is invalid."))
        .answer(A::Ok, HolidaysLeftOutMessage(QStringList(20, QStringLiteral("02/29/2024"))));
    // Stands in for the user while the dialog is open, and has to be set before the click that
    // opens it. The cast is unchecked, so the button must open a HolidayCodeDialog.
    PageDialogRunner = [](QDialog& dialog) {
        auto& d = static_cast<HolidayCodeDialog&>(dialog);
        EXPECT_EQ(d.ButtonGenerate->objectName(), QStringLiteral("ButtonUpdateDevice"));
        HolidayDefinitions rows;
        rows.dates.fill(QStringLiteral("02/29/2024"));
        // 29 February 2024 is a Thursday, so this code leaves the day where it is and all fifty
        // rows compete for the same year.
        rows.codes.fill(HolidaySundayToMonday);
        d.ShowRows(rows);
        d.ButtonGenerate->click();
        return dialog.result();
    };
    Control<QPushButton>(QStringLiteral("ButtonHolidaySetting"))->click();
    // The hook outlives the test body; left set, it would handle the dialogs of later tests too.
    PageDialogRunner = nullptr;
    EXPECT_EQ(Control<QLineEdit>(QStringLiteral("EditHolidayNum1"))->text(), QStringLiteral("30"));
    EXPECT_EQ(Control<QLineEdit>(QStringLiteral("EditYear0Hiliday30"))->text(), QStringLiteral("02-29 1"));
    // The definitions are stored whole: row 50 keeps its code although its holiday found no room
    // in the year.
    EXPECT_EQ(form->Settings.HolidayCodes[49], HolidaySundayToMonday);
}

}  // namespace
