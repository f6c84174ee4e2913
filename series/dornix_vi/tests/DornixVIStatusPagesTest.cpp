/*
 * Drives the device information and system status pages without a meter. A test builds the form
 * for a model and firmware, opens a page, hands it register blocks as replies and compares the
 * label texts and list rows that result. For commands it presets the answer to the confirmation,
 * clicks the button and compares the requests left in the page queue. Firmware versions are chosen
 * on both sides of the bounds where a label, a read or a register layout changes.
 */
#include "DornixVIPageFixture.h"

#include "foundation/glbMain.h"
#include "series/dornix_vi/frmQM_MeterInfo.h"
#include "series/dornix_vi/frmQM_SystemStatus.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

class DornixVIStatusPagesTest : public DornixVIPageFixture {
protected:
    PinnedLocale locale;

    // The name has to be that of a push button on the open page, as the result of the cast is used
    // at once.
    void Click(const char* button) { qobject_cast<QPushButton*>(Widget(QLatin1String(button)))->click(); }
};

TEST_F(DornixVIStatusPagesTest, IdentityNamesTheModelByCodeAndVariant)
{
    // The letters alone do not decide: CP03 is a Dornix VIT while CP09 is unknown, so the digits
    // after them count as well.
    const struct {
        const char* identity;
        const char* name;
    } rows[] = {
        {"CA01", "Dornix VI"},  {"CD01", "Dornix VI"},  {"CC01", "Dornix VIG"}, {"CH01", "Dornix VIT"},
        {"CM01", "Dornix VIP"}, {"CP03", "Dornix VIT"}, {"CU04", "Dornix VIP"}, {"CP09", "Unknown"},
        {"ZZ01", "Unknown"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TFrameQM_MeterInfo::ModelName(QLatin1String(row.identity)), QLatin1String(row.name)) << row.identity;
}

TEST_F(DornixVIStatusPagesTest, IdentityBlockFillsVersionsAndTheDeviceNameOrAsksForIt)
{
    // The device name is asked for from 3.15 to 3.19 and again at 3.30, but not at 3.14 or from
    // 3.20 to 3.29; each bound has a row on either side.
    const struct {
        const char* firmware;
        bool asked;
    } rows[] = {{"3.14", false}, {"3.15", true}, {"3.19", true}, {"3.20", false}, {"3.29", false}, {"3.30", true}};
    // The model code and the read of the device name follow at once, also while the page is out
    // of view (its texts wait).
    for (bool outOfView : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.firmware) + (outOfView ? ", out of view" : ""));
            Make(2, row.firmware);
            TFrameQM_Page* page = Open(F::PageDeviceInfo);
            ASSERT_NE(page, nullptr);
            if (outOfView) {
                // The window is shown and exposed first, so that hiding the page is what puts it
                // out of view.
                StopFirstShow(form.get());
                form->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
                page->hide();
                ASSERT_TRUE(page->OutOfView());
            }
            // Emptied so that what the queue holds afterwards comes from the identity reply.
            form->PageQueue.clear();
            // Eighteen bytes in nine words: four of model code, four of hardware version, four of
            // firmware, six of date. The literal is split after \x01 because the 2 would otherwise
            // be read as a further digit of the hexadecimal escape.
            const QByteArray identity = QByteArray("CG\x01" "2") + "H1.0" + row.firmware + "240315";
            // The identity the window was built for: no rebuild of the frame.
            form->IdentityText = QString::fromLatin1(identity);
            Reply(0xF000, TextWords(identity, 9));
            // The 0x01 byte between the letters and the digit does not reach the model code.
            EXPECT_EQ(form->Meter.ModelCodeText, QStringLiteral("CG2"));
            // A read of 0x10 words from F050, the same 16 words the device name is answered with
            // below.
            EXPECT_EQ(form->PageQueue.contains(QStringLiteral("01,03,F0,50,00,10")), row.asked);
            if (outOfView) {
                EXPECT_EQ(Text("LabelSoftVersion"), QString()) << "out of view, the identity was shown";
                page->show();
                // No event loop runs at this point, so posted events are delivered by hand before
                // the labels are checked.
                QCoreApplication::sendPostedEvents();
                EXPECT_FALSE(page->OutOfView());
            }
            EXPECT_EQ(Text("LabelFirmVersion"), QStringLiteral("H1.0"));
            EXPECT_EQ(Text("LabelSoftVersion"), QLatin1String(row.firmware));
            EXPECT_EQ(Text("LabelReleaseDate"), QStringLiteral("2024-03-15"));
            // Where the name is not asked for, the model's own name stands in the brackets at
            // once; where it is, the label stays empty until the answer comes.
            EXPECT_EQ(Text("LabelDevName"), row.asked ? QString() : QStringLiteral("CG2 (Dornix VIT)"));
            // A name that arrives is shown for each firmware here, whether it was asked for or
            // not, and replaces the model's name.
            Reply(0xF050, TextWords("Feeder 7", 16));
            EXPECT_EQ(Text("LabelDevName"), QStringLiteral("CG2 (Feeder 7)"));
            form->hide();
        }
    }
}

