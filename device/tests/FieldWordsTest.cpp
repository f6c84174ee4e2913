#include "device/FieldWords.h"

#include "foundation/IniFile.h"
#include "foundation/WireWord.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QList<quint16> Bits(const QList<WireWord>& words)
{
    QList<quint16> result;
    for (WireWord word : words)
        result.append(word.bits());
    return result;
}

TEST(FieldWords, HeldWhileValueAndContextAreAsDecoded)
{
    FieldWords record;
    // A setpoint of two registers decoded with CT 100/5.
    record.Record(QStringLiteral("Setpoint"), {0x0001, 0x3889}, 5003.0, {100, 5});
    EXPECT_EQ(record.Held(QStringLiteral("Setpoint"), 5003.0, {100, 5}), (QList<quint16>{0x0001, 0x3889}));
    // Another value, another ratio, another key or no context: nothing held.
    EXPECT_FALSE(record.Held(QStringLiteral("Setpoint"), 5005.0, {100, 5}));
    EXPECT_FALSE(record.Held(QStringLiteral("Setpoint"), 5003.0, {200, 5}));
    EXPECT_FALSE(record.Held(QStringLiteral("Setpoint"), 5003.0));
    EXPECT_FALSE(record.Held(QStringLiteral("Other"), 5003.0, {100, 5}));

    record.Forget(QStringLiteral("Setpoint"));
    EXPECT_FALSE(record.Held(QStringLiteral("Setpoint"), 5003.0, {100, 5}));
    record.Record(QStringLiteral("A"), {1}, 1);
    record.Clear();
    EXPECT_TRUE(record.IsEmpty());
}

