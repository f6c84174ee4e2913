/*
 * Shows a meter's harmonic and phase-angle readings: a THD table, bar-chart spectra of voltage and
 * current harmonics, and angle tables beside a phasor diagram. Register blocks reach the spectrum
 * and angle pages through ShowRegisters, which ignores a block that is not the page's own or not
 * complete. A spectrum turns the words into bars, and PlaceMarks then derives the number above
 * each bar from the bars and the axis, so it has to run again after a change to either. The angle
 * page takes only the arrival of its block as a signal: the numbers come from the logic form,
 * which must hold them before the page is told.
 */
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"
#include "series/dornix/frmDornixPages.h"

#include "device/PageTextSize.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The three formatters share one signature so that a table row can carry any of them as its
// formatter; w counts words from the start of the row's block, not from register 0.
QString Percent2(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatPercent2(v[w]); }
QString Thousandths(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatThousandths(v[w]); }
QString Tenths(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatTenths(v[w]); }

// The three blocks adjoin: 0168 plus 8 words is 0170, and 0170 plus 3 x 34 = 102 (hex 66) words is
// 01D6. Word offsets in the rows count from these starts.
constexpr uint16_t kThd = 0x0168;
constexpr uint16_t kVoltageHarmonics = 0x0170;
constexpr uint16_t kCurrentHarmonics = 0x01D6;

// Voltage words 0-3 alternate with current words 4-7, so the list order is the order of display
// and not that of the registers.
const QList<DornixValueRow> kThdRows = {
    {"LabelTHD_Va", "THD Volts AN/AB", kThd, 0, Percent2}, {"LabelTHD_Ia", "THD I A", kThd, 4, Percent2},
    {"LabelTHD_Vb", "THD Volts BN/CA", kThd, 1, Percent2}, {"LabelTHD_Ib", "THD I B", kThd, 5, Percent2},
    {"LabelTHD_Vc", "THD Volts CN/BC", kThd, 2, Percent2}, {"LabelTHD_Ic", "THD I C", kThd, 6, Percent2},
    {"LabelTHD_Vavg", "THD Volts Average", kThd, 3, Percent2}, {"LabelTHD_Iavg", "THD I Average", kThd, 7, Percent2},
};

// The odd/even part of each phase: four voltage values at 30.. of each phase's 34 words, three
// current values at 30.. of each phase's 33.
QList<DornixValueRow> PartRows(bool voltage)
{
    static const char* const phases[] = {"a", "b", "c"};
    // Static because the rows keep bare character pointers: with a local list they would dangle
    // after the return. Growth of the list moves only the QByteArray handles, not their character
    // buffers, so pointers taken earlier stay good.
    static QList<QByteArray> names;  // the rows point into these
    QList<DornixValueRow> rows;
    for (int p = 0; p < 3; ++p) {
        const char* phase = phases[p];
        struct Part { const char* suffix; const char* caption; DornixFormatter format; };
        const QList<Part> parts = voltage ? QList<Part>{{"odd", "Odd THD V %1", Percent2},
                                                        {"even", "Even THD V %1", Percent2},
                                                        {"crest", "Crest Factor V %1", Thousandths},
                                                        {"thff", "THFF V %1", Percent2}}
                                          : QList<Part>{{"odd", "Odd THD I %1", Percent2},
                                                        {"even", "Even THD I %1", Percent2},
                                                        {"K", "K Factor I %1", Tenths}};
        // The 30 words before these are the phase's harmonics. Voltage phase b starts at 30 + 34 =
        // 64, giving odd 64, even 65, crest 66 and THFF 67; current phase c starts at 30 + 66 =
        // 96, and its K factor at 98 is the last of the 99 words.
        const int first = voltage ? 30 + 34 * p : 30 + 33 * p;
        for (int i = 0; i < parts.size(); ++i) {
            names << (QStringLiteral("LabelTHD_") + (voltage ? "V" : "I") + QLatin1String(phase) + "_" + QLatin1String(parts[i].suffix)).toLatin1();
            names << QString::fromLatin1(parts[i].caption).arg(QChar(phase[0]).toUpper()).toLatin1();
            // The two names appended just above: the second to last is the label's object name,
            // the last its caption, such as "Odd THD V A". The order of the two appends matters
            // here.
            rows << DornixValueRow{names[names.size() - 2].constData(), names.last().constData(),
                                   voltage ? kVoltageHarmonics : kCurrentHarmonics, first + i, parts[i].format};
        }
    }
    return rows;
}

}  // namespace

