// A register list a settings file carries into another window ("Import and Update" of a file
// another model filed, or a file edited by hand): every data-log list goes whole as the file names
// it (an entry named twice goes twice, as meters hold such lists), or, where the window's meter
// cannot take it whole, is refused naming the log and each fault (entries its model cannot log,
// more registers than the log holds, a repeat counted again), and
// nothing of that log is written while the other groups go; never a list with some entries left
// out or cut off without a word. The lists are drawn from the catalogue of the meter the file was
// exported from (each model's own, so a 687 file into a 683 window names quantities the 683
// lacks), seeded as PropertySeed says: Selvar 680 lists as meters hold them (an entry listed twice,
// up to the 117 registers of the list block), Falko 350 lists as an edited file holds them (more
// than the 13 items, an item twice, a label no item takes).

#include "tests/properties/SeriesExceptions.h"
#include "tests/properties/SettingsImageWalk.h"
#include "tests/support/PropertySeed.h"

#include "app/DeviceSettingsTools.h"
#include "foundation/DeviceSettingsFile.h"
#include "foundation/IniFile.h"
#include "device/RegisterEntries.h"
#include "series/falko350/Falko350Settings.h"
#include "series/falko350/frmFalko350Form.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

namespace {

using namespace props;

// Every box answered as a person who sends: Yes to each question, the file scripted for the
// chooser; the messages noted.
class ImportPrompt final : public CancellingPrompt, public DesktopServices {
public:
    explicit ImportPrompt(QString file)
        : m_file(std::move(file))
    {
        SetPrompt(this);
        SetDesktop(this);
    }
    ~ImportPrompt() override
    {
        SetPrompt(nullptr);
        SetDesktop(nullptr);
    }
    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons) override
    {
        if (icon == Icon::Question || buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel
            || buttons == Buttons::YesNoDefaultNo)
            return Answer::Yes;
        messages << caption + QStringLiteral(": ") + text;
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
    std::optional<QString> openFile(const QString&, const QString&, const QString&, QString*, const QString&) override
    {
        return m_file;
    }
    bool openUrl(const QUrl&) override { return true; }

    QStringList messages;

private:
    QString m_file;
};

const smoke::TypeRow& TypeRow(int type)
{
    return *std::find_if(std::begin(smoke::Rows), std::end(smoke::Rows), [type](const smoke::TypeRow& row) { return row.type == type; });
}

// The image words every meter of the series holds (its device address, a fault word that is clear).
QList<ExceptionRow> ImageRows(const smoke::TypeRow& row)
{
    QList<ExceptionRow> rows;
    for (const ExceptionRow& r : SeriesExceptions::Of(QLatin1String(row.series), QLatin1String(row.firmwares[0])))
        if (r.kind == RowKind::ImageWord && (r.type < 0 || r.type == row.type))
            rows << r;
    return rows;
}

// "Import and Update" of a file into a window of the type's meter holding the image: the writes
// that went, and every message told on the way (joined by " | ").
struct Imported {
    QList<Written> writes;
    QString told;
};
Imported ImportAndUpdate(const smoke::TypeRow& row, RegisterImage image, const QString& file)
{
    ImportPrompt prompt(file);
    ImageWindow window(row, row.firmwares[0], std::move(image));
    EXPECT_NE(window.Frame(), nullptr);
    if (!window.Frame())
        return {};
    for (const QString& path : window.SettingsPaths())
        window.Select(path);
    DeviceLogicSettingsHost host(*window.Device());
    const QList<Written> writes = window.Run([&] { ToolsDeviceAllPara(&host); });
    return {writes, prompt.messages.join(QStringLiteral(" | "))};
}

// --- Selvar 680 -----------------------------------------------------------------------------------

constexpr uint16_t kSvHeaders[] = {0x1300, 0x13C0, 0x1480};
constexpr uint16_t kSvLists[] = {0x1302, 0x13C2, 0x1482};
constexpr uint16_t kSvSchedules[] = {0x13B2, 0x1472, 0x1532};
constexpr int kSvListRegisters = 117;
// The pages a file's data logs are read from: the exporting window reads these alone (the file
// keeps nothing else), while the importing window reads every page, as Send All sends them all.
const QString kSvLogPages = QStringLiteral("Data Log");

struct CatalogueItem {
    uint16_t address;
    QString label;
    int size;
};

// Every item the model's data logs can record, by register.
QList<CatalogueItem> SvCatalogue(int model)
{
    TFormSelvar680Form form(nullptr, model, {});
    QList<CatalogueItem> items;
    for (int address = 0x2000; address <= 0x3FFF; ++address)
        if (const QString label = form.DataLogRegisterLabel(uint16_t(address)); !label.isEmpty())
            items.append({uint16_t(address), label, form.DataLogRegisterSize(uint16_t(address))});
    return items;
}

// The registers of the Selvar 680 list block, and the most a log's record takes.
constexpr int kSvMostRegisters = 114;

int SvRegisters(const QList<CatalogueItem>& items)
{
    int registers = 0;
    for (const CatalogueItem& item : items)
        registers += item.size;
    return registers;
}

// A data log's items drawn from the catalogue: mostly quantities both models have beside some
// only the larger one has (a list a user of either model composes); at times a long list of
// quantities both have, up to the list block's 117 registers (past the 114 a record takes), and at
// times an item listed again (as a meter holds a list another program wrote).
QList<CatalogueItem> DrawItems(const QList<CatalogueItem>& catalogue, const QSet<uint16_t>& shared, std::mt19937& random)
{
    QList<CatalogueItem> both, only;
    for (const CatalogueItem& item : catalogue)
        (shared.contains(item.address) ? both : only) << item;
    const auto listed = [](const QList<CatalogueItem>& items, const CatalogueItem& item) {
        return std::any_of(items.begin(), items.end(), [&](const CatalogueItem& i) { return i.address == item.address; });
    };
    QList<CatalogueItem> items;
    if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
        const int least = std::uniform_int_distribution<int>(kSvMostRegisters - 2, kSvListRegisters)(random);
        for (int tries = 0; tries < 2000 && SvRegisters(items) < least; ++tries) {
            const CatalogueItem& item = both[std::uniform_int_distribution<qsizetype>(0, both.size() - 1)(random)];
            if (!listed(items, item) && SvRegisters(items) + item.size <= kSvListRegisters)
                items << item;
        }
    } else {
        const int count = std::uniform_int_distribution<int>(0, 6)(random);
        for (int k = 0; k < count; ++k) {
            const QList<CatalogueItem>& from =
                only.isEmpty() || std::uniform_int_distribution<int>(0, 2)(random) > 0 ? both : only;
            const CatalogueItem& item = from[std::uniform_int_distribution<qsizetype>(0, from.size() - 1)(random)];
            if (!listed(items, item))
                items << item;
        }
    }
    if (!items.isEmpty() && std::uniform_int_distribution<int>(0, 3)(random) == 0) {
        const CatalogueItem again = items[std::uniform_int_distribution<qsizetype>(0, items.size() - 1)(random)];
        if (SvRegisters(items) + again.size <= kSvListRegisters)
            items.insert(std::uniform_int_distribution<qsizetype>(0, items.size())(random), again);
    }
    return items;
}

