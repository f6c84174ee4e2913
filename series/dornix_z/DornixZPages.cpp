/*
 * Builds the pages of a meter's window and fills them from register blocks as replies arrive. A
 * shared page base turns the value rows of its page id into labels, finds them again by name when
 * a block comes in, and puts device writes behind a password and a question. Derived pages add
 * lists, harmonic charts, phasor diagrams or presettable grids on top of that. Sequence and angle
 * readings are stored in the logic form, and the diagrams read them back from there whenever they
 * repaint. Writes are appended as text requests to the form's queue or flagged there, so a click
 * returns before anything has reached the device.
 */
#include "series/dornix_z/frmDornixZPages.h"

#include "app/UserPrompt.h"
#include "app/frmPModbus.h"
#include "app/glbMain.h"
#include "device/EntryCheck.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>
#include <functional>

namespace {

// A widget that paints through its page, so that a diagram follows the logic form's stores.
class PaintBox : public QWidget {
public:
    // The size is fixed because the diagrams take their centre and radius from the box height and
    // assume a square. The callback usually captures the page by plain pointer, which holds as the
    // box sits inside that page's widget tree.
    PaintBox(const QString& name, QSize size, QWidget* parent, std::function<void(QWidget*, QPainter&)> paint)
        : QWidget(parent)
        , m_paint(std::move(paint))
    {
        setObjectName(name);
        setFixedSize(size);
    }

protected:
    // The painter exists just for this event, so the callback must not keep a reference to it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter canvas(this);
        canvas.setRenderHint(QPainter::Antialiasing);
        m_paint(this, canvas);
    }

private:
    std::function<void(QWidget*, QPainter&)> m_paint;
};

} // namespace

// --- the shared page -----------------------------------------------------------------------------

TFrameQZ_Page::TFrameQZ_Page(TFormDornixZ* frame, int pageId)
    : QWidget(frame ? frame->PageHost : nullptr)
    , Frame(frame)
    , Form(frame ? frame->DornixZForm() : nullptr)
    , PageId(pageId)
{
    // A page made without a frame has neither parent nor Form, which is why the methods below test
    // Form before using it.
    setObjectName(TFormDornixZ::PageClassName(pageId));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A page larger than the window keeps its layout and scrolls.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget(scroll);
    // The content layout belongs to the scrolled column, not to the page, so widgets have to go in
    // through AddToContent to scroll with the rest.
    Content = new QVBoxLayout(column);
    scroll->setWidget(column);
    outer->addWidget(scroll, 1);
    PanelButtom = new QWidget(column);
    PanelButtom->setObjectName(QStringLiteral("PanelButtom"));
    auto* buttons = new QHBoxLayout(PanelButtom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setAlignment(Qt::AlignLeft);
    // The stretch and the button bar must remain the last two items of Content, since AddToContent
    // counts back from the end to find its place.
    Content->addStretch(1);
    Content->addWidget(PanelButtom);
}

void TFrameQZ_Page::AddToContent(QWidget* widget, int stretch)
{
    // Inserts before the trailing stretch and button bar, so widgets appear in call order: with 2
    // items the index is 0, with 3 it is 1. The trailing stretch has factor 1, so a widget given 1
    // shares the spare height with it.
    Content->insertWidget(Content->count() - 2, widget, stretch);
}

QFrame* TFrameQZ_Page::AddPanel(const QString& name, const QString& title)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(12);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, panel);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        grid->addWidget(heading, 0, 0, 1, -1);
    }
    AddToContent(panel);
    return panel;
}

QFrame* TFrameQZ_Page::AddValuePanel(const QString& name, int pairsPerLine, const QString& title)
{
    QFrame* panel = AddPanel(name, title);
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const int firstLine = title.isEmpty() ? 0 : 1;
    int cell = 0;
    for (const ZValueRow& row : DornixZValueRows(PageId)) {
        // Rows of other panels are passed over without advancing the cell, so they leave no gaps
        // in this grid.
        if (row.panel != name)
            continue;
        auto* caption = new QLabel(row.caption, panel);
        auto* value = new QLabel(panel);
        value->setObjectName(row.name);
        value->setMinimumWidth(110);
        // Blue is the starting colour; a row with a colour function replaces it when its block is
        // shown.
        SetColour(value, "blue");
        const int line = firstLine + cell / pairsPerLine;
        const int column = 2 * (cell % pairsPerLine);
        grid->addWidget(caption, line, column);
        grid->addWidget(value, line, column + 1);
        // Registering the label under its row name is what lets ShowRegisters and the derived
        // pages reach it through Value.
        m_values.insert(row.name, value);
        ++cell;
    }
    // Controls placed right of the values keep their size.
    grid->setColumnStretch(2 * pairsPerLine + 1, 1);
    return panel;
}

// Creates a button and records it in m_commands, so that SetCommandsEnabled switches it with the
// rest. The caller still has to connect it, and to place it in a layout unless the parent is
// PanelButtom.
QPushButton* TFrameQZ_Page::AddCommand(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    m_commands << button;
    if (parent == PanelButtom)
        PanelButtom->layout()->addWidget(button);
    return button;
}

// Creates a button that queues the row's requests in order once the question is answered with yes.
// The row is captured by value, so the handler does not depend on how long the caller's row lives.
// Broadcast rows go through QueueBroadcast instead of the normal write queue.
QPushButton* TFrameQZ_Page::AddCommand(QWidget* parent, const ZCommandRow& row)
{
    QPushButton* button = AddCommand(parent, QString::fromLatin1(row.name), tr(row.caption));
    connect(button, &QPushButton::clicked, this, [this, row] {
        if (!AskCommand(tr(row.question)))
            return;
        for (const QString& request : row.requests) {
            if (row.broadcast && Form)
                Form->QueueBroadcast(request);
            else
                Queue(request);
        }
    });
    return button;
}

void TFrameQZ_Page::SetCommandsEnabled(bool enabled)
{
    // The list also holds the clickable labels of the energy grids, not just buttons, hence the
    // QWidget type.
    for (QWidget* control : m_commands)
        control->setEnabled(enabled);
}

// Asks for the device password first and then the question, and returns true just when both are
// passed. It returns false without a Form, so a caller may use Form unchecked after a true result.
bool TFrameQZ_Page::AskCommand(const QString& question)
{
    if (!Form || !Form->ConfirmDevicePassword())
        return false;
    return Prompt().message(QStringLiteral("Confirm"), question, UserPrompt::Icon::None, UserPrompt::Buttons::YesNo)
           == UserPrompt::Answer::Yes;
}

// Appends the request to the form's write queue without waiting for a result. Without a Form the
// request is dropped.
void TFrameQZ_Page::Queue(const QString& request)
{
    if (Form)
        Form->WriteQueue() << request;
}

// Comparing first spares a repaint and a layout pass when a polled value has not changed. A null
// label is ignored.
void TFrameQZ_Page::SetValue(QLabel* label, const QString& text)
{
    if (label && label->text() != text)
        label->setText(text);
}

