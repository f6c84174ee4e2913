#include "series/selvar680/frmSv680_SettingsPage.h"

#include "app/UserPrompt.h"
#include "app/glbMain.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <variant>

namespace {

QString Latin(const char* text) { return QString::fromLatin1(text); }
QString Tr(const char* text) { return TFrameSv680_SettingsPage::tr(text); }

void PaintBase(QWidget* control, const QColor& color)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, color);
    control->setPalette(palette);
}

QWidget* WithUnit(QWidget* field, const QString& unit)
{
    if (unit.isEmpty())
        return field;
    auto* box = new QWidget(field->parentWidget());
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    field->setParent(box);
    row->addWidget(field, 1);
    row->addWidget(new QLabel(Tr(unit.toLatin1().constData()), box));
    return box;
}

int FindText(const QComboBox* combo, const QString& text, Qt::CaseSensitivity cs)
{
    for (int i = 0; i < combo->count(); ++i)
        if (QString::compare(combo->itemText(i), text, cs) == 0)
            return i;
    return -1;
}

// One control from its field.
struct ShowField {
    QWidget* control;
    Sv680Bind bind;
    void operator()(QString* text) const
    {
        switch (bind) {
        case Sv680Bind::Edit: static_cast<QLineEdit*>(control)->setText(*text); break;
        case Sv680Bind::ComboText:
        case Sv680Bind::ComboAnyCase: {
            auto* combo = static_cast<QComboBox*>(control);
            combo->setCurrentIndex(
                FindText(combo, *text, bind == Sv680Bind::ComboText ? Qt::CaseSensitive : Qt::CaseInsensitive));
            break;
        }
        default: break;
        }
    }
    void operator()(int* value) const
    {
        if (bind == Sv680Bind::ComboIndex) {
            auto* combo = static_cast<QComboBox*>(control);
            combo->setCurrentIndex(*value >= 0 && *value < combo->count() ? *value : -1);
        } else if (bind == Sv680Bind::Radio) {
            SetSv680RadioIndex(static_cast<QGroupBox*>(control), *value);
        }
    }
    void operator()(bool* flag) const
    {
        if (bind == Sv680Bind::Check)
            static_cast<QCheckBox*>(control)->setChecked(*flag);
    }
    void operator()(double* value) const
    {
        if (bind == Sv680Bind::Edit)
            static_cast<QLineEdit*>(control)->setText(Selvar680RealText(*value));
    }
    void operator()(QDate*) const {}
    void operator()(QTime*) const {}
};

// One field from its control.
struct StoreField {
    const QWidget* control;
    Sv680Bind bind;
    void operator()(QString* text) const
    {
        if (bind == Sv680Bind::Edit)
            *text = static_cast<const QLineEdit*>(control)->text();
        else if (bind == Sv680Bind::ComboText || bind == Sv680Bind::ComboAnyCase)
            *text = static_cast<const QComboBox*>(control)->currentText();
    }
    void operator()(int* value) const
    {
        if (bind == Sv680Bind::ComboIndex)
            *value = static_cast<const QComboBox*>(control)->currentIndex();
        else if (bind == Sv680Bind::Radio)
            *value = Sv680RadioIndex(static_cast<const QGroupBox*>(control));
    }
    void operator()(bool* flag) const
    {
        if (bind == Sv680Bind::Check)
            *flag = static_cast<const QCheckBox*>(control)->isChecked();
    }
    // The pulse-input page takes its ratios itself, stopping at the first that is no number.
    void operator()(double*) const {}
    void operator()(QDate*) const {}
    void operator()(QTime*) const {}
};

QGroupBox* MakeRadioGroup(QWidget* parent, const QString& name, const QString& title, const QStringList& items,
                          int columns)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(Tr(items[i].toLatin1().constData()), box);
        button->setObjectName(name + QStringLiteral("_%1").arg(i));
        grid->addWidget(button, i / columns, i % columns);
    }
    return box;
}

}  // namespace

// --- controls -------------------------------------------------------------------------------------

