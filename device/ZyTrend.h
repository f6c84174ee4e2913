#pragma once

#include "foundation/WidgetsFwd.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QPainter;
class QPrinter;

// Where a recorder's pages fall when printed. All lengths are printer units (1/600 inch); the
// per-page arrays run from the newest part of the chart (page 0) to the oldest.
struct TrendPrintLayout {
    int PageHeight = 0;
    int PageWidth = 0;
    int MarginLeft = 300;
    int MarginTop = 300;
    int MarginRight = 200;
    int MarginBottom = 300;
    int Scale = 6;                 // printer units per screen pixel (600 %)
    int ScaledImageWidth = 0;
    int GridStep = 0;              // 30 screen pixels, scaled
    int PaneHeight = 0;
    int PaneCount = 0;
    int PaneOffset = 0;            // top of the second pane, scaled
    int LabelWidth = 0;            // room for the axis labels right of the chart
    int ChartLeft = 0;
    int ChartTop = 0;
    int TotalWidth = 0;
    int PageCount = 0;
    QVector<int> ChartRightEdge;
    QVector<int> ChartLeftEdge;
    QVector<int> ChartWidth;
    QVector<int> FirstSample;      // newest sample on the page (-1: none)
    QVector<int> LastSample;       // oldest sample on the page (-1: none)
    QVector<int> FirstSampleX;     // page x of the newest sample on the page
    QVector<int> ImageRight;       // image x at the page's right chart edge
    QVector<int> ImageLeft;        // image x at the page's left chart edge
};

// The six-channel recorder: phase voltages and currents drawn as traces over one or two panes
// on a bitmap in a horizontally scrolling box. Pages fill the arrays and scales, then call
// RefreshTrend. Times are date-times counted in days (day 0 is 1899-12-30).
class TZyCustomTrend : public QFrame {
    Q_OBJECT
public:
    enum Channel { VA, VB, VC, IA, IB, IC };
    static constexpr int ChannelCount = 6;
    static constexpr int MaxImageWidth = 6000;
    static constexpr int ImageHeight = 270;

    // The print dialog: returns true when the user confirms. Tests replace it to print to a file.
    using PrintDialogFunction = std::function<bool(QPrinter&, QWidget* parent)>;
    static PrintDialogFunction SetPrintDialog(PrintDialogFunction dialog);

    explicit TZyCustomTrend(QWidget* parent = nullptr);
    ~TZyCustomTrend() override;

    // Between the recorder's day counts and the program's date-times (local, no time zone shift).
    static double ToTrendTime(const QDateTime& dateTime);
    static QDateTime FromTrendTime(double days);
    // A span of seconds or milliseconds in the recorder's unit, days.
    static constexpr double MsPerDay = 86400000.0;
    static constexpr double DaysOfSeconds(double seconds) { return seconds / 86400.0; }
    static constexpr double DaysOfMs(double ms) { return ms / MsPerDay; }

    void SetCapacity(int n);
    void SetVisibleCount(int n);
    int Capacity() const { return m_capacity; }
    int VisibleCount() const { return m_visibleCount; }
    void RefreshTrend();

    // Set by the pages.
    double Span = 0.0;
    double PixelTime;
    double NewestTime = 0.0;
    double VoltageFullScale = 293.0;
    double CurrentFullScale = 20.0;
    bool CenteredZero = false;
    QString Description;
    double RecordingTime = 0.0;
    QString Reason;
    std::array<QVector<double>, ChannelCount> ChannelValues;
    QVector<double> TimeStamps;
    std::array<bool, ChannelCount> ChannelShown{};

    // Components, named as the pages and the printing know them.
    QFrame* PanelBack = nullptr;
    QLabel* LabelU = nullptr;
    QToolButton* SpeedButtonU = nullptr;
    QLabel* LabelI = nullptr;
    QToolButton* SpeedButtonI = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* Image1 = nullptr;
    QLabel* LabelTimeLeft = nullptr;
    QLabel* LabelTimeRight = nullptr;
    QLabel* LabelTime = nullptr;
    QFrame* ValuePanel = nullptr;
    QLabel* ValueLabel = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label81 = nullptr;
    QLabel* Label82 = nullptr;
    QLabel* Label83 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label101 = nullptr;
    QLabel* Label102 = nullptr;
    QLabel* Label103 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* TempLabel = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N0101 = nullptr;
    QAction* N0102 = nullptr;
    QAction* N0103 = nullptr;
    QAction* N010301 = nullptr;
    QAction* N010302 = nullptr;
    QAction* N010303 = nullptr;
    QAction* N0105 = nullptr;
    QAction* N010506 = nullptr;
    QAction* N010501 = nullptr;
    QAction* N010502 = nullptr;
    QAction* N010503 = nullptr;
    QAction* N010504 = nullptr;
    QAction* N010505 = nullptr;
    QAction* N0110 = nullptr;
    QAction* N0111 = nullptr;
    QAction* N0109 = nullptr;
    std::array<QPixmap, ChannelCount> ImageList1;

