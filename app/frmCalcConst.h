#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDialog>
#include <QString>

#include <optional>

// The pulse-constant arithmetic: from the primary maximum power, the PT and CT ratios and the
// pulse timing, the secondary power and the range of pulse constants a meter can produce.
struct PulseConstants {
    double Ratio = 0;            // r = (PT1 / PT2) x (CT1 / CT2)
    double SecondaryPower = 0;   // P2 = P1 / r
    double MaxSecondary = 0;     // Kmax = 3600000 / t / P2, truncated: pulses per kWh(kvarh)
    double MinSecondary = 1;
    double MaxPrimary = 0;       // r / 1: kWh(kvarh) per pulse
    double MinPrimary = 0;       // r / Kmax
    QString Error;               // set instead of results that would be infinite or meaningless
};
PulseConstants CalculatePulseConstants(double primaryPower, double pt1, double pt2, double ct1, double ct2,
                                       int pulseWidth, int minInterval);
// Numbers as the calculator shows them: up to 15 significant digits, no trailing zeros.
QString FormatCalcNumber(double value);

// "Calculate Pulse Constant": created once with the main window and shown without blocking.
class TFormCalcConst : public QDialog {
    Q_OBJECT
public:
    explicit TFormCalcConst(QWidget* parent = nullptr);

    QLineEdit* EditMaxPower1;
    QLineEdit* EditPT1;
    QLineEdit* EditPT2;
    QLineEdit* EditCT1;
    QLineEdit* EditCT2;
    QLineEdit* EditMaxPower2;
    QLineEdit* EditPulseWidth;
    QLineEdit* EditMinInterval;
    QLineEdit* EditMaxPulseConst2;
    QLineEdit* EditMinPulseConst2;
    QLineEdit* EditMaxPulseConst1;
    QLineEdit* EditMinPulseConst1;
    QLineEdit* EditCurPulseConst2;
    QLineEdit* EditCurPulseConst1;
    // 0 none, 1 the primary conversion edit was left last, 2 the secondary one.
    int LastEdited = 0;

    void ButtonCalcClick();
    void ButtonUpdateClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The number in an edit; nullopt after telling the user which field is wrong.
    std::optional<double> readNumber(QLineEdit* edit, const QString& field) const;
    std::optional<double> readRatio() const;
};
