/*
 * Feeds register blocks to the Dornix-Z frame as if the meter had answered and checks what the
 * pages then show. A test shows a page by its number, hands RegistersResponse or Reply a start
 * address with a word list, and reads back labels, list rows or form fields. The helpers below
 * build those word lists and read rows back. The start address and the word count decide where a
 * block goes, and many blocks are taken only while their own page is shown, so Show has to come
 * before the reply. Several tests send a foreign block on purpose to prove it changes nothing.
 */
#include "DornixZPageFixture.h"

#include "series/dornix_z/frmQZ_Base.h"
#include "series/dornix_z/frmQZ_Demand.h"
#include "series/dornix_z/frmQZ_ListPage.h"
#include "series/dornix_z/frmQZ_PhaseAngle.h"
#include "series/dornix_z/frmQZ_PhaseSequence.h"
#include "series/dornix_z/frmQZ_Harmonics.h"
#include "series/dornix_z/frmQZ_THD_total.h"
#include "tests/support/QtPrinters.h"

#include <QBarSet>
#include <QFrame>
#include <QGraphicsSimpleTextItem>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixZForm;

// Starts from all zeros, so a test names just the words it cares about: Words(8, {{0, 310}, {7,
// 10000}}) leaves words 1 to 6 at zero. Each index must be below count, because the list does not
// grow.
QList<uint16_t> Words(int count, std::initializer_list<std::pair<int, uint16_t>> set = {})
{
    QList<uint16_t> w(count, 0);
    for (const auto& [index, value] : set)
        w[index] = value;
    return w;
}

// Overwrites words in place and does not extend the list: at + part.size() must not exceed
// words.size(). A float or a 32-bit pair takes two words, a time stamp six.
void Put(QList<uint16_t>& words, int at, const QList<uint16_t>& part)
{
    for (int i = 0; i < part.size(); ++i)
        words[at + i] = part[i];
}

// Six words of a time stamp.
QList<uint16_t> Stamp(int y, int mo, int d, int h, int mi, int s)
{
    // The fields are not checked, so a test can build a stamp with month 13 or all zeros to see
    // how an invalid date is shown.
    return {uint16_t(y), uint16_t(mo), uint16_t(d), uint16_t(h), uint16_t(mi), uint16_t(s)};
}

// Leaves out column 0, so index n of the result is tree column n + 1. Keep this in mind where a
// test mixes Row() with item->text() or foreground(), which count from column 0.
QStringList Row(QTreeWidget* list, int row)
{
    QStringList cells;
    // topLevelItem gives null for a row that does not exist, and the loop below would dereference
    // it; the row must be in the list.
    QTreeWidgetItem* item = list->topLevelItem(row);
    for (int c = 1; c < list->columnCount(); ++c)
        cells << item->text(c);
    return cells;
}

// Counts the labels whose object name starts with "Label" and whose text is not empty. Captions
// under other names do not count, so the result tells how many values a block filled.
int FilledLabels(QWidget* page)
{
    int filled = 0;
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->objectName().startsWith(QLatin1String("Label")) && !label->text().isEmpty())
            ++filled;
    return filled;
}

// Adds nothing to the page fixture; it gives these tests a suite name of their own.
class DornixZDisplayTest : public ZPageFixture {};

