#pragma once

#include "device/frmDeviceUI.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <type_traits>

// One node of a series' explorer trees and the page it opens: `path` names the captions from the
// top of the tree down (untranslated; a step ending in "*" also matches a caption that begins
// with it).
struct SeriesPageNode {
    int index;
    ExplorerTree tree;
    std::initializer_list<const char*> path;
};

// One class of a page index: the first row of the index whose condition holds (none: always)
// names the page's class and makes it. A series that does not name its page classes leaves
// `name` empty.
template <class Frame, class PageBase>
struct SeriesPageClass {
    int index;
    const char* name;
    bool (*when)(const Frame&);
    PageBase* (*make)(Frame*);
};

// The labels of a page class that the frame writes the coil and input states of a reply into:
// state firstCoil + i goes to coils[i], state firstInput + i to inputs[i].
struct StateLabelsRow {
    const char* pageClass;
    int firstCoil;
    QStringList coils;
    int firstInput;
    QStringList inputs;
};

// A series' page table: the tree nodes in tree order, the page classes, the classes of the
// pages whose controls hold settings (none listed: every page), the state labels of the pages
// whose states the frame shows (none listed: the page shown shows them itself), and the class of
// the page that reads the on-board data logs (none: no such page).
template <class Frame, class PageBase>
struct SeriesPageTable {
    std::span<const SeriesPageNode> nodes;
    std::span<const SeriesPageClass<Frame, PageBase>> classes;
    std::span<const char* const> settingsClasses;
    std::span<const StateLabelsRow> stateLabels = {};
    const char* dataLogClass = nullptr;
};

// The writing controls of a page class and the series' rule by which they follow the polling
// state.
template <class Rule>
struct CommStateRow {
    const char* pageClass;
    Rule rule;
    QStringList controls;
};

// Control names made of every stem with every suffix, stem by stem ("LabelEp" x {"_imp", "_exp"}).
inline QStringList Suffixed(const QStringList& stems, const QStringList& suffixes)
{
    QStringList names;
    for (const QString& stem : stems)
        for (const QString& suffix : suffixes)
            names << stem + suffix;
    return names;
}

// What the series' UI frames do alike, on the page base class of the series (PageBase): the page
// shown, the explorer trees made from the series' page table and a node's page found in it, the
// page made by its class row, the meter identified again when a frame is made while polling, the
// replies and the settings model handed to the page shown where its page base takes them, and
// the page kept while a data log is being read. A series frame (Frame) declares its table as
// `static const PageTable Pages;` and overrides what it does otherwise; a frame of no Frame
// argument keeps its own table and makes its pages itself.
//
// The overrides are defined in device/SeriesFrameDefinitions.h, which a series frame's unit
// includes to instantiate the kit for its page base (template class TSeriesFrame<...>;).
//
// The range helpers below take any rows with `index` (the page), `tree` (ExplorerTree) and `path`.
template <class PageBase, class Frame = void>
class TSeriesFrame : public TFormDeviceUI {
public:
    using TFormDeviceUI::TFormDeviceUI;
    using PageTable = SeriesPageTable<Frame, PageBase>;
    using PageClassRow = SeriesPageClass<Frame, PageBase>;

    // The maker of a page class row.
    template <class Page>
    static PageBase* Make(Frame* frame)
    {
        return new Page(frame);
    }

    // The page shown as a series page (none for no page).
    PageBase* Page() const { return qobject_cast<PageBase*>(CurrentPage.data()); }
    // The page shown when it is page pageIndex and of class P (none otherwise).
    template <class P>
    P* ShownPage(int pageIndex) const
    {
        return PageIndex == pageIndex ? qobject_cast<P*>(CurrentPage.data()) : nullptr;
    }
    // The page shown is of exactly this class (page bases that name their class).
    template <class P = PageBase>
    bool PageIs(const char* pageClass) const
    {
        const P* page = Page();
        return page && page->PageClass() == QLatin1String(pageClass);
    }

    // Every new frame identifies the meter again.
    void SelectFirstPages() override;
    // The replies go to the page shown where its page base shows them; coil and input states to
    // the page's row of state labels where the table lists its class.
    void CoilsResponse(uint16_t startAddress, const QList<bool>& states) override;
    void InputsResponse(uint16_t startAddress, const QList<bool>& states) override;
    void RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values) override;
    void ModelToPage() override;
    void PageToModel() override;
    void ShowSettingsPageAgain() override;
    // False (after telling the user) while a data log is being read on the page shown.
    bool PageControlIndexChanging() override;
    bool TreeViewDataChanging(QTreeWidgetItem* node) override;

    // A data log is being read on the page shown: the page must not be left. The table's data-log
    // page reads while its Stop button is enabled.
    virtual bool DataLogReading() const;
    // An input of a state-labels row shows its state (one that counts keeps its count).
    virtual bool InputShowsState(int /*input*/) const { return true; }

    // The first fault a time-of-use fault word reports, told after the reply being handled;
    // nothing for a word that reports none.
    void ReportTOUFault(uint16_t faultWord);

    // From the series' page table: the nodes of both trees, a node's page, the page made for an
    // index as the device is now.
    void BuildTrees() override;
    int PageOfNode(QTreeWidgetItem* node) const override;
    QWidget* CreatePage(int pageIndex) override;
    // The class the page of an index is made of as the device is now (empty outside the table).
    QString PageClassOf(int pageIndex) const;
    // The caption of a page index's node (its first node; empty outside the table).
    static QString PageCaption(int pageIndex);
    // Every class of the table, and those of the settings pages (ModelToPage, PageToModel).
    static QStringList PageClasses();
    static QStringList SettingsPageClasses();

protected:
    // The page shown when its controls hold settings: one of the table's settings classes, or
    // any series page where the table lists none.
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

    // A control of the page shown by object name takes a state; nothing without such a control.
    void SetEnabled(const QString& name, bool enabled) const
    {
        if (QWidget* control = CurrentPage ? CurrentPage->findChild<QWidget*>(name) : nullptr)
            control->setEnabled(enabled);
    }
    void SetVisible(const QString& name, bool visible) const
    {
        if (QWidget* control = CurrentPage ? CurrentPage->findChild<QWidget*>(name) : nullptr)
            control->setVisible(visible);
    }

    // Over the network the password is changed only through its dialog: the button shows and
    // the password entry with its label hides; on a serial link the other way round.
    void ShowPasswordEntry(bool network, const QString& passwordLabel) const
    {
        SetVisible(QStringLiteral("ButtonChangePassword"), network);
        SetVisible(passwordLabel, !network);
        SetVisible(QStringLiteral("EditPassword"), !network);
    }

    // The controls the rows name for the class of the page shown take the state the series'
    // rule gives (enabled(rule)); a rule that gives none leaves them as they are.
    template <class Rule, class Enabled>
    void EnableRowControls(const QList<CommStateRow<Rule>>& rows, const QString& pageClass, Enabled enabled) const
    {
        for (const CommStateRow<Rule>& row : rows) {
            if (pageClass != QLatin1String(row.pageClass))
                continue;
            if (const std::optional<bool> state = enabled(row.rule))
                for (const QString& name : row.controls)
                    SetEnabled(name, *state);
        }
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
    // The frame names its page table.
    static constexpr bool Tabled = !std::is_void_v<Frame>;

    const PageClassRow* ClassRowOf(int pageIndex) const;
    const StateLabelsRow* StateLabelsOfPage() const;
    // States first.. into the labels, as far as the reply carries them.
    void ShowStateLabels(int first, const QStringList& labels, const QList<bool>& states, bool inputs) const;
    bool LeavingAllowed();
};
