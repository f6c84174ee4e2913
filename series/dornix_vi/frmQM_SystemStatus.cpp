/*
 * Shows the device's clock, run time, temperature, module and seal states and fieldbus address,
 * and sends the related commands. The constructor builds panels from the row tables, whose label
 * names are the link to ShowBlock: it finds each label by name and fills it from the block with
 * the matching start address. The buttons queue register writes, and setting the clock also queues
 * a read of the same registers so that the new time comes back through ShowBlock. Firmware and
 * model decide which clock layout is written and which status rows are visible.
 */
#include "series/dornix_vi/frmQM_SystemStatus.h"

#include "foundation/glbMain.h"
#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace {

// These tables supply just a label name and a caption; address, word and formatter stay empty
// because ShowBlock formats the values itself. A name changed here must be changed there too.
const QList<ViValueRow> kClockRows = {{"LabelDevClock", "Device Clock", 0, 0, nullptr}};
const QList<ViValueRow> kRunRows = {
    {"LabelDevRunTime", "Device Run-Time", 0, 0, nullptr},
    {"LabelDevTemp", "Device Temperature", 0, 0, nullptr},
};
// In the order of the module bits of the status block.
const QList<ViValueRow> kModuleRows = {
    {"LabelM11Status", "ZRQ-IO11 Status", 0, 0, nullptr}, {"LabelM12Status", "ZRQ-IO12 Status", 0, 0, nullptr},
    {"LabelM21Status", "ZRQ-IO21 Status", 0, 0, nullptr}, {"LabelM22Status", "ZRQ-IO22 Status", 0, 0, nullptr},
    {"LabelM31Status", "ZRQ-IO31 Status", 0, 0, nullptr}, {"LabelM32Status", "ZRQ-IO32 Status", 0, 0, nullptr},
    {"LabelSealStatus", "Seals Status", 0, 0, nullptr},
};
// Filled from the block at 0xFF00.
const QList<ViValueRow> kProfibusRows = {{"LabelProfibusAddr", "ZRQ-Profi Address", 0, 0, nullptr}};

