/*
 * Turns register pairs of the DC meters into display text, and settings text back into values and
 * request bytes. Readings pass through three layers: the pair is joined into a number, the number
 * gets its decimals, then its unit is appended. Settings use the same number formatting without
 * units, and data-log values have the unit taken off again. The data-log functions all work from
 * one constant catalogue, so names, captions and encodings stay in step. Nothing here keeps
 * changing state, so the functions can be called in any order.
 */
#include "series/falko350/Falko350Format.h"

#include "foundation/glbMain.h"
#include "device/RegisterEntries.h"
#include "device/SeriesRequests.h"

#include <QLocale>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using Item = Falko350DataLogItem;

// The position is what DataLogRegisterAddress takes as its index, so moving an entry changes which
// register an index means. DataLogItemCount must be kept equal to the number of entries. Units
// carry their own leading space because captions are joined without one.
const QList<Item> kItems = {
    {0x0200, "Voltage", " (V)", Item::Voltage},      {0x0202, "Current", " (A)", Item::Current},
    {0x0204, "Watt", " (kW)", Item::Power},          {0x020A, "DI Counter 1", "", Item::Counter},
    {0x020C, "DI Counter 2", "", Item::Counter},     {0x0300, "E_imp", " (kWh)", Item::Energy},
    {0x0302, "E_exp", " (kWh)", Item::Energy},       {0x0304, "E_total", " (kWh)", Item::Energy},
    {0x0306, "E_net", " (kWh)", Item::Energy},       {0x0308, "Q_imp", " (Ah)", Item::Charge},
    {0x030A, "Q_exp", " (Ah)", Item::Charge},        {0x030C, "Q_total", " (Ah)", Item::Charge},
    {0x030E, "Q_net", " (Ah)", Item::Charge},
};

// Matches an item's first register only: 0x0204 finds Watt, 0x0205 finds nothing. The pointer
// stays valid because the list is constant and lives as long as the program.
const Item* FindItem(quint16 reg)
{
    for (const Item& item : kItems)
        if (item.Register == reg)
            return &item;
    return nullptr;
}

// The quantities a settings value can be read in: 0 voltage, 1 current, 2 power.
QString QuantityNumber(int quantity, double value)
{
    // For these three quantities a value that is not finite already comes back as empty text from
    // Fixed.
    switch (quantity) {
    case 0:
        return Falko350Format::FormatVoltageNumber(value);
    case 1:
        return Falko350Format::FormatCurrentNumber(value);
    case 2:
        return Falko350Format::FormatPowerNumber(value);
    default:
        break;
    }
    // A quantity no item names (not "None") shows the single as it is, in digits enough to give it
    // back; one that is no number shows nothing.
    if (quantity < 0 || !std::isfinite(value))
        return QString();
    // Nine significant digits are enough to tell any two singles apart, so parsing the text
    // restores the same value.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 9);
}

float ParseQuantity(int quantity, const QString& text)
{
    // A negative quantity means none is chosen, and its text is not looked at. A blank field
    // counts as 0 only for quantities above 2; for voltage, current and power it goes on to the
    // parser, which throws.
    if (quantity < 0 || (quantity > 2 && text.trimmed().isEmpty()))
        return 0.0f;
    return static_cast<float>(ParseFloatLoose(text));
}

}  // namespace

float Falko350Format::RegistersToSingle(quint16 high, quint16 low) { return RegisterPairSingle(high, low); }

qint32 Falko350Format::RegistersToInt32(quint16 first, quint16 second, bool highWordFirst)
{
    // With the flag off the two words trade places: 1 and 2 make 0x00010002 with it on and
    // 0x00020001 with it off. The cast keeps the bits, so 0xFFFFFFFF becomes -1.
    const quint32 bits = highWordFirst ? RegistersToUInt32(first, second) : RegistersToUInt32(second, first);
    return static_cast<qint32>(bits);
}

quint32 Falko350Format::RegistersToUInt32(quint16 high, quint16 low) { return RegisterPairUnsigned(high, low); }

QString Falko350Format::SingleToQueryBytes(float value)
{
    // The bits are copied, not converted to an integer: 1.0 goes out as the words 0x3F80 and
    // 0x0000.
    return PairToQueryBytes(ProgramPair(std::bit_cast<quint32>(value)));
}

// Two decimals below 100, one from 100, none from 1000.
int Falko350Format::VoltageDigits(double value) { return DecimalsByMagnitude(value, 2, {100, 1000}); }

int Falko350Format::CurrentDigits(double value) { return DecimalsByMagnitude(value, 3, {10, 100, 1000}); }

