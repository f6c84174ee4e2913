#pragma once

#include "device/RatioReports.h"
#include "device/SendAllRules.h"
#include "device/SeriesRequests.h"
#include "device/frmDeviceLogic.h"
#include "series/dornix_n/DornixTNSettings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

struct DeviceSeries;
class DornixTNFormat;
class TFormDornixTNForm;

// A block row by its start address: its decoder checks the register count itself and decodes
// nothing on another.
using DornixTNBlock = BlockRow<TFormDornixTNForm>;

// Every start address the logic decodes, one row each; the old and the moved address of a
// block are two rows with the same decoder. F03Response walks it; a start address of no row
// is only shown by the UI frame.
const QList<DornixTNBlock>& DornixTNBlocks();
// The rows of each group, each in its own unit: the reading blocks of both register maps
// (DornixTNDecodeReadings.cpp); the general, digital I/O and network-module settings
// (defined with the settings groups); the time-of-use schedule, holiday and holiday-code
// blocks (defined with the time-of-use settings).
QList<DornixTNBlock> DornixTNReadingBlocks();
QList<DornixTNBlock> DornixTNSettingsBlocks();
QList<DornixTNBlock> DornixTNTOUBlocks();
// The network-module part of the settings rows (DornixTNWritersNet.cpp).
QList<DornixTNBlock> DornixTNNetModuleBlocks();

// Everything the window decoded from what its meter reported and decides from, beside the kit's
// reported words: one value, which the moments another meter may answer assign anew as a whole
// (ForgetSeriesReports), so a member added here goes with them. The settings model the user
// edits is not part of it.
struct DornixTNMeterReports {
    // The PT, CT and neutral-CT ratios of the general block; until it came (RatiosReported) no
    // reading or setpoint they scale is shown, logged or converted, nor after it by a ratio its
    // secondary (or primary) of 0 formed none of (not finite: RatioKnown).
    bool RatiosReported = false;
    double PTRatio = 1.0;
    double CTRatio = 1.0;
    double NeutralCTRatio = 1.0;
    // The divisors of the last derivation (PT2 in volts, CT2, neutral CT2).
    double PTSecondary = 0.0;
    double CTSecondary = 0.0;
    double NeutralCTSecondary = 0.0;
    // The current-input option of the hardware block as the ratios were made last: 100/333 mV
    // and 200/668 mA CT inputs (0 until it came). Where the firmware has the block, the CT and
    // neutral CT ratios are not known until it came or was refused as lacking (InputCodeReported).
    qint32 CurrentInputCode = 0;
    bool InputCodeReported = false;
    // The code is the default of a hardware block the meter refused as lacking, not one it reported:
    // what the CT ratios convert is made again once the meter reports the block.
    bool InputCodeByDefault = false;
    bool LineToLineWiring = false;
    // The channel-1 and channel-2 addresses the meter reported in its general block from "3.01"
    // (0: not read yet).
    qint32 MeterAddress = 0;
    qint32 MeterAddress2 = 0;
    // The module passwords read from the meter; send-all leaves out a group whose password is
    // neither read from it nor typed.
    KnownSecrets Secrets;
    // The network module's MAC address as it reported it ("00-12-AB-CD-EF-01"); empty until then.
    QString ModuleMac;
    // Angles of Vb, Vc, Ia, Ib, Ic relative to Va in tenths of a degree (block 238C).
    std::array<qint32, 5> PhaseAngles{};
    // The phasor pages draw these; kept here so a page made again draws the last values.
    bool PhaseAnglesShown = false;
    // Positive, negative and zero sequence voltage (tenths of a volt) and current (thousandths of
    // an ampere), real then imaginary part (block 2380).
    std::array<qint32, 12> SequenceComponents{};
    bool SequenceComponentsShown = false;
};

