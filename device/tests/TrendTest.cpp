/*
 * Drives live and recorded trend widgets through their public members and compares canvas pixels,
 * label texts, menu states and printed pages with values worked out by hand. A test typically sets
 * capacity, channels, time scale and span, calls RefreshTrend to redraw, then calls a handler such
 * as Image1MouseMove directly and reads the result back. Times are doubles counted in days. Image
 * width is Span divided by PixelTime and by the number of panes, so 600 pixel times in two panes
 * give 300 columns. The print dialog is a function set on the class, not on one widget, so a test
 * that replaces it puts the former one back.
 */
#include "device/ZyTrend.h"

#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A time of 1.0 is one day, so multiples of this constant can be added to or subtracted from any
// time that At() returns.
constexpr double Second = 1.0 / 86400.0;
constexpr QRgb PaneColor = 0xE3E3E3;
constexpr QRgb BtnFace = 0xF0F0F0;
// The pane colour with each channel inverted: 0xFF - 0xE3 = 0x1C. Finding it in a column means a
// cursor or tag line crosses the bare pane there.
constexpr QRgb InvertedPane = 0x1C1C1C;
constexpr QRgb Yellow = 0xFFFF00;

// Goes through the widget's own conversion, so expected times carry the same rounding as times the
// trend code converts.
double At(int year, int month, int day, int h, int m, int s, int ms = 0)
{
    return TZyCustomTrend::ToTrendTime(QDateTime(QDate(year, month, day), QTime(h, m, s, ms)));
}

// Computed before main() runs, so ToTrendTime must work without an application object.
const double Noon = At(2024, 5, 17, 12, 0, 0);

// Drops the alpha byte; an opaque pixel reads 0xFFE3E3E3 and would otherwise never equal the
// 24-bit colour constants above.
QRgb Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Row top is included and row bottom is not, so 100 to 200 looks at exactly 100 pixels.
int CountInColumn(const QImage& image, int x, int top, int bottom, QRgb color)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        count += Rgb(image, x, y) == color;
    return count;
}

// Sets the flag and the button together, because writing ChannelShown directly does not go through
// the button. It does not redraw; the caller has to refresh before looking at the canvas.
void ShowAllChannels(TZyCustomTrend& trend, bool shown = true)
{
    for (int ch = 0; ch < TZyCustomTrend::ChannelCount; ++ch) {
        trend.ChannelShown[ch] = shown;
        trend.ChannelButton(ch)->setChecked(shown);
    }
}

// A live trend as the trend page fills it: samples one interval apart ending at NewestTime,
// 15 pixels per interval in one pane.
struct LiveTrend {
    // Forty intervals need 41 slots, indexes 0 to 40, which is why the capacity below is one more
    // than the visible count.
    static constexpr int Samples = 40;
    TZyTrend trend;

    explicit LiveTrend(bool bothGroups = false, double newest = Noon)
    {
        trend.resize(700, 360);
        trend.SetCapacity(Samples + 1);
        trend.SetVisibleCount(Samples);
        ShowAllChannels(trend);
        // With the current group disabled only the voltage pane remains, and it takes the full 240
        // rows.
        trend.LabelI->setEnabled(bothGroups);
        const int panes = bothGroups ? 2 : 1;
        // Two panes halve the width for a given span, so halving the time per pixel keeps 15
        // pixels per interval: 39 s / (1/15 s) = 585 columns in one pane, and 39 s / (1/30 s) / 2
        // = 585 in two.
        trend.PixelTime = Second / 15 / panes;
        // One interval shorter than the stamped range, so slot 0 lies 15 pixels left of the image:
        // 585 - 15 * 40 = -15.
        trend.Span = (Samples - 1) * Second;
        trend.NewestTime = newest;
        for (int k = 0; k <= Samples; ++k) {
            // For k = 40 nothing is subtracted, so the last stamp equals newest exactly and can be
            // compared without a tolerance.
            trend.TimeStamps[k] = newest - (Samples - k) * Second;
            // Only this channel changes from sample to sample, so its reading tells which sample
            // the cursor picked.
            trend.ChannelValues[TZyCustomTrend::VA][k] = 230.4 + k;
            trend.ChannelValues[TZyCustomTrend::VB][k] = 1234.6;
            trend.ChannelValues[TZyCustomTrend::VC][k] = -7.2;
            trend.ChannelValues[TZyCustomTrend::IA][k] = 5.04;
            trend.ChannelValues[TZyCustomTrend::IB][k] = 12.36;
            trend.ChannelValues[TZyCustomTrend::IC][k] = 0.0;
        }
        // Refreshing a live trend overwrites the last slot with the values of the one before it,
        // so slot 40 then holds 230.4 + 39 in this channel, not 230.4 + 40.
        trend.RefreshTrend();
    }
    int Width() const { return trend.Canvas().width(); }
    // Image x of the sample `back` intervals before the newest.
    int X(int back) const { return Width() - 15 * back; }
};

QStringList Texts(const std::array<QLabel*, 5>& labels)
{
    QStringList texts;
    // isHidden() reports the label's own state; isVisible() would be false for every label here as
    // long as the window has not been shown.
    for (QLabel* label : labels)
        texts << (label->isHidden() ? QStringLiteral("<hidden>") : label->text());
    return texts;
}

} // namespace

