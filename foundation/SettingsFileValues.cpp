/*
 * Converts numbers, dates, times, addresses, texts and list codes between the program's values and
 * the strings kept in an IniFile. Writers give one fixed form that does not depend on the regional
 * settings, while parsers try that form first and the user's regional form second.
 * SettingsFileReader runs these parsers over single keys and gathers the names of those it cannot
 * read, in the section/key form that suits the notice built here. Decimals the user typed are
 * converted as text, so their digits survive the trip.
 */
#include "foundation/SettingsFileValues.h"

#include "foundation/IniFile.h"
#include "foundation/UserPrompt.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

const QString kDateForm = QStringLiteral("yyyy-MM-dd");
const QString kTimeForm = QStringLiteral("HH:mm:ss");

// The regional short date as earlier versions wrote it, its year in full.
QString RegionalDateFormat()
{
    // The test for "yyyy" comes first because replacing "yy" inside a four-digit year would double
    // it to eight letters. "dd.MM.yy" becomes "dd.MM.yyyy".
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The regional long time as earlier versions wrote it, without the time zone a time of day has not.
QString RegionalTimeFormat()
{
    QString result;
    bool quoted = false;
    // Only a "t" outside quotes is the zone; inside quotes it belongs to literal text and stays.
    // "h:mm:ss AP t" leaves a trailing space, which simplified() removes.
    for (const QChar c : QLocale().timeFormat(QLocale::LongFormat)) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            result += c;
    }
    return result.simplified();
}

}  // namespace

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as "0.3". Values that need
// 16 or 17 digits do not come back bit for bit.
QString SettingsNumberText(double value) { return QString::number(value, 'g', 15); }

QString SettingsDateText(const QDate& date) { return date.toString(kDateForm); }

QString SettingsTimeText(const QTime& time) { return time.toString(kTimeForm); }

QDate SettingsDefaultDate() { return QDate(2000, 1, 1); }
QTime SettingsDefaultTime() { return QTime(0, 0, 0); }

// An invalid date would format to an empty string, so the default takes its place and a full date
// is always written.
QString SettingsDateOrDefaultText(const QDate& date)
{
    return SettingsDateText(date.isValid() ? date : SettingsDefaultDate());
}

QString SettingsTimeOrDefaultText(const QTime& time)
{
    return SettingsTimeText(time.isValid() ? time : SettingsDefaultTime());
}

QString PaddedIPAddressText(const QString& text)
{
    // Four octets of at most three digits: each right-aligned in its three places, as the meters'
    // addresses show. One the user typed into the address mask holds its digits left-aligned
    // ("192.168.1  .5  "), and was filed so.
    const QStringList octets = text.split(QLatin1Char('.'));
    const bool digits = octets.size() == 4 && std::all_of(octets.cbegin(), octets.cend(), [](const QString& octet) {
        const QString number = octet.trimmed();
        return number.size() <= 3
            && std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    });
    if (!digits)
        return text.rightJustified(15, QLatin1Char(' '));
    QStringList aligned;
    for (const QString& octet : octets)
        aligned << octet.trimmed().rightJustified(3, QLatin1Char(' '));
    return aligned.join(QLatin1Char('.'));
}

std::optional<double> ParseSettingsNumber(const QString& text)
{
    QLocale invariant = QLocale::c();
    // Without this "1,234" would be read as 1234 before the decimal comma is considered.
    invariant.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = invariant.toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(value))
        return value;
    if (const std::optional<double> regional = ParseRegionalNumber(text))
        return regional;
    // A decimal comma written under another regional setting than the one read under.
    const QString trimmed = text.trimmed();
    // One comma and no point is the only case taken as a decimal comma: "2,5" gives 2.5, while
    // "1,234.5" stays unreadable.
    if (trimmed.count(QLatin1Char(',')) == 1 && !trimmed.contains(QLatin1Char('.'))) {
        const double comma = invariant.toDouble(QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        if (ok && std::isfinite(comma))
            return comma;
    }
    return std::nullopt;
}

std::optional<QDate> ParseSettingsDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed, kDateForm);
    if (!date.isValid())
        date = QLocale().toDate(trimmed, RegionalDateFormat());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> ParseSettingsTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    QTime time = QTime::fromString(trimmed, kTimeForm);
    if (!time.isValid())
        time = QLocale().toTime(trimmed, RegionalTimeFormat());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// Works on the text rather than the value, so "1,50" under a comma setting is filed as "1.50" with
// its last zero. Text that is no regional number is returned untouched, since replacing signs in
// it would alter it.
QString SettingsDecimalText(const QString& regionalText)
{
    const QLocale locale;
    if (!ParseRegionalNumber(regionalText))
        return regionalText;
    QString text = regionalText.trimmed();
    text.replace(locale.decimalPoint(), QStringLiteral("."));
    text.replace(locale.negativeSign(), QStringLiteral("-"));
    return text;
}

