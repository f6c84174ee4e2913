/*
 * Charts three voltage and three current channels against time, with a cursor, tags, a context
 * menu and printing. RefreshTrend drives the drawing: it takes the newest stamp as the right edge,
 * DrawGrid makes a new canvas image, and DrawTraces puts the lines and tags on it. TrendImage only
 * paints that canvas and hands mouse and menu events back to the chart. Samples lie oldest to
 * newest in parallel arrays, the last slot at the right edge, and times are days held as doubles.
 * The click handlers change a setting and mostly call RefreshTrend again; TZyAlarmTrend shows a
 * finished record around a trigger instead of live values.
 */
#include "device/ZyTrend.h"

#include "foundation/ModalBoxes.h"
#include "foundation/UserPrompt.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDate>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The colours the recorder was designed with (the classic desktop's system colours).
const QColor BtnFaceColor(0xF0, 0xF0, 0xF0);
const QColor Light3DColor(0xE3, 0xE3, 0xE3);
const QColor InfoBkColor(0xFF, 0xFF, 0xE1);
const QColor GrayColor(0x80, 0x80, 0x80);
const QColor YellowColor(0xFF, 0xFF, 0x00);
const QColor GreenColor(0x00, 0x80, 0x00);
const QColor RedColor(0xFF, 0x00, 0x00);

constexpr int GridStep = 30;
constexpr int LabelTimeTop = 252;   // LabelTime's top inside the image, below the panes
constexpr int EdgeLabelTop = TZyCustomTrend::ImageHeight;
constexpr int GroupColumnWidth = 26;
constexpr int AxisColumnWidth = 44;

const char* const ChannelCaptions[TZyCustomTrend::ChannelCount] = {
    "      Volts   A     ", "      Volts   B     ", "      Volts   C     ",
    "         I   A        ", "         I   B        ", "         I   C        ",
};
const char* const ChannelNames[TZyCustomTrend::ChannelCount] = {"V A", "V B", "V C", "I A", "I B", "I C"};

// Rounds as the recorder's arithmetic always did: halves to even.
std::optional<int> RoundToInt(double v)
{
    // NaN, infinities and values beyond 1e8 have no result, so the cast to int cannot overflow and
    // a division by zero in a caller ends here. Otherwise 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(v) || std::fabs(v) > 1e8)
        return std::nullopt;
    return int(std::nearbyint(v));
}

struct DateTimeParts {
    QDate date;
    QTime time;
};

// Splits a count of days since 1899-12-30 into date and time of day, rounded to the millisecond:
// 1.5 is 1899-12-31 12:00.
DateTimeParts SplitDays(double days)
{
    // Tested before the clamp, which would let a NaN through to llround.
    if (!std::isfinite(days))
        days = 0.0;
    days = std::clamp(days, -693593.0, 2958465.0);   // 0001-01-01 .. 9999-12-31
    const qint64 ms = std::llround(days * TZyCustomTrend::MsPerDay);
    qint64 day = ms / qint64(TZyCustomTrend::MsPerDay);
    qint64 rest = ms % qint64(TZyCustomTrend::MsPerDay);
    // The remainder takes the sign of the dividend, so times before the base date borrow a day:
    // -0.25 gives day 0 and -6 hours, which becomes day -1 at 18:00.
    if (rest < 0) {
        rest += qint64(TZyCustomTrend::MsPerDay);
        --day;
    }
    return {QDate(1899, 12, 30).addDays(day), QTime::fromMSecsSinceStartOfDay(int(rest))};
}

// The regional long time without the time zone, which a bare time of day does not have.
QString LongTimeText(const QTime& time)
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString cleaned;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        // An unquoted t stands for the time zone in a Qt time format; inside quotes it is plain
        // text and stays.
        if (!quoted && c == u't')
            continue;
        cleaned += c;
    }
    // Dropping the zone leaves the space that stood before it, hence the trim.
    return QLocale().toString(time, cleaned.trimmed());
}

// The platform's default date-time text: short date, then the long time when there is one.
QString DefaultDateTimeText(double days)
{
    const DateTimeParts parts = SplitDays(days);
    QString text = QLocale().toString(parts.date, QLocale::ShortFormat);
    if (parts.time.msecsSinceStartOfDay() != 0)
        text += u' ' + LongTimeText(parts.time);
    return text;
}

// The time-axis texts by format code (4 x date + 2 x time + milliseconds); empty for code 0.
QString FormattedTime(double days, int code)
{
    const DateTimeParts parts = SplitDays(days);
    const QDate& d = parts.date;
    const QTime& t = parts.time;
    // The year has two digits, the month and day no padding: 5 March 2024 reads 24-3-5.
    const QString ymd = QStringLiteral("%1-%2-%3").arg(d.year() % 100, 2, 10, QChar(u'0')).arg(d.month()).arg(d.day());
    const QString hms = QStringLiteral("%1:%2:%3").arg(t.hour()).arg(t.minute(), 2, 10, QChar(u'0'))
                            .arg(t.second(), 2, 10, QChar(u'0'));
    const QString ms3 = QStringLiteral("%1").arg(t.msec(), 3, 10, QChar(u'0'));
    switch (code) {
    // Alone the milliseconds are not padded (7), after a time they are (.007).
    case 1: return QString::number(t.msec());
    case 2: return hms;
    case 3: return hms + u'.' + ms3;
    // Code 5 asks for date and milliseconds without a time between them; only the date is shown.
    case 4:
    case 5: return ymd;
    case 6: return ymd + u' ' + hms;
    case 7: return ymd + u' ' + hms + u'.' + ms3;
    default: return {};
    }
}

