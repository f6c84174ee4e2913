#include "series/tou/TOUEditors.h"

#include "series/tou/TOUSettingsAccess.h"

#include "series/tou/TOUEntries.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/DateTimeEntry.h"
#include "device/DevicePage.h"
#include "device/EntryCheck.h"
#include "device/SettingsControlTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>


TOUEditorBase::TOUEditorBase(TOUSettingsAccess& access, QWidget* parent)
    : QWidget(parent), m_access(access)
{
    // The editor keeps its own record of the user's changes and its own notice; its controls
    // keep what the user changed through a reply of the meter's, as its page does
    // (UpdateFromModel), until it is sent.
    setProperty(SettingsRecord::KeepChangesProperty, false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_unsentLabel = NewUnsentChangesLabel(this);
    outer->addWidget(m_unsentLabel);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBox"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("PanelContent"));
    Column = new QVBoxLayout(content);
    Column->setContentsMargins(4, 4, 4, 4);
    scroll->setWidget(content);
    KeepFittedToContent(scroll);
    ScrollOnlyDown(scroll);
    outer->addWidget(scroll);
}

QVariant TOUEditorBase::ControlValue(const Binding& b)
{
    switch (b.kind) {
    case Bind::Text: return ValueOfControl(b.control, SettingsBind::Edit);
    case Bind::Flag: return ValueOfControl(b.control, SettingsBind::Check);
    case Bind::Choice: return ValueOfControl(b.control, SettingsBind::ComboIndex);
    case Bind::Radio: break;
    }
    const auto* first = static_cast<QRadioButton*>(b.control);
    return RadioPairValue(first, first->isChecked() ? 0 : static_cast<QRadioButton*>(b.second)->isChecked() ? 1 : -1);
}

bool TOUEditorBase::ShowingReply() const
{
    // The page the editor fills says whether it shows a reply; an editor of no page keeps changes.
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (const QVariant keeps = w->property(SettingsRecord::KeepChangesProperty); keeps.isValid())
            return keeps.toBool();
    return true;
}

void TOUEditorBase::UpdateFromModel()
{
    // A reply leaves what the user changed; every other showing of the model (a settings file
    // imported, the page made) shows it in every control.
    const QScopedValueRollback<bool> keeping(m_keepingChanges, ShowingReply());
    setProperty(SettingsRecord::KeepChangesProperty, m_keepingChanges);
    const auto keepNone = qScopeGuard([this] { setProperty(SettingsRecord::KeepChangesProperty, false); });
    m_refreshing = true;
    BeforeUpdate();
    // A control the user changed since it last showed the model keeps the change (the record's rule).
    for (const Binding& b : m_bindings)
        ShowModelValue(b);
    AfterUpdate();
    m_refreshing = false;
    RefreshUnsentState();
}

bool TOUEditorBase::HoldsUnsentChanges() const
{
    for (const Binding& b : m_bindings)
        if (SettingsRecord::Changed(b.control))
            return true;
    return HoldsOtherUnsentChanges();
}

void TOUEditorBase::RefreshUnsentState()
{
    if (!m_refreshing)
        m_unsentLabel->setVisible(HoldsUnsentChanges());
}

void TOUEditorBase::AddBinding(const QString& key, Bind kind, QWidget* control, QWidget* second)
{
    m_bindings.append({key, kind, control, second});
    // A writer's refusal of the field's model text names it as the page does.
    if (const QString caption = TOUFieldCaption(key); caption != key)
        NoteFieldCaption(control, key, caption);
    Track(control);
    if (second)
        Track(second);
}

void TOUEditorBase::Track(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, &TOUEditorBase::RefreshUnsentState);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::toggled, this, &TOUEditorBase::RefreshUnsentState);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        connect(combo, &QComboBox::currentIndexChanged, this, &TOUEditorBase::RefreshUnsentState);
}

void TOUEditorBase::ChangesSentWithGroup()
{
    AfterSent();
    RefreshUnsentState();
}

