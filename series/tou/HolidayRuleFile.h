#pragma once

#include "series/tou/HolidayTables.h"

#include <QString>

// The holiday rule file: INI text whose section "Dornix-TN" keeps the 50 holiday definitions
// under "ActualDate1".."ActualDate50", "HolidayCode1".."HolidayCode50", "Sched1".."Sched50".
// The device-settings files of the three series carry the same keys in the same section, so
// either kind of file can be loaded, and saving into one replaces only those keys.

inline const QString HolidayRuleSection = QStringLiteral("Dornix-TN");
// The file dialogs' filter (in Qt's form) and default extension.
QString HolidayRuleFileFilter();
inline const QString HolidayRuleFileSuffix = QStringLiteral("pmt");

// Reads the definitions of a rule file. A missing key gives an empty date or position 0, a code
// or schedule that is no decimal integer position 0. A file that cannot be read or is not INI
// text is refused: false, definitions unchanged, error tells why.
bool LoadHolidayRules(const QString& fileName, HolidayDefinitions& definitions, QString& error);

// Writes the definitions into the file, keeping everything else it holds; a new file gets the
// section alone. An existing file that is not INI text is refused and left as it was.
bool SaveHolidayRules(const QString& fileName, const HolidayDefinitions& definitions, QString& error);
