#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/falko350/frmFK3_Page.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

class RetrievalGuard;
class TFormFalko350;
class TStringGrid;

// Page 3: the meter's data log, read in record windows into a grid.
class TFrameFK38_DataLog : public TFrameFK3_Page {
    Q_OBJECT
public:
    explicit TFrameFK38_DataLog(TFormFalko350* frame);

    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void SetCommandsEnabled(bool enabled) override;

    void ComboReadRecordsCountChange();
    void ButtonReadClick();
    void ButtonStopClick();
    void ButtonClearDataLogClick();
    void ButtonSaveToFileClick();
    void UpdateReadState();

    // The record window request for the first record wanted.
    // The window request from firstRecord and the window read, queued through the retrieval: a
    // record number or a records-per-window count (from the meter's status) that the request
    // cannot hold ends it.
    QStringList WindowRequests(qint64 firstRecord) const;
    void QueueWindow(qint64 firstRecord);

    QComboBox* ComboReadRecordsCount;
    QLabel* Label31;
    QLineEdit* EditStartRecordNum;
    QLabel* Label10;
    QDateEdit* DatePickerStartTime;
    QTimeEdit* TimePickerStartTime;
    QPushButton* ButtonRead;
    QPushButton* ButtonStop;
    QPushButton* ButtonSaveToFile;
    QPushButton* ButtonClearDataLog;
    QLabel* LabelDescription;
    QProgressBar* ProgressRead;
    QLabel* LabelRemainingTime;
    TStringGrid* StringGridDataLog;

private:
    void ShowStatus(const QList<uint16_t>& values);
    void SetUpColumns(const QList<uint16_t>& values);
    void TakeWindow(const QList<uint16_t>& values);
    void StopReading();
    void ShowProgress();
    // Records wanted by the item of the combo: 50, 1000 or 64000.
    int WantedRecords() const;
    // What the meter reported last in its status block (Form->ReportedWords), also while the page
    // is out of view and its labels still show an older status: the first record's number and
    // time a start time counts from (0 and invalid before any report). Read takes the whole
    // block (DataLogInformationFor).
    qint32 ReportedFirstRecordNumber() const;
    QDateTime ReportedFirstRecordTime() const;
    void ToRecordNumber();
    void ToStartTime();
    int LoggingIntervalMinutes() const;

    RetrievalGuard* m_retrieval = nullptr;
};
