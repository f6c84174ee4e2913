#pragma once

// The general settings page of both groups, driven by each group's row table. It serves the page
// units TFrameFK36_GeneralSettings and TFrameFK38_GeneralSettings, which hand it their rows, groups
// and the writer of their group.

#include "foundation/WidgetsFwd.h"
#include "device/SettingsBlockPage.h"
#include "series/falko350/frmFK3_Page.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class TFormFalko350;

// Page 2 of both groups: the general settings, each control bound to its model field by a row
// of the group's table.
class TFrameFK3_GeneralSettings : public TSettingsBlockPage<TFrameFK3_Page> {
    Q_OBJECT
public:
    struct Row;
    TFrameFK3_GeneralSettings(TFormFalko350* frame, const QList<Row>& rows, const QStringList& groups);

    void UpdateFromModel() override;
    void StoreToModel() override;
    // A field in the divider's unit (Umax) reads by the meter's divider output kind, which no
    // control of the page shows.
    DecodeContext DecodeContextOf(const QWidget* control) const override;
    // A network connection passes the password through the write gate and changes it in the
    // dialog; a serial one sends the password of the edit.
    void ApplyConnection(bool network);
    void ButtonUpdateClick();
    void ButtonChangePasswordClick();

    template <class T>
    T* Control(const QString& name) const
    {
        return qobject_cast<T*>(m_controls.value(name));
    }

    QLabel* Label388 = nullptr;
    QLineEdit* EditPassword = nullptr;
    QPushButton* ButtonChangePassword;
    QPushButton* ButtonUpdate;

protected:
    // Sends the group; true when something was queued.
    virtual bool SendSettings() = 0;

private:
    QWidget* AddRowControl(const Row& row, QWidget* parent);
    // Hides a row and its captions.
    void HideRow(const QString& name);

    const QList<Row>& m_table;
    QHash<QString, QWidget*> m_controls;
    QHash<QString, QList<QWidget*>> m_rowWidgets;
    QHash<QString, QList<QRadioButton*>> m_radios;
};

class TFrameFK36_GeneralSettings : public TFrameFK3_GeneralSettings {
    Q_OBJECT
public:
    explicit TFrameFK36_GeneralSettings(TFormFalko350* frame);

protected:
    bool SendSettings() override;
};

class TFrameFK38_GeneralSettings : public TFrameFK3_GeneralSettings {
    Q_OBJECT
public:
    explicit TFrameFK38_GeneralSettings(TFormFalko350* frame);

protected:
    bool SendSettings() override;
};
