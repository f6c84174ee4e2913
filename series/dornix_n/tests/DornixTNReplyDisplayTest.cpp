/*
 * Feeds register blocks to the frame and checks what reaches the screen: label texts, list cells,
 * enabled states and page refreshes. A test first makes a window for a model and firmware, then
 * shows a page and adds the controls it needs by name, and only then hands over a start address
 * with its words. Display tests read the control texts back, while routing tests read the calls a
 * recording page noted. Start address, word count and page class together decide whether a block
 * is taken, so many cases send a block that must change nothing. The last test runs the same path
 * on the real pages instead of recording ones.
 */
#include "DornixTNFrameFixture.h"

#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RegisterWords.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using F = TFormDornixTNForm;
namespace Pg = DornixTNPages;

// The length matters as much as the content, because a block with the wrong number of words is
// dropped. Tests therefore size the block here and then set just the words they look at.
QList<uint16_t> Zeros(int count) { return QList<uint16_t>(count, 0); }

// The two-argument Make here hides the base fixture's Make, so a test of this class that needs
// further arguments must name the base explicitly.
class DornixTNReplyDisplayTest : public DornixTNFrameFixture {
protected:
    // A window whose meter reported its ratios.
    void Make(int model, const char* firmware)
    {
        // The base call has to come first, since the flag belongs to the form that this call
        // prepares.
        DornixTNFrameFixture::Make(model, firmware);
        form->RatiosReported = true;
    }

    // Gives each added label the text "before", so a test can tell a label nobody wrote to
    // ("before") from one that was deliberately emptied ("").
    TNRecordingPage* ShowWithLabels(const char* pageClass, const QStringList& names)
    {
        TNRecordingPage* page = Show(pageClass);
        for (const QString& name : names)
            page->Add(name)->setText("before");
        return page;
    }

    // Held as a member so that it lasts for the whole test: the expected texts use a decimal point
    // and no digit grouping, as in "429496729.5 kWh".
    PinnedLocale locale;
};

// The order is shared with the list of expected texts in the next test, which is read by the same
// index. A name added here needs its text at the same position there.
const QStringList kOldRealTimeLabels = {"LabelF", "LabelVa", "LabelVab", "LabelIa", "LabelIn", "LabelPa", "LabelQsum",
                                        "LabelSsum", "LabelPFavg", "LabelU_unbl", "LabelRT", "LabelSc", "LabelDmd_Ic"};

// One block goes to three page classes. The first two must give identical texts, the third only a
// subset, and the labels start from "before" each time so that no pass can succeed on the text of
// the one before.
TEST_F(DornixTNReplyDisplayTest, OlderRealTimeBlockByPageVariant)
{
    Make(0, "2.50");
    QList<uint16_t> w = Zeros(37);
    w[0] = 5000;             // 50.00 Hz
    w[1] = 2301;             // 230.1 V
    w[4] = 3990;             // 399.0 V
    w[7] = 1234;             // 1.234 A
    w[10] = 56;              // 0.056 A
    // The cast stores -150 as 65386, so the expected "-0.150 kW" appears only if the word is read
    // as a signed number.
    w[11] = uint16_t(-150);  // -0.150 kW
    w[18] = 2500;            // 2.500 kvar
    // 12000 is shown with two decimals where 2500 above keeps three: the larger value gives up a
    // decimal instead of gaining a digit.
    w[19] = 12000;           // 12.00 kVA
    w[23] = uint16_t(-866);  // -0.866
    w[24] = 1000;            // 100 %
    // The word carries a character code, and the label shows the letter itself rather than the
    // number 76.
    w[26] = 'L';
    w[29] = 5;
    // Index 36 is the last of the 37 words, so this value also checks that the block is read to
    // its end.
    w[36] = 1500;
    const QStringList expected = {"50.00 Hz", "230.1 V", "399.0 V", "1.234 A", "0.056 A", "-0.150 kW", "2.500 kvar",
                                  "12.00 kVA", "-0.866", "100 %", "L", "0.005 kVA", "1.500 A"};
    for (const char* pageClass : {Pg::QN_Base, Pg::QNT_Base}) {
        SCOPED_TRACE(pageClass);
        ShowWithLabels(pageClass, kOldRealTimeLabels);
        Frame()->RegistersResponse(0x0130, w);
        for (int i = 0; i < kOldRealTimeLabels.size(); ++i)
            EXPECT_EQ(Text(kOldRealTimeLabels[i].toLatin1().constData()), expected[i]) << kOldRealTimeLabels[i].toStdString();
    }
    // The Dornix-WN page takes only currents and powers.
    ShowWithLabels(Pg::QNW_Base, kOldRealTimeLabels);
    // The words are the same as above, so every label that still says "before" was left out
    // because of the page class. LabelIn is among them although it is a current.
    Frame()->RegistersResponse(0x0130, w);
    for (int i = 0; i < kOldRealTimeLabels.size(); ++i) {
        const QString name = kOldRealTimeLabels[i];
        const bool shown = name == "LabelIa" || name == "LabelPa" || name == "LabelQsum" || name == "LabelSsum"
                           || name == "LabelSc";
        EXPECT_EQ(Text(name.toLatin1().constData()), shown ? expected[i] : "before") << name.toStdString();
    }
    // A block of another length, or for another page, changes nothing.
    ShowWithLabels(Pg::QN_Base, kOldRealTimeLabels);
    // One word short of the 37 that are accepted.
    Frame()->RegistersResponse(0x0130, Zeros(36));
    // 98 words is the length the float test uses at this address, so it is not the count that
    // makes this page ignore the block.
    Frame()->RegistersResponse(0x2180, Zeros(98));
    EXPECT_EQ(Text("LabelVa"), "before");
    // The page gets a LabelVa of its own and the block is complete, yet nothing is written: having
    // a matching control is not enough, the page class must fit too.
    ShowWithLabels(Pg::QNT_DIDO, kOldRealTimeLabels);
    Frame()->RegistersResponse(0x0130, w);
    EXPECT_EQ(Text("LabelVa"), "before");
}

