#pragma once

#include "series/selvar680/Selvar680Settings.h"

#include <QList>
#include <QString>

#include <cstdint>

class TFormDeviceLogic;
class TFormSelvar680Form;

// The settings blocks are the rows of Selvar680SettingsBlocks(), Selvar680TOUBlocks() and
// Selvar680HolidayBlocks() (frmSelvar680Form.h); these are what they share.

// The logging users of the decoded user block: unless data logging runs or the list is the one
// the device logs already, the device's users become the list and their four per-user tables
// (real-time, demand, energy, TOU energy: rows of 29, 30, 12 and 20 values) start again at 0.
void AdoptSelvar680Users(TFormDeviceLogic& device, const QStringList& userEntries);
// The pulse-input columns' names and counter flags by the DI kinds the meter reported: a
// counter is named after its pulse input; a state input, or one whose kind is not reported, has
// no name.
void UpdateSelvar680PulseInputNames(TFormSelvar680Form& form);
// "%3d.%3d.%3d.%3d" of the four bytes of two registers.
QString Selvar680IPText(uint16_t high, uint16_t low);
// ASCII text of registers, two characters each high byte first, ended at the first zero byte.
QString Selvar680RegisterText(const QList<uint16_t>& words, qsizetype first, qsizetype count);

// The settings-file keys of the fields that share a word or a run of keys: the seal flags (bits
// 0..5 of 0x08AF), the network addresses (two registers each from 0x0103) and the mail contents
// (the bits of 0x029F, Selvar680MailContentBits).
inline constexpr const char* Selvar680SealKeys[6] = {"SealsCommParam",   "SealsNetParam",    "SealsDeviceRunTime",
                                                     "SealsDICounters",  "SealsClockandTOU", "SealsRORelated"};
inline constexpr const char* Selvar680NetIpKeys[5] = {"MNet_IPAddr", "MNet_SubnetMask", "MNet_Gateway", "MNet_DNS1",
                                                      "MNet_DNS2"};
inline constexpr const char* Selvar680MailContentKeys[11] = {
    "MNet_Mail_RealTimeMetering", "MNet_Mail_Energy",    "MNet_Mail_Harmonics",  "MNet_Mail_Demand",
    "MNet_Mail_SystemRecord",     "MNet_Mail_AlarmRecord", "MNet_Mail_SOERecord", "MNet_Mail_TOUCurrMonth",
    "MNet_Mail_SystemEvent",      "MNet_Mail_AlarmEvent", "MNet_Mail_SOEEvent"};
// The key of the n-th (from 0) of a run of fields: ("DI%1Type", 2) -> "DI3Type".
inline QString Selvar680Key(const char* pattern, size_t n) { return QString::fromLatin1(pattern).arg(n + 1); }

// An alarm channel's parameter as the model holds it: its group and name, and the meter's index
// while no name stands for it (what its record compares).
QVariant Selvar680AlarmParameter(const TSelvar680Settings& settings, int channel);

// A register of the general group that holds one field: decimal text, or a list position
// coded as position + offset. The decoder and the general writer walk the same rows; the
// password register 0x0805 has its own rules and no row.
struct Selvar680GeneralRegister {
    uint16_t reg;
    QString TSelvar680Settings::*text;
    int TSelvar680Settings::*position;
    int offset;        // a list's register value = its item + offset
    const char* key;   // the field's name in messages and files
};
const QList<Selvar680GeneralRegister>& Selvar680GeneralRegisters();  // 0x0800..0x080E, 0x0831..0x0836
