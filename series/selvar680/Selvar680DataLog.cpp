// The three on-board data logs: their settings blocks and writers, the record-window reader and
// the text of a logged value.
#include "device/SettingsWrite.h"
#include "series/selvar680/frmSelvar680Form.h"

#include "foundation/SettingsFileValues.h"
#include "foundation/UserPrompt.h"
#include "foundation/WireWord.h"
#include "foundation/glbMain.h"
#include "device/DataLogPage.h"
#include "device/EntryCheck.h"
#include "device/RegisterEntries.h"
#include "device/SeriesRequests.h"

#include <QHash>

#include <algorithm>

namespace {

using F = TFormSelvar680Form;

// The registers of each log: header, register list, schedule.
struct LogBlocks {
    uint16_t header;
    uint16_t list;
    uint16_t schedule;
};
constexpr LogBlocks kLogBlocks[3] = {{0x1300, 0x1302, 0x13B2}, {0x13C0, 0x13C2, 0x1472}, {0x1480, 0x1482, 0x1532}};

constexpr int kListRegisters = 117;
// Bytes of a record left for values after its number, time stamp and trailing register.
constexpr int kValueBytes = 228;
// Record bytes a window carries, and the bytes of a memory sector.

QString DecimalText(int value) { return QString::number(value); }

// A setting text as the writers take it: a whole decimal number, or the conversion error naming
// the field of key.
int SettingNumber(const QString& text, const QString& key)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value for %2").arg(text, key));
    return value;
}

// What each block's record compares: the fields decoded from it.
QVariant HeaderValue(const TDataLogSettings& s) { return QVariantList{s.Registers, s.Sectors, s.Interval}; }
// A time the bytes form none of is shown, and stored back, as 00:00:00.
QTime Shown(const QTime& time) { return time.isValid() ? time : QTime(0, 0); }
// The schedule block's parts: its mode word, then the start and stop stamps of three words each
// (the start's time carries the daily start). Each goes back as read while it and the mode are as
// decoded.
QVariant ModeValue(const TDataLogSettings& s) { return QVariantList{s.LoggingMode, s.ScheduledMode}; }
QVariant StartValue(const TDataLogSettings& s)
{
    return QVariantList{s.StartDate, Shown(s.StartTime), s.ScheduledHour, s.ScheduledMinute};
}
QVariant EndValue(const TDataLogSettings& s) { return QVariantList{s.EndDate, Shown(s.EndTime)}; }
const QString kHeader = QStringLiteral("Header");
const QString kList = QStringLiteral("DataLogSet");
const QString kMode = QStringLiteral("Mode");
const QString kStart = QStringLiteral("Start");
const QString kEnd = QStringLiteral("End");
const QString kDailyHour = QStringLiteral("ScheduledHour");
const QString kDailyMinute = QStringLiteral("ScheduledMinute");

// What a part's words decode to as a settings file gives them back: a date never set as the file's
// default date (a time of none is shown, and filed, as 00:00:00).
QDate AsFiled(const QDate& date) { return date.isValid() ? date : SettingsDefaultDate(); }
QVariant FiledModeOf(const QList<quint16>& w) { return QVariantList{w[0] == 2 ? 0 : int(w[0]), w[0] == 2}; }
QVariant FiledStartOf(const QList<quint16>& w)
{
    return QVariantList{AsFiled(F::RegistersToDate(w[0], w[1])), Shown(F::RegistersToTime(w[1], w[2])),
                        DecimalText(w[1] & 0xFF), DecimalText(w[2] >> 8)};
}
QVariant FiledStopOf(const QList<quint16>& w)
{
    return QVariantList{AsFiled(F::RegistersToDate(w[0], w[1])), Shown(F::RegistersToTime(w[1], w[2]))};
}

struct SchedulePart {
    const QString& key;
    const char* suffix;
    qsizetype words;
    QVariant (*value)(const TDataLogSettings&);
    QVariant (*filed)(const QList<quint16>&);
};
const SchedulePart kScheduleParts[] = {
    {kMode, "ModeWords", 1, &ModeValue, &FiledModeOf},
    {kStart, "StartWords", 3, &StartValue, &FiledStartOf},
    {kEnd, "StopWords", 3, &EndValue, &FiledStopOf},
};

