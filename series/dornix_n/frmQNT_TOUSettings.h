#pragma once

#include "series/dornix_n/DornixTNTOUAccess.h"
#include "series/dornix_n/frmQN_Page.h"
#include "series/tou/TOUEditors.h"

// The Dornix-TN's time-of-use settings page ("TOU"): the shared editor over the series' logic form.
class TFrameQNT_TOUSettings : public TFrameQN_Page {
    Q_OBJECT
public:
    explicit TFrameQNT_TOUSettings(TFormDornixTN* owner);
    void UpdateFromModel() override { Editor->UpdateFromModel(); }
    void StoreToModel() override { Editor->StoreToModel(); }

    TOUSettingsEditor* Editor = nullptr;

private:
    DornixTNTOUAccess m_access;
};
