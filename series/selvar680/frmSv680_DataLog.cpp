#include "series/selvar680/frmSv680_DataLog.h"

#include "app/UserPrompt.h"
#include "app/frmPModbus.h"
#include "app/glbMain.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "device/ListExport.h"
#include "device/PageTextSize.h"
#include "device/StringGrid.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"
#include "series/selvar680/frmSv680_SettingsPage.h"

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

using F = TFormSelvar680Form;

enum CountItem { NewestFifty, Thousand, SixtyFourThousand, ThousandFromTime, SixtyFourThousandFromTime };

const QDateTime kEarliestStart(QDate(2000, 1, 1), QTime(0, 0));
const QString kErasing = QStringLiteral("Memory is being erased");
constexpr int kWindowBytes = 240;
constexpr int kMaxValueColumns = 114;

qint64 NumberOrZero(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

qint64 DWord(const QList<uint16_t>& w, int first) { return (qint64(w.value(first)) << 16) | w.value(first + 1); }

QString Stamp(const QList<uint16_t>& w, int first)
{
    return F::FormatRegisterTimestamp(w.value(first), w.value(first + 1), w.value(first + 2));
}

// Halves to the even neighbour, as every rounding of the page.
qint64 RoundEven(double value) { return qint64(std::nearbyint(value)); }

// The state of the logs in words of a window status; empty for a normal window.
QString StatusText(int status)
{
    switch (status) {
    case 0xFF: return QStringLiteral("Fault");
    case 0xAA: return kErasing;
    case 0xBB: return QStringLiteral("Memory is ready");
    default: return {};
    }
}

// The writers of the grid in the order of the save dialog's filters; the Excel writer also takes
// the old workbook extension.
struct GridFormat {
    const char* extension;
    bool (F::*write)(const TStringGrid&, const QString&) const;
};
const GridFormat kGridFormats[] = {{".txt", &F::SaveGridAsText}, {".csv", &F::SaveGridAsCsv}, {".xlsx", &F::SaveGridAsExcel}};

}  // namespace

TFrameSv680_DataLog::TFrameSv680_DataLog(TFormSelvar680* owner)
    : TFrameSv680_Page(owner)
{
    QWidget* panel6 = AddPanel(QStringLiteral("Panel6"));
    auto* logs = new QHBoxLayout(panel6);
    const char* const captions[] = {"Max Records", "Used Records", "Record Size", "Window Status",
                                    "First Record Time Stamp", "Last Record Time Stamp"};
    const char* const names[] = {"LabelMaxRecords", "LabelUsedRecord", "LabelRecordSize", "LabelWindowStatus",
                                 "LabelFirstRecord", "LabelLastRecord"};
    for (int log = 0; log < 3; ++log) {
        const QString n = QString::number(log + 1);
        DataLog[log] = new QGroupBox(tr("Data Log %1").arg(log + 1), panel6);
        DataLog[log]->setObjectName(QStringLiteral("DataLog") + n);
        auto* grid = new QGridLayout(DataLog[log]);
        std::array<QLabel**, 6> values = {&LabelMaxRecords[log], &LabelUsedRecord[log], &LabelRecordSize[log],
                                          &LabelWindowStatus[log], &LabelFirstRecord[log], &LabelLastRecord[log]};
        for (int row = 0; row < 6; ++row) {
            grid->addWidget(new QLabel(tr(captions[row]), DataLog[log]), 2 * row, 0);
            *values[row] = ValueLabel(QLatin1String(names[row]) + n, DataLog[log]);
            grid->addWidget(*values[row], 2 * row + 1, 0);
        }
        logs->addWidget(DataLog[log]);
    }

    QWidget* panel2 = AddPanel(QStringLiteral("Panel2"));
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
    EditStartRecord->setReadOnly(true);
    Sv680PaintButtonFace(EditStartRecord);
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
    ButtonSave = new QPushButton(tr("Save to File"), panel2);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonReadAll = new QPushButton(tr("Read"), panel2);
    ButtonReadAll->setObjectName(QStringLiteral("ButtonReadAll"));
    ButtonReadAll->setEnabled(false);
    ButtonStopReading = new QPushButton(tr("Stop"), panel2);
    ButtonStopReading->setObjectName(QStringLiteral("ButtonStopReading"));
    ButtonStopReading->setEnabled(false);
    ProgressRead = new QProgressBar(panel2);
    ProgressRead->setObjectName(QStringLiteral("ProgressRead"));
    ProgressRead->setRange(0, 100);
    LabelRemainingTime = new QLabel(panel2);
    LabelRemainingTime->setObjectName(QStringLiteral("LabelRemainingTime"));
    LabelDescription = new QLabel(panel2);
    LabelDescription->setObjectName(QStringLiteral("LabelDescription"));
    SetReadingShown(false);
    int column = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ComboDataLog, ComboDataCount, Label31, EditStartRecord, Label10,
                                                      DatePickerStartTime, TimePickerStartTime})
        read->addWidget(w, 0, column++);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonSave, ButtonReadAll, ButtonStopReading, ProgressRead,
                                                      LabelRemainingTime, LabelDescription})
        buttons->addWidget(w);
    buttons->addStretch(1);
    read->addLayout(buttons, 1, 0, 1, column);

    QWidget* panelGrid = AddPanel(QStringLiteral("PanelGrid"));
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
    Content->setStretchFactor(panelGrid, 1);

    connect(ButtonReadAll, &QPushButton::clicked, this, &TFrameSv680_DataLog::ButtonReadAllClick);
    connect(ButtonStopReading, &QPushButton::clicked, this, [this] { ButtonStopReadingClick(true); });
    connect(ButtonSave, &QPushButton::clicked, this, &TFrameSv680_DataLog::ButtonSaveClick);
    connect(ComboDataCount, &QComboBox::activated, this, &TFrameSv680_DataLog::ComboDataCountChange);

    if (F* form = Form()) {
        form->DataLogHeadersRead = false;
        for (TDataLogReader& reader : form->DataLogReaders) {
            reader.WindowDone = false;
            reader.Reading = false;
            reader.Stopped = true;
            reader.RequestedFirstRecord = -1;
        }
    }
}

