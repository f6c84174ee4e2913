#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

// The small controls the settings pages of several series lay out alike.

// A part of a settings page that keeps its own record of changes (a time-of-use editor): what the
// user changed in it goes to the model before the page's group is written from the model, checked
// as the part's own Update checks it (a refused entry throws ConversionError naming it).
class SettingsPart {
public:
    virtual ~SettingsPart() = default;
    virtual void StoreChangesToModel() = 0;
    // What the part holds besides its controls (definitions a dialog made) went with its page's
    // group: it holds nothing unsent any longer.
    virtual void ChangesSentWithGroup() {}
    // The meter did not acknowledge all of that group: what the part held besides its controls is
    // a change not sent again (its blocks are not told apart: it counts as going in every one).
    virtual void ChangesNotAcknowledged() {}
};

// The panel of a settings table: group boxes in a grid of the given columns, in the order they
// are placed; with wrapLongRows a long caption goes above its field.
class SettingsBoxGrid {
public:
    SettingsBoxGrid(QWidget* parent, int columns, bool wrapLongRows = true);

    QWidget* Panel() const { return m_panel; }
    void Place(QWidget* box);
    // The form of the box a row names as "Caption" or "Caption|ObjectName": made and placed next
    // the first time, and entered in groups under its object name where it has one, else under
    // the group text.
    QFormLayout* Form(const QString& group, QHash<QString, QGroupBox*>& groups);

private:
    QWidget* m_panel;
    QGridLayout* m_grid;
    int m_columns;
    int m_boxes = 0;
    bool m_wrapLongRows;
    QHash<QString, QFormLayout*> m_forms;
};

// Unchecks every button of a set; an exclusive set cannot be unchecked directly, so each button's
// exclusiveness is lifted for the moment and put back.
void ClearRadioButtons(const QList<QRadioButton*>& buttons);

// The index of the checked button of a set, -1 for none.
int CheckedRadioIndex(const QList<QRadioButton*>& buttons);
// Checks the button at index; an index out of range clears them all.
void SetCheckedRadioIndex(const QList<QRadioButton*>& buttons, int index);

// A radio group: the radio buttons that are direct children of the box, in order. The index of
// the one checked, -1 for none (or no box).
int RadioGroupIndex(const QGroupBox* group);
// Checks the button at index and clears the others; an index out of range clears them all.
void SetRadioGroupIndex(QGroupBox* group, int index);
// A box named name whose buttons, named name + "_0", "_1", .., fill a grid of the given columns.
QGroupBox* MakeRadioGroup(QWidget* parent, const QString& name, const QString& title, const QStringList& items,
                          int columns = 1);

