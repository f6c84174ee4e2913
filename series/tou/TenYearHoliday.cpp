#include "series/tou/TOUEditors.h"

#include "series/tou/HolidayRuleFile.h"
#include "series/tou/TOUSettingsAccess.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/DateTimeEntry.h"
#include "device/EntryCheck.h"
#include "device/PageDialog.h"
#include "device/PageTextSize.h"
#include "device/ScrollingDialog.h"
#include "device/SettingsControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

const char* const kOrdinals[10] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th"};

// Slot k (1-10): its entries are named and filed from slot 0, its year and count from 1.
QString EntryKey(int k, int n) { return QStringLiteral("Year%1Hiliday%2").arg(k - 1).arg(n); }
QString YearKey(int k) { return QStringLiteral("YearSettings%1").arg(k); }
QString CountKey(int k) { return QStringLiteral("HolidayNum%1").arg(k); }

QString RowName(const char* prefix, int n) { return QLatin1String(prefix) + QString::number(n); }

HolidayDefinitions ModelDefinitions(const TOUSettingsAccess& model)
{
    HolidayDefinitions rows;
    for (int n = 1; n <= HolidayDefinitions::Count; ++n) {
        rows.dates[n - 1] = model.Text(RowName("ActualDate", n));
        rows.codes[n - 1] = model.Choice(RowName("HolidayCode", n));
        rows.schedules[n - 1] = model.Choice(RowName("Sched", n));
    }
    return rows;
}

void CopyRow(HolidayDefinitions& to, const HolidayDefinitions& from, int n)
{
    to.dates[n] = from.dates[n];
    to.codes[n] = from.codes[n];
    to.schedules[n] = from.schedules[n];
}

void StoreDefinitions(TOUSettingsAccess& model, const HolidayDefinitions& rows)
{
    for (int n = 1; n <= HolidayDefinitions::Count; ++n) {
        model.SetText(RowName("ActualDate", n), rows.dates[n - 1]);
        model.SetChoice(RowName("HolidayCode", n), rows.codes[n - 1]);
        model.SetChoice(RowName("Sched", n), rows.schedules[n - 1]);
    }
}

}  // namespace

TenYearHolidayEditor::TenYearHolidayEditor(TOUSettingsAccess& access, const Variant& variant, QWidget* parent)
    : TOUEditorBase(access, parent), m_variant(variant)
{
    setObjectName(QStringLiteral("TenYearHolidayEditor"));
    auto* top = new QGroupBox(this);
    auto* grid = new QGridLayout(top);
    m_check = AddCheck(grid, 0, 0, QStringLiteral("HoliSetEnable"), QStringLiteral("CheckHoliSetEnable"),
                       tr("Enable Holidays Years Settings"));
    KeepEntryWidth(AddEdit(grid, 0, 2, QStringLiteral("HolidayStartYear"), QStringLiteral("EditHolidayStartYear"),
                           tr("Start Year"), tr("Range: 2000~2099")),
                   EntryShape::Year);
    KeepEntryWidth(AddEdit(grid, 0, 4, QStringLiteral("HolidayEndYear"), QStringLiteral("EditHolidayEndYear"),
                           tr("Ending Year"), tr("Range: 2000~2099")),
                   EntryShape::Year);
    Column->addWidget(top);

    for (int k = 1; k <= 10; ++k) {
        auto* box = new QGroupBox(tr("%1 Year Holidays").arg(QLatin1String(kOrdinals[k - 1])), this);
        box->setObjectName(QStringLiteral("GroupBoxYear%1").arg(k));
        auto* slotGrid = new QGridLayout(box);
        // Five rows of six, numbered at both ends.
        for (int row = 0; row < 5; ++row) {
            slotGrid->addWidget(new QLabel(QString::number(6 * row + 1), box), row, 0);
            for (int c = 0; c < 6; ++c) {
                const int n = 6 * row + c + 1;
                KeepEntryWidth(AddEdit(slotGrid, row, c + 1, EntryKey(k, n), QStringLiteral("Edit") + EntryKey(k, n),
                                       {}, tr("Format: MM-DD ID")));
            }
            slotGrid->addWidget(new QLabel(QString::number(6 * row + 6), box), row, 7);
        }
        auto* bottom = new QWidget(box);
        auto* bottomGrid = new QGridLayout(bottom);
        bottomGrid->setContentsMargins(0, 0, 0, 0);
        KeepEntryWidth(AddEdit(bottomGrid, 0, 0, YearKey(k), QStringLiteral("Edit") + YearKey(k), tr("Settings Year"),
                               tr("Range: 2000~2099")),
                       EntryShape::Year);
        AddEdit(bottomGrid, 0, 2, CountKey(k), QStringLiteral("EditHolidayNum%1").arg(k), tr("Holiday Number"),
                tr("Range: 0~30"));
        slotGrid->addWidget(bottom, 5, 0, 1, 8);
        Column->addWidget(box);
    }

    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    ButtonHolidaySetting = new QPushButton(tr("Make Holiday Settings(10 Year)"), buttons);
    ButtonHolidaySetting->setObjectName(QStringLiteral("ButtonHolidaySetting"));
    ButtonUpdate = new QPushButton(tr("Update Device"), buttons);
    ButtonUpdate->setObjectName(variant.updateButtonName);
    row->addWidget(ButtonHolidaySetting);
    row->addStretch(1);
    row->addWidget(ButtonUpdate);
    Column->addWidget(buttons);

    connect(m_check, &QCheckBox::toggled, this, &TenYearHolidayEditor::CheckHoliSetEnableClick);
    connect(ButtonHolidaySetting, &QPushButton::clicked, this, &TenYearHolidayEditor::ButtonHolidaySettingClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TenYearHolidayEditor::ButtonUpdateDeviceClick);

    if (!m_variant.submeter)
        ButtonHolidaySetting->setEnabled(access.Flag(QStringLiteral("HolidaySettingEnabled")));
    UpdateFromModel();
}

