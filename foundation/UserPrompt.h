#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QFont;

// Every message box, question, input box, password entry and file or folder chooser of the
// program goes through this interface. The program installs the Qt dialogs; tests install a
// scripted prompt that records each caption and text and answers from a queue.
class UserPrompt {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    // YesNoDefaultNo: a question whose Yes destroys something; Enter answers No.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~UserPrompt() = default;

    // A message box. The captions the program uses are "Error", "Prompt", "Confirm" and "Warning".
    virtual Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons) = 0;
    // An input box (at most 255 characters, the initial text selected), in the given font when
    // one is given; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& caption, const QString& label,
                                         const QString& initial, const QFont* font = nullptr) = 0;
    // Password entry (the text is not echoed); nullopt when cancelled.
    virtual std::optional<QString> password(const QString& caption, const QString& label) = 0;
    // File choosers: filter in Qt's form ("Text (*.txt);;All (*)"); selectedFilter in/out;
    // defaultSuffix ("pmt") is added to a typed name without one. The save chooser asks before
    // overwriting. nullopt when cancelled.
    virtual std::optional<QString> openFile(const QString& caption, const QString& folder,
                                            const QString& filter, QString* selectedFilter = nullptr,
                                            const QString& defaultSuffix = {}) = 0;
    virtual std::optional<QString> saveFile(const QString& caption, const QString& proposed,
                                            const QString& filter, QString* selectedFilter = nullptr,
                                            const QString& defaultSuffix = {}) = 0;
    virtual std::optional<QString> chooseFolder(const QString& caption, const QString& folder) = 0;

    // Shorthands for the program's usual boxes.
    void error(const QString& text) { message(QStringLiteral("Error"), text, Icon::Error, Buttons::Ok); }
    void warning(const QString& text) { message(QStringLiteral("Warning"), text, Icon::Warning, Buttons::Ok); }
    void info(const QString& text) { message(QStringLiteral("Prompt"), text, Icon::Information, Buttons::Ok); }
    // A "Confirm" Yes/No question; true for Yes.
    bool confirm(const QString& text)
    {
        return message(QStringLiteral("Confirm"), text, Icon::Question, Buttons::YesNo) == Answer::Yes;
    }
};

// Opening a file or a link with the desktop's default application.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    virtual bool openUrl(const QUrl& url) = 0;
};

// The prompt and desktop services in force. The program installs its own (the shell's Qt boxes)
// at start, before any box, with SetProgramPrompt; until then every box is cancelled and its
// text written to the error output. A test replaces them for its duration (nullptr restores the
// program's). Prompt() is what the
// program calls: it shows each box through the installed prompt and counts it as open
// (ModalBoxes); InstalledPrompt() is the installed one itself, for a prompt that wraps it.
UserPrompt& Prompt();
UserPrompt& InstalledPrompt();
void SetPrompt(UserPrompt* prompt);
DesktopServices& Desktop();
void SetDesktop(DesktopServices* desktop);
void SetProgramPrompt(UserPrompt* prompt, DesktopServices* desktop);
