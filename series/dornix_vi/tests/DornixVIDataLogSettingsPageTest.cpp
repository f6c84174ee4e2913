#include "DornixVIFrameFixture.h"

#include "series/dornix_vi/frmQMG_DataLog1Settings.h"
#include "series/dornix_vi/frmQMG_DataLog2Settings.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <string>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

class DornixVIDataLogSettingsPageTest : public DornixVIFrameFixture {
protected:
    ViDataLogSettingsPage* Open(int log)
    {
        Frame()->ShowPage(F::PageDataLog1Settings + log);
        return qobject_cast<ViDataLogSettingsPage*>(Frame()->CurrentPage.data());
    }
    // Selects items of a category (all when none are named) and adds them.
    static void Add(ViDataLogSettingsPage* page, int category, QList<int> items = {})
    {
        page->ComboDataType->setCurrentIndex(category);
        page->ListDataLog->clearSelection();
        for (int i = 0; i < page->ListDataLog->count(); ++i)
            if (items.isEmpty() || items.contains(i))
                page->ListDataLog->item(i)->setSelected(true);
        page->ButtonAdd->click();
    }
    // Update Device, the write and the erasing of the logs confirmed.
    void UpdateConfirmed(ViDataLogSettingsPage* page)
    {
        prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
        prompt.answer(Answer::Yes, "Notice: Data Log 1, 2 and 3 will be erased!");
        page->ButtonUpdate->click();
    }
};

QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

TEST_F(DornixVIDataLogSettingsPageTest, AddingCountsRegistersUntilARecordIsFull)
{
    Make(1, "3.30");
    ViDataLogSettingsPage* page = Open(0);
    ASSERT_TRUE(page);
    page->ButtonClearAll->click();
    Add(page, 0, {0});
    Add(page, 0, {0});  // listed already: skipped without a word
    EXPECT_EQ(Items(page->ListDataLogSet), QStringList{"4000: Frequency"});
    EXPECT_EQ(page->EditRegisters->text(), "2");

    Add(page, 0);  // the 33 real-time values: 66 registers
    Add(page, 2);  // the 24 energies of this firmware: 48 more
    EXPECT_EQ(page->EditRegisters->text(), "114");
    EXPECT_EQ(page->EditBytesRemaining->text(), "0");
    prompt.answer(Answer::Ok, "Data Log Parameters are full.");
    Add(page, 3, {0});
    EXPECT_EQ(page->ListDataLogSet->count(), 57);

    // At 113 registers a two-register item is refused and a THD item still fits.
    page->ListDataLogSet->clearSelection();
    page->ListDataLogSet->findItems("4002: Volts AN", Qt::MatchExactly).first()->setSelected(true);
    page->ListDataLogSet->findItems("4048: Ep_imp", Qt::MatchExactly).first()->setSelected(true);
    page->ButtonRemove->click();
    Add(page, 3, {0});
    EXPECT_EQ(page->EditRegisters->text(), "111");
    Add(page, 3, {1});
    EXPECT_EQ(page->EditRegisters->text(), "112");
    Add(page, 3, {2});
    EXPECT_EQ(page->EditRegisters->text(), "113");
    prompt.answer(Answer::Ok, "Data Log Parameters are full.");
    Add(page, 1, {0});
    Add(page, 3, {3});
    EXPECT_EQ(page->EditRegisters->text(), "114");
}

