#include "device/DevicePage.h"

#include "device/KeptStates.h"
#include "device/SettingsWrite.h"
#include "device/ValueLabel.h"

#include "foundation/CancellingPrompt.h"
#include "foundation/glbMain.h"
#include "device/ClockChoice.h"
#include "device/EditElision.h"
#include "device/FormerMeterGate.h"
#include "device/PageColumn.h"
#include "device/SettingsControls.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"

#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

bool TDevicePage::Accepts(uint16_t start, qsizetype count) const
{
    for (const Block& block : m_blocks)
        if (block.start == start && block.counts.contains(int(count)))
            return true;
    return false;
}

TDevicePage::TDevicePage(QWidget* pageHost, TFormDeviceLogic* logic, const Shape& shape)
    : QWidget(pageHost)
    , m_logic(logic)
    , m_stretchAboveButtons(shape.ButtonRow)
{
    InstallEditElision();
    QWidget* column = nullptr;
    if (shape.Scrolls) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        column = new QWidget(scroll);
        Content = new QVBoxLayout(column);
        scroll->setWidget(column);
        KeepFittedToContent(scroll);
        outer->addWidget(scroll, shape.ColumnStretch);
    } else {
        auto* outer = new QHBoxLayout(this);
        if (shape.OuterMargins >= 0)
            outer->setContentsMargins(shape.OuterMargins, shape.OuterMargins, shape.OuterMargins, shape.OuterMargins);
        column = new QWidget(this);
        Content = new QVBoxLayout(column);
        outer->addWidget(column, shape.ColumnStretch);
        if (shape.TrailingStretch >= 0)
            outer->addStretch(shape.TrailingStretch);
    }
    if (!shape.ColumnName.isEmpty())
        column->setObjectName(shape.ColumnName);
    if (shape.ContentMargins >= 0)
        Content->setContentsMargins(shape.ContentMargins, shape.ContentMargins, shape.ContentMargins,
                                    shape.ContentMargins);
    if (shape.ContentAlignment)
        Content->setAlignment(shape.ContentAlignment);
    // Scaled with the page by the text size, so the limits stay the scaled design widths.
    if (shape.ColumnWidth > 0)
        column->setMaximumWidth(shape.ColumnWidth);
    PanelButtom = new QWidget(column);
    PanelButtom->setObjectName(QStringLiteral("PanelButtom"));
    if (shape.ButtonsWidth > 0)
        PanelButtom->setMaximumWidth(shape.ButtonsWidth);
    if (shape.ButtonRow) {
        auto* buttons = new QHBoxLayout(PanelButtom);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setAlignment(Qt::AlignLeft);
        Content->addStretch(1);
    }
    Content->addWidget(PanelButtom);
    setProperty(SettingsRecord::KeepChangesProperty, false);
}

void TDevicePage::ShowModelKeepingChanges()
{
    setProperty(SettingsRecord::KeepChangesProperty, true);
    UpdateFromModel();
    setProperty(SettingsRecord::KeepChangesProperty, false);
    // A copy: the check may end itself.
    if (const std::function<void()> check = m_afterModelShown)
        check();
    RefreshUnsentNotice();
}

bool TDevicePage::CarriedExtras::Held() const
{
    return std::any_of(states.begin(), states.end(), [](const QVariant& state) { return state.isValid(); });
}

void TDevicePage::CarryBesideControls(TakeExtra take, GiveBackExtra giveBack)
{
    m_carriedParts.append({std::move(take), std::move(giveBack)});
}

TDevicePage::CarriedExtras TDevicePage::TakeCarriedExtras()
{
    CarriedExtras extras;
    for (const auto& [take, giveBack] : std::as_const(m_carriedParts)) {
        auto [state, captions] = take();
        extras.states << state;
        if (state.isValid())
            extras.captions << captions;
    }
    return extras;
}

QStringList TDevicePage::GiveBackCarriedExtras(const QVariantList& states)
{
    QStringList dropped;
    // Parts are registered as the page is made: a page of the same class has the same ones.
    for (qsizetype i = 0; i < m_carriedParts.size(); ++i)
        dropped << m_carriedParts[i].second(i < states.size() ? states[i] : QVariant());
    return dropped;
}

