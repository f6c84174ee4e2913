/*
 * Builds and runs the settings page shared by the three data logs. The log index given to the
 * constructor selects the settings keys, the register list, the lower end on the sector bar and
 * the command that writes to the meter. UpdateFromModel copies the form's settings into the
 * controls and StoreToModel copies them back through the same field tables. The bar holds the
 * position where a log ends, not its size, so a log's sectors are the distance from the end of the
 * log before it. That end is read from the settings, so the earlier log's position must have been
 * stored there to count.
 */
#include "series/dornix_vi/frmQMG_DataLog1Settings.h"

#include "foundation/UserPrompt.h"
#include "device/RegisterEntries.h"
#include "device/SectorBar.h"
#include "device/SettingsControls.h"
#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/DornixVISettingsControls.h"
#include "series/dornix_vi/frmDornixVIForm.h"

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
#include <QRadioButton>
#include <QSlider>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <utility>


namespace {

// The categories whose values take two registers: real-time, demand, energy, DI counters, AO/AI values.
bool TwoRegisterCategory(int category) { return category == 0 || category == 1 || category == 2 || category == 12 || category == 14; }

// For values the page works out itself; the button-face colour sets them apart from the entries a
// user can type in.
QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    PaintButtonFaceColor(edit);
    return edit;
}

// The object name matters: the constructor finds some of these labels again by it.
QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

using V = DataLogSettingsValues;

// The fields of a log ("Log1_" + name ..) and the values of the page they hold.
const std::pair<const char*, QString V::*> kTextFields[] = {
    {"Registers", &V::Registers},           {"Sectors", &V::Sectors},
    {"Interval", &V::Interval},             {"BytesUsed", &V::BytesUsed},
    {"BytesRemaining", &V::BytesRemaining}, {"ScheduledHour", &V::ScheduledHour},
    {"ScheduledMinute", &V::ScheduledMinute},
};
// These tables drive both UpdateFromModel and StoreToModel, so a field added to one of them is
// loaded and stored under the same key.
const std::pair<const char*, QDate V::*> kDateFields[] = {{"StartDate", &V::StartDate}, {"EndDate", &V::EndDate}};
const std::pair<const char*, QTime V::*> kTimeFields[] = {{"StartTime", &V::StartTime}, {"EndTime", &V::EndTime}};

}  // namespace

// The form may be null; the phase energies are then left out.
void ViDataLogSettingsPage::FillDataLogParameterList(const TFormDornixVIForm* form, const QComboBox* category,
                                                     QListWidget* list)
{
    list->clear();
    const int index = category->currentIndex();
    QStringList names = DornixVICatalogue::DataLogParameterNames(index);
    // Only these firmwares log the energies of each phase.
    const bool phaseEnergies =
        form && ((form->FirmwareFrom("3.15") && form->FirmwareBelow("3.20")) || form->FirmwareFrom("3.30"));
    // Cutting the end off keeps the row numbers of the first nine names, and PickOf turns row
    // numbers into register addresses. Firmware 3.16 gets the whole list, 3.25 the first nine, and
    // 3.30 the whole list again.
    if (index == 2 && !phaseEnergies)
        names = names.mid(0, 9);
    list->addItems(names);
}

