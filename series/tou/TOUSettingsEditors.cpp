/*
 * Builds the two time-of-use settings pages, one for series VI and N and one for the submeter, on
 * a common base that supplies the billing, season and schedule groups and the sending. Each
 * constructor places fields under a file key, which stands for the value in the model, and an
 * object name, by which later code finds the control. Updating hands the series' writer to the
 * base, while restoring defaults hands it a function that makes the request texts. A last function
 * turns the submeter's two fault words into messages.
 */
#include "series/tou/TOUEditors.h"

#include "series/tou/TOUSettingsAccess.h"

#include "foundation/glbMain.h"
#include "device/DateTimeEntry.h"
#include "device/EntryCheck.h"
#include "series/tou/TOUEntries.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One row serves both pages: hint is the range text for series VI and N, submeterHint the one for
// the submeter. Refusals turn key into a caption, and name is the object name by which
// ParameterDataFromControls looks the field up.
struct CountRow {
    const char* key;
    const char* name;
    const char* caption;
    const char* hint;
    const char* submeterHint = nullptr;  // nullptr: a count the submeter does not have
};

// The parameter block's counts, in register order, with the submeter's ranges.
const CountRow kCounts[] = {
    {"YearTimeZoneNo.", "EditYearTimeZoneNum", "Season Setting", "Range:0~12", "Range:1~14"},
    {"DailyMeterNo.", "EditDailyMeterNum", "Schedule Setting", "Range: 0~14", "Range: 1~8"},
    {"DailyNo.", "EditDailyNum", "Segment Setting", "Range: 0~14", "Range: 1~14"},
    {"TariffNo.", "EditTariffNum", "Tariff Setting", "Range: 0~3", "Range: 1~4"},
    {"Weekend", "EditWeekend", "Weekend Setting", "Range: 0~127"},
    {"WeekendNo.", "EditWeekendNum", "Weekend Schedule", "Range: 0~14", "Range: 1~8"},
    {"SpecialDayNo.", "EditSpecialDayNum", "Holiday Setting", "Range:0~30", "Range:0~30"},
};

// Places the counts of the General group (the submeter's or the others'), two to a line from
// place on, through addAt(line, column, row, hint); returns the place after them.
template <class AddAt>
int PlaceCounts(int place, bool submeter, AddAt addAt)
{
    for (const CountRow& row : kCounts) {
        const char* hint = submeter ? row.submeterHint : row.hint;
        if (!hint)
            continue;
        addAt(place / 2, 2 * (place % 2), row, hint);
        ++place;
    }
    return place;
}

// The submeter's weekend days: check box, caption and file key, Monday first.
const struct {
    const char* name;
    const char* caption;
    const char* key;
} kWeekendDays[] = {
    {"CheckBoxMon", "Monday", "WKMon"},     {"CheckBoxTues", "Tuesday", "WKTues"}, {"CheckBoxWedn", "Wednesday", "WKWedn"},
    {"CheckBoxThur", "Thursday", "WKThur"}, {"CheckBoxFri", "Friday", "WKFri"},    {"CheckBoxSat", "Saturday", "WKSat"},
    {"CheckBoxSun", "Sunday", "WKSun"},
};

const QString kEntryHint = QStringLiteral("Format: MM-DD ID");

// Hands the new grid back through the reference, replacing what the caller's pointer held, so one
// variable can serve several groups in turn. The box belongs to parent and the grid to the box, so
// neither is deleted by hand.
QGroupBox* NewGroup(QWidget* parent, const QString& title, const QString& name, QGridLayout*& grid)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    grid = new QGridLayout(box);
    return box;
}

}  // namespace

// --- series VI and N -------------------------------------------------------------------------

