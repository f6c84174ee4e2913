#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// INI text held whole in memory ("Tivora.ini", device-settings files, holiday rules).
// Section and key names compare without regard to case; a missing key gives the caller's
// default; sections and keys nobody writes keep their place and value. Loading drops empty
// lines, comment lines (";") and lines before the first section, and trims names and values;
// stray bytes before a section header on its line are dropped with the line's start.
// The text is written back as "[Section]", "Key=Value" lines and an empty line per section.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& fileName); // loads it; see load()

    // Reads the file (UTF-8, or Windows-1252 when not valid UTF-8). An absent file gives an
    // empty object and counts as success; false when the file exists but cannot be read.
    bool load(const QString& fileName);
    // Writes the whole text as UTF-8, replacing the file atomically. false when it cannot.
    bool save() const;
    bool saveAs(const QString& fileName) const;

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    QString errorString() const { return m_error; }

    // The whole content as INI text (CR LF lines). Two objects with the same sections, keys
    // and values give the same text, so comparing it with the text at load tells whether
    // anything changed.
    QString text() const;
    void setText(const QString& text);
    void clear();

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString& section) const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal with "0x" or "$"; anything else (or out of range) gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // Read as an integer: any number other than 0 is true.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // Replaces the key's value where it stands, or appends the key to its section, or the
    // section after the last one.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value); // "1" / "0"
    // Removes a section with all its keys; nothing when there is none.
    void eraseSection(const QString& section);
    // Removes a key (every entry of it) from its section; nothing when there is none.
    void eraseKey(const QString& section, const QString& key);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
        // Case-folded key to its first entry, so that a large file reads in linear time.
        QHash<QString, qsizetype> keyIndex;
    };

    static void appendEntry(Section& section, const QString& key, const QString& value);
    qsizetype indexOfSection(const QString& name) const;
    const Section* findSection(const QString& name) const;
    Section& sectionForWriting(const QString& name);
    const Entry* findEntry(const QString& section, const QString& key) const;

    QList<Section> m_sections;
    // Case-folded section name to its place in m_sections.
    QHash<QString, qsizetype> m_sectionIndex;
    QString m_fileName;
    mutable QString m_error;
};