// --- THD -------------------------------------------------------------------------------------------

TFrameQB_THD_total::TFrameQB_THD_total(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    // Built once and shared by later pages, since each call of PartRows appends to its static name
    // list again.
    static const QList<DornixValueRow> voltageRows = PartRows(true);
    static const QList<DornixValueRow> currentRows = PartRows(false);
    AddValuePanel(QStringLiteral("Panel10"), QString(), kThdRows, 2);
    PanelTHD_V_part = AddValuePanel(QStringLiteral("PanelTHD_V_part"), QString(), voltageRows, 4);
    PanelTHD_I_part = AddValuePanel(QStringLiteral("PanelTHD_I_part"), QString(), currentRows, 3);
    // Both panels are created on either model and merely hidden on a standard one, so the two
    // pointers are set in both cases.
    PanelTHD_V_part->setVisible(PlusModel());
    PanelTHD_I_part->setVisible(PlusModel());
}

// --- spectra ---------------------------------------------------------------------------------------

TFrameQB_Spectrum::TFrameQB_Spectrum(TFormDornix* frame, uint16_t block, const QList<ChartRow>& charts)
    : TFrameQB_Page(frame)
    , m_block(block)
    , m_rows(charts)
{
    QFont font = this->font();
    font.setPointSize(PageTextSize());
    // Charts is filled in the order of the rows given, because ShowRegisters pairs Charts[c] with
    // m_rows[c] by index.
    for (const ChartRow& row : charts) {
        const QString suffix = QString::fromLatin1(row.suffix);
        Chart c;
        c.chart = new QChart;
        c.chart->setObjectName(QStringLiteral("ChartTHD_") + suffix);
        c.chart->setTitle(tr(row.title));
        c.chart->setTitleFont(font);
        c.chart->legend()->hide();
        c.chart->setMargins(QMargins(2, 2, 2, 2));
        auto* series = new QBarSeries;
        series->setObjectName(QStringLiteral("SeriesTHD_") + suffix);
        series->setBarWidth(0.6);
        c.bars = new QBarSet(QString());
        c.bars->setColor(Qt::red);
        c.bars->setBorderColor(Qt::red);
        series->append(c.bars);
        c.chart->addSeries(series);
        auto* axisX = new QValueAxis;
        // A bar is centred on its index, so half a unit on either side shows bars 2 to 31 in full
        // and leaves the placeholders 0 and 1 out of view.
        axisX->setRange(1.5, 31.5);
        // The anchor and the interval set below take effect only with dynamic ticks; together they
        // put the numbers at 2, 4, ... 30.
        axisX->setTickType(QValueAxis::TicksDynamic);
        axisX->setTickAnchor(2);
        // Every other harmonic is numbered: thirty two-digit numbers do not fit the chart's
        // width and the chart would elide them all.
        axisX->setTickInterval(2);
        axisX->setLabelFormat(QStringLiteral("%d"));
        axisX->setLineVisible(false);
        axisX->setMinorTickCount(0);
        axisX->setGridLineVisible(false);
        axisX->setLabelsFont(font);
        c.axisY = new QValueAxis;
        c.axisY->setRange(0, 10);
        c.axisY->setLabelFormat(QStringLiteral("%g%%"));
        c.axisY->setLabelsFont(font);
        c.chart->addAxis(axisX, Qt::AlignBottom);
        c.chart->addAxis(c.axisY, Qt::AlignLeft);
        // An axis can be attached only once both it and the series belong to the chart, so this
        // follows addSeries and addAxis.
        series->attachAxis(axisX);
        series->attachAxis(c.axisY);
        // 32 bars for 30 harmonics, so that the index of a bar, and of its mark, equals the
        // harmonic order. The marks are children of the chart and go with it.
        for (int i = 0; i < 32; ++i) {
            *c.bars << 0.0;
            auto* mark = new QGraphicsSimpleTextItem(c.chart);
            mark->setFont(font);
            mark->setBrush(Qt::red);
            c.marks << mark;
        }
        c.view = new QChartView(c.chart, this);
        c.view->setObjectName(QStringLiteral("ChartViewTHD_") + suffix);
        c.view->setRenderHint(QPainter::Antialiasing);
        c.view->setMinimumSize(560, 200);

        auto* row_ = new QFrame(this);
        auto* h = new QHBoxLayout(row_);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(c.view, 1);
        auto* buttons = new QVBoxLayout;
        auto* up = new QToolButton(row_);
        up->setObjectName(QStringLiteral("SpBtnUp_") + suffix);
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(row_);
        down->setObjectName(QStringLiteral("SpBtnDown_") + suffix);
        down->setArrowType(Qt::DownArrow);
        buttons->addStretch(1);
        buttons->addWidget(up);
        buttons->addWidget(down);
        buttons->addStretch(1);
        h->addLayout(buttons);
        // The last two items of the layout stay last; each new row lands just before them and so
        // below the charts added earlier.
        Content->insertWidget(Content->count() - 2, row_, 1);

        const int index = int(Charts.size());
        Charts << c;
        // The index is captured and not a reference to the chart, since Charts still grows in this
        // loop and may move its elements.
        auto step = [this, index](bool up) {
            QValueAxis* axis = Charts[index].axisY;
            axis->setMax(AxisStep(axis->max(), up));
            PlaceMarks(Charts[index]);
        };
        connect(up, &QToolButton::clicked, this, [step] { step(true); });
        connect(down, &QToolButton::clicked, this, [step] { step(false); });
        // The marks sit at fixed chart coordinates, so a resize or a new layout would leave them
        // away from their bars without this.
        connect(c.chart, &QChart::plotAreaChanged, this, [this, index] { PlaceMarks(Charts[index]); });
    }
}

