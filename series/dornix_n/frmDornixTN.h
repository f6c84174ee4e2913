#pragma once

#include "device/frmDeviceUI.h"

#include <QString>

class QTreeWidgetItem;
class TFormDornixTNForm;

// The UI frame of a Dornix-N device window: the Readings and Settings trees pruned by model and
// firmware generation, the mapping of their nodes to page indexes 0..23 and the page switch,
// which lets the logic form queue the page's reads and poll it. Each page shows its caption
// until the series' pages take their places. The settings nodes are top-level and carry the
// group captions that send-all selects when a group fails.
class TFormDornixTN : public TFormDeviceUI {
    Q_OBJECT
public:
    explicit TFormDornixTN(TFormDeviceLogic* owner);

    void BuildTrees() override;
    QWidget* CreatePage(int pageIndex) override;

    // The page index of a tree node, -1 for a heading of no page.
    int PageOfNode(QTreeWidgetItem* node) const;
    // The caption of a page index ("Voltage Spectrum"); empty outside 0..23.
    static QString PageCaption(int pageIndex);

    TFormDornixTNForm* DornixTNForm() const;

public slots:
    void TreeViewDataChange(QTreeWidgetItem* node) override;
    void TreeViewSettingsChange(QTreeWidgetItem* node) override;
};