std::optional<quint8> HeldByte(const TDataLogSettings& s, const QString& key, const QString& text)
{
    const std::optional<quint16> held = HeldFieldBits(s.Record, key, text);
    return held ? std::optional<quint8>(quint8(*held)) : std::nullopt;
}

// The held words of a block as request text, or nothing.
QString HeldData(const TDataLogSettings& s, const QString& key, const QVariant& value, qsizetype words,
                 const QVariantList& context = {})
{
    const std::optional<QList<quint16>> held = s.Record.Held(key, value, context);
    return held && held->size() == words ? WordsToQueryBytes(FieldWordsDetail::Wire(*held)) : QString();
}

}  // namespace

void WriteDataLogScheduleWords(IniFile& file, const QString& section, const QString& prefix, const TDataLogSettings& s)
{
    for (const SchedulePart& part : kScheduleParts)
        WriteFiledWords(file, section, prefix + QLatin1String(part.suffix), s.Record, part.key, part.value(s));
}

void ForgetFiledDataLogWords(TDataLogSettings& s, const QString& field)
{
    // Each field with the records of the blocks its value is part of.
    static const QHash<QString, QStringList> records = {
        {QStringLiteral("Registers"), {kHeader, kList}},
        {QStringLiteral("Sectors"), {kHeader}},
        {QStringLiteral("Interval"), {kHeader}},
        {QStringLiteral("DataLogSet"), {kList}},
        {QStringLiteral("LoggingTimer"), {kMode}},
        {QStringLiteral("ScheduledMode"), {kMode}},
        {QStringLiteral("StartDate"), {kStart}},
        {QStringLiteral("StartTime"), {kStart}},
        {QStringLiteral("EndDate"), {kEnd}},
        {QStringLiteral("EndTime"), {kEnd}},
        {QStringLiteral("ScheduledHour"), {kStart, kDailyHour}},
        {QStringLiteral("ScheduledMinute"), {kStart, kDailyMinute}},
    };
    for (const QString& record : records.value(field))
        s.Record.Forget(record);
}

void RecordDataLogScheduleWords(TDataLogSettings& s, const QString& suffix, const QString& filed)
{
    for (const SchedulePart& part : kScheduleParts)
        if (suffix == QLatin1String(part.suffix))
            RecordFiledWords(s.Record, part.key, filed, part.words, part.value(s), part.filed);
}

