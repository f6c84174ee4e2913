/*
 * Builds the ordered table of settings fields and converts between the stored field values and the
 * register words sent to the meter. The Add functions fill the table through one FieldTable, whose
 * current section is stamped on each field, so the order of calls is the order of the list. Typed
 * accessors read and write a field's slot by key. Decoded records the words a field came from, and
 * the word accessors that go through HeldWord or HeldWords give those words back while the value
 * is unchanged, encoding afresh only otherwise. The channel lists at the end tie the inputs to
 * their modules and supply the key names for the input naming sections.
 */
#include "series/dornix_vi/DornixVISettings.h"

#include "device/EntryCheck.h"

#include <initializer_list>
#include <utility>

namespace {

using K = DornixVIFieldKind;
using S = DornixVISection;

// Builds the field table a section at a time; families of keys come from small loops.
class FieldTable {
public:
    explicit FieldTable(QList<DornixVIField>& fields) : m_fields(fields) {}

    // Applies to the fields added from here on; those already in the table keep their section.
    void section(S section) { m_section = section; }

    void add(K kind, const QString& key, double defaultNumber = 0.0)
    {
        m_fields.append({key, kind, m_section, defaultNumber});
    }
    void add(K kind, std::initializer_list<const char*> keys)
    {
        for (const char* key : keys)
            add(kind, QLatin1String(key));
    }
    // A group of fields that share a prefix: (kind, rest of the key) rows.
    void add(const QString& prefix, std::initializer_list<std::pair<K, const char*>> rows)
    {
        for (const auto& [kind, rest] : rows)
            add(kind, prefix + QLatin1String(rest));
    }
    // prefix + n + suffix for n = first..last.
    void range(K kind, const QString& prefix, int first, int last, const QString& suffix = {})
    {
        // Both ends are included, and a first above last adds nothing.
        for (int n = first; n <= last; ++n)
            add(kind, prefix + QString::number(n) + suffix);
    }

private:
    // Refers to the caller's list, which must outlive the table object.
    QList<DornixVIField>& m_fields;
    S m_section = S::General;
};

QString Str(const char* text) { return QLatin1String(text); }

// I/O module "M<kind><position>_": kind 1 ZRQ-IO1x, 2 ZRQ-IO2x, 3 ZRQ-IO3x.
void AddModule(FieldTable& t, int kind, int position)
{
    // Kind 2 at position 1 gives the prefix "M21_".
    const QString m = QStringLiteral("M%1%2_").arg(kind).arg(position);
    // Kind 1 has six inputs, the others four. The keys made here, such as "M11_DI6Type", must
    // match the typeKey texts built in DornixVIPulseChannels, which uses the same counts.
    t.range(K::Choice, m + Str("DI"), 1, kind == 1 ? 6 : 4, Str("Type"));
    t.add(K::Text, m + Str("DIPulseConst"));
    if (kind == 2) {
        t.add(m, {{K::Choice, "DOType"}, {K::Text, "DOPulseWidth"}, {K::Choice, "DO1Output"}, {K::Choice, "DO2Output"},
                  {K::Choice, "AOType"}, {K::Choice, "AO1Object"}, {K::Choice, "AO2Object"}});
        // Each analog output takes its slope, then its four input points, then its four output
        // points. AO1 is complete before AO2 starts.
        for (const char* ao : {"AO1", "AO2"}) {
            t.add(K::Choice, m + Str(ao) + Str("Slope"));
            t.range(K::Text, m + Str(ao) + Str("InputPoint"), 1, 4);
            t.range(K::Text, m + Str(ao) + Str("OutputPoint"), 1, 4);
        }
        // Kind 2 ends here, so it gets none of the RO fields that kinds 1 and 3 share.
        return;
    }
    t.add(m, {{K::Choice, "ROType"}, {K::Choice, "ROOutput"}, {K::Text, "ROMomentaryOnTime"}});
    if (kind == 3)
        t.add(K::Choice, m + Str("AIType"));
}

void AddGeneral(FieldTable& t)
{
    t.section(S::General);
    t.add(K::Text, {"Password", "Address", "Baudrate"});
    t.add(K::Choice, {"Parity1", "Parity2", "VoltageWiring", "CurrentWiring"});
    t.add(K::Text, {"PT1", "PT2", "CT1", "CT2", "DOPulseConstP", "DOPulseConstQ", "BacklightTime", "DemandPeriod"});
    t.add(K::Choice, {"DemandCalculationMethod", "IaDirection", "IbDirection", "IcDirection", "VARPFConvention",
                      "EnergyMode", "PowerQCalculationMethod", "EnergyReadingType", "ModuleSOEEnabled",
                      "RTReadingFlag"});
    t.add(K::Text, {"Baudrate2", "Address2"});
    t.add(K::Choice, {"Protocol", "Protocol2"});
    t.add(K::Flag, {"SealsCommCh1", "SealsCommCh2", "SealsDeviceRunTime", "SealsDICounters", "SealsClockandTOU"});
    t.add(K::Choice, {"DemandAlgorithmic"});
    t.add(K::Text, {"DemandSubCycle"});
    t.add(K::Choice, {"LoadPercentage"});
    t.add(K::Text, {"RatedLoadWatt"});

    // The position is the outer loop, so the modules are filed as M11, M21, M31, M12, M22, M32.
    // This differs from the DornixVIModule enum, which puts M12 second, so a place in this order
    // can't serve as a presence index.
    for (int position : {1, 2})
        for (int kind : {1, 2, 3})
            AddModule(t, kind, position);

    t.add(K::Flag, {"AlarmEnabled", "BacklightFlickerEnabled"});
    // The rule number goes straight before the rest of the key, without a separator:
    // "AlarmRule1Enabled", "AlarmRule16ToRO".
    for (int rule = 1; rule <= 16; ++rule) {
        const QString r = QStringLiteral("AlarmRule%1").arg(rule);
        t.add(r, {{K::Flag, "Enabled"}, {K::Choice, "Items"}, {K::Choice, "Operator"}, {K::Text, "TargetValue"},
                  {K::Text, "Delay"}, {K::Flag, "ToDO1"}, {K::Flag, "ToDO2"}, {K::Flag, "ToDO3"}, {K::Flag, "ToDO4"},
                  {K::Choice, "ToRO"}});
    }
    // Rules are joined in fixed pairs, 1 with 2, 3 with 4, up to 15 with 16. Stepping by 2 gives
    // eight flags, "AlarmRule1And2" to "AlarmRule15And16".
    for (int rule = 1; rule <= 15; rule += 2)
        t.add(K::Flag, QStringLiteral("AlarmRule%1And%2").arg(rule).arg(rule + 1));

    t.add(K::Flag, {"MNet_AutoIP"});
    t.add(K::Text, {"MNet_IPAddr", "MNet_SubnetMask", "MNet_Gateway", "MNet_DNS1", "MNet_DNS2", "MNet_ModbusPort",
                    "MNet_WebPort"});

    t.add(K::Text, {"MNet2_DeviceDescription"});
    t.add(K::Choice, {"MNet2_Language"});
    t.add(K::Text, {"MNet2_Password", "MNet2_MailFrom", "MNet2_MailTo1", "MNet2_MailTo2", "MNet2_MailTo3",
                    "MNet2_MailSubject", "MNet2_MailInterval", "MNet2_MailServer", "MNet2_SMTPUserName",
                    "MNet2_SMTPUserPassword"});
    t.add(K::Flag, {"MNet2_Mail_RealTimeMetering", "MNet2_Mail_Energy", "MNet2_Mail_Harmonics",
                    "MNet2_Mail_Sequence", "MNet2_Mail_MaxandMin", "MNet2_Mail_AlarmRecord", "MNet2_Mail_SOERecord",
                    "MNet2_Mail_TOUCurrMonth", "MNet2_Mail_AlarmEvent", "MNet2_Mail_SOEEvent",
                    "MNet2_Mail_TOUBillEvent"});

    t.add(K::Flag, {"MBACnet_AutoIP"});
    t.add(K::Text, {"MBACnet_IPAddr", "MBACnet_SubnetMask", "MBACnet_Gateway", "MBACnet_DNS1", "MBACnet_DNS2",
                    "MBACnet_BACnetPort", "MBACnet_NodeAddr", "MBACnet_Baudrate", "MBACnet_MaxInfoFrames"});
}

void AddCustomLogs(FieldTable& t)
{
    t.section(S::CustomLogs);
    t.add(K::Text, {"CustomRead_BytesUsed", "CustomRead_BytesRemaining", "CustomRead_DataSet"});
    // The text fields stand on both sides of the mixed group because the table keeps file order.
    // Merging the two loops would move keys within the section.
    for (int log = 1; log <= 3; ++log) {
        const QString l = QStringLiteral("Log%1_").arg(log);
        for (const char* key : {"Registers", "Sectors", "Interval", "BytesUsed", "BytesRemaining"})
            t.add(K::Text, l + Str(key));
        t.add(l, {{K::Choice, "LoggingTimer"}, {K::Choice, "TrackBar"}, {K::Date, "StartDate"}, {K::Time, "StartTime"},
                  {K::Date, "EndDate"}, {K::Time, "EndTime"}, {K::Flag, "ScheduledMode"}});
        for (const char* key : {"ScheduledHour", "ScheduledMinute", "DataLogSet"})
            t.add(K::Text, l + Str(key));
    }
}

void AddTimeOfUse(FieldTable& t)
{
    t.section(S::TimeOfUse);
    t.add(K::Text, {"YearTimeZoneNo.", "TariffNo.", "DailyNo.", "DailyMeterNo.", "Weekend", "WeekendNo.",
                    "SpecialDayNo."});
    t.add(K::Flag, {"TOUEnable", "ResetInitialization"});
    t.add(K::Choice, {"BalanceType"});
    t.add(K::Text, {"BalanceTime"});

    t.range(K::Text, Str("TimeZone"), 1, 12);
    t.add(K::Flag, {"WeekendsAlternative"});
    // Setting and schedule alternate zone by zone, so two range calls, which would list the twelve
    // settings first, can't replace this loop.
    for (int zone = 1; zone <= 12; ++zone) {
        t.add(K::Text, QStringLiteral("Zone%1WeekSetting").arg(zone));
        t.add(K::Text, QStringLiteral("Zone%1WeekSchedule").arg(zone));
    }
    t.range(K::Text, Str("OfficialHoliday"), 1, 30);
    // Fourteen schedules of fourteen entries make 196 keys, "DayTime1_1" to "DayTime14_14". The
    // underscore keeps schedule 1 entry 11 ("DayTime1_11") apart from schedule 11 entry 1
    // ("DayTime11_1").
    for (int schedule = 1; schedule <= 14; ++schedule)
        t.range(K::Text, QStringLiteral("DayTime%1_").arg(schedule), 1, 14);

    t.add(K::Flag, {"DSTEnable"});
    t.add(K::Choice, {"DSTFormat"});
    // Format 1 gives fixed dates, format 2 weekdays of a week of the month.
    t.add(Str("DSTStart"), {{K::Choice, "Month1"}, {K::Text, "Day1"}, {K::Text, "Hour1"}});
    // The start minute's key begins with "Edit", unlike its end counterpart "DSTEndMinute1", so
    // the prefix group above can't make it. It is added alone to hold its place between the hour
    // and AjTime1.
    t.add(K::Text, Str("EditDSTStartMinute1"));
    t.add(K::Text, Str("DSTStartAjTime1"));
    t.add(Str("DSTEnd"), {{K::Choice, "Month1"}, {K::Text, "Day1"}, {K::Text, "Hour1"}, {K::Text, "Minute1"},
                          {K::Text, "AjTime1"}});
    for (const char* end : {"DSTStart", "DSTEnd"})
        t.add(Str(end), {{K::Choice, "Month2"}, {K::Choice, "Week2"}, {K::Choice, "WeekNum2"}, {K::Text, "Hour2"},
                         {K::Text, "Minute2"}, {K::Text, "AjTime2"}});

    // Ten-year holidays: tables 0..9 carry their year and count as YearSettings1..10 and
    // HolidayNum1..10; each pair stands before the next table's entries.
    t.add(K::Flag, {"HoliSetEnable"});
    t.add(K::Text, {"HolidayStartYear", "HolidayEndYear"});
    // The numbers of a table and its year key differ by one: table 2 has the entries
    // "Year2Hiliday1" to "Year2Hiliday30", while its year and count are "YearSettings3" and
    // "HolidayNum3". The spelling "Hiliday" is part of the key and must stay.
    for (int table = 0; table <= 9; ++table) {
        // At table 1 this adds the pair numbered 1, which belongs to table 0. Table 0 has no table
        // before it, so nothing is added there.
        if (table > 0) {
            t.add(K::Text, QStringLiteral("YearSettings%1").arg(table));
            t.add(K::Text, QStringLiteral("HolidayNum%1").arg(table));
        }
        t.range(K::Text, QStringLiteral("Year%1Hiliday").arg(table), 1, 30);
    }
    // Closes table 9, which has no next table to bring its pair in.
    t.add(K::Text, {"YearSettings10", "HolidayNum10"});
}

void AddHolidayRules(FieldTable& t)
{
    t.section(S::HolidayRules);
    // The sections goes column by column: fifty dates, then fifty codes, then fifty schedules. The
    // parts of one rule are linked only by their number, as in "ActualDate7", "HolidayCode7" and
    // "Sched7".
    t.range(K::Text, Str("ActualDate"), 1, 50);
    t.range(K::Choice, Str("HolidayCode"), 1, 50);
    t.range(K::Choice, Str("Sched"), 1, 50);
}

void AddWaveform(FieldTable& t)
{
    t.section(S::Waveform);
    // Triggers by the inputs of the position-1 modules M11, M21, M31.
    t.range(K::Choice, Str("DI11"), 1, 6, Str("Wave"));
    t.range(K::Choice, Str("DI21"), 1, 4, Str("Wave"));
    t.range(K::Choice, Str("DI31"), 1, 4, Str("Wave"));
    t.add(K::Text, {"RatedUWave", "RatedIWave"});
    t.add(K::Flag, {"VSagEnabled"});
    t.add(K::Text, {"VSagLevel", "VSagHalfcycle"});
    t.add(K::Flag, {"VSwellEnabled"});
    t.add(K::Text, {"VSwellValue"});
    t.add(K::Flag, {"OverCurrentEnabled"});
    t.add(K::Text, {"OverCurrentValue"});
}

void AddInputNaming(FieldTable& t)
{
    // The names of all channels come first, then the categories, then the units, and the ratios
    // last. Reordering DornixVIPulseChannels would therefore reorder each of these runs.
    t.section(S::PulseInput);
    for (const char* suffix : {"_Name", "_Category", "_Unit"})
        for (const DornixVIPulseChannel& channel : DornixVIPulseChannels())
            t.add(K::Text, channel.name + Str(suffix));
    for (const DornixVIPulseChannel& channel : DornixVIPulseChannels())
        t.add(K::Number, channel.name + Str("_Ratio"), 1.0);

    t.section(S::AnalogInput);
    for (const char* suffix : {"_Name", "_Category", "_Unit"})
        for (const DornixVIAnalogChannel& channel : DornixVIAnalogChannels())
            t.add(K::Text, channel.name + Str(suffix));
    // A ratio starts at 1 and an offset at 0, so an untouched channel has neutral scaling.
    for (const DornixVIAnalogChannel& channel : DornixVIAnalogChannels())
        t.add(K::Number, channel.name + Str("_Ratio"), 1.0);
    for (const DornixVIAnalogChannel& channel : DornixVIAnalogChannels())
        t.add(K::Number, channel.name + Str("_Offset"), 0.0);
}

QList<DornixVIField> BuildFields()
{
    QList<DornixVIField> fields;
    FieldTable table(fields);
    AddGeneral(table);
    AddCustomLogs(table);
    AddTimeOfUse(table);
    AddHolidayRules(table);
    AddWaveform(table);
    AddInputNaming(table);
    return fields;
}

} // namespace

