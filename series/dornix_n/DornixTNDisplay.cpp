/*
 * Builds display texts from register words, identity characters and small state codes. The
 * functions share no mutable state and can be called in any order; the wording lives in constant
 * tables, searched by code or by bit, or indexed directly. Words and codes with no entry are left
 * out of the text or give an empty or fallback one, so new entries belong in the tables rather
 * than in the functions.
 */
#include "series/dornix_n/DornixTNDisplay.h"

#include "device/frmDeviceLogic.h"
#include "series/dornix_n/DornixTNFormat.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>

#include <iterator>

namespace DornixTNDisplay {

namespace {

// Translates at call time, which lets the tables hold plain English literals and stay constexpr.
QString tr(const char* text) { return QCoreApplication::translate("DornixTNDisplay", text); }

// Indexed by code - 1, so the order is the numbering: the "---" entry holds the place of code 13
// and keeps "I N" at 14.
constexpr const char* kAlarmChannels[] = {
    "Frequency",        "Volts AN",          "Volts BN",          "Volts CN",          "Volts LN Average",
    "Volts AB",         "Volts BC",          "Volts CA",          "Volts LL Average",  "I A",
    "I B",              "I C",               "---",               "I N",               "I Total",
    "I Average",        "Watt A",            "Watt B",            "Watt C",            "Watt Total",
    "VAR A",            "VAR B",             "VAR C",             "VAR Total",         "VA A",
    "VA B",             "VA C",              "VA Total",          "Pwr Factor A",      "Pwr Factor B",
    "Pwr Factor C",     "Pwr Factor Total",  "Unbalance V",       "Unbalance I",       "Dmd Watt Total",
    "Dmd VAR Total",    "Dmd VA Total",      "Dmd I A",           "Dmd I B",           "Dmd I C",
    "Dmd I N",          "THD Volts AN/AB",   "THD Volts BN/CA",   "THD Volts CN/BC",   "THD Volts Average",
    "THD I A",          "THD I B",           "THD I C",           "THD I N",           "THD I Average",
    "Reverse Phase Sequence",
};

// A reason group: its name and the letters of its bits, from firstBit on.
struct ReasonGroup {
    const char* name;
    int firstBit;
    // One letter per consecutive bit; the string's length sets how many bits the group covers.
    const char* letters;
};

// The groups take bits 0-10 without overlap, and their order here is their order in the text.
constexpr ReasonGroup kReasonGroups[] = {
    {"Voltage Sag", 0, "ABC"},
    {"Over-Current", 3, "ABC"},
    {"Voltage Fail", 6, "ABC"},
    {"Phase Seq. Error", 9, "VI"},
};

struct WiringFault {
    int bit;
    const char* text;
};

// Lines come out in this order, not in bit order. Bits 3, 7, 11 and 15 have no row and are
// ignored.
constexpr WiringFault kWiringFaults[] = {
    {14, "V A lacked phase"}, {13, "V B lacked phase"}, {12, "V C lacked phase"}, {10, "V A wired error"},
    {9, "V B wired error"},   {8, "V C wired error"},   {6, "I A reversed"},      {5, "I B reversed"},
    {4, "I C reversed"},      {2, "I A wired error"},   {1, "I B wired error"},   {0, "I C wired error"},
};

struct ModelCode {
    const char* code;
    const char* name;
};

// ModelName also indexes this table by position for two of its type codes, so inserting or
// reordering rows changes those names.
constexpr ModelCode kModelCodes[] = {{"FA", "Dornix-PN"}, {"FB", "Dornix-MN"}, {"FC", "Dornix-RN"},
                                     {"FD", "Dornix-SN"}, {"FE", "Dornix-TN"}, {"FL", "Dornix-WN"}};

}  // namespace

QString AlarmChannelName(int code)
{
    if (code < 1 || code > int(std::size(kAlarmChannels)))
        return {};
    return tr(kAlarmChannels[code - 1]);
}

// Tests each group's bits in turn and skips a group with none set. Word 0x0045 has bits 0, 2 and 6
// set: A and C of the first group, A of the third.
QString PQEventReason(uint16_t word)
{
    QString reason;
    for (const ReasonGroup& group : kReasonGroups) {
        QStringList letters;
        for (int i = 0; group.letters[i]; ++i)
            if (word & (1u << (group.firstBit + i)))
                letters << QString(QLatin1Char(group.letters[i]));
        if (letters.isEmpty())
            continue;
        if (!reason.isEmpty())
            reason += tr("; ");
        reason += tr(group.name) + QStringLiteral(" (") + letters.join(QLatin1Char('/')) + QLatin1Char(')');
    }
    return reason;
}

QString StateText(bool on) { return on ? tr("ON") : tr("OFF"); }

QString CutAtZero(const QString& text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}


QString VersionText(const QString& piece)
{
    QString text = TFormDeviceLogic::PrintableText(piece);
    // An empty piece must stay empty: QString::insert past the end would pad it with a space
    // before the point.
    if (!text.isEmpty())
        text.insert(1, QLatin1Char('.'));
    return text;
}

QString ModelName(const QString& typeCode)
{
    const QString code = typeCode.left(2);
    for (const ModelCode& model : kModelCodes)
        if (code == QLatin1String(model.code))
            return QString::fromLatin1(model.name);
    if (code == QLatin1String("FP") || code == QLatin1String("FU")) {
        // These two codes carry the model as a digit in the fourth character: "FPx3" gives variant
        // 3, the table's third row. A character that is no digit converts to 0 and fails the range
        // check.
        const int variant = typeCode.mid(3, 1).toInt();
        if (variant >= 1 && variant <= int(std::size(kModelCodes)))
            return QString::fromLatin1(kModelCodes[variant - 1].name);
    }
    return tr("Unknown");
}

QString ModuleName(QChar code)
{
    if (code == QLatin1Char('E'))
        return QStringLiteral("ZRQ-Net");
    if (code == QLatin1Char('P'))
        return QStringLiteral("ZRQ-Profi");
    return {};
}

QString RunTimeText(uint16_t high, uint16_t low, int decimals)
{
    // Joined as unsigned first, so that a high word with its top bit set becomes a negative value
    // without a signed shift.
    const qint32 value = qint32((quint32(high) << 16) | low);
    // Words 1 and 0 make 65536, shown as 6553.6 with one decimal and 655.36 with two.
    const double divisor = decimals == 1 ? 10.0 : 100.0;
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value / divisor, 'f', decimals) + u' ' + tr("Hours");
}

