#pragma once

#include "device/FieldWords.h"
#include "device/SettingsWrite.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <functional>
#include <optional>

class IniFile;
class TFormDeviceLogic;

// The settings model of a DC meter, as the settings pages show it: texts hold numbers as
// decimal text, choices are list positions (-1 when nothing is chosen), flags are Booleans.
// Each field is named after its key in the device-settings file.
struct Falko350Settings {
    // Both groups.
    QString Password;  // four digits with leading zeros
    QString Address;
    QString Baudrate;
    int RO1Output = 0;
    QString RO1MomentaryOnTime;
    int RO2Output = 0;
    QString RO2MomentaryOnTime;
    QString BacklightTime;

    // Falko 360 group.
    QString Imax;
    QString Umax;  // with its unit, by the meter's divider output kind
    QString VSensorInput;
    QString VSensorOutput;
    int AOObject = 0;
    QString HighLimit;
    QString LowLimit;
    int AlarmItems = 0;
    int AlarmOperator = 0;
    QString AlarmSetpoint;
    QString AlarmDelay;
    int AlarmOutput = 0;

    // Falko 380 group.
    int Parity = 0;
    QString VMaxInput;
    int VSensorType = 0;
    QString IMaxInput;
    QString IDividerOutput;
    int ISensorType = 0;
    int AO1Channel = 0;
    int AO1HLOpt = 0;
    QString AO1HighLimit;
    int AO1LLOpt = 0;
    QString AO1LowLimit;
    int AO2Channel = 0;
    int AO2HLOpt = 0;
    QString AO2HighLimit;
    int AO2LLOpt = 0;
    QString AO2LowLimit;
    int RO1AlarmVar = 0;
    int RO1AlarmOperator = 0;
    QString RO1AlarmSetpoint;
    QString RO1AlarmDelay;
    int RO2AlarmVar = 0;
    int RO2AlarmOperator = 0;
    QString RO2AlarmSetpoint;
    QString RO2AlarmDelay;
    int DI1Type = 0;
    int DI2Type = 0;
    int RO1OutputObject = 0;
    QString RO1DOPulseWidth;
    QString RO1DOPulseConst;
    int RO2OutputObject = 0;
    QString RO2DOPulseWidth;
    QString RO2DOPulseConst;

    // Data-log settings of the 380 group. A date the meter holds no valid value for is null.
    bool DataLogEnabled = false;
    QString LoggingDestSet;  // comma text of data-log item labels, each in double quotes
    int LoggingMode = 0;
    QString LoggingInterval;
    QDate LogStartDate;
    QTime LogStartTime{0, 0};
    QDate LogEndDate;
    QTime LogEndTime{0, 0};
    QTime LogSchedulingTime{0, 0};

    // What each general field was decoded from: an untouched field goes back as those words.
    FieldWords Record;
};

// How a settings field sits in its registers.
enum class Falko350FieldKind {
    Password,       // decimal, shown with four digits
    Decimal,        // decimal text; written by integer conversion
    LooseDecimal,   // decimal text; written with a trailing unit cut (limits in percent)
    DividerOutput,  // Umax: decimal with the unit of the divider output kind
    Choice,         // the register value is the list position
    Setpoint,       // single of two registers, read in the quantity of the alarm variable
    AOLimit,        // single of two registers, read in the quantity of the analog-output object
    DIBit,          // one bit of the DI type register
};

// One settings field of a group: its file key, register, encoding and model field.
struct Falko350Field {
    const char* key;
    uint16_t reg;
    Falko350FieldKind kind;
    QString Falko350Settings::*text = nullptr;
    int Falko350Settings::*choice = nullptr;
    int Falko350Settings::*selector = nullptr;  // the quantity of a Setpoint or AOLimit
    int bit = 0;                                // DIBit
    const char* caption = nullptr;              // as the page shows it, for refusals
    int width() const
    {
        return kind == Falko350FieldKind::Setpoint || kind == Falko350FieldKind::AOLimit ? 2 : 1;
    }
};

// The general settings of each group in the order of its device-settings file section.
const QList<Falko350Field>& Falko360Fields();
const QList<Falko350Field>& Falko380Fields();
const QList<Falko350Field>& FalkoGeneralFields(int modelIndex);

// Register blocks the logic form decodes into the model.
namespace Falko350Blocks {
inline constexpr uint16_t General = 0x0100;
inline constexpr int General360Count = 21;
inline constexpr int General380Count = 34;
inline constexpr uint16_t VoltageSensor = 0x0117;
inline constexpr int VoltageSensorCount = 2;
inline constexpr uint16_t DIType = 0x0125;
inline constexpr int DITypeCount = 1;
inline constexpr uint16_t PulseOutput = 0x012A;
inline constexpr int PulseOutputCount = 6;
inline constexpr uint16_t DataLog = 0x0500;
inline constexpr int DataLogCount = 37;
inline constexpr int DataLogItemSlots = 13;
// The options: the divider output kind among them.
inline constexpr uint16_t Options = 0xF200;
}  // namespace Falko350Blocks

