#include "series/tou/HolidayRuleFile.h"

#include "foundation/IniFile.h"
#include "foundation/TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace {

// Rule files are a few kilobytes; anything far larger is not one.
constexpr qint64 kLargestRuleFile = 4 * 1024 * 1024;

QString Key(const char* prefix, int n) { return QLatin1String(prefix) + QString::number(n); }

QString NotRuleFile(const QString& fileName)
{
    return QStringLiteral("\"%1\" is not a valid Device Settings file.").arg(fileName);
}

// Every line must be blank, a comment, a section line or a key line; a binary file or text of
// another kind is refused rather than read as a file without definitions.
bool LooksLikeIni(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& raw : text.split(lineBreak)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']'))
            continue;
        if (line.indexOf(u'=') > 0)
            continue;
        return false;
    }
    return true;
}

// The file's INI content; nullopt (with error set) when it cannot be read or is no INI text.
// A file that does not exist yet is an empty image.
std::optional<IniFile> ReadRuleImage(const QString& fileName, QString& error)
{
    IniFile ini;
    ini.setFileName(fileName);
    const QFileInfo info(fileName);
    if (!info.exists())
        return ini;
    if (!info.isFile() || info.size() > kLargestRuleFile) {
        error = NotRuleFile(fileName);
        return std::nullopt;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    const QString text = DecodeText(bytes);
    if (bytes.contains('\0') || !LooksLikeIni(text)) {
        error = NotRuleFile(fileName);
        return std::nullopt;
    }
    ini.setText(text);
    return ini;
}

int Position(const IniFile& ini, const QString& key)
{
    bool ok = false;
    const int value = ini.readString(HolidayRuleSection, key).trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

QString HolidayRuleFileFilter()
{
    return QStringLiteral("Device Settings file (*.txt *.pmt);;Any file (*)");
}

bool LoadHolidayRules(const QString& fileName, HolidayDefinitions& definitions, QString& error)
{
    if (!QFileInfo::exists(fileName)) {
        error = QStringLiteral("Cannot open file \"%1\".").arg(fileName);
        return false;
    }
    const std::optional<IniFile> ini = ReadRuleImage(fileName, error);
    if (!ini)
        return false;
    HolidayDefinitions loaded;
    for (int n = 1; n <= HolidayDefinitions::Count; ++n) {
        loaded.dates[n - 1] = ini->readString(HolidayRuleSection, Key("ActualDate", n));
        loaded.codes[n - 1] = Position(*ini, Key("HolidayCode", n));
        loaded.schedules[n - 1] = Position(*ini, Key("Sched", n));
    }
    definitions = loaded;
    return true;
}

bool SaveHolidayRules(const QString& fileName, const HolidayDefinitions& definitions, QString& error)
{
    std::optional<IniFile> ini = ReadRuleImage(fileName, error);
    if (!ini)
        return false;
    for (int n = 1; n <= HolidayDefinitions::Count; ++n)
        ini->writeString(HolidayRuleSection, Key("ActualDate", n), definitions.dates[n - 1]);
    for (int n = 1; n <= HolidayDefinitions::Count; ++n)
        ini->writeInteger(HolidayRuleSection, Key("HolidayCode", n), definitions.codes[n - 1]);
    for (int n = 1; n <= HolidayDefinitions::Count; ++n)
        ini->writeInteger(HolidayRuleSection, Key("Sched", n), definitions.schedules[n - 1]);
    if (!ini->saveAs(fileName)) {
        error = ini->errorString().isEmpty() ? QStringLiteral("Cannot create file \"%1\".").arg(fileName)
                                             : ini->errorString();
        return false;
    }
    return true;
}