// Reads seven words from first on, so the list must reach index first + 6; nothing here checks its
// length.
QString ClockText(const Words& words, int first)
{
    static const char* const kWeekdays[] = {", SUN", ", MON", ", TUE", ", WED", ", THU", ", FRI", ", SAT"};
    const Words& w = words;
    const int i = first;
    // Words that hold no valid date show nothing rather than a made-up date.
    if (!QDate(w[i], w[i + 1], w[i + 2]).isValid())
        return {};
    QString text = QString::number(w[i]) + u'-' + DornixTNFormat::FormatTwoDigits(w[i + 1]) + u'-'
                   + DornixTNFormat::FormatTwoDigits(w[i + 2]) + u' ' + DornixTNFormat::FormatTwoDigits(w[i + 3]) + u':'
                   + DornixTNFormat::FormatTwoDigits(w[i + 4]) + u':' + DornixTNFormat::FormatTwoDigits(w[i + 5]);
    // Weekday 0 is Sunday. A larger number than 6 only drops the weekday, and the date and time
    // still show.
    if (w[i + 6] < std::size(kWeekdays))
        text += QLatin1String(kWeekdays[w[i + 6]]);
    return text;
}

// Word 0x0041 gives two lines, "I A reversed" for bit 6 and then "I C wired error" for bit 0.
QString WiringCheckText(uint16_t bits)
{
    QString text;
    for (const WiringFault& fault : kWiringFaults)
        if (bits & (1u << fault.bit))
            text += tr(fault.text) + QStringLiteral("\r\n");
    return text.isEmpty() ? tr("OK") : text;
}

QString TariffName(int tariff)
{
    static const char* const kTariffs[] = {"Sharp", "Peak", "Valley", "Normal"};
    return tariff >= 0 && tariff < int(std::size(kTariffs)) ? tr(kTariffs[tariff]) : QString();
}

}  // namespace DornixTNDisplay
