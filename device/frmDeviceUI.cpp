#include "device/frmDeviceUI.h"

#include "device/frmDeviceLogic.h"

TFormDeviceUI::TFormDeviceUI(TFormDeviceLogic* owner)
    : QWidget(owner), Logic(owner)
{
}

TFormDeviceUI::~TFormDeviceUI() = default;
