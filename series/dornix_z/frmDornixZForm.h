#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/RatioReports.h"
#include "device/frmDeviceLogic.h"
#include "series/dornix_z/DornixZFormat.h"
#include "series/dornix_z/DornixZSettings.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cmath>
#include <limits>
#include <cstdint>
#include <functional>
#include <optional>

struct DeviceSeries;

// The device window of a Dornix-Z meter, device types "Dornix-PZ", "Dornix-MZ", "Dornix-RZ"
// and "Dornix-SZ" (model numbers 1-4). Its queues hold request texts with the slave address
// "00", which goes out as the device address (a broadcast keeps it). The identity block is
// compared with the model chosen at every arrival; a meter that does not fit keeps being served
// with the pages of its model and only the caption marks it. Replies are decoded into fields
// only when start address and register count match a known block exactly.
// What the window decoded from the meter it talks to, in one value: the ratios the format scales
// by (none, NaN, until the meter reported them: a reading or setpoint they scale waits), the
// secondaries and wiring of its identity and general block, the trend interval, the records of the
// trend and waveform retrievals and the diagram pages' values. The moments at which another meter
// may answer assign it anew in one statement (ForgetSeriesReports), so a member added here goes
// with the meter by construction. The settings model the user edits is not part of it.
struct DornixZMeterReports : DornixZFormat {
    DornixZMeterReports() { PTRatio = CTRatio = std::numeric_limits<double>::quiet_NaN(); }
    bool RatiosReported() const { return std::isfinite(PTRatio) && std::isfinite(CTRatio); }
    // The PT secondary of the general block; the CT secondary the identity's variant gives (0
    // until the identity came).
    double PTSecondary = 0.0;
    double CTSecondary = 0.0;
    bool Wiring2LL = false;
    // The waveform retrieval: the list row it is for and the samples so far (";" between).
    int WaveRecordIndex = 0;
    QString WaveText;
    int WaveRetrievalCount = 0;
    // The trend retrieval: the ring pointer (1..336), the newest record's time and the values
    // so far, newest record first.
    int TrendPointer = 0;
    QDateTime TrendNewestTime;
    QString TrendText;
    int TrendRetrievalCount = 0;
    // Word 0 of block 1027: the trend record interval in minutes.
    int TrendRecordInterval = 0;
    // The diagram pages' values, kept while the window lives (its frame may come and go).
    std::array<qint16, 12> SequenceComponents{};
    bool SequenceComponentsValid = false;
    std::array<qint16, 9> PhaseAngles{};
    bool PhaseAnglesValid = false;
    // Settings blocks of ratio-scaled fields (alarm setpoints, voltage limits) that came before
    // the ratios: decoded again, and shown, once the ratios are reported, into the fields that
    // still hold what the block first decoded to (values).
    struct AwaitingBlock {
        uint16_t first;
        QList<uint16_t> second;
        QHash<QString, QVariant> values;
    };
    QList<AwaitingBlock> BlocksAwaitingRatios;
};

class TFormDornixZForm : public TFormDeviceLogic, public DornixZMeterReports {
    Q_OBJECT
public:
    // Page ids of the UI frame; the polling tables are keyed by them.
    enum Page {
        PageRealTime = 0,
        PageMeterInfo = 42,
        PageGeneralSettings = 43,
        PageOutputSettings = 44,
        PageDemandSettings = 45,
        PageEnergySettings = 46,
        PageTOUSettings = 47,
        PageAlarmSettings = 48,
        PageVEligibilitySettings = 49,
        PageOtherSettings = 50,
    };
    static constexpr int PageCount = 51;
    static constexpr int SeriesBase = 0;  // device types 0-3
    static constexpr int ModelCount = 4;

    static const QString IdentityRead;         // "00,03,04,00,00,0A"
    static const QString GeneralSettingsRead;  // "00,03,10,00,00,13"

    // The model number is the device type + 1.
    TFormDornixZForm(QWidget* parent, int modelNumber, UIFrameFactory uiFrameClass = {});

    void FormCreate() override;

    void BuildPollRequest(QString& request) override;
    // The page shown, also while the window has no frame: its reads and rotation go on.
    int PolledPage() const override { return PageId; }
    QStringList PageReads(int page) const override;
    bool PollingStarted() override;
    void PollingStopped() override;
    void F03Response(uint16_t startAddr, const QList<uint16_t>& values) override;
    // The general block: its first word is the meter's password.
    QString MeterPasswordRead() const override;
    QString AddressedRequest(const QString& request, TRequestSource source) override;
    void AfterResponse() override;
    void SendAllSettings() override;
    // The groups of the model (DornixZSettings::GroupsOfModel): the groups the settings tree
    // offers a page of are the ones Send All writes.
    QList<SettingsGroupOffer> SettingsGroups() const override;
    // What the settings pages store into: the settings.
    std::function<void()> KeepSettingsModel() override { return KeepingParts(Settings); }
    // The section "Dornix-Z" of a device-settings file; a file without it is refused.
    bool ImportSettings(const QString& fileName) override;
    void ExportSettings(const QString& fileName, bool takeVisiblePage) override;
    // The fields of blocks the meter has not reported that hold only the window's defaults: filed
    // blank.
    QStringList SettingsFieldsNotReported() const override;
    // The monitoring log's sample: the reads of the enabled categories, and the values of a
    // logging block that arrives while the sample runs, whoever asked for it.
    bool StartLogSample() override;
    QStringList LogRequests() override;
    void CaptureLogValues(uint16_t startAddr, const QList<uint16_t>& words);
    static constexpr int RealTimeLogValues = 32;
    static constexpr int DemandLogValues = 26;
    static constexpr int EnergyLogValues = 9;
    static constexpr int THDLogValues = 29;
    static constexpr int HarmonicLogValues = 90;

