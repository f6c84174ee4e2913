#pragma once

#include "foundation/WireWord.h"
#include "device/QuantityFormatters.h"

#include <QList>
#include <QString>

#include <QtGlobal>

#include <utility>

// The measured quantities of the Z meters as far as conversions go (Frequency .. Tenths): each
// has its register scaling, its decimals and its unit, in one table that every conversion walks.
using ZQuantity = MeterQuantity;

// One parameter type of the alarm rules, alarm records and max/min rows.
struct ZParameterType {
    QString Name;
    ZQuantity Quantity;
};

// The conversions between Z-meter register values and the texts that pages, lists, settings
// fields and log records show. Stateless apart from the two ratios the general settings block
// sets; the logic form carries the family under these names.
class DornixZFormat : public ScaledMeterFormat<FiniteFixedText, DornixZFormat, quint16>,
                      public UnsignedEnergyFormatters<DornixZFormat> {
public:
    double PTRatio = 1.0;
    double CTRatio = 1.0;

    // Register to text with unit, by quantity (the raw word read signed or unsigned as the
    // quantity is); and without unit, in the setpoint's digits.
    QString FormatQuantity(ZQuantity quantity, quint16 raw) const;
    QString FormatQuantitySetpoint(ZQuantity quantity, quint16 raw) const;
    // The value a register word stands for, scaled as its texts are, before any rounding to digits.
    double QuantityValue(ZQuantity quantity, quint16 raw) const;
    // The text of a setpoint or limit word that goes back as that word: shown (the setpoint's digits
    // where none is given) where it does, else with the decimals that do. A limit of 1000.2 V at a
    // PT ratio of 3 shows "1000", whose nearest word stands for 999.9 V: its text is "1000.2".
    QString HeldQuantityText(ZQuantity quantity, quint16 raw, const QString& shown = QString()) const;
    // The register value of a typed text, rounded half to even. Throws ConversionError for a
    // text that holds no number or a value with no 32-bit form (a ratio of 0 included).
    qint32 ParseQuantity(ZQuantity quantity, const QString& text) const;
    // The same, refused (ConversionError) unless the value fits the quantity's register:
    // -32768..32767 where the meter reads the word signed, else 0..65535.
    quint16 ParseQuantityWord(ZQuantity quantity, const QString& text) const;
    // The same as the typed word a writer sends, its refusal naming field.
    WireWord QuantityWord(ZQuantity quantity, const QString& text, const QString& field) const;
    static bool QuantityIsSigned(ZQuantity quantity);

    // Both by quantity name (QuantityFormatters).
    QString FormatConversion(ZQuantity quantity, quint16 raw, bool withUnit) const
    {
        return withUnit ? FormatQuantity(quantity, raw) : FormatQuantitySetpoint(quantity, raw);
    }
    // The ratios of the scaled singles (ScaledFloatFormatters), readings in secondary units.
    std::pair<double, double> PtCtRatios() const { return {PTRatio, CTRatio}; }

    // A signed count of tenths of a degree.
    static QString FormatAngle(qint32 tenths);
    // Six words year .. second from first on; some meters (the Dornix-PZ) keep a two-digit year,
    // which is 2000 + year. Words that hold no valid date give an empty text, not a made-up date.
    static QString FormatMeterDateTime(const QList<uint16_t>& words, qsizetype first);
    // The register counts 10 ms steps.
    static QString FormatAlarmDelay(quint16 raw);

    // Register pairs, first word high (the energies are UnsignedEnergyFormatters').
    static QString FormatEligibilityRatio(quint16 high, quint16 low);
    static QString FormatFloatPowerFactor(quint16 high, quint16 low);
    static QString FormatFloatFrequency(quint16 high, quint16 low);
    static QString FormatFloatPercent(quint16 high, quint16 low);
    static QString FormatFloatCharCode(quint16 high, quint16 low);
    // Milliseconds as "hh:nn:ss", capped at "24:00:00" with dayCap, else with whole days first.
    static QString FormatDuration(quint16 high, quint16 low, bool dayCap);

    // The character of the code's low byte ("" for 0).
    static QString CharCodeText(double value);

    // Text to register value (see ParseQuantity).
    qint32 ParseVoltage(const QString& text) const { return ParseQuantity(ZQuantity::Voltage, text); }
    qint32 ParseCurrent(const QString& text) const { return ParseQuantity(ZQuantity::Current, text); }
    qint32 ParsePower(const QString& text) const { return ParseQuantity(ZQuantity::ActivePower, text); }
    qint32 ParsePowerFactor(const QString& text) const { return ParseQuantity(ZQuantity::PowerFactor, text); }
    qint32 ParseFrequency(const QString& text) const { return ParseQuantity(ZQuantity::Frequency, text); }
    qint32 ParsePercent(const QString& text) const { return ParseQuantity(ZQuantity::Percent, text); }
    qint32 ParseCharCode(const QString& text) const { return ParseQuantity(ZQuantity::CharCode, text); }
    qint32 ParsePercent2(const QString& text) const { return ParseQuantity(ZQuantity::Percent2, text); }
    qint32 ParseThousandths(const QString& text) const { return ParseQuantity(ZQuantity::Thousandths, text); }
    qint32 ParseTenthsSetpoint(const QString& text) const { return ParseQuantity(ZQuantity::Tenths, text); }

    // Dispatch by parameter type 0..246; another type gives empty text, or 0 without reading
    // the text.
    QString FormatParameterWithUnit(int type, quint16 raw) const;
    QString FormatParameter(int type, quint16 raw) const;
    qint32 ParseParameter(int type, const QString& text) const;
    // The setpoint word of a type, refused when it does not fit (0 for another type).
    quint16 ParseParameterWord(int type, const QString& text) const;
    WireWord ParameterWord(int type, const QString& text, const QString& field) const;

    static constexpr int ParameterTypeCount = 247;
    static const QList<ZParameterType>& ParameterTypes();
    // The name of a parameter type; empty outside 0..246.
    static QString ParameterName(int type);

    // A fixed-point text with the user's decimal separator; empty when the value is not finite.
    static QString Fixed(double value, int decimals) { return FiniteFixedText(value, decimals); }
    // The number a register pair holds.
    static quint32 PairToUInt32(quint16 high, quint16 low) { return RegisterPairUnsigned(high, low); }
    static qint32 PairToInt32(quint16 high, quint16 low) { return qint32(PairToUInt32(high, low)); }
    static float PairToSingle(quint16 high, quint16 low) { return RegisterPairSingle(high, low); }
    // Round half to even into 32 bits; throws ConversionError when the value has no such form.
    static qint32 RoundToInt32(double value, const QString& text);
};
