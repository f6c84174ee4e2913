#include "series/dornix_vi/DornixVISettingsFile.h"

#include "foundation/DeviceSettingsFile.h"
#include "foundation/IniFile.h"
#include "foundation/SettingsFileValues.h"
#include "device/RegisterEntries.h"
#include "device/UnreportedFields.h"
#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/DornixVIFormat.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

using K = DornixVIFieldKind;
using S = DornixVISection;

const QStringList& SecretKeys()
{
    static const QStringList keys = {QStringLiteral("Password"), QStringLiteral("MNet2_Password"),
                                     QStringLiteral("MNet2_SMTPUserPassword")};
    return keys;
}

bool IsIPAddressKey(const QString& key)
{
    static const QStringList keys = [] {
        QStringList result;
        for (const char* module : {"MNet_", "MBACnet_"})
            for (const char* name : {"IPAddr", "SubnetMask", "Gateway", "DNS1", "DNS2"})
                result.append(QLatin1String(module) + QLatin1String(name));
        return result;
    }();
    return keys.contains(key);
}

// Texts of numbers with decimals, which the pages show in the user's form: the ratios, the
// analog outputs' curve points, the alarm setpoints and the waveform's rated current.
bool IsDecimalText(const QString& key)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(PT1|PT2|RatedIWave|AlarmRule\\d+TargetValue|M\\d\\d_AO\\d(Input|Output)Point\\d)$"));
    return pattern.match(key).hasMatch();
}

// Lists held as texts whose items stand for the meter's codes by their place.
const QStringList* CodedTexts(const QString& key)
{
    return key == QLatin1String("MBACnet_Baudrate") ? &kDornixVIBACnetBaudrates : nullptr;
}

// A coded text no item names, still the meter's code, is filed by the kit's rule for a code no
// place stands for, so that it comes back; any other text is filed as it stands.
QString FiledCodedText(const QString& key, const DornixVISettings& settings)
{
    const QString text = settings.Text(key);
    const QStringList* texts = CodedTexts(key);
    if (!texts || texts->contains(text))
        return text;
    const std::optional<QList<quint16>> held = settings.Words.Held(key, text);
    return held && held->size() == 1 ? QString::number(FiledCodePlace(held->first(), {})) : text;
}

// A coded text filed so: the meter's code, which goes back as its word; a text of older files as
// it stands.
void ReadCodedText(const QString& key, const QString& filed, DornixVISettings& settings)
{
    bool number = false;
    const int code = CodedTexts(key) ? CodeOfFiledPlace(filed.toInt(&number), {}) : -1;
    if (!number || code < 0 || code > 0xFFFF) {
        settings.SetText(key, filed);
        return;
    }
    settings.SetText(key, QString::number(code));
    settings.Decoded(key, {quint16(code)});
}

// A data log's daily start hour or minute filed as the meter held it goes back as its byte, as it
// would from the meter (the byte of its start stamp, whatever it holds); a text of no byte is a
// value the user gave, checked as typed.
void ReadDailyStart(const QString& key, const QString& filed, DornixVISettings& settings)
{
    static const QRegularExpression daily(QStringLiteral("^Log[123]_Scheduled(Hour|Minute)$"));
    const QRegularExpressionMatch m = daily.match(key);
    if (!m.hasMatch())
        return;
    const bool hour = m.captured(1) == QLatin1String("Hour");
    RecordFiledBits(settings.Words, key, filed, hour ? 0x00FF : 0xFF00);
}

// The fields of a data log's schedule block a settings file keeps as the meter's words beside their
// texts ("Log1_StartDateWords"): the mode, and each stamp's date and time, whose texts hold no date
// never set and no bytes of no time of day. Each goes back through the file as the meter held it
// while its text is still what its words decode to; a file without them (an older one) reads as
// before.
struct ScheduleField {
    qsizetype words;
    QVariantList context;
    std::function<QVariant(const QList<quint16>&)> filed;  // what the words give through the file
};

