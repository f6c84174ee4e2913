/*
 * Shows the unbalance percentages and, on one tab for each of three sequence components, a phasor
 * diagram with its numbers. TakeBlock turns the words of block 0x4294 into signed values in the
 * logic form's Meter; ShowBlock calls it first, then writes the texts and requests the repaints
 * from those stored values. The diagrams draw nothing until the components are marked valid.
 * Labels and paint boxes are found by object name, so the names built in the constructor have to
 * match the later lookups.
 */
#include "series/dornix_vi/frmQM_PhaseSequence.h"

#include "foundation/glbMain.h"
#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/DornixVIPhasors.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace DornixVIPhasors;

namespace {

// The second value starts at word 2 because the first, a float, fills words 0 and 1.
const QList<ViValueRow> kUnbalanceRows = {
    {"LabelU_unbl_seq", "Unbalance V", 0x403C, 0, ViWords::FloatPercent},
    {"LabelI_unbl_seq", "Unbalance I", 0x403C, 2, ViWords::FloatPercent},
};

const auto& kComponents = Phasors::kSequenceComponents;

// The format is applied to each part by itself, so it must take exactly one double. The plus sign
// is fixed and a negative imaginary part keeps its own sign: 12.3 and -4.5 read as 12.3 + -4.5j,
// apart from the padding.
QString ComplexText(const char* format, double re, double im)
{
    return QString::asprintf(format, re) + QStringLiteral(" + ") + QString::asprintf(format, im) + QStringLiteral("j");
}

}  // namespace

TFrameQM_PhaseSequence::TFrameQM_PhaseSequence(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    LimitToReferenceWidth(AddValuePanel(this, QStringLiteral("Panel5"), QString(), kUnbalanceRows, 2));
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel6"));
    auto* column = new QVBoxLayout(panel);
    PageControl1 = new QTabWidget(panel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    column->addWidget(PageControl1);
    for (int k = 0; k < 3; ++k) {
        const Phasors::SequenceComponent& component = kComponents[k];
        const QString s = QLatin1String(component.suffix);
        auto* tab = new QWidget(PageControl1);
        auto* grid = new QGridLayout(tab);
        static const char* const boxes[] = {"PaintBoxPos", "PaintBoxNeg", "PaintBoxZero"};
        // k is captured by value because the box is painted long after the loop has ended. Voltage
        // pairs start at index 0 and current pairs at 6: for k = 1 the voltage is v[2] and v[3],
        // the current v[8] and v[9].
        auto* box = new PhasorPaintBox(tab, QLatin1String(boxes[k]), [this, k](QWidget* w, QPainter& canvas) {
            const TFormDornixVIForm* form = Form();
            if (!form || !form->Meter.SequenceComponentsValid)
                return;
            const auto& v = form->Meter.SequenceComponents;
            DrawSequencePhasors(w, canvas, 0, kComponents[k].offsetB, kComponents[k].offsetC, v[2 * k], v[2 * k + 1],
                                v[6 + 2 * k], v[7 + 2 * k]);
        });
        box->setFixedSize(322, 322);
        grid->addWidget(box, 0, 0, 1, 2);
        grid->addWidget(new QLabel(tr(component.diagram), tab), 1, 0, 1, 2, Qt::AlignHCenter);
        // The suffix of the component ends each name. ShowBlock fills the first two rows and
        // ShowMagnitudes the other three, both putting the names together in the same way.
        const struct {
            const char* caption;
            QString name;
        } rows[] = {{"Phasor V A:", "LabelPS_Ua_" + s}, {"Phasor I A:", "LabelPS_Ia_" + s},
                    {"Volts A =", "LabelPS_UaM_" + s}, {"I A        =", "LabelPS_IaM_" + s},
                    {"\xCF\x86    uaia  =", "LabelPS_UIa_" + s}};
        // Grid rows 0 and 1 hold the paint box and its title.
        int line = 2;
        for (const auto& row : rows) {
            grid->addWidget(new QLabel(tr(row.caption), tab), line, 0);
            auto* value = new TValueLabel(tab);
            value->setObjectName(row.name);
            SetTextColor(value, ValueColor());
            grid->addWidget(value, line++, 1);
        }
        PageControl1->addTab(tab, tr(component.tab));
    }
    Content->insertWidget(Content->count() - 2, panel, 1);
    LimitToReferenceWidth(panel);
}

// Does no painting and touches no label, so the values can be taken while the texts wait.
void TFrameQM_PhaseSequence::TakeBlock(uint16_t start, const QList<uint16_t>& words)
{
    TFormDornixVIForm* form = Form();
    if (start != 0x4294 || !form)
        return;
    // Needs at least twelve words. The cast restores the sign: 0xFFF6 is stored as -10, not as
    // 65526.
    for (int i = 0; i < 12; ++i)
        form->Meter.SequenceComponents[size_t(i)] = int16_t(words[i]);
    form->Meter.SequenceComponentsValid = true;
}

void TFrameQM_PhaseSequence::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    TFormDornixVIForm* form = Form();
    if (!form)
        return;
    // The unbalance block is shown straight from its words and leaves the components and diagrams
    // untouched.
    if (start == 0x403C) {
        ShowValueRows(this, kUnbalanceRows, start, words);
        return;
    }
    if (start != 0x4294)
        return;
    // The newest components (a kept block is the newest of its start).
    TakeBlock(start, words);
    // The boxes paint later from Meter, which already holds the new components because TakeBlock
    // ran first.
    for (const char* box : {"PaintBoxPos", "PaintBoxNeg", "PaintBoxZero"})
        if (QWidget* w = findChild<QWidget*>(QLatin1String(box)))
            w->update();
    const auto& v = form->Meter.SequenceComponents;
    for (int k = 0; k < 3; ++k) {
        const QString s = QLatin1String(kComponents[k].suffix);
        // Secondary values as the meter gives them, without the PT and CT ratios.
        SetValue(findChild<QLabel*>("LabelPS_Ua_" + s), ComplexText("%6.1f", v[2 * k] / 10.0, v[2 * k + 1] / 10.0));
        // Voltages come in tenths of a volt and currents in thousandths of an ampere: 2305 reads
        // 230.5 and 1234 reads 1.234.
        SetValue(findChild<QLabel*>("LabelPS_Ia_" + s),
                 ComplexText("%6.3f", v[6 + 2 * k] / 1000.0, v[7 + 2 * k] / 1000.0));
        ShowMagnitudes(k);
    }
}

