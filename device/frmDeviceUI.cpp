#include "device/frmDeviceUI.h"

#include "app/ModalBoxes.h"
#include "app/UserPrompt.h"
#include "app/frmPModbus.h"
#include "device/ColumnWidths.h"
#include "device/PageTextSize.h"
#include "device/frmDeviceLogic.h"

#include <QFrame>
#include <QHeaderView>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMetaObject>
#include <QPalette>
#include <QPixmap>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QTreeWidget* MakeExplorerTree(QWidget* sheet)
{
    auto* tree = new QTreeWidget(sheet);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setIndentation(19);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Node captions are never cut short: a caption wider than the explorer scrolls it.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree);
    return tree;
}

// Widths given as numbers were chosen for other fonts: where the texts need more, they get it.
// A limit below what a widget's contents need is raised (children first, as their limits bound
// their parents' needs), and a caption or a laid-out panel of fixed width in a layout takes the
// width its contents need.
void FitWidthsToTexts(QWidget* widget)
{
    for (QObject* child : widget->children())
        if (child->isWidgetType())
            FitWidthsToTexts(static_cast<QWidget*>(child));
    const int needed = widget->minimumSizeHint().width();
    if (needed <= 0)
        return;
    auto* label = qobject_cast<QLabel*>(widget);
    const bool fixed = widget->minimumWidth() == widget->maximumWidth();
    if (fixed) {
        const bool laidOut = widget->parentWidget() && widget->parentWidget()->layout()
                             && widget->parentWidget()->layout()->indexOf(widget) >= 0;
        const bool caption = label && !label->wordWrap() && label->pixmap().isNull();
        if ((caption || widget->layout()) && laidOut && widget->maximumWidth() < needed)
            widget->setFixedWidth(needed);
    } else if (widget->maximumWidth() < needed) {
        widget->setMaximumWidth(needed);
    }
}

} // namespace

TFormDeviceUI::TFormDeviceUI(TFormDeviceLogic* owner)
    : QWidget(owner) // the owner is the parent: the frame fills the device window
    , Logic(owner)
{
    resize(756, 425);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel1 = new QFrame(this);
    panel1->setFrameShape(QFrame::Box);
    Panel1 = panel1;
    outer->addWidget(Panel1);

    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, Panel1);
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(true);
    panelLayout->addWidget(Splitter1);

    PageControlIndex = new QTabWidget(Splitter1);
    TabSheetDataView = new QWidget;
    TabSheetParaSet = new QWidget;
    PageControlIndex->addTab(TabSheetDataView, tr("Readings"));
    PageControlIndex->addTab(TabSheetParaSet, tr("Settings"));
    // Both tab captions whole at any font: the explorer is never narrower than its tabs.
    PageControlIndex->setUsesScrollButtons(false);
    PageControlIndex->setElideMode(Qt::ElideNone);
    TreeViewData = MakeExplorerTree(TabSheetDataView);
    TreeViewSettings = MakeExplorerTree(TabSheetParaSet);

    Panel56 = new QWidget(Splitter1);
    auto* rightLayout = new QVBoxLayout(Panel56);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    LabelSheetPath = new QLabel(Panel56);
    LabelSheetPath->setFixedHeight(17);
    LabelSheetPath->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    rightLayout->addWidget(LabelSheetPath);
    LabelReadFailure = new QLabel(Panel56);
    LabelReadFailure->setObjectName(QStringLiteral("LabelReadFailure"));
    LabelReadFailure->setWordWrap(true);
    QPalette failurePalette = LabelReadFailure->palette();
    failurePalette.setColor(QPalette::WindowText, Qt::red);
    LabelReadFailure->setPalette(failurePalette);
    LabelReadFailure->hide();
    rightLayout->addWidget(LabelReadFailure);
    PageControlData = new QTabWidget(Panel56);
    PageControlData->setMinimumSize(50, 50);
    PageControlData->tabBar()->hide();
    // A page keeps the size its layout needs; a smaller window scrolls it.
    auto* pageScroll = new QScrollArea;
    pageScroll->setObjectName(QStringLiteral("PageScroll"));
    pageScroll->setFrameShape(QFrame::NoFrame);
    pageScroll->setWidgetResizable(true);
    PageHost = new QWidget;
    auto* hostLayout = new QVBoxLayout(PageHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    pageScroll->setWidget(PageHost);
    PageControlData->addTab(pageScroll, QString());
    rightLayout->addWidget(PageControlData, 1);

    Splitter1->addWidget(PageControlIndex);
    Splitter1->addWidget(Panel56);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({ExplorerPaneWidth(), width() - ExplorerPaneWidth()});

    TimerOnShow = new QTimer(this);
    TimerOnShow->setInterval(100);
    TimerOnShow->setSingleShot(false);
    connect(TimerOnShow, &QTimer::timeout, this, &TFormDeviceUI::TimerOnShowTimer);

    connect(PageControlIndex, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_settingTab) {
            m_tabIndex = index;
            return;
        }
        if (index != m_tabIndex && !PageControlIndexChanging()) {
            SetActiveTab(PageControlIndex->widget(m_tabIndex));
            return;
        }
        m_tabIndex = index;
        PageControlIndexChange();
    });
    connect(TreeViewData, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node, QTreeWidgetItem* previous) {
                if (m_undoingNode)
                    return;
                if (node != previous && !TreeViewDataChanging(node)) {
                    m_undoingNode = true;
                    TreeViewData->setCurrentItem(previous);
                    m_undoingNode = false;
                    return;
                }
                TreeViewDataChange(node);
            });
    connect(TreeViewSettings, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { TreeViewSettingsChange(node); });

    CurrentPage = nullptr;
    PageIndex = 0;
}