void TenYearHolidayEditor::BeforeUpdate()
{
    // Only a reply leaves the definitions the page holds: a settings file shows its own.
    if (!KeepingChanges()) {
        m_keptDefinitions.reset();
        m_sentDefinitions.reset();
    }
    if (m_variant.submeter)
        ButtonHolidaySetting->setEnabled(Access().Flag(QStringLiteral("HolidaySettingEnabled")));
}

void TenYearHolidayEditor::AfterUpdate()
{
    // A reply of the meter's definitions does not replace those the dialog stored and the page
    // has not sent yet.
    if (m_keptDefinitions) {
        HolidayDefinitions rows = ModelDefinitions(Access());
        for (int n = 0; n < HolidayDefinitions::Count; ++n)
            if (m_keptRows[n])
                CopyRow(rows, *m_keptDefinitions, n);
        StoreDefinitions(Access(), rows);
    }
    if (m_dialog)
        m_dialog->UpdateFromModel();
}

void TenYearHolidayEditor::KeepDefinitions(const HolidayDefinitions& definitions, const QList<int>& rows)
{
    if (!m_keptDefinitions)
        m_keptRows.fill(false);
    HolidayDefinitions kept = m_keptDefinitions.value_or(definitions);
    for (int n = 0; n < HolidayDefinitions::Count; ++n)
        if (rows.isEmpty() || rows.contains(n)) {
            CopyRow(kept, definitions, n);
            m_keptRows[n] = true;
        }
    m_keptDefinitions = kept;
    RefreshUnsentState();
}

namespace {

QVariantList RowState(const HolidayDefinitions& rows, int n)
{
    return {n, rows.dates[n], rows.codes[n], rows.schedules[n]};
}

}  // namespace

std::pair<QVariant, QStringList> TenYearHolidayEditor::TakeCarried()
{
    // The kept rows, then the rows changed in the dialog open, which the page holds unsent too
    // (they go with Update Device as the dialog shows them).
    QVariantList rows;
    if (m_keptDefinitions)
        for (int n = 0; n < HolidayDefinitions::Count; ++n)
            if (m_keptRows[n])
                rows << QVariant(RowState(*m_keptDefinitions, n));
    if (m_dialog) {
        const HolidayDefinitions shown = m_dialog->Rows();
        for (int n : m_dialog->ChangedRows())
            rows << QVariant(RowState(shown, n));
        // Its page goes with the frame: what it would generate into is gone.
        m_dialog->reject();
    }
    if (rows.isEmpty())
        return {};
    return {rows, {tr("TOU Holiday Code Defination")}};
}

