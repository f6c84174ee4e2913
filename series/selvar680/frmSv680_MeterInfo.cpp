// The device information page of the submeter.
#include "series/selvar680/frmSv680_MeterInfo.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/ShownTexts.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The value rows of the identity panel: group, caption, value label.
struct InfoRow {
    int group;  // 0 device, 1 display module, 2 net module
    const char* caption;
    const char* label;
};

// The label names are the keys ShowKeptBlock later passes to findChild, so a name changed here,
// odd spelling included, has to change in kIdentityLabels or in the lookup as well. Within a
// group, the rows appear in table order.
const InfoRow kIdentityRows[] = {
    {0, "Device Type", "LabelDevName"},
    {0, "Hardware Version", "LabelFirmVersion"},
    {0, "Software Version", "LabelSoftVersion"},
    {0, "Release Date", "ModifyDate"},
    {0, "Serial Number", "labelSerial"},
    {0, "Seals Status", "LabelSealStatus"},
    {1, "Hardware Version", "LabelDisplayFirmVersion"},
    {1, "Software Version", "LabelDiaplaySoftVersion"},
    {1, "Release Date", "LabelDisplayModifyDate"},
    {1, "Device Type", "LabelDisplayModuleType"},
    {2, "Hardware Version", "LabelNetFirmVersion"},
    {2, "Software Version", "LabelNetSoftVersion"},
    {2, "Release Date", "LabelNetModifyDate"},
    {2, "Device Type", "LabelNetModuleType"},
};

// Indexed by InfoRow::group: the shown title, then the object name of the box.
const char* const kGroups[][2] = {{"Device", "GroupBox3"}, {"Display Module", "GroupBox1"}, {"Net Module", "GroupBoxNet"}};

// The labels of one identity text: type, hardware and software version, release date.
struct IdentityLabels {
    const char* type;  // the meter's type gets its model name
    const char* hardware;
    const char* software;
    const char* date;
};

// The order is that of the identities in block 0xF000: entry 0 takes its text from register 0,
// entry 1 from register 9 and entry 2 from register 18.
const IdentityLabels kIdentityLabels[] = {
    {"LabelDevName", "LabelFirmVersion", "LabelSoftVersion", "ModifyDate"},
    {"LabelDisplayModuleType", "LabelDisplayFirmVersion", "LabelDiaplaySoftVersion", "LabelDisplayModifyDate"},
    {"LabelNetModuleType", "LabelNetFirmVersion", "LabelNetSoftVersion", "LabelNetModifyDate"},
};

// Indexed by the weekday register of the clock block, with 0 for Sunday; the comma is part of each
// text because it is appended straight to the time.
const char* const kWeekdays[] = {", SUN", ", MON", ", TUE", ", WED", ", THU", ", FRI", ", SAT"};



// The counters run in hundredths of an hour: 12345 shows as 123.45 Hours, and 12300 as 123 Hours,
// because GeneralNumber drops trailing zeros.
QString Hours(quint32 hundredths)
{
    return TFrameSv680_Page::GeneralNumber(hundredths / 100.0) + QStringLiteral(" ") + TFrameSv680_MeterInfo::tr("Hours");
}

} // namespace