void TOUEditorBase::ChangesNotAcknowledged()
{
    SentNotAcknowledged();
    RefreshUnsentState();
}

void TOUEditorBase::SendAndSettle(const std::function<void()>& send, const QStringList& keys,
                                  const QHash<const QWidget*, QStringList>& blocks)
{
    const qsizetype before = m_access.QueuedRequests();
    m_access.SendNamed(TDevicePage::CommandNameOf(this), send);
    if (m_access.QueuedRequests() == before)
        return;
    // The changes sent, as they were made: each is a change not sent again where it still shows
    // what was sent and the meter did not acknowledge all of the write.
    struct Sent {
        Binding binding;
        bool typed;
        QVariant value;
    };
    QList<Sent> changes;
    // What the page held besides its controls went too (when the page went whole).
    const bool besideSent = keys.isEmpty() && HoldsOtherUnsentChanges();
    // What was sent is what the controls now show of the meter. The notice is judged once all
    // are noted: judged at each one, it looked at every control again for each.
    {
        const QScopedValueRollback<bool> noting(m_refreshing, true);
        for (const Binding& b : m_bindings) {
            if (!keys.isEmpty() && !keys.contains(b.key))
                continue;
            const QVariant sent = ControlValue(b);
            if (SettingsRecord::Changed(b.control) || (b.second && SettingsRecord::Changed(b.second)))
                changes.append({b, SettingsRecord::Typed(b.control) || (b.second && SettingsRecord::Typed(b.second)), sent});
            if (b.kind == Bind::Radio)
                NoteRadioPair(static_cast<QRadioButton*>(b.control), static_cast<QRadioButton*>(b.second), sent.toInt());
            else
                SettingsRecord::Note(b.control, sent);
        }
        if (keys.isEmpty())
            AfterSent();
    }
    RefreshUnsentState();
    if (changes.isEmpty() && !besideSent)
        return;
    m_access.WhenSentNotAllAcknowledged([editor = QPointer<TOUEditorBase>(this), changes, blocks, besideSent](
                                            const QStringList& acknowledged) {
        if (!editor)
            return;
        if (besideSent)
            editor->SentNotAcknowledged();
        for (const Sent& change : changes) {
            if (ControlValue(change.binding) != change.value)
                continue;
            for (QWidget* control : {change.binding.control, change.binding.second}) {
                if (!control || TDevicePage::EntryAcknowledged(blocks, control, acknowledged))
                    continue;
                if (change.typed)
                    SettingsRecord::MarkChanged(control);
                else
                    SettingsRecord::MarkUnsent(control);
            }
        }
        editor->RefreshUnsentState();
    });
}

void TOUEditorBase::ShowModelValue(const Binding& b)
{
    switch (b.kind) {
    case Bind::Text: ShowInControl(b.control, SettingsBind::Edit, m_access.Text(b.key)); break;
    case Bind::Flag: ShowInControl(b.control, SettingsBind::Check, m_access.Flag(b.key)); break;
    case Bind::Choice: ShowInControl(b.control, SettingsBind::ComboIndex, m_access.Choice(b.key)); break;
    case Bind::Radio: {
        if (SettingsRecord::KeepsChange(b.control))
            break;
        // 0 the first button, 1 or more the second, a negative value changes nothing.
        const int value = m_access.Choice(b.key);
        if (value == 0)
            static_cast<QRadioButton*>(b.control)->setChecked(true);
        else if (value > 0)
            static_cast<QRadioButton*>(b.second)->setChecked(true);
        NoteRadioPair(static_cast<QRadioButton*>(b.control), static_cast<QRadioButton*>(b.second), value);
        break;
    }
    }
}

void TOUEditorBase::StoreChangesToModel()
{
    if (!HoldsUnsentChanges())
        return;
    CheckTypedEntries();
    StoreToModel();
}

