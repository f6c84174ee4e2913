#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/SettingsControlTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DornixVISettings;

// How a settings page's control shows its field of the settings model (the kit's binds).
using ViBind = SettingsBind;

// One control of a settings page (the kit's row). The pages list their controls as rows of a
// table; one loop builds them and one loop each moves the values to and from the model, so the
// three cannot drift apart.
using ViSettingsRow = SettingsControlRow;

// The controls of the tables of rows on a page: edits at least 70 wide, list items as they stand,
// unit labels named "Label" + key + "Unit", radio groups of more than four buttons in two columns.
class ViSettingsControls : public SettingsControlTable {
public:
    ViSettingsControls()
        : SettingsControlTable({70, false, true, 4})
    {
    }

    void Show(const DornixVISettings& settings) const;
    void Store(DornixVISettings& settings) const;
};

// One control to and from its field, as the rows do it.
void ShowField(QWidget* control, ViBind bind, const QString& key, const DornixVISettings& settings);
void StoreField(const QWidget* control, ViBind bind, const QString& key, DornixVISettings& settings);

// Every modal dialog a settings page opens runs through this: the program shows it; tests answer it.
