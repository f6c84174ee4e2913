#include "DornixTNFrameFixture.h"

#include "foundation/glbMain.h"
#include "logfiles/LogTypes.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/kit/SecondaryRatioRows.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

namespace {

using F = TFormDornixTNForm;
using D = DornixTNFormat;
using Q = MeterQuantity;

// The real-time block of the register map below "3.01" (0130 x37) as the page shows it and a
// sample logs it (models 0-2): each reading's word, label, text, quantity and log column.
struct ReadingCell {
    int word;
    const char* label;
    QString (D::*text)(int) const;
    Q quantity;
    TLogCategory category;
    int column;
};

const ReadingCell kReadings[] = {
    {0, "LabelF", &D::FormatFrequency, Q::Frequency, lcRealTime, 25},
    {1, "LabelVa", &D::FormatVoltage, Q::Voltage, lcRealTime, 0},
    {2, "LabelVb", &D::FormatVoltage, Q::Voltage, lcRealTime, 1},
    {3, "LabelVc", &D::FormatVoltage, Q::Voltage, lcRealTime, 2},
    {4, "LabelVab", &D::FormatVoltage, Q::Voltage, lcRealTime, 3},
    {5, "LabelVbc", &D::FormatVoltage, Q::Voltage, lcRealTime, 4},
    {6, "LabelVca", &D::FormatVoltage, Q::Voltage, lcRealTime, 5},
    {7, "LabelIa", &D::FormatCurrent, Q::Current, lcRealTime, 6},
    {8, "LabelIb", &D::FormatCurrent, Q::Current, lcRealTime, 7},
    {9, "LabelIc", &D::FormatCurrent, Q::Current, lcRealTime, 8},
    {10, "LabelIn", &D::FormatCurrent, Q::Current, lcRealTime, 26},
    {11, "LabelPa", &D::FormatActivePower, Q::ActivePower, lcRealTime, 9},
    {12, "LabelPb", &D::FormatActivePower, Q::ActivePower, lcRealTime, 10},
    {13, "LabelPc", &D::FormatActivePower, Q::ActivePower, lcRealTime, 11},
    {14, "LabelPsum", &D::FormatActivePower, Q::ActivePower, lcRealTime, 12},
    {15, "LabelQa", &D::FormatReactivePower, Q::ReactivePower, lcRealTime, 13},
    {16, "LabelQb", &D::FormatReactivePower, Q::ReactivePower, lcRealTime, 14},
    {17, "LabelQc", &D::FormatReactivePower, Q::ReactivePower, lcRealTime, 15},
    {18, "LabelQsum", &D::FormatReactivePower, Q::ReactivePower, lcRealTime, 16},
    {19, "LabelSsum", &D::FormatApparentPower, Q::ApparentPower, lcRealTime, 20},
    {20, "LabelPFa", &D::FormatPowerFactor, Q::PowerFactor, lcRealTime, 21},
    {21, "LabelPFb", &D::FormatPowerFactor, Q::PowerFactor, lcRealTime, 22},
    {22, "LabelPFc", &D::FormatPowerFactor, Q::PowerFactor, lcRealTime, 23},
    {23, "LabelPFavg", &D::FormatPowerFactor, Q::PowerFactor, lcRealTime, 24},
    {24, "LabelU_unbl", &D::FormatPercent, Q::Percent, lcRealTime, 27},
    {25, "LabelI_unbl", &D::FormatPercent, Q::Percent, lcRealTime, 28},
    {27, "LabelSa", &D::FormatApparentPower, Q::ApparentPower, lcRealTime, 17},
    {28, "LabelSb", &D::FormatApparentPower, Q::ApparentPower, lcRealTime, 18},
    {29, "LabelSc", &D::FormatApparentPower, Q::ApparentPower, lcRealTime, 19},
    {31, "LabelDmd_Ssum", &D::FormatApparentPower, Q::ApparentPower, lcDemand, 2},
    {32, "LabelDmd_Psum", &D::FormatActivePower, Q::ActivePower, lcDemand, 0},
    {33, "LabelDmd_Qsum", &D::FormatReactivePower, Q::ReactivePower, lcDemand, 1},
    {34, "LabelDmd_Ia", &D::FormatCurrent, Q::Current, lcDemand, 3},
    {35, "LabelDmd_Ib", &D::FormatCurrent, Q::Current, lcDemand, 4},
    {36, "LabelDmd_Ic", &D::FormatCurrent, Q::Current, lcDemand, 5},
};

class DornixTNSecondaryRatioTest : public DornixTNFrameFixture {
protected:
    static QList<uint16_t> Identity(const char* serial) { return TextWords(QByteArray("FE 1") + serial + "2.01EFGHIJ", 9); }
    // The general block of the map below "3.01" (0100 x20): PT1 x10 in two words, PT2 x10, CT1, CT2.
    QList<uint16_t> General(quint32 ptPrimary, uint16_t ptSecondary, uint16_t ctPrimary, uint16_t ctSecondary) const
    {
        QList<uint16_t> w(20, 0);
        w[0] = 1234;
        w[1] = form->DeviceAddress;
        w[2] = 9600;
        w[5] = uint16_t(ptPrimary >> 16);
        w[6] = uint16_t(ptPrimary & 0xFFFF);
        w[7] = ptSecondary;
        w[8] = ctPrimary;
        w[9] = ctSecondary;
        return w;
    }