// The message of the messages told (joined by " | ") that refuses the list `list` ("Data Log 2"),
// in its paragraphs after its first line; empty when none refuses it.
QStringList RefusalParagraphs(const QString& told, const QString& list)
{
    for (const QString& message : told.split(QStringLiteral(" | ")))
        if (message.contains(list + QStringLiteral(" holds ")) || message.contains(list + QStringLiteral(" names "))
            || message.contains(list + QStringLiteral(" takes ")))
            return message.mid(message.indexOf(list)).split(QStringLiteral("\n\n"));
    return {};
}

// What a refusal of the list `list` must name: the entries this meter cannot log, and the
// registers when they are more than the most the log takes (an entry named again counted again);
// each a paragraph, in that order (the first line says what is wrong, the lines after name the
// entries). An entry named again is no fault.
QStringList ExpectedFaults(const QString& list, const QStringList& unloggable, int registers, int most)
{
    QStringList faults;
    if (!unloggable.isEmpty())
        faults << list + QStringLiteral(" holds entries this meter cannot log; remove them, and try again:\n")
                      + unloggable.join(u'\n');
    if (registers > most)
        faults << QStringLiteral("%1 takes %2 registers, more than the %3 this meter can log; remove entries, and try again.")
                      .arg(list)
                      .arg(registers)
                      .arg(most);
    return faults;
}

