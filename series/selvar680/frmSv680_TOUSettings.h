#pragma once

#include "series/selvar680/Selvar680TOUAccess.h"
#include "series/selvar680/frmSv680_Page.h"
#include "series/tou/TOUEditors.h"

// The submeter's time-of-use settings page ("TOU"): the shared editor over the series' logic form.
class TFrameSv680_TOUSettings : public TOUEditorPage<TFrameSv680_Page, SubmeterTOUEditor, Selvar680TOUAccess> {
    Q_OBJECT
public:
    explicit TFrameSv680_TOUSettings(TFormSelvar680* owner);
    // The parameter block (after the refresh): the fault words' report, when a bit is set.
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
};
