#include "device/frmDeviceLogic.h"

#include "foundation/ShellHooks.h"
#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/DevicePage.h"
#include "device/SeriesRequests.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"

#include <QMetaObject>
#include <limits>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

bool TFormDeviceLogic::FirmwareFrom(const char* version) const
{
    return FirmwareAtLeast(ModelFirmware(), version);
}

int TFormDeviceLogic::FirmwareBand(const QString& firmware) const
{
    int band = 0;
    for (const char* step : LayoutFirmwareSteps())
        if (FirmwareAtLeast(firmware, step))
            ++band;
    return band;
}

bool TFormDeviceLogic::IsNetworkConnection() const { return Connection && Connection->IsNetwork; }

int TFormDeviceLogic::CurrentPageIndex() const { return UIFrame ? UIFrame->PageIndex : -1; }

QString TFormDeviceLogic::ReadRequest(uint16_t start, uint16_t count) { return ReadRequestText(start, count); }

QString TFormDeviceLogic::IdentityTextOf(const QList<uint16_t>& words)
{
    return IdentityTextOf(words, 0, words.size());
}

QString TFormDeviceLogic::IdentityTextOf(const QList<uint16_t>& words, qsizetype first, qsizetype count)
{
    QString text;
    for (uint16_t word : words.mid(first, count)) {
        text += QChar(char16_t(word >> 8));
        text += QChar(char16_t(word & 0xFF));
    }
    return text;
}

QString TFormDeviceLogic::PrintableText(const QString& text)
{
    QString printable;
    for (QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7E)
            printable += c;
    return printable;
}

bool TFormDeviceLogic::PollHeldOrClockWrite(QString& request,
                                            const std::function<QString(const QDateTime&)>& clockWrite)
{
    request.clear();
    // The meter is switching to its new address: nothing goes out until it has.
    if (HoldingRequests())
        return true;
    if (!ClockSyncPending)
        return false;
    ClockSyncPending = false;
    const ClockWriter owner = m_clockWriteOwed == ClockWriter::Program ? ClockWriter::Program : ClockWriter::User;
    m_clockWriteOwed = ClockWriter::Nobody;
    try {
        request = clockWrite(Clock());
    } catch (const ConversionError& error) {
        // Nothing goes out this poll; the next one polls as usual.
        request.clear();
        m_clockWriteBuilt = ClockWriter::Nobody;
        m_clockWriteText.clear();
        ReportUnsentClockWrite(owner, error.message());
        return true;
    }
    m_clockWriteBuilt = owner;
    m_clockWriteText = request;
    return true;
}

QString TFormDeviceLogic::NextRotationRead(const QStringList& rotation)
{
    if (rotation.isEmpty())
        return {};
    const int step = PollStep >= 1 && PollStep < rotation.size() ? PollStep : 0;
    PollStep = step + 1;
    return rotation[step];
}

namespace {

// Whether a block that changes how readings read came with other words than the last of its
// start, which the form keeps (a meter polled for one sends the same words until it changes).
bool FormatChangingWordsChanged(TFormDeviceLogic& form, uint16_t start, const QList<uint16_t>& values)
{
    const QByteArray name = "FormatChangingWords" + QByteArray::number(start, 16);
    const QVariant last = form.property(name.constData());
    if (last.isValid() && last.value<QList<uint16_t>>() == values)
        return false;
    form.setProperty(name.constData(), QVariant::fromValue(values));
    return true;
}

}  // namespace

void TFormDeviceLogic::DecodeThenShow(uint16_t startAddr, const QList<uint16_t>& values,
                                      const std::function<void()>& decode)
{
    BeforeDecoding(startAddr, values);
    try {
        decode();
    } catch (...) {
        // The frame still shows the block and follows the model, as after a refused block.
        TFormDeviceLogic::F03Response(startAddr, values);
        throw;
    }
    TFormDeviceLogic::F03Response(startAddr, values);
}

