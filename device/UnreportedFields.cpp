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
        known[field.key] = known.value(field.key) || reported;
    }
    QStringList keys;
    for (const QString& key : order)
        if (!known.value(key) && HoldsOnlyTheWindowsDefault(record, key, holdsDefault(key)))
            keys.append(key);
    return keys;
}

void FileBlank(IniFile& file, const QString& section, const QStringList& keys,
               const std::function<bool(const QString&)>& mayBeBlank)
{
    for (const QString& key : keys) {
        if (mayBeBlank && mayBeBlank(key))
            file.eraseKey(section, key);
        else
            file.writeString(section, key, QString());
    }
}

bool FiledBlank(const IniFile& file, const QString& section, const QString& key)
{
    return SettingsFileHoldsKey(file, section, key) && file.readString(section, key).trimmed().isEmpty();
}
