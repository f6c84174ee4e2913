// Every settings page of every device type: a value the user typed into a field and has not sent
// stays through each moment at which another meter may answer, though the window's frame is made
// anew. The window comes back on the page, the field shows the value, the page says it holds
// unsent changes, and Update Device writes what it writes after a Disconnect and Connect (the
// yardstick). The field is drawn by a fixed seed from the page's own fields.

#include "foundation/CancellingPrompt.h"
#include "foundation/DeviceTypes.h"
#include "foundation/UserPrompt.h"
#include "comm/ModbusFrame.h"
#include "device/DevicePage.h"
#include "device/FrameRenewal.h"
#include "device/SettingsControls.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "tests/support/kit/QueuedRequest.h"
#include "tests/smoke/MomentWalk.h"
#include "tests/smoke/ReadByTable.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/MeterMoments.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <tuple>

namespace {

using namespace smoke;

// Another text of the same form: the last digit (or letter) stepped, so that it stays within
// what the field takes as often as the field's text does.
QStringList Candidates(const QString& shown, smoke::Pattern& pattern)
{
    QStringList texts;
    for (int step : {1, 2, -1}) {
        QString text = shown;
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            const QChar c = text[i];
            if (c.isDigit()) {
                text[i] = QChar(u'0' + (c.digitValue() + 10 + step) % 10);
                break;
            }
            if (c.isLetter() && c.unicode() < 128) {
                const char16_t base = c.isUpper() ? u'A' : u'a';
                text[i] = QChar(char16_t(base + (c.unicode() - base + 26 + step) % 26));
                break;
            }
        }
        if (text != shown && !texts.contains(text))
            texts << text;
    }
    texts << QString::number(1 + pattern.next() % 9);
    return texts;
}

class TypedValuesCarriedTest : public ::testing::TestWithParam<TypeRow> {};

TEST_P(TypedValuesCarriedTest, ATypedFieldStaysAndGoesOverEveryMomentOnEverySettingsPage)
{
    AgreeingPrompt prompt;
    MomentWalk walk(GetParam());
    ASSERT_NE(walk.Frame(), nullptr);
    smoke::Pattern pattern(uint32_t(0x90 + GetParam().type));
    int pagesChecked = 0;
    const QStringList paths = walk.SettingsPaths();
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        TDevicePage* page = walk.Select(path);
        if (!page)
            continue;
        const QList<QLineEdit*> edits = TypableEdits(page);
        QAbstractButton* update = UpdateButton(page);
        if (edits.isEmpty() || !update)
            continue;
        const QString name = edits[pattern.next() % edits.size()]->objectName();
        SCOPED_TRACE(name.toStdString());
        if (name.isEmpty() || page->findChildren<QLineEdit*>(name).size() != 1)
            continue;

        // The yardstick: typed, Disconnect and Connect, Update Device. A text the page refuses
        // is no value within its limits: the next is tried. Two values, so that each row types
        // one the page does not show (the model keeps what the last Update Device sent).
        QList<std::pair<QString, QStringList>> yardsticks;
        for (const QString& candidate : Candidates(page->findChild<QLineEdit*>(name)->text(), pattern)) {
            if (yardsticks.size() == 2)
                break;
            page = walk.Reopen(path);
            ASSERT_NE(page, nullptr);
            QLineEdit* edit = page->findChild<QLineEdit*>(name);
            edit->setText(candidate);
            if (!SettingsRecord::Changed(edit))
                continue;
            const QString shown = edit->text();  // as an input mask shows it
            walk.ApplyMoment(MeterMoment::DisconnectAndConnect);
            page = qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data());
            ASSERT_NE(page, nullptr);
            prompt.refused.clear();
            walk.TakeWrites();
            UpdateButton(page)->click();
            walk.Drain();
            const QStringList writes = walk.TakeWrites();
            if (prompt.refused.isEmpty() && !writes.isEmpty())
                yardsticks.append({shown, writes});
        }
        if (yardsticks.size() < 2)
            continue;
        ++pagesChecked;

        for (const MeterMomentCase& moment : MeterMoments()) {
            if (moment.kept)
                continue;
            SCOPED_TRACE(moment.name);
            page = walk.Reopen(path);
            ASSERT_NE(page, nullptr);
            const bool first = page->findChild<QLineEdit*>(name)->text() != yardsticks[0].first;
            const QString typed = yardsticks[first ? 0 : 1].first;
            const QStringList yardstick = yardsticks[first ? 0 : 1].second;
            page->findChild<QLineEdit*>(name)->setText(typed);
            ASSERT_TRUE(SettingsRecord::Changed(page->findChild<QLineEdit*>(name)));
            prompt.told.clear();
            walk.probes = 0;
            walk.ApplyMoment(moment.moment);
            // A new frame is no new polling: the meter is probed once where another may answer,
            // and not at all after the identity reply that made the frame anew.
            EXPECT_EQ(walk.probes, moment.moment == MeterMoment::OtherIdentity ? 0 : 1);
            ASSERT_NE(walk.Frame(), nullptr);
            EXPECT_EQ(walk.Frame()->CurrentView().path, path);
            page = qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data());
            ASSERT_NE(page, nullptr);
            QLineEdit* edit = page->findChild<QLineEdit*>(name);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), typed);
            EXPECT_TRUE(SettingsRecord::Changed(edit));
            EXPECT_TRUE(NoticeShown(page));
            EXPECT_FALSE(prompt.told.join(u'\n').contains(QLatin1String("dropped"))) << prompt.told.join(u'\n').toStdString();
            prompt.refused.clear();
            walk.TakeWrites();
            ASSERT_NE(UpdateButton(page), nullptr);
            UpdateButton(page)->click();
            walk.Drain();
            EXPECT_EQ(walk.TakeWrites(), yardstick);
            EXPECT_TRUE(prompt.refused.isEmpty()) << prompt.refused.join(u'\n').toStdString();
        }
    }
    EXPECT_GT(pagesChecked, 0);
}

// One entry of each kind a settings page has, as the walk finds it again on the page made anew:
// by its object name where that is the page's only widget of the name, else by its place among
// the page's widgets of its class (the unnamed buttons of a set).
struct Entry {
    const char* kind;
    QString name;
    QString className;
    int place = -1;
    QVariant state;  // what it shows
    bool enabled = true;
    // The fields it is read by, by name: what each showed when it was typed, and whether it was
    // enabled then.
    struct ReadByShown {
        QString name;
        QVariant state;
        bool enabled = true;
    };
    QList<ReadByShown> readBy;
    // A register list: the catalogue row added, after Clear All where cleared.
    int row = -1;
    bool cleared = false;
};

// A register list the user composes from a catalogue: the entry list (a settings control), the
// catalogue of names, the page's Add and its Clear All (or Delete All).
struct RegisterList {
    QListWidget* entries = nullptr;
    QListWidget* catalogue = nullptr;
    QAbstractButton* add = nullptr;
    QAbstractButton* clear = nullptr;
};

RegisterList RegisterListOf(const QWidget* page)
{
    RegisterList list;
    list.add = page->findChild<QAbstractButton*>(QStringLiteral("ButtonAdd"));
    for (const char* name : {"ButtonClearAll", "ButtonDeleteAll"})
        if (!list.clear)
            list.clear = page->findChild<QAbstractButton*>(QLatin1String(name));
    for (QListWidget* each : page->findChildren<QListWidget*>()) {
        if (SettingsRecord::Noted(each))
            list.entries = list.entries ? list.entries : each;
        else if (each->count() > 0)
            list.catalogue = list.catalogue ? list.catalogue : each;
    }
    if (!list.add || !list.catalogue || !list.entries || !list.add->isVisibleTo(page) || !list.add->isEnabledTo(page))
        return {};
    return list;
}

// The user's Add of the catalogue's row (after Clear All where cleared).
void AddToList(const RegisterList& list, int row, bool cleared)
{
    if (cleared && list.clear && list.clear->isEnabled())
        list.clear->click();
    list.catalogue->clearSelection();
    list.catalogue->item(row)->setSelected(true);
    list.add->click();
}

// The counts a page shows of its register list: what follows the list, never a reply.
QStringList ListCounts(const QWidget* control)
{
    const QWidget* page = control;
    while (page && !page->inherits("TDevicePage"))
        page = page->parentWidget();
    QStringList counts;
    static const QRegularExpression kCount(QStringLiteral("^(Edit|Label)(Registers|BytesUsed|BytesRemaining|RegistersUsed|RegistersRemaining)$"));
    for (const QWidget* w : page ? page->findChildren<QWidget*>() : QList<QWidget*>()) {
        if (!kCount.match(w->objectName()).hasMatch())
            continue;
        if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            counts << w->objectName() + u'=' + edit->text();
        else if (const auto* label = qobject_cast<const QLabel*>(w))
            counts << w->objectName() + u'=' + label->text();
    }
    return counts;
}

QWidget* FindEntry(const TDevicePage* page, const Entry& entry)
{
    if (entry.place < 0)
        return page->findChild<QWidget*>(entry.name);
    int place = 0;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (QString::fromLatin1(w->metaObject()->className()) == entry.className && place++ == entry.place)
            return w;
    return nullptr;
}

Entry EntryOf(const TDevicePage* page, QWidget* control, const char* kind)
{
    Entry entry{kind, control->objectName(), QString::fromLatin1(control->metaObject()->className()), -1, {}};
    if (entry.name.isEmpty() || page->findChildren<QWidget*>(entry.name).size() != 1) {
        int place = 0;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (w == control)
                break;
            if (w->metaObject() == control->metaObject())
                ++place;
        }
        entry.place = place;
    }
    return entry;
}

QList<QAbstractButton*> ButtonSetOf(const QAbstractButton* first)
{
    QList<QAbstractButton*> buttons{const_cast<QAbstractButton*>(first)};
    for (const QVariant& other : first->property("settingsPartners").toList())
        if (auto* button = qobject_cast<QAbstractButton*>(other.value<QObject*>()))
            buttons << button;
    return buttons;
}

// The item chosen as the user chooses it: a page fills the lists that follow it (a rule's names
// of the group chosen) on its activation.
void PickItem(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    if (index >= 0)
        emit combo->activated(index);
}

QVariant StateOf(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (const auto* picker = qobject_cast<const QDateTimeEdit*>(control))
        return picker->dateTime();
    if (const auto* spin = qobject_cast<const QSpinBox*>(control))
        return spin->value();
    if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(control))
        return spin->value();
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return RadioGroupIndex(group);
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        QVariantList checked;
        for (const QAbstractButton* each : ButtonSetOf(button))
            checked << each->isChecked();
        return checked;
    }
    if (const auto* list = qobject_cast<const QListWidget*>(control)) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        return shown + ListCounts(list);
    }
    return {};
}

void PutState(QWidget* control, const QVariant& state)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(state.toString());
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        PickItem(combo, combo->findText(state.toString(), Qt::MatchExactly));
    else if (auto* picker = qobject_cast<QDateTimeEdit*>(control))
        picker->setDateTime(state.toDateTime());
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(state.toInt());
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(control))
        spin->setValue(state.toDouble());
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        SetRadioGroupIndex(group, state.toInt());
    else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        const QList<QAbstractButton*> buttons = ButtonSetOf(button);
        const QVariantList checked = state.toList();
        for (qsizetype i = 0; i < buttons.size() && i < checked.size(); ++i)
            if (checked[i].toBool())
                buttons[i]->setChecked(true);
        for (qsizetype i = 0; i < buttons.size() && i < checked.size(); ++i)
            if (!checked[i].toBool() && buttons[i]->isChecked())
                buttons[i]->setChecked(false);
    }
}

bool Usable(const QWidget* control, const QWidget* page)
{
    return SettingsRecord::Noted(control) && control->isVisibleTo(page) && control->isEnabledTo(page);
}

// Changes the control as a user would, to another value it offers; false when it offers none.
// readBy: the field is read by others (a setpoint under its item).
bool ChangeEntry(QWidget* control, const QWidget* page, smoke::Pattern& pattern, bool readBy = false)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        QStringList texts = Candidates(edit->text(), pattern);
        // A setpoint under its item holds the item's steps: twice the value shown is one of them.
        bool number = false;
        if (const qlonglong shown = edit->text().toLongLong(&number); number && shown != 0 && readBy)
            texts.prepend(QString::number(2 * shown));
        for (const QString& text : std::as_const(texts)) {
            edit->setText(text);
            if (SettingsRecord::Changed(edit) && edit->hasAcceptableInput())
                return true;
        }
        return false;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        for (int step = 1; step < combo->count(); ++step) {
            const int index = (std::max(combo->currentIndex(), 0) + step) % combo->count();
            if (combo->itemText(index).startsWith(QLatin1String("(as read")))
                continue;
            PickItem(combo, index);
            return SettingsRecord::Changed(combo);
        }
        return false;
    }
    if (auto* picker = qobject_cast<QDateTimeEdit*>(control)) {
        const bool timeOnly = !(picker->displayedSections() & QDateTimeEdit::DateSections_Mask);
        QDateTime next = timeOnly ? picker->dateTime().addSecs(3661) : picker->dateTime().addDays(1);
        if (next > picker->maximumDateTime())
            next = timeOnly ? picker->dateTime().addSecs(-3661) : picker->dateTime().addDays(-1);
        picker->setDateTime(next);
        return SettingsRecord::Changed(picker);
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
        const QString before = spin->text();
        spin->stepBy(1);
        if (spin->text() == before)
            spin->stepBy(-1);
        return SettingsRecord::Changed(spin);
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        for (qsizetype i = 0; i < buttons.size(); ++i)
            if (!buttons[i]->isChecked() && buttons[i]->isVisibleTo(page) && buttons[i]->isEnabledTo(page)
                && !buttons[i]->text().startsWith(QLatin1String("(as read"))) {
                buttons[i]->setChecked(true);
                return SettingsRecord::Changed(group);
            }
        return false;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        const QList<QAbstractButton*> buttons = ButtonSetOf(button);
        if (buttons.size() == 1) {
            button->setChecked(!button->isChecked());
            return SettingsRecord::Changed(button);
        }
        for (QAbstractButton* each : buttons)
            if (!each->isChecked() && each->isVisibleTo(page) && each->isEnabledTo(page)) {
                each->setChecked(true);
                return SettingsRecord::Changed(button);
            }
        return false;
    }
    return false;
}