// The caption is translated in the context of TFrameQM_Page, not of this page; the name becomes
// the object name.
QPushButton* AddButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(TFrameQM_Page::tr(caption), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

TFrameQM_SystemStatus::TFrameQM_SystemStatus(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    QFrame* clock = AddValuePanel(this, QStringLiteral("Panel121"), QString(), kClockRows, 1);
    // The cast relies on AddValuePanel giving its panel a QGridLayout; the same holds for the
    // run-time and fieldbus panels below.
    auto* clockGrid = static_cast<QGridLayout*>(clock->layout());
    auto* group = new QGroupBox(clock);
    group->setObjectName(QStringLiteral("GroupBox20"));
    auto* choice = new QGridLayout(group);
    // Has to come before the addWidget calls, which place the radio buttons and pickers it
    // creates.
    BuildClockChoice(group, {.startNow = true, .calendarPopup = true, .dateFormat = {}});
    choice->addWidget(RadioButtonPCTime, 0, 0, 1, 3);
    choice->addWidget(RadioButtonCustomTime, 1, 0);
    choice->addWidget(DatePickerCustomTime, 1, 1);
    choice->addWidget(TimePickerCustomTime, 1, 2);
    ButtonCaliClock = AddButton(clock, "ButtonCaliClock", "Set Device Clock");
    // The clock's single value takes grid row 0, so the choice goes to row 1 and the button to row
    // 2.
    clockGrid->addWidget(group, 1, 0, 1, 2);
    clockGrid->addWidget(ButtonCaliClock, 2, 0);

    QFrame* run = AddValuePanel(this, QStringLiteral("Panel116"), QString(), kRunRows, 1);
    ButtonClearRunTime = AddButton(run, "ButtonClearRunTime", "Reset Device Run-Time");
    // Two value rows, 0 and 1, come first here, so the button starts at row 2.
    static_cast<QGridLayout*>(run->layout())->addWidget(ButtonClearRunTime, 2, 0);

    QFrame* modules = AddValuePanel(this, QStringLiteral("Panel38"), QString(), kModuleRows, 2);

    QFrame* profibus = AddValuePanel(this, QStringLiteral("Panel39"), QString(), kProfibusRows, 1);
    auto* counters = new QGroupBox(profibus);
    counters->setObjectName(QStringLiteral("GroupBox21"));
    auto* row = new QHBoxLayout(counters);
    ComboDIModule = new QComboBox(counters);
    ComboDIModule->setObjectName(QStringLiteral("ComboDIModule"));
    // This order, by which the reset command numbers the modules, differs from that of
    // kModuleRows: index 1 is ZRQ-IO21 here, while status bit 1 is ZRQ-IO12.
    ComboDIModule->addItems({"ZRQ-IO11", "ZRQ-IO21", "ZRQ-IO31", "ZRQ-IO12", "ZRQ-IO22", "ZRQ-IO32"});
    ComboDIModule->setCurrentIndex(0);
    ButtonResetDICounters = AddButton(counters, "ButtonResetDICounters", "Reset DI Counters");
    row->addWidget(ComboDIModule);
    row->addWidget(ButtonResetDICounters);
    ButtonRestartNetModule = AddButton(profibus, "ButtonRestartNetModule", "Restart ZRQ-Net");
    auto* profibusGrid = static_cast<QGridLayout*>(profibus->layout());
    profibusGrid->addWidget(counters, 1, 0, 1, 2);
    profibusGrid->addWidget(ButtonRestartNetModule, 2, 0);

    for (QFrame* panel : {run, clock, modules, profibus})
        LimitToReferenceWidth(panel);
    connect(ButtonCaliClock, &QPushButton::clicked, this, &TFrameQM_SystemStatus::ButtonCaliClockClick);
    connect(ButtonClearRunTime, &QPushButton::clicked, this, &TFrameQM_SystemStatus::ButtonClearRunTimeClick);
    connect(ButtonResetDICounters, &QPushButton::clicked, this, &TFrameQM_SystemStatus::ButtonResetDICountersClick);
    connect(ButtonRestartNetModule, &QPushButton::clicked, this, &TFrameQM_SystemStatus::ButtonRestartNetModuleClick);

    // The temperature only on a Dornix VI below 3.01, the seal status only from 3.01.
    const bool from301 = FirmwareFrom("3.01");
    // Decided once, when the page is built. ShowBlock goes on filling the hidden labels, which
    // does no more than set texts nobody sees.
    const bool temperature = !from301 && ModelIndex() == 0;
    for (const auto& [name, shown] : {std::pair{"LabelDevTemp", temperature}, std::pair{"LabelSealStatus", from301}}) {
        // Caption and value are separate labels, so both have to be switched to hide a row.
        CaptionOf(this, QLatin1String(name))->setVisible(shown);
        findChild<QLabel*>(QLatin1String(name))->setVisible(shown);
    }
}

void TFrameQM_SystemStatus::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    const auto label = [this](const char* name) { return findChild<QLabel*>(QLatin1String(name)); };
    switch (start) {
    case 0x102E: {
        // The run time is a signed 32-bit count of hundredths of an hour, high word first: words 1
        // and 2 give 65538, shown as 655.38 Hours.
        const qint32 runTime = qint32((quint32(words[6]) << 16) | words[7]);
        SetValue(label("LabelDevRunTime"), QString::asprintf("%.2f ", runTime / 100.0) + tr("Hours"));
        // Six bits for six modules; the table's seventh row, the seal status, is not part of this
        // word and must stay behind the modules.
        for (int bit = 0; bit < 6; ++bit) {
            QLabel* status = label(kModuleRows[bit].name);
            const bool available = (words[8] >> bit) & 1;
            SetValue(status, available ? tr("Available") : tr("Not Available"));
            SetTextColor(status, available ? StateOffColor() : StateOnColor());
        }
        // The cast to int16_t keeps temperatures below zero: 0xFFF6 is -10 and shows as -1.0,
        // while 235 shows as 23.5.
        SetValue(label("LabelDevTemp"), QString::asprintf("%.1f ", int16_t(words[9]) / 10.0) + DegreeCelsius());
        break;
    }
    case 0x101D:
        // The three-word block of 3.01 and later carries the seal state.
        if (words.size() == 3) {
            // Just the value 0x000A counts as sealed; other values show as open. A block of
            // another length leaves the label untouched.
            const bool sealed = words[2] == 0x000A;
            SetValue(label("LabelSealStatus"), sealed ? tr("Sealed") : tr("Open"));
            SetTextColor(label("LabelSealStatus"), sealed ? StateOnColor() : ValueColor());
        }
        break;
    case 0x1040:
        SetValue(label("LabelDevClock"), FormatDateTimeParts(words[0], words[1], words[2], words[3], words[4], words[5]));
        break;
    // Here the weekday comes first, which moves the date parts one word up compared with the block
    // at 0x1040. Weekday 3 appends ", WED"; a value above 6 appends nothing.
    case 0x103F: {
        static const char* const days[] = {", SUN", ", MON", ", TUE", ", WED", ", THU", ", FRI", ", SAT"};
        SetValue(label("LabelDevClock"), FormatDateTimeParts(words[1], words[2], words[3], words[4], words[5], words[6])
                                             + (words[0] <= 6 ? QLatin1String(days[words[0]]) : QLatin1String("")));
        break;
    }
    case 0xFF00:
        SetValue(label("LabelProfibusAddr"), QString::number(words[0]));
        break;
    default:
        break;
    }
}

