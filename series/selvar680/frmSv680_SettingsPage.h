#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/SettingsControlTable.h"
#include "series/selvar680/Selvar680SettingsFile.h"
#include "series/selvar680/frmSv680_Page.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// How a control shows its field of the settings model (the kit's binds); a real field bound to
// an edit is shown in the general number format.
using Sv680Bind = SettingsBind;

// One control of a settings page (the kit's row). The model field is named by its key in the
// device-settings file, so the page, the writers and the file read the same field.
using Sv680Row = SettingsControlRow;

// A column of a table of like rows (user k, DI n, alarm channel c). Names, keys and captions
// carry "%1" for the row's number.
struct Sv680Column {
    const char* header;
    const char* name;
    Sv680Bind bind;
    const char* key = "";
    QStringList items = {};
    const char* hint = "";
    int maxLength = 0;
    const char* caption = "";  // a check box's, a button's or a fixed label's own text
};

// The controls of a settings page, built from rows and columns by one loop each, and moved to
// and from the model by one loop each: edits at least 60 wide, list items translated, a caption
// beside its field (a caption wrapped above it was given no height in the box grid).
class Sv680SettingsControls : public SettingsControlTable {
public:
    Sv680SettingsControls()
        : SettingsControlTable({.editMinWidth = 60, .translateItems = true, .wrapLongRows = false})
    {
    }

    // Group boxes laid out in a grid of the given columns, in the order their group first
    // appears; a radio group is a box of its own (its buttons in row.high columns).
    QWidget* Build(QWidget* parent, const QList<Sv680Row>& rows, int columns = 2);
    // A group box holding a table: the header row, then rows first .. first + count - 1, each
    // headed by its caption.
    QGroupBox* BuildTable(QWidget* parent, const QString& title, const QString& boxName, const QString& corner,
                          const QStringList& rowCaptions, const QList<Sv680Column>& columns, int first = 1);

    void Show(QHash<QString, Selvar680FieldRef>& fields) const;
    void Store(QHash<QString, Selvar680FieldRef>& fields) const;

private:
    struct Binding {
        QWidget* control;
        Sv680Bind bind;
        QString key;
    };
    QList<Binding> m_bindings;
};

// The base of the Selvar 680 settings pages: the controls of its tables, the model fields by
// key, and the "Update Device" sequence.
class TFrameSv680_SettingsPage : public TFrameSv680_Page {
    Q_OBJECT
public:
    explicit TFrameSv680_SettingsPage(TFormSelvar680* owner);

    void UpdateFromModel() override;
    void StoreToModel() override;

    // The write gate, "Are you sure you want to send these parameters to the device?",
    // StoreToModel, then the writer. False when any step stopped it.
    bool UpdateDevice(const std::function<bool()>& writer);

    Sv680SettingsControls Controls;

protected:
    // A button of the row under the page's controls; the row follows what the page built before.
    QPushButton* AddButton(const QString& name, const QString& caption);
    bool FirmwareBelow(const char* version) const;
    QHash<QString, Selvar680FieldRef> Fields;
    // The page's panel and its column of controls.
    QWidget* Main = nullptr;
    QVBoxLayout* MainColumn = nullptr;

private:
    QHBoxLayout* m_buttons = nullptr;
};

// Radio buttons, up-downs and edit colours as the settings pages lay them out, under the names the
// Selvar 680 pages use.
inline int Sv680RadioIndex(const QGroupBox* group) { return RadioGroupIndex(group); }
inline void SetSv680RadioIndex(QGroupBox* group, int index) { SetRadioGroupIndex(group, index); }
inline QWidget* Sv680UpDown(QWidget* parent, QLineEdit* edit, const QString& name, int low, int high)
{
    return MakeUpDown(parent, edit, name, low, high);
}
inline void Sv680PaintWindow(QWidget* control) { PaintWindowColor(control); }
inline void Sv680PaintButtonFace(QWidget* control) { PaintButtonFaceColor(control); }
inline bool Sv680PaintedButtonFace(const QWidget* control) { return PaintedButtonFace(control); }

// Every modal dialog a settings page opens runs through this: the program shows it; tests answer.

// The captions of numbered rows: the pattern with each number from first on.
QStringList Sv680Numbered(const QString& pattern, int first, int count);
