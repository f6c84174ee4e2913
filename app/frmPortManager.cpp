/*
 * Keeps a list of named serial and network connections, where a table row holds the settings as
 * text and a ManagedConnection object does the work. The two are joined by name: FindConnection()
 * looks up the object for a row, and ApplyRowToConnection() turns the row's text into typed
 * settings. New and Edit let a shared dialog change the row, then apply it to the object and test
 * it by opening. Delete goes the other way, removing the object first and the row after it. Row
 * indexes are passed between these steps, and UpdateButtons() is run around them to keep the
 * buttons in line with polling, selection and testing.
 */
#include "app/frmPortManager.h"

#include "device/ColumnWidths.h"

#include "app/PModbusConnection.h"
#include "foundation/UserPrompt.h"
#include "app/frmCommPara.h"
#include "app/frmMain.h"
#include "device/ColumnWidths.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The status text doubles as state: UpdateButtons() compares a row's status with kTesting to lock
// that row.
const QString kSerial = QStringLiteral("Serial");
const QString kNetwork = QStringLiteral("Network");
const QString kTesting = QStringLiteral("Testing");

// The fallback replaces text that does not parse, not odd values: with a fallback of 200, "abc"
// and "" give 200, " 300 " gives 300 and "0" stays 0.
int RowNumber(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// Matches the whole text, case included. The digit after "None" is the number of stop bits; odd
// and even parity go with one.
SerialFraming FramingOfParityText(const QString& text)
{
    if (text == QLatin1String("None 2"))
        return {LineParity::None, 2};
    if (text == QLatin1String("Odd"))
        return {LineParity::Odd, 1};
    if (text == QLatin1String("Even"))
        return {LineParity::Even, 1};
    // "None 1", and any text a hand-edited settings file may carry.
    return {LineParity::None, 1};
}

TFormPortManager::TFormPortManager(bool onlyIdlePort, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Connection Manager"));
    // Creating connections and running dialogs go through these two callables. MakeConnection may
    // return null, which CreateConnection() takes as "no connection".
    MakeConnection = [] { return std::make_unique<PModbusConnection>(); };
    ShowModal = [](QDialog& dialog) { return dialog.exec(); };

    ListViewPorts = new QTreeWidget(this);
    ListViewPorts->setColumnCount(ColumnCount);
    ListViewPorts->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Status"),
                                    QStringLiteral("Com Port / IP Address"), QStringLiteral("Baud Rate / Modbus Port"),
                                    QStringLiteral("Scan Interval"), QStringLiteral("Parity")});
    ListViewPorts->setRootIsDecorated(false);
    ListViewPorts->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewPorts->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewPorts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row indexes serve as handles across several calls, so rows must not be reordered by sorting.
    ListViewPorts->setSortingEnabled(false);
    ListViewPorts->setColumnWidth(ColName, 160);
    ListViewPorts->setColumnWidth(ColType, 64);
    ListViewPorts->setColumnWidth(ColStatus, 64);
    // The row carries the settings in hidden columns.
    for (int column = ColPortOrHost; column < ColumnCount; ++column)
        ListViewPorts->setColumnHidden(column, true);
    WidenColumnsToTexts(ListViewPorts);
    // The shown columns whole, the status as long as its longest text: the dialog is as wide.
    const QFontMetrics metrics = ListViewPorts->fontMetrics();
    const int statusWidth = 2 * ListViewPorts->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8
                            + std::max({metrics.horizontalAdvance(QStringLiteral("Not Available")),
                                        metrics.horizontalAdvance(kTesting)});
    // Takes the larger width, so this step can widen the status column but not shrink it.
    ListViewPorts->setColumnWidth(ColStatus, std::max(ListViewPorts->columnWidth(ColStatus), statusWidth));
    KeepShownColumnsInView(ListViewPorts);

    ButtonNew = new QPushButton(QStringLiteral("New..."), this);
    ButtonEdit = new QPushButton(QStringLiteral("Edit"), this);
    ButtonDelete = new QPushButton(QStringLiteral("Delete"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ButtonNew);
    buttons->addWidget(ButtonEdit);
    buttons->addWidget(ButtonDelete);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ListViewPorts, 1);
    layout->addLayout(buttons);

    connect(ButtonNew, &QPushButton::clicked, this, &TFormPortManager::ButtonNewClick);
    connect(ButtonEdit, &QPushButton::clicked, this, &TFormPortManager::ButtonEditClick);
    connect(ButtonDelete, &QPushButton::clicked, this, &TFormPortManager::ButtonDeleteClick);
    // Connected once the three buttons exist, since UpdateButtons() dereferences them.
    connect(ListViewPorts, &QTreeWidget::itemSelectionChanged, this, &TFormPortManager::UpdateButtons);

    // One dialog serves both New and Edit; its IsNew flag is set before each showing.
    commPara_ = new TFormCommPara(this, onlyIdlePort, this);
    UpdateButtons();
}

// ConnectionList holds plain pointers that it owns, so they are deleted here; the widgets are
// freed by their Qt parent.
TFormPortManager::~TFormPortManager()
{
    for (ManagedConnection* connection : std::as_const(ConnectionList))
        delete connection;
}

