#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/DornixVISettingsControls.h"
#include "series/dornix_vi/frmQM_Page.h"

// The waveform capture triggers of a Dornix VIP: the digital inputs, voltage sag and swell and
// over-current, with the rated values they are measured against.
class TFrameQMP_WaveSettings : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQMP_WaveSettings(TFormDornixVI* owner);

    static QList<ViSettingsRow> Rows();

    void UpdateFromModel() override;
    void StoreToModel() override;
    void ButtonUpdateClick();

    ViSettingsControls Controls;
    QPushButton* ButtonUpdate;
};
