#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/frmQM_Page.h"

#include <functional>

class RetrievalGuard;
class TZyAlarmTrend;

// The waveform log page of a Dornix VIP: the meter's waveform records listed as the polling finds
// them, the samples of one record retrieved and drawn around its trigger, a capture on command,
// clearing the log, and saving a retrieved record. Below firmware "3.01" a record holds 256
// samples a channel each side of the trigger, read in 48 fixed pages; from "3.01" 640, read
// window by window with progress and Stop.
class TFrameQMP_Waveform : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQMP_Waveform(TFormDornixVI* owner);

    // The record pointer and descriptions (0x801E), the sample pages below "3.01", and the
    // pointer (0x8E02) and windows (0x8E00) from "3.01".
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    void ListViewWaveSelectItem();
    void ButtonReadWaveClick();
    void ButtonStopClick();
    void ButtonRecCurWaveClick();
    void ButtonClearLogClick();
    void ButtonSaveWaveClick();
    void ShowSelectedWaveform();
    // A windowed retrieval ended, completed or stopped.
    void WaveformReadDone();
    bool SaveWaveformAsText(const QString& fileName) const;
    bool SaveWaveformAsCsv(const QString& fileName) const;
    bool SaveWaveformAsExcel(const QString& fileName) const;

    // Samples per channel on each side of the trigger.
    int HalfSamples() const;
    // The reason text of a record: manual word, the three DI words, then the sag, swell and
    // over-current words (phase bits from "3.01", 1 = triggered below).
    QString RecordReason(const QList<uint16_t>& words, int manual, bool phases) const;

    QLabel* Label548 = nullptr;
    QLabel* LabelWavePointer = nullptr;
    QPushButton* ButtonReadWave = nullptr;
    QPushButton* ButtonRecCurWave = nullptr;
    QPushButton* ButtonSaveWave = nullptr;
    QPushButton* ButtonClearLog = nullptr;
    QPushButton* ButtonStop = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    // Says when the last retrieval ended before its record was whole.
    QLabel* LabelRetrieval = nullptr;
    QTreeWidget* ListViewWave = nullptr;
    QLabel* LabelWaveCaption = nullptr;
    TZyAlarmTrend* ZyAlarmTrend1 = nullptr;

private:
    QTreeWidgetItem* SelectedRow() const;
    void ShowPointer(uint16_t pointer, bool erasing);
    void ShowRecordPointer(const QList<uint16_t>& words);
    void ShowSamplePage(uint16_t start, const QList<uint16_t>& words);
    void ShowWindow(const QList<uint16_t>& words);
    void ShowListPointer(uint16_t newest);
    // Writes a record's description into its row; the samples go when its time changes.
    void UpdateRow(QTreeWidgetItem* item, int number, const QString& stamp, const QString& ms, const QString& reason);
    void AppendSamples(const QList<uint16_t>& words, int first, const std::function<double(int, int)>& value);
    void SamplesComplete();
    QList<QStringList> WaveformRows() const;
    void SetGraphShown(bool shown);
    // A fetch of list windows gives up: the next poll asks for the records not listed yet.
    void EndListFetch();

    RetrievalGuard* m_retrieval = nullptr;
    // The sample read in progress stored a whole record in its row.
    bool m_samplesComplete = false;
    // A fetch of list windows waits for its windows; how often in a row one was asked for again.
    bool m_listFetching = false;
    int m_listAskedAgain = 0;
};
