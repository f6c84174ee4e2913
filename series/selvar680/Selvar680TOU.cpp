#include "device/EntryCheck.h"
#include "series/selvar680/Selvar680DecodeSettings.h"
#include "series/selvar680/Selvar680Format.h"
#include "series/selvar680/Selvar680Writers.h"
#include "series/selvar680/frmSelvar680Form.h"
#include "series/tou/TOUEntries.h"

#include <span>

namespace {

using S = TSelvar680Settings;
using F = Selvar680Format;
using Words = QList<uint16_t>;

// The submeter keeps 8 daily schedules.
constexpr int kDailySchedules = 8;

// How a word of the TOU parameter block or the DST block holds its field.
enum class Coding {
    Text,     // decimal text
    Flag,     // non-zero is set; written 1 or 0
    AsIs,     // list position = register
    PlusOne,  // list position = register - 1
};

struct WordField {
    int word;
    Coding coding;
    QString S::*text = nullptr;
    bool S::*flag = nullptr;
    int S::*number = nullptr;
    const char* key = "";  // the field's settings-file key, named when it is refused
};

WordField Text(int word, QString S::*field, const char* key) { return {word, Coding::Text, field, nullptr, nullptr, key}; }
WordField Flag(int word, bool S::*field, const char* key) { return {word, Coding::Flag, nullptr, field, nullptr, key}; }
WordField Number(int word, Coding coding, int S::*field, const char* key)
{
    return {word, coding, nullptr, nullptr, field, key};
}

// The parameter block from 0x1090; word 7 (the weekend mask) has its own rule.
const QList<WordField>& ParameterWords()
{
    static const QList<WordField> rows = {
        Text(0, &S::TouFaultStatusWord1, "FaultStatusWord1"), Text(1, &S::TouFaultStatusWord2, "FaultStatusWord2"), Text(2, &S::TouCurrentTariff, "CurrentTariff"),
        Text(3, &S::TouSeasonCount, "YearTimeZoneNo."),      Text(4, &S::TouScheduleCount, "DailyMeterNo."),    Text(5, &S::TouSegmentCount, "DailyNo."),
        Text(6, &S::TouTariffCount, "TariffNo."),      Text(8, &S::TouWeekendSchedule, "WeekendNo."),  Text(9, &S::TouHolidayCount, "SpecialDayNo."),
        Number(10, Coding::AsIs, &S::TouBillingMode, "BalanceType"), Text(11, &S::TouBillingDay, "BalanceDay"), Text(12, &S::TouBillingHour, "BalanceHour"),
        Flag(13, &S::TouEnable, "TOUEnable"), Flag(14, &S::TouRestoreDefaults, "ResetInitialization"),
    };
    return rows;
}
constexpr int kWeekendWord = 7;
constexpr int kFirstWrittenParameter = 3;  // 0x1093; the status words before it are read only

const QList<WordField>& DstWords()
{
    static const QList<WordField> rows = {
        Flag(0, &S::DstEnable, "DSTEnable"),
        Number(1, Coding::AsIs, &S::DstFormat, "DSTFormat"),
        Number(2, Coding::PlusOne, &S::DstStartMonth1, "DSTStartMonth1"),
        Text(3, &S::DstStartDay1, "DSTStartDay1"), Text(4, &S::DstStartHour1, "DSTStartHour1"), Text(5, &S::DstStartMinute1, "DSTStartMinute1"),
        Text(6, &S::DstStartAdjust1, "DSTStartAjTime1"),
        Number(7, Coding::PlusOne, &S::DstEndMonth1, "DSTEndMonth1"),
        Text(8, &S::DstEndDay1, "DSTEndDay1"), Text(9, &S::DstEndHour1, "DSTEndHour1"), Text(10, &S::DstEndMinute1, "DSTEndMinute1"), Text(11, &S::DstEndAdjust1, "DSTEndAjTime1"),
        Number(12, Coding::PlusOne, &S::DstStartMonth2, "DSTStartMonth2"),
        Number(13, Coding::AsIs, &S::DstStartWeekday2, "DSTStartWeek2"),
        Number(14, Coding::PlusOne, &S::DstStartWeekNum2, "DSTStartWeekNum2"),
        Text(15, &S::DstStartHour2, "DSTStartHour2"), Text(16, &S::DstStartMinute2, "DSTStartMinute2"), Text(17, &S::DstStartAdjust2, "DSTStartAjTime2"),
        Number(18, Coding::PlusOne, &S::DstEndMonth2, "DSTEndMonth2"),
        Number(19, Coding::AsIs, &S::DstEndWeekday2, "DSTEndWeek2"),
        Number(20, Coding::PlusOne, &S::DstEndWeekNum2, "DSTEndWeekNum2"),
        Text(21, &S::DstEndHour2, "DSTEndHour2"), Text(22, &S::DstEndMinute2, "DSTEndMinute2"), Text(23, &S::DstEndAdjust2, "DSTEndAjTime2"),
    };
    return rows;
}

QVariant ValueOf(const S& s, const WordField& row)
{
    return row.text ? QVariant(s.*row.text) : row.flag ? QVariant(s.*row.flag) : QVariant(s.*row.number);
}

// The restore flag is a command: it goes as its check box stands, never as a word once read.
bool Recorded(const WordField& row) { return row.flag != &S::TouRestoreDefaults; }

void DecodeWord(S& s, const WordField& row, uint16_t word)
{
    switch (row.coding) {
    case Coding::Text: s.*row.text = QString::number(word); break;
    case Coding::Flag: s.*row.flag = word != 0; break;
    case Coding::AsIs: s.*row.number = word; break;
    case Coding::PlusOne: s.*row.number = word - 1; break;
    }
    if (Recorded(row))
        s.Record.Record(QLatin1String(row.key), {word}, ValueOf(s, row));
}

WireWord EncodeValue(const S& s, const WordField& row);

// A word as read while its field is as decoded (a flag's nonzero word included).
WireWord EncodeWord(const S& s, const WordField& row)
{
    if (!Recorded(row))
        return EncodeValue(s, row);
    return WordOf(s.Record, QLatin1String(row.key), ValueOf(s, row), [&] { return EncodeValue(s, row); });
}

WireWord EncodeValue(const S& s, const WordField& row)
{
    const QString key = QLatin1String(row.key);
    switch (row.coding) {
    case Coding::Text: return EntryCheck::Unsigned16(s.*row.text, key);
    case Coding::Flag: return ProgramWord(s.*row.flag ? 1 : 0);
    // Read back as it was written, an item is never -1: that is a list left without a choice.
    case Coding::AsIs: return EntryCheck::ChoiceWord(s.*row.number, key);
    // A register of 0 reads as -1 and goes back as the meter had it.
    case Coding::PlusOne: return EntryCheck::OffsetChoiceWord(s.*row.number, 1, key);
    }
    return {};
}

// The weekend mask: a day's bit is clear when it is a weekend day. Sunday is bit 0, Monday to
// Saturday bits 1-6; the model holds Monday first.
int WeekendBit(int day) { return (day + 1) % 7; }

// Entry texts from groups of three words at the start of words.
void DecodeEntries(std::span<QString> entries, const Words& words, qsizetype first,
                   QString (*format)(int, int, int))
{
    for (size_t n = 0; n < entries.size(); ++n) {
        const qsizetype w = first + 3 * qsizetype(n);
        entries[n] = format(words[w], words[w + 1], words[w + 2]);
    }
}

void DecodeSchedules(S& s, int firstSchedule, int schedules, const Words& words, qsizetype first = 0)
{
    for (int k = 0; k < schedules; ++k)
        DecodeEntries(s.TouSegments[firstSchedule + k], words, first + 42 * k, &F::FormatScheduleEntry);
}

void DecodeParameters(TFormSelvar680Form& t, const Words& w)
{
    for (const WordField& row : ParameterWords())
        DecodeWord(t.Settings, row, w[row.word]);
    for (int day = 0; day < 7; ++day)
        t.Settings.TouWeekendDays[day] = ((w[kWeekendWord] >> WeekendBit(day)) & 1) == 0;
}

void DecodeSeasons(TFormSelvar680Form& t, const Words& w)
{
    DecodeEntries(t.Settings.TouSeasons, w, 0, &F::FormatSeasonEntry);
    DecodeSchedules(t.Settings, 0, 1, w, 42);
}

void DecodeSchedules2And3(TFormSelvar680Form& t, const Words& w) { DecodeSchedules(t.Settings, 1, 2, w); }
void DecodeSchedules4And5(TFormSelvar680Form& t, const Words& w) { DecodeSchedules(t.Settings, 3, 2, w); }
void DecodeSchedules6And7(TFormSelvar680Form& t, const Words& w) { DecodeSchedules(t.Settings, 5, 2, w); }
void DecodeSchedule8(TFormSelvar680Form& t, const Words& w) { DecodeSchedules(t.Settings, 7, 1, w); }
void DecodeHolidays(TFormSelvar680Form& t, const Words& w)
{
    DecodeEntries(t.Settings.TouHolidays, w, 0, &F::FormatSeasonEntry);
}

void DecodeDst(TFormSelvar680Form& t, const Words& w)
{
    for (const WordField& row : DstWords())
        DecodeWord(t.Settings, row, w[row.word]);
}

// Three request words per entry text; keyPattern names entry n (from 1) as the settings file does.
QString EntryWords(std::span<const QString> entries, const QString& keyPattern)
{
    QString data;
    for (size_t n = 0; n < entries.size(); ++n)
        data += TOUEntryWords(keyPattern.arg(n + 1), entries[n], kDailySchedules);
    return data;
}

}  // namespace

