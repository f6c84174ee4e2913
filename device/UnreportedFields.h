#pragma once

#include <QString>

// A field a series copies from one word of a block holds, while no block it is read from has come
// from the meter (nor been refused as lacking), only what the window had before it: the window's
// default, where neither the user typed it nor a settings file gave it. Export files such a field
// blank, and a blank filed for a field of a block's words gives a window nothing (no word gives
// such a field a blank): its value and the meter's word stay, so an import never writes a default
// over what the meter holds. The series name their block-word fields and which blocks have come.
template <class Settings>
bool HoldsOnlyTheWindowsDefault(const Settings& settings, const QString& key)
{
    static const Settings defaults;
    return !settings.Words.Has(key) && !settings.Words.HasFiled(key) && settings.Value(key) == defaults.Value(key);
}
