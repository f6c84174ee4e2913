#pragma once

#include <QList>

#include <array>
#include <cstdint>
#include <optional>

// What a meter reported of its three on-board data logs' headers and register maps (Dornix VI,
// Selvar 680): a header's first word holds the registers of a record in its high byte and the
// log's memory sectors in its low byte; a map lists the registers, one a word, of which the
// header's count are the log's. A log's list is made from its own header and map, and its sector
// end from the headers of the logs up to it, whichever reply came first or last: each reply is
// kept here, so what it makes is made again when a block it is made from comes. Held in the
// series' meter reports, so it goes with the meter at every moment another may answer.
class DataLogReports {
public:
    static constexpr int Logs = 3;

    // A header or map of log 0..2 as the meter reported it.
    void Header(int log, const QList<uint16_t>& words);
    void Map(int log, const QList<uint16_t>& words);

    // The registers of a record and the sectors of log as its header reported them; none before it came.
    std::optional<int> Registers(int log) const;
    std::optional<int> Sectors(int log) const;
    // The map's words as reported; none before it came.
    const std::optional<QList<uint16_t>>& MapWords(int log) const { return m_logs.at(size_t(log)).map; }
    // The registers the log records: the map's first words up to its header's count (at most the
    // map's size); none until both came.
    std::optional<QList<uint16_t>> Listed(int log) const;
    // Where the log's sectors end, counted from the start of memory: the sectors of the headers of
    // every log up to it; none until each of them came.
    std::optional<int> SectorEnd(int log) const;

    // Whether the list of log is to be shown again now that its map (mapCame) or its header came:
    // at every map, and at a header once a map came whose list was shown without this count
    // (blank before its header, or cut by another). The count the list is shown with is noted.
    bool ListDue(int log, bool mapCame);
    // The sector end of log to show now that the header of log `came` came: its own header's always
    // (once every header up to it came), a later log's when the end moved or was never shown.
    // None when there is nothing to show. The end shown is noted.
    std::optional<int> SectorEndDue(int log, int came);

    bool operator==(const DataLogReports&) const = default;

private:
    struct Log {
        std::optional<QList<uint16_t>> header;
        std::optional<QList<uint16_t>> map;
        // Whether the list was shown, and the count it was last shown with (none: blank, its
        // header not come).
        bool shown = false;
        std::optional<int> shownWith;
        std::optional<int> endShown;
        bool operator==(const Log&) const = default;
    };
    std::array<Log, Logs> m_logs{};
};
