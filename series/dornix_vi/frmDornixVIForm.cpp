/*
 * Turns a meter's model and firmware into the requests its pages, its logging and its settings
 * need, and takes the replies back in. Static tables pair each read with a gate; one table serves
 * a page when it is shown, one its polling rotation and one a logging sample. The identity reply
 * comes first in effect: it sets the firmware version and model the gates test, then queues the
 * blocks that give ratios, input types and other facts for converting values. Register replies go
 * through a block table that decodes them before display. Ratio checks hold back commands until
 * those facts are reported, and settings files are translated between filed and live codes at
 * import and export.
 */
#include "series/dornix_vi/frmDornixVIForm.h"

#include "foundation/DeviceTypes.h"
#include "foundation/SettingsFileValues.h"
#include "foundation/ShellHooks.h"
#include "foundation/glbMain.h"
#include "device/ChannelAddresses.h"
#include "device/RatioReports.h"
#include "device/SeriesLogic.h"
#include "device/SeriesRegistration.h"
#include "device/SeriesRequests.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "series/dornix_vi/DornixVISettingsFile.h"
#include "series/dornix_vi/frmDornixVI.h"


namespace {

using F = TFormDornixVIForm;

// A condition on the form's model, firmware and connection; nullptr always holds.
using Gate = bool (*)(const F&);

// One read of a page: queued once when the page is shown, or one step of its rotation.
using PageRead = GatedRead<F>;

// The version gates pick between rows of one page. The real-time page, for example, reads one
// register at 101D through Below301 but three through From301, so a row added for one side usually
// needs its counterpart.
bool Below301(const F& f) { return f.FirmwareBelow("3.01"); }
bool From301(const F& f) { return f.FirmwareFrom("3.01"); }
bool From140(const F& f) { return f.FirmwareFrom("1.40"); }
bool Below302(const F& f) { return f.FirmwareBelow("3.02"); }
bool From302(const F& f) { return f.FirmwareFrom("3.02"); }
bool InTOU(const F& f) { return f.InTOURange(); }
// Both gaps in InTOURange end before 3.50, so from that version on the range part holds as well.
bool InTOUFrom350(const F& f) { return f.InTOURange() && f.FirmwareFrom("3.50"); }
// Model 0 below "3.01" has no high-order harmonic blocks.
bool HighHarmonics(const F& f) { return !(f.ModelIndex == 0 && f.FirmwareBelow("3.01")); }
// The clock of the old layout and of model 0 is six registers at 1040.
bool ShortClock(const F& f) { return f.OldFirmwareLayout || f.ModelIndex == 0; }
bool LongClock(const F& f) { return !ShortClock(f); }
// Two separate version spans have the longer second block: 3.18 and 3.31 read 73 registers from
// 0261, while 3.10 and 3.25 read 63. ShortNetModule2 is written as the negation so that exactly
// one of the two rows is queued.
bool LongNetModule2(const F& f)
{
    return (f.FirmwareFrom("3.15") && f.FirmwareBelow("3.20")) || f.FirmwareFrom("3.31");
}
bool ShortNetModule2(const F& f) { return !LongNetModule2(f); }
bool NetModuleMacRead(const F& f) { return f.FirmwareFrom("2.01") && f.IsNetworkConnection(); }

// General settings below "3.01": model 1 reads 0FFF and 1030 first unless its layout is old,
// models 2 and 3 read them around the main blocks, 102F from "2.01" (always on models 2, 3).
// From "2.21" the general write covers both parities on every model, so model 0 reads them too.
bool ModelVIT(const F& f) { return f.ModelIndex == 2 || f.ModelIndex == 3; }
// OldFirmwareLayout is set below 2.10, so for model 1 this covers 2.10 up to, but not including,
// 3.01.
bool GeneralLead(const F& f) { return f.FirmwareBelow("3.01") && f.ModelIndex == 1 && !f.OldFirmwareLayout; }
bool ParitiesWritten(const F& f) { return f.FirmwareFrom("2.21") && f.FirmwareBelow("3.01"); }
// From 3.01 on this is false in all three parts, because there the row at 0FFD with three
// registers already includes 0FFF.
bool General0FFF(const F& f) { return GeneralLead(f) || (f.FirmwareBelow("3.01") && ModelVIT(f)) || ParitiesWritten(f); }
bool General102F(const F& f)
{
    // Firmware from 3.01 is left out because it has its own row at 102F, four registers long.
    return f.FirmwareBelow("3.01") && (ModelVIT(f) || f.FirmwareFrom("2.01"));
}
bool GeneralTail1030(const F& f)
{
    // GeneralLead is excluded so that 1030 is not read twice. With firmware 2.50, model 1 reads it
    // before the general block and skips it here, while model 0 has no leading read and gets it
    // here.
    return f.FirmwareBelow("3.01") && (ModelVIT(f) || (ParitiesWritten(f) && !GeneralLead(f)));
}

// The count is in registers, not bytes: R(0x1000, 29) ends at 0x101C, which is why 0x101D has rows
// of its own.
QString R(uint16_t start, uint16_t count) { return F::ReadRequest(start, count); }

// Row order is the order of the requests, so a block that later ones are interpreted by must stand
// above them. The list holds gate functions, not their results: a version reported later takes
// effect the next time PageReads filters the table.
const QList<PageRead>& OneShotReads()
{
    // Built on the first call and shared by every form of this class, so nothing in a row may
    // depend on one particular form; such conditions belong in a gate.
    static const QList<PageRead> reads = [] {
        const QString general = R(0x1000, 29);
        QList<PageRead> t = {
            {F::PageRealTime, nullptr, general},
            {F::PageRealTime, Below301, R(0x101D, 1)},
            {F::PageRealTime, From301, R(0x101D, 3)},
        };
        // These pages need only the general block in advance; the values they show come from the
        // rotation in CyclicReads.
        for (int page : {F::PageEnergy, F::PageCurrentMonthTOU, F::PagePriorMonthTOU, F::PageSequenceComponent,
                         F::PagePhaseAngles, F::PageMaxMin, F::PageAlarmLog})
            t += {page, nullptr, general};
        for (int page : {F::PageIOModules1, F::PageIOModules2})
            t += {{page, nullptr, general}, {page, nullptr, R(0x102E, 10)}, {page, nullptr, R(0x109E, 40)}};
        // The three data logs are laid out alike, 0xC0 registers apart: 0x1100, 0x11C0 and 0x1280,
        // each with a two-register header and 117 registers after it. The eight-register block on
        // the log settings pages sits at offset 0xB2 of its log, so 0x1280 gives 0x1332. A change
        // to one log's rows normally applies to the other two.
        t += {
            {F::PageDataLog, nullptr, general},
            {F::PageDataLog, nullptr, R(0x1100, 2)},
            {F::PageDataLog, nullptr, R(0x1102, 117)},
            {F::PageDataLog, nullptr, R(0x11C0, 2)},
            {F::PageDataLog, nullptr, R(0x11C2, 117)},
            {F::PageDataLog, nullptr, R(0x1280, 2)},
            {F::PageDataLog, nullptr, R(0x1282, 117)},
            {F::PageDeviceInfo, nullptr, R(0xF000, 9)},
            {F::PageDeviceInfo, nullptr, R(0xF112, 3)},
            {F::PageDeviceInfo, nullptr, R(0xF040, 16)},
            {F::PageGeneralSettings, From301, R(0x0FFD, 3)},
            {F::PageGeneralSettings, General0FFF, R(0x0FFF, 1)},
            {F::PageGeneralSettings, GeneralLead, R(0x1030, 1)},
            {F::PageGeneralSettings, nullptr, general},
            {F::PageGeneralSettings, Below301, R(0x101D, 1)},
            {F::PageGeneralSettings, From301, R(0x101D, 3)},
            {F::PageGeneralSettings, General102F, R(0x102F, 1)},
            {F::PageGeneralSettings, From301, R(0x102F, 4)},
            {F::PageGeneralSettings, GeneralTail1030, R(0x1030, 1)},
            {F::PageGeneralSettings, From301, R(0x1038, 1)},
            {F::PageGeneralSettings, [](const F& f) { return f.FirmwareFrom("3.60"); }, R(0x1020, 1)},
            {F::PageGeneralSettings, [](const F& f) { return f.FirmwareFrom("3.67"); }, R(0x102C, 2)},
            // The ratios the analog outputs' input points and the alarm setpoints are read and
            // written by come first.
            {F::PageIOModules1Settings, From301, general},
            {F::PageIOModules1Settings, nullptr, R(0x109E, 40)},
            {F::PageIOModules1Settings, From301, R(0x10D0, 36)},
            {F::PageIOModules1Settings, nullptr, R(0x102E, 10)},
            {F::PageIOModules1Settings, nullptr, R(0xF200, 3)},
            {F::PageIOModules2Settings, From301, general},
            {F::PageIOModules2Settings, nullptr, R(0x109E, 40)},
            {F::PageIOModules2Settings, From301, R(0x10D0, 36)},
            {F::PagePulseInput, nullptr, R(0x109E, 40)},
            {F::PageAlarmSettings, nullptr, general},
            {F::PageAlarmSettings, nullptr, R(0x1046, 88)},
            {F::PageNetModule, nullptr, R(0x0102, 13)},
            // The network module answers as unit 254, which the address fill-in leaves alone.
            {F::PageNetModule, NetModuleMacRead, QStringLiteral("fe,03,f0,60,00,03")},
            {F::PageNetModule2, nullptr, R(0x0200, 15)},
            {F::PageNetModule2, nullptr, R(0x020F, 7)},
            {F::PageNetModule2, nullptr, R(0x0216, 75)},
            {F::PageNetModule2, LongNetModule2, R(0x0261, 73)},
            {F::PageNetModule2, ShortNetModule2, R(0x0261, 63)},
            {F::PageDataLog1Settings, nullptr, R(0x1100, 2)},
            {F::PageDataLog1Settings, nullptr, R(0x1102, 117)},
            {F::PageDataLog1Settings, nullptr, R(0x11B2, 8)},
            // The earlier logs' headers first: the track bars add up and the list goes to its log.
            {F::PageDataLog2Settings, nullptr, R(0x1100, 2)},
            {F::PageDataLog2Settings, nullptr, R(0x11C0, 2)},
            {F::PageDataLog2Settings, nullptr, R(0x11C2, 117)},
            {F::PageDataLog2Settings, nullptr, R(0x1272, 8)},
            {F::PageDataLog3Settings, nullptr, R(0x1100, 2)},
            {F::PageDataLog3Settings, nullptr, R(0x11C0, 2)},
            {F::PageDataLog3Settings, nullptr, R(0x1280, 2)},
            {F::PageDataLog3Settings, nullptr, R(0x1282, 117)},
            {F::PageDataLog3Settings, nullptr, R(0x1332, 8)},
            {F::PageTOUSettings, nullptr, R(0x7700, 24)},
            {F::PageTOUSettings, nullptr, R(0x7800, 15)},
            {F::PageTOUSettings, nullptr, R(0x7820, 36)},
        };
        // Fourteen daily schedules of alternately 43 and 42 registers.
        for (int k = 0; k < 14; ++k)
            t += {F::PageTOUSettings, nullptr, R(uint16_t(0x7844 + k * 0x2A), k % 2 ? 42 : 43)};
        // The schedules start 42 registers apart, so each 43-register read shares its last
        // register with the next one: the first ends at 0x786E, where the second begins. The
        // fourteenth starts at 0x7844 + 13 * 0x2A = 0x7A66 and ends at 0x7A8F, directly before
        // this block. The two reads below overlap in the same way at 0x7ABD.
        t += {
            {F::PageTOUSettings, nullptr, R(0x7A90, 46)},
            {F::PageTOUSettings, nullptr, R(0x7ABD, 45)},
            {F::PageTOUSettings, [](const F& f) { return f.FirmwareFrom("3.50"); }, R(0x7F00, 97)},
            {F::PageHolidaySettings, nullptr, R(0x7AEA, 3)},
        };
        // Ten holiday tables of alternately 93 and 92 registers.
        for (int k = 0; k < 10; ++k)
            t += {F::PageHolidaySettings, nullptr, R(uint16_t(0x7B00 + k * 0x5C), k % 2 ? 92 : 93)};
        // The 150 registers from 0xF700 are split in two because a Modbus read returns at most 125
        // registers; the second part starts at 0xF700 + 100 = 0xF764. The holiday tables above
        // step by 92, so their 93-register reads overlap the next table by one register.
        t += {
            {F::PageHolidaySettings, nullptr, R(0xF700, 100)},
            {F::PageHolidaySettings, nullptr, R(0xF764, 50)},
            {F::PageAnalogInput, nullptr, R(0x102E, 10)},
            {F::PageWaveformLog, nullptr, general},
            {F::PageWaveformSettings, nullptr, R(0x8001, 13)},
            {F::PageBACnetModule, nullptr, R(0x0400, 20)},
            {F::PageCustomRead, nullptr, R(0x6B00, 33)},
        };
        return t;
    }();
    return reads;
}

// The cyclic reads: the rows of a page whose gates hold make its rotation, in table order.
const QList<PageRead>& CyclicReads()
{
    // Unlike the one-shot table, these rows are gone through again and again while the page is
    // current, so each row added to a page lengthens the time between two readings of its other
    // blocks.
    static const QList<PageRead> reads = [] {
        QList<PageRead> t = {
            {F::PageRealTime, nullptr, R(0x4000, 72)},
            {F::PageRealTime, From140, R(0x4600, 6)},
            {F::PageRealTime, nullptr, R(0x4381, 24)},
            {F::PageEnergy, nullptr, R(0x4048, 18)},
            {F::PageEnergy, Below302, R(0x4048, 18)},
            {F::PageEnergy, From302, R(0x4620, 30)},
            {F::PageEnergy, nullptr, R(0x4349, 56)},
            {F::PageCurrentMonthTOU, nullptr, R(0x7200, 52)},
            {F::PageCurrentMonthTOU, InTOU, R(0x7300, 50)},
            {F::PageCurrentMonthTOU, nullptr, R(0x7500, 96)},
            {F::PageCurrentMonthTOU, nullptr, R(0x7560, 64)},
            {F::PagePriorMonthTOU, nullptr, R(0x7232, 50)},
            {F::PagePriorMonthTOU, InTOU, R(0x7332, 50)},
            {F::PagePriorMonthTOU, InTOUFrom350, R(0x7600, 96)},
            {F::PagePriorMonthTOU, InTOUFrom350, R(0x7660, 64)},
            {F::PageTHD, nullptr, R(0x405A, 8)},
            {F::PageTHD, nullptr, R(0x4062, 102)},
            {F::PageTHD, nullptr, R(0x40C8, 99)},
            {F::PageVoltageSpectrum, nullptr, R(0x4062, 102)},
            {F::PageVoltageSpectrum, HighHarmonics, R(0x4500, 96)},
            {F::PageCurrentSpectrum, nullptr, R(0x40C8, 99)},
            {F::PageCurrentSpectrum, HighHarmonics, R(0x4560, 96)},
            {F::PageSequenceComponent, nullptr, R(0x403C, 4)},
            {F::PageSequenceComponent, nullptr, R(0x4294, 12)},
            {F::PagePhaseAngles, nullptr, R(0x42A0, 9)},
        };
        // The first two requests are written out because they are not register reads: function 01
        // takes 8 coils from address 0, and function 02 takes 0x1C = 28 discrete inputs, as many
        // as PulseInputNames lists.
        for (int page : {F::PageIOModules1, F::PageIOModules2})
            t += {{page, nullptr, QStringLiteral("01,01,00,00,00,08")},
                  {page, nullptr, QStringLiteral("01,02,00,00,00,1C")},
                  {page, nullptr, R(0x4381, 24)},
                  {page, nullptr, R(0x4349, 56)}};
        // The first four max/min reads are one unbroken range of 350 registers: 0x4136 + 91 =
        // 0x4191, + 84 = 0x41E5, + 91 = 0x4240, + 84 = 0x4294. Changing one count means moving the
        // starts after it. The clock rows further down use the same gates as ClockWriteRequest, so
        // the clock is read in the layout it is written in.
        t += {
            {F::PageMaxMin, nullptr, R(0x4136, 91)},
            {F::PageMaxMin, nullptr, R(0x4191, 84)},
            {F::PageMaxMin, nullptr, R(0x41E5, 91)},
            {F::PageMaxMin, nullptr, R(0x4240, 84)},
            {F::PageMaxMin, From140, R(0x4606, 21)},
            {F::PageSOELog, nullptr, R(0x102E, 10)},
            {F::PageSOELog, nullptr, R(0x4399, 80)},
            {F::PageSOELog, nullptr, R(0x43E9, 81)},
            {F::PageAlarmLog, nullptr, R(0x102E, 10)},
            {F::PageAlarmLog, nullptr, R(0x42A9, 81)},
            {F::PageAlarmLog, nullptr, R(0x42F9, 80)},
            {F::PageDataLog, nullptr, R(0x6000, 4)},
            {F::PageDataLog, nullptr, R(0x6100, 12)},
            {F::PageDataLog, nullptr, R(0x6200, 12)},
            {F::PageDataLog, nullptr, R(0x6300, 12)},
            {F::PageSystemStatus, ShortClock, R(0x1040, 6)},
            {F::PageSystemStatus, LongClock, R(0x103F, 7)},
            {F::PageSystemStatus, nullptr, R(0x102E, 10)},
            {F::PageSystemStatus, Below301, R(0x102E, 10)},
            {F::PageSystemStatus, From301, R(0x101D, 3)},
            {F::PageSystemStatus, nullptr, R(0xFF00, 1)},
            {F::PageDeviceInfo, nullptr, R(0xF009, 32)},
            {F::PageWaveformLog, Below301, R(0x801E, 1)},
            {F::PageWaveformLog, From301, R(0x8E02, 2)},
            {F::PageEventLog, nullptr, R(0x8CFD, 1)},
        };
        return t;
    }();
    return reads;
}

// One logging read: queued when its item (and gate) holds.
struct LogRead {
    // The second argument is the shell's choice to log THD without its spectrum. Only the rows
    // built on SpectrumWanted look at it.
    bool (*wanted)(const TLogItems& items, bool onlyTHD);
    // Tested in addition to wanted; nullptr means the block is read whatever the model and
    // firmware.
    Gate gate;
    QString request;
};

// THD alone with onlyTHD set reads just the 8 registers at 405A. Without onlyTHD, or as soon as
// Harmonics is selected, the two spectrum blocks at 4062 and 40C8 come as well.
bool SpectrumWanted(const TLogItems& items, bool onlyTHD) { return (items.THD && !onlyTHD) || items.Harmonics; }

const QList<LogRead>& LogReads()
{
    // Items that share a block share a row, so RealTime and Demand together still queue the read
    // at 4000 once. The Harmonics32 rows rely on LogRequests having worked out that item first.
    static const QList<LogRead> reads = {
        {[](const TLogItems& i, bool) { return i.RealTime || i.Demand; }, nullptr, R(0x4000, 72)},
        {[](const TLogItems& i, bool) { return i.Demand; }, From140, R(0x4600, 6)},
        {[](const TLogItems& i, bool) { return i.Energy; }, From302, R(0x4620, 30)},
        {[](const TLogItems& i, bool) { return i.Energy; }, nullptr, R(0x4048, 18)},
        {[](const TLogItems& i, bool) { return i.EnergyTOU; }, [](const F& f) { return f.ModelIndex == 2; },
         R(0x7200, 52)},
        {[](const TLogItems& i, bool) { return i.Counter; }, nullptr, QStringLiteral("01,02,00,00,00,1C")},
        {[](const TLogItems& i, bool) { return i.PulseInput || i.Counter; }, nullptr, R(0x4349, 56)},
        {[](const TLogItems& i, bool) { return i.AnalogInput; }, nullptr, R(0x4381, 24)},
        {[](const TLogItems& i, bool) { return i.THD; }, nullptr, R(0x405A, 8)},
        {SpectrumWanted, nullptr, R(0x4062, 102)},
        {SpectrumWanted, nullptr, R(0x40C8, 99)},
        {[](const TLogItems& i, bool o) { return SpectrumWanted(i, o) && i.Harmonics32; }, nullptr, R(0x4500, 96)},
        {[](const TLogItems& i, bool o) { return SpectrumWanted(i, o) && i.Harmonics32; }, nullptr, R(0x4560, 96)},
        {[](const TLogItems& i, bool) { return i.PhaseAngle; }, nullptr, R(0x42A0, 9)},
    };
    return reads;
}


// The logging value arrays of a sample, by category.
constexpr int kLogLengths[LogCategoryCount] = {32, 6, 24, 25, 28, 28, 4, 29, 90, 90, 96, 96, 6};

}  // namespace

