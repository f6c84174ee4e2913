#pragma once

#include "device/EntryCheck.h"
#include "device/RegisterValueText.h"
#include "device/ScaledReading.h"

#include <QString>

#include <cmath>
#include <functional>

// The number texts the AC meter series print alike: the digits of each quantity (decimals fixed
// or chosen by the magnitude) and the texts with their units. A series' format class derives
// from it and passes how it prints a fixed-point number, which decides what a number that is
// not finite becomes (FiniteFixedText, NamedFixedText or RegionalFixedText).
template <QString (*Fixed)(double, int)>
struct MeterNumberText {
    // Number to digits.
    static QString VoltageDigits(double value) { return Fixed(value, DecimalsByMagnitude(value, 1, {1000})); }
    static QString CurrentDigits(double value) { return Fixed(value, DecimalsByMagnitude(value, 3, {10, 100, 1000})); }
    static QString PowerDigits(double value) { return CurrentDigits(value); }
    static QString FloatVoltageDigits(double value) { return Fixed(value, DecimalsByMagnitude(value, 2, {1000, 10000})); }
    static QString FloatCurrentDigits(double value)
    {
        return Fixed(value, DecimalsByMagnitude(value, 4, {10, 100, 1000, 10000}));
    }
    static QString FloatPowerDigits(double value)
    {
        return Fixed(value, DecimalsByMagnitude(value, 5, {10, 100, 1000, 10000, 100000}));
    }
    static QString PowerFactorDigits(double value) { return Fixed(value, 3); }
    static QString FrequencyDigits(double value) { return Fixed(value, 2); }
    static QString PercentDigits(double value) { return value == 100.0 ? QStringLiteral("100") : Fixed(value, 1); }
    static QString Percent2Digits(double value) { return value == 100.0 ? QStringLiteral("100") : Fixed(value, 2); }
    static QString CharCodeDigits(double value) { return Fixed(value, 0); }
    static QString AnalogDigits(double value) { return Fixed(value, 3); }
    static QString EnergyDigits(double value) { return Fixed(value, 1); }
    static QString FineEnergyDigits(double value) { return Fixed(value, 3); }

    // Number to text with unit.
    static QString VoltageText(double value) { return WithUnitText(VoltageDigits(value), " V"); }
    static QString CurrentText(double value) { return WithUnitText(CurrentDigits(value), " A"); }
    static QString ActivePowerText(double value) { return WithUnitText(PowerDigits(value), " kW"); }
    static QString ReactivePowerText(double value) { return WithUnitText(PowerDigits(value), " kvar"); }
    static QString ApparentPowerText(double value) { return WithUnitText(PowerDigits(value), " kVA"); }
    static QString FloatVoltageText(double value) { return WithUnitText(FloatVoltageDigits(value), " V"); }
    static QString FloatCurrentText(double value) { return WithUnitText(FloatCurrentDigits(value), " A"); }
    static QString FloatActivePowerText(double value) { return WithUnitText(FloatPowerDigits(value), " kW"); }
    static QString FloatReactivePowerText(double value) { return WithUnitText(FloatPowerDigits(value), " kvar"); }
    static QString FloatApparentPowerText(double value) { return WithUnitText(FloatPowerDigits(value), " kVA"); }
    static QString PowerFactorText(double value) { return PowerFactorDigits(value); }
    static QString FrequencyText(double value) { return WithUnitText(FrequencyDigits(value), " Hz"); }
    static QString PercentText(double value) { return WithUnitText(PercentDigits(value), " %"); }
    static QString Percent2Text(double value) { return WithUnitText(Percent2Digits(value), " %"); }
    static QString EnergyKWhText(double value) { return WithUnitText(EnergyDigits(value), " kWh"); }
    static QString EnergyKvarhText(double value) { return WithUnitText(EnergyDigits(value), " kvarh"); }
    static QString EnergyKVAhText(double value) { return WithUnitText(EnergyDigits(value), " kVAh"); }
    static QString FineEnergyKWhText(double value) { return WithUnitText(FineEnergyDigits(value), " kWh"); }
    static QString FineEnergyKvarhText(double value) { return WithUnitText(FineEnergyDigits(value), " kvarh"); }
    static QString FineEnergyKVAhText(double value) { return WithUnitText(FineEnergyDigits(value), " kVAh"); }

