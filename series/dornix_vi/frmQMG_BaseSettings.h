#pragma once

#include "series/dornix_vi/frmQM_BaseSettings.h"

// Models 1-3 below firmware "3.01": the model-0 page with parities, without the energy type, and
// with its own lists of wirings.
class TFrameQMG_BaseSettings : public TFrameQM_BaseSettings {
    Q_OBJECT
public:
    explicit TFrameQMG_BaseSettings(TFormDornixVI* owner);
};
