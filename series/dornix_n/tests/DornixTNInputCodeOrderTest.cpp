#include "DornixTNFrameFixture.h"

#include "foundation/glbMain.h"
#include "series/dornix_n/frmQN_GeneralSettingsPage.h"
#include "series/dornix_n/frmQN_OutputSettingsPage.h"
#include "logfiles/LogTypes.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/ExportedValue.h"
#include "tests/support/kit/RefusedRead.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RegisterWords.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <utility>

namespace {

using F = TFormDornixTNForm;
using Words = QList<uint16_t>;

// The CT ratios of a meter as it means them: CT1 over CT2 (neutral: CT41 over CT42), a CT input of
// 100 or 333 mV or of 200 or 668 mA having no secondary of its own (its divisors count as 1); a
// secondary of 0 forms none.
double MeantRatio(uint16_t primary, uint16_t secondary, int inputCode)
{
    const bool milli = inputCode == 100 || inputCode == 333 || inputCode == 200 || inputCode == 668;
    const double divisor = milli ? 1.0 : secondary;
    return divisor == 0 || primary == 0 ? std::nan("") : primary / divisor;
}

struct Meter {
    quint32 ptPrimary;  // tenths of a volt
    uint16_t ptSecondary;
    uint16_t ct1, ct2, ct41, ct42;
    int inputCode;
};

class DornixTNInputCodeOrderTest : public DornixTNFrameFixture {
protected:
    static Words Identity(const char* serial, const char* firmware)
    {
        return TextWords(QByteArray("FE 1") + serial + firmware + "EFGHIJ", 9);
    }
    bool New() const { return form->FirmwareFrom("3.01"); }
    uint16_t HardwareStart() const { return New() ? 0xF0C0 : 0xF080; }
    uint16_t GeneralStart() const { return New() ? 0x1000 : 0x0100; }
    Words Hardware(const Meter& m) const { return {0x1111, 0x2222, 0, 0, 0, uint16_t(m.inputCode)}; }
    Words General(const Meter& m) const
    {
        if (New()) {
            Words w(45, 0);
            w[0] = 1234;
            w[1] = w[0x27] = 1;
            w[6] = uint16_t(m.ptPrimary >> 16);
            w[7] = uint16_t(m.ptPrimary & 0xFFFF);
            w[8] = m.ptSecondary;
            w[9] = m.ct1;
            w[10] = m.ct2;
            w[11] = m.ct41;
            w[12] = m.ct42;
            return w;
        }
        Words w(20, 0);
        w[0] = 1234;
        w[1] = 1;
        w[5] = uint16_t(m.ptPrimary >> 16);
        w[6] = uint16_t(m.ptPrimary & 0xFFFF);
        w[7] = m.ptSecondary;
        w[8] = m.ct1;
        w[9] = m.ct2;
        return w;
    }
    // A read of the block refused by the meter with the exception given, as the connection hands it.
    void Refuse(uint16_t start, int count, int exception)
    {
        RefuseRead(*form, start, count, exception);
        form->AfterResponse();
    }

    // The real-time block of the firmware with I A of 2.5 (a single from "3.01", thousandths
    // below), shown on its page and logged in a sample: the text shown and the value logged.
    std::pair<QString, double> CurrentShownAndLogged()
    {
        Frame()->ShowPage(F::PageRealTime);
        form->DeviceLogItems = {};
        form->DeviceLogItems.RealTime = true;
        form->LogSamplePending = true;
        form->LogReceived.fill(false);
        form->SampleBlockReceived.fill(false);
        form->LogValues[lcRealTime].fill(LogNoValue);
        if (New()) {
            Words block(98, 0);
            block[18] = 0x4020;  // 2.5 as a single
            block[19] = 0x0000;
            form->F03Response(0x2180, block);
        } else {
            Words block(37, 0);
            block[7] = 2500;
            form->F03Response(0x0130, block);
        }
        QCoreApplication::sendPostedEvents();
        form->LogSamplePending = false;
        const int slot = New() ? 8 : 6;
        auto* label = Frame()->Control<QLabel>(QStringLiteral("LabelIa"));
        return {label ? label->text() : QStringLiteral("<none>"), form->LogValues[lcRealTime][slot]};
    }

