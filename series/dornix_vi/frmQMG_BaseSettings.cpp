#include "series/dornix_vi/frmQMG_BaseSettings.h"

#include "series/dornix_vi/frmDornixVIForm.h"

#include <QComboBox>
#include <QGroupBox>

namespace {

const QString kVoltageWiring = QStringLiteral("VoltageWiring");
const QString kCurrentWiring = QStringLiteral("CurrentWiring");

}  // namespace

TFrameQMG_BaseSettings::TFrameQMG_BaseSettings(TFormDornixVI* owner)
    : TFrameQM_BaseSettings(owner, Variant::QMG)
{
    // The base constructor showed the model before this class's wiring lists took over.
    UpdateFromModel();
    if (Form() && Form()->OldFirmwareLayout) {
        Control(QStringLiteral("RadioGroupParity1"))->setEnabled(false);
        Control(QStringLiteral("RadioGroupParity2"))->setEnabled(false);
    }
}

void TFrameQMG_BaseSettings::AfterUpdate()
{
    TFrameQM_BaseSettings::AfterUpdate();
    // The lists lack the meter's 1LN and 1CT: "3LN", "2LL", "3LL" and "3CT", "2CT".
    const int voltage = Form()->Settings.Choice(kVoltageWiring);
    Control<QComboBox>(QStringLiteral("ComboVWire"))->setCurrentIndex(voltage == 2 || voltage == 3 ? voltage - 1 : voltage);
    const int current = Form()->Settings.Choice(kCurrentWiring);
    Control<QComboBox>(QStringLiteral("ComboIWire"))->setCurrentIndex(current == 2 ? 1 : current);
}

void TFrameQMG_BaseSettings::AfterStore()
{
    TFrameQM_BaseSettings::AfterStore();
    const int voltage = Control<QComboBox>(QStringLiteral("ComboVWire"))->currentIndex();
    Form()->Settings.SetChoice(kVoltageWiring, voltage == 1 ? 2 : voltage == 2 ? 3 : 0);
    const int current = Control<QComboBox>(QStringLiteral("ComboIWire"))->currentIndex();
    Form()->Settings.SetChoice(kCurrentWiring, current == 1 ? 2 : 0);
}