// The kind of entry a noted control is, as the user meets it; nullptr for none the walk types.
const char* KindOf(const QWidget* control)
{
    if (qobject_cast<const QDateTimeEdit*>(control))
        return "date or time";
    if (qobject_cast<const QAbstractSpinBox*>(control))
        return "spin";
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->isReadOnly() || qobject_cast<QAbstractSpinBox*>(edit->parentWidget())
                       || qobject_cast<QComboBox*>(edit->parentWidget())
                   ? nullptr
                   : "line edit";
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->isEditable() || combo->count() < 2 ? nullptr : "list";
    if (qobject_cast<const QGroupBox*>(control))
        return control->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly).size() > 1 ? "radio group" : nullptr;
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return ButtonSetOf(button).size() > 1 ? "radio group" : qobject_cast<const QCheckBox*>(control) ? "check box" : nullptr;
    return nullptr;
}

// What was typed on a page: the entries and, as they showed then, the fields they are read by.
struct PageTyping {
    QList<Entry> entries;
    QList<Entry> readWith;
    QStringList Kinds() const
    {
        QStringList kinds;
        for (const Entry& entry : entries)
            kinds << QString::fromLatin1(entry.kind);
        return kinds;
    }
    QString Names() const
    {
        QStringList names;
        for (const Entry& entry : entries)
            names << QString::fromLatin1(entry.kind) + u' ' + (entry.place < 0 ? entry.name : QStringLiteral("#%1").arg(entry.place));
        return names.join(QStringLiteral(", "));
    }
};

// What the walk types on a page: the kinds asked; the rows (by name) the page hides for the type's
// other band, typed as the kind "hidden row"; and whether a register list is cleared first.
struct TypingAsked {
    const char* series;
    QStringList kinds;
    QStringList hiddenElsewhere;
    bool clearList = false;
};

// The user's Add of a catalogue row drawn by the pattern to the page's register list (after Clear
// All where asked, or where Add alone changes nothing: a full list); false for none it takes.
bool TypeRegisterList(TDevicePage* page, smoke::Pattern& pattern, bool clear, Entry* typed)
{
    const RegisterList list = RegisterListOf(page);
    if (!list.entries || !Usable(list.entries, page))
        return false;
    const int count = list.catalogue->count();
    const int start = int(pattern.next() % uint32_t(count));
    for (bool cleared : {clear, true})
        for (int step = 0; step < std::min(count, 8); ++step) {
            const int row = (start + step) % count;
            const QVariant before = StateOf(list.entries);
            AddToList(list, row, cleared);
            // A list past the space the page counts (a remainder below 0) is no list it sends.
            const QStringList counts = ListCounts(list.entries);
            const bool fits = std::none_of(counts.begin(), counts.end(), [](const QString& count) {
                return count.contains(QLatin1String("Remaining")) && count.section(u'=', 1).toInt() < 0;
            });
            if (fits && list.entries->count() > 0 && StateOf(list.entries) != before && SettingsRecord::Changed(list.entries)) {
                *typed = EntryOf(page, list.entries, "register list");
                typed->row = row;
                typed->cleared = cleared;
                typed->state = StateOf(list.entries);
                return true;
            }
        }
    return false;
}

// Types into one entry of each kind of the page (of the kinds asked), each to another value it
// offers; what the typed entries are read by is noted as it shows. A field read with others comes
// first of its kind: an alarm's setpoint is typed under its item and operator.
PageTyping TypeEachKind(TDevicePage* page, smoke::Pattern& pattern, const TypingAsked& asked)
{
    PageTyping typing;
    QStringList done;
    QList<QWidget*> controls = page->findChildren<QWidget*>();
    const auto readBy = [&](const QWidget* c) { return ReadByOf(asked.series, page, c); };
    std::stable_partition(controls.begin(), controls.end(), [&](const QWidget* c) { return !readBy(c).isEmpty(); });
    for (QWidget* control : std::as_const(controls)) {
        const char* kind = KindOf(control);
        if (kind && asked.kinds.contains(QLatin1String("hidden row")) && !done.contains(QLatin1String("hidden row"))
            && !control->objectName().isEmpty() && asked.hiddenElsewhere.contains(control->objectName()))
            kind = "hidden row";
        if (!kind || done.contains(QLatin1String(kind)) || !asked.kinds.contains(QLatin1String(kind)) || !Usable(control, page))
            continue;
        const QVariant before = StateOf(control);
        // A field read with one that shows a word no item names goes back only with it, which
        // no page can take (the drop is the rows' to prove): another field of the kind is typed.
        const QList<QWidget*> partners = readBy(control);
        if (std::any_of(partners.begin(), partners.end(), [](const QWidget* partner) { return ShowsAsReadChoice(partner); }))
            continue;
        if (!ChangeEntry(control, page, pattern, !partners.isEmpty())) {
            PutState(control, before);
            continue;
        }
        done << QString::fromLatin1(kind);
        Entry entry = EntryOf(page, control, kind);
        entry.state = StateOf(control);
        typing.entries << entry;
    }
    if (Entry list{}; asked.kinds.contains(QLatin1String("register list")) && TypeRegisterList(page, pattern, asked.clearList, &list))
        typing.entries << list;
    for (Entry& entry : typing.entries)
        for (QWidget* partner : readBy(FindEntry(page, entry))) {
            Entry with = EntryOf(page, partner, "read with");
            with.state = StateOf(partner);
            with.enabled = partner->isEnabled();
            typing.readWith << with;
            entry.readBy.append({partner->objectName(), with.state, with.enabled});
        }
    return typing;
}

// The same entries typed on the page as it shows now (the fields they are read by as this meter
// shows them): a register list by the same Add.
void Retype(TDevicePage* page, const PageTyping& typing)
{
    for (const Entry& entry : typing.entries) {
        if (entry.row >= 0)
            AddToList(RegisterListOf(page), entry.row, entry.cleared);
        else if (QWidget* control = FindEntry(page, entry))
            PutState(control, entry.state);
    }
}

// Each field the entry is read by shows on the page what it showed when the entry was typed (one
// disabled then and now is as good).
bool ReadAsTyped(const TDevicePage* page, const Entry& entry)
{
    for (const Entry::ReadByShown& by : entry.readBy) {
        const QWidget* partner = page->findChild<QWidget*>(by.name);
        if (!partner)
            return false;
        if (!by.enabled && !partner->isEnabled())
            continue;
        if (StateOf(partner) != by.state)
            return false;
    }
    return true;
}

// After a moment: an entry whose fields it is read by show what they showed when it was typed
// shows as typed and counts as the user's; any other was dropped, counts as no change and is
// named in the one box that says so (no box where none was dropped). A field an entry is read by
// that the user did not type counts as no change. The entries kept.
PageTyping ExpectKeptOrDropped(const TDevicePage* page, const PageTyping& typing, const QStringList& dropBoxes)
{
    PageTyping kept;
    QStringList dropped;
    QStringList typedNames;
    for (const Entry& entry : typing.entries) {
        SCOPED_TRACE((QString::fromLatin1(entry.kind) + u' ' + entry.name).toStdString());
        typedNames << entry.name;
        const QWidget* control = FindEntry(page, entry);
        EXPECT_NE(control, nullptr);
        if (!control)
            continue;
        if (ReadAsTyped(page, entry)) {
            EXPECT_EQ(StateOf(control), entry.state) << StateOf(control).toStringList().join(u'|').toStdString() << " / "
                                                     << entry.state.toStringList().join(u'|').toStdString();
            EXPECT_TRUE(SettingsRecord::Changed(control));
            kept.entries << entry;
        } else {
            EXPECT_FALSE(SettingsRecord::Changed(control)) << "read otherwise, yet kept";
            dropped << CarriedFieldCaption(control);
        }
    }
    for (const Entry& with : typing.readWith)
        if (!with.name.isEmpty() && !typedNames.contains(with.name))
            if (const QWidget* partner = FindEntry(page, with))
                EXPECT_FALSE(SettingsRecord::Changed(partner)) << with.name.toStdString() << " was not typed";
    if (dropped.isEmpty()) {
        EXPECT_TRUE(dropBoxes.isEmpty()) << dropBoxes.join(u'\n').toStdString();
    } else {
        EXPECT_EQ(dropBoxes.size(), 1) << dropBoxes.join(u'\n').toStdString();
        for (const QString& caption : std::as_const(dropped))
            EXPECT_TRUE(!dropBoxes.isEmpty() && dropBoxes[0].contains(caption))
                << caption.toStdString() << " not named: " << dropBoxes.join(u'\n').toStdString();
    }
    return kept;
}

// What the window writes at Update Device, with what the user was told against it.
struct UpdateOutcome {
    QStringList writes;
    QStringList refused;
};

UpdateOutcome ClickUpdate(MomentWalk& walk, AgreeingPrompt& prompt, TDevicePage* page)
{
    prompt.refused.clear();
    walk.TakeWrites();
    if (QAbstractButton* update = UpdateButton(page)) {
        update->click();
        walk.Drain();
    }
    return {walk.TakeWrites(), prompt.refused};
}


const QStringList kAllKinds = {QStringLiteral("line edit"),     QStringLiteral("list"),      QStringLiteral("spin"),
                               QStringLiteral("radio group"),   QStringLiteral("check box"), QStringLiteral("date or time"),
                               QStringLiteral("register list"), QStringLiteral("hidden row")};

// Option words a meter reports that bring settings pages of their own: the Falko 380's data log.
struct OptionWord {
    int type;
    uint16_t address;
    uint16_t word;
};
const OptionWord kOptionsWithPages[] = {{15, 0xF209, 1}};

// The named rows of each settings page that a window of the other firmware hides (a row its
// firmware lacks), by path. The window ends with a meter of the first firmware again.
QHash<QString, QStringList> RowsHiddenByTheOtherBand(MomentWalk& walk, const TypeRow& row)
{
    QHash<QString, QStringList> hidden;
    walk.ReplaceMeter(row.firmwares[1]);
    for (const QString& path : walk.SettingsPaths()) {
        const TDevicePage* page = walk.Reopen(path);
        for (const QWidget* control : page ? page->findChildren<QWidget*>() : QList<QWidget*>()) {
            const QString name = control->objectName();
            if (!KindOf(control) || name.isEmpty() || page->findChildren<QWidget*>(name).size() != 1)
                continue;
            for (const QWidget* w = control; w && w != page; w = w->parentWidget())
                if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget())) {
                    hidden[path] << name;
                    break;
                }
        }
    }
    walk.ReplaceMeter(row.firmwares[0]);
    return hidden;
}

// Where a typed field is read by lists that show the meter's word as no item names ("as read"),
// the meter's words that showed there become codes the lists' items name, drawn by its seed, so
// that the field is typed under a real item and operator. A list whose word cannot be told from
// the others' stays as read.
void NameTheWordsFieldsAreReadBy(MomentWalk& walk, const char* series, const QString& path)
{
    for (int pass = 0; pass < 3; ++pass) {
        walk.TakeWordsRead();
        const TDevicePage* page = walk.Reopen(path);
        const QHash<uint16_t, uint16_t> words = walk.TakeWordsRead();
        if (!page)
            return;
        bool named = false;
        QList<const QComboBox*> seen;
        for (const QWidget* control : page->findChildren<QWidget*>())
            for (const QWidget* partner : ReadByOf(series, page, control)) {
                const auto* combo = qobject_cast<const QComboBox*>(partner);
                if (!combo || seen.contains(combo) || !ShowsAsReadChoice(combo))
                    continue;
                seen << combo;
                bool ok = false;
                const int word = combo->currentText().section(u':', 1).remove(u')').trimmed().toInt(&ok);
                QList<uint16_t> codes;
                for (int i = 0; i < combo->count(); ++i)
                    if (ListCodeAt(combo, i) >= 0 && !combo->itemText(i).startsWith(QLatin1String("(as read")))
                        codes << uint16_t(ListCodeAt(combo, i));
                if (!ok || codes.size() < 2)
                    continue;
                for (auto it = words.cbegin(); it != words.cend(); ++it)
                    if (it.value() == word) {
                        walk.named.insert(it.key(), codes);
                        named = true;
                    }
            }
        if (!named)
            return;
    }
}

// The firmwares from which a model's settings pages, their write layout or their reads change, by
// the type's identity code: a model none of whose settings change with firmware (the classic
// meters, the Dornix-Z, the Falko 360) has none.
QList<const char*> FirmwareStepsOf(const QByteArray& code)
{
    if (code == "HFx1")  // Falko 380: the DI types and the longer general block, the relays' pulse rows
        return {"2.01", "2.11"};
    if (code.startsWith("HC"))  // Selvar 680 and 687
        return {"2.10", "2.20", "2.60"};
    if (code.startsWith('F'))  // Dornix-N and Dornix-TN
        return {"2.01", "3.01", "3.12"};
    // Dornix VI: the alarm list and the AO and AI types (1.40), the second port (2.01), the general
    // block (2.10, 2.21), the I/O module curves and every later block (3.01), the net module and
    // data-log layouts (3.15, 3.20, 3.30, 3.31), the time-of-use writes (3.50), the demand and load
    // rows (3.60, 3.67), the wiring list (5.01); 2.35 changes only the energy reading pages, 3.53
    // only brings a page of its own (Custom Read).
    if (code.startsWith('C'))
        return {"1.40", "2.01", "2.10", "2.21", "3.01", "3.15", "3.20", "3.30", "3.31", "3.50", "3.60", "3.67", "5.01"};
    return {};
}

int BandOf(const char* code, const char* firmware)
{
    int band = 0;
    for (const char* step : FirmwareStepsOf(QByteArray(code)))
        if (QByteArray(firmware) >= QByteArray(step))
            ++band;
    return band;
}

