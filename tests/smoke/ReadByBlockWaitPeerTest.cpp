#include "tests/smoke/CommandPeer.h"

#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/falko350/frmFalko350Form.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

// A window on a network line to the libmodbus slave whose meter answers one block other values are
// read by (the frequency option, the current input, the option block, a data-log header) only as
// busy (06): the block is not known. The user's entries (typed, or an exported file imported) go
// by Send All. On the wire: the groups that do not depend on the block go as they go once it is
// known, in their order; the group whose words it decides writes nothing, is said as waiting for
// it, and its read goes. Once the meter answers the block, Send All writes that group's words as
// the meter means them.

namespace {

using namespace command_peer;

struct WaitRow {
    const char* name;
    int type;
    uint16_t start;               // the block not known
    std::vector<uint16_t> words;  // what the meter holds there, answered once it answers
    // Further words the meter holds.
    std::vector<std::pair<uint16_t, std::vector<uint16_t>>> holds;
    // The user's entries, in the window's settings model.
    std::function<void(TFormDeviceLogic&)> enter;
    const char* waitsFor;  // what the box says the group waits for; none: no group waits
    // The registers [first, end) the group the block decides writes.
    QList<std::pair<int, int>> dependent;
    // Registers that group writes and their words once the block came: a typed entry as the meter
    // means it, an untouched one as the meter holds it.
    std::vector<std::pair<uint16_t, uint16_t>> known;
    // Registers a group that does not wait writes, with the words of the entries, in the first Send All.
    std::vector<std::pair<uint16_t, std::vector<uint16_t>>> writtenFirst;
    // The settings page that reads the block again once the meter answers it, as the user opens it
    // (none: the window reads it again by itself, or the waiting group's read does).
    const char* page = nullptr;

