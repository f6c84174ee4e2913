#include "device/frmDeviceUI.h"

#include "foundation/ModalBoxes.h"
#include "foundation/UserPrompt.h"
#include "device/ColumnWidths.h"
#include "device/DevicePage.h"
#include "device/FrameRenewal.h"
#include "device/PageColumn.h"
#include "device/PageTextSize.h"
#include "device/SettingsControlTable.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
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
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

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

void FitWidthToContents(QWidget* widget);

// A choice's items can change after the page was built (a value none of them names shows as an
// item of its own): the choice widens to its new widest text, and the boxes holding it follow.
void FitChoiceToNewItems(QComboBox* combo)
{
    const int whole = combo->sizeHint().width() + 2;
    if (combo->minimumWidth() >= whole)
        return;
    if (combo->maximumWidth() < whole)
        combo->setMaximumWidth(whole);
    combo->setMinimumWidth(whole);
    for (QWidget* box = combo->parentWidget(); box && !box->isWindow(); box = box->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(box->parentWidget()))
            break;  // a scrolling view: its content grows, the view scrolls
        FitWidthToContents(box);
    }
}

// Keeps a choice as wide as its widest text as items come and change. Measuring every item is
// the cost (a list of a few hundred items, each shaped), so the widest text the choice's width
// was last fitted to is kept, and only items wider than it fit the choice again: the width a
// choice needs grows with its widest text, so a narrower item cannot need more. A change of font
// or style measures everything again.
class ChoiceKeepsTexts final : public QObject {
public:
    explicit ChoiceKeepsTexts(QComboBox* combo) : QObject(combo), Combo(combo)
    {
        QObject::connect(combo->model(), &QAbstractItemModel::rowsInserted, this,
                         [this](const QModelIndex&, int first, int last) { Refit(first, last); });
        QObject::connect(combo->model(), &QAbstractItemModel::dataChanged, this,
                         [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                             if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::DecorationRole)
                                 || roles.contains(Qt::FontRole) || roles.contains(Qt::SizeHintRole))
                                 Refit(from.row(), to.row());
                         });
        combo->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            Fitted = -1;
        return false;
    }

private:
    int ItemWidth(int row) const
    {
        const int text = Combo->fontMetrics().boundingRect(Combo->itemText(row)).width();
        return Combo->itemIcon(row).isNull() ? text : text + Combo->iconSize().width() + 4;
    }

    int Widest(int first, int last) const
    {
        int widest = 0;
        for (int row = std::max(first, 0); row <= last && row < Combo->count(); ++row)
            widest = std::max(widest, ItemWidth(row));
        return widest;
    }

    void Refit(int first, int last)
    {
        if (Fitted >= 0 && Widest(first, last) <= Fitted)
            return;
        FitChoiceToNewItems(Combo);
        Fitted = Widest(0, Combo->count() - 1);
    }

    QComboBox* Combo;
    int Fitted = -1;  // the widest item the choice was last fitted to, -1 before (or after a font change)
};

// Widths given as numbers were chosen for other fonts: where the texts need more, they get it.
// A limit below what a widget's contents need is raised (children first, as their limits bound
// their parents' needs), and a caption, a choice or a laid-out panel of fixed width in a layout
// takes the width its contents need.
void FitWidthsToTexts(QWidget* widget)
{
    for (QObject* child : widget->children())
        if (child->isWidgetType())
            FitWidthsToTexts(static_cast<QWidget*>(child));
    // A choice is never squeezed below its widest text (its least size hint leaves the texts out;
    // its size hint may leave the text a pixel short of the style's text field).
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable()) {
        const int whole = combo->sizeHint().width() + 2;
        if (combo->minimumWidth() < whole && combo->maximumWidth() >= whole)
            combo->setMinimumWidth(whole);
        // Its size hint then follows the items as they change.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        new ChoiceKeepsTexts(combo);
    }
    FitWidthToContents(widget);
}

