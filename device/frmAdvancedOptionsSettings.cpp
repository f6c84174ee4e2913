/*
 * Lets the user edit two lists of names, categories and units, side by side in one dialog. Both
 * groups run through the same handlers, each connection carrying its own set of controls and the
 * rule on empty entries. The list widgets are the working copy: they are filled from the settings
 * when the dialog is built, changed by Add and Delete, and copied back only on OK. The state of
 * the Add button is what keeps duplicates and unwanted empty entries out, so it must be brought up
 * to date after each change of the text or the list.
 */
#include "device/frmAdvancedOptionsSettings.h"

#include "foundation/ProgramSettings.h"
#include "foundation/glbMain.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Starts disabled, as nothing is typed or selected yet; the handlers enable it. It has no parent
// until a layout takes it in.
QPushButton* button(const QString& name, const QString& text)
{
    auto* result = new QPushButton(text);
    result->setObjectName(name);
    result->setEnabled(false);
    return result;
}

} // namespace

// Keeps a reference to the settings, which must outlive the dialog; the kind is stored because
// accept() has to choose the same pair of lists again.
TFormAdvancedOptionsSettings::TFormAdvancedOptionsSettings(ProgramSettings& settings, int kind, QWidget* parent)
    : QDialog(parent), settings_(settings), kind_(kind)
{
    setObjectName(QStringLiteral("FormAdvancedOptionsSettings"));
    setWindowTitle(QStringLiteral("Advanced Options "));
    EditAddCategory = new QLineEdit;
    EditAddCategory->setObjectName(QStringLiteral("EditAddCategory"));
    ListBoxCategory = new QListWidget;
    ListBoxCategory->setObjectName(QStringLiteral("ListBoxCategory"));
    ButtonAddCategory = button(QStringLiteral("ButtonAddCategory"), QStringLiteral("Add"));
    ButtonDeleteCategory = button(QStringLiteral("ButtonDeleteCategory"), QStringLiteral("Delete"));
    EditAddUnit = new QLineEdit;
    EditAddUnit->setObjectName(QStringLiteral("EditAddUnit"));
    ListBoxUnit = new QListWidget;
    ListBoxUnit->setObjectName(QStringLiteral("ListBoxUnit"));
    ButtonAddUnit = button(QStringLiteral("ButtonAddUnit"), QStringLiteral("Add"));
    ButtonDeleteUnit = button(QStringLiteral("ButtonDeleteUnit"), QStringLiteral("Delete"));

    const bool analog = kind == AnalogKind;
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    groups->addWidget(buildGroup(QStringLiteral("Category Definition"),
                                 {EditAddCategory, ListBoxCategory, ButtonAddCategory, ButtonDeleteCategory, false},
                                 analog ? settings.AnalogCategoryList : settings.PulseCategoryList, 40));
    // Units may include an empty entry, categories may not; a unit holds up to 20 characters, a
    // category up to 40.
    groups->addWidget(buildGroup(QStringLiteral("Unit Definition"),
                                 {EditAddUnit, ListBoxUnit, ButtonAddUnit, ButtonDeleteUnit, true},
                                 analog ? settings.AnalogUnitList : settings.PulseUnitList, 20));
    layout->addLayout(groups);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormAdvancedOptionsSettings::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormAdvancedOptionsSettings::reject);
    layout->addWidget(buttons);
}

TFormAdvancedOptionsSettings* TFormAdvancedOptionsSettings::CreateWithKind(QWidget* owner, ProgramSettings& settings,
                                                                           int kind)
{
    return new TFormAdvancedOptionsSettings(settings, kind, owner);
}

// The lambdas copy the group because the argument is a temporary that is gone once the constructor
// moves on; the controls it points to live as long as the dialog.
QWidget* TFormAdvancedOptionsSettings::buildGroup(const QString& title, const Group& group,
                                                  const QStringList& entries, int maxLength)
{
    group.edit->setMaxLength(maxLength);
    group.list->addItems(entries);
    // Fires for setText() too, so clicking an entry also updates the Add button.
    connect(group.edit, &QLineEdit::textChanged, this, [this, group] { editChanged(group); });
    connect(group.list, &QListWidget::itemClicked, this, [this, group] { entryClicked(group); });
    connect(group.add, &QPushButton::clicked, this, [this, group] { addClicked(group); });
    connect(group.remove, &QPushButton::clicked, this, [this, group] { deleteClicked(group); });

    auto* box = new QGroupBox(title);
    auto* grid = new QGridLayout(box);
    grid->addWidget(group.edit, 0, 0);
    grid->addWidget(group.add, 0, 1);
    grid->addWidget(group.list, 1, 0);
    grid->addWidget(group.remove, 1, 1, Qt::AlignTop);
    return box;
}

QStringList TFormAdvancedOptionsSettings::entries(const QListWidget* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result.append(list->item(i)->text());
    return result;
}

// Tests the stripped text, the form addClicked stores. The comparison is case-sensitive: with
// "Flow" in the list, "flow" can still be added.
void TFormAdvancedOptionsSettings::editChanged(const Group& group)
{
    const QString text = StripCategoryNameChars(group.edit->text());
    group.add->setEnabled((group.allowEmpty || !text.isEmpty()) && !entries(group.list).contains(text));
}

void TFormAdvancedOptionsSettings::entryClicked(const Group& group)
{
    if (QListWidgetItem* item = group.list->currentItem(); item && item->isSelected()) {
        group.edit->setText(item->text());
        group.remove->setEnabled(true);
    }
}

// Makes no check of its own and relies on editChanged having enabled the button. The text stays in
// the edit, so no textChanged follows and Add is disabled here, since the entry is now in the
// list.
void TFormAdvancedOptionsSettings::addClicked(const Group& group)
{
    group.list->addItem(StripCategoryNameChars(group.edit->text()));
    group.add->setEnabled(false);
}

void TFormAdvancedOptionsSettings::deleteClicked(const Group& group)
{
    const int row = group.list->currentRow();
    if (row >= 0 && group.list->currentItem()->isSelected()) {
        // takeItem() hands the item over to the caller, who must delete it.
        delete group.list->takeItem(row);
        // The entry that moved up into the row becomes current, or the new last one: deleting row
        // 2 of three entries leaves two, and min(2, 1) selects row 1.
        if (group.list->count() > 0)
            group.list->setCurrentRow(std::min(row, group.list->count() - 1));
    }
    entryClicked(group);
    // Needed besides entryClicked: when the last entry goes, the edit keeps its text and sends no
    // signal, yet that text may now be added again.
    editChanged(group);
    const QListWidgetItem* current = group.list->currentItem();
    if (!current || !current->isSelected())
        group.remove->setEnabled(false);
}

// Replaces both lists whole, in the order shown, before the dialog closes, so code that waits for
// its result finds the new lists in place.
void TFormAdvancedOptionsSettings::accept()
{
    const bool analog = kind_ == AnalogKind;
    (analog ? settings_.AnalogCategoryList : settings_.PulseCategoryList) = entries(ListBoxCategory);
    (analog ? settings_.AnalogUnitList : settings_.PulseUnitList) = entries(ListBoxUnit);
    QDialog::accept();
}
