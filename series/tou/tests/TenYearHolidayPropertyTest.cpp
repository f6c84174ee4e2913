// Seeded properties of the ten-year holiday page, in the windows of its three series: every table
// "Make Holiday Settings" generates goes to the meter, and a table's year changed alone is refused
// when it would leave one of the table's entries on a day it lacks, the model keeping the year.
// NORVEXA_SEED picks the first seed, NORVEXA_PROPERTY_RUNS how many run (a failure names its seed).

#include "device/PageDialog.h"
#include "TOUTestSupport.h"
#include "tests/support/PropertySeed.h"

#include "series/selvar680/frmSelvar680Form.h"
#include "series/selvar680/tests/Selvar680FrameFixture.h"
#include "series/tou/TOUEntries.h"
#include "series/tou/TOUSettingsAccess.h"

#include <QDate>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace {

using A = UserPrompt::Answer;
const QString kSend = QStringLiteral("Are you sure you want to send these parameters to the device?");
const char* const kOrdinals[10] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th"};

// Draws per seed of each property; the window is made once per seed.
constexpr int kDraws = 10;

QString EntryKey(int k, int n) { return QStringLiteral("Year%1Hiliday%2").arg(k - 1).arg(n); }
QString YearKey(int k) { return QStringLiteral("YearSettings%1").arg(k); }

class Draw {
public:
    explicit Draw(unsigned seed) : m_random(seed) {}
    int Below(int n) { return int(m_random() % unsigned(n)); }
    bool OneIn(int n) { return Below(n) == 0; }

    // A year of 2000-2099, leap or not about as often, the ends of the century among them.
    int Year()
    {
        switch (Below(6)) {
        case 0: return OneIn(2) ? 2000 : 2099;
        case 1: return 2096 + Below(4);
        case 2: return 2000 + 4 * Below(25);  // a leap year
        default: return 2000 + Below(100);
        }
    }
    // A day of the calendar as a user types it for a holiday of some year: 29 February often, the
    // days about New Year (which the moving codes carry across it), or any day.
    QDate Day(int year)
    {
        switch (Below(4)) {
        case 0: return QDate(year - year % 4, 2, 29);  // the leap year of year's four
        case 1: return OneIn(2) ? QDate(year, 12, 24 + Below(8)) : QDate(year, 1, 1 + Below(7));
        default: {
            const QDate first(year, 1, 1);
            return first.addDays(Below(first.daysInYear()));
        }
        }
    }
    // A date as the dialog's date edit takes it: "MM/DD/YYYY", or with one-digit month and day.
    QString DateText(const QDate& d)
    {
        return OneIn(2) ? d.toString(QStringLiteral("MM/dd/yyyy")) : d.toString(QStringLiteral("M/d/yyyy"));
    }
    // An entry "MM-DD ID" of a day: as the meter reports it, or as a user types it.
    QString Entry(int month, int day, bool typed)
    {
        const int schedule = 1 + Below(14);
        return typed ? QStringLiteral("%1-%2 %3").arg(month).arg(day).arg(schedule)
                     : QStringLiteral("%1-%2 %3").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'))
                           .arg(schedule, 2, 10, QLatin1Char('0'));
    }

private:
    std::mt19937 m_random;
};

bool IsLeapDay(const QString& entry)
{
    static const QRegularExpression fields(QStringLiteral("^\\s*0*2[ \\-/:]+0*29[ \\-/:]+\\d+\\s*$"));
    return fields.match(entry).hasMatch();
}

// What the three series' windows give the properties: their holiday page made anew from the model.
class HolidayWindow {
public:
    virtual ~HolidayWindow() = default;
    virtual TenYearHolidayEditor* Reopen() = 0;
    virtual ScriptedPrompt& Prompt() = 0;
    virtual const char* Series() const = 0;
    virtual qsizetype Requests() const = 0;  // the request texts a write queues
};

// The model of an untouched meter: its years and the tables given, the definitions unset.
void FillModel(TOUSettingsAccess& model, int start, int end)
{
    model.SetText(QStringLiteral("HolidayStartYear"), QString::number(start));
    model.SetText(QStringLiteral("HolidayEndYear"), QString::number(end));
    for (int k = 1; k <= 10; ++k) {
        model.SetText(YearKey(k), QStringLiteral("0"));
        model.SetText(QStringLiteral("HolidayNum%1").arg(k), QStringLiteral("0"));
        for (int n = 1; n <= 30; ++n)
            model.SetText(EntryKey(k, n), QStringLiteral("00-00 00"));
    }
    for (int n = 1; n <= 50; ++n) {
        model.SetText(QStringLiteral("ActualDate%1").arg(n), QStringLiteral("00/00/2000"));
        model.SetChoice(QStringLiteral("HolidayCode%1").arg(n), 0);
        model.SetChoice(QStringLiteral("Sched%1").arg(n), 0);
    }
}

