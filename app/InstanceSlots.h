#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// At most eight copies of the program run at once on one user account, never two from the
// same folder. Each running copy holds one of the slots "1".."8" (its program folder) in a
// per-user store and a shared per-user lock (flock); a start checks and claims a slot under a second,
// exclusive lock so that two copies started together cannot both pass the check.

inline constexpr int InstanceSlotCount = 8;

// The per-user store of the slots (values "1".."8").
class InstanceSlotStore {
public:
    virtual ~InstanceSlotStore() = default;
    // False when the store cannot be opened or created.
    virtual bool isAvailable() = 0;
    // slot: 1..8.
    virtual QString value(int slot) = 0;
    virtual void setValue(int slot, const QString& folder) = 0;
};

// QSettings("Kestrovane", "Norvexa"), group "Instance".
class SettingsInstanceSlotStore : public InstanceSlotStore {
public:
    bool isAvailable() override;
    QString value(int slot) override;
    void setValue(int slot, const QString& folder) override;
};

enum class InstanceStart {
    Run,               // a slot was claimed; the main window may be created
    SameFolderRuns,    // a slot already holds this program folder
    NoFreeSlot,        // all eight slots are taken
    StoreUnavailable,  // the slot store cannot be opened
    LockUnavailable,   // the per-user lock folder cannot be used
};

// The folder of the per-user locks: the user's runtime folder, else a private folder in the
// temporary folder.
QString DefaultInstanceLockFolder();

// One copy's slot. The claim is released when the object is destroyed (after the main window).
class InstanceClaim {
public:
    InstanceClaim(InstanceSlotStore& store, QString programFolder, QString lockFolder);
    ~InstanceClaim();
    InstanceClaim(const InstanceClaim&) = delete;
    InstanceClaim& operator=(const InstanceClaim&) = delete;

    // Under the start lock: when no copy runs, empties every slot first (stale slots of copies
    // that ended abnormally); refuses when a slot equals the program folder (exact comparison)
    // or none is free; else claims the first free slot and joins the running copies.
    InstanceStart checkAndClaim();
    // Frees the claimed slot (only that one) and leaves the running copies.
    void release();

    int claimedSlot() const { return claimedSlot_; }  // 1..8, 0 when none
    // The mirror of the store as last read, index 0..7.
    const QStringList& slotTexts() const { return slots_; }

private:
    InstanceSlotStore& store_;
    QString programFolder_;
    QString lockFolder_;
    QStringList slots_;
    int claimedSlot_ = 0;
    int runningLockFd_ = -1;
};
