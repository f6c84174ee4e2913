#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

class DornixZSettings;
class IniFile;

// The Dornix-Z device-settings file (".pmt", INI text): the whole settings model in the section
// "Dornix-Z", one key per settings field. Other sections of a file stay as they were.

QString DornixZSettingsSection();  // "Dornix-Z"

// How a key's value is written and read back.
enum class ZFileKind { Text, Integer, Flag, Time, Date };
ZFileKind DornixZFileKind(const QString& key);

// The 383 keys in the order a new file receives them, group by group.
const QStringList& DornixZSettingsFileKeys();

// "Address" is written for the reader's information but never read back: a window's address
// comes from the program's settings file. The meter password is written empty, also by the
// automatic save, and an empty value on reading keeps the password the model holds.
bool DornixZKeyIsWrittenOnly(const QString& key);
bool DornixZKeyIsSecret(const QString& key);

// Times in the regional long time format, dates in the regional short date with the year in
// full; what does not parse reads as 00:00:00 or 2000-01-01.
QString DornixZTimeText(const QTime& time);
QTime ParseDornixZTime(const QString& text);
QString DornixZDateText(const QDate& date);
QDate ParseDornixZDate(const QString& text);

// Every key from the model. A voltage-eligibility date never set becomes 2000-01-01 in the
// model itself first.
void WriteDornixZSettings(IniFile& file, DornixZSettings& settings);
// Every key but Address into its field, a missing or unreadable one as the default of its kind.
void ReadDornixZSettings(const IniFile& file, DornixZSettings& settings);

// ImportSettings of the logic form. A file that cannot be read, or holds no section "Dornix-Z"
// (a file of another series), is refused with a message and leaves the model as it was.
bool ImportDornixZSettingsFile(const QString& fileName, DornixZSettings& settings, QString* error = nullptr);
// ExportSettings of the logic form: the file as it is with the section written into it. False
// with a message when the existing file cannot be read (it is then not replaced) or written.
bool ExportDornixZSettingsFile(const QString& fileName, DornixZSettings& settings, QString* error = nullptr);
