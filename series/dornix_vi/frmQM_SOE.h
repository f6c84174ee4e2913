#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/frmQM_Page.h"

// The 20 records of the digital inputs' sequence-of-events log; save.
class TFrameQM_SOE : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQM_SOE(TFormDornixVI* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    // Ten records of 8 words from row firstRow (0 or 10) on.
    void FillSOEList(const QList<uint16_t>& words, int firstRow);
    void ButtonSaveClick();

    QTreeWidget* ListViewSOE = nullptr;
    QLabel* LabelSOEPointer = nullptr;
    QLabel* LabelSOEModule = nullptr;
    QPushButton* ButtonSave = nullptr;
};
