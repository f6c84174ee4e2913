/*
 * Builds the real-time and device-information pages of the meter window from row tables and
 * carries the operator's commands towards the meter. A page constructor names the blocks it takes
 * in m_blocks and has AddValuePanel turn table rows into labels; when a register block arrives,
 * ShowRegisters checks its start and length against m_blocks and runs the matching rows'
 * formatters on its words. Coil and input states come in separately, through ShowCoils and
 * ShowInputs. Commands go the other way: a button or a clickable label asks for the password and a
 * confirmation or value, then puts a request text on the form's PageQueue. Firmware, option and
 * DI-type differences are read from Form.
 */
#include "series/falko350/frmFalko350Pages.h"

#include "app/UserPrompt.h"
#include "app/glbMain.h"
#include "series/falko350/frmFalko350.h"
#include "series/falko350/frmFalko350Form.h"

#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using Form = TFormFalko350Form;

// These adapters give the form's formatters the one signature the row tables hold. Each takes the
// register pair at w and w + 1 without a range check, so the block lengths in m_blocks and a row's
// minCount must guarantee that both words exist.
QString Voltage(const Form& f, const QList<uint16_t>& v, int w) { return f.FormatFloatVoltage(v[w], v[w + 1]); }
QString Current(const Form& f, const QList<uint16_t>& v, int w) { return f.FormatFloatCurrent(v[w], v[w + 1]); }
QString Power(const Form& f, const QList<uint16_t>& v, int w) { return f.FormatFloatActivePower(v[w], v[w + 1]); }
QString Analog(const Form& f, const QList<uint16_t>& v, int w) { return f.FormatFloatAnalogValue(v[w], v[w + 1]); }
QString Energy(const Form& f, const QList<uint16_t>& v, int w) { return f.FormatEnergyKWh(v[w], v[w + 1]); }
QString Charge(const Form& f, const QList<uint16_t>& v, int w) { return f.FormatChargeAh(v[w], v[w + 1]); }

QString PrintableOnly(const QString& text)
{
    // Characters outside 0x20..0x7E are dropped, not replaced, so the result can be shorter than
    // the input: 'A', 0x00, 'B' becomes "AB". Cut a text by position before filtering it, or the
    // positions shift.
    QString result;
    for (QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7E)
            result += c;
    return result;
}

// Identity block F000: characters 1-4 the type, 5-8 hardware, 9-12 software, 13-18 the date.
QString DeviceType(const Form&, const QList<uint16_t>& v, int)
{
    // The model is looked up in the unfiltered text because ModelName goes by character positions.
    const QString identity = Form::IdentityOf(v);
    return PrintableOnly(identity.left(4)) + QStringLiteral(" (") + TFrameFK3_DeviceInfo::ModelName(identity)
           + QStringLiteral(")");
}
// Here w is a character offset into the identity text, not a word index: the rows pass 4 and 8 for
// characters 5-8 and 9-12.
QString IdentityPart(const Form&, const QList<uint16_t>& v, int w) { return PrintableOnly(Form::IdentityOf(v).mid(w, 4)); }
// The meter sends a two-digit year, so "240315" is shown as "20240315".
QString ReleaseDate(const Form&, const QList<uint16_t>& v, int) { return QStringLiteral("20") + PrintableOnly(Form::IdentityOf(v).mid(12, 6)); }

QString SerialNumber(const Form&, const QList<uint16_t>& v, int)
{
    QString serial = Form::IdentityOf(v);
    // The text ends at its first NUL. PrintableOnly alone would drop the NUL but append whatever
    // printable characters follow it.
    const qsizetype end = serial.indexOf(QChar(0));
    return PrintableOnly(end >= 0 ? serial.left(end) : serial);
}

// The option block: the 360 group outputs volts when word 0 is 1; the 380 group current.
QString AOType(const Form&, const QList<uint16_t>& v, int)
{
    // The length tells the groups apart: the device-information page takes 6 words from a 360 and
    // 9 or 10 from a 380. The same word 0 means opposite things in the two, 1 being volts here and
    // current below.
    if (v.size() == 6)
        return v[0] == 1 ? QStringLiteral("0 ~ 5V") : QStringLiteral("4 ~ 20mA");
    // In the 380 group word 0 picks current or voltage and word 1 the range: 1,1 gives 4 ~ 20mA,
    // 1,0 gives 0 ~ 20mA, 0,1 gives 1 ~ 5V and 0,0 gives 0 ~ 5V.
    if (v[0] == 1)
        return v[1] == 1 ? QStringLiteral("4 ~ 20mA") : QStringLiteral("0 ~ 20mA");
    return v[1] == 1 ? QStringLiteral("1 ~ 5V") : QStringLiteral("0 ~ 5V");
}