TOUSettingsEditor::TOUSettingsEditor(TOUSettingsAccess& access, const Variant& variant, QWidget* parent)
    : TOUEditorBase(access, parent)
{
    setObjectName(QStringLiteral("TOUSettingsEditor"));
    QGridLayout* grid = nullptr;
    Column->addWidget(NewGroup(this, tr("General"), QStringLiteral("GroupBoxGeneral"), grid));
    const int i = PlaceCounts(0, false, [&](int line, int column, const CountRow& row, const char* hint) {
        AddEdit(grid, line, column, QLatin1String(row.key), QLatin1String(row.name), tr(row.caption), tr(hint));
    });
    AddEdit(grid, i / 2, 2 * (i % 2), QStringLiteral("FaultStatusWord"), QStringLiteral("EditFaultStatusWord"),
            tr("Fault Status Word"), {}, true);

    AddBillingAndSeasons(
        [this](QGridLayout* billing) {
            AddEdit(billing, 1, 0, QStringLiteral("BalanceTime"), QStringLiteral("EditBalanceTime"), tr("Time"),
                    tr("Format: DD HH:MM:SS"));
        },
        12, kEntryHint);

    // The alternative weekends exist for the page's life or not at all.
    if (variant.alternativeWeekends && access.FirmwareFrom("3.50")) {
        auto* holder = new QWidget(this);
        auto* holderGrid = new QGridLayout(holder);
        holderGrid->setContentsMargins(0, 0, 0, 0);
        AddCheck(holderGrid, 0, 0, QStringLiteral("WeekendsAlternative"), QStringLiteral("CheckWeekendsAlternative"),
                 tr("Weekends (Alternative)"));
        Column->addWidget(holder);
        QGroupBox* weekends = NewGroup(this, {}, QStringLiteral("GroupBoxWeekends"), grid);
        for (int zone = 1; zone <= 12; ++zone) {
            grid->addWidget(new QLabel(QString::number(zone), weekends), zone - 1, 0);
            AddEdit(grid, zone - 1, 1, QStringLiteral("Zone%1WeekSetting").arg(zone),
                    QStringLiteral("EditZone%1WeekSetting").arg(zone), {}, tr("Setting - Range: 0~127"));
            AddEdit(grid, zone - 1, 2, QStringLiteral("Zone%1WeekSchedule").arg(zone),
                    QStringLiteral("EditZone%1WeekSchedule").arg(zone), {},
                    tr("Schedule - Format: Su,Mo,Tu,We,Th,Fr,Sa"));
        }
        Column->addWidget(weekends);
    }

    AddSchedulesAndButtons(kEntryHint, 14, variant.segmentHint, QStringLiteral("ButtonSetTOUSetting"),
                           [this] { ButtonSetTOUSettingClick(); }, [this] { ButtonResetInitiallizationClick(); });
}

void TOUSettingsEditor::ButtonSetTOUSettingClick()
{
    UpdateDevice([this] { Access().SendTOUSettings(); });
}

QString TOUSettingsEditor::ParameterDataFromControls() const
{
    // Words go out in the order they are appended: seven counts in kCounts order, then TOU enable,
    // reset and billing mode make ten, followed by those of the balance time. Moving a row of
    // kCounts therefore moves its value within the block.
    QList<WireWord> words;
    for (const CountRow& row : kCounts)
        words << EntryCheck::Unsigned16(Control<QLineEdit>(QLatin1String(row.name))->text(), TOUFieldCaption(QLatin1String(row.key)));
    words << ProgramWord(Control<QCheckBox>(QStringLiteral("CheckTOUEnable"))->isChecked() ? 1 : 0);
    words << ProgramWord(CheckResetInitialization->isChecked() ? 1 : 0);
    const bool endOfMonth = Control<QAbstractButton>(QStringLiteral("RadioButtonEndofMonth"))->isChecked();
    const bool assign = Control<QAbstractButton>(QStringLiteral("RadioButtonSettingDay"))->isChecked();
    // Neither radio checked is no choice: refused, not sent as FFFF.
    words << EntryCheck::ChoiceWord(endOfMonth ? 0 : (assign ? 1 : -1), TOUFieldCaption(QStringLiteral("BalanceType")));
    // "DD HH:MM:SS" as day, hour, minute and second; a typed one was checked as a billing time,
    // typed counts against their ranges, as "Update Device" checks them.
    const QString balanceTime = QStringLiteral("BalanceTime");
    CheckTypedEntries(ParameterKeys());
    return WordsToQueryBytes(
        words + DayTimeWords(Control<QLineEdit>(QStringLiteral("EditBalanceTime"))->text(), TOUFieldCaption(balanceTime)));
}

// Names the fields whose values ParameterDataFromControls sends, for its check of typed entries
// and for RestoreDefaults. A field added to the block belongs here too, or its typed value would
// go out without that check.
QStringList TOUSettingsEditor::ParameterKeys()
{
    QStringList keys;
    for (const CountRow& row : kCounts)
        keys << QLatin1String(row.key);
    return keys << QStringLiteral("TOUEnable") << QStringLiteral("ResetInitialization") << QStringLiteral("BalanceType")
                << QStringLiteral("BalanceTime");
}

void TOUSettingsEditor::ButtonResetInitiallizationClick()
{
    // Built from the controls; the model keeps its texts until the read-backs come.
    RestoreDefaults(tr("Are you sure you want to restore TOU Settings to Defaults?"),
                    [this] { return Access().TOURestoreRequests(ParameterDataFromControls()); }, ParameterKeys());
}

