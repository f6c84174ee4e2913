/*
 * Moves values between the settings model and a page's widgets, and remembers per control what was
 * read. ShowInControl puts a value in a control and then calls Note, which stores the value and
 * the control's state as dynamic properties; ValueOfControl gives the stored value back while that
 * state still holds, else what the control shows. On a page that keeps changes, later shows pass
 * over a control the user changed. SettleChanges closes the changes being sent and returns a
 * function that reopens those not acknowledged. The rest builds boxes, radio groups, up-down
 * fields and pickers that work with this record.
 */
#include "device/SettingsControls.h"

#include "device/PageColumn.h"
#include "device/SeriesRequests.h"
#include "device/UpDownArrows.h"

#include "foundation/glbMain.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPointer>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The record's properties on a control: the value as read (wrapped, so that an empty value is
// still a record) and the control's state when it showed it.
constexpr const char* kAsRead = "settingsAsRead";
// Kept as a list: one element for a state taken by Note, two for the marks of MarkChanged and
// MarkUnsent, so a mark cannot equal a plain state.
constexpr const char* kShownState = "settingsShownState";
constexpr const char* kTracked = "settingsTracked";
// On the first of radio buttons showing one field: the others.
constexpr const char* kPartner = "settingsPartners";

// The buttons are held as plain object pointers, so they must live as long as the first button
// that lists them.
QList<QAbstractButton*> Partners(const QWidget* control)
{
    QList<QAbstractButton*> buttons;
    for (const QVariant& partner : control->property(kPartner).toList())
        if (auto* button = qobject_cast<QAbstractButton*>(partner.value<QObject*>()))
            buttons << button;
    return buttons;
}
// On an entry: the controls it is read by (NoteReadWith).
constexpr const char* kReadWith = "settingsReadWith";
// The shown state of a control marked changed: no state of a control equals it.
constexpr const char* kMarkedChanged = "settingsMarkedChanged";
// Unlike the mark above it is paired with the state at marking, which lets Typed notice what the
// user does afterwards.
constexpr const char* kMarkedUnsent = "settingsMarkedUnsent";
// On the list item or radio button that shows a value none of the items names: that value.
constexpr const char* kAsReadChoice = "settingsAsReadChoice";
constexpr int kAsReadRole = Qt::UserRole + 0x41;
// On each item of a list of codes: the code it stands for.
constexpr int kCodeRole = Qt::UserRole + 0x42;
// On a naming list: a text none of its items names shows as no choice.
constexpr const char* kNaming = "settingsNamingList";
// On a list whose items stand for the register's place + offset: the offset.
constexpr const char* kListOffset = "settingsListOffset";
// On a radio group whose buttons stand for codes: the codes, in the buttons' order.
constexpr const char* kRadioCodes = "settingsRadioCodes";

// The place of the button standing for value (-1 none); a code no button stands for gives the
// count of buttons, which shows it as read.
int RadioIndexOf(const QGroupBox* group, int value, qsizetype buttons)
{
    // With codes 1, 3 and 5 on three buttons, value 3 gives place 1 and value 4 gives 3, one past
    // the last button. Without codes the value is the place itself.
    const QVariant codes = group->property(kRadioCodes);
    if (!codes.isValid() || value == -1)
        return value;
    const int place = int(codes.toList().indexOf(QVariant(value)));
    return place >= 0 && place < buttons ? place : int(buttons);
}

// What the user can change of a control, compared with what it showed.
QVariant ControlState(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    // Having a choice is compared apart from the text, since no choice and an item with an empty
    // text read alike. The index is left out, so an item that merely moved within the list is no
    // change.
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return QVariantList{combo->currentIndex() >= 0, combo->currentText()};
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        // The partners' states belong to the field too: the first button alone would miss a move
        // between the second and the third.
        QVariantList checked{button->isChecked()};
        for (const QAbstractButton* partner : Partners(control))
            checked << partner->isChecked();
        return checked;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return RadioGroupIndex(group);
    // Must come before the spin box test, as a date-time edit is a spin box as well and would be
    // compared by its displayed text.
    if (const auto* picker = qobject_cast<const QDateTimeEdit*>(control))
        return picker->dateTime();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return spin->text();
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(control))
        return slider->value();
    if (const auto* list = qobject_cast<const QListWidget*>(control)) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    return {};
}

// The page a control sits on: the nearest parent that keeps the record's changes.
QWidget* RecordPage(const QWidget* control)
{
    // The property's presence marks the page, whatever its value; KeepsChange asks for the value.
    // The search starts at the parent, so a page is not its own record page.
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (w->property(SettingsRecord::KeepChangesProperty).isValid())
            return w;
    return nullptr;
}