// The meter of a window: its image words, and each data log holding the items given (read as
// its page reads them), at once and without a stop.
RegisterImage SvMeter(const smoke::TypeRow& row, uint32_t seed, const std::array<QList<CatalogueItem>, 3>& logs)
{
    // The heads count the registers each list holds (not the image's fixed count).
    QList<ExceptionRow> rows = ImageRows(row);
    rows.removeIf([](const ExceptionRow& r) { return std::find(std::begin(kSvHeaders), std::end(kSvHeaders), r.first) != std::end(kSvHeaders); });
    RegisterImage image(Fill::Zeros, seed, rows, row.type);
    QHash<uint16_t, uint16_t> words;
    for (int log = 0; log < 3; ++log) {
        int count = 0;
        for (const CatalogueItem& item : logs[size_t(log)])
            for (int k = 0; k < item.size; ++k)
                words.insert(uint16_t(kSvLists[log] + count++), uint16_t(item.address + k));
        words.insert(kSvHeaders[log], uint16_t(count << 8 | (5 + 10 * log)));
        words.insert(uint16_t(kSvHeaders[log] + 1), 15);
        // Mode 0 (at once, no stop), start 2024-03-05 06:07:08, stop 2025-01-02 03:04:05.
        const uint16_t schedule[] = {0, 0x1803, 0x0506, 0x0708, 0x1901, 0x0203, 0x0405, 0};
        for (int k = 0; k < 8; ++k)
            words.insert(uint16_t(kSvSchedules[log] + k), schedule[k]);
    }
    image.Lay(words);
    return image;
}

// The file keeps the data logs alone (and the key that marks the series' files): the window's
// other groups keep what its meter holds, as a file without their keys leaves them, so that the
// groups of the other model (an alarm parameter the 683 has not) refuse nothing before the logs.
void KeepDataLogKeys(const QString& file)
{
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray kept;
    for (const QByteArray& line : in.readAll().split('\n'))
        if (line.startsWith('[') || line.startsWith("Log") || line.startsWith("Phase3Wiring="))
            kept += line + '\n';
    in.close();
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(kept);
}

// The property runs as a CTest test per share of the seeds: share k of n takes the run's seeds
// k, k + n, ... (numbered from 0), and goes on with the seeds after the run's, in the same steps,
// until its draws reached every outcome it claims (a few seeds at most), so each test alone proves
// what it claims whatever the first seed.
constexpr int kSvShares = 2;
constexpr int kSvRuns = 4;
constexpr int kSvMoreSeeds = 16;

class ImportedSelvarLists : public ::testing::TestWithParam<int> {};

std::string ShareName(const ::testing::TestParamInfo<int>& info)
{
    return "share" + std::to_string(info.param + 1) + "of" + std::to_string(kSvShares);
}