    // The I/O block with DO1 an alarm on I A (code 7 below "3.01", 10 from it) at the setpoint given.
    uint16_t IOStart() const { return New() ? 0x1900 : 0x03C0; }
    Words IO(uint16_t setpoint) const
    {
        Words io(New() ? 17 : 14, 0);
        const int items = New() ? 0x0A : 0x07;
        io[items] = New() ? 10 : 7;
        io[items + 2] = setpoint;
        return io;
    }
    // The DO1 setpoint word the I/O write sends; none when it sent no write.
    std::optional<int> SetpointWritten()
    {
        form->PageQueue.clear();
        form->SendIOSettings();
        const QStringList writes =
            form->PageQueue.filter(New() ? QStringLiteral("01,10,19,09") : QStringLiteral("01,10,03,C0"));
        if (writes.size() != 1)
            return std::nullopt;
        return WordsOf(writes.first()).value(New() ? 3 : 9);
    }
    // The conversions of a meter with PT ratio 40 and the CT ratios given.
    static DornixTNFormat Yardstick(const char* firmware, double ct)
    {
        DornixTNFormat yardstick;
        yardstick.FirmwareVersion = QString::fromLatin1(firmware);
        yardstick.PTRatio = 40.0;
        yardstick.CTRatio = yardstick.NeutralCTRatio = ct;
        return yardstick;
    }

