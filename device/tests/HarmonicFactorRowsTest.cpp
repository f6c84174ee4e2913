/*
 * Checks the two row tables that tie a harmonic value's control name and caption to the word it is
 * read from. HarmonicFactorRows is sampled at chosen indices for voltage, current and current with
 * neutral, which also fixes how each value is scaled. HarmonicTotalRows is compared as a whole,
 * because there the order of the rows matters as much as their content.
 */
#include "device/HarmonicFactorRows.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Each phase's factors follow its 30 orders: 34 words a voltage phase, 33 a current phase.
TEST(HarmonicFactorRows, NameCaptionWordAndKindOfEveryFactor)
{
    // The index runs phase by phase through the factors, and the word adds the phase's block to
    // 30: voltage row 7 is phase 1, factor 3, so 34 + 30 + 3 = 67.
    const struct {
        bool voltages;
        bool neutral;
        int index;
        const char* name;
        const char* caption;
        int word;
        HarmonicFactorKind kind;
    } rows[] = {
        {true, false, 0, "LabelTHD_Va_odd", "Odd THD V A", 30, HarmonicFactorKind::Percent2},
        {true, false, 2, "LabelTHD_Va_crest", "Crest Factor V A", 32, HarmonicFactorKind::Thousandths},
        {true, false, 7, "LabelTHD_Vb_thff", "THFF V B", 67, HarmonicFactorKind::Percent2},
        {true, false, 11, "LabelTHD_Vc_thff", "THFF V C", 101, HarmonicFactorKind::Percent2},
        {false, false, 2, "LabelTHD_Ia_K", "K Factor I A", 32, HarmonicFactorKind::Tenths},
        {false, false, 4, "LabelTHD_Ib_even", "Even THD I B", 64, HarmonicFactorKind::Percent2},
        {false, false, 8, "LabelTHD_Ic_K", "K Factor I C", 98, HarmonicFactorKind::Tenths},
        {false, true, 9, "LabelTHD_I4_odd", "Odd THD I N", 129, HarmonicFactorKind::Percent2},
    };
    // Three phases of four voltage factors, three phases of three current factors; the neutral
    // adds a fourth group of three.
    EXPECT_EQ(HarmonicFactorRows(true).size(), 12);
    EXPECT_EQ(HarmonicFactorRows(false).size(), 9);
    EXPECT_EQ(HarmonicFactorRows(false, true).size(), 12);
    for (const auto& row : rows) {
        const HarmonicFactorRow& r = HarmonicFactorRows(row.voltages, row.neutral).at(row.index);
        EXPECT_STREQ(r.name, row.name);
        EXPECT_STREQ(r.caption, row.caption);
        EXPECT_EQ(r.word, row.word) << row.name;
        EXPECT_EQ(r.kind, row.kind) << row.name;
    }
}

// The totals stand voltage beside current, phase by phase, then the averages.
TEST(HarmonicFactorRows, TotalsPairEachVoltageWithItsCurrent)
{
    QStringList names;
    QList<int> words;
    for (const HarmonicFactorRow& r : HarmonicTotalRows()) {
        names << QLatin1String(r.name);
        words << r.word;
    }
    EXPECT_EQ(names, QStringList({"LabelTHD_Va", "LabelTHD_Ia", "LabelTHD_Vb", "LabelTHD_Ib", "LabelTHD_Vc",
                                  "LabelTHD_Ic", "LabelTHD_Vavg", "LabelTHD_Iavg"}));
    // Voltages fill words 0 to 3 and currents 4 to 7, so each pair lies four words apart.
    EXPECT_EQ(words, QList<int>({0, 4, 1, 5, 2, 6, 3, 7}));
    EXPECT_STREQ(HarmonicTotalRows()[6].caption, "THD Volts Average");
}
