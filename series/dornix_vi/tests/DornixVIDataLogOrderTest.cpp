// The three data logs' headers, register maps and states decode to the same lists, counts, bytes
// and sector bars whatever order their replies come in: a map goes to its own log's list, cut by
// its own header's count when that comes, and each bar sums the sectors of the headers up to it.
// A header that never comes (given up after its tries) leaves its log's list blank and the bars
// that need it where they were; the other logs are as the meter holds them.

#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/BlockOrders.h"
#include "tests/support/QtPrinters.h"

#include <algorithm>
#include <memory>
#include <random>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixVIForm;
using Words = QList<uint16_t>;
using RegisterBlocks = QList<RegisterBlock>;

constexpr uint16_t kHeader[3] = {0x1100, 0x11C0, 0x1280};

QString LogKey(int log, const char* field) { return QStringLiteral("Log%1_").arg(log + 1) + QLatin1String(field); }

// A log as a meter may hold it: the catalogue's registers it records (a two-register value with
// its second register), the words left past them in the map, its sectors, interval and state.
struct HeldLog {
    QList<int> items;  // the catalogue registers, one entry each
    int registers = 0;
    int sectors = 0;
    int interval = 0;
    Words map;
    Words state;
    Words Header() const { return {uint16_t(registers << 8 | sectors), uint16_t(interval)}; }
    QStringList Entries() const
    {
        QStringList entries;
        for (int address : items)
            entries << QStringLiteral("%1: ").arg(address, 4, 16, QLatin1Char('0')).toUpper()
                           + DornixVICatalogue::DataLogRegisterName(address);
        return entries;
    }
};

// Every register of the catalogue, each once.
QList<int> CatalogueRegisters()
{
    QList<int> registers;
    for (int category = 0; category < DornixVICatalogue::DataLogCategoryCount; ++category)
        for (int item = 0; item < DornixVICatalogue::DataLogParameterNames(category).size(); ++item)
            if (const int address = DornixVICatalogue::DataLogRegisterAddress(category, item);
                address > 0 && !registers.contains(address))
                registers << address;
    return registers;
}

HeldLog MakeLog(std::mt19937& random, const QList<int>& catalogue)
{
    HeldLog log;
    QList<int> pool = catalogue;
    std::shuffle(pool.begin(), pool.end(), random);
    const int wanted = std::uniform_int_distribution<int>(0, 30)(random);
    for (int address : pool) {
        const int size = DornixVICatalogue::DataLogRegisterSize(address);
        if (log.items.size() >= wanted || log.registers + size > 114)
            break;
        log.items << address;
        for (int k = 0; k < size; ++k)
            log.map << uint16_t(address + k);
        log.registers += size;
    }
    // What the map holds past the count: a list of before, or nothing.
    std::uniform_int_distribution<int> word(0, 0xFFFF);
    const bool leftovers = random() % 2;
    while (log.map.size() < 117)
        log.map << (leftovers ? uint16_t(word(random)) : uint16_t(0));
    log.sectors = std::uniform_int_distribution<int>(1, 30)(random);
    log.interval = std::uniform_int_distribution<int>(1, 1440)(random);
    // Mode 1, 2024-03-15 06:30:45 .. 2025-12-31 23:59:58.
    log.state = {1, 0x1803, 0x0F06, 0x1E2D, 0x190C, 0x1F17, 0x3B3A, 0xFFFF};
    return log;
}

// Every block of the three logs: header, map, state of each.
RegisterBlocks BlocksOf(const HeldLog (&logs)[3])
{
    RegisterBlocks blocks;
    for (int log = 0; log < 3; ++log) {
        blocks << RegisterBlock{kHeader[log], logs[log].Header()};
        blocks << RegisterBlock{uint16_t(kHeader[log] + 0x02), logs[log].map};
        blocks << RegisterBlock{uint16_t(kHeader[log] + 0xB2), logs[log].state};
    }
    return blocks;
}

std::unique_ptr<F> Decoded(const RegisterBlocks& blocks)
{
    auto form = std::make_unique<F>(nullptr, 2);
    for (const RegisterBlock& block : blocks) {
        form->BeforeDecoding(block.start, block.words);
        form->DecodeRegisters(block.start, block.words);
    }
    return form;
}

