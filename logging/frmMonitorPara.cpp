/*
 * Shows the logging settings of a list of devices, one line per device, and edits them in working
 * copies that are stored only on OK. FormShow copies each row's settings into parallel lists
 * (RowItems, RowTexts and the others), all indexed by row like m_rows. Selecting a line loads its
 * copies into the shared editors, and the editors' handlers write each change back to the copy and
 * the line of m_selected. ButtonOkClick first looks for two checked rows with the same log path,
 * then moves the copies into Settings and hands them to Store. While logging runs the editors are
 * disabled, the time labels show live progress and OK stores nothing.
 */
#include "logging/frmMonitorPara.h"

#include "foundation/ProgramSettings.h"
#include "foundation/ShellHooks.h"
#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/ColumnWidths.h"
#include "logging/DeviceLogBinding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString MonDataFolder = QStringLiteral("MonData");

// The QPointer lives inside the function, so it exists from the first call on, whatever the start
// order of other statics, and it turns null by itself when the dialog is destroyed.
QPointer<TFormMonitorPara>& currentDialog()
{
    static QPointer<TFormMonitorPara> dialog;
    return dialog;
}

struct ItemBox {
    const char* caption;
    bool indented;  // drawn under the box it depends on
};

// The ten item boxes, in item order.
constexpr ItemBox ItemBoxes[MonitorItemCount] = {
    {"Real-Time Metering", false}, {"Demand", false},      {"Energy (Real-Time)", false},
    {"Energy (TOU)", false},       {"Pulse Input", false}, {"DI Counter", true},
    {"Analog Input", false},       {"Harmonics (THD)", false}, {"Harmonic Spectrum", true},
    {"Phase Angles", false},
};

// Which boxes a series offers: Y yes, N no, T while Harmonics (THD) is checked, P while Pulse
// Input is checked. Rows are tried in order; models is a bit mask of model indexes (-1 all).
struct ItemOffer {
    TLogSeries series;
    int models;
    // One letter per item in the order of ItemBoxes, plus the closing zero of the string literal.
    // Too long a literal does not compile; a shorter one leaves zeros, which UpdateItemChecks
    // treats like N.
    const char offers[MonitorItemCount + 1];
};

// A row for certain models must stand before the catch-all row (-1) of its series, since the first
// match wins. Model index 2 of DornixVI gives 1 << 2 = 0b0100 and gets Energy (TOU) from its own
// row; index 0 falls through to the -1 row, which has N there.
constexpr ItemOffer ItemOffers[] = {
    {TLogSeries::DornixZ, -1, "YYYNNNNYTN"},
    {TLogSeries::DornixN, 0b0011, "YYYNYPNYTY"},
    {TLogSeries::DornixN, 0b0100, "YYYYYPNYTY"},
    {TLogSeries::DornixN, 0b1000, "YNYNNNNNNN"},
    {TLogSeries::DornixVI, 0b0100, "YYYYYPYYTY"},
    {TLogSeries::DornixVI, -1, "YYYNYPYYTY"},
    {TLogSeries::Selvar680, -1, "YYYYYPNNNN"},
    {TLogSeries::Dornix, -1, "YYYNNNNYTN"},
    {TLogSeries::Falko350, -1, "YNYNNNNNNN"},
};

// The first row for the series and model, or nullptr when the table has none, as for DornixN with
// model index 4. The caller must test for it.
const ItemOffer* OfferFor(TLogSeries series, int modelIndex)
{
    for (const ItemOffer& offer : ItemOffers) {
        // The range test comes before the shift, because shifting by a negative count or by the
        // width of int or more is undefined. A negative model index therefore matches only rows
        // for all models.
        const bool modelMatches = offer.models == -1 || (modelIndex >= 0 && modelIndex < 31
                                                         && (offer.models & (1 << modelIndex)));
        if (offer.series == series && modelMatches)
            return &offer;
    }
    return nullptr;
}

// The device's flag of each of the ten items, in item order.
constexpr bool TLogItems::*ItemFlags[MonitorItemCount] = {
    &TLogItems::RealTime,   &TLogItems::Demand,      &TLogItems::Energy, &TLogItems::EnergyTOU,
    &TLogItems::PulseInput, &TLogItems::Counter,     &TLogItems::AnalogInput, &TLogItems::THD,
    &TLogItems::Harmonics,  &TLogItems::PhaseAngle,
};

// The index is the entry's position in ComboDays and also the number stored as MonDays, so the
// order is part of the stored settings. The first three entries are special; from there index 3
// gives "2 Days" and index 46 gives "45 Days".
QString PeriodText(int index)
{
    switch (index) {
    case 0: return QStringLiteral("1 Week");
    case 1: return QStringLiteral("1 Month");
    case 2: return QStringLiteral("1 Day");
    default: return QString::number(index - 1) + QStringLiteral(" Days");
    }
}

QString FormatText(int format)
{
    switch (format) {
    case 0: return QStringLiteral("Text");
    case 1: return QStringLiteral("CSV");
    default: return QStringLiteral("Excel");
    }
}

// A number outside the two names gives an empty cell.
QString ColumnNameText(int columnName)
{
    switch (columnName) {
    case 0: return QStringLiteral("Name");
    case 1: return QStringLiteral("Name(Unit)");
    default: return {};
    }
}

QString UnitText(bool seconds)
{
    return seconds ? QStringLiteral("sec") : QStringLiteral("min");
}

// Characters refused while typing. The folder takes "/" as its separator here, so the
// backslash is refused in its place; the colon stays allowed.
const QString FileNameRefused = QStringLiteral("\"*/:<>?[\\]|");
const QString FolderRefused = QStringLiteral("\"*\\<>?|");

