#include "device/PageDialog.h"
#include "TOUTestSupport.h"

#include "series/tou/HolidayRuleFile.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using A = UserPrompt::Answer;
const QString kSend = QStringLiteral("Are you sure you want to send these parameters to the device?");
const QString kScope = QStringLiteral("The scope of Holiday-setting is more than 10!");
const QString kIncomplete = QStringLiteral("The HolidayCode and SchedNum should not be null, please set the code.");

// Fills every text of the holiday page's model that the writer converts, as the meter would.
template <class Model>
void ReadableModel(Model& s, const char* start, const char* end)
{
    s.SetText(QStringLiteral("HolidayStartYear"), QLatin1String(start));
    s.SetText(QStringLiteral("HolidayEndYear"), QLatin1String(end));
    for (int k = 1; k <= 10; ++k) {
        s.SetText(QStringLiteral("YearSettings%1").arg(k), QStringLiteral("0"));
        s.SetText(QStringLiteral("HolidayNum%1").arg(k), QStringLiteral("0"));
        for (int n = 1; n <= 30; ++n)
            s.SetText(QStringLiteral("Year%1Hiliday%2").arg(k - 1).arg(n), QStringLiteral("00-00 00"));
    }
    for (int n = 1; n <= 50; ++n)
        s.SetText(QStringLiteral("ActualDate%1").arg(n), QStringLiteral("01/01/2000"));
}

class VIHolidayPageTest : public VIPages {
protected:
    TenYearHolidayEditor* Open(bool polling = true)
    {
        Make(2, "3.50", polling);
        return Reopen();
    }
    TenYearHolidayEditor* Reopen()
    {
        Frame()->ShowPage(TFormDornixVIForm::PageHolidaySettings);
        Queue().clear();
        auto* page = qobject_cast<TFrameQMT_TOUHolidaySettings*>(Frame()->CurrentPage.data());
        return page ? page->Editor : nullptr;
    }
    // Opens the holiday-code dialog and lets act work in it while it runs.
    void RunDialog(const std::function<void(HolidayCodeDialog&)>& act)
    {
        PageDialogRunner = [&](QDialog& dialog) {
            act(static_cast<HolidayCodeDialog&>(dialog));
            return dialog.result();
        };
        Tick("CheckHoliSetEnable", true);
        Click("ButtonHolidaySetting");
        PageDialogRunner = nullptr;
    }
    static void SetRow(HolidayCodeDialog& d, int n, const QString& date, int code, int schedule)
    {
        d.findChild<QLineEdit*>(QStringLiteral("EditActualDate%1").arg(n))->setText(date);
        d.findChild<QComboBox*>(QStringLiteral("CBHolidayCode%1").arg(n))->setCurrentIndex(code);
        d.findChild<QComboBox*>(QStringLiteral("CBSched%1").arg(n))->setCurrentIndex(schedule);
    }
    static void FillQuiet(HolidayCodeDialog& d) { d.ShowRows(QuietDefinitions()); }
    TenYearHolidayEditor* page() const
    {
        auto* frame = qobject_cast<TFrameQMT_TOUHolidaySettings*>(Frame()->CurrentPage.data());
        return frame ? frame->Editor : nullptr;
    }
    static QString Date(HolidayCodeDialog& d, int n)
    {
        return d.findChild<QLineEdit*>(QStringLiteral("EditActualDate%1").arg(n))->text();
    }
    static int Code(HolidayCodeDialog& d, int n)
    {
        return d.findChild<QComboBox*>(QStringLiteral("CBHolidayCode%1").arg(n))->currentIndex();
    }
};

TEST_F(VIHolidayPageTest, UpdateDeviceSendsTheTablesAndDefinitionsThroughTheWriter)
{
    Make(2);
    ReadableModel(form->Settings, "2016", "2025");
    ASSERT_TRUE(Reopen());
    Type("EditYear0Hiliday1", QStringLiteral("1-5 3"));
    Type("EditYearSettings1", QStringLiteral("2016"));
    Type("EditHolidayNum1", QStringLiteral("1"));
    prompt.answer(A::Yes, kSend);
    Click("ButtonSetTOUHolidaySetting");
    EXPECT_EQ(form->Settings.Text(QStringLiteral("Year0Hiliday1")), QStringLiteral("1-5 3"));
    const QStringList& q = Queue();
    ASSERT_EQ(q.size(), 27);
    EXPECT_EQ(q[0], QStringLiteral("01,10,10,39,00,01,02,00,01"));
    EXPECT_EQ(q[1], QStringLiteral("01,10,7A,EA,00,03,06,00,00,07,E0,07,E9"));
    EXPECT_TRUE(q[2].startsWith(QStringLiteral("01,10,7B,00,00,5C,B8,00,01,00,05,00,03,00,00,")));
    EXPECT_TRUE(q[2].endsWith(QStringLiteral(",07,E0,00,01")));
    EXPECT_TRUE(q[12].startsWith(QStringLiteral("01,6A,F7,00,00,64,C8,01,01,00,00,")));
    EXPECT_EQ(q.last(), QStringLiteral("01,03,F7,64,00,32"));

    // The page went out whole: it holds nothing unsent.
    EXPECT_FALSE(page()->HoldsUnsentChanges());
    // A reply of the first table with its read length refreshes the page, but for what the
    // user typed since; another length refreshes nothing.
    Type("EditYear0Hiliday1", QStringLiteral("typed"));
    const auto table = [](QList<uint16_t>& w) { w[0] = 1, w[1] = 5, w[2] = 3, w[3] = 2, w[4] = 6, w[5] = 4; };
    Reply(0x7B00, 92, table);
    EXPECT_EQ(EditText("EditYear0Hiliday2"), QStringLiteral("00-00 00"));
    Reply(0x7B00, 93, table);
    EXPECT_EQ(EditText("EditYear0Hiliday1"), QStringLiteral("typed"));
    EXPECT_EQ(EditText("EditYear0Hiliday2"), QStringLiteral("02-06 04"));
    EXPECT_TRUE(page()->HoldsUnsentChanges());
    EXPECT_FALSE(Find<QLabel>("LabelUnsentChanges")->isHidden());
}

