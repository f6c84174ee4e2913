#include "device/DataLogPage.h"
#include "device/RegisterEntries.h"

#include <gtest/gtest.h>

#include <random>

TEST(DataLogWindowRecords, FillsTheWindowButStopsAtTheReadsEndAndTheSectorsEnd)
{
    struct Case {
        qint64 first, last, recordSize, records;
    };
    // 65536 / 12 = 5461 records of 12 bytes in a sector.
    const Case cases[] = {
        {0, 999, 12, 20},       // 240 bytes hold 20
        {995, 999, 12, 5},      // the read ends first
        {5450, 99999, 12, 11},  // the sector ends after record 5460
        {5461, 99999, 12, 20},  // a window at a sector's start is whole
        {0, 999, 240, 1},
        {0, 999, 500, 1},       // a record larger than the window still reads one
        {10, 5, 12, 1},         // past the end: at least one
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataLogWindowRecords(c.first, c.last, c.recordSize), c.records)
            << c.first << ' ' << c.last << ' ' << c.recordSize;
}

namespace {

// A catalogue of two names: 0x4000 a two-word value, 0x4062 a one-word value.
QString Name(uint16_t reg) { return reg == 0x4000 ? QStringLiteral("Frequency") : reg == 0x4062 ? QStringLiteral("Harmonic") : QString(); }
int Size(uint16_t reg) { return reg >= 0x4000 && reg <= 0x4059 ? 2 : 1; }

}  // namespace

