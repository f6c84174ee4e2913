#include "tests/smoke/CommandPeer.h"

#include "device/ParameterPickPage.h"
#include "device/SeriesRegistration.h"
#include "device/SettingsControls.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/falko350/frmFalko350Form.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

// Rows on the wire, a window on a network line to the libmodbus slave, for what a block other values
// are read by makes of them: a data-log layout written while its read-back is lost; U-max typed under
// one divider output kind and a meter of another behind the window; a meter refusing as lacking the
// option block or a data-log header; a data-log header answered only as busy while its page is shown.

namespace {

using namespace command_peer;

constexpr uint16_t kUmax = 0x0104;
constexpr uint16_t kOptions = 0xF200;
constexpr uint16_t kLog1Header = 0x1300;
constexpr uint16_t kLog1List = 0x1302;
constexpr int kListWords = 117;
// A Dornix VI's data log 1: header, register map, schedule block.
constexpr uint16_t kViLog1Header = 0x1100;
constexpr uint16_t kViLog1List = 0x1102;
constexpr uint16_t kViLog1Mode = 0x11B2;
// A Dornix VI's I/O module block (the analog outputs' type and parameters among it) and its first
// modules' analog output curves: slope, four input points, four output points each.
constexpr uint16_t kViModules = 0x109E;
constexpr int kViModuleWords = 40;
constexpr uint16_t kViAOType = 0x10A9;
constexpr uint16_t kViAOObjects = 0x10C2;
constexpr uint16_t kViCurves = 0x10D0;
constexpr uint16_t kViM21PulseConst = 0x10A4;  // module M21's pulse constant, in the module block

class ReadByBlockRowsPeer : public CommandPeer {
protected:
    // The meter in use (MeterInUse) and its window, the device password entered as the meter holds it.
    TFormDeviceLogic* Meter(const std::function<void()>& holds = {},
                            const std::function<void(TFormDeviceLogic&)>& opens = {})
    {
        TFormDeviceLogic* form = MeterInUse(holds, opens);
        boxes.enterPassword = [form] { return form ? std::optional<QString>(form->MeterPassword) : std::nullopt; };
        return form;
    }

    // The settings page shown's child of name.
    template <class T>
    static T* Child(TFormDeviceLogic& form, const char* name)
    {
        return form.UIFrame && form.UIFrame->CurrentPage ? form.UIFrame->CurrentPage->findChild<T*>(QLatin1String(name))
                                                         : nullptr;
    }

    // The settings file imported and Send All of it, done; from: the writes before it.
    void ImportAndSendAll(TFormDeviceLogic& form, const QString& file, qsizetype& from)
    {
        ASSERT_TRUE(form.ImportSettings(file));
        from = Writes().size();
        boxes.texts.clear();
        form.SendAllSettings();
        const qsizetype before = from;
        ASSERT_TRUE(WaitFor([&] { return Writes().size() > before && form.PageQueue.isEmpty() && form.WriteQueue().isEmpty(); }));
        ASSERT_TRUE(Quiet(form));
    }

    // Update Device of the page shown, as it shows; waits until what it queued went.
    void Update(TFormDeviceLogic& form)
    {
        QPushButton* update = UpdateButton(form);
        ASSERT_NE(update, nullptr);
        const qsizetype from = Writes().size();
        update->click();
        ASSERT_TRUE(WaitFor([&] { return Writes().size() > from && form.PageQueue.isEmpty(); }))
            << boxes.texts.join(u'|').toStdString();
        Quiet(form);
    }

    GoingOnPrompt boxes;
    const FirstShowTimers::LetRun rebuilt;

    // Whether every block of starts was written since the write numbered from.
    bool WrittenSince(qsizetype from, const QList<int>& starts) const
    {
        QList<int> written;
        for (const Write& write : Writes().mid(from))
            written << write.start;
        return std::all_of(starts.cbegin(), starts.cend(), [&](int start) { return written.contains(start); });
    }

