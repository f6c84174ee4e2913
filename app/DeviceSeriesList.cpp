#include "app/DeviceTypes.h"
#include "series/dornix/frmDornixForm.h"

// Every meter series built into the program registers its rows of the device-type table here.
// A series not listed stays "not available".
void RegisterBuiltInSeries()
{
    RegisterDeviceSeries(DornixDeviceSeries());
}
