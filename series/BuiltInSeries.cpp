/*
 * Puts six meter series into the device-type registry with one RegisterDeviceSeries call apiece; a
 * further series needs its form header included here and its own call in RegisterBuiltInSeries.
 */
#include "series/BuiltInSeries.h"

#include "foundation/DeviceTypes.h"
#include "series/dornix/frmDornixForm.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/dornix_z/frmDornixZForm.h"
#include "series/falko350/frmFalko350Form.h"
#include "series/selvar680/frmSelvar680Form.h"

void RegisterBuiltInSeries()
{
    RegisterDeviceSeries(DornixDeviceSeries());
    RegisterDeviceSeries(DornixTNDeviceSeries());
    RegisterDeviceSeries(DornixVIDeviceSeries());
    RegisterDeviceSeries(DornixZDeviceSeries());
    RegisterDeviceSeries(Falko350DeviceSeries());
    RegisterDeviceSeries(Selvar680DeviceSeries());
}
