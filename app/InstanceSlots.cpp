/*
 * Limits the running copies with a table of slots in a store and two flock files. checkAndClaim
 * and release both work under StartLock, so looking at the slots and changing them is one step for
 * other starts. A successful claim keeps the running lock's descriptor open until release; a
 * nonzero claimedSlot_ marks that state.
 */
#include "app/InstanceSlots.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString StartLockName = QStringLiteral("norvexa-instance.lock");
const QString RunningLockName = QStringLiteral("norvexa-running.lock");
QString slotKey(int slot) { return QStringLiteral("Instance/%1").arg(slot); }

// Returns -1 on failure. O_CLOEXEC matters because a program started from here would otherwise
// inherit the descriptor and keep its lock held after this copy ends.
int openLockFile(const QString& folder, const QString& name)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
    return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// Held around check and claim (and release). The kernel drops it when a process dies, so a
// crashed start never leaves it behind; another start waits the few milliseconds it is held.
class StartLock {
public:
    explicit StartLock(const QString& folder) : fd_(openLockFile(folder, StartLockName))
    {
        // A signal can interrupt the wait, so EINTR tries again; another error gives the
        // descriptor up, and locked() then returns false.
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
            }
        }
    }
    ~StartLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;
    bool locked() const { return fd_ >= 0; }

private:
    int fd_;
};

} // namespace

bool SettingsInstanceSlotStore::isAvailable()
{
    QSettings settings(QStringLiteral("Kestrovane"), QStringLiteral("Norvexa"));
    return settings.isWritable() && settings.status() == QSettings::NoError;
}

QString SettingsInstanceSlotStore::value(int slot)
{
    QSettings settings(QStringLiteral("Kestrovane"), QStringLiteral("Norvexa"));
    return settings.value(slotKey(slot)).toString();
}

void SettingsInstanceSlotStore::setValue(int slot, const QString& folder)
{
    QSettings settings(QStringLiteral("Kestrovane"), QStringLiteral("Norvexa"));
    settings.setValue(slotKey(slot), folder);
    // Writes the slot out at once, so another start can read it as soon as the start lock is
    // dropped.
    settings.sync();
}

QString DefaultInstanceLockFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        // The user id in the name keeps the lock files of different users apart.
        folder = QDir::tempPath() + QStringLiteral("/norvexa-") + QString::number(getuid());
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return folder;
}

InstanceClaim::InstanceClaim(InstanceSlotStore& store, QString programFolder, QString lockFolder)
    : store_(store), programFolder_(std::move(programFolder)), lockFolder_(std::move(lockFolder))
{
}

InstanceClaim::~InstanceClaim() { release(); }

InstanceStart InstanceClaim::checkAndClaim()
{
    // Without this a second call would find its own folder in a slot and answer SameFolderRuns.
    if (claimedSlot_ != 0)
        return InstanceStart::Run;
    const StartLock startLock(lockFolder_);
    if (!startLock.locked())
        return InstanceStart::LockUnavailable;
    if (!store_.isAvailable())
        return InstanceStart::StoreUnavailable;

    // Every running copy holds the running lock shared: an exclusive lock taken at once means
    // no copy runs, and slots still filled belong to copies that ended abnormally.
    const int fd = openLockFile(lockFolder_, RunningLockName);
    if (fd < 0)
        return InstanceStart::LockUnavailable;
    const bool noCopyRuns = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (noCopyRuns) {
        for (int slot = 1; slot <= InstanceSlotCount; ++slot)
            store_.setValue(slot, QString());
    }

    // Filled as the scan goes: a match in slot 3 stops it with three entries, while a successful
    // claim has all eight.
    slots_.clear();
    int freeSlot = 0;
    InstanceStart result = InstanceStart::Run;
    for (int slot = 1; slot <= InstanceSlotCount; ++slot) {
        slots_.append(store_.value(slot));
        if (slots_.last() == programFolder_) {
            result = InstanceStart::SameFolderRuns;
            break;
        }
        // Only the first empty slot is noted, but the scan goes on, since a later slot may hold
        // this folder.
        if (slots_.last().isEmpty() && freeSlot == 0)
            freeSlot = slot;
    }
    if (result == InstanceStart::Run && freeSlot == 0)
        result = InstanceStart::NoFreeSlot;
    // Turns the exclusive lock into a shared one, or joins the other copies' shared lock. Changing
    // a flock is not one atomic step; the start lock keeps other starts out meanwhile.
    if (result == InstanceStart::Run && ::flock(fd, LOCK_SH | LOCK_NB) != 0)
        result = InstanceStart::LockUnavailable;
    if (result != InstanceStart::Run) {
        ::close(fd);
        return result;
    }
    store_.setValue(freeSlot, programFolder_);
    // Slots count from 1 and the list from 0.
    slots_[freeSlot - 1] = programFolder_;
    claimedSlot_ = freeSlot;
    runningLockFd_ = fd;
    return InstanceStart::Run;
}

// Does nothing without a claim, so the destructor may follow an explicit call. If the store cannot
// be opened the slot text stays, until a start that finds no copy running empties it.
void InstanceClaim::release()
{
    if (claimedSlot_ == 0)
        return;
    {
        const StartLock startLock(lockFolder_);
        if (store_.isAvailable()) {
            // The first slot holding this folder is ours (a same-folder copy never runs twice).
            for (int slot = 1; slot <= InstanceSlotCount; ++slot) {
                if (store_.value(slot) == programFolder_) {
                    store_.setValue(slot, QString());
                    if (slot - 1 < slots_.size())
                        slots_[slot - 1].clear();
                    break;
                }
            }
        }
        ::close(runningLockFd_);
    }
    runningLockFd_ = -1;
    claimedSlot_ = 0;
}