bool TDevicePage::HoldsUnsentChanges() const { return SettingsRecord::HoldsChanges(this); }

void TDevicePage::SettingsControlChanged(QWidget* control)
{
    // While a reply is shown (the page keeps changes) the notice waits for its end, judged once
    // every control shows it: judged at each control, it looked at every control of the page again
    // for each one shown. Only a notice shown can be out of date when a control is back to what it
    // showed.
    if (property(SettingsRecord::KeepChangesProperty).toBool())
        return;
    if (SettingsRecord::Changed(control) || (m_unsentNotice && !m_unsentNotice->isHidden()))
        RefreshUnsentNotice();
}

void TDevicePage::RefreshUnsentNotice()
{
    const bool holds = HoldsUnsentChanges();
    if (!m_unsentNotice) {
        if (!holds)
            return;
        m_unsentNotice = NewUnsentChangesLabel(Content->parentWidget());
        Content->insertWidget(0, m_unsentNotice);
    }
    m_unsentNotice->setVisible(holds);
}

namespace {

// Every box answered as by a user who goes on (a question Yes, an entry box cancelled), none shown:
// for a send rehearsed.
class GoingOnUnseen final : public CancellingPrompt {
public:
    GoingOnUnseen()
        : m_previous(&InstalledPrompt())
    {
        SetPrompt(this);
    }
    ~GoingOnUnseen() override { SetPrompt(m_previous); }
    GoingOnUnseen(const GoingOnUnseen&) = delete;
    GoingOnUnseen& operator=(const GoingOnUnseen&) = delete;

    Answer message(const QString&, const QString&, Icon, Buttons buttons) override
    {
        return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }

private:
    UserPrompt* m_previous;
};

}  // namespace

QHash<const QWidget*, QStringList> TDevicePage::BlocksOfEntries(const std::function<void()>& send,
                                                                 const std::function<void()>& giveBack,
                                                                 const std::function<void()>& store)
{
    return BlocksOfEntries(m_logic, SettingsRecord::ChangedControls(this), send, giveBack, store);
}

bool TDevicePage::EntryAcknowledged(const QHash<const QWidget*, QStringList>& blocks, const QWidget* control,
                                    const QStringList& acknowledged)
{
    const QStringList carried = blocks.value(control);
    return !carried.isEmpty() && std::all_of(carried.cbegin(), carried.cend(), [&](const QString& block) {
        return std::any_of(acknowledged.cbegin(), acknowledged.cend(),
                           [&](const QString& sent) { return TFormDeviceLogic::SameRequest(block, sent); });
    });
}

QHash<const QWidget*, QStringList> TDevicePage::BlocksOfEntries(TFormDeviceLogic* logic, const QList<QWidget*>& changed,
                                                                 const std::function<void()>& send,
                                                                 const std::function<void()>& giveBack,
                                                                 const std::function<void()>& store)
{
    QHash<const QWidget*, QStringList> blocks;
    if (!logic || !giveBack || changed.isEmpty())
        return blocks;
    const GoingOnUnseen unseen;
    // The writes the send queues, the model given back after it.
    const auto rehearse = [&](bool otherValue) {
        QStringList requests;
        {
            const TFormDeviceLogic::Rehearsal rehearsal(*logic, requests);
            try {
                if (otherValue && store)
                    store();
                send();
            } catch (const ConversionError&) {
                // Another value the writer refuses: the blocks it writes then are the entry's.
            }
        }
        giveBack();
        requests.removeIf([](const QString& request) { return !TFormDeviceLogic::IsWriteRequest(request); });
        return requests;
    };
    const QStringList sent = rehearse(false);
    // A write of one block: every entry that goes at all goes in it.
    if (sent.size() <= 1) {
        for (QWidget* control : changed)
            blocks[control] = sent;
        return blocks;
    }
    for (QWidget* control : changed) {
        const SettingsRecord::OtherValueShown other(control);
        if (!other.Shown())
            continue;
        // The blocks that go otherwise (or not at all) with another value in the entry carry it.
        QStringList otherwise = rehearse(true);
        for (const QString& request : sent)
            if (!otherwise.removeOne(request))
                blocks[control] << request;
    }
    // A group's entry whose blocks cannot be learnt goes with every block of the group, not with
    // the other groups of the command.
    if (store)
        for (QWidget* control : changed)
            if (blocks.value(control).isEmpty())
                blocks[control] = sent;
    return blocks;
}