// The divider output kind when the meter has not reported it, and when it refused the option block
// as lacking: then a field in the divider's unit shows, files and goes back as its bare word.
inline constexpr int DividerOutputUnknown = -1;
inline constexpr int DividerOutputLacking = -2;

// Fills every field of the group whose registers lie inside the block that starts at start.
// The divider output kind decides the unit of Umax (DividerOutputUnknown: none).
void DecodeSettingsBlock(Falko350Settings& settings, const QList<Falko350Field>& fields, uint16_t start,
                         const QList<uint16_t>& words, int dividerOutputKind);
// The divider output kind came (the option block): each field in its unit (Umax) is decoded again
// from the word the meter behind the window reported for it (reported: none since another meter
// may answer), while it still holds what that word decoded to; one the user changed keeps its text.
void DecodeDividerOutputAgain(Falko350Settings& settings, const QList<Falko350Field>& fields, int dividerOutputKind,
                              const std::function<std::optional<quint16>(uint16_t)>& reported);
// Whether a field of fields in the divider's unit (Umax) would go other than as the word the meter
// reported for it (typed, imported, or never read): what the meter makes of it is read by its
// divider output kind.
bool DividerFieldsChanged(const Falko350Settings& settings, const QList<Falko350Field>& fields);
// The divider output kind the field of fields shown from text (Umax) was decoded under, as its
// record holds it; none before the meter's word was decoded under a kind the meter reported (or
// for a field not in the divider's unit).
std::optional<int> DecodedDividerKind(const Falko350Settings& settings, const QList<Falko350Field>& fields,
                                      QString Falko350Settings::*text);
// Block 0500 (37 registers): the data-log settings; its request text is returned.
QString DecodeDataLogBlock(Falko350Settings& settings, const QList<uint16_t>& words);

// The requests of one settings group, or why it was refused (nothing of the group is queued then).
using Falko350Write = SettingsWrite;

// The request bytes of count registers from first, from the group's fields; on a refusal the
// text is empty and error names the field. password is sent in place of the Password field: a new
// one must be 0000..9999, the meter's own (meterPassword, as read) goes back as it is.
QString EncodeSettingsRange(const Falko350Settings& settings, const QList<Falko350Field>& fields, uint16_t first,
                            int count, const QString& password, QString* error,
                            const QString& meterPassword = QString());

// The general writes of each group with their read-backs. password is the text sent as the
// password word (the meter's own on a network connection). firmware decides the 380 group's
// DI-type and pulse-output writes.
Falko350Write BuildGeneralSettings360Write(const Falko350Settings& settings, const QString& password,
                                           const QString& meterPassword = QString());
Falko350Write BuildGeneralSettings380Write(const Falko350Settings& settings, const QString& password,
                                           const QString& firmware, const QString& meterPassword = QString());
// The 37 registers of the data-log settings block as request text, or empty with error set.
QString BuildDataLogBlockText(const Falko350Settings& settings, QString* error);

// The labels of LoggingDestSet, and the comma text of a label list.
QStringList DataLogLabels(const QString& loggingDestSet);
QString DataLogLabelsText(const QStringList& labels);

// The device-settings file sections "KM734" (model index 0) and "Falko 380" (model index 1).
// The password is never stored: its key is written empty, and an empty key on reading keeps
// the model's password. "Address" is written only; a missing key keeps the model's value. The
// setpoints and limits are decimal texts in the invariant form (foundation/SettingsFileValues.h).
// The data-log dates and times are day numbers in the invariant decimal form; one that reads in
// no form leaves its field as it was, and such keys are returned. The general fields of
// notReported (of blocks the meter has not reported) are filed blank, and a general field filed
// blank keeps the model's value.
QString FalkoSettingsSection(int modelIndex);
void WriteFalkoSection(IniFile& file, int modelIndex, const Falko350Settings& settings,
                       const QStringList& notReported = {});
QStringList ReadFalkoSection(const IniFile& file, int modelIndex, Falko350Settings& settings);
// The general fields of blocks the meter behind form has not reported that hold only the window's
// defaults.
QStringList FalkoFieldsNotReported(const TFormDeviceLogic& form, int modelIndex, const Falko350Settings& settings);
// The password key of both models' sections, blanked on every export whatever the model.
QList<QPair<QString, QString>> FalkoSecretKeys();