// On every settings page: one entry of each kind typed (a register list by Add; a row the type's
// other band hides), then (a) a meter of the same model and band whose every register differs
// answers, (c) Disconnect and Connect. The window comes back with the entries and the fields they
// are read by as typed, marked changed and nothing said; Update Device writes what it writes when
// the same entries are typed on the page of the meter now behind the window (the yardstick: its
// other fields as that meter holds them), and a No to each of its questions writes nothing and
// keeps them. (b) a meter of another band of the type: every entry is dropped in one box that
// names each, and Update Device writes what the page writes with nothing typed.
TEST_P(TypedValuesCarriedTest, EveryKindOfEntryGoesWithWhatItIsReadByOrIsDroppedBehindAnotherBand)
{
    AgreeingPrompt prompt;
    MomentWalk walk(GetParam());
    ASSERT_NE(walk.Frame(), nullptr);
    smoke::Pattern pattern(uint32_t(0x96 + GetParam().type));
    // The meter has every option that brings pages of its own.
    for (const auto& [type, address, word] : kOptionsWithPages)
        if (type == GetParam().type)
            walk.held.insert(address, word);
    if (walk.held.size() > 0)
        walk.ApplyMoment(MeterMoment::DisconnectAndConnect);
    const char* const* firmwares = GetParam().firmwares.data();
    const bool bands = firmwares[1] && BandOf(GetParam().code, firmwares[0]) != BandOf(GetParam().code, firmwares[1]);
    const QHash<QString, QStringList> hiddenElsewhere = bands ? RowsHiddenByTheOtherBand(walk, GetParam())
                                                              : QHash<QString, QStringList>();
    QStringList covered;
    int pagesWritten = 0;
    for (const QString& path : walk.SettingsPaths()) {
        SCOPED_TRACE(path.toStdString());
        NameTheWordsFieldsAreReadBy(walk, GetParam().series, path);
        TDevicePage* page = walk.Reopen(path);
        if (!page || !UpdateButton(page))
            continue;
        // The kinds typed together, else each alone where together the page refuses them.
        QList<QStringList> rounds{kAllKinds};
        for (const QString& kind : kAllKinds)
            rounds << QStringList{kind};
        for (qsizetype round = 0; round < rounds.size(); ++round) {
            bool written = false;
            QStringList typedKinds;
            for (MeterMoment moment : {MeterMoment::OtherIdentity, MeterMoment::DisconnectAndConnect}) {
                SCOPED_TRACE(moment == MeterMoment::OtherIdentity ? "(a) another meter of the band" : "(c) Disconnect and Connect");
                page = walk.Reopen(path);
                ASSERT_NE(page, nullptr);
                // Another meter's list is cleared before the Add; the same meter's is added to.
                const TypingAsked asked{GetParam().series, rounds[round], hiddenElsewhere.value(path),
                                        moment == MeterMoment::OtherIdentity};
                const PageTyping typing = TypeEachKind(page, pattern, asked);
                if (typing.entries.isEmpty())
                    break;
                SCOPED_TRACE(typing.Names().toStdString());
                typedKinds = typing.Kinds();
                prompt.told.clear();
                if (moment == MeterMoment::OtherIdentity)
                    walk.salt += 17;
                walk.ApplyMoment(moment);
                page = walk.Page();
                ASSERT_NE(page, nullptr);
                EXPECT_EQ(walk.Frame()->CurrentView().path, path);
                QCoreApplication::sendPostedEvents();
                const PageTyping kept = ExpectKeptOrDropped(page, typing, prompt.Dropped());
                if (moment == MeterMoment::DisconnectAndConnect)
                    EXPECT_EQ(kept.entries.size(), typing.entries.size()) << "the same meter shows the same";
                EXPECT_EQ(NoticeShown(page), !kept.entries.isEmpty());
                prompt.questions = 0;
                const UpdateOutcome carried = ClickUpdate(walk, prompt, page);
                const int questions = prompt.questions;

                // The yardstick: the entries kept typed on the page of the meter now behind the
                // window, each under the fields it is read by as that meter shows them.
                page = walk.Reopen(path);
                ASSERT_NE(page, nullptr);
                Retype(page, kept);
                const UpdateOutcome yardstick = ClickUpdate(walk, prompt, page);
                EXPECT_EQ(carried.writes, yardstick.writes) << carried.writes.join(u' ').toStdString() << "\n"
                                                            << yardstick.writes.join(u' ').toStdString();
                EXPECT_EQ(carried.refused, yardstick.refused) << carried.refused.join(u'\n').toStdString() << "\n"
                                                              << yardstick.refused.join(u'\n').toStdString();
                written = !yardstick.writes.isEmpty() && yardstick.refused.isEmpty();
                if (!written)
                    break;

                if (moment == MeterMoment::DisconnectAndConnect) {
                    // Each question answered No (the others Yes). A No to the first sends nothing
                    // and the entries stay; a later one (a module's restart once its settings
                    // went) holds back only what it asks for.
                    for (int no = 0; no < questions; ++no) {
                        SCOPED_TRACE("No to question " + std::to_string(no + 1));
                        page = walk.Reopen(path);
                        Retype(page, typing);
                        walk.ApplyMoment(moment);
                        page = walk.Page();
                        ASSERT_NE(page, nullptr);
                        prompt.noAt = no;
                        prompt.questions = 0;
                        const UpdateOutcome declined = ClickUpdate(walk, prompt, page);
                        prompt.noAt = -1;
                        if (no == 0) {
                            EXPECT_TRUE(declined.writes.isEmpty()) << declined.writes.join(u' ').toStdString();
                            ExpectKeptOrDropped(page, typing, {});
                            continue;
                        }
                        for (const QString& write : declined.writes)
                            EXPECT_TRUE(yardstick.writes.contains(write)) << write.toStdString();
                        EXPECT_LT(declined.writes.size(), yardstick.writes.size())
                            << declined.writes.join(u' ').toStdString();
                    }
                }
            }
            if (!written)
                continue;
            ++pagesWritten;
            for (const QString& kind : std::as_const(typedKinds))
                if (!covered.contains(kind))
                    covered << kind;
            std::printf("  %s: %s\n", path.toLatin1().constData(), typedKinds.join(QStringLiteral(", ")).toLatin1().constData());

            if (bands) {
                SCOPED_TRACE("(b) a meter of another band");
                page = walk.Reopen(path);
                const PageTyping typing =
                    TypeEachKind(page, pattern, {GetParam().series, rounds[round], hiddenElsewhere.value(path), true});
                QStringList captions;
                for (const Entry& entry : typing.entries)
                    captions << CarriedFieldCaption(FindEntry(page, entry));
                prompt.told.clear();
                walk.ReplaceMeter(firmwares[1]);
                QCoreApplication::sendPostedEvents();
                const QStringList dropped = prompt.Dropped();
                EXPECT_EQ(dropped.size(), 1) << prompt.told.join(u'\n').toStdString();
                for (const QString& caption : std::as_const(captions))
                    EXPECT_TRUE(!dropped.isEmpty() && dropped[0].contains(caption))
                        << caption.toStdString() << " not named: " << dropped.join(u'\n').toStdString();
                page = walk.Page();
                if (page && walk.Frame()->CurrentView().path == path) {
                    EXPECT_FALSE(SettingsRecord::HoldsChanges(page));
                    const UpdateOutcome carried = ClickUpdate(walk, prompt, page);
                    page = walk.Reopen(path);
                    ASSERT_NE(page, nullptr);
                    const UpdateOutcome untouched = ClickUpdate(walk, prompt, page);
                    EXPECT_EQ(carried.writes, untouched.writes);
                }
                prompt.told.clear();
                walk.ReplaceMeter(firmwares[0]);
                EXPECT_TRUE(prompt.Dropped().isEmpty());
            }
            // Each kind the page has once: a page the kinds went through together is done.
            if (round == 0)
                break;
        }
    }
    RecordProperty("kinds", covered.join(u',').toStdString());
    std::printf("%s: pages written %d, kinds %s\n", GetParam().code, pagesWritten,
                covered.join(QStringLiteral(", ")).toLatin1().constData());
    EXPECT_GT(pagesWritten, 0);
}

// What the user typed into every edit and chose in every list of a page: by object name.
struct Typing {
    QList<std::pair<QString, QString>> edits;
    QList<std::pair<QString, int>> lists;
};

Typing TypeEverything(TDevicePage* page, smoke::Pattern& pattern)
{
    Typing typing;
    for (QComboBox* combo : page->findChildren<QComboBox*>()) {
        const QString name = combo->objectName();
        if (name.isEmpty() || !combo->isVisibleTo(page) || !combo->isEnabledTo(page) || combo->count() < 2
            || page->findChildren<QComboBox*>(name).size() != 1 || combo->isEditable() || !SettingsRecord::Noted(combo))
            continue;
        const int index = (std::max(combo->currentIndex(), 0) + 1 + int(pattern.next() % (combo->count() - 1)))
                          % combo->count();
        combo->setCurrentIndex(index);
        typing.lists.append({name, index});
    }
    for (QLineEdit* edit : TypableEdits(page)) {
        const QString name = edit->objectName();
        if (name.isEmpty() || page->findChildren<QLineEdit*>(name).size() != 1 || !SettingsRecord::Noted(edit))
            continue;
        edit->setText(Candidates(edit->text(), pattern).first());
        typing.edits.append({name, edit->text()});
    }
    return typing;
}

void Retype(TDevicePage* page, const Typing& typing)
{
    for (const auto& [name, index] : typing.lists)
        page->findChild<QComboBox*>(name)->setCurrentIndex(index);
    for (const auto& [name, text] : typing.edits)
        page->findChild<QLineEdit*>(name)->setText(text);
}

// Whole or nothing: every field typed still shows what was typed.
void ExpectAllKept(const TDevicePage* page, const Typing& typing)
{
    for (const auto& [name, index] : typing.lists) {
        const QComboBox* combo = page->findChild<QComboBox*>(name);
        ASSERT_NE(combo, nullptr) << name.toStdString();
        EXPECT_EQ(combo->currentIndex(), index) << name.toStdString();
    }
    for (const auto& [name, text] : typing.edits) {
        const QLineEdit* edit = page->findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr) << name.toStdString();
        EXPECT_EQ(edit->text(), text) << name.toStdString();
    }
}

// The moment while stopped, the fields of the page typed, then Connect.
void TypeBetweenMomentAndConnect(MomentWalk& walk, TFormPModbus& connection, MeterMoment moment,
                                 const std::function<void(TDevicePage*)>& type)
{
    TFormDeviceLogic& form = *walk.Device();
    connection.Started = false;
    form.PollingStopped();
    switch (moment) {
    case MeterMoment::AddressEdit: form.MoveToAddress(uint8_t(form.DeviceAddress % 247 + 1)); break;
    case MeterMoment::OtherConnection: {
        TFormPModbus other;
        other.AddDevice(&form);
        connection.AddDevice(&form);
        break;
    }
    case MeterMoment::LineEdit:
        if (!connection.DeviceList.contains(&form))
            connection.DeviceList.append(&form);
        connection.LineChanged();
        break;
    default: break;
    }
    StopFirstShow(&form);
    walk.ShowFirstPages();
    type(qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data()));
    connection.Started = true;
    form.PollingStarted();
    walk.Drain();
    walk.ShowAsTheTimerWould();
}

TEST_P(TypedValuesCarriedTest, SeveralFieldsTypedAfterAMomentBeforeConnectStayWholeAndGo)
{
    AgreeingPrompt prompt;
    MomentWalk walk(GetParam());
    ASSERT_NE(walk.Frame(), nullptr);
    smoke::Pattern pattern(uint32_t(0x91 + GetParam().type));
    int pagesChecked = 0;
    for (const QString& path : walk.SettingsPaths()) {
        if (!path.contains(QLatin1String("Alarm"), Qt::CaseInsensitive)
            && !path.contains(QLatin1String("I/O"), Qt::CaseInsensitive))
            continue;
        SCOPED_TRACE(path.toStdString());
        TDevicePage* page = walk.Select(path);
        if (!page || !UpdateButton(page))
            continue;
        Typing typing;
        // The yardstick: typed while stopped, Connect, Update Device.
        TypeBetweenMomentAndConnect(walk, walk.Connection(), MeterMoment::DisconnectAndConnect,
                                    [&](TDevicePage* shown) { typing = TypeEverything(shown, pattern); });
        if (typing.edits.isEmpty() && typing.lists.isEmpty())
            continue;
        page = qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data());
        ASSERT_NE(page, nullptr);
        ExpectAllKept(page, typing);
        prompt.refused.clear();
        walk.TakeWrites();
        UpdateButton(page)->click();
        walk.Drain();
        const QStringList yardstick = walk.TakeWrites();
        if (!prompt.refused.isEmpty() || yardstick.isEmpty())
            continue;
        ++pagesChecked;
        for (MeterMoment moment : {MeterMoment::AddressEdit, MeterMoment::OtherConnection, MeterMoment::LineEdit}) {
            SCOPED_TRACE(int(moment));
            ASSERT_NE(walk.Select(path), nullptr);
            TypeBetweenMomentAndConnect(walk, walk.Connection(), moment, [&](TDevicePage* shown) {
                ASSERT_NE(shown, nullptr);
                Retype(shown, typing);
            });
            page = qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data());
            ASSERT_NE(page, nullptr);
            ExpectAllKept(page, typing);
            EXPECT_TRUE(NoticeShown(page));
            prompt.refused.clear();
            walk.TakeWrites();
            UpdateButton(page)->click();
            walk.Drain();
            EXPECT_EQ(walk.TakeWrites(), yardstick);
            EXPECT_TRUE(prompt.refused.isEmpty()) << prompt.refused.join(u'\n').toStdString();
        }
    }
    RecordProperty("alarm pages", pagesChecked);
}