void TFrameSv680_DataLog::SetChoicesEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonReadAll, ComboDataLog, ComboDataCount})
        w->setEnabled(enabled);
}

void TFrameSv680_DataLog::SetReadingShown(bool shown)
{
    ProgressRead->setVisible(shown);
    LabelRemainingTime->setVisible(shown);
}

int TFrameSv680_DataLog::WindowMs() const
{
    const F* form = Form();
    if (!form || !form->Connection)
        return 0;
    const TFormPModbus* connection = form->Connection;
    if (connection->IsNetwork)
        return int(RoundEven(std::max(connection->ModbusTcp->QueryInterval(), 425) * 2.4));
    return int(RoundEven(std::max(connection->ModbusRtu->QueryInterval(), 300) * 2.5));
}

// --- reading ----------------------------------------------------------------------------------------

void TFrameSv680_DataLog::SetRecordWindow(int kind)
{
    F* form = Form();
    if (!form)
        return;
    const qint64 used = form->ReadRecordCount;
    qint64 first = 0;
    qint64 last = 0;
    if (kind == NewestFifty) {
        first = used < 50 ? 0 : used - 50;
        last = used < 50 ? used - 1 : first + 49;
    } else {
        // A start record outside 1..Used reads from the nearest record there is.
        first = std::clamp<qint64>(qint64(ParseIntLoose(EditStartRecord->text())) - 1, 0, std::max<qint64>(used - 1, 0));
        const qint64 span = kind == Thousand ? 1000 : 64000;
        last = used - first < span ? used - 1 : first + span - 1;
    }
    form->ReadFirstRecord = qint32(first);
    form->ReadLastRecord = qint32(last);
    // The first window begins at the first record of the read.
    form->WindowFirstRecord = qint32(first);
}