// Counterpart of SettingsDecimalText: "1.50" shows as "1,50" under a comma setting. Text that is a
// number in none of the accepted forms comes back as it stood in the file.
QString RegionalDecimalText(const QString& fileText)
{
    QLocale invariant = QLocale::c();
    invariant.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    QString text = fileText.trimmed();
    invariant.toDouble(text, &ok);
    if (!ok) {
        // A file of an earlier version holds the regional form it was written under: the
        // user's own stays, a decimal comma written under another setting becomes the user's.
        if (ParseRegionalNumber(text))
            return text;
        const QString comma = QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
        if (text.count(QLatin1Char(',')) != 1 || text.contains(QLatin1Char('.')))
            return fileText;
        invariant.toDouble(comma, &ok);
        if (!ok)
            return fileText;
        text = comma;
    }
    const QLocale locale;
    text.replace(QStringLiteral("."), locale.decimalPoint());
    text.replace(QStringLiteral("-"), locale.negativeSign());
    return text;
}

void WriteSettingsDecimal(IniFile& file, const QString& section, const QString& key, const QString& regionalText)
{
    file.writeString(section, key, SettingsDecimalText(regionalText));
}

// Empty only when the key is absent; a key with an empty value gives an empty string, so callers
// can tell the two apart.
std::optional<QString> ReadSettingsDecimal(const IniFile& file, const QString& section, const QString& key)
{
    if (!file.valueExists(section, key))
        return std::nullopt;
    return RegionalDecimalText(file.readString(section, key).trimmed());
}

bool SettingsFileHoldsKey(const IniFile& file, const QString& section, const QString& key)
{
    return file.valueExists(section, key);
}

// Group separators are refused, so where the point groups digits "1.234" is not silently taken as
// 1234.
std::optional<double> ParseRegionalNumber(const QString& text)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Three results: an empty text gives the default, a readable one its value, an unreadable one
// nullopt with "section/key" noted. Callers must handle nullopt by keeping their present value, as
// the notice tells the user. The template is instantiated only by the three methods below, so its
// definition can stay in this source file.
template <typename T, typename Parse>
std::optional<T> SettingsFileReader::Value(const QString& section, const QString& key, const T& defaultValue,
                                           Parse parse)
{
    const QString text = m_file.readString(section, key).trimmed();
    if (text.isEmpty())
        return defaultValue;
    std::optional<T> value = parse(text);
    if (!value)
        m_unreadable.append(section + QLatin1Char('/') + key);
    return value;
}

std::optional<double> SettingsFileReader::Number(const QString& section, const QString& key, double defaultValue)
{
    return Value(section, key, defaultValue, ParseSettingsNumber);
}

std::optional<QDate> SettingsFileReader::Date(const QString& section, const QString& key, const QDate& defaultValue)
{
    return Value(section, key, defaultValue, ParseSettingsDate);
}

std::optional<QTime> SettingsFileReader::Time(const QString& section, const QString& key, const QTime& defaultValue)
{
    return Value(section, key, defaultValue, ParseSettingsTime);
}

QString UnreadableSettingsNotice(const QString& fileName, const QStringList& keys)
{
    if (keys.isEmpty())
        return {};
    // Both arguments go into one arg() call, so a "%2" within the file name is not taken for a
    // placeholder.
    return QStringLiteral("These values of the file '%1' could not be read and were left as they were:\n%2")
        .arg(fileName, keys.join(QLatin1Char('\n')));
}

void ReportUnreadableSettings(const QString& fileName, const QStringList& keys)
{
    if (!keys.isEmpty())
        Prompt().warning(UnreadableSettingsNotice(fileName, keys));
}

// A secret's text never reaches the file; its key is written with an empty value instead.
void WriteSettingsText(IniFile& file, const QString& section, const QString& key, const QString& text, bool secret)
{
    file.writeString(section, key, secret ? QString() : text);
}

// For a secret, an empty value means that none was filed and gives nullopt, whereas an ordinary
// text may be empty. A secret that does stand in the file is still returned.
std::optional<QString> ReadSettingsText(const IniFile& file, const QString& section, const QString& key, bool secret)
{
    const QString text = file.readString(section, key).trimmed();
    if (secret && text.isEmpty())
        return std::nullopt;
    return text;
}

// Files the index of a code in the list. A non-negative code the list lacks is filed as -2 - code,
// which keeps -1 free for "no code". With codes {10, 20}: 20 gives 1, 5 gives -7, -3 gives -1.
int FiledCodePlace(int code, const QList<int>& codes)
{
    const qsizetype place = codes.indexOf(code);
    return place >= 0 ? int(place) : code < 0 ? -1 : -2 - code;
}

// Undoes FiledCodePlace and needs the list in the same order. With {10, 20}: 1 gives 20, -7 gives
// 5, and an index past the end, such as 2, gives -1.
int CodeOfFiledPlace(int filed, const QList<int>& codes)
{
    if (filed >= 0 && filed < codes.size())
        return codes[filed];
    return filed <= -2 ? -2 - filed : -1;
}

// Code 3 is filed as 2; code 0 and every negative code share -1, so a negative one is read back as
// 0.
int FiledPlusOneCode(int code) { return code < 0 ? -1 : code - 1; }

// Also accepts the -2 - code form of FiledCodePlace: 2 gives 3, -1 gives 0, -7 gives 5.
int CodeOfFiledPlusOne(int filed) { return filed >= -1 ? filed + 1 : -2 - filed; }
