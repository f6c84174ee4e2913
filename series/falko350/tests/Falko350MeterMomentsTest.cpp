#include "series/falko350/tests/Falko350UISupport.h"

#include "device/DataLogPage.h"
#include "series/falko350/tests/Falko350TestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/WindowYardstick.h"

#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

using Answer = UserPrompt::Answer;

const QString kStart = QStringLiteral("Are you sure you want to start reading it?");
const QString kClears = QStringLiteral("Notice: This operation will clear data log. Are you sure you want to continue?");
const QString kDataLogWrite = QStringLiteral("01,10,05,00,00,25,4A");
const QString kOptionRead = QStringLiteral("01,03,F2,00,00,0A");
const QString kStatusRead = QStringLiteral("01,03,07,00,00,10");

// Block 0500 of the items given, logging every 15 minutes.
QList<uint16_t> DataLogBlock(const QList<uint16_t>& items)
{
    QList<uint16_t> words = {0, 0, 15, 0x1803, 0x0506, 0x0708, 0x1901, 0x0203, 0x0405, 0x0610, uint16_t(items.size())};
    words += items;
    words.resize(Falko350Blocks::DataLogCount, Falko350Format::EmptyItemSlot);
    return words;
}

// Two Falko 380 meters of one model: unlike analog output kinds, data-log items and status.
struct Meter {
    const char* hardware;
    uint16_t aoKind;
    QList<uint16_t> dataLog;
    QList<uint16_t> status;
    int perWindow;
    qint64 newestFiftyStart;
};

const Meter kA{"1.00", 1, DataLogBlock({0x0200, 0x0201, 0x0300, 0x0301}), Status(120, 10, 120, 1), 10, 71};
const Meter kB{"1.01", 0, DataLogBlock({0x0204, 0x0205}), Status(300, 12, 300, 1), 12, 251};

// The analog output words: 20 (mA or V by the meter's output kind).
const QList<uint16_t> kRealTime = [] {
    QList<uint16_t> w;
    for (float value : {230.5f, 12.25f, 2.5f, 4.0f, 20.0f})
        w += SingleWords(value);
    return w;
}();

// What the window shows and does for a meter; nullopt: the cell waits and says what for.
struct Cells {
    std::optional<QString> analog;        // the analog output's reading
    enum { WaitsForOption, AsksAndWritesBlock, WritesNothing } import;  // "Import and Update" of A's file
    std::optional<const Meter*> read;     // data-log Read by the meter's status
};

// After every moment a Falko 380 window shows and writes by the meter it talks to: its analog
// output reading waits for the new meter's output kind, "Import and Update" of the old meter's
// file reads the new meter's data-log option first and says so, then asks before a data-log write
// that clears its log (its block unknown or unlike the file), and data-log Read reads its status
// first; then each is the new meter's. Over a Disconnect and Connect they stay the same meter's.
class Falko350MeterMomentsTest : public FalkoWindowTest {
protected:
    void StartFresh()
    {
        Make(1, "2.01", true);
        form->ForgetMeterReports();
    }
    void Identity(const Meter& meter) { form->F03Response(0xF000, FalkoIdentity("HF", '2', "2.01", meter.hardware)); }
    void Options(const Meter& meter)
    {
        QList<uint16_t> option(10, 0);
        option[0] = meter.aoKind;
        option[9] = 1;
        form->F03Response(0xF200, option);
    }
    void Logs(const Meter& meter)
    {
        form->F03Response(Falko350Blocks::DataLog, meter.dataLog);
        form->F03Response(0x0700, meter.status);
    }

