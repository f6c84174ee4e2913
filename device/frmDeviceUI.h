#pragma once

#include "foundation/WidgetsFwd.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <optional>
#include <span>

#include <cstdint>

class QTimer;

class TFormDeviceUI;
class TFormDeviceLogic;
struct QMetaObject;

// The explorer tree a page's node stands in.
enum class ExplorerTree { Readings, Settings };

// The nodes a model lacks, removed by a part of their caption (children go with their node).
struct TreePruning {
    int model;
    std::initializer_list<const char*> readings;
    std::initializer_list<const char*> settings;
};

// The visible part of a device window: the explorer trees (Readings, Settings), the path line
// and one page at a time. Series frames fill the trees, map nodes to pages and show replies.
class TFormDeviceUI : public QWidget {
    Q_OBJECT

public:
    // Builds a frame of class T inside its owner (the device logic form). Construction is two
    // steps because the trees are filled by the series' BuildTrees, which a base constructor
    // cannot reach.
    // Series frames are made this way (the logic form's UIFrameClass is Create<TSeriesFrame>).
    template <class T>
    static TFormDeviceUI* Create(TFormDeviceLogic* owner)
    {
        T* frame = new T(owner);
        frame->FinishCreate();
        return frame;
    }

    explicit TFormDeviceUI(TFormDeviceLogic* owner);
    ~TFormDeviceUI() override;

    // Virtual operations, in the order of their slots.
    virtual void BuildTrees();
    virtual void SelectFirstPages();
    virtual QWidget* CreatePage(int pageIndex);
    virtual void PageCreated();
    virtual void UpdateCommState();
    virtual void ExceptionResponse(uint8_t functionCode, int exceptionCode);
    virtual void CoilsResponse(uint16_t startAddress, const QList<bool>& states);
    virtual void InputsResponse(uint16_t startAddress, const QList<bool>& states);
    virtual void RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values);
    virtual void WriteResponse(uint16_t startAddress, uint16_t registerCount);
    virtual void ModelToPage();
    virtual void PageToModel();
    // What fields of the model are read by changed (a block of the logic form's
    // FormatChangingBlocks came, or was refused as lacking): the settings page shown shows the
    // model again in the controls the user has not changed, keeping the user's entries.
    virtual void ShowSettingsPageAgain() {}
    virtual void SelectSettingsPath(const QString& path);
    // The label the settings page of a SettingsPath shows ("Settings > Power Meter > General"):
    // the name of a settings group's writes in Send All and "Import and Update".
    virtual QString SettingsPageLabel(const QString& path) const;
    // Asked before the user leaves the page shown by another tab or another Readings node; a
    // frame that returns false keeps the tab, the node and the page as they are.
    virtual bool PageControlIndexChanging();
    virtual bool TreeViewDataChanging(QTreeWidgetItem* node);
    // The series page a tree node opens; -1 for a node that opens none.
    virtual int PageOfNode(QTreeWidgetItem* node) const;
    // A settings refusal with the field it names by its key (" for M21_AO1OutputPoint1") named
    // by its caption, whichever page is shown: as the page shown calls it, else as the settings
    // page that shows it does. Those pages are made aside from the settings tree's nodes (never
    // shown, nothing read for them) and freed at once, so a field of a page not built yet is
    // named as well.
    QString NameRefusedField(const QString& message);

    // The connection polls; the connection is a network one.
    bool IsPolling() const;
    bool IsNetworkConnection() const;

    void ShowPage(int pageIndex);
    // A short line under the path telling that values of the page could not be read; an empty
    // text hides it, and showing another page clears it.
    void ShowReadFailure(const QString& text);
    void ShowPagePath(QTreeWidgetItem* node);
    void SelectFirstLeaf(QTreeWidget* tree, int level);
    static void DeleteTreeNodes(QTreeWidget* tree, const QString& text, bool exact);
    void SetExplorerBarVisible(bool visible);
    static QString NodePath(QTreeWidgetItem* node);
    static QTreeWidgetItem* FindNodeByPath(QTreeWidget* tree, const QString& path);

    // The page switch every series tree handler performs: show the page of the index, write the
    // node's path, then let the logic form queue the page's one-shot reads (not while a settings
    // path is being selected).
    void ShowNodePage(QTreeWidgetItem* node, int pageIndex);

    // The tab and the node the user is on. A frame built anew for the same window (the meter's
    // identity arrives after the user clicked a node) takes over the old frame's view, and a
    // node chosen before the first pages came stays chosen.
    struct View {
        int tab = 0;
        QString path;
    };
    View CurrentView() const;
    // Opens the view once the first pages are there; a path the frame lacks changes nothing.
    void RestoreView(const View& view);

    static constexpr int ExplorerWidth = 184;
    // The explorer's width: ExplorerWidth, or what its tab captions need when that is more.
    int ExplorerPaneWidth() const;

    // Components, in the order of the stored layout.
    QWidget* Panel1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QTabWidget* PageControlIndex = nullptr;
    QWidget* TabSheetDataView = nullptr;
    QWidget* TabSheetParaSet = nullptr;
    QTreeWidget* TreeViewData = nullptr;
    QTreeWidget* TreeViewSettings = nullptr;
    QWidget* Panel56 = nullptr;
    QLabel* LabelSheetPath = nullptr;
    QLabel* LabelReadFailure = nullptr;
    QTabWidget* PageControlData = nullptr;
    QWidget* PageHost = nullptr;
    QTimer* TimerOnShow = nullptr;

    // The page shown, owned by the frame.
    QPointer<QWidget> CurrentPage;
    // Series page index of CurrentPage; changes only when a page was created.
    int PageIndex = 0;
    // Set while SelectSettingsPath selects a node: the page is shown without queuing reads.
    bool SelectingSettingsPath = false;