// A meter of another firmware (or model) answers after a field was typed: the field comes back
// where the new page has it and takes the value, else it is dropped and the user is told.
TEST_P(TypedValuesCarriedTest, AFieldTheOtherMetersPageLacksIsDroppedAndSaid)
{
    if (!GetParam().firmwares[1])
        GTEST_SKIP() << "one firmware";
    AgreeingPrompt prompt;
    MomentWalk walk(GetParam());
    ASSERT_NE(walk.Frame(), nullptr);
    smoke::Pattern pattern(uint32_t(0x92 + GetParam().type));
    int kept = 0;
    int dropped = 0;
    for (const QString& path : walk.SettingsPaths()) {
        SCOPED_TRACE(path.toStdString());
        TDevicePage* page = walk.Select(path);
        if (!page)
            continue;
        const QList<QLineEdit*> edits = TypableEdits(page);
        if (edits.isEmpty())
            continue;
        QLineEdit* edit = edits[pattern.next() % edits.size()];
        const QString name = edit->objectName();
        if (name.isEmpty())
            continue;
        edit->setText(Candidates(edit->text(), pattern).first());
        const QString typed = edit->text();
        prompt.told.clear();
        walk.ReplaceMeter(GetParam().firmwares[1]);
        QCoreApplication::sendPostedEvents();
        const bool said = std::any_of(prompt.told.begin(), prompt.told.end(),
                                      [](const QString& text) { return text.contains(QLatin1String("dropped")); });
        page = walk.Frame() ? qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data()) : nullptr;
        const QLineEdit* now = page && walk.Frame()->CurrentView().path == path ? page->findChild<QLineEdit*>(name)
                                                                                : nullptr;
        if (now && now->text() == typed && SettingsRecord::Changed(now)) {
            ++kept;
            EXPECT_FALSE(said) << prompt.told.join(u'\n').toStdString();
            EXPECT_TRUE(NoticeShown(page));
        } else {
            ++dropped;
            EXPECT_TRUE(said) << "dropped without a word";
        }
        walk.ReplaceMeter(GetParam().firmwares[0]);
    }
    RecordProperty("kept", kept);
    RecordProperty("dropped", dropped);
}

// A window the window limit minimized gets its frame when it is used again: it comes back on
// the page the user was on, with what they typed.
TEST_P(TypedValuesCarriedTest, AMinimizedWindowComesBackOnItsPageWithWhatWasTyped)
{
    AgreeingPrompt prompt;
    MomentWalk walk(GetParam());
    ASSERT_NE(walk.Frame(), nullptr);
    QMdiArea area;
    QMdiSubWindow* sub = area.addSubWindow(walk.Device());
    area.show();
    smoke::Pattern pattern(uint32_t(0x93 + GetParam().type));
    int pagesChecked = 0;
    for (const QString& path : walk.SettingsPaths()) {
        SCOPED_TRACE(path.toStdString());
        sub->showNormal();
        walk.ShowFirstPages();
        TDevicePage* page = walk.Select(path);
        if (!page || TypableEdits(page).isEmpty())
            continue;
        QLineEdit* edit = TypableEdits(page).first();
        const QString name = edit->objectName();
        if (name.isEmpty())
            continue;
        edit->setText(Candidates(edit->text(), pattern).first());
        const QString typed = edit->text();
        sub->showMinimized();
        walk.Device()->MoveToAddress(uint8_t(walk.Device()->DeviceAddress % 247 + 1));
        EXPECT_EQ(walk.Frame(), nullptr) << "a minimized window gets its frame when used again";
        walk.Drain();
        sub->showNormal();
        walk.ShowFirstPages();
        ASSERT_NE(walk.Frame(), nullptr);
        EXPECT_EQ(walk.Frame()->CurrentView().path, path);
        page = qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data());
        ASSERT_NE(page, nullptr);
        const QLineEdit* now = page->findChild<QLineEdit*>(name);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->text(), typed);
        EXPECT_TRUE(NoticeShown(page));
        ++pagesChecked;
        if (pagesChecked >= 3)
            break;
    }
    EXPECT_GT(pagesChecked, 0);
    area.removeSubWindow(walk.Device());
    walk.Device()->setParent(nullptr);
}

// A Falko 380 window left on a Data Log page: after a moment the new frame has its Data Log
// nodes once the meter's option block says it has a data log, and then shows that page again.
TEST(TypedValuesCarriedView, AFalkoDataLogPageComesBackOnceItsNodesCome)
{
    const TypeRow& falko380 = Rows[15];
    ASSERT_EQ(QByteArray(falko380.code), QByteArray("HFx1"));
    for (bool settings : {false, true}) {
        SCOPED_TRACE(settings ? "Settings" : "Readings");
        AgreeingPrompt prompt;
        MomentWalk walk(falko380);
        walk.held.insert(0xF209, 1);  // the option block: a data log
        walk.ApplyMoment(MeterMoment::DisconnectAndConnect);
        ASSERT_NE(walk.Frame(), nullptr);
        QTreeWidget* tree = settings ? walk.Frame()->TreeViewSettings : walk.Frame()->TreeViewData;
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, QStringLiteral("Data Log"));
        ASSERT_NE(node, nullptr);
        walk.Frame()->PageControlIndex->setCurrentIndex(settings ? 1 : 0);
        tree->setCurrentItem(node);
        walk.Drain();

        walk.ApplyMoment(MeterMoment::AddressEdit);
        ASSERT_NE(walk.Frame(), nullptr);
        EXPECT_EQ(walk.Frame()->CurrentView().tab, settings ? 1 : 0);
        EXPECT_EQ(walk.Frame()->CurrentView().path, QStringLiteral("Data Log"));
    }
}

// What was typed on the Falko 380's Data Log settings page waits with the view while the meter
// now answering has not said it has a data log: given back when it says so, and said, once, when
// the user goes to another page first (this meter has none).
TEST(TypedValuesCarriedView, WhatWasTypedOnAPageALaterBlockBringsWaitsWithItOrIsSaid)
{
    const TypeRow& falko380 = Rows[15];
    ASSERT_EQ(QByteArray(falko380.code), QByteArray("HFx1"));
    for (const bool dataLog : {true, false}) {
        SCOPED_TRACE(dataLog ? "the new meter has a data log" : "the new meter has none");
        AgreeingPrompt prompt;
        MomentWalk walk(falko380);
        walk.held.insert(0xF209, 1);  // the option block: a data log
        walk.ApplyMoment(MeterMoment::DisconnectAndConnect);
        TDevicePage* page = walk.Reopen(QStringLiteral("Data Log"));
        ASSERT_NE(page, nullptr);
        auto* interval = page->findChild<QLineEdit*>(QStringLiteral("EditLoggingInterval"));
        ASSERT_NE(interval, nullptr);
        interval->setText(interval->text() == QLatin1String("7") ? QStringLiteral("8") : QStringLiteral("7"));
        const QString typed = interval->text();
        prompt.told.clear();
        walk.held.insert(0xF209, dataLog ? 1 : 0);
        walk.ApplyMoment(MeterMoment::OtherIdentity);
        if (dataLog) {
            EXPECT_TRUE(prompt.Dropped().isEmpty()) << prompt.told.join(u'\n').toStdString();
            ASSERT_EQ(walk.Frame()->CurrentView().path, QStringLiteral("Data Log"));
            interval = walk.Page()->findChild<QLineEdit*>(QStringLiteral("EditLoggingInterval"));
            EXPECT_EQ(interval->text(), typed);
            EXPECT_TRUE(SettingsRecord::Changed(interval));
            continue;
        }
        EXPECT_TRUE(prompt.Dropped().isEmpty()) << "said before the meter's option block and the user's move";
        ASSERT_NE(walk.Frame(), nullptr);
        ASSERT_EQ(TFormDeviceUI::FindNodeByPath(walk.Frame()->TreeViewSettings, QStringLiteral("Data Log")), nullptr);
        QString elsewhere;
        for (const QString& path : walk.SettingsPaths())
            if (elsewhere.isEmpty() && path != walk.Frame()->CurrentView().path)
                elsewhere = path;
        ASSERT_NE(walk.Reopen(elsewhere), nullptr);
        QCoreApplication::sendPostedEvents();
        const QStringList dropped = prompt.Dropped();
        ASSERT_EQ(dropped.size(), 1) << prompt.told.join(u'\n').toStdString();
        EXPECT_TRUE(dropped[0].contains(QLatin1String("Interval"))) << dropped[0].toStdString();
    }
}

// The settings page of the walk's window that holds a control of the name; nullptr for none.
TDevicePage* PageWith(MomentWalk& walk, const QString& control, QString* path)
{
    for (const QString& each : walk.SettingsPaths()) {
        TDevicePage* page = walk.Reopen(each);
        if (page && page->findChild<QWidget*>(control)) {
            *path = each;
            return page;
        }
    }
    return nullptr;
}

// What Update Device writes from the page made anew with nothing typed (or what set types).
UpdateOutcome FreshUpdate(MomentWalk& walk, AgreeingPrompt& prompt, const QString& path,
                          const std::function<void(TDevicePage*)>& set = {})
{
    TDevicePage* page = walk.Reopen(path);
    EXPECT_NE(page, nullptr);
    if (!page)
        return {};
    if (set)
        set(page);
    return ClickUpdate(walk, prompt, page);
}

// Dornix-TN: the pulse constant is pulses per kWh from 2.01 and tenths of a kWh per pulse below
// it, in the same register. Typed for one, it never goes to the other: it is dropped, the user is
// told once, and Update Device writes what the page writes with nothing typed. Both ways, over an
// address edit and over Disconnect and Connect with the other meter answering.
TEST(TypedValuesCarriedRows, ThePulseConstantGoesOnlyToAMeterThatReadsItTheSameWay)
{
    const TypeRow& tn = Rows[6];
    ASSERT_EQ(QByteArray(tn.code), QByteArray("FEx1"));
    for (const auto& [from, to] : {std::pair{"2.01", "1.50"}, std::pair{"1.50", "2.01"}})
        for (MeterMoment moment : {MeterMoment::AddressEdit, MeterMoment::DisconnectAndConnect}) {
            SCOPED_TRACE(std::string(from) + " to " + to + (moment == MeterMoment::AddressEdit ? ", address" : ", D&C"));
            AgreeingPrompt prompt;
            MomentWalk walk(tn);
            walk.ReplaceMeter(from);
            walk.held.insert(0x03C2, 7);
            QString path;
            TDevicePage* page = PageWith(walk, QStringLiteral("EditDOPulseConst"), &path);
            ASSERT_NE(page, nullptr);
            auto* edit = page->findChild<QLineEdit*>(QStringLiteral("EditDOPulseConst"));
            edit->setText(QStringLiteral("1000"));
            ASSERT_TRUE(SettingsRecord::Changed(edit));
            prompt.told.clear();
            walk.SetFirmware(to);
            walk.ApplyMoment(moment);
            ASSERT_EQ(prompt.Dropped().size(), 1) << prompt.told.join(u'\n').toStdString();
            page = walk.Page();
            ASSERT_NE(page, nullptr);
            ASSERT_EQ(walk.Frame()->CurrentView().path, path);
            edit = page->findChild<QLineEdit*>(QStringLiteral("EditDOPulseConst"));
            ASSERT_NE(edit, nullptr);
            EXPECT_FALSE(SettingsRecord::Changed(edit));
            EXPECT_NE(edit->text(), QStringLiteral("1000"));
            EXPECT_FALSE(SettingsRecord::HoldsChanges(page));
            const UpdateOutcome carried = ClickUpdate(walk, prompt, page);
            EXPECT_EQ(carried.writes, FreshUpdate(walk, prompt, path).writes);

            // Back to a meter of the band it was typed for, it goes with it.
            walk.ReplaceMeter(from);
            page = walk.Reopen(path);
            edit = page->findChild<QLineEdit*>(QStringLiteral("EditDOPulseConst"));
            edit->setText(QStringLiteral("1000"));
            prompt.told.clear();
            walk.salt += 17;
            walk.ApplyMoment(MeterMoment::OtherIdentity);
            EXPECT_TRUE(prompt.Dropped().isEmpty());
            page = walk.Page();
            ASSERT_NE(page, nullptr);
            edit = page->findChild<QLineEdit*>(QStringLiteral("EditDOPulseConst"));
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), QStringLiteral("1000"));
            const UpdateOutcome kept = ClickUpdate(walk, prompt, page);
            EXPECT_EQ(kept.writes, FreshUpdate(walk, prompt, path, [](TDevicePage* fresh) {
                          fresh->findChild<QLineEdit*>(QStringLiteral("EditDOPulseConst"))->setText(QStringLiteral("1000"));
                      }).writes);
            EXPECT_FALSE(kept.writes.isEmpty());
        }
}

// Falko 380: the relays' Energy Pulse choice and pulse rows and the DI types are rows a 1.00
// meter lacks (hidden there). Typed on a 2.60 meter, a 1.00 meter's identity drops them all, in
// one box naming them; nothing hidden holds them and Update Device writes what the page writes
// with nothing typed.
TEST(TypedValuesCarriedRows, TheRowsAnOlderFalko380LacksAreDroppedAndNamed)
{
    const TypeRow& falko380 = Rows[15];
    ASSERT_EQ(QByteArray(falko380.code), QByteArray("HFx1"));
    for (MeterMoment moment : {MeterMoment::AddressEdit, MeterMoment::OtherIdentity}) {
        SCOPED_TRACE(int(moment));
        AgreeingPrompt prompt;
        MomentWalk walk(falko380);
        walk.held.insert(0x0113, 0);  // RO1 latches
        walk.ReplaceMeter("2.60");
        QString path;
        TDevicePage* page = PageWith(walk, QStringLiteral("RadioGroupDI1Type"), &path);
        ASSERT_NE(page, nullptr);
        QRadioButton* energyPulse = nullptr;
        for (QRadioButton* radio : page->findChildren<QRadioButton*>())
            if (radio->text() == QLatin1String("Energy Pulse") && !energyPulse)
                energyPulse = radio;
        ASSERT_NE(energyPulse, nullptr);
        energyPulse->setChecked(true);
        page->findChild<QLineEdit*>(QStringLiteral("EditRO1DOPulseWidth"))->setText(QStringLiteral("500"));
        // The group's buttons are a set noted on its first.
        auto* diType = page->findChild<QGroupBox*>(QStringLiteral("RadioGroupDI1Type"));
        SetRadioGroupIndex(diType, RadioGroupIndex(diType) == 1 ? 0 : 1);
        ASSERT_TRUE(SettingsRecord::Changed(diType->findChild<QRadioButton*>()));
        prompt.told.clear();
        walk.SetFirmware("1.00");
        if (moment == MeterMoment::OtherIdentity)
            walk.ReplaceMeter("1.00");
        else
            walk.ApplyMoment(moment);
        const QStringList dropped = prompt.Dropped();
        ASSERT_EQ(dropped.size(), 1) << prompt.told.join(u'\n').toStdString();
        for (const char* caption : {"Pulse Width", "DI 1 Type", "RO1 Output Mode"})
            EXPECT_TRUE(dropped[0].contains(QLatin1String(caption))) << caption << ": " << dropped[0].toStdString();
        page = walk.Page();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(walk.Frame()->CurrentView().path, path);
        EXPECT_FALSE(SettingsRecord::HoldsChanges(page));
        EXPECT_NE(page->findChild<QLineEdit*>(QStringLiteral("EditRO1DOPulseWidth"))->text(), QStringLiteral("500"));
        const UpdateOutcome carried = ClickUpdate(walk, prompt, page);
        EXPECT_EQ(carried.writes, FreshUpdate(walk, prompt, path).writes);
    }
}

