#include "device/FrameRenewal.h"

#include "device/DevicePage.h"
#include "device/SettingsControlTable.h"
#include "device/SettingsControls.h"
#include "device/frmDeviceLogic.h"

#include "foundation/UserPrompt.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QValidator>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The page's layout when it was shown (the model and the firmware its page was laid out in).
constexpr const char* kLayoutProperty = "carriedLayout";

// The other buttons of a set of buttons showing one field (NoteRadioButtons), in order.
QList<QAbstractButton*> ButtonSet(const QAbstractButton* first)
{
    QList<QAbstractButton*> buttons;
    for (const QVariant& partner : first->property("settingsPartners").toList())
        if (auto* other = qobject_cast<QAbstractButton*>(partner.value<QObject*>()))
            buttons << other;
    return buttons;
}

// A control of a page as another page of the same class finds it: its object name where no other
// widget of the page has it, else its place, from the page down (class, name, rank among its
// siblings of that class and name), so that unnamed buttons and repeated names are found too.
QString ControlKey(const QWidget* page, const QWidget* control)
{
    if (!control->objectName().isEmpty() && page->findChildren<QWidget*>(control->objectName()).size() == 1)
        return control->objectName();
    QStringList steps;
    for (const QWidget* w = control; w && w != page; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent)
            return {};
        int rank = 0;
        for (const QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (sibling == w)
                break;
            if (sibling->metaObject() == w->metaObject() && sibling->objectName() == w->objectName())
                ++rank;
        }
        steps.prepend(QStringLiteral("%1/%2#%3")
                          .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                          .arg(rank));
    }
    return u'@' + steps.join(u'|');
}

