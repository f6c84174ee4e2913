#pragma once

// Register words as the meters send and take them, for the tests that build replies, serve them
// from the slave or read the words out of a write request. Words is a QList<uint16_t> or a
// std::vector<uint16_t>.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <bit>
#include <cstdint>

// A 32-bit value in the two registers from word on, high word first.
template <class Words>
void PutU32(Words& words, int word, uint32_t value)
{
    words[word] = uint16_t(value >> 16);
    words[word + 1] = uint16_t(value);
}

// An IEEE single in the two registers from word on, high word first.
template <class Words>
void PutSingle(Words& words, int word, float value)
{
    PutU32(words, word, std::bit_cast<uint32_t>(value));
}

// The two registers of an IEEE single, high word first.
inline QList<uint16_t> SingleWords(float value)
{
    QList<uint16_t> words(2, 0);
    PutSingle(words, 0, value);
    return words;
}

// The registers of an ASCII text, two characters each, high byte first: count registers (the
// text zero-padded or cut), or as many as the text fills when count is not given.
inline QList<uint16_t> TextWords(const QByteArray& text, int count = -1)
{
    if (count < 0)
        count = int((text.size() + 1) / 2);
    const auto at = [&text](int i) { return i < text.size() ? uint8_t(text[i]) : uint8_t(0); };
    QList<uint16_t> words;
    for (int i = 0; i < 2 * count; i += 2)
        words << uint16_t((at(i) << 8) | at(i + 1));
    return words;
}

// The data words of a write request (after its seven-byte head), as numbers.
inline QList<int> WordsOf(const QString& write)
{
    const QStringList bytes = write.split(u',').mid(7);
    QList<int> words;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        words << (bytes[i].toInt(nullptr, 16) << 8 | bytes[i + 1].toInt(nullptr, 16));
    return words;
}

// A reply block of count registers, 0 but for an ASCII text in the runs given (first register,
// registers), which it fills in order, each run zero-padded (a meter's password split around
// other words).
inline QList<uint16_t> BlockWithText(int count, const QByteArray& text, const QList<QPair<int, int>>& runs)
{
    QList<uint16_t> block(count, 0);
    int used = 0;
    for (const auto& [first, registers] : runs) {
        const QList<uint16_t> words = TextWords(text.mid(2 * used), registers);
        std::copy(words.begin(), words.end(), block.begin() + first);
        used += registers;
    }
    return block;
}
