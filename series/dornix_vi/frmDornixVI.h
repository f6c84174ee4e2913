#pragma once

#include "device/frmDeviceUI.h"

#include <QString>

class QTreeWidgetItem;
class TFormDornixVIForm;

// The UI frame of a Dornix VI device window: the two explorer trees pruned by model, the
// mapping of their nodes to page indexes and the page switch. Each page shows its caption
// until the series' pages take their places.
class TFormDornixVI : public TFormDeviceUI {
    Q_OBJECT
public:
    explicit TFormDornixVI(TFormDeviceLogic* owner);

    void BuildTrees() override;
    void SelectFirstPages() override;
    QWidget* CreatePage(int pageIndex) override;

    // The page index of a tree node, -1 for a group node or a node of no page.
    int PageOfNode(QTreeWidgetItem* node) const;
    // The tree caption of a page index (empty outside 0..34).
    static QString PageCaption(int pageIndex);

    TFormDornixVIForm* DornixVIForm() const;

public slots:
    void TreeViewDataChange(QTreeWidgetItem* node) override;
    void TreeViewSettingsChange(QTreeWidgetItem* node) override;
};