// Fills the table only; the connection objects are made by CreateConnection(). A status describes
// a test in the current run, so incoming ones are blanked. Rows beyond MaxConnections are dropped,
// as AddRow() refuses them.
void TFormPortManager::FormCreate(const QList<ConnectionRow>& rows)
{
    for (ConnectionRow row : rows) {
        row.Status.clear();
        AddRow(row);
    }
    if (RowCount() > 0)
        SelectRow(0);
}

int TFormPortManager::RowCount() const
{
    return ListViewPorts->topLevelItemCount();
}

// An index out of range gives an empty row, because topLevelItem() returns null for it.
ConnectionRow TFormPortManager::Row(int index) const
{
    const QTreeWidgetItem* item = ListViewPorts->topLevelItem(index);
    if (!item)
        return {};
    return {item->text(ColName),       item->text(ColType),     item->text(ColStatus), item->text(ColPortOrHost),
            item->text(ColBaudOrPort), item->text(ColInterval), item->text(ColParity)};
}

void TFormPortManager::SetRow(int index, const ConnectionRow& row)
{
    QTreeWidgetItem* item = ListViewPorts->topLevelItem(index);
    if (!item)
        return;
    // The order must match the column constants, as the array position is used as the column
    // number.
    const QString texts[ColumnCount] = {row.Name,       row.Type,     row.Status, row.PortOrHost,
                                        row.BaudOrPort, row.Interval, row.Parity};
    for (int column = 0; column < ColumnCount; ++column)
        item->setText(column, texts[column]);
}

// Returns the new row's index, or -1 when the table is full. The blank item goes in first so that
// SetRow() has something to fill.
int TFormPortManager::AddRow(const ConnectionRow& row)
{
    if (RowCount() >= MaxConnections)
        return -1;
    ListViewPorts->addTopLevelItem(new QTreeWidgetItem);
    const int index = RowCount() - 1;
    SetRow(index, row);
    return index;
}

int TFormPortManager::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = ListViewPorts->selectedItems();
    return selected.isEmpty() ? -1 : ListViewPorts->indexOfTopLevelItem(selected.first());
}

// An index without a row, -1 included, clears the selection; ButtonDeleteClick() relies on this
// after the last row is gone.
void TFormPortManager::SelectRow(int index)
{
    QTreeWidgetItem* item = ListViewPorts->topLevelItem(index);
    if (!item) {
        ListViewPorts->clearSelection();
        return;
    }
    ListViewPorts->setCurrentItem(item);
    item->setSelected(true);
}

// The name is the key between rows and objects. The comparison is case-sensitive, and with equal
// names the first in the list wins.
ManagedConnection* TFormPortManager::FindConnection(const QString& name) const
{
    for (ManagedConnection* connection : ConnectionList)
        if (connection->Name() == name)
            return connection;
    return nullptr;
}

bool TFormPortManager::AnyConnectionPolling() const
{
    // The list is not walked while it is marked busy; the answer is then false, whatever the
    // connections are doing.
    if (ConnectionListBusy)
        return false;
    for (const ManagedConnection* connection : ConnectionList)
        if (connection->PollingStarted())
            return true;
    return false;
}

// The row must already be in the table, since name and settings are read from it.
void TFormPortManager::CreateConnection(int index)
{
    if (index < 0 || index >= RowCount())
        return;
    const QString name = Row(index).Name;
    {
        // The inner braces end this guard's life before ApplyRowToConnection() runs, so it covers
        // just the growth of the list.
        const ConnectionListChange change;
        std::unique_ptr<ManagedConnection> connection = MakeConnection();
        if (!connection)
            return;
        connection->SetName(name);
        // The name is set before this point so that the lookup in ApplyRowToConnection() finds the
        // object; release() passes ownership to the list.
        ConnectionList.append(connection.release());
    }
    ApplyRowToConnection(index, name);
}

// previousName is the name the object still has, while the row may already carry a new one. After
// an edit from "A" to "B", the object is found as "A" and then renamed to "B".
void TFormPortManager::ApplyRowToConnection(int index, const QString& previousName)
{
    if (index < 0 || index >= RowCount())
        return;
    ManagedConnection* connection = FindConnection(previousName);
    if (!connection)
        return;
    const ConnectionRow row = Row(index);
    connection->SetName(row.Name);
    if (row.IsSerial()) {
        const SerialFraming framing = FramingOfParityText(row.Parity);
        // Text that is not a number becomes port 0, 19200 baud or an interval of 200.
        connection->ApplySerial({RowNumber(row.PortOrHost, 0), RowNumber(row.BaudOrPort, 19200), framing.Parity,
                                 framing.StopBits, RowNumber(row.Interval, 200)});
    } else {
        connection->ApplyNetwork({row.PortOrHost, RowNumber(row.BaudOrPort, 502), RowNumber(row.Interval, 200)});
    }
    // Comes last so that the device windows adapt to the new name and settings.
    connection->AdaptDeviceWindows();
}

