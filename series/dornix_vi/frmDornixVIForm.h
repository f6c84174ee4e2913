#pragma once

#include "device/DataLogPage.h"
#include "device/DataLogReports.h"
#include "device/RatioReports.h"
#include "device/SendAllRules.h"
#include "device/SeriesRequests.h"
#include "device/frmDeviceLogic.h"
#include "series/dornix_vi/DornixVIFormat.h"
#include "series/dornix_vi/DornixVIParse.h"
#include "series/dornix_vi/DornixVISettings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

struct DeviceSeries;
class TStringGrid;
class TFormDornixVIForm;

// A block row: its decoder fills the form from the words of a reply whose start address and
// register count matched the row.
using DornixVIBlock = CountedBlockRow<TFormDornixVIForm>;

// Every function-03 block the logic decodes, one row per start address and length (a start
// address read with two lengths has two rows). F03Response walks it; a block of no row is
// only shown by the UI frame.
const QList<DornixVIBlock>& DornixVIBlocks();
// The rows of each group of blocks, each in its own unit: readings and logging values; status,
// I/O-module, general, alarm and network-module settings; time-of-use, holiday, data-log,
// waveform and custom-read settings.
QList<DornixVIBlock> DornixVIReadingBlocks();
QList<DornixVIBlock> DornixVISettingsBlocks();
QList<DornixVIBlock> DornixVITOUBlocks();
// The data-log headers a read the meter refused as lacking covers: their lists, bytes and track
// bars made by their default.
void RefusedDataLogHeaders(TFormDornixVIForm& form, uint16_t first, int count);
QList<DornixVIBlock> DornixVIDataLogBlocks();

// Raw words of the I/O-module settings block the pages and the logging names read
// (TFormDornixVIForm::IOModuleWords, from the meter's record).
struct DornixVIIOModuleWords {
    std::array<uint16_t, 6> DITypeMask{};  // M11, M12, M21, M22, M31, M32: bit n set = DI n+1 counts
    std::array<int, 2> AOType{};           // M21, M22
    std::array<std::array<int, 2>, 2> AOObject{};  // M21, M22: the two outputs' parameters
    std::array<qint32, 2> AIType{};        // M31, M32
};

// Everything the window decoded from the meter it talks to and decides from, in one value: a
// moment at which another meter may answer makes it anew (ForgetSeriesReports), so a member
// added here goes with the meter by construction. The settings model the user edits is not here.
struct DornixVIMeterReports {
    // The current-input code (whether the CT ratio has a secondary of its own) and the frequency
    // option (3: the frequency registers count 0.1 Hz), 0 on firmwares that have none. The option
    // is made from the meter's record (DeriveFrequencyOption): none until 0xF112 came or was
    // refused as lacking (its default, 0), so nothing on a frequency is shown or converted by it.
    qint32 CurrentInputCode = 0;
    std::optional<qint32> FrequencyOption;
    // From "3.01": whether the current-input code came (or its block was refused as lacking);
    // until then the CT ratio and the waveform's current scale are not known.
    bool InputCodeReported = false;
    // The PT and CT ratios of the general block: none until the meter reported them, so nothing
    // they scale is shown, logged or written meanwhile.
    std::optional<double> PtRatio;
    std::optional<double> CtRatio;
    double PtSecondary = 0.0;
    double CtSecondary = 0.0;
    // Set by a general write queued until its block is read back: the PT and CT ratios' states as
    // the meter reported them before it (the ratios above are then the written ones).
    std::optional<std::pair<RatioState, RatioState>> RatiosBeforeWrite;
    // Word 9 of the general settings block as the meter holds it (its CT2), whatever the model says.
    qint32 CT2Word = 0;
    // The general block's PT1 (two words), PT2, CT1 and CT2 words the ratios were made from last:
    // the meter's, or those of a general write queued; none until then.
    std::optional<std::array<quint16, 5>> RatioWords;
    bool CurrentInput333 = false;
    bool CurrentInput100 = false;
    bool LineToLineWiring = false;
    // The real-time reading mode (true: the meter reports primary values); none until reported.
    std::optional<bool> RealTimeIsPrimary;
    std::array<bool, 6> IOModulePresent{};  // M11, M12, M21, M22, M31, M32
    // The meter reported which modules it has fitted (its status block).
    bool IOModulesReported = false;
    std::array<qint32, 9> PhaseAngles{};
    // Written by the reply display for the phasor and device-information pages.
    bool PhaseAnglesValid = false;
    std::array<qint32, 12> SequenceComponents{};
    bool SequenceComponentsValid = false;
    QString ModelCodeText;
    QString NetModuleMac;
    std::array<bool, 2> NetModuleMacVisible{};  // the caption, the value
    QString BACnetModuleMac;
    // The channel-1 address the meter last reported in its general block (0: not read yet),
    // and the channel-2 address of its communication block (0: not read yet).
    qint32 MeterAddress = 0;
    qint32 MeterAddress2 = 0;
    // The newest records of the waveform and event logs (-1: none known).
    qint32 WaveformRecordCount = -1;
    qint32 EventLogRecordCount = -1;
    // The data logs' headers and register maps, read from the meter's record: each log's list is
    // cut by its own header's count and the track bars sum the headers' sectors, whatever order
    // they came in.
    static constexpr std::array<uint16_t, DataLogReports::Logs> DataLogHeaders = {0x1100, 0x11C0, 0x1280};
    DataLogReports DataLogs{DataLogHeaders};
    // The module passwords read from the meter; Send All leaves out a group whose password is
    // neither read nor typed.
    KnownSecrets Secrets;
};