// Regional decimal separator, no digit grouping (the scale and value texts are narrow).
QString NumberText(double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

// Voltages and values from 10 up show no decimals, smaller currents one: a current of 2.5 reads
// 2.5, one of 20 reads 20.
QString AxisText(double value, bool voltage)
{
    return NumberText(value, (voltage || std::fabs(value) >= 10.0) ? 0 : 1);
}

// The drawing surface: paints the recorder's bitmap and hands mouse and menu events back.
class TrendImage : public QWidget {
public:
    TrendImage(TZyCustomTrend* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
    {
        setObjectName(QStringLiteral("Image1"));
        // Move events then arrive with no button held, so the cursor follows the bare pointer.
        setMouseTracking(true);
        // Qt no longer clears the background, so paintEvent has to cover the whole widget itself;
        // its fill does that also when the canvas is null.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), BtnFaceColor);
        p.drawImage(0, 0, m_owner->Canvas());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint pos = e->position().toPoint();
        m_owner->Image1MouseMove(pos.x(), pos.y());
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // Sets the items' states before the menu opens; popup then emits aboutToShow, which runs
        // PopupMenu1Popup.
        m_owner->Image1ContextPopup();
        m_owner->PopupMenu1->popup(e->globalPos());
    }

private:
    TZyCustomTrend* m_owner;
};

// One function shared by all charts, made on first use and returned by reference so that
// SetPrintDialog can replace it.
TZyCustomTrend::PrintDialogFunction& PrintDialogHook()
{
    static TZyCustomTrend::PrintDialogFunction hook = [](QPrinter& printer, QWidget* parent) {
        // Counted as an open box: the chart that asked must outlive it.
        ModalBoxes::Scope open;
        // Made after the scope, so the dialog is destroyed before the box stops being counted.
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return hook;
}

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

void FillWithColor(QWidget* w, const QColor& color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    // A plain child widget does not paint its palette's Window colour without this.
    w->setAutoFillBackground(true);
}

} // namespace

// Returns the function it replaces, so a caller can put it back afterwards. With an empty function
// N0109Click prints nothing.
TZyCustomTrend::PrintDialogFunction TZyCustomTrend::SetPrintDialog(PrintDialogFunction dialog)
{
    PrintDialogFunction previous = PrintDialogHook();
    PrintDialogHook() = std::move(dialog);
    return previous;
}

// Days since 1899-12-30 with the time of day as the fraction: 1900-01-01 06:00 gives 2.25. The
// date and time are taken as they stand, with no zone conversion.
double TZyCustomTrend::ToTrendTime(const QDateTime& dateTime)
{
    return double(QDate(1899, 12, 30).daysTo(dateTime.date()))
           + dateTime.time().msecsSinceStartOfDay() / MsPerDay;
}

// The inverse of ToTrendTime, in local time and rounded to the millisecond; SplitDays limits what
// lies out of range and turns a non-finite value into day 0.
QDateTime TZyCustomTrend::FromTrendTime(double days)
{
    const DateTimeParts parts = SplitDays(days);
    return QDateTime(parts.date, parts.time);
}

TZyCustomTrend::TZyCustomTrend(QWidget* parent)
    : QFrame(parent)
    , PixelTime(DaysOfSeconds(0.02))
    , m_paneColor(Light3DColor)
    , m_gridColor(InfoBkColor)
    , m_channelColors{YellowColor, GreenColor, RedColor, YellowColor, GreenColor, RedColor}
{
    setObjectName(QStringLiteral("ZyCustomTrend"));
    // The swatches must exist before BuildToolBar, which makes the button icons from them.
    for (int ch = 0; ch < ChannelCount; ++ch) {
        QPixmap swatch(16, 16);
        swatch.fill(m_channelColors[ch]);
        QPainter p(&swatch);
        p.setPen(Qt::black);
        // A one-pixel outline covers one pixel more than the size given, so 15 frames a swatch of
        // 16.
        p.drawRect(0, 0, 15, 15);
        ImageList1[ch] = swatch;
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PanelBack = new QFrame(this);
    PanelBack->setObjectName(QStringLiteral("PanelBack"));
    PanelBack->setFrameShape(QFrame::Panel);
    PanelBack->setFrameShadow(QFrame::Raised);
    outer->addWidget(PanelBack);

    auto* panel = new QVBoxLayout(PanelBack);
    panel->setContentsMargins(2, 2, 2, 2);
    panel->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    panel->addLayout(row);

    auto* groups = new QWidget(PanelBack);
    groups->setFixedWidth(GroupColumnWidth);
    // A group switch: its label (enabled while the group is shown) and the button under it.
    auto addGroup = [groups](QLabel*& label, QToolButton*& button, const char* suffix, const QString& caption,
                             int top) {
        label = MakeLabel(QStringLiteral("Label") + QLatin1String(suffix), caption, groups);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(0, top, GroupColumnWidth, 16);
        button = new QToolButton(groups);
        button->setObjectName(QStringLiteral("SpeedButton") + QLatin1String(suffix));
        button->setGeometry(3, top + 18, 20, 20);
    };
    addGroup(LabelU, SpeedButtonU, "U", QStringLiteral("V"), 4);
    addGroup(LabelI, SpeedButtonI, "I", QStringLiteral("I"), 132);
    connect(SpeedButtonU, &QToolButton::clicked, this, [this] { SpeedButtonUClick(); });
    connect(SpeedButtonI, &QToolButton::clicked, this, [this] { SpeedButtonIClick(); });
    row->addWidget(groups, 0, Qt::AlignTop);

    // Built before the axis column, whose height, like that of the group column, is taken from
    // ScrollBox1.
    row->addWidget(BuildImageArea(), 1, Qt::AlignTop);
    row->addWidget(BuildAxisColumn(), 0, Qt::AlignTop);
    groups->setFixedHeight(ScrollBox1->height());

    BuildToolBar();
    panel->addWidget(ToolBar1);
    panel->addStretch();
    BuildPopupMenu();

    SetCapacity(4096);
    // Comes last, since it writes to the labels, the image and the sample arrays made above.
    RefreshTrend();
}

TZyCustomTrend::~TZyCustomTrend()
{
    // The chart owns the printer; the pointer is still null if Printer() was never called.
    delete m_printer;
}

QWidget* TZyCustomTrend::BuildImageArea()
{
    ScrollBox1 = new QScrollArea(PanelBack);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setWidgetResizable(false);

    // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
    m_imageHost = new QWidget;
    m_imageHost->setObjectName(QStringLiteral("ImageHost"));
    FillWithColor(m_imageHost, BtnFaceColor);
    Image1 = new TrendImage(this, m_imageHost);
    Image1->setFixedSize(0, ImageHeight);
    LabelTimeLeft = MakeLabel(QStringLiteral("LabelTimeLeft"), QString(), m_imageHost);
    LabelTimeRight = MakeLabel(QStringLiteral("LabelTimeRight"), QString(), m_imageHost);
    LabelTime = MakeLabel(QStringLiteral("LabelTime"), QString(), m_imageHost);
    FillWithColor(LabelTime, InfoBkColor);
    LabelTime->hide();
    TempLabel = MakeLabel(QStringLiteral("TempLabel"), QString(), m_imageHost);
    TempLabel->hide();
    // Leaves room under the image for the two edge times, which PlaceImage puts at EdgeLabelTop.
    const int hostHeight = ImageHeight + QFontMetrics(LabelTimeLeft->font()).height() + 2;
    m_imageHost->resize(1, hostHeight);
    ScrollBox1->setWidget(m_imageHost);
    ScrollBox1->viewport()->installEventFilter(this);
    // The horizontal scroll bar's height is reserved even while the bar is hidden, so its
    // appearing does not cover the edge times.
    ScrollBox1->setFixedHeight(hostHeight + ScrollBox1->horizontalScrollBar()->sizeHint().height()
                               + 2 * ScrollBox1->frameWidth());
    ScrollBox1->setMinimumWidth(100);

    // A child of the scroll box, not of the scrolled host: it stays put when the image scrolls,
    // and Image1MouseMove places it in the box's coordinates.
    ValuePanel = new QFrame(ScrollBox1);
    ValuePanel->setObjectName(QStringLiteral("ValuePanel"));
    ValuePanel->setFrameShape(QFrame::Box);
    FillWithColor(ValuePanel, InfoBkColor);
    auto* valueLayout = new QVBoxLayout(ValuePanel);
    valueLayout->setContentsMargins(4, 2, 4, 2);
    ValueLabel = MakeLabel(QStringLiteral("ValueLabel"), QString(), ValuePanel);
    valueLayout->addWidget(ValueLabel);
    ValuePanel->hide();
    return ScrollBox1;
}

QWidget* TZyCustomTrend::BuildAxisColumn()
{
    m_axisColumn = new QWidget(PanelBack);
    m_axisColumn->setObjectName(QStringLiteral("AxisColumn"));
    m_axisColumn->setFixedSize(AxisColumnWidth, ScrollBox1->height());
    const char* names[10] = {"Label8", "Label81", "Label82", "Label83", "Label9",
                             "Label10", "Label101", "Label102", "Label103", "Label11"};
    // Runs parallel to names: entry i of both belongs to the same label, so the two lists must
    // keep one order.
    QLabel** targets[10] = {&Label8, &Label81, &Label82, &Label83, &Label9,
                          &Label10, &Label101, &Label102, &Label103, &Label11};
    for (int i = 0; i < 10; ++i) {
        *targets[i] = MakeLabel(QString::fromLatin1(names[i]), QString(), m_axisColumn);
        (*targets[i])->hide();
    }
    return m_axisColumn;
}

void TZyCustomTrend::BuildToolBar()
{
    ToolBar1 = new QToolBar(PanelBack);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setIconSize(QSize(16, 16));
    QToolButton** targets[ChannelCount] = {&ToolButton1, &ToolButton2, &ToolButton3,
                                         &ToolButton4, &ToolButton5, &ToolButton6};
    for (int ch = 0; ch < ChannelCount; ++ch) {
        auto* button = new QToolButton(ToolBar1);
        button->setObjectName(QStringLiteral("ToolButton%1").arg(ch + 1));
        // Carries the channel's index; ToolButton1Click reads it back to find which trace to
        // switch.
        button->setProperty("Tag", ch);
        button->setCheckable(true);
        button->setText(QString::fromLatin1(ChannelCaptions[ch]));
        button->setIcon(QIcon(ImageList1[ch]));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        ToolBar1->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, button] { ToolButton1Click(button); });
        *targets[ch] = button;
        m_channelButtons[ch] = button;
    }
}

void TZyCustomTrend::BuildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    N0101 = add(PopupMenu1, "N0101", QStringLiteral("&Tag Time"));
    N0102 = add(PopupMenu1, "N0102", QStringLiteral("&Clear All Tags"));
    QMenu* format = PopupMenu1->addMenu(QStringLiteral("&Format"));
    N0103 = format->menuAction();
    N0103->setObjectName(QStringLiteral("N0103"));
    N010301 = add(format, "N010301", QStringLiteral("Year/Month/Day"));
    N010302 = add(format, "N010302", QStringLiteral("Hour/Minute/Second"));
    N010303 = add(format, "N010303", QStringLiteral("Millisecond"));
    // These three are in no action group, so they combine freely; N010302Click adds them up to a
    // code from 0 to 7.
    for (QAction* item : {N010301, N010302, N010303}) {
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { N010302Click(item); });
    }
    // Setting the check emits toggled but not triggered, so the click handler does not run here.
    N010302->setChecked(true);

    QMenu* zoom = PopupMenu1->addMenu(QStringLiteral("&Zoom Y-Axis"));
    N0105 = zoom->menuAction();
    N0105->setObjectName(QStringLiteral("N0105"));
    // An action group is exclusive by default, so checking one zoom unchecks the one before.
    auto* zoomGroup = new QActionGroup(zoom);
    const struct {
        QAction** slot;
        const char* name;
        const char* caption;
        int tag;
    } zoomItems[] = {
        {&N010506, "N010506", "400%", 1}, {&N010501, "N010501", "200%", 2}, {&N010502, "N010502", "100%", 0},
        {&N010503, "N010503", "50%", 3},  {&N010504, "N010504", "25%", 4},  {&N010505, "N010505", "10%", 5},
    };
    for (const auto& z : zoomItems) {
        QAction* item = add(zoom, z.name, QString::fromLatin1(z.caption));
        item->setCheckable(true);
        // The tag picks the case in N010502Click; 0, the tag of 100%, falls to its default.
        item->setData(z.tag);
        zoomGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { N010502Click(item); });
        *z.slot = item;
    }
    N010502->setChecked(true);

    N0110 = add(PopupMenu1, "N0110", QStringLiteral("Hide &Values"));
    N0111 = add(PopupMenu1, "N0111", QStringLiteral("Show &Information"));
    // Stays hidden in a live chart; the constructor of TZyAlarmTrend shows it.
    N0111->setVisible(false);
    N0109 = add(PopupMenu1, "N0109", QStringLiteral("&Print..."));
    connect(N0101, &QAction::triggered, this, [this] { N0101Click(); });
    connect(N0102, &QAction::triggered, this, [this] { N0102Click(); });
    connect(N0110, &QAction::triggered, this, [this] { N0110Click(); });
    connect(N0111, &QAction::triggered, this, [this] { N0111Click(); });
    connect(N0109, &QAction::triggered, this, [this] { N0109Click(); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
}

bool TZyCustomTrend::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport also changes size without the chart doing so, as when a scroll bar comes, and a
    // narrow image must then be aligned to the right again.
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize)
        PlaceImage();
    return QFrame::eventFilter(watched, event);
}

