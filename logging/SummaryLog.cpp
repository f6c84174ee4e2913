#include "logging/SummaryLog.h"

#include "device/frmDeviceLogic.h"
#include "logging/LogRecordWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

namespace {

// The columns of a workbook sheet: the time, the members and the sum.
constexpr int kMaxColumns = 256;

enum class SummarySeries { None, DornixZ, DornixN, DornixVI, Selvar680, Dornix, Falko350 };

SummarySeries SeriesOf(const TFormDeviceLogic& device)
{
    // Tested in this order: the newer Dornix series derive from the classic one.
    static const std::pair<const char*, SummarySeries> kClasses[] = {
        {"TFormDornixZForm", SummarySeries::DornixZ},     {"TFormDornixTNForm", SummarySeries::DornixN},
        {"TFormDornixVIForm", SummarySeries::DornixVI},   {"TFormSelvar680Form", SummarySeries::Selvar680},
        {"TFormDornixForm", SummarySeries::Dornix},       {"TFormFalko350Form", SummarySeries::Falko350},
    };
    for (const auto& [name, series] : kClasses) {
        // The class name without its namespace: a series class is known by its own name.
        for (const QMetaObject* meta = device.metaObject(); meta; meta = meta->superClass())
            if (QString::fromLatin1(meta->className()).section(QStringLiteral("::"), -1) == QLatin1StringView(name))
                return series;
    }
    return SummarySeries::None;
}

QStringList ReadLines(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString SummaryQuantityName(TSummaryQuantity quantity)
{
    static const char* const kNames[] = {"EP_IMP", "EP_EXP", "EP_TOTAL", "DMD_P"};
    return QString::fromLatin1(kNames[quantity]);
}

SummaryField SummaryFieldOf(const TFormDeviceLogic& device, TSummaryQuantity quantity, bool started)
{
    const SummarySeries series = SeriesOf(device);
    if (series == SummarySeries::None)
        return {};
    const TLogCategory category = quantity == sqDemand ? lcDemand : lcEnergy;
    if (!LogCategoryEnabled(device.DeviceLogItems, category))
        return {SummaryField::Value, 0};
    if (!started || !device.LogReceived[category])
        return {SummaryField::Missing, 0};
    const QList<double>& values = device.LogValues[category];
    bool ok = true;
    auto at = [&](qsizetype i) {
        if (i >= values.size()) {
            ok = false;
            return 0.0;
        }
        return values[i];
    };
    double value = 0;
    switch (series) {
    case SummarySeries::DornixZ:
        value = quantity == sqDemand ? at(12) + at(13) : at(std::array{0, 1, 5}[quantity]);
        break;
    case SummarySeries::DornixN:
        if (quantity == sqTotal)
            value = device.FirmwareVersion < QStringLiteral("3.01") ? at(0) + at(1) : at(2);
        else
            value = at(std::array{0, 1, 0, 0}[quantity]);
        break;
    case SummarySeries::DornixVI:
        value = at(std::array{0, 1, 5, 0}[quantity]);
        break;
    case SummarySeries::Selvar680:
        value = quantity == sqExport ? 0 : at(std::array{3, 0, 3, 6}[quantity]);
        break;
    case SummarySeries::Dornix:
        value = at(std::array{0, 1, 4, 0}[quantity]);
        break;
    case SummarySeries::Falko350:
        value = quantity == sqDemand ? 0 : at(std::array{0, 1, 2, 0}[quantity]);
        break;
    case SummarySeries::None:
        break;
    }
    if (!ok)
        return {SummaryField::Missing, 0};
    return {SummaryField::Value, value};
}

void SummaryLog::ChooseMembers(const QList<TFormDeviceLogic*>& devices, bool enabled)
{
    Stop();
    SummaryMembers.clear();
    SummaryEnergy = SummaryDemand = false;
    SummaryFileFormat = lffText;
    SummaryFolder.clear();
    QList<TFormDeviceLogic*> ordered = devices;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TFormDeviceLogic* a, const TFormDeviceLogic* b) { return a->DeviceId() < b->DeviceId(); });
    const TFormDeviceLogic* reference = nullptr;
    for (TFormDeviceLogic* device : ordered) {
        device->SummaryMember = false;
        const TLogItems& items = device->DeviceLogItems;
        if (!enabled || !device->MonEnabled || !device->Connection || !(items.Demand || items.Energy))
            continue;
        bool member = false;
        if (!reference) {
            reference = device;
            member = true;
            SummaryFileFormat = TLogFileFormat(device->LogFileFormat);
            SummaryFolder = device->LogFolder();
        } else {
            member = device->MonIntervalMin == reference->MonIntervalMin
                     && device->MonUnitIsSec == reference->MonUnitIsSec
                     && device->LogFileDurationFlag == reference->LogFileDurationFlag
                     && device->LogFileFormat == reference->LogFileFormat
                     && device->LogFolder() == reference->LogFolder();
        }
        if (device->LogFileDurationFlag && device->MonDays != reference->MonDays)
            member = false;
        if (!member)
            continue;
        SummaryEnergy = SummaryEnergy || items.Energy;
        SummaryDemand = SummaryDemand || items.Demand;
        if (SummaryMembers.size() + 3 > kMaxColumns)
            continue;
        device->SummaryMember = true;
        SummaryMembers.append(device);
    }
}

