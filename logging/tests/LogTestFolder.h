#pragma once

#include "foundation/FileWriteFault.h"
#include "foundation/ShellHooks.h"
#include "foundation/WorkbookFile.h"
#include "logfiles/LogFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <zip.h>

#include <atomic>

// A workbook file's package entry by entry, as stored: name, method, CRC, size and the stored
// bytes (what a save wrote, but for the entries' times).
inline QStringList WorkbookPackageEntries(const QString& path)
{
    QStringList entries;
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za)
        return {QStringLiteral("cannot open ") + path};
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.comp_size), '\0');
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), ZIP_FL_COMPRESSED);
        const zip_int64_t got = f ? zip_fread(f, bytes.data(), st.comp_size) : -1;
        if (f)
            zip_fclose(f);
        entries << QStringLiteral("%1 method %2 crc %3 size %4 read %5: %6")
                       .arg(QString::fromUtf8(st.name))
                       .arg(st.comp_method)
                       .arg(st.crc, 8, 16, QLatin1Char('0'))
                       .arg(st.size)
                       .arg(got)
                       .arg(QString::fromLatin1(bytes.toHex()));
    }
    zip_discard(za);
    return entries;
}

// A program folder with "TMPL/" templates and a log folder inside one temporary folder.
class LogTestFolder {
public:
    LogTestFolder() { QDir(m_dir.path()).mkpath(QStringLiteral("prog/TMPL")); }

    QString programFolder() const { return m_dir.path() + QStringLiteral("/prog/"); }
    QString logFolder() const { return m_dir.path() + QStringLiteral("/logs"); }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(path.section(u'/', 0, -2));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    // A log's lines are written beside polling: what the file holds once its writes ended.
    static QByteArray readFile(const QString& path)
    {
        LogFlushes::WaitForAll();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeTemplate(const QString& base, TLogCategory category, TLogFileFormat format, const QByteArray& bytes) const
    {
        writeFile(TextTemplateName(programFolder(), base, category, format), bytes);
    }

    // A workbook template "TMPL/<base>.xltx" with one sheet headed "Time".
    void writeWorkbookTemplate(const QString& base, const QString& sheet) const
    {
        const QString path = programFolder() + QStringLiteral("TMPL/") + base;
        QFile::remove(path + QStringLiteral(".xltx"));
        WorkbookFile book;
        book.createNew();
        book.sheet(1).rename(sheet);
        book.sheet(1).setCell(1, 1, QStringLiteral("Time"));
        book.saveAs(path + QStringLiteral(".xlsx"));
        QFile::rename(path + QStringLiteral(".xlsx"), path + QStringLiteral(".xltx"));
    }

    // The log set of a device with the stem "Feeder1", begun on 5 March 2024.
    TextLogSpec spec(TLogItems items, TLogFileFormat format = lffText) const
    {
        TextLogSpec s;
        s.Folder = logFolder();
        s.Stem = QStringLiteral("Feeder1");
        s.DateStamp = QStringLiteral("20240305");
        s.ProgramFolder = programFolder();
        s.TemplateBase = QStringLiteral("Mon_Test");
        s.Format = format;
        s.Items = items;
        return s;
    }
    QString logName(TLogCategory category, int suffix = 0, TLogFileFormat format = lffText) const
    {
        return TextLogName(logFolder(), QStringLiteral("Feeder1"), QStringLiteral("20240305"), suffix, category, format);
    }

private:
    QTemporaryDir m_dir;
};

// Records the notices about logs: errors holds what failed (the notice text after its
// "Failed to write the log file - "), notices every notice in force by key.
// The disk refuses the next writes of one file ("No space left on device"), as many as Refuse
// says; the count may change while a save runs on its own thread.
class RefusedWrites {
public:
    explicit RefusedWrites(const QString& path) : m_path(path)
    {
        SetFileWriteFault([this](const QString& written) { return written == m_path && m_left.fetch_sub(1) > 0; });
    }
    ~RefusedWrites() { SetFileWriteFault(nullptr); }
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;
    void Refuse(int writes) { m_left = writes; }

private:
    const QString m_path;
    std::atomic<int> m_left{0};
};

class RecordingShell : public ShellHooks {
public:
    RecordingShell() { SetShell(this); }
    ~RecordingShell() override { SetShell(nullptr); }
    void ShowNotice(const QString& key, const QString& text) override
    {
        static const QString prefix = QStringLiteral("Failed to write the log file - ");
        errors << (text.startsWith(prefix) ? text.mid(prefix.size()) : text);
        notices.insert(key, text);
    }
    void ClearNotice(const QString& key) override
    {
        for (const QString& k : notices.keys())
            if (k == key || k.startsWith(key + u'/'))
                notices.remove(k);
    }
    QStringList errors;
    QMap<QString, QString> notices;
};
