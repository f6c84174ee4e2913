#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/selvar680/frmSv680_Page.h"

#include <QList>

#include <cstdint>

// The "Energy" page: real-time energies and the energies of the current and prior month by
// tariff, of the incoming circuit and the chosen user; energy clear and presets by click.
class TFrameSv680_Energy : public TFrameSv680_UserPage {
    Q_OBJECT
public:
    explicit TFrameSv680_Energy(TFormSelvar680* owner);
    void EnableUserLabels() override;
    void ButtonClearEnergyClick();
    // A click on a value: the input box, then the preset of its counter. Nothing for the prior
    // month.
    void ValueClick(QLabel* label);

protected:
    void ShowReadings(uint16_t start, const QList<uint16_t>& words) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
