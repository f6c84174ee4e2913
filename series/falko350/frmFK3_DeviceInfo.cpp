/*
 * Shows a meter's identity, analog output type, run hours and clock, and sends the commands that
 * reset the hours or set the clock. The constructor lists the register blocks to read and builds
 * its panels from one table, whose rows tie a label to a block, a position and a formatter. The
 * formatters are plain functions from block words to text and keep no state. What the model group
 * or its firmware does not offer is built all the same and then hidden.
 */
#include "series/falko350/frmFK3_DeviceInfo.h"

#include "foundation/glbMain.h"
#include "series/falko350/frmFalko350.h"
#include "series/falko350/frmFalko350Form.h"

#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace {

using Form = TFormFalko350Form;


// Identity block F000: characters 1-4 the type, 5-8 hardware, 9-12 software, 13-18 the date.
QString DeviceType(const Form&, const QList<uint16_t>& v, int)
{
    const QString identity = Form::IdentityOf(v);
    return Form::PrintableText(identity.left(4)) + QStringLiteral(" (") + TFrameFK3_DeviceInfo::ModelName(identity)
           + QStringLiteral(")");
}
// Here w counts characters, not registers: 4 takes the hardware part and 8 the software part.
QString IdentityPart(const Form&, const QList<uint16_t>& v, int w) { return Form::PrintableText(Form::IdentityOf(v).mid(w, 4)); }
// A meter that holds no date sends zero bytes: no "20" of its own then.
QString ReleaseDate(const Form&, const QList<uint16_t>& v, int)
{
    // Six characters from index 12, so "210315" is shown as "20210315".
    const QString date = Form::PrintableText(Form::IdentityOf(v).mid(12, 6));
    return date.isEmpty() ? QString() : QStringLiteral("20") + date;
}

QString SerialNumber(const Form&, const QList<uint16_t>& v, int)
{
    QString serial = Form::IdentityOf(v);
    // The text ends at the first zero character and whatever follows is dropped; with no zero the
    // whole block is the serial number.
    const qsizetype end = serial.indexOf(QChar(0));
    return Form::PrintableText(end >= 0 ? serial.left(end) : serial);
}

// The option block: the 360 group outputs volts when word 0 is 1; the 380 group current.
QString AOType(const Form&, const QList<uint16_t>& v, int)
{
    // The block's length tells the groups apart: the constructor lists six words at F200 for the
    // 360 group and 9 or 10 for the 380.
    if (v.size() == 6)
        return v[0] == 1 ? QStringLiteral("0 ~ 5V") : QStringLiteral("4 ~ 20mA");
    // Word 0 picks current or voltage, word 1 the range: {1, 1} gives "4 ~ 20mA", {0, 1} gives "1
    // ~ 5V".
    if (v[0] == 1)
        return v[1] == 1 ? QStringLiteral("4 ~ 20mA") : QStringLiteral("0 ~ 20mA");
    return v[1] == 1 ? QStringLiteral("1 ~ 5V") : QStringLiteral("0 ~ 5V");
}

QString RunHours(const Form&, const QList<uint16_t>& v, int w)
{
    // Two registers count hundredths of an hour: 12345 is shown as 123.45. The four-word block
    // holds both counters, the device's at w = 0 and the load's at w = 2.
    return Falko350Format::Fixed(Falko350Format::RegistersToInt32(v[w], v[w + 1]) / 100.0, 2) + QLatin1Char(' ')
           + QObject::tr("Hours");
}

// The device clock's words as they are, one per part; words that hold no valid date show nothing
// rather than "0000-00-00".
QString ClockWords(const Form&, const QList<uint16_t>& v, int)
{
    if (!QDate(v[0], v[1], v[2]).isValid())
        return {};
    return QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", v[0], v[1], v[2], v[3], v[4], v[5]);
}

// The number after the block address means what the row's formatter makes of it: a character
// offset for IdentityPart, a register index for RunHours, and nothing for the formatters that
// leave it unnamed.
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

const FalkoCommandRow kClearRunTime = {"ButtonClearRunTime", "Reset Device Run-Time",
                                       "Are you sure you want to reset Device Run-Time?", "01,10,01,23,00,01,02,00,0A"};
const FalkoCommandRow kResetLoadTime = {"ButtonResetLoadTime", "Reset Load Run-Time",
                                        "Are you sure you want to reset Load Run-Time?", "01,10,01,24,00,01,02,00,0A"};

}  // namespace

TFrameFK3_DeviceInfo::TFrameFK3_DeviceInfo(TFormFalko350* frame)
    : TFrameFK3_Page(frame)
{
    // Without a form the page takes the 360 layout.
    const bool group360 = !Form || Form->ModelIndex == 0;
    m_blocks = {{0xF000, {9}}, {0xF040, {16}}, {0x0280, {4}}, {0x0284, {6}}};
    // AOType tells the groups apart by these lengths, so they must change together.
    m_blocks << (group360 ? Block{0xF200, {6}} : Block{0xF200, {9, 10}});
    AddValuePanel(QStringLiteral("Panel147"), kDeviceInfoRows);
    // Only the object names change; m_captions keeps its keys, so the hiding loop below still
    // finds both captions by row name.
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
    // The cast is unchecked: AddValuePanel must give the panel a QGridLayout. The clock choice
    // goes into grid rows 1 to 3.
    auto* grid = static_cast<QGridLayout*>(PanelClock->layout());
    BuildClockChoice(PanelClock, {.startNow = false, .calendarPopup = true, .dateFormat = {}});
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

// Two characters settle the GA, GB and GC models, while HF also needs a fourth character from 1 to
// 3: "HF21" gives "Falko 381". An HF code shorter than four characters leaves the variant null and
// ends as unknown.
QString TFrameFK3_DeviceInfo::ModelName(const QString& identity)
{
    const QString code = identity.left(2);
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
    // The write covers the six registers from 0284 that ClockWords shows, hence 0C, twelve data
    // bytes. The entered time is read when the function runs, not when it is handed over.
    SetDeviceClock(*this, [this] { Queue(QStringLiteral("01,10,02,84,00,06,0C") + EnteredClockWords()); },
                   QStringLiteral("Confirm"), UserPrompt::Icon::Question);
}
