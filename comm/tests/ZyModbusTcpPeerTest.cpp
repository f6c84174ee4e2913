#include "comm/ZyModbusTcp.h"
#include "comm/tests/EventLog.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/QueueingListener.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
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

// The peer ends the connection around a reply: what came before the end is delivered whole (a
// reply that came whole is taken), the loss is known before the next query, and that query goes
// out on a fresh connection. The end reads alike closed or reset.
TEST_F(TcpPeer, ThePeerEndingTheConnectionAroundAReply)
{
    ASSERT_TRUE(master.Open());
    const QString whole = QStringLiteral("F03 1 256 [1,2] | After");
    const QStringList cut{QStringLiteral("Error 2 | After"), QStringLiteral("Error 1 | After")};
    const struct {
        const char* name;
        bool reset;
        int written; // bytes of the reply written before the end, -1 all of them
        QStringList events;
    } rows[] = {
        {"closed mid-reply", false, 5, cut},
        {"reset mid-reply", true, 5, cut},
        {"closed after a whole reply", false, -1, {whole}},
        {"reset after a whole reply", true, -1, {whole}},
        {"reset instead of a reply", true, 0, {QStringLiteral("Error 1 | After")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        slave->setReplyFilter([this, &row](const QByteArray&, const QByteArray& r) {
            if (row.reset)
                slave->resetClientConnections();
            else
                slave->closeClientConnections();
            return std::optional(row.written < 0 ? r : r.left(row.written));
        });
        const QString events = query("01,03,01,00,00,02");
        const int before = slave->connectionCount();
        EXPECT_TRUE(row.events.contains(events)) << events.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([this] { return master.Lost(); }, 5000));
        EXPECT_EQ(master.Client().error(), QAbstractSocket::RemoteHostClosedError);
        slave->setReplyFilter(nullptr);
        EXPECT_EQ(query("01,03,01,00,00,01"), QStringLiteral("F03 1 256 [1] | After"));
        EXPECT_EQ(slave->connectionCount(), before + 1);
        EXPECT_FALSE(master.Lost());
    }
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

// Stop while a query waits for the reconnect that a socket reset asked for: when the connect
// completes afterwards, the query that waited does not go (a write the user stopped), and nothing
// else does either.
TEST(TcpReset, AQueryWaitingForItsReconnectIsNotSentAfterStop)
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
    master.OnQueryData = [](QString& text) { text = QStringLiteral("01,10,01,00,00,01,02,00,2D"); };
    QList<QByteArray> sent;
    master.OnSendData = [&sent](const QByteArray& data) { sent << data; };

    ASSERT_TRUE(master.Open());
    ASSERT_TRUE(QTest::qWaitFor([&listener] { return listener.acceptOne(); }, 2000));
    // Another client fills the queue: from now on a connect waits.
    QTcpSocket filler;
    filler.connectToHost(QStringLiteral("127.0.0.1"), listener.port);
    ASSERT_TRUE(filler.waitForConnected(2000));

    // The socket is reset after a failure; the next query starts the reconnect and waits for it.
    master.DropConnection();
    ASSERT_TRUE(master.Start(true));
    ASSERT_TRUE(QTest::qWaitFor([&master] { return master.Transport().IsConnecting(); }, 2000));
    ASSERT_TRUE(sent.isEmpty());

    // Stop, as the connection's Stop halts its master; then the listener has room, the connect
    // completes, and the peer reads what came on every connection.
    master.Halt();
    ASSERT_TRUE(QTest::qWaitFor([&listener] { return listener.acceptOne(); }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&master] { return master.Transport().IsConnected(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&listener] { return listener.acceptOne(); }, 2000)) << "the reconnect reached the peer";
    // The peer answers nothing: a frame written at the connect would be in its buffer by now.
    QTest::qWait(100);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(listener.received(), QByteArray()) << "the peer receives nothing after Stop";
    EXPECT_FALSE(master.Running());
}

// A transport connected to a plain socket on 127.0.0.1 whose end the test writes and reads itself.
struct RawPeer {
    // receiveBuffer: the peer's receive buffer (0: the system's).
    explicit RawPeer(TZyCommTcp& transport, int receiveBuffer = 0)
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener < 0)
            return;
        if (receiveBuffer > 0)
            ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(listener, 1) == 0
            && ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            transport.setHost(QStringLiteral("127.0.0.1"));
            transport.setPort(ntohs(address.sin_port));
            if (transport.Open())
                fd = ::accept(listener, nullptr, nullptr);
        }
        ::close(listener);
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    ~RawPeer() { end(false); }
    // Writes all of the bytes, letting the event loop run while the line is full.
    bool write(const QByteArray& bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n > 0)
                at += n;
            else if (n < 0 && errno != EAGAIN)
                return false;
            else
                QCoreApplication::processEvents();
        }
        return true;
    }
    // Closes the peer's end, or resets the connection.
    void end(bool reset)
    {
        if (fd < 0)
            return;
        if (reset) {
            const linger abortive{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        }
        ::close(fd);
        fd = -1;
    }

    int fd = -1;
};

// Each byte tells its place in the stream.
QByteArray StreamBytes(qsizetype from, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((from + i) % 251);
    return bytes;
}

