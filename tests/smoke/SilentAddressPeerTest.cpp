#include "foundation/DeviceTypes.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "device/tests/DeviceTestDoubles.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/SeriesPeerFixture.h"
#include "tests/smoke/SmokeDeviceTypes.h"

#include <QMap>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

// Each series' own window (its frame, the reads that learn its meter, its page's reads) against
// the libmodbus slave, over a network connection and over a serial line on a pseudo-terminal:
// alone, then beside one and two addresses where nothing answers, all probed at Connect. Judged
// from the requests the slave received: each silent address is tried at most once before the
// live meter's first page read, and from that read until the silent addresses rest their tries
// hold at most a third of the line.

namespace {

constexpr int kTimeoutMs = 250;
constexpr int kIntervalMs = 20;
constexpr uint8_t kLive = 5;

struct SilentCase {
    int type;  // a device type of the series, as the smoke rows identify it
    bool serial;
};

std::ostream& operator<<(std::ostream& os, const SilentCase& c)
{
    return os << "type " << c.type << (c.serial ? " serial" : " network");
}

const smoke::TypeRow& RowOf(int type)
{
    for (const smoke::TypeRow& row : smoke::Rows)
        if (row.type == type)
            return row;
    return smoke::Rows[0];
}

// One request as the slave received it.
struct Received {
    uint8_t address = 0;
    QString text;  // "function:start xcount"
    std::chrono::steady_clock::time_point at;
};

class SilentAddressPeer : public PeerConnectionFixture, public ::testing::WithParamInterface<SilentCase> {
protected:
    SilentAddressPeer() : PeerConnectionFixture(20000) {}

    void SetUp() override
    {
        const SilentCase& c = GetParam();
        const PeerPace pace{kIntervalMs, kTimeoutMs};
        if (c.serial)
            ASSERT_NO_FATAL_FAILURE(StartSerial(7, pace));
        else
            ASSERT_NO_FATAL_FAILURE(StartTcp(pace));
        series = DeviceSeriesOf(c.type);
        ASSERT_NE(series, nullptr);
        for (const DeviceTypeRow& type : DeviceTypeTable())
            if (type.Index == c.type)
                model = type.ModelIndex;
        // The meter's identity where the window's probe reads it; zeros elsewhere.
        std::unique_ptr<TFormDeviceLogic> scratch(series->CreateDevice(model));
        StopFirstShow(scratch.get());
        const QStringList bytes = scratch->IdentificationProbe().split(u',');
        ASSERT_EQ(bytes.size(), 6);
        const auto word = [&bytes](int at) { return bytes[at].toInt(nullptr, 16) * 256 + bytes[at + 1].toInt(nullptr, 16); };
        probe = {bytes[1].toInt(nullptr, 16), word(2), word(4)};
        slave->setHoldingRegisters(probe.start, Words(Identity()));
    }

    // The identity block the probe reads: a Dornix-Z meter's text of model, version and firmware,
    // the others' as the smoke rows give it.
    QList<uint16_t> Identity() const
    {
        const smoke::TypeRow& row = RowOf(GetParam().type);
        if (QByteArray(row.series) != "DornixZ")
            return row.Identity(probe.count, row.firmwares[0]);
        // A Dornix-SZ ("BD") serves every model of the series.
        const QByteArray text = QByteArray("BDZ2 101 102").leftJustified(2 * probe.count, ' ');
        QList<uint16_t> words;
        for (int i = 0; i < probe.count; ++i)
            words << uint16_t((uint8_t(text[2 * i]) << 8) | uint8_t(text[2 * i + 1]));
        return words;
    }

    void TearDown() override { EndRun(); }

    // A window of the series at address, on the connection, with its first pages shown.
    TFormDeviceLogic* Add(uint8_t address)
    {
        windows.emplace_back(series->CreateDevice(model));
        TFormDeviceLogic* form = windows.back().get();
        form->DeviceTypeIndex = GetParam().type;
        form->DeviceTypeName = DeviceTypeOf(form->DeviceTypeIndex)->Text;
        form->Description = form->DeviceTypeName;
        form->DeviceAddress = address;
        connection->AddDevice(form);
        StopFirstShow(form);
        if (form->UIFrame)
            form->UIFrame->TimerOnShowTimer();
        return form;
    }

