// Printing of the recorder: the chart is cut into landscape pages, newest part first.

#include "device/ZyTrend.h"

#include "foundation/UserPrompt.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QToolBar>

#include <algorithm>

namespace {

// Page positions count 600 to the inch whatever the printer; PrintTrend scales the painter to the
// real resolution.
constexpr int UnitsPerInch = 600;    // printer units
constexpr int GridPixels = 30;
constexpr int LabelTimeTop = 252;
constexpr int EdgeLabelTop = TZyCustomTrend::ImageHeight;
// In image pixels: LayOutPages reserves this width scaled and PrintPage steps back by it, so one
// constant keeps both in line.
constexpr int GroupPictureRoom = 28;

// Draws at the logical size, so a grab from a high-density screen is not enlarged: 200 pixels at
// ratio 2 come out 100 wide. A null picture is skipped.
void DrawPicture(QPainter& p, int x, int y, const QPixmap& picture)
{
    if (!picture.isNull())
        p.drawPixmap(QRectF(QPointF(x, y), picture.deviceIndependentSize()), picture, QRectF(picture.rect()));
}

} // namespace

// Works in two measures: image pixels for the slice of the chart a page shows, printer units
// (pixels times Scale) for where that slice lands on paper. Page 0 is the newest slice.
TrendPrintLayout TZyCustomTrend::LayOutPages(int pageWidth, int pageHeight, int imageWidth, int paneCount)
{
    TrendPrintLayout layout;
    layout.PageWidth = pageWidth;
    layout.PageHeight = pageHeight;
    const int s = layout.Scale;
    layout.ScaledImageWidth = imageWidth * s;
    layout.GridStep = GridPixels * s;
    layout.PaneCount = paneCount;
    // Any count but 1 is laid out as two panes, each 120 high with the second starting at 128,
    // which leaves a gap of 8 pixels.
    layout.PaneHeight = (paneCount == 1 ? 240 : 120) * s;
    layout.PaneOffset = (paneCount == 1 ? 0 : 128) * s;
    layout.LabelWidth = GridPixels * s;
    layout.ChartTop = layout.MarginTop;
    layout.ChartLeft = layout.MarginLeft + GroupPictureRoom * s;
    layout.TotalWidth = layout.ScaledImageWidth + layout.LabelWidth + layout.MarginRight;

    // Every page keeps room for the group pictures at its left and the axis labels at its right
    // and holds whole grid steps, so page edges fall on grid lines counted from the newest end.
    const int chartRight = pageWidth - layout.MarginRight - layout.LabelWidth;
    // Whole grid steps only: room for 20.7 steps gives 20 * 30 = 600 pixels. At least one step is
    // kept, so the division below never meets zero on a narrow page.
    const int pagePixels = std::max(1, (chartRight - layout.ChartLeft) / layout.GridStep) * GridPixels;
    // Rounds up: 700 image pixels at 600 a page give (700 + 599) / 600 = 2 pages, page 0 showing
    // 100 to 700 and page 1 the remaining 0 to 100.
    layout.PageCount = std::max(1, (imageWidth + pagePixels - 1) / pagePixels);
    for (int page = 0; page < layout.PageCount; ++page) {
        const int imageRight = imageWidth - page * pagePixels;
        const int imageLeft = std::max(0, imageRight - pagePixels);
        const int width = (imageRight - imageLeft) * s;
        // A chart that fits on one page begins at the left; pieces of a longer one end at the right.
        const int right = layout.PageCount == 1 ? layout.ChartLeft + width : chartRight;
        layout.ImageRight << imageRight;
        layout.ImageLeft << imageLeft;
        layout.ChartRightEdge << right;
        layout.ChartLeftEdge << right - width;
        layout.ChartWidth << width;
        // -1 stands for no sample on this page until PrintTrend finds one.
        layout.FirstSample << -1;
        layout.LastSample << -1;
        layout.FirstSampleX << -1;
    }
    return layout;
}

