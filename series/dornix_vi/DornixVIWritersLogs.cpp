#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/DataLogPage.h"
#include "device/EntryCheck.h"
#include "device/RegisterEntries.h"
#include "device/SeriesRequests.h"

#include <QDate>
#include <QTime>

#include <algorithm>

namespace {

using F = TFormDornixVIForm;

// A data log's record holds 114 registers (228 bytes); the list block has room for 117.
constexpr int kDataLogMaxRegisters = 114;
constexpr int kDataLogListRegisters = 117;
// The custom-read map: a byte count and 32 register addresses.
constexpr int kCustomReadMaxBytes = 64;

// A list the meter cannot take as it stands.
const QString kRegistersWrong =
    QStringLiteral("The value of Registers is wrong. Please click the [Clear All] button, and try again.");
const QString kBytesUsedWrong =
    QStringLiteral("The value of Bytes Used is wrong. Please click the [Clear All] button, and try again.");

QString LogKey(int log, const char* field) { return QStringLiteral("Log%1_").arg(log + 1) + QLatin1String(field); }

QString Zeros(int bytes) { return QStringLiteral(",00").repeated(bytes); }

QString Byte(int value) { return ByteToQueryByte(WireByte::Bits(quint8(value))); }

// A stamp's date lies in the first word and the high byte of the second; its time in the low byte
// of the first and the second word.
QString DateBytesOf(const QList<quint16>& w) { return Byte(w[0] >> 8) + Byte(w[0] & 0xFF) + Byte(w[1] >> 8); }
QString TimeBytesOf(const QList<quint16>& w) { return Byte(w[0] & 0xFF) + Byte(w[1] >> 8) + Byte(w[1] & 0xFF); }

// Whether the fields of a log's schedule block are as the meter held them: its mode (with the
// scheduled flag), then the fields of one stamp. Each stamp goes back as its words while the mode
// and that stamp are untouched, a stamp never set as its zero bytes; a stamp the user changed, or
// both once the mode changed, go as the page shows them. The start stamp's time carries the daily
// start.
bool ScheduleHeld(const DornixVISettings& s, int log, bool scheduledFlag, std::initializer_list<const char*> fields)
{
    const QString timer = LogKey(log, "LoggingTimer");
    if (!s.Words.Held(timer, s.Value(timer), {scheduledFlag}))
        return false;
    for (const char* field : fields)
        if (!s.Words.Held(LogKey(log, field), s.Value(LogKey(log, field))))
            return false;
    return true;
}

// A date or time of a stamp as the meter held its bytes while the stamp and the mode are unchanged,
// else as encode gives it.
template <class Encode>
QString StampBytes(const DornixVISettings& s, bool stampHeld, const QString& key, Encode encode)
{
    const std::optional<QList<quint16>> held = s.Words.Held(key, s.Value(key));
    if (!stampHeld || !held || held->size() != 2)
        return encode();
    return key.endsWith(QLatin1String("Date")) ? DateBytesOf(*held) : TimeBytesOf(*held);
}

// The byte of a daily start's hour or minute as the meter held it (read, or filed from it and
// imported), while the field is unchanged.
std::optional<quint8> HeldByte(const DornixVISettings& s, const QString& key)
{
    const std::optional<quint16> held = HeldFieldBits(s.Words, key, s.Value(key));
    return held ? std::optional<quint8>(quint8(*held)) : std::nullopt;
}

// The register of a list entry: the hexadecimal text before the first ":".
int EntryRegister(const QString& entry)
{
    const QString digits = entry.section(u':', 0, 0).trimmed();
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok || value > 0xFFFF)
        throw ConversionError(QStringLiteral("'%1' is not a valid register").arg(digits));
    return int(value);
}

// The registers an entry stands for; one past the last register is refused, not sent as 0000.
QString RegisterBytes(const QString& entry, int address, int size)
{
    QString data;
    for (int i = 0; i < size; ++i)
        data += WordToQueryBytes(EntryCheck::Unsigned16(address + i, entry, QStringLiteral("register")));
    return data;
}