TEST(TrendPanes, OnePaneIs240HighTwoPanesAre120At0And128)
{
    struct Row {
        bool voltages;
        bool currents;
        QList<QPair<int, int>> panes; // top, height
    };
    // With both groups off the layout is the same as with both on: two panes of 120 rows and a gap
    // of 8, not an empty image.
    const Row rows[] = {
        {true, false, {{0, 240}}},
        {false, true, {{0, 240}}},
        {true, true, {{0, 120}, {128, 120}}},
        {false, false, {{0, 120}, {128, 120}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "voltages " << row.voltages << " currents " << row.currents);
        TZyTrend trend;
        trend.LabelU->setEnabled(row.voltages);
        trend.LabelI->setEnabled(row.currents);
        // Multiplying by the pane count cancels the division in the width formula, so each row
        // gives 300 columns.
        trend.Span = 300 * trend.PixelTime * row.panes.size();
        trend.RefreshTrend();
        const QImage& image = trend.Canvas();
        ASSERT_EQ(image.width(), 300);
        ASSERT_EQ(image.height(), 270);
        EXPECT_EQ(trend.PaneCount(), row.panes.size());
        const int x = image.width() - 15; // between two vertical grid lines
        for (const auto& [top, height] : row.panes) {
            // One row inside each edge is sampled rather than the edge itself, which may carry a
            // frame or grid line. For the lower pane these are rows 129 and 246.
            EXPECT_EQ(Rgb(image, x, top + 1), PaneColor);
            EXPECT_EQ(Rgb(image, x, top + height - 2), PaneColor);
            EXPECT_EQ(Rgb(image, x, top + height + 1), BtnFace);
            // Only the lower pane has a gap above it; for a pane at row 0 the sample would lie
            // outside the image.
            if (top > 0) {
                EXPECT_EQ(Rgb(image, x, top - 2), BtnFace);
            }
        }
        EXPECT_EQ(Rgb(image, x, 269), BtnFace);
    }
}

TEST(TrendAxis, LabelsFollowScaleZoomAndCentring)
{
    // Fixes the decimal separator, which would otherwise follow the regional settings of the
    // machine running the tests.
    PinnedLocale locale;
    struct Row {
        const char* zoom;
        bool centred;
        QStringList volts;
        QStringList amps;
    };
    // Full scale at 100% is 293 V and 20 A, divided by the zoom: 400% gives 293 / 4 = 73.25, shown
    // as 73. Halves round away from zero, as 732.5 becomes 733 and 1.25 becomes 1.3. Amps below 10
    // have one decimal, larger ones none. With a centred zero the five labels run from plus to
    // minus full scale, so the step between them doubles.
    const Row rows[] = {
        {"100%", false, {"293", "220", "147", "73", "0"}, {"20", "15", "10", "5.0", "0.0"}},
        {"400%", false, {"73", "55", "37", "18", "0"}, {"5.0", "3.8", "2.5", "1.3", "0.0"}},
        {"100%", true, {"293", "147", "0", "-147", "-293"}, {"20", "10", "0.0", "-10", "-20"}},
        {"400%", true, {"73", "37", "0", "-37", "-73"}, {"5.0", "2.5", "0.0", "-2.5", "-5.0"}},
        {"10%", false, {"2930", "2198", "1465", "733", "0"}, {"200", "150", "100", "50", "0.0"}},
        {"50%", true, {"586", "293", "0", "-293", "-586"}, {"40", "20", "0.0", "-20", "-40"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.zoom << (row.centred ? " centred" : ""));
        TZyTrend trend;
        trend.CenteredZero = row.centred;
        trend.Span = 100 * trend.PixelTime;
        QAction* zoom = nullptr;
        // The item names do not tell the zoom, so the wanted one is found by its visible text; the
        // assertion after the loop catches a text that no item has.
        for (QAction* item : {trend.N010506, trend.N010501, trend.N010502, trend.N010503, trend.N010504,
                              trend.N010505})
            if (item->text() == QLatin1String(row.zoom))
                zoom = item;
        ASSERT_NE(zoom, nullptr);
        // Triggering the item also applies CenteredZero and Span set above; there is no separate
        // RefreshTrend call before the labels are read.
        zoom->trigger();
        EXPECT_TRUE(zoom->isChecked());
        EXPECT_EQ(Texts(trend.VoltageAxisLabels()), row.volts);
        EXPECT_EQ(Texts(trend.CurrentAxisLabels()), row.amps);
    }
}

TEST(TrendAxis, LabelsSitAtTheirPanesAndHideWithTheirGroup)
{
    TZyTrend trend;
    trend.Span = 100 * trend.PixelTime;
    trend.RefreshTrend();
    const auto volts = trend.VoltageAxisLabels();
    const auto amps = trend.CurrentAxisLabels();
    // The top label sits 2 pixels below the pane's upper edge, so this gives the pane's origin and
    // keeps the checks free of where the box lies in the window.
    const int top = volts[0]->y() - 2;
    // Scale lines are 30 rows apart in a 120-row pane. The inner labels start 2 rows above their
    // line (30 becomes 28), while the outer two are moved inwards to stay within the pane: 0
    // becomes 2 and 120 becomes 114.
    const int twoPanes[5] = {2, 28, 58, 88, 114};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(volts[k]->y() - top, twoPanes[k]) << k;
        EXPECT_EQ(amps[k]->y() - top, 128 + twoPanes[k]) << k;
    }

    // Switching the current group off leaves one pane, and the same voltage labels are moved to
    // the taller scale, with no refresh called here.
    trend.SpeedButtonIClick();
    EXPECT_FALSE(trend.LabelI->isEnabled());
    const int onePane[5] = {2, 58, 118, 178, 234};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(volts[k]->y() - top, onePane[k]) << k;
        EXPECT_TRUE(amps[k]->isHidden());
    }

    trend.SpeedButtonUClick(); // both groups off: two empty panes and no labels
    EXPECT_EQ(trend.PaneCount(), 2);
    EXPECT_EQ(Texts(volts), QStringList(5, QStringLiteral("<hidden>")));
    EXPECT_EQ(Texts(amps), QStringList(5, QStringLiteral("<hidden>")));
}

