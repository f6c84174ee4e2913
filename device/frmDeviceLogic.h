#pragma once

#include "device/MeterRecord.h"
#include "foundation/WidgetsFwd.h"
#include "logfiles/LogFiles.h"
#include "logfiles/LogTypes.h"
#include "logfiles/LogWorkbooks.h"
#include "logfiles/LogWriteFailures.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

struct CarriedPage;
class RetrievalGuard;
class TFormDeviceUI;
class TFormPModbus;

// Where the request last taken came from; a failed request goes back into its own queue.
enum TRequestSource { rsGenerated, rsPageQueue, rsLogQueue, rsIdentityReads, rsCommandReads };

enum TLinkState {
    lsIdle,    // no query of the device has ended since polling started
    lsNormal,  // the last query was answered
    lsFailure  // a request was abandoned, a relay command failed, or the probe failed four times
};

// The per-device object and MDI child window. Every meter series derives its logic form from
// it. The connection takes one request per query from its two queues (logging first), hands
// the replies back here, and this base keeps the retry rule, the link state and counters, the
// caption and the write gate. Everything runs on the main thread.
class TFormDeviceLogic : public QWidget {
    Q_OBJECT
public:
    // The series' UI frame class: builds the frame with this window as owner.
    using UIFrameFactory = std::function<TFormDeviceUI*(TFormDeviceLogic* owner)>;

    // The factory's constructor: stores the model index (as shown and as reported) and the
    // frame class; the factory then calls FormCreate, which builds the frame.
    TFormDeviceLogic(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass);
    ~TFormDeviceLogic() override;

    // Builds the UI frame. Series forms that override it call the base first.
    virtual void FormCreate();

    // Virtual operations, in slot order.
    virtual void BuildPollRequest(QString& request);
    virtual bool PageActivated();
    virtual bool PollingStarted();
    virtual void PollingStopped();
    virtual void F01Response(uint16_t startAddr, const QList<bool>& values);
    virtual void F02Response(uint16_t startAddr, const QList<bool>& values);
    virtual void F03Response(uint16_t startAddr, const QList<uint16_t>& values);
    virtual void F10Response(uint16_t startAddr, uint16_t count);
    virtual void AfterResponse();
    virtual bool ImportSettings(const QString& fileName);
    virtual void ExportSettings(const QString& fileName, bool takeVisiblePage);
    virtual void SendAllSettings();
    // The series' settings groups in the settings tree's order, each by the caption of its settings
    // node and whether this model and firmware have it: the one table from which Send All takes the
    // groups it writes and the settings tree the pages it offers (a group the meter lacks has no
    // node, TFormDeviceUI::PruneSettingsGroups). None in the base.
    struct SettingsGroupOffer {
        QString caption;
        bool present = false;
    };
    virtual QList<SettingsGroupOffer> SettingsGroups() const;
    // Whether the table names the group of this node caption and this model and firmware have it.
    bool HasSettingsGroup(const QString& caption) const;
    // The settings pages (their tree captions) whose model still holds words a meter reported
    // before the last moment another meter may answer (ForgetMeterReports), that the page's reads
    // have not brought again since: what an export writes of them is the former meter's. A
    // settings file loaded (SettingsLoadedFromFile) leaves none.
    QStringList GroupsReadFromFormerMeter() const;
    // The blocks of the settings page of the node path, start and count: its one-shot reads and
    // those it asked for by its own tables in the window's layout now.
    QList<std::pair<uint16_t, int>> BlocksOfSettingsPage(const QString& path, int page) const;
    // The page shown shows the file's values, none of which went to the meter: each of its entries
    // is a change not sent (SettingsRecord::MarkChanged), until a write of it goes.
    void SettingsLoadedFromFile();
    // The settings model the series' settings pages store their controls into, kept as it is now:
    // the function puts it back. A page's settings write that queues nothing (refused, or stopped
    // at a question) gives the model back through it, so no typed value stays in it for a later
    // write, an export or a page shown again to take for the meter's. None in the base.
    virtual std::function<void()> KeepSettingsModel();
    // The settings-file keys Export files blank now: the fields of blocks the meter behind the
    // window has not reported that hold only the window's default (FieldsOfBlocksNotReported,
    // device/UnreportedFields.h). None in the base.
    virtual QStringList SettingsFieldsNotReported() const;
    // The settings page shown went into the model (an export of it, or a write of it that queued):
    // a field it put a new window's value in, where the model held another (notReported, the
    // fields not reported before, did not name it), holds the user's entry (an entry exported or
    // sent before, put back as the page first showed it), filed as it stands from now on, never as
    // the window's default. A field is asked so only while no word of the meter and no settings
    // file stands for it: then only the user's entries put a value there.
    void NoteFieldsEnteredSince(const QStringList& notReported);
    bool EnteredByUser(const QString& key) const { return m_enteredFields.contains(key); }
    virtual bool StartLogSample();
    virtual void FinishLogSample();
    // The number of reads a logging sample queues: the base counts LogRequests.
    virtual int LogRequestCount();
    // The reads of one logging sample with the items as they are now (none in the base).
    virtual QStringList LogRequests();
    // The one-shot reads of a page, queued when it is shown while polling runs (none in the base):
    // they join the end of what waits.
    virtual QStringList PageReads(int page) const;
    // The page whose reads and rotation polling serves: the one in view (-1 without a frame). A
    // series that polls its page on while the window has no frame names that one.
    virtual int PolledPage() const;
    // Whether the acknowledged write of count registers from start carries the device address,
    // so that the meter answers at PendingAddress afterwards. The base: a write that starts at
    // one of AddressWriteBlocks.
    virtual bool WriteMovesDevice(uint16_t start, uint16_t count) const;
    // The request text as it goes out with the device address in place of its placeholder. The
    // base fills a first byte 01..F7 and leaves 00 (a broadcast) as it is.
    virtual QString AddressedRequest(const QString& request, TRequestSource source);
    // The series' identification probe, sent again while the device rests (empty: the read
    // that went unanswered is sent instead). The base's is IdentityProbeRequest.
    virtual QString IdentificationProbe() const;
    // The read that identifies the meter, as the series sets it: owed when polling starts (the
    // base's PollingStarted) and the probe of a resting meter.
    QString IdentityProbeRequest;
    // At the identity reply, the reads the series makes to learn its meter (its general block and
    // the others that say how its readings read): they go ahead of every other read of the meter,
    // in the logging pass, which runs whatever the window options, and leave only when answered,
    // given up after their tries, or when polling stops (a sample's end, Stop Data Logging or a
    // page change leave them). They take the place of what an earlier identity reply queued and
    // is not read yet, which was built for that identity.
    // Each stays owed until the meter answers it with data. A try that fails however (time-out,
    // garbled, busy or any exception) costs the other meters on the line what a silent address's
    // try costs: the next waits for the connection's rule of a silent address's retry
    // (LearningRetryOwed); after four failures in a row, or a refusal as lacking (exception 01 to
    // 04), the read rests a rest interval (the connection's ProbeRestMs) before each next try,
    // which goes with the next sample or pass of the page's reads. A retry the rule held back a
    // whole rest interval goes as an overdue probe does (LearningRetryOverdue). The meter does
    // not rest for it and its other reads go on. The same identity again (the same meter
    // answering a rest probe) leaves a read that waits or rests as it is.
    void QueueIdentityReads(const QStringList& reads);
    // The reads that learn the meter not yet answered with data.
    const QStringList& OwedLearningReads() const { return m_learningOwed; }
    // A read that learns the meter failed and waits for the connection's rule of a silent
    // address's retry, since LearningFailedMs; TakeLearningRetry takes it once the rule lets it go.
    bool LearningRetryOwed() const;
    // Whether request reads a block whose read that learns the meter waits for its retry or rests
    // after four failures (and no reading or command waits for it).
    bool LearningReadHeldBack(const QString& request) const;
    qint64 LearningFailedMs() const { return m_learningFailedMs; }
    bool TakeLearningRetry(QString& request);
    // A learning retry the connection's rule held back for a whole rest interval: it goes with the
    // overdue probes, so no load of the line starves it.
    bool LearningRetryOverdue() const;
    // The try taken last is one of a meter not yet fully known (its identification probe, owed or
    // at rest, or a read that learns it) and got no usable answer: a time-out, a garbled reply or
    // an exception (read before AfterResponse). Its line is no meter's answer.
    bool TakenTryFailed() const;
    // A retry that waits for the connection's rule: the owed probe's, or a learning read's.
    bool RetryWaits() const { return ProbeRetryOwed() || LearningRetryOwed(); }
    qint64 RetryFailedMs() const { return ProbeRetryOwed() ? m_probeFailedMs : m_learningFailedMs; }
    const QStringList& IdentityReads() const { return m_identityReads; }
    // The reads commands wait for (ReportedWordsFor, ReportedCoilFor): queued on the page queue
    // and marked so, served from there after the logging samples already begun, whatever the
    // window options.
    const QStringList& CommandReads() const { return m_commandReads; }
    // A read a waiting command queued is still on the page queue.
    bool CommandReadsWaiting() const;
    // The frame was made and shows its first pages soon (its first-show timer runs): the reads of
    // those pages are about to be queued.
    bool FirstPagesPending() const;
    // How long the meter is left alone after it acknowledged a write that may move its address
    // (F10Response): what is queued waits, in order, while it switches.
    int AddressChangePauseMs = 2000;
    // The address a settings writer queued last; adopted when the meter acknowledges that write.
    uint8_t PendingAddress = 0;
    // The series' write blocks, by start address, that carry the device address, and those after
    // whose acknowledgement the meter is left alone for AddressChangePauseMs as after an address
    // change (its ten-year holiday enable).
    QList<uint16_t> AddressWriteBlocks;
    QList<uint16_t> PausingWriteBlocks;
    // A read block by its start, and by its word count where the same start also begins a block of
    // another layout that only holds readings (0: any count).
    struct ReadBlock {
        ReadBlock(uint16_t start, qsizetype count = 0) : start(start), count(count) {}
        // A block only settings values are read by (a unit option, a data-log header): the readings
        // read the same whatever it holds.
        static ReadBlock OfSettings(uint16_t start, qsizetype count = 0)
        {
            ReadBlock block(start, count);
            block.readings = false;
            return block;
        }
        bool Is(uint16_t replyStart, qsizetype replyCount) const
        {
            return start == replyStart && (count == 0 || count == replyCount);
        }
        uint16_t start;
        qsizetype count;
        // Whether readings are read by it too (the page shown formats what it kept first).
        bool readings = true;
    };
    // The series' read blocks other values are read by (the identity, the ratios and the codes,
    // options and kinds that scale or name them, the reading mode, the data-log headers): the page
    // shown formats what it kept while out of view before such a block readings are read by is
    // decoded (BeforeDecoding); once any is decoded,
    // or refused as lacking (NoteReadRefused), the settings page shown shows the model again,
    // keeping the user's entries (ShowReadByAgain).
    QList<ReadBlock> FormatChangingBlocks;
    // The reads of a page shown while requests are held join the held page queue (WriteQueue)
    // instead of the page queue.
    bool PageReadsJoinHeldQueue = false;

