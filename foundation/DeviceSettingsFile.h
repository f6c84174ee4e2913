#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class IniFile;

// Device-settings files (".pmt", INI text): one meter's settings model. The program keeps one
// per device window in "PMT/" beside the program, named after the window's caption; the user
// exports and imports others through the Tools menu. Each series reads and writes its own
// sections; this is the part every series shares.

// The caption up to and including its first ")" followed by ".pmt": "Main feeder (COM4,1).pmt".
QString DeviceSettingsFileName(const QString& caption);
// ProgramFolder + "PMT/" + that name.
QString DeviceSettingsPath(const QString& programFolder, const QString& caption);

// Reading a file into a model: false with a message when the file cannot be read or holds no
// section named seriesSection (a file of another series), or, when requiredKey is given, none
// holding that key (an empty section, or one another export left with only its blanked
// password); the model is then left untouched. Otherwise readModel gets the file and the result
// is true. The series' readers take only the keys the section holds: a key it lacks keeps the
// model's value (foundation/SettingsFileValues.h).
bool ImportDeviceSettingsFile(const QString& fileName, const QString& seriesSection,
                              const std::function<void(const IniFile&)>& readModel, QString* error = nullptr,
                              const QString& requiredKey = {});
// Writing a model as a new file, its folder created when missing. Secret keys (section, key)
// are written empty whatever the series put there. False with a message when it cannot.
bool ExportDeviceSettingsFile(const QString& fileName, const std::function<void(IniFile&)>& writeModel,
                              const QList<QPair<QString, QString>>& secretKeys = {}, QString* error = nullptr);
