/*
 * Opens the real-time and energy pages, feeds them register blocks and user clicks, and checks the
 * label texts, list rows and request strings that come out. A test calls Make first, then opens a
 * page, since the later steps work on the form that Make sets up. Scaling data goes into
 * form->Meter or the input column lists, and Reply then delivers a block of 16-bit words by its
 * start address. Clicks run the other way: the answers to the expected prompts are lined up
 * beforehand, and the request left in form->PageQueue is compared. Where a rule depends on the
 * firmware, the versions on both sides of the change are tried.
 */
#include "DornixVIPageFixture.h"

#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmQM_Base.h"
#include "series/dornix_vi/frmQM_Energy.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/QtPrinters.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <string_view>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

class DornixVIRealTimePagesTest : public DornixVIPageFixture {
protected:
    // Held as a member so that number formatting stays fixed for the whole test; expected texts
    // such as "1234.5 kWh" rely on a point as the decimal separator.
    PinnedLocale locale;
};

// The loop checks which formatter each label goes through by comparing with the form's own
// formatters, so it would not notice a wrong number coming from a formatter. The absolute values
// at the end pin the scaling itself.
TEST_F(DornixVIRealTimePagesTest, RealTimeBlockFillsItsLabelsByTheReadingMode)
{
    Make(1, "3.50");
    auto* page = Open<TFrameQM_Base>(F::PageRealTime);
    ASSERT_NE(page, nullptr);
    // The two ratios differ on purpose: a voltage scaled by the current's ratio would read 4600
    // instead of 2300.
    form->Meter.PtRatio = 10.0;
    form->Meter.CtRatio = 20.0;
    QList<uint16_t> words = Zeros(72);
    PutSingle(words, 0, 50.0f);
    PutSingle(words, 2, 230.0f);
    PutSingle(words, 18, 2.5f);
    PutSingle(words, 52, 0.98f);
    PutSingle(words, 64, 76.0f);  // 'L'
    // The high word of a single comes first, so 0x7FC0 followed by the zero in word 71 forms
    // 0x7FC00000, a quiet NaN. With the scaled formatters the same label is expected to hold some
    // text, which is why emptiness must equal the primary flag.
    words[70] = 0x7FC0;           // NaN: an empty text with the plain formatters
    for (bool primary : {false, true}) {
        SCOPED_TRACE(primary);
        form->Meter.RealTimeIsPrimary = primary;
        page->ShowBlock(0x4000, words);
        EXPECT_EQ(Text("LabelF_float"), form->Format().FormatFloatFrequency(words[0], words[1]));
        EXPECT_EQ(Text("LabelVa_float"), primary ? form->Format().FormatFloatVoltage(words[2], words[3])
                                                 : form->Format().FormatScaledFloatVoltage(words[2], words[3]));
        EXPECT_EQ(Text("LabelIa_float"), primary ? form->Format().FormatFloatCurrent(words[18], words[19])
                                                 : form->Format().FormatScaledFloatCurrent(words[18], words[19]));
        EXPECT_EQ(Text("LabelRT_float"), QStringLiteral("L"));
        EXPECT_EQ(Text("LabelDmd_Ssum_float").isEmpty(), primary);
    }
    // Scaled by the ratios: 230 V x 10 and 2.5 A x 20.
    form->Meter.RealTimeIsPrimary = false;
    // Goes through the form's dispatch by start address, where the loop above handed the block
    // straight to the page.
    Reply(0x4000, words);
    // Only the leading digits are compared, which leaves the number of decimals to the formatter.
    EXPECT_TRUE(Text("LabelVa_float").startsWith(QStringLiteral("2300"))) << Text("LabelVa_float").toStdString();
    EXPECT_TRUE(Text("LabelIa_float").startsWith(QStringLiteral("50"))) << Text("LabelIa_float").toStdString();
    EXPECT_TRUE(Text("LabelVa_float").endsWith(QStringLiteral(" V")));
}

