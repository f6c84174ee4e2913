#pragma once

#include "device/FieldWords.h"

#include <QSet>
#include <QString>
#include <QStringList>

// What the send-all of every series ("Import and Update Device") observes before it queues a
// settings group.

// Writing the data-log settings makes the meter erase its data logs: the data-log pages'
// notice, asked once for all of them. True to send them.
bool ConfirmDataLogErase();

// The secrets of a meter (the web and mail passwords of its network module) the program knows:
// read from the meter the window talks to (a series keeps this value with what that meter
// reported, so it goes at every moment another meter may answer), or a text of the user's, typed
// or imported. A text the settings model still holds as a meter's words decoded it is none of
// the user's: it may be one read from another meter before such a moment. A group whose secret
// is not known would write it blank, or another meter's to this one.
class KnownSecrets {
public:
    void MarkRead(const QString& key) { m_read.insert(key); }
    // Whether the secret the model holds under key (its text, and the record of the words the
    // model's fields were decoded from) is known: read from this meter, or a text of the user's.
    bool Known(const QString& key, const QString& text, const FieldWords& record) const
    {
        return m_read.contains(key) || (!text.isEmpty() && !record.Held(key, text));
    }

private:
    QSet<QString> m_read;
};

// Tells the user which groups were left out because a secret they hold is not known; nothing
// when none was.
void ReportGroupsLeftOut(const QStringList& groups);

// Tells the user which groups whose pages are offered were left out because the meter has not
// named its firmware yet, and only some firmwares have them; nothing when none was.
void ReportGroupsOfUnknownFirmware(const QStringList& groups);
