/*
 * Keeps one process-wide test on paths; when it is set and returns true, FileWriteRefusal gives
 * the system's disk-full text, otherwise nothing.
 */
#include "app/FileWriteFault.h"

#include <cerrno>
#include <cstring>

namespace {
FileWriteFault& CurrentFault()
{
    static FileWriteFault fault;
    return fault;
}
} // namespace

void SetFileWriteFault(FileWriteFault fault)
{
    CurrentFault() = std::move(fault);
}

QString FileWriteRefusal(const QString& path)
{
    const FileWriteFault& fault = CurrentFault();
    if (!fault || !fault(path))
        return {};
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}
