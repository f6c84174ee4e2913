#pragma once

#include <QList>

#include <cstdint>

// Coil and input states a page shows are kept while it is out of view as its register blocks are
// (TDevicePage::ReceiveStates): as words of 0 and 1 under keys no register block starts at.
inline constexpr uint16_t CoilStatesKey = 0xFFFE;
inline constexpr uint16_t InputStatesKey = 0xFFFF;

inline QList<uint16_t> StateWords(const QList<bool>& states)
{
    QList<uint16_t> words;
    words.reserve(states.size());
    for (bool on : states)
        words << uint16_t(on);
    return words;
}

inline QList<bool> KeptStates(const QList<uint16_t>& words)
{
    QList<bool> states;
    states.reserve(words.size());
    for (uint16_t word : words)
        states << (word != 0);
    return states;
}
