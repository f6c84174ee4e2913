/*
 * Maps a meter's settings registers to the values its settings pages edit, and back to Modbus
 * request strings. A static table of groups gives each group its fields, the register spans it
 * writes and the blocks it reads; decoding, captions and writing work from it. A block's words are
 * decoded field by field into m_values, while Record keeps the words, value and context of each
 * decoding. WriteRequests sends an untouched field back as read and encodes a changed one,
 * refusing text that does not fit. A group's blocks must therefore be decoded before it is
 * written, or shared registers lose the bits no field covers.
 */
#include "series/dornix_z/DornixZSettings.h"

#include "foundation/glbMain.h"
#include "device/EntryCheck.h"
#include "device/RegisterValueText.h"
#include "device/SeriesRequests.h"
#include "series/dornix_z/DornixZFormat.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using G = ZSettingsGroup;
using C = ZCodec;

QString Tr(const char* text) { return QCoreApplication::translate("DornixZSettings", text); }

// The keys built here are taken apart again by the patterns in Caption, so a new key shape needs a
// pattern there, or refusals show the bare key.
QString Key(const char* pattern, int n) { return QString::fromLatin1(pattern).arg(n); }
// The first arg fills %1 and the second %2: n = 2 and k = 5 turn "TOUSeason%1Sector%2Enabled" into
// TOUSeason2Sector5Enabled.
QString Key(const char* pattern, int n, int k) { return QString::fromLatin1(pattern).arg(n).arg(k); }

void SortByRegister(QList<ZSettingsField>& fields)
{
    // Other code leans on this order. A rule's parameter type must be decoded before the setpoint
    // two registers on, and a date finds its mode and its time as the neighbours before and after
    // it in the list.
    std::stable_sort(fields.begin(), fields.end(), [](const ZSettingsField& a, const ZSettingsField& b) {
        return a.Register != b.Register ? a.Register < b.Register : a.Bit < b.Bit;
    });
}

QList<ZSettingsField> GeneralFields()
{
    // PT1 is a 32-bit value over 0x1005 and 0x1006, which is why PT2 follows at 0x1007. The
    // registers 0x1009 to 0x1011 between CT1 and BacklightTime belong to the digital I/O group.
    return {
        {0x1000, "Password", C::Password},
        {0x1001, "Address", C::Address},
        {0x1002, "Baudrate", C::Number},
        {0x1003, "VoltageWiring", C::AsIs},
        {0x1004, "CurrentWiring", C::AsIs},
        {0x1005, "PT1", C::PT1},
        {0x1007, "PT2", C::PT2},
        {0x1008, "CT1", C::Number},
        {0x1012, "BacklightTime", C::Number},
        {0x101A, "IaDirection", C::AsIs},
        {0x101B, "IbDirection", C::AsIs},
        {0x101C, "IcDirection", C::AsIs},
    };
}

QList<ZSettingsField> IOFields()
{
    // ROType sits apart from the rest, inside the range the alarm group reads in one block. The
    // alarm group has no field for it and leaves it out of its write spans, so it is decoded and
    // written here alone.
    return {
        {0x1009, "DOType", C::AsIs},
        {0x100A, "DO1Output", C::AsIs},
        {0x100B, "DO2Output", C::AsIs},
        {0x100C, "DOPulseWidth", C::PulseWidth},
        {0x100D, "DOPulseConst", C::Number},
        {0x100E, "RO1Output", C::AsIs},
        {0x100F, "RO1MomentaryOnTime", C::Number},
        {0x1010, "RO2Output", C::AsIs},
        {0x1011, "RO2MomentaryOnTime", C::Number},
        {0x101E, "ROType", C::AsIs},
    };
}

QList<ZSettingsField> DemandFields()
{
    // For a PlusOne field the last number is how many codes it has, not a bit width:
    // DISyncDemandCondition takes the codes 1 to 3.
    return {
        {0x1013, "DemandPeriod", C::Number},
        {0x1018, "DemandCalculationMethod", C::DemandMethod},
        {0x1019, "DemandSubperiod", C::Number},
        {0x1040, "DISyncDemandSelect", C::AsIs},
        {0x1041, "DISyncDemandCondition", C::PlusOne, 0, 3},
    };
}

QList<ZSettingsField> EnergyFields()
{
    // A time takes three registers (hour, minute, second), so TOUMonthlyBalanceAssignedTime fills
    // 0x102D to 0x102F and EnergyFreezeMode can follow at 0x1030.
    return {
        {0x1028, "EnabledTOU", C::Flag},
        {0x102B, "TOUMonthlyBalanceMode", C::AsIs},
        {0x102C, "TOUMonthlyBalanceAssignedDay", C::Number},
        {0x102D, "TOUMonthlyBalanceAssignedTime", C::Time},
        {0x1030, "EnergyFreezeMode", C::AsIs},
        {0x1032, "EnergyFreezeAssignedTime", C::Time},
        {0x1035, "TOUClearMode", C::AsIs},
        {0x1037, "TOUClearAssignedMonth", C::PlusOne, 0, 12},
        {0x1038, "TOUClearAssignedDay", C::Number},
        {0x1039, "TOUClearAssignedTime", C::Time},
        {0x103E, "EnergyMode", C::AsIs},
        {0x103F, "PowerSCalculationMethod", C::AsIs},
    };
}

// Bits of a shared word that are written zero whatever the meter holds: the upper half of the
// rules' AND word.
const QMap<quint16, quint16>& ZeroBits()
{
    // The low byte of 0x1024 carries the eight AND flags of the rule pairs; the mask clears the
    // upper byte before those flags are put in.
    static const QMap<quint16, quint16> bits = {{0x1024, 0xFF00}};
    return bits;
}

// The four seasons lie back to back, 75 (0x4B) registers apart: 0x1086 + 0x4B = 0x10D1, and so on.
constexpr quint16 kSeasonBase[] = {0x1086, 0x10D1, 0x111C, 0x1167};
constexpr int kSeasonRegisters = 75;

