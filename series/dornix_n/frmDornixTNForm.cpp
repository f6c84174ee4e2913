#include "series/dornix_n/frmDornixTNForm.h"

#include "foundation/DeviceTypes.h"
#include "foundation/glbMain.h"
#include "device/ChannelAddresses.h"
#include "device/RatioReports.h"
#include "device/SeriesLogic.h"
#include "device/SeriesRegistration.h"
#include "device/SeriesRequests.h"
#include "device/SettingsWrite.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmDornixTN.h"

#include <QScopeGuard>

#include <algorithm>
#include <iterator>
#include <limits>
#include <tuple>

namespace {

using F = TFormDornixTNForm;

// A condition on the form's model, firmware and connection; nullptr always holds.
using Gate = bool (*)(const F&);

bool Old(const F& f) { return f.FirmwareGeneration() == F::GenerationOld; }
bool Mid(const F& f) { return f.FirmwareGeneration() == F::GenerationMid; }
bool New(const F& f) { return f.FirmwareGeneration() == F::GenerationNew; }
bool OldOrMid(const F& f) { return !New(f); }
bool From312(const F& f) { return f.FirmwareFrom("3.12"); }
bool Network(const F& f) { return f.IsNetworkConnection(); }

QString R(uint16_t start, uint16_t count) { return F::ReadRequest(start, count); }

const QString kCoils = QStringLiteral("01,01,00,00,00,02");
const QString kInputs = QStringLiteral("01,02,00,00,00,04");
// The network module answers as unit 254, which the address fill-in leaves alone.
const QString kNetModuleMac = QStringLiteral("fe,03,f0,60,00,03");

// The general settings block below "2.01" is 13, 20 or 19 registers by model.
uint16_t OldGeneralCount(int model) { return model <= 1 ? 0x0D : model == 2 ? 0x14 : 0x13; }

// One cycle of cyclic reads: the first row of the page whose gate holds is the page's cycle.
struct PageCycle {
    int page;
    Gate gate;
    QStringList requests;
};

const QList<PageCycle>& Cycles()
{
    static const QList<PageCycle> cycles = [] {
        const QString rt = R(0x0130, 0x25);
        QList<PageCycle> t = {
            {F::PageRealTime, New, {R(0x2180, 0x62)}},
            {F::PageRealTime, [](const F& f) { return Old(f) && f.ModelIndex == 1; }, {rt, kInputs}},
            {F::PageRealTime, nullptr, {rt}},
            {F::PageDigitalIO, New, {kCoils, kInputs, R(0x2160, 8)}},
            {F::PageDigitalIO, Mid, {kCoils, kInputs, R(0x03A0, 8)}},
            {F::PageDigitalIO, nullptr, {kInputs, R(0x03A0, 8)}},
            {F::PageEnergy, [](const F& f) { return New(f) && f.ModelIndex == 3; }, {R(0x2080, 0x54)}},
            {F::PageEnergy, New, {R(0x2080, 0x54), R(0x2160, 8)}},
            {F::PageEnergy, [](const F& f) { return f.ModelIndex == 0; }, {R(0x0156, 0x0A), R(0x0160, 0x1E)}},
            {F::PageEnergy, [](const F& f) { return f.ModelIndex == 3; }, {R(0x0156, 0x0A)}},
            {F::PageEnergy, nullptr, {R(0x0156, 0x0A), R(0x0160, 0x1E), R(0x03A0, 8)}},
            {F::PageCurrentMonthTOU, New,
             {R(0x3500, 0x50), R(0x3550, 0x50), R(0x35A0, 0x50), R(0x3800, 0x50), R(0x3850, 0x50), R(0x38A0, 0x50)}},
            {F::PageCurrentMonthTOU, nullptr, {R(0x0200, 0x32), R(0x0500, 0x78)}},
            {F::PagePriorMonthTOU, New,
             {R(0x35F0, 0x50), R(0x3640, 0x50), R(0x3690, 0x50), R(0x38F0, 0x50), R(0x3940, 0x50), R(0x3990, 0x50)}},
            {F::PagePriorMonthTOU, nullptr, {R(0x0232, 0x32)}},
            {F::PageMaxMin, New, {R(0x3000, 0x7C), R(0x307C, 0x60)}},
            {F::PageMaxMin, [](const F& f) { return Mid(f) || f.ModelIndex == 1 || f.ModelIndex == 2; },
             {R(0x1000, 0x60)}},
            {F::PageMaxMin, nullptr, {R(0x0460, 0x19)}},
            {F::PageSOELog, New, {R(0x32C5, 1), R(0x3200, 0x33), R(0x3232, 0x32)}},
            {F::PageSOELog, nullptr, {R(0x0385, 1), R(0x0300, 0x33), R(0x0332, 0x32)}},
            {F::PageDeviceInfo, New, {R(0x2280, 0x0D), R(0x22C0, 3), R(0xF025, 7)}},
            {F::PageDeviceInfo, [](const F& f) { return Mid(f) && (f.ModelIndex == 1 || f.ModelIndex == 2); },
             {R(0x0184, 7), R(0x0180, 4), R(0xF010, 4), R(0xF025, 4), R(0xFF00, 1)}},
            {F::PageDeviceInfo, Mid, {R(0x0184, 7), R(0x0180, 4)}},
            {F::PageDeviceInfo, [](const F& f) { return f.ModelIndex == 0; }, {R(0xF009, 1), R(0x047C, 2)}},
            {F::PageDeviceInfo, [](const F& f) { return f.ModelIndex == 1; }, {R(0x0184, 6), R(0x0180, 4)}},
            {F::PageDeviceInfo, [](const F& f) { return f.ModelIndex == 2; }, {R(0x0184, 7), R(0x0180, 4)}},
            {F::PageDeviceInfo, nullptr, {R(0x0180, 4)}},
            {F::PageEnergyTHD, nullptr, {R(0x0156, 0x0A), R(0x0400, 6)}},
            {F::PageVoltageSpectrum, New, {R(0x23E1, 0x3E), R(0x241F, 0x3E), R(0x245D, 0x3E)}},
            {F::PageVoltageSpectrum, Mid, {R(0x0400, 6), R(0x0406, 0x5B)}},
            {F::PageVoltageSpectrum, [](const F& f) { return f.ModelIndex == 1; }, {R(0x0406, 0x49)}},
            {F::PageVoltageSpectrum, nullptr, {R(0x0406, 0x2B)}},
            {F::PageCurrentSpectrum, New, {R(0x249B, 0x3E), R(0x24D9, 0x3E), R(0x2517, 0x3E), R(0x2555, 0x3E)}},
            {F::PageCurrentSpectrum, Mid, {R(0x0400, 6), R(0x0460, 0x5A)}},
            {F::PageCurrentSpectrum, [](const F& f) { return f.ModelIndex == 1; }, {R(0x044E, 0x48)}},
            {F::PageCurrentSpectrum, nullptr, {R(0x0430, 0x2A)}},
            {F::PageMaximumDemand, nullptr, {R(0x3B00, 0x64), R(0x3B64, 0x64)}},
            {F::PageTHD, nullptr, {R(0x23C0, 0x21)}},
            {F::PageAlarmLog, nullptr, {R(0x22C3, 1), R(0x3300, 0x70)}},
            {F::PagePQEventLog, nullptr, {R(0x22C4, 1), R(0x3400, 0x50)}},
            {F::PageSequenceComponent, nullptr, {R(0x2020, 2), R(0x2380, 0x0C)}},
            {F::PagePhaseAngles, nullptr, {R(0x238C, 5)}},
        };
        return t;
    }();
    return cycles;
}

// One read queued when a page is shown: every row of the page whose gate holds, in order.
using PageRead = GatedRead<F>;

bool OldModel01(const F& f) { return Old(f) && f.ModelIndex <= 1; }
bool OldModel2(const F& f) { return Old(f) && f.ModelIndex == 2; }
bool OldModel3(const F& f) { return Old(f) && f.ModelIndex == 3; }

// The general settings block below "2.01" (the ratios the readings are scaled by), its length
// by model; model 3 reads it on some pages only.
void AddOldGeneralReads(QList<PageRead>& t, int page, bool withModel3)
{
    t += {page, OldModel01, R(0x0100, 0x0D)};
    t += {page, OldModel2, R(0x0100, 0x14)};
    if (withModel3)
        t += {page, OldModel3, R(0x0100, 0x13)};
}

const QList<PageRead>& OneShotReads()
{
    static const QList<PageRead> reads = [] {
        const QString general = R(0x1000, 0x2D);
        const QString oldGeneral = R(0x0100, 0x14);
        QList<PageRead> t = {{F::PageRealTime, Mid, oldGeneral}};
        AddOldGeneralReads(t, F::PageRealTime, true);
        t += {
            {F::PageEnergy, New, general},
            {F::PagePriorMonthTOU, New, general},
            {F::PageCurrentMonthTOU, New, general},
            {F::PageCurrentMonthTOU, OldOrMid, oldGeneral},
            {F::PageMaxMin, New, general},
            {F::PageMaxMin, Mid, oldGeneral},
        };
        AddOldGeneralReads(t, F::PageMaxMin, false);
        t += {
            {F::PageDeviceInfo, nullptr, R(0xF000, 9)},
            {F::PageDeviceInfo, nullptr, R(0xF040, 0x10)},
            {F::PageDeviceInfo, New, R(0xF068, 0x28)},
            {F::PageDeviceInfo, Old, R(0xF100, 3)},
            {F::PageGeneralSettings, New, R(0xF0C0, 6)},
            {F::PageGeneralSettings, New, general},
            {F::PageGeneralSettings, New, R(0x1080, 6)},
            {F::PageGeneralSettings, Mid, R(0xF080, 6)},
            {F::PageGeneralSettings, Mid, oldGeneral},
        };
        AddOldGeneralReads(t, F::PageGeneralSettings, true);
        const Gate ioLong = [](const F& f) { return Mid(f) || (Old(f) && f.ModelIndex == 2); };
        t += {
            {F::PageIOSettings, New, R(0x1900, 0x11)},
            {F::PageIOSettings, [](const F& f) { return New(f) && From312(f); }, R(0x1912, 1)},
            {F::PageIOSettings, ioLong, R(0x03C0, 0x0D)},
            {F::PageIOSettings, ioLong, R(0x03CD, 3)},
            {F::PageIOSettings, ioLong, R(0x03D0, 2)},
            {F::PageIOSettings, [](const F& f) { return Old(f) && f.ModelIndex != 2; }, R(0x03C0, 0x0E)},
        };
        // The time-of-use schedule: DST, parameters, seasons, fourteen daily schedules of
        // alternately 43 and 42 registers, the two holiday blocks; old and moved addresses.
        for (auto [gate, base, schedule] : {std::tuple{Gate(New), uint16_t(0x1100), uint16_t(0x1120)},
                                            std::tuple{Gate(OldOrMid), uint16_t(0x0700), uint16_t(0x0800)}}) {
            t += {F::PageTOUSettings, gate, R(base, 0x18)};
            t += {F::PageTOUSettings, gate, R(schedule, 0x0F)};
            t += {F::PageTOUSettings, gate, R(uint16_t(schedule + 0x20), 0x24)};
            for (int k = 0; k < 14; ++k)
                t += {F::PageTOUSettings, gate, R(uint16_t(schedule + 0x44 + k * 0x2A), k % 2 ? 0x2A : 0x2B)};
            t += {F::PageTOUSettings, gate, R(uint16_t(schedule + 0x290), 0x2E)};
            t += {F::PageTOUSettings, gate, R(uint16_t(schedule + 0x2BD), 0x2D)};
        }
        // Holiday years, ten year tables of alternately 93 and 92 registers, holiday codes.
        for (auto [gate, years, tables] :
             {std::tuple{Gate(New), uint16_t(0x112F), uint16_t(0x1500)},
              std::tuple{Gate(OldOrMid), uint16_t(0x0AEA), uint16_t(0x0B00)}}) {
            t += {F::PageTOUHolidaySettings, gate, R(years, 3)};
            for (int k = 0; k < 10; ++k)
                t += {F::PageTOUHolidaySettings, gate, R(uint16_t(tables + k * 0x5C), k % 2 ? 0x5C : 0x5D)};
            t += {F::PageTOUHolidaySettings, gate, R(0xF600, 0x64)};
            t += {F::PageTOUHolidaySettings, gate, R(0xF664, 0x32)};
        }
        t += {
            {F::PagePulseInput, New, R(0x1900, 0x11)},
            {F::PagePulseInput, OldOrMid, R(0x03D0, 2)},
            {F::PageNetModule, New, R(0x1C03, 0x0D)},
            {F::PageNetModule, OldOrMid, R(0x2002, 0x0D)},
            {F::PageNetModule, Network, kNetModuleMac},
            {F::PageNetModule2, New, R(0x1D00, 0x0F)},
            {F::PageNetModule2, New, R(0x1D0F, 0x07)},
            {F::PageNetModule2, New, R(0x1D16, 0x4B)},
            {F::PageNetModule2, New, R(0x1D61, 0x49)},
            {F::PageNetModule2, OldOrMid, R(0x2100, 0x0F)},
            {F::PageNetModule2, OldOrMid, R(0x210F, 0x07)},
            {F::PageNetModule2, OldOrMid, R(0x2116, 0x4B)},
            {F::PageNetModule2, OldOrMid, R(0x2161, 0x3F)},
        };
        // These pages scale or label their values by the moved general block, whatever the firmware.
        for (int page : {F::PageMaximumDemand, F::PageAlarmLog, F::PageSequenceComponent, F::PagePhaseAngles})
            t += {page, nullptr, general};
        return t;
    }();
    return reads;
}

// One logging read: queued when its categories are enabled and its gate holds.
struct LogRead {
    bool (*wanted)(const TLogItems& items);
    Gate gate;
    QString request;
};

bool Below3(const F& f) { return f.ModelIndex < 3; }
bool ModelTN(const F& f) { return f.ModelIndex == 2; }
// The old map's counters: the Dornix-TN, and the Dornix-SN from "2.01".
bool OldCounters(const F& f) { return f.ModelIndex == 2 || (f.ModelIndex == 1 && Mid(f)); }
bool OldHarmonics(const F& f) { return f.ModelIndex == 0 || f.ModelIndex == 1 || (f.ModelIndex == 2 && Mid(f)); }

bool WantsRealTime(const TLogItems& i) { return i.RealTime || i.Demand; }
bool WantsEnergy(const TLogItems& i) { return i.Energy; }
bool WantsTOU(const TLogItems& i) { return i.EnergyTOU; }
bool WantsStates(const TLogItems& i) { return i.Counter; }
bool WantsCounters(const TLogItems& i) { return i.Counter || i.PulseInput; }
bool WantsTHD(const TLogItems& i) { return i.THD; }
bool WantsHarmonics(const TLogItems& i) { return i.Harmonics; }
bool WantsAngles(const TLogItems& i) { return i.PhaseAngle; }

const QList<LogRead>& NewLogReads()
{
    static const QList<LogRead> reads = {
        {WantsRealTime, nullptr, R(0x2180, 0x62)},
        {WantsEnergy, nullptr, R(0x2080, 0x54)},
        {WantsTOU, ModelTN, R(0x3500, 0x50)},
        {WantsTOU, ModelTN, R(0x3550, 0x50)},
        {WantsTOU, ModelTN, R(0x35A0, 0x50)},
        {WantsStates, Below3, kInputs},
        {WantsCounters, Below3, R(0x2160, 8)},
        {WantsTHD, Below3, R(0x23C0, 0x21)},
        {WantsHarmonics, Below3, R(0x23E1, 0x3E)},
        {WantsHarmonics, Below3, R(0x241F, 0x3E)},
        {WantsHarmonics, Below3, R(0x245D, 0x3E)},
        {WantsHarmonics, Below3, R(0x249B, 0x3E)},
        {WantsHarmonics, Below3, R(0x24D9, 0x3E)},
        {WantsHarmonics, Below3, R(0x2517, 0x3E)},
        {WantsHarmonics, Below3, R(0x2555, 0x3E)},
        {WantsAngles, Below3, R(0x238C, 5)},
    };
    return reads;
}

const QList<LogRead>& OldLogReads()
{
    static const QList<LogRead> reads = {
        {WantsRealTime, nullptr, R(0x0130, 0x25)},
        {WantsEnergy, nullptr, R(0x0156, 0x0A)},
        // Only where the meter has the phase energies (the energy totals decoder knows the same).
        {WantsEnergy, [](const F& f) { return Below3(f) && (Mid(f) || f.ModelIndex == 2); }, R(0x0160, 0x1E)},
        {WantsTOU, ModelTN, R(0x0200, 0x32)},
        {WantsStates, OldCounters, kInputs},
        {WantsCounters, OldCounters, R(0x03A0, 8)},
        {WantsTHD, OldHarmonics, R(0x0400, 6)},
        {WantsHarmonics, [](const F& f) { return OldHarmonics(f) && Mid(f); }, R(0x0406, 0x5B)},
        {WantsHarmonics, [](const F& f) { return OldHarmonics(f) && Mid(f); }, R(0x0460, 0x5A)},
        {WantsHarmonics, [](const F& f) { return Old(f) && f.ModelIndex == 1; }, R(0x0406, 0x49)},
        {WantsHarmonics, [](const F& f) { return Old(f) && f.ModelIndex == 1; }, R(0x044E, 0x48)},
        {WantsHarmonics, [](const F& f) { return Old(f) && f.ModelIndex == 0; }, R(0x0406, 0x2B)},
        {WantsHarmonics, [](const F& f) { return Old(f) && f.ModelIndex == 0; }, R(0x0430, 0x2A)},
    };
    return reads;
}

// The settings groups of send-all, in the settings tree's order.
struct SettingsGroup {
    const char* caption;
    void (F::*send)();
    Gate present;
};

bool ShortGeneral(const F& f) { return f.ModelIndex == 3 && f.FirmwareBelow("2.01"); }
bool HasNetModule(const F& f)
{
    return (f.ModelIndex == 0 && New(f)) || ((f.ModelIndex == 1 || f.ModelIndex == 2) && !Old(f));
}

const SettingsGroup kSettingsGroups[] = {
    {"General", &F::SendGeneralSettings, [](const F& f) { return !ShortGeneral(f); }},
    {"General", &F::SendGeneralSettingsShort, ShortGeneral},
    {"Digital I/O", &F::SendIOSettings,
     [](const F& f) { return f.ModelIndex == 1 || f.ModelIndex == 2 || (f.ModelIndex == 0 && New(f)); }},
    {"TOU", &F::SendTOUSettings, ModelTN},
    {"TOU Holiday", &F::SendTOUHolidaySettings, ModelTN},
    {"Net Module", &F::SendNetModuleSettings, HasNetModule},
    {"Net Module 2", &F::SendNetModule2Settings, HasNetModule},
};


// Logging value arrays by category: below "3.01" (also at creation) and from "3.01". "PulseInput"
// and "Counter" keep their four entries; the meters have no analog inputs.
constexpr int kOldLogLengths[LogCategoryCount] = {29, 6, 20, 25, 4, 4, 0, 6, 90, 90, 0, 0, 0};
constexpr int kNewLogLengths[LogCategoryCount] = {33, 14, 42, 60, 4, 4, 0, 33, 90, 120, 96, 128, 6};

}  // namespace

