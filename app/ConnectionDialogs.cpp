/*
 * Turns connections into the manager's text rows and back, and fills the main window's hooks with
 * lambdas that share one TFormPortManager. EnsureManager makes that manager at first need and adds
 * the settings' port table to a file-wide list, which the default SerialLine resolver searches;
 * the destructor takes the table out again. The hooks capture this object, so they must not be
 * called after it is gone.
 */
#include "app/ConnectionDialogs.h"

#include "app/frmMain.h"
#include "app/frmSearchDevice.h"
#include "app/frmTestConnect.h"
#include "comm/SerialLine.h"

#include <utility>

// Two columns change meaning with the kind: a network row carries host and port where a serial row
// carries the COM number and baud rate. Numbers become decimal text, and a network row has no
// parity.
ConnectionRow RowOfSettings(const ConnectionSettings& settings)
{
    if (settings.Network)
        return {settings.Name, QStringLiteral("Network"), {}, settings.Host, QString::number(settings.Port),
                QString::number(settings.QueryInterval), {}};
    return {settings.Name,
            QStringLiteral("Serial"),
            {},
            QString::number(settings.PortNum),
            QString::number(settings.Baudrate),
            QString::number(settings.QueryInterval),
            settings.Parity};
}

ConnectionSettings SettingsOfRow(const ConnectionRow& row)
{
    ConnectionSettings settings;
    // Text that is not a whole number keeps the value a fresh ConnectionSettings starts with:
    // "9600" gives 9600, while "96x0" or an empty cell gives the fallback.
    const auto number = [](const QString& text, int fallback) {
        bool ok = false;
        const int value = text.toInt(&ok);
        return ok ? value : fallback;
    };
    settings.Name = row.Name;
    settings.Network = !row.IsSerial();
    settings.QueryInterval = number(row.Interval, settings.QueryInterval);
    if (settings.Network) {
        settings.Host = row.PortOrHost;
        settings.Port = number(row.BaudOrPort, settings.Port);
    } else {
        settings.PortNum = number(row.PortOrHost, settings.PortNum);
        settings.Baudrate = number(row.BaudOrPort, settings.Baudrate);
        settings.Parity = row.Parity;
    }
    return settings;
}

ConnectionDialogs::ConnectionDialogs(MainWindowHooks& hooks, ProgramSettings& settings, QWidget* window)
    : settings_(settings), window_(window)
{
    hooks.CreateConnections = [this](const QList<ConnectionSettings>& connections) {
        TFormPortManager& manager = EnsureManager();
        QList<ConnectionRow> rows;
        for (const ConnectionSettings& connection : connections)
            rows.append(RowOfSettings(connection));
        // Taken before FormCreate, so that only rows from this index on are connected: with 2 rows
        // before and 5 after, the loop covers 2, 3 and 4.
        const int first = manager.RowCount();
        manager.FormCreate(rows);
        for (int index = first; index < manager.RowCount(); ++index)
            manager.CreateConnection(index);
    };
    // Until a manager exists the settings' own list is the answer; reading it here must not make
    // the manager, which would also change the resolver.
    hooks.ConnectionRows = [this] {
        if (!manager_)
            return settings_.Connections;
        QList<ConnectionSettings> rows;
        for (int index = 0; index < manager_->RowCount(); ++index)
            rows.append(SettingsOfRow(manager_->Row(index)));
        return rows;
    };
    hooks.ConnectionRowCount = [this] { return manager_ ? manager_->RowCount() : 0; };
    hooks.NewConnection = [this] { EnsureManager().ButtonNewClick(); };
    hooks.EditConnection = [this](int row) {
        // ButtonEditClick takes no row, so the selection has to be set before it.
        TFormPortManager& manager = EnsureManager();
        manager.SelectRow(row);
        manager.ButtonEditClick();
    };
    hooks.EditConnectionSettings = [this](const QString& name) {
        TFormPortManager& manager = EnsureManager();
        // An empty or unknown name leaves the selection as it was, and the edit command still
        // runs.
        for (int index = 0; !name.isEmpty() && index < manager.RowCount(); ++index)
            if (manager.Row(index).Name == name)
                manager.SelectRow(index);
        manager.ButtonEditClick();
    };
    hooks.ShowConnectionManager = [this] {
        TFormPortManager& manager = EnsureManager();
        manager.ShowModal(manager);
    };
    // A connection found "Not Available" earlier is tested again at every Connect rather than
    // skipped without a word.
    hooks.TestConnections = [this](const std::function<void(const QString&)>& reportFailure) {
        TFormPortManager& manager = EnsureManager();
        for (int index = 0; index < manager.RowCount(); ++index) {
            // This is a copy: the cleared status counts only once SetRow has stored it. Rows with
            // another status keep it.
            ConnectionRow row = manager.Row(index);
            if (row.Status == QStringLiteral("Not Available")) {
                row.Status.clear();
                manager.SetRow(index, row);
            }
        }
        return TestUntestedConnections(manager, window_, reportFailure);
    };
    hooks.TestConnection = [this](const QString& name) {
        TFormPortManager& manager = EnsureManager();
        for (int index = 0; index < manager.RowCount(); ++index)
            if (manager.Row(index).Name == name)
                return manager.TestConnection(index, [](const QString&) {}); // the retry says it itself
        return false;
    };
    hooks.TestFailureText = [this](const QString& name) {
        TFormPortManager& manager = EnsureManager();
        for (int index = 0; index < manager.RowCount(); ++index)
            if (manager.Row(index).Name == name)
                return TFormPortManager::TestFailureText(manager.Row(index));
        return QString();
    };
    hooks.SearchDevice = [this] {
        TFormSearchDevice search(window_);
        search.exec();
    };
}

