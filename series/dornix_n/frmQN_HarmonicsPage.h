#pragma once

// The harmonic spectra of the three generations (2nd to 15th or 25th, 2nd to 31st, and 2nd to
// 63rd in two ranges) from one design. Serves the page units TFrameQN_THD_V, TFrameQN_THD_I,
// TFrameQNB_THD_V, TFrameQNB_THD_I, TFrameQN9_THD_V and TFrameQN9_THD_I.

#include "series/dornix_n/DornixTNPageHarmonicChart.h"
#include "series/dornix_n/frmQN_ViewPage.h"

#include <QHash>

struct QNHarmonicsDesign;

class QNHarmonicsPage : public QNViewPage {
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

    QNHarmonicChart* Chart(const QString& name) const { return m_charts.value(name); }
    // The chart whose series has this name.
    QNHarmonicChart* ChartOfSeries(const QString& seriesName) const;

protected:
    QNHarmonicsPage(TFormDornixTN* owner, const QNHarmonicsDesign& design);
    // The charts' titles and axis labels follow the page's text size.
    void changeEvent(QEvent* event) override;

private:
    QList<QNHarmonicChart*> RowCharts(int row) const;

    const QNHarmonicsDesign& m_design;
    QHash<QString, QNHarmonicChart*> m_charts;
};

// Below firmware "2.01": 2nd-15th, or 2nd-25th for the Dornix-SN.
class TFrameQN_THD_V : public QNHarmonicsPage {
    Q_OBJECT
public:
    explicit TFrameQN_THD_V(TFormDornixTN* owner);
};

class TFrameQN_THD_I : public QNHarmonicsPage {
    Q_OBJECT
public:
    explicit TFrameQN_THD_I(TFormDornixTN* owner);
};

// From "2.01" below "3.01": 2nd-31st with the six THD values.
class TFrameQNB_THD_V : public QNHarmonicsPage {
    Q_OBJECT
public:
    explicit TFrameQNB_THD_V(TFormDornixTN* owner);
};

class TFrameQNB_THD_I : public QNHarmonicsPage {
    Q_OBJECT
public:
    explicit TFrameQNB_THD_I(TFormDornixTN* owner);
};

// From "3.01": 2nd-31st for the Dornix-PN/MN/RN, 2nd-31st and 32nd-63rd for the others.
class TFrameQN9_THD_V : public QNHarmonicsPage {
    Q_OBJECT
public:
    explicit TFrameQN9_THD_V(TFormDornixTN* owner);
};

class TFrameQN9_THD_I : public QNHarmonicsPage {
    Q_OBJECT
public:
    explicit TFrameQN9_THD_I(TFormDornixTN* owner);
};
