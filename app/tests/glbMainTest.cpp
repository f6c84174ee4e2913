/*
 * Pins down the text helpers declared in glbMain.h by comparing results with literal expectations:
 * building request bytes, splitting tokens, reading numbers and dates leniently, naming columns
 * and filtering names. Most tests walk a table of rows through one loop, so a new case is usually
 * just a new row. Number parsing depends on the regional decimal separator, so those tests hold a
 * PinnedLocale while they parse. The last test drives InputQueryDialog through a ScriptedPrompt
 * that supplies the answers and records what was asked.
 */
#include "foundation/glbMain.h"

#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of a text table. The call is kept as a lambda and runs only inside ExpectTexts, so a
// failing result is reported under its row's name.
struct TextCase {
    const char* name;
    std::function<QString()> make;
    QString expected;
};

void ExpectTexts(const std::vector<TextCase>& cases)
{
    // EXPECT_EQ rather than ASSERT_EQ: a failing row does not stop the rows after it.
    for (const TextCase& c : cases)
        EXPECT_EQ(c.make(), c.expected) << c.name;
}

} // namespace

TEST(RequestTextBuilders, GiveCommaSeparatedUpperCaseHexBytes)
{
    // Bytes go out high first, each with a comma before it, so results can be appended to one
    // another: 0x1234 gives ",12,34". Times and dates take a full word per part: 2024 is 0x07E8,
    // hence ",07,E8". The count given to TextToQueryBytes is in words of two characters: "AB" with
    // 2 is filled with zero bytes to four, "ABCDE" with 2 is cut after "D", and a count of 0 or
    // below yields nothing. A character outside Latin-1 becomes 3F, the question mark, so the
    // length stays as asked.
    ExpectTexts({
        {"word 0x1234", [] { return WordToQueryBytes(ProgramWord(0x1234)); }, ",12,34"},
        {"word 0", [] { return WordToQueryBytes(ProgramWord(0)); }, ",00,00"},
        {"word 65535", [] { return WordToQueryBytes(ProgramWord(65535)); }, ",FF,FF"},
        {"word lower-case digits", [] { return WordToQueryBytes(ProgramWord(0xABCD)); }, ",AB,CD"},
        {"byte", [] { return ByteToQueryByte(ProgramByte(10)); }, ",0A"},
        {"pair", [] { return PairToQueryBytes(ProgramPair(0x12345678)); }, ",12,34,56,78"},
        {"pair of 0xFFFF0001", [] { return PairToQueryBytes(ProgramPair(0xFFFF0001LL)); }, ",FF,FF,00,01"},
        {"words", [] { return WordsToQueryBytes({ProgramWord(0x12), ProgramWord(0xFFFF)}); }, ",00,12,FF,FF"},
        {"time", [] { return TimeToQueryWords(QTime(13, 5, 9)); }, ",00,0D,00,05,00,09"},
        {"date", [] { return DateToQueryWords(QDate(2024, 3, 7)); }, ",07,E8,00,03,00,07"},
        {"text filled", [] { return TextToQueryBytes(QStringLiteral("AB"), 2); }, ",41,42,00,00"},
        {"text cut", [] { return TextToQueryBytes(QStringLiteral("ABCDE"), 2); }, ",41,42,43,44"},
        {"text none", [] { return TextToQueryBytes(QStringLiteral("AB"), 0); }, ""},
        {"text negative count", [] { return TextToQueryBytes(QStringLiteral("AB"), -1); }, ""},
        {"text empty", [] { return TextToQueryBytes(QString(), 1); }, ",00,00"},
        {"text Latin-1", [] { return TextToQueryBytes(QStringLiteral("\u00E9\u00FF"), 1); }, ",E9,FF"},
        {"text outside Latin-1", [] { return TextToQueryBytes(QStringLiteral("\u20ACA"), 1); }, ",3F,41"},
    });
}

// A value the program computes that does not fit its word, byte or pair is a fault of the
// program: it is refused, never sent as its low bits.
TEST(RequestTextBuilders, RefuseAProgramValueTheirWidthCannotHold)
{
    // Each row lies outside its range in one direction. Truncation would hide the error: 0x11234
    // would pass as 0x1234, and -1 as the valid byte FF. A date is bound by the same rule because
    // its year has to fit a word.
    const struct {
        const char* name;
        std::function<void()> make;
    } rows[] = {
        {"word past 16 bits", [] { ProgramWord(0x11234); }},
        {"negative word", [] { ProgramWord(-2); }},
        {"byte past 8 bits", [] { ProgramByte(0x100); }},
        {"negative byte", [] { ProgramByte(-1); }},
        {"pair past 32 bits", [] { ProgramPair(0x1'0000'00FFLL); }},
        {"negative pair", [] { ProgramPair(-1); }},
        {"a date before year 1", [] { DateToQueryWords(QDate(-1, 1, 1)); }},
    };
    for (const auto& row : rows)
        EXPECT_THROW(row.make(), std::logic_error) << row.name;
}

