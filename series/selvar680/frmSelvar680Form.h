#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/DataLogPage.h"
#include "device/DataLogReports.h"
#include "device/SendAllRules.h"
#include "device/SeriesRequests.h"
#include "device/frmDeviceLogic.h"
#include "series/selvar680/Selvar680DataLog.h"
#include "series/selvar680/Selvar680Format.h"
#include "series/selvar680/Selvar680Settings.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TStringGrid;
struct DeviceSeries;
class TFormSelvar680Form;

// A block row: its decoder fills the form from the words of a reply whose start address and
// register count matched the row.
using Selvar680Block = CountedBlockRow<TFormSelvar680Form>;

// Every function-03 block the logic decodes, one row per start address and length (a start
// address read with two lengths has two rows). F03Response walks it; a block of no row is only
// shown by the UI frame.
const QList<Selvar680Block>& Selvar680Blocks();
// The rows of each group of blocks, each from its own unit.
QList<Selvar680Block> Selvar680ReadingBlocks();   // Selvar680DecodeReadings.cpp
QList<Selvar680Block> Selvar680DataLogBlocks();   // Selvar680DataLog.cpp
QList<Selvar680Block> Selvar680SettingsBlocks();  // general, user/CT, DI/RO/event, alarm, network module
QList<Selvar680Block> Selvar680TOUBlocks();       // TOU parameters, seasons, schedules, holidays, DST
QList<Selvar680Block> Selvar680HolidayBlocks();   // ten-year holiday tables and holiday codes

// Everything the window decoded from the meter it talks to and decides from, in one value: a
// moment at which another meter may answer makes it anew (ForgetSeriesReports), so a member
// added here goes with the meter by construction. The settings model the user edits is not here.
struct Selvar680MeterReports {
    // The module passwords read from the meter; Send All leaves out a group whose password is
    // neither read nor typed.
    KnownSecrets Secrets;
    // The record size each data log's running read was given at Read.
    std::array<TDataLogStatus, 3> DataLogStatus{};
    // The data logs' headers and register lists, read from the meter's record: each log's list is
    // cut by its own header's count and the sector ends sum the headers' sectors, whatever order
    // they came in.
    DataLogReports DataLogs{{0x1300, 0x13C0, 0x1480}};
    // What the DI and RO block (0x080F) said of each DI: a state input or a counter, and the
    // unit of a counter's converted value. None before the block came: a DI's reading (its state
    // or count, its converted value, its pulse-input reading, logged or in a data-log record)
    // waits for it.
    struct DiKind {
        bool IsState = false;
        QString UnitText;
        bool operator==(const DiKind&) const = default;
    };
    std::optional<std::array<DiKind, 8>> DiKinds;
    // The power decimals of the display block (0x0834); none before it came.
    std::optional<int> PowerDecimals;
};

// The device window of the multi-circuit submeters, device types "Selvar 683" (model 0) and
// "Selvar 687" (model 1): identification, the one-shot reads of a page just shown and the
// rotation of the page in view, the reading blocks decoded into the logging values of the
// incoming supply and of each user, the reads of a logging sample, the settings model with one
// writer per settings group, and the three on-board data logs read window by window.
class TFormSelvar680Form : public TFormDeviceLogic, public Selvar680Format {
    Q_OBJECT
public:
    // Page indexes of the UI frame; the polling tables are keyed by them.
    enum Page {
        PageRealTime = 0,
        PageDIRO = 1,
        PageEnergy = 2,
        PageDemand = 3,
        PageHarmonics = 4,
        PageSOELog = 5,
        PageAlarmLog = 6,
        PageSystemEventLog = 7,
        PageDataLog = 8,
        PageDeviceInfo = 9,
        PageGeneralSettings = 10,
        PageUserAndCTSettings = 11,
        PageDIROEventSettings = 12,
        PageAlarmSettings = 13,
        PageNetModule = 14,
        PageNetModule2 = 15,
        PageDataLog1Settings = 16,
        PageDataLog2Settings = 17,
        PageDataLog3Settings = 18,
        PageTOUSettings = 19,
        PageTenYearHoliday = 20,
        PagePulseInput = 21,
    };
    static constexpr int PageCount = 22;

