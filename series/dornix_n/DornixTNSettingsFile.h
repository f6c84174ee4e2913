#pragma once

#include "logging/LogTypes.h"
#include "series/dornix_n/DornixTNSettings.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class IniFile;

// The Dornix-N device-settings file (".pmt", INI text). Its layout follows the window at the
// moment of each call; the file carries no marker of it:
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

// Ratios: up to 15 significant digits without trailing zeros in the user's decimal form.
QString DornixTNNumberText(double value);
std::optional<double> ParseDornixTNNumber(const QString& text);

// The keys of the layout from the model; sections and keys the model does not write stay.
void WriteDornixTNSettings(IniFile& file, const DornixTNFileLayout& layout, const TDornixTNSettings& settings);
// The keys of the layout into the model, a missing or unreadable one as its kind's default;
// fields the layout does not read keep their values. The five IP addresses get their leading
// blanks back (15 characters).
void ReadDornixTNSettings(const IniFile& file, const DornixTNFileLayout& layout, TDornixTNSettings& settings);

// The four pulse-input logging columns from the model: name, category, ratio text and unit of
// each input; an input whose type is 0 (state input) has no name.
QList<TInputColumn> DornixTNPulseInputColumns(const TDornixTNSettings& settings);

// ImportSettings of the logic form: reads the file into the model and, in layout TN, fills the
// pulse-input columns. False with a message, the model unchanged, when the file cannot be
// read; a file name that does not exist reads as an empty file.
bool ImportDornixTNSettingsFile(const QString& fileName, const DornixTNFileLayout& layout,
                                TDornixTNSettings& settings, QList<TInputColumn>& pulseColumns,
                                QString* error = nullptr);
// ExportSettings of the logic form: merges the model into what the file holds and saves it
// whole. False with a message when the existing file cannot be read (it is then left as it
// was) or the file cannot be written.
bool ExportDornixTNSettingsFile(const QString& fileName, const DornixTNFileLayout& layout,
                                const TDornixTNSettings& settings, QString* error = nullptr);