void TOUEditorBase::StoreToModel()
{
    BeforeStore();
    for (const Binding& b : m_bindings) {
        // A typed entry the meter must not take never reaches the model: it keeps its value.
        if (TypedRefused(b))
            continue;
        const QVariant value = ControlValue(b);
        switch (b.kind) {
        case Bind::Text: m_access.SetText(b.key, value.toString()); break;
        case Bind::Flag: m_access.SetFlag(b.key, value.toBool()); break;
        case Bind::Choice:
        case Bind::Radio: m_access.SetChoice(b.key, value.toInt()); break;
        }
    }
    AfterStore();
}

namespace {

void PlaceCaptioned(QGridLayout* grid, int row, int column, const QString& caption, QWidget* control)
{
    if (caption.isEmpty()) {
        grid->addWidget(control, row, column);
        return;
    }
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setBuddy(control);
    grid->addWidget(label, row, column);
    grid->addWidget(control, row, column + 1);
}

}  // namespace

QLineEdit* TOUEditorBase::AddEdit(QGridLayout* grid, int row, int column, const QString& key, const QString& name,
                                  const QString& caption, const QString& hint, bool readOnly)
{
    auto* edit = new QLineEdit(grid->parentWidget());
    edit->setObjectName(name);
    // The name a refusal gives the field ("7th Year Holidays, entry 26"), where its label is a number.
    if (const QString named = TOUFieldCaption(key); !key.isEmpty() && named != key)
        edit->setAccessibleName(named);
    if (!hint.isEmpty())
        edit->setToolTip(hint);
    if (readOnly) {
        edit->setReadOnly(true);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edit->setPalette(palette);
    }
    PlaceCaptioned(grid, row, column, caption, edit);
    AddBinding(key, Bind::Text, edit);
    // What a refusal of the entry calls it.
    if (const QString field = TOUFieldCaption(key); field != key)
        NoteFieldCaption(edit, key, field);
    return edit;
}

QCheckBox* TOUEditorBase::AddCheck(QGridLayout* grid, int row, int column, const QString& key, const QString& name,
                                   const QString& caption)
{
    auto* check = new QCheckBox(caption, grid->parentWidget());
    check->setObjectName(name);
    grid->addWidget(check, row, column, 1, 2);
    if (!key.isEmpty())
        AddBinding(key, Bind::Flag, check);
    return check;
}

QComboBox* TOUEditorBase::AddChoice(QGridLayout* grid, int row, int column, const QString& key, const QString& name,
                                    const QString& caption, const QStringList& items)
{
    auto* combo = new QComboBox(grid->parentWidget());
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setCurrentIndex(0);
    PlaceCaptioned(grid, row, column, caption, combo);
    AddBinding(key, Bind::Choice, combo);
    return combo;
}

QGroupBox* TOUEditorBase::AddBillingMode(QWidget* parent, QGridLayout*& grid)
{
    auto* box = new QGroupBox(tr("Monthly Billing Mode"), parent);
    box->setObjectName(QStringLiteral("GroupBoxBillingMode"));
    grid = new QGridLayout(box);
    auto* endOfMonth = new QRadioButton(tr("End of Month"), box);
    endOfMonth->setObjectName(QStringLiteral("RadioButtonEndofMonth"));
    auto* assign = new QRadioButton(tr("Assign"), box);
    assign->setObjectName(QStringLiteral("RadioButtonSettingDay"));
    auto* group = new QButtonGroup(box);
    group->addButton(endOfMonth);
    group->addButton(assign);
    endOfMonth->setChecked(true);
    grid->addWidget(endOfMonth, 0, 0);
    grid->addWidget(assign, 0, 1);
    AddBinding(QStringLiteral("BalanceType"), Bind::Radio, endOfMonth, assign);
    return box;
}