TEST_F(DornixVIRealTimePagesTest, CurrentDemandFollowsTheReadingModeOnlyOnSomeFirmwares)
{
    // The unscaled form applies to 3.18 and 3.19 and again at 3.36, but not at 3.20 or 3.35, so a
    // single "from this version on" comparison cannot express the rule. The rows stand on both
    // sides of each change.
    const struct {
        const char* firmware;
        bool unscaled;
    } rows[] = {{"3.17", false}, {"3.18", true}, {"3.19", true}, {"3.20", false}, {"3.35", false}, {"3.36", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.firmware);
        Make(1, row.firmware);
        Open(F::PageRealTime);
        // A ratio of 100 makes the two expected texts clearly different: 1.5 A as read against 150
        // A scaled.
        form->Meter.CtRatio = 100.0;
        form->Meter.RealTimeIsPrimary = true;
        QList<uint16_t> words = Zeros(6);
        // Word 2 begins the second single of the block, the one that LabelDmd_Ib_float shows.
        PutSingle(words, 2, 1.5f);
        Reply(0x4600, words);
        EXPECT_EQ(Text("LabelDmd_Ib_float"), row.unscaled ? form->Format().FormatFloatCurrent(words[2], words[3])
                                                          : form->Format().FormatScaledFloatCurrent(words[2], words[3]));
    }
}

TEST_F(DornixVIRealTimePagesTest, CurrentDemandRowFromFirmware140)
{
    // The two versions sit directly on either side of the change, so the panel has to be hidden
    // for the first and shown for the second.
    for (const char* firmware : {"1.39", "1.40"}) {
        Make(0, firmware);
        Open(F::PageRealTime);
        EXPECT_EQ(Shown("PanelDmd_I"), QString::fromLatin1(firmware) == QLatin1String("1.40")) << firmware;
    }
}

TEST_F(DornixVIRealTimePagesTest, AnalogInputsTakeRowsInOrderSkippingUnnamedOnes)
{
    Make(1, "3.50");
    Open(F::PageRealTime);
    // Each entry holds name, category, factor, unit and the offset that is subtracted. The first
    // and last inputs have no name, so the display rows must not be numbered like the inputs:
    // input 2 lands in row 1 and input 3 in row 2.
    form->AnalogInputColumns = {
        {QString(), QString(), QStringLiteral("1"), QString(), QString()},
        {QStringLiteral("Tank"), QStringLiteral("Level"), QStringLiteral("0.5"), QStringLiteral("m"), QStringLiteral("1")},
        {QStringLiteral("Flow"), QStringLiteral("Water"), QStringLiteral("2"), QStringLiteral("l/s"), QString()},
        {QString(), QString(), QStringLiteral("1"), QString(), QString()},
    };
    QList<uint16_t> words = Zeros(24);
    // The readings of the four inputs start at word 4. This one belongs to the unnamed first
    // input, so 999 must show up nowhere.
    words[4] = 999;
    words[5] = 4095;
    words[6] = 7;
    Reply(0x4381, words);
    EXPECT_EQ(Text("LabelName1"), QStringLiteral("Tank"));
    EXPECT_EQ(Text("LabelCategory1"), QStringLiteral("Level"));
    EXPECT_EQ(Text("LabelReading1"), QStringLiteral("2046.5"));  // 4095 x 0.5 - 1
    EXPECT_EQ(Text("LabelUnit1"), QStringLiteral("m"));
    EXPECT_EQ(Text("LabelName2"), QStringLiteral("Flow"));
    // 7 x 2 = 14: an empty offset subtracts nothing.
    EXPECT_EQ(Text("LabelReading2"), QStringLiteral("14"));
    // The fourth input has no name either, so the third row stays empty.
    EXPECT_EQ(Text("LabelName3"), QString());

    // A row no input uses any more is emptied, not left with an old name and reading.
    form->AnalogInputColumns[1].Name.clear();
    // The words are the same as before; only the missing name moves "Flow" up from row 2 to row 1,
    // which shows that rows are assigned afresh at each reply.
    Reply(0x4381, words);
    EXPECT_EQ(Text("LabelName1"), QStringLiteral("Flow"));
    for (const char* label : {"LabelName2", "LabelCategory2", "LabelReading2", "LabelUnit2"})
        EXPECT_EQ(Text(label), QString()) << label;
}