// Empty text, text that is not a number and a number too large for int all give notANumber. Each
// caller picks its own fallback: 0 to reject while typing, 15 when the edit is left, 1 when
// stepping.
int IntervalOf(const QString& text, int notANumber)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : notANumber;
}

// The two parts are joined without a separator, so ProgramFolder has to end with one.
QString DefaultFolder()
{
    return ProgramFolder + MonDataFolder;
}

// The folder a log is stored in: the text without a trailing separator when it names an
// existing folder, else the program's "MonData".
QString StoredFolder(const QString& text)
{
    const QString folder = text.trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return DefaultFolder();
    QString result = folder;
    // The size test keeps a plain "/" from being cut to nothing; "/data/logs//" becomes
    // "/data/logs".
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

} // namespace

// The array and ItemFlags share the item order, so position k here is the box, the table letter
// and the caption digit of the same item. SetMonitorItems is the exact reverse.
TMonitorItems MonitorItemsOf(const TLogItems& items)
{
    TMonitorItems chosen{};
    for (int k = 0; k < MonitorItemCount; ++k)
        chosen[k] = items.*ItemFlags[k];
    return chosen;
}

void SetMonitorItems(TLogItems& items, const TMonitorItems& chosen)
{
    for (int k = 0; k < MonitorItemCount; ++k)
        items.*ItemFlags[k] = chosen[k];
}

// Builds the name from the row's present values: "Feeder", "Meter", "COM3" and address 7 give
// "Feeder (Meter,COM3,7)". The type, connection and address keep devices with the same description
// apart.
QString DefaultLogStem(const MonitorParaRow& row)
{
    return row.Description + QStringLiteral(" (") + row.DeviceTypeName + u',' + row.ConnectionName + u','
        + QString::number(row.DeviceAddress) + u')';
}

// These limits serve UpdateRemainingTime while no logging runs; a running log reports its own row
// count and limit instead.
MonitorParaLimits MonitorParaLimitsOf(const ProgramSettings& settings)
{
    return {settings.MonDataStartRow, settings.logRowLimit()};
}

// --- construction ---------------------------------------------------------------------------

TFormMonitorPara::TFormMonitorPara(QList<MonitorParaRow> rows, const MonitorParaLimits& limits, QWidget* parent)
    : QDialog(parent), m_rows(std::move(rows)), m_limits(limits)
{
    setWindowTitle(QStringLiteral("Data Log Settings"));
    // A default that can be replaced after construction, since it is called only on OK; left
    // empty, the check is skipped.
    InfeasibleConnection = FirstInfeasibleConnection;
    // The widgets must exist before FormShow fills them, and their signals are connected by then,
    // so the row it selects at its end reaches the editors through the normal handlers.
    BuildControls();
    currentDialog() = this;
    FormShow();
}

TFormMonitorPara::~TFormMonitorPara()
{
    // A dialog created later has taken over the pointer, and destroying the older one must not
    // clear it.
    if (currentDialog() == this)
        currentDialog() = nullptr;
}

TFormMonitorPara* TFormMonitorPara::Current()
{
    return currentDialog();
}

