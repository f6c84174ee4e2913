/*
 * Shows a modal table with one row per device window and a block of totals above it. FormShow
 * builds the rows from the shell's windows and keeps a guarded pointer for each in m_rowDevices,
 * at the same index as its tree row; lookups and updates depend on the two staying parallel.
 * UpdateRowSettings writes the cells taken from a device's settings and UpdateDeviceRow those for
 * link state and counters, both through SetCell. A pointer to the open dialog lets other code push
 * new figures into it while it is up.
 */
#include "app/frmDeviceManager.h"

#include "foundation/ShellHooks.h"
#include "foundation/UserPrompt.h"
#include "app/frmDevice.h"
#include "device/ColumnWidths.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"

#include <QBrush>
#include <QColor>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <optional>

namespace {

// Set by the constructor and cleared by the destructor; it does not own the dialog.
TFormDeviceManager* g_openManager = nullptr;

struct ColumnSpec {
    const char* caption;
    int width;
};

// An entry's position is its column number, so the order must follow the Column enum. A missing
// entry would still compile, leaving the last column with a null caption and width 0.
constexpr std::array<ColumnSpec, TFormDeviceManager::ColumnCount> Columns{{
    {"Device Type", 160},
    {"Connection", 160},
    {"Address", 64},
    {"Description", 160},
    {"Log Enabled", 80},
    {"Com Status", 80},
    {"Number of data sent", 120},
    {"Number of errors", 120},
    {"Number of no response", 120},
    {"Number of lost data", 120},
    {"Number of lost data (last log)", 150},
}};

// CellColor compares the status cell with these exact words, so a changed or translated word here
// would lose its colour unless it is changed there too.
QString LinkStateText(TLinkState state)
{
    switch (state) {
    case lsNormal:
        return QStringLiteral("Normal");
    case lsFailure:
        return QStringLiteral("Failure");
    default:
        return QStringLiteral("Unknown");
    }
}

// Only these cells have colours of their own; the others keep the list's font colour.
std::optional<QColor> CellColor(int column, const QString& text)
{
    switch (column) {
    case TFormDeviceManager::ColStatus:
        if (text == QLatin1String("Normal"))
            return QColor(Qt::green);  // lime
        if (text == QLatin1String("Failure"))
            return QColor(Qt::red);
        return QColor(Qt::black);
    case TFormDeviceManager::ColSent:
        return QColor(Qt::black);
    case TFormDeviceManager::ColLostLastLog:
        // The number is judged by its text: "0" is black, while "3" failed requests turn red.
        return text == QLatin1String("0") ? QColor(Qt::black) : QColor(Qt::red);
    default:
        // No colour is not the same as black: SetCell then leaves the cell's foreground alone.
        return std::nullopt;
    }
}

QLabel* ColouredNumber(QWidget* parent, const QColor& color)
{
    auto* label = new QLabel(QStringLiteral("0"), parent);
    // An invalid colour, QColor(), asks for the inherited text colour.
    if (color.isValid()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
    }
    return label;
}

} // namespace

// Counts from the windows themselves, so it works without the dialog. Entries that are no device
// window are skipped. A link state that is neither normal nor failed goes into neither link
// figure: one normal, one failed and one unknown device give 1 and 1, not a sum of 3.
DeviceStatusCounts CountDeviceStatus(const QList<QWidget*>& windows)
{
    DeviceStatusCounts counts;
    for (QWidget* window : windows) {
        auto* device = qobject_cast<TFormDeviceLogic*>(window);
        if (!device)
            continue;
        if (device->LinkState == lsNormal)
            ++counts.LinkOkCount;
        else if (device->LinkState == lsFailure)
            ++counts.LinkFailureCount;
        // The logging flag alone does not count; a device without a connection has nothing to log
        // from. The Log Enabled cell uses the same condition.
        if (device->MonEnabled && device->Connection)
            ++counts.LoggingDeviceCount;
        if (device->LastSampleFailedRequests > 0)
            ++counts.LogFailureCount;
    }
    return counts;
}