TEST_F(DornixVIDataLogSettingsPageTest, RemovingAndClearingGiveTheirRegistersBack)
{
    Make(1, "3.14");
    form->Settings.SetText("Log1_Sectors", "10");
    ViDataLogSettingsPage* page = Open(0);
    ASSERT_TRUE(page);
    Add(page, 2);
    EXPECT_EQ(page->ListDataLog->count(), 9) << "no per-phase energies for this firmware";
    page->ButtonClearAll->click();
    Add(page, 0, {0, 1});
    Add(page, 3, {0});
    EXPECT_EQ(page->EditRegisters->text(), "5");
    page->ListDataLogSet->clearSelection();
    page->ListDataLogSet->item(0)->setSelected(true);  // 4000: Frequency
    page->ListDataLogSet->item(2)->setSelected(true);  // 405A: THD Volts AN/AB
    page->ButtonRemove->click();
    EXPECT_EQ(Items(page->ListDataLogSet), QStringList{"4002: Volts AN"});
    EXPECT_EQ(page->EditRegisters->text(), "2");
    EXPECT_EQ(page->EditBytesUsed->text(), "4");
    EXPECT_EQ(page->EditBytesRemaining->text(), "224");

    page->ButtonClearAll->click();
    EXPECT_EQ(page->EditRegisters->text(), "0");
    EXPECT_EQ(page->EditBytesUsed->text(), "0");
    EXPECT_EQ(page->EditBytesRemaining->text(), "228");
    EXPECT_EQ(page->EditSectors->text(), "10");
    EXPECT_EQ(page->LabelMaxRecords->text(), "46810");
    EXPECT_EQ(ViDataLogSettingsPage::MaxRecords("4", "10"), 32760);
    EXPECT_EQ(ViDataLogSettingsPage::MaxRecords("x", "10"), 10 * (65536 / 14));
    EXPECT_EQ(ViDataLogSettingsPage::MaxRecords("4", ""), -1);
}

TEST_F(DornixVIDataLogSettingsPageTest, BarOfALaterLogStartsWhereTheLogBeforeEnds)
{
    Make(1, "2.90");
    form->Settings.SetChoice("Log1_TrackBar", 30);
    form->Settings.SetChoice("Log2_TrackBar", 40);
    ViDataLogSettingsPage* page = Open(1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->SelectionStart, 30);
    EXPECT_EQ(page->TrackBar->value(), 40);
    page->TrackBar->setValue(20);
    EXPECT_EQ(page->TrackBar->value(), 30);
    EXPECT_EQ(page->EditSectors->text(), "0");
    page->TrackBar->setValue(55);
    EXPECT_EQ(page->EditSectors->text(), "25");
    EXPECT_EQ(page->SelectionEnd, 55);
    page->StoreToModel();
    EXPECT_EQ(form->Settings.Choice("Log2_TrackBar"), 55);
}

TEST_F(DornixVIDataLogSettingsPageTest, FirmwareSetsTheBarAndTheScheduledMode)
{
    Make(1, "2.90");
    ViDataLogSettingsPage* page = Open(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->TrackBar->maximum(), 63);
    EXPECT_FALSE(page->RadioScheduledMode->isVisibleTo(page));
    EXPECT_FALSE(page->EditScheduledHour->isVisibleTo(page));

    Make(1, "3.01");
    form->Settings.SetChoice("Log1_LoggingTimer", 0);
    form->Settings.SetFlag("Log1_ScheduledMode", true);
    form->Settings.SetChoice("Log1_TrackBar", 80);
    page = Open(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->TrackBar->maximum(), 100);
    EXPECT_EQ(page->TrackBar->value(), 80) << "a position above 63 survives the first display";
    QStringList scale;
    for (const char* name : {"Label8", "Label9", "Label10", "Label11", "Label13", "Label14"})
        scale << page->findChild<QLabel*>(name)->text();
    EXPECT_EQ(scale, QStringList({"0", "20", "40", "60", "80", "100"}));
    EXPECT_FALSE(page->findChild<QLabel*>("Label15")->isVisibleTo(page));
    EXPECT_TRUE(page->RadioScheduledMode->isChecked());
    page->StoreToModel();
    EXPECT_EQ(form->Settings.Date("Log1_StartDate"), QDate()) << "a date never set stays none and goes back as zeros";
}