const char* DornixVISettings::KindName(K kind)
{
    switch (kind) {
    case K::Text: return "text";
    case K::Choice: return "choice";
    case K::Flag: return "flag";
    case K::Number: return "number";
    case K::Date: return "date";
    case K::Time: return "time";
    }
    // Reached only by a value outside the enum. The switch has no default branch, which lets a
    // compiler warn when a new kind is not handled.
    return "?";
}

// The variant's type follows the kind, so a fresh field already holds the type its accessor reads.
// A choice starts at 0, the first item, and not at -1 for nothing chosen.
QVariant DornixVISettings::DefaultValue(const DornixVIField& field)
{
    switch (field.kind) {
    case K::Text: return QString();
    case K::Choice: return 0;
    case K::Flag: return false;
    case K::Number: return field.defaultNumber;
    case K::Date: return QDate();
    case K::Time: return QTime();
    }
    return {};
}

DornixVISettings::DornixVISettings() = default;

const QList<DornixVIField>& DornixVISettings::Fields()
{
    // Built on the first call and shared from then on, so references to the list stay valid. C++
    // makes this initialisation happen once even when threads call together.
    static const QList<DornixVIField> fields = BuildFields();
    return fields;
}

QString DornixVISettings::Text(const QString& key) const { return slot(key, K::Text).toString(); }
// The setters change only the value and leave the record in Words alone. An edit is noticed later
// because the value no longer equals the recorded one, and typing the old value back brings the
// held words into use again.
void DornixVISettings::SetText(const QString& key, const QString& value) { slot(key, K::Text) = value; }
int DornixVISettings::Choice(const QString& key) const { return slot(key, K::Choice).toInt(); }
qint64 DornixVISettings::CheckedChoice(const QString& key) const { return EntryCheck::Choice(Choice(key), key); }
void DornixVISettings::SetChoice(const QString& key, int value) { slot(key, K::Choice) = value; }

