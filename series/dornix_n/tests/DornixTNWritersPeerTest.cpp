#include "DornixTNModelFill.h"
#include "DornixTNTestSupport.h"

#include "series/dornix_n/DornixTNTOU.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/kit/SeriesPeerFixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kWaitMs = 10000;
constexpr uint8_t kAddress = 7;

// A Dornix-TN of firmware "3.01" served by the libmodbus slave over TCP. The slave stores the
// holiday-code table written with the private function 6A as the meter does and acknowledges it
// like a function-10 write.
class DornixTNWritersPeer : public SeriesPeerFixture<TFormDornixTNForm, TNShell> {
protected:
    DornixTNWritersPeer() : SeriesPeerFixture(kWaitMs) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartTcp({10, 500}));
        slave->setHoldingRegisters(0xF000, Words(TNIdentityBlock("FE", '1', "3.01")));
        ModbusSlave* meter = slave.get();
        slave->setReplyFilter([meter](const QByteArray& request, const QByteArray&) -> std::optional<QByteArray> {
            const QByteArray pdu = request.mid(7);
            if (request.size() < 13 || uint8_t(request[7]) != 0x6A)
                return std::nullopt;
            const int start = (uint8_t(pdu[1]) << 8) | uint8_t(pdu[2]);
            const int count = (uint8_t(pdu[3]) << 8) | uint8_t(pdu[4]);
            std::vector<uint16_t> words;
            for (int i = 0; i < count; ++i)
                words.push_back(uint16_t((uint8_t(pdu[6 + 2 * i]) << 8) | uint8_t(pdu[7 + 2 * i])));
            meter->setHoldingRegisters(start, words);
            QByteArray ack = request.left(12);
            ack[4] = 0, ack[5] = 6;
            return ack;
        });
        AddForm(2, TNRecordingFrameClass(), kAddress, QStringLiteral("Feeder"));
        form->AddressChangePauseMs = 0;
    }

    // The request of function function at start, as received (after the MBAP header).
    QByteArray Received(uint8_t function, uint16_t start) const
    {
        for (const QByteArray& r : slave->requests()) {
            const QByteArray pdu = r.mid(7);
            if (pdu.size() >= 3 && uint8_t(pdu[0]) == function && ((uint8_t(pdu[1]) << 8) | uint8_t(pdu[2])) == start)
                return r.mid(6);
        }
        return {};
    }
    // How many requests of function function at start the meter received.
    qsizetype ReceivedCount(uint8_t function, uint16_t start) const
    {
        qsizetype n = 0;
        for (const QByteArray& r : slave->requests()) {
            const QByteArray pdu = r.mid(7);
            n += pdu.size() >= 3 && uint8_t(pdu[0]) == function && ((uint8_t(pdu[1]) << 8) | uint8_t(pdu[2])) == start;
        }
        return n;
    }
};