// The device window of a Dornix VI meter, device types "Dornix VI", "Dornix VIG", "Dornix VIT"
// and "Dornix VIP" (models 0-3): identification with its firmware gates, the one-shot reads of
// a page just shown and the rotation of the page in view, the write acknowledgements, and the
// reads of a logging sample. The block decoders fill the state below through DornixVIBlocks().
class TFormDornixVIForm : public TFormDeviceLogic {
    Q_OBJECT
public:
    // Page indexes of the UI frame; the polling tables are keyed by them.
    enum Page {
        PageRealTime = 0,
        PageEnergy = 1,
        PageCurrentMonthTOU = 2,
        PagePriorMonthTOU = 3,
        PageTHD = 4,
        PageVoltageSpectrum = 5,
        PageCurrentSpectrum = 6,
        PageSequenceComponent = 7,
        PagePhaseAngles = 8,
        PageIOModules1 = 9,
        PageIOModules2 = 10,
        PageMaxMin = 11,
        PageSOELog = 12,
        PageAlarmLog = 13,
        PageDataLog = 14,
        PageSystemStatus = 15,
        PageDeviceInfo = 16,
        PageGeneralSettings = 17,
        PageIOModules1Settings = 18,
        PageIOModules2Settings = 19,
        PageAlarmSettings = 20,
        PageNetModule = 21,
        PageNetModule2 = 22,
        PageDataLog1Settings = 23,
        PageDataLog2Settings = 24,
        PageDataLog3Settings = 25,
        PageTOUSettings = 26,
        PageHolidaySettings = 27,
        PagePulseInput = 28,
        PageAnalogInput = 29,
        PageWaveformLog = 30,
        PageEventLog = 31,
        PageWaveformSettings = 32,
        PageBACnetModule = 33,
        PageCustomRead = 34,
    };
    static constexpr int PageCount = 35;

    static constexpr int SeriesBase = 8;  // device types 8-11
    static constexpr int ModelCount = 4;
    static constexpr int PulseInputCount = 28;
    static constexpr int AnalogInputCount = 4;
    static constexpr int THDValueCount = 29;

    static const QString IdentityProbe;  // "99,03,F0,00,00,09"
    // The marks of the log pages' record readings in the page queue; the meter's
    // acknowledgement of a log clear ends that reading.
    static const QString EventLogRetrieval;
    static const QString WaveformRetrieval;
    static const QString DataLogRetrieval;

    TFormDornixVIForm(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass = {});

