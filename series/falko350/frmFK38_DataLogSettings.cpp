/*
 * Builds the page that chooses what the meter logs, how often and when, and moves those settings
 * between the controls and the model in Form. UpdateFromModel fills the controls and StoreToModel
 * writes them back, with notes of what was last shown so that a value the user left alone returns
 * as it was read. The add and delete buttons edit the destination list, and the register and
 * record figures are then recounted from its rows. Update Device asks first, then stores the
 * controls in the model and has Form send them.
 */
#include "series/falko350/frmFK38_DataLogSettings.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/RegisterEntries.h"
#include "device/SettingsControls.h"
#include "device/frmPModbus.h"
#include "series/falko350/frmFalko350.h"
#include "series/falko350/frmFalko350Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kUpdateQuestion = QStringLiteral("Are you sure you want to send these parameters to the device?");

}  // namespace

TFrameFK38_DataLogSettings::TFrameFK38_DataLogSettings(TFormFalko350* frame)
    : TSettingsBlockPage(frame)
{
    m_blocks = {{0x0500, {37}}};
    QFrame* panel = AddPanel(QStringLiteral("PanelMain"));
    auto* grid = new QGridLayout(panel);

    auto* items = new QGroupBox(tr("Logging Items"), panel);
    auto* itemsLayout = new QGridLayout(items);
    ListBoxLoggingSoure = new QListWidget(items);
    ListBoxLoggingSoure->setObjectName(QStringLiteral("ListBoxLoggingSoure"));
    ListBoxLoggingSoure->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows keep the order of DataLogItems, because ButtonAddClick turns a row number straight into
    // a register address. Sorting or filtering this list would add the wrong items.
    for (const Falko350DataLogItem& item : Falko350Format::DataLogItems())
        ListBoxLoggingSoure->addItem(tr(item.Name));
    ListBoxLoggingDest = new QListWidget(items);
    ListBoxLoggingDest->setObjectName(QStringLiteral("ListBoxLoggingDest"));
    ListBoxLoggingDest->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QVBoxLayout;
    ButtonAdd = new QPushButton(tr("Add >>"), items);
    ButtonAdd->setObjectName(QStringLiteral("ButtonAdd"));
    ButtonDelete = new QPushButton(tr("Delete"), items);
    ButtonDelete->setObjectName(QStringLiteral("ButtonDelete"));
    ButtonDeleteAll = new QPushButton(tr("Delete All"), items);
    ButtonDeleteAll->setObjectName(QStringLiteral("ButtonDeleteAll"));
    buttons->addStretch(1);
    for (QPushButton* b : {ButtonAdd, ButtonDelete, ButtonDeleteAll})
        buttons->addWidget(b);
    buttons->addStretch(1);
    itemsLayout->addWidget(ListBoxLoggingSoure, 0, 0);
    itemsLayout->addLayout(buttons, 0, 1);
    itemsLayout->addWidget(ListBoxLoggingDest, 0, 2);
    grid->addWidget(items, 0, 0, 1, 2);

    auto* space = new QGroupBox(tr("Space Allocation"), panel);
    auto* spaceForm = new QFormLayout(space);
    auto blueLabel = [space](const char* name) {
        auto* label = new QLabel(space);
        label->setObjectName(QString::fromLatin1(name));
        label->setStyleSheet(QStringLiteral("color: blue"));
        return label;
    };
    LabelMaxRecords = blueLabel("LabelMaxRecords");
    LabelRegistersUsed = blueLabel("LabelRegistersUsed");
    LabelRegistersRemaining = blueLabel("LabelRegistersRemaining");
    spaceForm->addRow(tr("Max Records"), LabelMaxRecords);
    spaceForm->addRow(tr("Registers Used"), LabelRegistersUsed);
    spaceForm->addRow(tr("Registers Remaining"), LabelRegistersRemaining);
    grid->addWidget(space, 1, 0);

    auto* mode = new QGroupBox(tr("Logging Mode"), panel);
    auto* modeForm = new QFormLayout(mode);
    ComboLoggingMode = new QComboBox(mode);
    ComboLoggingMode->setObjectName(QStringLiteral("ComboLoggingMode"));
    // The position in this list is the value kept in Form->LoggingMode, and ComboLoggingModeChange
    // tests for 1 (Interval) and 2 (Scheduling), so the order must stay as it is.
    ComboLoggingMode->addItems({tr("Continuous"), tr("Interval"), tr("Scheduling")});
    ComboLoggingMode->setToolTip(QStringList{"Continuous: ", "  Start logging immediately, No stop (first-in first-out)",
                                             "Scheduling: ", "  Start logging at hh:mm, No stop (first-in first-out)",
                                             "Interval: ", "  Start logging at yyyy-MM-dd hh:mm:ss, ",
                                             "  Stop at yyyy-MM-dd hh:mm:ss (or till memory is full)"}
                                     .join(QLatin1Char('\n')));
    modeForm->addRow(tr("Mode"), ComboLoggingMode);
    EditLoggingInterval = new QLineEdit(QStringLiteral("1"), mode);
    EditLoggingInterval->setObjectName(QStringLiteral("EditLoggingInterval"));
    EditLoggingInterval->setToolTip(tr("Range: 1~1440"));
    auto* interval = new QWidget(mode);
    auto* intervalLine = new QHBoxLayout(interval);
    intervalLine->setContentsMargins(0, 0, 0, 0);
    // From one minute to a whole day (24 * 60 = 1440).
    intervalLine->addWidget(MakeUpDownEdit(interval, EditLoggingInterval, 1, 1440, UpDownRule::WrapPastFromLow));
    intervalLine->addWidget(new QLabel(QStringLiteral("min"), interval));
    modeForm->addRow(tr("Interval"), interval);
    DatePickerStartTime = NewDatePicker(mode, QStringLiteral("DatePickerStartTime"));
    TimePickerStartTime = NewTimePicker(mode, QStringLiteral("TimePickerStartTime"));
    DatePickerEndTime = NewDatePicker(mode, QStringLiteral("DatePickerEndTime"));
    TimePickerEndTime = NewTimePicker(mode, QStringLiteral("TimePickerEndTime"));
    TimePickerScheduling = NewTimePicker(mode, QStringLiteral("TimePickerScheduling"));
    // The meter keeps an hour and a minute in each stamp, no second: the pickers offer none.
    for (QTimeEdit* picker : {TimePickerStartTime, TimePickerEndTime, TimePickerScheduling})
        picker->setDisplayFormat(QStringLiteral("HH:mm"));
    OfferScheduleYears(DatePickerStartTime);
    OfferScheduleYears(DatePickerEndTime);
    auto pair = [mode](QWidget* a, QWidget* b) {
        auto* line = new QWidget(mode);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(a);
        h->addWidget(b);
        return line;
    };
    modeForm->addRow(tr("Start Time"), pair(DatePickerStartTime, TimePickerStartTime));
    modeForm->addRow(tr("End Time"), pair(DatePickerEndTime, TimePickerEndTime));
    modeForm->addRow(tr("Start Time"), TimePickerScheduling);
    CheckDataLogEnabled = new QCheckBox(tr("Enabled"), mode);
    CheckDataLogEnabled->setObjectName(QStringLiteral("CheckDataLogEnabled"));
    modeForm->addRow(CheckDataLogEnabled);
    grid->addWidget(mode, 1, 1);

    ButtonUpdate = AddCommand(PanelButtom, QStringLiteral("ButtonUpdate"), tr("Update Device"));
    PanelButtom->layout()->addWidget(ButtonUpdate);

    connect(ButtonAdd, &QPushButton::clicked, this, &TFrameFK38_DataLogSettings::ButtonAddClick);
    connect(ButtonDelete, &QPushButton::clicked, this, &TFrameFK38_DataLogSettings::ButtonDeleteClick);
    connect(ButtonDeleteAll, &QPushButton::clicked, this, &TFrameFK38_DataLogSettings::ButtonDeleteAllClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameFK38_DataLogSettings::ButtonUpdateClick);
    // Connected after the combo is filled: adding the first items already moves the index from -1
    // to 0, and the slot would then have used pickers that were not yet created.
    connect(ComboLoggingMode, &QComboBox::currentIndexChanged, this,
            &TFrameFK38_DataLogSettings::ComboLoggingModeChange);

    if (ListBoxLoggingSoure->selectedItems().isEmpty())
        ListBoxLoggingSoure->item(0)->setSelected(true);
    // A list given back after a moment shows the usage of its own items.
    CarryBesideControls([] { return std::pair<QVariant, QStringList>(); },
                        [this](const QVariant&) {
                            UpdateRegisterUsage();
                            return QStringList();
                        });
    // Comes last because it writes to nearly all the controls above, whose pointers have no value
    // until they are created here.
    UpdateFromModel();
}