// A reply that rebuilds the window's frame while the holiday-code dialog is open: the dialog is
// freed once when its run ends, and the page it belongs to only after its handler has returned.
// An entry of the holidays' blocks, which the meter never reported, put back to what a new window
// holds (the model held the user's earlier entry, which the page showed) and sent by Update Device:
// the write went, so Export files it as it stands, not blank as the window's default.
TEST_F(VIHolidayPageTest, ANewWindowsValueSentByUpdateIsFiledAsEntered)
{
    Make(2);
    ReadableModel(form->Settings, "2016", "2025");
    const QString key = QStringLiteral("HoliSetEnable");
    const bool fresh = TFormDornixVIForm(nullptr, 2).Settings.Flag(key);
    form->Settings.SetFlag(key, !fresh);
    ASSERT_TRUE(Reopen());
    ASSERT_FALSE(form->SettingsFieldsNotReported().contains(key));
    Tick("CheckHoliSetEnable", fresh);
    prompt.answer(A::Yes, kSend);
    Click("ButtonSetTOUHolidaySetting");
    ASSERT_FALSE(Queue().isEmpty());
    EXPECT_EQ(form->Settings.Flag(key), fresh);
    EXPECT_FALSE(form->SettingsFieldsNotReported().contains(key));
}

TEST_F(VIHolidayPageTest, AFrameRebuiltWhileTheHolidayDialogIsOpen)
{
    QPointer<TenYearHolidayEditor> editor = Open();
    ASSERT_TRUE(editor);
    QPointer<HolidayCodeDialog> dialog;
    QPointer<TFormDeviceUI> oldFrame = Frame();
    RunDialog([&](HolidayCodeDialog& d) {
        dialog = &d;
        form->FreeDeviceUI();
        form->ShowDeviceUI();
    });
    EXPECT_TRUE(dialog.isNull());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->OpenDialog(), nullptr);
    EXPECT_NE(form->UIFrame, oldFrame.data());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(oldFrame.isNull());
}

TEST_F(VIHolidayPageTest, ARangeOfMoreThanTenYearsIsRefused)
{
    struct Range {
        const char* start;
        const char* end;
        bool sent;
    } ranges[] = {{"2016", "2025", true}, {"2016", "2016", true}, {"2016", "2026", false}, {"2016", "2015", false}};
    Make(2);
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.end);
        ReadableModel(form->Settings, r.start, r.end);
        Reopen();
        if (r.sent)
            prompt.answer(A::Yes, kSend);
        else
            prompt.answer(A::Yes, kSend).answer(A::Ok, kScope);
        Click("ButtonSetTOUHolidaySetting");
        EXPECT_EQ(Queue().size(), r.sent ? 27 : 0);
    }
}

// The writer refuses the meter's span of years: the entries, year and count typed beside it stay
// out of the model (an Export files none of them, the page made anew shows the model's) and on
// the page as changes not sent.
TEST_F(VIHolidayPageTest, ARefusedSpanLeavesNoTypedEntryInTheModel)
{
    Make(2);
    ReadableModel(form->Settings, "2016", "2030");
    ASSERT_TRUE(Reopen());
    Type("EditYear4Hiliday17", QStringLiteral("05-01 02"));
    Type("EditYearSettings5", QStringLiteral("2020"));
    Type("EditHolidayNum5", QStringLiteral("17"));
    prompt.answer(A::Yes, kSend).answer(A::Ok, kScope);
    Click("ButtonSetTOUHolidaySetting");
    EXPECT_TRUE(Queue().isEmpty());
    EXPECT_EQ(form->Settings.Text(QStringLiteral("Year4Hiliday17")), QStringLiteral("00-00 00"));
    EXPECT_EQ(form->Settings.Text(QStringLiteral("YearSettings5")), QStringLiteral("0"));
    EXPECT_EQ(form->Settings.Text(QStringLiteral("HolidayNum5")), QStringLiteral("0"));
    EXPECT_EQ(EditText("EditYear4Hiliday17"), QStringLiteral("05-01 02"));
    EXPECT_TRUE(page()->HoldsUnsentChanges());

    Frame()->ShowPage(TFormDornixVIForm::PageTOUSettings);
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(EditText("EditYear4Hiliday17"), QStringLiteral("00-00 00"));
    EXPECT_EQ(EditText("EditYearSettings5"), QStringLiteral("0"));
}

