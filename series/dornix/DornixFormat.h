#pragma once

#include "device/MeterNumberText.h"
#include "device/QuantityFormatters.h"

#include <QString>

#include <QtGlobal>

// How a classic-meter register turns into a reading: the conversion of each monitored
// parameter type (alarm rules, alarm-log records); the classic meters know Frequency .. Percent.
using DornixConversion = MeterQuantity;

// One row of the parameter-type table (types 0..34).
struct DornixParameterType {
    const char* name;  // the caption the pages show
    const char* unit;  // the unit text the alarm list appends ("" for power factors)
    DornixConversion conversion;
};

// The register-to-text and text-to-register conversions of the classic meters. Readings are
// scaled by the meter's PT and CT ratios (none until its settings block arrives) and shown with
// decimals chosen by their magnitude, in the user's regional number format (a number that is not
// finite gives ""). The logic form carries this family under the same names as every other series.
class DornixFormat : public MeterNumberText<FiniteFixedText>,
                     public QuantityFormatters<DornixFormat, quint16>,
                     public UnsignedEnergyFormatters<DornixFormat> {
public:
    static constexpr int ParameterTypeCount = 35;

    // The ratios the meter reported (or the ones a write sets). A ratio not known is a number
    // that is not finite (RatioKnown): a reading or setpoint it scales has no text and no text
    // converts to one, while what the other ratio alone scales shows as usual.
    double PtRatio = 1.0;
    double CtRatio = 1.0;

    // The parameter-type table; nullptr above 34 or below 0.
    static const DornixParameterType* ParameterType(int type);
    // Whether a register of this conversion holds a signed 16-bit value.
    static bool IsSignedConversion(DornixConversion conversion);

    // The one character whose code the number is ("" for 0 or a code that is no character).
    static QString CharCodeText(double value);

    // Register to text, with unit and as alarm setpoints (without unit): the readings scaled by
    // the ratios are QuantityFormatters', the energy pairs UnsignedEnergyFormatters'; these read
    // the same on every meter.
    static QString FormatPowerFactor(quint16 raw);
    static QString FormatPowerFactorSetpoint(quint16 raw);
    static QString FormatFrequency(quint16 raw);
    static QString FormatFrequencySetpoint(quint16 raw);
    static QString FormatPercent(quint16 raw);
    static QString FormatPercentSetpoint(quint16 raw);
    static QString FormatCharCode(quint16 raw);
    static QString FormatPercent2(quint16 raw);
    static QString FormatThousandths(quint16 raw);
    static QString FormatTenths(quint16 raw);
    static QString FormatAngle(qint32 raw);
    // The meter temperature of the identity block: signed tenths of a degree Celsius.
    static QString FormatTemperature(quint16 raw);

    // Parameter dispatch; a type outside 0..34 gives "".
    QString FormatParameterWithUnit(int type, quint16 raw) const;
    QString FormatParameter(int type, quint16 raw) const;
    // A setpoint word's text that goes back as the word: FormatParameter's where it does, else with
    // the decimals that do (100.02 A at CT 150/5 shows "100.0", which goes as 99.99 A).
    QString HeldParameterText(int type, quint16 raw) const;
    // The layer-3 (with unit) or layer-4 member of a conversion.
    QString FormatConversion(DornixConversion conversion, quint16 raw, bool withUnit) const;

    // Text to register value: a unit after the number is ignored, the result is rounded to
    // the nearest integer (halves to even) and saturated to 32 bits. *ok (when given) is false
    // and the result 0 when the text holds no number.
    qint32 ParseVoltage(const QString& text, bool* ok = nullptr) const;
    qint32 ParseCurrent(const QString& text, bool* ok = nullptr) const;
    qint32 ParsePower(const QString& text, bool* ok = nullptr) const;
    static qint32 ParsePowerFactor(const QString& text, bool* ok = nullptr);
    static qint32 ParseFrequency(const QString& text, bool* ok = nullptr);
    static qint32 ParsePercent(const QString& text, bool* ok = nullptr);
    static qint32 ParseTenths(const QString& text, bool* ok = nullptr);
    // Whether type names a quantity ParseParameter converts (any other goes as 0).
    static bool ParsesParameter(int type);
    // An empty text or a type outside 0..34 gives 0 (and *ok true).
    qint32 ParseParameter(int type, const QString& text, bool* ok = nullptr) const;
};
