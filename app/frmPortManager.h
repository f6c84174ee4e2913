#pragma once

#include "app/ManagedConnection.h"
#include "foundation/WidgetsFwd.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class TFormCommPara;

// The texts of one connection row.
struct ConnectionRow {
    QString Name;
    QString Type;       // "Serial" or "Network"
    QString Status;     // "", "Testing", "Available" or "Not Available"
    QString PortOrHost; // serial: digits of COMn; network: the host
    QString BaudOrPort; // serial: baud rate; network: TCP port
    QString Interval;   // scan interval in ms
    QString Parity;     // serial: "None 1", "None 2", "Odd" or "Even"; network: empty

    bool IsSerial() const { return Type == QLatin1String("Serial"); }
    bool operator==(const ConnectionRow&) const = default;
};

// Framing of a parity text. A text not in the list reads as "None 1".
struct SerialFraming {
    LineParity Parity = LineParity::None;
    int StopBits = 1;
};
SerialFraming FramingOfParityText(const QString& text);

// The connection manager: one row per connection, in creation order, holding the settings
// between the settings file and the connection objects; it creates, edits, tests and deletes
// connections. Created once with the main window and kept for the program's life.
class TFormPortManager : public QDialog {
    Q_OBJECT
public:
    enum Column { ColName, ColType, ColStatus, ColPortOrHost, ColBaudOrPort, ColInterval, ColParity, ColumnCount };
    static constexpr int MaxConnections = 128;

    // onlyIdlePort: the settings dialog lists only the ports that open exclusively.
    explicit TFormPortManager(bool onlyIdlePort = false, QWidget* parent = nullptr);
    ~TFormPortManager() override;

    // The rows of the settings file's connections, the first selected. The main window then
    // calls CreateConnection for every row.
    void FormCreate(const QList<ConnectionRow>& rows);

    int RowCount() const;
    ConnectionRow Row(int index) const;
    // Writes every text of the row.
    void SetRow(int index, const ConnectionRow& row);
    // Appends a row (nothing beyond MaxConnections); returns its index or -1.
    int AddRow(const ConnectionRow& row);
    int SelectedRow() const;
    void SelectRow(int index);

    void CreateConnection(int index);
    void ApplyRowToConnection(int index, const QString& previousName);
    // Opens the row's connection (its status says whether it could); a failure's message is said
    // through the function given, a box when none is given. True when it opened.
    using FailureReport = std::function<void(const QString& failure)>;
    bool TestConnection(int index, const FailureReport& reportFailure = {});
    // The message a failed test of the row gives.
    static QString TestFailureText(const ConnectionRow& row);
    void RemoveConnection(int index);
    void UpdateButtons();

    // Also run by the main window (first start, Connection Settings).
    void ButtonNewClick();
    void ButtonEditClick();
    void ButtonDeleteClick();

    ManagedConnection* FindConnection(const QString& name) const;
    bool AnyConnectionPolling() const;

    // The connections, in the order of the rows that created them; the manager owns them. The
    // program's connection objects are listed in the same order in the global ConnectionList.
    QList<ManagedConnection*> ConnectionList;
    // Makes the connection object of a new row.
    ConnectionFactory MakeConnection;
    // Shows a dialog modally and returns its result; tests answer in place of a person.
    std::function<int(QDialog&)> ShowModal;
    // Data logging runs: the scan interval cannot be changed meanwhile.
    std::function<bool()> LoggingActive;

    TFormCommPara* CommPara() const { return commPara_; }
    QTreeWidget* ListViewPorts = nullptr;
    QPushButton* ButtonNew = nullptr;
    QPushButton* ButtonEdit = nullptr;
    QPushButton* ButtonDelete = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetStatus(int index, const QString& status);

    TFormCommPara* commPara_ = nullptr;
};