    // The text of a settings file.
    static QString FileText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    // A line "key=value" of the file's text.
    static bool Files(const QString& text, const QString& line)
    {
        return text.split(QRegularExpression(QStringLiteral("[\r\n]+"))).contains(line);
    }
};

// A Selvar 687 whose data log 1 holds four registers (Volts AN, Volts BN): the user picks another
// list on the page and sends it; the meter takes the write but its list's read-back is lost. The
// meter no longer holds the former list, nor does the page show it: an untouched Update Device then
// writes the user's layout again, never the former meter's list cut by the new count.
TEST_F(ReadByBlockRowsPeer, ALayoutWrittenWhoseListReadBackWasLostGoesBackAsTheUserMadeIt)
{
    ASSERT_NO_FATAL_FAILURE(StartLine(17, false, PeerPace{kIntervalMs, kTimeoutMs}));
    std::vector<uint16_t> list(kListWords, 0);
    for (int i = 0; i < 4; ++i)
        list[size_t(i)] = uint16_t(0x2002 + i);
    TFormDeviceLogic* form = Meter([&] {
        slave->setHoldingRegisters(kLog1Header, {0x0405, 15});
        slave->setHoldingRegisters(kLog1List, list);
    });
    ASSERT_TRUE(form && Quiet(*form));
    ASSERT_TRUE(ShowSettingsPage(*form, QStringLiteral("Data Log 1")));
    auto* pick = dynamic_cast<TParameterPickPage*>(form->UIFrame->CurrentPage.data());
    ASSERT_NE(pick, nullptr);
    auto* entries = Child<QListWidget>(*form, "ListDataLogSet");
    auto* catalogue = Child<QListWidget>(*form, "ListDataLog");
    ASSERT_TRUE(entries && catalogue && catalogue->count() > 12);
    ASSERT_EQ(entries->count(), 2) << "the meter's list shows";
    pick->ButtonClearAll->click();
    catalogue->clearSelection();
    catalogue->item(12)->setSelected(true);
    pick->ButtonAdd->click();
    QStringList picked;
    for (int i = 0; i < entries->count(); ++i)
        picked << entries->item(i)->text();
    ASSERT_EQ(picked.size(), 1);

    // The list's read-back is lost: the meter never answers it.
    std::atomic<bool> losing{true};
    slave->setSilenceRule([&losing](const QByteArray& r) {
        const QByteArray unit = r.mid(6);
        return losing && unit.size() >= 4 && uint8_t(unit[1]) == 0x03 && ((uint8_t(unit[2]) << 8) | uint8_t(unit[3])) == kLog1List;
    });
    ASSERT_NO_FATAL_FAILURE(Update(*form));
    ASSERT_TRUE(WaitFor([&] { return form->PageQueue.isEmpty() && form->WriteQueue().isEmpty(); }));
    const std::vector<uint16_t> header = slave->holdingRegisters(kLog1Header, 2);
    const std::vector<uint16_t> written = slave->holdingRegisters(kLog1List, kListWords);
    ASSERT_NE(written, list) << "the user's list was written";
    losing = false;

    // Untouched, the page goes back as the user made it.
    QStringList shown;
    entries = Child<QListWidget>(*form, "ListDataLogSet");
    ASSERT_NE(entries, nullptr);
    for (int i = 0; i < entries->count(); ++i)
        shown << entries->item(i)->text();
    EXPECT_EQ(shown, picked);
    ASSERT_NO_FATAL_FAILURE(Update(*form));
    EXPECT_EQ(slave->holdingRegisters(kLog1Header, 2), header);
    EXPECT_EQ(slave->holdingRegisters(kLog1List, kListWords), written);
}

// A Falko 360 whose divider output is in mV, U-max typed "80" on its General page; the address is
// edited to a meter whose divider output is in V (U-max 60 V). The typed value is not taken to mean
// 80 V: the user is told, and Update Device writes that meter's own word.
TEST_F(ReadByBlockRowsPeer, AUmaxTypedUnderOneDividerKindIsNotWrittenToAMeterOfAnother)
{
    ASSERT_NO_FATAL_FAILURE(StartLine(14, false, PeerPace{kIntervalMs, kTimeoutMs}));
    // The window's frame is made anew at the moment as the program's shell makes it, what was typed
    // carried over to it.
    struct AdoptingShell final : FakeShell {
        void AdoptReportedModel(TFormDeviceLogic* device, int modelIndex) override
        {
            FakeShell::AdoptReportedModel(device, modelIndex);
            AdoptModelOfSeries(device, modelIndex);
        }
    } adopting;
    TFormDeviceLogic* form = Meter([&] {
        slave->setHoldingRegisters(kOptions, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0});
        slave->setHoldingRegisters(kUmax, {75});
    });
    ASSERT_TRUE(form && Quiet(*form));
    ASSERT_TRUE(ShowSettingsPage(*form, QStringLiteral("General")));
    auto* edit = Child<QLineEdit>(*form, "EditUmax");
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->text(), QStringLiteral("75 mV"));
    edit->setText(QStringLiteral("80"));
    ASSERT_TRUE(SettingsRecord::Changed(edit));

    // The meter at the other address (the slave serves one register map to every address).
    slave->setHoldingRegisters(kOptions, {0, 0, 0, 0, 0, 2, 0, 0, 0, 0});
    slave->setHoldingRegisters(kUmax, {60});
    boxes.texts.clear();
    form->MoveToAddress(kMeter + 1);
    ASSERT_TRUE(Settled(*form) && Quiet(*form));
    ASSERT_NE(Child<QLineEdit>(*form, "EditUmax"), nullptr) << "the page stays shown";
    EXPECT_TRUE(std::any_of(boxes.texts.cbegin(), boxes.texts.cend(),
                            [](const QString& text) { return text.contains(QLatin1String("divider output kind")); }))
        << boxes.texts.join(u'|').toStdString() << " shown: " << Child<QLineEdit>(*form, "EditUmax")->text().toStdString();
    // A block of the page the new meter has not answered yet is read first: the user tries again
    // once it is shown.
    QPushButton* update = UpdateButton(*form);
    ASSERT_NE(update, nullptr);
    const qsizetype before = Writes().size();
    update->click();
    if (!boxes.texts.isEmpty() && boxes.texts.last().contains(QLatin1String("It is being read"))) {
        ASSERT_TRUE(Quiet(*form));
        ASSERT_NO_FATAL_FAILURE(Update(*form));
    } else {
        ASSERT_TRUE(WaitFor([&] { return Writes().size() > before && form->PageQueue.isEmpty(); }))
            << boxes.texts.join(u'|').toStdString();
        Quiet(*form);
    }
    EXPECT_EQ(slave->holdingRegisters(kUmax, 1), std::vector<uint16_t>{60});
}