QList<ZSettingsField> TOUFields()
{
    QList<ZSettingsField> f;
    for (int n = 1; n <= 4; ++n) {
        // A season opens with 11 registers of its own: the enable flag, then the start and the end
        // as month, day and a three-register time, at offsets 1 to 5 and 6 to 10.
        const quint16 b = kSeasonBase[n - 1];
        f += {
            {quint16(b + 0), Key("TOUSeason%1Enabled", n), C::Flag},
            {quint16(b + 1), Key("TOUSeason%1FromMonth", n), C::PlusOne, 0, 12},
            {quint16(b + 2), Key("TOUSeason%1FromDay", n), C::Number},
            {quint16(b + 3), Key("TOUSeason%1FromTime", n), C::Time},
            {quint16(b + 6), Key("TOUSeason%1ToMonth", n), C::PlusOne, 0, 12},
            {quint16(b + 7), Key("TOUSeason%1ToDay", n), C::Number},
            {quint16(b + 8), Key("TOUSeason%1ToTime", n), C::Time},
        };
        for (int k = 1; k <= 8; ++k) {
            // Eight sectors of eight registers follow the season's first 11. Sector 8 starts at
            // offset 11 + 56 = 67 and its tariff lies at 74, the last of the season's 75
            // registers.
            const quint16 s = quint16(b + 11 + 8 * (k - 1));
            f += {
                {s, Key("TOUSeason%1Sector%2Enabled", n, k), C::Flag},
                {quint16(s + 1), Key("TOUSeason%1Sector%2FromTime", n, k), C::Time},
                {quint16(s + 4), Key("TOUSeason%1Sector%2ToTime", n, k), C::Time},
                {quint16(s + 7), Key("TOUSeason%1Sector%2Tariff", n, k), C::AsIs},
            };
        }
    }
    return f;
}

QList<ZSettingsField> AlarmFields()
{
    QList<ZSettingsField> f = {
        {0x101D, "AlarmEnabled", C::Flag},
        {0x103D, "BacklightFlickerEnabled", C::Flag},
    };
    // The rules' flags are one bit each of a mask word, rule 1 in bit 0.
    const char* masks[] = {"AlarmRule%1Enabled", "AlarmRule%1ToDO1", "AlarmRule%1ToDO2", "AlarmRule%1ToRO1",
                           "AlarmRule%1ToRO2"};
    // Five mask words from 0x101F to 0x1023, one for each name in masks and in that order, so
    // reordering the names would move the flags to other registers. Rule 16 to DO1, for example,
    // is bit 15 of 0x1020.
    for (int m = 0; m < 5; ++m)
        for (int k = 1; k <= 16; ++k)
            f += {quint16(0x101F + m), Key(masks[m], k), C::Bits, k - 1, 1};
    // A flag joins two neighbouring rules: pair 0 is AlarmRule1And2 in bit 0, pair 7 is
    // AlarmRule15And16 in bit 7.
    for (int pair = 0; pair < 8; ++pair)
        f += {0x1024, QStringLiteral("AlarmRule%1And%2").arg(2 * pair + 1).arg(2 * pair + 2), C::Bits, pair, 1};
    // Two bits for each input, so DI 3 takes bits 4 and 5 with mask 0x0030. Bits 8 to 15 belong to
    // no field and are written back as read.
    for (int n = 1; n <= 4; ++n)
        f += {0x1025, Key("DI%1TriggerWaveformCapture", n), C::Bits, 2 * (n - 1), 2};
    for (int k = 1; k <= 16; ++k) {
        // Five registers for each rule: rule 1 starts at 0x14F0 and rule 16 at 0x153B, ending at
        // 0x153F, which makes the 80 registers of the group's block.
        const quint16 r = quint16(0x14F0 + 5 * (k - 1));
        // The setpoint field carries this key as its ItemsKey, since what its word means depends
        // on the parameter type chosen for the same rule.
        const QString items = Key("AlarmRule%1Items", k);
        f += {
            {r, items, C::AsIs},
            {quint16(r + 1), Key("AlarmRule%1Operator", k), C::PlusOne, 0, 3},
            {quint16(r + 2), Key("AlarmRule%1TargetValue", k), C::AlarmSetpoint, 0, 1, items},
            {quint16(r + 3), Key("AlarmRule%1Delay", k), C::AlarmDelay},
            {quint16(r + 4), Key("AlarmRule%1CaptureWaveform", k), C::Flag},
        };
    }
    return f;
}

QList<ZSettingsField> VoltageEligibilityFields()
{
    // Mode, date and time of a schedule must stay next to each other in register order.
    // InDateSchedule and WriteRequests take the entries just before and just after a date as its
    // schedule, so a field put between them would break that.
    return {
        {0x32A8, "UaEligibleUpperLimit", C::VoltageLimit},
        {0x32A9, "UaEligibleLowerLimit", C::VoltageLimit},
        {0x32AA, "UbEligibleUpperLimit", C::VoltageLimit},
        {0x32AB, "UbEligibleLowerLimit", C::VoltageLimit},
        {0x32AC, "UcEligibleUpperLimit", C::VoltageLimit},
        {0x32AD, "UcEligibleLowerLimit", C::VoltageLimit},
        {0x32AE, "VoltageEligibilityClearMode", C::AsIs},
        {0x32B0, "VoltageEligibilityClearAssignedDate", C::Date},
        {0x32B3, "VoltageEligibilityClearAssignedTime", C::Time},
        {0x32B6, "VoltageEligibilityFreezeMode", C::AsIs},
        {0x32B8, "VoltageEligibilityFreezeAssignedDate", C::Date},
        {0x32BB, "VoltageEligibilityFreezeAssignedTime", C::Time},
    };
}

QList<ZSettingsField> OtherFields()
{
    // The two registers are far apart and are written one by one, so nothing between them is
    // touched.
    return {
        {0x1015, "MaxMinStatisticMode", C::AsIs},
        {0x1027, "TrendRecordTimeInterval", C::Number},
    };
}