// In this block a value is a float that takes two words, so the positions are even and 96 is the
// last one in 98 words.
TEST_F(DornixTNReplyDisplayTest, FloatRealTimeBlockEmptiesANaN)
{
    Make(2, "3.01");
    QList<uint16_t> w = Zeros(98);
    PutSingle(w, 0, 49.98f);
    // A NaN has to overwrite the label with an empty text. Leaving the label alone would keep an
    // older reading on screen as if it were current, and the test would then see "before".
    PutSingle(w, 2, std::numeric_limits<float>::quiet_NaN());
    PutSingle(w, 4, 231.5f);
    PutSingle(w, 8, 230.0f);
    PutSingle(w, 28, 15.25f);
    // 12345 divided by 1000 is 12.345, which two decimals round to "12.35 kW".
    PutSingle(w, 38, 12345.0f);
    PutSingle(w, 68, 67.0f);  // 'C'
    PutSingle(w, 96, 2.5f);
    const QStringList names = {"LabelF", "LabelVa", "LabelVb", "LabelVnavg", "LabelItotal", "LabelPsum", "LabelRT",
                               "LabelPredDmd_I4"};
    ShowWithLabels(Pg::QNT_Base, names);
    Frame()->RegistersResponse(0x2180, w);
    EXPECT_EQ(Text("LabelF"), "49.98 Hz");
    EXPECT_EQ(Text("LabelVa"), "");
    EXPECT_EQ(Text("LabelVb"), "231.5 V");
    EXPECT_EQ(Text("LabelVnavg"), "230.0 V");
    EXPECT_EQ(Text("LabelItotal"), "15.25 A");
    EXPECT_EQ(Text("LabelPsum"), "12.35 kW");
    EXPECT_EQ(Text("LabelRT"), "C");
    EXPECT_EQ(Text("LabelPredDmd_I4"), "2.500 A");

    // The window is still the one made for model 2, so the labels that now stay untouched differ
    // because of the page class and not because of the model or firmware.
    ShowWithLabels(Pg::QNW_Base, names);
    Frame()->RegistersResponse(0x2180, w);
    EXPECT_EQ(Text("LabelF"), "before");
    EXPECT_EQ(Text("LabelItotal"), "15.25 A");
    EXPECT_EQ(Text("LabelPredDmd_I4"), "before");
}