namespace {

// Which of the shapes an entry edit is kept wide for (a property, read when its font changes).
constexpr const char* kYearEntry = "yearEntry";

// The least width of an entry edit ("03-21 02", "08:30 01") or a year edit ("2099") that shows the
// widest entry whole: every digit the widest of the edit's font.
int EntryWidth(const QLineEdit* edit)
{
    const QFontMetrics fm = edit->fontMetrics();
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (fm.horizontalAdvance(QLatin1Char(digit)) > fm.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    const QString pair(2, widest);
    int text = 0;
    if (edit->property(kYearEntry).toBool())
        text = fm.horizontalAdvance(pair + pair);
    else
        for (QChar separator : {QLatin1Char('-'), QLatin1Char(':')})
            text = std::max(text, fm.horizontalAdvance(pair + separator + pair + QLatin1Char(' ') + pair));
    const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps 2 px on either side of its text inside the frame.
    return text + 2 * frame + 4 + margins.left() + margins.right() + 1;
}

// Sets an entry edit's least width again whenever its font changes (the page's text size).
class EntryWidthKeeper final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                edit->setMinimumWidth(EntryWidth(edit));
        return false;
    }
};

}  // namespace

void TOUEditorBase::KeepEntryWidth(QLineEdit* edit, EntryShape shape)
{
    if (!m_entryWidths)
        m_entryWidths = new EntryWidthKeeper(this);
    edit->setProperty(kYearEntry, shape == EntryShape::Year);
    edit->installEventFilter(m_entryWidths);
    edit->setMinimumWidth(EntryWidth(edit));
}

QGroupBox* TOUEditorBase::AddEntryGroup(const QString& title, const QString& pattern, const QString& namePattern,
                                        int count, const QString& hint)
{
    auto* box = new QGroupBox(title, this);
    auto* grid = new QGridLayout(box);
    for (int n = 1; n <= count; ++n) {
        QLineEdit* edit =
            AddEdit(grid, (n - 1) / 6, 2 * ((n - 1) % 6), pattern.arg(n), namePattern.arg(n), QString::number(n), hint);
        KeepEntryWidth(edit);
    }
    Column->addWidget(box);
    return box;
}

void TOUEditorBase::AddEnableAndRestore(QGridLayout* grid, int row, int column)
{
    AddCheck(grid, row, column, QStringLiteral("TOUEnable"), QStringLiteral("CheckTOUEnable"), tr("Enable TOU"));
    CheckResetInitialization = AddCheck(grid, row + 1, column, QStringLiteral("ResetInitialization"),
                                        QStringLiteral("CheckResetInitialization"), tr("Restore to Defaults"));
    ButtonResetInitiallization = new QPushButton(tr("Restore to Defaults"), grid->parentWidget());
    ButtonResetInitiallization->setObjectName(QStringLiteral("ButtonResetInitiallization"));
    ButtonResetInitiallization->setEnabled(false);
    grid->addWidget(ButtonResetInitiallization, row + 1, column + 2);
    // Also a refresh that changes the box moves the button with it.
    connect(CheckResetInitialization, &QCheckBox::toggled, ButtonResetInitiallization, &QWidget::setEnabled);
}

namespace {

const QStringList& Months()
{
    static const QStringList items = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return items;
}
const QStringList& Weekdays()
{
    static const QStringList items = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return items;
}
const QStringList& WeekNumbers()
{
    static const QStringList items = {"1st", "2nd", "3rd", "4th", "5th"};
    return items;
}

// One control of a DST start or end: a list (month, weekday, week number) or an edit.
struct DstControl {
    const char* key;   // with %1 = "Start" or "End"
    const char* caption;
    const QStringList* items;  // nullptr for an edit
    const char* hint;
    // A list the meter counts from 1 (its first item is the meter's 1): a 0 shows as read.
    int offset = 0;
};

const DstControl kFormat1[] = {
    {"DST%1Month1", "Month", &Months(), "", 1},
    {"DST%1Day1", "Day", nullptr, "Range: 1~31"},
    {"DST%1Hour1", "Hour", nullptr, "Range: 0~23"},
    {"DST%1Minute1", "Minute", nullptr, "Range: 0~59"},
    {"DST%1AjTime1", "Adjust Time", nullptr, "Range: 1~120"},
};
const DstControl kFormat2[] = {
    {"DST%1Month2", "Month", &Months(), "", 1},
    {"DST%1Week2", "", &Weekdays(), ""},
    {"DST%1WeekNum2", "", &WeekNumbers(), "", 1},
    {"DST%1Hour2", "at", nullptr, "Range: 0~23"},
    {"DST%1Minute2", ":", nullptr, "Range: 0~59"},
    {"DST%1AjTime2", "Adjust Time", nullptr, "Range: 1~120"},
};

// The start minute of format 1 is filed under the name of its edit.
QString DstKey(const char* pattern, const QString& end)
{
    const QString key = QString::fromLatin1(pattern).arg(end);
    return key == QLatin1String("DSTStartMinute1") ? QStringLiteral("EditDSTStartMinute1") : key;
}

}  // namespace

