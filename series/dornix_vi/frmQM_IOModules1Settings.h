#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/DornixVISettingsControls.h"
#include "series/dornix_vi/frmQM_Page.h"

#include <QtGlobal>

#include <optional>

// The settings of one group of extension I/O modules: group 1 (ZRQ-IO11, ZRQ-IO21, ZRQ-IO31) or
// group 2 (ZRQ-IO12, ZRQ-IO22, ZRQ-IO32). Both pages are this design with their group's names.
class ViIOModuleSettingsPage : public TFrameQM_Page {
    Q_OBJECT
public:
    // The controls of a group's three modules; the analog-output curves are laid out by the page.
    static QList<ViSettingsRow> ModuleRows(int group, int kind);

    void UpdateFromModel() override;
    void StoreToModel() override;
    // "Update Device" of the group.
    void ButtonSetIOModulesSettingsClick();
    // Points 2 and 3 of an output's curve are in use only with two or three slopes (output 1, 2).
    void ComboAOSlopeChange(int output);

    ViSettingsControls Controls;
    QPushButton* ButtonSetIOModulesSettings;

protected:
    ViIOModuleSettingsPage(TFormDornixVI* owner, int group);

private:
    QWidget* BuildCurves(QWidget* parent);
    int m_group;
};

// A module type list of the type panel shows the item named by the meter's word, else an added
// "(as read: ...)" item holding the word (its two characters, or its number when they do not
// print), which the write sends back as it was.
void ShowModuleType(QComboBox* combo, int index, quint16 word);
// The word of the added item while it is chosen.
std::optional<quint16> ModuleTypeAsRead(const QComboBox* combo);

// Group 1, with the type panel of I/O modules 1 and 3.
class TFrameQM_IOModules1Settings : public ViIOModuleSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQM_IOModules1Settings(TFormDornixVI* owner);

    // Writes the module types chosen, then reads them back.
    void ButtonModuleTypeClick();

    QPushButton* ButtonModuleType;
};
