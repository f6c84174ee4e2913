/*
 * Keeps the words a meter reported, the blocks it refused as lacking and the failures counted
 * toward that. Reported and Refused fill the record; Word, Words, Known and Lacking answer from
 * it, and Forget takes a range out. NewMoment empties all but the read stamps and raises m_moment,
 * so that older stamps compare smaller. Ends of blocks are computed as int, so first + count can
 * pass 0xFFFF without wrapping to 0.
 */
#include "device/MeterRecord.h"

// A lacking block goes only when the reply covers it whole: 10 words from 100 (end 110) clear a
// block at 102 of 4, but leave one at 108 of 4, which ends at 112.
void MeterRecord::Reported(uint16_t first, const QList<uint16_t>& words)
{
    const int end = first + int(words.size());
    for (qsizetype i = 0; i < words.size() && first + i <= 0xFFFF; ++i)
        m_words.insert(uint16_t(first + i), words[i]);
    // An answer with words makes a block that counted as lacking again, whatever refused it.
    for (auto it = m_lacking.begin(); it != m_lacking.end();)
        it = first <= it.key() && it.key() + it.value() <= end ? m_lacking.erase(it) : std::next(it);
    m_failing.remove(BlockKey(first, int(words.size())));
    m_readAt.insert(first, m_moment);
}

MeterRecord::Refusal MeterRecord::Refused(uint16_t first, int count, int exceptionCode)
{
    Refusal refusal;
    if (count <= 0)
        return refusal;
    if (RefusalCountsTowardLacking(exceptionCode)) {
        // A new key starts at 0, so the first three code 4 refusals return with every flag false
        // and the fourth goes on.
        int& failures = m_failing[BlockKey(first, count)];
        if (++failures < kFailuresMakingLacking)
            return refusal;
    } else if (!RefusalSaysLacking(exceptionCode)) {
        // Busy, acknowledged, gateway: the block is there and is read again.
        return refusal;
    }
    m_failing.remove(BlockKey(first, count));
    refusal.read = true;
    refusal.lackingNow = true;
    m_readAt.insert(first, m_moment);
    // Words the meter reported since the moment stand: a refusal takes none of them away.
    if (Words(first, count))
        return refusal;
    // Asked before the insert, after which Lacking would be true for this block in any case.
    refusal.madeLacking = !Lacking(first, count);
    m_lacking.insert(first, count);
    return refusal;
}

std::optional<uint16_t> MeterRecord::Word(uint16_t reg) const
{
    const auto word = m_words.constFind(reg);
    return word == m_words.cend() ? std::nullopt : std::optional<uint16_t>(*word);
}

std::optional<QList<uint16_t>> MeterRecord::Words(uint16_t first, int count) const
{
    QList<uint16_t> words;
    words.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::optional<uint16_t> word = first + i <= 0xFFFF ? Word(uint16_t(first + i)) : std::nullopt;
        if (!word)
            return std::nullopt;
        words << *word;
    }
    return words;
}

std::optional<QList<uint16_t>> MeterRecord::Known(uint16_t first, int count) const
{
    if (std::optional<QList<uint16_t>> words = Words(first, count))
        return words;
    if (Lacking(first, count))
        return QList<uint16_t>(count, 0);
    return std::nullopt;
}

// One block must hold the whole range: with 10 to 13 and 14 to 17 both lacking, 12 to 15 is not.
bool MeterRecord::Lacking(uint16_t first, int count) const
{
    for (auto it = m_lacking.constBegin(); it != m_lacking.constEnd(); ++it)
        if (it.key() <= first && first + count <= it.key() + it.value())
            return true;
    return false;
}

// An overlap is enough here: forgetting 100 and 101 drops a lacking block 101 to 104 whole. The
// read stamps stay.
void MeterRecord::Forget(uint16_t first, int count)
{
    for (int i = 0; i < count && first + i <= 0xFFFF; ++i)
        m_words.remove(uint16_t(first + i));
    for (auto it = m_lacking.begin(); it != m_lacking.end();)
        it = int(it.key()) < first + count && first < it.key() + it.value() ? m_lacking.erase(it) : std::next(it);
    for (auto it = m_failing.begin(); it != m_failing.end();) {
        const int start = int(it.key() >> 16);
        const int size = int(it.key() & 0xFFFF);
        it = start < first + count && first < start + size ? m_failing.erase(it) : std::next(it);
    }
}

void MeterRecord::NewMoment()
{
    m_words.clear();
    m_lacking.clear();
    m_failing.clear();
    ++m_moment;
}

bool MeterRecord::ReadBeforeMoment(uint16_t start) const
{
    const auto at = m_readAt.constFind(start);
    return at != m_readAt.cend() && *at < m_moment;
}

bool MeterRecord::ReadSinceMoment(uint16_t start) const
{
    const auto at = m_readAt.constFind(start);
    return at != m_readAt.cend() && *at == m_moment;
}

void MeterRecord::ForgetReadMoments()
{
    for (auto it = m_readAt.begin(); it != m_readAt.end();)
        it = *it < m_moment ? m_readAt.erase(it) : std::next(it);
}
