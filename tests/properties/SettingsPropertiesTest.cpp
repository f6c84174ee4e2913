// Properties over every settings group of every device type, model and firmware branch, the meter
// one register image:
// - round trip: each page's "Update Device" untouched, then Send All, writes back every register
//   as the meter held it;
// - file round trip: Export, then "Import and Update" into a fresh window whose meter holds other
//   words (other ratios) writes what the first meter held;
// - edits: one field changed (a line typed, a list item picked, a box checked or cleared, a radio
//   button, a date or time picked), then the page's replies, then Update: the field goes as typed
//   (it shows so after the read-back, every other field as before, a number the edit reads anew
//   within half a register step) or is refused naming its caption with nothing queued, the model
//   holding none of it; every other register goes as read;
// - values nobody typed: a file's or the meter's texts sent at other ratios than they were filed or
//   shown at go as their nearest words, and stop no group.
// Each meter holds each field's own values most of the time and raw words the rest (a meter of
// drawn values per seed of NORVEXA_SETTINGS_SEED / NORVEXA_SETTINGS_SEEDS), or all zero or 0xFFFF.
// What a series writes otherwise on purpose is a row of its exceptions table.
// The seeded properties are a CTest test per branch and share of the seeds (..._share1of2 runs the
// first, third, ... seed of the run, with the all-zero meter; ..._share2of2 the second, fourth, ...,
// with the all-0xFFFF meter), so that the seeds CI runs go beside each other within a test's time;
// the nearest-word property also a test per half of its routes (..._imports, ..._pages).

#include "tests/properties/FirmwareGates.h"
#include "tests/properties/SeriesExceptions.h"
#include "tests/properties/SettingsImageWalk.h"
#include "tests/properties/SettingsValueDraw.h"

#include "device/SettingsControlTable.h"
#include "device/SettingsControls.h"
#include "device/SettingsWrite.h"
#include "foundation/IniFile.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDynamicPropertyChangeEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <bit>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace props;

struct Branch {
    smoke::TypeRow row;
    std::string firmware;
    // The row's newest or oldest firmware: every image and property. A gate between them: the
    // round trip of one random image, enough to meet what the gate changes in few seconds.
    bool full = true;
    // The share of the run's seeds a seeded property takes: the seeds share, share + shares, ...
    int share = 0;
    int shares = 1;
    // The routes of the nearest-word property a test takes: every one (-1), the imports' (0) or the
    // pages' (1).
    int routes = -1;
};

// Read once a run: every CTest test starts the program anew, and each instantiation asks.
std::vector<Branch> ReadBranches()
{
    std::vector<Branch> branches;
    for (const smoke::TypeRow& row : smoke::Rows) {
        std::set<std::string> firmwares;
        for (const char* firmware : row.firmwares)
            if (firmware)
                firmwares.insert(firmware);
        // A series whose pages take no firmware is identified without one.
        if (row.firmwares[1])
            for (const std::string& version : GateVersions(QLatin1String(row.series)))
                firmwares.insert(version);
        for (const std::string& firmware : firmwares) {
            const bool full = firmware == row.firmwares[0] || (row.firmwares[1] && firmware == row.firmwares[1]);
            branches.push_back({row, firmware, full});
        }
    }
    return branches;
}

const std::vector<Branch>& Branches()
{
    static const std::vector<Branch> branches = ReadBranches();
    return branches;
}

void PrintTo(const Branch& branch, std::ostream* os)
{
    *os << branch.row.series << " type " << branch.row.type << " firmware " << branch.firmware;
}

std::string BranchName(const ::testing::TestParamInfo<Branch>& info)
{
    std::string firmware = info.param.firmware.empty() ? "any" : info.param.firmware;
    std::replace(firmware.begin(), firmware.end(), '.', '_');
    return std::string(info.param.row.series) + "_" + std::to_string(info.param.row.type) + "_fw" + firmware;
}

// The branches of the seeded properties: each branch of every image a test per share of the
// seeds, a firmware gate between (one drawn meter) one.
std::vector<Branch> SeededBranches(int shares)
{
    std::vector<Branch> seeded;
    for (Branch branch : Branches()) {
        branch.shares = branch.full ? shares : 1;
        for (branch.share = 0; branch.share < branch.shares; ++branch.share)
            seeded.push_back(branch);
    }
    return seeded;
}

std::string SeededName(const ::testing::TestParamInfo<Branch>& info)
{
    const Branch& branch = info.param;
    return BranchName(info)
        + (branch.shares > 1 ? "_share" + std::to_string(branch.share + 1) + "of" + std::to_string(branch.shares) : "")
        + (branch.routes == 0 ? "_imports" : branch.routes == 1 ? "_pages" : "");
}

// The seeded branches, each share of a full branch a test of the imports' routes and one of the
// pages' (a firmware gate between, which the property skips, one).
std::vector<Branch> RoutedBranches(int shares)
{
    std::vector<Branch> routed;
    for (Branch branch : SeededBranches(shares)) {
        if (!branch.full) {
            routed.push_back(branch);
            continue;
        }
        for (branch.routes = 0; branch.routes < 2; ++branch.routes)
            routed.push_back(branch);
    }
    return routed;
}

// The rows of the branch's series that apply to its type and the property.
QList<ExceptionRow> RowsFor(const Branch& branch, Property property)
{
    QList<ExceptionRow> rows;
    for (const ExceptionRow& row : SeriesExceptions::Of(QLatin1String(branch.row.series), QString::fromStdString(branch.firmware)))
        if ((row.type < 0 || row.type == branch.row.type) && row.ForProperty(property))
            rows << row;
    return rows;
}

const ExceptionRow* Excluded(const QList<ExceptionRow>& rows)
{
    for (const ExceptionRow& row : rows)
        if (row.kind == RowKind::Excluded)
            return &row;
    return nullptr;
}

// A row's group ("General", or alternatives "Holiday|Send All") is part of the group's path.
bool GroupMatches(const ExceptionRow& row, const QString& group)
{
    if (!row.group)
        return true;
    const QStringList names = QString::fromLatin1(row.group).split(u'|');
    return std::any_of(names.begin(), names.end(), [&](const QString& name) { return group.contains(name); });
}

// The bits of a register the table leaves uncompared in a group (a derived row: when the edited
// control is the one it names).
uint16_t FreeBits(const QList<ExceptionRow>& rows, const QString& group, uint16_t address, RowKind kind,
                  const QString& control = {})
{
    uint16_t bits = 0;
    for (const ExceptionRow& row : rows)
        if (row.kind == kind && row.Covers(address) && GroupMatches(row, group)
            && (kind != RowKind::Derived || !row.text || control == QLatin1String(row.text)))
            bits |= row.mask;
    return bits;
}

// The Derived rows of the group whose rule says what editing control `edited` shows anew.
QList<ExceptionRow> DerivedRules(const QList<ExceptionRow>& rows, const QString& group, const QString& edited)
{
    QList<ExceptionRow> rules;
    for (const ExceptionRow& row : rows)
        if (row.kind == RowKind::Derived && row.shows && row.derived && GroupMatches(row, group)
            && (!row.text || edited == QLatin1String(row.text)))
            rules << row;
    return rules;
}

const ExceptionRow* RoundedRow(const QList<ExceptionRow>& rows, const QString& group, uint16_t address)
{
    for (const ExceptionRow& row : rows)
        if (row.kind == RowKind::Rounded && row.Covers(address) && GroupMatches(row, group))
            return &row;
    return nullptr;
}

// The bits of a written word StandIn rows account for: each row's bits where the word holds its
// stand-in and the meter's words are none the file's text holds; every bit of a text's word as the
// file holds the text.
uint16_t StandInBits(const QList<ExceptionRow>& rows, const QString& group, uint16_t address, uint16_t word,
                     const HeldWords& held)
{
    uint16_t bits = 0;
    for (const ExceptionRow& row : rows) {
        if (!row.Covers(address) || !GroupMatches(row, group))
            continue;
        if (row.kind == RowKind::Text && TextAsFiled(row, held).value(address - row.first) == word)
            bits = 0xFFFF;
        if (row.kind == RowKind::StandIn && (word & row.mask) == (row.value & row.mask) && !(row.filed && row.filed(row, held)))
            bits |= row.mask;
    }
    return bits;
}

// A register of a list past the length its count register holds.
bool PastListEnd(const QList<ExceptionRow>& rows, const QString& group, uint16_t address,
                 const std::function<uint16_t(uint16_t)>& held)
{
    return std::any_of(rows.begin(), rows.end(), [&](const ExceptionRow& row) {
        if (row.kind != RowKind::ListTail || !row.Covers(address) || !GroupMatches(row, group))
            return false;
        const int length = (held(row.value) & row.mask) >> std::countr_zero(row.mask);
        return address - row.first >= length;
    });
}

QString Hex(uint16_t word)
{
    return QStringLiteral("0x%1").arg(word, 4, 16, QLatin1Char('0'));
}

// The bits of a register a FiledList row checks on its own (its list, its count's bits).
uint16_t FiledListBits(const QList<ExceptionRow>& rows, const QString& group, uint16_t address)
{
    uint16_t bits = 0;
    for (const ExceptionRow& row : rows)
        if (row.kind == RowKind::FiledList && GroupMatches(row, group))
            bits |= row.Covers(address) ? 0xFFFF : address == row.value ? row.mask : 0;
    return bits;
}

// What one group's action did: its writes, or its refusal.
struct GroupResult {
    QString group;
    QList<Written> writes;
    QStringList messages;

    bool Queued() const
    {
        return std::any_of(writes.begin(), writes.end(), [](const Written& w) { return !w.words.isEmpty(); });
    }
};

// A refusal (or nothing queued) fails unless a Refused row of the group names the message; nothing
// queued and nothing said, unless an Unwritten row names the group.
void CheckQueued(const GroupResult& result, const QList<ExceptionRow>& rows, QStringList& faults)
{
    // A group of Send All refused while others went is a refusal too.
    if (result.Queued() && result.messages.isEmpty())
        return;
    const QString message = result.messages.join(QStringLiteral(" | "));
    for (const ExceptionRow& row : rows) {
        if (row.kind == RowKind::Refused && GroupMatches(row, result.group) && row.text && *row.text
            && message.contains(QLatin1String(row.text)))
            return;
        if (row.kind == RowKind::Unwritten && GroupMatches(row, result.group) && !result.Queued() && message.isEmpty())
            return;
    }
    faults << QStringLiteral("%1: %2%3").arg(result.group, result.Queued() ? QStringLiteral("not all queued") : QStringLiteral("nothing queued"),
                                                          message.isEmpty() ? QString() : QStringLiteral(", refused: ") + message);
}

// Every register written equals `held` at its address, but the bits the table frees.
void CheckWords(const GroupResult& result, const QList<ExceptionRow>& rows, const std::function<uint16_t(uint16_t)>& held,
                RowKind freedAlso, QStringList& faults)
{
    for (const Written& write : result.writes) {
        for (qsizetype k = 0; k < write.words.size(); ++k) {
            const auto address = uint16_t(write.start + k);
            const uint16_t free = FreeBits(rows, result.group, address, RowKind::Fixed)
                | FreeBits(rows, result.group, address, freedAlso)
                | (freedAlso == RowKind::NotFiled ? FiledListBits(rows, result.group, address) : 0);
            const uint16_t want = held(address);
            const uint16_t got = write.words[k];
            if (((got ^ want) & ~free) == 0)
                continue;
            if (freedAlso == RowKind::NotFiled
                && (((got ^ want) & ~free & ~StandInBits(rows, result.group, address, got, held)) == 0
                    || PastListEnd(rows, result.group, address, held)))
                continue;
            if (const ExceptionRow* rounded = RoundedRow(rows, result.group, address)) {
                if (rounded->last == rounded->first + 1) {
                    // A single: both its words as written and as held.
                    const qsizetype high = k - (address - rounded->first);
                    if (high >= 0 && high + 1 < write.words.size()) {
                        const auto single = [](uint16_t hi, uint16_t lo) {
                            return double(std::bit_cast<float>((uint32_t(hi) << 16) | lo));
                        };
                        const double g = single(write.words[high], write.words[high + 1]);
                        const double w = single(held(rounded->first), held(uint16_t(rounded->first + 1)));
                        if (std::abs(g - w) <= std::abs(w) * rounded->value / 1000.0 + 0.005)
                            continue;
                    }
                } else {
                    const double allowed = std::abs(double(want)) * rounded->value / 1000.0 + 1;
                    if (std::abs(double(got) - double(want)) <= allowed)
                        continue;
                }
            }
            faults << QStringLiteral("%1: register %2 written %3, the meter held %4 (%5)")
                          .arg(result.group, Hex(address), Hex(got), Hex(want), write.request.left(60));
        }
    }
}

