/*
 * While an instance lives, it takes the place of the installed prompt and desktop, so boxes,
 * choosers and URL openings reach the test instead of a person. A test queues answers in the order
 * the boxes will come, and each box consumes the front one through take, which also records what
 * was shown. A box with no answer queued, or of another kind than the front one, fails the test
 * and gets the result of a dismissal, so the code under test runs on. Answers still queued at
 * destruction are failures too.
 */
#include "tests/support/kit/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

const char* KindName(ScriptedPrompt::Kind kind)
{
    switch (kind) {
    case ScriptedPrompt::Kind::Message: return "message box";
    case ScriptedPrompt::Kind::Input: return "input box";
    case ScriptedPrompt::Kind::Password: return "password entry";
    case ScriptedPrompt::Kind::OpenFile: return "open-file chooser";
    case ScriptedPrompt::Kind::SaveFile: return "save-file chooser";
    case ScriptedPrompt::Kind::Folder: return "folder chooser";
    }
    return "prompt";
}

// An answer must be one of the box's buttons: Yes scripted for an OkCancel box gives false here,
// and message then reports a failure and returns Cancel.
bool Offers(UserPrompt::Buttons buttons, UserPrompt::Answer answer)
{
    using A = UserPrompt::Answer;
    switch (buttons) {
    case UserPrompt::Buttons::Ok: return answer == A::Ok;
    case UserPrompt::Buttons::OkCancel: return answer == A::Ok || answer == A::Cancel;
    case UserPrompt::Buttons::YesNo:
    case UserPrompt::Buttons::YesNoDefaultNo: return answer == A::Yes || answer == A::No;
    case UserPrompt::Buttons::YesNoCancel: return answer != A::Ok;
    }
    return false;
}

// What a person closing the box without choosing would get.
UserPrompt::Answer Dismissed(UserPrompt::Buttons buttons)
{
    switch (buttons) {
    case UserPrompt::Buttons::Ok: return UserPrompt::Answer::Ok;
    case UserPrompt::Buttons::YesNo:
    case UserPrompt::Buttons::YesNoDefaultNo: return UserPrompt::Answer::No;
    // OkCancel and YesNoCancel come here, as both have a Cancel button.
    default: return UserPrompt::Answer::Cancel;
    }
}

} // namespace

// The initializers read the installed pair before the body replaces it. Instances may nest,
// provided they are destroyed in reverse order, since each one puts back what it found.
ScriptedPrompt::ScriptedPrompt()
    : m_previousPrompt(&InstalledPrompt()), m_previousDesktop(&Desktop())
{
    SetPrompt(this);
    SetDesktop(this);
}

ScriptedPrompt::~ScriptedPrompt()
{
    SetPrompt(m_previousPrompt);
    SetDesktop(m_previousDesktop);
    // Each leftover step means an expected box never opened. ADD_FAILURE lets the loop go on, so
    // all of them are reported.
    for (const Step& step : m_script)
        ADD_FAILURE() << "Scripted " << KindName(step.kind) << " answer was never asked for"
                      << (step.expectedText.isEmpty() ? "" : ": ") << step.expectedText.toStdString();
}

// An empty expectedText accepts whatever text the box shows.
ScriptedPrompt& ScriptedPrompt::answer(Answer answer, const QString& expectedText)
{
    m_script.push_back({Kind::Message, answer, std::nullopt, expectedText, {}, {}});
    return *this;
}

