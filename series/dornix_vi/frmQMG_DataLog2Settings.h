/*
 * Declares the shared settings page as used for log 2.
 */
#pragma once

#include "series/dornix_vi/frmQMG_DataLog1Settings.h"

class TFrameQMG_DataLog2Settings : public ViDataLogSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQMG_DataLog2Settings(TFormDornixVI* owner);
};
