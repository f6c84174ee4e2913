/*
 * Works out which settings fields a meter has not reported, and files fields as blank. Note
 * gathers which keys a block's decoding fills and from how few words; FieldsOfBlocksNotReported
 * checks a list of block fields against the words the form knows and returns the keys still in
 * doubt. FileBlank and FiledBlank write and recognise the blank entry in a settings file.
 */
#include "device/UnreportedFields.h"

#include "device/frmDeviceLogic.h"
#include "foundation/IniFile.h"
#include "foundation/SettingsFileValues.h"

#include <QHash>

QStringList FieldsOfBlocksNotReported(const TFormDeviceLogic& form, const QList<BlockWordField>& fields,
                                      const FieldWords& record,
                                      const std::function<bool(const QString&)>& holdsDefault)
{
    QStringList order;
    QHash<QString, bool> known;
    for (const BlockWordField& field : fields) {
        if (!known.contains(field.key))
            order.append(field.key);
        const bool reported = form.KnownWords(field.first, field.count).has_value()
                              && (!field.ownRead || form.ReadSinceMoment(field.first));
        // Blocks sharing a key are combined: one that was reported is enough, whatever order they
        // come in.
        known[field.key] = known.value(field.key) || reported;
    }
    QStringList keys;
    for (const QString& key : order)
        if (!known.value(key) && !form.EnteredByUser(key) && HoldsOnlyTheWindowsDefault(record, key, holdsDefault(key)))
            keys.append(key);
    return keys;
}

void DecodedFieldsDetail::Note(DecodedFields& found, const QStringList& keys,
                               const QList<QList<QList<QVariant>>>& passes, const QStringList& recorded,
                               const std::function<QString(const QString&)>& recordKeyOf, uint16_t first, int count)
{
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const QString& key = keys[k];
        bool decoded = recorded.contains(recordKeyOf ? recordKeyOf(key) : key);
        // Each pass compares its later decodings with its first: values 5, 5, 7 at position k mark
        // the key as decoded, while 5, 5, 5 do not.
        for (const QList<QList<QVariant>>& seen : passes)
            for (qsizetype i = 1; i < seen.size() && !decoded; ++i)
                decoded = seen[i].value(k) != seen[0].value(k);
        if (!decoded)
            continue;
        // Noted before the word count is looked at, so a text blank in a wider read still counts.
        for (const QList<QList<QVariant>>& seen : passes)
            for (const QList<QVariant>& values : seen)
                if (values.value(k).typeId() == QMetaType::QString && values.value(k).toString().trimmed().isEmpty())
                    found.mayBeBlank.insert(key);
        // A field a block gives from fewer words is reported by any read of it that brings them.
        const QString place = key + u'@' + QString::number(first);
        // After 4 words at a place, a read of 6 is skipped, while one of 2 adds a further entry.
        if (const auto it = found.fewestWords.constFind(place); it != found.fewestWords.cend() && *it <= count)
            continue;
        found.fewestWords.insert(place, count);
        found.fields.append({key, first, count, true});
        found.keys.insert(key);
    }
}

DecodedFields DecodedFields::Without(const std::function<bool(const QString&)>& leftOut) const
{
    // One test on the key filters all three collections, so they agree on which keys remain.
    DecodedFields kept;
    for (const BlockWordField& field : fields)
        if (!leftOut(field.key))
            kept.fields.append(field);
    for (const QString& key : keys)
        if (!leftOut(key))
            kept.keys.insert(key);
    for (const QString& key : mayBeBlank)
        if (!leftOut(key))
            kept.mayBeBlank.insert(key);
    return kept;
}

void FileBlank(IniFile& file, const QString& section, const QStringList& keys,
               const std::function<bool(const QString&)>& mayBeBlank)
{
    for (const QString& key : keys) {
        // A blank can be a real value of such a key, so the key is removed instead of being filed
        // empty.
        if (mayBeBlank && mayBeBlank(key))
            file.eraseKey(section, key);
        else
            file.writeString(section, key, QString());
    }
}

bool FiledBlank(const IniFile& file, const QString& section, const QString& key)
{
    // A missing key is not filed blank; one holding only spaces is.
    return SettingsFileHoldsKey(file, section, key) && file.readString(section, key).trimmed().isEmpty();
}
