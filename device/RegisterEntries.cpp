#include "device/RegisterEntries.h"

#include <algorithm>

QString RegisterListEntry(uint16_t address, const QString& name)
{
    return QStringLiteral("%1: ").arg(address, 4, 16, QLatin1Char('0')).toUpper() + name;
}

std::optional<uint16_t> RegisterOfEntry(const QString& entry)
{
    bool ok = false;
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
    if (IsUnnamedEntry(entry))
        return 1;
    const std::optional<uint16_t> address = RegisterOfEntry(entry);
    return address ? size(*address) : 1;
}

QStringList RegisterListEntries(const QList<uint16_t>& registers, const RegisterNameOf& name,
                                const RegisterSizeOf& size)
{
    QStringList entries;
    for (qsizetype i = 0; i < registers.size();) {
        const uint16_t address = registers[i];
        const QString known = name(address);
        const int words = known.isEmpty() ? 1 : std::max(size(address), 1);
        bool whole = i + words <= registers.size();
        for (int k = 1; whole && k < words; ++k)
            whole = uint32_t(registers[i + k]) == uint32_t(address) + uint32_t(k);
        if (whole && !known.isEmpty()) {
            entries << RegisterListEntry(address, known);
            i += words;
        } else {
            entries << RegisterListEntry(address, QString());
            ++i;
        }
    }
    return entries;
}
