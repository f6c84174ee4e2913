#pragma once

#include "series/dornix_vi/DornixVITOUAccess.h"
#include "series/dornix_vi/frmQM_Page.h"
#include "series/tou/TOUEditors.h"

// The Dornix VIT's time-of-use settings page ("TOU"): the shared editor over the series' logic
// form.
class TFrameQMT_TOUSettings : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQMT_TOUSettings(TFormDornixVI* owner);
    void UpdateFromModel() override { Editor->UpdateFromModel(); }
    void StoreToModel() override { Editor->StoreToModel(); }

    TOUSettingsEditor* Editor = nullptr;

private:
    DornixVITOUAccess m_access;
};
