#pragma once

// Every text log a run wrote, read row by row under the header above it: each row has as many
// cells as the header names, and each cell is empty or what the same meter logged alone wrote
// under the same header (the same layout) in the same column.

#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "logfiles/LogFiles.h"
#include "logfiles/LogFlushes.h"
#include "logfiles/LogTypes.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/shell/LoggingPeerFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <functional>
#include <optional>
#include <string>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

// The lines of a text log without their line breaks, once its writes ended ("EOF" left out).
inline QStringList LogRowsOf(const QString& path)
{
    LogFlushes::WaitForAll();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    lines.removeAll(QStringLiteral("EOF"));
    return lines;
}

// The text logs in folder of the stem: every date, set and category.
inline QStringList TextLogsOf(const QString& folder, const QString& stem)
{
    QStringList paths;
    for (const QString& name : QDir(folder).entryList({stem + QStringLiteral(".*.txt")}, QDir::Files, QDir::Name))
        paths << folder + u'/' + name;
    return paths;
}

// The category a log's name ends in.
inline QString LogCategoryOfName(const QString& path)
{
    const QString name = QFileInfo(path).completeBaseName();
    return name.mid(name.lastIndexOf(u'.') + 1);
}

// What the meter logged alone wrote: per category and header line, the values of each column.
class AloneLogs {
public:
    void Add(const QString& folder, const QString& stem)
    {
        for (const QString& path : TextLogsOf(folder, stem)) {
            const QStringList rows = LogRowsOf(path);
            if (rows.isEmpty())
                continue;
            auto& columns = m_values[Key(path, rows.first())];
            columns.resize(rows.first().split(u'\t').size());
            for (const QString& row : rows.mid(1)) {
                const QStringList cells = row.split(u'\t');
                for (qsizetype c = 1; c < cells.size() && c < columns.size(); ++c)
                    if (!cells[c].isEmpty())
                        columns[c].insert(cells[c]);
            }
        }
    }
    // The values logged alone under this header in column c; none for a header never logged alone.
    const QSet<QString>* Values(const QString& path, const QString& header, qsizetype c) const
    {
        const auto found = m_values.constFind(Key(path, header));
        return found == m_values.cend() || c >= found->size() ? nullptr : &(*found)[c];
    }
    bool HasValues(const QString& category, const QString& header) const
    {
        const auto found = m_values.constFind(category + u'\n' + header);
        if (found == m_values.cend())
            return false;
        for (const QSet<QString>& column : *found)
            if (!column.isEmpty())
                return true;
        return false;
    }

private:
    static QString Key(const QString& path, const QString& header) { return LogCategoryOfName(path) + u'\n' + header; }
    QHash<QString, QList<QSet<QString>>> m_values;
};

// Every row of every text log of stem in folder has its header's cells, each empty or a value the
// meter logged alone wrote in that column under the same header; the number of rows that carry
// a value, so a test can ask that the meter was logged at all.
inline int ExpectRowsUnderTheirHeaders(const QString& folder, const QString& stem, const AloneLogs& alone)
{
    int rowsWithValues = 0;
    const QStringList paths = TextLogsOf(folder, stem);
    EXPECT_FALSE(paths.isEmpty()) << stem.toStdString();
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QStringList rows = LogRowsOf(path);
        if (rows.isEmpty())
            continue;
        const QString& header = rows.first();
        const QStringList titles = header.split(u'\t');
        for (const QString& row : rows.mid(1)) {
            const QStringList cells = row.split(u'\t');
            EXPECT_EQ(cells.size(), titles.size()) << row.toStdString();
            bool withValue = false;
            for (qsizetype c = 1; c < cells.size(); ++c) {
                if (cells[c].isEmpty())
                    continue;
                withValue = true;
                const QSet<QString>* values = alone.Values(path, header, c);
                EXPECT_TRUE(values && values->contains(cells[c]))
                    << "under " << titles.value(c).toStdString() << ": " << cells[c].toStdString()
                    << (values ? ", logged alone: " + QStringList(values->begin(), values->end()).join(u' ').toStdString()
                               : std::string(", a header never logged alone"));
            }
            rowsWithValues += withValue ? 1 : 0;
        }
    }
    return rowsWithValues;
}

