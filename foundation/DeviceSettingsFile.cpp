/*
 * Moves one meter's settings between a model and an INI file, with the model reached only through
 * the caller's callbacks. Import runs its checks and then hands the file to readModel; export
 * loads what the file already holds, lets writeModel change it, blanks the secrets and saves. A
 * failed step ends the work with false and, if the caller passed an error string, a message.
 */
#include "foundation/DeviceSettingsFile.h"

#include "foundation/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString DeviceSettingsFileName(const QString& caption)
{
    // Without a ")" indexOf gives -1 and the whole caption is kept. In "A (1) B" it is at index 4,
    // so left(5) gives "A (1)" and the name is "A (1).pmt".
    const qsizetype close = caption.indexOf(QLatin1Char(')'));
    return (close < 0 ? caption : caption.left(close + 1)) + QStringLiteral(".pmt");
}

QString DeviceSettingsPath(const QString& programFolder, const QString& caption)
{
    // No separator is put after programFolder, so it must already end in one.
    return programFolder + QStringLiteral("PMT/") + DeviceSettingsFileName(caption);
}

bool ImportDeviceSettingsFile(const QString& fileName, const QString& seriesSection,
                              const std::function<void(const IniFile&)>& readModel, QString* error,
                              const QString& requiredKey)
{
    if (!QFileInfo(fileName).isFile()) {
        setError(error, QStringLiteral("Cannot open the file '%1'.").arg(fileName));
        return false;
    }
    IniFile file;
    if (!file.load(fileName)) {
        setError(error, QStringLiteral("Cannot read the file '%1': %2").arg(fileName, file.errorString()));
        return false;
    }
    if (!file.sectionExists(seriesSection)
        || (!requiredKey.isEmpty() && !file.valueExists(seriesSection, requiredKey))) {
        setError(error, QStringLiteral("The file '%1' holds no settings of this device type.").arg(fileName));
        return false;
    }
    readModel(file);
    return true;
}

bool ExportDeviceSettingsFile(const QString& fileName, const std::function<void(IniFile&)>& writeModel,
                              const QList<QPair<QString, QString>>& secretKeys, QString* error)
{
    // The sections and keys the series does not write (another model's section, other
    // programs' keys) stay; a file that cannot be read is not replaced by the model alone.
    IniFile file;
    if (!file.load(fileName)) {
        setError(error, QStringLiteral("Cannot read the file '%1': %2").arg(fileName, file.errorString()));
        return false;
    }
    writeModel(file);
    // Blanking comes after writeModel so that it also clears a secret just written or loaded from
    // the existing file. A key that is absent is not added.
    for (const auto& [section, key] : secretKeys) {
        if (file.valueExists(section, key))
            file.writeString(section, key, QString());
    }
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("Cannot create the folder '%1'.").arg(folder));
        return false;
    }
    if (!file.saveAs(fileName)) {
        setError(error, QStringLiteral("Cannot write the file '%1': %2").arg(fileName, file.errorString()));
        return false;
    }
    return true;
}
