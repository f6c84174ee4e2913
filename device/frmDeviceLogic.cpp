#include "device/frmDeviceLogic.h"
#include "device/SettingsControls.h"

#include "foundation/ModalBoxes.h"
#include "foundation/ShellHooks.h"
#include "foundation/UserPrompt.h"
#include "foundation/WireWord.h"
#include "comm/PollClock.h"
#include "device/DevicePage.h"
#include "device/FrameRenewal.h"
#include "device/RetrievalGuard.h"
#include "device/SettingsWrite.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QCoreApplication>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The meter report of a refused clock correction, ended by one that succeeds.
const QString ClockCorrectionReportKey = QStringLiteral("clock-correction");

QHash<int, TFormDeviceLogic*>& deviceRegistry()
{
    static QHash<int, TFormDeviceLogic*> registry;
    return registry;
}

int nextDeviceId = 1;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The value of a request text's first byte; 0 when it is no two-digit hexadecimal number.
int firstByte(const QString& request)
{
    if (request.size() < 2 || !isHexDigit(request[0]) || !isHexDigit(request[1]))
        return 0;
    return request.left(2).toInt(nullptr, 16);
}

// The function code of a request text; 0 when it has none.
uint8_t functionOf(const QString& request)
{
    bool ok = false;
    const int function = request.mid(3, 2).toInt(&ok, 16);
    return ok ? uint8_t(function) : 0;
}

// What a request reads or writes, as a message names it: its registers or coils, by the
// hexadecimal addresses of the protocol.
QString targetText(const QString& request)
{
    const QStringList bytes = request.split(QLatin1Char(','));
    const auto word = [&bytes](int at) {
        return bytes.size() > at + 1 ? bytes[at].toInt(nullptr, 16) * 256 + bytes[at + 1].toInt(nullptr, 16) : 0;
    };
    const auto hex = [](int value) {
        return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
    };
    const int function = bytes.size() > 1 ? bytes[1].toInt(nullptr, 16) : 0;
    const int start = word(2);
    switch (function) {
    case 0x01:
    case 0x0F: {
        const int count = word(4);
        return count <= 1 ? QStringLiteral("coil %1").arg(hex(start))
                          : QStringLiteral("coils %1 to %2").arg(hex(start), hex(start + count - 1));
    }
    case 0x05:
        return QStringLiteral("coil %1").arg(hex(start));
    case 0x06:
        return QStringLiteral("register %1").arg(hex(start));
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x10: {
        const int count = word(4);
        return count <= 1 ? QStringLiteral("register %1").arg(hex(start))
                          : QStringLiteral("registers %1 to %2").arg(hex(start), hex(start + count - 1));
    }
    default:
        return QStringLiteral("the request of function %1")
            .arg(QStringLiteral("%1").arg(function, 2, 16, QLatin1Char('0')).toUpper());
    }
}

QString hexByte(uint8_t value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Deletes everything up to and including the first occurrence of the marker.
void dropThrough(QString& text, QChar marker)
{
    const auto at = text.indexOf(marker);
    if (at >= 0)
        text.remove(0, at + 1);
}

} // namespace

TFormDeviceLogic::TFormDeviceLogic(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass)
    : QWidget(parent),
      ModelIndex(modelIndex),
      UIFrameClass(std::move(uiFrameClass)),
      ReportedModelIndex(modelIndex),
      m_deviceId(nextDeviceId++)
{
    deviceRegistry().insert(m_deviceId, this);
    m_holdTimer.setSingleShot(true);
    connect(&m_holdTimer, &QTimer::timeout, this, &TFormDeviceLogic::ReleaseHeldRequests);
    resize(764, 459);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Holds the focus while the window has no frame; entering it builds the frame again.
    EditFocus = new QLineEdit(this);
    EditFocus->setFrame(false);
    EditFocus->setGeometry(0, 0, 121, 21);
    EditFocus->installEventFilter(this);
}

TFormDeviceLogic::~TFormDeviceLogic()
{
    deviceRegistry().remove(m_deviceId);
    // Its reports end with the window.
    if (!m_meterNotices.isEmpty())
        Shell().ClearNotice(QStringLiteral("meter/%1").arg(m_deviceId));
    // A window closed while still registered must not stay in its connection's list.
    if (Connection)
        Connection->RemoveDevice(this);
    // The frame refers to this window: it goes first, box or no box.
    delete std::exchange(UIFrame, nullptr);
}

TFormDeviceLogic* TFormDeviceLogic::FindDevice(int deviceId)
{
    return deviceRegistry().value(deviceId, nullptr);
}

void TFormDeviceLogic::FormCreate()
{
    if (s_deferred == 0)
        ShowDeviceUI();
}

// --- virtual operations -----------------------------------------------------------------

void TFormDeviceLogic::BuildPollRequest(QString& request)
{
    request.clear();
}

bool TFormDeviceLogic::PageActivated()
{
    if (!Connection || !Connection->IsPolling())
        return false;
    // The reads of a page are built for the model and firmware the meter reported: a meter not
    // identified yet gets them once its identity comes (AfterResponse).
    if (!Identified()) {
        m_pageReadsOwed = true;
        return false;
    }
    m_pageReadsOwed = false;
    QueuePageReads(PageReads(PolledPage()));
    return true;
}

int TFormDeviceLogic::PolledPage() const
{
    return CurrentPageIndex();
}

void TFormDeviceLogic::QueuePageReads(const QStringList& reads)
{
    // What waits goes out held requests first, then the page queue.
    const QStringList waiting = m_heldPage + PageQueue;
    // The identity's reply and the frame it made anew both show the page: its run is queued once.
    if (reads.isEmpty() || (waiting.size() >= reads.size() && waiting.sliced(waiting.size() - reads.size()) == reads))
        return;
    // Each decoder takes what it shows from its own block and those it names, whatever came before
    // it, so the page's reads join the end of what waits as they are; a copy still waiting (another
    // page's, a reading's, a command's) keeps its place and its marks.
    (PageReadsJoinHeldQueue ? WriteQueue() : PageQueue) += reads;
}

QStringList TFormDeviceLogic::PageReads(int /*page*/) const
{
    return {};
}

bool TFormDeviceLogic::PollingStarted()
{
    // The probe is owed from the meter's state, not from a queue: no sample's end, Stop Data
    // Logging or page change can drop it.
    m_probeOwed = !IdentificationProbe().isEmpty();
    m_probeFailures = 0;
    PageActivated();
    return Connection && Connection->IsPolling();
}

void TFormDeviceLogic::PollingStopped()
{
    m_holdTimer.stop();
    DropMeterQueues(QueueDrop::Everything);
    m_pageReadsOwed = false;
    m_probeOwed = false;
    m_probeRetry = false;
    m_probeFailures = 0;
    m_takenReading.clear();
    ClockSyncPending = false;
    m_clockSyncQueued = false;
    m_clockWriteOwed = ClockWriter::Nobody;
    PasswordAccepted = false;
    ProbePending = false;
    m_resting = false;
    m_restRenewed = false;
    m_restProbeTaken = false;
    m_identityProbeTaken = false;
    m_moduleResting = false;
    m_moduleProbeTaken = false;
    m_unansweredInRow = 0;
    m_refusedReadings.clear();
    SetIdentityRefusal(0);
}

void TFormDeviceLogic::HoldRequests(int pauseMs)
{
    m_heldLog += LogQueue;
    m_heldPage += PageQueue;
    LogQueue.clear();
    PageQueue.clear();
    m_holdTimer.start(pauseMs);
}

void TFormDeviceLogic::QueueReading(const QString& reading, const QStringList& requests)
{
    QStringList queued = requests;
    const auto refused = m_refusedReadings.constFind(reading);
    if (refused != m_refusedReadings.constEnd()) {
        queued.removeIf([](const QString& request) { return IsWriteFunction(functionOf(request)); });
        // A page shown anew tells again why its values are missing.
        ShowReadFailure(*refused);
    }
    WriteQueue() += queued;
    // A page's own reading is queued while that page is shown: its writes carry the page's name.
    NoteOwners(!m_writingCommand.isEmpty() ? m_writingCommand
               : UIFrame && UIFrame->LabelSheetPath ? UIFrame->LabelSheetPath->text()
                                                    : QString(),
               queued, false);
    auto& marks = m_readingMarks[reading];
    for (const QString& request : queued)
        marks[request]++;
}

void TFormDeviceLogic::QueueRetrieval(const QString& reading, const std::function<QStringList()>& build)
{
    QStringList requests;
    try {
        requests = build();
    } catch (const WireRangeError&) {
        const QList<RetrievalGuard*> retrievals = m_retrievals;
        for (RetrievalGuard* retrieval : retrievals)
            if (m_retrievals.contains(retrieval) && retrieval->Running() && retrieval->Reading() == reading)
                retrieval->End(RetrievalGuard::UnaskableText());
        return;
    }
    QueueReading(reading, requests);
}

void TFormDeviceLogic::DropReading(const QString& reading)
{
    DropMarked(reading, false);
    m_readingMarks.remove(reading);
    m_refusedReadings.remove(reading);
    if (m_takenReading == reading)
        m_takenReading.clear();
}

void TFormDeviceLogic::DropMarked(const QString& reading, bool writesOnly)
{
    auto& marks = m_readingMarks[reading];
    const auto drop = [&marks, writesOnly](QStringList& queue) {
        for (qsizetype i = 0; i < queue.size();) {
            auto mark = marks.find(queue[i]);
            if (mark != marks.end() && *mark > 0 && (!writesOnly || IsWriteFunction(functionOf(queue[i])))) {
                --*mark;
                queue.removeAt(i);
            } else {
                ++i;
            }
        }
    };
    drop(PageQueue);
    drop(m_heldPage);
}

