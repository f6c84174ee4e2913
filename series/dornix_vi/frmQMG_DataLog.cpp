#include "series/dornix_vi/frmQMG_DataLog.h"

#include "app/UserPrompt.h"
#include "app/glbMain.h"
#include "device/ListExport.h"
#include "device/PageTextSize.h"
#include "device/StringGrid.h"
#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using F = TFormDornixVIForm;

enum CountItem { NewestFifty, Thousand, SixtyFourThousand, ThousandFromTime, SixtyFourThousandFromTime };

const QDateTime kEarliestStart(QDate(2000, 1, 1), QTime(0, 0));
const QString kNormal = QStringLiteral("Normal");
const QString kSettingError = QStringLiteral("Setting Error");
const QString kErasing = QStringLiteral("Memory is being erased");
constexpr int kSettingErrorBits[3] = {0xC1, 0xC2, 0xC4};

qint64 NumberOrZero(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

qint64 DWord(const QList<uint16_t>& w, int first) { return (qint64(w.value(first)) << 16) | w.value(first + 1); }

QString Stamp(const QList<uint16_t>& w, int first)
{
    return DornixVIParse::FormatRegisterTimestamp(w.value(first), w.value(first + 1), w.value(first + 2));
}

// The state of the log in words of the window status; empty for a normal window.
QString StatusText(int status)
{
    switch (status) {
    case 0xFF: return QStringLiteral("Fault");
    case 0xAA: return kErasing;
    case 0xBB: return QStringLiteral("Memory is ready");
    default: return {};
    }
}

}  // namespace

TFrameQMG_DataLog::TFrameQMG_DataLog(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    auto* panel6 = new QWidget(this);
    panel6->setObjectName(QStringLiteral("Panel6"));
    auto* logs = new QHBoxLayout(panel6);
    const char* const captions[] = {"Max Records", "Used Records", "Record Size", "Window Status",
                                    "First Record Time Stamp", "Last Record Time Stamp"};
    for (int log = 0; log < 3; ++log) {
        const QString n = QString::number(log + 1);
        DataLog[log] = new QGroupBox(tr("Data Log %1").arg(log + 1), panel6);
        DataLog[log]->setObjectName(QStringLiteral("DataLog") + n);
        auto* grid = new QGridLayout(DataLog[log]);
        std::array<QLabel**, 6> values = {&LabelMaxRecords[log], &LabelUsedRecord[log], &LabelRecordSize[log],
                                          &LabelWindowStatus[log], &LabelFirstRecord[log], &LabelLastRecord[log]};
        const char* const names[] = {"LabelMaxRecords", "LabelUsedRecord", "LabelRecordSize", "LabelWindowStatus",
                                     "LabelFirstRecord", "LabelLastRecord"};
        for (int row = 0; row < 6; ++row) {
            grid->addWidget(new QLabel(tr(captions[row]), DataLog[log]), 2 * row, 0);
            auto* value = new QLabel(DataLog[log]);
            value->setObjectName(QLatin1String(names[row]) + n);
            SetTextColor(value, ValueColor());
            grid->addWidget(value, 2 * row + 1, 0);
            *values[row] = value;
        }
        logs->addWidget(DataLog[log]);
    }
    LimitToReferenceWidth(panel6);

    auto* panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto* read = new QGridLayout(panel2);
    ComboDataLog = new QComboBox(panel2);
    ComboDataLog->setObjectName(QStringLiteral("ComboDataLog"));
    ComboDataLog->addItems({tr("Data Log 1 "), tr("Data Log 2 "), tr("Data Log 3 ")});
    ComboDataCount = new QComboBox(panel2);
    ComboDataCount->setObjectName(QStringLiteral("ComboDataCount"));
    ComboDataCount->addItems({tr("Read newest 50 records"), tr("Read 1000 records"), tr("Read 64000 records"),
                              tr("Read 1000 records (Select Time)"), tr("Read 64000 records (Select Time)")});
    Label31 = new QLabel(tr("Start Record Num"), panel2);
    Label31->setObjectName(QStringLiteral("Label31"));
    EditStartRecord = new QLineEdit(QStringLiteral("1"), panel2);
    EditStartRecord->setObjectName(QStringLiteral("EditStartRecord"));
    EditStartRecord->setToolTip(tr("Range: 1~Used"));
    SetEditable(EditStartRecord, false);
    Label10 = new QLabel(tr("Start"), panel2);
    Label10->setObjectName(QStringLiteral("Label10"));
    DatePickerStartTime = new QDateEdit(QDate(2000, 1, 1), panel2);
    DatePickerStartTime->setObjectName(QStringLiteral("DatePickerStartTime"));
    DatePickerStartTime->setCalendarPopup(true);
    TimePickerStartTime = new QTimeEdit(QTime(0, 0), panel2);
    TimePickerStartTime->setObjectName(QStringLiteral("TimePickerStartTime"));
    TimePickerStartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    for (QWidget* w : std::initializer_list<QWidget*>{Label10, DatePickerStartTime, TimePickerStartTime})
        w->hide();
    ButtonReadAll = new QPushButton(tr("Read"), panel2);
    ButtonReadAll->setObjectName(QStringLiteral("ButtonReadAll"));
    ButtonReadAll->setEnabled(false);
    ButtonStopReading = new QPushButton(tr("Stop"), panel2);
    ButtonStopReading->setObjectName(QStringLiteral("ButtonStopReading"));
    ButtonStopReading->setEnabled(false);
    ButtonSave = new QPushButton(tr("Save to File"), panel2);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ProgressRead = new QProgressBar(panel2);
    ProgressRead->setObjectName(QStringLiteral("ProgressRead"));
    ProgressRead->setRange(0, 100);
    LabelRemainingTime = new QLabel(panel2);
    LabelRemainingTime->setObjectName(QStringLiteral("LabelRemainingTime"));
    LabelDescription = new QLabel(panel2);
    LabelDescription->setObjectName(QStringLiteral("LabelDescription"));
    SetReadingShown(false);
    read->addWidget(ComboDataLog, 0, 0);
    read->addWidget(ComboDataCount, 0, 1);
    read->addWidget(Label31, 0, 2);
    read->addWidget(EditStartRecord, 0, 3);
    read->addWidget(Label10, 0, 4);
    read->addWidget(DatePickerStartTime, 0, 5);
    read->addWidget(TimePickerStartTime, 0, 6);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonReadAll, ButtonStopReading, ButtonSave, ProgressRead,
                                                      LabelRemainingTime, LabelDescription})
        buttons->addWidget(w);
    buttons->addStretch(1);
    read->addLayout(buttons, 1, 0, 1, 7);
    LimitToReferenceWidth(panel2);

    auto* panelGrid = new QWidget(this);
    panelGrid->setObjectName(QStringLiteral("PanelGrid"));
    auto* gridLayout = new QVBoxLayout(panelGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    StringGridDataLog = new TStringGrid(panelGrid);
    StringGridDataLog->setObjectName(QStringLiteral("StringGridDataLog"));
    StringGridDataLog->SetFontColor(ValueColor());
    // The cells grow with the text size.
    const int growth = std::max(PageTextSize(), 8) - 8;
    StringGridDataLog->SetDefaultColWidth(50 + 6 * growth);
    StringGridDataLog->SetDefaultRowHeight(18 + growth);
    StringGridDataLog->SetColCount(18);
    StringGridDataLog->SetRowCount(101);
    gridLayout->addWidget(StringGridDataLog);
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

void TFrameQMG_DataLog::SetChoicesEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonReadAll, ComboDataLog, ComboDataCount})
        w->setEnabled(enabled);
}

