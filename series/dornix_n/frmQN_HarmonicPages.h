#pragma once

// The harmonic pages of the Dornix-N view: the spectra of the three generations (2nd to 15th or
// 25th, 2nd to 31st, and 2nd to 63rd in two ranges) from one design, and the THD table.

#include "series/dornix_n/frmQN_ViewPage.h"

#include <QChartView>
#include <QHash>

class QBarSet;
class QGraphicsSimpleTextItem;
class QToolButton;
class QValueAxis;

// A bar chart of harmonic orders: the point added n-th lies at x = n, the bottom axis shows the
// chart's orders only, each bar carries its value as a mark (none for a zero bar).
class QNSpectrumChart : public QChartView {
    Q_OBJECT
public:
    QNSpectrumChart(QWidget* parent, const QString& name, const QString& seriesName, const QString& title,
                    int firstOrder, int lastOrder);

    // Clears the series, adds zeros up to the first order, then words[first..first+count) / 100.
    void Fill(const QList<uint16_t>& words, int first, int count);
    QList<double> Values() const;
    double AxisMaximum() const;
    void SetAxisMaximum(double maximum);
    void SetFontSize(int points);
    QStringList MarkTexts() const;

    QBarSet* Series = nullptr;

private:
    void PlaceMarks();

    int m_firstOrder;
    QValueAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
    QList<QGraphicsSimpleTextItem*> m_marks;
};

struct QNSpectrumDesign;

class QNSpectrumPage : public QNViewPage {
    Q_OBJECT
public:
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    // The buttons of one row (0 the first phase): a zoom step of every chart of the row, and the
    // switch between the 2nd-31st and the 32nd-63rd chart.
    void SpBtnUpClick(int row);
    void SpBtnDownClick(int row);
    void SpBtnCycClick(int row);

    // The left-axis maximum after one step up or down.
    static double ZoomStep(double maximum, bool up);
    // A bar's mark: empty for a value that shows as "0.0".
    static QString SeriesTHD_VaGetMarkText(double value);

    QNSpectrumChart* Chart(const QString& name) const { return m_charts.value(name); }
    // The chart whose series has this name.
    QNSpectrumChart* ChartOfSeries(const QString& seriesName) const;

protected:
    QNSpectrumPage(TFormDornixTN* owner, const QNSpectrumDesign& design);
    // The charts' titles and axis labels follow the page's text size.
    void changeEvent(QEvent* event) override;

private:
    QList<QNSpectrumChart*> RowCharts(int row) const;

    const QNSpectrumDesign& m_design;
    QHash<QString, QNSpectrumChart*> m_charts;
};

// Below firmware "2.01": 2nd-15th, or 2nd-25th for the Dornix-SN.
class TFrameQN_THD_V : public QNSpectrumPage {
    Q_OBJECT
public:
    explicit TFrameQN_THD_V(TFormDornixTN* owner);
};

class TFrameQN_THD_I : public QNSpectrumPage {
    Q_OBJECT
public:
    explicit TFrameQN_THD_I(TFormDornixTN* owner);
};

// From "2.01" below "3.01": 2nd-31st with the six THD values.
class TFrameQNB_THD_V : public QNSpectrumPage {
    Q_OBJECT
public:
    explicit TFrameQNB_THD_V(TFormDornixTN* owner);
};

class TFrameQNB_THD_I : public QNSpectrumPage {
    Q_OBJECT
public:
    explicit TFrameQNB_THD_I(TFormDornixTN* owner);
};

// From "3.01": 2nd-31st for the Dornix-PN/MN/RN, 2nd-31st and 32nd-63rd for the others.
class TFrameQN9_THD_V : public QNSpectrumPage {
    Q_OBJECT
public:
    explicit TFrameQN9_THD_V(TFormDornixTN* owner);
};

class TFrameQN9_THD_I : public QNSpectrumPage {
    Q_OBJECT
public:
    explicit TFrameQN9_THD_I(TFormDornixTN* owner);
};

// THD, odd and even THD, crest factors, THFF and K factors from "3.01".
class TFrameQN9_THD_total : public QNViewPage {
    Q_OBJECT
public:
    explicit TFrameQN9_THD_total(TFormDornixTN* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
};