QWidget* Sv680SettingsControls::MakeControl(QWidget* owner, Sv680Bind bind, const QString& name,
                                            const QString& caption, const QStringList& items, const QString& hint,
                                            int maxLength)
{
    QWidget* control = nullptr;
    switch (bind) {
    case Sv680Bind::Edit: {
        auto* edit = new QLineEdit(owner);
        edit->setMinimumWidth(60);
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        control = edit;
        break;
    }
    case Sv680Bind::ComboIndex:
    case Sv680Bind::ComboText:
    case Sv680Bind::ComboAnyCase: {
        auto* combo = new QComboBox(owner);
        for (const QString& item : items)
            combo->addItem(Tr(item.toLatin1().constData()));
        combo->setCurrentIndex(-1);
        control = combo;
        break;
    }
    case Sv680Bind::Check: control = new QCheckBox(caption, owner); break;
    case Sv680Bind::None:
        control = caption.isEmpty() ? static_cast<QWidget*>(new QLabel(owner))
                                    : static_cast<QWidget*>(new QPushButton(caption, owner));
        break;
    case Sv680Bind::Radio: break;
    }
    control->setObjectName(name);
    if (!hint.isEmpty())
        control->setToolTip(hint);
    m_controls.insert(name, control);
    return control;
}

QWidget* Sv680SettingsControls::Build(QWidget* parent, const QList<Sv680Row>& rows, int columns)
{
    auto* panel = new QWidget(parent);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    int boxes = 0;
    auto place = [&](QWidget* box) {
        grid->addWidget(box, boxes / columns, boxes % columns);
        ++boxes;
    };
    QHash<QString, QFormLayout*> forms;
    for (const Sv680Row& row : rows) {
        const QString name = Latin(row.name);
        const QString key = Latin(row.key);
        if (row.bind == Sv680Bind::Radio) {
            QGroupBox* box = MakeRadioGroup(panel, name, Tr(row.caption), row.items, row.high > 0 ? row.high : 1);
            place(box);
            m_controls.insert(name, box);
            m_groups.insert(name, box);
            m_bindings.append({box, row.bind, key});
            continue;
        }
        const QString group = Latin(row.group);
        QFormLayout* form = forms.value(group);
        if (!form) {
            auto* box = new QGroupBox(Tr(group.section(u'|', 0, 0).toLatin1().constData()), panel);
            const QString boxName = group.section(u'|', 1, 1);
            if (!boxName.isEmpty())
                box->setObjectName(boxName);
            form = new QFormLayout(box);
            form->setRowWrapPolicy(QFormLayout::WrapLongRows);
            forms.insert(group, form);
            m_groups.insert(boxName.isEmpty() ? group : boxName, box);
            place(box);
        }
        QWidget* owner = form->parentWidget();
        const bool check = row.bind == Sv680Bind::Check;
        QWidget* control =
            MakeControl(owner, row.bind, name, check ? Tr(row.caption) : QString(), row.items, Tr(row.hint), row.maxLength);
        if (row.bind != Sv680Bind::None)
            m_bindings.append({control, row.bind, key});
        QWidget* field = control;
        if (*row.upDown) {
            field = Sv680UpDown(owner, static_cast<QLineEdit*>(control), Latin(row.upDown), row.low, row.high);
            m_controls.insert(Latin(row.upDown), field->findChild<QWidget*>(Latin(row.upDown)));
        }
        field = WithUnit(field, Latin(row.unit));
        if (check || !*row.caption) {
            form->addRow(field);
            continue;
        }
        auto* label = new QLabel(Tr(row.caption), owner);
        label->setObjectName(*row.labelName ? Latin(row.labelName) : QStringLiteral("Label") + key);
        m_controls.insert(label->objectName(), label);
        form->addRow(label, field);
    }
    return panel;
}

