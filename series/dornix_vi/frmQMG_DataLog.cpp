/*
 * Reads one of the meter's three data logs into a grid, window by window. ButtonReadAllClick sets
 * up the read in the form and asks for the first window. Replies arrive in ShowBlock, which sends
 * the window block to ShowWindow and the information blocks to ShowInformation. An accepted window
 * is decoded into rows and followed by a request for its log's information, and that reply moves
 * the read on to the next window. The position of the read lives in the form, so the form must
 * exist and its fields must be set before a window is requested.
 */
#include "series/dornix_vi/frmQMG_DataLog.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/ListExport.h"
#include "device/StringGrid.h"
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
// Indexed by log, 0 to 2: the masks share 0xC0 and differ in the low bit of their log.
constexpr int kSettingErrorBits[3] = {0xC1, 0xC2, 0xC4};

// A window status of no state of its own (TDataLogPage::StatusText) with the setting-error bits
// of the log.
bool SettingError(int log, int status)
{
    // The bounds are tested first because log indexes the table. A status can name several logs:
    // 0xC3 contains 0xC1 and 0xC2 but not 0xC4, so, if StatusText has no text for it, logs 0 and 1
    // are in error and log 2 is not.
    return log >= 0 && log < 3 && TDataLogPage::StatusText(status).isEmpty()
        && (status & kSettingErrorBits[log]) == kSettingErrorBits[log];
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
    // Matches the newest-50 choice, which takes no start record; ComboDataCountChange opens the
    // entry for the other choices.
    SetEditable(EditStartRecord, false);
    LimitToReferenceWidth(panel2);

    auto* panelGrid = new QWidget(this);
    panelGrid->setObjectName(QStringLiteral("PanelGrid"));
    BuildGrid(panelGrid);
    LimitToReferenceWidth(panelGrid);

    Content->insertWidget(0, panel6);
    Content->insertWidget(1, panel2);
    Content->insertWidget(2, panelGrid, 1);

    ConnectReadRow(this);
    GuardReads(Form(), F::DataLogRetrieval, this, {0x6000, 0x6100, &DornixVIParse::FormatRegisterTimestamp});

    // The form outlives a page, so a new page resets what an earlier one left: no information
    // awaited, no read started, the readers stopped, and -1 for no window asked for.
    if (F* form = Form()) {
        form->DataLogInfoPending.fill(false);
        form->DataLogReadStarted.fill(false);
        form->DataLogReaderStopped.fill(true);
        form->DataLogRequestedFirst.fill(-1);
    }
}

// --- reading ----------------------------------------------------------------------------------------

void TFrameQMG_DataLog::SetRecordWindow(int kind)
{
    // The newest 50 pass 1 instead of the entry's text, which does not count for that choice.
    if (F* form = Form())
        form->SetDataLogRecordWindow(kind, kind == NewestFifty ? 1 : ParseIntLoose(EditStartRecord->text()));
}

void TFrameQMG_DataLog::ButtonReadAllClick()
{
    F* form = Form();
    if (!form)
        return;
    // The index is -1 when no log is chosen, hence the lower bound of 0 in the check below.
    const int log = ComboDataLog->currentIndex();
    // The records are decoded by the register list of the meter the window talks to, never by
    // the settings' list: Read waits until that meter reported it.
    if (!form->DataLogMeterRegistersFor(std::max(log, 0)))
        return;
    // The information words of the log give the read its limits: words 2 and 3 as one 32-bit
    // value, and word 4. Without them nothing has been started and there is nothing to undo.
    const std::optional<QList<uint16_t>> information = BeginRead(Prompt(), &SettingError);
    if (!information)
        return;

    // BeginRead has already run here, so a refused start goes through the stop path instead of
    // just returning.
    if (!form->StartDataLogRead(log, DWord(*information, 2), (*information)[4])) {
        ButtonStopReadingClick(false);
        return;
    }
    if (!TakeRecordWindow())
        return;
    // Both ends of the range count, hence the + 1: records 101 to 150 make 50 rows. The grid is
    // prepared before the first window is requested, so its reply finds the rows ready.
    StartGrid(form->DataLogColumnsOf(log), form->ReadLastRecord + 1 - form->ReadStartRecord, tr("Time Stamp"));
    form->RequestDataLogWindow(log, 0);
}

void TFrameQMG_DataLog::StopReaders()
{
    if (F* form = Form())
        form->DataLogReaderStopped.fill(true);
}

void TFrameQMG_DataLog::ButtonSaveClick()
{
    QString selectedFilter;
    // No file name means that nothing is saved. The filter filled in by the choice goes on to the
    // save.
    if (const auto fileName = ChooseGridFile(selectedFilter, SaveFormat::Text))
        F::SaveGridToFile(*StringGridDataLog, *fileName, selectedFilter);
}