// Asks for the slot with the field's own kind, so this works for a field of whichever kind, where
// the typed accessors demand theirs.
QVariant DornixVISettings::Value(const QString& key) const { return slot(key, Field(key).kind); }

// Set the field first, then call this: the record takes the value the field has now. Called before
// the setter, it would pair the words with the old value, and the new one would look like an edit.
void DornixVISettings::Decoded(const QString& key, QList<quint16> words, const QVariantList& context, quint16 mask)
{
    Words.Record(key, std::move(words), Value(key), context, mask);
}

// Merges the built bits into the word last read. With a field mask of 0x000F, a read word of
// 0x1234 and a built word of 0x0007, the result is 0x1230 | 0x0007 = 0x1237. The keys should all
// belong to the same register, since the last recorded one supplies the read word.
WireWord DornixVISettings::BitsWord(const QStringList& keys, WireWord built) const
{
    // A field without a record takes the whole word: then the word is the model's alone.
    quint16 fields = 0;
    quint16 read = built.bits();
    for (const QString& key : keys) {
        fields |= Words.Mask(key);
        read = Words.Words(key).value(0, read);
    }
    return WireWord::Bits(quint16((read & ~fields) | (built.bits() & fields)));
}

// With offset 1 the item at index 2 goes out as 3. With offset 0 the choice passes through
// CheckedChoice, which refuses an empty one. Neither check runs while the held word still applies.
WireWord DornixVISettings::ChoiceWord(const QString& key, int offset) const
{
    // A list counted from 1 holds the meter's word 0 as -1: it goes back as 0.
    return HeldWord(key, [&] {
        return offset ? EntryCheck::OffsetChoiceWord(Choice(key), offset, key)
                      : EntryCheck::Unsigned16(CheckedChoice(key), key);
    });
}

