/*
 * Fits the shared general settings page to the meter at hand. The constructor settles once what
 * depends on firmware, model and frequency option; AfterUpdate redoes what can change with the
 * model's values, namely the address range hint and the CT2 field.
 */
#include "series/dornix_vi/frmQMB_BaseSettings.h"

#include "series/dornix_vi/frmDornixVIForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TFrameQMB_BaseSettings::TFrameQMB_BaseSettings(TFormDornixVI* owner)
    : ViGeneralSettingsPage(owner, Variant::QMB)
{
    for (const char* name : {"ComboProtocol1", "ComboProtocol2"})
        connect(Control<QComboBox>(QLatin1String(name)), &QComboBox::currentIndexChanged, this,
                &TFrameQMB_BaseSettings::ComboProtocol1Change);
    // The items stand for the meter's wiring codes. From "5.01" the meter has no 3LL wiring:
    // "1LL" moves up to the fourth place and still stands for code 4.
    auto* wiring = Control<QComboBox>(QStringLiteral("ComboVWire"));
    // The codes go on while all five items are there. Set after the removal, the same list would
    // give "1LL" the code 3 instead of 4.
    SetListCodes(wiring, {0, 1, 2, 3, 4});
    if (FirmwareFrom("5.01") && wiring->count() == 5)
        wiring->removeItem(3);
    UpdateFromModel();
    ShowPasswordControls();
    Control(QStringLiteral("CheckClockandTOU"))->setVisible(ModelIndex() == 2);
    if (Form() && Form()->Meter.FrequencyOption == 2)
        Control(QStringLiteral("RadioGroupEnergyMeasureMode"))->setEnabled(false);
    Controls.Group(QStringLiteral("GroupBoxDemandAlgorithmic"))->setVisible(FirmwareFrom("3.60"));
    Controls.Group(QStringLiteral("GroupBoxLoadPercentage"))->setVisible(FirmwareFrom("3.67"));
}

void TFrameQMB_BaseSettings::ComboProtocol1Change()
{
    // Only channel 1's list is read, so a change in the second list just sets the same state
    // again.
    const bool dnp3 = Control<QComboBox>(QStringLiteral("ComboProtocol1"))->currentIndex() == 1;
    Control(QStringLiteral("UpDown2"))->setEnabled(!dnp3);
    Control(QStringLiteral("EditDevAddr"))->setToolTip(dnp3 ? tr("Range: 0~65534") : tr("Range: 1~247"));
}

void TFrameQMB_BaseSettings::AfterUpdate()
{
    // Called directly because currentIndexChanged stays silent when an update leaves the index as
    // it was.
    ComboProtocol1Change();
    // Current inputs of 100 or 333 mV are fixed at their rating; 200 mA inputs take a CT2.
    const int code = Form()->Meter.CurrentInputCode;
    const bool millivolts = code == 100 || code == 333;
    auto* ct2 = Control<QLineEdit>(QStringLiteral("EditCT2"));
    if (auto* unit = findChild<QLabel*>(QStringLiteral("LabelCT2Unit")))
        unit->setText(millivolts ? QStringLiteral("mV") : code == 200 ? QStringLiteral("mA") : QStringLiteral("A"));
    // Both states are set on each update, so a field locked for code 333 opens again if the code
    // becomes 200.
    ct2->setReadOnly(millivolts);
    if (millivolts)
        PaintButtonFaceColor(ct2);
    else
        PaintWindowColor(ct2);
    ct2->setToolTip(millivolts || code == 200 ? tr("Equivalent to 1 A") : tr("Range: 1 or 5"));
}