QString SummaryLog::FileName(int quantity, int suffix, bool fromTemplate) const
{
    const bool csv = SummaryFileFormat == lffCsv;
    const QString name = SummaryQuantityName(TSummaryQuantity(quantity));
    if (fromTemplate)
        return ProgramFolder + QStringLiteral("TMPL/Mon_Device.") + name + (csv ? QStringLiteral(".csvt") : QStringLiteral(".txtt"));
    return SummaryFolder + u'/' + LogNameStamp(SummaryDateStamp, suffix) + u'.' + name
           + (csv ? QStringLiteral(".csv") : QStringLiteral(".txt"));
}

QString SummaryLog::BuildSummaryHeader() const
{
    const QChar separator = LogSeparator(SummaryFileFormat);
    QString header = QStringLiteral("Time");
    for (const TFormDeviceLogic* member : SummaryMembers)
        header += separator + QuoteCsvField(member->LogFileName, separator);
    return header + separator + QStringLiteral("Sum");
}

bool SummaryLog::OpenSummaryFiles(bool starting, const QString& dateStamp, QString* error)
{
    // The workbook summary is not kept; only text and CSV summaries are written.
    if (SummaryMembers.isEmpty() || (SummaryFileFormat != lffText && SummaryFileFormat != lffCsv))
        return true;
    SummaryDateStamp = dateStamp;
    if (starting && ContinueToday())
        return true;
    return BeginFromTemplates(error);
}

bool SummaryLog::ContinueToday()
{
    // The newest set of today's names: the highest suffix of which some file exists.
    int newest = -1;
    for (int suffix = 0; suffix < 1000; ++suffix) {
        bool any = false;
        for (int q = 0; q < SummaryQuantityCount; ++q)
            any = any || (Kept(q) && QFileInfo::exists(FileName(q, suffix, false)));
        if (!any)
            break;
        newest = suffix;
    }
    if (newest < 0)
        return false;
    const QString header = BuildSummaryHeader();
    std::array<std::optional<TextLogFile>, SummaryQuantityCount> files;
    for (int q = 0; q < SummaryQuantityCount; ++q) {
        if (!Kept(q))
            continue;
        const QString path = FileName(q, newest, false);
        // A file headed for other members would get columns that do not match its header.
        const QStringList lines = ReadLines(path, nullptr);
        if (lines.isEmpty() || lines.first() != header)
            return false;
        files[q].emplace();
        if (!files[q]->Continue(path, nullptr))
            return false;
        files[q]->TrimEofLine(LogOptions().AppendEOFLine);
    }
    Files = std::move(files);
    Suffix = newest;
    return true;
}