void TFormDeviceLogic::BeforeDecoding(uint16_t startAddr, const QList<uint16_t>& values)
{
    m_decodingStart = startAddr;
    m_decodingWords = values;
    // The same words again (an identity polled on a page's rotation, the settings read at every
    // identification) change nothing: the kept blocks stay kept. Other words format the kept
    // blocks before they enter the reported words, so a formatter that reads its scale there
    // reads it as the blocks came.
    const bool changing = std::any_of(FormatChangingBlocks.begin(), FormatChangingBlocks.end(),
                                      [&](const ReadBlock& block) { return block.readings && block.Is(startAddr, values.size()); });
    if (changing && FormatChangingWordsChanged(*this, startAddr, values) && UIFrame)
        if (auto* page = qobject_cast<TDevicePage*>(UIFrame->CurrentPage.data()))
            page->FormatKeptBlocks();
    m_record.Reported(startAddr, values);
    NoteBlockOfPageShown(startAddr, int(values.size()));
}

void TFormDeviceLogic::NoteBlockOfPageShown(uint16_t start, int count)
{
    // A block the reads of the settings page shown poll by its own tables (some series read a
    // page's blocks so rather than by PageReads, which count as the page's anyway) is one of the
    // page's. A logging read, a probe, a write's read-back, what an identity or a command learns
    // of the meter belong to no page, whichever is shown.
    const bool pageAsked = RequestSource == rsGenerated && !m_identityProbeTaken && !m_restProbeTaken && !m_moduleProbeTaken;
    if (pageAsked && UIFrame && !UIFrame->TimerOnShow->isActive())
        if (const TFormDeviceUI::View view = UIFrame->CurrentView(); view.tab == 1 && !view.path.isEmpty())
            m_blocksOfPage[PageBlocksKey(view.path)].insert(start, count);
}

QString TFormDeviceLogic::PageBlocksKey(const QString& path) const
{
    return QStringLiteral("%1\n%2/%3").arg(path).arg(ModelIndex).arg(FirmwareBand(ModelFirmware()));
}

QList<std::pair<uint16_t, int>> TFormDeviceLogic::BlocksOfSettingsPage(const QString& path, int page) const
{
    QList<std::pair<uint16_t, int>> blocks;
    for (const QString& read : PageReads(page)) {
        const QStringList bytes = read.split(u',');
        bool ok = bytes.size() >= 6 && bytes[1].toInt(nullptr, 16) == 0x03;
        const uint16_t start = uint16_t(ok ? (bytes[2] + bytes[3]).toUInt(&ok, 16) : 0);
        const int count = ok ? int((bytes[4] + bytes[5]).toUInt(&ok, 16)) : 0;
        if (ok)
            blocks.append({start, count});
    }
    const QHash<uint16_t, int> own = m_blocksOfPage.value(PageBlocksKey(path));
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        if (std::none_of(blocks.begin(), blocks.end(), [&](const auto& block) { return block.first == it.key(); }))
            blocks.append({it.key(), it.value()});
    return blocks;
}

QStringList TFormDeviceLogic::GroupsReadFromFormerMeter() const
{
    QStringList groups;
    if (!UIFrame)
        return groups;
    // Each page of the settings tree is a group, by its caption; the blocks are those its page reads.
    for (QTreeWidgetItemIterator it(UIFrame->TreeViewSettings); *it; ++it) {
        const int page = (*it)->childCount() == 0 ? UIFrame->PageOfNode(*it) : -1;
        if (page < 0)
            continue;
        const QList<std::pair<uint16_t, int>> blocks = BlocksOfSettingsPage(TFormDeviceUI::NodePath(*it), page);
        if (std::any_of(blocks.begin(), blocks.end(), [this](const std::pair<uint16_t, int>& block) {
                return m_record.ReadBeforeMoment(block.first);
            }))
            groups << (*it)->text(0);
    }
    return groups;
}

bool TFormDeviceLogic::ReadSinceMoment(uint16_t start) const
{
    return m_record.ReadSinceMoment(start);
}

std::optional<uint16_t> TFormDeviceLogic::ReportedWord(uint16_t reg) const
{
    return m_record.Word(reg);
}

std::optional<QList<uint16_t>> TFormDeviceLogic::ReportedWords(uint16_t first, int count) const
{
    return m_record.Words(first, count);
}

void TFormDeviceLogic::ForgetReportedWords(uint16_t first, int count)
{
    m_record.Forget(first, count);
}

bool TFormDeviceLogic::RefusedAsLacking(uint16_t first, int count) const
{
    return m_record.Lacking(first, count);
}

