/*
 * Reads a range of one log's records from the meter into a grid, one register window at a time.
 * ButtonReadAllClick works out the range and asks for the first window; from then on the replies
 * drive the read. ShowBlock sorts them by address and size: an accepted data window fills its grid
 * rows and queues that log's status block, and the arrival of the status block lets the read go
 * on. The state between replies is kept in the form, and WindowDone links a window to the status
 * block after it.
 */
#include "series/selvar680/frmSv680_DataLog.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "device/ListExport.h"
#include "device/StringGrid.h"
#include "device/frmPModbus.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"
#include "series/selvar680/frmSv680_SettingsPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

using F = TFormSelvar680Form;

// These are the 120 registers that follow the four header words of a 124-register window block.
constexpr int kWindowBytes = 240;

// Halves to the even neighbour, as every rounding of the page.
qint64 RoundEven(double value) { return qint64(std::nearbyint(value)); }

// The writers of the grid in the order of the save dialog's formats.
bool (F::*const kGridWriters[])(const TStringGrid&, const QString&) const = {&F::SaveGridAsText, &F::SaveGridAsCsv,
                                                                             &F::SaveGridAsExcel};

}  // namespace

TFrameSv680_DataLog::TFrameSv680_DataLog(TFormSelvar680* owner)
    : TFrameSv680_Page(owner)
{
    BuildLogBoxes(AddPanel(QStringLiteral("Panel6")));
    BuildReadRow(AddPanel(QStringLiteral("Panel2")), true);
    Sv680PaintButtonFace(EditStartRecord);
    QWidget* panelGrid = AddPanel(QStringLiteral("PanelGrid"));
    BuildGrid(panelGrid);
    Content->setStretchFactor(panelGrid, 1);

    ConnectReadRow(this);
    GuardReads(Form(), F::DataLogRetrieval, this, {0x3B00, 0x3C00, &F::FormatRegisterTimestamp});

    // Puts the form's readers at rest: with RequestedFirstRecord at -1 an incoming window matches
    // no request, and with WindowDone false a status block only shows its information.
    if (F* form = Form()) {
        for (TDataLogReader& reader : form->DataLogReaders) {
            reader.WindowDone = false;
            reader.Reading = false;
            reader.Stopped = true;
            reader.RequestedFirstRecord = -1;
        }
    }
}

// Multiplies the query interval, raised to a floor, by a factor for the connection; without a form
// or connection the result is 0. A network interval of 200 counts as 425 and gives 425 * 2.4 =
// 1020 ms; a serial one of 301 gives 752.5, rounded to the even 752.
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
    // The range is worked out from ReadRecordCount, so ButtonReadAllClick has to set that before
    // it calls TakeRecordWindow.
    const DataLogRecordWindow window =
        DataLogRecordWindowOf(kind, form->ReadRecordCount, qint64(ParseIntLoose(EditStartRecord->text())));
    form->ReadFirstRecord = qint32(window.first);
    form->ReadLastRecord = qint32(window.last);
    // The first window begins at the first record of the read.
    form->WindowFirstRecord = qint32(window.first);
}

void TFrameSv680_DataLog::ButtonReadAllClick()
{
    F* form = Form();
    if (!form)
        return;
    const int log = std::max(ComboDataLog->currentIndex(), 0);
    // The records are decoded by the register list of the meter the window talks to, never by
    // the settings' list: Read waits until that meter reported it.
    if (!form->DataLogMeterRegistersFor(log))
        return;
    const std::optional<QList<uint16_t>> information = BeginRead(Prompt());
    if (!information)
        return;

    // Forgets the windows earlier reads asked for, so that a late reply to one of them can't pass
    // for a window of this read.
    for (TDataLogReader& reader : form->DataLogReaders)
        reader.RequestedFirstRecord = -1;
    const qint32 used = qint32(BoundedDataLogRecords(DWord(*information, 2)));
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
    const qint32 recordSize = (*information)[4];
    form->Meter.DataLogStatus[log].RecordSize = recordSize;
    // As many whole records as fit in a window, but no more than are used and at least one:
    // 28-byte records give 240 / 28 = 8, or 5 if only 5 are used; 300-byte records give 0, raised
    // to 1. A size of 0 can't be divided by, so the earlier RecordsPerWindow stays.
    if (recordSize != 0)
        form->RecordsPerWindow[log] = std::max(std::min(kWindowBytes / recordSize, used), 1);
    form->WindowRecords = form->RecordsPerWindow[log];
    if (!TakeRecordWindow())
        return;

    // Both ends of the range count: records 101 to 150 need 150 + 1 - 101 = 50 rows.
    StartGrid(form->DataLogColumnsOf(log), form->ReadLastRecord + 1 - form->ReadFirstRecord, tr("Time"));
    form->RequestDataLogWindow(log, 0);
}