QStringList TenYearHolidayEditor::GiveBackCarried(const QVariant& state)
{
    const QVariantList rows = state.toList();
    if (rows.isEmpty())
        return {};
    HolidayDefinitions definitions = ModelDefinitions(Access());
    QList<int> numbers;
    for (const QVariant& row : rows) {
        const QVariantList r = row.toList();
        const int n = r.value(0, -1).toInt();
        if (r.size() != 4 || n < 0 || n >= HolidayDefinitions::Count)
            continue;
        definitions.dates[n] = r[1].toString();
        definitions.codes[n] = r[2].toInt();
        definitions.schedules[n] = r[3].toInt();
        numbers << n;
    }
    KeepDefinitions(definitions, numbers);
    // In the model at once: Update Device and an export take them before any reply.
    AfterUpdate();
    return {};
}

bool TenYearHolidayEditor::HoldsOtherUnsentChanges() const
{
    return m_keptDefinitions || (m_dialog && m_dialog->HoldsUnsentChanges());
}

void TenYearHolidayEditor::AfterSent()
{
    m_sentDefinitions = std::exchange(m_keptDefinitions, std::nullopt);
    m_sentRows = m_keptRows;
}

void TenYearHolidayEditor::SentNotAcknowledged()
{
    // The meter did not take all of the write they went in: they are the model's again until sent.
    if (!m_sentDefinitions || m_keptDefinitions)
        return;
    m_keptDefinitions = std::exchange(m_sentDefinitions, std::nullopt);
    m_keptRows = m_sentRows;
    AfterUpdate();
}

void TenYearHolidayEditor::BeforeStore()
{
    if (m_variant.submeter)
        Access().SetFlag(QStringLiteral("HolidaySettingEnabled"), ButtonHolidaySetting->isEnabledTo(this));
}

void TenYearHolidayEditor::AfterStore()
{
    if (m_dialog)
        m_dialog->StoreToModel();
}

void TenYearHolidayEditor::CheckHoliSetEnableClick()
{
    ButtonHolidaySetting->setEnabled(m_check->isChecked());
    if (!m_variant.submeter)
        Access().SetFlag(QStringLiteral("HolidaySettingEnabled"), ButtonHolidaySetting->isEnabledTo(this));
}

void TenYearHolidayEditor::ButtonHolidaySettingClick()
{
    // Freed when the run ends; m_dialog follows it.
    m_dialog = new HolidayCodeDialog(this);
    RunPageDialog(m_dialog);
}

void TenYearHolidayEditor::ButtonUpdateDeviceClick()
{
    UpdateDevice([this] { Access().SendTOUHolidaySettings(); });
}

void TenYearHolidayEditor::ApplyTables(const HolidayYearTables& tables)
{
    for (int k = 1; k <= 10; ++k) {
        Control<QLineEdit>(QStringLiteral("Edit") + YearKey(k))->setText(tables.years[k - 1]);
        Control<QLineEdit>(QStringLiteral("EditHolidayNum%1").arg(k))->setText(QString::number(tables.counts[k - 1]));
        for (int n = 1; n <= 30; ++n)
            Control<QLineEdit>(QStringLiteral("Edit") + EntryKey(k, n))->setText(tables.entries[k - 1][n - 1]);
    }
    update();
}

// --- holiday-code dialog ----------------------------------------------------------------------

namespace {

const char* const kLegend[] = {
    "0 - Holiday only occurs once",
    "1 - Holiday same date each year",
    "2 - First sunday on or after date",
    "3 - First monday on or after date",
    "4 - First thursday on or after date",
    "5 - Holiday moved from Sun. to  Mon.",
    "6 - Holiday moved from Sat. to  Fri. or Sun. to Mon.",
};

// A code or schedule the meter reported that no item names shows as the kit's as-read item, so
// an untouched row goes back as read; -1 is no choice.
void SelectPosition(QComboBox* combo, int position) { ShowInControl(combo, SettingsBind::ComboIndex, position); }

int ShownPosition(const QComboBox* combo) { return ValueOfControl(combo, SettingsBind::ComboIndex).toInt(); }

}  // namespace