void TFormDeviceLogic::WatchRetrieval(RetrievalGuard* retrieval)
{
    if (!m_retrievals.contains(retrieval))
        m_retrievals << retrieval;
}

void TFormDeviceLogic::UnwatchRetrieval(RetrievalGuard* retrieval) { m_retrievals.removeAll(retrieval); }

RetrievalGuard* TFormDeviceLogic::TakenRetrieval() const
{
    if (m_takenReading.isEmpty())
        return nullptr;
    for (RetrievalGuard* retrieval : m_retrievals)
        if (retrieval->Running() && retrieval->Reading() == m_takenReading)
            return retrieval;
    return nullptr;
}

int TFormDeviceLogic::QueuedReadingRequests(const QString& reading) const
{
    int count = 0;
    for (int copies : m_readingMarks.value(reading))
        count += copies;
    return count;
}

void TFormDeviceLogic::QueueNamed(const QString& command, const QStringList& requests)
{
    if (m_rehearsal) {
        *m_rehearsal += requests;
        return;
    }
    // A command given up while it still queues (its box open) sends nothing more.
    if (m_commandDepth > 0 && m_givenUpRun != 0 && m_commandRun == m_givenUpRun) {
        LostCount += int(requests.size());
        return;
    }
    WriteQueue() += requests;
    // The reads a user's command queues among its writes are of it.
    const bool writes = std::any_of(requests.cbegin(), requests.cend(),
                                    [](const QString& request) { return IsWriteFunction(functionOf(request)); });
    NoteOwners(command, requests, m_commandDepth > 0 || writes);
}

void TFormDeviceLogic::NoteOwners(const QString& command, const QStringList& requests, bool readsToo)
{
    // Writes queued outside every WritingCommand are a command of their own.
    const int run = m_commandDepth > 0 ? m_commandRun : ++m_commandRun;
    bool owned = false;
    for (const QString& request : requests)
        if (readsToo || IsWriteFunction(functionOf(request))) {
            m_writeOwners[request].append({command, run});
            owned = true;
        }
    if (!owned)
        return;
    auto outcome = m_commandOutcomes.find(run);
    if (outcome == m_commandOutcomes.end()) {
        outcome = m_commandOutcomes.insert(run, {command, {}, {}});
        outcome->settingsGroups = run == m_groupsRun;
    }
    for (const QString& request : requests)
        if (IsWriteFunction(functionOf(request)))
            outcome->queuedWrites.append({command, request});
}

void TFormDeviceLogic::MarkGroupNotAcknowledged(const CommandOutcome& outcome)
{
    auto* page = UIFrame ? qobject_cast<TDevicePage*>(UIFrame->CurrentPage.data()) : nullptr;
    if (!outcome.settingsGroups || !page)
        return;
    const QString group = page->CommandName();
    const bool unacknowledged =
        std::any_of(outcome.queuedWrites.cbegin(), outcome.queuedWrites.cend(), [&](const auto& queued) {
            return queued.first == group
                   && std::none_of(outcome.acknowledgedRequests.cbegin(), outcome.acknowledgedRequests.cend(),
                                   [&](const QString& sent) { return SameRequest(queued.second, sent); });
        });
    if (!unacknowledged)
        return;
    // What a part of the page holds besides its controls went with the group, in no block told apart.
    for (QWidget* child : page->findChildren<QWidget*>())
        if (auto* part = dynamic_cast<SettingsPart*>(child))
            part->ChangesNotAcknowledged();
    // A page whose entries were settled by the blocks they went in keeps what that made of them.
    if (!outcome.pagesSettledByEntry.contains(page))
        SettingsRecord::MarkAllChanged(page);
    page->RefreshUnsentNotice();
}

TFormDeviceLogic::WriteOwner TFormDeviceLogic::TakeOwner(const QString& request)
{
    const auto owners = m_writeOwners.find(request);
    if (owners == m_writeOwners.end())
        return {};
    // Copies a caller emptied from the queues without the kit left their names first in line.
    const qsizetype left = PageQueue.count(request) + m_heldPage.count(request);
    while (owners->size() > left + 1)
        owners->removeFirst();
    const WriteOwner owner = owners->takeFirst();
    if (owners->isEmpty())
        m_writeOwners.erase(owners);
    // A read of a command that ended (its copy dropped from the queues meanwhile) is nobody's.
    if (!IsWriteFunction(functionOf(request)) && !m_commandOutcomes.contains(owner.run))
        return {};
    return owner;
}

QString TFormDeviceLogic::NamedInCommand(const QString& subject, const QString& owner, const QString& target)
{
    return owner.isEmpty() || owner == subject ? target : owner + QStringLiteral(": ") + target;
}

QStringList TFormDeviceLogic::CommandOutcome::Acknowledged(const QString& subject) const
{
    QStringList named;
    for (const auto& [owner, target] : acknowledged)
        named << NamedInCommand(subject, owner, target);
    return named;
}

QList<TFormDeviceLogic::RefusedBlock> TFormDeviceLogic::CommandOutcome::Refused(const QString& subject) const
{
    QList<RefusedBlock> named;
    for (const auto& [owner, block] : refused)
        named.append({NamedInCommand(subject, owner, block.named), block.function, block.exception});
    return named;
}

void TFormDeviceLogic::WhenNotAllAcknowledged(int run, std::function<void(const QStringList&)> then)
{
    const auto outcome = m_commandOutcomes.find(run);
    if (outcome != m_commandOutcomes.end() && then)
        outcome->notAllAcknowledged.append(std::move(then));
}

bool TFormDeviceLogic::IsWriteRequest(const QString& request) { return IsWriteFunction(functionOf(request)); }

bool TFormDeviceLogic::SameRequest(const QString& queued, const QString& sent)
{
    return queued.section(u',', 1) == sent.section(u',', 1);
}

TFormDeviceLogic::Rehearsal::Rehearsal(TFormDeviceLogic& logic, QStringList& requests)
    : m_logic(&logic)
    , m_outer(std::exchange(logic.m_rehearsal, &requests))
{
}

TFormDeviceLogic::Rehearsal::~Rehearsal()
{
    if (m_logic)
        m_logic->m_rehearsal = m_outer;
}

bool TFormDeviceLogic::RunWaiting(int run) const
{
    for (auto owners = m_writeOwners.cbegin(); owners != m_writeOwners.cend(); ++owners) {
        // The owners of a text name its last queued copies (TakeOwner).
        const qsizetype copies = PageQueue.count(owners.key()) + m_heldPage.count(owners.key());
        const qsizetype first = std::max<qsizetype>(0, owners->size() - copies);
        for (qsizetype i = first; i < owners->size(); ++i)
            if (owners->at(i).run == run)
                return true;
    }
    return false;
}

void TFormDeviceLogic::EndCommandIfDone(int run)
{
    const auto outcome = m_commandOutcomes.constFind(run);
    if (outcome == m_commandOutcomes.cend() || (m_commandDepth > 0 && m_commandRun == run) || RunWaiting(run))
        return;
    const CommandOutcome ended = *outcome;
    m_commandOutcomes.erase(outcome);
    if (ended.refused.isEmpty())
        return;
    const QString text = CommandOutcomeText(ended.name, ended.Acknowledged(ended.name), ended.Refused(ended.name), {}, {});
    // Shown after the reply handler has returned, so the query loop is never re-entered.
    QMetaObject::invokeMethod(
        this,
        [this, text, ended] {
            for (const auto& run : ended.notAllAcknowledged)
                run(ended.acknowledgedRequests);
            MarkGroupNotAcknowledged(ended);
            Prompt().message(QStringLiteral("Confirm"), text, UserPrompt::Icon::None, UserPrompt::Buttons::Ok);
        },
        Qt::QueuedConnection);
}

TFormDeviceLogic::WritingCommand::WritingCommand(TFormDeviceLogic& logic, const QString& name)
    : m_logic(&logic)
    , m_outer(std::exchange(logic.m_writingCommand, name))
{
    if (logic.m_commandDepth++ == 0)
        ++logic.m_commandRun;
}

TFormDeviceLogic::WritingCommand::~WritingCommand()
{
    if (m_logic) {
        m_logic->m_writingCommand = m_outer;
        // A command whose requests were all answered while it still queued (a box of it open)
        // ends now.
        if (--m_logic->m_commandDepth == 0)
            m_logic->EndCommandIfDone(m_logic->m_commandRun);
    }
}

void TFormDeviceLogic::SendingGroup(std::optional<WritingCommand>& command, const QString& path)
{
    SettingsPath = path;
    m_groupWaits = false;
    // The groups after the first go on the run of the first.
    const bool sameRun = command.has_value();
    const int run = m_commandRun;
    command.reset();
    command.emplace(*this, UIFrame ? UIFrame->SettingsPageLabel(path) : QStringLiteral("Settings > ") + path);
    if (sameRun)
        m_commandRun = run;
    m_groupsRun = m_commandRun;
}