const QString TFormDornixTNForm::IdentityProbe = QStringLiteral("99,03,F0,00,00,09");

TFormDornixTNForm::TFormDornixTNForm(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass)
    : TFormDeviceLogic(parent, modelIndex, std::move(uiFrameClass))
{
    DescribeSeries(QStringLiteral("(Dornix-N Series)"), IdentityProbe, false);
    // The write blocks of the general and the digital I/O settings carry the device address.
    AddressWriteBlocks = {0x0100, 0x03CD, 0x1000};
    // The identity, the hardware blocks (the current-input code: whether a CT has a secondary of
    // its own) and the general settings of both layouts (ratios, energy reading type); below
    // "3.01" a block of 96 registers at 0x1000 holds the maxima and minima.
    FormatChangingBlocks = {0xF000, 0xF080, 0xF0C0, 0x0100, {0x1000, 45}};
    // A page shown during an address-change pause reads after what is held.
    PageReadsJoinHeldQueue = true;
}

void TFormDornixTNForm::FormCreate()
{
    TFormDeviceLogic::FormCreate();
    LogTemplateBase = QStringLiteral("Mon_Dornix-N");
    ResizeLogValues(false);
    LogValues[lcPulseInput] = QList<double>(PulseInputCount, LogNoValue);
    LogValues[lcCounter] = QList<double>(PulseInputCount, LogNoValue);
    LogCounterIsCounter = QList<bool>(PulseInputCount, true);
    LogCounterState = QList<bool>(PulseInputCount, false);
    for (int i = 1; i <= PulseInputCount; ++i)
        Settings.SetNumber(QStringLiteral("DI%1_Ratio").arg(i), 1.0);
    PulseInputColumns = QList<TInputColumn>(PulseInputCount, TInputColumn{{}, {}, QStringLiteral("1"), {}, {}});
}

