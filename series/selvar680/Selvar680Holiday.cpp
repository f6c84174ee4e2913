/*
 * Carries the holiday settings between the meter's registers and the settings model, in both
 * directions. Selvar680HolidayBlocks pairs each register range with the decoder that fills the
 * model from it. Selvar680TOUHolidayRequests encodes the model for those same ranges and ends with
 * reads of the blocks, so a change of layout has to be made in the decoder and in the writer
 * alike. The span and definition checks pass the model's values to the shared holiday rules.
 */
#include "series/selvar680/Selvar680DecodeSettings.h"
#include "series/selvar680/Selvar680Format.h"
#include "series/selvar680/Selvar680Writers.h"
#include "series/selvar680/frmSelvar680Form.h"
#include "series/tou/HolidayTables.h"
#include "series/tou/TOUEntries.h"

#include "foundation/glbMain.h"
#include "device/EntryCheck.h"

namespace {

using S = TSelvar680Settings;
using F = Selvar680Format;
using Words = QList<uint16_t>;

// Ten tables of 92 registers back to back: 30 entries of three registers, the year, the count.
constexpr uint16_t kFirstTable = 0x4103;
constexpr int kTableRegisters = 92;
constexpr int kTables = 10;
constexpr int kDefinitions = 50;

// Counts tables from 0: table 1 starts at 0x4103 + 92 = 0x415F and table 9 at 0x443F.
uint16_t TableStart(int table) { return uint16_t(kFirstTable + kTableRegisters * table); }
// The odd tables are read with one register more, which is not used.
int TableReadCount(int table) { return table % 2 == 0 ? kTableRegisters + 1 : kTableRegisters; }

void DecodeSwitches(TFormSelvar680Form& t, const Words& w)
{
    t.Settings.HolidayYearsEnable = w[0] != 0;
    t.Settings.HolidayCodeDialogEnabled = w[0] != 0;
    t.Settings.HolidayStartYear = QString::number(w[1]);
    t.Settings.HolidayEndYear = QString::number(w[2]);
    // Keeps the raw word beside the flag decoded from it: a word of 5 reads as true, and the
    // writer can send 5 again rather than 1.
    t.Settings.Record.Record(QStringLiteral("HoliSetEnable"), {w[0]}, t.Settings.HolidayYearsEnable);
}

// The table number is a template parameter because a block's decoder receives only the form and
// the words; each table thus gets a function of its own.
template <int Table>
void DecodeTable(TFormSelvar680Form& t, const Words& w)
{
    S& s = t.Settings;
    for (int n = 0; n < 30; ++n)
        s.HolidayTableEntries[Table][n] = F::FormatSeasonEntry(w[3 * n], w[3 * n + 1], w[3 * n + 2]);
    s.HolidayTableYear[Table] = QString::number(w[90]);
    s.HolidayTableCount[Table] = QString::number(w[91]);
}

void DecodeCodeDates(TFormSelvar680Form& t, const Words& w)
{
    for (int n = 0; n < kDefinitions; ++n) {
        t.Settings.HolidayCodeDates[n] = F::FormatRegisterUSDate(w[2 * n], w[2 * n + 1]);
        // The second word is shared: 0x1703 holds the year 2023 in its high byte and code 3 in its
        // low byte.
        t.Settings.HolidayCodes[n] = w[2 * n + 1] & 0xFF;
    }
}

void DecodeCodeSchedules(TFormSelvar680Form& t, const Words& w)
{
    for (int n = 0; n < kDefinitions; ++n)
        t.Settings.HolidayCodeSchedules[n] = w[n];
}

template <int... Table>
QList<Selvar680Block> TableBlocks(std::integer_sequence<int, Table...>)
{
    // Expands to one block for each number in the sequence, in rising order.
    return {{TableStart(Table), TableReadCount(Table), &DecodeTable<Table>}...};
}

}  // namespace

QList<Selvar680Block> Selvar680HolidayBlocks()
{
    // Each count must cover the highest word its decoder indexes: 50 definitions of two words make
    // the 100 at 0xFB00, and their schedules take one word each at 0xFB64.
    return QList<Selvar680Block>{{0x4100, 3, DecodeSwitches}}
        + TableBlocks(std::make_integer_sequence<int, kTables>())
        + QList<Selvar680Block>{{0xFB00, 100, DecodeCodeDates}, {0xFB64, 50, DecodeCodeSchedules}};
}

