#pragma once

#include <QLatin1String>
#include <QList>
#include <QString>

// Whether pageClass is one of the class names of a reply route's page list.
inline bool ListsClass(const QList<const char*>& classes, const QString& pageClass)
{
    for (const char* c : classes)
        if (pageClass == QLatin1String(c))
            return true;
    return false;
}
