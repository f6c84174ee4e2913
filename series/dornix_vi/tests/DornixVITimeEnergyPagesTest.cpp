/*
 * Tests the page that shows tariff energies and demands, which serves both the current and the
 * prior month. Replies are fed in as register blocks, and the tests check that each block fills
 * the tables of its own month and no others. The form's firmware decides which tables exist, and
 * with that the layout and the lines of an export. The energy reading type has to be reported
 * before energies are shown or preset, because it sets their scale. Presets, demand resets and
 * saving are run through prepared prompt answers, with the queued requests or the written files as
 * the result.
 */
#include "DornixVIPageFixture.h"

#include "device/ListExport.h"
#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmQMT_TimeEnergyPage.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/OpenpyxlReader.h"

#include <QFile>
#include <QGroupBox>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

class DornixVITimeEnergyPagesTest : public DornixVIPageFixture {
protected:
    PinnedLocale locale;

    // Looked up anew at each call, because opening another page changes the current one. Gives
    // null when the current page is of another class.
    TFrameQMT_TimeEnergyPage* Page() const
    {
        return qobject_cast<TFrameQMT_TimeEnergyPage*>(Frame()->CurrentPage.data());
    }
    QStringList FileLines(const QString& path) const
    {
        QFile file(path);
        // A file that cannot be opened gives one line naming its path, not an empty list.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<missing %1>").arg(path)};
        // Splitting at CR LF alone keeps the blank lines between tables, which the export tests
        // count.
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();  // after the last line's CR LF
        return lines;
    }
};

TEST_F(DornixVITimeEnergyPagesTest, TablesShownByFirmware)
{
    const struct {
        int page;
        const char* firmware;
        bool incremental;
        bool demand;
        // The incremental table takes 216 pixels and the demand table 630. On the current month
        // page, hiding the incremental one moves the demand table up from 448 to 232 and shortens
        // the panel from 1087 to 871. On the prior month page 1087 falls to 457 without demand and
        // to 241 without both; the hidden demand table keeps its place at 448.
        int demandTop;
        int panelHeight;
    } rows[] = {
        {F::PageCurrentMonthTOU, "2.34", false, true, 232, 871},
        {F::PageCurrentMonthTOU, "2.35", true, true, 448, 1087},
        {F::PageCurrentMonthTOU, "3.01", false, true, 232, 871},
        {F::PageCurrentMonthTOU, "3.14", false, true, 232, 871},
        {F::PageCurrentMonthTOU, "3.15", true, true, 448, 1087},
        {F::PageCurrentMonthTOU, "3.20", false, true, 232, 871},
        {F::PageCurrentMonthTOU, "3.29", false, true, 232, 871},
        {F::PageCurrentMonthTOU, "3.30", true, true, 448, 1087},
        {F::PageCurrentMonthTOU, "10.00", false, true, 232, 871},
        {F::PageCurrentMonthTOU, "", false, true, 232, 871},
        {F::PagePriorMonthTOU, "2.00", false, false, 448, 241},
        {F::PagePriorMonthTOU, "3.49", true, false, 448, 457},
        {F::PagePriorMonthTOU, "3.50", true, true, 448, 1087},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.page) + " " + row.firmware);
        Make(2, row.firmware);
        ASSERT_NE(Open(row.page), nullptr);
        // isHidden() tells whether the widget itself was hidden, and so does not depend on the
        // window being on screen, as isVisible() would.
        EXPECT_FALSE(Page()->GroupBox1->isHidden());
        EXPECT_EQ(!Page()->GroupBox4->isHidden(), row.incremental);
        EXPECT_EQ(!Page()->GroupBox3->isHidden(), row.demand);
        EXPECT_EQ(Page()->GroupBox3->y(), row.demandTop);
        EXPECT_EQ(Page()->Panel4->height(), row.panelHeight);
    }
}