// A meter whose log was never set holds no dates (zero bytes): the page shows 2000-01-01 for
// them, and while the picker still shows it the model keeps the date as none, so writing back
// what was read changes nothing; a stamp written because the user changed it or the mode goes as
// the 2000-01-01 shown.
namespace {
const QDate kNeverSetLogDate(2000, 1, 1);
}  // namespace

QDate TFrameFK38_DataLogSettings::ShownLogDate(const QDate& date)
{
    return date.isValid() ? date : kNeverSetLogDate;
}

// Works out the date to keep from the one picked and the one the model holds. With none held, a
// picked 2000-01-01 stays none, while a picked 2024-05-01 is kept as such. With a real date held,
// a picked 2000-01-01 is taken as the user's choice. An invalid pick becomes 2000-01-01.
QDate TFrameFK38_DataLogSettings::StoredLogDate(const QDate& picked, const QDate& held)
{
    if (!held.isValid() && picked == kNeverSetLogDate)
        return held;
    return picked.isValid() ? picked : kNeverSetLogDate;
}

// The division drops the part of a record that does not fit before the result is multiplied, so
// the order of the operations matters. For 8 registers a record takes 24 bytes, 65536 / 24 gives
// 2730, and 2730 * 63 is 171990. An empty list counts as 2 registers and gives 5461 * 63 = 344043.
int TFrameFK38_DataLogSettings::MaxRecords(int registers)
{
    // A record is its 8-byte stamp and two bytes a register, of at least one item's two.
    const int r = std::max(registers, 2);
    return (65536 / (2 * r + 8)) * 63;
}

