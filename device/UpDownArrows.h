#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>



// The up and down arrows of an edit drawn as one control, as a spin box draws its own: the upper
// half steps up, the lower half down, one step a click. It is never narrower than its font makes
// an arrow easy to hit, and stands exactly as high as the edit it steps, whatever height the edit
// is given (a fixed one, a larger text size).
class UpDownArrows final : public QWidget {
    Q_OBJECT
public:
    // step is called with +1 or -1.
    UpDownArrows(QWidget* parent, QLineEdit* edit, std::function<void(int step)> step);

    // The edit the arrows step (none once it is being destroyed).
    QLineEdit* Edit() const { return qobject_cast<QLineEdit*>(m_edit.data()); }

    // The step of the half at a point of the control (+1 upper, -1 lower).
    int StepAt(const QPoint& point) const;
    // The half that steps by step, in the control's coordinates.
    QRect HalfRect(int step) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The height the edit takes when laid out; the arrows follow the height it is given.
    int EditHeight() const;

    // Held as a widget: the edit's own events reach the filter also while it is being destroyed,
    // when it is a line edit no more, and looking at it as one then is undefined.
    QPointer<QWidget> m_edit;
    std::function<void(int)> m_step;
    // The half held down (+1, -1), drawn sunken; 0 for none.
    int m_pressed = 0;
};
