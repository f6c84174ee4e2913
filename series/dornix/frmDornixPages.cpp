/*
 * Provides the shared base of the device pages and the pages for real-time values, digital I/O,
 * energies and device information. Row tables drive the value grids: AddValuePanel makes a label
 * for each named row, and ShowRegisters later fills it by running the row's formatter on a reply
 * of the expected size. Pages with other layouts override the reply methods and find their labels
 * by name through Value. User commands go the other way, past a password check and a prompt; they
 * end as request text in the form's PageQueue, except the energy preset and the PC clock setting,
 * which use other members of the form.
 */
#include "series/dornix/frmDornixPages.h"

#include "app/UserPrompt.h"
#include "app/glbMain.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QString Frequency(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatFrequency(v[w]); }
QString Voltage(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatVoltage(v[w]); }
QString Current(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatCurrent(v[w]); }
QString Active(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatActivePower(v[w]); }
QString Reactive(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatReactivePower(v[w]); }
QString Apparent(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatApparentPower(v[w]); }
QString PowerFactor(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatPowerFactor(v[w]); }
QString Percent(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatPercent(v[w]); }
QString CharCode(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatCharCode(v[w]); }
// An energy spans two registers, so the row's word is the first of a pair and w + 1 must still lie
// in the block. The last energy row has word 14 and reads 14 and 15 of 16.
QString KWh(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatEnergyKWh(v[w], v[w + 1]); }
QString Kvarh(const DornixFormat& f, const QList<uint16_t>& v, int w) { return f.FormatEnergyKvarh(v[w], v[w + 1]); }

constexpr uint16_t kRealTime = 0x0130;
constexpr uint16_t kEnergy = 0x0156;

// Real-time values, four to a line; unnamed rows keep a place empty.
const QList<DornixValueRow> kRealTimeRows = {
    {"LabelF", "Frequency", kRealTime, 0, Frequency},
    {nullptr, nullptr, 0, 0, nullptr}, {nullptr, nullptr, 0, 0, nullptr}, {nullptr, nullptr, 0, 0, nullptr},
    {"LabelVa", "Volts AN", kRealTime, 1, Voltage}, {"LabelVb", "Volts BN", kRealTime, 2, Voltage},
    {"LabelVc", "Volts CN", kRealTime, 3, Voltage}, {"LabelVnavg", "Volts LN Average", kRealTime, 4, Voltage},
    {"LabelVab", "Volts AB", kRealTime, 5, Voltage}, {"LabelVbc", "Volts BC", kRealTime, 6, Voltage},
    {"LabelVca", "Volts CA", kRealTime, 7, Voltage}, {"LabelVlavg", "Volts LL Average", kRealTime, 8, Voltage},
    {"LabelIa", "I A", kRealTime, 9, Current}, {"LabelIb", "I B", kRealTime, 10, Current},
    {"LabelIc", "I C", kRealTime, 11, Current}, {"LabelIavg", "I Average", kRealTime, 12, Current},
    {"LabelIn", "I N", kRealTime, 13, Current},
    {nullptr, nullptr, 0, 0, nullptr}, {nullptr, nullptr, 0, 0, nullptr}, {nullptr, nullptr, 0, 0, nullptr},
    {"LabelPa", "Watt A", kRealTime, 14, Active}, {"LabelPb", "Watt B", kRealTime, 15, Active},
    {"LabelPc", "Watt C", kRealTime, 16, Active}, {"LabelPsum", "Watt Total", kRealTime, 17, Active},
    {"LabelQa", "VAR A", kRealTime, 18, Reactive}, {"LabelQb", "VAR B", kRealTime, 19, Reactive},
    {"LabelQc", "VAR C", kRealTime, 20, Reactive}, {"LabelQsum", "VAR Total", kRealTime, 21, Reactive},
    {"LabelSa", "VA A", kRealTime, 22, Apparent}, {"LabelSb", "VA B", kRealTime, 23, Apparent},
    {"LabelSc", "VA C", kRealTime, 24, Apparent}, {"LabelSsum", "VA Total", kRealTime, 25, Apparent},
    {"LabelPFa", "Pwr Factor A", kRealTime, 26, PowerFactor}, {"LabelPFb", "Pwr Factor B", kRealTime, 27, PowerFactor},
    {"LabelPFc", "Pwr Factor C", kRealTime, 28, PowerFactor},
    {"LabelPFavg", "Pwr Factor Total", kRealTime, 29, PowerFactor},
    {"LabelU_unbl", "Unbalance V", kRealTime, 30, Percent}, {"LabelI_unbl", "Unbalance I", kRealTime, 31, Percent},
    {"LabelRT", "Load Type", kRealTime, 32, CharCode},
};

