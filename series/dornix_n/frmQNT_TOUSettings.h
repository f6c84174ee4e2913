#pragma once

#include "series/dornix_n/DornixTNTOUAccess.h"
#include "series/dornix_n/frmQN_Page.h"
#include "series/tou/TOUEditors.h"

// The Dornix-TN's time-of-use settings page ("TOU"): the shared editor over the series' logic form.
class TFrameQNT_TOUSettings : public TOUEditorPage<TFrameQN_Page, TOUSettingsEditor, DornixTNTOUAccess> {
    Q_OBJECT
public:
    explicit TFrameQNT_TOUSettings(TFormDornixTN* owner);
};