QWidget* ControlOfKey(QWidget* page, const QString& key)
{
    if (!key.startsWith(u'@'))
        return page->findChildren<QWidget*>(key).size() == 1 ? page->findChild<QWidget*>(key) : nullptr;
    QWidget* at = page;
    for (const QString& step : key.mid(1).split(u'|')) {
        const QString className = step.section(u'/', 0, 0);
        const QString rest = step.section(u'/', 1);
        const QString name = rest.section(u'#', 0, -2);
        int rank = rest.section(u'#', -1).toInt();
        QWidget* next = nullptr;
        for (QWidget* sibling : at->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (QString::fromLatin1(sibling->metaObject()->className()) == className && sibling->objectName() == name
                && rank-- == 0) {
                next = sibling;
                break;
            }
        if (!next)
            return nullptr;
        at = next;
    }
    return at;
}

// A control the page hides (a row its firmware or connection lacks), not one on a tab or stack
// page out of view: it must not take what was typed elsewhere.
bool HiddenRow(const QWidget* control, const QWidget* page)
{
    for (const QWidget* w = control; w && w != page; w = w->parentWidget()) {
        if (qobject_cast<const QStackedWidget*>(w->parentWidget()))
            continue;
        if (w->testAttribute(Qt::WA_WState_Hidden) && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
    }
    return false;
}

QWidget* PageOf(QWidget* control)
{
    QWidget* w = control;
    while (w && !w->inherits("TDevicePage"))
        w = w->parentWidget();
    return w;
}

struct Layout {
    int model = -1;
    QString firmware;
};

Layout LayoutNow(const TFormDeviceLogic& device) { return {device.ModelIndex, device.ModelFirmware()}; }

// The layout a page was shown in; one shown before the window knew it, the window's now.
Layout LayoutOfPage(const TFormDeviceLogic& device, const QWidget* page)
{
    const QVariantList held = page ? page->property(kLayoutProperty).toList() : QVariantList();
    if (held.size() != 2)
        return LayoutNow(device);
    return {held[0].toInt(), held[1].toString()};
}

bool SameBand(const TFormDeviceLogic& device, const CarriedPage& carried)
{
    return carried.model == device.ModelIndex
           && device.FirmwareBand(carried.firmware) == device.FirmwareBand(device.ModelFirmware());
}

// What the user can have changed of a control, in a form another control of its kind takes back.
QVariant TypedState(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return QVariantList{combo->currentIndex(), combo->currentText()};
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        // A button noted for a set of buttons of one field brings the set's states, in the set's
        // order: its buttons need no names of their own.
        QVariantList states{button->isChecked()};
        for (const QAbstractButton* other : ButtonSet(button))
            states << other->isChecked();
        return states;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return RadioGroupIndex(group);
    if (const auto* picker = qobject_cast<const QDateTimeEdit*>(control))
        return picker->dateTime();
    if (const auto* spin = qobject_cast<const QSpinBox*>(control))
        return spin->value();
    if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(control))
        return spin->value();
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

// Puts a carried state into a control of the same kind; false when the control cannot hold it
// (the item is not in this model's list, the text is past the edit's limits, a button or a
// choice the page lacks), the control then left as it was.
bool PutTypedState(QWidget* control, const QVariant& state)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        QString text = state.toString();
        int at = 0;
        if (text.size() > edit->maxLength())
            return false;
        // Only a text the field takes as a whole value: one it would still wait to be completed
        // (a number past the range this layout allows) means something else here.
        if (const QValidator* validator = edit->validator())
            if (validator->validate(text, at) != QValidator::Acceptable)
                return false;
        const QString before = edit->text();
        edit->setText(state.toString());
        if (edit->text() != state.toString() && !edit->hasAcceptableInput()) {
            edit->setText(before);
            return false;
        }
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const QVariantList held = state.toList();
        if (held.size() != 2)
            return false;
        if (held[0].toInt() < 0) {
            combo->setCurrentIndex(-1);
            return true;
        }
        // The item of the same text; a list that names it otherwise is another field.
        // A word no item names (shown "as read") goes back only where the list shows that same
        // word already: the meter's code, as the user saw it.
        const int index = combo->findText(held[1].toString(), Qt::MatchExactly);
        if (index < 0 || (combo->itemData(index, Qt::UserRole + 0x41).isValid() && combo->currentIndex() != index))
            return false;
        // Chosen as the user chose it: the lists that follow it (a rule's names of its group) are
        // filled for it before they take their own items back.
        if (combo->currentIndex() != index) {
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        }
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        const QList<QAbstractButton*> buttons = QList<QAbstractButton*>{button} + ButtonSet(button);
        const QVariantList states = state.toList();
        if (states.size() != buttons.size())
            return false;
        QList<std::pair<QAbstractButton*, bool>> set;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            // A choice the page hides (one this firmware lacks) is no choice here.
            if (!buttons[i]->isEnabled() || (states[i].toBool() && HiddenRow(buttons[i], PageOf(buttons[i]))))
                return false;
            set.append({buttons[i], states[i].toBool()});
        }
        if (!states.contains(QVariant(true))) {
            QList<QRadioButton*> radios;
            for (QAbstractButton* each : buttons)
                if (auto* radio = qobject_cast<QRadioButton*>(each))
                    radios << radio;
            ClearRadioButtons(radios);
        }
        // The one checked last, so that an exclusive set ends as it was left.
        for (const auto& [target, checked] : set)
            if (!checked)
                target->setChecked(false);
        for (const auto& [target, checked] : set)
            if (checked)
                target->setChecked(true);
        return true;
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        const int index = state.toInt();
        const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        if (index >= buttons.size() || (index >= 0 && HiddenRow(buttons[index], PageOf(group))))
            return false;
        SetRadioGroupIndex(group, index);
        return RadioGroupIndex(group) == index;
    }
    if (auto* picker = qobject_cast<QDateTimeEdit*>(control)) {
        const QDateTime value = state.toDateTime();
        if (value < picker->minimumDateTime() || value > picker->maximumDateTime())
            return false;
        picker->setDateTime(value);
        return true;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        if (state.toInt() < spin->minimum() || state.toInt() > spin->maximum())
            return false;
        spin->setValue(state.toInt());
        return true;
    }
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(control)) {
        if (state.toDouble() < spin->minimum() || state.toDouble() > spin->maximum())
            return false;
        spin->setValue(state.toDouble());
        return true;
    }
    if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        if (state.toInt() < slider->minimum() || state.toInt() > slider->maximum())
            return false;
        slider->setValue(state.toInt());
        return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(control)) {
        list->clear();
        list->addItems(state.toStringList());
        return true;
    }
    return false;
}

// The text of the label in a cell of a grid, empty for none.
QString GridLabelText(const QGridLayout* grid, int row, int column)
{
    const QLayoutItem* item = grid->itemAtPosition(row, column);
    const auto* label = item ? qobject_cast<const QLabel*>(item->widget()) : nullptr;
    return label ? label->text().remove(u'&').simplified() : QString();
}