QList<Selvar680Block> Selvar680TOUBlocks()
{
    // Two reads of 85 registers carry one register past their two schedules.
    return {
        {0x1090, 15, DecodeParameters},   {0x10B0, 84, DecodeSeasons},       {0x1104, 85, DecodeSchedules2And3},
        {0x1158, 84, DecodeSchedules4And5}, {0x11AC, 85, DecodeSchedules6And7}, {0x1200, 42, DecodeSchedule8},
        {0x122A, 90, DecodeHolidays},     {0x4000, 24, DecodeDst},
    };
}

QStringList Selvar680TOUReadBacks()
{
    QStringList reads;
    for (const Selvar680Block& block : Selvar680TOUBlocks())
        reads << Selvar680ReadRequest(block.start, block.count);
    return reads;
}

QStringList Selvar680TOURestoreDefaultsRequests()
{
    return QStringList{Selvar680WriteRequest(0x109E, {ProgramWord(1)})} + Selvar680TOUReadBacks();
}

QStringList Selvar680TOURequests(TSelvar680Settings& settings)
{
    for (QString* text : {&settings.TouBillingDay, &settings.TouBillingHour})
        if (text->isEmpty())
            *text = QStringLiteral("0");
    const S& s = settings;

    QList<WireWord> parameters(ParameterWords().back().word + 1);
    for (const WordField& row : ParameterWords())
        if (row.word >= kFirstWrittenParameter)
            parameters[row.word] = EncodeWord(s, row);
    qint64 mask = 0x7F;
    for (int day = 0; day < 7; ++day)
        if (s.TouWeekendDays[day])
            mask &= ~(1 << WeekendBit(day));
    parameters[kWeekendWord] = ProgramWord(mask);

    QStringList requests{Selvar680WriteRequest(0x1093, parameters.mid(kFirstWrittenParameter))};
    requests << Selvar680DataWriteRequest(0x10, 0x10B0, 42, EntryWords(s.TouSeasons, QStringLiteral("TimeZone%1")));
    for (int k = 0; k < 8; ++k)
        requests << Selvar680DataWriteRequest(0x10, uint16_t(0x10DA + 42 * k), 42, EntryWords(s.TouSegments[k], QStringLiteral("DayTime%1_").arg(k + 1) + QStringLiteral("%1")));
    requests << Selvar680DataWriteRequest(0x10, 0x122A, 90, EntryWords(s.TouHolidays, QStringLiteral("OfficialHoliday%1")));

    QList<WireWord> dst;
    for (const WordField& row : DstWords())
        dst << EncodeWord(s, row);
    requests << Selvar680WriteRequest(0x4000, dst);
    return requests + Selvar680TOUReadBacks();
}
