#pragma once

#include "series/dornix_z/frmQZ_Page.h"

#include <QStringList>

class TFormDornixZ;

// Page 0: the real-time values; with line-to-line wiring the per-phase values are greyed.
class TFrameQZ_Base : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_Base(TFormDornixZ* frame);
    void ApplyWiring(bool lineToLine) override;
    static const QStringList& PerPhaseLabels();
};
