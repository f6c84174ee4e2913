#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "logging/SummaryLog.h"

#include <memory>

class PollClock;
class ProgramSettings;
class PollTimer;
class TFormDeviceLogic;
class ShellHooks;

// Data logging of the whole program, switched on and off by the main window: Start and Stop
// Data Logging with their checks and messages, the 1000 ms MonitoringTimer whose every tick
// ends due samples, moves logs on to new files and starts new samples, the nightly clock
// correction, and the report of a device whose sample has come in. It takes the main window's
// logging commands when it is made. Everything runs on the main thread.
class LoggingControl : public QObject {
    Q_OBJECT
public:
    // clock: the time source of the ticks, the sample times and the log dates (the system's
    // clock when none is given).
    // shell: the main window (what the logging asks of the shell and tells it).
    explicit LoggingControl(ShellHooks& shell, PollClock* clock = nullptr);
    ~LoggingControl() override;

    static constexpr int MonitoringIntervalMs = 1000;

    // Start Data Logging and Stop Data Logging (with its question).
    void OperateStartMonitorExecute();
    void OperateStopMonitorExecute();
    // Ends logging; a sample still collecting is dropped.
    void StopDataLogging();
    // One tick of MonitoringTimer. spreadStarts: the tick begins the new samples one device per
    // turn of the event loop (the queries of every line are served between them), each with the
    // tick's time, in the order of the devices; else all of them before it returns (the tick of
    // Start). Samples still to begin are begun before the next tick and before Stop.
    void MonitoringTimerTimer(bool spreadStarts = false);
    // A device's sample came in (the queued call of its logging queue running dry).
    void HandleLogSampleMessage(int deviceId, qint32 rows);
    void AdvanceLogRowCounters(const QList<TFormDeviceLogic*>& devices);

    bool MonitoringTimerActive() const;
    // The first tick of a minute-based schedule waits for second 5 of the minute.
    bool WaitingForAlignment() const;

    // The nightly clock-sync requests of the current 03:30 to 04:00 half hour have been set.
    bool AutoTimeDone = false;

    // The summary log of the members chosen at Start.
    SummaryLog Summary;

    // The devices that log: a device window with logging on that belongs to a connection.
    QList<TFormDeviceLogic*> LoggingDevices() const;

private:
    // Refuses (with a message naming both) two logging devices whose logs would be the same files.
    bool RefuseSharedLogs();
    void NightlyClockCorrection();
    // A member's record is in: the summary row follows once every member's is.
    void ReportToSummary(TFormDeviceLogic* device);
    void FailStart(const QString& message);
    // Begins the sample of the next device the tick left to begin, and asks the event loop's
    // next turn for the one after it; all: every one left, now.
    void StartNextSample(bool all = false);
    // The records written between two ticks go to the flushing threads together: gathered from
    // a tick on, handed over once every sample begun has its record written, else at the next
    // tick (kHandOverMs at the latest while ticks wait for a schedule's second), so a meter
    // slow to answer holds the others' records back for a second at most.
    void GatherTickRecords();
    void HandOverOnceTheTickIsWritten();
    void HandOverTickRecords();

    // The device windows, the front window first.
    QList<TFormDeviceLogic*> DeviceWindowList() const;
    const ProgramSettings& Settings() const;

    ShellHooks& m_window;
    PollClock& m_clock;
    std::unique_ptr<PollTimer> m_monitoringTimer;
    std::unique_ptr<PollTimer> m_alignmentTimer;
    // The samples the last tick begins over the following turns of the event loop.
    struct SampleStarts {
        QList<QPointer<TFormDeviceLogic>> Devices;
        QDateTime TickTime;
        bool FirstMember = true;
    } m_starts;
    std::unique_ptr<PollTimer> m_startTimer;
    std::unique_ptr<PollTimer> m_handOverTimer;
};