    PinnedLocale locale;
};

// The ratios and what they scale, as the window holds them after a feed.
struct Derived {
    double pt, ct, neutral;
    QString shown;
    double logged;
};

bool SameNumber(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Whatever order the hardware block (the current-input code) and the general block (the PT and CT
// words) come in, the general block again after the code included, the PT, CT and neutral CT ratios
// and a current shown and logged are those of the natural order, and as the meter means them; a
// hardware block refused as lacking (02) before or after the general block leaves the CT inputs of
// a secondary of their own; one never come or refused only as busy (06) leaves the CT ratios not
// known, so nothing they scale is shown or logged.
TEST_F(DornixTNInputCodeOrderTest, TheRatiosAreTheSameWhateverOrderTheBlocksCameIn)
{
    const int codes[] = {0, 5, 1, 100, 333, 200, 668, 669, 1000, 0xFFFF};
    const uint16_t primaries[] = {5, 50, 100, 150, 1000, 5000};
    const uint16_t secondaries[] = {1, 5, 200};
    const quint32 ptPrimaries[] = {1000, 4000, 110000, 3450000};
    const uint16_t ptSecondaries[] = {1000, 1100, 4000};
    enum class Order { Natural, Reversed, GeneralAround, RefusedBefore, RefusedAfter, HardwareNever, BusyOnly };
    const struct {
        Order order;
        const char* name;
    } orders[] = {
        {Order::Natural, "hardware, general"},
        {Order::Reversed, "general, hardware"},
        {Order::GeneralAround, "general, hardware, general"},
        {Order::RefusedBefore, "hardware refused (02), general"},
        {Order::RefusedAfter, "general, hardware refused (02)"},
        {Order::HardwareNever, "general only"},
        {Order::BusyOnly, "general, hardware busy (06)"},
    };
    for (const char* firmware : {"2.01", "3.01"}) {
        for (const unsigned seed : PropertySeeds(103, 4)) {
            std::mt19937 random(seed);
            const auto pick = [&random](const auto& list) {
                return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
            };
            const Meter meter{pick(ptPrimaries), pick(ptSecondaries), pick(primaries), pick(secondaries),
                              pick(primaries), pick(secondaries), pick(codes)};
            std::optional<Derived> natural;
            for (const auto& o : orders) {
                SCOPED_TRACE(std::string(firmware) + ", seed " + std::to_string(seed) + ", code "
                             + std::to_string(meter.inputCode) + ", CT " + std::to_string(meter.ct1) + "/"
                             + std::to_string(meter.ct2) + ", " + o.name);
                Make(2, firmware);
                form->F03Response(0xF000, Identity("WXYZ", firmware));
                switch (o.order) {
                case Order::Natural:
                    form->F03Response(HardwareStart(), Hardware(meter));
                    form->F03Response(GeneralStart(), General(meter));
                    break;
                case Order::Reversed:
                    form->F03Response(GeneralStart(), General(meter));
                    form->F03Response(HardwareStart(), Hardware(meter));
                    break;
                case Order::GeneralAround:
                    form->F03Response(GeneralStart(), General(meter));
                    form->F03Response(HardwareStart(), Hardware(meter));
                    form->F03Response(GeneralStart(), General(meter));
                    break;
                case Order::RefusedBefore:
                    Refuse(HardwareStart(), 6, 2);
                    form->F03Response(GeneralStart(), General(meter));
                    break;
                case Order::RefusedAfter:
                    form->F03Response(GeneralStart(), General(meter));
                    Refuse(HardwareStart(), 6, 2);
                    break;
                case Order::HardwareNever:
                    form->F03Response(GeneralStart(), General(meter));
                    break;
                case Order::BusyOnly:
                    form->F03Response(GeneralStart(), General(meter));
                    Refuse(HardwareStart(), 6, 6);
                    break;
                }
                const auto [shown, logged] = CurrentShownAndLogged();
                const DornixTNFormat format = form->Format();
                const Derived got{format.PTRatio, format.CTRatio, format.NeutralCTRatio, shown, logged};
                // Refused as lacking: the default of a meter without the option (code 0). Never
                // come, or refused only as busy: which divisor counts is not known, nor the CT ratios.
                const bool refused = o.order == Order::RefusedBefore || o.order == Order::RefusedAfter;
                const bool unknown = o.order == Order::HardwareNever || o.order == Order::BusyOnly;
                const int code = refused ? 0 : meter.inputCode;
                const double none = std::nan("");
                EXPECT_TRUE(SameNumber(got.ct, unknown ? none : MeantRatio(meter.ct1, meter.ct2, code))) << got.ct;
                if (New())
                    EXPECT_TRUE(SameNumber(got.neutral, unknown ? none : MeantRatio(meter.ct41, meter.ct42, code)))
                        << got.neutral;
                EXPECT_DOUBLE_EQ(got.pt, (meter.ptPrimary / 10.0) / (meter.ptSecondary / 10.0));
                const double ct = unknown ? none : MeantRatio(meter.ct1, meter.ct2, code);
                // From "3.01" the meter reports its currents as primary values.
                if (New())
                    EXPECT_EQ(got.logged, 2.5);
                else if (std::isnan(ct))
                    EXPECT_TRUE(std::isnan(got.logged));
                else
                    EXPECT_NEAR(got.logged, 2.5 * ct, 1e-6 * 2.5 * ct);
                if (o.order == Order::Natural) {
                    natural = got;
                } else if (!refused && !unknown && natural) {
                    EXPECT_TRUE(SameNumber(got.pt, natural->pt) && SameNumber(got.ct, natural->ct)
                                && SameNumber(got.neutral, natural->neutral));
                    EXPECT_EQ(got.shown, natural->shown);
                    EXPECT_TRUE(SameNumber(got.logged, natural->logged));
                }
            }
        }
    }
}

// A milli-input meter (200 mA, CT1 100, the CT2 register 200) whose hardware read goes unanswered
// once: the general block is read first, the hardware read again after it; the CT ratio (and from
// "3.01" the neutral CT ratio) is 100 once it came, a DO alarm on a current read meanwhile shows
// by it and goes back as read, and below "3.01" a current of 2.5 A on the input shows and logs 250 A.
TEST_F(DornixTNInputCodeOrderTest, AMilliInputMeterWhoseHardwareReadFailsOnceHasItsRatiosOnceItCame)
{
    const Meter meter{40000, 1000, 100, 200, 100, 200, 200};
    for (const char* firmware : {"2.01", "3.01"}) {
        SCOPED_TRACE(firmware);
        Make(2, firmware);
        connection->DeviceList.append(form.get());
        form->DeviceAddress = 1;
        form->F03Response(0xF000, Identity("WXYZ", firmware));
        form->AfterResponse();
        const QString hardwareRead = form->IdentityReads().value(0);
        ASSERT_EQ(hardwareRead.mid(6, 5), New() ? QStringLiteral("F0,C0") : QStringLiteral("F0,80"));
        // The learning reads as the connection takes them: the hardware read unanswered once.
        QString request;
        bool hardwareAnswered = false;
        int failures = 0;
        for (int step = 0; step < 12 && !hardwareAnswered; ++step) {
            if (!form->TakeLogRequest(request) && !form->TakeLearningRetry(request))
                break;
            const QStringList bytes = request.split(u',');
            const uint16_t start = uint16_t((bytes[2] + bytes[3]).toUInt(nullptr, 16));
            const int count = bytes[5].toInt(nullptr, 16);
            if (start == HardwareStart() && failures == 0) {
                ++failures;
                form->ResponseFailed(true);
            } else if (start == HardwareStart()) {
                EXPECT_TRUE(form->ReportedWords(GeneralStart(), New() ? 45 : 20)) << "the general block came first";
                form->F03Response(start, Hardware(meter));
                hardwareAnswered = true;
            } else if (start == GeneralStart()) {
                form->F03Response(start, General(meter));
                // The Digital I/O page's block, read while the hardware read waits (from "3.01"
                // the reads that learn the meter read it too).
                form->F03Response(IOStart(), IO(2500));
            } else if (start == IOStart()) {
                form->F03Response(start, IO(2500));
            } else {
                form->F03Response(start, Words(count, 0));
            }
            form->AfterResponse();
        }
        ASSERT_TRUE(hardwareAnswered);
        // A DO alarm on I A of 2500 thousandths: shown by the CT ratio of 100, written back as read.
        EXPECT_EQ(form->Settings.Text(QStringLiteral("DO1AlarmSetpoint")), Yardstick(firmware, 100.0).FormatCurrentSetpoint(2500));
        EXPECT_EQ(SetpointWritten(), 2500);
        EXPECT_EQ(form->Format().CTRatio, 100.0);
        if (New())
            EXPECT_EQ(form->Format().NeutralCTRatio, 100.0);
        EXPECT_EQ(form->Format().PTRatio, 40.0);
        const auto [shown, logged] = CurrentShownAndLogged();
        DornixTNFormat yardstick;
        yardstick.FirmwareVersion = QString::fromLatin1(firmware);
        yardstick.PTRatio = 40.0;
        yardstick.CTRatio = yardstick.NeutralCTRatio = 100.0;
        EXPECT_EQ(shown, New() ? yardstick.FormatFloatCurrent(0x4020, 0x0000) : yardstick.FormatCurrent(2500));
        EXPECT_DOUBLE_EQ(logged, New() ? 2.5 : 250.0) << "from \"3.01\" the meter reports primary currents";
        connection->DeviceList.removeAll(form.get());
    }
}

// A DO alarm on a current (2.5 A in thousandths of the secondary) of a milli-input meter (200 mA,
// CT1 100, the CT2 register 200): whatever order the hardware, general and I/O blocks came in, the
// hardware read failing once and answered last included, the setpoint shows as the meter means it
// (the register x the CT ratio of 100 / 1000) and the I/O write sends it back as the meter's word;
// the hardware block refused as lacking makes the ratio CT1 / CT2 and the setpoint by it, and made
// again from the meter's word once the block came after all (never left as made by that default:
// 250 A written back as 1.25 A); until the hardware block came or was refused the setpoint shows
// nothing.
TEST_F(DornixTNInputCodeOrderTest, ADOAlarmOnACurrentShowsAndGoesBackAsTheMeterMeansItWhateverOrderTheBlocksCameIn)
{
    const Meter meter{40000, 1000, 100, 200, 100, 200, 200};
    const uint16_t setpoint = 2500;
    enum class Order { Natural, CodeLast, CodeRefused, CodeNotYet, RefusedThenCame, RefusedFirstThenCame };
    const struct {
        Order order;
        const char* name;
    } orders[] = {
        {Order::Natural, "hardware, general, I/O"},
        {Order::CodeLast, "general, I/O, hardware"},
        {Order::CodeRefused, "general, I/O, hardware refused (02)"},
        {Order::CodeNotYet, "general, I/O"},
        {Order::RefusedThenCame, "general, I/O, hardware refused (02), hardware"},
        {Order::RefusedFirstThenCame, "hardware refused (02), general, I/O, hardware"},
    };
    for (const char* firmware : {"2.01", "3.01"}) {
        for (const auto& o : orders) {
            SCOPED_TRACE(std::string(firmware) + ", " + o.name);
            Make(2, firmware);
            connection->DeviceList.append(form.get());
            form->DeviceAddress = 1;
            form->F03Response(0xF000, Identity("WXYZ", firmware));
            form->AfterResponse();
            const uint16_t ioStart = IOStart();
            const Words io = IO(setpoint);
            // Below "3.01" the DI types and pulse constant, which the I/O write sends too.
            if (!New())
                form->F03Response(0x03D0, Words{0, 1});
            switch (o.order) {
            case Order::Natural:
                form->F03Response(HardwareStart(), Hardware(meter));
                form->F03Response(GeneralStart(), General(meter));
                form->F03Response(ioStart, io);
                break;
            case Order::CodeLast:
                form->F03Response(GeneralStart(), General(meter));
                form->F03Response(ioStart, io);
                form->F03Response(HardwareStart(), Hardware(meter));
                break;
            case Order::CodeRefused:
                form->F03Response(GeneralStart(), General(meter));
                form->F03Response(ioStart, io);
                Refuse(HardwareStart(), 6, 2);
                break;
            case Order::CodeNotYet:
                form->F03Response(GeneralStart(), General(meter));
                form->F03Response(ioStart, io);
                break;
            case Order::RefusedThenCame:
                form->F03Response(GeneralStart(), General(meter));
                form->F03Response(ioStart, io);
                Refuse(HardwareStart(), 6, 2);
                form->F03Response(HardwareStart(), Hardware(meter));
                break;
            case Order::RefusedFirstThenCame:
                Refuse(HardwareStart(), 6, 2);
                form->F03Response(GeneralStart(), General(meter));
                form->F03Response(ioStart, io);
                form->F03Response(HardwareStart(), Hardware(meter));
                break;
            }
            const QString shown = form->Settings.Text(QStringLiteral("DO1AlarmSetpoint"));
            if (o.order == Order::CodeNotYet) {
                EXPECT_EQ(shown, QString()) << "the CT ratio is not known yet";
            } else {
                EXPECT_EQ(shown, Yardstick(firmware, o.order == Order::CodeRefused ? 0.5 : 100.0).FormatCurrentSetpoint(setpoint));
                EXPECT_EQ(SetpointWritten(), setpoint);
            }
            connection->DeviceList.removeAll(form.get());
        }
    }
}

// Send All (and "Import and Update", which runs it) of a milli-input meter (200 mA, CT1 100, the CT2
// register 200) whose current-input code has not come: a DO limit typed on a current ("5" A on I A)
// converts by a CT ratio whose divisor the code decides, so the Digital I/O group waits for it: it is
// not sent, the user is told under its caption that the current input is being read and the
// hardware block's read goes in its place; every other group goes as in the natural order. Nothing
// is converted by the code-0 default (CT1 / CT2, word 10000). Once the code came the limit goes as
// the meter means it (word 50). Untouched, the limits go back as the meter's words and every group
// goes, code or none. The page's own Update and "Import and Update" of an exported file wait the same.
TEST_F(DornixTNInputCodeOrderTest, SendAllWaitsForTheCurrentInputATypedLimitConvertsByAndSendsTheOtherGroups)
{
    using Answer = UserPrompt::Answer;
    const Meter meter{40000, 1000, 100, 200, 100, 200, 200};
    const QString restart = QStringLiteral("Are you sure you want to restart ZRQ-Net module?");
    for (const char* firmware : {"2.01", "3.01"}) {
        SCOPED_TRACE(firmware);
        const auto New = [firmware] { return QLatin1String(firmware) == QLatin1String("3.01"); };
        // The window of a meter whose general and I/O blocks came (DO1 on I A at 2500), and the
        // hardware block as given; the DO1 limit as typed (none: untouched).
        const auto prepare = [&](bool codeCame, const char* typed) {
            Make(2, firmware);
            // Every writer converts the model (not FillSettings: it stands for a hardware block read).
            FillTNModel(form->Settings, QStringLiteral("1"));
            form->DeviceAddress = 1;
            form->F03Response(0xF000, Identity("WXYZ", firmware));
            if (!New())
                form->F03Response(0x03D0, Words{0, 1});
            form->F03Response(GeneralStart(), General(meter));
            form->F03Response(IOStart(), IO(2500));
            if (codeCame)
                form->F03Response(HardwareStart(), Hardware(meter));
            if (typed)
                form->Settings.SetText(QStringLiteral("DO1AlarmSetpoint"), QString::fromLatin1(typed));
            form->PageQueue.clear();
        };
        const auto sendAll = [&] {
            prompt.answer(Answer::No, restart).answer(Answer::No, restart);
            form->SendAllSettings();
            EXPECT_EQ(prompt.pendingAnswers(), 0) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
            return std::exchange(form->PageQueue, {});
        };
        const auto limitWord = [&](const QStringList& queued) -> std::optional<int> {
            const QStringList writes = queued.filter(New() ? QStringLiteral("01,10,19,09") : QStringLiteral("01,10,03,C0"));
            if (writes.size() != 1)
                return std::nullopt;
            return WordsOf(writes.first()).value(New() ? 3 : 9);
        };
        const QString hardwareRead = TFormDeviceLogic::ReadRequest(New() ? 0xF0C0 : 0xF080, 6);
        const QString told = TFormDeviceLogic::NotReportedText(QStringLiteral("current input"), true);

        // The natural order: the code came; the groups as they go, and the Digital I/O group alone.
        prepare(true, "5");
        const QStringList natural = sendAll();
        EXPECT_EQ(limitWord(natural), 50) << "5 A by the CT ratio of 100";
        form->SendIOSettings();
        const QStringList ioGroup = std::exchange(form->PageQueue, {});
        ASSERT_FALSE(ioGroup.isEmpty());
        QStringList others = natural;
        for (const QString& request : ioGroup)
            others.removeOne(request);

        // The code not come: the Digital I/O group waits, said; the others go as in the natural order.
        prepare(false, "5");
        const qsizetype before = prompt.records().size();
        prompt.answer(Answer::Ok, told);
        QStringList waiting = sendAll();
        ASSERT_EQ(prompt.records().size(), before + 3);
        EXPECT_EQ(prompt.records()[before].caption, QStringLiteral("Digital I/O Settings"));
        EXPECT_EQ(limitWord(waiting), std::nullopt) << "nothing converted by the code-0 default";
        EXPECT_EQ(waiting.count(hardwareRead), 1) << "the current input is read";
        waiting.removeAll(hardwareRead);
        EXPECT_EQ(waiting, others);

        // Once the code came, the limit goes as the meter means it.
        form->F03Response(HardwareStart(), Hardware(meter));
        EXPECT_EQ(limitWord(sendAll()), 50);

        // "Import and Update" of a file of that limit, exported where the code came: the same.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("limit.pmt"));
        prepare(true, "5");
        form->ExportSettings(file, false);
        prepare(false, nullptr);
        ASSERT_TRUE(form->ImportSettings(file));
        prompt.answer(Answer::Ok, told);
        QStringList imported = sendAll();
        EXPECT_EQ(limitWord(imported), std::nullopt);
        EXPECT_EQ(imported.removeAll(hardwareRead), 1);
        EXPECT_EQ(imported, others);
        form->F03Response(HardwareStart(), Hardware(meter));
        EXPECT_EQ(limitWord(sendAll()), 50);

        // The page's own Update waits the same.
        prepare(false, "5");
        prompt.answer(Answer::Ok, told);
        form->SendIOSettings();
        EXPECT_EQ(form->PageQueue, QStringList{hardwareRead});
        EXPECT_EQ(prompt.pendingAnswers(), 0);

        // Untouched: the meter's words go back and every group goes, whether the code came or not.
        prepare(true, nullptr);
        const QStringList untouchedKnown = sendAll();
        EXPECT_EQ(limitWord(untouchedKnown), 2500);
        prepare(false, nullptr);
        EXPECT_EQ(sendAll(), untouchedKnown);
    }
}

}  // namespace

namespace {

// The Digital I/O page shown while a DO alarm on a current of a milli-input meter (200 mA, CT1 100)
// comes before the hardware block that says how the CT ratio reads: once the hardware block came
// (the ratio 100) or was refused as lacking (02: CT1 / CT2 = 0.5), the page shows the setpoint as the
// model holds it, the user's entry in another field kept; Export Device Settings from the page files
// the value shown, and Update Device of the untouched setpoint writes the meter's word back.
TEST_F(DornixTNInputCodeOrderTest, TheDigitalIOPageShownShowsTheSetpointOnceTheHardwareBlockCameOrWasRefused)
{
    const Meter meter{40000, 1000, 100, 200, 100, 200, 200};
    for (const char* firmware : {"2.01", "3.01"}) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(firmware) + (refused ? ", hardware refused (02)" : ", hardware last"));
            Make(2, firmware);
            form->F03Response(0xF000, Identity("WXYZ", firmware));
            auto* page = Open<QNOutputSettingsPage>(F::PageIOSettings);
            ASSERT_TRUE(page);
            if (!New())
                form->F03Response(0x03D0, Words{0, 1});
            form->F03Response(GeneralStart(), General(meter));
            form->F03Response(IOStart(), IO(2500));
            auto* setpoint = page->Control<QLineEdit>(QStringLiteral("EditDO1AlarmSetpoint"));
            auto* pulses = page->Control<QLineEdit>(QStringLiteral("EditDOPulseConst"));
            ASSERT_TRUE(setpoint && pulses);
            EXPECT_EQ(setpoint->text(), QString()) << "the CT ratio is not known yet";
            pulses->setText(QStringLiteral("77"));
            if (refused)
                Refuse(HardwareStart(), 6, 2);
            else
                form->F03Response(HardwareStart(), Hardware(meter));
            const QString meant = Yardstick(firmware, refused ? 0.5 : 100.0).FormatCurrentSetpoint(2500);
            EXPECT_EQ(form->Settings.Text(QStringLiteral("DO1AlarmSetpoint")), meant);
            EXPECT_EQ(setpoint->text(), meant);
            EXPECT_EQ(pulses->text(), QStringLiteral("77")) << "the user's entry stays";
            EXPECT_EQ(ExportedFromPage(*form, QStringLiteral("DO1AlarmSetpoint")), meant);
            form->PageQueue.clear();
            prompt.answer(UserPrompt::Answer::Yes, TDevicePage::SendQuestion());
            page->ButtonSetOutputSettings->click();
            const QStringList writes =
                form->PageQueue.filter(New() ? QStringLiteral("01,10,19,09") : QStringLiteral("01,10,03,C0"));
            ASSERT_EQ(writes.size(), 1);
            EXPECT_EQ(WordsOf(writes.first()).value(New() ? 3 : 9), 2500);
        }
    }
}

