#pragma once

#include <QString>

#include <functional>

// Every write of the program's logs and settings asks here first whether the disk refuses it,
// so that tests can make it refuse ("No space left on device") without a full file system. The
// product installs nothing: no write is refused here.
using FileWriteFault = std::function<bool(const QString& path)>;
void SetFileWriteFault(FileWriteFault fault);
// The reason the disk refuses a write to path now (the system's text for a full disk), or empty.
QString FileWriteRefusal(const QString& path);