// A cell of a table of rules laid out in a grid (headings in its first row, each rule's number or
// name in its first column): named by its row and its column's heading ("#3, Alarm Channel"); a
// column without a heading of its own goes with the heading before it. Empty outside such a table.
QString GridCellCaption(const QWidget* control)
{
    for (const QWidget* w = control; w && !w->inherits("TDevicePage"); w = w->parentWidget()) {
        const auto* grid = qobject_cast<const QGridLayout*>(w->parentWidget() ? w->parentWidget()->layout() : nullptr);
        const int index = grid ? grid->indexOf(w) : -1;
        if (index < 0)
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        if (row == 0 || column == 0)
            return {};
        QString heading;
        for (int c = column; c > 0 && heading.isEmpty(); --c)
            heading = GridLabelText(grid, 0, c);
        const QString rule = GridLabelText(grid, row, 0);
        if (heading.isEmpty() || rule.isEmpty())
            return {};
        return rule + QStringLiteral(", ") + heading;
    }
    return {};
}

// What the user is told a dropped field is: the caption its refusals use, else its label's.
QString CaptionOf(const QWidget* control)
{
    const QString noted = NotedFieldCaption(control);
    if (!noted.isEmpty())
        return noted;
    const QString cell = GridCellCaption(control);
    if (!cell.isEmpty())
        return cell;
    // A set of buttons is told by the box it stands in, not by its first choice.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control); button && !ButtonSet(button).isEmpty())
        for (const QWidget* w = control->parentWidget(); w && !w->inherits("TDevicePage"); w = w->parentWidget())
            if (const auto* box = qobject_cast<const QGroupBox*>(w); box && !box->title().isEmpty())
                return box->title().remove(u'&');
    for (const QWidget* w = control; w && !w->inherits("TDevicePage"); w = w->parentWidget()) {
        if (const auto* form = qobject_cast<const QFormLayout*>(w->parentWidget() ? w->parentWidget()->layout() : nullptr))
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(const_cast<QWidget*>(w))))
                if (!label->text().isEmpty())
                    return label->text().remove(u'&').remove(QRegularExpression(QStringLiteral(":\\s*$")));
        for (const QLabel* label : w->parentWidget() ? w->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)
                                                     : QList<QLabel*>())
            if (label->buddy() == w && !label->text().isEmpty())
                return label->text().remove(u'&');
    }
    if (const auto* box = qobject_cast<const QAbstractButton*>(control))
        if (!box->text().isEmpty())
            return box->text().remove(u'&');
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        if (!group->title().isEmpty())
            return group->title();
    return control->objectName();
}

// Why typed fields did not go back: the page lacks them or refuses the value; they were typed
// for another layout; the fields they are read by show otherwise on this meter.
enum class DropReason { NotTaken, OtherLayout, ReadOtherwise };

// What the user is told of typed fields the new frame could not take back.
QString DroppedText(const QStringList& captions, DropReason reason, const QStringList& readBy = {})
{
    switch (reason) {
    case DropReason::OtherLayout:
        return QObject::tr("What was typed in %1 and not sent was dropped: it was typed for another model or "
                           "firmware, whose page and settings this device reads otherwise.")
            .arg(captions.join(QStringLiteral(", ")));
    case DropReason::ReadOtherwise:
        return QObject::tr("What was typed in %1 and not sent was dropped: it was typed under %2 as they showed "
                           "then, which this device holds otherwise.")
            .arg(captions.join(QStringLiteral(", ")), readBy.join(QStringLiteral(", ")));
    case DropReason::NotTaken: break;
    }
    return QObject::tr("What was typed in %1 and not sent was dropped: this device's page does not "
                       "have it or does not take the value.")
        .arg(captions.join(QStringLiteral(", ")));
}

// Tells the user, in one box, what the new frame could not take back.
void TellDroppedTexts(TFormDeviceLogic& device, const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    const QString text = texts.join(QStringLiteral("\n"));
    // Told once the handler that made the frame has returned, as the frame's own messages are.
    QMetaObject::invokeMethod(&device, [text] { Prompt().info(text); }, Qt::QueuedConnection);
}

void TellDropped(TFormDeviceLogic& device, const QStringList& captions, DropReason reason = DropReason::NotTaken,
                 const QStringList& readBy = {})
{
    TellDroppedTexts(device, {DroppedText(captions, reason, readBy)});
}

// What a field a typed one is read by shows, as compared: a list by the text of its item.
QVariant ShownForComparison(const QWidget* control)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    return TypedState(control);
}

// The field shows what it showed when the entry was typed; one disabled then and now is as good.
bool ShowsAsThen(QWidget* page, const CarriedPage::ReadBy& by)
{
    const QWidget* control = ControlOfKey(page, by.name);
    if (!control)
        return false;
    if (!by.enabled && !control->isEnabled())
        return true;
    return ShownForComparison(control) == by.shown;
}

