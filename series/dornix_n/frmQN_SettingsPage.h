#pragma once

#include "app/WidgetsFwd.h"
#include "device/SettingsControlTable.h"
#include "series/dornix_n/frmQN_Page.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDornixTNSettings;

// How a settings control shows its field of the settings model (the kit's binds).
using QNBind = SettingsBind;

// One control of a settings page: its group, caption, object name, how it binds to which field,
// its items, hint and unit. The pages list their controls as rows; one loop builds them and one
// loop each moves the values to and from the model, so the three cannot drift apart.
struct QNSettingsRow {
    const char* group;    // caption of its group box, "Caption|ObjectName" to name the box;
                          // a radio group is a box of its own and ignores this
    QString caption;      // label caption; the check box's or the radio group's own caption
    QString name;         // object name of the control
    QNBind bind;
    QString key;          // the settings-model field ("" for a control the page fills itself)
    QStringList items = {};
    const char* hint = "";
    const char* unit = "";
    const char* labelName = "";  // object name of the caption label; "" gives "Label" + name
};

// The controls built from a table of rows, in the kit's table of controls and groups (Label(name)
// gives a control's caption label); the Dornix-N rows are laid out the Dornix-N way.
class QNSettingsControls : public SettingsControlTable {
public:
    QNSettingsControls()
        : SettingsControlTable({})
    {
    }

    // Group boxes in the order their group first appears, laid out in a grid of the given columns.
    QWidget* Build(QWidget* parent, const QList<QNSettingsRow>& rows, int columns = 2);

    void Show(const TDornixTNSettings& settings) const;
    void Store(TDornixTNSettings& settings) const;

    // The unit label of a control.
    QLabel* Unit(const QString& name) const { return m_units.value(name); }
    const QList<QNSettingsRow>& Rows() const { return m_qnRows; }

private:
    QList<QNSettingsRow> m_qnRows;
    QHash<QString, QLabel*> m_units;
};

inline int QNRadioIndex(const QGroupBox* group) { return RadioGroupIndex(group); }
inline void QNSetRadioIndex(QGroupBox* group, int index) { SetRadioGroupIndex(group, index); }

// Every modal dialog a Dornix-N page opens runs through this: the program shows it, tests answer.

// A settings page whose controls come from one table of rows: UpdateFromModel and StoreToModel
// move them; a page adds what its rows cannot say in AfterUpdate and BeforeStore.
class QNSettingsPage : public TFrameQN_Page {
    Q_OBJECT
public:
    void UpdateFromModel() override;
    void StoreToModel() override;

    template <class T = QWidget>
    T* Control(const QString& name) const
    {
        return Controls.Control<T>(name);
    }

    QNSettingsControls Controls;

protected:
    QNSettingsPage(TFormDornixTN* owner, const QList<QNSettingsRow>& rows, int columns = 2);
    // An "Update Device" button in the bottom panel.
    QPushButton* AddUpdateButton(const char* name, const QString& caption = {});
    virtual void AfterUpdate() {}
    virtual void BeforeStore() {}
};