void TFrameSv680_DataLog::ButtonReadAllClick()
{
    F* form = Form();
    if (!form)
        return;
    if (LabelWindowStatus[2]->text() == kErasing) {
        Prompt().info(tr("Memory is being erased, please wait and try later."));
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

    const int log = std::max(ComboDataLog->currentIndex(), 0);
    form->DataLogHeadersRead = false;
    for (TDataLogReader& reader : form->DataLogReaders)
        reader.RequestedFirstRecord = -1;
    const qint32 used = form->DataLogStatus[log].RecordCount;
    form->ReadRecordCount = used;
    if (used == 0) {
        ButtonStopReadingClick(false);
        return;
    }
    TDataLogReader& reader = form->DataLogReaders[log];
    reader.WindowDone = false;
    reader.Reading = true;
    reader.Stopped = false;
    reader.WindowIndex = 0;
    const qint32 recordSize = qint32(NumberOrZero(LabelRecordSize[log]->text()));
    form->DataLogStatus[log].RecordSize = recordSize;
    if (recordSize != 0)
        form->RecordsPerWindow[log] = std::max(std::min(kWindowBytes / recordSize, used), 1);
    form->WindowRecords = form->RecordsPerWindow[log];
    try {
        SetRecordWindow(ComboDataCount->currentIndex());
    } catch (const ConversionError& error) {
        // A start record that is no number: said so, and the page is ready again.
        Prompt().error(error.message());
        ButtonStopReadingClick(false);
        return;
    }

    TStringGrid* grid = StringGridDataLog;
    const QStringList& list = form->DataLogRegisterLists[log];
    grid->SetColCount(int(list.size()) + 2);
    grid->SetRowCount(used + 1);
    const int width = grid->DefaultColWidth();
    grid->SetColWidth(1, width * 5 / 2);
    grid->SetCell(0, 0, tr("No."));
    grid->SetCell(1, 0, tr("Time"));
    for (int i = 0; i < list.size(); ++i) {
        grid->SetColWidth(i + 2, width * 3 / 2);
        grid->SetCell(i + 2, 0, list[i].section(QStringLiteral(": "), 1));
    }
    SetReadingShown(true);
    form->RequestDataLogWindow(log, 0);
}

void TFrameSv680_DataLog::ButtonStopReadingClick(bool asked)
{
    if (asked && !Prompt().confirm(tr("Are you sure you want to stop reading the data log?")))
        return;
    if (F* form = Form())
        for (TDataLogReader& reader : form->DataLogReaders)
            reader.Stopped = true;
    ButtonStopReading->setEnabled(false);
    SetChoicesEnabled(true);
    EditStartRecord->setEnabled(true);
    SetReadingShown(false);
}

void TFrameSv680_DataLog::ButtonSaveClick()
{
    F* form = Form();
    if (!form)
        return;
    const QStringList filters = ListSaveFilter().split(QStringLiteral(";;"));
    QString selectedFilter = filters.value(0);
    const auto fileName = Prompt().saveFile(tr("Save As"), LabelDescription->text(), ListSaveFilter(),
                                            &selectedFilter, QStringLiteral("xlsx"));
    if (!fileName || fileName->isEmpty())
        return;
    for (const GridFormat& format : kGridFormats)
        if (fileName->endsWith(QLatin1String(format.extension), Qt::CaseInsensitive)) {
            (form->*format.write)(*StringGridDataLog, *fileName);
            return;
        }
    if (fileName->endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) {
        form->SaveGridAsExcel(*StringGridDataLog, *fileName);
        return;
    }
    const qsizetype index = filters.indexOf(selectedFilter);
    if (index >= 0 && index < qsizetype(std::size(kGridFormats)))
        (form->*kGridFormats[index].write)(*StringGridDataLog, *fileName + QLatin1String(kGridFormats[index].extension));
}

void TFrameSv680_DataLog::ComboDataCountChange()
{
    const int item = ComboDataCount->currentIndex();
    EditStartRecord->setReadOnly(item == NewestFifty);
    if (item == NewestFifty)
        Sv680PaintButtonFace(EditStartRecord);
    else
        Sv680PaintWindow(EditStartRecord);

    const F* form = Form();
    const int log = std::max(ComboDataLog->currentIndex(), 0);
    const qint64 interval = form ? NumberOrZero(form->DataLogSettings[log].Interval) : 0;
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
            const qint64 b = RoundEven(first.secsTo(picked) / 60.0) / interval;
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

void TFrameSv680_DataLog::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start == 0x3B00 && (words.size() == 4 || words.size() == 124))
        ShowWindow(words);
    else if ((start == 0x3C00 || start == 0x3D00 || start == 0x3E00) && words.size() == 12)
        ShowStatus((start - 0x3C00) / 0x100, words);
}

void TFrameSv680_DataLog::ShowWindow(const QList<uint16_t>& w)
{
    F* form = Form();
    if (!form)
        return;
    const int status = w[1] & 0xFF;
    for (int log = 0; log < 3; ++log) {
        form->DataLogReaders[log].WindowStatus = status;
        form->RecordsPerWindow[log] = w[1] >> 8;
    }
    if (const QString text = StatusText(status); !text.isEmpty()) {
        for (QLabel* label : LabelWindowStatus)
            label->setText(text);
        SetChoicesEnabled(true);
        return;
    }
    for (QLabel* label : LabelWindowStatus)
        label->setText(tr("Normal"));
    if (form->DataLogHeadersRead)
        ButtonReadAll->setEnabled(true);
    for (int log = 0; log < 3; ++log)
        form->NextFirstRecord[log] = qint32(DWord(w, 2));
    if (w.size() != 124)
        return;
    // A window of no known log selects nothing.
    const int log = w[0] >> 8;
    if (log > 2)
        return;
    if (form->NextFirstRecord[log] == form->DataLogReaders[log].RequestedFirstRecord) {
        form->PageQueue << F::ReadRequest(uint16_t(0x3C00 + 0x100 * log), 12);
        form->DataLogReaders[log].WindowDone = true;
    }
    FillWindow(log, w);
}

