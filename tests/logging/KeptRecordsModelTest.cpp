// A model of the logging engine through the faults users meet: seeded random runs (and the
// scripted runs of the faults once found) of records, file changes by row limit and by day,
// Stop and restart, and faults of every path: the whole disk full and room again, flushes the
// disk refuses or is slow to take (held: a stop, a file change or a close comes while they are
// in flight), one file,
// one log, one user's logs or the summary refused for a while or for good, several at once, a
// log's file removed or moved away, its name taken by a file that is not a log's; and a close
// with the disk still full. For every kind of log (text, CSV, workbook) and owner (device,
// users, summary), after every step: every record of every log is in exactly one file of that
// log with its own values, the files of a log in the order of their names hold it in time
// order, or it went with a file the test took away, or the log keeps it (only a log whose
// writes the disk refused keeps anything), or a close counted it, per log, in the error
// output; no newer file of a log is written while an older one of it waits; the notice shows
// exactly while records are kept and names a file that keeps them; a file that is not a log's
// stays as it was.
#include "logging/tests/LogTestFolder.h"
#include "logging/tests/ModelLoggingDevice.h"

#include "foundation/FileWriteFault.h"
#include "foundation/WorkbookFile.h"
#include "foundation/glbMain.h"
#include "app/frmMain.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "logging/LoggingControl.h"
#include "logging/SummaryLog.h"
#include "logfiles/LogFlushes.h"
#include "logfiles/LogRecordWriter.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <tuple>
#include <utility>


