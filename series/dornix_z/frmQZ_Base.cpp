/*
 * Sets up the page of real-time values as three value panels and greys the per-phase labels when
 * wiring is line-to-line. The labels are found by name, so PerPhaseLabels() must match the names
 * the panels give them.
 */
#include "series/dornix_z/frmQZ_Base.h"

#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QLabel>

TFrameQZ_Base::TFrameQZ_Base(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, 0)
{
    AddValuePanel(QStringLiteral("PanelVI"), 3);
    AddValuePanel(QStringLiteral("PanelPower"), 3);
    AddValuePanel(QStringLiteral("PanelOther"), 2);
}

const QStringList& TFrameQZ_Base::PerPhaseLabels()
{
    static const QStringList names = {
        "LabelVa_float", "LabelVb_float",  "LabelVc_float",  "LabelVnavg_float", "LabelPa_float",  "LabelPb_float",
        "LabelPc_float", "LabelQa_float",  "LabelQb_float",  "LabelQc_float",    "LabelSa_float",  "LabelSb_float",
        "LabelSc_float", "LabelPFa_float", "LabelPFb_float", "LabelPFc_float",   "LabelIn_float",
    };
    return names;
}

void TFrameQZ_Base::ApplyWiring(bool lineToLine)
{
    // A name without a label is skipped, and the labels are enabled again once the wiring is no
    // longer line-to-line.
    for (const QString& name : PerPhaseLabels())
        if (QLabel* label = Value(name))
            label->setEnabled(!lineToLine);
}
