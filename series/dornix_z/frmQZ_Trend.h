#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_z/frmQZ_Page.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class TFormDornixZ;
class TZyTrend;

// Page 40: the meter's trend memory of 336 records, retrieved on request, drawn on a live
// recorder and saved as text, CSV or a workbook.
class TFrameQZ_Trend : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_Trend(TFormDornixZ* frame);
    void SetCommandsEnabled(bool enabled) override;

    void ButtonReadTrendClick();
    void ButtonSaveTrendClick();
    void ShowTrend();

    // The record reads of a ring pointer (1..336), oldest records first, 17 to a read.
    static QStringList TrendBlockRequests(int pointer);
    // The pointer, time and record steps of a retrieval, from the frame's reply display: true
    // when the block was one of them.
    static bool TakeRegisters(TFormDornixZ& frame, uint16_t start, const QList<uint16_t>& values);
    // The export lines: five header lines, the column titles, records 0 (oldest) to 335.
    QList<QStringList> TrendRows() const;

    QPushButton* ButtonReadTrend;
    QPushButton* ButtonSaveTrend;
    QLabel* LabelTrendCaption;
    TZyTrend* ZyTrend1;
};