void TFrameFK38_DataLogSettings::UpdateFromModel()
{
    if (!Form)
        return;
    ShowInControl(CheckDataLogEnabled, SettingsBind::Check, Form->DataLogEnabled);
    // A list with a change to keep is left alone, so a refresh does not throw away the user's
    // edits. Otherwise it is refilled, and the model's own text is noted with it for StoreToModel
    // to compare against.
    if (!SettingsRecord::KeepsChange(ListBoxLoggingDest)) {
        ListBoxLoggingDest->clear();
        ListBoxLoggingDest->addItems(DataLogLabels(Form->LoggingDestSet));
        SettingsRecord::Note(ListBoxLoggingDest, Form->LoggingDestSet);
    }
    UpdateRegisterUsage();
    ShowInControl(ComboLoggingMode, SettingsBind::ComboIndex, Form->LoggingMode);
    // Called directly because the combo signals only a change of index: a model in mode 0 on a new
    // page, where the combo already stands at 0, would leave the pickers enabled.
    ComboLoggingModeChange();
    ShowInControl(EditLoggingInterval, SettingsBind::Edit, Form->LoggingInterval);
    // The model's date goes along with the date shown, so a date of none can be told from a real
    // 2000-01-01 when the page is stored.
    ShowInPicker(DatePickerStartTime, Form->LogStartDate, ShownLogDate(Form->LogStartDate));
    ShowInPicker(DatePickerEndTime, Form->LogEndDate, ShownLogDate(Form->LogEndDate));
    ShowInPicker(TimePickerStartTime, Form->LogStartTime);
    ShowInPicker(TimePickerEndTime, Form->LogEndTime);
    ShowInPicker(TimePickerScheduling, Form->LogSchedulingTime);
}