// Exception 02 to a read of the identity block (at start) while refusing holds: a TCP frame, its
// header, then function 83.
inline ModbusSlave::ReplyFilter RefuseIdentityWhile(const std::shared_ptr<std::atomic<bool>>& refusing,
                                                    uint16_t start = 0xF000)
{
    return [refusing, start](const QByteArray& request, const QByteArray&) -> std::optional<QByteArray> {
        if (!refusing->load() || request.size() < 12 || uint8_t(request[7]) != 0x03
            || uint8_t(request[8]) != uint8_t(start >> 8) || uint8_t(request[9]) != uint8_t(start & 0xFF))
            return std::nullopt;
        QByteArray reply = request.left(7);
        reply[4] = 0;
        reply[5] = 3;
        reply.append(char(0x83)).append(char(0x02));
        return reply;
    };
}

// How the meter under test is late to name itself while logging starts at Connect: silent for
// its first seconds, refusing its identity read first, or behind a silent address probed first.
enum class LateMeter { SilentFirst, RefusingItsIdentityFirst, BehindASilentAddress };
inline const LateMeter LateMeters[] = {LateMeter::SilentFirst, LateMeter::RefusingItsIdentityFirst,
                                       LateMeter::BehindASilentAddress};
inline std::string LateMeterName(const ::testing::TestParamInfo<LateMeter>& info)
{
    switch (info.param) {
    case LateMeter::SilentFirst: return "SilentFirst";
    case LateMeter::RefusingItsIdentityFirst: return "RefusingItsIdentityFirst";
    case LateMeter::BehindASilentAddress: return "BehindASilentAddress";
    }
    return "Late";
}

