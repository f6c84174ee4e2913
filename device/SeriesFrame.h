#pragma once

#include "device/frmDeviceUI.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <cstdint>
#include <iterator>

// What the series' UI frames do alike, on the page base class of the series (PageBase): the page
// shown, the explorer trees made from the series' page table and a node's page found in it, the
// meter identified again when a frame is made while polling, the replies and the settings model
// handed to the page shown where its page base takes them, and the page kept while a data log
// is being read. A series frame passes its table and overrides what it does otherwise.
//
// The overrides are defined in device/SeriesFrameDefinitions.h, which a series frame's unit
// includes to instantiate the kit for its page base (template class TSeriesFrame<...>;).
//
// A page table is a range of rows with `index` (the page), `tree` (ExplorerTree) and `path` (the
// captions from the top of the tree down, untranslated; a step ending in "*" also matches a
// caption that begins with it).
template <class PageBase>
class TSeriesFrame : public TFormDeviceUI {
public:
    using TFormDeviceUI::TFormDeviceUI;

    // The page shown as a series page (none for no page).
    PageBase* Page() const { return qobject_cast<PageBase*>(CurrentPage.data()); }
    // The page shown is of exactly this class (page bases that name their class).
    template <class P = PageBase>
    bool PageIs(const char* pageClass) const
    {
        const P* page = Page();
        return page && page->PageClass() == QLatin1String(pageClass);
    }

    // Every new frame identifies the meter again.
    void SelectFirstPages() override;
    // The replies go to the page shown where its page base shows them.
    void CoilsResponse(uint16_t startAddress, const QList<bool>& states) override;
    void InputsResponse(uint16_t startAddress, const QList<bool>& states) override;
    void RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values) override;
    void ModelToPage() override;
    void PageToModel() override;
    // False (after telling the user) while a data log is being read on the page shown.
    bool PageControlIndexChanging() override;
    bool TreeViewDataChanging(QTreeWidgetItem* node) override;

    // A data log is being read on the page shown: the page must not be left.
    virtual bool DataLogReading() const { return false; }

protected:
    // The page shown when its controls hold settings (every series page unless the series says).
    virtual PageBase* SettingsPage() const;

    // The nodes of a page table, in table order.
    template <class Rows>
    void AddPageNodes(const Rows& rows)
    {
        for (const auto& row : rows)
            AddTreePath(row.tree == ExplorerTree::Readings ? TreeViewData : TreeViewSettings,
                        StepCaptions(*metaObject(), row.path));
    }

    // The page of a node whose tree and path a row names; -1 for a heading or a node of no page.
    template <class Rows>
    int PageOfPath(const Rows& rows, QTreeWidgetItem* node) const
    {
        if (!node)
            return -1;
        const ExplorerTree tree = node->treeWidget() == TreeViewSettings ? ExplorerTree::Settings : ExplorerTree::Readings;
        const QStringList captions = NodeCaptions(node);
        for (const auto& row : rows)
            if (row.tree == tree && PathMatches(*metaObject(), row.path, captions))
                return row.index;
        return -1;
    }

    // The row of a page, none outside the table.
    template <class Rows>
    static auto RowOfPage(const Rows& rows, int pageIndex) -> decltype(&*std::begin(rows))
    {
        for (const auto& row : rows)
            if (row.index == pageIndex)
                return &row;
        return nullptr;
    }

private:
    bool LeavingAllowed();
};