// An energy takes two words, high word first, so energy n counted from 0 has its low word at 2n +
// 1. The cases cover the sign, the label names of different pages and the number of decimals.
TEST_F(DornixTNReplyDisplayTest, EnergiesByMapFirmwareAndReadingType)
{
    // 0xFFFFFFFF tenths: unsigned below "3.01", signed from it.
    const struct {
        const char* firmware;
        const char* text;
    } totals[] = {{"2.10", "429496729.5 kWh"}, {"3.01", "-0.1 kWh"}};
    for (const auto& row : totals) {
        SCOPED_TRACE(row.firmware);
        Make(1, row.firmware);
        QList<uint16_t> w = Zeros(10);
        // Both words together are 4294967295 when unsigned, which in tenths is 429496729.5. Read
        // as signed they are -1, which gives -0.1.
        w[0] = w[1] = 0xFFFF;
        w[7] = 25;  // energy 3, Eq export / capacitive: 2.5 kvarh
        w[9] = 7;
        ShowWithLabels(Pg::QNT_RTEnergy, {"LabelEp_imp", "LabelEq_exp", "LabelEs"});
        Frame()->RegistersResponse(0x0156, w);
        EXPECT_EQ(Text("LabelEp_imp"), row.text);
        EXPECT_EQ(Text("LabelEq_exp"), "2.5 kvarh");
        EXPECT_EQ(Text("LabelEs"), "0.7 kVAh");
        // The same words now have to land under this page's own label names: the first energy in
        // LabelEp_pos instead of LabelEp_imp, energy 3 in LabelEq_C instead of LabelEq_exp.
        ShowWithLabels(Pg::QN_EnergyTHD, {"LabelEp_pos", "LabelEq_C", "LabelEs"});
        Frame()->RegistersResponse(0x0156, w);
        EXPECT_EQ(Text("LabelEp_pos"), row.text);
        EXPECT_EQ(Text("LabelEq_C"), "2.5 kvarh");
    }

    Make(2, "2.50");
    // 30 words hold 15 energies, and index 29 below is the low word of the last one.
    QList<uint16_t> phases = Zeros(30);
    phases[1] = 11;   // Epa_imp
    phases[19] = 22;  // Eqb_exp (energy 9)
    phases[29] = 33;  // Esc
    ShowWithLabels(Pg::QNT_RTEnergy, {"LabelEpa_imp", "LabelEqb_exp", "LabelEsc"});
    Frame()->RegistersResponse(0x0160, phases);
    EXPECT_EQ(Text("LabelEpa_imp"), "1.1 kWh");
    EXPECT_EQ(Text("LabelEqb_exp"), "2.2 kvarh");
    EXPECT_EQ(Text("LabelEsc"), "3.3 kVAh");

    Make(2, "3.01");
    QList<uint16_t> w = Zeros(84);
    w[0] = 0x0001;
    // 0x0001 as high word and 0x86A0 as low word make 65536 + 34464.
    w[1] = 0x86A0;   // 100000
    w[2 * 11 + 1] = 5;   // Eq_net
    w[2 * 23 + 1] = 9;   // Es_q4
    w[2 * 41 + 1] = 12;  // Esc_exp
    const QStringList names = {"LabelEp_imp", "LabelEq_net", "LabelEs_q4", "LabelEsc_exp"};
    const struct {
        int reading;
        QStringList texts;
    } readings[] = {
        {1, {"100.000 kWh", "0.005 kvarh", "0.009 kVAh", "0.012 kVAh"}},
        {0, {"10000.0 kWh", "0.5 kvarh", "0.9 kVAh", "1.2 kVAh"}},
    };
    for (const auto& row : readings) {
        // The reading type must be known before the block arrives, because it sets the scale: type
        // 1 counts thousandths, so 100000 becomes 100.000, and type 0 counts tenths, giving
        // 10000.0. Running 1 before 0 also shows that a later report replaces the earlier one.
        ReportEnergyReading(*form, row.reading);
        ShowWithLabels(Pg::QNT_RTEnergy, names);
        Frame()->RegistersResponse(0x2080, w);
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(Text(names[i].toLatin1().constData()), row.texts[i]) << row.reading;
    }
}

