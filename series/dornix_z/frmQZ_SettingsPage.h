#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_z/frmQZ_Page.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class TFormDornixZ;
class TFormDornixZForm;

// Page units served by TFrameQZ_SettingsPage, which only lay out their bound controls:
// TFrameQZ_OutputSettings, TFrameQZ_DemandSettings, TFrameQZ_EnergySettings,
// TFrameQZ_TimeEnergyZone, TFrameQZ_VEligibilitySettings and TFrameQZ_OtherSettings. The General
// and Alarm pages have units of their own (frmQZ_BaseSettings, frmQZ_AlarmSettings).

// How a control of a settings page shows and stores its settings field.
enum class ZBind {
    Text,       // line edit: the text as typed
    ItemIndex,  // combo box or radio group: the item index (a list of codes: its code), -1 for none
    ItemText,   // combo box: the text of the selected item, found by text when shown
    Flag,       // check box
    Time,       // time picker: the time of day
    Date,       // date picker: a date never set shows as 2000-01-01 and is kept as none
    RadioPair,  // two radio buttons (second control in Second): 0, 1, -1
};

struct ZBinding {
    QString control;
    QString key;
    ZBind kind;
    QString second = {};  // the second radio button of a pair
};

// A settings page: its controls bound to the logic form's settings fields by a table, its
// "Update Device" flow and its command buttons.
class TFrameQZ_SettingsPage : public TFrameQZ_Page {
    Q_OBJECT
public:
    using Writer = void (TFormDornixZForm::*)();
    TFrameQZ_SettingsPage(TFormDornixZ* frame, int pageId, Writer writer);

    void UpdateFromModel() override;
    void StoreToModel() override;
    // The write gate, the question, StoreToModel, then the group's writer.
    void UpdateDeviceClick();

    const QList<ZBinding>& Bindings() const { return m_bindings; }
    template <class T>
    T* Control(const QString& name) const
    {
        return findChild<T*>(name);
    }

protected:
    // Control builders: each adds a labelled control to a grid line and its binding.
    QGroupBox* AddGroup(const QString& name, const QString& title, QWidget* parent = nullptr);
    QLineEdit* AddEdit(QGridLayout* grid, int line, const QString& caption, const QString& name,
                       const QString& key, const QString& hint, const QString& unit = {});
    // An edit with its up-down buttons, which wrap around low..high.
    QLineEdit* AddUpDownEdit(QGridLayout* grid, int line, const QString& caption, const QString& name,
                             const QString& key, const QString& hint, const QString& upDown, int low, int high,
                             const QString& unit = {});
    QComboBox* AddCombo(QGridLayout* grid, int line, const QString& caption, const QString& name, const QString& key,
                        const QStringList& items, ZBind kind = ZBind::ItemIndex);
    QComboBox* AddComboAt(QGridLayout* grid, int line, int column, const QString& name, const QString& key,
                          const QStringList& items, ZBind kind = ZBind::ItemIndex);
    QCheckBox* AddCheck(QGridLayout* grid, int line, int column, const QString& caption, const QString& name,
                        const QString& key);
    QTimeEdit* AddTime(QGridLayout* grid, int line, int column, const QString& name, const QString& key);
    QDateEdit* AddDate(QGridLayout* grid, int line, int column, const QString& name, const QString& key);
    QGroupBox* AddRadioGroup(QWidget* parent, const QString& name, const QString& title, const QStringList& items,
                             const QString& key, int columns = 1);
    void AddRadioPair(QGridLayout* grid, int line, const QString& first, const QString& firstCaption,
                      const QString& second, const QString& secondCaption, const QString& key);
    QPushButton* AddUpdateButton(const QString& name);

    // The grid of a group box or panel the builders made.
    static QGridLayout* GridOf(QWidget* widget);

    QList<ZBinding> m_bindings;

private:
    // The keys of the days of the year whose month list or day edit the user changed to no day of
    // the year (both keys of each), and the refusal of the first.
    QStringList RefusedDaysOfYear(QString* refusal = nullptr) const;

    Writer m_writer;
};

class TFrameQZ_OutputSettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_OutputSettings(TFormDornixZ* frame);
};

class TFrameQZ_DemandSettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_DemandSettings(TFormDornixZ* frame);
};

class TFrameQZ_EnergySettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_EnergySettings(TFormDornixZ* frame);
    QGroupBox* GroupBoxEnergyFreezeMode;
    QGroupBox* GroupBoxTimeEnergyZone;
    QGroupBox* GroupBoxTimeEnergy;
};

class TFrameQZ_TimeEnergyZone : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_TimeEnergyZone(TFormDornixZ* frame);
};

class TFrameQZ_VEligibilitySettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_VEligibilitySettings(TFormDornixZ* frame);
};

class TFrameQZ_OtherSettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_OtherSettings(TFormDornixZ* frame);
    QGroupBox* GroupBoxTrend;
};
