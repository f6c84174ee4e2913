#include "comm/ZyModbusTcp.h"
#include "comm/tests/EventLog.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/QtPrinters.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// The network master on the real clock against the libmodbus slave on 127.0.0.1.
class TcpPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        slave = ModbusSlave::startTcp();
        ASSERT_TRUE(slave);
        slave->setHoldingRegisters(0x0100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        master.setHost(QStringLiteral("127.0.0.1"));
        master.setPort(slave->port());
        master.setQueryInterval(20);
        master.setFrameInterval(5);
        master.setQueryTimeout(400);
        master.setIgnoreNullQuery(true);
        master.OnQueryData = [this](QString& text) { text = next; };
        master.OnSendData = [this](const QByteArray& d) { sent << d; };
        log.bind(master);
        master.OnQueryFinish = [this] { finished = true; };
    }

    QString query(const QString& text)
    {
        next = text;
        finished = false;
        log.clear();
        EXPECT_TRUE(master.Start(false));
        EXPECT_TRUE(QTest::qWaitFor([this] { return finished; }, 5000));
        return log.joined();
    }

    std::unique_ptr<ModbusSlave> slave;
    TZyModbusTcp master;
    EventLog log;
    QString next;
    QList<QByteArray> sent;
    bool finished = false;
};

TEST_F(TcpPeer, FirstQueryAfterOpenCarriesIdentifierZero)
{
    ASSERT_TRUE(master.Open());
    EXPECT_EQ(query("01,03,01,00,00,14"),
              QStringLiteral("F03 1 256 [1,2,3,4,5,6,7,8,9,10,0,0,0,0,0,0,0,0,0,0] | After"));
    ASSERT_EQ(slave->requests().size(), 1);
    EXPECT_EQ(slave->requests()[0].toHex(), QByteArray("000000000006010301000014"));
    EXPECT_EQ(sent, slave->requests());

    // The null query is neither written nor counted; the next identifier is 1.
    EXPECT_EQ(query(""), QStringLiteral("After"));
    EXPECT_EQ(query("01,10,02,00,00,02,04,00,07,00,08"), QStringLiteral("F10 1 512 2 | After"));
    ASSERT_EQ(slave->requests().size(), 2);
    EXPECT_EQ(slave->requests()[1].left(2).toHex(), QByteArray("0001"));
    EXPECT_EQ(slave->holdingRegisters(0x0200, 2), (std::vector<uint16_t>{7, 8}));

    // Open again after Close starts from 0.
    master.Close();
    ASSERT_TRUE(master.Open());
    query("01,03,01,00,00,01");
    EXPECT_EQ(slave->requests().last().left(2).toHex(), QByteArray("0000"));
}

TEST_F(TcpPeer, LostConnectionIsMadeAgainBeforeTheNextQuery)
{
    ASSERT_TRUE(master.Open());
    EXPECT_EQ(query("01,03,01,00,00,02"), QStringLiteral("F03 1 256 [1,2] | After"));
    EXPECT_EQ(slave->connectionCount(), 1);
    slave->closeClientConnections();
    ASSERT_TRUE(QTest::qWaitFor([this] { return master.Lost(); }, 5000));
    // The next query connects first and then goes out on the new connection.
    EXPECT_EQ(query("01,03,01,01,00,01"), QStringLiteral("F03 1 257 [2] | After"));
    EXPECT_EQ(slave->connectionCount(), 2);
    EXPECT_FALSE(master.Lost());
    EXPECT_EQ(slave->requests().last().toHex(), QByteArray("000100000006010301010001"));
}

