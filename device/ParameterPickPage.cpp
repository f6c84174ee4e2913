/*
 * Lets the user build a list of parameters from a catalogue split into categories, and keeps the
 * register and byte counts in step with that list. The base page does the picking: Add, Remove and
 * Clear All change the entries and hand the new sum to SetPickedUnits, which the data-log page
 * turns into its count texts and the number of records that fit. That page also shows a reply's
 * values and reads the controls back; an entry list, sector bar or logging mode the user changed
 * is not overwritten by a reply. MakePickControls has to run before the lists, buttons and columns
 * are used.
 */
#include "device/ParameterPickPage.h"

#include "foundation/UserPrompt.h"
#include "device/DevicePage.h"
#include "device/RegisterEntries.h"
#include "device/SeriesRequests.h"
#include "device/SettingsControlTable.h"
#include "device/SettingsControls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The translations are stored under this context name, so changing it here alone would leave the
// texts untranslated.
QString tr(const char* text) { return QCoreApplication::translate("TParameterPickPage", text); }

// Several rows can be selected at once, which is why Add and Remove go through all rows instead of
// taking the current one.
QListWidget* EntryList(QWidget* parent, const QString& name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(tr(caption), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

// The pick controls do not exist yet; MakePickControls makes them later, hence the test of
// m_entries in the callback. The callback uses this object, which must live as long as the page
// may call it.
TParameterPickPage::TParameterPickPage(TDevicePage* page, int capacity, PickTexts texts, int registerUnits)
    : m_page(page)
    , m_capacity(capacity)
    , m_texts(texts)
    , m_registerUnits(registerUnits)
{
    // A changed list given back after a moment brings no counts: they follow it.
    page->CarryBesideControls([] { return std::pair<QVariant, QStringList>(); },
                              [this](const QVariant&) {
                                  if (m_entries && SettingsRecord::Changed(m_entries))
                                      CountEntriesAnew();
                                  return QStringList();
                              });
}

// Sums the units from the entry texts themselves, so the result does not depend on counts shown
// earlier. An empty list gives 0.
void TParameterPickPage::CountEntriesAnew()
{
    if (!CanPick())
        return;
    int units = 0;
    for (int i = 0; i < m_entries->count(); ++i)
        units += UnitsOf(m_entries->item(i)->text());
    SetPickedUnits(units);
}

// An entry without a name says nothing of its size, so it counts as the fixed m_registerUnits the
// page was made with.
int TParameterPickPage::UnitsOf(const QString& entry) const
{
    return IsUnnamedEntry(entry) ? m_registerUnits : EntryUnits(entry);
}

void TParameterPickPage::MakePickControls(QWidget* parent, const QStringList& categories, const QString& catalogueName,
                                          const QString& entriesName)
{
    ComboDataType = new QComboBox(parent);
    ComboDataType->setObjectName(QStringLiteral("ComboDataType"));
    ComboDataType->addItems(categories);
    ComboDataType->setCurrentIndex(0);
    m_catalogue = EntryList(parent, catalogueName);
    ButtonAdd = NamedButton(parent, "ButtonAdd", "Add >>");
    ButtonRemove = NamedButton(parent, "ButtonRemove", "<< Remove");
    m_entries = EntryList(parent, entriesName);
    ButtonClearAll = NamedButton(parent, "ButtonClearAll", "Clear All");
    // Connected only after the categories are in, so filling the box does not call
    // ComboDataTypeChange and the catalogue is still empty on return. With m_page as context, the
    // connections end when the page is destroyed.
    QObject::connect(ComboDataType, &QComboBox::currentIndexChanged, m_page, [this] { ComboDataTypeChange(); });
    QObject::connect(ButtonAdd, &QPushButton::clicked, m_page, [this] { ButtonAddClick(); });
    QObject::connect(ButtonRemove, &QPushButton::clicked, m_page, [this] { ButtonRemoveClick(); });
    QObject::connect(ButtonClearAll, &QPushButton::clicked, m_page, [this] { ButtonClearAllClick(); });
}

// The layout comes back without a parent: the caller must put it into a layout or a widget, which
// then owns it.
QVBoxLayout* TParameterPickPage::CatalogueColumn() const
{
    auto* column = new QVBoxLayout;
    column->addWidget(ComboDataType);
    column->addWidget(m_catalogue);
    return column;
}

// Equal stretches above and below centre the buttons. Without withClearAll the Clear All button
// still exists as a child of its parent, only outside this column.
QVBoxLayout* TParameterPickPage::PickButtonColumn(bool withClearAll) const
{
    auto* column = new QVBoxLayout;
    column->addStretch(1);
    column->addWidget(ButtonAdd);
    column->addWidget(ButtonRemove);
    if (withClearAll)
        column->addWidget(ButtonClearAll);
    column->addStretch(1);
    return column;
}

// Goes through the selected catalogue rows from the top and adds each that PickOf knows and the
// list does not hold yet. Rows without a pick and duplicates are passed over silently; the first
// one that does not fit ends the whole run.
void TParameterPickPage::ButtonAddClick()
{
    if (!CanPick())
        return;
    // The list is the user's from now on: its counts are those of its entries, not a reply's.
    CountEntriesAnew();
    const int category = ComboDataType->currentIndex();
    for (int row = 0; row < m_catalogue->count(); ++row) {
        if (!m_catalogue->item(row)->isSelected())
            continue;
        const std::optional<Pick> pick = PickOf(category, row);
        if (!pick)
            continue;
        bool listed = false;
        // Compares what follows the first ": " of the entry, so a name that holds ": " itself is
        // compared whole: "A: B: C" gives "B: C".
        for (int e = 0; e < m_entries->count() && !listed; ++e)
            listed = m_entries->item(e)->text().section(QStringLiteral(": "), 1) == pick->name;
        if (listed)
            continue;
        // Remaining bytes count only while their field shows something; the capacity counts in any
        // case. With a capacity of 10 and 9 units picked, a pick of 2 is refused. Entries added
        // earlier in the same click stay, and later rows are not tried, even smaller ones.
        if ((!EditBytesRemaining->text().isEmpty() && RemainingBytes() <= 0)
            || PickedUnits() + pick->units > m_capacity) {
            Prompt().message(QStringLiteral("Confirm"), tr(m_texts.full), UserPrompt::Icon::None,
                             UserPrompt::Buttons::Ok);
            return;
        }
        m_entries->addItem(RegisterListEntry(uint16_t(pick->address), pick->entryName));
        SetPickedUnits(std::min(PickedUnits() + pick->units, m_capacity));
    }
}

void TParameterPickPage::ButtonRemoveClick()
{
    if (!CanPick())
        return;
    // Runs from the end because taking an item out moves the later ones up a row. takeItem hands
    // the item over to the caller, so it is deleted here.
    for (int i = m_entries->count() - 1; i >= 0; --i)
        if (m_entries->item(i)->isSelected())
            delete m_entries->takeItem(i);
    CountEntriesAnew();
}

void TParameterPickPage::ButtonClearAllClick()
{
    if (!CanPick())
        return;
    m_entries->clear();
    SetPickedUnits(0);
}

bool TParameterPickPage::EntriesFit() const
{
    // Exactly 0 bytes left is a full list that still fits, so only a negative rest is reported
    // here, while Add already stops at 0.
    if (!EditBytesRemaining->text().isEmpty() && RemainingBytes() < 0) {
        Prompt().info(tr(m_texts.tooMany));
        return false;
    }
    return true;
}

// --- data-log settings ---------------------------------------------------------------------------

TDataLogSettingsPage::TDataLogSettingsPage(TDevicePage* page, int log, bool canPick)
    : TParameterPickPage(page, MaxRegisters, {"Data Log Parameters are full.", "Too many Data Log Parameters!"})
    , m_log(log)
    , m_canPick(canPick)
{
}

// Gives -1 when the sectors are no number, and counts a missing or non-positive register count as
// 1. The division rounds down for each sector before multiplying: 100 registers make 65536 / 212 =
// 309, so 10 sectors give 3090.
qint64 TDataLogSettingsPage::MaxRecords(const QString& registers, const QString& sectors)
{
    bool ok = false;
    const qint64 sectorCount = sectors.trimmed().toInt(&ok);
    if (!ok)
        return -1;
    int registerCount = registers.trimmed().toInt(&ok);
    if (!ok || registerCount <= 0)
        registerCount = 1;
    return sectorCount * (65536 / (2 * registerCount + 12));
}

void TDataLogSettingsPage::MakeLogPickControls(QWidget* parent, const QStringList& categories)
{
    MakePickControls(parent, categories, QStringLiteral("ListDataLog"), QStringLiteral("ListDataLogSet"));
    ListDataLog = PickCatalogue();
    ListDataLogSet = PickEntries();
}

void TDataLogSettingsPage::ShowMaxRecords()
{
    // A negative result, as for an empty sector field, shows as an empty label instead of a
    // number.
    const qint64 records = MaxRecords(EditRegisters->text(), EditSectors->text());
    TDevicePage::SetValue(LabelMaxRecords, records < 0 ? QString() : QString::number(records));
}

// Each unit takes two bytes, so 10 units show 20 bytes used. The free bytes may go below 0, which
// is what EntriesFit looks for. EditRegisters has to be set before ShowMaxRecords, which reads its
// text.
void TDataLogSettingsPage::SetPickedUnits(int units)
{
    m_registers = units;
    m_freeBytes = RecordBytes - 2 * units;
    EditBytesUsed->setText(QString::number(2 * units));
    EditBytesRemaining->setText(QString::number(m_freeBytes));
    EditRegisters->setText(QString::number(units));
    ShowMaxRecords();
}

void TDataLogSettingsPage::ShowDataLogValues(const DataLogSettingsValues& v)
{
    // An entry list or a bar the user changed stays through a reply, and the counts follow the
    // list kept, never the reply's: the write sends what the page shows.
    if (SettingsRecord::KeepsChange(ListDataLogSet)) {
        CountEntriesAnew();
    } else {
        EditRegisters->setText(v.Registers);
        EditBytesUsed->setText(v.BytesUsed);
        EditBytesRemaining->setText(v.BytesRemaining);
        // The counts shown with a list read or loaded are the page's until the user changes it.
        bool ok = false;
        // Text that is no number counts as 0 registers. m_registers is set first because the free
        // bytes fall back on it: 10 registers and an empty remaining text give RecordBytes - 20.
        const int registers = v.Registers.trimmed().toInt(&ok);
        m_registers = ok ? registers : 0;
        const int free = v.BytesRemaining.trimmed().toInt(&ok);
        m_freeBytes = ok ? free : RecordBytes - 2 * m_registers;
    }
    if (!SettingsRecord::KeepsChange(TrackBar))
        EditSectors->setText(v.Sectors);
    ShowInControl(EditInterval, SettingsBind::Edit, v.Interval);
    // Mode 0 with the scheduled flag first checks the continuous button and then the scheduled
    // one, which takes over as the last checked. A negative mode checks none and leaves the
    // buttons as they stand.
    if (!SettingsRecord::KeepsChange(RadioContinuousMode)) {
        if (v.LoggingMode == 0)
            RadioContinuousMode->setChecked(true);
        else if (v.LoggingMode > 0)
            RadioIntervalMode->setChecked(true);
        if (v.LoggingMode == 0 && v.ScheduledMode)
            RadioScheduledMode->setChecked(true);
        NoteRadioButtons({RadioContinuousMode, RadioIntervalMode, RadioScheduledMode}, v.LoggingMode);
    }
    // A date never set shows as 2000-01-01, which a block written after a change sends.
    ShowInPicker(DatePickerStartTime, v.StartDate, ScheduleDateShown(v.StartDate));
    ShowInPicker(TimePickerStartTime, v.StartTime.isValid() ? v.StartTime : QTime(0, 0));
    ShowInPicker(DatePickerEndTime, v.EndDate, ScheduleDateShown(v.EndDate));
    ShowInPicker(TimePickerEndTime, v.EndTime.isValid() ? v.EndTime : QTime(0, 0));
    ShowInControl(EditScheduledHour, SettingsBind::Edit, v.ScheduledHour);
    ShowInControl(EditScheduledMinute, SettingsBind::Edit, v.ScheduledMinute);
}

void TDataLogSettingsPage::ScheduledEntriesFollowTheirMode()
{
    const auto follow = [this] {
        const bool on = RadioScheduledMode->isChecked();
        // Enabling or disabling the holder takes the arrows along. When the edit shares its parent
        // with the radio button, only the edit is switched, as disabling that parent would disable
        // the button too.
        for (QLineEdit* edit : {EditScheduledHour, EditScheduledMinute}) {
            // The edit and its arrows sit in one holder made for them.
            QWidget* holder = edit->parentWidget();
            (holder && holder != RadioScheduledMode->parentWidget() ? holder : edit)->setEnabled(on);
        }
        TimePickerStartTime->setEnabled(!on);
    };
    QObject::connect(RadioScheduledMode, &QRadioButton::toggled, RadioScheduledMode, follow);
    // toggled comes only with a change, so the state the button has now is applied once by hand.
    follow();
    // The start goes in the time picker's bytes or, for a daily start, in its hour and minute:
    // each is read by the logging mode (the mode word with its scheduled flag, one set of buttons).
    QWidget* page = RadioContinuousMode;
    // Climbs from the radio button to the page around it, so the controls must already stand in
    // the page and have their object names when this is called.
    while (page && !page->inherits("TDevicePage"))
        page = page->parentWidget();
    for (QWidget* start : {static_cast<QWidget*>(TimePickerStartTime), static_cast<QWidget*>(EditScheduledHour),
                           static_cast<QWidget*>(EditScheduledMinute)})
        NoteReadWith(page, start->objectName(), {RadioContinuousMode->objectName()});
}

void TDataLogSettingsPage::NoteDataLogCaptions()
{
    // m_log counts from 0 and the field names from 1: log 0 gives "Log1_Registers".
    const QString log = QStringLiteral("Log%1_").arg(m_log + 1);
    const QString mode = tr("Logging Mode") + QStringLiteral(", ");
    const QString daily = mode + tr("Start Logging at") + QStringLiteral(", ");
    const struct {
        QWidget* control;
        const char* field;
        QString caption;
    } fields[] = {
        {EditRegisters, "Registers", tr("Registers and Sectors") + QStringLiteral(", ") + tr("Registers")},
        {EditSectors, "Sectors", tr("Registers and Sectors") + QStringLiteral(", ") + tr("Sectors")},
        {EditInterval, "Interval", tr("Other") + QStringLiteral(", ") + tr("Logging Interval")},
        {RadioContinuousMode, "LoggingTimer", tr("Logging Mode")},
        {RadioScheduledMode, "ScheduledMode", mode + tr("Start Logging at")},
        {EditScheduledHour, "ScheduledHour", daily + tr("Hour")},
        {EditScheduledMinute, "ScheduledMinute", daily + tr("Min")},
        {DatePickerStartTime, "StartDate", mode + tr("Start Logging at")},
        {TimePickerStartTime, "StartTime", mode + tr("Start Logging at")},
        {DatePickerEndTime, "EndDate", mode + tr("Stop at")},
        {TimePickerEndTime, "EndTime", mode + tr("Stop at")},
        {ListDataLogSet, "DataLogSet", tr("Data Log")},
    };
    for (const auto& f : fields)
        NoteFieldCaption(f.control, log + QLatin1String(f.field), f.caption);
}

// The reverse of ShowDataLogValues: a scheduled start shown from mode 0 with its flag is read back
// as mode 0 and ScheduledMode true. With no button checked the mode passed on is -1.
DataLogSettingsValues TDataLogSettingsPage::DataLogValuesShown() const
{
    DataLogSettingsValues v;
    v.Registers = EditRegisters->text();
    v.Sectors = EditSectors->text();
    v.Interval = ValueOfControl(EditInterval, SettingsBind::Edit).toString();
    v.BytesUsed = EditBytesUsed->text();
    v.BytesRemaining = EditBytesRemaining->text();
    // The scheduled start is mode 0 with its own flag.
    v.LoggingMode = RadioButtonsValue(RadioContinuousMode, RadioScheduledMode->isChecked()    ? 0
                                                           : RadioContinuousMode->isChecked() ? 0
                                                           : RadioIntervalMode->isChecked()   ? 1
                                                                                              : -1);
    v.StartDate = ValueOfPicker(DatePickerStartTime).toDate();
    v.StartTime = ValueOfPicker(TimePickerStartTime).toTime();
    v.EndDate = ValueOfPicker(DatePickerEndTime).toDate();
    v.EndTime = ValueOfPicker(TimePickerEndTime).toTime();
    v.ScheduledMode = RadioScheduledMode->isChecked();
    v.ScheduledHour = ValueOfControl(EditScheduledHour, SettingsBind::Edit).toString();
    v.ScheduledMinute = ValueOfControl(EditScheduledMinute, SettingsBind::Edit).toString();
    return v;
}

void TDataLogSettingsPage::ShowEntries(const QStringList& entries)
{
    if (SettingsRecord::KeepsChange(ListDataLogSet))
        return;
    ListDataLogSet->clear();
    ListDataLogSet->addItems(entries);
    // Noted after the list is filled, so that later calls can tell the user's changes from these
    // entries.
    SettingsRecord::Note(ListDataLogSet, entries);
}

QStringList TDataLogSettingsPage::EntriesShown() const
{
    // An untouched list gives back the entries as they were noted; only a changed one is read row
    // by row.
    if (const auto asRead = SettingsRecord::Unchanged(ListDataLogSet))
        return asRead->toStringList();
    QStringList entries;
    for (int i = 0; i < ListDataLogSet->count(); ++i)
        entries << ListDataLogSet->item(i)->text();
    return entries;
}