std::optional<QList<uint16_t>> TFormDeviceLogic::KnownWords(uint16_t first, int count) const
{
    return m_record.Known(first, count);
}

void TFormDeviceLogic::NoteReadRefused(const QString& request, uint8_t functionCode, int exceptionCode)
{
    const int function = functionCode & 0x7F;
    if (function != 0x03 && function != 0x04)
        return;
    // "01,03,F0,C0,00,06": the address, the function, the first register and the count.
    const QStringList bytes = request.split(u',');
    if (bytes.size() < 6 || bytes[1].toInt(nullptr, 16) != function)
        return;
    const auto wordAt = [&](int i) { return (bytes[i].toInt(nullptr, 16) << 8) | bytes[i + 1].toInt(nullptr, 16); };
    const auto first = uint16_t(wordAt(2));
    const int count = wordAt(4);
    const MeterRecord::Refusal refusal = m_record.Refused(first, count, exceptionCode);
    // A block refused as lacking was read: the page that asked for it holds this meter's answer.
    if (refusal.read)
        NoteBlockOfPageShown(first, count);
    else
        NoteReadAgain(request, first);
    // What the series makes of the block, and the settings page shown, follow its default now.
    if (refusal.madeLacking) {
        ReadRefusedAsLacking(first, count);
        ShowReadByAgain(first, count, false);
    }
}

void TFormDeviceLogic::NoteReadAgain(const QString& request, uint16_t first)
{
    // A command's own read-back and a reading's or a retrieval's read end with their command.
    const bool command = RequestSource == rsCommandReads;
    if ((!command && RequestSource != rsPageQueue) || m_takenWriteRun != 0 || !m_takenReading.isEmpty()
        || TakenRetrieval() || m_record.ReadSinceMoment(first))
        return;
    const auto same = [&request](const ReadAgain& again) {
        return again.read.mid(2).compare(request.mid(2), Qt::CaseInsensitive) == 0;
    };
    auto again = std::find_if(m_readsAgain.begin(), m_readsAgain.end(), same);
    if (again == m_readsAgain.end())
        again = m_readsAgain.insert(m_readsAgain.end(), {request, command, 0, 0});
    again->command = again->command || command;
    const int timeout = Connection ? Connection->QueryTimeoutMs() : TFormPModbus::DefaultProbeRestMs / 6;
    const int rest = Connection ? Connection->ProbeRestMs() : TFormPModbus::DefaultProbeRestMs;
    again->dueMs = NowMs() + (++again->answers < 4 ? timeout : rest);
}

void TFormDeviceLogic::QueueReadsAgainDue()
{
    if (m_readsAgain.isEmpty())
        return;
    const qint64 now = NowMs();
    const QStringList pageReads = UIFrame ? PageReads(PolledPage()) : QStringList();
    const auto samePart = [](const QString& a, const QString& b) {
        return a.mid(2).compare(b.mid(2), Qt::CaseInsensitive) == 0;
    };
    const auto contains = [&samePart](const QStringList& list, const QString& read) {
        return std::any_of(list.cbegin(), list.cend(), [&](const QString& r) { return samePart(r, read); });
    };
    for (auto again = m_readsAgain.begin(); again != m_readsAgain.end();) {
        const QStringList bytes = again->read.split(u',');
        const uint16_t first = bytes.size() >= 4 ? uint16_t((bytes[2] + bytes[3]).toUInt(nullptr, 16)) : 0;
        // Answered meanwhile (another read brought it), or asked by a page no longer shown.
        if (m_record.ReadSinceMoment(first) || (!again->command && !contains(pageReads, again->read))) {
            again = m_readsAgain.erase(again);
            continue;
        }
        if (now >= again->dueMs) {
            // Once queued, it waits for its answer: the next refusal sets its time again.
            again->dueMs = std::numeric_limits<qint64>::max();
            if (!contains(PageQueue, again->read) && !contains(m_heldPage, again->read))
                WriteQueue() << again->read;
            if (again->command && !m_commandReads.contains(again->read))
                m_commandReads << again->read;
        }
        ++again;
    }
}