    void FormCreate() override;
    // The settings pages and writes change at every firmware their gates name: the alarm list
    // (1.40, 3.01), the second port (2.01), the old layout (2.10), both parities (2.21), time of use
    // (3.50), the net module and data-log layouts (3.15, 3.20, 3.30, 3.31), the demand and load rows
    // (3.60, 3.67) and the wiring list (5.01). The incremental energy of 2.35 is the reading pages'
    // alone.
    QList<const char*> LayoutFirmwareSteps() const override { return {"1.40", "2.01", "2.10", "2.21", "3.01", "3.15", "3.20", "3.30", "3.31", "3.50", "3.60", "3.67", "5.01"}; }

    void BuildPollRequest(QString& request) override;
    void PollingStopped() override;
    void F02Response(uint16_t startAddr, const QList<bool>& values) override;
    void F03Response(uint16_t startAddr, const QList<uint16_t>& values) override;
    // The general block: its first word is the meter's password.
    QString MeterPasswordRead() const override;
    void F10Response(uint16_t startAddr, uint16_t count) override;
    // The addresses the meter reported and the newest records of its event and waveform logs go
    // with the meter (ForgetMeterReports).
    void ForgetSeriesReports() override;
    // The input columns' names follow the settings and the modules the meter reported.
    void UpdateLogLayout() override;
    // The block that holds the password and the device address (0x1000-0x1001) moves the
    // device, whether it starts at 0x0FFE, 0x0FFF or 0x1000; a parity write alone does not.
    bool WriteMovesDevice(uint16_t start, uint16_t count) const override;
    bool StartLogSample() override;

    // The device-settings file: the whole settings model, its general section named by the
    // model the window is built for.
    bool ImportSettings(const QString& fileName) override;
    void ExportSettings(const QString& fileName, bool takeVisiblePage) override;

    // The decoding of one function-03 block by DornixVIBlocks(); the UI frame is not involved.
    void DecodeRegisters(uint16_t startAddr, const QList<uint16_t>& words);
    // The identity block F000 x9.
    void Identify(const QList<uint16_t>& words);

    // The firmwares that keep the incremental time-of-use blocks (7300, 7332, 7600, 7660).
    bool InTOURange() const;

    // The model index of an identity text's model code (characters 1-2) and variant
    // (character 4); -1 for an unknown code.
    static int ModelOfCode(const QString& identity);
    // The one-shot reads of a page and the rotation of its cyclic reads, as the form is now.
    QStringList PageReads(int page) const override;
    QStringList PollRotation(int page) const;
    // The logging reads of one sample with the current items (Harmonics32 as derived now).
    QStringList LogRequests() override;
    // The clock write with the time given.
    QString ClockWriteRequest(const QDateTime& now) const;

    // The modules the input columns are named for: those the meter reported fitted, or every
    // module until it reported them, so the inputs are named as the window's settings name them.
    DornixVIModulePresence InputNamingPresence() const;
    // Names the pulse- and analog-input columns as the settings and InputNamingPresence give them.
    void RefreshInputColumnNames();

    // The pulse inputs in channel order (DI111 .. DI324) and the analog inputs (AI311 .. AI322).
    static const QStringList& PulseInputNames();
    static const QStringList& AnalogInputNames();

    // The value formatters with the form's PT and CT ratios, firmware and frequency option as
    // they are now; the reference stays valid, its context follows every call.
    const DornixVIFormat& Format() const;

    // The settings model, addressed by the keys of the device-settings file.
    DornixVISettings Settings;
    // What the meter the window talks to reported (ForgetSeriesReports makes it anew).
    DornixVIMeterReports Meter;