    // The hardware block (a 5 A current input), which the reads that learn the meter read before
    // its general block.
    static QList<uint16_t> Hardware() { return {0, 0, 0, 0, 0, 5}; }

    PinnedLocale locale;
};

// A general block whose PT or CT secondary is 0 leaves that ratio not known: every reading of the
// real-time block, shown on its page and logged in a sample, is empty where it needs that ratio,
// never by 1 or by the ratio in force before (also after a user's moment that followed a meter
// whose ratios were real), and otherwise the text of the ratios the meter reported.
TEST_F(DornixTNSecondaryRatioTest, EachReadingWaitsOnlyForTheRatioItsSecondaryLeftNotKnown)
{
    const uint16_t ptSecondaries[] = {1000, 1100, 1200, 4000};  // tenths of a volt
    const quint32 ptPrimaries[] = {1000, 4000, 110000, 660000, 3450000};
    const uint16_t ctSecondaries[] = {1, 5};
    const uint16_t ctPrimaries[] = {5, 50, 150, 1000, 5000};
    for (const unsigned seed : PropertySeeds(93, 3)) {
        std::mt19937 random(seed);
        const auto pick = [&random](const auto& list) {
            return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
        };
        QList<uint16_t> realTime(37, 0);
        for (uint16_t& word : realTime)
            word = uint16_t(random() % 0x10000);
        for (const SecondaryRatioRow& row : SecondaryRatioRows(true)) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + row.name);
            Make(2, "2.01");
            if (row.before != RatiosBefore::None) {
                form->F03Response(0xF000, Identity(row.before == RatiosBefore::SameMeter ? "WXYZ" : "ABCD"));
                form->F03Response(0xF080, Hardware());
                form->F03Response(0x0100, General(pick(ptPrimaries), pick(ptSecondaries), pick(ctPrimaries),
                                                  pick(ctSecondaries)));
                ASSERT_TRUE(RatioKnown(form->Format().PTRatio) && RatioKnown(form->Format().CTRatio));
                if (row.before == RatiosBefore::MeterBeforeAMoment)
                    form->ForgetMeterReports();  // the user's moment: another meter may answer
            }
            form->F03Response(0xF000, Identity("WXYZ"));
            form->F03Response(0xF080, Hardware());
            const quint32 ptPrimary = pick(ptPrimaries);
            const uint16_t ptSecondary = row.ptZero ? 0 : pick(ptSecondaries);
            const uint16_t ctPrimary = pick(ctPrimaries);
            const uint16_t ctSecondary = row.ctZero ? 0 : pick(ctSecondaries);
            form->F03Response(0x0100, General(ptPrimary, ptSecondary, ctPrimary, ctSecondary));

            DornixTNFormat yardstick;
            yardstick.FirmwareVersion = QStringLiteral("2.01");
            yardstick.PTRatio = row.ptZero ? 1.0 + random() % 997 : (ptPrimary / 10.0) / (ptSecondary / 10.0);
            yardstick.CTRatio = row.ctZero ? 1.0 + random() % 997 : double(ctPrimary) / ctSecondary;

            Frame()->ShowPage(F::PageRealTime);
            form->DeviceLogItems = {};
            form->DeviceLogItems.RealTime = true;
            form->DeviceLogItems.Demand = true;
            form->LogSamplePending = true;
            form->LogReceived.fill(false);
            form->SampleBlockReceived.fill(false);
            form->LogValues[lcRealTime].fill(LogNoValue);
            form->LogValues[lcDemand].fill(LogNoValue);
            form->F03Response(0x0130, realTime);
            QCoreApplication::sendPostedEvents();
            form->LogSamplePending = false;

            for (const ReadingCell& cell : kReadings)
                ExpectShownAndLogged(cell.quantity, row, Text(cell.label), form->LogValues[cell.category][cell.column],
                                     (yardstick.*cell.text)(realTime[cell.word]), cell.label);
        }
    }
}

