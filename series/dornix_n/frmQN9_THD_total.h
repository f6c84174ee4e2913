#pragma once

#include "series/dornix_n/frmQN_ViewPage.h"

// THD, odd and even THD, crest factors, THFF and K factors from "3.01".
class TFrameQN9_THD_total : public QNViewPage {
    Q_OBJECT
public:
    explicit TFrameQN9_THD_total(TFormDornixTN* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
};