QList<ZSettingsGroupInfo> BuildGroups()
{
    // The first list of a row holds the spans written, the second the blocks read, as start, words
    // requested and words decoded. A span may cover just registers that have a field, because
    // WriteRequests fills any other with zero. The spans go out in the order listed: for the alarm
    // group the rules go before the mask words, and AlarmEnabled goes last.
    QList<ZSettingsGroupInfo> groups = {
        {G::General, Tr("General"), 43, {{0x1000, 9}, {0x1012, 1}, {0x101A, 3}}, {{0x1000, 19, 19}, {0x101A, 3, 3}},
         GeneralFields()},
        {G::DigitalIO, Tr("Digital I/O"), 44, {{0x1009, 9}, {0x101E, 1}}, {{0x1009, 22, 22}}, IOFields()},
        {G::Demand, Tr("Demand"), 45, {{0x1013, 1}, {0x1018, 2}, {0x1040, 2}}, {{0x1013, 7, 7}, {0x1040, 2, 2}},
         DemandFields()},
        {G::Energy, Tr("Energy"), 46, {{0x1028, 1}, {0x102B, 6}, {0x1032, 4}, {0x1037, 5}, {0x103E, 2}},
         {{0x1028, 20, 20}, {0x103E, 2, 2}}, EnergyFields()},
        // Seasons 2 and 4 are read one register longer; the extra word is not theirs.
        {G::TOU, Tr("TOU Schedules"), 47,
         {{0x1086, 75}, {0x10D1, 75}, {0x111C, 75}, {0x1167, 75}},
         {{0x1086, 75, 75}, {0x10D1, 76, 75}, {0x111C, 75, 75}, {0x1167, 76, 75}}, TOUFields()},
        {G::Alarm, Tr("Alarm"), 48, {{0x103D, 1}, {0x1025, 1}, {0x14F0, 80}, {0x101F, 6}, {0x101D, 1}},
         {{0x101D, 8, 8}, {0x103D, 1, 1}, {0x14F0, 80, 80}, {0x1025, 1, 1}}, AlarmFields()},
        {G::VoltageEligibility, Tr("Voltage Eligibility Ratio"), 49, {{0x32A8, 7}, {0x32B0, 7}, {0x32B8, 6}},
         {{0x32A8, 22, 22}}, VoltageEligibilityFields()},
        {G::Other, Tr("Other"), 50, {{0x1015, 1}, {0x1027, 1}}, {{0x1015, 1, 1}, {0x1027, 2, 1}}, OtherFields()},
    };
    // The field lists above may be written in any order; the sorting here gives the order that
    // decoding and the date schedules need.
    for (ZSettingsGroupInfo& g : groups)
        SortByRegister(g.Fields);
    return groups;
}

// The captions the settings pages show for the fields, for refusals: the group box and the
// control's label, or the table's row and column.
const QHash<QString, QString>& FixedCaptions()
{
    // The keys must match the field keys letter for letter. One that does not is passed on to the
    // patterns in Caption and may end up shown as the raw key.
    static const QHash<QString, QString> captions = {
        {"Password", "Security, Password"},
        {"Address", "Communication, Address"},
        {"Baudrate", "Communication, Baud Rate"},
        {"VoltageWiring", "Wiring, Voltage"},
        {"CurrentWiring", "Wiring, Current"},
        {"PT1", "PT and CT Ratios, PT1"},
        {"PT2", "PT and CT Ratios, PT2"},
        {"CT1", "PT and CT Ratios, CT1"},
        {"IaDirection", "PT and CT Ratios, I A Direction"},
        {"IbDirection", "PT and CT Ratios, I B Direction"},
        {"IcDirection", "PT and CT Ratios, I C Direction"},
        {"BacklightTime", "Other, Turn On the Backlight"},
        {"DOType", "DO Type"},
        {"DO1Output", "DO Energy Pulse Mode, DO1 Output"},
        {"DO2Output", "DO Energy Pulse Mode, DO2 Output"},
        {"DOPulseWidth", "DO Energy Pulse Mode, Pulse Width"},
        {"DOPulseConst", "DO Energy Pulse Mode, 1 Pulse ="},
        {"ROType", "RO Type"},
        {"RO1Output", "RO1 Output Mode"},
        {"RO1MomentaryOnTime", "RO1 Output Mode, On Time"},
        {"RO2Output", "RO2 Output Mode"},
        {"RO2MomentaryOnTime", "RO2 Output Mode, On Time"},
        {"DemandPeriod", "Demand Intervals, Averaging Interval Window"},
        {"DemandSubperiod", "Demand Intervals, Sub-Intervals"},
        {"DemandCalculationMethod", "Demand Type"},
        {"DISyncDemandSelect", "DI Triggering Demand Synchronization, Selection"},
        {"DISyncDemandCondition", "DI Triggering Demand Synchronization, Condition"},
        {"EnergyMode", "Energy Type"},
        {"PowerSCalculationMethod", "VA Calculation Method"},
        {"EnergyFreezeMode", "Energy Freeze Mode"},
        {"EnergyFreezeAssignedTime", "Energy Freeze Mode, Daily"},
        {"EnabledTOU", "Time-of-Use (TOU), Enable TOU"},
        {"TOUMonthlyBalanceMode", "Monthly Billing Mode"},
        {"TOUMonthlyBalanceAssignedDay", "Monthly Billing Mode, Day"},
        {"TOUMonthlyBalanceAssignedTime", "Monthly Billing Mode, Time"},
        {"TOUClearMode", "TOU Registers Reset Mode"},
        {"TOUClearAssignedMonth", "TOU Registers Reset Mode, Month"},
        {"TOUClearAssignedDay", "TOU Registers Reset Mode, Day"},
        {"TOUClearAssignedTime", "TOU Registers Reset Mode, Time"},
        {"AlarmEnabled", "Enable Alarm"},
        {"BacklightFlickerEnabled", "Enable Backlight Flashing"},
        {"UaEligibleUpperLimit", "Voltage Eligibility Range, High Limit V A"},
        {"UaEligibleLowerLimit", "Voltage Eligibility Range, Low Limit V A"},
        {"UbEligibleUpperLimit", "Voltage Eligibility Range, High Limit V B"},
        {"UbEligibleLowerLimit", "Voltage Eligibility Range, Low Limit V B"},
        {"UcEligibleUpperLimit", "Voltage Eligibility Range, High Limit V C"},
        {"UcEligibleLowerLimit", "Voltage Eligibility Range, Low Limit V C"},
        {"VoltageEligibilityClearMode", "Voltage Eligibility Ratio Reset Mode"},
        {"VoltageEligibilityClearAssignedDate", "Voltage Eligibility Ratio Reset Mode, Date"},
        {"VoltageEligibilityClearAssignedTime", "Voltage Eligibility Ratio Reset Mode, Time"},
        {"VoltageEligibilityFreezeMode", "Voltage Eligibility Ratio Freeze Mode"},
        {"VoltageEligibilityFreezeAssignedDate", "Voltage Eligibility Ratio Freeze Mode, Date"},
        {"VoltageEligibilityFreezeAssignedTime", "Voltage Eligibility Ratio Freeze Mode, Time"},
        {"MaxMinStatisticMode", "Max and Min Recording Mode"},
        {"TrendRecordTimeInterval", "Trending Settings, Logging Data Interval"},
    };
    return captions;
}

