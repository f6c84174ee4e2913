#pragma once

#include "foundation/WidgetsFwd.h"
#include "foundation/WireWord.h"

#include <QDate>
#include <QString>

#include <QtGlobal>

// The text-to-register conversions of the Dornix VI meters, the inverse of DornixVIFormat: a
// typed setting or setpoint ("230.5 V") back to the register value the meter holds, with the
// same PT/CT and frequency scaling, and the small conversions of the settings writers (packed
// dates, time-of-use entry texts, request bytes, bit strings, radio pairs).
//
// Every number parser reads its text with ParseFloatLoose (blanks trimmed, a trailing unit
// cut, the default locale's decimal separator), scales it and rounds to the nearest integer,
// a half going to the even neighbour. A text that holds no number, or whose value does not fit
// a 32-bit register value, throws ConversionError; writers convert every value of a group
// before they queue its first request.
class DornixVIParse {
public:
    double PtRatio = 1.0;
    double CtRatio = 1.0;
    QString FirmwareVersion;  // compared as text, character by character
    int FrequencyOption = 0;  // 3: the frequency registers count 0.1 Hz instead of 0.01 Hz; -1: not known

    // Whether FirmwareVersion does not come before version (ordinal text comparison).
    bool FirmwareFrom(const char* version) const;

    // A scaled value to a register value: halves to even; not finite or beyond 32 bits throws
    // ConversionError naming text.
    static qint32 RoundToRegister(double value, const QString& text);

    qint32 ParseVoltage(const QString& text) const;    // / PtRatio x 10
    qint32 ParseCurrent(const QString& text) const;    // / CtRatio x 1000
    qint32 ParsePower(const QString& text) const;      // / PtRatio / CtRatio x 1000
    qint32 ParseFrequency(const QString& text) const;  // x 10 with FrequencyOption 3, else x 100
    static qint32 ParsePowerFactor(const QString& text);  // x 1000
    static qint32 ParsePercent(const QString& text);      // x 10
    static qint32 ParseCharCode(const QString& text);
    static qint32 ParseInteger(const QString& text);
    static qint32 ParseTenths(const QString& text);       // x 10
    static qint32 ParseThousandths(const QString& text);  // x 1000
    static qint32 ParsePercent2(const QString& text);     // x 100
    static qint32 ParseAnalogOutputMA(const QString& text);     // x 204.8 counts per mA
    static qint32 ParseAnalogOutputVolts(const QString& text);  // x 819.2 counts per V

    // A setpoint of parameter code 0..79 in that parameter's register units. A code the
    // firmware does not know, or one outside the table, takes the text as the register's plain
    // integer, as do the phase-sequence and input-state codes (from "3.01").
    qint32 ParseParameter(int code, const QString& text) const;
    // Output types 0, 1 are milliamperes, 2, 3 volts; any other type takes the plain count (a text
    // that is no whole number, an empty one too, as 0).
    static qint32 ParseAnalogOutputValue(int outputType, const QString& text);
    // Decimal digits with an optional sign, nothing else; ConversionError otherwise.
    static qint32 PlainInteger(const QString& text);
    // The same as the words the writers send: a setpoint in its parameter's register (signed for
    // the powers and the power factor), a delay and an output point in one unsigned word. A value
    // the register cannot hold, or a text that is no number, throws ConversionError naming field.
    WireWord ParameterWord(int code, const QString& text, const QString& field) const;
    // A setpoint word's text that goes back as the word: as the page shows a setpoint of the code
    // where it does, else with the decimals that do (100.02 A at CT 150/5 shows "100.0", which
    // goes as 99.99 A).
    QString HeldParameterText(int code, quint16 word) const;
    // Milliseconds (a unit may follow) in the register's 10 ms steps: another number is refused
    // naming the nearest step.
    static WireWord AlarmDelayWord(const QString& text, const QString& field);
    static WireWord AnalogOutputWord(int outputType, const QString& text, const QString& field);

    // Packed date registers: A = year - 2000 (high byte) and month, B = day and hour,
    // C = minute and second.
    static QString FormatRegisterDate(quint16 a, quint16 b);              // "2024-03-05"
    static QString FormatRegisterTime(quint16 b, quint16 c);              // "08:30:00"
    static QString FormatRegisterTimestamp(quint16 a, quint16 b, quint16 c);
    // "MM/DD/YYYY" by character positions; a non-number or an impossible date throws.
    static QDate ParseUSDate(const QString& text);
    static QString FormatUSDate(const QDate& date);

    // Time-of-use editor entries. A typed date or time to its digits: the fields between
    // blanks, "-", "/" and ":" each padded to two digits ("2024-3-5" -> "20240305").
    static QString NormalizeDateTimeText(const QString& text);
    // Up to seven comma-separated numbers to seven query words; a missing or unreadable number
    // is 0, one a register cannot hold throws ConversionError naming field.
    static QString CommaTextToWords(const QString& text, const QString& field);
    // Two-digit fields of a normalized text as query words or bytes; a field that is no number
    // throws ConversionError naming field.
    static QString DayTimeTextToWords(const QString& normalized, const QString& field);     // 4 words: 1-2 .. 7-8
    // A holiday date "MM/DD/YYYY" as its three request bytes, each part as it stands (the kit's
    // HolidayDateBytes); a part that is no number or no byte throws naming field.
    static QString HolidayDateTextToBytes(const QString& text, const QString& field);

    static QString FormatBits16(quint32 value);                // sixteen "0"/"1", bit 15 first

    // Two radio buttons standing for one 0/1 setting: 0 checks the first, 1 or more the
    // second, a negative value changes nothing; read back 0, 1, or -1 when neither is checked.
    static void SetRadioPair(int value, QAbstractButton* first, QAbstractButton* second);
    static int GetRadioPair(const QAbstractButton* first, const QAbstractButton* second);
};
