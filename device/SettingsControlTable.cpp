/*
 * Turns a page's table of rows into controls in group boxes and keeps them findable by name, so
 * that the same rows can later move their values. Build walks the rows once: a radio row becomes a
 * box of its own, while another row becomes a control that may be wrapped with arrows and a unit
 * before it joins its group's form. A control showing a settings field also carries the field's
 * key and caption as properties. NameFieldsByCaption reads these back from the page to put the
 * caption into a refusal that names the key.
 */
#include "device/SettingsControlTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// On a control of a row with a key: the key, and what a refusal calls its field.
constexpr const char* kFieldKey = "settingsFieldKey";
constexpr const char* kFieldCaption = "settingsFieldCaption";

QString RowCaption(const SettingsControlRow& row)
{
    // Trimmed before the colon test, so that a colon followed by blanks is still found: "CT1: "
    // becomes "CT1".
    QString caption = row.caption.trimmed();
    if (caption.endsWith(u':'))
        caption.chop(1);
    // A group named only by its object name ("|GroupBoxRated") has no caption to show.
    const QString group = QString::fromUtf8(row.group).section(u'|', 0, 0).trimmed();
    return group.isEmpty() ? caption : group + QStringLiteral(", ") + caption;
}

void NoteField(QWidget* control, const SettingsControlRow& row) { NoteFieldCaption(control, row.key, RowCaption(row)); }

QString Latin(const char* text) { return QString::fromLatin1(text); }
QString Tr(const char* text) { return QObject::tr(text); }
QString Tr(const QString& text) { return QObject::tr(text.toUtf8().constData()); }

}  // namespace

QWidget* MakeSettingsControl(QWidget* owner, SettingsBind bind, const QString& name, const QString& caption,
                             const QStringList& items, const QString& hint, int maxLength,
                             const SettingsTableLook& look)
{
    QWidget* control = nullptr;
    switch (bind) {
    case SettingsBind::Edit: {
        auto* edit = new QLineEdit(owner);
        edit->setMinimumWidth(look.editMinWidth);
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        control = edit;
        break;
    }
    case SettingsBind::ComboIndex:
    case SettingsBind::ComboText:
    case SettingsBind::ComboAnyCase: {
        auto* combo = new QComboBox(owner);
        for (const QString& item : items)
            combo->addItem(look.translateItems ? Tr(item.toLatin1().constData()) : item);
        // A combo box picks its first item by itself as items are added, so no choice (-1) has to
        // be set after the loop.
        combo->setCurrentIndex(look.firstItemChosen ? 0 : -1);
        control = combo;
        break;
    }
    case SettingsBind::Check: control = new QCheckBox(caption, owner); break;
    case SettingsBind::None:
        control = caption.isEmpty() ? static_cast<QWidget*>(new QLabel(owner))
                                    : static_cast<QWidget*>(new QPushButton(caption, owner));
        break;
    case SettingsBind::Radio: return nullptr;
    }
    control->setObjectName(name);
    if (!hint.isEmpty())
        control->setToolTip(hint);
    return control;
}

