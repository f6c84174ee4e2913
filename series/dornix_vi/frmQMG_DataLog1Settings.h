#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/ParameterPickPage.h"
#include "series/dornix_vi/frmQM_Page.h"

// The settings of one on-board data log (1, 2 or 3): its register list composed from the
// parameter catalogue, its share of the log memory on a track bar, the logging mode and interval,
// and the space a record takes. The three pages are this design with their own log's fields.
class ViDataLogSettingsPage : public TFrameQM_Page, public TDataLogSettingsPage {
    Q_OBJECT
public:
    // The names of the category the combo box shows; the energies of the phases only for the
    // firmwares that log them. Nothing for no category.
    static void FillDataLogParameterList(const TFormDornixVIForm* form, const QComboBox* category, QListWidget* list);

    void UpdateFromModel() override;
    void StoreToModel() override;

    void ComboDataTypeChange() override;
    void TrackBarChange(int position);
    void ButtonUpdateClick();

    // The lower end of this log's sectors on the bar: where the log before it ends.
    int LowerEnd() const;

    QPushButton* ButtonUpdate = nullptr;
    int SelectionStart = 0;
    int SelectionEnd = 0;

protected:
    ViDataLogSettingsPage(TFormDornixVI* owner, int log);
    bool CheckBeforeWrite() override;
    bool ConfirmFurther() override;

    std::optional<Pick> PickOf(int category, int row) const override;
    int EntryUnits(const QString& entry) const override;

private:
    QString Key(const char* field) const;
};

class TFrameQMG_DataLog1Settings : public ViDataLogSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQMG_DataLog1Settings(TFormDornixVI* owner);
};
