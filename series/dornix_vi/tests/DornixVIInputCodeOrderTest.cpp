#include "DornixVIPageFixture.h"

#include "device/ScaledReading.h"
#include "series/dornix_vi/frmQM_AlarmSettings.h"
#include "series/dornix_vi/frmQM_IOModules1Settings.h"
#include "logfiles/LogTypes.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/ExportedValue.h"
#include "tests/support/kit/RefusedRead.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/RegisterWords.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <random>
#include <string>

namespace {

using F = TFormDornixVIForm;
using Words = QList<uint16_t>;

// The CT ratio of a meter as it means it: CT1 over CT2, a current input of 333 mV, 100 mA or
// 200 mA having no secondary of its own (its CT2 counts as 1); a secondary of 0 forms none.
double MeantCtRatio(uint16_t ct1, uint16_t ct2, int inputCode)
{
    const bool fixed = inputCode == 333 || inputCode == 100 || inputCode == 200;
    const double secondary = fixed ? 1.0 : ct2;
    return secondary == 0 ? std::nan("") : ct1 / secondary;
}

struct Meter {
    quint32 ptPrimary;  // tenths of a volt
    uint16_t ptSecondary;
    uint16_t ct1, ct2;
    int inputCode;
};

class DornixVIInputCodeOrderTest : public DornixVIPageFixture {
protected:
    static Words Identity(const char* serial) { return TextWords(QByteArray("CGx1") + serial + "3.50EFGHIJ", 9); }
    static Words General(const Meter& m)
    {
        Words w(F::GeneralBlockCount, 0);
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
    // I A of 2.5 A on the input (secondary readings), shown on the real-time page and logged.
    std::pair<QString, double> CurrentShownAndLogged()
    {
        Words rt(72, 0);
        PutSingle(rt, 18, 2.5f);
        Open(F::PageRealTime);
        form->DeviceLogItems = {};
        form->DeviceLogItems.RealTime = true;
        if (!form->StartLogSample())
            return {QStringLiteral("<no sample>"), 0};
        form->LogQueue.clear();
        Reply(0x4000, rt);
        QCoreApplication::sendPostedEvents();
        const double logged = form->LogValues[lcRealTime].value(8, LogNoValue);
        form->LogSamplePending = false;
        return {Text(QStringLiteral("LabelIa_float")), logged};
    }

    // The alarm block with rule 1 on I A (code 9) at the target word given.
    static Words Alarms(uint16_t target)
    {
        Words w(88, 0);
        w[8] = 9;
        w[10] = target;
        return w;
    }
    // The target word of rule 1 the alarm write sends; none when it sent no write.
    std::optional<uint16_t> TargetWritten()
    {
        form->PageQueue.clear();
        form->SendAlarmSettings();
        return WordWritten(0x104E, 2);
    }
    // Word index of the write to start the page queue holds; none without one such write.
    std::optional<uint16_t> WordWritten(uint16_t start, int index) const
    {
        const QString head = QStringLiteral("01,10,%1,%2")
                                 .arg(start >> 8, 2, 16, QLatin1Char('0'))
                                 .arg(start & 0xFF, 2, 16, QLatin1Char('0'))
                                 .toUpper();
        const QStringList writes = form->PageQueue.filter(QRegularExpression(QLatin1Char('^') + head));
        if (writes.size() != 1 || WordsOf(writes.first()).size() <= index)
            return std::nullopt;
        return uint16_t(WordsOf(writes.first())[index]);
    }
    // Update Device of the page shown, left as it shows the model.
    void UpdateDevice(const char* button)
    {
        form->PageQueue.clear();
        prompt.answer(UserPrompt::Answer::Yes, TDevicePage::SendQuestion());
        if (auto* update = Frame()->CurrentPage->findChild<QPushButton*>(QLatin1String(button)))
            update->click();
    }
    QString EditText(const QString& name) const
    {
        const auto* edit = Frame()->CurrentPage ? Frame()->CurrentPage->findChild<QLineEdit*>(name) : nullptr;
        return edit ? edit->text() : QStringLiteral("<no %1>").arg(name);
    }
    void Type(const QString& name, const QString& text)
    {
        if (auto* edit = Frame()->CurrentPage ? Frame()->CurrentPage->findChild<QLineEdit*>(name) : nullptr)
            edit->setText(text);
    }
    static DornixVIFormat Yardstick(double ct)
    {
        DornixVIFormat yardstick;
        yardstick.FirmwareVersion = QStringLiteral("3.50");
        yardstick.PtRatio = 40.0;
        yardstick.CtRatio = ct;
        return yardstick;
    }

    PinnedLocale locale;
};

bool SameNumber(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Whatever order the current-input code (F1F0) and the general block come in, the general block
// again after the code included, the PT and CT ratios and a current shown and logged are those of
// the natural order and as the meter means them; the code's block refused as lacking (02) before or
// after the general block leaves the CT input its own CT2; never come or refused only as busy (06),
// the CT ratio is not known, so nothing it scales is shown or logged.
TEST_F(DornixVIInputCodeOrderTest, TheRatiosAreTheSameWhateverOrderTheBlocksCameIn)
{
    const int codes[] = {0, 5, 1, 100, 333, 200, 201, 1000, 0xFFFF};
    const uint16_t primaries[] = {5, 50, 100, 150, 1000, 5000};
    const uint16_t secondaries[] = {1, 5, 80, 100, 200};
    const quint32 ptPrimaries[] = {1000, 4000, 110000, 3450000};
    const uint16_t ptSecondaries[] = {1000, 1100, 4000};
    enum class Order { Natural, Reversed, GeneralAround, RefusedBefore, RefusedAfter, CodeNever, BusyOnly };
    const struct {
        Order order;
        const char* name;
    } orders[] = {
        {Order::Natural, "code, general"},
        {Order::Reversed, "general, code"},
        {Order::GeneralAround, "general, code, general"},
        {Order::RefusedBefore, "code refused (02), general"},
        {Order::RefusedAfter, "general, code refused (02)"},
        {Order::CodeNever, "general only"},
        {Order::BusyOnly, "general, code busy (06)"},
    };
    for (const unsigned seed : PropertySeeds(1031, 6)) {
        std::mt19937 random(seed);
        const auto pick = [&random](const auto& list) {
            return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
        };
        const Meter meter{pick(ptPrimaries), pick(ptSecondaries), pick(primaries), pick(secondaries), pick(codes)};
        std::optional<std::pair<QString, double>> natural;
        for (const auto& o : orders) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", code " + std::to_string(meter.inputCode) + ", CT "
                         + std::to_string(meter.ct1) + "/" + std::to_string(meter.ct2) + ", " + o.name);
            Make(2, "3.50");
            Reply(0xF000, Identity("WXYZ"));
            Reply(0x101D, {0, 0, 0});  // secondary readings
            const Words code = {uint16_t(meter.inputCode), 0};
            switch (o.order) {
            case Order::Natural:
                Reply(F::CurrentInputBlock, code);
                Reply(F::GeneralBlock, General(meter));
                break;
            case Order::Reversed:
                Reply(F::GeneralBlock, General(meter));
                Reply(F::CurrentInputBlock, code);
                break;
            case Order::GeneralAround:
                Reply(F::GeneralBlock, General(meter));
                Reply(F::CurrentInputBlock, code);
                Reply(F::GeneralBlock, General(meter));
                break;
            case Order::RefusedBefore:
                Refuse(F::CurrentInputBlock, 2, 2);
                Reply(F::GeneralBlock, General(meter));
                break;
            case Order::RefusedAfter:
                Reply(F::GeneralBlock, General(meter));
                Refuse(F::CurrentInputBlock, 2, 2);
                break;
            case Order::CodeNever:
                Reply(F::GeneralBlock, General(meter));
                break;
            case Order::BusyOnly:
                Reply(F::GeneralBlock, General(meter));
                Refuse(F::CurrentInputBlock, 2, 6);
                break;
            }
            const auto shownAndLogged = CurrentShownAndLogged();
            const DornixVIFormat& format = form->Format();
            // Refused as lacking: the default of a meter without the option (code 0). Never come, or
            // refused only as busy: which divisor counts is not known, nor the CT ratio.
            const bool refused = o.order == Order::RefusedBefore || o.order == Order::RefusedAfter;
            const bool unknown = o.order == Order::CodeNever || o.order == Order::BusyOnly;
            const double ct = unknown ? std::nan("") : MeantCtRatio(meter.ct1, meter.ct2, refused ? 0 : meter.inputCode);
            EXPECT_TRUE(SameNumber(format.CtRatio, ct)) << format.CtRatio;
            EXPECT_DOUBLE_EQ(format.PtRatio, (meter.ptPrimary / 10.0) / (meter.ptSecondary / 10.0));
            if (!unknown)
                EXPECT_EQ(form->Meter.CurrentInputCode, refused ? 0 : meter.inputCode);
            if (std::isnan(ct))
                EXPECT_TRUE(std::isnan(shownAndLogged.second));
            else
                EXPECT_NEAR(shownAndLogged.second, 2.5 * ct, 1e-6 * 2.5 * ct);
            if (o.order == Order::Natural)
                natural = shownAndLogged;
            else if (!refused && !unknown && natural)
                EXPECT_EQ(shownAndLogged.first, natural->first);
        }
    }
}

// A Dornix VI whose current-input read (200 mA, CT1 100, CT2 5) goes unanswered once: the general
// block is read before it, the code's read again after; the CT ratio is 100 once it came, an alarm
// target on a current read meanwhile shows by it and goes back as read, a current of 2.5 A on the
// input shows and logs 250 A.
TEST_F(DornixVIInputCodeOrderTest, AMeterWhoseInputCodeReadFailsOnceHasItsRatiosOnceItCame)
{
    const Meter meter{40000, 1000, 100, 5, 200};
    Make(2, "3.50");
    JoinConnection();
    form->DeviceAddress = 1;
    Reply(0xF000, Identity("WXYZ"));
    form->AfterResponse();
    ASSERT_EQ(form->IdentityReads().value(0).mid(6, 5), QStringLiteral("F1,F0"));
    QString request;
    bool codeAnswered = false;
    int failures = 0;
    for (int step = 0; step < 16 && !codeAnswered; ++step) {
        if (!form->TakeLogRequest(request) && !form->TakeLearningRetry(request))
            break;
        const QStringList bytes = request.split(u',');
        const uint16_t start = uint16_t((bytes[2] + bytes[3]).toUInt(nullptr, 16));
        const int count = bytes[5].toInt(nullptr, 16);
        if (start == F::CurrentInputBlock && failures++ == 0) {
            form->ResponseFailed(true);
        } else if (start == F::CurrentInputBlock) {
            EXPECT_TRUE(form->ReportedWords(F::GeneralBlock, F::GeneralBlockCount)) << "the general block came first";
            Reply(start, {200, 0});
            codeAnswered = true;
        } else if (start == F::GeneralBlock) {
            Reply(start, General(meter));
            // The Alarm Settings page's block, read while the code's read waits.
            Reply(0x1046, Alarms(2500));
        } else {
            Reply(start, Words(count, 0));
        }
        form->AfterResponse();
    }
    ASSERT_TRUE(codeAnswered);
    // An alarm on I A of 2500 thousandths: shown by the CT ratio of 100, written back as read.
    EXPECT_EQ(form->Settings.Text(QStringLiteral("AlarmRule1TargetValue")), Yardstick(100.0).FormatParameter(9, 2500));
    EXPECT_EQ(TargetWritten(), 2500);
    EXPECT_EQ(form->Format().CtRatio, 100.0);
    EXPECT_EQ(form->Format().PtRatio, 40.0);
    const auto [shown, logged] = CurrentShownAndLogged();
    DornixVIFormat yardstick;
    yardstick.FirmwareVersion = QStringLiteral("3.50");
    yardstick.PtRatio = 40.0;
    yardstick.CtRatio = 100.0;
    const Words ia = SingleWords(2.5f);
    EXPECT_EQ(shown, yardstick.FormatScaledFloatCurrent(ia[0], ia[1]));
    EXPECT_DOUBLE_EQ(logged, 250.0);
    connection->DeviceList.removeAll(form.get());
}

// An alarm on I A (2500 thousandths of the secondary) of a 200 mA meter (CT1 100, CT2 5): whatever
// order the code, general and alarm blocks came in, the target shows as the meter means it (by the
// CT ratio of 100) and the alarm write sends it back as the meter's word; the code's block refused
// as lacking makes the ratio CT1 / CT2 = 20 and the target by it, made again from the meter's word
// once the block came after all; until the code came or was refused the target shows nothing.
TEST_F(DornixVIInputCodeOrderTest, AnAlarmOnACurrentShowsAndGoesBackAsTheMeterMeansItWhateverOrderTheBlocksCameIn)
{
    const Meter meter{40000, 1000, 100, 5, 200};
    const uint16_t target = 2500;
    enum class Order { Natural, CodeLast, CodeRefused, CodeNotYet, RefusedThenCame };
    const struct {
        Order order;
        const char* name;
    } orders[] = {
        {Order::Natural, "code, general, alarms"},
        {Order::CodeLast, "general, alarms, code"},
        {Order::CodeRefused, "general, alarms, code refused (02)"},
        {Order::CodeNotYet, "general, alarms"},
        {Order::RefusedThenCame, "general, alarms, code refused (02), code"},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(o.name);
        Make(2, "3.50");
        Reply(0xF000, Identity("WXYZ"));
        Reply(0x101D, {0, 0, 0});
        if (o.order == Order::Natural)
            Reply(F::CurrentInputBlock, {200, 0});
        Reply(F::GeneralBlock, General(meter));
        Reply(0x1046, Alarms(target));
        if (o.order == Order::CodeLast)
            Reply(F::CurrentInputBlock, {200, 0});
        if (o.order == Order::CodeRefused || o.order == Order::RefusedThenCame)
            Refuse(F::CurrentInputBlock, 2, 2);
        if (o.order == Order::RefusedThenCame)
            Reply(F::CurrentInputBlock, {200, 0});
        const QString shown = form->Settings.Text(QStringLiteral("AlarmRule1TargetValue"));
        if (o.order == Order::CodeNotYet) {
            EXPECT_EQ(shown, QString()) << "the CT ratio is not known yet";
        } else {
            EXPECT_EQ(shown, Yardstick(o.order == Order::CodeRefused ? 20.0 : 100.0).FormatParameter(9, target));
            EXPECT_EQ(TargetWritten(), target);
        }
    }
}

}  // namespace

