/*
 * Runs the export, import, send, save and restore commands on device windows seen through
 * DeviceSettingsHost. The free functions choose paths, ask the user and report, while
 * DeviceLogicSettingsHost passes the work to a TFormDeviceLogic and replaces the target file by a
 * rename. A failure's reason comes back through the error string; when that is empty, the caller
 * supplies a general text. Export and import by hand share LastFolder, while save and restore
 * build their path from the program folder and the window's caption.
 */
#include "app/DeviceSettingsTools.h"

#include "foundation/DeviceSettingsFile.h"
#include "foundation/UserPrompt.h"
#include "app/frmDevice.h"
#include "device/frmDeviceLogic.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

const QString Filter = QStringLiteral("Device Settings file (*.pmt *.txt);;Any file (*)");
const QString Suffix = QStringLiteral("pmt");

// The folder the export and import choosers open in: the last one used.
QString LastFolder;

// Callers may pass null when they do not want the reason.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Keeps the folder alone: "/data/a/x.pmt" gives "/data/a". It lives in memory only, so each run
// starts without one.
void rememberFolder(const QString& fileName) { LastFolder = QFileInfo(fileName).absolutePath(); }

} // namespace

void ToolsExportDevicePara(DeviceSettingsHost* device)
{
    if (!device)
        return;
    // The whole model goes to the file: the groups still holding another meter's values are named.
    const QStringList former = device->GroupsReadFromFormerMeter();
    // Stays empty when no group is affected, so the question below then reads as its two fixed
    // sentences.
    const QString formerText =
        former.isEmpty() ? QString()
                         : QStringLiteral("These groups hold values read from the meter that answered before the "
                                          "address, connection or meter changed, not from the meter the window talks "
                                          "to now: %1. \r\n")
                               .arg(former.join(QStringLiteral("; ")));
    if (!Prompt().confirm(QStringLiteral("Please make sure you have read and checked each device settings page. "
                                         "Otherwise, the export is only part of the device settings. \r\n")
                          + formerText + QStringLiteral("Are you sure you want to continue?")))
        return;
    const QString name = DeviceSettingsFileName(device->DeviceCaption());
    // With no folder remembered the bare name is proposed, and the starting folder is left to the
    // chooser.
    const QString proposed = LastFolder.isEmpty() ? name : QDir(LastFolder).filePath(name);
    const auto fileName = Prompt().saveFile(QStringLiteral("Export Device Settings"), proposed, Filter, nullptr, Suffix);
    // No value and an empty name both end the command, with nothing written and the remembered
    // folder unchanged.
    if (!fileName || fileName->isEmpty())
        return;
    // Remembered before the write, so after a failed export the next chooser still opens in the
    // folder just picked.
    rememberFolder(*fileName);
    QString error;
    // Passing true copies the page shown into the model first, so its unsent edits reach the file.
    if (!device->ExportSettings(*fileName, true, &error))
        Prompt().error(error.isEmpty() ? QStringLiteral("Cannot write the file '%1'.").arg(*fileName) : error);
}

// The result tells ToolsDeviceAllPara whether it may go on to sending: cancelling gives false
// without a message, a refused file gives false after one.
bool ToolsImportDevicePara(DeviceSettingsHost* device)
{
    if (!device)
        return false;
    const auto fileName = Prompt().openFile(QStringLiteral("Import Device Settings"), LastFolder, Filter, nullptr, Suffix);
    if (!fileName || fileName->isEmpty())
        return false;
    rememberFolder(*fileName);
    QString error;
    if (!device->ImportSettings(*fileName, &error)) {
        Prompt().error(error.isEmpty() ? QStringLiteral("Cannot load the device settings from '%1'.").arg(*fileName)
                                       : error);
        return false;
    }
    Prompt().info(QStringLiteral("Load the device settings successfully."));
    return true;
}

// The password is asked before the file chooser, so a refusal leaves the model unchanged.
// Answering no to the last question keeps the imported values in the window but sends nothing.
void ToolsDeviceAllPara(DeviceSettingsHost* device)
{
    if (!device || !device->ConfirmDevicePassword())
        return;
    if (!ToolsImportDevicePara(device))
        return;
    if (Prompt().confirm(QStringLiteral("Are you sure you want to send the parameters of all pages to the device?")))
        device->SendAllSettings();
}