// The demand values are words 33 to 35 of the same block as the real-time values, so one reply
// fills both panels.
const QList<DornixValueRow> kDemandRows = {
    {"LabelDmd_Psum", "Dmd Watt Total", kRealTime, 33, Active},
    {"LabelDmd_Qsum", "Dmd VAR Total", kRealTime, 34, Reactive},
    {"LabelDmd_Ssum", "Dmd VA Total", kRealTime, 35, Apparent},
};

// The values that do not exist with line-to-line ("2LL") wiring.
const char* const kLineToNeutralOnly[] = {"LabelVa", "LabelVb", "LabelVc", "LabelVnavg", "LabelPa", "LabelPb",
                                          "LabelPc", "LabelQa", "LabelQb", "LabelQc", "LabelSa", "LabelSb",
                                          "LabelSc", "LabelPFa", "LabelPFb", "LabelPFc", "LabelIn"};

// Energies: the word is also the label's tag, the offset its preset writes to.
const QList<DornixValueRow> kEnergyRows = {
    {"LabelEp_pos", "Ep_imp", kEnergy, 0, KWh},     {"LabelEp_neg", "Ep_exp", kEnergy, 2, KWh},
    {"LabelEq_L", "Eq_imp", kEnergy, 4, Kvarh},     {"LabelEq_C", "Eq_exp", kEnergy, 6, Kvarh},
    {"LabelEp_total", "Ep_total", kEnergy, 8, KWh}, {"LabelEp_net", "Ep_net", kEnergy, 10, KWh},
    {"LabelEq_total", "Eq_total", kEnergy, 12, Kvarh}, {"LabelEq_net", "Eq_net", kEnergy, 14, Kvarh},
};

// These rows only create captions and labels. Without a formatter the generic row code cannot fill
// them; TFrameQB_MeterInfo::ShowRegisters sets them by name.
const QList<DornixValueRow> kMeterInfoRows = {
    {"LabelSoftVersion", "Software Version", 0, 0, nullptr}, {"LabelDevName", "Device Type", 0, 0, nullptr},
    {"LabelSysFreq", "Default Frequency", 0, 0, nullptr},    {"LabelDevTemp", "Device Temperature", 0, 0, nullptr},
    {"LabelDevClock", "Device Clock", 0, 0, nullptr},
};

// Drops characters outside the printable ASCII range 32 to 126, so zero bytes or control codes in
// a device's identity do not reach a label.
QString PrintableOnly(const QString& text)
{
    QString result;
    for (QChar c : text)
        if (c.unicode() >= 32 && c.unicode() <= 126)
            result += c;
    return result;
}

void SetState(QLabel* label, bool on)
{
    label->setText(on ? QObject::tr("ON") : QObject::tr("OFF"));
    label->setStyleSheet(on ? QStringLiteral("color: red") : QStringLiteral("color: lime"));
}

}  // namespace

// The sizes here are what TFrameQB_Page::ShowRegisters demands of a reply. A new block used in a
// row table needs its count added, because the default 0 never equals the size of a non-empty
// reply and its rows would stay blank. Pages that override ShowRegisters with their own size
// checks do not depend on this list.
int DornixBlockCount(uint16_t block)
{
    switch (block) {
    case 0x0130: return 36;
    case 0x0156: return 16;
    case 0x0168: return 8;
    case 0x0170: return 102;
    case 0x01D6: return 99;
    default: return 0;
    }
}

// --- the shared page ------------------------------------------------------------------------------

