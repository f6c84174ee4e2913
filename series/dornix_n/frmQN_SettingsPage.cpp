#include "series/dornix_n/frmQN_SettingsPage.h"

#include "series/dornix_n/DornixTNSettings.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QWidget* MakeControl(QWidget* parent, const QNSettingsRow& row)
{
    switch (row.bind) {
    case QNBind::Edit: {
        auto* edit = new QLineEdit(parent);
        return edit;
    }
    case QNBind::ComboIndex:
    case QNBind::ComboText:
    case QNBind::ComboAnyCase: {
        auto* combo = new QComboBox(parent);
        combo->addItems(row.items);
        return combo;
    }
    case QNBind::Check:
        return new QCheckBox(row.caption, parent);
    case QNBind::Radio: {
        auto* box = new QGroupBox(row.caption, parent);
        // Two choices side by side; longer lists one below the other.
        QBoxLayout* layout = row.items.size() > 2 ? static_cast<QBoxLayout*>(new QVBoxLayout(box))
                                                  : static_cast<QBoxLayout*>(new QHBoxLayout(box));
        for (const QString& item : row.items)
            layout->addWidget(new QRadioButton(item, box));
        return box;
    }
    case QNBind::None: break;
    }
    return nullptr;
}

}  // namespace


QWidget* QNSettingsControls::Build(QWidget* parent, const QList<QNSettingsRow>& rows, int columns)
{
    m_qnRows = rows;
    auto* panel = new QWidget(parent);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    int boxes = 0;
    const auto place = [&](QWidget* box) {
        grid->addWidget(box, boxes / columns, boxes % columns);
        ++boxes;
    };
    for (const QNSettingsRow& row : rows) {
        QWidget* control = MakeControl(panel, row);
        control->setObjectName(row.name);
        if (*row.hint)
            control->setToolTip(QObject::tr(row.hint));
        m_controls.insert(row.name, control);
        if (row.bind == QNBind::Radio) {
            m_groups.insert(row.name, static_cast<QGroupBox*>(control));
            place(control);
            continue;
        }
        const QStringList group = QString::fromLatin1(row.group).split(u'|');
        const QString key = group.size() > 1 ? group[1] : group[0];
        QGroupBox* box = m_groups.value(key);
        if (!box) {
            box = new QGroupBox(QObject::tr(group[0].toLatin1().constData()), panel);
            if (group.size() > 1)
                box->setObjectName(group[1]);
            new QFormLayout(box);
            m_groups.insert(key, box);
            place(box);
        }
        control->setParent(box);
        auto* form = static_cast<QFormLayout*>(box->layout());
        QWidget* field = control;
        if (*row.unit) {
            field = new QWidget(box);
            auto* line = new QHBoxLayout(field);
            line->setContentsMargins(0, 0, 0, 0);
            control->setParent(field);
            line->addWidget(control, 1);
            auto* unit = new QLabel(QObject::tr(row.unit), field);
            unit->setObjectName(QStringLiteral("Label") + row.name + QStringLiteral("Unit"));
            line->addWidget(unit);
            m_units.insert(row.name, unit);
        }
        if (row.bind == QNBind::Check) {
            form->addRow(field);
            continue;
        }
        auto* label = new QLabel(row.caption, box);
        label->setObjectName(*row.labelName ? QString::fromLatin1(row.labelName) : QStringLiteral("Label") + row.name);
        m_labels.insert(row.name, label);
        form->addRow(label, field);
    }
    return panel;
}

void QNSettingsControls::Show(const TDornixTNSettings& settings) const
{
    for (const QNSettingsRow& row : m_qnRows)
        if (!row.key.isEmpty())
            ShowKeyedField<&TDornixTNSettings::Integer>(m_controls.value(row.name), row.bind, row.key, settings);
}

void QNSettingsControls::Store(TDornixTNSettings& settings) const
{
    for (const QNSettingsRow& row : m_qnRows)
        if (!row.key.isEmpty())
            StoreKeyedField<&TDornixTNSettings::SetInteger>(m_controls.value(row.name), row.bind, row.key, settings);
}

QNSettingsPage::QNSettingsPage(TFormDornixTN* owner, const QList<QNSettingsRow>& rows, int columns)
    : TFrameQN_Page(owner)
{
    QWidget* panel = Controls.Build(this, rows, columns);
    panel->setObjectName(QStringLiteral("PanelSettings"));
    AddToContent(panel);
}

QPushButton* QNSettingsPage::AddUpdateButton(const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption.isEmpty() ? tr("Update Device") : caption, PanelButtom);
    button->setObjectName(QLatin1String(name));
    PanelButtom->layout()->addWidget(button);
    return button;
}

void QNSettingsPage::UpdateFromModel()
{
    if (!Form())
        return;
    Controls.Show(Form()->Settings);
    AfterUpdate();
}

void QNSettingsPage::StoreToModel()
{
    if (!Form())
        return;
    BeforeStore();
    Controls.Store(Form()->Settings);
}