// TFrameQM_Page is constructed first, so Form() can already be asked when the second base is
// built. The body creates the controls, connects them, adapts them to the firmware and then shows
// the model; the later steps use controls made by the earlier ones.
ViDataLogSettingsPage::ViDataLogSettingsPage(TFormDornixVI* owner, int log)
    : TFrameQM_Page(owner)
    , TDataLogSettingsPage(this, log, Form() != nullptr)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel21"));
    auto* grid = new QGridLayout(panel);
    grid->addWidget(NamedLabel(panel, "Label7", QStringLiteral("  Data Log %1 Settings ").arg(log + 1)), 0, 0, 1, 3);

    QStringList categories;
    // Added in the order of their numbers, because the combo box index is used directly as the
    // category number of the catalogue.
    for (int c = 0; c < DornixVICatalogue::DataLogCategoryCount; ++c)
        categories << DornixVICatalogue::DataLogCategoryCaption(c);
    MakeLogPickControls(panel, categories);
    grid->addLayout(CatalogueColumn(), 1, 0);
    grid->addLayout(PickButtonColumn(false), 1, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(ListDataLogSet);
    right->addWidget(ButtonClearAll);
    grid->addLayout(right, 1, 2);

    auto* sectors = new QGroupBox(tr("Registers and Sectors"), panel);
    sectors->setObjectName(QStringLiteral("GroupBox1"));
    auto* sectorGrid = new QGridLayout(sectors);
    EditRegisters = ReadOnlyEdit(sectors, "EditRegisters");
    EditSectors = ReadOnlyEdit(sectors, "EditSectors");
    // A starting text that remains when there is no form, since UpdateFromModel then returns
    // without showing anything.
    EditSectors->setText(QStringLiteral("10"));
    sectorGrid->addWidget(NamedLabel(sectors, "Label388", tr("Registers")), 0, 0);
    sectorGrid->addWidget(EditRegisters, 0, 1);
    sectorGrid->addWidget(NamedLabel(sectors, "Label3", tr("Sectors")), 0, 2);
    sectorGrid->addWidget(EditSectors, 0, 3);
    sectorGrid->addWidget(NamedLabel(sectors, "Label12", tr("(Drag the bar to control)")), 0, 4);
    // Bar and TrackBar point to the same widget: one type gives access to the selection, the other
    // serves as a plain slider.
    Bar = new TSectorBar(sectors);
    TrackBar = Bar;
    TrackBar->setObjectName(QStringLiteral("TrackBar%1").arg(log + 1));
    // The range for firmware below 3.01; the firmware branch further down raises it to 100.
    TrackBar->setMaximum(63);
    TrackBar->setPageStep(5);
    TrackBar->setTickInterval(1);
    TrackBar->setTickPosition(QSlider::TicksBelow);
    sectorGrid->addWidget(TrackBar, 1, 0, 1, 8);
    auto* scale = new TSectorScale(Bar, sectors);
    const char* const scaleNames[] = {"Label8", "Label9", "Label10", "Label11", "Label13", "Label14", "Label15", "Label16"};
    const int scaleValues[] = {0, 10, 20, 30, 40, 50, 60, 63};
    for (int i = 0; i < 8; ++i)
        scale->AddMark(QLatin1String(scaleNames[i]), scaleValues[i]);
    sectorGrid->addWidget(scale, 2, 0, 1, 8);
    grid->addWidget(sectors, 2, 0, 1, 3);

    auto* mode = new QGroupBox(tr("Logging Mode"), panel);
    mode->setObjectName(QStringLiteral("GroupBox2"));
    auto* modeGrid = new QGridLayout(mode);
    RadioContinuousMode = new QRadioButton(tr("Start Logging Immediately, No Stop (first-in first-out)"), mode);
    RadioContinuousMode->setObjectName(QStringLiteral("RadioContinuousMode"));
    modeGrid->addWidget(RadioContinuousMode, 0, 0, 1, 8);
    RadioIntervalMode = new QRadioButton(tr("Start Logging at"), mode);
    RadioIntervalMode->setObjectName(QStringLiteral("RadioIntervalMode"));
    // Generic so that it returns the type it was given, which lets one helper fill both the date
    // and the time fields.
    auto picker = [mode](auto* control, const char* name, const QString& format) {
        control->setObjectName(QLatin1String(name));
        control->setDisplayFormat(format);
        return control;
    };
    DatePickerStartTime = picker(new QDateEdit(mode), "DatePickerStartTime", QStringLiteral("yyyy-MM-dd"));
    TimePickerStartTime = picker(new QTimeEdit(mode), "TimePickerStartTime", QStringLiteral("HH:mm:ss"));
    DatePickerEndTime = picker(new QDateEdit(mode), "DatePickerEndTime", QStringLiteral("yyyy-MM-dd"));
    TimePickerEndTime = picker(new QTimeEdit(mode), "TimePickerEndTime", QStringLiteral("HH:mm:ss"));
    OfferScheduleYears(DatePickerStartTime);
    OfferScheduleYears(DatePickerEndTime);
    // The position in the array is the grid column, so labels and pickers read as one sentence
    // from left to right. Its eight entries match the eight columns the continuous mode spans.
    QWidget* intervalRow[] = {RadioIntervalMode,  DatePickerStartTime, TimePickerStartTime,
                              NamedLabel(mode, "Label5", QStringLiteral(",")), NamedLabel(mode, "Label17", tr("Stop at")),
                              DatePickerEndTime,  TimePickerEndTime,   NamedLabel(mode, "Label2", tr("(or till memory is full)"))};
    for (int c = 0; c < 8; ++c)
        modeGrid->addWidget(intervalRow[c], 1, c);
    RadioScheduledMode = new QRadioButton(tr("Start Logging at"), mode);
    RadioScheduledMode->setObjectName(QStringLiteral("RadioScheduledMode"));
    EditScheduledHour = new QLineEdit(mode);
    EditScheduledHour->setObjectName(QStringLiteral("EditScheduledHour"));
    EditScheduledHour->setToolTip(tr("Range: 0~23"));
    EditScheduledMinute = new QLineEdit(mode);
    EditScheduledMinute->setObjectName(QStringLiteral("EditScheduledMinute"));
    EditScheduledMinute->setToolTip(tr("Range: 0~59"));
    // The edits are wrapped with their limits, hour 0 to 23 and minute 0 to 59. The names UpDown1
    // and UpDown2 are needed again to hide these controls for older firmware.
    QWidget* scheduledRow[] = {RadioScheduledMode, MakeUpDown(mode, EditScheduledHour, QStringLiteral("UpDown1"), 0, 23),
                               NamedLabel(mode, "Label91", tr("Hour")),
                               MakeUpDown(mode, EditScheduledMinute, QStringLiteral("UpDown2"), 0, 59),
                               NamedLabel(mode, "Label92", tr("Min, No Stop (first-in first-out)"))};
    for (int c = 0; c < 5; ++c)
        modeGrid->addWidget(scheduledRow[c], 2, c);
    grid->addWidget(mode, 3, 0, 1, 3);

    auto* other = new QGroupBox(tr("Other"), panel);
    other->setObjectName(QStringLiteral("GroupBox3"));
    auto* otherRow = new QHBoxLayout(other);
    EditInterval = new QLineEdit(other);
    EditInterval->setObjectName(QStringLiteral("EditInterval"));
    EditInterval->setToolTip(tr("Range: 0~1440"));
    otherRow->addWidget(NamedLabel(other, "Label6", tr("Logging Interval")));
    // The limits given here and the range in the tool tip, 0 to 1440 minutes, must be changed
    // together; 1440 minutes are one day.
    otherRow->addWidget(MakeUpDown(other, EditInterval, QStringLiteral("UpDown3"), 0, 1440));
    otherRow->addWidget(NamedLabel(other, "Label411", tr("min")));
    auto* space = new QGroupBox(tr("Space Allocation"), panel);
    space->setObjectName(QStringLiteral("GroupBox4"));
    auto* spaceForm = new QFormLayout(space);
    EditBytesUsed = ReadOnlyEdit(space, "EditBytesUsed");
    EditBytesRemaining = ReadOnlyEdit(space, "EditBytesRemaining");
    LabelMaxRecords = NamedLabel(space, "LabelMaxRecords", {});
    SetTextColor(LabelMaxRecords, ValueColor());
    spaceForm->addRow(NamedLabel(space, "Label1", tr("Total Bytes Used")), EditBytesUsed);
    spaceForm->addRow(NamedLabel(space, "Label4", tr("Bytes Remaining")), EditBytesRemaining);
    spaceForm->addRow(NamedLabel(space, "Label18", tr("Max Records")), LabelMaxRecords);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(other);
    bottom->addWidget(space);
    grid->addLayout(bottom, 4, 0, 1, 3);
    Content->insertWidget(0, panel);
    LimitToReferenceWidth(panel);

    ButtonUpdate = new QPushButton(tr("Update Device"), PanelButtom);
    ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    PanelButtom->layout()->addWidget(ButtonUpdate);

    ScheduledEntriesFollowTheirMode();
    NoteDataLogCaptions();
    // Connected before the model is shown, which is why UpdateFromModel blocks the bar's signals
    // while it sets the position.
    connect(TrackBar, &QSlider::valueChanged, this, &ViDataLogSettingsPage::TrackBarChange);
    connect(ButtonUpdate, &QPushButton::clicked, this, &ViDataLogSettingsPage::ButtonUpdateClick);

    // Below 3.01 the scheduled mode is not offered. Its controls are hidden rather than left out,
    // so the fields that point to them stay valid.
    if (!FirmwareFrom("3.01")) {
        // The up-down controls and labels have no member of their own, so they are found by the
        // object names given above.
        for (QWidget* control : {static_cast<QWidget*>(RadioScheduledMode), static_cast<QWidget*>(EditScheduledHour),
                                 findChild<QWidget*>(QStringLiteral("UpDown1")), static_cast<QWidget*>(EditScheduledMinute),
                                 findChild<QWidget*>(QStringLiteral("UpDown2")), findChild<QWidget*>(QStringLiteral("Label91")),
                                 findChild<QWidget*>(QStringLiteral("Label92"))})
            control->setVisible(false);
    } else {
        TrackBar->setMaximum(100);
        TrackBar->setTickInterval(5);
        const char* const texts[] = {"0", "20", "40", "60", "80", "100"};
        for (int i = 0; i < 6; ++i)
            findChild<QLabel*>(QLatin1String(scaleNames[i]))->setText(QLatin1String(texts[i]));
        findChild<QLabel*>(QStringLiteral("Label15"))->setVisible(false);
        findChild<QLabel*>(QStringLiteral("Label16"))->setVisible(false);
    }
    // The bar's range is set before the model is shown, so a position above 63 is kept.
    UpdateFromModel();
    // UpdateFromModel does not touch the catalogue list, so its first filling happens here; later
    // ones come from ComboDataTypeChange.
    FillDataLogParameterList(Form(), ComboDataType, ListDataLog);
}