    static constexpr int SeriesBase = 16;  // device types 16-17
    static constexpr int ModelCount = 2;
    static constexpr int ChannelCount = 18;
    static constexpr int UserGroupCount = 6;
    static constexpr int DigitalInputCount = 8;
    // Slots of the logging arrays and of each user's rows.
    static constexpr int RealTimeSlots = 29;
    static constexpr int DemandSlots = 30;
    static constexpr int EnergySlots = 12;
    static constexpr int TouEnergySlots = 20;

    static const QString IdentityProbe;  // "99,03,F0,00,00,1B"
    // The readings of the SOE and alarm-log pages' entry cycles.
    static const QString SOELogReading;
    static const QString AlarmLogReading;
    // The data-log page's record windows.
    static const QString DataLogRetrieval;

    TFormSelvar680Form(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass = {});

    void FormCreate() override;
    // The base settings and net module pages and their writes change from 2.10, 2.20 (the SMTP
    // password's length) and 2.60.
    QList<const char*> LayoutFirmwareSteps() const override { return {"2.10", "2.20", "2.60"}; }

    // --- lifecycle, polling and page reads (frmSelvar680Form.cpp) ---
    void BuildPollRequest(QString& request) override;
    void PollingStopped() override;
    // What the meter reported goes with it (ForgetMeterReports).
    void ForgetSeriesReports() override;
    // A data-log header refused as lacking: what it makes, made by its default.
    void ReadRefusedAsLacking(uint16_t first, int count) override;

    // The one-shot reads of a page as the firmware and connection stand now.
    QStringList PageReads(int page) const override;
    // The clock write for the time given: year - 2000, month, day, hour, minute, second and the
    // weekday 0..6 from Sunday. A time outside 2000..2099 is refused (ConversionError): the meter
    // keeps two digits of the year.
    static QString ClockWriteRequest(const QDateTime& now);
    // The per-user pages store the chosen entry of their user combo box here, with the channel
    // code kept with the entry (hundreds: wiring class; the rest: number); index -1 (none) or no
    // code gives wiring class 1 and number 1.
    void SelectUser(int itemIndex, int channelCode);

    // --- identification and reading blocks (Selvar680DecodeReadings.cpp) ---
    void F02Response(uint16_t startAddr, const QList<bool>& values) override;
    void F03Response(uint16_t startAddr, const QList<uint16_t>& values) override;
    // The general block (0x0800): its word 0x0805 is the meter's password.
    QString MeterPasswordRead() const override;
    // The decoding of one function-03 block by Selvar680Blocks(); the UI frame is not involved.
    void DecodeRegisters(uint16_t startAddr, const QList<uint16_t>& words);
    // The identity block F000 x27.
    void Identify(const QList<uint16_t>& words);
    // The model index of an identity text (model code, variant, firmware); -1 unrecognised.
    // noHarmonics tells the model-1 reading of a variant-1 meter.
    static int ModelOfIdentity(const QString& identity, bool* noHarmonics = nullptr);

    // --- logging sample (Selvar680DecodeReadings.cpp) ---
    bool StartLogSample() override;
    void UpdateLogLayout() override;
    // The logging reads of one sample with the current items and users.
    QStringList LogRequests() override;

    // --- what the meter reported of its inputs and display (Selvar680Format.cpp) ---
    // DI n's (0..7) kind as the meter the window talks to reported it; none before it did.
    const Selvar680MeterReports::DiKind* ReportedDiKind(int n) const;
    // Whether that meter reported DI n as a counter (false while its kind is not reported).
    bool DiCounts(int n) const;
    // Whether the pulse-input log names DI n: a counter as the meter reported it, or before it
    // did, as the settings hold it (the window's own kinds).
    bool DiLogsCount(int n) const;
    // The decimals powers are shown with: the meter's, or the formatters' default before it
    // reported them (a display precision only; the value is the meter's single as read).
    int ShownPowerDecimals() const;

