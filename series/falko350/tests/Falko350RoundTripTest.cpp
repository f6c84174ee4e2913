/*
 * Builds a made-up register image, decodes slices of it into a settings object, has the writers
 * turn that object back into request text, and compares the written words with the image.
 * WrittenWords and StartOf take the request text apart, and ExpectAsHeld uses both to find which
 * register a word was meant for. A fresh settings object is decoded for each combination, so no
 * value survives from an earlier one.
 */
#include "series/falko350/Falko350Settings.h"

#include "foundation/glbMain.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QMap>
#include <QRandomGenerator>

#include <gtest/gtest.h>

// What a meter holds goes back word for word when nothing was changed, whatever the words:
// seeded random blocks, all-zero and all-0xFFFF ones, for both groups and every firmware branch
// of the Falko 380 group's writes, and the data-log block.
namespace {

constexpr quint16 kAddress = 17;

// Registers a write with nothing changed does not give back as the meter held them, with why.
struct FalkoException {
    quint16 reg;
    const char* reason;
};
// None: every written register is one the meter reported.
const QList<FalkoException> kFalkoExceptions = {};

// Seven header bytes come first: address, function, start (2), count (2) and byte count, so the
// data begins at index 7. Each pair is high byte first: "04,D2" gives 0x04D2, which is 1234. A
// last byte without a partner is dropped.
QList<uint16_t> WrittenWords(const QString& request)
{
    const QStringList bytes = request.split(u',');
    QList<uint16_t> words;
    for (qsizetype i = 7; i + 1 < bytes.size(); i += 2)
        words << uint16_t((bytes[i].toUInt(nullptr, 16) << 8) | bytes[i + 1].toUInt(nullptr, 16));
    return words;
}

// Bytes 2 and 3 hold the first register, high byte first, so "05,00" gives 0x0500.
quint16 StartOf(const QString& request)
{
    const QStringList bytes = request.split(u',');
    return quint16(bytes[2].toUInt(nullptr, 16) << 8 | bytes[3].toUInt(nullptr, 16));
}

enum class Fill { Zero, Ones, Random };
// The seed matters for Random alone, where the same seed gives the same image on each run.
struct Case {
    Fill fill;
    quint32 seed;
};
const Case kCases[] = {{Fill::Zero, 0}, {Fill::Ones, 0}, {Fill::Random, 1}, {Fill::Random, 2}, {Fill::Random, 3}};

// The address word is set last, over the fill, because 0 and 0xFFFF both lie outside 1..247 and
// the writers would refuse the group.
QMap<quint16, quint16> Image(const Case& c)
{
    QRandomGenerator random(c.seed);
    QMap<quint16, quint16> image;
    for (int r = 0x0100; r < 0x0130; ++r)
        image[quint16(r)] = c.fill == Fill::Zero ? 0 : c.fill == Fill::Ones ? 0xFFFF : quint16(random.generate());
    for (int r = 0x0500; r < 0x0500 + Falko350Blocks::DataLogCount; ++r)
        image[quint16(r)] = c.fill == Fill::Zero ? 0 : c.fill == Fill::Ones ? 0xFFFF : quint16(random.generate());
    image[0x0101] = kAddress;  // the device address word is valid
    return image;
}

// A register the image lacks reads as 0.
QList<uint16_t> Block(const QMap<quint16, quint16>& image, quint16 start, int count)
{
    QList<uint16_t> words;
    for (int r = start; r < start + count; ++r)
        words << image.value(quint16(r));
    return words;
}

void ExpectAsHeld(const QStringList& requests, const QMap<quint16, quint16>& image, const std::string& trace)
{
    for (const QString& request : requests) {
        // Only function 10 requests carry words to compare; the reads queued with them are passed
        // over.
        if (request.split(u',').value(1) != QLatin1String("10"))
            continue;
        const quint16 start = StartOf(request);
        const QList<uint16_t> written = WrittenWords(request);
        for (int i = 0; i < written.size(); ++i) {
            const quint16 reg = quint16(start + i);
            if (std::any_of(kFalkoExceptions.begin(), kFalkoExceptions.end(),
                            [reg](const FalkoException& e) { return e.reg == reg; }))
                continue;
            EXPECT_EQ(written[i], image.value(reg)) << trace << " register " << std::hex << reg;
        }
    }
}

TEST(Falko350RoundTrip, AGroupWrittenWithNothingChangedGivesBackEveryWordItRead)
{
    PinnedLocale locale;
    for (const Case& c : kCases) {
        const QMap<quint16, quint16> image = Image(c);
        const std::string seed = " fill " + std::to_string(int(c.fill)) + " seed " + std::to_string(c.seed);
        // The divider kind is given to the decoder, yet it must not show in the words that go
        // back.
        for (int dividerKind = 0; dividerKind <= 4; ++dividerKind) {
            Falko350Settings s;
            DecodeSettingsBlock(s, Falko360Fields(), Falko350Blocks::General,
                                Block(image, Falko350Blocks::General, Falko350Blocks::General360Count), dividerKind);
            DecodeSettingsBlock(s, Falko360Fields(), Falko350Blocks::VoltageSensor,
                                Block(image, Falko350Blocks::VoltageSensor, Falko350Blocks::VoltageSensorCount),
                                dividerKind);
            const Falko350Write write = BuildGeneralSettings360Write(s, s.Password, s.Password);
            // A refused write ends the whole test here, while a word that differs is reported and
            // the comparison goes on.
            ASSERT_TRUE(write.error.isEmpty()) << "360" << seed << ": " << write.error.toStdString();
            ExpectAsHeld(write.requests, image, "360 divider " + std::to_string(dividerKind) + seed);
        }
        for (const char* firmware : {"1.00", "2.01", "2.11"}) {
            Falko350Settings s;
            for (const auto& [start, count] : {std::pair{Falko350Blocks::General, Falko350Blocks::General380Count},
                                               std::pair{Falko350Blocks::DIType, Falko350Blocks::DITypeCount},
                                               std::pair{Falko350Blocks::PulseOutput, Falko350Blocks::PulseOutputCount}})
                DecodeSettingsBlock(s, Falko380Fields(), start, Block(image, start, count), 0);
            const Falko350Write write = BuildGeneralSettings380Write(s, s.Password, QLatin1String(firmware), s.Password);
            ASSERT_TRUE(write.error.isEmpty()) << firmware << seed << ": " << write.error.toStdString();
            ExpectAsHeld(write.requests, image, std::string("380 firmware ") + firmware + seed);
        }
        Falko350Settings s;
        DecodeDataLogBlock(s, Block(image, Falko350Blocks::DataLog, Falko350Blocks::DataLogCount));
        QString error;
        const QString text = BuildDataLogBlockText(s, &error);
        ASSERT_TRUE(error.isEmpty()) << "data log" << seed << ": " << error.toStdString();
        // The builder returns the data bytes alone, so a seven-byte header is put in front for
        // WrittenWords to skip. In it 0x25 is 37 words and 0x4A is 74 bytes.
        EXPECT_EQ(WrittenWords(QStringLiteral("01,10,05,00,00,25,4A") + text),
                  Block(image, Falko350Blocks::DataLog, Falko350Blocks::DataLogCount))
            << "data log" << seed;
    }
}

}  // namespace