public slots:
    void TimerOnShowTimer();
    void PageControlIndexChange();
    virtual void TreeViewDataChange(QTreeWidgetItem* node);
    virtual void TreeViewSettingsChange(QTreeWidgetItem* node);

protected:
    // Fills the trees and starts the first-show timer.
    void FinishCreate();

    // Finds or makes the node of each caption under the one before, from the top of the tree;
    // the last caption's node.
    static QTreeWidgetItem* AddTreePath(QTreeWidget* tree, const QStringList& captions);
    // Path steps of a series' page table, translated in the frame's context, a "*" mark dropped.
    static QString StepCaption(const QMetaObject& frame, const char* step);
    static QStringList StepCaptions(const QMetaObject& frame, std::initializer_list<const char*> steps);
    // The steps name the captions from the top down; a step ending in "*" also matches a caption
    // that begins with it.
    static bool PathMatches(const QMetaObject& frame, std::initializer_list<const char*> steps,
                            const QStringList& captions);
    // The captions of a node and its parents, from the top down.
    static QStringList NodeCaptions(QTreeWidgetItem* node);
    // Deletes the nodes the model lacks.
    void PruneTrees(std::span<const TreePruning> prunings, int model);
    // Deletes the settings node of every group of the logic form's settings groups that this model
    // and firmware lack, so that the pages offered are the groups Send All writes (run after
    // BuildTrees).
    void PruneSettingsGroups();
    // Shown after the reply handler has returned, so the query loop is never re-entered.
    void PostMessage(const QString& text, const QString& caption);
    // Tells the user that the page cannot be left while its data log is being read.
    void TellDataLogBeingRead();

    // The device logic form that owns the frame (none in tests that show a frame alone).
    TFormDeviceLogic* Logic;

private:
    void SetActiveTab(QWidget* sheet);
    void ApplyView(const View& view);

    // Programmatic tab changes (SelectSettingsPath) and the undoing of a refused change must not
    // re-select the tree's node.
    bool m_settingTab = false;
    bool m_undoingNode = false;
    int m_tabIndex = 0;
    std::optional<View> m_restoreView;
    // Set while SelectFirstPages shows the first pages, which a view taken over then replaces.
    bool m_firstPages = false;
};
