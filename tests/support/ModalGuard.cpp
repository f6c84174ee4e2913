#include "tests/support/ModalGuard.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

ModalGuard::ModalGuard(std::chrono::milliseconds limit, std::chrono::milliseconds tick)
    : m_limit(limit)
{
    m_tick.setInterval(tick);
    connect(&m_tick, &QTimer::timeout, this, &ModalGuard::Look);
    m_tick.start();
}

void ModalGuard::Look()
{
    // Only a modal window with an event loop of its own waits for a click; one a test merely
    // shows is driven by the test.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || QThread::currentThread()->loopLevel() == 0) {
        m_seen = nullptr;
        return;
    }
    if (modal != m_seen) {
        m_seen = modal;
        m_since.start();
        return;
    }
    if (m_since.elapsed() < m_limit.count())
        return;
    ADD_FAILURE() << "a modal window waited for a click for " << m_since.elapsed() << " ms and was closed: "
                  << modal->metaObject()->className() << " '" << modal->windowTitle().toStdString() << "'";
    m_seen = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}