    // --- What every series' logic form does alike (frmDeviceLogicSeries.cpp) ---
    // Firmware gates on ModelFirmware: text order, character by character; an empty version
    // (no identity reply yet) comes before every version.
    bool FirmwareFrom(const char* version) const;
    // The firmware the window's pages and settings model are laid out in: the meter's
    // (FirmwareVersion) once it named one; after a user's moment took the meter's identity away
    // (ForgetMeter), the one they were laid out in then, until the next identity reply; none for a
    // window that never heard a meter. Import, export and Send All of the user's settings keep
    // that layout; what is read from the meter waits for its identity.
    const QString& ModelFirmware() const { return FirmwareVersion.isEmpty() ? m_modelFirmware : FirmwareVersion; }
    // The firmwares from which the series builds its settings pages or their writes otherwise
    // (each a FirmwareFrom gate of its pages, writers and settings file). Firmwares between two
    // steps share a band: the same pages and the same write layout, so what was typed for one
    // means the same to another. None: every firmware of the series is one band.
    virtual QList<const char*> LayoutFirmwareSteps() const { return {}; }
    // The band of a firmware: the number of steps it reaches (an empty firmware reaches none).
    int FirmwareBand(const QString& firmware) const;
    bool FirmwareBelow(const char* version) const { return !FirmwareFrom(version); }
    bool IsNetworkConnection() const;
    // The page in view, -1 without a UI frame.
    int CurrentPageIndex() const;
    // Read requests ("01,03," start, count) as the series' tables write them.
    static QString ReadRequest(uint16_t start, uint16_t count);
    // The text of an identity block: two characters per register, high byte first, every byte
    // kept; of the registers first .. first + count - 1 that the block holds.
    static QString IdentityTextOf(const QList<uint16_t>& words);
    static QString IdentityTextOf(const QList<uint16_t>& words, qsizetype first, qsizetype count);
    // The printable ASCII characters of a text the meter sent, as labels and messages quote it.
    static QString PrintableText(const QString& text);
    // The start of every poll: request emptied, and nothing goes out while the meter switches to
    // a new address; a clock write that is due (with Clock's time) goes first. True when the
    // poll ends there.
    bool PollHeldOrClockWrite(QString& request, const std::function<QString(const QDateTime&)>& clockWrite);
    // The read of a page's rotation at PollStep (the first after the last and for a step before
    // the first), PollStep then on the next one; empty, PollStep kept, for an empty rotation.
    QString NextRotationRead(const QStringList& rotation);
    // A function-03 reply the series decodes first: then the frame shows it, also when decoding
    // throws (the exception then goes on to the caller).
    void DecodeThenShow(uint16_t startAddr, const QList<uint16_t>& values, const std::function<void()>& decode);
    // Before a function-03 reply is decoded, in every series: its words become the newest the
    // meter reported of their registers (ReportedWords); and when it is one of
    // FormatChangingBlocks with other words than that block had last, the page shown formats the
    // blocks it kept while out of view (TDevicePage::FormatKeptBlocks), so a ratio, reading mode
    // or firmware the reply changes does not change how they read.
    void BeforeDecoding(uint16_t startAddr, const QList<uint16_t>& values);
    // The state the meter reported last for a coil (a relay), whatever page shows it and whether
    // its label shows it yet (a page out of view keeps its texts waiting); false before any report.
    // A command that depends on a relay's state decides from it (RelaySwitchRequest). The states
    // belong to the meter that answered, as its words do (ForgetMeterReports).
    bool CoilReportedOn(int coil) const { return coil >= 0 && coil < m_reportedCoils.size() && m_reportedCoils[coil]; }
    // Whether the meter reported the coil's state at all.
    bool CoilReported(int coil) const { return coil >= 0 && coil < m_reportedCoilsKnown.size() && m_reportedCoilsKnown[coil]; }
    // The user's edit of the window's address: another address may be another meter, so what the
    // meter reported goes, its identity too (ForgetMeter). The meter's acknowledgement of an
    // address write moves the window without this: it is the same meter.
    void MoveToAddress(uint8_t address);
    // The user's moments (an address edit, a move to another connection, the connection's line
    // edited): what the meter reported goes (ForgetMeterReports) and so does its identity, so the
    // window is one that has not heard its meter: only its probe goes (polling or at the next
    // Connect) until an identity reply comes. The reads queued for the meter go; the page's are
    // queued again when the identity comes. The settings model keeps the firmware it is laid out
    // in (ModelFirmware); writes queued before the identity comes go to the meter only when it
    // reports the identity they were built for (IdentityReported).
    void ForgetMeter();
    // The words the meter reported last for the registers first .. first + count - 1 in its
    // function-03 replies, whatever page shows them and whether its labels show them yet; none
    // until each of them was reported. A command that depends on what the meter reported (a
    // count of records to read, a record size, a log's state, a flag written back) decides from
    // them, never from a label's text, which may still wait to be shown or be older.
    std::optional<QList<uint16_t>> ReportedWords(uint16_t first, int count) const;
    std::optional<uint16_t> ReportedWord(uint16_t reg) const;
    // Words the meter no longer holds as it reported them, by what the program did (a settings
    // write after which the meter erases its logs): unknown until it reports them again.
    void ForgetReportedWords(uint16_t first, int count);
    // A block the meter refused to read as one it lacks (exception 01 to 03 to a function-03 or
    // -04 read, or four 04s in a row: MeterRecord) counts as reported with its default: each word
    // 0, until the meter reports its words or another meter may answer (ForgetMeterReports). What
    // a series makes of the block then shows as made from the default instead of waiting for it
    // for good. A refusal takes no word away that the meter reported since the moment.
    // KnownWords: the words the meter reported, else the default of a block it refused so, else
    // none (not come yet).
    std::optional<QList<uint16_t>> KnownWords(uint16_t first, int count) const;
    // The block starting at start was answered, or refused as lacking, since the last moment another
    // meter may answer (its words may have been forgotten since by a write of the program's own).
    bool ReadSinceMoment(uint16_t start) const;
    bool RefusedAsLacking(uint16_t first, int count) const;
    // The refusal of the read taken last (request: its text), noted before the series hears of it
    // (ReadRefusedAsLacking).
    void NoteReadRefused(const QString& request, uint8_t functionCode, int exceptionCode);
    // The words of a command that decides from them: when the meter has not reported them (never
    // read, or gone with another meter), they are read now where polling runs and the user is
    // told, under the command's caption, what the command waits for (what, e.g. "data log
    // information"); none then, and the command does not go.
    std::optional<QList<uint16_t>> ReportedWordsFor(const QString& command, uint16_t first, int count,
                                                    const QString& what);
    // The same for the state of a coil a command decides from: read is the series' read of its
    // coils, queued where polling runs when the state is not reported.
    std::optional<bool> ReportedCoilFor(const QString& command, int coil, const QString& read, const QString& what);
    // The text ReportedWordsFor and ReportedCoilFor tell the user.
    static QString NotReportedText(const QString& what, bool polling);
    // What the meter reported (coil states, register words, its password and the one the write
    // gate accepted for it, and every copy a series keeps of them, ForgetSeriesReports) belongs
    // to the meter that answered. It stays while the window talks to the same meter (a
    // Disconnect and Connect keep it) and goes at the moments another meter may answer: the
    // user's address edit (MoveToAddress), a move to another connection
    // (TFormPModbus::AddDevice), and an identity reply unlike the one before
    // (IdentityReported). The settings model the user edits stays; at the user's moments the
    // identity goes too (ForgetMeter).
    void ForgetMeterReports();
    // Every series' identity reply: the text becomes IdentityText; one unlike the one before (the
    // one a user's moment took away included) is another meter: what the earlier one reported
    // goes (the words of the reply that named the new one stay), and so does what was queued for
    // it: its page, held and command reads, and its writes, which are not sent to the new meter
    // (the user is told whose). The page's reads are queued once the identity is known.
    void IdentityReported(const QString& text);
    // An identity of a model the series does not know: the window turns unsupported (told once
    // per change, while a frame is shown) and the meter is probed at a low rate until it
    // answers with a known code.
    void ReportUnknownIdentity(const QString& code);
    // A known identity ends the unsupported state.
    void ReportKnownIdentity();
    // "Unknown device type 'code'" under the window title up to its first ")", shown after the
    // reply handler has returned, so the query loop is never re-entered.
    void ShowUnknownDevice(const QString& code);
    // What a meter reports on its own, unasked by a click (an unknown model, a block that cannot be
    // decoded): a box (showBox, run after the reply handler has returned, so the query loop is
    // never re-entered), or, when the program runs unattended, the notice text under this window's
    // key, until ClearMeterReport(key) says the condition has ended.
    void ReportFromMeter(const QString& key, const QString& notice, std::function<void()> showBox);
    void ClearMeterReport(const QString& key);
    // A title without ")" gives the message the whole title, or with this cleared no caption.
    bool UnknownDeviceTitleCaption = true;
    // What a series' constructor sets: the window title, IdentityProbeRequest and
    // UnknownDeviceTitleCaption.
    void DescribeSeries(const QString& title, const QString& identityProbe, bool unknownDeviceTitleCaption = true);
    // The computer's clock, as the clock write reads it (tests set a fixed one).
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    // Operations of the connection.
    bool TakeLogRequest(QString& request);
    void TakePollRequest(QString& request);
    void ResponseFailed(bool timeout);
    // An exception reply: passed to the frame; one to a write (05, 06, 0F, 10, 6A, B0) is
    // also shown once, after the reply handler returns, naming the command that queued the write
    // (QueueNamed; "Clock", or "Clock correction" for the program's own) and the exception's
    // meaning, and the write is given up (never repeated, counted lost).
    void ExceptionReceived(uint8_t functionCode, int exceptionCode);
    static bool IsWriteFunction(uint8_t functionCode);
    // Whether a request text is a write.
    static bool IsWriteRequest(const QString& request);
    // The text shown for a refused write: the meter's own wording for a multiple write over its
    // limits, else the name of what was written and the exception's meaning.
    static QString RefusedWriteText(const QString& what, uint8_t functionCode, int exceptionCode);
    // The meaning of a Modbus exception code, as the texts above name it.
    static QString ExceptionMeaning(int exceptionCode);
    // An exception that says the device lacks what was asked (illegal function, data address or
    // value): asked again it would say the same. A device failure (04) is often passing: it counts
    // as a failed try, and four in a row make a read's block lacking (MeterRecord).
    static bool ExceptionSaysLacking(int exceptionCode) { return MeterRecord::RefusalSaysLacking(exceptionCode); }
    // Set by a frame that told the user of the refusal itself (the base then shows nothing).
    bool RefusalReported = false;