// A setpoint decoded blank because a ratio was not known (its own state in its context, never a
// number), under a ratio made from the default of a block the meter refused, or under another ratio
// the meter reported before, is decoded again once the ratio came, only while it holds what it
// decoded to under the same parameter. A real 0 (a ratio, an option) is a value known, never taken
// for one not known.
TEST(FieldWords, WordsDecodedBeforeTheirRatiosCameAreDecodedAgainUntouched)
{
    const QString key = QStringLiteral("Setpoint");
    const QVariant none = FieldWords::NotKnown();
    FieldWords record;
    record.Record(key, {2000}, QString(), {1, none, none});  // item 1, PT and CT not known
    const std::optional<quint16> meter = 2000;  // the word the meter behind the window reported
    struct Case {
        const char* what;
        QVariant value;
        QVariantList now;
        std::optional<quint16> reported;
        bool again;
    };
    const Case cases[] = {
        {"PT came", QString(), {1, 100.0, none}, meter, true},
        {"both came", QString(), {1, 100.0, 20.0}, meter, true},
        {"a CT made from a refused block's default", QString(), {1, none, FieldWords::MadeByDefault(0.5)}, meter, true},
        {"nothing came", QString(), {1, none, none}, meter, false},
        {"another parameter", QString(), {2, 100.0, none}, meter, false},
        {"the user typed", QStringLiteral("45"), {1, 100.0, none}, meter, false},
        {"another context size", QString(), {1, 100.0}, meter, false},
        {"not reported since another meter may answer", QString(), {1, 100.0, none}, std::nullopt, false},
        {"another word reported", QString(), {1, 100.0, none}, quint16(2001), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(record.CameSince(key, c.value, c.now, c.reported).has_value(), c.again) << c.what;
    EXPECT_EQ(record.CameSince(key, QString(), {1, 100.0, none}, meter), QList<quint16>{2000});

    // A ratio known when decoded that is another now (the meter reported its block with other
    // words) decodes the words again; one not known now at all does not, nor the same ratios. A
    // ratio of 0 or an option of 0 is a value like any other, not the state of one not known.
    record.Record(key, {2000}, QStringLiteral("20.00"), {1, 100.0, 20.0});
    EXPECT_EQ(record.CameSince(key, QStringLiteral("20.00"), {1, 200.0, 20.0}, meter), QList<quint16>{2000});
    EXPECT_FALSE(record.CameSince(key, QStringLiteral("20.00"), {1, 100.0, 20.0}, meter));
    EXPECT_FALSE(record.CameSince(key, QStringLiteral("20.00"), {1, none, 20.0}, meter));
    EXPECT_FALSE(record.CameSince(key, QStringLiteral("20.00"), {2, 200.0, 20.0}, meter)) << "another parameter";
    EXPECT_FALSE(record.CameSince(key, QStringLiteral("21"), {1, 200.0, 20.0}, meter)) << "the user typed";
    EXPECT_FALSE(record.CameSince(QStringLiteral("Other"), QString(), {1, 100.0, none}, meter));
    record.Record(key, {500}, QStringLiteral("50.0"), {1, 100.0, 0});
    EXPECT_TRUE(record.CameSince(key, QStringLiteral("50.0"), {1, 100.0, 3}, 500)) << "option 0, then 3";
    EXPECT_FALSE(record.CameSince(key, QStringLiteral("50.0"), {1, 100.0, none}, 500)) << "option 0, then not known";
    record.Record(key, {500}, QString(), {1, 0.0, 20.0});
    EXPECT_TRUE(record.CameSince(key, QString(), {1, 100.0, 20.0}, 500)) << "a ratio of 0, then 100";
    EXPECT_FALSE(record.CameSince(key, QString(), {1, 0.0, 20.0}, 500)) << "a ratio of 0 is known";

    // A parameter of code 0 is a parameter, not a ratio that was not known.
    record.Record(key, {2000}, QString(), {0, none, none});
    EXPECT_FALSE(record.CameSince(key, QString(), {5, 100.0, none}, meter));
    EXPECT_TRUE(record.CameSince(key, QString(), {0, 100.0, none}, meter));

    // Decoded under a ratio made from the default of a refused block (0.5): made again from the
    // meter's words when the block came with the meter's own code (100), or under another default;
    // not when nothing is known any more, nor while the default stands.
    const QVariant byDefault = FieldWords::MadeByDefault(0.5);
    record.Record(key, {2500}, QStringLiteral("1.25"), {10, 40.0, byDefault});
    EXPECT_EQ(record.CameSince(key, QStringLiteral("1.25"), {10, 40.0, 100.0}, 2500), QList<quint16>{2500});
    EXPECT_TRUE(record.CameSince(key, QStringLiteral("1.25"), {10, 40.0, FieldWords::MadeByDefault(1.0)}, 2500));
    EXPECT_FALSE(record.CameSince(key, QStringLiteral("1.25"), {10, 40.0, byDefault}, 2500));
    EXPECT_FALSE(record.CameSince(key, QStringLiteral("1.25"), {10, 40.0, none}, 2500));
    EXPECT_TRUE(record.CameSince(key, QStringLiteral("1.25"), {10, 40.0, 0.5}, 2500)) << "the meter's own 0.5";
    // Held only under the same state: a default is neither the value it made nor not known.
    EXPECT_TRUE(record.Held(key, QStringLiteral("1.25"), {10, 40.0, byDefault}));
    EXPECT_FALSE(record.Held(key, QStringLiteral("1.25"), {10, 40.0, 0.5}));
    EXPECT_FALSE(record.Held(key, QStringLiteral("1.25"), {10, 40.0, none}));
}

// A field's value is untouched while it is what the meter's words decoded to, whatever ratios it
// is encoded with now, or what a settings file gave it; any other value is the user's. The
// encoders run within the scope of that origin.
TEST(FieldWords, AValueTheMeterOrAFileGaveIsHeldAnyOtherAnEdit)
{
    using EntryCheck::Origin;
    FieldWords record;
    const QString key = QStringLiteral("Setpoint");
    EXPECT_EQ(record.OriginOf(key, QStringLiteral("100.0")), Origin::Edit) << "no record";
    record.Record(key, {0x0D05}, QStringLiteral("100.0"), {150, 5});
    EXPECT_EQ(record.OriginOf(key, QStringLiteral("100.0")), Origin::Held);
    EXPECT_EQ(record.OriginOf(key, QStringLiteral("100.02")), Origin::Edit);
    // A settings file's value, which no words of this meter stand for.
    record.Forget(key);
    record.NoteFiled(key, QStringLiteral("100.02"));
    EXPECT_EQ(record.OriginOf(key, QStringLiteral("100.02")), Origin::Held);
    EXPECT_EQ(record.OriginOf(key, QStringLiteral("100.0")), Origin::Edit);
    EXPECT_FALSE(record.Held(key, QStringLiteral("100.02"))) << "a filed value has no words";
    EXPECT_FALSE(record.Has(key));
    EXPECT_FALSE(record.IsEmpty());
    // The meter's words read again replace it.
    record.Record(key, {0x0D06}, QStringLiteral("100.1"), {100, 5});
    EXPECT_EQ(record.OriginOf(key, QStringLiteral("100.02")), Origin::Edit);
    EXPECT_EQ(record.OriginOf(key, QStringLiteral("100.1")), Origin::Held);
    record.NoteFiled(key, QStringLiteral("7"));
    record.Forget(key);
    EXPECT_EQ(record.OriginOf(key, QStringLiteral("7")), Origin::Edit);
    record.NoteFiled(key, QStringLiteral("7"));
    record.Clear();
    EXPECT_TRUE(record.IsEmpty());

    // Encoded within the field's origin: a held value at other ratios, an edit.
    record.Record(key, {0x0D05}, QStringLiteral("100.0"), {150, 5});
    Origin seen = Origin::Edit;
    const auto encode = [&] {
        seen = EntryCheck::CurrentOrigin();
        return ProgramWord(1);
    };
    WordsOf(record, key, QStringLiteral("100.0"), {100, 5}, encode);
    EXPECT_EQ(seen, Origin::Held);
    WordOf(record, key, QStringLiteral("100.2"), {150, 5}, encode);
    EXPECT_EQ(seen, Origin::Edit);
    seen = Origin::Edit;
    WordOf(record, key, QStringLiteral("100.0"), {100, 5}, encode);
    EXPECT_EQ(seen, Origin::Held);
    EXPECT_EQ(EntryCheck::CurrentOrigin(), Origin::Edit) << "the scope ends with the encoding";
}

TEST(FieldWords, SharedWordChangesOnlyTheFieldsBits)
{
    FieldWords record;
    // Bits 0-3 hold a parity, bits 8-11 a baud rate; the rest are reserved bits the meter set.
    record.Record(QStringLiteral("Parity"), {0xF3A2}, 2, {}, 0x000F);
    record.Record(QStringLiteral("Baud"), {0xF3A2}, 3, {}, 0x0F00);
    EXPECT_EQ(record.Merge(QStringLiteral("Parity"), 0x0001), 0xF3A1);
    // The second field placed around the first one's new bits.
    const quint16 word = record.Merge(QStringLiteral("Baud"), 0x0500, record.Merge(QStringLiteral("Parity"), 0x0001));
    EXPECT_EQ(word, 0xF5A1);
    EXPECT_EQ(record.Mask(QStringLiteral("Baud")), 0x0F00);
    // No record: the word as given.
    EXPECT_EQ(record.Merge(QStringLiteral("Unread"), 0x1234), 0x1234);
    EXPECT_EQ(record.Mask(QStringLiteral("Unread")), 0xFFFF);
}

TEST(FieldWords, HelpersEncodeOnlyWhatIsNotHeld)
{
    FieldWords record;
    record.Record(QStringLiteral("Ratio"), {0x0000, 0x0064}, 100);
    int encodes = 0;
    auto encode = [&](const QVariant& value) {
        ++encodes;
        if (value.toInt() < 0)
            throw std::invalid_argument("refused");
        return ProgramPair(value.toInt());
    };
    EXPECT_EQ(Bits(WordsOf(record, QStringLiteral("Ratio"), 100, encode)), (QList<quint16>{0x0000, 0x0064}));
    EXPECT_EQ(encodes, 0);
    EXPECT_EQ(Bits(WordsOf(record, QStringLiteral("Ratio"), 0x10002, encode)), (QList<quint16>{0x0001, 0x0002}));
    EXPECT_EQ(encodes, 1);
    EXPECT_THROW(WordsOf(record, QStringLiteral("Ratio"), -1, encode), std::invalid_argument);

    // One word shared with another field: held as read, or the new bits merged into the read word.
    record.Record(QStringLiteral("Mode"), {0xAB03}, 3, {}, 0x0003);
    auto modeBits = [] (const QVariant& value) { return ProgramWord(value.toInt()); };
    EXPECT_EQ(WordOf(record, QStringLiteral("Mode"), 3, modeBits).bits(), 0xAB03);
    EXPECT_EQ(WordOf(record, QStringLiteral("Mode"), 1, modeBits).bits(), 0xAB01);
    EXPECT_EQ(WordOf(record, QStringLiteral("Unread"), 7, [] { return ProgramWord(7); }).bits(), 7);
}

TEST(FieldWords, SharedWordKeepsUntouchedFieldsBitsAndTheBitsNoFieldTakes)
{
    // Low byte a channel, high byte an enable flag the meter holds as any nonzero byte.
    FieldWords record;
    record.Record(QStringLiteral("Channel"), {0x3F05}, 5, {}, 0x00FF);
    record.Record(QStringLiteral("Enabled"), {0x3F05}, true, {}, 0xFF00);
    int encodes = 0;
    auto word = [&](int channel, bool enabled) {
        return SharedWordOf(record, {{QStringLiteral("Channel"), channel, 0x00FF, [&] { ++encodes; return quint16(channel); }},
                                     {QStringLiteral("Enabled"), enabled, 0xFF00,
                                      [&] { ++encodes; return quint16(enabled ? 0x0100 : 0); }}}).bits();
    };
    EXPECT_EQ(word(5, true), 0x3F05);
    EXPECT_EQ(encodes, 0);
    EXPECT_EQ(word(7, true), 0x3F07);
    EXPECT_EQ(word(5, false), 0x0005);
    // Flags of one word each their bit, the bits no flag takes as the meter held them.
    record.Record(QStringLiteral("A"), {0xF0F1}, true, {}, 0x0001);
    record.Record(QStringLiteral("B"), {0xF0F1}, false, {}, 0x0002);
    const auto flags = [&](bool a, bool b) {
        return SharedWordOf(record, {{QStringLiteral("A"), a, 0x0001, [&] { return quint16(a ? 1 : 0); }},
                                     {QStringLiteral("B"), b, 0x0002, [&] { return quint16(b ? 2 : 0); }}}).bits();
    };
    EXPECT_EQ(flags(true, false), 0xF0F1);
    EXPECT_EQ(flags(false, true), 0xF0F2);
    // Nothing recorded: the encoded bits alone.
    EXPECT_EQ(SharedWordOf(FieldWords(), {{QStringLiteral("A"), true, 0x0001, [] { return quint16(1); }},
                                          {QStringLiteral("B"), true, 0x0002, [] { return quint16(2); }}}).bits(),
              0x0003);
}

TEST(FieldWords, ModelsCompareByTheirValuesNotTheirRecords)
{
    struct Model {
        int ct = 0;
        FieldWords words;
        bool operator==(const Model&) const = default;
    };
    Model read;
    read.ct = 5;
    read.words.Record(QStringLiteral("CT"), {5}, 5);
    Model built;
    built.ct = 5;
    EXPECT_EQ(read, built);
    EXPECT_FALSE(read.words.SameRecords(built.words));
}

// A field's words filed beside its text come back as its record only while the text read with them
// is still what they decode to, and only as words of the field's count.
TEST(FieldWords, FiledWordsComeBackWhileTheirTextIsAsTheyDecode)
{
    // A stamp of three words whose text keeps only its hour and minute (the word's high bytes).
    const auto decode = [](const QList<quint16>& w) { return QVariant(QStringLiteral("%1:%2").arg(w[1] & 0xFF).arg(w[2] >> 8)); };
    FieldWords meter;
    meter.Record(QStringLiteral("Start"), {0x1803, 0x050A, 0x1EC7}, QStringLiteral("10:30"));
    EXPECT_EQ(FiledWordsText(meter, QStringLiteral("Start"), QStringLiteral("10:30")), QStringLiteral("1803 050A 1EC7"));
    EXPECT_EQ(FiledWordsText(meter, QStringLiteral("Start"), QStringLiteral("10:31")), QString()) << "changed: no words";
    EXPECT_EQ(FiledWordsText(meter, QStringLiteral("End"), QStringLiteral("10:30")), QString()) << "never read";

    const struct {
        const char* filed;
        const char* text;
        bool recorded;
    } rows[] = {
        {"1803 050A 1EC7", "10:30", true},
        {"1803 50a 1ec7", "10:30", true},
        {"1803 050A 1EC7", "10:31", false},  // the text changed in the file since
        {"1803 050A", "10:30", false},
        {"1803 050A 1EC7 0000", "10:30", false},
        {"1803 050A 1EC7G", "10:30", false},
        {"1803 050A 11EC7", "10:30", false},
        {"", "10:30", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.filed);
        FieldWords read;
        RecordFiledWords(read, QStringLiteral("Start"), QLatin1String(row.filed), 3, QLatin1String(row.text), decode);
        EXPECT_EQ(read.Held(QStringLiteral("Start"), QLatin1String(row.text)).has_value(), row.recorded);
        if (row.recorded) {
            EXPECT_EQ(read.Words(QStringLiteral("Start")), (QList<quint16>{0x1803, 0x050A, 0x1EC7}));
        }
    }
}

// A field's words go into a file beside its text while it is as decoded; changed, it gets none, and
// words an earlier export left in the same file are emptied, so that they never come back with a
// text that happens to equal what they decode to.
TEST(FieldWords, WrittenWordsFollowTheFieldAndLeaveNoneOfAnEarlierExport)
{
    FieldWords meter;
    meter.Record(QStringLiteral("Start"), {0x0018, 0, 0}, QStringLiteral("none"));
    const QString section = QStringLiteral("Meter");
    IniFile file;
    WriteFiledWords(file, section, QStringLiteral("StartWords"), meter, QStringLiteral("Start"), QStringLiteral("none"));
    EXPECT_EQ(file.readString(section, QStringLiteral("StartWords")), QStringLiteral("0018 0000 0000"));

    IniFile fresh;
    WriteFiledWords(fresh, section, QStringLiteral("StartWords"), meter, QStringLiteral("Start"), QStringLiteral("00:00"));
    EXPECT_FALSE(fresh.valueExists(section, QStringLiteral("StartWords"))) << "changed: no key written";

    WriteFiledWords(file, section, QStringLiteral("StartWords"), meter, QStringLiteral("Start"), QStringLiteral("00:00"));
    EXPECT_EQ(file.readString(section, QStringLiteral("StartWords"), QStringLiteral("x")), QString());
}

}  // namespace