void FitWidthToContents(QWidget* widget)
{
    const int needed = widget->minimumSizeHint().width();
    if (needed <= 0)
        return;
    auto* label = qobject_cast<QLabel*>(widget);
    const bool fixed = widget->minimumWidth() == widget->maximumWidth();
    if (fixed) {
        const bool laidOut = widget->parentWidget() && widget->parentWidget()->layout()
                             && widget->parentWidget()->layout()->indexOf(widget) >= 0;
        const bool caption = label && !label->wordWrap() && label->pixmap().isNull();
        const bool choice = qobject_cast<QComboBox*>(widget) != nullptr;
        if ((caption || choice || widget->layout()) && laidOut && widget->maximumWidth() < needed)
            widget->setFixedWidth(needed);
    } else if (widget->maximumWidth() < needed) {
        widget->setMaximumWidth(needed);
    }
}

// The width a group box needs for its title: the style draws it (in bold, with a check box where
// it has one) at an offset from the left edge, and the same room is kept at the right.
int TitleWidth(const QGroupBox* box)
{
    if (box->title().isEmpty())
        return 0;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return label.right() + 1 + std::max(label.left(), 0);
}

// A group box whose title needs more than the box is given: the layout gives it at least that;
// one placed by hand is widened.
void FitTitlesToTexts(QWidget* page)
{
    for (QGroupBox* box : page->findChildren<QGroupBox*>()) {
        const int needed = TitleWidth(box);
        // A minimum set here would stand in for the contents' own, so only a box its contents
        // leave narrower than its title gets one.
        if (needed <= std::max(box->minimumWidth(), box->minimumSizeHint().width()))
            continue;
        if (box->maximumWidth() < needed)
            box->setMaximumWidth(needed);
        QWidget* parent = box->parentWidget();
        if (parent && parent->layout() && parent->layout()->indexOf(box) >= 0)
            box->setMinimumWidth(needed);
        else if (box->width() < needed)
            box->resize(needed, box->height());
    }
}

// Captions and values keep their texts whole as the texts change (a value arriving after the page
// was built): their widths were chosen for other fonts and values. A label placed by hand (on a
// panel without a layout) keeps its place and grows away from the side it is aligned to, and its
// panel grows to hold it; a label in a layout whose limits are below its text gets the size its
// text needs; a panel whose limit is below what its contents now need gets that.
class LabelsKeepTexts final : public QObject {
public:
    using QObject::QObject;

    static void Fit(QWidget* panel)
    {
        if (panel->layout())
            FitLaidOutLabels(panel);
        else
            FitPlacedLabels(panel);
        const int needed = panel->minimumSizeHint().width();
        if (needed > 0 && panel->maximumWidth() < needed)
            Widen(panel, needed);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            Fit(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static bool Fits(const QLabel* label)
    {
        return !label->isHidden() && !label->wordWrap() && label->pixmap().isNull() && !label->text().isEmpty();
    }

    static void FitLaidOutLabels(QWidget* panel)
    {
        for (QLabel* label : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (!Fits(label))
                continue;
            const int needed = label->sizeHint().width();
            if (label->maximumWidth() < needed)
                Widen(label, needed);
            else if (label->minimumWidth() > 0 && label->minimumWidth() < needed)
                label->setMinimumWidth(needed);  // a least width given stands in for the text's own
        }
    }

    static void FitPlacedLabels(QWidget* panel)
    {
        QRect used;
        for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isHidden())
                continue;
            if (auto* label = qobject_cast<QLabel*>(child); label && Fits(label)) {
                const QSize needed = label->sizeHint().boundedTo(label->maximumSize());
                QRect g = label->geometry();
                if (g.width() < needed.width()) {
                    const int more = needed.width() - g.width();
                    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
                    const int left = align & Qt::AlignRight     ? g.x() - more
                                     : align & Qt::AlignHCenter ? g.x() - more / 2
                                                                : g.x();
                    g = QRect(std::max(left, 0), g.y(), needed.width(), g.height());
                }
                if (g.height() < needed.height())
                    g.setHeight(needed.height());
                if (g != label->geometry())
                    label->setGeometry(g);
            }
            used |= child->geometry();
        }
        // The panel holds what it places, with the margin it gives its first control.
        const QSize needed(used.right() + 1 + std::max(used.left(), 0), used.bottom() + 1);
        if (used.isEmpty() || (needed.width() <= panel->width() && needed.height() <= panel->height()))
            return;
        if (needed.width() > panel->width())
            Widen(panel, needed.width());
        if (needed.height() > panel->height()) {
            if (InLayout(panel)) {
                panel->setMaximumHeight(std::max(panel->maximumHeight(), needed.height()));
                panel->setMinimumHeight(needed.height());
            } else {
                panel->resize(panel->width(), needed.height());
            }
        }
    }