// The Digital I/O page shown while its block came before the general block: a voltage setpoint is
// blank, not a former text, and shows its value once the general block brought the ratios, beside a
// setpoint the user typed meanwhile, which stays; under a PT secondary of 0 it stays blank.
TEST_F(DornixTNSecondaryRatioTest, TheDigitalIOPageShowsASetpointOnceItsRatiosCame)
{
    for (const bool ptZero : {false, true}) {
        SCOPED_TRACE(ptZero ? "PT secondary 0" : "PT 4000.0/100.0");
        Make(2, "2.01");
        form->Settings.SetText("DO1AlarmSetpoint", "45.00");  // a former meter's
        form->F03Response(0xF000, Identity("WXYZ"));
        form->F03Response(0xF080, Hardware());
        auto* page = Open<QWidget>(F::PageIOSettings);
        ASSERT_NE(page, nullptr);
        auto* setpoint1 = page->findChild<QLineEdit*>(QStringLiteral("EditDO1AlarmSetpoint"));
        auto* setpoint2 = page->findChild<QLineEdit*>(QStringLiteral("EditDO2AlarmSetpoint"));
        ASSERT_TRUE(setpoint1 && setpoint2);
        QList<uint16_t> io(13, 0);
        io[7] = 1;     // DO1 on Volts AN
        io[9] = 2000;  // in steps of the PT ratio
        io[10] = 7;    // DO2 on a current
        io[12] = 5000;
        form->F03Response(0x03C0, io);
        EXPECT_EQ(setpoint1->text(), QString());
        setpoint2->setText(QStringLiteral("77.0"));
        form->F03Response(0x0100, General(40000, ptZero ? 0 : 1000, 100, 5));
        DornixTNFormat yardstick;
        yardstick.FirmwareVersion = QStringLiteral("2.01");
        yardstick.PTRatio = 40.0;
        yardstick.CTRatio = 20.0;
        EXPECT_EQ(setpoint1->text(), ptZero ? QString() : yardstick.HeldParameterText(1, 2000));
        EXPECT_EQ(setpoint2->text(), QStringLiteral("77.0")) << "what the user typed stays";
    }
}