QGroupBox* Sv680SettingsControls::BuildTable(QWidget* parent, const QString& title, const QString& boxName,
                                             const QString& corner, const QStringList& rowCaptions,
                                             const QList<Sv680Column>& columns, int first)
{
    auto* box = new QGroupBox(title, parent);
    if (!boxName.isEmpty())
        box->setObjectName(boxName);
    m_groups.insert(boxName.isEmpty() ? title : boxName, box);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(corner, box), 0, 0);
    for (int c = 0; c < columns.size(); ++c)
        grid->addWidget(new QLabel(Tr(columns[c].header), box), 0, c + 1);
    for (int r = 0; r < rowCaptions.size(); ++r) {
        const int n = first + r;
        grid->addWidget(new QLabel(rowCaptions[r], box), r + 1, 0);
        for (int c = 0; c < columns.size(); ++c) {
            const Sv680Column& column = columns[c];
            const QString caption = *column.caption ? Tr(column.caption).arg(n) : QString();
            if (!*column.name) {
                // A fixed caption beside the controls.
                grid->addWidget(new QLabel(caption, box), r + 1, c + 1);
                continue;
            }
            QWidget* control = MakeControl(box, column.bind, Latin(column.name).arg(n), caption, column.items,
                                           Tr(column.hint), column.maxLength);
            if (column.bind != Sv680Bind::None)
                m_bindings.append({control, column.bind, Latin(column.key).arg(n)});
            grid->addWidget(control, r + 1, c + 1);
        }
    }
    return box;
}

void Sv680SettingsControls::Show(QHash<QString, Selvar680FieldRef>& fields) const
{
    for (const Binding& b : m_bindings) {
        auto field = fields.find(b.key);
        if (field != fields.end())
            std::visit(ShowField{b.control, b.bind}, *field);
    }
}

void Sv680SettingsControls::Store(QHash<QString, Selvar680FieldRef>& fields) const
{
    for (const Binding& b : m_bindings) {
        auto field = fields.find(b.key);
        if (field != fields.end())
            std::visit(StoreField{b.control, b.bind}, *field);
    }
}

// --- page -----------------------------------------------------------------------------------------

TFrameSv680_SettingsPage::TFrameSv680_SettingsPage(TFormSelvar680* owner)
    : TFrameSv680_Page(owner)
{
    if (Form())
        for (const Selvar680FileKey& key : Selvar680FileKeys(*Form()))
            Fields.insert(key.key, key.field);
    Main = AddPanel(QStringLiteral("PanelMain"));
    MainColumn = new QVBoxLayout(Main);
    MainColumn->setContentsMargins(0, 0, 0, 0);
}

void TFrameSv680_SettingsPage::UpdateFromModel() { Controls.Show(Fields); }

void TFrameSv680_SettingsPage::StoreToModel() { Controls.Store(Fields); }

bool TFrameSv680_SettingsPage::UpdateDevice(const std::function<bool()>& writer)
{
    if (!ConfirmCommand(tr("Are you sure you want to send these parameters to the device?")))
        return false;
    StoreToModel();
    return writer();
}

QPushButton* TFrameSv680_SettingsPage::AddButton(const QString& name, const QString& caption)
{
    if (!m_buttons) {
        m_buttons = new QHBoxLayout;
        m_buttons->addStretch(1);
        MainColumn->addLayout(m_buttons);
    }
    auto* button = new QPushButton(caption, Main);
    button->setObjectName(name);
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

bool TFrameSv680_SettingsPage::FirmwareBelow(const char* version) const
{
    return !Form() || Form()->FirmwareBelow(version);
}

// --- helpers --------------------------------------------------------------------------------------

int Sv680RadioIndex(const QGroupBox* group)
{
    if (!group)
        return -1;
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

void SetSv680RadioIndex(QGroupBox* group, int index)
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

QWidget* Sv680UpDown(QWidget* parent, QLineEdit* edit, const QString& name, int low, int high)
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

void Sv680PaintWindow(QWidget* control) { PaintBase(control, QPalette().color(QPalette::Base)); }

void Sv680PaintButtonFace(QWidget* control)
{
    if (control)
        PaintBase(control, control->palette().color(QPalette::Button));
}

bool Sv680PaintedButtonFace(const QWidget* control)
{
    return control
        && control->palette().color(QPalette::Active, QPalette::Base)
               == control->palette().color(QPalette::Active, QPalette::Button);
}

int Sv680RunModal(QDialog& dialog) { return Sv680ShowModal ? Sv680ShowModal(dialog) : dialog.exec(); }