TEST(TokenSplitting, TakesTokensOffTheFront)
{
    // The text is passed by reference and loses the token and its comma at each call. It holds
    // four tokens but is asked six times: the exhausted text keeps giving "", the same as the
    // empty field between the two commas. A caller therefore cannot detect the end from the token
    // alone.
    QString text = QStringLiteral("1,0,,1");
    QStringList tokens;
    for (int i = 0; i < 6; ++i)
        tokens << NextCommaToken(text);
    EXPECT_EQ(tokens, (QStringList{"1", "0", "", "1", "", ""}));
    EXPECT_TRUE(text.isEmpty());

    // Only the semicolon separates here, so "b,c" stays whole. The closing semicolon leaves
    // nothing behind it.
    text = QStringLiteral("a;b,c;");
    EXPECT_EQ(NextSemicolonToken(text), QStringLiteral("a"));
    EXPECT_EQ(text, QStringLiteral("b,c;"));
    EXPECT_EQ(NextSemicolonToken(text), QStringLiteral("b,c"));
    EXPECT_EQ(text, QString());
    EXPECT_EQ(NextSemicolonToken(text), QString());
}

TEST(TolerantParsing, CutsUnitsAndReadsTheNumber)
{
    // Must be in place before the first parse, since "12.5" is a number only where the point is
    // the decimal separator.
    PinnedLocale locale;
    // Blanks around the number and a unit after it are dropped, but an exponent belongs to the
    // number: "1.5E3 W" is 1500, not 1.5 with a unit "E3 W".
    const struct {
        QString text;
        double expected;
    } floats[] = {
        {"12.5 kWh", 12.5}, {"  -3.25 V ", -3.25}, {"7", 7.0}, {"0.5%", 0.5}, {"1.5E3 W", 1500.0},
        {"12.", 12.0}, {"+4", 4.0},
    };
    for (const auto& c : floats)
        EXPECT_DOUBLE_EQ(ParseFloatLoose(c.text), c.expected) << c.text.toStdString();

    // 2147483647 is the largest 32-bit int; the next value up is among the refused texts of the
    // following test.
    const struct {
        QString text;
        int expected;
    } ints[] = {{"42 pcs", 42}, {" -7 ms", -7}, {"0", 0}, {"2147483647", 2147483647}};
    for (const auto& c : ints)
        EXPECT_EQ(ParseIntLoose(c.text), c.expected) << c.text.toStdString();
}

TEST(TolerantParsing, RaisesTheConversionErrorForTextsThatAreNoNumber)
{
    PinnedLocale locale;
    // Leniency ends at the number itself: group separators are refused ("1,234.5"), and digits
    // behind leading letters are not searched for ("abc1").
    for (const char* text : {"V", "", "   ", "kWh", "1,234.5", "1.2.3", "abc1"})
        EXPECT_THROW(ParseFloatLoose(QString::fromLatin1(text)), ConversionError) << text;
    // A fraction is an error, not rounded or cut to 12, and "1 2" is neither 1 with a unit nor 12.
    for (const char* text : {"V", "", "12.5", "2147483648", "1 2"})
        EXPECT_THROW(ParseIntLoose(QString::fromLatin1(text)), ConversionError) << text;

    try {
        ParseIntLoose(QStringLiteral("12.5 A"));
        // Reached only when nothing was thrown; without it a missing error would let the test pass
        // silently.
        ADD_FAILURE() << "no error";
    } catch (const ConversionError& e) {
        // The text as typed, not the number part read from it.
        EXPECT_EQ(e.message(), QStringLiteral("'12.5 A' is not a valid integer value"));
    }
    for (const char* text : {"x", ".", "-", "  abc "}) {
        try {
            ParseFloatLoose(QString::fromLatin1(text));
            ADD_FAILURE() << "no error for " << text;
        } catch (const ConversionError& e) {
            // The message quotes the text without its outer blanks: "  abc " is reported as 'abc'.
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid floating point value").arg(QString::fromLatin1(text).trimmed()));
        }
    }
}

TEST(TolerantParsing, FollowsTheRegionalDecimalSeparator)
{
    PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(ParseFloatLoose(QStringLiteral("12,5 kWh")), 12.5);
    EXPECT_DOUBLE_EQ(ParseFloatLoose(QStringLiteral("-0,75")), -0.75);
    // The group point is refused even in a region that writes numbers this way.
    EXPECT_THROW(ParseFloatLoose(QStringLiteral("1.234,5")), ConversionError);
}