void TellPage(QWidget* control)
{
    // The slot is called by name and runs before this returns, so the page sees the record as it
    // is at this moment. A control on no such page tells nobody.
    if (QWidget* page = RecordPage(control))
        QMetaObject::invokeMethod(page, SettingsRecord::ChangedSlot, Qt::DirectConnection, Q_ARG(QWidget*, control));
}

// The page hears of every change of a noted control, to show or hide its notice.
void Track(QWidget* control)
{
    if (control->property(kTracked).toBool())
        return;
    control->setProperty(kTracked, true);
    auto tell = [control] { TellPage(control); };
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        QObject::connect(edit, &QLineEdit::textChanged, control, tell);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        QObject::connect(combo, &QComboBox::currentTextChanged, control, tell);
    else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // A partner's change is reported as the first button's, which carries the record. The
        // partners must be noted before tracking starts, since the connections are made once per
        // control.
        QObject::connect(button, &QAbstractButton::toggled, control, tell);
        for (QAbstractButton* partner : Partners(control))
            QObject::connect(partner, &QAbstractButton::toggled, control, tell);
    }
    else if (auto* picker = qobject_cast<QDateTimeEdit*>(control))
        QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, control, tell);
    else if (qobject_cast<QGroupBox*>(control))
        for (QRadioButton* radio : control->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            QObject::connect(radio, &QAbstractButton::toggled, control, tell);
    else if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        QObject::connect(slider, &QAbstractSlider::valueChanged, control, tell);
    else if (auto* list = qobject_cast<QListWidget*>(control)) {
        QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, control, tell);
        QObject::connect(list->model(), &QAbstractItemModel::rowsRemoved, control, tell);
    }
}

// The item or button a list or radio group added for a value none of its items names goes
// when the control shows another value.
void RemoveAsReadChoice(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        for (int i = combo->count() - 1; i >= 0; --i)
            if (combo->itemData(i, kAsReadRole).isValid())
                combo->removeItem(i);
    } else if (qobject_cast<QGroupBox*>(control)) {
        // Deleted at once, because ShowInControl counts the group's buttons right afterwards to
        // tell a known place from an unknown one.
        for (QRadioButton* radio : control->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (radio->property(kAsReadChoice).isValid())
                delete radio;
    }
}

void AddAsReadItem(QComboBox* combo, const QVariant& value)
{
    // With an offset of 1, value 7 is shown as 8, while the item's data keeps 7, which is what
    // goes back.
    const QVariant offset = combo->property(kListOffset);
    combo->addItem(AsReadItemText(offset.isValid() ? QVariant(value.toInt() + offset.toInt()) : value));
    combo->setItemData(combo->count() - 1, value, kAsReadRole);
    combo->setCurrentIndex(combo->count() - 1);
}

void AddAsReadButton(QGroupBox* group, const QVariant& value)
{
    const QVariant offset = group->property(kListOffset);
    auto* radio = new QRadioButton(
        AsReadItemText(offset.isValid() ? QVariant(value.toInt() + offset.toInt()) : value), group);
    radio->setObjectName(group->objectName() + QStringLiteral("_AsRead"));
    radio->setProperty(kAsReadChoice, value);
    if (auto* grid = qobject_cast<QGridLayout*>(group->layout()))
        grid->addWidget(radio, grid->rowCount(), 0);
    else if (auto* box = qobject_cast<QBoxLayout*>(group->layout()))
        box->addWidget(radio);
    // The button was created last, so it is the last of the group's direct children and count - 1
    // is its place.
    SetRadioGroupIndex(group, int(group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly).size()) - 1);
    // Track connected the buttons the group had then; one added later needs its own connection,
    // which ends when the button is deleted.
    if (group->property(kTracked).toBool())
        QObject::connect(radio, &QAbstractButton::toggled, group, [group] { TellPage(group); });
}

// A list's or radio group's own choice of the value as read, where that is what it shows.
QVariant AsReadChoice(const QWidget* control)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentIndex() >= 0 ? combo->itemData(combo->currentIndex(), kAsReadRole) : QVariant();
    if (qobject_cast<const QGroupBox*>(control))
        for (const QRadioButton* radio : control->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (radio->isChecked())
                return radio->property(kAsReadChoice);
    return {};
}

// The place of the item standing for value: the value itself in a list without codes (-1 the
// kit's "no choice"); a code no item stands for gives a place past the items.
int ListIndexOf(const QComboBox* combo, int value)
{
    // Whether a list has codes is judged by its first item. With codes 0, 2 and 5, value 5 gives
    // place 2 and value 4 gives 3, the item count.
    if (value == -1 || combo->count() == 0 || !combo->itemData(0, kCodeRole).isValid())
        return value;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i, kCodeRole) == QVariant(value))
            return i;
    return combo->count();
}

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
    // Fills row by row: with 2 columns the third box (m_boxes 2) goes to row 1, column 0. Columns
    // must be at least 1.
    m_grid->addWidget(box, m_boxes / m_columns, m_boxes % m_columns);
    ++m_boxes;
}

