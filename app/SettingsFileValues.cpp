/*
 * Reads and writes single values of settings files, keeping secrets out of them.
 */
#include "app/SettingsFileValues.h"

#include "app/IniFile.h"

#include <QLocale>

#include <cmath>

std::optional<double> ParseRegionalNumber(const QString& text)
{
    // Under an English locale "1234.5" is read, while "1,234.5" is refused.
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // QLocale also reads "inf" and "nan" as numbers; neither may reach a setting.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void WriteSettingsText(IniFile& file, const QString& section, const QString& key, const QString& text, bool secret)
{
    file.writeString(section, key, secret ? QString() : text);
}

std::optional<QString> ReadSettingsText(const IniFile& file, const QString& section, const QString& key, bool secret)
{
    const QString text = file.readString(section, key).trimmed();
    if (secret && text.isEmpty())
        return std::nullopt;
    return text;
}