void TFrameFK38_DataLogSettings::StoreToModel()
{
    if (!Form)
        return;
    Form->DataLogEnabled = ValueOfControl(CheckDataLogEnabled, SettingsBind::Check).toBool();
    // An untouched list gives back the text it was filled from, not one rebuilt from its labels,
    // so storing it cannot alter the setting.
    if (const auto asRead = SettingsRecord::Unchanged(ListBoxLoggingDest)) {
        Form->LoggingDestSet = asRead->toString();
    } else {
        QStringList labels;
        for (int i = 0; i < ListBoxLoggingDest->count(); ++i)
            labels << ListBoxLoggingDest->item(i)->text();
        Form->LoggingDestSet = DataLogLabelsText(labels);
    }
    Form->LoggingMode = ValueOfControl(ComboLoggingMode, SettingsBind::ComboIndex).toInt();
    Form->LoggingInterval = ValueOfControl(EditLoggingInterval, SettingsBind::Edit).toString();
    // StoredLogDate needs the date held so far, which is read here before the assignment replaces
    // it. Its result counts only when the picker is no longer as it was shown.
    Form->LogStartDate = SettingsRecord::Unchanged(DatePickerStartTime)
                             .value_or(StoredLogDate(DatePickerStartTime->date(), Form->LogStartDate))
                             .toDate();
    Form->LogEndDate = SettingsRecord::Unchanged(DatePickerEndTime)
                           .value_or(StoredLogDate(DatePickerEndTime->date(), Form->LogEndDate))
                           .toDate();
    Form->LogStartTime = ValueOfPicker(TimePickerStartTime).toTime();
    Form->LogEndTime = ValueOfPicker(TimePickerEndTime).toTime();
    Form->LogSchedulingTime = ValueOfPicker(TimePickerScheduling).toTime();
}

// Enables the pickers the mode uses: Interval (1) the start and end dates and times, Scheduling
// (2) its single time, Continuous (0) none of them. With no mode selected the pickers stay as they
// are.
void TFrameFK38_DataLogSettings::ComboLoggingModeChange()
{
    const int mode = ComboLoggingMode->currentIndex();
    if (mode < 0)
        return;
    for (QWidget* picker : {static_cast<QWidget*>(DatePickerStartTime), static_cast<QWidget*>(TimePickerStartTime),
                            static_cast<QWidget*>(DatePickerEndTime), static_cast<QWidget*>(TimePickerEndTime)})
        picker->setEnabled(mode == 1);
    TimePickerScheduling->setEnabled(mode == 2);
}

void TFrameFK38_DataLogSettings::ButtonAddClick()
{
    for (int i = 0; i < ListBoxLoggingSoure->count(); ++i) {
        if (!ListBoxLoggingSoure->item(i)->isSelected())
            continue;
        // The label is made from the register address, not copied from the source row, so that it
        // has the form EntryRegisterCount later reads a size from.
        const QString label = Falko350Format::DataLogItemText(Falko350Format::DataLogRegisterAddress(i));
        // An item already in the destination is skipped, which makes a second Add of the same
        // selection harmless. MatchFixedString compares the whole text without regard to case.
        if (ListBoxLoggingDest->findItems(label, Qt::MatchFixedString).isEmpty())
            ListBoxLoggingDest->addItem(label);
    }
    UpdateRegisterUsage();
}

void TFrameFK38_DataLogSettings::ButtonDeleteClick()
{
    // Deleting a list item also takes it out of its widget. selectedItems returns a list of its
    // own, so the loop is not disturbed by the rows that vanish.
    qDeleteAll(ListBoxLoggingDest->selectedItems());
    UpdateRegisterUsage();
}

void TFrameFK38_DataLogSettings::ButtonDeleteAllClick()
{
    ListBoxLoggingDest->clear();
    UpdateRegisterUsage();
}

// Recounts from the rows themselves and keeps no running total, so it has to be called after each
// change to the destination list.
void TFrameFK38_DataLogSettings::UpdateRegisterUsage()
{
    const int n = ListBoxLoggingDest->count();
    int registers = 0;
    for (int i = 0; i < n; ++i)
        registers += EntryRegisterCount(ListBoxLoggingDest->item(i)->text(), &Falko350Format::DataLogItemSize);
    ButtonDelete->setEnabled(n > 0);
    ButtonDeleteAll->setEnabled(n > 0);
    LabelMaxRecords->setText(QString::number(MaxRecords(registers)));
    LabelRegistersUsed->setText(QString::number(registers));
    // A record has room for 26 registers here: 8 used leave 18, and an empty list shows all 26.
    LabelRegistersRemaining->setText(QString::number(26 - registers));
}

// A refused question ends the command with the model untouched. After that the order matters:
// SendDataLogSettings is given no values, so StoreToModel must have put the controls into the
// model first.
void TFrameFK38_DataLogSettings::ButtonUpdateClick()
{
    if (!AskCommand(kUpdateQuestion))
        return;
    SendFromControls([this] {
        StoreToModel();
        Form->SendDataLogSettings();
    });
}