// Log() counts from 0 and the keys from 1: for log 0 the field "StartDate" becomes
// "Log1_StartDate".
QString ViDataLogSettingsPage::Key(const char* field) const
{
    return QStringLiteral("Log%1_").arg(Log() + 1) + QLatin1String(field);
}

// The key of the log before this one needs no - 1, because its number counted from 1 equals this
// log's index counted from 0: index 2 reads "Log2_TrackBar". The first log starts at 0, and so
// does a page without a form.
int ViDataLogSettingsPage::LowerEnd() const
{
    if (Log() == 0 || !Form())
        return 0;
    return Form()->Settings.Choice(QStringLiteral("Log%1_TrackBar").arg(Log()));
}

void ViDataLogSettingsPage::UpdateFromModel()
{
    TFormDornixVIForm* form = Form();
    if (!form)
        return;
    DornixVISettings& s = form->Settings;
    // The values are gathered completely and shown in one call; the bar and the register list
    // follow separately because they are not part of this structure.
    DataLogSettingsValues v;
    for (const auto& [name, field] : kTextFields)
        v.*field = s.Text(Key(name));
    for (const auto& [name, field] : kDateFields)
        v.*field = s.Date(Key(name));
    for (const auto& [name, field] : kTimeFields)
        v.*field = s.Time(Key(name));
    v.LoggingMode = s.Choice(Key("LoggingTimer"));
    v.ScheduledMode = s.Flag(Key("ScheduledMode"));
    ShowDataLogValues(v);
    {
        // The sectors shown are the model's; the bar only follows it here.
        const QSignalBlocker block(TrackBar);
        ShowInSlider(TrackBar, s.Choice(Key("TrackBar")));
    }
    // With the signals blocked TrackBarChange did not run, so the selection is set by hand. The
    // upper end comes from the bar itself, so it agrees with the position actually shown.
    SelectionStart = LowerEnd();
    SelectionEnd = TrackBar->value();
    Bar->SetSelection(SelectionStart, SelectionEnd);
    // A reference, so the split replaces the form's own list for this log and not a copy.
    QStringList& list = form->DataLogRegisterLists[Log()];
    SplitSemicolonList(s.Text(Key("DataLogSet")), list);
    ShowEntries(list);
    // Last, when the sectors and the entries are already on the page.
    ShowMaxRecords();
}