// A Falko 360 that refuses its option block as lacking (02) and holds U-max 50: the page shows the
// bare word, Export Device Settings files it, and Import then Update writes it back; never the "0"
// of a meter whose divider output is none.
TEST_F(ReadByBlockRowsPeer, AFalko360LackingTheOptionBlockShowsFilesAndWritesUmaxAsItsWord)
{
    ASSERT_NO_FATAL_FAILURE(StartLine(14, false, PeerPace{kIntervalMs, kTimeoutMs}));
    TFormDeviceLogic* form = Meter([&] {
        slave->setHoldingRegisters(kUmax, {50});
        slave->setBlockFault(kMeter, kOptions, 6, ModbusSlave::BlockFault::Exception, 2);
    });
    ASSERT_TRUE(form && Quiet(*form));
    ASSERT_TRUE(ShowSettingsPage(*form, QStringLiteral("General")));
    auto* edit = Child<QLineEdit>(*form, "EditUmax");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("50"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.pmt"));
    form->ExportSettings(file, true);
    EXPECT_TRUE(Files(FileText(file), QStringLiteral("Umax=50"))) << FileText(file).toStdString();
    const qsizetype from = Writes().size();
    ASSERT_TRUE(form->ImportSettings(file));
    form->SendAllSettings();
    ASSERT_TRUE(WaitFor([&] { return Writes().size() > from && form->PageQueue.isEmpty(); }));
    Quiet(*form);
    bool umaxWritten = false;
    for (const Write& write : Writes().mid(from))
        umaxWritten = umaxWritten || (write.start <= kUmax && kUmax < write.start + write.count);
    EXPECT_TRUE(umaxWritten);
    EXPECT_EQ(slave->holdingRegisters(kUmax, 1), std::vector<uint16_t>{50});
}

// A Selvar 687 that refuses data log 1's header as lacking (02), its window's saved settings file
// holding six registers, five sectors and an interval of 15 for it: the counts, list, bytes and
// sector end are those of a meter without the header (none), whatever the file held; Export Device
// Settings files them so, and Send All's data-log group writes a header of no registers and sectors.
TEST_F(ReadByBlockRowsPeer, ASelvarDataLogHeaderRefusedAsLackingGivesItsCountsFromTheRefusal)
{
    ASSERT_NO_FATAL_FAILURE(StartLine(17, false, PeerPace{kIntervalMs, kTimeoutMs}));
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.pmt"));
    TFormDeviceLogic* form = Meter(
        [&] {
            slave->setHoldingRegisters(kLog1Header, {0x0605, 15});
            slave->setBlockFault(kMeter, kLog1Header, 2, ModbusSlave::BlockFault::Exception, 2);
        },
        [&](TFormDeviceLogic& window) {
            // The window opens with its saved settings file.
            auto& logs = static_cast<TFormSelvar680Form&>(window).DataLogSettings;
            logs[0].Registers = QStringLiteral("6");
            logs[0].Sectors = QStringLiteral("5");
            logs[0].Interval = QStringLiteral("15");
            window.ExportSettings(saved, false);
            window.ImportSettings(saved);
        });
    ASSERT_TRUE(form && Quiet(*form));
    ASSERT_TRUE(ShowSettingsPage(*form, QStringLiteral("Data Log 1")));
    const TDataLogSettings& log = static_cast<TFormSelvar680Form*>(form)->DataLogSettings[0];
    EXPECT_EQ(log.Registers, QStringLiteral("0"));
    EXPECT_EQ(log.Sectors, QStringLiteral("0"));
    EXPECT_EQ(log.Interval, QStringLiteral("0"));
    EXPECT_EQ(log.RegisterListText, QString());
    EXPECT_EQ(log.BytesUsed, QStringLiteral("0"));
    EXPECT_EQ(log.BytesRemaining, QStringLiteral("228"));
    EXPECT_EQ(log.SectorEnd, 0);
    auto* registers = Child<QLineEdit>(*form, "EditRegisters");
    ASSERT_NE(registers, nullptr);
    EXPECT_EQ(registers->text(), QStringLiteral("0"));

    const QString file = dir.filePath(QStringLiteral("export.pmt"));
    form->ExportSettings(file, true);
    const QString text = FileText(file);
    EXPECT_TRUE(Files(text, QStringLiteral("Log1_Registers=0"))) << text.toStdString();
    EXPECT_TRUE(Files(text, QStringLiteral("Log1_Sectors=0"))) << text.toStdString();

    // Send All writes what the settings pages read: each is shown first.
    ASSERT_TRUE(ShowEveryPage(*form));
    const qsizetype from = Writes().size();
    boxes.texts.clear();
    form->SendAllSettings();
    ASSERT_TRUE(WaitFor([&] { return Writes().size() > from && form->PageQueue.isEmpty(); }));
    Quiet(*form);
    EXPECT_EQ(slave->holdingRegisters(kLog1Header, 2), (std::vector<uint16_t>{0, 0})) << boxes.texts.join(u'|').toStdString();
}

// A Dornix VIT that answers data log 1's header only as busy (06) while its "Data Log 1" page is
// shown: the page's counts are not known, so an untouched Update Device writes nothing and says the
// page's settings are being read. Once the header is answered and the page's reads are in, Update
// Device writes back exactly the words the meter holds: its header, its map (the words past the
// count included) and its schedule.
TEST_F(ReadByBlockRowsPeer, ADornixVIDataLogPageWaitsForItsHeaderThenWritesBackTheMetersWords)
{
    ASSERT_NO_FATAL_FAILURE(StartLine(10, false, PeerPace{kIntervalMs, kTimeoutMs}));
    std::vector<uint16_t> map(kListWords, 0);
    for (size_t i = 0; i < 4; ++i)
        map[i] = uint16_t(0x4002 + i);
    map[kListWords - 1] = 0x4000;  // past the count: no entry names it
    // Scheduled from 2024-03-05 10:20:30 to 2025-12-31 23:59:00.
    const std::vector<uint16_t> schedule = {2, 0x1803, 0x050A, 0x141E, 0x190C, 0x1F17, 0x3B00};
    TFormDeviceLogic* form = Meter([&] {
        slave->setHoldingRegisters(kViLog1Header, {0x0405, 15});
        slave->setHoldingRegisters(kViLog1List, map);
        slave->setHoldingRegisters(kViLog1Mode, schedule);
        slave->setBlockFault(kMeter, kViLog1Header, 2, ModbusSlave::BlockFault::Exception, 6);
    });
    ASSERT_TRUE(form && Quiet(*form));
    ASSERT_TRUE(ShowSettingsPage(*form, QStringLiteral("Data Log 1")));
    ASSERT_FALSE(form->ReportedWords(kViLog1Header, 2)) << "the header is not known";
    const auto held = [&] {
        return std::vector<std::vector<uint16_t>>{slave->holdingRegisters(kViLog1Header, 2),
                                                  slave->holdingRegisters(kViLog1List, kListWords),
                                                  slave->holdingRegisters(kViLog1Mode, int(schedule.size()))};
    };
    const std::vector<std::vector<uint16_t>> meter = held();

    QPushButton* update = UpdateButton(*form);
    ASSERT_NE(update, nullptr);
    boxes.texts.clear();
    const qsizetype before = Writes().size();
    update->click();
    ASSERT_TRUE(Quiet(*form));
    // A write queued behind the password's would come meanwhile.
    QTest::qWait(10 * kIntervalMs);
    ASSERT_TRUE(Quiet(*form));
    EXPECT_EQ(Writes().size(), before) << "written before the header came";
    EXPECT_TRUE(std::any_of(boxes.texts.cbegin(), boxes.texts.cend(),
                            [](const QString& text) { return text.contains(QLatin1String("has not reported")); }))
        << boxes.texts.join(u'|').toStdString();

    // The meter answers: the page, opened again, reads it.
    slave->clearBlockFaults();
    ASSERT_TRUE(ShowSettingsPage(*form, QStringLiteral("Data Log 1")));
    ASSERT_TRUE(WaitFor([&] { return form->ReportedWords(kViLog1Header, 2).has_value(); }));
    ASSERT_TRUE(Quiet(*form));
    const qsizetype from = Writes().size();
    ASSERT_NO_FATAL_FAILURE(Update(*form));
    const auto written = [&] { return WrittenSince(from, {kViLog1Header, kViLog1List, kViLog1Mode}); };
    EXPECT_TRUE(WaitFor(written)) << boxes.texts.join(u'|').toStdString();
    ASSERT_TRUE(Quiet(*form));
    EXPECT_EQ(held(), meter);
}

// A data-log header the meter answers only as busy (06) while its page is shown is asked again
// with nobody asking, at a silent meter's pace (one query time-out apart), until the meter tells
// it; then an untouched Update Device writes back exactly what the meter holds, with no box.
struct BusyHeaderRow {
    const char* name;
    int type;
    uint16_t header;
    uint16_t list;
    std::vector<uint16_t> headerWords;
};

class BusyHeaderPeer : public ReadByBlockRowsPeer, public ::testing::WithParamInterface<BusyHeaderRow> {};

TEST_P(BusyHeaderPeer, TheHeaderIsAskedAgainUntilTheMeterTellsIt)
{
    const BusyHeaderRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine(row.type, false, PeerPace{kIntervalMs, kTimeoutMs}));
    std::vector<uint16_t> map(kListWords, 0);
    for (size_t i = 0; i < 4; ++i)
        map[i] = uint16_t(0x4002 + i);
    TFormDeviceLogic* form = Meter([&] {
        slave->setHoldingRegisters(row.header, row.headerWords);
        slave->setHoldingRegisters(row.list, map);
        slave->setBlockFault(kMeter, row.header, 2, ModbusSlave::BlockFault::Exception, 6);
    });
    ASSERT_TRUE(form && Quiet(*form));
    // The times of the header's reads on the wire.
    const auto headerReads = [&] {
        QList<std::chrono::steady_clock::time_point> at;
        for (const Received& r : Log())
            if (r.text == TextOf(3, row.header, 2))
                at << r.at;
        return at;
    };
    ASSERT_TRUE(ShowSettingsPage(*form, QStringLiteral("Data Log 1")));
    ASSERT_GE(headerReads().size(), 1);
    // A silent meter's pace: four tries a time-out apart, then a rest interval (six time-outs)
    // between tries.
    ASSERT_TRUE(WaitFor([&] { return headerReads().size() >= 7; })) << "asked again with nobody asking";
    const auto reads = headerReads();
    for (qsizetype i = 4; i < reads.size(); ++i)
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(reads[i] - reads[i - 1]).count(),
                  6 * kTimeoutMs * 8 / 10)
            << "try " << i + 1 << " came before the rest interval";
    EXPECT_FALSE(form->ReportedWords(row.header, 2));

    slave->clearBlockFaults();
    ASSERT_TRUE(WaitFor([&] { return form->ReportedWords(row.header, 2).has_value(); }))
        << "read once the meter tells it, the page untouched";
    ASSERT_TRUE(Quiet(*form));
    const auto held = [&] {
        return std::vector<std::vector<uint16_t>>{slave->holdingRegisters(row.header, 2),
                                                  slave->holdingRegisters(row.list, kListWords)};
    };
    const std::vector<std::vector<uint16_t>> meter = held();
    boxes.texts.clear();
    const qsizetype from = Writes().size();
    ASSERT_NO_FATAL_FAILURE(Update(*form));
    const auto written = [&] { return WrittenSince(from, {row.header, row.list}); };
    EXPECT_TRUE(WaitFor(written)) << boxes.texts.join(u'|').toStdString();
    ASSERT_TRUE(Quiet(*form));
    EXPECT_EQ(held(), meter);
    EXPECT_FALSE(std::any_of(boxes.texts.cbegin(), boxes.texts.cend(),
                             [](const QString& text) { return text.contains(QLatin1String("has not reported")); }))
        << boxes.texts.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(DataLogs, BusyHeaderPeer,
                         ::testing::Values(BusyHeaderRow{"DornixVIT", 10, kViLog1Header, kViLog1List, {0x0405, 15}},
                                           BusyHeaderRow{"Selvar687", 17, kLog1Header, kLog1List, {0x0605, 15}}),
                         [](const ::testing::TestParamInfo<BusyHeaderRow>& info) { return std::string(info.param.name); });

