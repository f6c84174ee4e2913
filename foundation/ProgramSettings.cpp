/*
 * Carries the program's settings between the INI object and the model, mostly through tables of
 * rows that name a key, its field and its limits. ProgramSettings::read fills the model and also
 * keeps raw copies of sections; restoreDevices uses those copies to hold on to devices that could
 * not be opened, and write puts them back after the live ones. It therefore has to run as read,
 * restoreDevices, write. LoadSettingsFile and SaveSettingsFileIfChanged wrap this with the disk
 * file, comparing texts so that an unchanged file is not written.
 */
#include "foundation/ProgramSettings.h"

#include "foundation/IniFile.h"
#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <climits>
#include <variant>

namespace {

const QString CommSection = QStringLiteral("Comm");
const QString MonitoringSection = QStringLiteral("Monitoring");
const QString PortPrefix = QStringLiteral("Port_");
const QString MeterPrefix = QStringLiteral("Meter_");

// One key of a section: the model field it fills, the range it must keep and what a value
// outside it becomes, the filter its text passes, and when it is written.
template <class Model>
struct KeyRow {
    // Clamp moves a value to the nearer limit; Default discards it for the model's default, for
    // fields where the nearest limit would be no sensible choice.
    enum class OutOfRange { Clamp, Default };
    // SerialOnly and NetworkOnly depend on the network flag given to writeRows; reading ignores
    // this and takes every row.
    enum class Written { Always, Never, SerialOnly, NetworkOnly };