TEST_F(DornixVIStatusPagesTest, ModuleRecordsNameTheirModuleAndVersions)
{
    // A record is eight characters in four words: a two-character code and two versions of three
    // digits, so B0123456 gives B0, 1.23 and 4.56. The row takes part in naming the module: A0 is
    // ZRQ-IO11 in row 0 but unknown in row 7. An empty record gives three empty cells, not an
    // unknown module.
    const struct {
        const char* record;
        int row;
        QStringList cells;
    } rows[] = {
        {"B0123456", 1, {"B0 (ZRQ-IO21 (V))", "1.23", "4.56"}},
        {"F1100200", 5, {"F1 (ZRQ-IO32 (A))", "1.00", "2.00"}},
        {"A0100101", 0, {"A0 (ZRQ-IO11)", "1.00", "1.01"}},
        {"Z0100101", 2, {"Z0 (Unknown)", "1.00", "1.01"}},
        {"E0100101", 6, {"E0 (ZRQ-Net)", "1.00", "1.01"}},
        {"P0100101", 7, {"P0 (ZRQ-Profi)", "1.00", "1.01"}},
        {"A0100101", 7, {"A0 (Unknown)", "1.00", "1.01"}},
        {"", 3, {"", "", ""}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TFrameQM_MeterInfo::ModuleRow(TextWords(row.record, 4), row.row), row.cells) << row.record;

    Make(1, "3.50");
    Open(F::PageDeviceInfo);
    // 4 + 4 + 4 + 20 words make eight records of four. The third starts at word 8 and so belongs
    // to list row 2.
    QList<uint16_t> block = TextWords("A0100101", 4) + TextWords("", 4) + TextWords("C1200300", 4) + TextWords("", 20);
    Reply(0xF009, block);
    EXPECT_EQ(Row("ListViewModule", 0), (QStringList{"A0 (ZRQ-IO11)", "1.00", "1.01"}));
    EXPECT_EQ(Row("ListViewModule", 2), (QStringList{"C1 (ZRQ-IO31 (A))", "2.00", "3.00"}));
}

TEST_F(DornixVIStatusPagesTest, SerialNumberFrequencyAndTheirGates)
{
    for (const char* firmware : {"1.39", "1.40", "3.01"}) {
        SCOPED_TRACE(firmware);
        Make(0, firmware);
        Open(F::PageDeviceInfo);
        Reply(0xF040, TextWords("SN-0042", 16));
        // The serial number is taken from 1.40 on; at 1.39 the same reply leaves the label empty.
        EXPECT_EQ(Text("LabelSerialNo"), QLatin1String(firmware) == QLatin1String("1.39") ? "" : "SN-0042");
        EXPECT_EQ(Shown("LabelSysFreq"), QLatin1String(firmware) != QLatin1String("3.01"));
        // The first word chooses the text, 1 for 60 Hz and 0 for 50 Hz. The text is set at 3.01
        // too, where the label is hidden.
        Reply(0xF112, {1, 0, 0});
        EXPECT_EQ(Text("LabelSysFreq"), QStringLiteral("60 Hz"));
        Reply(0xF112, {0, 0, 0});
        EXPECT_EQ(Text("LabelSysFreq"), QStringLiteral("50 Hz"));
    }
}

TEST_F(DornixVIStatusPagesTest, TemperatureOnlyOnOldDornixVIAndSealsFrom301)
{
    const struct {
        int model;
        const char* firmware;
        bool temperature;
        bool seals;
    } rows[] = {{0, "3.00", true, false}, {3, "3.00", false, false}, {0, "3.01", false, true}, {2, "3.50", false, true}};
    // From the first row to the second only the model changes, from the first to the third only
    // the firmware, and either change alone removes the temperature.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + " " + row.firmware);
        Make(row.model, row.firmware);
        Open(F::PageSystemStatus);
        EXPECT_EQ(Shown("LabelDevTemp"), row.temperature);
        EXPECT_EQ(Shown("LabelSealStatus"), row.seals);
    }
}