TEST_F(DornixVITimeEnergyPagesTest, EnergyBlocksFillTheTablesOfTheirPageOnly)
{
    Make(2, "3.50");
    Open(F::PageCurrentMonthTOU);
    // Two words a value, so 52 words hold 26 energies. Offset 14 is the eighth value and offset 48
    // the twenty-fifth.
    QList<uint16_t> energies = Zeros(52);
    PutU32(energies, 14, 12345);  // peak, Eq_imp
    PutU32(energies, 48, 7);      // total, Es
    ReportEnergyReadingType(*form, 0);
    // The length is part of the match: at address 7200 a block of 50 words is passed over and the
    // label stays empty.
    Reply(0x7200, energies.mid(0, 50));  // the increment block's length: not this block
    EXPECT_EQ(Text("Eq_L_peak"), QString());
    Reply(0x7200, energies);
    EXPECT_EQ(Text("Eq_L_peak"), QStringLiteral("1234.5 kvarh"));
    EXPECT_EQ(Text("LabelEs_total"), QStringLiteral("0.7 kVAh"));
    // The type changes the scale of the same raw number: 12345 is 1234.5 in tenths (type 0) and
    // 12.345 in thousandths (type 1).
    ReportEnergyReadingType(*form, 1);
    Reply(0x7300, energies.mid(0, 50));
    EXPECT_EQ(Text("Eq_L_peak_Inc"), QStringLiteral("12.345 kvarh"));
    EXPECT_EQ(Text("LabelEp_pos_sharp_Inc"), QStringLiteral("0.000 kWh"));

    // The prior month's block, 50 words after 7200. Taken by this page it would now read 12.345,
    // so the old text shows that it was ignored.
    Reply(0x7232, energies.mid(0, 50));
    EXPECT_EQ(Text("Eq_L_peak"), QStringLiteral("1234.5 kvarh"));
    Open(F::PagePriorMonthTOU);
    // The same the other way round: the prior month page leaves the current month's block alone
    // and fills from 7232 below.
    Reply(0x7200, energies);
    EXPECT_EQ(Text("Eq_L_peak"), QString());
    Reply(0x7232, energies.mid(0, 50));
    EXPECT_EQ(Text("Eq_L_peak"), QStringLiteral("12.345 kvarh"));
}

// A demand record: value, then year - 2000 and month, day and hour, minute and second.
QList<uint16_t> DemandRecord(uint16_t value)
{
    // Two numbers share a word, the first in the high byte: 25 and 3 give 0x1903. The record
    // stands for 2025-03-07 14:05:09, with the day and the hour in one word, so both the date and
    // the time need the third word.
    return {value, uint16_t(25 << 8 | 3), uint16_t(7 << 8 | 14), uint16_t(5 << 8 | 9)};
}

TEST_F(DornixVITimeEnergyPagesTest, DemandRecordsGiveValueDateAndTime)
{
    Make(2, "3.50");
    Open(F::PagePriorMonthTOU);
    // Each value is 100 plus its record number, so a label tells which record it was filled from.
    // Eight records make a tariff: sharp is 0 to 7, peak 8 to 15, valley 16 to 23. Ic is the last
    // of its eight, hence 123 for the valley.
    QList<uint16_t> first;
    for (int r = 0; r < 24; ++r)
        first += DemandRecord(uint16_t(r == 10 ? 0 : 100 + r));
    Reply(0x7600, first);
    // Expected texts come from the form's own formatter, so what is checked here is which record
    // reaches which label, not the number format.
    EXPECT_EQ(Text("labelWattSharp_imp"), form->Format().FormatActivePower(100));
    EXPECT_EQ(Text("labelWattSharpDate_imp"), DornixVIParse::FormatRegisterDate(first[1], first[2]));
    EXPECT_EQ(Text("labelWattSharpTime_imp"), DornixVIParse::FormatRegisterTime(first[2], first[3]));
    EXPECT_EQ(Text("labelVarPeak_L"), form->Format().FormatReactivePower(0));  // record 10: peak, VAR (imp)
    // A demand of zero still shows its date.
    EXPECT_FALSE(Text("labelVarPeakDate_L").isEmpty());
    EXPECT_EQ(Text("labelIcValley"), form->Format().FormatCurrent(123));

    // The remaining two tariffs, normal and total. The first block was 24 records of four words,
    // 0x60 in all, so this one starts at 7660. Record 13 is 8 + 5, the total of IA.
    QList<uint16_t> second;
    for (int r = 0; r < 16; ++r)
        second += DemandRecord(uint16_t(200 + r));
    Reply(0x7660, second);
    EXPECT_EQ(Text("labelVANormal"), form->Format().FormatApparentPower(204));
    EXPECT_EQ(Text("labelIATotal"), form->Format().FormatCurrent(213));
    EXPECT_EQ(Text("labelVARTotalTime_C"), DornixVIParse::FormatRegisterTime(second[4 * 11 + 2], second[4 * 11 + 3]));

    // The current month's block does nothing here.
    Reply(0x7500, first);
    EXPECT_EQ(Text("labelWattSharp_imp"), form->Format().FormatActivePower(100));
}

