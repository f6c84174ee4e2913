#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/ParameterPickPage.h"
#include "series/selvar680/frmSv680_Page.h"

// The settings page of one on-board data log: the registers it records, chosen by category from
// the logic form's catalogue; its share of the memory sectors; the interval; the logging mode.
// The three logs' pages differ only in the log they edit: it serves the page units
// TFrameSv680_DataLog1Settings, TFrameSv680_DataLog2Settings and TFrameSv680_DataLog3Settings.
class TFrameSv680_DataLogSettings : public TFrameSv680_Page, public TDataLogSettingsPage {
    Q_OBJECT
public:
    void UpdateFromModel() override;
    void StoreToModel() override;

    void ComboDataTypeChange() override;
    void ButtonUpdateClick();
    // The sector bar moved: this log's sectors are the bar's position less the end of the
    // sectors of the log before.
    void TrackBarChange();

    QPushButton* ButtonUpdate = nullptr;

protected:
    TFrameSv680_DataLogSettings(TFormSelvar680* owner, int log);

    // Harmonics take one register, the other values two.
    std::optional<Pick> PickOf(int category, int row) const override;
    int EntryUnits(const QString& entry) const override;

private:
    // The end of the sectors of the log before, 0 for data log 1.
    int LowerSectorBound() const;
};

class TFrameSv680_DataLog1Settings : public TFrameSv680_DataLogSettings {
    Q_OBJECT
public:
    explicit TFrameSv680_DataLog1Settings(TFormSelvar680* owner) : TFrameSv680_DataLogSettings(owner, 0) {}
};

class TFrameSv680_DataLog2Settings : public TFrameSv680_DataLogSettings {
    Q_OBJECT
public:
    explicit TFrameSv680_DataLog2Settings(TFormSelvar680* owner) : TFrameSv680_DataLogSettings(owner, 1) {}
};

class TFrameSv680_DataLog3Settings : public TFrameSv680_DataLogSettings {
    Q_OBJECT
public:
    explicit TFrameSv680_DataLog3Settings(TFormSelvar680* owner) : TFrameSv680_DataLogSettings(owner, 2) {}
};