TEST_F(DornixTNReplyDisplayTest, CountersOnTheIOPageAndNamedPulseInputsOnTheEnergyPage)
{
    Make(2, "3.01");
    // Four counters of two words, high word first and signed: 7, 120, 0xFFFFFFFE as -2, and
    // 0x00010000 as 65536.
    QList<uint16_t> w = {0, 7, 0, 120, 0xFFFF, 0xFFFE, 0x0001, 0x0000};
    TNRecordingPage* page =
        ShowWithLabels(Pg::QNT_DIDO, {"LabelDI1Counter", "LabelDI2Counter", "LabelDI3Counter", "LabelDI4Counter"});
    // Both start addresses carry the same eight words, and the window accepts either of them on
    // the same firmware.
    for (uint16_t start : {uint16_t(0x03A0), uint16_t(0x2160)}) {
        Frame()->RegistersResponse(start, w);
        EXPECT_EQ(QStringList({Text("LabelDI1Counter"), Text("LabelDI2Counter"), Text("LabelDI3Counter"),
                               Text("LabelDI4Counter")}),
                  QStringList({"7", "120", "-2", "65536"}));
    }
    (void)page;

    // Inputs 2 and 4 count pulses; their rows are packed from the top, the rest are emptied.
    form->PulseInputColumns[1] = TInputColumn{"Water", "Flow", "0.5", "m3", {}};
    // The list counts from 0, so index 3 is input 4. Its counter 65536 times the ratio 2 gives
    // 131072, and input 2 gives 120 times 0.5, which is 60.
    form->PulseInputColumns[3] = TInputColumn{"Gas", "Volume", "2", "l", {}};
    QStringList rows;
    for (const char* column : {"LabelName", "LabelCategory", "LabelReading", "LabelUnit"})
        for (int r = 1; r <= 4; ++r)
            rows << QLatin1String(column) + QString::number(r);
    // Showing the page again puts "before" into all rows, so the empty texts expected in rows 3
    // and 4 prove that unused rows are cleared and not merely skipped.
    ShowWithLabels(Pg::QNT_RTEnergy, rows);
    Frame()->RegistersResponse(0x2160, w);
    EXPECT_EQ(QStringList({Text("LabelName1"), Text("LabelCategory1"), Text("LabelReading1"), Text("LabelUnit1")}),
              QStringList({"Water", "Flow", "60", "m3"}));
    EXPECT_EQ(QStringList({Text("LabelName2"), Text("LabelReading2"), Text("LabelUnit2")}),
              QStringList({"Gas", "131072", "l"}));
    EXPECT_EQ(Text("LabelName3"), "");
    EXPECT_EQ(Text("LabelReading4"), "");

    // An input renamed away leaves no row of its old name and reading.
    form->PulseInputColumns[3].Name.clear();
    // The words have not changed, only the name. The names are looked up when a block arrives, so
    // the block has to be sent again before row 2 can be emptied.
    Frame()->RegistersResponse(0x2160, w);
    EXPECT_EQ(Text("LabelName1"), "Water");
    EXPECT_EQ(QStringList({Text("LabelName2"), Text("LabelCategory2"), Text("LabelReading2"), Text("LabelUnit2")}),
              QStringList({"", "", "", ""}));
    // Input 4 gets its name back, so that the next case differs from the first one in the ratio
    // alone.
    form->PulseInputColumns[3].Name = "Gas";

    // A ratio that is no number gives no reading.
    form->PulseInputColumns[1].Ratio = "x";
    // The row stays because the input still has a name; only its reading is emptied, so no number
    // computed from a bad ratio is shown.
    Frame()->RegistersResponse(0x2160, w);
    EXPECT_EQ(Text("LabelName1"), "Water");
    EXPECT_EQ(Text("LabelReading1"), "");
}

// The list of the maximum and minimum page with its stored rows.
QTreeWidget* AddMaxMinList(TNRecordingPage* page, int rows)
{
    // The frame finds the list by this object name. It fills rows that already exist and adds
    // none, so the caller must create as many as the page would have.
    auto* list = page->Add<QTreeWidget>("ListViewMaxMin");
    // Column 0 holds the row's name, columns 1 and 2 the maximum and its time, columns 3 and 4 the
    // minimum and its time.
    list->setColumnCount(5);
    for (int r = 0; r < rows; ++r)
        new QTreeWidgetItem(list, QStringList{QString::number(r)});
    return list;
}