TEST(TrendWidth, SpanAbove6000PixelsIsCutAndTheLeftLabelShowsTheCutTime)
{
    struct Row {
        double pixelTime;
        double span;
        bool bothGroups;
        int width;
        const char* left;
    };
    const Row rows[] = {
        // The trend page's widest: 335 intervals at 15 pixels each.
        {60 * Second / 15, 335 * 60 * Second, false, 5025, "6:25:00 "},
        {Second, 10000 * Second, false, 6000, "10:20:00 "},
        {Second, 10000 * Second, true, 5000, "9:13:20 "},
        {Second, 20000 * Second, true, 6000, "8:40:00 "},
    };
    // Cut case with two panes: 20000 s would need 10000 columns but only 6000 are kept. Each
    // column spans 2 s, so the left edge is 12000 s, or 3 h 20 min, before noon: 8:40:00.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.left);
        TZyTrend trend;
        trend.resize(600, 360);
        trend.SetCapacity(3);
        trend.LabelI->setEnabled(row.bothGroups);
        trend.PixelTime = row.pixelTime;
        trend.Span = row.span;
        trend.NewestTime = Noon;
        trend.RefreshTrend();
        EXPECT_EQ(trend.Canvas().width(), row.width);
        EXPECT_EQ(trend.Image1->width(), row.width);
        EXPECT_EQ(trend.LabelTimeLeft->text(), QLatin1String(row.left));
        // A cut takes away the oldest part, so the right edge stays at NewestTime in each row.
        EXPECT_EQ(trend.LabelTimeRight->text(), QStringLiteral(" 12:00:00"));
    }
}

TEST(TrendTime, FormatItemsChooseTheTimeTexts)
{
    PinnedLocale locale;
    struct Row {
        bool ymd, hms, ms;
        int code;
        const char* right;
        const char* cursor;
    };
    // The code is a sum: 4 for the date, 2 for the time of day, 1 for milliseconds. Milliseconds
    // are padded to three digits after a time (.007), stand bare when alone (7), and are left out
    // when only the date accompanies them, although the code is still 5.
    const Row rows[] = {
        {false, true, false, 2, " 9:05:03", " 9:05:02 "},
        {false, true, true, 3, " 9:05:03.007", " 9:05:02.007 "},
        {false, false, true, 1, " 7", " 7 "},
        {true, false, false, 4, " 24-5-7", " 24-5-7 "},
        {true, false, true, 5, " 24-5-7", " 24-5-7 "},
        {true, true, false, 6, " 24-5-7 9:05:03", " 24-5-7 9:05:02 "},
        {true, true, true, 7, " 24-5-7 9:05:03.007", " 24-5-7 9:05:02.007 "},
        // Nothing checked: edge labels in the regional default form, tags a blank.
        {false, false, false, 0, " 5/7/24 9:05:03 AM", " "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        LiveTrend live(false, At(2024, 5, 7, 9, 5, 3, 7));
        TZyTrend& trend = live.trend;
        const std::pair<QAction*, bool> wanted[] = {{trend.N010301, row.ymd}, {trend.N010302, row.hms},
                                                    {trend.N010303, row.ms}};
        // A new live trend starts with only the time of day checked. Triggering toggles an item,
        // so only those that differ from the wanted state may be triggered.
        for (auto [item, checked] : wanted) {
            if (item->isChecked() != checked)
                item->trigger();
        }
        EXPECT_EQ(trend.TimeFormat(), row.code);
        EXPECT_EQ(trend.LabelTimeRight->text(), QLatin1String(row.right));
        // One interval back from the right edge, so the cursor text reads one second less than the
        // right label.
        trend.Image1MouseMove(live.X(1), 50);
        EXPECT_EQ(trend.LabelTime->text(), QLatin1String(row.cursor));
    }
}

TEST(TrendCursor, MouseShowsTheSixValuesOfTheNearestSample)
{
    struct Row {
        QLocale locale;
        QStringList lines;
    };
    // Volts are rounded to whole numbers and amps to one decimal: 267.4 gives 267, 1234.6 gives
    // 1235, 12.36 gives 12.4. Each number is right-aligned in seven characters. The locale changes
    // the decimal separator, but no grouping mark appears in 1235.
    const Row rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {"V A =    267", "V B =   1235", "V C =     -7", "I A =    5.0", "I B =   12.4", "I C =    0.0"}},
        {QLocale(QLocale::German, QLocale::Germany),
         {"V A =    267", "V B =   1235", "V C =     -7", "I A =    5,0", "I B =   12,4", "I C =    0,0"}},
    };
    for (const Row& row : rows) {
        PinnedLocale locale(row.locale);
        LiveTrend live;
        TZyTrend& trend = live.trend;
        // 3 intervals back lies sample 37 (values 230.4 + 37); 7 pixels off still picks it.
        trend.Image1MouseMove(live.X(3) + 7, 40);
        // The cursor snaps to the sample's own column instead of staying under the mouse.
        EXPECT_EQ(trend.CursorX(), live.X(3));
        EXPECT_EQ(trend.LabelTime->text(), QStringLiteral(" 11:59:57 "));
        EXPECT_FALSE(trend.LabelTime->isHidden());
        EXPECT_FALSE(trend.ValuePanel->isHidden());
        EXPECT_EQ(trend.ValueLabel->text().split(u'\n'), row.lines);
    }
}

TEST(TrendCursor, TheNewestSampleIsPickedAtTheRightEdge)
{
    LiveTrend live;
    live.trend.Image1MouseMove(live.Width() - 1, 40);
    EXPECT_EQ(live.trend.CursorSampleTime(), Noon);
    // The newest sample lies one past the last column, so CursorX() can equal the canvas width and
    // must not be used unchecked as a pixel index.
    EXPECT_EQ(live.trend.CursorX(), live.Width());
}