// These names identify a running retrieval. F10Response passes them to DropReading when a log is
// cleared, so a reader has to be started under the same constant to be dropped.
const QString TFormDornixVIForm::EventLogRetrieval = QStringLiteral("event log");
const QString TFormDornixVIForm::WaveformRetrieval = QStringLiteral("waveform");
const QString TFormDornixVIForm::DataLogRetrieval = QStringLiteral("data log");
// Reads the nine identity registers at F000, the block the device info page also reads, but
// addressed to unit 0x99.
const QString TFormDornixVIForm::IdentityProbe = QStringLiteral("99,03,F0,00,00,09");

TFormDornixVIForm::TFormDornixVIForm(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass)
    : TFormDeviceLogic(parent, modelIndex, std::move(uiFrameClass))
{
    DescribeSeries(QStringLiteral("(Dornix VI Series)"), IdentityProbe);
    // The holiday enable that leads the ten-year holiday writes.
    PausingWriteBlocks = {0x1039};
    // The identity, the current-input code (whether the CT ratio has a secondary of its own), the
    // frequency option (the step of a frequency setpoint), the general settings (ratios, energy
    // reading), the real-time reading mode and the I/O modules' input types and output scaling.
    FormatChangingBlocks = {0xF000, CurrentInputBlock, {FrequencyOptionBlock, 1}, GeneralBlock, 0x101D, 0x109E, 0x10D0};
    Meter.DataLogs.DeclareReadBy(*this);
}