TFrameQB_Page::TFrameQB_Page(TFormDornix* frame)
    : QWidget(frame)
    , Frame(frame)
    , Form(frame ? frame->DornixForm() : nullptr)
{
    // The page starts as a child of the frame and is then moved into PageHost, which becomes its
    // visual parent and owner. Frame still points to the form-side object, so it must not be
    // replaced by parentWidget().
    if (frame)
        setParent(frame->PageHost);
    auto* outer = new QHBoxLayout(this);
    auto* column = new QWidget(this);
    Content = new QVBoxLayout(column);
    Content->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(column, 0);
    outer->addStretch(1);
    PanelButtom = new QWidget(column);
    PanelButtom->setObjectName(QStringLiteral("PanelButtom"));
    auto* buttons = new QHBoxLayout(PanelButtom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setAlignment(Qt::AlignLeft);
    // The stretch and the button panel must stay the last two items of Content: AddValuePanel
    // inserts at count() - 2 to land just above them.
    Content->addStretch(1);
    Content->addWidget(PanelButtom);
}

bool TFrameQB_Page::PlusModel() const { return Frame && Frame->PlusModel(); }

QFrame* TFrameQB_Page::AddValuePanel(const QString& name, const QString& title, const QList<DornixValueRow>& rows,
                                     int pairsPerLine)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(12);
    int line = 0;
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, panel);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        grid->addWidget(heading, line++, 0, 1, pairsPerLine * 2);
    }
    // The place in the grid comes from the index in the table, not from the number of labels made,
    // so an unnamed row still uses up its cell. With four pairs per line and no title, index 5
    // goes to grid row 1, caption in column 2 and value in column 3. A title takes the first grid
    // row and moves the values down by one.
    for (int i = 0; i < rows.size(); ++i) {
        const DornixValueRow& row = rows[i];
        if (!row.name)
            continue;
        const int r = line + i / pairsPerLine;
        const int c = (i % pairsPerLine) * 2;
        grid->addWidget(new QLabel(tr(row.caption), panel), r, c);
        auto* value = new QLabel(panel);
        value->setObjectName(QString::fromLatin1(row.name));
        value->setMinimumWidth(90);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The disabled rule is what makes a value turn gray when ApplyWiring or SetCommandsEnabled
        // disables its label.
        value->setStyleSheet(QStringLiteral("QLabel { color: blue; } QLabel:disabled { color: gray; }"));
        grid->addWidget(value, r, c + 1);
        // Each label is registered twice: by name for Value, and in m_rowLabels at the same index
        // as its row in m_rows. Those two lists must grow together, since ShowRegisters pairs them
        // by index. Names must be unique within a page, or the later label replaces the earlier
        // one in m_values.
        m_values.insert(value->objectName(), value);
        m_rows << row;
        m_rowLabels << value;
    }
    // Successive panels appear in call order: the first insert goes to index 0, the next to index
    // 1, both above the stretch.
    Content->insertWidget(Content->count() - 2, panel);
    return panel;
}

// Creates and registers the button but puts it in no layout; the caller has to place it.
QPushButton* TFrameQB_Page::AddCommand(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    m_commands << button;
    return button;
}

void TFrameQB_Page::SetCommandsEnabled(bool enabled)
{
    for (QWidget* control : m_commands)
        control->setEnabled(enabled);
}

bool TFrameQB_Page::AskCommand(const QString& question, const QString& caption)
{
    // The password comes first, so a refusal ends the command before the question is shown.
    // Without a form the answer is also false, which stops the caller from queueing.
    if (!Form || !Form->ConfirmDevicePassword())
        return false;
    return Prompt().message(caption, question, UserPrompt::Icon::Question, UserPrompt::Buttons::YesNo)
           == UserPrompt::Answer::Yes;
}

// Only appends the text to the form's queue, keeping the order of the calls; without a form the
// request is dropped.
void TFrameQB_Page::Queue(const QString& request)
{
    if (Form)
        Form->PageQueue << request;
}

// Accepts a null label, so a name that Value does not find on this page has no effect.
void TFrameQB_Page::SetValue(QLabel* label, const QString& text)
{
    if (label && label->text() != text)
        label->setText(text);
}

void TFrameQB_Page::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    // The exact size check protects the formatters, which index the words without checking.
    // Partial or oversized replies are ignored and the labels keep their last text.
    if (!Form || DornixBlockCount(start) != values.size())
        return;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const DornixValueRow& row = m_rows[i];
        if (row.block == start && row.format)
            SetValue(m_rowLabels[i], row.format(*Form, values, row.word));
    }
}

