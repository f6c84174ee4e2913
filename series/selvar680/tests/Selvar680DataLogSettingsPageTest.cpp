#include "device/RegisterEntries.h"
#include "series/selvar680/tests/Selvar680FrameFixture.h"

#include "series/selvar680/frmSv680_DataLogSettings.h"
#include "tests/support/QtPrinters.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QTimeEdit>

namespace {

using F = TFormSelvar680Form;
using A = UserPrompt::Answer;

class Selvar680DataLogSettingsPageTest : public Selvar680FrameFixture {
protected:
    TFrameSv680_DataLogSettings* Open(int log, int model = 1, bool noHarmonics = false)
    {
        Make(model, true, false, noHarmonics);
        return Show<TFrameSv680_DataLogSettings>(F::PageDataLog1Settings + log);
    }
    // Selects the catalogue items of a category by name and adds them.
    void Add(TFrameSv680_DataLogSettings* page, int category, const QStringList& names)
    {
        page->ComboDataType->setCurrentIndex(category);
        page->ListDataLog->clearSelection();
        for (const QString& name : names) {
            const QList<QListWidgetItem*> found = page->ListDataLog->findItems(name, Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << name.toStdString();
            found.first()->setSelected(true);
        }
        page->ButtonAddClick();
    }
    // Adds the item in the given row of a category's list.
    void AddRow(TFrameSv680_DataLogSettings* page, int category, int row)
    {
        page->ComboDataType->setCurrentIndex(category);
        page->ListDataLog->clearSelection();
        page->ListDataLog->item(row)->setSelected(true);
        page->ButtonAddClick();
    }
    static QStringList Entries(const QListWidget* list)
    {
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
        return entries;
    }
};

TEST_F(Selvar680DataLogSettingsPageTest, CategoriesWithoutHarmonicsOnMetersWithoutThem)
{
    const struct {
        int model;
        bool noHarmonics;
        int categories;
    } cases[] = {{0, false, 11}, {1, true, 11}, {1, false, 13}};
    for (const auto& c : cases) {
        TFrameSv680_DataLogSettings* page = Open(0, c.model, c.noHarmonics);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->ComboDataType->count(), c.categories);
        EXPECT_EQ(page->ComboDataType->itemText(10), QStringLiteral("DI Counter"));
        EXPECT_GT(page->ListDataLog->count(), 0);
    }
}

TEST_F(Selvar680DataLogSettingsPageTest, AddRemoveAndClearKeepTheBudget)
{
    TFrameSv680_DataLogSettings* page = Open(0);
    form->Meter.DataLogStatus[0] = {};
    page->ButtonClearAllClick();
    page->TrackBar->setValue(10);
    EXPECT_EQ(page->EditSectors->text(), QStringLiteral("10"));
    EXPECT_EQ(page->LabelMaxRecords->text(), QString::number(10 * (65536 / 14)));

    Add(page, 0, {"Volts AN", "Volts BN"});
    AddRow(page, 11, 0);
    const QStringList entries = Entries(page->ListDataLogSet);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0], QStringLiteral("2002: R1> Volts AN (Incoming)"));
    EXPECT_TRUE(entries[2].contains(QStringLiteral(": H1> ")));
    EXPECT_EQ(page->EditRegisters->text(), QStringLiteral("5"));
    EXPECT_EQ(page->EditBytesUsed->text(), QStringLiteral("10"));
    EXPECT_EQ(page->EditBytesRemaining->text(), QStringLiteral("218"));
    EXPECT_EQ(page->LabelMaxRecords->text(), QString::number(10 * (65536 / 22)));
    // An item already listed is not added twice, and says nothing.
    Add(page, 0, {"Volts AN"});
    EXPECT_EQ(page->ListDataLogSet->count(), 3);

    page->ListDataLogSet->item(2)->setSelected(true);
    page->ListDataLogSet->item(0)->setSelected(true);
    page->ButtonRemoveClick();
    EXPECT_EQ(Entries(page->ListDataLogSet), QStringList({"2004: R1> Volts BN (Incoming)"}));
    EXPECT_EQ(page->EditRegisters->text(), QStringLiteral("2"));
}

