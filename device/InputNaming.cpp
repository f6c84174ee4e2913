/*
 * Lets the user name a meter's inputs and choose their category, unit, ratio and offset, and lists
 * the inputs that have a name. TInputNamingPage works on a TDevicePage: it derives both a
 * control's object name and its model field from the input and the column, so the same loops over
 * inputs and columns load, show, store and lock the grid. The controls must exist under the page
 * before any of those loops run. Apply stores the page to the model and then shows the model
 * again.
 */
#include "device/InputNaming.h"

#include "device/PageDialog.h"

#include "foundation/ProgramSettings.h"
#include "foundation/ShellHooks.h"
#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/DevicePage.h"
#include "device/EntryCheck.h"
#include "device/SettingsControls.h"
#include "device/frmAdvancedOptionsSettings.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The columns by their headers; a column's model field is input + "_" + header.
const char* const kNamingHeaders[] = {"Name", "Category", "Unit", "Ratio", "Offset"};

// Uses the untranslated header, so a field keeps its name in any interface language: input "X1"
// and column 3 give "X1_Ratio". The order of kNamingHeaders must match the column constants.
QString NamingKey(int column, const QString& input)
{
    return input + u'_' + QLatin1String(kNamingHeaders[column]);
}

}  // namespace

// Without program settings, callers share one static set filled with the default lists. It is
// returned writable, so a change made to it is seen by later callers.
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
    ReloadNamingChoices(category, analog ? lists.AnalogCategoryList : lists.PulseCategoryList);
    ReloadNamingChoices(unit, analog ? lists.AnalogUnitList : lists.PulseUnitList);
}

// True only when the dialog was accepted, which tells the caller to load its choices again.
bool EditInputNamingLists(QWidget* page, int kind)
{
    return RunPageDialog(TFormAdvancedOptionsSettings::CreateWithKind(page, InputNamingLists(), kind))
        == QDialog::Accepted;
}

// Gives positions in columns, not the inputs themselves: names at 0 and 2 alone give {0, 2}.
// Positions from most onwards are ignored.
QList<int> NamedInputs(const QList<TInputColumn>& columns, int most)
{
    QList<int> named;
    for (int k = 0; k < columns.size() && k < most; ++k)
        if (!columns[k].Name.isEmpty())
            named << k;
    return named;
}

// Brings the list up to date in place instead of clearing it, so rows that remain keep their
// selection. A row's number and its input's position differ once an unnamed input is skipped, so
// reading is called with the position.
void ShowNamedInputRows(QTreeWidget* list, const QList<TInputColumn>& columns, int most,
                        const std::function<QString(int)>& reading)
{
    const QList<int> named = NamedInputs(columns, most);
    for (int row = 0; row < named.size(); ++row) {
        const TInputColumn& input = columns[named[row]];
        while (list->topLevelItemCount() <= row)
            new QTreeWidgetItem(list);
        QTreeWidgetItem* item = list->topLevelItem(row);
        const QStringList cells = {input.Name, input.Category, reading(named[row]), input.Unit};
        for (int c = 0; c < cells.size(); ++c)
            if (item->text(c) != cells[c])
                item->setText(c, cells[c]);
        item->setForeground(2, TDevicePage::ValueColor());
    }
    // Surplus rows go from the end: five rows with three named inputs lose the last two.
    // takeTopLevelItem hands the item over, so it has to be deleted here.
    while (list->topLevelItemCount() > named.size())
        delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
}

TInputNamingPage::TInputNamingPage(TDevicePage* page, bool analog)
    : m_page(page)
    , m_analog(analog)
{
}

QString TInputNamingPage::NamingHeader(int column)
{
    return QCoreApplication::translate("TInputNamingPage", kNamingHeaders[column]);
}

// For input "X1" the columns give EditX1, ComboBoxX1, ComboBoxX1_Unit, EditX1_Ratio and
// EditX1_Offset. Making and finding a control both rely on this name.
QString TInputNamingPage::NamingControlName(int column, const QString& input)
{
    // The boxes are "ComboBox", the edits "Edit"; the name edit and the category box carry no
    // suffix of their own.
    const bool box = column == CategoryColumn || column == UnitColumn;
    const bool bare = column == NameColumn || column == CategoryColumn;
    return QLatin1String(box ? "ComboBox" : "Edit") + input + (bare ? QString() : u'_' + QLatin1String(kNamingHeaders[column]));
}

QWidget* TInputNamingPage::MakeNamingControl(QWidget* parent, int column, const QString& input) const
{
    QWidget* control = nullptr;
    if (column == CategoryColumn || column == UnitColumn) {
        control = new QComboBox(parent);
    } else {
        auto* edit = new QLineEdit(parent);
        if (column == NameColumn && !m_analog)
            edit->setMaxLength(40);
        control = edit;
    }
    control->setObjectName(NamingControlName(column, input));
    return control;
}

