#include "foundation/ModalBoxes.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace {

int depth = 0;
QList<QPointer<QObject>> retired;
bool flushQueued = false;

void Flush()
{
    flushQueued = false;
    // A box opened again before this ran: wait until that one has closed as well.
    if (depth > 0 || retired.isEmpty())
        return;
    const QList<QPointer<QObject>> objects = std::exchange(retired, {});
    for (const QPointer<QObject>& object : objects)
        delete object.data();
}

void QueueFlush()
{
    if (flushQueued || retired.isEmpty() || !QCoreApplication::instance())
        return;
    flushQueued = true;
    // Queued, so that it runs after the handler that opened the box has returned.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &Flush, Qt::QueuedConnection);
}

} // namespace

namespace ModalBoxes {

bool Open() { return depth > 0; }

Scope::Scope() { ++depth; }

Scope::~Scope()
{
    if (--depth == 0)
        QueueFlush();
}

void DeleteWhenClosed(QObject* object)
{
    if (!object)
        return;
    if (depth == 0) {
        delete object;
        return;
    }
    retired.append(object);
}

} // namespace ModalBoxes