namespace {

// The list of log as the meter holds it: its register list up to its own header's count, blank
// (and going back as nothing the meter sent) while its header has not come.
void ShowRegisterList(F& form, int log, bool listCame)
{
    DataLogReports& reports = form.Meter.DataLogs;
    if (!reports.ListDue(form, log, listCame))
        return;
    TDataLogSettings& s = form.DataLogSettings[log];
    QStringList& list = form.DataLogRegisterLists[log];
    const std::optional<QList<uint16_t>> listed = reports.Listed(form, log);
    if (!listed) {
        list.clear();
        s.RegisterListText.clear();
        s.Record.Forget(kList);
        return;
    }
    list = form.DataLogRegisterEntries(listed->mid(0, kListRegisters));
    s.RegisterListText = F::JoinSemicolonList(list);
    // The words past the count go back as the meter held them while the list is unchanged; a
    // list of no registers made without its map goes as the entries make it.
    if (const std::optional<QList<uint16_t>> map = reports.MapWordsOf(form, log))
        s.Record.Record(kList, map->mid(0, kListRegisters), s.RegisterListText, {s.Registers});
    else
        s.Record.Forget(kList);
}

// The bytes a record of log takes and leaves, by its header's count: blank before it came.
void ShowRecordBytes(F& form, int log)
{
    TDataLogSettings& s = form.DataLogSettings[log];
    const std::optional<int> registers = form.Meter.DataLogs.Registers(form, log);
    if (!registers) {
        s.BytesUsed.clear();
        s.BytesRemaining.clear();
        return;
    }
    s.BytesUsed = DecimalText(2 * *registers);
    s.BytesRemaining = DecimalText(kValueBytes - 2 * *registers);
}

// What the header of log `came` makes, as the meter's record holds it (reported, or the default
// of a header refused as lacking): its counts and interval, the sector ends of the logs, its list
// and its bytes. Only words the meter sent go back as the header's.
void ShowByHeader(F& form, int came)
{
    DataLogReports& reports = form.Meter.DataLogs;
    TDataLogSettings& s = form.DataLogSettings[came];
    if (const std::optional<QList<uint16_t>> header = reports.Header(form, came)) {
        s.Registers = DecimalText(*reports.Registers(form, came));
        s.Sectors = DecimalText(*reports.Sectors(form, came));
        s.Interval = DecimalText(header->value(1));
        if (form.ReportedWords(reports.HeaderBlock(came), 2))
            s.Record.Record(kHeader, *header, HeaderValue(s));
        else
            s.Record.Forget(kHeader);
    }
    // The logs' sectors follow one another: each sector end counts from the start of memory.
    for (int log = 0; log < DataLogReports::Logs; ++log) {
        if (const std::optional<int> end = reports.SectorEndDue(form, log, came))
            form.DataLogSettings[log].SectorEnd = *end;
    }
    ShowRegisterList(form, came, false);
    ShowRecordBytes(form, came);
}

template <int Log>
void DecodeHeader(F& form, const QList<uint16_t>&)
{
    ShowByHeader(form, Log);
}

template <int Log>
void DecodeRegisterList(F& form, const QList<uint16_t>&)
{
    ShowRegisterList(form, Log, true);
}

template <int Log>
void DecodeSchedule(F& form, const QList<uint16_t>& words)
{
    TDataLogSettings& s = form.DataLogSettings[Log];
    s.LoggingMode = words[0];
    s.StartDate = F::RegistersToDate(words[1], words[2]);
    s.StartTime = F::RegistersToTime(words[2], words[3]);
    s.EndDate = F::RegistersToDate(words[4], words[5]);
    s.EndTime = F::RegistersToTime(words[5], words[6]);
    ShowRecordBytes(form, Log);
    // Mode 2 is shown as the first mode with its daily start time.
    s.ScheduledMode = words[0] == 2;
    if (s.ScheduledMode)
        s.LoggingMode = 0;
    // The daily start is the start's hour and minute bytes, whatever they hold.
    s.ScheduledHour = DecimalText(words[2] & 0xFF);
    s.ScheduledMinute = DecimalText(words[3] >> 8);
    s.Record.Record(kMode, words.mid(0, 1), ModeValue(s));
    s.Record.Record(kStart, words.mid(1, 3), StartValue(s));
    s.Record.Record(kEnd, words.mid(4, 3), EndValue(s));
    s.Record.Record(kDailyHour, words.mid(2, 1), s.ScheduledHour, {}, 0x00FF);
    s.Record.Record(kDailyMinute, words.mid(3, 1), s.ScheduledMinute, {}, 0xFF00);
}

// Formatters by the position of a register in a record of repeated quantities.
using Formatter = QString (F::*)(quint16, quint16) const;

struct RecordLayout {
    uint16_t first;
    uint16_t last;
    int stride;
    std::initializer_list<std::pair<int, Formatter>> offsets;
};

const RecordLayout kRecordLayouts[] = {
    {0x2100, 0x21D7, 12,
     {{0, &F::FormatFloatCurrent}, {2, &F::FormatFloatActivePower}, {4, &F::FormatFloatReactivePower},
      {6, &F::FormatFloatApparentPower}, {8, &F::FormatFloatPowerFactor}, {10, &F::FormatFloatLoadType}}},
    {0x21D8, 0x2213, 10,
     {{0, &F::FormatFloatActivePower}, {2, &F::FormatFloatReactivePower}, {4, &F::FormatFloatApparentPower},
      {6, &F::FormatFloatPowerFactor}, {8, &F::FormatFloatLoadType}}},
    {0x2D87, 0x300E, 36,
     {{0, &F::FormatFloatCurrent}, {2, &F::FormatFloatCurrent}, {4, &F::FormatFloatCurrent},
      {9, &F::FormatFloatActivePower}, {11, &F::FormatFloatActivePower}, {13, &F::FormatFloatActivePower},
      {18, &F::FormatFloatReactivePower}, {20, &F::FormatFloatReactivePower}, {22, &F::FormatFloatReactivePower},
      {27, &F::FormatFloatApparentPower}, {29, &F::FormatFloatApparentPower}, {31, &F::FormatFloatApparentPower}}},
    {0x300F, 0x30B0, 27,
     {{0, &F::FormatFloatActivePower}, {2, &F::FormatFloatActivePower}, {4, &F::FormatFloatActivePower},
      {9, &F::FormatFloatReactivePower}, {11, &F::FormatFloatReactivePower}, {13, &F::FormatFloatReactivePower},
      {18, &F::FormatFloatApparentPower}, {20, &F::FormatFloatApparentPower}, {22, &F::FormatFloatApparentPower}}},
};

// Incoming real-time registers: single registers or inclusive ranges (even registers only where
// marked) and their formatter.
struct IncomingRange {
    uint16_t first;
    uint16_t last;
    bool evenOnly;
    Formatter format;
};

const IncomingRange kIncoming[] = {
    {0x2000, 0x2000, false, &F::FormatFloatFrequency},
    {0x2002, 0x2010, true, &F::FormatFloatVoltage},
    {0x2012, 0x2018, true, &F::FormatFloatCurrent},
    {0x201A, 0x201A, false, &F::FormatFloatActivePower},
    {0x2024, 0x2028, false, &F::FormatFloatActivePower},
    {0x201C, 0x201C, false, &F::FormatFloatReactivePower},
    {0x202A, 0x202E, false, &F::FormatFloatReactivePower},
    {0x201E, 0x201E, false, &F::FormatFloatApparentPower},
    {0x2030, 0x2034, false, &F::FormatFloatApparentPower},
    {0x2020, 0x2020, false, &F::FormatFloatPowerFactor},
    {0x2036, 0x203A, false, &F::FormatFloatPowerFactor},
    {0x2022, 0x2022, false, &F::FormatFloatLoadType},
    {0x203C, 0x2040, false, &F::FormatFloatLoadType},
    {0x2500, 0x2537, false, &F::FormatEnergyKWh},
    {0x2600, 0x2717, false, &F::FormatEnergyKWh},
    {0x2900, 0x2A17, false, &F::FormatEnergyKWh},
    {0x2B00, 0x2B37, false, &F::FormatEnergyKvarh},
    {0x2B38, 0x2B6F, false, &F::FormatEnergyKVAh},
};

bool In(int address, int first, int last) { return address >= first && address <= last; }

// The two-register formatter of a register, or nullptr.
Formatter TwoRegisterFormat(int address)
{
    for (const IncomingRange& range : kIncoming)
        if (In(address, range.first, range.last) && (!range.evenOnly || address % 2 == 0))
            return range.format;
    if (In(address, 0x2D00, 0x2D86)) {
        const int offset = (address - 0x2D00) % 9;
        if (offset != 0 && offset != 2 && offset != 4)
            return nullptr;
        constexpr Formatter byQuantity[] = {&F::FormatFloatActivePower, &F::FormatFloatReactivePower,
                                            &F::FormatFloatApparentPower, &F::FormatFloatCurrent};
        return byQuantity[((address - 0x2D00) / 9) % 4];
    }
    for (const RecordLayout& layout : kRecordLayouts) {
        if (!In(address, layout.first, layout.last))
            continue;
        const int offset = (address - layout.first) % layout.stride;
        for (const auto& [at, format] : layout.offsets)
            if (at == offset)
                return format;
        return nullptr;
    }
    return nullptr;
}

} // namespace