TEST(DateTimeTexts, FormatEachPartByItself)
{
    // Date and time are checked separately, and one bad part resets its whole half: February 30
    // gives 0001-01-01 but keeps 12:00:00, while second 60 clears hour and minute too. Packed
    // words hold two parts each, high byte first: year since 2000 and month, day and hour, minute
    // and second. So 0x1803, 0x0F0E, 0x1E2D read 24 and 3, 15 and 14, 30 and 45. Milliseconds are
    // cut, not rounded up.
    ExpectTexts({
        {"parts", [] { return FormatDateTimeParts(2024, 3, 15, 14, 30, 45); }, "2024-03-15 14:30:45"},
        {"impossible date", [] { return FormatDateTimeParts(2024, 2, 30, 12, 0, 0); }, "0001-01-01 12:00:00"},
        {"impossible time", [] { return FormatDateTimeParts(2024, 2, 29, 24, 0, 0); }, "2024-02-29 00:00:00"},
        {"both impossible", [] { return FormatDateTimeParts(2023, 2, 29, 1, 60, 0); }, "0001-01-01 00:00:00"},
        {"second 60", [] { return FormatDateTimeParts(2024, 1, 1, 1, 1, 60); }, "2024-01-01 00:00:00"},
        {"year 0", [] { return FormatDateTimeParts(0, 1, 1, 1, 2, 3); }, "0001-01-01 01:02:03"},
        {"small year", [] { return FormatDateTimeParts(5, 1, 2, 3, 4, 5); }, "0005-01-02 03:04:05"},
        {"packed", [] { return FormatPackedDateTime(0x1803, 0x0F0E, 0x1E2D); }, "2024-03-15 14:30:45"},
        {"packed zero", [] { return FormatPackedDateTime(0, 0, 0); }, "0001-01-01 00:00:00"},
        {"packed high year", [] { return FormatPackedDateTime(0xFF0C, 0x1F17, 0x3B3B); }, "2255-12-31 23:59:59"},
        {"date-time", [] { return FormatDateTimeText(QDateTime(QDate(2023, 12, 1), QTime(7, 8, 9, 999))); },
         "2023-12-01 07:08:09"},
    });
}