void ViDataLogSettingsPage::StoreToModel()
{
    TFormDornixVIForm* form = Form();
    if (!form)
        return;
    DornixVISettings& s = form->Settings;
    const DataLogSettingsValues v = DataLogValuesShown();
    for (const auto& [name, field] : kTextFields)
        s.SetText(Key(name), v.*field);
    for (const auto& [name, field] : kDateFields)
        s.SetDate(Key(name), v.*field);
    for (const auto& [name, field] : kTimeFields)
        s.SetTime(Key(name), v.*field);
    // Stores the absolute end on the bar, not the number of sectors; LowerEnd of the next log
    // reads this value.
    s.SetChoice(Key("TrackBar"), ValueOfSlider(TrackBar));
    s.SetChoice(Key("LoggingTimer"), v.LoggingMode);
    s.SetFlag(Key("ScheduledMode"), v.ScheduledMode);
    QStringList& list = form->DataLogRegisterLists[Log()];
    // The form's list and the joined text in the settings are written together, so that both
    // describe the same registers.
    list = EntriesShown();
    s.SetText(Key("DataLogSet"), JoinSemicolonList(list));
}

// The index of the newly chosen category decides the names; the entries already picked are not
// touched.
void ViDataLogSettingsPage::ComboDataTypeChange() { FillDataLogParameterList(Form(), ComboDataType, ListDataLog); }