QString RunHours(const Form&, const QList<uint16_t>& v, int w)
{
    // The counter is a 32-bit number of hundredths of an hour: 12345 is shown as 123.45 hours.
    return Falko350Format::Fixed(Falko350Format::RegistersToInt32(v[w], v[w + 1]) / 100.0, 2) + QLatin1Char(' ')
           + QObject::tr("Hours");
}

// The device clock's words as they are, one per part; words that hold no valid date show nothing
// rather than "0000-00-00".
QString ClockWords(const Form&, const QList<uint16_t>& v, int)
{
    // The words 2024, 2, 30 fail this test and leave the label blank; 2024, 3, 5, 7, 8, 9 give
    // "2024-03-05 07:08:09".
    if (!QDate(v[0], v[1], v[2]).isValid())
        return {};
    return QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", v[0], v[1], v[2], v[3], v[4], v[5]);
}

const QList<FalkoValueRow> kRT360Rows = {
    {"Panel147", "LabelVa", "Voltage", 0x0200, 0, Voltage},
    {"Panel147", "LabelIa", "Current", 0x0200, 2, Current},
    {"Panel147", "LabelPsum", "Watt", 0x0200, 6, Power},
    {"Panel4", "LabelEp_total", "kWh", 0x0115, 0, Energy},
    {"Panel2", "LabelRO1", "Relay 1:", 0, 0, nullptr},
    {"Panel2", "LabelRO2", "Relay 2:", 0, 0, nullptr},
    {"Panel2", "LabelDI1", "DI 1:", 0, 0, nullptr},
    {"Panel2", "LabelDI2", "DI 2:", 0, 0, nullptr},
    {"Panel2", "LabelDI3", "DI 3:", 0, 0, nullptr},
    {"Panel2", "LabelDI4", "DI 4:", 0, 0, nullptr},
    {"Panel2", "LabelAO", "Analog Output:", 0x0200, 4, Analog},
};

// The trailing 16 on the charge rows is their minCount. Block 0300 may come with 8 or 16 words;
// with 8 the energy rows are filled and the charge rows are skipped, as their words 8 to 15 are
// not there.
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

// Rows of several blocks share a panel, so its labels fill as the blocks arrive, in whatever
// order. The word column counts for IdentityPart, RunHours and the 0-based clock row's block
// alone; DeviceType, AOType, ReleaseDate and SerialNumber ignore it.
const QList<FalkoValueRow> kDeviceInfoRows = {
    {"Panel147", "LabelDevType", "Device Type", 0xF000, 0, DeviceType},
    {"Panel147", "LabelAOType", "AO Type", 0xF200, 0, AOType},
    {"Panel147", "LabelHardVersion", "Hardware Version", 0xF000, 4, IdentityPart},
    {"Panel147", "LabelSoftVersion", "Software Version", 0xF000, 8, IdentityPart},
    {"Panel147", "ModifyDate", "Release Date", 0xF000, 0, ReleaseDate},
    {"Panel147", "labelSerial", "Serial Number", 0xF040, 0, SerialNumber},
    {"Panel116", "LabelDevRunTime", "Device Run-Time", 0x0280, 0, RunHours},
    {"Panel116", "LabelLoadRunTime", "Load Run-Time", 0x0280, 2, RunHours},
    {"PanelClock", "LabelDeviceTime", "Device Clock", 0x0284, 0, ClockWords},
};

// Request texts are Modbus bytes in hex: unit address, function 10 (write multiple registers),
// start register, register count, byte count, data. This one writes zero to the two registers from
// 0115, the pair LabelEp_total shows. A change of data length must be carried into both counts.
const FalkoCommandRow kClearEnergy360 = {"ButtonClearEnergy", "Reset Energy", "Are you sure you want to reset energy?",
                                         "01,10,01,15,00,02,04,00,00,00,00"};
// Unlike the 360 request, this does not overwrite the counters: it writes the single word 000A to
// register 0122.
const FalkoCommandRow kClearEnergy380 = {"ButtonClearEnergy", "Reset Energy", "Are you sure you want to reset energy?",
                                         "01,10,01,22,00,01,02,00,0A"};
const FalkoCommandRow kClearCharge = {"ButtonClearCharge", "Reset Charge", "Are you sure you want to reset charge?",
                                      "01,10,01,27,00,01,02,00,0A"};