std::optional<ScheduleField> ScheduleFieldOf(const QString& key, const DornixVISettings& settings)
{
    static const QRegularExpression schedule(QStringLiteral("^(Log[123]_)(LoggingTimer|StartDate|StartTime|EndDate|EndTime)$"));
    const QRegularExpressionMatch m = schedule.match(key);
    if (!m.hasMatch())
        return std::nullopt;
    const QString field = m.captured(2);
    if (field == QLatin1String("LoggingTimer")) {
        // Mode 2 is the page's mode 0 with its scheduled flag.
        const bool scheduled = settings.Flag(m.captured(1) + QLatin1String("ScheduledMode"));
        return ScheduleField{1, {scheduled}, [scheduled](const QList<quint16>& w) {
                                 return (w[0] == 2) == scheduled ? QVariant(w[0] == 2 ? 0 : int(w[0])) : QVariant();
                             }};
    }
    if (field.endsWith(QLatin1String("Date")))
        return ScheduleField{2, {}, [](const QList<quint16>& w) {
                                 const QDate date = DornixVIFormat::RegistersToDate(w[0], w[1]);
                                 return QVariant(date.isValid() ? date : SettingsDefaultDate());
                             }};
    return ScheduleField{2, {}, [](const QList<quint16>& w) {
                             const QTime time = DornixVIFormat::RegistersToTime(w[0], w[1]);
                             return QVariant(time.isValid() ? time : SettingsDefaultTime());
                         }};
}

void WriteScheduleWords(IniFile& file, const QString& section, const QString& key, const DornixVISettings& settings)
{
    if (const std::optional<ScheduleField> field = ScheduleFieldOf(key, settings))
        WriteFiledWords(file, section, key + QLatin1String("Words"), settings.Words, key, settings.Value(key),
                        field->context);
}

void ReadScheduleWords(const IniFile& file, const QString& section, const QString& key, DornixVISettings& settings)
{
    const QString wordsKey = key + QLatin1String("Words");
    if (const std::optional<ScheduleField> field = ScheduleFieldOf(key, settings);
        field && SettingsFileHoldsKey(file, section, key) && SettingsFileHoldsKey(file, section, wordsKey))
        RecordFiledWords(settings.Words, key, file.readString(section, wordsKey), field->words, settings.Value(key),
                         field->filed, field->context);
}

// The choice an alarm rule's target value is read by; none for any other key.
std::optional<QString> AlarmParameterKey(const QString& key)
{
    static const QRegularExpression target(QStringLiteral("^(AlarmRule\\d+)TargetValue$"));
    const QRegularExpressionMatch m = target.match(key);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1) + QLatin1String("Items");
}

// The choice a setpoint is read by, which names the quantity its words are in: an alarm rule's
// parameter, an analog output's parameter (its input points) or type (its output points); none for
// any other key.
std::optional<QString> ReadByKey(const QString& key)
{
    static const QRegularExpression point(QStringLiteral("^(M\\d\\d_)(AO\\d)(Input|Output)Point\\d$"));
    if (const QRegularExpressionMatch m = point.match(key); m.hasMatch())
        return m.captured(3) == QLatin1String("Output") ? m.captured(1) + QLatin1String("AOType")
                                                          : m.captured(1) + m.captured(2) + QLatin1String("Object");
    return AlarmParameterKey(key);
}