TEST_F(Selvar680DataLogSettingsPageTest, AFullListTakesNoMoreItems)
{
    TFrameSv680_DataLogSettings* page = Open(0);
    // The meter lists 113 registers no name stands for, one register each.
    for (int i = 0; i < 113; ++i)
        page->ListDataLogSet->addItem(RegisterListEntry(uint16_t(0x7000 + i), QString()));
    page->EditBytesRemaining->setText(QStringLiteral("2"));
    // A harmonic item still fits, a two-register item not.
    prompt.answer(A::Ok, QStringLiteral("Data Log Parameters are full."));
    Add(page, 0, {"Volts AN"});
    EXPECT_EQ(page->ListDataLogSet->count(), 113);
    AddRow(page, 12, 0);
    EXPECT_EQ(page->ListDataLogSet->count(), 114);
    EXPECT_EQ(page->EditRegisters->text(), QStringLiteral("114"));
    EXPECT_EQ(page->EditBytesRemaining->text(), QStringLiteral("0"));
    prompt.answer(A::Ok, QStringLiteral("Data Log Parameters are full."));
    AddRow(page, 12, 1);
    EXPECT_EQ(page->ListDataLogSet->count(), 114);
}

TEST_F(Selvar680DataLogSettingsPageTest, SectorBarsFollowOneAnother)
{
    Make(1);
    form->DataLogSettings[0].SectorEnd = 30;
    form->DataLogSettings[1].SectorEnd = 50;
    auto* page = Show<TFrameSv680_DataLogSettings>(F::PageDataLog2Settings);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->TrackBar->objectName(), QStringLiteral("TrackBar2"));
    EXPECT_EQ(page->EditSectors->text(), QStringLiteral("20"));
    page->TrackBar->setValue(10);
    EXPECT_EQ(page->TrackBar->value(), 30);
    EXPECT_EQ(page->EditSectors->text(), QStringLiteral("0"));
    page->StoreToModel();
    EXPECT_EQ(form->DataLogSettings[1].SectorEnd, 30);
}

TEST_F(Selvar680DataLogSettingsPageTest, UpdateWritesTheLogAndItsDailyStart)
{
    TFrameSv680_DataLogSettings* page = Open(0);
    TDataLogSettings& s = form->DataLogSettings[0];
    s.Interval = QStringLiteral("15");
    page->UpdateFromModel();
    EXPECT_EQ(page->DatePickerStartTime->date(), QDate(2000, 1, 1));
    page->ButtonClearAllClick();
    Add(page, 0, {"Volts AN"});
    page->TrackBar->setValue(10);
    page->RadioScheduledMode->setChecked(true);
    // The daily start owns the start stamp's time: its picker takes no entry meanwhile.
    EXPECT_FALSE(page->TimePickerStartTime->isEnabledTo(page));
    EXPECT_TRUE(page->DatePickerStartTime->isEnabledTo(page));
    page->EditScheduledHour->setText(QStringLiteral("8"));
    page->EditScheduledMinute->setText(QStringLiteral("30"));

    prompt.answer(A::Yes, QStringLiteral("Are you sure you want to send these parameters to the device?"))
        .answer(A::Yes, QStringLiteral("Notice: Data Log 1, 2 and 3 will be erased!"));
    page->ButtonUpdate->click();
    ASSERT_EQ(form->PageQueue.size(), 6);
    EXPECT_EQ(form->PageQueue[0], QStringLiteral("01,10,13,00,00,02,04,02,0A,00,0F"));
    EXPECT_TRUE(form->PageQueue[1].startsWith(QStringLiteral("01,10,13,02,00,75,EA,20,02,20,03,00,00")));
    // The block the user changed goes as the page shows it: the dates nobody read or set as the
    // 2000-01-01 their pickers show, not as zero bytes.
    EXPECT_EQ(form->PageQueue[2], QStringLiteral("01,10,13,B2,00,07,0E,00,02,00,01,01,08,1E,00,00,01,01,00,00,00"));
    EXPECT_EQ(form->PageQueue.mid(3), QStringList({"01,03,13,00,00,02", "01,03,13,02,00,75", "01,03,13,B2,00,08"}));
    EXPECT_EQ(s.RegisterListText, QStringLiteral("2002: R1> Volts AN (Incoming);"));

    // Read back, the daily start shows in its own radio button.
    Frame()->RegistersResponse(0x13B2, {2, 0x0001, 0x0108, 0x1E00, 0x0001, 0x0100, 0, 0});
    EXPECT_TRUE(page->RadioScheduledMode->isChecked());
    EXPECT_EQ(page->EditScheduledHour->text(), QStringLiteral("8"));
    EXPECT_EQ(page->EditScheduledMinute->text(), QStringLiteral("30"));
    EXPECT_EQ(page->TimePickerStartTime->time(), QTime(8, 30));
    page->RadioIntervalMode->setChecked(true);
    EXPECT_TRUE(page->TimePickerStartTime->isEnabledTo(page));
}