// --- submeter ----------------------------------------------------------------------------------

SubmeterTOUEditor::SubmeterTOUEditor(TOUSettingsAccess& access, QWidget* parent)
    : TOUEditorBase(access, parent)
{
    setObjectName(QStringLiteral("SubmeterTOUEditor"));
    // The same 8 is passed to AddSchedulesAndButtons below and tops the submeter's Schedule
    // Setting range in kCounts, so the three change together.
    EntrySchedules = 8;
    QGridLayout* grid = nullptr;
    Column->addWidget(NewGroup(this, tr("General"), QStringLiteral("GroupBoxGeneral"), grid));
    // These rows leave submeterHint null, which PlaceCounts would take as a count to skip, so they
    // are placed by their own loop. It leaves i at 3, where the counts continue.
    const CountRow readOnly[] = {
        {"FaultStatusWord1", "EditFaultStatusWord1", "Fault Status Word 1", ""},
        {"FaultStatusWord2", "EditFaultStatusWord2", "Fault Status Word 2", ""},
        {"CurrentTariff", "EditCurrentTariff", "Current Tariff", ""},
    };
    int i = 0;
    for (const CountRow& row : readOnly) {
        AddEdit(grid, i / 2, 2 * (i % 2), QLatin1String(row.key), QLatin1String(row.name), tr(row.caption), {}, true);
        ++i;
    }
    PlaceCounts(i, true, [&](int line, int column, const CountRow& row, const char* hint) {
        AddEdit(grid, line, column, QLatin1String(row.key), QLatin1String(row.name), tr(row.caption), tr(hint));
    });

    QGridLayout* days = nullptr;
    Column->addWidget(NewGroup(this, tr("Weekend Day"), QStringLiteral("GroupBoxWeekendDay"), days));
    i = 0;
    for (const auto& day : kWeekendDays) {
        AddCheck(days, i / 4, 2 * (i % 4), QLatin1String(day.key), QLatin1String(day.name), tr(day.caption));
        ++i;
    }

    AddBillingAndSeasons(
        [this](QGridLayout* billing) {
            AddEdit(billing, 1, 0, QStringLiteral("BalanceDay"), QStringLiteral("EditBalanceDay"), tr("Day"),
                    tr("Range: 1~28"));
            AddEdit(billing, 2, 0, QStringLiteral("BalanceHour"), QStringLiteral("EditBalanceHour"), tr("Hour"),
                    tr("Range: 0~23"));
        },
        14, kEntryHint);
    AddSchedulesAndButtons(kEntryHint, 8, tr("Format: HH:MM TariffID"), QStringLiteral("ButtonTOUSetting"),
                           [this] { ButtonTOUSettingClick(); }, [this] { ButtonResetInitiallizationClick(); });
}

void SubmeterTOUEditor::ButtonTOUSettingClick()
{
    UpdateDevice([this] { Access().SendTOUSettings(); });
}

void SubmeterTOUEditor::ButtonResetInitiallizationClick()
{
    // No parameter data is gathered, since the submeter's restore ignores it, and so
    // ResetInitialization is the only field named.
    RestoreDefaults(tr("Are you sure you want to restore TOU Settings to factory defaults?"),
                    [this] { return Access().TOURestoreRequests({}); }, {QStringLiteral("ResetInitialization")});
}

// Reads only the low eight bits of each word and gives one line for each bit set, those of word1
// first. word1 = 0x0005 has bits 0 and 2 and gives the tariff number and schedule setting
// messages; word2 = 0x0080 has bit 7 and names schedule 8. With none of these bits set the result
// is empty.
QString SubmeterTOUFaultMessage(uint16_t word1, uint16_t word2)
{
    static const char* const kWord1[8] = {
        "Tariff Number is error.",           "Segment setting number is error.", "Schedule setting number is error.",
        "Season number is exceed.",          "Setting of season parameter is error.", "Holiday number is exceed.",
        "Setting of holiday is error.",      "Weekend day setting is error.",
    };
    QStringList lines;
    for (int bit = 0; bit < 8; ++bit)
        if (word1 & (1u << bit))
            lines << QString::fromLatin1(kWord1[bit]);
    for (int bit = 0; bit < 8; ++bit)
        if (word2 & (1u << bit))
            lines << QStringLiteral("Setting status of schedule number %1 is error.").arg(bit + 1);
    return lines.join(QStringLiteral("\r\n"));
}
