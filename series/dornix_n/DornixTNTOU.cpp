/*
 * Describes the schedule registers as a table of blocks and turns that table into write requests,
 * read requests and decoded settings. Each row pairs a data function, which encodes model fields
 * as query bytes, with a decode function that fills the same fields from a reply. Both sides of a
 * row walk one field or key list, so the order of that list is the register order. Word fields
 * also record the word they were decoded from, and an untouched field is written back from that
 * record. The tables are built on first use and then shared by reference.
 */
#include "series/dornix_n/DornixTNTOU.h"

#include "foundation/glbMain.h"
#include "device/DateTimeEntry.h"
#include "device/EntryCheck.h"
#include "device/FieldWords.h"
#include "device/SeriesRequests.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/tou/TOUEntries.h"

namespace {

using C = DornixTNWordCoding;
using Fmt = DornixTNFormat;
using Words = QList<uint16_t>;

// Passed to TOUEntryWords with each entry. The loop in BuildScheduleBlocks counts to 14 on its
// own, so the two must change together.
constexpr int kDornixTNDailySchedules = 14;

// Gives one coding to a run of keys; the callers join such runs, so the position of a key in the
// joined list is its register offset.
QList<DornixTNWordField> Fields(C coding, const QStringList& keys)
{
    QList<DornixTNWordField> fields;
    for (const QString& key : keys)
        fields.append({key, coding});
    return fields;
}

// Offsets 0-9 of the parameter block; the billing time and the fault word follow.
const QList<DornixTNWordField>& ParameterFields()
{
    static const QList<DornixTNWordField> fields =
        Fields(C::Text, {"YearTimeZoneNo.", "DailyMeterNo.", "DailyNo.", "TariffNo.", "Weekend", "WeekendNo.",
                         "SpecialDayNo."})
        + Fields(C::FlagIfOne, {"TOUEnable", "ResetInitialization"}) + Fields(C::Integer, {"BalanceType"});
    return fields;
}

// The 24 registers of the daylight-saving block: format 1 fixed dates, format 2 weekday rules.
const QList<DornixTNWordField>& DaylightSavingFields()
{
    static const QList<DornixTNWordField> fields = [] {
        QList<DornixTNWordField> f = Fields(C::Flag, {"DSTEnable"}) + Fields(C::Integer, {"DSTFormat"})
            + Fields(C::IndexFrom1, {"DSTStartMonth1"})
            + Fields(C::Text, {"DSTStartDay1", "DSTStartHour1", "EditDSTStartMinute1", "DSTStartAjTime1"})
            + Fields(C::IndexFrom1, {"DSTEndMonth1"})
            + Fields(C::Text, {"DSTEndDay1", "DSTEndHour1", "DSTEndMinute1", "DSTEndAjTime1"});
        // Adds six registers for each end: the start rule takes offsets 12 to 17 and the end rule
        // 18 to 23, after the twelve of format 1.
        for (const QString end : {"DSTStart", "DSTEnd"})
            f += Fields(C::IndexFrom1, {end + "Month2"}) + Fields(C::Integer, {end + "Week2"})
                + Fields(C::IndexFrom1, {end + "WeekNum2"})
                + Fields(C::Text, {end + "Hour2", end + "Minute2", end + "AjTime2"});
        return f;
    }();
    return fields;
}

// Ten field words plus the four of the billing time make the 14 registers the block declares as
// written.
QString ParameterData(const TDornixTNSettings& s)
{
    return DornixTNWordFieldsData(s, ParameterFields())
        + WordsToQueryBytes(DayTimeWords(s.Text(QStringLiteral("BalanceTime")), TOUFieldCaption(QStringLiteral("BalanceTime"))));
}

// Reads up to w[14], so it needs the full 15-word reply; the callers compare the count with the
// block's read count first.
void DecodeParameters(TDornixTNSettings& s, const Words& w)
{
    DecodeDornixTNWordFields(s, ParameterFields(), w);
    // "DD HH:MM:SS": the page edits the billing time as fixed two-digit fields.
    s.SetText(QStringLiteral("BalanceTime"), Fmt::FormatTwoDigits(w[10]) + u' ' + Fmt::FormatTwoDigits(w[11]) + u':'
                                                 + Fmt::FormatTwoDigits(w[12]) + u':' + Fmt::FormatTwoDigits(w[13]));
    // Four upper-case hex digits, padded with zeros: a word of 31 shows as 001F.
    s.SetText(QStringLiteral("FaultStatusWord"), QStringLiteral("%1").arg(w[14], 4, 16, QLatin1Char('0')).toUpper());
}

// An entry takes three registers, so 12 season keys give 36 written. The lambdas hold their own
// copy of keys because they outlive this call.
DornixTNSettingsBlock EntryBlock(const QString& name, uint16_t oldStart, uint16_t newStart, int read,
                                 const QStringList& keys, bool scheduleForm)
{
    return {name,
            oldStart,
            newStart,
            int(keys.size() * 3),
            read,
            0x10,
            [keys](const TDornixTNSettings& s) { return DornixTNEntriesData(s, keys); },
            [keys, scheduleForm](TDornixTNSettings& s, const Words& w) {
                DecodeDornixTNEntries(s, keys, w, scheduleForm);
            }};
}

// The order here is the order of the requests, and other code relies on it: the parameters must
// stay first, and DornixTNTOUBlocks registers rows 0 to 18 by index, so adding or removing a row
// means changing its count of 19.
QList<DornixTNSettingsBlock> BuildScheduleBlocks()
{
    QList<DornixTNSettingsBlock> blocks;
    // The parameter read takes the fault status word along, which is never written.
    blocks.append({QStringLiteral("parameters"), 0x0800, 0x1120, 14, 15, 0x10, ParameterData, DecodeParameters});
    blocks.append(EntryBlock(QStringLiteral("seasons"), 0x0820, 0x1140, 36, DornixTNKeys("TimeZone%1", 1, 12), false));
    for (int k = 1; k <= 14; ++k) {
        // Each schedule fills 14 * 3 = 42 (0x2A) registers without a gap. Schedule 14 starts at
        // 0x0844 + 13 * 0x2A = 0x0A66 and ends just before the holidays at 0x0A90.
        const uint16_t offset = (k - 1) * 0x2A;
        // Odd schedules read 43 registers; the decoder walks only the 14 keys, so the extra word
        // is ignored. The first arg puts in the schedule number before the second %1 is appended,
        // which DornixTNKeys then fills: DayTime3_1 to DayTime3_14.
        blocks.append(EntryBlock(QStringLiteral("daily schedule %1").arg(k), 0x0844 + offset, 0x1164 + offset,
                                 k % 2 ? 43 : 42, DornixTNKeys(QStringLiteral("DayTime%1_").arg(k) + "%1", 1, 14),
                                 true));
    }
    blocks.append(EntryBlock(QStringLiteral("holidays 1-15"), 0x0A90, 0x13B0, 46,
                             DornixTNKeys("OfficialHoliday%1", 1, 15), false));
    blocks.append(EntryBlock(QStringLiteral("holidays 16-30"), 0x0ABD, 0x13DD, 45,
                             DornixTNKeys("OfficialHoliday%1", 16, 30), false));
    // RestoreRequests finds this row by its name, so the text must match there.
    blocks.append({QStringLiteral("daylight saving"), 0x0700, 0x1100, 24, 24, 0x10,
                   [](const TDornixTNSettings& s) { return DornixTNWordFieldsData(s, DaylightSavingFields()); },
                   [](TDornixTNSettings& s, const Words& w) { DecodeDornixTNWordFields(s, DaylightSavingFields(), w); }});
    return blocks;
}

}  // namespace

