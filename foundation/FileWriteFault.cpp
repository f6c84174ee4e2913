/*
 * Holds one process-wide callback that decides whether a write to a path is refused; installing it
 * and fetching it are guarded by one mutex.
 */
#include "foundation/FileWriteFault.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace {
// Workbooks are saved on their own threads: the fault is asked from any thread.
std::mutex& FaultMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const FileWriteFault>& CurrentFault()
{
    static std::shared_ptr<const FileWriteFault> fault;
    return fault;
}
} // namespace

void SetFileWriteFault(FileWriteFault fault)
{
    auto next = fault ? std::make_shared<const FileWriteFault>(std::move(fault)) : nullptr;
    const std::lock_guard lock(FaultMutex());
    CurrentFault() = std::move(next);
}

QString FileWriteRefusal(const QString& path)
{
    // This copy keeps the callback alive while it runs outside the lock, even if another thread
    // replaces it meanwhile.
    std::shared_ptr<const FileWriteFault> fault;
    {
        const std::lock_guard lock(FaultMutex());
        fault = CurrentFault();
    }
    if (!fault || !(*fault)(path))
        return {};
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}