TFrameSv680_MeterInfo::TFrameSv680_MeterInfo(TFormSelvar680* owner)
    : TFrameSv680_Page(owner)
{
    QWidget* panel2 = AddPanel(QStringLiteral("Panel2"));
    auto* groups = new QHBoxLayout(panel2);
    groups->setContentsMargins(0, 0, 0, 0);
    QGridLayout* grids[3];
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(tr(kGroups[g][0]), panel2);
        box->setObjectName(QString::fromLatin1(kGroups[g][1]));
        grids[g] = new QGridLayout(box);
        groups->addWidget(box);
    }
    for (const InfoRow& row : kIdentityRows) {
        QGridLayout* grid = grids[row.group];
        auto* caption = new QLabel(tr(row.caption), grid->parentWidget());
        // A new QGridLayout already reports one row, so the first entry lands in row 1 and each
        // later one just below the last. Taking the row from the grid itself lets the three groups
        // fill independently.
        const int at = grid->rowCount();
        grid->addWidget(caption, at, 0);
        grid->addWidget(ValueLabel(QString::fromLatin1(row.label), grid->parentWidget()), at, 1);
        // The seal caption needs a name of its own, since ShowSealStatusByFirmware hides it
        // together with its value; the other captions are never looked up.
        if (QLatin1String(row.label) == QLatin1String("LabelSealStatus"))
            caption->setObjectName(QStringLiteral("Label11"));
    }

    QWidget* panel116 = AddPanel(QStringLiteral("Panel116"));
    auto* clock = new QGridLayout(panel116);
    const char* const clockRows[][2] = {
        {"Device Clock", "DeviceClock"}, {"Device Run-Time", "LabelDevRunTime"}, {"Battery Run-Time", "LableBatteryRunTime"}};
    for (int i = 0; i < 3; ++i) {
        clock->addWidget(new QLabel(tr(clockRows[i][0]), panel116), i, 0);
        clock->addWidget(ValueLabel(QString::fromLatin1(clockRows[i][1]), panel116), i, 1);
    }
    auto* choice = new QGroupBox(panel116);
    choice->setObjectName(QStringLiteral("GroupBox20"));
    auto* choiceRow = new QHBoxLayout(choice);
    // This must come before the loop below, which reads the pointers to the four controls in order
    // to lay them out.
    BuildClockChoice(choice, {.startNow = false, .calendarPopup = false, .dateFormat = {}, .twoDigitYear = true});
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButtonPCTime, RadioButtonCustomTime, DatePickerCustomTime,
                                                      TimePickerCustomTime})
        choiceRow->addWidget(w);
    clock->addWidget(choice, 3, 0, 1, 2);
    // Pairing each button with its member function lets one loop create, name and connect them
    // all; a further command only needs another entry here.
    const struct {
        const char* caption;
        const char* name;
        void (TFrameSv680_MeterInfo::*click)();
    } buttons[] = {
        {"Set Device Clock", "ButtonCaliClock", &TFrameSv680_MeterInfo::ButtonCaliClockClick},
        {"Reset Device Run-Time", "ButtonClearRunTime", &TFrameSv680_MeterInfo::ButtonClearRunTimeClick},
        {"Reset Battery Run-Time", "ButtonResetBetteryRunTime", &TFrameSv680_MeterInfo::ButtonResetBetteryRunTimeClick},
    };
    auto* buttonRow = new QHBoxLayout;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(tr(b.caption), panel116);
        button->setObjectName(QString::fromLatin1(b.name));
        connect(button, &QPushButton::clicked, this, b.click);
        buttonRow->addWidget(button);
    }
    buttonRow->addStretch(1);
    clock->addLayout(buttonRow, 4, 0, 1, 2);
    clock->setColumnStretch(1, 1);
    // Runs last because it finds the two seal labels by name, and they have to exist by then.
    ShowSealStatusByFirmware();
}

// Shows or hides the seal caption and value together. Without a logic form the firmware can't be
// asked, so both are hidden.
void TFrameSv680_MeterInfo::ShowSealStatusByFirmware()
{
    const bool seals = Form() && Form()->FirmwareFrom("2.10");
    for (const char* name : {"Label11", "LabelSealStatus"})
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name)))
            label->setVisible(seals);
}

void TFrameSv680_MeterInfo::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    // A block that KeepWhileOutOfView takes is not drawn now. Otherwise it goes through
    // ShowKeptBlock, so immediate and postponed blocks are drawn by the same code.
    if (!KeepWhileOutOfView(start, words))
        ShowKeptBlock(start, words);
}

