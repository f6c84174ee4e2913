#pragma once

#include "series/dornix/tests/DornixTestSupport.h"

#include "app/DeviceSettingsFile.h"
#include "app/DeviceTypes.h"
#include "app/IniFile.h"
#include "app/frmPModbus.h"
#include "comm/SerialLine.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/PeerSupport.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPrompt.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

inline constexpr int kCom = 11;
inline constexpr int kWaitMs = 5000;
inline constexpr uint8_t kAddress = 7;

// A classic meter served by the libmodbus slave, polled by a "Dornix" device window over a
// network connection or a serial line.
class DornixPeer : public ::testing::TestWithParam<ModbusSlave::Transport> {
protected:
    ~DornixPeer() override
    {
        if (connection)
            connection->StopPolling();
        form.reset();
        connection.reset();
    }

    void ServeMeter()
    {
        slave->setHoldingRegisters(0x0510, Words(IdentityBlock("1.05", "AC", '2')));
        slave->setHoldingRegisters(0x0100, Words(GeneralSettingsBlock(120000, 120, 100, 42, kAddress)));
        slave->setHoldingRegisters(0x0113, {15});
        std::vector<uint16_t> realTime(36, 0);
        realTime[1] = 0x0064;
        realTime[14] = 0xFF38;
        realTime[22] = 0xFF38;
        slave->setHoldingRegisters(0x0130, realTime);
        slave->setHoldingRegisters(0x0156, {0x0001, 0x86A0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }

    void StartSerial()
    {
        slave = ModbusSlave::startRtu();
        ASSERT_TRUE(slave);
        route.emplace(kCom, slave->devicePath());
        connection = std::make_unique<TFormPModbus>();
        ASSERT_TRUE(OpenOnSlaveLine(*connection, kCom));
    }

    void StartTcp()
    {
        slave = ModbusSlave::startTcp();
        ASSERT_TRUE(slave);
        connection = std::make_unique<TFormPModbus>();
        ASSERT_TRUE(OpenOnSlave(*connection, *slave));
    }

    bool Network() const { return GetParam() == ModbusSlave::Transport::Tcp; }
    // Where the unit address stands in a recorded request (after the MBAP header on TCP).
    int At() const { return Network() ? 6 : 0; }

    // A window of the model with the frame class given (the recording frame by default).
    void AddDornix(int model = 0, TFormDeviceLogic::UIFrameFactory frameClass = PageFrameClass())
    {
        form = std::make_unique<TFormDornixForm>(nullptr, model, std::move(frameClass));
        form->FormCreate();
        form->DeviceTypeIndex = 12 + model;
        form->DeviceTypeName = DeviceTypeOf(12 + model)->Text;
        form->Description = form->DeviceTypeName;
        form->DeviceAddress = kAddress;
        connection->AddDevice(form.get());
    }

    PageFrame* Frame() const { return static_cast<PageFrame*>(form->UIFrame); }

    // The requests the slave received from index from on, as "address:function:start".
    QStringList RequestLog(int from = 0) const { return SlaveRequestLog(*slave, At(), from); }

    bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kWaitMs); }

    PinnedLocale locale;
    ScriptedPrompt prompt;
    std::unique_ptr<ModbusSlave> slave;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<TFormDornixForm> form;
    std::optional<SerialRouteToSlave> route;
};