// A table's entry falls in its table's year, held or typed: a leap day typed for a year that has
// none is refused naming the entry and quoting it, and leaves the model as it was (also when the
// page is stored after it); a table of no year judges the day alone. The meter's own leap day in
// such a year goes back as it reported it.
TEST_F(VIHolidayPageTest, ATypedEntryMustBeADayOfItsTablesYear)
{
    struct Case {
        const char* heldYear;
        const char* typedYear;  // typed into the slot's year edit, or none
        const char* entry;
        bool sent;
    } cases[] = {
        {"2027", nullptr, "02-29 1", false}, {"2028", nullptr, "02-29 1", true}, {"2000", nullptr, "02-29 1", true},
        {"2027", nullptr, "02-28 1", true},  {"2028", "2029", "2-29 1", false},  {"2027", "2032", "02-29 1", true},
        {"2030", "2099", "02-29 1", false},  {"0", nullptr, "02-29 1", true},    {"2027", nullptr, "04-31 1", false},
    };
    Make(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.heldYear) + " " + (c.typedYear ? c.typedYear : "-") + " " + c.entry);
        ReadableModel(form->Settings, "2000", "2009");
        form->Settings.SetText(QStringLiteral("YearSettings1"), QLatin1String(c.heldYear));
        ASSERT_TRUE(Reopen());
        if (c.typedYear)
            Type("EditYearSettings1", QLatin1String(c.typedYear));
        Type("EditYear0Hiliday1", QLatin1String(c.entry));
        if (c.sent)
            prompt.answer(A::Yes, kSend);
        else
            prompt.answer(A::Yes, kSend).answer(A::Ok);
        Click("ButtonSetTOUHolidaySetting");
        if (c.sent) {
            EXPECT_EQ(Queue().size(), 27);
            EXPECT_EQ(form->Settings.Text(QStringLiteral("Year0Hiliday1")), QLatin1String(c.entry));
            continue;
        }
        EXPECT_TRUE(Queue().isEmpty());
        ASSERT_FALSE(prompt.records().isEmpty());
        const QString year = QLatin1String(c.typedYear ? c.typedYear : c.heldYear);
        const QString refusal = QString::fromLatin1(c.entry).startsWith(QLatin1String("04"))
                                    ? QStringLiteral("month 4 has no day 31.")
                                    : QStringLiteral("month 2 has no day 29.");
        EXPECT_EQ(prompt.records().last().text, QStringLiteral("1st Year Holidays, entry 1: \"%1\" is not a day of %2: %3")
                                                    .arg(QLatin1String(c.entry), year, refusal));
        EXPECT_EQ(form->Settings.Text(QStringLiteral("Year0Hiliday1")), QStringLiteral("00-00 00"));
        page()->StoreToModel();
        EXPECT_EQ(form->Settings.Text(QStringLiteral("Year0Hiliday1")), QStringLiteral("00-00 00"));
    }

    // The meter's leap day in 2027 goes back word for word from the untouched page.
    ReadableModel(form->Settings, "2027", "2027");
    form->Settings.SetText(QStringLiteral("YearSettings1"), QStringLiteral("2027"));
    form->Settings.SetText(QStringLiteral("HolidayNum1"), QStringLiteral("1"));
    form->Settings.SetText(QStringLiteral("Year0Hiliday1"), QStringLiteral("02-29 1"));
    ASSERT_TRUE(Reopen());
    prompt.answer(A::Yes, kSend);
    Click("ButtonSetTOUHolidaySetting");
    ASSERT_EQ(Queue().size(), 27);
    EXPECT_TRUE(Queue()[2].startsWith(QStringLiteral("01,10,7B,00,00,5C,B8,00,02,00,1D,00,01,"))) << Queue()[2].toStdString();
}

// A table's year changed alone moves the meter's entries of that table into it: a year without
// 29 February is refused while one of them falls on it, naming the year's field and quoting it
// as typed; the model keeps the year it held, also when the page is stored after it. A leap year,
// no year (0), another table's year, an entry typed away from the day, or an entry that is no day
// of any year (the meter's 04-31) leave the year free.
TEST_F(VIHolidayPageTest, AYearChangedAloneMustHaveEveryDayOfItsTable)
{
    struct Case {
        const char* heldYear;
        const char* typedYear;
        int slot;                 // whose year is typed
        const char* entry30;      // the meter's entry 30 of the first table
        const char* typedEntry30; // typed over it, or none
        const char* refusal;      // the refusal's text, "" when sent; %1 the year typed
    } cases[] = {
        {"2028", "2027", 1, "02-29 01", nullptr,
         "1st Year Holidays, Settings Year: \"%1\" is not a year of every holiday of its table: 1st Year Holidays, "
         "entry 30 holds \"02-29 01\", and month 2 of 2027 has no day 29."},
        {"0", "2100 ", 1, "02-29 01", nullptr, "1st Year Holidays, Settings Year: \"%1\" is not 0 or a year of 2000-2099."},
        {"2150", " 2099", 1, "02-29 01", nullptr,
         "1st Year Holidays, Settings Year: \"%1\" is not a year of every holiday of its table: 1st Year Holidays, "
         "entry 30 holds \"02-29 01\", and month 2 of 2099 has no day 29."},
        {"2028", "2032", 1, "02-29 01", nullptr, ""},
        {"2028", "2000", 1, "02-29 01", nullptr, ""},
        {"2028", "0", 1, "02-29 01", nullptr, ""},
        {"2028", "2027", 2, "02-29 01", nullptr, ""},
        {"2028", "2027", 1, "02-29 01", "03-01 1", ""},
        {"2028", "2027", 1, "04-31 01", nullptr, ""},
        // A year that is no year leaves the table's year as held: an entry typed is judged by it.
        {"2027", "20x7", 1, "00-00 00", "2-29 1",
         "1st Year Holidays, entry 30: \"2-29 1\" is not a day of 2027: month 2 has no day 29."},
    };
    Make(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.heldYear) + " " + c.typedYear + " slot " + std::to_string(c.slot) + " " + c.entry30);
        ReadableModel(form->Settings, "2020", "2029");
        form->Settings.SetText(QStringLiteral("YearSettings1"), QLatin1String(c.heldYear));
        form->Settings.SetText(QStringLiteral("YearSettings2"), QLatin1String(c.heldYear));
        form->Settings.SetText(QStringLiteral("Year0Hiliday30"), QLatin1String(c.entry30));
        ASSERT_TRUE(Reopen());
        const QString yearEdit = QStringLiteral("EditYearSettings%1").arg(c.slot);
        Type(yearEdit, QLatin1String(c.typedYear));
        if (c.typedEntry30)
            Type("EditYear0Hiliday30", QLatin1String(c.typedEntry30));
        prompt.answer(A::Yes, kSend);
        if (*c.refusal)
            prompt.answer(A::Ok);
        Click("ButtonSetTOUHolidaySetting");
        const QString yearKey = QStringLiteral("YearSettings%1").arg(c.slot);
        if (!*c.refusal) {
            EXPECT_EQ(Queue().size(), 27);
            EXPECT_EQ(form->Settings.Text(yearKey), QLatin1String(c.typedYear));
            EXPECT_EQ(form->Settings.Text(QStringLiteral("Year0Hiliday30")),
                      QLatin1String(c.typedEntry30 ? c.typedEntry30 : c.entry30));
            continue;
        }
        EXPECT_TRUE(Queue().isEmpty());
        ASSERT_FALSE(prompt.records().isEmpty());
        EXPECT_EQ(prompt.records().last().text,
                  QString::fromLatin1(c.refusal).replace(QStringLiteral("%1"), QLatin1String(c.typedYear)));
        EXPECT_EQ(form->Settings.Text(yearKey), QLatin1String(c.heldYear));
        page()->StoreToModel();
        EXPECT_EQ(form->Settings.Text(yearKey), QLatin1String(c.heldYear));
        EXPECT_EQ(form->Settings.Text(QStringLiteral("Year0Hiliday30")), QLatin1String(c.entry30));
        EXPECT_EQ(EditText(yearEdit), QLatin1String(c.typedYear));
    }
}