void TFormDornixTNForm::ResizeLogValues(bool movedMap)
{
    const int* lengths = movedMap ? kNewLogLengths : kOldLogLengths;
    for (int c = 0; c < LogCategoryCount; ++c)
        if (c != lcPulseInput && c != lcCounter)
            LogValues[c] = QList<double>(lengths[c], LogNoValue);
}

// --- gates --------------------------------------------------------------------------------------

TFormDornixTNForm::Generation TFormDornixTNForm::FirmwareGeneration() const
{
    if (FirmwareFrom("3.01"))
        return GenerationNew;
    return FirmwareFrom("2.01") ? GenerationMid : GenerationOld;
}

DornixTNFormat TFormDornixTNForm::Format() const
{
    DornixTNFormat format;
    // Until the general block came no ratio is known; after it, each one it formed.
    const double none = std::numeric_limits<double>::quiet_NaN();
    format.PTRatio = RatiosReported ? PTRatio : none;
    format.CTRatio = RatiosReported ? CTRatio : none;
    format.NeutralCTRatio = RatiosReported ? NeutralCTRatio : none;
    format.FirmwareVersion = ModelFirmware();
    return format;
}

// --- polling --------------------------------------------------------------------------------------

QStringList TFormDornixTNForm::PageReads(int page) const { return GatedReadsOf(OneShotReads(), page, *this); }