// A schedule the meter never set (zero bytes) goes back as those bytes while the user leaves it;
// once the user changes it, the block goes as the page shows it: a date never set as the
// 2000-01-01 its picker shows, a year past 2099 the meter holds as that year.
TEST_F(Selvar680DataLogSettingsPageTest, AnUnsetScheduleGoesBackAsReadUntilTheUserChangesIt)
{
    TFrameSv680_DataLogSettings* page = Open(0);
    const auto read = [&](const QList<uint16_t>& schedule) {
        form->F03Response(0x1300, {0x000A, 15});
        form->F03Response(0x1302, QList<uint16_t>(117, 0));
        form->F03Response(0x13B2, schedule);
    };
    const auto update = [&] {
        form->PageQueue.clear();
        prompt.answer(A::Yes, QStringLiteral("Are you sure you want to send these parameters to the device?"))
            .answer(A::Yes, QStringLiteral("Notice: Data Log 1, 2 and 3 will be erased!"));
        page->ButtonUpdate->click();
        return form->PageQueue.value(2);
    };
    read({0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(page->DatePickerStartTime->date(), QDate(2000, 1, 1));
    EXPECT_EQ(update(), QStringLiteral("01,10,13,B2,00,07,0E,00,00,00,00,00,00,00,00,00,00,00,00,00,00"));

    // A stop date of 2150 the meter holds shows as held; the start it never set as 2000-01-01.
    read({1, 0, 0, 0, 0x9606, 0x1E00, 0x0000, 0});
    EXPECT_EQ(page->DatePickerEndTime->date(), QDate(2150, 6, 30));
    EXPECT_EQ(page->DatePickerStartTime->date(), QDate(2000, 1, 1));
    EXPECT_EQ(update(), QStringLiteral("01,10,13,B2,00,07,0E,00,01,00,00,00,00,00,00,96,06,1E,00,00,00"));
    page->RadioContinuousMode->setChecked(true);
    EXPECT_EQ(update(), QStringLiteral("01,10,13,B2,00,07,0E,00,00,00,01,01,00,00,00,96,06,1E,00,00,00"));

    // A date the user picks past 2099 goes as picked.
    read({0, 0, 0, 0, 0, 0, 0, 0});
    page->RadioIntervalMode->setChecked(true);
    page->DatePickerEndTime->setDate(QDate(2200, 1, 2));
    EXPECT_EQ(page->DatePickerEndTime->date(), QDate(2200, 1, 2));
    EXPECT_EQ(update(), QStringLiteral("01,10,13,B2,00,07,0E,00,01,00,01,01,00,00,00,C8,01,02,00,00,00"));
}

// What the meter reports is split by the count it reported, whatever the user picked meanwhile:
// the list and schedule read again keep the meter's four registers in the model and in what the
// records are read by, a page shown again after the typed list went shows them with the meter's
// counts, and the user's list, kept through the replies, goes with its own count.
TEST_F(Selvar680DataLogSettingsPageTest, PicksNeverSplitWhatTheMeterReports)
{
    TFrameSv680_DataLogSettings* page = Open(0);
    // Volts AN and BN listed, and words past them the meter holds but does not log.
    QList<uint16_t> list(117, 0);
    for (int i = 0; i < 6; ++i)
        list[i] = uint16_t(0x2002 + i);
    const auto reply = [&] {
        form->F03Response(0x1302, list);
        form->F03Response(0x13B2, {0, 0, 0, 0, 0, 0, 0, 0});
    };
    const QString meterList = QStringLiteral("2002: R1> Volts AN (Incoming);2004: R1> Volts BN (Incoming);");
    TDataLogSettings& s = form->DataLogSettings[0];
    form->F03Response(0x1300, {0x040A, 15});
    reply();
    ASSERT_EQ(s.RegisterListText, meterList);

    Add(page, 0, {"Volts CN"});
    ASSERT_EQ(page->EditRegisters->text(), QStringLiteral("6"));
    reply();
    EXPECT_EQ(s.RegisterListText, meterList);
    EXPECT_EQ(s.Registers, QStringLiteral("4"));
    EXPECT_EQ(s.BytesUsed, QStringLiteral("8"));
    EXPECT_EQ(s.BytesRemaining, QStringLiteral("220"));
    EXPECT_EQ(form->Meter.DataLogs.Registers(*form, 0), 4) << "the records are read at the meter's size";
    EXPECT_EQ(page->ListDataLogSet->count(), 3) << "the user's list stays through the replies";
    EXPECT_EQ(page->EditRegisters->text(), QStringLiteral("6"));
    EXPECT_EQ(page->EditBytesRemaining->text(), QStringLiteral("216"));

    // Update Device confirmed: the header and the list it writes.
    const auto update = [&] {
        form->PageQueue.clear();
        prompt.answer(A::Yes).answer(A::Yes, QStringLiteral("Notice: Data Log 1, 2 and 3 will be erased!"));
        page->ButtonUpdate->click();
        return form->PageQueue.mid(0, 2);
    };
    const QString sixRegisters = QStringLiteral("01,10,13,02,00,75,EA,20,02,20,03,20,04,20,05,20,06,20,07,00,00");

    // The user's list goes with its own count and entries.
    QStringList written = update();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0], QStringLiteral("01,10,13,00,00,02,04,06,0A,00,0F"));
    EXPECT_TRUE(written[1].startsWith(sixRegisters));

    // Typed again and dropped by a page change: the page shown again is the meter's.
    form->F03Response(0x1300, {0x040A, 15});
    reply();
    page->ButtonClearAllClick();
    Add(page, 0, {"Volts AN", "Volts BN", "Volts CN"});
    reply();
    page = Show<TFrameSv680_DataLogSettings>(F::PageDataLog2Settings);
    ASSERT_NE(page, nullptr);
    page = Show<TFrameSv680_DataLogSettings>(F::PageDataLog1Settings);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Entries(page->ListDataLogSet),
              QStringList({"2002: R1> Volts AN (Incoming)", "2004: R1> Volts BN (Incoming)"}));
    EXPECT_EQ(page->EditRegisters->text(), QStringLiteral("4"));
    EXPECT_EQ(page->EditBytesUsed->text(), QStringLiteral("8"));
    EXPECT_EQ(page->EditBytesRemaining->text(), QStringLiteral("220"));
    // Sent untouched, the meter's words go back as it held them, the words past its count too.
    written = update();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0], QStringLiteral("01,10,13,00,00,02,04,04,0A,00,0F"));
    EXPECT_TRUE(written[1].startsWith(sixRegisters));
}

