#pragma once

#include "device/FieldWords.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <iterator>
#include <type_traits>

class IniFile;
class TFormDeviceLogic;

// A field a series copies from one word of a block holds, while no block it is read from has come
// from the meter (nor been refused as lacking), only what the window had before it: the window's
// default, where neither the user typed it nor a settings file gave it. Export files such a field
// blank, and a blank filed for a field of a block's words gives a window nothing (no word gives
// such a field a blank): its value and the meter's word stay, so an import never writes a default
// over what the meter holds. The series name their block-word fields and which blocks have come.
inline bool HoldsOnlyTheWindowsDefault(const FieldWords& record, const QString& key, bool holdsDefault)
{
    return holdsDefault && !record.Has(key) && !record.HasFiled(key);
}

// The field of key holds what it holds in a new window (a model of keyed values).
template <class Settings>
bool HoldsTheWindowsDefault(const Settings& settings, const QString& key)
{
    static const Settings defaults;
    return settings.Value(key) == defaults.Value(key);
}

// A field copied from words of the meter's registers: its settings-file key and the block its
// words come in (first register, count). A key may stand in several rows, one per layout of the
// meter's map: it counts as reported when any of them has come. A field a series decodes only from
// the read of its block (ownRead) counts as reported once that read came, not when other reads
// brought its registers along.
struct BlockWordField {
    QString key;
    uint16_t first;
    int count = 1;
    bool ownRead = false;
};

// The fields a series decodes from its blocks, found from the decoders themselves (FindDecodedFields).
struct DecodedFields {
    QList<BlockWordField> fields;  // each counted as reported once its block's own read came
    QSet<QString> keys;            // the keys of fields
    QSet<QString> mayBeBlank;      // texts some words of the meter leave blank
    QHash<QString, int> fewestWords;  // by key and block: the fewest words of it that give the field
    // A field of a block's words that no word of the meter leaves blank: filed blank, it was not
    // reported.
    bool NeverBlankFromTheMeter(const QString& key) const { return keys.contains(key) && !mayBeBlank.contains(key); }
    // These fields with those of the keys left out (passwords, which go to no file as words).
    DecodedFields Without(const std::function<bool(const QString&)>& leftOut) const;
};

namespace DecodedFieldsDetail {
// The words each block is decoded from, one kind at a time, and the longest read a request brings.
inline constexpr uint16_t kWordKinds[] = {0, 1, 2, 3, 0x0102, 0x5555, 0xFFFF};
inline constexpr int kLongestRead = 125;
// The words a count is first tried with: one of the kinds, of no meaning of its own.
inline constexpr uint16_t kScreeningWord = 0x5555;
inline constexpr uint16_t kPrimingWords[] = {0x0102, 0x0000};
void Note(DecodedFields& found, const QStringList& keys, const QList<QList<QList<QVariant>>>& passes,
          const QStringList& recorded, const std::function<QString(const QString&)>& recordKeyOf, uint16_t first,
          int count);
}  // namespace DecodedFieldsDetail