void TFormMonitorPara::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    top->setSizeConstraint(QLayout::SetFixedSize);

    ListViewMeters = new QTreeWidget(this);
    ListViewMeters->setRootIsDecorated(false);
    ListViewMeters->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewMeters->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewMeters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewMeters->setColumnCount(ColumnCount);
    ListViewMeters->setHeaderLabels({"Enabled", "Device Type", "Connection", "Address", "Description",
                                     "Log Interval *", "Log file duration *", "Log file format *",
                                     "Log file path *", "Log file name", "Column Display Name"});
    ListViewMeters->setFixedSize(900, 220);
    WidenColumnsToTexts(ListViewMeters);
    top->addWidget(ListViewMeters);

    auto* lower = new QHBoxLayout;
    top->addLayout(lower);

    GroupMonItems = new QGroupBox(QStringLiteral("Logging Items of Selection"), this);
    auto* items = new QVBoxLayout(GroupMonItems);
    for (int k = 0; k < MonitorItemCount; ++k) {
        auto* box = new QCheckBox(QString::fromUtf8(ItemBoxes[k].caption), GroupMonItems);
        ItemChecks[k] = box;
        if (ItemBoxes[k].indented) {
            auto* row = new QHBoxLayout;
            row->addSpacing(20);
            row->addWidget(box);
            items->addLayout(row);
        } else {
            items->addWidget(box);
        }
        // A box changed by the code runs its handler as a click does.
        connect(box, &QCheckBox::toggled, this, [this, k] { ItemCheckClick(k); });
    }
    items->addStretch();
    // The named pointers are the same boxes as in ItemChecks, so the mi constants must match the
    // order of ItemBoxes.
    CheckBase = ItemChecks[miRealTime];
    CheckDemand = ItemChecks[miDemand];
    CheckRTEnergy = ItemChecks[miEnergy];
    CheckCurrentTou = ItemChecks[miEnergyTOU];
    CheckPulseInput = ItemChecks[miPulseInput];
    CheckDI = ItemChecks[miCounter];
    CheckAnalogInput = ItemChecks[miAnalogInput];
    CheckTHD = ItemChecks[miTHD];
    CheckHD_U_I = ItemChecks[miHarmonics];
    CheckPhase = ItemChecks[miPhaseAngle];
    lower->addWidget(GroupMonItems);

    GroupMonPara = new QGroupBox(QStringLiteral("Logging Options"), this);
    auto* para = new QVBoxLayout(GroupMonPara);

    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(new QLabel(QStringLiteral("Logging Data Interval:"), GroupMonPara));
    EditRecordInterval = new QLineEdit(GroupMonPara);
    EditRecordInterval->setToolTip(QStringLiteral("Range: 1~1440"));
    EditRecordInterval->setFixedWidth(60);
    intervalRow->addWidget(EditRecordInterval);
    auto* upDown = new QVBoxLayout;
    upDown->setSpacing(0);
    UpDownIntervalUp = new QToolButton(GroupMonPara);
    UpDownIntervalUp->setArrowType(Qt::UpArrow);
    UpDownIntervalDown = new QToolButton(GroupMonPara);
    UpDownIntervalDown->setArrowType(Qt::DownArrow);
    for (auto* button : {UpDownIntervalUp, UpDownIntervalDown}) {
        button->setFixedSize(16, 11);
        button->setAutoRepeat(true);
        upDown->addWidget(button);
    }
    intervalRow->addLayout(upDown);
    ComboIUnit = new QComboBox(GroupMonPara);
    ComboIUnit->addItems({QStringLiteral("min"), QStringLiteral("sec")});
    intervalRow->addWidget(ComboIUnit);
    intervalRow->addStretch();
    para->addLayout(intervalRow);
    // textChanged also fires when the code sets the text, while activated fires only when the user
    // picks an entry. Loading a row therefore runs the handlers of the line edits but not those of
    // the combo boxes.
    connect(EditRecordInterval, &QLineEdit::textChanged, this, [this] { EditRecordIntervalChange(); });
    connect(ComboIUnit, &QComboBox::activated, this, [this] { EditRecordIntervalChange(); });
    connect(UpDownIntervalUp, &QToolButton::clicked, this, [this] { StepInterval(1); });
    connect(UpDownIntervalDown, &QToolButton::clicked, this, [this] { StepInterval(-1); });
    // The filter is what tells when the edit is left, and so when an interval out of range is
    // corrected.
    EditRecordInterval->installEventFilter(this);

    RBLogFileFull = new QRadioButton(QStringLiteral("Log data until file is full"), GroupMonPara);
    para->addWidget(RBLogFileFull);
    GBLogFileFull = new QGroupBox(GroupMonPara);
    auto* full = new QGridLayout(GBLogFileFull);
    full->addWidget(new QLabel(QStringLiteral("Monitoring Time Used:"), GBLogFileFull), 0, 0);
    LabelUsingTime = new QLabel(GBLogFileFull);
    full->addWidget(LabelUsingTime, 0, 1);
    full->addWidget(new QLabel(QStringLiteral("Remaining Available Timespan:"), GBLogFileFull), 1, 0);
    LabelRemainTime = new QLabel(GBLogFileFull);
    full->addWidget(LabelRemainTime, 1, 1);
    para->addWidget(GBLogFileFull);

    RBLogFileDuration = new QRadioButton(QStringLiteral("Specify log file duration"), GroupMonPara);
    para->addWidget(RBLogFileDuration);
    GBLogFileDuration = new QGroupBox(GroupMonPara);
    auto* duration = new QHBoxLayout(GBLogFileDuration);
    duration->addWidget(new QLabel(QStringLiteral("Create a new file every "), GBLogFileDuration));
    ComboDays = new QComboBox(GBLogFileDuration);
    // Covers the indexes 0 to 46, and the position is what a row stores, so entries can only be
    // added at the end without changing the meaning of stored numbers.
    for (int i = 0; i <= 46; ++i)
        ComboDays->addItem(PeriodText(i));
    duration->addWidget(ComboDays);
    duration->addStretch();
    para->addWidget(GBLogFileDuration);
    // Radio buttons run their handler when they become checked, by a click or by the code.
    connect(RBLogFileFull, &QRadioButton::toggled, this, [this](bool on) { if (on) RBLogFileFullClick(); });
    connect(RBLogFileDuration, &QRadioButton::toggled, this, [this](bool on) { if (on) RBLogFileDurationClick(); });
    connect(ComboDays, &QComboBox::activated, this, [this] { ComboDaysChange(); });

    auto* formatAndColumns = new QHBoxLayout;
    RadioGroupFileFormat = new QGroupBox(QStringLiteral("Log file format"), GroupMonPara);
    auto* formats = new QHBoxLayout(RadioGroupFileFormat);
    FileFormatButtons = new QButtonGroup(this);
    const QStringList formatTexts = {QStringLiteral("Text"), QStringLiteral("CSV"), QStringLiteral("Excel")};
    for (int i = 0; i < formatTexts.size(); ++i) {
        auto* button = new QRadioButton(formatTexts[i], RadioGroupFileFormat);
        // The button id is the number stored as LogFileFormat, so these texts must keep the order
        // of FormatText.
        FileFormatButtons->addButton(button, i);
        formats->addWidget(button);
    }
    // A change of format toggles two buttons, the one released and the one checked; only the
    // checked one is handled, so the row is written once with the new format.
    connect(FileFormatButtons, &QButtonGroup::idToggled, this, [this](int, bool on) { if (on) RadioGroupFileFormatClick(); });
    formatAndColumns->addWidget(RadioGroupFileFormat);
    auto* columnGroup = new QGroupBox(QStringLiteral("Column Display Name"), GroupMonPara);
    auto* columns = new QHBoxLayout(columnGroup);
    ComboPulse = new QComboBox(columnGroup);
    ComboPulse->addItems({QStringLiteral("Name"), QStringLiteral("Name(Unit)")});
    // Stays disabled until a selected row has Pulse Input or Analog Input checked.
    ComboPulse->setEnabled(false);
    columns->addWidget(ComboPulse);
    connect(ComboPulse, &QComboBox::activated, this, [this] { ComboPulseChange(); });
    formatAndColumns->addWidget(columnGroup);
    para->addLayout(formatAndColumns);

    auto* files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("Log file name:"), GroupMonPara), 0, 0);
    EditFilename = new QLineEdit(GroupMonPara);
    files->addWidget(EditFilename, 0, 1);
    files->addWidget(new QLabel(QStringLiteral(".YYYYMMDD"), GroupMonPara), 0, 2);
    ButtonDefault = new QPushButton(QStringLiteral("Default"), GroupMonPara);
    files->addWidget(ButtonDefault, 0, 3);
    files->addWidget(new QLabel(QStringLiteral("Log file folder location:"), GroupMonPara), 1, 0);
    EditFilePath = new QLineEdit(GroupMonPara);
    files->addWidget(EditFilePath, 1, 1, 1, 2);
    ButtonBrower = new QPushButton(QStringLiteral("Browse"), GroupMonPara);
    files->addWidget(ButtonBrower, 1, 3);
    para->addLayout(files);
    for (auto* edit : {EditFilename, EditFilePath}) {
        edit->setMinimumWidth(320);
        edit->installEventFilter(this);
    }
    connect(EditFilename, &QLineEdit::textChanged, this, [this] { EditFilenameChange(); });
    connect(EditFilePath, &QLineEdit::textChanged, this, [this] { EditFilePathChange(); });
    connect(ButtonDefault, &QPushButton::clicked, this, [this] { ButtonDefaultClick(); });
    connect(ButtonBrower, &QPushButton::clicked, this, [this] { ButtonBrowerClick(); });
    lower->addWidget(GroupMonPara, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    top->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The old row is deselected before the new one is selected. The other way round, deselecting
    // would set m_selected back to -1 and edits of the new row would be lost.
    connect(ListViewMeters, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                if (previous)
                    ListViewMetersSelectItem(ListViewMeters->indexOfTopLevelItem(previous), false);
                if (current)
                    ListViewMetersSelectItem(ListViewMeters->indexOfTopLevelItem(current), true);
            });
    connect(ListViewMeters, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // A toggled check box: the row's caption and colours follow.
        if (column == ColEnabled && !m_updatingCaption)
            UpdateRowCaption(ListViewMeters->indexOfTopLevelItem(item));
    });
}