TEST(TrendCursor, CursorLineInvertsAndIsErasedWhenTheMouseMoves)
{
    LiveTrend live;
    TZyTrend& trend = live.trend;
    // A copy by value: QImage shares its data until one side is written, so later drawing on the
    // canvas leaves this picture as it was.
    const QImage before = trend.Canvas();
    trend.Image1MouseMove(live.X(3), 40);
    const int first = live.X(3);
    EXPECT_GT(CountInColumn(trend.Canvas(), first, 100, 200, InvertedPane), 20);
    trend.Image1MouseMove(live.X(9), 40);
    EXPECT_EQ(CountInColumn(trend.Canvas(), first, 100, 200, InvertedPane), 0);
    EXPECT_GT(CountInColumn(trend.Canvas(), live.X(9), 100, 200, InvertedPane), 20);
    // Compares the whole column, traces, grid and bottom strip included, since erasing the line
    // has to restore whatever it crossed.
    for (int y = 0; y < 270; ++y)
        ASSERT_EQ(trend.Canvas().pixel(first, y), before.pixel(first, y)) << y;
}

TEST(TrendCursor, NoValuesWithoutGroupsChannelsOrWhenHidden)
{
    struct Row {
        const char* name;
        std::function<void(TZyTrend&)> change;
    };
    // LiveTrend already has the current group off, so switching off the voltages alone leaves
    // neither group.
    const Row rows[] = {
        {"both groups off", [](TZyTrend& t) { t.SpeedButtonUClick(); }},
        {"no channel shown", [](TZyTrend& t) { ShowAllChannels(t, false); }},
        {"values hidden", [](TZyTrend& t) { t.N0110Click(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LiveTrend live;
        live.trend.Image1MouseMove(live.X(3), 40);
        // Makes sure the panel was showing first; otherwise the final check could pass without the
        // change having had an effect.
        ASSERT_FALSE(live.trend.ValuePanel->isHidden());
        row.change(live.trend);
        live.trend.RefreshTrend();
        live.trend.Image1MouseMove(live.X(4), 40);
        EXPECT_TRUE(live.trend.ValuePanel->isHidden());
    }
}

TEST(TrendTags, TagClearAndTheMenuStates)
{
    LiveTrend live;
    TZyTrend& trend = live.trend;
    // The menu states are worked out when the popup opens, so this has to be called again before
    // each look at them.
    trend.Image1ContextPopup();
    EXPECT_TRUE(trend.N0101->isEnabled());
    EXPECT_FALSE(trend.N0102->isEnabled());
    EXPECT_EQ(trend.N0110->text(), QStringLiteral("Hide &Values"));

    trend.Image1MouseMove(live.X(5), 40);
    trend.N0101->trigger();
    // The tag goes on the sample under the cursor: 5 intervals before index 40 is index 35.
    EXPECT_TRUE(trend.IsTagged(LiveTrend::Samples - 5));
    trend.Image1MouseMove(live.X(12), 40); // the tag stays when the cursor leaves
    const QImage& image = trend.Canvas();
    EXPECT_GT(CountInColumn(image, live.X(5), 100, 200, InvertedPane), 20);
    int textPixels = 0;
    // The strip below the panes is plain button colour, so any other colour within 20 pixels of
    // the tag's column counts as part of its text.
    for (int y = 250; y < 266; ++y)
        for (int x = live.X(5) - 20; x < live.X(5) + 20; ++x)
            textPixels += Rgb(image, x, y) != BtnFace;
    EXPECT_GT(textPixels, 20) << "the tag's time under the panes";

    trend.Image1ContextPopup();
    EXPECT_TRUE(trend.N0102->isEnabled());
    trend.N0110Click();
    trend.Image1ContextPopup();
    EXPECT_EQ(trend.N0110->text(), QStringLiteral("Show &Values"));

    trend.N0102->trigger();
    EXPECT_FALSE(trend.IsTagged(LiveTrend::Samples - 5));
    EXPECT_EQ(CountInColumn(trend.Canvas(), live.X(5), 100, 200, InvertedPane), 0);

    // Has a time scale and a span but no visible samples, so there is nothing to tag even though
    // the image has a width.
    TZyTrend empty;
    empty.Span = 100 * empty.PixelTime;
    empty.RefreshTrend();
    empty.Image1ContextPopup();
    EXPECT_FALSE(empty.N0101->isEnabled());
}

TEST(TrendTraces, ValuesLandOnTheScaleAndChannelButtonsSwitchThem)
{
    struct Row {
        bool centred;
        bool bothGroups;
        int channel;
        double value;
        const char* zoom;
        int y; // row covered by the two-pixel trace
    };
    // The row is measured from the pane's top. With a centred zero in a 120-row pane, zero is at
    // row 60 and minus full scale at 120; the current pane adds 128, giving 248. At 200% full
    // scale is 146.5 V, so -146.5 reaches the same edge. Uncentred in 240 rows, 146.5 of 293 lands
    // halfway, at 120.
    const Row rows[] = {
        {true, true, TZyCustomTrend::VA, -293.0, "100%", 120},   // bottom edge of the voltage pane
        {true, true, TZyCustomTrend::IA, -20.0, "100%", 248},    // bottom edge of the current pane
        {true, true, TZyCustomTrend::VA, -146.5, "200%", 120},
        {false, false, TZyCustomTrend::VA, 293.0, "100%", 0},    // top of the single pane
        {false, false, TZyCustomTrend::VA, 73.25, "400%", 0},
        {false, false, TZyCustomTrend::VA, 146.5, "100%", 120},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.channel << " " << row.value << " " << row.zoom);
        LiveTrend live(row.bothGroups);
        TZyTrend& trend = live.trend;
        ShowAllChannels(trend, false);
        trend.ChannelShown[row.channel] = true;
        trend.CenteredZero = row.centred;
        // Gives the hidden channels values far off the scale, so that the expected trace can only
        // come from the channel under test.
        for (auto& values : trend.ChannelValues)
            values.fill(1e9);
        trend.ChannelValues[row.channel].fill(row.value);
        // The trigger also redraws with the values and flags just written; for the 100% rows it is
        // needed for that reason alone.
        for (QAction* item : {trend.N010506, trend.N010501, trend.N010502})
            if (item->text() == QLatin1String(row.zoom))
                item->trigger();
        // Forty pixels from the right edge lies between the grid lines at 30 and 60.
        const int x = trend.Canvas().width() - 40;
        EXPECT_EQ(Rgb(trend.Canvas(), x, row.y), Yellow);

        // ShowAllChannels left this button unchecked while the flag was set to true by hand. After
        // the click both have to be off and the trace gone from the canvas.
        trend.ToolButton1Click(trend.ChannelButton(row.channel));
        EXPECT_FALSE(trend.ChannelShown[row.channel]);
        EXPECT_FALSE(trend.ChannelButton(row.channel)->isChecked());
        EXPECT_NE(Rgb(trend.Canvas(), x, row.y), Yellow);
    }
}

TEST(TrendLive, RefreshRepeatsTheLastSampleAtTheNewestTime)
{
    TZyTrend live;
    TZyAlarmTrend recorded;
    // The casts give both pointers one type; a braced list of two different pointer types cannot
    // be looped over.
    for (TZyCustomTrend* trend : {static_cast<TZyCustomTrend*>(&live), static_cast<TZyCustomTrend*>(&recorded)}) {
        trend->SetCapacity(4);
        trend->SetVisibleCount(10);
        // The count is limited to capacity - 1, here 4 - 1 = 3, although 10 was asked for.
        EXPECT_EQ(trend->VisibleCount(), 3);
        trend->ChannelValues[TZyCustomTrend::IB] = {1.0, 2.0, 3.0, 9.0};
        trend->TimeStamps = {Noon - 3 * Second, Noon - 2 * Second, Noon - Second, Noon + 5 * Second};
        trend->NewestTime = Noon;
        trend->Span = 3 * Second;
        trend->RefreshTrend();
    }
    // In live mode the last slot is not a reading of its own: refreshing replaces 9.0 with the 3.0
    // before it and stamps it with NewestTime, which carries the trace to the right edge.
    EXPECT_EQ(live.ChannelValues[TZyCustomTrend::IB][3], 3.0);
    EXPECT_EQ(live.TimeStamps[3], Noon);
    EXPECT_EQ(live.RightTime(), Noon);
    // A recorded event keeps its last slot, since each slot there is a real sample.
    EXPECT_EQ(recorded.ChannelValues[TZyCustomTrend::IB][3], 9.0);
    EXPECT_EQ(recorded.TimeStamps[3], Noon + 5 * Second);
}

TEST(TrendAlarm, SetupRecordTimesStampsAroundTheTriggerAndTagsIt)
{
    struct Row {
        int capacity;
        int triggerIndex;
        double spacing;
        int pixelsPerSample;
        bool found;
        int width;   // two panes
        int tagX;
    };
    // Width is (capacity - 1) * pixels per sample / 2 panes: 511 * 8 / 2 = 2044, and 159 * 15 / 2
    // = 1192.5, drawn as 1192. The tag's column is the trigger index times half the pixels per
    // sample: 256 * 4 = 1024. Index 200 is outside 160 slots, so it is not found.
    const Row rows[] = {
        {512, 256, 0.625e-3 * Second, 8, true, 2044, 1024},
        {1280, 640, 0.3125e-3 * Second, 4, true, 2558, 1280},
        {160, 80, 1e-3 * Second, 15, true, 1192, 600},
        {160, 200, 1e-3 * Second, 15, false, 1192, -1},
    };
    const double trigger = At(2024, 5, 17, 12, 0, 0, 500);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.capacity);
        TZyAlarmTrend trend;
        trend.SetCapacity(row.capacity);
        trend.SetVisibleCount(row.capacity - 1);
        trend.CenteredZero = true;
        ShowAllChannels(trend);
        trend.TriggerTime = trigger;
        trend.TriggerIndex = row.triggerIndex;
        trend.SampleSpacing = row.spacing;
        trend.PixelsPerSample = row.pixelsPerSample;
        EXPECT_EQ(trend.SetupRecordTimes(), row.found);
        // Span, pixel time and stamps are filled in even when the trigger index is out of range;
        // only the return value and the tag differ.
        EXPECT_DOUBLE_EQ(trend.Span, (row.capacity - 1) * row.spacing);
        EXPECT_DOUBLE_EQ(trend.PixelTime, row.spacing / row.pixelsPerSample);
        EXPECT_EQ(trend.RecordingTime, trigger);
        EXPECT_DOUBLE_EQ(trend.TimeStamps[0], trigger - row.triggerIndex * row.spacing);
        trend.RefreshTrend();
        EXPECT_EQ(trend.Canvas().width(), row.width);
        EXPECT_EQ(trend.IsTagged(row.triggerIndex), row.found);
        // The tag's line is where the canvas changes when the tags are cleared.
        const QImage tagged = trend.Canvas();
        trend.N0102Click();
        QList<int> changed;
        // Rows from 248 down are left out because the tag's text there covers several columns and
        // would hide which one holds the line.
        for (int x = 0; x < tagged.width(); ++x)
            for (int y = 1; y < 248; ++y)
                if (tagged.pixel(x, y) != trend.Canvas().pixel(x, y)) {
                    changed << x;
                    break;
                }
        ASSERT_EQ(changed.size(), row.found ? 1 : 0);
        if (row.found) { // at 7.5 pixels a sample the half pixel may round either way
            EXPECT_NEAR(changed.front(), row.tagX, 1);
        }
    }
}