// Builds the widgets only; the rows come with FormShow. A device that reports before then is not
// found by RowOfDevice, and its update is dropped.
TFormDeviceManager::TFormDeviceManager(QWidget* parent)
    : QDialog(parent)
{
    g_openManager = this;
    setWindowTitle(tr("Device Manager"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setModal(true);
    resize(529, 464);

    auto* totals = new QGridLayout;
    auto addTotal = [&](int row, int col, QLabel* caption, QLabel* number) {
        // Each total takes two grid columns, caption then number: col 2 lands in grid columns 4
        // and 5.
        totals->addWidget(caption, row, col * 2);
        totals->addWidget(number, row, col * 2 + 1);
    };
    LabelDevTotalNum = ColouredNumber(this, QColor());
    LabelCommNormNum = ColouredNumber(this, QColor(Qt::green));
    LabelCommFailNum = ColouredNumber(this, QColor(Qt::red));
    LabelLoggingEnabled = new QLabel(tr("Log Enabled Total:"), this);
    LabelLoggingEnabledNum = ColouredNumber(this, QColor());
    LabelLogFail = new QLabel(tr("Log Failure Total:"), this);
    LabelLogFailNum = ColouredNumber(this, QColor(Qt::red));
    addTotal(0, 0, new QLabel(tr("Devices Total:"), this), LabelDevTotalNum);
    addTotal(0, 1, new QLabel(tr("Com Normal Total:"), this), LabelCommNormNum);
    addTotal(0, 2, new QLabel(tr("Com Failure Total:"), this), LabelCommFailNum);
    addTotal(1, 0, LabelLoggingEnabled, LabelLoggingEnabledNum);
    addTotal(1, 1, LabelLogFail, LabelLogFailNum);

    ListViewMeters = new QTreeWidget(this);
    ListViewMeters->setRootIsDecorated(false);
    ListViewMeters->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewMeters->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewMeters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewMeters->setColumnCount(ColumnCount);
    QStringList captions;
    for (const ColumnSpec& c : Columns)
        captions << tr(c.caption);
    ListViewMeters->setHeaderLabels(captions);
    for (int c = 0; c < ColumnCount; ++c)
        ListViewMeters->header()->resizeSection(c, Columns[c].width);
    // Comes after the preset widths, which would otherwise overwrite the widths it sets.
    WidenColumnsToTexts(ListViewMeters);

    ButtonReset = new QPushButton(tr("Reset Counters"), this);
    ButtonProperties = new QPushButton(tr("Properties"), this);
    ButtonProperties->setEnabled(false);
    ButtonSelect = new QPushButton(tr("Select Window"), this);
    ButtonSelect->setEnabled(false);
    ButtonCancel = new QPushButton(tr("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonReset);
    buttons->addStretch();
    buttons->addWidget(ButtonProperties);
    buttons->addWidget(ButtonSelect);
    buttons->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(totals);
    layout->addWidget(ListViewMeters, 1);
    layout->addLayout(buttons);

    connect(ButtonReset, &QPushButton::clicked, this, &TFormDeviceManager::ButtonResetClick);
    connect(ButtonProperties, &QPushButton::clicked, this, &TFormDeviceManager::ButtonPropertiesClick);
    connect(ButtonSelect, &QPushButton::clicked, this, &TFormDeviceManager::ButtonSelectClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListViewMeters, &QTreeWidget::itemDoubleClicked, this, &TFormDeviceManager::ListViewMetersDblClick);
    // Connected before any row exists, so the selection FormShow makes already enables the two
    // buttons that start disabled.
    connect(ListViewMeters, &QTreeWidget::itemSelectionChanged, this, &TFormDeviceManager::ListViewMetersSelectItem);
}

TFormDeviceManager::~TFormDeviceManager()
{
    // If another manager has registered since, its entry stays.
    if (g_openManager == this)
        g_openManager = nullptr;
}

TFormDeviceManager* TFormDeviceManager::OpenManager() { return g_openManager; }

void TFormDeviceManager::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored, and must not refill the list.
    if (!event->spontaneous() && !m_formShown)
        FormShow();
}

void TFormDeviceManager::FormShow()
{
    // Set here rather than in showEvent, so a caller that fills the dialog before showing it does
    // not get a second fill.
    m_formShown = true;
    const bool logging = !Shell().TemplatesMissing();
    for (QLabel* label : {LabelLoggingEnabled, LabelLoggingEnabledNum, LabelLogFail, LabelLogFailNum})
        label->setVisible(logging);

    // Both lists are emptied together; a leftover in either would shift each row against its
    // device.
    ListViewMeters->clear();
    m_rowDevices.clear();
    const QList<QWidget*> children = Shell().DeviceWindows();
    // The shell lists the front window first, so walking backwards puts it in the last row: front
    // to back A, B, C become rows C, B, A.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* device = qobject_cast<TFormDeviceLogic*>(*it);
        if (!device)
            continue;
        auto* item = new QTreeWidgetItem(ListViewMeters);
        // The new item has just become the last row, so appending here gives the device the same
        // index. It must precede UpdateDeviceRow, which finds the row through this list.
        m_rowDevices.append(device);
        SetCell(item, ColType, device->DeviceTypeName);
        UpdateRowSettings(m_rowDevices.size() - 1, device);
        UpdateDeviceRow(device);
    }
    // Selects the last row, which is the front window. With no rows nothing is selected and the
    // buttons stay disabled.
    if (ListViewMeters->topLevelItemCount() > 0)
        ListViewMeters->setCurrentItem(ListViewMeters->topLevelItem(ListViewMeters->topLevelItemCount() - 1));
    Shell().UpdateFailureStatus();
    UpdateTotals();
}

void TFormDeviceManager::SetCell(QTreeWidgetItem* item, int column, const QString& text)
{
    // A cell never written reads as a null string, which compares equal to an empty one; the null
    // test lets that first write through. The colour depends on column and text alone, so
    // unchanged text needs no new colour either.
    if (item->text(column) == text && !item->text(column).isNull())
        return;
    item->setText(column, text);
    if (auto color = CellColor(column, text))
        item->setForeground(column, QBrush(*color));
}

int TFormDeviceManager::RowOfDevice(QWidget* device) const
{
    // The guarded pointer of a deleted window is null, so a null argument would otherwise match
    // that window's old row.
    if (!device)
        return -1;
    for (int row = 0; row < m_rowDevices.size(); ++row) {
        if (m_rowDevices[row] == device)
            return row;
    }
    return -1;
}

QWidget* TFormDeviceManager::SelectedDevice() const
{
    QTreeWidgetItem* item = ListViewMeters->currentItem();
    // The current item can be unselected, so both are required. The result is also null when the
    // row's window has been deleted since the list was filled.
    if (!item || !item->isSelected())
        return nullptr;
    const int row = ListViewMeters->indexOfTopLevelItem(item);
    return row >= 0 && row < m_rowDevices.size() ? m_rowDevices[row].data() : nullptr;
}

// Safe to call for a window that has no row, such as one opened after the list was filled: nothing
// happens.
void TFormDeviceManager::UpdateDeviceRow(QWidget* window)
{
    const int row = RowOfDevice(window);
    auto* device = qobject_cast<TFormDeviceLogic*>(window);
    if (row < 0 || !device)
        return;
    QTreeWidgetItem* item = ListViewMeters->topLevelItem(row);
    SetCell(item, ColStatus, LinkStateText(device->LinkState));
    SetCell(item, ColSent, QString::number(device->SentCount));
    SetCell(item, ColErrors, QString::number(device->ErrorCount));
    SetCell(item, ColNoResponse, QString::number(device->NoResponseCount));
    SetCell(item, ColLost, QString::number(device->LostCount));
    SetCell(item, ColLostLastLog, QString::number(device->LastSampleFailedRequests));
}

void TFormDeviceManager::UpdateRowSettings(int row, QWidget* window)
{
    auto* device = qobject_cast<TFormDeviceLogic*>(window);
    // An index out of range, including the -1 of RowOfDevice, gives no item and ends the update
    // below.
    QTreeWidgetItem* item = ListViewMeters->topLevelItem(row);
    if (!device || !item)
        return;
    SetCell(item, ColConnection, device->Connection ? device->Connection->ConnectionName : QString());
    SetCell(item, ColAddress, QString::number(device->DeviceAddress));
    SetCell(item, ColDescription, device->Description);
    SetCell(item, ColLogEnabled, device->MonEnabled && device->Connection ? tr("Yes") : tr("No"));
}

void TFormDeviceManager::UpdateTotals()
{
    const DeviceStatusCounts counts = CountDeviceStatus(Shell().DeviceWindows());
    // The device total is the number of rows as FormShow left them; the other four figures are
    // counted from the shell's present windows.
    LabelDevTotalNum->setText(QString::number(ListViewMeters->topLevelItemCount()));
    LabelCommNormNum->setText(QString::number(counts.LinkOkCount));
    LabelCommFailNum->setText(QString::number(counts.LinkFailureCount));
    LabelLoggingEnabledNum->setText(QString::number(counts.LoggingDeviceCount));
    LabelLogFailNum->setText(QString::number(counts.LogFailureCount));
}

void TFormDeviceManager::ButtonResetClick()
{
    if (!Prompt().confirm(tr("Are you sure you want to reset all of the communication counter?")))
        return;
    // Fetched after the question, so it holds the windows that exist once the user has answered.
    const QList<QWidget*> windows = Shell().DeviceWindows();
    for (QWidget* window : windows) {
        if (auto* device = qobject_cast<TFormDeviceLogic*>(window)) {
            device->SentCount = 0;
            device->ErrorCount = 0;
            device->NoResponseCount = 0;
            device->LostCount = 0;
            // Clearing this too turns the last-log cell back to black "0" and takes the device out
            // of the log failure count. The link state is no counter and stays.
            device->LastSampleFailedRequests = 0;
        }
    }
    for (QWidget* window : windows)
        UpdateDeviceRow(window);
    Shell().UpdateFailureStatus();
    UpdateTotals();
}

void TFormDeviceManager::ButtonPropertiesClick()
{
    QWidget* device = SelectedDevice();
    if (!device)
        return;
    const int row = RowOfDevice(device);
    TFormDevice dialog(this);
    dialog.EditDevice = device;
    // EditDevice becomes null if the window is deleted while the dialog runs; testing it keeps the
    // plain pointer from being used after that. A cancelled dialog leaves the row as it is.
    if (dialog.exec() == QDialog::Accepted && dialog.EditDevice)
        UpdateRowSettings(row, device);
}

void TFormDeviceManager::ButtonSelectClick()
{
    if (QWidget* device = SelectedDevice())
        Shell().BringDeviceWindowToFront(device);
    // Closes the dialog even when there was no window to bring forward.
    accept();
}

void TFormDeviceManager::ListViewMetersDblClick()
{
    // The button's state decides, so a double click follows the same rule as the button.
    if (ButtonProperties->isEnabled())
        ButtonPropertiesClick();
}

void TFormDeviceManager::ListViewMetersSelectItem()
{
    const bool selected = SelectedDevice() != nullptr;
    ButtonProperties->setEnabled(selected);
    ButtonSelect->setEnabled(selected);
}