    const char* key;
    // The alternative held decides how the key is read and written: as a bool, an integer or a
    // text.
    std::variant<bool Model::*, int Model::*, QString Model::*> field;
    int min = INT_MIN;
    int max = INT_MAX;
    OutOfRange outOfRange = OutOfRange::Clamp;
    QString (*filter)(const QString&) = nullptr;
    Written written = Written::Always;
};

template <class Model>
void readRows(const IniFile& file, const QString& section, Model& model, const auto& rows)
{
    // Fallbacks come from a freshly built model, not from the one being filled, so reading again
    // resets a key that has vanished from the file.
    const Model defaults;
    for (const KeyRow<Model>& row : rows) {
        const QString key = QString::fromLatin1(row.key);
        // The variant yields a pointer to the member pointer, hence the double star: one step
        // fetches the member pointer, the other applies it to the model.
        if (auto boolField = std::get_if<bool Model::*>(&row.field)) {
            model.**boolField = file.readBool(section, key, defaults.**boolField);
        } else if (auto intField = std::get_if<int Model::*>(&row.field)) {
            const int fallback = defaults.**intField;
            const int value = file.readInteger(section, key, fallback);
            // With the rows below, MaxMDIChildCount=25 is clamped to 20, while Port=70000 lies
            // outside 1 to 65535 and becomes the default port.
            if (value >= row.min && value <= row.max)
                model.**intField = value;
            else if (row.outOfRange == KeyRow<Model>::OutOfRange::Default)
                model.**intField = fallback;
            else
                model.**intField = std::clamp(value, row.min, row.max);
        } else {
            auto textField = std::get<QString Model::*>(row.field);
            // The default passes through the filter as well, so the field holds filtered text
            // whether or not the key was present.
            const QString value = file.readString(section, key, defaults.*textField);
            model.*textField = row.filter ? row.filter(value) : value;
        }
    }
}

template <class Model>
void writeRows(IniFile& file, const QString& section, const Model& model, const auto& rows, bool network = false)
{
    using Written = typename KeyRow<Model>::Written;
    for (const KeyRow<Model>& row : rows) {
        // A skipped key is not erased: whatever the file holds for it stays. That is how values
        // set only by hand survive a close.
        if (row.written == Written::Never || (row.written == Written::SerialOnly && network)
            || (row.written == Written::NetworkOnly && !network))
            continue;
        const QString key = QString::fromLatin1(row.key);
        if (auto boolField = std::get_if<bool Model::*>(&row.field))
            file.writeBool(section, key, model.**boolField);
        else if (auto intField = std::get_if<int Model::*>(&row.field))
            file.writeInteger(section, key, model.**intField);
        else
            file.writeString(section, key, model.*std::get<QString Model::*>(row.field));
    }
}

using P = ProgramSettings;
using PRow = KeyRow<ProgramSettings>;
using CRow = KeyRow<ConnectionSettings>;
using DRow = KeyRow<DeviceSettings>;

// Rows in the order a close writes them.
const PRow MonitoringRows[] = {
    {"MonSumEnabled", &P::MonSumEnabled},
    {"AutoTime", &P::AutoTime},
    {"InsertEmptyRow", &P::InsertEmptyRow},
    {"AppendEOFLine", &P::AppendEOFLine},
    {"OnlyLogTHD", &P::OnlyLogTHD},
    // Set only by editing the file.
    {"MonDataStartRow", &P::MonDataStartRow, 2, INT_MAX, PRow::OutOfRange::Clamp, nullptr, PRow::Written::Never},
    {"ExcelSheetMaxRow", &P::ExcelSheetMaxRow, INT_MIN, INT_MAX, PRow::OutOfRange::Clamp, nullptr, PRow::Written::Never},
    // (ExcelSheetMaxRow is brought into its range by ClampExcelSheetMaxRow after reading.)
};

// "ComCount" is written first, from the number of connections.
const PRow CommRows[] = {
    {"OnlyIdlePort", &P::OnlyIdlePort},
    {"PasswordAlways", &P::PasswordAlways},
    {"MaxMDIChildCount", &P::MaxMDIChildCount, 1, 20},
    {"DeviceAllSaved", &P::DeviceAllSaved},
    {"NoWindowRefresh", &P::NoWindowRefresh},
    {"MultiwindowRefresh", &P::MultiwindowRefresh},
};

// The comparison is exact, so "even" in lower case is not recognised and becomes "None 1". The
// first list entry doubles as the fallback, so its place matters.
QString ValidParity(const QString& text)
{
    static const QStringList known = {QStringLiteral("None 1"), QStringLiteral("None 2"), QStringLiteral("Odd"),
                                      QStringLiteral("Even")};
    return known.contains(text) ? text : known.first();
}

// "Type" is written first after "Name" and picks the keys that follow.
const CRow ConnectionRows[] = {
    {"Name", &ConnectionSettings::Name, INT_MIN, INT_MAX, CRow::OutOfRange::Clamp, &StripConnectionNameChars},
    {"Type", &ConnectionSettings::Network},
    {"Host", &ConnectionSettings::Host, INT_MIN, INT_MAX, CRow::OutOfRange::Clamp, &StripHostNameChars,
     CRow::Written::NetworkOnly},
    {"Port", &ConnectionSettings::Port, 1, 65535, CRow::OutOfRange::Default, nullptr, CRow::Written::NetworkOnly},
    {"PortNum", &ConnectionSettings::PortNum, 1, PortTable::MaxPortNumber, CRow::OutOfRange::Clamp, nullptr,
     CRow::Written::SerialOnly},
    {"Baudrate", &ConnectionSettings::Baudrate, 1, INT_MAX, CRow::OutOfRange::Default, nullptr,
     CRow::Written::SerialOnly},
    {"QueryInterval", &ConnectionSettings::QueryInterval, 0, 60000},
    {"Parity", &ConnectionSettings::Parity, INT_MIN, INT_MAX, CRow::OutOfRange::Clamp, &ValidParity,
     CRow::Written::SerialOnly},
};

// In text rows the limits and Clamp only fill the places before the filter and have no effect.
// Integer rows without limits, such as DevTypeIndex and DevAddr, accept any integer here, so code
// that uses them must check the range itself.
const DRow DeviceRows[] = {
    {"PortID", &DeviceSettings::PortID, INT_MIN, INT_MAX, DRow::OutOfRange::Clamp, &StripConnectionNameChars},
    {"DevTypeIndex", &DeviceSettings::DevTypeIndex},
    {"DevTypeName", &DeviceSettings::DevTypeName, INT_MIN, INT_MAX, DRow::OutOfRange::Clamp, &StripFileNameChars},
    {"DevAddr", &DeviceSettings::DevAddr},
    {"DevMemo", &DeviceSettings::DevMemo, INT_MIN, INT_MAX, DRow::OutOfRange::Clamp, &StripDescriptionChars},
    {"MonEnabled", &DeviceSettings::MonEnabled},
    {"MonItems", &DeviceSettings::MonItems},
    {"MonIntervalMin", &DeviceSettings::MonIntervalMin, 1, 1440},
    {"MonUnitIsSec", &DeviceSettings::MonUnitIsSec},
    {"LogFileDurationFlag", &DeviceSettings::LogFileDurationFlag},
    {"MonDays", &DeviceSettings::MonDays, 0, 46},
    {"LogFileFormat", &DeviceSettings::LogFileFormat},
    {"LogColumnName", &DeviceSettings::LogColumnName},
    {"LogFileName", &DeviceSettings::LogFileName, INT_MIN, INT_MAX, DRow::OutOfRange::Clamp, &StripFileNameChars},
    {"LogFilePath", &DeviceSettings::LogFilePath},
};

// The four input-naming lists: section, and the category and unit lists of the model.
struct InputListSection {
    const char* section;
    QStringList P::*categories;
    QStringList P::*units;
    // Called only when the list read from the file turns out empty.
    QStringList (*defaultCategories)();
    QStringList (*defaultUnits)();
};
const InputListSection InputListSections[] = {
    {"PulseInput", &P::PulseCategoryList, &P::PulseUnitList, &P::DefaultPulseCategories, &P::DefaultPulseUnits},
    {"AnalogInput", &P::AnalogCategoryList, &P::AnalogUnitList, &P::DefaultAnalogCategories,
     &P::DefaultAnalogUnits},
};

QStringList readList(const IniFile& file, const QString& section, const QString& name)
{
    QStringList list;
    // The upper limit keeps a damaged count from building an enormous list. A missing or negative
    // count gives an empty list.
    const int count = std::clamp(file.readInteger(section, name + QStringLiteral("Count"), 0), 0, 10000);
    // An entry missing below the count is added as an empty text, so the ones after it keep their
    // index.
    for (int i = 0; i < count; ++i)
        list.append(file.readString(section, name + QString::number(i)));
    return list;
}

// The index of a numbered section prefix + n, or -1 for any other section.
int SectionIndex(const QString& name, const QString& prefix)
{
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return -1;
    // "Port_12" gives 12 with the prefix "Port_"; "Port_A" and "Port_-1" give -1 and so count as
    // unrelated sections.
    bool ok = false;
    const int index = name.mid(prefix.size()).toInt(&ok);
    return ok && index >= 0 ? index : -1;
}

// A count above the limit is clamped to it. A count that is missing, negative or no number at
// all is taken from the numbered sections present, so a damaged line never drops them.
int readCount(const IniFile& file, const QString& section, const char* key, const QString& prefix, int max)
{
    // The default of -1 makes a missing or unreadable count look like a negative one, and all
    // three go on to the search below.
    const int count = file.readInteger(section, QString::fromLatin1(key), -1);
    if (count >= 0)
        return std::min(count, max);
    // Holds the highest index plus one, not the number of sections: Port_0 and Port_4 alone give
    // 5, and the reader passes over the gaps.
    int present = 0;
    for (const QString& name : file.sectionNames()) {
        if (const int index = SectionIndex(name, prefix); index >= 0 && index < max)
            present = std::max(present, index + 1);
    }
    return present;
}

// Sections prefix + n with n at or above count: what a close no longer writes (deleted
// connections and devices) must not come back with a count that is missing or damaged.
void EraseSectionsFrom(IniFile& file, const QString& prefix, int count)
{
    // sectionNames returns its own list, so erasing sections inside the loop does not disturb it.
    for (const QString& name : file.sectionNames()) {
        // The count must not be negative: unrelated sections have the index -1 and are spared only
        // because that is below it.
        if (SectionIndex(name, prefix) >= count)
            file.eraseSection(name);
    }
}

// Copies the section as plain key and value texts, including keys no row table knows, so that it
// can be put back without loss of those.
IniSectionKeys ReadSectionKeys(const IniFile& file, const QString& section)
{
    IniSectionKeys keys;
    for (const QString& key : file.keyNames(section))
        keys.append({key, file.readString(section, key)});
    return keys;
}

// A key's value in a section as read (names compare without regard to case).
QString SectionValue(const IniSectionKeys& section, const QString& key)
{
    for (const auto& [name, value] : section)
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// The section as it stood when read; left in place when it holds exactly that already, so an
// unchanged file is not rewritten.
void WriteSectionKeys(IniFile& file, const QString& section, const IniSectionKeys& keys)
{
    if (ReadSectionKeys(file, section) == keys)
        return;
    // Erased first, so that no key of a different section that stood under this number mixes with
    // the kept ones.
    file.eraseSection(section);
    for (const auto& [key, value] : keys)
        file.writeString(section, key, value);
}

// Set once a settings file could not be read, so that its content is never replaced.
bool SettingsFileUnreadable = false;

} // namespace

QStringList ProgramSettings::DefaultPulseCategories()
{
    return {QStringLiteral("Energy"), QStringLiteral("Water"), QStringLiteral("Gas")};
}

QStringList ProgramSettings::DefaultPulseUnits()
{
    return {QStringLiteral("kWh"), QStringLiteral("US gal"), QStringLiteral("Imp gal"), QStringLiteral("qt"),
            QStringLiteral("pt"),  QStringLiteral("L"),      QStringLiteral("mL"),      QStringLiteral("fl oz"),
            QStringLiteral("t"),   QStringLiteral("m3"),     QStringLiteral("yd3"),     QStringLiteral("ft3"),
            QStringLiteral("in3")};
}

QStringList ProgramSettings::DefaultAnalogCategories()
{
    return {QStringLiteral("Electricity"), QStringLiteral("Temperature")};
}

QStringList ProgramSettings::DefaultAnalogUnits()
{
    return {QString(), QStringLiteral("V"), QStringLiteral("A"), QStringLiteral("W"), DegreeCelsius(),
            DegreeFahrenheit()};
}

int ClampExcelSheetMaxRow(int rows)
{
    return std::clamp(rows, 1, MaxExcelSheetMaxRow);
}

void ProgramSettings::read(const IniFile& file)
{
    readRows(file, CommSection, *this, CommRows);
    readRows(file, MonitoringSection, *this, MonitoringRows);
    // Cleared on each read, so the report speaks only of the file read last.
    ClampReport.clear();
    // The row for this key sets no limits, so the value arrives as the file has it and the report
    // can quote it. A value of 0, for example, is reported and replaced by 1.
    if (const int rows = ClampExcelSheetMaxRow(ExcelSheetMaxRow); rows != ExcelSheetMaxRow) {
        ClampReport = QStringLiteral("ExcelSheetMaxRow=%1 in the settings file is out of range (1 to %2); %3 is used.")
                          .arg(ExcelSheetMaxRow)
                          .arg(MaxExcelSheetMaxRow)
                          .arg(rows);
        ExcelSheetMaxRow = rows;
    }

    for (const InputListSection& lists : InputListSections) {
        const QString section = QString::fromLatin1(lists.section);
        // An empty result is replaced by the defaults, so a list stored with a count of 0 comes
        // back as the default list.
        this->*lists.categories = readList(file, section, QStringLiteral("Category"));
        if ((this->*lists.categories).isEmpty())
            this->*lists.categories = lists.defaultCategories();
        this->*lists.units = readList(file, section, QStringLiteral("Unit"));
        if ((this->*lists.units).isEmpty())
            this->*lists.units = lists.defaultUnits();
    }

    Connections.clear();
    const int comCount = readCount(file, CommSection, "ComCount", PortPrefix, MaxConnections);
    for (int i = 0; i < comCount; ++i) {
        const QString section = PortPrefix + QString::number(i);
        // A gap is closed up: with ComCount=3 but no Port_1, Port_0 and Port_2 become connections
        // 0 and 1, and the next write numbers them that way.
        if (!file.sectionExists(section))
            continue;
        ConnectionSettings connection;
        readRows(file, section, connection, ConnectionRows);
        Connections.append(connection);
    }
    ConnectionSectionsBeyondCount.clear();
    UnrestoredConnections.clear();
    // Keeps raw copies of the numbered sections the count leaves out: with ComCount=1, Port_1 and
    // Port_2 are kept here. restoreDevices searches them for connections that failed devices name.
    for (const QString& name : file.sectionNames()) {
        if (SectionIndex(name, PortPrefix) >= comCount)
            ConnectionSectionsBeyondCount.append({name, ReadSectionKeys(file, name)});
    }

    Devices.clear();
    DeviceSections.clear();
    UnrestoredDevices.clear();
    const int monCount = readCount(file, MonitoringSection, "MonCount", MeterPrefix, MaxDevices);
    for (int i = 0; i < monCount; ++i) {
        const QString section = MeterPrefix + QString::number(i);
        if (!file.sectionExists(section))
            continue;
        DeviceSettings device;
        readRows(file, section, device, DeviceRows);
        Devices.append(device);
        // Appended together with the device, so the same index means the same device in both
        // lists; restoreDevices depends on that.
        DeviceSections.append(ReadSectionKeys(file, section));
    }

    Ports.read(file);
}

bool ProgramSettings::isSaved(const DeviceSettings& window) const
{
    // A window without a connection is not saved. One with a connection is saved when it logs, or
    // in any case when DeviceAllSaved is set.
    return !window.PortID.isEmpty() && (window.MonEnabled || DeviceAllSaved);
}

void ProgramSettings::write(IniFile& file, const QList<DeviceSettings>& windows) const
{
    writeRows(file, MonitoringSection, *this, MonitoringRows);

    // Connections are renumbered from 0 by their place in the list, whatever section they were
    // read from.
    for (qsizetype i = 0; i < Connections.size(); ++i)
        writeRows(file, PortPrefix + QString::number(i), Connections[i], ConnectionRows, Connections[i].Network);

    const int comCount = int(Connections.size());
    file.writeInteger(CommSection, QStringLiteral("ComCount"), comCount);
    // Beyond the count, so the next start reads the same connections as this one did.
    int keptConnections = 0;
    // These are copies taken by read, so it does no harm that the loop above may have written over
    // their old places. With two live connections and one kept, ComCount is 2 and the kept one
    // becomes Port_2.
    for (const IniSectionKeys& section : UnrestoredConnections) {
        if (comCount + keptConnections < MaxConnections)
            WriteSectionKeys(file, PortPrefix + QString::number(comCount + keptConnections++), section);
    }
    // Starts after the kept sections; starting at comCount would erase what was just put back.
    EraseSectionsFrom(file, PortPrefix, comCount + keptConnections);
    writeRows(file, CommSection, *this, CommRows);

    // The next free Meter number, shared by live windows and kept devices, and in the end the
    // value of MonCount.
    int k = 0;
    // Takes the device by value, because the log file name may be cleared below and the caller's
    // window data must not change.
    auto writeDevice = [&](DeviceSettings device) {
        if (k >= MaxDevices)
            return;
        // A name equal to the default is stored as an empty text, so only a name that differs from
        // it is fixed in the file.
        if (device.LogFileName == device.DefaultLogFileName)
            device.LogFileName.clear();
        writeRows(file, MeterPrefix + QString::number(k++), device, DeviceRows);
    };
    // Live windows come first, so when MaxDevices is reached it is the kept devices that lose
    // their place.
    for (const DeviceSettings& window : windows) {
        if (isSaved(window))
            writeDevice(window);
    }
    // A kept device with its raw section goes back key by key, unknown keys included; one without
    // a section is written through the rows like a window.
    for (const UnrestoredDevice& kept : UnrestoredDevices) {
        if (kept.section.isEmpty())
            writeDevice(kept.device);
        else if (k < MaxDevices)
            WriteSectionKeys(file, MeterPrefix + QString::number(k++), kept.section);
    }
    // Written only now because k is final here. Unlike kept connections, kept devices are counted,
    // so the next start tries to restore them again.
    file.writeInteger(MonitoringSection, QStringLiteral("MonCount"), k);
    EraseSectionsFrom(file, MeterPrefix, k);

    for (const InputListSection& lists : InputListSections) {
        const QString section = QString::fromLatin1(lists.section);
        const QStringList& categories = this->*lists.categories;
        const QStringList& units = this->*lists.units;
        // The counts bound what is read back. Shortening a list from three entries to two leaves
        // Category2 in the file, but readList stops before it.
        file.writeInteger(section, QStringLiteral("CategoryCount"), int(categories.size()));
        file.writeInteger(section, QStringLiteral("UnitCount"), int(units.size()));
        for (qsizetype i = 0; i < categories.size(); ++i)
            file.writeString(section, QStringLiteral("Category") + QString::number(i), categories[i]);
        for (qsizetype i = 0; i < units.size(); ++i)
            file.writeString(section, QStringLiteral("Unit") + QString::number(i), units[i]);
    }

    Ports.write(file);
}

int ProgramSettings::logRowLimit() const
{
    // Added in 64 bits because MonDataStartRow may be as large as INT_MAX. With 1000 rows and a
    // start row of 2 the limit is 1003, unless LogRowLimitAtStart is lower.
    const qint64 limit = qint64(ExcelSheetMaxRow) + MonDataStartRow + 1;
    return limit < LogRowLimitAtStart ? int(limit) : LogRowLimitAtStart;
}

int ProgramSettings::restoreDevices(DeviceWindowRestorer& restorer)
{
    // Both lists and the report are built anew from the last read, so a second call does not add
    // the same devices twice.
    UnrestoredDevices.clear();
    UnrestoredConnections.clear();
    RestoreReport.clear();
    QStringList failures;
    QSet<QString> keptConnections;
    int restored = 0;
    // Runs from the last device to the first; failures are therefore prepended, which leaves them
    // in file order.
    for (qsizetype i = Devices.size() - 1; i >= 0; --i) {
        const DeviceRestoreResult result = restorer.RestoreDevice(Devices[i]);
        switch (result.outcome) {
        case DeviceRestoreResult::Outcome::Restored:
            ++restored;
            break;
        case DeviceRestoreResult::Outcome::Failed: {
            // value(i) gives an empty section when there is no raw copy at this index, and write
            // then falls back to the device's fields.
            UnrestoredDevices.prepend({Devices[i], DeviceSections.value(i)});
            QString error = result.error;
            // The connection it names may lie beyond the count (a damaged ComCount): kept too.
            for (const auto& [name, section] : ConnectionSectionsBeyondCount) {
                // The raw name passes the same filter that PortID passed when it was read; without
                // it, a name holding stripped characters would not match its own device.
                if (Devices[i].PortID.isEmpty()
                    || StripConnectionNameChars(SectionValue(section, QStringLiteral("Name"))) != Devices[i].PortID)
                    continue;
                // A set, so a connection named by several failed devices is kept once.
                keptConnections.insert(name);
                error += QStringLiteral(" (its connection section '%1' lies beyond ComCount)").arg(name);
                // Only the first section with the matching name is kept for this device.
                break;
            }
            failures.prepend(QStringLiteral("'%1 (%2,%3)': %4")
                                 .arg(Devices[i].DevMemo, Devices[i].PortID, QString::number(Devices[i].DevAddr), error));
            break;
        }
        }
    }
    // In the order the file holds them, so that a file read and written again stays as it was.
    for (const auto& [name, section] : ConnectionSectionsBeyondCount)
        if (keptConnections.contains(name))
            UnrestoredConnections.append(section);
    if (!failures.isEmpty())
        RestoreReport = QStringLiteral("These devices could not be restored and are kept in the settings file:\n")
                        + failures.join(QLatin1Char('\n'));
    return restored;
}

// Nothing is put between folder and file name, so the folder must already end with its separator.
QString SettingsFilePath(const QString& programFolder) { return programFolder + QStringLiteral("Tivora.ini"); }

void LoadSettingsFile(const QString& programFolder)
{
    SettingsFile = std::make_unique<IniFile>();
    // An absent file loads successfully as an empty one, so this flag is set only for a file that
    // exists but cannot be read.
    SettingsFileUnreadable = !SettingsFile->load(SettingsFilePath(programFolder));
    if (SettingsFileUnreadable) {
        SettingsFile->clear();
        SettingsFile->setFileName(SettingsFilePath(programFolder));
    }
    // Taken from the parsed content rather than the raw file, so comments and blank lines dropped
    // in loading do not count as a change.
    SettingsTextAtLoad = SettingsFile->text();
}

bool SaveSettingsFileIfChanged(const std::function<void(const QString&)>& report)
{
    // Messages go to the caller's function when there is one, otherwise to an error box.
    const auto tell = [&report](const QString& text) {
        if (report)
            report(text);
        else
            Prompt().error(text);
    };
    // Nothing was loaded, so there is nothing to save; the caller gets false without a message.
    if (!SettingsFile)
        return false;
    if (SettingsFileUnreadable) {
        tell(QStringLiteral("The settings file '%1' could not be read at start; it is left as it is "
                                      "and the settings of this session are not saved.")
                           .arg(SettingsFile->fileName()));
        return false;
    }
    const QString text = SettingsFile->text();
    // An unchanged text counts as success and leaves the disk untouched.
    if (text == SettingsTextAtLoad)
        return true;
    if (!SettingsFile->save()) {
        tell(QStringLiteral("Cannot save the settings file '%1': %2")
                           .arg(SettingsFile->fileName(), SettingsFile->errorString()));
        return false;
    }
    // Moved forward only after a successful save, so after a failure the next call still sees the
    // change and tries again.
    SettingsTextAtLoad = text;
    return true;
}