bool TFormDeviceLogic::SendGroup(std::optional<WritingCommand>& command, const QString& path,
                                 const std::function<bool()>& send)
{
    SendingGroup(command, path);
    // The group's page shown shows the model the group is written from.
    const QPointer<TDevicePage> page = UIFrame ? qobject_cast<TDevicePage*>(UIFrame->CurrentPage.data()) : nullptr;
    if (!page || page->CommandName() != m_writingCommand)
        return send();
    const qint64 before = WritesQueued(*this);
    const QStringList notReported = SettingsFieldsNotReported();
    // What the user changed in a part of the page that keeps its own record (a time-of-use editor)
    // goes with the group as the page shows it; a group that queues nothing gives the model back.
    QList<SettingsPart*> parts;
    for (QWidget* child : page->findChildren<QWidget*>())
        if (auto* part = dynamic_cast<SettingsPart*>(child))
            parts << part;
    const std::function<void()> giveBack = parts.isEmpty() ? std::function<void()>() : KeepSettingsModel();
    const std::function<bool()> sendWithParts = [&] {
        try {
            if (!SendReportingRefusal(*this, [&] {
                    for (SettingsPart* part : parts)
                        part->StoreChangesToModel();
                })) {
                if (giveBack)
                    giveBack();
                return false;
            }
            const bool queued = send();
            if (WritesQueued(*this) == before && giveBack)
                giveBack();
            return queued;
        } catch (...) {
            if (giveBack)
                giveBack();
            throw;
        }
    };
    bool sent = false;
    if (!SettingsRecord::HoldsChanges(page)) {
        sent = sendWithParts();
    } else {
        bool settled = false;
        sent = page->SendGroupShown(sendWithParts, settled);
        const auto outcome = m_commandOutcomes.find(m_commandRun);
        if (settled && page && outcome != m_commandOutcomes.end())
            outcome->pagesSettledByEntry << page.data();
    }
    if (WritesQueued(*this) > before)
        NoteFieldsEnteredSince(notReported);
    // A time-of-use editor inside the page keeps its own record: its entries went with the group
    // (and are marked not sent again with the page where the meter does not acknowledge it).
    if (page && WritesQueued(*this) > before) {
        SettingsRecord::SettleParts(page);
        for (SettingsPart* part : parts)
            part->ChangesSentWithGroup();
    }
    return sent;
}

QString TFormDeviceLogic::RequestTargetText(const QString& request)
{
    return targetText(request);
}

QString TFormDeviceLogic::UnansweredWriteText(const QString& what, const QString& target, const QStringList& notSent)
{
    return CommandOutcomeText(what, {}, {}, QStringLiteral("the write of ") + target, notSent);
}

QString TFormDeviceLogic::CommandOutcomeText(const QString& what, const QStringList& acknowledged,
                                             const QList<RefusedBlock>& refused, const QString& unanswered,
                                             const QStringList& notSent)
{
    if (unanswered.isEmpty() && refused.size() == 1 && acknowledged.isEmpty() && notSent.isEmpty())
        return RefusedWriteText(what, refused.first().function, refused.first().exception);
    const QString subject = what.isEmpty() ? QStringLiteral("The write") : what;
    QStringList said;
    // The meter's own words for a multiple write over its limits stay as they are, first.
    const bool overLimit = std::any_of(refused.cbegin(), refused.cend(), [](const RefusedBlock& block) {
        return (block.function & 0x7F) == 0x10 && block.exception == 4;
    });
    if (overLimit)
        said << QStringLiteral("Parameters are over limit. Writing failed.");
    if (!unanswered.isEmpty())
        said << QStringLiteral("%1: the device did not answer %2.").arg(subject, unanswered);
    if (!refused.isEmpty()) {
        QStringList blocks;
        for (const RefusedBlock& block : refused)
            blocks << QStringLiteral("%1 (%2)").arg(block.named, ExceptionMeaning(block.exception));
        said << QStringLiteral("%1 the write of %2.")
                    .arg(unanswered.isEmpty() ? subject + QStringLiteral(": the device refused")
                                              : QStringLiteral("The device refused"),
                         blocks.join(QStringLiteral("; ")));
    }
    if (!acknowledged.isEmpty())
        said << QStringLiteral("Written: %1.").arg(acknowledged.join(QStringLiteral("; ")));
    else if (!overLimit)
        said << QStringLiteral("Writing failed.");
    if (!notSent.isEmpty())
        said << QStringLiteral("Not sent either, of the same command: %1.").arg(notSent.join(QStringLiteral("; ")));
    return said.join(u' ');
}

void TFormDeviceLogic::WriteGivenUp()
{
    const bool write = IsWriteFunction(functionOf(LastRequest));
    // A read of nobody's command is the page's: its values stay missing, nothing else ends.
    if (LastRequest.isEmpty() || !m_takenReading.isEmpty() || (!write && m_takenWriteRun == 0))
        return;
    const QString target = targetText(LastRequest);
    const auto showBox = [](const QString& text) {
        return [text] {
            Prompt().message(QStringLiteral("Confirm"), text, UserPrompt::Icon::None, UserPrompt::Buttons::Ok);
        };
    };
    if (TakenClockWrite()) {
        if (m_clockWriteBuilt == ClockWriter::Program) {
            // Nobody clicked for the program's own correction: reported as its refusal is.
            const QString text = UnansweredWriteText(QStringLiteral("Clock correction"), target, {});
            ReportFromMeter(ClockCorrectionReportKey, windowTitle() + QStringLiteral(": ") + text, showBox(text));
        } else {
            QMetaObject::invokeMethod(this, showBox(UnansweredWriteText(QStringLiteral("Clock"), target, {})),
                                      Qt::QueuedConnection);
        }
        return;
    }
    // The requests of the same command still waiting (its writes and its reads): not sent later
    // unasked.
    QStringList notSent;
    QHash<QString, qsizetype> seen;
    for (QStringList* queue : {&m_heldPage, &PageQueue}) {
        for (qsizetype i = 0; i < queue->size();) {
            const QString request = queue->at(i);
            const auto owners = m_writeOwners.find(request);
            if (owners == m_writeOwners.end()) {
                ++i;
                continue;
            }
            // The copies of a text on the held queue come first, then those on the page queue.
            const qsizetype copies = PageQueue.count(request) + m_heldPage.count(request);
            const qsizetype at = owners->size() - copies + seen.value(request);
            if (at < 0 || at >= owners->size() || owners->at(at).run != m_takenWriteRun) {
                seen[request]++;
                ++i;
                continue;
            }
            const WriteOwner owner = owners->takeAt(at);
            if (owners->isEmpty())
                m_writeOwners.erase(owners);
            queue->removeAt(i);
            // The box names the writes; the command's own read-backs go with them unnamed.
            if (IsWriteFunction(functionOf(request)))
                notSent << NamedInCommand(m_takenWriteName, owner.name, targetText(request));
            LostCount++;
        }
    }
    const CommandOutcome outcome = m_commandOutcomes.take(m_takenWriteRun);
    // Still queueing (a box of it open): what it queues later is not sent either.
    if (m_commandDepth > 0 && m_commandRun == m_takenWriteRun)
        m_givenUpRun = m_takenWriteRun;
    const QString unanswered = (write ? QStringLiteral("the write of ") : QStringLiteral("the read of ")) + target;
    QMetaObject::invokeMethod(
        this,
        [box = showBox(CommandOutcomeText(m_takenWriteName, outcome.Acknowledged(m_takenWriteName),
                                          outcome.Refused(m_takenWriteName), unanswered, notSent)),
         this, outcome] {
            for (const auto& run : outcome.notAllAcknowledged)
                run(outcome.acknowledgedRequests);
            MarkGroupNotAcknowledged(outcome);
            box();
        },
        Qt::QueuedConnection);
}

void TFormDeviceLogic::UnmarkTaken(const QString& request)
{
    const WriteOwner owner = TakeOwner(request);
    m_takenWriteName = owner.name;
    m_takenWriteRun = owner.run;
    m_takenReading.clear();
    for (auto reading = m_readingMarks.begin(); reading != m_readingMarks.end(); ++reading) {
        auto mark = reading->find(request);
        if (mark != reading->end() && *mark > 0) {
            if (--*mark == 0)
                reading->erase(mark);
            m_takenReading = reading.key();
            return;
        }
    }
}

void TFormDeviceLogic::ReleaseHeldRequests()
{
    m_holdTimer.stop();
    if (Connection && Connection->IsPolling()) {
        LogQueue = m_heldLog + LogQueue;
        PageQueue = m_heldPage + PageQueue;
    }
    m_heldLog.clear();
    m_heldPage.clear();
}

void TFormDeviceLogic::DropLogRequests()
{
    LogQueue.clear();
    m_heldLog.clear();
}

void TFormDeviceLogic::QueueSampleReads(const QStringList& requests)
{
    if (Identified()) {
        LogQueue += requests;
        return;
    }
    // Built for no meter yet: a silent one's sample is lost data all the same.
    if (m_resting) {
        LogFailedRequests += int(requests.size());
        LostCount += int(requests.size());
        Shell().UpdateDeviceRow(this);
    }
}

void TFormDeviceLogic::F01Response(uint16_t startAddr, const QList<bool>& values)
{
    if (m_reportedCoils.size() < startAddr + values.size())
        m_reportedCoils.resize(startAddr + values.size());
    std::copy(values.begin(), values.end(), m_reportedCoils.begin() + startAddr);
    if (m_reportedCoilsKnown.size() < startAddr + values.size())
        m_reportedCoilsKnown.resize(startAddr + values.size());
    std::fill(m_reportedCoilsKnown.begin() + startAddr, m_reportedCoilsKnown.begin() + startAddr + values.size(), true);
    if (UIFrame)
        UIFrame->CoilsResponse(startAddr, values);
}

void TFormDeviceLogic::F02Response(uint16_t startAddr, const QList<bool>& values)
{
    if (UIFrame)
        UIFrame->InputsResponse(startAddr, values);
}

void TFormDeviceLogic::F03Response(uint16_t startAddr, const QList<uint16_t>& values)
{
    if (UIFrame)
        UIFrame->RegistersResponse(startAddr, values);
    if (ReportedModelIndex != ModelIndex || RebuildUIPending) {
        Shell().AdoptReportedModel(this, ReportedModelIndex);
    } else {
        // The frame stays: what the block changed is shown on the settings page shown.
        ShowReadByAgain(startAddr, values.size(), true);
    }
    ResumeCarriedView(*this);
}

