#pragma once

#include "foundation/UserPrompt.h"
#include "foundation/WidgetsFwd.h"
#include "device/ChildLookup.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>

class QTimer;
class TClockChoice;
class TFormDeviceLogic;

// What a page of every series' device window shares: the content column with the bottom panel
// (PanelButtom) under it, the model hooks, the state and value colours, the command controls the
// frame enables while polling, and the write gate with its question. A series' page base derives
// from it and passes the shape of its column and the logic form its pages reach the meter through.
class TDevicePage : public QWidget {
    Q_OBJECT
public:
    // The design width of a page's groups at the normal text size (the stored width of PanelButtom).
    static constexpr int ReferenceWidth = 765;

    // How a series lays out the content column; the defaults are the style's.
    struct Shape {
        // The column inside a frameless scroll area, so a page larger than the window scrolls.
        bool Scrolls = false;
        int OuterMargins = -1;
        QString ColumnName;
        int ContentMargins = -1;
        Qt::Alignment ContentAlignment = {};
        int ColumnStretch = 1;
        // A stretch right of the column (-1 for none).
        int TrailingStretch = -1;
        // The widest the column and PanelButtom grow (0: no limit).
        int ColumnWidth = 0;
        int ButtonsWidth = 0;
        // PanelButtom holds a left-aligned row of buttons, below a stretch of the column.
        bool ButtonRow = true;
    };

    // A reply block a page takes: its start and the register counts it comes in.
    struct Block {
        uint16_t start;
        QList<int> counts;
    };

    // What a reading page keeps while out of view, for a series that names it as data: a page
    // class (the page's own or one it derives from) and the block starts it keeps, none named for
    // every block; with allBut every block but those.
    struct KeptBlocks {
        const char* pageClass;
        QList<uint16_t> starts = {};
        bool allBut = false;
    };

    // The class the frame dispatches by: the exact class name.
    virtual QString PageClass() const;
    // Settings pages: model to controls and back.
    virtual void UpdateFromModel() {}
    virtual void StoreToModel() {}
    // Send All and "Import and Update" at the settings group of this page, the page shown, while
    // it holds changes (a file's values): send, the group's writer, writes the group from the
    // model, which the page shows. Which blocks each changed entry goes in is learnt first (the
    // writer rehearsed with another value in the entry, stored into the model); once the group's
    // writes are queued the entries are settled, and each is a change not sent again only where a
    // block it went in is not acknowledged (SettleSentEntries). Returns what send returns; settled
    // tells whether the entries were settled (the group queued writes).
    bool SendGroupShown(const std::function<bool()>& send, bool& settled);
    // A reply shows the model again only in the controls the user has not changed since they last
    // showed it; while any holds a change, the page says so at its top. Every other showing of the
    // model (the page made, a settings file, a write queued) shows it in every control.
    void ShowModelKeepingChanges();
    // Run after every reply shows the model (ShowModelKeepingChanges): the check of the entries a
    // frame gave back against what this meter now shows in the fields they are read by.
    void SetAfterModelShown(std::function<void()> check) { m_afterModelShown = std::move(check); }
    // What the value a control shows was decoded under besides the fields of the page it is read
    // by (NoteReadWith): a unit or scale a block of the meter gives that no control shows, as the
    // field's recorded context holds it; an invalid context while it is not known. An entry the
    // user typed goes to another meter (device/FrameRenewal.h) only under the same context, and
    // keeps going only while it stays the same; caption: what the user is told it was typed under.
    struct DecodeContext {
        QVariant context;
        QString caption;
    };
    virtual DecodeContext DecodeContextOf(const QWidget* /*control*/) const { return {}; }
    bool HoldsUnsentChanges() const;
    void RefreshUnsentNotice();
    // A noted control changed (by the user, or by showing the model).
    Q_INVOKABLE void SettingsControlChanged(QWidget* control);

