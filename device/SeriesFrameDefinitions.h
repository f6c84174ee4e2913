/*
 * Joins a series frame to the page shown: replies and the settings model are handed to that page,
 * and the trees, captions and pages are made from Frame::Pages. Uses of the table sit behind `if
 * constexpr (Tabled)`, so a kit without a Frame argument still compiles and falls back to the base
 * class, null or an empty value. PageOfNode turns a tree node into a page index, and CreatePage
 * turns an index into a page by way of ClassRowOf. Both ways of leaving a page go through
 * LeavingAllowed, which asks DataLogReading.
 */
#pragma once

#include "device/SeriesFrame.h"
#include "device/DevicePage.h"
#include "device/KeptStates.h"
#include "device/TOUFaultText.h"
#include "device/frmDeviceLogic.h"

#include <QLabel>

// The overrides of TSeriesFrame; a series frame's unit includes this once, with its page base
// complete, and instantiates the kit there.

template <class PageBase, class Frame>
void TSeriesFrame<PageBase, Frame>::SelectFirstPages()
{
    // The pages shown queue their reads (ShowNodePage); a new frame is no new polling, and the
    // probe is owed from what the meter said, not from a frame.
    TFormDeviceUI::SelectFirstPages();
}

// The start address is not used: states are counted from the front of the reply, so a row with
// firstCoil 8 takes states[8] for its first label. The row is looked up when the lambda runs, not
// when the reply arrives.
template <class PageBase, class Frame>
void TSeriesFrame<PageBase, Frame>::CoilsResponse(uint16_t, const QList<bool>& states)
{
    // The page keeps them while it is out of view, as its register blocks.
    if (PageBase* page = Page())
        page->ReceiveStates(CoilStatesKey, states, [this, page](const QList<bool>& shown) {
            if (const StateLabelsRow* row = StateLabelsOfPage())
                ShowStateLabels(row->firstCoil, row->coils, shown, false);
            else
                page->ShowCoils(shown);
        });
}

template <class PageBase, class Frame>
void TSeriesFrame<PageBase, Frame>::InputsResponse(uint16_t, const QList<bool>& states)
{
    if (PageBase* page = Page())
        page->ReceiveStates(InputStatesKey, states, [this, page](const QList<bool>& shown) {
            // The last argument lets InputShowsState hold back single inputs; coils pass false and
            // are not filtered.
            if (const StateLabelsRow* row = StateLabelsOfPage())
                ShowStateLabels(row->firstInput, row->inputs, shown, true);
            else
                page->ShowInputs(shown);
        });
}

template <class PageBase, class Frame>
const StateLabelsRow* TSeriesFrame<PageBase, Frame>::StateLabelsOfPage() const
{
    // PageClass() is named only in this branch, so a page base used without a table need not have
    // it.
    if constexpr (Tabled) {
        if (const PageBase* page = Page())
            for (const StateLabelsRow& row : Frame::Pages.stateLabels)
                if (page->PageClass() == QLatin1String(row.pageClass))
                    return &row;
    }
    return nullptr;
}

template <class PageBase, class Frame>
void TSeriesFrame<PageBase, Frame>::ShowStateLabels(int first, const QStringList& labels, const QList<bool>& states,
                                                    bool inputs) const
{
    // Stops at the end of the labels or of the reply, whichever comes first: with first 8, four
    // labels and 10 states, labels 0 and 1 are written and the other two keep what they showed.
    for (int i = 0; i < labels.size() && first + i < states.size(); ++i)
        if (!inputs || InputShowsState(first + i))
            TDevicePage::ShowState(CurrentPage->findChild<QLabel*>(labels[i]), states[first + i]);
}

template <class PageBase, class Frame>
void TSeriesFrame<PageBase, Frame>::RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values)
{
    // Settled when the template is instantiated: a page base without ShowRegisters still compiles,
    // and register replies then do nothing here.
    if constexpr (requires(PageBase* page) { page->ShowRegisters(startAddress, values); })
        if (PageBase* page = Page())
            page->ShowRegisters(startAddress, values);
}

template <class PageBase, class Frame>
void TSeriesFrame<PageBase, Frame>::ReportTOUFault(uint16_t faultWord)
{
    // A null text means no fault, so nothing is posted. metaObject() is that of the actual frame
    // class, whose translation context is used.
    if (const char* fault = FirstTOUFaultText(faultWord))
        PostMessage(metaObject()->tr(fault, nullptr), QStringLiteral("Confirm"));
}

template <class PageBase, class Frame>
void TSeriesFrame<PageBase, Frame>::ModelToPage()
{
    TFormDeviceUI::ModelToPage();
    if (PageBase* page = SettingsPage())
        page->UpdateFromModel();
}

template <class PageBase, class Frame>
void TSeriesFrame<PageBase, Frame>::ShowSettingsPageAgain()
{
    // Unlike ModelToPage, this leaves the base class out and touches the page alone.
    if (PageBase* page = SettingsPage())
        page->ShowModelKeepingChanges();
}