// Resizes the tags, channels and stamps together, so one sample index is valid in them all; a
// negative count is taken as 0. Growing adds zeroed slots at the end, which is the newest side.
// Nothing is redrawn until RefreshTrend.
void TZyCustomTrend::SetCapacity(int n)
{
    m_capacity = std::max(n, 0);
    m_tags.resize(m_capacity);
    for (auto& values : ChannelValues)
        values.resize(m_capacity);
    TimeStamps.resize(m_capacity);
    // The visible count leaves out the newest slot, so 4096 slots allow at most 4095.
    m_visibleCount = std::min(m_visibleCount, std::max(m_capacity - 1, 0));
}

void TZyCustomTrend::SetVisibleCount(int n)
{
    m_visibleCount = std::clamp(n, 0, std::max(m_capacity - 1, 0));
}

bool TZyCustomTrend::IsTagged(int sample) const
{
    return sample >= 0 && sample < m_tags.size() && m_tags[sample];
}

// The label's enabled state is itself the flag for its group: the speed buttons toggle it, and no
// other variable holds it.
bool TZyCustomTrend::VoltagesShown() const { return LabelU->isEnabled(); }
bool TZyCustomTrend::CurrentsShown() const { return LabelI->isEnabled(); }

// One group alone gets a single pane 240 high. With both shown, and also with neither, there are
// two panes of 120 with a gap of 8; in the latter case the grid stays and the traces are skipped.
QVector<TZyCustomTrend::Pane> TZyCustomTrend::Panes() const
{
    const bool u = VoltagesShown();
    const bool i = CurrentsShown();
    if (u != i)
        return {{0, 240, u}};
    return {{0, 120, true}, {128, 120, false}};
}

