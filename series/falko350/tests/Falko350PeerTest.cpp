#include "series/falko350/tests/Falko350TestSupport.h"

#include "series/falko350/frmFalko350.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/SeriesPeerFixture.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kWaitMs = 5000;
constexpr uint8_t kAddress = 7;
constexpr int kMbap = 6;  // the unit address follows the MBAP header

// A Falko 382 with firmware 2.11 and a data log, served by the libmodbus slave over TCP and
// polled by a window created as "Falko 360".
class Falko350Peer : public SeriesPeerFixture<TFormFalko350Form> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartTcp());
        slave->setHoldingRegisters(0xF000, Words(FalkoIdentity("HF", '2', "2.11")));
        slave->setHoldingRegisters(0xF200, {1, 1, 0, 0, 0, 0, 1, 0, 0, 1});
        slave->setHoldingRegisters(0x0125, {0b01});
        std::vector<uint16_t> general(34, 0);
        general[0] = 42;  // the meter's password
        general[1] = kAddress;
        general[2] = 9600;
        general[4] = 100;
        general[7] = 600;
        general[19] = 1;    // RO1 output: momentary
        general[20] = 500;  // its on time
        general[33] = 3;    // backlight
        slave->setHoldingRegisters(0x0100, general);
        slave->setHoldingRegisters(0x012A, {1, 80, 1000, 0, 80, 1000});
        const QList<uint16_t> realTime = SingleWords(230.5f) + SingleWords(12.345f) + SingleWords(2.84567f)
                                         + SingleWords(12.0f) + SingleWords(4.0f) + QList<uint16_t>{0, 17, 0, 0};
        slave->setHoldingRegisters(0x0200, Words(realTime));
        slave->setHoldingRegisters(0x0300, std::vector<uint16_t>(16, 0));
        AddForm(0, FalkoRecordingFrameClass(), kAddress);
    }

    FalkoRecordingFrame* Frame() const { return static_cast<FalkoRecordingFrame*>(form->UIFrame); }

    // The requests the slave received from index from on, as "address:function:start".
    QStringList RequestLog(int from = 0) const { return SlaveRequestLog(*slave, kMbap, from); }
};