TEST_F(VIHolidayPageTest, TheMakeButtonFollowsTheCheckBoxAndSurvivesThePage)
{
    ASSERT_TRUE(Open());
    EXPECT_FALSE(Find<QPushButton>("ButtonHolidaySetting")->isEnabled());
    Tick("CheckHoliSetEnable", true);
    EXPECT_TRUE(Find<QPushButton>("ButtonHolidaySetting")->isEnabled());
    EXPECT_TRUE(Queue().isEmpty());
    // Another page and back: the box as last stored, the button as last clicked.
    Frame()->ShowPage(TFormDornixVIForm::PageTOUSettings);
    Reopen();
    EXPECT_FALSE(Find<QCheckBox>("CheckHoliSetEnable")->isChecked());
    EXPECT_TRUE(Find<QPushButton>("ButtonHolidaySetting")->isEnabled());
    // The meter's year block with register 0 = 5 ticks the box and enables the button.
    Tick("CheckHoliSetEnable", true);
    Tick("CheckHoliSetEnable", false);
    Reply(0x7AEA, 3, [](QList<uint16_t>& w) { w[0] = 5, w[1] = 2016, w[2] = 2025; });
    EXPECT_TRUE(Find<QCheckBox>("CheckHoliSetEnable")->isChecked());
    EXPECT_TRUE(Find<QPushButton>("ButtonHolidaySetting")->isEnabled());
    EXPECT_EQ(EditText("EditHolidayEndYear"), QStringLiteral("2025"));
}

TEST_F(VIHolidayPageTest, GenerateFillsThePageAndStoresTheRows)
{
    ASSERT_TRUE(Open());
    Type("EditHolidayStartYear", QStringLiteral("2015"));
    Type("EditHolidayEndYear", QStringLiteral("2024"));
    Tick("CheckHoliSetEnable", true);
    bool generateEnabled = false;
    int result = -1;
    RunDialog([&](HolidayCodeDialog& d) {
        generateEnabled = d.ButtonGenerate->isEnabled();
        EXPECT_EQ(d.ButtonGenerate->objectName(), QStringLiteral("ButtonSetTOUHolidayCodeDefSettings"));
        FillQuiet(d);
        SetRow(d, 1, QStringLiteral("12/25/2016"), 1, 2);
        d.ButtonGenerate->click();
        result = d.result();
    });
    EXPECT_TRUE(generateEnabled);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(EditText("EditYearSettings1"), QStringLiteral("2015"));
    EXPECT_EQ(EditText("EditHolidayNum1"), QStringLiteral("0"));
    EXPECT_EQ(EditText("EditYear0Hiliday1"), QStringLiteral("00-00 00"));
    EXPECT_EQ(EditText("EditYearSettings2"), QStringLiteral("2016"));
    EXPECT_EQ(EditText("EditHolidayNum2"), QStringLiteral("1"));
    EXPECT_EQ(EditText("EditYear1Hiliday1"), QStringLiteral("12-25 3"));
    EXPECT_EQ(EditText("EditYear9Hiliday1"), QStringLiteral("12-25 3"));
    // The rows reached the model as typed; the page's tables only with its own Update Device.
    EXPECT_EQ(form->Settings.Text(QStringLiteral("ActualDate1")), QStringLiteral("12/25/2016"));
    EXPECT_EQ(form->Settings.Choice(QStringLiteral("HolidayCode1")), 1);
    EXPECT_EQ(form->Settings.Choice(QStringLiteral("Sched1")), 2);
    EXPECT_EQ(form->Settings.Text(QStringLiteral("Year1Hiliday1")), QString());
    EXPECT_EQ(Frame()->CurrentPage->findChild<HolidayCodeDialog*>(), nullptr);
    EXPECT_TRUE(Queue().isEmpty());
}

TEST_F(VIHolidayPageTest, GenerateIsForAPollingMeterAndCloseKeepsTheModel)
{
    ASSERT_TRUE(Open(false));
    form->Settings.SetText(QStringLiteral("ActualDate2"), QStringLiteral("07/04/2016"));
    RunDialog([&](HolidayCodeDialog& d) {
        EXPECT_FALSE(d.ButtonGenerate->isEnabled());
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EditActualDate2"))->text(), QStringLiteral("07/04/2016"));
        SetRow(d, 2, QStringLiteral("01/01/2020"), 3, 3);
        d.findChild<QPushButton*>(QStringLiteral("ButtonClose"))->click();
    });
    EXPECT_EQ(form->Settings.Text(QStringLiteral("ActualDate2")), QStringLiteral("07/04/2016"));
    EXPECT_EQ(form->Settings.Choice(QStringLiteral("HolidayCode2")), 0);
}