void TFormDornixVIForm::FormCreate()
{
    TFormDeviceLogic::FormCreate();
    // Until Identify has seen a version, the newer register layout is assumed, which affects
    // ShortClock and GeneralLead.
    OldFirmwareLayout = false;

    LogTemplateBase = QStringLiteral("Mon_DornixVI");
    // Each category gets a list of fixed length filled with the no-value mark, so an entry that
    // was not received differs from a measured zero. A category added to the enum without a length
    // in kLogLengths would get an empty list, since missing array initialisers are 0.
    for (int c = 0; c < LogCategoryCount; ++c)
        LogValues[c] = QList<double>(kLogLengths[c], LogNoValue);
    LogReceived.fill(false);
    LogCounterIsCounter = QList<bool>(PulseInputCount, true);
    LogCounterState = QList<bool>(PulseInputCount, false);
    PulseInputColumns = QList<TInputColumn>(PulseInputCount, TInputColumn{{}, {}, QStringLiteral("1"), {}, {}});
    AnalogInputColumns =
        QList<TInputColumn>(AnalogInputCount, TInputColumn{{}, {}, QStringLiteral("1"), {}, QStringLiteral("0")});
    // The keys are built from the input names, such as DI111_Ratio, so renaming an input in
    // PulseInputNames also changes where its ratio is kept.
    for (const QString& name : PulseInputNames())
        Settings.SetNumber(name + QStringLiteral("_Ratio"), 1.0);
    for (const QString& name : AnalogInputNames())
        Settings.SetNumber(name + QStringLiteral("_Ratio"), 1.0);

    for (QStringList& list : DataLogRegisterLists)
        list.clear();
    CustomReadRegisters.clear();
}