// --- the list --------------------------------------------------------------------------------

void TFormMonitorPara::FormShow()
{
    // Read once here and kept for the life of the dialog, so the list, the editors and OK agree on
    // whether the rows can be edited.
    m_loggingActive = Shell().LoggingActive();
    for (auto* box : ItemChecks)
        box->setEnabled(false);
    SetOptionControlsEnabled(false);
    LabelUsingTime->setEnabled(false);
    LabelRemainTime->setEnabled(false);

    const int count = int(m_rows.size());
    RowItems = QList<TMonitorItems>(count);
    RowUnitIsSec = QList<int>(count);
    RowDurationFlag = QList<bool>(count);
    RowTexts = QList<std::array<QString, 4>>(count);
    RowFileFormat = QList<int>(count);
    RowColumnName = QList<int>(count);
    // With no row selected the editors' handlers return early, so nothing is written to the new,
    // still default-filled lists.
    m_selected = -1;
    {
        // Clearing the list can change the current item, and the selection handler must not run
        // for lines that are going away.
        const QSignalBlocker blocker(ListViewMeters);
        ListViewMeters->clear();
    }

    // Setting texts makes the list report changed items; the flag keeps those reports from being
    // taken for a clicked check box.
    m_updatingCaption = true;
    for (int r = 0; r < count; ++r) {
        const MonitorParaRow& row = m_rows[r];
        const DeviceLogSettings& s = row.Settings;
        auto* item = new QTreeWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable
                       | (m_loggingActive ? Qt::NoItemFlags : Qt::ItemIsUserCheckable));
        // An item without a check state shows no box at all. RowChecked answers from the device's
        // own setting in that case.
        if (!m_loggingActive)
            item->setCheckState(ColEnabled, s.MonEnabled ? Qt::Checked : Qt::Unchecked);
        ListViewMeters->addTopLevelItem(item);

        RowItems[r] = MonitorItemsOf(s.Items);
        RowUnitIsSec[r] = s.MonUnitIsSec ? 1 : 0;
        RowDurationFlag[r] = s.LogFileDurationFlag;
        RowTexts[r][0] = QString::number(s.MonIntervalMin);
        RowTexts[r][1] = QString::number(s.MonDays);
        // An empty stem means the default as well (the settings file stores it so).
        const bool ownStem = !s.LogFileName.isEmpty() && s.LogFileName != s.DefaultLogFileName;
        // The default is rebuilt from the row instead of being read from the settings, so a log
        // that used the default name follows a description or address changed since it was stored.
        RowTexts[r][2] = ownStem ? s.LogFileName : DefaultLogStem(row);
        RowTexts[r][3] = s.LogFilePath;
        RowFileFormat[r] = s.LogFileFormat;
        RowColumnName[r] = s.LogColumnName;

        item->setText(ColDeviceType, row.DeviceTypeName);
        item->setText(ColConnection, row.HasConnection ? row.ConnectionName : QString());
        item->setText(ColAddress, QString::number(row.DeviceAddress));
        item->setText(ColDescription, row.Description);
        item->setText(ColInterval, QString::number(s.MonIntervalMin) + u' ' + UnitText(s.MonUnitIsSec));
        item->setText(ColDuration, s.LogFileDurationFlag ? PeriodText(s.MonDays) : QString());
        item->setText(ColFormat, FormatText(s.LogFileFormat));
        item->setText(ColPath, s.LogFilePath);
        item->setText(ColFileName, RowTexts[r][2]);
        item->setText(ColColumnName, ColumnNameText(s.LogColumnName));
    }
    m_updatingCaption = false;
    // A second pass, because UpdateRowCaption sets m_updatingCaption and clears it again through
    // SetRowText; inside the first loop that would drop the guard while later rows are still being
    // filled.
    for (int r = 0; r < count; ++r)
        UpdateRowCaption(r);

    // Making a line current fires currentItemChanged, which loads the editors. An empty list
    // leaves them disabled.
    if (count > 0)
        SelectRow(count - 1);
}