// The column of a numbered table row or schedule part, after the key's number.
QString PartCaption(const QString& part)
{
    // Seasons, sectors and alarm rules share this table, so "Enabled" reads the same for the
    // three. A part without an entry is shown as it stands.
    static const QHash<QString, QString> parts = {
        {"Enabled", "Enable"},          {"FromMonth", "Start Time, Month"}, {"FromDay", "Start Time, Day"},
        {"FromTime", "Start Time"},     {"ToMonth", "End Time, Month"},     {"ToDay", "End Time, Day"},
        {"ToTime", "End Time"},         {"Tariff", "Tariff"},               {"Items", "Alarm Channel"},
        {"Operator", "Setting"},        {"TargetValue", "Setpoint"},        {"Delay", "Delay (ms)"},
        {"ToDO1", "DO1"},               {"ToDO2", "DO2"},                   {"ToRO1", "RO1"},
        {"ToRO2", "RO2"},               {"CaptureWaveform", "Waveform Trigger"},
    };
    return parts.value(part, part);
}

qint64 IntegerText(const QString& text, const QString& key) { return EntryCheck::Integer(text, key); }

qint64 Choice(int value, qint64 max, const QString& key) { return EntryCheck::Choice(value, key, max); }

// The type comes from a register or a settings value and can be any number, so this check must
// precede each index into ParameterTypes().
bool KnownParameter(int type) { return type >= 0 && type < DornixZFormat::ParameterTypeCount; }

// What a field's text was decoded with besides its words: the alarm's parameter type and the
// ratios a setpoint is scaled by, the PT ratio of a voltage limit.
QVariantList DecodeContext(const ZSettingsField& f, const DornixZSettings& s, const DornixZFormat& format)
{
    // A ratio not known enters as not known, so that two contexts without it compare equal.
    const auto known = [](double ratio) { return RatioKnown(ratio) ? QVariant(ratio) : FieldWords::NotKnown(); };
    // The ratios belong to the context because the same word shows another text under another
    // ratio. Once they change, a setpoint left alone no longer counts as held and its text is
    // converted anew.
    const auto [pt, ct] = format.PtCtRatios();
    // Other codecs get an empty context, so for them the value alone decides whether the field is
    // untouched.
    switch (f.Codec) {
    case ZCodec::AlarmSetpoint: return {s.Int(f.ItemsKey), known(pt), known(ct)};
    case ZCodec::VoltageLimit: return {known(pt)};
    default: return {};
    }
}

// Registers that form no time or date (a meter whose time or date was never set holds zeros, a
// time of 24:00:00) are held as none: the pages show their stand-in, the rest of the block is
// still read, and the words go back as read.
QTime DecodeTime(const QList<quint16>& w, int at)
{
    // QTime accepts hours 0 to 23 only, so a word triple such as 24, 0, 0 gives an invalid time
    // and not midnight.
    return QTime(w[at], w[at + 1], w[at + 2]);
}

QDate DecodeDate(const QList<quint16>& w, int at)
{
    const QDate date(w[at], w[at + 1], w[at + 2]);
    // QDate would accept a year such as 20000 that a register can hold. The limit of 9999 is the
    // one WriteRequests sets when it encodes a date.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return {};
    return date;
}

// The value a field's words decode to; a setpoint follows the parameter type decoded before it.
QVariant DecodeField(const ZSettingsField& f, const QList<quint16>& words, int at, const DornixZFormat& format,
                     bool network, int parameterType)
{
    // Codecs of more than one register read on from at, so the caller must make sure that at +
    // Registers() stays inside words.
    const quint16 w = words[at];
    switch (f.Codec) {
    case C::AsIs:
    case C::PlusOne:
    case C::DemandMethod:
        // The word is the value, with no offset taken off: month 3 is held as 3, for PlusOne too.
        return int(w);
    case C::Number:
    case C::Address:
        return QString::number(w);
    case C::Flag:
        // Any word but 1 shows as off. A word such as 2 is not lost by that, since an untouched
        // flag goes back as it was read.
        return w == 1;
    case C::Time:
        return DecodeTime(words, at);
    case C::Date:
        return DecodeDate(words, at);
    case C::PT1:
        // The pair is a signed count of tenths: 3805 shows as "380.5", 100 as "10.0".
        return DornixZFormat::Fixed(DornixZFormat::PairToInt32(w, words[at + 1]) / 10.0, 1);
    case C::PT2:
        return DornixZFormat::Fixed(w / 10.0, 1);
    case C::PulseWidth:
        // The register counts steps of 20 ms, so a word of 4 shows as "80".
        return QString::number(int(w) * 20);
    case C::Password:
        // On a network connection the password is left empty. Otherwise it is padded to four
        // digits, so 42 shows as "0042". WriteRequests takes the password from its own arguments
        // and not from this value.
        return network ? QString() : QStringLiteral("%1").arg(w, 4, 10, QLatin1Char('0'));
    case C::Bits: {
        // With Bit 4 and Width 2, the word 0x0024 gives (0x24 >> 4) & 3 = 2. A single bit becomes
        // a bool, wider fields an int, and the encoder reads them back by the same split.
        const int value = (w >> f.Bit) & ((1 << f.Width) - 1);
        return f.Width == 1 ? QVariant(value != 0) : QVariant(value);
    }
    case C::AlarmSetpoint:
        // A parameter type the table lacks has no quantity to show: the register's number.
        return KnownParameter(parameterType)
                   ? format.HeldQuantityText(DornixZFormat::ParameterTypes()[parameterType].Quantity, w)
                   : UnnamedParameterText(w);
    case C::AlarmDelay:
        return DornixZFormat::FormatAlarmDelay(w);
    case C::VoltageLimit:
        return format.HeldQuantityText(ZQuantity::Voltage, w);
    }
    return {};
}