QGroupBox* TOUEditorBase::AddDaylightSaving()
{
    auto* box = new QGroupBox(tr("Daylight Saving Time"), this);
    box->setObjectName(QStringLiteral("GroupBoxDST"));
    auto* layout = new QVBoxLayout(box);
    auto* head = new QWidget(box);
    auto* headGrid = new QGridLayout(head);
    headGrid->setContentsMargins(0, 0, 0, 0);
    AddCheck(headGrid, 0, 0, QStringLiteral("DSTEnable"), QStringLiteral("CheckDSTEnable"), tr("DST Enable"));
    AddChoice(headGrid, 0, 2, QStringLiteral("DSTFormat"), QStringLiteral("CBDSTFormat"), tr("DST Format"),
              {QStringLiteral("Format 1"), QStringLiteral("Format 2")});
    layout->addWidget(head);

    const struct {
        const char* title;
        const DstControl* controls;
        int count;
    } formats[] = {{"Format 1", kFormat1, 5}, {"Format 2", kFormat2, 6}};
    for (const auto& format : formats) {
        auto* formatBox = new QGroupBox(tr(format.title), box);
        auto* formatLayout = new QVBoxLayout(formatBox);
        for (const auto& [end, title] : {std::pair{QStringLiteral("Start"), "DST Start"}, {QStringLiteral("End"), "DST Ending"}}) {
            auto* endBox = new QGroupBox(tr(title), formatBox);
            auto* grid = new QGridLayout(endBox);
            for (int i = 0; i < format.count; ++i) {
                const DstControl& c = format.controls[i];
                const QString key = DstKey(c.key, end);
                const QString caption = tr(c.caption);
                if (c.items) {
                    QComboBox* list = AddChoice(grid, 0, 2 * i, key, QStringLiteral("CB") + key, caption, *c.items);
                    if (c.offset)
                        SetListOffset(list, c.offset);
                } else {
                    const QString name = key.startsWith(QLatin1String("Edit")) ? key : QStringLiteral("Edit") + key;
                    AddEdit(grid, 0, 2 * i, key, name, caption, tr(c.hint));
                }
            }
            grid->addWidget(new QLabel(tr("Minutes"), endBox), 0, 2 * format.count);
            formatLayout->addWidget(endBox);
        }
        layout->addWidget(formatBox);
    }
    Column->addWidget(box);
    return box;
}