// Replaces the widget's whole style sheet, so other rules set on the same widget would be lost.
// The comparison avoids restyling the widget on every reply.
void TFrameQZ_Page::SetColour(QWidget* widget, const char* colour)
{
    const QString sheet = QStringLiteral("color: %1").arg(QLatin1String(colour));
    if (widget && widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

// Fills the labels whose row names this start address as its block. The row's word is an index
// into values, not a register address, so values must hold the complete block. Pages with extra
// displays call this first and then handle the block themselves.
void TFrameQZ_Page::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (!Form)
        return;
    for (const ZValueRow& row : DornixZValueRows(PageId)) {
        // A row without a formatter still gets a label, but its text has to come from elsewhere.
        if (row.block != start || !row.format)
            continue;
        QLabel* label = Value(row.name);
        SetValue(label, row.format(*Form, values, row.word));
        if (row.colour)
            SetColour(label, row.colour(values, row.word));
    }
}

// A report list with fixed rows: read-only, whole rows selected, headers not clickable.
QTreeWidget* DornixZReportList(QWidget* parent, const QString& name, const QList<QPair<QString, int>>& columns,
                            const QStringList& rows)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    // There is no hierarchy to open, so the list drops the indentation for branches.
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsClickable(false);
    list->setColumnCount(int(columns.size()));
    QStringList captions;
    for (const auto& column : columns)
        captions << column.first;
    list->setHeaderLabels(captions);
    for (int c = 0; c < columns.size(); ++c)
        list->setColumnWidth(c, columns[c].second);
    // The list owns its items, and their order here fixes the index that topLevelItem is later
    // called with.
    for (const QString& caption : rows)
        new QTreeWidgetItem(list, {caption});
    return list;
}

// --- page 0 --------------------------------------------------------------------------------------

TFrameQZ_Base::TFrameQZ_Base(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 0)
{
    AddValuePanel(QStringLiteral("PanelVI"), 3);
    AddValuePanel(QStringLiteral("PanelPower"), 3);
    AddValuePanel(QStringLiteral("PanelOther"), 2);
}

// Names the labels that ApplyWiring disables for line-to-line wiring. They must match the row
// names of page 0, since labels are looked up by name; a name that finds no label is skipped.
const QStringList& TFrameQZ_Base::PerPhaseLabels()
{
    static const QStringList names = {
        "LabelVa_float", "LabelVb_float",  "LabelVc_float",  "LabelVnavg_float", "LabelPa_float",  "LabelPb_float",
        "LabelPc_float", "LabelQa_float",  "LabelQb_float",  "LabelQc_float",    "LabelSa_float",  "LabelSb_float",
        "LabelSc_float", "LabelPFa_float", "LabelPFb_float", "LabelPFc_float",   "LabelIn_float",
    };
    return names;
}

// Disables the labels instead of hiding them, so the grid keeps its shape when the wiring changes.
// Passing false enables them again.
void TFrameQZ_Base::ApplyWiring(bool lineToLine)
{
    for (const QString& name : PerPhaseLabels())
        if (QLabel* label = Value(name))
            label->setEnabled(!lineToLine);
}

// --- page 1 --------------------------------------------------------------------------------------

TFrameQZ_DIDO::TFrameQZ_DIDO(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 1)
{
    QFrame* relays = AddValuePanel(QStringLiteral("PanelRelay"), 1);
    AddValuePanel(QStringLiteral("PanelInput"), 1);
    auto* grid = static_cast<QGridLayout*>(relays->layout());
    SpeedDO1 = AddCommand(relays, QStringLiteral("SpeedDO1"), tr("Control"));
    SpeedDO2 = AddCommand(relays, QStringLiteral("SpeedDO2"), tr("Control"));
    grid->addWidget(SpeedDO1, 0, 2);
    grid->addWidget(SpeedDO2, 1, 2);
    connect(SpeedDO1, &QPushButton::clicked, this, &TFrameQZ_DIDO::SpeedDO1Click);
    connect(SpeedDO2, &QPushButton::clicked, this, &TFrameQZ_DIDO::SpeedDO2Click);
}

namespace {

// Shows a state as red ON or lime OFF, replacing the blue the label was created with.
void ShowState(QLabel* label, bool on)
{
    TFrameQZ_Page::SetValue(label, on ? QObject::tr("ON") : QObject::tr("OFF"));
    TFrameQZ_Page::SetColour(label, on ? "red" : "lime");
}

} // namespace

// states[0] belongs to LabelDO1, as the labels count from 1. A shorter list leaves the remaining
// labels as they were, and surplus states are ignored.
void TFrameQZ_DIDO::ShowCoils(const QList<bool>& states)
{
    for (int i = 0; i < 2 && i < states.size(); ++i)
        ShowState(Value(QStringLiteral("LabelDO%1").arg(i + 1)), states[i]);
}

// Works like ShowCoils for the four inputs, with states[0] going to LabelDI1.
void TFrameQZ_DIDO::ShowInputs(const QList<bool>& states)
{
    for (int i = 0; i < 4 && i < states.size(); ++i)
        ShowState(Value(QStringLiteral("LabelDI%1").arg(i + 1)), states[i]);
}

// Toggles a relay, numbered from 1, after the password and a question. AskCommand is not used
// because the question depends on the shown state, which is read after the password dialog has
// closed.
void TFrameQZ_DIDO::SpeedDOClick(int relay)
{
    if (!Form || !Form->ConfirmDevicePassword())
        return;
    // The question follows the state last shown: no state yet asks to switch on.
    const bool on = Value(QStringLiteral("LabelDO%1").arg(relay))->text() == tr("ON");
    // The question and the request both use the one reading in on, so they agree even if the label
    // changes while the question is open.
    const QString question = on ? tr("Are you sure you want to switch Relay %1 off?").arg(relay)
                                : tr("Are you sure you want to switch Relay %1 on?").arg(relay);
    if (Prompt().message(QStringLiteral("Confirm"), question, UserPrompt::Icon::None, UserPrompt::Buttons::YesNo)
        != UserPrompt::Answer::Yes)
        return;
    // This is a Modbus write of a single coil (function 05), where FF00 switches on and 0000
    // switches off. Coil addresses count from 0: relay 2 shown as off gives coil 1 with FF00.
    Queue(QStringLiteral("00,05") + WordToQueryBytes(relay - 1) + (on ? QStringLiteral(",00,00") : QStringLiteral(",FF,00")));
}

// --- page 2 --------------------------------------------------------------------------------------