// Whether the meter cannot take a list of entries whole (entries its catalogue does not name, more
// registers than it holds): then the list is refused under `wrongCount`, the series' message of a
// wrong count, each fault named. Pages add only names of the catalogue, so such a list comes from
// an edited file, and it goes whole or not at all; an entry named twice goes twice, as the meter
// holds such a list.
bool ListRefused(const QString& wrongCount, const QString& list, const QStringList& entries, int mostRegisters,
                 QString (*nameOf)(int), int (*sizeOf)(int))
{
    const RegisterListLimits limits{
        .logs = [nameOf](const QString& entry) {
            // An entry that names no register at all is refused by the writer as no register.
            const std::optional<uint16_t> reg = RegisterOfEntry(entry);
            return !reg || !nameOf(*reg).isEmpty();
        },
        .registersOf = [sizeOf](const QString& entry) { return EntryRegisterCount(entry, sizeOf); },
        .mostRegisters = mostRegisters};
    const QString refusal = RegisterListRefusal(list, entries, limits);
    if (refusal.isEmpty())
        return false;
    Prompt().info(wrongCount + u'\n' + refusal);
    return true;
}

struct DataLogBlocks {
    uint16_t head;
    uint16_t list;
    uint16_t mode;
};
constexpr DataLogBlocks kDataLogBlocks[3] = {{0x1100, 0x1102, 0x11B2}, {0x11C0, 0x11C2, 0x1272}, {0x1280, 0x1282, 0x1332}};

}  // namespace

QList<uint16_t> TFormDornixVIForm::DataLogMeterRegisters(int log) const
{
    if (log < 0 || log > 2)
        return {};
    const std::optional<uint16_t> head = ReportedWord(kDataLogBlocks[log].head);
    if (!head)
        return {};
    return ReportedWords(kDataLogBlocks[log].list, std::clamp(*head >> 8, 0, kDataLogListRegisters))
        .value_or(QList<uint16_t>());
}

std::optional<QList<uint16_t>> TFormDornixVIForm::DataLogMeterRegistersFor(int log)
{
    if (log < 0 || log > 2)
        return std::nullopt;
    const QString what = tr("data log register list");
    const std::optional<QList<uint16_t>> head = ReportedWordsFor(DataLogReadCaption(), kDataLogBlocks[log].head, 2, what);
    if (!head)
        return std::nullopt;
    const int count = std::clamp((*head)[0] >> 8, 0, kDataLogListRegisters);
    if (count == 0)
        return QList<uint16_t>();
    // The whole list block, as the page reads it.
    if (!ReportedWordsFor(DataLogReadCaption(), kDataLogBlocks[log].list, kDataLogListRegisters, what))
        return std::nullopt;
    return DataLogMeterRegisters(log);
}

bool TFormDornixVIForm::DataLogListsReported() const
{
    for (const DataLogBlocks& blocks : kDataLogBlocks)
        if (!ReportedWords(blocks.head, 2) || !ReportedWords(blocks.list, kDataLogListRegisters))
            return false;
    return true;
}

void TFormDornixVIForm::AppendDataLogRegister(const QString& entry, QString& data, int& count)
{
    const int address = EntryRegister(entry);
    const int size = EntryRegisterCount(entry, &DornixVICatalogue::DataLogRegisterSize);
    data += RegisterBytes(entry, address, size);
    count += size;
}

void TFormDornixVIForm::AppendCustomReadRegister(const QString& entry, QString& data, int& bytes)
{
    const int address = EntryRegister(entry);
    const int size = EntryRegisterCount(entry, &DornixVICatalogue::CustomReadRegisterSize);
    data += RegisterBytes(entry, address, size);
    bytes += 2 * size;
}

QString TFormDornixVIForm::DateToQueryBytes(const QDate& date, const QString& field)
{
    return ScheduleDateBytes(date, field);
}

QString TFormDornixVIForm::TimeToQueryBytes(const QTime& time) { return ScheduleTimeBytes(time); }