namespace {

using ModelDevice = keptmodel::TFormDornixForm;

enum class Owner { Device, Users, Summary };

// A file of the log folder as its name places it: the logs it holds (one for a text or CSV
// file, a workbook's sheets), the group of logs one file holds, and its place among the
// group's files (date, suffix, user's suffix).
struct LogFile {
    QString Path;
    QString Group;
    QStringList Logs;
    std::tuple<QString, int, int> Key;
};

const QStringList kQuantities{QStringLiteral("EP_IMP"), QStringLiteral("EP_EXP"), QStringLiteral("EP_TOTAL"),
                              QStringLiteral("DMD_P")};

// The faults a step may begin or end. A target is one log, one user's logs, the summary, or
// one file (the device's Demand file in use when the fault begins).
struct Target {
    const char* name;
    QStringList logs;
    bool oneFile = false;
};
const Target kTargets[] = {
    {"device Demand", {QStringLiteral("A/Demand")}},
    {"device Energy", {QStringLiteral("A/Energy")}},
    {"user U1", {QStringLiteral("U1/Demand"), QStringLiteral("U1/Energy")}},
    {"user U1 Demand", {QStringLiteral("U1/Demand")}},
    {"summary", {QStringLiteral("S/EP_IMP"), QStringLiteral("S/EP_EXP"), QStringLiteral("S/EP_TOTAL"),
                 QStringLiteral("S/DMD_P")}},
    {"summary demand", {QStringLiteral("S/DMD_P")}},
    {"one device Demand file", {QStringLiteral("A/Demand")}, true},
};

struct RunCase {
    const char* name;
    unsigned seed;      // 0: the script below
    const char* script; // see Run
    int sheetMaxRow;    // rows of records a log takes before new logs begin
};

const RunCase kScripted[] = {
    // Full from an unattended start, two records per file, one file change, then room.
    {"kept set never on disk", 0, "F a tt a tt a tt a tt R a tt a tt S a tt", 2},
    // Records kept through a file change; the next good record and Stop must not drop them.
    {"kept set written before the new one", 0, "a tt F a tt a tt a tt R a tt S a tt F a tt", 2},
    // Workbook records kept at a file change, room again, then a same-day restart.
    {"kept workbook before the new one", 0, "a tt F a tt a tt a tt R a tt a tt S a tt a tt", 2},
    // The device's Demand file removed while logging: it goes on under its name, header first.
    {"a removed file goes on under its name", 0, "a tt a tt d0 a tt a tt a tt m0 a tt S a tt d5 a tt", 3},
    // One log refused for good across file changes: every other log goes on.
    {"one log refused for good", 0, "a tt r0 a tt a tt a tt a tt a tt S a tt a tt", 2},
    // One user's logs and the summary refused for a while, through a file change.
    {"one user and the summary for a while", 0, "a tt r2 r4 a tt a tt a tt o2 a tt a tt o4 a tt", 2},
    // A file not a log's takes the name of a new log waiting for room, and of a log in use.
    {"a name taken by a file not a log's", 0, "a tt F a tt a tt n0 n3 n5 R a tt n1 a tt a tt S a tt", 2},
    // ... and of a log waiting for room whose newer file waits behind it: both move on, in order.
    {"a taken name moves the newer files after it", 0, "F a tt n0 n3 n5 a tt a tt a tt R a tt a tt S a tt", 2},
    // Several at once: logs refused, a file removed and one moved, one file refused.
    {"several at once", 0, "a tt r0 r3 a tt d1 a tt m5 r6 a tt o0 a tt a tt o3 o6 a tt", 2},
    // Text and CSV lines in the files whose flushes the disk refuses, through a file change and a
    // restart: they are kept until a flush takes them.
    {"flushes refused", 0, "a tt X a tt a tt a tt Y a tt X S a tt a tt Y a tt", 2},
    // A refused flush with a log refused and a file removed: the log's newer files wait behind it.
    {"flushes refused beside other faults", 0, "a tt X r0 a tt d1 a tt a tt o0 a tt Y a tt S a tt", 2},
    // Writes still in flight (their flushes held) when logging stops, one of them refused then:
    // Stop waits for them, and what the disk still refuses is counted.
    {"writes in flight at a stop", 0, "a tt h X a S a tt Y a S a tt X a tt g Y a tt", 2},
    // ... when logs change files, refused and taken.
    {"writes in flight at file changes", 0, "a tt h a tt a tt X a tt a tt Y a tt a tt g a tt", 2},
    // ... at the close with the disk full.
    {"writes in flight at the last close", 0, "a tt a tt h a tt X a", 2},
    // Another program rewrites a log's file in place, or removes it and makes its own under the
    // name (which may take the removed file's inode), while the log's write waits for its
    // thread: that file stays whole, the log goes on under its next name. Then the same to a
    // new log's file whose first write waits, and to files not in flight.
    {"a file rewritten in place while its write waits", 0, "a tt a tt h a w0 tt a tt g a tt w1 a tt S a tt", 6},
    {"a file made anew under its name while its write waits", 0, "a tt h a u0 u1 tt a tt g a tt u0 a tt", 6},
    {"a new log's file changed while its first write waits", 0, "h a w0 u1 tt a tt g a tt", 6},
    // The device's own files of its two newest sets removed, the users' kept, right before a
    // file change: the users' files hold a newer set than the device's. The next set is named
    // past the users' files, by row limit and again at a restart with none of the device's own
    // files left.
    {"users' files a newer set than the device's", 0,
     "a tt a tt a tt a tt a tt a d0 d0 d1 d1 tt a tt a d0 d0 d1 d1 S a tt a tt", 2},
};

// A run from a seed: samples come in or not, Stop comes, faults begin and end on every path.
QString RandomScript(unsigned seed, TLogFileFormat format, Owner owner)
{
    std::mt19937 random(seed);
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    std::vector<int> targets{0, 1, 6};
    std::vector<int> single{0, 1};
    if (owner == Owner::Users) {
        targets.insert(targets.end(), {2, 3});
        single.push_back(3);
    }
    if (owner == Owner::Summary) {
        targets.insert(targets.end(), {4, 5});
        single.push_back(5);
    }
    // Some runs fill the whole disk too.
    const bool wholeDisk = seed % 3 == 0;
    QSet<int> refused;
    bool full = false;
    QString script;
    const auto pick = [&](const std::vector<int>& from) { return from[random() % from.size()]; };
    // The flushes' faults come from a stream of their own.
    std::mt19937 flushRandom(seed + 1000);
    std::mt19937 holdRandom(seed + 2000);
    // Another program's changes to a log's file in use, from a stream of their own too.
    std::mt19937 changeRandom(seed + 3000);
    bool flushRefused = false;
    bool flushHeld = false;
    for (int step = 0; step < 90; ++step) {
        if (int(flushRandom() % 100) < 8) {
            flushRefused = !flushRefused;
            script += flushRefused ? u'X' : u'Y';
        }
        // A slow disk: the steps that follow (a stop, a file change, the close) meet the writes
        // still in flight.
        if (int(holdRandom() % 100) < 10) {
            flushHeld = !flushHeld;
            script += flushHeld ? u'h' : u'g';
        }
        if (wholeDisk && chance(8)) {
            full = !full;
            script += full ? u'F' : u'R';
        }
        if (chance(9)) {
            const int target = pick(targets);
            script += (refused.contains(target) ? u'o' : u'r') + QString::number(target);
            if (refused.contains(target))
                refused.remove(target);
            else
                refused.insert(target);
        }
        if (chance(3))
            script += u'd' + QString::number(pick(single));
        if (chance(3))
            script += u'm' + QString::number(pick(single));
        if (format != lffExcel && chance(4))
            script += u'n' + QString::number(pick(single));
        if (format != lffExcel && int(changeRandom() % 100) < 4)
            script += (changeRandom() % 2 ? u'w' : u'u') + QString::number(single[changeRandom() % single.size()]);
        if (chance(75))
            script += u'a';
        if (chance(4))
            script += u'S';
        script += u't';
    }
    return script;
}

class KeptRecordsModel : public ::testing::TestWithParam<std::tuple<TLogFileFormat, Owner>> {
protected:
    void SetUp() override
    {
        ProgramFolder = folder.programFolder();
        for (const TLogFileFormat format : {lffText, lffCsv}) {
            const QByteArray s = format == lffCsv ? "," : "\t";
            folder.writeTemplate(QStringLiteral("Mon_Fake"), lcDemand, format, "Time" + s + "P" + s + "Q" + s + "S\r\n");
            folder.writeTemplate(QStringLiteral("Mon_Fake"), lcEnergy, format,
                                 "Time" + s + "E1" + s + "E2" + s + "E3" + s + "E4" + s + "E5\r\n");
            for (const QString& quantity : kQuantities)
                LogTestFolder::writeFile(ProgramFolder + QStringLiteral("TMPL/Mon_Device.") + quantity
                                             + (format == lffCsv ? QStringLiteral(".csvt") : QStringLiteral(".txtt")),
                                         "Time\r\n");
        }
        WriteWorkbookTemplate(ProgramFolder, QStringLiteral("Mon_Fake"), {QStringLiteral("Demand"), QStringLiteral("Energy")});
        WriteWorkbookTemplate(ProgramFolder, QStringLiteral("Mon_Device"), {QStringLiteral("Sheet1")});
        SetFileWriteFault([this](const QString& path) { return Refuses(path); });
        LogFlushes::SetFault([this](const QString& path) { return RefusesFlush(path); });
    }
    void TearDown() override
    {
        SetFileWriteFault(nullptr);
        LogFlushes::Hold(false);
        LogFlushes::WaitForAll();
        LogFlushes::SetFault(nullptr);
    }

