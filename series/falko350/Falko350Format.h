#pragma once

#include "device/RegisterValueText.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QString>
#include <QTime>

#include <QtGlobal>

// One item the meter's data log can record: two registers from Register on.
struct Falko350DataLogItem {
    quint16 Register;
    const char* Name;     // the caption the data-log pages show
    const char* Unit;     // the column caption's unit, "" for none
    enum Encoding { Voltage, Current, Power, Counter, Energy, Charge } Value;
};

// The register-to-text and text-to-register conversions of the DC meters, and the catalogue of
// the data-log items. Two registers holding one value are read high word first. Readings are
// shown with decimals chosen by their magnitude in the user's regional number format; a pair
// that encodes no finite number shows as empty text. The logic form carries this family under
// the same names as every other series.
class Falko350Format {
public:
    // The value of a register pair.
    static float RegistersToSingle(quint16 high, quint16 low);
    static qint32 RegistersToInt32(quint16 first, quint16 second, bool highWordFirst = true);
    static quint32 RegistersToUInt32(quint16 high, quint16 low);
    // The request text of a single: its bit pattern as two words, high word first.
    static QString SingleToQueryBytes(float value);

    // Decimals by magnitude (the absolute value; a value equal to a threshold takes the next row).
    static int VoltageDigits(double value);
    static int CurrentDigits(double value);
    static int PowerDigits(double value);
    static int AnalogValueDigits(double value);
    static int EnergyDigits(double value);

    // Number to text with unit; empty for a value that is not finite.
    static QString VoltageText(double value);
    static QString CurrentText(double value);
    static QString ActivePowerText(double value);
    static QString EnergyText(double value);
    static QString ChargeText(double value);
    // The analog output's unit follows the model group and word 0 of the option block:
    // the 360 group outputs volts for kind 1, the 380 group milliamperes.
    static QString AnalogValueText(double value, int modelIndex, int aoOutputKind);
    // Number to text without unit.
    static QString FormatVoltageNumber(double value);
    static QString FormatCurrentNumber(double value);
    static QString FormatPowerNumber(double value);

    // Register pair to text with unit.
    static QString FormatFloatVoltage(quint16 high, quint16 low);
    static QString FormatFloatCurrent(quint16 high, quint16 low);
    static QString FormatFloatActivePower(quint16 high, quint16 low);
    static QString FormatFloatAnalogValue(quint16 high, quint16 low, int modelIndex, int aoOutputKind);
    static QString FormatEnergyKWh(quint16 high, quint16 low);
    static QString FormatChargeAh(quint16 high, quint16 low);
    static QString FormatUInt32(quint16 high, quint16 low);

    // Settings conversions. The analog-output object is 0 voltage, 1 current, 2 power; the alarm
    // variable 1 voltage, 2 current, 3 power (0 none). Any other gives empty text, and its
    // parser gives 0 without reading the text.
    static QString FormatAOLimit(int aoObject, quint16 high, quint16 low);
    static QString FormatAlarmSetpoint(int alarmVariable, quint16 high, quint16 low);
    static QString FormatAOLimitPercent(quint16 value);
    static QString FormatAlarmDelay(quint16 value);
    // These throw ConversionError for a text that holds no number.
    static float ParseAOLimit(int aoObject, const QString& text);
    static float ParseAlarmSetpoint(int alarmVariable, const QString& text);
    static int ParseAOLimitPercent(const QString& text);
    // A number with up to two decimals as a count of hundredths, halves to the even neighbour;
    // also throws when the count has no signed 32-bit form.
    static qint32 ParseHundredths(const QString& text);

    // The data-log item catalogue, in the order of the data-log settings page's source list.
    static const QList<Falko350DataLogItem>& DataLogItems();
    static constexpr int DataLogItemCount = 13;
    static constexpr quint16 EmptyItemSlot = 0xFFFF;
    static QString DataLogRegisterName(quint16 reg);
    // "0204: Watt"; empty for a register outside the catalogue.
    static QString DataLogItemText(quint16 reg);
    // The registers an item of the catalogue takes (every value is two registers).
    static int DataLogItemSize(quint16) { return 2; }
    // The entries of the registers the meter lists: an item taking its two registers in order
    // as "0204: Watt", every other register under its number alone ("5000: ").
    static QStringList DataLogEntries(const QList<quint16>& registers);
    static QString DataLogColumnCaption(quint16 reg);
    static quint16 DataLogRegisterAddress(int index);
    // The label's first four characters as a hexadecimal number; 0xFFFF when they are not.
    static quint16 DataLogItemRegister(const QString& label);
    static QString FormatDataLogValue(quint16 reg, quint16 high, quint16 low);
    static QString StripTrailingUnit(const QString& text);

    // Date and time in the data-log settings block: year - 2000, month, day, hour, minute, then
    // 00, the kit's checked schedule bytes in the meter's order: a date never set goes out as the
    // 2000-01-01 its picker shows, a time never set as 00:00, and a year the byte cannot hold is
    // refused naming field. (A stamp left as the meter held it goes back as its words instead.)
    static QString DateTimeToQueryBytes(const QDate& date, const QTime& time, const QString& field);
    static QString HourMinuteToQueryBytes(const QTime& time);

    // A fixed-point text of the value with the given decimals, halves to even, with the
    // user's decimal separator and no grouping; empty when the value is not finite.
    static QString Fixed(double value, int decimals) { return FiniteFixedText(value, decimals); }
};
