/*
 * Builds the ordered field table of the settings model and gives typed access to the values by
 * key. The group functions append their rows through FieldTable, whose filing and layout switches
 * hold for the rows that follow, so the order of the calls in BuildFields decides both the place
 * of a row and where it is filed. The table is built once, on first use, and the settings file
 * walks it to write and read its keys. The accessors name the kind they expect.
 */
#include "series/dornix_n/DornixTNSettings.h"

#include <initializer_list>

namespace {

using K = DornixTNFieldKind;
using Filing = DornixTNFiling;

// Builds the field table in file order; families of keys come from small loops.
class FieldTable {
public:
    // Keeps a reference, so the list must outlive the table.
    explicit FieldTable(QList<DornixTNField>& fields) : m_fields(fields) {}

    // Holds for the rows added after it until the next call; rows already added keep theirs.
    void filing(Filing filing) { m_filing = filing; }
    // The following rows are in the older layout's section too (until switched off).
    void layoutN(bool inLayoutN) { m_inLayoutN = inLayoutN; }

    void add(K kind, const QString& key, double defaultNumber = 0.0)
    {
        // The key is both the model's address of the field and its name in the file, so a changed
        // spelling leaves values filed under the old one unread. DefaultValue uses defaultNumber
        // for floats only.
        m_fields.append({key, kind, m_filing, m_inLayoutN, defaultNumber});
    }
    void add(K kind, std::initializer_list<const char*> keys)
    {
        for (const char* key : keys)
            add(kind, QLatin1String(key));
    }
    // pattern with %1 = first..last.
    void range(K kind, const char* pattern, int first, int last)
    {
        // Both ends are included: "DI%1Type" with 1 and 4 gives "DI1Type" to "DI4Type". A first
        // above last adds nothing.
        for (int n = first; n <= last; ++n)
            add(kind, QString::fromLatin1(pattern).arg(n));
    }

private:
    QList<DornixTNField>& m_fields;
    Filing m_filing = Filing::Main;
    bool m_inLayoutN = false;
};

void AddGeneralAndIO(FieldTable& t)
{
    t.filing(Filing::Main);
    t.layoutN(true);
    t.add(K::Text, {"Password", "Address", "Baudrate"});
    // The switch goes off for single rows in between, so that the newer layout keeps its key order
    // while the older one skips them.
    t.layoutN(false);
    t.add(K::Integer, {"Parity"});
    t.layoutN(true);
    t.add(K::Integer, {"VoltageWiring", "CurrentWiring"});
    t.add(K::Text, {"PT1", "PT2", "CT1", "CT2"});
    t.add(K::Integer, {"PowerQCalculationMethod"});
    t.add(K::Text, {"BacklightTime", "DemandWndInterval"});
    t.layoutN(false);
    t.add(K::Integer, {"VARPF"});

    // The layout switch is still off here, so these rows reach only the newer section, and that
    // only when the layout has from301 set.
    t.filing(Filing::Main301);
    t.add(K::Text, {"CT41", "CT42"});
    t.add(K::Integer, {"IaDirection", "IbDirection", "IcDirection", "INValueType", "EnergyReadingType"});
    t.add(K::Flag, {"SealsCommCh1", "SealsCommCh2", "SealsDeviceRunTime", "SealsDICounters", "SealsClockandTOU"});
    t.add(K::Integer, {"DemandType"});
    t.add(K::Text, {"DemandSubCycle"});
    t.add(K::Flag, {"WiringCheckEnabled"});
    t.add(K::Text, {"WiringCheckPF"});
    t.add(K::Integer, {"WiringCheckLoadType"});
    t.add(K::Text, {"Address2", "RatedU", "RatedI", "SAGLevel", "SAGHalfcycle", "VFailLevel", "OverILevel"});
    t.add(K::Integer, {"ROOutput"});

    // Both switches are set again, as the rows below are general ones that the older layout
    // shares.
    t.filing(Filing::Main);
    t.layoutN(true);
    t.add(K::Integer, {"DO1Type", "DO2Type", "DO1Output", "DO2Output"});
    t.add(K::Text, {"DOPulseWidth", "DOPulseConst"});
    t.add(K::Integer, {"DO1AlarmItems", "DO1AlarmOperator"});
    t.add(K::Text, {"DO1AlarmSetpoint"});
    t.add(K::Integer, {"DO2AlarmItems", "DO2AlarmOperator"});
    t.add(K::Text, {"DO2AlarmSetpoint", "DOAlarmDelay"});
    t.layoutN(false);
    t.add(K::Integer, {"AlarmBacklight"});
    t.layoutN(true);
    t.add(K::Text, {"Baudrate2"});
    t.layoutN(false);
    t.add(K::Integer, {"Parity2"});
    t.range(K::Integer, "DI%1Type", 1, 4);
    t.add(K::Text, {"DIPulseConst"});
}

void AddNetModules(FieldTable& t)
{
    // Sets no filing of its own: this group and the two after it rely on AddGeneralAndIO ending
    // with Filing::Main and the older layout off. A switch changed at its end would move all their
    // keys.
    t.add(K::Flag, {"MNet_AutoIP"});
    t.add(K::Text, {"MNet_IPAddr", "MNet_SubnetMask", "MNet_Gateway", "MNet_DNS1", "MNet_DNS2", "MNet_ModbusPort",
                    "MNet_WebPort", "MNet_DeviceDescription"});
    t.add(K::Integer, {"MNet_Language"});
    t.add(K::Text, {"MNet_Password", "MNet_MailFrom", "MNet_MailTo1", "MNet_MailTo2", "MNet_MailTo3",
                    "MNet_MailSubject", "MNet_MailInterval", "MNet_MailServer", "MNet_SMTPUserName",
                    "MNet_SMTPUserPassword"});
    t.add(K::Flag, {"MNet_Mail_RealTimeMetering", "MNet_Mail_Energy", "MNet_Mail_Harmonics", "MNet_Mail_Sequence",
                    "MNet_Mail_MaxandMin", "MNet_Mail_AlarmRecord", "MNet_Mail_SOERecord", "MNet_Mail_PQRecord",
                    "MNet_Mail_AlarmEvent", "MNet_Mail_SOEEvent", "MNet_Mail_PQEvent"});
}

void AddTimeOfUse(FieldTable& t)
{
    t.add(K::Text, {"YearTimeZoneNo.", "TariffNo.", "DailyNo.", "DailyMeterNo.", "Weekend", "WeekendNo.",
                    "SpecialDayNo."});
    t.add(K::Flag, {"TOUEnable", "ResetInitialization"});
    t.add(K::Integer, {"BalanceType"});
    t.add(K::Text, {"BalanceTime"});
    t.range(K::Text, "TimeZone%1", 1, 12);
    t.range(K::Text, "OfficialHoliday%1", 1, 30);
    // 14 by 14 gives 196 keys, the schedule changing slowest: "DayTime1_14" is followed by
    // "DayTime2_1".
    for (int schedule = 1; schedule <= 14; ++schedule)
        for (int n = 1; n <= 14; ++n)
            t.add(K::Text, QStringLiteral("DayTime%1_%2").arg(schedule).arg(n));

    // Format 1 gives fixed dates, format 2 a weekday of a week of the month.
    t.add(K::Flag, {"DSTEnable"});
    t.add(K::Integer, {"DSTFormat", "DSTStartMonth1"});
    t.add(K::Text, {"DSTStartDay1", "DSTStartHour1", "EditDSTStartMinute1", "DSTStartAjTime1"});
    t.add(K::Integer, {"DSTEndMonth1"});
    t.add(K::Text, {"DSTEndDay1", "DSTEndHour1", "DSTEndMinute1", "DSTEndAjTime1"});
    // All six format 2 keys of the start come before those of the end, the integers of each ahead
    // of its texts.
    for (const char* end : {"DSTStart", "DSTEnd"}) {
        const QString e = QLatin1String(end);
        for (const char* rest : {"Month2", "Week2", "WeekNum2"})
            t.add(K::Integer, e + QLatin1String(rest));
        for (const char* rest : {"Hour2", "Minute2", "AjTime2"})
            t.add(K::Text, e + QLatin1String(rest));
    }
}

void AddHolidays(FieldTable& t)
{
    t.add(K::Flag, {"HoliSetEnable"});
    t.add(K::Text, {"HolidayStartYear", "HolidayEndYear"});
    // The entries count the tables from 0, their year and count from 1.
    for (int table = 0; table <= 9; ++table) {
        // Table 0 gives "Year0Hiliday1" to "Year0Hiliday30", then "YearSettings1" and
        // "HolidayNum1"; table 9 ends with "HolidayNum10".
        for (int n = 1; n <= 30; ++n)
            t.add(K::Text, QStringLiteral("Year%1Hiliday%2").arg(table).arg(n));
        t.add(K::Text, QStringLiteral("YearSettings%1").arg(table + 1));
        t.add(K::Text, QStringLiteral("HolidayNum%1").arg(table + 1));
    }
    // Three full runs, not interleaved: all 50 dates, then all 50 codes, then all 50 schedules.
    t.range(K::Text, "ActualDate%1", 1, 50);
    t.range(K::Integer, "HolidayCode%1", 1, 50);
    t.range(K::Integer, "Sched%1", 1, 50);
}

void AddPulseInputs(FieldTable& t)
{
    t.filing(Filing::PulseInput);
    // Grouped by property, not by input: the four names, the four categories, the four units, then
    // the ratios.
    for (const char* pattern : {"DI%1_Name", "DI%1_Category", "DI%1_Unit"})
        t.range(K::Text, pattern, 1, 4);
    for (int n = 1; n <= 4; ++n)
        t.add(K::Float, QStringLiteral("DI%1_Ratio").arg(n), 1.0);
}

// Shown and kept by the pages, never filed: the TOU fault word, the ten-year button's state and
// the visibility of the network module's MAC address caption and value (the address is the
// meter's report, DornixTNMeterReports).
void AddUnfiled(FieldTable& t)
{
    // Filing::None keeps these rows out of the newer layout only. The older layout goes by
    // inLayoutN alone, so that switch must be off here as well.
    t.filing(Filing::None);
    t.add(K::Text, {"FaultStatusWord"});
    t.add(K::Flag, {"HoliSetMakeEnabled", "MNetMACCaptionShown", "MNetMACValueShown"});
}

QList<DornixTNField> BuildFields()
{
    QList<DornixTNField> fields;
    FieldTable table(fields);
    // Must come first, since it leaves the switches as the next three groups need them.
    AddGeneralAndIO(table);
    AddNetModules(table);
    AddTimeOfUse(table);
    AddHolidays(table);
    AddPulseInputs(table);
    AddUnfiled(table);
    return fields;
}

}  // namespace

