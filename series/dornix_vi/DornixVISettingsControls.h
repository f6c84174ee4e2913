#pragma once

#include "device/SettingsControls.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DornixVISettings;
class QDialog;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

// How a settings page's control shows its field of the settings model (the kit's binds).
using ViBind = SettingsBind;

// One control of a settings page: where it sits, how it looks and which field it shows. The
// pages list their controls as rows of a table; one loop builds them and one loop each moves
// the values to and from the model, so the three cannot drift apart.
struct ViSettingsRow {
    const char* group;    // caption of its group box, "Caption|ObjectName" where two boxes share a caption
                          // (radio groups are boxes of their own)
    const char* caption;  // label caption; the check box's or the radio group's own caption
    QString name;         // object name of the control
    ViBind bind;
    QString key;          // the settings-model field ("" for a control the page fills itself)
    QStringList items = {};
    const char* hint = "";
    const char* unit = "";
    const char* upDown = "";  // object name of the edit's up-down buttons, "" for none
    int low = 0;
    int high = 0;
};

// The controls of one table of rows on a page.
class ViSettingsControls {
public:
    // Builds the rows into group boxes laid out in a grid of the given columns, boxes in the order
    // their group first appears; a radio group is a box of its own. The caption label of a row is
    // named "Label" + its key, a unit label "Label" + key + "Unit".
    QWidget* Build(QWidget* parent, const QList<ViSettingsRow>& rows, int columns = 2);

    // A control the page laid out itself, moved like the built ones.
    void Add(const ViSettingsRow& row, QWidget* control);

    void Show(const DornixVISettings& settings) const;
    void Store(DornixVISettings& settings) const;

    QWidget* Control(const QString& name) const { return m_controls.value(name); }
    template <class T>
    T* Control(const QString& name) const
    {
        return qobject_cast<T*>(Control(name));
    }
    // By object name where the row named one, else by caption.
    QGroupBox* Group(const QString& caption) const { return m_groups.value(caption); }
    QLabel* Label(const QString& key) const { return m_labels.value(key); }
    const QList<ViSettingsRow>& Rows() const { return m_rows; }

private:
    QList<ViSettingsRow> m_rows;
    QHash<QString, QWidget*> m_controls;
    QHash<QString, QGroupBox*> m_groups;
    QHash<QString, QLabel*> m_labels;
};

// One control to and from its field, as the rows do it.
void ShowField(QWidget* control, ViBind bind, const QString& key, const DornixVISettings& settings);
void StoreField(const QWidget* control, ViBind bind, const QString& key, DornixVISettings& settings);

// Every modal dialog a settings page opens runs through this: the program shows it; tests answer it.
inline std::function<int(QDialog&)> ShowModalDialog;
int RunModal(QDialog& dialog);
