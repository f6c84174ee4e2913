/*
 * Checks the sequence-component and phase-angle pages of a Dornix VI window, from register words
 * to label texts and drawn diagrams. The page tests make a window for a firmware, open a page and
 * then feed it blocks through Reply. That order matters, since the block at 0x4294 must leave the
 * meter data alone while the phase-angle page is open. The diagrams depend on their block having
 * arrived, so they are painted before and after the reply. The angle arithmetic and the label
 * placement are called directly, with no page open.
 */
#include "DornixVIPageFixture.h"

#include "foundation/glbMain.h"
#include "series/dornix_vi/DornixVIPhasors.h"
#include "series/dornix_vi/frmQM_PhaseAngle.h"
#include "series/dornix_vi/frmQM_PhaseSequence.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixVIForm;

class DornixVIPhasorPagesTest : public DornixVIPageFixture {
protected:
    PinnedLocale locale;

    // Pixels of a paint box that differ from its first pixel.
    int Drawn(const QString& box) const
    {
        // The fixed size gives the diagram room, and grab() paints the widget even when no window
        // is on screen. The corner pixel serves as the background, so a blank box counts 0.
        QWidget* w = Widget(box);
        w->resize(322, 322);
        const QImage image = w->grab().toImage();
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += image.pixel(x, y) != image.pixel(0, 0);
        return drawn;
    }
};

QList<uint16_t> Words(std::initializer_list<int> values)
{
    // The cast wraps modulo 65536, so -10 and 0xFFF6 give the same register word.
    QList<uint16_t> words;
    for (int v : values)
        words << uint16_t(v);
    return words;
}

TEST_F(DornixVIPhasorPagesTest, SequenceComponentsAreStoredAndShownAsComplexNumbers)
{
    Make(1, "3.50");
    Open(F::PageSequenceComponent);
    // Words come as real and imaginary pairs: three for the voltage (positive, negative, zero
    // sequence), then three for the current, as signed 16-bit values. Voltages are in tenths and
    // currents in thousandths: 0xFFF6 is -10 and shows as -1.0, 0xFFFF - 1999 is -2000 and shows
    // as -2.000. The current magnitude is sqrt(5² + 2²) = 5.385.
    Reply(0x4294, Words({2300, 0, 0xFFF6, 25, 0, 0, 5000, 0xFFFF - 1999, 0, 0, 0, 0}));
    EXPECT_TRUE(form->Meter.SequenceComponentsValid);
    EXPECT_EQ(form->Meter.SequenceComponents[2], -10);
    EXPECT_EQ(Text("LabelPS_Ua_pos"), QStringLiteral(" 230.0 +    0.0j"));
    EXPECT_EQ(Text("LabelPS_Ua_neg"), QStringLiteral("  -1.0 +    2.5j"));
    EXPECT_EQ(Text("LabelPS_Ia_pos"), QStringLiteral(" 5.000 + -2.000j"));
    EXPECT_EQ(Text("LabelPS_UaM_pos"), QStringLiteral("230.0 V"));
    EXPECT_EQ(Text("LabelPS_IaM_pos"), QStringLiteral("5.385 A"));
    // No current: the angle is 0 and the current phasors have no length.
    EXPECT_EQ(Text("LabelPS_UIa_zero"), QStringLiteral("0.0 ") + DegreeSymbol());

    QList<uint16_t> unbalance = SingleWords(1.5f) + SingleWords(0.25f);
    Reply(0x403C, unbalance);
    EXPECT_EQ(Text("LabelU_unbl_seq"), form->Format().FormatFloatPercent(unbalance[0], unbalance[1]));
}

