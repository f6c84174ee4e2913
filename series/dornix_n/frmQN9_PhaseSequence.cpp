/*
 * Shows the positive, negative and zero sequence components of voltage and current, with a tab and
 * phasor diagram for each, plus two unbalance percentages. ShowBlock routes by start address:
 * 0x2020 sets the unbalance labels, while 0x2380 stores the components in the logic form, sets the
 * complex value labels and requests repaints. Painting goes through PaintSequence, which picks the
 * stored components, to DrawSequencePhasors, which also writes the magnitude and angle labels.
 * Tabs, label suffixes and component offsets share the sequence index 0 to 2.
 */
#include "series/dornix_n/frmQN9_PhaseSequence.h"
#include "device/ValueLabel.h"

#include "foundation/glbMain.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/DornixTNPagePhasors.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace P = DornixTNPhasors;
using DornixTNPhasors::DrawCircle;
using DornixTNPhasors::kPhaseColors;
using DornixTNPhasors::SetPen;

namespace {

// Each text is the suffix of a tab's label names, as in LabelPS_Ua_neg. The constructor, ShowBlock
// and DrawSequencePhasors have to build identical names, or a value would not reach its label.
const char* const kSequenceKeys[] = {"pos", "neg", "zero"};

}  // namespace

TFrameQN9_PhaseSequence::TFrameQN9_PhaseSequence(TFormDornixTN* owner)
    : QNViewPage(owner)
{
    AddValuePanel(QStringLiteral("Panel5"), {{"Unbalance V", "LabelU_unbl_seq"}, {"Unbalance I", "LabelI_unbl_seq"}}, 2);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel6"));
    auto* panelLayout = new QVBoxLayout(panel);
    PageControl1 = new QTabWidget(panel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    panelLayout->addWidget(PageControl1);
    const char* const tabs[] = {"Positive Sequence", "Negative Sequence", "Zero Sequence"};
    const char* const boxes[] = {"PaintBoxPos", "PaintBoxNeg", "PaintBoxZero"};
    // Pointers to the members let the loop assign each paint box field while it builds the
    // matching tab.
    PhasorPaintBox** boxFields[] = {&PaintBoxPos, &PaintBoxNeg, &PaintBoxZero};
    for (int s = 0; s < 3; ++s) {
        auto* sheet = new QWidget(PageControl1);
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(s + 1));
        auto* line = new QHBoxLayout(sheet);
        auto* left = new QVBoxLayout;
        *boxFields[s] = new PhasorPaintBox(sheet, QLatin1String(boxes[s]),
                                           [this, s](QWidget*, QPainter& canvas) { PaintSequence(s, canvas); });
        (*boxFields[s])->setFixedSize(322, 322);
        left->addWidget(*boxFields[s]);
        auto* caption = new QLabel(tr(tabs[s]) + tr(" Diagram"), sheet);
        caption->setAlignment(Qt::AlignCenter);
        left->addWidget(caption);
        line->addLayout(left);
        auto* values = new QGridLayout;
        const QString key = QLatin1String(kSequenceKeys[s]);
        const struct {
            const char* caption;
            const char* stem;
        } rows[] = {{"Phasor V A:", "LabelPS_Ua_"}, {"Phasor I A:", "LabelPS_Ia_"}, {"Volts A =", "LabelPS_UaM_"},
                    {"I A        =", "LabelPS_IaM_"}, {"\u03C6uaia  =", "LabelPS_UIa_"}};
        for (int r = 0; r < 5; ++r) {
            values->addWidget(new QLabel(tr(rows[r].caption), sheet), r, 0);
            auto* value = new TValueLabel(sheet);
            value->setObjectName(QLatin1String(rows[r].stem) + key);
            SetTextColor(value, ValueColor());
            values->addWidget(value, r, 1);
        }
        values->setRowStretch(5, 1);
        line->addLayout(values, 1);
        PageControl1->addTab(sheet, tr(tabs[s]));
    }
    AddToContent(panel);
}

void TFrameQN9_PhaseSequence::ShowBlock(uint16_t start, const QList<uint16_t>& w)
{
    if (start == 0x2020) {
        const DornixTNFormat format = Form()->Format();
        Frame()->SetLabel(QStringLiteral("LabelU_unbl_seq"), format.FormatPercent(w[0]));
        Frame()->SetLabel(QStringLiteral("LabelI_unbl_seq"), format.FormatPercent(w[1]));
        return;
    }
    if (start != 0x2380)
        return;
    TFormDornixTNForm* form = Form();
    // The words are signed, so 0xFF9C is stored as -100. Indices 0 to 5 hold the voltages as real
    // and imaginary pairs for positive, negative and zero; 6 to 11 hold the currents in the same
    // way. A block shorter than twelve words leaves the remaining components at their earlier
    // values.
    for (int k = 0; k < 12 && k < w.size(); ++k)
        form->SequenceComponents[k] = qint16(w[k]);
    // The painters return early until this flag is set. The update calls only schedule painting,
    // so the magnitude and angle labels are not refreshed by this method itself.
    form->SequenceComponentsShown = true;
    for (PhasorPaintBox* box : {PaintBoxPos, PaintBoxNeg, PaintBoxZero})
        box->update();
    // The imaginary part keeps its own sign after the plus: 1200 and -100 in tenths of a volt give
    // 120.0 + -10.0j, with each number padded to six characters.
    const auto complex = [](double re, double im, int decimals) {
        return QStringLiteral("%L1").arg(re, 6, 'f', decimals) + QStringLiteral(" + ")
               + QStringLiteral("%L1").arg(im, 6, 'f', decimals) + u'j';
    };
    const auto& c = form->SequenceComponents;
    for (int s = 0; s < 3; ++s) {
        const QString key = QLatin1String(kSequenceKeys[s]);
        Frame()->SetLabel(QStringLiteral("LabelPS_Ua_") + key, complex(c[2 * s] / 10.0, c[2 * s + 1] / 10.0, 1));
        Frame()->SetLabel(QStringLiteral("LabelPS_Ia_") + key,
                          complex(c[6 + 2 * s] / 1000.0, c[6 + 2 * s + 1] / 1000.0, 3));
    }
}