void TFormDeviceLogic::MoveToAddress(uint8_t address)
{
    if (address == DeviceAddress)
        return;
    // Another meter may answer there: while polling it is probed (ForgetMeter; the frame made
    // anew is no new polling and owes nothing).
    ForgetMeter();
    DeviceAddress = address;
    RenewFrame(*this);
}

void TFormDeviceLogic::ForgetMeter()
{
    ForgetMeterReports();
    // The settings model stays laid out in the firmware it has; what is read waits for the next
    // identity.
    if (!ModelFirmware().isEmpty())
        m_modelFirmware = ModelFirmware();
    if (!IdentityText.isEmpty()) {
        m_formerIdentity = IdentityText;
        RebuildUIPending = true;
    }
    IdentityText.clear();
    FirmwareVersion.clear();
    // A model the old meter named unknown says nothing of the meter that answers now.
    ReportKnownIdentity();
    DropMeterQueues(QueueDrop::Reads);
    const bool polling = Connection && Connection->IsPolling();
    // Only the probe goes until the identity comes: owed now where polling runs, else at Connect.
    m_probeOwed = polling && !IdentificationProbe().isEmpty();
    m_probeRetry = false;
    m_probeFailures = 0;
    m_resting = false;
    m_unansweredInRow = 0;
    m_pageReadsOwed = polling;
}

void TFormDeviceLogic::DropMeterQueues(QueueDrop drop)
{
    // The logging reads were built for the meter that answered before (or wait for one that
    // never did): never sent, they cost the meter nothing, and the sample's row shows no value.
    LogQueue.clear();
    m_heldLog.clear();
    m_commandReads.clear();
    m_readsAgain.clear();
    m_identityReads.clear();
    ForgetLearningReads();
    QStringList owners;
    if (drop == QueueDrop::Reads) {
        const auto isRead = [](const QString& request) { return !IsWriteFunction(functionOf(request)); };
        PageQueue.removeIf(isRead);
        m_heldPage.removeIf(isRead);
        for (auto marks = m_readingMarks.begin(); marks != m_readingMarks.end(); ++marks)
            marks->removeIf([&isRead](const auto& mark) { return isRead(mark.key()); });
        // A command whose writes were all answered and whose read-backs went ends now.
        for (const int run : m_commandOutcomes.keys())
            EndCommandIfDone(run);
    } else {
        // The writes were built for the meter that answered before, or for the firmware the
        // model was laid out in: none goes to this one, and the user is told whose they were.
        const auto takeOwners = [this, &owners](const QStringList& queue) {
            for (const QString& request : queue) {
                if (!IsWriteFunction(functionOf(request)))
                    continue;
                const QString owner = TakeOwner(request).name;
                const QString name = owner.isEmpty() ? QStringLiteral("The write") : owner;
                if (!owners.contains(name))
                    owners << name;
            }
        };
        if (drop == QueueDrop::ReadsAndWrites) {
            takeOwners(PageQueue);
            takeOwners(m_heldPage);
        }
        PageQueue.clear();
        m_heldPage.clear();
        m_writeOwners.clear();
        m_commandOutcomes.clear();
        m_readingMarks.clear();
    }
    // A retrieval's reads are gone: it ends, and starts afresh when asked again.
    const QList<RetrievalGuard*> retrievals = m_retrievals;
    for (RetrievalGuard* retrieval : retrievals)
        if (m_retrievals.contains(retrieval))
            retrieval->End();
    if (owners.isEmpty())
        return;
    const QString title = windowTitle();
    const qsizetype close = title.indexOf(QLatin1Char(')'));
    const QString caption = close >= 0 ? title.left(close + 1) : title;
    const QString text = DroppedWritesText(owners);
    // Shown after the reply handler has returned, so the query loop is never re-entered.
    QMetaObject::invokeMethod(
        this, [caption, text] { Prompt().message(caption, text, UserPrompt::Icon::Warning, UserPrompt::Buttons::Ok); },
        Qt::QueuedConnection);
}

QString TFormDeviceLogic::DroppedWritesText(const QStringList& commands)
{
    return QStringLiteral("Another meter answers now: its identity differs from the one the settings were "
                          "made for. These writes were not sent: %1. Check the settings and send them again.")
        .arg(commands.join(QStringLiteral(", ")));
}

void TFormDeviceLogic::ForgetMeterReports()
{
    // The frame's pages showed what goes (FrameRenewal.h); a window that has heard no meter yet
    // shows nothing of one and keeps its frame.
    if (!IdentityText.isEmpty() || m_record.HasWords() || !m_reportedCoilsKnown.isEmpty())
        RebuildUIPending = true;
    m_reportedCoils.clear();
    m_reportedCoilsKnown.clear();
    m_record.NewMoment();
    SetIdentityRefusal(0);
    // What failed or rests of the reads that learn the meter failed at the meter before.
    ForgetLearningReads();
    // The password the meter reported (written back over the network, checked by the write
    // gate) and the one accepted for it are that meter's too.
    MeterPassword.clear();
    PasswordAccepted = false;
    ForgetSeriesReports();
}

void RenewFrame(TFormDeviceLogic& device)
{
    if (device.RebuildUIPending && device.UIFrame)
        Shell().AdoptReportedModel(&device, device.ModelIndex);
}

void TFormDeviceLogic::IdentityReported(const QString& text)
{
    const QString before = IdentityText.isEmpty() ? m_formerIdentity : IdentityText;
    if (!before.isEmpty() && text != before) {
        ForgetMeterReports();
        m_record.Reported(m_decodingStart, m_decodingWords);
        DropMeterQueues(QueueDrop::ReadsAndWrites);
        m_pageReadsOwed = true;
    }
    IdentityText = text;
    SetIdentityRefusal(0);
    // From now on the model is laid out in the firmware the meter names.
    m_formerIdentity.clear();
    m_modelFirmware.clear();
}

void TFormDeviceLogic::F10Response(uint16_t startAddr, uint16_t count)
{
    // The meter now answers at the address its writer queued (one never queued must not leave
    // it unreachable); what is queued waits while it switches, and the caption follows.
    if (WriteMovesDevice(startAddr, count)) {
        if (IsValidAddress(PendingAddress))
            DeviceAddress = PendingAddress;  // the same meter: what it reported stays
        HoldRequests(AddressChangePauseMs);
        CaptionRefreshPending = true;
    }
    if (PausingWriteBlocks.contains(startAddr))
        HoldRequests(AddressChangePauseMs);
    if (UIFrame)
        UIFrame->WriteResponse(startAddr, count);
}

