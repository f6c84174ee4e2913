/*
 * Parses INI text into an ordered list of sections with ordered entries and turns that list back
 * into text. Beside each list stands a hash from the case-folded name to a position, and every
 * look-up goes through it, so whatever adds or removes a section or entry must keep the hash in
 * step. Reads go through findEntry and fall back to the caller's default, while writes go through
 * sectionForWriting, which creates what is absent. Changes stay in memory until save or saveAs is
 * called.
 */
#include "foundation/IniFile.h"

#include "foundation/TextFiles.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <limits>
#include <optional>

namespace {

// Names compare without regard to case: the index holds them case-folded.
QString NameKey(const QString& name)
{
    return name.toCaseFolded();
}

// A header with stray bytes before it on its line ("\x01\x02[Meter_3]") is still that header,
// so its keys never join the section before it; a line with "=" before the bracket is a key.
std::optional<QString> SectionHeader(const QString& line)
{
    if (!line.endsWith(QLatin1Char(']')))
        return std::nullopt;
    const qsizetype open = line.indexOf(QLatin1Char('['));
    if (open < 0 || open == line.size() - 1)
        return std::nullopt;
    if (open > 0 && line.left(open).contains(QLatin1Char('=')))
        return std::nullopt;
    // Takes what stands between the brackets: "x[Meter_3]" has 10 characters and its bracket at 1,
    // so mid(2, 7) gives "Meter_3".
    return line.mid(open + 1, line.size() - open - 2).trimmed();
}

// A line break inside a value would start a new line in the file, and with it a key or a
// section nobody wrote; the value keeps its words on one line instead.
QString OneLine(const QString& value)
{
    QString line = value;
    // The pair goes first; otherwise a CR LF would leave two spaces instead of one.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

} // namespace

IniFile::IniFile(const QString& fileName)
{
    load(fileName);
}

bool IniFile::load(const QString& fileName)
{
    m_fileName = fileName;
    m_error.clear();
    // Emptied before the file is looked at, so an absent or unreadable file leaves no sections of
    // an earlier load behind.
    clear();
    if (!QFileInfo::exists(fileName))
        return true;
    const std::optional<QString> content = ReadTextFile(fileName, &m_error);
    if (!content)
        return false;
    setText(*content);
    return true;
}

bool IniFile::save() const
{
    return saveAs(m_fileName);
}

bool IniFile::saveAs(const QString& fileName) const
{
    m_error.clear();
    return WriteTextFileAtomically(fileName, text(), &m_error);
}

QString IniFile::text() const
{
    QString result;
    for (const Section& section : m_sections) {
        result += QLatin1Char('[') + section.name + QLatin1String("]\r\n");
        for (const Entry& entry : section.entries)
            result += entry.key + QLatin1Char('=') + entry.value + QLatin1String("\r\n");
        result += QLatin1String("\r\n");
    }
    return result;
}

void IniFile::setText(const QString& text)
{
    clear();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // Stays -1 until the first header, which is how key lines before any section are recognised
    // and dropped.
    qsizetype current = -1;
    for (const QString& raw : text.split(lineBreak)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (const std::optional<QString> name = SectionHeader(line)) {
            // A section named twice is one section: its keys gather under the first header.
            sectionForWriting(*name);
            current = indexOfSection(*name);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (current < 0 || equals < 0)
            continue;
        // Splits at the first "=" only, so "Key=a=b" gives the value "a=b".
        appendEntry(m_sections[current], line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
}

void IniFile::clear()
{
    m_sections.clear();
    m_sectionIndex.clear();
}

void IniFile::appendEntry(Section& section, const QString& key, const QString& value)
{
    // A key named twice keeps the first one's value for reading, as it stands in the file.
    const QString name = NameKey(key);
    // The size before the append is the position the new entry is about to take, so the index must
    // be filled first.
    if (!section.keyIndex.contains(name))
        section.keyIndex.insert(name, section.entries.size());
    section.entries.append({key, value});
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return findEntry(section, key) != nullptr;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Section& section : m_sections)
        names.append(section.name);
    return names;
}

QStringList IniFile::keyNames(const QString& section) const
{
    QStringList names;
    if (const Section* s = findSection(section))
        for (const Entry& entry : s->entries)
            names.append(entry.key);
    return names;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Entry* entry = findEntry(section, key);
    return entry ? entry->value : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const Entry* entry = findEntry(section, key);
    if (!entry)
        return defaultValue;
    QString text = entry->value;
    bool negative = false;
    // The sign comes before the prefix: "-$10" is read as -16, whereas "$-10" fails the bare-digit
    // test below and gives the default.
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(QLatin1Char('$'))) {
        base = 16;
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    // Signs and prefixes are taken above; what is left must be bare digits.
    if (text.isEmpty() || !text.front().isLetterOrNumber())
        return defaultValue;
    bool ok = false;
    const qlonglong magnitude = text.toLongLong(&ok, base);
    if (!ok)
        return defaultValue;
    const qlonglong value = negative ? -magnitude : magnitude;
    // Hexadecimal texts fill all 32 bits ("$FFFFFFFF" is -1), decimal ones must fit.
    if (base == 16 && !negative && value <= 0xFFFFFFFFLL)
        return static_cast<int>(static_cast<quint32>(value));
    // Decimal texts, negative hexadecimal ones and those wider than 32 bits are checked here:
    // "3000000000" does not fit and gives the default.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // The default travels as 1 or 0, so a missing key and a text that is no number, such as
    // "True", both give it back unchanged.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Section& s = sectionForWriting(section);
    // Finds the first entry of a repeated key, the same one readString returns, so a written value
    // is the one read back.
    const auto at = s.keyIndex.constFind(NameKey(key));
    if (at != s.keyIndex.cend())
        s.entries[*at].value = OneLine(value);
    else
        appendEntry(s, key, OneLine(value));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::eraseSection(const QString& section)
{
    const qsizetype i = indexOfSection(section);
    if (i < 0)
        return;
    m_sections.removeAt(i);
    // Every section after the removed one moved down by one place, so the stored positions are
    // rebuilt.
    m_sectionIndex.clear();
    for (qsizetype n = 0; n < m_sections.size(); ++n)
        m_sectionIndex.insert(NameKey(m_sections[n].name), n);
}

void IniFile::eraseKey(const QString& section, const QString& key)
{
    const qsizetype i = indexOfSection(section);
    if (i < 0)
        return;
    Section& s = m_sections[i];
    const QString name = NameKey(key);
    s.entries.removeIf([&](const Entry& entry) { return NameKey(entry.key) == name; });
    // Removing entries shifts the later ones; the rebuild again keeps the first entry of a
    // repeated key.
    s.keyIndex.clear();
    for (qsizetype n = 0; n < s.entries.size(); ++n)
        if (const QString k = NameKey(s.entries[n].key); !s.keyIndex.contains(k))
            s.keyIndex.insert(k, n);
}

qsizetype IniFile::indexOfSection(const QString& name) const
{
    return m_sectionIndex.value(NameKey(name), -1);
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    const qsizetype i = indexOfSection(name);
    return i < 0 ? nullptr : &m_sections[i];
}

// Returns the section, adding an empty one at the end when the name is new. The reference points
// into m_sections, so it must not be used after another section is added or erased.
IniFile::Section& IniFile::sectionForWriting(const QString& name)
{
    const qsizetype i = indexOfSection(name);
    if (i >= 0)
        return m_sections[i];
    // The size before the append is the new section's position.
    m_sectionIndex.insert(NameKey(name), m_sections.size());
    m_sections.append({name, {}, {}});
    return m_sections.last();
}

// The pointer leads into the section's entry list and holds only until that list or m_sections
// changes.
const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    const auto at = s->keyIndex.constFind(NameKey(key));
    return at == s->keyIndex.cend() ? nullptr : &s->entries[*at];
}