// Both DI counters are reset through register 0126; the data word, 1 or 2, tells which one.
const FalkoCommandRow kClearDI1 = {"SpeedClearDI1", "Reset", "Are you sure you want to reset DI Counter 1?",
                                   "01,10,01,26,00,01,02,00,01"};
const FalkoCommandRow kClearDI2 = {"SpeedClearDI2", "Reset", "Are you sure you want to reset DI Counter 2?",
                                   "01,10,01,26,00,01,02,00,02"};
const FalkoCommandRow kClearMaxMin = {"ButtonClearMaxandMin", "Reset Max and Min ",
                                      "Are you sure you want to reset maximum and minimum records?",
                                      "01,10,01,28,00,01,02,00,0A"};
const FalkoCommandRow kClearRunTime = {"ButtonClearRunTime", "Reset Device Run-Time",
                                       "Are you sure you want to reset Device Run-Time?", "01,10,01,23,00,01,02,00,0A"};
const FalkoCommandRow kResetLoadTime = {"ButtonResetLoadTime", "Reset Load Run-Time",
                                        "Are you sure you want to reset Load Run-Time?", "01,10,01,24,00,01,02,00,0A"};

// The energy and charge labels of the 380 group and the register pair each presets.
struct PresetRow {
    // Object name of a label in kRT380Rows. MakePreset uses the label it finds without a null
    // check, so the two tables must agree.
    const char* name;
    // True for a charge in Ah, false for an energy in kWh; it picks the dialog texts and the unit
    // cut from the shown value.
    bool charge;
    // First of the two registers the new value is written to.
    uint16_t reg;
};
// Each register is 0300 plus the word of the label's row in kRT380Rows: LabelQ_net has word 14,
// hence 030E. Moving a row's word means changing its register here as well.
const PresetRow kPresets380[] = {
    {"LabelE_imp", false, 0x0300}, {"LabelE_exp", false, 0x0302}, {"LabelE_total", false, 0x0304},
    {"LabelE_net", false, 0x0306}, {"LabelQ_imp", true, 0x0308},   {"LabelQ_exp", true, 0x030A},
    {"LabelQ_total", true, 0x030C}, {"LabelQ_net", true, 0x030E},
};

}  // namespace

// --- the shared page ------------------------------------------------------------------------------

TFrameFK3_Page::TFrameFK3_Page(TFormFalko350* frame)
    : QWidget(frame)
    , Frame(frame)
    , Form(frame ? frame->FalkoForm() : nullptr)
{
    // The page is displayed inside the frame's PageHost. Without a frame Form stays null, which
    // the methods that use it have to check.
    if (frame)
        setParent(frame->PageHost);
    auto* outer = new QHBoxLayout(this);
    auto* column = new QWidget(this);
    Content = new QVBoxLayout(column);
    Content->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(column, 1);
    PanelButtom = new QWidget(column);
    PanelButtom->setObjectName(QStringLiteral("PanelButtom"));
    auto* buttons = new QHBoxLayout(PanelButtom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setAlignment(Qt::AlignLeft);
    // The stretch and the button bar stay the last two items of Content; AddPanel counts on that.
    Content->addStretch(1);
    Content->addWidget(PanelButtom);
}

bool TFrameFK3_Page::Accepts(uint16_t start, qsizetype count) const
{
    // Start and word count must both match. The formatters index the words unchecked, so these
    // lists are what keeps them within the block: a new length belongs here only if every row of
    // the block fits it or has a minCount.
    for (const FalkoBlock& block : m_blocks)
        if (block.start == start && block.counts.contains(int(count)))
            return true;
    return false;
}

QFrame* TFrameFK3_Page::AddPanel(const QString& name)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    // Inserts ahead of the stretch and the button bar: with these two alone the index is 0, with
    // one panel already there it is 1. Panels so appear in the order they are created.
    Content->insertWidget(Content->count() - 2, panel);
    return panel;
}

QFrame* TFrameFK3_Page::AddValuePanel(const QString& name, const QList<FalkoValueRow>& rows)
{
    QFrame* panel = AddPanel(name);
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(12);
    // Caption, value and a control set by PlaceBeside take columns 0 to 2; the empty column 3
    // takes the spare width and keeps them to the left.
    grid->setColumnStretch(3, 1);
    int line = 0;
    for (const FalkoValueRow& row : rows) {
        // One table serves several panels, so rows of the other panels are passed over and use up
        // no grid line.
        if (name != QLatin1String(row.panel))
            continue;
        auto* caption = new QLabel(tr(row.caption), panel);
        auto* value = new QLabel(panel);
        value->setObjectName(QString::fromLatin1(row.name));
        value->setMinimumWidth(110);
        value->setStyleSheet(QStringLiteral("color: blue"));
        grid->addWidget(caption, line, 0);
        grid->addWidget(value, line, 1);
        ++line;
        // Both maps are keyed by the label's object name, so a name must be unique within a page:
        // a second row of the same name would replace the first in the maps.
        m_values.insert(value->objectName(), value);
        m_captions.insert(value->objectName(), caption);
        m_rows << row;
    }
    return panel;
}