int TZyCustomTrend::PaneCount() const { return int(Panes().size()); }

// The image y of the value zero. For the lower pane (top 128, height 120) that is 188 with the
// zero centred and 248 with it at the bottom.
int TZyCustomTrend::Baseline(const Pane& pane) const
{
    return pane.top + (CenteredZero ? pane.height / 2 : pane.height);
}

// Units per pixel. A full scale of 240 at zoom 1 in a centred pane of 120 spreads over 60 pixels
// and gives 4. A scale of 0 becomes 1, since DrawTraceLines divides by it.
double TZyCustomTrend::Scale(const Pane& pane) const
{
    const double full = pane.voltage ? VoltageFullScale : CurrentFullScale;
    const double h = CenteredZero ? pane.height / 2 : pane.height;
    const double scale = full * m_zoom / h;
    return scale == 0.0 ? 1.0 : scale;
}

// Image x of a sample, counted back from the newest at the right edge. nullopt when the
// position cannot be computed (that sample is skipped).
std::optional<double> TZyCustomTrend::SampleX(int sample, int imageWidth) const
{
    const double delta = TimeStamps[m_capacity - 1] - TimeStamps[sample];
    // Two panes halve the image's width, so a pixel covers twice the time. At 0.02 s per pixel and
    // two panes, a sample 1 s older than the newest lies 25 pixels from the right edge.
    const auto offset = RoundToInt(delta / (PixelTime * PaneCount()));
    if (!offset)
        return std::nullopt;
    return double(imageWidth) - *offset;
}

// The same scale as SampleX, for any time. A negative result, -1 included, means the time has no
// place on the image; InvertLine then draws nothing and DrawCursor hides the label.
int TZyCustomTrend::TimeToX(double time) const
{
    const auto offset = RoundToInt((m_rightTime - time) / (PixelTime * PaneCount()));
    return offset ? m_canvas.width() - *offset : -1;
}