    TLogFileFormat Format() const { return std::get<0>(GetParam()); }
    Owner Of() const { return std::get<1>(GetParam()); }

    // The logs of the run.
    QStringList Logs() const
    {
        QStringList logs{QStringLiteral("A/Demand"), QStringLiteral("A/Energy")};
        if (Of() == Owner::Users)
            for (const char* user : {"U1", "U2"})
                for (const char* category : {"Demand", "Energy"})
                    logs << QLatin1String(user) + u'/' + QLatin1String(category);
        if (Of() == Owner::Summary)
            for (const QString& quantity : kQuantities)
                logs << QStringLiteral("S/") + quantity;
        return logs;
    }
    static QString OwnerOf(const QString& log) { return log.startsWith(u'S') ? QStringLiteral("summary") : QStringLiteral("device"); }
    // The group of logs one file holds.
    QString GroupOf(const QString& log) const
    {
        if (Format() != lffExcel)
            return log;
        return log.startsWith(u'S') ? QStringLiteral("S") : log.startsWith(u'U') ? QStringLiteral("Users") : QStringLiteral("A");
    }
    QStringList LogsOf(const QString& group) const
    {
        QStringList logs;
        for (const QString& log : Logs())
            if (GroupOf(log) == group)
                logs << log;
        return logs;
    }

    // A file of the log folder by its name; nullopt for a name no log takes.
    std::optional<LogFile> Parse(const QString& path) const
    {
        if (path.section(u'/', 0, -2) != folder.logFolder())
            return std::nullopt;
        const QString name = path.section(u'/', -1);
        static const QRegularExpression device(
            QStringLiteral(R"(^A\.(\d{8})(?:-(\d+))?\.(?:(U\d)(?:-(\d+))?\.)?(Demand|Energy)\.(txt|csv)$)"));
        static const QRegularExpression summary(QStringLiteral(R"(^(\d{8})(?:-(\d+))?\.(EP_IMP|EP_EXP|EP_TOTAL|DMD_P)\.(txt|csv)$)"));
        static const QRegularExpression book(QStringLiteral(R"(^(A\.)?(\d{8})(?:-(\d+))?(\.Users)?\.xlsx$)"));
        LogFile file;
        file.Path = path;
        if (const auto m = device.match(name); m.hasMatch()) {
            file.Key = {m.captured(1), m.captured(2).toInt(), m.captured(4).toInt()};
            file.Group = (m.captured(3).isEmpty() ? QStringLiteral("A") : m.captured(3)) + u'/' + m.captured(5);
        } else if (const auto s = summary.match(name); s.hasMatch()) {
            file.Key = {s.captured(1), s.captured(2).toInt(), 0};
            file.Group = QStringLiteral("S/") + s.captured(3);
        } else if (const auto b = book.match(name); b.hasMatch()) {
            file.Key = {b.captured(2), b.captured(3).toInt(), 0};
            file.Group = b.captured(1).isEmpty() ? QStringLiteral("S") : b.captured(4).isEmpty() ? QStringLiteral("A") : QStringLiteral("Users");
        } else {
            return std::nullopt;
        }
        file.Logs = Format() == lffExcel ? LogsOf(file.Group) : QStringList{file.Group};
        return file;
    }