void TFormDeviceLogic::AfterResponse()
{
    // The null query was neither sent nor answered: the link state stays as it was.
    // A query that ends after polling was stopped leaves the emptied queues alone, so that no
    // failed write is carried into the next session.
    const bool stopped = Connection && !Connection->IsPolling();
    const bool restProbe = m_restProbeTaken;
    const bool identityProbe = m_identityProbeTaken;
    const bool moduleProbe = m_moduleProbeTaken;
    m_restProbeTaken = false;
    m_identityProbeTaken = false;
    m_moduleProbeTaken = false;
    const bool module = IsModuleRequest(LastRequest);
    // The module behind the meter is another unit: its silence is not the meter's.
    // Nor is a read that learns the meter and goes unanswered: it waits or rests on its own.
    const bool learningFailed = RequestSource == rsIdentityReads && RequestFailed;
    if (!LastRequest.isEmpty() && !module && !learningFailed)
        m_unansweredInRow = RequestFailed && m_lastFailureTimeout ? m_unansweredInRow + 1 : 0;
    const bool silent = m_unansweredInRow >= 4;
    const auto restAfterGivingUp = [this] {
        StartResting(LastRequest);
        // The silence began with this read's own tries: the meter may only ignore that block
        // (one it does not support), so its probe tells at once whether it still answers.
        if (m_unansweredInRow == 4)
            ProbeWithoutRest();
    };
    if (!LastRequest.isEmpty()) {
        if (RequestFailed && stopped) {
            RetryCount = 0;
        } else if (m_writeRefused) {
            // A refused write is answered but failed: given up at once, never repeated.
            LinkState = lsFailure;
            LostCount++;
            RetryCount = 0;
        } else if (!RequestFailed) {
            LinkState = lsNormal;
            RetryCount = 0;
            ProbePending = false;
            // A block of a user's command the meter acknowledged: its box names it.
            const auto outcome = m_commandOutcomes.find(m_takenWriteRun);
            if (outcome != m_commandOutcomes.end() && m_takenException == 0 && IsWriteFunction(functionOf(LastRequest))) {
                outcome->acknowledged.append({m_takenWriteName, targetText(LastRequest)});
                outcome->acknowledgedRequests << LastRequest;
            }
            if (RequestSource == rsIdentityReads) {
                // Owed until answered with data; a refusal as lacking rests at once.
                const int code = m_takenException;
                if (code == 0) {
                    m_learningOwed.removeAll(m_takenLearningRead);
                    m_learningFailures.remove(m_takenLearningRead);
                    m_learningFailureHow.remove(m_takenLearningRead);
                    ShowLearningFailure();
                } else {
                    LearningReadFailed(ExceptionSaysLacking(code), ExceptionMeaning(code));
                }
            }
            // An answered probe (or any answer at rest) leaves the probe owed only while the meter
            // is still not identified. An exception is no usable answer: the owed probe's try
            // failed, and a probe at rest leaves the meter resting for another rest time.
            if (identityProbe || restProbe) {
                const int code = m_takenException;
                SetIdentityRefusal(Identified() ? 0 : code);
                if (code == 0) {
                    m_probeFailures = 0;
                    m_probeOwed = !Identified();
                    m_probeRetry = m_probeOwed;
                    m_probeFailedMs = NowMs();
                } else if (identityProbe) {
                    // Resting, the meter stays so: the reply was no answer.
                    m_restRenewed = ProbeTryFailed(ExceptionSaysLacking(code));
                } else if (IsIdentificationProbe(LastRequest)) {
                    m_restRenewed = true;
                    m_restSinceMs = NowMs();
                    LinkState = lsFailure;
                }
            }
            if (TakenClockWrite())
                ClearMeterReport(ClockCorrectionReportKey);
            // An answer ends the rest, unless the reply itself reported an unknown model.
            if (!m_restRenewed)
                m_resting = false;
            if (module && m_moduleResting) {
                m_moduleResting = false;
                ShowReadFailure(QString());
            }
            // The meter answers, but its module still does not: the device is not all right.
            if (m_moduleResting)
                LinkState = lsFailure;
        } else if (module && RequestSource != rsLogQueue) {
            ModuleRequestFailed(moduleProbe);
        } else if (identityProbe) {
            // The probe stays owed: its next try goes after the other meters' reads, and after
            // four failed tries in a row (garbled as well as unanswered) the meter rests and is
            // probed at the rest rate.
            const bool rests = ProbeTryFailed(false);
            if (!m_lastFailureTimeout)
                LinkState = lsFailure;
            // Tried again on a fresh socket; the meter rests on the one it had.
            if (Connection && !WritesNeverRepeated && !rests)
                Connection->ResetAfterFailure(this);
        } else if (restProbe) {
            // A probe at rest is not repeated: the next one waits for the rest time again.
            LinkState = lsFailure;
            RetryCount = 0;
            ProbePending = false;
            m_restSinceMs = NowMs();
            if (Connection)
                Connection->ResetAfterFailure(this);
        } else if (LastRequest.mid(3, 2) == QLatin1String("05")
                   || (WritesNeverRepeated && LastRequest.mid(3, 2) == QLatin1String("10"))) {
            // A relay command (in some series any write) is never repeated.
            LinkState = lsFailure;
            LostCount++;
            RetryCount = 0;
            if (RetrievalGuard* retrieval = TakenRetrieval())
                retrieval->GivenUp();
            else
                WriteGivenUp();
        } else if (RequestSource == rsLogQueue) {
            RetryCount++;
            if (RetryCount <= 3) {
                RequeueAtHead(LogQueue, !WritesNeverRepeated);
            } else {
                LinkState = lsFailure;
                RetryCount = 0;
                // A clock write given up is a lost write, not data missing from a sample.
                if (!m_clockWriteTaken)
                    LogFailedRequests++;
                else
                    WriteGivenUp();
                LostCount++;
                if (silent)
                    restAfterGivingUp();
            }
        } else if (RequestSource == rsIdentityReads) {
            // Not at the head again: its next try waits as a silent address's does.
            LearningReadFailed(false, m_lastFailureTimeout ? QStringLiteral("no answer")
                                                           : QStringLiteral("a garbled reply"));
            if (Connection && !WritesNeverRepeated)
                Connection->ResetAfterFailure(this);
        } else if (RequestSource == rsCommandReads) {
            RetryCount++;
            if (RetryCount <= 3) {
                RequeueAtHead(PageQueue, !WritesNeverRepeated);
                m_commandReads.prepend(LastRequest);
            } else {
                LinkState = lsFailure;
                LostCount++;
                RetryCount = 0;
                // A read a command waits for that is one of a command's own ends that command.
                WriteGivenUp();
                if (silent)
                    restAfterGivingUp();
            }
        } else {
            RetryCount++;
            if (RetryCount <= 3) {
                RequeueAtHead(PageQueue, !WritesNeverRepeated);
            } else {
                LinkState = lsFailure;
                LostCount++;
                RetryCount = 0;
                if (RetrievalGuard* retrieval = TakenRetrieval())
                    retrieval->GivenUp();
                else
                    WriteGivenUp();
                if (silent)
                    restAfterGivingUp();
            }
        }
    }
    m_restRenewed = false;
    m_writeRefused = false;
    // The request was the last of its command that waited: the command ends.
    if (m_takenWriteRun != 0 && !LastRequest.isEmpty())
        EndCommandIfDone(m_takenWriteRun);
    // The reads of the page shown wait for the identity; the reply that brought it queues them.
    if (m_pageReadsOwed && !stopped && Identified())
        PageActivated();
    if (CaptionRefreshPending) {
        setWindowTitle(FormatDeviceCaption(windowTitle()));
        CaptionRefreshPending = false;
    }
}

bool TFormDeviceLogic::ProbeTryFailed(bool lacking)
{
    RetryCount = 0;
    m_probeRetry = true;
    m_probeFailedMs = NowMs();
    if (!lacking && ++m_probeFailures < 4)
        return false;
    m_probeOwed = false;
    m_probeRetry = false;
    m_probeFailures = 0;
    StartResting(LastRequest);
    if (!lacking)
        LinkState = lsFailure;
    return true;
}

bool TFormDeviceLogic::IsModuleRequest(const QString& request)
{
    return firstByte(request) > 247;
}

void TFormDeviceLogic::ModuleRequestFailed(bool probe)
{
    if (!probe && !IsWriteFunction(functionOf(LastRequest)) && ++RetryCount <= 3) {
        // The socket stays: the meter behind the module answers on it.
        RequeueAtHead(PageQueue, false);
        return;
    }
    LinkState = lsFailure;
    RetryCount = 0;
    if (!probe) {
        LostCount++;
        if (!m_moduleResting)
            m_moduleProbe = LastRequest;
    }
    m_moduleResting = true;
    m_moduleRestSinceMs = NowMs();
    // A probe at rest is nobody's page: the page that asked was told when its read was given up,
    // together with the module's other reads queued meanwhile.
    if (!probe) {
        GiveUpModuleRequests();
        ShowReadFailure(ModuleSilentText());
    }
}

void TFormDeviceLogic::GiveUpModuleRequests()
{
    const auto given = PageQueue.removeIf([this](const QString& request) {
        if (!IsModuleRequest(request))
            return false;
        UnmarkTaken(request);
        return true;
    });
    m_takenReading.clear();
    m_takenWriteName.clear();
    m_takenWriteRun = 0;
    if (given == 0)
        return;
    LostCount += int(given);
    Shell().UpdateDeviceRow(this);
    ShowReadFailure(ModuleSilentText());
}

bool TFormDeviceLogic::ModuleProbeDue() const
{
    const int rest = Connection ? Connection->ProbeRestMs() : TFormPModbus::DefaultProbeRestMs;
    return m_moduleResting && !m_moduleProbe.isEmpty() && NowMs() - m_moduleRestSinceMs >= rest;
}

QString TFormDeviceLogic::ModuleSilentText() const
{
    return QStringLiteral("The network module (unit %1) does not answer: its values could not be read.")
        .arg(firstByte(m_moduleProbe.isEmpty() ? LastRequest : m_moduleProbe));
}

void TFormDeviceLogic::ShowReadFailure(const QString& text)
{
    if (UIFrame)
        UIFrame->ShowReadFailure(text);
}

void TFormDeviceLogic::RequeueAtHead(QStringList& queue, bool resetSocket)
{
    if (m_clockWriteTaken) {
        // A repeated clock write is built again: it carries the time of its repetition.
        ClockSyncPending = m_clockSyncQueued = true;
        m_clockWriteOwed = m_clockWriteBuilt;
    } else {
        queue.prepend(LastRequest);
        // A repeated write, or read of a command, keeps the name of its command.
        if (&queue == &PageQueue && (IsWriteFunction(functionOf(LastRequest)) || m_takenWriteRun != 0))
            m_writeOwners[LastRequest].prepend({m_takenWriteName, m_takenWriteRun});
    }
    // A repeated reading request keeps its mark.
    if (&queue == &PageQueue && !m_takenReading.isEmpty())
        m_readingMarks[m_takenReading][LastRequest]++;
    if (resetSocket && Connection)
        Connection->ResetAfterFailure(this);
}

QString TFormDeviceLogic::IdentificationProbe() const
{
    return IdentityProbeRequest;
}

qint64 TFormDeviceLogic::NowMs() const
{
    return Connection ? Connection->ElapsedMs() : PollClock::system().elapsedMs();
}

void TFormDeviceLogic::StartResting(const QString& unanswered)
{
    const QString probe = IdentificationProbe();
    m_restProbe = probe.isEmpty() ? unanswered : probe;
    m_resting = true;
    m_restSinceMs = NowMs();
}

void TFormDeviceLogic::ProbeAgainLater()
{
    StartResting(LastRequest);
    m_restRenewed = true;
}

void TFormDeviceLogic::ProbeWithoutRest()
{
    if (m_resting)
        m_restSinceMs = NowMs() - (Connection ? Connection->ProbeRestMs() : TFormPModbus::DefaultProbeRestMs);
}

bool TFormDeviceLogic::AnswersIdentification() const
{
    return (m_restProbeTaken || m_identityProbeTaken) && IsIdentificationProbe(LastRequest);
}

bool TFormDeviceLogic::IsIdentificationProbe(const QString& request) const
{
    const QString probe = IdentificationProbe();
    // The request goes out with the device address in place of the probe's first byte.
    return !probe.isEmpty() && request.mid(2).compare(probe.mid(2), Qt::CaseInsensitive) == 0;
}