// The word of a number the register holds in the steps of the ratios (a setpoint, a voltage limit):
// the nearest it holds where that lies within the precision typed, judged against that word's text
// as the page shows it; further off it is refused naming it, not sent as another number. A text the
// meter or a file gave the field goes as that nearest word, an end of the register as the kit takes
// it (the text the largest word shows, rounded up, goes as that word).
WireWord ScaledWord(const ZSettingsField& f, ZQuantity quantity, const QString& text, const QString& caption,
                    const DornixZFormat& format, int parameterType)
{
    // Parsing runs inside ForField so that a refusal carries the field's caption.
    const qint32 value = EntryCheck::ForField(caption, [&] { return format.ParseQuantity(quantity, text); });
    // The word goes through the same decoding as a read, so the comparison uses exactly the text
    // the page would show for it.
    const auto shown = [&](qint64 word) {
        return DecodeField(f, {quint16(word)}, 0, format, false, parameterType).toString();
    };
    // The number behind a candidate word, in the same quantity and ratios as the parsed value, so
    // that the two can be compared.
    const auto number = [&](qint64 word) { return format.QuantityValue(quantity, quint16(word)); };
    return EntryCheck::NearestWord(text, value, {DornixZFormat::QuantityIsSigned(quantity), shown, number}, caption);
}
} // namespace

QString DornixZSettings::Caption(const QString& key)
{
    // Fixed captions come first; the patterns serve just the numbered keys built by Key and
    // AlarmFields.
    if (const auto it = FixedCaptions().constFind(key); it != FixedCaptions().constEnd())
        return *it;
    // Must be tried before the season pattern, which also matches a sector's key and would take
    // "Sector3FromTime" as the part. TOUSeason2Sector3FromTime becomes "TOU Schedule #2, Section
    // #3, Start Time".
    static const QRegularExpression sector(QStringLiteral("^TOUSeason(\\d)Sector(\\d)(\\w+)$"));
    static const QRegularExpression season(QStringLiteral("^TOUSeason(\\d)(\\w+)$"));
    // Tried before the rule pattern for the same reason: AlarmRule1And2 would otherwise be read as
    // rule 1 with the part "And2".
    static const QRegularExpression pair(QStringLiteral("^AlarmRule(\\d+)And(\\d+)$"));
    // The digits are matched greedily, so AlarmRule12Items gives rule 12 and the part "Items",
    // shown as "Alarm Channel".
    static const QRegularExpression rule(QStringLiteral("^AlarmRule(\\d+)(\\w+)$"));
    static const QRegularExpression input(QStringLiteral("^DI(\\d)TriggerWaveformCapture$"));
    if (const auto m = sector.match(key); m.hasMatch())
        return QStringLiteral("TOU Schedule #%1, Section #%2, %3").arg(m.captured(1), m.captured(2), PartCaption(m.captured(3)));
    if (const auto m = season.match(key); m.hasMatch())
        return QStringLiteral("TOU Schedule #%1, %2").arg(m.captured(1), PartCaption(m.captured(2)));
    if (const auto m = pair.match(key); m.hasMatch())
        return QStringLiteral("Alarm rules #%1 and #%2, AND").arg(m.captured(1), m.captured(2));
    if (const auto m = rule.match(key); m.hasMatch())
        return QStringLiteral("Alarm rule #%1, %2").arg(m.captured(1), PartCaption(m.captured(2)));
    if (const auto m = input.match(key); m.hasMatch())
        return QStringLiteral("DI Triggering Waveform Capture, DI %1").arg(m.captured(1));
    // An unknown key is returned unchanged, so a refusal still names something.
    return key;
}

QList<int> ZSettingsField::Codes() const
{
    // Lists the register codes of a choice: a PlusOne field with Width 12 gives 1 to 12,
    // DemandMethod gives powers of two. Other codecs return an empty list.
    QList<int> codes;
    if (Codec == ZCodec::PlusOne)
        for (int n = 1; n <= Width; ++n)
            codes << n;
    else if (Codec == ZCodec::DemandMethod)
        codes = {1, 2, 4, 8, 16};
    return codes;
}

quint16 ZSettingsField::Mask() const
{
    // Bit 4 and Width 2 give ((1 << 2) - 1) << 4 = 0x0030. A field that owns its whole register
    // gets 0xFFFF.
    return Codec == ZCodec::Bits ? quint16(((1u << Width) - 1) << Bit) : quint16(0xFFFF);
}

int ZSettingsField::Registers() const
{
    // This count must agree with what DecodeField reads and what the encoder in WriteRequests
    // returns for the codec; block limits and recorded words are cut by it.
    switch (Codec) {
    case ZCodec::Time:
    case ZCodec::Date:
        return 3;
    case ZCodec::PT1:
        return 2;
    default:
        return 1;
    }
}

const QList<ZSettingsGroupInfo>& DornixZSettings::Groups()
{
    // Built at the first call and kept for the rest of the run, so the group titles stay in the
    // language that was active then. References and pointers into the list stay valid.
    static const QList<ZSettingsGroupInfo> groups = BuildGroups();
    return groups;
}

const ZSettingsGroupInfo& DornixZSettings::Group(ZSettingsGroup group)
{
    for (const ZSettingsGroupInfo& g : Groups())
        if (g.Group == group)
            return g;
    // A group the table lacks falls back to the first entry, General, so callers get no sign of a
    // wrong argument.
    return Groups().first();
}

