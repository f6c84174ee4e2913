#pragma once

#include "series/tou/TOUSettingsAccess.h"

#include <QHash>

class TFormSelvar680Form;

// The time-of-use editors' view of a Selvar 680 logic form: the fields of its settings model
// under their device-settings file keys, its TOU writers and date routines.
class Selvar680TOUAccess : public TOUDeviceAccess {
public:
    explicit Selvar680TOUAccess(TFormSelvar680Form& form);

    // An unknown key is a programming fault: std::logic_error.
    QString Text(const QString& key) const override;
    void SetText(const QString& key, const QString& value) override;
    int Choice(const QString& key) const override;
    void SetChoice(const QString& key, int value) override;
    bool Flag(const QString& key) const override;
    void SetFlag(const QString& key, bool value) override;
    bool FirmwareFrom(const char* version) const override;
    void SendTOUSettings() override;
    void SendTOUHolidaySettings() override;
    // The restore register alone, then the eight read-backs; the data is not used.
    QStringList TOURestoreRequests(const QString& parameterData) const override;
    QString NormalizeDateTimeText(const QString& text) const override;
    QDate ParseUSDate(const QString& text) const override;
    QString FormatUSDate(const QDate& date) const override;

private:
    template <class T>
    static T* Slot(const QHash<QString, T*>& fields, const QString& key);

    TFormSelvar680Form& m_form;
    QHash<QString, QString*> m_texts;
    QHash<QString, int*> m_choices;
    QHash<QString, bool*> m_flags;
};