void TFrameFK3_Page::PlaceBeside(const QString& valueName, QWidget* control)
{
    QLabel* value = Value(valueName);
    // An unknown value name, or a value outside a grid, leaves the control with the parent it had.
    auto* grid = value ? qobject_cast<QGridLayout*>(value->parentWidget()->layout()) : nullptr;
    if (!grid)
        return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(value), &row, &column, &rowSpan, &columnSpan);
    // The control moves into the value's panel, so a button may be created with the page as its
    // parent and placed afterwards. Hiding the panel then hides the button too.
    control->setParent(value->parentWidget());
    grid->addWidget(control, row, column + 1, Qt::AlignLeft);
}

QPushButton* TFrameFK3_Page::AddCommand(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // m_commands is what SetCommandsEnabled switches; preset labels are put in it as well.
    m_commands << button;
    return button;
}

QPushButton* TFrameFK3_Page::AddCommand(QWidget* parent, const FalkoCommandRow& row)
{
    QPushButton* button = AddCommand(parent, QString::fromLatin1(row.name), tr(row.caption));
    // The row is captured by value, so the handler does not depend on the argument outliving this
    // call.
    connect(button, &QPushButton::clicked, this, [this, row] {
        if (AskCommand(tr(row.question)))
            Queue(QString::fromLatin1(row.request));
    });
    return button;
}

void TFrameFK3_Page::SetCommandsEnabled(bool enabled)
{
    for (QWidget* control : m_commands)
        control->setEnabled(enabled);
}

bool TFrameFK3_Page::AskCommand(const QString& question)
{
    // The password comes before the question, and a page without a form refuses. A true result
    // therefore also means that Form is not null.
    if (!Form || !Form->ConfirmDevicePassword())
        return false;
    return Prompt().confirm(question);
}

void TFrameFK3_Page::Queue(const QString& request)
{
    // The request is only appended here; the call does not wait for it to be sent or answered.
    if (Form)
        Form->PageQueue << request;
}

void TFrameFK3_Page::SetValue(QLabel* label, const QString& text)
{
    // Repeated reads often bring the same value, so an unchanged text is not set again. A null
    // label is ignored.
    if (label && label->text() != text)
        label->setText(text);
}

void TFrameFK3_Page::SetState(QLabel* label, bool on)
{
    if (!label)
        return;
    // RelayClick reads the relay's state back from this text, so both places must use the same
    // translated "ON".
    label->setText(on ? tr("ON") : tr("OFF"));
    label->setStyleSheet(on ? QStringLiteral("color: red") : QStringLiteral("color: lime"));
}

void TFrameFK3_Page::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (!Form || !Accepts(start, values.size()))
        return;
    // A block fills just the rows that name it as their source, have a formatter and find enough
    // words. Rows without a formatter are left to ShowCoils, ShowInputs or an override.
    for (const FalkoValueRow& row : m_rows)
        if (row.block == start && row.format && values.size() >= row.minCount)
            SetValue(Value(QString::fromLatin1(row.name)), row.format(*Form, values, row.word));
}

// --- real-time pages ------------------------------------------------------------------------------

TFrameFK3_RTMetering::TFrameFK3_RTMetering(TFormFalko350* frame)
    : TFrameFK3_Page(frame)
{
}

void TFrameFK3_RTMetering::MakePreset(const QString& name, bool charge, uint16_t reg)
{
    // Requires the label to exist already, so AddValuePanel must have run for its panel. The kind
    // and the register travel with the label as dynamic properties, which PresetClick reads back.
    QLabel* label = Value(name);
    label->setProperty("charge", charge);
    label->setProperty("register", reg);
    label->setCursor(Qt::PointingHandCursor);
    QFont underlined = label->font();
    underlined.setUnderline(true);
    label->setFont(underlined);
    label->setToolTip(tr("Click and modify it!"));
    label->installEventFilter(this);
    m_commands << label;
}

