#pragma once

#include "foundation/WireWord.h"
#include "device/EntryCheck.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class IniFile;

// A value a field's decoding used that the meter has not made known: its block has not come (a
// ratio before the general block, a CT ratio before the current-input code), or it was made from
// the default of a block the meter refused as lacking (byDefault: the value so made). Recorded in a
// field's context as its own state, never as a number, so that a real 0 (a parameter, an option)
// is never taken for it, and a value made from a default is decoded again once the meter reports
// the block.
struct ContextNotKnown {
    QVariant byDefault;
    bool operator==(const ContextNotKnown&) const = default;
};
Q_DECLARE_METATYPE(ContextNotKnown)

// What each settings field of a model was decoded from: the register words read for it (several
// registers, or one word of which the field takes the bits of a mask), the value they decoded to
// and the values of the fields its decoding used (CT/PT ratios, an alarm's parameter or type).
// Decoders record; encoders ask, so a field whose value and decode context are unchanged goes back
// as the words the meter sent, and a field sharing a word changes only its own bits.
//
// Keys: the field's settings-file key where it has one, else a stable field name
// ("AlarmRule3.Setting" for a table row).
//
// It also tells where a field's value came from (OriginOf): the value its words decoded to, or the
// one a settings file gave it (NoteFiled), is the field untouched, however the ratios it is encoded
// with changed since; any other value is the user's (an edit its control held). The encoders judge
// the precision of an edit only (EntryCheck::Origin).
//
// A model holds one as a value member. Two records compare equal whatever they hold: a model's
// value is its fields, not where they came from (SameRecords compares the records themselves).
class FieldWords {
public:
    // What the meter sent for the field; it replaces what a settings file gave it.
    void Record(const QString& key, QList<quint16> words, const QVariant& decoded,
                const QVariantList& context = {}, quint16 mask = 0xFFFF);
    // The value a settings file gave the field (no words of the meter stand for it): the field is
    // untouched while it holds that value.
    void NoteFiled(const QString& key, const QVariant& value) { m_filed.insert(key, value); }
    // Held while value is the one the meter's words decoded to (whatever the context) or the one a
    // settings file gave the field; else Edit (no record: Edit).
    EntryCheck::Origin OriginOf(const QString& key, const QVariant& value) const;

    // The recorded words when `value` still equals the decoded value and `context` the recorded
    // context; nullopt otherwise (the caller encodes the value).
    std::optional<QList<quint16>> Held(const QString& key, const QVariant& value,
                                       const QVariantList& context = {}) const;

    // A context value not known (ContextNotKnown): nothing made, or one made from a block's default.
    static QVariant NotKnown() { return QVariant::fromValue(ContextNotKnown{}); }
    static QVariant MadeByDefault(const QVariant& value) { return QVariant::fromValue(ContextNotKnown{value}); }
    // A context value: `value` where known, else NotKnown().
    template <class T>
    static QVariant KnownOr(const std::optional<T>& value)
    {
        return value ? QVariant::fromValue(*value) : NotKnown();
    }
    static bool IsNotKnown(const QVariant& value) { return value.metaType() == QMetaType::fromType<ContextNotKnown>(); }

    // The recorded words of a field to decode again now that what its decoding reads by came
    // (a setpoint block that came before its ratios, or while a secondary of 0 formed none, or
    // under a ratio made from a refused block's default, or a ratio or option block that came again
    // with other words): while the field holds the value its words decoded to, the first `readBy`
    // context values (the fields it is read by, such as its parameter) are as recorded, and of the
    // others each is as recorded or made now (known, or made from a default), one at least changed,
    // none not known now at all; and only a word the meter now behind the window reported for the
    // field's register (reported: none since another meter may answer), never a former meter's
    // under the new one's ratios. nullopt otherwise: a field the user or a file changed since keeps
    // its value.
    std::optional<QList<quint16>> CameSince(const QString& key, const QVariant& value, const QVariantList& now,
                                            std::optional<quint16> reported, int readBy = 1) const;

    // The recorded words of a field to decode again now that a block its decoding reads by came
    // (the parameter or kind another block names, not part of its context): while the field holds
    // the value its words decoded to, whatever block came before, and only words the meter now
    // behind the window reported for the field's register (reported: none since another meter may
    // answer), never a former meter's under the new one's block. nullopt otherwise: a field the
    // user or a file changed since keeps its value. A field of one word.
    std::optional<QList<quint16>> ReadByCame(const QString& key, const QVariant& value,
                                             std::optional<quint16> reported) const;