namespace {

// The position of a caption is the row number used in the demand tables below, so inserting or
// moving a caption means renumbering their row fields. "I A", for example, is row 22.
const char* const kDemandRows[] = {
    "Delivered Watt A",      "Received Watt A",       "Delivered VAR A",      "Received VAR A",
    "Delivered Watt B",      "Received Watt B",       "Delivered VAR B",      "Received VAR B",
    "Delivered Watt C",      "Received Watt C",       "Delivered VAR C",      "Received VAR C",
    "Delivered Watt Total",  "Received Watt Total",   "Delivered VAR Total",  "Received VAR Total",
    "VA Total",              "Pred. Del. Watt Total", "Pred. Rec. Watt Total", "Pred. Del. VAR Total",
    "Pred. Rec. VAR Total",  "Pred. VA Total",        "I A",                  "I B",
    "I C",                   "I Average",
};

using Conversion = QString (DornixZFormat::*)(quint16) const;
// These members are called on the form for a raw register word, which requires the form to derive
// from DornixZFormat.
constexpr Conversion P = &DornixZFormat::FormatActivePower;
constexpr Conversion Q = &DornixZFormat::FormatReactivePower;
constexpr Conversion S = &DornixZFormat::FormatApparentPower;
constexpr Conversion I = &DornixZFormat::FormatCurrent;

// Where each demand record of a block goes: its first word, its row and its conversion.
struct DemandRecord {
    // Offset of the record in the block. A full record takes nine words: prior period, current and
    // peak value, then the time stamp from word 3 on. Predicted demands are single words instead.
    int word;
    int row;
    Conversion convert;
};

// Block 4124: delivered watt A, B, C, received watt A, B, C, then the same for var; the list
// groups the four of each phase.
const DemandRecord kPhaseDemands[] = {
    {0, 0, P}, {9, 4, P}, {18, 8, P}, {27, 1, P}, {36, 5, P},  {45, 9, P},
    {54, 2, Q}, {63, 6, Q}, {72, 10, Q}, {81, 3, Q}, {90, 7, Q}, {99, 11, Q},
};
// Block 4190: nine full records fill words 0 to 80, and the predicted demands follow directly in
// words 81 to 85.
const DemandRecord kTotalDemands[] = {
    {0, 12, P}, {9, 13, P}, {18, 14, Q}, {27, 15, Q}, {36, 16, S}, {45, 22, I}, {54, 23, I}, {63, 24, I}, {72, 25, I},
};
// The predicted demands, one word each, shown as the current value only.
const DemandRecord kPredictedDemands[] = {{81, 17, P}, {82, 18, P}, {83, 19, Q}, {84, 20, Q}, {85, 21, S}};

// The constructor assigns the buttons to its members by position, so the order matters. The
// requests are Modbus writes of multiple registers: 10,10,16,00,01,02,00,01 is function 10 hex,
// start 1016, one register, two data bytes, value 1. The last row sets the broadcast flag.
const ZCommandRow kDemandCommands[] = {
    {"ButtonClearDemandMemory", "Reset Demands (inc. Peak)",
     "Are you sure you want to reset all demand registers, including peak demand registers?",
     {"00,10,10,16,00,01,02,00,01"}},
    {"ButtonClearDemandPeak", "Reset Peak Demand", "Are you sure you want to reset peak demand registers?",
     {"00,10,10,17,00,01,02,00,01"}},
    {"ButtonSyncDemand", "Synchronize Demand",
     "Are you sure you want to synchronize demand calculation of all the devices on the bus?",
     {"00,10,80,00,00,01,02,FF,00"}, true},
};

} // namespace

TFrameQZ_Demand::TFrameQZ_Demand(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 2)
{
    QStringList rows;
    for (const char* caption : kDemandRows)
        rows << tr(caption);
    ListViewDemand = DornixZReportList(this, QStringLiteral("ListViewDemand"),
                                    {{tr("Channel"), 126}, {tr("Prior Period"), 102}, {tr("Current"), 102},
                                     {tr("Peak"), 102}, {tr("Time Stamp"), 102}},
                                    rows);
    // The stretch lets the list grow with the window, while the panel below keeps its natural
    // height.
    AddToContent(ListViewDemand, 1);
    QFrame* panel = AddValuePanel(QStringLiteral("PanelDemandTime"), 1);
    auto* buttons = new QHBoxLayout;
    static_cast<QGridLayout*>(panel->layout())->addLayout(buttons, 1, 0, 1, -1);
    QPushButton* created[3];
    for (int i = 0; i < 3; ++i) {
        created[i] = AddCommand(panel, kDemandCommands[i]);
        buttons->addWidget(created[i]);
    }
    ButtonClearDemandMemory = created[0];
    ButtonClearDemandPeak = created[1];
    ButtonSyncDemand = created[2];
}

// Shows the demand time through the shared rows, then spreads the two demand blocks over the list.
// The records index values directly, so block 4124 must bring its twelve records of nine words
// (108) and block 4190 at least 86 words.
void TFrameQZ_Demand::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    TFrameQZ_Page::ShowRegisters(start, values);
    if (!Form)
        return;
    // Sub-item 0 is the column after the channel name. The record {27, 1, P} puts words 27, 28 and
    // 29 into Prior Period, Current and Peak of "Received Watt A" and reads the time stamp from
    // word 30.
    auto show = [&](const DemandRecord& r) {
        QTreeWidgetItem* item = ListViewDemand->topLevelItem(r.row);
        SetListSubItem(item, 0, (Form->*r.convert)(values[r.word]));
        SetListSubItem(item, 1, (Form->*r.convert)(values[r.word + 1]));
        SetListSubItem(item, 2, (Form->*r.convert)(values[r.word + 2]));
        SetListSubItem(item, 3, DornixZFormat::FormatMeterDateTime(values, r.word + 3));
    };
    if (start == 0x4124) {
        for (const DemandRecord& r : kPhaseDemands)
            show(r);
    } else if (start == 0x4190) {
        for (const DemandRecord& r : kTotalDemands)
            show(r);
        // A predicted demand has no prior, peak or time stamp, so dashes fill those columns.
        for (const DemandRecord& r : kPredictedDemands) {
            QTreeWidgetItem* item = ListViewDemand->topLevelItem(r.row);
            SetListSubItem(item, 0, QStringLiteral("  --"));
            SetListSubItem(item, 1, (Form->*r.convert)(values[r.word]));
            SetListSubItem(item, 2, QStringLiteral("  --"));
            SetListSubItem(item, 3, QStringLiteral("  --"));
        }
    }
}

// --- pages 3-5 -----------------------------------------------------------------------------------

TFrameQZ_THD_total::TFrameQZ_THD_total(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 3)
{
    AddValuePanel(QStringLiteral("PanelTHD"), 2);
    PanelTHD_V_part = AddValuePanel(QStringLiteral("PanelTHD_V_part"), 4);
    PanelTHD_I_part = AddValuePanel(QStringLiteral("PanelTHD_I_part"), 3);
    // Model 3 does not show the per-part panels. They are built all the same, so their labels can
    // still be found and filled by name; without a Form they are visible.
    const bool parts = !Form || Form->ModelNumber != 3;
    PanelTHD_V_part->setVisible(parts);
    PanelTHD_I_part->setVisible(parts);
}