bool TFrameFK3_RTMetering::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    // The filter sees the event before the label does, so the label's disabled state would not
    // stop the click by itself; hence the isEnabled test. A handled release is consumed.
    if (label && event->type() == QEvent::MouseButtonRelease && label->isEnabled()) {
        PresetClick(label);
        return true;
    }
    return TFrameFK3_Page::eventFilter(watched, event);
}

void TFrameFK3_RTMetering::PresetClick(QLabel* label)
{
    if (!label || !Form || !Form->ConfirmDevicePassword())
        return;
    const bool charge = label->property("charge").toBool();
    const QString text = label->text();
    // Cuts the unit off the shown text to offer the number as the initial entry: "123.45 kWh" has
    // " k" at index 6 and gives "123.45". A text without the unit is offered whole.
    const qsizetype unit = text.indexOf(charge ? QStringLiteral(" A") : QStringLiteral(" k"));
    const QString initial = unit >= 0 ? text.left(unit) : text;
    const QFont font = Form->font();
    const auto entry = charge ? Prompt().input(tr("Initializing charge (Are you sure?)"),
                                               tr("Please input new value: (Ah)"), initial, &font)
                              : Prompt().input(tr("Initializing energy (Are you sure?)"),
                                               tr("Please input new value: (kWh)"), initial, &font);
    // A cancelled dialog queues nothing.
    if (!entry)
        return;
    try {
        // The registers hold hundredths, so an entry of 12.34 is sent as 1234. For LabelE_imp the
        // request begins 01,10,03,00,00,02,04: two registers from 0300, four data bytes. If the
        // conversion throws, Queue is not reached and the message is shown instead.
        const qint32 hundredths = Form->ParseHundredths(*entry);
        Queue(QStringLiteral("01,10") + WordToQueryBytes(label->property("register").toInt())
              + QStringLiteral(",00,02,04") + DWordToQueryBytes(hundredths));
    } catch (const ConversionError& e) {
        Prompt().error(e.message());
    }
}

void TFrameFK3_RTMetering::ShowCoils(const QList<bool>& states)
{
    // State 0 belongs to LabelRO1. With fewer than two states the remaining label keeps its text;
    // further states are ignored.
    for (int i = 0; i < 2 && i < states.size(); ++i)
        SetState(Value(QStringLiteral("LabelRO%1").arg(i + 1)), states[i]);
}

void TFrameFK3_RTMetering::RelayClick(int relay)
{
    // The question follows the state last shown: no state yet asks to switch on.
    const bool on = Value(QStringLiteral("LabelRO%1").arg(relay))->text() == tr("ON");
    const QString question = on ? tr("Are you sure you want to switch Relay %1 off?").arg(relay)
                                : tr("Are you sure you want to switch Relay %1 on?").arg(relay);
    // The state was taken before the dialog opened, so the request matches the question even if
    // the label changes meanwhile. Modbus function 05 writes one coil, numbered from 0, with FF00
    // for on and 0000 for off: switching relay 2 on is 01,05,00,01,FF,00.
    if (AskCommand(question))
        Queue(QStringLiteral("01,05") + WordToQueryBytes(relay - 1)
              + (on ? QStringLiteral(",00,00") : QStringLiteral(",FF,00")));
}

TFrameFK36_RTMetering::TFrameFK36_RTMetering(TFormFalko350* frame)
    : TFrameFK3_RTMetering(frame)
{
    // Eight words of block 0200 reach the last pair shown, power at words 6 and 7.
    m_blocks = {{0x0200, {8}}, {0x0115, {2}}};
    for (const char* panel : {"Panel147", "Panel4", "Panel2"})
        AddValuePanel(QString::fromLatin1(panel), kRT360Rows);
    MakePreset(QStringLiteral("LabelEp_total"), false, 0x0115);
    PlaceBeside(QStringLiteral("LabelEp_total"), AddCommand(this, kClearEnergy360));
    // The relay buttons start as children of the page; PlaceBeside moves them into Panel2 beside
    // their state labels.
    SpeedRO1 = AddCommand(this, QStringLiteral("SpeedRO1"), tr("Control"));
    SpeedRO2 = AddCommand(this, QStringLiteral("SpeedRO2"), tr("Control"));
    for (QPushButton* b : {SpeedRO1, SpeedRO2})
        b->setToolTip(tr("Control Relay"));
    PlaceBeside(QStringLiteral("LabelRO1"), SpeedRO1);
    PlaceBeside(QStringLiteral("LabelRO2"), SpeedRO2);
    connect(SpeedRO1, &QPushButton::clicked, this, &TFrameFK3_RTMetering::SpeedRO1Click);
    connect(SpeedRO2, &QPushButton::clicked, this, &TFrameFK3_RTMetering::SpeedRO2Click);
}

