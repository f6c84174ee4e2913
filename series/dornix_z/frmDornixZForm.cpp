#include "series/dornix_z/frmDornixZForm.h"

#include "foundation/DeviceTypes.h"
#include "foundation/SettingsFileValues.h"
#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/ListExport.h"
#include "device/SeriesLogic.h"
#include "device/SeriesRegistration.h"
#include "device/SettingsWrite.h"
#include "device/UnreportedFields.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "series/dornix_z/DornixZSettingsFile.h"
#include "series/dornix_z/frmDornixZ.h"

#include <QLocale>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using F = TFormDornixZForm;

// The cyclic reads of each page shown, in rotation order; a page without a row is not polled.
struct PollRow {
    int pageId;
    QStringList requests;
};

const QList<PollRow>& PollTable()
{
    static const QList<PollRow> table = {
        {0, {"00,03,40,00,00,42"}},
        {1, {"00,01,00,00,00,02", "00,02,00,00,00,04"}},
        {2, {"00,03,41,1E,00,06", "00,03,41,24,00,6C", "00,03,41,90,00,56"}},
        {3, {"00,03,40,42,00,08", "00,03,40,4A,00,66", "00,03,40,B0,00,63"}},
        {4, {"00,03,40,4A,00,66"}},
        {5, {"00,03,40,B0,00,63"}},
        {6, {"00,03,40,3C,00,04", "00,03,44,A8,00,0C"}},
        {7, {"00,03,44,B4,00,09"}},
        {8, {"00,03,11,B2,00,12"}},
        {9, {"00,03,13,F8,00,32"}},
        {10, {"00,03,13,98,00,20"}},
        {11, {"00,03,13,B8,00,20"}},
        {12, {"00,03,13,D8,00,20"}},
        {13, {"00,03,13,00,00,06", "00,03,13,66,00,32"}},
        {14, {"00,03,13,00,00,06", "00,03,13,06,00,20"}},
        {15, {"00,03,13,00,00,06", "00,03,13,26,00,20"}},
        {16, {"00,03,13,00,00,06", "00,03,13,46,00,20"}},
        {17, {"00,03,14,8A,00,32"}},
        {18, {"00,03,14,2A,00,20"}},
        {19, {"00,03,14,4A,00,20"}},
        {20, {"00,03,14,6A,00,20"}},
        {21, {"00,03,11,C4,00,06", "00,03,12,EE,00,12"}},
        {22, {"00,03,11,C4,00,06", "00,03,12,BC,00,32"}},
        {23, {"00,03,11,C4,00,06", "00,03,12,5C,00,20"}},
        {24, {"00,03,11,C4,00,06", "00,03,12,7C,00,20"}},
        {25, {"00,03,11,C4,00,06", "00,03,12,9C,00,20"}},
        {26, {"00,03,11,C4,00,06", "00,03,12,2A,00,32"}},
        {27, {"00,03,11,C4,00,06", "00,03,11,CA,00,20"}},
        {28, {"00,03,11,C4,00,06", "00,03,11,EA,00,20"}},
        {29, {"00,03,11,C4,00,06", "00,03,12,0A,00,20"}},
        {30, {"00,03,41,E6,00,5B", "00,03,42,41,00,54", "00,03,42,95,00,5B", "00,03,42,F0,00,54"}},
        {31,
         {"00,03,43,44,00,06", "00,03,43,4A,00,5B", "00,03,43,A5,00,54", "00,03,43,F9,00,5B",
          "00,03,44,54,00,54"}},
        {32,
         {"00,03,32,CE,00,0A", "00,03,32,F6,00,08", "00,03,33,94,00,06", "00,03,33,5E,00,0A",
          "00,03,33,7C,00,08"}},
        {33,
         {"00,03,32,D8,00,0A", "00,03,32,FE,00,08", "00,03,33,9A,00,06", "00,03,33,68,00,0A",
          "00,03,33,84,00,08"}},
        {34,
         {"00,03,32,E2,00,0A", "00,03,33,06,00,08", "00,03,33,A0,00,06", "00,03,33,72,00,0A",
          "00,03,33,8C,00,08"}},
        {35, {"00,03,32,EC,00,0A", "00,03,33,0E,00,08"}},
        {36,
         {"00,03,33,AC,00,06", "00,03,33,16,00,0A", "00,03,33,3E,00,08", "00,03,33,20,00,0A",
          "00,03,33,46,00,08", "00,03,33,2A,00,0A", "00,03,33,4E,00,08", "00,03,33,34,00,0A",
          "00,03,33,56,00,08"}},
        {37, {"00,03,15,E0,00,50", "00,03,16,30,00,51"}},
        {38, {"00,03,15,40,00,50", "00,03,15,90,00,51"}},
        {39,
         {"00,03,16,80,00,0A", "00,03,1A,4A,00,0B", "00,03,1E,14,00,0A", "00,03,21,DE,00,0B",
          "00,03,25,A8,00,0C"}},
        {40, {"00,03,10,27,00,02"}},
        {41, {"00,03,10,46,00,01", "00,03,10,78,00,07"}},
        {42, {"00,03,04,00,00,0A", "00,03,10,80,00,06"}},
    };
    return table;
}