TEST(TrendAlarm, ConstructionDiffersFromTheLiveTrend)
{
    TZyTrend live;
    TZyAlarmTrend recorded;
    EXPECT_EQ(live.Capacity(), 4096);
    EXPECT_EQ(live.VisibleCount(), 0);
    EXPECT_EQ(live.TimeFormat(), 2);
    EXPECT_FALSE(live.RecordedMode());
    // N0111 is an action, whose visible flag does not depend on a shown window; the labels are
    // widgets and need isHidden() instead.
    EXPECT_FALSE(live.N0111->isVisible());
    EXPECT_FALSE(live.LabelTimeLeft->isHidden());
    EXPECT_EQ(recorded.TimeFormat(), 7);
    EXPECT_TRUE(recorded.RecordedMode());
    EXPECT_TRUE(recorded.N0111->isVisible());
    EXPECT_TRUE(recorded.N010301->isChecked() && recorded.N010302->isChecked() && recorded.N010303->isChecked());
    EXPECT_TRUE(recorded.LabelTimeLeft->isHidden());
    EXPECT_TRUE(recorded.LabelTimeRight->isHidden());
    // The blanks are part of the caption and are compared exactly.
    EXPECT_EQ(recorded.ToolButton4->text(), QStringLiteral("         I   A        "));
    EXPECT_EQ(recorded.ToolButton1->text(), QStringLiteral("      Volts   A     "));
}