    // What a part of the page holds for the user besides its noted controls (the definitions a
    // dialog made, the edits of a dialog open) goes with the changed controls when the frame goes
    // (device/FrameRenewal.h), and what the part computes from those controls (a list's counts) is
    // computed again once they are back. A part registers its take and give-back once: take answers
    // what it holds (null: nothing) and the captions the user is told when that cannot go back;
    // giveBack takes it back after the controls (null too) and answers the captions of what it
    // could not take.
    struct CarriedExtras {
        QVariantList states;
        QStringList captions;
        bool Held() const;
    };
    using TakeExtra = std::function<std::pair<QVariant, QStringList>()>;
    using GiveBackExtra = std::function<QStringList(const QVariant&)>;
    void CarryBesideControls(TakeExtra take, GiveBackExtra giveBack);
    // The frame goes: what the parts hold.
    CarriedExtras TakeCarriedExtras();
    // The carried controls went back to this page of the same class: the parts take their states.
    QStringList GiveBackCarriedExtras(const QVariantList& states);
    // Coil and input states read for the page shown, passed on by the frame (the pages that
    // show them) while the page is in view, or once it is (ReceiveStates).
    virtual void ShowCoils(const QList<bool>&) {}
    virtual void ShowInputs(const QList<bool>&) {}
    // The page's commands, enabled by the frame only while it polls.
    virtual void SetCommandsEnabled(bool enabled);
    const QList<QWidget*>& Commands() const { return m_commands; }

    // A reply of start and count is one of the blocks the page lists.
    bool Accepts(uint16_t start, qsizetype count) const;

    // A control of the page by its object name, found once (replies show values often).
    template <typename T>
    T* Child(const QString& name) const
    {
        return m_children.find<T>(name);
    }

    // Colours: state "ON" red, "OFF" lime green; values blue.
    static QColor StateOnColor() { return QColor(255, 0, 0); }
    static QColor StateOffColor() { return QColor(0, 255, 0); }
    static QColor ValueColor() { return QColor(0, 0, 255); }
    // "ON" in red or "OFF" in lime green (the text through SetValue).
    static void ShowState(QLabel* label, bool on);
    // The same in the style-sheet colours "red" and "lime" of the pages that colour so; the sheet
    // is set only when it changes (a sheet set restyles the label).
    static void ShowStyledState(QLabel* label, bool on);
    static void SetStyleColour(QWidget* widget, const char* colour);
    static void SetTextColor(QWidget* control, const QColor& color);
    static QColor TextColor(const QWidget* control);
    // Assigns a text only when it differs, so unchanged values do not flicker. A page's value
    // labels (TValueLabel) compare with the text they were given, keep their size and keep the
    // newest text while out of view.
    static void SetValue(QLabel* label, const QString& text);

    // The page lies in a shown window but is not in view: on a hidden tab or panel, its window
    // minimised, or other windows covering all of it. A page in a window never shown (made
    // aside, or a test's) counts as in view.
    bool OutOfView() const;
    // Other windows cover all of the page: judged again at most every CoverCheckMs (a test sets
    // 0 to judge at every call), and the page counts as in view once it is shown or painted.
    bool Covered() const;
    static inline int CoverCheckMs = 250;
    // A value label of the page keeps a text until it is in view (TValueLabel).
    void NoteWaitingValue();
    // The page holds values it has not shown: it then judges its cover on its own every
    // CoverCheckMs (a window closed, moved or restored over it may bring it into view without
    // a show, a paint or a reply) and shows them as soon as it is in view.
    bool HoldsWaitingValues() const { return m_valuesWaiting; }

    // The name the page's commands and settings writes carry to the meter (QueueNamed): the page's
    // label when the frame showed it ("Settings > TOU Holiday"), or the frame's label while the
    // page is shown, empty for a page shown alone.
    QString CommandName() const;
    void NameCommands(const QString& name) { m_commandName = name; }
    // The command name of the page that holds widget (a dialog a page opened), empty for none.
    static QString CommandNameOf(const QWidget* widget);
    // The name of what the page queues now: the command that runs (a clock write, a settings
    // write), else the page's.
    QString CommandNow() const;
    // Queues a command of the page (writes and the reads after them) on the page queue, named
    // CommandNow.
    void QueueCommand(const QStringList& requests);