TEST_F(DornixVIPhasorPagesTest, SequenceAngleRunsFromTheVoltageToTheCurrentClockwise)
{
    // The result is the voltage's angle minus the current's, wrapped into one turn: a current of
    // (0, -10) lies at 270, and 0 - 270 + 360 gives 90.
    const struct {
        int reV, imV, reI, imI;
        double angle;
    } rows[] = {
        {100, 0, 10, 0, 360.0},    // in phase: an exact 0 shows as 360
        {100, 0, 0, -10, 90.0},    // current lags by 90
        {100, 0, 0, 10, 270.0},    // current leads by 90
        {0, 0, 10, 0, 0.0},        // no voltage
        {100, 0, 0, 0, 0.0},       // no current
        {0, -100, -10, 0, 90.0},   // voltage at 270, current at 180: lags by 90
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(TFrameQM_PhaseSequence::SequenceAngle(row.reV, row.imV, row.reI, row.imI), row.angle)
            << row.reV << "," << row.imV << " / " << row.reI << "," << row.imI;
}

TEST_F(DornixVIPhasorPagesTest, SequenceBlockChangesNothingOnThePhaseAnglePage)
{
    Make(1, "3.50");
    Open(F::PagePhaseAngles);
    // The first word is 1, so a block wrongly taken in here would turn SequenceComponents[0] from
    // 0 into 1.
    Reply(0x4294, Words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_FALSE(form->Meter.SequenceComponentsValid);
    EXPECT_EQ(form->Meter.SequenceComponents[0], 0);
}

TEST_F(DornixVIPhasorPagesTest, PhaseAnglesByFirmwareAndWiring)
{
    // Before 3.01 the line-to-line labels read words of their own: 900 is word 5 and 0xFFFF - 99,
    // or -100 as a signed value, is word 8. From 3.01 they take words 0, 1 and 4, the last of
    // which also feeds LabelPA_Va_Ic.
    const QList<uint16_t> words = Words({1200, 2400, 300, 1500, 2700, 900, 100, 200, 0xFFFF - 99});
    for (const char* firmware : {"3.00", "3.01"}) {
        SCOPED_TRACE(firmware);
        const bool from301 = QLatin1String(firmware) == QLatin1String("3.01");
        Make(1, firmware);
        Open(F::PagePhaseAngles);
        EXPECT_EQ(Shown("LabelPA_Vab_Vca"), from301);
        Reply(0x42A0, words);
        EXPECT_TRUE(form->Meter.PhaseAnglesValid);
        EXPECT_EQ(Text("LabelPA_Va_Va"), form->Format().FormatAngle(0));
        EXPECT_EQ(Text("LabelPA_Va_Ic"), form->Format().FormatAngle(2700));
        EXPECT_EQ(Text("LabelPA_Vab_Vbc"), form->Format().FormatAngle(from301 ? 1200 : 900));
        EXPECT_EQ(Text("LabelPA_Vab_Ic"), form->Format().FormatAngle(from301 ? 2700 : -100));
        EXPECT_EQ(Text("LabelPA_Vab_Vca"), from301 ? form->Format().FormatAngle(2400) : QString());
    }
    Make(1, "3.50");
    // Set before the page opens, so that the wiring is known when the line-to-line panel has to
    // replace the line-to-neutral one.
    form->Meter.LineToLineWiring = true;
    Open(F::PagePhaseAngles);
    EXPECT_TRUE(Shown("PanelPhaseAngleLL"));
    EXPECT_FALSE(Shown("PanelPhaseAngleLN"));
}

TEST_F(DornixVIPhasorPagesTest, DiagramsDrawOnlyOnceTheirBlockHasArrived)
{
    Make(1, "3.50");
    Open(F::PagePhaseAngles);
    EXPECT_EQ(Drawn("PaintBoxPA"), 0);
    Reply(0x42A0, Words({1200, 2400, 300, 1500, 2700, 0, 0, 0, 0}));
    EXPECT_GT(Drawn("PaintBoxPA"), 100);

    Open(F::PageSequenceComponent);
    form->Meter.SequenceComponentsValid = false;
    EXPECT_EQ(Drawn("PaintBoxNeg"), 0);
    // The negative-sequence pairs, words 2-3 and 8-9, are nonzero for both voltage and current, so
    // this box has phasors to draw.
    Reply(0x4294, Words({2300, 0, 100, 0, 0, 0, 5000, 0, 100, 0, 0, 0}));
    EXPECT_GT(Drawn("PaintBoxNeg"), 100);
}

TEST_F(DornixVIPhasorPagesTest, PhasorLabelsSitAroundTheArrowPointByAngle)
{
    using DornixVIPhasors::LabelPosition;
    // Arguments are the angle, the arrow point, then the label's width and height. The label is
    // centred on one axis and kept 3 pixels off on the other: above gives x = 100 - 20 / 2 = 90
    // and y = 100 - 10 - 3 = 87. Both 45 and 135 still count as above.
    EXPECT_EQ(LabelPosition(45, 100, 100, 20, 10), QPoint(90, 87));    // above
    EXPECT_EQ(LabelPosition(135, 100, 100, 20, 10), QPoint(90, 87));
    EXPECT_EQ(LabelPosition(180, 100, 100, 20, 10), QPoint(77, 95));   // left
    EXPECT_EQ(LabelPosition(315, 100, 100, 20, 10), QPoint(90, 103));  // below
    EXPECT_EQ(LabelPosition(-30, 100, 100, 20, 10), QPoint(103, 95)); // right
    EXPECT_EQ(DornixVIPhasors::NormalizeAngle(-90), 270.0);
    EXPECT_EQ(DornixVIPhasors::NormalizeAngle(720), 0.0);
}

}  // namespace
