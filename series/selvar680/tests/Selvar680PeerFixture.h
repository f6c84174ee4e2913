#pragma once

#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "app/frmPModbus.h"
#include "comm/ZyModbusTcp.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/PeerSupport.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/ScriptedPrompt.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A Selvar 687 (firmware 2.60) served by the libmodbus slave over TCP and polled by a network
// connection; the test gives the window's frame class and the device address.
class Selvar680PeerFixture : public ::testing::Test {
protected:
    ~Selvar680PeerFixture() override
    {
        if (connection)
            connection->StopPolling();
        form.reset();
        connection.reset();
    }

    // Starts the slave and polls the meter until it is identified.
    void StartMeter(TFormDeviceLogic::UIFrameFactory frameClass, uint8_t address)
    {
        slave = ModbusSlave::startTcp();
        ASSERT_TRUE(slave);
        slave->setHoldingRegisters(0xF000, Words(SvIdentityBlock("HC", '2', "2.60")));
        connection = std::make_unique<TFormPModbus>();
        // libmodbus renders the private function's reply (replaced by the test) after a pause of its
        // own, so the timeout leaves room for it.
        ASSERT_TRUE(OpenOnSlave(*connection, *slave, {10, 1500}));
        form = std::make_unique<TFormSelvar680Form>(nullptr, 1, std::move(frameClass));
        form->FormCreate();
        form->DeviceTypeIndex = TFormSelvar680Form::SeriesBase + 1;
        form->DeviceAddress = address;
        form->AddressChangePauseMs = 50;
        connection->AddDevice(form.get());
        ASSERT_TRUE(connection->StartPolling());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->FirmwareVersion == QStringLiteral("2.60"); }, 5000));
    }

    PinnedLocale locale;
    ScriptedPrompt prompt;
    SvShell shell;
    std::unique_ptr<ModbusSlave> slave;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<TFormSelvar680Form> form;
};
