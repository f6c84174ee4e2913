/*
 * Keeps two tables by field key: the register words a value was decoded from, with that value, its
 * context and its bit mask, and the plain values a settings file gave. Lookups hand the words back
 * only while the caller's present value, and mostly its context, still match the record; otherwise
 * they give nullopt and the caller encodes the value itself. The free functions at the end carry
 * the same records through a settings file as text, and go through Held or Record to do so. A
 * decoder therefore has to record a field before an encoder can get its words back.
 */
#include "device/FieldWords.h"

#include "foundation/IniFile.h"

#include <bit>

void FieldWords::Record(const QString& key, QList<quint16> words, const QVariant& decoded,
                        const QVariantList& context, quint16 mask)
{
    m_entries.insert(key, Entry{std::move(words), decoded, context, mask});
    // NoteFiled has no matching removal from m_entries, so a key can stand in both tables when the
    // file's value came last; OriginOf therefore looks in both.
    m_filed.remove(key);
}

EntryCheck::Origin FieldWords::OriginOf(const QString& key, const QVariant& value) const
{
    if (const auto it = m_entries.constFind(key); it != m_entries.constEnd() && it->decoded == value)
        return EntryCheck::Origin::Held;
    if (const auto it = m_filed.constFind(key); it != m_filed.constEnd() && *it == value)
        return EntryCheck::Origin::Held;
    return EntryCheck::Origin::Edit;
}

std::optional<QList<quint16>> FieldWords::Held(const QString& key, const QVariant& value,
                                               const QVariantList& context) const
{
    const auto it = m_entries.constFind(key);
    // Contexts compare as whole lists, so an encoder must pass the same values in the same order
    // as the decoder recorded.
    if (it == m_entries.constEnd() || it->decoded != value || it->context != context)
        return std::nullopt;
    return it->words;
}

std::optional<QList<quint16>> FieldWords::ReadByCame(const QString& key, const QVariant& value,
                                                     std::optional<quint16> reported) const
{
    const auto it = m_entries.constFind(key);
    // An empty `reported` compares unequal to any word, so a field with no report ends here too.
    // The size test comes before first(), which needs a non-empty list.
    if (it == m_entries.constEnd() || it->decoded != value || it->words.size() != 1 || reported != it->words.first())
        return std::nullopt;
    return it->words;
}

std::optional<QList<quint16>> FieldWords::CameSince(const QString& key, const QVariant& value,
                                                    const QVariantList& now, std::optional<quint16> reported,
                                                    int readBy) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd() || it->decoded != value || it->context.size() != now.size()
        || it->words.size() != 1 || reported != it->words.first())
        return std::nullopt;
    bool came = false;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const QVariant& then = it->context[i];
        if (then == now[i])
            continue;
        // A value made now (from the meter's block, or from another default) where another stood
        // then (not known, or another the meter reported before); never one not known now at all.
        const bool madeSince = i >= readBy && now[i] != NotKnown();
        // With readBy 1 and a recorded context of {3, NotKnown()}, now {3, 200} passes, while {4,
        // 200} stops at index 0. MadeByDefault(200) passes as well, since its byDefault differs
        // from the empty one in NotKnown().
        if (!madeSince)
            return std::nullopt;
        came = true;
    }
    if (!came)
        return std::nullopt;
    return it->words;
}

quint16 FieldWords::Merge(const QString& key, quint16 word) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd() || it->words.isEmpty())
        return word;
    return Merge(key, word, it->words.first());
}

quint16 FieldWords::Merge(const QString& key, quint16 word, quint16 around) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return word;
    // With mask 0x00FF, around 0x1234 and word 0xAB56 the result is 0x1256. The operators widen to
    // int, hence the cast back.
    return quint16((around & ~it->mask) | (word & it->mask));
}

quint16 FieldWords::Mask(const QString& key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? quint16(0xFFFF) : it->mask;
}

QList<quint16> FieldWords::Words(const QString& key) const
{
    return m_entries.value(key).words;
}

QVariantList FieldWords::Context(const QString& key) const
{
    return m_entries.value(key).context;
}

std::optional<quint16> HeldFieldBits(const FieldWords& record, const QString& key, const QVariant& value,
                                     const QVariantList& context)
{
    const std::optional<QList<quint16>> held = record.Held(key, value, context);
    const quint16 mask = record.Mask(key);
    if (!held || held->size() != 1 || mask == 0)
        return std::nullopt;
    // Mask 0x0F00 over a held 0x1A34 gives 0x0A00, shifted down by 8 to 10.
    return quint16((held->first() & mask) >> std::countr_zero(mask));
}

void RecordFiledBits(FieldWords& record, const QString& key, const QString& filed, quint16 mask)
{
    bool number = false;
    const uint value = filed.trimmed().toUInt(&number);
    const int shift = std::countr_zero(mask);
    // For mask 0x0F00 the shift is 8 and the limit 15, so "15" is recorded as 0x0F00 and "16"
    // drops the record. The limit fits a mask whose bits are adjacent.
    if (!number || mask == 0 || value > uint(mask >> shift)) {
        record.Forget(key);
        return;
    }
    // The decoded value is the text as filed, untrimmed, and the context is empty, so Held matches
    // only when asked with that same text and no context. Bits outside the mask are recorded as 0.
    record.Record(key, {quint16(value << shift)}, filed, {}, mask);
}

QString FiledWordsText(const FieldWords& record, const QString& key, const QVariant& value, const QVariantList& context)
{
    const std::optional<QList<quint16>> held = record.Held(key, value, context);
    if (!held)
        return {};
    QStringList words;
    for (const quint16 word : *held)
        words << QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    return words.join(u' ');
}

void WriteFiledWords(IniFile& file, const QString& section, const QString& wordsKey, const FieldWords& record,
                     const QString& key, const QVariant& value, const QVariantList& context)
{
    const QString words = FiledWordsText(record, key, value, context);
    if (!words.isEmpty() || file.valueExists(section, wordsKey))
        file.writeString(section, wordsKey, words);
}

void RecordFiledWords(FieldWords& record, const QString& key, const QString& filed, qsizetype count,
                      const QVariant& value, const std::function<QVariant(const QList<quint16>&)>& decode,
                      const QVariantList& context)
{
    const QStringList parts = filed.split(u' ', Qt::SkipEmptyParts);
    // Each early return here leaves an existing record of the key as it was, where RecordFiledBits
    // forgets it.
    if (parts.size() != count)
        return;
    QList<quint16> words;
    for (const QString& part : parts) {
        bool ok = false;
        const uint word = part.toUInt(&ok, 16);
        // The length test also refuses a longer spelling of a small number, such as "00012".
        if (!ok || part.size() > 4 || word > 0xFFFF)
            return;
        words << quint16(word);
    }
    if (decode(words) == value)
        record.Record(key, words, value, context);
}