// Five decimals below 10, then one fewer at each threshold, down to none from 100000.
int Falko350Format::PowerDigits(double value) { return DecimalsByMagnitude(value, 5, {10, 100, 1000, 10000, 100000}); }

int Falko350Format::AnalogValueDigits(double) { return 3; }

// Two whatever the value, since energy and charge arrive as counts of hundredths; ChargeText
// relies on it too.
int Falko350Format::EnergyDigits(double) { return 2; }

QString Falko350Format::FormatVoltageNumber(double value) { return Fixed(value, VoltageDigits(value)); }

QString Falko350Format::FormatCurrentNumber(double value) { return Fixed(value, CurrentDigits(value)); }

QString Falko350Format::FormatPowerNumber(double value) { return Fixed(value, PowerDigits(value)); }

QString Falko350Format::VoltageText(double value) { return WithUnitText(FormatVoltageNumber(value), " V"); }

QString Falko350Format::CurrentText(double value) { return WithUnitText(FormatCurrentNumber(value), " A"); }

QString Falko350Format::ActivePowerText(double value) { return WithUnitText(FormatPowerNumber(value), " kW"); }

QString Falko350Format::EnergyText(double value) { return WithUnitText(Fixed(value, EnergyDigits(value)), " kWh"); }

QString Falko350Format::ChargeText(double value) { return WithUnitText(Fixed(value, EnergyDigits(value)), " Ah"); }

QString Falko350Format::AnalogValueText(double value, int modelIndex, int aoOutputKind)
{
    // The same kind means opposite units in the two groups: kind 1 is volts for model index 0 and
    // milliamperes for any other index. Every kind but 1 is treated alike.
    const bool volts = modelIndex == 0 ? aoOutputKind == 1 : aoOutputKind != 1;
    return WithUnitText(Fixed(value, AnalogValueDigits(value)), volts ? " V" : " mA");
}

QString Falko350Format::FormatFloatVoltage(quint16 high, quint16 low)
{
    return VoltageText(RegistersToSingle(high, low));
}

QString Falko350Format::FormatFloatCurrent(quint16 high, quint16 low)
{
    return CurrentText(RegistersToSingle(high, low));
}

QString Falko350Format::FormatFloatActivePower(quint16 high, quint16 low)
{
    return ActivePowerText(RegistersToSingle(high, low));
}

QString Falko350Format::FormatFloatAnalogValue(quint16 high, quint16 low, int modelIndex, int aoOutputKind)
{
    return AnalogValueText(RegistersToSingle(high, low), modelIndex, aoOutputKind);
}

QString Falko350Format::FormatEnergyKWh(quint16 high, quint16 low)
{
    // The pair is a signed count of hundredths: 0x0000 and 0x3039 are 12345, shown as 123.45,
    // while 0xFFFF and 0xFF9C are -100, shown as -1.00.
    return EnergyText(RegistersToInt32(high, low) / 100.0);
}

QString Falko350Format::FormatChargeAh(quint16 high, quint16 low)
{
    return ChargeText(RegistersToInt32(high, low) / 100.0);
}

QString Falko350Format::FormatUInt32(quint16 high, quint16 low)
{
    return QString::number(RegistersToUInt32(high, low));
}

QString Falko350Format::FormatAOLimit(int aoObject, quint16 high, quint16 low)
{
    return QuantityNumber(aoObject, RegistersToSingle(high, low));
}

QString Falko350Format::FormatAlarmSetpoint(int alarmVariable, quint16 high, quint16 low)
{
    // Alarm variables count from 1 and quantities from 0. Variable 0, none, becomes -1 and gives
    // empty text.
    return QuantityNumber(alarmVariable - 1, RegistersToSingle(high, low));
}

QString Falko350Format::FormatAOLimitPercent(quint16 value) { return QString::number(value); }

QString Falko350Format::FormatAlarmDelay(quint16 value) { return QString::number(value); }

float Falko350Format::ParseAOLimit(int aoObject, const QString& text) { return ParseQuantity(aoObject, text); }

float Falko350Format::ParseAlarmSetpoint(int alarmVariable, const QString& text)
{
    return ParseQuantity(alarmVariable - 1, text);
}

int Falko350Format::ParseAOLimitPercent(const QString& text) { return ParseIntLoose(text); }

