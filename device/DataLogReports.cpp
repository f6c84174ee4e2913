#include "device/DataLogReports.h"

#include <algorithm>

void DataLogReports::Header(int log, const QList<uint16_t>& words) { m_logs.at(size_t(log)).header = words; }

void DataLogReports::Map(int log, const QList<uint16_t>& words) { m_logs.at(size_t(log)).map = words; }

std::optional<int> DataLogReports::Registers(int log) const
{
    const std::optional<QList<uint16_t>>& header = m_logs.at(size_t(log)).header;
    if (!header || header->isEmpty())
        return std::nullopt;
    return header->first() >> 8;
}

std::optional<int> DataLogReports::Sectors(int log) const
{
    const std::optional<QList<uint16_t>>& header = m_logs.at(size_t(log)).header;
    if (!header || header->isEmpty())
        return std::nullopt;
    return header->first() & 0xFF;
}

std::optional<QList<uint16_t>> DataLogReports::Listed(int log) const
{
    const std::optional<int> registers = Registers(log);
    const std::optional<QList<uint16_t>>& map = MapWords(log);
    if (!registers || !map)
        return std::nullopt;
    return map->mid(0, std::clamp<qsizetype>(*registers, 0, map->size()));
}

std::optional<int> DataLogReports::SectorEnd(int log) const
{
    int end = 0;
    for (int k = 0; k <= log; ++k) {
        const std::optional<int> sectors = Sectors(k);
        if (!sectors)
            return std::nullopt;
        end += *sectors;
    }
    return end;
}

bool DataLogReports::ListDue(int log, bool mapCame)
{
    Log& reports = m_logs.at(size_t(log));
    if (!reports.map)
        return false;
    const std::optional<int> registers = Registers(log);
    if (!mapCame && reports.shown && reports.shownWith == registers)
        return false;
    reports.shown = true;
    reports.shownWith = registers;
    return true;
}

std::optional<int> DataLogReports::SectorEndDue(int log, int came)
{
    const std::optional<int> end = SectorEnd(log);
    Log& reports = m_logs.at(size_t(log));
    if (!end || log < came || (log > came && reports.endShown == end))
        return std::nullopt;
    reports.endShown = end;
    return end;
}
