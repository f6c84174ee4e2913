#pragma once

// The registered device types as the walks of every window identify them, and the fixed
// pseudo-random words they answer with.

#include <QByteArray>
#include <QList>

#include <array>
#include <bit>
#include <cstdint>
#include <ostream>

namespace smoke {

// The same sequence in every run, or the one of a seed.
class Pattern {
public:
    Pattern() = default;
    explicit Pattern(uint32_t seed)
        : m_state(seed * 0x9E3779B9u | 1u)
    {
    }

    uint16_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return uint16_t(m_state >> 7);
    }

private:
    uint32_t m_state = 0x9E3779B9u;
};

struct TypeRow {
    int type;
    const char* series;
    const char* probe;  // the identification request as queued (its start)
    const char* code;   // model code and variant digit
    // The newest and the oldest firmware whose pages differ; the Dornix-Z pages take none.
    std::array<const char*, 2> firmwares = {"", nullptr};
    bool charPerRegister = false;

    // The probe's reply: the identity, then zeros to the length asked.
    QList<uint16_t> Identity(int count, const char* firmware) const
    {
        QList<uint16_t> words;
        if (charPerRegister) {
            for (char c : QByteArray(firmware) + QByteArray(code) + "x1")
                words << uint16_t(uint8_t(c));
        } else {
            const QByteArray text = QByteArray(code) + "1.00" + QByteArray(firmware) + "240305";
            for (qsizetype i = 0; i + 1 < text.size(); i += 2)
                words << uint16_t((uint8_t(text[i]) << 8) | uint8_t(text[i + 1]));
        }
        while (words.size() < count)
            words << 0;
        return words.mid(0, count);
    }
};

// A row per registered device type, with the identity its meter answers the identification
// with: two characters a register (high byte first) or, for the classic series, one in each low
// byte.
inline const char* const Probe = "99";
inline const char* const ZIdentityRead = "00,03,04,00,00,0A";
inline const TypeRow Rows[] = {
    {0, "DornixZ", ZIdentityRead, "BAx1"},
    {1, "DornixZ", ZIdentityRead, "BBx1"},
    {2, "DornixZ", ZIdentityRead, "BCx1"},
    {3, "DornixZ", ZIdentityRead, "BDx1"},
    {4, "DornixN", Probe, "FAx1", {"5.01", "1.00"}},
    {5, "DornixN", Probe, "FDx1", {"5.01", "1.00"}},
    {6, "DornixN", Probe, "FEx1", {"5.01", "1.00"}},
    {7, "DornixN", Probe, "FLx1", {"5.01", "1.00"}},
    {8, "DornixVI", Probe, "CAx1", {"5.01", "1.00"}},
    {9, "DornixVI", Probe, "CBx1", {"5.01", "1.00"}},
    {10, "DornixVI", Probe, "CGx1", {"5.01", "1.00"}},
    {11, "DornixVI", Probe, "CMx1", {"5.01", "1.00"}},
    {12, "Dornix", Probe, "AB", {"3.01", "1.00"}, true},
    {13, "Dornix", Probe, "AA", {"3.01", "1.00"}, true},
    {14, "Falko350", Probe, "GAx1", {"2.60", "1.00"}},
    {15, "Falko350", Probe, "HFx1", {"2.60", "1.00"}},
    {16, "Selvar680", Probe, "HCx1", {"2.35", "2.01"}},
    {17, "Selvar680", Probe, "HCx2", {"2.60", "2.01"}},
};

// The registers a reading page shows as one character: a meter holds there the code of its load
// type's letter ("R", "L" or "C", none yet: 0), in the register itself or as a single over two.
struct LetterRegister {
    uint16_t address;
    bool single;
};

inline QList<LetterRegister> LetterRegisters(const char* series)
{
    const QByteArray name(series);
    if (name == "Dornix")
        return {{0x0150, false}};
    if (name == "DornixN")
        return {{0x014A, false}, {0x21C4, true}};
    if (name == "DornixVI" || name == "DornixZ")
        return {{0x4040, true}};
    return {};
}

inline constexpr uint16_t LoadLetters[] = {'R', 'L', 'C', 0};

// Puts letter (a load-type code) into the words of a read from start at every register of the
// series that holds one.
inline void PutLetters(QList<uint16_t>& words, uint16_t start, const char* series, uint16_t letter)
{
    for (const LetterRegister& r : LetterRegisters(series)) {
        const int at = int(r.address) - int(start);
        if (at < 0 || at + (r.single ? 1 : 0) >= int(words.size()))
            continue;
        if (!r.single) {
            words[at] = letter;
            continue;
        }
        const auto bits = std::bit_cast<uint32_t>(float(letter));
        words[at] = uint16_t(bits >> 16);
        words[at + 1] = uint16_t(bits & 0xFFFF);
    }
}

// Names the row in test names and messages.
inline void PrintTo(const TypeRow& row, std::ostream* os)
{
    *os << row.series << " type " << row.type;
}

}  // namespace smoke
