/*
 * Tests the search for devices on the network at three depths: the parser for reply datagrams, the
 * dialog's list fed directly through AddReply, and a whole exchange over UDP with a responder on
 * the loopback interface. In the exchange the dialog sends a query, the responder answers its
 * sender, and accepted replies become rows. Rows are unique by IP address and by non-empty MAC
 * address, and their number is capped. The search runs on timer ticks, so a stop or a close takes
 * effect at the next tick; the tests call the tick handler themselves.
 */
#include "app/frmSearchDevice.h"

#include "tests/support/QtPrinters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// After the header come name, IP address and MAC address, each closed by a comma; the next
// semicolon opens the parameters, whose bars are shown as ", ", so a|b|c reads "a, b, c".
const QByteArray kReply = "Kestrovane,Resp,1;M1,192.168.1.254,00-11-22-33-44-55,;a|b|c";

// The row has to exist; the tests wait for the row count first.
QStringList RowTexts(const QTreeWidget* list, int row)
{
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

// A meter on the loopback interface: receives the query and answers the sender.
struct LoopbackResponder {
    // Port 0 lets the system choose a free port, so parallel runs do not collide; the tests read
    // the number back with localPort.
    LoopbackResponder() { EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0)); }
    // Gives an empty datagram if nothing arrives within five seconds, so the caller's comparison
    // fails instead of the test hanging.
    QNetworkDatagram receive()
    {
        if (!QTest::qWaitFor([this] { return socket.hasPendingDatagrams(); }, 5000))
            return {};
        return socket.receiveDatagram();
    }
    QUdpSocket socket;
};

} // namespace

