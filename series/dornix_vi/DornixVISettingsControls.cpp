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
        case ViBind::ComboText:
        case ViBind::ComboAnyCase: {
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
        case ViBind::Radio:
        case ViBind::None: break;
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
    ShowKeyedField<&DornixVISettings::Choice>(control, bind, key, settings);
}

void StoreField(const QWidget* control, ViBind bind, const QString& key, DornixVISettings& settings)
{
    StoreKeyedField<&DornixVISettings::SetChoice>(control, bind, key, settings);
}

int RunModal(QDialog& dialog) { return ShowModalDialog ? ShowModalDialog(dialog) : dialog.exec(); }
