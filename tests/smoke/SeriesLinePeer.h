#pragma once

// Windows of one series' device type on one line to the libmodbus slave (a network connection,
// or a serial line on a pseudo-terminal), each its own frame, the reads that learn its meter and
// its page's reads; the slave answers each address with the meter's identity where the window's
// probe reads it and zeros elsewhere. The requests the slave received, as "function:start xcount"
// per address and time, judge what the line did.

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

#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

// One request as the slave received it.
struct Received {
    uint8_t address = 0;
    QString text;  // "function:start xcount"
    std::chrono::steady_clock::time_point at;
};

// The smoke row of a device type.
inline const smoke::TypeRow& RowOf(int type)
{
    for (const smoke::TypeRow& row : smoke::Rows)
        if (row.type == type)
            return row;
    return smoke::Rows[0];
}

class SeriesLinePeer : public PeerConnectionFixture {
protected:
    SeriesLinePeer() : PeerConnectionFixture(20000) {}

    // The line to the slave and the series of the device type; the slave serves the identity.
    void StartLine(int deviceType, bool serialLine, PeerPace pace)
    {
        type = deviceType;
        serial = serialLine;
        if (serial)
            ASSERT_NO_FATAL_FAILURE(StartSerial(7, pace));
        else
            ASSERT_NO_FATAL_FAILURE(StartTcp(pace));
        series = DeviceSeriesOf(type);
        ASSERT_NE(series, nullptr);
        // The meter's identity where the window's probe reads it; zeros elsewhere.
        std::unique_ptr<TFormDeviceLogic> scratch(CreateDeviceForType(type));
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
        const smoke::TypeRow& row = RowOf(type);
        if (QByteArray(row.series) != "DornixZ")
            return row.Identity(probe.count, row.firmwares[0]);
        // The type's own model code.
        const QByteArray text = (QByteArray(row.code).left(2) + "Z2 101 102").leftJustified(2 * probe.count, ' ');
        QList<uint16_t> words;
        for (int i = 0; i < probe.count; ++i)
            words << uint16_t((uint8_t(text[2 * i]) << 8) | uint8_t(text[2 * i + 1]));
        return words;
    }

    void TearDown() override { EndRun(); }

    // A window of the series at address, on the connection, with its first pages shown.
    TFormDeviceLogic* Add(uint8_t address)
    {
        windows.emplace_back(CreateDeviceForType(type));
        TFormDeviceLogic* form = windows.back().get();
        form->DeviceTypeIndex = type;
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

    // A request as the slave logs it ("function:start xcount").
    static QString TextOf(int function, int start, int count)
    {
        return QStringLiteral("%1:%2x%3")
            .arg(function, 2, 16, QLatin1Char('0'))
            .arg(start, 4, 16, QLatin1Char('0'))
            .arg(count);
    }
    QString ProbeText() const { return TextOf(probe.function, probe.start, probe.count); }

    QList<Received> Log() const
    {
        const int header = serial ? 0 : 6;
        const QList<QByteArray> requests = slave->requests();
        const auto times = slave->requestTimes();
        QList<Received> log;
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const QByteArray r = requests[i].mid(header);
            if (r.size() < 6)
                continue;
            log.append({uint8_t(r[0]), TextOf(uint8_t(r[1]), (uint8_t(r[2]) << 8) | uint8_t(r[3]),
                                              (uint8_t(r[4]) << 8) | uint8_t(r[5])),
                        times[size_t(i)]});
        }
        return log;
    }

    // The reads the window's identity reply queues to learn the meter, in their order.
    struct LearningRead {
        QString text;  // as the slave logs it
        int start = 0;
        int count = 0;
    };
    QList<LearningRead> LearningReadList() const
    {
        std::unique_ptr<TFormDeviceLogic> meter(CreateDeviceForType(type));
        StopFirstShow(meter.get());
        meter->DeviceAddress = 5;
        meter->PollingStarted();
        QString request;
        meter->TakePollRequest(request);
        meter->F03Response(uint16_t(probe.start), Identity());
        meter->AfterResponse();
        QList<LearningRead> reads;
        for (const QString& read : meter->IdentityReads()) {
            const QStringList b = read.split(u',');
            const int start = b[2].toInt(nullptr, 16) * 256 + b[3].toInt(nullptr, 16);
            const int count = b[4].toInt(nullptr, 16) * 256 + b[5].toInt(nullptr, 16);
            reads.append({TextOf(b[1].toInt(nullptr, 16), start, count), start, count});
        }
        meter->PollingStopped();
        return reads;
    }
    QSet<QString> LearningReads() const
    {
        QSet<QString> texts;
        for (const LearningRead& read : LearningReadList())
            texts << read.text;
        return texts;
    }

    struct Probe {
        int function = 0;
        int start = 0;
        int count = 0;
    };

    const PinnedLocale locale;
    FakeShell shell;
    ScriptedPrompt prompt;
    int type = 0;
    bool serial = false;
    const DeviceSeries* series = nullptr;
    Probe probe;
    std::vector<std::unique_ptr<TFormDeviceLogic>> windows;
};
