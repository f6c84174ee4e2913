#pragma once

#include "device/QuantityFormatters.h"
#include "series/dornix_vi/DornixVICatalogue.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <QtGlobal>

#include <cmath>

#include <utility>

// The register-to-text conversions of the Dornix VI meters. Readings are scaled by the meter's
// PT and CT ratios (1.0 until its settings block arrives) and printed with decimals chosen by
// the magnitude of the scaled number, in the user's regional number format (no grouping), so
// ParseFloatLoose reads every text back; a number that is not finite prints as "NAN", "INF" or
// "-INF". The logic form holds one and keeps its device context
// up to date.
//
// A one-register value is passed as read; the signed formatters (active and reactive power,
// power factor) take its low 16 bits as a signed number. Two registers are high word first.
class DornixVIFormat : public ScaledMeterFormat<NamedFixedText, DornixVIFormat, int>,
                       public EnergyFormatters<DornixVIFormat>,
                       public FloatFormatters<DornixVIFormat> {
public:
    double PtRatio = 1.0;
    double CtRatio = 1.0;
    QString FirmwareVersion;  // "3.01" ...; compared as text, character by character
    int FrequencyOption = 0;  // 3: the frequency registers count 0.1 Hz instead of 0.01 Hz; -1: not known

    // Whether FirmwareVersion does not come before version (ordinal text comparison).
    bool FirmwareFrom(const char* version) const;
    // The IEEE single of two registers.
    static float RegistersToSingle(quint16 high, quint16 low);

    // The one character whose code the number is ("" for 0 or a code that is no character).
    static QString CharCodeText(double value);
    static QString AnalogValueText(double value, bool currentInput);

    // The register texts by quantity, with unit and as setpoints, are QuantityFormatters'.
    QString FormatAngle(int value) const;
    // The ratios of the scaled singles (ScaledFloatFormatters: readings in secondary units,
    // any single printed). A ratio the meter has not reported is not a number here: what it
    // scales shows nothing, what the other ratio alone scales shows (ScalingRatiosKnown).
    std::pair<double, double> PtCtRatios() const { return {PtRatio, CtRatio}; }

    // Two registers to text. The active and reactive energies (EnergyFormatters) are signed
    // from firmware "3.01", the apparent energies never.
    bool CounterIsSigned(MeterEnergy energy, bool fine) const;
    QString FormatInt32(quint16 high, quint16 low) const;  // unsigned

    // IEEE singles to text with unit (FloatFormatters): the finite single of a quantity, as read;
    // an analog value gives "" for a NaN or infinite single too.
    static QString FloatReadingText(MeterQuantity quantity, double value);
    QString FormatFloatAnalogValue(quint16 high, quint16 low, bool currentInput) const;

    // Analog-output counts: types 0 and 1 are milliamperes, 2 and 3 volts, others the plain count.
    QString FormatAnalogOutputMA(int count) const;
    QString FormatAnalogOutputVolts(int count) const;
    QString FormatAnalogOutputValue(int outputType, int count) const;
    // Whether the analog output type list names a type (mA or V); a point of another type is its count.
    static bool AnalogOutputTypeNamed(int outputType) { return outputType >= 0 && outputType <= 3; }

    // The register counts 10 ms steps; the text is milliseconds.
    QString FormatAlarmDelay(int value) const;
    QString FormatOnOff(bool on) const;

    // Parameter codes 0..79 (DornixVICatalogue::ParameterCode); a code the firmware does not
    // know, or one outside the table, gives "" with a unit and the plain register without.
    QString FormatParameterWithUnit(int code, int value) const;
    QString FormatParameter(int code, int value) const;
    QString FormatConversion(DornixVIConversion conversion, int value, bool withUnit) const;

    // Digit texts of dates, times and time-of-use entries: each number at least two digits.
    static QString FormatTwoDigits(int value);
    static QString FormatSeasonEntry(int month, int day, int schedule);    // "03-15 02"
    static QString FormatScheduleEntry(int hour, int minute, int tariff);  // "08:30 01"
    static QString WordsToCommaText(const QList<quint16>& words);          // "01,02,..."
    // Month and day from the high and low byte of first, year 2000 + high byte of second.
    static QString FormatRegisterUSDate(quint16 first, quint16 second);    // "12/25/2024"
    // Year 2000 + high byte of a (0..99), month low byte of a, day high byte of b; a date
    // that does not exist (the zero bytes of one never set) gives the null date.
    static QDate RegistersToDate(quint16 a, quint16 b);
    // Hour low byte of b, minute high byte of c, second low byte of c; midnight when impossible.
    static QTime RegistersToTime(quint16 b, quint16 c);
};