// A flag that was read from a word other than 0 or 1 goes back as that word until the flag
// changes.
WireWord DornixVISettings::FlagWord(const QString& key) const
{
    return HeldWord(key, [&] { return ProgramWord(Flag(key) ? 1 : 0); });
}
qint64 DornixVISettings::Integer(const QString& key) const { return EntryCheck::IntegerBeforeUnit(Text(key), key); }

WireWord DornixVISettings::Unsigned16(const QString& key) const
{
    // The text is converted inside the lambda, so it is parsed only when the held word can't be
    // used.
    return HeldWord(key, [&] { return EntryCheck::Unsigned16(Integer(key), Text(key).trimmed(), key); });
}

// Does not consult the recorded words, unlike the word accessors, so the text is converted on each
// call and must hold a valid number even when nothing was edited.
WireByte DornixVISettings::UnsignedByte(const QString& key) const
{
    return EntryCheck::UnsignedByte(Integer(key), Text(key).trimmed(), key);
}

// The step is the reciprocal of factor, which must not be zero. Factor 10 means steps of 0.1, so
// "230.5" goes out as 2305.
WireWord DornixVISettings::ScaledUnsigned16(const QString& key, double factor) const
{
    return HeldWord(key, [&] { return EntryCheck::StepWords(EntryCheck::RegisterType::Unsigned16, Text(key), 1 / factor, key).value(0); });
}

