/*
 * Turns program values into texts and back: comma-led hexadecimal bytes for requests, numbers
 * typed with units, date-times, column letters and filtered names. The request builders end in
 * HexByte, a pair being two words and a word two bytes, while plain integers first pass
 * ProgramWord, ProgramByte or ProgramPair, which throw instead of cutting a value. The number
 * parsers throw ConversionError on a bad text, whereas the date-time functions put a default in
 * place of a bad part. No state is kept here, but the token functions shorten the caller's text.
 */
#include "foundation/glbMain.h"

#include "foundation/UserPrompt.h"

#include <QFontMetrics>
#include <QLocale>

#include <stdexcept>
#include <string>

namespace {

QString HexByte(unsigned value)
{
    // The mask lets WordToQueryBytes pass a whole word for its low byte: 0x1234 gives ",34". The
    // fill keeps two digits, so 10 gives ",0A".
    return QStringLiteral(",%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// Trim as the program always has: every character up to the blank counts as blank.
QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

// The number part of an edit text: trimmed, with the trailing unit (anything after the last
// digit) cut.
QString NumberPart(const QString& text)
{
    QString s = TrimBlanks(text);
    // "12.5 kWh" loses "h", "W", "k" and the blank. A text without digits ends empty, which the
    // callers' conversions refuse.
    while (!s.isEmpty() && !s.back().isDigit())
        s.chop(1);
    return s;
}

// "A,B" yields "A" and leaves "B"; the next call yields "B" and leaves nothing. After "A," the
// text is empty too, so a caller looping until then doesn't see the empty last field.
QString NextToken(QString& text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    QString token;
    if (at < 0) {
        token = text;
        text.clear();
    } else {
        token = text.left(at);
        text.remove(0, at + 1);
    }
    return token;
}

QString StripChars(const QString& text, QStringView set)
{
    // Trimming comes first, so a blank laid bare at an end by the deletion stays unless the set
    // holds the blank.
    QString result = TrimBlanks(text);
    result.removeIf([set](QChar c) { return set.contains(c); });
    return result;
}

bool IsValidDate(int year, int month, int day)
{
    // QDate also accepts negative years and years past 9999, which the four-digit year text has no
    // room for.
    return year >= 1 && year <= 9999 && QDate::isValid(year, month, day);
}

bool IsValidTime(int hour, int minute, int second)
{
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

} // namespace

QString WordToQueryBytes(WireWord word) { return HexByte(word.bits() >> 8) + HexByte(word.bits()); }

QString ByteToQueryByte(WireByte byte) { return HexByte(byte.bits()); }

QString PairToQueryBytes(WirePair pair) { return WordToQueryBytes(pair.high) + WordToQueryBytes(pair.low); }

QString WordsToQueryBytes(const QList<WireWord>& words)
{
    QString text;
    for (const WireWord word : words)
        text += WordToQueryBytes(word);
    return text;
}

// The wide parameter lets the check see the value before it is narrowed; cast unchecked, 65536
// would become 0.
WireWord ProgramWord(qint64 value)
{
    if (value < 0 || value > 0xFFFF)
        throw WireRangeError("a program word outside 0..0xFFFF: " + std::to_string(value));
    return WireWord::Bits(quint16(value));
}

WireByte ProgramByte(qint64 value)
{
    if (value < 0 || value > 0xFF)
        throw WireRangeError("a program byte outside 0..0xFF: " + std::to_string(value));
    return WireByte::Bits(quint8(value));
}

WirePair ProgramPair(qint64 value)
{
    if (value < 0 || value > 0xFFFFFFFFLL)
        throw WireRangeError("a program pair outside 0..0xFFFFFFFF: " + std::to_string(value));
    // 0x12345678 splits into high word 0x1234 and low word 0x5678.
    return {WireWord::Bits(quint16(value >> 16)), WireWord::Bits(quint16(value & 0xFFFF))};
}

// An invalid QTime reports -1 as its hour, so ProgramWord throws WireRangeError.
QString TimeToQueryWords(const QTime& time)
{
    return WordsToQueryBytes({ProgramWord(time.hour()), ProgramWord(time.minute()), ProgramWord(time.second())});
}

QString DateToQueryWords(const QDate& date)
{
    return WordsToQueryBytes({ProgramWord(date.year()), ProgramWord(date.month()), ProgramWord(date.day())});
}

QString TextToQueryBytes(const QString& text, int registers)
{
    QString result;
    // "ABC" in 2 registers gives ",41,42,43,00"; characters past the count are dropped.
    const qsizetype count = qsizetype(registers) * 2;
    for (qsizetype i = 0; i < count; ++i) {
        if (i >= text.size()) {
            result += QStringLiteral(",00");
            continue;
        }
        const char16_t code = text.at(i).unicode();
        result += HexByte(code <= 0xFF ? code : u'?');
    }
    return result;
}

QString NextCommaToken(QString& text)
{
    return NextToken(text, QLatin1Char(','));
}

QString NextSemicolonToken(QString& text)
{
    return NextToken(text, QLatin1Char(';'));
}

// A refusal quotes the text as typed (blanks at its ends aside), not the number part read from it,
// which for a text of no number is nothing.
double ParseFloatLoose(const QString& text)
{
    const QString number = NumberPart(text);
    QLocale locale;
    // With a comma as group separator, "1,234" is refused rather than read as 1234.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(number, &ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(TrimBlanks(text)));
    return value;
}

// "12.5" is refused, not rounded, since the point stays in the number part; a value beyond int is
// refused as well.
int ParseIntLoose(const QString& text)
{
    const QString number = NumberPart(text);
    bool ok = false;
    const int value = number.toInt(&ok, 10);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(TrimBlanks(text)));
    return value;
}

QString FormatDateTimeParts(int year, int month, int day, int hour, int minute, int second)
{
    if (!IsValidDate(year, month, day)) {
        year = 1;
        month = 1;
        day = 1;
    }
    if (!IsValidTime(hour, minute, second)) {
        hour = 0;
        minute = 0;
        second = 0;
    }
    // The checks above bound every field, so the text is always 19 characters long.
    return QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", year, month, day, hour, minute, second);
}

QString FormatPackedDateTime(quint16 w1, quint16 w2, quint16 w3)
{
    // 0x1805, 0x0F0A, 0x1E00 give "2024-05-15 10:30:00".
    return FormatDateTimeParts((w1 >> 8) + 2000, w1 & 0xFF, w2 >> 8, w2 & 0xFF, w3 >> 8, w3 & 0xFF);
}

QString FormatDateTimeText(const QDateTime& dateTime)
{
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    return FormatDateTimeParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QDateTime ParseDateTimeText(const QString& text)
{
    // Each part is the text between its separators, read as a plain integer.
    auto between = [&text](qsizetype from, qsizetype to) {
        // A negative length would make mid() return the whole rest of the text. The empty string
        // fails toInt instead, so the part counts as unreadable.
        if (from < 0 || to < from)
            return QString();
        return text.mid(from, to - from);
    };
    auto toInt = [](const QString& part, int& out) {
        bool ok = false;
        out = part.toInt(&ok, 10);
        return ok;
    };

    const qsizetype dash1 = text.indexOf(QLatin1Char('-'));
    const qsizetype dash2 = dash1 < 0 ? -1 : text.indexOf(QLatin1Char('-'), dash1 + 1);
    qsizetype blank = text.indexOf(QLatin1Char(' '));
    // Without a blank the date runs to the end, and start then lies past the text, which leaves
    // the time at 00:00:00.
    if (blank < 0)
        blank = text.size();

    QDate date(1, 1, 1);
    int year = 0, month = 0, day = 0;
    // The date is replaced only when all three numbers read and fit together, so no half-read date
    // results.
    if (dash2 >= 0 && toInt(text.left(dash1), year) && toInt(between(dash1 + 1, dash2), month)
        && toInt(between(dash2 + 1, blank), day) && IsValidDate(year, month, day))
        date = QDate(year, month, day);

    QTime time(0, 0, 0);
    const qsizetype start = blank + 1;
    const qsizetype colon1 = start < text.size() ? text.indexOf(QLatin1Char(':'), start) : -1;
    const qsizetype colon2 = colon1 < 0 ? -1 : text.indexOf(QLatin1Char(':'), colon1 + 1);
    int hour = 0, minute = 0, second = 0;
    // The seconds run to the end of the text, so "10:20:30.5" fails as a whole and gives 00:00:00.
    if (colon2 >= 0 && toInt(between(start, colon1), hour) && toInt(between(colon1 + 1, colon2), minute)
        && toInt(text.mid(colon2 + 1), second) && IsValidTime(hour, minute, second))
        time = QTime(hour, minute, second);

    return QDateTime(date, time);
}

QString BytesToHexText(const QByteArray& bytes)
{
    QString result;
    result.reserve(bytes.size() * 3);
    // Where char is signed, the cast keeps bytes from 0x80 up from turning negative and printing
    // more than two digits.
    for (const char b : bytes)
        result += QStringLiteral("%1 ").arg(quint8(b), 2, 16, QLatin1Char('0')).toUpper();
    return result;
}

QString ExcelColumnName(int column)
{
    QString result;
    while (column > 0) {
        // The letters have no zero, hence the step down before each division: 28 becomes 27,
        // giving "B" and 1, then 0 gives "A", so "AB".
        --column;
        result.prepend(QChar(u'A' + column % 26));
        column /= 26;
    }
    return result;
}

QString DegreeSymbol()
{
    return QStringLiteral("\u00B0");
}

QString DegreeCelsius()
{
    return QStringLiteral("\u00B0C");
}

QString DegreeFahrenheit()
{
    return QStringLiteral("\u00B0F");
}

QSize MeasureAverageChar(const QFontMetrics& metrics)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

bool InputQueryDialog(const QString& caption, const QString& prompt, QString& value, const QFont* font)
{
    const std::optional<QString> entered = Prompt().input(caption, prompt, value, font);
    // An empty text that was confirmed still counts as entered and replaces value.
    if (!entered)
        return false;
    value = *entered;
    return true;
}

QString StripDescriptionChars(const QString& text)
{
    return StripChars(text, u"\"()*/:<>?[\\]|");
}

// Differs from the description filter only in keeping parentheses.
QString StripFileNameChars(const QString& text)
{
    return StripChars(text, u"\"*/:<>?[\\]|");
}

QString StripConnectionNameChars(const QString& text)
{
    return StripChars(text, u"\"()*+,/:;<=>?[\\]|");
}

// The set holds the blank, so inner blanks go too; of the ASCII punctuation only "-", "." and "_"
// stay.
QString StripHostNameChars(const QString& text)
{
    return StripChars(text, u" !\"#$%&'()*+,/:;<=>?@[\\]^`{|}~");
}

// Deletes the period, which the other filters keep, and keeps the slash, which they delete.
QString StripCategoryNameChars(const QString& text)
{
    return StripChars(text, u"\"!*+,.:;<=>?[\\]|");
}

QString RegionalNumberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Fifteen digits hide binary rounding, so 0.1 + 0.2 prints as 0.3; from 1e15 on the format
    // changes to an exponent.
    return locale.toString(value, 'g', 15);
}