void TFrameQMG_DataLog::SetReadingShown(bool shown)
{
    ProgressRead->setVisible(shown);
    LabelRemainingTime->setVisible(shown);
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
    if (LabelWindowStatus[2]->text() == kErasing) {
        Prompt().info(tr("Memory is being erased, please wait and try later."));
        return;
    }
    if (LabelWindowStatus[log]->text() == kSettingError) {
        Prompt().info(tr("The value of Record Size is wrong. Please set Data Log %1 Settings again.").arg(log + 1));
        return;
    }
    if (!Prompt().confirm(tr("Are you sure you want to read the data log?")))
        return;
    // A chosen start time becomes a start record number.
    if (ComboDataCount->currentIndex() >= ThousandFromTime) {
        ComboDataCount->setCurrentIndex(ComboDataCount->currentIndex() == ThousandFromTime ? Thousand : SixtyFourThousand);
        ComboDataCountChange();
    }
    LabelDescription->setText(ComboDataLog->currentText());
    ProgressRead->setValue(0);
    LabelRemainingTime->clear();
    ButtonStopReading->setEnabled(true);
    SetChoicesEnabled(false);
    EditStartRecord->setEnabled(false);
    StringGridDataLog->ClearCells();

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
    TStringGrid* grid = StringGridDataLog;
    const QStringList& list = *form->ReadRegisterList;
    grid->SetColCount(int(list.size()) + 2);
    grid->SetRowCount(int(form->ReadUsedRecords) + 1);
    const int width = grid->DefaultColWidth();
    grid->SetColWidth(1, width * 5 / 2);
    grid->SetCell(0, 0, tr("No."));
    grid->SetCell(1, 0, tr("Time Stamp"));
    for (int i = 0; i < list.size(); ++i) {
        grid->SetColWidth(i + 2, width * 3 / 2);
        grid->SetCell(i + 2, 0, list[i].section(QStringLiteral(": "), 1));
    }
    SetReadingShown(true);
    form->RequestDataLogWindow(log, 0);
}

