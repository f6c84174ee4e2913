// The Dornix-N device information pages: identity, module, run times, clock and system status
// shown from their blocks on the page of each firmware generation, the visibility rules, the
// resets and the clock setting.
#include "DornixTNFrameFixture.h"

#include "foundation/glbMain.h"
#include "series/dornix_n/DornixTNDisplay.h"
#include "series/dornix_n/frmQN_MeterInfoPage.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/RegisterWords.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimeEdit>

namespace {

using F = TFormDornixTNForm;
using Words = QList<uint16_t>;

// Opens the information page for a model and firmware and looks up its controls by name, so that
// one set of tests can cover the page classes of the different generations.
class DornixTNInfoPages : public DornixTNFrameFixture {
protected:
    QNMeterInfoPage* OpenInfo(int model, const char* firmware, bool polling = true)
    {
        Make(model, firmware, polling);
        return Open<QNMeterInfoPage>(F::PageDeviceInfo);
    }
    // Looks the control up on the current frame and returns false when there is none. Asking
    // isHidden instead of isVisible keeps the answer independent of whether the form itself is on
    // screen.
    bool Shown(const char* name) const
    {
        QWidget* control = Frame()->Control(QLatin1String(name));
        return control && !control->isHidden();
    }
};

TEST_F(DornixTNInfoPages, IdentityAndModelNames)
{
    auto* page = OpenInfo(2, "2.10");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->PageClass(), "TFrameQNT_MeterInfo");
    Frame()->RegistersResponse(0xF000, TextWords("FA010100030118031 5").mid(0, 9));
    // Eighteen characters are cut by position: type FA01, hardware 0100, software 0301 and date
    // 180315, which is shown as 2018-03-15. This complete reply replaces the one before it, whose
    // date is cut off.
    Frame()->RegistersResponse(0xF000, TextWords("FA0101000301180315"));
    EXPECT_EQ(Text("LabelDevType"), "FA01 (Dornix-PN)");
    EXPECT_EQ(Text("LabelHardVersion"), "0100");
    EXPECT_EQ(Text("LabelSoftVersion"), "0301");
    EXPECT_EQ(Text("LabelReleaseDate"), "2018-03-15");

    struct Case {
        const char* code;
        const char* name;
    };
    // The lookup is case-sensitive, so fa01 is unknown. The letters alone do not settle it either:
    // FU05 has a name and FU07 has none.
    for (const Case& c : {Case{"FU05", "Dornix-TN"}, Case{"FU07", "Unknown"}, Case{"FX01", "Unknown"},
                          Case{"fa01", "Unknown"}, Case{"FL01", "Dornix-WN"}, Case{"FP04", "Dornix-SN"}})
        EXPECT_EQ(DornixTNDisplay::ModelName(QString::fromLatin1(c.code)), QString::fromLatin1(c.name)) << c.code;

    // A zero byte in the type code is dropped from the text shown.
    Frame()->RegistersResponse(0xF000, TextWords(QByteArray("FA0\0" "0100030118031 5", 18)));
    // The literal above is split after its zero byte because the digits that follow would
    // otherwise become part of the octal escape. The length is passed since a plain C string would
    // end at that byte.
    EXPECT_EQ(Text("LabelDevType"), "FA0 (Dornix-PN)");

    page = OpenInfo(2, "3.01");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->PageClass(), "TFrameQN9_MeterInfo");
    Frame()->RegistersResponse(0xF000, TextWords("FE010100030118031 5").mid(0, 9));
    // On the 3.01 page the label holds the bare type code, with no model name in brackets.
    EXPECT_EQ(Text("LabelDevType"), "FE01");
}