QStringList TFormDornixTNForm::PollRotation(int page) const
{
    for (const PageCycle& cycle : Cycles())
        if (cycle.page == page && (!cycle.gate || cycle.gate(*this)))
            return cycle.requests;
    return {};
}

QString TFormDornixTNForm::ClockWriteRequest(const QDateTime& now) const
{
    const QString words = DateToQueryWords(now.date()) + TimeToQueryWords(now.time());
    const QString weekday = WordToQueryBytes(ProgramWord(now.date().dayOfWeek() % 7));  // Sunday 0
    switch (FirmwareGeneration()) {
    case GenerationNew:
        return QStringLiteral("01,10,22,80,00,07,0E") + words + weekday;
    case GenerationMid:
        return QStringLiteral("01,10,01,84,00,07,0E") + words + weekday;
    case GenerationOld:
        break;
    }
    if (ModelIndex == 2)
        return QStringLiteral("01,10,01,84,00,07,0E") + words + weekday;
    return QStringLiteral("01,10,01,84,00,06,0C") + words;
}

std::optional<int> TFormDornixTNForm::ReportedEnergyReading() const
{
    const std::optional<uint16_t> word = ReportedWord(uint16_t(GeneralBlock + EnergyReadingWord));
    return word ? std::optional<int>(*word) : std::nullopt;
}

