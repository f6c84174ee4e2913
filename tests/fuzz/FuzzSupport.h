#pragma once

// What the fuzzers of files and datagrams share: one offscreen application for the whole run,
// a private folder for the files they write, and a prompt that answers every box at once.

#include "foundation/CancellingPrompt.h"
#include "foundation/UserPrompt.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

// Answers Ok or Yes, cancels every chooser and entry: nothing waits for a person.
class AnsweringPrompt final : public CancellingPrompt {
public:
    Answer message(const QString&, const QString&, Icon, Buttons buttons) override
    {
        return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }
};

// The application, the prompt and the folder, made at the first input.
struct Environment {
    Environment()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        SetPrompt(&prompt);
    }
    QString path(const QString& name) const { return folder.filePath(name); }
    // The input as a file of that name, replacing what the last input left.
    QString write(const QString& name, const uint8_t* data, size_t size) const
    {
        const QString file = path(name);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(reinterpret_cast<const char*>(data), qint64(size));
        return file;
    }

    QApplication* app = nullptr;
    AnsweringPrompt prompt;
    QTemporaryDir folder;
};

inline Environment& env()
{
    static Environment* environment = new Environment;
    return *environment;
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzz
