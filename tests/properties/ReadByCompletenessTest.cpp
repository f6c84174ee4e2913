// Every block other values are read by is in its series' list of such blocks (FormatChangingBlocks),
// found from outside the list. A window meets a meter of one register image (the words that decide
// how others read laid as meters hold them, LaidMeters.h), every settings page shown in turn, each
// page's reads answered; the replies it was given (the blocks its learning reads and settings pages
// ask for) are noted. A fresh window is identified and handed them: its model is what it files as
// its settings file, beside the words each field was decoded from (the series' record of them).
// Then for each block, windows are handed the same replies with that block's words changed (to each
// value meters hold in a word of it that decides how others read, and every word to another): a
// field whose filed text changes while its own words are the same is read by the block, which must
// then be in the list; and a window handed the block's new words after all the others files what
// the window that had them from the start files. A field without a record of its words is judged
// by the blocks that change it: all of them but its own must be in the list.
// A CTest test per device type and firmware band (of a series of many steps, the bands between the
// oldest and the newest for its first type only).

#include "tests/properties/LaidMeters.h"
#include "tests/properties/SettingsImageWalk.h"

#include "device/FieldWords.h"
#include "series/dornix/frmDornixForm.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/dornix_z/frmDornixZForm.h"
#include "series/falko350/frmFalko350Form.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace props;

// The record of the words each settings field was decoded from, keyed by its settings-file key.
const FieldWords* RecordOf(const TFormDeviceLogic* device)
{
    if (const auto* form = dynamic_cast<const TFormDornixForm*>(device))
        return &form->AsRead;
    if (const auto* form = dynamic_cast<const TFormDornixTNForm*>(device))
        return &form->Settings.Words;
    if (const auto* form = dynamic_cast<const TFormDornixVIForm*>(device))
        return &form->Settings.Words;
    if (const auto* form = dynamic_cast<const TFormDornixZForm*>(device))
        return &form->Settings.Record;
    if (const auto* form = dynamic_cast<const TFormFalko350Form*>(device))
        return &form->Record;
    if (const auto* form = dynamic_cast<const TFormSelvar680Form*>(device))
        return &form->Settings.Record;
    return nullptr;
}

// What a window made of its meter: each line of its settings file by section and key, and the
// words the record holds for the key (none: no record).
struct Model {
    QMap<QString, QString> filed;
    QHash<QString, QList<quint16>> words;
};