// A text of nullopt plays the user cancelling. The Answer::Ok stored here is only a filler, as
// takeText returns the text alone.
ScriptedPrompt& ScriptedPrompt::answerInput(std::optional<QString> text, const QString& expectedText)
{
    m_script.push_back({Kind::Input, Answer::Ok, std::move(text), expectedText, {}, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerPassword(std::optional<QString> text, const QString& expectedText)
{
    m_script.push_back({Kind::Password, Answer::Ok, std::move(text), expectedText, {}, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerOpenFile(std::optional<QString> path, const QString& selectedFilter)
{
    m_script.push_back({Kind::OpenFile, Answer::Ok, std::move(path), {}, selectedFilter, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerSaveFile(std::optional<QString> path, const QString& selectedFilter)
{
    m_script.push_back({Kind::SaveFile, Answer::Ok, std::move(path), {}, selectedFilter, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerFolder(std::optional<QString> path)
{
    m_script.push_back({Kind::Folder, Answer::Ok, std::move(path), {}, {}, {}});
    return *this;
}

// The action belongs to the answer queued last, so this is chained directly after it; a second
// call replaces the first action.
ScriptedPrompt& ScriptedPrompt::whileOpen(std::function<void()> action)
{
    if (m_script.empty())
        ADD_FAILURE() << "whileOpen before any scripted answer";
    else
        m_script.back().whileOpen = std::move(action);
    return *this;
}

// File and folder choosers add an empty entry, which keeps the indexes in step with captions().
QStringList ScriptedPrompt::texts() const
{
    QStringList result;
    for (const Record& r : m_records)
        result.append(r.text);
    return result;
}

QStringList ScriptedPrompt::captions() const
{
    QStringList result;
    for (const Record& r : m_records)
        result.append(r.caption);
    return result;
}

std::optional<ScriptedPrompt::Step> ScriptedPrompt::take(const Record& record)
{
    // Recording comes before any check, so unscripted and mismatched boxes appear in the records
    // too.
    m_records.append(record);
    const std::string shown = std::string(KindName(record.kind)) + " \"" + record.caption.toStdString()
        + "\": \"" + record.text.toStdString() + '"';
    if (m_script.empty()) {
        ADD_FAILURE() << "Unscripted " << shown;
        return std::nullopt;
    }
    // The step is copied and removed before its action runs, because the action may open another
    // box, which must meet the next step. A step of the wrong kind is used up as well.
    Step step = m_script.front();
    m_script.pop_front();
    if (step.kind != record.kind) {
        ADD_FAILURE() << "Expected a " << KindName(step.kind) << ", got the " << shown;
        return std::nullopt;
    }
    // A differing text fails the test, but the scripted answer is still given.
    if (!step.expectedText.isEmpty() && step.expectedText != record.text)
        ADD_FAILURE() << "Expected the text \"" << step.expectedText.toStdString() << "\", got the " << shown;
    if (step.whileOpen)
        step.whileOpen();
    return step;
}

// The result is nullopt both for a scripted cancel and for a failed take, so callers see a
// cancelled box either way.
std::optional<QString> ScriptedPrompt::takeText(const Record& record, QString* selectedFilter)
{
    const std::optional<Step> step = take(record);
    if (!step)
        return std::nullopt;
    // The caller's filter stays untouched on a cancel or when no filter was scripted.
    if (selectedFilter && step->text && !step->selectedFilter.isEmpty())
        *selectedFilter = step->selectedFilter;
    return step->text;
}

UserPrompt::Answer ScriptedPrompt::message(const QString& caption, const QString& text, Icon icon,
                                           Buttons buttons)
{
    Record record{Kind::Message, caption, text, icon, buttons, {}, {}, {}, false};
    const std::optional<Step> step = take(record);
    if (!step)
        return Dismissed(buttons);
    if (!Offers(buttons, step->answer)) {
        ADD_FAILURE() << "Scripted answer " << int(step->answer) << " is not a button of the box \""
                      << caption.toStdString() << "\": \"" << text.toStdString() << '"';
        return Dismissed(buttons);
    }
    return step->answer;
}

std::optional<QString> ScriptedPrompt::input(const QString& caption, const QString& label,
                                             const QString& initial, const QFont* font)
{
    // Of the font, only whether one was passed is recorded.
    return takeText({Kind::Input, caption, label, Icon::None, Buttons::OkCancel, initial, {}, {}, font != nullptr});
}

std::optional<QString> ScriptedPrompt::password(const QString& caption, const QString& label)
{
    return takeText({Kind::Password, caption, label, Icon::None, Buttons::OkCancel, {}, {}, {}, false});
}

std::optional<QString> ScriptedPrompt::openFile(const QString& caption, const QString& folder,
                                                const QString& filter, QString* selectedFilter,
                                                const QString& defaultSuffix)
{
    // A chooser has no text of its own, so the folder is recorded as the initial value and the
    // text stays empty.
    return takeText({Kind::OpenFile, caption, {}, Icon::None, Buttons::OkCancel, folder, filter, defaultSuffix, false},
                    selectedFilter);
}

std::optional<QString> ScriptedPrompt::saveFile(const QString& caption, const QString& proposed,
                                                const QString& filter, QString* selectedFilter,
                                                const QString& defaultSuffix)
{
    return takeText({Kind::SaveFile, caption, {}, Icon::None, Buttons::OkCancel, proposed, filter, defaultSuffix, false},
                    selectedFilter);
}

std::optional<QString> ScriptedPrompt::chooseFolder(const QString& caption, const QString& folder)
{
    return takeText({Kind::Folder, caption, {}, Icon::None, Buttons::OkCancel, folder, {}, {}, false});
}

// URLs bypass the script: each is noted and gets the same preset result, with no answer consumed.
bool ScriptedPrompt::openUrl(const QUrl& url)
{
    m_openedUrls.append(url);
    return m_openUrlResult;
}
