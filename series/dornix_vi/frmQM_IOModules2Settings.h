/*
 * Declares only a constructor; everything else comes from ViIOModuleSettingsPage, included above.
 */
#pragma once

#include "series/dornix_vi/frmQM_IOModules1Settings.h"

// Group 2: ZRQ-IO12, ZRQ-IO22, ZRQ-IO32.
class TFrameQM_IOModules2Settings : public ViIOModuleSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQM_IOModules2Settings(TFormDornixVI* owner);
};