// The device window of a Dornix-N meter, device types "Dornix-RN" (Dornix-PN, -MN, -RN),
// "Dornix-SN", "Dornix-TN" and "Dornix-WN" (models 0-3): identification with its three
// firmware generations, the one-shot reads of a page just shown and the rotation of the page
// in view, the write acknowledgements, the reads of a logging sample and the decoding of every
// reply into the ratios, the settings model and the values of the pending sample.
class TFormDornixTNForm : public TFormDeviceLogic, public DornixTNMeterReports {
    Q_OBJECT
public:
    // The fields of the meter's blocks (the general and digital I/O ones by their registers, the
    // others found from their decoders) that the meter has not reported in any layout and that
    // hold nothing of the meter's, a file's or the user's: the window's defaults stand in them.
    // Export files them blank, and a file that holds them so gives them none
    // (DornixTNFieldOfBlockWords).
    QStringList SettingsFieldsNotReported() const override;
    // Page indexes of the UI frame; the polling tables are keyed by them.
    enum Page {
        PageRealTime = 0,
        PageDigitalIO = 1,
        PageEnergy = 2,
        PageCurrentMonthTOU = 3,
        PagePriorMonthTOU = 4,
        PageMaxMin = 5,
        PageSOELog = 6,
        PageDeviceInfo = 7,
        PageGeneralSettings = 8,
        PageIOSettings = 9,
        PageTOUSettings = 10,
        PageTOUHolidaySettings = 11,
        PagePulseInput = 12,
        PageEnergyTHD = 13,
        PageVoltageSpectrum = 14,
        PageCurrentSpectrum = 15,
        PageNetModule = 16,
        PageNetModule2 = 17,
        PageMaximumDemand = 18,
        PageTHD = 19,
        PageAlarmLog = 20,
        PagePQEventLog = 21,
        PageSequenceComponent = 22,
        PagePhaseAngles = 23,
    };
    static constexpr int PageCount = 24;

    // The three register maps, by firmware: below "2.01", "2.01" up to below "3.01", from "3.01".
    enum Generation { GenerationOld, GenerationMid, GenerationNew };

    static constexpr int SeriesBase = 4;  // device types 4-7
    static constexpr int ModelCount = 4;
    static constexpr int PulseInputCount = 4;
    static constexpr int SampleBlockCount = 14;

    static const QString IdentityProbe;  // "99,03,F0,00,00,09"

    TFormDornixTNForm(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass = {});

    void FormCreate() override;
    // The settings pages and writes change from 2.01 (the pulse constant read the other way
    // round, the long general block), 3.01 (the new register map) and 3.12 (the DO speed).
    QList<const char*> LayoutFirmwareSteps() const override { return {"2.01", "3.01", "3.12"}; }

    void BuildPollRequest(QString& request) override;
    void F02Response(uint16_t startAddr, const QList<bool>& values) override;
    void F03Response(uint16_t startAddr, const QList<uint16_t>& values) override;
    // The general block of the firmware (0x1000, or 0x0100 in its layout): its first word is the
    // meter's password.
    QString MeterPasswordRead() const override;
    void F10Response(uint16_t startAddr, uint16_t count) override;
    // What the meter reported goes with it (ForgetMeterReports): the reports start anew.
    void ForgetSeriesReports() override;
    DornixTNMeterReports& Reports() { return *this; }
    const DornixTNMeterReports& Reports() const { return *this; }
    bool WriteMovesDevice(uint16_t start, uint16_t count) const override;
    // The device-settings file (DornixTNSettingsFile.cpp).
    bool ImportSettings(const QString& fileName) override;
    void ExportSettings(const QString& fileName, bool takeVisiblePage) override;
    // Every settings group of the model and firmware, in the settings tree's order. A writer's
    // exception selects the group that failed in the settings tree and reaches the caller; the
    // groups after it are not queued, what was queued before stays.
    void SendAllSettings() override;
    // What the settings pages store into: the settings.
    std::function<void()> KeepSettingsModel() override { return KeepingParts(Settings); }
    bool StartLogSample() override;

    // The decoding of one function-03 reply by DornixTNBlocks(); the UI frame is not involved.
    void DecodeRegisters(uint16_t startAddr, const QList<uint16_t>& words);
    // The identity block F000 x9 and the hardware block F080 / F0C0 x6.
    void Identify(const QList<uint16_t>& words);
    void DecodeHardwareBlock(const QList<uint16_t>& words);
    static constexpr int HardwareBlockCount = 6;
    // The current-input code of the hardware block (hardware: the block that came now, else as
    // the meter last reported it; 0 where the firmware has none, or while it has not come).
    // None while the block has neither come nor been refused as lacking (its default: 0).
    std::optional<int> ReportedInputCode(const std::optional<QList<uint16_t>>& hardware = std::nullopt) const;
    // The hardware block of the firmware (F080 from "2.01", F0C0 from "3.01").
    uint16_t HardwareBlock() const { return FirmwareFrom("3.01") ? 0xF0C0 : 0xF080; }
    // The PT, CT and neutral CT ratios made from the general block and the current-input code of
    // the hardware block, each the block that came now or as the meter last reported it, whichever
    // came last: made again when either comes; not known (RatiosReported false) until the general
    // block came. The setpoints a block brought before are decoded again by them.
    void DeriveRatios(const std::optional<QList<uint16_t>>& general, const std::optional<QList<uint16_t>>& hardware);
    // The hardware block refused as lacking: the ratios are made with its default.
    void ReadRefusedAsLacking(uint16_t first, int count) override;

