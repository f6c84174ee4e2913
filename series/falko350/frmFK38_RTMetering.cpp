/*
 * Builds the real-time metering page from tables of values and commands, and shows the register
 * blocks as they arrive. The base page handles the ordinary values, while this class adds the
 * pulse counts, the maximum and minimum list and the digital input states. The input types held in
 * Form decide which path writes an input's label: type 1 takes its count from the real-time block,
 * type 0 its state from ShowInputs. TakeBlock shows or hides the counter reset buttons by the same
 * types.
 */
#include "series/falko350/frmFK38_RTMetering.h"

#include "foundation/glbMain.h"
#include "device/KeptStates.h"
#include "series/falko350/frmFalko350.h"
#include "series/falko350/frmFalko350Form.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using namespace FalkoRTValue;

// Each row gives the panel, label and caption, then the block's start and the value's offset in
// it. Rows without a formatter have no register here; the DI labels among them are written by
// ShowKeptBlock or ShowInputs. The charge values lie at offsets 8 to 15, which only the
// 16-register form of block 0x0300 contains.
const QList<FalkoValueRow> kRT380Rows = {
    {"Panel147", "LabelVa", "Voltage", 0x0200, 0, Voltage},
    {"Panel147", "LabelIa", "Current", 0x0200, 2, Current},
    {"Panel147", "LabelPsum", "Watt", 0x0200, 4, Power},
    {"Panel4", "LabelE_imp", "E_imp", 0x0300, 0, Energy},
    {"Panel4", "LabelE_exp", "E_exp", 0x0300, 2, Energy},
    {"Panel4", "LabelE_total", "E_total", 0x0300, 4, Energy},
    {"Panel4", "LabelE_net", "E_net", 0x0300, 6, Energy},
    {"PanelCharge", "LabelQ_imp", "Q_imp", 0x0300, 8, Charge, 16},
    {"PanelCharge", "LabelQ_exp", "Q_exp", 0x0300, 10, Charge, 16},
    {"PanelCharge", "LabelQ_total", "Q_total", 0x0300, 12, Charge, 16},
    {"PanelCharge", "LabelQ_net", "Q_net", 0x0300, 14, Charge, 16},
    {"Panel2", "LabelRO1", "Relay 1:", 0, 0, nullptr},
    {"Panel2", "LabelRO2", "Relay 2:", 0, 0, nullptr},
    {"Panel2", "LabelDI1", "DI 1:", 0, 0, nullptr},
    {"Panel2", "LabelDI2", "DI 2:", 0, 0, nullptr},
    {"Panel2", "LabelAO1", "Analog Output 1:", 0x0200, 6, Analog},
    {"Panel2", "LabelAO2", "Analog Output 2:", 0x0200, 8, Analog},
};

const FalkoCommandRow kClearEnergy380 = {"ButtonClearEnergy", "Reset Energy", "Are you sure you want to reset energy?",
                                         "01,10,01,22,00,01,02,00,0A"};
const FalkoCommandRow kClearCharge = {"ButtonClearCharge", "Reset Charge", "Are you sure you want to reset charge?",
                                      "01,10,01,27,00,01,02,00,0A"};
// The two counter resets differ only in the last byte, 01 or 02, the number of the counter.
const FalkoCommandRow kClearDI1 = {"SpeedClearDI1", "Reset", "Are you sure you want to reset DI Counter 1?",
                                   "01,10,01,26,00,01,02,00,01"};
const FalkoCommandRow kClearDI2 = {"SpeedClearDI2", "Reset", "Are you sure you want to reset DI Counter 2?",
                                   "01,10,01,26,00,01,02,00,02"};
const FalkoCommandRow kClearMaxMin = {"ButtonClearMaxandMin", "Reset Max and Min ",
                                      "Are you sure you want to reset maximum and minimum records?",
                                      "01,10,01,28,00,01,02,00,0A"};

