/*
 * Builds three lookup tables from settings keys to the addresses of text, integer and boolean
 * fields in one form's settings, and gives the base class callbacks that read and write through
 * them. Each field callback passes its key to Slot, which returns the pointer or throws, so a read
 * or write reaches the form's model directly and no copy is kept here. The tables hold raw
 * pointers, so the form must outlive this object.
 */
#include "series/selvar680/Selvar680TOUAccess.h"

#include "series/selvar680/Selvar680Format.h"
#include "series/selvar680/Selvar680Writers.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <stdexcept>

namespace {

QString Key(const char* pattern, int n) { return QString::fromLatin1(pattern).arg(n); }

}  // namespace

// The base is constructed before the three tables, so it may store these callbacks but must not
// call them until the body below has filled the tables. The field callbacks capture this, so those
// in a copied object would still use the original's tables.
Selvar680TOUAccess::Selvar680TOUAccess(TFormSelvar680Form& form)
    : TOUKeyedFormAccess(form,
                         {
                             [this](const QString& key) { return *Slot(m_texts, key); },
                             [this](const QString& key, const QString& value) { *Slot(m_texts, key) = value; },
                             [this](const QString& key) { return *Slot(m_choices, key); },
                             [this](const QString& key, int value) { *Slot(m_choices, key) = value; },
                             [this](const QString& key) { return *Slot(m_flags, key); },
                             [this](const QString& key, bool value) { *Slot(m_flags, key) = value; },
                             [](const QString&) { return Selvar680TOURestoreDefaultsRequests(); },
                         })
{
    TSelvar680Settings& s = form.Settings;
    // Assignment replaces the whole table, so it has to come before the inserts below. Keys must
    // match exactly, including the prefix of "EditDSTStartMinute1" and the dot of "DailyNo.".
    m_texts = {
        {"FaultStatusWord1", &s.TouFaultStatusWord1}, {"FaultStatusWord2", &s.TouFaultStatusWord2},
        {"CurrentTariff", &s.TouCurrentTariff},       {"YearTimeZoneNo.", &s.TouSeasonCount},
        {"DailyMeterNo.", &s.TouScheduleCount},       {"DailyNo.", &s.TouSegmentCount},
        {"TariffNo.", &s.TouTariffCount},             {"WeekendNo.", &s.TouWeekendSchedule},
        {"SpecialDayNo.", &s.TouHolidayCount},        {"BalanceDay", &s.TouBillingDay},
        {"BalanceHour", &s.TouBillingHour},           {"DSTStartDay1", &s.DstStartDay1},
        {"DSTStartHour1", &s.DstStartHour1},          {"EditDSTStartMinute1", &s.DstStartMinute1},
        {"DSTStartAjTime1", &s.DstStartAdjust1},      {"DSTEndDay1", &s.DstEndDay1},
        {"DSTEndHour1", &s.DstEndHour1},              {"DSTEndMinute1", &s.DstEndMinute1},
        {"DSTEndAjTime1", &s.DstEndAdjust1},          {"DSTStartHour2", &s.DstStartHour2},
        {"DSTStartMinute2", &s.DstStartMinute2},      {"DSTStartAjTime2", &s.DstStartAdjust2},
        {"DSTEndHour2", &s.DstEndHour2},              {"DSTEndMinute2", &s.DstEndMinute2},
        {"DSTEndAjTime2", &s.DstEndAdjust2},          {"HolidayStartYear", &s.HolidayStartYear},
        {"HolidayEndYear", &s.HolidayEndYear},
    };
    // Keys count from 1 and the array from 0: TimeZone1 is TouSeasons[0] and TimeZone14 is
    // TouSeasons[13].
    for (int n = 1; n <= 14; ++n)
        m_texts.insert(Key("TimeZone%1", n), &s.TouSeasons[n - 1]);
    for (int n = 1; n <= 30; ++n)
        m_texts.insert(Key("OfficialHoliday%1", n), &s.TouHolidays[n - 1]);
    for (int k = 1; k <= 8; ++k)
        for (int j = 1; j <= 14; ++j)
            m_texts.insert(QStringLiteral("DayTime%1_%2").arg(k).arg(j), &s.TouSegments[k - 1][j - 1]);
    for (int k = 1; k <= 10; ++k) {
        m_texts.insert(Key("YearSettings%1", k), &s.HolidayTableYear[k - 1]);
        m_texts.insert(Key("HolidayNum%1", k), &s.HolidayTableCount[k - 1]);
        // The year number in these keys starts at 0, unlike the two above: YearSettings1,
        // HolidayNum1 and Year0Hiliday1 all belong to table 0.
        for (int n = 1; n <= 30; ++n)
            m_texts.insert(QStringLiteral("Year%1Hiliday%2").arg(k - 1).arg(n), &s.HolidayTableEntries[k - 1][n - 1]);
    }

    m_choices = {
        {"BalanceType", &s.TouBillingMode},          {"DSTFormat", &s.DstFormat},
        {"DSTStartMonth1", &s.DstStartMonth1},       {"DSTEndMonth1", &s.DstEndMonth1},
        {"DSTStartMonth2", &s.DstStartMonth2},       {"DSTStartWeek2", &s.DstStartWeekday2},
        {"DSTStartWeekNum2", &s.DstStartWeekNum2},   {"DSTEndMonth2", &s.DstEndMonth2},
        {"DSTEndWeek2", &s.DstEndWeekday2},          {"DSTEndWeekNum2", &s.DstEndWeekNum2},
    };
    // One entry is spread over two tables, its date as text and its code and schedule as integers,
    // so this loop must follow the assignment of m_choices.
    for (int n = 1; n <= 50; ++n) {
        m_texts.insert(Key("ActualDate%1", n), &s.HolidayCodeDates[n - 1]);
        m_choices.insert(Key("HolidayCode%1", n), &s.HolidayCodes[n - 1]);
        m_choices.insert(Key("Sched%1", n), &s.HolidayCodeSchedules[n - 1]);
    }

    m_flags = {
        {"TOUEnable", &s.TouEnable},         {"ResetInitialization", &s.TouRestoreDefaults},
        {"DSTEnable", &s.DstEnable},         {"HoliSetEnable", &s.HolidayYearsEnable},
        {"HolidaySettingEnabled", &s.HolidayCodeDialogEnabled},
    };
    // The weekend days, Monday first as the model keeps them.
    const char* const days[] = {"WKMon", "WKTues", "WKWedn", "WKThur", "WKFri", "WKSat", "WKSun"};
    // Names and flags are paired by position alone, so a change of order in days would bind a key
    // to another day's flag.
    for (int d = 0; d < 7; ++d)
        m_flags.insert(QLatin1String(days[d]), &s.TouWeekendDays[d]);
}

template <class T>
T* Selvar680TOUAccess::Slot(const QHash<QString, T*>& fields, const QString& key)
{
    // value() gives a null pointer for an absent key and adds nothing to the table. Stored
    // pointers are addresses of real fields, so null can only mean an unknown key.
    T* slot = fields.value(key);
    if (!slot)
        throw std::logic_error("no time-of-use field " + key.toStdString());
    return slot;
}