void TFormSelvar680Form::ReadRefusedAsLacking(uint16_t first, int count)
{
    // A header refused as lacking counts as reported with its default: no registers, no sectors,
    // and with them no list.
    for (int log = 0; log < DataLogReports::Logs; ++log) {
        const uint16_t header = Meter.DataLogs.HeaderBlock(log);
        if (first <= header && header < first + count && !ReportedWords(header, 2))
            ShowByHeader(*this, log);
    }
}

QList<Selvar680Block> Selvar680DataLogBlocks()
{
    return {
        {0x1300, 2, DecodeHeader<0>},         {0x13C0, 2, DecodeHeader<1>},         {0x1480, 2, DecodeHeader<2>},
        {0x1302, 117, DecodeRegisterList<0>}, {0x13C2, 117, DecodeRegisterList<1>}, {0x1482, 117, DecodeRegisterList<2>},
        {0x13B2, 8, DecodeSchedule<0>},       {0x1472, 8, DecodeSchedule<1>},       {0x1532, 8, DecodeSchedule<2>},
    };
}

// --- register lists -----------------------------------------------------------------------------------

QStringList TFormSelvar680Form::DataLogRegisterEntries(const QList<uint16_t>& registers) const
{
    // A register no catalogue entry names is an entry of no name, so the list holds every one.
    return RegisterListEntries(
        registers, [this](uint16_t reg) { return DataLogRegisterLabel(reg); },
        [this](uint16_t reg) { return DataLogRegisterSize(reg); });
}

