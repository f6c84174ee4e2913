/*
 * Builds the settings page for the waveform capture triggers from a table: Rows describes each
 * control with its caption, setting name, choices and range text, and Controls turns the table
 * into widgets and later moves the values between them and the form's Settings. Both directions do
 * nothing while the page has no form. The update button passes the form's SendWaveformSettings to
 * the base page's WriteSettings.
 */
#include "series/dornix_vi/frmQMP_WaveSettings.h"

#include "series/dornix_vi/frmDornixVIForm.h"

#include <QByteArray>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

QList<ViSettingsRow> TFrameQMP_WaveSettings::Rows()
{
    // The inputs of the group-1 modules: six of ZRQ-IO11, four each of ZRQ-IO21 and ZRQ-IO31.
    static const QList<QByteArray> inputs = [] {
        // A name is the module number times ten plus the input, so 11 gives 111 to 116, 21 gives
        // 211 to 214 and 31 gives 311 to 314, fourteen in all.
        QList<QByteArray> names;
        for (const auto& [module, count] : {std::pair{11, 6}, std::pair{21, 4}, std::pair{31, 4}})
            for (int i = 1; i <= count; ++i)
                names << QByteArray::number(module * 10 + i);
        return names;
    }();
    // Static because the rows take constData(), a pointer into these arrays: it has to stay valid
    // after Rows has returned.
    static const QList<QByteArray> captions = [] {
        QList<QByteArray> list;
        for (const QByteArray& input : inputs)
            list << "DI " + input + ":";
        return list;
    }();
    QList<ViSettingsRow> rows;
    // Input 111 yields the control ComboDI111 bound to DI111Wave. The binding goes by combo index,
    // so the order of the four texts carries the meaning, with 0 for Disabled.
    for (int i = 0; i < inputs.size(); ++i)
        rows << ViSettingsRow{"DI Triggering Waveform Capture", captions[i].constData(),
                              QStringLiteral("ComboDI") + QLatin1String(inputs[i]), ViBind::ComboIndex,
                              QStringLiteral("DI") + QLatin1String(inputs[i]) + QStringLiteral("Wave"),
                              {"Disabled", "From OFF to ON", "From ON to OFF", "Any Change"}};
    rows << ViSettingsRow{"|GroupBoxRated", "Rated Voltage:", "EditRatedU", ViBind::Edit, "RatedUWave", {},
                          "Range: 50~400 or 50~690(3LL)", "V"}
         << ViSettingsRow{"|GroupBoxRated", "Rated Current:", "EditRatedI", ViBind::Edit, "RatedIWave", {}, "Range: 0.5~5", "A"}
         << ViSettingsRow{"Voltage Sag", "Triggering Waveform Capture", "CheckVSag", ViBind::Check, "VSagEnabled"}
         << ViSettingsRow{"Voltage Sag", "Level Threshold:", "EditSAGLevel", ViBind::Edit, "VSagLevel", {}, "Range: 20~100", "%"}
         << ViSettingsRow{"Voltage Sag", "Half-cycle Threshold:", "EditSAGHalfcycle", ViBind::Edit, "VSagHalfcycle", {},
                          "Range: 4~200", "Half-cycle"}
         << ViSettingsRow{"Voltage Swell", "Triggering Waveform Capture", "CheckVSwell", ViBind::Check, "VSwellEnabled"}
         << ViSettingsRow{"Voltage Swell", "Threshold:", "EditVSwell", ViBind::Edit, "VSwellValue", {}, "Range: 50~140", "%"}
         << ViSettingsRow{"|GroupBoxOverCurrent", "Over-Current Triggering Waveform Capture", "CheckOverCurrent",
                          ViBind::Check, "OverCurrentEnabled"}
         << ViSettingsRow{"|GroupBoxOverCurrent", "Threshold:", "EditOverCurrent", ViBind::Edit, "OverCurrentValue", {},
                          "Range: 50~150", "%"};
    return rows;
}

TFrameQMP_WaveSettings::TFrameQMP_WaveSettings(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    QWidget* panel = Controls.Build(this, Rows(), 2);
    panel->setObjectName(QStringLiteral("PanelWaveSettings"));
    Content->insertWidget(0, panel);
    auto* note = new QLabel(tr("Note: ") + QStringLiteral("\n\n") + tr("Voltage swells and voltage sags will trigger the event log."),
                            this);
    Content->insertWidget(1, note);
    ButtonUpdate = new QPushButton(tr("Update Device"), PanelButtom);
    ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    PanelButtom->layout()->addWidget(ButtonUpdate);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameQMP_WaveSettings::ButtonUpdateClick);
    // Comes last, since the values can be shown once Build has made the controls.
    UpdateFromModel();
}

void TFrameQMP_WaveSettings::UpdateFromModel()
{
    if (Form())
        Controls.Show(Form()->Settings);
}

void TFrameQMP_WaveSettings::StoreToModel()
{
    if (Form())
        Controls.Store(Form()->Settings);
}

void TFrameQMP_WaveSettings::ButtonUpdateClick() { WriteSettings(&TFormDornixVIForm::SendWaveformSettings); }
