/*
 * Lets the user name the eight pulse inputs and give each a category, unit and ratio, held in the
 * program's own settings. The base class shows the model through the controls' key bindings, while
 * storing goes through StoreNaming, which checks all ratios before it writes anything. Choice
 * lists are loaded before the model is shown, so stored categories and units can find their
 * entries. Reports from the meter decide separately which inputs count pulses and which show a
 * state, and the cells of state inputs are locked.
 */
#include "series/selvar680/frmSv680_PulseInputSettings.h"

#include "foundation/ProgramSettings.h"
#include "foundation/SettingsFileValues.h"
#include "foundation/ShellHooks.h"
#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/InputNaming.h"
#include "device/SettingsControlTable.h"
#include "device/SettingsControls.h"
#include "device/SettingsWrite.h"
#include "series/selvar680/Selvar680SettingsFile.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace {

using B = Sv680Bind;
using F = TFormSelvar680Form;

}  // namespace

// The order of the last steps matters: the combo boxes need their entries before UpdateFromModel
// can select one, and LockWhileLogging looks up both buttons by name without a null check, so they
// must already exist.
TFrameSv680_PulseInputSettings::TFrameSv680_PulseInputSettings(TFormSelvar680* owner)
    : TFrameSv680_SettingsPage(owner)
{
    QWidget* panel = Main;
    QVBoxLayout* column = MainColumn;
    // The "DI Type" cell has no binding: it is not a setting, and ShowBlock fills it from the
    // meter's report. The other cells are tied to keys with the row number put in, so the ratio of
    // row 3 belongs to DI3_Ratio.
    column->addWidget(Controls.BuildTable(panel, {}, QStringLiteral("PanelInputs"), tr("DI Name"),
                                          Sv680Numbered(QStringLiteral("DI %1"), 1, 8),
                                          {{"DI Type", "LabelDI%1", B::None},
                                           {"Name", "EditDI%1", B::Edit, "DI%1_Name", {}, "", 40},
                                           {"Category", "ComboBoxDI%1", B::ComboAnyCase, "DI%1_Category"},
                                           {"Unit", "ComboBoxDI%1_Unit", B::ComboAnyCase, "DI%1_Unit"},
                                           {"Ratio", "EditDI%1_Ratio", B::Edit, "DI%1_Ratio"}}));
    QPushButton* advanced = AddButton(QStringLiteral("ButtonAdvanced"), tr("Advanced Options ..."));
    QPushButton* apply = AddButton(QStringLiteral("ButtonUpdate"), tr("Apply"));
    connect(advanced, &QPushButton::clicked, this, &TFrameSv680_PulseInputSettings::ButtonAdvancedClick);
    connect(apply, &QPushButton::clicked, this, &TFrameSv680_PulseInputSettings::ButtonUpdateClick);
    LoadChoiceLists();
    UpdateFromModel();
    LockWhileLogging();
}

// Runs at construction and again after the lists were edited, refilling the category and unit
// boxes of every input from the same lists.
void TFrameSv680_PulseInputSettings::LoadChoiceLists()
{
    const ProgramSettings& lists = InputNamingLists();
    for (int n = 1; n <= 8; ++n)
        LoadNamingChoices(Controls.Control<QComboBox>(QStringLiteral("ComboBoxDI%1").arg(n)),
                          Controls.Control<QComboBox>(QStringLiteral("ComboBoxDI%1_Unit").arg(n)), lists);
}

// Locks the four cells of each input and both buttons if logging is active at the time of the
// call; otherwise it leaves the page as it is.
void TFrameSv680_PulseInputSettings::LockWhileLogging()
{
    if (!Shell().LoggingActive())
        return;
    for (int n = 1; n <= 8; ++n)
        for (const char* name : {"EditDI%1", "ComboBoxDI%1", "ComboBoxDI%1_Unit", "EditDI%1_Ratio"})
            Controls.Control(QString::fromLatin1(name).arg(n))->setEnabled(false);
    for (const char* name : {"ButtonAdvanced", "ButtonUpdate"})
        findChild<QWidget*>(QLatin1String(name))->setEnabled(false);
}