QFormLayout* SettingsBoxGrid::Form(const QString& group, QHash<QString, QGroupBox*>& groups)
{
    // Forms are kept under the whole group text, so "A|X" and "A|Y" give two boxes titled A, and
    // rows of one group share a box even when other rows stand between them.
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

void SettingsRecord::Note(QWidget* control, const QVariant& asRead)
{
    if (!control)
        return;
    control->setProperty(kAsRead, QVariantList{asRead});
    // The state is taken from the control as it stands, so the value must be shown before Note is
    // called.
    control->setProperty(kShownState, QVariantList{ControlState(control)});
    Track(control);
    // Told here as well as by the signals: showing an equal value sends no signal, yet the control
    // may have just stopped being changed.
    TellPage(control);
}

bool SettingsRecord::Noted(const QWidget* control) { return control && control->property(kAsRead).isValid(); }

bool SettingsRecord::Changed(const QWidget* control)
{
    const QVariant shown = control ? control->property(kShownState) : QVariant();
    // States are compared, not edits counted: "120" changed to "125" and back to "120" is
    // unchanged again. A control without a shown state is not changed.
    return shown.isValid() && shown != QVariantList{ControlState(control)};
}

QVariant SettingsRecord::AsRead(const QWidget* control)
{
    const QVariantList held = control ? control->property(kAsRead).toList() : QVariantList();
    return held.isEmpty() ? QVariant() : held.first();
}

void SettingsRecord::Forget(QWidget* control)
{
    if (!control)
        return;
    control->setProperty(kAsRead, QVariant());
    control->setProperty(kShownState, QVariant());
}

std::optional<QVariant> SettingsRecord::Unchanged(const QWidget* control)
{
    // No value tells the caller to read the control. Otherwise the noted value goes back exactly,
    // even where the control cannot display it in full.
    if (!Noted(control) || Changed(control))
        return std::nullopt;
    return AsRead(control);
}

bool SettingsRecord::KeepsChange(const QWidget* control)
{
    // Both are needed: a page whose property is false still gets new values shown over the user's
    // changes.
    const QWidget* page = RecordPage(control);
    return page && page->property(KeepChangesProperty).toBool() && Changed(control);
}

void SettingsRecord::MarkChanged(QWidget* control)
{
    if (!Noted(control))
        return;
    // Two elements against the one of a plain state, so the control counts as changed whatever it
    // shows, until a new state is recorded.
    control->setProperty(kShownState, QVariantList{QVariant(QString::fromLatin1(kMarkedChanged)), QVariant()});
    TellPage(control);
}

void SettingsRecord::MarkUnsent(QWidget* control)
{
    if (!Noted(control))
        return;
    // The mark makes Changed true, while the state beside it keeps Typed false until the control
    // shows something else.
    control->setProperty(kShownState,
                         QVariantList{QVariant(QString::fromLatin1(kMarkedUnsent)), ControlState(control)});
    TellPage(control);
}

bool SettingsRecord::Typed(const QWidget* control)
{
    if (!Changed(control))
        return false;
    const QVariantList shown = control->property(kShownState).toList();
    // A plain state has one element and a MarkChanged pair has another text, so both count as
    // typed. An unsent mark counts as typed once the control's state differs from the one stored
    // with it.
    return shown.size() != 2 || shown[0] != QVariant(QString::fromLatin1(kMarkedUnsent))
           || shown[1] != ControlState(control);
}

void SettingsRecord::MarkAllChanged(QWidget* widget)
{
    if (!widget)
        return;
    // A part inside the page that keeps its own record (a time-of-use editor) checks what the user
    // typed: its entries are marked unsent, not typed, so a meter's word the file holds (one no
    // date names) goes back as it is.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (!Noted(child))
            continue;
        if (RecordPage(child) == widget)
            MarkChanged(child);
        else
            MarkUnsent(child);
    }
}

void SettingsRecord::SettleParts(QWidget* widget)
{
    if (!widget)
        return;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        // Just the controls of inner parts are settled: their present state becomes the shown one,
        // and the value as read stays noted.
        if (RecordPage(child) == widget || !Changed(child))
            continue;
        child->setProperty(kShownState, QVariantList{ControlState(child)});
        TellPage(child);
    }
}

bool SettingsRecord::HoldsChanges(const QWidget* widget)
{
    if (!widget)
        return false;
    // A control inside a part that keeps its own record (a time-of-use editor) is that part's to tell.
    for (const QWidget* child : widget->findChildren<QWidget*>())
        if (Changed(child) && RecordPage(child) == widget)
            return true;
    return false;
}

QList<QWidget*> SettingsRecord::ChangedControls(const QWidget* widget)
{
    QList<QWidget*> changed;
    if (!widget)
        return changed;
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (Changed(child) && RecordPage(child) == widget)
            changed << child;
    return changed;
}

std::function<void(const SettingsRecord::AcknowledgedEntry&)> SettingsRecord::SettleChanges(QWidget* widget)
{
    // One control's record from before settling. The pointer turns null if the control is deleted
    // before the answer comes.
    struct Settled {
        QPointer<QWidget> control;
        QVariant asRead;
        QVariant shown;
        QVariant sent;
    };
    QList<Settled> settled;
    for (QWidget* child : ChangedControls(widget)) {
        const QVariant sent = QVariantList{ControlState(child)};
        settled.append({child, child->property(kAsRead), child->property(kShownState), sent});
        // No value as read any more: the control gives what it holds, and a later change of
        // the user's is kept through replies again.
        child->setProperty(kAsRead, QVariant());
        child->setProperty(kShownState, sent);
    }
    // The list is captured by value, so the function can be kept until the answer is known.
    // Example: "120" was read and "125" sent. If that is not acknowledged and "125" still shows,
    // the old record returns and the control counts as changed again. An empty acknowledged takes
    // no entry as accepted.
    return [settled](const AcknowledgedEntry& acknowledged) {
        for (const Settled& entry : settled) {
            QWidget* control = entry.control;
            // One that shows otherwise now (the meter's own word a read-back brought, or what the
            // user typed since) is left as it is, and so is one the meter took.
            if (!control || QVariantList{ControlState(control)} != entry.sent || (acknowledged && acknowledged(control)))
                continue;
            // A valid value means Note ran after the settling. The older record would be out of
            // date, so the newer one is kept and marked changed.
            if (control->property(kAsRead).isValid()) {
                // A reply showed the model in it since: what it is read with now goes back beside it.
                MarkChanged(control);
            } else {
                control->setProperty(kAsRead, entry.asRead);
                control->setProperty(kShownState, entry.shown);
                TellPage(control);
            }
        }
    };
}

namespace {

// Another text of an edit: its last digit or letter one step on (back at the end of the range),
// or a digit added.
QString OtherText(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("1");
    QString other = text;
    // "120" becomes "121", "129" becomes "128" and "Z" becomes "Y"; text ending in another sign,
    // such as "5%", gets a digit added.
    const QChar last = text.back();
    if (last.isDigit())
        other.back() = last == u'9' ? QChar(u'8') : QChar(last.unicode() + 1);
    else if (last.isLetter() && last.unicode() < 0x7F)
        other.back() = last == u'z' || last == u'Z' ? QChar(last.unicode() - 1) : QChar(last.unicode() + 1);
    else
        other += u'1';
    return other;
}

}  // namespace