// The layout and the sample range of each page are complete before the first page is painted, as
// PrintPage reads both from m_printLayout.
void TZyCustomTrend::PrintTrend(QPrinter& printer)
{
    m_printedPageNumbers.clear();
    if (m_printToolBar.isNull()) {
        // Printing without the menu having been opened still prints the legend and groups.
        m_printLabelU = LabelU->grab();
        m_printLabelI = LabelI->grab();
        m_printToolBar = ToolBar1->grab();
    }
    // Positions count from the paper's corner, because LayOutPages adds the margins itself.
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer)) {
        Prompt().error(QStringLiteral("Printing failed."));
        return;
    }
    const QRectF paper = printer.pageLayout().fullRectPoints();
    // Points count 72 to the inch: a side of 792 points becomes 6600 units.
    const double toUnits = UnitsPerInch / 72.0;
    m_printLayout = LayOutPages(qRound(paper.width() * toUnits), qRound(paper.height() * toUnits),
                                m_canvas.width(), PaneCount());
    // Hand each page the samples that fall within it.
    if (m_capacity > 0) {
        for (int page = 0; page < m_printLayout.PageCount; ++page) {
            // Goes from the newest sample, at the last index, to older ones, so FirstSample gets
            // the highest index on a page and LastSample the lowest.
            for (int i = 0; i <= m_visibleCount && m_capacity - 1 - i >= 0; ++i) {
                const int sample = m_capacity - 1 - i;
                if (TimeStamps[m_capacity - 1] - TimeStamps[sample] > 100.0)
                    break;
                const auto x = SampleX(sample, m_canvas.width());
                if (!x)
                    continue;
                // Both ends count, so a sample exactly on a page edge belongs to both neighbouring
                // pages.
                if (*x >= m_printLayout.ImageLeft[page] && *x <= m_printLayout.ImageRight[page]) {
                    if (m_printLayout.FirstSample[page] < 0) {
                        m_printLayout.FirstSample[page] = sample;
                        // Measured back from the right edge: a sample 10 pixels short of
                        // ImageRight lies 10 * Scale units left of ChartRightEdge.
                        m_printLayout.FirstSampleX[page] = m_printLayout.ChartRightEdge[page]
                            - int(m_printLayout.ImageRight[page] - *x) * m_printLayout.Scale;
                    }
                    m_printLayout.LastSample[page] = sample;
                }
                if (*x <= 0)
                    break;
            }
        }
    }
    // A 1200 dpi printer gives 2, a 300 dpi one 0.5.
    const double toDevice = printer.resolution() / double(UnitsPerInch);
    p.scale(toDevice, toDevice);
    for (int page = 0; page < m_printLayout.PageCount; ++page) {
        // The painter's begin() has already opened the first sheet.
        if (page > 0)
            printer.newPage();
        PrintPage(p, page);
    }
    p.end();
}

