/*
 * Turns the holiday plan's settings into register data and back, as a list of blocks that each
 * pair addresses and word counts with an encoder and a decoder. Both directions of a block walk
 * the same key list or the same row order, so a change to one side must be made on the other. The
 * list is built once, on first request. Two separate checks look at the plan's years and its
 * definitions without encoding them.
 */
#include "series/dornix_n/DornixTNTOU.h"

#include "series/dornix_n/DornixTNFormat.h"
#include "series/tou/HolidayTables.h"

#include "foundation/glbMain.h"
#include "device/EntryCheck.h"

// The ten-year holiday plan: holiday years, ten year tables and the holiday-code table the
// holiday-code dialog generates the tables from.

namespace {

using C = DornixTNWordCoding;
using Fmt = DornixTNFormat;
using Words = QList<uint16_t>;

// In register order: the enable flag must stay first, because the block's decoder also reads w[0]
// for the button.
const QList<DornixTNWordField> kYearFields = {
    {QStringLiteral("HoliSetEnable"), C::Flag},
    {QStringLiteral("HolidayStartYear"), C::Text},
    {QStringLiteral("HolidayEndYear"), C::Text},
};

// Year table k: 30 entries (keys from table 0), then its year and count (keys from 1).
QStringList TableEntryKeys(int k) { return DornixTNKeys(QStringLiteral("Year%1Hiliday").arg(k) + "%1", 1, 30); }
QList<DornixTNWordField> TableFields(int k)
{
    return {{QStringLiteral("YearSettings%1").arg(k + 1), C::Text}, {QStringLiteral("HolidayNum%1").arg(k + 1), C::Text}};
}

// Definition n: month, day, year - 2000, rule code, one byte each; a code left without a choice,
// or a code or date no byte holds, is refused, not cut.
QString CodeDefinitionsData(const TDornixTNSettings& s)
{
    // Four bytes a row make two registers, so fifty rows fill the block's 100 words.
    QString data;
    for (int n = 1; n <= 50; ++n) {
        const QString code = HolidayRowCaption(n, HolidayCodeColumn);
        data += Fmt::HolidayDateTextToBytes(s.Text(QStringLiteral("ActualDate%1").arg(n)),
                                            HolidayRowCaption(n, HolidayDateColumn))
            + ByteToQueryByte(EntryCheck::UnsignedByte(
                EntryCheck::Choice(s.Integer(QStringLiteral("HolidayCode%1").arg(n)), code, 0xFF), code));
    }
    return data;
}

// Reverses CodeDefinitionsData: row 50 reads w[98] and w[99], so the list must hold at least 100
// words. The rule code shares its word with the year, which the mask drops: 0x1805 leaves code 5.
void DecodeCodeDefinitions(TDornixTNSettings& s, const Words& w)
{
    for (int n = 1; n <= 50; ++n) {
        const uint16_t a = w[2 * (n - 1)];
        const uint16_t b = w[2 * (n - 1) + 1];
        s.SetText(QStringLiteral("ActualDate%1").arg(n), Fmt::FormatRegisterUSDate(a, b));
        s.SetInteger(QStringLiteral("HolidayCode%1").arg(n), b & 0xFF);
    }
}

const QList<DornixTNWordField>& ScheduleFields()
{
    static const QList<DornixTNWordField> fields = [] {
        QList<DornixTNWordField> f;
        for (const QString& key : DornixTNKeys(QStringLiteral("Sched%1"), 1, 50))
            f.append({key, C::Integer});
        return f;
    }();
    return fields;
}

QList<DornixTNSettingsBlock> BuildHolidayBlocks()
{
    QList<DornixTNSettingsBlock> blocks;
    blocks.append({QStringLiteral("holiday years"), 0x0AEA, 0x112F, 3, 3, 0x10,
                   [](const TDornixTNSettings& s) { return DornixTNWordFieldsData(s, kYearFields); },
                   [](TDornixTNSettings& s, const Words& w) {
                       DecodeDornixTNWordFields(s, kYearFields, w);
                       // The page's "Make Holiday Settings(10 Year)" button follows the meter.
                       s.SetFlag(QStringLiteral("HoliSetMakeEnabled"), w[0] != 0);
                   }});
    for (int k = 0; k <= 9; ++k) {
        // 0x5C is 92 words, so the tables lie back to back in both address ranges: table 3 starts
        // 276 words in, at 0x0C14 and 0x1614.
        const uint16_t offset = k * 0x5C;
        blocks.append({QStringLiteral("year table %1").arg(k), uint16_t(0x0B00 + offset), uint16_t(0x1500 + offset), 92,
                       k % 2 ? 92 : 93, 0x10,
                       [k](const TDornixTNSettings& s) {
                           // The closures copy k, since the blocks outlive the loop.
                           return DornixTNEntriesData(s, TableEntryKeys(k)) + DornixTNWordFieldsData(s, TableFields(k));
                       },
                       [k](TDornixTNSettings& s, const Words& w) {
                           DecodeDornixTNEntries(s, TableEntryKeys(k), w, false);
                           // The thirty entries fill words 0 to 89, so year and count are words 90
                           // and 91, in the order the encoder joins them.
                           DecodeDornixTNWordFields(s, TableFields(k), w, 90);
                       }});
    }
    // The holiday-code table lies at the same addresses in both maps.
    blocks.append({QStringLiteral("holiday codes"), 0xF600, 0xF600, 100, 100, 0x6A, CodeDefinitionsData,
                   DecodeCodeDefinitions});
    // Starts directly behind the codes (0xF600 + 100), one word per definition.
    blocks.append({QStringLiteral("holiday-code schedules"), 0xF664, 0xF664, 50, 50, 0x6A,
                   [](const TDornixTNSettings& s) { return DornixTNWordFieldsData(s, ScheduleFields()); },
                   [](TDornixTNSettings& s, const Words& w) { DecodeDornixTNWordFields(s, ScheduleFields(), w); }});
    return blocks;
}

}  // namespace

const QList<DornixTNSettingsBlock>& DornixTNHolidayBlocks()
{
    static const QList<DornixTNSettingsBlock> blocks = BuildHolidayBlocks();
    return blocks;
}

bool DornixTNHolidayYearsInRange(const TDornixTNSettings& s)
{
    return HolidayRangeFits(s.Text(QStringLiteral("HolidayStartYear")), s.Text(QStringLiteral("HolidayEndYear")));
}

// Gathers the rows, keyed from 1, into arrays indexed from 0 and returns the shared check's answer
// unchanged. Codes go in as held, without the byte conversion of CodeDefinitionsData, so a row
// that could not be encoded still reaches the check.
QString DornixTNHolidayDefinitionsRefusal(const TDornixTNSettings& s)
{
    HolidayDefinitions definitions;
    for (int n = 1; n <= HolidayDefinitions::Count; ++n) {
        definitions.dates[n - 1] = s.Text(QStringLiteral("ActualDate%1").arg(n));
        definitions.codes[n - 1] = s.Integer(QStringLiteral("HolidayCode%1").arg(n));
        definitions.schedules[n - 1] = s.Integer(QStringLiteral("Sched%1").arg(n));
    }
    return HolidayDefinitionsRefusal(definitions);
}
