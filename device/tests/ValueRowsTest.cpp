#include "device/ValueRows.h"

#include <gtest/gtest.h>

namespace {

// A format with a member formatter (it reads its own state) and static ones, as the series have.
struct Format {
    QString unit;
    QString Pair(quint16 high, quint16 low) const { return QStringLiteral("%1:%2 %3").arg(high).arg(low).arg(unit); }
    QString Word(quint16 raw) const { return QString::number(raw) + QLatin1Char(' ') + unit; }
    static QString StaticPair(quint16 high, quint16 low) { return QStringLiteral("%1:%2").arg(high).arg(low); }
    static QString StaticWord(quint16 raw) { return QString::number(raw); }
};

// The tables name the format's formatters; the adapters must hand them the value's own words,
// the first one as the high word, and reach the format's state through a member formatter.
TEST(ValueRows, FormattersReadTheValuesWordsHighWordFirst)
{
    const Format format{QStringLiteral("V")};
    const QList<uint16_t> words = {10, 20, 30, 40};
    struct Case {
        const char* what;
        WordFormatter<Format> text;
        int word;
        const char* expected;
    };
    const Case cases[] = {
        {"member pair", RegisterPair<&Format::Pair>, 1, "20:30 V"},
        {"static pair", RegisterPair<&Format::StaticPair>, 2, "30:40"},
        {"member word", RegisterWord<&Format::Word>, 3, "40 V"},
        {"static word", RegisterWord<&Format::StaticWord>, 0, "10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text(format, words, c.word), QString::fromLatin1(c.expected)) << c.what;
}

}  // namespace