std::optional<int> TFormDornixTNForm::ReportedEnergyReadingFor(const QString& command)
{
    const std::optional<QList<uint16_t>> general =
        ReportedWordsFor(command, GeneralBlock, GeneralBlockCount, tr("energy reading"));
    return general ? std::optional<int>((*general)[EnergyReadingWord]) : std::nullopt;
}

std::optional<bool> TFormDornixTNForm::FineEnergy() const
{
    // Below "3.01" the meters have no reading type: their energies count tenths.
    if (!FirmwareFrom("3.01"))
        return false;
    const std::optional<int> reading = ReportedEnergyReading();
    return reading ? std::optional<bool>(*reading == 1) : std::nullopt;
}

bool TFormDornixTNForm::RatiosReportedFor(const QString& command, const QList<int>& setpointCodes,
                                          const DornixTNFormat* converting, const WrittenRatios& written)
{
    // Each setpoint asks only the ratios that scale it: by the ratios a general write of the same
    // send sets (converting) where it sets one, else as the meter reported them, a secondary (or
    // primary) of 0 forming none.
    const DornixTNFormat format = converting ? *converting : Format();
    const DornixTNFormat& meter = Format();
    const WrittenRatios sent = converting ? written : WrittenRatios{};
    // The CT ratios are reported once the current input came too (or was refused as lacking).
    const bool ctReported = RatiosReported && InputCodeReported;
    const RatioReport ratios[] = {
        SentRatioReport(PtRatioReport(StateOfRatio(RatiosReported, meter.PTRatio, PTSecondary)), sent[0]),
        SentRatioReport(CtRatioReport(StateOfRatio(ctReported, meter.CTRatio, CTSecondary)), sent[1]),
        SentRatioReport({"neutral CT", StateOfRatio(ctReported, meter.NeutralCTRatio, NeutralCTSecondary),
                         "CT41", "CT42"},
                        sent[2]),
    };
    QList<RatioReport> needed;
    // A CT ratio not reported only for the current input: its words are the meter's or the send's.
    bool codeOnly = true;
    const bool codeKnown = ReportedInputCode().has_value();
    for (int r = 0; r < 3; ++r) {
        // The format's own rule says which ratios scale a setpoint: the one left out is needed
        // when a setpoint is no longer known without it.
        DornixTNFormat without = format;
        without.PTRatio = without.CTRatio = without.NeutralCTRatio = 1.0;
        (r == 0 ? without.PTRatio : r == 1 ? without.CTRatio : without.NeutralCTRatio) =
            std::numeric_limits<double>::quiet_NaN();
        if (std::none_of(setpointCodes.begin(), setpointCodes.end(),
                         [&without](int code) { return !without.ParameterRatiosKnown(code); }))
            continue;
        needed << ratios[r];
        if (ratios[r].state == RatioState::NotReported)
            codeOnly = codeOnly && r > 0 && !codeKnown && (RatiosReported || sent[r]);
    }
    // The general block of the register map holds the ratios; its read brings them, and the
    // hardware block's the current input the CT ratios wait for (what converts by them waits for
    // it, never converted by a default).
    if (codeOnly && RatioVerdictOf(needed) == RatioVerdict::Wait) {
        ReportedWordsFor(command, HardwareBlock(), HardwareBlockCount, tr("current input"));
        return false;
    }
    const uint16_t block = FirmwareFrom("3.01") ? GeneralBlock : uint16_t(0x0100);
    const int count = FirmwareFrom("3.01") ? GeneralBlockCount
                      : FirmwareFrom("2.01") || ReportedModelIndex == 2 ? 20
                      : ReportedModelIndex == 3 ? 19 : 13;
    return RatiosUsableFor(*this, command, needed, block, count);
}

