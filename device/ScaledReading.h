#pragma once

#include "device/RegisterValueText.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

// The measured quantities of the AC meters' alarm rules, alarm records and setpoints, as far as
// their conversions go. A series names the ones its meters know; the rest never reach it.
enum class MeterQuantity {
    Frequency,
    Voltage,
    Current,
    ActivePower,
    ReactivePower,
    ApparentPower,
    PowerFactor,
    Percent,
    CharCode,
    Percent2,
    Thousandths,
    Tenths,
    Integer,  // the register as a decimal integer either way
    Angle,    // phase-sequence angle with unit; its setpoint is the plain integer
    OnOff,    // digital input state with unit; its setpoint is the plain integer
};

// Whether the meter reads the quantity's register word signed (it can be negative).
inline bool IsSignedQuantity(MeterQuantity quantity)
{
    return quantity == MeterQuantity::ActivePower || quantity == MeterQuantity::ReactivePower
        || quantity == MeterQuantity::PowerFactor;
}

// Whether the quantity is an active, reactive or apparent power.
inline bool IsPowerQuantity(MeterQuantity quantity)
{
    return quantity == MeterQuantity::ActivePower || quantity == MeterQuantity::ReactivePower
        || quantity == MeterQuantity::ApparentPower;
}

// Whether the PT or CT ratio scales the quantity's register (a voltage, current or power), whose
// word then holds it in the ratio's steps.
inline bool IsRatioScaledQuantity(MeterQuantity quantity)
{
    return quantity == MeterQuantity::Voltage || quantity == MeterQuantity::Current || IsPowerQuantity(quantity);
}

// Whether the PT ratio scales the quantity (voltages and powers), and whether the CT ratio does
// (currents and powers).
inline bool ScaledByPt(MeterQuantity quantity)
{
    return quantity == MeterQuantity::Voltage || IsPowerQuantity(quantity);
}
inline bool ScaledByCt(MeterQuantity quantity)
{
    return quantity == MeterQuantity::Current || IsPowerQuantity(quantity);
}

// Whether a ratio is known: a ratio the meter has not reported, or could not form, is a number
// that is not finite.
inline bool RatioKnown(double ratio) { return std::isfinite(ratio); }

// Whether the ratios that scale the quantity are known: a ratio the meter has not reported (or
// could not form, a secondary of 0) is passed as a number that is not finite. Each quantity asks
// only its own: a voltage the PT ratio, a current the CT ratio, a power both, the rest none.
inline bool ScalingRatiosKnown(MeterQuantity quantity, double ptRatio, double ctRatio)
{
    return (!ScaledByPt(quantity) || RatioKnown(ptRatio)) && (!ScaledByCt(quantity) || RatioKnown(ctRatio));
}

// The ratio of a primary to its secondary as the meter reported them. A secondary of 0 (or a
// primary of 0 where the series takes one as no ratio, zeroPrimaryKnown false) forms none: the
// ratio is not known, never the one in force before nor 1, so nothing it scales is shown,
// logged or converted until the meter reports one.
inline double ReportedRatio(double primary, double secondary, bool zeroPrimaryKnown = true)
{
    if (secondary == 0 || (primary == 0 && !zeroPrimaryKnown))
        return std::numeric_limits<double>::quiet_NaN();
    return primary / secondary;
}

// The ratios a command converts by, gathered from the quantities it converts (Add): it waits
// only for those, a command of voltages alone for the PT ratio, of currents alone for the CT
// ratio.
struct RatiosNeeded {
    bool pt = false;
    bool ct = false;
    void Add(MeterQuantity quantity)
    {
        pt = pt || ScaledByPt(quantity);
        ct = ct || ScaledByCt(quantity);
    }
    bool KnownWith(double ptRatio, double ctRatio) const
    {
        return (!pt || RatioKnown(ptRatio)) && (!ct || RatioKnown(ctRatio));
    }
};

// The reading of a one-register quantity: the word read signed where the quantity can be
// negative (active and reactive power, power factor: its low 16 bits), else as passed, then
// times the PT ratio, times the CT ratio and over the register's step, in that order, so the
// texts come out to the last digit as the classic and Dornix VI meters always printed them.
// The frequency step is 0.01 Hz unless the meter says otherwise.
inline double ScaledReading(MeterQuantity quantity, int raw, double ptRatio, double ctRatio,
                            double frequencyStep = 100.0)
{
    using Q = MeterQuantity;
    double value = IsSignedQuantity(quantity) ? double(static_cast<qint16>(raw & 0xFFFF)) : double(raw);
    if (ScaledByPt(quantity))
        value *= ptRatio;
    if (ScaledByCt(quantity))
        value *= ctRatio;
    switch (quantity) {
    case Q::Frequency:
        return value / frequencyStep;
    case Q::Voltage:
    case Q::Percent:
    case Q::Tenths:
    case Q::Angle:
        return value / 10;
    case Q::Percent2:
        return value / 100;
    case Q::Current:
    case Q::ActivePower:
    case Q::ReactivePower:
    case Q::ApparentPower:
    case Q::PowerFactor:
    case Q::Thousandths:
        return value / 1000;
    case Q::CharCode:
    case Q::Integer:
    case Q::OnOff:
        break;
    }
    return value;
}

// The reading of an IEEE single that a meter sends in secondary units (high word first): times
// the PT ratio for voltages, the CT ratio for currents, both for powers, which it also turns
// from W into kW. Any other quantity is the single as it stands.
inline double ScaledFloatReading(MeterQuantity quantity, quint16 high, quint16 low, double ptRatio, double ctRatio)
{
    using Q = MeterQuantity;
    const float single = RegisterPairSingle(high, low);
    if (quantity == Q::Voltage)
        return single * ptRatio;
    if (quantity == Q::Current)
        return single * ctRatio;
    return IsPowerQuantity(quantity) ? single * ptRatio * ctRatio / 1000 : single;
}

// A 32-bit counter pair (high word first): signed where the meter counts exported energy
// negative, else unsigned.
inline double CounterReading(quint16 high, quint16 low, bool isSigned)
{
    const quint32 raw = RegisterPairUnsigned(high, low);
    return isSigned ? double(qint32(raw)) : double(raw);
}