TEST_P(ImportedSelvarLists, DataLogListsGoWholeOrAreRefusedNamingWhatIsWrong)
{
    const QList<CatalogueItem> catalogues[] = {SvCatalogue(0), SvCatalogue(1)};
    QSet<uint16_t> shared;
    for (const CatalogueItem& item : catalogues[0])
        shared.insert(item.address);
    const int types[] = {16, 17};  // the 683 (model 0) and the 687 (model 1)
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int refused = 0, sent = 0, cannot = 0, twice = 0, tooLong = 0;
    const std::vector<unsigned> run = PropertySeeds(70, kSvRuns);
    const auto reachedAll = [&] { return refused > 0 && sent > 0 && cannot > 0 && twice > 0 && tooLong > 0; };
    for (size_t k = size_t(GetParam()); k < run.size() || (k < run.size() + kSvMoreSeeds && !reachedAll()); k += kSvShares) {
        const unsigned seed = run.front() + unsigned(k);
        std::mt19937 random(seed);
        for (int from = 0; from < 2; ++from)
            for (int into = 0; into < 2; ++into) {
                SCOPED_TRACE(QStringLiteral("seed %1, a file of model %2 into model %3").arg(seed).arg(from).arg(into).toStdString());
                const smoke::TypeRow& source = TypeRow(types[from]);
                const smoke::TypeRow& target = TypeRow(types[into]);
                std::array<QList<CatalogueItem>, 3> logs;
                for (auto& items : logs)
                    items = DrawItems(catalogues[from], shared, random);
                const QString file = folder.filePath(QStringLiteral("sv%1%2%3.pmt").arg(seed).arg(from).arg(into));
                {
                    ImportPrompt quiet({});
                    ImageWindow window(source, source.firmwares[0], SvMeter(source, seed, logs));
                    ASSERT_NE(window.Frame(), nullptr);
                    for (const QString& path : window.SettingsPaths())
                        if (path.contains(kSvLogPages))
                            window.Select(path);
                    window.Device()->ExportSettings(file, true);
                }
                KeepDataLogKeys(file);
                const auto [writes, told] = ImportAndUpdate(target, SvMeter(target, seed + 1, {}), file);

                for (int log = 0; log < 3; ++log) {
                    SCOPED_TRACE(log + 1);
                    const QString name = QStringLiteral("Data Log %1").arg(log + 1);
                    QStringList unloggable, repeated;
                    QList<uint16_t> registers;
                    QList<CatalogueItem> before;
                    for (const CatalogueItem& item : logs[size_t(log)]) {
                        const QString entry = RegisterListEntry(item.address, item.label);
                        if (!std::any_of(catalogues[into].begin(), catalogues[into].end(),
                                         [&](const CatalogueItem& i) { return i.label == item.label; }))
                            unloggable << entry;
                        if (std::any_of(before.begin(), before.end(), [&](const CatalogueItem& i) { return i.address == item.address; }))
                            repeated << entry;
                        before << item;
                        for (int k = 0; k < item.size; ++k)
                            registers << uint16_t(item.address + k);
                    }
                    const auto list = std::find_if(writes.begin(), writes.end(),
                                                   [&](const Written& w) { return w.start == kSvLists[log]; });
                    const bool headerWritten = std::any_of(writes.begin(), writes.end(),
                                                           [&](const Written& w) { return w.start == kSvHeaders[log]; });
                    const QStringList faults = ExpectedFaults(name, unloggable, int(registers.size()), kSvMostRegisters);
                    if (faults.isEmpty()) {
                        ++sent;
                        twice += repeated.isEmpty() ? 0 : 1;
                        ASSERT_NE(list, writes.end()) << "told: " << told.toStdString();
                        registers.resize(kSvListRegisters);
                        EXPECT_EQ(list->words, registers);
                        EXPECT_EQ(RefusalParagraphs(told, name), QStringList()) << told.toStdString();
                        continue;
                    }
                    ++refused;
                    (registers.size() > kSvMostRegisters ? tooLong : cannot) += 1;
                    EXPECT_EQ(list, writes.end()) << "a list written the meter cannot take whole";
                    EXPECT_FALSE(headerWritten);
                    EXPECT_EQ(RefusalParagraphs(told, name), faults) << told.toStdString();
                }
            }
    }
    // The draws reach both outcomes, a list with an entry twice that went, and a refusal of each kind.
    EXPECT_GT(refused, 0);
    EXPECT_GT(sent, 0);
    EXPECT_GT(cannot, 0);
    EXPECT_GT(twice, 0);
    EXPECT_GT(tooLong, 0);
}

INSTANTIATE_TEST_SUITE_P(ImportedLists, ImportedSelvarLists, ::testing::Range(0, kSvShares), ShareName);

// --- Falko 350 ------------------------------------------------------------------------------------

constexpr uint16_t kFkDataLog = 0x0500;
constexpr int kFkMostRegisters = 2 * Falko350Blocks::DataLogItemSlots;

// An entry of an edited file's Falko 350 data-log list, and the registers it stands for.
struct FkEntry {
    QString label;
    QList<uint16_t> registers;
    bool loggable = true;
};

// A list as a hand edits a file: items of the catalogue (each of its 13 as often as any, so that
// long lists name some again), registers no item takes listed under their number, now and then a
// label no item takes; from none to more entries than the log's 13 items take.
QList<FkEntry> DrawFalkoList(std::mt19937& random)
{
    QList<FkEntry> entries;
    const int count = std::uniform_int_distribution<int>(0, 16)(random);
    for (int k = 0; k < count; ++k) {
        const int kind = std::uniform_int_distribution<int>(0, 19)(random);
        if (kind < 14) {
            const uint16_t reg = Falko350Format::DataLogRegisterAddress(std::uniform_int_distribution<int>(0, 12)(random));
            entries.append({Falko350Format::DataLogItemText(reg), {reg, uint16_t(reg + 1)}});
        } else if (kind < 18) {
            const uint16_t reg = uint16_t(0x5000 + std::uniform_int_distribution<int>(0, 40)(random));
            entries.append({RegisterListEntry(reg, {}), {reg}});
        } else {
            entries.append({QStringLiteral("0999: Unknown"), {}, false});
        }
    }
    return entries;
}