// A row the page hides in the same band (the Falko 380's password edit on a network connection,
// where the meter password goes instead) takes nothing carried: the password typed on the serial
// line is dropped and said when the line is edited to a network one, and Update Device writes what
// the page writes there with nothing typed.
TEST(TypedValuesCarriedRows, ARowTheConnectionHidesTakesNothingCarried)
{
    const TypeRow& falko380 = Rows[15];
    AgreeingPrompt prompt;
    MomentWalk walk(falko380);
    QString path;
    TDevicePage* page = PageWith(walk, QStringLiteral("EditPassword"), &path);
    ASSERT_NE(page, nullptr);
    auto* password = page->findChild<QLineEdit*>(QStringLiteral("EditPassword"));
    ASSERT_TRUE(password->isVisibleTo(page));
    password->setText(password->text() == QLatin1String("1234") ? QStringLiteral("4321") : QStringLiteral("1234"));
    const QString typed = password->text();
    ASSERT_TRUE(SettingsRecord::Changed(password));
    prompt.told.clear();
    walk.Connection().IsNetwork = true;
    walk.ApplyMoment(MeterMoment::LineEdit);
    ASSERT_EQ(prompt.Dropped().size(), 1) << prompt.told.join(u'\n').toStdString();
    page = walk.Page();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(walk.Frame()->CurrentView().path, path);
    password = page->findChild<QLineEdit*>(QStringLiteral("EditPassword"));
    EXPECT_FALSE(password->isVisibleTo(page));
    EXPECT_FALSE(SettingsRecord::Changed(password));
    EXPECT_FALSE(SettingsRecord::HoldsChanges(page));
    const UpdateOutcome carried = ClickUpdate(walk, prompt, page);
    EXPECT_EQ(carried.writes, FreshUpdate(walk, prompt, path).writes);
}

// An entry read by a list of its page (an alarm's setpoint by its item, an analog output's input
// point by its parameter and its output point by the AO type), typed alone under the item meter A
// shows there. Meter B then holds in that list the item the user saw, then others: the list's
// first, its last, and one of another unit. Under the same item the entry goes back and Update
// Device writes what typing it on B's page writes; under another it is dropped and named in one
// box, B's list shows B's item and counts as no change, nothing of the page counts as changed, and
// Update Device writes what the page writes with nothing typed. Over an address edit and another
// identity.
struct ReadByRow {
    int type;
    const char* code;
    const char* entry;
    const char* typed;
    const char* partner;           // the list the entry is read by
    uint16_t partnerRegister;
    const char* itemOfA;           // the item meter A shows there: the start of its text
    const char* otherUnit;         // an item of another unit
    QList<std::pair<uint16_t, uint16_t>> held;  // registers both meters hold alike
    // Where the meter's register map and encoding make it plain without a ratio: the register the
    // entry goes to and the word the typed text makes under the item (-1: by the yardstick only).
    int entryRegister = -1;
    int word = -1;
};

const ReadByRow kReadByRows[] = {
    // Dornix-SZ rule 1 under "=" (its operator alike on both meters).
    {3, "BDx1", "EditAlarmTarget1", "45", "ComboAlarmVar1", 0x14F0, "I A", "Frequency", {{0x14F1, 2}}},
    // Falko 380 RO1 under ">".
    {15, "HFx1", "EditRO1AlarmSetpoint", "45", "ComboRO1AlarmVar", 0x0115, "Voltage", "Watt", {{0x0116, 1}, {0x0113, 2}}},
    // Dornix VI rule 1 under an input item, whose condition the page disables.
    {8, "CAx1", "EditAlarmTarget1", "45", "ComboAlarmVar1", 0x104E, "DI", "Volts AN", {{0x104F, 1}}},
    // Classic Dornix rule 1.
    {13, "AA", "EditAlarmTarget1", "45", "ComboAlarmVar1", 0x0334, "Volts", "Frequency", {{0x0335, 1}}},
    // Dornix VI I/O modules of group 1 fitted: AO 1's first input point by its parameter, its first
    // output point by the AO type.
    {8, "CAx1", "EditM21_AO1InputPoint1", "55", "ComboM21_AO1RawCh", 0x10C2, "Volts AN", "Frequency",
     {{0x1036, 0x3F}, {0x10A9, 1}}},
    {8, "CAx1", "EditM21_AO1OutputPoint1", "4", "ComboM21_AOType", 0x10A9, "4 ~ 20mA", "0 ~ 5V",
     {{0x1036, 0x3F}, {0x10C2, 1}}},
    // On the wire: AO 1's first output point in counts of 1/204.8 mA under a current type, 5 mA
    // 1024 counts; its first input point under the frequency in hundredths of a hertz (the option
    // word not 3).
    {8, "CAx1", "EditM21_AO1OutputPoint1", "5", "ComboM21_AOType", 0x10A9, "4 ~ 20mA", "0 ~ 5V",
     {{0x1036, 0x3F}, {0x10C2, 1}}, 0x10D5, 1024},
    {8, "CAx1", "EditM21_AO1InputPoint1", "55", "ComboM21_AO1RawCh", 0x10C2, "Frequency", "Volts AN",
     {{0x1036, 0x3F}, {0x10A9, 1}, {0xF112, 0}}, 0x10D1, 5500},
    // Dornix VI rule 1 under the frequency: its setpoint (the rule's third register) in hundredths.
    {8, "CAx1", "EditAlarmTarget1", "45", "ComboAlarmVar1", 0x104E, "Frequency", "Volts AN", {{0x104F, 1}, {0xF112, 0}},
     0x1050, 4500},
};

QMap<uint16_t, uint16_t> WordsWritten(const QStringList& writes);

// The word of the list's item whose text starts with the text, -1 for none.
int WordOfItem(const QComboBox* combo, const char* text)
{
    return ListCodeAt(combo, combo->findText(QLatin1String(text), Qt::MatchStartsWith));
}

// The walk's meter holds the row's words and, where given, the word of the list the entry is read
// by; the window reads them after a Disconnect and Connect.
void HoldRowWords(MomentWalk& walk, const ReadByRow& row, std::optional<int> partnerWord = std::nullopt)
{
    for (const auto& [address, word] : row.held)
        walk.held.insert(address, word);
    if (partnerWord)
        walk.held.insert(row.partnerRegister, uint16_t(*partnerWord));
    walk.ApplyMoment(MeterMoment::DisconnectAndConnect);
}

// The row's entry typed alone under the word wordOfA meter A holds in the list, then the moment,
// meter B holding wordOfB there: under the same item (kept) the entry goes back and Update Device
// writes what typing it on B's page writes; under another it is dropped and named in one box.
void CarryUnderTheItem(const ReadByRow& row, MeterMoment moment, int wordOfA, int wordOfB, bool kept)
{
    AgreeingPrompt prompt;
    MomentWalk walk(Rows[row.type]);
    HoldRowWords(walk, row, wordOfA);
    QString path;
    TDevicePage* page = PageWith(walk, QLatin1String(row.entry), &path);
    ASSERT_NE(page, nullptr);
    const auto* shownOnA = page->findChild<QComboBox*>(QLatin1String(row.partner));
    const QString itemOfA = shownOnA->currentText();
    const int indexOfA = shownOnA->currentIndex();
    const bool asReadOnA = ShowsAsReadChoice(shownOnA);
    auto* entry = page->findChild<QLineEdit*>(QLatin1String(row.entry));
    entry->setText(QLatin1String(row.typed));
    ASSERT_TRUE(SettingsRecord::Changed(entry));
    const QString caption = CarriedFieldCaption(entry);
    prompt.told.clear();
    walk.held.insert(row.partnerRegister, uint16_t(wordOfB));
    walk.ApplyMoment(moment);
    QCoreApplication::sendPostedEvents();
    page = walk.Page();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(walk.Frame()->CurrentView().path, path);
    const auto* item = page->findChild<QComboBox*>(QLatin1String(row.partner));
    entry = page->findChild<QLineEdit*>(QLatin1String(row.entry));
    EXPECT_FALSE(SettingsRecord::Changed(item)) << "the list was not typed";
    if (kept) {
        EXPECT_EQ(item->currentText(), itemOfA);
        EXPECT_TRUE(prompt.Dropped().isEmpty()) << prompt.Dropped().join(u'\n').toStdString();
        EXPECT_EQ(entry->text(), QLatin1String(row.typed));
        EXPECT_TRUE(SettingsRecord::Changed(entry));
        // Written, or refused, as the same text typed on B's page is.
        const UpdateOutcome carried = ClickUpdate(walk, prompt, page);
        const UpdateOutcome typed = FreshUpdate(walk, prompt, path, [&](TDevicePage* fresh) {
            fresh->findChild<QLineEdit*>(QLatin1String(row.entry))->setText(QLatin1String(row.typed));
        });
        EXPECT_EQ(carried.writes, typed.writes);
        EXPECT_EQ(carried.refused, typed.refused);
        if (row.entryRegister >= 0) {
            const QMap<uint16_t, uint16_t> written = WordsWritten(carried.writes);
            EXPECT_TRUE(written.contains(uint16_t(row.entryRegister))) << carried.refused.join(u'\n').toStdString();
            EXPECT_EQ(written.value(uint16_t(row.entryRegister)), row.word);
        }
        return;
    }
    // B's page shows B's item: the case is the one asked. (Two words no item names show each as
    // read, in the same place of the list.)
    EXPECT_NE(item->currentText(), itemOfA);
    if (asReadOnA && ShowsAsReadChoice(item)) {
        EXPECT_EQ(item->currentIndex(), indexOfA);
    }
    const QStringList dropped = prompt.Dropped();
    ASSERT_EQ(dropped.size(), 1) << prompt.told.join(u'\n').toStdString();
    EXPECT_TRUE(dropped[0].contains(caption)) << caption.toStdString() << ": " << dropped[0].toStdString();
    EXPECT_FALSE(SettingsRecord::Changed(entry));
    EXPECT_FALSE(SettingsRecord::HoldsChanges(page));
    const UpdateOutcome carried = ClickUpdate(walk, prompt, page);
    EXPECT_EQ(carried.writes, FreshUpdate(walk, prompt, path).writes);
}

TEST(TypedValuesCarriedRows, AnEntryGoesBackOnlyUnderTheItemItWasTypedUnder)
{
    for (const ReadByRow& row : kReadByRows) {
        SCOPED_TRACE(std::string(row.code) + " " + row.entry);
        ASSERT_EQ(QByteArray(Rows[row.type].code), QByteArray(row.code));
        // The words of the items: from the page as the user sees it.
        QList<int> words;
        {
            AgreeingPrompt prompt;
            MomentWalk walk(Rows[row.type]);
            HoldRowWords(walk, row);
            QString path;
            const TDevicePage* page = PageWith(walk, QLatin1String(row.entry), &path);
            ASSERT_NE(page, nullptr);
            const auto* list = page->findChild<QComboBox*>(QLatin1String(row.partner));
            ASSERT_NE(list, nullptr);
            ASSERT_GE(list->count(), 3);
            const int ofA = WordOfItem(list, row.itemOfA);
            ASSERT_GE(ofA, 0) << row.itemOfA;
            words = {ofA, ListCodeAt(list, 0), ListCodeAt(list, list->count() - 1), WordOfItem(list, row.otherUnit)};
            ASSERT_GE(words.last(), 0) << row.otherUnit;
        }
        for (MeterMoment moment : {MeterMoment::AddressEdit, MeterMoment::OtherIdentity})
            for (qsizetype b = 0; b < words.size(); ++b) {
                if (b > 0 && words[b] == words[0])
                    continue;
                SCOPED_TRACE((moment == MeterMoment::AddressEdit ? "address edit, B's word " : "another identity, B's word ")
                             + std::to_string(words[b]));
                CarryUnderTheItem(row, moment, words[0], words[b], b == 0);
            }
    }
}

// A list is compared by the item it shows, not by its place: two words no item of the list names
// each show as read, in the same place, yet are two items. Typed under meter A's, the entry is
// dropped when meter B holds the other; it goes back when B holds the same. The alarm item lists
// of the four series of the rows.
TEST(TypedValuesCarriedRows, AnEntryTypedUnderAWordNoItemNamesGoesBackOnlyUnderTheSameWord)
{
    constexpr int kUnnamed[] = {250, 251};
    for (const ReadByRow& row : std::span(kReadByRows).first(4)) {
        SCOPED_TRACE(std::string(row.code) + " " + row.entry);
        // The word the entry makes is the row's under its own item only.
        ReadByRow unnamed = row;
        unnamed.entryRegister = -1;
        {
            // The case: neither word is an item of the list.
            AgreeingPrompt prompt;
            MomentWalk walk(Rows[row.type]);
            HoldRowWords(walk, row, kUnnamed[0]);
            QString path;
            const TDevicePage* page = PageWith(walk, QLatin1String(row.entry), &path);
            ASSERT_NE(page, nullptr);
            const auto* list = page->findChild<QComboBox*>(QLatin1String(row.partner));
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(ShowsAsReadChoice(list)) << list->currentText().toStdString();
        }
        for (MeterMoment moment : {MeterMoment::AddressEdit, MeterMoment::OtherIdentity})
            for (const int b : kUnnamed) {
                SCOPED_TRACE((moment == MeterMoment::AddressEdit ? "address edit, B's word " : "another identity, B's word ")
                             + std::to_string(b));
                CarryUnderTheItem(unnamed, moment, kUnnamed[0], b, b == kUnnamed[0]);
            }
    }
}