TFormDeviceUI::~TFormDeviceUI()
{
    // The trees' change signals must not reach a half-destroyed series frame.
    TreeViewData->blockSignals(true);
    TreeViewSettings->blockSignals(true);
    PageControlIndex->blockSignals(true);
    delete CurrentPage.data();
}

void TFormDeviceUI::FinishCreate()
{
    BuildTrees();
    TimerOnShow->start();
}

void TFormDeviceUI::BuildTrees() {}

void TFormDeviceUI::SelectFirstPages()
{
    SelectFirstLeaf(TreeViewSettings, -1);
    SelectFirstLeaf(TreeViewData, -1);
}

QWidget* TFormDeviceUI::CreatePage(int) { return nullptr; }

void TFormDeviceUI::PageCreated() { UpdateCommState(); }

void TFormDeviceUI::UpdateCommState() {}

void TFormDeviceUI::ExceptionResponse(uint8_t, int) {}

void TFormDeviceUI::CoilsResponse(uint16_t, const QList<bool>&) {}

void TFormDeviceUI::InputsResponse(uint16_t, const QList<bool>&) {}

void TFormDeviceUI::RegistersResponse(uint16_t, const QList<uint16_t>&) {}

void TFormDeviceUI::WriteResponse(uint16_t, uint16_t) {}

void TFormDeviceUI::ModelToPage() { PageControlIndex->setFocus(); }

void TFormDeviceUI::PageToModel() { PageControlIndex->setFocus(); }

bool TFormDeviceUI::PageControlIndexChanging() { return true; }

bool TFormDeviceUI::TreeViewDataChanging(QTreeWidgetItem*) { return true; }

void TFormDeviceUI::SelectSettingsPath(const QString& path)
{
    QTreeWidgetItem* node = FindNodeByPath(TreeViewSettings, path);
    if (!node)
        return;
    SelectingSettingsPath = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{SelectingSettingsPath};
    SetActiveTab(TabSheetParaSet);
    TreeViewSettings->setCurrentItem(node);
}

void TFormDeviceUI::SetActiveTab(QWidget* sheet)
{
    m_settingTab = true;
    PageControlIndex->setCurrentWidget(sheet);
    m_settingTab = false;
}

void TFormDeviceUI::ShowReadFailure(const QString& text)
{
    LabelReadFailure->setText(text);
    LabelReadFailure->setVisible(!text.isEmpty());
}

void TFormDeviceUI::ShowPage(int pageIndex)
{
    ShowReadFailure(QString());
    if (QWidget* old = CurrentPage.data()) {
        // A handler of the old page may be waiting for its box to close: the page leaves the
        // view now and is freed once that handler has returned.
        CurrentPage = nullptr;
        old->hide();
        PageHost->layout()->removeWidget(old);
        ModalBoxes::DeleteWhenClosed(old);
    }
    QWidget* page = CreatePage(pageIndex);
    CurrentPage = page;
    if (!page)
        return;
    PageIndex = pageIndex;
    page->setParent(PageHost);
    PageHost->layout()->addWidget(page);
    ApplyTextSize(page);
    page->ensurePolished();
    FitWidthsToTexts(page);
    for (QTreeView* list : page->findChildren<QTreeView*>())
        WidenColumnsToTexts(list);
    page->show();
    PageCreated();
}