QString HexByte(uint8_t value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); }


} // namespace

const QString TFormDornixZForm::IdentityRead = QStringLiteral("00,03,04,00,00,0A");
const QString TFormDornixZForm::GeneralSettingsRead = QStringLiteral("00,03,10,00,00,13");

TFormDornixZForm::TFormDornixZForm(QWidget* parent, int modelNumber, UIFrameFactory uiFrameClass)
    : TFormDeviceLogic(parent, modelNumber - 1, std::move(uiFrameClass)),
      ModelNumber(modelNumber)
{
    DescribeSeries(QStringLiteral("(Dornix-Z Series)"), IdentityRead);
    AddressWriteBlocks = {0x1000};
    // The identity and the general settings (wiring, ratios).
    FormatChangingBlocks = {0x0400, 0x1000};
    // A meter that does not fit the model chosen is still served with the model's pages.
    FrameWhenUnsupported = true;
    // A failed write is never sent twice, and a retry does not drop the network connection.
    WritesNeverRepeated = true;
}

void TFormDornixZForm::FormCreate()
{
    InitLogValues();
    TFormDeviceLogic::FormCreate();
}

// --- requests ---------------------------------------------------------------------------------

QStringList TFormDornixZForm::PollRotation(int pageId)
{
    for (const PollRow& row : PollTable())
        if (row.pageId == pageId)
            return row.requests;
    return {};
}

QStringList TFormDornixZForm::PageReadsOf(int pageId)
{
    if (pageId == PageMeterInfo)
        return {QStringLiteral("00,03,05,2D,00,03")};
    QStringList reads;
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
        if (group.PageId == pageId)
            for (const ZSettingsBlock& block : group.Reads)
                reads << DornixZSettings::ReadRequest(block.Start, block.Count);
    return reads;
}

QString TFormDornixZForm::ClockWriteRequest(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("00,10,10,80,00,06,0C")
        + WordsToQueryBytes({ProgramWord(d.year()), ProgramWord(d.month()), ProgramWord(d.day()), ProgramWord(t.hour()),
                             ProgramWord(t.minute()), ProgramWord(t.second())});
}

QString TFormDornixZForm::AddressedRequest(const QString& request, TRequestSource source)
{
    if (source == rsPageQueue) {
        // A request of the page queue starts the page's rotation again.
        PollStep = 0;
        const auto mark = BroadcastRequests.find(request);
        if (mark != BroadcastRequests.end()) {
            if (--*mark <= 0)
                BroadcastRequests.erase(mark);
            return request;
        }
    }
    if (request.size() < 2)
        return request;
    QString addressed = request;
    addressed.replace(0, 2, HexByte(DeviceAddress));
    return addressed;
}

void TFormDornixZForm::BuildPollRequest(QString& request)
{
    if (PollHeldOrClockWrite(request, ClockWriteRequest))
        return;
    if (PolledPageId != PageId) {
        PollStep = 0;
        PolledPageId = PageId;
    }
    request = NextRotationRead(PollRotation(PageId));
}

