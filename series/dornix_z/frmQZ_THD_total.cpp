/*
 * Builds the THD page from three value panels and shows the voltage and current part panels except
 * on model 3.
 */
#include "series/dornix_z/frmQZ_THD_total.h"

#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QFrame>

TFrameQZ_THD_total::TFrameQZ_THD_total(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 3)
{
    AddValuePanel(QStringLiteral("PanelTHD"), 2);
    PanelTHD_V_part = AddValuePanel(QStringLiteral("PanelTHD_V_part"), 4);
    PanelTHD_I_part = AddValuePanel(QStringLiteral("PanelTHD_I_part"), 3);
    // With no form the model is unknown, and both panels stay visible.
    const bool parts = !Form || Form->ModelNumber != 3;
    PanelTHD_V_part->setVisible(parts);
    PanelTHD_I_part->setVisible(parts);
}
