#include "series/dornix_vi/DornixVISettingsControls.h"

#include "series/dornix_vi/DornixVISettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QToolButton>

namespace {

QString Latin(const char* text) { return QString::fromLatin1(text); }

void PaintBase(QWidget* control, const QColor& color)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, color);
    control->setPalette(palette);
}

}  // namespace

QWidget* ViSettingsControls::Build(QWidget* parent, const QList<ViSettingsRow>& rows, int columns)
{
    m_rows += rows;
    auto* panel = new QWidget(parent);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    int boxes = 0;
    auto place = [&](QWidget* box) {
        grid->addWidget(box, boxes / columns, boxes % columns);
        ++boxes;
    };
    QHash<QString, QFormLayout*> forms;
    for (const ViSettingsRow& row : rows) {
        const QString& key = row.key;
        const QString& name = row.name;
        if (row.bind == ViBind::Radio) {
            QGroupBox* box = MakeRadioGroup(panel, name, QObject::tr(row.caption), row.items, row.items.size() > 4 ? 2 : 1);
            place(box);
            m_controls.insert(name, box);
            continue;
        }
        // "Caption|ObjectName" names a box whose caption another box shares.
        const QString group = Latin(row.group);
        QFormLayout* form = forms.value(group);
        if (!form) {
            auto* box = new QGroupBox(QObject::tr(group.section(u'|', 0, 0).toLatin1().constData()), panel);
            const QString boxName = group.section(u'|', 1, 1);
            if (!boxName.isEmpty())
                box->setObjectName(boxName);
            form = new QFormLayout(box);
            // A long caption goes above its field rather than being squeezed away.
            form->setRowWrapPolicy(QFormLayout::WrapLongRows);
            forms.insert(group, form);
            m_groups.insert(boxName.isEmpty() ? group : boxName, box);
            place(box);
        }
        QWidget* owner = form->parentWidget();
        QWidget* control = nullptr;
        QWidget* field = nullptr;
        switch (row.bind) {
        case ViBind::Edit: {
            auto* edit = new QLineEdit(owner);
            edit->setMinimumWidth(70);
            control = edit;
            field = edit;
            if (*row.upDown) {
                field = MakeUpDown(owner, edit, Latin(row.upDown), row.low, row.high);
                m_controls.insert(Latin(row.upDown), field->findChild<QWidget*>(Latin(row.upDown)));
            }
            break;
        }
        case ViBind::ComboIndex:
        case ViBind::ComboText: {
            auto* combo = new QComboBox(owner);
            combo->addItems(row.items);
            combo->setCurrentIndex(-1);
            control = combo;
            field = combo;
            break;
        }
        case ViBind::Check:
            control = new QCheckBox(QObject::tr(row.caption), owner);
            field = control;
            break;
        case ViBind::Radio: break;
        }
        control->setObjectName(name);
        if (*row.hint)
            control->setToolTip(QObject::tr(row.hint));
        m_controls.insert(name, control);
        field = WithUnit(field, Latin(row.unit), key.isEmpty() ? QString() : QStringLiteral("Label") + key + QStringLiteral("Unit"));
        if (row.bind == ViBind::Check || !*row.caption) {
            form->addRow(field);
            continue;
        }
        auto* label = new QLabel(QObject::tr(row.caption), owner);
        if (!key.isEmpty()) {
            label->setObjectName(QStringLiteral("Label") + key);
            m_labels.insert(key, label);
        }
        form->addRow(label, field);
    }
    return panel;
}

void ViSettingsControls::Add(const ViSettingsRow& row, QWidget* control)
{
    control->setObjectName(row.name);
    if (*row.hint)
        control->setToolTip(QObject::tr(row.hint));
    m_rows << row;
    m_controls.insert(row.name, control);
}

void ViSettingsControls::Show(const DornixVISettings& settings) const
{
    for (const ViSettingsRow& row : m_rows)
        if (!row.key.isEmpty())
            ShowField(Control(row.name), row.bind, row.key, settings);
}

void ViSettingsControls::Store(DornixVISettings& settings) const
{
    for (const ViSettingsRow& row : m_rows)
        if (!row.key.isEmpty())
            StoreField(Control(row.name), row.bind, row.key, settings);
}