QList<ZSettingsGroup> DornixZSettings::GroupsOfModel(int modelNumber)
{
    // Model 1 has no alarm, voltage eligibility or other settings; model 2 lacks the TOU
    // schedules, and model 3 lacks voltage eligibility as well. Any other number gets the full
    // set.
    switch (modelNumber) {
    case 1:
        return {G::General, G::DigitalIO, G::Demand, G::Energy, G::TOU};
    case 2:
        return {G::General, G::DigitalIO, G::Demand, G::Energy, G::Alarm, G::VoltageEligibility, G::Other};
    case 3:
        return {G::General, G::DigitalIO, G::Demand, G::Energy, G::Alarm, G::Other};
    default:
        return {G::General, G::DigitalIO, G::Demand, G::Energy, G::TOU, G::Alarm, G::VoltageEligibility, G::Other};
    }
}

const ZSettingsField* DornixZSettings::FieldOf(const QString& key)
{
    // The index points into the static list of Groups(), which is never changed after it is built.
    // Keys must be unique over all groups, since a second field with the same key would replace
    // the first here.
    static const QHash<QString, const ZSettingsField*> index = [] {
        QHash<QString, const ZSettingsField*> h;
        for (const ZSettingsGroupInfo& g : Groups())
            for (const ZSettingsField& f : g.Fields)
                h.insert(f.Key, &f);
        return h;
    }();
    return index.value(key, nullptr);
}

QVariant DornixZSettings::ValueOfWords(const QString& key, const QList<quint16>& words)
{
    const ZSettingsField* field = FieldOf(key);
    // Returns an invalid QVariant for an unknown key or for a word count that does not match the
    // codec, such as two words for a time.
    if (!field || words.size() != field->Registers())
        return {};
    switch (field->Codec) {
    case C::AsIs:
    case C::PlusOne:
    case C::DemandMethod:
    case C::Flag:
    case C::Time:
    case C::Date:
        // These codecs use neither ratios nor a parameter type, so a default format and type 0
        // will do. The codecs that yield text or need a scale, and the bit fields, fall to the
        // default branch.
        return DecodeField(*field, words, 0, DornixZFormat(), false, 0);
    default:
        return {};
    }
}

bool DornixZSettings::InDateSchedule(const QString& key)
{
    // Collects each date and its neighbours on both sides, clamped at the ends of the list. For
    // VoltageEligibilityClearAssignedDate these are the clear mode and the clear time.
    // WriteRequests applies the same rule in scheduleHeld, so the two must change together.
    static const QSet<QString> keys = [] {
        QSet<QString> parts;
        for (const ZSettingsGroupInfo& g : Groups())
            for (qsizetype at = 0; at < g.Fields.size(); ++at)
                if (g.Fields[at].Codec == C::Date)
                    for (qsizetype i = std::max<qsizetype>(at - 1, 0); i <= std::min(at + 1, g.Fields.size() - 1); ++i)
                        parts.insert(g.Fields[i].Key);
        return parts;
    }();
    return keys.contains(key);
}

QString DornixZSettings::ReadRequest(quint16 start, int count)
{
    // Modbus function 0x03, read holding registers: the start register, then how many to read.
    return QStringLiteral("00,03") + WordToQueryBytes(ProgramWord(start)) + WordToQueryBytes(ProgramWord(count));
}

QString DornixZSettings::WriteHead(quint16 start, int count)
{
    // Modbus function 0x10, write multiple registers. The byte count must fit one byte, which
    // limits a span to 127 registers; the 80 of the alarm rules give 160. The caller has to append
    // exactly count words.
    return QStringLiteral("00,10") + WordToQueryBytes(ProgramWord(start)) + WordToQueryBytes(ProgramWord(count))
        + ByteToQueryByte(ProgramByte(2 * count));
}

QTime DornixZSettings::Time(const QString& key) const
{
    const QTime time = m_values.value(key).toTime();
    // A key without a value and a time held as none both come out as midnight, and so does the
    // encoder's time if such a field has to be encoded.
    return time.isValid() ? time : QTime(0, 0);
}

namespace {
bool ScaledByRatios(const ZSettingsField& f) { return f.Codec == C::AlarmSetpoint || f.Codec == C::VoltageLimit; }
} // namespace

bool DornixZSettings::GroupScaledByRatios(ZSettingsGroup group)
{
    // Answers for the group as a whole, whatever its values are; GroupRatiosNeeded looks at the
    // present values.
    const QList<ZSettingsField>& fields = Group(group).Fields;
    return std::any_of(fields.begin(), fields.end(), ScaledByRatios);
}

RatiosNeeded DornixZSettings::GroupRatiosNeeded(ZSettingsGroup group, const DornixZFormat& format) const
{
    RatiosNeeded needed;
    for (const ZSettingsField& f : Group(group).Fields) {
        // A field that goes back as the meter held it converts by nothing.
        if (!ScaledByRatios(f) || Record.Held(f.Key, Value(f.Key), DecodeContext(f, *this, format)))
            continue;
        // Limits need the voltage scale alone, whichever phase they belong to.
        if (f.Codec == C::VoltageLimit)
            needed.Add(MeterQuantity::Voltage);
        // The parameter type is the one set now, not the one read, so changing a rule's channel
        // can change which ratios are needed. An unnamed type is written as a plain register
        // number and needs none.
        if (f.Codec == C::AlarmSetpoint && KnownParameter(Int(f.ItemsKey)))
            needed.Add(DornixZFormat::ParameterTypes()[Int(f.ItemsKey)].Quantity);
    }
    return needed;
}

bool DornixZSettings::BlockScaledByRatios(quint16 start, int count)
{
    // A block is found by start and count together, and a field counts if it lies wholly within
    // the decoded words.
    for (const ZSettingsGroupInfo& g : Groups())
        for (const ZSettingsBlock& b : g.Reads)
            if (b.Start == start && b.Count == count)
                for (const ZSettingsField& f : g.Fields)
                    if (ScaledByRatios(f) && f.Register >= b.Start && f.Register + f.Registers() <= b.Start + b.DecodeCount)
                        return true;
    return false;
}

