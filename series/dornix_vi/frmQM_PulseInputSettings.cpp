/*
 * Builds the pages that name the I/O modules' inputs and ties them to the form's settings model.
 * The base constructor lays out a grid with one row per input and fills it through
 * UpdateFromModel; StoreToModel goes the other way and then rebuilds the form's logging columns
 * from the stored settings. The pulse page adds a counter reset, which is queued for the device
 * once the user has confirmed it.
 */
#include "series/dornix_vi/frmQM_PulseInputSettings.h"

#include "foundation/glbMain.h"
#include "device/InputNaming.h"
#include "series/dornix_vi/DornixVISettingsControls.h"
#include "series/dornix_vi/DornixVISettingsFile.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Turns the parser's empty result into a ConversionError quoting the text, so that the function
// handed to NamingModelOf can return a plain double. The throw is what stops StoreToModel at a bad
// entry.
double ParseRatio(const QString& text)
{
    const std::optional<double> value = ParseDornixVINumber(text);
    if (!value)
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return *value;
}

}  // namespace

ViInputNamingPage::ViInputNamingPage(TFormDornixVI* owner, bool analog)
    : TFrameQM_Page(owner)
    , TInputNamingPage(this, analog)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(panel);
    const int columns = NamingColumns();
    grid->addWidget(new QLabel(analog ? tr("AI Name") : tr("DI Name"), panel), 0, 0);
    for (int c = 0; c < columns; ++c)
        grid->addWidget(new QLabel(NamingHeader(c), panel), 0, c + 1);
    int row = 1;
    for (const QString& input : NamingInputs()) {
        // Splits the name after its two letters: "DI111" is captioned "DI_111".
        grid->addWidget(new QLabel(input.left(2) + u'_' + input.mid(2), panel), row, 0);
        for (int c = 0; c < columns; ++c)
            grid->addWidget(MakeNamingControl(panel, c, input), row, c + 1);
        if (!analog) {
            // The input's type, "Counter" or "State", once the module settings are read.
            auto* type = new QLabel(panel);
            // The label is named after the unsplit input, such as "LabelDI111", so it can be found
            // by the model's name.
            type->setObjectName(QStringLiteral("Label") + input);
            grid->addWidget(type, row, columns + 1);
        }
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    MakeNamingButtons(panel);
    buttons->addWidget(ButtonAdvanced);
    buttons->addWidget(ButtonUpdate);
    // After the loop, row is one past the last input, so the buttons land below the grid's inputs
    // and span its full width.
    grid->addLayout(buttons, row, 0, 1, columns + 2);
    Content->insertWidget(0, panel);
    LimitToReferenceWidth(panel);
    // The choice lists are loaded before the model's values are shown in the controls.
    LoadChoiceLists();
    UpdateFromModel();
    LockWhileLogging();
}

QStringList ViInputNamingPage::NamingInputs() const
{
    QStringList names;
    if (Analog()) {
        for (const DornixVIAnalogChannel& channel : DornixVIAnalogChannels())
            names << channel.name;
    } else {
        for (const DornixVIPulseChannel& channel : DornixVIPulseChannels())
            names << channel.name;
    }
    return names;
}

void ViInputNamingPage::UpdateFromModel()
{
    if (Form())
        ShowNaming(NamingModelOf(Form()->Settings, &DornixVINumberText, &ParseRatio));
}

void ViInputNamingPage::StoreToModel()
{
    if (!Form())
        return;
    // A conversion error leaves the method here, so StoreChannels is not reached and the logging
    // columns stay as they were.
    StoreNaming(NamingModelOf(Form()->Settings, &DornixVINumberText, &ParseRatio));
    StoreChannels();
}

// Uses the form without a null check; StoreToModel has already returned when there is none.
void ViInputNamingPage::StoreChannels()
{
    // Only counting inputs and inputs of fitted modules are logged under their names.
    TFormDornixVIForm* form = Form();
    if (Analog())
        form->AnalogInputColumns = DornixVIAnalogInputColumns(form->Settings, form->InputNamingPresence());
    else
        form->PulseInputColumns = DornixVIPulseInputColumns(form->Settings, form->InputNamingPresence());
}

// --- pulse inputs ----------------------------------------------------------------------------------

TFrameQM_PulseInputSettings::TFrameQM_PulseInputSettings(TFormDornixVI* owner)
    : ViInputNamingPage(owner, false)
{
    auto* row = new QHBoxLayout;
    ComboDIModule = new QComboBox(this);
    ComboDIModule->setObjectName(QStringLiteral("ComboDIModule"));
    ComboDIModule->addItems({"ZRQ-IO11", "ZRQ-IO21", "ZRQ-IO31", "ZRQ-IO12", "ZRQ-IO22", "ZRQ-IO32"});
    ComboDIModule->setCurrentIndex(0);
    ButtonResetDICounters = new QPushButton(tr("Reset DI Counters"), this);
    ButtonResetDICounters->setObjectName(QStringLiteral("ButtonResetDICounters"));
    row->addWidget(ComboDIModule);
    row->addWidget(ButtonResetDICounters);
    row->addStretch(1);
    // The base constructor put the naming panel at index 0, so index 1 places this row right below
    // it.
    Content->insertLayout(1, row);
    connect(ButtonResetDICounters, &QPushButton::clicked, this, &TFrameQM_PulseInputSettings::ButtonResetDICountersClick);
}

// Queues a Modbus write (function 10) of one register at 0x101C, two data bytes long, holding the
// module number. ZRQ-IO12 is at index 3 and goes out as 4, so reordering the combo's entries would
// reset another module.
void TFrameQM_PulseInputSettings::ButtonResetDICountersClick()
{
    if (!ConfirmCommand(tr("Are you sure you want to reset DI Counters of %1 module?").arg(ComboDIModule->currentText())))
        return;
    // Modules are numbered 1..6 in the list's order.
    Queue({QStringLiteral("01,10,10,1C,00,01,02") + WordToQueryBytes(ProgramWord(ComboDIModule->currentIndex() + 1))});
}
