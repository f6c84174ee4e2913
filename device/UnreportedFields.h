#pragma once

#include "device/FieldWords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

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

// The keys of fields none of whose blocks has come (nor been refused as lacking) from the meter
// behind form and that hold only the window's default (holdsDefault: the field holds what a new
// window holds), in the order of fields.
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