void TFormMonitorPara::SelectRow(int row)
{
    if (row >= 0 && row < ListViewMeters->topLevelItemCount())
        ListViewMeters->setCurrentItem(ListViewMeters->topLevelItem(row));
}

bool TFormMonitorPara::RowChecked(int row) const
{
    const auto* item = ListViewMeters->topLevelItem(row);
    if (!item)
        return false;
    // While logging runs the list shows no boxes: a row logs as its device does.
    if (m_loggingActive)
        return m_rows[row].Settings.MonEnabled;
    return item->checkState(ColEnabled) == Qt::Checked;
}

QString TFormMonitorPara::RowText(int row, Column column) const
{
    const auto* item = ListViewMeters->topLevelItem(row);
    return item ? item->text(column) : QString();
}

// Goes through the guard so the change is not taken for a click. The flag is cleared at the end
// rather than restored, so this must not be called inside a guarded stretch that continues
// afterwards.
void TFormMonitorPara::SetRowText(int row, Column column, const QString& text)
{
    if (auto* item = ListViewMeters->topLevelItem(row)) {
        m_updatingCaption = true;
        item->setText(column, text);
        m_updatingCaption = false;
    }
}

void TFormMonitorPara::UpdateRowCaption(int row)
{
    if (row < 0 || row >= RowItems.size())
        return;
    QString caption;
    // The caption holds one digit per item for a logging row and nothing for the others: Real-Time
    // Metering and Energy (Real-Time) alone give "1010000000". ApplyRowColours reads this text
    // back, so it has to be written first.
    if (RowChecked(row)) {
        for (bool on : RowItems[row])
            caption += on ? u'1' : u'0';
    }
    SetRowText(row, ColEnabled, caption);
    ApplyRowColours(row);
}

bool TFormMonitorPara::IsSummaryMemberRow(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].SummaryMember;
}

void TFormMonitorPara::ApplyRowColours(int row)
{
    auto* item = ListViewMeters->topLevelItem(row);
    if (!item)
        return;
    const QString caption = item->text(ColEnabled);
    const bool noConnection = item->text(ColConnection).isEmpty();
    // Grey is for a row that does not log or has no connection, black for one with at least one
    // item, and blue replaces black for a summary member while logging runs.
    QColor colour;
    if (caption.isEmpty() || noConnection)
        colour = palette().color(QPalette::Disabled, QPalette::Text);
    else if (caption.contains(u'1'))
        colour = m_loggingActive && IsSummaryMemberRow(row) ? QColor(Qt::blue) : QColor(Qt::black);
    else
        colour = Qt::red;  // logging on for the device, but nothing to log
    // Colours count as item changes too. Without the guard, colouring the first column would call
    // UpdateRowCaption, which colours the row again, without end.
    m_updatingCaption = true;
    for (int c = 0; c < ColumnCount; ++c)
        item->setForeground(c, colour);
    // A red row keeps its device type in black, so only the other columns carry the warning.
    if (!caption.isEmpty() && !caption.contains(u'1') && !noConnection)
        item->setForeground(ColDeviceType, QColor(Qt::black));
    m_updatingCaption = false;
}

void TFormMonitorPara::ListViewMetersSelectItem(int row, bool selected)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Set before the editors are filled, because their handlers write to m_selected. They then
    // write the new row's own values back to it, not over the row that was left.
    m_selected = selected ? row : -1;
    if (selected) {
        for (int k = 0; k < MonitorItemCount; ++k)
            ItemChecks[k]->setChecked(RowItems[row][k]);
        // The period has to be set before the radio buttons: checking RBLogFileDuration runs
        // ComboDaysChange, which stores the combo's present entry. In the reverse order the period
        // of the previous row would overwrite this row's.
        ComboDays->setCurrentIndex(RowTexts[row][1].toInt());
        RBLogFileFull->setChecked(!RowDurationFlag[row]);
        RBLogFileDuration->setChecked(RowDurationFlag[row]);
        // The unit goes before the interval for the same kind of reason: a changed interval text
        // stores the unit combo's present index with it, which would still be the previous row's.
        ComboIUnit->setCurrentIndex(RowUnitIsSec[row]);
        EditRecordInterval->setText(RowTexts[row][0]);
        EditFilename->setText(RowTexts[row][2]);
        EditFilePath->setText(RowTexts[row][3]);
        SetFileFormatIndex(RowFileFormat[row]);
        ComboPulse->setCurrentIndex(RowColumnName[row]);
        // Selecting a row gives no focus to these edits, so the values to fall back to after a
        // name clash are noted here as well as on FocusIn.
        m_fileNameAtEntry = EditFilename->text();
        m_filePathAtEntry = EditFilePath->text();
        // Called directly because an editor whose text is the same in both rows sends no signal.
        UpdateRemainingTime();
    }
    if (selected && !m_loggingActive) {
        // May uncheck Pulse Input or Analog Input when the device does not offer them, so the
        // state of ComboPulse is worked out after it.
        UpdateItemChecks();
        SetOptionControlsEnabled(true);
        ComboPulse->setEnabled(CheckPulseInput->isChecked() || CheckAnalogInput->isChecked());
    } else {
        // Runs after the boxes are filled, since ItemCheckClick may just have enabled a dependent
        // box.
        for (auto* box : ItemChecks)
            box->setEnabled(false);
        SetOptionControlsEnabled(false);
    }
    LabelUsingTime->setEnabled(m_loggingActive && selected);
    LabelRemainTime->setEnabled(m_loggingActive && selected);
}

