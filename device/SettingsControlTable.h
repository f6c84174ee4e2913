#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/SettingsControls.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One control of a settings page: where it sits, how it looks and which field it shows. A page
// lists its controls as rows of a table; one loop builds them.
struct SettingsControlRow {
    const char* group;    // caption of its group box, "Caption|ObjectName" where two boxes share a caption
                          // (radio groups are boxes of their own)
    QString caption;      // label caption; the check box's, the radio group's or the button's own caption
                          // (a caption built from parts is shown as it stands)
    QString name;         // object name of the control
    SettingsBind bind;
    QString key;          // the settings-model field ("" for a control the page fills itself)
    QStringList items = {};
    const char* hint = "";
    const char* unit = "";
    const char* upDown = "";  // object name of the edit's up-down arrows, "" for none
    int low = 0;
    int high = 0;         // the up-down range; for a radio group the columns of its buttons (0: the look's)
    int maxLength = 0;    // the edit's length limit, 0 for none
    const char* labelName = "";  // object name of the caption label, "" for "Label" + key (or + name)
};

// What a refusal calls the field of key among rows: its group box's caption and its own ("PT and
// CT Ratios, CT1"), a trailing ":" left out; empty when no row shows the field.
QString SettingsRowCaption(const QList<SettingsControlRow>& rows, const QString& key);
// A control the page made itself shows the field of key under caption: a refusal names it so.
void NoteFieldCaption(QWidget* control, const QString& key, const QString& caption);
// The caption noted for a control's field, "" for none.
QString NotedFieldCaption(const QWidget* control);
// A refusal naming the field of a key (" for key" at its end) as one of the page's rows calls it.
QString NameFieldsByCaption(const QWidget* page, const QString& message);

// What the series' tables look like beyond their rows.
struct SettingsTableLook {
    int editMinWidth = 0;
    bool translateItems = false;     // list items are captions to translate
    bool nameUnitLabels = false;     // a unit label is named "Label" + key + "Unit"
    int twoRadioColumnsAbove = 0;    // a radio group of more items lays its buttons out in two columns
    // Caption and unit labels are named "Label" + the control's name (+ "Unit") and found by the
    // control's name, where they are else named after the key and found by it.
    bool labelsByName = false;
    int radioSideBySideUpTo = 0;     // a radio group of at most so many items puts them side by side
    bool firstItemChosen = false;    // a list starts with its first item chosen, else with none
    bool wrapLongRows = true;        // a long caption goes above its field
};

// A settings control of a bind: an edit, a list of items, a check box with its caption; for None
// a push button with the caption, or a value label without one. Named name, with hint as its tool
// tip; none for a radio group (a box of its own, MakeRadioGroup).
QWidget* MakeSettingsControl(QWidget* owner, SettingsBind bind, const QString& name, const QString& caption,
                             const QStringList& items, const QString& hint, int maxLength,
                             const SettingsTableLook& look);

// The controls of the tables of rows on a page.
class SettingsControlTable {
public:
    explicit SettingsControlTable(const SettingsTableLook& look)
        : m_look(look)
    {
    }

    // Builds the rows into group boxes laid out in a grid of the given columns, boxes in the order
    // their group first appears; a radio group is a box of its own. A caption label is entered
    // by key (or name, as the look says) and by its object name, a named unit label likewise.
    QWidget* Build(QWidget* parent, const QList<SettingsControlRow>& rows, int columns = 2);
    // A control the page laid out itself, moved like the built ones.
    void Add(const SettingsControlRow& row, QWidget* control);

    QWidget* Control(const QString& name) const { return m_controls.value(name); }
    template <class T>
    T* Control(const QString& name) const
    {
        return qobject_cast<T*>(Control(name));
    }
    // By object name where the row named one, else by caption; a radio group by its name.
    QGroupBox* Group(const QString& name) const { return m_groups.value(name); }
    QLabel* Label(const QString& key) const { return m_labels.value(key); }
    QLabel* Unit(const QString& key) const { return m_units.value(key); }
    const QList<SettingsControlRow>& Rows() const { return m_rows; }

    // Every row with a key to and from its field of a keyed model, by the model's item-index
    // accessors (ShowKeyedField, StoreKeyedField).
    template <auto Index, class Model>
    void ShowRows(const Model& model) const
    {
        for (const SettingsControlRow& row : m_rows)
            if (!row.key.isEmpty())
                ShowKeyedField<Index>(Control(row.name), row.bind, row.key, model);
    }
    template <auto SetIndex, class Model>
    void StoreRows(Model& model) const
    {
        for (const SettingsControlRow& row : m_rows)
            if (!row.key.isEmpty())
                StoreKeyedField<SetIndex>(Control(row.name), row.bind, row.key, model);
    }

protected:
    SettingsTableLook m_look;
    QList<SettingsControlRow> m_rows;
    QHash<QString, QWidget*> m_controls;
    QHash<QString, QGroupBox*> m_groups;
    QHash<QString, QLabel*> m_labels;
    QHash<QString, QLabel*> m_units;
};