const QStringList& TFormDornixVIForm::PulseInputNames()
{
    // The digits are kind, group and input, but the group is the outer loop, so the list is not in
    // alphabetical order. DI111 has index 0, DI211 index 6, DI311 index 10, and group 2 starts
    // with DI121 at index 14; there are 2 * (6 + 4 + 4) = 28 names.
    static const QStringList names = [] {
        QStringList n;
        // Group 1 modules, then group 2: six inputs on IO*1, four on IO*2 and IO*3.
        for (int group : {1, 2})
            for (auto [kind, inputs] : {std::pair{1, 6}, std::pair{2, 4}, std::pair{3, 4}})
                for (int i = 1; i <= inputs; ++i)
                    n << QStringLiteral("DI%1%2%3").arg(kind).arg(group).arg(i);
        return n;
    }();
    return names;
}

const QStringList& TFormDornixVIForm::AnalogInputNames()
{
    static const QStringList names = {QStringLiteral("AI311"), QStringLiteral("AI312"), QStringLiteral("AI321"),
                                      QStringLiteral("AI322")};
    return names;
}

// --- gates --------------------------------------------------------------------------------------

bool TFormDornixVIForm::InTOURange() const
{
    // This leaves three spans: 2.35 up to 3.01, 3.15 up to 3.20, and 3.30 onwards, each without
    // its upper end. So 2.40 and 3.18 are in range, while 3.10 and 3.25 are not.
    return FirmwareFrom("2.35") && !(FirmwareFrom("3.01") && FirmwareBelow("3.15"))
           && !(FirmwareFrom("3.20") && FirmwareBelow("3.30"));
}