void TFrameQN9_PhaseSequence::PaintSequence(int sequence, QPainter& canvas)
{
    const TFormDornixTNForm* form = Form();
    if (!form || !form->SequenceComponentsShown)
        return;
    // Offsets of phases A, B and C in degrees: B comes 120 after A in the positive sequence and
    // 240 after it in the negative, while all three coincide in the zero sequence.
    const int angles[3][3] = {{0, 120, 240}, {0, 240, 120}, {0, 0, 0}};
    PhasorPaintBox* boxes[] = {PaintBoxPos, PaintBoxNeg, PaintBoxZero};
    const auto& c = form->SequenceComponents;
    DrawSequencePhasors(*boxes[sequence], canvas, angles[sequence][0], angles[sequence][1], angles[sequence][2],
                        c[2 * sequence], c[2 * sequence + 1], c[6 + 2 * sequence], c[6 + 2 * sequence + 1]);
}

void TFrameQN9_PhaseSequence::DrawSequencePhasors(QWidget& box, QPainter& canvas, int referenceAngle, int angleB,
                                                  int angleC, int voltageRe, int voltageIm, int currentRe,
                                                  int currentIm)
{
    const double voltage = P::VectorLength(voltageRe, voltageIm);
    const double current = P::VectorLength(currentRe, currentIm);
    const double phi = P::SequenceAngle(voltageRe, voltageIm, currentRe, currentIm);
    QString key;
    for (int s = 0; s < 3; ++s)
        if (&box == (s == 0 ? PaintBoxPos : s == 1 ? PaintBoxNeg : PaintBoxZero))
            key = QLatin1String(kSequenceKeys[s]);
    Frame()->SetLabel(QStringLiteral("LabelPS_UaM_") + key, QStringLiteral("%L1 V").arg(voltage / 10, 0, 'f', 1));
    Frame()->SetLabel(QStringLiteral("LabelPS_IaM_") + key, QStringLiteral("%L1 A").arg(current / 1000, 0, 'f', 3));
    Frame()->SetLabel(QStringLiteral("LabelPS_UIa_") + key,
                      QStringLiteral("%L1 ").arg(phi, 0, 'f', 1) + DegreeSymbol());

    const double c = box.height() / 2.0;
    const double radius = box.height() / 2.0 - 1;
    const TFormDornixTNForm* form = Form();
    // Rated secondary values reach the outer circle; unscaled until the settings are read.
    const double voltageLength = form->PTSecondary != 0 ? voltage / (form->PTSecondary * 1.2 * 10) * radius : voltage;
    // The 322 pixel box has a radius of 160. With CTSecondary 5, a current of 5000 thousandths
    // gives 5000 / 6000 * 160, about 133.3, which equals the outer circle's radius / 1.2. The
    // factor leaves room for 1.2 times the rated value.
    const double currentLength = form->CTSecondary != 0 ? current / (form->CTSecondary * 1.2 * 1000) * radius : current;
    canvas.setBrush(Qt::NoBrush);
    SetPen(canvas, Qt::black, 1, Qt::DotLine);
    // Once the lengths are scaled, the circles mark 100, 80, 60 and 40 percent of the rated value.
    for (double scale : {1.0, 0.8, 0.6, 0.4})
        DrawCircle(canvas, c, radius / 1.2 * scale);
    const int centre = int(std::nearbyint(c));
    SetPen(canvas, Qt::black, 2);
    const int voltageAngles[] = {referenceAngle, -angleB, -angleC};
    const QStringList voltages = {tr("V A"), tr("V B"), tr("V C")};
    for (int v = 0; v < 3; ++v)
        P::DrawPhasor(canvas, centre, centre, voltages[v], false, voltageLength, voltageAngles[v]);
    const int phaseAngles[] = {referenceAngle, angleB, angleC};
    const QStringList currents = {tr("I A"), tr("I B"), tr("I C")};
    for (int i = 0; i < 3; ++i) {
        SetPen(canvas, kPhaseColors[i], 1);
        // phi is added to the phase offset before the sign is turned: in the positive sequence
        // with phi 30 the currents lie at -30, -150 and -270, against voltages at 0, -120 and
        // -240.
        P::DrawPhasor(canvas, centre, centre, currents[i], false, currentLength, -(phaseAngles[i] + phi));
    }
    SetPen(canvas, Qt::black, 1);
}