// Both maps use four words per entry but arrange them differently. The newer one puts three stamp
// words before the value and its entry number is the row; the older one starts with the value and
// reorders some rows.
TEST_F(DornixTNReplyDisplayTest, ExtremesOfBothMapsInTheirRowsAndColumns)
{
    Make(2, "3.01");
    QTreeWidget* list = AddMaxMinList(Show(Pg::QNT_MaxMin), 31);
    QList<uint16_t> maxima = Zeros(124);
    // Entry 0: stamp 2024-03-07 08:05:09, 230.1 V; entry 14: 50.00 Hz; entry 30: neutral demand.
    maxima[0] = (24 << 8) | 3;
    // Each stamp word packs two parts, the first in the high byte: year since 2000 and month, day
    // and hour, minute and second.
    maxima[1] = (7 << 8) | 8;
    maxima[2] = (5 << 8) | 9;
    maxima[3] = 2301;
    maxima[4 * 14 + 3] = 5000;
    maxima[4 * 20 + 3] = 123;  // THD I A, hundredths
    maxima[4 * 30 + 3] = 1500;
    Frame()->RegistersResponse(0x3000, maxima);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "230.1 V");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "2024-03-07 08:05:09");
    EXPECT_EQ(list->topLevelItem(14)->text(1), "50.00 Hz");
    EXPECT_EQ(list->topLevelItem(20)->text(1), "1.23 %");
    EXPECT_EQ(list->topLevelItem(30)->text(1), "1.500 A");
    // An entry of zeros still gets a time text instead of an empty cell.
    EXPECT_EQ(list->topLevelItem(1)->text(2), "0001-01-01 00:00:00");
    EXPECT_EQ(list->topLevelItem(0)->text(3), "");

    QList<uint16_t> minima = Zeros(96);
    minima[4 * 9 + 3] = 250;  // I N
    // 0x307C is 0x3000 plus the 124 words of the maxima, so the minima follow directly. Their 96
    // words cover 24 entries, fewer than the 31 rows.
    Frame()->RegistersResponse(0x307C, minima);
    EXPECT_EQ(list->topLevelItem(9)->text(3), "0.250 A");
    // The minima must write to their own two columns only and leave the maximum received earlier
    // in place.
    EXPECT_EQ(list->topLevelItem(0)->text(1), "230.1 V");

    // The older map: value first, then the stamp; the demand maxima in their own order.
    Make(2, "2.50");
    list = AddMaxMinList(Show(Pg::QNT_MaxMin), 15);
    QList<uint16_t> old = Zeros(96);
    old[4 * 11] = 100;   // I A demand max -> row 12
    old[4 * 14] = 2000;  // VA demand max -> row 11
    // Entry 15 is where the minima begin in this map, so it belongs to row 0 and not to row 15.
    old[4 * 15] = 2000;  // Volts AN minimum
    old[4 * 15 + 1] = (24 << 8) | 12;
    old[4 * 15 + 2] = (31 << 8) | 23;
    old[4 * 15 + 3] = (59 << 8) | 58;
    Frame()->RegistersResponse(0x1000, old);
    EXPECT_EQ(list->topLevelItem(12)->text(1), "0.100 A");
    EXPECT_EQ(list->topLevelItem(11)->text(1), "2.000 kVA");
    // 2000 means 200.0 V here and 2.000 kVA in the line above: the scale follows the quantity of
    // the row.
    EXPECT_EQ(list->topLevelItem(0)->text(3), "200.0 V");
    EXPECT_EQ(list->topLevelItem(0)->text(4), "2024-12-31 23:59:58");

    // A block for rows the page does not have leaves the list as it is.
    Frame()->RegistersResponse(0x3000, maxima);
    // The block brings 31 entries for a list of 15 rows, and the list must not grow to fit them.
    EXPECT_EQ(list->topLevelItemCount(), 15);
}

TEST_F(DornixTNReplyDisplayTest, UnchangedCellsAreNotWrittenAgain)
{
    Make(2, "3.01");
    QTreeWidget* list = AddMaxMinList(Show(Pg::QNT_MaxMin), 31);
    int writes = 0;
    // Connected after the rows were built, so creating them is not counted. Each cell the frame
    // writes afterwards raises the count.
    QObject::connect(list->model(), &QAbstractItemModel::dataChanged, [&] { ++writes; });
    QList<uint16_t> maxima = Zeros(124);
    maxima[3] = 2301;
    Frame()->RegistersResponse(0x3000, maxima);
    const int first = writes;
    EXPECT_GT(first, 0);
    Frame()->RegistersResponse(0x3000, maxima);
    EXPECT_EQ(writes, first);
    maxima[3] = 2302;
    Frame()->RegistersResponse(0x3000, maxima);
    // Only the value in row 0 changes, from 230.1 V to 230.2 V. Its stamp and all other rows keep
    // their text, so exactly one more write is allowed.
    EXPECT_EQ(writes, first + 1);
}