namespace {

// Frequency registers count hundredths of a hertz, or tenths with the frequency option 3.
DornixVIFormat FrequencyYardstick(int option)
{
    DornixVIFormat yardstick;
    yardstick.FirmwareVersion = QStringLiteral("3.50");
    yardstick.FrequencyOption = option;
    return yardstick;
}

// The alarm block with rule 1 on Frequency (code 0) at the target word given.
QList<uint16_t> FrequencyAlarms(uint16_t target)
{
    QList<uint16_t> w(88, 0);
    w[10] = target;
    return w;
}

// An alarm on Frequency at word 500 (50.0 Hz under frequency option 3, 5.00 Hz under 0), the Alarm
// Settings page shown throughout: whatever order the frequency option (0xF112) and the alarm block
// came in, the target shows on the page as the meter means it and Update Device of the untouched page
// writes the meter's word back; the option refused as lacking (02) reads it by the default of a
// meter without the option (0); until the option came or was refused the target shows nothing and
// still goes back as the meter's word.
TEST_F(DornixVIInputCodeOrderTest, AnAlarmOnAFrequencyShowsAndGoesBackAsTheMeterMeansItWhateverOrderTheOptionCameIn)
{
    const Meter meter{40000, 1000, 100, 5, 5};
    const uint16_t target = 500;
    enum class Order { Natural, OptionLast, OptionRefused, OptionNotYet };
    const struct {
        Order order;
        const char* name;
    } orders[] = {
        {Order::Natural, "option, alarms"},
        {Order::OptionLast, "alarms, option"},
        {Order::OptionRefused, "alarms, option refused (02)"},
        {Order::OptionNotYet, "alarms"},
    };
    for (const int option : {0, 3}) {
        for (const auto& o : orders) {
            SCOPED_TRACE("option " + std::to_string(option) + ", " + o.name);
            Make(2, "3.50");
            Reply(0xF000, Identity("WXYZ"));
            Reply(0x101D, {0, 0, 0});
            Reply(F::CurrentInputBlock, {5, 0});
            Reply(F::GeneralBlock, General(meter));
            ASSERT_TRUE(Open<TFrameQM_AlarmSettings>(F::PageAlarmSettings));
            if (o.order == Order::Natural)
                Reply(F::FrequencyOptionBlock, {uint16_t(option)});
            Reply(0x1046, FrequencyAlarms(target));
            if (o.order == Order::OptionLast)
                Reply(F::FrequencyOptionBlock, {uint16_t(option)});
            if (o.order == Order::OptionRefused)
                Refuse(F::FrequencyOptionBlock, 1, 2);
            const QString shown = form->Settings.Text(QStringLiteral("AlarmRule1TargetValue"));
            if (o.order == Order::OptionNotYet) {
                EXPECT_EQ(shown, QString()) << "the frequency option is not known yet";
            } else {
                const int meant = o.order == Order::OptionRefused ? 0 : option;
                EXPECT_EQ(shown, FrequencyYardstick(meant).FormatParameter(0, target));
                EXPECT_DOUBLE_EQ(QLocale::c().toDouble(shown), meant == 3 ? 50.0 : 5.0);
            }
            EXPECT_EQ(EditText(QStringLiteral("EditAlarmTarget1")), shown) << "the page shown follows the model";
            EXPECT_EQ(ExportedFromPage(*form, QStringLiteral("AlarmRule1TargetValue")), shown);
            UpdateDevice("ButtonSetAlarmSettings");
            EXPECT_EQ(WordWritten(0x104E, 2), target);
            EXPECT_EQ(TargetWritten(), target) << "as Send All writes the group";
        }
    }
}

// A meter with frequency option 3 whose learning read of the option goes unanswered once: the alarm
// block (rule 1 on Frequency at word 500) is read before the read comes again; once the option came,
// the target shows 50.0 Hz on the Alarm Settings page shown and goes back as word 500.
TEST_F(DornixVIInputCodeOrderTest, AnAlarmOnAFrequencyReadBeforeTheOptionsLearningReadCameAgainShowsByTheOption)
{
    const Meter meter{40000, 1000, 100, 5, 5};
    for (const int option : {0, 3}) {
        SCOPED_TRACE("option " + std::to_string(option));
        Make(2, "3.50");
        JoinConnection();
        form->DeviceAddress = 1;
        Reply(0xF000, Identity("WXYZ"));
        form->AfterResponse();
        ASSERT_TRUE(Open<TFrameQM_AlarmSettings>(F::PageAlarmSettings));
        QString request;
        bool optionAnswered = false;
        bool alarmsCame = false;
        int failures = 0;
        for (int step = 0; step < 16 && !optionAnswered; ++step) {
            if (!form->TakeLogRequest(request) && !form->TakeLearningRetry(request))
                break;
            const QStringList bytes = request.split(u',');
            const uint16_t start = uint16_t((bytes[2] + bytes[3]).toUInt(nullptr, 16));
            const int count = bytes[5].toInt(nullptr, 16);
            if (start == F::FrequencyOptionBlock && failures++ == 0) {
                form->ResponseFailed(true);
            } else if (start == F::FrequencyOptionBlock) {
                EXPECT_TRUE(alarmsCame) << "the alarm block came first";
                Reply(start, {uint16_t(option)});
                optionAnswered = true;
            } else if (start == F::CurrentInputBlock) {
                Reply(start, {5, 0});
            } else if (start == F::GeneralBlock) {
                Reply(start, General(meter));
                // The Alarm Settings page's block, read while the option's read waits.
                Reply(0x1046, FrequencyAlarms(500));
                alarmsCame = true;
            } else {
                Reply(start, Words(count, 0));
            }
            form->AfterResponse();
        }
        ASSERT_TRUE(optionAnswered);
        const QString meant = FrequencyYardstick(option).FormatParameter(0, 500);
        EXPECT_EQ(form->Settings.Text(QStringLiteral("AlarmRule1TargetValue")), meant);
        EXPECT_DOUBLE_EQ(QLocale::c().toDouble(meant), option == 3 ? 50.0 : 5.0);
        EXPECT_EQ(EditText(QStringLiteral("EditAlarmTarget1")), meant);
        UpdateDevice("ButtonSetAlarmSettings");
        EXPECT_EQ(WordWritten(0x104E, 2), 500);
        connection->DeviceList.removeAll(form.get());
    }
}

// A frequency typed for an alarm while the meter has not reported its frequency option is neither
// converted by a default nor written: the option is read and the user told what the write waits
// for; once it came, the typed value goes by it.
TEST_F(DornixVIInputCodeOrderTest, AFrequencyTypedWhileTheOptionIsNotKnownWaitsForIt)
{
    Make(2, "3.50");
    JoinConnection();
    form->DeviceAddress = 1;
    Reply(0xF000, Identity("WXYZ"));
    Reply(0x101D, {0, 0, 0});
    Reply(F::CurrentInputBlock, {5, 0});
    Reply(F::GeneralBlock, General(Meter{40000, 1000, 100, 5, 5}));
    Reply(0x1046, FrequencyAlarms(500));
    ASSERT_TRUE(Open<TFrameQM_AlarmSettings>(F::PageAlarmSettings));
    Type(QStringLiteral("EditAlarmTarget1"), QStringLiteral("49.5"));
    form->PageQueue.clear();
    prompt.answer(UserPrompt::Answer::Yes, TDevicePage::SendQuestion()).answer(UserPrompt::Answer::Ok);
    Frame()->CurrentPage->findChild<QPushButton*>(QStringLiteral("ButtonSetAlarmSettings"))->click();
    EXPECT_FALSE(WordWritten(0x104E, 2));
    EXPECT_TRUE(prompt.records().last().text.contains(QLatin1String("frequency option"))) << prompt.records().last().text.toStdString();
    EXPECT_TRUE(form->PageQueue.contains(QStringLiteral("01,03,F1,12,00,01")));
    Reply(F::FrequencyOptionBlock, {3});
    EXPECT_EQ(EditText(QStringLiteral("EditAlarmTarget1")), QStringLiteral("49.5")) << "the user's entry stays";
    UpdateDevice("ButtonSetAlarmSettings");
    EXPECT_EQ(WordWritten(0x104E, 2), 495);
    connection->DeviceList.removeAll(form.get());
}

// The setpoints on I A of a 200 mA meter (CT1 100, CT2 5) come before its current-input code: the
// Alarm Settings page (rule 1 at 2500) or the I/O Modules page (AO 1's first input point at 2500)
// shown shows them once the code came (by the CT ratio of 100) or was refused as lacking (by
// CT1 / CT2 = 20), an entry the user typed meanwhile kept; Export Device Settings from the page files
// the value shown, and Update Device of the untouched setpoint writes the meter's word back.
TEST_F(DornixVIInputCodeOrderTest, TheSettingsPageShownShowsTheSetpointsOnceTheInputCodeCameOrWasRefused)
{
    const Meter meter{40000, 1000, 100, 5, 200};
    const struct {
        const char* name;
        int page;
        const char* key;
        const char* edit;
        const char* typedEdit;
        const char* button;
        uint16_t start;  // the write that carries the setpoint, and its word
        int word;
    } pages[] = {
        {"Alarm Settings", F::PageAlarmSettings, "AlarmRule1TargetValue", "EditAlarmTarget1", "EditAlarmDelay2",
         "ButtonSetAlarmSettings", 0x104E, 2},
        {"I/O Modules", F::PageIOModules1Settings, "M21_AO1InputPoint1", "EditM21_AO1InputPoint1",
         "EditM11_DIPulseConst", "ButtonSetIOModules1Settings", 0x10D0, 1},
    };
    for (const auto& pg : pages) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(pg.name) + (refused ? ", code refused (02)" : ", code last"));
            Make(2, "3.50");
            Reply(0xF000, Identity("WXYZ"));
            Reply(0x101D, {0, 0, 0});
            Reply(F::FrequencyOptionBlock, {0});
            Reply(0x102E, Zeros(10));
            Reply(F::GeneralBlock, General(meter));
            ASSERT_TRUE(Open(pg.page));
            Reply(0x1046, Alarms(2500));
            Words modules = Zeros(40);
            modules[36] = 9;  // AO 1 of M21 on I A
            Reply(0x109E, modules);
            Words curves = Zeros(36);
            curves[0] = 1;
            curves[1] = 2500;
            Reply(0x10D0, curves);
            EXPECT_EQ(EditText(QLatin1String(pg.edit)), QString()) << "the CT ratio is not known yet";
            Type(QLatin1String(pg.typedEdit), QStringLiteral("70"));
            if (refused)
                Refuse(F::CurrentInputBlock, 2, 2);
            else
                Reply(F::CurrentInputBlock, {200, 0});
            const QString meant = Yardstick(refused ? 20.0 : 100.0).FormatParameter(9, 2500);
            EXPECT_EQ(form->Settings.Text(QLatin1String(pg.key)), meant);
            EXPECT_EQ(EditText(QLatin1String(pg.edit)), meant);
            EXPECT_EQ(EditText(QLatin1String(pg.typedEdit)), QStringLiteral("70")) << "the user's entry stays";
            EXPECT_EQ(ExportedFromPage(*form, QLatin1String(pg.key)), meant);
            UpdateDevice(pg.button);
            EXPECT_EQ(WordWritten(pg.start, pg.word), 2500);
        }
    }
}

