#pragma once

#include "logfiles/LogTypes.h"
#include "series/dornix_n/DornixTNSettings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class IniFile;

// The Dornix-N device-settings file (".pmt", INI text). Its layout follows the firmware and
// model the settings belong to; the firmware is stored with them (key "FirmwareVersion" of the
// layout's section) so a window restored before its meter is identified reads its own layout:
// - layout TN (firmware "2.01" or later, or model index 2 or 3): section "Dornix-TN" with the
//   general, I/O, network, time-of-use and holiday keys (the 25 keys "CT41" .. "ROOutput" only
//   from firmware "3.01"), then "DornixTN_PulseInput";
// - layout N (model index 0 or 1 below "2.01", or not identified yet): section "Dornix-N" with
//   the 26 keys the older meters have.
enum class DornixTNLayout { TN, N };

struct DornixTNFileLayout {
    DornixTNLayout layout;
    bool from301;  // the keys "CT41" .. "ROOutput" are in section "Dornix-TN"
};
DornixTNFileLayout DornixTNSettingsLayout(const QString& firmwareVersion, int modelIndex);

// The keys of the layout in file order, with the section each is in.
QList<QPair<QString, const DornixTNField*>> DornixTNFileKeys(const DornixTNFileLayout& layout);

// "Address" is written for the reader's information but never read back.
bool DornixTNKeyIsWrittenOnly(const QString& key);
// The meter password and the network module's web and mail passwords are written empty; an
// empty value on reading keeps the password the model holds.
bool DornixTNKeyIsSecret(const QString& key);

// Ratios on the pages: up to 15 significant digits without trailing zeros in the user's decimal
// form. The file holds them in the invariant form (foundation/SettingsFileValues.h).
QString DornixTNNumberText(double value);
std::optional<double> ParseDornixTNNumber(const QString& text);

// The keys of the layout from the model; sections and keys the model does not write stay. The keys
// of notReported (fields of a block the meter has not reported, holding the window's defaults) are
// filed blank.
void WriteDornixTNSettings(IniFile& file, const DornixTNFileLayout& layout, const TDornixTNSettings& settings,
                           const QStringList& notReported = {});
// A field decoded from the words of a block that no word of the meter leaves blank: a file that
// holds it blank gives it none and the window keeps its value and the meter's word
// (DornixTNFiledBlankGivesNothing). An alarm setpoint filed blank beside its item filed is read as
// older files meant it (their setpoint on "None").
bool DornixTNFieldOfBlockWords(const QString& key);
// A text of a block's words that the meter's words may leave blank (a name, a mail address): while
// its block was not reported it is left out of the file instead of filed blank.
bool DornixTNTextMayBeBlankFromTheMeter(const QString& key);
bool DornixTNFiledBlankGivesNothing(const IniFile& file, const QString& section, const QString& key);
// The keys of the layout the file holds into the model; fields of keys the file lacks, fields the
// layout does not read, and ratios that read in no form keep their values (the latter are
// returned). Decimal texts (ratios, rated current, power factor, setpoints) are filed in the
// invariant form (foundation/SettingsFileValues.h).
// The five IP addresses get their leading blanks back (15 characters).
QStringList ReadDornixTNSettings(const IniFile& file, const DornixTNFileLayout& layout, TDornixTNSettings& settings);

// The four pulse-input logging columns from the model: name, category, ratio text and unit of
// each input; an input whose type is 0 (state input) has no name.
QList<TInputColumn> DornixTNPulseInputColumns(const TDornixTNSettings& settings);

// True when the file holds the general keys of the layout's section.
bool DornixTNFileHoldsLayout(const IniFile& file, const DornixTNFileLayout& layout);
// The layout a window reads a file in: by the firmware the window knows (the meter's, or the one
// its settings were imported for); when none, by the firmware stored in the file: of a file
// holding both layouts the later one, layout TN when only its section stores one or neither
// does (a file of an earlier version: the lowest firmware that has the keys it holds).
// settingsFirmware gets the firmware so chosen.
DornixTNFileLayout DornixTNImportLayout(const IniFile& file, const QString& firmware, int modelIndex,
                                        QString* settingsFirmware = nullptr);

// ImportSettings of the logic form: reads the file into the model and, in layout TN, fills the
// pulse-input columns. False with a message, the model unchanged, when the file cannot be read
// or holds no section of the layout (another layout's or another series' file). unreadable gets
// the keys that read in no form.
bool ImportDornixTNSettingsFile(const QString& fileName, const DornixTNFileLayout& layout,
                                TDornixTNSettings& settings, QList<TInputColumn>& pulseColumns,
                                QString* error = nullptr, QStringList* unreadable = nullptr);
bool ReadDornixTNSettingsFile(const IniFile& file, const DornixTNFileLayout& layout, TDornixTNSettings& settings,
                              QList<TInputColumn>& pulseColumns, QString* error = nullptr,
                              QStringList* unreadable = nullptr);
// ExportSettings of the logic form: merges the model into what the file holds and saves it
// whole, with the firmware the settings belong to when known. False with a message when the
// existing file cannot be read (it is then left as it was) or the file cannot be written.
bool ExportDornixTNSettingsFile(const QString& fileName, const DornixTNFileLayout& layout,
                                const TDornixTNSettings& settings, QString* error = nullptr,
                                const QString& firmware = {}, const QStringList& notReported = {});