// --- decoding ------------------------------------------------------------------------------

bool DornixZSettings::DecodeBlock(quint16 start, const QList<quint16>& words, const DornixZFormat& format,
                                  bool network)
{
    // Without earlier values each field of the block is replaced, including those edited since the
    // last read.
    return DecodeBlockKeeping(start, words, format, network, nullptr);
}

bool DornixZSettings::DecodeBlockAgain(quint16 start, const QList<quint16>& words, const DornixZFormat& format,
                                       bool network, const QHash<QString, QVariant>& asFirst)
{
    // For decoding the same words again, for instance once the ratios are known. Pass the result
    // of BlockValuesAsDecoded taken before, so that edited fields are left alone.
    return DecodeBlockKeeping(start, words, format, network, &asFirst);
}

QList<std::pair<quint16, int>> DornixZSettings::BlocksScaledByRatios()
{
    // With the present table this gives the alarm rules' block at 0x14F0 and the voltage limits'
    // block at 0x32A8.
    QList<std::pair<quint16, int>> blocks;
    for (const ZSettingsGroupInfo& g : Groups())
        for (const ZSettingsBlock& b : g.Reads)
            if (BlockScaledByRatios(b.Start, b.Count) && !blocks.contains(std::pair(b.Start, b.Count)))
                blocks << std::pair(b.Start, b.Count);
    return blocks;
}

QHash<QString, QVariant> DornixZSettings::BlockValuesAsDecoded(quint16 start, qsizetype count) const
{
    QHash<QString, QVariant> values = BlockValues(start, count);
    // Drops the fields whose value is no longer the one decoded. The context asked with is the
    // recorded one, so a change of ratios alone does not make a field look edited.
    values.removeIf([this](const auto& field) {
        return !Record.Held(field.key(), field.value(), Record.Context(field.key())).has_value();
    });
    return values;
}

QHash<QString, QVariant> DornixZSettings::BlockValues(quint16 start, qsizetype count) const
{
    // Takes the same fields DecodeBlockKeeping would decode for this block; an unknown block gives
    // an empty hash.
    QHash<QString, QVariant> values;
    for (const ZSettingsGroupInfo& g : Groups())
        for (const ZSettingsBlock& b : g.Reads)
            if (b.Start == start && b.Count == count)
                for (const ZSettingsField& f : g.Fields)
                    if (f.Register >= b.Start && f.Register + f.Registers() <= b.Start + b.DecodeCount)
                        values.insert(f.Key, Value(f.Key));
    return values;
}

bool DornixZSettings::DecodeBlockKeeping(quint16 start, const QList<quint16>& words, const DornixZFormat& format,
                                         bool network, const QHash<QString, QVariant>* asFirst)
{
    const ZSettingsGroupInfo* group = nullptr;
    const ZSettingsBlock* block = nullptr;
    // The reply is recognised by its start and its length, so a short or long one matches no block
    // and changes nothing. Two blocks with equal start and count would be mixed up here, so the
    // table must keep them distinct.
    for (const ZSettingsGroupInfo& g : Groups())
        for (const ZSettingsBlock& b : g.Reads)
            if (b.Start == start && b.Count == words.size()) {
                group = &g;
                block = &b;
            }
    if (!block)
        return false;

    const int end = block->Start + block->DecodeCount;
    for (const ZSettingsField& f : group->Fields) {
        // Skips fields outside the block and those that would reach past its decoded words. Just
        // the fields of the block's own group are looked at, even where the block runs over
        // registers of another.
        if (f.Register < block->Start || f.Register + f.Registers() > end)
            continue;
        // A value that differs from the first decoding was changed since, so both it and its
        // record stay as they are.
        if (asFirst && Value(f.Key) != asFirst->value(f.Key))
            continue;
        const int at = f.Register - block->Start;
        // For a setpoint, Int(f.ItemsKey) gives the type stored a moment ago in this same loop, as
        // the fields come in register order.
        m_values[f.Key] = DecodeField(f, words, at, format, network, Int(f.ItemsKey));
        // Has to follow the assignment above, since it records the decoded value along with its
        // words. The context must be built the same way here and in WriteRequests, or untouched
        // fields would be taken for edited ones.
        Record.Record(f.Key, words.mid(at, f.Registers()), Value(f.Key), DecodeContext(f, *this, format), f.Mask());
    }
    return true;
}

// --- writing -------------------------------------------------------------------------------

