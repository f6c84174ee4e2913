/*
 * Checks the max/min, SOE and alarm pages of the form by feeding them register replies and reading
 * back what the widgets show. A test makes a form for a type number and firmware version, opens a
 * page, then passes a start address and a list of 16-bit words to Reply. The expected rows, labels
 * and colours follow from the position of the words in that list. Saving and resetting run the
 * other way: an answer to the prompt is prepared, a button is clicked, and the file or the request
 * queue is compared.
 */
#include "DornixVIPageFixture.h"

#include "device/ListExport.h"
#include "series/dornix_vi/frmQM_Alarm.h"
#include "series/dornix_vi/frmQM_MaxMin.h"
#include "series/dornix_vi/frmQM_SOE.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

class DornixVIRecordPagesTest : public DornixVIPageFixture {
protected:
    PinnedLocale locale;

    // Looks the list up on the current page without null checks, so the page must be open and the
    // row must exist.
    QColor Colour(const QString& list, int row, int column) const
    {
        return Frame()->CurrentPage->findChild<QTreeWidget*>(list)->topLevelItem(row)->foreground(column).color();
    }
    // The click runs the connected handlers before it returns, so any prompt answer has to be
    // prepared beforehand.
    void Click(const char* button) { qobject_cast<QPushButton*>(Widget(QLatin1String(button)))->click(); }
};

// A record of the max/min blocks: value, then year .. second.
QList<uint16_t> MaxMinRecord(uint16_t value, int second)
{
    // The cast is required because braces reject narrowing a variable int to uint16_t.
    return {value, 2024, 3, 5, 8, 30, uint16_t(second)};
}

TEST_F(DornixVIRecordPagesTest, MaxMinBlocksFillTheirRowsWithEachRowsFormat)
{
    Make(1, "3.50");
    Open(F::PageMaxMin);
    QList<uint16_t> maxima;
    // 13 records of 7 words fill rows 0 to 12. The index serves as the seconds and is added to the
    // value, so a shifted record would show up.
    for (int i = 0; i < 13; ++i)
        maxima += MaxMinRecord(uint16_t(900 + i), i);
    Reply(0x4136, maxima);
    EXPECT_EQ(Row("ListViewMaxMin", 0),
              (QStringList{"Volts AN", form->Format().FormatVoltage(900), "2024-03-05 08:30:00", "", ""}));
    EXPECT_EQ(Row("ListViewMaxMin", 12)[1], form->Format().FormatPowerFactor(912));
    // Row 13 belongs to the minima block, so its maximum stays empty.
    EXPECT_EQ(Row("ListViewMaxMin", 13)[1], QString());

    QList<uint16_t> minima;
    // The 12 minima continue at row 13, so the last one, 5000 + 11, lands in row 24.
    for (int i = 0; i < 12; ++i)
        minima += MaxMinRecord(uint16_t(5000 + i), 59);
    Reply(0x4240, minima);
    EXPECT_EQ(Row("ListViewMaxMin", 13),
              (QStringList{"Frequency", "", "", form->Format().FormatFrequency(5000), "2024-03-05 08:30:59"}));
    EXPECT_EQ(Row("ListViewMaxMin", 24)[3], form->Format().FormatPercent2(5011));
    EXPECT_EQ(Colour("ListViewMaxMin", 24, 4), QColor(0, 0, 255));

    // Three demand records fill the rows from 25 on, so row 26 shows the second one, 1600 at
    // second 2. They carry no minimum, and the list shows dashes for it.
    QList<uint16_t> demand = MaxMinRecord(1500, 1) + MaxMinRecord(1600, 2) + MaxMinRecord(1700, 3);
    Reply(0x4606, demand);
    EXPECT_EQ(Row("ListViewMaxMin", 26),
              (QStringList{"I B (Demand)", form->Format().FormatCurrent(1600), "2024-03-05 08:30:02", "  --", "  --"}));
}

