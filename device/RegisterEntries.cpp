/*
 * Turns registers into list entries and back, and tests whether a meter can take a list. Whether
 * an entry has a name decides how it is treated: one without a name counts as a single register
 * and skips the catalogue test.
 */
#include "device/RegisterEntries.h"

#include "device/DataLogPage.h"

QString RegisterListEntry(uint16_t address, const QString& name)
{
    return QStringLiteral("%1: ").arg(address, 4, 16, QLatin1Char('0')).toUpper() + name;
}

std::optional<uint16_t> RegisterOfEntry(const QString& entry)
{
    bool ok = false;
    // Parsing wider than 16 bits lets the range test refuse "12345: X" instead of cutting it to
    // 2345. Text without a ":" is taken whole.
    const uint value = entry.section(u':', 0, 0).trimmed().toUInt(&ok, 16);
    if (!ok || value > 0xFFFF)
        return std::nullopt;
    return uint16_t(value);
}

bool IsUnnamedEntry(const QString& entry)
{
    const qsizetype colon = entry.indexOf(u':');
    return colon >= 0 && entry.mid(colon + 1).trimmed().isEmpty();
}

int EntryRegisterCount(const QString& entry, const RegisterSizeOf& size)
{
    // Tested before the size is looked up, since a lone word of a two-register value would
    // otherwise count as two.
    if (IsUnnamedEntry(entry))
        return 1;
    const std::optional<uint16_t> address = RegisterOfEntry(entry);
    return address ? size(*address) : 1;
}

QStringList RegisterListEntries(const QList<uint16_t>& registers, const RegisterNameOf& name,
                                const RegisterSizeOf& size)
{
    // The entries are the columns a record of these registers shows: one rule for both.
    QStringList entries;
    for (const DataLogColumn& column : DataLogColumns(registers, name, size))
        entries << RegisterListEntry(column.Register, column.Known ? column.Heading : QString());
    return entries;
}

std::optional<int> FiledListRegisters(const QString& filedCount, int unit, const QStringList& entries,
                                      const std::function<int(const QString&)>& registersOf)
{
    bool ok = false;
    const int filed = filedCount.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    int registers = 0;
    for (const QString& entry : entries)
        registers += registersOf(entry);
    // With a unit of 2, a filed "12" and entries standing for 5 registers, 12 differs from 10 and
    // the result is 5, in registers rather than bytes.
    if (filed == registers * unit)
        return std::nullopt;
    return registers;
}

QStringList UnloggableEntries(const QStringList& entries, const std::function<bool(const QString&)>& logs)
{
    QStringList unloggable;
    for (const QString& entry : entries)
        if (!IsUnnamedEntry(entry) && !logs(entry))
            unloggable << entry;
    return unloggable;
}

QString UnloggableEntriesMessage(const QString& list, const QStringList& unloggable)
{
    // Both texts go in with one arg call, so a "%2" within the list's name is not taken for a
    // place to fill.
    return QStringLiteral("%1 holds entries this meter cannot log; remove them, and try again:\n%2")
        .arg(list, unloggable.join(u'\n'));
}

QString RegisterListRefusal(const QString& list, const QStringList& entries, const RegisterListLimits& limits)
{
    QStringList faults;
    if (const QStringList unloggable = UnloggableEntries(entries, limits.logs); !unloggable.isEmpty())
        faults << UnloggableEntriesMessage(list, unloggable);
    qint64 registers = 0;
    for (const QString& entry : entries)
        registers += limits.registersOf(entry);
    // A list of exactly the most registers passes. Entries already named as unloggable count here
    // too, so both faults can appear together.
    if (registers > limits.mostRegisters)
        faults << QStringLiteral("%1 takes %2 registers, more than the %3 this meter can log; remove entries, and try again.")
                      .arg(list)
                      .arg(registers)
                      .arg(limits.mostRegisters);
    return faults.join(QStringLiteral("\n\n"));
}
