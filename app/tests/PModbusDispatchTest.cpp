/*
 * Plays the Modbus masters' part by hand against one connection and its stub devices, so the
 * dispatch of queries and replies is checked without a line, socket or slave. In the fuller tests
 * a round is ModbusRtuQueryData, which picks PolledDevice and writes the request text, then a
 * reply, exception or error event, then ModbusRtuAfterResponse, which settles the device's state
 * before the next query. Other tests set PolledDevice themselves or skip the reply event. The rest
 * covers the status bar's byte lines and how registration, activation and removal move the active
 * device.
 */
#include "StubSeries.h"

#include "foundation/glbMain.h"
#include "device/frmPModbus.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts up from 01, so the expected status text shows at a glance how many bytes were kept and
// where a new delivery began.
QByteArray bytesUpTo(int count)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes.append(char(i));
    return bytes;
}

// A connection that polls, with devices registered and one of them shown in the main window.
class ConnectionFixture : public ::testing::Test {
protected:
    // Its masters' queries are asked for by the tests: it counts as polling.
    ConnectionFixture() { connection.Started = true; }

    // The fixture keeps ownership and hands out a plain pointer. Moving the unique_ptr does not
    // move the device, so the address given to AddDevice stays good when the vector grows.
    StubLogic* add(const QString& name, uint8_t address)
    {
        auto device = std::make_unique<StubLogic>(name, address);
        connection.AddDevice(device.get());
        devices.push_back(std::move(device));
        // The downcast holds because nothing but a StubLogic is ever put into devices.
        return static_cast<StubLogic*>(devices.back().get());
    }

    FakeMainWindow shell;
    TFormPModbus connection;
    // Declared last so that it is destroyed first: the devices go while the connection and the
    // shell still exist.
    std::vector<std::unique_ptr<TFormDeviceLogic>> devices;
};

} // namespace

using PModbusStatus = ConnectionFixture;

// The cut comes after 12 bytes on a network connection and after 8 on a serial one, and the dots
// appear only when there is more. In the second row deliveries of 5 and 4 bytes make 9, so 8 are
// shown and then the dots; in the third, 8 fill the line exactly and the single byte after them
// adds only the dots.
TEST_F(PModbusStatus, SentAndReceivedBytesAreCutAtTheLineLimit)
{
    auto* device = add("A", 1);
    shell.activeChild = device;
    struct Row {
        bool network;
        int sent;
        QList<int> deliveries;
        const char* txd;
        const char* rxd;
    } rows[] = {
        {true, 17, {}, "TXD:  01 02 03 04 05 06 07 08 09 0A 0B 0C ...", "RXD:  "},
        {false, 8, {5, 4}, "TXD:  01 02 03 04 05 06 07 08 ", "RXD:  01 02 03 04 05 01 02 03 ..."},
        {false, 8, {8, 1}, "TXD:  01 02 03 04 05 06 07 08 ", "RXD:  01 02 03 04 05 06 07 08 ..."},
        {true, 12, {3, 3}, "TXD:  01 02 03 04 05 06 07 08 09 0A 0B 0C ", "RXD:  01 02 03 01 02 03 "},
    };
    for (const auto& row : rows) {
        connection.IsNetwork = row.network;
        // Sending also empties the received line, so each row starts from a bare "RXD:  " whatever
        // the row before left there.
        connection.ModbusRtuSendData(bytesUpTo(row.sent));
        for (int count : row.deliveries)
            connection.ModbusRtuRecvData(bytesUpTo(count));
        EXPECT_EQ(shell.panels[1], row.txd);
        EXPECT_EQ(shell.panels[2], row.rxd);
    }
    // No send came in between, so these two bytes join the six of the last row.
    connection.ModbusRtuRecvData(bytesUpTo(2));
    EXPECT_EQ(shell.panels[2], "RXD:  01 02 03 01 02 03 01 02 ");
}