// A general block whose PT or CT secondary is 0 is reported and known, and forms no such ratio: a
// digital I/O write whose alarm setpoint converts by it is refused at once, said with where that
// secondary is set, alone and in Send All (which writes that secondary of 0 itself and the other
// groups), and nothing is read again for it over 60 s of the manual clock; one whose setpoint
// needs only the other ratio, or no ratio, goes, converted by the meter's ratios.
TEST_F(DornixTNSecondaryRatioTest, ADigitalIOWriteConvertingByASecondaryOf0IsRefusedAtOnce)
{
    using Answer = UserPrompt::Answer;
    const struct {
        const char* what;
        int code;  // the coding below "3.01"
        const char* setpoint;
        bool pt;
        bool ct;
    } quantities[] = {
        {"frequency", 0, "50.02", false, false},
        {"current", 7, "100", false, true},
        {"voltage", 1, "240", true, false},
        {"power", 11, "10", true, true},
    };
    for (const bool ptZero : {true, false}) {
        DornixTNFormat yardstick;
        yardstick.FirmwareVersion = QStringLiteral("2.01");
        yardstick.PTRatio = ptZero ? 997 : 4000 / 100.0;  // any where not known: nothing that goes depends on it
        yardstick.CTRatio = ptZero ? 100 / 5.0 : 997;
        const QString told = NoRatioText({ptZero ? PtRatioReport(RatioState::ZeroSecondary)
                                                 : CtRatioReport(RatioState::ZeroSecondary)});
        const QList<uint16_t> identity = Identity("WXYZ");
        for (const auto& q : quantities) {
            const bool refused = ptZero ? q.pt : q.ct;
            for (const bool sendAll : {false, true}) {
                SCOPED_TRACE(std::string(ptZero ? "PT" : "CT") + " secondary 0, " + q.what
                             + (sendAll ? ", Send All" : ", Update"));
                const auto prepare = [&] {
                    Make(2, "2.01");
                    FillSettings();
                    form->F03Response(0xF000, identity);
                    form->F03Response(0xF080, Hardware());
                    form->F03Response(0x0100, General(40000, ptZero ? 0 : 1000, 100, ptZero ? 5 : 0));
                    ASSERT_FALSE(RatioKnown(ptZero ? form->Format().PTRatio : form->Format().CTRatio));
                    form->PageQueue.clear();
                };
                const auto meter = [&](AnsweringMeter& m) {
                    m.Hold(0xF000, identity);
                    m.Hold(0xF080, Hardware());
                    m.Hold(0x0100, General(40000, ptZero ? 0 : 1000, 100, ptZero ? 5 : 0));
                };
                prepare();
                const qsizetype alone = ReadsAfter(*form, meter, [] {}, 0x0100, 20);
                prepare();
                form->Settings.SetInteger(QStringLiteral("DO1AlarmItems"), q.code);
                form->Settings.SetText(QStringLiteral("DO1AlarmSetpoint"), QString::fromLatin1(q.setpoint));
                form->Settings.SetInteger(QStringLiteral("DO2AlarmItems"), 0);
                form->Settings.SetText(QStringLiteral("DO2AlarmSetpoint"), QStringLiteral("50.00"));
                if (refused)
                    prompt.answer(Answer::Ok, told);
                if (sendAll) {
                    // The network module's groups follow; its restart is declined.
                    const QString restart = QStringLiteral("Are you sure you want to restart ZRQ-Net module?");
                    prompt.answer(Answer::No, restart).answer(Answer::No, restart);
                }
                QStringList queued;
                const qsizetype reads = ReadsAfter(
                    *form, meter, [&] { sendAll ? form->SendAllSettings() : form->SendIOSettings(); }, 0x0100, 20,
                    &queued);
                EXPECT_EQ(prompt.pendingAnswers(), 0) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
                const QStringList ioWrites = queued.filter(QStringLiteral("01,10,03,C0"));
                if (refused) {
                    EXPECT_TRUE(prompt.captions().contains(QStringLiteral("Digital I/O Settings")));
                    EXPECT_TRUE(ioWrites.isEmpty());
                    EXPECT_EQ(queued.filter(QStringLiteral("01,10,01,00")).isEmpty(), !sendAll) << "the rest goes";
                    // Send All's own read-back of the general block may stand for one the window makes.
                    EXPECT_LE(reads, alone + (sendAll ? ReadsOf(queued, 0x0100, 20) : 0))
                        << "over 60 s nothing is read again for it";
                    continue;
                }
                ASSERT_EQ(ioWrites.size(), 1);
                // DO1's setpoint is word 9 of the write at 03C0.
                EXPECT_EQ(ioWrites[0].mid(20 + 9 * 6, 6),
                          WordToQueryBytes(ProgramWord(
                              quint16(yardstick.ParseParameter(q.code, QString::fromLatin1(q.setpoint))))));
            }
        }
    }
}

