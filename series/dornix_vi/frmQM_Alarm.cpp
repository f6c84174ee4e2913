/*
 * Shows the alarm log as a table of sixteen rows, with a panel for the new-alarm flag, the newest
 * record's number and two buttons. ShowBlock sorts incoming register blocks by start address: two
 * carry eight records each and go to FillAlarmList, the third feeds the two labels. Resetting the
 * log queues a write and then a read of that third block. The owning form supplies the firmware
 * version and the number formats.
 */
#include "series/dornix_vi/frmQM_Alarm.h"

#include "foundation/glbMain.h"
#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Column 0 holds the record number, so this is the fifth entry of the texts built in
// FillAlarmList.
constexpr int kStatusColumn = 5;

}  // namespace

TFrameQM_Alarm::TFrameQM_Alarm(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    // FillAlarmList addresses rows 0 to 15 directly and relies on these sixteen being there.
    QStringList captions;
    for (int r = 1; r <= 16; ++r)
        captions << QString::number(r);
    ListViewAlarm = AddReportList(this, QStringLiteral("ListViewAlarm"),
                                  {"No.", "Time Stamp", "ms", "Alarm Channel", "Value", "Status", "Limit ID"},
                                  {36, 126, 40, 114, 102, 64, 64}, captions);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelButtons"));
    auto* grid = new QGridLayout(panel);
    LabelNewAlarm = new TValueLabel(panel);
    LabelNewAlarm->setObjectName(QStringLiteral("LabelNewAlarm"));
    LabelAlarmPointer = new TValueLabel(panel);
    LabelAlarmPointer->setObjectName(QStringLiteral("LabelAlarmPointer"));
    SetTextColor(LabelAlarmPointer, ValueColor());
    ButtonClearAlarmFlag = new QPushButton(tr("Reset Alarm Log"), panel);
    ButtonClearAlarmFlag->setObjectName(QStringLiteral("ButtonClearAlarmFlag"));
    ButtonSave = new QPushButton(tr("Save"), panel);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonSave->setToolTip(tr("Save to File"));
    grid->addWidget(new QLabel(tr("New Alarm Record?"), panel), 0, 0);
    grid->addWidget(LabelNewAlarm, 0, 1);
    grid->addWidget(new QLabel(tr("Newest Alarm Record No."), panel), 1, 0);
    grid->addWidget(LabelAlarmPointer, 1, 1);
    grid->addWidget(ButtonClearAlarmFlag, 0, 2);
    grid->addWidget(ButtonSave, 1, 2);
    grid->setColumnStretch(3, 1);
    Content->insertWidget(Content->count() - 2, panel);
    LimitToReferenceWidth(ListViewAlarm);
    LimitToReferenceWidth(panel);
    connect(ButtonClearAlarmFlag, &QPushButton::clicked, this, &TFrameQM_Alarm::ButtonClearAlarmFlagClick);
    connect(ButtonSave, &QPushButton::clicked, this, &TFrameQM_Alarm::ButtonSaveClick);
}

void TFrameQM_Alarm::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    // Eight records of 10 words are 80 (0x50) registers, so the second half of the log starts at
    // 0x42A9 + 0x50 = 0x42F9 and fills rows 8 to 15.
    if (start == 0x42A9) {
        FillAlarmList(words, 0);
    } else if (start == 0x42F9) {
        FillAlarmList(words, 8);
    } else if (start == 0x102E && Form()) {
        const bool newAlarm = words[0] & 1;
        SetValue(LabelNewAlarm, newAlarm ? tr("Yes") : tr("No"));
        SetTextColor(LabelNewAlarm, newAlarm ? StateOnColor() : ValueColor());
        // Older firmware counts the newest record from 1 to 16 and reports the 16th as 0.
        const bool wrapped = words[4] == 0 && Form()->FirmwareBelow("3.01");
        // words[4] is register 0x1032, so the block has to hold at least five words.
        SetValue(LabelAlarmPointer, QString::number(wrapped ? 16 : words[4]));
    }
}

QString TFrameQM_Alarm::AlarmChannel(int code, const TFormDornixVIForm& form)
{
    const DornixVIParameterCode* parameter = DornixVICatalogue::ParameterCode(code);
    // A parameter that came with a later firmware than the meter's gives the same empty text as an
    // unknown code.
    if (!parameter || (*parameter->fromFirmware && form.FirmwareBelow(parameter->fromFirmware)))
        return {};
    return tr(parameter->name);
}

void TFrameQM_Alarm::FillAlarmList(const QList<uint16_t>& words, int firstRow)
{
    const TFormDornixVIForm* form = Form();
    if (!form)
        return;
    // Incomplete records are left out: 75 words would fill seven rows, since the eighth needs word
    // 79.
    for (int i = 0; i < 8 && 10 * i + 9 < words.size(); ++i) {
        const QList<uint16_t> w = words.mid(10 * i, 10);
        // The low bits of word 0 hold the state and its high byte the limit: 0x0503 reads as "AND
        // Out" with limit ID 5.
        QString status = (w[0] & 1) ? tr("Out") : tr("In");
        if (w[0] & 2)
            status.prepend(tr("AND "));
        const QStringList texts = {
            FormatDateTimeParts(w[3], w[4], w[5], w[6], w[7], w[8]),
            QString::number(w[9]),
            AlarmChannel(w[1], *form),
            form->Format().FormatParameterWithUnit(w[1], w[2]),
            status,
            QString::number(w[0] >> 8),
        };
        QTreeWidgetItem* item = ListViewAlarm->topLevelItem(firstRow + i);
        for (int c = 0; c < texts.size(); ++c) {
            SetCellText(item, c + 1, texts[c]);
            item->setForeground(c + 1, c + 1 != kStatusColumn                        ? ValueColor()
                                       : texts[c].contains(QLatin1String("Out")) ? StateOnColor()
                                                                                  : StateOffColor());
        }
    }
}

// The older command writes zero to 16 registers from 0x101E on (0x20 = 32 data bytes); the newer
// one writes 0x000A to the single register 0x1021.
void TFrameQM_Alarm::ButtonClearAlarmFlagClick()
{
    if (!Form() || !ConfirmCommand(tr("Are you sure you want to reset all Alarm Log flags?")))
        return;
    // Older firmware keeps one flag register per record; newer ones take a reset command.
    if (Form()->FirmwareBelow("3.01"))
        Queue({QStringLiteral("01,10,10,1E,00,10,20") + QStringLiteral(",00").repeated(32)});
    else
        Queue({QStringLiteral("01,10,10,21,00,01,02,00,0A")});
    // Reads ten registers from 0x102E, the block ShowBlock turns into the two labels. It is queued
    // after the write so that it reports the state following the reset.
    Queue({QStringLiteral("01,03,10,2E,00,0A")});
}

void TFrameQM_Alarm::ButtonSaveClick() { SaveList(*ListViewAlarm); }
