#include "series/dornix/frmDornixForm.h"

#include "foundation/DeviceSettingsFile.h"
#include "foundation/DeviceTypes.h"
#include "foundation/IniFile.h"
#include "foundation/ShellHooks.h"
#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/EnergyPreset.h"
#include "device/EntryCheck.h"
#include "device/RatioReports.h"
#include "device/SeriesLogic.h"
#include "device/SeriesRegistration.h"
#include "device/SettingsWrite.h"
#include "device/UnreportedFields.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "series/dornix/frmDornix.h"

#include <QDateTime>
#include <QMetaObject>

#include <cmath>
#include <limits>

namespace {

const QString kSettingsSection = QStringLiteral("Dornix");
const QString kProbe = QStringLiteral("99,03,05,10,00,09");
namespace B = DornixBlocks;

// One cyclic read of a page's rotation: the request and the poll step that follows it.
struct PollTurn {
    int page;
    int step;  // the PollStep this turn is taken at; -1: any step not listed for the page
    QString request;
    int nextStep;  // -1: the step stays as it is
};

// Pages 1, 3 and 7 rotate through their reads; the others repeat one read.
const QList<PollTurn>& PollRotation()
{
    static const QList<PollTurn> turns = {
        {TFormDornixForm::PageRealTime, -1, B::RealTime.Read(), -1},
        {TFormDornixForm::PageDigitalIO, 1, QStringLiteral("01,02,00,00,00,04"), 2},
        {TFormDornixForm::PageDigitalIO, -1, QStringLiteral("01,01,00,00,00,02"), 1},
        {TFormDornixForm::PageEnergy, -1, B::Energy.Read(), -1},
        {TFormDornixForm::PageHarmonics, 1, B::VoltageHarmonics.Read(), 2},
        {TFormDornixForm::PageHarmonics, 2, B::CurrentHarmonics.Read(), 3},
        {TFormDornixForm::PageHarmonics, -1, B::Thd.Read(), 1},
        {TFormDornixForm::PageVoltageHarmonics, -1, B::VoltageHarmonics.Read(), -1},
        {TFormDornixForm::PageCurrentHarmonics, -1, B::CurrentHarmonics.Read(), -1},
        {TFormDornixForm::PagePhaseAngle, -1, QStringLiteral("01,03,03,9D,00,08"), -1},
        {TFormDornixForm::PageMaxMin, 1, QStringLiteral("01,03,02,B0,00,77"), 2},
        {TFormDornixForm::PageMaxMin, -1, QStringLiteral("01,03,02,39,00,78"), 1},
        {TFormDornixForm::PageAlarmLog, -1, QStringLiteral("01,03,03,54,00,49"), -1},
        {TFormDornixForm::PageDeviceInfo, -1, QStringLiteral("01,03,03,2A,00,06"), -1},
    };
    return turns;
}

// Names of the energies of block 0156 by word offset, for refusals.
const char* const kEnergyNames[] = {"Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp", "Ep_total", "Ep_net", "Eq_total", "Eq_net"};


}  // namespace

TFormDornixForm::TFormDornixForm(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass)
    : TFormDeviceLogic(parent, modelIndex, std::move(uiFrameClass))
{
    DescribeSeries(QStringLiteral("(Dornix Series)"), kProbe);
    AddressWriteBlocks = {B::General.start};
    // The identity and the ratios.
    FormatChangingBlocks = {B::Identity.start, B::General.start};
    LogTemplateBase = QStringLiteral("Mon_Dornix");
    CopyDornixSample(LogSample, LogValues, LogReceived);
    LogReceived.fill(false);
}

int TFormDornixForm::ModelOfCode(const QString& code)
{
    if (code == QLatin1String("AB") || code == QLatin1String("AD"))
        return 0;
    if (code == QLatin1String("AA") || code == QLatin1String("AC"))
        return 1;
    return -1;
}