TEST_F(DornixVIRecordPagesTest, ListsSaveByExtensionOrFilterWithTheDemandRowsOfOldMeters)
{
    QTemporaryDir dir;
    Make(0, "1.39");
    Open(F::PageMaxMin);
    // Firmware 1.39 leaves the demand rows without a name, yet they remain in the list and are
    // saved as blank lines.
    EXPECT_EQ(Row("ListViewMaxMin", 25)[0], QString());
    QList<uint16_t> invalid = Zeros(91);  // dates that do not exist
    Reply(0x4136, invalid);
    // An all-zero date is shown as the first day of year 1.
    EXPECT_EQ(Row("ListViewMaxMin", 1)[2], QStringLiteral("0001-01-01 00:00:00"));

    prompt.answerSaveFile(dir.filePath(QStringLiteral("maxmin.TXT")));
    Click("ButtonSave");
    QFile text(dir.filePath(QStringLiteral("maxmin.TXT")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(text.readAll()).split(QStringLiteral("\r\n"));
    // One header, 28 rows and the empty piece that split leaves after the final line break.
    ASSERT_EQ(lines.size(), 1 + 28 + 1);
    EXPECT_EQ(lines[0], QStringLiteral("Channel\tMaximum\tTime Stamp\tMinimum\tTime Stamp"));
    EXPECT_EQ(lines[28], QStringLiteral("\t\t\t\t"));

    Open(F::PageSOELog);
    // The name has no extension here, so the second filter decides the format and .csv is
    // appended.
    prompt.answerSaveFile(dir.filePath(QStringLiteral("soe")), ListSaveFilter().section(QStringLiteral(";;"), 1, 1));
    Click("ButtonSave");
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("soe.csv"))));
}

TEST_F(DornixVIRecordPagesTest, SoeRecordsShowTheirInputStatesInColour)
{
    Make(1, "3.50");
    Open(F::PageSOELog);
    QList<uint16_t> first = Zeros(80);
    // The last word holds the inputs as bits: 0x0005 sets bits 0 and 2, which turns columns 3 and
    // 5 ON.
    const QList<uint16_t> record = {2024, 12, 31, 23, 59, 58, 125, 0x0005};
    // Records are 8 words long, so offset 24 is the fourth record, shown in row 3 with number 4.
    for (int i = 0; i < 8; ++i)
        first[8 * 3 + i] = record[i];
    Reply(0x4399, first);
    EXPECT_EQ(Row("ListViewSOE", 3),
              (QStringList{"4", "2024-12-31 23:59:58", "125", "ON", "OFF", "ON", "OFF", "OFF", "OFF"}));
    EXPECT_EQ(Colour("ListViewSOE", 3, 3), QColor(255, 0, 0));
    EXPECT_EQ(Colour("ListViewSOE", 3, 4), QColor(0, 255, 0));
    EXPECT_EQ(Colour("ListViewSOE", 3, 1), QColor(0, 0, 255));

    QList<uint16_t> second = Zeros(81);
    second[80] = 5;
    Reply(0x43E9, second);
    EXPECT_EQ(Text("LabelSOEModule"), QStringLiteral("ZRQ-IO22"));
    EXPECT_EQ(Row("ListViewSOE", 19)[3], QStringLiteral("OFF"));
    second[80] = 9;
    Reply(0x43E9, second);
    EXPECT_EQ(Text("LabelSOEModule"), QStringLiteral("??"));
}