// A list an older file holds only the named entries of: written as the meter's list with the
// registers the file names no entry for left out (the rest in order, then zeros), its count as
// what remains. `filed`: the file's text.
void CheckFiledLists(const GroupResult& result, const QList<ExceptionRow>& rows, const HeldWords& held,
                     const QString& filed, QStringList& faults)
{
    QHash<uint16_t, uint16_t> written;
    for (const Written& write : result.writes)
        for (qsizetype k = 0; k < write.words.size(); ++k)
            written.insert(uint16_t(write.start + k), write.words[k]);
    for (const ExceptionRow& row : rows) {
        if (row.kind != RowKind::FiledList || !GroupMatches(row, result.group) || !written.contains(row.value))
            continue;
        const int shift = std::countr_zero(row.mask);
        const int length = row.last - row.first + 1;
        const auto countOf = [&](uint16_t word) { return std::min(int((word & row.mask) >> shift) / row.unit, length); };
        const int heldCount = countOf(held(row.value));
        const int count = countOf(written.value(row.value));
        const QString where = QStringLiteral("%1: the list at %2").arg(result.group, Hex(row.first));
        QList<uint16_t> list;
        for (int k = 0; k < length; ++k) {
            const auto address = uint16_t(row.first + k);
            if (!written.contains(address)) {
                faults << where + QStringLiteral(": register %1 not written").arg(Hex(address));
                break;
            }
            if (k < count)
                list << written.value(address);
            else if (written.value(address) != 0)
                faults << where + QStringLiteral(": register %1 past the count %2 written %3")
                                      .arg(Hex(address)).arg(count).arg(Hex(written.value(address)));
        }
        const auto names = [&](uint16_t reg) {
            return QRegularExpression(QStringLiteral("[=;]%1: ").arg(reg, 4, 16, QLatin1Char('0')).toUpper()).match(filed).hasMatch();
        };
        qsizetype next = 0;
        for (int k = 0; k < heldCount; ++k) {
            // A named entry of two registers whose second the meter did not list (the older program
            // filed the value by its name): the entry goes whole.
            while (next > 0 && next < list.size() && list[next] == list[next - 1] + 1 && names(list[next - 1])
                   && list[next] != held(uint16_t(row.first + k)))
                ++next;
            const uint16_t reg = held(uint16_t(row.first + k));
            if (next < list.size() && list[next] == reg) {
                ++next;
                continue;
            }
            // Left out: the file must name no entry of it.
            if (names(reg))
                faults << where + QStringLiteral(": register %1 the file names was left out").arg(Hex(reg));
        }
        while (next > 0 && next < list.size() && list[next] == list[next - 1] + 1 && names(list[next - 1]))
            ++next;
        if (next < list.size())
            faults << where + QStringLiteral(": written %1, not the meter's list in order with some left out")
                                  .arg(Hex(list[next]));
    }
}

QString Report(const QStringList& faults)
{
    QStringList shown = faults.mid(0, 25);
    if (faults.size() > shown.size())
        shown << QStringLiteral("... and %1 more").arg(faults.size() - shown.size());
    return shown.join(u'\n');
}

// The seeds CI runs per property and branch (NORVEXA_SETTINGS_SEEDS runs more).
constexpr int kCiSeeds = 2;

struct Image {
    Fill fill;
    uint32_t seed;
    // Each field drawn from its own values over the seed's raw words (most of them), or raw words only.
    bool drawn = false;

    std::string Name() const
    {
        if (!drawn)
            return std::string(FillName(fill)) + " image";
        return "drawn image, seed " + std::to_string(seed) + " (NORVEXA_SETTINGS_SEED=" + std::to_string(seed)
            + " NORVEXA_SETTINGS_SEEDS=1)";
    }
};

// The seeds of the run (NORVEXA_SETTINGS_SEED / NORVEXA_SETTINGS_SEEDS) the branch's share takes.
QList<uint32_t> SeedsOf(const Branch& branch)
{
    return ShareOfSeeds(kCiSeeds, branch.share, branch.shares);
}

// A meter of drawn values for each seed of the branch's share, then the all-zero meter (the first
// share) and the all-0xFFFF meter (the second, or the first of one).
QList<Image> Images(const Branch& branch, bool withFills = true)
{
    QList<Image> images;
    for (uint32_t seed : SeedsOf(branch))
        images << Image{Fill::Random, seed, true};
    if (withFills && branch.share == 0)
        images << Image{Fill::Zeros, 0};
    if (withFills && branch.share == 1 % branch.shares)
        images << Image{Fill::Ones, 0};
    return images;
}

double NumberIn(const QString& text, bool* ok)
{
    static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?"));
    const QRegularExpressionMatch m = number.match(text);
    *ok = m.hasMatch();
    return m.hasMatch() ? m.captured(0).toDouble() : 0;
}

// A text shown again as the one typed: the same, or the same number to within half a unit of the
// last digit of each text, or of half its register's step (a table's step). A register of a step
// coarser than the typed digits is a Nearest row's, shown within a hundredth of the number.
bool ShowsAsTyped(const QString& typed, const QString& shown, double step, bool nearest = false)
{
    bool typedOk = false, shownOk = false;
    const double typedNumber = NumberIn(typed, &typedOk), shownNumber = NumberIn(shown, &shownOk);
    const double off = std::abs(typedNumber - shownNumber);
    return shown == typed
        || (typedOk && shownOk
            && (off <= 0.5 * (DigitUnit(typed) + DigitUnit(shown)) + 1e-9 || off <= step / 2
                || (nearest && off <= std::abs(typedNumber) * 0.01 + 0.01)));
}

// A fault of an edit a Pending row names: printed, not failed.
bool PendingFault(const QList<ExceptionRow>& rows, const QString& group, const QString& control, const char* kind,
                  const QString& fault)
{
    for (const ExceptionRow& row : rows)
        if (row.kind == RowKind::Pending && GroupMatches(row, group) && row.shows && QLatin1String(row.shows) == QLatin1String(kind)
            && (!row.text || control.startsWith(QLatin1String(row.text)))) {
            std::cout << "pending (" << row.reason << "): " << fault.toStdString() << "\n";
            return true;
        }
    return false;
}

// A setpoint of a quantity no list names stands as its plain register: a whole number goes as
// typed, any other text as 0 (the field showed a whole number before).
bool PlainRegisterZero(const QString& typed, const QString& shown, const QString& was)
{
    bool typedWhole = false, wasWhole = false;
    typed.trimmed().toLongLong(&typedWhole);
    was.trimmed().toLongLong(&wasWhole);
    return !typedWhole && wasWhole && shown == QLatin1String("0");
}

// The step of a control's number (a Step row of its page), 0 where none.
double StepOf(const QList<ExceptionRow>& rows, const QString& path, const QString& control)
{
    for (const ExceptionRow& row : rows)
        if (row.kind == RowKind::Step && GroupMatches(row, path) && row.text && control.startsWith(QLatin1String(row.text)))
            return row.value;
    return 0;
}

// A control a row of the kind names (Unsent: the write of this firmware sends another value in its
// field's place; Nearest: its number goes as the nearest word its register holds).
bool RowNames(const QList<ExceptionRow>& rows, RowKind kind, const QString& path, const QString& control)
{
    return std::any_of(rows.begin(), rows.end(), [&](const ExceptionRow& row) {
        if (row.kind != kind || !GroupMatches(row, path) || !row.text)
            return false;
        // "EditM*_AO*InputPoint": a pattern of the names.
        const QString text = QLatin1String(row.text);
        return text.contains(u'*') ? QRegularExpression(QRegularExpression::wildcardToRegularExpression(text + u'*'))
                                         .match(control)
                                         .hasMatch()
                                   : control.startsWith(text);
    });
}

// What is wrong with a round text typed into a field the ratios scale, "" if nothing: it goes as
// the nearest value its register holds where that lies within half a unit of the typed text's last
// digit (it shows so after the read-back); otherwise it is refused naming the field and the
// nearest, the refused text neither filed nor shown again. A field of a Nearest row goes as the
// nearest however far (shown within a hundredth of the typed number).
QString RoundTextFault(const DrawnField& field, const QList<ExceptionRow>& rows)
{
    const bool nearest = RowNames(rows, RowKind::Nearest, field.path, field.control);
    // The text the field showed for the meter's word, typed back once the round text went, goes
    // as that word and shows as typed: a text this program shows is never refused nor moved to
    // another value.
    if (!field.typedBack.isEmpty())
        return QStringLiteral("went; then '%1', as it showed the meter's word, typed back: %2").arg(field.was, field.typedBack);
    // A field a Nearest row names is not judged by what it went as.
    if (field.refused.isEmpty())
        return nearest || ShowsAsTyped(field.drawn, field.shown, StepOf(rows, field.path, field.control))
            ? QString()
            : QStringLiteral("went, shows '%1' after the read-back").arg(field.shown);
    if (field.kept)
        return QStringLiteral("refused, but filed or shown again: ") + field.refused;
    // A refusal is of the text typed: a field left as the meter held it is never refused.
    if (!field.refused.contains(u'\'' + field.drawn + u'\''))
        return QStringLiteral("refused over another text: ") + field.refused;
    // A grid's row caption "#4" is named as the rule it numbers ("Alarm rule 4, Setpoint").
    const QString number = QString(field.caption).remove(u'#').trimmed();
    if (!field.caption.isEmpty() && !field.refused.contains(field.caption)
        && !(field.caption.startsWith(u'#')
             && QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(number))).match(field.refused).hasMatch()))
        return QStringLiteral("refused without naming its caption: ") + field.refused;
    if (RefusedThoughNear(field.refused))
        return QStringLiteral("refused although the nearest value held lies within half a unit of its last digit: ")
            + field.refused;
    if (!field.refused.contains(QStringLiteral("the nearest is")) && !field.refused.contains(QStringLiteral("out of range")))
        return QStringLiteral("refused without naming the nearest value held: ") + field.refused;
    return {};
}

// The meter of an image (its fields drawn in a window of their own, whose boxes the prompt answers).
// Every field drawn shows what it was drawn as once its page is read again from what it wrote (a
// number within its register's step), so a decoder or writer that drops a field's value (a flag read
// or sent always 0 or 1, a setpoint rounded, hours and minutes swapped) fails here. With
// `roundTexts` the meter's ratios are then set as meters use them (CT 150/5 for an odd seed, CT 1000/5
// with PT 10000/100 or ratios drawn for an even one) and round texts typed into the fields they scale.
RegisterImage MeterOf(const Branch& branch, const Image& image, const QList<ExceptionRow>& rows, PropertyPrompt& prompt,
                      bool roundTexts = false)
{
    RegisterImage meter(image.fill, image.seed, rows, branch.row.type);
    if (image.drawn) {
        QList<DrawnField> readBack;
        meter.Lay(DrawnWords(branch.row, branch.firmware.c_str(), meter, image.seed, prompt, &readBack, roundTexts));
        QStringList faults;
        for (const DrawnField& field : readBack) {
            if (field.round) {
                if (const QString fault = RoundTextFault(field, rows); !fault.isEmpty())
                    faults << QStringLiteral("%1, %2 (%3) typed '%4' at %5: %6")
                                  .arg(field.path, field.control, field.caption, field.drawn, field.ratios, fault);
                continue;
            }
            if (!field.refusal.isEmpty()) {
                faults << QStringLiteral("%1, %2 drawn as '%3' is refused although the nearest value its register "
                                         "holds lies within half a unit of its last digit: %4")
                              .arg(field.path, field.control, field.drawn, field.refusal);
                continue;
            }
            if (field.line ? ShowsAsTyped(field.drawn, field.shown, StepOf(rows, field.path, field.control))
                        || PlainRegisterZero(field.drawn, field.shown, field.was)
                           : field.shown == field.drawn)
                continue;
            if (RowNames(rows, RowKind::Unsent, field.path, field.control)
                || (field.line && RowNames(rows, RowKind::Nearest, field.path, field.control)))
                continue;
            // A number another field's quantity shows (a Derived row's), drawn while that quantity
            // was drawn as none: it shows no text, as the row's rule checks on an edit.
            if (field.shown.isEmpty() && std::any_of(rows.begin(), rows.end(), [&](const ExceptionRow& row) {
                    return row.kind == RowKind::Derived && row.shows && row.derived && GroupMatches(row, field.path)
                        && field.control.startsWith(QLatin1String(row.shows));
                }))
                continue;
            const QString fault = QStringLiteral("%1, %2 drawn as '%3' shows '%4' after the read-back")
                                      .arg(field.path, field.control, field.drawn, field.shown);
            if (!PendingFault(rows, field.path, field.control, "shown", fault))
                faults << fault;
        }
        EXPECT_TRUE(faults.isEmpty()) << image.Name() << ":\n" << Report(faults).toStdString();
    }
    return meter;
}