TEST(DataLogColumns, ValuesByPositionWithUnnamedRegistersKeptRaw)
{
    struct Column {
        uint16_t reg;
        int words;
        const char* heading;
        bool known;
    };
    const struct {
        const char* name;
        QList<uint16_t> registers;
        QList<Column> columns;
    } rows[] = {
        {"named items", {0x4000, 0x4001, 0x4062}, {{0x4000, 2, "Frequency", true}, {0x4062, 1, "Harmonic", true}}},
        {"an unnamed register keeps its word",
         {0x4062, 0x5000, 0x4000, 0x4001},
         {{0x4062, 1, "Harmonic", true}, {0x5000, 1, "5000", false}, {0x4000, 2, "Frequency", true}}},
        {"a two-word value without its second register",
         {0x4000, 0x4062},
         {{0x4000, 1, "4000", false}, {0x4062, 1, "Harmonic", true}}},
        {"the second register alone", {0x4001}, {{0x4001, 1, "4001", false}}},
        {"no registers", {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<DataLogColumn> columns = DataLogColumns(row.registers, &Name, &Size);
        ASSERT_EQ(columns.size(), row.columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(columns[i].Register, row.columns[i].reg) << i;
            EXPECT_EQ(columns[i].Words, row.columns[i].words) << i;
            EXPECT_EQ(columns[i].Heading, QLatin1String(row.columns[i].heading)) << i;
            EXPECT_EQ(columns[i].Known, row.columns[i].known) << i;
        }
    }
    // Entries stand for their registers by position, whatever their names.
    EXPECT_EQ(DataLogEntryRegisters({QStringLiteral("4000: Freq (edited)"), QStringLiteral("4062: x"), QStringLiteral("junk")}, &Size),
              (QList<uint16_t>{0x4000, 0x4001, 0x4062}));
    EXPECT_EQ(BoundedDataLogRecords(-5), 0);
    EXPECT_EQ(BoundedDataLogRecords(0x7FFFFFFF), DataLogMostRecords);
    EXPECT_EQ(BoundedDataLogRecords(1000), 1000);
}

// Whatever a meter lists, its entries stand for the very registers it listed, in order: a named
// entry only for a named register with all its words, an entry of no name for every other word.
TEST(RegisterListEntries, EntriesGiveBackTheRegistersTheMeterListed)
{
    const QList<uint16_t> pool = {0x4000, 0x4001, 0x4002, 0x4003, 0x4058, 0x4059, 0x405A, 0x4062, 0x5000, 0, 0xFFFF};
    std::mt19937 random(48);
    for (int run = 0; run < 500; ++run) {
        QList<uint16_t> registers;
        const int length = int(random() % 20);
        for (int i = 0; i < length; ++i)
            registers << pool[random() % pool.size()];
        const QStringList entries = RegisterListEntries(registers, &Name, &Size);
        ASSERT_EQ(DataLogEntryRegisters(entries, &Size), registers) << entries.join(u';').toStdString();
        int words = 0;
        for (const QString& entry : entries) {
            const std::optional<uint16_t> reg = RegisterOfEntry(entry);
            ASSERT_TRUE(reg);
            EXPECT_TRUE(IsUnnamedEntry(entry) || entry.section(QStringLiteral(": "), 1) == Name(*reg)) << entry.toStdString();
            words += EntryRegisterCount(entry, &Size);
        }
        EXPECT_EQ(words, registers.size());
    }
    EXPECT_EQ(RegisterListEntries({0x4000, 0x4001, 0x5000, 0x4000, 0x4062}, &Name, &Size),
              (QStringList{"4000: Frequency", "5000: ", "4000: ", "4062: Harmonic"}));
    EXPECT_EQ(RegisterOfEntry(QStringLiteral("junk")), std::nullopt);
    EXPECT_EQ(RegisterOfEntry(QStringLiteral("10000: x")), std::nullopt);
}

// A list read from a settings file goes with the count its entries take: an older file's count of
// registers it left out follows the entries (registers or bytes); a count that agrees, or that is
// no number, stays as filed.
TEST(RegisterListEntries, AFiledCountFollowsTheEntriesFiled)
{
    const auto registersOf = [](const QString& entry) { return EntryRegisterCount(entry, &Size); };
    const QStringList named = {QStringLiteral("4000: Frequency"), QStringLiteral("4062: Harmonic")};
    const struct {
        const char* count;
        int unit;
        QStringList entries;
        std::optional<int> registers;
    } rows[] = {
        {"100", 1, named, 3},        // registers no catalogue names left out of the file
        {"1", 1, named, 3},          // a named entry of two registers whose second the meter did not list
        {"10", 1, {}, 0},            // nothing named at all
        {"8", 2, {}, 0},             // a byte count (the custom-read map)
        {"3", 1, named, std::nullopt},
        {" 6 ", 2, named, std::nullopt},
        {"", 1, named, std::nullopt},  // a model without the list
        {"x", 1, named, std::nullopt}, // refused by the write, naming its field
        {"4", 1, {QStringLiteral("5000: "), QStringLiteral("4000: ")}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        EXPECT_EQ(FiledListRegisters(QLatin1String(row.count), row.unit, row.entries, registersOf), row.registers);
    }
}

// A list a meter cannot take whole is refused naming the list and each fault: entries its
// catalogue cannot log, more registers than it holds; a list it takes whole gives no refusal. An
// entry listed again is no fault (a meter may hold such a list): it counts its registers again.
// Entries of no name stand for registers the meter listed and count one register each.
TEST(RegisterListEntries, AListTheMeterCannotTakeWholeIsRefusedNamingEachFault)
{
    const QString freq = QStringLiteral("4000: Frequency"), harm = QStringLiteral("4062: Harmonic"),
                  raw = QStringLiteral("5000: "), rawFreq = QStringLiteral("4000: ");
    const RegisterListLimits limits{.logs = [](const QString& entry) { return !Name(*RegisterOfEntry(entry)).isEmpty(); },
                                    .registersOf = [](const QString& entry) { return EntryRegisterCount(entry, &Size); },
                                    .mostRegisters = 5};
    const QString unloggable = QStringLiteral("Log 2 holds entries this meter cannot log; remove them, and try again:\n");
    const struct {
        const char* name;
        QStringList entries;
        QString refusal;
    } rows[] = {
        {"no entry", {}, {}},
        {"as many registers as it holds", {freq, harm, raw, raw}, {}},
        {"a register of no name listed twice, and beside its named entry", {raw, raw, rawFreq, freq}, {}},
        {"one register more than it holds", {freq, harm, raw, raw, raw},
         QStringLiteral("Log 2 takes 6 registers, more than the 5 this meter can log; remove entries, and try again.")},
        {"a named entry twice", {freq, harm, freq}, {}},
        {"the same register under another name", {harm, QStringLiteral("4062: harmonic (edited)")}, {}},
        {"a named entry again past what it holds", {freq, freq, freq},
         QStringLiteral("Log 2 takes 6 registers, more than the 5 this meter can log; remove entries, and try again.")},
        {"an entry it cannot log", {QStringLiteral("4100: Watt"), freq}, unloggable + QStringLiteral("4100: Watt")},
        {"every fault at once, each once",
         {freq, QStringLiteral("4100: Watt"), freq, harm, harm, freq},
         unloggable
             + QStringLiteral("4100: Watt\n\nLog 2 takes 9 registers, more than the 5 this meter can log; remove entries, and try again.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RegisterListRefusal(QStringLiteral("Log 2"), row.entries, limits), row.refusal);
    }
}