// A field filed blank because the window showed no number for the meter's word when the file was
// written: an analog output's point while the I/O module block, which gives its parameter (input
// points) and type (output points), was not reported, filed with the window's parameter or type, one
// a list names; an alarm rule's target value on a frequency while the frequency option was not
// reported; and a field copied from a block's word while that block was not reported (its default
// stood in it; no word gives such a field a blank). The file gives it none, so the window keeps
// what it holds, the meter's word with it.
// Older files filed a point of a parameter or type no list names blank, which reads as before, as
// does any other field filed empty.
bool FiledBlankWhileItsBlockWasNotKnown(const IniFile& file, const QString& section, const QString& key,
                                        const DornixVISettings& settings)
{
    if (!file.readString(section, key).trimmed().isEmpty())
        return false;
    // A setpoint is read with the choice that names its quantity: filed blank beside that choice
    // filed (older files so filed a setpoint of a quantity no list names), it reads as before.
    if (const std::optional<QString> readBy = ReadByKey(key);
        DornixVIFieldOfBlockWords(key) && (!readBy || FiledBlank(file, section, *readBy)))
        return true;
    if (!settings.Words.Has(key))
        return false;
    static const QRegularExpression point(QStringLiteral("^(M\\d\\d_)(AO\\d)(Input|Output)Point\\d$"));
    if (const QRegularExpressionMatch m = point.match(key); m.hasMatch()) {
        if (m.captured(3) == QLatin1String("Output"))
            return DornixVIFormat::AnalogOutputTypeNamed(settings.Choice(m.captured(1) + QLatin1String("AOType")));
        return DornixVICatalogue::ParameterCode(settings.Choice(m.captured(1) + m.captured(2) + QLatin1String("Object")))
               != nullptr;
    }
    const std::optional<QString> parameter = AlarmParameterKey(key);
    if (!parameter)
        return false;
    const DornixVIParameterCode* row = DornixVICatalogue::ParameterCode(settings.Choice(*parameter));
    return row && row->conversion == DornixVIConversion::Frequency;
}

void WriteField(IniFile& file, const QString& section, const DornixVIField& field, const DornixVISettings& settings)
{
    const QString& key = field.key;
    switch (field.kind) {
    case K::Text:
        if (IsDecimalText(key))
            WriteSettingsDecimal(file, section, key, settings.Text(key));
        else
            WriteSettingsText(file, section, key, FiledCodedText(key, settings), DornixVIKeyIsSecret(key));
        break;
    case K::Choice:
        file.writeInteger(section, key, settings.Choice(key));
        break;
    case K::Flag:
        file.writeBool(section, key, settings.Flag(key));
        break;
    case K::Number:
        file.writeString(section, key, SettingsNumberText(settings.Number(key)));
        break;
    case K::Date: {
        const QDate date = settings.Date(key);
        file.writeString(section, key, SettingsDateOrDefaultText(date));
        break;
    }
    case K::Time: {
        const QTime time = settings.Time(key);
        file.writeString(section, key, SettingsTimeOrDefaultText(time));
        break;
    }
    }
}

void ReadField(SettingsFileReader& reader, const QString& section, const DornixVIField& field,
               DornixVISettings& settings)
{
    const IniFile& file = reader.File();
    const QString& key = field.key;
    if (!SettingsFileHoldsKey(file, section, key) || FiledBlankWhileItsBlockWasNotKnown(file, section, key, settings))
        return;
    // The file's value is encoded when sent, not taken for the words this meter sent; a field of
    // some bits of a word keeps its record, which stands for the bits no field takes.
    if (settings.Words.Mask(key) == 0xFFFF)
        settings.Words.Forget(key);
    switch (field.kind) {
    case K::Text: {
        std::optional<QString> read = IsDecimalText(key) ? ReadSettingsDecimal(file, section, key)
                                                         : ReadSettingsText(file, section, key, DornixVIKeyIsSecret(key));
        if (!read)
            break;
        QString text = *read;
        if (IsIPAddressKey(key))
            text = PadIPAddressText(text);
        ReadCodedText(key, text, settings);
        ReadDailyStart(key, text, settings);
        break;
    }
    case K::Choice:
        settings.SetChoice(key, file.readInteger(section, key, 0));
        break;
    case K::Flag:
        settings.SetFlag(key, file.readBool(section, key, false));
        break;
    case K::Number:
        if (const std::optional<double> value = reader.Number(section, key, field.defaultNumber))
            settings.SetNumber(key, *value);
        break;
    case K::Date:
        if (const std::optional<QDate> date = reader.Date(section, key, SettingsDefaultDate()))
            settings.SetDate(key, *date);
        break;
    case K::Time:
        if (const std::optional<QTime> time = reader.Time(section, key, SettingsDefaultTime()))
            settings.SetTime(key, *time);
        break;
    }
    // What the file gave the field is no edit of the user's: a number goes as its nearest word.
    settings.Words.NoteFiled(key, settings.Value(key));
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

TInputColumn NewColumn(bool analog)
{
    TInputColumn column;
    column.Ratio = QStringLiteral("1");
    if (analog)
        column.Offset = QStringLiteral("0");
    return column;
}

QString ColumnName(const DornixVISettings& settings, const QString& channel, bool named)
{
    return named ? settings.Text(channel + QStringLiteral("_Name")) : QString();
}

bool PulseInputNamed(const DornixVISettings& settings, const DornixVIPulseChannel& channel,
                     const DornixVIModulePresence& present)
{
    return settings.Choice(channel.typeKey) != 0 && present[channel.module];
}

} // namespace

