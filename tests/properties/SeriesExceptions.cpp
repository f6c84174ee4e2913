/*
 * Keeps the exception rows of all series in one table keyed by series name, and holds the rules
 * that judge held words and shown numbers. SeriesExceptions objects fill the table as they are
 * constructed, and the static lookups read it, so a series must be registered before it is looked
 * up. The rules keep no state: they reach the meter's words and the page's texts only through the
 * callbacks passed in.
 */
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
    // Built at the first call, so a namespace-scope object of another source file can register
    // whatever the order of static initialization.
    static QHash<QString, QList<ExceptionRow>> tables;
    return tables;
}

}  // namespace

SeriesExceptions::SeriesExceptions(const char* series, QList<ExceptionRow> rows)
{
    // Appends: a second registration under the same name adds to the first one's rows.
    Tables()[QString::fromLatin1(series)] += rows;
}

const QList<ExceptionRow>& SeriesExceptions::Of(const QString& series)
{
    // Outlives the call, since an unknown series gets a reference to it.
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
    // The middle word is shared: its high byte is the day, its low byte the hour. 0x1802 0x1D0C
    // 0x1E00 reads 2024-02-29, 12:30:00.
    const uint16_t a = held(first), b = held(uint16_t(first + 1)), c = held(uint16_t(first + 2));
    if (date)
        return QDate(2000 + (a >> 8), a & 0xFF, b >> 8).isValid();
    return (b & 0xFF) < 24 && (c >> 8) < 60 && (c & 0xFF) < 60;
}

bool filed::Number(const ExceptionRow& row, const HeldWords& held)
{
    // 0x3F80 0x0000 is 1.0; 0x7F80 0x0000 is infinity and fails, as a NaN does.
    const uint32_t bits = (uint32_t(held(row.first)) << 16) | held(uint16_t(row.first + 1));
    return std::isfinite(std::bit_cast<float>(bits));
}

QList<uint16_t> TextAsFiled(const ExceptionRow& row, const HeldWords& held)
{
    QByteArray bytes;
    for (int a = row.first; a <= row.last; ++a)
        bytes.append(char(held(uint16_t(a)) >> 8)).append(char(held(uint16_t(a)) & 0xFF));
    // Cut before trimming, so blanks just ahead of the zero byte count as trailing ones.
    if (const qsizetype end = bytes.indexOf('\0'); end >= 0)
        bytes.truncate(end);
    QString text = QString::fromLatin1(bytes);
    // The pair goes first, or a CR LF would become two blanks.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray kept = text.trimmed().toLatin1();
    QList<uint16_t> words;
    for (int a = row.first; a <= row.last; ++a) {
        const qsizetype at = 2 * (a - row.first);
        // Zero past the text's end: "ABC" over three registers gives 0x4142, 0x4300, 0x0000.
        const auto byte = [&](qsizetype i) { return i < kept.size() ? uint8_t(kept[i]) : uint8_t(0); };
        words << uint16_t((byte(at) << 8) | byte(at + 1));
    }
    return words;
}

namespace {

// The unit of the last digit of a number's text (1 for "100", 0.01 for "2.50", of its mantissa).
double LastDigitUnit(const QString& text)
{
    const QString mantissa = text.section(QLatin1Char('e'), 0, 0, QString::SectionCaseInsensitiveSeps);
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    return point < 0 ? 1.0 : std::pow(10.0, -double(mantissa.size() - point - 1));
}

}  // namespace

QString NumberInQuantityPicked(const ExceptionRow& row, const DerivedEdit& edit)
{
    const QString name = QLatin1String(row.shows);
    const QString before = edit.shownBefore(name).trimmed();
    const QString now = edit.shownNow(name).trimmed();
    if (edit.editedShows.trimmed() == QLatin1String("None")) {
        if (!now.isEmpty() || edit.written(row.first) != 0 || edit.written(uint16_t(row.first + 1)) != 0)
            return QStringLiteral("%1 shows '%2' and went as 0x%3 0x%4, no quantity shows no text and goes as 0.0")
                .arg(name, now)
                .arg(edit.written(row.first), 4, 16, QLatin1Char('0'))
                .arg(edit.written(uint16_t(row.first + 1)), 4, 16, QLatin1Char('0'));
        return {};
    }
    bool wasNumber = false, isNumber = false;
    const double was = before.isEmpty() ? 0 : before.toDouble(&wasNumber);
    const double is = now.toDouble(&isNumber);
    const double off = std::abs(was - is);
    // Each text may be off by half its last digit: "2.50" against "2.5" allows 0.055, so "2.6"
    // fails. An empty text counts as 0 with unit 1. The relative limit serves large numbers.
    if (isNumber && (wasNumber || before.isEmpty())
        && (off <= 0.5 * ((before.isEmpty() ? 1 : LastDigitUnit(before)) + LastDigitUnit(now)) + 1e-9
            || off <= std::abs(was) * 1e-6))
        return {};
    return QStringLiteral("%1 showed '%2', shows '%3' in the quantity picked").arg(name, before, now);
}

QStringList SeriesExceptions::Series()
{
    // QHash keeps no order, so the names come in an arbitrary one.
    return Tables().keys();
}

}  // namespace props