QWidget* SettingsControlTable::Build(QWidget* parent, const QList<SettingsControlRow>& rows, int columns)
{
    // Rows add up over several Build and Add calls, so ShowRows and StoreRows cover all tables
    // built here.
    m_rows += rows;
    SettingsBoxGrid boxes(parent, columns, m_look.wrapLongRows);
    QWidget* panel = boxes.Panel();
    for (const SettingsControlRow& row : rows) {
        const QString& key = m_look.labelsByName ? row.name : row.key;
        if (row.bind == SettingsBind::Radio) {
            const int wide = m_look.twoRadioColumnsAbove;
            const int sideBySide = m_look.radioSideBySideUpTo;
            // A column count in the row's high comes first, then the side-by-side limit, then the
            // two-column limit. With limits of 3 and 6, a group of 3 items gets 3 columns, one of
            // 5 gets 1 and one of 8 gets 2.
            int radioColumns = wide > 0 && row.items.size() > wide ? 2 : 1;
            if (row.high > 0)
                radioColumns = row.high;
            else if (sideBySide > 0 && row.items.size() <= sideBySide)
                radioColumns = qMax(1, int(row.items.size()));
            QGroupBox* box = MakeRadioGroup(panel, row.name, Tr(row.caption), row.items, radioColumns);
            boxes.Place(box);
            m_controls.insert(row.name, box);
            m_groups.insert(row.name, box);
            NoteField(box, row);
            continue;
        }
        QFormLayout* form = boxes.Form(Latin(row.group), m_groups);
        QWidget* owner = form->parentWidget();
        const bool check = row.bind == SettingsBind::Check;
        // The caption goes into the control for a check box alone, so a None row built here
        // becomes a value label, not a button.
        QWidget* field = MakeSettingsControl(owner, row.bind, row.name, check ? Tr(row.caption) : QString(), row.items,
                                             Tr(row.hint), row.maxLength, m_look);
        // Entered before any wrapping: field is replaced below by the widget that holds the arrows
        // or the unit, while lookups must reach the control itself.
        m_controls.insert(row.name, field);
        NoteField(field, row);
        // Arrows act on a line edit, so a row that names them must have the Edit bind for this
        // cast to hold.
        if (*row.upDown) {
            field = MakeUpDown(owner, static_cast<QLineEdit*>(field), Latin(row.upDown), row.low, row.high);
            m_controls.insert(Latin(row.upDown), field->findChild<QWidget*>(Latin(row.upDown)));
        }
        const bool nameUnit = (m_look.nameUnitLabels || m_look.labelsByName) && !key.isEmpty();
        const QString unitName = nameUnit ? QStringLiteral("Label") + key + QStringLiteral("Unit") : QString();
        field = WithUnit(field, m_look.nameUnitLabels ? Latin(row.unit) : Tr(row.unit), unitName);
        // The label is a direct child of the box WithUnit returns; an empty unit gives no such box
        // to search.
        if (nameUnit && *row.unit)
            m_units.insert(key, field->findChild<QLabel*>(unitName, Qt::FindDirectChildrenOnly));
        if (check || row.caption.isEmpty()) {
            form->addRow(field);
            continue;
        }
        auto* label = new QLabel(Tr(row.caption), owner);
        const QString labelName = *row.labelName ? Latin(row.labelName)
                                  : key.isEmpty() ? QString()
                                                  : QStringLiteral("Label") + key;
        if (!labelName.isEmpty()) {
            label->setObjectName(labelName);
            m_controls.insert(labelName, label);
        }
        if (!key.isEmpty())
            m_labels.insert(key, label);
        form->addRow(label, field);
    }
    return panel;
}

void SettingsControlTable::Add(const SettingsControlRow& row, QWidget* control)
{
    // The control keeps its place and parent, and no caption or unit label is entered for it.
    control->setObjectName(row.name);
    if (*row.hint)
        control->setToolTip(Tr(row.hint));
    m_rows << row;
    m_controls.insert(row.name, control);
    NoteField(control, row);
}


QString SettingsRowCaption(const QList<SettingsControlRow>& rows, const QString& key)
{
    // The first row wins where several show the same key.
    for (const SettingsControlRow& row : rows)
        if (row.key == key)
            return RowCaption(row);
    return {};
}

void NoteFieldCaption(QWidget* control, const QString& key, const QString& caption)
{
    if (!control || key.isEmpty())
        return;
    control->setProperty(kFieldKey, key);
    control->setProperty(kFieldCaption, caption);
}

QString NotedFieldCaption(const QWidget* control)
{
    return control ? control->property(kFieldCaption).toString() : QString();
}

QString NameFieldsByCaption(const QWidget* page, const QString& message)
{
    if (!page)
        return message;
    // " for <key>" at the end of the message or before what it goes on to say (": a password is
    // 0000 to 9999"), never within a longer key.
    for (const QWidget* control : page->findChildren<QWidget*>()) {
        const QString key = control->property(kFieldKey).toString();
        const QString caption = control->property(kFieldCaption).toString();
        if (key.isEmpty() || caption.isEmpty())
            continue;
        const QString named = QStringLiteral(" for ") + key;
        // For key CT1, " for CT10" is passed over because a digit follows, and the search goes on
        // one character further. " for CT1: 1 to 5" matches at the colon and keeps its rest behind
        // the caption. The first match ends the work, so one name is replaced per message.
        for (qsizetype at = message.indexOf(named); at >= 0; at = message.indexOf(named, at + 1)) {
            const qsizetype end = at + named.size();
            if (end == message.size() || !(message[end].isLetterOrNumber() || message[end] == u'_'))
                return message.left(at) + QStringLiteral(" for ") + caption + message.mid(end);
        }
    }
    return message;
}