    void Check(const Cells& expected, const QString& file, const char* when)
    {
        SCOPED_TRACE(when);
        Open<TFrameFK3_Page>("Real-Time Metering");
        form->F03Response(0x0200, kRealTime);
        EXPECT_EQ(Text("LabelAO2"), expected.analog.value_or(QString()));

        // Import and Update of A's file.
        ASSERT_TRUE(form->ImportSettings(file));
        form->PageQueue.clear();
        if (expected.import == Cells::WaitsForOption)
            prompt.answer(Answer::Ok, TFormDeviceLogic::NotReportedText(QStringLiteral("data-log option"), true));
        else if (expected.import == Cells::AsksAndWritesBlock)
            prompt.answer(Answer::Yes, kClears);
        form->SendAllSettings();
        EXPECT_EQ(prompt.pendingAnswers(), 0) << "the data log went without a word";
        bool written = false;
        for (const QString& request : form->WriteQueue())
            written = written || request.startsWith(kDataLogWrite);
        EXPECT_EQ(written, expected.import == Cells::AsksAndWritesBlock);
        if (expected.import == Cells::WaitsForOption)
            EXPECT_TRUE(form->WriteQueue().contains(kOptionRead)) << "the option is read";
        form->PageQueue.clear();

        // Data-log Read, the newest fifty.
        auto* page = Open<TFrameFK38_DataLog>("Data Log");
        ASSERT_TRUE(page);
        page->SetCommandsEnabled(true);
        prompt.answer(Answer::Yes, kStart);
        if (!expected.read)
            prompt.answer(Answer::Ok, TFormDeviceLogic::NotReportedText(DataLogInformationWhat(), true));
        page->ButtonRead->click();
        EXPECT_EQ(prompt.pendingAnswers(), 0);
        if (expected.read) {
            EXPECT_TRUE(form->DataLogReading);
            EXPECT_EQ(form->RecordsPerWindow, (*expected.read)->perWindow);
            EXPECT_EQ(form->StartRecordNumber, (*expected.read)->newestFiftyStart);
            page->ButtonStop->click();
        } else {
            EXPECT_FALSE(form->DataLogReading);
            EXPECT_EQ(form->PageQueue, QStringList{kStatusRead}) << "the status is read, nothing of the log";
        }
        form->PageQueue.clear();
    }
};

TEST_F(Falko350MeterMomentsTest, EveryCellIsTheNewMetersOrWaitsSayingForWhat)
{
    const auto analog = [](const Meter& meter) {
        return Falko350Format::FormatFloatAnalogValue(kRealTime[8], kRealTime[9], 1, meter.aoKind);
    };
    ASSERT_NE(analog(kA), analog(kB));
    const Cells a{analog(kA), Cells::WritesNothing, &kA};
    const Cells waiting{std::nullopt, Cells::WaitsForOption, std::nullopt};
    // The option reported, the data-log block and status not yet.
    const Cells bOption{analog(kB), Cells::AsksAndWritesBlock, std::nullopt};
    const Cells b{analog(kB), Cells::AsksAndWritesBlock, &kB};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("meterA.pmt"));

    QList<MeterMomentRow> rows = MeterMomentRows(
        [this](MeterMoment m) { ApplyMeterMoment(*form, *connection, m, [this] { Identity(kB); }); });
    rows.append({"another identity by the Device Information page's read", false, [this] {
                     Open<TFrameFK3_Page>("Device Information");
                     form->RequestSource = rsPageQueue;
                     Identity(kB);
                 }});
    for (const MeterMomentRow& row : rows) {
        SCOPED_TRACE(row.name);
        StartFresh();
        Identity(kA);
        Options(kA);
        form->F03Response(Falko350Blocks::General, General380Block());
        Logs(kA);
        form->ExportSettings(file, false);
        Check(a, file, "meter A");
        row.apply();
        if (row.kept) {
            Check(a, file, "the same meter again");
            continue;
        }
        Check(waiting, file, "after the moment");
        Identity(kB);
        Options(kB);
        Check(bOption, file, "B's option");
        Logs(kB);
        Check(b, file, "B reported");
    }

    // The yardstick: a window made at B's address from the start.
    SCOPED_TRACE("a window made at B's address");
    StartFresh();
    form->F03Response(Falko350Blocks::General, General380Block());
    Check(waiting, file, "nothing reported");
    Identity(kB);
    Options(kB);
    Check(bOption, file, "B's option");
    Logs(kB);
    Check(b, file, "B reported");
}

}  // namespace