void TFormDornixTNForm::ForgetSeriesReports()
{
    Reports() = DornixTNMeterReports{};
}

void TFormDornixTNForm::BuildPollRequest(QString& request)
{
    if (!PollHeldOrClockWrite(request, [this](const QDateTime& now) { return ClockWriteRequest(now); }))
        request = NextRotationRead(PollRotation(CurrentPageIndex()));
}

// --- replies ----------------------------------------------------------------------------------------

void TFormDornixTNForm::F02Response(uint16_t startAddr, const QList<bool>& values)
{
    if (LogSamplePending && DeviceLogItems.Counter) {
        for (int i = 0; i < PulseInputCount && i < values.size() && i < LogCounterState.size(); ++i)
            LogCounterState[i] = values[i];
        SampleBlockReceived[5] = true;
        if (SampleBlockReceived[6])
            LogReceived[lcCounter] = true;
    }
    TFormDeviceLogic::F02Response(startAddr, values);
}

void TFormDornixTNForm::F03Response(uint16_t startAddr, const QList<uint16_t>& values)
{
    DecodeThenShow(startAddr, values, [&] { DecodeRegisters(startAddr, values); });
}

void TFormDornixTNForm::DecodeRegisters(uint16_t startAddr, const QList<uint16_t>& words)
{
    DecodeByBlockTable(DornixTNBlocks(), *this, startAddr, words);
}

