#pragma once

// The "Real-Time Metering" page of both models; it serves the page units TFrameSv680_Base (model
// 0) and TFrameSv687_Base (model 1), telling them apart by the model it is built for.

#include "series/selvar680/frmSv680_Page.h"

#include <QList>
#include <QString>

#include <cstdint>

// The "Real-Time Metering" page of both models: the incoming circuit and the chosen user. Model
// 0 (TFrameSv680_Base) shows active powers only, model 1 (TFrameSv687_Base) every quantity.
class TFrameSv680_RealTime : public TFrameSv680_UserPage {
    Q_OBJECT
public:
    explicit TFrameSv680_RealTime(TFormSelvar680* owner);
    QString PageClass() const override;
    void EnableUserLabels() override;

protected:
    void ShowReadings(uint16_t start, const QList<uint16_t>& words) override;

private:
    bool m_full;  // model 1: every quantity
};