bool TFormDornixVIForm::SendDataLogSettings(int log)
{
    DornixVISettings& s = Settings;
    QStringList list;
    QTime startTime = s.Time(LogKey(log, "StartTime"));
    bool queued = false;
    bool waits = false;
    const bool ok = QueueGroupRequests([&]() -> QStringList {
        // The model's text is what a page stored or a file imported; the list follows it.
        SplitSemicolonList(s.Text(LogKey(log, "DataLogSet")), list);
        QString data;
        int count = 0;
        // The words data holds: the list block takes kDataLogListRegisters, the rest zeros.
        int dataWords = 0;
        // A count or list left blank is the meter's, which the write waits for where it has not come.
        const QString registersKey = LogKey(log, "Registers");
        if (!Meter.DataLogs.LayoutKnownFor(*this, log, QStringLiteral("Data Log %1").arg(log + 1), s.Text(registersKey),
                                           s.Text(LogKey(log, "DataLogSet")))) {
            waits = true;
            return {};
        }
        const int registers =
            Meter.DataLogs.RegistersFor(*this, log, s.Text(registersKey), [&] { return int(s.Integer(registersKey)); });
        // The list the meter reported goes back as its words, registers no entry names included.
        const QList<quint16> heldList = s.Words.Held(LogKey(log, "DataLogSet"), s.Text(LogKey(log, "DataLogSet")),
                                                     {registers}).value_or(QList<quint16>());
        if (heldList.size() == kDataLogListRegisters) {
            for (const quint16 word : heldList)
                data += WordToQueryBytes(WireWord::Bits(word));
            count = registers;
            dataWords = int(heldList.size());
        } else {
            if (ListRefused(kRegistersWrong, QStringLiteral("Data Log %1").arg(log + 1), list, kDataLogMaxRegisters,
                            &DornixVICatalogue::DataLogRegisterName, &DornixVICatalogue::DataLogRegisterSize))
                return {};
            for (const QString& entry : list)
                AppendDataLogRegister(entry, data, count);
            dataWords = count;
        }
        // A list longer than a record would overrun the list block, so it is refused as a wrong count.
        if (registers != count || count > kDataLogMaxRegisters) {
            Prompt().info(kRegistersWrong);
            return {};
        }
        // Sectors and interval as entered; left blank, as the meter's header holds them.
        const QString sectorsKey = LogKey(log, "Sectors");
        const QString intervalKey = LogKey(log, "Interval");
        const std::optional<QString> sectorsAndInterval = Meter.DataLogs.SectorsAndIntervalFor(
            *this, log, QStringLiteral("Data Log %1").arg(log + 1), s.Text(sectorsKey),
            [&] { return s.UnsignedByte(sectorsKey); }, s.Text(intervalKey), [&] { return s.Unsigned16(intervalKey); });
        if (!sectorsAndInterval) {
            waits = true;
            return {};
        }

        const QString timer = LogKey(log, "LoggingTimer");
        const bool scheduledFlag = s.Flag(LogKey(log, "ScheduledMode"));
        int mode = int(s.CheckedChoice(timer));
        const bool startHeld = ScheduleHeld(s, log, scheduledFlag, {"StartDate", "StartTime", "ScheduledHour", "ScheduledMinute"});
        const bool endHeld = ScheduleHeld(s, log, scheduledFlag, {"EndDate", "EndTime"});
        // The start time's bytes: the scheduled start travels in its hour and minute.
        QString startTimeBytes;
        if (FirmwareFrom("3.01") && mode == 0 && scheduledFlag) {
            mode = 2;
            const QString hour = LogKey(log, "ScheduledHour");
            const QString minute = LogKey(log, "ScheduledMinute");
            const auto timeHeld = s.Words.Words(LogKey(log, "StartTime"));
            if (startHeld && timeHeld.size() == 2) {
                // The hour and minute the meter holds go back as they are, and its second with them.
                startTimeBytes = TimeBytesOf(timeHeld);
            } else {
                startTimeBytes = DailyStartBytes(s.Text(hour), HeldByte(s, hour), hour, s.Text(minute), HeldByte(s, minute),
                                                 minute);
                if (const QTime daily(int(s.Integer(hour)), int(s.Integer(minute)), 0); daily.isValid())
                    startTime = daily;
            }
        } else {
            startTimeBytes = StampBytes(s, startHeld, LogKey(log, "StartTime"), [&] { return TimeToQueryBytes(startTime); });
        }
        const WireWord modeWord = s.HeldWord(timer, [&] { return EntryCheck::Unsigned16(mode, timer); },
                                             {scheduledFlag});

        const DataLogBlocks& at = kDataLogBlocks[log];
        const QString head = QStringLiteral("01,10") + WordToQueryBytes(ProgramWord(at.head)) + QStringLiteral(",00,02,04")
            + ByteToQueryByte(ProgramByte(registers)) + *sectorsAndInterval;
        const QString registerList = QStringLiteral("01,10") + WordToQueryBytes(ProgramWord(at.list))
            + QStringLiteral(",00,75,EA") + data + Zeros(2 * (kDataLogListRegisters - dataWords));
        const QString modeWrite = QStringLiteral("01,10") + WordToQueryBytes(ProgramWord(at.mode))
            + QStringLiteral(",00,07,0E") + WordToQueryBytes(modeWord)
            + StampBytes(s, startHeld, LogKey(log, "StartDate"),
                         [&] { return DateToQueryBytes(s.Date(LogKey(log, "StartDate")), LogKey(log, "StartDate")); })
            + startTimeBytes
            + StampBytes(s, endHeld, LogKey(log, "EndDate"),
                         [&] { return DateToQueryBytes(s.Date(LogKey(log, "EndDate")), LogKey(log, "EndDate")); })
            + StampBytes(s, endHeld, LogKey(log, "EndTime"), [&] { return TimeToQueryBytes(s.Time(LogKey(log, "EndTime"))); });
        queued = true;
        return {head,
                registerList,
                modeWrite,
                ReadRequest(at.head, 2),
                ReadRequest(at.list, kDataLogListRegisters),
                ReadRequest(at.mode, 8),
                ReadRequest(0x6000, 4)};
    });
    if (!queued)
        return ok && !waits;
    s.SetTime(LogKey(log, "StartTime"), startTime);
    DataLogRegisterLists[log] = list;
    // The meter lays the log out anew: its header and list, and what is made of them, are not
    // known until the read-back; until then the entries stand for them.
    Meter.DataLogs.Written(*this, log);
    DataLogSettingsWritten[log] = true;
    // The meter erases all three logs when the settings of one change: a Read waits for their
    // information again.
    for (int k = 0; k < 3; ++k)
        ForgetReportedWords(uint16_t(0x6100 + 0x100 * k), TDataLogPage::InformationWords);
    DataLogRequestedFirst.fill(-1);
    return true;
}

