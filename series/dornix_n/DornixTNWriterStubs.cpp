#include "series/dornix_n/frmDornixTNForm.h"

// The settings groups, their blocks and the device-settings file live in their own units once
// they exist. Until then the writers queue nothing, their blocks are only shown, and the file
// operations do only what the base does. Whoever builds a group deletes its lines here.

void TFormDornixTNForm::SendGeneralSettings() {}
void TFormDornixTNForm::SendGeneralSettingsShort() {}
void TFormDornixTNForm::SendIOSettings() {}
void TFormDornixTNForm::SendNetModuleSettings() {}
void TFormDornixTNForm::SendNetModule2Settings() {}
void TFormDornixTNForm::SendTOUSettings() {}
void TFormDornixTNForm::SendTOUHolidaySettings() {}
uint16_t TFormDornixTNForm::IPTextHighWord(const QString&) { return 0; }
uint16_t TFormDornixTNForm::IPTextLowWord(const QString&) { return 0; }

bool TFormDornixTNForm::ImportSettings(const QString& fileName) { return TFormDeviceLogic::ImportSettings(fileName); }
void TFormDornixTNForm::ExportSettings(const QString& fileName, bool takeVisiblePage)
{
    TFormDeviceLogic::ExportSettings(fileName, takeVisiblePage);
}

QList<DornixTNBlock> DornixTNSettingsBlocks() { return {}; }
QList<DornixTNBlock> DornixTNTOUBlocks() { return {}; }