void SaveDeviceSettingsFiles(const QList<DeviceSettingsHost*>& windows, const QString& programFolder,
                             const std::function<void(const QString&)>& report)
{
    QStringList failures;
    // One window's failure does not stop the others; the messages are gathered and shown together
    // after the loop.
    for (DeviceSettingsHost* window : windows) {
        if (!window)
            continue;
        const QString path = DeviceSettingsPath(programFolder, window->DeviceCaption());
        QString error;
        // Passing false leaves edits on the page shown that were not yet taken into the model out
        // of the automatic save.
        if (!window->ExportSettings(path, false, &error))
            failures.append(error.isEmpty() ? path : error);
    }
    if (failures.isEmpty())
        return;
    const QString text = QStringLiteral("The device settings could not be saved:\n") + failures.join(QLatin1Char('\n'));
    if (report)
        report(text);
    else
        Prompt().error(text);
}

// A missing file counts as success, since a window that was never saved has none; error is written
// only when an existing file is refused.
bool RestoreDeviceSettingsFile(DeviceSettingsHost& device, const QString& programFolder, QString* error)
{
    const QString path = DeviceSettingsPath(programFolder, device.DeviceCaption());
    if (!QFileInfo::exists(path))
        return true;
    QString reason;
    if (device.ImportSettings(path, &reason))
        return true;
    setError(error, reason.isEmpty() ? QStringLiteral("Cannot load the device settings from '%1'.").arg(path) : reason);
    return false;
}

QString DeviceLogicSettingsHost::DeviceCaption() const { return device_.windowTitle(); }

bool DeviceLogicSettingsHost::ImportSettings(const QString& fileName, QString* error)
{
    // The marks are cleared only after a successful load; a refused file leaves them as they were.
    if (device_.ImportSettings(fileName)) {
        // The model holds the file's values now, no meter's.
        device_.SettingsLoadedFromFile();
        // Settings the user chose: the automatic save writes the window's own file again.
        TFormDevice::ClearSettingsFileRefusal(&device_);
        return true;
    }
    setError(error, QStringLiteral("Cannot load the device settings from '%1': the file cannot be read or holds no "
                                   "settings of this device type and model. The device's settings are unchanged.")
                        .arg(fileName));
    return false;
}

bool DeviceLogicSettingsHost::ExportSettings(const QString& fileName, bool collect, QString* error)
{
    // The series reports no result. It updates a copy of the target beside it, which then
    // replaces the target in one step: the sections the series does not write stay, a failed
    // export leaves the old file as it was, and an old file can never pass for a new one (the
    // copy is dated 1980, so only a write by the series makes it current).
    const QString fresh = fileName + QStringLiteral(".new");
    // A marker time to compare with afterwards: if the copy still carries it, the series wrote
    // nothing and the export counts as failed.
    const QDateTime untouched(QDate(1980, 1, 1), QTime(0, 0), Qt::UTC);
    // Removes what an interrupted export may have left: QFile::copy does not overwrite, and
    // without an old target a leftover would pass for the series' output.
    QFile::remove(fresh);
    // With no old target there is nothing to copy; the series then has to create the new file
    // itself, and its mere absence afterwards means failure.
    bool prepared = true;
    if (QFileInfo(fileName).isFile()) {
        QFile copy(fresh);
        // The file must be open for setFileTime to work. The block ends before the series writes,
        // so this handle is closed by then.
        prepared = QFile::copy(fileName, fresh) && copy.open(QIODevice::ReadWrite)
            && copy.setFileTime(untouched, QFileDevice::FileModificationTime);
    }
    if (prepared) {
        device_.ExportSettings(fresh, collect);
        // Made after the export, because QFileInfo keeps the file details it has read.
        const QFileInfo written(fresh);
        // The C rename replaces an existing target in one step, which QFile::rename refuses to do.
        // It runs only when the file exists and its time has moved from the marker.
        if (written.isFile() && written.lastModified() != untouched
            && ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(fileName).constData()) == 0) {
            TFormDevice::ClearSettingsFileRefusal(&device_);
            return true;
        }
    }
    // Reached when preparing, writing or renaming failed; the target has not been touched, so only
    // the working copy goes.
    QFile::remove(fresh);
    setError(error, QStringLiteral("Cannot write the file '%1'.").arg(fileName));
    return false;
}

void DeviceLogicSettingsHost::SendAllSettings() { device_.SendAllSettings(); }

bool DeviceLogicSettingsHost::ConfirmDevicePassword() { return device_.ConfirmDevicePassword(); }

QStringList DeviceLogicSettingsHost::GroupsReadFromFormerMeter() const { return device_.GroupsReadFromFormerMeter(); }
