#pragma once

#include "series/dornix_n/DornixTNSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The Dornix-TN's time-of-use schedule (parameters, seasons, 14 daily schedules, 30 holidays,
// daylight saving) and its ten-year holiday plan (holiday years, ten year tables, the holiday-
// code table) as blocks of the settings model. Each block is one row: its address in the map
// below firmware "3.01" and in the map from "3.01", the registers written and read, how its
// fields become request data and how a read reply fills them. The decoder, the writers and the
// tests walk the same rows.
struct DornixTNSettingsBlock {
    QString name;
    uint16_t oldStart;  // below firmware "3.01"
    uint16_t newStart;  // from "3.01"
    int written;        // registers of the write
    int read;           // registers of the read; a longer read takes the next block's first word along
    uint8_t function;   // of the write: 0x10, or the private 0x6A of the holiday-code table
    // The request data of the write (",HH,LL" per register); throws ConversionError.
    std::function<QString(const TDornixTNSettings&)> data;
    // Fills the model from a reply of exactly `read` registers.
    std::function<void(TDornixTNSettings&, const QList<uint16_t>&)> decode;

    uint16_t start(bool from301) const { return from301 ? newStart : oldStart; }
};

// Parameters, seasons, daily schedules 1-14, holidays 1-15 and 16-30, daylight saving: the
// order of the writes and of their read-backs.
const QList<DornixTNSettingsBlock>& DornixTNTOUScheduleBlocks();
// Holiday years, year tables 0-9, holiday-code dates and codes, holiday-code schedules.
const QList<DornixTNSettingsBlock>& DornixTNHolidayBlocks();

// Decodes a reply into the model when its start address is one of the blocks' (either map) and
// its count the block's read count. True when the start address is one of the blocks'.
bool DecodeDornixTNSettingsBlock(const QList<DornixTNSettingsBlock>& blocks, TDornixTNSettings& settings,
                                 uint16_t start, const QList<uint16_t>& words);

// The writes of the blocks, then their read-backs, in table order. Every value is converted
// before the first text is made, so a setting that holds no number throws ConversionError and
// gives nothing.
QStringList DornixTNBlockRequests(const QList<DornixTNSettingsBlock>& blocks, const TDornixTNSettings& settings,
                                  bool from301);

// The holiday plan spans at most ten years: 0 <= end year - start year <= 9. A year that holds
// no number throws ConversionError.
bool DornixTNHolidayYearsInRange(const TDornixTNSettings& settings);
inline const QString DornixTNHolidayScopeMessage = QStringLiteral("The scope of Holiday-setting is more than 10!");
// The message that refuses the holiday-code definitions of the model; empty when they may go.
QString DornixTNHolidayDefinitionsRefusal(const TDornixTNSettings& settings);

// Building blocks of the rows. A word field is one register of one model field:
// - Text: decimal text, written as its word (a text that is no whole number 0..65535 refused);
// - Integer: a list's item written as its number (none chosen, or a number past the register,
//   refused), read unchanged;
// - Flag: written 1 or 0, read set when not 0; FlagIfOne: read set only when exactly 1;
// - IndexFrom1: a list position written + 1 and read - 1 (months, weeks of the month).
enum class DornixTNWordCoding { Text, Integer, Flag, FlagIfOne, IndexFrom1 };
struct DornixTNWordField {
    QString key;
    DornixTNWordCoding coding;
};
QString DornixTNWordFieldsData(const TDornixTNSettings& settings, const QList<DornixTNWordField>& fields);
void DecodeDornixTNWordFields(TDornixTNSettings& settings, const QList<DornixTNWordField>& fields,
                              const QList<uint16_t>& words, int first = 0);
// Entry texts ("MM-DD ID", "HH:MM ID") as three registers each; scheduleForm reads them back
// as "HH:MM ID" rather than "MM-DD ID".
QString DornixTNEntriesData(const TDornixTNSettings& settings, const QStringList& keys);
void DecodeDornixTNEntries(TDornixTNSettings& settings, const QStringList& keys, const QList<uint16_t>& words,
                           bool scheduleForm);
// pattern with %1 = first..last.
QStringList DornixTNKeys(const QString& pattern, int first, int last);

// Request texts: "01,03" + start + count, and function + start + registers + byte count + data.
QString DornixTNReadRequest(uint16_t start, int count);
QString DornixTNWriteRequest(uint8_t function, uint16_t start, int registers, const QString& data);