// Up to firmware 3.00 a pointer of 0 is shown as the last record number, 16 for alarms and 20 for
// SOE; from 3.01 it is shown as 0. Other values, such as 7, appear unchanged.
TEST_F(DornixVIRecordPagesTest, NewestRecordNumbersOfOldFirmwareCountTheLastAsZero)
{
    const struct {
        const char* firmware;
        int page;
        const char* label;
        uint16_t pointer;
        const char* shown;
    } rows[] = {
        {"3.00", F::PageAlarmLog, "LabelAlarmPointer", 0, "16"},
        {"3.01", F::PageAlarmLog, "LabelAlarmPointer", 0, "0"},
        {"3.00", F::PageAlarmLog, "LabelAlarmPointer", 7, "7"},
        {"3.00", F::PageSOELog, "LabelSOEPointer", 0, "20"},
        {"3.01", F::PageSOELog, "LabelSOEPointer", 0, "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.firmware) + " " + row.label);
        Make(1, row.firmware);
        Open(row.page);
        QList<uint16_t> status = Zeros(10);
        // Word 4 of the status block holds the alarm pointer and word 5 the SOE pointer.
        status[row.page == F::PageAlarmLog ? 4 : 5] = row.pointer;
        Reply(0x102E, status);
        EXPECT_EQ(Text(QLatin1String(row.label)), QLatin1String(row.shown));
    }
    // This uses the form left by the last pass of the loop.
    Open(F::PageAlarmLog);
    QList<uint16_t> status = Zeros(10);
    status[0] = 1;
    Reply(0x102E, status);
    EXPECT_EQ(Text("LabelNewAlarm"), QStringLiteral("Yes"));
}

// One alarm record: status word, code, value, date and time, milliseconds.
QList<uint16_t> AlarmRecord(uint16_t status, uint16_t code, uint16_t value)
{
    return {status, code, value, 2025, 1, 2, 3, 4, 5, 678};
}

TEST_F(DornixVIRecordPagesTest, AlarmRecordsShowStatusLimitAndTheChannelTheFirmwareKnows)
{
    // The low byte of the status gives the text and colour, the high byte the limit: 0x0303 reads
    // "AND Out" with limit 3. Codes 49 and 60 are tested on both sides of the firmware that
    // introduces their names, 1.40 and 3.01; an unknown code leaves the channel empty.
    const struct {
        const char* firmware;
        uint16_t status;
        uint16_t code;
        const char* channel;
        const char* statusText;
        const char* limit;
        QColor statusColour;
    } rows[] = {
        {"3.50", 0x0303, 9, "I A", "AND Out", "3", QColor(255, 0, 0)},
        {"3.50", 0x0100, 1, "Volts AN", "In", "1", QColor(0, 255, 0)},
        {"1.39", 0x0001, 49, "", "Out", "0", QColor(255, 0, 0)},
        {"1.40", 0x0001, 49, "Dmd I B", "Out", "0", QColor(255, 0, 0)},
        {"3.00", 0x0000, 60, "", "In", "0", QColor(0, 255, 0)},
        {"3.01", 0x0000, 60, "DI 213", "In", "0", QColor(0, 255, 0)},
        {"3.50", 0x0000, 99, "", "In", "0", QColor(0, 255, 0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.firmware) + " code " + std::to_string(row.code));
        Make(1, row.firmware);
        Open(F::PageAlarmLog);
        QList<uint16_t> words = Zeros(80);
        const QList<uint16_t> record = AlarmRecord(row.status, row.code, 2300);
        // The block at 0x42F9 follows 80 registers, or 8 records, after 0x42A9. Its third record
        // is therefore row 8 + 2 = 10, with number 11.
        for (int i = 0; i < 10; ++i)
            words[10 * 2 + i] = record[i];
        Reply(0x42F9, words);
        EXPECT_EQ(Row("ListViewAlarm", 10),
                  (QStringList{"11", "2025-01-02 03:04:05", "678", row.channel,
                               form->Format().FormatParameterWithUnit(row.code, 2300), row.statusText, row.limit}));
        EXPECT_EQ(Colour("ListViewAlarm", 10, 5), row.statusColour);
        EXPECT_EQ(Colour("ListViewAlarm", 10, 1), QColor(0, 0, 255));
        EXPECT_EQ(Row("ListViewAlarm", 0)[1], QString());
    }
    // Only 81 registers at the first block are a block of records.
    Reply(0x42A9, Zeros(80));
    EXPECT_EQ(Row("ListViewAlarm", 0)[1], QString());
    Reply(0x42A9, Zeros(81));
    EXPECT_EQ(Row("ListViewAlarm", 0)[1], QStringLiteral("0001-01-01 00:00:00"));
}

TEST_F(DornixVIRecordPagesTest, ResetCommandsOfTheRecordPages)
{
    // Requests are hex bytes. Firmware 3.01 clears the alarm flags by writing 000A to register
    // 1021, whereas 3.00 writes 16 zero registers (hex 10, 32 data bytes) from 101E. Both then
    // read the 10 status registers at 102E again.
    const struct {
        const char* firmware;
        int page;
        const char* button;
        const char* question;
        QStringList requests;
    } rows[] = {
        {"3.50", F::PageMaxMin, "ButtonClearMaxMin", "Are you sure you want to reset maximum and minimum registers?",
         {"01,10,10,10,00,01,02,00,0A"}},
        {"3.01", F::PageAlarmLog, "ButtonClearAlarmFlag", "Are you sure you want to reset all Alarm Log flags?",
         {"01,10,10,21,00,01,02,00,0A", "01,03,10,2E,00,0A"}},
        {"3.00", F::PageAlarmLog, "ButtonClearAlarmFlag", "Are you sure you want to reset all Alarm Log flags?",
         {"01,10,10,1E,00,10,20" + QStringLiteral(",00").repeated(32), "01,03,10,2E,00,0A"}},
    };
    for (const auto& row : rows) {
        for (Answer answer : {Answer::No, Answer::Yes}) {
            SCOPED_TRACE(std::string(row.button) + " " + row.firmware);
            Make(1, row.firmware);
            Open(row.page);
            // Emptied after opening the page, so that the comparison sees just what the click
            // adds.
            form->PageQueue.clear();
            prompt.answer(answer, QLatin1String(row.question));
            Click(row.button);
            // Answering No must leave the queue empty.
            EXPECT_EQ(form->PageQueue, answer == Answer::Yes ? row.requests : QStringList());
        }
    }
}

}  // namespace
