#include "device/SettingsControls.h"

#include "app/glbMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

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

SettingsBoxGrid::SettingsBoxGrid(QWidget* parent, int columns, bool wrapLongRows)
    : m_panel(new QWidget(parent))
    , m_grid(new QGridLayout(m_panel))
    , m_columns(columns)
    , m_wrapLongRows(wrapLongRows)
{
    m_grid->setContentsMargins(0, 0, 0, 0);
}

void SettingsBoxGrid::Place(QWidget* box)
{
    m_grid->addWidget(box, m_boxes / m_columns, m_boxes % m_columns);
    ++m_boxes;
}

QFormLayout* SettingsBoxGrid::Form(const QString& group, QHash<QString, QGroupBox*>& groups)
{
    QFormLayout* form = m_forms.value(group);
    if (form)
        return form;
    // "Caption|ObjectName" names a box whose caption another box shares.
    auto* box = new QGroupBox(QObject::tr(group.section(u'|', 0, 0).toLatin1().constData()), m_panel);
    const QString boxName = group.section(u'|', 1, 1);
    if (!boxName.isEmpty())
        box->setObjectName(boxName);
    form = new QFormLayout(box);
    // A long caption goes above its field rather than being squeezed away.
    if (m_wrapLongRows)
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_forms.insert(group, form);
    groups.insert(boxName.isEmpty() ? group : boxName, box);
    Place(box);
    return form;
}

int CheckedRadioIndex(const QList<QRadioButton*>& buttons)
{
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

void ClearRadioButtons(const QList<QRadioButton*>& buttons)
{
    for (QRadioButton* button : buttons) {
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(exclusive);
    }
}

void SetCheckedRadioIndex(const QList<QRadioButton*>& buttons, int index)
{
    if (index >= 0 && index < buttons.size())
        buttons[index]->setChecked(true);
    else
        ClearRadioButtons(buttons);
}

int RadioGroupIndex(const QGroupBox* group)
{
    return group ? CheckedRadioIndex(group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) : -1;
}

void SetRadioGroupIndex(QGroupBox* group, int index)
{
    if (group)
        SetCheckedRadioIndex(group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly), index);
}

SettingsValueKind ValueKindOf(SettingsBind bind)
{
    switch (bind) {
    case SettingsBind::Edit:
    case SettingsBind::ComboText:
    case SettingsBind::ComboAnyCase: return SettingsValueKind::Text;
    case SettingsBind::ComboIndex:
    case SettingsBind::Radio: return SettingsValueKind::Index;
    case SettingsBind::Check: return SettingsValueKind::Flag;
    case SettingsBind::None: break;
    }
    return SettingsValueKind::None;
}

void ShowInControl(QWidget* control, SettingsBind bind, const QVariant& value)
{
    switch (bind) {
    case SettingsBind::Edit: static_cast<QLineEdit*>(control)->setText(value.toString()); break;
    case SettingsBind::ComboIndex: {
        auto* combo = static_cast<QComboBox*>(control);
        const int index = value.toInt();
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        break;
    }
    case SettingsBind::ComboText:
    case SettingsBind::ComboAnyCase: {
        auto* combo = static_cast<QComboBox*>(control);
        const QString text = value.toString();
        const Qt::CaseSensitivity cs = bind == SettingsBind::ComboText ? Qt::CaseSensitive : Qt::CaseInsensitive;
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (QString::compare(combo->itemText(i), text, cs) == 0)
                found = i;
        combo->setCurrentIndex(found);
        break;
    }
    case SettingsBind::Check: static_cast<QCheckBox*>(control)->setChecked(value.toBool()); break;
    case SettingsBind::Radio: SetRadioGroupIndex(static_cast<QGroupBox*>(control), value.toInt()); break;
    case SettingsBind::None: break;
    }
}

