#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <stdexcept>
#include <string>
#include <utility>

// A settings model whose fields are addressed by their key in the device-settings file: one
// value per row of the series' field table, each read and written through the accessor of the
// row's kind. The series class derives from it and gives (static, may be private with this base
// as friend):
//   const QList<FieldT>& Fields();                 the table; FieldT has `key` and `kind`
//   QVariant DefaultValue(const FieldT&);          a field's value at creation
//   const char* KindName(decltype(FieldT::kind));  "text", "flag", ... for the fault message
//   const char* ModelName();                       "Dornix VI settings", for the fault message
// An unknown key, or a key used through the accessor of another kind, is a programming fault
// and throws std::logic_error.
template <class Derived, class FieldT>
class KeyedSettings {
public:
    using FieldKind = decltype(FieldT::kind);

    static bool HasField(const QString& key) { return KeyIndex().contains(key); }
    // Throws std::logic_error for an unknown key.
    static const FieldT& Field(const QString& key) { return Derived::Fields()[IndexOf(key)]; }

    bool operator==(const KeyedSettings&) const = default;

    // Every field's value, by its position in Fields().
    const QList<QVariant>& Values() const { return m_values; }

protected:
    KeyedSettings()
    {
        const QList<FieldT>& fields = Derived::Fields();
        m_values.reserve(fields.size());
        for (const FieldT& field : fields)
            m_values.append(Derived::DefaultValue(field));
    }

    const QVariant& slot(const QString& key, FieldKind kind) const
    {
        const qsizetype i = IndexOf(key);
        const FieldKind held = Derived::Fields()[i].kind;
        if (held != kind)
            throw std::logic_error(std::string(Derived::ModelName()) + ": '" + key.toStdString() + "' is a "
                                   + Derived::KindName(held) + " field, used as " + Derived::KindName(kind));
        return m_values[i];
    }

    QVariant& slot(const QString& key, FieldKind kind)
    {
        // The checks are the const overload's; the write goes through the non-const list, which
        // detaches a copy of the model from the one it was copied from.
        const qsizetype i = &std::as_const(*this).slot(key, kind) - std::as_const(m_values).constData();
        return m_values[i];
    }

private:
    static const QHash<QString, qsizetype>& KeyIndex()
    {
        static const QHash<QString, qsizetype> index = [] {
            QHash<QString, qsizetype> result;
            const QList<FieldT>& fields = Derived::Fields();
            for (qsizetype i = 0; i < fields.size(); ++i)
                result.insert(fields[i].key, i);
            return result;
        }();
        return index;
    }

    static qsizetype IndexOf(const QString& key)
    {
        const auto it = KeyIndex().constFind(key);
        if (it == KeyIndex().constEnd())
            throw std::logic_error(std::string(Derived::ModelName()) + ": no field '" + key.toStdString() + "'");
        return *it;
    }

    QList<QVariant> m_values; // by the field's position in Fields()
};