// Builds one bar chart with zoom buttons per entry of charts. Charts and m_rows run in parallel,
// and ShowRegisters pairs them by index, so both must keep the same order and length.
TFrameQZ_Spectrum::TFrameQZ_Spectrum(TFormDornixZ* frame, int pageId, uint16_t block, const QList<ChartRow>& charts)
    : TFrameQZ_Page(frame, pageId)
    , m_block(block)
    , m_rows(charts)
{
    for (const ChartRow& row : charts) {
        const QString suffix = QString::fromLatin1(row.suffix);
        Chart c;
        c.chart = new QChart;
        c.chart->setObjectName(QStringLiteral("ChartTHD_") + suffix);
        c.chart->setTitle(tr(row.title));
        c.chart->setTitleBrush(Qt::black);
        c.chart->legend()->hide();
        c.chart->setMargins(QMargins(2, 2, 2, 2));
        auto* series = new QBarSeries;
        c.bars = new QBarSet(QString());
        c.bars->setObjectName(QStringLiteral("SeriesTHD_") + suffix);
        c.bars->setColor(Qt::red);
        c.bars->setBorderColor(Qt::red);
        // Ownership passes on from here: the series takes the bar set, the chart takes the series
        // and the view takes the chart. The Chart entries hold plain pointers that stay valid
        // while the page's views exist.
        series->append(c.bars);
        c.chart->addSeries(series);
        c.axisX = new QValueAxis;
        // Bars are centred on whole numbers, so half a unit at either side shows orders 2 and 31
        // in full. Ticks anchored at 2 with a step of 2 label the even orders 2, 4 up to 30.
        c.axisX->setRange(1.5, 31.5);
        c.axisX->setTickType(QValueAxis::TicksDynamic);
        c.axisX->setTickAnchor(2);
        c.axisX->setTickInterval(2);
        c.axisX->setLabelFormat(QStringLiteral("%d"));
        c.axisX->setLineVisible(false);
        c.axisX->setMinorTickCount(0);
        c.axisY = new QValueAxis;
        c.axisY->setRange(0, 10);
        c.axisY->setLabelFormat(QStringLiteral("%g%%"));
        c.chart->addAxis(c.axisX, Qt::AlignBottom);
        c.chart->addAxis(c.axisY, Qt::AlignLeft);
        // An axis must belong to the chart before a series can be attached to it, so addAxis has
        // to come first.
        series->attachAxis(c.axisX);
        series->attachAxis(c.axisY);
        auto* view = new QChartView(c.chart, this);
        view->setObjectName(QStringLiteral("ChartViewTHD_") + suffix);
        view->setMinimumSize(480, 180);

        auto* line = new QFrame(this);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(view, 1);
        auto* buttons = new QVBoxLayout;
        auto* up = new QToolButton(line);
        up->setObjectName(QStringLiteral("SpBtnUp_") + suffix);
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(line);
        down->setObjectName(QStringLiteral("SpBtnDown_") + suffix);
        down->setArrowType(Qt::DownArrow);
        buttons->addStretch(1);
        buttons->addWidget(up);
        buttons->addWidget(down);
        buttons->addStretch(1);
        h->addLayout(buttons);
        AddToContent(line, 1);

        // The handlers capture the index and not a reference to the entry, because Charts may move
        // its entries in memory as it grows.
        const int index = int(Charts.size());
        Charts << c;
        // A new maximum moves the bar tops even if the plot area stays the same, so the marks are
        // placed again here and not left to plotAreaChanged.
        auto zoom = [this, index](bool up) {
            Chart& chart = Charts[index];
            chart.axisY->setMax(AxisStep(chart.axisY->max(), up));
            PlaceMarks(chart);
        };
        connect(up, &QToolButton::clicked, this, [zoom] { zoom(true); });
        connect(down, &QToolButton::clicked, this, [zoom] { zoom(false); });
        // Marks are placed in chart coordinates and do not follow a resize by themselves.
        connect(c.chart, &QChart::plotAreaChanged, this, [this, index] { PlaceMarks(Charts[index]); });
    }
    SetChartFontSizes();
}

// Takes the page's current font for titles and axis labels. The marks above the bars pick up the
// font in PlaceMarks, so they change at their next placement.
void TFrameQZ_Spectrum::SetChartFontSizes()
{
    QFont font = this->font();
    for (Chart& c : Charts) {
        c.chart->setTitleFont(font);
        c.axisX->setLabelsFont(font);
        c.axisY->setLabelsFont(font);
    }
}

// Finds a chart by its suffix, such as "Va", or returns null. The pointer refers into Charts and
// must not be kept across an append.
TFrameQZ_Spectrum::Chart* TFrameQZ_Spectrum::ChartOf(const QString& suffix)
{
    for (Chart& c : Charts)
        if (c.chart->objectName() == QStringLiteral("ChartTHD_") + suffix)
            return &c;
    return nullptr;
}

// Gives the next axis maximum, in percent. From the initial 10, zooming up goes 15, 20, 30, 40,
// 50, 100, 150 and so on to 400, where it stays; zooming down passes the same steps back and stops
// at 5. The bounds differ between the branches (m < 20 against m > 20) so that 20 goes up to 30
// but down to 15.
double TFrameQZ_Spectrum::AxisStep(double m, bool up)
{
    if (up) {
        if (m < 20)
            return m + 5;
        if (m < 50)
            return m + 10;
        return m < 400 ? m + 50 : m;
    }
    if (m > 50)
        return m - 50;
    if (m > 20)
        return m - 10;
    return m > 5 ? m - 5 : m;
}

// Gives the text above a bar with one decimal, or nothing when it would read as zero. Comparing
// formatted texts judges the rounded value: 0.04 gets no mark, 0.06 shows 0.1 in the locale's
// notation.
QString TFrameQZ_Spectrum::SeriesTHD_VaGetMarkText(double value)
{
    const QString text = QLocale().toString(value, 'f', 1);
    return text == QLocale().toString(0.0, 'f', 1) ? QString() : text;
}

// Replaces the bars with the 30 orders of each chart. The words are hundredths of a percent, so
// 1234 becomes 12.34. For Vb, with first word 34, order 2 is word 34 and order 31 is word 63. The
// block must reach 30 words past the last chart's first word.
void TFrameQZ_Spectrum::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (start != m_block)
        return;
    for (int c = 0; c < Charts.size(); ++c) {
        // Orders 0 and 1 lie left of the axis, so that order n is point n.
        QBarSet* bars = Charts[c].bars;
        // The old points have to go first, as append would add the new ones behind them and shift
        // the orders.
        bars->remove(0, bars->count());
        QList<qreal> points = {0.0, 0.0};
        for (int h = 0; h < 30; ++h)
            points << values[m_rows[c].firstWord + h] / 100.0;
        bars->append(points);
        PlaceMarks(Charts[c]);
    }
}