    // A meter that reported an unknown model, or left a request unanswered four times, rests:
    // its logging reads are counted lost instead of sent, and its probe goes out again through
    // the cyclic pass, at most once per connection round and not before the connection's rest
    // time has passed, so one meter never starves the others of its line. An answer ends it.
    void ProbeAgainLater();
    bool Resting() const { return m_resting; }
    bool RestProbeDue() const;
    // Requests of a logging sample begun at or before ms (the connection's clock) wait to go out,
    // held ones included: a due probe goes right after them, never ahead of them.
    bool LogSampleWaiting(qint64 ms) const;
    // The line the meter is reached through was away: its silence was the line's, so a resting
    // meter's probe is due at once instead of after the rest time.
    void ProbeWithoutRest();
    // The reply being handled answers the identification: the probe owed since polling started
    // or the probe of a resting meter. What the identification brings is queued again then.
    bool AnswersIdentification() const;
    // The identification probe is owed: from the start of polling (and while the meter is not
    // identified) until the meter answers it with data. A try without a usable answer is a failed
    // try: a refusal as lacking (exception 01 to 03) rests the meter at once, and four in a row of
    // time-outs, garbled replies, busy or other exceptions rest it (it is probed at the rest rate;
    // an exception to a rest probe keeps the rest); polling stopping ends it. Nothing else goes to the meter
    // while it is owed; its first try goes in the logging pass, ahead of the meter's other reads.
    bool ProbeOwed() const;
    // The owed probe's last try failed: the next goes after the other meters' queued reads, a
    // whole pass of their pages' reads and their share of the line (the connection decides), or
    // at once once it has waited a rest time (ProbeRetryOverdue), as a due rest probe does.
    bool ProbeRetryOwed() const { return ProbeOwed() && m_probeRetry; }
    qint64 ProbeFailedMs() const { return m_probeFailedMs; }
    bool ProbeRetryOverdue() const;
    // The command pass: the next read a waiting command queued.
    bool TakeCommandRequest(QString& request);
    // The meter answered its identification (IdentityReported), or the series has no probe. A
    // meter never identified is sent its identification probe and nothing else: every other read
    // and write is built for a model and firmware it never reported. Its logging reads wait for
    // the answer while the probe is owed (ProbeOwed) and count as lost while it rests; the page
    // queue waits; each turn the meter is given sends its probe.
    bool Identified() const;
    // The exception a device not identified answered its identification with (0 for none): the
    // page says so (IdentityRefusedText, with the exception's meaning) and the write gate says it
    // instead of waiting for the identity. An identity reply, Stop, or another meter that may
    // answer (ForgetMeterReports) ends it.
    int IdentityRefusal() const { return m_identityRefusal; }
    static QString IdentityRefusedText(int exceptionCode);
    // While a read that learns the meter fails (waits for its retry or rests), the page says which
    // read fails and how (the frame shows it as it shows the identity's refusal); empty otherwise.
    QString LearningFailureText() const;

