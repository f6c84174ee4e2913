#pragma once

#include "foundation/UserPrompt.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>

// Stands in for every dialog while a test runs: installed as Prompt() and Desktop() by the
// constructor and removed by the destructor. Each prompt is recorded and answered from the
// script in order; a prompt nobody scripted, an answer of the wrong kind or a button the box
// does not offer fails the test, and so do answers still queued when the object goes.
class ScriptedPrompt final : public UserPrompt, public DesktopServices {
public:
    enum class Kind { Message, Input, Password, OpenFile, SaveFile, Folder };

    struct Record {
        Kind kind = Kind::Message;
        QString caption;
        QString text;          // message text or input label
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        QString initial;       // input text, proposed file name or start folder
        QString filter;
        QString defaultSuffix;
        bool withFont = false; // the caller passed a font for the input box
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;
    ScriptedPrompt(const ScriptedPrompt&) = delete;
    ScriptedPrompt& operator=(const ScriptedPrompt&) = delete;

    // The script. A non-empty expectedText must equal the message text (or input label).
    ScriptedPrompt& answer(Answer answer, const QString& expectedText = {});
    ScriptedPrompt& answerInput(std::optional<QString> text, const QString& expectedText = {});
    ScriptedPrompt& answerPassword(std::optional<QString> text, const QString& expectedText = {});
    ScriptedPrompt& answerOpenFile(std::optional<QString> path, const QString& selectedFilter = {});
    ScriptedPrompt& answerSaveFile(std::optional<QString> path, const QString& selectedFilter = {});
    ScriptedPrompt& answerFolder(std::optional<QString> path);
    // Runs action while the box of the answer scripted last is open, before it is answered
    // (what the user's event loop would handle meanwhile: replies, timers).
    ScriptedPrompt& whileOpen(std::function<void()> action);

    const QList<Record>& records() const { return m_records; }
    QStringList texts() const;    // every recorded text, in order
    QStringList captions() const; // every recorded caption, in order
    qsizetype pendingAnswers() const { return qsizetype(m_script.size()); }

    // Desktop services: links and files "opened" are only recorded.
    const QList<QUrl>& openedUrls() const { return m_openedUrls; }
    void setOpenUrlResult(bool result) { m_openUrlResult = result; }

    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons) override;
    std::optional<QString> input(const QString& caption, const QString& label, const QString& initial,
                                 const QFont* font = nullptr) override;
    std::optional<QString> password(const QString& caption, const QString& label) override;
    std::optional<QString> openFile(const QString& caption, const QString& folder, const QString& filter,
                                    QString* selectedFilter = nullptr, const QString& defaultSuffix = {}) override;
    std::optional<QString> saveFile(const QString& caption, const QString& proposed, const QString& filter,
                                    QString* selectedFilter = nullptr, const QString& defaultSuffix = {}) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& folder) override;
    bool openUrl(const QUrl& url) override;

private:
    struct Step {
        Kind kind;
        Answer answer = Answer::Cancel;
        std::optional<QString> text;
        QString expectedText;
        QString selectedFilter;
        std::function<void()> whileOpen;
    };

    // The next step for a recorded prompt, or nullopt (after failing the test) when the script
    // has none of that kind.
    std::optional<Step> take(const Record& record);
    std::optional<QString> takeText(const Record& record, QString* selectedFilter = nullptr);

    std::deque<Step> m_script;
    QList<Record> m_records;
    QList<QUrl> m_openedUrls;
    bool m_openUrlResult = true;
    UserPrompt* m_previousPrompt;
    DesktopServices* m_previousDesktop;
};