TEST_F(Falko350Peer, MeterIsIdentifiedReadAndWritten)
{
    ASSERT_TRUE(connection->StartPolling());

    // The probe with the device's address, then the reads of the group the meter reported.
    ASSERT_TRUE(WaitFor([&] { return form->MeterPassword == QLatin1String("0042"); }));
    EXPECT_EQ(RequestLog().mid(0, 4), (QStringList{"7:03:f000", "7:03:f200", "7:03:0125", "7:03:0100"}));
    EXPECT_EQ(slave->requests()[0].mid(kMbap), QByteArray::fromHex("0703F0000009"));
    EXPECT_EQ(form->ModelIndex, 1);
    EXPECT_EQ(form->DeviceTypeIndex, 15);
    EXPECT_EQ(form->Description, QStringLiteral("Falko 380"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Falko 380 (Plant,7)"));
    EXPECT_EQ(form->FirmwareVersion, QStringLiteral("2.11"));
    EXPECT_TRUE(form->HasDataLog);
    EXPECT_EQ(form->MeterDI1Type, 1);
    EXPECT_EQ(form->Password, QString()) << "over a network the password stays with the meter";

    // The real-time page's rotation brings block 0200; a logging sample takes its values with
    // the decimals shown.
    ASSERT_NE(Frame(), nullptr);
    Frame()->PageIndex = TFormFalko350Form::PageRealTime;
    form->DeviceLogItems.RealTime = true;
    ASSERT_TRUE(form->StartLogSample());
    ASSERT_TRUE(WaitFor([&] { return form->LogReceived[lcRealTime] && Frame()->blocks.contains(0x0200); }));
    EXPECT_EQ(form->LogValues[lcRealTime], (QList<double>{230.5, 12.35, 2.84567}));
    const QList<uint16_t> shown = Frame()->blocks[0x0200];
    EXPECT_EQ(form->FormatFloatVoltage(shown[0], shown[1]), QStringLiteral("230.5 V"));
    EXPECT_EQ(form->FormatFloatAnalogValue(shown[6], shown[7]), QStringLiteral("12.000 mA"));

    // The general settings page is opened, edited and sent; the meter confirms and is read back.
    Frame()->PageIndex = TFormFalko350Form::PageGeneralSettings;
    ASSERT_TRUE(form->PageActivated());
    ASSERT_TRUE(WaitFor([&] { return form->RO1DOPulseConst == QLatin1String("1000") && form->PageQueue.isEmpty(); }));
    form->RO1MomentaryOnTime = QStringLiteral("750");
    form->BacklightTime = QStringLiteral("5");
    form->RO2DOPulseConst = QStringLiteral("3200");
    const int before = int(slave->requests().size());
    ASSERT_TRUE(form->SendGeneralSettings380());
    ASSERT_TRUE(WaitFor([&] { return form->HoldingRequests(); })) << "the meter confirmed the write at 0100";
    const QByteArray write = slave->requests()[before].mid(kMbap);
    EXPECT_EQ(write.left(7), QByteArray::fromHex("07100100000912"));
    EXPECT_EQ(write.mid(7, 4), QByteArray::fromHex("002A0007")) << "the meter's own password, the address";

    form->ReleaseHeldRequests();  // the meter's pause after a write to its address block
    ASSERT_TRUE(WaitFor([&] { return RequestLog(before).size() >= 7; }));
    EXPECT_EQ(RequestLog(before).mid(0, 7), (QStringList{"7:10:0100", "7:10:0109", "7:03:0100", "7:10:0125",
                                                         "7:03:0125", "7:10:012a", "7:03:012a"}));
    EXPECT_EQ(slave->holdingRegisters(0x0113, 2), (std::vector<uint16_t>{1, 750}));
    EXPECT_EQ(slave->holdingRegisters(0x0121, 1), std::vector<uint16_t>{5});
    EXPECT_EQ(slave->holdingRegisters(0x0125, 1), std::vector<uint16_t>{1});
    EXPECT_EQ(slave->holdingRegisters(0x012F, 1), std::vector<uint16_t>{3200});

    // What the meter now holds comes back into the model.
    slave->setHoldingRegisters(0x0121, {4});
    form->PageQueue << QStringLiteral("01,03,01,00,00,22");
    ASSERT_TRUE(WaitFor([&] { return form->BacklightTime == QLatin1String("4"); }));
    EXPECT_EQ(form->RO1MomentaryOnTime, QStringLiteral("750"));
    EXPECT_EQ(form->DeviceAddress, kAddress);
}

// A page command confirmed while the meter switches to its new address waits, behind what the
// pause holds, and reaches the meter at the new address.
class Falko350CommandPeer : public SeriesPeerFixture<TFormFalko350Form> {};

TEST_F(Falko350CommandPeer, ACommandWaitsOutTheAddressChangePause)
{
    ASSERT_NO_FATAL_FAILURE(StartTcp());
    slave->setHoldingRegisters(0xF000, Words(FalkoIdentity("HF", '2', "2.11")));
    slave->setHoldingRegisters(0xF200, {1, 1, 0, 0, 0, 0, 1, 0, 0, 1});
    std::vector<uint16_t> general(34, 0);
    general[0] = 42;  // the meter's password
    general[1] = kAddress;
    slave->setHoldingRegisters(0x0100, general);

    AddForm(1, &TFormDeviceUI::Create<TFormFalko350>, kAddress);
    form->AddressChangePauseMs = 400;
    {
        // The frame is built again for the identified meter; its first show is taken below.
        const FirstShowTimers::LetRun rebuilt;
        ASSERT_TRUE(connection->StartPolling());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->MeterPassword == QLatin1String("0042"); }, kWaitMs));
    }
    auto* frame = qobject_cast<TFormFalko350*>(form->UIFrame);
    ASSERT_NE(frame, nullptr);
    frame->TimerOnShowTimer();
    frame->TreeViewData->setCurrentItem(TFormDeviceUI::FindNodeByPath(frame->TreeViewData, "Real-Time Metering"));
    auto* clearEnergy = frame->CurrentPage ? frame->CurrentPage->findChild<QPushButton*>("ButtonClearEnergy") : nullptr;
    ASSERT_NE(clearEnergy, nullptr);

    // The password write (block 0100) with its read-back; the meter takes the address 9.
    slave->clearRequests();
    form->PendingAddress = 9;
    form->WriteQueue() << QStringLiteral("01,10,01,00,00,01,02,00,2A") << QStringLiteral("01,03,01,00,00,22");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->HoldingRequests(); }, kWaitMs));
    prompt.answerPassword(QStringLiteral("0042"));
    prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to reset energy?"));
    clearEnergy->click();

    auto log = [&] { return SlaveRequestLog(*slave, kMbap); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return log().contains(QStringLiteral("9:10:0122")); }, kWaitMs))
        << log().join(u' ').toStdString();
    const QStringList sent = log();
    const qsizetype write = sent.indexOf(QStringLiteral("7:10:0100"));
    const qsizetype readBack = sent.indexOf(QStringLiteral("9:03:0100"));
    const qsizetype command = sent.indexOf(QStringLiteral("9:10:0122"));
    ASSERT_GE(write, 0);
    ASSERT_GT(readBack, write);
    EXPECT_GT(command, readBack) << "the command waits behind the held read-back";
    const auto times = slave->requestTimes();
    EXPECT_GE(times[size_t(command)] - times[size_t(write)], std::chrono::milliseconds(350));
    EXPECT_EQ(slave->holdingRegisters(0x0122, 1), std::vector<uint16_t>{10});
    connection->StopPolling();
}

}  // namespace