SettingsRecord::OtherValueShown::OtherValueShown(QWidget* control)
{
    if (!control)
        return;
    m_held << control;
    m_state = ControlState(control);
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        for (QAbstractButton* button : group->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            m_held << button;
    } else if (qobject_cast<QAbstractButton*>(control)) {
        for (QAbstractButton* partner : Partners(control))
            m_held << partner;
    }
    // With signals blocked the page does not hear of the passing value. The earlier blocking state
    // of each is kept, as it may have been blocked already.
    for (QWidget* held : m_held)
        m_blocked << held->blockSignals(true);

    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // A masked edit (an address) gives its text without the mask's blanks, which would move
        // its digits put back: it gets back what it showed.
        const QString text = edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
        edit->setText(OtherText(edit->text()));
        m_putBack = [edit, text] { edit->setText(text); };
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const int index = combo->currentIndex();
        const QString text = combo->currentText();
        if (combo->count() >= 2) {
            // The next item, or the one before at the end: of 3 items, 0 goes to 1, 2 goes to 1
            // and no choice (-1) to 0.
            combo->setCurrentIndex(index + 1 < combo->count() ? index + 1 : index - 1);
            m_putBack = [combo, index, text] {
                combo->setCurrentIndex(index);
                if (combo->isEditable())
                    combo->setEditText(text);
            };
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        const int index = RadioGroupIndex(group);
        const qsizetype buttons = m_held.size() - 1;
        if (buttons >= 2) {
            SetRadioGroupIndex(group, index + 1 < buttons ? index + 1 : index - 1);
            m_putBack = [group, index] { SetRadioGroupIndex(group, index); };
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QList<QAbstractButton*> buttons{button};
        buttons << Partners(control);
        QList<bool> checked;
        for (const QAbstractButton* b : buttons)
            checked << b->isChecked();
        // The buttons of one field show the next one's state (a lone check box the other state);
        // a lone radio button has no other value of its own to show.
        QList<bool> other = checked;
        // States on, off, off become off, off, on. If all are alike the turn changes nothing, and
        // the first button is flipped below.
        if (buttons.size() >= 2)
            std::rotate(other.begin(), other.begin() + 1, other.end());
        if (other == checked && (buttons.size() >= 2 || !button->autoExclusive()))
            other.first() = !other.first();
        if (other != checked) {
            const auto show = [buttons](const QList<bool>& states) {
                for (qsizetype i = 0; i < buttons.size(); ++i) {
                    const bool exclusive = buttons[i]->autoExclusive();
                    // An exclusive radio button refuses to be unchecked and unchecks its siblings
                    // when checked, so the exclusivity is lifted for each button while its state
                    // is set.
                    buttons[i]->setAutoExclusive(false);
                    buttons[i]->setChecked(states[i]);
                    buttons[i]->setAutoExclusive(exclusive);
                }
            };
            show(other);
            m_putBack = [show, checked] { show(checked); };
        }
    } else if (auto* picker = qobject_cast<QDateTimeEdit*>(control)) {
        const QDateTime shown = picker->dateTime();
        // Date and time both move, so the value differs in a date picker as well as in a time
        // picker. The date goes back a day at the maximum; 10:00:00 becomes 10:01:01, and from
        // 23:58 on the time goes back so as not to pass midnight.
        const QDate date = shown.date() < picker->maximumDate() ? shown.date().addDays(1) : shown.date().addDays(-1);
        const QTime time = shown.time() < QTime(23, 58) ? shown.time().addSecs(61) : shown.time().addSecs(-61);
        picker->setDateTime(QDateTime(date, time, shown.timeSpec()));
        m_putBack = [picker, shown] { picker->setDateTime(shown); };
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
        const QString text = spin->text();
        spin->stepBy(1);
        if (spin->text() == text)
            spin->stepBy(-1);
        // After a step up, -1 restores the text and the rest is skipped. After a step down, -1
        // goes lower or stops at the minimum, and the steps of 1 bring it back.
        m_putBack = [spin, text] {
            // Stepped back until it shows what it showed (one step at most either way).
            for (const int step : {-1, 1, 1})
                if (spin->text() != text)
                    spin->stepBy(step);
        };
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        const int value = slider->value();
        slider->setValue(value < slider->maximum() ? value + 1 : value - 1);
        m_putBack = [slider, value] { slider->setValue(value); };
    }
    // The states are compared because a control may not take the other value, such as an edit at
    // its length limit or a slider whose range is a single value.
    m_shown = m_putBack && ControlState(control) != m_state;
}

SettingsRecord::OtherValueShown::~OtherValueShown()
{
    // Put back while signals are still blocked, so the return is as silent as the change. The
    // control has to exist until then.
    if (m_putBack)
        m_putBack();
    for (qsizetype i = 0; i < m_held.size(); ++i)
        m_held[i]->blockSignals(m_blocked[i]);
}

void NoteReadWith(QWidget* page, const QString& field, const QStringList& partners)
{
    QWidget* entry = page ? page->findChild<QWidget*>(field) : nullptr;
    if (!entry)
        return;
    // Partners noted earlier stay, so several calls for one entry add up. Names are looked up now:
    // the partners must already be on the page, and a name not found is skipped.
    QVariantList held = entry->property(kReadWith).toList();
    for (const QString& name : partners)
        if (QWidget* partner = page->findChild<QWidget*>(name); partner && partner != entry)
            held << QVariant::fromValue<QObject*>(partner);
    entry->setProperty(kReadWith, held);
}

void NoteRowsReadWith(QWidget* page, int first, int last, const QString& field, const QStringList& partners)
{
    // last is included, and %1 takes the number: for 1 to 3, "Hour%1" read with "Minute%1" links
    // Hour1 with Minute1 up to Hour3 with Minute3.
    for (int n = first; n <= last; ++n) {
        QStringList named;
        for (const QString& partner : partners)
            named << partner.arg(n);
        NoteReadWith(page, field.arg(n), named);
    }
}

QList<QWidget*> ReadWithOf(const QWidget* control)
{
    QList<QWidget*> partners;
    for (const QVariant& held : control ? control->property(kReadWith).toList() : QVariantList())
        if (auto* partner = qobject_cast<QWidget*>(held.value<QObject*>()))
            partners << partner;
    return partners;
}

void NoteRadioButtons(const QList<QAbstractButton*>& buttons, int value)
{
    if (buttons.isEmpty() || !buttons.first())
        return;
    QVariantList partners;
    for (qsizetype i = 1; i < buttons.size(); ++i)
        partners << QVariant::fromValue<QObject*>(buttons[i]);
    // Partners come before Note, which takes their states into the record and connects their
    // signals.
    buttons.first()->setProperty(kPartner, partners);
    SettingsRecord::Note(buttons.first(), value);
}

int RadioButtonsValue(const QAbstractButton* first, int shown)
{
    // shown is what the caller read from the buttons; it counts once the user changed one, or when
    // nothing was noted.
    return SettingsRecord::Unchanged(first).value_or(shown).toInt();
}

namespace {

// False for a value the picker cannot hold.
bool ShowPickerValue(QDateTimeEdit* picker, const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
        picker->setDate(value.toDate());
    else if (value.typeId() == QMetaType::QTime && value.toTime().isValid())
        picker->setTime(value.toTime());
    else if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
        picker->setDateTime(value.toDateTime());
    else
        return false;
    return true;
}

}  // namespace

void ShowInPicker(QDateTimeEdit* picker, const QVariant& value, const QVariant& standIn)
{
    if (!picker || SettingsRecord::KeepsChange(picker))
        return;
    if (!ShowPickerValue(picker, value))
        ShowPickerValue(picker, standIn);
    // The value itself is noted, not standIn: an untouched picker gives a null date back as null
    // although it shows some day.
    SettingsRecord::Note(picker, value);
}

QVariant ValueOfPicker(const QDateTimeEdit* picker)
{
    // An untouched picker gives the value in the type it was noted with, a changed one a date with
    // time; the caller has to take both. The picker is read in either case and must not be null.
    return SettingsRecord::Unchanged(picker).value_or(picker->dateTime());
}

void ShowInSlider(QAbstractSlider* slider, int value)
{
    if (!slider || SettingsRecord::KeepsChange(slider))
        return;
    // The slider limits what it shows, the record does not: with a maximum of 100, value 150 shows
    // as 100 and still goes back as 150 while untouched.
    slider->setValue(value);
    SettingsRecord::Note(slider, value);
}

int ValueOfSlider(const QAbstractSlider* slider)
{
    return SettingsRecord::Unchanged(slider).value_or(slider->value()).toInt();
}

QLabel* NewUnsentChangesLabel(QWidget* parent)
{
    auto* label = new QLabel(QObject::tr("Changes made here have not been sent to the device yet."), parent);
    label->setObjectName(QStringLiteral("LabelUnsentChanges"));
    // Opaque: while the content is scrolled it lies over the top of what is in view.
    label->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold; background-color: palette(window);"));
    label->setWordWrap(true);
    label->setVisible(false);
    KeepInView(label);
    return label;
}

void SetListCodes(QComboBox* combo, const QList<int>& codes)
{
    if (!combo)
        return;
    // Needs the items in place, as the codes sit on them and go with them. An item without a code
    // gets -1, the number of no choice: with codes 0 and 2 on three items the third reads as -1.
    for (int i = 0; i < combo->count(); ++i)
        if (!combo->itemData(i, kAsReadRole).isValid())
            combo->setItemData(i, i < codes.size() ? QVariant(codes[i]) : QVariant(-1), kCodeRole);
}

void SetListOffset(QWidget* list, int offset)
{
    // The offset also changes how ShowInControl treats -1: instead of no choice it adds an item,
    // so with offset 1 the value -1 shows as "(as read: 0)".
    if (list)
        list->setProperty(kListOffset, offset);
}

void SetRadioCodes(QGroupBox* group, const QList<int>& codes)
{
    if (!group)
        return;
    QVariantList list;
    for (int code : codes)
        list << code;
    group->setProperty(kRadioCodes, list);
}

int ListCodeAt(const QComboBox* combo, int index)
{
    if (!combo || index < 0 || index >= combo->count())
        return -1;
    // The way back of ListIndexOf. An added as-read item has no code and would give its place, so
    // ShownValue asks AsReadChoice first.
    const QVariant code = combo->itemData(index, kCodeRole);
    return code.isValid() ? code.toInt() : index;
}

void ShowWordAsRead(QComboBox* combo, int word)
{
    if (!combo || SettingsRecord::KeepsChange(combo) || combo->currentIndex() >= 0)
        return;
    // The item's text names the word, but its data is the value noted before, so reading the list
    // returns that value and not the word.
    const QVariant asRead = SettingsRecord::Noted(combo) ? SettingsRecord::AsRead(combo) : QVariant(QString());
    RemoveAsReadChoice(combo);
    combo->addItem(AsReadItemText(word));
    combo->setItemData(combo->count() - 1, asRead, kAsReadRole);
    combo->setCurrentIndex(combo->count() - 1);
    SettingsRecord::Note(combo, asRead);
}

QString AsReadItemText(const QVariant& value) { return QObject::tr("(as read: %1)").arg(value.toString()); }

bool ShowsAsReadChoice(const QWidget* control)
{
    if (qobject_cast<const QRadioButton*>(control))
        return control->property(kAsReadChoice).isValid();
    return qobject_cast<const QComboBox*>(control) && AsReadChoice(control).isValid();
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
    // Checking one button unchecks the others through their exclusivity; a place outside the list,
    // such as -1, leaves none checked.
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
    // A kept change leaves control and record both as they were. Past this line the control must
    // exist and be of the widget class its bind stands for, as the casts below are unchecked.
    if (bind == SettingsBind::None || SettingsRecord::KeepsChange(control))
        return;
    RemoveAsReadChoice(control);
    switch (bind) {
    case SettingsBind::Edit: static_cast<QLineEdit*>(control)->setText(value.toString()); break;
    case SettingsBind::ComboIndex: {
        auto* combo = static_cast<QComboBox*>(control);
        // In a list of 4 items without codes or offset, value 2 chooses the third item, -1 clears
        // the choice and 9 adds "(as read: 9)" as a fifth item.
        const int index = ListIndexOf(combo, value.toInt());
        if (index >= 0 && index < combo->count())
            combo->setCurrentIndex(index);
        else if (index == -1 && !combo->property(kListOffset).isValid())
            combo->setCurrentIndex(-1);  // the kit's "no choice"
        else
            AddAsReadItem(combo, value);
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
        // A text without an item is added as read, so the list does not lose it. A naming list is
        // left without a choice instead; the record made at the end still holds the text.
        if (found >= 0 || text.isEmpty() || combo->property(kNaming).toBool())
            combo->setCurrentIndex(found);
        else
            AddAsReadItem(combo, text);
        // A text naming an item in another case is that item.
        if (found >= 0) {
            // The item's text is noted in place of the value: "wye" read against an item "Wye"
            // goes back as "Wye".
            SettingsRecord::Note(control, combo->itemText(found));
            return;
        }
        break;
    }
    case SettingsBind::Check: static_cast<QCheckBox*>(control)->setChecked(value.toBool()); break;
    case SettingsBind::Radio: {
        auto* group = static_cast<QGroupBox*>(control);
        const auto buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly).size();
        const int index = RadioIndexOf(group, value.toInt(), buttons);
        // Below -1 there is no place, and from the button count on there is no button; both get a
        // button of their own. On a group with an offset -1 does so too, else it clears the group.
        if (index < -1 || index >= buttons || (index == -1 && group->property(kListOffset).isValid()))
            AddAsReadButton(group, value);
        else
            SetRadioGroupIndex(group, index);
        break;
    }
    case SettingsBind::None: break;
    }
    SettingsRecord::Note(control, value);
}