namespace {

// The yardstick over every page of a Falko 380 window: after each moment the window shows what a
// window made at the address shows after the same replies (the DI kinds and counters too).
class Falko350WindowYardstick : public FalkoWindowTest, public ::testing::WithParamInterface<MeterMomentCase> {
protected:
    static Yardstick::Meter MeterOf(const char* hardware, uint16_t fill)
    {
        return {0xF000, FalkoIdentity("HF", '2', "2.11", hardware), fill, {}};
    }
};

TEST_P(Falko350WindowYardstick, EveryPageShowsWhatAWindowMadeAtTheAddressShows)
{
    Yardstick::CheckMomentBothWays(
        GetParam(), [this]() -> TFormPModbus& { return *connection; },
        [this] {
            Make(1, "", true);
            connection->AddDevice(form.get());
            return form.get();
        },
        MeterOf("1.00", 1), MeterOf("1.01", 0));
}

INSTANTIATE_TEST_SUITE_P(Moments, Falko350WindowYardstick, ::testing::ValuesIn(MeterMoments()),
                         [](const auto& info) { return std::to_string(int(info.param.moment)); });

}  // namespace

namespace {

// A Falko 380 window of one firmware left on a page whose reads follow the firmware (the
// real-time rotation, the option block's size, the general settings' blocks from 2.01 and 2.11),
// after each user's moment behind which a meter of another firmware answers: no read built for the
// firmware before goes, and the page's reads after the identity are those of the meter that
// answers now.
using Yardstick::AnotherFirmwareRow;

const AnotherFirmwareRow kAnotherFirmwareRows[] = {
    {"RealTime", 1, "2.11", "1.00", TFormFalko350Form::PageRealTime},
    {"RealTimeToNewer", 1, "1.00", "2.11", TFormFalko350Form::PageRealTime},
    {"DeviceInfo", 1, "2.11", "1.00", TFormFalko350Form::PageDeviceInfo},
    {"General", 1, "2.11", "1.00", TFormFalko350Form::PageGeneralSettings},
    {"GeneralFrom201", 1, "2.11", "2.01", TFormFalko350Form::PageGeneralSettings},
};

class Falko350AnotherFirmware : public FalkoWindowTest, public ::testing::WithParamInterface<AnotherFirmwareRow> {};

TEST_P(Falko350AnotherFirmware, NoReadOfTheFirmwareBeforeGoesToTheMeterThatAnswersNow)
{
    const AnotherFirmwareRow& row = GetParam();
    Yardstick::CheckNoStaleRead(
        [this]() -> TFormPModbus& { return *connection; },
        [this, &row](uint8_t address) {
            Make(row.model, "", true);
            connection->AddDevice(form.get());
            form->DeviceAddress = address;
            form->PollingStarted();
            return form.get();
        },
        {0xF000, FalkoIdentity("HF", '2', row.before), 1, {}}, {0xF000, FalkoIdentity("HF", '2', row.after), 2, {}},
        row.page);
}

// Send All of settings read from a Falko 380, after an address edit while stopped, keeps the
// layout and groups of that meter's firmware: the writes are those it queued before the edit.
TEST_F(Falko350AnotherFirmware, SendAllKeepsItsLayoutOverAnAddressEditWhileStopped)
{
    for (const char* firmware : {"2.11", "2.01", "1.00"}) {
        SCOPED_TRACE(firmware);
        Yardstick::CheckSendAllOverAnAddressEditWhileStopped(
            [this]() -> TFormPModbus& { return *connection; },
            [this] {
                Make(1, "", true);
                connection->AddDevice(form.get());
                return form.get();
            },
            {0xF000, FalkoIdentity("HF", '2', firmware), 1, {}});
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, Falko350AnotherFirmware, ::testing::ValuesIn(kAnotherFirmwareRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