// The energy and charge labels of the 380 group and the register pair each presets.
struct PresetRow {
    const char* name;
    bool charge;
    uint16_t reg;
};
// Each register must agree with the label's row in kRT380Rows: LabelQ_exp is at offset 10 of block
// 0x0300, hence 0x030A.
const PresetRow kPresets380[] = {
    {"LabelE_imp", false, 0x0300}, {"LabelE_exp", false, 0x0302}, {"LabelE_total", false, 0x0304},
    {"LabelE_net", false, 0x0306}, {"LabelQ_imp", true, 0x0308},   {"LabelQ_exp", true, 0x030A},
    {"LabelQ_total", true, 0x030C}, {"LabelQ_net", true, 0x030E},
};

}  // namespace

TFrameFK38_RTMetering::TFrameFK38_RTMetering(TFormFalko350* frame)
    : TFrameFK3_RTMetering(frame)
{
    // Two lengths are listed where the block comes in a short and a long form: 14 registers at
    // 0x0200 add the two pulse counts, 16 at 0x0300 add the charge values.
    m_blocks = {{0x0200, {10, 14}}, {0x0300, {8, 16}}, {0x0400, {15}}, {0x0460, {15}}};
    AddValuePanel(QStringLiteral("Panel147"), kRT380Rows);
    QFrame* panel4 = AddValuePanel(QStringLiteral("Panel4"), kRT380Rows);
    PanelCharge = AddValuePanel(QStringLiteral("PanelCharge"), kRT380Rows);
    AddValuePanel(QStringLiteral("Panel2"), kRT380Rows);
    // The labels are looked up by name, so the panels holding them must be built first.
    for (const PresetRow& row : kPresets380)
        MakePreset(QString::fromLatin1(row.name), row.charge, row.reg);
    PlaceBeside(QStringLiteral("LabelE_imp"), AddCommand(panel4, kClearEnergy380));
    PlaceBeside(QStringLiteral("LabelQ_imp"), AddCommand(PanelCharge, kClearCharge));

    AddRelayControls();
    SpeedClearDI1 = AddCommand(this, kClearDI1);
    SpeedClearDI2 = AddCommand(this, kClearDI2);
    for (QPushButton* b : {SpeedClearDI1, SpeedClearDI2})
        b->setToolTip(tr("Reset Counter"));
    PlaceBeside(QStringLiteral("LabelDI1"), SpeedClearDI1);
    PlaceBeside(QStringLiteral("LabelDI2"), SpeedClearDI2);

    PanelMaxMin = AddPanel(QStringLiteral("PanelMaxMin"));
    auto* maxMin = new QVBoxLayout(PanelMaxMin);
    ListViewMaxMin = new QTreeWidget(PanelMaxMin);
    ListViewMaxMin->setObjectName(QStringLiteral("ListViewMaxMin"));
    ListViewMaxMin->setRootIsDecorated(false);
    ListViewMaxMin->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewMaxMin->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewMaxMin->setHeaderLabels({tr("Channel"), tr("Maximum"), tr("Time Stamp"), tr("Minimum"), tr("Time Stamp")});
    ListViewMaxMin->header()->setSectionsClickable(false);
    const int widths[] = {140, 80, 120, 80, 120};
    for (int c = 0; c < 5; ++c)
        ListViewMaxMin->setColumnWidth(c, widths[c]);
    // The row order is fixed by ShowKeptBlock, which fills rows 0 to 2 with the voltage, current
    // and power formats.
    for (const char* channel : {"Voltage", "Current", "Watt"}) {
        auto* item = new QTreeWidgetItem(ListViewMaxMin, QStringList{tr(channel), {}, {}, {}, {}});
        for (int c = 1; c < 5; ++c)
            item->setForeground(c, Qt::blue);
    }
    maxMin->addWidget(ListViewMaxMin);
    maxMin->addWidget(AddCommand(PanelMaxMin, kClearMaxMin), 0, Qt::AlignLeft);

    // These parts are hidden, not left out, so the code that fills them still has widgets to write
    // to. Firmware before 2.01 loses all four; later firmware without a data log loses just the
    // maximum and minimum panel.
    if (Form && !Form->FirmwareFrom("2.01")) {
        for (QWidget* w : {static_cast<QWidget*>(PanelCharge), static_cast<QWidget*>(SpeedClearDI1),
                           static_cast<QWidget*>(SpeedClearDI2), static_cast<QWidget*>(PanelMaxMin)})
            w->hide();
    } else if (Form && !Form->HasDataLog) {
        PanelMaxMin->hide();
    }
}