    // The nightly clock correction. The clock write goes out on the logging pass, which serves
    // every device whatever window is shown, once the meter has answered since its connection
    // began polling (so its identity is known). The series builds it when it is taken, so the
    // meter gets the time of sending; a device whose connection does not poll keeps it until the
    // connection polls again.
    void QueueClockSync();
    // The clock write with the computer's time that the user asked for on a page: it goes out
    // with the next poll, and a refusal is told as a write of the user's, in a box.
    void QueueUserClockWrite();

    // A request to a unit above 247 goes to the meter's network module (unit 254), another unit
    // behind the same connection. Its failures never reset the socket nor rest the meter: after
    // the retries the module rests alone, its queued requests are given up at once and its probe
    // goes out at the rest rate in place of one cyclic poll; meanwhile the device's link shows a
    // failure whatever the meter answers, and the page says that the module's values could not be read.
    static bool IsModuleRequest(const QString& request);
    bool ModuleResting() const { return m_moduleResting; }
    // A write of a page's own reading (QueueReading) that the meter refused is given up and left
    // out of that reading until it ends (DropReading) or polling stops: the page says so in its
    // status instead of a box for every refused write.
    bool ReadingRefused(const QString& reading) const { return m_refusedReadings.contains(reading); }

    // The write gate every page passes before it queues a write or a command. Over a network it
    // asks for the meter's password once the meter reported it; before, it asks nothing, reads the
    // password and says the command waits for it (MeterPasswordFor), and the command does not go.
    bool ConfirmDevicePassword();
    // The gate's rule, also for the old password of a change-password dialog.
    bool PasswordMatches(const QString& entered) const;
    // The series' read whose reply it decodes MeterPassword from (none in the base).
    virtual QString MeterPasswordRead() const;
    // The meter's password for a command that checks an entry against it or writes it back (the
    // write gate, Change Password, a general write over the network): when the meter has not
    // reported it (never read, or gone with another meter) it is read now where polling runs
    // (MeterPasswordRead) and the user is told, under the command's caption, that the command
    // waits for the meter's password; none then, and the command does not go.
    std::optional<QString> MeterPasswordFor(const QString& command);
    // What MeterPasswordFor says the command waits for ("password", NotReportedText).
    static QString PasswordWaitedFor();
    // What the write gate says a command waits for while the meter's identity is not known.
    static QString IdentityWaitedFor() { return QStringLiteral("identity"); }
    // The text told when another meter's identity dropped the writes of these commands.
    static QString DroppedWritesText(const QStringList& commands);
    // The caption the write gate asks and tells under.
    static QString PasswordGateCaption() { return QStringLiteral("Password"); }

    // Caption: Description " (" [connection ","] address ")" then the logging and unsupported
    // markers, then whatever followed the markers in the old caption.
    QString FormatDeviceCaption(const QString& oldCaption) const;

    void ShowDeviceUI();
    void FreeDeviceUI();
    // While one lives, new device windows make no UI frame: the main window restores windows
    // beyond its window limit minimized, and a minimized window gets its frame when it is used.
    class DeferFrames {
    public:
        DeferFrames() { ++s_deferred; }
        ~DeferFrames() { --s_deferred; }
        DeferFrames(const DeferFrames&) = delete;
        DeferFrames& operator=(const DeferFrames&) = delete;
    };
    void NotifyPageCreated();
    void NotifyCommState();
    // The main window reports the window's deactivation here (window limit).
    void FormDeactivate();
    // The main window reports the window's activation here; the connection listens.
    void FormActivate();

    // Addresses 1..247 are the only ones filled into a request.
    static bool IsValidAddress(int address) { return address >= 1 && address <= 247; }
    // Puts the address into a request text whose first byte reads 01..F7.
    static QString FillInAddress(const QString& request, uint8_t address);