const DornixVIFormat& TFormDornixVIForm::Format() const
{
    return WithDeviceContext(m_format);
}

// --- polling --------------------------------------------------------------------------------------

QStringList TFormDornixVIForm::PageReads(int page) const { return GatedReadsOf(OneShotReads(), page, *this); }

// The rotation is filtered afresh on each call, so its length can change between two polls when
// the identity reply alters what the gates say.
QStringList TFormDornixVIForm::PollRotation(int page) const { return GatedReadsOf(CyclicReads(), page, *this); }

QString TFormDornixVIForm::ClockWriteRequest(const QDateTime& now) const
{
    // Date and time together must come to six registers, because the frame heads below state fixed
    // sizes: 0C is 12 bytes for six registers, and 0E is 14 bytes for seven.
    const QString words = DateToQueryWords(now.date()) + TimeToQueryWords(now.time());
    if (ShortClock(*this))
        return QStringLiteral("01,10,10,40,00,06,0C") + words;
    // The long clock starts one register earlier, with the weekday. Qt counts Monday as 1 to
    // Sunday as 7, so the remainder turns Sunday into 0 and leaves Saturday at 6.
    return QStringLiteral("01,10,10,3F,00,07,0E") + WordToQueryBytes(ProgramWord(now.date().dayOfWeek() % 7)) + words;
}

void TFormDornixVIForm::BuildPollRequest(QString& request)
{
    // A hold or a due clock write takes the turn before the page's rotation does. The clock frame
    // is built through the callback from the time it is handed, not prepared in advance, so it
    // does not go out with an old time.
    if (!PollHeldOrClockWrite(request, [this](const QDateTime& now) { return ClockWriteRequest(now); }))
        request = NextRotationRead(PollRotation(CurrentPageIndex()));
}