TEST_F(DornixVIStatusPagesTest, StatusBlocksShowRunTimeModulesTemperatureSealAndClock)
{
    Make(0, "3.01");
    Open(F::PageSystemStatus);
    QList<uint16_t> status = Zeros(10);
    // 0x3039 is 12345, shown as hundredths of an hour: 123.45.
    status[7] = 0x3039;
    status[8] = 0x0005;  // ZRQ-IO11 and ZRQ-IO21
    // A signed word in tenths of a degree: -125 becomes -12.5. Read as unsigned it would be 65411.
    // The label's text is filled although 3.01 does not show it.
    status[9] = uint16_t(-125);
    Reply(0x102E, status);
    EXPECT_EQ(Text("LabelDevRunTime"), QStringLiteral("123.45 Hours"));
    EXPECT_EQ(Text("LabelM11Status"), QStringLiteral("Available"));
    EXPECT_EQ(Text("LabelM12Status"), QStringLiteral("Not Available"));
    EXPECT_EQ(Text("LabelM21Status"), QStringLiteral("Available"));
    EXPECT_EQ(TFrameQM_Page::TextColor(Widget("LabelM11Status")), QColor(0, 255, 0));
    EXPECT_EQ(TFrameQM_Page::TextColor(Widget("LabelM12Status")), QColor(255, 0, 0));
    EXPECT_EQ(Text("LabelDevTemp"), QStringLiteral("-12.5 ") + DegreeCelsius());

    // The third word of the block decides: 0x000A is sealed, 0 is open.
    Reply(0x101D, {1, 0, 0x000A});
    EXPECT_EQ(Text("LabelSealStatus"), QStringLiteral("Sealed"));
    Reply(0x101D, {1, 0, 0});
    EXPECT_EQ(Text("LabelSealStatus"), QStringLiteral("Open"));

    Reply(0x1040, {2025, 6, 30, 13, 5, 9});
    EXPECT_EQ(Text("LabelDevClock"), QStringLiteral("2025-06-30 13:05:09"));
    // This block starts one register earlier and carries the weekday ahead of the six clock words;
    // 1 is Monday.
    Reply(0x103F, {1, 2025, 6, 30, 13, 5, 9});
    EXPECT_EQ(Text("LabelDevClock"), QStringLiteral("2025-06-30 13:05:09, MON"));
    // Weekdays run from 0, so 7 names no day and the clock is shown without one.
    Reply(0x103F, {7, 2025, 6, 30, 13, 5, 9});
    EXPECT_EQ(Text("LabelDevClock"), QStringLiteral("2025-06-30 13:05:09"));
    Reply(0xFF00, {12});
    EXPECT_EQ(Text("LabelProfibusAddr"), QStringLiteral("12"));
}

