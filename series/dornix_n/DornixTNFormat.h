#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/MeterNumberText.h"
#include "device/QuantityFormatters.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <QtGlobal>

// What a parameter type code measures (alarm and output setpoints).
enum class DornixTNQuantity {
    None,
    Frequency,
    Voltage,
    Current,
    NeutralCurrent,
    ActivePower,
    ReactivePower,
    ApparentPower,
    PowerFactor,
    Percent,   // tenths
    Percent2,  // hundredths
    Angle,     // tenths of a degree; setpoints are plain integers
};

// The register-to-text and text-to-register conversions of the Dornix-N meters. Integer
// readings and setpoints are scaled by the meter's PT, CT and neutral-CT ratios; a ratio the
// meter has not reported, or could not form, is a number that is not finite (RatioKnown), and a
// value it scales has no text and no text converts to one, while what the other ratios alone
// scale shows as usual. IEEE single readings are not scaled. Numbers print in the user's
// regional decimal form without grouping, so ParseFloatLoose reads every text back. The logic
// form holds one and keeps its context (ratios, firmware) up to date.
//
// A one-register value is passed as read; the signed conversions (active and reactive power,
// power factor) take its low 16 bits as a signed number. Two registers are high word first.
class DornixTNFormat : public MeterNumberText<RegionalFixedText>,
                       public EnergyFormatters<DornixTNFormat>,
                       public FloatFormatters<DornixTNFormat> {
public:
    double PTRatio = 1.0;
    double CTRatio = 1.0;
    double NeutralCTRatio = 1.0;
    QString FirmwareVersion;  // compared as text, character by character

    // Whether FirmwareVersion does not come before version (ordinal text comparison).
    bool FirmwareFrom(const char* version) const;
    static float RegistersToSingle(quint16 high, quint16 low);

    // The character whose code is the number's low 8 bits; nothing for 0.
    static QString CharCodeText(double value);

    // Integer register to text with unit.
    QString FormatVoltage(int value) const;
    QString FormatCurrent(int value) const;
    QString FormatNeutralCurrent(int value) const;
    QString FormatActivePower(int value) const;
    QString FormatReactivePower(int value) const;
    QString FormatApparentPower(int value) const;
    QString FormatPowerFactor(int value) const;
    QString FormatFrequency(int value) const;
    QString FormatPercent(int value) const;
    QString FormatPercent2(int value) const;
    QString FormatCharCode(int value) const;
    QString FormatThousandths(int value) const;
    QString FormatTenths(int value) const;
    QString FormatAngle(int value) const;

    // Two registers (EnergyFormatters): energies in tenths, unsigned below firmware "3.01" and
    // signed from it; fine energies in thousandths, always signed.
    bool CounterIsSigned(MeterEnergy energy, bool fine) const;

    // IEEE singles to text with unit (FloatFormatters): the finite single of a quantity, as read.
    static QString FloatReadingText(MeterQuantity quantity, double value);

    // Setpoint register to text without unit, as the user edits it.
    QString FormatVoltageSetpoint(int value) const;
    QString FormatCurrentSetpoint(int value) const;
    QString FormatNeutralCurrentSetpoint(int value) const;
    QString FormatActivePowerSetpoint(int value) const;
    QString FormatReactivePowerSetpoint(int value) const;
    QString FormatApparentPowerSetpoint(int value) const;
    QString FormatPowerFactorSetpoint(int value) const;
    QString FormatFrequencySetpoint(int value) const;
    QString FormatPercentSetpoint(int value) const;
    QString FormatPercent2Setpoint(int value) const;

    // Text to register value: ParseFloatLoose, scaled, rounded with halves to even. A text
    // without a number, or a value beyond 32 bits, throws ConversionError.
    qint32 ParseVoltage(const QString& text) const;
    qint32 ParseCurrent(const QString& text) const;
    qint32 ParseNeutralCurrent(const QString& text) const;
    qint32 ParsePower(const QString& text) const;
    static qint32 ParsePowerFactor(const QString& text);
    static qint32 ParseFrequency(const QString& text);
    static qint32 ParsePercent(const QString& text);
    static qint32 ParsePercent2(const QString& text);
    static qint32 ParseTenths(const QString& text);
    static qint32 ParseThousandths(const QString& text);

    // Parameter type codes: 0..34 below firmware "3.01", 1..51 from it. An unknown code gives
    // None, an empty text and the register value 0.
    static DornixTNQuantity OldCodeQuantity(int code);
    static DornixTNQuantity NewCodeQuantity(int code);
    DornixTNQuantity CodeQuantity(int code) const;  // by the firmware's coding
    QString FormatParameter(int code, int value) const;         // firmware's coding, no unit
    QString FormatParameterWithUnit(int code, int value) const; // always the new coding
    qint32 ParseParameter(int code, const QString& text) const; // firmware's coding
    bool ParameterIsSigned(int code) const;                     // its register holds a signed value
    // Whether the PT, CT or neutral-CT ratio scales the code's setpoint (its register holds the
    // value in steps of a ratio's, not in fixed steps).
    bool ParameterIsScaled(int code) const;
    // Whether every ratio that scales the code's setpoint is known (true where none scales it).
    bool ParameterRatiosKnown(int code) const;
    // The number a setpoint word stands for in the code's unit (0 for a code of no quantity).
    double ParameterValue(int code, int value) const;
    // A setpoint word's text that goes back as the word: as FormatParameter shows it where it
    // does, else with the decimals that do (76.95 V at a PT ratio of 1.5 shows "76.9", whose
    // nearest word stands for 76.8 V: "76.95").
    QString HeldParameterText(int code, int value) const;
    QString FormatQuantity(DornixTNQuantity quantity, int value, bool withUnit) const;
    qint32 ParseQuantity(DornixTNQuantity quantity, const QString& text) const;

    // The alarm delay register counts 300 ms.
    static QString FormatAlarmDelay(int value);

    // Date, time and time-of-use entry texts.
    // Fields between blanks, "-", "/" and ":" each padded to two digits, then joined
    // ("2024-3-7 8:05" -> "202403070805").
    static QString NormalizeDateTimeText(const QString& text);
    // A holiday date "MM/DD/YYYY" as its three request bytes, each part as it stands (the kit's
    // HolidayDateBytes); a part that is no number or no byte throws naming field.
    static QString HolidayDateTextToBytes(const QString& text, const QString& field);
    static QString FormatRegisterDate(quint16 first, quint16 second);   // "2024-03-07"
    static QString FormatRegisterTime(quint16 first, quint16 second);   // "13:05:09"
    static QString FormatRegisterUSDate(quint16 first, quint16 second); // "03/07/2024"
    static QString FormatSeasonEntry(int month, int day, int schedule); // "03-15 02"
    static QString FormatScheduleEntry(int hour, int minute, int tariff); // "08:00 01"
    static QString TimePickerToWords(const QTime& time);  // hour, minute, second
    static QString DatePickerToWords(const QDate& date);  // full year, month, day
    // "MM/DD/YYYY" by character positions; no number or an impossible date throws.
    static QDate ParseUSDate(const QString& text);
    static QString FormatUSDate(const QDate& date);
    // 0 checks the first, 1 or more the second, a negative value neither (it goes back as read);
    // read back 0, 1 or the value as read.
    static void SetRadioPair(int value, QAbstractButton* first, QAbstractButton* second);
    static int GetRadioPair(const QAbstractButton* first, const QAbstractButton* second);
    static QString FormatTwoDigits(int value);
    static QString FormatBits16(quint32 value);  // sixteen "0"/"1", bit 15 first

    // A scaled number to a register value, halves to even; not finite or beyond 32 bits throws
    // ConversionError naming text.
    static qint32 RoundToRegister(double value, const QString& text);
    // A whole text as a decimal integer, as the writers convert counts and years.
    static qint32 ParseInteger(const QString& text);
};