// Puts a value text above each bar, reusing the text items between calls. The pool grows to the
// number of bars and does not shrink; surplus marks get an empty text and are hidden. The items
// are children of the chart and are deleted with it.
void TFrameQZ_Spectrum::PlaceMarks(Chart& c)
{
    while (c.marks.size() < c.bars->count()) {
        auto* mark = new QGraphicsSimpleTextItem(c.chart);
        mark->setBrush(Qt::red);
        c.marks << mark;
    }
    const QRectF area = c.chart->plotArea();
    for (int i = 0; i < c.marks.size(); ++i) {
        QGraphicsSimpleTextItem* mark = c.marks[i];
        const double value = i < c.bars->count() ? c.bars->at(i) : 0.0;
        const QString text = i < 2 || i >= c.bars->count() ? QString() : SeriesTHD_VaGetMarkText(value);
        mark->setText(text);
        mark->setFont(font());
        // A bar taller than the axis is marked at the top edge: with a maximum of 10, a bar of
        // 12.34 has its mark at 10, still reading 12.3.
        const QPointF top = c.chart->mapToPosition(QPointF(i, std::min(value, c.axisY->max())));
        const QRectF box = mark->boundingRect();
        mark->setPos(top.x() - box.width() / 2, top.y() - box.height());
        // Testing against the vertical centre of the area checks the horizontal position alone, so
        // a mark slightly above the plot is not hidden.
        mark->setVisible(!text.isEmpty() && area.contains(QPointF(top.x(), area.center().y())));
    }
}

// Consecutive phases start 34 words apart, and the chart uses the first 30 of them.
TFrameQZ_THD_V::TFrameQZ_THD_V(TFormDornixZ* frame)
    : TFrameQZ_Spectrum(frame, 4, 0x404A,
                        {{"Va", "Harmonic Spectrum Volts AN/AB (2nd~31st)", 0},
                         {"Vb", "Harmonic Spectrum Volts BN/CA (2nd~31st)", 34},
                         {"Vc", "Harmonic Spectrum Volts CN/BC (2nd~31st)", 68}})
{
}

// The current phases start 33 words apart, one less than the voltages, so the offsets of the two
// pages are not interchangeable.
TFrameQZ_THD_I::TFrameQZ_THD_I(TFormDornixZ* frame)
    : TFrameQZ_Spectrum(frame, 5, 0x40B0,
                        {{"Ia", "Harmonic Spectrum I A (2nd~31st)", 0},
                         {"Ib", "Harmonic Spectrum I B (2nd~31st)", 33},
                         {"Ic", "Harmonic Spectrum I C (2nd~31st)", 66}})
{
}

// --- pages 6 and 7 -------------------------------------------------------------------------------

namespace {

// The sequence tabs: suffix, tab, heading, the store's indexes and the angles of phases B and C.
struct SequenceTab {
    const char* suffix;
    const char* tab;
    const char* heading;
    // Index of the real part in SequenceComponents; the imaginary part follows it. The same holds
    // for current.
    int voltage;
    int current;
    // Angles in degrees relative to phase A. Phases B and C swap between positive and negative
    // sequence and coincide with A in the zero sequence.
    double angleB;
    double angleC;
};
// The order is tied to the code below, which takes entry 0 for PaintBoxPos, 1 for PaintBoxNeg and
// 2 for PaintBoxZero. Voltages fill store indexes 0 to 5 and currents 6 to 11.
const SequenceTab kSequenceTabs[] = {
    {"pos", "Positive Sequence", "Positive Sequence Diagram", 0, 6, 240, 120},
    {"neg", "Negative Sequence", "Negative Sequence Diagram", 2, 8, 120, 240},
    {"zero", "Zero Sequence", "Zero Sequence Diagram", 4, 10, 0, 0},
};

// FormatAngle is given whole tenths of a degree, so 12.34 is passed as 123.
QString Degrees(double value) { return DornixZFormat::FormatAngle(qint32(std::lround(value * 10))); }

} // namespace

// Builds the unbalance panel from the shared rows and the three diagram tabs by hand. The labels
// of the tabs are entered in m_values here so that Value finds them like the others.
TFrameQZ_PhaseSequence::TFrameQZ_PhaseSequence(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 6)
{
    AddValuePanel(QStringLiteral("PanelUnbalance"), 2);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    QWidget* boxes[3];
    for (int t = 0; t < 3; ++t) {
        const SequenceTab& tab = kSequenceTabs[t];
        // The sheet has no parent yet; addTab hands it to the tab widget.
        auto* sheet = new QWidget;
        auto* grid = new QGridLayout(sheet);
        boxes[t] = new PaintBox(QStringLiteral("PaintBox") + QStringLiteral("Pos,Neg,Zero").split(',')[t],
                                QSize(224, 224), sheet,
                                [this](QWidget* box, QPainter& canvas) { PaintSequence(box, canvas); });
        grid->addWidget(new QLabel(tr(tab.heading), sheet), 0, 0);
        grid->addWidget(boxes[t], 1, 0, 6, 1);
        const QString suffix = QString::fromLatin1(tab.suffix);
        const QStringList captions = {tr("Phasor V A:"), tr("Phasor I A:"), tr("Volts A ="),
                                      QStringLiteral("I A        ="), QStringLiteral("\u03C6    uaia  =")};
        const QStringList names = {"LabelPS_Ua_", "LabelPS_Ia_", "LabelPS_UaM_", "LabelPS_IaM_", "LabelPS_UIa_"};
        for (int i = 0; i < names.size(); ++i) {
            auto* value = new QLabel(sheet);
            value->setObjectName(names[i] + suffix);
            SetColour(value, "blue");
            grid->addWidget(new QLabel(captions[i], sheet), 1 + i, 1);
            grid->addWidget(value, 1 + i, 2);
            m_values.insert(value->objectName(), value);
        }
        tabs->addTab(sheet, tr(tab.tab));
    }
    PaintBoxPos = boxes[0];
    PaintBoxNeg = boxes[1];
    PaintBoxZero = boxes[2];
    AddToContent(tabs, 1);
}

// Stores the twelve components in the form, shows them as complex numbers and asks the diagrams to
// repaint. Magnitudes and the phase difference are not set here but while a diagram paints, so a
// tab shows them once it has been painted.
void TFrameQZ_PhaseSequence::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    TFrameQZ_Page::ShowRegisters(start, values);
    if (start != 0x44A8 || !Form)
        return;
    // The registers hold signed numbers, so the cast matters: 65436 becomes -100, which is shown
    // as -10.0 for a voltage in tenths.
    for (int i = 0; i < 12; ++i)
        Form->SequenceComponents[i] = int16_t(values[i]);
    Form->SequenceComponentsValid = true;
    for (const SequenceTab& tab : kSequenceTabs) {
        const auto& s = Form->SequenceComponents;
        const QString suffix = QString::fromLatin1(tab.suffix);
        SetValue(Value(QStringLiteral("LabelPS_Ua_") + suffix),
                 QString::asprintf("%6.1f + %6.1fj", s[tab.voltage] / 10.0, s[tab.voltage + 1] / 10.0));
        // Currents come in thousandths. The plus sign is fixed text, so a negative imaginary part
        // appears as a plus followed by the negative number.
        SetValue(Value(QStringLiteral("LabelPS_Ia_") + suffix),
                 QString::asprintf("%6.3f + %6.3fj", s[tab.current] / 1000.0, s[tab.current + 1] / 1000.0));
    }
    for (QWidget* box : {PaintBoxPos, PaintBoxNeg, PaintBoxZero})
        box->update();
}