QStringList TFormDornixZForm::PageReads(int page) const { return PageReadsOf(page); }

bool TFormDornixZForm::PollingStarted()
{
    // The general settings read follows the identity's answer (Identify), so a meter silent
    // at first still gets its ratios and password when it answers.
    return TFormDeviceLogic::PollingStarted();
}

void TFormDornixZForm::QueueBroadcast(const QString& command, const QString& request)
{
    QueueNamed(command, {request});
    BroadcastRequests[request]++;
}

void TFormDornixZForm::ForgetSeriesReports() { MeterReports() = DornixZMeterReports(); }

void TFormDornixZForm::PollingStopped()
{
    TFormDeviceLogic::PollingStopped();
    BroadcastRequests.clear();
    WaveRetrievalCount = 0;
    TrendRetrievalCount = 0;
}

// --- replies ----------------------------------------------------------------------------------

void TFormDornixZForm::F03Response(uint16_t startAddr, const QList<uint16_t>& values)
{
    BeforeDecoding(startAddr, values);
    try {
        DecodeRegisters(startAddr, values);
    } catch (const ConversionError&) {
        // What the meter holds is shown as far as it reads; showing never raises a box.
    } catch (...) {
        if (UIFrame)
            UIFrame->RegistersResponse(startAddr, values);
        throw;
    }
    // The frame shows the block, and is made anew when the reply named another meter.
    TFormDeviceLogic::F03Response(startAddr, values);
}

void TFormDornixZForm::DecodeRegisters(uint16_t startAddr, const QList<uint16_t>& words)
{
    if (startAddr == 0x0400 && words.size() == 10) {
        Identify(words);
        return;
    }
    if (startAddr == 0x1000 && words.size() == 19)
        DecodeGeneralBlock(words);
    if (startAddr == 0x1027 && words.size() == 2)
        TrendRecordInterval = words[0];
    CaptureLogValues(startAddr, words);
    Settings.DecodeBlock(startAddr, words, *this, IsNetworkConnection());
    // A setpoint block that came before the ratios is decoded again when they come.
    if (!RatiosCame() && DornixZSettings::BlockScaledByRatios(startAddr, int(words.size()))) {
        BlocksAwaitingRatios.removeIf([startAddr](const auto& block) { return block.first == startAddr; });
        BlocksAwaitingRatios.append(
            {startAddr, words, Settings.BlockValues(startAddr, words.size())});
    }
}

bool TFormDornixZForm::CodeFitsModel(const QString& code, int modelNumber)
{
    // A Dornix-SZ meter ("BD") serves every model.
    if (code == QLatin1String("BD"))
        return true;
    switch (modelNumber) {
    case 1:
        return code == QLatin1String("BA");
    case 2:
        return code == QLatin1String("BB");
    case 3:
        return code == QLatin1String("BC");
    default:
        return false;
    }
}

void TFormDornixZForm::Identify(const QList<uint16_t>& words)
{
    const QString text = IdentityTextOf(words);
    const bool anotherMeter = !IdentityText.isEmpty() && text != IdentityText;
    IdentityReported(text);
    const QString code = text.left(2);
    const QChar variant = text.at(3);
    // The identification brings the settings that scale the readings and the password; so does
    // the meter-info page's rotation when it names another meter, not each time it reads.
    if (AnswersIdentification() || anotherMeter)
        QueueIdentityReads({GeneralSettingsRead});
    const bool knownCode = code == QLatin1String("BA") || code == QLatin1String("BB") ||
                           code == QLatin1String("BC") || code == QLatin1String("BD");
    CTSecondary = knownCode && (variant == u'2' || variant == u'4') ? 1.0 : 5.0;
    DecodeRatios(ReportedWords(0x1000, 19).value_or(QList<uint16_t>()));

    // A meter that does not fit keeps its pages and is not probed apart: told once, frame or not.
    if (CodeFitsModel(code, ModelNumber)) {
        ReportKnownIdentity();
    } else if (!Unsupported) {
        Unsupported = true;
        CaptionRefreshPending = true;
        ShowUnknownDevice(PrintableText(text.left(4)));
    }
}