// The meter with its data-log stamps (Stamp rows) laid by the seed, each in turn: a date and time
// that forms with a second byte of its own, never set (zero bytes), or bytes of no date and no
// time of day with a second byte; in an odd seed the mode whose pickers take entries. An edit of
// one stamp's picker then meets the other in each of these.
RegisterImage WithStamps(RegisterImage meter, const QList<ExceptionRow>& rows, uint32_t seed)
{
    QHash<uint16_t, uint16_t> words = meter.Drawn();
    uint32_t k = 0;
    for (const ExceptionRow& row : rows) {
        if (row.kind != RowKind::Stamp)
            continue;
        const auto at = [&](int offset) { return uint16_t(row.first + offset); };
        switch ((seed + k++) % 3) {
        case 0:
            words[at(0)] = uint16_t(((20 + seed % 60) << 8) | (1 + seed % 12));
            words[at(1)] = uint16_t(((1 + seed % 28) << 8) | (seed % 24));
            words[at(2)] = uint16_t((((seed * 7) % 60) << 8) | (1 + seed % 59));
            break;
        case 1:
            words[at(0)] = words[at(1)] = words[at(2)] = 0;
            break;
        default:
            // Month 13, day 32, hour 25, minute 61, second 37.
            words[at(0)] = uint16_t(((seed % 100) << 8) | 13);
            words[at(1)] = uint16_t((32 << 8) | 25);
            words[at(2)] = uint16_t((61 << 8) | 37);
            break;
        }
        if (row.mask && seed % 2)
            words[row.last] = uint16_t((meter.Held(row.last) & ~row.mask) | (row.value & row.mask));
    }
    meter.Lay(words);
    return meter;
}

// Every settings page shown in turn, each "Update Device" pressed untouched; then Send All. With
// `unsentRatios` (a file to export to), the ratio fields of every page are first typed to other
// ratios meters use and exported without being sent, so the model holds ratios the meter does not:
// every other page still writes what the meter held (its setpoints scaled by the meter's ratios).
// The pages holding them go last, their ratios put back as they showed first.
QList<GroupResult> UpdateEveryGroup(ImageWindow& window, PropertyPrompt& prompt, const QString& unsentRatios = {},
                                    uint32_t seed = 0)
{
    QStringList paths = window.SettingsPaths();
    QHash<QString, QList<std::pair<QString, QString>>> typed;
    if (!unsentRatios.isEmpty()) {
        ValueDraw draw(seed * 31 + 5);
        for (const QString& path : paths) {
            TDevicePage* page = window.Select(path);
            for (QWidget* control : page ? FieldControls(page) : QList<QWidget*>()) {
                auto* edit = qobject_cast<QLineEdit*>(control);
                if (!edit)
                    continue;
                QString ratio = draw.Ratio(edit);
                for (int tries = 0; tries < 4 && ratio == edit->text(); ++tries)
                    ratio = draw.Ratio(edit);
                if (ratio.isEmpty() || ratio == edit->text())
                    continue;
                typed[path].append({edit->objectName(), edit->text()});
                edit->setText(ratio);
                emit edit->editingFinished();
            }
            // The export takes the page shown into the model.
            if (typed.contains(path))
                window.Device()->ExportSettings(unsentRatios, true);
        }
        std::stable_partition(paths.begin(), paths.end(), [&](const QString& path) { return !typed.contains(path); });
    }
    QList<GroupResult> results;
    for (const QString& path : paths) {
        TDevicePage* page = window.Select(path);
        if (!page)
            continue;
        for (const auto& [name, text] : typed.value(path))
            if (auto* edit = page->findChild<QLineEdit*>(name)) {
                edit->setText(text);
                emit edit->editingFinished();
            }
        const int buttons = int(ImageWindow::UpdateButtons(page).size());
        for (int b = 0; b < buttons; ++b) {
            page = window.Select(path);
            const QList<QPushButton*> now = page ? ImageWindow::UpdateButtons(page) : QList<QPushButton*>();
            if (b >= now.size())
                break;
            GroupResult result{path + (buttons > 1 ? QStringLiteral(" #%1").arg(b + 1) : QString()), {}, {}};
            prompt.messages.clear();
            result.writes = window.Run([&] { now[b]->click(); });
            result.messages = prompt.messages;
            results << result;
        }
    }
    GroupResult all{QStringLiteral("Send All"), {}, {}};
    prompt.messages.clear();
    all.writes = window.Run([&] { window.Device()->SendAllSettings(); });
    all.messages = prompt.messages;
    results << all;
    return results;
}

class SettingsProperties : public ::testing::TestWithParam<Branch> {
protected:
    std::string Firmware() const { return GetParam().firmware; }
    // The meter a window exports from, another of other words, and the settings pages of the first.
    struct Meters {
        RegisterImage source;
        RegisterImage other;
        QStringList paths;
    };
    Meters TwoMeters(const QList<ExceptionRow>& rows, PropertyPrompt& prompt) const;
    // Skips the test where a row of the branch excludes it, and on a firmware gate between the
    // newest and oldest, which takes the round trip only (the caller returns when IsSkipped()).
    void SkipUnlessFullBranch(const QList<ExceptionRow>& rows)
    {
        if (const ExceptionRow* excluded = Excluded(rows))
            GTEST_SKIP() << "excluded: " << excluded->reason;
        if (!GetParam().full)
            GTEST_SKIP() << "a firmware gate between the newest and oldest: round trip only";
    }
};

// The properties that draw their meters from the seeds: a test per branch and share of them.
class SettingsPropertiesBySeed : public SettingsProperties {};
// The nearest-word property: a test per branch, share of the seeds and its routes' half.
class SettingsPropertiesByRoute : public SettingsProperties {};

TEST(SettingsPropertiesCoverage, EveryDeviceTypeAndSeriesHasItsRows)
{
    QSet<int> types;
    QSet<QString> series;
    for (const smoke::TypeRow& row : smoke::Rows) {
        types.insert(row.type);
        series.insert(QLatin1String(row.series));
    }
    for (int type = 0; type < DeviceTypeCount; ++type)
        EXPECT_TRUE(types.contains(type)) << "device type " << type << " is walked by no row";
    for (const QString& name : series)
        EXPECT_TRUE(SeriesExceptions::Series().contains(name)) << name.toStdString() << " has no exceptions table";
    // Each row says what it frees by rule: a stand-in where the meter's words are none the file
    // holds, a refusal of a group by its message.
    for (const QString& name : series)
        for (const ExceptionRow& row : SeriesExceptions::Of(name)) {
            if (row.kind == RowKind::StandIn) {
                EXPECT_NE(row.filed, nullptr) << name.toStdString() << ": " << row.reason;
            }
            // A refusal by the words it says, never by an empty text, which every message holds.
            if (row.kind == RowKind::Refused) {
                EXPECT_TRUE(row.group && row.text && *row.text) << name.toStdString() << ": " << row.reason;
            }
            if (row.kind == RowKind::Unwritten) {
                EXPECT_TRUE(row.group && !row.text) << name.toStdString() << ": " << row.reason;
            }
            if (row.kind == RowKind::Derived && row.shows) {
                EXPECT_TRUE(row.text && row.derived) << name.toStdString() << ": " << row.reason;
            }
        }
    // Each series with firmware gates meets each of them.
    for (const QString& name : series) {
        if (name != QStringLiteral("Dornix") && name != QStringLiteral("DornixZ")) {
            EXPECT_FALSE(GateVersions(name).empty()) << name.toStdString();
        }
    }
}

TEST_P(SettingsPropertiesBySeed, UntouchedGroupsWriteBackWhatTheMeterHeld)
{
    const QList<ExceptionRow> rows = RowsFor(GetParam(), Property::RoundTrip);
    if (const ExceptionRow* excluded = Excluded(rows))
        GTEST_SKIP() << "excluded: " << excluded->reason;
    PropertyPrompt prompt;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A firmware gate between the newest and oldest: one drawn meter.
    const QList<Image> images = GetParam().full ? Images(GetParam()) : Images(GetParam(), false).mid(0, 1);
    for (const Image& image : images) {
        SCOPED_TRACE(image.Name());
        // The newest and oldest firmware of a type: its drawn meters take round texts at ratios meters use.
        ImageWindow window(GetParam().row, Firmware().c_str(), MeterOf(GetParam(), image, rows, prompt, GetParam().full));
        ASSERT_NE(window.Frame(), nullptr);
        QStringList faults;
        // A drawn meter's pages go while the model holds ratios typed and exported but not sent.
        const QString unsent = image.drawn ? folder.filePath(QStringLiteral("unsent.pmt")) : QString();
        for (const GroupResult& result : UpdateEveryGroup(window, prompt, unsent, image.seed)) {
            CheckQueued(result, rows, faults);
            CheckWords(result, rows, [&](uint16_t a) { return window.Image().Held(a); }, RowKind::Fixed, faults);
        }
        EXPECT_TRUE(faults.isEmpty()) << Report(faults).toStdString();
    }
}

// The settings paths under which a logic form queued writes, as its writers queued them.
class QueueingPaths final : public QObject {
public:
    explicit QueueingPaths(TFormDeviceLogic* device)
        : m_device(device)
    {
        device->installEventFilter(this);
    }
    ~QueueingPaths() override
    {
        if (m_device)
            m_device->removeEventFilter(this);
    }
    QStringList paths;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_device && event->type() == QEvent::DynamicPropertyChange
            && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kWritesQueuedProperty
            && !paths.contains(m_device->SettingsPath))
            paths << m_device->SettingsPath;
        return false;
    }

private:
    QPointer<TFormDeviceLogic> m_device;
};

// Send All and the settings pages agree on the groups a model and firmware have: every group Send
// All writes has its page offered in the settings tree, and every page offered whose "Update Device"
// writes a group is written by Send All, or Send All names it to the user as left out. Over every
// device type and every firmware version the series' code compares with, on an all-zero meter.
TEST_P(SettingsProperties, SendAllWritesTheGroupsWhosePagesAreOffered)
{
    const QList<ExceptionRow> rows = RowsFor(GetParam(), Property::RoundTrip);
    if (const ExceptionRow* excluded = Excluded(rows))
        GTEST_SKIP() << "excluded: " << excluded->reason;
    PropertyPrompt prompt;
    ImageWindow window(GetParam().row, Firmware().c_str(), RegisterImage(Fill::Zeros, 0, rows, GetParam().row.type));
    ASSERT_NE(window.Frame(), nullptr);
    // Each page shown once (its reads answered, the secrets of its group read from the meter).
    QStringList offered;
    for (const QString& path : window.SettingsPaths()) {
        const TDevicePage* page = window.Select(path);
        if (page && !ImageWindow::UpdateButtons(page).isEmpty())
            offered << path;
    }
    ASSERT_FALSE(offered.isEmpty());
    prompt.messages.clear();
    QueueingPaths queued(window.Device());
    window.Run([&] { window.Device()->SendAllSettings(); });
    const QString told = prompt.messages.join(QStringLiteral(" | "));
    QStringList faults;
    for (const QString& path : queued.paths)
        if (!offered.contains(path))
            faults << QStringLiteral("Send All writes \"%1\", whose page the settings tree does not offer").arg(path);
    for (const QString& path : offered)
        if (!queued.paths.contains(path) && !told.contains(path.section(QStringLiteral(" > "), -1)))
            faults << QStringLiteral("the page \"%1\" writes its group; Send All leaves it out without a word").arg(path);
    EXPECT_TRUE(faults.isEmpty()) << "offered: " << offered.join(QStringLiteral(", ")).toStdString()
                                  << "\nSend All: " << queued.paths.join(QStringLiteral(", ")).toStdString()
                                  << "\ntold: " << told.toStdString() << "\n" << Report(faults).toStdString();
}

// A fresh window over another meter (other words everywhere, its ratios included) imports the
// file and sends every group: each register goes as held gives it (what the source meter held).
void ImportAndUpdate(const Branch& branch, const RegisterImage& meter, const QString& file,
                     const std::function<uint16_t(uint16_t)>& held, const QList<ExceptionRow>& rows,
                     PropertyPrompt& prompt)
{
    ImageWindow fresh(branch.row, branch.firmware.c_str(), meter);
    ASSERT_NE(fresh.Frame(), nullptr);
    for (const QString& path : fresh.SettingsPaths())
        fresh.Select(path);
    EXPECT_TRUE(fresh.Device()->ImportSettings(file));
    prompt.messages.clear();
    GroupResult result{QStringLiteral("Import and Update"), {}, {}};
    result.writes = fresh.Run([&] { fresh.Device()->SendAllSettings(); });
    result.messages = prompt.messages;
    QStringList faults;
    CheckQueued(result, rows, faults);
    CheckWords(result, rows, held, RowKind::NotFiled, faults);
    QFile filed(file);
    EXPECT_TRUE(filed.open(QIODevice::ReadOnly));
    CheckFiledLists(result, rows, held, QString::fromLatin1(filed.readAll()), faults);
    EXPECT_TRUE(faults.isEmpty()) << Report(faults).toStdString();
}