QVariant ValueOfControl(const QWidget* control, SettingsBind bind)
{
    switch (bind) {
    case SettingsBind::Edit: return static_cast<const QLineEdit*>(control)->text();
    case SettingsBind::ComboIndex: return static_cast<const QComboBox*>(control)->currentIndex();
    case SettingsBind::ComboText:
    case SettingsBind::ComboAnyCase: return static_cast<const QComboBox*>(control)->currentText();
    case SettingsBind::Check: return static_cast<const QCheckBox*>(control)->isChecked();
    case SettingsBind::Radio: return RadioGroupIndex(static_cast<const QGroupBox*>(control));
    case SettingsBind::None: break;
    }
    return {};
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

QString UpDownStep(const QString& text, int step, int low, int high, UpDownRule rule)
{
    bool ok = false;
    int value = text.trimmed().toInt(&ok);
    switch (rule) {
    case UpDownRule::WrapPast:
    case UpDownRule::WrapPastFromLow:
        if (ok || rule == UpDownRule::WrapPast)
            value += step;
        else
            value = low;
        if (value > high)
            value = low;
        else if (value < low)
            value = high;
        break;
    case UpDownRule::WrapAtEnds:
        if (!ok)
            value = low;
        else if (step > 0)
            value = value >= high ? low : value + 1;
        else
            value = value <= low ? high : value - 1;
        break;
    case UpDownRule::Clamp:
        value = std::clamp(value + step, low, high);
        break;
    }
    return QString::number(value);
}

QWidget* MakeUpDownArrows(QWidget* parent, QLineEdit* edit, int low, int high, UpDownRule rule,
                          const UpDownLook& look)
{
    auto* buttons = new QWidget(parent);
    if (!look.box.isEmpty())
        buttons->setObjectName(look.box);
    QBoxLayout* column = look.vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(buttons))
                                       : static_cast<QBoxLayout*>(new QHBoxLayout(buttons));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int step : {1, -1}) {
        auto* button = new QToolButton(buttons);
        button->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        const QString& name = step > 0 ? look.up : look.down;
        if (!name.isEmpty())
            button->setObjectName(name);
        if (look.arrowWidth > 0 && look.vertical) {
            // The pair stands as one control beside its edit: each arrow half the edit's height.
            button->setFixedWidth(look.arrowWidth);
            button->setMinimumHeight(look.arrowHeight);
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        } else if (look.arrowWidth > 0) {
            button->setFixedSize(look.arrowWidth, look.arrowHeight);
        }
        column->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, edit, [edit, step, low, high, rule] {
            edit->setText(UpDownStep(edit->text(), step, low, high, rule));
        });
    }
    return buttons;
}

QWidget* MakeUpDownField(QWidget* parent, QLineEdit* edit, int low, int high, UpDownRule rule,
                         const UpDownLook& look)
{
    auto* field = new QWidget(parent);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit->setParent(field);
    row->addWidget(edit, 1);
    row->addWidget(MakeUpDownArrows(field, edit, low, high, rule, look));
    return field;
}

QWidget* MakeUpDown(QWidget* parent, QLineEdit* edit, const QString& name, int low, int high)
{
    return MakeUpDownField(parent, edit, low, high, UpDownRule::WrapPast, {name});
}

QWidget* MakeUpDownEdit(QWidget* parent, QLineEdit* edit, int low, int high, UpDownRule rule)
{
    const QString name = edit->objectName();
    return MakeUpDownField(parent, edit, low, high, rule,
                           {{}, name + QStringLiteral("Up"), name + QStringLiteral("Down")});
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

QString NamingChoiceText(const QComboBox* box, const QString& stored)
{
    if (box->currentIndex() < 0 && box->currentText().isEmpty())
        return stored;
    return StripCategoryNameChars(box->currentText());
}

QDateEdit* NewDatePicker(QWidget* parent, const QString& name, const QDate& date)
{
    auto* picker = new QDateEdit(date, parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    return picker;
}

QTimeEdit* NewTimePicker(QWidget* parent, const QString& name, const QTime& time)
{
    auto* picker = new QTimeEdit(time, parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}