// Passes the sending step to SetDeviceClock as a callback, so the entered time is read when that
// callback runs and not at the click.
void TFrameQM_SystemStatus::ButtonCaliClockClick()
{
    const TFormDornixVIForm* form = Form();
    if (!form)
        return;
    SetDeviceClock(*this, [this, form] {
        const QString dateTime = EnteredClockWords();
        // This layout is six registers from 0x1040, 12 data bytes (0C). The other starts one
        // register earlier at 0x103F and has seven, 14 bytes (0E). The read queued behind each
        // write covers the same registers, and ShowBlock has a case for either start.
        if (form->OldFirmwareLayout || form->ModelIndex == 0) {
            Queue({QStringLiteral("01,10,10,40,00,06,0C") + dateTime, QStringLiteral("01,03,10,40,00,06")});
        } else {
            // The weekday first: 0 Sunday .. 6 Saturday.
            Queue({QStringLiteral("01,10,10,3F,00,07,0E") + WordToQueryBytes(ProgramWord(DatePickerCustomTime->date().dayOfWeek() % 7))
                       + dateTime,
                   QStringLiteral("01,03,10,3F,00,07")});
        }
    });
}

// Writes 1 to register 0x1011. No read is queued with it, so the shown run time changes when the
// next block at 0x102E arrives.
void TFrameQM_SystemStatus::ButtonClearRunTimeClick()
{
    if (ConfirmCommand(tr("Are you sure you want to reset Device Run-Time?")))
        Queue({QStringLiteral("01,10,10,11,00,01,02,00,01")});
}

// Writes the module's number, list index plus 1, to register 0x101C, the same command as on the
// pulse input page.
void TFrameQM_SystemStatus::ButtonResetDICountersClick()
{
    if (ConfirmCommand(tr("Are you sure you want to reset DI Counters of %1 module?").arg(ComboDIModule->currentText())))
        Queue({QStringLiteral("01,10,10,1C,00,01,02") + WordToQueryBytes(ProgramWord(ComboDIModule->currentIndex() + 1))});
}

// Writes 1 to register 0x101A after the user has confirmed.
void TFrameQM_SystemStatus::ButtonRestartNetModuleClick()
{
    if (ConfirmCommand(tr("Are you sure you want to restart ZRQ-Net module?")))
        Queue({QStringLiteral("01,10,10,1A,00,01,02,00,01")});
}
