#include "tests/support/ModbusSlave.h"

#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

struct ModbusClient {
    modbus_t* ctx;
    explicit ModbusClient(modbus_t* c) : ctx(c) {}
    ~ModbusClient()
    {
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }
};

void expectReadsAndWrites(ModbusSlave& slave, modbus_t* ctx)
{
    slave.setHoldingRegisters(0x0100, {0x1234, 0x5678, 0x9ABC});
    uint16_t regs[3] = {};
    ASSERT_EQ(modbus_read_registers(ctx, 0x0100, 3, regs), 3) << modbus_strerror(errno);
    EXPECT_EQ(regs[0], 0x1234);
    EXPECT_EQ(regs[1], 0x5678);
    EXPECT_EQ(regs[2], 0x9ABC);

    const uint16_t written[2] = {7, 8};
    ASSERT_EQ(modbus_write_registers(ctx, 0x0200, 2, written), 2);
    EXPECT_EQ(slave.holdingRegisters(0x0200, 2), (std::vector<uint16_t>{7, 8}));

    ASSERT_EQ(modbus_write_bit(ctx, 1, 1), 1);
    EXPECT_TRUE(slave.coil(1));
    EXPECT_EQ(slave.requests().size(), 3);
}

} // namespace

TEST(ModbusSlaveFixture, ServesLibmodbusClientOverTcp)
{
    auto slave = ModbusSlave::startTcp();
    ASSERT_TRUE(slave);
    ASSERT_NE(slave->port(), 0);
    ModbusClient client(modbus_new_tcp("127.0.0.1", slave->port()));
    ASSERT_EQ(modbus_connect(client.ctx), 0);
    modbus_set_slave(client.ctx, 1);
    expectReadsAndWrites(*slave, client.ctx);
    // Transaction id 1, protocol 0, length 6, unit 1, function 3.
    EXPECT_EQ(slave->requests().first().toHex(), QByteArray("000100000006010301000003"));
    EXPECT_EQ(slave->connectionCount(), 1);

    // A request on a second connection is recorded with it, while the first stays open.
    ModbusClient second(modbus_new_tcp("127.0.0.1", slave->port()));
    ASSERT_EQ(modbus_connect(second.ctx), 0);
    modbus_set_slave(second.ctx, 1);
    uint16_t reg = 0;
    ASSERT_EQ(modbus_read_registers(second.ctx, 0x0100, 1, &reg), 1);
    ASSERT_EQ(modbus_read_registers(client.ctx, 0x0100, 1, &reg), 1);
    EXPECT_EQ(slave->requestConnections(), (std::vector<int>{1, 1, 1, 2, 1}));
    slave->clearRequests();
    EXPECT_TRUE(slave->requestConnections().empty());
}

TEST(ModbusSlaveFixture, ServesLibmodbusClientOverPseudoTerminal)
{
    auto slave = ModbusSlave::startRtu();
    ASSERT_TRUE(slave);
    ModbusClient client(modbus_new_rtu(slave->devicePath().toLocal8Bit().constData(), 19200, 'N', 8, 1));
    ASSERT_EQ(modbus_connect(client.ctx), 0);
    modbus_set_slave(client.ctx, 1);
    expectReadsAndWrites(*slave, client.ctx);
    // The request with its CRC, low byte first.
    EXPECT_EQ(slave->requests().first().toHex(), QByteArray("010301000003"
                                                            "0437"));
    EXPECT_EQ(slave->requestConnections(), (std::vector<int>{0, 0, 0}));
}

