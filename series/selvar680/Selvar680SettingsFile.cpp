#include "series/selvar680/Selvar680SettingsFile.h"

#include "foundation/DeviceSettingsFile.h"
#include "foundation/IniFile.h"
#include "foundation/SettingsFileValues.h"
#include "device/RegisterEntries.h"
#include "device/UnreportedFields.h"
#include "series/selvar680/Selvar680Alarm.h"
#include "series/selvar680/Selvar680DecodeSettings.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <array>

namespace {

using S = TSelvar680Settings;
using Section = Selvar680Section;

// The scramble constant of the module passwords.
constexpr int kScramble = 0x5A;
const QChar kScrambleMark(0x60);

// Builds the key table a run at a time.
class KeyTable {
public:
    KeyTable(QList<Selvar680FileKey>& keys, Section section) : m_keys(keys), m_section(section) {}

    void section(Section section) { m_section = section; }
    template <typename Field>
    void add(const QString& key, Field* field)
    {
        m_keys.append({m_section, key, field});
    }
    template <typename Field>
    void add(const char* key, Field* field)
    {
        add(QLatin1String(key), field);
    }
    // prefix + n + suffix for n = first, first + 1, ... over the elements.
    template <typename Field, size_t N>
    void run(const QString& prefix, std::array<Field, N>& fields, const QString& suffix = {}, int first = 1)
    {
        for (size_t i = 0; i < fields.size(); ++i)
            add(prefix + QString::number(first + int(i)) + suffix, &fields[i]);
    }
    // One key per name, in order, for consecutive elements.
    template <typename Field, size_t N>
    void names(const char* const (&keys)[N], Field* first)
    {
        for (const char* key : keys)
            add(key, first++);
    }

private:
    QList<Selvar680FileKey>& m_keys;
    Section m_section;
};

QString Str(const char* text) { return QLatin1String(text); }

void AddGeneral(KeyTable& t, S& s)
{
    t.add("Password", &s.PasswordText);
    t.add("RatingU", &s.RatedVoltageText);
    t.add("Address", &s.DeviceAddressText);
    t.add("Parity1", &s.Rs485Parity);
    t.add("Parity2", &s.ExtParity);
    t.add("Baudrate1", &s.Rs485BaudText);
    t.add("Baudrate2", &s.ExtBaudText);
    t.add("DO1PulseUser", &s.Do1PulseSource);
    t.add("DO2PulseUser", &s.Do2PulseSource);
    t.add("EnergyPulseConst", &s.PulseConstText);
    t.add("EnergyPulseWidth", &s.PulseWidthText);
    t.add("DI_TriggerContion", &s.DiTriggerCondition);
    t.add("DI_Syn_Sourse", &s.DiSyncSource);
    t.add("VARPFConvention", &s.VarPfConvention);
    t.add("QCalcMethod", &s.VarCalcMethod);
    t.add("DemandAlgorithmic", &s.DemandType);
    t.add("DemandCycle", &s.DemandCycleText);
    t.add("DemandSubCycle", &s.DemandSubCycleText);
    t.add("CycleStartTime", &s.CycleStartTimeText);
    t.add("CycleShowTime", &s.CycleShowTimeText);
    t.add("PowerDecimal", &s.PowerDecimalText);
    t.add("BackLightTime", &s.BacklightTimeText);
    t.add("NetModuleType", &s.NetModuleKind);
    t.names(Selvar680SealKeys, s.SealOptions.data());
}

void AddUsersAndInputs(KeyTable& t, S& s)
{
    t.run(Str("UserName"), s.UserNames);
    for (int n = 0; n < 18; ++n)
        t.add(QStringLiteral("User%1Ch").arg(n + 1), &s.UserChannels[n]);
    t.run(Str("EnableUser"), s.UserEnabled);
    t.add("Phase3Wiring", &s.ThreePhaseWiring);
    t.run(Str("Ch"), s.CtFullScaleTexts, Str("CCT"), 101);

    t.run(Str("DI"), s.DiTypes, Str("Type"));
    t.run(Str("DI"), s.DiPulseTexts, Str("Pulse"));
    t.run(Str("DI"), s.DiUnitValueTexts, Str("dimension"));
    t.run(Str("DI"), s.DiUnits, Str("Units"));
    t.add("ROOutPutTime", &s.RoAlarmOutputTimeText);
    t.add("ROPulseWidth", &s.RoPulseWidthText);
    t.run(Str("RO"), s.RoTypes, Str("Type"));
    t.run(Str("RO"), s.RoOutputModes, Str("OutMode"));
    t.run(Str("EventAlarmCh"), s.EventAlarmEnabled);
    t.run(Str("EventAlarmOutputRO_"), s.EventAlarmRelays);
}

void AddAlarms(KeyTable& t, S& s)
{
    t.add("AlarmEnabled", &s.AlarmEnabled);
    t.run(Str("EnabledAlarmCh"), s.AlarmChannelEnabled);
    t.run(Str("AlarmVar"), s.AlarmGroups);
    t.run(Str("AlarmVar"), s.AlarmParameterNames, Str("DataType"));
    t.run(Str("AlarmCondition"), s.AlarmConditions);
    t.run(Str("AlarmOutputRO_"), s.AlarmOutputs);
    t.run(Str("AlarmTarget"), s.AlarmSetpointTexts);
    t.run(Str("AlarmDelay"), s.AlarmDelayTexts);
}

void AddNetModules(KeyTable& t, S& s)
{
    t.add("MNet_AutoIP", &s.NetDhcp);
    t.names(Selvar680NetIpKeys, s.NetIpTexts.data());
    t.add("MNet_ModbusPort", &s.NetModbusPortText);
    t.add("MNet_WebPort", &s.NetWebPortText);
    t.add("MNet_DeviceDescription", &s.NetDescription);
    t.add("MNet_Language", &s.NetLanguage);
    t.add("MNet_Password", &s.NetPassword);
    t.add("MNet_MailFrom", &s.MailFrom);
    t.run(Str("MNet_MailTo"), s.MailTo);
    t.add("MNet_MailSubject", &s.MailSubject);
    t.add("MNet_MailInterval", &s.MailIntervalText);
    t.add("MNet_MailServer", &s.MailServer);
    t.add("MNet_SMTPUserName", &s.SmtpUserName);
    t.add("MNet_SMTPUserPassword", &s.SmtpPassword);
    t.names(Selvar680MailContentKeys, s.MailContents.data());
}

void AddDataLogs(KeyTable& t, std::array<TDataLogSettings, 3>& logs)
{
    for (int log = 0; log < 3; ++log) {
        TDataLogSettings& d = logs[log];
        const QString l = QStringLiteral("Log%1_").arg(log + 1);
        t.add(l + Str("Registers"), &d.Registers);
        t.add(l + Str("Sectors"), &d.Sectors);
        t.add(l + Str("Interval"), &d.Interval);
        t.add(l + Str("BytesUsed"), &d.BytesUsed);
        t.add(l + Str("BytesRemaining"), &d.BytesRemaining);
        t.add(l + Str("LoggingTimer"), &d.LoggingMode);
        t.add(l + Str("TrackBar"), &d.SectorEnd);
        t.add(l + Str("StartDate"), &d.StartDate);
        t.add(l + Str("StartTime"), &d.StartTime);
        t.add(l + Str("EndDate"), &d.EndDate);
        t.add(l + Str("EndTime"), &d.EndTime);
        t.add(l + Str("ScheduledMode"), &d.ScheduledMode);
        t.add(l + Str("ScheduledHour"), &d.ScheduledHour);
        t.add(l + Str("ScheduledMinute"), &d.ScheduledMinute);
        t.add(l + Str("DataLogSet"), &d.RegisterListText);
    }
}

void AddTimeOfUse(KeyTable& t, S& s)
{
    t.add("YearTimeZoneNo.", &s.TouSeasonCount);
    t.add("TariffNo.", &s.TouTariffCount);
    t.add("DailyNo.", &s.TouSegmentCount);
    t.add("DailyMeterNo.", &s.TouScheduleCount);
    static const char* const kWeekend[] = {"WKMon", "WKTues", "WKWedn", "WKThur", "WKFri", "WKSat", "WKSun"};
    t.names(kWeekend, s.TouWeekendDays.data());
    t.add("WeekendNo.", &s.TouWeekendSchedule);
    t.add("SpecialDayNo.", &s.TouHolidayCount);
    t.add("FaultStatusWord1", &s.TouFaultStatusWord1);
    t.add("FaultStatusWord2", &s.TouFaultStatusWord2);
    t.add("CurrentTariff", &s.TouCurrentTariff);
    t.add("TOUEnable", &s.TouEnable);
    t.add("ResetInitialization", &s.TouRestoreDefaults);
    t.add("BalanceType", &s.TouBillingMode);
    t.add("BalanceDay", &s.TouBillingDay);
    t.add("BalanceHour", &s.TouBillingHour);
    t.run(Str("TimeZone"), s.TouSeasons);
    t.run(Str("OfficialHoliday"), s.TouHolidays);
    for (int schedule = 0; schedule < 8; ++schedule)
        t.run(QStringLiteral("DayTime%1_").arg(schedule + 1), s.TouSegments[schedule]);

    t.add("DSTEnable", &s.DstEnable);
    t.add("DSTFormat", &s.DstFormat);
    t.add("DSTStartMonth1", &s.DstStartMonth1);
    t.add("DSTStartDay1", &s.DstStartDay1);
    t.add("DSTStartHour1", &s.DstStartHour1);
    t.add("DSTStartMinute1", &s.DstStartMinute1);
    t.add("DSTStartAjTime1", &s.DstStartAdjust1);
    t.add("DSTEndMonth1", &s.DstEndMonth1);
    t.add("DSTEndDay1", &s.DstEndDay1);
    t.add("DSTEndHour1", &s.DstEndHour1);
    t.add("DSTEndMinute1", &s.DstEndMinute1);
    t.add("DSTEndAjTime1", &s.DstEndAdjust1);
    t.add("DSTStartMonth2", &s.DstStartMonth2);
    t.add("DSTStartWeek2", &s.DstStartWeekday2);
    t.add("DSTStartWeekNum2", &s.DstStartWeekNum2);
    t.add("DSTStartHour2", &s.DstStartHour2);
    t.add("DSTStartMinute2", &s.DstStartMinute2);
    t.add("DSTStartAjTime2", &s.DstStartAdjust2);
    t.add("DSTEndMonth2", &s.DstEndMonth2);
    t.add("DSTEndWeek2", &s.DstEndWeekday2);
    t.add("DSTEndWeekNum2", &s.DstEndWeekNum2);
    t.add("DSTEndHour2", &s.DstEndHour2);
    t.add("DSTEndMinute2", &s.DstEndMinute2);
    t.add("DSTEndAjTime2", &s.DstEndAdjust2);
}

void AddHolidays(KeyTable& t, S& s)
{
    t.add("HoliSetEnable", &s.HolidayYearsEnable);
    t.add("HolidayStartYear", &s.HolidayStartYear);
    t.add("HolidayEndYear", &s.HolidayEndYear);
    // Entry keys count the tables from 0, the year and count keys from 1.
    for (int table = 0; table < 10; ++table) {
        t.run(QStringLiteral("Year%1Hiliday").arg(table), s.HolidayTableEntries[table]);
        t.add(QStringLiteral("YearSettings%1").arg(table + 1), &s.HolidayTableYear[table]);
        t.add(QStringLiteral("HolidayNum%1").arg(table + 1), &s.HolidayTableCount[table]);
    }

    t.section(Section::HolidayCodes);
    t.run(Str("ActualDate"), s.HolidayCodeDates);
    t.run(Str("HolidayCode"), s.HolidayCodes);
    t.run(Str("Sched"), s.HolidayCodeSchedules);
}

void AddPulseInputs(KeyTable& t, S& s, QList<double>& ratios)
{
    t.section(Section::PulseInput);
    t.run(Str("DI"), s.PulseInputNames, Str("_Name"));
    t.run(Str("DI"), s.PulseInputCategories, Str("_Category"));
    t.run(Str("DI"), s.PulseInputUnits, Str("_Unit"));
    ratios.resize(qsizetype(s.PulseInputNames.size()), 1.0);
    for (qsizetype k = 0; k < ratios.size(); ++k)
        t.add(QStringLiteral("DI%1_Ratio").arg(k + 1), &ratios[k]);
}

bool IsIPAddressKey(const QString& key)
{
    static const QStringList keys = {QStringLiteral("MNet_IPAddr"), QStringLiteral("MNet_SubnetMask"),
                                     QStringLiteral("MNet_Gateway"), QStringLiteral("MNet_DNS1"),
                                     QStringLiteral("MNet_DNS2")};
    return keys.contains(key);
}

// Texts of numbers with decimals, which the pages show in the user's form: the inputs' unit values.
bool IsDecimalText(const QString& key)
{
    return key.startsWith(QLatin1String("DI")) && key.endsWith(QLatin1String("dimension"));
}

struct Writer {
    IniFile& file;
    const QString& section;
    const QString& key;