bool TFrameFK38_RTMetering::KeepsBlock(uint16_t start, qsizetype count) const
{
    return start == 0x0200 || start == 0x0400 || start == 0x0460 || TFrameFK3_Page::KeepsBlock(start, count);
}

void TFrameFK38_RTMetering::ShowKeptBlock(uint16_t start, const QList<uint16_t>& values)
{
    TFrameFK3_Page::ShowKeptBlock(start, values);
    if (start == 0x0200 && values.size() == 14) {
        // A DI set up as a pulse counter shows its count.
        const int types[] = {Form->MeterDI1Type, Form->MeterDI2Type};
        for (int i = 0; i < 2; ++i) {
            if (types[i] != 1)
                continue;
            QLabel* label = Value(QStringLiteral("LabelDI%1").arg(i + 1));
            // The counts follow the first ten registers, two registers each: words 10 and 11 for
            // DI 1, 12 and 13 for DI 2.
            SetValue(label, Form->FormatUInt32(values[10 + 2 * i], values[11 + 2 * i]));
            SetStyleColour(label, "blue");
        }
    } else if (start == 0x0400 || start == 0x0460) {
        // Block 0x0400 fills the maximum and its time (columns 1 and 2), 0x0460 the minimum and
        // its time (columns 3 and 4).
        const int column = start == 0x0400 ? 1 : 3;
        const FalkoFormatter formats[] = {Voltage, Current, Power};
        for (int k = 0; k < 3; ++k) {
            QTreeWidgetItem* item = ListViewMaxMin->topLevelItem(k);
            // Each channel takes five words, the value first and a three-word time stamp from the
            // third on. For Watt (k = 2) the value starts at word 10 and the stamp is words 12 to
            // 14, the last of the block's 15.
            const QString value = formats[k](*Form, values, 5 * k);
            const QString stamp = FormatPackedDateTime(values[5 * k + 2], values[5 * k + 3], values[5 * k + 4]);
            if (item->text(column) != value)
                item->setText(column, value);
            if (item->text(column + 1) != stamp)
                item->setText(column + 1, stamp);
        }
    }
}

void TFrameFK38_RTMetering::ShowInputs(const QList<bool>& states)
{
    if (!Form)
        return;
    const int types[] = {Form->MeterDI1Type, Form->MeterDI2Type};
    // Stops at the shorter of the two inputs and the states received, so a short reply leaves the
    // remaining label alone.
    for (int i = 0; i < 2 && i < states.size(); ++i)
        if (types[i] == 0)
            ShowStyledState(Value(QStringLiteral("LabelDI%1").arg(i + 1)), states[i]);
}

void TFrameFK38_RTMetering::TakeBlock(uint16_t start, const QList<uint16_t>& values)
{
    if (!Form)
        return;
    // The real-time block shows a counter's reset, the input states hide a state input's.
    const bool counters = start == 0x0200 && values.size() == 14;
    // A block acts only on inputs of its own kind. With DI 1 of type 1 and DI 2 of type 0, the
    // 14-register block shows the first reset button and the input states hide the second. A short
    // 0x0200 block changes neither.
    const int type = counters ? 1 : 0;
    if (!counters && start != InputStatesKey)
        return;
    const int types[] = {Form->MeterDI1Type, Form->MeterDI2Type};
    QPushButton* resets[] = {SpeedClearDI1, SpeedClearDI2};
    for (int i = 0; i < 2 && (counters || i < values.size()); ++i)
        if (types[i] == type)
            resets[i]->setVisible(counters);
}
