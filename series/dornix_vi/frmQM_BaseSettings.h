#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/DornixVISettingsControls.h"
#include "series/dornix_vi/frmQM_Page.h"

// The general settings of a Dornix VI meter: communication, password, PT/CT ratios, wiring,
// pulse constants, demand, current directions, energy and reading options. Three pages show
// them, chosen by firmware and model; they are variants of one design and share this base.
class ViGeneralSettingsPage : public TFrameQM_Page {
    Q_OBJECT
public:
    // TFrameQM_BaseSettings (model 0 below "3.01"), TFrameQMG_BaseSettings (models 1-3 below
    // "3.01"), TFrameQMB_BaseSettings (from "3.01").
    enum class Variant { QM, QMG, QMB };
    // The controls of a variant, one row each.
    static QList<ViSettingsRow> Rows(Variant variant);

    void UpdateFromModel() override;
    void StoreToModel() override;

    void ButtonSetBaseSettingsClick();
    // The change-password dialog, modal, with the page as its owner.
    void ButtonChangePasswordClick();

    template <class T = QWidget>
    T* Control(const QString& name) const
    {
        return Controls.Control<T>(name);
    }

    ViSettingsControls Controls;
    QLineEdit* EditPassword = nullptr;
    QLabel* LabelPassword = nullptr;
    QPushButton* ButtonChangePassword = nullptr;
    QPushButton* ButtonSetBaseSettings = nullptr;

protected:
    ViGeneralSettingsPage(TFormDornixVI* owner, Variant variant);
    // Over the network the password is changed only through the dialog.
    void ShowPasswordControls();
    // What a variant adds after the rows have moved.
    virtual void AfterUpdate() {}
    virtual void AfterStore() {}
};

// Model index 0 below firmware "3.01".
class TFrameQM_BaseSettings : public ViGeneralSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQM_BaseSettings(TFormDornixVI* owner);

protected:
    TFrameQM_BaseSettings(TFormDornixVI* owner, Variant variant);
    void AfterUpdate() override;
    void AfterStore() override;
};
