#include "device/HarmonicChart.h"

#include "tests/support/PinnedLocale.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QValueAxis>

#include <gtest/gtest.h>

// Zero bars carry no mark in every locale: a comma locale writes zero as "0,0", which must not
// show over the empty orders of a chart.
TEST(HarmonicChart, MarksFollowTheRegionAndLeaveZeroBarsBare)
{
    struct Case {
        QLocale locale;
        double value;
        const char* mark;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 0.0, ""},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0.04, ""},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0.05, "0.1"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 12.34, "12.3"},
        {QLocale(QLocale::German, QLocale::Germany), 0.0, ""},
        {QLocale(QLocale::German, QLocale::Germany), 0.04, ""},
        {QLocale(QLocale::German, QLocale::Germany), 2.5, "2,5"},
    };
    for (const Case& c : cases) {
        const PinnedLocale pinned(c.locale);
        EXPECT_EQ(SpectrumMarkText(c.value), QLatin1String(c.mark)) << c.locale.name().toStdString() << ' ' << c.value;
    }
}

// A block shorter than the chart asks for fills what it holds; the orders below the first are
// zeros without marks, and every copy of the chart works on the same bars.
TEST(HarmonicChart, FillsFromTheFirstOrderAndMarksOnlyTheBars)
{
    const PinnedLocale pinned;
    QChartView view(new QChart);
    const HarmonicChartLook look(QStringLiteral("Harmonic Spectrum"), QStringLiteral("SeriesTHD_Va"), 32, 63);
    const HarmonicChart chart = MakeHarmonicChart(&view, look);
    ASSERT_EQ(chart.marks.size(), 64);
    EXPECT_EQ(chart.bars->count(), 0);
    const QList<uint16_t> words = {0, 0, 250, 0, 1234};
    FillSpectrum(chart, words, 2, 32);
    const HarmonicChart copy = chart;
    ASSERT_EQ(copy.bars->count(), 35);
    EXPECT_EQ(copy.bars->at(31), 0.0);
    EXPECT_EQ(copy.bars->at(32), 2.5);
    EXPECT_EQ(copy.bars->at(34), 12.34);
    EXPECT_EQ(copy.marks[32]->text(), QStringLiteral("2.5"));
    EXPECT_EQ(copy.marks[33]->text(), QString());
    EXPECT_EQ(copy.marks[34]->text(), QStringLiteral("12.3"));
    EXPECT_EQ(copy.marks[35]->text(), QString());

    ZoomSpectrum(copy, true);
    EXPECT_EQ(chart.axisY->max(), 15.0);
    ZoomSpectrum(chart, false);
    ZoomSpectrum(chart, false);
    EXPECT_EQ(copy.axisY->max(), 5.0);
}