TEST_F(DornixTNInfoPages, ModuleBlocksOfBothForms)
{
    auto* page = OpenInfo(2, "2.10");
    ASSERT_TRUE(page);
    // Polling puts "--" into the module labels until the module answers.
    EXPECT_EQ(Text("LabelModuleType"), "--");
    // The address reply is ignored as long as no Profibus module has been identified. The same
    // words are accepted further down, once the module has answered as P2.
    Frame()->RegistersResponse(0xFF00, {5});
    EXPECT_EQ(Text("LabelProfibusAddr"), "--");
    // The module text is also cut by position: two characters of type, then three digits for each
    // version, so 101 is shown as 1.01 and 102 as 1.02.
    Frame()->RegistersResponse(0xF010, TextWords("E1101102"));
    EXPECT_EQ(Text("LabelModuleType"), "E1 (ZRQ-Net)");
    EXPECT_EQ(Text("LabelMoHardVersion"), "1.01");
    EXPECT_EQ(Text("LabelMoSoftVersion"), "1.02");
    // An unknown module type leaves the labels of the last known module standing on this page. The
    // module reply is accepted from 0xF025 as well as from 0xF010.
    Frame()->RegistersResponse(0xF025, TextWords("X1101102"));
    EXPECT_EQ(Text("LabelModuleType"), "E1 (ZRQ-Net)");
    Frame()->RegistersResponse(0xF025, TextWords("P2200201"));
    EXPECT_EQ(Text("LabelModuleType"), "P2 (ZRQ-Profi)");
    Frame()->RegistersResponse(0xFF00, {5});
    EXPECT_EQ(Text("LabelProfibusAddr"), "5");

    OpenInfo(2, "3.01");
    // The 3.01 reply adds a six-digit release date, 240315, after the two versions.
    Frame()->RegistersResponse(0xF025, TextWords("E1101102240315"));
    EXPECT_EQ(Text("LabelModuleType"), "E1 (ZRQ-Net)");
    EXPECT_EQ(Text("LabelMoReleaseDate"), "2024-03-15");
    // Unlike the 2.10 page, this one puts the module labels back to "--" when the type is unknown.
    Frame()->RegistersResponse(0xF025, TextWords("X1101102240315"));
    for (const char* name : {"LabelModuleType", "LabelMoHardVersion", "LabelMoSoftVersion", "LabelMoReleaseDate"})
        EXPECT_EQ(Text(name), "--") << name;
}