// A row the user left without a code stops the generation and stores -1; a value the meter holds
// outside the lists shows as read and stays.
TEST_F(VIHolidayPageTest, RowsWithoutCodeLeaveThePageAndStoreMinusOne)
{
    ASSERT_TRUE(Open());
    form->Settings.SetChoice(QStringLiteral("HolidayCode3"), 7);
    form->Settings.SetChoice(QStringLiteral("Sched4"), 14);
    Type("EditHolidayStartYear", QStringLiteral("2016"));
    Type("EditHolidayEndYear", QStringLiteral("2017"));
    prompt.answer(A::Ok, kIncomplete);
    RunDialog([&](HolidayCodeDialog& d) {
        for (int n = 1; n <= 50; ++n)
            d.findChild<QLineEdit*>(QStringLiteral("EditActualDate%1").arg(n))->setText(QStringLiteral("01/01/2000"));
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("CBHolidayCode3"))->currentText(), QStringLiteral("(as read: 7)"));
        SetRow(d, 1, QStringLiteral("1/1/2016"), 1, 0);
        d.findChild<QComboBox*>(QStringLiteral("CBHolidayCode3"))->setCurrentIndex(-1);
        d.ButtonGenerate->click();
    });
    EXPECT_EQ(EditText("EditYearSettings1"), QString());
    EXPECT_EQ(form->Settings.Choice(QStringLiteral("HolidayCode3")), -1);
    EXPECT_EQ(form->Settings.Choice(QStringLiteral("Sched4")), 14);
}

