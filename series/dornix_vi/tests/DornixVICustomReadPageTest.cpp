/*
 * Drives the custom read page through its own widgets and checks that the listed registers, the
 * byte figures and the queued frames agree for a map of 64 bytes. The list is changed by clicks,
 * by a register reply handed to the form, or by texts put in the form's settings before the page
 * opens. Answers to expected messages are queued on the prompt before the click that raises them.
 */
#include "device/RegisterEntries.h"
#include "DornixVIFrameFixture.h"

#include "series/dornix_vi/frmQMB_CustomReadSettings.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

class DornixVICustomReadPageTest : public DornixVIFrameFixture {
protected:
    // The cast gives null when the current page is of another class, so each test asserts the
    // result before touching a widget.
    TFrameQMB_CustomReadSettings* Open()
    {
        Frame()->ShowPage(F::PageCustomRead);
        return qobject_cast<TFrameQMB_CustomReadSettings*>(Frame()->CurrentPage.data());
    }
    // The category is set first because the names are looked up in the list shown for it. Each
    // name must match an item exactly, since first() may not be called on an empty result.
    static void Add(TFrameQMB_CustomReadSettings* page, int category, const QStringList& names)
    {
        page->ComboDataType->setCurrentIndex(category);
        page->ListData->clearSelection();
        for (const QString& name : names)
            page->ListData->findItems(name, Qt::MatchExactly).first()->setSelected(true);
        page->ButtonAdd->click();
    }
    // Items first .. first + count - 1 of a category, one at a time.
    static void AddEach(TFrameQMB_CustomReadSettings* page, int category, int first, int count)
    {
        // Add's argument reads item(i) before Add itself sets the category, so without this line
        // the first name would come from the category shown before.
        page->ComboDataType->setCurrentIndex(category);
        for (int i = first; i < first + count; ++i)
            Add(page, category, {page->ListData->item(i)->text()});
    }
    // The entry is the whole line as listed: hex address, colon, space and name.
    static void Remove(TFrameQMB_CustomReadSettings* page, const QString& entry)
    {
        page->ListDataSet->clearSelection();
        page->ListDataSet->findItems(entry, Qt::MatchExactly).first()->setSelected(true);
        page->ButtonRemove->click();
    }
};

TEST_F(DornixVICustomReadPageTest, AddingKeepsTheMapWithinItsBytes)
{
    Make(1, "3.53");
    TFrameQMB_CustomReadSettings* page = Open();
    ASSERT_TRUE(page);
    page->ButtonClearAll->click();
    Add(page, 1, {"Frequency (float)"});
    Add(page, 1, {"Frequency (float)"});  // listed already: nothing, no message
    EXPECT_EQ(page->ListDataSet->count(), 1);
    EXPECT_EQ(page->BytesUsedCount, 4);

    // To 62 bytes: the float no longer fits, the integer does.
    AddEach(page, 0, 0, 17);  // all but Watt Total (int)
    // The float's 4 bytes and 17 + 12 = 29 integers of 2 bytes make 62; index 17 is kept back to
    // fill the last 2.
    AddEach(page, 0, 18, 12);
    EXPECT_EQ(page->EditBytesUsed->text(), "62");
    prompt.answer(Answer::Ok, "Read Parameters are full.");
    Add(page, 1, {"Watt Total (float)"});
    Add(page, 0, {"Watt Total (int)"});
    EXPECT_EQ(page->EditBytesUsed->text(), "64");
    EXPECT_EQ(page->EditBytesRemaining->text(), "0");

    // Five chosen with room for three: three go in and the message shows once.
    page->ButtonClearAll->click();
    AddEach(page, 0, 0, 30);
    EXPECT_EQ(page->BytesRemainingCount, 4);
    Remove(page, page->ListDataSet->item(0)->text());
    EXPECT_EQ(page->BytesRemainingCount, 6);
    prompt.answer(Answer::Ok, "Read Parameters are full.");
    Add(page, 8, {"Pos. Sequence Ua_R", "Pos. Sequence Ua_I", "Neg. Sequence Ua_R", "Neg. Sequence Ua_I",
                  "Zero Sequence Ua_R"});
    // 30 integers less the removed one leave 29 entries in 58 bytes; three more of 2 bytes give 32
    // entries and 64 bytes.
    EXPECT_EQ(page->ListDataSet->count(), 32);
    EXPECT_EQ(page->BytesUsedCount, 64);
}