// --- real-time ------------------------------------------------------------------------------------

TFrameQB_Base::TFrameQB_Base(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    AddValuePanel(QStringLiteral("PanelRealTime"), QString(), kRealTimeRows, 4);
    PanelDemand = AddValuePanel(QStringLiteral("PanelDemand"), tr("Demand"), kDemandRows, 4);
    // The panel is built for both models and only hidden without the plus model, so its labels
    // exist and are filled either way.
    PanelDemand->setVisible(PlusModel());
}

// Changes only the enabled state; ShowRegisters goes on writing text to the disabled labels.
// Calling it again with false restores them.
void TFrameQB_Base::ApplyWiring(bool lineToLine)
{
    for (const char* name : kLineToNeutralOnly)
        if (QLabel* label = Value(QString::fromLatin1(name)))
            label->setEnabled(!lineToLine);
}

// --- digital I/O ----------------------------------------------------------------------------------

TFrameQB_DIDO::TFrameQB_DIDO(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelDIDO"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(16);
    // Adds the label to m_values but not to m_rows, so these states are reached through Value and
    // not by the base ShowRegisters.
    auto addState = [&](int row, const QString& caption, const QString& name) {
        grid->addWidget(new QLabel(caption, panel), row, 0);
        auto* state = new QLabel(panel);
        state->setObjectName(name);
        state->setMinimumWidth(50);
        grid->addWidget(state, row, 1);
        m_values.insert(name, state);
    };
    addState(0, tr("Relay 1:"), QStringLiteral("LabelDO1"));
    addState(1, tr("Relay 2:"), QStringLiteral("LabelDO2"));
    SpeedDO1 = AddCommand(panel, QStringLiteral("SpeedDO1"), tr("Control"));
    SpeedDO2 = AddCommand(panel, QStringLiteral("SpeedDO2"), tr("Control"));
    grid->addWidget(SpeedDO1, 0, 2);
    grid->addWidget(SpeedDO2, 1, 2);
    // The relays occupy grid rows 0 and 1, so input 1 goes to row 2 and input 4 to row 5.
    for (int i = 1; i <= 4; ++i)
        addState(1 + i, tr("DI %1:").arg(i), QStringLiteral("LabelDI%1").arg(i));
    Content->insertWidget(0, panel);
    connect(SpeedDO1, &QPushButton::clicked, this, [this] { SpeedDOClick(1); });
    connect(SpeedDO2, &QPushButton::clicked, this, [this] { SpeedDOClick(2); });
}

void TFrameQB_DIDO::ShowCoils(const QList<bool>& states)
{
    // The list is zero-based and the label names start at 1, so states[0] is relay 1. Surplus
    // states are ignored, and a short list leaves the remaining labels unchanged.
    for (int i = 0; i < 2 && i < states.size(); ++i)
        SetState(Value(QStringLiteral("LabelDO%1").arg(i + 1)), states[i]);
}

void TFrameQB_DIDO::ShowInputs(const QList<bool>& states)
{
    for (int i = 0; i < 4 && i < states.size(); ++i)
        SetState(Value(QStringLiteral("LabelDI%1").arg(i + 1)), states[i]);
}

void TFrameQB_DIDO::SpeedDOClick(int relay)
{
    const bool on = Value(QStringLiteral("LabelDO%1").arg(relay))->text() == tr("ON");
    const QString question = on ? tr("Are you sure you want to switch Relay %1 off?").arg(relay)
                                : tr("Are you sure you want to switch Relay %1 on?").arg(relay);
    if (!AskCommand(question, QStringLiteral("Prompt")))
        return;
    // A Modbus write of a single coil, where FF,00 switches on and 00,00 off. Coil addresses start
    // at 0, so relay 2 is coil 1. The direction was fixed before the question was asked, so the
    // request matches what the user confirmed. The label is not touched here; it changes with the
    // next ShowCoils.
    Queue(QStringLiteral("01,05") + WordToQueryBytes(relay - 1) + (on ? QStringLiteral(",00,00") : QStringLiteral(",FF,00")));
}

