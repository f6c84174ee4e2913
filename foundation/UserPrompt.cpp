/*
 * Routes boxes and desktop links to whatever implementation is in force. Callers of Prompt get one
 * fixed object that counts a box as open and passes it to the current prompt; Desktop gives the
 * current services directly. Each has a program-wide default and a current pointer, and setting
 * the current one to nullptr goes back to the default. None of the objects handed in is owned.
 */
#include "foundation/UserPrompt.h"

#include "foundation/CancellingPrompt.h"
#include "foundation/ModalBoxes.h"

#include <QDebug>
#include <QUrl>

namespace {

// What answers before the program has installed its boxes: nobody can be asked, so every box
// is cancelled, as by a person who closes it, and its text goes to the error output.
class NoBoxesPrompt final : public CancellingPrompt {
public:
    Answer message(const QString& caption, const QString& text, Icon, Buttons) override
    {
        qWarning("A box shown before the program installed its prompt: %s: %s", qUtf8Printable(caption),
                 qUtf8Printable(text));
        return Answer::Cancel;
    }
};

// Counterpart of NoBoxesPrompt for links: it reports that nothing was opened.
class NoDesktop final : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override
    {
        qWarning("A link opened before the program installed its desktop services: %s",
                 qUtf8Printable(url.toString()));
        return false;
    }
};

NoBoxesPrompt noBoxesPrompt;
NoDesktop noDesktop;
UserPrompt* programPrompt = &noBoxesPrompt;
DesktopServices* programDesktop = &noDesktop;
// The current pointers start from the program's, so they must be defined after them.
UserPrompt* currentPrompt = programPrompt;
DesktopServices* currentDesktop = programDesktop;

// What the program calls: counts each box as open while the prompt in force shows it.
class CountingPrompt final : public UserPrompt {
public:
    // The current prompt is looked up at each call, so a reference got from Prompt follows later
    // replacements. The scope ends with the call, also when it throws.
    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons) override
    {
        ModalBoxes::Scope open;
        return currentPrompt->message(caption, text, icon, buttons);
    }
    std::optional<QString> input(const QString& caption, const QString& label, const QString& initial,
                                 const QFont* font) override
    {
        ModalBoxes::Scope open;
        return currentPrompt->input(caption, label, initial, font);
    }
    std::optional<QString> password(const QString& caption, const QString& label) override
    {
        ModalBoxes::Scope open;
        return currentPrompt->password(caption, label);
    }
    std::optional<QString> openFile(const QString& caption, const QString& folder, const QString& filter,
                                    QString* selectedFilter, const QString& defaultSuffix) override
    {
        ModalBoxes::Scope open;
        return currentPrompt->openFile(caption, folder, filter, selectedFilter, defaultSuffix);
    }
    std::optional<QString> saveFile(const QString& caption, const QString& proposed, const QString& filter,
                                    QString* selectedFilter, const QString& defaultSuffix) override
    {
        ModalBoxes::Scope open;
        return currentPrompt->saveFile(caption, proposed, filter, selectedFilter, defaultSuffix);
    }
    std::optional<QString> chooseFolder(const QString& caption, const QString& folder) override
    {
        ModalBoxes::Scope open;
        return currentPrompt->chooseFolder(caption, folder);
    }
};

CountingPrompt countingPrompt;

} // namespace

UserPrompt& Prompt()
{
    return countingPrompt;
}

// A prompt that wraps another must keep this one: through Prompt its calls would come back to
// itself without end.
UserPrompt& InstalledPrompt()
{
    return *currentPrompt;
}

void SetPrompt(UserPrompt* prompt)
{
    currentPrompt = prompt ? prompt : programPrompt;
}

DesktopServices& Desktop()
{
    return *currentDesktop;
}

void SetDesktop(DesktopServices* desktop)
{
    currentDesktop = desktop ? desktop : programDesktop;
}

void SetProgramPrompt(UserPrompt* prompt, DesktopServices* desktop)
{
    // Taken before the program's pointers change, as the comparison would fail afterwards. A
    // replacement set with SetPrompt stays in force; only a current pointer that stood on the old
    // default moves to the new one.
    const bool promptInForce = currentPrompt == programPrompt;
    const bool desktopInForce = currentDesktop == programDesktop;
    programPrompt = prompt ? prompt : &noBoxesPrompt;
    programDesktop = desktop ? desktop : &noDesktop;
    if (promptInForce)
        currentPrompt = programPrompt;
    if (desktopInForce)
        currentDesktop = programDesktop;
}
