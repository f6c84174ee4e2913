/*
 * Holds either a serial port or a TCP socket, chosen by network_, and opens it from the stored
 * settings. The Apply calls store settings and close what no longer matches them; they open
 * nothing, so Open() must follow a change of port, host or type. OpenNetwork() waits in an event
 * loop, so the other methods can run in the middle of it and may replace or drop socket_.
 */
#include "app/PortLinkConnection.h"

#include "comm/SerialLine.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Always eight data bits and no flow control; a StopBits other than 2, even 0 or 3, gives one stop
// bit.
void ApplyLine(QSerialPort& port, const SerialLinkSettings& settings)
{
    port.setBaudRate(settings.Baudrate);
    port.setDataBits(QSerialPort::Data8);
    port.setFlowControl(QSerialPort::NoFlowControl);
    port.setParity(settings.Parity == LineParity::Odd    ? QSerialPort::OddParity
                   : settings.Parity == LineParity::Even ? QSerialPort::EvenParity
                                                         : QSerialPort::NoParity);
    port.setStopBits(settings.StopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
}

} // namespace

QString SerialPortPath(int comNumber)
{
    const SerialLine::PortResolver resolver = SerialLine::defaultResolver();
    return resolver ? resolver(comNumber) : QString();
}

bool PortOpensExclusively(const QString& devicePath)
{
    if (devicePath.isEmpty())
        return false;
    QSerialPort port;
    port.setPortName(devicePath);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.close();
    return true;
}

PortLinkConnection::PortLinkConnection() = default;

// Port and socket are created without a parent, so nothing else would delete them.
PortLinkConnection::~PortLinkConnection()
{
    Close();
}

void PortLinkConnection::ApplySerial(const SerialLinkSettings& settings)
{
    if (network_) {
        CloseNetwork();
        network_ = false;
    }
    // A new port number means another device: the old one is let go.
    if (settings.PortNum != serial_.PortNum)
        CloseSerial();
    // Stored only after the comparison above, which needs the old port number; a port still open
    // then takes the new framing without being reopened.
    serial_ = settings;
    if (serialPort_)
        ApplyLine(*serialPort_, serial_);
}

void PortLinkConnection::ApplyNetwork(const NetworkLinkSettings& settings)
{
    if (!network_) {
        CloseSerial();
        network_ = true;
    }
    if (settings.Host != net_.Host || settings.Port != net_.Port)
        CloseNetwork();
    net_ = settings;
}

bool PortLinkConnection::Open()
{
    return network_ ? OpenNetwork() : OpenSerial();
}

bool PortLinkConnection::OpenSerial()
{
    // A test opens afresh: a device that went away under the open port (an adapter pulled, a
    // pseudo-terminal closed) leaves a handle that still looks open.
    CloseSerial();
    const QString path = SerialPortPath(serial_.PortNum);
    if (path.isEmpty())
        return false;
    auto* port = new QSerialPort;
    port->setPortName(path);
    if (!port->open(QIODevice::ReadWrite)) {
        delete port;
        return false;
    }
    ApplyLine(*port, serial_);
    serialPort_ = port;
    return true;
}

bool PortLinkConnection::OpenNetwork()
{
    // Unlike the serial side, an established socket is kept and reported as open.
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState)
        return true;
    CloseNetwork();
    // The range is checked before the cast to quint16 below, which would wrap: 66038 would become
    // 502.
    if (net_.Port < 1 || net_.Port > 65535 || net_.Host.isEmpty())
        return false;
    QPointer<QTcpSocket> socket = new QTcpSocket;
    socket_ = socket;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    // CloseNetwork() called during the wait deletes the socket, and this ends the loop then
    // instead of at the timeout.
    QObject::connect(socket, &QObject::destroyed, &loop, &QEventLoop::quit);
    socket->connectToHost(net_.Host, quint16(net_.Port));
    timeout.start(ConnectTimeout);
    // An attempt that has already settled must not enter the loop: its signal came before exec(),
    // where quit() has no effect, and only the timeout would end the wait.
    if (socket->state() != QAbstractSocket::ConnectedState
        && socket->state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    // The connection may have been closed or re-configured while the loop ran.
    if (socket && socket_ == socket && socket->state() == QAbstractSocket::ConnectedState)
        return true;
    // Only this call's own socket is torn down; one put in socket_ by a nested Open() is left
    // alone.
    if (socket && socket_ == socket)
        CloseNetwork();
    return false;
}

void PortLinkConnection::CloseSerial()
{
    delete serialPort_;
    serialPort_ = nullptr;
}

void PortLinkConnection::CloseNetwork()
{
    if (socket_) {
        socket_->abort();
        // Deletion is deferred because the call may come from within the socket's own signal or
        // while OpenNetwork() still waits on it; socket_ is cleared at once, so IsOpen() turns
        // false without waiting for it.
        socket_->deleteLater();
    }
    socket_ = nullptr;
}

void PortLinkConnection::Close()
{
    CloseSerial();
    CloseNetwork();
}

bool PortLinkConnection::IsOpen() const
{
    return network_ ? socket_ && socket_->state() == QAbstractSocket::ConnectedState : serialPort_ != nullptr;
}
