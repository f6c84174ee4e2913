#pragma once

#include "DornixVITestSupport.h"

#include "app/DeviceTypes.h"
#include "app/frmPModbus.h"
#include "comm/ZyModbusTcp.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/PeerSupport.h"

#include <QTest>

#include <memory>
#include <vector>

inline std::vector<uint16_t> SlaveWords(const QList<uint16_t>& list) { return {list.begin(), list.end()}; }

// A Dornix VI window of the model given on a fast TCP connection to the libmodbus slave, its
// device address given; polling starts with Start(), which waits until the meter is identified.
struct ViPeerDevice {
    ViPeerDevice(ModbusSlave& slave, int model, uint8_t address, TFormDeviceLogic::UIFrameFactory frame)
        : form(nullptr, model, std::move(frame))
    {
        opened = OpenOnSlave(connection, slave, {5, 500});
        form.FormCreate();
        form.DeviceTypeIndex = TFormDornixVIForm::SeriesBase + model;
        form.DeviceTypeName = DeviceTypeOf(form.DeviceTypeIndex)->Text;
        form.DeviceAddress = address;
        connection.AddDevice(&form);
    }
    ~ViPeerDevice() { connection.StopPolling(); }

    bool Start(const char* firmware)
    {
        return opened && connection.StartPolling()
               && QTest::qWaitFor([&] { return form.FirmwareVersion == QLatin1String(firmware); }, 5000);
    }

    TFormPModbus connection;
    TFormDornixVIForm form;
    bool opened = false;
};