template <class PageBase, class Frame>
void TSeriesFrame<PageBase, Frame>::PageToModel()
{
    TFormDeviceUI::PageToModel();
    if (PageBase* page = SettingsPage())
        page->StoreToModel();
}

template <class PageBase, class Frame>
bool TSeriesFrame<PageBase, Frame>::PageControlIndexChanging()
{
    return LeavingAllowed();
}

template <class PageBase, class Frame>
bool TSeriesFrame<PageBase, Frame>::TreeViewDataChanging(QTreeWidgetItem*)
{
    return LeavingAllowed();
}

template <class PageBase, class Frame>
bool TSeriesFrame<PageBase, Frame>::DataLogReading() const
{
    if constexpr (Tabled) {
        // PageIs is false when no page is shown, so CurrentPage can be used below without a check.
        // A page lacking the button counts as not reading.
        if (Frame::Pages.dataLogClass && PageIs(Frame::Pages.dataLogClass))
            if (const QWidget* stop = CurrentPage->findChild<QWidget*>(QStringLiteral("ButtonStopReading")))
                return stop->isEnabled();
    }
    return false;
}

template <class PageBase, class Frame>
PageBase* TSeriesFrame<PageBase, Frame>::SettingsPage() const
{
    PageBase* page = Page();
    if constexpr (Tabled) {
        // Null here makes ModelToPage, PageToModel and ShowSettingsPageAgain skip a page that is
        // not listed.
        if (page && !Frame::Pages.settingsClasses.empty() && !SettingsPageClasses().contains(page->PageClass()))
            return nullptr;
    }
    return page;
}

template <class PageBase, class Frame>
void TSeriesFrame<PageBase, Frame>::BuildTrees()
{
    if constexpr (Tabled)
        AddPageNodes(Frame::Pages.nodes);
}

template <class PageBase, class Frame>
int TSeriesFrame<PageBase, Frame>::PageOfNode(QTreeWidgetItem* node) const
{
    if constexpr (Tabled)
        return PageOfPath(Frame::Pages.nodes, node);
    return TFormDeviceUI::PageOfNode(node);
}

template <class PageBase, class Frame>
auto TSeriesFrame<PageBase, Frame>::ClassRowOf(int pageIndex) const -> const PageClassRow*
{
    if constexpr (Tabled) {
        // Valid only because Frame derives from this very instantiation; the row conditions can
        // then ask the full series frame.
        const auto& frame = static_cast<const Frame&>(*this);
        // Row order decides: a row without a condition matches at once, so conditional rows of the
        // same index must stand before it. With rows (3, when A) and (3, none), page 3 takes the
        // first while A holds and the second otherwise.
        for (const PageClassRow& row : Frame::Pages.classes)
            if (row.index == pageIndex && (!row.when || row.when(frame)))
                return &row;
    }
    return nullptr;
}

template <class PageBase, class Frame>
QWidget* TSeriesFrame<PageBase, Frame>::CreatePage(int pageIndex)
{
    if constexpr (Tabled) {
        const PageClassRow* row = ClassRowOf(pageIndex);
        // An index with no matching row gives null, not the base's page.
        return row ? row->make(static_cast<Frame*>(this)) : nullptr;
    }
    return TFormDeviceUI::CreatePage(pageIndex);
}

template <class PageBase, class Frame>
QString TSeriesFrame<PageBase, Frame>::PageClassOf(int pageIndex) const
{
    if constexpr (Tabled) {
        if (const PageClassRow* row = ClassRowOf(pageIndex))
            return QString::fromLatin1(row->name);
    }
    return {};
}

template <class PageBase, class Frame>
QString TSeriesFrame<PageBase, Frame>::PageCaption(int pageIndex)
{
    if constexpr (Tabled) {
        // The last step of the path is the node's own caption, so a path in the table must have at
        // least one step.
        if (const SeriesPageNode* row = RowOfPage(Frame::Pages.nodes, pageIndex))
            return StepCaption(Frame::staticMetaObject, *(row->path.end() - 1));
    }
    return {};
}

template <class PageBase, class Frame>
QStringList TSeriesFrame<PageBase, Frame>::PageClasses()
{
    // One entry per row: a class listed for several indexes appears as often, and an unnamed one
    // adds an empty string.
    QStringList classes;
    if constexpr (Tabled)
        for (const PageClassRow& row : Frame::Pages.classes)
            classes << QString::fromLatin1(row.name);
    return classes;
}

template <class PageBase, class Frame>
QStringList TSeriesFrame<PageBase, Frame>::SettingsPageClasses()
{
    QStringList classes;
    if constexpr (Tabled)
        for (const char* pageClass : Frame::Pages.settingsClasses)
            classes << QString::fromLatin1(pageClass);
    return classes;
}

template <class PageBase, class Frame>
bool TSeriesFrame<PageBase, Frame>::LeavingAllowed()
{
    // Each refusal also tells the user, so call this only for a real attempt to leave;
    // DataLogReading is the silent query.
    if (!DataLogReading())
        return true;
    TellDataLogBeingRead();
    return false;
}