// Being the shell's active window is not enough: here the window is A's while the connection's
// ActiveDevice is B, and neither direction writes a panel.
TEST_F(PModbusStatus, OnlyTheActiveDeviceWindowShowsItsConnectionsBytes)
{
    auto* a = add("A", 1);
    add("B", 2);
    shell.activeChild = a;  // B, added last, is the connection's active device
    connection.ModbusRtuSendData(bytesUpTo(3));
    connection.ModbusRtuRecvData(bytesUpTo(3));
    EXPECT_TRUE(shell.panels.isEmpty());
}

using PModbusDispatch = ConnectionFixture;

TEST_F(PModbusDispatch, RepliesReachThePolledDeviceOnlyFromItsAddress)
{
    auto* plain = add("Classic", 5);
    // Made here because add builds plain StubLogic devices only. As a local it is destroyed before
    // the fixture's connection.
    auto vi = std::make_unique<stub::TFormDornixVIForm>("VI", 6);
    connection.AddDevice(vi.get());
    struct Row {
        StubLogic* device;
        uint8_t slave;
        bool decoded;
    } rows[] = {
        {plain, 5, true}, {plain, 6, false}, {plain, 0xFE, false},
        {vi.get(), 6, true}, {vi.get(), 5, false}, {vi.get(), 0xFE, true},
    };
    for (const auto& row : rows) {
        row.device->decoded.clear();
        connection.PolledDevice = row.device;
        connection.ModbusRtuF03Response(row.slave, 0xF060, {1, 2, 3});
        EXPECT_EQ(row.device->decoded.size(), row.decoded ? 1 : 0)
            << row.device->Description.toStdString() << " slave " << int(row.slave);
    }
}