    // Logging (the device side of a sample; defined with the logging engine).
    // Logging interval in seconds (at least 1).
    int LogIntervalSeconds() const;
    bool IsLogSamplePending() const { return LogSamplePending; }
    // Rows a log may use: the global limit, plus ExcelSheetMaxRow at an interval of 1 s.
    int LogRowLimit() const;
    // One monitoring tick of the schedule at the monotonic time tickMs: sets LogSampleDue.
    void UpdateLogSchedule(qint64 tickMs);
    // Writes the finished sample once, when rows is still the row it ended on. False with the
    // reason when a log could not be written (shown once in the status bar; the logs keep the
    // record for the next write); a refused record is no failure.
    bool WriteLogRecord(int rows, QString* error = nullptr);
    bool WriteTextLogRecord(int rows, QString* error = nullptr);
    // The acceptance rule for a record of the sample: marks the record written and gives it
    // the next record number; false when refused.
    bool TakeLogRecord(int rows);
    // (Re)opens the logs in LogFileFormat: with continueToday today's logs go on. False with
    // the reason when a template cannot be read.
    bool OpenLogFiles(bool continueToday, QString* error = nullptr);
    void AllocLogBuffers();
    void FreeLogBuffers();
    // Logging ends: the kept records are written a last time, and what the disk still refuses
    // is counted in the error output; every log is closed.
    void CloseLogs();
    // Writes the kept text and CSV logs, then the ones in use (the device's and its users');
    // false with the reason while the disk refuses any.
    bool WriteTextLogs(QString* error);
    // The text and CSV logs in use: the device's and its users'.
    QList<TextLogFile*> TextLogFilesInUse();
    // What opening the device's logs needs to know, as the device is set up now.
    TextLogSpec LogSpec() const;
    // What the headers of the device's and its users' logs follow, as the window holds it now
    // (the layout of the identity the series laid its values out for, the input columns).
    TextLogSpec LogLayout() const;
    // The series lays out what its logs' headers follow for what the window holds now (the
    // input columns its settings and its meter's reports name), before the logs are opened and
    // before each record is written. Nothing in the base.
    virtual void UpdateLogLayout() {}
    // The layout the logs in use were opened for (nullopt while none are).
    const std::optional<TextLogSpec>& OpenedLogLayout() const { return m_openedLogLayout; }
    // LogFilePath, or the program's "MonData" folder when it is empty.
    QString LogFolder() const;
    // The device's text or CSV log of a category as it is open now (empty when it is not).
    QString TextLogFileName(TLogCategory category) const;
    // Workbook logs (format 2): the device's workbook, and with users their workbook.
    bool OpenLogWorkbook(bool continueToday, QString* error = nullptr);
    bool WriteExcelLogRecord(int rows, QString* error = nullptr);
    void CloseLogWorkbook();
    // Per-user logs of a device with submeter users.
    bool OpenUserTextLogFiles(bool continueToday, QString* error = nullptr);
    bool OpenUserLogWorkbooks(bool continueToday, QString* error = nullptr);
    bool WriteUserTextLogRecord(int rows, QString* error = nullptr);
    bool WriteUserExcelLogRecord(int rows, QString* error = nullptr);
    void CloseUserLogWorkbook();
    // The users' lines of the record taken last, added to their text or CSV logs.
    void AddUserTextLogRecords();
    // The name part of each user in file and sheet names: distinct and never empty.
    QStringList UserNameParts() const;

    // Each window has an id for the queued calls that outlive it.
    int DeviceId() const { return m_deviceId; }
    static TFormDeviceLogic* FindDevice(int deviceId);

signals:
    void Activated();

public:
    QString LastRequest;
    TRequestSource RequestSource = rsGenerated;
    int PollPageIndex = -1;
    bool RequestFailed = false;
    int RetryCount = 0;
    int LogFailedRequests = 0;
    bool Unsupported = false;
    int PollStep = 0;
    bool LogSamplePending = false;
    QString SettingsPath;
    int ModelIndex = 0;
    int DeviceTypeIndex = 0;
    QString DeviceTypeName;
    uint8_t DeviceAddress = 1;
    QString Description;
    UIFrameFactory UIFrameClass;
    QString IdentityText;
    QString FirmwareVersion;
    int ReportedModelIndex = 0;
    bool RebuildUIPending = false;
    // The view and typed settings a frame that went left for the next one (FrameRenewal.h).
    std::shared_ptr<CarriedPage> Carried;
    bool CaptionRefreshPending = false;
    TFormPModbus* Connection = nullptr;
    TFormDeviceUI* UIFrame = nullptr;
    QStringList PageQueue;
    QStringList LogQueue;
    bool ClockSyncPending = false;
    bool ProbePending = false;
    TLinkState LinkState = lsIdle;
    // The five counters, zeroed together by the Device Manager.
    int SentCount = 0;
    int ErrorCount = 0;
    int NoResponseCount = 0;
    int LostCount = 0;
    int LastSampleFailedRequests = 0;
    // The password the meter reported (the write gate's over a network, PasswordMatches): it goes
    // with what the meter reported (ForgetMeterReports), and a password accepted with it.
    QString MeterPassword;
    bool PasswordAccepted = false;
    // A series whose unsupported meters keep their pages (only the caption marks them).
    bool FrameWhenUnsupported = false;
    // Set while a DeferFrames lives.
    static inline int s_deferred = 0;
    // A series whose failed writes (function 10 as well as 05) are never repeated and whose
    // retried reads leave the network connection's socket alone.
    bool WritesNeverRepeated = false;

    // Logging settings (stored per device in the settings file).
    bool MonEnabled = false;
    TLogItems DeviceLogItems;
    TLogItems UserLogItems;
    // The Data Log Settings stored new logging items into DeviceLogItems: a series that keeps
    // its own form of them takes them here.
    virtual void LogItemsStored() {}
    int MonIntervalMin = 1;
    bool MonUnitIsSec = false;
    bool LogFileDurationFlag = false;
    int MonDays = 1;
    int LogFileFormat = lffText;
    int LogColumnName = 1;
    QString LogFileName;
    QString LogFilePath;  // kept without a trailing delimiter
    bool SummaryMember = false;
    // The index of the "Meter_" section the window was restored from; -1 for a window made
    // since. The summary lists its members in this order.
    int SavedDeviceIndex = -1;
    // Set by each series: the template base name and the value arrays of a sample, in the
    // column order of each category's log.
    QString LogTemplateBase;
    TLogValueArrays LogValues;
    QList<bool> LogCounterIsCounter;
    QList<bool> LogCounterState;
    QList<TInputColumn> PulseInputColumns;
    QList<TInputColumn> AnalogInputColumns;
    QStringList Users;
    std::array<QList<QList<double>>, LogCategoryCount> UserLogValues;
    QList<QList<bool>> UserLogCounterIsCounter;
    QList<QList<bool>> UserLogCounterState;
    // Sample state.
    TLogReceivedFlags LogReceived{};
    TLogReceivedFlags UserLogReceived{};
    QDateTime LogSampleTime;
    // True while no sample of this run of logging waits for its record: a device that never
    // began a sample, or whose sample Stop dropped, writes nothing.
    bool LogRecordWritten = true;
    qint64 LogElapsedSeconds = -1;
    // Monotonic milliseconds, whole seconds, at which the current interval began.
    qint64 LogTickBase = 0;
    bool LogSampleDue = false;
    qint32 LogRows = 0;
    // The logs in use.
    QDateTime LogFileDate;
    QString LogDateStamp;
    TextLogSet LogBuffers;
    WorkbookLog LogWorkbook;
    // Per-user logs: one text or CSV set per user, or one users workbook.
    QList<TextLogSet> UserLogBuffers;
    WorkbookLog UserLogWorkbook;
    // Text and CSV logs a file change left with records the disk refused: written, in order,
    // before the records of the logs in use.
    KeptTextLogs KeptLogBuffers;
    // The number of the last record taken (the logs keep a record's number until it is on disk).
    qint64 LogRecordSerial = 0;
    // The records the device's logs (text, CSV, workbooks; its own and its users') keep
    // because the disk refused them (a save still running refused nothing yet).
    QList<qint64> LogRecordsKept();
    // Tells the failure rule what the logs keep now; reason: why the last write failed.
    void UpdateLogWrites(const QString& reason);
    // Records the disk refused that the logs keep, and the notice about it.
    LogWriteFailures LogWrites;
    int LogRecordsNotWritten() const { return LogWrites.RecordsNotWritten(); }
    // The key of the device's notices about its logs.
    QString LogNoticeKey() const { return QStringLiteral("log/device/%1").arg(DeviceId()); }