    bool Decides(const Write& write) const
    {
        return std::any_of(dependent.begin(), dependent.end(), [&](const std::pair<int, int>& range) {
            return write.start < range.second && write.start + write.count > range.first;
        });
    }
};

std::ostream& operator<<(std::ostream& os, const WaitRow& row) { return os << row.name; }

const WaitRow kRows[] = {
    {"Dornix VI frequency option", 10, TFormDornixVIForm::FrequencyOptionBlock, {3},
     {{TFormDornixVIForm::CurrentInputBlock, {5, 0}}},
     [](TFormDeviceLogic& form) {
         DornixVISettings& s = static_cast<TFormDornixVIForm&>(form).Settings;
         s.SetChoice(QStringLiteral("AlarmRule1Items"), 0);  // Frequency
         s.SetText(QStringLiteral("AlarmRule1TargetValue"), QStringLiteral("49.5"));
     },
     "frequency option", {{0x1046, 0x1046 + 88}}, {{0x1050, 495}}, {}},
    {"Dornix VI current input", 10, TFormDornixVIForm::CurrentInputBlock, {5, 0},
     {{TFormDornixVIForm::FrequencyOptionBlock, {3}}, {0x1008, {100, 5}}},
     [](TFormDeviceLogic& form) {
         DornixVISettings& s = static_cast<TFormDornixVIForm&>(form).Settings;
         s.SetChoice(QStringLiteral("AlarmRule1Items"), 9);  // I A
         s.SetText(QStringLiteral("AlarmRule1TargetValue"), QStringLiteral("5"));
     },
     "PT and CT ratios", {{0x1046, 0x1046 + 88}, {0x109E, 0x10D0 + 36}}, {{0x1050, 250}}, {}},
    // An analog output of the first I/O modules whose parameter the meter holds as Frequency (code 0
    // at 0x10C2), its first input point typed: the first modules' group waits, the second's goes;
    // once the option came, the points nobody typed go back as the meter holds them.
    {"Dornix VI analog output on Frequency", 10, TFormDornixVIForm::FrequencyOptionBlock, {3},
     {{TFormDornixVIForm::CurrentInputBlock, {5, 0}}, {0x10C2, {0}}, {0x10D0, {1, 100, 200, 300, 400}}},
     [](TFormDeviceLogic& form) {
         static_cast<TFormDornixVIForm&>(form).Settings.SetText(QStringLiteral("M21_AO1InputPoint1"), QStringLiteral("49.5"));
     },
     "frequency option", {{0x109E, 0x10B0}, {0x10C2, 0x10C4}, {0x10D0, 0x10E2}},
     {{0x10D1, 495}, {0x10D2, 200}, {0x10D3, 300}, {0x10D4, 400}}, {}},
    {"Falko 360 option block", 14, Falko350Blocks::Options, {0, 0, 0, 0, 0, 2}, {},
     [](TFormDeviceLogic& form) { static_cast<TFormFalko350Form&>(form).Umax = QStringLiteral("80"); },
     "divider output kind", {{0x0100, 0x0119}}, {{0x0104, 80}}, {}},
    {"Selvar 687 data-log header", 17, 0x1300, {0x0405, 15}, {},
     [](TFormDeviceLogic& form) {
         TDataLogSettings& s = static_cast<TFormSelvar680Form&>(form).DataLogSettings[0];
         s.RegisterListText = QStringLiteral("2002: R1> Volts AN (Incoming);");
         s.Registers = QStringLiteral("2");
         s.Sectors = QStringLiteral("5");
         s.Interval = QStringLiteral("15");
     },
     nullptr, {}, {}, {{0x1300, {0x0205, 15}}, {0x1302, {0x2002, 0x2003}}}},
    // Every field of data log 1's header typed, and its list: the log goes as typed, its schedule
    // block as the meter holds it.
    {"Dornix VI data-log header", 10, 0x1100, {0x0405, 15}, {{0x1102, {0x4002, 0x4003, 0x4004, 0x4005}}},
     [](TFormDeviceLogic& form) {
         DornixVISettings& s = static_cast<TFormDornixVIForm&>(form).Settings;
         s.SetText(QStringLiteral("Log1_DataLogSet"), QStringLiteral("4000: Frequency;"));
         s.SetText(QStringLiteral("Log1_Registers"), QStringLiteral("2"));
         s.SetText(QStringLiteral("Log1_Sectors"), QStringLiteral("5"));
         s.SetText(QStringLiteral("Log1_Interval"), QStringLiteral("15"));
     },
     nullptr, {}, {}, {{0x1100, {0x0205, 15}}, {0x1102, {0x4000, 0x4001, 0, 0}}}, "Data Log 1"},
    // Only data log 1's register list typed (the page counts its registers), its sectors and
    // interval left as shown, blank while the header is not known: the log waits for the header;
    // once it came, the header goes with the meter's sectors and interval and the typed count.
    {"Dornix VI data-log list alone", 10, 0x1100, {0x0405, 15}, {{0x1102, {0x4002, 0x4003, 0x4004, 0x4005}}},
     [](TFormDeviceLogic& form) {
         DornixVISettings& s = static_cast<TFormDornixVIForm&>(form).Settings;
         s.SetText(QStringLiteral("Log1_DataLogSet"), QStringLiteral("4000: Frequency;"));
         s.SetText(QStringLiteral("Log1_Registers"), QStringLiteral("2"));
     },
     "data log 1 header", {{0x1100, 0x1102 + 117}, {0x11B2, 0x11B2 + 7}},
     {{0x1100, 0x0205}, {0x1101, 15}, {0x1102, 0x4000}, {0x1103, 0x4001}, {0x1104, 0}}, {}, "Data Log 1"},
    {"Selvar 687 data-log list alone", 17, 0x1300, {0x0405, 15}, {{0x1302, {0x2004, 0x2005, 0x2006, 0x2007}}},
     [](TFormDeviceLogic& form) {
         TDataLogSettings& s = static_cast<TFormSelvar680Form&>(form).DataLogSettings[0];
         s.RegisterListText = QStringLiteral("2002: R1> Volts AN (Incoming);");
         s.Registers = QStringLiteral("2");
     },
     "data log 1 header", {{0x1300, 0x1302 + 117}, {0x13B2, 0x13B2 + 7}},
     {{0x1300, 0x0205}, {0x1301, 15}, {0x1302, 0x2002}, {0x1303, 0x2003}, {0x1304, 0}}, {}, "Data Log 1"},
};

struct WaitCase {
    WaitRow row;
    bool fromFile;  // the entries exported, then imported, before Send All
};

std::ostream& operator<<(std::ostream& os, const WaitCase& c)
{
    return os << c.row.name << (c.fromFile ? ", Send All of an exported file" : ", Send All of typed entries");
}

class ReadByBlockWaitPeer : public CommandPeer, public ::testing::WithParamInterface<WaitCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartLine(GetParam().row.type, false, PeerPace{kIntervalMs, kTimeoutMs}));
    }

    // Send All; the writes the meter received for it, once all it queued went.
    QList<Write> SendAll(TFormDeviceLogic& form)
    {
        const qsizetype from = Writes().size();
        form.SendAllSettings();
        EXPECT_TRUE(Quiet(form));
        // A write the line took before the queues emptied is answered meanwhile: the writes stop coming.
        for (qsizetype seen = -1; seen != Writes().size();) {
            seen = Writes().size();
            QTest::qWait(10 * kIntervalMs);
        }
        return Writes().mid(from);
    }
};