TEST_F(DornixVIStatusPagesTest, ClockIsSetFromThePcOrTheChosenTime)
{
    // PC time queues nothing and marks a clock synchronisation as pending. A chosen time is
    // written at once and read back: six words from 1040, or at 2.10 seven from 103F with the
    // weekday first. 29 June 2025 is a Sunday and is sent as 0, the Saturday before it as 6. In
    // the data 07E9 is 2025, 1D is 29 and 0D is 13.
    const struct {
        int model;
        const char* firmware;
        bool pcTime;
        QDate date;
        QStringList queued;
        bool syncPending;
    } rows[] = {
        {1, "3.50", true, QDate(2025, 6, 29), {}, true},
        {0, "3.50", false, QDate(2025, 6, 29),
         {"01,10,10,40,00,06,0C,07,E9,00,06,00,1D,00,0D,00,05,00,09", "01,03,10,40,00,06"}, false},
        {1, "2.10", false, QDate(2025, 6, 29),
         {"01,10,10,3F,00,07,0E,00,00,07,E9,00,06,00,1D,00,0D,00,05,00,09", "01,03,10,3F,00,07"}, false},
        {1, "2.10", false, QDate(2025, 6, 28),
         {"01,10,10,3F,00,07,0E,00,06,07,E9,00,06,00,1C,00,0D,00,05,00,09", "01,03,10,3F,00,07"}, false},
        {1, "2.09", false, QDate(2025, 6, 28),
         {"01,10,10,40,00,06,0C,07,E9,00,06,00,1C,00,0D,00,05,00,09", "01,03,10,40,00,06"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + " " + row.firmware + " " + row.date.toString().toStdString());
        Make(row.model, row.firmware);
        // True for the 2.09 row and false for 2.10 and 3.50, which is the bound between the two
        // layouts tried here.
        form->OldFirmwareLayout = form->FirmwareBelow("2.10");
        auto* page = Open<TFrameQM_SystemStatus>(F::PageSystemStatus);
        form->PageQueue.clear();
        (row.pcTime ? page->RadioButtonPCTime : page->RadioButtonCustomTime)->setChecked(true);
        page->DatePickerCustomTime->setDate(row.date);
        page->TimePickerCustomTime->setTime(QTime(13, 5, 9));
        // The answer has to be in place before the click, since the question is asked while the
        // click is handled.
        prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to set device clock?"));
        Click("ButtonCaliClock");
        EXPECT_EQ(form->PageQueue, row.queued);
        EXPECT_EQ(form->ClockSyncPending, row.syncPending);
    }
}

TEST_F(DornixVIStatusPagesTest, CommandsOfTheSystemStatusPage)
{
    const struct {
        const char* button;
        const char* question;
        const char* request;
    } rows[] = {
        {"ButtonClearRunTime", "Are you sure you want to reset Device Run-Time?", "01,10,10,11,00,01,02,00,01"},
        {"ButtonResetDICounters", "Are you sure you want to reset DI Counters of ZRQ-IO12 module?",
         "01,10,10,1C,00,01,02,00,04"},
        {"ButtonRestartNetModule", "Are you sure you want to restart ZRQ-Net module?", "01,10,10,1A,00,01,02,00,01"},
    };
    for (const auto& row : rows) {
        for (Answer answer : {Answer::No, Answer::Yes}) {
            SCOPED_TRACE(row.button);
            Make(1, "3.50");
            auto* page = Open<TFrameQM_SystemStatus>(F::PageSystemStatus);
            // Entry 3 is ZRQ-IO12 and is sent as 4, one more than its index. The other two buttons
            // send 1 regardless of it.
            page->ComboDIModule->setCurrentIndex(3);
            form->PageQueue.clear();
            prompt.answer(answer, QLatin1String(row.question));
            Click(row.button);
            // Declining leaves the queue empty. Unlike setting the clock, these commands queue a
            // single write and no read after it.
            EXPECT_EQ(form->PageQueue, answer == Answer::Yes ? QStringList{row.request} : QStringList());
        }
    }
}

}  // namespace
