#include "app/PModbusConnection.h"

#include "app/frmMain.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"

ConnectionListChange::ConnectionListChange()
    : wasBusy_(ConnectionListBusy)
{
    ConnectionListBusy = true;
}

ConnectionListChange::~ConnectionListChange()
{
    ConnectionListBusy = wasBusy_;
}

PModbusConnection::PModbusConnection()
    : connection_(new TFormPModbus)
{
    const ConnectionListChange change;
    ConnectionList.append(connection_);
}

PModbusConnection::~PModbusConnection()
{
    Close();
    {
        const ConnectionListChange change;
        ConnectionList.removeOne(connection_);
    }
    delete connection_;
}

QString PModbusConnection::Name() const
{
    return connection_->ConnectionName;
}

void PModbusConnection::SetName(const QString& name)
{
    connection_->ConnectionName = name;
    connection_->RefreshDeviceCaptions();
}

bool PModbusConnection::IsNetwork() const
{
    return connection_->IsNetwork;
}

bool PModbusConnection::PollingStarted() const
{
    return connection_->Started;
}

void PModbusConnection::ApplySerial(const SerialLinkSettings& settings)
{
    // Another COM port, or a network connection made serial, may reach other meters; another
    // baud rate, framing or scan interval reaches the same ones.
    const bool otherLine = connection_->IsNetwork || connection_->ModbusRtu->PortNum() != settings.PortNum;
    if (connection_->IsNetwork) {
        connection_->ModbusTcp->Close();
        connection_->IsNetwork = false;
    }
    TZyModbus& master = *connection_->ModbusRtu;
    master.setPortNum(settings.PortNum);
    master.setBaudrate(settings.Baudrate);
    master.setDataBits(8);
    master.setParity(settings.Parity == LineParity::Odd    ? TParity::Odd
                     : settings.Parity == LineParity::Even ? TParity::Even
                                                           : TParity::None);
    master.setStopBits(settings.StopBits == 2 ? TStopBits::_2 : TStopBits::_1);
    master.setQueryInterval(settings.QueryInterval);
    if (otherLine)
        connection_->LineChanged();
}

void PModbusConnection::ApplyNetwork(const NetworkLinkSettings& settings)
{
    // Another host or TCP port, or a serial connection made network, may reach other meters.
    const bool otherLine = !connection_->IsNetwork || connection_->ModbusTcp->Host() != settings.Host
                           || connection_->ModbusTcp->Port() != settings.Port;
    if (!connection_->IsNetwork) {
        connection_->ModbusRtu->Close();
        connection_->IsNetwork = true;
    }
    TZyModbusTcp& master = *connection_->ModbusTcp;
    master.setHost(settings.Host);
    master.setPort(settings.Port);
    master.setQueryInterval(settings.QueryInterval);
    if (otherLine)
        connection_->LineChanged();
}

void PModbusConnection::AdaptDeviceWindows()
{
    // The page shown adapts to the connection type (a settings page shows the password
    // controls only on a serial line).
    for (TFormDeviceLogic* device : std::as_const(connection_->DeviceList))
        if (device && device->UIFrame)
            device->UIFrame->PageCreated();
}

bool PModbusConnection::Open()
{
    // A test opens afresh: a device that went away under the open port leaves a handle that
    // still looks open. A port known to be gone is only tried again: its reopening goes on
    // until it is back.
    if (connection_->IsNetwork) {
        connection_->ModbusTcp->Close();
        return connection_->ModbusTcp->Open();
    }
    if (!connection_->ModbusRtu->LineLost())
        connection_->ModbusRtu->Close();
    return connection_->ModbusRtu->Open();
}

void PModbusConnection::Close()
{
    connection_->ModbusRtu->Close();
    connection_->ModbusTcp->Close();
}

bool PModbusConnection::IsOpen() const
{
    return connection_->IsOpen();
}

void PModbusConnection::RemoveAllDevices()
{
    connection_->RemoveAllDevices();
}
