#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/falko350/Falko350Format.h"
#include "series/falko350/frmFK3_Page.h"

#include <QList>
#include <QString>

#include <cstdint>

class TFormFalko350;
class TFormFalko350Form;

// What both real-time pages share: voltage, current and power, the relays, the energy presets.
class TFrameFK3_RTMetering : public TFrameFK3_Page {
    Q_OBJECT
public:
    explicit TFrameFK3_RTMetering(TFormFalko350* frame);
    void ShowCoils(const QList<bool>& states) override;
    void SpeedRO1Click() { RelayClick(1); }
    void SpeedRO2Click() { RelayClick(2); }
    // Clicking an energy or charge value: the input box with the value, then its preset.
    void PresetClick(QLabel* label);

    QPushButton* SpeedRO1 = nullptr;
    QPushButton* SpeedRO2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Makes a value label a preset: charge or energy, to the register pair from reg.
    void MakePreset(const QString& name, bool charge, uint16_t reg);
    // The "Control" buttons of both relays, beside their states.
    void AddRelayControls();
    void RelayClick(int relay);
};

// The value texts of the real-time rows of both groups, each from a register pair.
namespace FalkoRTValue {

inline constexpr FalkoFormatter Voltage = RegisterPair<&Falko350Format::FormatFloatVoltage>;
inline constexpr FalkoFormatter Current = RegisterPair<&Falko350Format::FormatFloatCurrent>;
inline constexpr FalkoFormatter Power = RegisterPair<&Falko350Format::FormatFloatActivePower>;
inline constexpr FalkoFormatter Energy = RegisterPair<&Falko350Format::FormatEnergyKWh>;
inline constexpr FalkoFormatter Charge = RegisterPair<&Falko350Format::FormatChargeAh>;
// In the unit of the meter's model and analog output kind, which the form knows.
QString Analog(const TFormFalko350Form& f, const QList<uint16_t>& v, int w);

}  // namespace FalkoRTValue