TEST_F(DornixZDisplayTest, RealTimeValuesGoToTheirLabelsAndABlockOfAnotherSizeChangesNothing)
{
    // Each float takes two words, so word 2 is register 0x4002 and the 66 words hold 33 values.
    // What is not set stays 0.0, which is why LabelVb_float is expected to read "0.00 V".
    QList<uint16_t> w = Words(66);
    Put(w, 0, ZFloatWords(50.0f));
    Put(w, 2, ZFloatWords(230.5f));
    Put(w, 16, ZFloatWords(400.0f));
    Put(w, 18, ZFloatWords(5.0f));
    // 1500 is expected as "1.50000 kW" and 0.125 as "12.5 %", so the formatting scales the value
    // as well as adding a unit. 76 is the character code of "L", the text expected for the load
    // type.
    Put(w, 34, ZFloatWords(1500.0f));
    Put(w, 52, ZFloatWords(0.5f));
    Put(w, 62, ZFloatWords(0.125f));
    Put(w, 64, ZFloatWords(76.0f));
    Frame()->RegistersResponse(0x4000, w);
    const struct {
        const char* label;
        const char* text;
    } rows[] = {
        {"LabelF_float", "50.00 Hz"},  {"LabelVa_float", "230.50 V"},    {"LabelVlavg_float", "400.00 V"},
        {"LabelIa_float", "5.0000 A"}, {"LabelPsum_float", "1.50000 kW"}, {"LabelPFa_float", "0.500"},
        {"LabelI_unbl_float", "12.5 %"}, {"LabelRT_float", "L"},         {"LabelVb_float", "0.00 V"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Text(row.label), QString::fromLatin1(row.text)) << row.label;

    // Same start address, one word short, with 1.0 in place of 230.5: if the size were not
    // checked, the label would change to "1.00 V".
    Put(w, 2, ZFloatWords(1.0f));
    Frame()->RegistersResponse(0x4000, w.mid(0, 65));
    EXPECT_EQ(Text("LabelVa_float"), QStringLiteral("230.50 V"));
}

TEST_F(DornixZDisplayTest, TheWiringOfTheGeneralBlockGreysThePerPhaseValuesAndPicksTheAnglePanel)
{
    // The third argument is the wiring. 2 sets Wiring2LL and disables the per-phase labels, while
    // the line-to-line label stays enabled; the second reply with 0 must enable them again.
    Reply(0x1000, ZGeneralBlock(0, 0x1C, 2, 1000, 1000, 5));
    ASSERT_TRUE(form->Wiring2LL);
    for (const QString& name : TFrameQZ_Base::PerPhaseLabels())
        EXPECT_FALSE(Label(name)->isEnabled()) << name.toStdString();
    EXPECT_TRUE(Label("LabelVab_float")->isEnabled());
    Reply(0x1000, ZGeneralBlock(0, 0x1C, 0, 1000, 1000, 5));
    EXPECT_TRUE(Label("LabelVa_float")->isEnabled());
    EXPECT_TRUE(Label("LabelIn_float")->isEnabled());

    // Opened while the wiring is 0, so the page has to start with the LL panel hidden. The next
    // reply arrives with the page already open and must swap the two panels in place.
    auto* angles = Show<TFrameQZ_PhaseAngle>(7);
    ASSERT_NE(angles, nullptr);
    // isHidden() reports whether the widget itself was hidden, so the check does not depend on the
    // window being on screen.
    EXPECT_TRUE(angles->PanelPhaseAngleLL->isHidden());
    Reply(0x1000, ZGeneralBlock(0, 0x1C, 2, 1000, 1000, 5));
    EXPECT_FALSE(angles->PanelPhaseAngleLL->isHidden());
    EXPECT_TRUE(angles->PanelPhaseAngleLN->isHidden());
}

TEST_F(DornixZDisplayTest, DemandRecordsGoToTheirRowsAndPredictedDemandsShowOnlyTheCurrentValue)
{
    auto* page = Show<TFrameQZ_Demand>(2);
    ASSERT_NE(page, nullptr);
    QList<uint16_t> phases = Words(108);
    // Twelve records of nine words: three values and a six-word stamp. The first value is 1000 *
    // (r + 1), so it identifies the record: row 1 shows 4.000 because it takes record 3, which
    // holds 4000.
    for (int r = 0; r < 12; ++r) {
        Put(phases, 9 * r, {uint16_t(1000 * (r + 1)), 2000, 3000});
        Put(phases, 9 * r + 3, Stamp(2026, 1, 2, 3, 4, 5));
    }
    Frame()->RegistersResponse(0x4124, phases);
    QTreeWidget* list = page->ListViewDemand;
    // Row 1 is received watt A (record 3), row 2 delivered var A (record 6), row 4 delivered watt B.
    EXPECT_EQ(Row(list, 1), QStringList({"4.000 kW", "2.000 kW", "3.000 kW", "2026-01-02 03:04:05"}));
    // The records do not follow the order of the rows: row 2 takes record 6 (7000) and row 4 takes
    // record 1 (2000). The unit comes from the row, kvar here and kW in the row above.
    EXPECT_EQ(Row(list, 2), QStringList({"7.000 kvar", "2.000 kvar", "3.000 kvar", "2026-01-02 03:04:05"}));
    EXPECT_EQ(Row(list, 4).first(), QStringLiteral("2.000 kW"));
    // A Dornix-PZ keeps a two-digit year; a record that holds no date shows none.
    Put(phases, 3, Stamp(24, 5, 6, 7, 8, 9));
    // Record 3 feeds row 1, so that row must lose the time stamp it showed after the first reply.
    Put(phases, 9 * 3 + 3, Stamp(0, 0, 0, 0, 0, 0));
    Frame()->RegistersResponse(0x4124, phases);
    EXPECT_EQ(Row(list, 0)[3], QStringLiteral("2024-05-06 07:08:09"));
    EXPECT_EQ(Row(list, 1)[3], QString());

    QList<uint16_t> totals = Words(86);
    // Nine records of nine words fill words 0 to 80, so 36 is the start of record 4 and 72 that of
    // record 8. Words 81 to 85 are the five predicted demands, one word each.
    Put(totals, 36, {12340, 0, 0});
    Put(totals, 72, {5000, 0, 0});
    // Words 81 to 85 go to rows 17 to 21, second column. 0xFFFF is read as the signed value -1 and
    // gives "-0.001 kW"; word 85, holding 2000, gives "2.000 kVA" in row 21.
    Put(totals, 81, {1500, 0xFFFF, 0, 0, 2000});
    Frame()->RegistersResponse(0x4190, totals);
    EXPECT_EQ(Row(list, 16).first(), QStringLiteral("12.34 kVA"));
    EXPECT_EQ(Row(list, 25).first(), QStringLiteral("5.000 A"));
    EXPECT_EQ(Row(list, 17), QStringList({"  --", "1.500 kW", "  --", "  --"}));
    EXPECT_EQ(Row(list, 18), QStringList({"  --", "-0.001 kW", "  --", "  --"}));
    EXPECT_EQ(Row(list, 21)[1], QStringLiteral("2.000 kVA"));

    // This six-word block is a bare time stamp and goes to a label, not to the list.
    Frame()->RegistersResponse(0x411E, Stamp(2026, 3, 1, 0, 15, 0));
    EXPECT_EQ(Text("LabelLastDemandRecTime"), QStringLiteral("2026-03-01 00:15:00"));
}

TEST_F(DornixZDisplayTest, HarmonicsFillTheTHDLabelsOrTheSpectrumSeriesOfThePageShown)
{
    // Three phases of 34 words each: 30 harmonics, then the odd part at offset 30, the crest
    // factor at 32 and the THFF at 33. Index 34 + 33 is therefore the THFF of phase B.
    QList<uint16_t> voltages = Words(102);
    for (int i = 0; i < 30; ++i)
        voltages[i] = uint16_t(100 * (i + 1));
    voltages[30] = 123;
    voltages[32] = 1414;
    voltages[34 + 33] = 250;
    // The current block has 33 words a phase, with the K factor at offset 32: 25 reads "2.5".
    // Index 33 + 30 is the odd part of phase B, where 7 reads "0.07 %".
    QList<uint16_t> currents = Words(99, {{32, 25}, {33 + 30, 7}});

    // On page 3 the three blocks fill labels. The same voltage block is sent again below with page
    // 4 shown, where it has to fill the charts instead.
    ASSERT_NE(Show<TFrameQZ_THD_total>(3), nullptr);
    Frame()->RegistersResponse(0x4042, Words(8, {{0, 310}, {7, 10000}}));
    Frame()->RegistersResponse(0x404A, voltages);
    Frame()->RegistersResponse(0x40B0, currents);
    EXPECT_EQ(Text("LabelTHD_Va"), QStringLiteral("3.10 %"));
    EXPECT_EQ(Text("LabelTHD_Iavg"), QStringLiteral("100 %"));
    EXPECT_EQ(Text("LabelTHD_Va_odd"), QStringLiteral("1.23 %"));
    EXPECT_EQ(Text("LabelTHD_Va_crest"), QStringLiteral("1.414"));
    EXPECT_EQ(Text("LabelTHD_Vb_thff"), QStringLiteral("2.50 %"));
    EXPECT_EQ(Text("LabelTHD_Ia_K"), QStringLiteral("2.5"));
    EXPECT_EQ(Text("LabelTHD_Ib_odd"), QStringLiteral("0.07 %"));

    auto* spectrum = Show<TFrameQZ_Harmonics>(4);
    ASSERT_NE(spectrum, nullptr);
    Frame()->RegistersResponse(0x40B0, currents);  // the current block is not this page's
    EXPECT_EQ(spectrum->ChartOf("Va")->bars->count(), 0);
    Frame()->RegistersResponse(0x404A, voltages);
    QBarSet* bars = spectrum->ChartOf("Va")->bars;
    // The 30 harmonics become 32 bars because a bar's index is the harmonic order: bars 0 and 1
    // stay zero and word i goes to bar i + 2. Word 0 (100) gives 1.0 at bar 2, word 29 (3000)
    // gives 30.0 at bar 31.
    ASSERT_EQ(bars->count(), 32);
    EXPECT_EQ(bars->at(0), 0.0);
    EXPECT_EQ(bars->at(1), 0.0);
    EXPECT_EQ(bars->at(2), 1.0);
    EXPECT_EQ(bars->at(31), 30.0);
    // Phase B has the same number of bars although all its harmonics are zero, so a zero keeps its
    // place in the chart and merely has no mark.
    EXPECT_EQ(spectrum->ChartOf("Vb")->bars->count(), 32);
    // Each bar carries its value as a mark; bars of zero carry none.
    EXPECT_EQ(spectrum->ChartOf("Va")->marks[2]->text(), QStringLiteral("1.0"));
    EXPECT_EQ(spectrum->ChartOf("Va")->marks[1]->text(), QString());
    EXPECT_EQ(spectrum->ChartOf("Vb")->marks[2]->text(), QString());

    // Model 3 shows the eight THD values only.
    Make(3);
    auto* thd = Show<TFrameQZ_THD_total>(3);
    EXPECT_TRUE(thd->PanelTHD_V_part->isHidden());
    EXPECT_TRUE(thd->PanelTHD_I_part->isHidden());
}

TEST_F(DornixZDisplayTest, SequenceAndAngleBlocksAreStoredOnlyFromTheirPage)
{
    auto* sequence = Show<TFrameQZ_PhaseSequence>(6);
    ASSERT_NE(sequence, nullptr);
    // Two floats in four words, built in place: 0.021 reads "2.1 %" and 0.5 reads "50.0 %", so the
    // reply holds fractions and the label percents.
    Frame()->RegistersResponse(0x403C, [] {
        QList<uint16_t> w = ZFloatWords(0.021f);
        w += ZFloatWords(0.5f);
        return w;
    }());
    EXPECT_EQ(Text("LabelU_unbl_seq"), QStringLiteral("2.1 %"));
    EXPECT_EQ(Text("LabelI_unbl_seq"), QStringLiteral("50.0 %"));

    // The words are signed and come as real and imaginary pairs. Word 1 is the imaginary part of
    // Ua, -2200 for -220.0; word 6 is the real part of Ia, 1000 for 1.000.
    Frame()->RegistersResponse(0x44A8, Words(12, {{1, uint16_t(-2200)}, {6, 1000}}));
    EXPECT_TRUE(form->SequenceComponentsValid);
    EXPECT_EQ(form->SequenceComponents[1], -2200);
    EXPECT_EQ(Text("LabelPS_Ua_pos"), QStringLiteral("   0.0 + -220.0j"));
    EXPECT_EQ(Text("LabelPS_Ia_pos"), QStringLiteral(" 1.000 +  0.000j"));
    // The magnitudes and the angle between them are written as the diagram draws.
    sequence->PaintBoxPos->grab();
    EXPECT_EQ(Text("LabelPS_UaM_pos"), QStringLiteral("220.0 V"));
    EXPECT_EQ(Text("LabelPS_IaM_pos"), QStringLiteral("1.000 A"));
    EXPECT_EQ(Text("LabelPS_UIa_pos"), DornixZFormat::FormatAngle(900));

    // With page 0 shown both blocks must be dropped: component 1 keeps -2200 instead of taking 5,
    // and the phase angles do not become valid.
    Show(0);
    Frame()->RegistersResponse(0x44A8, Words(12, {{1, 5}}));
    Frame()->RegistersResponse(0x44B4, Words(9, {{0, 1200}}));
    EXPECT_EQ(form->SequenceComponents[1], -2200);
    EXPECT_FALSE(form->PhaseAnglesValid);

    Show(7);
    // Word 0 belongs to Va-Vb, word 1 to Va-Vc and word 8 to Vab-Ic. The expected texts come from
    // FormatAngle itself, so these lines check which word reaches which label, not how an angle is
    // written.
    Frame()->RegistersResponse(0x44B4, Words(9, {{0, 1200}, {1, uint16_t(-1200)}, {8, 2405}}));
    EXPECT_TRUE(form->PhaseAnglesValid);
    EXPECT_EQ(form->PhaseAngles[1], -1200);
    EXPECT_EQ(Text("LabelPA_Va_Vb"), DornixZFormat::FormatAngle(1200));
    EXPECT_EQ(Text("LabelPA_Va_Vc"), DornixZFormat::FormatAngle(-1200));
    EXPECT_EQ(Text("LabelPA_Vab_Ic"), DornixZFormat::FormatAngle(2405));
    // The angle of a reference to itself has to read as zero as well, rather than being left
    // blank.
    EXPECT_EQ(Text("LabelPA_Va_Va"), DornixZFormat::FormatAngle(0));
    EXPECT_EQ(Text("LabelPA_Vab_Vab"), DornixZFormat::FormatAngle(0));
}

TEST_F(DornixZDisplayTest, PeriodHeadingsNameTheirNodeOnceAndTheNodeKeepsItsPage)
{
    Show(13);
    // A QPointer turns null when its widget is deleted. That is how the test sees that renaming
    // the node replaced the page.
    QPointer<QWidget> before = Frame()->CurrentPage;
    Frame()->RegistersResponse(0x1300, Stamp(2026, 2, 28, 23, 59, 59));
    QTreeWidgetItem* node = Frame()->TreeViewData->currentItem();
    EXPECT_EQ(node->text(0), QStringLiteral("Prior Month TOU(2026-02-28 23:59:59)"));
    // The page of the renamed node is shown again, with the new path.
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(form->PageId, 13);
    EXPECT_EQ(Frame()->LabelSheetPath->text(),
              QStringLiteral("Readings > Energy > Prior Month TOU(2026-02-28 23:59:59)"));
    // The same stamp again must not rebuild the page. Had it been deleted, this pointer would be
    // null and differ from the current page.
    before = Frame()->CurrentPage;
    Frame()->RegistersResponse(0x1300, Stamp(2026, 2, 28, 23, 59, 59));
    EXPECT_EQ(before.data(), Frame()->CurrentPage.data());
    // Child nodes keep their page numbers when their parent is renamed, so lookup by node must not
    // depend on the heading's text.
    EXPECT_EQ(Frame()->PageOfNode(node->child(2)), 16);

    // Whatever page is shown; the frozen headings of both trees.
    Show(0);
    Frame()->RegistersResponse(0x11C4, Stamp(2025, 12, 31, 0, 0, 0));
    Frame()->RegistersResponse(0x4344, Stamp(2026, 1, 31, 23, 59, 59));
    // Month 13 and hour 25 make no valid date; the heading is still renamed, with 0001-01-01
    // 00:00:00 as the expected text.
    Frame()->RegistersResponse(0x33AC, Stamp(2026, 13, 1, 25, 0, 0));
    // The search goes by the visible text, so a node is found here just when its heading carries
    // exactly the expected stamp.
    auto path = [this](const char* p) { return TFormDeviceUI::FindNodeByPath(Frame()->TreeViewData, p); };
    EXPECT_NE(path("Energy > Frozen Energy(2025-12-31 00:00:00)"), nullptr);
    EXPECT_NE(path("Max and Min > Prior(2026-01-31 23:59:59)"), nullptr);
    EXPECT_NE(path("Voltage Eligibility Ratio > Frozen(0001-01-01 00:00:00)"), nullptr);
    // Renaming nodes whose pages are not shown must neither switch the page nor change the page
    // number the node stands for.
    EXPECT_EQ(form->PageId, 0);
    EXPECT_EQ(Frame()->PageOfNode(path("Max and Min > Prior(2026-01-31 23:59:59)")), 31);
}

TEST_F(DornixZDisplayTest, SystemStatusFlagsPointersScheduleCheckAndRunTime)
{
    Show(41);
    // 0x0005 sets bits 0 and 2, so two flags read Yes in red; the flags of the bits left clear
    // read No, in blue where the colour is checked.
    Frame()->RegistersResponse(0x1046, {0x0005});
    EXPECT_EQ(Text("LabelNewSOE"), QStringLiteral("Yes"));
    EXPECT_EQ(Text("LabelNewAlarm"), QStringLiteral("Yes"));
    EXPECT_EQ(Text("LabelNewWave"), QStringLiteral("No"));
    EXPECT_EQ(Text("LabelNewTimeRec"), QStringLiteral("No"));
    EXPECT_TRUE(Label("LabelNewSOE")->styleSheet().contains("red"));
    EXPECT_TRUE(Label("LabelNewWave")->styleSheet().contains("blue"));

    // A pointer of 0 is shown as 20, 5, 16 or 336 depending on its list, not as 0. Words 5 and 6
    // are the run time in hundredths of an hour, high word first: 150 reads "1.50 Hours".
    Frame()->RegistersResponse(0x1078, {0, 0, 0, 0, 0, 0, 150});
    EXPECT_EQ(Text("LabelSOEPointer"), QStringLiteral("20"));
    EXPECT_EQ(Text("LabelWavePointer"), QStringLiteral("5"));
    EXPECT_EQ(Text("LabelAlarmPointer"), QStringLiteral("16"));
    EXPECT_EQ(Text("LabelTimeRecPointer"), QStringLiteral("336"));
    EXPECT_EQ(Text("LabelTimeZoneSettingsIsRight"), QStringLiteral("OK"));
    EXPECT_EQ(Text("LabelDevRunTime"), QStringLiteral("1.50 Hours"));
    // Non-zero pointers are shown as they are. Word 4 is the schedule check, 0 for OK and 1 for
    // Error. The run time is signed: 0xFFFFFFFF is -1 and reads "-0.01 Hours".
    Frame()->RegistersResponse(0x1078, {7, 2, 9, 335, 1, 0xFFFF, 0xFFFF});
    EXPECT_EQ(Text("LabelSOEPointer"), QStringLiteral("7"));
    EXPECT_EQ(Text("LabelTimeRecPointer"), QStringLiteral("335"));
    EXPECT_EQ(Text("LabelTimeZoneSettingsIsRight"), QStringLiteral("Error"));
    EXPECT_TRUE(Label("LabelTimeZoneSettingsIsRight")->styleSheet().contains("red"));
    EXPECT_EQ(Text("LabelDevRunTime"), QStringLiteral("-0.01 Hours"));
}

TEST_F(DornixZDisplayTest, SystemStatusPanelsByModel)
{
    const struct {
        int model;
        bool alarm, others, schedule;
    } rows[] = {{1, false, false, true}, {2, true, false, false}, {3, true, true, false}, {4, true, true, true}};
    for (const auto& row : rows) {
        Make(row.model);
        auto* page = Show(41);
        // isVisibleTo(page) tells whether the panel would be visible if the page were, so the
        // result holds without a window on screen. A panel name that does not exist would give a
        // null pointer here.
        auto shown = [page](const char* name) {
            return page->findChild<QFrame*>(name)->isVisibleTo(page);
        };
        EXPECT_EQ(shown("PanelAlarmWaveFlag"), row.alarm) << row.model;
        EXPECT_EQ(shown("PanelAlarmWavePointer"), row.alarm) << row.model;
        EXPECT_EQ(shown("PanelSOEWaveTrendFlag"), row.others) << row.model;
        EXPECT_EQ(shown("PanelTimeZoneSettings"), row.schedule) << row.model;
        EXPECT_TRUE(shown("PanelRunTime"));
        // Model 2 has the alarm flags but not the SOE, wave and trend ones, and its flag panel is
        // limited in height to match.
        if (row.model == 2) {
            EXPECT_EQ(page->findChild<QFrame*>("PanelAlarmWaveFlag")->maximumHeight(), 44);
        }
    }
}

TEST_F(DornixZDisplayTest, DeviceInformationIdentityClockAndFrequency)
{
    Show(42);
    // The text is a two-letter code, a space and a digit, then three digits for the hardware and
    // three for the software: "101200" reads as "1.01" and "2.00". An unknown code still shows its
    // text, with "Unknown" behind it.
    const struct {
        const char* identity;
        const char* name;
        const char* hardware;
        const char* software;
    } rows[] = {
        {"BC 3101200", "BC 3 (Dornix-RZ 5A)", "1.01", "2.00"},
        {"BD 5", "BD 5 (Dornix-SZ)", "", ""},
        {"BA 4", "BA 4 (Dornix-PZ 1A)", "", ""},
        {"XY 1", "XY 1 (Unknown)", "", ""},
    };
    for (const auto& row : rows) {
        // Two characters go into each word, so the four characters of a short identity fill words
        // 0 and 1. Words 2 to 9 are zeroed, and both versions must then read empty.
        QList<uint16_t> w = ZIdentityBlock(row.identity);
        // Characters after the fourth are zero bytes where the row gives none.
        if (QByteArray(row.identity).size() <= 4)
            for (int i = 2; i < 10; ++i)
                w[i] = 0;
        Frame()->RegistersResponse(0x0400, w);
        EXPECT_EQ(Text("LabelDevName"), QString::fromLatin1(row.name)) << row.identity;
        EXPECT_EQ(Text("LabelFirmVersion"), QString::fromLatin1(row.hardware)) << row.identity;
        EXPECT_EQ(Text("LabelSoftVersion"), QString::fromLatin1(row.software)) << row.identity;
    }
    Frame()->RegistersResponse(0x1080, Stamp(2026, 12, 12, 18, 30, 5));
    EXPECT_EQ(Text("LabelDevClock"), QStringLiteral("2026-12-12 18:30:05"));
    // The code in word 0 selects the text, 2 for 50 Hz and 1 for 60 Hz; it is not the frequency
    // itself.
    Frame()->RegistersResponse(0x052D, {2, 0, 0});
    EXPECT_EQ(Text("LabelSysFreq"), QStringLiteral("50 Hz"));
    Frame()->RegistersResponse(0x052D, {1, 0, 0});
    EXPECT_EQ(Text("LabelSysFreq"), QStringLiteral("60 Hz"));
}

TEST_F(DornixZDisplayTest, TimeOfUseBlocksFillTheirPagesLabelsByPosition)
{
    // 25 values of two words, high word first, which is why the odd words are filled. The value at
    // position i is 10 * (i + 1) tenths, so a label's text gives its position: "9.0 kvarh" is the
    // ninth value.
    QList<uint16_t> all = Words(50);
    for (int i = 0; i < 25; ++i)
        all[2 * i + 1] = uint16_t(10 * (i + 1));
    QWidget* page = Show(9);
    Frame()->RegistersResponse(0x13F8, all);
    EXPECT_EQ(FilledLabels(page), 25);
    EXPECT_EQ(Text("LabelMT_Ep_pos_spike"), QStringLiteral("1.0 kWh"));
    EXPECT_EQ(Text("LabelMT_Eq_C_peak"), QStringLiteral("9.0 kvarh"));
    EXPECT_EQ(Text("LabelMT_Es_total"), QStringLiteral("25.0 kVAh"));
    // The label of each value carries the register its value came from.
    EXPECT_EQ(Label("LabelMT_Ep_pos_spike")->property("Tag").toInt(), 0x13F8);
    // The last value starts at word 48, and 0x13F8 + 0x30 is 0x1428.
    EXPECT_EQ(Label("LabelMT_Es_total")->property("Tag").toInt(), 0x1428);

    page = Show(10);
    // The first 32 words are 16 values, and the last of them starts at word 30: 0x1398 + 0x1E is
    // 0x13B6.
    Frame()->RegistersResponse(0x1398, all.mid(0, 32));
    EXPECT_EQ(FilledLabels(page), 16);
    EXPECT_EQ(Text("LabelMT_EpA_pos_spike"), QStringLiteral("1.0 kWh"));
    EXPECT_EQ(Text("LabelMT_EqA_C_usual"), QStringLiteral("16.0 kvarh"));
    EXPECT_EQ(Label("LabelMT_EqA_C_usual")->property("Tag").toInt(), 0x13B6);

    page = Show(27);
    Frame()->RegistersResponse(0x11CA, all.mid(0, 32));
    EXPECT_EQ(Text("LabelSTF_EpA_neg_peak"), QStringLiteral("6.0 kWh"));
    // On this page the values are filled by position too, but they carry no register and the
    // cursor stays the plain arrow.
    EXPECT_FALSE(Label("LabelSTF_EpA_neg_peak")->property("Tag").isValid());
    EXPECT_EQ(Label("LabelSTF_EpA_neg_peak")->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DornixZDisplayTest, RealTimeEnergyAndItsFrozenCopyFillOnlyTheirOwnPage)
{
    // Nine 32-bit values in tenths. The last is 0xFFFFFFFF to show that energies are unsigned: it
    // reads 429496729.5, not -0.1.
    QList<uint16_t> w = Words(18);
    Put(w, 0, ZPair(12345));
    Put(w, 16, ZPair(0xFFFFFFFF));
    Show(21);
    // The real-time block while the frozen page is shown: same size and layout, so the start
    // address alone keeps it out.
    Frame()->RegistersResponse(0x11B2, w);
    EXPECT_EQ(Text("LabelEp_pos_frz"), QString());
    Frame()->RegistersResponse(0x12EE, w);
    EXPECT_EQ(Text("LabelEp_pos_frz"), QStringLiteral("1234.5 kWh"));
    EXPECT_EQ(Text("LabelEs_frz"), QStringLiteral("429496729.5 kVAh"));
    EXPECT_EQ(Label("LabelEp_pos"), nullptr);

    Show(8);
    Frame()->RegistersResponse(0x11B2, w);
    EXPECT_EQ(Text("LabelEp_pos"), QStringLiteral("1234.5 kWh"));
    // The net reactive energy is the eighth value, at word 14: 0x11B2 + 0x0E is 0x11C0.
    EXPECT_EQ(Label("LabelEq_net")->property("Tag").toInt(), 0x11C0);
}

TEST_F(DornixZDisplayTest, EligibilityTimesRatiosAndRecordTimes)
{
    // Run times are floats in milliseconds: 86400000 is 24 hours and 3723000 is 1 h 2 min 3 s. A
    // float holds both exactly, so no rounding enters the expected texts.
    QList<uint16_t> times = Words(10);
    Put(times, 0, ZFloatWords(86400000.0f));
    Put(times, 4, ZFloatWords(3723000.0f));
    QList<uint16_t> ratios = Words(8);
    Put(ratios, 0, ZPair(1000000000));
    // 1000000000 stands for 100 %. One less must still read 99.9999999 %, which single precision
    // could not tell apart from 100.
    Put(ratios, 6, ZPair(999999999));

    Show(36);
    Frame()->RegistersResponse(0x3316, times);
    // The same words serve the day and the month block. One full day reads "24:00:00" in the first
    // and "1 Days 00:00:00" in the second, so the format depends on the label.
    Frame()->RegistersResponse(0x3320, times);
    Frame()->RegistersResponse(0x3356, ratios);
    EXPECT_EQ(Text("LabelDayVRunTime_frz"), QStringLiteral("24:00:00"));
    EXPECT_EQ(Text("LabelDayVbETime_frz"), QStringLiteral("01:02:03"));
    EXPECT_EQ(Text("LabelMonthVRunTime_frz"), QStringLiteral("1 Days 00:00:00"));
    EXPECT_EQ(Text("LabelSumVaERatio_frz"), QStringLiteral("100 %"));
    EXPECT_EQ(Text("LabelSumVERatio_frz"), QStringLiteral("99.9999999 %"));

    Show(33);
    Frame()->RegistersResponse(0x3384, ratios);
    Frame()->RegistersResponse(0x339A, Stamp(2026, 11, 30, 23, 59, 59));
    Frame()->RegistersResponse(0x3316, times);  // another page's block
    EXPECT_EQ(Text("LabelUltimoVERatio"), QStringLiteral("99.9999999 %"));
    EXPECT_EQ(Text("LabelUltimoVERecTime"), QStringLiteral("2026-11-30 23:59:59"));
    EXPECT_EQ(Text("LabelMonthVRunTime"), QString());
}

TEST_F(DornixZDisplayTest, MaxMinBlocksFillTheirRowsAndColumnsOfTheirPeriodsList)
{
    auto* page = Show<TFrameQZ_ListPage>(30);
    ASSERT_NE(page, nullptr);
    // The 25 rows come in two blocks of seven-word records, a value and its stamp: 13 records for
    // rows 0 to 12 and 12 for rows 13 to 24. In the second block, index 7 * 4 is therefore row 17.
    QList<uint16_t> first = Words(91);
    QList<uint16_t> rest = Words(84);
    for (int i = 0; i < 13; ++i)
        Put(first, 7 * i + 1, Stamp(2026, 5, 1 + i, 1, 2, 3));
    first[7 * 0] = 2200;
    // 64536 is -1000 as a signed word and must read "-1.000".
    first[7 * 12] = 64536;
    rest[0] = 5000;   // row 13 frequency
    rest[7 * 4] = 15; // row 17 unbalance V
    rest[7 * 6] = 250; // row 19 THD
    Frame()->RegistersResponse(0x4241, rest);
    EXPECT_EQ(Row(page->List, 13), QStringList({"50.00 Hz", "", "", ""})) << "no valid date shows nothing";
    EXPECT_EQ(Row(page->List, 17)[0], QStringLiteral("1.5 %"));
    EXPECT_EQ(Row(page->List, 19)[0], QStringLiteral("2.50 %"));
    EXPECT_EQ(Row(page->List, 0), QStringList({"", "", "", ""}));
    // 0x4241 filled the first value and time columns, and 0x4295 fills the second pair. Row 0
    // keeps its first two cells empty, as the matching block for rows 0 to 12 was not sent.
    Frame()->RegistersResponse(0x4295, first);
    EXPECT_EQ(Row(page->List, 0), QStringList({"", "", "220.0 V", "2026-05-01 01:02:03"}));
    EXPECT_EQ(Row(page->List, 12)[2], QStringLiteral("-1.000"));
    EXPECT_EQ(page->List->topLevelItem(0)->foreground(3).color(), QColor("blue"));

    // The prior period's blocks belong to the other page.
    rest[0] = 6000;
    // 6000 would turn the cell into "60.00 Hz" if the prior period's block were taken here. The
    // reverse is tried next, with the current period's block on page 31.
    Frame()->RegistersResponse(0x43A5, rest);
    EXPECT_EQ(Row(page->List, 13)[0], QStringLiteral("50.00 Hz"));
    auto* prior = Show<TFrameQZ_ListPage>(31);
    Frame()->RegistersResponse(0x4241, rest);
    EXPECT_EQ(Row(prior->List, 13)[0], QString());
    Frame()->RegistersResponse(0x4454, rest);
    EXPECT_EQ(Row(prior->List, 13)[2], QStringLiteral("60.00 Hz"));
}

TEST_F(DornixZDisplayTest, SOERecordsShowInputStatesInTheirColours)
{
    // Ten records of eight words: input states, stamp, milliseconds. States 5 has bits 0 and 2
    // set, so DI 1 and DI 3 are ON while DI 2 and DI 4 are OFF.
    QList<uint16_t> w = Words(80);
    w[0] = 5;
    Put(w, 1, Stamp(2026, 1, 1, 0, 0, 1));
    w[7] = 250;
    Show(0);
    Frame()->RegistersResponse(0x15E0, w);  // not shown: nothing to fill
    auto* page = Show<TFrameQZ_ListPage>(37);
    Frame()->RegistersResponse(0x15E0, w);
    EXPECT_EQ(Row(page->List, 0), QStringList({"2026-01-01 00:00:01", "250", "ON", "OFF", "ON", "OFF"}));
    // Tree columns 3 and 4 are DI 1 and DI 2, after the number, time and milliseconds: red for ON,
    // lime for OFF.
    EXPECT_EQ(page->List->topLevelItem(0)->foreground(3).color(), QColor("red"));
    EXPECT_EQ(page->List->topLevelItem(0)->foreground(4).color(), QColor("lime"));
    EXPECT_EQ(page->List->topLevelItem(0)->foreground(1).color(), QColor("blue"));
    // This block starts 0x50 registers after the first, so its record 0 is row 10. 8 sets bit 3
    // alone, which is DI 4.
    QList<uint16_t> later = Words(81);
    later[0] = 8;
    Frame()->RegistersResponse(0x1630, later);
    EXPECT_EQ(Row(page->List, 10).mid(2), QStringList({"OFF", "OFF", "OFF", "ON"}));
    EXPECT_EQ(Row(page->List, 9)[0], QString()) << "no valid date shows nothing";
}

TEST_F(DornixZDisplayTest, AListIsSavedByTheExtensionTypedOrElseByTheFilterChosen)
{
    QTemporaryDir dir;
    auto* page = Show<TFrameQZ_ListPage>(37);
    Frame()->RegistersResponse(0x15E0, Words(80, {{0, 1}}));
    // The answer has to be queued before the click, since the save asks for its file name while
    // the click is handled. The name has no extension here, so the chosen filter supplies ".csv".
    prompt.answerSaveFile(dir.filePath("soe"), QStringLiteral("CSV file (*.csv)"));
    page->ButtonSave->click();
    QFile csv(dir.filePath("soe.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    // Lines end in CR LF; splitting at LF leaves the CR on each. In the record's line the time is
    // empty because its stamp is all zeros.
    EXPECT_EQ(lines[0], QByteArray("No.,Time Stamp,ms,DI 1,DI 2,DI 3,DI 4\r"));
    EXPECT_EQ(lines[1], QByteArray("1,,0,ON,OFF,OFF,OFF\r"));
    // Here the typed extension disagrees with the filter and wins, in capitals too: the file keeps
    // its name and is separated by tabs.
    prompt.answerSaveFile(dir.filePath("SOE.TXT"), QStringLiteral("CSV file (*.csv)"));
    page->ButtonSave->click();
    QFile text(dir.filePath("SOE.TXT"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readLine().startsWith("No.\tTime Stamp\tms"));
}

TEST_F(DornixZDisplayTest, AlarmRecordsNameTheirChannelValueStatusAndLimit)
{
    auto* page = Show<TFrameQZ_ListPage>(38);
    QList<uint16_t> w = Words(80);
    // A record has ten words: status, channel, value, stamp, milliseconds. The high byte of the
    // status, 12, goes to the last column; in the low byte bit 0 means Out and bit 1 adds AND, so
    // 3 reads "AND Out".
    Put(w, 0, {uint16_t(12 << 8 | 3), 1, 2300});
    Put(w, 3, Stamp(2026, 2, 3, 4, 5, 6));
    w[9] = 123;
    // The channel decides how the value is written: 2300 on channel 1 is "230.0 V", while 76 on
    // channel 32 is the load type "L". Status 2 has just the AND bit and reads "AND In", in lime.
    Put(w, 10, {2, 32, 76});
    Put(w, 20, {0, 300, 5});
    Frame()->RegistersResponse(0x1540, w);
    EXPECT_EQ(Row(page->List, 0), QStringList({"2026-02-03 04:05:06", "123", "Volts AN", "230.0 V", "AND Out", "12"}));
    EXPECT_EQ(page->List->topLevelItem(0)->foreground(5).color(), QColor("red"));
    EXPECT_EQ(Row(page->List, 1).mid(2), QStringList({"Load Type", "L", "AND In", "0"}));
    EXPECT_EQ(page->List->topLevelItem(1)->foreground(5).color(), QColor("lime"));
    // A type no table names: no channel, the number recorded.
    EXPECT_EQ(Row(page->List, 2).mid(2), QStringList({"", "5", "In", "0"}));
    // Eight records fit in the first block, so record 0 of this one is row 8.
    Frame()->RegistersResponse(0x1590, Words(81, {{0, 1}}));
    EXPECT_EQ(Row(page->List, 8)[4], QStringLiteral("Out"));
}

TEST_F(DornixZDisplayTest, WaveformHeadersGiveTheReasonAndANewCaptureClearsTheData)
{
    auto* page = Show<TFrameQZ_ListPage>(39);
    ASSERT_NE(page, nullptr);
    QList<uint16_t> header = Stamp(2026, 4, 5, 6, 7, 8);
    // Word 7 holds two bits for each input: 0x0009 is 01 for DI 1 (OFF to ON) and 10 for DI 2 (ON
    // to OFF). In word 8 bit 2 stands for alarm ID 3, and the 1 in word 9 is the manual trigger.
    header += {7, 0x0009, 0x0004, 1};
    Frame()->RegistersResponse(0x1680, header);
    EXPECT_EQ(Row(page->List, 0)[2], QStringLiteral("Trigger by DI 1 from OFF to ON; Trigger by DI 2 from ON to OFF; "
                                                   "Trigger by Alarm ID 3; Manual trigger"));
    // Sets the Data column by hand, as if samples had been retrieved. The same header again must
    // keep the mark; a header differing in one word is a new capture, and the mark must go.
    page->List->topLevelItem(0)->setText(4, QStringLiteral("Yes"));
    Frame()->RegistersResponse(0x1680, header);
    EXPECT_EQ(page->List->topLevelItem(0)->text(4), QStringLiteral("Yes"));
    header[6] = 8;
    Frame()->RegistersResponse(0x1680, header);
    EXPECT_EQ(page->List->topLevelItem(0)->text(4), QString());

    QList<uint16_t> none = Stamp(2026, 4, 5, 6, 7, 8);
    none += {0, 0x0003, 0, 0, 0};  // DI 1 code 3 triggers nothing
    // This start address belongs to row 1. A record without a trigger still shows its time, with
    // the reason left empty.
    Frame()->RegistersResponse(0x1A4A, none);
    EXPECT_EQ(Row(page->List, 1)[0], QStringLiteral("2026-04-05 06:07:08"));
    EXPECT_EQ(Row(page->List, 1)[2], QString());
}

TEST_F(DornixZDisplayTest, ASettingsBlockRefreshesItsPageOnlyWhenThatPageIsShown)
{
    Show(44);
    // Arrives while page 44 is shown: the address goes into the form's settings at once, and page
    // 43 takes it from there when it opens.
    Reply(0x1000, ZGeneralBlock(42, 17, 0, 1000, 1000, 5));
    EXPECT_EQ(form->Settings.Text("Address"), QStringLiteral("17"));
    Show(43);
    EXPECT_EQ(Frame()->CurrentPage->findChild<QLineEdit*>("EditDevAddr")->text(), QStringLiteral("17"));
    // Stands for an edit not yet sent. A refresh that rewrote all fields would put 17 back and
    // lose it.
    Frame()->CurrentPage->findChild<QLineEdit*>("EditDevAddr")->setText(QStringLiteral("99"));
    // The same group's other block refreshes the page, but not what the user typed.
    Reply(0x101A, {1, 0, 1});
    EXPECT_EQ(Frame()->CurrentPage->findChild<QLineEdit*>("EditDevAddr")->text(), QStringLiteral("99"));
    // Another group's block is decoded into the settings although page 43 is shown. The page does
    // not gate the decoding, just the refresh.
    Reply(0x1009, Words(22, {{3, 5}}));  // another group's block
    EXPECT_EQ(form->Settings.Text("DOPulseWidth"), QStringLiteral("100"));
}

} // namespace