    bool OldFirmwareLayout = false;
    bool SecondChannelEnabled = false;
    bool NetModule2Writable = true;
    // The second network module group goes over this connection: a meter of the old register
    // layout takes it through its private write function on a serial line only (its page's
    // "Update Device" and Send All alike).
    bool NetModule2SendsHere() const { return !(OldFirmwareLayout && IsNetworkConnection()); }
    // The model holds the analog-output curves (read from the meter or imported from a file);
    // until then they are not written.
    bool AnalogOutputCurvesKnown = false;
    // The meter's energy reading type (word 25 of its general block; 1 counts thousandths), as the
    // meter the window talks to reported it; none until it did.
    std::optional<int> ReportedEnergyReadingType() const;
    // The energies the meter reports count thousandths (type 1) or tenths; none until it reported
    // its type, and no energy is shown or logged as a number meanwhile.
    std::optional<bool> FineEnergy() const;
    // The register of the energy reading type and the general block that holds it.
    static constexpr uint16_t GeneralBlock = 0x1000;
    static constexpr int GeneralBlockCount = 29;
    static constexpr int EnergyReadingTypeWord = 25;
    // The type for a command that decides from it (command is its caption): when the meter has
    // not reported it, the general block is read where polling runs and the user told; none then.
    std::optional<int> ReportedEnergyReadingTypeFor(const QString& command);
    QString TOUFaultText;
    // The general write queued last follows a new channel-2 address: the acknowledgement of
    // the block carrying it, not of channel 1's, moves the device.
    bool FollowsChannel2 = false;
    // The record logs' paged reads (the event and waveform log pages drive them from the replies).
    // Waveform: the list row being retrieved, its samples so far (";"-joined), sample pages to
    // come, and the window of a retrieval from "3.01" (the newest record is the meter's, Meter).
    qint32 WaveformReadIndex = 0;
    QString WaveformSamplesText;
    qint32 WaveformPagesLeft = 0;
    bool WaveformReading = false;
    bool WaveformStopRequested = false;
    qint32 WaveformWindowIndex = 0;
    qint32 WaveformWindowStep = 0;
    qint32 WaveformWindowTotal = 0;
    qint32 WaveformWindowDone = 0;
    // Event log: the records a read wants (0: none runs), the first record of its next window
    // and the records received (the newest record as polled is the meter's, Meter).
    qint32 EventLogRemaining = 0;
    qint32 EventLogNextRecord = 0;
    qint32 EventLogReadCount = 0;
    bool EventLogStopRequested = false;
    std::array<bool, 3> DataLogReaderStopped{};
    std::array<QStringList, 3> DataLogRegisterLists;
    // The registers a log records, as the meter the window talks to listed them (its header's
    // count and its register list, ReportedWords; one word each); none before both were reported.
    QList<uint16_t> DataLogMeterRegisters(int log) const;
    // The same for a command that decides from them (Read): when the meter has not reported a
    // log's header or list, they are read where polling runs and the user told; none then.
    std::optional<QList<uint16_t>> DataLogMeterRegistersFor(int log);
    // Whether the meter reported the headers and lists of all three logs (Read is enabled then).
    bool DataLogListsReported() const;
    std::array<qint32, 3> DataLogBytesRemaining{};
    // Parts of a logging sample: [0] block 4000, [1] block 4600.
    std::array<bool, 2> DemandPartsReceived{};
    // [0] block 4048, [1] block 4620.
    std::array<bool, 2> EnergyPartsReceived{};
    // [0] the input states (function 02), [1] the counts of block 4349.
    std::array<bool, 2> CounterPartsReceived{};
    bool HolidayTablesEnabled = false;
    QStringList CustomReadRegisters;