QStringList CaptionsOf(QWidget* page, const QList<CarriedPage::ReadBy>& readBy)
{
    QStringList captions;
    for (const CarriedPage::ReadBy& by : readBy)
        if (const QWidget* control = ControlOfKey(page, by.name); control && !ShowsAsThen(page, by))
            captions << CaptionOf(control);
    return captions;
}

// The control's value is decoded under what the entry was typed under: a context not known then
// or not known yet here is no reason to drop (the check runs again at each reply).
bool DecodedAsThen(const TDevicePage* page, const QWidget* control, const QVariant& then)
{
    if (!then.isValid())
        return true;
    const QVariant now = page->DecodeContextOf(control).context;
    return !now.isValid() || now == then;
}

// The captions of what an entry is read by and shows otherwise now, each once in captions.
void AddCaptionsReadOtherwise(QWidget* page, const QWidget* control, const QList<CarriedPage::ReadBy>& readBy,
                              const QVariant& context, const QString& contextCaption, QStringList& captions)
{
    QStringList now = CaptionsOf(page, readBy);
    if (!DecodedAsThen(qobject_cast<const TDevicePage*>(page), control, context))
        now << contextCaption;
    for (const QString& caption : std::as_const(now))
        if (!caption.isEmpty() && !captions.contains(caption))
            captions << caption;
}

// An entry given back, watched while it is unsent: each reply of the meter now behind the window
// shows the model again in the fields it is read by.
struct Watched {
    QPointer<QWidget> control;
    QVariant given;
    QString caption;
    QList<CarriedPage::ReadBy> readBy;
    QVariant context;
    QString contextCaption;
};

// After each reply shows the model: an entry whose fields it is read by no longer show what they
// showed when it was typed (a field the user changed since is theirs) is dropped, its control
// showing the model again, and the user told. An entry sent, or changed by the user since, is
// theirs as it stands.
void WatchGivenBack(TFormDeviceLogic& device, TDevicePage* page, QList<Watched> watched)
{
    if (watched.isEmpty()) {
        page->SetAfterModelShown({});
        return;
    }
    auto held = std::make_shared<QList<Watched>>(std::move(watched));
    QPointer<TFormDeviceLogic> owner(&device);
    page->SetAfterModelShown([page, held, owner] {
        QStringList dropped;
        QStringList readBy;
        for (bool again = true; again;) {
            again = false;
            for (qsizetype i = held->size() - 1; i >= 0; --i) {
                const Watched& w = held->at(i);
                if (!w.control || !SettingsRecord::Changed(w.control) || TypedState(w.control) != w.given) {
                    held->removeAt(i);
                    continue;
                }
                const bool holds = std::all_of(w.readBy.begin(), w.readBy.end(), [&](const CarriedPage::ReadBy& by) {
                    const QWidget* control = ControlOfKey(page, by.name);
                    return (control && SettingsRecord::Changed(control)) || ShowsAsThen(page, by);
                }) && DecodedAsThen(page, w.control, w.context);
                if (holds)
                    continue;
                dropped << w.caption;
                AddCaptionsReadOtherwise(page, w.control, w.readBy, w.context, w.contextCaption, readBy);
                SettingsRecord::Forget(w.control);
                held->removeAt(i);
                again = true;
            }
            if (again) {
                // The dropped entries show this meter's values, as untouched fields do.
                page->setProperty(SettingsRecord::KeepChangesProperty, true);
                page->UpdateFromModel();
                page->setProperty(SettingsRecord::KeepChangesProperty, false);
            }
        }
        if (held->isEmpty())
            page->SetAfterModelShown({});
        if (!dropped.isEmpty() && owner)
            TellDropped(*owner, dropped, DropReason::ReadOtherwise, readBy);
    });
}

// Tells the user that what was typed on a page the frame has not shown again was dropped.
void TellWaitingDropped(TFormDeviceLogic& device, const CarriedPage& carried)
{
    QStringList captions;
    for (const CarriedPage::Field& field : carried.fields)
        captions << field.caption;
    captions << carried.extrasCaptions;
    if (!captions.isEmpty())
        TellDropped(device, captions);
}

bool UserChoseAnother(const CarriedPage& carried, const TFormDeviceUI& frame)
{
    // A frame that has not shown its first pages yet showed the user nothing to choose from.
    if (!carried.shownInstead || frame.TimerOnShow->isActive())
        return false;
    const TFormDeviceUI::View now = frame.CurrentView();
    return now.tab != carried.shownInstead->tab || now.path != carried.shownInstead->path;
}

}  // namespace