// A Dornix VI whose first modules' analog outputs are on Volts AN (parameter code 1), in the second
// output type, answering its I/O module block only as busy (06) while every settings page is shown:
// the outputs' points show, and Export Device Settings files them, blank; so are the module block's
// own fields (its types, parameters and pulse constants), which hold no word of the meter. Once the
// block is answered, that file imported and Send All write the points and the module block back as
// the meter holds them; nothing refused for a field nobody typed.
TEST_F(ReadByBlockRowsPeer, DornixVIAnalogOutputPointsFiledWhileTheirModuleBlockWasNotKnownGoBackAsTheMeterHoldsThem)
{
    ASSERT_NO_FATAL_FAILURE(StartLine(10, false, PeerPace{kIntervalMs, kTimeoutMs}));
    const std::vector<uint16_t> curves = {1, 100, 200, 300, 400, 1000, 2000, 3000, 4000,
                                          2, 150, 250, 350, 450, 1100, 2100, 3100, 4100};
    TFormDeviceLogic* form = Meter([&] {
        slave->setHoldingRegisters(kViAOType, {1});
        slave->setHoldingRegisters(kViAOObjects, {1, 1});
        slave->setHoldingRegisters(kViM21PulseConst, {25});
        slave->setHoldingRegisters(kViCurves, curves);
        slave->setBlockFault(kMeter, kViModules, kViModuleWords, ModbusSlave::BlockFault::Exception, 6);
    });
    ASSERT_TRUE(form && Quiet(*form));
    ASSERT_TRUE(ShowEveryPage(*form));
    ASSERT_FALSE(form->ReportedWords(kViModules, kViModuleWords)) << "the block is not known";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.pmt"));
    form->ExportSettings(file, false);
    const QString text = FileText(file);
    for (const char* key : {"M21_AO1InputPoint1", "M21_AO1OutputPoint1", "M21_AOType", "M21_AO1Object", "M21_DIPulseConst"})
        EXPECT_TRUE(Files(text, QLatin1String(key) + QLatin1Char('='))) << key << " filed blank: " << text.toStdString();

    slave->clearBlockFaults();
    ASSERT_TRUE(ShowSettingsPage(*form, QStringLiteral("I/O Modules *1")));
    ASSERT_TRUE(WaitFor([&] { return form->ReportedWords(kViModules, kViModuleWords).has_value(); }));
    ASSERT_TRUE(Quiet(*form));
    const std::vector<uint16_t> modules = slave->holdingRegisters(kViModules, kViModuleWords);
    qsizetype from = 0;
    ASSERT_NO_FATAL_FAILURE(ImportAndSendAll(*form, file, from));
    bool curvesWritten = false;
    bool modulesWritten = false;
    for (const Write& write : Writes().mid(from)) {
        curvesWritten = curvesWritten || (write.start <= kViCurves && kViCurves < write.start + write.count);
        modulesWritten = modulesWritten || (write.start <= kViAOType && kViAOType < write.start + write.count);
    }
    EXPECT_TRUE(curvesWritten) << boxes.texts.join(u'|').toStdString();
    EXPECT_TRUE(modulesWritten) << "the module group went: " << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(slave->holdingRegisters(kViCurves, int(curves.size())), curves) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(slave->holdingRegisters(kViAOObjects, 2), (std::vector<uint16_t>{1, 1}));
    EXPECT_EQ(slave->holdingRegisters(kViAOType, 1), std::vector<uint16_t>{1});
    EXPECT_EQ(slave->holdingRegisters(kViModules, kViModuleWords), modules) << "the module block as the meter holds it";
    EXPECT_FALSE(std::any_of(boxes.texts.cbegin(), boxes.texts.cend(),
                             [](const QString& text) { return text.contains(QLatin1String("is not a valid")); }))
        << boxes.texts.join(u'|').toStdString();
}

