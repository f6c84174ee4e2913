#include "series/dornix_vi/frmDornixVIForm.h"

#include "series/tou/HolidayTables.h"
#include "series/tou/TOUEntries.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/DateTimeEntry.h"
#include "device/EntryCheck.h"

#include <QList>

// The time-of-use writers: parameters, seasons, daily schedules, holidays and daylight saving,
// the alternative weekends of newer firmware, and the ten-year holiday tables with the holiday
// code definitions they are generated from.

namespace {

using F = TFormDornixVIForm;
using P = DornixVIParse;

QString Read(uint16_t start, uint16_t count) { return F::ReadRequest(start, count); }

QString Key(const char* pattern, int n) { return QString::fromLatin1(pattern).arg(n); }

QString Words(const QList<WireWord>& words) { return WordsToQueryBytes(words); }

QString Write(uint16_t start, int registers, const QString& data)
{
    return F::DataWriteRequest(0x10, start, registers, data);
}

// The series keeps 14 daily schedules.
constexpr int kDailySchedules = 14;

// An entry "MM-DD ID" or "HH:MM TT" as its three words.
QString EntryWords(const DornixVISettings& s, const QString& key)
{
    return TOUEntryWords(key, s.Text(key), kDailySchedules);
}

// count entries of a key family from the entry numbered first.
QString EntryFamily(const DornixVISettings& s, const QString& pattern, int first, int count)
{
    QString data;
    for (int n = first; n < first + count; ++n)
        data += EntryWords(s, pattern.arg(n));
    return data;
}

// A number of these pages as its word: a whole number and nothing else, as the pages take one (no
// unit follows it here), or the meter's word while the text is the one it reported.
WireWord Unsigned16(const DornixVISettings& s, const QString& key)
{
    return s.HeldWord(key, [&] { return EntryCheck::Unsigned16(s.Text(key), key); });
}
WireWord Unsigned16(const DornixVISettings& s, const char* key) { return Unsigned16(s, QString::fromLatin1(key)); }
WireWord FlagWord(const DornixVISettings& s, const char* key) { return s.FlagWord(QLatin1String(key)); }

// The daily schedules lie 0x2A apart; the even ones (1, 3, ..) are read with one register more.
constexpr uint16_t kScheduleStart = 0x7844;
constexpr int kScheduleStep = 0x2A;
// The ten-year tables lie 0x5C apart, the even ones (0, 2, ..) read with one register more.
constexpr uint16_t kYearTableStart = 0x7B00;
constexpr int kYearTableStep = 0x5C;

// One DST row: a choice the meter counts from 1, a choice it counts from 0, or an integer text.
enum class DstKind { ChoicePlusOne, Choice, Text };
struct DstWord {
    const char* key;
    DstKind kind;
};

// The DST block from 0x7700, register by register; both formats always go out.
constexpr DstWord kDstWords[] = {
    {"DSTFormat", DstKind::Choice},
    {"DSTStartMonth1", DstKind::ChoicePlusOne}, {"DSTStartDay1", DstKind::Text},
    {"DSTStartHour1", DstKind::Text},           {"EditDSTStartMinute1", DstKind::Text},
    {"DSTStartAjTime1", DstKind::Text},         {"DSTEndMonth1", DstKind::ChoicePlusOne},
    {"DSTEndDay1", DstKind::Text},              {"DSTEndHour1", DstKind::Text},
    {"DSTEndMinute1", DstKind::Text},           {"DSTEndAjTime1", DstKind::Text},
    {"DSTStartMonth2", DstKind::ChoicePlusOne}, {"DSTStartWeek2", DstKind::Choice},
    {"DSTStartWeekNum2", DstKind::ChoicePlusOne}, {"DSTStartHour2", DstKind::Text},
    {"DSTStartMinute2", DstKind::Text},         {"DSTStartAjTime2", DstKind::Text},
    {"DSTEndMonth2", DstKind::ChoicePlusOne},   {"DSTEndWeek2", DstKind::Choice},
    {"DSTEndWeekNum2", DstKind::ChoicePlusOne}, {"DSTEndHour2", DstKind::Text},
    {"DSTEndMinute2", DstKind::Text},           {"DSTEndAjTime2", DstKind::Text},
};

QString DaylightSavingData(const DornixVISettings& s)
{
    // A list left without a choice is refused, not sent as FFFF. A month or week number the meter
    // reported as 0 (no item, held as -1) goes back as 0.
    QList<WireWord> words = {FlagWord(s, "DSTEnable")};
    for (const DstWord& w : kDstWords) {
        const QString key = QLatin1String(w.key);
        switch (w.kind) {
        case DstKind::ChoicePlusOne: words << s.ChoiceWord(key, 1); break;
        case DstKind::Choice: words << s.ChoiceWord(key); break;
        case DstKind::Text: words << Unsigned16(s, key); break;
        }
    }
    return Words(words);
}

QString ParameterData(const DornixVISettings& s)
{
    QList<WireWord> words;
    for (const char* key : {"YearTimeZoneNo.", "DailyMeterNo.", "DailyNo.", "TariffNo.", "Weekend", "WeekendNo.",
                            "SpecialDayNo."})
        words << Unsigned16(s, key);
    words << FlagWord(s, "TOUEnable") << FlagWord(s, "ResetInitialization") << s.ChoiceWord(QStringLiteral("BalanceType"));
    // The billing day and time "DD HH:MM:SS", each part the word it is: the page checked what the
    // user typed, what the meter reported goes back as it was.
    const QString balanceTime = QStringLiteral("BalanceTime");
    return Words(words + DayTimeWords(s.Text(balanceTime), balanceTime));
}

// Everything of the TOU group but the alternative weekends.
QStringList TOUMainRequests(const DornixVISettings& s)
{
    const QString parameters = ParameterData(s);
    const QString seasons = EntryFamily(s, QStringLiteral("TimeZone%1"), 1, 12);
    QStringList schedules;
    for (int schedule = 1; schedule <= 14; ++schedule)
        schedules << EntryFamily(s, QStringLiteral("DayTime%1_").arg(schedule) + QStringLiteral("%1"), 1, 14);
    const QString holidays1 = EntryFamily(s, QStringLiteral("OfficialHoliday%1"), 1, 15);
    const QString holidays2 = EntryFamily(s, QStringLiteral("OfficialHoliday%1"), 16, 15);
    const QString dst = DaylightSavingData(s);

    QStringList writes = {Write(0x7800, 14, parameters), Write(0x7820, 36, seasons)};
    QStringList reads = {Read(0x7800, 15), Read(0x7820, 36)};
    for (int k = 0; k < 14; ++k) {
        const uint16_t start = uint16_t(kScheduleStart + k * kScheduleStep);
        writes << Write(start, 42, schedules[k]);
        reads << Read(start, k % 2 == 0 ? 43 : 42);
    }
    writes << Write(0x7A90, 45, holidays1) << Write(0x7ABD, 45, holidays2) << Write(0x7700, 24, dst);
    // The first holiday read takes one register more; the read at 0x7184 is the meter's own
    // status block, which nothing decodes.
    reads << Read(0x7A90, 46) << Read(0x7ABD, 45) << Read(0x7184, 7) << Read(0x7700, 24);
    return writes + reads;
}

QStringList AlternativeWeekendRequests(const DornixVISettings& s)
{
    QString data = WordToQueryBytes(FlagWord(s, "WeekendsAlternative"));
    for (int zone = 1; zone <= 12; ++zone) {
        const QString schedule = Key("Zone%1WeekSchedule", zone);
        data += WordToQueryBytes(Unsigned16(s, Key("Zone%1WeekSetting", zone)))
            + P::CommaTextToWords(s.Text(schedule), schedule);
    }
    return {Write(0x7F00, 97, data), Read(0x7F00, 97)};
}

// A definition's date "MM/DD/YYYY" and code as the four bytes of its two registers.
QString DefinitionBytes(const DornixVISettings& s, int n)
{
    // The code travels in one byte: one that does not fit is refused, not spilled into the request.
    const QString code = Key("HolidayCode%1", n);
    return P::HolidayDateTextToBytes(s.Text(Key("ActualDate%1", n)), HolidayRowCaption(n, HolidayDateColumn))
        + ByteToQueryByte(EntryCheck::UnsignedByte(s.CheckedChoice(code), HolidayRowCaption(n, HolidayCodeColumn)));
}

}  // namespace