QString TZyCustomTrend::TimeText(double time, TimeTextKind kind) const
{
    // With all three format items off, the edges fall back to the platform's date and time, and a
    // tag is a bare space.
    if (m_timeFormat == 0) {
        switch (kind) {
        case TimeTextKind::Tag: return QStringLiteral(" ");
        case TimeTextKind::Left: return DefaultDateTimeText(time) + u' ';
        case TimeTextKind::Right: return u' ' + DefaultDateTimeText(time);
        }
    }
    const QString text = FormattedTime(time, m_timeFormat);
    switch (kind) {
    case TimeTextKind::Left: return text + u' ';
    case TimeTextKind::Right: return u' ' + text;
    case TimeTextKind::Tag: break;
    }
    return u' ' + text + u' ';
}

QString TZyCustomTrend::RecordingTimeText() const
{
    const DateTimeParts parts = SplitDays(RecordingTime);
    // The long time text stops at seconds, so the milliseconds follow in brackets, as in (250
    // Millisecond).
    return QLocale().toString(parts.date, QLocale::LongFormat) + u' ' + LongTimeText(parts.time)
           + QStringLiteral(" (%1 ").arg(parts.time.msec()) + QStringLiteral("Millisecond") + u')';
}

void TZyCustomTrend::RefreshTrend()
{
    // In a live chart the last slot is no sample of its own: it repeats the values of the slot
    // before it at NewestTime, so the traces run on to the right edge. A recorded chart keeps its
    // last sample.
    if (!m_recorded && m_capacity > 0) {
        if (m_capacity > 1) {
            for (auto& values : ChannelValues)
                values[m_capacity - 1] = values[m_capacity - 2];
        }
        TimeStamps[m_capacity - 1] = NewestTime;
    }
    m_rightTime = m_capacity > 0 ? TimeStamps[m_capacity - 1] : 0.0;
    m_leftTime = m_rightTime - Span;
    LabelTimeRight->setText(TimeText(m_rightTime, TimeTextKind::Right));
    LabelTimeLeft->setText(TimeText(m_leftTime, TimeTextKind::Left));
    // The grid comes first: it replaces the canvas and may move m_leftTime, and the traces go on
    // top.
    DrawGrid();
    DrawTraces();
    Image1->update();
}

// Keeps the image at the right while it is narrower than the view: 300 wide in a view of 500
// starts at 200. A wider image starts at 0 and the host grows to its width, which makes it scroll.
// The edge times follow the image.
void TZyCustomTrend::PlaceImage()
{
    const int viewWidth = ScrollBox1->viewport()->width();
    const int width = Image1->width();
    m_imageHost->resize(std::max(width, viewWidth), m_imageHost->height());
    const int left = width < viewWidth ? viewWidth - width : 0;
    Image1->move(left, 0);
    LabelTimeLeft->adjustSize();
    LabelTimeLeft->move(left, EdgeLabelTop);
    LabelTimeRight->adjustSize();
    LabelTimeRight->move(left + width - LabelTimeRight->width(), EdgeLabelTop);
}

void TZyCustomTrend::DrawGrid()
{
    const int panes = PaneCount();
    // A span of 20 s at 0.02 s per pixel is 1000 pixels for one pane and 500 for two.
    const auto width = RoundToInt(Span / (panes * PixelTime));
    // A PixelTime of 0 leads here, as the quotient is not finite. DrawTraces, InvertLine and
    // Image1MouseMove test for the null canvas and do nothing on it.
    if (!width || *width < 0) {
        // The time axis cannot be sized: nothing is drawn.
        m_canvas = QImage();
        return;
    }
    int w = *width;
    if (w > MaxImageWidth) {
        w = MaxImageWidth;
        // The time scale and the right edge stay; only the older part of the span is cut. The left
        // label was already set for the full span, so it is written again.
        m_leftTime = m_rightTime - MaxImageWidth * PixelTime * panes;
        LabelTimeLeft->setText(TimeText(m_leftTime, TimeTextKind::Left));
    }
    m_canvas = QImage(w, ImageHeight, QImage::Format_RGB32);
    Image1->setFixedSize(w, ImageHeight);
    // Right-aligned while narrower than the box; the scroll position stays where the user left it.
    PlaceImage();
    // A span that rounds to width 0 makes a null image as well, which cannot be painted on.
    if (m_canvas.isNull())
        return;
    {
        // The painter's block ends before DrawCursor opens another one, because an image takes a
        // single painter at a time.
        QPainter p(&m_canvas);
        p.fillRect(m_canvas.rect(), BtnFaceColor);
        DrawPanes(p, 0, w, false);
    }
    // The new canvas carries no cursor line. With the old position kept, DrawCursor would draw a
    // line there when it means to erase one.
    m_cursorX = -1;
    LabelTime->hide();
    if (m_cursorTime > m_leftTime && m_cursorTime < m_rightTime)
        DrawCursor();
}

// The panes and their grid between image x left and right; the printed grid is gray on paper.
void TZyCustomTrend::DrawPanes(QPainter& p, int left, int right, bool print) const
{
    const int width = m_canvas.width();
    const QColor gridColor = print ? GrayColor : m_gridColor;
    for (const Pane& pane : Panes()) {
        const int bottom = pane.top + pane.height;
        if (!print)
            p.fillRect(QRect(left, pane.top, right - left, pane.height), m_paneColor);
        p.setPen(QPen(gridColor, 1));
        // Counted from the image's right edge and not from left or right, so the lines keep their
        // places whichever stretch is drawn: a width of 500 has them at 470, 440 and so on.
        for (int x = width - GridStep; x > left; x -= GridStep) {
            if (x < right)
                p.drawLine(x, pane.top, x, bottom - 1);
        }
        for (int y = pane.top + GridStep; y < bottom; y += GridStep)
            p.drawLine(left, y, right - 1, y);
        // The borders and the zero line are drawn after the thin grid, so they lie on top of it.
        p.setPen(QPen(gridColor, 2));
        p.drawLine(left, pane.top, right - 1, pane.top);
        p.drawLine(left, Baseline(pane), right - 1, Baseline(pane));
        p.drawLine(left, pane.top, left, bottom);
        p.drawLine(right - 1, pane.top, right - 1, bottom);
    }
}