// The "as read / changed" record of a settings control, kept on the control itself: the value its
// field held when the control last showed the model (the meter's or a file's values) and the
// control's state then. A control whose state is still that one is untouched and gives back the
// value as read, whatever it could show of it (an unlisted item, a number past its edit's length,
// a date a picker cannot show); only what the user chose or typed is taken from the control.
namespace SettingsRecord {

// Records value as what the control shows of its field, in the control's present state.
void Note(QWidget* control, const QVariant& asRead);
bool Noted(const QWidget* control);
// The user changed the control since it last showed the model (or since its change was sent).
bool Changed(const QWidget* control);
QVariant AsRead(const QWidget* control);
// The value as read of a noted control the user has not changed; nothing otherwise.
std::optional<QVariant> Unchanged(const QWidget* control);
// Drops the record: the control shows the next value whatever the page's state (after the page
// itself refilled or reset it).
void Forget(QWidget* control);
// A noted control the user changed, while its page shows a reply: the change stays.
bool KeepsChange(const QWidget* control);
// Marks a noted control changed as it stands, whatever it showed: what the user's entry is read
// with goes back beside it and counts as the user's until it is sent (or the control shows the
// model anew).
void MarkChanged(QWidget* control);
// Marks a noted control as a change not sent that the user did not make (a settings file's value,
// or one sent that the meter did not take): it counts as changed until it is sent or shows the
// model anew, and as the user's own (Typed) only once the user changes it.
void MarkUnsent(QWidget* control);
// The user changed the control since it showed the model; one marked unsent only once the user
// changed it since.
bool Typed(const QWidget* control);
// Marks every noted control of the page widget changed as it stands (values a settings file gave
// that have not been sent); those of a part inside it that keeps its own record (a time-of-use
// editor) are marked unsent.
void MarkAllChanged(QWidget* widget);
// Settles the changes of the parts inside the page widget that keep their own record, as sent.
void SettleParts(QWidget* widget);
// Whether any noted control of the page widget has been changed.
bool HoldsChanges(const QWidget* widget);
// The page's changed controls were sent: each now holds what the meter was given, and the next
// showing of the model (the write's read-back) shows in it again. Returns what makes each of them
// a change not sent again where it still shows what was sent and the meter did not acknowledge it
// (acknowledged: whether the blocks it went in were all acknowledged): for a command the meter did
// not acknowledge all of. An entry a read-back showed the meter's own word in is left so.
using AcknowledgedEntry = std::function<bool(const QWidget* control)>;
std::function<void(const AcknowledgedEntry& acknowledged)> SettleChanges(QWidget* widget);
// The controls of the page widget the user changed (or a file gave), in the page's order.
QList<QWidget*> ChangedControls(const QWidget* widget);

// While it lives, the control shows another value than its own, its signals held back, so that
// what a write makes of the page tells which of its blocks the control's value goes in; at its end
// the control shows its own again. Shown() is false where the control has no other value to
// show (a list of one item, a radio button without its partners, a kind of control not known).
class OtherValueShown {
public:
    explicit OtherValueShown(QWidget* control);
    ~OtherValueShown();
    OtherValueShown(const OtherValueShown&) = delete;
    OtherValueShown& operator=(const OtherValueShown&) = delete;
    bool Shown() const { return m_shown; }

private:
    QList<QWidget*> m_held;  // the control and the buttons that show its value with it
    QList<bool> m_blocked;
    QVariant m_state;        // what the control showed
    std::function<void()> m_putBack;
    bool m_shown = false;
};

// The property a page sets on itself while a reply refreshes it (changed controls keep their
// values) and whose presence marks the page the record tells of a change.
inline constexpr const char* KeepChangesProperty = "settingsKeepChanges";
// The page's method told when a noted control changes (it takes the control, a QWidget*).
inline constexpr const char* ChangedSlot = "SettingsControlChanged";

}  // namespace SettingsRecord

// The fields an entry is read by: an alarm rule's setpoint means something only under its item
// and operator, a count only with its list. Where the entry goes the user's way (carried to the
// next frame after a moment), they go with it as the user saw them. Named by their object names
// on page; a name no control of the page has is left out.
void NoteReadWith(QWidget* page, const QString& field, const QStringList& partners);
QList<QWidget*> ReadWithOf(const QWidget* control);
// The same for the rows first .. last of a table of rules, "%1" in the names the row's number.
void NoteRowsReadWith(QWidget* page, int first, int last, const QString& field, const QStringList& partners);

// Radio buttons of no group box of their own showing one field (0 the first, 1 the second ..),
// each series checking them by its own rule: the record is the first button's, its state that of
// all of them. NoteRadioButtons after the series showed value; RadioButtonsValue gives the value
// as read while the user has not changed them, else shown (what the series reads from them).
void NoteRadioButtons(const QList<QAbstractButton*>& buttons, int value);
int RadioButtonsValue(const QAbstractButton* first, int shown);
// A pair leaves its buttons as they are for a negative value (the model's "none", never a
// meter's word): it keeps its record too, so what it goes on showing is what it gives back.
inline void NoteRadioPair(QAbstractButton* first, QAbstractButton* second, int value)
{
    if (value >= 0)
        NoteRadioButtons({first, second}, value);
}
inline int RadioPairValue(const QAbstractButton* first, int shown) { return RadioButtonsValue(first, shown); }

// A date or time picker showing a field's QDate, QTime or QDateTime as read: a value the picker
// cannot hold (a date never set) shows as standIn, or leaves the picker as it shows without one;
// its value is the one as read while the user has not changed it, else the picker's date and
// time (QVariant's toDate, toTime).
void ShowInPicker(QDateTimeEdit* picker, const QVariant& value, const QVariant& standIn = {});
QVariant ValueOfPicker(const QDateTimeEdit* picker);