    // The text of a quantity's reading: with its unit, or the bare digits a setpoint field shows.
    // Integers, angles and on/off states have no reading text here (the series prints them).
    static QString QuantityText(MeterQuantity quantity, double value, bool withUnit)
    {
        using Q = MeterQuantity;
        switch (quantity) {
        case Q::Frequency:
            return withUnit ? FrequencyText(value) : FrequencyDigits(value);
        case Q::Voltage:
            return withUnit ? VoltageText(value) : VoltageDigits(value);
        case Q::Current:
            return withUnit ? CurrentText(value) : CurrentDigits(value);
        case Q::ActivePower:
            return withUnit ? ActivePowerText(value) : PowerDigits(value);
        case Q::ReactivePower:
            return withUnit ? ReactivePowerText(value) : PowerDigits(value);
        case Q::ApparentPower:
            return withUnit ? ApparentPowerText(value) : PowerDigits(value);
        case Q::PowerFactor:
            return withUnit ? PowerFactorText(value) : PowerFactorDigits(value);
        case Q::Percent:
            return withUnit ? PercentText(value) : PercentDigits(value);
        case Q::Percent2:
            return withUnit ? Percent2Text(value) : Percent2Digits(value);
        case Q::CharCode:
            return withUnit ? CharacterOfCodeText(CharCodeDigits(value)) : CharCodeDigits(value);
        case Q::Thousandths:
            return Fixed(value, 3);
        case Q::Tenths:
            return Fixed(value, 1);
        case Q::Integer:
        case Q::Angle:
        case Q::OnOff:
            break;
        }
        return QString();
    }

    // A one-register quantity to text (see ScaledReading); nothing while a ratio that scales it is
    // not known (ScalingRatiosKnown), whatever the other ratio.
    static QString RegisterText(MeterQuantity quantity, int raw, bool withUnit, double ptRatio = 1.0,
                                double ctRatio = 1.0, double frequencyStep = 100.0)
    {
        if (!ScalingRatiosKnown(quantity, ptRatio, ctRatio))
            return QString();
        return QuantityText(quantity, ScaledReading(quantity, raw, ptRatio, ctRatio, frequencyStep), withUnit);
    }

    // The text without unit of a setpoint register the ratios scale that goes back as its word
    // (goesBack: whether a text goes as the word): RegisterText where it does, else with the
    // decimals that do. 100.02 A at CT 150/5 shows "100.0", which goes as 99.99 A: "100.02".
    static QString HeldRegisterText(MeterQuantity quantity, int raw, double ptRatio, double ctRatio,
                                    const std::function<bool(const QString&)>& goesBack)
    {
        return EntryCheck::TextOfWord(
            RegisterText(quantity, raw, false, ptRatio, ctRatio),
            [&](int decimals) { return Fixed(ScaledReading(quantity, raw, ptRatio, ctRatio), decimals); }, goesBack);
    }

    // The text with unit of a quantity read from an IEEE single: the voltages, currents and
    // powers with the decimals of singles, the rest as their register readings.
    static QString FloatQuantityText(MeterQuantity quantity, double value)
    {
        using Q = MeterQuantity;
        switch (quantity) {
        case Q::Voltage:
            return FloatVoltageText(value);
        case Q::Current:
            return FloatCurrentText(value);
        case Q::ActivePower:
            return FloatActivePowerText(value);
        case Q::ReactivePower:
            return FloatReactivePowerText(value);
        case Q::ApparentPower:
            return FloatApparentPowerText(value);
        default:
            return QuantityText(quantity, value, true);
        }
    }

    // An IEEE single in secondary units to text with unit (see ScaledFloatReading); nothing while
    // a ratio that scales it is not known (ScalingRatiosKnown), whatever the other ratio.
    static QString ScaledFloatText(MeterQuantity quantity, quint16 high, quint16 low, double ptRatio, double ctRatio)
    {
        if (!ScalingRatiosKnown(quantity, ptRatio, ctRatio))
            return QString();
        return FloatQuantityText(quantity, ScaledFloatReading(quantity, high, low, ptRatio, ctRatio));
    }
};