namespace {

// What the control shows, of its kind, whatever the record says.
QVariant ShownValue(const QWidget* control, SettingsBind bind)
{
    // An added item chosen: the value as read, not the item's place.
    if (const QVariant asRead = AsReadChoice(control); asRead.isValid())
        return asRead;
    switch (bind) {
    case SettingsBind::Edit: return static_cast<const QLineEdit*>(control)->text();
    case SettingsBind::ComboIndex: {
        const auto* combo = static_cast<const QComboBox*>(control);
        return ListCodeAt(combo, combo->currentIndex());
    }
    case SettingsBind::ComboText:
    case SettingsBind::ComboAnyCase: return static_cast<const QComboBox*>(control)->currentText();
    case SettingsBind::Check: return static_cast<const QCheckBox*>(control)->isChecked();
    case SettingsBind::Radio: {
        const auto* group = static_cast<const QGroupBox*>(control);
        const int index = RadioGroupIndex(group);
        const QVariant codes = group->property(kRadioCodes);
        // Without codes, or with no button checked, the place is the value; a button beyond the
        // codes gives -1.
        if (!codes.isValid() || index < 0)
            return index;
        return codes.toList().value(index, -1).toInt();
    }
    case SettingsBind::None: break;
    }
    return {};
}

}  // namespace