void TOUEditorBase::UpdateDevice(const std::function<void()>& send)
{
    if (!m_access.ConfirmDevicePassword())
        return;
    if (Prompt().message(QStringLiteral("Confirm"), tr("Are you sure you want to send these parameters to the device?"),
                         UserPrompt::Icon::None, UserPrompt::Buttons::YesNo)
        != UserPrompt::Answer::Yes)
        return;
    // A write that queues nothing (an entry refused, or a writer's own refusal of what the model
    // holds with it) gives the model back as it was: no value of it is exported, shown again on
    // the page made anew or taken by a later write for the meter's. The page keeps what was typed
    // as a change not sent.
    const std::function<void()> giveBack = m_access.KeepModel();
    const qsizetype before = m_access.QueuedRequests();
    const QStringList notReported = m_access.FieldsNotReported();
    QString refusal;
    try {
        // Checked before anything is stored: a refused entry never reaches the model.
        CheckTypedEntries();
        // Which blocks each changed entry goes in, learnt before anything is stored: a rehearsal
        // of the write per entry. Past a few entries (a table generated, a file imported) that
        // would hold the click for seconds: each such entry then goes with every block.
        QList<QWidget*> changed;
        for (const Binding& b : m_bindings)
            for (QWidget* control : {b.control, b.second})
                if (control && SettingsRecord::Changed(control))
                    changed << control;
        constexpr qsizetype kEntriesRehearsed = 16;
        if (changed.size() > kEntriesRehearsed)
            changed.clear();
        const QHash<const QWidget*, QStringList> blocks = m_access.BlocksOfEntries(changed, [&] {
            try {
                StoreToModel();
                send();
            } catch (const ConversionError&) {
            }
        });
        StoreToModel();
        SendAndSettle(send, {}, blocks);
    } catch (const ConversionError& error) {
        refusal = NameFieldsByCaption(this, error.message());
    }
    if (m_access.QueuedRequests() == before && giveBack)
        giveBack();
    else if (m_access.QueuedRequests() != before)
        m_access.NoteFieldsEnteredSince(notReported);
    if (!refusal.isEmpty())
        m_access.ReportRefusal(refusal);
}

