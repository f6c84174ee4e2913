#pragma once

#include "foundation/WidgetsFwd.h"

#include <QList>
#include <QSlider>
#include <QWidget>

// The memory bar of the data-log settings pages: a horizontal slider whose selection (the
// sectors of the log the page edits, from where the log before it ends to the position) is
// drawn in its groove.
class TSectorBar : public QSlider {
public:
    explicit TSectorBar(QWidget* parent);

    void SetSelection(int start, int end);
    int SelectionStart() const { return m_start; }
    int SelectionEnd() const { return m_end; }

    // The x of the handle's centre at value, in the bar's own coordinates.
    int PositionOf(int value) const;
    // The groove's part the selection covers (empty for an empty selection).
    QRect SelectionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_start = 0;
    int m_end = 0;
};

// The numbers under a sector bar, each label centred under the bar's position its number names,
// so the scale agrees with the bar at any width and range; a hidden label takes no room.
class TSectorScale : public QWidget {
public:
    TSectorScale(TSectorBar* bar, QWidget* parent);

    // A mark: a label whose text is the value it stands under.
    QLabel* AddMark(const QString& name, int value);
    const QList<QLabel*>& Marks() const { return m_marks; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceMarks();

    TSectorBar* m_bar;
    QList<QLabel*> m_marks;
};