TEST_F(DornixTNReplyDisplayTest, SettingsBlocksRefreshTheirPagesOnly)
{
    // The same address can expect another length on another page class: at 0x0100 it is 13, 20 or
    // 19 words. Each row is therefore a full triple of start, count and class.
    const struct {
        uint16_t start;
        int count;
        const char* pageClass;
    } rows[] = {
        {0x0100, 13, Pg::QN_BaseSettings},       {0x0100, 20, Pg::QNT_BaseSettings},
        {0x0100, 19, Pg::QNW_BaseSettings},      {0x1000, 45, Pg::QN9_BaseSettings},
        {0x1080, 6, Pg::QN9_BaseSettings},       {0x03C0, 14, Pg::QN_OutputSettings},
        {0x03C0, 13, Pg::QNT_OutputSettings},    {0x03CD, 3, Pg::QNT_OutputSettings},
        {0x03D0, 2, Pg::QNT_OutputSettings},     {0x1900, 17, Pg::QN9_OutputSettings},
        {0x1912, 1, Pg::QN9_OutputSettings},     {0x1100, 24, Pg::QNT_TOUSettings},
        {0x0820, 36, Pg::QNT_TOUSettings},       {0x1332, 42, Pg::QNT_TOUSettings},
        {0x0A3C, 43, Pg::QNT_TOUSettings},       {0x13DD, 45, Pg::QNT_TOUSettings},
        {0x112F, 3, Pg::QNT_TOUHolidaySettings}, {0x0E3C, 92, Pg::QNT_TOUHolidaySettings},
        {0x17E0, 93, Pg::QNT_TOUHolidaySettings}, {0xF600, 100, Pg::QNT_TOUHolidaySettings},
        {0xF664, 50, Pg::QNT_TOUHolidaySettings}, {0x2002, 13, Pg::QNB_NetModuleSettings},
        {0x1C03, 13, Pg::QNB_NetModuleSettings}, {0xF060, 3, Pg::QNB_NetModuleSettings},
        {0x1D0F, 7, Pg::QNB_NetModuleSettings2}, {0x2116, 75, Pg::QNB_NetModuleSettings2},
        {0x2161, 63, Pg::QNB_NetModuleSettings2}, {0x1D61, 73, Pg::QNB_NetModuleSettings2},
    };
    Make(2, "3.12");
    for (const auto& row : rows) {
        SCOPED_TRACE(QString::number(row.start, 16).toStdString() + " " + row.pageClass);
        TNRecordingPage* page = Show(row.pageClass);
        Frame()->RegistersResponse(row.start, Zeros(row.count));
        EXPECT_EQ(page->calls, QStringList{"UpdateFromModel"});
        page->calls.clear();
        // One word too many must be enough to drop the block. The calls were cleared just before,
        // so anything recorded now comes from this block.
        Frame()->RegistersResponse(row.start, Zeros(row.count + 1));
        EXPECT_TRUE(page->calls.isEmpty());
        // Another settings page ignores the block.
        page = Show(row.pageClass == QLatin1String(Pg::QNT_TOUSettings) ? Pg::QNT_TOUHolidaySettings : Pg::QNT_TOUSettings);
        // The address and length are right again and only the page differs. The time-of-use page
        // serves as the stranger, except for its own rows, where the holiday page takes its place.
        Frame()->RegistersResponse(row.start, Zeros(row.count));
        EXPECT_TRUE(page->calls.isEmpty());
    }
}

// These blocks are passed on to the page itself, which notes the start and count it received. Some
// addresses serve two classes, such as 0x0460 with 25 words for one and 90 for the other.
TEST_F(DornixTNReplyDisplayTest, PageBlocksReachThePageOfTheirClass)
{
    Make(2, "3.01");
    const struct {
        uint16_t start;
        int count;
        const char* pageClass;
    } rows[] = {
        {0x3500, 80, Pg::QN9_SumTimeEnergy}, {0x3990, 80, Pg::QN9_UltimoTimeEnergy}, {0x3B64, 100, Pg::QN9_TouDemand},
        {0x32C5, 1, Pg::QNT_SOE},            {0x0385, 1, Pg::QNT_SOE},               {0x2555, 62, Pg::QN9_THD_I},
        {0x238C, 5, Pg::QN9_PhaseAngle},     {0xF025, 7, Pg::QN9_MeterInfo},         {0xF025, 4, Pg::QNT_MeterInfo},
        {0x0184, 6, Pg::QN_MeterInfo},       {0x0184, 7, Pg::QN_MeterInfo},          {0x0184, 7, Pg::QNT_MeterInfo},
        {0x0460, 25, Pg::QNT_MaxMin},        {0x0460, 90, Pg::QNB_THD_I},            {0xFF00, 3, Pg::QNT_MeterInfo},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QString::number(row.start, 16).toStdString() + " " + row.pageClass);
        TNRecordingPage* page = Show(row.pageClass);
        Frame()->RegistersResponse(row.start, Zeros(row.count));
        // The start is written as four hex digits with leading zeros and the count as a decimal,
        // so the row {0x0385, 1} expects "ShowBlock 0385 1".
        EXPECT_EQ(page->calls, QStringList{QStringLiteral("ShowBlock %1 %2").arg(row.start, 4, 16, QLatin1Char('0')).arg(row.count)});
    }
    // The slash pairs: a count belongs to its page class only.
    TNRecordingPage* page = Show(Pg::QNT_MeterInfo);
    // Six words here belong to QN_MeterInfo, and seven words at 0xF025 belong to QN9_MeterInfo.
    // The page shown takes the opposite counts, 7 and 4, so both blocks must pass it by.
    Frame()->RegistersResponse(0x0184, Zeros(6));
    Frame()->RegistersResponse(0xF025, Zeros(7));
    EXPECT_TRUE(page->calls.isEmpty());
    page = Show(Pg::QNT_MaxMin);
    Frame()->RegistersResponse(0x0460, Zeros(90));
    Frame()->RegistersResponse(0x4000, Zeros(10));
    EXPECT_TRUE(page->calls.isEmpty());
}

