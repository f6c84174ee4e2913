/*
 * Runs the Modbus RTU master over a real serial port, on a pseudo-terminal with a slave at its far
 * end, and checks both the events the master raises and the bytes the slave receives. In the
 * fixture, a query's text waits in a member until the master asks for it through OnQueryData; the
 * event loop then runs until OnQueryFinish, and the logged events come back as one string. The
 * slave is set up before each query, since its registers, reply filter or exception code decide
 * the reply. The last test builds its own master and a scripted slave instead.
 */
#include "comm/ZyModbus.h"
#include "comm/tests/EventLog.h"
#include "comm/tests/RtuFrames.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/QtPrinters.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kCom = 7;

// The serial master on the real clock and a QSerialPort opened on the pseudo-terminal of a
// libmodbus slave, found as COM7.
class SerialPeer : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this function, but gtest then skips the test body because
    // start() runs inside SetUp. OnQueryFinish is assigned after bindOld so that this handler is
    // the one in place when a query ends.
    void start(std::unique_ptr<ModbusSlave> s)
    {
        slave = std::move(s);
        ASSERT_TRUE(slave);
        master = std::make_unique<TZyModbus>(SerialLine::create(
            [path = slave->devicePath()](int n) { return n == kCom ? path : QString(); }));
        master->setPortNum(kCom);
        master->setBaudrate(19200);
        master->setQueryInterval(20);
        master->setFrameInterval(5);
        master->setQueryTimeout(400);
        master->OnQueryData = [this](QString& text) { text = next; };
        log.bindOld(*master);
        master->OnQueryFinish = [this] { finished = true; };
        ASSERT_TRUE(master->Open());
    }
    void SetUp() override { start(ModbusSlave::startRtu()); }

    // The flag and log must be reset before Start: a flag left true by the previous query would
    // end the wait at once, and old events would be joined to the new ones.
    QString query(const QString& text)
    {
        next = text;
        finished = false;
        log.clear();
        EXPECT_TRUE(master->Start(false));
        EXPECT_TRUE(QTest::qWaitFor([this] { return finished; }, 5000));
        return log.joined();
    }

    // Declared before master so that it is destroyed after it, keeping the pseudo-terminal alive
    // while the port closes.
    std::unique_ptr<ModbusSlave> slave;
    std::unique_ptr<TZyModbus> master;
    EventLog log;
    QString next;
    bool finished = false;
};