    void operator()(const QString* v) const
    {
        if (IsDecimalText(key))
            WriteSettingsDecimal(file, section, key, *v);
        else
            WriteSettingsText(file, section, key, *v, Selvar680KeyIsSecret(key));
    }
    void operator()(const int* v) const { file.writeInteger(section, key, *v); }
    void operator()(const bool* v) const { file.writeBool(section, key, *v); }
    void operator()(const double* v) const { file.writeString(section, key, SettingsNumberText(*v)); }
    void operator()(const QDate* v) const
    {
        file.writeString(section, key, SettingsDateOrDefaultText(*v));
    }
    void operator()(const QTime* v) const
    {
        file.writeString(section, key, SettingsTimeOrDefaultText(*v));
    }
};

struct Reader {
    SettingsFileReader& reader;
    const QString& section;
    const QString& key;

    void operator()(QString* v) const
    {
        const IniFile& file = reader.File();
        if (IsDecimalText(key)) {
            *v = ReadSettingsDecimal(file, section, key).value_or(*v);
            return;
        }
        QString text = file.readString(section, key).trimmed();
        if (Selvar680KeyIsSecret(key)) {
            if (text.isEmpty())
                return;
            if (text.startsWith(kScrambleMark))
                text = DecodeModulePassword(text.mid(1));
        }
        if (IsIPAddressKey(key))
            text = PaddedIPAddressText(text);
        *v = text;
    }
    void operator()(int* v) const { *v = reader.File().readInteger(section, key, 0); }
    void operator()(bool* v) const { *v = reader.File().readBool(section, key, false); }
    // A value that reads in no form leaves the field as it was; the reader notes the key.
    void operator()(double* v) const { *v = reader.Number(section, key, 1.0).value_or(*v); }
    void operator()(QDate* v) const { *v = reader.Date(section, key, SettingsDefaultDate()).value_or(*v); }
    void operator()(QTime* v) const { *v = reader.Time(section, key, SettingsDefaultTime()).value_or(*v); }
};

}  // namespace

