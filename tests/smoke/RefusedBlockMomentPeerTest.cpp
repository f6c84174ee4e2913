#include "tests/smoke/CommandPeer.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// A window on a network line to the libmodbus slave, its meter identified and a settings page
// read; then, while stopped, the user edits the address, and the meter there refuses as lacking
// (02) a block the former meter reported and that page reads (a block other values are read by:
// the current input, the I/O module types and words, a data-log header, the option block).
// Connected again and the page shown anew, the refusal is the new meter's answer: Update Device of
// the page, left as it shows, writes to the new meter, never held back as still being read, and
// the meter's words stay as it holds them but inside the blocks written.

namespace {

using namespace command_peer;

struct RefusalRow {
    int type;
    const char* page;
    uint16_t start;
    int count;
    // Registers the page's write sets to a fixed word, whatever the meter holds.
    QList<uint16_t> fixed = {};
};

std::ostream& operator<<(std::ostream& os, const RefusalRow& row)
{
    return os << "type " << row.type << " " << row.page << " 0x" << std::hex << row.start;
}

const RefusalRow kRows[] = {
    {6, "General", 0xF0C0, 6, {0x1026}},  // Dornix-N: the hardware block (current input)
    {10, "I/O Modules *1", 0xF200, 3},   // Dornix VI: the I/O module types
    {10, "I/O Modules *1", 0x109E, 40},  // ... the I/O module words
    {10, "Data Log 1", 0x1100, 2},       // ... a data-log header
    {17, "Data Log 1", 0x1300, 2},       // Selvar 687: a data-log header
    {14, "General", 0xF200, 6},          // Falko 360: the option block (divider output kind)
};

class RefusedBlockMomentPeer : public CommandPeer, public ::testing::WithParamInterface<RefusalRow> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartLine(GetParam().type, false, PeerPace{kIntervalMs, kTimeoutMs}));
    }

    // The requests of function at start the slave received for address.
    qsizetype ReceivedAt(uint8_t address, uint8_t function, uint16_t start) const
    {
        qsizetype n = 0;
        for (const QByteArray& r : slave->requests()) {
            const QByteArray unit = r.mid(6);
            n += unit.size() >= 4 && uint8_t(unit[0]) == address && uint8_t(unit[1]) == function
                 && ((uint8_t(unit[2]) << 8) | uint8_t(unit[3])) == start;
        }
        return n;
    }
    // The writes address received, from the index-th request the slave received on.
    QList<Write> WritesTo(uint8_t address, qsizetype from) const
    {
        QList<Write> writes;
        for (const QByteArray& r : slave->requests().mid(from)) {
            const QByteArray unit = r.mid(6);
            if (unit.size() < 6 || uint8_t(unit[0]) != address || !IsWrite(uint8_t(unit[1])))
                continue;
            const int start = (uint8_t(unit[2]) << 8) | uint8_t(unit[3]);
            const int count = uint8_t(unit[1]) == 0x05 || uint8_t(unit[1]) == 0x06 ? 1 : (uint8_t(unit[4]) << 8) | uint8_t(unit[5]);
            writes.append({uint8_t(unit[1]), start, count});
        }
        return writes;
    }
};

TEST_P(RefusedBlockMomentPeer, UpdateDeviceOfThePageWritesToTheMeterThatRefusedItsBlock)
{
    const RefusalRow row = GetParam();
    const QString page = QLatin1String(row.page);
    GoingOnPrompt boxes;
    const FirstShowTimers::LetRun rebuilt;
    TFormDeviceLogic* form = MeterInUse();
    ASSERT_TRUE(form && Settled(*form)) << "the meter is identified and learnt";
    ASSERT_TRUE(ShowSettingsPage(*form, page));
    ASSERT_GT(ReceivedAt(kMeter, 0x03, row.start), 0) << "the page reads the block";

    // While stopped, the address edited: the meter there lacks the block.
    const uint8_t other = kMeter + 1;
    StopPolling();
    slave->setBlockFault(other, row.start, row.count, ModbusSlave::BlockFault::Exception, 2);
    form->MoveToAddress(other);
    StopFirstShow(form);
    ASSERT_TRUE(connection->StartPolling());
    ASSERT_TRUE(Quiet(*form)) << "identified " << form->Identified() << ", owed " << form->OwedLearningReads().join(u' ').toStdString()
                                << ", identity reads " << form->IdentityReads().join(u' ').toStdString() << ", page queue "
                                << form->PageQueue.join(u' ').toStdString() << ", first pages " << form->FirstPagesPending();
    // The page stays shown: the frame made anew for the new meter shows it again and reads it.
    ASSERT_TRUE(form->UIFrame && form->UIFrame->CurrentView().path.endsWith(page));
    ASSERT_GT(ReceivedAt(other, 0x03, row.start), 0) << "the new meter was asked for the block, and refused it";
    // Once its reads came, the refusal among them, the page holds the new meter's answer.
    ASSERT_TRUE(WaitFor([&] { return !form->GroupsReadFromFormerMeter().contains(page); }));

    const std::vector<uint16_t> before = slave->holdingRegisters(0, 0x10000);
    const qsizetype from = slave->requests().size();
    boxes.texts.clear();
    boxes.enterPassword = [form] { return std::optional<QString>(form->MeterPassword); };
    QPushButton* update = UpdateButton(*form);
    ASSERT_NE(update, nullptr);
    update->click();
    EXPECT_TRUE(WaitFor([&] { return !WritesTo(other, from).isEmpty() && form->PageQueue.isEmpty(); }))
        << "boxes: " << boxes.texts.join(u'|').toStdString();
    for (const QString& text : std::as_const(boxes.texts))
        EXPECT_FALSE(text.contains(QLatin1String("It is being read"))) << text.toStdString();
    EXPECT_FALSE(WritesTo(other, from).isEmpty());
    EXPECT_TRUE(WritesTo(kMeter, from).isEmpty()) << "nothing goes to the former meter";
    // What the page showed untouched goes back as the meter holds it (the block it lacks holds
    // no word of it).
    const std::vector<uint16_t> after = slave->holdingRegisters(0, 0x10000);
    QStringList changed;
    for (size_t reg = 0; reg < after.size(); ++reg)
        if (after[reg] != before[reg] && (reg < row.start || reg >= size_t(row.start + row.count))
            && !row.fixed.contains(uint16_t(reg)))
            changed << QStringLiteral("0x%1: %2 -> %3").arg(reg, 4, 16, QLatin1Char('0')).arg(before[reg]).arg(after[reg]);
    EXPECT_TRUE(changed.isEmpty()) << changed.mid(0, 20).join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, RefusedBlockMomentPeer, ::testing::ValuesIn(kRows));

}  // namespace