    // After a meter acknowledged a write that moves it to another address, what is queued waits
    // for pauseMs, in its order, while other devices and windows go on; writes queued meanwhile
    // join the held page queue (WriteQueue) so nothing reaches the meter before it switched.
    // A logging sample whose reads are held stays open for them. Stopping the polling drops
    // what is held.
    void HoldRequests(int pauseMs);
    // A page's own reading (of records, a retrieval) queues its requests marked with the
    // reading's name; ending that reading removes them and leaves what else the page queue
    // holds (writes and commands the user confirmed) in its order.
    void QueueReading(const QString& reading, const QStringList& requests);
    // The requests of a retrieval built and queued under its reading. A record number, count or
    // index in them that no request can hold (one a meter reported, or one a write reset) queues
    // nothing and ends the running retrieval of that reading with RetrievalGuard::UnaskableText,
    // instead of failing the reply handler and leaving the read running.
    void QueueRetrieval(const QString& reading, const std::function<QStringList()>& build);
    void DropReading(const QString& reading);
    int QueuedReadingRequests(const QString& reading) const;
    // A retrieval of records under a reading's name: while it runs, a request of that reading the
    // meter refuses or that is given up after its retries ends it (instead of the refused-write
    // box or a silent loss), and stopping the polling ends it.
    void WatchRetrieval(RetrievalGuard* retrieval);
    void UnwatchRetrieval(RetrievalGuard* retrieval);
    void ReleaseHeldRequests();
    // Every write on the page queue carries the name of the command that queued it: a page's label
    // at its Update Device or command (TDevicePage::QueueCommand), a settings group's for Send All
    // and "Import and Update" (SendingGroup), "Clock" for a clock write. The name goes with the
    // write through its retries, the address-change hold and its release, and a refusal names it
    // whatever page is shown when the write is taken or refused; a write queued without a name is
    // refused as "The write". Queues requests (writes and the reads that follow them) there.
    void QueueNamed(const QString& command, const QStringList& requests);
    // While one lives, the writes queued through QueueWrites (SettingsWrite) and a page's
    // QueueCommand carry its name; the innermost of nested ones names them.
    class WritingCommand {
    public:
        WritingCommand(TFormDeviceLogic& logic, const QString& name);
        ~WritingCommand();
        WritingCommand(const WritingCommand&) = delete;
        WritingCommand& operator=(const WritingCommand&) = delete;

    private:
        QPointer<TFormDeviceLogic> m_logic;
        QString m_outer;
    };
    // The name of the command whose writes are queued now (empty outside every WritingCommand).
    const QString& CurrentCommand() const { return m_writingCommand; }
    // The run of the user's command queueing now (0 outside every WritingCommand).
    int CommandRunNow() const { return m_commandDepth > 0 ? m_commandRun : 0; }
    // Runs then, after the reply handler, when the command of run ends with a request the meter
    // did not answer or a block it refused; never when it acknowledged all of it (or has ended).
    // then is given the write requests of the command the meter acknowledged, as they were queued.
    void WhenNotAllAcknowledged(int run, std::function<void(const QStringList& acknowledged)> then);
    // Whether a request queued is the same as one sent (the address it goes to aside).
    static bool SameRequest(const QString& queued, const QString& sent);
    // While one lives, what the writers queue (QueueNamed, and the reads a command waits for) is
    // taken into requests instead: nothing goes to the meter, nothing is told or counted. A page
    // learns so which of its write's requests each of its entries goes in.
    class Rehearsal {
    public:
        Rehearsal(TFormDeviceLogic& logic, QStringList& requests);
        ~Rehearsal();
        Rehearsal(const Rehearsal&) = delete;
        Rehearsal& operator=(const Rehearsal&) = delete;

