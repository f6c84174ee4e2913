#pragma once

#include <QLatin1String>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <initializer_list>

// Small pieces the series' value formatters share.

namespace RegionalTextDetail {
// The decimal point and negative sign of the user's regional settings, looked up again only when
// the default locale changes (number texts are made for every value of every reply).
struct NumberMarks {
    QLocale locale = QLocale::c();
    QString point = QStringLiteral(".");
    QString minus = QStringLiteral("-");
    bool plain = true;  // "." and "-": printf's own
};

inline const NumberMarks& CurrentNumberMarks()
{
    thread_local NumberMarks marks;
    const QLocale locale;
    if (locale != marks.locale) {
        marks.locale = locale;
        marks.point = locale.decimalPoint();
        marks.minus = locale.negativeSign();
        marks.plain = marks.point == QLatin1String(".") && marks.minus == QLatin1String("-");
    }
    return marks;
}
}  // namespace RegionalTextDetail

// printf rounds the exact binary value with halves to even and never groups thousands; only
// the decimal point and the sign follow the user's regional settings. The text is made in one
// allocation, with room for a unit to follow (WithUnitText).
inline QString RegionalFixedText(double value, int decimals)
{
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    const int size = std::clamp(length, 0, int(sizeof buffer) - 1);
    const RegionalTextDetail::NumberMarks& marks = RegionalTextDetail::CurrentNumberMarks();
    QString text;
    text.reserve(size + 8);
    if (marks.plain) {
        text.append(QLatin1String(buffer, size));
        return text;
    }
    for (int i = 0; i < size; ++i) {
        if (buffer[i] == '.')
            text.append(marks.point);
        else if (buffer[i] == '-' && i == 0)
            text.append(marks.minus);
        else
            text.append(QLatin1Char(buffer[i]));
    }
    return text;
}

// The same, empty for a value that is not finite: a reading the meter could not take shows nothing.
inline QString FiniteFixedText(double value, int decimals)
{
    return std::isfinite(value) ? RegionalFixedText(value, decimals) : QString();
}

// The same, with not-a-number and the infinities by name ("NAN", "INF", "-INF").
inline QString NamedFixedText(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QLocale().negativeSign() + QStringLiteral("INF") : QStringLiteral("INF");
    return RegionalFixedText(value, decimals);
}

// Decimals by magnitude: most below thresholds' first, one fewer from each threshold reached.
inline int DecimalsByMagnitude(double value, int most, std::initializer_list<double> thresholds)
{
    const double magnitude = std::fabs(value);
    for (double threshold : thresholds) {
        if (magnitude < threshold)
            break;
        --most;
    }
    return most;
}

// The decimals of a single's text: those asked for, but no more than leave the seven significant
// digits a single carries (230.26328 keeps four); past them its text shows only the noise of the
// binary value. Digits before the point are never cut.
inline int SingleDecimals(double value, int decimals)
{
    constexpr int singleDigits = 7;
    int whole = 1;
    for (double limit = 10; std::fabs(value) >= limit && whole < singleDigits; limit *= 10)
        ++whole;
    return std::clamp(decimals, 0, singleDigits - whole);
}

// The value of a parameter code no catalogue names, an alarm record's or a setpoint's: the number
// the meter recorded, with neither unit nor scale, which belong to the code's quantity.
// signedRegister where the series keeps such values as signed words (-26175 rather than 39361).
inline QString UnnamedParameterText(quint16 word, bool signedRegister = false)
{
    return QString::number(signedRegister ? qint32(qint16(word)) : qint32(word));
}

// Digits and a unit; no digits (a value not shown) stay without unit. The unit is appended to
// the digits' own text (which RegionalFixedText leaves room for).
inline QString WithUnitText(QString digits, const char* unit)
{
    if (!digits.isEmpty())
        digits.append(QLatin1String(unit));
    return digits;
}

// The one character whose code the digits hold ("" for 0, a lone surrogate half or a code beyond 16 bits).
inline QString CharacterOfCodeText(const QString& digits)
{
    bool ok = false;
    const int code = digits.toInt(&ok);
    if (!ok || code <= 0 || code > 0xFFFF || QChar::isSurrogate(static_cast<char32_t>(code)))
        return QString();
    return QString(QChar(static_cast<char16_t>(code)));
}

// Two registers, high word first.
inline quint32 RegisterPairUnsigned(quint16 high, quint16 low) { return (quint32(high) << 16) | low; }
inline float RegisterPairSingle(quint16 high, quint16 low) { return std::bit_cast<float>(RegisterPairUnsigned(high, low)); }

// Firmware versions compare as texts of the same shape ("3.01").
inline bool FirmwareAtLeast(const QString& firmware, const char* version)
{
    return QString::compare(firmware, QLatin1String(version), Qt::CaseSensitive) >= 0;
}
