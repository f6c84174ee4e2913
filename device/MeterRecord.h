#pragma once

#include <QHash>
#include <QList>

#include <cstdint>
#include <optional>

// What the meter behind a window reported since the last moment another meter may answer, by
// register and by block. Each register is in one of three states: the meter reported its word; it
// refused a read of a block holding it as one it lacks (the block then counts as reported with its
// default, each word 0); or not known. "Not known" is its own state and never a 0: what needs a
// word not known waits for it or reads it.
//
// A block's read is stamped with the moment it came in, whether the meter answered it with words
// or refused it as lacking, so that what a settings page shows can tell whether it is this meter's
// or still a former one's (the moments are kept across moments for that).
//
// The window's logic form holds one; a series keeps no copy of a reported word of its own: it
// reads them here (TFormDeviceLogic::ReportedWords, KnownWords, RefusedAsLacking).
class MeterRecord {
public:
    // Exceptions 01 (illegal function), 02 (illegal data address) and 03 (illegal data value) say
    // at once that the meter lacks the block: asked again it says the same. 04 (server device
    // failure) is often passing: it counts toward this many in a row of the same block, after which
    // the block counts as lacking until an answer with words makes it again.
    static constexpr int kFailuresMakingLacking = 4;
    static bool RefusalSaysLacking(int exceptionCode) { return exceptionCode >= 1 && exceptionCode <= 3; }
    static bool RefusalCountsTowardLacking(int exceptionCode) { return exceptionCode == 4; }

    // A reply's words, first register on: the newest the meter reported of their registers. A
    // refusal of a block the reply covers whole is over, and so are the passing failures of the
    // block; the block is read at the moment now.
    void Reported(uint16_t first, const QList<uint16_t>& words);
    // What a refusal of the read of count registers from first did: whether it is the one that
    // makes the block lacking (its words were not reported since the moment), whether the block
    // counts as lacking now, and whether the block was read by it (an answer, however it refuses).
    struct Refusal {
        bool lackingNow = false;  // the block counts as lacking after this refusal
        bool madeLacking = false; // ... and did not before, and no word of it was reported
        bool read = false;        // the refusal stamps the block as read at this moment
    };
    Refusal Refused(uint16_t first, int count, int exceptionCode);

    std::optional<uint16_t> Word(uint16_t reg) const;
    // Every word of the block as reported; none while one of them is not.
    std::optional<QList<uint16_t>> Words(uint16_t first, int count) const;
    // The reported words, else the default of a block refused as lacking (each word 0), else none.
    std::optional<QList<uint16_t>> Known(uint16_t first, int count) const;
    // The block lies inside one the meter refused as lacking.
    bool Lacking(uint16_t first, int count) const;
    // Words the meter no longer holds as it reported them, by what the program did (a write that
    // changes a block's meaning): not known until reported again.
    void Forget(uint16_t first, int count);
    bool HasWords() const { return !m_words.isEmpty(); }

    // Another meter may answer from now on: everything it reported goes; the read moments stay.
    void NewMoment();
    int Moment() const { return m_moment; }
    // The block starting at start was read (answered or refused as lacking) before the last moment
    // and not since.
    bool ReadBeforeMoment(uint16_t start) const;
    // The block starting at start was read (answered or refused as lacking) since the last moment,
    // whether its words are still known or the program forgot them by a write of its own since.
    bool ReadSinceMoment(uint16_t start) const;
    // A settings file loaded: no page holds a former meter's words any longer. What was read since
    // the moment stays read.
    void ForgetReadMoments();

private:
    static quint32 BlockKey(uint16_t first, int count) { return (quint32(first) << 16) | quint32(count & 0xFFFF); }
    QHash<uint16_t, uint16_t> m_words;
    // Blocks refused as lacking, first register to count.
    QHash<uint16_t, int> m_lacking;
    // Passing failures (04) in a row, per block.
    QHash<quint32, int> m_failing;
    int m_moment = 0;
    // The moment at which each block, by its start, was read last.
    QHash<uint16_t, int> m_readAt;
};
