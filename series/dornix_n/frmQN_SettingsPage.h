#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/SettingsControlTable.h"
#include "series/dornix_n/frmQN_Page.h"

#include <QList>
#include <QString>

// One control of a settings page (the kit's row). The pages list their controls as rows; one
// loop builds them and one loop each moves the values to and from the model, so the three cannot
// drift apart.
using QNSettingsRow = SettingsControlRow;

inline int QNRadioIndex(const QGroupBox* group) { return RadioGroupIndex(group); }
inline void QNSetRadioIndex(QGroupBox* group, int index) { SetRadioGroupIndex(group, index); }

// What a refusal calls the general or digital I/O field of key: its caption on the page of the
// firmware's register map ("PT and CT Ratios, CT1"); the key itself where no page shows it.
QString DornixTNFieldCaption(const QString& key, bool from301, bool from201 = true);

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

    // Caption and unit labels are found by the control's name: Controls.Label(name), Controls.Unit(name).
    SettingsControlTable Controls;

protected:
    QNSettingsPage(TFormDornixTN* owner, const QList<QNSettingsRow>& rows, int columns = 2);
    // An "Update Device" button in the bottom panel.
    QPushButton* AddUpdateButton(const char* name, const QString& caption = {});
    virtual void AfterUpdate() {}
    virtual void BeforeStore() {}
};
