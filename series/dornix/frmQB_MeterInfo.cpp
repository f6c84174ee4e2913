/*
 * Shows the version, type, temperature, default frequency and clock of the meter, and sets its
 * clock. The values come in three blocks that KeepsBlock and ShowKeptBlock recognize by start and
 * size, each updating only its own labels. Setting the clock queues a write that starts at 0x032A,
 * the address from which the clock block is shown.
 */
#include "series/dornix/frmQB_MeterInfo.h"

#include "foundation/glbMain.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace {

// These rows only create labels. Their formatter is null because ShowKeptBlock composes the texts
// itself and finds each label by the name given here.
const QList<DornixValueRow> kMeterInfoRows = {
    {"LabelSoftVersion", "Software Version", 0, 0, nullptr}, {"LabelDevName", "Device Type", 0, 0, nullptr},
    {"LabelSysFreq", "Default Frequency", 0, 0, nullptr},    {"LabelDevTemp", "Device Temperature", 0, 0, nullptr},
    {"LabelDevClock", "Device Clock", 0, 0, nullptr},
};


}  // namespace

TFrameQB_MeterInfo::TFrameQB_MeterInfo(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    AddValuePanel(QStringLiteral("PanelInfo"), QString(), kMeterInfoRows, 1);
    auto* clock = new QFrame(this);
    clock->setObjectName(QStringLiteral("PanelClock"));
    clock->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(clock);
    // Creates the radio buttons and pickers that the grid places below, so it has to run first.
    BuildClockChoice(clock, {.startNow = true, .calendarPopup = true, .dateFormat = {}});
    ButtonCaliClock = AddCommand(clock, QStringLiteral("ButtonCaliClock"), tr("Set Device Clock"));
    grid->addWidget(RadioButtonPCTime, 0, 0, 1, 3);
    grid->addWidget(RadioButtonCustomTime, 1, 0);
    grid->addWidget(DatePickerCustomTime, 1, 1);
    grid->addWidget(TimePickerCustomTime, 1, 2);
    grid->addWidget(ButtonCaliClock, 2, 0, 1, 3, Qt::AlignLeft);
    Content->insertWidget(1, clock);
    connect(ButtonCaliClock, &QPushButton::clicked, this, &TFrameQB_MeterInfo::ButtonCaliClockClick);
}

// Characters 4 and 5 of the identity pick the model and character 7 the current rating. With
// "1234AB01" the code is "AB" and the last character "1", which gives "AB01 (Dornix 5A)".
QString TFrameQB_MeterInfo::DeviceTypeText(const QString& identity)
{
    static const QHash<QString, QString> names = {{QStringLiteral("AA"), QStringLiteral("Dornix+")},
                                                  {QStringLiteral("AB"), QStringLiteral("Dornix")},
                                                  {QStringLiteral("AC"), QStringLiteral("Dornix+-H")},
                                                  {QStringLiteral("AD"), QStringLiteral("Dornix-H")}};
    QString name = names.value(identity.mid(4, 2));
    // An unlisted code gets no current rating, but its four characters are still shown in front of
    // the name.
    if (name.isEmpty()) {
        name = tr("Unknown");
    } else {
        // The size test prevents reading past the end of a short identity; the null character then
        // matches neither rating.
        const QChar ct = identity.size() >= 8 ? identity[7] : QChar();
        if (ct == QLatin1Char('1'))
            name += QStringLiteral(" 5A");
        else if (ct == QLatin1Char('2'))
            name += QStringLiteral(" 1A");
    }
    return TFormDeviceLogic::PrintableText(identity.mid(4, 4)) + QStringLiteral(" (") + name + QStringLiteral(")");
}

bool TFrameQB_MeterInfo::KeepsBlock(uint16_t start, qsizetype count) const
{
    // Has to name the same blocks as the branches of ShowKeptBlock.
    return DornixBlocks::Identity.Is(start, count) || DornixBlocks::Frequency.Is(start, count)
           || (start == 0x032A && count == 6);
}

void TFrameQB_MeterInfo::ShowKeptBlock(uint16_t start, const QList<uint16_t>& values)
{
    if (DornixBlocks::Identity.Is(start, values.size())) {
        QString identity;
        // Each of the first eight words carries one character in its low byte. Characters 0 to 3
        // are the version and 4 to 7 the type, while word 8 is the temperature, so the block has
        // to hold at least nine words.
        for (int i = 0; i < 8; ++i)
            identity += QChar(char16_t(values[i] & 0xFF));
        SetValue(Value(QStringLiteral("LabelSoftVersion")), TFormDeviceLogic::PrintableText(identity.left(4)));
        SetValue(Value(QStringLiteral("LabelDevName")), DeviceTypeText(identity));
        SetValue(Value(QStringLiteral("LabelDevTemp")),
                 DornixFormat::FormatTemperature(values[8]));
    } else if (DornixBlocks::Frequency.Is(start, values.size())) {
        // Only the value 1 gives 60 Hz; everything else is shown as 50 Hz.
        SetValue(Value(QStringLiteral("LabelSysFreq")), values[0] == 1 ? QStringLiteral("60 Hz")
                                                                         : QStringLiteral("50 Hz"));
    } else if (start == 0x032A && values.size() == 6) {
        SetValue(Value(QStringLiteral("LabelDevClock")),
                 FormatDateTimeParts(values[0], values[1], values[2], values[3], values[4], values[5]));
    }
}

void TFrameQB_MeterInfo::ButtonCaliClockClick()
{
    // 03,2A and 00,06 are the start and size of the clock block, and 0C is its 12 bytes, so
    // EnteredClockWords has to supply exactly six words. The request is passed as an action,
    // leaving SetDeviceClock to run it.
    SetDeviceClock(*this, [this] { Queue(QStringLiteral("01,10,03,2A,00,06,0C") + EnteredClockWords()); },
                   QStringLiteral("Prompt"), UserPrompt::Icon::Question);
}