TEST_P(SettingsPropertiesBySeed, ImportAndUpdateWritesWhatTheSourceMeterHeld)
{
    const QList<ExceptionRow> rows = RowsFor(GetParam(), Property::FileRoundTrip);
    SkipUnlessFullBranch(rows);
    if (IsSkipped())
        return;
    PropertyPrompt prompt;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Image& image : Images(GetParam())) {
        SCOPED_TRACE(image.Name());
        const QString file = folder.filePath(QStringLiteral("meter%1%2.pmt").arg(int(image.fill)).arg(image.seed));
        const RegisterImage source = MeterOf(GetParam(), image, rows, prompt);
        {
            ImageWindow window(GetParam().row, Firmware().c_str(), source);
            ASSERT_NE(window.Frame(), nullptr);
            for (const QString& path : window.SettingsPaths())
                window.Select(path);
            window.Device()->ExportSettings(file, true);
        }
        ASSERT_TRUE(QFile::exists(file));
        ImportAndUpdate(GetParam(), MeterOf(GetParam(), Image{Fill::Random, image.seed + 7777, true}, rows, prompt), file,
                        [&](uint16_t a) { return source.Held(a); }, rows, prompt);
    }
}

// A window over meter where every settings page but `skipped` was shown: what it was told when it
// exported file, and the registers the page reads (shown after the export).
struct PageNeverShown {
    QHash<uint16_t, uint16_t> answered;
    QSet<uint16_t> pageRegisters;
};

PageNeverShown ExportWithoutPage(const Branch& branch, const RegisterImage& meter, const QString& skipped,
                                 const QString& file)
{
    PageNeverShown result;
    ImageWindow window(branch.row, branch.firmware.c_str(), meter);
    EXPECT_NE(window.Frame(), nullptr);
    if (!window.Frame())
        return result;
    for (const QString& path : window.SettingsPaths())
        if (path != skipped)
            window.Select(path);
    result.answered = window.Answered();
    window.Device()->ExportSettings(file, true);
    const qsizetype before = window.Replies().size();
    window.Select(skipped);
    for (const ReadReply& reply : window.Replies().mid(before))
        for (qsizetype k = 0; k < reply.words.size(); ++k)
            result.pageRegisters.insert(uint16_t(reply.start + k));
    return result;
}

QStringList SettingsPathsOf(const Branch& branch, const RegisterImage& meter)
{
    ImageWindow window(branch.row, branch.firmware.c_str(), meter);
    EXPECT_NE(window.Frame(), nullptr);
    return window.Frame() ? window.SettingsPaths() : QStringList();
}

SettingsProperties::Meters SettingsProperties::TwoMeters(const QList<ExceptionRow>& rows, PropertyPrompt& prompt) const
{
    RegisterImage source = MeterOf(GetParam(), Image{Fill::Random, 31, true}, rows, prompt);
    RegisterImage other = MeterOf(GetParam(), Image{Fill::Random, 31 + 7777, true}, rows, prompt);
    QStringList paths = SettingsPathsOf(GetParam(), source);
    return {std::move(source), std::move(other), std::move(paths)};
}

