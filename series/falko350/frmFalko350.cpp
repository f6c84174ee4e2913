#include "series/falko350/frmFalko350.h"

#include "app/frmPModbus.h"
#include "series/falko350/frmFalko350Form.h"

#include <QLabel>
#include <QList>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum class Tree { Readings, Settings };

// The nodes of both trees in tree order, and the page each opens.
struct FalkoPageRow {
    int index;
    Tree tree;
    const char* caption;
};

const QList<FalkoPageRow>& PageTable()
{
    using F = TFormFalko350Form;
    static const QList<FalkoPageRow> rows = {
        {F::PageRealTime, Tree::Readings, "Real-Time Metering"},
        {F::PageDataLog, Tree::Readings, "Data Log"},
        {F::PageDeviceInfo, Tree::Readings, "Device Information"},
        {F::PageGeneralSettings, Tree::Settings, "General"},
        {F::PageDataLogSettings, Tree::Settings, "Data Log"},
    };
    return rows;
}

}  // namespace

TFormFalko350::TFormFalko350(TFormDeviceLogic* owner)
    : TFormDeviceUI(owner)
{
}

TFormFalko350Form* TFormFalko350::FalkoForm() const { return qobject_cast<TFormFalko350Form*>(Logic); }

bool TFormFalko350::IsPolling() const { return Logic && Logic->Connection && Logic->Connection->IsPolling(); }

void TFormFalko350::BuildTrees()
{
    for (const FalkoPageRow& row : PageTable())
        new QTreeWidgetItem(row.tree == Tree::Readings ? TreeViewData : TreeViewSettings, {tr(row.caption)});
    TFormFalko350Form* form = FalkoForm();
    if (form)
        form->DataLogReading = false;
    if (!form || form->ModelIndex == 0 || !form->FirmwareFrom("2.01") || !form->HasDataLog) {
        DeleteTreeNodes(TreeViewData, tr("Data Log"), false);
        DeleteTreeNodes(TreeViewSettings, tr("Data Log"), false);
    }
}

void TFormFalko350::SelectFirstPages()
{
    TFormDeviceUI::SelectFirstPages();
    // A frame built while polling asks for the identity and its page's reads again.
    if (IsPolling())
        Logic->PollingStarted();
}

QString TFormFalko350::PageCaption(int pageIndex)
{
    for (const FalkoPageRow& row : PageTable())
        if (row.index == pageIndex)
            return tr(row.caption);
    return QString();
}

int TFormFalko350::PageOfNode(QTreeWidgetItem* node) const
{
    if (!node)
        return -1;
    const Tree tree = node->treeWidget() == TreeViewSettings ? Tree::Settings : Tree::Readings;
    for (const FalkoPageRow& row : PageTable())
        if (row.tree == tree && node->text(0) == tr(row.caption))
            return row.index;
    return -1;
}

void TFormFalko350::TreeViewDataChange(QTreeWidgetItem* node)
{
    const int index = PageOfNode(node);
    if (index >= 0)
        ShowNodePage(node, index);
}

void TFormFalko350::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    const int index = PageOfNode(node);
    if (index >= 0)
        ShowNodePage(node, index);
}

QWidget* TFormFalko350::CreatePage(int pageIndex)
{
    const QString caption = PageCaption(pageIndex);
    if (caption.isEmpty())
        return nullptr;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("PlaceholderPage"));
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(caption, page);
    label->setObjectName(QStringLiteral("LabelPageCaption"));
    layout->addWidget(label);
    layout->addStretch(1);
    return page;
}

void TFormFalko350::UpdateCommState()
{
    // A stopped connection ends a data-log retrieval.
    if (!IsPolling())
        if (TFormFalko350Form* form = FalkoForm())
            form->DataLogReading = false;
}