TEST_F(VIHolidayPageTest, AFailingGenerationClosesFirstThenReportsTheError)
{
    ASSERT_TRUE(Open());
    Type("EditHolidayStartYear", QStringLiteral("2016"));
    Type("EditHolidayEndYear", QStringLiteral("2016"));
    const QString fullYears = QStringLiteral("In ,2016, the extra holiday schedules is invalid");
    prompt.answer(A::Ok, fullYears).answer(A::Ok);
    RunDialog([&](HolidayCodeDialog& d) {
        FillQuiet(d);
        for (int n = 1; n <= 30; ++n)
            SetRow(d, n, QStringLiteral("1/1/2016"), 1, 0);
        SetRow(d, 40, QString(), 1, 0);  // an empty date: no year to read
        d.ButtonGenerate->click();
    });
    ASSERT_EQ(prompt.records().size(), 2);
    EXPECT_EQ(prompt.records()[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(EditText("EditYearSettings1"), QString());
    EXPECT_EQ(form->Settings.Text(QStringLiteral("ActualDate40")), QString());
    EXPECT_EQ(form->Settings.Text(QStringLiteral("ActualDate1")), QStringLiteral("1/1/2016"));
}

// The meter's definitions: 12/25/2016 code 1 in row 1, 07/04/2017 code 1 in row 2, the
// others 00/00/2000 code 0.
void MeterDefinitions(QList<uint16_t>& w) { w[0] = 0x0C19, w[1] = 0x1001, w[2] = 0x0704, w[3] = 0x1101; }

TEST_F(VIHolidayPageTest, AReplyWhileTheDialogHoldsEditsKeepsThemAndRefreshesTheRest)
{
    Make(2);
    ReadableModel(form->Settings, "2016", "2025");
    ASSERT_TRUE(Reopen());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rules.pmt"));
    HolidayDefinitions rules;
    rules.dates.fill(QStringLiteral("01/01/2001"));
    rules.dates[2] = QStringLiteral("1/1/2018");
    rules.codes[2] = HolidayWeekendToWeekday;
    QString error;
    ASSERT_TRUE(SaveHolidayRules(file, rules, error));

    Type("EditHolidayStartYear", QStringLiteral("2016"));
    Type("EditHolidayEndYear", QStringLiteral("2025"));
    prompt.answerOpenFile(file);
    RunDialog([&](HolidayCodeDialog& d) {
        EXPECT_FALSE(d.HoldsUnsentChanges());
        // Row 1 typed; every row loaded from a rule file.
        d.findChild<QPushButton*>(QStringLiteral("ButtonLoad"))->click();
        SetRow(d, 1, QStringLiteral("5/1/2016"), 1, 4);
        EXPECT_TRUE(d.HoldsUnsentChanges());
        EXPECT_FALSE(d.findChild<QLabel*>(QStringLiteral("LabelUnsentChanges"))->isHidden());
        Reply(0xF700, 100, MeterDefinitions);
        EXPECT_EQ(Date(d, 1), QStringLiteral("5/1/2016"));
        EXPECT_EQ(Date(d, 2), QStringLiteral("01/01/2001"));  // as loaded, not the meter's 07/04/2017
        EXPECT_EQ(Date(d, 3), QStringLiteral("1/1/2018"));
        EXPECT_EQ(Code(d, 3), HolidayWeekendToWeekday);
        EXPECT_TRUE(page()->HoldsUnsentChanges());

        // A row put back to what the model showed is the model's again: the next reply moves it.
        SetRow(d, 2, QStringLiteral("01/01/2000"), 0, 0);
        Reply(0xF700, 100, MeterDefinitions);
        EXPECT_EQ(Date(d, 2), QStringLiteral("07/04/2017"));
        EXPECT_EQ(Code(d, 2), 1);
        d.ButtonGenerate->click();
    });
    // Generated: the tables on the page, the rows in the model; a late reply of the meter's
    // definitions replaces neither.
    EXPECT_EQ(EditText("EditYear0Hiliday1"), QStringLiteral("05-01 5"));
    Reply(0xF700, 100, MeterDefinitions);
    Reply(0x7B00, 93);
    EXPECT_EQ(EditText("EditYear0Hiliday1"), QStringLiteral("05-01 5"));
    EXPECT_EQ(form->Settings.Text(QStringLiteral("ActualDate1")), QStringLiteral("5/1/2016"));
    EXPECT_EQ(form->Settings.Text(QStringLiteral("ActualDate3")), QStringLiteral("1/1/2018"));
    EXPECT_TRUE(page()->HoldsUnsentChanges());
    EXPECT_FALSE(Find<QLabel>("LabelUnsentChanges")->isHidden());

    // Update Device sends what the page and the dialog held and ends the state; the read-backs
    // then show the meter again.
    prompt.answer(A::Yes, kSend);
    Click("ButtonSetTOUHolidaySetting");
    ASSERT_EQ(Queue().size(), 27);
    EXPECT_TRUE(Queue()[12].startsWith(QStringLiteral("01,6A,F7,00,00,64,C8,05,01,10,01,")));
    EXPECT_FALSE(page()->HoldsUnsentChanges());
    EXPECT_TRUE(Find<QLabel>("LabelUnsentChanges")->isHidden());
    Reply(0xF700, 100, MeterDefinitions);
    Reply(0x7B00, 93);
    EXPECT_EQ(EditText("EditYear0Hiliday1"), QStringLiteral("00-00 00"));
    EXPECT_EQ(form->Settings.Text(QStringLiteral("ActualDate1")), QStringLiteral("12/25/2016"));
}

// Answers what the window queued, as a meter that refuses every write (02) and reads zeros.
void RefuseEveryWrite(TFormDornixVIForm& form)
{
    for (QString request; form.TakePollRequest(request), !request.isEmpty(); request.clear()) {
        const int function = request.mid(3, 2).toInt(nullptr, 16);
        if (function == 0x03) {
            const uint16_t start = uint16_t(request.mid(6, 2).toInt(nullptr, 16) << 8 | request.mid(9, 2).toInt(nullptr, 16));
            const int count = request.mid(12, 2).toInt(nullptr, 16) << 8 | request.mid(15, 2).toInt(nullptr, 16);
            form.F03Response(start, QList<uint16_t>(count, 0));
        } else {
            form.ExceptionReceived(uint8_t(0x80 | function), 2);
        }
        form.AfterResponse();
    }
    QCoreApplication::processEvents();
}

// The definitions the dialog made go with the page's Update Device, and then hold nothing unsent;
// where the meter does not acknowledge the write they went in, they are a change not sent again
// (the part's own record, with the editor's notice), the model's whatever the meter's read-back
// holds, and go with the next Update. The part's record as Send All settles it is the kit's
// (SettingsPageRecordTest).
TEST_F(VIHolidayPageTest, DefinitionsTheMeterDidNotAcknowledgeStayChangesNotSent)
{
    for (const bool part : {false, true}) {
        SCOPED_TRACE(part ? "as the kit tells a part" : "Update Device");
        Make(2);
        ReadableModel(form->Settings, "2016", "2025");
        ASSERT_TRUE(Reopen());
        Type("EditHolidayStartYear", QStringLiteral("2016"));
        Type("EditHolidayEndYear", QStringLiteral("2025"));
        RunDialog([&](HolidayCodeDialog& d) {
            FillQuiet(d);
            SetRow(d, 1, QStringLiteral("5/1/2016"), 1, 4);
            d.ButtonGenerate->click();
        });
        ASSERT_TRUE(page()->HoldsUnsentChanges());
        prompt.answer(A::Yes, kSend);
        Click("ButtonSetTOUHolidaySetting");
        ASSERT_TRUE(std::any_of(Queue().cbegin(), Queue().cend(), [](const QString& request) {
            return request.startsWith(QStringLiteral("01,6A,F7,00,00,64,C8,05,01,10,01,"));
        })) << "the definitions went";
        EXPECT_FALSE(page()->HoldsUnsentChanges()) << "sent";
        EXPECT_TRUE(Find<QLabel>("LabelUnsentChanges")->isHidden());

        if (part) {
            // Send All tells the page's parts so where the group went unacknowledged.
            page()->ChangesNotAcknowledged();
            Queue().clear();
        } else {
            prompt.answer(A::Ok);
            RefuseEveryWrite(*form);
            EXPECT_EQ(prompt.pendingAnswers(), 0) << "the command's box";
        }
        EXPECT_TRUE(page()->HoldsUnsentChanges()) << "not acknowledged";
        EXPECT_FALSE(Find<QLabel>("LabelUnsentChanges")->isHidden());
        EXPECT_EQ(form->Settings.Text(QStringLiteral("ActualDate1")), QStringLiteral("5/1/2016"))
            << "the read-back of the meter's definitions replaces none";

        prompt.answer(A::Yes, kSend);
        Click("ButtonSetTOUHolidaySetting");
        EXPECT_TRUE(std::any_of(Queue().cbegin(), Queue().cend(), [](const QString& request) {
            return request.startsWith(QStringLiteral("01,6A,F7,00,00,64,C8,05,01,10,01,"));
        })) << "they go again";
        EXPECT_FALSE(page()->HoldsUnsentChanges());
        Queue().clear();
    }
}

// --- series N ----------------------------------------------------------------------------------

class NHolidayPageTest : public NPages {
};

TEST_F(NHolidayPageTest, TheFirmwareChoosesTheAddressesAndNoEnableWriteLeads)
{
    struct MapCase {
        const char* firmware;
        const char* years;
        const char* lastTable;
    } cases[] = {{"3.00", "01,10,0A,EA,00,03,06", "01,10,0E,3C,00,5C,B8"},
                 {"3.01", "01,10,11,2F,00,03,06", "01,10,18,3C,00,5C,B8"}};
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.firmware);
        Make(2, c.firmware);
        ReadableModel(form->Settings, "2016", "2025");
        Frame()->ShowPage(TFormDornixTNForm::PageTOUHolidaySettings);
        Queue().clear();
        prompt.answer(A::Yes, kSend);
        Click("ButtonSetTOUHolidaySetting");
        const QStringList& q = Queue();
        ASSERT_EQ(q.size(), 26);
        EXPECT_TRUE(q[0].startsWith(QLatin1String(c.years)));
        EXPECT_TRUE(q[10].startsWith(QLatin1String(c.lastTable)));
        EXPECT_TRUE(q[11].startsWith(QStringLiteral("01,6A,F6,00,00,64,C8")));
    }
}