// A field of a block a window never read is filed blank, and a blank filed so gives the window it
// goes into nothing: each key the file holds blank that the other window filed with a value
// before the import, it files with that same value after it. Judged on the files, each settings page
// in turn never shown; the keys filed blank there that the other window holds show that the case
// happened.
TEST_P(SettingsProperties, AFieldOfAPageNeverShownIsFiledBlankAndGivesTheImportingWindowNothing)
{
    const QList<ExceptionRow> rows = RowsFor(GetParam(), Property::FileRoundTrip);
    SkipUnlessFullBranch(rows);
    if (IsSkipped())
        return;
    PropertyPrompt prompt;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto [source, other, paths] = TwoMeters(rows, prompt);
    const auto values = [](const QString& file) {
        const IniFile ini(file);
        QHash<QString, QString> all;
        for (const QString& section : ini.sectionNames())
            for (const QString& key : ini.keyNames(section))
                all.insert(section + u'/' + key, ini.readString(section, key));
        return all;
    };
    int givenNothing = 0;
    int unread = 0;
    for (const QString& skipped : paths) {
        SCOPED_TRACE("never shown: " + skipped.toStdString());
        const QString index = QString::number(paths.indexOf(skipped));
        const QString file = folder.filePath(QStringLiteral("page%1.pmt").arg(index));
        const PageNeverShown exported = ExportWithoutPage(GetParam(), source, skipped, file);
        for (const uint16_t a : exported.pageRegisters)
            unread += exported.answered.contains(a) ? 0 : 1;
        const QString before = folder.filePath(QStringLiteral("before%1.pmt").arg(index));
        const QString after = folder.filePath(QStringLiteral("after%1.pmt").arg(index));
        {
            ImageWindow window(GetParam().row, Firmware().c_str(), other);
            ASSERT_NE(window.Frame(), nullptr);
            for (const QString& path : window.SettingsPaths())
                window.Select(path);
            window.Device()->ExportSettings(before, true);
            ASSERT_TRUE(window.Device()->ImportSettings(file));
            window.Device()->ExportSettings(after, true);
        }
        const QHash<QString, QString> filed = values(file);
        const QHash<QString, QString> held = values(before);
        const QHash<QString, QString> kept = values(after);
        QStringList faults;
        for (auto it = filed.cbegin(); it != filed.cend(); ++it) {
            if (!it.value().trimmed().isEmpty() || held.value(it.key()).trimmed().isEmpty())
                continue;
            ++givenNothing;
            if (kept.value(it.key()) != held.value(it.key()))
                faults << QStringLiteral("%1: filed blank, the window held \"%2\", now \"%3\"")
                              .arg(it.key(), held.value(it.key()), kept.value(it.key()));
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
    if (unread == 0)
        GTEST_SKIP() << "every register a settings page reads is read with the others";
    EXPECT_GT(givenNothing, 0) << "no field was filed blank that the importing window held";
}

// A file exported while one settings page had never been shown, so that the blocks only it reads
// never came, goes into a window over another meter: Import and Update puts on the wire, at every
// register the source window was never answered for, the word the other meter holds (no default
// of the source window goes over it), and elsewhere what the source meter held. Each settings page
// in turn; the registers of a page no other read brought show that the case happened.
TEST_P(SettingsProperties, AFileExportedBeforeAPageWasReadLeavesItsBlocksAsTheOtherMeterHoldsThem)
{
    const QList<ExceptionRow> rows = RowsFor(GetParam(), Property::FileRoundTrip);
    SkipUnlessFullBranch(rows);
    if (IsSkipped())
        return;
    PropertyPrompt prompt;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto [source, drawn, paths] = TwoMeters(rows, prompt);
    int unread = 0;
    for (const QString& skipped : paths) {
        SCOPED_TRACE("never shown: " + skipped.toStdString());
        const QString file = folder.filePath(QStringLiteral("page%1.pmt").arg(paths.indexOf(skipped)));
        const auto [answered, pageRegisters] = ExportWithoutPage(GetParam(), source, skipped, file);
        ASSERT_TRUE(QFile::exists(file));
        for (const uint16_t a : pageRegisters)
            unread += answered.contains(a) ? 0 : 1;
        // The other meter holds other words only in the registers of the page that no other page's
        // read told the source window: what the file gives the other pages goes at the ratios the
        // source meter held (a page that reads the ratios again with its own blocks keeps them).
        RegisterImage other = source;
        for (const uint16_t a : pageRegisters)
            if (!answered.contains(a))
                other.Write(a, drawn.Held(a));
        // What the source window was told, else what the other meter holds.
        const auto held = [&](uint16_t a) { return answered.value(a, other.Now(a)); };
        ImportAndUpdate(GetParam(), other, file, held, rows, prompt);
    }
    if (unread == 0)
        GTEST_SKIP() << "every register a settings page reads is read with the others";
}

// A value of a line's own at pass 0 or 1: its range's low bound and the next; the first days and
// times of its format; "0.0.0.0" and "1.1.1.1" for a network address; 0 and 1 for a number (1 and 2
// for a ratio); "A" for a text at pass 1. None where nothing names its values (the device address, a
// format of its own).
std::optional<QString> EntryOf(const QLineEdit* edit, int pass)
{
    const QString hint = edit->toolTip();
    const QString name = edit->objectName();
    if (name.contains(QStringLiteral("Address"), Qt::CaseInsensitive) || name.contains(QStringLiteral("DevAddr"))
        || hint.contains(QStringLiteral("1~247")))
        return std::nullopt;
    if (hint.contains(QStringLiteral("HH:MM:SS")))
        return pass ? QStringLiteral("01 01:01:01") : QStringLiteral("00 00:00:00");
    if (hint.contains(QStringLiteral("HH:MM")))
        return pass ? QStringLiteral("01:01 1") : QStringLiteral("00:00 0");
    if (hint.contains(QStringLiteral("MM-DD")))
        return pass ? QStringLiteral("02-02 1") : QStringLiteral("01-01 0");
    static const QRegularExpression range(QStringLiteral("Range: *([0-9]+)(\\.[0-9]+)?(~| or )([0-9]+)(\\.[0-9]+)?"));
    if (const QRegularExpressionMatch m = range.match(hint); m.hasMatch()) {
        const int low = m.captured(1).toInt();
        const int value = pass == 0 || m.captured(3) != QStringLiteral("~") ? (pass ? m.captured(4).toInt() : low)
                                                                            : std::min(low + 1, m.captured(4).toInt());
        QString text = m.captured(1).size() > 1 && m.captured(1).startsWith(u'0')
                           ? QStringLiteral("%1").arg(value, int(m.captured(1).size()), 10, QLatin1Char('0'))
                           : QString::number(value);
        if (!m.captured(2).isEmpty())
            text += u'.' + QString(m.captured(2).size() - 1, u'0');
        return text;
    }
    static const QRegularExpression number(QStringLiteral("^ *-?[0-9]+(\\.[0-9]+)? *$"));
    static const QRegularExpression address(QStringLiteral("^ *[0-9]{0,3}(\\. *[0-9]{0,3}){3} *$"));
    if (name.startsWith(QStringLiteral("MaskEdit")) || address.match(edit->text()).hasMatch())
        return pass ? QStringLiteral("1.1.1.1") : QStringLiteral("0.0.0.0");
    // A ratio is never 0.
    if (number.match(edit->text()).hasMatch())
        return QString::number(name.contains(QStringLiteral("Ratio")) ? pass + 1 : pass);
    // A text cleared is none: a file holds a blank for what it does not know.
    if (!hint.isEmpty() || edit->text().contains(u':') || pass == 0)
        return std::nullopt;
    return QStringLiteral("A");
}

// Every entry a user can make on a page at its `pass`-th value (a line's as EntryOf gives it, a
// list's first or second item, the first or second radio button, a box cleared or checked), as a
// user makes it; what each entry then shows, by the control's name, for those the entry changed.
// A control the entries before it took away (a list that rebuilt its rows) is passed by.
QHash<QString, QString> EnterEverywhere(QWidget* page, int pass)
{
    QHash<QString, QString> entered;
    QStringList names;
    for (const QWidget* control : FieldControls(page))
        if (!control->objectName().isEmpty() && !names.contains(control->objectName())
            && !qobject_cast<const QDateTimeEdit*>(control) && !control->objectName().contains(QStringLiteral("Password")))
            names << control->objectName();
    for (const QString& name : names) {
        const QList<QWidget*> found = FieldControls(page);
        const auto it = std::find_if(found.cbegin(), found.cend(),
                                     [&](const QWidget* control) { return control->objectName() == name; });
        if (it == found.cend())
            continue;
        QWidget* control = *it;
        const QString before = Shown(control);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            const std::optional<QString> text = EntryOf(edit, pass);
            if (!text)
                continue;
            edit->setText(*text);
            emit edit->editingFinished();
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            if (pass < combo->count() && !combo->itemText(pass).startsWith(QStringLiteral("(as read"))) {
                combo->setCurrentIndex(pass);
                emit combo->activated(pass);
            }
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            if (box->isChecked() != (pass == 1))
                box->click();
        } else {
            const QList<QRadioButton*> buttons = ValueDraw::RadioButtons(control);
            if (pass < buttons.size() && buttons[pass]->isEnabled() && !buttons[pass]->isChecked())
                buttons[pass]->click();
        }
        if (Shown(control) != before)
            entered.insert(name, Shown(control));
    }
    // What an entry shows once the others were made (a list another entry filled anew).
    for (QWidget* control : FieldControls(page))
        if (entered.contains(control->objectName()))
            entered[control->objectName()] = Shown(control);
    return entered;
}

// What a user enters on a settings page whose blocks never came (the meter identified only) goes to
// the file as entered, a value a new window holds among it. Each settings page in turn: its entries
// made at their first values (EnterEverywhere), then at their second, then, the page shown anew from
// the model that now holds those, at their first again, most of them what a new window holds; an
// export after each. A new window of the same meter, not read either, that imported the file before
// (none for the first) imports each file: its page shows each entry as made. The entries of the last
// round that show as a new window's page shows untouched show that the case happened.
TEST_P(SettingsProperties, AnEntryOnAPageNotReadGoesToTheFileAsEnteredAValueOfANewWindowAmongIt)
{
    const QList<ExceptionRow> rows = RowsFor(GetParam(), Property::FileRoundTrip);
    SkipUnlessFullBranch(rows);
    if (IsSkipped())
        return;
    PropertyPrompt prompt;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const RegisterImage meter(Fill::Zeros, 0, rows, GetParam().row.type);
    QStringList paths;
    {
        ImageWindow window(GetParam().row, Firmware().c_str(), meter, ImageWindow::Mode::Identified);
        ASSERT_NE(window.Frame(), nullptr);
        paths = window.SettingsPaths();
    }
    // What the page of a new window that imported files in turn shows of the controls named.
    const auto shownAfter = [&](const QString& path, const QStringList& files, const QStringList& names) {
        QHash<QString, QString> shown;
        ImageWindow fresh(GetParam().row, Firmware().c_str(), meter, ImageWindow::Mode::Identified);
        EXPECT_NE(fresh.Frame(), nullptr);
        for (const QString& file : files)
            EXPECT_TRUE(fresh.Frame() && fresh.Device()->ImportSettings(file)) << file.toStdString();
        TDevicePage* page = fresh.Frame() ? fresh.ShowUnread(path) : nullptr;
        EXPECT_NE(page, nullptr);
        for (const QString& name : names) {
            const QWidget* control = page ? page->findChild<QWidget*>(name) : nullptr;
            shown.insert(name, control ? Shown(control) : QStringLiteral("(no such control)"));
        }
        return shown;
    };
    // An address shows its octets aligned as the meters' are.
    const auto same = [](const QString& entered, const QString& shown) {
        static const QRegularExpression address(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
        const auto bare = [](QString text) { return text.remove(u' '); };
        return shown == entered || (address.match(bare(entered)).hasMatch() && bare(shown) == bare(entered));
    };
    int entries = 0;
    int ofANewWindow = 0;
    const struct {
        int pass;
        bool anew;
        const char* what;
    } rounds[] = {{0, false, "at their first values"}, {1, false, "at their second values"},
                  {0, true, "at their first values again, the page shown anew"}};
    for (const QString& path : paths) {
        // What each round entered and the file it exported; what the page showed untouched. (The
        // new windows come after this one: windows of the test share their line's name.)
        QList<QHash<QString, QString>> entered;
        QStringList files;
        QHash<QString, QString> untouched;
        {
            ImageWindow window(GetParam().row, Firmware().c_str(), meter, ImageWindow::Mode::Identified);
            ASSERT_NE(window.Frame(), nullptr);
            TDevicePage* page = window.ShowUnread(path);
            ASSERT_NE(page, nullptr);
            for (const QWidget* control : FieldControls(page))
                untouched.insert(control->objectName(), Shown(control));
            for (const auto& round : rounds) {
                if (round.anew) {
                    window.Frame()->TreeViewSettings->setCurrentItem(nullptr);
                    page = window.ShowUnread(path);
                    ASSERT_NE(page, nullptr);
                }
                entered << EnterEverywhere(page, round.pass);
                files << folder.filePath(QStringLiteral("%1-%2.pmt").arg(paths.indexOf(path)).arg(files.size()));
                window.Device()->ExportSettings(files.last(), true);
                entries += int(entered.last().size());
            }
        }
        for (qsizetype r = 0; r < files.size(); ++r) {
            SCOPED_TRACE(QStringLiteral("%1, entries %2").arg(path, QLatin1String(rounds[r].what)).toStdString());
            const QHash<QString, QString> shown = shownAfter(path, files.mid(0, r + 1), entered[r].keys());
            QStringList faults;
            for (auto it = entered[r].cbegin(); it != entered[r].cend(); ++it) {
                if (!same(it.value(), shown.value(it.key())))
                    faults << QStringLiteral("%1: entered \"%2\", the new window shows \"%3\"")
                                  .arg(it.key(), it.value(), shown.value(it.key()));
                else if (rounds[r].anew && untouched.value(it.key()) == it.value())
                    ++ofANewWindow;
            }
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        }
    }
    EXPECT_GT(entries, 0) << "no entry was made";
    EXPECT_GT(ofANewWindow, 0) << "no entry made again was what a new window shows";
}

// The settings files of the older form (as this program filed them before untouched fields went
// back as read: a meter's 0 in a "+1" list filed as -1, a setpoint of no quantity filed empty): one
// exported from a meter of drawn values for each device type's newest and oldest firmware, the
// words of that meter beside it (<branch>.pmt, <branch>.meter; older-files/README says how they
// were made).
QString OlderFile(const Branch& branch, const char* extension)
{
    return QStringLiteral(NORVEXA_SOURCE_DIR "/tests/properties/older-files/%1.%2")
        .arg(QString::fromStdString(BranchName(::testing::TestParamInfo<Branch>(branch, 0))), QLatin1String(extension));
}

// A meter file of the corpus: the meter the settings file was exported from (the seed of its raw
// words, then each drawn or image register as "address word", hex) and the seed of the meter of
// drawn values the file is imported into ("into").
struct OlderMeterFile {
    RegisterImage source;
    uint32_t into;
};

std::optional<OlderMeterFile> OlderMeter(const Branch& branch)
{
    QFile file(OlderFile(branch, "meter"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    std::optional<uint32_t> seed, into;
    QHash<uint16_t, uint16_t> words;
    while (!file.atEnd()) {
        const QStringList parts = QString::fromLatin1(file.readLine()).simplified().split(u' ');
        if (parts.size() == 2 && parts[0] == QStringLiteral("seed"))
            seed = parts[1].toUInt();
        else if (parts.size() == 2 && parts[0] == QStringLiteral("into"))
            into = parts[1].toUInt();
        else if (parts.size() == 2 && !parts[0].startsWith(u'#'))
            words.insert(uint16_t(parts[0].toUInt(nullptr, 16)), uint16_t(parts[1].toUInt(nullptr, 16)));
    }
    if (!seed || !into)
        return std::nullopt;
    RegisterImage meter(Fill::Random, *seed, {}, branch.row.type);
    meter.Lay(words);
    return OlderMeterFile{meter, *into};
}

// Writes the drawn meter of the branch as the corpus's meter file in `folder` (a build of the older
// program exports the settings file from it).
void WriteOlderMeter(const Branch& branch, const QString& folder, const QList<ExceptionRow>& rows, PropertyPrompt& prompt)
{
    const uint32_t seed = 500 + uint32_t(branch.row.type) * 2 + (branch.firmware == branch.row.firmwares[0] ? 0 : 1);
    RegisterImage meter = MeterOf(branch, Image{Fill::Random, seed, true}, rows, prompt);
    // A meter's 0 in a "+1" list, which has no item (the older program filed it as -1): the
    // Dornix-Z DI sync condition, clear month, season 1 months and the first two alarm operators,
    // the Dornix-N relay output, the Selvar 680 first alarm condition.
    static const QHash<QString, QList<uint16_t>> plusOneZeros = {
        {QStringLiteral("DornixZ"), {0x1041, 0x1037, 0x1087, 0x108C, 0x14F1, 0x14F6}},
        {QStringLiteral("DornixN"), {0x1912}},
        {QStringLiteral("Selvar680"), {0x105C}},
    };
    QHash<uint16_t, uint16_t> words = meter.Drawn();
    for (uint16_t address : plusOneZeros.value(QLatin1String(branch.row.series)))
        words.insert(address, 0);
    meter.Lay(words);
    QSet<uint16_t> addresses;
    for (auto it = meter.Drawn().constBegin(); it != meter.Drawn().constEnd(); ++it)
        addresses.insert(it.key());
    for (const ExceptionRow& row : rows)
        if (row.kind == RowKind::ImageWord && (row.type < 0 || row.type == branch.row.type))
            addresses.insert(row.first);
    QList<uint16_t> sorted(addresses.begin(), addresses.end());
    std::sort(sorted.begin(), sorted.end());
    QFile out(QDir(folder).filePath(QFileInfo(OlderFile(branch, "meter")).fileName()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    out.write("# The meter the settings file beside it was exported from: the seed of its raw words, the seed of\n"
              "# the other meter the file is imported into, then each register of a field drawn from its own\n"
              "# values (or one every meter of the tests holds): address word.\n");
    out.write(QStringLiteral("seed %1\n").arg(seed).toLatin1());
    // The meter imported into: other words everywhere, other ratios.
    out.write(QStringLiteral("into %1\n").arg(seed + 7777).toLatin1());
    for (uint16_t address : sorted)
        out.write(QStringLiteral("%1 %2\n").arg(address, 4, 16, QLatin1Char('0')).arg(meter.Held(address), 4, 16, QLatin1Char('0')).toLatin1());
}

// "Import and Update" of a settings file the older program exported writes every group, each
// register as the meter it was exported from held it (what a file does not carry aside).
// NORVEXA_WRITE_METERS=<folder>: the drawn meter of each branch is written there instead.
TEST_P(SettingsProperties, AnOlderSettingsFileImportsWhole)
{
    if (!GetParam().full)
        GTEST_SKIP() << "the older files are of each type's newest and oldest firmware";
    const QList<ExceptionRow> rows = RowsFor(GetParam(), Property::FileRoundTrip) + RowsFor(GetParam(), Property::OlderFile);
    PropertyPrompt prompt;
    if (const QString folder = qEnvironmentVariable("NORVEXA_WRITE_METERS"); !folder.isEmpty()) {
        WriteOlderMeter(GetParam(), folder, rows, prompt);
        GTEST_SKIP() << "meter file written";
    }
    const std::optional<OlderMeterFile> meter = OlderMeter(GetParam());
    ASSERT_TRUE(meter) << "no meter file with its seeds: " << OlderFile(GetParam(), "meter").toStdString();
    ASSERT_NE(meter->into, meter->source.seed()) << "the file must go into another meter";
    ASSERT_TRUE(QFile::exists(OlderFile(GetParam(), "pmt")));
    ImportAndUpdate(GetParam(), MeterOf(GetParam(), Image{Fill::Random, meter->into, true}, rows, prompt),
                    OlderFile(GetParam(), "pmt"), [&](uint16_t a) { return meter->source.Held(a); }, rows, prompt);
}

// The page of `path` (`page`, read again from the meter after a write): each line given a text when
// the write was built (`given`: what it showed, of the meter or a file, by object name) shows the
// number of the word written, read at the ratios the meter holds now, which lies within half a
// register step of the text given. The step of a line whose number is not the given one to their digits is
// measured on the meter: its register (of the words written that the page reads, the one whose
// change moves the fewest controls, and it least) laid 64 words off and read again.
QStringList NearestOnPage(ImageWindow& window, TDevicePage* page, const QString& path,
                          const QHash<QString, QString>& given, const QList<Written>& writes, const QString& route)
{
    QStringList faults;
    if (!page)
        return faults;
    QHash<QString, QString> shown;
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        const auto* edit = page->findChild<QLineEdit*>(it.key());
        if (edit && edit->isVisibleTo(page) && edit->isEnabledTo(page) && !ShowsAsTyped(it.value(), edit->text(), 0))
            shown.insert(it.key(), edit->text());
    }
    // NORVEXA_SETTINGS_DRAW_LOG=1: how many lines each page judged, and how many by their step.
    if (qEnvironmentVariableIsSet("NORVEXA_SETTINGS_DRAW_LOG"))
        qInfo().noquote() << route << path << "judged" << given.size() << "measured" << shown.size();
    if (shown.isEmpty())
        return faults;
    QList<uint16_t> addresses;
    for (const Written& write : writes)
        for (qsizetype k = 0; k < write.words.size(); ++k) {
            const auto address = uint16_t(write.start + k);
            const QList<QPair<uint16_t, int>>& reads = window.PageReads();
            if (!addresses.contains(address) && std::any_of(reads.begin(), reads.end(), [&](const QPair<uint16_t, int>& read) {
                    return address >= read.first && address < read.first + read.second;
                }))
                addresses << address;
        }
    constexpr int kOff = 64;
    struct Probe {
        qsizetype moved = std::numeric_limits<qsizetype>::max();
        double delta = 0;
    };
    QHash<QString, Probe> probes;
    const QList<QWidget*> controls = FieldControls(page);
    QList<QString> before;
    for (const QWidget* control : controls)
        before << Shown(control);
    for (const uint16_t address : addresses) {
        const uint16_t word = window.Image().Now(address);
        // Away from the ends of either a signed or an unsigned register.
        const int off = word < 0x4000 || (word >= 0x8000 && word < 0xC000) ? kOff : -kOff;
        window.SetWord(address, uint16_t(word + off));
        window.AnswerPageReadsAgain();
        qsizetype moved = 0;
        for (qsizetype k = 0; k < controls.size(); ++k)
            moved += Shown(controls[k]) != before[k] ? 1 : 0;
        for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
            const auto* edit = page->findChild<QLineEdit*>(it.key());
            bool ok = false, nowOk = false;
            const double delta = std::abs(NumberIn(edit ? edit->text() : QString(), &nowOk) - NumberIn(it.value(), &ok));
            Probe& probe = probes[it.key()];
            if (ok && nowOk && delta > 0 && (moved < probe.moved || (moved == probe.moved && delta < probe.delta)))
                probe = {moved, delta};
        }
        window.SetWord(address, word);
    }
    window.AnswerPageReadsAgain();
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        const QString& text = given.value(it.key());
        const QString what = QStringLiteral("%1: %2, %3 given '%4' shows '%5' after the read-back")
                                 .arg(route, path, it.key(), text, it.value());
        const auto probe = probes.constFind(it.key());
        if (probe == probes.constEnd() || probe->delta == 0) {
            faults << what + QStringLiteral(": no register written moves it");
            continue;
        }
        bool ok = false, shownOk = false;
        const double step = probe->delta / kOff;
        const double off = std::abs(NumberIn(it.value(), &shownOk) - NumberIn(text, &ok));
        if (off > step / 2 + 0.5 * DigitUnit(it.value()) + 1e-9 * std::abs(NumberIn(text, &ok)))
            faults << what + QStringLiteral(", %1 off where its register's step is %2").arg(off).arg(step);
    }
    return faults;
}

QStringList NearestFaults(ImageWindow& window, const QString& path, const QHash<QString, QString>& given,
                          const QList<Written>& writes, const QString& route)
{
    return NearestOnPage(window, window.Reread(path), path, given, writes, route);
}

// The settings file of the model as exported now (without taking the page shown first).
QByteArray Exported(ImageWindow& window, const QString& file)
{
    QFile::remove(file);
    window.Device()->ExportSettings(file, false);
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The box of a control: its nearest group box.
QGroupBox* BoxOf(QWidget* control)
{
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* box = qobject_cast<QGroupBox*>(w))
            return box;
    return nullptr;
}

// The mode of each schedule of a page changed (a data log's logging mode, a reset or freeze mode
// beside its date): the block goes as the page shows it, so every date picker of the mode's box
// shows after the read-back what it showed, and as a date the meter now holds, not a date never
// set the page stood in for (2000-01-01) while the write sent the meter's zero bytes. Then, in the
// mode picked, each date or time picker of the box that takes an entry goes as typed and shows so
// after the read-back (a picker whose bytes the mode picked fills with its own fields, the daily
// start's hour and minute in the start stamp's time, takes none).
QStringList ModeStepFaults(ImageWindow& window, const QString& path, ValueDraw& draw, PropertyPrompt& prompt)
{
    QStringList faults;
    TDevicePage* page = window.Select(path);
    if (!page || ImageWindow::UpdateButtons(page).isEmpty())
        return faults;
    // The boxes by their place among the page's boxes (a page made anew makes them anew).
    QList<qsizetype> boxes;
    const QList<QGroupBox*> all = page->findChildren<QGroupBox*>();
    for (QDateEdit* picker : page->findChildren<QDateEdit*>())
        if (const qsizetype at = all.indexOf(BoxOf(picker));
            at >= 0 && picker->isVisibleTo(page) && SettingsRecord::Noted(picker) && !boxes.contains(at))
            boxes << at;
    for (const qsizetype at : boxes) {
        page = window.Select(path);
        QGroupBox* box = page ? page->findChildren<QGroupBox*>().value(at) : nullptr;
        if (!box)
            continue;
        QList<QWidget*> modes;
        for (QWidget* control : FieldControls(page))
            if (box->isAncestorOf(control) && (qobject_cast<QComboBox*>(control) || qobject_cast<QRadioButton*>(control)))
                modes << control;
        if (modes.isEmpty())
            continue;
        QWidget* mode = modes[draw.Below(int(modes.size()))];
        QHash<QString, QString> pickersShowed;
        for (const QDateEdit* picker : box->findChildren<QDateEdit*>())
            pickersShowed.insert(picker->objectName(), Shown(picker));
        // A radio group's buttons may share a caption: its checked button by name.
        const auto modeShown = [&] {
            for (const QRadioButton* button : ValueDraw::RadioButtons(mode))
                if (button->isChecked())
                    return button->objectName();
            return Shown(mode);
        };
        const QString was = modeShown();
        if (!draw.Change(mode, false))
            continue;
        const QString what = QStringLiteral("%1, logging or schedule mode %2 changed to %3").arg(path, was, modeShown());
        prompt.messages.clear();
        QPushButton* button = ButtonOf(mode, ImageWindow::UpdateButtons(page));
        const GroupResult result{path, window.Run([&] { button->click(); }), prompt.messages};
        // A refusal is judged by the edits themselves.
        if (!result.Queued())
            continue;
        window.AnswerPageReadsAgain();
        for (auto it = pickersShowed.cbegin(); it != pickersShowed.cend(); ++it) {
            const auto* picker = page->findChild<QDateEdit*>(it.key());
            if (!picker)
                continue;
            const std::optional<QVariant> held = SettingsRecord::Unchanged(picker);
            const QDate heldDate = held ? held->toDate() : QDate();
            if (Shown(picker) == it.value() && heldDate == picker->date())
                continue;
            faults << what + QStringLiteral(": %1 showed '%2'; after the read-back it shows '%3', which the write sent as %4")
                                 .arg(it.key(), it.value(), Shown(picker),
                                      heldDate.isValid() ? heldDate.toString(Qt::ISODate) : QStringLiteral("a date never set"));
        }
        QStringList pickers;
        for (QDateTimeEdit* picker : box->findChildren<QDateTimeEdit*>())
            if (picker->isVisibleTo(page) && picker->isEnabledTo(page) && SettingsRecord::Noted(picker))
                pickers << picker->objectName();
        for (const QString& name : pickers) {
            auto* picker = page->findChild<QDateTimeEdit*>(name);
            if (!picker || !draw.Change(picker, true))
                continue;
            const QString typed = Shown(picker);
            prompt.messages.clear();
            const GroupResult typedResult{path, window.Run([&] { ButtonOf(picker, ImageWindow::UpdateButtons(page))->click(); }),
                                          prompt.messages};
            if (!typedResult.Queued())
                continue;
            window.AnswerPageReadsAgain();
            if (Shown(picker) != typed)
                faults << what + QStringLiteral(": %1 typed '%2' in that mode shows '%3' after the read-back")
                                     .arg(name, typed, Shown(picker));
        }
    }
    return faults;
}

TEST_P(SettingsPropertiesBySeed, AnEditGoesAsTypedAndMovesNothingElse)
{
    const QList<ExceptionRow> rows = RowsFor(GetParam(), Property::Edits);
    SkipUnlessFullBranch(rows);
    if (IsSkipped())
        return;
    PropertyPrompt prompt;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QList<Image> images = Images(GetParam(), false);
    if (images.isEmpty())
        GTEST_SKIP() << "no seed of the run falls to this share (NORVEXA_SETTINGS_SEEDS)";
    for (const Image& image : images) {
        SCOPED_TRACE(image.Name());
        ImageWindow window(GetParam().row, Firmware().c_str(), WithStamps(MeterOf(GetParam(), image, rows, prompt), rows, image.seed));
        ASSERT_NE(window.Frame(), nullptr);
        ValueDraw draw(image.seed * 7919 + uint32_t(GetParam().row.type));
        QStringList faults;
        const QStringList paths = window.SettingsPaths();
        // One edit of `control` on the page of `path`: changed, the page's replies, Update, the
        // read-back (a refused edit leaves the page made anew).
        const auto editOnce = [&](const QString& path, TDevicePage*& page, QWidget* control) {
            const QList<QWidget*> controls = FieldControls(page);
            const QString caption = CaptionOf(control, page);
            // What every field showed before the edit.
            QList<std::pair<QPointer<QWidget>, QString>> before;
            QString shownBefore;
            for (QWidget* other : controls) {
                before.append({other, Shown(other)});
                if (other == control)
                    shownBefore = Shown(other);
            }
            const QByteArray filedBefore = Exported(window, folder.filePath(QStringLiteral("before.pmt")));
            if (!draw.Change(control, true))
                return;
            const QString typed = Shown(control);
            const QString what = QStringLiteral("%1, %2 (%3) set to '%4'")
                                     .arg(path, control->objectName(), caption, typed);
            window.AnswerPageReadsAgain();
            if (Shown(control) != typed)
                faults << what + QStringLiteral(": the page's replies overwrote it");
            const RegisterImage held = window.Image();
            prompt.messages.clear();
            QPushButton* button = ButtonOf(control, ImageWindow::UpdateButtons(page));
            GroupResult result{path, window.Run([&] { button->click(); }), prompt.messages};
            if (!result.Queued()) {
                const QString message = result.messages.join(QStringLiteral(" | "));
                // A group the meter's other words make refuse (a table's Refused row) says so.
                const bool groupRefused = std::any_of(rows.begin(), rows.end(), [&](const ExceptionRow& row) {
                    return row.kind == RowKind::Refused && GroupMatches(row, path) && row.text && *row.text
                        && message.contains(QLatin1String(row.text));
                });
                if (message.isEmpty())
                    faults << what + QStringLiteral(": nothing queued and nothing said");
                else if (qobject_cast<QLineEdit*>(control) && !caption.isEmpty() && !message.contains(caption)
                         && !groupRefused) {
                    const QString fault = what + QStringLiteral(": refused without naming its caption: ") + message;
                    if (!PendingFault(rows, path, control->objectName(), "caption", fault))
                        faults << fault;
                }
                // A refused value does not enter the model (an Export files none of it) and is not
                // shown once the page is shown again, also where the meter's other words made the
                // group refuse (a time-of-use or holiday writer refusing what the model holds).
                if (Exported(window, folder.filePath(QStringLiteral("after.pmt"))) != filedBefore) {
                    const QString fault = what + QStringLiteral(": refused, but the model holds it (an Export files it)");
                    if (!PendingFault(rows, path, control->objectName(), "kept", fault))
                        faults << fault;
                }
                const QString name = control->objectName();
                // Shown again, the page is made anew from the model.
                page = window.Reread(path);
                QWidget* again = page ? page->findChild<QWidget*>(name) : nullptr;
                if (again && Shown(again) != shownBefore && Shown(again) == typed) {
                    const QString fault = what + QStringLiteral(": refused, but the page shown again shows it");
                    if (!PendingFault(rows, path, name, "kept", fault))
                        faults << fault;
                }
                return;
            }
            // The registers that moved lie in one run of a few registers: the field's own.
            QList<uint16_t> moved;
            for (const Written& write : result.writes)
                for (qsizetype k = 0; k < write.words.size(); ++k) {
                    const auto address = uint16_t(write.start + k);
                    const uint16_t free = FreeBits(rows, path, address, RowKind::Fixed)
                        | FreeBits(rows, path, address, RowKind::Derived, control->objectName());
                    if (((write.words[k] ^ held.Now(address)) & ~free) != 0 && !moved.contains(address))
                        moved << address;
                }
            std::sort(moved.begin(), moved.end());
            if (!moved.isEmpty() && moved.last() - moved.first() >= 4) {
                QStringList list;
                for (uint16_t a : moved)
                    list << Hex(a);
                faults << what + QStringLiteral(": registers moved beyond the field's: ") + list.join(u',');
            }
            // The read-back shows it as typed (a number within its register's step), and every
            // other field as before: a field derived from it (a setpoint scaled by a ratio, a
            // limit in a quantity) keeps its value.
            window.AnswerPageReadsAgain();
            const double step = StepOf(rows, path, control->objectName());
            // A setpoint of a quantity no list names stands as its plain register. A field the
            // write of this firmware does not send shows as the meter holds it.
            if (RowNames(rows, RowKind::Unsent, path, control->objectName())) {
                if (Shown(control) != shownBefore)
                    faults << what + QStringLiteral(": is not sent, but shows '%1' after the read-back").arg(Shown(control));
            } else if (!ShowsAsTyped(typed, Shown(control), step, RowNames(rows, RowKind::Nearest, path, control->objectName()))
                && !PlainRegisterZero(typed, Shown(control), shownBefore)) {
                const QString fault = what + QStringLiteral(": shows '%1' after the read-back").arg(Shown(control));
                if (!PendingFault(rows, path, control->objectName(), "shown", fault))
                    faults << fault;
            }
            // A field the edited one derives anew shows and goes as its rule says.
            const QList<ExceptionRow> derived = DerivedRules(rows, path, control->objectName());
            const auto derivedShows = [&](const QString& name) {
                return std::any_of(derived.begin(), derived.end(),
                                   [&](const ExceptionRow& row) { return name.startsWith(QLatin1String(row.shows)); });
            };
            // A line whose number the edit reads anew (a setpoint in the quantity a list picks) holds
            // a text nobody typed: it goes as its nearest word, within half a register step.
            QHash<QString, QString> readAnew;
            for (const auto& [other, shown] : before) {
                if (!other || other == control || !other->isVisibleTo(page) || !other->isEnabledTo(page)
                    || ShowsAsTyped(shown, Shown(other), 0) || derivedShows(other->objectName()))
                    continue;
                bool number = false;
                if (qobject_cast<const QLineEdit*>(other.data()) && (NumberIn(shown, &number), number)) {
                    readAnew.insert(other->objectName(), shown);
                    continue;
                }
                const QString fault = what + QStringLiteral(": %1 showed '%2', shows '%3' after the read-back")
                                                 .arg(other->objectName(), shown, Shown(other));
                if (!PendingFault(rows, path, other->objectName(), "shown", fault))
                    faults << fault;
            }
            faults << NearestOnPage(window, page, path, readAnew, result.writes, what);
            if (!derived.isEmpty()) {
                DerivedEdit edit{.type = GetParam().row.type, .edited = control->objectName(), .editedShows = typed,
                                 .held = [&](uint16_t a) { return held.Now(a); },
                                 .written = [&](uint16_t a) {
                                     for (const Written& write : result.writes)
                                         if (a >= write.start && a - write.start < write.words.size())
                                             return write.words[a - write.start];
                                     return held.Now(a);
                                 },
                                 .shownBefore = [&](const QString& name) {
                                     for (const auto& [other, shown] : before)
                                         if (other && other->objectName() == name)
                                             return shown;
                                     return QString();
                                 },
                                 .shownNow = [&](const QString& name) {
                                     const QWidget* now = page->findChild<QWidget*>(name);
                                     return now ? Shown(now) : QString();
                                 }};
                for (const ExceptionRow& row : derived)
                    if (const QString fault = row.derived(row, edit); !fault.isEmpty())
                        faults << what + QStringLiteral(": ") + fault;
            }
        };
        for (const QString& path : paths) {
            TDevicePage* page = window.Select(path);
            if (!page || ImageWindow::UpdateButtons(page).isEmpty())
                continue;
            const QList<QWidget*> controls = FieldControls(page);
            if (controls.isEmpty())
                continue;
            // The page's edits, one at a time: a control drawn among all; one whose field others
            // derive from (a Derived row's control); each date and time picker of a page holding
            // a data-log stamp.
            QWidget* first = controls[draw.Below(int(controls.size()))];
            QStringList more;
            QStringList deriving;
            const bool stamps = std::any_of(rows.begin(), rows.end(), [&](const ExceptionRow& row) {
                return row.kind == RowKind::Stamp && GroupMatches(row, path);
            });
            for (QWidget* control : controls) {
                const QString name = control->objectName();
                if (std::any_of(rows.begin(), rows.end(), [&](const ExceptionRow& row) {
                        return row.kind == RowKind::Derived && row.text && name == QLatin1String(row.text) && GroupMatches(row, path);
                    }))
                    deriving << name;
                if (stamps && qobject_cast<QDateTimeEdit*>(control) && !name.isEmpty())
                    more << name;
            }
            if (!deriving.isEmpty())
                more.prepend(deriving[draw.Below(int(deriving.size()))]);
            editOnce(path, page, first);
            for (const QString& name : more) {
                page = page ? page : window.Select(path);
                const QList<QWidget*> now = page ? FieldControls(page) : QList<QWidget*>();
                const auto it = std::find_if(now.begin(), now.end(), [&](QWidget* w) { return w->objectName() == name; });
                if (it != now.end())
                    editOnce(path, page, *it);
            }
        }
        // Then the mode of each schedule: its block goes as the page shows it.
        for (const QString& path : paths)
            faults << ModeStepFaults(window, path, draw, prompt);
        EXPECT_TRUE(faults.isEmpty()) << Report(faults).toStdString();
    }
    // A meter that never set a date (all words zero): a mode changed sends every date of its
    // schedule as the page shows it.
    SCOPED_TRACE("zero image, the modes changed");
    ImageWindow window(GetParam().row, Firmware().c_str(), MeterOf(GetParam(), Image{Fill::Zeros, 0}, rows, prompt));
    ASSERT_NE(window.Frame(), nullptr);
    ValueDraw draw(uint32_t(GetParam().row.type));
    QStringList faults;
    for (const QString& path : window.SettingsPaths())
        faults << ModeStepFaults(window, path, draw, prompt);
    EXPECT_TRUE(faults.isEmpty()) << Report(faults).toStdString();
}

// --- Values nobody typed ---------------------------------------------------------------------------

// A meter of drawn values whose ratios are set as SetRatios' set names them (3: CT 150/5 with PT
// 100/100, the finest of its table; 1: CT 1000/5 with PT 10000/100), the fields they scale then
// typed round texts at them.
RegisterImage RatioMeter(const Branch& branch, uint32_t seed, const QList<ExceptionRow>& rows, PropertyPrompt& prompt,
                         int set)
{
    RegisterImage meter(Fill::Random, seed, rows, branch.row.type);
    QList<DrawnField> typed;
    meter.Lay(DrawnWords(branch.row, branch.firmware.c_str(), meter, seed, prompt, &typed, true, set));
    return meter;
}

// The settings file of a meter, every page of a window over it read first.
void ExportMeter(const Branch& branch, const RegisterImage& meter, const QString& file)
{
    ImageWindow window(branch.row, branch.firmware.c_str(), meter);
    for (const QString& path : window.SettingsPaths())
        window.Select(path);
    window.Device()->ExportSettings(file, true);
}

// The lines a value nobody typed is judged on: each line of a number a user can type into, but the
// ratios (which the routes set themselves), the addresses and the passwords (no file carries them).
bool JudgedLine(const QLineEdit* edit)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    const QString name = edit->objectName();
    return !ValueDraw::IsRatio(edit) && !name.contains(QStringLiteral("Addr"))
        && !name.contains(QStringLiteral("Password"), Qt::CaseInsensitive) && number.match(edit->text().trimmed()).hasMatch();
}

// What each judged line of a page shows, by object name.
QHash<QString, QString> JudgedTexts(const TDevicePage* page)
{
    QHash<QString, QString> texts;
    for (QWidget* control : page ? FieldControls(page) : QList<QWidget*>())
        if (const auto* edit = qobject_cast<const QLineEdit*>(control); edit && JudgedLine(edit))
            texts.insert(edit->objectName(), edit->text());
    return texts;
}

// Every page shown as a write builds from the model, unread: what its judged lines show, by path.
QHash<QString, QHash<QString, QString>> GivenTexts(ImageWindow& window, const QStringList& paths)
{
    QHash<QString, QHash<QString, QString>> given;
    for (const QString& path : paths)
        given.insert(path, JudgedTexts(window.ShowUnread(path)));
    return given;
}

// What Send All queued, by settings path, and said.
struct SendAllResult {
    QList<Written> writes;
    QStringList paths;
    QStringList messages;
};

SendAllResult RunSendAll(ImageWindow& window, PropertyPrompt& prompt)
{
    prompt.messages.clear();
    QueueingPaths queued(window.Device());
    SendAllResult result;
    result.writes = window.Run([&] { window.Device()->SendAllSettings(); });
    result.paths = queued.paths;
    result.messages = prompt.messages;
    return result;
}

// Every group of Send All goes: it says nothing but `expected` (where given) and what a Refused row
// of the table names, and every page offered with an "Update Device" is written, but `unsent` and
// those it names to the user as left out. Then each page written is read again: every value of it
// nobody typed goes as its nearest word at the ratios sent (NearestFaults).
QStringList SendAllFaults(ImageWindow& window, const SendAllResult& result, const QStringList& offered,
                          const QHash<QString, QHash<QString, QString>>& given, const QList<ExceptionRow>& rows,
                          const QString& route, const QString& expected = {}, const QString& unsent = {})
{
    QStringList faults;
    bool groupRefused = false;
    for (const QString& message : result.messages) {
        if (!expected.isEmpty() && message.contains(expected))
            continue;
        if (std::any_of(rows.begin(), rows.end(), [&](const ExceptionRow& row) {
                return row.kind == RowKind::Refused && row.text && *row.text && GroupMatches(row, QStringLiteral("Send All"))
                    && message.contains(QLatin1String(row.text));
            })) {
            groupRefused = true;  // a group the meter's words make refuse: the groups after it go unwritten
            continue;
        }
        faults << route + QStringLiteral(": Send All said: ") + message;
    }
    if (!expected.isEmpty() && !result.messages.join(u'|').contains(expected))
        faults << route + QStringLiteral(": Send All did not say '%1'").arg(expected);
    const QString told = result.messages.join(QStringLiteral(" | "));
    for (const QString& path : offered)
        if (!groupRefused && path != unsent && !result.paths.contains(path) && !told.contains(path.section(QStringLiteral(" > "), -1)))
            faults << route + QStringLiteral(": the group of \"%1\" was not written").arg(path);
    for (const QString& path : result.paths)
        if (path != unsent)
            faults << NearestFaults(window, path, given.value(path), result.writes, route);
    return faults;
}

// The pages of a window that write a group ("Update Device"), each read once.
QStringList OfferedPaths(ImageWindow& window)
{
    QStringList offered;
    for (const QString& path : window.SettingsPaths())
        if (const TDevicePage* page = window.Select(path); page && !ImageWindow::UpdateButtons(page).isEmpty())
            offered << path;
    return offered;
}

// "Import and Update" of a file of another meter at other ratios, whose general group queues
// nothing: its address line `addressLine` given `address` (taken in by an Export of its page) is
// refused, or its channel-2 address asks before the write may cut the channel and is answered No.
// The other groups go, their values scaled by the meter's ratios.
QStringList ImportWithoutGeneral(const Branch& branch, const RegisterImage& meter, const QString& file,
                                 const QList<ExceptionRow>& rows, PropertyPrompt& prompt, const QString& scratch,
                                 const QString& addressLine, const QString& address)
{
    ImageWindow window(branch.row, branch.firmware.c_str(), meter);
    const QStringList offered = OfferedPaths(window);
    QString general;
    for (const QString& path : offered)
        if (const TDevicePage* page = window.Select(path); page && page->findChild<QLineEdit*>(addressLine)) {
            general = path;
            break;
        }
    if (general.isEmpty())
        return {};
    const bool channel = addressLine.endsWith(u'2');
    const QString route = QStringLiteral("Import and Update, %1 '%2'%3")
                              .arg(addressLine, address, channel ? QStringLiteral(", No at the channel warning") : QString());
    if (!window.Device()->ImportSettings(file))
        return {route + QStringLiteral(": the file was not imported")};
    auto* line = window.Frame()->CurrentPage ? window.Frame()->CurrentPage->findChild<QLineEdit*>(addressLine) : nullptr;
    if (!line)
        return {route + QStringLiteral(": the page of the address shows it no more")};
    line->setText(address);
    emit line->editingFinished();
    window.Device()->ExportSettings(scratch, true);
    const QHash<QString, QHash<QString, QString>> given = GivenTexts(window, window.SettingsPaths());
    prompt.asked.clear();
    if (channel)
        prompt.answerNo = {QStringLiteral("it will lose the communication connection")};
    const SendAllResult result = RunSendAll(window, prompt);
    prompt.answerNo.clear();
    // A meter that asks nothing of this address goes with its general group: the file's ratios sent.
    if (channel && prompt.asked.isEmpty())
        return SendAllFaults(window, result, offered, given, rows, route + QStringLiteral(" (nothing asked)"));
    QStringList faults;
    if (result.paths.contains(general))
        faults << route + QStringLiteral(": the general group was written");
    return faults + SendAllFaults(window, result, offered, given, rows, route,
                                  channel ? QString() : QStringLiteral("Invalid device address"), general);
}

// A settings file without some of its setpoints, as a file of an older version or one edited by
// hand lacks some: each decimal key but the ratios' left out by the seed, one in two, with the keys
// of its rule, output or module (those named alike up to its first number: "AlarmRule9Items" with
// "AlarmRule9TargetValue", "M21_AOType" with "M21_AO1OutputPoint4"), whose quantity and unit it is
// read in.
QString WithoutSomeKeys(const QString& file, const QString& out, uint32_t seed, QStringList* left)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    std::mt19937 random(seed * 2654435761u + 3);
    static const QRegularExpression decimal(QStringLiteral("^([^=]+)=-?[0-9]+\\.[0-9]+$"));
    // The ratios, and the firmware the file was written for, which says how it reads.
    static const QRegularExpression ratio(QStringLiteral("^([CP]T[0-9]*[12]|.*Version)$"));
    static const QRegularExpression numbered(QStringLiteral("^([^0-9]*[0-9]+)"));
    const QStringList all = QString::fromUtf8(in.readAll()).split(u'\n');
    QStringList prefixes;
    for (const QString& line : all)
        if (const QRegularExpressionMatch m = decimal.match(line.trimmed());
            m.hasMatch() && !ratio.match(m.captured(1)).hasMatch() && random() % 2 == 0) {
            const QRegularExpressionMatch n = numbered.match(m.captured(1));
            prefixes << (n.hasMatch() ? n.captured(1) : m.captured(1));
            *left << m.captured(1);
        }
    const auto dropped = [&](const QString& key) {
        return !ratio.match(key).hasMatch() && std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& prefix) {
            return key.startsWith(prefix) && (key.size() == prefix.size() || !key.at(prefix.size()).isDigit());
        });
    };
    QStringList lines;
    for (const QString& line : all)
        if (!dropped(line.section(u'=', 0, 0).trimmed()) || !line.contains(u'='))
            lines << line;
    QFile written(out);
    if (!written.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return {};
    written.write(lines.join(u'\n').toUtf8());
    return out;
}