// An exception ends the query as an answer does, so a refused read leaves the link normal, while a
// refused write (05, 10 or 6A here) sets lsFailure and is dropped from the queue. The last row's
// exception comes from address 7: it is not shown, yet the state still returns from the lsFailure
// of the row before to lsNormal.
TEST_F(PModbusDispatch, ExceptionRepliesAnswerTheQueryAndARefusedWriteIsGivenUp)
{
    ScriptedPrompt prompt;
    auto* device = add("A", 5);
    struct Row {
        const char* request;
        uint8_t slave;
        bool shown;
        bool write;
    } rows[] = {
        {"01,03,00,00,00,02", 5, true, false},
        {"01,05,00,01,FF,00", 5, true, true},
        {"01,10,00,00,00,01,02,00,01", 5, true, true},
        {"01,6A,00,00,00,01,02,00,01", 5, true, true},
        {"01,03,00,00,00,02", 7, false, false},
    };
    for (const auto& row : rows) {
        device->Frame()->exceptions.clear();
        device->PageQueue = {QString::fromLatin1(row.request)};
        QString text;
        connection.ModbusRtuQueryData(text);
        ASSERT_EQ(connection.PolledDevice, device);
        // The function code is cut from the request text: characters 3 and 4 of "01,6A,..." give
        // 0x6A.
        connection.ModbusRtuFExResponse(row.slave, uint8_t(text.mid(3, 2).toInt(nullptr, 16)), 2);
        connection.ModbusRtuAfterResponse();
        EXPECT_EQ(device->Frame()->exceptions.size(), row.shown ? 1 : 0) << row.request;
        EXPECT_EQ(device->LinkState, row.write ? lsFailure : lsNormal) << row.request;
        EXPECT_TRUE(device->PageQueue.isEmpty()) << row.request;
        // The answer has to be scripted before the events run, because the box for a refused write
        // opens from the event loop.
        if (row.write)
            prompt.answer(UserPrompt::Answer::Ok);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(prompt.records().size(), 3) << "each refused write told once";
    EXPECT_EQ(device->ErrorCount, 0);
    // Of the five requests sent, the three refused writes count as lost and none as an error.
    EXPECT_EQ(device->LostCount, 3);
    EXPECT_EQ(device->SentCount, 5);
}

TEST_F(PModbusDispatch, EventsForADeviceThatHasGoneAreDropped)
{
    auto* a = add("A", 1);
    auto* b = add("B", 2);
    b->PageQueue = {"01,03,00,00,00,01"};
    a->poll = {"01,03,00,10,00,01"};
    QString text;
    connection.ModbusRtuQueryData(text);  // A's cyclic poll
    connection.ModbusRtuAfterResponse();
    connection.ModbusRtuQueryData(text);
    ASSERT_EQ(connection.PolledDevice, b);
    // Destroying the device also takes it off DeviceList. The events that follow belong to B's
    // query and must neither reach the destroyed object nor be charged to A, whose counters are
    // checked below.
    devices.pop_back();  // B's window closes while its query runs
    EXPECT_EQ(connection.DeviceList.size(), 1);
    connection.ModbusRtuF03Response(2, 0, {1});
    connection.ModbusRtuFExResponse(2, 3, 2);
    connection.ModbusRtuResponseError(1);
    connection.ModbusRtuAfterResponse();
    EXPECT_EQ(a->ErrorCount, 0);
    EXPECT_EQ(a->LinkState, lsNormal);
    connection.ModbusRtuQueryData(text);
    EXPECT_EQ(text, "01,03,00,10,00,01");
    EXPECT_EQ(connection.PolledDevice, a);
}

TEST_F(PModbusDispatch, ADeviceFailingToBuildItsRequestGetsTheNullQueryAndItsErrorShown)
{
    auto* a = add("A", 1);
    a->poll = {"01,03,00,10,00,01"};
    bool fail = true;
    a->onPoll = [&](StubLogic&) {
        if (fail)
            ParseIntLoose(QStringLiteral("1x2"));
    };
    ScriptedPrompt prompt;
    QString text;
    connection.ModbusRtuQueryData(text);
    // The null query is a string of one zero character, not an empty string.
    EXPECT_EQ(text, QString(QChar(0)));
    connection.ModbusRtuAfterResponse();
    // A null query tells nothing about the link, so the device stays idle instead of turning
    // normal.
    EXPECT_EQ(a->LinkState, lsIdle);
    EXPECT_TRUE(prompt.records().isEmpty());  // not before the query is under way
    prompt.answer(UserPrompt::Answer::Ok, "'1x2' is not a valid integer value");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(prompt.captions(), QStringList{"Error"});
    // One failed build does not take the device out of the polling: its next turn yields the real
    // request.
    fail = false;
    connection.ModbusRtuQueryData(text);
    EXPECT_EQ(text, "01,03,00,10,00,01");
}

TEST_F(PModbusDispatch, RemovedDeviceNoLongerTakesReplies)
{
    auto* a = add("A", 1);
    add("B", 2);
    a->PageQueue = {"01,03,00,00,00,01"};
    QString text;
    connection.ModbusRtuQueryData(text);
    ASSERT_EQ(connection.PolledDevice, a);
    // Unlike a closed window, a removed device lives on, so its untouched counters can be read
    // afterwards.
    connection.RemoveDevice(a);
    connection.ModbusRtuF03Response(1, 0, {1});
    connection.ModbusRtuResponseError(1);
    connection.ModbusRtuAfterResponse();
    EXPECT_TRUE(a->decoded.isEmpty());
    EXPECT_EQ(a->ErrorCount, 0);
    EXPECT_EQ(a->Connection, nullptr);
}

TEST_F(PModbusDispatch, CaptionChangesDuringAQueryAreKeptWhenThePollMovesOn)
{
    connection.ConnectionName = "COM4";
    auto* a = add("A", 1);
    auto* b = add("B", 2);
    a->poll = {"01,03,00,01,00,01"};
    b->poll = {"01,03,00,02,00,01"};
    QString text;
    connection.ModbusRtuQueryData(text);
    connection.ModbusRtuAfterResponse();
    connection.ModbusRtuQueryData(text);
    ASSERT_EQ(connection.PolledDevice, b);
    b->Unsupported = true;  // the decoder found a model the series does not serve
    // This flag has the title rebuilt after the response. PolledCaption must follow it, and the
    // title must still carry the question mark once the next query goes to A.
    b->CaptionRefreshPending = true;
    connection.ModbusRtuAfterResponse();
    EXPECT_EQ(b->windowTitle(), "B (COM4,2) ?");
    EXPECT_EQ(connection.PolledCaption, "B (COM4,2) ?");
    connection.ModbusRtuQueryData(text);
    ASSERT_EQ(connection.PolledDevice, a);
    EXPECT_EQ(b->windowTitle(), "B (COM4,2) ?");
    EXPECT_EQ(a->windowTitle(), "A (COM4,1)");
    EXPECT_EQ(shell.failureUpdates, 2);
}

TEST_F(PModbusDispatch, TheFailureCountsAreRecountedOnlyWhenALinkStateChanges)
{
    auto* a = add("A", 1);
    auto* b = add("B", 2);
    a->poll = {"01,03,00,01,00,01"};
    b->poll = {"01,03,00,02,00,01"};
    connection.Started = true;  // polling, as far as the devices' retries are concerned
    QString text;
    // While this is null every polled device answers. The lambda holds it by reference, so setting
    // it to B later silences B from the next query on.
    TFormDeviceLogic* silent = nullptr;
    const auto query = [&] {
        connection.ModbusRtuQueryData(text);
        if (connection.PolledDevice != silent)
            connection.ModbusRtuF03Response(connection.PolledDevice->DeviceAddress, 1, {1});
        else
            connection.ModbusRtuResponseError(1);
        connection.ModbusRtuAfterResponse();
    };
    // Both answer: the first query shows the counts, each device's first answer changes its
    // state from idle; a hundred more answered queries change nothing.
    for (int i = 0; i < 102; ++i)
        query();
    EXPECT_EQ(shell.failureUpdates, 2);
    // B stops answering: its state changes once, after its retries.
    silent = b;
    for (int i = 0; i < 10; ++i)
        query();
    ASSERT_EQ(b->LinkState, lsFailure);
    EXPECT_EQ(shell.failureUpdates, 3);
}

using PModbusDevices = ConnectionFixture;

TEST_F(PModbusDevices, RegistrationSetsConnectionCaptionAndActiveDevice)
{
    connection.ConnectionName = "COM4";
    auto* a = add("Main", 3);
    EXPECT_EQ(a->Connection, &connection);
    EXPECT_EQ(a->windowTitle(), "Main (COM4,3)");
    auto* b = add("Feeder", 4);
    auto* c = add("Pump", 5);
    EXPECT_EQ(connection.ActiveDevice, c);

    shell.activeChild = a;
    a->FormActivate();
    EXPECT_EQ(connection.ActiveDevice, a);

    connection.RemoveDevice(a);
    // Removing index 0 of A, B, C leaves B at index 0.
    EXPECT_EQ(connection.ActiveDevice, b) << "the device now at the removed one's index";
    EXPECT_EQ(a->windowTitle(), "Main (3)");
    connection.ActiveDevice = c;
    connection.RemoveDevice(c);
    // C was at index 1 of B, C; nothing follows it, so the choice falls back to the last device
    // left.
    EXPECT_EQ(connection.ActiveDevice, b) << "the new last one";
    a->FormActivate();
    EXPECT_EQ(connection.ActiveDevice, b) << "a window of no connection changes nothing";
    connection.RemoveAllDevices();
    EXPECT_EQ(connection.ActiveDevice, nullptr);
    // Removal only detaches: the fixture still owns B, so it can be read here.
    EXPECT_EQ(b->Connection, nullptr);
    EXPECT_TRUE(connection.DeviceList.isEmpty());
}

TEST_F(PModbusDevices, AddressChecks)
{
    auto* a = add("A", 3);
    auto* b = add("B", 4);
    EXPECT_TRUE(connection.AddressesUnique());
    EXPECT_FALSE(connection.AddressFree(4, a));
    // The device passed in is left out of the comparison, so B may keep its own address 4, while A
    // may not take it.
    EXPECT_TRUE(connection.AddressFree(4, b));
    EXPECT_TRUE(connection.AddressFree(9, nullptr));
    // Setting the address directly is not stopped by the connection; the duplicate 3 shows only
    // when AddressesUnique is asked.
    b->DeviceAddress = 3;
    EXPECT_FALSE(connection.AddressesUnique());
}