    // The register map of the firmware (the gates are the base's FirmwareFrom and FirmwareBelow).
    Generation FirmwareGeneration() const;

    // The model index of an identity text's model code (characters 1-2) and variant
    // (character 4); -1 for a code outside the series' table.
    static int ModelOfCode(const QString& identity);
    // The one-shot reads of a page and the cycle of its cyclic reads, as the form is now.
    QStringList PageReads(int page) const override;
    QStringList PollRotation(int page) const;
    // The reads of one logging sample with the categories enabled now; derives the flag of
    // the high-order harmonics (Harmonics32) first.
    QStringList LogRequests() override;
    // The clock write with the time given.
    QString ClockWriteRequest(const QDateTime& now) const;
    // The settings-tree captions of the groups SendAllSettings queues for the model and firmware.
    QStringList SendAllGroups() const;
    // Its table: the groups the settings tree offers a page of are the ones Send All writes.
    QList<SettingsGroupOffer> SettingsGroups() const override;

    // The value formatters and parsers with the form's PT, CT and neutral-CT ratios and
    // firmware as they are now.
    DornixTNFormat Format() const;

    // --- Settings-group writers (defined with the settings groups: DornixTNWriters*.cpp and
    // DornixTNTOU*.cpp). Each reads the model, appends its writes and then the read-backs of
    // the same blocks to the page queue; a setting text that holds no number throws
    // ConversionError, which ends the writer.
    void SendGeneralSettings();
    void SendGeneralSettingsShort();  // model 3 below "2.01"
    void SendIOSettings();
    void SendNetModuleSettings();
    void SendNetModule2Settings();
    void SendTOUSettings();
    void SendTOUHolidaySettings();
    // --- end of settings-group writers ---

    // The settings model, one field per key of the device-settings file.
    TDornixTNSettings Settings;
    // The firmware the model's settings were imported for; it chooses the file's layout while
    // the meter has not told its own.
    QString SettingsFirmware;

    // "Energy Reading" of the general block from "3.01" (1 selects three-decimal energies), as the
    // meter the window talks to reported it; none until it did.
    std::optional<int> ReportedEnergyReading() const;
    // Whether the energies the meter reports count thousandths (from "3.01", by its reading) or
    // tenths; none while a meter from "3.01" has not reported its reading.
    std::optional<bool> FineEnergy() const;
    // Whether the meter reported the ratios a command converts with (command is its caption;
    // setpointCodes: the parameter codes of the setpoints it converts, each asking only the ratios
    // that scale it): when not, its general block is read where polling runs and the user told.
    // converting: the ratios a general write of the same send sets, written their states (PT, CT,
    // neutral CT; none where it sets none), which hold over the meter's.
    using WrittenRatios = std::array<std::optional<RatioState>, 3>;
    bool RatiosReportedFor(const QString& command, const QList<int>& setpointCodes = {},
                           const DornixTNFormat* converting = nullptr, const WrittenRatios& written = {});
    // The reading for a command that decides from it (command is its caption): when the meter has
    // not reported it, the general block is read where polling runs and the user told; none then.
    std::optional<int> ReportedEnergyReadingFor(const QString& command);
    static constexpr uint16_t GeneralBlock = 0x1000;
    static constexpr int GeneralBlockCount = 45;
    static constexpr int EnergyReadingWord = 0x13;
    // Whether the general write queued last follows a new channel-2 address (then the
    // acknowledgement of the block carrying it moves the device).
    bool FollowsChannel2 = false;
    // Within one "Send All", whether its general write queued the model's PT and CT words: the
    // setpoints of the groups after it are then scaled by the ratios those words set, otherwise
    // (and in every lone write) by the ratios the meter holds.
    bool SendingNewRatios = false;
    // Blocks of the pending logging sample that have arrived: [0] energy totals, [1] energy per
    // phase, [2]-[4] TOU kWh, kvarh, kVAh, [5] DI states, [6] DI counters, [7]-[9] voltage
    // harmonics A-C, [10]-[13] current harmonics A-C and N.
    std::array<bool, SampleBlockCount> SampleBlockReceived{};

private:
    void ResizeLogValues(bool movedMap);
};

// The series' rows of the device-type table (types 4-7).
DeviceSeries DornixTNDeviceSeries();