const QList<DornixTNBlock>& DornixTNBlocks()
{
    static const QList<DornixTNBlock> blocks = [] {
        QList<DornixTNBlock> rows = {
            {0xF000, [](F& form, const QList<uint16_t>& words) { form.Identify(words); }},
            {0xF080, [](F& form, const QList<uint16_t>& words) { form.DecodeHardwareBlock(words); }},
            {0xF0C0, [](F& form, const QList<uint16_t>& words) { form.DecodeHardwareBlock(words); }},
        };
        rows += DornixTNReadingBlocks();
        rows += DornixTNSettingsBlocks();
        rows += DornixTNTOUBlocks();
        return rows;
    }();
    return blocks;
}

int TFormDornixTNForm::ModelOfCode(const QString& identity)
{
    const QString code = identity.left(2);
    const QChar variant = identity.size() > 3 ? identity[3] : QChar();
    struct Row {
        const char* codes;  // two-character codes, one after the other
        int model;
    };
    static constexpr Row direct[] = {{"FAFBFC", 0}, {"FD", 1}, {"FE", 2}, {"FL", 3}};
    for (const Row& row : direct)
        for (int i = 0; row.codes[i]; i += 2)
            if (code == QLatin1String(row.codes + i, 2))
                return row.model;
    // The universal codes name the model by their variant digit.
    if (code == QLatin1String("FP") || code == QLatin1String("FU")) {
        if (variant >= u'1' && variant <= u'3')
            return 0;
        if (variant >= u'4' && variant <= u'6')
            return variant.unicode() - u'3';
    }
    return -1;
}

void TFormDornixTNForm::Identify(const QList<uint16_t>& words)
{
    if (words.size() != 9)
        return;
    const QString text = IdentityTextOf(words);
    if (text.left(4) != IdentityText.left(4) || text.mid(8, 4) != IdentityText.mid(8, 4))
        RebuildUIPending = true;
    IdentityReported(text);
    FirmwareVersion = text.mid(8, 4);

    ReportedModelIndex = ModelOfCode(text);
    if (ReportedModelIndex < 0) {
        ReportUnknownIdentity(PrintableText(text.left(4)));
        return;
    }
    ReportKnownIdentity();
    const Generation generation = FirmwareGeneration();
    if (RebuildUIPending) {
        LogTemplateBase = generation == GenerationNew ? QStringLiteral("Mon_Dornix-N9") : QStringLiteral("Mon_Dornix-N");
        ResizeLogValues(generation == GenerationNew);
    }
    const int model = ReportedModelIndex;
    QStringList reads;
    switch (generation) {
    case GenerationNew:
        reads << ReadRequest(0xF0C0, 6) << ReadRequest(0x1000, 0x2D) << ReadRequest(0x1900, 0x11);
        break;
    case GenerationMid:
        reads << ReadRequest(0xF080, 6) << ReadRequest(0x0100, 0x14);
        if (model == 1 || model == 2)
            reads << ReadRequest(0x03D0, 2);
        break;
    case GenerationOld:
        CurrentInputCode = 0;
        reads << ReadRequest(0x0100, OldGeneralCount(model));
        if (model == 2)
            reads << ReadRequest(0x03D0, 2);
        break;
    }
    QueueIdentityReads(reads);
}

void TFormDornixTNForm::DecodeHardwareBlock(const QList<uint16_t>& words)
{
    // The ratios are made again from the general block as the meter last reported it.
    if (words.size() == HardwareBlockCount)
        DeriveRatios(std::nullopt, words);
}

