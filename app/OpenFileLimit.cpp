#include "app/OpenFileLimit.h"

#include <QFile>

#include <sys/resource.h>

void RaiseOpenFileLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0 || limit.rlim_max != RLIM_INFINITY)
        return;
    // An unlimited hard limit: the kernel takes at most its own ceiling of files per process.
    QFile ceiling(QStringLiteral("/proc/sys/fs/nr_open"));
    bool ok = false;
    const rlim_t most = ceiling.open(QIODevice::ReadOnly) ? rlim_t(ceiling.readAll().trimmed().toULongLong(&ok)) : 0;
    if (ok && most > limit.rlim_cur) {
        raised.rlim_cur = most;
        ::setrlimit(RLIMIT_NOFILE, &raised);
    }
}