// Frames the line cannot take at once (a peer that reads nothing for a while) still arrive whole,
// each once and in the order sent: what a write leaves over goes after it, and a later frame
// waits behind it.
TEST(TcpTransport, FramesTheLineCannotTakeAtOnceArriveWholeAndInOrder)
{
    // Small buffers fill after a few frames.
    const int small = 4096;
    TZyCommTcp transport;
    RawPeer raw(transport, small);
    const int peer = raw.fd;
    ASSERT_GE(peer, 0);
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
    // A round starts with a block larger than the buffers, of which the line takes only a part.
    const auto send = [&](qsizetype size) {
        const QByteArray bytes = StreamBytes(expected.size(), size);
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
    raw.end(false);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "the bytes differ from what was sent";
}


// Bytes come as single bytes, as blocks around the size of one read and far larger than it, some
// while the earlier ones are still unread: every byte is delivered once and in order, none held
// back for a later notice, and the peer's end (closed at once behind the last bytes, so that one
// read takes a full block and the next the end, or reset once they arrived) is reported once,
// after them.
TEST(TcpTransport, BytesAreDeliveredWholeAndInOrderAndTheEndAfterThem)
{
    const qsizetype read = TZyCommTcp::ReadSize;
    const struct {
        qsizetype size;
        bool waitUntilDelivered; // false: the next block follows before this one is read
    } blocks[] = {{1, true},           {11, true},       {read - 1, true}, {read, true},          {read + 1, true},
                  {3 * read + 17, true}, {1, false},      {read, false},    {260, false},          {100000, false},
                  {7, true},           {read, false}};
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        TZyCommTcp transport;
        QByteArray received;
        int losses = 0;
        qsizetype receivedAtLoss = -1;
        transport.OnReceiveData = [&](const QByteArray& block) {
            EXPECT_FALSE(block.isEmpty());
            EXPECT_EQ(losses, 0) << "bytes after the loss";
            received += block;
        };
        transport.OnDisconnected = [&] {
            ++losses;
            receivedAtLoss = received.size();
        };
        RawPeer peer(transport);
        ASSERT_GE(peer.fd, 0);
        QByteArray sent;
        for (const auto& block : blocks) {
            const QByteArray bytes = StreamBytes(sent.size(), block.size);
            sent += bytes;
            ASSERT_TRUE(peer.write(bytes));
            if (block.waitUntilDelivered) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == sent.size(); }, 5000))
                    << received.size() << " of " << sent.size();
            }
        }
        if (reset) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == sent.size(); }, 5000));
        }
        peer.end(reset);
        EXPECT_TRUE(QTest::qWaitFor([&] { return losses > 0; }, 5000));
        EXPECT_EQ(received.size(), sent.size());
        EXPECT_TRUE(received == sent) << "the bytes differ from what was sent";
        EXPECT_EQ(receivedAtLoss, sent.size()) << "the loss came before the last bytes";
        EXPECT_FALSE(transport.IsConnected());
        EXPECT_EQ(transport.Client().error(), QAbstractSocket::RemoteHostClosedError);
        // Reported once.
        QCoreApplication::processEvents();
        EXPECT_EQ(losses, 1);
    }
}

// A handler of received bytes that runs an event loop (a box shown, say) is not called again
// from it; the bytes that came meanwhile are delivered after its own once it returns, and later
// bytes still come.
TEST(TcpTransport, BytesThatComeWhileAHandlerRunsAnEventLoopFollowItsOwn)
{
    TZyCommTcp transport;
    RawPeer peer(transport);
    ASSERT_GE(peer.fd, 0);
    QByteArray sent;
    QByteArray received;
    int depth = 0;
    bool nested = false;
    const auto send = [&](qsizetype size) {
        const QByteArray bytes = StreamBytes(sent.size(), size);
        sent += bytes;
        return peer.write(bytes);
    };
    transport.OnReceiveData = [&](const QByteArray& block) {
        nested = nested || depth > 0;
        received += block;
        if (received.size() != 5)
            return;
        ++depth;
        // The peer answers while this handler waits.
        EXPECT_TRUE(send(300));
        QTest::qWait(50);
        --depth;
    };
    ASSERT_TRUE(send(5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == sent.size(); }, 5000))
        << received.size() << " of " << sent.size();
    EXPECT_FALSE(nested) << "called again from inside its own event loop";
    ASSERT_TRUE(send(40));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == sent.size(); }, 5000))
        << received.size() << " of " << sent.size();
    EXPECT_TRUE(received == sent) << "the bytes differ from what was sent";
}

// A write that finds the connection reset (the peer's reset not yet read) sends nothing, says so,
// and reports the loss once; the transport is then unconnected.
TEST(TcpTransport, AWriteThatFindsTheConnectionResetIsNotTakenAndReportsTheLoss)
{
    TZyCommTcp transport;
    int losses = 0;
    transport.OnDisconnected = [&losses] { ++losses; };
    RawPeer peer(transport);
    ASSERT_GE(peer.fd, 0);
    const int fd = int(transport.Client().socketDescriptor());
    peer.end(true);
    // The reset has come when the socket tells of it (without the event loop running).
    pollfd ready{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 5000), 1);
    EXPECT_FALSE(transport.Send(QByteArray::fromHex("000000000006010300000001")));
    EXPECT_EQ(losses, 1);
    EXPECT_FALSE(transport.IsConnected());
    QCoreApplication::processEvents();
    EXPECT_EQ(losses, 1);
    EXPECT_FALSE(transport.Send(QByteArray::fromHex("000100000006010300000001")));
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
