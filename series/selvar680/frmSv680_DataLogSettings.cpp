/*
 * Edits one log's settings between the controls and the form's DataLogSettings and
 * DataLogRegisterLists. UpdateFromModel fills the controls and StoreToModel takes them back;
 * ButtonUpdateClick stores and sends only after the entries are checked and two questions are
 * answered. The logs share one range of sectors, each starting at the SectorEnd of the log before,
 * so the bar's lower bound depends on another log's settings. Entries are picked by category from
 * a table whose order is also the order of the category choice.
 */
#include "series/selvar680/frmSv680_DataLogSettings.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/SectorBar.h"
#include "device/SettingsControls.h"
#include "device/SettingsWrite.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"
#include "series/selvar680/frmSv680_SettingsPage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFont>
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


namespace {

using F = TFormSelvar680Form;

// The loggable categories: caption, group prefix, and whether the label names the incoming supply.
struct Category {
    const char* caption;
    const char* prefix;
    bool incoming;
};
// PickOf indexes this table with the chosen category, and kFirstHarmonicCategory and the items
// removed in the constructor count on H1 and H2 being entries 11 and 12. A category added before
// them shifts all of these.
const Category kCategories[] = {
    {"Real-Time Metering(Incoming)", "R1", true},
    {"Real-Time Metering(User)", "R2", false},
    {"Demand(Incoming)", "D1", true},
    {"Demand(User)", "D2", false},
    {"Energy(Real Time - Incoming)", "E1", true},
    {"Energy(Current Month TOU - Incoming)", "E2", true},
    {"Energy(Prior Month TOU - Incoming)", "E3", true},
    {"Energy(Real Time - User)", "E4", false},
    {"Energy(Current Month TOU - User)", "E5", false},
    {"Energy(Prior Month TOU - User)", "E6", false},
    {"DI Counter", "DI", false},
    {"Harmonic(V - Incoming)", "H1", true},
    {"Harmonic(I - User)", "H2", false},
};
constexpr int kFirstHarmonicCategory = 11;
constexpr int kSectors = 100;
const QDate kEarliestDate(2000, 1, 1);

QLineEdit* ReadOnlyEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// Hands the widget back with its own type, so that it can be created, named and stored in a member
// in one expression.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

// TFrameSv680_Page is the first base and so is built before TDataLogSettingsPage, which is why
// Form() can already be asked in the second initializer.
TFrameSv680_DataLogSettings::TFrameSv680_DataLogSettings(TFormSelvar680* owner, int log)
    : TFrameSv680_Page(owner)
    , TDataLogSettingsPage(this, log, Form() != nullptr)
{
    QWidget* panel = AddPanel(QStringLiteral("PanelMain"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(tr("  Data Log %1 Settings  ").arg(log + 1), panel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    // The catalogue on the left, the log's entries on the right.
    QStringList categories;
    // The captions go in table order, so a position in this list is also an index into
    // kCategories.
    for (const Category& category : kCategories)
        categories << tr(category.caption);
    MakeLogPickControls(panel, categories);
    auto* lists = new QHBoxLayout;
    lists->addLayout(CatalogueColumn(), 1);
    lists->addLayout(PickButtonColumn(true));
    lists->addWidget(ListDataLogSet, 1);
    column->addLayout(lists);

    auto* groups = new QGridLayout;
    auto* sectors = new QGroupBox(tr("Registers and Sectors"), panel);
    auto* sectorForm = new QFormLayout(sectors);
    EditRegisters = ReadOnlyEdit(sectors, QStringLiteral("EditRegisters"));
    EditSectors = ReadOnlyEdit(sectors, QStringLiteral("EditSectors"));
    sectorForm->addRow(tr("Registers"), EditRegisters);
    sectorForm->addRow(tr("Sectors"), EditSectors);
    sectorForm->addRow(new QLabel(tr("(Drag the bar to control)"), sectors));
    // Bar and TrackBar point to the same widget: Bar is used for SetSelection, TrackBar for the
    // plain slider calls.
    Bar = new TSectorBar(sectors);
    TrackBar = Bar;
    TrackBar->setObjectName(QStringLiteral("TrackBar%1").arg(log + 1));
    TrackBar->setRange(0, kSectors);
    TrackBar->setPageStep(5);
    TrackBar->setTickInterval(5);
    TrackBar->setTickPosition(QSlider::TicksBelow);
    sectorForm->addRow(TrackBar);
    auto* scale = new TSectorScale(Bar, sectors);
    for (int mark = 0; mark <= kSectors; mark += 20)
        scale->AddMark(QStringLiteral("LabelScale%1").arg(mark), mark);
    sectorForm->addRow(scale);
    groups->addWidget(sectors, 0, 0, 2, 1);

    auto* space = new QGroupBox(tr("Space Allocation"), panel);
    auto* spaceForm = new QFormLayout(space);
    EditBytesUsed = ReadOnlyEdit(space, QStringLiteral("EditBytesUsed"));
    EditBytesRemaining = ReadOnlyEdit(space, QStringLiteral("EditBytesRemaining"));
    LabelMaxRecords = ValueLabel(QStringLiteral("LabelMaxRecords"), space);
    spaceForm->addRow(tr("Total Bytes Used"), EditBytesUsed);
    spaceForm->addRow(tr("Bytes Remaining"), EditBytesRemaining);
    spaceForm->addRow(tr("Max Records"), LabelMaxRecords);
    groups->addWidget(space, 0, 1);

    auto* other = new QGroupBox(tr("Other"), panel);
    auto* otherForm = new QFormLayout(other);
    EditInterval = Named(new QLineEdit(other), "EditInterval");
    EditInterval->setToolTip(tr("Range: 0~1440"));
    auto* interval = new QHBoxLayout;
    interval->addWidget(Sv680UpDown(other, EditInterval, QStringLiteral("UpDown3"), 0, 1440));
    interval->addWidget(new QLabel(tr("min"), other));
    otherForm->addRow(tr("Logging Interval"), interval);
    groups->addWidget(other, 1, 1);
    column->addLayout(groups);

    auto* mode = new QGroupBox(tr("Logging Mode"), panel);
    auto* modeGrid = new QGridLayout(mode);
    // The three radio buttons share the parent mode, which makes Qt treat them as one exclusive
    // group.
    RadioContinuousMode = Named(new QRadioButton(tr("Start Logging Immediately, No Stop (first-in first-out)"), mode),
                                "RadioContinuousMode");
    RadioScheduledMode = Named(new QRadioButton(tr("Start Logging at"), mode), "RadioScheduledMode");
    RadioIntervalMode = Named(new QRadioButton(tr("Start Logging at"), mode), "RadioIntervalMode");
    EditScheduledHour = Named(new QLineEdit(mode), "EditScheduledHour");
    EditScheduledHour->setToolTip(tr("Range: 0~23"));
    EditScheduledMinute = Named(new QLineEdit(mode), "EditScheduledMinute");
    EditScheduledMinute->setToolTip(tr("Range: 0~59"));
    DatePickerStartTime = NewDatePicker(mode, QStringLiteral("DatePickerStartTime"), kEarliestDate);
    TimePickerStartTime = NewTimePicker(mode, QStringLiteral("TimePickerStartTime"));
    DatePickerEndTime = NewDatePicker(mode, QStringLiteral("DatePickerEndTime"), kEarliestDate);
    TimePickerEndTime = NewTimePicker(mode, QStringLiteral("TimePickerEndTime"));
    OfferScheduleYears(DatePickerStartTime);
    OfferScheduleYears(DatePickerEndTime);
    modeGrid->addWidget(RadioContinuousMode, 0, 0, 1, 6);
    modeGrid->addWidget(RadioScheduledMode, 1, 0);
    modeGrid->addWidget(Sv680UpDown(mode, EditScheduledHour, QStringLiteral("UpDown1"), 0, 23), 1, 1);
    modeGrid->addWidget(new QLabel(tr("Hour"), mode), 1, 2);
    modeGrid->addWidget(Sv680UpDown(mode, EditScheduledMinute, QStringLiteral("UpDown2"), 0, 59), 1, 3);
    modeGrid->addWidget(new QLabel(tr("Min, No Stop (first-in first-out)"), mode), 1, 4, 1, 2);
    modeGrid->addWidget(RadioIntervalMode, 2, 0);
    modeGrid->addWidget(DatePickerStartTime, 2, 1);
    modeGrid->addWidget(TimePickerStartTime, 2, 3);
    modeGrid->addWidget(new QLabel(QStringLiteral(","), mode), 2, 4);
    modeGrid->addWidget(new QLabel(tr("Stop at"), mode), 3, 0);
    modeGrid->addWidget(DatePickerEndTime, 3, 1);
    modeGrid->addWidget(TimePickerEndTime, 3, 3);
    modeGrid->addWidget(new QLabel(tr("(or till memory is full)"), mode), 3, 4, 1, 2);
    column->addWidget(mode);

    ButtonUpdate = Named(new QPushButton(tr("Update Device"), panel), "ButtonUpdate");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonUpdate);
    buttons->addStretch(1);
    column->addLayout(buttons);

    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameSv680_DataLogSettings::ButtonUpdateClick);
    ScheduledEntriesFollowTheirMode();
    NoteDataLogCaptions();
    // Connected before UpdateFromModel runs, so that a bar moved to the model's sector end passes
    // through TrackBarChange and fills the sector edit.
    connect(TrackBar, &QSlider::valueChanged, this, &TFrameSv680_DataLogSettings::TrackBarChange);

    UpdateFromModel();
    // A meter without harmonics logs none.
    if (Form() && (Form()->ModelIndex == 0 || Form()->NoHarmonics)) {
        // The higher index goes first: removing 11 first would move item 12 down to 11, and the
        // second call would miss it. As both are the last items, the indices 0 to 10 still match
        // kCategories.
        ComboDataType->removeItem(12);
        ComboDataType->removeItem(11);
    }
    // Fills the catalogue for the category selected at the start, after the harmonic items are
    // gone.
    ComboDataTypeChange();
}

// The bound comes from the model and not from the other log's page, so an end dragged there counts
// here once it is stored. Without a form it is 0.
int TFrameSv680_DataLogSettings::LowerSectorBound() const
{
    return Log() > 0 && Form() ? Form()->DataLogSettings[Log() - 1].SectorEnd : 0;
}

void TFrameSv680_DataLogSettings::ComboDataTypeChange()
{
    if (Form())
        Form()->FillDataLogParameterList(ComboDataType, ListDataLog);
}

void TFrameSv680_DataLogSettings::TrackBarChange()
{
    // Each log's sectors begin where the log before ends.
    const int lower = LowerSectorBound();
    // Setting the value emits valueChanged and so calls this method again, and that inner call
    // updates the selection and the edits. With a lower bound of 30, a drag to 10 jumps back to 30
    // and shows 0 sectors; a drag to 55 shows 25.
    if (TrackBar->value() < lower) {
        TrackBar->setValue(lower);
        return;
    }
    Bar->SetSelection(lower, TrackBar->value());
    EditSectors->setText(QString::number(TrackBar->value() - lower));
    ShowMaxRecords();
}

void TFrameSv680_DataLogSettings::UpdateFromModel()
{
    F* form = Form();
    if (!form)
        return;
    TDataLogSettings& s = form->DataLogSettings[Log()];
    ShowDataLogValues(s);
    // Only a bar that moves shows sectors of its own; otherwise the edit keeps the model's.
    ShowInSlider(TrackBar, s.SectorEnd);
    // Set here as well, because the lower bound may have changed while the bar's own value did
    // not, and then TrackBarChange is not called.
    Bar->SetSelection(LowerSectorBound(), TrackBar->value());
    // The semicolon text is the source here: the form's register list is refilled from it before
    // the entries are shown.
    F::SplitSemicolonList(s.RegisterListText, form->DataLogRegisterLists[Log()]);
    ShowEntries(form->DataLogRegisterLists[Log()]);
    ShowMaxRecords();
}

void TFrameSv680_DataLogSettings::StoreToModel()
{
    F* form = Form();
    if (!form)
        return;
    TDataLogSettings& s = form->DataLogSettings[Log()];
    // The cast assigns only the DataLogSettingsValues part of the settings. The sector end and the
    // register list are not in that part and are stored separately below.
    static_cast<DataLogSettingsValues&>(s) = DataLogValuesShown();
    s.SectorEnd = ValueOfSlider(TrackBar);
    // The reference changes the form's own list, and the text is joined from it right after, so
    // that both hold the same entries.
    QStringList& list = form->DataLogRegisterLists[Log()];
    list = EntriesShown();
    s.RegisterListText = F::JoinSemicolonList(list);
}

// Builds the entry's label from prefix, list text and, for the incoming supply, a suffix: a row
// "X" of category 0 becomes "R1> X (Incoming)", of category 1 "R2> X". The label also serves to
// look up the register. A category outside the table gives no pick, but row must be an existing
// item and the form must be there, as neither is tested.
std::optional<TParameterPickPage::Pick> TFrameSv680_DataLogSettings::PickOf(int category, int row) const
{
    if (category < 0 || category >= int(std::size(kCategories)))
        return std::nullopt;
    const Category& c = kCategories[category];
    QString label = QLatin1String(c.prefix) + QStringLiteral("> ") + ListDataLog->item(row)->text();
    if (c.incoming)
        label += QStringLiteral(" (") + tr("Incoming") + u')';
    return Pick{label, Form()->DataLogItemRegister(label), label, category >= kFirstHarmonicCategory ? 1 : 2};
}

// Here only the entry's text is at hand, so the prefix decides, wherever it stands in the text.
// The result has to agree with the units PickOf gives the same value: "H2> X" takes 1, "E4> X"
// takes 2.
int TFrameSv680_DataLogSettings::EntryUnits(const QString& entry) const
{
    const bool harmonic = entry.contains(QStringLiteral("H1> ")) || entry.contains(QStringLiteral("H2> "));
    return harmonic ? 1 : 2;
}

void TFrameSv680_DataLogSettings::ButtonUpdateClick()
{
    F* form = Form();
    if (!form)
        return;
    // The list the meter reported, untouched, goes back as it holds it, however full.
    const bool asRead = SettingsRecord::Noted(ListDataLogSet) && !SettingsRecord::Changed(ListDataLogSet)
        && form->DataLogListAsRead(Log());
    // Entries that are no longer as read must fit before the user is asked anything.
    if (!asRead && !EntriesFit())
        return;
    if (!ConfirmCommand(tr("Are you sure you want to send these parameters to the device?")))
        return;
    // Any answer but Yes leaves here, before StoreToModel, so a refused update changes neither the
    // model nor the meter.
    if (Prompt().message(QStringLiteral("Confirm"), tr("Notice: Data Log 1, 2 and 3 will be erased!"),
                         UserPrompt::Icon::Warning, UserPrompt::Buttons::YesNoDefaultNo)
        != UserPrompt::Answer::Yes)
        return;
    SendFromControls([&] {
        StoreToModel();
        // A value that can't be converted is reported through the form and does not leave the
        // click handler as an exception.
        try {
            form->SendDataLogSettings(Log());
        } catch (const ConversionError& error) {
            ReportRefusal(*form, error.message());
        }
    });
}
