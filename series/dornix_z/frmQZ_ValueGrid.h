#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_z/frmQZ_Page.h"

class QEvent;
class QObject;
class TFormDornixZ;

// Page units served by TFrameQZ_ValueGrid, each named in the frame's page table:
// TFrameQZ_RTEnergy, TFrameQZ_MonthTimeEnergy(_A/_B/_C), TFrameQZ_UltimoTimeEnergy(_A/_B/_C),
// TFrameQZ_SumTimeEnergy(_A/_B/_C), TFrameQZ_RTEnergyFreeze, TFrameQZ_MonthTimeEnergyFreeze(_A/_B/_C),
// TFrameQZ_SumTimeEnergyFreeze(_A/_B/_C), TFrameQZ_DayVEligibility, TFrameQZ_MonthVEligibility,
// TFrameQZ_YearVEligibility, TFrameQZ_SumVEligibility and TFrameQZ_VEligibilityFreeze.

// Pages 8-29 and 32-36: fixed grids of energy or eligibility values; on the presettable energy
// pages a click on a value presets it in the meter.
class TFrameQZ_ValueGrid : public TFrameQZ_Page {
    Q_OBJECT
public:
    TFrameQZ_ValueGrid(TFormDornixZ* frame, int pageId);
    // The preset of a clicked value label (its Tag property holds the register address).
    void LabelEp_posClick(QLabel* label);
    bool Presettable() const { return m_presettable; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_presettable = false;
};
