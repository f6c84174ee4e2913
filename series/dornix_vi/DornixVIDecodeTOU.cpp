#include "device/DataLogReports.h"
#include "device/RegisterEntries.h"
#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/DornixVIFormat.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QLocale>

#include <algorithm>
#include <utility>

// The time-of-use, holiday, data-log, waveform and custom-read settings blocks: each fills the
// settings model in the form the TOU, holiday, data-log, waveform and custom-read pages show it.

namespace {

using F = TFormDornixVIForm;
using Words = QList<uint16_t>;
using Fmt = DornixVIFormat;

QString Key(const char* pattern, int a) { return QString::fromLatin1(pattern).arg(a); }
QString Key(const char* pattern, int a, int b) { return QString::fromLatin1(pattern).arg(a).arg(b); }
QString Number(int value) { return QString::number(value); }
int Hi(uint16_t word) { return word >> 8; }
int Lo(uint16_t word) { return word & 0xFF; }

QString SeasonEntry(const Words& w, int first) { return Fmt::FormatSeasonEntry(w[first], w[first + 1], w[first + 2]); }
QString ScheduleEntry(const Words& w, int first)
{
    return Fmt::FormatScheduleEntry(w[first], w[first + 1], w[first + 2]);
}

// Key patterns take the entry number as %1 (1-based).
void SeasonEntries(F& form, const Words& w, int firstWord, const QString& pattern, int firstEntry, int count)
{
    for (int n = 0; n < count; ++n)
        form.Settings.SetText(pattern.arg(firstEntry + n), SeasonEntry(w, firstWord + 3 * n));
}

void DecodeTOUParameters(F& form, const Words& w)
{
    DornixVISettings& s = form.Settings;
    const char* const counts[] = {"YearTimeZoneNo.", "DailyMeterNo.", "DailyNo.", "TariffNo.", "Weekend",
                                  "WeekendNo.", "SpecialDayNo."};
    for (int i = 0; i < 7; ++i) {
        s.SetText(QString::fromLatin1(counts[i]), Number(w[i]));
        s.Decoded(QString::fromLatin1(counts[i]), {w[i]});
    }
    s.SetFlag(QStringLiteral("TOUEnable"), w[7] == 1);
    s.SetFlag(QStringLiteral("ResetInitialization"), w[8] == 1);
    s.SetChoice(QStringLiteral("BalanceType"), w[9]);
    s.Decoded(QStringLiteral("TOUEnable"), {w[7]});
    s.Decoded(QStringLiteral("ResetInitialization"), {w[8]});
    s.Decoded(QStringLiteral("BalanceType"), {w[9]});
    // "DD HH:MM:SS": the page edits the billing time as fixed two-digit fields.
    s.SetText(QStringLiteral("BalanceTime"), Fmt::FormatTwoDigits(w[10]) + u' ' + Fmt::FormatTwoDigits(w[11]) + u':'
                                                 + Fmt::FormatTwoDigits(w[12]) + u':' + Fmt::FormatTwoDigits(w[13]));
    form.TOUFaultText = QStringLiteral("%1").arg(w[14], 4, 16, QLatin1Char('0')).toUpper();
}

void DecodeSeasons(F& form, const Words& w) { SeasonEntries(form, w, 0, QStringLiteral("TimeZone%1"), 1, 12); }

template <int Schedule>
void DecodeDailySchedule(F& form, const Words& w)
{
    for (int j = 1; j <= 14; ++j)
        form.Settings.SetText(Key("DayTime%1_%2", Schedule, j), ScheduleEntry(w, 3 * (j - 1)));
}

void DecodeHolidays1To15(F& form, const Words& w)
{
    SeasonEntries(form, w, 0, QStringLiteral("OfficialHoliday%1"), 1, 15);
}

void DecodeHolidays16To30(F& form, const Words& w)
{
    SeasonEntries(form, w, 0, QStringLiteral("OfficialHoliday%1"), 16, 15);
}

// Daylight saving: month and week-of-month words count from 1, the choice lists from 0.
void DecodeDaylightSaving(F& form, const Words& w)
{
    DornixVISettings& s = form.Settings;
    s.SetFlag(QStringLiteral("DSTEnable"), w[0] != 0);
    s.SetChoice(QStringLiteral("DSTFormat"), w[1]);
    s.Decoded(QStringLiteral("DSTEnable"), {w[0]});
    s.Decoded(QStringLiteral("DSTFormat"), {w[1]});

    s.SetChoice(QStringLiteral("DSTStartMonth1"), w[2] - 1);
    s.SetText(QStringLiteral("DSTStartDay1"), Number(w[3]));
    s.SetText(QStringLiteral("DSTStartHour1"), Number(w[4]));
    s.SetText(QStringLiteral("EditDSTStartMinute1"), Number(w[5]));
    s.SetText(QStringLiteral("DSTStartAjTime1"), Number(w[6]));
    s.SetChoice(QStringLiteral("DSTEndMonth1"), w[7] - 1);
    s.SetText(QStringLiteral("DSTEndDay1"), Number(w[8]));
    s.SetText(QStringLiteral("DSTEndHour1"), Number(w[9]));
    s.SetText(QStringLiteral("DSTEndMinute1"), Number(w[10]));
    s.SetText(QStringLiteral("DSTEndAjTime1"), Number(w[11]));

    int i = 12;
    for (const QString& end : {QStringLiteral("DSTStart"), QStringLiteral("DSTEnd")}) {
        s.SetChoice(end + QStringLiteral("Month2"), w[i] - 1);
        s.SetChoice(end + QStringLiteral("Week2"), w[i + 1]);
        s.SetChoice(end + QStringLiteral("WeekNum2"), w[i + 2] - 1);
        s.SetText(end + QStringLiteral("Hour2"), Number(w[i + 3]));
        s.SetText(end + QStringLiteral("Minute2"), Number(w[i + 4]));
        s.SetText(end + QStringLiteral("AjTime2"), Number(w[i + 5]));
        i += 6;
    }
    // Every DST word is one field's, in register order after the flag.
    const char* const keys[] = {"DSTFormat",      "DSTStartMonth1",  "DSTStartDay1",   "DSTStartHour1",
                                "EditDSTStartMinute1", "DSTStartAjTime1", "DSTEndMonth1", "DSTEndDay1",
                                "DSTEndHour1",    "DSTEndMinute1",   "DSTEndAjTime1",  "DSTStartMonth2",
                                "DSTStartWeek2",  "DSTStartWeekNum2", "DSTStartHour2", "DSTStartMinute2",
                                "DSTStartAjTime2", "DSTEndMonth2",   "DSTEndWeek2",    "DSTEndWeekNum2",
                                "DSTEndHour2",    "DSTEndMinute2",   "DSTEndAjTime2"};
    for (int k = 0; k < 23; ++k)
        s.Decoded(QLatin1String(keys[k]), {w[k + 1]});
}

void DecodeHolidayYears(F& form, const Words& w)
{
    form.Settings.SetFlag(QStringLiteral("HoliSetEnable"), w[0] != 0);
    form.HolidayTablesEnabled = w[0] != 0;
    form.Settings.SetText(QStringLiteral("HolidayStartYear"), Number(w[1]));
    form.Settings.SetText(QStringLiteral("HolidayEndYear"), Number(w[2]));
    form.Settings.Decoded(QStringLiteral("HoliSetEnable"), {w[0]});
    form.Settings.Decoded(QStringLiteral("HolidayStartYear"), {w[1]});
    form.Settings.Decoded(QStringLiteral("HolidayEndYear"), {w[2]});
}

// Ten-year table k: its entries are numbered from table 0, its year and count from 1.
template <int Table>
void DecodeHolidayTable(F& form, const Words& w)
{
    SeasonEntries(form, w, 0, QStringLiteral("Year%1Hiliday").arg(Table) + QStringLiteral("%1"), 1, 30);
    form.Settings.SetText(Key("YearSettings%1", Table + 1), Number(w[90]));
    form.Settings.SetText(Key("HolidayNum%1", Table + 1), Number(w[91]));
    form.Settings.Decoded(Key("YearSettings%1", Table + 1), {w[90]});
    form.Settings.Decoded(Key("HolidayNum%1", Table + 1), {w[91]});
}

void DecodeAlternativeWeekends(F& form, const Words& w)
{
    form.Settings.SetFlag(QStringLiteral("WeekendsAlternative"), w[0] == 1);
    form.Settings.Decoded(QStringLiteral("WeekendsAlternative"), {w[0]});
    for (int zone = 1; zone <= 12; ++zone) {
        const int b = 1 + 8 * (zone - 1);
        form.Settings.SetText(Key("Zone%1WeekSetting", zone), Number(w[b]));
        form.Settings.Decoded(Key("Zone%1WeekSetting", zone), {w[b]});
        form.Settings.SetText(Key("Zone%1WeekSchedule", zone), Fmt::WordsToCommaText(w.mid(b + 1, 7)));
    }
}

void DecodeHolidayDefinitions(F& form, const Words& w)
{
    for (int n = 1; n <= 50; ++n) {
        const int b = 2 * (n - 1);
        form.Settings.SetText(Key("ActualDate%1", n), Fmt::FormatRegisterUSDate(w[b], w[b + 1]));
        form.Settings.SetChoice(Key("HolidayCode%1", n), Lo(w[b + 1]));
    }
}

void DecodeHolidaySchedules(F& form, const Words& w)
{
    for (int n = 1; n <= 50; ++n) {
        form.Settings.SetChoice(Key("Sched%1", n), w[n - 1]);
        form.Settings.Decoded(Key("Sched%1", n), {w[n - 1]});
    }
}

// Data log Log (0, 1, 2 for logs 1-3); its fields are "Log1_..".."Log3_..".
QString LogKey(int log, const char* field) { return QStringLiteral("Log%1_").arg(log + 1) + QLatin1String(field); }

// The list of log as the meter holds it: its map's registers up to its own header's count,
// blank (and going back as nothing the meter sent) while its header has not come.
void ShowDataLogList(F& form, int log, bool mapCame)
{
    DataLogReports& reports = form.Meter.DataLogs;
    if (!reports.ListDue(form, log, mapCame))
        return;
    DornixVISettings& s = form.Settings;
    const QString key = LogKey(log, "DataLogSet");
    QStringList& list = form.DataLogRegisterLists[log];
    const std::optional<QList<uint16_t>> listed = reports.Listed(form, log);
    if (!listed) {
        list.clear();
        s.SetText(key, QString());
        s.Words.Forget(key);
        return;
    }
    // A register no catalogue entry names is an entry of no name, so the list holds every one.
    list = RegisterListEntries(*listed, &DornixVICatalogue::DataLogRegisterName, &DornixVICatalogue::DataLogRegisterSize);
    s.SetText(key, JoinSemicolonList(list));
    // The words past the count go back as the meter held them while the list is unchanged; a list
    // of no registers made without its map goes as the entries make it.
    if (const std::optional<QList<uint16_t>> map = reports.MapWordsOf(form, log))
        s.Decoded(key, *map, {*reports.Registers(form, log)});
    else
        s.Words.Forget(key);
}

// The bytes a record of log takes and leaves, by its header's count: blank before it came.
void ShowDataLogBytes(F& form, int log)
{
    DornixVISettings& s = form.Settings;
    const std::optional<int> registers = form.Meter.DataLogs.Registers(form, log);
    if (!registers) {
        s.SetText(LogKey(log, "BytesUsed"), QString());
        s.SetText(LogKey(log, "BytesRemaining"), QString());
        return;
    }
    const int used = 2 * *registers;
    form.DataLogBytesRemaining[log] = 228 - used;
    s.SetText(LogKey(log, "BytesUsed"), Number(used));
    s.SetText(LogKey(log, "BytesRemaining"), Number(form.DataLogBytesRemaining[log]));
}

// What the header of log `came` makes, as the meter's record holds it (reported, or the default
// of a header refused as lacking): its counts and interval, the track bars of the logs, its list
// and its bytes. Only words the meter sent go back as the header's.
void ShowByHeader(F& form, int came)
{
    DornixVISettings& s = form.Settings;
    DataLogReports& reports = form.Meter.DataLogs;
    if (const std::optional<QList<uint16_t>> header = reports.Header(form, came)) {
        s.SetText(LogKey(came, "Registers"), Number(*reports.Registers(form, came)));
        s.SetText(LogKey(came, "Sectors"), Number(*reports.Sectors(form, came)));
        s.SetText(LogKey(came, "Interval"), Number(header->value(1)));
        if (form.ReportedWords(reports.HeaderBlock(came), 2))
            s.Decoded(LogKey(came, "Interval"), {header->value(1)});
        else
            s.Words.Forget(LogKey(came, "Interval"));
    }
    // The logs share the memory in order: each slider stands at the sectors of the logs up to it.
    for (int log = 0; log < DataLogReports::Logs; ++log)
        if (const std::optional<int> end = reports.SectorEndDue(form, log, came))
            s.SetChoice(LogKey(log, "TrackBar"), *end);
    ShowDataLogList(form, came, false);
    ShowDataLogBytes(form, came);
}

template <int Log>
void DecodeDataLogHeader(F& form, const Words&)
{
    ShowByHeader(form, Log);
}

constexpr const auto& kDataLogHeaders = DornixVIMeterReports::DataLogHeaders;

template <int Log>
void DecodeDataLogRegisterMap(F& form, const Words&)
{
    ShowDataLogList(form, Log, true);
}

template <int Log>
void DecodeDataLogState(F& form, const Words& w)
{
    DornixVISettings& s = form.Settings;
    // Words 1-6 pack two stamps: year - 2000 | month, day | hour, minute | second.
    s.SetDate(LogKey(Log, "StartDate"), Fmt::RegistersToDate(w[1], w[2]));
    s.SetTime(LogKey(Log, "StartTime"), Fmt::RegistersToTime(w[2], w[3]));
    s.SetDate(LogKey(Log, "EndDate"), Fmt::RegistersToDate(w[4], w[5]));
    s.SetTime(LogKey(Log, "EndTime"), Fmt::RegistersToTime(w[5], w[6]));
    ShowDataLogBytes(form, Log);

    // Mode 2 is the page's mode 0 with a scheduled start.
    const bool scheduled = w[0] == 2;
    s.SetChoice(LogKey(Log, "LoggingTimer"), scheduled ? 0 : w[0]);
    s.SetFlag(LogKey(Log, "ScheduledMode"), scheduled);
    s.SetText(LogKey(Log, "ScheduledHour"), Number(Lo(w[2])));
    s.SetText(LogKey(Log, "ScheduledMinute"), Number(Hi(w[3])));
    // The stamps' bytes, a stamp never set or one of no date included, go back as read.
    s.Decoded(LogKey(Log, "LoggingTimer"), {w[0]}, {scheduled});
    s.Decoded(LogKey(Log, "StartDate"), {w[1], w[2]});
    s.Decoded(LogKey(Log, "StartTime"), {w[2], w[3]});
    s.Decoded(LogKey(Log, "EndDate"), {w[4], w[5]});
    s.Decoded(LogKey(Log, "EndTime"), {w[5], w[6]});
    s.Decoded(LogKey(Log, "ScheduledHour"), {w[2]}, {}, 0x00FF);
    s.Decoded(LogKey(Log, "ScheduledMinute"), {w[3]}, {}, 0xFF00);
}

void DecodeWaveformSettings(F& form, const Words& w)
{
    DornixVISettings& s = form.Settings;
    struct Inputs {
        const char* pattern;
        int count;
    };
    // The triggers of the position-1 modules' inputs, two bits each from bit 0 up.
    const Inputs modules[] = {{"DI11%1Wave", 6}, {"DI21%1Wave", 4}, {"DI31%1Wave", 4}};
    for (int m = 0; m < 3; ++m)
        for (int i = 0; i < modules[m].count; ++i) {
            s.SetChoice(Key(modules[m].pattern, i + 1), (w[m] >> (2 * i)) & 3);
            s.Decoded(Key(modules[m].pattern, i + 1), {w[m]}, {}, quint16(3u << (2 * i)));
        }

    s.SetText(QStringLiteral("RatedUWave"), Number(w[3]));
    s.SetFlag(QStringLiteral("VSagEnabled"), w[4] == 1);
    s.SetText(QStringLiteral("VSagLevel"), Number(w[5]));
    s.SetText(QStringLiteral("VSagHalfcycle"), Number(w[6]));
    s.SetFlag(QStringLiteral("VSwellEnabled"), w[7] == 1);
    s.SetText(QStringLiteral("VSwellValue"), Number(w[8]));
    // Milliamperes to amperes, as few digits as the number needs ("5", "1.5").
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    s.SetText(QStringLiteral("RatedIWave"), locale.toString(w[10] / 1000.0, 'f', QLocale::FloatingPointShortest));
    s.SetFlag(QStringLiteral("OverCurrentEnabled"), w[11] == 1);
    s.SetText(QStringLiteral("OverCurrentValue"), Number(w[12]));
    const std::pair<const char*, int> fields[] = {
        {"RatedUWave", 3}, {"VSagEnabled", 4}, {"VSagLevel", 5}, {"VSagHalfcycle", 6}, {"VSwellEnabled", 7},
        {"VSwellValue", 8}, {"RatedIWave", 10}, {"OverCurrentEnabled", 11}, {"OverCurrentValue", 12}};
    for (const auto& [key, word] : fields)
        s.Decoded(QLatin1String(key), {w[word]});
}

// The byte count, then the map's register addresses (64 bytes hold 32 of them).
void DecodeCustomRead(F& form, const Words& w)
{
    const int bytes = w[0];
    form.Settings.SetText(QStringLiteral("CustomRead_BytesUsed"), Number(bytes));
    form.Settings.SetText(QStringLiteral("CustomRead_BytesRemaining"), Number(64 - bytes));
    form.CustomReadRegisters = RegisterListEntries(w.mid(1, std::clamp(bytes / 2, 0, 32)),
                                                   &DornixVICatalogue::CustomReadRegisterName,
                                                   &DornixVICatalogue::CustomReadRegisterSize);
    form.Settings.SetText(QStringLiteral("CustomRead_DataSet"), JoinSemicolonList(form.CustomReadRegisters));
    // The words past the count go back as the meter held them while the map is unchanged.
    form.Settings.Decoded(QStringLiteral("CustomRead_DataSet"), w.mid(0, 33), {bytes});
}

// The rows of a family whose members sit at evenly spaced addresses, one Rows<K> per member.
template <template <int> class Rows, size_t... K>
void AddFamily(QList<DornixVIBlock>& rows, std::index_sequence<K...>)
{
    (Rows<int(K)>::Add(rows), ...);
}

// Even members of the schedule and holiday-table families read one register more than odd ones.
template <int K>
struct DailyScheduleRows {
    static void Add(QList<DornixVIBlock>& rows)
    {
        rows.append({uint16_t(0x7844 + K * 0x2A), K % 2 == 0 ? 43 : 42, &DecodeDailySchedule<K + 1>});
    }
};

template <int K>
struct HolidayTableRows {
    static void Add(QList<DornixVIBlock>& rows)
    {
        rows.append({uint16_t(0x7B00 + K * 0x5C), K % 2 == 0 ? 93 : 92, &DecodeHolidayTable<K>});
    }
};

// Each data log: header, register map and state.
template <int Log>
struct DataLogRows {
    static void Add(QList<DornixVIBlock>& rows)
    {
        rows.append({kDataLogHeaders[Log], 2, &DecodeDataLogHeader<Log>});
        rows.append({uint16_t(kDataLogHeaders[Log] + 0x02), 117, &DecodeDataLogRegisterMap<Log>});
        rows.append({uint16_t(kDataLogHeaders[Log] + 0xB2), 8, &DecodeDataLogState<Log>});
    }
};

}  // namespace