void ShowField(QWidget* control, ViBind bind, const QString& key, const DornixVISettings& settings)
{
    switch (bind) {
    case ViBind::Edit: static_cast<QLineEdit*>(control)->setText(settings.Text(key)); break;
    case ViBind::ComboIndex: {
        auto* combo = static_cast<QComboBox*>(control);
        const int index = settings.Choice(key);
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        break;
    }
    case ViBind::ComboText: {
        auto* combo = static_cast<QComboBox*>(control);
        combo->setCurrentIndex(combo->findText(settings.Text(key), Qt::MatchExactly | Qt::MatchCaseSensitive));
        break;
    }
    case ViBind::Check: static_cast<QCheckBox*>(control)->setChecked(settings.Flag(key)); break;
    case ViBind::Radio: SetRadioGroupIndex(static_cast<QGroupBox*>(control), settings.Choice(key)); break;
    }
}

void StoreField(const QWidget* control, ViBind bind, const QString& key, DornixVISettings& settings)
{
    switch (bind) {
    case ViBind::Edit: settings.SetText(key, static_cast<const QLineEdit*>(control)->text()); break;
    case ViBind::ComboIndex: settings.SetChoice(key, static_cast<const QComboBox*>(control)->currentIndex()); break;
    case ViBind::ComboText: settings.SetText(key, static_cast<const QComboBox*>(control)->currentText()); break;
    case ViBind::Check: settings.SetFlag(key, static_cast<const QCheckBox*>(control)->isChecked()); break;
    case ViBind::Radio: settings.SetChoice(key, RadioGroupIndex(static_cast<const QGroupBox*>(control))); break;
    }
}

int RadioGroupIndex(const QGroupBox* group)
{
    if (!group)
        return -1;
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

void SetRadioGroupIndex(QGroupBox* group, int index)
{
    if (!group)
        return;
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < buttons.size(); ++i) {
        // Exclusive buttons cannot all be cleared while one is checked.
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(i == index);
        buttons[i]->setAutoExclusive(true);
    }
}

QGroupBox* MakeRadioGroup(QWidget* parent, const QString& name, const QString& title, const QStringList& items,
                          int columns)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(QObject::tr(items[i].toLatin1().constData()), box);
        button->setObjectName(name + QStringLiteral("_%1").arg(i));
        grid->addWidget(button, i / columns, i % columns);
    }
    return box;
}

QWidget* MakeUpDown(QWidget* parent, QLineEdit* edit, const QString& name, int low, int high)
{
    auto* field = new QWidget(parent);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit->setParent(field);
    row->addWidget(edit, 1);
    auto* buttons = new QWidget(field);
    buttons->setObjectName(name);
    auto* column = new QHBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int step : {1, -1}) {
        auto* button = new QToolButton(buttons);
        button->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        column->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, edit, [edit, step, low, high] {
            int value = edit->text().trimmed().toInt() + step;
            if (value > high)
                value = low;
            else if (value < low)
                value = high;
            edit->setText(QString::number(value));
        });
    }
    row->addWidget(buttons);
    return field;
}

QWidget* WithUnit(QWidget* field, const QString& unit, const QString& unitName)
{
    if (unit.isEmpty())
        return field;
    auto* box = new QWidget(field->parentWidget());
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    field->setParent(box);
    row->addWidget(field, 1);
    auto* label = new QLabel(unit, box);
    if (!unitName.isEmpty())
        label->setObjectName(unitName);
    row->addWidget(label);
    return box;
}

void PaintWindowColor(QWidget* control) { PaintBase(control, QPalette().color(QPalette::Base)); }

void PaintButtonFaceColor(QWidget* control)
{
    if (control)
        PaintBase(control, control->palette().color(QPalette::Button));
}

bool PaintedButtonFace(const QWidget* control)
{
    return control && control->palette().color(QPalette::Active, QPalette::Base)
                          == control->palette().color(QPalette::Active, QPalette::Button);
}

int RunModal(QDialog& dialog) { return ShowModalDialog ? ShowModalDialog(dialog) : dialog.exec(); }