void TZyCustomTrend::PrintPage(QPainter& p, int page)
{
    const TrendPrintLayout& layout = m_printLayout;
    const int s = layout.Scale;
    const int imageLeft = layout.ImageLeft[page];
    const int imageRight = layout.ImageRight[page];
    const int oldestVisible = m_capacity - 1 - m_visibleCount;
    QFont font = this->font();
    // A size in points would follow the printer's resolution; a pixel size keeps the text in
    // proportion to the chart.
    font.setPixelSize(QFontInfo(this->font()).pixelSize());
    const QFontMetrics fm(font);
    const int lineHeight = fm.height();

    // The chart is drawn in image pixels, scaled and shifted onto the page.
    p.save();
    // Puts image column imageRight on ChartRightEdge. The shift comes before the scale because it
    // is in printer units.
    p.translate(layout.ChartRightEdge[page] - imageRight * s, layout.ChartTop);
    p.scale(s, s);
    p.setFont(font);
    p.setClipRect(QRect(imageLeft, 0, imageRight - imageLeft, ImageHeight));
    DrawPanes(p, imageLeft, imageRight, true);
    // Indexes grow towards newer samples: a page holding 500 down to 400 draws its lines from 501
    // to 399, as far as those exist. A page without samples gets the whole visible range, so a
    // line that merely crosses it is still drawn.
    const int first = layout.FirstSample[page];
    const int last = layout.LastSample[page];
    // One sample beyond each end carries the lines across the page edges.
    DrawTraceLines(p, first >= 0 ? std::min(first + 1, m_capacity - 1) : m_capacity - 1,
                   last >= 0 ? std::max(last - 1, oldestVisible) : oldestVisible);
    // Tag texts and axis labels may reach outside the slice of the chart.
    p.setClipping(false);

    int tagsBottom = LabelTimeTop - 2;
    for (int sample = first; sample >= 0 && sample >= last; --sample) {
        if (!m_tags[sample])
            continue;
        const auto x = SampleX(sample, m_canvas.width());
        if (!x)
            continue;
        const int xi = int(*x);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        for (const Pane& pane : Panes())
            p.drawLine(xi, pane.top, xi, pane.top + pane.height - 1);
        QStringList lines{TimeText(TimeStamps[sample], TimeTextKind::Tag)};
        if (m_showValues)
            lines += ValueLines(sample);
        int y = LabelTimeTop - 2;
        for (const QString& line : lines) {
            const int w = fm.horizontalAdvance(line);
            p.drawText(QRect(xi - w / 2, y, w, lineHeight), Qt::AlignCenter, line);
            y += lineHeight;
        }
        tagsBottom = std::max(tagsBottom, y);
    }

    // The newest page holds the right end of the chart. When everything fits on one page, both
    // this block and the one for the last page run.
    if (page == 0) {
        const QVector<Pane> panes = Panes();
        const int count = int(panes.size());
        p.setPen(Qt::black);
        for (const Pane& pane : panes) {
            if (pane.voltage ? !VoltagesShown() : !CurrentsShown())
                continue;
            const auto labels = pane.voltage ? VoltageAxisLabels() : CurrentAxisLabels();
            // Label tops near the quarters of a pane: 2, 58, 118, 178, 234 for one pane and 2, 28,
            // 58, 88, 114 for two. Adding the ascent turns a top into the baseline that drawText
            // expects.
            const int offsets[5] = {2, 60 / count - 2, 120 / count - 2, 180 / count - 2, 240 / count - 6};
            for (int k = 0; k < 5; ++k)
                p.drawText(QPoint(imageRight + 4, pane.top + offsets[k] + fm.ascent()), labels[k]->text());
        }
        // A label in a window that is not on screen is invisible yet not hidden, so isHidden()
        // still lets it print.
        if (!LabelTimeRight->isHidden()) {
            const QString text = LabelTimeRight->text();
            p.drawText(QPoint(imageRight - fm.horizontalAdvance(text), EdgeLabelTop + fm.ascent()), text);
        }
        const int legendTop = std::max(EdgeLabelTop + lineHeight, tagsBottom) + 4;
        DrawPicture(p, imageLeft, legendTop, m_printToolBar);
        const int legendBottom = legendTop + int(m_printToolBar.deviceIndependentSize().height());
        const int step = std::max(8, lineHeight);
        const QString lines[3] = {
            Description.isEmpty() ? QString() : QStringLiteral("Graph Description: ") + Description,
            RecordingTime > 0 ? QStringLiteral("Recording Time: ") + RecordingTimeText() : QString(),
            Reason.isEmpty() ? QString() : QStringLiteral("Recording Reason: ") + Reason,
        };
        // Each line has a fixed slot; an empty one leaves a gap instead of moving the others up.
        for (int k = 0; k < 3; ++k) {
            if (!lines[k].isEmpty())
                p.drawText(QPoint(imageLeft, legendBottom + 10 + k * step + fm.ascent()), lines[k]);
        }
    }
    if (page == layout.PageCount - 1) {
        // Shown groups at their panes, a hidden one in the slot left over.
        const bool voltagesFirst = VoltagesShown() || !CurrentsShown();
        // Currents take the first slot only when they alone are shown; 128 is the top of the
        // second slot.
        DrawPicture(p, imageLeft - GroupPictureRoom, voltagesFirst ? 0 : 128, m_printLabelU);
        DrawPicture(p, imageLeft - GroupPictureRoom, voltagesFirst ? 128 : 0, m_printLabelI);
        if (!LabelTimeLeft->isHidden()) {
            p.setPen(Qt::black);
            p.drawText(QPoint(imageLeft, EdgeLabelTop + fm.ascent()), LabelTimeLeft->text());
        }
    }
    p.restore();

    QFont pageFont = font;
    // Back in printer units after restore(), so the size is multiplied by Scale to match the
    // chart's text.
    pageFont.setPixelSize(QFontInfo(this->font()).pixelSize() * s);
    p.setFont(pageFont);
    p.setPen(Qt::black);
    const QString number = QStringLiteral("Page %1 of %2").arg(page + 1).arg(layout.PageCount);
    const int height = QFontMetrics(pageFont).height();
    p.drawText(QRect(0, layout.PageHeight - layout.MarginBottom - height, layout.PageWidth, height),
               Qt::AlignHCenter | Qt::AlignBottom, number);
    m_printedPageNumbers << number;
}