void TFrameSv680_DataLog::FillWindow(int log, const QList<uint16_t>& w)
{
    F* form = Form();
    form->WindowRecords = form->RecordsPerWindow[log];
    form->WindowFirstRecord = form->NextFirstRecord[log];
    const QStringList& list = form->DataLogRegisterLists[log];
    const int entries = std::min<int>(int(list.size()), kMaxValueColumns);
    TStringGrid* grid = StringGridDataLog;
    int at = 4;
    int lastRow = -1;
    for (qint64 k = 0; k < form->WindowRecords; ++k) {
        // A record that would run past the reply (a list the meter does not log) ends the window.
        if (at + 5 > w.size())
            break;
        const qint64 row = k + 1 + form->WindowFirstRecord - form->ReadFirstRecord;
        const bool inGrid = row >= 1 && row < grid->RowCount();
        if (inGrid) {
            grid->SetCell(0, int(row), QString::number(DWord(w, at)));
            grid->SetCell(1, int(row), Stamp(w, at + 2));
            lastRow = int(row);
        }
        at += 5;
        for (int i = 0; i < entries; ++i) {
            const uint16_t reg = uint16_t(list[i].section(u':', 0, 0).trimmed().toUInt(nullptr, 16));
            if (list[i].section(QStringLiteral(": "), 1) != form->DataLogRegisterLabel(reg))
                continue;
            if (inGrid) {
                QString text;
                form->FormatDataLogValue(reg, w.mid(at), text);
                grid->SetCell(i + 2, int(row), text);
            }
            at += form->DataLogRegisterSize(reg);
        }
        at += 1;
    }
    if (form->WindowRecords < 1 || lastRow < 1)
        return;
    LabelDescription->setText(ComboDataLog->currentText() + QStringLiteral(" (") + grid->Cell(0, 1) + u'~'
                              + grid->Cell(0, lastRow) + u')');
    ShowProgress();
}

void TFrameSv680_DataLog::ShowProgress()
{
    const F* form = Form();
    const qint64 total = std::max<qint64>(form->ReadLastRecord + 1 - form->ReadFirstRecord, 1);
    const qint64 done = form->WindowFirstRecord + form->WindowRecords - form->ReadFirstRecord;
    ProgressRead->setValue(int(std::clamp<qint64>(RoundEven(double(done) / double(total) * 100), 0, 100)));
    const double windows = double(total - done) / double(std::max<qint32>(form->WindowRecords, 1));
    const qint64 s = std::max<qint64>(RoundEven(windows * WindowMs() / 1000.0), 0);
    LabelRemainingTime->setText(tr("Remaining")
                                + QString::asprintf(" %.2lld:%.2lld:%.2lld", s / 3600, (s / 60) % 60, s % 60));
}

void TFrameSv680_DataLog::ShowStatus(int log, const QList<uint16_t>& w)
{
    F* form = Form();
    if (!form)
        return;
    TDataLogReader& reader = form->DataLogReaders[log];
    reader.MaxRecords = qint32(DWord(w, 0));
    form->DataLogStatus[log].RecordCount = qint32(DWord(w, 2));
    form->DataLogStatus[log].RecordSize = w[4];
    LabelMaxRecords[log]->setText(QString::number(DWord(w, 0)));
    LabelUsedRecord[log]->setText(QString::number(DWord(w, 2)));
    LabelRecordSize[log]->setText(QString::number(w[4]));
    LabelFirstRecord[log]->setText(Stamp(w, 6));
    LabelLastRecord[log]->setText(Stamp(w, 9));
    if (!reader.WindowDone)
        return;
    reader.WindowDone = false;
    if (form->NextFirstRecord[log] + form->RecordsPerWindow[log] <= form->ReadLastRecord) {
        form->ContinueDataLogReading(log, reader.WindowIndex);
        return;
    }
    ButtonStopReading->setEnabled(false);
    SetChoicesEnabled(true);
    EditStartRecord->setEnabled(true);
    SetReadingShown(false);
}