bool TDevicePage::SendFromControls(const std::function<void()>& send)
{
    // The writer tells what it queued: the queue itself drains while a box of the write is open.
    const auto queued = [this] { return m_logic ? WritesQueued(*m_logic) : 0; };
    const qint64 before = queued();
    const std::function<void()> giveBack = m_logic ? m_logic->KeepSettingsModel() : nullptr;
    // Which blocks each entry goes in, learnt before anything goes: the send with another value in
    // the entry writes them otherwise.
    const QHash<const QWidget*, QStringList> blocks = BlocksOfEntries(send, giveBack);
    const QStringList notReported = m_logic ? m_logic->SettingsFieldsNotReported() : QStringList();
    int run = 0;
    {
        std::optional<TFormDeviceLogic::WritingCommand> command;
        if (m_logic) {
            command.emplace(*m_logic, CommandName());
            run = m_logic->CommandRunNow();
        }
        send();
    }
    if (queued() == before) {
        if (giveBack)
            giveBack();
        return false;
    }
    m_logic->NoteFieldsEnteredSince(notReported);
    SettleSentEntries(run, blocks);
    return true;
}

bool TDevicePage::SendGroupShown(const std::function<bool()>& send, bool& settled)
{
    settled = false;
    if (!m_logic)
        return send();
    const qint64 before = WritesQueued(*m_logic);
    // The writer takes the group from the model: another value in an entry goes there as the
    // page stores its entries.
    const QHash<const QWidget*, QStringList> blocks =
        BlocksOfEntries([&send] { send(); }, m_logic->KeepSettingsModel(), [this] { StoreToModel(); });
    const QPointer<TDevicePage> self(this);
    const bool sent = send();
    // A box of the writer open meanwhile may have seen the page go.
    if (!self || !m_logic || WritesQueued(*m_logic) == before)
        return sent;
    SettleSentEntries(m_logic->CommandRunNow(), blocks);
    settled = true;
    return sent;
}

void TDevicePage::SettleSentEntries(int run, const QHash<const QWidget*, QStringList>& blocks)
{
    const auto unsettle = SettingsRecord::SettleChanges(this);
    RefreshUnsentNotice();
    // A command the meter did not acknowledge all of: each entry that still shows what was sent
    // and went in a block the meter did not acknowledge is a change not sent again (an entry whose
    // blocks are not known goes with every block).
    if (m_logic)
        m_logic->WhenNotAllAcknowledged(run, [page = QPointer<TDevicePage>(this), unsettle, blocks](
                                                 const QStringList& acknowledged) {
            unsettle([&](const QWidget* control) { return EntryAcknowledged(blocks, control, acknowledged); });
            if (page)
                page->RefreshUnsentNotice();
        });
}

QString TDevicePage::PageClass() const { return QString::fromLatin1(metaObject()->className()); }

void TDevicePage::SetCommandsEnabled(bool enabled)
{
    for (QWidget* control : m_commands)
        control->setEnabled(enabled);
}

void TDevicePage::AddToContent(QWidget* widget, int stretch)
{
    // Above the stretch and the bottom panel, or right above the bottom panel.
    Content->insertWidget(m_stretchAboveButtons ? Content->count() - 2 : Content->indexOf(PanelButtom), widget,
                          stretch);
}

QPushButton* TDevicePage::AddCommand(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    m_commands << button;
    return button;
}