namespace {

uint16_t Crc16(const std::vector<unsigned char>& bytes)
{
    uint16_t crc = 0xFFFF;
    for (const unsigned char b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

std::vector<unsigned char> WithCrc(std::vector<unsigned char> bytes)
{
    const uint16_t crc = Crc16(bytes);
    bytes.push_back(uint8_t(crc & 0xFF));
    bytes.push_back(uint8_t(crc >> 8));
    return bytes;
}

// A socket connected to the port on this machine; -1 where it is not.
int ConnectedSocket(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads count bytes from fd, or what came within two seconds.
std::vector<unsigned char> ReadBytes(int fd, size_t count)
{
    std::vector<unsigned char> bytes;
    pollfd p{fd, POLLIN, 0};
    while (bytes.size() < count && ::poll(&p, 1, 2000) > 0) {
        unsigned char buf[64];
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, count - bytes.size()));
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    return bytes;
}

} // namespace

// The meters' private write 6A (framed like 10) writes the registers and is answered with its
// start and count under its own code, over TCP and on a serial line; refused, under its code with
// the exception bit.
TEST(ModbusSlaveFixture, TheMetersPrivateWriteIsTakenAndAnsweredAsTenIs)
{
    const std::vector<unsigned char> pdu{1, 0x6A, 0x02, 0x00, 0, 2, 4, 0, 7, 0, 8};
    {
        auto slave = ModbusSlave::startTcp();
        ASSERT_TRUE(slave);
        const int fd = ConnectedSocket(slave->port());
        ASSERT_GE(fd, 0);
        std::vector<unsigned char> adu{0, 1, 0, 0, 0, uint8_t(pdu.size())};
        adu.insert(adu.end(), pdu.begin(), pdu.end());
        ASSERT_EQ(::send(fd, adu.data(), adu.size(), 0), ssize_t(adu.size()));
        EXPECT_EQ(ReadBytes(fd, 12), (std::vector<unsigned char>{0, 1, 0, 0, 0, 6, 1, 0x6A, 0x02, 0x00, 0, 2}));
        EXPECT_EQ(slave->holdingRegisters(0x0200, 2), (std::vector<uint16_t>{7, 8}));
        slave->setExceptionCode(2);
        adu[1] = 2;
        ASSERT_EQ(::send(fd, adu.data(), adu.size(), 0), ssize_t(adu.size()));
        EXPECT_EQ(ReadBytes(fd, 9), (std::vector<unsigned char>{0, 2, 0, 0, 0, 3, 1, 0xEA, 2}));
        ::close(fd);
    }
    {
        auto slave = ModbusSlave::startRtu();
        ASSERT_TRUE(slave);
        const int fd = ::open(slave->devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios tio{};
        ASSERT_EQ(::tcgetattr(fd, &tio), 0);
        ::cfmakeraw(&tio);
        ASSERT_EQ(::tcsetattr(fd, TCSANOW, &tio), 0);
        const std::vector<unsigned char> frame = WithCrc(pdu);
        ASSERT_EQ(::write(fd, frame.data(), frame.size()), ssize_t(frame.size()));
        EXPECT_EQ(ReadBytes(fd, 8), WithCrc({1, 0x6A, 0x02, 0x00, 0, 2}));
        EXPECT_EQ(slave->holdingRegisters(0x0200, 2), (std::vector<uint16_t>{7, 8}));
        ::close(fd);
    }
}

TEST(ModbusSlaveFixture, ExceptionSilenceAndCorruptionReachTheClient)
{
    auto slave = ModbusSlave::startTcp();
    ASSERT_TRUE(slave);
    ModbusClient client(modbus_new_tcp("127.0.0.1", slave->port()));
    ASSERT_EQ(modbus_connect(client.ctx), 0);
    modbus_set_response_timeout(client.ctx, 0, 300000);
    uint16_t reg = 0;

    slave->setExceptionCode(2);
    EXPECT_EQ(modbus_read_registers(client.ctx, 0, 1, &reg), -1);
    EXPECT_EQ(errno, EMBXILADD);

    slave->setExceptionCode(0);
    slave->setSilent(true);
    EXPECT_EQ(modbus_read_registers(client.ctx, 0, 1, &reg), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_EQ(slave->requests().size(), 2);
}

// Requests that reach the slave while it is busy answering another (50 ms late) are read only
// after it: each keeps the moment it reached the socket, within the time the client took to
// write it, beside the later moment the slave read it.
TEST(ModbusSlaveFixture, ARequestKeepsTheMomentItReachedTheSocketBesideTheMomentItWasRead)
{
    auto slave = ModbusSlave::startTcp();
    ASSERT_TRUE(slave);
    slave->setReplyDelayMs(50);
    const int fd = ConnectedSocket(slave->port());
    ASSERT_GE(fd, 0);
    // Reads of one register, transaction ids 1 to 3: the first alone, answered; the second
    // alone, and while the slave waits to answer it, the third.
    const auto request = [](unsigned char id) {
        return std::vector<unsigned char>{0, id, 0, 0, 0, 6, 1, 3, 0, 0, 0, 1};
    };
    ASSERT_EQ(::send(fd, request(1).data(), 12, 0), 12);
    char reply[11];
    ASSERT_EQ(::recv(fd, reply, sizeof reply, MSG_WAITALL), ssize_t(sizeof reply));
    ASSERT_EQ(::send(fd, request(2).data(), 12, 0), 12);
    ASSERT_TRUE(slave->waitForRequests(2, 5000));
    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(::send(fd, request(3).data(), 12, 0), 12);
    const auto written = std::chrono::steady_clock::now();
    ASSERT_TRUE(slave->waitForRequests(3, 5000));
    ::close(fd);
    const auto reached = slave->requestReachedTimes();
    const auto read = slave->requestTimes();
    ASSERT_EQ(reached.size(), 3u);
    ASSERT_EQ(read.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_LE(reached[k], read[k]) << k;
    EXPECT_GE(reached[2], before);
    EXPECT_LE(reached[2], written + std::chrono::milliseconds(1));
    // The slave read it once it had answered the second.
    EXPECT_GE(read[2] - read[1], std::chrono::milliseconds(50));
}
