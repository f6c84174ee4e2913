#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/kit/SeriesPeerFixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

constexpr uint8_t kAddress = 9;
constexpr int kMbap = 6;
constexpr int kRecords = 30;

// Record r of data log 1: its number, the time stamp 2024-03-05 10:r:00, Watt A (Incoming)
// r + 0.5 kW and DI1's count 100 r, then the record's last register.
QList<uint16_t> Record(int r)
{
    return Int32Words(r) + QList<uint16_t>{0x1803, 0x050A, uint16_t(r << 8)} + SingleWords(r + 0.5f)
           + Int32Words(100 * r) + QList<uint16_t>{0};
}

// The meter's side of the record window: the request written at 0x3B00 (log, records wanted,
// first record) picks the records the next read of 124 registers returns.
std::optional<QByteArray> WindowReply(const ModbusSlave& slave, const QByteArray& request, const QByteArray& reply)
{
    const QByteArray pdu = request.mid(kMbap);
    if (uint8_t(pdu[1]) != 0x03 || pdu.mid(2, 2) != QByteArray::fromHex("3B00") || reply.size() < kMbap + 3 + 248)
        return std::nullopt;
    const std::vector<uint16_t> asked = slave.holdingRegisters(0x3B00, 4);
    const int log = asked[0] >> 8;
    const int first = int((quint32(asked[2]) << 16) | asked[3]);
    const int wanted = asked[1] >> 8;
    const int count = std::min(wanted, kRecords - first);
    QList<uint16_t> words = {uint16_t(log << 8), uint16_t(count << 8)};
    words += Int32Words(first);
    for (int r = first; r < first + count; ++r)
        words += Record(r);
    words.resize(124);
    QByteArray data;
    for (uint16_t w : words)
        data += char(w >> 8), data += char(w & 0xFF);
    return reply.left(kMbap + 3) + data;
}

// The data-log page's side of the reading as the view does it: every window reply sets the
// shared counts and, when it is the window asked for, queues the log's status read; the status
// reply continues the reading or ends it. The records shown are collected as texts.
class DataLogView {
public:
    explicit DataLogView(TFormSelvar680Form& form)
        : m_form(form)
    {
    }

    void Registers(uint16_t start, const QList<uint16_t>& words)
    {
        if (start == 0x3B00 && words.size() == 124)
            Window(words);
        else if (start == 0x3C00 && words.size() == 12)
            Status(words);
    }

    QStringList rows;

private:
    void Window(const QList<uint16_t>& words)
    {
        const int k = words[0] >> 8;
        const int records = words[1] >> 8;
        const qint32 first = qint32((quint32(words[2]) << 16) | words[3]);
        for (int log = 0; log < 3; ++log) {
            m_form.DataLogReaders[log].WindowStatus = words[1] & 0xFF;
            m_form.RecordsPerWindow[log] = records;
            m_form.NextFirstRecord[log] = first;
        }
        if (records > 0 && m_form.NextFirstRecord[k] == m_form.DataLogReaders[k].RequestedFirstRecord) {
            m_form.PageQueue << QStringLiteral("01,03,3C,00,00,0C");
            m_form.DataLogReaders[k].WindowDone = true;
        }
        m_form.WindowRecords = records;
        m_form.WindowFirstRecord = first;
        int at = 4;
        for (int r = 0; r < records; ++r) {
            QStringList cells = {QString::number(qint32((quint32(words[at]) << 16) | words[at + 1])),
                                 TFormSelvar680Form::FormatRegisterTimestamp(words[at + 2], words[at + 3],
                                                                             words[at + 4])};
            at += 5;
            for (const QString& entry : m_form.DataLogRegisterLists[k]) {
                const uint16_t address = uint16_t(entry.left(4).toUInt(nullptr, 16));
                QString text;
                m_form.FormatDataLogValue(address, words.mid(at), text);
                cells << text;
                at += m_form.DataLogRegisterSize(address);
            }
            ++at;
            rows << cells.join(u'|');
        }
    }

    void Status(const QList<uint16_t>&)
    {
        TDataLogReader& reader = m_form.DataLogReaders[0];
        if (!reader.WindowDone)
            return;
        reader.WindowDone = false;
        if (m_form.NextFirstRecord[0] + m_form.RecordsPerWindow[0] > m_form.ReadLastRecord)
            reader.Reading = false;
        else
            m_form.ContinueDataLog1Reading(reader.WindowIndex);
    }

    TFormSelvar680Form& m_form;
};