void TFrameFK36_RTMetering::ShowInputs(const QList<bool>& states)
{
    // The DIs of this group have no counter type, so their states are shown without a look at the
    // reported DI types.
    for (int i = 0; i < 4 && i < states.size(); ++i)
        SetState(Value(QStringLiteral("LabelDI%1").arg(i + 1)), states[i]);
}

TFrameFK38_RTMetering::TFrameFK38_RTMetering(TFormFalko350* frame)
    : TFrameFK3_RTMetering(frame)
{
    // Ten words of block 0200 end with analog output 2 at words 8 and 9; fourteen add the two DI
    // counters. Blocks 0400 and 0460 hold three channels of five words: a value pair and a
    // three-word time stamp.
    m_blocks = {{0x0200, {10, 14}}, {0x0300, {8, 16}}, {0x0400, {15}}, {0x0460, {15}}};
    AddValuePanel(QStringLiteral("Panel147"), kRT380Rows);
    QFrame* panel4 = AddValuePanel(QStringLiteral("Panel4"), kRT380Rows);
    PanelCharge = AddValuePanel(QStringLiteral("PanelCharge"), kRT380Rows);
    AddValuePanel(QStringLiteral("Panel2"), kRT380Rows);
    // Must follow the AddValuePanel calls above, which create the labels it looks up.
    for (const PresetRow& row : kPresets380)
        MakePreset(QString::fromLatin1(row.name), row.charge, row.reg);
    PlaceBeside(QStringLiteral("LabelE_imp"), AddCommand(panel4, kClearEnergy380));
    PlaceBeside(QStringLiteral("LabelQ_imp"), AddCommand(PanelCharge, kClearCharge));

    SpeedRO1 = AddCommand(this, QStringLiteral("SpeedRO1"), tr("Control"));
    SpeedRO2 = AddCommand(this, QStringLiteral("SpeedRO2"), tr("Control"));
    for (QPushButton* b : {SpeedRO1, SpeedRO2})
        b->setToolTip(tr("Control Relay"));
    SpeedClearDI1 = AddCommand(this, kClearDI1);
    SpeedClearDI2 = AddCommand(this, kClearDI2);
    for (QPushButton* b : {SpeedClearDI1, SpeedClearDI2})
        b->setToolTip(tr("Reset Counter"));
    PlaceBeside(QStringLiteral("LabelRO1"), SpeedRO1);
    PlaceBeside(QStringLiteral("LabelRO2"), SpeedRO2);
    PlaceBeside(QStringLiteral("LabelDI1"), SpeedClearDI1);
    PlaceBeside(QStringLiteral("LabelDI2"), SpeedClearDI2);
    connect(SpeedRO1, &QPushButton::clicked, this, &TFrameFK3_RTMetering::SpeedRO1Click);
    connect(SpeedRO2, &QPushButton::clicked, this, &TFrameFK3_RTMetering::SpeedRO2Click);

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
    // ShowRegisters fills these items by index, so their order must stay that of its formatter
    // list: voltage, current, power.
    for (const char* channel : {"Voltage", "Current", "Watt"}) {
        auto* item = new QTreeWidgetItem(ListViewMaxMin, QStringList{tr(channel), {}, {}, {}, {}});
        for (int c = 1; c < 5; ++c)
            item->setForeground(c, Qt::blue);
    }
    maxMin->addWidget(ListViewMaxMin);
    maxMin->addWidget(AddCommand(PanelMaxMin, kClearMaxMin), 0, Qt::AlignLeft);

    // Before 2.01 the charges, DI counter resets and extremes are hidden; from 2.01 on the
    // data-log option decides over the extremes alone. HasDataLog is also false while the option
    // block has not come, and the choice is made once, at construction.
    if (Form && !Form->FirmwareFrom("2.01")) {
        for (QWidget* w : {static_cast<QWidget*>(PanelCharge), static_cast<QWidget*>(SpeedClearDI1),
                           static_cast<QWidget*>(SpeedClearDI2), static_cast<QWidget*>(PanelMaxMin)})
            w->hide();
    } else if (Form && !Form->HasDataLog) {
        PanelMaxMin->hide();
    }
}