    static bool InLayout(const QWidget* w)
    {
        const QWidget* parent = w->parentWidget();
        return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
    }

    static void Widen(QWidget* w, int width)
    {
        if (w->minimumWidth() == w->maximumWidth()) {
            w->setFixedWidth(width);
        } else if (InLayout(w)) {
            w->setMaximumWidth(std::max(w->maximumWidth(), width));
            if (w->minimumWidth() > 0 || !w->layout())
                w->setMinimumWidth(width);
        } else {
            w->setMaximumWidth(std::max(w->maximumWidth(), width));
        }
        if (!InLayout(w) && w->width() < width) {
            w->resize(width, w->height());
            if (QWidget* parent = w->parentWidget(); parent && !parent->layout())
                Fit(parent);
        }
    }
};

void KeepLabelTextsWhole(QWidget* page)
{
    QList<QWidget*> panels = page->findChildren<QWidget*>();
    panels.prepend(page);
    LabelsKeepTexts* follower = nullptr;
    for (QWidget* panel : std::as_const(panels)) {
        // Panels and boxes of the page, not the inner parts of controls and scroll areas.
        const QByteArray kind = panel->metaObject()->className();
        const bool plain = panel == page || kind == "QWidget" || kind == "QFrame" || kind == "QGroupBox";
        if (!plain || panel->objectName().startsWith(QLatin1String("qt_"))
            || panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            continue;
        if (!follower)
            follower = new LabelsKeepTexts(page);
        panel->installEventFilter(follower);
        LabelsKeepTexts::Fit(panel);
    }
}

// The explorer takes the width its captions need, up to a third of the frame: when it is first
// shown and whenever a caption changes (a period heading gains its date).
void FitExplorerToCaptions(TFormDeviceUI* ui)
{
    int treeWidth = 0;
    for (QTreeWidget* tree : {ui->TreeViewSettings, ui->TreeViewData}) {
        const int captions = static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(0);
        treeWidth = std::max(treeWidth, captions + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width());
    }
    const QList<int> sizes = ui->Splitter1->sizes();
    if (ui->PageControlIndex->isVisible() && sizes.size() == 2 && sizes[0] > 0 && sizes[0] < treeWidth) {
        const int left = std::min(treeWidth, std::max(sizes[0], ui->Splitter1->width() / 3));
        ui->Splitter1->setSizes({left, std::max(sizes[0] + sizes[1] - left, 0)});
    }
}

// The explorer fits its captions again when the frame gets wider (a window maximized after it
// was made at its first size), as long as the captions leave it cut.
class ExplorerFollowsWidth final : public QObject {
public:
    explicit ExplorerFollowsWidth(TFormDeviceUI* ui)
        : QObject(ui)
        , m_ui(ui)
    {
        ui->Splitter1->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // After the splitter has shared out its new width.
        if (event->type() == QEvent::Resize && !m_ui->TimerOnShow->isActive())
            QMetaObject::invokeMethod(this, [this] { FitExplorerToCaptions(m_ui); }, Qt::QueuedConnection);
        return false;
    }

private:
    TFormDeviceUI* m_ui;
};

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
    KeepFittedToContent(pageScroll);
    KeepListsInView(pageScroll);
    PageControlData->addTab(pageScroll, QString());
    rightLayout->addWidget(PageControlData, 1);

    Splitter1->addWidget(PageControlIndex);
    Splitter1->addWidget(Panel56);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({ExplorerPaneWidth(), width() - ExplorerPaneWidth()});

    TimerOnShow = new QTimer(this);
    TimerOnShow->setObjectName(QStringLiteral("TimerOnShow"));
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

    for (QTreeWidget* tree : {TreeViewData, TreeViewSettings})
        connect(tree->model(), &QAbstractItemModel::dataChanged, this, [this] {
            if (!TimerOnShow->isActive())
                FitExplorerToCaptions(this);
        });

    new ExplorerFollowsWidth(this);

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
    PruneSettingsGroups();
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

QString TFormDeviceUI::NameRefusedField(const QString& message)
{
    const QString shown = NameFieldsByCaption(CurrentPage.data(), message);
    if (shown != message || !message.contains(QStringLiteral(" for ")))
        return shown;
    QList<int> asked;
    if (CurrentPage)
        asked << PageIndex;
    for (QTreeWidgetItemIterator it(TreeViewSettings); *it; ++it) {
        const int pageIndex = PageOfNode(*it);
        if (pageIndex < 0 || asked.contains(pageIndex))
            continue;
        asked << pageIndex;
        const std::unique_ptr<QWidget> page(CreatePage(pageIndex));
        if (!page)
            continue;
        page->hide();
        if (const QString named = NameFieldsByCaption(page.get(), message); named != message)
            return named;
    }
    return message;
}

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
    // A node current already while the readings tab was shown has no page of its own on show:
    // cleared first, so that its page is made (one shown already is kept, with what it holds).
    const bool shown = PageControlIndex->currentWidget() == TabSheetParaSet;
    SetActiveTab(TabSheetParaSet);
    if (!shown && TreeViewSettings->currentItem() == node)
        TreeViewSettings->setCurrentItem(nullptr);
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
    // What the last page was told goes with it; a device's refusal of its identity, or a failing
    // read that learns it, stays in view.
    ShowReadFailure(!Logic                     ? QString()
                    : Logic->IdentityRefusal() ? TFormDeviceLogic::IdentityRefusedText(Logic->IdentityRefusal())
                                               : Logic->LearningFailureText());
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
    FitTitlesToTexts(page);
    KeepLabelTextsWhole(page);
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
    // The page's commands are named as it is labelled now, whatever page is shown when they go.
    if (auto* page = qobject_cast<TDevicePage*>(CurrentPage.data()))
        page->NameCommands(LabelSheetPath->text());
}