// Steps the top of the percent axis through 5, 10, 15, 20, 30, 40, 50, 100, 150, ... 400 and stops
// at either end. The strict comparisons make the two directions mirror each other: 50 goes up to
// 100 and 100 back down to 50, while 50 goes down to 40 and 40 back up to 50.
double TFrameQB_Spectrum::AxisStep(double m, bool up)
{
    if (up) {
        if (m < 20)
            return m + 5;
        if (m < 50)
            return m + 10;
        if (m < 400)
            return m + 50;
        return m;
    }
    if (m > 50)
        return m - 50;
    if (m > 20)
        return m - 10;
    if (m > 5)
        return m - 5;
    return m;
}

// Gives no text to a value that rounds to zero, so the chart is not littered with zeros: 0.04 is
// blank, 0.06 reads 0.1. Comparing the formatted texts applies the same rounding and locale to
// both sides.
QString TFrameQB_Spectrum::MarkText(double value)
{
    const QLocale locale;
    const QString text = locale.toString(value, 'f', 1);
    return text == locale.toString(0.0, 'f', 1) ? QString() : text;
}

void TFrameQB_Spectrum::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    // Requiring the full block also keeps the word offsets below within the list.
    if (start != m_block || DornixBlockCount(start) != values.size())
        return;
    for (int c = 0; c < Charts.size(); ++c) {
        // Points 0 and 1 lie left of the visible axis; 2..31 are the harmonics.
        Chart& chart = Charts[c];
        chart.bars->replace(0, 0.0);
        chart.bars->replace(1, 0.0);
        // Words are hundredths of a percent. The 5th harmonic of voltage phase B is h = 3, word 34
        // + 3 = 37, and goes to bar 5; a word of 523 shows as 5.23.
        for (int h = 0; h < 30; ++h)
            chart.bars->replace(2 + h, values[m_rows[c].firstWord + h] / 100.0);
        PlaceMarks(chart);
    }
}

void TFrameQB_Spectrum::PlaceMarks(Chart& c)
{
    const QRectF area = c.chart->plotArea();
    for (int i = 0; i < c.marks.size(); ++i) {
        QGraphicsSimpleTextItem* mark = c.marks[i];
        const double value = c.bars->at(i);
        const QString text = i < 2 ? QString() : MarkText(value);
        // Set before the box is measured, as the box's width and height depend on the text.
        mark->setText(text);
        // A bar taller than the axis gets its mark at the top of the plot: 12 on an axis up to 10
        // is placed at 10 but still reads 12.0.
        const QPointF top = c.chart->mapToPosition(QPointF(i, std::min(value, c.axisY->max())));
        const QRectF box = mark->boundingRect();
        mark->setPos(top.x() - box.width() / 2, top.y() - box.height());
        // Taking the plot's middle height makes the test depend on the horizontal position alone,
        // so a mark standing above the plot's top edge is still shown.
        mark->setVisible(!text.isEmpty() && area.contains(QPointF(top.x(), area.center().y())));
    }
}