// --- polling ----------------------------------------------------------------------------------

void TFormDornixForm::BuildPollRequest(QString& request)
{
    const auto clockWrite = [](const QDateTime& now) {
        return QStringLiteral("01,10,03,2A,00,06,0C") + DateToQueryWords(now.date()) + TimeToQueryWords(now.time());
    };
    if (PollHeldOrClockWrite(request, clockWrite))
        return;
    if (!UIFrame)
        return;
    const int page = UIFrame->PageIndex;
    for (const PollTurn& turn : PollRotation()) {
        if (turn.page == page && (turn.step == PollStep || turn.step == -1)) {
            request = turn.request;
            if (turn.nextStep >= 0)
                PollStep = turn.nextStep;
            return;
        }
    }
}

QStringList TFormDornixForm::PageReads(int page) const
{
    switch (page) {
    case PageDeviceInfo:
        return {B::Identity.Read(), B::Frequency.Read()};
    case PageGeneralSettings:
        return {B::General.Read(), B::Demand.Read()};
    case PageAlarmSettings:
        return {B::Alarm.Read()};
    default:
        return {};
    }
}

// --- replies ------------------------------------------------------------------------------------

void TFormDornixForm::F03Response(uint16_t startAddr, const QList<uint16_t>& values)
{
    DecodeThenShow(startAddr, values, [&] {
        const qsizetype count = values.size();
        if (B::Identity.Is(startAddr, count))
            Identify(values);
        else if (B::General.Is(startAddr, count))
            DecodeGeneralSettings(values);
        else if (B::Demand.Is(startAddr, count))
            DecodeDemandBlock(*this, values);
        else if (B::Alarm.Is(startAddr, count))
            DecodeAlarmBlock(*this, values, *this);
        else if (LogSamplePending)  // whether the logging queue or the page's own poll asked
        {
            DecodeDornixLogBlock(LogSample, LogItems, startAddr, values, *this);
            CopyDornixSample(LogSample, LogValues, LogReceived);
        }
    });
}

void TFormDornixForm::Identify(const QList<uint16_t>& values)
{
    QString text;
    for (int i = 0; i < 8; ++i)
        text += QChar(static_cast<char16_t>(values[i] & 0xFF));

    if (text.mid(4, 4) != IdentityText.mid(4, 4) || text.left(4) != IdentityText.left(4))
        RebuildUIPending = true;
    IdentityReported(text);
    FirmwareVersion = text.left(4);

    const int model = ModelOfCode(text.mid(4, 2));
    CtSecondary = model >= 0 && text[7] == QLatin1Char('2') ? 1.0 : 5.0;

    if (model >= 0) {
        ReportedModelIndex = model;
        ReportKnownIdentity();
        QueueIdentityReads({B::General.Read()});
        return;
    }

    // An unknown model keeps the model the window was built for; the frame goes with the
    // rebuild and is not built again while the mark is on. Told once per change into the
    // unsupported state, whatever codes follow.
    ReportUnknownIdentity(PrintableText(text.mid(4, 4)));
}

void TFormDornixForm::DecodeGeneralSettings(const QList<uint16_t>& values)
{
    LineToLineWiring = values[3] == 2;
    PtSecondary = values[7];
    // A secondary of 0 forms no ratio: what that ratio scales waits for one the meter reports.
    const qint32 primary = static_cast<qint32>((static_cast<quint32>(values[5]) << 16) | values[6]);
    PtRatio = ReportedRatio(primary, PtSecondary);
    CtRatio = ReportedRatio(values[8], CtSecondary);
    DecodeSetpointsAgain(*this, *this, [this](uint16_t reg) { return ReportedWord(reg); });

    DecodeGeneralBlock(*this, values);
    MeterPassword = Password;
    // Over a network the password stays with the meter; the page offers a change instead.
    if (IsNetworkConnection())
        Password.clear();
}

