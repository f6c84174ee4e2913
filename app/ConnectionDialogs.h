#pragma once

#include "foundation/WidgetsFwd.h"
#include "comm/SerialLine.h"

#include "foundation/ProgramSettings.h"
#include "app/frmPortManager.h"

#include <QList>

struct MainWindowHooks;

// A settings-file connection as a manager row (status empty: not tested in this run), and back.
ConnectionRow RowOfSettings(const ConnectionSettings& settings);
ConnectionSettings SettingsOfRow(const ConnectionRow& row);

// Wires the main window's connection hooks to the connection manager, its settings dialog,
// the Testing Connection dialog and the device search. The manager is made (as a child of
// window) when the window hands over the settings' connections, since the settings dialog
// lists its ports by the settings read then; the port table of settings becomes the serial
// lines' resolver at the same moment. Returns the manager once made.
class ConnectionDialogs {
public:
    ConnectionDialogs(MainWindowHooks& hooks, ProgramSettings& settings, QWidget* window);
    ~ConnectionDialogs();
    ConnectionDialogs(const ConnectionDialogs&) = delete;
    ConnectionDialogs& operator=(const ConnectionDialogs&) = delete;

    TFormPortManager* Manager() const { return manager_; }

private:
    TFormPortManager& EnsureManager();

    ProgramSettings& settings_;
    QWidget* window_;
    TFormPortManager* manager_ = nullptr;
    bool resolverInstalled_ = false;
};