std::optional<int> TFormDornixVIForm::ReportedEnergyReadingType() const
{
    // An empty result means the meter has not reported the general block yet, which callers must
    // keep apart from a reported code of 0.
    const std::optional<uint16_t> word = ReportedWord(uint16_t(GeneralBlock + EnergyReadingTypeWord));
    return word ? std::optional<int>(*word) : std::nullopt;
}

std::optional<bool> TFormDornixVIForm::FineEnergy() const
{
    // Only code 1 counts as fine. With nothing reported the answer stays empty instead of falling
    // back to false, so energy is not scaled on a guess.
    const std::optional<int> type = ReportedEnergyReadingType();
    return type ? std::optional<bool>(*type == 1) : std::nullopt;
}

// Works in two passes. The first asks whether both ratios are reported at all; if not, it returns
// false with RatioRefused still false, so the caller can tell waiting from refusal. The second
// pass runs only when converting is given and checks just the ratios the command converts by; a
// failure there sets RatioRefused.
bool TFormDornixVIForm::RatiosReportedFor(const QString& command, std::optional<RatiosNeeded> converting)
{
    // A block with a secondary of 0 gives no ratio but is reported: untouched setpoints go back as
    // the meter held them and records show what the other ratio scales. Ratios a general write
    // queued hold until its block is read back.
    RatioRefused = false;
    // Holds the PT state first and the CT state second, as they were before a general write that
    // has not been read back. Its presence alone counts as reported.
    const std::optional<std::pair<RatioState, RatioState>> before = Meter.RatiosBeforeWrite;
    const bool reported = before || ReportedWords(GeneralBlock, GeneralBlockCount).has_value();
    // The general block brings the ratios, 0xF1F0 the current input the CT ratio waits for.
    const bool inputOwed = reported && !Meter.InputCodeReported;
    // Names the block still to be read. If the general block is in but the current input is not,
    // this is the two-register input block; otherwise it is the general block.
    const uint16_t block = inputOwed ? CurrentInputBlock : GeneralBlock;
    const int count = inputOwed ? 2 : GeneralBlockCount;
    // A missing ratio is passed on as NaN, which cannot be mistaken for a real ratio as 0 or 1
    // could.
    const auto state = [reported](const std::optional<double>& ratio, double secondary) {
        return StateOfRatio(reported, ratio.value_or(std::numeric_limits<double>::quiet_NaN()), secondary);
    };
    const RatioState pt = state(Meter.PtRatio, Meter.PtSecondary);
    // The CT ratio is reported once the current input came too (or was refused as lacking).
    const RatioState ct = Meter.InputCodeReported ? state(Meter.CtRatio, Meter.CtSecondary) : RatioState::NotReported;
    const QList<RatioReport> reports =
        before ? QList<RatioReport>{SentRatioReport(PtRatioReport(before->first), pt),
                                    SentRatioReport(CtRatioReport(before->second), ct)}
               : QList<RatioReport>{PtRatioReport(pt), CtRatioReport(ct)};
    // What is not reported is read and waited for, as for a record reader.
    if (!RatiosUsableFor(*this, command, reports, block, count, false))
        return false;
    if (!converting)
        return true;
    // Both forms of the list above put PT at index 0 and CT at index 1, which the picks below rely
    // on.
    QList<RatioReport> needed;
    if (converting->pt)
        needed << reports[0];
    if (converting->ct)
        needed << reports[1];
    RatioRefused = !RatiosUsableFor(*this, command, needed, block, count);
    return !RatioRefused;
}

// Collects the ratios needed to convert setpoints that were really changed. A setpoint whose text
// still matches the words held for it goes back as those words, so it needs no ratio and a meter
// with an unusable ratio can still be written.
RatiosNeeded TFormDornixVIForm::TypedSetpointRatios(const QList<std::pair<QString, int>>& setpoints) const
{
    RatiosNeeded needed;
    for (const auto& [key, code] : setpoints) {
        const DornixVIParameterCode* row = DornixVICatalogue::ParameterCode(code);
        // The null test must stay first, since the firmware test reads from the row. A code the
        // catalogue lacks, or one newer than this firmware, adds no requirement.
        if (!row || !FirmwareFrom(row->fromFirmware)
            || Settings.Words.Held(key, Settings.Value(key), SetpointContext(code)))
            continue;
        needed.Add(row->conversion);
    }
    return needed;
}

std::optional<int> TFormDornixVIForm::ReportedEnergyReadingTypeFor(const QString& command)
{
    // The whole general block is requested, not the one word, because the type is picked out by
    // its offset in that block.
    const std::optional<QList<uint16_t>> general =
        ReportedWordsFor(command, GeneralBlock, GeneralBlockCount, tr("energy reading type"));
    return general ? std::optional<int>((*general)[EnergyReadingTypeWord]) : std::nullopt;
}

void TFormDornixVIForm::ForgetSeriesReports()
{
    // Must come before the refresh below: InputNamingPresence looks at Meter, and with the old
    // reports still in place the columns would keep the former meter's modules.
    Meter = {};
    // The input names followed the former meter's modules; until this one reports its own, the
    // settings name them.
    RefreshInputColumnNames();
}

void TFormDornixVIForm::UpdateLogLayout()
{
    RefreshInputColumnNames();
}

