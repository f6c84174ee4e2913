#pragma once

// The time-of-use energy and demand tables of both register maps: one design from a table per
// page. Serves the page units TFrameQNT_SumTimeEnergy, TFrameQNT_UltimoTimeEnergy,
// TFrameQN9_SumTimeEnergy, TFrameQN9_UltimoTimeEnergy and TFrameQN9_TouDemand.

#include "series/dornix_n/frmQN_ViewPage.h"

struct QNTOUDesign;

// The time-of-use pages: tariff tables filled from their blocks, presets of clickable values,
// per-tariff demand clears where the page has them, and the Save of all tables.
class QNTOUPage : public QNViewPage {
    Q_OBJECT
public:
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    void ButtonSaveClick() const;
    // Tariff 0 Sharp .. 4 Total.
    void ClearDemand(int tariff);
    void ButtonClearSharpClick() { ClearDemand(0); }
    void ButtonClearPeakClick() { ClearDemand(1); }
    void ButtonClearValleyClick() { ClearDemand(2); }
    void ButtonClearNormalClick() { ClearDemand(3); }
    void ButtonClearTotalClick() { ClearDemand(4); }

    // The rows Save writes.
    QList<QStringList> SavedRows() const;

protected:
    QNTOUPage(TFormDornixTN* owner, const QNTOUDesign& design);
    void ValueClicked(QNClickLabel* label) override;

private:
    const QNTOUDesign& m_design;
};

// Current and prior month below firmware "3.01".
class TFrameQNT_SumTimeEnergy : public QNTOUPage {
    Q_OBJECT
public:
    explicit TFrameQNT_SumTimeEnergy(TFormDornixTN* owner);
};

class TFrameQNT_UltimoTimeEnergy : public QNTOUPage {
    Q_OBJECT
public:
    explicit TFrameQNT_UltimoTimeEnergy(TFormDornixTN* owner);
};

// Current and prior month from firmware "3.01": accumulated and incremental tables.
class TFrameQN9_SumTimeEnergy : public QNTOUPage {
    Q_OBJECT
public:
    explicit TFrameQN9_SumTimeEnergy(TFormDornixTN* owner);
};

class TFrameQN9_UltimoTimeEnergy : public QNTOUPage {
    Q_OBJECT
public:
    explicit TFrameQN9_UltimoTimeEnergy(TFormDornixTN* owner);
};

// The maximum demand by tariff from firmware "3.01".
class TFrameQN9_TouDemand : public QNTOUPage {
    Q_OBJECT
public:
    explicit TFrameQN9_TouDemand(TFormDornixTN* owner);
};