QString TFormSelvar680Form::JoinSemicolonList(const QStringList& list)
{
    QString text;
    for (const QString& item : list)
        text += item + QLatin1Char(';');
    return text;
}

void TFormSelvar680Form::SplitSemicolonList(const QString& text, QStringList& list)
{
    list.clear();
    QStringList parts = text.split(QLatin1Char(';'));
    parts.removeLast();  // what follows the last ";" is no item
    list += parts;
}

// --- writers ------------------------------------------------------------------------------------------

QString TFormSelvar680Form::DateToQueryBytes(const QDate& date, const QString& field)
{
    return ScheduleDateBytes(date, field);
}

QString TFormSelvar680Form::TimeToQueryBytes(const QTime& time) { return ScheduleTimeBytes(time); }

void TFormSelvar680Form::SendDataLog1Settings() { SendDataLogSettings(0); }
void TFormSelvar680Form::SendDataLog2Settings() { SendDataLogSettings(1); }
void TFormSelvar680Form::SendDataLog3Settings() { SendDataLogSettings(2); }

bool TFormSelvar680Form::DataLogListAsRead(int log) const
{
    const TDataLogSettings& s = DataLogSettings.at(size_t(log));
    return !HeldData(s, kList, s.RegisterListText, kListRegisters, {s.Registers}).isEmpty();
}

