#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/frmQM_Page.h"

// Maximum and minimum of 28 quantities with their time stamps; reset and save.
class TFrameQM_MaxMin : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQM_MaxMin(TFormDornixVI* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    // Records of 7 words from row firstRow on: 13 records for row 0, 12 for row 13.
    void FillMaxMinList(const QList<uint16_t>& words, int firstRow, bool minimum);
    void ButtonClearMaxMinClick();
    void ButtonSaveClick();

    QTreeWidget* ListViewMaxMin = nullptr;
    QPushButton* ButtonClearMaxMin = nullptr;
    QPushButton* ButtonSave = nullptr;
};