const QList<DornixTNSettingsBlock>& DornixTNTOUScheduleBlocks()
{
    static const QList<DornixTNSettingsBlock> blocks = BuildScheduleBlocks();
    return blocks;
}

QString DornixTNWordFieldsData(const TDornixTNSettings& s, const QList<DornixTNWordField>& fields)
{
    QString data;
    for (const DornixTNWordField& field : fields) {
        const QString named = TOUFieldCaption(field.key);
        // An untouched field goes back as the meter's word (a flag's word 5 as 5).
        if (const std::optional<QList<quint16>> held = s.Words.Held(field.key, s.Value(field.key))) {
            data += WordsToQueryBytes(FieldWordsDetail::Wire(*held));
            continue;
        }
        switch (field.coding) {
        case C::Text: data += WordToQueryBytes(EntryCheck::Unsigned16(s.Text(field.key), named)); break;
        // A list's item: none chosen is refused, and so is a value past the register.
        case C::Integer: data += WordToQueryBytes(EntryCheck::ChoiceWord(s.Integer(field.key), named)); break;
        case C::Flag:
        case C::FlagIfOne: data += WordToQueryBytes(ProgramWord(s.Flag(field.key) ? 1 : 0)); break;
        // A register of 0 reads as -1 and goes back as the meter had it.
        case C::IndexFrom1: data += WordToQueryBytes(EntryCheck::OffsetChoiceWord(s.Integer(field.key), 1, named)); break;
        }
    }
    return data;
}

