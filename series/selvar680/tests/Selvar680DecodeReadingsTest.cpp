#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "foundation/glbMain.h"
#include "logfiles/LogRecordWriter.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>

#include <QMap>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using F = TFormSelvar680Form;

// Channel c's readings: current c + 0.25 A, watt 10c + 0.5, var 10c + 0.75, VA 10c + 1, power
// factor 0.5, load type 1; group g's totals: watt 100g + 0.5, var 100g + 0.75, VA 100g + 1,
// power factor 0.25.
float ChannelCurrent(int c) { return c + 0.25f; }

// Values as the logs write them: a value no block of the sample set is an empty field.
QStringList Fields(const QList<double>& values)
{
    QStringList fields;
    for (double v : values)
        fields << LogNumberText(v);
    return fields;
}

QList<uint16_t> Pad(QList<uint16_t> words, int count)
{
    words.resize(count);
    return words;
}

QList<uint16_t> RealTimeChannels(int first, int count)
{
    QList<uint16_t> words;
    for (int c = first; c < first + 6; ++c)
        words += SingleWords(ChannelCurrent(c)) + SingleWords(10 * c + 0.5f) + SingleWords(10 * c + 0.75f)
                 + SingleWords(10 * c + 1.0f) + SingleWords(0.5f) + SingleWords(1.0f);
    return Pad(words, count);
}

QList<uint16_t> RealTimeTotals()
{
    QList<uint16_t> words;
    for (int g = 1; g <= 6; ++g)
        words += SingleWords(100 * g + 0.5f) + SingleWords(100 * g + 0.75f) + SingleWords(100 * g + 1.0f)
                 + SingleWords(0.25f) + SingleWords(2.0f);
    return words;
}

// The incoming block: frequency 50, volts 230 + i (i = 0..7), currents 5 + i, then the totals
// and phases of watt, var, VA and power factor as laid out in the meter.
QList<uint16_t> IncomingRealTime()
{
    QList<uint16_t> words = SingleWords(50.0f);
    for (int i = 0; i < 8; ++i)
        words += SingleWords(230.0f + i);
    for (int i = 0; i < 4; ++i)
        words += SingleWords(5.0f + i);
    words += SingleWords(30.0f) + SingleWords(31.0f) + SingleWords(32.0f) + SingleWords(0.875f) + SingleWords(1.0f);
    for (float base : {10.0f, 11.0f, 12.0f, 0.125f, 1.0f})
        words += SingleWords(base) + SingleWords(base + 1) + SingleWords(base + 2);
    return words;
}

// An energy block: incoming A, B, C, total, the 18 channels, the six groups; the value of word
// w is (1000 + w) tenths of the unit.
QList<uint16_t> EnergyBlock(int count)
{
    QList<uint16_t> words;
    for (int w = 0; w < count; w += 2)
        words += Int32Words(1000 + w);
    return words;
}

// A time-of-use record of the channel or group with number n: sum 100n, tariffs 100n + 1 .. + 4
// (tenths of kWh).
QList<uint16_t> TouRecords(int first, int records, int count)
{
    QList<uint16_t> words;
    for (int n = first; n < first + records; ++n)
        for (int t = 0; t < 5; ++t)
            words += Int32Words(100 * n + t);
    return Pad(words, count);
}

// Demand: a quantity record of 9 registers with present p, predicted p + 0.5 and maximum 999.
QList<uint16_t> DemandRecord(float present)
{
    return Pad(SingleWords(present) + SingleWords(present + 0.5f) + SingleWords(999.0f), 9);
}