// "Import and Update" of a file at other ratios without some setpoint keys: the meter's own texts
// of those fields are sent at the file's ratios, which the general group writes.
QStringList ImportWithoutSomeKeys(const Branch& branch, const RegisterImage& meter, const QString& file,
                                  const QList<ExceptionRow>& rows, PropertyPrompt& prompt, const QString& scratch,
                                  uint32_t seed)
{
    QStringList left;
    const QString reduced = WithoutSomeKeys(file, scratch, seed, &left);
    if (left.isEmpty())
        return {};
    ImageWindow window(branch.row, branch.firmware.c_str(), meter);
    const QStringList offered = OfferedPaths(window);
    const QString route = QStringLiteral("Import and Update of a file without %1").arg(left.join(u','));
    if (!window.Device()->ImportSettings(reduced))
        return {route + QStringLiteral(": the file was not imported")};
    const QHash<QString, QHash<QString, QString>> given = GivenTexts(window, window.SettingsPaths());
    return SendAllFaults(window, RunSendAll(window, prompt), offered, given, rows, route);
}

// Each "Update Device" of the page of `path` shown as it stands (a page made anew from the model,
// unread, or one a settings file was just shown in): every group goes, and is read again.
QStringList UpdateAsShown(ImageWindow& window, const QString& path, const QList<ExceptionRow>& rows,
                          PropertyPrompt& prompt, const QString& route, bool* queued = nullptr)
{
    QStringList faults;
    TDevicePage* page = qobject_cast<TDevicePage*>(window.Frame()->CurrentPage.data());
    const QHash<QString, QString> given = JudgedTexts(page);
    QList<Written> writes;
    const int buttons = page ? int(ImageWindow::UpdateButtons(page).size()) : 0;
    for (int b = 0; b < buttons; ++b) {
        page = qobject_cast<TDevicePage*>(window.Frame()->CurrentPage.data());
        const QList<QPushButton*> now = page ? ImageWindow::UpdateButtons(page) : QList<QPushButton*>();
        if (b >= now.size())
            break;
        GroupResult result{path + (buttons > 1 ? QStringLiteral(" #%1").arg(b + 1) : QString()), {}, {}};
        prompt.messages.clear();
        result.writes = window.Run([&] { now[b]->click(); });
        result.messages = prompt.messages;
        QStringList refused;
        CheckQueued(result, rows, refused);
        for (const QString& fault : refused)
            faults << route + QStringLiteral(": ") + fault;
        writes << result.writes;
    }
    // A group a row lets go unwritten (or refused by the meter's other words) has nothing to read.
    const bool wrote = std::any_of(writes.begin(), writes.end(), [](const Written& w) { return !w.words.isEmpty(); });
    if (queued)
        *queued = wrote;
    return wrote ? faults + NearestFaults(window, path, given, writes, route) : faults;
}