// "Make Holiday Settings" from definitions a user types (dates of 2000-2099, every code and
// schedule the lists offer) beside the meter's unset rows, over a range of up to ten years of
// 2000-2099: every entry generated is a day of its table's year, and "Update Device" sends the
// tables as generated.
void GeneratedTablesGo(HolidayWindow& window, unsigned seed)
{
    Draw draw(seed);
    TenYearHolidayEditor* page = window.Reopen();
    for (int i = 0; i < kDraws; ++i) {
        const int start = draw.Year();
        const int end = std::min(2099, start + draw.Below(10));
        ASSERT_TRUE(page);
        FillModel(page->Access(), 2016, 2025);
        page = window.Reopen();
        HolidayDefinitions rows;
        const int typedRows = 1 + draw.Below(12);  // at most 24 entries a year: no table fills
        QStringList drawn;
        for (int n = 0; n < HolidayDefinitions::Count; ++n) {
            rows.dates[n] = QStringLiteral("00/00/2000");
            if (n >= typedRows)
                continue;
            // Mostly a year of the range or the one before it, so that the rows fill it.
            const int year = draw.OneIn(4) ? draw.Year() : std::max(2000, start - draw.Below(2) + draw.Below(end - start + 1));
            rows.dates[n] = draw.DateText(draw.Day(year));
            rows.codes[n] = draw.Below(HolidayWeekendToWeekday + 1);
            rows.schedules[n] = draw.Below(HolidayCodeSchedules);
            drawn << QStringLiteral("%1 code %2 sched %3").arg(rows.dates[n]).arg(rows.codes[n]).arg(rows.schedules[n] + 1);
        }
        const std::string what = std::string(window.Series()) + " seed " + std::to_string(seed) + " draw "
            + std::to_string(i) + ": " + QString::number(start).toStdString() + "-" + QString::number(end).toStdString()
            + " from " + drawn.join(QStringLiteral(", ")).toStdString();
        SCOPED_TRACE(what);
        page->Control<QLineEdit>(QStringLiteral("EditHolidayStartYear"))->setText(QString::number(start));
        page->Control<QLineEdit>(QStringLiteral("EditHolidayEndYear"))->setText(QString::number(end));
        page->Control<QCheckBox>(QStringLiteral("CheckHoliSetEnable"))->setChecked(true);
        const qsizetype shown = window.Prompt().records().size();
        PageDialogRunner = [&](QDialog& dialog) {
            auto& d = static_cast<HolidayCodeDialog&>(dialog);
            d.ShowRows(rows);
            d.ButtonGenerate->click();
            return dialog.result();
        };
        page->ButtonHolidaySetting->click();
        PageDialogRunner = nullptr;
        ASSERT_EQ(window.Prompt().records().size(), shown) << "Generate said: "
                                                           << window.Prompt().texts().mid(shown).join(u'|').toStdString();
        // Each table holds days of its own year only.
        for (int k = 1; k <= 10; ++k) {
            const QString year = page->Control<QLineEdit>(QStringLiteral("Edit") + YearKey(k))->text();
            EXPECT_EQ(year, k <= end - start + 1 ? QString::number(start + k - 1) : QStringLiteral("0"));
            for (int n = 1; n <= 30; ++n) {
                const QString entry = page->Control<QLineEdit>(QStringLiteral("Edit") + EntryKey(k, n))->text();
                try {
                    CheckTypedTOUEntry(EntryKey(k, n), entry, HolidayCodeSchedules, year.toInt());
                } catch (const ConversionError& error) {
                    ADD_FAILURE() << error.message().toStdString();
                }
            }
        }
        const qsizetype before = window.Requests();
        window.Prompt().answer(A::Yes, kSend);
        page->ButtonUpdate->click();
        ASSERT_EQ(window.Prompt().records().size(), shown + 1)
            << "Update Device refused: " << window.Prompt().texts().mid(shown).join(u'|').toStdString();
        EXPECT_GT(window.Requests(), before);
        for (int k = 1; k <= 10; ++k)
            for (int n = 1; n <= 30; ++n)
                ASSERT_EQ(page->Access().Text(EntryKey(k, n)),
                          page->Control<QLineEdit>(QStringLiteral("Edit") + EntryKey(k, n))->text());
    }
}