class Selvar680DecodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<F>(nullptr, 1, SvRecordingFrameClass());
        form->FormCreate();
        // The meter answered its identification: one never identified is asked nothing else.
        form->IdentityText = QStringLiteral("identified");
        // Shop on channel 13, Office three-phase on group 2 (channels 2, 5, 8), Lab two-phase on
        // group 5 (channels 11, 14, 17).
        form->Users = {QStringLiteral("Shop (CH113)"), QStringLiteral("Office (CH302)"), QStringLiteral("Lab (CH205)")};
    }

    void Enable(bool TLogItems::*item, bool perUser = true)
    {
        form->DeviceLogItems.*item = true;
        form->UserLogItems.*item = perUser;
    }

    // Answers the queued logging reads one by one from the blocks given.
    void Serve(const QMap<uint16_t, QList<uint16_t>>& blocks)
    {
        QString request;
        while (form->TakeLogRequest(request)) {
            form->AfterResponse();
            const uint16_t start = uint16_t(request.mid(6, 5).remove(u',').toUInt(nullptr, 16));
            if (request.mid(3, 2) == QLatin1String("02"))
                form->F02Response(0, {true, false, true, false, false, false, false, true});
            else if (blocks.contains(start))
                form->F03Response(start, blocks[start]);
        }
    }

    const QList<double>& Row(TLogCategory category, int user) { return form->UserLogValues[category][user]; }

    SvShell shell;
    ScriptedPrompt prompt;
    PinnedLocale locale;
    std::unique_ptr<F> form;
};

