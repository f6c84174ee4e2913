#pragma once

#include "series/selvar680/Selvar680TOUAccess.h"
#include "series/selvar680/frmSv680_Page.h"
#include "series/tou/TOUEditors.h"

// The submeter's time-of-use settings page ("TOU"): the shared editor over the series' logic form.
class TFrameSv680_TOUSettings : public TFrameSv680_Page {
    Q_OBJECT
public:
    explicit TFrameSv680_TOUSettings(TFormSelvar680* owner);
    void UpdateFromModel() override { Editor->UpdateFromModel(); }
    void StoreToModel() override { Editor->StoreToModel(); }
    // The parameter block (after the refresh): the fault words' report, when a bit is set.
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    SubmeterTOUEditor* Editor = nullptr;

private:
    Selvar680TOUAccess m_access;
};
