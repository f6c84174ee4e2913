#pragma once

#include "foundation/IniFile.h"
#include "foundation/WireWord.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QTime>

#include <array>
#include <memory>
#include <stdexcept>

class QFont;
class QFontMetrics;

// Program-wide values. The start-up and the main window set them; everything else reads them.
inline QString ProgramFolder;                   // folder of the executable, with a trailing "/"
inline std::unique_ptr<IniFile> SettingsFile;   // "Tivora.ini" while the main window lives
inline QString SettingsTextAtLoad;              // its text as loaded, compared when closing
inline std::array<QString, 8> InstanceSlots;    // mirror of the instance slots "1".."8"
inline int MaxMDIChildCount = 12;               // window limit, 1..20

// A text that should hold a number and does not. Writers let it travel to the error report
// that shows its message.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Up to 15 significant digits in the user's decimal form, never with group separators: the texts
// of readings computed from the meter's words and of values logged or exported, which a column
// or a file would split at a separator.
QString RegionalNumberText(double value);

// Parts of request texts: every byte as a comma and two upper-case hexadecimal digits, so they
// append directly to the head of a write request.
// They take typed words only, so that no value is cut to its low bits on the way: an entry is
// typed by its register's encoder (EntryCheck), a word of the program's own by ProgramWord.
QString WordToQueryBytes(WireWord word);  // 0x1234 -> ",12,34"
QString ByteToQueryByte(WireByte byte);   // 10 -> ",0A"
QString PairToQueryBytes(WirePair pair);  // high word then low word, most significant byte first
QString WordsToQueryBytes(const QList<WireWord>& words);
QString TimeToQueryWords(const QTime& time); // hour, minute, second as words
QString DateToQueryWords(const QDate& date); // full year, month, day as words
// Exactly 2 x registers bytes: the Latin-1 code of each character ("?" outside Latin-1),
// ",00" past the end of the text; nothing for registers <= 0.
QString TextToQueryBytes(const QString& text, int registers);

// Take the first token off text: the characters before the first separator; text loses them
// and the separator. Without a separator the token is the whole text and text becomes empty.
QString NextCommaToken(QString& text);
QString NextSemicolonToken(QString& text);

// Numbers in edit texts that may carry a unit ("12.5 kWh"): blanks trimmed, trailing characters
// that are not digits cut, the rest read in the default locale. Throws ConversionError.
double ParseFloatLoose(const QString& text);
int ParseIntLoose(const QString& text);

// Date-time texts "yyyy-MM-dd hh:mm:ss". An impossible date prints as 0001-01-01 and an
// impossible time as 00:00:00, each judged by itself.
QString FormatDateTimeParts(int year, int month, int day, int hour, int minute, int second);
// Year = 2000 + high byte of w1, month = low byte of w1, day/hour = w2, minute/second = w3.
QString FormatPackedDateTime(quint16 w1, quint16 w2, quint16 w3);
QString FormatDateTimeText(const QDateTime& dateTime);
// Never fails: an unreadable date part gives 0001-01-01, an unreadable time part 00:00:00.
QDateTime ParseDateTimeText(const QString& text);

QString BytesToHexText(const QByteArray& bytes); // "01 03 " for the bytes 01 03
QString ExcelColumnName(int column);             // 1 "A", 27 "AA", 702 "ZZ"; <= 0 empty

QString DegreeSymbol();     // "°"
QString DegreeCelsius();    // "°C"
QString DegreeFahrenheit(); // "°F"

// Average character size of a font: the width of "A".."Z" and "a".."z" over 52, the height.
QSize MeasureAverageChar(const QFontMetrics& metrics);

// A modal input box through Prompt(); on OK value takes the entered text and the result is
// true, otherwise value stays as it was.
bool InputQueryDialog(const QString& caption, const QString& prompt, QString& value,
                      const QFont* font = nullptr);

// Name filters: trim blanks at both ends, then delete every character of the filter's set.
QString StripDescriptionChars(const QString& text);
QString StripFileNameChars(const QString& text);
QString StripConnectionNameChars(const QString& text);
QString StripHostNameChars(const QString& text);
QString StripCategoryNameChars(const QString& text);