void TFormDeviceLogic::ShowReadByAgain(uint16_t first, qsizetype count, bool exact)
{
    const bool readBy = std::any_of(FormatChangingBlocks.begin(), FormatChangingBlocks.end(), [&](const ReadBlock& block) {
        return exact ? block.Is(first, count) : first <= block.start && block.start < first + count;
    });
    if (readBy && UIFrame)
        UIFrame->ShowSettingsPageAgain();
}

std::optional<QList<uint16_t>> TFormDeviceLogic::ReportedWordsFor(const QString& command, uint16_t first, int count,
                                                                  const QString& what)
{
    if (std::optional<QList<uint16_t>> words = ReportedWords(first, count))
        return words;
    TellNotReported(command, ReadRequest(first, uint16_t(count)), what);
    return std::nullopt;
}

std::optional<bool> TFormDeviceLogic::ReportedCoilFor(const QString& command, int coil, const QString& read,
                                                      const QString& what)
{
    if (CoilReported(coil))
        return CoilReportedOn(coil);
    TellNotReported(command, read, what);
    return std::nullopt;
}

void TFormDeviceLogic::TellNotReported(const QString& command, const QString& read, const QString& what)
{
    if (m_rehearsal)
        return;
    const bool polling = Connection && Connection->IsPolling();
    m_groupWaits = true;
    if (polling && !PageQueue.contains(read) && !m_heldPage.contains(read))
        WriteQueue() << read;
    // Marked for the command pass, which runs whatever the window options: "It is being read" holds.
    if (polling && !m_commandReads.contains(read))
        m_commandReads << read;
    Prompt().message(command, NotReportedText(what, polling), UserPrompt::Icon::Information, UserPrompt::Buttons::Ok);
}

QString TFormDeviceLogic::NotReportedText(const QString& what, bool polling)
{
    return polling ? QStringLiteral("The meter has not reported its %1 yet. It is being read: "
                                    "try again once it is shown.").arg(what)
                   : QStringLiteral("The meter has not reported its %1 yet. Connect to read it, "
                                    "then try again.").arg(what);
}

void TFormDeviceLogic::ReportUnknownIdentity(const QString& code)
{
    if (!Unsupported) {
        Unsupported = true;
        CaptionRefreshPending = true;
        if (UIFrame)
            ShowUnknownDevice(code);
    }
    ProbeAgainLater();  // probed at a low rate until the meter answers with a known code
}

void TFormDeviceLogic::ReportKnownIdentity()
{
    if (Unsupported) {
        Unsupported = false;
        CaptionRefreshPending = true;
    }
    ClearMeterReport(QStringLiteral("unknown-model"));
}

void TFormDeviceLogic::DescribeSeries(const QString& title, const QString& identityProbe,
                                      bool unknownDeviceTitleCaption)
{
    setWindowTitle(title);
    IdentityProbeRequest = identityProbe;
    UnknownDeviceTitleCaption = unknownDeviceTitleCaption;
}

void TFormDeviceLogic::ShowUnknownDevice(const QString& code)
{
    const QString title = windowTitle();
    const qsizetype close = title.indexOf(QLatin1Char(')'));
    const QString caption = close >= 0 ? title.left(close + 1) : UnknownDeviceTitleCaption ? title : QString();
    const QString text = QStringLiteral("Unknown device type '%1'").arg(code);
    ReportFromMeter(QStringLiteral("unknown-model"), caption.isEmpty() ? text : caption + QStringLiteral(": ") + text,
                    [caption, text] { Prompt().message(caption, text, UserPrompt::Icon::Error, UserPrompt::Buttons::Ok); });
}

void TFormDeviceLogic::ReportFromMeter(const QString& key, const QString& notice, std::function<void()> showBox)
{
    if (Shell().Unattended()) {
        m_meterNotices.insert(key);
        Shell().ShowNotice(QStringLiteral("meter/%1/%2").arg(DeviceId()).arg(key), notice);
        return;
    }
    QMetaObject::invokeMethod(this, std::move(showBox), Qt::QueuedConnection);
}

void TFormDeviceLogic::ClearMeterReport(const QString& key)
{
    if (m_meterNotices.remove(key))
        Shell().ClearNotice(QStringLiteral("meter/%1/%2").arg(DeviceId()).arg(key));
}
