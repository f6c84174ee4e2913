// The three data logs' headers, register lists and schedules decode to the same lists, counts,
// bytes and sector ends whatever order their replies come in: a list goes to its own log, cut by
// its own header's count when that comes, and each sector end sums the sectors of the headers up
// to it. A header that never comes (given up after its tries) leaves its log's list blank and the
// sector ends that need it where they were; the other logs are as the meter holds them.

#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/BlockOrders.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <algorithm>
#include <memory>
#include <random>

#include <gtest/gtest.h>

namespace {

using F = TFormSelvar680Form;
using Words = QList<uint16_t>;
using RegisterBlocks = QList<RegisterBlock>;

constexpr uint16_t kHeader[3] = {0x1300, 0x13C0, 0x1480};

// A log as a meter may hold it: the catalogue's registers it records (a two-register value with
// its second register), the words left past them in the list, its sectors, interval and schedule.
struct HeldLog {
    QStringList entries;  // the entries the window shows of them
    int registers = 0;
    int sectors = 0;
    int interval = 0;
    Words list;
    Words schedule;
    Words Header() const { return {uint16_t(registers << 8 | sectors), uint16_t(interval)}; }
};

struct CatalogueItem {
    int address;
    int size;
    QString entry;
};

// The incoming supply's and users' registers the model's catalogue names, each once.
QList<CatalogueItem> Catalogue(const F& form)
{
    QList<CatalogueItem> items;
    for (int address = 0x2000; address < 0x3100;) {
        const QString label = form.DataLogRegisterLabel(uint16_t(address));
        if (label.isEmpty()) {
            ++address;
            continue;
        }
        const int size = form.DataLogRegisterSize(uint16_t(address));
        items << CatalogueItem{address, size, QStringLiteral("%1: ").arg(address, 4, 16, QLatin1Char('0')).toUpper() + label};
        address += size;
    }
    return items;
}

HeldLog MakeLog(std::mt19937& random, QList<CatalogueItem> pool)
{
    HeldLog log;
    std::shuffle(pool.begin(), pool.end(), random);
    const int wanted = std::uniform_int_distribution<int>(0, 30)(random);
    for (int i = 0; i < pool.size() && i < wanted; ++i) {
        if (log.registers + pool[i].size > 114)
            break;
        log.entries << pool[i].entry;
        for (int k = 0; k < pool[i].size; ++k)
            log.list << uint16_t(pool[i].address + k);
        log.registers += pool[i].size;
    }
    std::uniform_int_distribution<int> word(0, 0xFFFF);
    const bool leftovers = random() % 2;
    while (log.list.size() < 117)
        log.list << (leftovers ? uint16_t(word(random)) : uint16_t(0));
    log.sectors = std::uniform_int_distribution<int>(1, 30)(random);
    log.interval = std::uniform_int_distribution<int>(1, 1440)(random);
    // Mode 1, 2024-03-05 15:08:30 .. 2024-12-31 23:59:59.
    log.schedule = {1, 0x1803, 0x050F, 0x081E, 0x180C, 0x1F17, 0x3B3B, 0};
    return log;
}

class Selvar680DataLogOrder : public ::testing::TestWithParam<unsigned> {
protected:
    std::unique_ptr<F> Make()
    {
        auto form = std::make_unique<F>(nullptr, 1, SvRecordingFrameClass());
        form->FormCreate();
        return form;
    }
    std::unique_ptr<F> Decoded(const RegisterBlocks& blocks)
    {
        std::unique_ptr<F> form = Make();
        for (const RegisterBlock& block : blocks)
            form->F03Response(block.start, block.words);
        return form;
    }