// A file of a 380-group meter whose data-log list a hand edited: "Import and Update" into a window
// of such a meter writes the list whole, or refuses it naming what keeps the meter from taking it
// whole and writes nothing of the data log; the general settings go either way.
TEST(ImportedLists, FalkoDataLogListsGoWholeOrAreRefusedNamingWhatIsWrong)
{
    const smoke::TypeRow& row = TypeRow(15);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("falko.pmt"));
    {
        ImportPrompt quiet({});
        ImageWindow window(row, row.firmwares[0], RegisterImage(Fill::Zeros, 0, ImageRows(row), row.type));
        ASSERT_NE(window.Frame(), nullptr);
        for (const QString& path : window.SettingsPaths())
            window.Select(path);
        window.Device()->ExportSettings(file, true);
    }
    int refused = 0, sent = 0, cannot = 0, twice = 0, tooLong = 0;
    for (unsigned seed : PropertySeeds(70, 6))
        for (int draw = 0; draw < 5; ++draw) {
            SCOPED_TRACE(QStringLiteral("seed %1, draw %2").arg(seed).arg(draw).toStdString());
            std::mt19937 random(seed * 8 + unsigned(draw));
            const QList<FkEntry> entries = DrawFalkoList(random);
            QStringList labels, unloggable, repeated;
            QList<uint16_t> registers;
            int registerCount = 0;
            for (const FkEntry& entry : entries) {
                const bool named = entry.registers.size() != 1;
                if (named && labels.contains(entry.label))
                    repeated << entry.label;
                labels << entry.label;
                if (!entry.loggable)
                    unloggable << entry.label;
                registers += entry.registers;
                // A label no item takes counts as the two registers of an item.
                registerCount += entry.loggable ? int(entry.registers.size()) : 2;
            }
            {
                IniFile edited(file);
                edited.writeString(FalkoSettingsSection(1), QStringLiteral("LoggingDestSet"), DataLogLabelsText(labels));
                ASSERT_TRUE(edited.save());
            }
            const auto [writes, told] =
                ImportAndUpdate(row, RegisterImage(Fill::Zeros, seed, ImageRows(row), row.type), file);
            SCOPED_TRACE(("list: " + labels.join(QStringLiteral("; ")) + "; told: " + told).toStdString());

            EXPECT_TRUE(std::any_of(writes.begin(), writes.end(),
                                    [](const Written& w) { return w.start == Falko350Blocks::General; }))
                << "the general settings did not go";
            const auto block = std::find_if(writes.begin(), writes.end(), [](const Written& w) { return w.start == kFkDataLog; });
            const QStringList faults = ExpectedFaults(QStringLiteral("Data Log"), unloggable, registerCount, kFkMostRegisters);
            if (faults.isEmpty()) {
                ++sent;
                twice += repeated.isEmpty() ? 0 : 1;
                ASSERT_NE(block, writes.end());
                ASSERT_EQ(block->words.size(), Falko350Blocks::DataLogCount);
                EXPECT_EQ(int(block->words[10]), int(registers.size()));
                registers.resize(kFkMostRegisters, 0xFFFF);
                EXPECT_EQ(block->words.mid(11), registers);
                EXPECT_EQ(RefusalParagraphs(told, QStringLiteral("Data Log")), QStringList());
                continue;
            }
            ++refused;
            (registerCount > kFkMostRegisters ? tooLong : cannot) += 1;
            EXPECT_EQ(block, writes.end()) << "a data-log list written the meter cannot take whole";
            EXPECT_EQ(RefusalParagraphs(told, QStringLiteral("Data Log")), faults);
        }
    // The draws reach both outcomes, a list with an entry twice that went, and a refusal of each kind.
    EXPECT_GT(refused, 0);
    EXPECT_GT(sent, 0);
    EXPECT_GT(cannot, 0);
    EXPECT_GT(twice, 0);
    EXPECT_GT(tooLong, 0);
}

}  // namespace
