#pragma once

#include "device/SeriesFrame.h"
#include "device/frmDeviceLogic.h"

// The overrides of TSeriesFrame; a series frame's unit includes this once, with its page base
// complete, and instantiates the kit there.

template <class PageBase>
void TSeriesFrame<PageBase>::SelectFirstPages()
{
    TFormDeviceUI::SelectFirstPages();
    if (IsPolling())
        Logic->PollingStarted();
}

template <class PageBase>
void TSeriesFrame<PageBase>::CoilsResponse(uint16_t, const QList<bool>& states)
{
    if constexpr (requires(PageBase* page) { page->ShowCoils(states); })
        if (PageBase* page = Page())
            page->ShowCoils(states);
}

template <class PageBase>
void TSeriesFrame<PageBase>::InputsResponse(uint16_t, const QList<bool>& states)
{
    if constexpr (requires(PageBase* page) { page->ShowInputs(states); })
        if (PageBase* page = Page())
            page->ShowInputs(states);
}

template <class PageBase>
void TSeriesFrame<PageBase>::RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values)
{
    if constexpr (requires(PageBase* page) { page->ShowRegisters(startAddress, values); })
        if (PageBase* page = Page())
            page->ShowRegisters(startAddress, values);
}

template <class PageBase>
void TSeriesFrame<PageBase>::ModelToPage()
{
    TFormDeviceUI::ModelToPage();
    if (PageBase* page = SettingsPage())
        page->UpdateFromModel();
}

template <class PageBase>
void TSeriesFrame<PageBase>::PageToModel()
{
    TFormDeviceUI::PageToModel();
    if (PageBase* page = SettingsPage())
        page->StoreToModel();
}

template <class PageBase>
bool TSeriesFrame<PageBase>::PageControlIndexChanging()
{
    return LeavingAllowed();
}

template <class PageBase>
bool TSeriesFrame<PageBase>::TreeViewDataChanging(QTreeWidgetItem*)
{
    return LeavingAllowed();
}

template <class PageBase>
PageBase* TSeriesFrame<PageBase>::SettingsPage() const
{
    return Page();
}

template <class PageBase>
bool TSeriesFrame<PageBase>::LeavingAllowed()
{
    if (!DataLogReading())
        return true;
    TellDataLogBeingRead();
    return false;
}