void RefusedDataLogHeaders(TFormDornixVIForm& form, uint16_t first, int count)
{
    // A header refused as lacking counts as reported with its default: no registers, no sectors,
    // and with them no list.
    for (int log = 0; log < DataLogReports::Logs; ++log)
        if (form.RefusedAsLacking(kDataLogHeaders[log], 2) && first <= kDataLogHeaders[log]
            && kDataLogHeaders[log] < first + count && !form.ReportedWords(kDataLogHeaders[log], 2))
            ShowByHeader(form, log);
}

QList<DornixVIBlock> DornixVITOUBlocks()
{
    QList<DornixVIBlock> rows = {
        {0x7800, 15, &DecodeTOUParameters},
        {0x7820, 36, &DecodeSeasons},
        {0x7A90, 46, &DecodeHolidays1To15},
        {0x7ABD, 45, &DecodeHolidays16To30},
        {0x7700, 24, &DecodeDaylightSaving},
        {0x7AEA, 3, &DecodeHolidayYears},
        {0x7F00, 97, &DecodeAlternativeWeekends},
        {0xF700, 100, &DecodeHolidayDefinitions},
        {0xF764, 50, &DecodeHolidaySchedules},
        {0x8001, 13, &DecodeWaveformSettings},
        {0x6B00, 33, &DecodeCustomRead},
    };
    AddFamily<DailyScheduleRows>(rows, std::make_index_sequence<14>());
    AddFamily<HolidayTableRows>(rows, std::make_index_sequence<10>());
    AddFamily<DataLogRows>(rows, std::make_index_sequence<3>());
    return rows;
}
