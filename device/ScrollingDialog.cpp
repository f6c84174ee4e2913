/*
 * Lets a dialog ask for its content's full size and still fit a low screen. The scroll area
 * reports the body's own hint as its preferred size and a small one as its minimum. FitToScreen
 * works from the hints the dialog gives at that moment, so it belongs after the body has been
 * filled.
 */
#include "device/ScrollingDialog.h"

#include "device/PageColumn.h"

#include <QBoxLayout>
#include <QDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// Asks for its body's whole size (a plain scroll area asks for a fixed number of lines).
class BodyScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        const QWidget* body = widget();
        if (!body)
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return body->sizeHint().expandedTo(body->minimumSizeHint()) + QSize(frame, frame);
    }

    // A few lines of the body, and as wide as a line of text: the rest scrolls.
    QSize minimumSizeHint() const override
    {
        const QWidget* body = widget();
        if (!body)
            return QScrollArea::minimumSizeHint();
        const int frame = 2 * frameWidth();
        const int lines = 6 * fontMetrics().height();
        const int line = 40 * fontMetrics().averageCharWidth();
        // The smaller of body and limit counts: with a font 16 pixels high the limit is 96, so a
        // body of 300 asks for 96 and one of 50 for 50, plus the frame and a scroll bar. Room for
        // both bars is counted even while they are hidden.
        return {std::min(body->minimumSizeHint().width(), line) + frame + verticalScrollBar()->sizeHint().width(),
                std::min(body->minimumSizeHint().height(), lines) + frame + horizontalScrollBar()->sizeHint().height()};
    }
};

} // namespace

QWidget* AddScrollingBody(QDialog* dialog, QBoxLayout* outer)
{
    auto* area = new BodyScrollArea(dialog);
    area->setObjectName(QStringLiteral("ScrollBody"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* body = new QWidget(area);
    body->setObjectName(QStringLiteral("PanelBody"));
    area->setWidget(body);
    KeepFittedToContent(area);
    outer->addWidget(area, 1);
    return body;
}

void FitToScreen(QDialog* dialog)
{
    QSize wanted = dialog->sizeHint().expandedTo(dialog->minimumSizeHint());
    if (const QScreen* screen = dialog->screen()) {
        const int titleBar = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
        const QSize free = screen->availableGeometry().size() - QSize(0, titleBar);
        // The minimum is applied last and wins: 900 wanted with 738 free gives 738, but a minimum
        // of 760 gives 760.
        wanted = wanted.boundedTo(free).expandedTo(dialog->minimumSizeHint());
    }
    dialog->resize(wanted);
}