TEST_F(DornixVICustomReadPageTest, RemovingFreesTheEntrysBytes)
{
    Make(1, "3.53");
    TFrameQMB_CustomReadSettings* page = Open();
    ASSERT_TRUE(page);
    page->ButtonClearAll->click();
    Add(page, 4, {"Ep_imp_a"});
    Add(page, 8, {"Pos. Sequence Ua_R"});
    EXPECT_EQ(page->BytesUsedCount, 6);
    Remove(page, "4620: Ep_imp_a");
    EXPECT_EQ(page->BytesUsedCount, 2);
    Remove(page, "4294: Pos. Sequence Ua_R");
    EXPECT_EQ(page->BytesUsedCount, 0);
    EXPECT_EQ(page->EditBytesRemaining->text(), "64");
}

TEST_F(DornixVICustomReadPageTest, MapReadFromTheMeterAndAnEmptyMapWritten)
{
    Make(1, "3.53");
    TFrameQMB_CustomReadSettings* page = Open();
    ASSERT_TRUE(page);
    QList<uint16_t> map(33, 0);
    // The first word counts the bytes in use: 6 for the three register words after it. 4000 and
    // 4001 are one float and give a single entry, hence two entries.
    map[0] = 6;
    map[1] = 0x4000;
    map[2] = 0x4001;
    map[3] = 0x4294;
    form->F03Response(0x6B00, map);
    EXPECT_EQ(page->ListDataSet->count(), 2);
    EXPECT_EQ(page->ListDataSet->item(1)->text(), "4294: Pos. Sequence Ua_R");
    EXPECT_EQ(page->EditBytesUsed->text(), "6");
    EXPECT_EQ(page->BytesRemainingCount, 58);

    // A float's first word listed alone is a register of no name: two bytes, listed and removed.
    map[0] = 8;
    map[3] = 0x4002;
    map[4] = 0x4294;
    form->F03Response(0x6B00, map);
    EXPECT_EQ(page->ListDataSet->item(1)->text(), "4002: ");
    EXPECT_EQ(page->EditBytesUsed->text(), "8");
    Remove(page, "4002: ");
    EXPECT_EQ(page->BytesUsedCount, 6);

    page->ButtonClearAll->click();
    prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
    page->ButtonUpdate->click();
    // The write covers 0x21 = 33 registers in 0x42 = 66 bytes: a zero count, then 64 zero bytes
    // that overwrite the old registers. A read of the same block follows.
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,6B,00,00,21,42,00,00" + QStringLiteral(",00").repeated(64),
                                            "01,03,6B,00,00,21"}));
}

TEST_F(DornixVICustomReadPageTest, AnOverfullMapFromAFileIsRefusedBeforeAnyQuestion)
{
    Make(1, "3.53");
    // The file's map: 35 registers no name stands for, two bytes each.
    QStringList entries;
    for (int i = 0; i < 35; ++i)
        entries << RegisterListEntry(uint16_t(0x7000 + i), QString());
    // The page takes its list and byte figures from these texts when it opens, so they must be set
    // before Open.
    form->Settings.SetText("CustomRead_DataSet", entries.join(u';') + u';');
    form->Settings.SetText("CustomRead_BytesUsed", "70");
    form->Settings.SetText("CustomRead_BytesRemaining", "-6");
    TFrameQMB_CustomReadSettings* page = Open();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->ListDataSet->count(), 35);
    EXPECT_EQ(page->BytesRemainingCount, -6);
    prompt.answer(Answer::Ok, "Read Parameters are full.");
    Add(page, 8, {"Pos. Sequence Ua_R"});
    EXPECT_EQ(page->ListDataSet->count(), 35);
    prompt.answer(Answer::Ok, "Too many Read Parameters!");
    page->ButtonUpdate->click();
    // Only the Ok message was answered and nothing was queued, so the overfull list never reaches
    // the meter.
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

}  // namespace
