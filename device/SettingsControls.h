#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QComboBox;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

// The small controls the settings pages of several series lay out alike.

// The panel of a settings table: group boxes in a grid of the given columns, in the order they
// are placed.
class SettingsBoxGrid {
public:
    SettingsBoxGrid(QWidget* parent, int columns);

    QWidget* Panel() const { return m_panel; }
    void Place(QWidget* box);
    // The form of the box a row names as "Caption" or "Caption|ObjectName": made and placed next
    // the first time, and entered in groups under its object name where it has one, else under
    // the group text.
    QFormLayout* Form(const QString& group, QHash<QString, QGroupBox*>& groups);

private:
    QWidget* m_panel;
    QGridLayout* m_grid;
    int m_columns;
    int m_boxes = 0;
    QHash<QString, QFormLayout*> m_forms;
};

// A radio group: the radio buttons that are direct children of the box, in order. The index of
// the one checked, -1 for none (or no box).
int RadioGroupIndex(const QGroupBox* group);
// Checks the button at index and clears the others; an index out of range clears them all.
void SetRadioGroupIndex(QGroupBox* group, int index);
// A box named name whose buttons, named name + "_0", "_1", .., fill a grid of the given columns.
QGroupBox* MakeRadioGroup(QWidget* parent, const QString& name, const QString& title, const QStringList& items,
                          int columns = 1);

// The text a naming page's category or unit box stores: its item, or with none chosen (the
// stored text is not in the list) the stored text, so that Apply never erases it.
QString NamingChoiceText(const QComboBox* box, const QString& stored);

// An up-down beside an edit: two buttons that step the edit's number through low..high, wrapping
// around at either end.
QWidget* MakeUpDown(QWidget* parent, QLineEdit* edit, const QString& name, int low, int high);

// An edit and its unit caption side by side; nothing added for an empty unit.
QWidget* WithUnit(QWidget* field, const QString& unit, const QString& unitName = {});

// The background of an edit in the window colour or the button-face colour; the enabled state stays.
void PaintWindowColor(QWidget* control);
void PaintButtonFaceColor(QWidget* control);
bool PaintedButtonFace(const QWidget* control);