bool TFormDeviceLogic::ProbeOwed() const
{
    return m_probeOwed && !m_resting && !IdentificationProbe().isEmpty();
}

bool TFormDeviceLogic::ProbeRetryOverdue() const
{
    const int rest = Connection ? Connection->ProbeRestMs() : TFormPModbus::DefaultProbeRestMs;
    return ProbeRetryOwed() && NowMs() - m_probeFailedMs >= rest;
}

bool TFormDeviceLogic::Identified() const
{
    return !IdentityText.isEmpty() || IdentificationProbe().isEmpty();
}

bool TFormDeviceLogic::RestProbeDue() const
{
    const int rest = Connection ? Connection->ProbeRestMs() : TFormPModbus::DefaultProbeRestMs;
    return m_resting && !m_restProbe.isEmpty() && NowMs() - m_restSinceMs >= rest;
}

bool TFormDeviceLogic::LogSampleWaiting(qint64 ms) const
{
    // Reads behind an owed probe cannot go before it: nobody waits for them.
    return LogSamplePending && m_logSampleBegunMs <= ms && !(LogQueue.isEmpty() && m_heldLog.isEmpty())
           && !ProbeOwed();
}

void TFormDeviceLogic::QueueClockSync()
{
    ClockSyncPending = true;
    m_clockSyncQueued = true;
    // One write serves both: the user who asked too is told of its refusal.
    if (m_clockWriteOwed != ClockWriter::User)
        m_clockWriteOwed = ClockWriter::Program;
}

void TFormDeviceLogic::QueueUserClockWrite()
{
    ClockSyncPending = true;
    m_clockWriteOwed = ClockWriter::User;
}

bool TFormDeviceLogic::TakenClockWrite() const
{
    // A repetition from the page queue is the same text; the address byte may differ.
    return !m_clockWriteText.isEmpty() && !LastRequest.isEmpty()
           && LastRequest.mid(2).compare(m_clockWriteText.mid(2), Qt::CaseInsensitive) == 0;
}

bool TFormDeviceLogic::TakeClockWrite(QString& request)
{
    if (!m_clockSyncQueued || m_resting || LinkState != lsNormal || HoldingRequests())
        return false;
    m_clockSyncQueued = false;
    // Taken already by a cyclic poll (or a page's own clock command).
    if (!ClockSyncPending)
        return false;
    BuildPollRequest(request);
    // A series that builds no clock write leaves the flag for its own cyclic poll.
    if (ClockSyncPending || request.isEmpty()) {
        request.clear();
        return false;
    }
    m_clockWriteTaken = true;
    return true;
}

void TFormDeviceLogic::SettingsLoadedFromFile()
{
    m_record.ForgetReadMoments();
    if (UIFrame && UIFrame->CurrentPage)
        SettingsRecord::MarkAllChanged(UIFrame->CurrentPage);
}

bool TFormDeviceLogic::ImportSettings(const QString& /*fileName*/)
{
    if (UIFrame)
        UIFrame->ModelToPage();
    return true;
}

void TFormDeviceLogic::ExportSettings(const QString& /*fileName*/, bool takeVisiblePage)
{
    if (!takeVisiblePage || !UIFrame)
        return;
    const QStringList notReported = SettingsFieldsNotReported();
    UIFrame->PageToModel();
    NoteFieldsEnteredSince(notReported);
}

void TFormDeviceLogic::SendAllSettings()
{
    if (!SettingsPath.isEmpty() && UIFrame)
        UIFrame->SelectSettingsPath(SettingsPath);
}

QList<TFormDeviceLogic::SettingsGroupOffer> TFormDeviceLogic::SettingsGroups() const { return {}; }

bool TFormDeviceLogic::HasSettingsGroup(const QString& caption) const
{
    const QList<SettingsGroupOffer> groups = SettingsGroups();
    return std::any_of(groups.begin(), groups.end(),
                       [&caption](const SettingsGroupOffer& group) { return group.present && group.caption == caption; });
}

std::function<void()> TFormDeviceLogic::KeepSettingsModel() { return {}; }

QStringList TFormDeviceLogic::SettingsFieldsNotReported() const { return {}; }

void TFormDeviceLogic::NoteFieldsEnteredSince(const QStringList& notReported)
{
    for (const QString& key : SettingsFieldsNotReported())
        if (!notReported.contains(key))
            m_enteredFields.insert(key);
}

// StartLogSample and FinishLogSample are defined with the logging engine (logging/).

int TFormDeviceLogic::LogRequestCount()
{
    return int(LogRequests().size());
}

QStringList TFormDeviceLogic::LogRequests()
{
    return {};
}

bool TFormDeviceLogic::WriteMovesDevice(uint16_t start, uint16_t /*count*/) const
{
    return AddressWriteBlocks.contains(start);
}

QString TFormDeviceLogic::AddressedRequest(const QString& request, TRequestSource /*source*/)
{
    return FillInAddress(request, DeviceAddress);
}

// --- the connection's operations --------------------------------------------------------

QString TFormDeviceLogic::FillInAddress(const QString& request, uint8_t address)
{
    const int first = firstByte(request);
    if (first < 1 || first > 247)
        return request;
    QString filled = request;
    filled.replace(0, 2, hexByte(address));
    return filled;
}

void TFormDeviceLogic::CountRequest()
{
    SentCount++;
    Shell().UpdateDeviceRow(this);
}

void TFormDeviceLogic::ClearTakenRequest(QString& request)
{
    RequestSource = rsGenerated;
    RequestFailed = false;
    m_restProbeTaken = false;
    m_identityProbeTaken = false;
    m_takenReading.clear();
    m_takenWriteName.clear();
    m_takenWriteRun = 0;
    m_writeRefused = false;
    m_clockWriteTaken = false;
    m_takenException = 0;
    m_takenLearningRead.clear();
    request.clear();
    LastRequest.clear();
}

bool TFormDeviceLogic::TakeLogRequest(QString& request)
{
    ClearTakenRequest(request);
    // A device without a usable address is not polled at all.
    if (!IsValidAddress(DeviceAddress))
        return false;
    // While the meter switches to its new address nothing goes out, whoever queued it and
    // when; a sample whose reads wait stays open for them.
    if (HoldingRequests())
        return false;
    if (ProbeOwed()) {
        // Only the probe goes out, its first try at the head of the meter's reads; what waits
        // behind it (logging reads too) waits for the answer. Its retries take their own turn.
        if (m_probeRetry)
            return false;
        TakeProbe(request);
        RequestSource = rsLogQueue;
        return true;
    }
    const bool identified = Identified();
    if ((m_resting || !identified) && !LogQueue.isEmpty()) {
        // The logging reads of a meter at rest, or never identified and with no probe owed,
        // are not sent: they count as lost at once.
        LogFailedRequests += int(LogQueue.size());
        LostCount += int(LogQueue.size());
        LogQueue.clear();
        Shell().UpdateDeviceRow(this);
    }
    // What the identity reply queued to learn the meter goes before every reading that depends
    // on it.
    if (!m_resting && identified && !m_identityReads.isEmpty()) {
        TakeQueued(m_identityReads, rsIdentityReads, request);
        return true;
    }
    if ((identified && TakeClockWrite(request)) || !LogQueue.isEmpty()) {
        if (!m_clockWriteTaken)
            request = LogQueue.takeFirst();
        RequestSource = rsLogQueue;
        request = AddressedRequest(request, RequestSource);
        LastRequest = request;
        CountRequest();
        return true;
    }
    if (LogSamplePending) {
        LastSampleFailedRequests = LogFailedRequests;
        LogSamplePending = false;
        // Delivered after the query handler has returned, between two queries.
        const int id = m_deviceId;
        const qint32 rows = LogRows;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [id, rows] { Shell().LogSampleDone(id, rows); },
            Qt::QueuedConnection);
    }
    return false;
}

void TFormDeviceLogic::TakeProbe(QString& request)
{
    request = AddressedRequest(IdentificationProbe(), RequestSource);
    m_identityProbeTaken = true;
    ProbePending = true;
    LastRequest = request;
    CountRequest();
}

void TFormDeviceLogic::TakeQueued(QStringList& list, TRequestSource source, QString& request)
{
    request = list.takeFirst();
    if (source == rsIdentityReads) {
        // A repeated try comes back addressed: it is the owed read of the same text.
        m_takenLearningRead = request;
        for (const QString& owed : std::as_const(m_learningOwed))
            if (owed.mid(2).compare(request.mid(2), Qt::CaseInsensitive) == 0)
                m_takenLearningRead = owed;
    }
    RequestSource = source;
    request = AddressedRequest(request, RequestSource);
    LastRequest = request;
    CountRequest();
}

bool TFormDeviceLogic::TakeCommandRequest(QString& request)
{
    ClearTakenRequest(request);
    if (!IsValidAddress(DeviceAddress) || HoldingRequests() || m_resting || ProbeOwed() || !Identified())
        return false;
    QueueReadsAgainDue();
    // A marked read the page pass took meanwhile has gone.
    m_commandReads.removeIf([this](const QString& read) { return !PageQueue.contains(read); });
    if (m_commandReads.isEmpty())
        return false;
    PageQueue.removeOne(m_commandReads.constFirst());
    // A read a user's command queued among its writes stays that command's.
    UnmarkTaken(m_commandReads.constFirst());
    TakeQueued(m_commandReads, rsCommandReads, request);
    return true;
}

