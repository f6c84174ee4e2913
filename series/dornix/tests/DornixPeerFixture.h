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
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPrompt.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline constexpr int kCom = 11;
inline constexpr int kWaitMs = 5000;
inline constexpr uint8_t kAddress = 7;

inline std::vector<uint16_t> Words(const QList<uint16_t>& list) { return {list.begin(), list.end()}; }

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
        if (previousResolver)
            SerialLine::setDefaultResolver(previousResolver);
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
        previousResolver = SerialLine::defaultResolver();
        SerialLine::setDefaultResolver([path = slave->devicePath()](int n) { return n == kCom ? path : QString(); });
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("COM%1").arg(kCom);
        auto& master = *connection->ModbusRtu;
        master.setPortNum(kCom);
        master.setQueryInterval(20);
        master.setQueryTimeout(300);
        ASSERT_TRUE(master.Open());
    }

    void StartTcp()
    {
        slave = ModbusSlave::startTcp();
        ASSERT_TRUE(slave);
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("Plant");
        connection->IsNetwork = true;
        auto& master = *connection->ModbusTcp;
        master.setPort(slave->port());
        master.setQueryInterval(20);
        master.setQueryTimeout(300);
        ASSERT_TRUE(master.Open());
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
    QStringList RequestLog(int from = 0) const
    {
        QStringList log;
        const auto requests = slave->requests();
        for (int i = from; i < requests.size(); ++i) {
            const QByteArray r = requests[i].mid(At());
            log << QStringLiteral("%1:%2:%3")
                       .arg(uint8_t(r[0]))
                       .arg(uint8_t(r[1]), 2, 16, QLatin1Char('0'))
                       .arg((uint8_t(r[2]) << 8) | uint8_t(r[3]), 4, 16, QLatin1Char('0'));
        }
        return log;
    }

    bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kWaitMs); }

    PinnedLocale locale;
    ScriptedPrompt prompt;
    std::unique_ptr<ModbusSlave> slave;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<TFormDornixForm> form;
    SerialLine::PortResolver previousResolver;
};