    // --- value formatting and parsing (Selvar680Format.cpp) ---
    // The static conversions are Selvar680Format's; these take the power decimals the meter
    // reported (ShownPowerDecimals), or are members so that the value tables can point at them.
    QString PowerDigits(double value) const;
    QString ActivePowerText(double value) const;
    QString ReactivePowerText(double value) const;
    QString ApparentPowerText(double value) const;
    // An IEEE single of two registers, high word first; NaN or infinity gives "".
    QString FormatFloatVoltage(quint16 high, quint16 low) const;
    QString FormatFloatCurrent(quint16 high, quint16 low) const;
    QString FormatFloatActivePower(quint16 high, quint16 low) const;
    QString FormatFloatReactivePower(quint16 high, quint16 low) const;
    QString FormatFloatApparentPower(quint16 high, quint16 low) const;
    QString FormatFloatPowerFactor(quint16 high, quint16 low) const;
    QString FormatFloatFrequency(quint16 high, quint16 low) const;
    QString FormatFloatLoadType(quint16 high, quint16 low) const;
    // A signed 32-bit count of 0.1 units, high word first.
    QString FormatEnergyKWh(quint16 high, quint16 low) const;
    QString FormatEnergyKvarh(quint16 high, quint16 low) const;
    QString FormatEnergyKVAh(quint16 high, quint16 low) const;
    // A value text times 10, rounded half to even; throws ConversionError.
    static int ParseTenths(const QString& text);

    // --- general, user/CT and DI/RO/event settings (Selvar680Writers.cpp) ---
    // Each group writer converts every value it writes before it queues anything, then appends
    // its writes and read-backs to the page queue. False when a setting text held no number:
    // the error has been shown and nothing of the group is queued. A refused address or year
    // span, or a No to the writer's own question, is not a failure.
    bool SendGeneralSettings();
    bool SendUserAndCTSettings();
    bool SendDIROEventSettings();
    void SendAllSettings() override;
    // What the settings pages store into: the settings, the data logs' settings and register lists.
    std::function<void()> KeepSettingsModel() override { return KeepingParts(Settings, DataLogSettings, DataLogRegisterLists); }

    // --- alarm settings and alarm-parameter catalogue (Selvar680Writers*.cpp) ---
    static QString AlarmGroupName(int index);
    static int AlarmGroupIndex(const QString& caption);
    QString AlarmParameterName(int index, bool withGroup) const;
    void FillAlarmParameterList(QComboBox* groupList, QComboBox* parameterList) const;
    void AlarmParameterIndex(int group, const QString& name, int& index) const;
    QString FormatAlarmSetpoint(int index, quint16 value) const;
    bool SendAlarmSettings();

    // --- network-module settings (Selvar680Writers*.cpp) ---
    bool SendNetModuleSettings();
    bool SendNetModule2Settings();

    // --- device-settings file (Selvar680SettingsFile.cpp) ---
    bool ImportSettings(const QString& fileName) override;
    void ExportSettings(const QString& fileName, bool takeVisiblePage) override;
    // The fields of blocks the meter has not reported that hold only the window's defaults: filed
    // blank (Selvar680FieldsNotReported).
    QStringList SettingsFieldsNotReported() const override;
    static QString EncodeModulePassword(const QString& password);
    static QString DecodeModulePassword(const QString& scrambled);

    // --- TOU settings (Selvar680TOU*.cpp) ---
    bool SendTOUSettings();

    // --- ten-year holidays and holiday codes (Selvar680Holiday*.cpp) ---
    bool SendTOUHolidaySettings();

    // --- data logs: settings and window reading (Selvar680DataLog.cpp) ---
    // The entries of registers as the meter lists them.
    QStringList DataLogRegisterEntries(const QList<uint16_t>& registers) const;
    void SendDataLog1Settings();
    void SendDataLog2Settings();
    void SendDataLog3Settings();
    // Whether a log's register list is the one the meter reported, with its count.
    bool DataLogListAsRead(int log) const;
    void SendDataLogSettings(int log);  // log 0..2
    // The date (2000..2099) and time as three bytes each; one never set goes out as the meter's zero
    // bytes, a year outside is refused naming field.
    static QString DateToQueryBytes(const QDate& date, const QString& field);
    static QString TimeToQueryBytes(const QTime& time);
    static QString JoinSemicolonList(const QStringList& list);
    static void SplitSemicolonList(const QString& text, QStringList& list);
    void RequestDataLogWindow(int log, int continuation);
    void ContinueDataLog1Reading(int windowIndex);
    void ContinueDataLog2Reading(int windowIndex);
    void ContinueDataLog3Reading(int windowIndex);
    void ContinueDataLogReading(int log, int windowIndex);
    // The text of one logged value; values holds the registers from that register on.
    void FormatDataLogValue(uint16_t address, const QList<uint16_t>& values, QString& text) const;