QString Selvar680SectionName(Selvar680Section section)
{
    switch (section) {
    case Section::Main: return QStringLiteral("Selvar680");
    case Section::HolidayCodes: return QStringLiteral("Dornix-TN");
    case Section::PulseInput: return QStringLiteral("Selvar680_PulseInput");
    }
    return {};
}

QList<Selvar680FileKey> Selvar680FileKeys(TFormSelvar680Form& form)
{
    TSelvar680Settings& settings = form.Settings;
    QList<Selvar680FileKey> keys;
    KeyTable table(keys, Section::Main);
    AddGeneral(table, settings);
    AddUsersAndInputs(table, settings);
    AddAlarms(table, settings);
    AddNetModules(table, settings);
    AddDataLogs(table, form.DataLogSettings);
    AddTimeOfUse(table, settings);
    AddHolidays(table, settings);
    AddPulseInputs(table, settings, form.PulseInputRatios);
    return keys;
}

bool Selvar680KeyIsWrittenOnly(const QString& key) { return key == QLatin1String("Address"); }

bool Selvar680KeyIsSecret(const QString& key)
{
    return key == QLatin1String("Password") || key == QLatin1String("MNet_Password")
        || key == QLatin1String("MNet_SMTPUserPassword");
}

QList<QPair<QString, QString>> Selvar680SecretKeys()
{
    const QString main = Selvar680SectionName(Section::Main);
    return {{main, QStringLiteral("Password")},
            {main, QStringLiteral("MNet_Password")},
            {main, QStringLiteral("MNet_SMTPUserPassword")}};
}