bool SummaryLog::BeginFromTemplates(QString* error)
{
    std::array<QStringList, SummaryQuantityCount> templates;
    for (int q = 0; q < SummaryQuantityCount; ++q) {
        if (!Kept(q))
            continue;
        const QString path = FileName(q, 0, true);
        if (!QFileInfo::exists(path)) {
            if (error)
                *error = path + QStringLiteral(": the template does not exist");
            return false;
        }
        QString readError;
        templates[q] = ReadLines(path, &readError);
        if (!readError.isEmpty()) {
            if (error)
                *error = readError;
            return false;
        }
    }
    // Existing summaries are never overwritten: the first suffix of which no file exists.
    int suffix = 0;
    for (;; ++suffix) {
        bool taken = false;
        for (int q = 0; q < SummaryQuantityCount; ++q)
            taken = taken || (Kept(q) && QFileInfo::exists(FileName(q, suffix, false)));
        if (!taken)
            break;
    }
    const QString header = BuildSummaryHeader();
    for (int q = 0; q < SummaryQuantityCount; ++q) {
        Files[q].reset();
        if (!Kept(q))
            continue;
        Files[q].emplace();
        Files[q]->BeginNew(FileName(q, suffix, false), templates[q]);
        Files[q]->SetHeaderLine(header);
    }
    Suffix = suffix;
    return true;
}

void SummaryLog::MemberSampleBegun(TFormDeviceLogic* device, bool started, bool firstOfTick)
{
    if (!device->SummaryMember)
        return;
    if (firstOfTick) {
        m_started.clear();
        m_reported.clear();
        SummaryRowWritten = false;
        SummarySampleTime = QDateTime();
    }
    if (started) {
        m_started.insert(device);
        if (!SummarySampleTime.isValid())
            SummarySampleTime = device->LogSampleTime;
    } else {
        // A member that began no sample has nothing to wait for: its fields stay empty.
        MemberReported(device, nullptr);
    }
}

bool SummaryLog::MemberReported(TFormDeviceLogic* device, QString* error)
{
    if (!device->SummaryMember || SummaryRowWritten)
        return true;
    m_reported.insert(device);
    for (TFormDeviceLogic* member : SummaryMembers)
        if (!m_reported.contains(member))
            return true;
    return WriteSummaryRow(error);
}

bool SummaryLog::WriteSummaryRow(QString* error)
{
    if (SummaryRowWritten || !SummarySampleTime.isValid())
        return true;
    SummaryRowWritten = true;
    bool open = false;
    for (const auto& file : Files)
        open = open || file.has_value();
    if (!open || SummaryMembers.size() + 2 > kMaxColumns)
        return true;
    const LoggingOptions& options = LogOptions();
    // A full summary goes on in new files, as the members' own logs do.
    for (int q = 0; q < SummaryQuantityCount; ++q) {
        if (!Files[q])
            continue;
        const int rows = Files[q]->LineCount() - (Files[q]->LastLine() == QStringLiteral("EOF") ? 1 : 0);
        if (rows + 1 > options.GlobalLogRowLimit - 2) {
            if (!BeginFromTemplates(error))
                return false;
            break;
        }
    }
    const QChar separator = LogSeparator(SummaryFileFormat);
    for (int q = 0; q < SummaryQuantityCount; ++q) {
        if (!Files[q])
            continue;
        QString line = LogTimeStampText(SummarySampleTime);
        bool present = false;
        bool missing = false;
        double sum = 0;
        for (TFormDeviceLogic* member : SummaryMembers) {
            const SummaryField field = SummaryFieldOf(*member, TSummaryQuantity(q), m_started.contains(member));
            line += separator;
            if (field.Type == SummaryField::Value) {
                line += LogNumberText(field.Number);
                sum += field.Number;
                present = true;
            } else if (field.Type == SummaryField::Missing) {
                missing = true;
            }
        }
        line += separator;
        if (present && !missing)
            line += LogNumberText(sum);
        if ((present && !missing) || options.InsertEmptyRow)
            Files[q]->AppendRecord(line, options.AppendEOFLine);
    }
    QDir().mkpath(SummaryFolder);
    bool ok = true;
    for (auto& file : Files)
        if (file && !file->Write(ok ? error : nullptr))
            ok = false;
    return ok;
}

void SummaryLog::Stop()
{
    for (auto& file : Files)
        file.reset();
    m_started.clear();
    m_reported.clear();
    SummaryRowWritten = true;
    SummaryMembers.clear();
}
