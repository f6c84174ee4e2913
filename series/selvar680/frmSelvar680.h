#pragma once

#include "device/frmDeviceUI.h"

#include <QString>

class QTreeWidgetItem;
class TFormSelvar680Form;

// The UI frame of a Selvar 680 device window: the Readings and Settings trees, the mapping of
// their nodes to the page indexes 0..21 and the page switch, which lets the logic form poll the
// page shown. Each page shows its caption until the series' pages take their places.
class TFormSelvar680 : public TFormDeviceUI {
    Q_OBJECT
public:
    explicit TFormSelvar680(TFormDeviceLogic* owner);

    void BuildTrees() override;
    void SelectFirstPages() override;
    QWidget* CreatePage(int pageIndex) override;

    // The page index of a tree node, -1 for a heading or a node of no page.
    int PageOfNode(QTreeWidgetItem* node) const;
    // The node path of a page index ("Power Meter > General"); empty outside 0..21.
    static QString PagePath(int pageIndex);
    // The frame class of a page index for a model index; empty outside 0..21.
    static QString PageClassName(int pageIndex, int modelIndex);

    TFormSelvar680Form* Selvar680Form() const;

public slots:
    void TreeViewDataChange(QTreeWidgetItem* node) override;
    void TreeViewSettingsChange(QTreeWidgetItem* node) override;
};
