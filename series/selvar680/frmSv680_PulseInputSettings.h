#pragma once

#include "series/selvar680/frmSv680_SettingsPage.h"

#include <QList>

#include <cstdint>

// "Pulse Input": the program's own names, categories, units and ratios of the eight inputs.
class TFrameSv680_PulseInputSettings : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_PulseInputSettings(TFormSelvar680* owner);
    void StoreToModel() override;
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    void LoadChoiceLists();
    void LockWhileLogging();
    void ButtonUpdateClick();
    void ButtonAdvancedClick();

private:
    // False, with the conversion error shown, at the first ratio that is no number.
    bool StoreNaming();
};
