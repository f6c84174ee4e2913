/*
 * Turns each QLabel to plain text as its Polish event passes, which Qt sends before the label is
 * first shown.
 */
#include "app/PlainTextLabels.h"

#include <QEvent>
#include <QLabel>

PlainTextLabels::PlainTextLabels(QObject* parent) : QObject(parent) {}

bool PlainTextLabels::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish)
        if (auto* label = qobject_cast<QLabel*>(watched))
            label->setTextFormat(Qt::PlainText);
    return QObject::eventFilter(watched, event);
}
