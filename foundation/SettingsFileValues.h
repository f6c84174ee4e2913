#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

class IniFile;

// Values of the keyed settings models as their device-settings files hold them.
//
// Numbers, dates and times are written in one form whatever the user's regional settings: "."
// as decimal separator with up to 15 significant digits ("1" for one), yyyy-MM-dd and HH:mm:ss.
// Reading takes that form and also the user's regional form, which files of earlier versions
// hold, so a file written under one regional setting reads the same under another.

QString SettingsNumberText(double value);
QString SettingsDateText(const QDate& date);
QString SettingsTimeText(const QTime& time);

// The date and time a file holds for a field the model has none for, and that the readers take
// for a missing key: 1 January 2000 and midnight; the texts of a model's date or time as the
// file holds them, those defaults for an invalid one.
QDate SettingsDefaultDate();
QTime SettingsDefaultTime();
QString SettingsDateOrDefaultText(const QDate& date);
QString SettingsTimeOrDefaultText(const QTime& time);

// An IP address text read back from a file, right-aligned in the 15 characters of
// "###.###.###.###": the file has lost the blanks in front of a first octet below 100, and an
// address typed into the mask holds its octets' digits left-aligned; each octet is right-aligned.
QString PaddedIPAddressText(const QString& text);

// None for a text in neither form (and for a number that is not finite).
std::optional<double> ParseSettingsNumber(const QString& text);
std::optional<QDate> ParseSettingsDate(const QString& text);
std::optional<QTime> ParseSettingsTime(const QString& text);

// A decimal text the model holds in the user's form ("6554,3") as the file holds it ("6554.3"),
// and back; back also from the regional form a file of an earlier version holds, whichever
// setting it was written under ("6554,3" gives "6554.3" under en_US). A text that is no such
// number (a unit follows, or it is a name) stays as it is.
QString SettingsDecimalText(const QString& regionalText);
QString RegionalDecimalText(const QString& fileText);

// Every decimal text of a settings model (ratios, setpoints, limits typed or shown in the
// user's form) goes to and from a file through these: written in the invariant form, read
// back in the user's form; none for a missing key.
void WriteSettingsDecimal(IniFile& file, const QString& section, const QString& key, const QString& regionalText);
std::optional<QString> ReadSettingsDecimal(const IniFile& file, const QString& section, const QString& key);

// A key the file lacks keeps the value the window holds: the readers take only the keys the
// file's section holds (an earlier version's file, or one edited by hand, may lack some).
bool SettingsFileHoldsKey(const IniFile& file, const QString& section, const QString& key);

// A number in the user's decimal form, group separators refused; none for a text that is no
// finite number.
std::optional<double> ParseRegionalNumber(const QString& text);

// Reads the numbers, dates and times of one file. A missing or empty key gives the caller's
// default; a key whose value reads in no form gives none and is noted, so the model keeps its
// value and the user is told which keys were not taken.
class SettingsFileReader {
public:
    explicit SettingsFileReader(const IniFile& file) : m_file(file) {}

    std::optional<double> Number(const QString& section, const QString& key, double defaultValue);
    std::optional<QDate> Date(const QString& section, const QString& key, const QDate& defaultValue);
    std::optional<QTime> Time(const QString& section, const QString& key, const QTime& defaultValue);

    const IniFile& File() const { return m_file; }
    // The keys read in no form, "section/key" in the order met.
    const QStringList& UnreadableKeys() const { return m_unreadable; }

private:
    template <typename T, typename Parse>
    std::optional<T> Value(const QString& section, const QString& key, const T& defaultValue, Parse parse);

    const IniFile& m_file;
    QStringList m_unreadable;
};

// The message for keys that could not be read, naming them; empty for none.
QString UnreadableSettingsNotice(const QString& fileName, const QStringList& keys);
// Shows that message as a warning when there are such keys.
void ReportUnreadableSettings(const QString& fileName, const QStringList& keys);

// A text field: a secret (a password) is written empty.
void WriteSettingsText(IniFile& file, const QString& section, const QString& key, const QString& text, bool secret);
// A text field read back trimmed; none for a secret read empty, so the model keeps the one it holds.
std::optional<QString> ReadSettingsText(const IniFile& file, const QString& section, const QString& key, bool secret);

// A list whose items stand for the meter's codes is filed as the place of its item among codes, as
// such files always held it; a code no place stands for as -2 - code, so that it comes back as the
// meter had it, and -1 (none) as -1. A place beyond the list reads as none.
int FiledCodePlace(int code, const QList<int>& codes);
int CodeOfFiledPlace(int filed, const QList<int>& codes);
// A "+1" list (item n stands for the meter's code n + 1) files every code less one, as such files
// have always held it: a filed -1 is the meter's code 0, which no item names, not a list left
// without a choice. A list without a choice is filed as -1 too (it has no code to keep), and the
// form -2 minus the code, which this program filed a while, still reads as that code.
int FiledPlusOneCode(int code);
int CodeOfFiledPlusOne(int filed);