// Row must be an existing row of the catalogue list, as its item is used without a check. The
// space is counted in registers here: a row of category 0 takes 2, one of category 3 takes 1.
std::optional<TParameterPickPage::Pick> ViDataLogSettingsPage::PickOf(int category, int row) const
{
    const int address = DornixVICatalogue::DataLogRegisterAddress(category, row);
    return Pick{ListDataLog->item(row)->text(), address, DornixVICatalogue::DataLogRegisterName(address),
                TwoRegisterCategory(category) ? 2 : 1};
}

// Works from the text of an entry, so it can also measure entries that came from the settings and
// not from a pick on this page.
int ViDataLogSettingsPage::EntryUnits(const QString& entry) const
{
    return EntryRegisterCount(entry, &DornixVICatalogue::DataLogRegisterSize);
}

// Keeps the bar at or above the end of the previous log and derives the sectors from it. With a
// lower end of 30, moving to 50 gives 20 sectors, while moving to 20 puts the bar back to 30 and
// gives 0.
void ViDataLogSettingsPage::TrackBarChange(int position)
{
    const int lower = LowerEnd();
    if (position < lower) {
        // The sectors below belong to the logs before this one.
        const QSignalBlocker block(TrackBar);
        // Without the blocker this call would enter TrackBarChange a second time.
        TrackBar->setValue(lower);
        position = lower;
    }
    SelectionEnd = position;
    Bar->SetSelection(SelectionStart, SelectionEnd);
    EditSectors->setText(QString::number(position - lower));
    ShowMaxRecords();
}

// A register list that does not fit stops the write.
bool ViDataLogSettingsPage::CheckBeforeWrite() { return EntriesFit(); }

// The question names all three logs although the page writes the settings of one. No is the
// default button, and any answer but Yes cancels.
bool ViDataLogSettingsPage::ConfirmFurther()
{
    return Prompt().message(QStringLiteral("Confirm"), tr("Notice: Data Log 1, 2 and 3 will be erased!"),
                            UserPrompt::Icon::Warning, UserPrompt::Buttons::YesNoDefaultNo)
           == UserPrompt::Answer::Yes;
}

void ViDataLogSettingsPage::ButtonUpdateClick()
{
    // Ordered by log index, because Log() selects the entry: index 0 sends the settings of log 1.
    static constexpr bool (TFormDornixVIForm::*writers[])() = {&TFormDornixVIForm::SendDataLog1Settings,
                                                                &TFormDornixVIForm::SendDataLog2Settings,
                                                                &TFormDornixVIForm::SendDataLog3Settings};
    WriteSettings(writers[Log()]);
}

// Index 0 means keys starting with "Log1_", sectors that begin at 0, and SendDataLog1Settings as
// the writer.
TFrameQMG_DataLog1Settings::TFrameQMG_DataLog1Settings(TFormDornixVI* owner)
    : ViDataLogSettingsPage(owner, 0)
{
}