namespace {

// The port tables of the main windows alive, newest last, and the lookup in force before the
// first of them: main windows may close in any order (tests make several), so no lookup may
// refer to the table of a window that is gone.
QList<const PortTable*>& LivePortTables()
{
    // Built at the first call, so the list does not depend on the order in which files' statics
    // are initialised.
    static QList<const PortTable*> tables;
    return tables;
}

SerialLine::PortResolver& ResolverBeforePortTables()
{
    static SerialLine::PortResolver resolver;
    return resolver;
}

// Only the first table installs the lookup; later ones just join the list. With tables A and then
// B, a number is asked of B, then A, then the earlier resolver.
void AddPortTable(const PortTable* ports)
{
    if (LivePortTables().isEmpty()) {
        // Must be saved before the new lookup is set, or the fallback would be the lookup itself
        // and call itself without end.
        ResolverBeforePortTables() = SerialLine::defaultResolver();
        SerialLine::setDefaultResolver([](int number) {
            // The list is read at each lookup, not captured, so tables added or removed later
            // count at once.
            const auto& tables = LivePortTables();
            for (auto table = tables.crbegin(); table != tables.crend(); ++table) {
                const QString path = (*table)->devicePath(number);
                if (!path.isEmpty())
                    return path;
            }
            const auto& before = ResolverBeforePortTables();
            return before ? before(number) : QString();
        });
    }
    LivePortTables().append(ports);
}

// Taking out the last table puts the earlier resolver back and empties its holder. Calling this
// for a table that was never added could install an empty resolver, which the destructor's flag
// prevents.
void RemovePortTable(const PortTable* ports)
{
    LivePortTables().removeOne(ports);
    if (LivePortTables().isEmpty())
        SerialLine::setDefaultResolver(std::exchange(ResolverBeforePortTables(), {}));
}

} // namespace

ConnectionDialogs::~ConnectionDialogs()
{
    // The lookup refers to this window's port table: it must not outlive it.
    if (resolverInstalled_)
        RemovePortTable(&settings_.Ports);
}

// A null manager_ marks the first call, so the port table is added once per object. The manager
// gets window_ as its parent and is not deleted by this class.
TFormPortManager& ConnectionDialogs::EnsureManager()
{
    if (!manager_) {
        // The port table names the device of each COM number; a number it does not know is
        // left to the lookup that was in force before (a test's pseudo-terminal, for one).
        resolverInstalled_ = true;
        AddPortTable(&settings_.Ports);
        manager_ = new TFormPortManager(settings_.OnlyIdlePort, window_);
    }
    return *manager_;
}