QString CarriedFieldCaption(const QWidget* control) { return CaptionOf(control); }

void TakeCarriedPage(TFormDeviceLogic& device)
{
    TFormDeviceUI* frame = device.UIFrame;
    if (!frame)
        return;
    // A carried view no frame has shown yet stays: the user has not been anywhere else since.
    if (device.Carried && !UserChoseAnother(*device.Carried, *frame))
        return;
    if (device.Carried && device.Carried->shownInstead)
        TellWaitingDropped(device, *device.Carried);
    auto carried = std::make_shared<CarriedPage>();
    carried->view = frame->CurrentView();
    auto* page = qobject_cast<TDevicePage*>(frame->CurrentPage.data());
    if (page && carried->view.tab == 1 && !carried->view.path.isEmpty()) {
        carried->pageClass = page->PageClass();
        // Tagged with the layout the page was shown in: an identity reply that brings this
        // renewal has already changed the window's.
        const Layout layout = LayoutOfPage(device, page);
        carried->model = layout.model;
        carried->firmware = layout.firmware;
        // The fields the user changed, each with the fields it is read by as they show now:
        // those are compared where it goes back, never carried.
        for (QWidget* control : page->findChildren<QWidget*>()) {
            if (!SettingsRecord::Changed(control))
                continue;
            const QString key = ControlKey(page, control);
            if (key.isEmpty())
                continue;
            QList<CarriedPage::ReadBy> readBy;
            for (const QWidget* partner : ReadWithOf(control))
                readBy.append({ControlKey(page, partner), ShownForComparison(partner), partner->isEnabled()});
            const TDevicePage::DecodeContext under = page->DecodeContextOf(control);
            carried->fields.append({key, QString::fromLatin1(control->metaObject()->className()), CaptionOf(control),
                                    TypedState(control), control->isEnabled(), readBy, under.context, under.caption});
        }
        const TDevicePage::CarriedExtras extras = page->TakeCarriedExtras();
        carried->extras = extras.states;
        carried->extrasCaptions = extras.captions;
    }
    device.Carried = carried;
}

