// The Dornix-N phasor pages: phase angles with their labels and diagram geometry by wiring,
// sequence components with complex, magnitude and angle labels, and the unbalance.
#include "DornixTNFrameFixture.h"

#include "foundation/glbMain.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/DornixTNPagePhasors.h"
#include "series/dornix_n/frmQN9_PhaseAngle.h"
#include "series/dornix_n/frmQN9_PhaseSequence.h"

#include <QImage>
#include <QTabWidget>

#include <cmath>

namespace {

using F = TFormDornixTNForm;
using Words = QList<uint16_t>;
namespace P = DornixTNPhasors;

class DornixTNPhasorPages : public DornixTNFrameFixture {};

double Distance(const QPoint& a, const QPoint& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

TEST_F(DornixTNPhasorPages, PhaseAnglesFromTheirBlock)
{
    Make(2, "3.01");
    auto* page = Open<TFrameQN9_PhaseAngle>(F::PagePhaseAngles);
    ASSERT_TRUE(page);
    EXPECT_FALSE(form->PhaseAnglesShown);
    EXPECT_EQ(Text("LabelPA_Va_Vb"), "");
    EXPECT_FALSE(Frame()->Control(QStringLiteral("PanelPhaseAngleLN"))->isHidden());
    EXPECT_TRUE(Frame()->Control(QStringLiteral("PanelPhaseAngleLL"))->isHidden());

    const Words block = {1200, 2400, 100, 1300, 2500};
    form->DecodeRegisters(0x238C, block);
    Frame()->RegistersResponse(0x238C, block);
    EXPECT_TRUE(form->PhaseAnglesShown);
    const QString degree = QLatin1Char(' ') + DegreeSymbol();
    EXPECT_EQ(Text("LabelPA_Va_Va"), "0.0" + degree);
    EXPECT_EQ(Text("LabelPA_Va_Vb"), "120.0" + degree);
    EXPECT_EQ(Text("LabelPA_Vab_Vca"), "240.0" + degree);
    EXPECT_EQ(Text("LabelPA_Va_Ia"), "10.0" + degree);
    EXPECT_EQ(Text("LabelPA_Vab_Ic"), "250.0" + degree);
    // The diagram paints once the block has come.
    EXPECT_FALSE(page->PaintBoxPA->grab().toImage().isNull());

    // Another length leaves the labels.
    Frame()->RegistersResponse(0x238C, {0, 0, 0, 0});
    EXPECT_EQ(Text("LabelPA_Va_Vb"), "120.0" + degree);

    // With line-to-line wiring only the V AB panel shows.
    Make(2, "3.01");
    form->LineToLineWiring = true;
    ASSERT_TRUE(Open<TFrameQN9_PhaseAngle>(F::PagePhaseAngles));
    EXPECT_TRUE(Frame()->Control(QStringLiteral("PanelPhaseAngleLN"))->isHidden());
    EXPECT_FALSE(Frame()->Control(QStringLiteral("PanelPhaseAngleLL"))->isHidden());
}

TEST_F(DornixTNPhasorPages, PhasorGeometry)
{
    struct Case {
        double angle;
        QPoint end;
        QPoint label;  // top left of a 20 x 10 label
    };
    // From (100, 100), length 50: V B at 120 degrees clockwise points down-left, its label below.
    const Case cases[] = {
        {0, {150, 100}, {153, 95}},
        {-120, {75, 143}, {65, 146}},
        {-240, {75, 57}, {65, 44}},
        {180, {50, 100}, {27, 95}},
        {-10, {149, 109}, {152, 104}},
    };
    for (const Case& c : cases) {
        const P::PhasorShape shape = P::Phasor(100, 100, 50, c.angle, false, QSize(20, 10));
        EXPECT_EQ(shape.end, c.end) << c.angle;
        EXPECT_EQ(shape.labelTopLeft, c.label) << c.angle;
        ASSERT_EQ(shape.head.size(), 3);
        EXPECT_EQ(shape.head[0], c.end);
        EXPECT_NEAR(Distance(shape.head[1], c.end), 8, 1) << c.angle;
    }
    // A short phasor has a small head; a zero one sits at its origin.
    EXPECT_NEAR(Distance(P::Phasor(100, 100, 10, 0, false, {}).head[1], QPoint(110, 100)), 4, 1);
    const P::PhasorShape zero = P::Phasor(100, 100, 0, 0, false, {});
    EXPECT_EQ(zero.end, QPoint(100, 100));
    EXPECT_NEAR(Distance(zero.head[1], zero.end), 4, 1);

    struct AngleCase {
        double in;
        double out;
    };
    for (const AngleCase& c : {AngleCase{-120, 240}, AngleCase{360, 0}, AngleCase{725, 5}, AngleCase{359.5, 359.5}})
        EXPECT_DOUBLE_EQ(P::NormalizeAngle(c.in), c.out) << c.in;

    EXPECT_DOUBLE_EQ(P::SequenceAngle(100, 0, 5, 0), 0);     // in phase: shown in [0, 360)
    EXPECT_DOUBLE_EQ(P::SequenceAngle(100, 0, 0, 5), 270);   // current 90 degrees ahead
    EXPECT_DOUBLE_EQ(P::SequenceAngle(0, 100, 5, 0), 90);
    EXPECT_DOUBLE_EQ(P::SequenceAngle(0, 0, 5, 0), 0);       // no voltage
    EXPECT_DOUBLE_EQ(P::SequenceAngle(100, 0, 0, -5), 90);
}

TEST_F(DornixTNPhasorPages, SequenceComponentsAndUnbalance)
{
    Make(2, "3.01");
    auto* page = Open<TFrameQN9_PhaseSequence>(F::PageSequenceComponent);
    ASSERT_TRUE(page);
    Words block = {2300, uint16_t(-10), 0, 0, 5, 5, 1500, 0, 7, uint16_t(-8), 0, 0};
    Frame()->RegistersResponse(0x2380, block);
    EXPECT_TRUE(form->SequenceComponentsShown);
    EXPECT_EQ(form->SequenceComponents[1], -10);
    EXPECT_EQ(Text("LabelPS_Ua_pos"), " 230.0 +   -1.0j");
    EXPECT_EQ(Text("LabelPS_Ia_neg"), " 0.007 + -0.008j");
    EXPECT_EQ(Text("LabelPS_Ua_zero"), "   0.5 +    0.5j");

    // Magnitudes and the angle come with the painting of each tab's diagram.
    page->PaintBoxPos->grab();
    page->PaintBoxNeg->grab();
    EXPECT_EQ(Text("LabelPS_UaM_pos"), "230.0 V");
    EXPECT_EQ(Text("LabelPS_IaM_pos"), "1.500 A");
    EXPECT_EQ(Text("LabelPS_UIa_pos"), "359.8 " + DegreeSymbol());  // the current 0.2 degrees ahead
    EXPECT_EQ(Text("LabelPS_UaM_neg"), "0.0 V");
    EXPECT_EQ(Text("LabelPS_UIa_neg"), "0.0 " + DegreeSymbol());
    EXPECT_EQ(Text("LabelPS_UaM_zero"), "");

    Frame()->RegistersResponse(0x2020, {123, 1000});
    EXPECT_EQ(Text("LabelU_unbl_seq"), form->Format().FormatPercent(123));
    EXPECT_EQ(Text("LabelI_unbl_seq"), form->Format().FormatPercent(1000));

    // A block of another length stores nothing.
    Frame()->RegistersResponse(0x2380, Words(11, 1));
    EXPECT_EQ(form->SequenceComponents[0], 2300);
    EXPECT_EQ(page->PageControl1->count(), 3);
}

}  // namespace