void TFormPortManager::SetStatus(int index, const QString& status)
{
    if (QTreeWidgetItem* item = ListViewPorts->topLevelItem(index))
        item->setText(ColStatus, status);
}

// Opens the connection and shows the outcome in the status column. A missing or already polling
// connection gives false with no message and no status change.
bool TFormPortManager::TestConnection(int index, const FailureReport& reportFailure)
{
    if (index < 0 || index >= RowCount())
        return false;
    const ConnectionRow row = Row(index);
    ManagedConnection* connection = FindConnection(row.Name);
    if (!connection || connection->PollingStarted())
        return false;
    // The row is found again afterwards: opening a socket lets events run meanwhile.
    QTreeWidgetItem* item = ListViewPorts->topLevelItem(index);
    SetStatus(index, kTesting);
    // With the status at kTesting, this disables Edit and Delete for the selected row while Open()
    // runs.
    UpdateButtons();
    const bool opened = connection->Open();
    const int rowNow = ListViewPorts->indexOfTopLevelItem(item);
    // An index of -1 means the row was taken out during Open(), so there is no status to write.
    if (rowNow >= 0)
        SetStatus(rowNow, opened ? QStringLiteral("Available") : QStringLiteral("Not Available"));
    UpdateButtons();
    // A callback given by the caller replaces the message box. The text comes from the row copied
    // before the test, so it names the settings that were tried.
    if (!opened && reportFailure)
        reportFailure(TestFailureText(row));
    else if (!opened)
        Prompt().error(TestFailureText(row));
    return opened;
}

QString TFormPortManager::TestFailureText(const ConnectionRow& row)
{
    if (row.IsSerial())
        return QStringLiteral("Cannot open the serial port '%1'").arg(QStringLiteral("COM") + row.PortOrHost);
    // Both values are filled in by one arg() call, so a "%2" inside the host text is not replaced
    // in turn.
    return QStringLiteral("Cannot connect the host '%1' at %2").arg(row.PortOrHost, row.BaudOrPort);
}

// Leaves the table row alone; the caller removes it afterwards, because the lookup here needs the
// row's name.
void TFormPortManager::RemoveConnection(int index)
{
    if (index < 0 || index >= RowCount())
        return;
    ManagedConnection* connection = FindConnection(Row(index).Name);
    if (!connection)
        return;
    // The connection is closed before its devices are detached, and it leaves the list before it
    // is deleted, so the list holds no dangling pointer.
    connection->Close();
    const ConnectionListChange change;
    connection->RemoveAllDevices();
    ConnectionList.removeOne(connection);
    delete connection;
}

// Polling blocks New and Delete, which change the list, but not Edit. A row under test blocks Edit
// and Delete while it is selected.
void TFormPortManager::UpdateButtons()
{
    const bool polling = AnyConnectionPolling();
    const int selected = SelectedRow();
    const bool testing = selected >= 0 && Row(selected).Status == kTesting;
    ButtonNew->setEnabled(!polling && RowCount() < MaxConnections);
    ButtonDelete->setEnabled(!polling && selected >= 0 && !testing);
    ButtonEdit->setEnabled(selected >= 0 && !testing);
}

// Polling may have started or stopped while the dialog was hidden, so the buttons are worked out
// again.
void TFormPortManager::showEvent(QShowEvent* event)
{
    UpdateButtons();
    QDialog::showEvent(event);
}

void TFormPortManager::ButtonNewClick()
{
    // Polling can change without a signal to this dialog, so the button state is refreshed and
    // checked again before acting.
    UpdateButtons();
    if (!ButtonNew->isEnabled())
        return;
    commPara_->IsNew = true;
    if (ShowModal(*commPara_) != QDialog::Accepted)
        return;
    // The row selected when the dialog closes is taken as the new one. Without a selection this is
    // -1, and the calls below do nothing.
    const int selected = SelectedRow();
    CreateConnection(selected);
    UpdateButtons();
    TestConnection(selected);
}

void TFormPortManager::ButtonEditClick()
{
    UpdateButtons();
    const int selected = SelectedRow();
    if (selected < 0 || !ButtonEdit->isEnabled())
        return;
    // Read before the dialog opens, as the edit may rename the row and the object is still known
    // by the old name.
    const QString previousName = Row(selected).Name;
    commPara_->IsNew = false;
    if (ShowModal(*commPara_) != QDialog::Accepted)
        return;
    ApplyRowToConnection(selected, previousName);
    TestConnection(selected);
}

void TFormPortManager::ButtonDeleteClick()
{
    UpdateButtons();
    const int selected = SelectedRow();
    if (selected < 0 || !ButtonDelete->isEnabled())
        return;
    if (!Prompt().confirm(QStringLiteral("Are you sure you want to delete the connection?")))
        return;
    RemoveConnection(selected);
    // takeTopLevelItem() hands the item over to the caller, hence the delete.
    delete ListViewPorts->takeTopLevelItem(selected);
    // Selects the row that moved up, or the new last one. Deleting index 2 of three rows gives
    // min(2, 1) = 1; deleting the only row gives -1, which clears the selection.
    SelectRow(qMin(selected, RowCount() - 1));
    UpdateButtons();
}