TEST_F(DornixVIRealTimePagesTest, ResetCommandsAskThenQueueTheirWrite)
{
    // Each request is the text of a Modbus write without its checksum: address 01, function 10
    // hex, start register, one register, two bytes, value 1. The demand reset goes to register
    // 100F and the energy reset to 1016.
    const struct {
        int page;
        const char* button;
        const char* question;
        const char* request;
    } rows[] = {
        {F::PageRealTime, "ButtonResetDemand", "Are you sure you want to reset demand registers?",
         "01,10,10,0F,00,01,02,00,01"},
        {F::PageEnergy, "ButtonClearEnergy", "Are you sure you want to reset energy?", "01,10,10,16,00,01,02,00,01"},
    };
    for (const auto& row : rows) {
        for (Answer answer : {Answer::No, Answer::Yes}) {
            SCOPED_TRACE(row.button);
            Make(1, "3.50");
            Open(row.page);
            // Drops whatever opening the page may have queued, so that the comparison below sees
            // just what the click adds.
            form->PageQueue.clear();
            // The answer must be waiting before the click, because the question is asked while
            // click() runs. Giving the question text as well ties the answer to the right prompt.
            prompt.answer(answer, QString::fromLatin1(row.question));
            auto* button = qobject_cast<QPushButton*>(Widget(QString::fromLatin1(row.button)));
            ASSERT_NE(button, nullptr);
            button->click();
            EXPECT_EQ(form->PageQueue, answer == Answer::Yes ? QStringList{row.request} : QStringList());
        }
    }
}

TEST_F(DornixVIRealTimePagesTest, EnergiesShowInTenthsOrThousandthsByTheMeter)
{
    Make(1, "3.50");
    Open(F::PageEnergy);
    // Each energy is a 32-bit count over two words, so 18 words hold nine of them and word 16
    // begins the last, the apparent energy.
    QList<uint16_t> words = Zeros(18);
    PutU32(words, 0, 12345);
    PutU32(words, 16, 70000);
    // Reading type 0 counts in tenths: 12345 becomes 1234.5 and 70000 becomes 7000.0.
    ReportEnergyReadingType(*form, 0);
    Reply(0x4048, words);
    EXPECT_EQ(Text("LabelEp_pos"), QStringLiteral("1234.5 kWh"));
    EXPECT_EQ(Text("LabelEs"), QStringLiteral("7000.0 kVAh"));
    ReportEnergyReadingType(*form, 1);
    // The same words again, now counted in thousandths, so the change from 1234.5 to 12.345 comes
    // from the reading type alone.
    Reply(0x4048, words);
    EXPECT_EQ(Text("LabelEp_pos"), QStringLiteral("12.345 kWh"));

    QList<uint16_t> phases = Zeros(30);
    // Word 12 begins the seventh counter of the per-phase block. The reading type is still 1 here,
    // so 2500 shows as 2.500.
    PutU32(phases, 12, 2500);
    Reply(0x4620, phases);
    EXPECT_EQ(Text("LabelEqa_L"), QStringLiteral("2.500 kvarh"));
}

