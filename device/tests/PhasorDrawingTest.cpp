#include "device/PhasorDrawing.h"

#include <gtest/gtest.h>

// The two roundings the series draw with part only on exact halves; the head sits at the end or,
// for a phasor drawn towards its origin, at the origin, and the label beside the head.
TEST(PhasorDrawing, LayoutRoundsAsTheSeriesAsksAndPlacesHeadAndLabel)
{
    const struct {
        double length;
        double angle;
        bool atOrigin;
        bool halfAway;
        QPoint end;
        QPoint point;
        int headLength;
        QRect label;
    } rows[] = {
        {10.5, 0, false, true, {111, 100}, {111, 100}, 8, QRect(114, 95, 20, 10)},
        {10.5, 0, false, false, {110, 100}, {110, 100}, 8, QRect(113, 95, 20, 10)},
        {10, -90, false, false, {100, 110}, {100, 110}, 4, QRect(90, 113, 20, 10)},
        {50, 450, true, false, {100, 50}, {100, 100}, 8, QRect(90, 87, 20, 10)},
        {50, 180, false, true, {50, 100}, {50, 100}, 8, QRect(27, 95, 20, 10)},
    };
    for (const auto& row : rows) {
        const Phasors::PhasorLayout l =
            Phasors::LayOutPhasor(100, 100, row.length, row.angle, row.atOrigin, QSize(20, 10), row.halfAway);
        EXPECT_EQ(l.end, row.end) << row.length << ' ' << row.angle;
        EXPECT_EQ(l.point, row.point) << row.angle;
        EXPECT_EQ(l.headLength, row.headLength) << row.length;
        EXPECT_EQ(l.label, row.label) << row.angle;
        ASSERT_EQ(l.arrow.size(), 3);
        EXPECT_EQ(l.arrow[0], row.point);
    }
    EXPECT_DOUBLE_EQ(Phasors::NormalizeAngle(-120), 240);
    EXPECT_DOUBLE_EQ(Phasors::NormalizeAngle(720), 0);
}

// The phase-angle pages name their labels and captions from one table, the reference first.
TEST(PhasorDrawing, PhaseAngleLabelsStartWithTheReference)
{
    for (bool lineToLine : {false, true}) {
        const QList<Phasors::PhaseAngleLabel>& labels = Phasors::PhaseAngleLabels(lineToLine);
        ASSERT_EQ(labels.size(), 6);
        EXPECT_STREQ(labels[0].name, lineToLine ? "LabelPA_Vab_Vab" : "LabelPA_Va_Va");
        EXPECT_STREQ(labels[5].caption, lineToLine ? "Ph Angle I C (V AB)" : "Ph Angle I C (V AN)");
    }
}
