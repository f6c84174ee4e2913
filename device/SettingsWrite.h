#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TFormDeviceLogic;

// What a settings group's write builder returns: the writes with their read-backs, or the
// refusal that names the field and queues nothing.
struct SettingsWrite {
    QStringList requests;
    int address = 0;              // general group: the address the write sets
    QString error;                // the refusal, naming the field
    bool addressRefused = false;  // the refusal is "Invalid device address"
    bool ok() const { return error.isEmpty(); }
};

// A writer queues its requests on the device's page queue (held with it while the meter switches
// address), named after the command that runs (TFormDeviceLogic::WritingCommand), through this, so that a page learns whether its write was sent from the count of the
// requests writers have queued, not from the queue's length, which polling drains meanwhile (while
// a box of the write is open, say).
void QueueWrites(TFormDeviceLogic& device, const QStringList& requests);
qint64 WritesQueued(const TFormDeviceLogic& device);
// The dynamic property of the logic form that count is kept in: whoever watches the form's property
// changes sees each queueing as it happens (with the SettingsPath of the group that queued).
inline constexpr const char* kWritesQueuedProperty = "writesQueued";

// The refusal of a settings write as the user sees it: a field the message names by its key
// (" for Log1_Interval") named by its caption, as the page shown calls it or, for a field of
// another page (Send All, "Import and Update"), as its own settings page does
// (TFormDeviceUI::NameRefusedField).
QString RefusalOnPage(const TFormDeviceLogic& device, const QString& message);
// Shows that refusal as the application's error box; false, for a writer's "not sent".
bool ReportRefusal(const TFormDeviceLogic& device, const QString& message);
// Runs a writer that refuses by raising ConversionError (queuing nothing of its group then) and
// shows its refusal through ReportRefusal, so that it does not leave the caller as an exception.
// False when refused. Any other exception is no refusal and leaves as it came.
bool SendReportingRefusal(const TFormDeviceLogic& device, const std::function<void()>& send);

// The refusal of a device address the meter cannot take, naming the field by its caption (the
// general page of some meters holds two addresses): "Invalid device address for Communication
// Channel 2, Address".
QString InvalidAddressMessage(const QString& field);
// Shows it as a "Prompt" box; a field given by its key is named as the page shown calls it.
void ReportInvalidAddress(const TFormDeviceLogic& device, const QString& field);

// Queues the requests of write on the device's page queue (held with it while the meter switches
// address), or shows its refusal (an invalid address as a "Prompt" message) and queues nothing.
// True when queued.
bool QueueSettingsWrite(TFormDeviceLogic& device, const SettingsWrite& write);