// The registers are indexed without a size check, so this relies on the frame passing blocks of
// the exact count: the clock block, for example, needs seven registers and the run-time block
// four. Starts that are not listed are ignored.
void TFrameSv680_MeterInfo::ShowKeptBlock(uint16_t start, const QList<uint16_t>& words)
{
    auto label = [this](const char* name) { return findChild<QLabel*>(QString::fromLatin1(name)); };
    switch (start) {
    case 0xF000:
        for (int i = 0; i < 3; ++i) {
            // Within each identity text, characters 0 to 3 are the type, 4 to 7 the hardware
            // version, 8 to 11 the software version, and the release date begins at 12.
            const QString text = TFormDeviceLogic::IdentityTextOf(words, 9 * i, 9);
            const IdentityLabels& l = kIdentityLabels[i];
            SetText(label(l.hardware), TFormDeviceLogic::PrintableText(text.mid(4, 4)));
            SetText(label(l.software), TFormDeviceLogic::PrintableText(text.mid(8, 4)));
            SetText(label(l.date), ReleaseDateText(text, 12));
            if (i > 0) {
                SetText(label(l.type), TFormDeviceLogic::PrintableText(text.left(4)));
                continue;
            }
            // Only the first two characters and the fourth decide the model name: a type "HCx1"
            // shows as "HCx1 (Selvar 683)", whatever its third character is. A type that doesn't
            // match keeps "Unknown", but its code is still shown in front.
            QString name = tr("Unknown");
            if (text.left(2) == QLatin1String("HC") && text[3] == u'1')
                name = QStringLiteral("Selvar 683");
            else if (text.left(2) == QLatin1String("HC") && text[3] == u'2')
                name = QStringLiteral("Selvar 687");
            SetText(label(l.type), TFormDeviceLogic::PrintableText(text.left(4)) + QStringLiteral(" (") + name + u')');
        }
        // The firmware is asked for again after each identity block, so the seal row follows the
        // version the logic form reports by then.
        ShowSealStatusByFirmware();
        break;
    case 0xF040: {
        QString serial = TFormDeviceLogic::IdentityTextOf(words, 0, 16);
        // The serial number ends at the first NUL, which cuts off the padding; one that fills the
        // whole field has no NUL and is shown in full.
        const qsizetype end = serial.indexOf(QChar(0));
        SetText(label("labelSerial"), end >= 0 ? serial.left(end) : serial);
        break;
    }
    case 0x1050:
        // Each counter is two registers, high word first: 0x0001 and 0x86A0 make 100000, shown as
        // 1000 Hours. The cast comes before the shift because a 16-bit word is promoted to a
        // signed int, which a high word of 0x8000 or more would overflow.
        SetText(label("LabelDevRunTime"), Hours((quint32(words[0]) << 16) | words[1]));
        SetText(label("LableBatteryRunTime"), Hours((quint32(words[2]) << 16) | words[3]));
        break;
    case 0x1054:
        // The year register counts from 2000, so 24 gives 2024. A weekday register of 3 appends ",
        // WED", while 7 or more appends nothing instead of reading past the table.
        SetText(label("DeviceClock"), FormatDateTimeParts(words[0] + 2000, words[1], words[2], words[3], words[4], words[5])
                                          + (words[6] < 7 ? QLatin1String(kWeekdays[words[6]]) : QLatin1String()));
        break;
    case 0x08B0: {
        // Only the value 0x0A counts as sealed; any other value shows as open, in the normal value
        // colour.
        const bool sealed = words[0] == 0x0A;
        SetText(label("LabelSealStatus"), sealed ? tr("Sealed") : tr("Open"));
        SetTextColor(label("LabelSealStatus"), sealed ? StateOnColor() : ValueColor());
        break;
    }
    default: break;
    }
}

void TFrameSv680_MeterInfo::ButtonCaliClockClick()
{
    // With the computer's time the write is built when the request goes out, so it carries the
    // time of sending.
    SetDeviceClock(*this, [this] {
        QString request;
        try {
            // UTC keeps the picked date and time exactly as entered; taken as local time, an hour
            // skipped by the change to summer time would not exist.
            request = TFormSelvar680Form::ClockWriteRequest(
                QDateTime(DatePickerCustomTime->date(), TimePickerCustomTime->time(), Qt::UTC));
        } catch (const ConversionError& error) {
            // A time that can't be converted ends here with a message, so nothing is queued for
            // the device.
            Prompt().error(error.message());
            return;
        }
        Queue({request});
    });
}

void TFrameSv680_MeterInfo::ButtonClearRunTimeClick()
{
    // Declining the question queues nothing. The request differs from the battery reset only in
    // its last byte, 20 here and 40 there, so that byte alone decides which run-time is cleared.
    if (ConfirmCommand(tr("Are you sure you want to reset device run-time?")))
        Queue({QStringLiteral("01,10,08,37,00,01,02,00,20")});
}

void TFrameSv680_MeterInfo::ButtonResetBetteryRunTimeClick()
{
    if (ConfirmCommand(tr("Are you sure you want to reset battery run-time?")))
        Queue({QStringLiteral("01,10,08,37,00,01,02,00,40")});
}