// The shown traces from sample newest back to sample oldest (indices into the arrays).
void TZyCustomTrend::DrawTraceLines(QPainter& p, int newest, int oldest) const
{
    if (m_capacity < 1 || newest < 0)
        return;
    const int width = m_canvas.width();
    for (const Pane& pane : Panes()) {
        // Needed when neither group is shown, as Panes still gives both panes then.
        if (pane.voltage ? !VoltagesShown() : !CurrentsShown())
            continue;
        const int baseline = Baseline(pane);
        const double scale = Scale(pane);
        const int first = pane.voltage ? VA : IA;
        // Relies on the three phases of a group having consecutive channel indices.
        for (int ch = first; ch < first + 3; ++ch) {
            if (!ChannelShown[ch])
                continue;
            const QVector<double>& values = ChannelValues[ch];
            QPolygon line;
            for (int s = newest; s >= oldest && s >= 0; --s) {
                // A stamp still at 0 is tens of thousands of days before a present-day one. The
                // walk stops there, as it goes from newest to oldest.
                if (TimeStamps[m_capacity - 1] - TimeStamps[s] > 100.0)
                    break;   // unfilled slots
                const auto x = SampleX(s, width);
                const auto dy = RoundToInt(values[s] / scale);
                // A sample without a position is left out and the line joins its neighbours.
                if (!x || !dy)
                    continue;
                // Image y grows downwards, so positive values are subtracted: 120 at a scale of 4
                // lies 30 pixels above the baseline.
                line << QPoint(int(*x), baseline - *dy);
                // The first point at or beyond the left edge is kept, so the line reaches the
                // edge; older ones would not be seen.
                if (*x <= 0)
                    break;
            }
            p.setPen(QPen(m_channelColors[ch], 2, Qt::SolidLine));
            p.drawPolyline(line);
        }
    }
}

void TZyCustomTrend::DrawTraces()
{
    // Done before the canvas is tested, so the axis texts follow the zoom and groups even when
    // nothing can be drawn.
    UpdateAxisLabels();
    if (m_canvas.isNull())
        return;
    {
        QPainter p(&m_canvas);
        // The newest slot sits at the right edge, then the visible samples before it.
        DrawTraceLines(p, m_capacity - 1, m_capacity - 1 - m_visibleCount);
    }
    // Called once the painter above has ended, since the tags open their own.
    DrawTags();
}

void TZyCustomTrend::PlaceAxisLabels()
{
    // The axis column starts level with the scroll box, while the image begins inside its frame.
    const int top = ScrollBox1->frameWidth();
    const QVector<Pane> panes = Panes();
    const int count = int(panes.size());
    for (const Pane& pane : panes) {
        const auto labels = pane.voltage ? VoltageAxisLabels() : CurrentAxisLabels();
        // Label tops at the quarters of a pane, shifted up a little: 2, 58, 118, 178 and 234 for
        // one pane, 2, 28, 58, 88 and 114 for two.
        const int offsets[5] = {2, 60 / count - 2, 120 / count - 2, 180 / count - 2, 240 / count - 6};
        for (int k = 0; k < 5; ++k) {
            labels[k]->adjustSize();
            labels[k]->move(2, top + pane.top + offsets[k]);
        }
    }
}

void TZyCustomTrend::UpdateAxisLabels()
{
    for (QLabel* label : VoltageAxisLabels())
        label->hide();
    for (QLabel* label : CurrentAxisLabels())
        label->hide();
    // Shares of the full scale from top to bottom. A full scale of 240 at zoom 0.5 reads 120, 60,
    // 0, -60, -120 when centred and 120, 90, 60, 30, 0 otherwise.
    const double centred[5] = {1.0, 0.5, 0.0, -0.5, -1.0};
    const double bottomZero[5] = {1.0, 0.75, 0.5, 0.25, 0.0};
    for (const Pane& pane : Panes()) {
        if (pane.voltage ? !VoltagesShown() : !CurrentsShown())
            continue;
        const double full = (pane.voltage ? VoltageFullScale : CurrentFullScale) * m_zoom;
        const auto labels = pane.voltage ? VoltageAxisLabels() : CurrentAxisLabels();
        for (int k = 0; k < 5; ++k) {
            labels[k]->setText(AxisText(full * (CenteredZero ? centred[k] : bottomZero[k]), pane.voltage));
            labels[k]->show();
        }
    }
    // Placed after the texts are set, because the labels are sized to them.
    PlaceAxisLabels();
}

// A dotted line that inverts what lies under it, so drawing it twice erases it.
void TZyCustomTrend::InvertLine(int x)
{
    // Callers pass -1 for no line, which ends here.
    if (m_canvas.isNull() || x < 0 || x >= m_canvas.width())
        return;
    QPainter p(&m_canvas);
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // The dots start at the pane's top, so a second call with the same x meets the same pixels and
    // restores them.
    for (const Pane& pane : Panes())
        p.drawLine(x, pane.top, x, pane.top + pane.height - 1);
}