void TFormDeviceLogic::QueueIdentityReads(const QStringList& reads)
{
    // What an earlier identity reply queued and is not read yet was built for that identity.
    QStringList owed;
    for (const QString& read : reads)
        if (!owed.contains(read))
            owed << read;
    // Another identity took what was owed before (IdentityReported): what still waits or rests
    // here failed at this same meter, which answers again, and goes no sooner for that.
    const auto notOwed = [&owed](const QString& read) { return !owed.contains(read); };
    m_learningWaiting.removeIf(notOwed);
    m_learningRestUntilMs.removeIf([&owed](const auto& rest) { return !owed.contains(rest.key()); });
    m_learningFailures.removeIf([&owed](const auto& failures) { return !owed.contains(failures.key()); });
    m_identityReads.clear();
    for (const QString& read : std::as_const(owed))
        if (!m_learningWaiting.contains(read) && !m_learningRestUntilMs.contains(read))
            m_identityReads << read;
    m_learningOwed = owed;
}

void TFormDeviceLogic::ForgetLearningReads()
{
    m_learningFailureHow.clear();
    ShowLearningFailure();
    m_learningOwed.clear();
    m_learningRestUntilMs.clear();
    m_learningWaiting.clear();
    m_learningFailures.clear();
}

void TFormDeviceLogic::LearningReadFailed(bool lacking, const QString& how)
{
    const QString read = m_takenLearningRead;
    RetryCount = 0;
    if (!m_learningOwed.contains(read))
        return;
    m_learningFailureHow.insert(read, how);
    ShowLearningFailure();
    const int failures = ++m_learningFailures[read];
    m_learningFailedMs = NowMs();
    m_learningWaiting.removeAll(read);
    if (!lacking && failures < 4) {
        m_learningWaiting << read;
        return;
    }
    m_learningRestUntilMs.insert(read, m_learningFailedMs + (Connection ? Connection->ProbeRestMs()
                                                                        : TFormPModbus::DefaultProbeRestMs));
    // Given up as any read after its tries (a refusal as lacking is an answer): counted lost, the
    // link shows the failure.
    if (!lacking) {
        LinkState = lsFailure;
        LostCount++;
    }
}

QString TFormDeviceLogic::LearningFailureText() const
{
    for (const QString& read : m_learningOwed) {
        const auto how = m_learningFailureHow.constFind(read);
        if (how == m_learningFailureHow.cend())
            continue;
        return QStringLiteral("The read of %1, which tells how the device's values read, failed (%2): it is asked "
                              "again; what needs it stays blank until it is read.")
            .arg(targetText(read), *how);
    }
    return {};
}

void TFormDeviceLogic::ShowLearningFailure()
{
    const QString text = LearningFailureText();
    if (text == m_learningFailureShown)
        return;
    m_learningFailureShown = text;
    // The device's refusal of its identity says more: it stays.
    if (!m_identityRefusal)
        ShowReadFailure(text);
}

bool TFormDeviceLogic::LearningRetryOwed() const
{
    return !m_learningWaiting.isEmpty() && !m_resting && !ProbeOwed() && Identified();
}

bool TFormDeviceLogic::TakeLearningRetry(QString& request)
{
    ClearTakenRequest(request);
    if (!LearningRetryOwed() || !IsValidAddress(DeviceAddress) || HoldingRequests())
        return false;
    QStringList next{m_learningWaiting.takeFirst()};
    TakeQueued(next, rsIdentityReads, request);
    return true;
}

bool TFormDeviceLogic::LearningReadHeldBack(const QString& request) const
{
    // A block refused as lacking counts as reported: its page read is an answer like any other.
    const auto same = [&request](const QString& read) { return read.compare(request, Qt::CaseInsensitive) == 0; };
    const auto failedFourTimes = [this, &same](const QString& read) {
        return same(read) && m_learningFailures.value(read) >= 4;
    };
    const bool held = std::any_of(m_learningWaiting.cbegin(), m_learningWaiting.cend(), same)
                      || std::any_of(m_learningRestUntilMs.keyBegin(), m_learningRestUntilMs.keyEnd(), failedFourTimes);
    if (!held || std::any_of(m_commandReads.cbegin(), m_commandReads.cend(), same))
        return false;
    return std::none_of(m_readingMarks.cbegin(), m_readingMarks.cend(),
                        [&request](const QHash<QString, int>& marks) { return marks.value(request) > 0; });
}

bool TFormDeviceLogic::LearningRetryOverdue() const
{
    const int rest = Connection ? Connection->ProbeRestMs() : TFormPModbus::DefaultProbeRestMs;
    return LearningRetryOwed() && NowMs() - m_learningFailedMs >= rest;
}

bool TFormDeviceLogic::TakenTryFailed() const
{
    if (LastRequest.isEmpty() || !(RequestFailed || m_takenException != 0))
        return false;
    return RequestSource == rsIdentityReads || AnswersIdentification();
}

bool TFormDeviceLogic::CommandReadsWaiting() const
{
    return std::any_of(m_commandReads.cbegin(), m_commandReads.cend(),
                       [this](const QString& read) { return PageQueue.contains(read); });
}

bool TFormDeviceLogic::FirstPagesPending() const
{
    return UIFrame && UIFrame->TimerOnShow && UIFrame->TimerOnShow->isActive();
}

void TFormDeviceLogic::QueueOwedLearningReads()
{
    const qint64 now = NowMs();
    const int rest = Connection ? Connection->ProbeRestMs() : TFormPModbus::DefaultProbeRestMs;
    // A retry the connection's rule held back for a whole rest interval goes as a rested read does.
    if (!m_learningWaiting.isEmpty() && now - m_learningFailedMs >= rest)
        m_learningWaiting.clear();
    for (const QString& read : std::as_const(m_learningOwed)) {
        const auto until = m_learningRestUntilMs.constFind(read);
        if ((until != m_learningRestUntilMs.cend() && now < *until) || m_learningWaiting.contains(read))
            continue;
        m_learningRestUntilMs.remove(read);
        const bool queued = std::any_of(m_identityReads.cbegin(), m_identityReads.cend(), [&read](const QString& r) {
            return r.mid(2).compare(read.mid(2), Qt::CaseInsensitive) == 0;
        });
        if (!queued)
            m_identityReads << read;
    }
}

void TFormDeviceLogic::TakePollRequest(QString& request)
{
    ClearTakenRequest(request);
    if (!IsValidAddress(DeviceAddress) || HoldingRequests())
        return;
    if (m_resting) {
        // Only the probe goes out, when it is due; the page queue waits for the answer.
        if (RestProbeDue()) {
            request = AddressedRequest(m_restProbe, RequestSource);
            m_restProbeTaken = true;
            LastRequest = request;
            CountRequest();
        }
        return;
    }
    // The page's reads and writes of a meter never identified wait for the identity; its probe
    // goes in this turn, as does the retry of a probe owed. (The first try of a meter identified
    // before goes in the logging pass, ahead of its pages.)
    if (ProbeOwed() && (m_probeRetry || !Identified())) {
        TakeProbe(request);
        return;
    }
    if (!Identified())
        return;
    if (m_moduleResting) {
        // The silent module's probe takes the place of one poll of the meter, at the rest rate.
        if (ModuleProbeDue()) {
            request = m_moduleProbe;
            m_moduleProbeTaken = true;
            LastRequest = request;
            CountRequest();
            return;
        }
        GiveUpModuleRequests();
    }
    // A page's read of a block whose read that learns the meter failed and waits for its retry,
    // or rests after four failures, is not sent: it would be one more try of that failing read, outside the spacing
    // that keeps its tries from costing the other meters their turns; the learning read brings
    // the same block when its turn comes. A read a reading or a command waits for still goes.
    QueueReadsAgainDue();
    while (!PageQueue.isEmpty() && LearningReadHeldBack(PageQueue.constFirst()))
        PageQueue.removeFirst();
    if (!PageQueue.isEmpty()) {
        request = PageQueue.takeFirst();
        RequestSource = rsPageQueue;
        UnmarkTaken(request);
    } else {
        const int pageIndex = UIFrame ? UIFrame->PageIndex : -1;
        if (pageIndex != PollPageIndex) {
            PollPageIndex = pageIndex;
            PollStep = 0;
        }
        const int stepBefore = PollStep;
        BuildPollRequest(request);
        // A pass of the page's reads ended: what learns the meter and is owed goes again.
        if (PollStep <= stepBefore)
            QueueOwedLearningReads();
    }
    if (!request.isEmpty())
        request = AddressedRequest(request, RequestSource);
    LastRequest = request;
    // Nothing to ask gives the null query, which is not sent and so not counted.
    if (!request.isEmpty())
        CountRequest();
}

void TFormDeviceLogic::ResponseFailed(bool timeout)
{
    RequestFailed = true;
    m_lastFailureTimeout = timeout;
    if (timeout)
        NoResponseCount++;
    ErrorCount++;
}

bool TFormDeviceLogic::IsWriteFunction(uint8_t functionCode)
{
    // The exception bit is set in the reply's code; B0 carries it already.
    const int function = functionCode & 0x7F;
    return function == 0x05 || function == 0x06 || function == 0x0F || function == 0x10 || function == 0x6A
           || function == (0xB0 & 0x7F);
}

QString TFormDeviceLogic::ExceptionMeaning(int exceptionCode)
{
    switch (exceptionCode) {
    case 1: return QStringLiteral("illegal function");
    case 2: return QStringLiteral("illegal data address");
    case 3: return QStringLiteral("illegal data value");
    case 4: return QStringLiteral("device failure");
    case 5: return QStringLiteral("acknowledged, not yet done");
    case 6: return QStringLiteral("device busy");
    case 8: return QStringLiteral("memory parity error");
    case 10: return QStringLiteral("gateway path unavailable");
    case 11: return QStringLiteral("gateway target did not respond");
    default: return QStringLiteral("exception %1").arg(exceptionCode);
    }
}

