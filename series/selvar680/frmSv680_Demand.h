#pragma once

// The "Demand" page of both models; it serves the page units TFrameSv680_Demand (model 0) and
// TFrameSv687_Demand (model 1), telling them apart by the model it is built for.

#include "foundation/WidgetsFwd.h"
#include "series/selvar680/frmSv680_Page.h"

#include <QList>
#include <QString>

#include <cstdint>

// The "Demand" page of both models: present, predicted and maximum demand with its time, of the
// incoming circuit and the chosen user. Model 0 (TFrameSv680_Demand) shows active powers only,
// model 1 (TFrameSv687_Demand) currents and all three powers.
class TFrameSv680_Demand : public TFrameSv680_UserPage {
    Q_OBJECT
public:
    explicit TFrameSv680_Demand(TFormSelvar680* owner);
    QString PageClass() const override;
    void EnableUserLabels() override;
    void ButtonClearDemaClick();

protected:
    void ShowReadings(uint16_t start, const QList<uint16_t>& words) override;

private:
    // The first register of a demand group (-1: none shown): quantity 0..3 (I, P, Q, S),
    // phase 0..3 (A, B, C, total), of the incoming circuit or the user.
    int GroupRegister(bool user, int quantity, int phase) const;
    QLabel* ValueOf(bool user, int quantity, int phase, int column) const;

    bool m_full;
};