// A definition the meter holds goes back as it is, an unset date with month 0 included; a date
// the user types must be a day of its month, and a refused one keeps the dialog as it is.
TEST_F(NHolidayPageTest, TypedDatesAreCheckedWhileTheMetersGoBackAsHeld)
{
    Make(2, "3.01");
    ReadableModel(form->Settings, "2016", "2025");
    Frame()->ShowPage(TFormDornixTNForm::PageTOUHolidaySettings);
    Reply(0xF600, 100, [](QList<uint16_t>& w) { w[0] = 0x0001; });  // row 1: month 0, day 1, year 2000
    Queue().clear();
    const struct {
        const char* date;
        const char* refusal;  // "" when the date is one
    } typed[] = {
        {"13/45/2025", "Holiday Sched #2, Actual Date: \"13/45/2025\" is not a date MM/DD/YYYY of 2000-2099."},
        {"2/29/2025", "Holiday Sched #2, Actual Date: \"2/29/2025\" is not a date MM/DD/YYYY of 2000-2099."},
        {"00/01/2000", "Holiday Sched #2, Actual Date: \"00/01/2000\" is not a date MM/DD/YYYY of 2000-2099."},
        {"1x/5/2025", "Holiday Sched #2, Actual Date: \"1x/5/2025\" is not a date MM/DD/YYYY of 2000-2099."},
        {"1/5/1999", "Holiday Sched #2, Actual Date: \"1/5/1999\" is not a date MM/DD/YYYY of 2000-2099."},
        {"1/5/2100", "Holiday Sched #2, Actual Date: \"1/5/2100\" is not a date MM/DD/YYYY of 2000-2099."},
        {"2/29/2024", ""},
    };
    for (const auto& row : typed)
        if (*row.refusal)
            prompt.answer(A::Ok, QLatin1String(row.refusal));
    PageDialogRunner = [&](QDialog& dialog) {
        auto& d = static_cast<HolidayCodeDialog&>(dialog);
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EditActualDate1"))->text(), QStringLiteral("00/01/2000"));
        for (const auto& row : typed) {
            SCOPED_TRACE(row.date);
            d.findChild<QLineEdit*>(QStringLiteral("EditActualDate2"))->setText(QLatin1String(row.date));
            d.ButtonGenerate->click();
            // Refused: nothing generated or stored.
            if (*row.refusal) {
                EXPECT_EQ(form->Settings.Text(QStringLiteral("ActualDate2")), QStringLiteral("00/00/2000"));
            }
        }
        return dialog.result();
    };
    Tick("CheckHoliSetEnable", true);
    Click("ButtonHolidaySetting");
    PageDialogRunner = nullptr;
    EXPECT_EQ(prompt.pendingAnswers(), 0);
    EXPECT_EQ(form->Settings.Text(QStringLiteral("ActualDate2")), QStringLiteral("2/29/2024"));
    EXPECT_EQ(EditText("EditYearSettings9"), QStringLiteral("2024"));

    prompt.answer(A::Yes, kSend);
    Click("ButtonSetTOUHolidaySetting");
    ASSERT_EQ(Queue().size(), 26);
    EXPECT_TRUE(Queue()[11].startsWith(QStringLiteral("01,6A,F6,00,00,64,C8,00,01,00,00,02,1D,18,00,00,00,00,00")))
        << Queue()[11].toStdString();
}

