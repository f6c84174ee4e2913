#pragma once

#include "logfiles/LogTypes.h"
#include "series/dornix_vi/DornixVISettings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class IniFile;

// The Dornix VI device-settings file (".pmt", INI text): the whole settings model, one section
// per settings family. The general section is "DornixVI" for a window built for model 0 (and
// any model index outside 1..3) and "DornixVIG" for models 1-3; the other sections are the same
// for every model, so another model's general section in the file is left alone.

QString DornixVISectionName(DornixVISection section, int modelIndex);
// The keys of a section in the order a new file receives them.
QStringList DornixVISectionKeys(DornixVISection section);
// "Address" is written for the reader's information but never read back: a window's address
// comes from the program's settings file.
bool DornixVIKeyIsWrittenOnly(const QString& key);
// The meter password and the network module's web and mail passwords are written empty, also
// by the automatic save, in every model's section; an empty value on reading keeps the password
// the model holds.
bool DornixVIKeyIsSecret(const QString& key);
QList<QPair<QString, QString>> DornixVISecretKeys();

// Numbers on the pages: up to 15 significant digits without trailing zeros in the user's
// regional decimal form (scientific below 0.00001 and from 15 integer digits), a ratio of one is
// "1". The file holds numbers, dates and times in the invariant forms of foundation/SettingsFileValues.h.
QString DornixVINumberText(double value);
std::optional<double> ParseDornixVINumber(const QString& text);

// An IP address text read back from the file has lost its leading blanks: the blanks come back
// so the octets sit in the columns 1-3, 5-7, 9-11 and 13-15 again.
QString PadIPAddressText(const QString& text);

// The sections a model's file holds: the time-of-use and holiday rule sections only model 2's
// (VIT), the waveform section only model 3's (VIP), the others every model's.
bool DornixVIModelHasSection(DornixVISection section, int modelIndex);
// Every key of the model's sections from the model; keys and sections the model does not write stay.
// The keys of notReported (fields of a block the meter has not reported, holding the window's
// defaults) are filed blank.
void WriteDornixVISettings(IniFile& file, int modelIndex, const DornixVISettings& settings,
                           const QStringList& notReported = {});
// A field decoded from the words of a block that no word of the meter leaves blank: a file that
// holds it blank gives it none and the window keeps its value.
bool DornixVIFieldOfBlockWords(const QString& key);
// A text of a block's words that the meter's words may leave blank (a name, an address, a list):
// while its block was not reported it is left out of the file instead of filed blank.
bool DornixVITextMayBeBlankFromTheMeter(const QString& key);
// Every key the file holds into its field; a missing key, or a missing section, keeps the
// field's value. A number, date or time that reads in no form leaves its field as it was; those
// keys are returned.
QStringList ReadDornixVISettings(const IniFile& file, int modelIndex, DornixVISettings& settings);
// True when the file holds the general keys of the model's general section and, for models 2
// and 3, the keys of their time-of-use or waveform section.
bool DornixVIFileHoldsModel(const IniFile& file, int modelIndex);

// The logging input columns of a meter: 28 pulse inputs (name, category, ratio text, unit) and
// 4 analog inputs (with offset text), in the model's channel order. A pulse input is named only
// when its type is "Counter" and its module is fitted, an analog input only when its module is
// fitted; the model keeps the name either way. A fresh model with no module gives the columns a
// new window starts with (ratio "1", offset "0").
QList<TInputColumn> DornixVIPulseInputColumns(const DornixVISettings& settings, const DornixVIModulePresence& present);
QList<TInputColumn> DornixVIAnalogInputColumns(const DornixVISettings& settings, const DornixVIModulePresence& present);
// Only the column names, as the module status and I/O module blocks refresh them; missing
// entries are added as a new window has them.
void UpdateDornixVIInputColumnNames(const DornixVISettings& settings, const DornixVIModulePresence& present,
                                    QList<TInputColumn>& pulseColumns, QList<TInputColumn>& analogColumns);

// From firmware "5.01" the meter has no 3LL wiring: the page's shorter voltage list stands for these
// codes, and its files hold the place in that list (3 for the meter's 1LL), as they always have.
inline const QList<int> kDornixVIVoltageWiringCodesFrom501 = {0, 1, 2, 4};
// The BACnet module's MS/TP baud rates by their code (the place); a code none names is held as
// its decimal text.
inline const QStringList kDornixVIBACnetBaudrates = {QStringLiteral("9600"), QStringLiteral("19200"),
                                                     QStringLiteral("38400"), QStringLiteral("76800")};

// ImportSettings of the logic form: reads the file into the model, then rebuilds the
// custom-read register list from CustomRead_DataSet and the input columns. False with a message
// (and nothing changed) when the file is missing, cannot be read or holds no general section of
// the model (another series' file, or another model's). unreadable gets the keys read in no form.
bool ImportDornixVISettingsFile(const QString& fileName, int modelIndex, const DornixVIModulePresence& present,
                                DornixVISettings& settings, QStringList& customReadRegisters,
                                QList<TInputColumn>& pulseColumns, QList<TInputColumn>& analogColumns,
                                QString* error = nullptr, QStringList* unreadable = nullptr);
// ExportSettings of the logic form: loads the file as it is, writes the model into it and saves
// it whole. False with a message when the existing file cannot be read (it is then not
// overwritten) or the file cannot be written.
bool ExportDornixVISettingsFile(const QString& fileName, int modelIndex, const DornixVISettings& settings,
                                QString* error = nullptr, const QStringList& notReported = {});
