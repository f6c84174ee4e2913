#pragma once

#include "logfiles/LogTypes.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>

#include <variant>

class IniFile;
class TFormSelvar680Form;

// The Selvar 680 device-settings file (".pmt", INI text): the settings model in three sections,
// "Selvar680" (the pages General to Ten Years Holiday), "Dornix-TN" (the holiday-code
// definitions, as the time-of-use editors' holiday rule files keep them) and
// "Selvar680_PulseInput". One key table, in the order a new file receives the keys, drives
// both directions.

enum class Selvar680Section { Main, HolidayCodes, PulseInput };
QString Selvar680SectionName(Selvar680Section section);

// One key and the model field it stands for; the field's type is the key's kind: text,
// integer, flag, real, date or time.
using Selvar680FieldRef = std::variant<QString*, int*, bool*, double*, QDate*, QTime*>;
struct Selvar680FileKey {
    Selvar680Section section;
    QString key;
    Selvar680FieldRef field;
};
// Every key of the three sections bound to the fields of the form's settings model, its
// data-log settings and its pulse-input ratios.
QList<Selvar680FileKey> Selvar680FileKeys(TFormSelvar680Form& form);

// "Address" is written for the reader's information but never read back.
bool Selvar680KeyIsWrittenOnly(const QString& key);
// The meter password and the module's web and mail passwords are written empty; an empty value
// on reading keeps the password the model holds.
bool Selvar680KeyIsSecret(const QString& key);
QList<QPair<QString, QString>> Selvar680SecretKeys();

// The module password scramble of files written by earlier versions: a value that begins with
// the grave accent carries two hexadecimal digits per character, each the character code plus
// a fixed constant. A pair that is no hexadecimal number counts as 0; a last single digit is
// ignored.
QString EncodeModulePassword(const QString& password);
QString DecodeModulePassword(const QString& scrambled);

// A real on the pages: up to 15 significant digits in the regional decimal form ("1" for 1.0).
// The file holds reals, dates and times in the invariant forms of foundation/SettingsFileValues.h.
QString Selvar680RealText(double value);

// Every key from the model; keys and sections the table does not name stay as they are. The
// fields of notReported are filed blank.
void WriteSelvar680Settings(IniFile& file, const TFormSelvar680Form& form, const QStringList& notReported = {});
// The fields of the settings blocks the meter behind form has not reported that hold only the
// window's defaults (neither typed nor given by a file); a field of those blocks filed blank
// gives a window nothing on reading.
QStringList Selvar680FieldsNotReported(const TFormSelvar680Form& form);
// Every key but "Address" that the file holds into its field; a missing key keeps the field's
// value. A real, date or time that reads in no form leaves its field as it was; those keys are
// returned. The five network address texts get their leading blanks
// back.
QStringList ReadSelvar680Settings(const IniFile& file, TFormSelvar680Form& form);

// The logging pulse-input columns of the eight inputs: name, category, ratio text and unit,
// the name empty for an input the meter did not report as a counter.
QList<TInputColumn> Selvar680PulseInputColumns(const TFormSelvar680Form& form);

// ImportSettings of the logic form: false with a message (and nothing changed) when the file
// cannot be read or holds no "Selvar680" section with its general keys; otherwise the model and the pulse-input
// columns.
bool ImportSelvar680SettingsFile(const QString& fileName, TFormSelvar680Form& form, QString* error = nullptr,
                                 QStringList* unreadable = nullptr);
// ExportSettings of the logic form: the file as it is with the model's keys written into it.
bool ExportSelvar680SettingsFile(const QString& fileName, const TFormSelvar680Form& form, QString* error = nullptr);