    // The question every settings write asks.
    static QString SendQuestion();
    // A command: the write gate, then the Yes/No question; true when it may go.
    bool ConfirmCommand(const QString& question, const QString& caption = QStringLiteral("Confirm"),
                        UserPrompt::Icon icon = UserPrompt::Icon::None,
                        UserPrompt::Buttons buttons = UserPrompt::Buttons::YesNo);
    // The same for a question that depends on what the meter reported: made once the gate let
    // the command through (replies go on coming while the password box is open), right before
    // it is asked.
    bool ConfirmCommand(const std::function<QString()>& question, const QString& caption,
                        UserPrompt::Icon icon = UserPrompt::Icon::None,
                        UserPrompt::Buttons buttons = UserPrompt::Buttons::YesNo);
    // The page received a coil reply since it was made, shown or still waiting out of view
    // (ReceiveStates): before that no relay state of the page counts as known.
    bool ReceivedCoilStates() const { return m_coilReplies > 0; }
    // The page received a state of the coil (numbered from 0, as coil replies start) since it was
    // made: its label shows it, or will once in view.
    bool ReceivedCoilState(int coil) const { return coil >= 0 && coil < m_coilsReceived; }

    // The column the page's groups go into, above the bottom panel.
    QVBoxLayout* Content = nullptr;
    QWidget* PanelButtom = nullptr;

protected:
    // Parented to the frame's page host (none for a page shown alone).
    TDevicePage(QWidget* pageHost, TFormDeviceLogic* logic, const Shape& shape);

    // A group of the page, added to the content column above the bottom panel.
    void AddToContent(QWidget* widget, int stretch = 0);
    // A command button under its name, enabled with the page's commands.
    QPushButton* AddCommand(QWidget* parent, const QString& name, const QString& caption);
    // "Set Device Clock" on a page with a clock choice: the write gate and the question (under
    // caption, with icon); then with the custom time chosen the series' write of the date and
    // time entered (writeEntered), with the PC's time the logic form writes the time of the
    // moment its next poll goes out.
    void SetDeviceClock(const TClockChoice& choice, const std::function<void()>& writeEntered,
                        const QString& caption = QStringLiteral("Confirm"),
                        UserPrompt::Icon icon = UserPrompt::Icon::None);

    // A settings write: StoreToModel and the series' writer inside send. When it queued anything,
    // the controls hold what was sent, so the meter's reply shows in all of them; true then. When
    // it queued nothing (refused, or stopped at a question), the settings model is given back as
    // it was before send (the logic form's KeepSettingsModel): a refused write leaves no typed
    // value in the model, and the controls keep what was typed as a change not sent.
    bool SendFromControls(const std::function<void()>& send);
    // After a send of the page's changes that queued writes in the command of run: the changed
    // entries are settled, and when the meter does not acknowledge all of the command, each entry
    // that went in a block of blocks (BlocksOfEntries) the meter did not acknowledge is a change not
    // sent again; an entry whose blocks are not known goes with every block.
    void SettleSentEntries(int run, const QHash<const QWidget*, QStringList>& blocks);
    // The write requests each entry the user changed (or a file gave) goes in: those of send
    // rehearsed as it stands (TFormDeviceLogic::Rehearsal, the model given back after each) that a
    // rehearsal with another value shown in the entry writes otherwise or not at all. store runs
    // before send in the rehearsals of another value only: for a send that writes from the model
    // without taking the page (Send All), it puts the value shown where the writer reads it.
    // None for an entry that shows no other value or changes nothing of the write; with store,
    // every block of the send for such an entry (the group's, not the other groups' of the command).
    QHash<const QWidget*, QStringList> BlocksOfEntries(const std::function<void()>& send,
                                                       const std::function<void()>& giveBack,
                                                       const std::function<void()>& store = {});

public:
    // The same for the changed entries of any part that keeps its own record (a time-of-use
    // editor): the write requests of logic's send each goes in.
    static QHash<const QWidget*, QStringList> BlocksOfEntries(TFormDeviceLogic* logic, const QList<QWidget*>& changed,
                                                              const std::function<void()>& send,
                                                              const std::function<void()>& giveBack,
                                                              const std::function<void()>& store = {});
    // Whether every block an entry went in (blocks, as BlocksOfEntries gives them) is among those
    // the meter acknowledged; false for an entry whose blocks are not known.
    static bool EntryAcknowledged(const QHash<const QWidget*, QStringList>& blocks, const QWidget* control,
                                  const QStringList& acknowledged);

protected:

    QList<QWidget*> m_commands;
    // The reply blocks the page takes, where it lists them.
    QList<Block> m_blocks;

    bool event(QEvent* event) override;

    // A page showing value rows from reply blocks: while the page is out of view a block is kept
    // (the newest of each start) instead of shown; true then. The kept blocks go to
    // ShowKeptBlock, oldest first, once the page is in view, so it shows the newest values at
    // once and formats nothing meanwhile. In view, the block kept of that start is dropped: the
    // caller shows a newer one.
    bool KeepWhileOutOfView(uint16_t start, const QList<uint16_t>& words);
    virtual void ShowKeptBlock(uint16_t /*start*/, const QList<uint16_t>& /*words*/) {}
    // The part of a block that may not wait for the page to come into view (a state the logic
    // form keeps for other pages, the logic or the page's drawings, a command it enables);
    // ReceiveBlock hands it every block at once, ReceiveStates the states under their key. The
    // default takes nothing.
    virtual void TakeBlock(uint16_t /*start*/, const QList<uint16_t>& /*words*/) {}
    // The blocks whose showing may wait while the page is out of view: those that give the page's
    // texts, lists and charts (not a settings block; none on a page that reads records). One that
    // changes how the others read (an identity) may wait too: the logic form formats the kept
    // blocks before it decodes such a block with other words, and what the page takes of it for
    // the others it takes at once (TakeBlock). The default keeps every block.
    virtual bool KeepsBlock(uint16_t /*start*/, qsizetype /*count*/) const { return true; }
    // KeepsBlock by a series' table: the first row naming a class of the page decides; a page no
    // row names keeps nothing (a page that reads records or settings).
    bool KeepsBlockOf(const QList<KeptBlocks>& table, uint16_t start) const;

public:
    // A reply block for the page: TakeBlock at once; ShowKeptBlock at once while the page is in
    // view, else, for a block the page keeps (KeepsBlock), once it is in view again (the newest
    // of its start).
    void ReceiveBlock(uint16_t start, const QList<uint16_t>& words);
    // Coil or input states read for the page (key CoilStatesKey or InputStatesKey,
    // device/KeptStates.h), which show shows: at once while the page is in view, else kept as
    // its blocks are (the newest of each key) and shown through show once it is in view. The
    // series frames pass every state reply through here (TSeriesFrame).
    void ReceiveStates(uint16_t key, const QList<bool>& states, std::function<void(const QList<bool>&)> show);
    // Hands the kept blocks to ShowKeptBlock (kept states to their show) now, oldest first
    // (their texts wait at the labels while the page is out of view): the logic form calls it
    // before it decodes a block that changes how they read, so they read as they did when they
    // came.
    void FormatKeptBlocks();

private:
    // The one place every way back into view ends (the page shown or painted, the cover judged
    // by the page's own check): once the page is in view it shows the blocks it kept and the
    // texts its value labels kept.
    void ShowWaitingValues();

    QList<std::pair<uint16_t, QList<uint16_t>>> m_keptBlocks;
    // What shows the coil and the input states (ReceiveStates).
    std::function<void(const QList<bool>&)> m_showStates[2];
    // The coil replies the page received (ReceivedCoilStates).
    int m_coilReplies = 0;
    // The most coil states one of them carried (ReceivedCoilState).
    qsizetype m_coilsReceived = 0;
    bool m_formattingKept = false;
    mutable const KeptBlocks* m_keptRow = nullptr;
    mutable bool m_keptRowFound = false;

    bool m_valuesWaiting = false;
    // Runs only while values wait.
    QTimer* m_coverCheck = nullptr;
    mutable bool m_covered = false;
    mutable QElapsedTimer m_coverChecked;
    TFormDeviceLogic* m_logic;
    QString m_commandName;
    bool m_stretchAboveButtons;
    QLabel* m_unsentNotice = nullptr;
    QList<std::pair<TakeExtra, GiveBackExtra>> m_carriedParts;
    std::function<void()> m_afterModelShown;
    mutable ChildLookup m_children{this};
};