// After a moment that drops nothing of what was typed: nothing said of it, and the window back on
// the page of the path (nullptr for none).
TDevicePage* BackWithNothingDropped(MomentWalk& walk, const AgreeingPrompt& prompt, const QString& path)
{
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(prompt.Dropped().isEmpty()) << prompt.Dropped().join(u'\n').toStdString();
    TDevicePage* page = walk.Page();
    if (!page || walk.Frame()->CurrentView().path != path) {
        ADD_FAILURE() << "not back on " << path.toStdString();
        return nullptr;
    }
    return page;
}

// The page of a Dornix VI's alarm rules, its first rule's item the meter's word item (0: a reading)
// and its condition the first, read anew; nullptr for none.
TDevicePage* ViAlarmRulePage(MomentWalk& walk, uint16_t item, QString* path)
{
    walk.held.insert(0x104E, item);
    walk.held.insert(0x104F, 1);
    walk.ApplyMoment(MeterMoment::DisconnectAndConnect);
    return PageWith(walk, QStringLiteral("ComboAlarmVar1"), path);
}

// A field the user changed that the page disables where it was typed is no reason to drop it where
// the page disables it too: a Dornix VI alarm rule whose item the user turns to an input has its
// condition set by the page and disabled. Over an address edit and another identity, with the same
// words behind the window, the rule comes back with its item, condition and setpoint as the user
// left them, nothing said, and Update Device writes what the same choice on the page made anew writes.
TEST(TypedValuesCarriedRows, AFieldDisabledWhereItWasTypedAndNowGoesBack)
{
    const TypeRow& vi = Rows[8];
    ASSERT_EQ(QByteArray(vi.code), QByteArray("CAx1"));
    const QString itemName = QStringLiteral("ComboAlarmVar1");
    const QString conditionName = QStringLiteral("ComboAlarmCondition1");
    const QString setpointName = QStringLiteral("EditAlarmTarget1");
    for (MeterMoment moment : {MeterMoment::AddressEdit, MeterMoment::OtherIdentity}) {
        SCOPED_TRACE(moment == MeterMoment::AddressEdit ? "address edit" : "another identity");
        AgreeingPrompt prompt;
        MomentWalk walk(vi);
        // The rule's first item (a reading) and its first condition.
        QString path;
        TDevicePage* page = ViAlarmRulePage(walk, 0, &path);
        ASSERT_NE(page, nullptr);
        auto* item = page->findChild<QComboBox*>(itemName);
        auto* condition = page->findChild<QComboBox*>(conditionName);
        ASSERT_TRUE(item && condition);
        ASSERT_TRUE(condition->isEnabled());
        const int input = item->findText(QStringLiteral("DI"), Qt::MatchStartsWith);
        ASSERT_GE(input, 0);
        item->setCurrentIndex(input);
        // An input's setpoint is on (1) or off.
        page->findChild<QLineEdit*>(setpointName)->setText(QStringLiteral("1"));
        // The case: the condition the page set is a change of the user's, disabled.
        ASSERT_TRUE(SettingsRecord::Changed(item));
        ASSERT_TRUE(SettingsRecord::Changed(condition));
        ASSERT_FALSE(condition->isEnabled());
        const QString conditionShown = condition->currentText();
        prompt.told.clear();
        walk.ApplyMoment(moment);
        page = BackWithNothingDropped(walk, prompt, path);
        ASSERT_NE(page, nullptr);
        item = page->findChild<QComboBox*>(itemName);
        condition = page->findChild<QComboBox*>(conditionName);
        EXPECT_EQ(item->currentIndex(), input);
        EXPECT_TRUE(SettingsRecord::Changed(item));
        EXPECT_FALSE(condition->isEnabled());
        EXPECT_EQ(condition->currentText(), conditionShown);
        EXPECT_TRUE(SettingsRecord::Changed(condition));
        EXPECT_EQ(page->findChild<QLineEdit*>(setpointName)->text(), QStringLiteral("1"));
        const UpdateOutcome carried = ClickUpdate(walk, prompt, page);
        EXPECT_TRUE(carried.refused.isEmpty()) << carried.refused.join(u'\n').toStdString();
        EXPECT_FALSE(carried.writes.isEmpty());
        EXPECT_EQ(carried.writes, FreshUpdate(walk, prompt, path, [&](TDevicePage* fresh) {
                      fresh->findChild<QComboBox*>(itemName)->setCurrentIndex(input);
                      fresh->findChild<QLineEdit*>(setpointName)->setText(QStringLiteral("1"));
                  }).writes);
    }
}

// A field an entry is read by that the page disables where the entry was typed and disables again
// where it goes back is no reason to drop the entry, whatever it shows there. A Dornix VI alarm
// rule whose item the meter holds as an input has its condition disabled (the page sets it); its
// setpoint is typed. No page shows such a field otherwise on its own, so the condition is made to
// show another text where the setpoint was typed; over another identity with the same words the
// setpoint comes back as typed, nothing said.
TEST(TypedValuesCarriedRows, AFieldDisabledThenAndNowShowingOtherwiseIsNoReasonToDrop)
{
    const TypeRow& vi = Rows[8];
    ASSERT_EQ(QByteArray(vi.code), QByteArray("CAx1"));
    const QString itemName = QStringLiteral("ComboAlarmVar1");
    const QString conditionName = QStringLiteral("ComboAlarmCondition1");
    const QString setpointName = QStringLiteral("EditAlarmTarget1");
    AgreeingPrompt prompt;
    MomentWalk walk(vi);
    QString path;
    TDevicePage* page = ViAlarmRulePage(walk, 0, &path);
    ASSERT_NE(page, nullptr);
    const int input = page->findChild<QComboBox*>(itemName)->findText(QStringLiteral("DI"), Qt::MatchStartsWith);
    ASSERT_GE(input, 0);
    // The meter's rule is on an input.
    page = ViAlarmRulePage(walk, uint16_t(input), &path);
    ASSERT_NE(page, nullptr);
    auto* item = page->findChild<QComboBox*>(itemName);
    auto* condition = page->findChild<QComboBox*>(conditionName);
    auto* setpoint = page->findChild<QLineEdit*>(setpointName);
    ASSERT_TRUE(item && condition && setpoint);
    ASSERT_EQ(item->currentIndex(), input);
    ASSERT_FALSE(condition->isEnabled());
    ASSERT_FALSE(SettingsRecord::Changed(condition));
    setpoint->setText(QStringLiteral("1"));
    ASSERT_TRUE(SettingsRecord::Changed(setpoint));
    // The case: the disabled field shows otherwise where the entry was typed than where it goes.
    const QString conditionNow = condition->currentText();
    condition->setItemText(condition->currentIndex(), conditionNow + QStringLiteral(" (then)"));
    SettingsRecord::Note(condition, SettingsRecord::AsRead(condition));
    ASSERT_FALSE(SettingsRecord::Changed(condition));
    prompt.told.clear();
    walk.ApplyMoment(MeterMoment::OtherIdentity);
    page = BackWithNothingDropped(walk, prompt, path);
    ASSERT_NE(page, nullptr);
    condition = page->findChild<QComboBox*>(conditionName);
    setpoint = page->findChild<QLineEdit*>(setpointName);
    ASSERT_TRUE(condition && setpoint);
    EXPECT_FALSE(condition->isEnabled());
    EXPECT_EQ(condition->currentText(), conditionNow);
    EXPECT_EQ(setpoint->text(), QStringLiteral("1"));
    EXPECT_TRUE(SettingsRecord::Changed(setpoint));
}

// Nothing of a Falko 360's pages, write or reads changes with its firmware: an entry typed with
// a meter of one firmware behind the window goes back over an address edit or another identity to
// one across 2.01 or 2.11, nothing said, and Update Device writes it as typed there.
TEST(TypedValuesCarriedRows, AFalko360KeepsItsEntriesAcrossFirmwares)
{
    const TypeRow& falko360 = Rows[14];
    ASSERT_EQ(QByteArray(falko360.code), QByteArray("GAx1"));
    for (const auto& [from, to] : {std::pair{"1.00", "2.01"}, std::pair{"2.01", "2.11"}, std::pair{"2.60", "1.00"}})
        for (MeterMoment moment : {MeterMoment::AddressEdit, MeterMoment::OtherIdentity}) {
            SCOPED_TRACE(std::string(from) + " to " + to + (moment == MeterMoment::AddressEdit ? ", address" : ", identity"));
            AgreeingPrompt prompt;
            MomentWalk walk(falko360);
            walk.ReplaceMeter(from);
            QString path;
            TDevicePage* page = nullptr;
            for (const QString& each : walk.SettingsPaths())
                if (TDevicePage* shown = walk.Reopen(each); !page && shown && UpdateButton(shown) && !TypableEdits(shown).isEmpty()) {
                    page = shown;
                    path = each;
                    break;
                }
            ASSERT_NE(page, nullptr);
            QLineEdit* edit = TypableEdits(page).first();
            const QString name = edit->objectName();
            ASSERT_FALSE(name.isEmpty());
            smoke::Pattern pattern(0x360);
            edit->setText(Candidates(edit->text(), pattern).first());
            const QString typed = edit->text();
            ASSERT_TRUE(SettingsRecord::Changed(edit));
            prompt.told.clear();
            walk.SetFirmware(to);
            if (moment == MeterMoment::OtherIdentity)
                walk.ReplaceMeter(to);
            else
                walk.ApplyMoment(moment);
            page = BackWithNothingDropped(walk, prompt, path);
            ASSERT_NE(page, nullptr);
            edit = page->findChild<QLineEdit*>(name);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), typed);
            EXPECT_TRUE(SettingsRecord::Changed(edit));
            const UpdateOutcome carried = ClickUpdate(walk, prompt, page);
            EXPECT_FALSE(carried.writes.isEmpty());
            EXPECT_EQ(carried.writes, FreshUpdate(walk, prompt, path, [&](TDevicePage* fresh) {
                          fresh->findChild<QLineEdit*>(name)->setText(typed);
                      }).writes);
        }
}

// A Falko 360's U-max is read in the unit of the divider output its option block reports, which no
// field of the page shows: "80" typed under a divider in mV goes back over an address edit or
// another identity only to a meter whose divider output is in mV too, and is written there as
// typed; behind one in V or mA it is dropped, the user told it was typed under the divider output
// kind, and Update Device writes that meter's own word.
TEST(TypedValuesCarriedRows, AFalko360UmaxGoesBackOnlyUnderTheDividerKindItWasTypedUnder)
{
    const TypeRow& falko360 = Rows[14];
    ASSERT_EQ(QByteArray(falko360.code), QByteArray("GAx1"));
    constexpr uint16_t kDividerKind = 0xF205;
    constexpr uint16_t kUmax = 0x0104;
    const struct {
        uint16_t kindOfB;  // 1: mV, 2 and 3: V, 4: mA
        bool kept;
    } rows[] = {{1, true}, {2, false}, {3, false}, {4, false}};
    for (const auto& row : rows)
        for (MeterMoment moment : {MeterMoment::AddressEdit, MeterMoment::OtherIdentity}) {
            SCOPED_TRACE(testing::Message() << "B's divider kind " << row.kindOfB
                                            << (moment == MeterMoment::AddressEdit ? ", address edit" : ", another identity"));
            AgreeingPrompt prompt;
            MomentWalk walk(falko360);
            walk.held.insert(kDividerKind, 1);
            walk.held.insert(kUmax, 75);
            walk.ApplyMoment(MeterMoment::DisconnectAndConnect);
            QString path;
            TDevicePage* page = PageWith(walk, QStringLiteral("EditUmax"), &path);
            ASSERT_NE(page, nullptr);
            auto* edit = page->findChild<QLineEdit*>(QStringLiteral("EditUmax"));
            ASSERT_EQ(edit->text(), QStringLiteral("75 mV"));
            edit->setText(QStringLiteral("80"));
            ASSERT_TRUE(SettingsRecord::Changed(edit));
            const QString caption = CarriedFieldCaption(edit);
            prompt.told.clear();
            walk.held.insert(kDividerKind, row.kindOfB);
            walk.held.insert(kUmax, 60);
            walk.ApplyMoment(moment);
            QCoreApplication::sendPostedEvents();
            page = walk.Page();
            ASSERT_NE(page, nullptr);
            ASSERT_EQ(walk.Frame()->CurrentView().path, path);
            edit = page->findChild<QLineEdit*>(QStringLiteral("EditUmax"));
            ASSERT_NE(edit, nullptr);
            const QStringList dropped = prompt.Dropped();
            if (row.kept) {
                EXPECT_TRUE(dropped.isEmpty()) << dropped.join(u'\n').toStdString();
                EXPECT_EQ(edit->text(), QStringLiteral("80"));
                EXPECT_TRUE(SettingsRecord::Changed(edit));
            } else {
                ASSERT_EQ(dropped.size(), 1) << prompt.told.join(u'\n').toStdString();
                EXPECT_TRUE(dropped[0].contains(caption)) << dropped[0].toStdString();
                EXPECT_TRUE(dropped[0].contains(QLatin1String("divider output kind"))) << dropped[0].toStdString();
                EXPECT_FALSE(SettingsRecord::Changed(edit));
            }
            const UpdateOutcome carried = ClickUpdate(walk, prompt, page);
            const QMap<uint16_t, uint16_t> written = WordsWritten(carried.writes);
            ASSERT_TRUE(written.contains(kUmax)) << carried.refused.join(u'\n').toStdString();
            EXPECT_EQ(written.value(kUmax), row.kept ? 80 : 60);
        }
}

// Across each firmware step of its model (a firmware from which its settings pages, their write
// or their reads change) an entry typed on the general settings page below the step is dropped when
// a meter from the step answers, in one box, and Update Device writes what the page writes with
// nothing typed; between two steps (a firmware no page, write or read of the settings tells from
// the one before) it goes back and is written as typed there.
class CarriedAcrossFirmware : public ::testing::TestWithParam<int> {};