TEST_F(TcpPeer, NothingIsReportedSentWhileThePeerIsGone)
{
    ASSERT_TRUE(master.Open());
    const quint16 port = slave->port();
    slave.reset();
    ASSERT_TRUE(QTest::qWaitFor([this] { return master.Lost(); }, 5000));
    sent.clear();
    EXPECT_EQ(query("01,03,01,00,00,02"), QStringLiteral("Error 1 | After"));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(master.Lost());

    // The peer comes back on the same port: the next query reconnects.
    slave = ModbusSlave::startTcp(port);
    ASSERT_TRUE(slave);
    EXPECT_EQ(query("01,03,01,00,00,01"), QStringLiteral("F03 1 256 [0] | After"));
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(TcpPeer, ExceptionReplyIsKindFourAfterTheTimeout)
{
    ASSERT_TRUE(master.Open());
    slave->setExceptionCode(2);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(query("01,03,01,00,00,02"), QStringLiteral("FEx 1 3 2 | After"));
    EXPECT_EQ(master.ErrorKind(), ModbusErrorKind::Exception);
    EXPECT_GE(elapsed.elapsed(), 390);
}

TEST_F(TcpPeer, BadRepliesEndInErrorsAndAFreshConnection)
{
    ASSERT_TRUE(master.Open());
    const struct {
        const char* name;
        ModbusSlave::ReplyFilter filter;
        int chunk;
        const char* events;
        bool reconnects;
    } rows[] = {
        {"split into single bytes", nullptr, 1, "F03 1 256 [1,2] | After", false},
        {"garbage", [](const QByteArray&, const QByteArray&) { return std::optional<QByteArray>("no modbus here"); },
         0, "Error 2 | After", true},
        {"truncated", [](const QByteArray&, const QByteArray& r) { return std::optional(r.left(8)); }, 0,
         "Error 2 | After", true},
        {"merged with the start of another frame",
         [](const QByteArray&, const QByteArray& r) { return std::optional(r + r.left(3)); }, 0,
         "F03 1 256 [1,2] | After", true},
        {"oversized", [](const QByteArray&, const QByteArray& r) { return std::optional(r + QByteArray(5000, 'x')); },
         0, "Error 2 | After", true},
        {"late answer first",
         [](const QByteArray&, const QByteArray& r) {
             QByteArray late = r;
             late[1] = static_cast<char>(late[1] - 1);
             return std::optional(late + r);
         },
         0, "F03 1 256 [1,2] | After", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        slave->setReplyFilter(row.filter);
        slave->setReplyChunkSize(row.chunk);
        EXPECT_EQ(query("01,03,01,00,00,02"), QString::fromLatin1(row.events));
        EXPECT_EQ(master.Lost(), row.reconnects);
        const int before = slave->connectionCount();
        // The next query (answered properly) goes out on a fresh connection after a bad one.
        slave->setReplyFilter(nullptr);
        slave->setReplyChunkSize(0);
        EXPECT_EQ(query("01,03,01,00,00,01"), QStringLiteral("F03 1 256 [1] | After"));
        EXPECT_EQ(slave->connectionCount(), before + (row.reconnects ? 1 : 0));
    }
}

TEST_F(TcpPeer, PeerClosingMidFrame)
{
    ASSERT_TRUE(master.Open());
    slave->setReplyFilter([this](const QByteArray&, const QByteArray& r) {
        slave->closeClientConnections();
        return std::optional(r.left(5));
    });
    const QString events = query("01,03,01,00,00,02");
    EXPECT_TRUE(events == QStringLiteral("Error 2 | After") || events == QStringLiteral("Error 1 | After"))
        << events.toStdString();
    slave->setReplyFilter(nullptr);
    EXPECT_EQ(query("01,03,01,00,00,01"), QStringLiteral("F03 1 256 [1] | After"));
    EXPECT_EQ(slave->connectionCount(), 2);
}

TEST_F(TcpPeer, OpenFailsWithoutAListener)
{
    const quint16 port = slave->port();
    slave.reset();
    master.setPort(port);
    EXPECT_FALSE(master.Open());
    EXPECT_FALSE(master.Active());
    EXPECT_FALSE(master.Start(true));
}

// A listener on 127.0.0.1 that queues one connection and accepts only when told: while its
// queue is full, a further connect is never answered and stays pending.
class QueueingListener {
public:
    QueueingListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_fd, 0) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0
            || ::fcntl(m_fd, F_SETFL, O_NONBLOCK) != 0)
            return;
        port = ntohs(address.sin_port);
    }
    ~QueueingListener()
    {
        for (int fd : m_accepted)
            ::close(fd);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Takes the queued connection, if there is one.
    bool acceptOne()
    {
        const int fd = ::accept(m_fd, nullptr, nullptr);
        if (fd >= 0)
            m_accepted.push_back(fd);
        return fd >= 0;
    }

    quint16 port = 0;

private:
    int m_fd = -1;
    std::vector<int> m_accepted;
};

