#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// Texts the Dornix-N pages show for register blocks that are not plain scaled values: the event
// logs' channels and reasons, the device information (identity, module, run times, clock,
// wiring check) and the tariff in force. No widgets: the pages put these texts into controls.
namespace DornixTNDisplay {

using Words = QList<uint16_t>;

// The alarm log's channel of a parameter code (1..51); empty for any other code.
QString AlarmChannelName(int code);
// The power-quality event reason of a reason word: "Voltage Sag (A/C); Voltage Fail (A)".
QString PQEventReason(uint16_t word);
// "ON" for a set state, "OFF" for a clear one.
QString StateText(bool on);

// The text up to its first zero character.
QString CutAtZero(const QString& text);
// A module version ("101" -> "1.01"): the printable piece with a point after its first digit.
QString VersionText(const QString& piece);
// The model name of an identity's type code (characters 1-4), "Unknown" outside the series.
QString ModelName(const QString& typeCode);
// The module name of a module block's first character, empty for no known module.
QString ModuleName(QChar code);
// A signed 32-bit run time over two registers in 1/divisor hours: "1234.5 Hours".
QString RunTimeText(uint16_t high, uint16_t low, int decimals);
// The clock of seven registers from first (year .. second, weekday) with the weekday's name.
QString ClockText(const Words& words, int first);
// The wiring-check result: one line (CR LF ended) per fault bit set, "OK" when none.
QString WiringCheckText(uint16_t bits);
// The tariff in force (0 Sharp .. 3 Normal), empty for any other value.
QString TariffName(int tariff);

}  // namespace DornixTNDisplay
