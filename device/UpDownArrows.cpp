/*
 * Draws an up and a down arrow in one widget beside a line edit and turns clicks into calls of the
 * step function. An event filter on the edit keeps the widget at the edit's height. A press stores
 * its half in m_pressed, painting shows that half sunken, and the release steps only if it lands
 * on the same half.
 */
#include "device/UpDownArrows.h"

#include <QEvent>
#include <QLineEdit>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

UpDownArrows::UpDownArrows(QWidget* parent, QLineEdit* edit, std::function<void(int step)> step)
    : QWidget(parent)
    , m_edit(edit)
    , m_step(std::move(step))
{
    // As high as the edit, never stretched past it by the row's height.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicking an arrow leaves the keyboard focus where it was, for instance in the edit being
    // stepped.
    setFocusPolicy(Qt::NoFocus);
    if (edit)
        edit->installEventFilter(this);
}

int UpDownArrows::EditHeight() const
{
    // Without an edit the font decides: a font 16 high gives halves of 11, so 22 in all.
    if (!m_edit)
        return 2 * std::max(10, fontMetrics().height() / 2 + 3);
    return std::clamp(m_edit->sizeHint().height(), m_edit->minimumHeight(), m_edit->maximumHeight());
}

bool UpDownArrows::eventFilter(QObject* watched, QEvent* event)
{
    // The edit took another height: the arrows follow it.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && watched == m_edit
        && (minimumHeight() != m_edit->height() || maximumHeight() != m_edit->height()))
        setFixedHeight(m_edit->height());
    return QWidget::eventFilter(watched, event);
}

QSize UpDownArrows::minimumSizeHint() const
{
    // As wide as a line of text is high, so that each half's arrow is easy to hit.
    const int line = fontMetrics().height();
    return {std::max(16, line + 2), EditHeight()};
}

QSize UpDownArrows::sizeHint() const { return minimumSizeHint(); }

QRect UpDownArrows::HalfRect(int step) const
{
    const int half = height() / 2;
    // An odd height gives its spare pixel to the lower half, as StepAt splits it: 25 high makes 12
    // above and 13 below.
    return step > 0 ? QRect(0, 0, width(), half) : QRect(0, half, width(), height() - half);
}

int UpDownArrows::StepAt(const QPoint& point) const { return point.y() < height() / 2 ? 1 : -1; }

void UpDownArrows::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int step : {1, -1}) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = HalfRect(step);
        option.state |= QStyle::State_Raised;
        if (m_pressed == step) {
            option.state |= QStyle::State_Sunken;
            option.state &= ~QStyle::State_Raised;
        }
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        const int inset = std::max(2, option.rect.height() / 5);
        option.rect = option.rect.adjusted(inset, inset, -inset, -inset);
        style()->drawPrimitive(step > 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &option,
                               &painter, this);
    }
}

void UpDownArrows::mousePressEvent(QMouseEvent* event)
{
    // The base handler ignores the event, so other buttons pass on to the parent.
    if (event->button() != Qt::LeftButton || !isEnabled())
        return QWidget::mousePressEvent(event);
    m_pressed = StepAt(event->position().toPoint());
    update();
}

void UpDownArrows::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    // A click: released over the half it was pressed on.
    const int pressed = m_pressed;
    // Cleared before m_step runs, so the half is no longer held if the step repaints or opens a
    // box.
    m_pressed = 0;
    update();
    if (rect().contains(event->position().toPoint()) && StepAt(event->position().toPoint()) == pressed && isEnabled())
        m_step(pressed);
}
