#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/ParameterPickPage.h"
#include "series/dornix_vi/frmQM_Page.h"

// The network module's custom-read map: quantities picked category by category into at most
// 64 bytes (two per register), with the space used and remaining.
class TFrameQMB_CustomReadSettings : public TFrameQM_Page, public TParameterPickPage {
    Q_OBJECT
public:
    static constexpr int MapBytes = 64;

    explicit TFrameQMB_CustomReadSettings(TFormDornixVI* owner);

    // The names of the category the combo box shows, with their value-type suffixes.
    static void FillCustomReadParameterList(const QComboBox* category, QListWidget* list);

    void UpdateFromModel() override;
    void StoreToModel() override;

    void ComboDataTypeChange() override;
    void ButtonUpdateClick();

    QPushButton* ButtonUpdate = nullptr;
    QListWidget* ListData = nullptr;
    QListWidget* ListDataSet = nullptr;
    int BytesUsedCount = 0;
    int BytesRemainingCount = MapBytes;

protected:
    bool CheckBeforeWrite() override;

    // Counted in bytes: four for the floats and 32-bit values, two for the others.
    std::optional<Pick> PickOf(int category, int row) const override;
    int EntryUnits(const QString& entry) const override;
    int PickedUnits() const override { return BytesUsedCount; }
    int RemainingBytes() const override { return BytesRemainingCount; }
    void SetPickedUnits(int units) override;
};
