#pragma once

#include "foundation/WidgetsFwd.h"
#include "foundation/WireWord.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QFont;
class TFormDeviceLogic;

// Turns the value typed for an energy preset into its counter's two registers; throws
// ConversionError for a text that is no number or a value the counter cannot hold.
using EnergyPresetParser = std::function<WirePair(const QString& text)>;

// How a counter holds its value: an unsigned counter takes no negative value, a signed one no
// value past 2^31 - 1, and neither takes what its 32 bits cannot.
enum class EnergyCounter { Unsigned, Signed };

// The typed number (a unit after it is cut) in steps of 1 / scale, as counter holds it: a number
// between two steps is refused naming the nearest (EntryCheck::StepValue).
WirePair EnergyPresetWords(const QString& text, double scale, EnergyCounter counter);

// The caption of a preset's question, and of what a series tells when the scale the preset
// takes is not known yet: "Initializing energy (Are you sure?)".
QString EnergyPresetCaption();

// "Initializing energy (Are you sure?)" offering text, then the series' parse of what was typed.
// None when the question was cancelled or the value refused (shown as an error).
std::optional<WirePair> AskEnergyPresetValue(QString text, const QFont& font, const EnergyPresetParser& parse);

// The write of an energy register's two words.
QString EnergyPresetWrite(uint16_t reg, WirePair value);

// A clicked energy value set on the meter: the write gate, the question offering the value shown
// without its unit, then the write of the new value at reg. The request to queue; empty when the
// gate, the question or the parse stopped it.
QString EnergyPresetRequest(TFormDeviceLogic* form, const QLabel* label, uint16_t reg, const QFont& font,
                            const EnergyPresetParser& parse);