void TFormSelvar680Form::SendDataLogSettings(int log)
{
    if (log < 0 || log > 2)
        return;
    TDataLogSettings& s = DataLogSettings[log];
    const LogBlocks& blocks = kLogBlocks[log];
    const QString key = QStringLiteral("Log%1_").arg(log + 1);

    // A count or list left blank is the meter's, which the write waits for where it has not come.
    const QString caption = QStringLiteral("Data Log %1").arg(log + 1);
    if (!Meter.DataLogs.LayoutKnownFor(*this, log, caption, s.Registers, s.RegisterListText))
        return;
    const int registers = Meter.DataLogs.RegistersFor(*this, log, s.Registers, [&] {
        return int(SettingNumber(s.Registers, key + QLatin1String("Registers")));
    });

    // The list as the page stored it (or the settings file held it); the meter's own list and
    // count, untouched, go back as read (registers no entry names, a count past the list included).
    const QString heldHeader = HeldData(s, kHeader, HeaderValue(s), 2);
    QString registerText = HeldData(s, kList, s.RegisterListText, kListRegisters, {s.Registers});
    const bool listHeld = !registerText.isEmpty();
    int count = listHeld ? kListRegisters : 0;
    if (!listHeld) {
        QStringList entries;
        SplitSemicolonList(s.RegisterListText, entries);
        // A list the meter cannot take whole (one filed by the other model naming quantities this
        // one cannot log, or an edited file's holding more than a record takes) is refused naming
        // what is wrong, not sent without them or cut by the meter. An entry listed again goes
        // again, as the meter holds such a list.
        const RegisterListLimits limits{.logs = [this](const QString& entry) { return FindDataLogRegister(entry) >= 0; },
                                        .registersOf =
                                            [this](const QString& entry) {
                                                QString request;
                                                int registers = 0;
                                                AppendDataLogRegister(entry, request, registers);
                                                return registers > 0 ? registers : EntryRegisterCount(entry, [this](uint16_t reg) {
                                                    return DataLogRegisterSize(reg);
                                                });
                                            },
                                        .mostRegisters = kValueBytes / 2};
        if (const QString refusal = RegisterListRefusal(QStringLiteral("Data Log %1").arg(log + 1), entries, limits);
            !refusal.isEmpty()) {
            Prompt().info(QStringLiteral("The value of Registers is wrong. Please click the [Clear All] button, and try "
                                         "again.\n")
                          + refusal);
            return;
        }
        for (const QString& entry : entries)
            AppendDataLogRegister(entry, registerText, count);
    }
    // A list longer than its block would make a malformed write.
    if (!listHeld && (registers != count || count > kListRegisters)) {
        Prompt().info(QStringLiteral(
            "The value of Registers is wrong. Please click the [Clear All] button, and try again."));
        return;
    }

    // Every request is built before the first is queued, so a text without a number leaves the
    // queue as it was.
    // Registers and sectors are a byte each: a larger number would make a malformed request.
    // Sectors and interval as entered; left blank, as the meter's header holds them.
    QString headerBytes = heldHeader;
    if (headerBytes.isEmpty()) {
        const WireByte registersByte = s.Registers.trimmed().isEmpty()
                                           ? WireByte::Bits(quint8(registers))
                                           : EntryCheck::UnsignedByte(s.Registers, key + QLatin1String("Registers"));
        const std::optional<QString> sectorsAndInterval = Meter.DataLogs.SectorsAndIntervalFor(
            *this, log, caption, s.Sectors,
            [&] { return EntryCheck::UnsignedByte(s.Sectors, key + QLatin1String("Sectors")); }, s.Interval,
            [&] { return EntryCheck::Unsigned16(s.Interval, key + QLatin1String("Interval")); });
        if (!sectorsAndInterval)
            return;
        headerBytes = ByteToQueryByte(registersByte) + *sectorsAndInterval;
    }
    QStringList requests;
    requests << QStringLiteral("01,10") + WordToQueryBytes(ProgramWord(blocks.header)) + QStringLiteral(",00,02,04")
                    + headerBytes;
    for (int i = count; i < kListRegisters; ++i)
        registerText += QStringLiteral(",00,00");
    requests << QStringLiteral("01,10") + WordToQueryBytes(ProgramWord(blocks.list)) + QStringLiteral(",00,75,EA") + registerText;

    // The mode, and each stamp while it and the mode are untouched, go back as read; a stamp the
    // user changed, or both once the mode changed, as the page shows them.
    const bool scheduled = s.LoggingMode == 0 && s.ScheduledMode;
    const QString heldMode = HeldData(s, kMode, ModeValue(s), 1);
    const QString modeBytes = !heldMode.isEmpty() ? heldMode
        : WordToQueryBytes(ProgramWord(scheduled ? 2 : EntryCheck::Choice(s.LoggingMode, key + QLatin1String("LoggingTimer"))));
    QTime startTime = s.StartTime;
    QString startBytes = heldMode.isEmpty() ? QString() : HeldData(s, kStart, StartValue(s), 3);
    if (startBytes.isEmpty()) {
        QString timeBytes = TimeToQueryBytes(s.StartTime);
        if (scheduled) {
            // The meter starts at a time of day: a typed hour or minute beyond it is refused; the
            // meter's own goes back as it held it.
            const QString hourKey = key + QLatin1String("ScheduledHour");
            const QString minuteKey = key + QLatin1String("ScheduledMinute");
            timeBytes = DailyStartBytes(s.ScheduledHour, HeldByte(s, kDailyHour, s.ScheduledHour), hourKey,
                                        s.ScheduledMinute, HeldByte(s, kDailyMinute, s.ScheduledMinute), minuteKey);
            if (const QTime daily(s.ScheduledHour.toInt(), s.ScheduledMinute.toInt(), 0); daily.isValid())
                startTime = daily;
        }
        startBytes = DateToQueryBytes(s.StartDate, key + QLatin1String("StartDate")) + timeBytes;
    }
    QString endBytes = heldMode.isEmpty() ? QString() : HeldData(s, kEnd, EndValue(s), 3);
    if (endBytes.isEmpty())
        endBytes = DateToQueryBytes(s.EndDate, key + QLatin1String("EndDate")) + TimeToQueryBytes(s.EndTime);
    requests << QStringLiteral("01,10") + WordToQueryBytes(ProgramWord(blocks.schedule)) + QStringLiteral(",00,07,0E")
                    + modeBytes + startBytes + endBytes;
    requests << ReadRequest(blocks.header, 2) << ReadRequest(blocks.list, kListRegisters)
             << ReadRequest(blocks.schedule, 8);
    s.StartTime = startTime;
    QueueWrites(*this, requests);

    // The meter erases all three logs: a window still on its way matches no request, and a Read
    // waits for their information again.
    for (int k = 0; k < 3; ++k) {
        ForgetReportedWords(uint16_t(0x3C00 + 0x100 * k), TDataLogPage::InformationWords);
        DataLogReaders[k].RequestedFirstRecord = -1;
    }
    // The meter lays the log out anew: its header and list, and what is made of them, are not
    // known until the read-back; until then the entries stand for them.
    Meter.DataLogs.Written(*this, log);
}

