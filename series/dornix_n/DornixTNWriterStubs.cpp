#include "series/dornix_n/frmDornixTNForm.h"

// The settings groups, their blocks and the device-settings file live in their own units once
// they exist. Until then the writers queue nothing, their blocks are only shown, and the file
// operations do only what the base does. Whoever builds a group deletes its lines here.

void TFormDornixTNForm::SendGeneralSettings() {}
void TFormDornixTNForm::SendGeneralSettingsShort() {}
void TFormDornixTNForm::SendIOSettings() {}
void TFormDornixTNForm::SendNetModuleSettings() {}
void TFormDornixTNForm::SendNetModule2Settings() {}
uint16_t TFormDornixTNForm::IPTextHighWord(const QString&) { return 0; }
uint16_t TFormDornixTNForm::IPTextLowWord(const QString&) { return 0; }

QList<DornixTNBlock> DornixTNSettingsBlocks() { return {}; }