void TFormDornixZForm::DecodeGeneralBlock(const QList<uint16_t>& words)
{
    Wiring2LL = words[3] == 2;
    PTSecondary = words[7] / 10.0;
    DecodeRatios(words);
    MeterPassword = QStringLiteral("%1").arg(words[0], 4, 10, QLatin1Char('0'));
}

void TFormDornixZForm::DecodeRatios(const QList<uint16_t>& words)
{
    // Each ratio is the meter's or none until its block came. A secondary of 0 forms no ratio:
    // none is known (not the one before, nor 1), so what it scales shows nothing while what the
    // other ratio alone scales shows.
    if (words.size() != 19)
        return;
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    const double ptBefore = PTRatio;
    const double ctBefore = CTRatio;
    PTRatio = ReportedRatio(PairToInt32(words[5], words[6]) / 10.0, PTSecondary);
    if (CTSecondary != 0)
        CTRatio = words[8] / CTSecondary;
    // Reported, even as none, the blocks that waited are decoded: a ratio that forms none leaves
    // blank only what it scales.
    if (!RatiosCame())
        return;
    const auto waiting = std::exchange(BlocksAwaitingRatios, {});
    for (const auto& [start, block, values] : waiting) {
        // What the user imported or stored since the block came stays in the model.
        Settings.DecodeBlockAgain(start, block, *this, IsNetworkConnection(), values);
        if (UIFrame)
            UIFrame->RegistersResponse(start, block);
    }
    if (same(ptBefore, PTRatio) && same(ctBefore, CTRatio))
        return;
    // Other ratios than those the meter's setpoints and limits were decoded by: each block of them
    // the meter reported is decoded again from its words into the fields that still hold what
    // their words decoded to.
    for (const auto& [start, count] : DornixZSettings::BlocksScaledByRatios()) {
        if (std::any_of(waiting.begin(), waiting.end(), [&](const AwaitingBlock& w) { return w.first == start; }))
            continue;
        const std::optional<QList<uint16_t>> reported = ReportedWords(start, count);
        if (!reported)
            continue;
        Settings.DecodeBlockAgain(start, *reported, *this, IsNetworkConnection(),
                                  Settings.BlockValuesAsDecoded(start, count));
        if (UIFrame)
            UIFrame->RegistersResponse(start, *reported);
    }
}

QString TFormDornixZForm::RatiosWaitedFor() { return QStringLiteral("PT and CT ratios"); }

std::pair<RatioState, RatioState> TFormDornixZForm::RatioStates() const
{
    // Both ratios come with the general block, the CT ratio's secondary with the identity.
    const bool general = ReportedWords(0x1000, 19).has_value();
    return {StateOfRatio(general, PTRatio, PTSecondary), StateOfRatio(general && CTSecondary != 0, CTRatio, CTSecondary)};
}

bool TFormDornixZForm::RatiosCame() const
{
    const auto [pt, ct] = RatioStates();
    return pt != RatioState::NotReported && ct != RatioState::NotReported;
}

bool TFormDornixZForm::RatiosFor(const QString& command, RatiosNeeded needed, bool converting)
{
    const auto [pt, ct] = RatioStates();
    const QList<RatioReport> reports = NeededRatioReports(needed, pt, ct);
    // The CT secondary comes with the identity, the ratios with the general block.
    const bool identity = CTSecondary == 0;
    return RatiosUsableFor(*this, command, reports, identity ? 0x0400 : 0x1000, identity ? 10 : 19, converting);
}

QString TFormDornixZForm::MeterPasswordRead() const { return GeneralSettingsRead; }

void TFormDornixZForm::AfterResponse()
{
    TFormDeviceLogic::AfterResponse();
    if (auto* frame = qobject_cast<TFormDornixZ*>(UIFrame))
        frame->ReportRetrievalFailure();
}

// --- settings writes --------------------------------------------------------------------------

void TFormDornixZForm::SendGroupSettings(ZSettingsGroup group)
{
    if (const std::optional<DornixZFormat> scaling = ScalingFor(group, false))
        SendGroupSettings(group, *scaling);
}

