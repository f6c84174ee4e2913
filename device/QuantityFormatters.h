#pragma once

#include "device/MeterNumberText.h"
#include "device/ScaledReading.h"

#include <QString>

#include <QtGlobal>

#include <cmath>

// The per-quantity register formatters of a meter format whose one-register conversions all go
// through one member, Format::FormatConversion(MeterQuantity, Raw, bool withUnit). The Dornix VI
// and Dornix-Z formats derive from it, so the pages, logging tables and tests call the same names
// on both while each format keeps its own scaling.
template <class Format, class Raw>
struct QuantityFormatters {
    // Register to text with unit.
    QString FormatVoltage(Raw raw) const { return ConvertedText(MeterQuantity::Voltage, raw, true); }
    QString FormatCurrent(Raw raw) const { return ConvertedText(MeterQuantity::Current, raw, true); }
    QString FormatActivePower(Raw raw) const { return ConvertedText(MeterQuantity::ActivePower, raw, true); }
    QString FormatReactivePower(Raw raw) const { return ConvertedText(MeterQuantity::ReactivePower, raw, true); }
    QString FormatApparentPower(Raw raw) const { return ConvertedText(MeterQuantity::ApparentPower, raw, true); }
    QString FormatPowerFactor(Raw raw) const { return ConvertedText(MeterQuantity::PowerFactor, raw, true); }
    QString FormatFrequency(Raw raw) const { return ConvertedText(MeterQuantity::Frequency, raw, true); }
    QString FormatPercent(Raw raw) const { return ConvertedText(MeterQuantity::Percent, raw, true); }
    QString FormatPercent2(Raw raw) const { return ConvertedText(MeterQuantity::Percent2, raw, true); }
    QString FormatCharCode(Raw raw) const { return ConvertedText(MeterQuantity::CharCode, raw, true); }
    QString FormatThousandths(Raw raw) const { return ConvertedText(MeterQuantity::Thousandths, raw, true); }
    QString FormatTenths(Raw raw) const { return ConvertedText(MeterQuantity::Tenths, raw, true); }

    // Setpoint texts: the register without unit, as the user edits it.
    QString FormatVoltageSetpoint(Raw raw) const { return ConvertedText(MeterQuantity::Voltage, raw, false); }
    QString FormatCurrentSetpoint(Raw raw) const { return ConvertedText(MeterQuantity::Current, raw, false); }
    QString FormatActivePowerSetpoint(Raw raw) const { return ConvertedText(MeterQuantity::ActivePower, raw, false); }
    QString FormatReactivePowerSetpoint(Raw raw) const { return ConvertedText(MeterQuantity::ReactivePower, raw, false); }
    QString FormatApparentPowerSetpoint(Raw raw) const { return ConvertedText(MeterQuantity::ApparentPower, raw, false); }
    QString FormatPowerFactorSetpoint(Raw raw) const { return ConvertedText(MeterQuantity::PowerFactor, raw, false); }
    QString FormatFrequencySetpoint(Raw raw) const { return ConvertedText(MeterQuantity::Frequency, raw, false); }
    QString FormatPercentSetpoint(Raw raw) const { return ConvertedText(MeterQuantity::Percent, raw, false); }
    QString FormatPercent2Setpoint(Raw raw) const { return ConvertedText(MeterQuantity::Percent2, raw, false); }
    QString FormatCharCodeSetpoint(Raw raw) const { return ConvertedText(MeterQuantity::CharCode, raw, false); }

private:
    QString ConvertedText(MeterQuantity quantity, Raw raw, bool withUnit) const
    {
        return static_cast<const Format&>(*this).FormatConversion(quantity, raw, withUnit);
    }
};

// The readings a meter sends as IEEE singles in secondary units, scaled by the format's PT and
// CT ratios (see ScaledFloatReading); the format says where its ratios are with
// Format::PtCtRatios() (PT first).
template <class Format>
struct ScaledFloatFormatters {
    QString FormatScaledFloatVoltage(quint16 high, quint16 low) const { return ScaledText(MeterQuantity::Voltage, high, low); }
    QString FormatScaledFloatCurrent(quint16 high, quint16 low) const { return ScaledText(MeterQuantity::Current, high, low); }
    QString FormatScaledFloatActivePower(quint16 high, quint16 low) const
    {
        return ScaledText(MeterQuantity::ActivePower, high, low);
    }
    QString FormatScaledFloatReactivePower(quint16 high, quint16 low) const
    {
        return ScaledText(MeterQuantity::ReactivePower, high, low);
    }
    QString FormatScaledFloatApparentPower(quint16 high, quint16 low) const
    {
        return ScaledText(MeterQuantity::ApparentPower, high, low);
    }

private:
    QString ScaledText(MeterQuantity quantity, quint16 high, quint16 low) const
    {
        const Format& format = static_cast<const Format&>(*this);
        const auto [pt, ct] = format.PtCtRatios();
        return Format::ScaledFloatText(quantity, high, low, pt, ct);
    }
};

