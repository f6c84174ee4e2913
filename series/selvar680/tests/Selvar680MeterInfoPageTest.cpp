/*
 * Feeds replies into the frame and checks the meter information page: identity texts, serial
 * number, run times, clock and seal state, then the commands that set the clock and reset the run
 * times. Each reply is told apart by its start address, and the page takes its registers apart
 * into the labels. The other way round, a button click leads through the scripted prompts to a
 * request in PageQueue, or to the ClockSyncPending flag when the clock is not set from an entered
 * time. The firmware version is put in the form before the page is shown, because the seal labels
 * depend on it.
 */
#include "series/selvar680/tests/Selvar680FrameFixture.h"

#include <QDateEdit>
#include <QTimeEdit>

namespace {

using F = TFormSelvar680Form;

class Selvar680MeterInfoPageTest : public Selvar680FrameFixture {
protected:
    // Packs text two characters to a register, the first in the high byte: "HC" becomes 0x4843.
    // Registers past the end of the text are filled with zero bytes, as for a field that was not
    // set. The cast to uint8_t keeps characters from 0x80 up from being widened as negative
    // numbers.
    static QList<uint16_t> Chars(const QByteArray& text, int registers)
    {
        auto at = [&](int i) { return i < text.size() ? uint8_t(text[i]) : uint8_t(0); };
        QList<uint16_t> words;
        for (int i = 0; i < registers; ++i)
            words << uint16_t((at(2 * i) << 8) | at(2 * i + 1));
        return words;
    }
    // Builds the form for model 1 and sets the firmware before the page is shown. The result can
    // be null, so the tests check it first.
    TFrameSv680_MeterInfo* Open(const char* firmware)
    {
        Make(1);
        form->FirmwareVersion = QString::fromLatin1(firmware);
        return Show<TFrameSv680_MeterInfo>(F::PageDeviceInfo);
    }
};

TEST_F(Selvar680MeterInfoPageTest, IdentityVersionsAndModelName)
{
    auto* page = Open("2.10");
    ASSERT_NE(page, nullptr);
    const struct {
        QByteArray code;
        const char* type;
    } cases[] = {{"HCx2", "HCx2 (Selvar 687)"}, {"HCx1", "HCx1 (Selvar 683)"}, {"HDx2", "HDx2 (Unknown)"}};
    for (const auto& c : cases) {
        // 18 characters for nine registers: type (4), firmware (4), software (4) and date as
        // yymmdd (6). "V1.00210" therefore splits into "V1.0" and "0210", and "130520" becomes
        // 2013-05-20.
        const QByteArray meter = c.code + "V1.00210" + "130520";
        // The reply is three such blocks of nine registers: meter, display module and network
        // module. The 0x7F in the network type is not printable and is dropped, which leaves
        // "NM1". The literal is split after it because the digit 1 would otherwise be read as part
        // of the hex escape.
        Frame()->RegistersResponse(0xF000, Chars(meter, 9) + Chars("DM01H2.0S3.1140101", 9) + Chars("NM\x7F" "1H3.0S4.0150202", 9));
        EXPECT_EQ(Text("LabelDevName"), QLatin1String(c.type));
    }
    EXPECT_EQ(Text("LabelFirmVersion"), QStringLiteral("V1.0"));
    EXPECT_EQ(Text("LabelSoftVersion"), QStringLiteral("0210"));
    EXPECT_EQ(Text("ModifyDate"), QStringLiteral("2013-05-20"));
    EXPECT_EQ(Text("LabelDisplayModuleType"), QStringLiteral("DM01"));
    EXPECT_EQ(Text("LabelNetModuleType"), QStringLiteral("NM1"));
    EXPECT_EQ(Text("LabelNetModifyDate"), QStringLiteral("2015-02-02"));
    EXPECT_TRUE(Control("LabelSealStatus")->isVisibleTo(page));
    // The identity of an older firmware hides the seals.
    form->FirmwareVersion = QStringLiteral("2.05");
    // 27 registers make a full-length identity. The seals are hidden when it arrives, so the
    // version set just before takes effect on a page already open.
    Frame()->RegistersResponse(0xF000, QList<uint16_t>(27, 0x4141));
    EXPECT_FALSE(Control("LabelSealStatus")->isVisibleTo(page));
    EXPECT_FALSE(Control("Label11")->isVisibleTo(page));
    EXPECT_EQ(Show<TFrameSv680_MeterInfo>(F::PageDeviceInfo)->findChild<QLabel*>("Label11")->isVisibleTo(Frame()->CurrentPage), false);
}

TEST_F(Selvar680MeterInfoPageTest, AModuleThatSendsZeroBytesShowsNoRawCharacters)
{
    ASSERT_NE(Open("2.10"), nullptr);
    // Each text must be 18 bytes, zeros included. The third literal needs its length given, since
    // a NUL would otherwise end it, and is split so that the digits after \0 are not taken into
    // the octal escape. Its date bytes are "14", NUL and "1", "01": the NUL is dropped and the
    // month shows as a single digit.
    const struct {
        QByteArray display;
        const char* type;
        const char* date;
    } cases[] = {
        {QByteArray(18, '\0'), "", ""},                                  // no display module fitted
        {QByteArray("DM01H2.0S3.1") + QByteArray(6, '\0'), "DM01", ""},  // a module without a date
        {QByteArray("DM01H2.0S3.114\0" "101", 18), "DM01", "2014-1-01"},  // a NUL in the month
    };
    for (const auto& c : cases) {
        // The meter text has only 12 characters, so the last three of its nine registers, the
        // date, are zero. The network block is zero throughout.
        Frame()->RegistersResponse(0xF000, Chars("HCx2V1.00210", 9) + Chars(c.display, 9) + Chars({}, 9));
        EXPECT_EQ(Text("LabelDisplayModuleType"), QLatin1String(c.type));
        EXPECT_EQ(Text("LabelDisplayModifyDate"), QLatin1String(c.date));
        EXPECT_EQ(Text("ModifyDate"), QString()) << "the meter's date is zero bytes as well";
        EXPECT_EQ(Text("LabelNetModifyDate"), QString());
        EXPECT_EQ(Text("LabelDevName"), QStringLiteral("HCx2 (Selvar 687)"));
    }
}

TEST_F(Selvar680MeterInfoPageTest, SerialRunTimesClockAndSeals)
{
    ASSERT_NE(Open("2.10"), nullptr);
    Frame()->RegistersResponse(0xF040, Chars("SN-2024-0001", 16));
    EXPECT_EQ(Text("labelSerial"), QStringLiteral("SN-2024-0001"));
    // Two 32-bit counts of hundredths of an hour, high word first: 0x0001E240 is 123456, shown as
    // 1234.56, and 0x0001D4C0 is 120000, shown as 1200 without decimals.
    Frame()->RegistersResponse(0x1050, {0x0001, 0xE240, 0x0001, 0xD4C0});
    EXPECT_EQ(Text("LabelDevRunTime"), QStringLiteral("1234.56 Hours"));
    EXPECT_EQ(Text("LableBatteryRunTime"), QStringLiteral("1200 Hours"));
    // Year of the century, month, day, hour, minute, second and weekday, where 0 is Sunday.
    Frame()->RegistersResponse(0x1054, {24, 3, 3, 12, 0, 5, 0});
    EXPECT_EQ(Text("DeviceClock"), QStringLiteral("2024-03-03 12:00:05, SUN"));
    // 30 February, hour 25 and weekday 9 do not make a time, so the placeholder is shown instead
    // of the raw numbers.
    Frame()->RegistersResponse(0x1054, {24, 2, 30, 25, 0, 5, 9});
    EXPECT_EQ(Text("DeviceClock"), QStringLiteral("0001-01-01 00:00:00"));
    // 0x0A is the sealed state, shown in red. The neighbouring value 0x0B already counts as open.
    Frame()->RegistersResponse(0x08B0, {0x0A});
    EXPECT_EQ(Text("LabelSealStatus"), QStringLiteral("Sealed"));
    EXPECT_EQ(TFrameSv680_Page::TextColor(Control("LabelSealStatus")), QColor(255, 0, 0));
    Frame()->RegistersResponse(0x08B0, {0x0B});
    EXPECT_EQ(Text("LabelSealStatus"), QStringLiteral("Open"));
    Frame()->RegistersResponse(0x1054, {24, 3, 3, 12, 0});
    EXPECT_EQ(Text("DeviceClock"), QStringLiteral("0001-01-01 00:00:00"));
}

TEST_F(Selvar680MeterInfoPageTest, ClockAndRunTimeCommands)
{
    auto* page = Open("2.10");
    ASSERT_NE(page, nullptr);
    form->PageQueue.clear();
    prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to set device clock?"));
    page->ButtonCaliClockClick();
    // Without an entered time nothing is queued at the click: the page only raises this flag. It
    // is lowered by hand below so that the later check can show that an entered time leaves it
    // alone.
    EXPECT_TRUE(form->ClockSyncPending);
    EXPECT_TRUE(form->PageQueue.isEmpty());
    form->ClockSyncPending = false;

    page->RadioButtonCustomTime->setChecked(true);
    page->DatePickerCustomTime->setDate(QDate(2024, 3, 3));
    page->TimePickerCustomTime->setTime(QTime(12, 0, 0));
    prompt.answer(UserPrompt::Answer::No).answer(UserPrompt::Answer::Yes);
    page->ButtonCaliClockClick();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    page->ButtonCaliClockClick();
    // A write of seven registers (14 bytes, 0E) from 0x1054: year 24 as 0x18, month 3, day 3, hour
    // 12 as 0x0C, minute 0, second 0, and weekday 0 for that Sunday.
    EXPECT_EQ(form->PageQueue,
              QStringList({"01,10,10,54,00,07,0E,00,18,00,03,00,03,00,0C,00,00,00,00,00,00"}));
    EXPECT_FALSE(form->ClockSyncPending);

    form->PageQueue.clear();
    prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to reset device run-time?"))
        .answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to reset battery run-time?"));
    page->ButtonClearRunTimeClick();
    page->ButtonResetBetteryRunTimeClick();
    // Both resets write to 0x0837, the register that takes the log clears too, each with its own
    // bit: 0x20 for the device and 0x40 for the battery.
    EXPECT_EQ(form->PageQueue, QStringList({"01,10,08,37,00,01,02,00,20", "01,10,08,37,00,01,02,00,40"}));
}

// The clock keeps two digits of the year: the entry offers 2000-2099 only, and a date of another
// century set past it is refused with the error box, nothing queued.
TEST_F(Selvar680MeterInfoPageTest, AnEnteredClockTimeOfAnotherCenturyIsRefused)
{
    auto* page = Open("2.10");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->DatePickerCustomTime->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(page->DatePickerCustomTime->maximumDate(), QDate(2099, 12, 31));
    // With the limits in place the picker would not hold a date outside them, so they are lifted
    // to reach the check made at the click.
    page->DatePickerCustomTime->clearMinimumDate();
    page->DatePickerCustomTime->clearMaximumDate();
    page->RadioButtonCustomTime->setChecked(true);
    page->TimePickerCustomTime->setTime(QTime(0, 0));
    // The two accepted rows are the ends of the range: year 00 with weekday 6, a Saturday, and
    // year 99 (0x63) with weekday 4, a Thursday. 2100 would be sent as year 00 too, the same as
    // 2000.
    const struct {
        QDate date;
        const char* request;  // nullptr: refused
    } rows[] = {
        {QDate(2000, 1, 1), "01,10,10,54,00,07,0E,00,00,00,01,00,01,00,00,00,00,00,00,00,06"},
        {QDate(2099, 12, 31), "01,10,10,54,00,07,0E,00,63,00,0C,00,1F,00,00,00,00,00,00,00,04"},
        {QDate(2100, 1, 1), nullptr},
        {QDate(1999, 12, 31), nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.date.toString(Qt::ISODate).toStdString());
        form->PageQueue.clear();
        page->DatePickerCustomTime->setDate(row.date);
        ASSERT_EQ(page->DatePickerCustomTime->date(), row.date);
        prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to set device clock?"));
        // The date is checked after the question has been confirmed, so a refused row needs a
        // second answer, for the error box. That no answer is left at the end shows that both
        // boxes came up.
        if (!row.request)
            prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("'%1' is not a valid date for the device clock")
                                                      .arg(row.date.toString(Qt::ISODate)));
        page->ButtonCaliClockClick();
        EXPECT_EQ(form->PageQueue, row.request ? QStringList{QString::fromLatin1(row.request)} : QStringList{});
        EXPECT_FALSE(form->ClockSyncPending);
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
}

TEST_F(Selvar680MeterInfoPageTest, NetworkWriteGateRefusesWithoutThePassword)
{
    Make(1, true, true);
    auto* page = Show<TFrameSv680_MeterInfo>(F::PageDeviceInfo);
    ASSERT_NE(page, nullptr);
    // The meter's password known: a cancelled entry sends nothing.
    form->MeterPassword = QStringLiteral("0042");
    form->PageQueue.clear();
    prompt.answerPassword(std::nullopt);
    page->ButtonClearRunTimeClick();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    // Not known: nothing is asked nor sent, the general block is read.
    form->MeterPassword.clear();
    // Taken before the click, because both the text of the box and the read that follows depend on
    // it: only while polling is the block of 15 registers at 0x0800 queued.
    const bool polling = form->Connection->IsPolling();
    prompt.answer(UserPrompt::Answer::Ok,
                  TFormDeviceLogic::NotReportedText(TFormDeviceLogic::PasswordWaitedFor(), polling));
    page->ButtonClearRunTimeClick();
    EXPECT_EQ(prompt.pendingAnswers(), 0);
    EXPECT_EQ(form->PageQueue, polling ? QStringList{QStringLiteral("01,03,08,00,00,0F")} : QStringList());
}

} // namespace
