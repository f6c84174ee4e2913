#include "DornixZPageFixture.h"

#include "logfiles/LogTypes.h"
#include "series/dornix_z/frmQZ_SystemStatus.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/MeterMoments.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

using F = TFormDornixZForm;
using Answer = UserPrompt::Answer;

// Two meters of one model with unlike ratios, CT secondaries and trending pointers.
struct Meter {
    const char* name;
    QByteArray identity;
    QList<uint16_t> general;
    uint16_t pointer;
    double pt;
    double ct;
};

const Meter kA{"A", "BDZ5 V1.00", ZGeneralBlock(1111, 0x1C, 0, 10000, 1000, 200), 335, 10, 40};  // CT 200/5
const Meter kB{"B", "BDZ2 V1.01", ZGeneralBlock(2222, 0x1C, 0, 4000, 1000, 3), 12, 4, 3};     // CT 3/1

constexpr quint16 kSetpointRegister = 0x14F2;  // alarm rule 1's setpoint, on the current of phase A
const QString kSetpoint = QStringLiteral("6");

// The real-time block: 100 V and 2 A secondary on phase A.
QList<uint16_t> RealTimeBlock()
{
    QList<uint16_t> w(66, 0);
    PutSingle(w, 2, 100.0f);
    PutSingle(w, 18, 2.0f);
    return w;
}

DornixZFormat FormatOf(double pt, double ct)
{
    DornixZFormat format;
    format.PTRatio = pt;
    format.CTRatio = ct;
    return format;
}

// What a window shows, logs and writes for meter m; a cell that waits is nullopt.
struct Cells {
    std::optional<QString> voltage;  // the PT-scaled reading shown
    std::optional<QString> current;  // the CT-scaled reading shown
    std::optional<int> alone;        // the setpoint word an Update of its page writes
    std::optional<int> sendAll;      // the same in Send All
    std::optional<uint16_t> pointer; // the trending reset's pointer
};

Cells CellsOf(const Meter& meter, double modelCt1, double ctSecondary)
{
    const DornixZFormat format = FormatOf(meter.pt, meter.ct);
    const QList<uint16_t> w = RealTimeBlock();
    return {format.FormatScaledFloatVoltage(w[2], w[3]), format.FormatScaledFloatCurrent(w[18], w[19]),
            format.ParseCurrent(kSetpoint), FormatOf(meter.pt, modelCt1 / ctSecondary).ParseCurrent(kSetpoint),
            meter.pointer};
}

// After every moment a Dornix-Z window shows, logs and writes by the meter it talks to: every
// cell is the new meter's, or waits and says what it waits for (the reading's label and logged
// field empty from the first sample on; a setpoint, alone or in Send All, and the trending reset
// read what they lack and say so); never the meter's before, never a default. Send All converts
// by the ratios it writes itself (the model's, with the new meter's CT secondary). Over a
// Disconnect and Connect the same meter's stay. A window made at B's address from the start is
// the yardstick.
class DornixZMeterMomentsTest : public ZPageFixture {
protected:
    void SetUp() override
    {
        ZPageFixture::SetUp();
        StartFresh();
    }
    void TearDown() override { form->hide(); }

    // A window shown at its address that knows nothing of its meter, logging its readings.
    void StartFresh()
    {
        ShowUnheardWindow();
        form->DeviceLogItems = {};
        form->DeviceLogItems.RealTime = true;
    }

    void Identity(const Meter& meter) { Reply(0x0400, ZIdentityBlock(meter.identity)); }
    void Report(const Meter& meter)
    {
        Reply(0x1000, meter.general);
        Reply(0x1078, {0, 0, 0, meter.pointer, 0, 0, 0});
    }
    // The settings model as a meter's read gives it, alarm rule 1 on the current of phase A.
    void FillModel()
    {
        for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
            ReplyWithMeterWords(*form, group);
        form->Settings.SetInt("AlarmRule1Items", 9);
        form->Settings.SetText("AlarmRule1TargetValue", kSetpoint);
    }

