#pragma once

#include "device/frmDeviceUI.h"

#include <QString>

class TFormFalko350Form;
class QTreeWidgetItem;

// The UI frame of a DC meter's window: the two explorer trees (the data-log nodes only for a
// 380-group meter that reports a data log, from firmware 2.01), the node-to-page table, and
// the page switch that lets the logic form queue the page's reads. Until the pages exist each
// node shows a placeholder with its caption.
class TFormFalko350 : public TFormDeviceUI {
    Q_OBJECT
public:
    explicit TFormFalko350(TFormDeviceLogic* owner);

    void BuildTrees() override;
    void SelectFirstPages() override;
    QWidget* CreatePage(int pageIndex) override;
    void UpdateCommState() override;

    // The page index of a tree node by the page table, -1 for a node without a page.
    int PageOfNode(QTreeWidgetItem* node) const;
    // The caption of a page index's node, empty outside the table.
    static QString PageCaption(int pageIndex);

    TFormFalko350Form* FalkoForm() const;
    bool IsPolling() const;

public slots:
    void TreeViewDataChange(QTreeWidgetItem* node) override;
    void TreeViewSettingsChange(QTreeWidgetItem* node) override;
};