QString DornixVISectionName(DornixVISection section, int modelIndex)
{
    switch (section) {
    case S::General:
        return modelIndex >= 1 && modelIndex <= 3 ? QStringLiteral("DornixVIG") : QStringLiteral("DornixVI");
    case S::CustomLogs: return QStringLiteral("DornixVIG");
    case S::TimeOfUse: return QStringLiteral("DornixVIT");
    case S::HolidayRules: return QStringLiteral("Dornix-TN");
    case S::Waveform: return QStringLiteral("DornixVIP");
    case S::PulseInput: return QStringLiteral("DornixVI_PulseInput");
    case S::AnalogInput: return QStringLiteral("DornixVI_AnalogInput");
    }
    return {};
}

QStringList DornixVISectionKeys(DornixVISection section)
{
    QStringList keys;
    for (const DornixVIField& field : DornixVISettings::Fields())
        if (field.section == section)
            keys.append(field.key);
    return keys;
}

bool DornixVIKeyIsWrittenOnly(const QString& key) { return key == QLatin1String("Address"); }

bool DornixVIKeyIsSecret(const QString& key) { return SecretKeys().contains(key); }

QList<QPair<QString, QString>> DornixVISecretKeys()
{
    // Every model's section: a password another model left in the file is blanked as well.
    QList<QPair<QString, QString>> keys;
    for (const int modelIndex : {0, 1})
        for (const QString& key : SecretKeys()) {
            const QPair<QString, QString> entry{DornixVISectionName(DornixVISettings::Field(key).section, modelIndex), key};
            if (!keys.contains(entry))
                keys.append(entry);
        }
    return keys;
}

QString DornixVINumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0.0)
        return QStringLiteral("0");
    // Fifteen significant digits, then the form by the decimal exponent.
    const QString scientific = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(e + 1).toInt();
    QString digits = scientific.left(e).remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    const QString point = QLocale().decimalPoint();
    QString text;
    if (std::fabs(value) < 1e-5 || exponent >= 15) {
        text = digits.left(1);
        if (digits.size() > 1)
            text += point + digits.mid(1);
        text += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        text = QLatin1Char('0') + point + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (digits.size() <= exponent + 1) {
        text = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    } else {
        text = digits.left(exponent + 1) + point + digits.mid(exponent + 1);
    }
    return value < 0 ? QLatin1Char('-') + text : text;
}

std::optional<double> ParseDornixVINumber(const QString& text) { return ParseRegionalNumber(text); }

QString PadIPAddressText(const QString& text)
{
    // The empty address "   .   .   .   " has lost its trailing blanks as well.
    const QStringList octets = text.split(QLatin1Char('.'));
    if (octets.size() == 4
        && std::all_of(octets.begin(), octets.end(), [](const QString& o) { return o.trimmed().isEmpty(); }))
        return QStringLiteral("   .   .   .   ");
    return PaddedIPAddressText(text);
}

bool DornixVIModelHasSection(DornixVISection section, int modelIndex)
{
    switch (section) {
    case S::TimeOfUse:
    case S::HolidayRules:
        return modelIndex == 2;
    case S::Waveform:
        return modelIndex == 3;
    default:
        return true;
    }
}

