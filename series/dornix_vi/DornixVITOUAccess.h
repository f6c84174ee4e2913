#pragma once

#include "series/tou/TOUSettingsAccess.h"

class TFormDornixVIForm;

// The time-of-use editors' view of a Dornix VI logic form: its settings model by key, the TOU
// fault text and the ten-year button state, its TOU writers and date routines.
class DornixVITOUAccess : public TOUDeviceAccess {
public:
    explicit DornixVITOUAccess(TFormDornixVIForm& form);

    QString Text(const QString& key) const override;
    void SetText(const QString& key, const QString& value) override;
    int Choice(const QString& key) const override;
    void SetChoice(const QString& key, int value) override;
    bool Flag(const QString& key) const override;
    void SetFlag(const QString& key, bool value) override;
    bool FirmwareFrom(const char* version) const override;
    void SendTOUSettings() override;
    void SendTOUHolidaySettings() override;
    // "01,10,78,00,00,0E,1C" + data, then the parameter block, DST, seasons, the 14 schedules,
    // both holiday blocks and, from firmware "3.50", the alternative weekends.
    QStringList TOURestoreRequests(const QString& parameterData) const override;
    QString NormalizeDateTimeText(const QString& text) const override;
    QDate ParseUSDate(const QString& text) const override;
    QString FormatUSDate(const QDate& date) const override;

private:
    TFormDornixVIForm& m_form;
};