    // --- Settings writers (DornixVIWriters.cpp) ---
    // The text-to-register conversions with the meter's PT/CT ratios, firmware and frequency option.
    DornixVIParse Parser() const;
    // A function-10 write of the words from start ("01,10," start, count, byte count, words).
    static QString WriteRequest(uint16_t start, const QList<WireWord>& words);
    // Appends what build returns to the page queue; when build throws ConversionError the
    // error is shown, nothing is appended and the result is false. The group writers use it.
    bool QueueGroupRequests(const std::function<QStringList()>& build);
    // Each group writer converts every value it writes before it queues anything, then appends
    // its writes and read-backs to the page queue. False when a setting text held no number:
    // the error has been shown and nothing of the group is queued. A refused address or a No
    // to the writer's own question queues nothing and is not a failure.
    bool SendGeneralSettings();
    bool SendIOModule1Settings();
    bool SendIOModule2Settings();
    bool SendAlarmSettings();
    // The request texts of a group as the model and firmware stand; throw ConversionError.
    QStringList IOModuleRequests(int group) const;  // 0: M11/M21/M31, 1: M12/M22/M32
    QStringList AlarmRequests() const;
    // Writers of the module, time-of-use and waveform groups (DornixVIWritersModules.cpp,
    // DornixVIWritersTOU.cpp).
    bool SendNetModuleSettings();
    bool SendNetModule2Settings();
    bool SendBACnetModuleSettings();
    bool SendTOUSettings();
    bool SendTOUHolidaySettings();
    bool SendWaveformSettings();
    // Every group the model and firmware have, in the settings tree's order; the first group
    // that fails is selected in the settings tree and the groups after it are not written.
    void SendAllSettings() override;
    // What the settings pages store into: the settings, the data logs' and the custom read's register lists.
    std::function<void()> KeepSettingsModel() override { return KeepingParts(Settings, DataLogRegisterLists, CustomReadRegisters); }
    // The groups Send All leaves out because a password they write is neither read nor typed.
    QStringList GroupsOfUnknownPasswords() const;
    // The captions of the groups SendAllSettings writes for this model and firmware, in order.
    QStringList SendAllGroups() const;
    // Its table: the groups the settings tree offers a page of are the ones Send All writes.
    QList<SettingsGroupOffer> SettingsGroups() const override;
    // --- Module and time-of-use writers (DornixVIWritersModules.cpp, DornixVIWritersTOU.cpp) ---
    // A write of function code function from start over registers registers whose data bytes
    // are given as request text (",41,42,..."); functions 10, 6A and B0 share this layout.
    static QString DataWriteRequest(uint8_t function, uint16_t start, int registers, const QString& data);
    // The writes and read-backs of a group as the model and firmware stand; throw ConversionError.
    QStringList NetModuleRequests() const;
    QStringList NetModule2Requests() const;
    // Characters of the SMTP password the meter keeps with this firmware.
    int SmtpPasswordCapacity() const;
    QStringList BACnetModuleRequests() const;
    QStringList WaveformRequests() const;
    QStringList TOURequests() const;
    QStringList TOUHolidayRequests() const;  // the year span is checked by the writer
    // --- Data-log and custom-read writers (DornixVIWritersLogs.cpp) ---
    // Each writer takes its list from the model (Log<n>_DataLogSet, the custom-read list), refuses
    // with a "Prompt" message a list whose count differs from the model's registers or bytes used
    // or that would not fit its block (114 registers, 64 bytes), and otherwise writes the block
    // and reads it back. A data-log write makes the meter erase all three logs.
    bool SendCustomReadSettings();
    bool SendDataLog1Settings();
    bool SendDataLog2Settings();
    bool SendDataLog3Settings();
    bool SendDataLogSettings(int log);  // log 0..2
    // Set by a log's settings write until the next window status reply has checked it.
    std::array<bool, 3> DataLogSettingsWritten{};
    // The first record of the window last asked for, -1 for none.
    std::array<qint32, 3> DataLogRequestedFirst{-1, -1, -1};
    // The register or registers of a list entry ("4000: Frequency") as request bytes appended to
    // data; count grows by the registers (data log) or by the bytes (custom read). An entry whose
    // text before ":" is not a register throws ConversionError.
    static void AppendDataLogRegister(const QString& entry, QString& data, int& count);
    static void AppendCustomReadRegister(const QString& entry, QString& data, int& bytes);
    // A data-log date (year - 2000, month, day) or time (hour, minute, second) as three request
    // bytes, the kit's schedule bytes: never set goes out as zeros, a year past the byte is refused.
    static QString DateToQueryBytes(const QDate& date, const QString& field);
    static QString TimeToQueryBytes(const QTime& time);
    // --- end of settings writers ---

