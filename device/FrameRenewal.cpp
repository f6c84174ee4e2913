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
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QValidator>

#include <utility>

namespace {

// What the user can have changed of a control, in a form another control of its kind takes back.
QVariant TypedState(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return QVariantList{combo->currentIndex(), combo->currentText()};
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        // A button noted for a set of buttons of one field brings the set's states, by name.
        QVariantList states{QVariantList{button->objectName(), button->isChecked()}};
        for (const QVariant& partner : button->property("settingsPartners").toList())
            if (const auto* other = qobject_cast<const QAbstractButton*>(partner.value<QObject*>()))
                states << QVariant(QVariantList{other->objectName(), other->isChecked()});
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
        if (const QValidator* validator = edit->validator())
            if (validator->validate(text, at) == QValidator::Invalid)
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
        const int index = combo->findText(held[1].toString(), Qt::MatchExactly);
        if (index < 0 || combo->itemData(index, Qt::UserRole + 0x41).isValid())
            return false;
        combo->setCurrentIndex(index);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        const QWidget* page = control->window();
        QList<std::pair<QAbstractButton*, bool>> set;
        for (const QVariant& entry : state.toList()) {
            const QVariantList named = entry.toList();
            if (named.size() != 2)
                return false;
            auto* target = named[0].toString() == button->objectName()
                               ? button
                               : page->findChild<QAbstractButton*>(named[0].toString());
            if (!target || !target->isEnabled())
                return false;
            set.append({target, named[1].toBool()});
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
        const qsizetype buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly).size();
        if (index >= buttons)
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

// What the user is told a dropped field is: the caption its refusals use, else its label's.
QString CaptionOf(const QWidget* control)
{
    const QString noted = NotedFieldCaption(control);
    if (!noted.isEmpty())
        return noted;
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

// Tells the user which typed fields the new frame could not take back.
void TellDropped(TFormDeviceLogic& device, const QStringList& captions)
{
    const QString text = QObject::tr("What was typed in %1 and not sent was dropped: this device's page does not "
                                     "have it or does not take the value.")
                             .arg(captions.join(QStringLiteral(", ")));
    // Told once the handler that made the frame has returned, as the frame's own messages are.
    QMetaObject::invokeMethod(&device, [text] { Prompt().info(text); }, Qt::QueuedConnection);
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

void TakeCarriedPage(TFormDeviceLogic& device)
{
    TFormDeviceUI* frame = device.UIFrame;
    if (!frame)
        return;
    // A carried view no frame has shown yet stays: the user has not been anywhere else since.
    if (device.Carried && !UserChoseAnother(*device.Carried, *frame))
        return;
    auto carried = std::make_shared<CarriedPage>();
    carried->view = frame->CurrentView();
    auto* page = qobject_cast<TDevicePage*>(frame->CurrentPage.data());
    if (page && carried->view.tab == 1 && !carried->view.path.isEmpty()) {
        carried->pageClass = page->PageClass();
        for (QWidget* control : page->findChildren<QWidget*>()) {
            if (!SettingsRecord::Changed(control) || control->objectName().isEmpty())
                continue;
            carried->fields.append({control->objectName(), QString::fromLatin1(control->metaObject()->className()),
                                    CaptionOf(control), TypedState(control)});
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
    // The first pages are replaced by the carried view at once (its node's page made anew).
    if (!device.Carried || !frame || !node || firstPages)
        return;
    const CarriedPage carried = *device.Carried;
    const int tab = node->treeWidget() == frame->TreeViewSettings ? 1 : 0;
    if (tab != carried.view.tab || TFormDeviceUI::NodePath(node) != carried.view.path) {
        // The user went to another page: what they typed goes, as at any page change.
        if (!carried.shownInstead || UserChoseAnother(carried, *frame))
            device.Carried.reset();
        return;
    }
    device.Carried.reset();
    auto* page = qobject_cast<TDevicePage*>(frame->CurrentPage.data());
    if (!page || (carried.fields.isEmpty() && carried.extrasCaptions.isEmpty()))
        return;
    QStringList dropped;
    for (const CarriedPage::Field& field : carried.fields) {
        QWidget* control = page->findChild<QWidget*>(field.name);
        if (!control || QString::fromLatin1(control->metaObject()->className()) != field.className
            || page->PageClass() != carried.pageClass || !control->isEnabled()) {
            dropped << field.caption;
            continue;
        }
        // A control the page has not shown a value in yet takes its present state as shown, so
        // that what is given back counts as changed and replies keep it.
        if (!SettingsRecord::Noted(control))
            SettingsRecord::Note(control, QVariant());
        if (!PutTypedState(control, field.state))
            dropped << field.caption;
    }
    // What the page held besides them, and what it computes from them, after them.
    if (page->PageClass() == carried.pageClass)
        dropped << page->GiveBackCarriedExtras(carried.extras);
    else
        dropped << carried.extrasCaptions;
    page->RefreshUnsentNotice();
    if (!dropped.isEmpty())
        TellDropped(device, dropped);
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
    // The frame lacks the page (another model or firmware, or a node a block brings later): the
    // view waits for it, what was typed there does not wait unseen.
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
        device.Carried.reset();
        return;
    }
    const TFormDeviceUI::View view = device.Carried->view;
    QTreeWidget* tree = view.tab == 1 ? frame->TreeViewSettings : frame->TreeViewData;
    if (TFormDeviceUI::FindNodeByPath(tree, view.path))
        frame->RestoreView(view);
}