void TFormDornixTNForm::ReadRefusedAsLacking(uint16_t first, int count)
{
    if (FirmwareFrom("2.01") && first <= HardwareBlock() && HardwareBlock() + HardwareBlockCount <= first + count)
        DeriveRatios(std::nullopt, std::nullopt);
}

// --- send-all -------------------------------------------------------------------------------------

QStringList TFormDornixTNForm::SendAllGroups() const
{
    return PresentGroupCaptions(kSettingsGroups, *this);
}

QList<TFormDeviceLogic::SettingsGroupOffer> TFormDornixTNForm::SettingsGroups() const
{
    return GroupOffers(kSettingsGroups, *this);
}

void TFormDornixTNForm::SendAllSettings()
{
    // The module's web and mail passwords go out with "Net Module 2"; a group whose password is
    // not known is left out, and the user told so before anything is queued.
    const auto known = [this](const QString& key) { return Secrets.Known(key, Settings.Text(key), Settings.Words); };
    const bool secretsKnown = known(QStringLiteral("MNet_Password")) && known(QStringLiteral("MNet_SMTPUserPassword"));
    const QLatin1String secretGroup("Net Module 2");
    const bool withSecretGroup = std::any_of(std::begin(kSettingsGroups), std::end(kSettingsGroups),
                                             [this, secretGroup](const SettingsGroup& group) {
                                                 return group.present(*this) && secretGroup == group.caption;
                                             });
    if (withSecretGroup && !secretsKnown)
        ReportGroupsLeftOut({secretGroup});
    // The ratios of the general write hold for this send only, and only when it queued them (not
    // after an address refused or "No" at the channel-2 question).
    SendingNewRatios = false;
    const auto ratiosEnd = qScopeGuard([this] { SendingNewRatios = false; });
    std::optional<WritingCommand> command;
    for (const SettingsGroup& group : kSettingsGroups) {
        if (!group.present(*this) || (!secretsKnown && secretGroup == group.caption))
            continue;
        const qint64 queued = WritesQueued(*this);
        if (!SendGroup(command, QLatin1String(group.caption),
                       [&] { return SendReportingRefusal(*this, [&] { (this->*group.send)(); }); })) {
            // The refused group's page is shown; the groups after it are not written.
            TFormDeviceLogic::SendAllSettings();
            return;
        }
        if (QLatin1String("General") == group.caption && WritesQueued(*this) > queued)
            SendingNewRatios = true;
    }
}

// --- logging ----------------------------------------------------------------------------------------

QStringList TFormDornixTNForm::LogRequests()
{
    // The high-order harmonic blocks belong to the sample where the meter has them.
    DeviceLogItems.Harmonics32 =
        DeviceLogItems.Harmonics && FirmwareFrom("3.01") && ReportedModelIndex != 0 && ReportedModelIndex != 3;
    return WantedReadsOf(FirmwareGeneration() == GenerationNew ? NewLogReads() : OldLogReads(), *this, DeviceLogItems);
}

bool TFormDornixTNForm::StartLogSample()
{
    return StartLogSampleWith(*this, LogRequests(), [this] { SampleBlockReceived.fill(false); });
}

// --- registration -------------------------------------------------------------------------------

DeviceSeries DornixTNDeviceSeries()
{
    DeviceSeries series = FormDeviceSeries<TFormDornixTNForm, TFormDornixTN>();
    // The order of the settings file's MonItems list for this series.
    static constexpr bool TLogItems::*kMonItems[] = {
        &TLogItems::RealTime, &TLogItems::Demand,  &TLogItems::THD,       &TLogItems::Harmonics, &TLogItems::Energy,
        &TLogItems::PulseInput, &TLogItems::Counter, &TLogItems::EnergyTOU, &TLogItems::PhaseAngle,
    };
    SetMonItemsOrder<TFormDornixTNForm>(series, kMonItems);
    series.SetSettingsAddress = OnSeriesForm<TFormDornixTNForm>(
        [](TFormDornixTNForm& form, const QString& address) { form.Settings.SetText(QStringLiteral("Address"), address); });
    return series;
}

bool TFormDornixTNForm::WriteMovesDevice(uint16_t start, uint16_t count) const
{
    if (FollowsChannel2)
        return BlockCarries(start, count, 0x1027);
    return TFormDeviceLogic::WriteMovesDevice(start, count);
}

void TFormDornixTNForm::F10Response(uint16_t startAddr, uint16_t count)
{
    const bool channelTwoMoved = FollowsChannel2 && WriteMovesDevice(startAddr, count);
    TFormDeviceLogic::F10Response(startAddr, count);
    if (channelTwoMoved)
        FollowsChannel2 = false;
}
