/*
 * Builds a grid with one row per digital input and connects it to the settings model through the
 * shared naming page. NamingInputs supplies the keys for rows, controls and object names, and both
 * transfer directions go through NamingModelOf with the same number conversions. The constructor
 * makes the controls, loads the choice lists, shows the model's values and then applies the
 * logging lock.
 */
#include "series/dornix_n/frmQNT_PulseInputSettings.h"
#include "device/ValueLabel.h"

#include "foundation/glbMain.h"
#include "series/dornix_n/DornixTNSettingsFile.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

TFrameQNT_PulseInputSettings::TFrameQNT_PulseInputSettings(TFormDornixTN* owner)
    : TFrameQN_Page(owner)
    , TInputNamingPage(this, false)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->addWidget(new QLabel(tr("DI Name"), panel), 0, 0);
    grid->addWidget(new QLabel(tr("DI Type"), panel), 0, 1);
    // Columns 0 and 1 hold the input's name and type, so the naming columns are shifted by two.
    for (int c = 0; c < NamingColumns(); ++c)
        grid->addWidget(new QLabel(NamingHeader(c), panel), 0, c + 2);
    int row = 1;
    for (const QString& input : NamingInputs()) {
        grid->addWidget(new QLabel(input, panel), row, 0);
        // "Counter" or "State", once the meter's input types are read.
        auto* type = new TValueLabel(panel);
        // The type label of the first input is thus found as "LabelDI1".
        type->setObjectName(QStringLiteral("Label") + input);
        grid->addWidget(type, row, 1);
        for (int c = 0; c < NamingColumns(); ++c)
            grid->addWidget(MakeNamingControl(panel, c, input), row, c + 2);
        ++row;
    }
    MakeNamingButtons(PanelButtom);
    PanelButtom->layout()->addWidget(ButtonAdvanced);
    PanelButtom->layout()->addWidget(ButtonUpdate);
    AddToContent(panel);
    // The lists come before the model's values, so that a stored category or unit has an item to
    // match.
    LoadChoiceLists();
    UpdateFromModel();
    LockWhileLogging();
}

QStringList TFrameQNT_PulseInputSettings::NamingInputs() const
{
    QStringList inputs;
    for (int input = 1; input <= TFormDornixTNForm::PulseInputCount; ++input)
        inputs << QStringLiteral("DI%1").arg(input);
    return inputs;
}

void TFrameQNT_PulseInputSettings::UpdateFromModel()
{
    if (Form())
        ShowNaming(NamingModelOf(Form()->Settings, &DornixTNNumberText, &ParseFloatLoose));
}

// The logging columns are worked out from the settings just stored, so the order matters. If a bad
// ratio stops StoreNaming, the columns keep their former state too.
void TFrameQNT_PulseInputSettings::StoreToModel()
{
    if (!Form())
        return;
    TDornixTNSettings& s = Form()->Settings;
    StoreNaming(NamingModelOf(s, &DornixTNNumberText, &ParseFloatLoose));
    // Only counting inputs are logged under their names.
    Form()->PulseInputColumns = DornixTNPulseInputColumns(s);
}