HolidayCodeDialog::HolidayCodeDialog(TenYearHolidayEditor* page)
    : QDialog(page), m_page(page)
{
    setObjectName(QStringLiteral("HolidayCodeDialog"));
    setWindowTitle(tr("TOU Holiday Code Defination"));
    auto* layout = new QVBoxLayout(this);
    m_unsentLabel = NewUnsentChangesLabel(this);
    layout->addWidget(m_unsentLabel);
    // The fifty rows and the legend scroll on a low screen; the buttons stay below them in view.
    auto* bodyLayout = new QVBoxLayout(AddScrollingBody(this, layout));
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(tr("TOU Holiday Code Defination"), this);
    auto* grid = new QGridLayout(box);
    // Three columns of rows: 1-17, 18-34, 35-50, each with its headings.
    const int firstRows[3] = {1, 18, 35};
    const int lastRows[3] = {17, 34, 50};
    QStringList codes;
    for (int c = 0; c <= 6; ++c)
        codes << QString::number(c);
    QStringList schedules;
    for (int s = 1; s <= 14; ++s)
        schedules << QString::number(s);
    for (int column = 0; column < 3; ++column) {
        const int x = 4 * column;
        grid->addWidget(new QLabel(tr("Holiday \nSched #"), box), 0, x);
        grid->addWidget(new QLabel(tr("Actual Date\n(MM/DD/YYYY)"), box), 0, x + 1);
        grid->addWidget(new QLabel(tr("Holiday \nCode"), box), 0, x + 2);
        grid->addWidget(new QLabel(tr("Sched\nSetting"), box), 0, x + 3);
        for (int n = firstRows[column]; n <= lastRows[column]; ++n) {
            const int y = n - firstRows[column] + 1;
            grid->addWidget(new QLabel(QStringLiteral("%1.").arg(n), box), y, x);
            auto* date = new QLineEdit(box);
            date->setObjectName(RowName("EditActualDate", n));
            auto* code = new QComboBox(box);
            code->setObjectName(RowName("CBHolidayCode", n));
            code->addItems(codes);
            auto* schedule = new QComboBox(box);
            schedule->setObjectName(RowName("CBSched", n));
            schedule->addItems(schedules);
            grid->addWidget(date, y, x + 1);
            grid->addWidget(code, y, x + 2);
            grid->addWidget(schedule, y, x + 3);
            m_dates[n - 1] = date;
            m_codes[n - 1] = code;
            m_schedules[n - 1] = schedule;
            connect(date, &QLineEdit::textChanged, this, &HolidayCodeDialog::RefreshUnsentState);
            connect(code, &QComboBox::currentIndexChanged, this, &HolidayCodeDialog::RefreshUnsentState);
            connect(schedule, &QComboBox::currentIndexChanged, this, &HolidayCodeDialog::RefreshUnsentState);
        }
    }
    bodyLayout->addWidget(box);
    // Tab goes across the three columns line by line, date, code and schedule within a row.
    QWidget* previous = nullptr;
    for (int line = 0; line < 17; ++line) {
        for (int column = 0; column < 3; ++column) {
            const int n = firstRows[column] + line;
            if (n > lastRows[column])
                continue;
            for (const char* prefix : {"EditActualDate", "CBHolidayCode", "CBSched"}) {
                QWidget* control = findChild<QWidget*>(RowName(prefix, n));
                if (previous)
                    setTabOrder(previous, control);
                previous = control;
            }
        }
    }

    bodyLayout->addWidget(new QLabel(tr("Holiday code explain:"), this));
    for (const char* line : kLegend)
        bodyLayout->addWidget(new QLabel(QLatin1String(line), this));

    auto* buttons = new QHBoxLayout();
    auto* save = new QPushButton(tr("Save"), this);
    save->setObjectName(QStringLiteral("ButtonSave"));
    save->setToolTip(tr("Save the Settings to a file"));
    auto* load = new QPushButton(tr("Load"), this);
    load->setObjectName(QStringLiteral("ButtonLoad"));
    load->setToolTip(tr("Load a Settings from a file"));
    ButtonGenerate = new QPushButton(tr("Generate"), this);
    ButtonGenerate->setObjectName(page->Settings().generateButtonName);
    ButtonGenerate->setToolTip(tr("Click to get holidays"));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("ButtonClose"));
    close->setToolTip(tr("Click to close the window"));
    for (QPushButton* button : {save, load, ButtonGenerate, close})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, &HolidayCodeDialog::ButtonSaveClick);
    connect(load, &QPushButton::clicked, this, &HolidayCodeDialog::ButtonLoadClick);
    connect(ButtonGenerate, &QPushButton::clicked, this, &HolidayCodeDialog::ButtonGenerateClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    ApplyTextSize(this);
    FitToScreen(this);
    m_shown = Rows();
    UpdateFromModel();
    // Taken once: Generate is for a meter that is connected and polling now.
    ButtonGenerate->setEnabled(page->ButtonUpdate->isEnabledTo(page));
}