// Selects the components by the box being painted. Until a first block has been stored the diagram
// remains empty.
void TFrameQZ_PhaseSequence::PaintSequence(QWidget* box, QPainter& canvas)
{
    if (!Form || !Form->SequenceComponentsValid)
        return;
    const int t = box == PaintBoxPos ? 0 : box == PaintBoxNeg ? 1 : 2;
    const SequenceTab& tab = kSequenceTabs[t];
    const auto& s = Form->SequenceComponents;
    DrawSequencePhasors(box, canvas, s[tab.voltage], s[tab.voltage + 1], s[tab.current], s[tab.current + 1],
                        tab.angleB, tab.angleC);
}

// Updates the magnitude labels and draws the three voltages and three currents. V A is the
// reference at 0 degrees, and the currents are turned by the phase difference d. Voltages arrive
// in tenths of a volt and currents in thousandths of an ampere.
void TFrameQZ_PhaseSequence::DrawSequencePhasors(QWidget* box, QPainter& canvas, double vRe, double vIm, double iRe,
                                                 double iIm, double angleB, double angleC)
{
    auto angleOf = [](double re, double im, double length) {
        // A zero vector has no direction, and dividing by its length would give an invalid angle.
        if (length == 0)
            return 0.0;
        // The arc cosine covers 0 to 180 degrees, so the sign of the imaginary part selects the
        // other half: re 0 and im -100 give 90, mirrored to 270.
        const double a = std::acos(re / length) * 180.0 / M_PI;
        return im < 0 ? 360.0 - a : a;
    };
    const double v = TFormDornixZ::VectorLength(vRe, vIm);
    const double i = TFormDornixZ::VectorLength(iRe, iIm);
    // Current angle minus voltage angle, brought into the range from 0 up to but not including
    // 360: a current at 10 and a voltage at 30 give -20, hence 340. Rounding to tenths comes
    // before the wrap, so 359.96 ends as 0 and not as 360.0.
    double d = std::lround(10 * (angleOf(iRe, iIm, i) - angleOf(vRe, vIm, v))) / 10.0;
    while (d < 0)
        d += 360;
    while (d >= 360)
        d -= 360;
    const int t = box == PaintBoxPos ? 0 : box == PaintBoxNeg ? 1 : 2;
    const QString suffix = QString::fromLatin1(kSequenceTabs[t].suffix);
    // This runs inside a paint event, so it matters that SetValue leaves an unchanged label alone;
    // repainting with the same data causes no further layout work.
    SetValue(Value(QStringLiteral("LabelPS_UaM_") + suffix), QString::asprintf("%.1f V", v / 10));
    SetValue(Value(QStringLiteral("LabelPS_IaM_") + suffix), QString::asprintf("%.3f A", i / 1000));
    SetValue(Value(QStringLiteral("LabelPS_UIa_") + suffix), Degrees(d));

    const int c = box->height() / 2;
    const double r = box->height() / 2 - 1;
    const double ptSecondary = Form->PTSecondary;
    const double ctSecondary = Form->CTSecondary;
    // The radius r stands for 1.2 times PTSecondary, and the factor 10 matches the tenths of a
    // volt. With PTSecondary 100 and v 1000 (100.0 V) the length is 1000 / 1200 * 111 = 92.5,
    // exactly on the outer ring. The zero test avoids a division by zero; the current works alike
    // with thousandths.
    const double vLength = ptSecondary != 0 ? v / (ptSecondary * 1.2 * 10) * r : v;
    const double iLength = ctSecondary != 0 ? i / (ctSecondary * 1.2 * 1000) * r : i;
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // The outer ring has radius r / 1.2, which is the secondary value itself; the inner ones mark
    // 80, 60 and 40 percent of it.
    for (double ring : {1.0, 0.8, 0.6, 0.4})
        canvas.drawEllipse(QPointF(c, c), r / 1.2 * ring, r / 1.2 * ring);
    canvas.setBrush(Qt::SolidPattern);
    struct Phasor {
        const char* label;
        QColor colour;
        int width;
        double angle;
        double length;
    };
    // Later entries are painted over earlier ones. The currents come last with a thinner pen, so a
    // voltage at the same angle does not cover them.
    const Phasor phasors[] = {
        {"V A", Qt::black, 2, 0, vLength},          {"V B", Qt::black, 2, angleB, vLength},
        {"V C", Qt::black, 2, angleC, vLength},     {"I A", Qt::yellow, 1, d, iLength},
        {"I B", Qt::green, 1, angleB + d, iLength}, {"I C", Qt::red, 1, angleC + d, iLength},
    };
    for (const Phasor& p : phasors) {
        canvas.setPen(QPen(p.colour, p.width));
        canvas.setBrush(p.colour);
        TFormDornixZ::DrawPhasor(canvas, c, c, p.angle, p.length, false, tr(p.label));
    }
    canvas.setPen(Qt::black);
}

// Builds the panels for both wirings; ApplyWiring then decides which one is seen.
TFrameQZ_PhaseAngle::TFrameQZ_PhaseAngle(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 7)
{
    PanelPhaseAngleLN = AddValuePanel(QStringLiteral("PanelPhaseAngleLN"), 1);
    PanelPhaseAngleLL = AddValuePanel(QStringLiteral("PanelPhaseAngleLL"), 1);
    QFrame* diagram = AddPanel(QStringLiteral("PanelPhasorDiagram"), tr("Phasor Diagram"));
    PaintBoxPA = new PaintBox(QStringLiteral("PaintBoxPA"), QSize(224, 224), diagram,
                              [this](QWidget*, QPainter& canvas) { PaintBoxPAPaint(canvas); });
    static_cast<QGridLayout*>(diagram->layout())->addWidget(PaintBoxPA, 1, 0);
}

// Stores the nine angles as signed tenths of a degree and schedules a repaint. Entries 0 to 4
// serve the line-to-neutral diagram and 5 to 8 the line-to-line one, so both sets are stored
// whatever the wiring.
void TFrameQZ_PhaseAngle::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    TFrameQZ_Page::ShowRegisters(start, values);
    if (start != 0x44B4 || !Form)
        return;
    for (int i = 0; i < 9; ++i)
        Form->PhaseAngles[i] = int16_t(values[i]);
    Form->PhaseAnglesValid = true;
    PaintBoxPA->update();
}