TEST_F(DornixTNReplyDisplayTest, GeneralSettingsBlocksApplyTheWiringOnAnyPage)
{
    Make(0, "3.01");
    for (const auto& block : {std::pair<uint16_t, int>{0x1000, 45}, {0x0100, 14}, {0x0100, 13}}) {
        TNRecordingPage* page = Show(Pg::QNT_Base);
        QWidget* va = page->Add("LabelVa");
        // Set by hand once the page is up, so it is the arriving block that makes the frame apply
        // the wiring and disable the label.
        form->LineToLineWiring = true;
        Frame()->RegistersResponse(block.first, Zeros(block.second));
        EXPECT_FALSE(va->isEnabled()) << block.first << " " << block.second;
        EXPECT_TRUE(page->calls.isEmpty());
    }
    // Any other count at 0x1000 is dropped.
    TNRecordingPage* page = Show(Pg::QNT_Base);
    QWidget* va = page->Add("LabelVa");
    // LineToLineWiring is still true from the loop above, so a label that stays enabled proves
    // that the 44 words were not acted on.
    Frame()->RegistersResponse(0x1000, Zeros(44));
    EXPECT_TRUE(va->isEnabled());
}

TEST_F(DornixTNReplyDisplayTest, PulseInputTypesLockTheStateInputs)
{
    Make(2, "3.01");
    for (uint16_t start : {uint16_t(0x1900), uint16_t(0x03D0)}) {
        // A new page for each address, so that the second pass cannot succeed on controls the
        // first one already locked.
        TNRecordingPage* page = Show(Pg::QNT_PulseInputSettings);
        for (int k = 1; k <= 4; ++k) {
            page->Add(QStringLiteral("LabelDI%1").arg(k));
            page->Add<QLineEdit>(QStringLiteral("EditDI%1").arg(k));
            page->Add<QLineEdit>(QStringLiteral("EditDI%1_Ratio").arg(k));
            page->Add<QComboBox>(QStringLiteral("ComboBoxDI%1").arg(k));
            page->Add<QComboBox>(QStringLiteral("ComboBoxDI%1_Unit").arg(k));
        }
        QList<uint16_t> w = Zeros(start == 0x1900 ? 17 : 2);
        // One bit per input, lowest first: 0x0005 has bits 0 and 2 set, which makes inputs 1 and 3
        // counters and leaves 2 and 4 as state inputs with locked controls.
        w[0] = 0x0005;
        Frame()->RegistersResponse(start, w);
        for (int k = 1; k <= 4; ++k) {
            const bool counter = k == 1 || k == 3;
            EXPECT_EQ(Text(QStringLiteral("LabelDI%1").arg(k).toLatin1().constData()), counter ? "Counter" : "State");
            for (const QString& name : {QStringLiteral("EditDI%1"), QStringLiteral("EditDI%1_Ratio"),
                                        QStringLiteral("ComboBoxDI%1"), QStringLiteral("ComboBoxDI%1_Unit")}) {
                QWidget* control = Frame()->Control(name.arg(k));
                EXPECT_EQ(control->isEnabled(), counter) << name.arg(k).toStdString();
                // A locked control must also be painted differently, so both signs of the lock
                // have to change together.
                EXPECT_EQ(TFrameQN_Page::PaintedButtonFace(control), !counter);
            }
        }
        EXPECT_TRUE(page->calls.isEmpty());
    }
}