qint32 Falko350Format::ParseHundredths(const QString& text)
{
    // Rounding comes before the range check, so the check sees the very number that is stored. The
    // text 0.125 gives 12.5 and so 12; 0.375 gives 37.5 and so 38.
    const double hundredths = std::nearbyint(ParseFloatLoose(text) * 100.0);  // halves to even
    // Converting a double outside the 32-bit range is undefined, so it is refused first.
    // Not-a-number needs its own test because both comparisons are false for it. The largest text
    // accepted is 21474836.47.
    if (!std::isfinite(hundredths) || hundredths < std::numeric_limits<qint32>::min()
        || hundredths > std::numeric_limits<qint32>::max())
        throw ConversionError(QStringLiteral("'%1' is out of range").arg(text.trimmed()));
    return static_cast<qint32>(hundredths);
}

const QList<Falko350DataLogItem>& Falko350Format::DataLogItems() { return kItems; }

QString Falko350Format::DataLogRegisterName(quint16 reg)
{
    const Item* item = FindItem(reg);
    return item ? QString::fromLatin1(item->Name) : QString();
}

QString Falko350Format::DataLogItemText(quint16 reg)
{
    const QString name = DataLogRegisterName(reg);
    if (name.isEmpty())
        return name;
    return RegisterListEntry(reg, name);
}

QStringList Falko350Format::DataLogEntries(const QList<quint16>& registers)
{
    // The name lookup returns empty text for a register outside the catalogue, which is how
    // unknown registers are told apart.
    return RegisterListEntries(registers, &DataLogRegisterName, &DataLogItemSize);
}

QString Falko350Format::DataLogColumnCaption(quint16 reg)
{
    const Item* item = FindItem(reg);
    return item ? QString::fromLatin1(item->Name) + QLatin1String(item->Unit) : QString();
}

quint16 Falko350Format::DataLogRegisterAddress(int index)
{
    // An index outside the list, such as the -1 of a list with no selection, gives the empty slot.
    return index >= 0 && index < kItems.size() ? kItems[index].Register : EmptyItemSlot;
}

quint16 Falko350Format::DataLogItemRegister(const QString& label)
{
    if (label.size() < 4)
        return EmptyItemSlot;
    for (int i = 0; i < 4; ++i) {
        const QChar c = label[i];
        // isDigit also accepts digits of other scripts, hence the limit to ASCII. Checking each
        // character also keeps out signs, spaces and an 0x prefix, which toUInt would accept.
        if (!(c.isDigit() && c.unicode() < 128) && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return EmptyItemSlot;
    }
    // The label "0204: Watt" gives 0x0204. A label starting with FFFF gives the same value as an
    // empty slot.
    return static_cast<quint16>(label.left(4).toUInt(nullptr, 16));
}

QString Falko350Format::FormatDataLogValue(quint16 reg, quint16 high, quint16 low)
{
    const Item* item = FindItem(reg);
    if (!item)
        return QString();
    // The item's encoding decides how the two words are read. Units are stripped because the
    // column caption already names them; a counter has none to strip.
    switch (item->Value) {
    case Item::Voltage:
        return StripTrailingUnit(FormatFloatVoltage(high, low));
    case Item::Current:
        return StripTrailingUnit(FormatFloatCurrent(high, low));
    case Item::Power:
        return StripTrailingUnit(FormatFloatActivePower(high, low));
    case Item::Counter:
        return FormatUInt32(high, low);
    case Item::Energy:
        return StripTrailingUnit(FormatEnergyKWh(high, low));
    case Item::Charge:
        return StripTrailingUnit(FormatChargeAh(high, low));
    }
    return QString();
}

QString Falko350Format::StripTrailingUnit(const QString& text)
{
    QString result = text.trimmed();
    // Cuts back to the last digit 0 to 9, so "-1.00 kWh" becomes "-1.00" with its sign kept. Text
    // without such a digit, including the empty text of a value that is not finite, ends up empty.
    while (!result.isEmpty() && !(result.back() >= u'0' && result.back() <= u'9'))
        result.chop(1);
    return result;
}

QString Falko350Format::DateTimeToQueryBytes(const QDate& date, const QTime& time, const QString& field)
{
    const auto day = ScheduleDateParts(date, field);
    // 2026-03-04 05:06 goes out as the bytes 26, 3, 4, 5, 6 and 0, written in hexadecimal. Callers
    // rely on this order, and field only serves the message when the year is refused.
    return ByteToQueryByte(day[0]) + ByteToQueryByte(day[1]) + ByteToQueryByte(day[2]) + HourMinuteToQueryBytes(time)
        + QStringLiteral(",00");
}

QString Falko350Format::HourMinuteToQueryBytes(const QTime& time)
{
    // Gives the hour and minute bytes alone; DateTimeToQueryBytes adds the closing 00 itself.
    const auto clock = ScheduleTimeParts(time);
    return ByteToQueryByte(clock[0]) + ByteToQueryByte(clock[1]);
}