// The same for a Dornix-N whose digital I/O block (0x1900) is answered only as busy while every
// settings page is shown: its fields are filed blank. Once the block is answered, that file
// imported and Send All write the block back as the meter holds it (its DI types, output types,
// alarm items and the limit on a current); nothing refused for a field nobody typed.
TEST_F(ReadByBlockRowsPeer, DornixNDigitalIOFiledWhileItsBlockWasNotKnownGoesBackAsTheMeterHoldsIt)
{
    ASSERT_NO_FATAL_FAILURE(StartLine(6, false, PeerPace{kIntervalMs, kTimeoutMs}));
    constexpr uint16_t kIO = 0x1900;
    const std::vector<uint16_t> io = {0x5, 40, 0, 1, 1, 80, 10, 0, 0, 1, 10, 1, 5003, 4, 2, 2000, 1};
    TFormDeviceLogic* form = Meter([&] {
        slave->setHoldingRegisters(kIO, io);
        slave->setHoldingRegisters(0x1912, {1});
        slave->setBlockFault(kMeter, kIO, 0x11, ModbusSlave::BlockFault::Exception, 6);
    });
    ASSERT_TRUE(form && Quiet(*form));
    ASSERT_TRUE(ShowEveryPage(*form));
    ASSERT_FALSE(form->ReportedWords(kIO, 0x11)) << "the block is not known";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.pmt"));
    form->ExportSettings(file, false);
    const QString text = FileText(file);
    for (const char* key : {"DI1Type", "DIPulseConst", "DO1Type", "DO1AlarmItems", "DO1AlarmSetpoint", "AlarmBacklight"})
        EXPECT_TRUE(Files(text, QLatin1String(key) + QLatin1Char('='))) << key << " filed blank: " << text.toStdString();

    slave->clearBlockFaults();
    ASSERT_TRUE(ShowSettingsPage(*form, QStringLiteral("Digital I/O")));
    ASSERT_TRUE(WaitFor([&] { return form->ReportedWords(kIO, 0x11).has_value(); }));
    ASSERT_TRUE(Quiet(*form));
    const std::vector<uint16_t> held = slave->holdingRegisters(kIO, 0x11);
    qsizetype from = 0;
    ASSERT_NO_FATAL_FAILURE(ImportAndSendAll(*form, file, from));
    bool written = false;
    for (const Write& write : Writes().mid(from))
        written = written || (write.start <= kIO + 3 && kIO + 3 < write.start + write.count);
    EXPECT_TRUE(written) << "the digital I/O group went: " << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(slave->holdingRegisters(kIO, 0x11), held) << "the block as the meter holds it";
    // Nothing of the group refused (the net module's address, which this meter never reported, is).
    EXPECT_FALSE(std::any_of(boxes.texts.cbegin(), boxes.texts.cend(), [](const QString& text) {
        return text.contains(QLatin1String("is not a valid")) && !text.contains(QLatin1String("ZRQ-Net"));
    })) << boxes.texts.join(u'|').toStdString();
}

}  // namespace