    SvShell shell;
    ScriptedPrompt prompt;
    PinnedLocale locale;
};

// What must hold of a window that decoded the blocks (the header of `missing`, if any, never
// came): each list, count, byte count and sector end as the meter holds them.
QStringList Faults(const F& form, const F& fresh, const HeldLog (&logs)[3], int missing)
{
    QStringList faults;
    int end = 0;
    for (int log = 0; log < 3; ++log) {
        const HeldLog& held = logs[log];
        const TDataLogSettings& s = form.DataLogSettings[log];
        const auto fault = [&](const QString& what) { faults << QStringLiteral("Data Log %1: %2").arg(log + 1).arg(what); };
        end += held.sectors;
        const bool endKnown = missing < 0 || log < missing;
        if (s.SectorEnd != (endKnown ? end : fresh.DataLogSettings[log].SectorEnd))
            fault(QStringLiteral("sector end %1").arg(s.SectorEnd));
        if (log == missing) {
            if (!form.DataLogRegisterLists[log].isEmpty() || !s.RegisterListText.isEmpty())
                fault(QStringLiteral("a list before its header came: ") + s.RegisterListText);
            if (s.Record.Has(QStringLiteral("DataLogSet")))
                fault(QStringLiteral("the list's words go back without the header's count"));
            if (!s.BytesUsed.isEmpty())
                fault(QStringLiteral("bytes used without the header: ") + s.BytesUsed);
            continue;
        }
        const QStringList& entries = held.entries;
        if (form.DataLogRegisterLists[log] != entries)
            fault(QStringLiteral("list ") + form.DataLogRegisterLists[log].join(u'|'));
        if (s.RegisterListText != (entries.isEmpty() ? QString() : entries.join(u';') + u';'))
            fault(QStringLiteral("list text ") + s.RegisterListText);
        if (s.Registers != QString::number(held.registers) || s.Sectors != QString::number(held.sectors))
            fault(QStringLiteral("registers %1, sectors %2").arg(s.Registers, s.Sectors));
        if (s.BytesUsed != QString::number(2 * held.registers) || s.BytesRemaining != QString::number(228 - 2 * held.registers))
            fault(QStringLiteral("bytes %1/%2").arg(s.BytesUsed, s.BytesRemaining));
        if (s.Record.Words(QStringLiteral("DataLogSet")) != held.list
            || s.Record.Context(QStringLiteral("DataLogSet")) != QVariantList{QString::number(held.registers)})
            fault(QStringLiteral("the list's words and count as recorded"));
    }
    return faults;
}

// Two windows' logs alike: every field, and what goes back word for word.
QStringList Unlike(const F& form, const F& natural)
{
    QStringList unlike;
    for (int log = 0; log < 3; ++log) {
        const TDataLogSettings& a = form.DataLogSettings[log];
        const TDataLogSettings& b = natural.DataLogSettings[log];
        const DataLogSettingsValues& av = a;
        const DataLogSettingsValues& bv = b;
        const bool same = av.Registers == bv.Registers && av.Sectors == bv.Sectors && av.Interval == bv.Interval
            && av.BytesUsed == bv.BytesUsed && av.BytesRemaining == bv.BytesRemaining && av.LoggingMode == bv.LoggingMode
            && av.StartDate == bv.StartDate && av.StartTime == bv.StartTime && av.EndDate == bv.EndDate
            && av.EndTime == bv.EndTime && av.ScheduledMode == bv.ScheduledMode && av.ScheduledHour == bv.ScheduledHour
            && av.ScheduledMinute == bv.ScheduledMinute && a.SectorEnd == b.SectorEnd
            && a.RegisterListText == b.RegisterListText && a.Record.SameRecords(b.Record)
            && form.DataLogRegisterLists[log] == natural.DataLogRegisterLists[log];
        if (!same)
            unlike << QStringLiteral("Data Log %1 unlike the natural order's").arg(log + 1);
    }
    return unlike;
}

TEST_P(Selvar680DataLogOrder, ListsCountsAndSectorEndsAreTheMetersWhateverOrderTheBlocksCameIn)
{
    std::mt19937 random(GetParam());
    const std::unique_ptr<F> fresh = Make();
    const QList<CatalogueItem> catalogue = Catalogue(*fresh);
    ASSERT_GT(catalogue.size(), 40);
    for (int round = 0; round < 4; ++round) {
        const HeldLog logs[3] = {MakeLog(random, catalogue), MakeLog(random, catalogue), MakeLog(random, catalogue)};
        for (int missing = -1; missing < 3; ++missing) {
            RegisterBlocks blocks;
            for (int log = 0; log < 3; ++log) {
                if (log != missing)
                    blocks << RegisterBlock{kHeader[log], logs[log].Header()};
                blocks << RegisterBlock{uint16_t(kHeader[log] + 2), logs[log].list};
                blocks << RegisterBlock{uint16_t(kHeader[log] + 0xB2), logs[log].schedule};
            }
            const std::unique_ptr<F> natural = Decoded(blocks);
            for (const QString& fault : Faults(*natural, *fresh, logs, missing))
                ADD_FAILURE() << "natural order, header missing " << missing << ": " << fault.toStdString();
            for (const RegisterBlocks& order : OtherOrders(blocks, random, 6)) {
                SCOPED_TRACE(QStringLiteral("seed %1 round %2, header missing %3, order %4")
                                 .arg(GetParam())
                                 .arg(round)
                                 .arg(missing)
                                 .arg(OrderText(order))
                                 .toStdString());
                const std::unique_ptr<F> form = Decoded(order);
                const QStringList faults = Faults(*form, *fresh, logs, missing) + Unlike(*form, *natural);
                EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
                if (HasFailure())
                    return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Selvar680DataLogOrder, ::testing::Values(1031u, 2203u, 48611u));

}  // namespace
