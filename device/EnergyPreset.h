#pragma once

#include "app/WidgetsFwd.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QFont;
class TFormDeviceLogic;

// Turns the value typed for an energy preset into its register value (tenths or thousandths of
// the unit), asked once the value is typed; throws ConversionError for a text that is no such number.
using EnergyPresetParser = std::function<qint32(const QString& text)>;

// "Initializing energy (Are you sure?)" offering text, then the series' parse of what was typed.
// None when the question was cancelled or the value refused (shown as an error).
std::optional<qint32> AskEnergyPresetValue(QString text, const QFont& font, const EnergyPresetParser& parse);

// The write of an energy register's two words.
QString EnergyPresetWrite(uint16_t reg, qint32 value);

// A clicked energy value set on the meter: the write gate, the question offering the value shown
// without its unit, then the write of the new value at reg. The request to queue; empty when the
// gate, the question or the parse stopped it.
QString EnergyPresetRequest(TFormDeviceLogic* form, const QLabel* label, uint16_t reg, const QFont& font,
                            const EnergyPresetParser& parse);