TEST_P(ReadByBlockWaitPeer, TheGroupsNotReadByTheBlockGoAndTheOneItDecidesWaitsForIt)
{
    const WaitRow& row = GetParam().row;
    GoingOnPrompt boxes;
    const FirstShowTimers::LetRun rebuilt;
    TFormDeviceLogic* form = MeterInUse([&] {
        for (const auto& [start, words] : row.holds)
            slave->setHoldingRegisters(start, words);
        slave->setHoldingRegisters(row.start, row.words);
        slave->setBlockFault(kMeter, row.start, int(row.words.size()), ModbusSlave::BlockFault::Exception, 6);
    });
    ASSERT_TRUE(form && Quiet(*form));
    boxes.enterPassword = [form] { return std::optional<QString>(form->MeterPassword); };
    ASSERT_TRUE(ShowEveryPage(*form));
    ASSERT_FALSE(form->ReportedWords(row.start, int(row.words.size()))) << "the block is not known";

    row.enter(*form);
    QTemporaryDir dir;
    if (GetParam().fromFile) {
        const QString file = dir.filePath(QStringLiteral("settings.pmt"));
        form->ExportSettings(file, false);
        ASSERT_TRUE(form->ImportSettings(file));
    }
    const qsizetype blockReads = [&] {
        qsizetype n = 0;
        for (const Received& r : Log())
            n += r.text.startsWith(TextOf(3, row.start, int(row.words.size())));
        return n;
    }();
    boxes.texts.clear();
    const QList<Write> first = SendAll(*form);
    const QStringList toldFirst = boxes.texts;
    if (row.waitsFor) {
        const QString told = TFormDeviceLogic::NotReportedText(QLatin1String(row.waitsFor), true);
        EXPECT_TRUE(toldFirst.contains(told)) << toldFirst.join(u'|').toStdString();
        qsizetype reads = 0;
        for (const Received& r : Log())
            reads += r.text.startsWith(TextOf(3, row.start, int(row.words.size())));
        EXPECT_GT(reads, blockReads) << "the block is read for the group";
    }
    for (const auto& [start, words] : row.writtenFirst)
        EXPECT_EQ(slave->holdingRegisters(start, int(words.size())), words) << "0x" << std::hex << start;
    for (const Write& write : first)
        EXPECT_FALSE(row.Decides(write)) << "0x" << std::hex << write.start << " went before the block came";

    // The meter answers the block: Send All again writes every group, the one the block decides
    // as the meter means it; the others as before.
    slave->clearBlockFaults();
    if (row.page)
        ASSERT_TRUE(ShowSettingsPage(*form, QLatin1String(row.page)));
    ASSERT_TRUE(WaitFor([&] { return form->ReportedWords(row.start, int(row.words.size())).has_value(); }));
    ASSERT_TRUE(Quiet(*form));
    if (GetParam().fromFile) {
        ASSERT_TRUE(form->ImportSettings(dir.filePath(QStringLiteral("settings.pmt"))));
    } else {
        row.enter(*form);
    }
    boxes.texts.clear();
    const QList<Write> second = SendAll(*form);
    QList<Write> independent;
    for (const Write& write : second)
        if (!row.Decides(write))
            independent << write;
    EXPECT_EQ(first.size(), independent.size());
    for (qsizetype i = 0; i < std::min(first.size(), independent.size()); ++i)
        EXPECT_TRUE(first[i] == independent[i]) << "write " << i << ": 0x" << std::hex << first[i].start << " where 0x"
                                                << independent[i].start << " goes once the block is known";
    for (const auto& [reg, word] : row.known)
        EXPECT_EQ(slave->holdingRegisters(reg, 1), std::vector<uint16_t>{word})
            << "0x" << std::hex << reg << ": " << boxes.texts.join(u'|').toStdString();
}

std::vector<WaitCase> Cases()
{
    std::vector<WaitCase> cases;
    for (const WaitRow& row : kRows)
        for (const bool fromFile : {false, true})
            cases.push_back({row, fromFile});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Blocks, ReadByBlockWaitPeer, ::testing::ValuesIn(Cases()));

}  // namespace