QString TFormDeviceUI::SettingsPageLabel(const QString& path) const
{
    QTreeWidgetItem* node = FindNodeByPath(TreeViewSettings, path);
    return PageControlIndex->tabText(1) + QStringLiteral(" > ") + (node ? NodePath(node) : path);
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

void TFormDeviceUI::PruneSettingsGroups()
{
    if (!Logic)
        return;
    for (const TFormDeviceLogic::SettingsGroupOffer& group : Logic->SettingsGroups())
        if (!Logic->HasSettingsGroup(group.caption))
            DeleteTreeNodes(TreeViewSettings, group.caption, true);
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
    if (visible)
        FitExplorerToCaptions(this);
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
    for (QTreeWidget* tree : {TreeViewSettings, TreeViewData}) {
        tree->expandAll();
        if (tree->topLevelItemCount() > 0)
            tree->scrollToItem(tree->topLevelItem(0));
    }
    FitExplorerToCaptions(this);
    // The first pages never replace a settings node the user already chose, nor the view taken over.
    // A frame made anew while the window was minimized opens the view its last frame carried.
    const std::optional<View> carried = Logic ? CarriedView(*Logic) : std::nullopt;
    const View chosen =
        m_restoreView.value_or(carried.value_or(PageControlIndex->currentIndex() == 1 ? CurrentView() : View{}));
    m_restoreView.reset();
    m_firstPages = true;
    SelectFirstPages();
    m_firstPages = false;
    ApplyView(chosen);
    if (Logic)
        CarriedViewOpened(*Logic);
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
    // What the user typed on this node's page before the last frame went comes back to it.
    if (Logic)
        GiveBackCarriedPage(*Logic, node, m_firstPages);
    if (node && node->treeWidget() == TreeViewSettings && SelectingSettingsPath)
        return;
    if (Logic)
        Logic->PageActivated();
}
