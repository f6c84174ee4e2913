#include "device/FieldWords.h"

void FieldWords::Record(const QString& key, QList<quint16> words, const QVariant& decoded,
                        const QVariantList& context, quint16 mask)
{
    m_entries.insert(key, Entry{std::move(words), decoded, context, mask});
}

std::optional<QList<quint16>> FieldWords::Held(const QString& key, const QVariant& value,
                                               const QVariantList& context) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd() || it->decoded != value || it->context != context)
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