// The General page shown when the hardware block comes after the general block: a current input of
// 333 mV shows CT2 in mV, read-only; a hardware block refused as lacking (02) leaves the CT input a
// secondary of its own, in A and editable.
TEST_F(DornixTNInputCodeOrderTest, TheGeneralPageShownShowsTheCTSecondaryByTheHardwareBlockThatCameAfterIt)
{
    for (const char* firmware : {"2.01", "3.01"}) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(firmware) + (refused ? ", hardware refused (02)" : ", 333 mV last"));
            const Meter meter{40000, 1000, 100, 5, 100, 5, 333};
            Make(2, firmware);
            form->F03Response(0xF000, Identity("WXYZ", firmware));
            auto* page = Open<QNGeneralSettingsPage>(F::PageGeneralSettings);
            ASSERT_TRUE(page);
            form->F03Response(GeneralStart(), General(meter));
            if (refused)
                Refuse(HardwareStart(), 6, 2);
            else
                form->F03Response(HardwareStart(), Hardware(meter));
            EXPECT_EQ(page->Controls.Unit(QStringLiteral("EditCT2"))->text(), refused ? "A" : "mV");
            EXPECT_EQ(page->Control<QLineEdit>(QStringLiteral("EditCT2"))->isReadOnly(), !refused);
        }
    }
}

}  // namespace