// Send All's digital I/O setpoints convert by the ratios its own general write sets, whatever the
// meter held: a PT or CT secondary of 0 written over a usable ratio refuses the setpoint that
// converts by it at once (said as the General settings', the general group sent, nothing read
// again over 60 s); a usable ratio written over a secondary of 0 converts it.
TEST_F(DornixTNSecondaryRatioTest, SendAllConvertsTheDigitalIOSetpointsByTheRatiosItsGeneralWriteSets)
{
    using Answer = UserPrompt::Answer;
    const struct {
        const char* what;
        bool pt;           // the PT ratio, else the CT ratio
        bool meterZero;    // the meter reports that secondary as 0; the write sets a usable one
        int code;          // the setpoint's coding below "3.01"
        const char* setpoint;
    } rows[] = {
        {"a PT secondary of 0 written over a usable ratio", true, false, 1, "240"},
        {"a usable PT ratio written over a secondary of 0", true, true, 1, "240"},
        {"a CT secondary of 0 written over a usable ratio", false, false, 7, "100"},
        {"a usable CT ratio written over a secondary of 0", false, true, 7, "100"},
    };
    const QList<uint16_t> identity = Identity("WXYZ");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QList<uint16_t> general;
        const auto meter = [&](AnsweringMeter& m) {
            m.Hold(0xF000, identity);
            m.Hold(0xF080, Hardware());
            m.Hold(0x0100, general);
        };
        const auto prepare = [&] {
            Make(2, "2.01");
            FillSettings();
            general = General(40000, row.pt && row.meterZero ? 0 : 1000, 100, !row.pt && row.meterZero ? 0 : 5);
            form->F03Response(0xF000, identity);
            form->F03Response(0xF080, Hardware());
            form->F03Response(0x0100, general);
            form->PageQueue.clear();
        };
        prepare();
        const qsizetype alone = ReadsAfter(*form, meter, [] {}, 0x0100, 20);
        prepare();
        // The general write sets PT 4000/100 and CT 100/5, but for the secondary of 0 of the row.
        form->Settings.SetText(QStringLiteral("PT1"), QStringLiteral("4000.0"));
        form->Settings.SetText(QStringLiteral("PT2"), row.pt && !row.meterZero ? QStringLiteral("0") : QStringLiteral("100.0"));
        form->Settings.SetText(QStringLiteral("CT1"), QStringLiteral("100"));
        form->Settings.SetText(QStringLiteral("CT2"), !row.pt && !row.meterZero ? QStringLiteral("0") : QStringLiteral("5"));
        form->Settings.SetInteger(QStringLiteral("DO1AlarmItems"), row.code);
        form->Settings.SetText(QStringLiteral("DO1AlarmSetpoint"), QString::fromLatin1(row.setpoint));
        form->Settings.SetInteger(QStringLiteral("DO2AlarmItems"), 0);
        form->Settings.SetText(QStringLiteral("DO2AlarmSetpoint"), QStringLiteral("50.00"));
        const qsizetype told = prompt.captions().size();
        if (!row.meterZero)
            prompt.answer(Answer::Ok, NoRatioText({row.pt ? PtRatioReport(RatioState::ZeroSecondary, true)
                                                           : CtRatioReport(RatioState::ZeroSecondary, true)}));
        const QString restart = QStringLiteral("Are you sure you want to restart ZRQ-Net module?");
        prompt.answer(Answer::No, restart).answer(Answer::No, restart);
        QStringList queued;
        const qsizetype reads = ReadsAfter(*form, meter, [&] { form->SendAllSettings(); }, 0x0100, 20, &queued);
        EXPECT_EQ(prompt.pendingAnswers(), 0) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(queued.filter(QStringLiteral("01,10,01,00")).isEmpty()) << "the general group goes";
        const QStringList ioWrites = queued.filter(QStringLiteral("01,10,03,C0"));
        if (!row.meterZero) {
            EXPECT_TRUE(prompt.captions().mid(told).contains(QStringLiteral("Digital I/O Settings")));
            EXPECT_TRUE(ioWrites.isEmpty());
            EXPECT_LE(reads, alone + ReadsOf(queued, 0x0100, 20)) << "over 60 s nothing is read again for it";
            continue;
        }
        EXPECT_FALSE(prompt.captions().mid(told).contains(QStringLiteral("Digital I/O Settings")));
        EXPECT_EQ(ioWrites.size(), 1);
        if (ioWrites.size() != 1)
            continue;
        DornixTNFormat written;
        written.FirmwareVersion = QStringLiteral("2.01");
        written.PTRatio = 4000 / 100.0;
        written.CTRatio = 100 / 5.0;
        EXPECT_EQ(ioWrites[0].mid(20 + 9 * 6, 6),
                  WordToQueryBytes(ProgramWord(quint16(written.ParseParameter(row.code, QString::fromLatin1(row.setpoint))))));
    }
}

}  // namespace