QStringList Selvar680TOUHolidayReadBacks()
{
    QStringList reads;
    for (const Selvar680Block& block : Selvar680HolidayBlocks())
        reads << Selvar680ReadRequest(block.start, block.count);
    return reads;
}

bool Selvar680HolidaySpanValid(const TSelvar680Settings& settings)
{
    return HolidayRangeFits(settings.HolidayStartYear, settings.HolidayEndYear);
}

QString Selvar680HolidaySpanMessage() { return HolidayRangeMessage; }

QString Selvar680HolidayDefinitionsRefusal(const TSelvar680Settings& settings)
{
    // The three lists run in parallel: index n means the same definition in each.
    HolidayDefinitions definitions;
    definitions.dates = settings.HolidayCodeDates;
    definitions.codes = settings.HolidayCodes;
    definitions.schedules = settings.HolidayCodeSchedules;
    return HolidayDefinitionsRefusal(definitions);
}

QStringList Selvar680TOUHolidayRequests(const TSelvar680Settings& settings)
{
    const S& s = settings;
    // A fixed write of 1 to register 0x08AE goes ahead of the holiday registers.
    QStringList requests{QStringLiteral("01,10,08,AE,00,01,02,00,01")};
    // The enable flag as read (any nonzero word) while untouched.
    requests << Selvar680WriteRequest(0x4100, {WordOf(s.Record, QStringLiteral("HoliSetEnable"), s.HolidayYearsEnable,
                                                      [&] { return ProgramWord(s.HolidayYearsEnable ? 1 : 0); }),
                                               EntryCheck::Unsigned16(s.HolidayStartYear, QStringLiteral("HolidayStartYear")),
                                               EntryCheck::Unsigned16(s.HolidayEndYear, QStringLiteral("HolidayEndYear"))});
    for (int table = 0; table < kTables; ++table) {
        QString data;
        for (int n = 0; n < 30; ++n)
            data += TOUEntryWords(QStringLiteral("Year%1Hiliday%2").arg(table).arg(n + 1),
                                  s.HolidayTableEntries[table][n], HolidayCodeSchedules);
        // The year and count complete the 92 registers after 30 entries of three words. Their
        // field names count tables from 1, whereas the entry names above count them from 0.
        data += WordToQueryBytes(EntryCheck::Unsigned16(s.HolidayTableYear[table], QStringLiteral("YearSettings%1").arg(table + 1)))
            + WordToQueryBytes(EntryCheck::Unsigned16(s.HolidayTableCount[table], QStringLiteral("HolidayNum%1").arg(table + 1)));
        requests << Selvar680DataWriteRequest(0x10, TableStart(table), kTableRegisters, data);
    }

    QString definitions;
    QString schedules;
    // Dates with codes and schedules lie in separate register ranges, so one pass fills two
    // strings. Three date bytes and one code byte make the two registers that DecodeCodeDates
    // takes apart.
    for (int n = 0; n < kDefinitions; ++n) {
        // A code is one byte and a date its three bytes: neither is cut, what the meter reported goes back.
        definitions += F::HolidayDateTextToBytes(s.HolidayCodeDates[n], HolidayRowCaption(n + 1, HolidayDateColumn))
            + ByteToQueryByte(EntryCheck::UnsignedByte(s.HolidayCodes[n], HolidayRowCaption(n + 1, HolidayCodeColumn)));
        schedules += WordToQueryBytes(
            EntryCheck::ChoiceWord(s.HolidayCodeSchedules[n], HolidayRowCaption(n + 1, HolidaySchedColumn)));
    }
    requests << Selvar680DataWriteRequest(0x6A, 0xFB00, 2 * kDefinitions, definitions)
             << Selvar680DataWriteRequest(0x6A, 0xFB64, kDefinitions, schedules);
    // The reads come after the last write, so that they return the values as written.
    return requests + Selvar680TOUHolidayReadBacks();
}