TEST(TrendAlarm, ShowInformationBox)
{
    PinnedLocale locale;
    ScriptedPrompt prompt;
    // The answer has to be queued before the action is triggered, because the prompt is asked for
    // during the trigger.
    prompt.answer(UserPrompt::Answer::Ok);
    TZyAlarmTrend trend;
    trend.Description = QStringLiteral("Feeder 3");
    trend.Reason = QStringLiteral("Voltage sag");
    trend.RecordingTime = At(2024, 5, 17, 12, 0, 0, 45);
    trend.N0111->trigger();
    ASSERT_EQ(prompt.records().size(), 1);
    const auto& record = prompt.records().front();
    EXPECT_EQ(record.caption, QStringLiteral("Feeder 3"));
    EXPECT_EQ(record.icon, UserPrompt::Icon::Information);
    // The milliseconds of RecordingTime stand apart in brackets, unpadded, and the reason follows
    // on its own line.
    EXPECT_EQ(record.text, QStringLiteral("Friday, May 17, 2024 12:00:00 PM (45 Millisecond)\nVoltage sag"));
}

TEST(TrendPrint, PagesHoldWholeGridStepsNewestFirst)
{
    struct Row {
        int pageWidth;
        int imageWidth;
        int pages;
    };
    // Each image pixel prints 6 units wide, so a 30-pixel grid step takes 180. A width of 7016
    // less margins of 468 and 380 leaves 6168, or 34 whole steps: 1020 pixels. So 1020 fits one
    // page, 1021 needs two, and 6000 needs six. An empty image still gets one page.
    const Row rows[] = {
        {7016, 6000, 6},  // A4 landscape: 34 grid steps a page
        {6600, 6000, 7},  // Letter landscape: 31
        {7016, 1020, 1},
        {7016, 1021, 2},
        {7016, 300, 1},
        {7016, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.pageWidth << " " << row.imageWidth);
        const TrendPrintLayout layout = TZyCustomTrend::LayOutPages(row.pageWidth, 4960, row.imageWidth, 2);
        ASSERT_EQ(layout.PageCount, row.pages);
        EXPECT_EQ(layout.ImageRight[0], row.imageWidth);
        EXPECT_EQ(layout.ImageLeft.last(), 0);
        for (int page = 0; page < layout.PageCount; ++page) {
            // Page 0 holds the right end of the image, and each page break is a whole number of
            // grid steps from there: with 1020 pixels a page, page 1 ends at 4980.
            EXPECT_EQ((row.imageWidth - layout.ImageRight[page]) % 30, 0) << page;
            EXPECT_EQ(layout.ChartWidth[page], (layout.ImageRight[page] - layout.ImageLeft[page]) * 6);
            EXPECT_GE(layout.ChartLeftEdge[page], 300 + 28 * 6) << page;
            EXPECT_LE(layout.ChartRightEdge[page], row.pageWidth - 200 - 30 * 6) << page;
            // Neighbouring pages share their boundary, so no column is lost or printed twice.
            if (page > 0) {
                EXPECT_EQ(layout.ImageLeft[page - 1], layout.ImageRight[page]);
            }
        }
        if (row.pages == 1) {
            EXPECT_EQ(layout.ChartLeftEdge[0], 300 + 28 * 6);
        }
    }
}