// --- record windows -----------------------------------------------------------------------------------

void TFormSelvar680Form::RequestDataLogWindow(int log, int continuation)
{
    if (log < 0 || log > 2)
        return;
    TDataLogReader& reader = DataLogReaders[log];
    NextFirstRecord[log] = WindowFirstRecord;
    if (!reader.Stopped) {
        if (continuation > 0) {
            NextFirstRecord[log] += qint32(TDataLogPage::WindowAdvance(RecordsPerWindow[log]));
            if (NextFirstRecord[log] > ReadLastRecord)
                return;
        }
        const qint32 first = NextFirstRecord[log];
        reader.RequestedFirstRecord = first;
        // Before a record size was shown, the size follows from the registers per record of the
        // log's header as the meter reported it.
        qint32 recordSize = Meter.DataLogStatus[log].RecordSize;
        if (recordSize <= 0) {
            const std::optional<int> registers = Meter.DataLogs.Registers(*this, log);
            recordSize = registers ? 12 + 2 * *registers : 0;
        }
        // The first record may be one a settings write reset (-1) or a meter's reply set.
        QueueRetrieval(DataLogRetrieval, [&] {
            // Neither size known (a write of the log's layout since Read): no window can be asked
            // for, and the read ends.
            if (recordSize <= 0)
                throw WireRangeError("data-log record size not known");
            const qint32 n = qint32(DataLogWindowRecords(first, ReadLastRecord, recordSize));
            RecordsPerWindow[log] = n;
            return QStringList{QStringLiteral("01,10,3B,00,00,04,08") + ByteToQueryByte(ProgramByte(log)) + QStringLiteral(",00")
                                   + ByteToQueryByte(ProgramByte(n)) + QStringLiteral(",00") + PairToQueryBytes(ProgramPair(first)),
                               ReadRequest(0x3B00, 124)};
        });
    }
    WindowFirstRecord = NextFirstRecord[log];
    WindowRecords = RecordsPerWindow[log];
}

void TFormSelvar680Form::ContinueDataLog1Reading(int windowIndex) { ContinueDataLogReading(0, windowIndex); }
void TFormSelvar680Form::ContinueDataLog2Reading(int windowIndex) { ContinueDataLogReading(1, windowIndex); }
void TFormSelvar680Form::ContinueDataLog3Reading(int windowIndex) { ContinueDataLogReading(2, windowIndex); }

void TFormSelvar680Form::ContinueDataLogReading(int log, int windowIndex)
{
    if (log < 0 || log > 2 || DataLogReaders[log].Stopped)
        return;
    DataLogReaders[log].WindowIndex = windowIndex + 1;
    if (DataLogReaders[log].Reading)
        RequestDataLogWindow(log, windowIndex + 1);
}