void TFormMonitorPara::SetOptionControlsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             EditRecordInterval, UpDownIntervalUp, UpDownIntervalDown, ComboIUnit, ComboDays, EditFilename,
             EditFilePath, RBLogFileFull, RBLogFileDuration, RadioGroupFileFormat, ButtonDefault, ButtonBrower})
        control->setEnabled(enabled);
    // ComboPulse is only ever disabled here. Whether it may be used depends on the checked items,
    // so enabling it is left to the callers.
    if (!enabled)
        ComboPulse->setEnabled(false);
}

// Checking a button releases the others and, through idToggled, writes the same format back to the
// selected row.
void TFormMonitorPara::SetFileFormatIndex(int index)
{
    if (auto* button = FileFormatButtons->button(index)) {
        button->setChecked(true);
        return;
    }
    // A format of no button: none is checked.
    FileFormatButtons->setExclusive(false);
    for (auto* button : FileFormatButtons->buttons())
        button->setChecked(false);
    FileFormatButtons->setExclusive(true);
}

// --- the item boxes --------------------------------------------------------------------------

void TFormMonitorPara::ItemCheckClick(int item)
{
    // The flag is copied before the dependent box is looked at, so the caption is right even when
    // no dependency applies.
    if (m_selected >= 0) {
        RowItems[m_selected][item] = ItemChecks[item]->isChecked();
        UpdateRowCaption(m_selected);
    }
    // A box that depends on another is offered only while that one is checked.
    auto follow = [](QCheckBox* master, QCheckBox* dependent) {
        // Unchecking the dependent box fires its own toggled signal and runs this handler again
        // for that item. Clearing Harmonics (THD) thus also clears Harmonic Spectrum in the row
        // and its digit in the caption.
        dependent->setEnabled(master->isChecked());
        if (!dependent->isEnabled())
            dependent->setChecked(false);
    };
    if (item == miTHD)
        follow(CheckTHD, CheckHD_U_I);
    if (item == miPulseInput)
        follow(CheckPulseInput, CheckDI);
    if (item == miPulseInput || item == miAnalogInput)
        ComboPulse->setEnabled(CheckPulseInput->isChecked() || CheckAnalogInput->isChecked());
}

void TFormMonitorPara::UpdateItemChecks()
{
    if (m_selected < 0)
        return;
    const MonitorParaRow& row = m_rows[m_selected];
    const ItemOffer* offer = OfferFor(row.Series, row.ModelIndex);
    // Without a table row the boxes and flags stay as they are.
    if (!offer)
        return;
    for (int k = 0; k < MonitorItemCount; ++k) {
        bool enabled = false;
        // For DornixN with model index 0 the letters are "YYYNYPNYTY": Energy (TOU) and Analog
        // Input are off, DI Counter follows Pulse Input and Harmonic Spectrum follows Harmonics
        // (THD).
        switch (offer->offers[k]) {
        case 'Y': enabled = true; break;
        case 'T': enabled = CheckTHD->isChecked(); break;
        case 'P': enabled = CheckPulseInput->isChecked(); break;
        default: break;
        }
        ItemChecks[k]->setEnabled(enabled);
    }
    // Unchecking runs ItemCheckClick, so flags for items the device does not offer are removed
    // from the row's copy as soon as the row is selected. Rows never selected keep theirs.
    for (auto* box : ItemChecks) {
        if (!box->isEnabled())
            box->setChecked(false);
    }
}

// --- the options -----------------------------------------------------------------------------

void TFormMonitorPara::EditRecordIntervalChange()
{
    const QString text = EditRecordInterval->text();
    // Text that is no number counts as 0 and fails the range test. While "0" or "1441" stands in
    // the edit, the row keeps its last valid interval.
    const int n = IntervalOf(text, 0);
    if (n < 1 || n > 1440 || m_selected < 0)
        return;
    RowTexts[m_selected][0] = text;
    RowUnitIsSec[m_selected] = ComboIUnit->currentIndex();
    SetRowText(m_selected, ColInterval, text + u' ' + ComboIUnit->currentText());
    UpdateRemainingTime();
}

void TFormMonitorPara::EditRecordIntervalExit()
{
    // Leaving the edit always ends with a valid interval: "0" becomes 1, "2000" becomes 1440 and
    // text that is no number becomes 15.
    const int n = qBound(1, IntervalOf(EditRecordInterval->text(), 15), 1440);
    EditRecordInterval->setText(QString::number(n));
    EditRecordIntervalChange();
}

void TFormMonitorPara::StepInterval(int step)
{
    // The range wraps around: up from 1440 gives 1 and down from 1 gives 1440. Text that is no
    // number counts as 1, so up gives 2. The new text is stored through textChanged.
    int n = IntervalOf(EditRecordInterval->text(), 1) + step;
    if (n > 1440)
        n = 1;
    else if (n < 1)
        n = 1440;
    EditRecordInterval->setText(QString::number(n));
}

void TFormMonitorPara::RBLogFileFullClick()
{
    if (m_selected < 0)
        return;
    RowDurationFlag[m_selected] = !RBLogFileFull->isChecked();
    // Only the cell is cleared. The chosen period stays in RowTexts, so switching back to a file
    // duration brings it back.
    SetRowText(m_selected, ColDuration, QString());
}