// A code and a schedule the meter holds that none of the lists names show as such and go back as
// read when the user generates from other rows.
TEST_F(NHolidayPageTest, ACodeAndScheduleOutsideTheListsGoBackAsRead)
{
    Make(2, "3.01");
    ReadableModel(form->Settings, "2016", "2025");
    Frame()->ShowPage(TFormDornixTNForm::PageTOUHolidaySettings);
    Reply(0xF600, 100, [](QList<uint16_t>& w) { w[0] = 0x0101, w[1] = 0x6409; });  // 1 January 2100, code 9
    Reply(0xF664, 50, [](QList<uint16_t>& w) { w[0] = 20; });
    Queue().clear();
    prompt.answer(A::Ok, QStringLiteral("Holiday Sched #3, Holiday Code: 8 is not one of 0-6."));
    prompt.answer(A::Ok, QStringLiteral("Holiday Sched #4, Sched Setting: 15 is not one of 1-14."));
    PageDialogRunner = [&](QDialog& dialog) {
        auto& d = static_cast<HolidayCodeDialog&>(dialog);
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("CBHolidayCode1"))->currentText(), QStringLiteral("(as read: 9)"));
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("CBSched1"))->currentText(), QStringLiteral("(as read: 20)"));
        // Filled from a rule file, a value no item names is refused and the dialog stays.
        HolidayDefinitions filled = d.Rows();
        filled.codes[2] = 8;
        d.ShowRows(filled);
        d.ButtonGenerate->click();
        filled.codes[2] = d.Rows().codes[1];
        filled.schedules[3] = 14;
        d.ShowRows(filled);
        d.ButtonGenerate->click();
        filled.schedules[3] = 0;
        d.ShowRows(filled);
        d.findChild<QLineEdit*>(QStringLiteral("EditActualDate2"))->setText(QStringLiteral("2/29/2024"));
        d.ButtonGenerate->click();
        return dialog.result();
    };
    Tick("CheckHoliSetEnable", true);
    Click("ButtonHolidaySetting");
    PageDialogRunner = nullptr;
    EXPECT_EQ(prompt.pendingAnswers(), 0);
    EXPECT_EQ(form->Settings.Integer(QStringLiteral("HolidayCode1")), 9);
    EXPECT_EQ(form->Settings.Integer(QStringLiteral("Sched1")), 20);

    prompt.answer(A::Yes, kSend);
    Click("ButtonSetTOUHolidaySetting");
    ASSERT_EQ(Queue().size(), 26);
    EXPECT_TRUE(Queue()[11].startsWith(QStringLiteral("01,6A,F6,00,00,64,C8,01,01,64,09,02,1D,18,"))) << Queue()[11].toStdString();
    EXPECT_TRUE(Queue()[12].startsWith(QStringLiteral("01,6A,F6,64,00,32,64,00,14,"))) << Queue()[12].toStdString();
}

// A year or count the user types into the tables is checked at and past its limits (a slot's year
// 0 is an unused slot), while the meter's own go back as they are.
TEST_F(NHolidayPageTest, TypedYearsAndCountsAreCheckedAtTheirLimits)
{
    const struct {
        const char* edit;
        const char* text;
        const char* field;  // the refusal's start, naming the field by its captions; nullptr: accepted
    } rows[] = {
        {"EditYearSettings3", "2000", nullptr},     {"EditYearSettings3", "2099", nullptr},
        {"EditYearSettings3", "0", nullptr},
        {"EditYearSettings3", "1999", "3rd Year Holidays, Settings Year: \"1999\" is not 0 or a year of 2000-2099."},
        {"EditYearSettings3", "2100", "3rd Year Holidays, Settings Year: \"2100\""},
        {"EditYearSettings3", "2025x", "3rd Year Holidays, Settings Year: \"2025x\""},
        {"EditHolidayNum3", "30", nullptr},
        {"EditHolidayNum3", "31", "3rd Year Holidays, Holiday Number: \"31\" is not a whole number of 0-30."},
        {"EditHolidayNum3", "-1", "3rd Year Holidays, Holiday Number: \"-1\""},
        {"EditHolidayStartYear", "1999", "Start Year: \"1999\" is not a whole number of 2000-2099."},
        {"EditHolidayEndYear", "2100", "Ending Year: \"2100\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.edit) + " " + row.text);
        Make(2, "3.01");
        ReadableModel(form->Settings, "2016", "2025");
        form->Settings.SetText(QStringLiteral("HolidayNum5"), QStringLiteral("300"));  // as the meter holds it
        Frame()->ShowPage(TFormDornixTNForm::PageTOUHolidaySettings);
        Queue().clear();
        Type(QLatin1String(row.edit), QLatin1String(row.text));
        prompt.answer(A::Yes, kSend);
        if (row.field)
            prompt.answer(A::Ok);
        Click("ButtonSetTOUHolidaySetting");
        if (row.field) {
            EXPECT_TRUE(Queue().isEmpty());
            ASSERT_FALSE(prompt.records().isEmpty());
            EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
            EXPECT_TRUE(prompt.records().last().text.startsWith(QLatin1String(row.field)))
                << prompt.records().last().text.toStdString();
            // Refused, the entry never reached the model ("EditHolidayNum3" edits "HolidayNum3").
            EXPECT_NE(form->Settings.Text(QString::fromLatin1(row.edit).mid(4)), QLatin1String(row.text));
        } else {
            ASSERT_EQ(Queue().size(), 26);
            // The fifth table ends with its year and count: the meter's count 300 as it was.
            EXPECT_TRUE(Queue()[5].endsWith(QStringLiteral(",00,00,01,2C"))) << Queue()[5].toStdString();
        }
    }
}

TEST_F(NHolidayPageTest, TheFullYearsMessageIsTheSeries)
{
    Make(2, "3.01");
    Frame()->ShowPage(TFormDornixTNForm::PageTOUHolidaySettings);
    Type("EditHolidayStartYear", QStringLiteral("2020"));
    Type("EditHolidayEndYear", QStringLiteral("2021"));
    prompt.answer(A::Ok, QStringLiteral("In ,2020,the extra holiday schedules is invalid"));
    PageDialogRunner = [](QDialog& dialog) {
        auto& d = static_cast<HolidayCodeDialog&>(dialog);
        HolidayDefinitions rows = QuietDefinitions();
        for (int n = 0; n < 30; ++n)
            rows.dates[n] = QStringLiteral("3/%1/2020").arg(n + 1);
        d.ShowRows(rows);
        d.ButtonGenerate->click();
        return dialog.result();
    };
    Tick("CheckHoliSetEnable", true);
    Click("ButtonHolidaySetting");
    PageDialogRunner = nullptr;
    EXPECT_EQ(EditText("EditHolidayNum1"), QStringLiteral("30"));
    EXPECT_EQ(EditText("EditYear0Hiliday30"), QStringLiteral("03-30 1"));
    EXPECT_EQ(EditText("EditHolidayNum2"), QStringLiteral("0"));
}

}  // namespace