    // A field sharing a word: the recorded word's bits outside the field's mask, `word`'s bits
    // inside it. No record: `word` as given.
    quint16 Merge(const QString& key, quint16 word) const;
    // The same over a word other fields of it already placed: `around`'s bits outside the field's
    // mask, `word`'s inside (no record: `word`).
    quint16 Merge(const QString& key, quint16 word, quint16 around) const;

    bool Has(const QString& key) const { return m_entries.contains(key); }
    // The keys of the fields recorded.
    QStringList Keys() const { return m_entries.keys(); }
    // A settings file gave the field a value (NoteFiled) that no word of the meter replaced since.
    bool HasFiled(const QString& key) const { return m_filed.contains(key); }
    // The field's mask as recorded (0xFFFF without a record).
    quint16 Mask(const QString& key) const;
    // The recorded words (empty without a record).
    QList<quint16> Words(const QString& key) const;
    // The recorded decode context (empty without a record).
    QVariantList Context(const QString& key) const;

    void Forget(const QString& key)
    {
        m_entries.remove(key);
        m_filed.remove(key);
    }
    void Clear()
    {
        m_entries.clear();
        m_filed.clear();
    }
    bool IsEmpty() const { return m_entries.isEmpty() && m_filed.isEmpty(); }

    bool operator==(const FieldWords&) const { return true; }
    bool SameRecords(const FieldWords& other) const { return m_entries == other.m_entries && m_filed == other.m_filed; }

private:
    struct Entry {
        QList<quint16> words;
        QVariant decoded;
        QVariantList context;
        quint16 mask = 0xFFFF;
        bool operator==(const Entry&) const = default;
    };
    QHash<QString, Entry> m_entries;
    QHash<QString, QVariant> m_filed;
};

namespace FieldWordsDetail {

inline QList<WireWord> Wire(const QList<quint16>& words)
{
    QList<WireWord> result;
    result.reserve(words.size());
    for (quint16 word : words)
        result.append(WireWord::Bits(word));
    return result;
}

// What an encoder gives, as the words it stands for.
inline QList<WireWord> Wire(const QList<WireWord>& words) { return words; }
inline QList<WireWord> Wire(WireWord word) { return {word}; }
inline QList<WireWord> Wire(const WirePair& pair) { return pair.words(); }
inline QList<WireWord> Wire(quint16 word) { return {WireWord::Bits(word)}; }

template <class Enc>
decltype(auto) Encode(Enc&& encode, const QVariant& value)
{
    if constexpr (std::is_invocable_v<Enc, const QVariant&>)
        return std::forward<Enc>(encode)(value);
    else
        return std::forward<Enc>(encode)();
}

}  // namespace FieldWordsDetail

// The words a field goes back as: those it was read from while its value and context are
// unchanged, else what `encode` makes of it. `encode` takes the value or nothing and gives a
// WireWord, WirePair, QList<WireWord> or QList<quint16>; it runs only when the record is not used,
// so a refusal it throws is raised only for a value that is encoded. It runs within the scope of
// the field's origin (FieldWords::OriginOf): an untouched value goes as its nearest word, an edit
// is judged as typed.
template <class Enc>
QList<WireWord> WordsOf(const FieldWords& record, const QString& key, const QVariant& value,
                        const QVariantList& context, Enc&& encode)
{
    if (std::optional<QList<quint16>> held = record.Held(key, value, context))
        return FieldWordsDetail::Wire(*held);
    const EntryCheck::OriginScope origin(record.OriginOf(key, value));
    return FieldWordsDetail::Wire(FieldWordsDetail::Encode(std::forward<Enc>(encode), value));
}

template <class Enc>
QList<WireWord> WordsOf(const FieldWords& record, const QString& key, const QVariant& value, Enc&& encode)
{
    return WordsOf(record, key, value, {}, std::forward<Enc>(encode));
}

