#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/frmQM_Page.h"

class RetrievalGuard;

// The event log page of a Dornix VIP: the newest event record number, the newest ten records
// followed continuously, or a read of the newest fifty or of up to a thousand from a record in
// windows of ten; clearing the meter's log and saving the list.
class TFrameQMP_EventLog : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQMP_EventLog(TFormDornixVI* owner);

    // The polled pointer (1 word) and the event windows (83 words) at 0x8CFD.
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    void ComboDataCountChange();
    void ButtonReadClick();
    void ButtonStopClick();
    void ButtonClearLogClick();
    void ButtonSaveClick();
    // A read of fifty or a thousand records ended, completed or stopped.
    void EventLogReadDone();

    // 0 newest ten, followed by the polling; 1 newest fifty; 2 up to a thousand from a record.
    int ReadMode = 0;

    QLabel* Label548 = nullptr;
    QLabel* LabelEventPointer = nullptr;
    QComboBox* ComboDataCount = nullptr;
    QLabel* Label31 = nullptr;
    QLineEdit* EditStartRecord = nullptr;
    QPushButton* ButtonRead = nullptr;
    QPushButton* ButtonStop = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* ButtonClearLog = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTreeWidget* ListViewEvent = nullptr;

    // The window request of count records from first.
    static QStringList WindowRequests(int first, int count);
    // The reason of an event word by the firmware.
    QString EventReason(uint16_t word) const;
    // The phases of bits 0, 1, 2 ("A", "B", "C") joined with "/"; the waveform page shares it.
    static QString PhaseList(int bits);

private:
    void ShowWindow(const QList<uint16_t>& words);
    void SetReadControlsEnabled(bool enabled);

    RetrievalGuard* m_retrieval = nullptr;
};