    // --- Data-log window reader (DornixVIDataLogReader.cpp) ---
    // The meter hands out a log's records through the window at 0x6000: the reader writes which
    // log, how many records and from which record, reads the window back, then the log's
    // information block decides whether another window follows. Logs are 0..2 here.
    // A read of log with the used records and record size the meter reported in the log's
    // information block: false, and nothing set up for windows, when the log has no used records
    // or no record size.
    bool StartDataLogRead(int log, qint64 usedRecords, int recordSize);
    // The records of the read: kind 0 the newest 50, 1 up to 1000 and 2 up to 64000 from
    // startRecord (counted from 1, bounded to the used records).
    void SetDataLogRecordWindow(int kind, qint64 startRecord);
    // Queues the window pair of log: advance > 0 the window after the one last received (nothing
    // once past the last record of the read), 0 the window at WindowFirstRecord.
    void RequestDataLogWindow(int log, int advance);
    // The window after window index, unless the read of log is stopped.
    void ContinueDataLogReading(int log, int windowIndex);
    void ContinueDataLog1Reading(int windowIndex) { ContinueDataLogReading(0, windowIndex); }
    void ContinueDataLog2Reading(int windowIndex) { ContinueDataLogReading(1, windowIndex); }
    void ContinueDataLog3Reading(int windowIndex) { ContinueDataLogReading(2, windowIndex); }
    // The values of a record of log by position, from the registers the meter the window talks
    // to said it records (none before it did: Read waits for them).
    QList<DataLogColumn> DataLogColumnsOf(int log) const;
    // A logged value by its register, from words[first] on (two registers high word first).
    QString FormatDataLogValue(uint16_t reg, const QList<uint16_t>& words, int first) const;
    // The milliseconds one window takes on the device's connection, for the remaining time.
    int DataLogWindowMs() const;
    // The reader page's grid as text, CSV or workbook, the values without their units.
    static QString StripTrailingUnit(const QString& text);
    static bool SaveGridAsText(const TStringGrid& grid, const QString& fileName);
    static bool SaveGridAsCsv(const TStringGrid& grid, const QString& fileName);
    static bool SaveGridAsExcel(const TStringGrid& grid, const QString& fileName);
    static bool SaveGridToFile(const TStringGrid& grid, const QString& fileName, const QString& selectedFilter);

    const QStringList* ReadRegisterList = nullptr;
    qint64 ReadUsedRecords = 0;
    qint64 ReadStartRecord = 0;
    qint64 ReadLastRecord = 0;
    qint64 WindowFirstRecord = 0;
    qint64 WindowRecordCount = 0;
    std::array<qint64, 3> DataLogWindowFirst{};
    std::array<qint64, 3> DataLogWindowRecords{};
    std::array<int, 3> DataLogRecordSize{};
    std::array<int, 3> DataLogWindowIndex{};
    std::array<bool, 3> DataLogReadStarted{};
    std::array<bool, 3> DataLogInfoPending{};
    std::array<int, 3> DataLogWindowStatus{};

