#pragma once

// The firmware versions each series' code compares with, read from its sources: the first version
// of each branch a meter may take.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <set>
#include <string>

namespace props {

// The source folders whose firmware gates a series passes through.
inline QStringList GateFolders(const QString& series)
{
    static const QHash<QString, QStringList> folders = {
        {QStringLiteral("Dornix"), {QStringLiteral("series/dornix")}},
        {QStringLiteral("DornixVI"), {QStringLiteral("series/dornix_vi"), QStringLiteral("series/tou"), QStringLiteral("device")}},
        {QStringLiteral("DornixN"), {QStringLiteral("series/dornix_n"), QStringLiteral("series/tou"), QStringLiteral("device")}},
        {QStringLiteral("DornixZ"), {QStringLiteral("series/dornix_z")}},
        {QStringLiteral("Falko350"), {QStringLiteral("series/falko350"), QStringLiteral("device")}},
        {QStringLiteral("Selvar680"), {QStringLiteral("series/selvar680"), QStringLiteral("series/tou"), QStringLiteral("device")}},
    };
    return folders.value(series);
}

// Every firmware version the series' code compares with ("3.01"), read from its sources: each is
// the first version of a branch, so a meter of each version, and one of the oldest firmware, meet
// every branch.
inline std::set<std::string> GateVersions(const QString& series)
{
    static const QRegularExpression version(QStringLiteral("\"([0-9]\\.[0-9]{2})\""));
    std::set<std::string> versions;
    for (const QString& folder : GateFolders(series)) {
        QDirIterator it(QStringLiteral(NORVEXA_SOURCE_DIR "/") + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = version.globalMatch(text); m.hasNext();)
                versions.insert(m.next().captured(1).toStdString());
        }
    }
    return versions;
}

}  // namespace props
