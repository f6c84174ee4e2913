#include "series/dornix_vi/frmQMG_DataLog.h"

#include "app/UserPrompt.h"
#include "app/glbMain.h"
#include "device/ListExport.h"
#include "device/StringGrid.h"
#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

using F = TFormDornixVIForm;

const QString kNormal = QStringLiteral("Normal");
const QString kSettingError = QStringLiteral("Setting Error");
constexpr int kSettingErrorBits[3] = {0xC1, 0xC2, 0xC4};

QString Stamp(const QList<uint16_t>& w, int first)
{
    return DornixVIParse::FormatRegisterTimestamp(w.value(first), w.value(first + 1), w.value(first + 2));
}

}  // namespace

TFrameQMG_DataLog::TFrameQMG_DataLog(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    auto* panel6 = new QWidget(this);
    panel6->setObjectName(QStringLiteral("Panel6"));
    BuildLogBoxes(panel6);
    LimitToReferenceWidth(panel6);

    auto* panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    BuildReadRow(panel2, false);
    SetEditable(EditStartRecord, false);
    LimitToReferenceWidth(panel2);

    auto* panelGrid = new QWidget(this);
    panelGrid->setObjectName(QStringLiteral("PanelGrid"));
    BuildGrid(panelGrid);
    LimitToReferenceWidth(panelGrid);

    Content->insertWidget(0, panel6);
    Content->insertWidget(1, panel2);
    Content->insertWidget(2, panelGrid, 1);

    connect(ButtonReadAll, &QPushButton::clicked, this, &TFrameQMG_DataLog::ButtonReadAllClick);
    connect(ButtonStopReading, &QPushButton::clicked, this, [this] { ButtonStopReadingClick(true); });
    connect(ButtonSave, &QPushButton::clicked, this, &TFrameQMG_DataLog::ButtonSaveClick);
    connect(ComboDataCount, &QComboBox::activated, this, &TFrameQMG_DataLog::ComboDataCountChange);

    if (F* form = Form()) {
        form->DataLogHeadersRead = false;
        form->DataLogInfoPending.fill(false);
        form->DataLogReadStarted.fill(false);
        form->DataLogReaderStopped.fill(true);
        form->DataLogRequestedFirst.fill(-1);
    }
}

// --- reading ----------------------------------------------------------------------------------------

void TFrameQMG_DataLog::SetRecordWindow(int kind)
{
    if (F* form = Form())
        form->SetDataLogRecordWindow(kind, kind == NewestFifty ? 1 : ParseIntLoose(EditStartRecord->text()));
}

void TFrameQMG_DataLog::ButtonReadAllClick()
{
    F* form = Form();
    if (!form)
        return;
    const int log = ComboDataLog->currentIndex();
    if (!BeginRead(Prompt(), true))
        return;

    if (!form->StartDataLogRead(log, int(NumberOrZero(LabelRecordSize[log]->text())))) {
        ButtonStopReadingClick(false);
        return;
    }
    try {
        SetRecordWindow(ComboDataCount->currentIndex());
    } catch (const ConversionError& error) {
        // A start record that is no number: said so, and the page is ready again.
        Prompt().error(error.message());
        ButtonStopReadingClick(false);
        return;
    }
    StartGrid(*form->ReadRegisterList, int(form->ReadUsedRecords), tr("Time Stamp"));
    form->RequestDataLogWindow(log, 0);
}

void TFrameQMG_DataLog::ButtonStopReadingClick(bool asked)
{
    if (asked && !ConfirmStop(Prompt()))
        return;
    if (F* form = Form())
        form->DataLogReaderStopped.fill(true);
    ShowReadingDone();
}

void TFrameQMG_DataLog::ButtonSaveClick()
{
    QString selectedFilter = ListSaveFilter().section(QStringLiteral(";;"), 0, 0);
    const auto fileName =
        Prompt().saveFile(tr("Save As"), LabelDescription->text(), ListSaveFilter(), &selectedFilter, QStringLiteral("xlsx"));
    if (!fileName || fileName->isEmpty())
        return;
    F::SaveGridToFile(*StringGridDataLog, *fileName, selectedFilter);
}

void TFrameQMG_DataLog::ComboDataCountChange()
{
    SetEditable(EditStartRecord, ComboDataCount->currentIndex() != NewestFifty);

    const F* form = Form();
    const int log = ComboDataLog->currentIndex();
    const qint64 interval =
        form ? NumberOrZero(form->Settings.Text(QStringLiteral("Log%1_Interval").arg(log + 1))) : 0;
    ShowStartChoice(log, interval, &RoundHalfAway);
}

// --- replies ----------------------------------------------------------------------------------------

