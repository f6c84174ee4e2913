#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/selvar680/frmSv680_Page.h"

#include <QList>
#include <QString>

#include <cstdint>

// "Harmonics" (Selvar 687 with harmonics): the incoming voltages' harmonics and unbalance, and
// the currents of the chosen user, in one grid whose row 0 and column 0 hold the captions.
class TFrameSv687_Harmonious : public TFrameSv680_UserPage {
    Q_OBJECT
public:
    explicit TFrameSv687_Harmonious(TFormSelvar680* owner);
    void EnableUserLabels() override;

    QString Cell(int row, int column) const;

    QTableWidget* StringGridUI = nullptr;

protected:
    void ShowReadings(uint16_t start, const QList<uint16_t>& words) override;

private:
    void SetCell(int row, int column, const QString& text);
    void FillUserRow(int row, const QString& text);
};