// --- logged values ------------------------------------------------------------------------------------

QList<uint16_t> TFormSelvar680Form::DataLogMeterRegisters(int log) const
{
    if (log < 0 || log > 2)
        return {};
    const LogBlocks& blocks = kLogBlocks[log];
    const std::optional<uint16_t> header = ReportedWord(blocks.header);
    if (!header)
        return {};
    return ReportedWords(blocks.list, std::clamp(*header >> 8, 0, kListRegisters)).value_or(QList<uint16_t>());
}

std::optional<QList<uint16_t>> TFormSelvar680Form::DataLogMeterRegistersFor(int log)
{
    if (log < 0 || log > 2)
        return std::nullopt;
    const QString what = tr("data log register list");
    const std::optional<QList<uint16_t>> header = ReportedWordsFor(DataLogReadCaption(), kLogBlocks[log].header, 2, what);
    if (!header)
        return std::nullopt;
    if (std::clamp((*header)[0] >> 8, 0, kListRegisters) == 0)
        return QList<uint16_t>();
    // The whole list block, as the page reads it.
    if (!ReportedWordsFor(DataLogReadCaption(), kLogBlocks[log].list, kListRegisters, what))
        return std::nullopt;
    const QList<uint16_t> registers = DataLogMeterRegisters(log);
    // A DI's count or converted value reads by the DI's kind: the records wait for it too.
    const bool inputs =
        std::any_of(registers.cbegin(), registers.cend(), [](uint16_t reg) { return In(reg, 0x3A00, 0x3A1F); });
    if (inputs && !Meter.DiKinds && !ReportedWordsFor(DataLogReadCaption(), 0x080F, 28, tr("DI types")))
        return std::nullopt;
    return registers;
}

bool TFormSelvar680Form::DataLogListsReported() const
{
    for (const LogBlocks& blocks : kLogBlocks)
        if (!ReportedWords(blocks.header, 2) || !ReportedWords(blocks.list, kListRegisters))
            return false;
    return true;
}

QList<DataLogColumn> TFormSelvar680Form::DataLogColumnsOf(int log) const
{
    const auto size = [this](uint16_t reg) { return DataLogRegisterSize(reg); };
    return DataLogColumns(DataLogMeterRegisters(log), [this](uint16_t reg) { return DataLogRegisterLabel(reg); }, size);
}

void TFormSelvar680Form::FormatDataLogValue(uint16_t address, const QList<uint16_t>& values, QString& text) const
{
    text.clear();
    if (values.isEmpty())
        return;
    const quint16 first = values[0];
    const quint16 second = values.value(1);

    // A DI's count and converted value read only for a counter the meter reported.
    if (In(address, 0x3A00, 0x3A0F) && address % 2 == 0) {
        const int n = (address - 0x3A00) / 2;
        if (DiCounts(n) && values.size() >= 2)
            text = QString::number(qint32((quint32(first) << 16) | second));
        return;
    }
    if (In(address, 0x3A10, 0x3A1F) && address % 2 == 0) {
        const int n = (address - 0x3A10) / 2;
        if (DiCounts(n) && values.size() >= 2)
            text = FormatFloatTwoDecimals(first, second) + QLatin1Char(' ') + ReportedDiKind(n)->UnitText;
        return;
    }
    // One-register harmonic values.
    if (address == 0x3200 || address == 0x325F || In(address, 0x352E, 0x3533)) {
        text = FormatPercent(first);
        return;
    }
    if (address == 0x3262 || address == 0x3266 || address == 0x326A) {
        text = FormatThousandths(first);
        return;
    }
    if (In(address, 0x32A0, 0x32D5)) {
        text = (address - 0x32A0) % 3 == 2 ? FormatTenths(first) : FormatPercent2(first);
        return;
    }
    if (In(address, 0x3201, 0x326B) || In(address, 0x3300, 0x352D)) {
        text = FormatPercent2(first);
        return;
    }
    if (values.size() < 2)
        return;
    if (const Formatter format = TwoRegisterFormat(address))
        text = (this->*format)(first, second);
}