std::optional<DornixZFormat> TFormDornixZForm::ScalingFor(ZSettingsGroup group, bool generalWritten, bool* refused)
{
    if (refused)
        *refused = false;
    if (!DornixZSettings::GroupScaledByRatios(group))
        return DornixZFormat(*this);
    const QString command = DornixZSettings::Group(group).Caption;
    // The PT ratio is the one the same send writes; the CT ratio's secondary is the identity's.
    const auto [pt, ct] = RatioStates();
    std::pair<std::optional<RatioState>, std::optional<RatioState>> written;
    const DornixZFormat format = generalWritten ? RatiosToBeWritten(&written) : DornixZFormat(*this);
    const RatiosNeeded needed = Settings.GroupRatiosNeeded(group, format);
    QList<RatioReport> reports;
    if (needed.pt)
        reports << SentRatioReport(PtRatioReport(pt), written.first);
    if (needed.ct)
        reports << SentRatioReport(CtRatioReport(ct), written.second);
    const bool identity = CTSecondary == 0;
    if (RatiosUsableFor(*this, command, reports, identity ? 0x0400 : 0x1000, identity ? 10 : 19))
        return format;
    if (refused)
        *refused = RatioVerdictOf(reports) == RatioVerdict::Refuse;
    return std::nullopt;
}

DornixZFormat TFormDornixZForm::RatiosToBeWritten(
    std::pair<std::optional<RatioState>, std::optional<RatioState>>* written) const
{
    DornixZFormat format = *this;
    const auto tenths = [this](const char* key) -> std::optional<qint64> {
        bool ok = false;
        const double value = QLocale().toDouble(Settings.Text(QLatin1String(key)).trimmed(), &ok);
        return ok && std::isfinite(value) ? std::optional<qint64>(qint64(std::nearbyint(value * 10))) : std::nullopt;
    };
    const std::optional<qint64> primary = tenths("PT1");
    const std::optional<qint64> secondary = tenths("PT2");
    // A PT secondary of 0 written forms no PT ratio, whatever the meter held before.
    if (primary && secondary) {
        format.PTRatio = ReportedRatio(*primary / 10.0, *secondary / 10.0);
        if (written)
            written->first = WrittenRatioState(*primary / 10.0, *secondary / 10.0);
    }
    bool ok = false;
    const int ct1 = Settings.Text(QStringLiteral("CT1")).trimmed().toInt(&ok);
    if (ok && CTSecondary != 0) {
        format.CTRatio = ct1 / CTSecondary;
        if (written)
            written->second = WrittenRatioState(ct1, CTSecondary);
    }
    return format;
}

void TFormDornixZForm::SendGroupSettings(ZSettingsGroup group, const DornixZFormat& format)
{
    int address = 0;
    QString passwordText;
    if (group == ZSettingsGroup::General) {
        // Over the network the meter's own password is written back: until it reported it, it is read
        // and the write waits for it.
        if (IsNetworkConnection() && !MeterPasswordFor(QStringLiteral("General Settings")))
            return;
        const QString text = Settings.Text(QStringLiteral("Address"));
        bool ok = false;
        address = text.trimmed().toInt(&ok, 10);
        // Refusals name the field as its page shows it.
        const QString caption = DornixZSettings::Caption(QStringLiteral("Address"));
        if (!ok)
            throw ConversionError(QStringLiteral("'%1' is not a valid integer value for %2").arg(text, caption));
        if (!IsValidAddress(address)) {
            ReportInvalidAddress(*this, caption);
            return;
        }
        // On a network connection the meter is written with the password it reported.
        passwordText = IsNetworkConnection() ? MeterPassword : Settings.Text(QStringLiteral("Password"));
    }
    QueueWrites(*this, Settings.WriteRequests(group, format, passwordText, MeterPassword));
    if (group == ZSettingsGroup::General)
        NewAddress = uint8_t(address);
}

QList<TFormDeviceLogic::SettingsGroupOffer> TFormDornixZForm::SettingsGroups() const
{
    const QList<ZSettingsGroup> present = DornixZSettings::GroupsOfModel(ModelNumber);
    QList<SettingsGroupOffer> offers;
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
        offers.append({group.Caption, present.contains(group.Group)});
    return offers;
}