// Each phase takes 34 words, 30 harmonics and 4 further values, hence the first words 0, 34 and
// 68.
TFrameQB_THD_V::TFrameQB_THD_V(TFormDornix* frame)
    : TFrameQB_Spectrum(frame, kVoltageHarmonics,
                        {{"Va", "Harmonic Spectrum Volts AN/AB (2nd~31st)", 0},
                         {"Vb", "Harmonic Spectrum Volts BN/CA (2nd~31st)", 34},
                         {"Vc", "Harmonic Spectrum Volts CN/BC (2nd~31st)", 68}})
{
}

// Current phases take 33 words, one fewer than voltage phases, hence 0, 33 and 66.
TFrameQB_THD_I::TFrameQB_THD_I(TFormDornix* frame)
    : TFrameQB_Spectrum(frame, kCurrentHarmonics,
                        {{"Ia", "Harmonic Spectrum I A (2nd~31st)", 0},
                         {"Ib", "Harmonic Spectrum I B (2nd~31st)", 33},
                         {"Ic", "Harmonic Spectrum I C (2nd~31st)", 66}})
{
}

// --- phase angles ----------------------------------------------------------------------------------

namespace {

// Paints through its page, so that the diagram follows the logic form's angles.
class PhasorBox : public QWidget {
public:
    PhasorBox(TFrameQB_PhaseAngle* page, QWidget* parent)
        : QWidget(parent)
        , m_page(page)
    {
        setObjectName(QStringLiteral("PaintBoxPA"));
        setMinimumSize(320, 260);
    }

protected:
    // Nothing is cached here, so update() on the box is enough to redraw it from the form's
    // present angles and wiring.
    void paintEvent(QPaintEvent*) override { m_page->PaintBoxPAPaint(this); }

private:
    // Not owned: the box is a descendant of this page in the widget tree and is destroyed with it.
    TFrameQB_PhaseAngle* m_page;
};

// These rows supply only object names and captions, with no block or formatter; ShowRegisters
// finds the labels by name and fills them.
const QList<DornixValueRow> kLineToNeutralRows = {
    {"LabelPA_Va_Va", "Ph Angle V AN (V AN)", 0, 0, nullptr}, {"LabelPA_Va_Vb", "Ph Angle V BN (V AN)", 0, 0, nullptr},
    {"LabelPA_Va_Vc", "Ph Angle V CN (V AN)", 0, 0, nullptr}, {"LabelPA_Va_Ia", "Ph Angle I A (V AN)", 0, 0, nullptr},
    {"LabelPA_Va_Ib", "Ph Angle I B (V AN)", 0, 0, nullptr},  {"LabelPA_Va_Ic", "Ph Angle I C (V AN)", 0, 0, nullptr},
};

// V CA and I B have no row, as the angle block carries only three words for this wiring, 5 to 7.
const QList<DornixValueRow> kLineToLineRows = {
    {"LabelPA_Vab_Vab", "Ph Angle V AB (V AB)", 0, 0, nullptr},
    {"LabelPA_Vab_Vbc", "Ph Angle V BC (V AB)", 0, 0, nullptr},
    {"LabelPA_Vab_Ia", "Ph Angle I A (V AB)", 0, 0, nullptr},
    {"LabelPA_Vab_Ic", "Ph Angle I C (V AB)", 0, 0, nullptr},
};

// The labels that take each word of block 039D, in word order; the reference labels take 0.
const char* const kAngleLabels[] = {"LabelPA_Va_Vb", "LabelPA_Va_Vc", "LabelPA_Va_Ia", "LabelPA_Va_Ib",
                                    "LabelPA_Va_Ic", "LabelPA_Vab_Vbc", "LabelPA_Vab_Ia", "LabelPA_Vab_Ic"};

}  // namespace