TEST_F(DornixTNWritersPeer, TheMeterHoldsWhatTheWritersSentAndTheReadBacksBringItBack)
{
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(WaitFor([&] { return form->FirmwareVersion == QLatin1String("3.01"); }));
    // The settings reads that follow the identity have filled the model from the blank meter.
    ASSERT_TRUE(WaitFor([&] { return !form->MeterPassword.isEmpty(); }));

    FillTNModel(form->Settings, QString::number(kAddress));
    const TDornixTNSettings sent = form->Settings;
    form->SendGeneralSettings();
    form->SendTOUSettings();
    form->SendTOUHolidaySettings();
    ASSERT_TRUE(WaitFor([&] { return !Received(0x03, 0xF664).isEmpty() && form->PageQueue.isEmpty(); }));
    ASSERT_TRUE(WaitFor([&] { return form->Settings.Text("Year9Hiliday30") == sent.Text("Year9Hiliday30"); }));

    // The general blocks and the time-of-use registers as the meter keeps them.
    // Over the network the password written is the meter's own (0000 on the blank meter).
    EXPECT_EQ(slave->holdingRegisters(0x1000, 8), (std::vector<uint16_t>{0, 7, uint16_t(sent.Text("Baudrate").toInt()), 0, 0,
                                                                          0, 0x0001, 0x86A5}));
    EXPECT_EQ(slave->holdingRegisters(0x102C, 1), std::vector<uint16_t>{0xFE0C});
    EXPECT_EQ(slave->holdingRegisters(0x1083, 1), std::vector<uint16_t>{500});
    EXPECT_EQ(slave->holdingRegisters(0x112A, 4), (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(slave->holdingRegisters(0x1102, 1), std::vector<uint16_t>{3});  // March
    EXPECT_EQ(slave->holdingRegisters(0x112F, 3), (std::vector<uint16_t>{0, 2024, 2033}));

    // The private-function write: byte count 200, four bytes a definition.
    const QByteArray codes = Received(0x6A, 0xF600);
    ASSERT_EQ(codes.size(), 7 + 200);
    EXPECT_EQ(uint8_t(codes[6]), 0xC8);
    const QString first = sent.Text("ActualDate1");
    EXPECT_EQ(codes.mid(7, 4), QByteArray::fromHex(QStringLiteral("%1%2%3%4")
                                                        .arg(first.mid(0, 2).toInt(), 2, 16, QChar('0'))
                                                        .arg(first.mid(3, 2).toInt(), 2, 16, QChar('0'))
                                                        .arg(first.mid(8, 2).toInt(), 2, 16, QChar('0'))
                                                        .arg(1, 2, 16, QChar('0'))
                                                        .toLatin1()));

    // Every field of the two plans came back from the meter as it was sent.
    for (const auto* blocks : {&DornixTNTOUScheduleBlocks(), &DornixTNHolidayBlocks()})
        for (const DornixTNSettingsBlock& block : *blocks)
            EXPECT_EQ(block.data(form->Settings), block.data(sent)) << block.name.toStdString();
    EXPECT_EQ(form->Settings.Text("PT1"), "10000.5");
    EXPECT_EQ(form->Settings.Text("WiringCheckPF"), "-0.500");
    EXPECT_DOUBLE_EQ(form->PTRatio, 100.005);
}

// A milli-input meter (200 mA, CT1 100, the CT2 register 200) with DO1 an alarm on I A at 2500,
// whose hardware block answers busy: its current-input code is not known. Send All of "5" A typed
// for DO1 puts every group but the Digital I/O one on the wire and the meter keeps its limit (no
// conversion by the code-0 default, CT1 / CT2: word 10000); the hardware block is read for it. Once
// the meter reported its code, Send All writes the limit as the meter means it: word 50.
TEST_F(DornixTNWritersPeer, ADOLimitOnACurrentGoesOnlyOnceTheMeterReportedItsCurrentInput)
{
    using Answer = UserPrompt::Answer;
    std::vector<uint16_t> general(45, 0);
    general[1] = general[0x27] = kAddress;
    general[7] = 40000, general[8] = 1000;  // PT 4000.0 / 100.0 V
    general[9] = general[11] = 100;         // CT1, CT41
    general[10] = general[12] = 200;        // the CT2 and CT42 registers: 200 mA
    slave->setHoldingRegisters(0x1000, general);
    std::vector<uint16_t> io(17, 0);
    io[0x0A] = 10, io[0x0C] = 2500;  // DO1: an alarm on I A at 2500
    slave->setHoldingRegisters(0x1900, io);
    slave->setHoldingRegisters(0xF0C0, {0x1111, 0x2222, 0, 0, 0, 200});
    slave->setBlockFault(kAddress, 0xF0C0, 6, ModbusSlave::BlockFault::Exception, 6);
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(WaitFor([&] { return form->ReportedWords(0x1000, 45) && form->ReportedWords(0x1900, 17); }));
    ASSERT_FALSE(form->ReportedInputCode());

    FillTNModel(form->Settings, QString::number(kAddress));
    TDornixTNSettings& s = form->Settings;
    for (const auto& [key, text] : {std::pair{"Address2", "7"}, {"PT1", "4000.0"}, {"PT2", "100.0"}, {"CT1", "100"},
                                    {"CT2", "200"}, {"CT41", "100"}, {"CT42", "200"}})
        s.SetText(QLatin1String(key), QLatin1String(text));
    const QString restart = QStringLiteral("Are you sure you want to restart ZRQ-Net module?");
    const QString told = TFormDeviceLogic::NotReportedText(QStringLiteral("current input"), true);
    // Send All with its questions answered; waits until the meter received the last request queued.
    const auto sendAll = [&](bool waits) {
        // Typed now: a read of the Digital I/O block meanwhile would have shown the meter's limit.
        s.SetInteger("DO1AlarmItems", 10);
        s.SetText("DO1AlarmSetpoint", "5");
        if (waits)
            prompt.answer(Answer::Ok, told);
        prompt.answer(Answer::No, restart).answer(Answer::No, restart);
        form->SendAllSettings();
        EXPECT_EQ(prompt.pendingAnswers(), 0) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
        const QStringList queued = form->PageQueue;
        const QStringList last = queued.value(queued.size() - 1).split(u',');
        const auto lastReceived = [&] {
            return ReceivedCount(uint8_t(last.value(1).toUInt(nullptr, 16)),
                                 uint16_t((last.value(2) + last.value(3)).toUInt(nullptr, 16)));
        };
        const qsizetype before = lastReceived();
        EXPECT_TRUE(WaitFor([&] { return form->PageQueue.isEmpty() && lastReceived() > before; }));
        return queued;
    };

    const QStringList first = sendAll(true);
    EXPECT_FALSE(Received(0x10, 0x1000).isEmpty()) << "the general group went";
    EXPECT_FALSE(Received(0x10, 0x1120).isEmpty()) << "the time-of-use group went";
    EXPECT_TRUE(Received(0x10, 0x1909).isEmpty()) << "nothing of the Digital I/O group";
    EXPECT_TRUE(Received(0x10, 0x1903).isEmpty());
    EXPECT_TRUE(Received(0x10, 0x1900).isEmpty());
    EXPECT_EQ(slave->holdingRegisters(0x190C, 1), std::vector<uint16_t>{2500});
    EXPECT_TRUE(first.contains(TFormDeviceLogic::ReadRequest(0xF0C0, 6))) << "the current input is read";

    // The meter answers its hardware block now: the page's Update reads it, Send All then writes.
    slave->clearBlockFaults();
    if (!form->ReportedInputCode()) {
        prompt.answer(Answer::Ok, told);
        form->SendIOSettings();
    }
    ASSERT_TRUE(WaitFor([&] { return form->ReportedInputCode() == 200; }));
    form->PageQueue.clear();
    sendAll(false);
    ASSERT_TRUE(WaitFor([&] { return slave->holdingRegisters(0x190C, 1) == std::vector<uint16_t>{50}; }))
        << slave->holdingRegisters(0x190C, 1)[0];
}

}  // namespace