TEST_F(DornixVIDataLogSettingsPageTest, UpdateDeviceAsksTwiceThenWritesTheLog)
{
    Make(1, "3.01");
    ViDataLogSettingsPage* page = Open(0);
    ASSERT_TRUE(page);
    form->F03Response(0x1100, {0x000A, 15});  // no registers, 10 sectors, 15 minutes
    EXPECT_EQ(page->EditSectors->text(), "10");
    EXPECT_EQ(page->EditInterval->text(), "15");
    page->ButtonClearAll->click();
    Add(page, 0, {0});
    Add(page, 3, {0});
    page->RadioContinuousMode->setChecked(true);

    prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
    prompt.answer(Answer::No, "Notice: Data Log 1, 2 and 3 will be erased!");
    page->ButtonUpdate->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(prompt.records().last().buttons, UserPrompt::Buttons::YesNoDefaultNo) << "Enter must not erase";
    EXPECT_EQ(form->Settings.Text("Log1_Registers"), "0") << "stored only after both answers";

    UpdateConfirmed(page);
    ASSERT_EQ(form->PageQueue.size(), 7);
    EXPECT_EQ(form->PageQueue[0], "01,10,11,00,00,02,04,03,0A,00,0F");
    EXPECT_TRUE(form->PageQueue[1].startsWith("01,10,11,02,00,75,EA,40,00,40,01,40,5A,00,00"));
    EXPECT_EQ(form->Settings.Text("Log1_DataLogSet"), "4000: Frequency;405A: THD Volts AN/AB;");

    // A record too long for the meter, as a file or the meter may bring it, is refused at once.
    form->PageQueue.clear();
    form->F03Response(0x1100, {0x730A, 15});  // 115 registers
    form->F03Response(0x11B2, {0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(page->EditBytesRemaining->text(), "-2");
    prompt.answer(Answer::Ok, "Too many Data Log Parameters!");
    page->ButtonUpdate->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// A reply while the user has changed the list and the bar keeps both, and the counts beside them:
// Update sends the registers and sectors the page shows, not the meter's.
TEST_F(DornixVIDataLogSettingsPageTest, CountsFollowTheListAndBarKeptThroughAReply)
{
    Make(1, "3.01");
    ViDataLogSettingsPage* page = Open(0);
    ASSERT_TRUE(page);
    form->F03Response(0x1100, {0x000A, 15});  // no registers, 10 sectors, 15 minutes
    Add(page, 0, {0});                          // Frequency, two registers
    Add(page, 3, {0});                          // THD Volts AN/AB, one
    page->TrackBar->setValue(30);
    ASSERT_EQ(page->EditRegisters->text(), "3");
    ASSERT_EQ(page->EditSectors->text(), "30");

    form->F03Response(0x1100, {0x000A, 15});  // the meter's header again
    EXPECT_EQ(page->EditRegisters->text(), "3");
    EXPECT_EQ(page->EditBytesUsed->text(), "6");
    EXPECT_EQ(page->EditBytesRemaining->text(), "222");
    EXPECT_EQ(page->EditSectors->text(), "30");
    EXPECT_EQ(page->EditInterval->text(), "15");

    page->RadioContinuousMode->setChecked(true);
    UpdateConfirmed(page);
    ASSERT_EQ(form->PageQueue.size(), 7);
    EXPECT_EQ(form->PageQueue[0], "01,10,11,00,00,02,04,03,1E,00,0F");

    // Once sent, the next reply shows the meter's counts again.
    form->F03Response(0x1100, {0x0305, 15});
    EXPECT_EQ(page->EditRegisters->text(), "3");
    EXPECT_EQ(page->EditSectors->text(), "5");
}

}  // namespace

namespace {

// What the meter reports is split by the count it reported, whatever the user picked meanwhile:
// the map and state read again (at a moment, or a page shown again) keep the meter's three
// registers in the model, a page shown again after the typed list went shows them with the
// meter's counts, and the user's list, kept through the replies, goes with its own count.
TEST_F(DornixVIDataLogSettingsPageTest, PicksNeverSplitWhatTheMeterReports)
{
    Make(1, "3.01");
    ViDataLogSettingsPage* page = Open(0);
    ASSERT_TRUE(page);
    // Three registers listed, and words past them the meter holds but does not log.
    QList<uint16_t> map(117, 0);
    map[0] = 0x4000;  // Frequency, two registers
    map[1] = 0x4001;
    map[2] = 0x405A;  // THD Volts AN/AB, one
    map[3] = 0x4002;
    map[4] = 0x4003;
    const auto reply = [&] {
        form->F03Response(0x1102, map);
        form->F03Response(0x11B2, {0, 0, 0, 0, 0, 0, 0, 0});
    };
    const QString meterList = "4000: Frequency;405A: THD Volts AN/AB;";
    form->F03Response(0x1100, {0x030A, 15});
    reply();
    ASSERT_EQ(form->Settings.Text("Log1_DataLogSet"), meterList);

    Add(page, 0, {1});  // one more real-time value: five registers
    ASSERT_EQ(page->EditRegisters->text(), "5");
    ASSERT_EQ(page->ListDataLogSet->count(), 3);
    reply();
    EXPECT_EQ(form->Settings.Text("Log1_DataLogSet"), meterList);
    EXPECT_EQ(form->Settings.Text("Log1_Registers"), "3");
    EXPECT_EQ(form->Settings.Text("Log1_BytesUsed"), "6");
    EXPECT_EQ(form->Settings.Text("Log1_BytesRemaining"), "222");
    EXPECT_EQ(page->ListDataLogSet->count(), 3) << "the user's list stays through the replies";
    EXPECT_EQ(page->EditRegisters->text(), "5");
    EXPECT_EQ(page->EditBytesRemaining->text(), "218");

    // The user's list goes with its own count and entries.
    UpdateConfirmed(page);
    ASSERT_EQ(form->PageQueue.size(), 7);
    EXPECT_EQ(form->PageQueue[0], "01,10,11,00,00,02,04,05,0A,00,0F");
    form->PageQueue.clear();

    // Typed again and dropped by a page change: the page shown again is the meter's.
    form->F03Response(0x1100, {0x030A, 15});
    reply();
    Add(page, 0, {1});
    reply();
    Frame()->ShowPage(F::PageDataLog2Settings);
    page = Open(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(Items(page->ListDataLogSet), (QStringList{"4000: Frequency", "405A: THD Volts AN/AB"}));
    EXPECT_EQ(page->EditRegisters->text(), "3");
    EXPECT_EQ(page->EditBytesUsed->text(), "6");
    EXPECT_EQ(page->EditBytesRemaining->text(), "222");
    // Sent untouched, the meter's words go back as it held them, the words past its count too.
    UpdateConfirmed(page);
    ASSERT_EQ(form->PageQueue.size(), 7);
    EXPECT_EQ(form->PageQueue[0], "01,10,11,00,00,02,04,03,0A,00,0F");
    EXPECT_TRUE(form->PageQueue[1].startsWith("01,10,11,02,00,75,EA,40,00,40,01,40,5A,40,02,40,03,00,00"));
}

// The meter's list with a register of no name (a float's first word listed without its second)
// shows it under its number; taken off the list, it gives back its one register, and the rest
// goes as listed.
TEST_F(DornixVIDataLogSettingsPageTest, ARegisterOfNoNameIsListedAndRemovedAsOneRegister)
{
    Make(1, "3.01");
    ViDataLogSettingsPage* page = Open(0);
    ASSERT_TRUE(page);
    form->F03Response(0x1100, {0x040A, 15});
    QList<uint16_t> list(117, 0);
    list[0] = 0x4000;
    list[1] = 0x4001;
    list[2] = 0x4002;
    list[3] = 0x405A;
    form->F03Response(0x1102, list);
    form->F03Response(0x11B2, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Items(page->ListDataLogSet), (QStringList{"4000: Frequency", "4002: ", "405A: THD Volts AN/AB"}));
    EXPECT_EQ(page->EditRegisters->text(), "4");

    page->ListDataLogSet->clearSelection();
    page->ListDataLogSet->item(1)->setSelected(true);
    page->ButtonRemove->click();
    EXPECT_EQ(page->EditRegisters->text(), "3");
    EXPECT_EQ(page->EditBytesUsed->text(), "6");

    UpdateConfirmed(page);
    ASSERT_EQ(form->PageQueue.size(), 7);
    EXPECT_EQ(form->PageQueue[0], "01,10,11,00,00,02,04,03,0A,00,0F");
    EXPECT_TRUE(form->PageQueue[1].startsWith("01,10,11,02,00,75,EA,40,00,40,01,40,5A,00,00"));
}

}  // namespace

namespace {

// The mode block's words as the write of log 1 carries them ("01,10,11,B2,00,07,0E" and seven words).
QString ModeWrite(const QList<uint16_t>& block)
{
    QString text = QStringLiteral("01,10,11,B2,00,07,0E");
    for (int k = 0; k < 7; ++k)
        text += QStringLiteral(",%1,%2")
                    .arg(block[k] >> 8, 2, 16, QLatin1Char('0'))
                    .arg(block[k] & 0xFF, 2, 16, QLatin1Char('0'))
                    .toUpper();
    return text;
}

// A start stamp of 2023-07-19 at hour:minute:second and a stop stamp of 2024-12-31 at the time
// mirrored (23 - hour ...), in mode `mode`.
QList<uint16_t> ModeBlock(uint16_t mode, int hour, int minute, int second)
{
    return {mode,
            uint16_t((23 << 8) | 7),
            uint16_t((19 << 8) | hour),
            uint16_t((minute << 8) | second),
            uint16_t((24 << 8) | 12),
            uint16_t((31 << 8) | (23 - hour)),
            uint16_t(((59 - minute) << 8) | (59 - second)),
            0};
}

class DornixVIStartStampTest : public DornixVIDataLogSettingsPageTest {
protected:
    // Log 1's page on a meter of `firmware` holding no registers in its list.
    ViDataLogSettingsPage* OpenEmptyLog(const char* firmware)
    {
        Make(1, firmware);
        ViDataLogSettingsPage* page = Open(0);
        if (!page)
            return nullptr;
        form->F03Response(0x1100, {0x000A, 15});
        form->F03Response(0x1102, QList<uint16_t>(117, 0));
        return page;
    }
    // Update Device; the mode block's write, or "" when the write queued none.
    QString ModeWriteOfUpdate(ViDataLogSettingsPage* page)
    {
        form->PageQueue.clear();
        UpdateConfirmed(page);
        return form->PageQueue.size() == 7 ? form->PageQueue[2] : QString();
    }
};

// Every hour of the day with minutes and seconds of one and two digits, in each form the firmware
// gives the start stamp (modes 0 and 1; from 3.01 also mode 2, whose hour and minute are the daily
// start): the pickers and the daily edits show the meter's bytes, and an untouched page writes the
// block back word for word.
TEST_F(DornixVIStartStampTest, AStampShowsAsHeldAndAnUntouchedPageSendsItBack)
{
    const struct {
        const char* firmware;
        uint16_t mode;
    } forms[] = {{"2.90", 0}, {"2.90", 1}, {"3.01", 0}, {"3.01", 1}, {"3.01", 2}};
    for (const auto& f : forms) {
        SCOPED_TRACE(std::string(f.firmware) + " mode " + std::to_string(f.mode));
        ViDataLogSettingsPage* page = OpenEmptyLog(f.firmware);
        ASSERT_TRUE(page);
        for (int hour = 0; hour < 24; ++hour)
            for (const int minute : {0, 4, 14, 59})
                for (const int second : {0, 26}) {
                    SCOPED_TRACE(QTime(hour, minute, second).toString("HH:mm:ss").toStdString());
                    const QList<uint16_t> block = ModeBlock(f.mode, hour, minute, second);
                    form->F03Response(0x11B2, block);
                    EXPECT_EQ(page->TimePickerStartTime->time(), QTime(hour, minute, second));
                    EXPECT_EQ(page->DatePickerStartTime->date(), QDate(2023, 7, 19));
                    EXPECT_EQ(page->TimePickerEndTime->time(), QTime(23 - hour, 59 - minute, 59 - second));
                    EXPECT_EQ(page->EditScheduledHour->text(), QString::number(hour));
                    EXPECT_EQ(page->EditScheduledMinute->text(), QString::number(minute));
                    EXPECT_EQ(page->RadioScheduledMode->isChecked(), f.mode == 2);
                    EXPECT_EQ(ModeWriteOfUpdate(page), ModeWrite(block));
                }
    }
}

// A start typed goes as the page shows it and shows so once the meter holds it: the start time
// picker in modes 0 and 1 (of either firmware) with its second; from 3.01 the daily start's hour
// and minute, second 0, which the start time picker then shows. While the daily start is picked
// the start time picker takes no entry (its hour and minute are the daily start's); picked another
// mode, it does again.
TEST_F(DornixVIStartStampTest, AStartTypedGoesAsShownAndTheDailyStartOwnsTheStartTime)
{
    const QTime held(16, 14, 37);
    const struct {
        const char* firmware;
        uint16_t mode;
        QTime typed;        // typed into the start time picker, or
        int dailyHour;      // typed into the daily start's edits
        int dailyMinute;
        QTime goes;         // the start time the write carries
    } cases[] = {
        {"2.90", 0, QTime(4, 4, 26), -1, -1, QTime(4, 4, 26)},
        {"2.90", 1, QTime(0, 0, 0), -1, -1, QTime(0, 0, 0)},
        {"3.01", 0, QTime(23, 59, 59), -1, -1, QTime(23, 59, 59)},
        {"3.01", 1, QTime(4, 4, 26), -1, -1, QTime(4, 4, 26)},
        {"3.01", 1, QTime(12, 0, 1), -1, -1, QTime(12, 0, 1)},
        {"3.01", 2, QTime(), 4, 4, QTime(4, 4, 0)},
        {"3.01", 2, QTime(), 0, 0, QTime(0, 0, 0)},
        {"3.01", 2, QTime(), 23, 59, QTime(23, 59, 0)},
        {"3.01", 2, QTime(), 12, -1, QTime(12, 14, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.firmware) + " mode " + std::to_string(c.mode) + " goes "
                     + c.goes.toString("HH:mm:ss").toStdString());
        ViDataLogSettingsPage* page = OpenEmptyLog(c.firmware);
        ASSERT_TRUE(page);
        const QList<uint16_t> block = ModeBlock(c.mode, held.hour(), held.minute(), held.second());
        form->F03Response(0x11B2, block);
        EXPECT_EQ(page->TimePickerStartTime->isEnabledTo(page), c.mode != 2);
        if (c.typed.isValid())
            page->TimePickerStartTime->setTime(c.typed);
        if (c.dailyHour >= 0)
            page->EditScheduledHour->setText(QString::number(c.dailyHour));
        if (c.dailyMinute >= 0)
            page->EditScheduledMinute->setText(QString::number(c.dailyMinute));
        QList<uint16_t> sent = block;
        sent[2] = uint16_t((block[2] & 0xFF00) | c.goes.hour());
        sent[3] = uint16_t((c.goes.minute() << 8) | c.goes.second());
        EXPECT_EQ(ModeWriteOfUpdate(page), ModeWrite(sent));
        form->F03Response(0x11B2, sent);
        EXPECT_EQ(page->TimePickerStartTime->time(), c.goes);
        EXPECT_EQ(page->EditScheduledHour->text(), QString::number(c.goes.hour()));
        EXPECT_EQ(page->EditScheduledMinute->text(), QString::number(c.goes.minute()));
    }

    // The daily start picked on the page: the picker takes no entry; the start at a time picked
    // again, it does, showing what it showed.
    ViDataLogSettingsPage* page = OpenEmptyLog("3.01");
    ASSERT_TRUE(page);
    form->F03Response(0x11B2, ModeBlock(1, held.hour(), held.minute(), held.second()));
    page->RadioScheduledMode->setChecked(true);
    EXPECT_FALSE(page->TimePickerStartTime->isEnabledTo(page));
    EXPECT_TRUE(page->DatePickerStartTime->isEnabledTo(page)) << "the daily start leaves the date as typed";
    page->RadioIntervalMode->setChecked(true);
    EXPECT_TRUE(page->TimePickerStartTime->isEnabledTo(page));
    EXPECT_EQ(page->TimePickerStartTime->time(), held);
}

}  // namespace