// Follows a preset from the label clicked, through the value offered and the value typed, to the
// write queued. The register written is the one the label's counter begins at in its block:
// LabelEs is at word 16 of block 4048, hence 4058.
TEST_F(DornixVIRealTimePagesTest, ClickingAnEnergyPresetsItsRegister)
{
    const struct {
        const char* label;
        int readingType;
        const char* shown;
        // What the input box opens with: the label's number without its unit, or nothing while the
        // label is empty.
        const char* offered;
        const char* entered;
        // The typed value is multiplied by 10 or 1000 according to the reading type and sent as 32
        // bits, high word first. "100.0" in tenths is 1000, or 00,00,03,E8; "1.234" in thousandths
        // is 1234, or 00,00,04,D2; "-1" in tenths is -10, or FF,FF,FF,F6.
        const char* request;
    } rows[] = {
        {"LabelEp_pos", 0, "1234.5 kWh", "1234.5", "100.0", "01,10,40,48,00,02,04,00,00,03,E8"},
        {"LabelEs", 1, "", "", "1.234", "01,10,40,58,00,02,04,00,00,04,D2"},
        {"LabelEq_C", 0, "", "", "12.3", "01,10,40,4E,00,02,04,00,00,00,7B"},
        {"LabelEpa_imp", 0, "5.0 kWh", "5.0", "-1", "01,10,46,20,00,02,04,FF,FF,FF,F6"},
        {"LabelEsc_en", 1, "", "", "0.5", "01,10,46,3C,00,02,04,00,00,01,F4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Make(1, "3.50");
        Open(F::PageEnergy);
        ReportEnergyReadingType(*form, row.readingType);
        form->PageQueue.clear();
        auto* label = qobject_cast<ViClickLabel*>(Widget(QString::fromLatin1(row.label)));
        ASSERT_NE(label, nullptr);
        // Set by hand instead of through a reply, so that the offered value can be tested with a
        // filled and with an empty label.
        label->setText(QString::fromLatin1(row.shown));
        prompt.answerInput(QString::fromLatin1(row.entered), QStringLiteral("Please input new value: (kWh/kvarh/kVAh)"));
        emit label->clicked();
        // The last prompt recorded has to be the input box itself, so an accepted value brings up
        // no further message.
        EXPECT_EQ(prompt.records().last().initial, QString::fromLatin1(row.offered));
        EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Initializing energy (Are you sure?)"));
        EXPECT_EQ(form->PageQueue, QStringList{row.request});
    }
}

// Every energy a page presets (the totals, the per-phase energies, both months' time-of-use
// tables) counts as the counter its register begins, whatever its label shows: empty before the
// first energy reply or while the page waits out of view, or a text of any unit. The apparent
// energy counts unsigned on every firmware, the others until 3.01: a negative there is refused as
// out of range naming the field, as a count past 2^31 - 1 is for a signed counter, and nothing goes.
TEST_F(DornixVIRealTimePagesTest, AnEnergyPresetCountsAsItsCounterWhateverItsLabelShows)
{
    // These stand around 3.01, the first version on which the counters other than the apparent
    // energy are signed.
    const char* const firmwares[] = {"2.50", "3.00", "3.01", "3.02", "3.50"};
    // The empty text is listed twice and is therefore drawn twice as often as each of the others.
    const char* const shown[] = {"", "", "5.0 kWh", "-5.0 kWh", "5.0 kvarh", "5.0 kVAh", "5.000 kVAh"};
    struct Entry {
        const char* text;
        double value;  // in units
    };
    // The large values separate the two ranges. 3000000 in thousandths is 3,000,000,000, too much
    // for a signed counter but not for an unsigned one; in tenths it fits both. 250000000 does the
    // same in tenths and is beyond both in thousandths. " -0.1" has a leading space, which the
    // refusal is expected to leave out.
    const Entry entries[] = {{"-1", -1}, {"-12.5", -12.5}, {" -0.1", -0.1}, {"3000000", 3e6}, {"250000000", 2.5e8}};
    for (const unsigned seed : PropertySeeds(75, 3)) {
        // Names the seed in a failure, so that the same draws can be repeated.
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto pick = [&random](const auto& list) {
            // The upper bound of uniform_int_distribution is inclusive, hence the size less one.
            return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
        };
        const char* firmware = pick(firmwares);
        const int readingType = int(random() % 2);
        SCOPED_TRACE(std::string("firmware ") + firmware + ", reading type " + std::to_string(readingType));
        for (const int pageIndex : {F::PageEnergy, F::PageCurrentMonthTOU, F::PagePriorMonthTOU}) {
            Make(2, firmware);
            TFrameQM_Page* page = Open(pageIndex);
            ASSERT_NE(page, nullptr) << pageIndex;
            ReportEnergyReadingType(*form, readingType);
            const QList<ViClickLabel*> labels = page->findChildren<ViClickLabel*>();
            // Without a minimum, a page on which no labels were found would skip the loop below
            // and pass.
            ASSERT_GE(labels.size(), 24) << pageIndex;
            for (ViClickLabel* label : labels) {
                const QString name = label->objectName();
                const Entry entry = pick(entries);
                SCOPED_TRACE(name.toStdString() + " entered " + entry.text);
                label->setText(QString::fromLatin1(pick(shown)));
                // The versions are compared as text, which orders them rightly here because all
                // have one digit, a point and two digits.
                const bool unsignedCounter =
                    name.startsWith(QLatin1String("LabelEs")) || std::string_view(firmware) < "3.01";
                // Rounded, not cut off, since a product such as -0.1 x 1000 need not come out as
                // an exact whole number in floating point.
                const qint64 count = std::llround(entry.value * (readingType ? 1000 : 10));
                const bool fits = unsignedCounter ? count >= 0 && count <= 0xFFFFFFFFLL
                                                  : count >= std::numeric_limits<qint32>::min()
                                                        && count <= std::numeric_limits<qint32>::max();
                form->PageQueue.clear();
                prompt.answerInput(QString::fromLatin1(entry.text));
                // A refusal brings a second prompt after the input box, so a second answer is
                // lined up for it.
                if (!fits)
                    prompt.answer(Answer::Ok, QStringLiteral("'%1' is out of range for Energy")
                                                  .arg(QString::fromLatin1(entry.text).trimmed()));
                emit label->clicked();
                // An answer left over would mean that an expected prompt, such as the refusal,
                // never appeared.
                EXPECT_EQ(prompt.pendingAnswers(), 0);
                if (!fits) {
                    EXPECT_EQ(form->PageQueue, QStringList());
                    continue;
                }
                // Checked before the queue is indexed below; a failure is noted and the remaining
                // labels are still tried.
                if (form->PageQueue.isEmpty()) {
                    ADD_FAILURE() << "nothing went";
                    continue;
                }
                // The conversion wraps a negative count to its two's complement, which is how a
                // signed counter travels: -10 becomes FFFFFFF6.
                const quint32 word = quint32(count);
                // Both ends of the request are compared but not the register address between them,
                // which the table of the preceding test covers for five labels.
                EXPECT_TRUE(form->PageQueue[0].startsWith(QLatin1String("01,10,")));
                EXPECT_TRUE(form->PageQueue[0].endsWith(QStringLiteral(",00,02,04,%1,%2,%3,%4")
                                                            .arg(word >> 24, 2, 16, QLatin1Char('0'))
                                                            .arg((word >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                                                            .arg((word >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                                                            .arg(word & 0xFF, 2, 16, QLatin1Char('0'))
                                                            .toUpper()))
                    << form->PageQueue[0].toStdString();
            }
        }
    }
}

TEST_F(DornixVIRealTimePagesTest, PresetQueuesNothingWhenCancelledOrNotANumber)
{
    Make(1, "3.50");
    Open(F::PageEnergy);
    ReportEnergyReadingType(*form, 0);
    form->PageQueue.clear();
    auto* label = qobject_cast<ViClickLabel*>(Widget(QStringLiteral("LabelEp_neg")));
    // No value stands for a cancelled box, after which no message is expected.
    prompt.answerInput(std::nullopt);
    emit label->clicked();
    prompt.answerInput(QStringLiteral("abc"));
    // The text that is no number leads to an error box, which needs an answer of its own.
    prompt.answer(Answer::Ok);
    emit label->clicked();
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixVIRealTimePagesTest, PerPhaseEnergiesFromFirmware302AndOnlyLineToNeutralWhilePolling)
{
    for (const char* firmware : {"3.01", "3.02"}) {
        Make(1, firmware);
        Open(F::PageEnergy);
        EXPECT_EQ(Shown("Panel2"), QString::fromLatin1(firmware) == QLatin1String("3.02")) << firmware;
    }
    Make(1, "3.50");
    // Set before the page is opened, so that it is in force when the labels are first enabled or
    // disabled.
    form->Meter.LineToLineWiring = true;
    Open(F::PageEnergy);
    // The wiring takes away just the per-phase label; the total stays open to a click as long as
    // polling runs.
    EXPECT_FALSE(Widget("LabelEpa_imp")->isEnabled());
    EXPECT_TRUE(Widget("LabelEp_pos")->isEnabled());
    SetPolling(false);
    // Brings the changed polling state to the page, which then disables the total as well.
    Frame()->UpdateCommState();
    EXPECT_FALSE(Widget("LabelEp_pos")->isEnabled());
}

TEST_F(DornixVIRealTimePagesTest, PulseInputListShowsNamedInputsScaledAndDropsOldRows)
{
    Make(1, "3.50");
    Open(F::PageEnergy);
    // 28 inputs of two words each make up the 56 words of the reply, so input k starts at word 2k
    // and input 5 at word 10.
    form->PulseInputColumns = QList<TInputColumn>(28);
    form->PulseInputColumns[0] = {QStringLiteral("Gas"), QStringLiteral("Meter"), QStringLiteral("0.01"),
                                  QStringLiteral("m3"), QString()};
    form->PulseInputColumns[5] = {QStringLiteral("Water"), QString(), QStringLiteral("2"), QStringLiteral("l"), QString()};
    QList<uint16_t> words = Zeros(56);
    PutU32(words, 0, 12345);
    // The count is read as signed: -2 x 2 gives the -4 expected below.
    PutU32(words, 10, 0xFFFFFFFE);  // -2
    Reply(0x4349, words);
    EXPECT_EQ(Row("ListViewPulseInput", 0), (QStringList{"Gas", "Meter", "123.45", "m3"}));
    // Input 5 appears as the second row because the unnamed inputs between are skipped.
    EXPECT_EQ(Row("ListViewPulseInput", 1), (QStringList{"Water", "", "-4", "l"}));

    form->PulseInputColumns[0].Name.clear();
    // The counts stay the same; dropping the first name moves "Water" to row 0, and the row it
    // leaves must vanish.
    Reply(0x4349, words);
    EXPECT_EQ(Row("ListViewPulseInput", 0), (QStringList{"Water", "", "-4", "l"}));
    EXPECT_TRUE(Row("ListViewPulseInput", 1).isEmpty()) << "no row of a former input";
}

TEST_F(DornixVIRealTimePagesTest, InputReadingsAreInTheUsersNumberForm)
{
    // Overrides the fixture's locale within this test. The factors are typed in this form too:
    // "0,01" has to be parsed with a comma before 12345 can become 123,45.
    PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    Make(1, "3.50");
    Open(F::PageEnergy);
    form->PulseInputColumns = QList<TInputColumn>(28);
    form->PulseInputColumns[0] = {QStringLiteral("Gas"), QString(), QStringLiteral("0,01"), QStringLiteral("m3"), QString()};
    form->PulseInputColumns[1] = {QStringLiteral("Heat"), QString(), QStringLiteral("1"), QStringLiteral("kWh"), QString()};
    QList<uint16_t> words = Zeros(56);
    PutU32(words, 0, 12345);
    // Large enough that German formatting with grouping would give 12.345.678.
    PutU32(words, 2, 12345678);
    Reply(0x4349, words);
    EXPECT_EQ(Row("ListViewPulseInput", 0), (QStringList{"Gas", "", "123,45", "m3"}));
    EXPECT_EQ(Row("ListViewPulseInput", 1), (QStringList{"Heat", "", "12345678", "kWh"})) << "no group separators";

    Open(F::PageRealTime);
    form->AnalogInputColumns = QList<TInputColumn>(4);
    form->AnalogInputColumns[0] = {QStringLiteral("Tank"), QString(), QStringLiteral("0,5"), QStringLiteral("m"),
                                   QStringLiteral("1")};
    QList<uint16_t> analog = Zeros(24);
    analog[4] = 4095;
    // 4095 x 0,5 - 1 = 2046,5: factor, offset and result all follow the pinned locale.
    Reply(0x4381, analog);
    EXPECT_EQ(Text("LabelReading1"), QStringLiteral("2046,5"));
}

}  // namespace