QVariant ValueOfControl(const QWidget* control, SettingsBind bind)
{
    // While unchanged the value comes back in the type it was noted with: a number shown in an
    // edit returns as that number, but as text once the user has changed it.
    if (bind != SettingsBind::None)
        if (const auto asRead = SettingsRecord::Unchanged(control))
            return *asRead;
    return ShownValue(control, bind);
}

void RunShowRule(const QList<std::pair<QWidget*, SettingsBind>>& controls, const std::function<void()>& rule)
{
    QList<bool> changed;
    for (const auto& [control, bind] : controls)
        changed << SettingsRecord::Changed(control);
    rule();
    // A control the rule altered is noted anew with what it shows, so it does not count as the
    // user's change. One the user had changed before the rule ran stays changed.
    for (qsizetype i = 0; i < controls.size(); ++i)
        if (!changed[i] && SettingsRecord::Changed(controls[i].first))
            SettingsRecord::Note(controls[i].first, ShownValue(controls[i].first, controls[i].second));
}

QGroupBox* MakeRadioGroup(QWidget* parent, const QString& name, const QString& title, const QStringList& items,
                          int columns)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        // The buttons must be direct children of the box, as the group functions search no deeper.
        // Columns must be at least 1: with 2 columns, the button of i = 4 goes to row 2, column 0.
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
        // Text that is no number has given 0: WrapPast steps on from there, WrapPastFromLow starts
        // at low. In a range of 1 to 10, 10 up gives 11 and wraps to 1, and 1 down gives 0 and
        // wraps to 10.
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
        // Here step gives just the direction, and the value moves by one. In a range of 1 to 10,
        // 10 up turns to 1 and 1 down to 10.
        if (!ok)
            value = low;
        else if (step > 0)
            value = value >= high ? low : value + 1;
        else
            value = value <= low ? high : value - 1;
        break;
    case UpDownRule::Clamp:
        // std::clamp needs low not above high. Unreadable text counts as 0 and is then brought
        // into the range: with 5 to 10, a step of 1 gives 1 and so 5.
        value = std::clamp(value + step, low, high);
        break;
    }
    return QString::number(value);
}