// A slider showing a field's number; its value, as read while the user has not moved it.
void ShowInSlider(QAbstractSlider* slider, int value);
int ValueOfSlider(const QAbstractSlider* slider);

// The notice "Changes made here have not been sent to the device yet." that a page or dialog
// shows while it holds unsent changes; hidden at first.
QLabel* NewUnsentChangesLabel(QWidget* parent);

// A list whose items stand for the meter's codes rather than their places: the item at place i
// stands for codes[i] (an item beyond the table for none). A ComboIndex list of codes shows a code
// as the item standing for it, a code no item stands for as "(as read: N)", and gives back the
// code as read while untouched, else the chosen item's code (-1 for none). The codes stay with
// their items when items are removed.
void SetListCodes(QComboBox* combo, const QList<int>& codes);
// The code the item at index stands for: the index itself in a list without codes, -1 for none.
int ListCodeAt(const QComboBox* combo, int index);
// A ComboIndex list (or a Radio bind's group) whose item n stands for the register's n + offset,
// the model holding the register less offset: a register below offset (held as -1 and below) has
// no item and shows as "(as read: N)" with the register's number, instead of as no choice.
void SetListOffset(QWidget* list, int offset);
// The same for a radio group of a Radio bind: the button at place i stands for codes[i], a code no
// button stands for shows as "(as read: N)" and goes back as N.
void SetRadioCodes(QGroupBox* group, const QList<int>& codes);

// A list whose field as read names no item because the meter's word has none (a text list of
// names, the word a number no name stands for): shows the word as "(as read: N)" instead of no
// choice, and gives back the field as read while the user leaves it so. Called after the list
// showed its field; a list the user changed keeps the change.
void ShowWordAsRead(QComboBox* combo, int word);

// A list value none of the items names, as the list shows it: "(as read: 0)".
QString AsReadItemText(const QVariant& value);
// Whether the control is such an item shown: a list whose current item it is, or a radio group's
// button of it. Its text is as long as the meter's number makes it.
bool ShowsAsReadChoice(const QWidget* control);

// How a settings control shows its field of a model.
enum class SettingsBind {
    None,          // a control of the page's own (a value label, a command button): no field
    Edit,          // a line edit: the field's text as it stands
    ComboIndex,    // a list: the item index (its code, SetListCodes); one the list lacks shows as read; -1 for none
    ComboText,     // a list: the item whose text equals the field exactly; stored as the item's text
    ComboAnyCase,  // as ComboText, the text compared without regard to case
    Check,         // a check box: a flag
    Radio,         // a group box of radio buttons: the index of the one checked, -1 for none
};
// What a control of a kind holds of its field: a text (QString), an index (int) or a flag (bool).
enum class SettingsValueKind { None, Text, Index, Flag };
SettingsValueKind ValueKindOf(SettingsBind bind);
// Shows a value of the control's kind in it and notes it as read; a list or radio group shows a
// value none of its items names as an item of its own ("(as read: 0)"). While the control's page
// shows a reply, a control the user changed keeps the change.
void ShowInControl(QWidget* control, SettingsBind bind, const QVariant& value);
// The value a control holds, of its kind: as read while the user has not changed it.
QVariant ValueOfControl(const QWidget* control, SettingsBind bind);
// Runs a page's own rule that may set controls after the model was shown (a choice that fixes
// another control's value): in a control the user had not changed, what the rule set counts as
// shown.
void RunShowRule(const QList<std::pair<QWidget*, SettingsBind>>& controls, const std::function<void()>& rule);