    // Every cell against what is expected of it; a waiting cell is told under its caption.
    void Check(const Cells& expected, const char* when)
    {
        SCOPED_TRACE(when);
        // The readings: shown and logged from the first sample after.
        Show(0);
        form->LogSamplePending = false;
        ASSERT_TRUE(form->StartLogSample());
        form->LogValues[lcRealTime].fill(LogNoValue);
        Reply(0x4000, RealTimeBlock());
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Text("LabelVa_float"), expected.voltage.value_or(QString()));
        EXPECT_EQ(Text("LabelIa_float"), expected.current.value_or(QString()));
        const QList<double>& logged = form->LogValues[lcRealTime];
        if (expected.voltage)
            EXPECT_DOUBLE_EQ(logged[0], LoggedValue(*expected.voltage));
        else
            EXPECT_TRUE(std::isnan(logged[0])) << logged[0];
        if (expected.current)
            EXPECT_DOUBLE_EQ(logged[8], LoggedValue(*expected.current));
        else
            EXPECT_TRUE(std::isnan(logged[8])) << logged[8];
        form->LogSamplePending = false;

        const QString told = F::NotReportedText(F::RatiosWaitedFor(), true);
        const auto write = [&](const std::optional<int>& word, const std::function<void()>& send) {
            form->PageQueue.clear();
            const qsizetype asked = prompt.records().size();
            if (!word)
                prompt.answer(Answer::Ok, told);
            send();
            EXPECT_EQ(prompt.pendingAnswers(), 0) << "a write that waits said nothing";
            EXPECT_EQ(ZSentWordAt(form->PageQueue, kSetpointRegister), word.value_or(-1));
            if (!word) {
                EXPECT_EQ(prompt.records().size(), asked + 1);
                EXPECT_TRUE(form->PageQueue.contains("01,03,04,00,00,0A") ||
                            form->PageQueue.contains("01,03,10,00,00,13"))
                    << "what the ratios wait for is read";
            }
            form->PageQueue.clear();
        };
        write(expected.alone, [this] { form->SendAlarmSettings(); });
        write(expected.sendAll, [this] { form->SendAllSettings(); });

        Show(41);
        const QString pointerTold = F::NotReportedText(TFrameQZ_SystemStatus::PointerWaitedFor(), true);
        if (expected.pointer)
            prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to reset the Trending Log flag?"));
        else
            prompt.answer(Answer::Ok, pointerTold);
        Frame()->CurrentPage->findChild<QPushButton*>("ButtonTimeRecStat")->click();
        EXPECT_EQ(prompt.pendingAnswers(), 0);
        const QStringList reset = std::exchange(form->PageQueue, {});
        if (expected.pointer)
            EXPECT_EQ(reset, QStringList{QStringLiteral("00,10,10,70,00,01,02") + WordToQueryBytes(ProgramWord(*expected.pointer))});
        else
            EXPECT_EQ(reset, QStringList{QStringLiteral("01,03,10,78,00,07")});
        Show(0);
    }
};

// The moments of the kit, and another identity the meter-information page's read reports.
TEST_F(DornixZMeterMomentsTest, EveryCellIsTheNewMetersOrWaitsSayingForWhat)
{
    const Cells a = CellsOf(kA, 200, 5);
    const Cells b = CellsOf(kB, 3, 1);
    // After B's identity, before its general block: Send All writes the model's CT1 (A's) with
    // B's CT secondary, the ratio B holds once it takes it.
    const Cells bIdentified{std::nullopt, std::nullopt, std::nullopt, CellsOf(kB, 200, 1).sendAll, std::nullopt};
    const Cells waiting{};
    const auto pageIdentity = [this] {
        // The meter-information page's rotation reads the identity: no identification probe.
        Show(42);
        form->RequestSource = rsGenerated;
        form->LastRequest = QStringLiteral("1C,03,04,00,00,0A");
        Identity(kB);
        Show(0);
    };
    QList<MeterMomentRow> rows = MeterMomentRows(
        [this](MeterMoment m) { ApplyMeterMoment(*form, *connection, m, [this] { Identity(kB); }); });
    rows.append({"another identity by the meter-information page's read", false, pageIdentity});

    for (const MeterMomentRow& row : rows) {
        SCOPED_TRACE(row.name);
        StartFresh();
        Identity(kA);
        Report(kA);
        FillModel();
        Report(kA);  // the model's general fields are A's
        Check(a, "meter A");
        row.apply();
        if (row.kept) {
            Check(a, "the same meter again");
            continue;
        }
        const bool identified = form->IdentityText.startsWith(QLatin1String("BDZ2"));
        // An identity that names another meter, by the probe or by a page's read, learns it first.
        if (identified)
            EXPECT_TRUE(form->IdentityReads().contains(F::GeneralSettingsRead)) << "the new meter's general block";
        Check(identified ? bIdentified : waiting, "after the moment");
        Identity(kB);
        Check(bIdentified, "B's identity");
        Report(kB);
        Check(b, "B reported");
    }
}

