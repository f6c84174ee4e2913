/*
 * Builds the status page from value panels, adds the reset buttons and hides panels by model
 * number. Resets whose request never changes come from the table below and are placed by index.
 * The trending reset has its own slot, because the word it writes depends on the pointer the meter
 * last reported through the form. That slot needs a reported pointer before it asks the user, and
 * again before it queues the write.
 */
#include "series/dornix_z/frmQZ_SystemStatus.h"

#include "foundation/glbMain.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <optional>

namespace {

// Each step adds one register word as two zero bytes. The leading comma lets the result be
// appended straight to a request's header.
QString Zeros(int words)
{
    QString data;
    for (int i = 0; i < words; ++i)
        data += QStringLiteral(",00,00");
    return data;
}

// In these requests 10 is the write function, followed by the start register, the word count and
// the byte count, all in hex. The argument of Zeros must match that count: 00,10 is 16 words and
// 20 is 32 bytes, hence Zeros(16). The constructor picks rows by index, so their order matters.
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
    // Adding the panel to this layout also makes it a child of alarmFlag, so hiding alarmFlag
    // hides both.
    static_cast<QGridLayout*>(alarmFlag->layout())->addWidget(otherFlags, 1, 0, 1, -1);
    auto place = [this](QFrame* panel, const ZCommandRow& row, int line) {
        static_cast<QGridLayout*>(panel->layout())->addWidget(AddCommand(panel, row), line, 2);
    };
    place(alarmFlag, kStatusCommands[0], 0);
    place(otherFlags, kStatusCommands[1], 0);
    place(otherFlags, kStatusCommands[2], 1);
    // Not a table row, as its request is put together at the click.
    QPushButton* trend = AddCommand(otherFlags, QStringLiteral("ButtonTimeRecStat"), tr("Reset Trending Log"));
    static_cast<QGridLayout*>(otherFlags->layout())->addWidget(trend, 2, 2);
    connect(trend, &QPushButton::clicked, this, &TFrameQZ_SystemStatus::ButtonTimeRecStatClick);
    place(runTime, kStatusCommands[3], 0);

    // Without a form the value 4 falls to the default case, which leaves the panels as built.
    switch (Form ? Form->ModelNumber : 4) {
    case 1:
        // The nested SOE, waveform and trending panels disappear along with these two.
        alarmFlag->hide();
        alarmPointer->hide();
        break;
    case 2:
        otherFlags->hide();
        otherPointers->hide();
        schedule->hide();
        // With the nested rows hidden, the fixed height holds the panel to what the alarm row
        // needs.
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

// For example 335 stays 335, while 336 and 65535 both give 0.
int TFrameQZ_SystemStatus::TrendingPointerValue(uint16_t reported) { return reported >= 336 ? 0 : reported; }

QString TFrameQZ_SystemStatus::PointerWaitedFor() { return tr("newest trending record number"); }

void TFrameQZ_SystemStatus::ButtonTimeRecStatClick()
{
    if (!Form)
        return;
    const QString caption = QStringLiteral("Confirm");
    // Word 3 of the block at 0x1078 is register 0x107B, the same one the trend page reads as its
    // ring pointer.
    const auto pointer = [this, &caption]() -> std::optional<uint16_t> {
        if (const auto words = Form->ReportedWordsFor(caption, PointersStart, PointersCount, PointerWaitedFor()))
            return (*words)[3];
        return std::nullopt;
    };
    // The pointer is tested first, so the question isn't asked while there is no value to write.
    if (!pointer() || !AskCommand(tr("Are you sure you want to reset the Trending Log flag?")))
        return;
    // Replies go on while the question is open: the newest report then decides, if any.
    if (const std::optional<uint16_t> reported = pointer())
        Queue(QStringLiteral("00,10,10,70,00,01,02") + WordToQueryBytes(ProgramWord(TrendingPointerValue(*reported))));
}