// --- energy ---------------------------------------------------------------------------------------

TFrameQB_RTEnergy::TFrameQB_RTEnergy(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    AddValuePanel(QStringLiteral("PanelEnergy"), QString(), kEnergyRows, 2);
    for (const DornixValueRow& row : kEnergyRows) {
        QLabel* label = Value(QString::fromLatin1(row.name));
        label->setProperty("tag", row.word);
        label->setCursor(Qt::PointingHandCursor);
        // QLabel has no clicked signal, so the page watches the label's events itself. The label
        // also joins m_commands, which blocks presets and grays the value whenever commands are
        // disabled.
        label->installEventFilter(this);
        m_commands << label;
    }
    ButtonClearEnergy = AddCommand(PanelButtom, QStringLiteral("ButtonClearEnergy"), tr("Reset Energy"));
    PanelButtom->layout()->addWidget(ButtonClearEnergy);
    connect(ButtonClearEnergy, &QPushButton::clicked, this, &TFrameQB_RTEnergy::ButtonClearEnergyClick);
}

bool TFrameQB_RTEnergy::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    // An event filter sees events before the label does, even when the label is disabled, so the
    // enabled state has to be tested here. Other events go on to the base class.
    if (label && event->type() == QEvent::MouseButtonRelease && label->isEnabled()) {
        EnergyClick(label);
        return true;
    }
    return TFrameQB_Page::eventFilter(watched, event);
}

// Uses the password check alone instead of AskCommand, because the input dialog already asks for
// confirmation and can be cancelled.
void TFrameQB_RTEnergy::EnergyClick(QLabel* label)
{
    if (!Form || !Form->ConfirmDevicePassword())
        return;
    const QString text = label->text();
    const qsizetype unit = text.indexOf(QStringLiteral(" k"));
    // Offers the shown number without its unit as the starting value: "1234.5 kWh" has " k" at
    // index 6 and gives "1234.5". Text without a unit, such as an empty label, is passed on whole.
    const QString initial = unit >= 0 ? text.left(unit) : text;
    const QFont font = Form->font();
    const auto entry = Prompt().input(tr("Initializing energy (Are you sure?)"),
                                      tr("Please input new value: (kWh/kvarh)"), initial, &font);
    if (!entry)
        return;
    // The tag is the register offset within the energy block, for example 4 for Eq_imp.
    Form->SendEnergyPreset(label->property("tag").toInt(), *entry);
}

void TFrameQB_RTEnergy::ButtonClearEnergyClick()
{
    if (!AskCommand(tr("Are you sure you want to reset energy?"), QStringLiteral("Confirm")))
        return;
    // A Modbus write of 0x10 = 16 registers from 0x0156, the whole energy block of eight two-word
    // values. The byte count 0x20 = 32 must equal the number of zero bytes appended.
    Queue(QStringLiteral("01,10,01,56,00,10,20") + QStringLiteral(",00").repeated(32));
}

// --- device information ------------------------------------------------------------------------

TFrameQB_MeterInfo::TFrameQB_MeterInfo(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    AddValuePanel(QStringLiteral("PanelInfo"), QString(), kMeterInfoRows, 1);
    auto* clock = new QFrame(this);
    clock->setObjectName(QStringLiteral("PanelClock"));
    clock->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(clock);
    RadioButtonPCTime = new QRadioButton(tr("Use PC Time"), clock);
    RadioButtonPCTime->setObjectName(QStringLiteral("RadioButtonPCTime"));
    RadioButtonPCTime->setChecked(true);
    RadioButtonCustomTime = new QRadioButton(clock);
    RadioButtonCustomTime->setObjectName(QStringLiteral("RadioButtonCustomTime"));
    DatePickerCustomTime = new QDateEdit(QDate::currentDate(), clock);
    DatePickerCustomTime->setObjectName(QStringLiteral("DatePickerCustomTime"));
    DatePickerCustomTime->setCalendarPopup(true);
    TimePickerCustomTime = new QTimeEdit(QTime::currentTime(), clock);
    TimePickerCustomTime->setObjectName(QStringLiteral("TimePickerCustomTime"));
    TimePickerCustomTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ButtonCaliClock = AddCommand(clock, QStringLiteral("ButtonCaliClock"), tr("Set Device Clock"));
    grid->addWidget(RadioButtonPCTime, 0, 0, 1, 3);
    grid->addWidget(RadioButtonCustomTime, 1, 0);
    grid->addWidget(DatePickerCustomTime, 1, 1);
    grid->addWidget(TimePickerCustomTime, 1, 2);
    grid->addWidget(ButtonCaliClock, 2, 0, 1, 3, Qt::AlignLeft);
    // Index 1 places the clock panel below the information panel, which is at index 0, and above
    // the stretch.
    Content->insertWidget(1, clock);
    connect(ButtonCaliClock, &QPushButton::clicked, this, &TFrameQB_MeterInfo::ButtonCaliClockClick);
}