// The energy counters of a meter (register pairs, high word first): tenths of kWh, kvarh and
// kVAh, and the fine counters in thousandths. Whether a counter is signed is the meter's: the
// format says with Format::CounterIsSigned(MeterEnergy, bool fine).
enum class MeterEnergy { KWh, Kvarh, KVAh };

template <class Format>
struct EnergyFormatters {
    QString FormatEnergyKWh(quint16 high, quint16 low) const { return EnergyText(MeterEnergy::KWh, false, high, low); }
    QString FormatEnergyKvarh(quint16 high, quint16 low) const { return EnergyText(MeterEnergy::Kvarh, false, high, low); }
    QString FormatEnergyKVAh(quint16 high, quint16 low) const { return EnergyText(MeterEnergy::KVAh, false, high, low); }
    QString FormatFineEnergyKWh(quint16 high, quint16 low) const { return EnergyText(MeterEnergy::KWh, true, high, low); }
    QString FormatFineEnergyKvarh(quint16 high, quint16 low) const
    {
        return EnergyText(MeterEnergy::Kvarh, true, high, low);
    }
    QString FormatFineEnergyKVAh(quint16 high, quint16 low) const { return EnergyText(MeterEnergy::KVAh, true, high, low); }

private:
    QString EnergyText(MeterEnergy energy, bool fine, quint16 high, quint16 low) const
    {
        const bool isSigned = static_cast<const Format&>(*this).CounterIsSigned(energy, fine);
        const double value = CounterReading(high, low, isSigned) / (fine ? 1000 : 10);
        switch (energy) {
        case MeterEnergy::KWh:
            return fine ? Format::FineEnergyKWhText(value) : Format::EnergyKWhText(value);
        case MeterEnergy::Kvarh:
            return fine ? Format::FineEnergyKvarhText(value) : Format::EnergyKvarhText(value);
        case MeterEnergy::KVAh:
            break;
        }
        return fine ? Format::FineEnergyKVAhText(value) : Format::EnergyKVAhText(value);
    }
};

// The energy counters of meters that only count up: unsigned tenths of kWh, kvarh and kVAh,
// printed with the format's number texts. Static: they read no state of the format.
template <class Format>
struct UnsignedEnergyFormatters {
    static QString FormatEnergyKWh(quint16 high, quint16 low) { return Format::EnergyKWhText(Tenths(high, low)); }
    static QString FormatEnergyKvarh(quint16 high, quint16 low) { return Format::EnergyKvarhText(Tenths(high, low)); }
    static QString FormatEnergyKVAh(quint16 high, quint16 low) { return Format::EnergyKVAhText(Tenths(high, low)); }

private:
    static double Tenths(quint16 high, quint16 low) { return CounterReading(high, low, false) / 10.0; }
};

// IEEE single readings as the meter sends them (high word first) to text with unit. A NaN or
// infinite single, a reading the meter could not take, shows nothing; the format prints the
// finite ones with Format::FloatReadingText(MeterQuantity, double).
template <class Format>
struct FloatFormatters {
    QString FormatFloatVoltage(quint16 high, quint16 low) const { return FloatText(MeterQuantity::Voltage, high, low); }
    QString FormatFloatCurrent(quint16 high, quint16 low) const { return FloatText(MeterQuantity::Current, high, low); }
    QString FormatFloatActivePower(quint16 high, quint16 low) const
    {
        return FloatText(MeterQuantity::ActivePower, high, low);
    }
    QString FormatFloatReactivePower(quint16 high, quint16 low) const
    {
        return FloatText(MeterQuantity::ReactivePower, high, low);
    }
    QString FormatFloatApparentPower(quint16 high, quint16 low) const
    {
        return FloatText(MeterQuantity::ApparentPower, high, low);
    }
    QString FormatFloatPowerFactor(quint16 high, quint16 low) const
    {
        return FloatText(MeterQuantity::PowerFactor, high, low);
    }
    QString FormatFloatFrequency(quint16 high, quint16 low) const
    {
        return FloatText(MeterQuantity::Frequency, high, low);
    }
    QString FormatFloatPercent(quint16 high, quint16 low) const { return FloatText(MeterQuantity::Percent, high, low); }
    QString FormatFloatCharCode(quint16 high, quint16 low) const { return FloatText(MeterQuantity::CharCode, high, low); }

private:
    static QString FloatText(MeterQuantity quantity, quint16 high, quint16 low)
    {
        const double value = RegisterPairSingle(high, low);
        return std::isfinite(value) ? Format::FloatReadingText(quantity, value) : QString();
    }
};

// The register texts a Dornix VI or Dornix-Z format shares, in one base: the number texts in the
// format's fixed-point form, the per-quantity register formatters and the scaled singles.
template <QString (*Fixed)(double, int), class Format, class Raw>
struct ScaledMeterFormat : MeterNumberText<Fixed>, QuantityFormatters<Format, Raw>, ScaledFloatFormatters<Format> {
};
