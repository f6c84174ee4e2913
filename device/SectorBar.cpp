/*
 * Draws a slider with a highlighted stretch in its groove and keeps number labels aligned under
 * it. TSectorBar turns values into x positions from the current style's groove and handle, and
 * both the selection and the scale's labels use that one conversion. TSectorScale watches the bar
 * and its own labels through event filters and places the labels again when these change. It holds
 * the bar by plain pointer, so the bar must still exist whenever labels are placed.
 */
#include "device/SectorBar.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStylePainter>

#include <algorithm>

TSectorBar::TSectorBar(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
}

void TSectorBar::SetSelection(int start, int end)
{
    if (start == m_start && end == m_end)
        return;
    m_start = start;
    m_end = end;
    update();
}

int TSectorBar::PositionOf(int value) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre travels the groove less one handle width: with a groove at 0, 210 wide,
    // and a handle of 10, the span is 200, so 25 in a range of 0 to 100 lands at 5 + 50 = 55. A
    // value of 150 is clamped to 100 and lands at 205.
    const int span = groove.width() - handle.width();
    return groove.x() + handle.width() / 2
           + QStyle::sliderPositionFromValue(minimum(), maximum(), std::clamp(value, minimum(), maximum()), span,
                                             option.upsideDown);
}

QRect TSectorBar::SelectionRect() const
{
    const int lo = std::min(m_start, m_end);
    const int hi = std::max(m_start, m_end);
    if (lo == hi)
        return {};
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const int left = PositionOf(lo);
    const int right = PositionOf(hi);
    return QRect(left, groove.center().y() - 2, right - left, 5);
}

void TSectorBar::paintEvent(QPaintEvent*)
{
    // Groove and ticks, the selection over the groove, then the handle over both.
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    painter.drawComplexControl(QStyle::CC_Slider, option);
    if (const QRect selection = SelectionRect(); !selection.isEmpty())
        painter.fillRect(selection, palette().color(QPalette::Highlight));
    option.subControls = QStyle::SC_SliderHandle;
    painter.drawComplexControl(QStyle::CC_Slider, option);
}

TSectorScale::TSectorScale(TSectorBar* bar, QWidget* parent)
    : QWidget(parent)
    , m_bar(bar)
{
    bar->installEventFilter(this);
    connect(bar, &QSlider::rangeChanged, this, [this] { PlaceMarks(); });
}

QLabel* TSectorScale::AddMark(const QString& name, int value)
{
    auto* label = new QLabel(QString::number(value), this);
    label->setObjectName(name);
    label->installEventFilter(this);
    m_marks << label;
    updateGeometry();
    PlaceMarks();
    return label;
}

QSize TSectorScale::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLabel* mark : m_marks) {
        width += mark->sizeHint().width();
        height = std::max(height, mark->sizeHint().height());
    }
    return {width, height};
}

QSize TSectorScale::minimumSizeHint() const { return sizeHint(); }

bool TSectorScale::event(QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show
        || event->type() == QEvent::LayoutRequest)
        PlaceMarks();
    return QWidget::event(event);
}

bool TSectorScale::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Placing a mark can itself send it a Move or Resize and lead back here; that settles, since a
    // label already in its place gets no new event.
    if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::StyleChange || type == QEvent::FontChange
        || (watched != m_bar && (type == QEvent::Show || type == QEvent::Hide)))
        PlaceMarks();
    return QWidget::eventFilter(watched, event);
}

void TSectorScale::PlaceMarks()
{
    // Bar and scale need not share a parent, so the offset goes through global coordinates.
    const int left = mapFromGlobal(m_bar->mapToGlobal(QPoint(0, 0))).x();
    for (QLabel* mark : m_marks) {
        const QSize size = mark->sizeHint();
        const int centre = left + m_bar->PositionOf(mark->text().toInt());
        // Keeps a mark whole inside the scale: 30 wide and centred at 195 in a width of 200, it
        // goes to 170 rather than 180. The inner max stops the upper bound from dropping below 0,
        // which std::clamp does not allow.
        const int x = std::clamp(centre - size.width() / 2, 0, std::max(width() - size.width(), 0));
        mark->setGeometry(x, 0, size.width(), size.height());
    }
}
