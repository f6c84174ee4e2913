#pragma once

#include "device/EntryCheck.h"
#include "device/FieldWords.h"
#include "device/RatioReports.h"
#include "device/SettingsWrite.h"
#include "series/dornix/DornixBlocks.h"
#include "series/dornix/DornixFormat.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class IniFile;
struct BlockWordField;

// One of the nine alarm rules of a classic meter.
struct DornixAlarmRule {
    bool Enabled = false;
    int Items = 0;     // parameter type 0..34
    int Operator = 0;  // 0 "<", 1 ">"
    QString TargetValue;
    bool ToDO1 = false;
    bool ToDO2 = false;
};

// The settings model of a classic meter, as the settings pages show it: texts hold numbers as
// decimal text, choices are list positions (-1 when nothing is chosen), flags are Booleans.
// Each field is named after its key in the device-settings file.
struct DornixSettings {
    static constexpr int AlarmRuleCount = 9;

    // General settings: block 0100 (19 registers) and the demand window at 0113.
    QString Password;
    QString Address;
    QString Baudrate;
    int VoltageWiring = 0;
    int CurrentWiring = 0;
    QString PT1;
    QString PT2;
    QString CT1;
    int DOWorking = 0;
    int DO1Output = 0;
    int DO2Output = 0;
    QString PulseWidth;
    QString PulseConst;
    int RO1Output = 0;
    QString RO1OnTime;
    int RO2Output = 0;
    QString RO2OnTime;
    QString BacklightTime;
    QString DemandWndInterval;

    // Alarm settings: block 0330 (31 registers), plus model only.
    std::array<DornixAlarmRule, AlarmRuleCount> AlarmRule;
    int AlarmDelay = 0;  // position in the delay list 0, 300, ... 76500 ms

    // The words each field was decoded from, by its file key: an untouched field goes back as them.
    FieldWords AsRead;
};

// One field of the general group: where it sits in the registers and how it is kept.
struct DornixGeneralField {
    const char* key;
    int word;    // word of block 0100; -1 for the demand window at 0113
    EntryCheck::RegisterType type;  // Signed32: two registers, high word first
    QString DornixSettings::*text;  // a text field, or
    int DornixSettings::*choice;    // a choice field
    int scale;   // register value = entry / scale: the register's step (20 ms pulses), only steps go
    bool floatEntry;  // the entry is read as a decimal number (a unit may follow); only whole steps go
    const char* caption;  // the field's caption on the page, named by a refusal
};

// The general group in the order of the device-settings file.
const QList<DornixGeneralField>& DornixGeneralFields();

// Block 0100: Password as four digits, the other texts in decimal, the choices as read.
void DecodeGeneralBlock(DornixSettings& settings, const QList<uint16_t>& words);
// Block 0113.
void DecodeDemandBlock(DornixSettings& settings, const QList<uint16_t>& words);
// Block 0330; the setpoints are shown without unit through the formatter's ratios (the register in
// decimal for a parameter type the table lacks, so that it shows and goes back).
// A setpoint whose ratios are not known shows blank and keeps the meter's word.
void DecodeAlarmBlock(DornixSettings& settings, const QList<uint16_t>& words, const DornixFormat& format);
// The setpoints an alarm block brought before their ratios were known, decoded again with the
// ratios now known (those the user changed since keep their values); true when one was.
// reportedWord: the word the meter behind the window reported for a register, if it did.
bool DecodeSetpointsAgain(DornixSettings& settings, const DornixFormat& format,
                          const std::function<std::optional<uint16_t>(uint16_t)>& reportedWord);

// The formatter whose ratios are those the general group of the model writes (PT1 / PT2 and CT1 over
// the meter's CT secondary), for setpoints sent with it: a PT secondary of 0 forms none; where a
// ratio text is no number, format's ratio.
DornixFormat RatiosOfModel(const DornixSettings& settings, const DornixFormat& format, double ctSecondary);
// The states of the PT and CT ratios the general group of the model writes; none where it sets none.
std::pair<std::optional<RatioState>, std::optional<RatioState>> RatioStatesOfModel(const DornixSettings& settings,
                                                                                  double ctSecondary);

// The ratios the alarm group's setpoints convert by when written with format's ratios: those of
// each rule's parameter type, but for a setpoint that goes back as the meter held it.
RatiosNeeded AlarmRatiosNeeded(const DornixSettings& settings, const DornixFormat& format);

// The requests of one settings group, or why it was refused (nothing of the group is queued then).
using DornixWrite = SettingsWrite;

// The general group's write and read-back; with the plus model also the demand window's.
// password is the text sent as the password word (the meter's own on a network connection).
// password is the one written: a new one must be 0000..9999, the meter's own (meterPassword) goes
// back as it is.
DornixWrite BuildGeneralSettingsWrite(const DornixSettings& settings, const QString& password, bool plusModel,
                                      const QString& meterPassword = QString());
// The alarm group's two writes and the read-back.
DornixWrite BuildAlarmSettingsWrite(const DornixSettings& settings, const DornixFormat& format);

// The "Dornix" section of a device-settings file. The password is never stored: its key is
// written empty, and an empty key on reading keeps the model's password. "Address" is written
// only. The fields of notReported (of blocks the meter has not reported) are filed blank, and a
// field of the meter's blocks filed blank keeps the model's value.
void WriteDornixSection(IniFile& file, const DornixSettings& settings, const QStringList& notReported = {});
void ReadDornixSection(const IniFile& file, DornixSettings& settings);

// Each filed field of the meter's blocks (all but the password and the address) with the block its
// words come in, and the value a field of the model holds by its key.
QList<BlockWordField> DornixBlockWordFields();
QVariant DornixFieldValue(const DornixSettings& settings, const QString& key);
