#pragma once

#include "series/tou/TOUSettingsAccess.h"

class TFormDornixTNForm;

// The time-of-use editors' view of a Dornix-N logic form: its settings model by key (the
// ten-year button state is its "HoliSetMakeEnabled"), its TOU writers in the register map of
// its firmware, and its date routines.
class DornixTNTOUAccess : public TOUDeviceAccess {
public:
    explicit DornixTNTOUAccess(TFormDornixTNForm& form);

    QString Text(const QString& key) const override;
    void SetText(const QString& key, const QString& value) override;
    int Choice(const QString& key) const override;
    void SetChoice(const QString& key, int value) override;
    bool Flag(const QString& key) const override;
    void SetFlag(const QString& key, bool value) override;
    bool FirmwareFrom(const char* version) const override;
    void SendTOUSettings() override;
    void SendTOUHolidaySettings() override;
    // The parameter block's write, then the reads of the schedule blocks but daylight saving.
    QStringList TOURestoreRequests(const QString& parameterData) const override;
    QString NormalizeDateTimeText(const QString& text) const override;
    QDate ParseUSDate(const QString& text) const override;
    QString FormatUSDate(const QDate& date) const override;

private:
    TFormDornixTNForm& m_form;
};
