#pragma once

#include "foundation/WireWord.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TFormDeviceLogic;

// What a meter reported of its three on-board data logs' headers and register maps (Dornix VI,
// Selvar 680), read from the meter's record in the kit (TFormDeviceLogic::KnownWords): a header's
// first word holds the registers of a record in its high byte and the log's memory sectors in its
// low byte; a map lists the registers, one a word, of which the header's count are the log's. A
// log's list is made from its own header and map, and its sector end from the headers of the logs
// up to it, whichever reply came first or last, and made again when a block it is made from comes.
// Nothing of the blocks is kept here: a block forgotten in the record (a write of the log's layout,
// Written) is not known, and neither is what is made from it, until the meter reports it again.
// Kept here is only what was shown of them; held in the series' meter reports, so it goes with the
// meter at every moment another may answer.
class DataLogReports {
public:
    static constexpr int Logs = 3;
    // The words of a log's register map, which follows its two-word header.
    static constexpr int MapWords = 117;

    // headers: the first register of each log's header.
    explicit DataLogReports(const std::array<uint16_t, Logs>& headers) : m_headers(headers) {}

    uint16_t HeaderBlock(int log) const { return m_headers.at(size_t(log)); }
    uint16_t MapBlock(int log) const { return uint16_t(HeaderBlock(log) + 2); }
    // The headers are blocks the logs' settings are read by (their counts cut the lists): they join
    // the meter's list of such blocks (TFormDeviceLogic::FormatChangingBlocks).
    void DeclareReadBy(TFormDeviceLogic& meter) const;

    // The header of log as the meter reported it (the default of one refused as lacking); none
    // before it came.
    std::optional<QList<uint16_t>> Header(const TFormDeviceLogic& meter, int log) const;
    // The registers of a record and the sectors of log as its header reported them; none before it came.
    std::optional<int> Registers(const TFormDeviceLogic& meter, int log) const;
    std::optional<int> Sectors(const TFormDeviceLogic& meter, int log) const;
    // The map's words as reported; none before it came.
    std::optional<QList<uint16_t>> MapWordsOf(const TFormDeviceLogic& meter, int log) const;
    // The registers the log records: the map's first words up to its header's count (at most the
    // map's size), none at a count of none whatever the map; none until what it needs came.
    std::optional<QList<uint16_t>> Listed(const TFormDeviceLogic& meter, int log) const;
    // Where the log's sectors end, counted from the start of memory: the sectors of the headers of
    // every log up to it; none until each of them came.
    std::optional<int> SectorEnd(const TFormDeviceLogic& meter, int log) const;

    // Whether the list of log is to be shown again now that its map (mapCame) or its header came:
    // at every map, and at a header once the list can be made (a map came, or the count is none)
    // and was shown without this count (blank before its header, or cut by another). The count the
    // list is shown with is noted.
    bool ListDue(const TFormDeviceLogic& meter, int log, bool mapCame);
    // The sector end of log to show now that the header of log `came` came: its own header's always
    // (once every header up to it came), a later log's when the end moved or was never shown.
    // None when there is nothing to show. The end shown is noted.
    std::optional<int> SectorEndDue(const TFormDeviceLogic& meter, int log, int came);

    // Whether a write of log's layout can be made from what the page holds: a count of registers
    // left blank (as a page shows it and a file files it while the header has not come) is the
    // header's, and a list left blank under the meter's own count, not none, is the map's. What of
    // them the meter has not reported is read first and the write waits for it, said under command
    // (TFormDeviceLogic::ReportedWordsFor): false then. No default stands in for either.
    bool LayoutKnownFor(TFormDeviceLogic& meter, int log, const QString& command, const QString& registersText,
                        const QString& listText) const;
    // The registers of a record as a write of log's layout sends them: as entered (its text,
    // encoded by the series, which refuses what is no number); left blank, as the meter's header
    // holds them (once LayoutKnownFor said so).
    int RegistersFor(const TFormDeviceLogic& meter, int log, const QString& registersText,
                     const std::function<int()>& registers) const;

    // The sector count and interval of log's header as a write of its layout sends them (the
    // bytes after the record's register count): each as entered (its text, encoded by the
    // series, which refuses what is no number); one left blank, as a page shows it and a file
    // files it while the header has not come, as the meter's header holds it. That header is read
    // first when the meter has not reported it, and the write waits for it, said under command
    // (TFormDeviceLogic::ReportedWordsFor): none then. No default stands in for it.
    std::optional<QString> SectorsAndIntervalFor(TFormDeviceLogic& meter, int log, const QString& command,
                                                 const QString& sectorsText, const std::function<WireByte()>& sectors,
                                                 const QString& intervalText,
                                                 const std::function<WireWord()>& interval) const;

    // A write of log's header and map was queued: the meter lays the log out anew, so its header
    // and map, and what they make, are not known until it reports them again (the read-back).
    void Written(TFormDeviceLogic& meter, int log);

    bool operator==(const DataLogReports&) const = default;

private:
    struct Shown {
        // Whether the list was shown, and the count it was last shown with (none: blank, its
        // header not come).
        bool list = false;
        std::optional<int> with;
        std::optional<int> end;
        bool operator==(const Shown&) const = default;
    };
    std::array<uint16_t, Logs> m_headers;
    std::array<Shown, Logs> m_shown{};
};