void TFormMonitorPara::RBLogFileDurationClick()
{
    if (m_selected < 0)
        return;
    RowDurationFlag[m_selected] = RBLogFileDuration->isChecked();
    // Writes the period text into the cell that the other choice had cleared.
    ComboDaysChange();
}

void TFormMonitorPara::ComboDaysChange()
{
    const int index = ComboDays->currentIndex();
    // The combo has no current entry when the stored number is beyond its list; returning here
    // keeps that number in the row instead of replacing it with -1.
    if (m_selected < 0 || index < 0)
        return;
    RowTexts[m_selected][1] = QString::number(index);
    // The period is kept whichever mode is chosen, but the list shows it only when files are split
    // by duration.
    if (RBLogFileDuration->isChecked())
        SetRowText(m_selected, ColDuration, PeriodText(index));
}

void TFormMonitorPara::RadioGroupFileFormatClick()
{
    const int index = FileFormatButtons->checkedId();
    // checkedId is -1 while no button is checked, and that must not become a row's format.
    if (m_selected < 0 || index < 0)
        return;
    RowFileFormat[m_selected] = index;
    SetRowText(m_selected, ColFormat, FormatText(index));
}

void TFormMonitorPara::ComboPulseChange()
{
    const int index = ComboPulse->currentIndex();
    if (m_selected < 0 || index < 0)
        return;
    RowColumnName[m_selected] = index;
    SetRowText(m_selected, ColColumnName, ColumnNameText(index));
}

// --- file name and folder --------------------------------------------------------------------

void TFormMonitorPara::EditFilenameChange()
{
    if (m_selected < 0)
        return;
    // The row and the list get the cleaned name at once, while the edit keeps what was typed until
    // it is left, so the cursor is not moved during typing.
    RowTexts[m_selected][2] = StripFileNameChars(EditFilename->text());
    SetRowText(m_selected, ColFileName, RowTexts[m_selected][2]);
}

void TFormMonitorPara::EditFilePathChange()
{
    if (m_selected < 0)
        return;
    RowTexts[m_selected][3] = EditFilePath->text().trimmed();
    SetRowText(m_selected, ColPath, RowTexts[m_selected][3]);
}

// Serves both the name and the folder edit, since either can make the pair equal to another row's.
// It corrects both fields first and then compares; left is the edit whose change is taken back on
// a clash.
void TFormMonitorPara::EditFilenameExit(QLineEdit* left)
{
    const QString name = StripFileNameChars(EditFilename->text());
    if (EditFilename->text() != name)
        EditFilename->setText(name);
    if (name.isEmpty())
        ButtonDefaultClick();
    const QString folder = EditFilePath->text().trimmed();
    // A folder that does not exist is replaced by the default one, so the comparison below sees
    // what would be stored.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        EditFilePath->setText(DefaultFolder());
    else if (EditFilePath->text() != folder)
        EditFilePath->setText(folder);

    if (m_selected < 0)
        return;
    // Every other row counts here, checked or not, and the texts are compared as they stand.
    // ButtonOkClick later compares the resolved paths of the checked rows only.
    for (int r = 0; r < RowTexts.size(); ++r) {
        if (r == m_selected || RowTexts[r][2] != RowTexts[m_selected][2] || RowTexts[r][3] != RowTexts[m_selected][3])
            continue;
        Prompt().info(QStringLiteral("The file already exists!"));
        // Setting the old text runs the change handler, so the row and the list go back with the
        // edit. The other field keeps its value.
        if (left == EditFilename)
            EditFilename->setText(m_fileNameAtEntry);
        else if (left == EditFilePath)
            EditFilePath->setText(m_filePathAtEntry);
        if (left)
            left->setFocus();
        // One clash is enough; without the return, each further match would show the message
        // again.
        return;
    }
}

void TFormMonitorPara::ButtonDefaultClick()
{
    // A device without a connection keeps the name it has, and only the focus moves.
    if (m_selected >= 0 && m_rows[m_selected].HasConnection)
        EditFilename->setText(DefaultLogStem(m_rows[m_selected]));
    EditFilename->setFocus();
}

void TFormMonitorPara::ButtonBrowerClick()
{
    const auto folder = Prompt().chooseFolder(QStringLiteral("Choose the destination folder"), EditFilePath->text());
    // With no folder chosen the edit becomes empty, which EditFilenameExit and StoredFolder turn
    // into the default folder.
    EditFilePath->setText(folder.value_or(QString()));
    EditFilePath->setFocus();
}

bool TFormMonitorPara::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The last branch makes the whole expression a temporary copy, which the reference keeps
        // alive to the end of this case.
        const QString& refused = edit == EditFilename ? FileNameRefused
                                 : edit == EditFilePath ? FolderRefused
                                                        : QString();
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Keys such as the arrows carry no text and pass. Returning true stops the key before the
        // edit sees it: ":" is refused in the file name but reaches the folder edit, where a drive
        // needs it.
        if (!refused.isEmpty() && typed.size() == 1 && refused.contains(typed[0])) {
            QApplication::beep();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // Remembers the value the edit had on entry, which EditFilenameExit puts back after a
        // clash.
        if (edit == EditFilename)
            m_fileNameAtEntry = edit->text();
        else if (edit == EditFilePath)
            m_filePathAtEntry = edit->text();
        break;
    case QEvent::FocusOut:
        // Leaving the edit for another window (a message box) or closing is not leaving it.
        if (!isVisible() || static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason
            || static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            break;
        // Only a move of the focus within the visible dialog gets this far. Without the test
        // above, the message box shown by EditFilenameExit would take the focus and could start
        // the same check again.
        if (edit == EditRecordInterval)
            EditRecordIntervalExit();
        else if (edit == EditFilename || edit == EditFilePath)
            EditFilenameExit(edit);
        break;
    default:
        break;
    }
    // The base class does not consume the event, so the edit still handles its own keys and focus
    // changes.
    return QDialog::eventFilter(watched, event);
}

