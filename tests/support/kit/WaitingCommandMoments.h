#pragma once

// A command that waits for a block its meter has not reported yet (an alarm update or a trend
// read waiting for the ratios) when another meter may answer: the user's edit to another
// meter's address, another meter's identity at the address over Disconnect and Connect, and
// Disconnect and Connect with the same meter. A series' peer test brings each moment about with
// the command waiting and without it, on the same window and meter, and compares what the slave
// took afterwards.

#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/kit/PeerSupport.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>

// The user's edit to another meter's address; another meter's identity at the address over
// Disconnect and Connect; Disconnect and Connect with the same meter.
enum class WaitingMoment { AddressEdit, AnotherIdentity, Reconnect };

// Every moment over TCP and over RTU, one test each.
using TransportAndMoment = std::tuple<ModbusSlave::Transport, WaitingMoment>;
inline auto TransportsAndMoments()
{
    return ::testing::Combine(::testing::Values(ModbusSlave::Transport::Tcp, ModbusSlave::Transport::Rtu),
                              ::testing::Values(WaitingMoment::AddressEdit, WaitingMoment::AnotherIdentity,
                                                WaitingMoment::Reconnect));
}
inline std::string TransportAndMomentName(const ::testing::TestParamInfo<TransportAndMoment>& info)
{
    const auto [transport, moment] = info.param;
    const char* names[] = {"AddressEdit", "AnotherIdentity", "Reconnect"};
    return std::string(transport == ModbusSlave::Transport::Tcp ? "Tcp" : "Rtu") + names[int(moment)];
}

// The other meter: serveOther makes the slave serve its registers; it answers at otherAddress
// for the user's address edit, else where the window's meter did.
struct MomentServing {
    std::function<void()> serveOther;
    uint8_t otherAddress = 0;
};

// Brings the moment about, at once: nothing the window queued before goes in between. After
// it the meter behind the window answers the block held back before.
inline void BringMoment(WaitingMoment moment, ModbusSlave& slave, TFormPModbus& connection, TFormDeviceLogic& form,
                        const MomentServing& serving)
{
    switch (moment) {
    case WaitingMoment::AddressEdit:
        serving.serveOther();
        slave.clearBlockFaults();
        form.MoveToAddress(serving.otherAddress);
        return;
    case WaitingMoment::AnotherIdentity:
    case WaitingMoment::Reconnect:
        connection.StopPolling();
        if (moment == WaitingMoment::AnotherIdentity)
            serving.serveOther();
        slave.clearBlockFaults();
        ASSERT_TRUE(connection.StartPolling());
        return;
    }
}

// The address the window talks to after the moment.
inline uint8_t AddressAfter(WaitingMoment moment, uint8_t address, const MomentServing& serving)
{
    return moment == WaitingMoment::AddressEdit ? serving.otherAddress : address;
}

// What the slave took from index from on: every request, the reads of the block the command
// waited for that went to address, and every write to any address.
struct LineAfterMoment {
    QStringList all;  // as "address:function:startxcount"
    qsizetype waitedReads = 0;
    qsizetype writes = 0;
};

inline LineAfterMoment LineAfter(const ModbusSlave& slave, int headerBytes, int from, uint8_t address,
                                 uint16_t start, int count)
{
    LineAfterMoment line;
    line.all = SlaveRequestLog(slave, headerBytes, from, WithCount::Yes);
    const QString waited =
        QStringLiteral("%1:03:%2x%3").arg(address).arg(start, 4, 16, QLatin1Char('0')).arg(count);
    for (const QString& request : line.all) {
        if (request == waited)
            ++line.waitedReads;
        if (request.contains(QLatin1String(":10:")) || request.contains(QLatin1String(":06:"))
            || request.contains(QLatin1String(":05:")) || request.contains(QLatin1String(":0f:")))
            ++line.writes;
    }
    return line;
}

// One window's run through a moment, with the command waiting or not.
struct WaitingCommandLine {
    ModbusSlave& slave;
    TFormPModbus& connection;
    TFormDeviceLogic& form;
    const ScriptedPrompt& prompt;
    bool network;
    uint8_t address;  // the window's before the moment
    MomentServing serving;
    uint16_t start;  // the block the command waits for
    int count;
    int timeoutMs;  // the connection's
    int waitMs;     // how long the meter behind the window may take to be shown

    // Brings the moment about and, once reported() holds (the meter behind the window shown)
    // and a few time-outs more, in which a read left waiting would go ahead of the page's,
    // takes what the slave took since. No write went, the user was told nothing, and the
    // window keeps no read for the command.
    void Run(WaitingMoment moment, const std::function<bool()>& reported, LineAfterMoment& line) const
    {
        const qsizetype told = prompt.records().size();
        const int from = int(slave.requests().size());
        const int header = network ? 6 : 0;
        ASSERT_NO_FATAL_FAILURE(BringMoment(moment, slave, connection, form, serving));
        ASSERT_TRUE(QTest::qWaitFor(reported, waitMs))
            << SlaveRequestLog(slave, header, from, WithCount::Yes).join(u' ').toStdString();
        QTest::qWait(4 * timeoutMs);
        line = LineAfter(slave, header, from, AddressAfter(moment, address, serving), start, count);
        EXPECT_EQ(line.writes, 0) << line.all.join(u' ').toStdString();
        EXPECT_EQ(prompt.records().size(), told) << prompt.texts().join(u'|').toStdString();
        EXPECT_TRUE(form.CommandReads().isEmpty());
    }
};

// The meter behind the window took the waited block's reads that learn it, and with the
// command waiting not one more.
inline void ExpectNoWaitingReadSent(const LineAfterMoment (&lines)[2])
{
    const auto& [idle, waiting] = lines;
    EXPECT_GT(idle.waitedReads, 0) << idle.all.join(u' ').toStdString();
    EXPECT_EQ(waiting.waitedReads, idle.waitedReads)
        << "waiting: " << waiting.all.join(u' ').toStdString()
        << "\nnothing waiting: " << idle.all.join(u' ').toStdString();
}