void TDevicePage::ShowState(QLabel* label, bool on)
{
    if (!label)
        return;
    SetValue(label, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    SetTextColor(label, on ? StateOnColor() : StateOffColor());
}

void TDevicePage::ShowStyledState(QLabel* label, bool on)
{
    SetValue(label, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    SetStyleColour(label, on ? "red" : "lime");
}

void TDevicePage::SetStyleColour(QWidget* widget, const char* colour)
{
    const QString sheet = QStringLiteral("color: %1").arg(QLatin1String(colour));
    if (widget && widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

void TDevicePage::SetTextColor(QWidget* control, const QColor& color)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    control->setPalette(palette);
}

QColor TDevicePage::TextColor(const QWidget* control)
{
    return control ? control->palette().color(QPalette::WindowText) : QColor();
}

void TDevicePage::SetValue(QLabel* label, const QString& text)
{
    if (auto* value = qobject_cast<TValueLabel*>(label))
        value->ShowText(text);
    else if (label && label->text() != text)
        label->setText(text);
}

bool TDevicePage::OutOfView() const
{
    const QWidget* top = window();
    if (!top->isVisible())
        return false;
    return !isVisible() || top->isMinimized() || Covered();
}

bool TDevicePage::KeepWhileOutOfView(uint16_t start, const QList<uint16_t>& words)
{
    if (m_formattingKept)
        return false;
    const bool outOfView = OutOfView();
    // The block of that start kept before goes: shown now, this one is newer (kept, so is this).
    for (qsizetype i = 0; i < m_keptBlocks.size(); ++i)
        if (m_keptBlocks[i].first == start) {
            m_keptBlocks.removeAt(i);
            break;
        }
    if (!outOfView)
        return false;
    m_keptBlocks.append({start, words});
    NoteWaitingValue();
    return true;
}

void TDevicePage::NoteWaitingValue()
{
    m_valuesWaiting = true;
    if (!m_coverCheck) {
        m_coverCheck = new QTimer(this);
        m_coverCheck->setObjectName(QStringLiteral("CoverCheck"));
        connect(m_coverCheck, &QTimer::timeout, this, [this] {
            m_coverChecked.invalidate();
            ShowWaitingValues();
        });
    }
    if (!m_coverCheck->isActive())
        m_coverCheck->start(CoverCheckMs);
}

namespace {

// Whether a widget paints all of its rectangle over what lies below it.
bool PaintsOpaque(const QWidget* widget)
{
    if (widget->testAttribute(Qt::WA_OpaquePaintEvent) || widget->testAttribute(Qt::WA_PaintOnScreen))
        return true;
    if (!widget->autoFillBackground())
        return false;
    const QBrush& background = widget->palette().brush(widget->backgroundRole());
    return background.style() != Qt::NoBrush && background.isOpaque();
}

// Takes from region (in the coordinates of widget's parent) what widget covers: its rectangle
// when it paints opaque, else what its children cover.
void SubtractCovered(QRegion& region, const QWidget* widget)
{
    const QRect area = widget->geometry();
    if (!region.intersects(area))
        return;
    if (PaintsOpaque(widget)) {
        region -= area;
        return;
    }
    region.translate(-area.topLeft());
    for (const QObject* object : widget->children())
        if (const auto* child = qobject_cast<const QWidget*>(object); child && child->isVisible() && !child->isWindow())
            SubtractCovered(region, child);
    region.translate(area.topLeft());
}

}  // namespace

bool TDevicePage::Covered() const
{
    if (!m_coverChecked.isValid() || m_coverChecked.elapsed() >= CoverCheckMs) {
        // The page's area its parents show that no widget stacked above it, or above one of its
        // parents, covers (another window of the workspace). The page's own children do not
        // count: they are what the page shows.
        QRegion region(rect());
        for (const QWidget* widget = this; !region.isEmpty() && !widget->isWindow() && widget->parentWidget();
             widget = widget->parentWidget()) {
            const QWidget* parent = widget->parentWidget();
            region.translate(widget->pos());
            region &= parent->rect();
            const QObjectList& siblings = parent->children();
            for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(widget)) + 1; i < siblings.size(); ++i)
                if (const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
                    sibling && sibling->isVisible() && !sibling->isWindow())
                    SubtractCovered(region, sibling);
        }
        m_covered = region.isEmpty();
        m_coverChecked.start();
    }
    return m_covered;
}

bool TDevicePage::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Paint) {
        // Shown or painted: the page is in view (at least in part) now.
        m_covered = false;
        m_coverChecked.start();
        ShowWaitingValues();
    }
    return QWidget::event(event);
}

void TDevicePage::ShowWaitingValues()
{
    if (!m_valuesWaiting || OutOfView())
        return;
    m_valuesWaiting = false;
    if (m_coverCheck)
        m_coverCheck->stop();
    FormatKeptBlocks();
    // A label hidden on the page in view (another tab, a wiring's row) shows its text once shown.
    for (TValueLabel* label : findChildren<TValueLabel*>())
        if (label->Waiting())
            label->ShowWaitingText();
}

