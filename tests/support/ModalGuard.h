#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QWidget;

// A test never waits on a modal window for a click: one that is still the active modal window
// of a running event loop after the limit fails the test that opened it (naming its class and
// title) and is closed, so the run goes on instead of hanging until the test's timeout. Tests
// whose dialogs run on their own for a while (the connection test) stay well inside the limit.
class ModalGuard : public QObject {
public:
    explicit ModalGuard(std::chrono::milliseconds limit, std::chrono::milliseconds tick = std::chrono::seconds(1));

private:
    void Look();

    std::chrono::milliseconds m_limit;
    QTimer m_tick;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
};