// Swaps the two value panels. It does not repaint the diagram, which reads Wiring2LL from the form
// each time it paints.
void TFrameQZ_PhaseAngle::ApplyWiring(bool lineToLine)
{
    PanelPhaseAngleLN->setVisible(!lineToLine);
    PanelPhaseAngleLL->setVisible(lineToLine);
}

// Draws directions without magnitudes: the arrows share one length that ends on the dotted circle,
// for a box of 224 pixels (112 - 2) / 1.2, or about 91.7.
void TFrameQZ_PhaseAngle::PaintBoxPAPaint(QPainter& canvas)
{
    if (!Form || !Form->PhaseAnglesValid)
        return;
    const int c = PaintBoxPA->height() / 2;
    const double length = (PaintBoxPA->height() / 2 - 2) / 1.2;
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    canvas.drawEllipse(QPointF(c, c), length, length);
    const auto& a = Form->PhaseAngles;
    struct Phasor {
        const char* label;
        QColor colour;
        int width;
        double angle;
    };
    // The first voltage is the fixed reference at 0, so the store has no entry for it.
    // Line-to-line wiring shows two voltages and line-to-neutral three; tenths are turned into
    // degrees here.
    const QList<Phasor> phasors =
        Form->Wiring2LL ? QList<Phasor>{{"V AB", Qt::black, 2, 0},
                                        {"V BC", Qt::black, 2, a[5] / 10.0},
                                        {"I A", Qt::yellow, 1, a[6] / 10.0},
                                        {"I B", Qt::green, 1, a[7] / 10.0},
                                        {"I C", Qt::red, 1, a[8] / 10.0}}
                        : QList<Phasor>{{"V A", Qt::black, 2, 0},
                                        {"V B", Qt::black, 2, a[0] / 10.0},
                                        {"V C", Qt::black, 2, a[1] / 10.0},
                                        {"I A", Qt::yellow, 1, a[2] / 10.0},
                                        {"I B", Qt::green, 1, a[3] / 10.0},
                                        {"I C", Qt::red, 1, a[4] / 10.0}};
    for (const Phasor& p : phasors) {
        canvas.setPen(QPen(p.colour, p.width));
        canvas.setBrush(p.colour);
        TFormDornixZ::DrawPhasor(canvas, c, c, p.angle, length, false, tr(p.label));
    }
    canvas.setPen(Qt::black);
}

// --- energy and eligibility grids ----------------------------------------------------------------

namespace {

// The energy pages whose values can be preset: the real-time, current-month and cumulative ones.
bool IsPresettable(int pageId) { return (pageId >= 8 && pageId <= 12) || (pageId >= 17 && pageId <= 20); }

} // namespace

// Builds a panel for each distinct panel name among the page's rows, in order of first appearance.
// On presettable pages the value labels also become clickable, through an event filter because a
// QLabel has no clicked signal.
TFrameQZ_ValueGrid::TFrameQZ_ValueGrid(TFormDornixZ* frame, int pageId)
    : TFrameQZ_Page(frame, pageId)
    , m_presettable(IsPresettable(pageId))
{
    QStringList panels;
    for (const ZValueRow& row : DornixZValueRows(pageId))
        if (!panels.contains(row.panel))
            panels << row.panel;
    for (const QString& panel : panels)
        AddValuePanel(panel, 2);
    const bool energy = pageId <= 29;
    // This second pass needs the labels that AddValuePanel has just created, so it cannot be
    // merged into the loop that collects the panels.
    for (const ZValueRow& row : DornixZValueRows(pageId)) {
        QLabel* label = Value(row.name);
        if (energy)
            label->setFont(QFont(QStringLiteral("Tahoma"), 8));
        if (!m_presettable)
            continue;
        // The register pair the value comes from is the one a preset writes.
        label->setProperty("Tag", int(row.block + row.word));
        // The underline is added to a copy of the label's font, so it must follow the font change
        // above or be lost.
        QFont underlined = label->font();
        underlined.setUnderline(true);
        label->setFont(underlined);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        // As a command control the label is disabled together with the buttons, which also blocks
        // presetting.
        m_commands << label;
    }
}

// Treats a mouse release on a value label as a click and consumes it. The filter runs before the
// label handles the event, so the enabled state has to be tested here.
bool TFrameQZ_ValueGrid::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && event->type() == QEvent::MouseButtonRelease && label->isEnabled()) {
        LabelEp_posClick(label);
        return true;
    }
    return TFrameQZ_Page::eventFilter(watched, event);
}

// Asks for the password and a new energy value, then queues a write to the register pair in the
// label's Tag. Cancelling the input queues nothing.
void TFrameQZ_ValueGrid::LabelEp_posClick(QLabel* label)
{
    if (!label || !Form || !label->isEnabled() || !Form->ConfirmDevicePassword())
        return;
    const QString text = label->text();
    // The dialog starts with the number alone: "123.4 kWh" is cut at " k" to "123.4". A text
    // without that unit is offered whole.
    const qsizetype unit = text.indexOf(QStringLiteral(" k"));
    const QFont font = Form->font();
    const auto entry = Prompt().input(tr("Initializing energy (Are you sure?)"),
                                      tr("Please input new value: (kWh/kvarh/kVAh)"),
                                      unit >= 0 ? text.left(unit) : text, &font);
    if (!entry)
        return;
    try {
        // The meter's energies are unsigned: a negative entry would read back as 429496724.6.
        const qint64 tenths = EntryCheck::Range(DornixZFormat::ParseTenths(*entry), 0, INT32_MAX, *entry,
                                                tr("the energy value"));
        // Writes two registers, four data bytes, with the value in tenths: an entry of 123.4 is
        // sent as 1234. The largest accepted entry is 214748364.7.
        Queue(QStringLiteral("00,10") + WordToQueryBytes(label->property("Tag").toInt()) + QStringLiteral(",00,02,04")
              + DWordToQueryBytes(tenths));
    } catch (const ConversionError& e) {
        // A refused entry is thrown before Queue runs, so the user sees the message and nothing is
        // written.
        Prompt().error(e.message());
    }
}

// --- page 41 -------------------------------------------------------------------------------------

namespace {

// Gives the data bytes for a number of zero registers, two per register, with a leading comma so
// that the result can be appended to a request: 2 gives ",00,00,00,00".
QString Zeros(int words)
{
    QString data;
    for (int i = 0; i < words; ++i)
        data += QStringLiteral(",00,00");
    return data;
}

// The register count, the byte count and the argument of Zeros must agree: 00,10 and 20 hex are 16
// registers and 32 bytes, hence Zeros(16). The constructor picks the rows by index, so their order
// matters too.
const ZCommandRow kStatusCommands[] = {
    {"ButtonClearAlarmFlag", "Reset Alarm Log", "Are you sure you want to reset all Alarm Log flags?",
     {"00,10,10,60,00,10,20" + Zeros(16)}},
    {"ButtonClearSOEFlag", "Reset SOE Log", "Are you sure you want to reset all SOE Log flags?",
     {"00,10,10,47,00,14,28" + Zeros(20)}},
    {"ButtonClearWaveFlag", "Reset Waveform Log", "Are you sure you want to reset all Waveform Log flags?",
     {"00,10,10,5B,00,05,0A" + Zeros(5)}},
    {"ButtonDevRunTimeClear", "Reset Device Run-Time", "Are you sure you want to reset Device Run-Time?",
     {"00,10,10,3C,00,01,02,00,01"}},
};

} // namespace