    void EndRun()
    {
        StopPolling();
        if (connection)
            connection->RemoveAllDevices();
        windows.clear();
    }

    QList<Received> Log() const
    {
        const int header = GetParam().serial ? 0 : 6;
        const QList<QByteArray> requests = slave->requests();
        const auto times = slave->requestTimes();
        QList<Received> log;
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const QByteArray r = requests[i].mid(header);
            if (r.size() < 6)
                continue;
            log.append({uint8_t(r[0]),
                        QStringLiteral("%1:%2x%3")
                            .arg(uint8_t(r[1]), 2, 16, QLatin1Char('0'))
                            .arg((uint8_t(r[2]) << 8) | uint8_t(r[3]), 4, 16, QLatin1Char('0'))
                            .arg((uint8_t(r[4]) << 8) | uint8_t(r[5])),
                        times[size_t(i)]});
        }
        return log;
    }

    // The reads the window's identity reply queues to learn the meter, as "function:start xcount".
    QSet<QString> LearningReads() const
    {
        std::unique_ptr<TFormDeviceLogic> meter(series->CreateDevice(model));
        StopFirstShow(meter.get());
        meter->DeviceAddress = kLive;
        meter->PollingStarted();
        QString request;
        meter->TakePollRequest(request);
        meter->F03Response(uint16_t(probe.start), Identity());
        meter->AfterResponse();
        QSet<QString> reads;
        for (const QString& read : meter->IdentityReads()) {
            const QStringList b = read.split(u',');
            reads << QStringLiteral("%1:%2x%3")
                         .arg(b[1].toLower())
                         .arg(b[2].toLower() + b[3].toLower())
                         .arg(b[4].toInt(nullptr, 16) * 256 + b[5].toInt(nullptr, 16));
        }
        meter->PollingStopped();
        return reads;
    }

    struct Outcome {
        qsizetype firstPage = -1;  // the live meter's first page read in the log
        QList<Received> log;
        int liveTimeouts = 0;
    };

    // Polls the live meter beside silentCount silent addresses (added first, probed first) until
    // the silent ones rest and the live meter had some page reads, or alone for a while.
    Outcome Run(int silentCount, const QSet<QString>& learning)
    {
        Outcome outcome;
        slave->clearRequests();
        std::set<int> silentAddresses;
        std::vector<TFormDeviceLogic*> silent;
        for (int i = 0; i < silentCount; ++i) {
            silentAddresses.insert(8 + i);
            silent.push_back(Add(uint8_t(8 + i)));
        }
        slave->setSilentAddresses(silentAddresses);
        TFormDeviceLogic* live = Add(kLive);
        const QString probeText = QStringLiteral("%1:%2x%3")
                                      .arg(probe.function, 2, 16, QLatin1Char('0'))
                                      .arg(probe.start, 4, 16, QLatin1Char('0'))
                                      .arg(probe.count);
        const auto firstPage = [&](const QList<Received>& log) {
            for (qsizetype i = 0; i < log.size(); ++i)
                if (log[i].address == kLive && log[i].text != probeText && !learning.contains(log[i].text))
                    return i;
            return qsizetype(-1);
        };
        const auto livePageReads = [&](const QList<Received>& log, qsizetype from) {
            int n = 0;
            for (qsizetype i = from; i < log.size(); ++i)
                n += log[i].address == kLive ? 1 : 0;
            return n;
        };
        {
            // The windows' frames may be made again for what their meters report.
            const FirstShowTimers::LetRun rebuilt;
            EXPECT_TRUE(connection->StartPolling());
            EXPECT_TRUE(WaitFor([&] {
                if (!std::all_of(silent.begin(), silent.end(), [](const TFormDeviceLogic* s) { return s->Resting(); }))
                    return false;
                const QList<Received> log = Log();
                const qsizetype first = firstPage(log);
                return first >= 0 && livePageReads(log, first) >= 5;
            })) << "the silent addresses rest and the live meter's pages are read";
        }
        outcome.liveTimeouts = live->NoResponseCount;
        EndRun();
        outcome.log = Log();
        outcome.firstPage = firstPage(outcome.log);
        return outcome;
    }