namespace {

// A refusal of what was typed into the control captioned caption, saying what it may hold.
[[noreturn]] void Refuse(const QString& caption, const QString& text, const QString& allowed)
{
    throw ConversionError(QStringLiteral("%1: \"%2\" is not %3.").arg(caption, text, allowed));
}

// The range a typed number of a key must be in, for the keys that have one.
struct TypedRange {
    QRegularExpression key;
    qint64 low;
    qint64 high;
    bool emptyPasses = false;  // the writer sends an empty text as 0
};

const QList<TypedRange>& TypedRanges()
{
    const auto row = [](const char* pattern, qint64 low, qint64 high, bool emptyPasses = false) {
        return TypedRange{QRegularExpression(QLatin1String(pattern)), low, high, emptyPasses};
    };
    static const QList<TypedRange> rows = {
        row("^BalanceDay$", 1, 28, true),
        row("^BalanceHour$", 0, 23, true),
        row("^DST(Start|End)Day1$", 1, 31),
        row("^DST(Start|End)Hour[12]$", 0, 23),
        row("^(EditDSTStartMinute1|DSTEndMinute1|DST(Start|End)Minute2)$", 0, 59),
        row("^Holiday(Start|End)Year$", 2000, 2099),
        row("^HolidayNum\\d+$", 0, 30),
    };
    return rows;
}

// A table's year: one of 2000-2099, or 0 for a slot the generation left unused.
const QRegularExpression& WeekScheduleKey()
{
    static const QRegularExpression key(QStringLiteral("^Zone\\d+WeekSchedule$"));
    return key;
}

const QRegularExpression& TableYearKey()
{
    static const QRegularExpression key(QStringLiteral("^YearSettings(\\d+)$"));
    return key;
}

// A whole number within [low, high] (blanks around it allowed), as the kit reads a typed integer:
// "108.4", "1e3" or "x" is none.
bool WholeWithin(const QString& text, qint64 low, qint64 high)
{
    try {
        EntryCheck::Integer(text, low, high, QString());
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

void CheckTypedText(const QString& key, const QString& caption, const QString& text, int schedules, int year)
{
    if (IsTOUEntryKey(key)) {
        CheckTypedTOUEntry(key, text, schedules, year);
    } else if (key == QLatin1String("BalanceTime")) {
        try {
            CheckTypedDayTime(text, caption);
        } catch (const ConversionError&) {
            Refuse(caption, text, QStringLiteral("a time DD HH:MM:SS (day 0-31, then a time of day)"));
        }
    } else if (WeekScheduleKey().match(key).hasMatch()) {
        // Up to seven schedule numbers, Sunday first; a number left out goes as 0, a text that is
        // no number is refused rather than sent as 0.
        const QStringList numbers = text.split(u',');
        if (numbers.size() > 7 || std::any_of(numbers.begin(), numbers.end(), [](const QString& number) {
                return !number.trimmed().isEmpty() && !WholeWithin(number, 0, 0xFFFF);
            }))
            Refuse(caption, text, QStringLiteral("up to seven whole numbers of 0-65535 separated by \",\", Su,Mo,Tu,We,Th,Fr,Sa"));
    } else if (TableYearKey().match(key).hasMatch()) {
        if (!WholeWithin(text, 0, 0) && !WholeWithin(text, 2000, 2099))
            Refuse(caption, text, QStringLiteral("0 or a year of 2000-2099"));
    } else {
        // Every other edit of these pages is a number of one register: of its range where the
        // page names one, else of the word the writer sends (the counts, the DST adjust times, the
        // alternative weekends' settings; the meter judges their ranges, the hints show them).
        // Checked here, before it enters the model: a fraction is refused, never sent as the word
        // it rounds or cuts to, nor kept in the model after the writer refuses it.
        TypedRange range{{}, 0, 0xFFFF};
        for (const TypedRange& row : TypedRanges())
            if (row.key.match(key).hasMatch()) {
                range = row;
                break;
            }
        if (!(range.emptyPasses && text.trimmed().isEmpty()) && !WholeWithin(text, range.low, range.high))
            Refuse(caption, text, QStringLiteral("a whole number of %1-%2").arg(range.low).arg(range.high));
    }
}

}  // namespace

void TOUEditorBase::CheckTyped(const Binding& b) const
{
    if (b.kind == Bind::Text && SettingsRecord::Typed(b.control))
        CheckTypedText(b.key, TOUFieldCaption(b.key), ValueOfControl(b.control, SettingsBind::Edit).toString(), EntrySchedules,
                       TableYearOf(b.key));
    CheckTypedTableYear(b);
    CheckTypedDstDay(b);
}

QString TOUEditorBase::TextAsStored(const Binding& b) const
{
    return TypedRefused(b) ? m_access.Text(b.key) : ControlValue(b).toString();
}

void TOUEditorBase::CheckTypedTableYear(const Binding& b) const
{
    // Slot k's year is keyed from 1, its entries from 0. A year changed alone moves every entry
    // of its table, the meter's too, into the new year: none may then fall on a day it lacks.
    const QRegularExpressionMatch m = TableYearKey().match(b.key);
    if (!m.hasMatch() || !SettingsRecord::Typed(b.control))
        return;
    const QString text = ControlValue(b).toString();
    // 0 (no year) judges each day alone; a text of no year is refused by its range.
    if (!WholeWithin(text, 2000, 2099))
        return;
    QList<std::pair<QString, QString>> entries;
    for (int n = 1; n <= 30; ++n) {
        const QString key = QStringLiteral("Year%1Hiliday%2").arg(m.captured(1).toInt() - 1).arg(n);
        if (const Binding* entry = BindingOf(key))
            entries.append({key, TextAsStored(*entry)});
    }
    ::CheckTypedTableYear(b.key, text, entries);
}

int TOUEditorBase::TableYearOf(const QString& key) const
{
    // A ten-year table's entry (slot k's entries are filed from 0, its year from 1) falls in the
    // year its table shows, typed or held; a slot of no year 2000-2099 judges the day alone.
    static const QRegularExpression entry(QStringLiteral("^Year(\\d)Hiliday\\d+$"));
    const QRegularExpressionMatch m = entry.match(key);
    if (!m.hasMatch())
        return 0;
    const Binding* year = BindingOf(QStringLiteral("YearSettings%1").arg(m.captured(1).toInt() + 1));
    if (!year)
        return 0;
    // A typed text that is no year stays out of the model, which keeps the year it held.
    QString text = ControlValue(*year).toString();
    if (SettingsRecord::Typed(year->control) && !WholeWithin(text, 0, 0) && !WholeWithin(text, 2000, 2099))
        text = m_access.Text(year->key);
    return WholeWithin(text, 2000, 2099) ? int(text.trimmed().toLongLong()) : 0;
}

const TOUEditorBase::Binding* TOUEditorBase::BindingOf(const QString& key) const
{
    for (const Binding& b : m_bindings)
        if (b.key == key)
            return &b;
    return nullptr;
}

void TOUEditorBase::CheckTypedDstDay(const Binding& b) const
{
    // A daylight saving day of format 1 is its month list and day edit together: a change of
    // either makes a day of the year that must be one; the meter's own goes back as read.
    static const QRegularExpression key(QStringLiteral("^DST(Start|End)(Month|Day)1$"));
    const QRegularExpressionMatch m = key.match(b.key);
    if (!m.hasMatch())
        return;
    const Binding* month = BindingOf(QStringLiteral("DST%1Month1").arg(m.captured(1)));
    const Binding* day = BindingOf(QStringLiteral("DST%1Day1").arg(m.captured(1)));
    if (!month || !day || (!SettingsRecord::Typed(month->control) && !SettingsRecord::Typed(day->control)))
        return;
    const QString text = ControlValue(*day).toString();
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    // A day that is no number is the day edit's own refusal; the list holds the month from 0.
    if (ok)
        CheckTypedDayOfYear(ControlValue(*month).toInt() + 1, value, text, TOUFieldCaption(day->key));
}

bool TOUEditorBase::TypedRefused(const Binding& b) const
{
    try {
        CheckTyped(b);
        return false;
    } catch (const ConversionError&) {
        return true;
    }
}

void TOUEditorBase::CheckTypedEntries(const QStringList& keys) const
{
    for (const Binding& b : m_bindings)
        if (keys.isEmpty() || keys.contains(b.key))
            CheckTyped(b);
}

void TOUEditorBase::RestoreDefaults(const QString& question, const std::function<QStringList()>& build,
                                    const QStringList& sentKeys)
{
    if (!m_access.ConfirmDevicePassword())
        return;
    if (Prompt().message(QStringLiteral("Confirm"), question, UserPrompt::Icon::None, UserPrompt::Buttons::YesNo)
        != UserPrompt::Answer::Yes)
        return;
    try {
        // Only what the restore write took from the controls is settled; the other changes of
        // the page were not sent.
        SendAndSettle([&] { m_access.Queue(build()); }, sentKeys.isEmpty() ? QStringList{QString()} : sentKeys);
    } catch (const ConversionError& error) {
        m_access.ReportRefusal(NameFieldsByCaption(this, error.message()));
    }
}

void TOUEditorBase::AddBillingAndSeasons(const std::function<void(QGridLayout*)>& billingEdits, int seasons,
                                         const QString& entryHint)
{
    QGridLayout* grid = nullptr;
    QGroupBox* billing = AddBillingMode(this, grid);
    billingEdits(grid);
    AddEnableAndRestore(grid, 0, 2);
    Column->addWidget(billing);
    AddDaylightSaving();
    AddEntryGroup(tr("TOU Seasons"), QStringLiteral("TimeZone%1"), QStringLiteral("EditTimeZone%1"), seasons,
                  entryHint);
}

void TOUEditorBase::AddSchedulesAndButtons(const QString& entryHint, int schedules, const QString& segmentHint,
                                           const QString& updateName, const std::function<void()>& update,
                                           const std::function<void()>& restore)
{
    AddEntryGroup(tr("Holidays"), QStringLiteral("OfficialHoliday%1"), QStringLiteral("EditOfficialHoliday%1"), 30,
                  entryHint);
    for (int k = 1; k <= schedules; ++k)
        AddEntryGroup(tr("TOU Schedule #%1").arg(k), QStringLiteral("DayTime%1_").arg(k) + QStringLiteral("%1"),
                      QStringLiteral("EditDayTime%1_").arg(k) + QStringLiteral("%1"), 14, segmentHint);
    auto* button = new QPushButton(tr("Update Device"), this);
    button->setObjectName(updateName);
    Column->addWidget(button, 0, Qt::AlignRight);
    connect(button, &QPushButton::clicked, this, update);
    connect(ButtonResetInitiallization, &QPushButton::clicked, this, restore);
    UpdateFromModel();
}