// Characters 4 and 5 select the model and character 7 the current rating. For "0102AB01" the code
// is "AB" and the last digit 1, giving "AB01 (Dornix 5A)". An unlisted or missing code gives
// "Unknown" without a rating, and a digit other than 1 or 2 adds none.
QString TFrameQB_MeterInfo::DeviceTypeText(const QString& identity)
{
    static const QHash<QString, QString> names = {{QStringLiteral("AA"), QStringLiteral("Dornix+")},
                                                  {QStringLiteral("AB"), QStringLiteral("Dornix")},
                                                  {QStringLiteral("AC"), QStringLiteral("Dornix+-H")},
                                                  {QStringLiteral("AD"), QStringLiteral("Dornix-H")}};
    QString name = names.value(identity.mid(4, 2));
    if (name.isEmpty()) {
        name = tr("Unknown");
    } else {
        // An identity shorter than eight characters has no index 7, so a null character stands in
        // and no rating is added.
        const QChar ct = identity.size() >= 8 ? identity[7] : QChar();
        if (ct == QLatin1Char('1'))
            name += QStringLiteral(" 5A");
        else if (ct == QLatin1Char('2'))
            name += QStringLiteral(" 1A");
    }
    return PrintableOnly(identity.mid(4, 4)) + QStringLiteral(" (") + name + QStringLiteral(")");
}

// Replaces the generic row filling, so each block is recognised here by its address and exact
// size; other replies are ignored.
void TFrameQB_MeterInfo::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (start == 0x0510 && values.size() == 9) {
        QString identity;
        // Each of the first eight words carries one character in its low byte, so 0x0041 becomes
        // "A". The first four form the software version, the rest the device type; word 8 is the
        // temperature.
        for (int i = 0; i < 8; ++i)
            identity += QChar(char16_t(values[i] & 0xFF));
        SetValue(Value(QStringLiteral("LabelSoftVersion")), PrintableOnly(identity.left(4)));
        SetValue(Value(QStringLiteral("LabelDevName")), DeviceTypeText(identity));
        SetValue(Value(QStringLiteral("LabelDevTemp")),
                 DornixFormat::FormatTemperature(values[8]));
    } else if (start == 0x052D && values.size() == 3) {
        // Only word 0 is used, and a value other than 1 shows as 50 Hz.
        SetValue(Value(QStringLiteral("LabelSysFreq")), values[0] == 1 ? QStringLiteral("60 Hz")
                                                                         : QStringLiteral("50 Hz"));
    } else if (start == 0x032A && values.size() == 6) {
        SetValue(Value(QStringLiteral("LabelDevClock")),
                 FormatDateTimeParts(values[0], values[1], values[2], values[3], values[4], values[5]));
    }
}

void TFrameQB_MeterInfo::ButtonCaliClockClick()
{
    if (!AskCommand(tr("Are you sure you want to set device clock?"), QStringLiteral("Prompt")))
        return;
    // A chosen time is queued at once as six registers from 0x032A, the block the clock is read
    // from; the date and time words together must fill the 0x0C = 12 data bytes. With PC time
    // nothing is queued here, only the flag is set.
    if (RadioButtonCustomTime->isChecked())
        Queue(QStringLiteral("01,10,03,2A,00,06,0C") + DateToQueryWords(DatePickerCustomTime->date())
              + TimeToQueryWords(TimePickerCustomTime->time()));
    else if (Form)
        Form->ClockSyncPending = true;  // the next cyclic poll sends the PC's time of that moment
}
