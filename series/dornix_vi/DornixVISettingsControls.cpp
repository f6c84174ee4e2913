/*
 * Ties the shared settings-control templates to DornixVISettings by passing its member functions
 * as template arguments, Choice for showing and SetChoice for storing, both for whole tables of
 * rows and for single controls.
 */
#include "series/dornix_vi/DornixVISettingsControls.h"

#include "series/dornix_vi/DornixVISettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

void ViSettingsControls::Show(const DornixVISettings& settings) const
{
    ShowRows<&DornixVISettings::Choice>(settings);
}

void ViSettingsControls::Store(DornixVISettings& settings) const
{
    StoreRows<&DornixVISettings::SetChoice>(settings);
}

void ShowField(QWidget* control, ViBind bind, const QString& key, const DornixVISettings& settings)
{
    ShowKeyedField<&DornixVISettings::Choice>(control, bind, key, settings);
}

// Give the same bind and key as to ShowField for this control; with another key the value would be
// stored in a different field.
void StoreField(const QWidget* control, ViBind bind, const QString& key, DornixVISettings& settings)
{
    StoreKeyedField<&DornixVISettings::SetChoice>(control, bind, key, settings);
}

