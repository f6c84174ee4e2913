#pragma once

#include "device/frmDeviceLogic.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// What Export Device Settings from the page shown (the page stored into the model first) files for
// key, as the file's line holds it; none when it files no such key.
inline std::optional<QString> ExportedFromPage(TFormDeviceLogic& form, const QString& key)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meter.ini"));
    form.ExportSettings(path, true);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                           QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(file.readAll()).remove(QLatin1Char('\r')));
    return m.hasMatch() ? std::optional<QString>(m.captured(1)) : std::nullopt;
}
