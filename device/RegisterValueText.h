#pragma once

#include <QLatin1String>
#include <QLocale>
#include <QString>

#include <bit>
#include <cstdio>

// Small pieces the series' value formatters share.

// printf rounds the exact binary value with halves to even and never groups thousands; only
// the decimal point and the sign follow the user's regional settings.
inline QString RegionalFixedText(double value, int decimals)
{
    const QLocale locale;
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    QString text = QString::fromLatin1(buffer);
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, locale.negativeSign());
    return text;
}

// Two registers, high word first.
inline quint32 RegisterPairUnsigned(quint16 high, quint16 low) { return (quint32(high) << 16) | low; }
inline float RegisterPairSingle(quint16 high, quint16 low) { return std::bit_cast<float>(RegisterPairUnsigned(high, low)); }

// Firmware versions compare as texts of the same shape ("3.01").
inline bool FirmwareAtLeast(const QString& firmware, const char* version)
{
    return QString::compare(firmware, QLatin1String(version), Qt::CaseSensitive) >= 0;
}
