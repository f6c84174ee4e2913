#pragma once

#include "series/selvar680/frmSv680_LogPage.h"

#include <QList>

#include <cstdint>

class TFrameSv680_SOE : public TFrameSv680_LogPage {
    Q_OBJECT
public:
    explicit TFrameSv680_SOE(TFormSelvar680* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

protected:
    // Each reply holds another entry of the log: kept by its entry while the page is out of view.
    void ShowKeptBlock(uint16_t entry, const QList<uint16_t>& words) override;
};