// An I/O module block (AO 1 of M21 on I A, 4 ~ 20 mA) the meter reported and then refused as lacking
// (02) keeps its words: the analog output's points stay under the meter's own parameter and type,
// and the I/O module writer, as Send All runs it, writes the meter's points back.
TEST_F(DornixVIInputCodeOrderTest, AnIOModuleBlockRefusedAfterItWasReportedKeepsWhatItsPointsAreReadBy)
{
    Make(2, "3.50");
    Reply(0xF000, Identity("WXYZ"));
    Reply(0x101D, {0, 0, 0});
    Reply(F::FrequencyOptionBlock, {0});
    Reply(F::CurrentInputBlock, {5, 0});
    Reply(F::GeneralBlock, General(Meter{40000, 1000, 100, 5, 5}));
    Words modules = Zeros(40);
    modules[11] = 1;  // M21's AO type
    modules[36] = 9;  // AO 1 on I A
    Reply(0x109E, modules);
    const Words points = {1000, 2000, 3000, 4000, 800, 1600, 2400, 3200};
    Words curves = Zeros(36);
    curves[0] = 1;
    std::copy(points.begin(), points.end(), curves.begin() + 1);
    Reply(0x10D0, curves);
    const QString first = form->Settings.Text(QStringLiteral("M21_AO1InputPoint1"));
    const QString output = form->Settings.Text(QStringLiteral("M21_AO1OutputPoint1"));
    ASSERT_EQ(first, Yardstick(20.0).FormatParameter(9, 1000));

    Refuse(0x109E, 40, 2);
    EXPECT_EQ(form->IOModuleWords().AOObject[0][0], 9);
    EXPECT_EQ(form->IOModuleWords().AOType[0], 1);
    EXPECT_EQ(form->Settings.Text(QStringLiteral("M21_AO1InputPoint1")), first);
    EXPECT_EQ(form->Settings.Text(QStringLiteral("M21_AO1OutputPoint1")), output);
    form->PageQueue.clear();
    ASSERT_TRUE(form->SendIOModule1Settings());
    for (int i = 0; i < points.size(); ++i)
        EXPECT_EQ(WordWritten(0x10D0, 1 + i), points[i]) << "point word " << i;
}

}  // namespace