// A field of one word, or of the bits of one word it shares: the recorded word while the value and
// context are unchanged, else the recorded word with the encoded bits placed under the field's mask
// (`encode` gives the word with the field's bits in place).
template <class Enc>
WireWord WordOf(const FieldWords& record, const QString& key, const QVariant& value, const QVariantList& context,
                Enc&& encode)
{
    if (std::optional<QList<quint16>> held = record.Held(key, value, context); held && held->size() == 1)
        return WireWord::Bits(held->first());
    const EntryCheck::OriginScope origin(record.OriginOf(key, value));
    const QList<WireWord> encoded = FieldWordsDetail::Wire(FieldWordsDetail::Encode(std::forward<Enc>(encode), value));
    return WireWord::Bits(record.Merge(key, encoded.value(0).bits()));
}

template <class Enc>
WireWord WordOf(const FieldWords& record, const QString& key, const QVariant& value, Enc&& encode)
{
    return WordOf(record, key, value, {}, std::forward<Enc>(encode));
}

// The word of fields recorded together, each its bits of one word (flags, types by bit): the
// recorded word with each field's bits taken from `bits` under its mask, so the bits no field takes
// go back as read; without a record, `bits`.
inline quint16 BitFieldsWord(const FieldWords& record, const QStringList& keys, quint16 bits)
{
    if (keys.isEmpty() || !record.Has(keys.first()))
        return bits;
    quint16 word = record.Words(keys.first()).value(0);
    for (const QString& key : keys)
        if (record.Has(key))
            word = record.Merge(key, bits, word);
    return word;
}

// A field of some bits of one word (a daily start's hour in the low byte): its bits as the meter
// held them, shifted down to bit 0, while its value and context are as decoded; nullopt otherwise.
std::optional<quint16> HeldFieldBits(const FieldWords& record, const QString& key, const QVariant& value,
                                     const QVariantList& context = {});
// The same field read from a settings file that holds it as the meter's number: a whole number its
// bits hold is recorded as those bits, so that it goes back as the meter held it; another text is
// the user's, its record forgotten so that it is checked as typed.
void RecordFiledBits(FieldWords& record, const QString& key, const QString& filed, quint16 mask);

// A field's words as the meter held them, for a settings file to keep beside the field's own text
// ("1803 050A 1EC7"), so that what the text cannot hold (a stamp's second, bytes of no date or time
// of day) goes back through the file as the meter held it. Empty while the field is not as decoded.
QString FiledWordsText(const FieldWords& record, const QString& key, const QVariant& value,
                       const QVariantList& context = {});
// Those words written into a settings file's section under wordsKey, beside the field's own text.
// A field no longer as decoded gets no words, and a words key the file already holds (an export
// into a file written before) is emptied, so that words filed for another value never come back
// with a text that happens to equal what they decode to.
void WriteFiledWords(IniFile& file, const QString& section, const QString& wordsKey, const FieldWords& record,
                     const QString& key, const QVariant& value, const QVariantList& context = {});
// Such words read back from a file: recorded for the field when they are `count` words and decode
// (`decode`) to the value the file's own text gave the field (`value`), so that the field goes back
// as the meter held it. Words of another count or form, or a text changed in the file since, are no
// record: the field is encoded from its text, as from a file that keeps no words (an older one).
void RecordFiledWords(FieldWords& record, const QString& key, const QString& filed, qsizetype count,
                      const QVariant& value, const std::function<QVariant(const QList<quint16>&)>& decode,
                      const QVariantList& context = {});

// One of the fields that share a word, each its bits: its key, value and decode context, the
// bits it takes without a record, and its encoder (the word with the field's bits in place).
struct SharedBits {
    QString key;
    QVariant value;
    quint16 mask;
    std::function<quint16()> encode;
    QVariantList context = {};
};

// A word several fields share: each field's bits as recorded while its value and context are as
// decoded, else as encoded; the bits no field takes as recorded (0 without any record). An encoder
// runs only for a field whose record is not used.
inline WireWord SharedWordOf(const FieldWords& record, const QList<SharedBits>& fields)
{
    quint16 word = 0;
    for (const SharedBits& field : fields)
        if (record.Has(field.key)) {
            word = record.Words(field.key).value(0);
            break;
        }
    for (const SharedBits& field : fields) {
        const quint16 mask = record.Has(field.key) ? record.Mask(field.key) : field.mask;
        const std::optional<QList<quint16>> held = record.Held(field.key, field.value, field.context);
        const quint16 bits = held ? held->value(0) : field.encode();
        word = quint16((word & ~mask) | (bits & mask));
    }
    return WireWord::Bits(word);
}
