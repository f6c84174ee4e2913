#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_z/frmQZ_ListPage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class TFormDornixZ;
class TFormDornixZForm;
class TZyAlarmTrend;

// Page 39: the headers of the five stored waveforms, the retrieval of the selected record's
// samples (kept in its "Data" column while the page lives), its graph and export, and the
// capture command.
class TFrameQZ_Wave : public TFrameQZ_ListPage {
    Q_OBJECT
public:
    explicit TFrameQZ_Wave(TFormDornixZ* frame);
    void SetCommandsEnabled(bool enabled) override;

    void ListViewWaveSelectItem();
    void ButtonReadWaveClick();
    void ButtonSaveWaveClick();
    void ButtonRecCurWaveClick();
    void ShowSelectedWaveform();

    // The twelve sample reads of a record (row 0..4).
    static QStringList WaveSampleRequests(int record);
    // A sample value of channel 0..5 (even: voltage, odd: current) as the retrieval keeps it.
    static double WaveSampleValue(const TFormDornixZForm& form, int channel, qint16 raw);
    // The retrieval's sample step, from the frame's reply display: true when the block was a
    // sample block (start 0x1681..0x2970, exactly 80 registers).
    static bool TakeRegisters(TFormDornixZ& frame, uint16_t start, const QList<uint16_t>& values);
    // The export lines of a row: five header lines, the column titles, samples -80..79.
    QList<QStringList> WaveformRows() const;

    QTreeWidgetItem* SelectedRow() const;

    QPushButton* ButtonReadWave;
    QPushButton* ButtonSaveWave;
    QPushButton* ButtonRecCurWave;
    QLabel* LabelWaveCaption;
    TZyAlarmTrend* ZyAlarmTrend1;
};