    private:
        QPointer<TFormDeviceLogic> m_logic;
        QStringList* m_outer;
    };
    bool Rehearsing() const { return m_rehearsal != nullptr; }
    // Send All and "Import and Update", at each settings group: SettingsPath set to the group's
    // settings path, and command (ending the group before) names its writes as the group's
    // settings page is labelled, while it lives. The groups' writes are one command: a write of
    // it the meter never answered takes the others still waiting with it (WriteGivenUp).
    void SendingGroup(std::optional<WritingCommand>& command, const QString& path);
    // A settings group of Send All and "Import and Update": SendingGroup, then send, the group's
    // writer, which writes the group from the model and tells whether it went (false: refused, or
    // waiting, as the series tells). Where the group's settings page is the page shown and holds
    // changes (a file's values), its entries are settled once the group's writes are queued, and
    // each is a change not sent again where the meter did not acknowledge a block it went in
    // (TDevicePage::SendGroupShown). Returns what send returns.
    bool SendGroup(std::optional<WritingCommand>& command, const QString& path, const std::function<bool()>& send);
    // Whether the group Send All or "Import and Update" runs now (since SendingGroup) waits for a
    // block the meter has not reported (ReportedWordsFor told it, naming the group's command): it
    // is said as waiting, and the groups after it go.
    bool GroupWaits() const { return m_groupWaits; }
    // The text of a write given up after its tries without an answer: what was not written, and
    // the writes of the same command that were not sent for it (notSent, as RequestTargetText
    // and its command name them).
    static QString UnansweredWriteText(const QString& what, const QString& target, const QStringList& notSent);
    // A block of a user's command the meter refused: its name (its group's and its registers, as
    // the box names it), the function the meter answered and its exception.
    struct RefusedBlock {
        QString named;
        uint8_t function = 0;
        int exception = 0;
    };
    // What one box says of a user's command at its end, as the wire saw it: the meter's own words
    // for a multiple write over its limits, the request given up after its tries (unanswered: "the
    // write of ..." or "the read of ..."; empty when none was), each block refused with the
    // meter's reason, the blocks the meter acknowledged ("Writing failed." only where it
    // acknowledged none) and the writes not sent for it. A command of one refused block and
    // nothing else is said as RefusedWriteText says it.
    static QString CommandOutcomeText(const QString& what, const QStringList& acknowledged,
                                      const QList<RefusedBlock>& refused, const QString& unanswered,
                                      const QStringList& notSent);
    // What a request reads or writes, as a message names it: its registers or coils.
    static QString RequestTargetText(const QString& request);
    // The command name of the write the meter is asked now (empty for none, or one queued unnamed).
    const QString& TakenWriteName() const { return m_takenWriteName; }
    // Empties the logging queue, held requests included, without counting anything lost.
    void DropLogRequests();
    // A sample's reads, built by the series for the model and firmware the meter reported: queued
    // only for an identified meter. Before the identity nothing is built for it and the sample's
    // row stays empty; a meter at rest counts them lost, as it does its other logging reads.
    void QueueSampleReads(const QStringList& requests);
    bool HoldingRequests() const { return m_holdTimer.isActive(); }
    QStringList& WriteQueue() { return HoldingRequests() ? m_heldPage : PageQueue; }

protected:
    // A KeepSettingsModel of the parts of the model given: each copied now, each assigned its copy
    // back by the function (the parts stay where they are, so what points into them stays valid).
    template <class... Parts>
    static std::function<void()> KeepingParts(Parts&... parts)
    {
        return [&parts..., kept = std::make_tuple(parts...)] { std::tie(parts...) = kept; };
    }
    // The write gate's refusal of a wrong password; a series may word it its own way.
    virtual void ShowWrongPassword();
    // A series that keeps anything decoded from what the meter reported outside ReportedWords
    // forgets it here (ForgetMeterReports).
    virtual void ForgetSeriesReports() {}
    // A read the meter refused as lacking (RefusedAsLacking): a series that makes a value of the
    // block makes it again now from its default.
    virtual void ReadRefusedAsLacking(uint16_t /*first*/, int /*count*/) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The coil states of every function-01 reply, by coil number.
    QList<bool> m_reportedCoils;
    QList<bool> m_reportedCoilsKnown;
    // What the meter reported since the last moment another meter may answer: the words of every
    // function-03 reply, the blocks it refused as lacking, and the moment each block was read at
    // (GroupsReadFromFormerMeter).
    MeterRecord m_record;
    // The settings-file keys of the fields the user entered (NoteFieldsEnteredSince).
    QSet<QString> m_enteredFields;
    // The blocks the settings page shown asked for, start and count, by the page's node path and
    // layout (PageBlocksKey): what the same page reads in another layout is no read of it here.
    QHash<QString, QHash<uint16_t, int>> m_blocksOfPage;
    QString PageBlocksKey(const QString& path) const;
    // A block the meter answered or refused as lacking: when the settings page shown asked for it,
    // one of that page's blocks.
    void NoteBlockOfPageShown(uint16_t start, int count);
    // After a block of FormatChangingBlocks was decoded (count: its words) or a read of first ..
    // first + count - 1 covering one was refused as lacking (exact: false): the settings page
    // shown shows the model again.
    void ShowReadByAgain(uint16_t first, qsizetype count, bool exact);
    // The function-03 block being decoded: an identity reply that names another meter keeps it.
    uint16_t m_decodingStart = 0;
    QList<uint16_t> m_decodingWords;
    // What a command waits for, told under its caption; read (the request of what is not
    // reported) is queued where polling runs, once however often the command is asked.
    void TellNotReported(const QString& command, const QString& read, const QString& what);
    // Counts a request taken and refreshes the Device Manager's row.
    void CountRequest();
    // A request about to be taken: none yet, nothing of the last one's outcome kept.
    void ClearTakenRequest(QString& request);
    void RequeueAtHead(QStringList& queue, bool resetSocket);
    // The series' clock write when the logging pass owes it now.
    bool TakeClockWrite(QString& request);
    void StartResting(const QString& probe);
    void ModuleRequestFailed(bool probe);
    void GiveUpModuleRequests();
    bool ModuleProbeDue() const;
    QString ModuleSilentText() const;
    void RefuseReading(const QString& reading, int exceptionCode);
    void ShowReadFailure(const QString& text);
    // Removes a reading's marked requests from the page queues, all of them or only its writes.
    void DropMarked(const QString& reading, bool writesOnly);
    // The marks of queued reading requests: per reading, the queued copies of each text. The
    // request taken from the page queue takes its command's name with it (m_takenWriteName).
    void UnmarkTaken(const QString& request);
    // Per write text queued on the page queues, the command of each of its queued copies in queue
    // order: its name, and the run of the user's command that queued it (one Update, one Send All).
    struct WriteOwner {
        QString name;
        int run = 0;
    };
    QHash<QString, QList<WriteOwner>> m_writeOwners;
    QString m_writingCommand;
    // The runs of commands counted, and how deep WritingCommands are nested now.
    int m_commandRun = 0;
    int m_commandDepth = 0;
    // Notes the command of each write of requests, and of its reads too where readsToo (the
    // read-backs a command queues between its writes are of it: their loss ends it as a write's).
    void NoteOwners(const QString& command, const QStringList& requests, bool readsToo);
    WriteOwner TakeOwner(const QString& request);
    // What the meter did with the requests of a user's command that has not ended yet, by its run:
    // the command's name, the blocks it acknowledged and those it refused, named for the box.
    // Each block kept with the name of the command (a Send All's group) that queued it.
    struct CommandOutcome {
        QString name;
        QList<std::pair<QString, QString>> acknowledged;
        QList<std::pair<QString, RefusedBlock>> refused;
        QStringList acknowledgedRequests;
        // The writes queued, each with the name of the command (a Send All's group) that queued
        // it; and whether the command writes settings groups (Send All, "Import and Update").
        QList<std::pair<QString, QString>> queuedWrites;
        bool settingsGroups = false;
        // The settings pages whose entries a group of the command settled entry by entry
        // (SendGroup): each tells itself which of its entries the meter did not acknowledge.
        QList<QPointer<QWidget>> pagesSettledByEntry;
        QList<std::function<void(const QStringList&)>> notAllAcknowledged;
        // The blocks named as a box of subject names them.
        QStringList Acknowledged(const QString& subject) const;
        QList<RefusedBlock> Refused(const QString& subject) const;
    };
    QHash<int, CommandOutcome> m_commandOutcomes;
    QStringList* m_rehearsal = nullptr;
    // The run of the last command that writes settings groups (SendingGroup).
    int m_groupsRun = 0;
    // A command that writes settings groups ended without the meter acknowledging all of it: the
    // settings page shown, where a write of its group went unacknowledged, shows the model as
    // changes not sent, unless the group settled that page's entries entry by entry (SendGroup);
    // on a page the group did not settle (shown or made after the group was queued) which of the
    // group's blocks an entry went in is not known.
    void MarkGroupNotAcknowledged(const CommandOutcome& outcome);
    // The run of the command whose request was given up last: while that command still queues
    // (a box of it open), what it queues is not sent.
    int m_givenUpRun = 0;
    // A block of a command named in a box of subject: its registers, after the name of its group
    // where that is not the subject.
    static QString NamedInCommand(const QString& subject, const QString& owner, const QString& target);
    // Whether a request of the run waits on the page queues.
    bool RunWaiting(int run) const;
    // The command of run ended when nothing of it waits and nothing more is queued for it: one box
    // says what the meter refused of it, beside what it acknowledged.
    void EndCommandIfDone(int run);
    // A request of a user's command (a write, or a read it queued between its writes), or the
    // program's clock correction, given up after its tries without an answer: told as a refused
    // write is, and every request of the same command still waiting is dropped, never sent later
    // unasked (the box names its writes and what the meter acknowledged before).
    void WriteGivenUp();
    QHash<QString, QHash<QString, int>> m_readingMarks;
    // The running retrieval of the reading the request taken last belonged to, if any.
    RetrievalGuard* TakenRetrieval() const;
    QList<RetrievalGuard*> m_retrievals;
    QString m_takenReading;
    qint64 NowMs() const;