void WriteDornixVISettings(IniFile& file, int modelIndex, const DornixVISettings& settings,
                           const QStringList& notReported)
{
    for (const DornixVIField& field : DornixVISettings::Fields()) {
        if (!DornixVIModelHasSection(field.section, modelIndex))
            continue;
        const QString section = DornixVISectionName(field.section, modelIndex);
        if (notReported.contains(field.key))
            FileBlank(file, section, {field.key}, DornixVITextMayBeBlankFromTheMeter);
        else
            WriteField(file, section, field, settings);
        WriteScheduleWords(file, section, field.key, settings);
    }
}

QStringList ReadDornixVISettings(const IniFile& file, int modelIndex, DornixVISettings& settings)
{
    SettingsFileReader reader(file);
    for (const DornixVIField& field : DornixVISettings::Fields())
        if (!DornixVIKeyIsWrittenOnly(field.key))
            ReadField(reader, DornixVISectionName(field.section, modelIndex), field, settings);
    // Once the schedule's texts are read (the mode's flag comes after it).
    for (const DornixVIField& field : DornixVISettings::Fields())
        ReadScheduleWords(file, DornixVISectionName(field.section, modelIndex), field.key, settings);
    return reader.UnreadableKeys();
}

bool DornixVIFileHoldsModel(const IniFile& file, int modelIndex)
{
    // "DornixVIG" also holds the data logs of model 0 and "Dornix-TN" is a holiday rule file's
    // section, so only the general keys make a file of this model; a model with time-of-use or
    // waveform settings needs them too, or another model's file would blank its own.
    if (!file.valueExists(DornixVISectionName(S::General, modelIndex), QStringLiteral("VoltageWiring")))
        return false;
    if (DornixVIModelHasSection(S::TimeOfUse, modelIndex)
        && !file.valueExists(DornixVISectionName(S::TimeOfUse, modelIndex), QStringLiteral("TOUEnable")))
        return false;
    if (DornixVIModelHasSection(S::Waveform, modelIndex)
        && !file.valueExists(DornixVISectionName(S::Waveform, modelIndex), QStringLiteral("RatedUWave")))
        return false;
    return true;
}

QList<TInputColumn> DornixVIPulseInputColumns(const DornixVISettings& settings, const DornixVIModulePresence& present)
{
    QList<TInputColumn> columns;
    for (const DornixVIPulseChannel& channel : DornixVIPulseChannels()) {
        TInputColumn column;
        column.Name = ColumnName(settings, channel.name, PulseInputNamed(settings, channel, present));
        column.Category = settings.Text(channel.name + QStringLiteral("_Category"));
        column.Ratio = DornixVINumberText(settings.Number(channel.name + QStringLiteral("_Ratio")));
        column.Unit = settings.Text(channel.name + QStringLiteral("_Unit"));
        columns.append(column);
    }
    return columns;
}

QList<TInputColumn> DornixVIAnalogInputColumns(const DornixVISettings& settings, const DornixVIModulePresence& present)
{
    QList<TInputColumn> columns;
    for (const DornixVIAnalogChannel& channel : DornixVIAnalogChannels()) {
        TInputColumn column;
        column.Name = ColumnName(settings, channel.name, present[channel.module]);
        column.Category = settings.Text(channel.name + QStringLiteral("_Category"));
        column.Ratio = DornixVINumberText(settings.Number(channel.name + QStringLiteral("_Ratio")));
        column.Unit = settings.Text(channel.name + QStringLiteral("_Unit"));
        column.Offset = DornixVINumberText(settings.Number(channel.name + QStringLiteral("_Offset")));
        columns.append(column);
    }
    return columns;
}

void UpdateDornixVIInputColumnNames(const DornixVISettings& settings, const DornixVIModulePresence& present,
                                    QList<TInputColumn>& pulseColumns, QList<TInputColumn>& analogColumns)
{
    const QList<DornixVIPulseChannel>& pulse = DornixVIPulseChannels();
    while (pulseColumns.size() < pulse.size())
        pulseColumns.append(NewColumn(false));
    for (qsizetype i = 0; i < pulse.size(); ++i)
        pulseColumns[i].Name = ColumnName(settings, pulse[i].name, PulseInputNamed(settings, pulse[i], present));

    const QList<DornixVIAnalogChannel>& analog = DornixVIAnalogChannels();
    while (analogColumns.size() < analog.size())
        analogColumns.append(NewColumn(true));
    for (qsizetype i = 0; i < analog.size(); ++i)
        analogColumns[i].Name = ColumnName(settings, analog[i].name, present[analog[i].module]);
}

