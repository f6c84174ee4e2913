#pragma once

#include <QList>
#include <QtGlobal>

#include <concepts>
#include <stdexcept>

// A register's bits as they go into a request (WireWord: 16 bits, WireByte: one byte of a
// byte-wide field). Nothing wider converts to one by itself: an entry reaches a word only through
// an encoder of its register type (EntryCheck), which refuses what the type cannot hold, and a word
// the program computes itself through ProgramWord.
template <class B>
class WireBits {
public:
    constexpr WireBits() = default;
    // Exactly the type's bits; any other integer type is refused by the compiler.
    template <class T>
        requires std::same_as<T, B>
    static constexpr WireBits Bits(T bits)
    {
        return WireBits(bits);
    }
    constexpr B bits() const { return m_bits; }
    friend constexpr bool operator==(WireBits, WireBits) = default;

private:
    constexpr explicit WireBits(B bits) : m_bits(bits) {}
    B m_bits = 0;
};

using WireWord = WireBits<quint16>;
using WireByte = WireBits<quint8>;

// A 32-bit value in two registers, high word first.
struct WirePair {
    WireWord high;
    WireWord low;
    QList<WireWord> words() const { return {high, low}; }
    friend constexpr bool operator==(WirePair, WirePair) = default;
};

// What ProgramWord, ProgramByte and ProgramPair throw for a value their bits cannot hold.
class WireRangeError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A word, byte or pair the program computes itself (an address, a count, a function code, a mask
// of flags, a fixed code): never a value the user entered. One that does not fit is a fault of the
// program, thrown as WireRangeError instead of cut to other bits. A request built from a record
// number or count a meter reported goes through TFormDeviceLogic::QueueRetrieval, which ends
// the read instead.
WireWord ProgramWord(qint64 value);
WireByte ProgramByte(qint64 value);
WirePair ProgramPair(qint64 value);  // 0..0xFFFFFFFF