QString EncodeModulePassword(const QString& password)
{
    QString text;
    for (const QChar c : password)
        text += QStringLiteral("%1").arg((c.unicode() + kScramble) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

QString DecodeModulePassword(const QString& scrambled)
{
    QString text;
    for (qsizetype i = 0; i + 1 < scrambled.size(); i += 2) {
        bool ok = false;
        int code = scrambled.mid(i, 2).toInt(&ok, 16);
        if (!ok)
            code = 0;
        text += QChar((code - kScramble) & 0xFF);
    }
    return text;
}

QString Selvar680RealText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

namespace {

QString AlarmGroupKey(int channel) { return QStringLiteral("AlarmVar%1").arg(channel + 1); }

// An alarm channel whose parameter the catalogue does not name (no group and name stand for it)
// files the meter's parameter number in its group key, as -2 minus the number, so that it comes
// back; a group key of 0 or more is a group, as such files always held it.
void WriteUnnamedAlarmParameters(IniFile& file, const TSelvar680Settings& s)
{
    const QString section = Selvar680SectionName(Section::Main);
    for (int k = 0; k < Selvar680Alarm::ChannelCount; ++k)
        if (s.AlarmParameterNames[k].isEmpty())
            file.writeInteger(section, AlarmGroupKey(k), FiledCodePlace(s.AlarmParameterIndexes[k], {}));
}

void ReadUnnamedAlarmParameters(const IniFile& file, TSelvar680Settings& s)
{
    const QString section = Selvar680SectionName(Section::Main);
    for (int k = 0; k < Selvar680Alarm::ChannelCount; ++k) {
        if (!SettingsFileHoldsKey(file, section, AlarmGroupKey(k)))
            continue;
        const int filed = file.readInteger(section, AlarmGroupKey(k), 0);
        if (filed > -2)
            continue;
        const int index = CodeOfFiledPlace(filed, {});
        s.AlarmParameterIndexes[k] = index;
        s.AlarmGroups[k] = Selvar680Alarm::AlarmGroupIndex(Selvar680Alarm::AlarmGroupName(index));
        s.AlarmParameterNames[k].clear();
    }
}

// The record a key's field shares: the alarm group key and the name key choose one parameter.
QString RecordKeyOf(const QString& key)
{
    static const QRegularExpression alarmGroup(QStringLiteral("^AlarmVar\\d+$"));
    return alarmGroup.match(key).hasMatch() ? key + QLatin1String("DataType") : key;
}

QVariant ValueOf(const Selvar680FieldRef& field)
{
    return std::visit([](const auto* value) { return QVariant::fromValue(*value); }, field);
}

// The sections of fields decoded from the meter's blocks: the settings and the holiday-code
// definitions; the pulse inputs' names and units are the user's alone.
bool OfBlockWords(Section section) { return section == Section::Main || section == Section::HolidayCodes; }

// The fields of the settings blocks filed blank while their block was not reported, found from the
// decoders (FindDecodedFields), and the value each holds in a new window. A text the meter may leave
// blank (a name, an address, a list) is left out of the file instead.
struct SettingsBlockFields {
    DecodedFields decoded;
    QHash<QString, QVariant> defaults;
};

const SettingsBlockFields& BlockFields()
{
    static const SettingsBlockFields table = [] {
        SettingsBlockFields t;
        TFormSelvar680Form scratch(nullptr, 0);
        QList<Selvar680FileKey> keys;
        QStringList names;
        for (const Selvar680FileKey& key : Selvar680FileKeys(scratch))
            if (OfBlockWords(key.section) && !Selvar680KeyIsWrittenOnly(key.key) && !Selvar680KeyIsSecret(key.key)) {
                keys.append(key);
                names.append(key.key);
            }
        const auto snapshot = [&keys](const TFormSelvar680Form&) {
            QList<QVariant> values;
            values.reserve(keys.size());
            for (const Selvar680FileKey& key : keys)
                values.append(ValueOf(key.field));
            return values;
        };
        const QList<QVariant> defaults = snapshot(scratch);
        for (qsizetype i = 0; i < names.size(); ++i)
            t.defaults.insert(names[i], defaults[i]);
        const QList<Selvar680Block> blocks = Selvar680SettingsBlocks() + Selvar680DataLogBlocks() + Selvar680TOUBlocks()
                                             + Selvar680HolidayBlocks();
        t.decoded = FindDecodedFields(
            scratch, blocks, names, snapshot, [](TFormSelvar680Form& form) -> FieldWords& { return form.Settings.Record; },
            RecordKeyOf);
        return t;
    }();
    return table;
}

// A field of those blocks that no word leaves blank: filed blank, it was not reported.
bool IsBlockWordKey(const QString& key)
{
    static const QSet<QString> keys = [] {
        QSet<QString> all;
        for (const BlockWordField& field : BlockFields().decoded.fields)
            if (BlockFields().decoded.NeverBlankFromTheMeter(field.key))
                all.insert(field.key);
        return all;
    }();
    return keys.contains(key);
}

// A field of a settings block filed blank while its block was not reported gives nothing. The
// alarm name and setpoint are read with the rule's group: they give nothing with it filed blank.
bool FiledBlankWhileNotReported(const IniFile& file, const QString& section, const QString& key)
{
    static const QRegularExpression readWithGroup(QStringLiteral("^(?:AlarmVar(\\d+)DataType|AlarmTarget(\\d+))$"));
    if (const QRegularExpressionMatch m = readWithGroup.match(key); m.hasMatch()) {
        const QString group = QStringLiteral("AlarmVar") + (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
        return IsBlockWordKey(group) && FiledBlank(file, section, group) && FiledBlank(file, section, key);
    }
    return IsBlockWordKey(key) && FiledBlank(file, section, key);
}

// A value the file brought is encoded when written, not taken for the words this window's meter
// sent: its record goes (a data log's, of the blocks the field is decoded from); a secret filed empty leaves the
// model's, and its record, as they were.
void ForgetMeterWords(const IniFile& file, const QString& section, const QString& key, TFormSelvar680Form& form)
{
    if (Selvar680KeyIsSecret(key) && file.readString(section, key).trimmed().isEmpty())
        return;
    static const QRegularExpression logKey(QStringLiteral("^Log([1-3])_(.*)$"));
    if (const QRegularExpressionMatch m = logKey.match(key); m.hasMatch())
        ForgetFiledDataLogWords(form.DataLogSettings[size_t(m.captured(1).toInt() - 1)], m.captured(2));
    form.Settings.Record.Forget(key);
    form.Settings.Record.Forget(RecordKeyOf(key));
}

// The data log (0-2) a key of "Log1_" .. "Log3_" is of (with `field`, only that key of it), else -1.
int DataLogOfKey(const QString& key, const QString& field = {})
{
    static const QRegularExpression logKey(QStringLiteral("^Log([1-3])_(.*)$"));
    const QRegularExpressionMatch m = logKey.match(key);
    return m.hasMatch() && (field.isEmpty() || m.captured(2) == field) ? m.captured(1).toInt() - 1 : -1;
}

}  // namespace

QStringList Selvar680FieldsNotReported(const TFormSelvar680Form& form)
{
    TFormSelvar680Form& fields = const_cast<TFormSelvar680Form&>(form);
    QHash<QString, QVariant> values;
    for (const Selvar680FileKey& key : Selvar680FileKeys(fields))
        if (OfBlockWords(key.section))
            values.insert(key.key, ValueOf(key.field));
    return FieldsOfBlocksNotReported(form, BlockFields().decoded.fields, form.Settings.Record, [&](const QString& key) {
        const QString record = RecordKeyOf(key);
        return values.value(key) == BlockFields().defaults.value(key) && !form.Settings.Record.Has(record)
               && !form.Settings.Record.HasFiled(record);
    });
}

void WriteSelvar680Settings(IniFile& file, const TFormSelvar680Form& form, const QStringList& notReported)
{
    // The key table binds fields for reading and writing alike; writing only reads them.
    TFormSelvar680Form& fields = const_cast<TFormSelvar680Form&>(form);
    for (const Selvar680FileKey& key : Selvar680FileKeys(fields)) {
        const QString section = Selvar680SectionName(key.section);
        std::visit(Writer{file, section, key.key}, key.field);
        // After a data log's keys, the parts of its schedule as the meter's words.
        if (const int log = DataLogOfKey(key.key, QStringLiteral("DataLogSet")); log >= 0)
            WriteDataLogScheduleWords(file, section, QStringLiteral("Log%1_").arg(log + 1),
                                      form.DataLogSettings[size_t(log)]);
    }
    WriteUnnamedAlarmParameters(file, form.Settings);
    for (const Selvar680FileKey& key : Selvar680FileKeys(fields))
        if (OfBlockWords(key.section) && notReported.contains(key.key))
            FileBlank(file, Selvar680SectionName(key.section), {key.key},
                      [](const QString& k) { return BlockFields().decoded.mayBeBlank.contains(k); });
}

QStringList ReadSelvar680Settings(const IniFile& file, TFormSelvar680Form& form)
{
    SettingsFileReader reader(file);
    static const QRegularExpression dailyStart(QStringLiteral("^Log([1-3])_Scheduled(Hour|Minute)$"));
    QList<QRegularExpressionMatch> dailyStarts;
    QHash<int, QString> logSections;
    for (const Selvar680FileKey& key : Selvar680FileKeys(form)) {
        const QString section = Selvar680SectionName(key.section);
        if (Selvar680KeyIsWrittenOnly(key.key) || !SettingsFileHoldsKey(file, section, key.key))
            continue;
        if (OfBlockWords(key.section) && FiledBlankWhileNotReported(file, section, key.key))
            continue;
        std::visit(Reader{reader, section, key.key}, key.field);
        ForgetMeterWords(file, section, key.key, form);
        // What the file gave a text is no edit of the user's: a number goes as its nearest word. A
        // choice or flag the file gave is no default the window holds.
        if (key.section == Section::Main && DataLogOfKey(key.key) < 0)
            form.Settings.Record.NoteFiled(key.key, ValueOf(key.field));
        if (QRegularExpressionMatch m = dailyStart.match(key.key); m.hasMatch())
            dailyStarts << m;
        if (const int log = DataLogOfKey(key.key); log >= 0)
            logSections[log] = section;
    }
    // The parts of a schedule filed as the meter's words go back as them while the texts read with
    // them are still what they decode to; a file without them (an older one) reads as before.
    for (const auto& [log, section] : logSections.asKeyValueRange())
        for (const char* suffix : {"ModeWords", "StartWords", "StopWords"})
            if (const QString key = QStringLiteral("Log%1_").arg(log + 1) + QLatin1String(suffix);
                SettingsFileHoldsKey(file, section, key))
                RecordDataLogScheduleWords(form.DataLogSettings[size_t(log)], QLatin1String(suffix), file.readString(section, key));
    // A data log's daily start hour or minute filed as the meter held it goes back as its byte of
    // the start stamp, as it would from the meter (whatever it holds); a text of no byte is the
    // user's, checked as typed. Recorded once all of the log's keys forgot the meter's words.
    for (const QRegularExpressionMatch& m : dailyStarts) {
        TDataLogSettings& log = form.DataLogSettings[size_t(m.captured(1).toInt() - 1)];
        const bool hour = m.captured(2) == QLatin1String("Hour");
        RecordFiledBits(log.Record, QLatin1String("Scheduled") + m.captured(2), hour ? log.ScheduledHour : log.ScheduledMinute,
                        hour ? 0x00FF : 0xFF00);
    }
    ReadUnnamedAlarmParameters(file, form.Settings);
    // Each data log's count follows the entries the file holds (an older file filed the count of
    // registers it left out): the registers of an entry as the log's write sends them.
    for (size_t n = 0; n < form.DataLogSettings.size(); ++n) {
        TDataLogSettings& log = form.DataLogSettings[n];
        const QString prefix = QStringLiteral("Log%1_").arg(n + 1);
        const QString section = Selvar680SectionName(Section::Main);
        if (!SettingsFileHoldsKey(file, section, prefix + QLatin1String("DataLogSet"))
            && !SettingsFileHoldsKey(file, section, prefix + QLatin1String("Registers")))
            continue;
        QStringList entries;
        TFormSelvar680Form::SplitSemicolonList(log.RegisterListText, entries);
        const std::optional<int> registers = FiledListRegisters(log.Registers, 1, entries, [&](const QString& entry) {
            QString request;
            int count = 0;
            form.AppendDataLogRegister(entry, request, count);
            return count;
        });
        if (!registers)
            continue;
        log.Registers = QString::number(*registers);
        log.BytesUsed = QString::number(2 * *registers);
        log.BytesRemaining = QString::number(228 - 2 * *registers);
    }
    return reader.UnreadableKeys();
}

QList<TInputColumn> Selvar680PulseInputColumns(const TFormSelvar680Form& form)
{
    const TSelvar680Settings& settings = form.Settings;
    QList<TInputColumn> columns;
    for (size_t k = 0; k < settings.PulseInputNames.size(); ++k) {
        TInputColumn column;
        column.Name = form.DiLogsCount(int(k)) ? settings.PulseInputNames[k] : QString();
        column.Category = settings.PulseInputCategories[k];
        column.Ratio = Selvar680RealText(form.PulseInputRatios.value(qsizetype(k), 1.0));
        column.Unit = settings.PulseInputUnits[k];
        columns.append(column);
    }
    return columns;
}

bool ImportSelvar680SettingsFile(const QString& fileName, TFormSelvar680Form& form, QString* error,
                                 QStringList* unreadable)
{
    return ImportDeviceSettingsFile(
        fileName, Selvar680SectionName(Section::Main),
        [&](const IniFile& file) {
            const QStringList notRead = ReadSelvar680Settings(file, form);
            if (unreadable)
                *unreadable = notRead;
            form.PulseInputColumns = Selvar680PulseInputColumns(form);
        },
        error, QStringLiteral("Phase3Wiring"));
}

bool ExportSelvar680SettingsFile(const QString& fileName, const TFormSelvar680Form& form, QString* error)
{
    return ExportDeviceSettingsFile(
        fileName, [&](IniFile& file) { WriteSelvar680Settings(file, form, Selvar680FieldsNotReported(form)); },
        Selvar680SecretKeys(), error);
}

// --- the logic form's file operations --------------------------------------------------------------

bool TFormSelvar680Form::ImportSettings(const QString& fileName)
{
    // A file that cannot be read leaves the model as it is; the caller reports it.
    QStringList unreadable;
    if (!ImportSelvar680SettingsFile(fileName, *this, nullptr, &unreadable))
        return false;
    ReportUnreadableSettings(fileName, unreadable);
    return TFormDeviceLogic::ImportSettings(fileName);
}

void TFormSelvar680Form::ExportSettings(const QString& fileName, bool takeVisiblePage)
{
    TFormDeviceLogic::ExportSettings(fileName, takeVisiblePage);
    // A file that cannot be written stays as it was, which the caller sees and reports.
    ExportSelvar680SettingsFile(fileName, *this);
}

QStringList TFormSelvar680Form::SettingsFieldsNotReported() const { return Selvar680FieldsNotReported(*this); }

QString TFormSelvar680Form::EncodeModulePassword(const QString& password) { return ::EncodeModulePassword(password); }
QString TFormSelvar680Form::DecodeModulePassword(const QString& scrambled) { return ::DecodeModulePassword(scrambled); }