// Searches all of the page's descendants and gives null when the control was not made. The loops
// here use the result unchecked, so each input of NamingInputs needs a control in every column up
// to NamingColumns.
QWidget* TInputNamingPage::NamingControl(int column, const QString& input) const
{
    return m_page->findChild<QWidget*>(NamingControlName(column, input));
}

// The handlers capture this object but are disconnected only with the page or button, so this
// object must live as long as they do. LockWhileLogging needs both buttons made.
void TInputNamingPage::MakeNamingButtons(QWidget* parent)
{
    ButtonAdvanced = new QPushButton(QCoreApplication::translate("TInputNamingPage", "Advanced Options ..."), parent);
    ButtonAdvanced->setObjectName(QStringLiteral("ButtonAdvanced"));
    ButtonUpdate = new QPushButton(QCoreApplication::translate("TInputNamingPage", "Apply"), parent);
    ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    QObject::connect(ButtonAdvanced, &QPushButton::clicked, m_page, [this] { ButtonAdvancedClick(); });
    QObject::connect(ButtonUpdate, &QPushButton::clicked, m_page, [this] { ButtonUpdateClick(); });
}

void TInputNamingPage::LoadChoiceLists()
{
    const ProgramSettings& lists = InputNamingLists();
    for (const QString& input : NamingInputs())
        LoadNamingChoices(static_cast<QComboBox*>(NamingControl(CategoryColumn, input)),
                          static_cast<QComboBox*>(NamingControl(UnitColumn, input)), lists, m_analog);
}

// The kind of control decides how a field is read: boxes and the name edit take the text as
// stored, the remaining edits take a number formatted by the model.
void TInputNamingPage::ShowNaming(const NamingModel& model) const
{
    for (const QString& input : NamingInputs()) {
        for (int c = 0; c < NamingColumns(); ++c) {
            QWidget* control = NamingControl(c, input);
            const QString key = NamingKey(c, input);
            if (qobject_cast<QComboBox*>(control))
                ShowInControl(control, SettingsBind::ComboText, model.text(key));
            else if (c == NameColumn)
                ShowInControl(control, SettingsBind::Edit, model.text(key));
            else
                ShowInControl(control, SettingsBind::Edit, model.numberText(model.number(key)));
        }
    }
}

void TInputNamingPage::StoreNaming(const NamingModel& model) const
{
    // All numbers are parsed before the first write, so an entry refused by an exception leaves
    // the model's naming as it was. The loop goes column by column: a bad ratio of any input is
    // reported before a bad offset.
    QHash<QString, double> numbers;
    for (int c = RatioColumn; c < NamingColumns(); ++c)
        for (const QString& input : NamingInputs()) {
            // A refusal names the cell by its input and column as the grid shows them.
            const double value = EntryCheck::ForField(input + QStringLiteral(", ") + NamingHeader(c), [&] {
                return model.parseNumber(ValueOfControl(NamingControl(c, input), SettingsBind::Edit).toString());
            });
            // A ratio entered as 0 is stored as 1; an offset of 0 stays 0.
            numbers.insert(NamingKey(c, input), c == RatioColumn && value == 0.0 ? 1.0 : value);
        }
    for (int c = 0; c < NamingColumns(); ++c) {
        for (const QString& input : NamingInputs()) {
            QWidget* control = NamingControl(c, input);
            const QString key = NamingKey(c, input);
            if (auto* combo = qobject_cast<QComboBox*>(control))
                model.setText(key, NamingChoiceText(combo, model.text(key)));
            else if (c == NameColumn)
                model.setText(key, StripCategoryNameChars(ValueOfControl(control, SettingsBind::Edit).toString()));
            else
                model.setNumber(key, numbers.value(key));
        }
    }
}

// Only disables: a call made after logging has ended returns at once and does not enable the
// controls again.
void TInputNamingPage::LockWhileLogging()
{
    if (!Shell().LoggingActive())
        return;
    for (const QString& input : NamingInputs())
        for (int c = 0; c < NamingColumns(); ++c)
            NamingControl(c, input)->setEnabled(false);
    ButtonUpdate->setEnabled(false);
    ButtonAdvanced->setEnabled(false);
}

void TInputNamingPage::ButtonUpdateClick()
{
    try {
        m_page->StoreToModel();
    } catch (const ConversionError& error) {
        Prompt().error(error.message());
        // Returns before the refresh, so the refused entry stays on the page for the user to
        // correct.
        return;
    }
    // StoreNaming may store something other than what was typed, such as 1 for a ratio of 0, so
    // the page is shown again from the model.
    m_page->UpdateFromModel();
}

void TInputNamingPage::ButtonAdvancedClick()
{
    if (!EditInputNamingLists(m_page, m_analog ? TFormAdvancedOptionsSettings::AnalogKind : 0))
        return;
    // Edits not yet applied stay: only the lists changed.
    LoadChoiceLists();
    m_page->ShowModelKeepingChanges();
}
