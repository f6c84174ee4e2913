#include "series/dornix_vi/frmQMG_BaseSettings.h"

#include "series/dornix_vi/frmDornixVIForm.h"

#include <QComboBox>
#include <QGroupBox>

TFrameQMG_BaseSettings::TFrameQMG_BaseSettings(TFormDornixVI* owner)
    : TFrameQM_BaseSettings(owner, Variant::QMG)
{
    // The lists lack the meter's 1LN and 1CT: their items stand for the meter's wiring codes.
    SetListCodes(Control<QComboBox>(QStringLiteral("ComboVWire")), {0, 2, 3});
    SetListCodes(Control<QComboBox>(QStringLiteral("ComboIWire")), {0, 2});
    // The base constructor showed the model before the lists had their codes.
    UpdateFromModel();
    if (Form() && Form()->OldFirmwareLayout) {
        Control(QStringLiteral("RadioGroupParity1"))->setEnabled(false);
        Control(QStringLiteral("RadioGroupParity2"))->setEnabled(false);
    }
}
