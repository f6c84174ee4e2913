#include "device/InputNaming.h"

#include "device/PageDialog.h"

#include "app/ProgramSettings.h"
#include "app/ShellHooks.h"
#include "app/frmAdvancedOptionsSettings.h"

#include <QComboBox>
#include <QDialog>

#include <memory>

ProgramSettings& InputNamingLists()
{
    if (ProgramSettings* program = Shell().Program())
        return *program;
    static ProgramSettings defaults = [] {
        ProgramSettings s;
        s.PulseCategoryList = ProgramSettings::DefaultPulseCategories();
        s.PulseUnitList = ProgramSettings::DefaultPulseUnits();
        s.AnalogCategoryList = ProgramSettings::DefaultAnalogCategories();
        s.AnalogUnitList = ProgramSettings::DefaultAnalogUnits();
        return s;
    }();
    return defaults;
}

void LoadNamingChoices(QComboBox* category, QComboBox* unit, const ProgramSettings& lists, bool analog)
{
    category->clear();
    category->addItems(analog ? lists.AnalogCategoryList : lists.PulseCategoryList);
    unit->clear();
    unit->addItems(analog ? lists.AnalogUnitList : lists.PulseUnitList);
}

bool EditInputNamingLists(QWidget* page, int kind)
{
    return RunPageDialog(TFormAdvancedOptionsSettings::CreateWithKind(page, InputNamingLists(), kind))
        == QDialog::Accepted;
}