void TZyCustomTrend::DrawTags()
{
    const int width = m_canvas.width();
    const QFontMetrics fm(TempLabel->font());
    for (int i = 0; i <= m_visibleCount; ++i) {
        const int s = m_capacity - 1 - i;
        if (s < 0)
            break;
        if (!m_tags[s])
            continue;
        if (TimeStamps[m_capacity - 1] - TimeStamps[s] > 100.0)
            break;
        const auto x = SampleX(s, width);
        if (!x)
            continue;
        if (*x < 0)
            break;
        const int xi = int(*x);
        // Drawn before the painter below is made, as InvertLine opens its own on the same canvas.
        // The text box then covers the line where they meet.
        InvertLine(xi);
        const QString text = TimeText(TimeStamps[s], TimeTextKind::Tag);
        const int textWidth = fm.horizontalAdvance(text);
        const QRect box(xi - textWidth / 2, LabelTimeTop - 2, textWidth, fm.height());
        QPainter p(&m_canvas);
        p.fillRect(box, BtnFaceColor);
        p.setPen(Qt::black);
        p.setFont(TempLabel->font());
        p.drawText(box, Qt::AlignCenter, text);
    }
}

void TZyCustomTrend::DrawCursor()
{
    // Erases the line at its old place by inverting it again; on a fresh canvas m_cursorX is -1
    // and nothing happens.
    InvertLine(m_cursorX);
    const int x = TimeToX(m_cursorTime);
    InvertLine(x);
    m_cursorX = x;
    LabelTime->setText(TimeText(m_cursorTime, TimeTextKind::Tag));
    LabelTime->adjustSize();
    const int maxLeft = std::max(0, m_canvas.width() - LabelTime->width());
    // Centred on the line but kept within the image: at x 490 of 500, a label 80 wide starts at
    // 420 instead of 450. The label lives in the host, so the image's own offset is added.
    LabelTime->move(Image1->x() + std::clamp(x - LabelTime->width() / 2, 0, maxLeft), LabelTimeTop);
    LabelTime->setVisible(x >= 0);
    LabelTime->raise();
    if (x < 0)
        ValuePanel->hide();
}

QStringList TZyCustomTrend::ValueLines(int sample) const
{
    QStringList lines;
    for (int ch = 0; ch < ChannelCount; ++ch) {
        const int decimals = ch < IA ? 0 : 1;
        // An index outside the array reads as 0 here instead of failing.
        const QString value = NumberText(ChannelValues[ch].value(sample), decimals);
        lines << QString::fromLatin1(ChannelNames[ch]) + QStringLiteral(" = ") + value.rightJustified(6);
    }
    return lines;
}

void TZyCustomTrend::Image1MouseMove(int x, int y)
{
    if (m_canvas.isNull() || m_capacity < 1)
        return;
    // The reverse of TimeToX: at x 475 of a width of 500, with two panes at 0.02 s per pixel, the
    // pointer is 1 s before the right edge.
    const double mouseTime = m_rightTime - PaneCount() * PixelTime * (m_canvas.width() - x);
    // Walks back from the newest pair to the first whose earlier stamp is not after the pointer.
    // Left of the oldest visible sample no pair matches, and the cursor stays on the sample it
    // had.
    for (int i = 0; i < m_visibleCount; ++i) {
        const int later = m_capacity - 1 - i;
        const int earlier = later - 1;
        if (earlier < 0)
            break;
        if (mouseTime >= TimeStamps[earlier]) {
            // The nearer of the two neighbours; past the newest stamp that is the newest.
            const double middle = (TimeStamps[earlier] + TimeStamps[later]) / 2.0;
            m_cursorSampleTime = mouseTime >= middle ? TimeStamps[later] : TimeStamps[earlier];
            break;
        }
    }
    m_cursorTime = m_cursorSampleTime;
    DrawCursor();
    Image1->update();

    const bool channelShown = std::any_of(ChannelShown.begin(), ChannelShown.end(), [](bool b) { return b; });
    int sample = -1;
    // DrawCursor hides LabelTime when the cursor is off the image, so this also asks whether there
    // is a cursor to read at.
    if (m_showValues && !LabelTime->isHidden() && (VoltagesShown() || CurrentsShown()) && channelShown) {
        for (int i = 0; i <= m_visibleCount && m_capacity - 1 - i >= 0; ++i) {
            // Exact comparison works because the cursor time was copied from a stamp. If the
            // samples have changed since, none may match and the panel is hidden.
            if (TimeStamps[m_capacity - 1 - i] == m_cursorSampleTime) {
                sample = m_capacity - 1 - i;
                break;
            }
        }
    }
    if (sample < 0) {
        // Nothing to read here: values of another sample must not stay on show.
        ValuePanel->hide();
        return;
    }
    ValueLabel->setText(ValueLines(sample).join(u'\n'));
    ValuePanel->adjustSize();
    const QPoint mouse = Image1->mapTo(ScrollBox1, QPoint(x, y));
    // Below the pointer by default; where that would pass the bottom of the box the panel goes
    // above it, and at the right edge it is pushed left.
    int top = mouse.y() + 21;
    if (top + ValuePanel->height() > ScrollBox1->height())
        top = mouse.y() - 23 - ValuePanel->height();
    int left = mouse.x();
    if (left + ValuePanel->width() > ScrollBox1->width())
        left = ScrollBox1->width() - ValuePanel->width() - 2;
    ValuePanel->move(left, top);
    ValuePanel->raise();
    ValuePanel->show();
}

void TZyCustomTrend::ToolButton1Click(QToolButton* button)
{
    const int tag = button->property("Tag").toInt();
    if (tag < 0 || tag >= ChannelCount)
        return;
    ChannelShown[tag] = !ChannelShown[tag];
    // The click has toggled the button already; setting it from ChannelShown keeps button and
    // trace in step.
    button->setChecked(ChannelShown[tag]);
    RefreshTrend();
}

void TZyCustomTrend::SpeedButtonUClick()
{
    LabelU->setEnabled(!LabelU->isEnabled());
    RefreshTrend();
}

void TZyCustomTrend::SpeedButtonIClick()
{
    LabelI->setEnabled(!LabelI->isEnabled());
    RefreshTrend();
}

