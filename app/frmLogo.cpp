/*
 * Draws the start-up splash, keeps it up for a given time, and removes it as soon as the program
 * has to ask or report something. TFormLogo paints itself and waits in a local event loop.
 * SplashPromptGuard stands in for the installed prompt: each of its calls goes through beforeBox,
 * which destroys the splash and passes the request on to the prompt that was in force before.
 */
#include "app/frmLogo.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

TFormLogo::TFormLogo(QWidget* parent)
    : QFrame(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormLogo"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setFixedSize(PictureWidth, PictureHeight);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    // Without a primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormLogo::showFor(int milliseconds)
{
    show();
    raise();
    // Paints now; an ordinary update would wait for the event loop to run.
    repaint();
    QEventLoop wait;
    // A coarse timer (Qt's choice from two seconds on) may end the wait up to 5 % early or late.
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &wait, &QEventLoop::quit);
    // Only the wait is timed: closing or hiding the window does not shorten it.
    wait.exec();
}

void TFormLogo::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inner = contentsRect();
    QLinearGradient shade(inner.topLeft(), inner.bottomLeft());
    shade.setColorAt(0.0, QColor(18, 40, 72));
    shade.setColorAt(1.0, Qt::black);
    // The shading stops 40 pixels above the bottom, leaving the black background for the text
    // line. Inside the one-pixel frame the height is 301, so 261 are shaded. The title is centred
    // in the upper 241, slightly above the middle of the picture.
    painter.fillRect(inner.adjusted(0, 0, 0, -40), shade);

    QFont title = font();
    title.setPointSize(36);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(230, 236, 245));
    painter.drawText(inner.adjusted(0, 0, 0, -60), Qt::AlignCenter, QStringLiteral("Norvexa"));

    QFont line = font();
    line.setPointSize(9);
    painter.setFont(line);
    painter.setPen(Qt::white);
    painter.drawText(inner.adjusted(12, 0, -12, -12), Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("Power and energy meter configuration and data logging"));
}

// The prompt in force is read before this one is installed; the other way round the guard would
// forward to itself without end. The splash pointer is held by reference, so the caller's variable
// must outlive the guard.
SplashPromptGuard::SplashPromptGuard(std::unique_ptr<TFormLogo>& splash) : m_splash(splash), m_previous(&InstalledPrompt())
{
    SetPrompt(this);
}

SplashPromptGuard::~SplashPromptGuard()
{
    // Puts back the prompt found at construction, so nested replacements must end in reverse
    // order.
    SetPrompt(m_previous);
}

UserPrompt& SplashPromptGuard::beforeBox()
{
    // Empties the caller's pointer as well. For later boxes it is already empty and the reset does
    // nothing.
    m_splash.reset();
    return *m_previous;
}

UserPrompt::Answer SplashPromptGuard::message(const QString& caption, const QString& text, Icon icon, Buttons buttons)
{
    return beforeBox().message(caption, text, icon, buttons);
}

std::optional<QString> SplashPromptGuard::input(const QString& caption, const QString& label, const QString& initial,
                                                const QFont* font)
{
    return beforeBox().input(caption, label, initial, font);
}

std::optional<QString> SplashPromptGuard::password(const QString& caption, const QString& label)
{
    return beforeBox().password(caption, label);
}

std::optional<QString> SplashPromptGuard::openFile(const QString& caption, const QString& folder,
                                                   const QString& filter, QString* selectedFilter,
                                                   const QString& defaultSuffix)
{
    return beforeBox().openFile(caption, folder, filter, selectedFilter, defaultSuffix);
}

std::optional<QString> SplashPromptGuard::saveFile(const QString& caption, const QString& proposed,
                                                   const QString& filter, QString* selectedFilter,
                                                   const QString& defaultSuffix)
{
    return beforeBox().saveFile(caption, proposed, filter, selectedFilter, defaultSuffix);
}

std::optional<QString> SplashPromptGuard::chooseFolder(const QString& caption, const QString& folder)
{
    return beforeBox().chooseFolder(caption, folder);
}