// --- remaining time --------------------------------------------------------------------------

void TFormMonitorPara::UpdateRemainingTime()
{
    qint64 used = 0;
    // Before logging starts, the rows above the first data row count as used and no time has
    // passed.
    qint64 rows = m_limits.MonDataStartRow - 1;
    qint64 limit = m_limits.GlobalRowLimit;
    if (m_loggingActive) {
        // A selected device that cannot report progress leaves both labels as they are.
        if (m_selected < 0 || !m_rows[m_selected].Progress)
            return;
        // Fetched once, so time, rows and limit belong to the same moment.
        const LogProgress progress = m_rows[m_selected].Progress();
        used = progress.ElapsedSeconds / 60;
        rows = progress.Rows;
        limit = progress.RowLimit;
    }
    if (m_selected < 0)
        return;
    LabelUsingTime->setText(QString::number(used) + QStringLiteral(" min"));
    // Each free row lasts one interval. With 15 min, 4 rows used and a limit of 1006 this is 15 *
    // (1006 - 4 - 2) = 15000 min; with 15 sec the same 15000 is divided by 60 and shows 250 min.
    // The product is formed in 64 bits so that a large row limit cannot overflow it.
    const qint64 free = qint64(RowTexts[m_selected][0].toInt()) * (limit - rows - 2);
    LabelRemainTime->setText(QString::number(RowUnitIsSec[m_selected] == 1 ? free / 60 : free) + QStringLiteral(" min"));
}

// --- OK ---------------------------------------------------------------------------------------

QString TFormMonitorPara::ResolvedStem(int row) const
{
    const QString stem = StripFileNameChars(RowTexts[row][2]);
    // A name of which nothing is left after cleaning falls back to the default stem, so a log file
    // always has a name part.
    return stem.isEmpty() ? DefaultLogStem(m_rows[row]) : RowTexts[row][2];
}

QString TFormMonitorPara::ResolvedLogPath(int row) const
{
    // Different spellings of one folder must compare equal, hence cleanPath. Two rows with
    // different folders that do not exist both resolve to "MonData" and clash when their stems are
    // equal.
    return QDir::cleanPath(StoredFolder(RowTexts[row][3]) + u'/' + ResolvedStem(row));
}

void TFormMonitorPara::ButtonOkClick()
{
    if (m_loggingActive) {
        accept();
        return;
    }
    // Two logging devices writing the same files would overwrite each other's logs.
    for (int r = 0; r < m_rows.size(); ++r) {
        if (!RowChecked(r))
            continue;
        // Looking only at earlier rows tests each pair once, and the later row of the pair is the
        // one selected. The whole search ends before the first row is stored, so a clash changes
        // no settings.
        for (int other = 0; other < r; ++other) {
            if (RowChecked(other) && ResolvedLogPath(other) == ResolvedLogPath(r)) {
                SelectRow(r);
                Prompt().info(QStringLiteral("The file already exists!"));
                return;
            }
        }
    }

    for (int r = 0; r < m_rows.size(); ++r) {
        MonitorParaRow& row = m_rows[r];
        DeviceLogSettings& s = row.Settings;
        s.MonEnabled = RowChecked(r);
        SetMonitorItems(s.Items, RowItems[r]);
        s.MonIntervalMin = RowTexts[r][0].toInt();
        s.MonDays = RowTexts[r][1].toInt();
        s.MonUnitIsSec = RowUnitIsSec[r] != 0;
        s.LogFileDurationFlag = RowDurationFlag[r];
        s.LogFileFormat = RowFileFormat[r];
        s.LogColumnName = RowColumnName[r];
        // The copy takes the resolved name too, so if the dialog stays open it goes on with what
        // was stored.
        RowTexts[r][2] = ResolvedStem(r);
        s.LogFileName = RowTexts[r][2];
        // Stored beside the name so that FormShow can tell next time whether the name was the
        // default or the user's own.
        s.DefaultLogFileName = DefaultLogStem(row);
        s.LogFilePath = StoredFolder(RowTexts[r][3]);
        // Called once the row's settings are complete; a row without a Store keeps them in m_rows
        // only.
        if (row.Store)
            row.Store(s);
    }

    // The check is given no arguments, so the rows are stored before it is asked. An empty answer
    // means that nothing is refused; otherwise the named connection goes into the message and the
    // dialog stays open.
    const QString refused = InfeasibleConnection ? InfeasibleConnection() : QString();
    if (!refused.isEmpty()) {
        Prompt().error(QStringLiteral("Too many monitoring devices and options in list. Please disable some devices in "
                                      "'%1', or change the Logging Data Interval to a greater value, or deselect some "
                                      "Logging Items.")
                           .arg(refused));
        return;
    }
    accept();
}

// --- rows of device windows ------------------------------------------------------------------

QList<MonitorParaRow> MonitorParaRowsOf(const QList<QWidget*>& windows)
{
    QList<MonitorParaRow> rows;
    // Goes through the windows backwards, so the first window becomes the last row, which is the
    // one FormShow selects. Windows that yield no row are skipped.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (auto row = MonitorParaRowOf(*it))
            rows.append(*row);
    }
    return rows;
}