void TFrameQMG_DataLog::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start == 0x6000)
        ShowWindow(words);
    else if (start == 0x6100 || start == 0x6200 || start == 0x6300)
        ShowInformation((start - 0x6100) / 0x100, words);
}

void TFrameQMG_DataLog::ShowWindow(const QList<uint16_t>& w)
{
    F* form = Form();
    if (!form)
        return;
    const int status = w[1] & 0xFF;
    for (int log = 0; log < 3; ++log)
        form->DataLogWindowRecords[log] = w[1] >> 8;
    if (ShowWindowState(status))
        return;
    bool settingError = false;
    for (int log = 0; log < 3; ++log)
        settingError = settingError || (status & kSettingErrorBits[log]) == kSettingErrorBits[log];
    if (settingError) {
        for (int log = 0; log < 3; ++log)
            LabelWindowStatus[log]->setText((status & kSettingErrorBits[log]) == kSettingErrorBits[log] ? kSettingError : kNormal);
        SetChoicesEnabled(true);
        return;
    }
    for (QLabel* label : LabelWindowStatus)
        label->setText(kNormal);
    if (form->DataLogHeadersRead)
        ButtonReadAll->setEnabled(true);
    for (int log = 0; log < 3; ++log)
        form->DataLogWindowFirst[log] = DWord(w, 2);
    if (w.size() != 124)
        return;
    // A window of no known log selects nothing.
    const int log = w[0] >> 8;
    if (log > 2)
        return;
    if (form->DataLogWindowFirst[log] == form->DataLogRequestedFirst[log]) {
        form->PageQueue << F::ReadRequest(uint16_t(0x6100 + 0x100 * log), 12);
        form->DataLogInfoPending[log] = true;
    }
    DecodeWindow(log, w);
}

void TFrameQMG_DataLog::DecodeWindow(int log, const QList<uint16_t>& w)
{
    F* form = Form();
    form->WindowRecordCount = form->DataLogWindowRecords[log];
    form->WindowFirstRecord = form->DataLogWindowFirst[log];
    form->ReadRegisterList = &form->DataLogRegisterLists[log];
    const QStringList& list = *form->ReadRegisterList;
    const int entries = std::min<int>(int(list.size()), 114);
    TStringGrid* grid = StringGridDataLog;
    int offset = 0;
    int lastRow = -1;
    for (qint64 k = 0; k < form->WindowRecordCount; ++k) {
        const int at = int(4 + 5 * k + offset);
        // A record that would run past the reply (a list the meter does not log) ends the window.
        if (at + 5 > w.size())
            break;
        const qint64 row = k + form->WindowFirstRecord - form->ReadStartRecord + 1;
        const bool inGrid = row >= 1 && row < grid->RowCount();
        if (inGrid) {
            grid->SetCell(0, int(row), QString::number(DWord(w, at)));
            grid->SetCell(1, int(row), Stamp(w, at + 2));
            lastRow = int(row);
        }
        for (int i = 0; i < entries; ++i) {
            const uint16_t reg = uint16_t(list[i].section(u':', 0, 0).trimmed().toUInt(nullptr, 16));
            if (list[i].section(QStringLiteral(": "), 1) != DornixVICatalogue::DataLogRegisterName(reg))
                continue;
            if (inGrid)
                grid->SetCell(i + 2, int(row), form->FormatDataLogValue(reg, w, int(9 + 5 * k + offset)));
            offset += DornixVICatalogue::DataLogRegisterSize(reg);
        }
        offset += 1;
    }
    if (form->WindowRecordCount < 1 || lastRow < 1)
        return;
    ShowWindowRange(lastRow);
    const qint64 total = std::max<qint64>(form->ReadLastRecord + 1 - form->ReadStartRecord, 1);
    const qint64 done = form->WindowFirstRecord + form->WindowRecordCount - form->ReadStartRecord;
    ShowProgress(total, done, form->WindowRecordCount, form->DataLogWindowMs(), &RoundHalfAway);
}

void TFrameQMG_DataLog::ShowInformation(int log, const QList<uint16_t>& w)
{
    F* form = Form();
    if (!form)
        return;
    form->DataLogMaxRecords[log] = DWord(w, 0);
    form->DataLogUsedRecords[log] = qint32(DWord(w, 2));
    form->DataLogDataBytes[log] = w[4] - 12;
    ShowLogInformation(log, w, &DornixVIParse::FormatRegisterTimestamp);
    if (!form->DataLogInfoPending[log])
        return;
    form->DataLogInfoPending[log] = false;
    if (form->ReadLastRecord >= form->DataLogWindowFirst[log] + form->DataLogWindowRecords[log]) {
        form->ContinueDataLogReading(log, form->DataLogWindowIndex[log]);
        return;
    }
    ShowReadingDone();
}
