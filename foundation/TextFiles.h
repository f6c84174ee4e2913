#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Text files of the program (settings, device settings, templates, holiday rules) are written
// as UTF-8. Files from older installations are in the Windows ANSI code page, so text that is
// not valid UTF-8 is read as Windows-1252.

// The text of the bytes: UTF-16 when they start with its byte-order mark, UTF-8 without its
// byte-order mark when valid, else Windows-1252.
QString DecodeText(const QByteArray& bytes);

// The decoded text of a file; nullopt (and the reason in error) when it cannot be read.
std::optional<QString> ReadTextFile(const QString& path, QString* error = nullptr);

// Replaces the file in one step: the bytes go to a temporary file beside it, which is then
// renamed over it, so a crash leaves either the old or the new file, never half of one.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The same for a text, written as UTF-8.
bool WriteTextFileAtomically(const QString& path, const QString& text, QString* error = nullptr);