DornixVIModulePresence TFormDornixVIForm::InputNamingPresence() const
{
    // Once the modules are reported, only those present name inputs. Before that every module
    // counts as present, so no input name from the settings is dropped merely because the reply is
    // still to come.
    if (Meter.IOModulesReported)
        return Meter.IOModulePresent;
    DornixVIModulePresence every;
    every.fill(true);
    return every;
}

void TFormDornixVIForm::RefreshInputColumnNames()
{
    UpdateDornixVIInputColumnNames(Settings, InputNamingPresence(), PulseInputColumns, AnalogInputColumns);
}

void TFormDornixVIForm::PollingStopped()
{
    // The readers are marked as stopped and the event log's remainder is zeroed before the base
    // handler runs, so anything it triggers already finds no log reading under way.
    DataLogReaderStopped.fill(true);
    EventLogRemaining = 0;
    EventLogStopRequested = false;
    TFormDeviceLogic::PollingStopped();
}

// --- replies ----------------------------------------------------------------------------------------

void TFormDornixVIForm::F02Response(uint16_t startAddr, const QList<bool>& values)
{
    // The I/O module pages poll the same inputs, so a reply is taken into the log only while a
    // sample is pending and counters are selected.
    if (LogSamplePending && DeviceLogItems.Counter) {
        // Bounded by both sizes: extra bits in a reply are ignored, and a short reply leaves the
        // remaining inputs at their earlier state.
        for (int i = 0; i < PulseInputCount && i < values.size(); ++i)
            LogCounterState[i] = values[i];
        // The counter category consists of two parts and this reply is part 0. It completes the
        // category here only if part 1 came in before it.
        CounterPartsReceived[0] = true;
        if (CounterPartsReceived[1])
            LogReceived[lcCounter] = true;
    }
    TFormDeviceLogic::F02Response(startAddr, values);
}

void TFormDornixVIForm::F03Response(uint16_t startAddr, const QList<uint16_t>& values)
{
    // The decoding is handed over as a callback so that the model is up to date before the page
    // shows the block.
    DecodeThenShow(startAddr, values, [&] { DecodeRegisters(startAddr, values); });
}

void TFormDornixVIForm::DecodeRegisters(uint16_t startAddr, const QList<uint16_t>& words)
{
    DecodeByBlockTable(DornixVIBlocks(), *this, startAddr, words);
}

// Maps the first two characters of the identity to a model index, or gives -1 if they are unknown.
// One pair of codes covers all four models and is settled by the fourth character: CP with '3'
// there gives index 2.
int TFormDornixVIForm::ModelOfCode(const QString& identity)
{
    const QString code = identity.left(2);
    // An identity of fewer than four characters yields a null character, which lies outside '1' to
    // '4' and so ends in -1 for the codes that depend on it.
    const QChar variant = identity.size() > 3 ? identity[3] : QChar();
    struct Row {
        const char* codes[2];
        int model;  // -1: by the variant '1'..'4'
    };
    static constexpr Row rows[] = {
        {{"CA", "CD"}, 0}, {{"CB", "CC"}, 1}, {{"CG", "CH"}, 2}, {{"CM", "CN"}, 3}, {{"CP", "CU"}, -1},
    };
    for (const Row& row : rows) {
        if (code != QLatin1String(row.codes[0]) && code != QLatin1String(row.codes[1]))
            continue;
        if (row.model >= 0)
            return row.model;
        if (variant >= u'1' && variant <= u'4')
            return variant.unicode() - u'1';
    }
    return -1;
}

void TFormDornixVIForm::Identify(const QList<uint16_t>& words)
{
    const QString text = IdentityTextOf(words);
    // Only the first four characters and the version at positions 8 to 11 decide whether the
    // window is rebuilt. A difference elsewhere in the text, such as between two meters of the
    // same type and version, leaves the window as it is.
    if (text.left(4) != IdentityText.left(4) || text.mid(8, 4) != IdentityText.mid(8, 4))
        RebuildUIPending = true;
    IdentityReported(text);
    FirmwareVersion = text.mid(8, 4);
    // Set before any of the reads below are chosen, since the page gates depend on it together
    // with the version.
    OldFirmwareLayout = FirmwareBelow("2.10");

    ReportedModelIndex = ModelOfCode(text);
    // With an unknown code nothing further is queued, because the register layout to ask for is
    // not known either.
    if (ReportedModelIndex < 0) {
        ReportUnknownIdentity(PrintableText(text.left(4)));
        return;
    }
    ReportKnownIdentity();
    NetModule2Writable = NetModule2SendsHere();
    SecondChannelEnabled = FirmwareFrom("2.01");
    QStringList reads;
    // The current input is requested ahead of the general block, as the CT ratio counts as
    // reported only when both are in. Older firmware is not asked for these two blocks; its codes
    // are set to 0 directly.
    if (FirmwareFrom("3.01")) {
        reads << ReadRequest(0xF1F0, 2) << ReadRequest(0xF112, 1);
    } else {
        Meter.CurrentInputCode = 0;
        Meter.FrequencyOption = 0;
    }
    reads << ReadRequest(0x1000, 29) << ReadRequest(0x101D, 1) << ReadRequest(0x102E, 10) << ReadRequest(0x109E, 40);
    QueueIdentityReads(reads);
}

// Tells whether a write touches the registers that change how the device is reached: 1031 when the
// form follows the second channel, otherwise 1000 and 1001. The second case is an overlap test: a
// write of one register at 0FFF ends before 1000 and gives false, while four registers from 0FFD
// include 1000 and give true.
bool TFormDornixVIForm::WriteMovesDevice(uint16_t start, uint16_t count) const
{
    if (FollowsChannel2)
        return BlockCarries(start, count, 0x1031);
    return start <= 0x1001 && start + count > 0x1000;
}