QString TFormDornixForm::MeterPasswordRead() const { return B::General.Read(); }

// --- settings -----------------------------------------------------------------------------------

bool TFormDornixForm::SendGeneralSettings(bool* addressRefused)
{
    // Over the network the meter's own password is written back: until it reported it, it is read
    // and the write waits for it.
    if (IsNetworkConnection() && !MeterPasswordFor(QStringLiteral("General Settings")))
        return false;
    const DornixWrite write =
        BuildGeneralSettingsWrite(*this, IsNetworkConnection() ? MeterPassword : Password, ModelIndex == 1, MeterPassword);
    if (addressRefused)
        *addressRefused = write.addressRefused;
    if (!QueueSettingsWrite(*this, write))
        return false;
    PendingAddress = static_cast<uint8_t>(write.address);
    return true;
}

bool TFormDornixForm::RatiosReportedFor(const QString& command, RatiosNeeded needed, bool generalWritten)
{
    // The ratios are the general block's: a secondary of 0 it reported forms none and refuses the
    // command at once; before it came it is read and waited for. Those a general write of the same
    // send sets hold instead, a secondary of 0 written included.
    const bool reported = ReportedWords(B::General.start, B::General.count).has_value();
    const auto written = generalWritten ? RatioStatesOfModel(*this, CtSecondary)
                                        : std::pair<std::optional<RatioState>, std::optional<RatioState>>();
    QList<RatioReport> reports;
    if (needed.pt)
        reports << SentRatioReport(PtRatioReport(StateOfRatio(reported, PtRatio, PtSecondary)), written.first);
    if (needed.ct)
        reports << SentRatioReport(CtRatioReport(StateOfRatio(reported, CtRatio, CtSecondary)), written.second);
    return RatiosUsableFor(*this, command, reports, B::General.start, B::General.count);
}

void TFormDornixForm::ForgetSeriesReports()
{
    Reports() = DornixMeterReports{};
}

bool TFormDornixForm::SendAlarmSettings()
{
    // The setpoints go in steps of the ratios the meter holds: read first when it has not reported them.
    if (!RatiosReportedFor(tr("Alarm Settings"), AlarmRatiosNeeded(*this, *this)))
        return false;
    return QueueSettingsWrite(*this, BuildAlarmSettingsWrite(*this, *this));
}

bool TFormDornixForm::SendEnergyPreset(int wordOffset, const QString& entry)
{
    if (wordOffset < 0 || wordOffset > 14 || wordOffset % 2)
        return false;
    const QString name = QLatin1String(kEnergyNames[wordOffset / 2]);
    DornixWrite write;
    try {
        // Tenths of a unit from 0: "1.55" is refused naming 1.6, not set as another reading.
        const qint64 tenths = EntryCheck::StepValue(entry, 0.1, 0, std::numeric_limits<qint32>::max() - 1, name);
        write.requests << EnergyPresetWrite(uint16_t(B::Energy.start + wordOffset), EntryCheck::Signed32(tenths, entry, name));
    } catch (const ConversionError& error) {
        write.error = error.message();
    }
    return QueueSettingsWrite(*this, write);
}

QList<TFormDeviceLogic::SettingsGroupOffer> TFormDornixForm::SettingsGroups() const
{
    return {{QStringLiteral("General"), true}, {QStringLiteral("Alarm"), ModelIndex == 1}};
}

