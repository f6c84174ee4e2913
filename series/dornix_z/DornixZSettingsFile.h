#pragma once

#include <QString>
#include <QStringList>

class DornixZSettings;
class IniFile;
struct BlockWordField;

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

// Times, dates and the decimal texts (PT1, PT2, alarm setpoints, voltage limits) are held in
// the invariant forms of foundation/SettingsFileValues.h (HH:mm:ss, yyyy-MM-dd, "." decimals); the
// regional forms of earlier versions read as well.

// Every key from the model; a date never set is filed as 2000-01-01, a time of no time of day as
// 00:00:00. Beside each time and date, and the mode of a date's schedule, still as the meter sent
// it, its words ("TOUSeason1FromTimeWords=0018 0000 0000"), so that it goes back as the meter held
// it; a field changed since gets none, and an export into a file holding such words empties them.
// The fields of notReported (of blocks the meter has not reported) are filed blank.
void WriteDornixZSettings(IniFile& file, DornixZSettings& settings, const QStringList& notReported = {});
// Every key but Address that the file holds into its field; a missing key keeps the field's
// value. A time or date that reads in no form leaves its field as it was, and those keys are
// returned. A field of the meter's registers filed blank keeps the model's value. Words filed beside a field go back as its record only while its text is still what
// they decode to (a file without them, an older one, reads as before).
QStringList ReadDornixZSettings(const IniFile& file, DornixZSettings& settings);

// ImportSettings of the logic form. A file that cannot be read, or holds no section "Dornix-Z"
// with its general keys (a file of another series, or an empty section), is refused with a
// message and leaves the model as it was.
bool ImportDornixZSettingsFile(const QString& fileName, DornixZSettings& settings, QString* error = nullptr,
                               QStringList* unreadable = nullptr);
// ExportSettings of the logic form: the file as it is with the section written into it. False
// with a message when the existing file cannot be read (it is then not replaced) or written.
bool ExportDornixZSettingsFile(const QString& fileName, DornixZSettings& settings, QString* error = nullptr,
                               const QStringList& notReported = {});
// Each filed field of the meter's registers (all but the address and the password) with the
// registers its words come in.
QList<BlockWordField> DornixZBlockWordFields();
// The field of key holds what a new window holds, in the kind it is filed as.
bool DornixZHoldsDefault(const DornixZSettings& settings, const QString& key);