TEST_P(CarriedAcrossFirmware, AnEntryIsDroppedAcrossEachFirmwareStepOfItsModelAndKeptBetween)
{
    const TypeRow& row = Rows[GetParam()];
    const QList<const char*> steps = FirmwareStepsOf(QByteArray(row.code));
    ASSERT_FALSE(steps.isEmpty());
    // Each step from the firmware below it; and, within a band, from one firmware to another.
    struct Move {
        QByteArray from;
        QByteArray to;
        bool dropped;
    };
    QList<Move> moves;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QByteArray step(steps[i]);
        // The firmware just below the step: its last hundredth.
        QByteArray below = step;
        below[3] = char(below[3] - 1);
        if (below[3] < '0') {
            below[3] = '9';
            below[2] = char(below[2] - 1);
            if (below[2] < '0') {
                below[2] = '9';
                below[0] = char(below[0] - 1);
            }
        }
        moves.append({below, step, true});
    }
    for (const auto& [type, from, to] : {std::tuple{8, "2.21", "2.35"}, std::tuple{8, "3.50", "3.53"},
                                         std::tuple{8, "3.01", "3.02"}, std::tuple{6, "3.01", "3.11"},
                                         std::tuple{17, "2.20", "2.59"}, std::tuple{17, "2.10", "2.15"},
                                         std::tuple{15, "2.11", "2.60"}})
        if (type == GetParam())
            moves.append({from, to, false});
    for (const Move& move : moves) {
        SCOPED_TRACE(std::string(row.code) + " " + move.from.toStdString() + " to " + move.to.toStdString());
        EXPECT_EQ(BandOf(row.code, move.to) != BandOf(row.code, move.from), move.dropped);
        AgreeingPrompt prompt;
        MomentWalk walk(row);
        walk.ReplaceMeter(move.from.constData());
        QString path;
        TDevicePage* page = nullptr;
        for (const QString& each : walk.SettingsPaths())
            if (TDevicePage* shown = walk.Reopen(each); shown && UpdateButton(shown) && !TypableEdits(shown).isEmpty()) {
                page = shown;
                path = each;
                break;
            }
        ASSERT_NE(page, nullptr);
        QLineEdit* edit = TypableEdits(page).first();
        const QString name = edit->objectName();
        smoke::Pattern pattern(0x210);
        edit->setText(Candidates(edit->text(), pattern).first());
        ASSERT_TRUE(SettingsRecord::Changed(edit));
        const QString typed = edit->text();
        prompt.told.clear();
        walk.ReplaceMeter(move.to.constData());
        QCoreApplication::sendPostedEvents();
        page = walk.Page();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(walk.Frame()->CurrentView().path, path);
        if (move.dropped) {
            ASSERT_EQ(prompt.Dropped().size(), 1) << prompt.told.join(u'\n').toStdString();
            EXPECT_FALSE(SettingsRecord::HoldsChanges(page));
            const UpdateOutcome carried = ClickUpdate(walk, prompt, page);
            EXPECT_EQ(carried.writes, FreshUpdate(walk, prompt, path).writes);
            continue;
        }
        EXPECT_TRUE(prompt.Dropped().isEmpty()) << prompt.Dropped().join(u'\n').toStdString();
        edit = page->findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), typed);
        EXPECT_TRUE(SettingsRecord::Changed(edit));
        const UpdateOutcome carried = ClickUpdate(walk, prompt, page);
        EXPECT_EQ(carried.writes, FreshUpdate(walk, prompt, path, [&](TDevicePage* fresh) {
                      fresh->findChild<QLineEdit*>(name)->setText(typed);
                  }).writes);
    }
}

// Each model whose settings change with firmware: the Dornix VI, the Dornix-TN, the Selvar 687 (the
// Selvar 680 of variant 1 is another model from 2.05 below 2.10 and from 2.40) and the Falko 380.
INSTANTIATE_TEST_SUITE_P(Models, CarriedAcrossFirmware, ::testing::Values(8, 6, 17, 15),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(Rows[info.param].series) + "_" + std::to_string(info.param);
                         });

// A carried text the field's validator does not take as a value (a user name of the Selvar 687
// holds letters and digits only) is dropped and said, never shown as the user's.
TEST(TypedValuesCarriedRows, ATextTheFieldRefusesIsDroppedAndSaid)
{
    const TypeRow& selvar = Rows[17];
    AgreeingPrompt prompt;
    MomentWalk walk(selvar);
    QString path;
    TDevicePage* page = PageWith(walk, QStringLiteral("EditUserName1"), &path);
    ASSERT_NE(page, nullptr);
    auto* name = page->findChild<QLineEdit*>(QStringLiteral("EditUserName1"));
    ASSERT_NE(name->validator(), nullptr);
    // Pasted past the validator: the edit holds it and counts it as the user's.
    name->setText(QStringLiteral("Main-1"));
    ASSERT_TRUE(SettingsRecord::Changed(name));
    page->findChild<QLineEdit*>(QStringLiteral("EditUserName2"))->setText(QStringLiteral("Pump2"));
    prompt.told.clear();
    walk.ApplyMoment(MeterMoment::AddressEdit);
    const QStringList dropped = prompt.Dropped();
    page = walk.Page();
    ASSERT_NE(page, nullptr);
    name = page->findChild<QLineEdit*>(QStringLiteral("EditUserName1"));
    ASSERT_EQ(dropped.size(), 1) << prompt.told.join(u'\n').toStdString() << name->text().toStdString();
    EXPECT_NE(name->text(), QStringLiteral("Main-1"));
    EXPECT_FALSE(SettingsRecord::Changed(name));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("EditUserName2"))->text(), QStringLiteral("Pump2"));
}

// ---- Every related pair of fields, judged on the wire ----

// The word each register write carries, by register: the standard multiple write (and the
// meters' private writes of its layout) and the single write; a later write over an earlier.
QMap<uint16_t, uint16_t> WordsWritten(const QStringList& writes)
{
    QMap<uint16_t, uint16_t> words;
    for (const QString& write : writes) {
        const QString request = QStringLiteral("01") + write;
        const auto parsed = ParseQueuedRequest(request);
        if (!parsed)
            continue;
        const auto start = uint16_t(std::max(parsed->word(3), 0));
        if (parsed->function() == 0x06) {
            words.insert(start, uint16_t(std::max(parsed->word(5), 0)));
            continue;
        }
        if (parsed->function() != 0x10 && parsed->function() != 0x6A && parsed->function() != 0xB0)
            continue;
        for (int k = 0; k < parsed->word(5); ++k) {
            const int word = parsed->word(8 + 2 * k);
            if (word < 0)
                break;
            words.insert(uint16_t(start + k), uint16_t(word));
        }
    }
    return words;
}

// One related pair: an entry pattern of the table of a series and one of the fields it is read
// by, on the window of a device type.
struct PairCase {
    int type;
    int relation;
    int partner;
};

void PrintTo(const PairCase& pair, std::ostream* os)
{
    *os << Rows[pair.type].code << ' ' << ReadByRelations()[pair.relation].entry << " by "
        << ReadByRelations()[pair.relation].partners[pair.partner];
}

std::vector<PairCase> AllPairCases()
{
    std::vector<PairCase> cases;
    for (int type : {13, 8, 10, 4, 6, 3, 16, 17, 14, 15})
        for (qsizetype r = 0; r < ReadByRelations().size(); ++r)
            if (QByteArray(ReadByRelations()[r].series) == Rows[type].series)
                for (qsizetype p = 0; p < ReadByRelations()[r].partners.size(); ++p)
                    cases.push_back({type, int(r), int(p)});
    return cases;
}

// What the meters of a type hold apart from their usual words so that every settings page shows:
// the Dornix VI's modules fitted, the Falko 380's data log.
QHash<uint16_t, uint16_t> HeldForPages(int type)
{
    if (QByteArray(Rows[type].series) == "DornixVI")
        return {{0x1036, 0x3F}};
    if (type == 15)
        return {{0xF209, 1}};
    return {};
}

// The settings page of the walk that holds an entry of the pattern, usable, with every field it is
// read by; the entry's name.
TDevicePage* PageWithEntry(MomentWalk& walk, const char* series, const char* entryPattern, QString* path, QString* entry)
{
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(QLatin1String(entryPattern)));
    for (const QString& each : walk.SettingsPaths()) {
        TDevicePage* page = walk.Reopen(each);
        if (!page || !UpdateButton(page))
            continue;
        for (QWidget* control : page->findChildren<QWidget*>()) {
            if (!pattern.match(control->objectName()).hasMatch() || !Usable(control, page))
                continue;
            const QStringList partners = ReadByNames(series, control->objectName());
            if (std::all_of(partners.begin(), partners.end(),
                            [&](const QString& name) { return page->findChild<QWidget*>(name) != nullptr; })) {
                *path = each;
                *entry = control->objectName();
                return page;
            }
        }
    }
    return nullptr;
}

// The register whose word the field of the page shows: of those the page read, the one whose change
// moves the field (a list's by the nearest word first, else by halves); -1 for none.
int RegisterOfField(MomentWalk& walk, const QString& path, const QString& name, const QList<uint16_t>& found = {})
{
    walk.TakeWordsRead();
    TDevicePage* page = walk.Reopen(path);
    const QHash<uint16_t, uint16_t> words = walk.TakeWordsRead();
    if (!page || !page->findChild<QWidget*>(name))
        return -1;
    const QVariant before = StateOf(page->findChild<QWidget*>(name));
    QList<uint16_t> candidates;
    for (auto it = words.cbegin(); it != words.cend(); ++it)
        if (!walk.held.contains(it.key()) || found.contains(it.key()))
            candidates << it.key();
    std::sort(candidates.begin(), candidates.end());
    const QHash<uint16_t, uint16_t> heldBefore = walk.held;
    const auto moves = [&](const QList<uint16_t>& set, uint16_t step = 0) {
        for (uint16_t address : set) {
            const uint16_t word = words.value(address);
            walk.held.insert(address, step ? uint16_t(word + step) : uint16_t(word == 0 ? 1 : 0));
        }
        const TDevicePage* shown = walk.Reopen(path);
        const QWidget* field = shown ? shown->findChild<QWidget*>(name) : nullptr;
        const bool moved = field && StateOf(field) != before;
        walk.held = heldBefore;
        return moved;
    };
    if (const auto* combo = page->findChild<QComboBox*>(name)) {
        int shown = ListCodeAt(combo, combo->currentIndex());
        if (ShowsAsReadChoice(combo))
            shown = combo->currentText().section(u':', 1).remove(u')').trimmed().toInt();
        QList<uint16_t> near = candidates;
        std::stable_sort(near.begin(), near.end(), [&](uint16_t a, uint16_t b) {
            return std::abs(int(words.value(a)) - shown) < std::abs(int(words.value(b)) - shown);
        });
        // A list of groups moves only when the word leaves its group.
        for (uint16_t step : {uint16_t(1), uint16_t(100), uint16_t(150)})
            for (qsizetype i = 0; i < near.size() && i < 40; ++i)
                if (moves({near[i]}, step))
                    return near[i];
        return -1;
    }
    if (!moves(candidates))
        return -1;
    while (candidates.size() > 1) {
        const QList<uint16_t> half = candidates.mid(0, candidates.size() / 2);
        candidates = moves(half) ? half : candidates.mid(candidates.size() / 2);
    }
    return candidates.isEmpty() ? -1 : candidates.first();
}

// The words of a field's register a meter holds for the field to show each of its items (a list),
// or its two states (a button set): the item the user sees first, then the list's first, its last
// and one of another unit where the list has one.
QList<uint16_t> WordsOfItems(MomentWalk& walk, const QString& path, const QString& name, uint16_t address)
{
    walk.TakeWordsRead();
    const TDevicePage* page = walk.Reopen(path);
    const uint16_t word = walk.TakeWordsRead().value(address);
    const QHash<uint16_t, uint16_t> heldBefore = walk.held;
    const QWidget* field = page ? page->findChild<QWidget*>(name) : nullptr;
    const auto* combo = qobject_cast<const QComboBox*>(field);
    // A button set: the mode the meter shows, then the others a mode word holds (0..2).
    if (!combo) {
        QList<uint16_t> modes{word <= 2 ? word : uint16_t(1)};
        for (uint16_t mode : {0, 1, 2})
            if (mode != modes.first())
                modes << mode;
        return modes;
    }
    // A list of groups of the catalogue's parameters: the parameter words that begin the
    // groups (Selvar 680: real-time of the incoming line and of the users, demand of each).
    if (name.startsWith(QLatin1String("ComboAlarmVar")) && !name.endsWith(QLatin1String("DataType")) && combo->count() == 4
        && combo->itemText(0).startsWith(QLatin1String("Real-Time")))
        return {29, 0, 173, 143};
    // The list's words stand at its codes, or at its codes past an offset the meter's first
    // word shows (found by showing the middle item).
    QList<int> codes;
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        if (!combo->itemText(i).startsWith(QLatin1String("(as read")) && ListCodeAt(combo, i) >= 0) {
            codes << ListCodeAt(combo, i);
            texts << combo->itemText(i);
        }
    if (codes.size() < 2)
        return {};
    const qsizetype middle = codes.size() / 2;
    int offset = 0;
    bool shownAtCode = false;
    for (int each : {0, 1, -1, 2}) {
        walk.held.insert(address, uint16_t(codes[middle] + each));
        const TDevicePage* shown = walk.Reopen(path);
        const auto* list = shown ? shown->findChild<QComboBox*>(name) : nullptr;
        if (list && list->currentText() == texts[middle]) {
            offset = each;
            shownAtCode = true;
            break;
        }
    }
    if (!shownAtCode) {
        // A list of names whose words are no places (a catalogue's): the words of the first
        // names it shows, from the word it showed on.
        QList<uint16_t> named;
        QStringList seen;
        for (int each = 0; each < 64 && named.size() < 5; ++each) {
            const auto candidate = uint16_t(word + each);
            walk.held.insert(address, candidate);
            const TDevicePage* shown = walk.Reopen(path);
            const auto* list = shown ? shown->findChild<QComboBox*>(name) : nullptr;
            if (list && !ShowsAsReadChoice(list) && !seen.contains(list->currentText())) {
                seen << list->currentText();
                named << candidate;
            }
        }
        walk.held = heldBefore;
        if (named.size() < 2)
            return {};
        return {named[named.size() / 2], named.first(), named.last()};
    }
    walk.held = heldBefore;
    QList<uint16_t> words{uint16_t(codes[middle] + offset), uint16_t(codes.first() + offset), uint16_t(codes.last() + offset)};
    bool otherUnit = false;
    for (const char* unit : {"Frequency", "0 ~ 5V", "Watt"})
        for (qsizetype i = 0; i < texts.size() && !otherUnit; ++i)
            if (texts[i].startsWith(QLatin1String(unit))) {
                words << uint16_t(codes[i] + offset);
                otherUnit = true;
            }
    QList<uint16_t> unique;
    for (uint16_t each : std::as_const(words))
        if (!unique.contains(each))
            unique << each;
    return unique;
}

