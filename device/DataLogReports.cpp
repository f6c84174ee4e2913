/*
 * Works out the layout of each data log from the header and map words the meter's record holds,
 * and answers with an empty optional while a block it needs is unknown. The count, sector and list
 * queries build on one another and store nothing. Two queries that decide on redisplay also note
 * what was shown, so asking them changes their next answer. Before a layout write, blank fields
 * are matched to reported blocks, which may start a read and put the write off. After the write
 * those blocks are forgotten.
 */
#include "device/DataLogReports.h"

#include "device/frmDeviceLogic.h"
#include "foundation/glbMain.h"

#include <algorithm>

std::optional<QList<uint16_t>> DataLogReports::Header(const TFormDeviceLogic& meter, int log) const
{
    return meter.KnownWords(HeaderBlock(log), 2);
}

std::optional<int> DataLogReports::Registers(const TFormDeviceLogic& meter, int log) const
{
    const std::optional<QList<uint16_t>> header = Header(meter, log);
    if (!header)
        return std::nullopt;
    // The word is unsigned, so the shift leaves 0 to 255: a first word of 0x0510 gives 5 registers
    // here and 16 in Sectors.
    return header->first() >> 8;
}

std::optional<int> DataLogReports::Sectors(const TFormDeviceLogic& meter, int log) const
{
    const std::optional<QList<uint16_t>> header = Header(meter, log);
    if (!header)
        return std::nullopt;
    return header->first() & 0xFF;
}

std::optional<QList<uint16_t>> DataLogReports::MapWordsOf(const TFormDeviceLogic& meter, int log) const
{
    return meter.KnownWords(MapBlock(log), MapWords);
}

std::optional<QList<uint16_t>> DataLogReports::Listed(const TFormDeviceLogic& meter, int log) const
{
    const std::optional<int> registers = Registers(meter, log);
    // An unknown count does not equal 0, so it passes on to the check below; only a reported count
    // of none is answered without the map.
    if (registers == 0)
        return QList<uint16_t>();
    const std::optional<QList<uint16_t>> map = MapWordsOf(meter, log);
    if (!registers || !map)
        return std::nullopt;
    // The count byte can exceed the map: 200 registers reported against 117 map words lists 117.
    return map->mid(0, std::clamp<qsizetype>(*registers, 0, map->size()));
}

std::optional<int> DataLogReports::SectorEnd(const TFormDeviceLogic& meter, int log) const
{
    int end = 0;
    // With 4, 8 and 16 sectors, log 1 ends at 12 and log 2 at 28; one unknown header leaves the
    // end unknown for its own log and those after it.
    for (int k = 0; k <= log; ++k) {
        const std::optional<int> sectors = Sectors(meter, k);
        if (!sectors)
            return std::nullopt;
        end += *sectors;
    }
    return end;
}

bool DataLogReports::ListDue(const TFormDeviceLogic& meter, int log, bool mapCame)
{
    Shown& shown = m_shown.at(size_t(log));
    const std::optional<int> registers = Registers(meter, log);
    // Two empty optionals compare equal. A map that comes before its header is noted with no
    // count, so the header's later count differs and makes the list due again.
    if (!mapCame && (!Listed(meter, log) || (shown.list && shown.with == registers)))
        return false;
    shown.list = true;
    shown.with = registers;
    return true;
}

std::optional<int> DataLogReports::SectorEndDue(const TFormDeviceLogic& meter, int log, int came)
{
    const std::optional<int> end = SectorEnd(meter, log);
    Shown& shown = m_shown.at(size_t(log));
    // A header has no part in the end of an earlier log, so those are skipped. For the log that
    // came, an unchanged end is still returned.
    if (!end || log < came || (log > came && shown.end == end))
        return std::nullopt;
    shown.end = end;
    return end;
}

void DataLogReports::DeclareReadBy(TFormDeviceLogic& meter) const
{
    for (const uint16_t header : m_headers)
        meter.FormatChangingBlocks << TFormDeviceLogic::ReadBlock::OfSettings(header, 2);
}

void DataLogReports::Written(TFormDeviceLogic& meter, int log)
{
    // What was shown stays noted; the map's return makes the list due again even under the same
    // count.
    meter.ForgetReportedWords(HeaderBlock(log), 2);
    meter.ForgetReportedWords(MapBlock(log), MapWords);
}

bool DataLogReports::LayoutKnownFor(TFormDeviceLogic& meter, int log, const QString& command,
                                    const QString& registersText, const QString& listText) const
{
    // A block refused as lacking is known by its default; one the meter has not reported is read.
    const auto known = [&](uint16_t first, int count, const QString& what) {
        // The record is asked first, so ReportedWordsFor is reached only for a block without known
        // words.
        return meter.KnownWords(first, count).has_value() || meter.ReportedWordsFor(command, first, count, what).has_value();
    };
    const QString count = registersText.trimmed();
    if (count.isEmpty() && !known(HeaderBlock(log), 2, QStringLiteral("data log %1 header").arg(log + 1)))
        return false;
    if (!listText.trimmed().isEmpty())
        return true;
    // A list left blank is the map's under the meter's own count only, and a count of none lists
    // nothing whatever the map holds; under a count of the user's the list is the user's.
    const std::optional<int> reported = Registers(meter, log);
    const bool metersCount = count.isEmpty() || (reported && count == QString::number(*reported));
    // The order matters: the count is dereferenced only once it is known to be there, and the map
    // is asked for last, when nothing else settles the answer.
    return !metersCount || !reported || *reported == 0
           || known(MapBlock(log), MapWords, QStringLiteral("data log %1 list").arg(log + 1));
}

int DataLogReports::RegistersFor(const TFormDeviceLogic& meter, int log, const QString& registersText,
                                 const std::function<int()>& registers) const
{
    // An unknown header and a reported count of none both give 0 below, so LayoutKnownFor must
    // have agreed beforehand.
    if (!registersText.trimmed().isEmpty())
        return registers();
    return Registers(meter, log).value_or(0);
}

std::optional<QString> DataLogReports::SectorsAndIntervalFor(TFormDeviceLogic& meter, int log, const QString& command,
                                                             const QString& sectorsText,
                                                             const std::function<WireByte()>& sectors,
                                                             const QString& intervalText,
                                                             const std::function<WireWord()>& interval) const
{
    // What was entered is encoded first: a text that is no number is refused before anything waits.
    const bool sectorsBlank = sectorsText.trimmed().isEmpty();
    const bool intervalBlank = intervalText.trimmed().isEmpty();
    const std::optional<WireByte> sectorsEntered = sectorsBlank ? std::nullopt : std::optional(sectors());
    const std::optional<WireWord> intervalEntered = intervalBlank ? std::nullopt : std::optional(interval());
    std::optional<QList<uint16_t>> held;
    // One blank field is enough to need the header; with both entered, held stays empty and is not
    // touched below.
    if (sectorsBlank || intervalBlank) {
        held = meter.ReportedWordsFor(command, HeaderBlock(log), 2, QStringLiteral("data log %1 header").arg(log + 1));
        if (!held)
            return std::nullopt;
    }
    // With a header of 0x0510 and 15, blank sectors and an entered interval of 30 give the byte
    // 0x10, then the word 30; the mask keeps the register count out.
    return ByteToQueryByte(sectorsEntered ? *sectorsEntered : WireByte::Bits(quint8(held->at(0) & 0xFF)))
           + WordToQueryBytes(intervalEntered ? *intervalEntered : WireWord::Bits(quint16(held->at(1))));
}
