#include "tests/properties/SeriesExceptions.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <bit>
#include <cmath>

namespace props {

namespace {

QHash<QString, QList<ExceptionRow>>& Tables()
{
    static QHash<QString, QList<ExceptionRow>> tables;
    return tables;
}

}  // namespace

SeriesExceptions::SeriesExceptions(const char* series, QList<ExceptionRow> rows)
{
    Tables()[QString::fromLatin1(series)] += rows;
}

const QList<ExceptionRow>& SeriesExceptions::Of(const QString& series)
{
    static const QList<ExceptionRow> none;
    const auto it = Tables().constFind(series);
    return it == Tables().constEnd() ? none : *it;
}

QList<ExceptionRow> SeriesExceptions::Of(const QString& series, const QString& firmware)
{
    QList<ExceptionRow> rows;
    for (const ExceptionRow& row : Of(series))
        if (row.ForFirmware(firmware))
            rows << row;
    return rows;
}

bool filed::TimeOfDay(const ExceptionRow& row, const HeldWords& held)
{
    return held(row.first) < 24 && held(uint16_t(row.first + 1)) < 60 && held(uint16_t(row.first + 2)) < 60;
}

bool filed::DateForms(uint16_t year, const HeldWords& held)
{
    return QDate(held(year), held(uint16_t(year + 1)), held(uint16_t(year + 2))).isValid();
}

bool filed::StampForms(uint16_t first, const HeldWords& held, bool date)
{
    const uint16_t a = held(first), b = held(uint16_t(first + 1)), c = held(uint16_t(first + 2));
    if (date)
        return QDate(2000 + (a >> 8), a & 0xFF, b >> 8).isValid();
    return (b & 0xFF) < 24 && (c >> 8) < 60 && (c & 0xFF) < 60;
}

bool filed::Number(const ExceptionRow& row, const HeldWords& held)
{
    const uint32_t bits = (uint32_t(held(row.first)) << 16) | held(uint16_t(row.first + 1));
    return std::isfinite(std::bit_cast<float>(bits));
}

QList<uint16_t> TextAsFiled(const ExceptionRow& row, const HeldWords& held)
{
    QByteArray bytes;
    for (int a = row.first; a <= row.last; ++a)
        bytes.append(char(held(uint16_t(a)) >> 8)).append(char(held(uint16_t(a)) & 0xFF));
    if (const qsizetype end = bytes.indexOf('\0'); end >= 0)
        bytes.truncate(end);
    QString text = QString::fromLatin1(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray kept = text.trimmed().toLatin1();
    QList<uint16_t> words;
    for (int a = row.first; a <= row.last; ++a) {
        const qsizetype at = 2 * (a - row.first);
        const auto byte = [&](qsizetype i) { return i < kept.size() ? uint8_t(kept[i]) : uint8_t(0); };
        words << uint16_t((byte(at) << 8) | byte(at + 1));
    }
    return words;
}

QStringList SeriesExceptions::Series()
{
    return Tables().keys();
}

}  // namespace props
