#pragma once

#include "foundation/DeviceTypes.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "logfiles/LogTypes.h"

#include <QList>

#include <span>

// What every series registers the same way: the factory builds the series' logic form with its
// frame class, and a window belongs to the series by its logic class. modelOffset is added to
// the model index the form receives (a series numbering its models from 1).
template <class TForm, class TFrame>
DeviceSeries FormDeviceSeries(int modelOffset = 0)
{
    DeviceSeries series;
    series.Base = TForm::SeriesBase;
    series.CreateDevice = [modelOffset](int modelIndex) -> TFormDeviceLogic* {
        auto* form = new TForm(nullptr, modelIndex + modelOffset, &TFormDeviceUI::Create<TFrame>);
        form->FormCreate();
        return form;
    };
    series.IsSeriesDevice = [](const TFormDeviceLogic* device) {
        return qobject_cast<const TForm*>(device) != nullptr;
    };
    return series;
}

// An operation on the series' own window: a window of another class is left alone.
template <class TForm, class Operation>
auto OnSeriesForm(Operation operation)
{
    return [operation](TFormDeviceLogic* device, const auto&... arguments) {
        if (auto* form = qobject_cast<TForm*>(device))
            operation(*form, arguments...);
    };
}

// The settings file's MonItems flags, in the series' order of items, set on the window's logging
// items (flags beyond the stored list are false); then follows whatever the series adds.
template <class TForm, class Then>
void SetMonItemsOrder(DeviceSeries& series, std::span<bool TLogItems::* const> items, Then then)
{
    series.LogItemCount = int(items.size());
    series.LogItemOrder = {items.begin(), items.end()};
    series.SetLogItems = OnSeriesForm<TForm>([items, then](TForm& form, const QList<bool>& flags) {
        for (int i = 0; i < int(items.size()); ++i)
            form.DeviceLogItems.*items[i] = flags.value(i, false);
        then(form);
    });
}

template <class TForm>
void SetMonItemsOrder(DeviceSeries& series, std::span<bool TLogItems::* const> items)
{
    SetMonItemsOrder<TForm>(series, items, [](TForm&) {});
}

// The MonItems text of a window ("1" or "0" per flag of its series' order, comma-separated);
// empty when the window's series keeps no order.
QString MonItemsText(const TFormDeviceLogic& device);

// A meter of another model of the window's series: the window becomes that type (its
// description too, while it was the type's name) and its UI frame is built anew, the user kept
// where they were; a window the window limit minimized gets its frame when it is used again. A
// model the table does not know leaves the window without a frame until it is used again. What
// the device factory does for the shell (ShellHooks::AdoptReportedModel).
void AdoptModelOfSeries(TFormDeviceLogic* device, int modelIndex);