void TFrameQMG_DataLog::ComboDataCountChange()
{
    SetEditable(EditStartRecord, ComboDataCount->currentIndex() != NewestFifty);

    const F* form = Form();
    const int log = ComboDataLog->currentIndex();
    // Settings keys count logs from 1 while the combo box counts from 0, so index 0 reads
    // "Log1_Interval".
    const qint64 interval =
        form ? NumberOrZero(form->Settings.Text(QStringLiteral("Log%1_Interval").arg(log + 1))) : 0;
    ShowStartChoice(log, interval, &RoundHalfAway);
}

// --- replies ----------------------------------------------------------------------------------------

void TFrameQMG_DataLog::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    // The information blocks lie 0x100 apart, so 0x6200 gives (0x6200 - 0x6100) / 0x100 = log 1.
    // Other start addresses are ignored.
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
    // Word 1 packs two bytes, the status low and the record count high: 0x0B00 is status 0 with 11
    // records. The count is noted for all three logs because the log of the window is worked out
    // only further down.
    const int status = w[1] & 0xFF;
    for (int log = 0; log < 3; ++log)
        form->DataLogWindowRecords[log] = w[1] >> 8;
    if (ShowWindowState(status))
        return;
    // One log in error is enough to end the read; the labels then tell the logs in error from the
    // normal ones.
    bool settingError = false;
    for (int log = 0; log < 3; ++log)
        settingError = settingError || SettingError(log, status);
    if (settingError) {
        for (int log = 0; log < 3; ++log)
            LabelWindowStatus[log]->setText(SettingError(log, status) ? kSettingError : kNormal);
        SetChoicesEnabled(true);
        EndReadInState(kSettingError);
        return;
    }
    ShowNormalWindow(form->DataLogListsReported());
    for (int log = 0; log < 3; ++log)
        form->DataLogWindowFirst[log] = DWord(w, 2);
    // Windows with records have 124 words; other lengths only update the state shown above.
    if (w.size() != 124)
        return;
    const int log = WindowLog(w);
    const int readLog = ComboDataLog->currentIndex();
    // The test of log comes first because -1 must not index the arrays. The function handed to
    // TakeWindow asks again for the window of the log being read, after setting the first record
    // back to the one requested.
    const bool firstAskedFor = log >= 0 && form->DataLogWindowFirst[log] == form->DataLogRequestedFirst[log];
    if (!TakeWindow(log, firstAskedFor, [form, readLog] {
            form->WindowFirstRecord = form->DataLogRequestedFirst[readLog];
            form->RequestDataLogWindow(readLog, 0);
        }))
        return;
    // The inverse of the mapping in ShowBlock: log 2 asks at 0x6300. The pending mark tells
    // ShowInformation that the coming reply belongs to the read.
    form->PageQueue << F::ReadRequest(uint16_t(0x6100 + 0x100 * log), 12);
    form->DataLogInfoPending[log] = true;
    DecodeWindow(log, w);
}

void TFrameQMG_DataLog::DecodeWindow(int log, const QList<uint16_t>& w)
{
    F* form = Form();
    // The window's count, first record and register list become the form's current ones before the
    // rows are filled, so they are in place when the values are formatted.
    form->WindowRecordCount = form->DataLogWindowRecords[log];
    form->WindowFirstRecord = form->DataLogWindowFirst[log];
    form->ReadRegisterList = &form->DataLogRegisterLists[log];
    const int lastRow = FillWindowRows(w, form->WindowRecordCount, form->WindowFirstRecord, form->ReadStartRecord,
                                       form->DataLogColumnsOf(log), &DornixVIParse::FormatRegisterTimestamp,
                                       [form](uint16_t reg, const QList<uint16_t>& words, int first) {
                                           return form->FormatDataLogValue(reg, words, first);
                                       });
    ShowWindowRead(lastRow, form->WindowFirstRecord, form->WindowRecordCount, form->ReadStartRecord,
                   form->ReadLastRecord, form->DataLogWindowMs(), &RoundHalfAway);
}

void TFrameQMG_DataLog::ShowInformation(int log, const QList<uint16_t>& w)
{
    F* form = Form();
    if (!form)
        return;
    ShowLogInformation(log, w, &DornixVIParse::FormatRegisterTimestamp);
    // Information is shown whenever it arrives, but a block that follows no decoded window must
    // not advance the read.
    if (!form->DataLogInfoPending[log])
        return;
    // Cleared before going on, so one window leads to one continuation even if the same block
    // arrives again.
    form->DataLogInfoPending[log] = false;
    GoOnAfterInformation(form->DataLogWindowFirst[log], form->DataLogWindowRecords[log], form->ReadLastRecord,
                         [form, log] { form->ContinueDataLogReading(log, form->DataLogWindowIndex[log]); });
}