const char* TDornixTNSettings::KindName(K kind)
{
    switch (kind) {
    case K::Text: return "text";
    case K::Integer: return "integer";
    case K::Flag: return "flag";
    case K::Float: return "float";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

QVariant TDornixTNSettings::DefaultValue(const DornixTNField& field)
{
    // The variant gets the type its kind is read back as: string, int, bool or double.
    switch (field.kind) {
    case K::Text: return QString();
    case K::Integer: return 0;
    case K::Flag: return false;
    case K::Float: return field.defaultNumber;
    }
    return {};
}

TDornixTNSettings::TDornixTNSettings() = default;

const QList<DornixTNField>& TDornixTNSettings::Fields()
{
    // Built on the first call and kept for the whole run. DornixTNFileKeys hands out pointers to
    // its elements, so the list must not be changed or rebuilt.
    static const QList<DornixTNField> fields = BuildFields();
    return fields;
}

// Each accessor passes its own kind to slot, which is where a key of another kind is refused. The
// setters here store the value without touching Words; ReadField does that bookkeeping itself
// around its calls.
QString TDornixTNSettings::Text(const QString& key) const { return slot(key, K::Text).toString(); }
void TDornixTNSettings::SetText(const QString& key, const QString& value) { slot(key, K::Text) = value; }
int TDornixTNSettings::Integer(const QString& key) const { return slot(key, K::Integer).toInt(); }
void TDornixTNSettings::SetInteger(const QString& key, int value) { slot(key, K::Integer) = value; }
bool TDornixTNSettings::Flag(const QString& key) const { return slot(key, K::Flag).toBool(); }
void TDornixTNSettings::SetFlag(const QString& key, bool value) { slot(key, K::Flag) = value; }
double TDornixTNSettings::Number(const QString& key) const { return slot(key, K::Float).toDouble(); }
void TDornixTNSettings::SetNumber(const QString& key, double value) { slot(key, K::Float) = value; }

// Asks for the field's own kind, so the kinds always agree and only an unknown key can throw.
QVariant TDornixTNSettings::Value(const QString& key) const { return slot(key, Field(key).kind); }