    // Every log file in the folder, in the order of their names; a file of no log fails, a
    // file not a log's must be as the test left it.
    QList<LogFile> Files() const
    {
        QList<LogFile> files;
        for (const QString& name : QDir(folder.logFolder()).entryList(QDir::Files)) {
            const QString path = folder.logFolder() + u'/' + name;
            if (foreign.contains(path)) {
                EXPECT_EQ(LogTestFolder::readFile(path), foreign.value(path)) << "a file not a log's changed: " << name.toStdString();
                continue;
            }
            const auto file = Parse(path);
            if (!file) {
                ADD_FAILURE() << "a file of no log: " << name.toStdString();
                continue;
            }
            files.append(*file);
        }
        std::sort(files.begin(), files.end(), [](const LogFile& a, const LogFile& b) { return a.Key < b.Key; });
        for (const QString& path : foreign.keys())
            EXPECT_TRUE(QFile::exists(path)) << "a file not a log's is gone: " << path.toStdString();
        return files;
    }

    // The records of the logs a file holds, each as its fields, by log.
    QHash<QString, QList<QStringList>> ReadFile(const LogFile& file) const
    {
        QHash<QString, QList<QStringList>> records;
        if (Format() != lffExcel) {
            const QStringList lines = QString::fromUtf8(LogTestFolder::readFile(file.Path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            for (const QString& line : lines.mid(1))
                if (line != QStringLiteral("EOF"))
                    records[file.Group] << line.split(LogSeparator(Format()));
            return records;
        }
        WorkbookFile workbook;
        workbook.open(file.Path);
        for (const QString& log : file.Logs) {
            const WorkbookSheet& sheet = log.startsWith(u'S') ? workbook.sheet(int(kQuantities.indexOf(log.mid(2))) + 1)
                                         : log.startsWith(u'U') ? workbook.sheet(log.section(u'/', 0, 0) + u'.' + log.section(u'/', 1))
                                                                : workbook.sheet(log.section(u'/', 1));
            const int width = log.startsWith(u'S') ? 3 : log.endsWith(QStringLiteral("Demand")) ? 4 : 6;
            for (int row = 2; row <= sheet.usedRowCount(); ++row) {
                const QString time = sheet.cell(row, 1).toString();
                if (time.isEmpty() || time == QStringLiteral("EOF"))
                    continue;
                QStringList fields;
                for (int column = 1; column <= width; ++column)
                    fields << sheet.cell(row, column).toString();
                records[log] << fields;
            }
        }
        return records;
    }

    // The fields a log's record of a sample holds.
    QStringList Expected(const QString& log, qsizetype sample) const
    {
        QStringList fields{device->Started[sample]};
        const bool got = answered.contains(sample);
        const auto text = [got](double value) { return got ? LogNumberText(value) : QString(); };
        if (log.startsWith(u'S')) {
            const qsizetype quantity = kQuantities.indexOf(log.mid(2));
            const double value = quantity == sqDemand ? ModelDevice::DemandOf(-1, sample)[0]
                                                      : ModelDevice::EnergyOf(-1, sample)[std::array{0, 1, 4}[quantity]];
            return fields << text(value) << text(value);
        }
        const int user = log.startsWith(u'U') ? log.mid(1, 1).toInt() - 1 : -1;
        for (const double value : log.endsWith(QStringLiteral("Demand")) ? ModelDevice::DemandOf(user, sample)
                                                                            : ModelDevice::EnergyOf(user, sample))
            fields << text(value);
        return fields;
    }

    // Every file write, before it is made: refused by the faults in force, and checked for the
    // order rule (no newer file of a log while an older one of it waits).
    bool Refuses(const QString& path)
    {
        const std::lock_guard lock(hookMutex);
        const auto file = Parse(path);
        if (!file)
            return full && path.startsWith(folder.logFolder());
        bool refuse = full;
        for (auto it = refusals.cbegin(); it != refusals.cend(); ++it) {
            const Target& t = kTargets[it.key()];
            if (t.oneFile ? path == it.value() : std::any_of(file->Logs.cbegin(), file->Logs.cend(), [&](const QString& log) {
                    return t.logs.contains(log);
                }))
                refuse = true;
        }
        const auto waits = waiting.constFind(file->Group);
        if (waits != waiting.cend() && file->Key > *waits)
            orderFaults << path + QStringLiteral(" written while an older file of its log waits");
        // A workbook that has no file yet takes its name when a save succeeds (the first free
        // one then, which a file taken away may have freed): a refused first save names nothing.
        const bool named = Format() != lffExcel || QFileInfo::exists(path);
        if (refuse) {
            if (named && (waits == waiting.cend() || file->Key < *waits))
                waiting[file->Group] = file->Key;
            for (const QString& log : file->Logs)
                refusedLogs.insert(log);
        } else if (waits != waiting.cend() && file->Key == *waits) {
            waiting.remove(file->Group);
        }
        return refuse;
    }

    // Every flush of a text or CSV file's write (on a flushing thread): a refused one cuts the
    // file back, so the file waits as a refused write does.
    bool RefusesFlush(const QString& path)
    {
        const std::lock_guard lock(hookMutex);
        if (!flushRefused || !path.startsWith(folder.logFolder()))
            return false;
        if (const auto file = Parse(path)) {
            const auto waits = waiting.constFind(file->Group);
            if (waits == waiting.cend() || file->Key < *waits)
                waiting[file->Group] = file->Key;
            for (const QString& log : file->Logs)
                refusedLogs.insert(log);
        }
        return true;
    }

    // Checks every log against the records taken so far; returns what each log keeps (and,
    // while flushes are held, what is in flight).
    QHash<QString, QSet<qsizetype>> Check(const QString& step, bool closed = false)
    {
        SCOPED_TRACE(step.toStdString());
        // The flushes that may run end (a reader would meet a write half done), and a refused one
        // is told; held ones stay in flight: their records are in no file and kept by no log.
        LogFlushes::WaitForAll();
        QCoreApplication::processEvents();
        device->LogWorkbook.WaitForSaves();
        device->UserLogWorkbook.WaitForSaves();
        control->Summary.SummaryWorkbook->waitForSaves();
        {
            const std::lock_guard lock(hookMutex);
            for (const QString& fault : std::as_const(orderFaults))
                ADD_FAILURE() << fault.toStdString();
            orderFaults.clear();
        }
        // Every sample begun is taken, but the one still collecting and those Stop dropped.
        QList<qsizetype> taken;
        QHash<QString, qsizetype> byTime;
        const qsizetype collecting = device->LogRecordWritten ? -1 : device->Started.size() - 1;
        for (qsizetype i = 0; i < device->Started.size(); ++i) {
            if (!dropped.contains(i) && i != collecting)
                taken << i;
            byTime.insert(device->Started[i], i);
        }
        QHash<QString, QList<qsizetype>> onDisk;
        for (const LogFile& file : Files()) {
            const auto records = ReadFile(file);
            for (auto it = records.cbegin(); it != records.cend(); ++it) {
                for (const QStringList& fields : it.value()) {
                    const qsizetype sample = byTime.value(fields.value(0), -1);
                    if (sample < 0 || !taken.contains(sample)) {
                        ADD_FAILURE() << it.key().toStdString() << ": " << fields.join(u'|').toStdString()
                                      << " is no record taken (" << file.Path.toStdString() << ")";
                        continue;
                    }
                    EXPECT_EQ(fields, Expected(it.key(), sample)) << it.key().toStdString() << " in " << file.Path.toStdString();
                    onDisk[it.key()] << sample;
                }
            }
        }
        QHash<QString, QSet<qsizetype>> kept;
        for (const QString& log : Logs()) {
            SCOPED_TRACE(log.toStdString());
            const QList<qsizetype>& samples = onDisk.value(log);
            for (qsizetype i = 1; i < samples.size(); ++i)
                EXPECT_LT(samples[i - 1], samples[i]) << device->Started[samples[i]].toStdString() << " is out of order or twice";
            for (const qsizetype sample : samples) {
                EXPECT_FALSE(lost[log].contains(sample)) << device->Started[sample].toStdString() << " was counted as lost";
                // A text file taken away took its lines with it; a workbook is saved whole again.
                if (Format() != lffExcel) {
                    EXPECT_FALSE(away[log].contains(sample)) << device->Started[sample].toStdString() << " went with a file taken away";
                }
            }
            for (const qsizetype sample : std::as_const(taken))
                if (!samples.contains(sample) && !lost[log].contains(sample) && !away[log].contains(sample))
                    kept[log].insert(sample);
            if (!kept[log].isEmpty() && !InFlight()) {
                const std::lock_guard lock(hookMutex);
                EXPECT_TRUE(refusedLogs.contains(log))
                    << "keeps " << kept[log].size() << " record(s) though no write of it was refused";
            }
        }
        // After a close what is kept is lost and counted (below); no notice stays. A notice
        // names a file of a log that keeps records.
        const QHash<QString, QStringList> notices = WriteNotices();
        // A write in flight shows nothing yet; the check of the notices waits for it to end.
        for (const QString& owner : {QStringLiteral("device"), QStringLiteral("summary")}) {
            if (InFlight())
                break;
            QSet<QString> keeping;
            for (const QString& log : Logs())
                if (OwnerOf(log) == owner && !kept.value(log).isEmpty())
                    keeping.insert(log);
            const QStringList& shown = notices.value(owner);
            EXPECT_EQ(shown.size(), keeping.isEmpty() || closed ? 0 : 1) << owner.toStdString() << " keeps records of "
                                                                         << QStringList(keeping.values()).join(u' ').toStdString();
            for (const QString& notice : shown) {
                static const QRegularExpression named(QStringLiteral("- (/[^:]*):"));
                const auto file = Parse(named.match(notice).captured(1));
                EXPECT_TRUE(file && std::any_of(file->Logs.cbegin(), file->Logs.cend(),
                                                [&](const QString& log) { return keeping.contains(log); }))
                    << "the notice names no file that keeps records: " << notice.toStdString();
            }
        }
        return kept;
    }

    // Text or CSV writes may be in flight: their flushes are held.
    bool InFlight() const { return flushHeld && Format() != lffExcel; }

    // The write-failure notices shown, by owner.
    QHash<QString, QStringList> WriteNotices() const
    {
        QHash<QString, QStringList> owners;
        for (const QString& notice : window->Notices())
            if (notice.startsWith(QStringLiteral("Failed to write the log file - ")))
                owners[notice.contains(folder.logFolder() + QStringLiteral("/A.")) ? QStringLiteral("device")
                                                                                   : QStringLiteral("summary")]
                    << notice;
        return owners;
    }

    void Start()
    {
        window->OperateStartMonitorExecute();
        ASSERT_TRUE(window->LoggingActive());
    }

    // Stop: a close with the disk still refusing counts what each file loses, naming it.
    void Stop(const QString& step)
    {
        if (!device->LogRecordWritten && !device->Started.isEmpty())
            dropped.insert(device->Started.size() - 1); // the sample collecting is dropped
        testing::internal::CaptureStderr();
        control->StopDataLogging();
        // A flush Stop did not wait for runs now, as a slow disk would take it later: the check
        // sees where its record ends up (in its file, or counted by the close).
        const bool held = std::exchange(flushHeld, false);
        LogFlushes::Hold(false);
        LogFlushes::WaitForAll();
        QCoreApplication::processEvents();
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        QHash<QString, int> counted;
        static const QRegularExpression report(QStringLiteral(R"(Norvexa: (\d+) log record\(s\) could not be written to (.*) when)"));
        for (auto it = report.globalMatch(said); it.hasNext();) {
            const auto m = it.next();
            const auto file = Parse(m.captured(2));
            if (!file) {
                ADD_FAILURE() << "a loss of no log's file: " << m.captured(0).toStdString();
                continue;
            }
            counted[file->Group] += m.captured(1).toInt();
        }
        const auto kept = Check(step + QStringLiteral(" (stopped)"), true);
        QSet<QString> groups;
        for (const QString& log : Logs())
            groups.insert(GroupOf(log));
        for (const QString& group : std::as_const(groups)) {
            QSet<qsizetype> keptByGroup;
            for (const QString& log : LogsOf(group))
                keptByGroup += kept.value(log);
            EXPECT_EQ(counted.value(group), keptByGroup.size()) << group.toStdString() << ": " << said.toStdString();
        }
        for (const QString& log : Logs())
            lost[log] += kept.value(log);
        EXPECT_TRUE(WriteNotices().isEmpty());
        // A restart goes on with today's newest logs by their names: the user clears away the
        // files not a log's that took such names.
        for (const QString& path : foreign.keys())
            QFile::remove(path);
        foreign.clear();
        flushHeld = held;
        LogFlushes::Hold(held);
        const std::lock_guard lock(hookMutex);
        waiting.clear(); // the logs are closed: what waited is counted
    }

    // The newest file on disk of a log's group.
    std::optional<LogFile> NewestFileOf(const QString& log) const
    {
        std::optional<LogFile> newest;
        for (const LogFile& file : Files())
            if (file.Group == GroupOf(log))
                newest = file;
        return newest;
    }

    // The user removes (or moves away) a file: the records in it go with it.
    void TakeAway(const LogFile& file, bool move)
    {
        GoesAway(file);
        if (move) {
            const QString moved = folder.programFolder() + QStringLiteral("moved");
            QDir().mkpath(moved);
            ASSERT_TRUE(QFile::rename(file.Path, moved + u'/' + QString::number(++movedCount)));
        } else {
            ASSERT_TRUE(QFile::remove(file.Path));
        }
    }

    // The records in a file go with it.
    void GoesAway(const LogFile& file)
    {
        // A write in flight to the file finds it gone: refused, its record kept.
        if (InFlight()) {
            const std::lock_guard lock(hookMutex);
            for (const QString& log : file.Logs)
                refusedLogs.insert(log);
        }
        const auto records = ReadFile(file);
        QHash<QString, qsizetype> byTime;
        for (qsizetype i = 0; i < device->Started.size(); ++i)
            byTime.insert(device->Started[i], i);
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            for (const QStringList& fields : it.value())
                away[it.key()].insert(byTime.value(fields.value(0), -1));
    }

    // The text file in use of a log (the first user's for a user's log, the demand one of the
    // summary), or none.
    const TextLogFile* FileInUse(const QString& log) const
    {
        const TLogCategory category = log.endsWith(QStringLiteral("Energy")) ? lcEnergy : lcDemand;
        const std::optional<TextLogFile>* file = nullptr;
        if (log.startsWith(QStringLiteral("A/")))
            file = &device->LogBuffers.Files[category];
        else if (log.startsWith(u'U') && !device->UserLogBuffers.isEmpty())
            file = &device->UserLogBuffers[0].Files[category];
        else if (log.startsWith(u'S'))
            file = &control->Summary.Files[sqDemand];
        return file && *file ? &**file : nullptr;
    }

    // A file that is not a log's takes the name of the log's file in use (one waiting for its
    // first write, or one on disk), the records in the log's file going with it: 'n' moves the
    // log's file away first; another program 'w' rewrites it in place (the file keeps its inode)
    // or 'u' removes it and makes its own under the name (which may be given the removed file's
    // inode).
    void TakeName(const QString& log, char how)
    {
        const TextLogFile* file = FileInUse(log);
        if (!file || foreign.contains(file->Path()))
            return;
        const QString path = file->Path();
        if (QFile::exists(path)) {
            const auto ours = Parse(path);
            ASSERT_TRUE(ours);
            if (how == 'n')
                TakeAway(*ours, true);
            else
                GoesAway(*ours);
        }
        if (InFlight()) {
            const std::lock_guard lock(hookMutex);
            refusedLogs.insert(log);
        }
        const QByteArray theirs = "not a log of this program: " + path.toUtf8() + "\r\n";
        // The file is written in place (truncated, keeping its inode) when there is one.
        if (how != 'w')
            QFile::remove(path);
        LogTestFolder::writeFile(path, theirs);
        foreign.insert(path, theirs);
    }

    // A script's ops: F the disk full, R room again, X flushes refused, Y taken again, h flushes
    // held (the disk slow: they run when a log waits for them or when let go), g let go, rN target
    // N refused, oN taken again, dN / mN the newest file of target N removed / moved away, nN
    // its name taken by a file not a log's, wN / uN the file in use of target N rewritten in place
    // / removed and made anew by another program, a the sample answered, t a tick (1 s), S stop and
    // start.
    void Run(const RunCase& run)
    {
        const QString script = run.script ? QString::fromLatin1(run.script) : RandomScript(run.seed, Format(), Of());
        SCOPED_TRACE(std::string(run.name) + ": " + script.toStdString());
        // Seeded runs begin shortly before midnight and change logs by day as well.
        QDateTime begin(QDate(2024, 3, 5), QTime(10, 0, 20));
        if (run.seed != 0)
            begin = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 0)).addSecs(run.seed * 7 % 60);
        clock = std::make_unique<ManualClock>(begin);
        window = std::make_unique<TFormTivora>(QStringList{});
        control = std::make_unique<LoggingControl>(*window, clock.get());
        const auto cleanup = qScopeGuard([this] {
            flushHeld = false;
            LogFlushes::Hold(false);
            if (window->LoggingActive())
                control->StopDataLogging();
            control.reset();
            window.reset();
            ConnectionList.removeOne(line.get());
            line.reset();
        });
        window->CommandLine = QStringList{QStringLiteral("/L")};
        window->Settings.ExcelSheetMaxRow = run.sheetMaxRow;
        window->Settings.MonSumEnabled = Of() == Owner::Summary;
        line = std::make_unique<TFormPModbus>();
        line->ConnectionName = QStringLiteral("Line 1");
        ConnectionList.append(line.get());
        device = new ModelDevice;
        device->LogFilePath = folder.logFolder();
        device->LogFileFormat = Format();
        device->LogFileDurationFlag = run.seed != 0;
        device->MonDays = 2; // one day
        if (Of() == Owner::Users) {
            device->AddUsers();
        }
        line->AddDevice(device);
        window->AddDeviceWindow(device);
        {
            const std::lock_guard lock(hookMutex);
            full = false;
            flushRefused = false;
            refusals.clear();
            waiting.clear();
            refusedLogs.clear();
            orderFaults.clear();
        }
        flushHeld = false;
        LogFlushes::Hold(false);
        dropped.clear();
        answered.clear();
        lost.clear();
        away.clear();
        foreign.clear();
        QDir(folder.logFolder()).removeRecursively();
        QDir(folder.programFolder() + QStringLiteral("moved")).removeRecursively();

        Start();
        int step = 0;
        for (qsizetype at = 0; at < script.size(); ++at) {
            const QChar op = script[at];
            const int target = QStringLiteral("rodmnwu").contains(op) && at + 1 < script.size() ? script[++at].digitValue() : -1;
            const QString where = QStringLiteral("step %1 '%2%3'").arg(step++).arg(op).arg(target < 0 ? QString() : QString::number(target));
            const QString targetLog = target >= 0 ? kTargets[target].logs.first() : QString();
            switch (op.toLatin1()) {
            case 'F':
            case 'R': {
                const std::lock_guard lock(hookMutex);
                full = op == u'F';
                break;
            }
            case 'X':
            case 'Y': {
                const std::lock_guard lock(hookMutex);
                flushRefused = op == u'X';
                break;
            }
            case 'h':
            case 'g':
                flushHeld = op == u'h';
                LogFlushes::Hold(flushHeld);
                break;
            case 'r': {
                QString frozen;
                if (kTargets[target].oneFile) {
                    const auto newest = NewestFileOf(targetLog);
                    frozen = newest ? newest->Path : Format() == lffExcel ? device->LogWorkbook.FileName() : device->TextLogFileName(lcDemand);
                }
                const std::lock_guard lock(hookMutex);
                refusals.insert(target, frozen);
                break;
            }
            case 'o': {
                const std::lock_guard lock(hookMutex);
                refusals.remove(target);
                break;
            }
            case 'd':
            case 'm':
                if (const auto newest = NewestFileOf(targetLog))
                    TakeAway(*newest, op == u'm');
                break;
            case 'n':
            case 'w':
            case 'u':
                if (Format() != lffExcel)
                    TakeName(targetLog, op.toLatin1());
                break;
            case 'a':
                if (device->IsLogSamplePending()) {
                    answered.insert(device->Started.size() - 1);
                    device->Answer();
                }
                break;
            case 't':
                clock->advance(LoggingControl::MonitoringIntervalMs);
                break;
            case 'S':
                Stop(where);
                // A restart takes its time: no sample of it stands for the second of the last.
                clock->advance(LoggingControl::MonitoringIntervalMs);
                Start();
                break;
            default:
                continue;
            }
            Check(where);
            if (testing::Test::HasFailure())
                return;
        }
        // The close with the disk still full.
        {
            const std::lock_guard lock(hookMutex);
            full = true;
        }
        Stop(QStringLiteral("the last close"));
    }

