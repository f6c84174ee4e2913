/*
 * Checks text decoding and atomic file writing. Byte strings go through DecodeText and are
 * compared with the expected QString; the second test writes, replaces and reads one file in a
 * temporary folder, then makes a read and a write fail to see that each fills the error text.
 */
#include "foundation/TextFiles.h"

#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TextFiles, DecodeUtf8OrFallBackToWindows1252)
{
    // A literal is split before a C because a hex escape swallows the hex digits after it. The
    // UTF-16 rows pass their length, 10, since a plain literal would end at its first zero byte.
    const struct {
        const char* name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"ASCII", "Energy kWh", "Energy kWh"},
        {"UTF-8", "\xC2\xB0" "C \xE2\x82\xAC", "\u00B0C \u20AC"},
        {"UTF-8 byte-order mark dropped", "\xEF\xBB\xBFMeter", "Meter"},
        {"Windows-1252 degree and euro", "\xB0" "C \x80", "\u00B0C \u20AC"},
        {"Windows-1252 quotes and dashes", "\x93x\x94 \x96 \x97 \x85", "\u201Cx\u201D \u2013 \u2014 \u2026"},
        {"Windows-1252 undefined codes", "\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
        {"Windows-1252 Latin-1 range", "\xE4\xF6\xFC\xDF\xFF", "\u00E4\u00F6\u00FC\u00DF\u00FF"},
        {"cut UTF-8 sequence at the end", "ab\xE2\x82", "ab\u00E2\u201A"},
        {"empty", "", ""},
        {"UTF-16 little-endian with its mark", QByteArray("\xFF\xFE[\0C\0]\0\xAC\x20", 10), "[C]\u20AC"},
        {"UTF-16 big-endian with its mark", QByteArray("\xFE\xFF\0[\0C\0]\x20\xAC", 10), "[C]\u20AC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeText(c.bytes), c.expected) << c.name;
}

TEST(TextFiles, ReadAndReplaceAtomically)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("holidays.txt"));

    QString error;
    EXPECT_FALSE(ReadTextFile(path, &error));
    EXPECT_FALSE(error.isEmpty());

    ASSERT_TRUE(WriteTextFileAtomically(path, QStringLiteral("old \u00B0")));
    ASSERT_TRUE(WriteTextFileAtomically(path, QStringLiteral("new \u00B0C")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes show UTF-8 without a byte-order mark: the degree sign is C2 B0.
    EXPECT_EQ(file.readAll(), QByteArray("new \xC2\xB0" "C"));
    EXPECT_EQ(ReadTextFile(path).value_or(QString()), QStringLiteral("new \u00B0C"));

    error.clear();
    EXPECT_FALSE(WriteFileAtomically(dir.filePath(QStringLiteral("no/such/folder.txt")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}