    // What a setpoint of parameter code (an alarm rule's, an analog output's input point) was
    // decoded or is encoded with: the code and the ratios and frequency option that scale it, each
    // not known until its block came, made by default while the meter refuses its block as lacking
    // (the option only for a frequency; the others' words mean the same under any option).
    QVariantList SetpointContext(int code) const;
    // A setpoint of parameter code is a frequency, read by the frequency option.
    bool ReadByFrequencyOption(int code) const;
    static constexpr uint16_t FrequencyOptionBlock = 0xF112;
    // The frequency option made again from the meter's record: the word of 0xF112 it reported, 0
    // for a block refused as lacking or a firmware without it, none while neither came.
    void DeriveFrequencyOption();
    // The raw words of the I/O-module block (0x109E) as the meter reported them (or the default of
    // a block refused as lacking: no module), read from the meter's record; all 0 until then.
    DornixVIIOModuleWords IOModuleWords() const;
    // The fields of the meter's blocks (found from their decoders) that the meter has not reported
    // yet and that hold nothing of the meter's, a file's or the user's: the window's defaults stand
    // in them. Export files them blank, and a file that holds them so gives them none
    // (DornixVIFieldOfBlockWords).
    QStringList SettingsFieldsNotReported() const override;
    // Whether the setpoints of a write (keys with their parameter codes) can be converted: a
    // frequency typed waits for the frequency option the meter has not reported (read where polling
    // runs, the user told under command), and the ratios as RatiosReportedFor says.
    bool SetpointsReadyFor(const QString& command, const QList<std::pair<QString, int>>& setpoints);
    // Whether the meter reported the PT and CT ratios a command uses (command is its caption):
    // when not, the general block is read where polling runs and the user told. A block whose
    // secondary is 0 counts as reported: a record reader shows what it does not scale; a writer
    // (converting: the ratios its typed setpoints convert by) is refused at once, said.
    bool RatiosReportedFor(const QString& command, std::optional<RatiosNeeded> converting = std::nullopt);
    // Set when the last writer was refused for a ratio that forms none (said): Send All goes on.
    bool RatioRefused = false;
    // The ratios the typed setpoints of codes convert by (keys: the setpoint fields, codes their
    // parameter codes); one that goes back as the meter held it converts by none.
    RatiosNeeded TypedSetpointRatios(const QList<std::pair<QString, int>>& setpoints) const;
    // Those of the alarm rules' setpoints and of an I/O module group's analog-output input points.
    RatiosNeeded AlarmSetpointRatios() const { return TypedSetpointRatios(AlarmSetpoints()); }
    RatiosNeeded IOModuleSetpointRatios(int group) const { return TypedSetpointRatios(IOModuleSetpoints(group)); }
    // The setpoint fields of the alarm rules and of an I/O module group's analog-output input
    // points, each with its parameter code as the model holds it.
    QList<std::pair<QString, int>> AlarmSetpoints() const;
    QList<std::pair<QString, int>> IOModuleSetpoints(int group) const;
    // The PT and CT ratios of the general block's words (PT1 x 10 in two words, PT2 x 10, CT1, CT2);
    // written: those of a general write queued, which hold until the block is read back.
    void TakeRatios(quint16 pt1High, quint16 pt1Low, quint16 pt2, quint16 ct1, quint16 ct2, bool written = false);
    static constexpr uint16_t CurrentInputBlock = 0xF1F0;
    // The current-input code (code: the one that came now, else as the meter last reported it; 0
    // where the firmware has none, or while it has not come).
    // None while 0xF1F0 has neither come nor been refused as lacking (its default: 0).
    std::optional<int> ReportedInputCode(std::optional<int> code = std::nullopt) const;
    // The PT and CT ratios and the current input's kinds made again from the general block's
    // words they were made from last and the current-input code, whichever came last; none known
    // until the general block came.
    void DeriveRatios(std::optional<int> code = std::nullopt);
    // 0xF1F0 or 0xF112 refused as lacking: the ratios and kinds, or the frequency option, are made
    // with its default and the setpoints read by them decoded again; 0x109E: the analog outputs'
    // points are decoded again by the record's words (those the meter reported since the moment
    // stand).
    void ReadRefusedAsLacking(uint16_t first, int count) override;

    // Set by the UI frame from the polling state; the network-module page restores its buttons
    // from it.
    bool NetModuleButtonsEnabled = false;

private:
    // The device context the formatters and the parsers scale and gate by, as the form holds it now.
    template <class Context>
    Context& WithDeviceContext(Context& context) const
    {
        // A ratio the meter has not reported scales to no number (the formatters show nothing).
        context.PtRatio = Meter.PtRatio.value_or(std::numeric_limits<double>::quiet_NaN());
        context.CtRatio = Meter.CtRatio.value_or(std::numeric_limits<double>::quiet_NaN());
        context.FirmwareVersion = ModelFirmware();
        // -1: not known (a setpoint on a frequency shows and converts nothing).
        context.FrequencyOption = Meter.FrequencyOption.value_or(-1);
        return context;
    }
    mutable DornixVIFormat m_format;
};

// The series' rows of the device-type table (types 8-11).
DeviceSeries DornixVIDeviceSeries();
