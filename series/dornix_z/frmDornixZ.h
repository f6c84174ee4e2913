#pragma once

#include "device/frmDeviceUI.h"

#include <QString>

class QTreeWidgetItem;
class TFormDornixZForm;

// The UI frame of a Dornix-Z device window: the Readings and Settings trees pruned by model
// number, the mapping of their nodes to page ids 0..50 and the page switch, which tells the
// logic form the page shown so that it polls it. Each page shows its caption until the
// series' pages take their places.
class TFormDornixZ : public TFormDeviceUI {
    Q_OBJECT
public:
    explicit TFormDornixZ(TFormDeviceLogic* owner);

    void BuildTrees() override;
    void SelectFirstPages() override;
    QWidget* CreatePage(int pageId) override;

    // The page id of a tree node, -1 for a heading or a node of no page.
    int PageOfNode(QTreeWidgetItem* node) const;
    // The node path of a page id ("Energy > Current Month TOU > A"); empty outside 0..50.
    static QString PagePath(int pageId);
    // The frame class of a page id ("TFrameQZ_Base"); empty outside 0..50.
    static QString PageClassName(int pageId);

    TFormDornixZForm* DornixZForm() const;

public slots:
    void TreeViewDataChange(QTreeWidgetItem* node) override;
    void TreeViewSettingsChange(QTreeWidgetItem* node) override;
};