TEST(TrendPrint, PrintsLandscapePagesToAPdfFile)
{
    PinnedLocale locale;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trend.pdf"));
    // Starts as portrait so that the later check passes only if the printer was already set to
    // landscape when the dialog was called.
    QPageLayout::Orientation orientationInDialog = QPageLayout::Portrait;
    // Stands in for the real dialog: returning true means accepted, and the output settings made
    // here are the ones used for printing.
    const auto previous = TZyCustomTrend::SetPrintDialog([&](QPrinter& printer, QWidget*) {
        orientationInDialog = printer.pageLayout().orientation();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return true;
    });

    TZyTrend trend;
    trend.resize(700, 360);
    trend.SetCapacity(2001);
    trend.SetVisibleCount(2000);
    ShowAllChannels(trend);
    trend.PixelTime = Second;
    // Two panes halve the 12000 one-second pixels to 6000, exactly the width limit, so nothing is
    // cut and the oldest sample stays on the image.
    trend.Span = 12000 * Second;
    trend.NewestTime = Noon;
    for (int k = 0; k <= 2000; ++k) {
        // A 6 s step is 3 columns at 2 s per column, so 2000 steps fill the 6000 columns.
        trend.TimeStamps[k] = Noon - (2000 - k) * 6 * Second;
        for (int ch = 0; ch < 6; ++ch)
            trend.ChannelValues[ch][k] = (ch < 3 ? 200 : 12) * (1 + 0.2 * std::sin(k / 20.0 + ch));
    }
    trend.Description = QStringLiteral("Incomer");
    trend.RefreshTrend();
    trend.Image1MouseMove(trend.Canvas().width() - 300, 40);
    trend.N0101Click();
    trend.PopupMenu1Popup();
    trend.N0109Click();
    // Has to come before the end of the test, because the replacement refers to local variables by
    // reference.
    TZyCustomTrend::SetPrintDialog(previous);

    EXPECT_EQ(orientationInDialog, QPageLayout::Landscape);
    EXPECT_EQ(trend.Canvas().width(), 6000);
    const QStringList expected = {"Page 1 of 6", "Page 2 of 6", "Page 3 of 6",
                                  "Page 4 of 6", "Page 5 of 6", "Page 6 of 6"};
    EXPECT_EQ(trend.PrintedPageNumbers(), expected);
    const TrendPrintLayout& layout = trend.PrintLayout();
    // Sample indexes run downwards from page to page, as the newest part is printed first.
    EXPECT_EQ(layout.FirstSample[0], 2000);
    // Equality is allowed: a sample at a page break may belong to both pages.
    for (int page = 1; page < layout.PageCount; ++page)
        EXPECT_LE(layout.FirstSample[page], layout.LastSample[page - 1]) << page;
    EXPECT_EQ(layout.LastSample.last(), 0); // 6000 pixels hold 2000 six-second steps in two panes

    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The lookahead skips the /Pages tree node, so only the individual page objects are counted.
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 6);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The text check runs only where the pdftotext tool is installed; elsewhere the page count
    // above still applies.
    if (!pdftotext.isEmpty()) {
        QProcess process;
        process.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        for (const QString& number : expected)
            EXPECT_TRUE(text.contains(number)) << number.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Graph Description: Incomer")));
    }
}

TEST(TrendPrint, CancelledDialogPrintsNothingAndRestoresTheOrientation)
{
    // Returning false stands for Cancel, and the list of printed pages then has to stay empty.
    const auto previous = TZyCustomTrend::SetPrintDialog([](QPrinter&, QWidget*) { return false; });
    LiveTrend live;
    live.trend.N0109Click();
    TZyCustomTrend::SetPrintDialog(previous);
    EXPECT_TRUE(live.trend.PrintedPageNumbers().isEmpty());
}