void TFrameSv680_DataLog::StopReaders()
{
    if (F* form = Form())
        for (TDataLogReader& reader : form->DataLogReaders)
            reader.Stopped = true;
}

void TFrameSv680_DataLog::ButtonSaveClick()
{
    F* form = Form();
    if (!form)
        return;
    QString selectedFilter;
    const auto fileName = ChooseGridFile(selectedFilter, SaveFormat::Text);
    if (!fileName)
        return;
    // The Excel writer also takes the old workbook extension.
    if (const std::optional<SaveTarget> target = SaveTargetOf(*fileName, selectedFilter, true, true))
        (form->*kGridWriters[int(target->Format)])(*StringGridDataLog, target->FileName);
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
    ShowStartChoice(log, interval, &RoundEven);
}

// --- replies ----------------------------------------------------------------------------------------

void TFrameSv680_DataLog::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    // A window block is either the header alone or the header with its data; other sizes are
    // dropped. The address of a status block gives its log: 0x3D00 less 0x3C00 is 0x100, so log
    // index 1.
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
    // The second word packs two values: 0x0803 is status 3 in the low byte and 8 records per
    // window in the high byte. Both are stored for all three logs, as the log the window belongs
    // to is worked out only further down.
    const int status = w[1] & 0xFF;
    for (int log = 0; log < 3; ++log) {
        form->DataLogReaders[log].WindowStatus = status;
        form->RecordsPerWindow[log] = w[1] >> 8;
    }
    if (ShowWindowState(status))
        return;
    ShowNormalWindow(form->DataLogListsReported());
    for (int log = 0; log < 3; ++log)
        form->NextFirstRecord[log] = qint32(DWord(w, 2));
    if (w.size() != 124)
        return;
    const int log = WindowLog(w);
    const int readLog = std::max(ComboDataLog->currentIndex(), 0);
    // None asked for (-1, as a settings write leaves it) matches no window, not even one whose
    // first record reads as -1.
    const qint32 asked = log >= 0 ? form->DataLogReaders[log].RequestedFirstRecord : -1;
    // A negative log leaves asked at -1, and testing asked first keeps NextFirstRecord from being
    // read at that index.
    const bool firstAskedFor = asked >= 0 && form->NextFirstRecord[log] == asked;
    if (!TakeWindow(log, firstAskedFor, [form, readLog] {
            form->WindowFirstRecord = form->DataLogReaders[readLog].RequestedFirstRecord;
            form->RequestDataLogWindow(readLog, 0);
        }))
        return;
    // Asks for the status block of the same log, for index 2 at 0x3C00 + 0x200 = 0x3E00.
    // WindowDone then tells ShowStatus that the block follows a window and has to move the read
    // on.
    form->PageQueue << F::ReadRequest(uint16_t(0x3C00 + 0x100 * log), 12);
    form->DataLogReaders[log].WindowDone = true;
    FillWindow(log, w);
}

void TFrameSv680_DataLog::FillWindow(int log, const QList<uint16_t>& w)
{
    F* form = Form();
    // The header values of the accepted window become those of the read before the rows are
    // filled, since the calls below place the records by them. ShowWindow has already tested the
    // form for null.
    form->WindowRecords = form->RecordsPerWindow[log];
    form->WindowFirstRecord = form->NextFirstRecord[log];
    const int lastRow = FillWindowRows(w, form->WindowRecords, form->WindowFirstRecord, form->ReadFirstRecord,
                                       form->DataLogColumnsOf(log), &F::FormatRegisterTimestamp,
                                       [form](uint16_t reg, const QList<uint16_t>& words, int first) {
                                           QString text;
                                           form->FormatDataLogValue(reg, words.mid(first), text);
                                           return text;
                                       });
    ShowWindowRead(lastRow, form->WindowFirstRecord, form->WindowRecords, form->ReadFirstRecord, form->ReadLastRecord,
                   WindowMs(), &RoundEven);
}

void TFrameSv680_DataLog::ShowStatus(int log, const QList<uint16_t>& w)
{
    F* form = Form();
    if (!form)
        return;
    TDataLogReader& reader = form->DataLogReaders[log];
    ShowLogInformation(log, w, &F::FormatRegisterTimestamp);
    if (!reader.WindowDone)
        return;
    // Cleared before going on, so that one window moves the read on once; a status block with no
    // window before it stops at the test above.
    reader.WindowDone = false;
    GoOnAfterInformation(form->NextFirstRecord[log], form->RecordsPerWindow[log], form->ReadLastRecord,
                         [form, log] { form->ContinueDataLogReading(log, form->DataLogReaders[log].WindowIndex); });
}