// The pages of `paths` that show ratio lines (the general pages that write the ratios).
QStringList RatioPages(ImageWindow& window, const QStringList& paths)
{
    QStringList pages;
    for (const QString& path : paths)
        if (const TDevicePage* page = window.Select(path)) {
            const QList<QWidget*> controls = FieldControls(page);
            if (std::any_of(controls.begin(), controls.end(), [](const QWidget* c) { return ValueDraw::IsRatio(c); }))
                pages << path;
        }
    return pages;
}

// A lone general write of other ratios (each ratio page's "Update Device"), then each other page's
// "Update Device" before its read-back: the page shows the meter's texts at the old ratios, which
// go as their nearest words at the new.
QStringList PagesAfterAGeneralWrite(const Branch& branch, const RegisterImage& meter, const QList<ExceptionRow>& rows,
                                    PropertyPrompt& prompt, uint32_t seed)
{
    ImageWindow window(branch.row, branch.firmware.c_str(), meter);
    const QStringList offered = OfferedPaths(window);
    const QStringList ratioPages = RatioPages(window, offered);
    if (ratioPages.isEmpty())
        return {};
    ValueDraw draw(seed);
    prompt.messages.clear();
    const QString ratios = SetRatios(window, ratioPages, 1, draw, prompt, false);
    const QString route = QStringLiteral("a lone general write of %1, then each page's Update before its read-back").arg(ratios);
    if (!prompt.messages.isEmpty())
        return {route + QStringLiteral(": the general write said: ") + prompt.messages.join(u'|')};
    QStringList faults;
    for (const QString& path : offered)
        if (!ratioPages.contains(path) && window.ShowUnread(path))
            faults << UpdateAsShown(window, path, rows, prompt, route);
    return faults;
}