TEST_F(Selvar680DataLogSettingsPageTest, RefusedUpdatesWriteNothing)
{
    TFrameSv680_DataLogSettings* page = Open(2);
    page->ButtonClearAllClick();
    Add(page, 0, {"Volts AN"});
    // The register count disagrees with the list.
    page->EditRegisters->setText(QStringLiteral("4"));
    prompt.answer(A::Yes).answer(A::Yes).answer(
        A::Ok, QStringLiteral("The value of Registers is wrong. Please click the [Clear All] button, and try again."));
    page->ButtonUpdate->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());

    prompt.answer(A::Yes).answer(A::No, QStringLiteral("Notice: Data Log 1, 2 and 3 will be erased!"));
    page->ButtonUpdate->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(prompt.records().last().buttons, UserPrompt::Buttons::YesNoDefaultNo) << "Enter must not erase";

    // A list longer than a record, as a file may bring it, is refused at once.
    TDataLogSettings& s = form->DataLogSettings[2];
    s.RegisterListText.clear();
    for (int i = 0; i < 115; ++i)
        s.RegisterListText += RegisterListEntry(uint16_t(0x7000 + i), QString()) + u';';
    s.Registers = QStringLiteral("115");
    s.BytesUsed = QStringLiteral("230");
    s.BytesRemaining = QStringLiteral("-2");
    ASSERT_NE(Show<TFrameSv680_DataLogSettings>(F::PageDataLog2Settings), nullptr);
    page = Show<TFrameSv680_DataLogSettings>(F::PageDataLog3Settings);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->ListDataLogSet->count(), 115);
    prompt.answer(A::Ok, QStringLiteral("Too many Data Log Parameters!"));
    page->ButtonUpdate->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

}  // namespace
