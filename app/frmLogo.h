#pragma once

#include <QFrame>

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
