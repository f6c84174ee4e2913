#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGTERM and SIGHUP (a desktop logout, a service stop) reach the program as a call on the
// main thread, so it can close as the user would instead of ending where it stands. One object
// at a time; the default handling comes back when it is destroyed.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void(int signalNumber)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the handlers could not be installed (the signals then end the program).
    bool installed() const { return m_installed; }

private:
    void readSignals();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_installed = false;
};
