#include "device/ValueLabel.h"

#include "device/DevicePage.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

TValueLabel::TValueLabel(QWidget* parent, int leastWidth)
    : QLabel(parent)
    , m_leastWidth(leastWidth)
{
}

namespace {

bool Polished(const QWidget* widget) { return widget->testAttribute(Qt::WA_WState_Polished); }

} // namespace

int TValueLabel::WidthFor(const QString& text) const
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    // A framed label indents its text by half an "x" (QLabel's own rule), an indent given by that.
    const int indentWidth = indent() >= 0 ? indent() : frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    int advance = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        advance = std::max(advance, metrics.horizontalAdvance(line));
    return advance + margins.left() + margins.right() + 2 * margin() + indentWidth + 1;
}

void TValueLabel::Refit()
{
    const QMargins margins = contentsMargins();
    m_extraWidth = WidthFor(QString());
    const QFontMetrics metrics = fontMetrics();
    // The height of so many lines as the font lays them out (an underlined font's is a pixel taller).
    const int lines = std::max(metrics.height() + (m_lines - 1) * metrics.lineSpacing(),
                               metrics.size(0, QStringList(m_lines, QStringLiteral("0")).join(QLatin1Char('\n'))).height());
    setFixedSize(std::max(m_leastWidth, WidthFor(m_widest)), lines + margins.top() + margins.bottom() + 2 * margin());
}

void TValueLabel::FitText(const QString& text)
{
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    if (!Polished(this)) {
        // Measured with the font and style the label has once polished (a page sets them after
        // making its labels); only the widest text is kept until then.
        m_lines = std::max(m_lines, lines);
        if (m_widest.isEmpty() || WidthFor(text) > WidthFor(m_widest))
            m_widest = text;
        return;
    }
    if (lines > m_lines || WidthFor(text) > maximumWidth()) {
        m_lines = std::max(m_lines, lines);
        if (WidthFor(text) > WidthFor(m_widest))
            m_widest = text;
        Refit();
    }
}

void TValueLabel::ShowText(const QString& text)
{
    if (!m_waiting && text == m_given)
        return;
    m_given = text;
    // Every text is the newest: the one shown again drops what waited; one that waited, given
    // again once the label is in view, shows now.
    if (m_waiting && text == QLabel::text()) {
        m_waiting = false;
        return;
    }
    if (OutOfView()) {
        if (!m_waiting) {
            m_waiting = true;
            if (TDevicePage* page = Page())
                page->NoteWaitingValue();
        }
        return;
    }
    m_waiting = false;
    Show();
}

void TValueLabel::Show()
{
    if (!Polished(this)) {
        FitText(m_given);
        setText(m_given);
        return;
    }
    // A text whose characters' advances, summed, fit needs no measure of its layout.
    const QFontMetrics metrics = fontMetrics();
    int bound = m_extraWidth;
    bool lineBreak = false;
    for (QChar c : std::as_const(m_given)) {
        bound += metrics.horizontalAdvance(c);
        lineBreak = lineBreak || c == QLatin1Char('\n');
    }
    if (bound > maximumWidth() || lineBreak)
        FitText(m_given);
    setText(m_given);
}

bool TValueLabel::ShowWaitingText()
{
    if (!m_waiting || OutOfView())
        return false;
    m_waiting = false;
    Show();
    return true;
}

bool TValueLabel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange: {
        const bool handled = QLabel::event(event);
        // Before it is polished the label's font and style are not yet its own: measured once,
        // at the polish, instead of at every font or style a page sets while building.
        if (event->type() == QEvent::Polish || Polished(this))
            Refit();
        return handled;
    }
    case QEvent::Show:
        ShowWaitingText();
        break;
    case QEvent::Paint:
        // A text given with QLabel::setText, past ShowText: it is the label's text now, and the
        // label widens to hold it whole.
        if (!m_waiting && text() != m_given) {
            m_given = text();
            FitText(m_given);
        }
        break;
    default:
        break;
    }
    return QLabel::event(event);
}

TDevicePage* TValueLabel::Page() const
{
    if (!m_pageFound) {
        m_pageFound = true;
        for (QWidget* w = parentWidget(); w && !m_page; w = w->parentWidget())
            m_page = qobject_cast<TDevicePage*>(w);
    }
    return m_page;
}

bool TValueLabel::OutOfView() const
{
    // A label in a window never shown (a page made aside, a test's) shows every text at once.
    const QWidget* top = window();
    if (!top->isVisible())
        return false;
    if (!isVisible())
        return true;
    const TDevicePage* page = Page();
    return page ? page->OutOfView() : top->isMinimized();
}
