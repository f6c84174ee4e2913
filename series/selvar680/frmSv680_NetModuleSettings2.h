#pragma once

#include "series/selvar680/frmSv680_SettingsPage.h"

// "Net Module 2": the module's description, language, password and mails.
class TFrameSv680_NetModuleSettings2 : public TFrameSv680_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameSv680_NetModuleSettings2(TFormSelvar680* owner);
    void ButtonUpdateClick();
};
