#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// What the send-all of every series ("Import and Update Device") observes before it queues a
// settings group.

// Writing the data-log settings makes the meter erase its data logs: the data-log pages'
// notice, asked once for all of them. True to send them.
bool ConfirmDataLogErase();

// The secrets of a meter (the web and mail passwords of its network module) the program knows
// in this run: read from the meter, or a text typed or imported. Settings files never hold
// them, so a group whose secret is not known would write it blank.
class KnownSecrets {
public:
    void MarkRead(const QString& key) { m_read.insert(key); }
    bool Known(const QString& key, const QString& text) const { return !text.isEmpty() || m_read.contains(key); }

private:
    QSet<QString> m_read;
};

// Tells the user which groups were left out because a secret they hold is not known; nothing
// when none was.
void ReportGroupsLeftOut(const QStringList& groups);

// Tells the user which groups whose pages are offered were left out because the meter has not
// named its firmware yet, and only some firmwares have them; nothing when none was.
void ReportGroupsOfUnknownFirmware(const QStringList& groups);
