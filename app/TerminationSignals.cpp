/*
 * Turns POSIX signals into calls on a Qt event loop. The handler writes the signal number as one
 * byte into a file-wide socket pair; a QSocketNotifier on the other end then reads it and calls
 * the stored function. The descriptors also mark whether an object is active: a second one finds
 * them open and installs nothing.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler may only write a byte; the main thread reads it (the self-pipe pattern).
int SignalPipe[2] = {-1, -1};
constexpr int HandledSignals[] = {SIGTERM, SIGHUP};

extern "C" void WriteSignalByte(int signalNumber)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
    errno = saved;
}

void RestoreDefaults()
{
    for (int signalNumber : HandledSignals)
        ::signal(signalNumber, SIG_DFL);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal))
{
    if (SignalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0)
        return;
    ::fcntl(SignalPipe[1], F_SETFL, ::fcntl(SignalPipe[1], F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readSignals(); });
    struct sigaction action {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_installed = true;
    // sigaction stands before && so that each signal is tried even after an earlier one failed.
    for (int signalNumber : HandledSignals)
        m_installed = ::sigaction(signalNumber, &action, nullptr) == 0 && m_installed;
}

TerminationSignals::~TerminationSignals()
{
    if (SignalPipe[0] < 0 || !m_notifier)
        return;
    // Comes before the closes, or a late signal would write to a closed descriptor.
    RestoreDefaults();
    m_notifier.reset();
    ::close(SignalPipe[0]);
    ::close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
}

void TerminationSignals::readSignals()
{
    char byte = 0;
    if (::read(SignalPipe[0], &byte, 1) != 1)
        return;
    if (m_onSignal)
        m_onSignal(static_cast<unsigned char>(byte));
}