TEST(TcpReset, AResetDuringAPendingConnectLetsTheNextQueryConnectAtOnce)
{
    QueueingListener listener;
    ASSERT_NE(listener.port, 0);
    TZyModbusTcp master;
    master.setHost(QStringLiteral("127.0.0.1"));
    master.setPort(listener.port);
    master.setConnectTimeout(30000);
    master.setQueryInterval(20);
    master.setFrameInterval(5);
    master.setQueryTimeout(200);
    master.OnQueryData = [](QString& text) { text = QStringLiteral("01,03,00,00,00,01"); };
    bool finished = false;
    master.OnQueryFinish = [&finished] { finished = true; };
    const auto runQuery = [&] {
        finished = false;
        EXPECT_TRUE(master.Start(false));
        EXPECT_TRUE(QTest::qWaitFor([&finished] { return finished; }, 5000));
    };

    ASSERT_TRUE(master.Open());
    ASSERT_TRUE(QTest::qWaitFor([&listener] { return listener.acceptOne(); }, 2000));
    // Another client fills the queue: from now on a connect waits.
    QTcpSocket filler;
    filler.connectToHost(QStringLiteral("127.0.0.1"), listener.port);
    ASSERT_TRUE(filler.waitForConnected(2000));

    // The meter is silent: the window resets the connection, and the next query's connect waits.
    master.DropConnection();
    runQuery();
    ASSERT_TRUE(master.Transport().IsConnecting());

    // Reset again while that connect is pending; once the listener has room, the next query
    // connects at once instead of waiting for the connect timeout.
    master.DropConnection();
    EXPECT_FALSE(master.Transport().IsConnecting());
    ASSERT_TRUE(QTest::qWaitFor([&listener] { return listener.acceptOne(); }, 2000));
    QElapsedTimer elapsed;
    elapsed.start();
    runQuery();
    EXPECT_TRUE(QTest::qWaitFor([&master] { return master.Transport().IsConnected(); }, 3000));
    EXPECT_LT(elapsed.elapsed(), 5000);
}

// Frames the line cannot take at once (a peer that reads nothing for a while) still arrive whole,
// each once and in the order sent: what a write leaves over goes after it, and a later frame
// waits behind it.
TEST(TcpTransport, FramesTheLineCannotTakeAtOnceArriveWholeAndInOrder)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Small buffers fill after a few frames.
    const int small = 4096;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    TZyCommTcp transport;
    transport.setHost(QStringLiteral("127.0.0.1"));
    transport.setPort(ntohs(address.sin_port));
    ASSERT_TRUE(transport.Open());
    const int peer = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    ASSERT_GE(peer, 0);
    ::fcntl(peer, F_SETFL, O_NONBLOCK);
    ::setsockopt(int(transport.Client().socketDescriptor()), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    // The peer reads whatever has arrived between rounds of frames while the event loop does not
    // run: the line then takes part of the next frame, or whole frames while earlier ones still
    // wait in the socket.
    QByteArray expected;
    QByteArray received;
    const auto readArrived = [&] {
        char buffer[8192];
        for (ssize_t n; (n = ::recv(peer, buffer, sizeof buffer, 0)) > 0;)
            received.append(buffer, n);
    };
    // Each byte tells its place in the stream. A round starts with a block larger than the
    // buffers, of which the line takes only a part.
    const auto send = [&](qsizetype size) {
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((expected.size() + i) % 251);
        expected += bytes;
        return transport.Send(bytes);
    };
    bool leftOver = false;
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(send(30000)) << round;
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(send(260)) << round << " " << i;
            leftOver = leftOver || transport.Client().bytesToWrite() > 0;
        }
        readArrived();
    }
    EXPECT_TRUE(leftOver) << "the line took every frame at once: nothing was left to send later";

    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            readArrived();
            return received.size() >= expected.size();
        },
        10000));
    ::close(peer);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "the bytes differ from what was sent";
}

} // namespace

#include "tests/support/ManualClock.h"

namespace {

// The steps on the manual clock, bytes over a real socket: no character times, so the reply is
// evaluated QueryInterval - FrameInterval + 1 ms after the start and the next query starts
// QueryInterval after the first.
TEST(TcpPeerTiming, StepsOfTheNetworkMaster)
{
    auto slave = ModbusSlave::startTcp();
    ASSERT_TRUE(slave);
    ManualClock clock;
    TZyModbusTcp master(&clock);
    master.setHost(QStringLiteral("127.0.0.1"));
    master.setPort(slave->port());
    master.setQueryInterval(200);
    master.setFrameInterval(5);
    master.setQueryTimeout(5000);
    QList<qint64> starts;
    master.OnQueryData = [&](QString& text) {
        starts << clock.elapsedMs();
        text = QStringLiteral("01,03,00,00,00,01");
    };
    QList<qint64> evaluated;
    master.OnAfterResponse = [&] { evaluated << clock.elapsedMs(); };
    ASSERT_TRUE(master.Open());
    ASSERT_TRUE(master.Start(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return master.ReceiveBuffer().size() == 11; }, 5000));
    clock.advance(195);
    EXPECT_TRUE(evaluated.isEmpty());
    clock.advance(1);
    EXPECT_EQ(evaluated, (QList<qint64>{196}));
    clock.advance(3);
    EXPECT_EQ(starts, (QList<qint64>{0}));
    // The gap counts from the end of the reply wait (195): the next query starts QueryInterval
    // after the first.
    clock.advance(1);
    EXPECT_EQ(starts, (QList<qint64>{0, 200}));
    master.Halt();
}

} // namespace