// A Selvar 687 whose data log 1 holds 30 records of Watt A (Incoming) and DI1's count,
// served by the libmodbus slave over TCP.
class Selvar680DataLogPeer : public SeriesPeerFixture<TFormSelvar680Form> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartTcp({10, 300}));
        slave->setHoldingRegisters(0xF000, Words(SvIdentityBlock("HC", '2', "2.60")));
        // The meter shows powers with three decimals (register 0x0834).
        slave->setHoldingRegisters(0x0834, {3});
        // DI1 counts pulses (register 0x080F, bit 0).
        slave->setHoldingRegisters(0x080F, {1});
        slave->setHoldingRegisters(0x1300, {0x0405, 15});
        slave->setHoldingRegisters(0x1302, {0x2024, 0x2025, 0x3A00, 0x3A01});
        slave->setHoldingRegisters(0x3C00, {0, 1000, 0, kRecords, 20, 0, 0, 0, 0, 0, 0, 0});
        const ModbusSlave* served = slave.get();
        slave->setReplyFilter([served](const QByteArray& request, const QByteArray& reply) {
            return WindowReply(*served, request, reply);
        });
        AddForm(1, SvRecordingFrameClass(), kAddress);
    }

    SvRecordingFrame* Frame() const { return static_cast<SvRecordingFrame*>(form->UIFrame); }

    // The window requests the slave received: "first x records".
    QStringList WindowRequests() const
    {
        QStringList windows;
        for (const QByteArray& r : slave->requests()) {
            const QByteArray pdu = r.mid(kMbap);
            if (uint8_t(pdu[1]) == 0x10 && pdu.mid(2, 2) == QByteArray::fromHex("3B00"))
                windows << QStringLiteral("%1x%2")
                               .arg((uint8_t(pdu[11]) << 24) | (uint8_t(pdu[12]) << 16) | (uint8_t(pdu[13]) << 8)
                                    | uint8_t(pdu[14]))
                               .arg(uint8_t(pdu[9]));
        }
        return windows;
    }
};

TEST_F(Selvar680DataLogPeer, RecordsAreReadWindowByWindow)
{
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->FirmwareVersion == QStringLiteral("2.60"); }, 5000));
    ASSERT_NE(Frame(), nullptr);

    // The data-log page reads the log's header and register list.
    Frame()->PageIndex = TFormSelvar680Form::PageDataLog1Settings;
    ASSERT_TRUE(form->PageActivated());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DataLogRegisterLists[0].size() == 2; }, 5000));
    EXPECT_EQ(form->DataLogRegisterLists[0],
              (QStringList{"2024: R1> Watt A (Incoming)", "3A00: DI> DI1 Counter"}));

    // Read records 3 to 28: windows of 12 records of 20 bytes.
    DataLogView view(*form);
    Frame()->onRegisters = [&view](uint16_t start, const QList<uint16_t>& words) { view.Registers(start, words); };
    Frame()->PageIndex = TFormSelvar680Form::PageGeneralSettings;  // no cyclic reads in between
    TDataLogReader& reader = form->DataLogReaders[0];
    reader.Reading = true;
    reader.Stopped = false;
    reader.WindowIndex = 0;
    form->Meter.DataLogStatus[0].RecordSize = 20;
    form->ReadFirstRecord = 3;
    form->ReadLastRecord = 28;
    form->WindowFirstRecord = 3;
    form->RequestDataLogWindow(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reader.Reading; }, 8000)) << view.rows.size();

    EXPECT_EQ(WindowRequests(), (QStringList{"3x12", "15x12", "27x2"}));
    ASSERT_EQ(view.rows.size(), 26);
    EXPECT_EQ(view.rows.first(), QStringLiteral("3|2024-03-05 10:03:00|3.500 kW|300"));
    EXPECT_EQ(view.rows.last(), QStringLiteral("28|2024-03-05 10:28:00|28.500 kW|2800"));
    EXPECT_EQ(reader.WindowIndex, 2);
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(Selvar680DataLogPeer, StopEndsTheReadingAfterTheWindowOnItsWay)
{
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->FirmwareVersion == QStringLiteral("2.60"); }, 5000));
    ASSERT_NE(Frame(), nullptr);
    DataLogView view(*form);
    Frame()->PageIndex = TFormSelvar680Form::PageGeneralSettings;
    TDataLogReader& reader = form->DataLogReaders[0];
    // Stop pressed while the first window is on its way.
    Frame()->onRegisters = [&](uint16_t start, const QList<uint16_t>& words) {
        view.Registers(start, words);
        if (start == 0x3B00)
            reader.Stopped = true;
    };
    reader.Reading = true;
    reader.Stopped = false;
    form->Meter.DataLogStatus[0].RecordSize = 20;
    form->ReadLastRecord = 28;
    form->WindowFirstRecord = 0;
    form->RequestDataLogWindow(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame()->blocks.contains(0x3C00) && form->PageQueue.isEmpty(); }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(WindowRequests(), QStringList{"0x12"});
    EXPECT_EQ(view.rows.size(), 12);
}

} // namespace