// Builds the log pointer, flag, schedule and run-time panels, puts the reset buttons beside their
// values and hides what the model does not show.
TFrameQZ_SystemStatus::TFrameQZ_SystemStatus(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 41)
{
    QFrame* alarmPointer = AddValuePanel(QStringLiteral("PanelAlarmWavePointer"), 1);
    QFrame* otherPointers = AddValuePanel(QStringLiteral("PanelSOEWaveTrendPointer"), 1);
    QFrame* alarmFlag = AddValuePanel(QStringLiteral("PanelAlarmWaveFlag"), 1);
    QFrame* otherFlags = AddValuePanel(QStringLiteral("PanelSOEWaveTrendFlag"), 1);
    QFrame* schedule = AddValuePanel(QStringLiteral("PanelTimeZoneSettings"), 1);
    QFrame* runTime = AddValuePanel(QStringLiteral("PanelRunTime"), 1);
    // The SOE, waveform and trending rows sit inside the alarm rows' panels.
    static_cast<QGridLayout*>(alarmPointer->layout())->addWidget(otherPointers, 1, 0, 1, -1);
    static_cast<QGridLayout*>(alarmFlag->layout())->addWidget(otherFlags, 1, 0, 1, -1);
    // Column 2 lies right of the single caption and value pair, on the line of the value that the
    // button resets.
    auto place = [this](QFrame* panel, const ZCommandRow& row, int line) {
        static_cast<QGridLayout*>(panel->layout())->addWidget(AddCommand(panel, row), line, 2);
    };
    place(alarmFlag, kStatusCommands[0], 0);
    place(otherFlags, kStatusCommands[1], 0);
    place(otherFlags, kStatusCommands[2], 1);
    // This button has no command row because its request carries the pointer shown at the time of
    // the click.
    QPushButton* trend = AddCommand(otherFlags, QStringLiteral("ButtonTimeRecStat"), tr("Reset Trending Log"));
    static_cast<QGridLayout*>(otherFlags->layout())->addWidget(trend, 2, 2);
    connect(trend, &QPushButton::clicked, this, &TFrameQZ_SystemStatus::ButtonTimeRecStatClick);
    place(runTime, kStatusCommands[3], 0);

    // Hiding an alarm panel also hides the panel nested in it, so model 1 loses all four. Model 2
    // hides the nested ones and fixes the outer height for the alarm row that remains. Without a
    // Form nothing is hidden.
    switch (Form ? Form->ModelNumber : 4) {
    case 1:
        alarmFlag->hide();
        alarmPointer->hide();
        break;
    case 2:
        otherFlags->hide();
        otherPointers->hide();
        schedule->hide();
        alarmFlag->setFixedHeight(44);
        alarmPointer->setFixedHeight(44);
        break;
    case 3:
        schedule->hide();
        break;
    default:
        break;
    }
}

// Reads the trending pointer back from its label text. Text that is no whole number, including an
// empty label, gives 0, and so does 336 or more: "335" gives 335, "336" gives 0.
int TFrameQZ_SystemStatus::TrendingPointerValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return !ok || value >= 336 ? 0 : value;
}

// Writes the pointer shown on the page to register 1070 hex, so the flag is set to the current
// pointer and not to zero. The label is read after the question, which picks up a value that
// arrived in the meantime.
void TFrameQZ_SystemStatus::ButtonTimeRecStatClick()
{
    if (!AskCommand(tr("Are you sure you want to reset the Trending Log flag?")))
        return;
    const int pointer = TrendingPointerValue(Value(QStringLiteral("LabelTimeRecPointer"))->text());
    Queue(QStringLiteral("00,10,10,70,00,01,02") + WordToQueryBytes(pointer));
}

// --- page 42 -------------------------------------------------------------------------------------

TFrameQZ_MeterInfo::TFrameQZ_MeterInfo(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 42)
{
    QFrame* clock = AddValuePanel(QStringLiteral("PanelClock"), 1);
    AddValuePanel(QStringLiteral("PanelIdentity"), 1);
    auto* grid = static_cast<QGridLayout*>(clock->layout());
    RadioButtonPCTime = new QRadioButton(tr("Use PC Time"), clock);
    RadioButtonPCTime->setObjectName(QStringLiteral("RadioButtonPCTime"));
    RadioButtonPCTime->setChecked(true);
    // Both radio buttons have the clock panel as parent, which makes them exclude each other. This
    // one has no caption, as the date and time fields stand beside it.
    RadioButtonCustomTime = new QRadioButton(clock);
    RadioButtonCustomTime->setObjectName(QStringLiteral("RadioButtonCustomTime"));
    DatePickerCustomTime = new QDateEdit(QDate(2000, 1, 1), clock);
    DatePickerCustomTime->setObjectName(QStringLiteral("DatePickerCustomTime"));
    DatePickerCustomTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    TimePickerCustomTime = new QTimeEdit(QTime(0, 0), clock);
    TimePickerCustomTime->setObjectName(QStringLiteral("TimePickerCustomTime"));
    TimePickerCustomTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ButtonCaliClock = AddCommand(clock, QStringLiteral("ButtonCaliClock"), tr("Set Device Clock"));
    grid->addWidget(RadioButtonPCTime, 1, 0);
    auto* custom = new QHBoxLayout;
    custom->addWidget(RadioButtonCustomTime);
    custom->addWidget(DatePickerCustomTime);
    custom->addWidget(TimePickerCustomTime);
    grid->addLayout(custom, 2, 0, 1, 2);
    grid->addWidget(ButtonCaliClock, 3, 0);
    connect(ButtonCaliClock, &QPushButton::clicked, this, &TFrameQZ_MeterInfo::ButtonCaliClockClick);
}

// Sets the device clock from the entered time or from the PC. AskCommand returns true just with a
// Form present, so the PC branch can use it directly.
void TFrameQZ_MeterInfo::ButtonCaliClockClick()
{
    if (!AskCommand(tr("Are you sure you want to set device clock?")))
        return;
    // The custom request announces six registers and twelve data bytes from 1080 hex, which the
    // date and time words together must supply, date first.
    if (RadioButtonCustomTime->isChecked())
        Queue(QStringLiteral("00,10,10,80,00,06,0C") + DateToQueryWords(DatePickerCustomTime->date())
              + TimeToQueryWords(TimePickerCustomTime->time()));
    else
        // The logic form writes the PC's time of the moment the request goes out.
        Form->ClockSyncPending = true;
}
