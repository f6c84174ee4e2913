#pragma once

#include "series/dornix_vi/DornixVIIOModulesPage.h"

// The live state of the I/O modules of group 2 (ZRQ-IO12, ZRQ-IO22, ZRQ-IO32).
class TFrameQM_IOModules2 : public TFrameQM_IOModulesPage {
    Q_OBJECT
public:
    explicit TFrameQM_IOModules2(TFormDornixVI* owner);
};