// Replaces the base class's generic store, which passes over real-number fields and so would leave
// the ratios out.
void TFrameSv680_PulseInputSettings::StoreToModel() { StoreNaming(); }

bool TFrameSv680_PulseInputSettings::StoreNaming()
{
    F* form = Form();
    if (!form)
        return false;
    // Every ratio is read before anything is stored, so a bad one changes nothing; a ratio of 0
    // would log nothing but zeros and is stored as 1.
    QList<double> ratios;
    // First pass, reading only. With "abc" in the third row, n is 2, the refusal names DI3_Ratio,
    // and the method returns before the model is touched.
    for (int n = 0; n < 8; ++n) {
        const QString text = Controls.Control<QLineEdit>(QStringLiteral("EditDI%1_Ratio").arg(n + 1))->text().trimmed();
        const std::optional<double> ratio = ParseRegionalNumber(text);
        if (!ratio) {
            return ReportRefusal(*form, QStringLiteral("'%1' is not a valid floating point value for DI%2_Ratio")
                                            .arg(text)
                                            .arg(n + 1));
        }
        ratios << (*ratio == 0 ? 1.0 : *ratio);
    }
    TSelvar680Settings& s = form->Settings;
    for (int n = 0; n < 8; ++n) {
        s.PulseInputNames[n] = StripCategoryNameChars(Controls.Control<QLineEdit>(QStringLiteral("EditDI%1").arg(n + 1))->text());
        // A category or unit of another computer's lists shows no choice and stays as it was.
        s.PulseInputCategories[n] =
            NamingChoiceText(Controls.Control<QComboBox>(QStringLiteral("ComboBoxDI%1").arg(n + 1)), s.PulseInputCategories[n]);
        s.PulseInputUnits[n] =
            NamingChoiceText(Controls.Control<QComboBox>(QStringLiteral("ComboBoxDI%1_Unit").arg(n + 1)), s.PulseInputUnits[n]);
    }
    // Element by element: the page's controls are bound to these very fields.
    form->PulseInputRatios.resize(8, 1.0);
    for (int n = 0; n < 8; ++n)
        form->PulseInputRatios[n] = ratios[n];
    // Derived from the form, so it comes after the names, units and ratios are stored; built
    // earlier it would be given the old ones.
    form->PulseInputColumns = Selvar680PulseInputColumns(*form);
    return true;
}

void TFrameSv680_PulseInputSettings::ShowBlock(uint16_t start, const QList<uint16_t>&)
{
    if (start != 0x080F || !Form())
        return;
    // Each DI's kind as the meter reported it (the settings model holds what the user chose).
    for (int n = 1; n <= 8; ++n) {
        // Null means no kind is known for this input: its type stays blank and its cells are left
        // as they are, just as for a counter.
        const Selvar680MeterReports::DiKind* kind = Form()->ReportedDiKind(n - 1);
        const bool state = kind && kind->IsState;
        SetValue(Controls.Control<QLabel>(QStringLiteral("LabelDI%1").arg(n)),
                 !kind ? QString() : state ? tr("State") : tr("Counter"));
        if (!state)
            continue;
        for (const char* name : {"EditDI%1", "ComboBoxDI%1", "ComboBoxDI%1_Unit", "EditDI%1_Ratio"}) {
            QWidget* control = Controls.Control(QString::fromLatin1(name).arg(n));
            control->setEnabled(false);
            Sv680PaintButtonFace(control);
        }
    }
}

void TFrameSv680_PulseInputSettings::ButtonUpdateClick()
{
    // Showing the model again makes the stored form visible: a ratio typed as 0 turns into 1, and
    // a name appears without the characters that were stripped. After a refusal the typed text
    // stays for correction.
    if (StoreNaming())
        UpdateFromModel();
}

void TFrameSv680_PulseInputSettings::ButtonAdvancedClick()
{
    if (!EditInputNamingLists(this, 0))
        return;
    // Edits not yet applied stay: only the lists changed.
    LoadChoiceLists();
    ShowModelKeepingChanges();
}
