// A register list a settings file carries into another window ("Import and Update" of a file
// another model filed): every data-log list of the Selvar 680 goes whole as the file names it, or,
// where it names entries the window's model cannot log, is refused naming exactly those entries,
// and nothing of that log is written; never a list with some entries left out without a word.
// The lists are drawn from the catalogue of the meter the file was exported from (each model's
// own, so a 687 file into a 683 window names quantities the 683 lacks), seeded as PropertySeed says.

#include "tests/properties/SeriesExceptions.h"
#include "tests/properties/SettingsImageWalk.h"
#include "tests/support/PropertySeed.h"

#include "app/DeviceSettingsFile.h"
#include "device/RegisterEntries.h"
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

// --- Selvar 680 -----------------------------------------------------------------------------------

constexpr uint16_t kSvHeaders[] = {0x1300, 0x13C0, 0x1480};
constexpr uint16_t kSvLists[] = {0x1302, 0x13C2, 0x1482};
constexpr uint16_t kSvSchedules[] = {0x13B2, 0x1472, 0x1532};
constexpr int kSvListRegisters = 117;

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

// A data log's items drawn from the catalogue: mostly quantities both models have beside some
// only the larger one has (a list a user of either model composes).
QList<CatalogueItem> DrawItems(const QList<CatalogueItem>& catalogue, const QSet<uint16_t>& shared, std::mt19937& random)
{
    QList<CatalogueItem> both, only;
    for (const CatalogueItem& item : catalogue)
        (shared.contains(item.address) ? both : only) << item;
    QList<CatalogueItem> items;
    const int count = std::uniform_int_distribution<int>(0, 6)(random);
    int registers = 0;
    for (int k = 0; k < count; ++k) {
        const QList<CatalogueItem>& from =
            only.isEmpty() || std::uniform_int_distribution<int>(0, 2)(random) > 0 ? both : only;
        const CatalogueItem& item = from[std::uniform_int_distribution<qsizetype>(0, from.size() - 1)(random)];
        if (std::any_of(items.begin(), items.end(), [&](const CatalogueItem& i) { return i.address == item.address; }))
            continue;
        items << item;
        registers += item.size;
    }
    return items;
}

// The meter of a window: its image words, and each data log holding the items given (read as
// its page reads them), at once and without a stop.
RegisterImage SvMeter(const smoke::TypeRow& row, uint32_t seed, const std::array<QList<CatalogueItem>, 3>& logs)
{
    RegisterImage image(Fill::Zeros, seed, ImageRows(row), row.type);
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

TEST(ImportedLists, SelvarDataLogListsGoWholeOrAreRefusedNamingWhatTheModelCannotLog)
{
    const QList<CatalogueItem> catalogues[] = {SvCatalogue(0), SvCatalogue(1)};
    QSet<uint16_t> shared;
    for (const CatalogueItem& item : catalogues[0])
        shared.insert(item.address);
    const int types[] = {16, 17};  // the 683 (model 0) and the 687 (model 1)
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int refused = 0, sent = 0;
    for (unsigned seed : PropertySeeds(70, 4)) {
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
                        window.Select(path);
                    window.Device()->ExportSettings(file, true);
                }
                KeepDataLogKeys(file);
                ImportPrompt prompt(file);
                ImageWindow window(target, target.firmwares[0], SvMeter(target, seed + 1, {}));
                ASSERT_NE(window.Frame(), nullptr);
                for (const QString& path : window.SettingsPaths())
                    window.Select(path);
                DeviceLogicSettingsHost host(*window.Device());
                const QList<Written> writes = window.Run([&] { ToolsDeviceAllPara(&host); });
                const QString told = prompt.messages.join(QStringLiteral(" | "));

                for (int log = 0; log < 3; ++log) {
                    SCOPED_TRACE(log + 1);
                    QStringList unloggable;
                    QList<uint16_t> registers;
                    for (const CatalogueItem& item : logs[size_t(log)]) {
                        if (!std::any_of(catalogues[into].begin(), catalogues[into].end(),
                                         [&](const CatalogueItem& i) { return i.label == item.label; }))
                            unloggable << RegisterListEntry(item.address, item.label);
                        for (int k = 0; k < item.size; ++k)
                            registers << uint16_t(item.address + k);
                    }
                    const auto list = std::find_if(writes.begin(), writes.end(),
                                                   [&](const Written& w) { return w.start == kSvLists[log]; });
                    const bool headerWritten = std::any_of(writes.begin(), writes.end(),
                                                           [&](const Written& w) { return w.start == kSvHeaders[log]; });
                    const QString refusal = QStringLiteral("Data Log %1 holds entries this meter cannot log").arg(log + 1);
                    if (unloggable.isEmpty()) {
                        ++sent;
                        ASSERT_NE(list, writes.end()) << "told: " << told.toStdString();
                        registers.resize(kSvListRegisters);
                        EXPECT_EQ(list->words, registers);
                        EXPECT_FALSE(told.contains(refusal)) << told.toStdString();
                        continue;
                    }
                    ++refused;
                    EXPECT_EQ(list, writes.end()) << "a list written without the entries this model cannot log";
                    EXPECT_FALSE(headerWritten);
                    const qsizetype at = told.indexOf(refusal);
                    ASSERT_GE(at, 0) << told.toStdString();
                    const QString named = told.mid(at).section(QStringLiteral(" | "), 0, 0).section(u'\n', 1);
                    EXPECT_EQ(named.split(u'\n'), unloggable);
                }
            }
    }
    // The draws reach both outcomes.
    EXPECT_GT(refused, 0);
    EXPECT_GT(sent, 0);
}

}  // namespace
