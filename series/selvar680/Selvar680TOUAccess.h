#pragma once

#include "series/selvar680/Selvar680Format.h"
#include "series/selvar680/frmSelvar680Form.h"
#include "series/tou/TOUSettingsAccess.h"

#include <QHash>

// The time-of-use editors' view of a Selvar 680 logic form: the fields of its settings model
// under their device-settings file keys, its TOU writers and date routines.
class Selvar680TOUAccess : public TOUFormAccess<TFormSelvar680Form, Selvar680Format> {
public:
    explicit Selvar680TOUAccess(TFormSelvar680Form& form);

    // An unknown key is a programming fault: std::logic_error.
    QString Text(const QString& key) const override;
    void SetText(const QString& key, const QString& value) override;
    int Choice(const QString& key) const override;
    void SetChoice(const QString& key, int value) override;
    bool Flag(const QString& key) const override;
    void SetFlag(const QString& key, bool value) override;
    // The restore register alone, then the eight read-backs; the data is not used.
    QStringList TOURestoreRequests(const QString& parameterData) const override;

private:
    template <class T>
    static T* Slot(const QHash<QString, T*>& fields, const QString& key);

    QHash<QString, QString*> m_texts;
    QHash<QString, int*> m_choices;
    QHash<QString, bool*> m_flags;
};