// Bits are searched from the lowest upwards, and bits without a message are passed over. 0x0006
// reports bit 1 and not bit 2; 0x0180 reports bit 8, because bit 7 has no text, as the row 0x0080
// shows.
TEST_F(DornixTNReplyDisplayTest, TimeOfUseFaultWordReportsTheLowestFault)
{
    Make(2, "3.01");
    const struct {
        uint16_t word;
        const char* message;
    } rows[] = {
        {0x0006, "Setting status of Segment Number is error."},
        {0x0001, "Tariff Number is error."},
        {0x0180, "Tariff status of TOU Schedules is error."},
        {0x1000, "Weekend Setting Number is error."},
        {0x0080, nullptr},
        {0xE000, nullptr},
        {0x0000, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        TNRecordingPage* page = Show(Pg::QNT_TOUSettings);
        if (row.message)
            prompt.answer(UserPrompt::Answer::Ok, row.message);
        // The records pile up over all rows, so each row compares with the count it started from.
        const qsizetype before = prompt.records().size();
        QList<uint16_t> w = Zeros(15);
        w[14] = row.word;
        // The fault word is the last of 15 words at either address. The odd word goes to 0x0800
        // and the even ones to 0x1120, so both addresses are covered.
        Frame()->RegistersResponse(row.word & 1 ? 0x0800 : 0x1120, w);
        // Pending events are run before counting, so that a message raised from the event loop is
        // credited to this row and not to the next one.
        QCoreApplication::processEvents();
        // The page is refreshed with or without a fault; the message comes on top of the refresh
        // and does not replace it.
        EXPECT_EQ(page->calls, QStringList{"UpdateFromModel"});
        ASSERT_EQ(prompt.records().size(), before + (row.message ? 1 : 0));
        if (row.message) {
            EXPECT_EQ(prompt.records().last().caption, "Confirm");
        }
    }
}

}  // namespace

namespace {

// The frame's own cases on the series' real pages, as the logic form passes the blocks on.
TEST_F(DornixTNReplyDisplayTest, BlocksReachTheRealPagesControls)
{
    Make(2, "3.01");
    Frame()->ShowPage(F::PageEnergy);
    QList<uint16_t> energies = Zeros(84);
    energies[1] = 123;       // Ep_imp
    energies[2 * 41 + 1] = 7;  // Esc_exp
    // Sent through the form this time, before the meter has reported its energy reading type.
    // Without the type the scale is unknown, so the label stays empty until the type is reported
    // and the block sent again below.
    form->F03Response(0x2080, energies);
    EXPECT_EQ(Text("LabelEp_imp"), "") << "waits for the meter's energy reading";
    ReportEnergyReading(*form, 0);
    form->F03Response(0x2080, energies);
    EXPECT_EQ(Text("LabelEp_imp"), "12.3 kWh");
    EXPECT_EQ(Text("LabelEsc_exp"), "0.7 kVAh");
    // Index 2 is input 3, whose counter is in words 4 and 5 of the next block. It is the only
    // named input, so it moves up into row 1.
    form->PulseInputColumns[2] = TInputColumn{"Gas", "Volume", "1", "m3", {}};
    Frame()->RegistersResponse(0x2160, {0, 0, 0, 0, 0, 42, 0, 0});
    EXPECT_EQ(Text("LabelName1"), "Gas");
    EXPECT_EQ(Text("LabelReading1"), "42");

    Frame()->ShowPage(F::PageRealTime);
    QList<uint16_t> readings = Zeros(98);
    PutSingle(readings, 2, 230.5f);
    Frame()->RegistersResponse(0x2180, readings);
    EXPECT_EQ(Text("LabelVa"), "230.5 V");

    Frame()->ShowPage(F::PageDigitalIO);
    Frame()->RegistersResponse(0x2160, {0, 0, 0, 5, 0, 0, 0, 0});
    Frame()->CoilsResponse(0, {true, false});
    EXPECT_EQ(Text("LabelDI2Counter"), "5");
    EXPECT_EQ(Text("LabelDO1"), "ON");

    Frame()->ShowPage(F::PageMaxMin);
    auto* list = Frame()->Control<QTreeWidget>("ListViewMaxMin");
    ASSERT_NE(list, nullptr);
    // Stops the test if the page has another number of rows, since the lines below rely on row 0
    // being there.
    ASSERT_EQ(list->topLevelItemCount(), 31);
    QList<uint16_t> maxima = Zeros(124);
    maxima[3] = 2301;
    Frame()->RegistersResponse(0x3000, maxima);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "230.1 V");

    Make(0, "2.00");
    Frame()->ShowPage(F::PageEnergyTHD);
    QList<uint16_t> totals = Zeros(10);
    totals[7] = 25;
    Frame()->RegistersResponse(0x0156, totals);
    EXPECT_EQ(Text("LabelEq_C"), "2.5 kvarh");
}

}  // namespace
