#pragma once

#include "series/dornix_vi/DornixVITOUAccess.h"
#include "series/dornix_vi/frmQM_Page.h"
#include "series/tou/TOUEditors.h"

// The Dornix VIT's time-of-use settings page ("TOU"): the shared editor over the series' logic
// form.
class TFrameQMT_TOUSettings : public TOUEditorPage<TFrameQM_Page, TOUSettingsEditor, DornixVITOUAccess> {
    Q_OBJECT
public:
    explicit TFrameQMT_TOUSettings(TFormDornixVI* owner);
};