void TDevicePage::ReceiveBlock(uint16_t start, const QList<uint16_t>& words)
{
    TakeBlock(start, words);
    if (!KeepsBlock(start, words.size()) || !KeepWhileOutOfView(start, words))
        ShowKeptBlock(start, words);
}

bool TDevicePage::KeepsBlockOf(const QList<KeptBlocks>& table, uint16_t start) const
{
    if (!m_keptRowFound) {
        m_keptRowFound = true;
        for (const KeptBlocks& row : table)
            if (inherits(row.pageClass)) {
                m_keptRow = &row;
                break;
            }
    }
    if (!m_keptRow)
        return false;
    return m_keptRow->starts.isEmpty() || m_keptRow->starts.contains(start) != m_keptRow->allBut;
}

void TDevicePage::ReceiveStates(uint16_t key, const QList<bool>& states, std::function<void(const QList<bool>&)> show)
{
    auto& shows = m_showStates[key == InputStatesKey];
    shows = std::move(show);
    if (key == CoilStatesKey) {
        ++m_coilReplies;
        m_coilsReceived = std::max(m_coilsReceived, states.size());
    }
    const QList<uint16_t> words = StateWords(states);
    TakeBlock(key, words);
    if (!KeepWhileOutOfView(key, words) && shows)
        shows(states);
}

void TDevicePage::FormatKeptBlocks()
{
    const auto kept = std::exchange(m_keptBlocks, {});
    m_formattingKept = true;
    for (const auto& [start, words] : kept) {
        if (start == CoilStatesKey || start == InputStatesKey) {
            if (const auto& show = m_showStates[start == InputStatesKey])
                show(KeptStates(words));
        } else {
            ShowKeptBlock(start, words);
        }
    }
    m_formattingKept = false;
}

QString TDevicePage::CommandName() const
{
    if (!m_commandName.isEmpty())
        return m_commandName;
    const TFormDeviceUI* frame = m_logic ? m_logic->UIFrame : nullptr;
    return frame && frame->CurrentPage == this && frame->LabelSheetPath ? frame->LabelSheetPath->text() : QString();
}

QString TDevicePage::CommandNameOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (const auto* page = qobject_cast<const TDevicePage*>(widget))
            return page->CommandName();
    return {};
}

QString TDevicePage::CommandNow() const
{
    return m_logic && !m_logic->CurrentCommand().isEmpty() ? m_logic->CurrentCommand() : CommandName();
}

void TDevicePage::QueueCommand(const QStringList& requests)
{
    if (m_logic)
        m_logic->QueueNamed(CommandNow(), requests);
}

QString TDevicePage::SendQuestion() { return tr("Are you sure you want to send these parameters to the device?"); }

bool TDevicePage::ConfirmCommand(const QString& question, const QString& caption, UserPrompt::Icon icon,
                                 UserPrompt::Buttons buttons)
{
    return ConfirmCommand([&question] { return question; }, caption, icon, buttons);
}

bool TDevicePage::ConfirmCommand(const std::function<QString()>& question, const QString& caption,
                                 UserPrompt::Icon icon, UserPrompt::Buttons buttons)
{
    if (!m_logic || !PageReadFromMeterBehind(*m_logic, this, CommandName()) || !m_logic->ConfirmDevicePassword())
        return false;
    if (Prompt().message(caption, question(), icon, buttons) != UserPrompt::Answer::Yes)
        return false;
    // Replies came while the boxes were open: another meter may answer now, whose words the page
    // does not show yet. Asked again where the command goes.
    return m_logic && PageReadFromMeterBehind(*m_logic, this, CommandName());
}

void TDevicePage::SetDeviceClock(const TClockChoice& choice, const std::function<void()>& writeEntered,
                                 const QString& caption, UserPrompt::Icon icon)
{
    if (!ConfirmCommand(tr("Are you sure you want to set device clock?"), caption, icon))
        return;
    if (choice.RadioButtonCustomTime->isChecked()) {
        const TFormDeviceLogic::WritingCommand command(*m_logic, QStringLiteral("Clock"));
        writeEntered();
    } else
        m_logic->QueueUserClockWrite();
}