    struct Probe {
        int function = 0;
        int start = 0;
        int count = 0;
    };

    const PinnedLocale locale;
    FakeShell shell;
    ScriptedPrompt prompt;
    const DeviceSeries* series = nullptr;
    int model = 0;
    Probe probe;
    std::vector<std::unique_ptr<TFormDeviceLogic>> windows;
};

TEST_P(SilentAddressPeer, ASilentAddressCostsTheLiveMeterOneTryAndAThirdOfTheLine)
{
    const QSet<QString> learning = LearningReads();
    ASSERT_FALSE(learning.isEmpty());
    // The yardstick: the same meter alone; its page reads all go within the time-out.
    const Outcome alone = Run(0, learning);
    ASSERT_GE(alone.firstPage, 0);
    EXPECT_EQ(alone.liveTimeouts, 0) << "every page read of the series goes within the time-out";
    const auto aloneMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             alone.log[alone.firstPage].at - alone.log[0].at).count();

    for (const int silentCount : {1, 2}) {
        SCOPED_TRACE(testing::Message() << silentCount << " silent addresses");
        const Outcome beside = Run(silentCount, learning);
        ASSERT_GE(beside.firstPage, 0);
        const QList<Received>& log = beside.log;
        QStringList shown;
        for (const Received& r : log)
            shown << QStringLiteral("%1:%2").arg(r.address).arg(r.text);
        SCOPED_TRACE(shown.join(u' ').toStdString());

        // Each silent address's four owed tries (the rest probes come later).
        QMap<int, QList<qsizetype>> tries;
        for (qsizetype i = 0; i < log.size(); ++i)
            if (log[i].address != kLive && tries[log[i].address].size() < 4)
                tries[log[i].address] << i;
        ASSERT_EQ(tries.size(), silentCount);
        qsizetype lastTry = 0;
        int triesInWindow = 0;
        for (auto [address, list] : tries.asKeyValueRange()) {
            ASSERT_EQ(list.size(), 4) << "address " << address;
            int before = 0;
            for (const qsizetype i : list) {
                before += i < beside.firstPage ? 1 : 0;
                triesInWindow += i > beside.firstPage ? 1 : 0;
            }
            EXPECT_LE(before, 1) << "address " << address << ": tries before the live meter's first page read";
            lastTry = std::max(lastTry, list.last());
        }
        // The line from the first page read to the end of the last owed try's time-out.
        const auto windowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  log[lastTry].at - log[beside.firstPage].at).count()
                              + kTimeoutMs;
        EXPECT_LE(3LL * triesInWindow * kTimeoutMs, windowMs)
            << triesInWindow << " silent tries in " << windowMs << " ms";
        // Times with slack only: the first page read comes about a time-out and a gap later
        // per silent address than alone.
        const auto besideMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  log[beside.firstPage].at - log[0].at).count();
        EXPECT_LE(besideMs, aloneMs + silentCount * (kTimeoutMs + kIntervalMs) + 3000) << "alone: " << aloneMs << " ms";
    }
}

// A CTest test per series and kind of line.
const SilentCase kCases[] = {
    {1, false}, {1, true},    // Dornix-Z
    {6, false}, {6, true},    // Dornix-N
    {8, false}, {8, true},    // Dornix VI
    {12, false}, {12, true},  // classic
    {15, false}, {15, true},  // Falko 350
    {16, false}, {16, true},  // Selvar 680
};

std::string CaseName(const testing::TestParamInfo<SilentCase>& info)
{
    return std::string(RowOf(info.param.type).series) + (info.param.serial ? "_Serial" : "_Tcp");
}

INSTANTIATE_TEST_SUITE_P(Series, SilentAddressPeer, testing::ValuesIn(kCases), CaseName);

} // namespace