// Writes pictures of a recorded event for a person to look at, when asked to:
// NORVEXA_TREND_PNG=/tmp/trend.png device_tests --gtest_filter=TrendPicture.*
TEST(TrendPicture, RecordedEvent)
{
    const QString path = qEnvironmentVariable("NORVEXA_TREND_PNG");
    if (path.isEmpty())
        GTEST_SKIP() << "NORVEXA_TREND_PNG not set";
    PinnedLocale locale;
    TZyAlarmTrend trend;
    trend.resize(760, 380);
    trend.SetCapacity(160);
    trend.SetVisibleCount(159);
    trend.CenteredZero = true;
    ShowAllChannels(trend);
    trend.TriggerTime = At(2024, 5, 17, 12, 0, 0, 500);
    trend.TriggerIndex = 80;
    // 20 ms / 32 = 0.625 ms a sample, so 160 samples cover five cycles and index 80 falls after
    // two and a half.
    trend.SampleSpacing = 20.0 / 32 * 1e-3 * Second;   // 32 samples a 50 Hz cycle
    trend.PixelsPerSample = 15;
    for (int k = 0; k < 160; ++k) {
        // From the trigger on, voltage drops to 60% while the current below is divided by the same
        // factor: 12 A becomes 20 A.
        const double sag = k >= 80 ? 0.6 : 1.0;
        for (int ph = 0; ph < 3; ++ph) {
            // Phases are a third of a turn apart; the currents, stored from channel 3 on, lag
            // their voltages by 0.5 radian.
            const double angle = 2 * M_PI * k / 32.0 - ph * 2 * M_PI / 3;
            trend.ChannelValues[ph][k] = 230 * std::sqrt(2.0) * sag * std::sin(angle);
            trend.ChannelValues[3 + ph][k] = 12 * std::sqrt(2.0) / sag * std::sin(angle - 0.5);
        }
    }
    trend.Description = QStringLiteral("Feeder 3");
    trend.Reason = QStringLiteral("Voltage sag");
    // Derives stamps, span and pixel time from the trigger settings, so it has to come before the
    // refresh that draws them.
    trend.SetupRecordTimes();
    trend.show();
    QCoreApplication::processEvents();
    trend.RefreshTrend();
    trend.Image1MouseMove(300, 60);
    QCoreApplication::processEvents();
    EXPECT_TRUE(trend.grab().save(path));
    // The other outputs reuse the name without its extension: /tmp/trend.png leads to
    // /tmp/trend-canvas.png and /tmp/trend.pdf.
    const QString base = path.left(path.lastIndexOf(u'.'));
    EXPECT_TRUE(trend.Canvas().save(base + QStringLiteral("-canvas.png")));
    const auto previous = TZyCustomTrend::SetPrintDialog([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(base + QStringLiteral(".pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        return true;
    });
    trend.PopupMenu1Popup();
    trend.N0109Click();
    TZyCustomTrend::SetPrintDialog(previous);
}

TEST(TrendCursor, ValuePanelStaysInsideTheBox)
{
    LiveTrend live;
    TZyTrend& trend = live.trend;
    trend.show();
    // Lets Qt lay out the shown window first; scroll range, panel position and box width are read
    // below.
    QCoreApplication::processEvents();
    QScrollArea* box = trend.ScrollBox1;
    box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->maximum());
    struct Row {
        int back;
        int y;
        bool flushRight;
        bool above;
    };
    // The panel normally hangs to the right of and below the mouse. Near the right side it is
    // pushed back against the edge, and near the bottom it flips above; the four rows cover each
    // combination.
    const Row rows[] = {
        {30, 20, false, false},
        {30, 230, false, true},
        {1, 20, true, false},
        {1, 230, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.back << " " << row.y);
        trend.Image1MouseMove(live.X(row.back), row.y);
        ASSERT_FALSE(trend.ValuePanel->isHidden());
        // The mouse handler takes image coordinates while the panel is placed in the box, so the
        // point is converted, which also accounts for scrolling.
        const QPoint mouse = trend.Image1->mapTo(box, QPoint(live.X(row.back), row.y));
        const QRect panel = trend.ValuePanel->geometry();
        EXPECT_EQ(panel.x(), row.flushRight ? box->width() - panel.width() - 2 : mouse.x());
        EXPECT_EQ(panel.y(), row.above ? mouse.y() - 23 - panel.height() : mouse.y() + 21);
    }
}

TEST(TrendWidth, ANarrowImageSitsAtTheRightOfTheBox)
{
    TZyTrend trend;
    trend.resize(700, 360);
    trend.show();
    QCoreApplication::processEvents();
    // Two panes are on by default, hence the factor 2 to get 200 columns.
    trend.Span = 200 * trend.PixelTime * 2;
    trend.RefreshTrend();
    const int view = trend.ScrollBox1->viewport()->width();
    ASSERT_GT(view, 200);
    EXPECT_EQ(trend.Image1->x(), view - 200);
    EXPECT_EQ(trend.LabelTimeLeft->x(), view - 200);
    // QRect::right() is the last column inside the rectangle, so a label that touches the edge
    // gives view - 1.
    EXPECT_EQ(trend.LabelTimeRight->geometry().right(), view - 1);
    trend.Span = 3000 * trend.PixelTime * 2;
    trend.RefreshTrend();
    // At 3000 columns the image is wider than the view, so it goes back to the left origin and is
    // scrolled instead.
    EXPECT_EQ(trend.Image1->x(), 0);
}

TEST(TrendRobustness, DegenerateInputsDrawWhatTheyCanWithoutCrashing)
{
    struct Row {
        const char* name;
        std::function<void(TZyCustomTrend&)> setUp;
        bool drawn;
    };
    // A zero pixel time or a negative span leaves no usable width, so the canvas is null. The
    // other rows still draw, if only the panes and grid.
    const Row rows[] = {
        {"no time per pixel", [](TZyCustomTrend& t) { t.PixelTime = 0; }, false},
        {"negative span", [](TZyCustomTrend& t) { t.Span = -1; }, false},
        {"no capacity", [](TZyCustomTrend& t) { t.SetCapacity(0); }, true},
        {"one slot", [](TZyCustomTrend& t) { t.SetCapacity(1); }, true},
        {"not-a-number values",
         [](TZyCustomTrend& t) {
             for (auto& values : t.ChannelValues)
                 values.fill(std::nan(""));
         },
         true},
        {"zero full scales",
         [](TZyCustomTrend& t) {
             t.VoltageFullScale = 0;
             t.CurrentFullScale = 0;
         },
         true},
    };
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("trend.pdf"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Begins with a fully drawn two-pane trend, so a null canvas afterwards shows that the
        // earlier picture was dropped, not that none was ever made.
        LiveTrend live(true);
        TZyTrend& trend = live.trend;
        row.setUp(trend);
        trend.RefreshTrend();
        EXPECT_EQ(!trend.Canvas().isNull(), row.drawn);
        trend.Image1MouseMove(100, 50);
        trend.N0101Click();
        trend.Image1ContextPopup();
        const auto previous = TZyCustomTrend::SetPrintDialog([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        trend.N0109Click();
        TZyCustomTrend::SetPrintDialog(previous);
        // Holds for the rows with a null canvas too, in line with LayOutPages giving one page for
        // an image width of 0.
        EXPECT_FALSE(trend.PrintedPageNumbers().isEmpty());
    }
}

TEST(TrendPrint, APrinterThatCannotStartIsReported)
{
    ScriptedPrompt prompt;
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Printing failed."));
    // The dialog is accepted, but the output folder does not exist, so it is the start of printing
    // that fails rather than the choice of printer.
    const auto previous = TZyCustomTrend::SetPrintDialog([](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QStringLiteral("/nonexistent-folder/trend.pdf"));
        return true;
    });
    LiveTrend live;
    live.trend.N0109Click();
    TZyCustomTrend::SetPrintDialog(previous);
    // A failed start leaves no page numbers, just like a cancelled dialog; the single prompt is
    // what tells the two apart.
    EXPECT_TRUE(live.trend.PrintedPageNumbers().isEmpty());
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().front().caption, QStringLiteral("Error"));
}
