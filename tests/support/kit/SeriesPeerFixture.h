#pragma once

// What the tests that poll the libmodbus slave share: the slave and a connection opened on it
// over TCP or a serial line (PeerConnectionFixture), and a series' window made, configured and
// added to that connection with the shell, scripted prompt and pinned locale of a series test
// (SeriesPeerFixture). Each test says what differs: the registers served, the model, address
// and frame of the window, the pace of the connection, the firmware to wait for.

#include "foundation/DeviceTypes.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/PeerSupport.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QLatin1String>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The libmodbus slave and a connection opened on it. The fixture that adds devices to the
// connection stops polling, drops its devices, then the connection, when it ends.
class PeerConnectionFixture : public ::testing::Test {
protected:
    // waitMs: how long WaitFor waits for the peer (tuned per test program against the real slave).
    explicit PeerConnectionFixture(int waitMs = 5000) : waitMs(waitMs) {}

    // Starts the slave on TCP and opens a network connection ("Plant") on it at pace.
    void StartTcp(PeerPace pace = {})
    {
        slave = ModbusSlave::startTcp();
        ASSERT_TRUE(slave);
        connection = std::make_unique<TFormPModbus>();
        ASSERT_TRUE(OpenOnSlave(*connection, *slave, pace));
    }

    // Starts the slave on a pseudo-terminal, leads serial port com to it and opens that line
    // ("COM<com>") at pace.
    void StartSerial(int com, PeerPace pace = {}) { StartSerial(ModbusSlave::startRtu(), com, pace); }
    // The same with a slave of the test's own on the pseudo-terminal (a raw one, say).
    void StartSerial(std::unique_ptr<ModbusSlave> peer, int com, PeerPace pace = {})
    {
        slave = std::move(peer);
        ASSERT_TRUE(slave);
        route.emplace(com, slave->devicePath());
        connection = std::make_unique<TFormPModbus>();
        ASSERT_TRUE(OpenOnSlaveLine(*connection, com, pace));
    }

    void StopPolling()
    {
        if (connection)
            connection->StopPolling();
    }

    bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, waitMs); }

    const int waitMs;
    std::unique_ptr<ModbusSlave> slave;
    std::unique_ptr<TFormPModbus> connection;
    std::optional<SerialRouteToSlave> route;
};

// A test without a shell of its own.
struct NoShell {};

// A window of the series whose logic form is FormT on the connection to the slave, as the
// program configures one: device type FormT::SeriesBase + model, that type's name.
template <class FormT, class ShellT = NoShell>
class SeriesPeerFixture : public PeerConnectionFixture {
protected:
    using PeerConnectionFixture::PeerConnectionFixture;

    ~SeriesPeerFixture() override
    {
        StopPolling();
        form.reset();
        connection.reset();
    }

    // The form of model made here with the frame class given, at address; its description is
    // the device type's name unless the test gives one.
    void AddForm(int model, TFormDeviceLogic::UIFrameFactory frameClass, uint8_t address,
                 const QString& description = {})
    {
        form = std::make_unique<FormT>(nullptr, model, std::move(frameClass));
        form->FormCreate();
        Configure(model, address, description);
    }

    // The form the device factory makes for the type FormT::SeriesBase + model, with the
    // series' own frame.
    void AddMadeForm(int model, uint8_t address, const QString& description = {})
    {
        const DeviceSeries* series = DeviceSeriesOf(FormT::SeriesBase + model);
        ASSERT_NE(series, nullptr);
        std::unique_ptr<TFormDeviceLogic> made(series->CreateDevice(model));
        form.reset(dynamic_cast<FormT*>(made.get()));
        ASSERT_NE(form, nullptr);
        made.release();
        Configure(model, address, description);
    }

    // Starts polling and waits until the meter has reported firmware.
    bool PollUntilFirmware(const char* firmware)
    {
        return connection->StartPolling()
               && WaitFor([&] { return form->FirmwareVersion == QLatin1String(firmware); });
    }

    // Waits until the reads of the page polled went and the meter answered them: its queue is
    // empty and the words of each of the page's register reads are reported.
    bool PageReadsAnswered()
    {
        return WaitFor([&] {
            if (!form->PageQueue.isEmpty())
                return false;
            for (const QString& read : form->PageReads(form->PolledPage())) {
                const QStringList fields = read.split(u',');
                if (fields.size() != 6 || fields[1] != QLatin1String("03"))
                    continue;
                const auto word = [&](int at) { return fields[at].toUInt(nullptr, 16) << 8 | fields[at + 1].toUInt(nullptr, 16); };
                if (!form->ReportedWords(uint16_t(word(2)), int(word(4))))
                    return false;
            }
            return true;
        });
    }

    const PinnedLocale locale;
    [[no_unique_address]] ShellT shell;
    ScriptedPrompt prompt;
    std::unique_ptr<FormT> form;

private:
    void Configure(int model, uint8_t address, const QString& description)
    {
        form->DeviceTypeIndex = FormT::SeriesBase + model;
        form->DeviceTypeName = DeviceTypeOf(form->DeviceTypeIndex)->Text;
        form->Description = description.isEmpty() ? form->DeviceTypeName : description;
        form->DeviceAddress = address;
        connection->AddDevice(form.get());
        StopFirstShow(form.get());
    }
};