// Every entry of the page the table relates to others (but the field untyped) typed at once, each to another value it
// offers (the entries others are read by first: a Selvar 680 rule's group before its setpoint), and
// what the fields they are read by show then.
PageTyping TypeRelatedEntries(TDevicePage* page, const char* series, smoke::Pattern& pattern, const QString& untyped)
{
    PageTyping typing;
    QList<QWidget*> controls;
    for (QWidget* control : page->findChildren<QWidget*>())
        if (!control->objectName().isEmpty() && control->objectName() != untyped
            && !ReadByNames(series, control->objectName()).isEmpty() && KindOf(control) && Usable(control, page))
            controls << control;
    std::stable_partition(controls.begin(), controls.end(), [](const QWidget* c) { return qobject_cast<const QComboBox*>(c); });
    for (QWidget* control : std::as_const(controls)) {
        const QList<QWidget*> partners = ReadByOf(series, page, control);
        if (std::any_of(partners.begin(), partners.end(), [](const QWidget* partner) { return ShowsAsReadChoice(partner); }))
            continue;
        const QVariant before = StateOf(control);
        if (!ChangeEntry(control, page, pattern, true)) {
            PutState(control, before);
            continue;
        }
        Entry entry = EntryOf(page, control, KindOf(control));
        entry.state = StateOf(control);
        typing.entries << entry;
    }
    for (Entry& entry : typing.entries)
        for (QWidget* partner : ReadByOf(series, page, FindEntry(page, entry))) {
            Entry with = EntryOf(page, partner, "read with");
            with.state = StateOf(partner);
            with.enabled = partner->isEnabled();
            typing.readWith << with;
            entry.readBy.append({partner->objectName(), with.state, with.enabled});
        }
    return typing;
}

// The typed texts as a user makes them acceptable to the meter behind the window: where Update
// Device refuses a text that is no value the meter holds and names the nearest, the user types that
// one instead. The page is sent each time (the meter keeps none of it).
void TypeWhatTheMeterHolds(MomentWalk& walk, AgreeingPrompt& prompt, const QString& path, PageTyping& typing)
{
    static const QRegularExpression kNearest(QStringLiteral("the nearest is (\\S+)$"));
    for (int round = 0; round < 20; ++round) {
        TDevicePage* page = walk.Reopen(path);
        if (!page)
            return;
        // A nearest text that is what the meter shows is no entry: the user types twice it (or a
        // unit, with as many decimals) instead, else leaves the field.
        for (qsizetype i = typing.entries.size() - 1; i >= 0; --i) {
            Entry& entry = typing.entries[i];
            const QWidget* control = FindEntry(page, entry);
            if (!control || !qobject_cast<const QLineEdit*>(control) || StateOf(control) != entry.state)
                continue;
            const QString shown = entry.state.toString();
            bool number = false;
            const double value = shown.toDouble(&number);
            if (!number || round > 10) {
                typing.entries.removeAt(i);
                continue;
            }
            const qsizetype point = shown.indexOf(u'.');
            entry.state = QString::number(value + std::max(1.0, std::abs(value)), 'f', point < 0 ? 0 : int(shown.size() - point - 1));
        }
        Retype(page, typing);
        const UpdateOutcome outcome = ClickUpdate(walk, prompt, page);
        bool retyped = false;
        for (const QString& refusal : outcome.refused) {
            const QRegularExpressionMatch nearest = kNearest.match(refusal.trimmed());
            if (!nearest.hasMatch())
                continue;
            for (Entry& entry : typing.entries)
                if (qobject_cast<QLineEdit*>(FindEntry(page, entry))
                    && refusal.contains(CarriedFieldCaption(FindEntry(page, entry)) + u':')) {
                    entry.state = nearest.captured(1);
                    retyped = true;
                }
        }
        if (!retyped)
            return;
    }
}

class CarriedReadByPairs : public ::testing::TestWithParam<PairCase> {};

// For each pair of the table (an entry and a field it is read by) of every series: meter A shows
// in the field an item the user sees, meter B the same item, then the list's first, its last and
// one of another unit (a button set: the other state); B's other fields that the entry is read by
// show what A's did, and every other register of B differs. Every related entry of the page typed
// at once, then an address edit or another identity. An entry whose fields show what they showed
// goes back; any other is dropped and named. One Update Device: on the wire, every register the
// kept entries do not write carries meter B's own word, and the kept entries' registers what
// typing them on B's page writes.
TEST_P(CarriedReadByPairs, AnEntryGoesBackUnderWhatItWasTypedUnderAndEveryOtherWordIsTheMetersOwn)
{
    const PairCase& pair = GetParam();
    const TypeRow& row = Rows[pair.type];
    const ReadByRelation& relation = ReadByRelations()[pair.relation];
    QString path;
    QString entryName;
    QHash<uint16_t, uint16_t> heldOfA = HeldForPages(pair.type);
    uint16_t pairRegister = 0;
    QList<uint16_t> wordsOfB;
    {
        AgreeingPrompt prompt;
        MomentWalk walk(row);
        walk.held = heldOfA;
        walk.ApplyMoment(MeterMoment::DisconnectAndConnect);
        if (!PageWithEntry(walk, row.series, relation.entry, &path, &entryName))
            GTEST_SKIP() << row.code << " has no settings page with " << relation.entry;
        const QStringList partners = ReadByNames(row.series, entryName);
        SCOPED_TRACE((entryName + u' ' + partners.join(u',')).toStdString());
        // Every field the entry is read by holds an item the user sees, on A and B alike.
        QList<uint16_t> found;
        for (qsizetype p = 0; p < partners.size(); ++p) {
            const int address = RegisterOfField(walk, path, partners[p], found);
            ASSERT_GE(address, 0) << "no register moves " << partners[p].toStdString();
            const QList<uint16_t> words = WordsOfItems(walk, path, partners[p], uint16_t(address));
            ASSERT_GE(words.size(), 2) << partners[p].toStdString();
            walk.held.insert(uint16_t(address), words.first());
            found << uint16_t(address);
            if (p == pair.partner) {
                pairRegister = uint16_t(address);
                wordsOfB = words;
            }
        }
        heldOfA = walk.held;
        // Fields of one register (a Selvar 680 rule's group and name): A holds the word the last
        // of them chose.
        wordsOfB.removeAll(heldOfA.value(pairRegister));
        wordsOfB.prepend(heldOfA.value(pairRegister));
    }
    SCOPED_TRACE((entryName + QStringLiteral(" by ") + ReadByNames(row.series, entryName)[pair.partner]).toStdString()
                 + " at register " + std::to_string(pairRegister));
    const QString partnerName = ReadByNames(row.series, entryName)[pair.partner];
    for (qsizetype b = 0; b < wordsOfB.size(); ++b) {
        QList<MeterMoment> moments{MeterMoment::AddressEdit, MeterMoment::OtherIdentity};
        if (b > 0)
            moments = {b % 2 ? MeterMoment::OtherIdentity : MeterMoment::AddressEdit};
        for (MeterMoment moment : moments) {
            SCOPED_TRACE((moment == MeterMoment::AddressEdit ? "address edit, B's word " : "another identity, B's word ")
                         + std::to_string(wordsOfB[b]));
            AgreeingPrompt prompt;
            MomentWalk walk(row);
            walk.held = heldOfA;
            walk.ApplyMoment(MeterMoment::DisconnectAndConnect);
            TDevicePage* page = walk.Reopen(path);
            ASSERT_NE(page, nullptr);
            smoke::Pattern pattern(uint32_t(0x105 + pair.type * 31 + pair.relation * 7 + int(b)));
            PageTyping typing = TypeRelatedEntries(page, row.series, pattern, partnerName);
            SCOPED_TRACE(typing.Names().toStdString());
            TypeWhatTheMeterHolds(walk, prompt, path, typing);
            page = walk.Reopen(path);
            ASSERT_NE(page, nullptr);
            Retype(page, typing);
            ASSERT_TRUE(std::any_of(typing.entries.begin(), typing.entries.end(),
                                    [&](const Entry& entry) { return entry.name == entryName; }))
                << entryName.toStdString() << " was not typed: " << [&] {
                       QStringList shown;
                       for (const QString& name : ReadByNames(row.series, entryName))
                           if (const QWidget* field = page->findChild<QWidget*>(name))
                               shown << name + u'=' + StateOf(field).toString();
                       if (const auto* edit = page->findChild<QLineEdit*>(entryName))
                           shown << edit->text();
                       return shown.join(u' ').toStdString();
                   }();
            // Meter B: every register another word (the same words for the address edit under
            // the item the user saw, so that the entry is written there and not refused by
            // another ratio).
            prompt.told.clear();
            walk.salt += b == 0 && moment == MeterMoment::AddressEdit ? 50 : 17;
            walk.held.insert(pairRegister, wordsOfB[b]);
            walk.TakeWordsRead();
            walk.ApplyMoment(moment);
            QCoreApplication::sendPostedEvents();
            QHash<uint16_t, uint16_t> wordsOfMeterB = walk.TakeWordsRead();
            page = walk.Page();
            ASSERT_NE(page, nullptr);
            ASSERT_EQ(walk.Frame()->CurrentView().path, path);
            const PageTyping kept = ExpectKeptOrDropped(page, typing, prompt.Dropped());
            const bool pairKept = std::any_of(kept.entries.begin(), kept.entries.end(),
                                              [&](const Entry& entry) { return entry.name == entryName; });
            // Under another item of the field the entry is dropped (a word of the same item, as
            // a group's of a parameter of the group, asks nothing of it).
            QVariant partnerTyped;
            for (const Entry& entry : typing.entries)
                for (const Entry::ReadByShown& by : entry.readBy)
                    if (entry.name == entryName && by.name == partnerName)
                        partnerTyped = by.state;
            const bool anotherItem = StateOf(page->findChild<QWidget*>(partnerName)) != partnerTyped;
            if (b == 0)
                EXPECT_FALSE(anotherItem) << "B's field shows what A's did for A's word";
            if (b == 0 || anotherItem)
                EXPECT_EQ(pairKept, b == 0) << "the table's relation decides: " << [&] {
                QStringList shown;
                for (const Entry& entry : typing.entries)
                    if (entry.name == entryName)
                        for (const Entry::ReadByShown& by : entry.readBy)
                            if (const QWidget* field = page->findChild<QWidget*>(by.name))
                                shown << by.name + u' ' + by.state.toString() + QStringLiteral(" / ") + StateOf(field).toString();
                return shown.join(QStringLiteral("; ")).toStdString();
            }();
            EXPECT_FALSE(SettingsRecord::Changed(page->findChild<QWidget*>(partnerName))) << "never typed";
            const UpdateOutcome carried = ClickUpdate(walk, prompt, page);
            wordsOfMeterB.insert(walk.TakeWordsRead());

            // The kept entries typed on B's page: what they write; and the page untouched.
            page = walk.Reopen(path);
            ASSERT_NE(page, nullptr);
            Retype(page, kept);
            const UpdateOutcome yardstick = ClickUpdate(walk, prompt, page);
            const UpdateOutcome untouched = FreshUpdate(walk, prompt, path);
            wordsOfMeterB.insert(walk.TakeWordsRead());
            EXPECT_EQ(carried.writes, yardstick.writes) << carried.writes.join(u' ').toStdString() << "\n"
                                                        << yardstick.writes.join(u' ').toStdString();
            EXPECT_EQ(carried.refused, yardstick.refused);
            const QMap<uint16_t, uint16_t> typedWords = WordsWritten(yardstick.writes);
            const QMap<uint16_t, uint16_t> untouchedWords = WordsWritten(untouched.writes);
            const QMap<uint16_t, uint16_t> written = WordsWritten(carried.writes);
            for (auto it = written.cbegin(); it != written.cend(); ++it) {
                const bool typedThere = typedWords.contains(it.key())
                                        && (!untouchedWords.contains(it.key()) || typedWords[it.key()] != untouchedWords[it.key()]);
                if (typedThere || !wordsOfMeterB.contains(it.key()))
                    continue;
                EXPECT_EQ(it.value(), wordsOfMeterB.value(it.key()))
                    << "register " << std::hex << it.key() << " written other than meter B holds it";
            }
            std::printf("  %s B's word %d: typed %d, kept %d (%s), %d registers written, %d typed there\n",
                        entryName.toLatin1().constData(), int(wordsOfB[b]), int(typing.entries.size()),
                        int(kept.entries.size()), pairKept ? "the entry" : "not the entry", int(written.size()),
                        int(std::count_if(written.keyBegin(), written.keyEnd(), [&](uint16_t r) {
                            return typedWords.value(r) != untouchedWords.value(r);
                        })));
            if (!carried.refused.isEmpty())
                std::printf("    refused: %s\n", carried.refused.join(u'|').toLatin1().constData());
            for (auto it = untouchedWords.cbegin(); it != untouchedWords.cend(); ++it)
                if (wordsOfMeterB.contains(it.key()))
                    EXPECT_EQ(it.value(), wordsOfMeterB.value(it.key()))
                        << "register " << std::hex << it.key() << " of the untouched page written other than meter B holds it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, CarriedReadByPairs, ::testing::ValuesIn(AllPairCases()),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                             return std::string(Rows[info.param.type].series) + "_" + std::to_string(info.param.type) + "_r"
                                    + std::to_string(info.param.relation) + "_p" + std::to_string(info.param.partner);
                         });

INSTANTIATE_TEST_SUITE_P(Types, TypedValuesCarriedTest, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<TypeRow>& info) {
                             return std::string(info.param.series) + "_" + std::to_string(info.param.type);
                         });

}  // namespace