void TFrameQMG_DataLog::ButtonStopReadingClick(bool asked)
{
    if (asked && !Prompt().confirm(tr("Are you sure you want to stop reading the data log?")))
        return;
    if (F* form = Form())
        form->DataLogReaderStopped.fill(true);
    ButtonStopReading->setEnabled(false);
    SetChoicesEnabled(true);
    EditStartRecord->setEnabled(true);
    SetReadingShown(false);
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
    const int item = ComboDataCount->currentIndex();
    SetEditable(EditStartRecord, item != NewestFifty);

    const F* form = Form();
    const int log = ComboDataLog->currentIndex();
    const qint64 interval =
        form ? NumberOrZero(form->Settings.Text(QStringLiteral("Log%1_Interval").arg(log + 1))) : 0;
    const QDateTime first = ParseDateTimeText(LabelFirstRecord[log]->text());
    const bool timeShown = !DatePickerStartTime->isHidden();
    if (item <= SixtyFourThousand && timeShown) {
        Label31->show();
        EditStartRecord->show();
        Label10->hide();
        DatePickerStartTime->hide();
        TimePickerStartTime->hide();
        qint64 start = 1;
        if (interval != 0) {
            const QDateTime picked(DatePickerStartTime->date(), TimePickerStartTime->time());
            const qint64 b = std::llround(first.secsTo(picked) / 60.0) / interval;
            start = b < 0 ? 1 : b + 1;
        }
        EditStartRecord->setText(QString::number(start));
    } else if (item >= ThousandFromTime && !timeShown) {
        Label31->hide();
        EditStartRecord->hide();
        Label10->show();
        DatePickerStartTime->show();
        TimePickerStartTime->show();
        const qint64 b = std::max<qint64>(NumberOrZero(EditStartRecord->text()) - 1, 0);
        QDateTime start = first.addSecs(b * interval * 60);
        if (start < kEarliestStart)
            start = kEarliestStart;
        DatePickerStartTime->setDate(start.date());
        TimePickerStartTime->setTime(start.time());
    }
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
    if (const QString text = StatusText(status); !text.isEmpty()) {
        for (QLabel* label : LabelWindowStatus)
            label->setText(text);
        SetChoicesEnabled(true);
        return;
    }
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
    LabelDescription->setText(ComboDataLog->currentText() + QStringLiteral(" (") + grid->Cell(0, 1) + u'~'
                              + grid->Cell(0, lastRow) + u')');
    ShowProgress();
}

void TFrameQMG_DataLog::ShowProgress()
{
    const F* form = Form();
    const qint64 total = std::max<qint64>(form->ReadLastRecord + 1 - form->ReadStartRecord, 1);
    const qint64 done = form->WindowFirstRecord + form->WindowRecordCount - form->ReadStartRecord;
    ProgressRead->setValue(int(std::clamp<qint64>(std::llround(double(done) / double(total) * 100), 0, 100)));
    const double windows = double(total - done) / double(std::max<qint64>(form->WindowRecordCount, 1));
    const qint64 s = std::max<qint64>(std::llround(windows * form->DataLogWindowMs() / 1000.0), 0);
    LabelRemainingTime->setText(tr("Remaining") + QString::asprintf(" %.2lld:%.2lld:%.2lld", s / 3600, (s / 60) % 60, s % 60));
}

void TFrameQMG_DataLog::ShowInformation(int log, const QList<uint16_t>& w)
{
    F* form = Form();
    if (!form)
        return;
    form->DataLogMaxRecords[log] = DWord(w, 0);
    LabelMaxRecords[log]->setText(QString::number(form->DataLogMaxRecords[log]));
    form->DataLogUsedRecords[log] = qint32(DWord(w, 2));
    LabelUsedRecord[log]->setText(QString::number(DWord(w, 2)));
    LabelRecordSize[log]->setText(QString::number(w[4]));
    form->DataLogDataBytes[log] = w[4] - 12;
    LabelFirstRecord[log]->setText(Stamp(w, 6));
    LabelLastRecord[log]->setText(Stamp(w, 9));
    if (!form->DataLogInfoPending[log])
        return;
    form->DataLogInfoPending[log] = false;
    if (form->ReadLastRecord >= form->DataLogWindowFirst[log] + form->DataLogWindowRecords[log]) {
        form->ContinueDataLogReading(log, form->DataLogWindowIndex[log]);
        return;
    }
    ButtonStopReading->setEnabled(false);
    SetChoicesEnabled(true);
    EditStartRecord->setEnabled(true);
    SetReadingShown(false);
}