    QToolButton* ChannelButton(int channel) const { return m_channelButtons[channel]; }
    std::array<QLabel*, 5> VoltageAxisLabels() const { return {Label8, Label81, Label82, Label83, Label9}; }
    std::array<QLabel*, 5> CurrentAxisLabels() const { return {Label10, Label101, Label102, Label103, Label11}; }

    // Event handlers.
    void ToolButton1Click(QToolButton* button);
    void SpeedButtonUClick();
    void SpeedButtonIClick();
    void Image1MouseMove(int x, int y);
    void Image1ContextPopup();
    void PopupMenu1Popup();
    void N0101Click();
    void N0102Click();
    void N010302Click(QAction* item);
    void N010502Click(QAction* item);
    void N0110Click();
    void N0111Click();
    void N0109Click();

    // What is drawn, for the pages and the tests.
    const QImage& Canvas() const { return m_canvas; }
    int CursorX() const { return m_cursorX; }
    double LeftTime() const { return m_leftTime; }
    double RightTime() const { return m_rightTime; }
    double CursorTime() const { return m_cursorTime; }
    double CursorSampleTime() const { return m_cursorSampleTime; }
    bool IsTagged(int sample) const;
    int TimeFormat() const { return m_timeFormat; }
    double ZoomFactor() const { return m_zoom; }
    bool ShowValues() const { return m_showValues; }
    bool RecordedMode() const { return m_recorded; }
    int PaneCount() const;
    // The last print's layout and the page numbers it drew ("Page 1 of 3", ...).
    const TrendPrintLayout& PrintLayout() const { return m_printLayout; }
    QStringList PrintedPageNumbers() const { return m_printedPageNumbers; }
    // The six lines of the value panel for the sample stamped at the given time.
    QStringList ValueLines(int sample) const;

    // Laid out without a printer, so the arithmetic can be checked on its own.
    static TrendPrintLayout LayOutPages(int pageWidth, int pageHeight, int imageWidth, int paneCount);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool m_recorded = false;
    int m_timeFormat = 2;
    // Tags the visible sample stamped at the given time; false when none is.
    bool TagSampleAt(double time);

private:
    struct Pane {
        int top;
        int height;
        bool voltage;
    };
    enum class TimeTextKind { Left, Right, Tag };

    QWidget* BuildImageArea();
    QWidget* BuildAxisColumn();
    void BuildToolBar();
    void BuildPopupMenu();
    void PlaceImage();
    void PlaceAxisLabels();
    void ShowPopupAt(const QPoint& globalPos);

    QVector<Pane> Panes() const;
    bool VoltagesShown() const;
    bool CurrentsShown() const;
    int Baseline(const Pane& pane) const;
    double Scale(const Pane& pane) const;
    std::optional<double> SampleX(int sample, int imageWidth) const;
    int TimeToX(double time) const;
    QString TimeText(double time, TimeTextKind kind) const;
    QString RecordingTimeText() const;

    void DrawGrid();
    void DrawTraces();
    void DrawTags();
    void DrawCursor();
    void DrawPanes(QPainter& p, int left, int right, bool print) const;
    void DrawTraceLines(QPainter& p, int newest, int oldest) const;
    void UpdateAxisLabels();
    void InvertLine(int x);

    void PrintTrend(QPrinter& printer);
    void PrintPage(QPainter& p, int page);
    QPrinter& Printer();

    int m_capacity = 0;
    int m_visibleCount = 0;
    double m_leftTime = 0.0;
    double m_cursorSampleTime = 0.0;
    double m_cursorTime = 0.0;
    double m_rightTime = 0.0;
    bool m_showValues = true;
    int m_cursorX = -1;
    QVector<bool> m_tags;
    TrendPrintLayout m_printLayout;
    QStringList m_printedPageNumbers;
    QPixmap m_printLabelU;
    QPixmap m_printLabelI;
    QPixmap m_printToolBar;
    double m_zoom = 1.0;
    QColor m_paneColor;
    QColor m_gridColor;
    std::array<QColor, ChannelCount> m_channelColors;
    std::array<QToolButton*, ChannelCount> m_channelButtons{};
    QImage m_canvas;
    QWidget* m_imageHost = nullptr;
    QWidget* m_axisColumn = nullptr;
    QPrinter* m_printer = nullptr;
};

// The live recorder: the newest slot repeats the one before it, stamped with NewestTime.
class TZyTrend : public TZyCustomTrend {
    Q_OBJECT
public:
    explicit TZyTrend(QWidget* parent = nullptr);
};

// A recorded event laid out around its trigger.
class TZyAlarmTrend : public TZyCustomTrend {
    Q_OBJECT
public:
    explicit TZyAlarmTrend(QWidget* parent = nullptr);

    double TriggerTime = 0.0;
    quint16 TriggerIndex = 0;
    double SampleSpacing = 0.0;
    quint16 PixelsPerSample = 1;

    // Stamps the samples around the trigger and tags it; false when no sample carries its time.
    bool SetupRecordTimes();
};