TEST(DeviceSearchTest, RepliesAreReadWithinTheirBounds)
{
    // An expected value of nullopt means that the datagram must be refused as a whole.
    struct Case {
        const char* what;
        QByteArray datagram;
        std::optional<SearchReply> expected;
    };
    // The comma after the IP address is required, but a MAC address without its comma merely reads
    // as empty. Only the first semicolon after the fields separates, so ";a;b|c" gives "a;b, c".
    // The binary case passes its length, 18 header bytes and 16 more, because a zero byte would
    // otherwise end the literal. The long case is larger than a UDP datagram can be, which takes
    // the parser beyond what a socket would deliver.
    const Case cases[] = {
        {"full reply", kReply, SearchReply{"M1", "192.168.1.254", "00-11-22-33-44-55", "a, b, c"}},
        {"no parameters", "Kestrovane,Resp,1;M2,10.0.0.2,AA,", SearchReply{"M2", "10.0.0.2", "AA", ""}},
        {"empty parameters", "Kestrovane,Resp,1;M2,10.0.0.2,AA,;", SearchReply{"M2", "10.0.0.2", "AA", ""}},
        {"after the third comma ignored", "Kestrovane,Resp,1;M,10.0.0.3,BB,extra,more;x",
         SearchReply{"M", "10.0.0.3", "BB", "x"}},
        {"mac without its comma", "Kestrovane,Resp,1;M,10.0.0.4,CC;p", SearchReply{"M", "10.0.0.4", "", "p"}},
        {"semicolons in parameters", "Kestrovane,Resp,1;M,10.0.0.5,D,;a;b|c", SearchReply{"M", "10.0.0.5", "D", "a;b, c"}},
        {"ip without its comma", "Kestrovane,Resp,1;M,10.0.0.6;p", std::nullopt},
        {"header letter case", "kestrovane,resp,1;M1,192.168.1.254,00-11-22-33-44-55,;a", std::nullopt},
        {"header only", "Kestrovane,Resp,1", std::nullopt},
        {"other header", "Kestrovane,Quer,1;M,1.2.3.4,E,", std::nullopt},
        {"longer header", "Kestrovane,Resp,12;M,1.2.3.4,E,", std::nullopt},
        {"empty", "", std::nullopt},
        {"just separators", ";;;;", std::nullopt},
        {"binary", QByteArray("Kestrovane,Resp,1;\x00\xff,1.2.3.4,\x01,;\xfe|", 34),
         SearchReply{QString::fromLatin1("\x00\xff", 2), "1.2.3.4", "\x01", QString::fromLatin1("\xfe") + ", "}},
        {"long", "Kestrovane,Resp,1;" + QByteArray(70000, 'x') + ",1.2.3.4,F,;" + QByteArray(3, '|'),
         SearchReply{QString(70000, u'x'), "1.2.3.4", "F", ", , , "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<SearchReply> reply = ParseSearchReply(c.datagram);
        // Has to be an ASSERT: once both sides agree, a present reply means that c.expected can be
        // dereferenced too. The trace above names the failing case.
        ASSERT_EQ(reply.has_value(), c.expected.has_value());
        if (reply) {
            EXPECT_EQ(reply->DeviceName, c.expected->DeviceName);
            EXPECT_EQ(reply->IpAddress, c.expected->IpAddress);
            EXPECT_EQ(reply->MacAddress, c.expected->MacAddress);
            EXPECT_EQ(reply->Parameters, c.expected->Parameters);
        }
    }
}

TEST(DeviceSearchTest, LoopbackMeterIsFoundOnce)
{
    LoopbackResponder meter;
    TFormSearchDevice dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Find Device(s) (in LAN)"));
    // Address and port are set before the dialog is shown, since showing it starts the timer that
    // launches the first search.
    dialog.DestinationAddress = QHostAddress::LocalHost;
    dialog.DestinationPort = meter.socket.localPort();
    dialog.show();
    EXPECT_FALSE(dialog.ButtonStop->isEnabled());
    EXPECT_FALSE(dialog.ButtonCopy->isEnabled());
    EXPECT_TRUE(dialog.TimerSearch->isActive());
    // Stopped so that the explicit Find below is the only search and the responder gets exactly
    // one query.
    dialog.TimerSearch->stop();
    dialog.Find();
    EXPECT_FALSE(dialog.ButtonFind->isEnabled());
    EXPECT_TRUE(dialog.ButtonStop->isEnabled());

    const QNetworkDatagram query = meter.receive();
    EXPECT_EQ(query.data(), QByteArray("Kestrovane,Quer,1"));
    // 10 + 1 + 4 + 1 + 1 = 17 bytes, so no terminating zero is sent.
    EXPECT_EQ(query.data().size(), 17);
    // The answer goes to the port the query came from, which is where the dialog listens.
    meter.socket.writeDatagram(kReply, query.senderAddress(), quint16(query.senderPort()));
    QTRY_COMPARE_WITH_TIMEOUT(dialog.ListViewDevice->topLevelItemCount(), 1, 5000);
    EXPECT_EQ(RowTexts(dialog.ListViewDevice, 0),
              (QStringList{"1", "M1 (sent from 127.0.0.1)", "192.168.1.254", "00-11-22-33-44-55", "a, b, c"}));
    // The first row becomes current by itself, which is what enables the Copy button.
    EXPECT_EQ(dialog.ListViewDevice->currentItem(), dialog.ListViewDevice->topLevelItem(0));
    EXPECT_TRUE(dialog.ButtonCopy->isEnabled());

    // The same IP address again, the same MAC address again, a malformed reply, then a new meter:
    // only the new meter adds a row (datagrams on the loopback arrive in order).
    const auto send = [&](const QByteArray& bytes) {
        meter.socket.writeDatagram(bytes, query.senderAddress(), quint16(query.senderPort()));
    };
    send("Kestrovane,Resp,1;M9,192.168.1.254,66-66-66-66-66-66,;");
    send("Kestrovane,Resp,1;M8,192.168.1.9,00-11-22-33-44-55,;");
    send("Kestrovane,Resp,1");
    send("Kestrovane,Resp,1;M2,192.168.1.7,AA-BB-CC-DD-EE-FF,;x");
    QTRY_COMPARE_WITH_TIMEOUT(dialog.ListViewDevice->topLevelItemCount(), 2, 5000);
    // This was the fifth reply to arrive but gets number 2: rows are numbered by what is listed,
    // not by what is received.
    EXPECT_EQ(RowTexts(dialog.ListViewDevice, 1),
              (QStringList{"2", "M2 (sent from 127.0.0.1)", "192.168.1.7", "AA-BB-CC-DD-EE-FF", "x"}));
    // A meter naming the address it sends from is listed as it is.
    send("Kestrovane,Resp,1;M3,127.0.0.1,,;");
    QTRY_COMPARE_WITH_TIMEOUT(dialog.ListViewDevice->topLevelItemCount(), 3, 5000);
    EXPECT_EQ(RowTexts(dialog.ListViewDevice, 2), (QStringList{"3", "M3", "127.0.0.1", "", ""}));

    // Find again: a new query, the list kept.
    dialog.Stop();
    // Stop alone does not end the search; this tick does, and only then can Find begin another.
    dialog.TimerSearchTestTimer();
    dialog.Find();
    EXPECT_EQ(meter.receive().data(), QByteArray("Kestrovane,Quer,1"));
    EXPECT_EQ(dialog.ListViewDevice->topLevelItemCount(), 3);
    dialog.reject();
}

TEST(DeviceSearchTest, AFloodOfRepliesIsListedUpToTheCapWithANote)
{
    TFormSearchDevice dialog;
    const auto reply = [](int i) {
        return SearchReply{QStringLiteral("M"), QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255),
                           QStringLiteral("MAC-%1").arg(i), QString()};
    };
    for (int i = 0; i < TFormSearchDevice::MaxListedReplies; ++i)
        ASSERT_TRUE(dialog.AddReply(reply(i)));
    // isHidden is used because the dialog is never shown, and isVisible would then be false
    // whatever the label's state.
    EXPECT_TRUE(dialog.LabelDropped->isHidden());
    // Repeats are never counted as dropped; new meters past the cap are.
    EXPECT_FALSE(dialog.AddReply(reply(5)));
    // Collides twice, with the IP address of reply 1 and the MAC address of reply 17. It stays out
    // of the dropped count although the list is full, so repeats are sorted out before the cap is
    // applied.
    EXPECT_FALSE(dialog.AddReply({"X", "10.0.0.1", "MAC-17", ""}));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(dialog.AddReply(reply(TFormSearchDevice::MaxListedReplies + i)));
    EXPECT_EQ(dialog.ListViewDevice->topLevelItemCount(), TFormSearchDevice::MaxListedReplies);
    EXPECT_EQ(dialog.DroppedReplies(), 3);
    EXPECT_FALSE(dialog.LabelDropped->isHidden());
    EXPECT_EQ(dialog.LabelDropped->text(), QStringLiteral("3 more replies were not listed: at most 2000 devices are shown."));
}

TEST(DeviceSearchTest, SearchEndsAfterItsTicksOrOnStop)
{
    LoopbackResponder meter;
    TFormSearchDevice dialog;
    dialog.DestinationAddress = QHostAddress::LocalHost;
    dialog.DestinationPort = meter.socket.localPort();
    dialog.TimerSearchTest->setInterval(3600 * 1000); // the test drives the ticks
    dialog.Find();
    // PollLimit ticks still leave the search running; it is the one after them that ends it.
    for (int tick = 1; tick <= TFormSearchDevice::PollLimit; ++tick)
        dialog.TimerSearchTestTimer();
    EXPECT_TRUE(dialog.Searching());
    dialog.TimerSearchTestTimer();
    EXPECT_FALSE(dialog.Searching());
    EXPECT_TRUE(dialog.ButtonFind->isEnabled());
    EXPECT_FALSE(dialog.ButtonStop->isEnabled());
    EXPECT_FALSE(dialog.TimerSearchTest->isActive());

    dialog.Find();
    dialog.TimerSearchTestTimer();
    dialog.ButtonStop->click();
    // The button only sets the tick counter to StopPollCount; the search is over once the next
    // tick sees that value.
    EXPECT_EQ(dialog.PollCount, TFormSearchDevice::StopPollCount);
    EXPECT_TRUE(dialog.Searching());
    dialog.TimerSearchTestTimer();
    EXPECT_FALSE(dialog.Searching());

    // Closing the dialog during a search ends it as well.
    dialog.Find();
    dialog.reject();
    dialog.TimerSearchTestTimer();
    EXPECT_FALSE(dialog.Searching());
}

TEST(DeviceSearchTest, CopyPutsTheSelectedIpAddressOnTheClipboard)
{
    TFormSearchDevice dialog;
    EXPECT_TRUE(dialog.AddReply({"M1", "10.0.0.1", "01", ""}));
    EXPECT_TRUE(dialog.AddReply({"M2", "10.0.0.2", "", ""}));
    EXPECT_TRUE(dialog.AddReply({"M3", "10.0.0.3", "", ""})); // empty MAC addresses do not collide
    // The IP address is new, but the MAC address "01" belongs to M1, and one match is enough to
    // refuse the reply.
    EXPECT_FALSE(dialog.AddReply({"M4", "10.0.0.4", "01", ""}));
    EXPECT_EQ(dialog.ListViewDevice->topLevelItemCount(), 3);
    // No row was chosen by hand: the first one added is still current, so its address is copied.
    dialog.ButtonCopy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("10.0.0.1"));
    dialog.ListViewDevice->setCurrentItem(dialog.ListViewDevice->topLevelItem(2));
    dialog.ButtonCopy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("10.0.0.3"));
    dialog.ListViewDevice->clearSelection();
    EXPECT_FALSE(dialog.ButtonCopy->isEnabled());
}