QWidget* MakeUpDownArrows(QWidget* parent, QLineEdit* edit, int low, int high, UpDownRule rule,
                          const UpDownLook& look)
{
    // The edit keeps any text; an arrow puts the rule's step of it there.
    auto* arrows = new UpDownArrows(parent, edit, [edit = QPointer<QLineEdit>(edit), low, high, rule](int step) {
        // The pointer is null once the edit is deleted, and a press then does nothing.
        if (edit)
            edit->setText(UpDownStep(edit->text(), step, low, high, rule));
    });
    if (!look.box.isEmpty())
        arrows->setObjectName(look.box);
    return arrows;
}

QWidget* MakeUpDownField(QWidget* parent, QLineEdit* edit, int low, int high, UpDownRule rule,
                         const UpDownLook& look)
{
    auto* field = new QWidget(parent);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The edit moves into the new field, so the caller lays out the returned widget instead of the
    // edit.
    edit->setParent(field);
    row->addWidget(edit, 1);
    row->addWidget(MakeUpDownArrows(field, edit, low, high, rule, look));
    // An edit held narrower than its field keeps its arrows against it: the room left goes after them.
    row->addStretch(0);
    return field;
}

QWidget* MakeUpDown(QWidget* parent, QLineEdit* edit, const QString& name, int low, int high)
{
    return MakeUpDownField(parent, edit, low, high, UpDownRule::WrapPast, {name});
}

QWidget* MakeUpDownEdit(QWidget* parent, QLineEdit* edit, int low, int high, UpDownRule rule)
{
    const QString name = edit->objectName();
    return MakeUpDownField(parent, edit, low, high, rule, {name + QStringLiteral("UpDown")});
}

QWidget* WithUnit(QWidget* field, const QString& unit, const QString& unitName)
{
    if (unit.isEmpty())
        return field;
    // Made on the field's parent before the field is moved into it; afterwards the field's parent
    // would be the box itself.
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

// Takes the colour from the application's palette, not the control's, whose own Base may already
// hold the button colour.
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

void ReloadNamingChoices(QComboBox* combo, const QStringList& items)
{
    combo->setProperty(kNaming, true);
    // Change and text are read before clear, which empties the list and would alter both.
    const bool changed = SettingsRecord::Changed(combo);
    const QString chosen = combo->currentText();
    combo->clear();
    combo->addItems(items);
    // A choice the user made is found again by its exact text, or becomes no choice if the new
    // items lack it. Otherwise the record is dropped and the next show makes a new one.
    if (changed)
        combo->setCurrentIndex(combo->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive));
    else
        SettingsRecord::Forget(combo);
}

bool IsNamingList(const QComboBox* combo) { return combo && combo->property(kNaming).toBool(); }

QString NamingChoiceText(const QComboBox* box, const QString& stored)
{
    // With nothing chosen and no text the stored name is kept, so a name missing from the list is
    // not wiped. An editable list can hold text without a chosen item, and that text counts.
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

void OfferScheduleYears(QDateEdit* picker)
{
    // The range is what the year byte can carry, 2000 + 0 to 2000 + 255, so a day outside it
    // cannot be picked.
    picker->setDateRange(QDate(kScheduleFirstYear, 1, 1), QDate(kScheduleLastYear, 12, 31));
}

QTimeEdit* NewTimePicker(QWidget* parent, const QString& name, const QTime& time)
{
    auto* picker = new QTimeEdit(time, parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}