TEST_F(SerialPeer, SlaveAnswersEachFunctionFramedByTheMaster)
{
    slave->setHoldingRegisters(0x0100, {1, 2, 3, 0xFFFF, 0xFF00});
    slave->setCoils(0x10, {true, false, true, true, false, false, true, true, true, false});
    slave->setDiscreteInputs(0, {true, false, true});
    // Texts carry no CRC; the first row's request shows it appended as 4439. That row asks for
    // 0x14 = 20 registers from 0x0100 = 256, so fifteen zeros follow the five set values.
    const struct {
        const char* text;
        const char* request;
        const char* events;
    } rows[] = {
        {"01,03,01,00,00,14", "0103010000144439", "F03 1 256 [1,2,3,65535,65280,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0] | After"},
        {"01,03,01,00,00,05", nullptr, "F03 1 256 [1,2,3,65535,65280] | After"},
        {"01,01,00,10,00,0A", nullptr, "F01 1 16 [1,0,1,1,0,0,1,1,1,0] | After"},
        {"01,02,00,00,00,03", nullptr, "F02 1 0 [1,0,1] | After"},
        {"01,05,00,01,FF,00", nullptr, "F05 1 1 65280 | After"},
        {"01,10,02,00,00,02,04,00,07,00,08", nullptr, "F10 1 512 2 | After"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        slave->clearRequests();
        EXPECT_EQ(query(row.text), QString::fromLatin1(row.events));
        // Stops before indexing an empty list, and also proves the query was sent exactly once.
        ASSERT_EQ(slave->requests().size(), 1);
        EXPECT_EQ(slave->requests()[0], master->Query().framed);
        if (row.request) {
            EXPECT_EQ(slave->requests()[0].toHex(), QByteArray(row.request));
        }
    }
    // The replies to 05 and 10 only acknowledge the writes, so the slave's own memory is read to
    // prove they took effect.
    EXPECT_TRUE(slave->coil(1));
    EXPECT_EQ(slave->holdingRegisters(0x0200, 2), (std::vector<uint16_t>{7, 8}));
}

TEST_F(SerialPeer, FaultyRepliesEndInTheRightErrorKind)
{
    slave->setHoldingRegisters(0, {0x1234, 0x5678});
    // For two registers the byte count should be 4, so the 2N-2 row claims 2 while still carrying
    // four data bytes. An empty reply array stands for silence and ends in the timeout error.
    const struct {
        const char* name;
        ModbusSlave::ReplyFilter filter;
        bool corrupt;
        const char* events;
    } rows[] = {
        {"stray bytes before the reply", [](const QByteArray&, const QByteArray& r) { return "\x55\x02" + r; },
         false, "F03 1 0 [4660,22136] | After"},
        {"bad CRC", nullptr, true, "Error 2 | After"},
        {"byte count 2N-2", [](const QByteArray&, const QByteArray&) { return std::optional(rtu("010302123456 78")); },
         false, "Error 3 | After"},
        {"wrong slave", [](const QByteArray&, const QByteArray&) { return std::optional(rtu("02030412345678")); },
         false, "Error 2 | After"},
        {"silence", [](const QByteArray&, const QByteArray&) { return std::optional(QByteArray()); }, false,
         "Error 1 | After"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both settings are written for every row, so one row's fault cannot leak into the next.
        slave->setReplyFilter(row.filter);
        slave->setCorruptReplies(row.corrupt);
        EXPECT_EQ(query("01,03,00,00,00,02"), QString::fromLatin1(row.events));
    }
}

TEST_F(SerialPeer, ExceptionReplyIsReportedAfterTheFullTimeout)
{
    // The clock starts before the query, so the bound covers the whole exchange; 390 leaves 5 ms
    // of slack below 400 - 5 = 395.
    slave->setExceptionCode(2);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(query("01,03,01,00,00,02"), QStringLiteral("FEx 1 3 2 | After"));
    // QueryTimeout 400 less the gap of 5.
    EXPECT_GE(elapsed.elapsed(), 390);
    EXPECT_EQ(master->ErrorKind(), ModbusErrorKind::Exception);
}

TEST_F(SerialPeer, ByteFFPassesTheErrorMarkingOfTheLine)
{
    // Parity Even turns on the tty's error marking, which doubles every FF byte it reads.
    ASSERT_EQ(master->Parity(), TParity::Even);
    // FF appears in both bytes, the low byte and the high byte. If the doubling were not undone,
    // these six data bytes would arrive as ten.
    slave->setHoldingRegisters(0, {0xFFFF, 0x00FF, 0xFF00});
    EXPECT_EQ(query("01,03,00,00,00,03"), QStringLiteral("F03 1 0 [65535,255,65280] | After"));
    master->setParity(TParity::None);
    EXPECT_EQ(query("01,03,00,00,00,03"), QStringLiteral("F03 1 0 [65535,255,65280] | After"));
}

TEST_F(SerialPeer, MissingPortDoesNotOpen)
{
    // SetUp has already opened the port. The lookup returns an empty path for number 8, so Open
    // has no device to use.
    master->Close();
    master->setPortNum(kCom + 1);
    EXPECT_FALSE(master->Open());
    EXPECT_FALSE(master->Start(true));
}

TEST(SerialPeerOldFormat, B0RequestIsEchoed)
{
    auto slave = ModbusSlave::startRawPty([](const QByteArray& got) -> std::optional<QByteArray> {
        // Waits until the request is whole: seven bytes up to the byte count, the data, then two
        // of CRC, here 9 + 4 = 13. The size test comes first because got[6] needs seven bytes, and
        // the cast keeps counts above 127 from turning negative.
        if (got.size() < 7 || got.size() < 9 + static_cast<quint8>(got[6]))
            return std::nullopt;
        return rtu(got.left(6).toHex().constData());
    });
    ASSERT_TRUE(slave);
    // This lookup ignores the port number, so none has to be set.
    TZyModbus master(SerialLine::create([path = slave->devicePath()](int) { return path; }));
    master.setQueryInterval(20);
    master.setQueryTimeout(400);
    master.OnQueryData = [&](QString& text) {
        master.setProtocolVersion(pvOldFormat);
        text = QStringLiteral("01,B0,00,10,00,02,04,00,01,00,02");
    };
    EventLog log;
    log.bindOld(master);
    bool finished = false;
    master.OnQueryFinish = [&] { finished = true; };
    ASSERT_TRUE(master.Open());
    ASSERT_TRUE(master.Start(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000));
    EXPECT_EQ(log.joined(), QStringLiteral("FB0 1 16 2 | After"));
    ASSERT_EQ(slave->requests().size(), 1);
    EXPECT_EQ(slave->requests()[0], rtu("01b0001000020400010002"));
}

} // namespace