namespace {

// The counts of the data logs' lists and the custom-read map follow the entries the file holds (an
// older file filed the count of registers it left out).
void FollowFiledLists(const IniFile& file, int modelIndex, DornixVISettings& settings)
{
    const auto follow = [&](const QString& prefix, const QString& list, const QString& count, int unit, int capacity,
                            int (*size)(int)) {
        const auto filed = [&](const QString& key) {
            return SettingsFileHoldsKey(file, DornixVISectionName(DornixVISettings::Field(key).section, modelIndex), key);
        };
        if (!filed(prefix + list) && !filed(prefix + count))
            return;
        QStringList entries;
        SplitSemicolonList(settings.Text(prefix + list), entries);
        const std::optional<int> registers = FiledListRegisters(
            settings.Text(prefix + count), unit, entries, [&](const QString& entry) { return EntryRegisterCount(entry, size); });
        if (!registers)
            return;
        if (unit == 1)
            settings.SetText(prefix + count, QString::number(*registers));
        settings.SetText(prefix + QStringLiteral("BytesUsed"), QString::number(2 * *registers));
        settings.SetText(prefix + QStringLiteral("BytesRemaining"), QString::number(capacity - 2 * *registers));
    };
    for (int log = 1; log <= 3; ++log)
        follow(QStringLiteral("Log%1_").arg(log), QStringLiteral("DataLogSet"), QStringLiteral("Registers"), 1, 228,
               &DornixVICatalogue::DataLogRegisterSize);
    follow(QStringLiteral("CustomRead_"), QStringLiteral("DataSet"), QStringLiteral("BytesUsed"), 2, 64,
           &DornixVICatalogue::CustomReadRegisterSize);
}

}  // namespace

bool ImportDornixVISettingsFile(const QString& fileName, int modelIndex, const DornixVIModulePresence& present,
                                DornixVISettings& settings, QStringList& customReadRegisters,
                                QList<TInputColumn>& pulseColumns, QList<TInputColumn>& analogColumns,
                                QString* error, QStringList* unreadable)
{
    if (!QFileInfo(fileName).isFile()) {
        SetError(error, QStringLiteral("Cannot open the file '%1'.").arg(fileName));
        return false;
    }
    IniFile file;
    if (!file.load(fileName)) {
        SetError(error, QStringLiteral("Cannot read the file '%1': %2").arg(fileName, file.errorString()));
        return false;
    }
    if (!DornixVIFileHoldsModel(file, modelIndex)) {
        SetError(error, QStringLiteral("The file '%1' holds no %2 settings of this model.")
                            .arg(fileName, DornixVISectionName(DornixVISection::General, modelIndex)));
        return false;
    }
    const QStringList notRead = ReadDornixVISettings(file, modelIndex, settings);
    if (unreadable)
        *unreadable = notRead;
    FollowFiledLists(file, modelIndex, settings);
    SplitSemicolonList(settings.Text(QStringLiteral("CustomRead_DataSet")), customReadRegisters);
    pulseColumns = DornixVIPulseInputColumns(settings, present);
    analogColumns = DornixVIAnalogInputColumns(settings, present);
    return true;
}

bool ExportDornixVISettingsFile(const QString& fileName, int modelIndex, const DornixVISettings& settings,
                                QString* error, const QStringList& notReported)
{
    // What the file holds besides the model (another model's general section, other programs'
    // keys) must survive; a file that cannot be read is not replaced by the model alone.
    IniFile existing;
    if (!existing.load(fileName)) {
        SetError(error, QStringLiteral("Cannot read the file '%1': %2").arg(fileName, existing.errorString()));
        return false;
    }
    return ExportDeviceSettingsFile(
        fileName,
        [&](IniFile& file) {
            file = existing;
            WriteDornixVISettings(file, modelIndex, settings, notReported);
        },
        DornixVISecretKeys(), error);
}
