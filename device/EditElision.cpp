/*
 * Shortens text too long for its line edit: while such an edit lacks the focus, it is painted with
 * an ellipsis at its right end, and its tooltip gives the full value. One event filter on the
 * application takes over the paint and tooltip events of these edits and leaves other events to
 * Qt. Painting, tooltip and the fit test share one text rectangle, so what is measured is what is
 * drawn.
 */
#include "device/EditElision.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace {

// QLineEdit keeps this much room on each side of its text inside its contents.
constexpr int EditHorizontalMargin = 2;

QStyleOptionFrame PanelOption(const QLineEdit* edit)
{
    QStyleOptionFrame panel;
    panel.initFrom(edit);
    panel.rect = edit->rect();
    panel.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    if (edit->isReadOnly())
        panel.state |= QStyle::State_ReadOnly;
    panel.features = QStyleOptionFrame::None;
    return panel;
}

// Where the edit draws its text.
QRect TextRect(const QLineEdit* edit)
{
    const QStyleOptionFrame panel = PanelOption(edit);
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit);
    // Contents 100 px wide with text margins of 3 on both sides leave 100 - 6 - 4 = 90 px for the
    // text.
    return contents.marginsRemoved(edit->textMargins()).adjusted(EditHorizontalMargin, 0, -EditHorizontalMargin, 0);
}

// An edit the rule is for: not a picker's, a spin box's or a list's own edit.
bool Ruled(const QLineEdit* edit)
{
    const QWidget* owner = edit->parentWidget();
    return !qobject_cast<const QAbstractSpinBox*>(owner) && !qobject_cast<const QComboBox*>(owner);
}

void PaintElided(QLineEdit* edit)
{
    QPainter painter(edit);
    const QStyleOptionFrame panel = PanelOption(edit);
    edit->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, edit);
    const QString shown = ElidedEditText(edit);
    painter.setPen(edit->palette().color(edit->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.setFont(edit->font());
    // Leading and trailing alignment become left or right by the layout direction; the vertical
    // part is masked off because the text is centred vertically below.
    const Qt::Alignment horizontal = QStyle::visualAlignment(edit->layoutDirection(), edit->alignment()) & Qt::AlignHorizontal_Mask;
    painter.drawText(TextRect(edit), int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    edit->setProperty(ElidedTextProperty, shown);
}

class EditElisionFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // An application filter sees the events of all kinds of objects, so the cheap type test
        // comes before the cast and the text measuring.
        if (type != QEvent::Paint && type != QEvent::ToolTip)
            return false;
        auto* edit = qobject_cast<QLineEdit*>(object);
        if (!edit || !EditElides(edit))
            return false;
        if (type == QEvent::ToolTip)
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), EditToolTipText(edit), edit);
        else
            PaintElided(edit);
        // True ends the event here; otherwise the edit would paint its unshortened text over this.
        return true;
    }
};

}  // namespace

void InstallEditElision()
{
    static EditElisionFilter* filter = nullptr;
    // Called before the application exists, this installs nothing and a later call still can; once
    // installed, further calls do nothing.
    if (filter || !qApp)
        return;
    filter = new EditElisionFilter(qApp);
    qApp->installEventFilter(filter);
}

bool EditElides(const QLineEdit* edit)
{
    // An edit with the focus keeps Qt's own painting, with its cursor, selection and scrolling.
    if (!edit || edit->hasFocus() || !Ruled(edit))
        return false;
    const QString text = edit->displayText();
    // Empty text is left to Qt, which draws the placeholder. With 90 px of room, a text 90 px wide
    // fits and one of 91 is shortened.
    return !text.isEmpty() && edit->fontMetrics().horizontalAdvance(text) > TextRect(edit).width();
}

QString ElidedEditText(const QLineEdit* edit)
{
    if (!EditElides(edit))
        return edit ? edit->displayText() : QString();
    return edit->fontMetrics().elidedText(edit->displayText(), Qt::ElideRight, TextRect(edit).width());
}

QString EditToolTipText(const QLineEdit* edit)
{
    if (!EditElides(edit))
        return edit ? edit->toolTip() : QString();
    // A password's characters stay hidden: its tip shows what the edit shows.
    const QString value = edit->echoMode() == QLineEdit::Normal ? edit->text() : edit->displayText();
    // The edit's own tip follows the value on a new line.
    return edit->toolTip().isEmpty() ? value : value + QLatin1Char('\n') + edit->toolTip();
}