    QLineEdit* EditFocus;
    int m_deviceId;
    // The keys of this window's meter reports now shown as notices.
    QSet<QString> m_meterNotices;
    QTimer m_holdTimer;
    QStringList m_heldLog;
    QStringList m_heldPage;
    bool m_resting = false;
    // The logging pass owes the device its clock write; the request taken last is one.
    bool m_clockSyncQueued = false;
    bool m_clockWriteTaken = false;
    // Whose the clock write is that ClockSyncPending stands for, and whose the one built last
    // (ClockWriteText): a refusal of the program's own correction must not wait for a click.
    enum class ClockWriter { Nobody, Program, User };
    ClockWriter m_clockWriteOwed = ClockWriter::Nobody;
    ClockWriter m_clockWriteBuilt = ClockWriter::Nobody;
    QString m_clockWriteText;
    // The request taken last is the clock write built last, or its repetition.
    bool TakenClockWrite() const;
    // A clock write the series refused to build (a time the meter's clock cannot hold): told to
    // whoever owed it, as a refusal by the meter would be.
    void ReportUnsentClockWrite(ClockWriter owner, const QString& reason);
    bool m_restRenewed = false;
    bool m_restProbeTaken = false;
    // The request taken last is the owed identification probe.
    bool m_identityProbeTaken = false;
    // The request is the series' identification probe, whatever address it carries.
    bool IsIdentificationProbe(const QString& request) const;
    // The owed probe (ProbeOwed), whether its last try failed and when, and its failed tries in a
    // row.
    bool m_probeOwed = false;
    bool m_probeRetry = false;
    qint64 m_probeFailedMs = 0;
    int m_probeFailures = 0;
    // A try of the owed probe got no usable answer (lacking: refused as a register the device
    // lacks): it waits for the connection's rule, or the meter rests. True when it rests.
    bool ProbeTryFailed(bool lacking);
    // Takes the owed probe.
    void TakeProbe(QString& request);
    // The reads queued at the identity reply, and the marks of those waiting commands queued.
    QStringList m_identityReads;
    QStringList m_commandReads;
    // A read of the page shown, or one a command waits for, that the meter answered busy (or with
    // another exception that says nothing of the block: acknowledged, gateway, a device failure
    // not yet repeated): the meter has the block but did not tell it. It is asked again at a
    // silent meter's pace, one query time-out after the answer, and after four such answers in a
    // row one rest interval (ProbeRestMs) after each; until the meter answers it, refuses it as
    // lacking, or it is no longer wanted (its page left; the queues dropped: Stop, another meter).
    struct ReadAgain {
        QString read;
        bool command = false;
        int answers = 0;
        qint64 dueMs = 0;
    };
    QList<ReadAgain> m_readsAgain;
    void NoteReadAgain(const QString& request, uint16_t first);
    // Queues the reads asked again that are due and still wanted.
    void QueueReadsAgainDue();
    bool m_groupWaits = false;
    // The reads that learn the meter owed until answered with data, the earliest time each one
    // that rests may go again, those that wait for the connection's rule, each one's failures in
    // a row, when the last one failed, and the one taken last.
    QStringList m_learningOwed;
    QHash<QString, qint64> m_learningRestUntilMs;
    QStringList m_learningWaiting;
    QHash<QString, int> m_learningFailures;
    qint64 m_learningFailedMs = 0;
    QString m_takenLearningRead;
    // A try of a read that learns the meter failed (how: as the page says it): it waits for the
    // connection's rule or rests.
    void LearningReadFailed(bool lacking, const QString& how);
    // Per owed read that learns the meter, how its last try failed; and the text shown of it.
    QHash<QString, QString> m_learningFailureHow;
    QString m_learningFailureShown;
    // Shows the failure text of the reads that learn the meter when it changed.
    void ShowLearningFailure();
    void ForgetLearningReads();
    // Queues again the owed reads that learn the meter and are due (a sample begins, or a pass of
    // the page's reads ended).
    void QueueOwedLearningReads();
    // The exception code of the reply to the request taken last (0 for none).
    int m_takenException = 0;
    int m_identityRefusal = 0;
    void SetIdentityRefusal(int exceptionCode);
    // The identity a user's moment took away, and the firmware the settings model was laid out in.
    QString m_formerIdentity;
    QString m_modelFirmware;
    // The page's reads were not queued for want of an identity: they are once it comes.
    bool m_pageReadsOwed = false;
    // What a moment drops of what is queued for the meter.
    enum class QueueDrop {
        Reads,           // a user's moment: every read; the writes wait for the identity they were built for
        ReadsAndWrites,  // another meter answers: its writes go too, and the user is told whose they were
        Everything,      // polling stopped: all of it, untold
    };
    // Every queue that holds reads or writes for one meter (page, held page, logging, held
    // logging, command, learning, a retrieval's reading) is dropped here and nowhere else, so no
    // queue is left out at a moment. A sample's reads dropped were never sent: their cells stay
    // empty and they count as no failure of the meter.
    void DropMeterQueues(QueueDrop drop);
    // A page's reads appended to what waits, unless the same run already ends it (PageActivated).
    void QueuePageReads(const QStringList& reads);
    // Takes the first of one of these lists.
    void TakeQueued(QStringList& list, TRequestSource source, QString& request);
    bool m_lastFailureTimeout = false;
    // The meter's requests in a row, of any kind, that went unanswered (timed out): a meter
    // rests only when its last four all did, not for one block it ignores.
    int m_unansweredInRow = 0;
    bool m_writeRefused = false;
    // The name of the command that queued the write taken last: a refusal names it; and its run.
    QString m_takenWriteName;
    int m_takenWriteRun = 0;
    QString m_restProbe;
    qint64 m_restSinceMs = 0;
    qint64 m_logSampleBegunMs = 0;
    bool m_moduleResting = false;
    bool m_moduleProbeTaken = false;
    QString m_moduleProbe;
    qint64 m_moduleRestSinceMs = 0;
    // Per refused reading, the text its page shows.
    QHash<QString, QString> m_refusedReadings;
    std::optional<TextLogSpec> m_openedLogLayout;
    // A record goes under the headers of the layout its values are laid out in: when the window
    // holds another one than its logs were opened for, they go on in a new set (the device's and
    // its users'), and rows, the row the record goes on, follows. False with the reason when the
    // new set cannot be opened.
    bool FollowLogLayout(int& rows, QString* error);
};

// Description " (" device type "," connection "," address ")": a log file name left empty.
QString DefaultLogFileName(const TFormDeviceLogic& device);