// The value fills two registers, and the pair keeps the order in which the words were recorded or
// encoded.
WirePair DornixVISettings::ScaledUnsigned32(const QString& key, double factor) const
{
    const QList<WireWord> words =
        HeldWords(key, [&] { return EntryCheck::StepWords(EntryCheck::RegisterType::Unsigned32, Text(key), 1 / factor, key); });
    return {words.value(0), words.value(1)};
}
bool DornixVISettings::Flag(const QString& key) const { return slot(key, K::Flag).toBool(); }
void DornixVISettings::SetFlag(const QString& key, bool value) { slot(key, K::Flag) = value; }
double DornixVISettings::Number(const QString& key) const { return slot(key, K::Number).toDouble(); }
void DornixVISettings::SetNumber(const QString& key, double value) { slot(key, K::Number) = value; }
QDate DornixVISettings::Date(const QString& key) const { return slot(key, K::Date).toDate(); }
void DornixVISettings::SetDate(const QString& key, const QDate& value) { slot(key, K::Date) = value; }
QTime DornixVISettings::Time(const QString& key) const { return slot(key, K::Time).toTime(); }
void DornixVISettings::SetTime(const QString& key, const QTime& value) { slot(key, K::Time) = value; }

// Positions run outside kinds, giving 2 x (6 + 4 + 4) = 28 channels. The digits of a name are
// kind, position and input, so "DI213" is input 3 of module M21. The module index is (kind - 1) *
// 2 + (position - 1): kind 2 at position 1 gives 2, ModuleM21, and kind 3 at position 2 gives 5,
// ModuleM32. Changing the DornixVIModule order would break this formula.
const QList<DornixVIPulseChannel>& DornixVIPulseChannels()
{
    static const QList<DornixVIPulseChannel> channels = [] {
        QList<DornixVIPulseChannel> result;
        for (int position : {1, 2})
            for (int kind : {1, 2, 3})
                for (int n = 1; n <= (kind == 1 ? 6 : 4); ++n)
                    result.append({QStringLiteral("DI%1%2%3").arg(kind).arg(position).arg(n),
                                   QStringLiteral("M%1%2_DI%3Type").arg(kind).arg(position).arg(n),
                                   (kind - 1) * 2 + (position - 1)});
        return result;
    }();
    return channels;
}

// Only the kind 3 modules appear here, with two inputs each.
const QList<DornixVIAnalogChannel>& DornixVIAnalogChannels()
{
    static const QList<DornixVIAnalogChannel> channels = {
        {QStringLiteral("AI311"), ModuleM31},
        {QStringLiteral("AI312"), ModuleM31},
        {QStringLiteral("AI321"), ModuleM32},
        {QStringLiteral("AI322"), ModuleM32},
    };
    return channels;
}

void SplitSemicolonList(const QString& text, QStringList& list)
{
    // "a;b;" splits into "a", "b" and an empty piece, which is then dropped. Even an empty text
    // yields one piece, so removeLast has something to remove.
    list = text.split(QLatin1Char(';'));
    // The piece after the last ";" has no ";" of its own and is not an item.
    list.removeLast();
}

// The ";" after the last item is needed, as SplitSemicolonList would drop that item without it. An
// item must not contain ";" itself, or it comes back as two.
QString JoinSemicolonList(const QStringList& list)
{
    QString text;
    for (const QString& item : list)
        text += item + QLatin1Char(';');
    return text;
}