// A table of the meter (its year 0, a year of 2000-2099 or past it; its entries empty, days of
// the calendar, 29 February among them, and days of no month) whose year is changed to another
// (0, 2000-2099, or just outside), perhaps with entries of it typed beside: the write goes unless
// a typed entry or the year is refused; the year is refused exactly when it is no year the field
// takes or a year without 29 February while an entry that enters the model with it falls on
// that day. Refused, the message names the year's field and quotes it, and the model keeps the
// year it held, also when the page is stored after it.
void AYearChangeIsJudgedByEveryEntryOfItsTable(HolidayWindow& window, unsigned seed)
{
    Draw draw(seed);
    TenYearHolidayEditor* page = window.Reopen();
    for (int i = 0; i < kDraws; ++i) {
        const int k = 1 + draw.Below(10);
        const QString held = draw.OneIn(6) ? QStringLiteral("0") : draw.OneIn(12) ? QStringLiteral("2150")
                                                                                    : QString::number(draw.Year());
        QString typed;
        do {
            typed = draw.OneIn(8)    ? QStringLiteral("0")
                    : draw.OneIn(6)  ? QLatin1String(draw.OneIn(2) ? "1999" : "2100")
                                     : QString::number(draw.Year());
        } while (typed == held);
        const int year = typed.toInt();
        const bool yearTakes = year == 0 || (year >= 2000 && year <= 2099);
        const bool lacksLeapDay = year >= 2000 && year <= 2099 && !QDate::isLeapYear(year);

        ASSERT_TRUE(page);
        FillModel(page->Access(), 2016, 2025);
        std::array<QString, 30> entries;
        for (int n = 1; n <= 30; ++n) {
            switch (draw.Below(8)) {
            case 0: case 1: case 2: case 3: entries[n - 1] = QStringLiteral("00-00 00"); break;
            case 4: entries[n - 1] = draw.Entry(2, 29, false); break;
            case 5: {
                const QDate d = draw.Day(2001);
                entries[n - 1] = draw.Entry(d.month(), d.day(), false);
                break;
            }
            case 6: entries[n - 1] = draw.OneIn(2) ? draw.Entry(4, 31, false) : draw.Entry(2, 30, false); break;
            default: entries[n - 1] = draw.OneIn(3) ? draw.Entry(2, 29, false) : QStringLiteral("00-00 00"); break;
            }
            // Most tables without a leap day, so that a change of their year goes too.
            if (draw.OneIn(2) && IsLeapDay(entries[n - 1]))
                entries[n - 1] = QStringLiteral("00-00 00");
            page->Access().SetText(EntryKey(k, n), entries[n - 1]);
        }
        page->Access().SetText(YearKey(k), held);
        page = window.Reopen();

        // Entries typed beside the year: days of some year, 29 February among them.
        QMap<int, QString> typedEntries;
        if (draw.OneIn(3))
            for (int t = 1 + draw.Below(2); t > 0; --t) {
                const QDate d = draw.OneIn(3) ? QDate(2024, 2, 29) : draw.Day(2001);
                typedEntries[1 + draw.Below(30)] = draw.Entry(d.month(), d.day(), true);
            }
        // What enters the model with the year: a typed entry its year takes, else the meter's.
        bool entryRefused = false;
        bool leapDayStays = false;
        for (int n = 1; n <= 30; ++n) {
            const bool typedHere = typedEntries.contains(n);
            const bool refusedHere = typedHere && IsLeapDay(typedEntries[n])
                && (yearTakes ? lacksLeapDay : (held.toInt() >= 2000 && held.toInt() <= 2099 && !QDate::isLeapYear(held.toInt())));
            entryRefused = entryRefused || refusedHere;
            leapDayStays = leapDayStays || IsLeapDay(typedHere && !refusedHere ? typedEntries[n] : entries[n - 1]);
        }
        const bool yearRefused = !yearTakes || (lacksLeapDay && leapDayStays);
        QStringList typedList;
        for (auto it = typedEntries.cbegin(); it != typedEntries.cend(); ++it)
            typedList << QStringLiteral("entry %1 '%2'").arg(it.key()).arg(it.value());
        QStringList heldList;
        for (const QString& e : entries)
            heldList << e;
        SCOPED_TRACE(std::string(window.Series()) + " seed " + std::to_string(seed) + " draw " + std::to_string(i)
                     + ": table " + std::to_string(k) + " of " + held.toStdString() + " set to " + typed.toStdString()
                     + ", typed " + typedList.join(u',').toStdString() + "; held " + heldList.join(u',').toStdString());

        page->Control<QLineEdit>(QStringLiteral("Edit") + YearKey(k))->setText(typed);
        for (auto it = typedEntries.cbegin(); it != typedEntries.cend(); ++it)
            page->Control<QLineEdit>(QStringLiteral("Edit") + EntryKey(k, it.key()))->setText(it.value());
        const qsizetype before = window.Requests();
        const qsizetype shown = window.Prompt().records().size();
        window.Prompt().answer(A::Yes, kSend);
        if (yearRefused || entryRefused)
            window.Prompt().answer(A::Ok);
        page->ButtonUpdate->click();
        const QString said = window.Prompt().texts().mid(shown + 1).join(u'|');
        if (!yearRefused && !entryRefused) {
            EXPECT_GT(window.Requests(), before) << said.toStdString();
            EXPECT_EQ(page->Access().Text(YearKey(k)), typed);
            for (int n = 1; n <= 30; ++n)
                EXPECT_EQ(page->Access().Text(EntryKey(k, n)), typedEntries.value(n, entries[n - 1]));
            continue;
        }
        EXPECT_EQ(window.Requests(), before);
        const QString yearField = QStringLiteral("%1 Year Holidays, Settings Year: \"%2\"").arg(QLatin1String(kOrdinals[k - 1]), typed);
        const QString entryField = QStringLiteral("%1 Year Holidays, entry ").arg(QLatin1String(kOrdinals[k - 1]));
        // The entries come before their year on the page: a refused one is named first.
        EXPECT_TRUE(said.startsWith(entryRefused ? entryField : yearField)) << said.toStdString();
        EXPECT_EQ(page->Access().Text(YearKey(k)), held);
        page->StoreToModel();
        if (yearRefused) {
            EXPECT_EQ(page->Access().Text(YearKey(k)), held);
        }
        // No leap day enters the model under a year without it, but the meter's own under its own.
        const QString stored = page->Access().Text(YearKey(k));
        const int storedYear = stored.toInt();
        if (storedYear >= 2000 && storedYear <= 2099 && !QDate::isLeapYear(storedYear)) {
            for (int n = 1; n <= 30; ++n) {
                const QString entry = page->Access().Text(EntryKey(k, n));
                if (IsLeapDay(entry) && !(stored == held && entry == entries[n - 1]))
                    ADD_FAILURE() << "stored " << entry.toStdString() << " as entry " << n << " of " << stored.toStdString();
            }
        }
    }
}