bool TFormDornixVIForm::SendDataLog1Settings() { return SendDataLogSettings(0); }
bool TFormDornixVIForm::SendDataLog2Settings() { return SendDataLogSettings(1); }
bool TFormDornixVIForm::SendDataLog3Settings() { return SendDataLogSettings(2); }

bool TFormDornixVIForm::SendCustomReadSettings()
{
    return QueueGroupRequests([this]() -> QStringList {
        const int used = ParseIntLoose(Settings.Text(QStringLiteral("CustomRead_BytesUsed")));
        // The map the meter reported goes back as its words, registers no entry names included.
        const QString set = QStringLiteral("CustomRead_DataSet");
        if (const auto held = Settings.Words.Held(set, Settings.Text(set), {used}); held && held->size() == 33) {
            QList<WireWord> words;
            for (const quint16 word : *held)
                words << WireWord::Bits(word);
            return {WriteRequest(0x6B00, words), ReadRequest(0x6B00, 33)};
        }
        if (ListRefused(kBytesUsedWrong, QStringLiteral("Custom Read"), CustomReadRegisters, kCustomReadMaxBytes / 2,
                        &DornixVICatalogue::CustomReadRegisterName, &DornixVICatalogue::CustomReadRegisterSize))
            return {};
        QString data;
        int bytes = 0;
        for (const QString& entry : CustomReadRegisters)
            AppendCustomReadRegister(entry, data, bytes);
        // A map longer than 64 bytes would write past the 33 registers the request announces.
        if (used != bytes || bytes > kCustomReadMaxBytes) {
            Prompt().info(kBytesUsedWrong);
            return {};
        }
        return {QStringLiteral("01,10,6B,00,00,21,42") + WordToQueryBytes(ProgramWord(used)) + data
                    + Zeros(kCustomReadMaxBytes - bytes),
                ReadRequest(0x6B00, 33)};
    });
}