// Finds the fields each block of rows gives: scratch, a window of its own, decodes each block from
// words of seven kinds (small codes among them) as its meter's reply, and the fields (keys, whose
// values snapshot gives in that order) whose values differ between them, or that the decoder
// records (in recordOf(scratch), under the key recordKeyOf names, else the field's own), are the
// block's. The blocks only settings are read by (a data-log header whose count cuts its list) stand
// answered meanwhile, once with words of one kind and once with zeros, so what is read by them
// shows from the block it is made of. A row of no count is tried at every count a read can bring;
// a field counts from the fewest words of its block that give it. A text some of those words leave
// empty (a name, an address, a list) can be blank from the meter.
template <class Form, class Row, class Snapshot, class RecordOf>
DecodedFields FindDecodedFields(Form& scratch, const QList<Row>& rows, const QStringList& keys, Snapshot snapshot,
                                RecordOf recordOf, const std::function<QString(const QString&)>& recordKeyOf = {})
{
    using namespace DecodedFieldsDetail;
    QList<typename std::decay_t<decltype(scratch.FormatChangingBlocks)>::value_type> readBy;
    for (const auto& block : scratch.FormatChangingBlocks)
        if (!block.readings && block.count > 0)
            readBy.append(block);
    const auto prime = [&](uint16_t word) {
        for (const auto& block : readBy)
            scratch.BeforeDecoding(block.start, QList<uint16_t>(block.count, word));
    };
    const QList<uint16_t> primings = readBy.isEmpty() ? QList<uint16_t>{kPrimingWords[0]}
                                                      : QList<uint16_t>(std::begin(kPrimingWords), std::end(kPrimingWords));
    DecodedFields found;
    for (const Row& row : rows) {
        QList<int> counts;
        if constexpr (requires { row.count; })
            counts = {row.count};
        else
            for (int count = 1; count <= kLongestRead; ++count)
                counts.append(count);
        for (const int count : counts) {
            QList<QList<QList<QVariant>>> passes;
            QStringList recorded;
            bool changed = false;
            for (const uint16_t priming : primings) {
                prime(priming);
                recordOf(scratch).Clear();
                QList<QVariant> before = snapshot(scratch);
                // A count the decoder takes changes something of words of any kind: the others are
                // passed by at once.
                if (counts.size() > 1) {
                    try {
                        row.decode(scratch, QList<uint16_t>(count, kScreeningWord));
                    } catch (...) {
                    }
                    if (snapshot(scratch) == before && recordOf(scratch).IsEmpty())
                        continue;
                    recordOf(scratch).Clear();
                    before = snapshot(scratch);
                }
                QList<QList<QVariant>> seen;
                for (const uint16_t word : kWordKinds) {
                    const QList<uint16_t> words(count, word);
                    try {
                        scratch.BeforeDecoding(row.start, words);
                        row.decode(scratch, words);
                    } catch (...) {
                        continue;
                    }
                    seen.append(snapshot(scratch));
                    changed = changed || seen.last() != before;
                }
                recorded += recordOf(scratch).Keys();
                passes.append(seen);
                scratch.ForgetReportedWords(row.start, count);
            }
            if (changed || !recorded.isEmpty())
                Note(found, keys, passes, recorded, recordKeyOf, row.start, count);
        }
    }
    recordOf(scratch).Clear();
    return found;
}

// FindDecodedFields for a series whose window keeps its settings keyed (Settings, a KeyedSettings,
// with the record of what each field was decoded from in Words), on a new window of model 0;
// leftOut: the keys that go to no file as words (passwords, the address).
template <class Form, class Row>
DecodedFields FindKeyedDecodedFields(const QList<Row>& rows, const std::function<bool(const QString&)>& leftOut)
{
    Form scratch(nullptr, 0);
    QStringList keys;
    for (const auto& field : decltype(scratch.Settings)::Fields())
        keys.append(field.key);
    return FindDecodedFields(
               scratch, rows, keys, [](const Form& form) { return form.Settings.Values(); },
               [](Form& form) -> FieldWords& { return form.Settings.Words; })
        .Without(leftOut);
}

// The keys of fields none of whose blocks has come (nor been refused as lacking) from the meter
// behind form and that hold only the window's default (holdsDefault: the field holds what a new
// window holds, and the user did not enter it, TFormDeviceLogic::EnteredByUser), in the order of
// fields.
QStringList FieldsOfBlocksNotReported(const TFormDeviceLogic& form, const QList<BlockWordField>& fields,
                                      const FieldWords& record,
                                      const std::function<bool(const QString&)>& holdsDefault);

// Export: each of keys filed blank in section, over what the series wrote for it. A text the
// meter's words may leave blank (mayBeBlank) is left out of the file instead: a key a file lacks
// keeps the window's value, in every build that reads it.
void FileBlank(IniFile& file, const QString& section, const QStringList& keys,
               const std::function<bool(const QString&)>& mayBeBlank = {});
// Import: the file holds key, blank. For a field of a block's words it gives the window nothing.
bool FiledBlank(const IniFile& file, const QString& section, const QString& key);