void TFormDornixForm::SendAllSettings()
{
    std::optional<WritingCommand> command;
    // An address outside 1-247 is said and queues nothing of the general group; the alarm group
    // still goes, its setpoints scaled by the meter's own ratios, else by those the general write
    // of the same send sets.
    bool addressRefused = false;
    const bool general = SendGroup(command, QStringLiteral("General"), [&] {
        addressRefused = false;
        return SendGeneralSettings(&addressRefused);
    });
    bool ok = general || addressRefused;
    if (ok && HasSettingsGroup(QStringLiteral("Alarm"))) {
        ok = SendGroup(command, QStringLiteral("Alarm"), [&] {
            const DornixFormat ratios = general ? RatiosOfModel(*this, *this, CtSecondary) : DornixFormat(*this);
            // Without the model's ratios and the meter's the alarm group waits for the meter's
            // (said), for the ratios its setpoints convert by; one that forms none refuses it, said.
            return !RatiosReportedFor(tr("Alarm Settings"), AlarmRatiosNeeded(*this, ratios), general)
                   || QueueSettingsWrite(*this, BuildAlarmSettingsWrite(*this, ratios));
        });
    }
    // The page of the group that was refused is shown; after success the path is only kept.
    if (!ok)
        TFormDeviceLogic::SendAllSettings();
}

bool TFormDornixForm::ImportSettings(const QString& fileName)
{
    // A file without the series' section and its general keys is refused and leaves the model as it is.
    if (!ImportDeviceSettingsFile(fileName, kSettingsSection,
                                  [this](const IniFile& file) { ReadDornixSection(file, *this); }, nullptr,
                                  QStringLiteral("VoltageWiring")))
        return false;
    return TFormDeviceLogic::ImportSettings(fileName);
}

void TFormDornixForm::ExportSettings(const QString& fileName, bool takeVisiblePage)
{
    TFormDeviceLogic::ExportSettings(fileName, takeVisiblePage);
    // The other sections of an existing file stay as they were. A failure shows in the file
    // not being written, which the caller reports.
    ExportDeviceSettingsFile(
        fileName,
        [this, &fileName](IniFile& file) {
            file.load(fileName);
            WriteDornixSection(file, *this, SettingsFieldsNotReported());
        },
        {{kSettingsSection, QStringLiteral("Password")}});
}

QStringList TFormDornixForm::SettingsFieldsNotReported() const
{
    static const DornixSettings defaults;
    const DornixSettings& settings = *this;
    return FieldsOfBlocksNotReported(*this, DornixBlockWordFields(), AsRead, [&](const QString& key) {
        return DornixFieldValue(settings, key) == DornixFieldValue(defaults, key);
    });
}

// --- logging ------------------------------------------------------------------------------------

bool TFormDornixForm::StartLogSample()
{
    if (Unsupported)
        return false;
    // The engine's switches (restored, or set by the data-log settings) decide the reads.
    LogItems = DornixLogItemsOf(DeviceLogItems);
    return StartLogSampleWith(*this, LogRequests(), [this] { BeginDornixLogSample(LogSample); });
}

QStringList TFormDornixForm::LogRequests()
{
    return DornixLogRequests(DornixLogItemsOf(DeviceLogItems), Shell().OnlyLogTHD());
}

// --- registration -------------------------------------------------------------------------------

DeviceSeries DornixDeviceSeries()
{
    DeviceSeries series = FormDeviceSeries<TFormDornixForm, TFormDornix>();
    series.LogItemCount = 5;
    series.LogItemOrder = {&TLogItems::RealTime, &TLogItems::Demand, &TLogItems::THD, &TLogItems::Harmonics,
                           &TLogItems::Energy};
    series.SetLogItems = [](TFormDeviceLogic* device, const QList<bool>& flags) {
        auto* form = qobject_cast<TFormDornixForm*>(device);
        if (!form)
            return;
        bool* const items[] = {&form->LogItems.RealTime, &form->LogItems.Demand, &form->LogItems.THD,
                               &form->LogItems.Harmonics, &form->LogItems.Energy};
        for (int i = 0; i < 5; ++i)
            *items[i] = flags.value(i, false);
        form->DeviceLogItems = ToLogItems(form->LogItems);
    };
    series.SetSettingsAddress =
        OnSeriesForm<TFormDornixForm>([](TFormDornixForm& form, const QString& address) { form.Address = address; });
    return series;
}
