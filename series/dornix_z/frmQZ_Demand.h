#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_z/frmQZ_Page.h"

#include <QList>

#include <cstdint>

class TFormDornixZ;

// Page 2: the demand list, the end of the prior period and three commands.
class TFrameQZ_Demand : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_Demand(TFormDornixZ* frame);
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& values) override;
    bool KeepsBlock(uint16_t start, qsizetype count) const override;
    QTreeWidget* ListViewDemand;
    QPushButton* ButtonClearDemandMemory;
    QPushButton* ButtonClearDemandPeak;
    QPushButton* ButtonSyncDemand;
};