void TZyCustomTrend::Image1ContextPopup()
{
    N0101->setEnabled(m_visibleCount > 0);
    bool tagged = false;
    // Only the visible samples and the newest slot count, so the item stays disabled when just
    // older samples are tagged.
    for (int i = 0; i <= m_visibleCount && m_capacity - 1 - i >= 0; ++i)
        tagged = tagged || m_tags[m_capacity - 1 - i];
    N0102->setEnabled(tagged);
    N0110->setText(m_showValues ? QStringLiteral("Hide &Values") : QStringLiteral("Show &Values"));
}

void TZyCustomTrend::PopupMenu1Popup()
{
    N0109->setEnabled(!QPrinterInfo::availablePrinterNames().isEmpty());
    // The pictures are taken as the menu opens, before a chosen item's handler runs, so they are
    // ready by the time N0109Click prints.
    m_printLabelU = LabelU->grab();
    m_printLabelI = LabelI->grab();
    m_printToolBar = ToolBar1->grab();
}

// Tags the visible sample with exactly this stamp, so time must be a copy of a stamp, not one
// computed another way. It does not redraw; false means no sample matched.
bool TZyCustomTrend::TagSampleAt(double time)
{
    for (int i = 0; i <= m_visibleCount && m_capacity - 1 - i >= 0; ++i) {
        const int s = m_capacity - 1 - i;
        if (TimeStamps[s] == time) {
            m_tags[s] = true;
            return true;
        }
    }
    return false;
}

void TZyCustomTrend::N0101Click()
{
    if (TagSampleAt(m_cursorSampleTime))
        RefreshTrend();
}

void TZyCustomTrend::N0102Click()
{
    // Clears the whole array, samples outside the visible range included.
    m_tags.fill(false);
    RefreshTrend();
}

// The menu has already toggled the item's check when this runs.
void TZyCustomTrend::N010302Click(QAction*)
{
    // Date counts 4, time 2, milliseconds 1: date and time checked give 6. FormattedTime reads the
    // same code.
    m_timeFormat = 4 * int(N010301->isChecked()) + 2 * int(N010302->isChecked()) + int(N010303->isChecked());
    RefreshTrend();
}

void TZyCustomTrend::N010502Click(QAction* item)
{
    item->setChecked(true);
    switch (item->data().toInt()) {
    // m_zoom multiplies the full scale, so it is the inverse of the caption: 400% shows a quarter
    // of the range and the traces four times as high.
    case 1: m_zoom = 0.25; break;
    case 2: m_zoom = 0.5; break;
    case 3: m_zoom = 2.0; break;
    case 4: m_zoom = 4.0; break;
    case 5: m_zoom = 10.0; break;
    default: m_zoom = 1.0; break;
    }
    RefreshTrend();
}

void TZyCustomTrend::N0110Click()
{
    m_showValues = !m_showValues;
    // Switching off hides the panel at once; switching on shows it at the next mouse move.
    if (!m_showValues)
        ValuePanel->hide();
}

void TZyCustomTrend::N0111Click()
{
    Prompt().message(Description, RecordingTimeText() + u'\n' + Reason, UserPrompt::Icon::Information,
                     UserPrompt::Buttons::Ok);
}

QPrinter& TZyCustomTrend::Printer()
{
    // Made on first use and kept, so the choices in the print dialog carry over to the next print.
    if (!m_printer)
        m_printer = new QPrinter(QPrinter::HighResolution);
    return *m_printer;
}

void TZyCustomTrend::N0109Click()
{
    QPrinter& printer = Printer();
    // The user's orientation comes back however printing ends.
    struct OrientationGuard {
        QPrinter& printer;
        QPageLayout::Orientation saved;
        ~OrientationGuard() { printer.setPageOrientation(saved); }
    } guard{printer, printer.pageLayout().orientation()};
    printer.setPageOrientation(QPageLayout::Landscape);
    // Nothing is printed when the dialog is refused, and the guard restores the orientation then
    // too.
    if (PrintDialogHook() && PrintDialogHook()(printer, this))
        PrintTrend(printer);
}

TZyTrend::TZyTrend(QWidget* parent) : TZyCustomTrend(parent)
{
    setObjectName(QStringLiteral("ZyTrend"));
}

TZyAlarmTrend::TZyAlarmTrend(QWidget* parent) : TZyCustomTrend(parent)
{
    setObjectName(QStringLiteral("ZyAlarmTrend"));
    LabelTimeLeft->hide();
    LabelTimeRight->hide();
    // 7 is date, time and milliseconds. The base class has checked the time item already, so the
    // two checks below make the menu agree; they do not run the click handler, hence the code is
    // set by hand.
    m_timeFormat = 7;
    N010301->setChecked(true);
    N010303->setChecked(true);
    N0111->setVisible(true);
    // Keeps RefreshTrend from overwriting the last sample of the record with the one before it.
    m_recorded = true;
}

// Computes the span, pixel time and stamps of a record from its trigger fields. The capacity,
// visible count and trigger fields must be set before, and RefreshTrend called after, as nothing
// is drawn here. Returns whether a visible sample carries the trigger time and was tagged.
bool TZyAlarmTrend::SetupRecordTimes()
{
    const int visible = VisibleCount();
    Span = visible * SampleSpacing;
    // A record without a pixel count is drawn one pixel per sample rather than not at all.
    PixelTime = SampleSpacing / std::max<int>(PixelsPerSample, 1);
    // With a trigger index of 100 and 1 ms spacing, slot 0 lies 100 ms before the trigger and slot
    // 250 lies 150 ms after. At the index itself the offset is 0, so that stamp equals TriggerTime
    // exactly, as TagSampleAt needs.
    for (int k = 0; k <= visible && k < Capacity(); ++k)
        TimeStamps[k] = (double(k) - TriggerIndex) * SampleSpacing + TriggerTime;
    RecordingTime = TriggerTime;
    return TagSampleAt(TriggerTime);
}