TFrameQB_PhaseAngle::TFrameQB_PhaseAngle(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    PanelPhaseAngleLN = AddValuePanel(QStringLiteral("PanelPhaseAngleLN"), QString(), kLineToNeutralRows, 1);
    PanelPhaseAngleLL = AddValuePanel(QStringLiteral("PanelPhaseAngleLL"), QString(), kLineToLineRows, 1);
    // Line-to-neutral is the starting view, matching the form's initial wiring flag, until
    // ApplyWiring chooses.
    PanelPhaseAngleLL->hide();
    auto* diagram = new QFrame(this);
    diagram->setObjectName(QStringLiteral("PanelPhasor"));
    diagram->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(diagram);
    v->addWidget(new QLabel(tr("Phasor Diagram"), diagram));
    PaintBoxPA = new PhasorBox(this, diagram);
    v->addWidget(PaintBoxPA, 1);
    Content->insertWidget(Content->count() - 2, diagram, 1);
}

void TFrameQB_PhaseAngle::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (start != 0x039D || values.size() != 8 || !Form)
        return;
    // Only schedules a repaint, so it can come before the labels are filled.
    PaintBoxPA->update();
    const QString zero = DornixFormat::FormatAngle(0);
    SetValue(Value(QStringLiteral("LabelPA_Va_Va")), zero);
    SetValue(Value(QStringLiteral("LabelPA_Vab_Vab")), zero);
    // The labels of both wirings are filled although one panel is hidden, so a change of wiring
    // shows current values at once.
    for (int i = 0; i < 8; ++i)
        SetValue(Value(QString::fromLatin1(kAngleLabels[i])), DornixFormat::FormatAngle(Form->PhaseAngles[i]));
}

void TFrameQB_PhaseAngle::ApplyWiring(bool lineToLine)
{
    PanelPhaseAngleLL->setVisible(lineToLine);
    PanelPhaseAngleLN->setVisible(!lineToLine);
    // The diagram picks its vectors by the form's LineToLineWiring and not by this argument, so
    // the form's flag must agree by the time the repaint runs.
    PaintBoxPA->update();
}

void TFrameQB_PhaseAngle::PaintBoxPAPaint(QWidget* box)
{
    // Until valid angles have been stored the box stays empty, without even the circle.
    if (!Form || !Form->PhaseAnglesValid)
        return;
    QPainter canvas(box);
    canvas.setRenderHint(QPainter::Antialiasing);
    const int h = box->height();
    const int c = h / 2;
    // For a height of 260 the centre is 130 and the radius int(128 / 1.2) = 106, leaving 24 pixels
    // around the circle for labels. The width plays no part: the diagram fills a square at the
    // left edge.
    const int r = int((h / 2 - 2) / 1.2);
    canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(QPoint(c, c), r, r);
    canvas.setBrush(Qt::SolidPattern);
    const auto& a = Form->PhaseAngles;
    auto phasor = [&](const QString& label, double angle, const QColor& colour, int width) {
        canvas.setPen(QPen(colour, width));
        DrawPhasor(canvas, c, c, label, false, r, angle);
    };
    if (Form->LineToLineWiring) {
        // The first voltage is the reference at 0. The others are stored in tenths and drawn with
        // the sign turned: 1205 becomes -120.5. Words 5 to 7 serve this wiring and 0 to 4 the
        // other, in the order of kAngleLabels.
        phasor(tr("V AB"), 0, Qt::black, 2);
        phasor(tr("V BC"), -a[5] / 10.0, Qt::black, 2);
        phasor(tr("I A"), -a[6] / 10.0, QColor(Qt::yellow).darker(110), 1);
        phasor(tr("I C"), -a[7] / 10.0, Qt::red, 1);
    } else {
        phasor(tr("V A"), 0, Qt::black, 2);
        phasor(tr("V B"), -a[0] / 10.0, Qt::black, 2);
        phasor(tr("V C"), -a[1] / 10.0, Qt::black, 2);
        phasor(tr("I A"), -a[2] / 10.0, QColor(Qt::yellow).darker(110), 1);
        phasor(tr("I B"), -a[3] / 10.0, QColor(0, 255, 0), 1);
        phasor(tr("I C"), -a[4] / 10.0, Qt::red, 1);
    }
    canvas.setPen(Qt::black);
}
