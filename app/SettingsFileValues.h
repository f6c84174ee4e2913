#pragma once

#include <QString>

#include <optional>

class IniFile;

// Values of the keyed settings models as their device-settings files hold them.

// A number in the user's decimal form, group separators refused; none for a text that is no
// finite number.
std::optional<double> ParseRegionalNumber(const QString& text);

// A text field: a secret (a password) is written empty.
void WriteSettingsText(IniFile& file, const QString& section, const QString& key, const QString& text, bool secret);
// A text field read back trimmed; none for a secret read empty, so the model keeps the one it holds.
std::optional<QString> ReadSettingsText(const IniFile& file, const QString& section, const QString& key, bool secret);