HolidayDefinitions HolidayCodeDialog::Rows() const
{
    HolidayDefinitions rows;
    for (int n = 0; n < HolidayDefinitions::Count; ++n) {
        rows.dates[n] = m_dates[n]->text();
        rows.codes[n] = ShownPosition(m_codes[n]);
        rows.schedules[n] = ShownPosition(m_schedules[n]);
    }
    return rows;
}

void HolidayCodeDialog::ShowRows(const HolidayDefinitions& rows)
{
    const bool refreshing = std::exchange(m_refreshing, true);
    for (int n = 0; n < HolidayDefinitions::Count; ++n) {
        m_dates[n]->setText(rows.dates[n]);
        SelectPosition(m_codes[n], rows.codes[n]);
        SelectPosition(m_schedules[n], rows.schedules[n]);
    }
    m_refreshing = refreshing;
    RefreshUnsentState();
}

namespace {

bool RowDiffers(const HolidayDefinitions& a, const HolidayDefinitions& b, int n)
{
    return a.dates[n] != b.dates[n] || a.codes[n] != b.codes[n] || a.schedules[n] != b.schedules[n];
}

// Row n as the user typed or chose it (or a rule file filled it) against what it last showed of
// the model: a changed date must be one of 2000-2099, a changed code or schedule one of the
// lists' (only the meter's own goes back as read); refused, ConversionError names the field.
void CheckTypedRow(const HolidayDefinitions& typed, const HolidayDefinitions& shown, int n)
{
    const QString date = HolidayRowCaption(n + 1, HolidayDateColumn);
    if (typed.dates[n] != shown.dates[n] && !typed.dates[n].trimmed().isEmpty()) {
        try {
            CheckTypedHolidayDate(typed.dates[n], date);
        } catch (const ConversionError&) {
            throw ConversionError(QStringLiteral("%1: \"%2\" is not a date MM/DD/YYYY of 2000-2099.")
                                      .arg(date, typed.dates[n]));
        }
    }
    // A rule file may fill a code or schedule no item names; only the meter's goes back so.
    // The lists show a code as itself and a schedule as its place + 1.
    const auto checkListed = [](int position, int first, int count, const QString& caption) {
        if (position < 0 || position >= count)
            throw ConversionError(QStringLiteral("%1: %2 is not one of %3-%4.")
                                      .arg(caption)
                                      .arg(position + first)
                                      .arg(first)
                                      .arg(first + count - 1));
    };
    if (typed.codes[n] != shown.codes[n] && typed.codes[n] != -1)
        checkListed(typed.codes[n], 0, HolidayWeekendToWeekday + 1, HolidayRowCaption(n + 1, HolidayCodeColumn));
    if (typed.schedules[n] != shown.schedules[n] && typed.schedules[n] != -1)
        checkListed(typed.schedules[n], 1, HolidayCodeSchedules, HolidayRowCaption(n + 1, HolidaySchedColumn));
}

}  // namespace

void HolidayCodeDialog::UpdateFromModel()
{
    // A definition is one unit: a row the user changed (or a rule file filled) since it last
    // showed the model keeps all of it; the others take the model's.
    const HolidayDefinitions current = Rows();
    HolidayDefinitions rows = ModelDefinitions(m_page->Access());
    for (int n = 0; n < HolidayDefinitions::Count; ++n)
        if (RowDiffers(current, m_shown, n))
            CopyRow(rows, current, n);
    ShowRows(rows);
    // What the lists show is what counts (a value outside them as its as-read item).
    const HolidayDefinitions now = Rows();
    for (int n = 0; n < HolidayDefinitions::Count; ++n)
        if (!RowDiffers(current, m_shown, n))
            CopyRow(m_shown, now, n);
    RefreshUnsentState();
}

