#pragma once

#include "series/selvar680/Selvar680Format.h"
#include "series/selvar680/frmSelvar680Form.h"
#include "series/tou/TOUSettingsAccess.h"

#include <QHash>

// The time-of-use editors' view of a Selvar 680 logic form: the fields of its settings model
// under their device-settings file keys (an unknown key is a programming fault:
// std::logic_error), its TOU writers and date routines. Restore to Defaults writes the restore
// register alone, then the eight read-backs; the parameter data is not used.
class Selvar680TOUAccess : public TOUKeyedFormAccess<TFormSelvar680Form, Selvar680Format> {
public:
    explicit Selvar680TOUAccess(TFormSelvar680Form& form);

private:
    template <class T>
    static T* Slot(const QHash<QString, T*>& fields, const QString& key);

    QHash<QString, QString*> m_texts;
    QHash<QString, int*> m_choices;
    QHash<QString, bool*> m_flags;
};