// The yardstick: a window made at B's address from the start passes the same cells.
TEST_F(DornixZMeterMomentsTest, AWindowMadeAtTheNewMetersAddressIsTheYardstick)
{
    FillModel();
    form->Settings.SetText("PT1", QStringLiteral("1000.0"));
    form->Settings.SetText("PT2", QStringLiteral("100.0"));
    form->Settings.SetText("CT1", QStringLiteral("200"));
    // What filling the model reported goes: the window knows nothing of its meter.
    form->ForgetMeterReports();
    Check(Cells{}, "nothing reported");
    Identity(kB);
    Check(Cells{std::nullopt, std::nullopt, std::nullopt, CellsOf(kB, 200, 1).sendAll, std::nullopt}, "B's identity");
    Report(kB);
    Check(CellsOf(kB, 3, 1), "B reported");
}

} // namespace

namespace {

// What the ratios scale waits for them: an alarm setpoint read before them is decoded by them once
// they come (never by none or by a default), and a trend retrieval reads them first and says so.
TEST_F(DornixZMeterMomentsTest, WhatTheRatiosScaleWaitsForThem)
{
    Identity(kA);
    QList<uint16_t> rules(80, 0);
    rules[0] = 9;     // alarm rule 1 on the current of phase A
    rules[2] = 150;   // its setpoint word
    Reply(0x14F0, rules);
    EXPECT_FALSE(form->RatiosReported());
    EXPECT_NE(form->Settings.Text("AlarmRule1TargetValue"), FormatOf(1, 1).HeldQuantityText(ZQuantity::Current, 150))
        << "decoded by unit ratios";

    Show(40);
    const QString caption = QStringLiteral("Retrieve Trending");
    prompt.answer(Answer::Ok, F::NotReportedText(F::RatiosWaitedFor(), true));
    Frame()->CurrentPage->findChild<QPushButton*>("ButtonReadTrend")->click();
    EXPECT_EQ(prompt.pendingAnswers(), 0);
    EXPECT_EQ(prompt.captions().last(), caption);
    EXPECT_EQ(std::exchange(form->PageQueue, {}), QStringList{"01,03,10,00,00,13"}) << "the general block is read first";

    Report(kA);
    EXPECT_EQ(form->Settings.Text("AlarmRule1TargetValue"), FormatOf(kA.pt, kA.ct).HeldQuantityText(ZQuantity::Current, 150));
    EXPECT_TRUE(form->BlocksAwaitingRatios.isEmpty());
    Frame()->CurrentPage->findChild<QPushButton*>("ButtonReadTrend")->click();
    EXPECT_EQ(std::exchange(form->PageQueue, {}), QStringList{"00,03,10,7B,00,01"});
}

} // namespace

namespace {

// A setpoint block that came before the ratios is decoded again when they come, but what the
// user imported or stored into the model since its first reply stays; the fields the user left
// take the block's values by the ratios.
TEST_F(DornixZMeterMomentsTest, DecodingABlockAgainKeepsWhatTheUserImportedMeanwhile)
{
    Identity(kA);
    QList<uint16_t> rules(80, 0);
    rules[0] = 9;     // alarm rule 1 on the current of phase A
    rules[2] = 150;   // its setpoint word
    rules[5] = 9;     // alarm rule 2 likewise
    rules[7] = 150;
    Reply(0x14F0, rules);
    ASSERT_FALSE(form->RatiosReported());
    ASSERT_FALSE(form->BlocksAwaitingRatios.isEmpty());
    // A settings file imported (or an Update Device stored) while the ratios are unknown.
    form->Settings.SetText("AlarmRule1TargetValue", QStringLiteral("12.5"));

    Report(kA);
    EXPECT_TRUE(form->BlocksAwaitingRatios.isEmpty());
    EXPECT_EQ(form->Settings.Text("AlarmRule1TargetValue"), QStringLiteral("12.5"));
    EXPECT_EQ(form->Settings.Text("AlarmRule2TargetValue"),
              FormatOf(kA.pt, kA.ct).HeldQuantityText(ZQuantity::Current, 150));
}

} // namespace
