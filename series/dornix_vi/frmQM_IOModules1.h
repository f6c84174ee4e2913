#pragma once

#include "series/dornix_vi/DornixVIIOModulesPage.h"

// The live state of the I/O modules of group 1 (ZRQ-IO11, ZRQ-IO21, ZRQ-IO31).
class TFrameQM_IOModules1 : public TFrameQM_IOModulesPage {
    Q_OBJECT
public:
    explicit TFrameQM_IOModules1(TFormDornixVI* owner);
};