QStringList TFormDornixVIForm::TOURequests() const
{
    QStringList requests = TOUMainRequests(Settings);
    if (FirmwareFrom("3.50"))
        requests += AlternativeWeekendRequests(Settings);
    return requests;
}

bool TFormDornixVIForm::SendTOUSettings()
{
    if (!QueueGroupRequests([this] { return TOUMainRequests(Settings); }))
        return false;
    // The alternative weekends are a group of their own on the meter: a week setting without a
    // number stops only them.
    if (FirmwareFrom("3.50"))
        return QueueGroupRequests([this] { return AlternativeWeekendRequests(Settings); });
    return true;
}

QStringList TFormDornixVIForm::TOUHolidayRequests() const
{
    const DornixVISettings& s = Settings;
    const QString years =
        Words({FlagWord(s, "HoliSetEnable"), Unsigned16(s, "HolidayStartYear"), Unsigned16(s, "HolidayEndYear")});
    QStringList tables;
    for (int table = 0; table < 10; ++table)
        tables << EntryFamily(s, QStringLiteral("Year%1Hiliday").arg(table) + QStringLiteral("%1"), 1, 30)
                      + Words({Unsigned16(s, Key("YearSettings%1", table + 1)), Unsigned16(s, Key("HolidayNum%1", table + 1))});
    QString definitions;
    QList<WireWord> schedules;
    for (int n = 1; n <= 50; ++n) {
        definitions += DefinitionBytes(s, n);
        schedules << s.ChoiceWord(Key("Sched%1", n));
    }

    // The holiday enable goes first, whatever the tables say: the meter pauses after it.
    QStringList writes = {QStringLiteral("01,10,10,39,00,01,02,00,01"), Write(0x7AEA, 3, years)};
    QStringList reads = {Read(0x7AEA, 3)};
    for (int k = 0; k < 10; ++k) {
        const uint16_t start = uint16_t(kYearTableStart + k * kYearTableStep);
        writes << Write(start, 92, tables[k]);
        reads << Read(start, k % 2 == 0 ? 93 : 92);
    }
    writes << DataWriteRequest(0x6A, 0xF700, 100, definitions) << DataWriteRequest(0x6A, 0xF764, 50, Words(schedules));
    reads << Read(0xF700, 100) << Read(0xF764, 50);
    return writes + reads;
}

bool TFormDornixVIForm::SendTOUHolidaySettings()
{
    return QueueGroupRequests([this]() -> QStringList {
        const DornixVISettings& s = Settings;
        QString refusal;
        if (!HolidayRangeFits(s.Text(QStringLiteral("HolidayStartYear")), s.Text(QStringLiteral("HolidayEndYear")))) {
            refusal = HolidayRangeMessage;
        } else {
            HolidayDefinitions definitions;
            for (int n = 1; n <= HolidayDefinitions::Count; ++n) {
                definitions.dates[n - 1] = s.Text(Key("ActualDate%1", n));
                definitions.codes[n - 1] = s.Choice(Key("HolidayCode%1", n));
                definitions.schedules[n - 1] = s.Choice(Key("Sched%1", n));
            }
            refusal = HolidayDefinitionsRefusal(definitions);
        }
        if (!refusal.isEmpty()) {
            Prompt().message(QStringLiteral("Confirm"), refusal, UserPrompt::Icon::None, UserPrompt::Buttons::Ok);
            return {};
        }
        return TOUHolidayRequests();
    });
}