TEST_F(DornixTNInfoPages, RunTimesClocksAndTexts)
{
    OpenInfo(1, "2.10");
    // Run times are signed 32-bit values in tenths of an hour, high word first. 0x00003039 is
    // 12345 and gives 1234.5, while 0xFFFFFFF6 is -10 and gives -1.0.
    Frame()->RegistersResponse(0x0180, {0x0000, 0x3039, 0xFFFF, 0xFFF6});
    EXPECT_EQ(Text("LabelDevRunTime"), "1234.5 Hours");
    EXPECT_EQ(Text("LabelLoadRunTime"), "-1.0 Hours");
    Frame()->RegistersResponse(0x0184, {2024, 3, 9, 7, 5, 0, 6});
    EXPECT_EQ(Text("LabelDeviceTime"), "2024-03-09 07:05:00, SAT");
    // Weekday words run from 0 for Sunday to 6 for Saturday. A 7 has no name, so the date is shown
    // without a weekday instead of being rejected.
    Frame()->RegistersResponse(0x0184, {2024, 3, 9, 7, 5, 0, 7});
    EXPECT_EQ(Text("LabelDeviceTime"), "2024-03-09 07:05:00");
    Frame()->RegistersResponse(0x0184, {0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Text("LabelDeviceTime"), "") << "a clock that holds no valid date shows nothing";
    // The serial number ends at the first zero byte, so neither XYZ nor the trailing filler words
    // appear.
    Frame()->RegistersResponse(0xF040, TextWords(QByteArray("AB12\0XYZ", 8)) + Words(12, 0x4141));
    EXPECT_EQ(Text("LabelSerialNo"), "AB12");

    OpenInfo(1, "2.00");
    // Firmware 2.00 sends six words without a weekday, and its page shows the hour without a
    // leading zero.
    Frame()->RegistersResponse(0x0184, {2024, 3, 9, 7, 5, 0});
    EXPECT_EQ(Text("LabelDeviceTime"), "2024-03-09 7:05:00");
    Frame()->RegistersResponse(0xF100, {1, 0, 0});
    EXPECT_EQ(Text("LabelSysFreq"), "60 Hz");

    OpenInfo(0, "2.00");
    // The temperature is a signed 16-bit word in tenths: 0xFF9C is -100, shown as -10.0.
    Frame()->RegistersResponse(0xF009, {0xFF9C});
    EXPECT_EQ(Text("LabelDevTemp"), "-10.0 " + DegreeCelsius());
    // Model 0 on this firmware gets its run time from a block of its own, also in tenths: 0x10 is
    // 16, or 1.6 hours.
    Frame()->RegistersResponse(0x047C, {0x0000, 0x0010});
    EXPECT_EQ(Text("LabelDevRunTime"), "1.6 Hours");
    {
        // The regional decimal separator, as every other value shows it.
        const PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
        // The same replies are sent again because the text is formatted when a reply arrives. A
        // change of locale alone would not alter a label that is already filled.
        Frame()->RegistersResponse(0xF009, {0xFF9C});
        EXPECT_EQ(Text("LabelDevTemp"), "-10,0 " + DegreeCelsius());
        Frame()->RegistersResponse(0x047C, {0x0000, 0x0010});
        EXPECT_EQ(Text("LabelDevRunTime"), "1,6 Hours");
    }

    OpenInfo(2, "3.01");
    // One block carries the clock in seven words and then three 32-bit run times in hundredths of
    // an hour: total 1234, load -1 and device 100. The weekday comes from its register and is not
    // worked out from the date, so word 0 gives SUN for a day that was a Saturday.
    Frame()->RegistersResponse(0x2280, {2024, 3, 9, 7, 5, 0, 0, 0, 1234, 0xFFFF, 0xFFFF, 0, 100});
    EXPECT_EQ(Text("LabelDeviceTime"), "2024-03-09 07:05:00, SUN");
    EXPECT_EQ(Text("LabelDevTotalRunTime"), "12.34 Hours");
    EXPECT_EQ(Text("LabelLoadRunTime"), "-0.01 Hours");
    EXPECT_EQ(Text("LabelDevRunTime"), "1.00 Hours");
    // The zero words fill the three texts up to fixed fields of 16, 16 and 8 words. A wrong filler
    // count would shift the model and the options out of their places.
    Frame()->RegistersResponse(0xF068, TextWords(QByteArray("Maker", 5)) + Words(13, 0) + TextWords("Model N") +
                                           Words(12, 0) + TextWords("OPT1") + Words(6, 0));
    EXPECT_EQ(Text("LabelManufacturer"), "Maker");
    EXPECT_EQ(Text("LabelModel"), "Model N");
    EXPECT_EQ(Text("LabelOptions"), "OPT1");
}

TEST_F(DornixTNInfoPages, SystemStatusOfTheNewerFirmware)
{
    auto* page = OpenInfo(2, "3.01");
    ASSERT_TRUE(page && page->MemoWiringCheck);
    // The three words are the wiring status, the seal status and the tariff. In 0x4001 bit 0
    // reports the missing phase A voltage and bit 14 the current C wiring, and each set bit adds a
    // line of text.
    Frame()->RegistersResponse(0x22C0, {0x4001, 10, 1});
    EXPECT_EQ(DornixTNDisplay::WiringCheckText(0x4001), "V A lacked phase\r\nI C wired error\r\n");
    // The status text ends its lines with CR LF, but the text box returns plain line feeds. Taking
    // the first two parts also leaves out an empty one after the last line break.
    EXPECT_EQ(page->MemoWiringCheck->toPlainText().split(QLatin1Char('\n')).mid(0, 2),
              QStringList({"V A lacked phase", "I C wired error"}));
    EXPECT_EQ(Text("LabelSealStatus"), "Sealed");
    EXPECT_EQ(TFrameQN_Page::TextColor(Frame()->Control(QStringLiteral("LabelSealStatus"))), QColor(255, 0, 0));
    EXPECT_EQ(Text("LabelCurrentTariff"), "Peak");
    // With no wiring bit set the box says OK instead of staying empty. A tariff word without a
    // name, here 4, must clear the earlier "Peak".
    Frame()->RegistersResponse(0x22C0, {0x0000, 11, 4});
    EXPECT_EQ(page->MemoWiringCheck->toPlainText(), "OK");
    EXPECT_EQ(Text("LabelSealStatus"), "Open");
    EXPECT_EQ(TFrameQN_Page::TextColor(Frame()->Control(QStringLiteral("LabelSealStatus"))), QColor(0, 0, 255));
    EXPECT_EQ(Text("LabelCurrentTariff"), "");
}

TEST_F(DornixTNInfoPages, VisibilityByModelAndFirmware)
{
    // The hidden list may also name controls that the opened page does not have, as Shown treats
    // both alike.
    struct Case {
        int model;
        const char* firmware;
        QStringList shown;
        QStringList hidden;
    };
    // The rows pair models with firmware because neither decides alone. Model 1 gains the module
    // labels and loses the system frequency from 2.00 to 2.10, while model 3 has no module labels
    // on any of its three firmware rows.
    const Case cases[] = {
        {2, "2.00", {"LabelSysFreq", "LabelDeviceTime", "ButtonCaliClock"}, {"LabelModuleType", "LabelProfibusAddr"}},
        {3, "2.00", {"LabelSysFreq"}, {"LabelDeviceTime", "GroupBox20", "ButtonCaliClock", "LabelModuleType"}},
        {2, "2.10", {"LabelModuleType", "LabelProfibusAddr"}, {"LabelSysFreq"}},
        {3, "2.10", {"LabelDeviceTime"}, {"LabelSysFreq", "LabelModuleType"}},
        {0, "2.00", {"LabelDevTemp", "LabelSysFreq"},
         {"LabelLoadRunTime", "LabelDeviceTime", "LabelReleaseDate", "LabelSerialNo", "ButtonClearLoadRunTime"}},
        {1, "2.00", {"LabelLoadRunTime", "LabelDeviceTime"}, {"LabelDevTemp", "LabelModuleType"}},
        {1, "2.10", {"LabelModuleType"}, {"LabelDevTemp", "LabelSysFreq"}},
        {0, "2.10", {"LabelDeviceTime"}, {"LabelModuleType", "LabelDevTemp"}},
        {1, "3.01", {"MemoWiringCheck", "LabelModuleType"}, {"LabelCurrentTariff"}},
        {2, "3.01", {"MemoWiringCheck", "LabelCurrentTariff", "LabelMoReleaseDate"}, {}},
        {3, "3.01", {"LabelSealStatus"}, {"MemoWiringCheck", "LabelCurrentTariff", "LabelModuleType", "LabelMoReleaseDate"}},
    };
    for (const Case& c : cases) {
        // The trace names the model and firmware in a failure message, since the same control
        // names recur in many rows.
        SCOPED_TRACE(QStringLiteral("model %1 firmware %2").arg(c.model).arg(c.firmware).toStdString());
        ASSERT_TRUE(OpenInfo(c.model, c.firmware));
        for (const QString& name : c.shown)
            EXPECT_TRUE(Shown(name.toLatin1().constData())) << name.toStdString();
        for (const QString& name : c.hidden)
            EXPECT_FALSE(Shown(name.toLatin1().constData())) << name.toStdString();
    }
}

TEST_F(DornixTNInfoPages, ResetsAndTheClock)
{
    auto* page = OpenInfo(2, "3.01");
    ASSERT_TRUE(page);
    // The answers are queued in the order of the clicks below and tied to their question texts.
    // The last one is No, so the clock must stay untouched.
    prompt.answer(UserPrompt::Answer::Yes, "Are you sure you want to reset Device Total Run-Time?")
        .answer(UserPrompt::Answer::Yes, "Are you sure you want to reset Device Run-Time?")
        .answer(UserPrompt::Answer::Yes, "Are you sure you want to reset Load Run-Time?")
        .answer(UserPrompt::Answer::No, "Are you sure you want to set device clock?");
    page->ButtonClearTotalRunTimeClick();
    page->ButtonClearRunTimeClick();
    page->ButtonResetLoadTimeClick();
    page->ButtonCaliClockClick();
    // Each confirmed reset queues one write of 000A to its own register: total 101B, device 101D,
    // load 101C. The refused clock question adds nothing to the queue.
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,10,1B,00,01,02,00,0A", "01,10,10,1D,00,01,02,00,0A",
                                            "01,10,10,1C,00,01,02,00,0A"}));
    EXPECT_FALSE(form->ClockSyncPending);

    // Two confirmations are queued: one for the click with the preset time source and one for the
    // later click with the custom time.
    prompt.answer(UserPrompt::Answer::Yes).answer(UserPrompt::Answer::Yes);
    page->ButtonCaliClockClick();
    // Without the custom time chosen, the click marks a clock synchronisation as pending.
    EXPECT_TRUE(form->ClockSyncPending);
    page->RadioButtonCustomTime->setChecked(true);
    page->DatePickerCustomTime->setDate(QDate(2024, 3, 15));
    page->TimePickerCustomTime->setTime(QTime(8, 30, 0));
    // The resets are still in the queue, so it is emptied to let the comparison see nothing but
    // the clock request.
    form->PageQueue.clear();
    page->ButtonCaliClockClick();
    // Seven registers in 14 bytes: 07E8 is 2024, then month 3, day 15, hour 8, minute 30, second 0
    // and weekday 5, a Friday counted from Sunday as 0.
    EXPECT_EQ(form->PageQueue, QStringList{"01,10,22,80,00,07,0E,07,E8,00,03,00,0F,00,08,00,1E,00,00,00,05"});

    struct Case {
        int model;
        const char* firmware;
        const char* request;
    };
    // The older clock sits at 0x0184. Firmware 2.00 takes six registers without the weekday, and
    // 2.01 already takes seven.
    for (const Case& c : {Case{2, "2.10", "01,10,01,84,00,07,0E,07,E8,00,03,00,0F,00,08,00,1E,00,00,00,05"},
                          Case{1, "2.00", "01,10,01,84,00,06,0C,07,E8,00,03,00,0F,00,08,00,1E,00,00"},
                          Case{1, "2.01", "01,10,01,84,00,07,0E,07,E8,00,03,00,0F,00,08,00,1E,00,00,00,05"}}) {
        page = OpenInfo(c.model, c.firmware);
        ASSERT_TRUE(page);
        page->RadioButtonCustomTime->setChecked(true);
        page->DatePickerCustomTime->setDate(QDate(2024, 3, 15));
        page->TimePickerCustomTime->setTime(QTime(8, 30, 0));
        // A fresh answer is queued for every pass, because each click on the clock button asks
        // once.
        prompt.answer(UserPrompt::Answer::Yes);
        page->ButtonCaliClockClick();
        EXPECT_EQ(form->PageQueue, QStringList{c.request}) << c.firmware;
    }
}

}  // namespace