double TFrameQM_PhaseSequence::SequenceAngle(int reV, int imV, int reI, int imI)
{
    return Phasors::SequenceAngle(reV, imV, reI, imI);
}

// Works from the stored components, so TakeBlock must have run before. The form is not tested
// here; ShowBlock, which calls this, has already returned if there is none.
void TFrameQM_PhaseSequence::ShowMagnitudes(int k)
{
    const TFormDornixVIForm* form = Form();
    const auto& v = form->Meter.SequenceComponents;
    const int reV = v[2 * k], imV = v[2 * k + 1], reI = v[6 + 2 * k], imI = v[7 + 2 * k];
    const QString s = QLatin1String(kComponents[k].suffix);
    // The lengths are in the units of the components: 1000 shows as 100.0 V, and 5000 on the next
    // line as 5.000 A.
    SetValue(findChild<QLabel*>("LabelPS_UaM_" + s), QString::asprintf("%.1f V", VectorLength(reV, imV) / 10));
    SetValue(findChild<QLabel*>("LabelPS_IaM_" + s), QString::asprintf("%.3f A", VectorLength(reI, imI) / 1000));
    SetValue(findChild<QLabel*>("LabelPS_UIa_" + s),
             QString::asprintf("%.1f ", SequenceAngle(reV, imV, reI, imI)) + DegreeSymbol());
}

void TFrameQM_PhaseSequence::DrawSequencePhasors(QWidget* box, QPainter& canvas, int base, int offsetB, int offsetC,
                                                 int reV, int imV, int reI, int imI)
{
    const TFormDornixVIForm* form = Form();
    const double lengthV = VectorLength(reV, imV);
    const double lengthI = VectorLength(reI, imI);
    const double angle = SequenceAngle(reV, imV, reI, imI);
    const int c = box->height() / 2;
    const double u = box->height() / 2 - 1;
    // 120 % of the rated secondary value reaches the radius.
    const double pt = form ? form->Meter.PtSecondary : 0;
    const double ct = form ? form->Meter.CtSecondary : 0;
    // The factors 10 and 1000 bring the rated values to the units of the components. In a box 322
    // high u is 160; with PtSecondary 100 a length of 1000, that is 100.0 V, gives 1000 / 1200 *
    // 160, about 133.3. A rated value of 0 would divide by zero, so the length is then used
    // unscaled.
    const double drawnV = pt != 0 ? lengthV / (1.2 * pt * 10) * u : lengthV;
    const double drawnI = ct != 0 ? lengthI / (1.2 * ct * 1000) * u : lengthI;

    canvas.save();
    canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    canvas.setBrush(Qt::NoBrush);
    // The circles mark 100, 80, 60 and 40 % of the rated value on the same scale: with u = 160 the
    // outermost has a radius of about 133.3, where a phasor of rated size ends.
    for (double f : {1.0, 0.8, 0.6, 0.4})
        canvas.drawEllipse(QPointF(c, c), f * u / 1.2, f * u / 1.2);
    canvas.restore();

    // One length serves all three voltages and one all three currents, as only phase A is measured
    // here and B and C are placed by their offsets. Each current is turned by the angle from its
    // voltage: with offsetB 120 and angle 30, V B lies at -120 and I B at -150.
    DrawPhasors(canvas, c,
                {{QStringLiteral("V A"), Qt::black, 2, double(base), drawnV},
                 {QStringLiteral("V B"), Qt::black, 2, double(-offsetB), drawnV},
                 {QStringLiteral("V C"), Qt::black, 2, double(-offsetC), drawnV},
                 {QStringLiteral("I A"), QColor(255, 255, 0), 1, -(base + angle), drawnI},
                 {QStringLiteral("I B"), QColor(0, 255, 0), 1, -(offsetB + angle), drawnI},
                 {QStringLiteral("I C"), QColor(255, 0, 0), 1, -(offsetC + angle), drawnI}});
}