TEST_F(DornixVITimeEnergyPagesTest, ClickingAnEnergyPresetsItAndReadsItsTableBack)
{
    // The write goes to the block's start plus the label's offset: 7200 + 0x0E for Eq_L_peak. The
    // entered value is scaled by the reading type and sent as two words, so 0.5 becomes 5 in
    // tenths or 500 (01F4) in thousandths, and -1 becomes -10 (FFFFFFF6). The whole block is then
    // read back, 0x34 words for the current month's energies and 0x32 for the others.
    const struct {
        int page;
        const char* label;
        int readingType;
        const char* shown;
        const char* entered;
        QStringList requests;
    } rows[] = {
        {F::PageCurrentMonthTOU, "Eq_L_peak", 0, "1234.5 kvarh", "1234.5",
         {"01,10,72,0E,00,02,04,00,00,30,39", "01,03,72,00,00,34"}},
        {F::PageCurrentMonthTOU, "LabelEs_total_Inc", 1, "", "0.5",
         {"01,10,73,30,00,02,04,00,00,01,F4", "01,03,73,00,00,32"}},
        {F::PagePriorMonthTOU, "LabelEp_neg_trough", 0, "", "-1",
         {"01,10,72,48,00,02,04,FF,FF,FF,F6", "01,03,72,32,00,32"}},
        {F::PagePriorMonthTOU, "Eq_C_even_Inc", 0, "", "0.5", {"01,10,73,56,00,02,04,00,00,00,05", "01,03,73,32,00,32"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Make(2, "3.50");
        Open(row.page);
        ReportEnergyReadingType(*form, row.readingType);
        form->PageQueue.clear();
        auto* label = qobject_cast<ViClickLabel*>(Widget(QLatin1String(row.label)));
        ASSERT_NE(label, nullptr);
        // Three of the rows leave the label empty: a preset works before any energy has been read.
        label->setText(QLatin1String(row.shown));
        prompt.answerInput(QLatin1String(row.entered));
        emit label->clicked();
        EXPECT_EQ(form->PageQueue, row.requests);
    }
}

// Every preset queues a write: none of them, accumulated or incremental, works while not polling.
TEST_F(DornixVITimeEnergyPagesTest, WithoutPollingNoPresetWorks)
{
    for (int page : {F::PageCurrentMonthTOU, F::PagePriorMonthTOU}) {
        SCOPED_TRACE(page);
        Make(2, "3.50", false);
        Open(page);
        EXPECT_FALSE(Widget("Eq_L_peak")->isEnabled());
        EXPECT_FALSE(Widget("Eq_L_peak_Inc")->isEnabled());
        EXPECT_FALSE(Widget("LabelEs_total_Inc")->isEnabled());
        SetPolling(true);
        // The buttons and labels are checked after UpdateCommState(), which brings their enabled
        // state in line with the changed polling.
        Frame()->UpdateCommState();
        EXPECT_TRUE(Widget("LabelEs_even")->isEnabled());
        EXPECT_TRUE(Widget("Eq_C_even_Inc")->isEnabled());
    }
    // The clear buttons need a page of their own here, as the prior month page does not have them.
    Make(2, "3.50", false);
    Open(F::PageCurrentMonthTOU);
    EXPECT_FALSE(Widget("ButtonClearTotal")->isEnabled());
    SetPolling(true);
    Frame()->UpdateCommState();
    EXPECT_TRUE(Widget("ButtonClearSharp")->isEnabled());
}

TEST_F(DornixVITimeEnergyPagesTest, ClearButtonsResetOneTariffsDemand)
{
    // Each tariff has its own register, 103A for sharp, 103B for peak and 103E for total, and the
    // same value 0x000A resets it. The read that follows takes 0x60 words from 7500, which is 24
    // demand records.
    const struct {
        const char* button;
        const char* question;
        const char* write;
    } rows[] = {
        {"ButtonClearSharp", "Are you sure you want to reset the sharp demand?", "01,10,10,3A,00,01,02,00,0A"},
        {"ButtonClearPeak", "Are you sure you want to reset the peak demand?", "01,10,10,3B,00,01,02,00,0A"},
        {"ButtonClearTotal", "Are you sure you want to reset the total demand?", "01,10,10,3E,00,01,02,00,0A"},
    };
    for (const auto& row : rows) {
        for (Answer answer : {Answer::No, Answer::Yes}) {
            SCOPED_TRACE(row.button);
            Make(2, "3.50");
            Open(F::PageCurrentMonthTOU);
            form->PageQueue.clear();
            prompt.answer(answer, QLatin1String(row.question));
            qobject_cast<QPushButton*>(Widget(QLatin1String(row.button)))->click();
            EXPECT_EQ(form->PageQueue,
                      answer == Answer::Yes ? (QStringList{row.write, "01,03,75,00,00,60"}) : QStringList());
        }
    }
    Make(2, "3.50");
    Open(F::PagePriorMonthTOU);
    // A finished month cannot be reset: the buttons are missing from its page, not merely
    // disabled.
    EXPECT_EQ(Widget("ButtonClearSharp"), nullptr);
}

TEST_F(DornixVITimeEnergyPagesTest, TablesExportAsTheyAreShown)
{
    // An energy table is a header and five rows, the demand table a header and eight, and a blank
    // line stands between tables. With all three that is 6 + 1 + 6 + 1 + 9 = 23 lines and the
    // demand header at index 14. Without the incremental table it is 6 + 1 + 9 = 16 and index 7.
    const struct {
        int page;
        const char* firmware;
        int lines;
        int demandHeader;  // -1: no demand table
    } rows[] = {
        {F::PageCurrentMonthTOU, "3.50", 23, 14},
        {F::PageCurrentMonthTOU, "2.34", 16, 7},
        {F::PagePriorMonthTOU, "3.50", 23, 14},
        {F::PagePriorMonthTOU, "3.49", 13, -1},
        {F::PagePriorMonthTOU, "2.34", 6, -1},
    };
    QTemporaryDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.page) + " " + row.firmware);
        Make(2, row.firmware);
        Open(row.page);
        const QString path = dir.filePath(QStringLiteral("table.txt"));
        ASSERT_TRUE(Page()->SaveTableAsText(path));
        const QStringList lines = FileLines(path);
        // Asserted because the checks below index into the lines.
        ASSERT_EQ(lines.size(), row.lines);
        const QString month = row.page == F::PageCurrentMonthTOU ? QStringLiteral("Current") : QStringLiteral("Prior");
        EXPECT_EQ(lines[0], "(" + month + " Month TOU (Accumulated))\tSharp\tPeak\tValley\tNormal\tTotal");
        // No reply has come, so the five tariff cells are empty, yet their tabs are still written.
        EXPECT_EQ(lines[1], QStringLiteral("Ep_imp\t\t\t\t\t"));
        if (row.demandHeader > 0) {
            EXPECT_EQ(lines[row.demandHeader - 1], QString());
            EXPECT_TRUE(lines[row.demandHeader].startsWith(QStringLiteral("(")));
            EXPECT_EQ(lines[row.demandHeader + 6], QStringLiteral("I A \t\t\t\t\t"));
        }
    }
}