void HolidayCodeDialog::StoreToModel()
{
    // A row typed or chosen as the meter must not take keeps the model's definition.
    HolidayDefinitions rows = Rows();
    const HolidayDefinitions model = ModelDefinitions(m_page->Access());
    for (int n = 0; n < HolidayDefinitions::Count; ++n) {
        try {
            CheckTypedRow(rows, m_shown, n);
        } catch (const ConversionError&) {
            CopyRow(rows, model, n);
        }
    }
    StoreDefinitions(m_page->Access(), rows);
}

bool HolidayCodeDialog::HoldsUnsentChanges() const { return !(Rows() == m_shown); }

QList<int> HolidayCodeDialog::ChangedRows() const
{
    const HolidayDefinitions rows = Rows();
    QList<int> changed;
    for (int n = 0; n < HolidayDefinitions::Count; ++n) {
        if (!RowDiffers(rows, m_shown, n))
            continue;
        try {
            CheckTypedRow(rows, m_shown, n);
            changed << n;
        } catch (const ConversionError&) {
        }
    }
    return changed;
}

void HolidayCodeDialog::RefreshUnsentState()
{
    if (m_refreshing)
        return;
    m_unsentLabel->setVisible(HoldsUnsentChanges());
    m_page->RefreshUnsentState();
}

void HolidayCodeDialog::ButtonGenerateClick()
{
    // A date the user typed (or a rule file filled) must be one, in 2000-2099; what the meter
    // holds, an unset date with month 0 or a year past 2099 included, goes back as it is.
    // Refused, the dialog stays as it is.
    try {
        const HolidayDefinitions typed = Rows();
        for (int n = 0; n < HolidayDefinitions::Count; ++n)
            CheckTypedRow(typed, m_shown, n);
    } catch (const ConversionError& error) {
        Prompt().error(error.message());
        return;
    }
    HolidayYearTables tables;
    QString failure;
    try {
        const HolidayDefinitions rows = Rows();
        GenerateHolidayTables(rows, m_page->Control<QLineEdit>(QStringLiteral("EditHolidayStartYear"))->text(),
                              m_page->Control<QLineEdit>(QStringLiteral("EditHolidayEndYear"))->text(),
                              m_page->Access(), tables);
        if (HolidayDefinitionsIncomplete(rows))
            Prompt().message(QStringLiteral("Confirm"), HolidayIncompleteMessage, UserPrompt::Icon::None,
                             UserPrompt::Buttons::Ok);
        else
            m_page->ApplyTables(tables);
    } catch (const ConversionError& error) {
        failure = error.message();
    }
    // The closing steps run however the generation ended; an error is reported after them.
    if (!tables.fullYears.isEmpty())
        Prompt().message(QStringLiteral("Confirm"), m_page->Settings().fullYearsMessage.arg(tables.fullYears),
                         UserPrompt::Icon::None, UserPrompt::Buttons::Ok);
    if (!tables.leftOut.isEmpty())
        Prompt().message(QStringLiteral("Confirm"), HolidaysLeftOutMessage(tables.leftOut), UserPrompt::Icon::None,
                         UserPrompt::Buttons::Ok);
    StoreToModel();
    m_page->KeepDefinitions(Rows());
    reject();
    if (!failure.isEmpty())
        Prompt().error(failure);
}

void HolidayCodeDialog::ButtonSaveClick()
{
    const std::optional<QString> file =
        Prompt().saveFile(tr("Save"), {}, HolidayRuleFileFilter(), nullptr, HolidayRuleFileSuffix);
    if (!file)
        return;
    QString error;
    if (!SaveHolidayRules(*file, Rows(), error))
        Prompt().error(error);
}

void HolidayCodeDialog::ButtonLoadClick()
{
    const std::optional<QString> file =
        Prompt().openFile(tr("Load"), {}, HolidayRuleFileFilter(), nullptr, HolidayRuleFileSuffix);
    if (!file)
        return;
    HolidayDefinitions rows;
    QString error;
    if (!LoadHolidayRules(*file, rows, error)) {
        Prompt().error(error);
        return;
    }
    // Every row shows the file's, also a code or schedule the user picked before.
    for (int n = 0; n < HolidayDefinitions::Count; ++n) {
        SettingsRecord::Forget(m_codes[n]);
        SettingsRecord::Forget(m_schedules[n]);
    }
    ShowRows(rows);
}