// What must hold of a window that decoded the blocks of the logs (the header of `missing`, if
// any, never came): each list, count, byte count and bar as the meter holds them.
QStringList Faults(const F& form, const F& fresh, const HeldLog (&logs)[3], int missing)
{
    QStringList faults;
    const DornixVISettings& s = form.Settings;
    int end = 0;
    for (int log = 0; log < 3; ++log) {
        const HeldLog& held = logs[log];
        const auto fault = [&](const QString& what) { faults << QStringLiteral("Data Log %1: %2").arg(log + 1).arg(what); };
        end += held.sectors;
        const bool barKnown = missing < 0 || log < missing;
        const int bar = s.Choice(LogKey(log, "TrackBar"));
        if (bar != (barKnown ? end : fresh.Settings.Choice(LogKey(log, "TrackBar"))))
            fault(QStringLiteral("bar %1").arg(bar));
        if (log == missing) {
            if (!form.DataLogRegisterLists[log].isEmpty() || !s.Text(LogKey(log, "DataLogSet")).isEmpty())
                fault(QStringLiteral("a list before its header came: ") + s.Text(LogKey(log, "DataLogSet")));
            if (s.Words.Has(LogKey(log, "DataLogSet")))
                fault(QStringLiteral("the map's words go back without the header's count"));
            if (!s.Text(LogKey(log, "BytesUsed")).isEmpty())
                fault(QStringLiteral("bytes used without the header: ") + s.Text(LogKey(log, "BytesUsed")));
            continue;
        }
        const QStringList entries = held.Entries();
        if (form.DataLogRegisterLists[log] != entries)
            fault(QStringLiteral("list ") + form.DataLogRegisterLists[log].join(u'|'));
        if (s.Text(LogKey(log, "DataLogSet")) != (entries.isEmpty() ? QString() : entries.join(u';') + u';'))
            fault(QStringLiteral("DataLogSet ") + s.Text(LogKey(log, "DataLogSet")));
        if (s.Text(LogKey(log, "Registers")) != QString::number(held.registers))
            fault(QStringLiteral("registers ") + s.Text(LogKey(log, "Registers")));
        if (s.Text(LogKey(log, "Sectors")) != QString::number(held.sectors))
            fault(QStringLiteral("sectors ") + s.Text(LogKey(log, "Sectors")));
        if (s.Text(LogKey(log, "BytesUsed")) != QString::number(2 * held.registers)
            || s.Text(LogKey(log, "BytesRemaining")) != QString::number(228 - 2 * held.registers))
            fault(QStringLiteral("bytes ") + s.Text(LogKey(log, "BytesUsed")) + u'/' + s.Text(LogKey(log, "BytesRemaining")));
        // Untouched, the list goes back as the meter's words, with the count it was cut by.
        if (s.Words.Words(LogKey(log, "DataLogSet")) != held.map
            || s.Words.Context(LogKey(log, "DataLogSet")) != QVariantList{held.registers})
            fault(QStringLiteral("the map's words and count as recorded"));
    }
    return faults;
}

class DornixVIDataLogOrder : public ::testing::TestWithParam<unsigned> {
protected:
    PinnedLocale locale;
};

TEST_P(DornixVIDataLogOrder, ListsCountsAndBarsAreTheMetersWhateverOrderTheBlocksCameIn)
{
    std::mt19937 random(GetParam());
    const QList<int> catalogue = CatalogueRegisters();
    ASSERT_GT(catalogue.size(), 40);
    const auto fresh = std::make_unique<F>(nullptr, 2);
    for (int round = 0; round < 6; ++round) {
        const HeldLog logs[3] = {MakeLog(random, catalogue), MakeLog(random, catalogue), MakeLog(random, catalogue)};
        // -1: every block comes; else that log's header is given up.
        for (int missing = -1; missing < 3; ++missing) {
            RegisterBlocks blocks = BlocksOf(logs);
            if (missing >= 0)
                blocks.removeAt(3 * missing);
            const std::unique_ptr<F> natural = Decoded(blocks);
            for (const QString& fault : Faults(*natural, *fresh, logs, missing))
                ADD_FAILURE() << "natural order, header missing " << missing << ": " << fault.toStdString();
            for (const RegisterBlocks& order : OtherOrders(blocks, random, 8)) {
                SCOPED_TRACE(QStringLiteral("seed %1 round %2, header missing %3, order %4")
                                 .arg(GetParam())
                                 .arg(round)
                                 .arg(missing)
                                 .arg(OrderText(order))
                                 .toStdString());
                const std::unique_ptr<F> form = Decoded(order);
                const QStringList faults = Faults(*form, *fresh, logs, missing);
                EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
                // The whole model and what goes back word for word as the natural order's.
                EXPECT_TRUE(form->Settings == natural->Settings);
                EXPECT_TRUE(form->Settings.Words.SameRecords(natural->Settings.Words));
                EXPECT_EQ(form->DataLogRegisterLists, natural->DataLogRegisterLists);
                if (HasFailure())
                    return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DornixVIDataLogOrder, ::testing::Values(1031u, 2203u, 48611u));

}  // namespace