void TFormDeviceUI::ShowPagePath(QTreeWidgetItem* node)
{
    if (!node)
        return;
    QString tab = QStringLiteral("??");
    if (node->treeWidget() == TreeViewData)
        tab = PageControlIndex->tabText(0);
    else if (node->treeWidget() == TreeViewSettings)
        tab = PageControlIndex->tabText(1);
    LabelSheetPath->setText(tab + QStringLiteral(" > ") + NodePath(node));
}

void TFormDeviceUI::SelectFirstLeaf(QTreeWidget* tree, int level)
{
    QTreeWidgetItem* node = tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr;
    auto levelOf = [](QTreeWidgetItem* n) {
        int l = 0;
        for (QTreeWidgetItem* p = n->parent(); p; p = p->parent())
            ++l;
        return l;
    };
    while (node && levelOf(node) != level && node->childCount() > 0)
        node = node->child(0);
    tree->setCurrentItem(node);
}

void TFormDeviceUI::DeleteTreeNodes(QTreeWidget* tree, const QString& text, bool exact)
{
    for (;;) {
        QTreeWidgetItem* found = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QString caption = (*it)->text(0);
            if (exact ? caption == text : caption.contains(text)) {
                found = *it;
                break;
            }
        }
        if (!found)
            return;
        delete found;
    }
}

bool TFormDeviceUI::IsPolling() const { return Logic && Logic->Connection && Logic->Connection->IsPolling(); }

bool TFormDeviceUI::IsNetworkConnection() const { return Logic && Logic->Connection && Logic->Connection->IsNetwork; }

QTreeWidgetItem* TFormDeviceUI::AddTreePath(QTreeWidget* tree, const QStringList& captions)
{
    QTreeWidgetItem* parent = nullptr;
    for (const QString& caption : captions) {
        QTreeWidgetItem* found = nullptr;
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
            if (item->text(0) == caption)
                found = item;
        }
        if (!found)
            found = parent ? new QTreeWidgetItem(parent, {caption}) : new QTreeWidgetItem(tree, {caption});
        parent = found;
    }
    return parent;
}

QString TFormDeviceUI::StepCaption(const QMetaObject& frame, const char* step)
{
    QByteArray text(step);
    if (text.endsWith('*'))
        text.chop(1);
    return frame.tr(text.constData(), nullptr);
}

QStringList TFormDeviceUI::StepCaptions(const QMetaObject& frame, std::initializer_list<const char*> steps)
{
    QStringList captions;
    for (const char* step : steps)
        captions << StepCaption(frame, step);
    return captions;
}

bool TFormDeviceUI::PathMatches(const QMetaObject& frame, std::initializer_list<const char*> steps,
                                const QStringList& captions)
{
    if (qsizetype(steps.size()) != captions.size())
        return false;
    int i = 0;
    for (const char* step : steps) {
        const QString text = StepCaption(frame, step);
        const QString& caption = captions[i++];
        if (QByteArray(step).endsWith('*') ? !caption.startsWith(text) : caption != text)
            return false;
    }
    return true;
}

QStringList TFormDeviceUI::NodeCaptions(QTreeWidgetItem* node)
{
    QStringList captions;
    for (QTreeWidgetItem* n = node; n; n = n->parent())
        captions.prepend(n->text(0));
    return captions;
}

void TFormDeviceUI::PruneTrees(std::span<const TreePruning> prunings, int model)
{
    for (const TreePruning& pruning : prunings) {
        if (pruning.model != model)
            continue;
        for (const char* text : pruning.readings)
            DeleteTreeNodes(TreeViewData, metaObject()->tr(text, nullptr), false);
        for (const char* text : pruning.settings)
            DeleteTreeNodes(TreeViewSettings, metaObject()->tr(text, nullptr), false);
    }
}

void TFormDeviceUI::PostMessage(const QString& text, const QString& caption)
{
    QMetaObject::invokeMethod(
        this, [text, caption] { Prompt().message(caption, text, UserPrompt::Icon::None, UserPrompt::Buttons::Ok); },
        Qt::QueuedConnection);
}

void TFormDeviceUI::TellDataLogBeingRead()
{
    Prompt().info(metaObject()->tr("The data log is being read. Please stop reading first if you want to go to other page!",
                                   nullptr));
}