    const PinnedLocale us;
    LogTestFolder folder;
    ScriptedPrompt prompt;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<TFormTivora> window;
    std::unique_ptr<LoggingControl> control;
    std::unique_ptr<TFormPModbus> line;
    ModelDevice* device = nullptr; // a window of the main window
    QSet<qsizetype> dropped;  // samples begun that Stop dropped, by their place in Started
    QSet<qsizetype> answered; // samples whose read was answered
    QHash<QString, QSet<qsizetype>> lost; // by log: counted at a close
    QHash<QString, QSet<qsizetype>> away; // by log: in files the test removed or moved away
    QHash<QString, QByteArray> foreign;   // files not a log's, by path, as the test wrote them
    int movedCount = 0;
    bool flushHeld = false; // flushes wait until a log waits for them or the test lets them go

    // Shared with the write and flush hooks (workbooks are saved, lines flushed on their own
    // threads).
    std::mutex hookMutex;
    bool full = false;
    bool flushRefused = false;
    QHash<int, QString> refusals; // by target: the file refused, for a one-file target
    QHash<QString, std::tuple<QString, int, int>> waiting; // by group: the oldest file refused
    QSet<QString> refusedLogs;
    QStringList orderFaults;
};

TEST_P(KeptRecordsModel, EveryRecordIsInOneFileOfItsLogInOrderOrCountedAtTheClose)
{
    std::vector<RunCase> runs(std::begin(kScripted), std::end(kScripted));
    std::vector<std::string> names;
    // Four seeds per kind and owner keep each a few seconds; NORVEXA_SEED picks the first,
    // NORVEXA_PROPERTY_RUNS=300 (say) makes a long run.
    const std::vector<unsigned> seeds = PropertySeeds(1, 4);
    names.reserve(seeds.size());
    for (const unsigned seed : seeds) {
        names.push_back("seed " + std::to_string(seed));
        runs.push_back({names.back().c_str(), seed, nullptr, 2 + int(seed % 3)});
    }
    for (const RunCase& run : runs) {
        Run(run);
        if (HasFailure())
            return;
    }
}

std::string KindAndOwner(const ::testing::TestParamInfo<KeptRecordsModel::ParamType>& info)
{
    static const char* const kinds[] = {"Text", "Csv", "Workbook"};
    static const char* const owners[] = {"Device", "Users", "Summary"};
    return std::string(kinds[std::get<0>(info.param)]) + owners[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(EveryKindAndOwner, KeptRecordsModel,
                         ::testing::Combine(::testing::Values(lffText, lffCsv, lffExcel),
                                            ::testing::Values(Owner::Device, Owner::Users, Owner::Summary)),
                         KindAndOwner);

} // namespace

