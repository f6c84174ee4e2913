#pragma once

#include <QList>
#include <QPainter>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QTreeWidget;

// Parts several Dornix-Z pages build on: the report lists of the demand and record pages and
// the paint boxes of the diagram pages.

// A report list of fixed rows: the columns' captions and widths, the rows' captions.
QTreeWidget* DornixZReportList(QWidget* parent, const QString& name, const QList<QPair<QString, int>>& columns,
                               const QStringList& rows);

// A widget that paints through its page, so that a diagram follows the logic form's stores.
class ZPaintBox : public QWidget {
public:
    ZPaintBox(const QString& name, QSize size, QWidget* parent, std::function<void(QWidget*, QPainter&)> paint)
        : QWidget(parent)
        , m_paint(std::move(paint))
    {
        setObjectName(name);
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter canvas(this);
        canvas.setRenderHint(QPainter::Antialiasing);
        m_paint(this, canvas);
    }

private:
    std::function<void(QWidget*, QPainter&)> m_paint;
};