template <class Base>
class SeriesHolidayWindow : public Base, public HolidayWindow {
public:
    ScriptedPrompt& Prompt() override { return this->prompt; }
    qsizetype Requests() const override { return this->form->PageQueue.size(); }

protected:
    TenYearHolidayEditor* Show(int otherPage, int holidayPage)
    {
        this->Frame()->ShowPage(otherPage);
        this->Frame()->ShowPage(holidayPage);
        return this->Frame()->CurrentPage ? this->Frame()->CurrentPage->template findChild<TenYearHolidayEditor*>() : nullptr;
    }
};

class VIHolidayProperty : public SeriesHolidayWindow<VIPages> {
protected:
    void SetUp() override { Make(2, "3.50"); }
    TenYearHolidayEditor* Reopen() override
    {
        return Show(TFormDornixVIForm::PageEnergy, TFormDornixVIForm::PageHolidaySettings);
    }
    const char* Series() const override { return "Dornix VI"; }
};

class NHolidayProperty : public SeriesHolidayWindow<NPages> {
protected:
    void SetUp() override { Make(2, "3.01"); }
    TenYearHolidayEditor* Reopen() override
    {
        return Show(TFormDornixTNForm::PageEnergy, TFormDornixTNForm::PageTOUHolidaySettings);
    }
    const char* Series() const override { return "Dornix-N"; }
};

class SubmeterHolidayProperty : public SeriesHolidayWindow<Selvar680FrameFixture> {
protected:
    void SetUp() override { Make(1); }
    TenYearHolidayEditor* Reopen() override
    {
        return Show(TFormSelvar680Form::PageEnergy, TFormSelvar680Form::PageTenYearHoliday);
    }
    const char* Series() const override { return "Selvar 680"; }
};

TEST_F(VIHolidayProperty, GeneratedTablesGoToTheMeter)
{
    for (unsigned seed : PropertySeeds(1, 1))
        GeneratedTablesGo(*this, seed);
}

TEST_F(NHolidayProperty, GeneratedTablesGoToTheMeter)
{
    for (unsigned seed : PropertySeeds(3, 1))
        GeneratedTablesGo(*this, seed);
}

TEST_F(SubmeterHolidayProperty, GeneratedTablesGoToTheMeter)
{
    for (unsigned seed : PropertySeeds(5, 1))
        GeneratedTablesGo(*this, seed);
}

TEST_F(VIHolidayProperty, AYearChangeIsJudgedByEveryEntryOfItsTable)
{
    for (unsigned seed : PropertySeeds(1, 1))
        AYearChangeIsJudgedByEveryEntryOfItsTable(*this, seed);
}

TEST_F(NHolidayProperty, AYearChangeIsJudgedByEveryEntryOfItsTable)
{
    for (unsigned seed : PropertySeeds(3, 1))
        AYearChangeIsJudgedByEveryEntryOfItsTable(*this, seed);
}

TEST_F(SubmeterHolidayProperty, AYearChangeIsJudgedByEveryEntryOfItsTable)
{
    for (unsigned seed : PropertySeeds(5, 1))
        AYearChangeIsJudgedByEveryEntryOfItsTable(*this, seed);
}

}  // namespace
