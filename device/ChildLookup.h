#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

// A page's controls by object name, each name searched in the widget tree once. Replies arrive
// several times a second and show dozens of values each: a tree walk per value would cost in
// proportion to the page's size. A control deleted since it was found is searched again.
class ChildLookup {
public:
    explicit ChildLookup(const QObject* root = nullptr) : m_root(root) {}

    // Forget what was found (the page changed).
    void reset(const QObject* root)
    {
        m_root = root;
        m_found.clear();
    }
    const QObject* root() const { return m_root; }

    template <typename T>
    T* find(const QString& name)
    {
        if (!m_root)
            return nullptr;
        if (const auto it = m_found.constFind(name); it != m_found.cend() && *it) {
            if (T* found = qobject_cast<T*>(it->data()))
                return found;
        }
        T* found = m_root->findChild<T*>(name);
        if (found)
            m_found.insert(name, found);
        return found;
    }

private:
    const QObject* m_root;
    QHash<QString, QPointer<QObject>> m_found;
};