    // The decoding of one function-03 block into the fields (the UI frame is not involved).
    // Throws ConversionError for a time or date word out of range.
    void DecodeRegisters(uint16_t startAddr, const QList<uint16_t>& words);
    // The identity block 0400 x10.
    void Identify(const QList<uint16_t>& words);
    // The ratios, wiring and password of the general settings block 1000 x19.
    void DecodeGeneralBlock(const QList<uint16_t>& words);
    // Whether an identity code (characters 1-2) fits a model number.
    static bool CodeFitsModel(const QString& code, int modelNumber);

    // The one-shot reads of a page shown and the rotation of its cyclic reads.
    static QStringList PageReadsOf(int pageId);
    static QStringList PollRotation(int pageId);
    // The clock write with the time given (whole seconds).
    static QString ClockWriteRequest(const QDateTime& now);

    // The settings groups' write builders: every field of the group is converted before the
    // first request is queued, so a refused entry (ConversionError) queues nothing of it.
    void SendGroupSettings(ZSettingsGroup group);
    // The group scaled by format's ratios (a send that writes the general group first).
    void SendGroupSettings(ZSettingsGroup group, const DornixZFormat& format);
    // The conversions with the PT and CT ratios the model's general fields give the meter, as it
    // computes them from the words they are written as; a field that holds no number leaves the
    // meter's ratio.
    // written: the states of the PT and CT ratios the model sets, none where it sets none.
    DornixZFormat RatiosToBeWritten(
        std::pair<std::optional<RatioState>, std::optional<RatioState>>* written = nullptr) const;
    // The PT and CT ratios' states as the meter reported them.
    std::pair<RatioState, RatioState> RatioStates() const;
    // Whether the meter reported both ratios, usable or forming none.
    bool RatiosCame() const;
    // The conversions a group's setpoints and limits go by: the ratios the meter will hold when it
    // takes them (the model's where generalWritten, the same send writing them first, else the
    // meter's); none, the missing report read and the user told, while they are not known; none,
    // and refused set, when a ratio it converts by is known to form none (said).
    std::optional<DornixZFormat> ScalingFor(ZSettingsGroup group, bool generalWritten, bool* refused = nullptr);
    void SendGeneralSettings() { SendGroupSettings(ZSettingsGroup::General); }
    void SendIOSettings() { SendGroupSettings(ZSettingsGroup::DigitalIO); }
    void SendDemandSettings() { SendGroupSettings(ZSettingsGroup::Demand); }
    void SendEnergySettings() { SendGroupSettings(ZSettingsGroup::Energy); }
    void SendTOUSettings() { SendGroupSettings(ZSettingsGroup::TOU); }
    void SendAlarmSettings() { SendGroupSettings(ZSettingsGroup::Alarm); }
    void SendVoltageEligibilitySettings() { SendGroupSettings(ZSettingsGroup::VoltageEligibility); }
    void SendOtherSettings() { SendGroupSettings(ZSettingsGroup::Other); }

    // The list pages' Save buttons: the framework's writers (CSV cells quoted where needed).
    static bool SaveListViewAsText(const QTreeWidget& list, const QString& fileName);
    static bool SaveListViewAsCsv(const QTreeWidget& list, const QString& fileName);
    static bool SaveListViewAsExcel(const QTreeWidget& list, const QString& fileName);
    static bool EnsureExcel();

    int ModelNumber = 4;
    // The page shown (kept while the window has no frame, so its cyclic read goes on).
    int PageId = 0;
    int PolledPageId = 0;
    // A command for every meter on the line: queued with its broadcast mark, it alone keeps
    // slave address 00 when taken; the marks go with the queues when polling stops.
    void QueueBroadcast(const QString& command, const QString& request);
    // The marked copies of each broadcast text still queued.
    QHash<QString, int> BroadcastRequests;
    // The address the general settings were written with: the base's PendingAddress, under the
    // name the settings pages use.
    uint8_t& NewAddress = PendingAddress;
    // What the window decoded from the meter it talks to (DornixZMeterReports, a base of the form
    // so the format conversions scale by its ratios): assigned anew where another meter may answer.
    DornixZMeterReports& MeterReports() { return *this; }
    // The text commands tell the user while the meter's ratios are not reported.
    static QString RatiosWaitedFor();
    // Whether the ratios of the meter the window talks to are usable; when one is not reported,
    // what is missing (its general block, or the identity that gives its CT secondary) is read
    // where polling runs and the user told under command's caption that it waits for them; when
    // the meter reported a secondary of 0 the command is refused at once, said.
    // needed: the ratios the command converts by (both when not said); converting false: a record
    // reader, which only waits for what is not reported and shows what no unusable ratio scales.
    bool RatiosFor(const QString& command, RatiosNeeded needed = {true, true}, bool converting = true);

    // The settings model, addressed by the keys of the device-settings file.
    DornixZSettings Settings;

protected:
    void ShowWrongPassword() override;
    // What the meter reported goes with it: the one value assigned anew.
    void ForgetSeriesReports() override;

private:
    void InitLogValues();
    // The ratios from the general block the meter reported and the CT secondary of its identity;
    // settings blocks that waited for them are decoded and shown then.
    void DecodeRatios(const QList<uint16_t>& generalBlock);

};

// The series' rows of the device-type table (types 0-3).
DeviceSeries DornixZDeviceSeries();