void TFrameFK38_RTMetering::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    TFrameFK3_Page::ShowRegisters(start, values);
    // The base method returns nothing about a refused block, so the check is repeated before the
    // words are indexed below.
    if (!Form || !Accepts(start, values.size()))
        return;
    if (start == 0x0200 && values.size() == 14) {
        // A DI set up as a pulse counter shows its count.
        const int types[] = {Form->MeterDI1Type, Form->MeterDI2Type};
        QPushButton* resets[] = {SpeedClearDI1, SpeedClearDI2};
        for (int i = 0; i < 2; ++i) {
            // Type 0 is left to ShowInputs, and an unreported type (-1) shows nothing from either
            // method.
            if (types[i] != 1)
                continue;
            QLabel* label = Value(QStringLiteral("LabelDI%1").arg(i + 1));
            // DI 1 counts in words 10 and 11, DI 2 in words 12 and 13.
            SetValue(label, Form->FormatUInt32(values[10 + 2 * i], values[11 + 2 * i]));
            // Replaces the red or lime that SetState may have left while the DI was showing its
            // state.
            label->setStyleSheet(QStringLiteral("color: blue"));
            resets[i]->show();
        }
    } else if (start == 0x0400 || start == 0x0460) {
        // Block 0400 fills the maximum and its stamp in columns 1 and 2, block 0460 the minimum
        // and its stamp in columns 3 and 4.
        const int column = start == 0x0400 ? 1 : 3;
        const FalkoFormatter formats[] = {Voltage, Current, Power};
        for (int k = 0; k < 3; ++k) {
            QTreeWidgetItem* item = ListViewMaxMin->topLevelItem(k);
            // Each channel starts at word 5 * k: power (k = 2) has its value in words 10 and 11
            // and its stamp in words 12 to 14.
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
    QPushButton* resets[] = {SpeedClearDI1, SpeedClearDI2};
    for (int i = 0; i < 2 && i < states.size(); ++i) {
        // The counterpart of the counter branch in ShowRegisters: a pulse counter's label must not
        // be overwritten with ON or OFF here, or the two reads would take turns on it.
        if (types[i] != 0)
            continue;
        SetState(Value(QStringLiteral("LabelDI%1").arg(i + 1)), states[i]);
        // A DI that shows its state has no count to reset.
        resets[i]->hide();
    }
}

// --- device information ---------------------------------------------------------------------------

TFrameFK3_DeviceInfo::TFrameFK3_DeviceInfo(TFormFalko350* frame)
    : TFrameFK3_Page(frame)
{
    // A page without a form is laid out as for the 360 group.
    const bool group360 = !Form || Form->ModelIndex == 0;
    m_blocks = {{0xF000, {9}}, {0xF040, {16}}, {0x0280, {4}}, {0x0284, {6}}};
    // The two groups' lengths must stay distinct, because AOType tells the groups apart by the 6
    // words.
    m_blocks << (group360 ? FalkoBlock{0xF200, {6}} : FalkoBlock{0xF200, {9, 10}});
    AddValuePanel(QStringLiteral("Panel147"), kDeviceInfoRows);
    // This renames the widgets only; m_captions keeps its keys, so the lookups by "ModifyDate" and
    // "labelSerial" below still work.
    m_captions.value(QStringLiteral("ModifyDate"))->setObjectName(QStringLiteral("Label1"));
    m_captions.value(QStringLiteral("labelSerial"))->setObjectName(QStringLiteral("Label3"));
    Panel116 = AddValuePanel(QStringLiteral("Panel116"), kDeviceInfoRows);
    PlaceBeside(QStringLiteral("LabelDevRunTime"), AddCommand(Panel116, kClearRunTime));
    PlaceBeside(QStringLiteral("LabelLoadRunTime"), AddCommand(Panel116, kResetLoadTime));

    PanelClock = AddValuePanel(QStringLiteral("PanelClock"), kDeviceInfoRows);
    QLabel* clock = Value(QStringLiteral("LabelDeviceTime"));
    QFont bold = clock->font();
    bold.setBold(true);
    clock->setFont(bold);
    auto* grid = static_cast<QGridLayout*>(PanelClock->layout());
    RadioButtonPCTime = new QRadioButton(tr("Use PC Time"), PanelClock);
    RadioButtonPCTime->setObjectName(QStringLiteral("RadioButtonPCTime"));
    RadioButtonPCTime->setChecked(true);
    // It has no text because the date and time editors beside it serve as its caption. Both radio
    // buttons are children of PanelClock, which makes them exclude each other.
    RadioButtonCustomTime = new QRadioButton(PanelClock);
    RadioButtonCustomTime->setObjectName(QStringLiteral("RadioButtonCustomTime"));
    DatePickerCustomTime = new QDateEdit(QDate(2000, 1, 1), PanelClock);
    DatePickerCustomTime->setObjectName(QStringLiteral("DatePickerCustomTime"));
    DatePickerCustomTime->setCalendarPopup(true);
    TimePickerCustomTime = new QTimeEdit(QTime(0, 0), PanelClock);
    TimePickerCustomTime->setObjectName(QStringLiteral("TimePickerCustomTime"));
    TimePickerCustomTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ButtonCaliClock = AddCommand(PanelClock, QStringLiteral("ButtonCaliClock"), tr("Set Device Clock"));
    auto* custom = new QHBoxLayout;
    custom->addWidget(RadioButtonCustomTime);
    custom->addWidget(DatePickerCustomTime);
    custom->addWidget(TimePickerCustomTime);
    custom->addStretch(1);
    grid->addWidget(RadioButtonPCTime, 1, 0, 1, 3);
    grid->addLayout(custom, 2, 0, 1, 3);
    grid->addWidget(ButtonCaliClock, 3, 0, 1, 3, Qt::AlignLeft);
    connect(ButtonCaliClock, &QPushButton::clicked, this, &TFrameFK3_DeviceInfo::ButtonCaliClockClick);

    // The 360 group shows neither date and serial number nor run times and clock. Their labels
    // still exist, so lookups by name keep working.
    if (group360) {
        for (const char* name : {"ModifyDate", "labelSerial"}) {
            Value(QString::fromLatin1(name))->hide();
            m_captions.value(QString::fromLatin1(name))->hide();
        }
        Panel116->hide();
        PanelClock->hide();
    } else if (Form && !Form->FirmwareFrom("2.01")) {
        PanelClock->hide();
    }
}

QString TFrameFK3_DeviceInfo::ModelName(const QString& identity)
{
    const QString code = identity.left(2);
    // The variant digit is the fourth character. A shorter text gives a null character, which
    // fails the range test below, so "HF" alone is "Unknown" while "HF", one more character and
    // '2' is "Falko 382".
    const QChar variant = identity.size() >= 4 ? identity[3] : QChar();
    if (code == QLatin1String("GA"))
        return QStringLiteral("Falko 361");
    if (code == QLatin1String("GB"))
        return QStringLiteral("Falko 362");
    if (code == QLatin1String("GC"))
        return QStringLiteral("Falko 363");
    if (code == QLatin1String("HF") && variant >= u'1' && variant <= u'3')
        return QStringLiteral("Falko 38") + variant;
    return tr("Unknown");
}

void TFrameFK3_DeviceInfo::ButtonCaliClockClick()
{
    if (!AskCommand(tr("Are you sure you want to set device clock?")))
        return;
    // Writes six registers (0C = 12 bytes) from 0284, the block the clock label is read from:
    // three date words, then three time words.
    if (RadioButtonCustomTime->isChecked())
        Queue(QStringLiteral("01,10,02,84,00,06,0C") + DateToQueryWords(DatePickerCustomTime->date())
              + TimeToQueryWords(TimePickerCustomTime->time()));
    else if (Form)
        Form->ClockSyncPending = true;  // the next cyclic poll writes the PC's time of that moment
}

// --- shared controls ------------------------------------------------------------------------------

QWidget* MakeUpDownEdit(QWidget* parent, QLineEdit* edit, int low, int high)
{
    // The box takes over the edit as its child, so the caller places the returned box and not the
    // edit.
    auto* box = new QWidget(parent);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    edit->setParent(box);
    h->addWidget(edit, 1);
    for (int step : {1, -1}) {
        auto* b = new QToolButton(box);
        b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        // The buttons take their names from the edit, so its object name must be set before this
        // call.
        b->setObjectName(edit->objectName() + (step > 0 ? QStringLiteral("Up") : QStringLiteral("Down")));
        h->addWidget(b);
        // With the edit as context the connection ends when the edit is destroyed, so the captured
        // pointer is not used after that.
        QObject::connect(b, &QToolButton::clicked, edit, [edit, step, low, high] {
            bool ok = false;
            int value = edit->text().toInt(&ok);
            // Text that is no number restarts at low. Otherwise the step wraps at both ends: with
            // a range of 1 to 10, up from 10 gives 11 and so 1, down from 1 gives 0 and so 10. A
            // typed 50 also becomes 1 on either arrow.
            value = ok ? value + step : low;
            if (value > high)
                value = low;
            else if (value < low)
                value = high;
            edit->setText(QString::number(value));
        });
    }
    return box;
}
