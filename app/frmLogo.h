#pragma once

#include "foundation/UserPrompt.h"

#include <QFrame>

#include <memory>

// The splash window shown while the program starts: frameless, on top, centred, black with a
// raised one-pixel bevel, a drawn picture and one line of white text near the bottom.
class TFormLogo : public QFrame {
    Q_OBJECT
public:
    static constexpr int PictureWidth = 514;
    static constexpr int PictureHeight = 303;
    static constexpr int SplashMilliseconds = 2000;

    explicit TFormLogo(QWidget* parent = nullptr);

    // Shows and paints the window at once, then waits the given time while the event loop
    // keeps running (the window and the desktop stay responsive).
    void showFor(int milliseconds);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// While the splash is up the main window is built and restores its devices, and either may ask
// or report something: the splash goes before the first box, which could otherwise sit under
// the stay-on-top splash. Installed over the prompt in force for its life.
class SplashPromptGuard final : public UserPrompt {
public:
    explicit SplashPromptGuard(std::unique_ptr<TFormLogo>& splash);
    ~SplashPromptGuard() override;
    SplashPromptGuard(const SplashPromptGuard&) = delete;
    SplashPromptGuard& operator=(const SplashPromptGuard&) = delete;

    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons) override;
    std::optional<QString> input(const QString& caption, const QString& label, const QString& initial,
                                 const QFont* font = nullptr) override;
    std::optional<QString> password(const QString& caption, const QString& label) override;
    std::optional<QString> openFile(const QString& caption, const QString& folder, const QString& filter,
                                    QString* selectedFilter = nullptr, const QString& defaultSuffix = {}) override;
    std::optional<QString> saveFile(const QString& caption, const QString& proposed, const QString& filter,
                                    QString* selectedFilter = nullptr, const QString& defaultSuffix = {}) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& folder) override;

private:
    UserPrompt& beforeBox();

    std::unique_ptr<TFormLogo>& m_splash;
    UserPrompt* m_previous;
};
