#pragma once

#include "series/dornix/tests/DornixTestSupport.h"

#include "foundation/DeviceSettingsFile.h"
#include "foundation/IniFile.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/SeriesPeerFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

inline constexpr int kCom = 11;
inline constexpr uint8_t kAddress = 7;

// A classic meter served by the libmodbus slave, polled by a "Dornix" device window over a
// network connection or a serial line.
class DornixPeer : public SeriesPeerFixture<TFormDornixForm>,
                   public ::testing::WithParamInterface<ModbusSlave::Transport> {
protected:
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

    bool Network() const { return GetParam() == ModbusSlave::Transport::Tcp; }
    // Where the unit address stands in a recorded request (after the MBAP header on TCP).
    int At() const { return Network() ? 6 : 0; }

    // A window of the model with the frame class given (the recording frame by default).
    void AddDornix(int model = 0, TFormDeviceLogic::UIFrameFactory frameClass = PageFrameClass())
    {
        AddForm(model, std::move(frameClass), kAddress);
    }

    PageFrame* Frame() const { return static_cast<PageFrame*>(form->UIFrame); }

    // The requests the slave received from index from on, as "address:function:start".
    QStringList RequestLog(int from = 0) const { return SlaveRequestLog(*slave, At(), from); }
};

