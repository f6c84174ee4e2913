#include "comm/PollClock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class QtPollTimer final : public PollTimer {
public:
    QtPollTimer(std::function<void()> onTimeout, bool singleShot)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(singleShot);
        QObject::connect(&m_timer, &QTimer::timeout, [f = std::move(onTimeout)] { f(); });
    }
    void start(int ms) override { m_timer.start(std::max(ms, 0)); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }
    bool isSingleShot() const override { return m_timer.isSingleShot(); }

private:
    QTimer m_timer;
};

class SystemClock final : public PollClock {
public:
    SystemClock() { m_elapsed.start(); }
    std::unique_ptr<PollTimer> createTimer(std::function<void()> onTimeout, bool singleShot) override
    {
        return std::make_unique<QtPollTimer>(std::move(onTimeout), singleShot);
    }
    qint64 elapsedMs() const override { return m_elapsed.elapsed(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

PollClock& PollClock::system()
{
    static SystemClock clock;
    return clock;
}