    // --- data-log grid export (Selvar680DataLogExport.cpp) ---
    // The writers take the file name the save dialog chose; each reports its own failure.
    bool SaveGridAsText(const TStringGrid& grid, const QString& fileName) const;
    bool SaveGridAsCsv(const TStringGrid& grid, const QString& fileName) const;
    bool SaveGridAsExcel(const TStringGrid& grid, const QString& fileName) const;
    static QString StripTrailingUnit(const QString& text);

    // --- loggable-item catalogue (Selvar680LogItems.cpp) ---
    void FillDataLogParameterList(const QComboBox* category, QListWidget* list) const;
    QString DataLogRegisterName(uint16_t address, bool withPrefix) const;
    QString DataLogRegisterLabel(uint16_t address) const { return DataLogRegisterName(address, true); }
    // -1 when no item's label equals the text.
    int FindDataLogRegister(const QString& text) const;
    int DataLogItemRegister(const QString& text) const { return FindDataLogRegister(text); }
    int DataLogRegisterSize(uint16_t address) const;
    void AppendDataLogRegister(const QString& entry, QString& request, int& count) const;
    // The values of a record of log by position, from the registers the meter the window talks
    // to said it records (none before it did: Read waits for them).
    QList<DataLogColumn> DataLogColumnsOf(int log) const;
    // The registers a log records, as the meter the window talks to listed them (its header's
    // count and its register list, ReportedWords; one word each); none before both were reported.
    QList<uint16_t> DataLogMeterRegisters(int log) const;
    // The same for a command that decides from them (Read): when the meter has not reported a
    // log's header or list, they are read where polling runs and the user told; none then.
    std::optional<QList<uint16_t>> DataLogMeterRegistersFor(int log);
    // Whether the meter reported the headers and lists of all three logs (Read is enabled then).
    bool DataLogListsReported() const;
    // The names of a category 0..12 in list order (empty outside).
    QStringList DataLogParameterNames(int category) const;

    // --- state ---
    // The settings model (pages, writers, settings file).
    TSelvar680Settings Settings;
    // What the meter the window talks to reported (ForgetSeriesReports makes it anew).
    Selvar680MeterReports Meter;

    // Identification: variant-1 meters of some firmwares report as model 1 without harmonics.
    bool NoHarmonics = false;

    // The per-user pages' choice (index -1: none).
    int SelectedUser = -1;
    int SelectedUserWiring = 1;
    int SelectedUserNumber = 1;
    // User entries "name (CHnnn)" from the user block.
    QStringList UserChannelList;
    // The channel code (101..118, 201..206, 301..306) of each entry of UserChannelList.
    QList<int> UserChannelCodes;
    // The pulse-input ratios of the settings file, DI 1..8.
    QList<double> PulseInputRatios;

    // Block flags of the logging sample pending.
    std::array<bool, 5> RealTimeBlocksReceived{};
    std::array<bool, 14> DemandBlocksReceived{};
    std::array<bool, 3> EnergyBlocksReceived{};
    std::array<bool, 5> TouEnergyBlocksReceived{};
    bool InputStatesReceived = false;
    bool CountersReceived = false;

    // Network module page: the MAC caption and value are shown on network connections only.
    bool MacLabelVisible = false;
    bool MacValueVisible = false;

    // Data logs 1..3 (index 0..2).
    std::array<TDataLogSettings, 3> DataLogSettings;
    std::array<QStringList, 3> DataLogRegisterLists;
    std::array<TDataLogReader, 3> DataLogReaders{};
    qint32 WindowRecords = 0;
    std::array<qint32, 3> RecordsPerWindow{};
    qint32 WindowFirstRecord = 0;
    std::array<qint32, 3> NextFirstRecord{};
    qint32 ReadRecordCount = 0;
    qint32 ReadFirstRecord = 0;
    qint32 ReadLastRecord = 0;
};

// The series' rows of the device-type table (types 16-17).
DeviceSeries Selvar680DeviceSeries();