// One field of a settings model addressed by key (Text / SetText, Flag / SetFlag and the item
// index accessors the series names) to and from its control.
template <auto Index, class Model>
void ShowKeyedField(QWidget* control, SettingsBind bind, const QString& key, const Model& model)
{
    switch (ValueKindOf(bind)) {
    case SettingsValueKind::Text: ShowInControl(control, bind, model.Text(key)); break;
    case SettingsValueKind::Index: ShowInControl(control, bind, (model.*Index)(key)); break;
    case SettingsValueKind::Flag: ShowInControl(control, bind, model.Flag(key)); break;
    case SettingsValueKind::None: break;
    }
}
template <auto SetIndex, class Model>
void StoreKeyedField(const QWidget* control, SettingsBind bind, const QString& key, Model& model)
{
    const QVariant value = ValueOfControl(control, bind);
    switch (ValueKindOf(bind)) {
    case SettingsValueKind::Text: model.SetText(key, value.toString()); break;
    case SettingsValueKind::Index: (model.*SetIndex)(key, value.toInt()); break;
    case SettingsValueKind::Flag: model.SetFlag(key, value.toBool()); break;
    case SettingsValueKind::None: break;
    }
}

// Replaces a list's items, as a naming page does when its lists were edited: a choice the user
// made stays chosen where the new items hold it; a list the user left as it showed its field
// shows the field again at the next showing of the model. A naming list shows a text none of its
// items names as no choice (the name is the program's, not the meter's).
void ReloadNamingChoices(QComboBox* combo, const QStringList& items);

// Whether the list is such a naming list: its items are the program's names, not a meter's word.
bool IsNamingList(const QComboBox* combo);

// The text a naming page's category or unit box stores: its item, or with none chosen (the
// stored text is not in the list) the stored text, so that Apply never erases it.
QString NamingChoiceText(const QComboBox* box, const QString& stored);

// How an up-down's arrows step the number of its edit within low..high. An edit still takes any text.
enum class UpDownRule {
    WrapPast,         // stepped; past high it goes to low, below low to high; unreadable text counts as 0
    WrapPastFromLow,  // as WrapPast, but unreadable text becomes low without a step
    WrapAtEnds,       // up from high or above goes to low, down from low or below to high, others
                      // step by one; unreadable text becomes low
    Clamp,            // stepped and held within low..high; unreadable text counts as 0
};
// The text an arrow (step +1 or -1) puts into an edit holding text.
QString UpDownStep(const QString& text, int step, int low, int high, UpDownRule rule);

// The up and down arrows of an edit: one control (UpDownArrows) named box, beside the edit.
struct UpDownLook {
    QString box = {};
};
// The arrows alone, for a grid that places them beside their edit.
QWidget* MakeUpDownArrows(QWidget* parent, QLineEdit* edit, int low, int high, UpDownRule rule,
                          const UpDownLook& look = {});
// An up-down beside an edit: the edit and its arrows in one field.
QWidget* MakeUpDownField(QWidget* parent, QLineEdit* edit, int low, int high, UpDownRule rule,
                         const UpDownLook& look = {});
// The up-down of the pages that name its box: arrows box named name, wrapping past the ends.
QWidget* MakeUpDown(QWidget* parent, QLineEdit* edit, const QString& name, int low, int high);
// The up-down of the pages that name the arrows after the edit: edit name + "UpDown".
QWidget* MakeUpDownEdit(QWidget* parent, QLineEdit* edit, int low, int high, UpDownRule rule);

// The date and time pickers of the clock and data-log pages, under their names: a date with the
// calendar pop-up, a time of hours, minutes and seconds ("HH:mm:ss").
QDateEdit* NewDatePicker(QWidget* parent, const QString& name, const QDate& date = QDate(2000, 1, 1));
QTimeEdit* NewTimePicker(QWidget* parent, const QString& name, const QTime& time = QTime(0, 0));
// A picker of a schedule date whose year the meter keeps as a byte counted from 2000: it takes
// every year the byte holds (2000-2255), so a date the meter reported shows as held.
void OfferScheduleYears(QDateEdit* picker);

// An edit and its unit caption side by side; nothing added for an empty unit.
QWidget* WithUnit(QWidget* field, const QString& unit, const QString& unitName = {});

// The background of an edit in the window colour or the button-face colour; the enabled state stays.
void PaintWindowColor(QWidget* control);
void PaintButtonFaceColor(QWidget* control);
bool PaintedButtonFace(const QWidget* control);