QStringList DornixZSettings::WriteRequests(ZSettingsGroup groupId, const DornixZFormat& format,
                                           const QString& passwordText, const QString& meterPassword) const
{
    const ZSettingsGroupInfo& group = Group(groupId);
    // Every register of the group is converted before a request is built, each through its
    // register type's encoder; the bits of a shared register are gathered apart.
    QMap<quint16, WireWord> words;
    // Keyed by register, so that the fields of one mask word, 16 of them in 0x101F, add up to a
    // single word.
    QMap<quint16, quint16> shared;
    const auto unsigned16 = [](qint64 value, const QString& text, const QString& key) {
        return EntryCheck::Unsigned16(value, text.trimmed(), key);
    };
    // A value the user chose, typed or a file brought, as its register words.
    const auto encode = [&](const ZSettingsField& f) -> QList<WireWord> {
        const QString& key = f.Key;
        const QString text = Text(key);
        // Refusals name the field as its page shows it.
        const QString caption = Caption(key);
        // A number of fixed steps (tenths, 20 ms, 10 ms): only a step goes, another is refused naming the nearest.
        const auto steps = [&](double step, qint64 min, qint64 max, EntryCheck::Typed typed) {
            // Undoes the scaling of DecodeField: with a step of 20 the text "80" goes as 4, while
            // "90" lies between two steps and is refused.
            return EntryCheck::StepValue(text, step, min, max, caption, typed);
        };
        using EntryCheck::Typed;
        switch (f.Codec) {
        case C::AsIs:
        case C::PlusOne:
        case C::DemandMethod:
            return {EntryCheck::ChoiceWord(Int(key), caption)};
        case C::Number:
            return {EntryCheck::Unsigned16(text, caption)};
        case C::Address:
            // 1 to 247 are the addresses Modbus gives to single devices; 0 is its broadcast
            // address.
            return {EntryCheck::RangeWord(IntegerText(text, caption), 1, 247, text, caption)};
        case C::Flag:
            return {ProgramWord(Flag(key) ? 1 : 0)};
        case C::Time: {
            // A picker's time: its fields are a time's own.
            const QTime t = Time(key);
            return {ProgramWord(t.hour()), ProgramWord(t.minute()), ProgramWord(t.second())};
        }
        case C::Date: {
            // A date never set goes out as the page shows it (the settings file's stand-in too).
            const QDate d = ScheduleDateShown(Date(key).isValid() ? Date(key) : QDate());
            return {EntryCheck::RangeWord(d.year(), 1, 9999, d.toString(Qt::ISODate), caption), ProgramWord(d.month()),
                    ProgramWord(d.day())};
        }
        case C::PT1:
            return EntryCheck::Signed32(steps(0.1, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), Typed::Plain), text.trimmed(), caption).words();
        case C::PT2:
            return {unsigned16(steps(0.1, 0, 0xFFFF, Typed::Plain), text, caption)};
        case C::PulseWidth:
            return {unsigned16(steps(20, 0, 0xFFFF, Typed::Plain), text, caption)};
        case C::Password:
            // A new password must be one the network entry can type; the meter's own goes back as it is.
            return {EntryCheck::PasswordWord(passwordText, meterPassword, caption)};
        case C::Bits: {
            // The largest value the bits can hold, 3 for a width of 2. A larger choice is refused,
            // as it would spill into the neighbouring field's bits.
            const qint64 max = (qint64(1) << f.Width) - 1;
            const qint64 value = f.Width == 1 ? (Flag(key) ? 1 : 0) : Choice(Int(key), max, caption);
            return {ProgramWord(value << f.Bit)};
        }
        case C::AlarmSetpoint: {
            // Mirrors the decoding: for a type the table lacks, the page shows the register's
            // number, so the text is taken back as such.
            if (!KnownParameter(Int(f.ItemsKey)))
                return {EntryCheck::UnnamedSetpointWord(text, caption)};
            const ZQuantity quantity = DornixZFormat::ParameterTypes()[Int(f.ItemsKey)].Quantity;
            return {ScaledWord(f, quantity, text, caption, format, Int(f.ItemsKey))};
        }
        case C::AlarmDelay:
            return {unsigned16(steps(10, 0, 0xFFFF, Typed::WithUnit), text, caption)};
        case C::VoltageLimit:
            return {ScaledWord(f, ZQuantity::Voltage, text, caption, format, Int(f.ItemsKey))};
        }
        return {};
    };
    // True while the value and the context are those of the decoding, so that the recorded words
    // still stand for the field.
    const auto held = [&](const ZSettingsField& f) {
        return Record.Held(f.Key, Value(f.Key), DecodeContext(f, *this, format)).has_value();
    };
    // A date's schedule is its mode before it and its time after it: a date never set goes back as
    // the meter's words only while the whole schedule is untouched, else as the page shows it.
    const auto scheduleHeld = [&](qsizetype at) {
        // The same neighbours as in InDateSchedule. If just the time was edited, the date is
        // encoded too, so a date never set does not go back as its old words beside a new time.
        for (qsizetype i = std::max<qsizetype>(at - 1, 0); i <= std::min(at + 1, group.Fields.size() - 1); ++i)
            if (!held(group.Fields[i]))
                return false;
        return true;
    };
    for (qsizetype at = 0; at < group.Fields.size(); ++at) {
        const ZSettingsField& f = group.Fields[at];
        // The password goes as the write gate has it (on a network connection the meter's own).
        const QList<WireWord> fieldWords =
            f.Codec == C::Password || (f.Codec == C::Date && !scheduleHeld(at))
                ? encode(f)
                : WordsOf(Record, f.Key, Value(f.Key), DecodeContext(f, *this, format), [&] { return encode(f); });
        // A bit field cannot be placed in words by itself, because several fields share its
        // register; it is merged here and added after the loop.
        if (f.Codec == C::Bits) {
            // The bits no field of the word takes stay as read, but those written zero.
            const quint16 reg = f.Register;
            // Done once for each register, at its first field: the word starts as read, or as 0 if
            // none was recorded, less the bits to be written zero. For 0x1024, 0xAB05 becomes
            // 0x0005.
            if (!shared.contains(reg))
                shared[reg] = quint16(Record.Words(f.Key).value(0, 0) & ~ZeroBits().value(reg, 0));
            // The field's old bits are cleared before the new ones are set, and the mask keeps any
            // other bits of the field's word out. Turning on AlarmRule3And4 (bit 1) makes 0x0005
            // into 0x0007.
            shared[reg] = quint16((shared[reg] & ~f.Mask()) | (fieldWords.value(0).bits() & f.Mask()));
            continue;
        }
        // Longer fields fill consecutive registers, so a time at 0x102D sets 0x102D, 0x102E and
        // 0x102F.
        for (int i = 0; i < fieldWords.size(); ++i)
            words[quint16(f.Register + i)] = fieldWords[i];
    }
    for (auto it = shared.cbegin(); it != shared.cend(); ++it)
        words[it.key()] = ProgramWord(it.value());

    QStringList requests;
    // Conversion is complete at this point, so a value refused above leaves no partial list of
    // requests.
    for (const ZRegisterSpan& span : group.Writes) {
        QString request = WriteHead(span.Start, span.Count);
        // Walks the span register by register so that the number of words matches the count in the
        // head. A register no field has set goes out as zero, which is why a span must not cover
        // one that has no field.
        for (int r = span.Start; r < span.Start + span.Count; ++r)
            request += WordToQueryBytes(words.value(quint16(r), ProgramWord(0)));
        requests << request;
    }
    // The group's blocks are read back after its writes, so the list ends with fresh reads. For
    // General that makes three writes followed by two reads.
    for (const ZSettingsBlock& block : group.Reads)
        requests << ReadRequest(block.Start, block.Count);
    return requests;
}