TEST(DateTimeTexts, ParseBackWithDefaultsForUnreadableParts)
{
    // Leading zeros are optional, and the halves again fail independently. A time needs all three
    // parts: "10:00" and "10:00:xx" both give midnight instead of ten o'clock.
    const struct {
        QString text;
        QDateTime expected;
    } cases[] = {
        {"2024-03-15 14:30:45", {QDate(2024, 3, 15), QTime(14, 30, 45)}},
        {"2024-02-30 14:30:45", {QDate(1, 1, 1), QTime(14, 30, 45)}},
        {"2024-03-15 25:30:45", {QDate(2024, 3, 15), QTime(0, 0, 0)}},
        {"2024-3-5 1:2:3", {QDate(2024, 3, 5), QTime(1, 2, 3)}},
        {"2024-03-15", {QDate(2024, 3, 15), QTime(0, 0, 0)}},
        {"garbage", {QDate(1, 1, 1), QTime(0, 0, 0)}},
        {"", {QDate(1, 1, 1), QTime(0, 0, 0)}},
        {"x-03-15 10:00", {QDate(1, 1, 1), QTime(0, 0, 0)}},
        {"2024-03-15 10:00:xx", {QDate(2024, 3, 15), QTime(0, 0, 0)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDateTimeText(c.text), c.expected) << c.text.toStdString();

    const QString round = FormatPackedDateTime(0x1803, 0x0F0E, 0x1E2D);
    EXPECT_EQ(FormatDateTimeText(ParseDateTimeText(round)), round);
}

TEST(OtherRoutines, HexTextColumnNamesAndDegrees)
{
    // Each byte is followed by a blank, the last one included.
    ExpectTexts({
        {"hex", [] { return BytesToHexText(QByteArray::fromHex("0103")); }, "01 03 "},
        {"hex high", [] { return BytesToHexText(QByteArray::fromHex("ff0a")); }, "FF 0A "},
        {"hex empty", [] { return BytesToHexText({}); }, ""},
        {"degree", [] { return DegreeSymbol(); }, QStringLiteral("\u00B0")},
        {"celsius", [] { return DegreeCelsius(); }, QStringLiteral("\u00B0C")},
        {"fahrenheit", [] { return DegreeFahrenheit(); }, QStringLiteral("\u00B0F")},
    });
    // Letters count in base 26 without a zero digit, so Z (26) is followed by AA (27) and ZZ (26 *
    // 26 + 26 = 702) by AAA. XFD is 24 * 676 + 6 * 26 + 4 = 16384. Columns below 1 have no name
    // and give an empty text.
    const struct {
        int column;
        const char* expected;
    } columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {53, "BA"},
                   {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}, {0, ""}, {-3, ""}};
    for (const auto& c : columns)
        EXPECT_EQ(ExcelColumnName(c.column), QString::fromLatin1(c.expected)) << c.column;
}

TEST(OtherRoutines, AverageCharacterSizeOfAFont)
{
    // The braces matter: with parentheses this line would declare a function. Font metrics also
    // need a running QGuiApplication.
    const QFontMetrics metrics{QFont()};
    const QSize size = MeasureAverageChar(metrics);
    // The 52 letters are measured as one string and divided as integers, so a fraction of a pixel
    // is dropped.
    EXPECT_EQ(size.width(),
              metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52);
    EXPECT_EQ(size.height(), metrics.height());
    // Guards against a font without widths, where both sides of the width comparison would be 0.
    EXPECT_GT(size.width(), 0);
}

TEST(NameFilters, TrimAndDeleteTheirCharacters)
{
    // The filters differ in what they delete: parentheses survive in file and category names but
    // not in the other three, and inner blanks are lost only in host names. A colon is removed
    // without splitting the text, so "meter_7.b:502" becomes "meter_7.b502".
    const struct {
        QString (*filter)(const QString&);
        const char* name;
        QString input;
        QString expected;
    } cases[] = {
        {StripHostNameChars, "host", " meter_7.b:502 ", "meter_7.b502"},
        {StripHostNameChars, "host signs", "a!\"#$%&'()*+,/:;<=>?@[\\]^`{|}~ b-c.d_e", "ab-c.d_e"},
        {StripHostNameChars, "host keeps non-ASCII", "m\u00E4ter", "m\u00E4ter"},
        {StripDescriptionChars, "description", "  Main (feeder)*, 1/2: <a>?[b]\\|\"  ", "Main feeder, 12 ab"},
        {StripDescriptionChars, "description keeps inner blanks and tabs", "a \tb", "a \tb"},
        {StripFileNameChars, "file name keeps parentheses", " Log (1)*?.txt ", "Log (1).txt"},
        {StripFileNameChars, "file name", "a\"*/:<>?[\\]|b", "ab"},
        {StripConnectionNameChars, "connection", " COM4 (a),b+c;d=e ", "COM4 abcde"},
        {StripConnectionNameChars, "connection set", "x\"()*+,/:;<=>?[\\]|y", "xy"},
        {StripCategoryNameChars, "category", " Gas!*+,.:;<=>?[\\]|\" m3 ", "Gas m3"},
        {StripCategoryNameChars, "category keeps parentheses and slash", "kW/h (x)", "kW/h (x)"},
        {StripCategoryNameChars, "trims tabs and line breaks", "\t\r\nWater\n", "Water"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.filter(c.input), c.expected) << c.name;
}

TEST(InputQueryDialogTest, AnswersThroughThePrompt)
{
    // Answers are used in the order queued: first a text, then nullopt, for which InputQueryDialog
    // returns false.
    ScriptedPrompt prompt;
    prompt.answerInput(QStringLiteral("123.4"), QStringLiteral("Please input new value: (kWh/kvarh/kVAh)"))
        .answerInput(std::nullopt);

    // Serves both ways: its content is offered as the initial text, and an accepted answer
    // replaces it.
    QString value = QStringLiteral("100.0");
    const QFont font;
    EXPECT_TRUE(InputQueryDialog(QStringLiteral("Initializing energy (Are you sure?)"),
                                 QStringLiteral("Please input new value: (kWh/kvarh/kVAh)"), value, &font));
    EXPECT_EQ(value, QStringLiteral("123.4"));

    // A refused prompt must leave the earlier value untouched. The font is omitted here, which the
    // second record has to show.
    EXPECT_FALSE(InputQueryDialog(QStringLiteral("Caption"), QStringLiteral("Prompt"), value));
    EXPECT_EQ(value, QStringLiteral("123.4"));

    // ASSERT, because first() and last() below must not be called on an empty list.
    ASSERT_EQ(prompt.records().size(), 2);
    const ScriptedPrompt::Record& first = prompt.records().first();
    EXPECT_EQ(first.caption, QStringLiteral("Initializing energy (Are you sure?)"));
    EXPECT_EQ(first.initial, QStringLiteral("100.0"));
    EXPECT_TRUE(first.withFont);
    EXPECT_FALSE(prompt.records().last().withFont);
}