TEST_F(DornixVITimeEnergyPagesTest, SaveChoosesTheWriterByExtensionOrFilter)
{
    QTemporaryDir dir;
    Make(2, "3.50");
    Open(F::PageCurrentMonthTOU);
    qobject_cast<QLabel*>(Widget("LabelEp_pos_sharp"))->setText(QStringLiteral("12.5 kWh"));
    // The order of the filters matters below: 0 is text, 1 is CSV and 2 is the workbook.
    const QStringList filters = ListSaveFilter().split(QStringLiteral(";;"));

    // A known extension wins over the chosen filter, whatever its case: .TXT is written with tabs
    // although the CSV filter is selected.
    prompt.answerSaveFile(dir.filePath(QStringLiteral("Report.TXT")), filters[1]);
    Page()->ButtonSave->click();
    EXPECT_EQ(FileLines(dir.filePath(QStringLiteral("Report.TXT")))[1], QStringLiteral("Ep_imp\t12.5 kWh\t\t\t\t"));

    // Without an extension the filter decides and its own is added, here .csv.
    prompt.answerSaveFile(dir.filePath(QStringLiteral("Report")), filters[1]);
    Page()->ButtonSave->click();
    EXPECT_EQ(FileLines(dir.filePath(QStringLiteral("Report.csv")))[1], QStringLiteral("Ep_imp,12.5 kWh,,,,"));

    // An unknown extension is kept as part of the name and the filter's is added after it.
    prompt.answerSaveFile(dir.filePath(QStringLiteral("Report.dat")), filters[0]);
    Page()->ButtonSave->click();
    EXPECT_EQ(FileLines(dir.filePath(QStringLiteral("Report.dat.txt"))).size(), 23);

    // Saving again replaces the file.
    qobject_cast<QLabel*>(Widget("LabelEp_pos_sharp"))->setText(QStringLiteral("13.0 kWh"));
    // Saved twice to the same path; appending would leave more than 23 lines.
    prompt.answerSaveFile(dir.filePath(QStringLiteral("Report.txt")), filters[0]);
    Page()->ButtonSave->click();
    prompt.answerSaveFile(dir.filePath(QStringLiteral("Report.txt")), filters[0]);
    Page()->ButtonSave->click();
    EXPECT_EQ(FileLines(dir.filePath(QStringLiteral("Report.txt"))).size(), 23);

    // Reading the workbook back needs an outside reader. Where it is missing, the test is skipped
    // from here, after the text and CSV checks have run.
    if (!Openpyxl::unavailableReason().isEmpty())
        GTEST_SKIP() << Openpyxl::unavailableReason().toStdString();
    prompt.answerSaveFile(dir.filePath(QStringLiteral("Report")), filters[2]);
    Page()->ButtonSave->click();
    const QJsonObject cells =
        Openpyxl::read(dir.filePath(QStringLiteral("Report.xlsx"))).value("cells").toObject().begin()->toObject();
    EXPECT_EQ(cells.value("A1").toString(), QStringLiteral("(Current Month TOU (Accumulated))"));
    EXPECT_EQ(cells.value("B2").toString(), QStringLiteral("13.0 kWh"));
    // Sheet rows follow the lines of the text export, counted from 1: the I A row is line index 14
    // + 6 = 20, so row 21.
    EXPECT_EQ(cells.value("A21").toString(), QStringLiteral("I A "));
    // The blank line between tables and an empty value leave no cell at all, rather than a cell
    // with empty text.
    EXPECT_FALSE(cells.contains("A7"));
    EXPECT_FALSE(cells.contains("C2"));
}

}  // namespace