// Each page's "Update Device" right after "Import Device Settings" of a file at other ratios (but
// the general pages', whose write would set the file's ratios): the page shows the file's texts,
// which go as their nearest words at the meter's ratios. The file's text of a line that went as
// another number, typed into it, is judged as typed: refused naming the nearest value held.
QStringList PagesAfterAnImport(const Branch& branch, const RegisterImage& meter, const QString& file,
                               const QList<ExceptionRow>& rows, PropertyPrompt& prompt)
{
    ImageWindow window(branch.row, branch.firmware.c_str(), meter);
    const QStringList offered = OfferedPaths(window);
    const QStringList ratioPages = RatioPages(window, offered);
    QStringList faults;
    for (const QString& path : offered) {
        if (ratioPages.contains(path))
            continue;
        const QString route = QStringLiteral("Import Device Settings, then Update");
        if (!window.Select(path) || !window.Device()->ImportSettings(file))
            return {route + QStringLiteral(": the file was not imported")};
        const QHash<QString, QString> given = JudgedTexts(qobject_cast<TDevicePage*>(window.Frame()->CurrentPage.data()));
        bool queued = false;
        faults << UpdateAsShown(window, path, rows, prompt, route, &queued);
        if (!queued)
            continue;
        // One line the file's text went as another number: that text typed.
        TDevicePage* page = window.Reread(path);
        for (auto it = given.cbegin(); page && it != given.cend(); ++it) {
            auto* edit = page->findChild<QLineEdit*>(it.key());
            if (!edit || !edit->isVisibleTo(page) || !edit->isEnabledTo(page) || ShowsAsTyped(it.value(), edit->text(), 0)
                || RowNames(rows, RowKind::Nearest, path, it.key()) || RowNames(rows, RowKind::Unsent, path, it.key()))
                continue;
            const QString shown = edit->text();
            edit->setText(it.value());
            emit edit->editingFinished();
            prompt.messages.clear();
            const QList<Written> writes =
                window.Run([&] { ButtonOf(edit, ImageWindow::UpdateButtons(page))->click(); });
            const QString message = prompt.messages.join(QStringLiteral(" | "));
            const QString what = QStringLiteral("%1, %2 typed '%3' (its file's text, which went as '%4')")
                                     .arg(path, it.key(), it.value(), shown);
            if (std::any_of(writes.begin(), writes.end(), [](const Written& w) { return !w.words.isEmpty(); }))
                faults << what + QStringLiteral(": went, not judged as typed");
            else if (!message.contains(u'\'' + it.value() + u'\'')
                     || !(message.contains(QStringLiteral("the nearest is")) || message.contains(QStringLiteral("out of range"))))
                faults << what + QStringLiteral(": refused without naming the nearest: ") + message;
            break;
        }
    }
    return faults;
}

// A value nobody typed (the meter's as shown, a settings file's) goes as the nearest word its
// register holds at the ratios it is sent with, whatever precision it was shown or filed to, and
// stops no group: over each type's newest and oldest firmware, a meter of drawn values at the
// finest ratios of the table (CT 150/5, PT 100/100) and one at coarse ratios (CT 1000/5, PT
// 10000/100), each with round texts typed at them, and
//  - "Import and Update" of the fine meter's file into the coarse meter whose general group queues
//    nothing: its address refused; its channel-2 address answered No at the channel warning;
//  - "Import and Update" of the coarse meter's file without some of its setpoints into the fine
//    meter (its own texts of those go at the file's ratios the general group writes);
//  - a lone general write of the coarse ratios into the fine meter, then each other page's Update
//    before its read-back;
//  - each page's Update right after "Import Device Settings" of the fine file into the coarse meter.
// Every group goes; each page read again shows every value it was given within half a register
// step (measured on the meter); a file's text typed where it went as another number is refused
// naming the nearest. Seeds from NORVEXA_SETTINGS_SEED / NORVEXA_SETTINGS_SEEDS. A CTest test per
// branch, share of the seeds and half of the routes: ..._imports the two "Import and Update" routes,
// ..._pages the pages' Update after a general write and after "Import Device Settings".
TEST_P(SettingsPropertiesByRoute, AValueNobodyTypedGoesAsItsNearestWordAtTheRatiosSent)
{
    const QList<ExceptionRow> rows = RowsFor(GetParam(), Property::FileRoundTrip);
    SkipUnlessFullBranch(rows);
    if (IsSkipped())
        return;
    PropertyPrompt prompt;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QList<uint32_t> seeds = SeedsOf(GetParam());
    if (seeds.isEmpty())
        GTEST_SKIP() << "no seed of the run falls to this share (NORVEXA_SETTINGS_SEEDS)";
    for (uint32_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (NORVEXA_SETTINGS_SEED=" + std::to_string(seed)
                     + " NORVEXA_SETTINGS_SEEDS=1)");
        const RegisterImage fine = RatioMeter(GetParam(), seed, rows, prompt, 3);
        const RegisterImage coarse = RatioMeter(GetParam(), seed + 7777, rows, prompt, 1);
        const QString fineFile = folder.filePath(QStringLiteral("fine.pmt"));
        const QString coarseFile = folder.filePath(QStringLiteral("coarse.pmt"));
        const QString scratch = folder.filePath(QStringLiteral("scratch.pmt"));
        const bool imports = GetParam().routes != 1, pages = GetParam().routes != 0;
        ExportMeter(GetParam(), fine, fineFile);
        if (imports)
            ExportMeter(GetParam(), coarse, coarseFile);
        QStringList faults;
        if (imports) {
            faults << ImportWithoutGeneral(GetParam(), coarse, fineFile, rows, prompt, scratch, QStringLiteral("EditDevAddr"),
                                           QStringLiteral("0"));
            faults << ImportWithoutGeneral(GetParam(), coarse, fineFile, rows, prompt, scratch, QStringLiteral("EditDevAddr2"),
                                           QStringLiteral("2"));
            faults << ImportWithoutSomeKeys(GetParam(), fine, coarseFile, rows, prompt,
                                            folder.filePath(QStringLiteral("less.pmt")), seed);
        }
        if (pages) {
            faults << PagesAfterAGeneralWrite(GetParam(), fine, rows, prompt, seed);
            faults << PagesAfterAnImport(GetParam(), coarse, fineFile, rows, prompt);
        }
        EXPECT_TRUE(faults.isEmpty()) << Report(faults).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Branches, SettingsProperties, ::testing::ValuesIn(Branches()), BranchName);
INSTANTIATE_TEST_SUITE_P(Branches, SettingsPropertiesBySeed, ::testing::ValuesIn(SeededBranches(kCiSeeds)), SeededName);
INSTANTIATE_TEST_SUITE_P(Branches, SettingsPropertiesByRoute, ::testing::ValuesIn(RoutedBranches(kCiSeeds)), SeededName);

}  // namespace