// A series' window under test ("Incomer") logging from before its meter named itself, beside the
// same meter of each variant (a firmware, a set of reports) logged alone on a line of its own,
// identified before logging starts; every file the run wrote is read row by row. The series says
// how its window is made, how a slave serves a variant and when a window reports it.
class LogLayoutPeer : public LoggingPeerFixture, public ::testing::WithParamInterface<LateMeter> {
protected:
    virtual TFormDeviceLogic* NewWindow() = 0;
    virtual void Serve(ModbusSlave& meter, const char* variant) = 0;
    // By default a variant is the firmware the window heard its meter report.
    virtual bool Reports(TFormDeviceLogic* form, const char* variant)
    {
        return form->FirmwareVersion == QLatin1String(variant);
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(slave);
    }
    // A window of the series' form class, created as the device type given.
    template <class Form>
    static Form* MadeWindow(int model, int deviceType)
    {
        auto* form = new Form(nullptr, model);
        form->FormCreate();
        form->DeviceTypeIndex = deviceType;
        return form;
    }
    TFormDeviceLogic* AddWindow(TFormPModbus* connection, uint8_t address, const QString& stem)
    {
        TFormDeviceLogic* form = NewWindow();
        AddLoggingDevice(form, connection, address, stem, Interval, Items);
        forms << form;
        return form;
    }
    // The meter of the variant alone, reporting it before logging starts.
    void LogAlone(const char* variant)
    {
        auto& own = alone.emplace_back(ModbusSlave::startTcp());
        ASSERT_TRUE(own);
        Serve(*own, variant);
        const QString stem = QStringLiteral("Alone") + QString::number(alone.size());
        TFormPModbus* connection = AddConnection(*own, stem);
        ASSERT_TRUE(opened);
        TFormDeviceLogic* form = AddWindow(connection, Address, stem);
        PollUntilSettled(connection, form, [this, form, variant] { return Reports(form, variant); });
        aloneStems << stem;
    }
    // A window on the line of the slave under test: the one under test, or another beside it.
    void AddTested(uint8_t address = 0, const QString& stem = QStringLiteral("Incomer"))
    {
        if (!line) {
            line = AddConnection(*slave);
            ASSERT_TRUE(opened);
        }
        TFormDeviceLogic* form = AddWindow(line, address ? address : Address, stem);
        if (stem == QLatin1String("Incomer"))
            tested = form;
    }
    // Samples every interval of the test clock, the lines given real time to serve them, until
    // done held for `after` samples.
    void RunSamples(const std::function<bool()>& done, int after = 3)
    {
        // The line's real time decides when a late meter answers: up to 20 s of it.
        QElapsedTimer spent;
        spent.start();
        while (after > 0 && spent.elapsed() < 20000) {
            QTest::qWaitFor(
                [&] {
                    for (TFormDeviceLogic* form : std::as_const(forms))
                        if (form->IsLogSamplePending() && form->Identified() && !form->ProbeOwed() && !form->Resting())
                            return false;
                    return true;
                },
                3000);
            QTest::qWait(250);
            if (done())
                --after;
            clock.advance(Interval * 1000);
        }
        ASSERT_EQ(after, 0) << "the meter was never logged: identified " << tested->Identified() << ", resting "
                            << tested->Resting() << ", owed " << tested->OwedLearningReads().join(u' ').toStdString();
    }
    // The window under test logs the meter of the variant, which named itself and reported the
    // variant before logging starts, for a few samples.
    void LogIdentifiedFirst(const char* variant)
    {
        ASSERT_NO_FATAL_FAILURE(AddTested());
        Serve(*slave, variant);
        PollUntilSettled(line, tested, [this, variant] { return Reports(tested, variant); });
        window->OperateStartMonitorExecute();
        ASSERT_TRUE(window->LoggingActive());
        ASSERT_NO_FATAL_FAILURE(RunSamples([] { return true; }, 2));
    }
    // Logging starts at Connect, before any reply; serve (when given) lets the meter answer after
    // a few seconds of the line's time; then samples until the window reports the variant.
    void StartAtConnect(const std::function<void()>& serve, const char* variant)
    {
        ASSERT_TRUE(line->StartPolling());
        window->OperateStartMonitorExecute();
        ASSERT_TRUE(window->LoggingActive());
        if (serve)
            QTimer::singleShot(2500, serve);
        ASSERT_NO_FATAL_FAILURE(RunSamples([&] { return Reports(tested, variant); }));
    }
    void LogFromConnect(LateMeter late, const char* variant)
    {
        std::function<void()> serve;
        if (late == LateMeter::BehindASilentAddress) {
            // Probed first on the same line: another window, not logging, at an address nobody
            // answers.
            slave->setSilentAddresses({9});
            ASSERT_NO_FATAL_FAILURE(AddTested(9, QStringLiteral("Silent")));
            forms.last()->MonEnabled = false;
        }
        ASSERT_NO_FATAL_FAILURE(AddTested());
        Serve(*slave, variant);
        if (late == LateMeter::SilentFirst) {
            slave->setSilent(true);
            serve = [this] { slave->setSilent(false); };
        } else if (late == LateMeter::RefusingItsIdentityFirst) {
            const auto refusing = std::make_shared<std::atomic<bool>>(true);
            slave->setReplyFilter(RefuseIdentityWhile(refusing, IdentityStart));
            serve = [refusing] { refusing->store(false); };
        }
        ASSERT_NO_FATAL_FAILURE(StartAtConnect(serve, variant));
    }
    // The meter logged alone, then the one under test logged from Connect, late as the test's
    // parameter says: every row of every file under its header.
    void LogLateMeter(const char* variant)
    {
        ASSERT_NO_FATAL_FAILURE(LogAlone(variant));
        ASSERT_NO_FATAL_FAILURE(LogFromConnect(GetParam(), variant));
        ExpectEveryRowUnderItsHeader();
    }
    // A window logging a meter of variant `before` finds one of variant `after` behind it over a
    // Disconnect and Connect, a sample beginning at Connect before it answered; each variant was
    // logged alone too. sent: the requests the slave took from the new meter's identity read on,
    // as "address:function:startxcount".
    void LogOverAnotherMeterBehind(const char* before, const char* after, QStringList& sent)
    {
        ASSERT_NO_FATAL_FAILURE(LogAlone(before));
        ASSERT_NO_FATAL_FAILURE(LogAlone(after));
        ASSERT_NO_FATAL_FAILURE(AddTested());
        Serve(*slave, before);
        PollUntilSettled(line, tested, [this, before] { return Reports(tested, before); });
        window->OperateStartMonitorExecute();
        ASSERT_TRUE(window->LoggingActive());
        ASSERT_NO_FATAL_FAILURE(RunSamples([] { return true; }, 2));
        line->StopPolling();
        Serve(*slave, after);
        const qsizetype from = slave->requests().size();
        ASSERT_TRUE(line->StartPolling());
        clock.advance(Interval * 1000);
        ASSERT_NO_FATAL_FAILURE(RunSamples([this, after] { return Reports(tested, after); }));
        const QStringList all = SlaveRequestLog(*slave, 6, int(from), WithCount::Yes);
        const QString identity = QStringLiteral("%1:03:%2x").arg(Address).arg(IdentityStart, 4, 16, QLatin1Char('0'));
        const auto found =
            std::find_if(all.begin(), all.end(), [&](const QString& r) { return r.startsWith(identity); });
        ASSERT_NE(found, all.end()) << all.join(u' ').toStdString();
        sent = QStringList(found, all.end());
    }
    // No request of sent reads a block starting at one of the addresses given.
    static void ExpectNoReadAt(const QStringList& sent, std::initializer_list<uint16_t> starts)
    {
        for (const QString& request : sent)
            for (uint16_t start : starts)
                EXPECT_FALSE(request.contains(QStringLiteral(":03:%1x").arg(start, 4, 16, QLatin1Char('0'))))
                    << request.toStdString() << " in " << sent.join(u' ').toStdString();
    }
    // Today's log of the category holds another layout (its header, an empty row): a restart
    // with "/L" of the window, which reports the variant, leaves it as it is and begins a new set.
    void RestartBesideAnotherLayout(const char* variant, TLogCategory category, const QString& otherHeader)
    {
        ASSERT_NO_FATAL_FAILURE(AddTested());
        Serve(*slave, variant);
        PollUntilSettled(line, tested, [this, variant] { return Reports(tested, variant); });
        const QString earlier = TextLogName(LogFolder(), QStringLiteral("Incomer"), QStringLiteral("20240305"), 0,
                                            category, lffText);
        QDir().mkpath(LogFolder());
        const QByteArray written = (otherHeader + QStringLiteral("\r\n3/5/24 9:00:00 AM")
                                    + QString(otherHeader.count(u'\t'), u'\t') + QStringLiteral("\r\nEOF\r\n"))
                                       .toUtf8();
        {
            QFile file(earlier);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(written);
        }
        window->OperateStartMonitorExecute();
        ASSERT_TRUE(window->LoggingActive());
        ASSERT_NO_FATAL_FAILURE(RunSamples([] { return true; }));
        EXPECT_NE(TestedHeader(category, 1), otherHeader);
        EXPECT_FALSE(TestedHeader(category, 1).isEmpty()) << "a new set began";
        ExpectEveryRowUnderItsHeader();
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), written) << "the log of the other layout is left as it was";
    }
    // Every file the run wrote: rows under their headers, with the values the meter logged alone
    // wrote under the same header; the meter under test and those alone were logged.
    void ExpectEveryRowUnderItsHeader()
    {
        control->StopDataLogging();
        AloneLogs logged;
        for (const QString& stem : std::as_const(aloneStems))
            logged.Add(LogFolder(), stem);
        for (const QString& stem : std::as_const(aloneStems))
            EXPECT_GT(ExpectRowsUnderTheirHeaders(LogFolder(), stem, logged), 0) << stem.toStdString();
        EXPECT_GT(ExpectRowsUnderTheirHeaders(LogFolder(), QStringLiteral("Incomer"), logged), 0)
            << "the meter under test was logged";
    }
    // The header of the tested window's log of a category in a set of the test's day.
    QString TestedHeader(TLogCategory category, int set, const QString& user = {}) const
    {
        const QString stamp = QStringLiteral("20240305");
        const QString name = user.isEmpty()
                                 ? TextLogName(LogFolder(), QStringLiteral("Incomer"), stamp, set, category, lffText)
                                 : TextLogName(LogFolder(), QStringLiteral("Incomer"),
                                               LogNameStamp(stamp, set) + u'.' + user, 0, category, lffText);
        return LogRowsOf(name).value(0);
    }

    uint8_t Address = 5;
    int Interval = 2;
    uint16_t IdentityStart = 0xF000;
    TLogItems Items;
    std::unique_ptr<ModbusSlave> slave = ModbusSlave::startTcp();
    std::vector<std::unique_ptr<ModbusSlave>> alone;
    QStringList aloneStems;
    QList<TFormDeviceLogic*> forms;
    TFormPModbus* line = nullptr;
    TFormDeviceLogic* tested = nullptr;
};