void GiveBackCarriedPage(TFormDeviceLogic& device, QTreeWidgetItem* node, bool firstPages)
{
    TFormDeviceUI* frame = device.UIFrame;
    // Every page shown notes the layout it was laid out in: what is typed on it is meant for it.
    if (frame)
        if (QWidget* shown = frame->CurrentPage.data(); shown && !shown->property(kLayoutProperty).isValid())
            shown->setProperty(kLayoutProperty, QVariantList{device.ModelIndex, device.ModelFirmware()});
    // The first pages are replaced by the carried view at once (its node's page made anew).
    if (!device.Carried || !frame || !node || firstPages)
        return;
    const CarriedPage carried = *device.Carried;
    const int tab = node->treeWidget() == frame->TreeViewSettings ? 1 : 0;
    if (tab != carried.view.tab || TFormDeviceUI::NodePath(node) != carried.view.path) {
        // The user went to another page: what they typed goes, as at any page change; what
        // waited unseen for its page is said.
        if (!carried.shownInstead || UserChoseAnother(carried, *frame)) {
            if (carried.shownInstead)
                TellWaitingDropped(device, carried);
            device.Carried.reset();
        }
        return;
    }
    device.Carried.reset();
    auto* page = qobject_cast<TDevicePage*>(frame->CurrentPage.data());
    if (!page || (carried.fields.isEmpty() && carried.extrasCaptions.isEmpty()))
        return;
    QStringList dropped;
    // Behind another model or firmware band the same control may mean another thing: nothing
    // typed for the other layout goes back.
    if (!SameBand(device, carried) || page->PageClass() != carried.pageClass) {
        for (const CarriedPage::Field& field : carried.fields)
            dropped << field.caption;
        dropped << carried.extrasCaptions;
        TellDropped(device, dropped, DropReason::OtherLayout);
        return;
    }
    struct Given {
        const CarriedPage::Field* field;
        QWidget* control;
        QVariant before;
    };
    QList<Given> given;
    QStringList refused;
    for (const CarriedPage::Field& field : carried.fields) {
        QWidget* control = ControlOfKey(page, field.name);
        // A field disabled here that was disabled where it was typed too may still take it.
        if (!control || QString::fromLatin1(control->metaObject()->className()) != field.className
            || (!control->isEnabled() && field.enabled)) {
            refused << field.name;
            continue;
        }
        const QVariant before = TypedState(control);
        // A control the page has not shown a value in yet takes its present state as shown, so
        // that what is given back counts as changed and replies keep it.
        if (!SettingsRecord::Noted(control))
            SettingsRecord::Note(control, QVariant());
        if (!PutTypedState(control, field.state)) {
            refused << field.name;
            continue;
        }
        given.append({&field, control, before});
    }
    // With every entry in: one the page hides or disables (a row this layout or connection
    // lacks, a choice made there turning it off) takes nothing; nor does one whose fields it is
    // read by show otherwise than when it was typed. The ones left are put back as they were,
    // which may leave another entry under fields that now show otherwise.
    QStringList readOtherwise;
    QStringList readBy;
    for (bool again = true; again;) {
        again = false;
        for (qsizetype i = given.size() - 1; i >= 0; --i) {
            const Given& g = given[i];
            const bool usable = (g.control->isEnabled() || !g.field->enabled) && !HiddenRow(g.control, page);
            const bool asThen = std::all_of(g.field->readBy.begin(), g.field->readBy.end(),
                                            [&](const CarriedPage::ReadBy& by) { return ShowsAsThen(page, by); })
                && DecodedAsThen(page, g.control, g.field->context);
            if (usable && asThen)
                continue;
            if (usable) {
                readOtherwise << g.field->caption;
                AddCaptionsReadOtherwise(page, g.control, g.field->readBy, g.field->context, g.field->contextCaption,
                                         readBy);
            } else {
                refused << g.field->name;
            }
            PutTypedState(g.control, g.before);
            given.removeAt(i);
            again = true;
        }
    }
    for (const CarriedPage::Field& field : carried.fields)
        if (refused.contains(field.name))
            dropped << field.caption;
    // Each entry given back is the user's until sent, though it shows what this meter holds.
    QList<Watched> watched;
    for (const Given& g : std::as_const(given)) {
        SettingsRecord::MarkChanged(g.control);
        if (!g.field->readBy.isEmpty() || g.field->context.isValid())
            watched.append({g.control, TypedState(g.control), g.field->caption, g.field->readBy, g.field->context,
                            g.field->contextCaption});
    }
    WatchGivenBack(device, page, watched);
    // What the page held besides them, and what it computes from them, after them.
    dropped << page->GiveBackCarriedExtras(carried.extras);
    page->RefreshUnsentNotice();
    QStringList texts;
    if (!dropped.isEmpty())
        texts << DroppedText(dropped, DropReason::NotTaken);
    if (!readOtherwise.isEmpty())
        texts << DroppedText(readOtherwise, DropReason::ReadOtherwise, readBy);
    TellDroppedTexts(device, texts);
}

std::optional<TFormDeviceUI::View> CarriedView(const TFormDeviceLogic& device)
{
    if (!device.Carried)
        return std::nullopt;
    return device.Carried->view;
}

void CarriedViewOpened(TFormDeviceLogic& device)
{
    if (!device.Carried || !device.UIFrame)
        return;
    CarriedPage& carried = *device.Carried;
    carried.shownInstead = device.UIFrame->CurrentView();
    // The frame lacks the page. Of the layout it was typed for, the node comes with a block the
    // meter reports later (an option): what was typed waits with the view, given back when the
    // page comes and said if the user goes elsewhere first. Of another model or firmware band
    // it never goes back: dropped now and said.
    if (SameBand(device, carried))
        return;
    if (!carried.fields.isEmpty() || !carried.extrasCaptions.isEmpty()) {
        QStringList captions;
        for (const CarriedPage::Field& field : std::as_const(carried.fields))
            captions << field.caption;
        captions << std::exchange(carried.extrasCaptions, {});
        carried.fields.clear();
        carried.extras.clear();
        TellDropped(device, captions);
    }
}

void ResumeCarriedView(TFormDeviceLogic& device)
{
    TFormDeviceUI* frame = device.UIFrame;
    if (!device.Carried || !frame || !device.Carried->shownInstead || frame->TimerOnShow->isActive())
        return;
    if (UserChoseAnother(*device.Carried, *frame)) {
        TellWaitingDropped(device, *device.Carried);
        device.Carried.reset();
        return;
    }
    const TFormDeviceUI::View view = device.Carried->view;
    QTreeWidget* tree = view.tab == 1 ? frame->TreeViewSettings : frame->TreeViewData;
    if (TFormDeviceUI::FindNodeByPath(tree, view.path))
        frame->RestoreView(view);
}
