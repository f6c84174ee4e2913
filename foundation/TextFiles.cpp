/*
 * Decodes text files of unknown encoding and writes files through a temporary one. Reading tries a
 * byte-order mark, then UTF-8, then Windows-1252, which accepts whatever bytes are left. Writing
 * first asks FileWriteRefusal, and failures of either kind come back as a result with an optional
 * reason.
 */
#include "foundation/TextFiles.h"

#include "foundation/FileWriteFault.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five codes it leaves undefined map
// to the C1 controls of the same value, as Windows itself converts them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Each byte gives one character, so the length is known beforehand. 0x80 gives U+20AC from the
// table; 0xE9 lies outside it and gives U+00E9.
QString DecodeWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<quint8>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

} // namespace

QString DecodeText(const QByteArray& bytes)
{
    // A file saved as UTF-16 (Notepad's "Unicode") says so by its byte-order mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Stateless);
        return utf16.decode(QByteArrayView(bytes).sliced(2));
    }
    // Stateless makes a sequence cut off at the end count as an error, which sends the text to
    // Windows-1252.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return DecodeWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

std::optional<QString> ReadTextFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading broke off, so only the error state tells a
    // partial file.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return DecodeText(bytes);
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    if (const QString refusal = FileWriteRefusal(path); !refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    // Comes after the error text is taken, because cancelling sets an error of its own.
    file.cancelWriting();
    return false;
}

bool WriteTextFileAtomically(const QString& path, const QString& text, QString* error)
{
    return WriteFileAtomically(path, text.toUtf8(), error);
}