Model ModelOf(ImageWindow& window, const QString& file)
{
    Model model;
    TFormDeviceLogic* device = window.Device();
    if (!device)
        return model;
    QFile::remove(file);
    device->ExportSettings(file, false);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return model;
    const FieldWords* record = RecordOf(device);
    QString section;
    for (const QString& raw : QString::fromUtf8(in.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        model.filed.insert(section + u'/' + key, line.mid(eq + 1));
        if (record && record->Has(key))
            model.words.insert(section + u'/' + key, record->Words(key));
    }
    return model;
}

// A block as read: its first register and its word count.
struct Block {
    uint16_t start = 0;
    qsizetype count = 0;
    bool operator<(const Block& other) const { return std::tie(start, count) < std::tie(other.start, other.count); }
    QString Name() const { return QStringLiteral("0x%1 x%2").arg(start, 4, 16, QLatin1Char('0')).arg(count); }
};

// The block's words as a variant has them.
struct Variant {
    QString name;
    QList<uint16_t> words;
};

// The variants of a block's words: each value meters hold in a word of it that decides how others
// read (a data log's header: another register count), and every word changed.
QList<Variant> VariantsOf(const char* series, const Block& block, const QList<uint16_t>& words)
{
    QList<Variant> variants;
    for (const LaidWord& laid : kLaidWords) {
        if (QLatin1String(laid.series) != QLatin1String(series) || laid.address < block.start
            || laid.address >= block.start + block.count)
            continue;
        const qsizetype at = laid.address - block.start;
        for (uint16_t value : laid.values) {
            if (value == kDrawnInterval)
                continue;
            if (value == kDrawnHeader)
                value = uint16_t((((words[at] >> 8) % 40 + 5) << 8) | (words[at] & 0xFF));
            if (value == words[at])
                continue;
            QList<uint16_t> changed = words;
            changed[at] = value;
            variants << Variant{QStringLiteral("0x%1 = %2").arg(laid.address, 4, 16, QLatin1Char('0')).arg(value), changed};
        }
    }
    QList<uint16_t> every = words;
    for (uint16_t& word : every)
        word = uint16_t(~word);
    variants << Variant{QStringLiteral("every word inverted"), every};
    return variants;
}

QList<ReadReply> WithBlock(const QList<ReadReply>& replies, const Block& block, const QList<uint16_t>& words)
{
    QList<ReadReply> changed = replies;
    for (ReadReply& reply : changed)
        if (reply.start == block.start && reply.words.size() == block.count)
            reply.words = words;
    return changed;
}

struct Band {
    smoke::TypeRow row;
    // The band's index: 0 for the firmwares before the series' first step.
    int band = 0;
};

void PrintTo(const Band& band, std::ostream* os) { *os << band.row.series << " type " << band.row.type << " band " << band.band; }

// The most firmware steps a series has (Dornix VI); a band past a type's steps is skipped.
constexpr int kMostBands = 14;
// A series of more steps meets the bands between its oldest and newest with its first type only.
constexpr qsizetype kStepsOfEveryType = 3;

// The first row of the series in the table of types.
bool FirstTypeOf(const smoke::TypeRow& row)
{
    for (const smoke::TypeRow& other : smoke::Rows)
        if (QLatin1String(other.series) == QLatin1String(row.series))
            return other.type == row.type;
    return false;
}

std::vector<Band> Bands()
{
    std::vector<Band> bands;
    for (const smoke::TypeRow& row : smoke::Rows)
        for (int band = 0; band < kMostBands; ++band)
            bands.push_back({row, band});
    return bands;
}

std::string BandName(const ::testing::TestParamInfo<Band>& info)
{
    return std::string(info.param.row.series) + "_" + std::to_string(info.param.row.type) + "_band"
        + std::to_string(info.param.band);
}

class ReadByCompleteness : public ::testing::TestWithParam<Band> {};

TEST_P(ReadByCompleteness, EveryBlockAFieldIsReadByIsInTheSeriesList)
{
    const Band& param = GetParam();
    const smoke::TypeRow& row = param.row;
    PropertyPrompt prompt;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.path() + QStringLiteral("/settings.pmt");

    // The band's firmware: the oldest the table names before the first step, else the step.
    QList<const char*> steps;
    {
        ImageWindow probe(row, row.firmwares[0], RegisterImage(Fill::Zeros, 0, {}, row.type), ImageWindow::Mode::Identified);
        ASSERT_NE(probe.Device(), nullptr);
        steps = probe.Device()->LayoutFirmwareSteps();
    }
    const bool lastBand = param.band == steps.size();
    if (param.band > steps.size())
        GTEST_SKIP() << "no such band of this type";
    if (param.band != 0 && !lastBand && steps.size() > kStepsOfEveryType && !FirstTypeOf(row))
        GTEST_SKIP() << "a band between the oldest and the newest: the series' first type meets it";
    const char* firmware = param.band == 0 ? (row.firmwares[1] ? row.firmwares[1] : row.firmwares[0]) : steps[param.band - 1];
    SCOPED_TRACE(std::string("firmware ") + firmware);

    for (uint32_t seed : {1u + uint32_t(row.type), 2u + uint32_t(row.type)}) {
        SCOPED_TRACE("meter of seed " + std::to_string(seed));
        const RegisterImage meter = LaidMeterOf(row, QString::fromLatin1(firmware), seed);
        QList<ReadReply> replies;
        {
            ImageWindow walked(row, firmware, meter);
            ASSERT_NE(walked.Frame(), nullptr);
            for (const QString& path : walked.SettingsPaths())
                walked.Select(path);
            replies = walked.Replies();
        }
        ASSERT_FALSE(replies.isEmpty());
        // One window at a time: the windows share the line's name.
        const auto fedWith = [&](const QList<ReadReply>& given, const QList<ReadReply>& after = {}) {
            ImageWindow fed(row, firmware, meter, ImageWindow::Mode::Identified);
            EXPECT_NE(fed.Device(), nullptr);
            fed.Feed(given);
            fed.Feed(after);
            return ModelOf(fed, file);
        };
        QList<TFormDeviceLogic::ReadBlock> listed;
        {
            ImageWindow fed(row, firmware, meter, ImageWindow::Mode::Identified);
            ASSERT_NE(fed.Device(), nullptr);
            listed = fed.Device()->FormatChangingBlocks;
        }
        const Model natural = fedWith(replies);
        ASSERT_FALSE(natural.filed.isEmpty());
        const auto isListed = [&](const Block& block) {
            return std::any_of(listed.begin(), listed.end(),
                               [&](const TFormDeviceLogic::ReadBlock& b) { return b.Is(block.start, block.count); });
        };

        std::set<Block> blocks;
        QHash<QString, QList<uint16_t>> wordsOf;
        for (const ReadReply& reply : replies) {
            const Block block{reply.start, reply.words.size()};
            if (blocks.insert(block).second)
                wordsOf.insert(block.Name(), reply.words);
        }
        // Fields without a record of their words (in either window): the blocks whose change
        // changed them.
        QMap<QString, QSet<QString>> changers;
        QStringList faults;
        for (const Block& block : blocks) {
            for (const Variant& variant : VariantsOf(row.series, block, wordsOf.value(block.Name()))) {
                const Model other = fedWith(WithBlock(replies, block, variant.words));
                QStringList readBy;
                for (auto it = natural.filed.constBegin(); it != natural.filed.constEnd(); ++it) {
                    const QString now = other.filed.value(it.key(), QStringLiteral("(not filed)"));
                    if (now == *it)
                        continue;
                    const bool before = natural.words.contains(it.key());
                    const bool after = other.words.contains(it.key());
                    if (before && after && natural.words.value(it.key()) == other.words.value(it.key()))
                        readBy << QStringLiteral("%1: '%2' became '%3'").arg(it.key(), *it, now);
                    else if (!before || !after)
                        changers[it.key()].insert(block.Name());
                }
                if (readBy.isEmpty())
                    continue;
                if (!isListed(block)) {
                    faults << QStringLiteral("%1 (%2) is not in the list, yet fields read by it changed while their own words "
                                             "did not:\n  %3")
                                  .arg(block.Name(), variant.name, readBy.mid(0, 6).join(QStringLiteral("\n  ")));
                    continue;
                }
                // The block coming again after the others makes what it reads again.
                const Model late = fedWith(replies, {ReadReply{block.start, variant.words}});
                QStringList stale;
                for (auto it = other.filed.constBegin(); it != other.filed.constEnd(); ++it)
                    if (late.filed.value(it.key(), QStringLiteral("(not filed)")) != *it)
                        stale << QStringLiteral("%1: '%2', given the block first '%3'")
                                     .arg(it.key(), late.filed.value(it.key(), QStringLiteral("(not filed)")), *it);
                if (!stale.isEmpty())
                    faults << QStringLiteral("%1 (%2) coming after the others leaves what it reads as it was:\n  %3")
                                  .arg(block.Name(), variant.name, stale.mid(0, 6).join(QStringLiteral("\n  ")));
            }
        }
        // A field without a record: every block that changes it but its own is read by it.
        for (auto it = changers.constBegin(); it != changers.constEnd(); ++it) {
            QStringList unlisted;
            for (const QString& name : *it)
                for (const Block& block : blocks)
                    if (block.Name() == name && !isListed(block))
                        unlisted << name;
            unlisted.sort();
            if (unlisted.size() > 1)
                faults << QStringLiteral("%1 changes with %2, of which only its own may be out of the list")
                              .arg(it.key(), unlisted.join(QStringLiteral(", ")));
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, ReadByCompleteness, ::testing::ValuesIn(Bands()), BandName);

}  // namespace