TEST_F(Selvar680DecodeTest, RealTimeOfTheSupplyAndOfEachUser)
{
    Enable(&TLogItems::RealTime);
    ASSERT_TRUE(form->StartLogSample());
    EXPECT_EQ(Brief(form->LogQueue), QStringLiteral("2000x66 2100x72 2148x74 2190x72 21D8x60"));
    Serve({{0x2000, IncomingRealTime()},
           {0x2100, RealTimeChannels(1, 72)},
           {0x2148, RealTimeChannels(7, 74)},
           {0x2190, RealTimeChannels(13, 72)},
           {0x21D8, RealTimeTotals()}});

    const QList<double> incoming = {230, 231, 232, 233, 234, 235, 236, 237, 5,  6,     7,     8,     10,    11, 12,
                                    30,  11,  12,  13,  31,  12,  13,  14,  32, 0.125, 1.125, 2.125, 0.875, 50};
    EXPECT_EQ(form->LogValues[lcRealTime], incoming);
    EXPECT_TRUE(form->LogReceived[lcRealTime]);
    EXPECT_TRUE(form->UserLogReceived[lcRealTime]);
    ASSERT_EQ(form->UserLogValues[lcRealTime].size(), 3);

    // Every user takes the supply's voltages and frequency of the same sample.
    for (int u = 0; u < 3; ++u) {
        EXPECT_EQ(Row(lcRealTime, u).mid(0, 8), incoming.mid(0, 8)) << u;
        EXPECT_EQ(Row(lcRealTime, u)[28], 50.0) << u;
    }
    // Shop: its channel's current (also as the average), watt, var, VA, power factor.
    const QList<double>& shop = Row(lcRealTime, 0);
    EXPECT_EQ(shop[8], 13.25);
    EXPECT_EQ(shop[11], 13.25);
    EXPECT_EQ((QList<double>{shop[15], shop[19], shop[23], shop[27]}), (QList<double>{130.5, 130.75, 131, 0.5}));
    // Its phases B and C and the per-phase powers have no channel: 0, as the meter's arrays start.
    for (int slot : {9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25, 26})
        EXPECT_EQ(Fields({shop[slot]}), QStringList{QStringLiteral("0")}) << slot;
    // Office: phases A, B, C on channels 2, 5, 8, totals of group 2.
    const QList<double>& office = Row(lcRealTime, 1);
    EXPECT_EQ(office.mid(8, 3), (QList<double>{2.25, 5.25, 8.25}));
    EXPECT_EQ(office[11], 5.25);
    EXPECT_EQ(office.mid(12, 3), (QList<double>{20.5, 50.5, 80.5}));
    EXPECT_EQ(office.mid(16, 3), (QList<double>{20.75, 50.75, 80.75}));
    EXPECT_EQ(office.mid(20, 3), (QList<double>{21, 51, 81}));
    EXPECT_EQ(office.mid(24, 3), (QList<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ((QList<double>{office[15], office[19], office[23], office[27]}),
              (QList<double>{200.5, 200.75, 201, 0.25}));
    // Lab, two-phase on group 5: channels 11, 14 and (decoded all the same) 17; its average of
    // the two phases.
    const QList<double>& lab = Row(lcRealTime, 2);
    EXPECT_EQ(lab.mid(8, 3), (QList<double>{11.25, 14.25, 17.25}));
    EXPECT_EQ(lab[11], 12.75);
    EXPECT_EQ(lab[15], 500.5);
}

// A user's channel comes from the code the entry ends with, whatever brackets its name holds.
TEST_F(Selvar680DecodeTest, AUserNameWithBracketsLogsItsOwnChannel)
{
    const struct {
        const char* entry;
        double current;     // slot 8
        double phaseC;      // slot 10
    } rows[] = {
        {"Pmp(2) (CH113)", 13.25, 0},
        {"(CH101) (CH107)", 7.25, 0},
        {"Pump (x) (CH302)", 2.25, 8.25},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        form->Users = {QString::fromUtf8(row.entry)};
        form->UserLogValues[lcRealTime].clear();
        Enable(&TLogItems::RealTime);
        ASSERT_TRUE(form->StartLogSample());
        Serve({{0x2000, IncomingRealTime()},
               {0x2100, RealTimeChannels(1, 72)},
               {0x2148, RealTimeChannels(7, 74)},
               {0x2190, RealTimeChannels(13, 72)},
               {0x21D8, RealTimeTotals()}});
        EXPECT_EQ(Row(lcRealTime, 0)[8], row.current);
        EXPECT_EQ(Row(lcRealTime, 0)[10], row.phaseC);
    }
}

TEST_F(Selvar680DecodeTest, TwoPhaseAverageHalfwayGoesToTheEvenThousandth)
{
    form->Users = {QStringLiteral("Lab (CH201)"), QStringLiteral("Lab2 (CH202)")};
    Enable(&TLogItems::RealTime);
    ASSERT_TRUE(form->StartLogSample());
    // Group 1: channels 1 and 4; group 2: channels 2 and 5.
    QList<uint16_t> channels = RealTimeChannels(1, 72);
    const float currents[] = {1.001f, 1.003f, 0, 1.002f, 1.002f, 0};
    for (int c = 0; c < 6; ++c) {
        const QList<uint16_t> single = SingleWords(currents[c]);
        channels[12 * c] = single[0];
        channels[12 * c + 1] = single[1];
    }
    Serve({{0x2000, IncomingRealTime()},
           {0x2100, channels},
           {0x2148, RealTimeChannels(7, 74)},
           {0x2190, RealTimeChannels(13, 72)},
           {0x21D8, RealTimeTotals()}});
    EXPECT_EQ(Row(lcRealTime, 0)[11], 1.002) << "1.0015 goes up to the even 1.002";
    EXPECT_EQ(Row(lcRealTime, 1)[11], 1.002) << "1.0025 goes down to the even 1.002";
}

TEST_F(Selvar680DecodeTest, TwoPhaseAverageOfCurrentsTooLargeForThousandthsIsThePlainMean)
{
    form->Users = {QStringLiteral("Lab (CH201)")};
    Enable(&TLogItems::RealTime);
    ASSERT_TRUE(form->StartLogSample());
    QList<uint16_t> channels = RealTimeChannels(1, 72);
    for (int c : {0, 3}) {  // channels 1 and 4
        const QList<uint16_t> single = SingleWords(c == 0 ? 3.0e30f : 1.0e30f);
        channels[12 * c] = single[0];
        channels[12 * c + 1] = single[1];
    }
    Serve({{0x2000, IncomingRealTime()},
           {0x2100, channels},
           {0x2148, RealTimeChannels(7, 74)},
           {0x2190, RealTimeChannels(13, 72)},
           {0x21D8, RealTimeTotals()}});
    const QList<double>& lab = Row(lcRealTime, 0);
    EXPECT_DOUBLE_EQ(lab[11], (lab[8] + lab[9]) / 2);
    EXPECT_NEAR(lab[11], 2.0e30, 1.0e24);
}

TEST_F(Selvar680DecodeTest, EnergiesOfTheSupplyAndOfEachUser)
{
    Enable(&TLogItems::Energy);
    ASSERT_TRUE(form->StartLogSample());
    EXPECT_EQ(Brief(form->LogQueue), QStringLiteral("2500x56 2B00x58 2B38x56"));
    Serve({{0x2500, EnergyBlock(56)}, {0x2B00, EnergyBlock(58)}});
    EXPECT_FALSE(form->LogReceived[lcEnergy]) << "the kVAh block is missing";
    EXPECT_FALSE(form->UserLogReceived[lcEnergy]);

    form->LogSamplePending = true;
    form->F03Response(0x2B38, EnergyBlock(56));
    EXPECT_TRUE(form->LogReceived[lcEnergy]);
    EXPECT_TRUE(form->UserLogReceived[lcEnergy]);
    // Word w is 1000 + w tenths: the supply's words 0, 2, 4, 6 in each group of four.
    const QList<double> supply = {100, 100.2, 100.4, 100.6};
    EXPECT_EQ(form->LogValues[lcEnergy], supply + supply + supply);
    // Shop: channel 13 at word 32, total slots only; its phases have no channel and log 0.
    EXPECT_EQ(Fields(Row(lcEnergy, 0)), (QStringList{"0", "0", "0", "103.2", "0", "0", "0", "103.2", "0", "0", "0", "103.2"}));
    // Office, group 2: channels 2, 5, 8 at words 10, 16, 22, the group at word 46.
    EXPECT_EQ(Row(lcEnergy, 1).mid(0, 4), (QList<double>{101, 101.6, 102.2, 104.6}));
    // Lab, group 5: channels 11, 14, 17 at words 28, 34, 40, the group at word 52.
    EXPECT_EQ(Row(lcEnergy, 2).mid(8, 4), (QList<double>{102.8, 103.4, 104, 105.2}));
}

TEST_F(Selvar680DecodeTest, TimeOfUseEnergiesOfTheSupplyAndOfEachUser)
{
    Enable(&TLogItems::EnergyTOU);
    ASSERT_TRUE(form->StartLogSample());
    EXPECT_EQ(Brief(form->LogQueue), QStringLiteral("2600x40 2628x62 2664x60 26A0x62 26DCx60"));
    // The supply's records total, A, B, C carry the numbers 0..3.
    Serve({{0x2600, TouRecords(0, 4, 40)},
           {0x2628, TouRecords(1, 6, 62)},
           {0x2664, TouRecords(7, 6, 60)},
           {0x26A0, TouRecords(13, 6, 62)},
           {0x26DC, TouRecords(31, 6, 60)}});
    EXPECT_TRUE(form->LogReceived[lcEnergyTOU]);
    EXPECT_TRUE(form->UserLogReceived[lcEnergyTOU]);
    // Slot 5p + t: Sharp, Peak, Valley, Normal, then the sum; p = A, B, C, total.
    const QList<double> supply = {10.1, 10.2, 10.3, 10.4, 10.0, 20.1, 20.2, 20.3, 20.4, 20.0,
                                  30.1, 30.2, 30.3, 30.4, 30.0, 0.1,  0.2,  0.3,  0.4,  0.0};
    EXPECT_EQ(form->LogValues[lcEnergyTOU], supply);
    EXPECT_EQ(Row(lcEnergyTOU, 0).mid(15, 5), (QList<double>{130.1, 130.2, 130.3, 130.4, 130.0}));
    EXPECT_EQ(Fields(Row(lcEnergyTOU, 0).mid(0, 15)), QStringList(15, QStringLiteral("0")));
    // Office: channels 2, 5, 8 to A, B, C; group 2 (record number 32) to the total.
    EXPECT_EQ(Row(lcEnergyTOU, 1)[4], 20.0);
    EXPECT_EQ(Row(lcEnergyTOU, 1)[9], 50.0);
    EXPECT_EQ(Row(lcEnergyTOU, 1)[14], 80.0);
    EXPECT_EQ(Row(lcEnergyTOU, 1).mid(15, 5), (QList<double>{320.1, 320.2, 320.3, 320.4, 320.0}));
    EXPECT_EQ(Row(lcEnergyTOU, 2)[19], 350.0);
}

TEST_F(Selvar680DecodeTest, DemandOfTheSupplyAndOfEachUser)
{
    Enable(&TLogItems::Demand);
    ASSERT_TRUE(form->StartLogSample());
    EXPECT_EQ(form->LogQueue.size(), 14);
    // The supply: quantity q of both blocks reads q + 1 (present) and q + 1.5 (predicted).
    QList<uint16_t> first, second;
    for (int q = 0; q < 7; ++q)
        first += DemandRecord(q + 1.0f);
    for (int q = 0; q < 8; ++q)
        second += DemandRecord(q + 8.0f);
    QMap<uint16_t, QList<uint16_t>> blocks = {{0x2D00, first}, {0x2D3F, second}};
    // Channel c's quantities current, watt, var, VA read 10c, 10c + 1, 10c + 2, 10c + 3.
    for (int pair = 0; pair < 9; ++pair) {
        QList<uint16_t> words;
        for (int c = 2 * pair + 1; c <= 2 * pair + 2; ++c)
            for (int q = 0; q < 4; ++q)
                words += DemandRecord(10.0f * c + q);
        blocks[uint16_t(0x2D87 + 72 * pair)] = Pad(words, pair % 2 ? 72 : 74);
    }
    // Group g's totals watt, var, VA read 100g, 100g + 1, 100g + 2.
    for (int pair = 0; pair < 3; ++pair) {
        QList<uint16_t> words;
        for (int g = 2 * pair + 1; g <= 2 * pair + 2; ++g)
            for (int q = 0; q < 3; ++q)
                words += DemandRecord(100.0f * g + q);
        blocks[uint16_t(0x300F + 54 * pair)] = Pad(words, pair == 1 ? 56 : 54);
    }
    Serve(blocks);
    EXPECT_TRUE(form->LogReceived[lcDemand]);
    EXPECT_TRUE(form->UserLogReceived[lcDemand]);
    // Present slots: current A 0 (4th quantity of the first block), watt total 6 (1st) ...
    const QList<double>& supply = form->LogValues[lcDemand];
    EXPECT_EQ(supply.mid(0, 15), (QList<double>{4, 8, 12, 5, 9, 13, 1, 6, 10, 14, 2, 7, 11, 15, 3}));
    EXPECT_EQ(supply[21], 1.5) << "predicted watt total";
    // Shop, channel 13: current, watt, var, VA.
    EXPECT_EQ(Row(lcDemand, 0)[0], 130.0);
    EXPECT_EQ(Row(lcDemand, 0)[6], 131.0);
    EXPECT_EQ(Row(lcDemand, 0)[10], 132.0);
    EXPECT_EQ(Row(lcDemand, 0)[14], 133.0);
    EXPECT_EQ(Row(lcDemand, 0)[29], 133.5);
    // Office, group 2: channels 2, 5, 8 as phases, the group's totals.
    EXPECT_EQ(Row(lcDemand, 1).mid(0, 15),
              (QList<double>{20, 50, 80, 21, 51, 81, 200, 22, 52, 82, 201, 23, 53, 83, 202}));
}

// A DI logs by the kind the meter reported: a count for a counter, its state for a state input,
// and, before the meter reported the kinds, an empty field (neither); a pulse input only for a
// named counter.
TEST_F(Selvar680DecodeTest, CountersAndPulseInputsByTheirColumns)
{
    Enable(&TLogItems::Counter, false);
    Enable(&TLogItems::PulseInput, false);
    form->Settings.PulseInputNames[1] = QStringLiteral("Water");
    form->PulseInputColumns[1].Name = QStringLiteral("Water");
    form->PulseInputColumns[1].Ratio = QStringLiteral("0.5");
    form->LogValues[lcPulseInput][2] = 7.0;  // an input without a name has no value, whatever it had
    EXPECT_EQ(form->LogRequestCount(), 2);
    QList<uint16_t> counts;
    for (int k = 1; k <= 8; ++k)
        counts += Int32Words(k == 8 ? -1 : 100 * k);
    const QList<double> none(8, LogNoValue);

    ASSERT_TRUE(form->StartLogSample());
    EXPECT_EQ(Brief(form->LogQueue), QStringLiteral("01,02,00,00,00,08 3A00x32"));
    Serve({{0x3A00, Pad(counts, 32)}});
    EXPECT_TRUE(form->LogReceived[lcCounter]);
    EXPECT_EQ(Fields(form->LogValues[lcCounter]), Fields(none));
    EXPECT_EQ(form->LogCounterIsCounter, QList<bool>(8, true));  // an empty count, no state
    EXPECT_EQ(Fields(form->LogValues[lcPulseInput]), Fields(none));

    // DI 1..7 count, DI 8 is a state input.
    QList<uint16_t> inputs(28, 0);
    inputs[0] = 0x007F;
    form->F03Response(0x080F, inputs);
    EXPECT_EQ(form->PulseInputColumns[1].Name, QStringLiteral("Water"));
    ASSERT_TRUE(form->StartLogSample());
    Serve({{0x3A00, Pad(counts, 32)}});
    EXPECT_TRUE(form->LogReceived[lcCounter]);
    EXPECT_TRUE(form->LogReceived[lcPulseInput]);
    EXPECT_EQ(Fields(form->LogValues[lcCounter]), (QStringList{"100", "200", "300", "400", "500", "600", "700", ""}));
    EXPECT_EQ(form->LogCounterIsCounter, (QList<bool>{true, true, true, true, true, true, true, false}));
    EXPECT_EQ(form->LogCounterState, (QList<bool>{true, false, true, false, false, false, false, true}));
    EXPECT_EQ(Fields(form->LogValues[lcPulseInput]), (QStringList{"", "100", "", "", "", "", "", ""}));

    // Another address may be another meter: its inputs log nothing until it reports their kinds.
    form->MoveToAddress(9);
    form->IdentityText = QStringLiteral("identified again");
    // Its column is headed as the settings name the input until the kinds come; no value goes under it.
    EXPECT_EQ(form->PulseInputColumns[1].Name, QStringLiteral("Water"));
    ASSERT_TRUE(form->StartLogSample());
    Serve({{0x3A00, Pad(counts, 32)}});
    EXPECT_TRUE(form->LogReceived[lcCounter]);
    EXPECT_EQ(Fields(form->LogValues[lcCounter]), Fields(none));
    EXPECT_EQ(form->LogCounterIsCounter, QList<bool>(8, true));
    EXPECT_EQ(Fields(form->LogValues[lcPulseInput]), Fields(none));
}

TEST_F(Selvar680DecodeTest, CounterNeedsTheStatesAndTheCounts)
{
    Enable(&TLogItems::Counter, false);
    ASSERT_TRUE(form->StartLogSample());
    form->F03Response(0x3A00, QList<uint16_t>(32, 0));
    EXPECT_FALSE(form->LogReceived[lcCounter]);
    form->F02Response(0, QList<bool>(8, true));
    EXPECT_TRUE(form->LogReceived[lcCounter]);

    // Pulse inputs alone read the counts only and leave the states.
    form->DeviceLogItems.Counter = false;
    form->DeviceLogItems.PulseInput = true;
    form->LogQueue.clear();
    ASSERT_TRUE(form->StartLogSample());
    EXPECT_EQ(Brief(form->LogQueue), QStringLiteral("3A00x32"));
    form->F02Response(0, QList<bool>(8, false));
    EXPECT_EQ(form->LogCounterState, QList<bool>(8, true));
}

TEST_F(Selvar680DecodeTest, SampleReadsByCategoryAndUsers)
{
    const struct {
        bool TLogItems::*item;
        int withoutUsers;
        int withUsers;
    } rows[] = {
        {&TLogItems::RealTime, 1, 5}, {&TLogItems::Demand, 2, 14},  {&TLogItems::Energy, 3, 3},
        {&TLogItems::EnergyTOU, 1, 5}, {&TLogItems::PulseInput, 1, 1}, {&TLogItems::Counter, 2, 2},
    };
    TLogItems all;
    for (const auto& row : rows) {
        form->DeviceLogItems = {};
        form->DeviceLogItems.*row.item = true;
        all.*row.item = true;
        form->Users = {QStringLiteral("A (CH101)")};
        EXPECT_EQ(form->LogRequestCount(), row.withUsers);
        form->Users.clear();
        EXPECT_EQ(form->LogRequestCount(), row.withoutUsers);
    }
    form->DeviceLogItems = all;
    EXPECT_EQ(form->LogRequestCount(), 9);
    form->Users = {QStringLiteral("A (CH101)")};
    EXPECT_EQ(form->LogRequestCount(), 29);
    // Counter and pulse inputs share the counts read.
    form->DeviceLogItems.PulseInput = false;
    EXPECT_EQ(form->LogRequestCount(), 29);

    form->DeviceLogItems = {};
    EXPECT_FALSE(form->StartLogSample());
    EXPECT_TRUE(form->LogQueue.isEmpty());
}

TEST_F(Selvar680DecodeTest, WithoutUsersTheUserBlocksSetNoUserReceivedFlag)
{
    form->Users.clear();
    Enable(&TLogItems::Demand);
    ASSERT_TRUE(form->StartLogSample());
    for (int pair = 0; pair < 9; ++pair)
        form->F03Response(uint16_t(0x2D87 + 72 * pair), QList<uint16_t>(pair % 2 ? 72 : 74, 0));
    for (int pair = 0; pair < 3; ++pair)
        form->F03Response(uint16_t(0x300F + 54 * pair), QList<uint16_t>(pair == 1 ? 56 : 54, 0));
    for (int flag = 2; flag < 14; ++flag)
        EXPECT_TRUE(form->DemandBlocksReceived[flag]) << flag;
    EXPECT_FALSE(form->UserLogReceived[lcDemand]);
    EXPECT_FALSE(form->LogReceived[lcDemand]);
}

TEST_F(Selvar680DecodeTest, ReadingsOutsideASampleOrOfAnotherLengthAreOnlyShown)
{
    Enable(&TLogItems::RealTime);
    form->F03Response(0x2000, IncomingRealTime());
    EXPECT_EQ(Fields(form->LogValues[lcRealTime]), QStringList(29, QString())) << "no sample pending";

    ASSERT_TRUE(form->StartLogSample());
    form->F03Response(0x2000, IncomingRealTime().mid(0, 64));
    EXPECT_EQ(Fields(form->LogValues[lcRealTime]), QStringList(29, QString()));
    EXPECT_FALSE(form->RealTimeBlocksReceived[0]);
    auto* frame = static_cast<SvRecordingFrame*>(form->UIFrame);
    EXPECT_EQ(frame->calls.mid(frame->calls.size() - 2),
              (QStringList{"Registers 2000 66", "Registers 2000 64"}));
}

// A reading that is no number is that one field left empty: the rest of the block and of the
// sample is logged, and no box is shown, at this sample or any other.
TEST_F(Selvar680DecodeTest, AReadingThatIsNoNumberIsAnEmptyFieldWithoutABox)
{
    Enable(&TLogItems::RealTime);
    QList<uint16_t> words = IncomingRealTime();
    const QList<uint16_t> nan = SingleWords(std::numeric_limits<float>::quiet_NaN());
    words[18] = nan[0];  // current A
    words[19] = nan[1];
    for (int sample = 0; sample < 2; ++sample) {
        ASSERT_TRUE(form->StartLogSample());
        EXPECT_NO_THROW(form->F03Response(0x2000, words));
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(prompt.records().isEmpty());
        EXPECT_EQ(form->LogValues[lcRealTime][0], 230.0);
        EXPECT_TRUE(std::isnan(form->LogValues[lcRealTime][8]));
        EXPECT_EQ(form->LogValues[lcRealTime][9], 6.0);
        EXPECT_EQ(form->LogValues[lcRealTime][28], 50.0);
        EXPECT_TRUE(form->RealTimeBlocksReceived[0]);
        EXPECT_TRUE(form->LogReceived[lcRealTime]);
        form->LogSamplePending = false;
    }
    auto* frame = static_cast<SvRecordingFrame*>(form->UIFrame);
    EXPECT_EQ(frame->calls.last(), QStringLiteral("Registers 2000 66"));
}

// Each row follows a sample in which every block came with readings: a field whose block did not
// come in this sample, came short, or holds no number is empty, never the earlier reading.
TEST_F(Selvar680DecodeTest, AFieldWithoutItsBlockOfThisSampleIsEmpty)
{
    form->Users.clear();
    Enable(&TLogItems::RealTime, false);
    Enable(&TLogItems::Energy, false);
    Enable(&TLogItems::Demand, false);
    QList<uint16_t> first, second;
    for (int q = 0; q < 7; ++q)
        first += DemandRecord(q + 1.0f);
    for (int q = 0; q < 8; ++q)
        second += DemandRecord(q + 8.0f);
    const QMap<uint16_t, QList<uint16_t>> everyBlock = {
        {0x2000, IncomingRealTime()}, {0x2500, EnergyBlock(56)}, {0x2B00, EnergyBlock(58)},
        {0x2B38, EnergyBlock(56)},    {0x2D00, first},           {0x2D3F, second}};
    const struct {
        const char* name;
        QMap<uint16_t, QList<uint16_t>> replies;
        TLogCategory category;
        bool received;
        QList<int> empty;
        QList<int> filled;
    } rows[] = {
        {"no real-time block", {}, lcRealTime, false, {0, 28}, {}},
        {"a short real-time block", {{0x2000, IncomingRealTime().mid(0, 64)}}, lcRealTime, false, {0, 28}, {}},
        {"the kVAh block missing", {{0x2500, EnergyBlock(56)}, {0x2B00, EnergyBlock(58)}}, lcEnergy, false,
         {8, 11}, {0, 7}},
        {"the second demand block missing", {{0x2D00, first}}, lcDemand, false, {1, 2, 4}, {0, 3, 6}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(form->StartLogSample());
        Serve(everyBlock);
        ASSERT_TRUE(form->LogReceived[row.category]);
        ASSERT_FALSE(std::isnan(form->LogValues[row.category][row.empty.first()]));

        ASSERT_TRUE(form->StartLogSample());
        Serve(row.replies);
        EXPECT_EQ(form->LogReceived[row.category], row.received);
        for (int i : row.empty)
            EXPECT_TRUE(std::isnan(form->LogValues[row.category][i])) << "value " << i;
        for (int i : row.filled)
            EXPECT_FALSE(std::isnan(form->LogValues[row.category][i])) << "value " << i;
    }
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(Selvar680DecodeTest, PowersCarryTheConfiguredDecimals)
{
    Enable(&TLogItems::RealTime);
    QList<uint16_t> words = IncomingRealTime();
    const QList<uint16_t> watt = SingleWords(12.3456f);
    words[26] = watt[0];
    words[27] = watt[1];
    ASSERT_TRUE(form->StartLogSample());
    form->F03Response(0x2000, words);
    // Before the meter reported its decimals, the default 3.
    EXPECT_EQ(form->LogValues[lcRealTime][15], 12.346);
    QList<uint16_t> display(6, 0);
    display[3] = 4;
    form->F03Response(0x0831, display);
    form->F03Response(0x2000, words);
    EXPECT_EQ(form->LogValues[lcRealTime][15], 12.3456);
}

} // namespace