void TFormDeviceUI::SetExplorerBarVisible(bool visible)
{
    const int total = Splitter1->width();
    const int left = visible ? ExplorerPaneWidth() : 0;
    PageControlIndex->setVisible(visible);
    Splitter1->setSizes({left, std::max(total - left, 0)});
}

int TFormDeviceUI::ExplorerPaneWidth() const
{
    return std::max(ExplorerWidth, PageControlIndex->minimumSizeHint().width());
}

QString TFormDeviceUI::NodePath(QTreeWidgetItem* node)
{
    if (!node)
        return {};
    QString path = node->text(0);
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        path = p->text(0) + QStringLiteral(" > ") + path;
    return path;
}

QTreeWidgetItem* TFormDeviceUI::FindNodeByPath(QTreeWidget* tree, const QString& path)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (NodePath(*it) == path)
            return *it;
    }
    return nullptr;
}

void TFormDeviceUI::TimerOnShowTimer()
{
    TimerOnShow->stop();
    int treeWidth = 0;
    for (QTreeWidget* tree : {TreeViewSettings, TreeViewData}) {
        tree->expandAll();
        if (tree->topLevelItemCount() > 0)
            tree->scrollToItem(tree->topLevelItem(0));
        const int captions = static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(0);
        treeWidth = std::max(treeWidth, captions + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width());
    }
    // The explorer takes the width its captions need, up to a third of the frame.
    const QList<int> sizes = Splitter1->sizes();
    if (PageControlIndex->isVisible() && sizes.size() == 2 && sizes[0] > 0 && sizes[0] < treeWidth) {
        const int left = std::min(treeWidth, std::max(sizes[0], Splitter1->width() / 3));
        Splitter1->setSizes({left, std::max(sizes[0] + sizes[1] - left, 0)});
    }
    // The first pages never replace a settings node the user already chose, nor the view taken over.
    const View chosen = m_restoreView.value_or(PageControlIndex->currentIndex() == 1 ? CurrentView() : View{});
    m_restoreView.reset();
    SelectFirstPages();
    ApplyView(chosen);
}

TFormDeviceUI::View TFormDeviceUI::CurrentView() const
{
    const int tab = PageControlIndex->currentIndex();
    const QTreeWidget* tree = tab == 1 ? TreeViewSettings : TreeViewData;
    return {tab, NodePath(tree->currentItem())};
}

void TFormDeviceUI::RestoreView(const View& view)
{
    if (TimerOnShow->isActive())
        m_restoreView = view;
    else
        ApplyView(view);
}

void TFormDeviceUI::ApplyView(const View& view)
{
    QTreeWidget* tree = view.tab == 1 ? TreeViewSettings : TreeViewData;
    QTreeWidgetItem* node = view.path.isEmpty() ? nullptr : FindNodeByPath(tree, view.path);
    if (!node)
        return;
    SetActiveTab(view.tab == 1 ? TabSheetParaSet : TabSheetDataView);
    // Cleared first, so that the node's page is made even when the node is current already.
    tree->setCurrentItem(nullptr);
    tree->setCurrentItem(node);
}

void TFormDeviceUI::PageControlIndexChange()
{
    QTreeWidget* tree = nullptr;
    switch (PageControlIndex->currentIndex()) {
    case 0:
        tree = TreeViewData;
        break;
    case 1:
        tree = TreeViewSettings;
        break;
    default:
        return;
    }
    QTreeWidgetItem* node = tree->currentItem();
    // Clearing and setting the selection fires the tree's change again: the page is made anew.
    tree->setCurrentItem(nullptr);
    if (node)
        tree->setCurrentItem(node);
    else
        SelectFirstLeaf(tree, -1);
}

int TFormDeviceUI::PageOfNode(QTreeWidgetItem*) const { return -1; }

void TFormDeviceUI::TreeViewDataChange(QTreeWidgetItem* node)
{
    const int index = PageOfNode(node);
    if (index >= 0)
        ShowNodePage(node, index);
}

void TFormDeviceUI::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    const int index = PageOfNode(node);
    if (index >= 0)
        ShowNodePage(node, index);
}

void TFormDeviceUI::ShowNodePage(QTreeWidgetItem* node, int pageIndex)
{
    ShowPage(pageIndex);
    ShowPagePath(node);
    if (node && node->treeWidget() == TreeViewSettings && SelectingSettingsPath)
        return;
    if (Logic)
        Logic->PageActivated();
}
