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

namespace {

QString Latin(const char* text) { return QString::fromLatin1(text); }

}  // namespace

QWidget* ViSettingsControls::Build(QWidget* parent, const QList<ViSettingsRow>& rows, int columns)
{
    m_rows += rows;
    SettingsBoxGrid boxes(parent, columns);
    QWidget* panel = boxes.Panel();
    for (const ViSettingsRow& row : rows) {
        const QString& key = row.key;
        const QString& name = row.name;
        if (row.bind == ViBind::Radio) {
            QGroupBox* box = MakeRadioGroup(panel, name, QObject::tr(row.caption), row.items, row.items.size() > 4 ? 2 : 1);
            boxes.Place(box);
            m_controls.insert(name, box);
            continue;
        }
        QFormLayout* form = boxes.Form(Latin(row.group), m_groups);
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

int RunModal(QDialog& dialog) { return ShowModalDialog ? ShowModalDialog(dialog) : dialog.exec(); }
