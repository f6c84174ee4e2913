/*
 * Links the test font's files into a directory of their own, writes a fontconfig file that lists
 * that directory alone, and points this process at it through the environment.
 */
#include "tests/support/TestFont.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

bool OfferOnlyTheTestFont(const QString& folder)
{
    for (const char* file : TestFontFiles)
        if (!QFileInfo::exists(QString::fromLatin1(file)))
            return false;
    const QString fonts = folder + QStringLiteral("/fonts");
    const QString cache = folder + QStringLiteral("/font-cache");
    if (!QDir().mkpath(fonts) || !QDir().mkpath(cache))
        return false;
    for (const char* file : TestFontFiles) {
        const QString path = QString::fromLatin1(file);
        const QString link = fonts + QLatin1Char('/') + QFileInfo(path).fileName();
        // A link from an earlier call is kept, because QFile::link fails when the name is taken.
        if (!QFileInfo::exists(link) && !QFile::link(path, link))
            return false;
    }
    QFile config(folder + QStringLiteral("/fonts.conf"));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    config.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n");
    config.write("  <dir>" + fonts.toHtmlEscaped().toUtf8() + "</dir>\n");
    config.write("  <cachedir>" + cache.toHtmlEscaped().toUtf8() + "</cachedir>\n");
    config.write("</fontconfig>\n");
    // Writes are buffered, so a full disk may show only here, before FONTCONFIG_FILE names the
    // file.
    if (!config.flush())
        return false;
    config.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(config.fileName()));
    return true;
}