QString TFormDeviceLogic::IdentityRefusedText(int exceptionCode)
{
    return QStringLiteral("The device refuses to tell its identity (%1): it is asked again, and nothing else is "
                          "read or written until it tells it.")
        .arg(ExceptionMeaning(exceptionCode));
}

void TFormDeviceLogic::SetIdentityRefusal(int exceptionCode)
{
    if (exceptionCode == m_identityRefusal)
        return;
    m_identityRefusal = exceptionCode;
    ShowReadFailure(exceptionCode ? IdentityRefusedText(exceptionCode) : LearningFailureText());
}

QString TFormDeviceLogic::RefusedWriteText(const QString& what, uint8_t functionCode, int exceptionCode)
{
    if ((functionCode & 0x7F) == 0x10 && exceptionCode == 4)
        return QStringLiteral("Parameters are over limit. Writing failed.");
    const QString subject = what.isEmpty() ? QStringLiteral("The write") : what;
    return QStringLiteral("%1: the device refused the write (%2). Writing failed.")
        .arg(subject, ExceptionMeaning(exceptionCode));
}

void TFormDeviceLogic::ExceptionReceived(uint8_t functionCode, int exceptionCode)
{
    RefusalReported = false;
    m_takenException = exceptionCode;
    NoteReadRefused(LastRequest, functionCode, exceptionCode);
    if (UIFrame)
        UIFrame->ExceptionResponse(functionCode, exceptionCode);
    if (RetrievalGuard* retrieval = TakenRetrieval()) {
        // A retrieval ends on any refusal of its requests, a write's given up as any other.
        m_writeRefused = IsWriteFunction(functionCode);
        retrieval->Refused(exceptionCode);
        return;
    }
    if (!IsWriteFunction(functionCode))
        return;
    m_writeRefused = true;
    if (!m_takenReading.isEmpty()) {
        RefuseReading(m_takenReading, exceptionCode);
        return;
    }
    if (RefusalReported)
        return;
    const bool clockWrite = TakenClockWrite();
    // A block of a user's command: the command goes on with its other blocks, and the one box at
    // its end names this one with the meter's reason (EndCommandIfDone).
    const auto outcome = m_commandOutcomes.find(m_takenWriteRun);
    if (!clockWrite && outcome != m_commandOutcomes.end()) {
        outcome->refused.append({m_takenWriteName, {targetText(LastRequest), functionCode, exceptionCode}});
        return;
    }
    const bool programClockWrite = clockWrite && m_clockWriteBuilt == ClockWriter::Program;
    const QString text = RefusedWriteText(programClockWrite ? QStringLiteral("Clock correction")
                                          : clockWrite      ? QStringLiteral("Clock")
                                                            : m_takenWriteName,
                                          functionCode, exceptionCode);
    const auto showBox = [text] {
        Prompt().message(QStringLiteral("Confirm"), text, UserPrompt::Icon::None, UserPrompt::Buttons::Ok);
    };
    // The program's own correction is reported as the meter's reports are: nobody clicked for it,
    // and under "/L" nobody may be there to close a box.
    if (programClockWrite) {
        ReportFromMeter(ClockCorrectionReportKey, windowTitle() + QStringLiteral(": ") + text, showBox);
        return;
    }
    // Shown after the reply handler has returned, so the query loop is never re-entered.
    QMetaObject::invokeMethod(this, showBox, Qt::QueuedConnection);
}

void TFormDeviceLogic::ReportUnsentClockWrite(ClockWriter owner, const QString& reason)
{
    const QString text = reason + QStringLiteral("; the clock was not set.");
    if (owner == ClockWriter::Program) {
        const QString notice = QStringLiteral("Clock correction: ") + text;
        ReportFromMeter(ClockCorrectionReportKey, windowTitle() + QStringLiteral(": ") + notice,
                        [notice] { Prompt().error(notice); });
        return;
    }
    // Shown after the poll has returned, so the query loop is never re-entered.
    QMetaObject::invokeMethod(this, [text] { Prompt().error(text); }, Qt::QueuedConnection);
}

void TFormDeviceLogic::RefuseReading(const QString& reading, int exceptionCode)
{
    // The reading's further writes would be refused alike: they are not sent, its reads go on.
    DropMarked(reading, true);
    const QString subject = m_takenWriteName.isEmpty() ? reading : m_takenWriteName;
    const QString text = QStringLiteral("%1: the device refused the write (%2); the values could not be read.")
                             .arg(subject, ExceptionMeaning(exceptionCode));
    m_refusedReadings.insert(reading, text);
    ShowReadFailure(text);
}

// --- write gate, caption, frame -------------------------------------------------------------

bool TFormDeviceLogic::ConfirmDevicePassword()
{
    // A command is built for the model and firmware the meter reported: while polling runs and
    // the meter has not told its identity (never heard, or another meter a user's moment may have
    // put behind the window), it waits for the identity.
    if (Connection && Connection->IsPolling() && !Identified()) {
        Prompt().message(m_writingCommand.isEmpty() ? PasswordGateCaption() : m_writingCommand,
                         m_identityRefusal ? IdentityRefusedText(m_identityRefusal)
                                           : NotReportedText(IdentityWaitedFor(), true),
                         UserPrompt::Icon::Information, UserPrompt::Buttons::Ok);
        return false;
    }
    if (!Connection || !Connection->IsNetwork)
        return true;
    // A password accepted for no password the meter reported accepts nothing.
    if (MeterPassword.isEmpty())
        PasswordAccepted = false;
    bool result = true;
    if (!PasswordAccepted) {
        // While the meter's password is unknown no entry can be judged: nothing is asked.
        std::optional<QString> entered;
        if (MeterPasswordFor(PasswordGateCaption()))
            entered = Prompt().password(PasswordGateCaption(), QStringLiteral("Input device password:"));
        if (!entered) {
            result = false;
        } else if (!MeterPasswordFor(PasswordGateCaption())) {
            // Polling went on while the box was open: the password went with its meter.
            result = false;
        } else if (!PasswordMatches(*entered)) {
            ShowWrongPassword();
            result = false;
        } else {
            PasswordAccepted = true;
        }
    }
    if (Shell().PasswordAlways())
        PasswordAccepted = false;
    return result;
}

bool TFormDeviceLogic::PasswordMatches(const QString& entered) const
{
    // An unread password matches nothing, not even an empty entry.
    return !MeterPassword.isEmpty() && entered == MeterPassword;
}

QString TFormDeviceLogic::MeterPasswordRead() const { return {}; }

QString TFormDeviceLogic::PasswordWaitedFor() { return QStringLiteral("password"); }

std::optional<QString> TFormDeviceLogic::MeterPasswordFor(const QString& command)
{
    if (!MeterPassword.isEmpty())
        return MeterPassword;
    const QString read = MeterPasswordRead();
    if (read.isEmpty())
        Prompt().message(command, NotReportedText(PasswordWaitedFor(), false), UserPrompt::Icon::Information,
                         UserPrompt::Buttons::Ok);
    else
        TellNotReported(command, read, PasswordWaitedFor());
    return std::nullopt;
}

void TFormDeviceLogic::ShowWrongPassword()
{
    Prompt().info(QStringLiteral("Password is wrong. Can't send the parameters to the device!"));
}

QString TFormDeviceLogic::FormatDeviceCaption(const QString& oldCaption) const
{
    QString r = oldCaption;
    dropThrough(r, u')');
    dropThrough(r, u'*');
    dropThrough(r, u'?');
    if (Unsupported)
        r.prepend(u'?');
    if (MonEnabled)
        r.prepend(u'*');
    if (Unsupported || MonEnabled)
        r.prepend(u' ');
    r = QString::number(DeviceAddress) + u')' + r;
    if (Connection)
        r = Connection->ConnectionName + u',' + r;
    return Description + QStringLiteral(" (") + r;
}

void TFormDeviceLogic::ShowDeviceUI()
{
    if (UIFrame || (Unsupported && !FrameWhenUnsupported) || !UIFrameClass)
        return;
    EditFocus->hide();
    try {
        UIFrame = UIFrameClass(this);
    } catch (...) {
        UIFrame = nullptr;
        EditFocus->show();
        throw;
    }
    if (UIFrame)
        layout()->addWidget(UIFrame);
    else
        EditFocus->show();
}

void TFormDeviceLogic::FreeDeviceUI()
{
    if (!UIFrame)
        return;
    // A page of this frame may have a box open (a reply handled meanwhile asks for a new frame):
    // the frame leaves the window now and is freed once its handler has returned.
    TFormDeviceUI* frame = std::exchange(UIFrame, nullptr);
    frame->hide();
    layout()->removeWidget(frame);
    ModalBoxes::DeleteWhenClosed(frame);
    EditFocus->show();
}

void TFormDeviceLogic::NotifyPageCreated()
{
    if (UIFrame)
        UIFrame->PageCreated();
}

void TFormDeviceLogic::NotifyCommState()
{
    if (UIFrame)
        UIFrame->UpdateCommState();
}

void TFormDeviceLogic::FormDeactivate()
{
    Shell().EnforceWindowLimit(this);
}

void TFormDeviceLogic::FormActivate()
{
    emit Activated();
}

int TFormDeviceLogic::LogIntervalSeconds() const
{
    const int seconds = MonUnitIsSec ? MonIntervalMin : MonIntervalMin * 60;
    return seconds < 1 ? 1 : seconds;
}

bool TFormDeviceLogic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFocus && event->type() == QEvent::FocusIn)
        ShowDeviceUI();
    return QWidget::eventFilter(watched, event);
}