void DecodeDornixTNWordFields(TDornixTNSettings& s, const QList<DornixTNWordField>& fields, const Words& words,
                              int first)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const DornixTNWordField& field = fields[i];
        // The caller must supply at least first + fields.size() words; nothing is checked here.
        const uint16_t word = words[first + i];
        switch (field.coding) {
        case C::Text: s.SetText(field.key, QString::number(word)); break;
        case C::Integer: s.SetInteger(field.key, word); break;
        case C::Flag: s.SetFlag(field.key, word != 0); break;
        case C::FlagIfOne: s.SetFlag(field.key, word == 1); break;
        // A month register of 3 becomes list position 2, and the write adds the 1 again.
        case C::IndexFrom1: s.SetInteger(field.key, word - 1); break;
        }
        // Recorded after the set, so that the value kept beside the word is the one the model
        // returns and the write compares with.
        s.Words.Record(field.key, {word}, s.Value(field.key));
    }
}

// Entries are made from their texts each time, without the held-word shortcut of the word fields.
// An entry that cannot be converted ends the whole block by its exception.
QString DornixTNEntriesData(const TDornixTNSettings& s, const QStringList& keys)
{
    QString data;
    for (const QString& key : keys)
        data += TOUEntryWords(key, s.Text(key), kDornixTNDailySchedules);
    return data;
}

void DecodeDornixTNEntries(TDornixTNSettings& s, const QStringList& keys, const Words& w, bool scheduleForm)
{
    for (qsizetype n = 0; n < keys.size(); ++n) {
        // Entry n starts at word 3 * n, so the third key (n = 2) takes words 6 to 8.
        const int i = int(3 * n);
        s.SetText(keys[n], scheduleForm ? Fmt::FormatScheduleEntry(w[i], w[i + 1], w[i + 2])
                                        : Fmt::FormatSeasonEntry(w[i], w[i + 1], w[i + 2]));
    }
}

QStringList DornixTNKeys(const QString& pattern, int first, int last)
{
    QStringList keys;
    for (int n = first; n <= last; ++n)
        keys.append(pattern.arg(n));
    return keys;
}

// Either map's address is accepted whatever the firmware. A reply of the wrong length still
// returns true but leaves the settings as they were.
bool DecodeDornixTNSettingsBlock(const QList<DornixTNSettingsBlock>& blocks, TDornixTNSettings& settings,
                                 uint16_t start, const Words& words)
{
    for (const DornixTNSettingsBlock& block : blocks) {
        if (start != block.oldStart && start != block.newStart)
            continue;
        if (words.size() == block.read)
            block.decode(settings, words);
        return true;
    }
    return false;
}

QStringList DornixTNBlockRequests(const QList<DornixTNSettingsBlock>& blocks, const TDornixTNSettings& settings,
                                  bool from301)
{
    // One string per block, in block order, so that data[i] below belongs to blocks[i].
    QStringList data;
    for (const DornixTNSettingsBlock& block : blocks)
        data.append(block.data(settings));
    QStringList requests;
    for (qsizetype i = 0; i < blocks.size(); ++i)
        requests.append(DornixTNWriteRequest(blocks[i].function, blocks[i].start(from301), blocks[i].written, data[i]));
    // The reads follow all the writes, so the replies show the model what the meter holds
    // afterwards. The 19 schedule blocks give 38 requests.
    for (const DornixTNSettingsBlock& block : blocks)
        requests.append(DornixTNReadRequest(block.start(from301), block.read));
    return requests;
}

// A read of 15 registers at 0x0800 becomes 01,03,08,00,00,0F.
QString DornixTNReadRequest(uint16_t start, int count)
{
    return QStringLiteral("01,03") + WordToQueryBytes(ProgramWord(start)) + WordToQueryBytes(ProgramWord(count));
}

QString DornixTNWriteRequest(uint8_t function, uint16_t start, int registers, const QString& data)
{
    return DataWriteRequestText(function, start, registers, data);
}
