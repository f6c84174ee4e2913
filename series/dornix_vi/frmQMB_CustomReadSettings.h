#pragma once

#include "series/dornix_vi/frmQM_Base.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The network module's custom-read map: quantities picked category by category into at most
// 64 bytes (two per register), with the space used and remaining.
class TFrameQMB_CustomReadSettings : public TFrameQM_Page {
    Q_OBJECT
public:
    static constexpr int MapBytes = 64;

    explicit TFrameQMB_CustomReadSettings(TFormDornixVI* owner);

    // The names of the category the combo box shows, with their value-type suffixes.
    static void FillCustomReadParameterList(const QComboBox* category, QListWidget* list);

    void UpdateFromModel() override;
    void StoreToModel() override;

    void ComboDataTypeChange();
    void ButtonAddClick();
    void ButtonRemoveClick();
    void ButtonClearAllClick();
    void ButtonUpdateClick();

    QComboBox* ComboDataType;
    QListWidget* ListData;
    QListWidget* ListDataSet;
    QPushButton* ButtonAdd;
    QPushButton* ButtonRemove;
    QPushButton* ButtonClearAll;
    QPushButton* ButtonUpdate;
    QLineEdit* EditBytesUsed;
    QLineEdit* EditBytesRemaining;
    int BytesUsedCount = 0;
    int BytesRemainingCount = MapBytes;

protected:
    bool CheckBeforeWrite() override;

private:
    void ShowCounts();
};