void TFormDornixZForm::SendAllSettings()
{
    // The general group goes first: the setpoints and voltage limits after it are scaled by the
    // ratios it writes ("Import and Update" of another meter's file included), or by the meter's
    // own where it queued nothing (an address refused).
    bool generalWritten = false;
    std::optional<WritingCommand> command;
    for (ZSettingsGroup group : DornixZSettings::GroupsOfModel(ModelNumber)) {
        // A group scaled by ratios nobody knows yet waits for them, said: the groups before stay
        // queued, it and the groups after it are not written. One converting by a ratio known to
        // form none is refused, said, and the groups after it go.
        bool refused = false;
        bool waits = false;
        const qint64 queued = WritesQueued(*this);
        const bool sent = SendGroup(command, DornixZSettings::Group(group).Caption, [&] {
            refused = false;
            const std::optional<DornixZFormat> format = ScalingFor(group, generalWritten, &refused);
            waits = !refused && !format;
            return refused || waits || SendReportingRefusal(*this, [&] { SendGroupSettings(group, *format); });
        });
        if (refused)
            continue;
        if (waits)
            return;
        if (!sent) {
            // The page of the refused group is shown; the groups before stay queued, the groups
            // after it are not written.
            TFormDeviceLogic::SendAllSettings();
            return;
        }
        if (group == ZSettingsGroup::General && WritesQueued(*this) > queued)
            generalWritten = true;
    }
}

bool TFormDornixZForm::ImportSettings(const QString& fileName)
{
    QStringList unreadable;
    if (!ImportDornixZSettingsFile(fileName, Settings, nullptr, &unreadable))
        return false;
    ReportUnreadableSettings(fileName, unreadable);
    return TFormDeviceLogic::ImportSettings(fileName);
}

void TFormDornixZForm::ExportSettings(const QString& fileName, bool takeVisiblePage)
{
    TFormDeviceLogic::ExportSettings(fileName, takeVisiblePage);
    // A failure shows in the file not being written, which the caller reports.
    ExportDornixZSettingsFile(fileName, Settings, nullptr, SettingsFieldsNotReported());
}

QStringList TFormDornixZForm::SettingsFieldsNotReported() const
{
    return FieldsOfBlocksNotReported(*this, DornixZBlockWordFields(), Settings.Record,
                                     [this](const QString& key) { return DornixZHoldsDefault(Settings, key); });
}

void TFormDornixZForm::ShowWrongPassword()
{
    Prompt().message(QStringLiteral("Confirm"),
                     QStringLiteral("Password is wrong. Can't send these parameters to the device!"),
                     UserPrompt::Icon::None, UserPrompt::Buttons::Ok);
}

// --- list export ------------------------------------------------------------------------------

bool TFormDornixZForm::SaveListViewAsText(const QTreeWidget& list, const QString& fileName)
{
    return ::SaveListViewAsText(list, fileName);
}

bool TFormDornixZForm::SaveListViewAsCsv(const QTreeWidget& list, const QString& fileName)
{
    return ::SaveListViewAsCsv(list, fileName);
}

bool TFormDornixZForm::SaveListViewAsExcel(const QTreeWidget& list, const QString& fileName)
{
    return ::SaveListViewAsExcel(list, fileName);
}

bool TFormDornixZForm::EnsureExcel() { return ::EnsureExcel(); }

// --- registration -----------------------------------------------------------------------------

DeviceSeries DornixZDeviceSeries()
{
    // The Z forms number their models from 1.
    DeviceSeries series = FormDeviceSeries<TFormDornixZForm, TFormDornixZ>(1);
    // The order of the settings file's MonItems list for this series.
    static constexpr bool TLogItems::*kMonItems[] = {
        &TLogItems::RealTime, &TLogItems::Demand, &TLogItems::THD, &TLogItems::Harmonics, &TLogItems::Energy,
    };
    SetMonItemsOrder<TFormDornixZForm>(series, kMonItems);
    series.SetSettingsAddress = OnSeriesForm<TFormDornixZForm>(
        [](TFormDornixZForm& form, const QString& address) { form.Settings.SetText(QStringLiteral("Address"), address); });
    return series;
}