void TFormDornixVIForm::F10Response(uint16_t startAddr, uint16_t count)
{
    // A log clear ends that log's reading.
    switch (startAddr) {
    case 0x800E:
        // -1 cannot be a real count, so a cleared log is not confused with one whose count has
        // been read.
        Meter.WaveformRecordCount = -1;
        DropReading(WaveformRetrieval);
        break;
    case 0x800F:
        Meter.EventLogRecordCount = -1;
        DropReading(EventLogRetrieval);
        break;
    default:
        break;
    }
    // Worked out before the base handler runs, and the flag is cleared only after it, so the base
    // handler still sees the channel the write was sent on.
    const bool channelTwoMoved = FollowsChannel2 && WriteMovesDevice(startAddr, count);
    TFormDeviceLogic::F10Response(startAddr, count);
    if (channelTwoMoved)
        FollowsChannel2 = false;
}

// --- device-settings file -------------------------------------------------------------------------

bool TFormDornixVIForm::ImportSettings(const QString& fileName)
{
    // A file that cannot be read, or holds no settings of this model, leaves the model as it is;
    // the caller reports it.
    QStringList unreadable;
    if (!ImportDornixVISettingsFile(fileName, ModelIndex, InputNamingPresence(), Settings, CustomReadRegisters,
                                    PulseInputColumns, AnalogInputColumns, nullptr, &unreadable))
        return false;
    // From 5.01 the file holds the wiring as a place in the list, while Settings holds the meter's
    // own code. The translation has to follow the import and happen once, or a place would be
    // taken for a code.
    if (FirmwareFrom("5.01")) {
        const QString wiring = QStringLiteral("VoltageWiring");
        Settings.SetChoice(wiring, CodeOfFiledPlace(Settings.Choice(wiring), kDornixVIVoltageWiringCodesFrom501));
    }
    AnalogOutputCurvesKnown = true;
    ReportUnreadableSettings(fileName, unreadable);
    return TFormDeviceLogic::ImportSettings(fileName);
}

void TFormDornixVIForm::ExportSettings(const QString& fileName, bool takeVisiblePage)
{
    // Comes before Settings is filed, so whatever the base call brings into Settings from the
    // visible page is part of the file.
    TFormDeviceLogic::ExportSettings(fileName, takeVisiblePage);
    // A file that cannot be written stays as it was, which the caller sees and reports.
    if (FirmwareFrom("5.01")) {
        // The wiring code is turned into its filed place on a copy. Doing this in Settings itself
        // would leave the form with a place where a meter code is expected.
        DornixVISettings filed = Settings;
        const QString wiring = QStringLiteral("VoltageWiring");
        filed.SetChoice(wiring, FiledCodePlace(filed.Choice(wiring), kDornixVIVoltageWiringCodesFrom501));
        ExportDornixVISettingsFile(fileName, ModelIndex, filed, nullptr, SettingsFieldsNotReported());
        return;
    }
    ExportDornixVISettingsFile(fileName, ModelIndex, Settings, nullptr, SettingsFieldsNotReported());
}

// --- logging ----------------------------------------------------------------------------------------

QStringList TFormDornixVIForm::LogRequests()
{
    // The high-order harmonic blocks belong to the sample where the meter has them.
    DeviceLogItems.Harmonics32 =
        DeviceLogItems.Harmonics && !(FirmwareBelow("3.01") && ReportedModelIndex == 0);
    // Harmonics32 follows Harmonics, not THD, so a THD sample that takes the spectrum still leaves
    // out the blocks at 4500 and 4560. It must be set before this call because the table's
    // conditions read it.
    return WantedReadsOf(LogReads(), *this, DeviceLogItems, Shell().OnlyLogTHD());
}

bool TFormDornixVIForm::StartLogSample()
{
    // The flags of the categories that arrive in several parts are cleared for each new sample.
    // Otherwise a part left from the previous sample could complete a category with old values.
    return StartLogSampleWith(*this, LogRequests(), [this] {
        DemandPartsReceived.fill(false);
        EnergyPartsReceived.fill(false);
        CounterPartsReceived.fill(false);
    });
}

// --- registration -------------------------------------------------------------------------------

DeviceSeries DornixVIDeviceSeries()
{
    DeviceSeries series = FormDeviceSeries<TFormDornixVIForm, TFormDornixVI>();
    // The order of the settings file's MonItems list for this series.
    static constexpr bool TLogItems::*kMonItems[] = {
        &TLogItems::RealTime,   &TLogItems::Demand,  &TLogItems::THD,        &TLogItems::Harmonics,
        &TLogItems::Energy,     &TLogItems::PulseInput, &TLogItems::Counter, &TLogItems::PhaseAngle,
        &TLogItems::AnalogInput, &TLogItems::EnergyTOU,
    };
    // An entry in the file's list is matched by its position here, so reordering the array would
    // make existing files select other items.
    SetMonItemsOrder<TFormDornixVIForm>(series, kMonItems);
    // Gives code that knows only the DeviceSeries a way to put an address into this form's
    // settings under the key Address.
    series.SetSettingsAddress = OnSeriesForm<TFormDornixVIForm>(
        [](TFormDornixVIForm& form, const QString& address) { form.Settings.SetText(QStringLiteral("Address"), address); });
    return series;
}
