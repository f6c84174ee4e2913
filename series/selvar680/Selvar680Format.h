#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <QtGlobal>

// The register-to-text conversions of the Selvar 680 submeters and their inverses. Readings are
// IEEE singles shown as read (no PT or CT factor) with fixed decimals per quantity, energies
// signed 32-bit counts of 0.1 units. Fixed-point texts use the user's regional decimal
// separator without grouping, so ParseFloatLoose reads every text back. The power texts take
// the decimals of the general settings (register 0x0834). The logic form derives from it; its
// formatters of the same names that take those decimals or serve as members call these.
//
// Two registers are high word first.
class Selvar680Format {
public:
    // Number to digits.
    static QString VoltageDigits(double value);      // "%.1f"
    static QString CurrentDigits(double value);      // "%.3f"
    static QString PowerDigits(double value, int decimals);
    static QString PowerFactorDigits(double value);  // "%.3f"
    static QString FrequencyDigits(double value);    // "%.2f"
    static QString PercentDigits(double value);      // "100" for exactly 100, else "%.1f"
    static QString Percent2Digits(double value);     // "100" for exactly 100, else "%.2f"

    // Number to text with unit.
    static QString VoltageText(double value);
    static QString CurrentText(double value);
    static QString ActivePowerText(double value, int decimals);
    static QString ReactivePowerText(double value, int decimals);
    static QString ApparentPowerText(double value, int decimals);
    static QString FrequencyText(double value);
    static QString PercentText(double value);
    static QString Percent2Text(double value);
    // The value rounded: 1 "R", 2 "L", 3 "C"; any other value gives "".
    static QString LoadTypeText(double value);

    // One register, unsigned.
    static QString FormatPercent(quint16 value);      // / 10, " %"
    static QString FormatPercent2(quint16 value);     // / 100, " %"
    static QString FormatThousandths(quint16 value);  // / 1000
    static QString FormatTenths(quint16 value);       // / 10

    // IEEE singles; a NaN or infinite single gives "".
    static float RegistersToSingle(quint16 high, quint16 low);
    static QString FormatFloatVoltage(quint16 high, quint16 low);
    static QString FormatFloatCurrent(quint16 high, quint16 low);
    static QString FormatFloatActivePower(quint16 high, quint16 low, int decimals);
    static QString FormatFloatReactivePower(quint16 high, quint16 low, int decimals);
    static QString FormatFloatApparentPower(quint16 high, quint16 low, int decimals);
    static QString FormatFloatPowerFactor(quint16 high, quint16 low);
    static QString FormatFloatFrequency(quint16 high, quint16 low);
    static QString FormatFloatLoadType(quint16 high, quint16 low);
    static QString FormatFloatTwoDecimals(quint16 high, quint16 low);

    // Signed 32-bit counts of 0.1 units.
    static QString FormatEnergyKWh(quint16 high, quint16 low);
    static QString FormatEnergyKvarh(quint16 high, quint16 low);
    static QString FormatEnergyKVAh(quint16 high, quint16 low);

    // An energy preset text in 0.1 units ("12.5 kWh" -> 125), halves to even; throws
    // ConversionError when the text holds no number.
    static qint64 ParseTenths(const QString& text);

    // Year 2000 + high byte of a, month low byte of a, day high byte of b; a date that does
    // not exist (a schedule never set) is none.
    static QDate RegistersToDate(quint16 a, quint16 b);
    // Hour low byte of b, minute high byte and second low byte of c; an impossible time is the
    // null time (no time), so the rest of its reply is still taken.
    static QTime RegistersToTime(quint16 b, quint16 c);
    // "yyyy-MM-dd hh:mm:ss" of three packed registers.
    static QString FormatRegisterTimestamp(quint16 a, quint16 b, quint16 c);

    // The strict text-to-number conversions of the settings writers: a decimal integer (blanks
    // at the ends allowed) and a decimal number in the regional format. Throw ConversionError.
    static qint64 IntegerOf(const QString& text);
    static double NumberOf(const QString& text);

    // Time-of-use entry texts: "MM-DD ID" (seasons, holidays) and "HH:MM TariffID" (segments);
    // the writers read them with the shared TOUEntryWords. Each number at least two digits: (12, 25, 3) "12-25 03", (7, 30, 2) "07:30 02".
    static QString FormatSeasonEntry(int first, int second, int third);
    static QString FormatScheduleEntry(int first, int second, int third);

    // Holiday dates. The fields between " ", "-", "/" and ":" each padded to two digits and
    // joined ("1/5/2024" -> "01052024", "" -> "0").
    static QString NormalizeDateTimeText(const QString& text);
    // A holiday date "MM/DD/YYYY" as its three request bytes, each part as it stands (the kit's
    // HolidayDateBytes); a part that is no number or no byte throws naming field.
    static QString HolidayDateTextToBytes(const QString& text, const QString& field);
    // Month and day from the high and low byte of first, year 2000 + high byte of second.
    static QString FormatRegisterUSDate(quint16 first, quint16 second);  // "12/25/2023"
    // "MM/DD/YYYY" by character positions; a non-number or an impossible date throws.
    static QDate ParseUSDate(const QString& text);
    static QString FormatUSDate(const QDate& date);
};
