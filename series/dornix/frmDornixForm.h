#pragma once

#include "device/frmDeviceLogic.h"
#include "series/dornix/DornixFormat.h"
#include "series/dornix/DornixLogging.h"
#include "series/dornix/DornixSettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <limits>

struct DeviceSeries;

// Everything the window decoded from what its meter reported and decides from, beside the kit's
// reported words: the ratios (the conversions the form carries, DornixFormat) and what else the
// meter's blocks told. One value, which the moments another meter may answer assign anew as a
// whole (ForgetSeriesReports), so a member added here goes with them; each ratio is unknown (not
// finite) until the meter's general block formed it.
struct DornixMeterReports : DornixFormat {
    DornixMeterReports() { PtRatio = CtRatio = std::numeric_limits<double>::quiet_NaN(); }
    // The CT secondary of the identity (1 A or 5 A) and the PT secondary of the general block.
    double CtSecondary = 0.0;
    double PtSecondary = 0.0;
    bool LineToLineWiring = false;
    std::array<qint32, 8> PhaseAngles{};
    bool PhaseAnglesValid = false;
};

// The device window of a classic meter, device types "Dornix" (model 0) and "Dornix+"
// (model 1): identification from the identity block, the cyclic poll of the page shown and the
// one-shot reads of a page just opened, the PT and CT scaling, the settings model with its
// write builders and settings-file section, and the values of a logging sample. The value
// conversions and the settings model are its own members, under the names every series uses.
class TFormDornixForm : public TFormDeviceLogic, public DornixMeterReports, public DornixSettings {
    Q_OBJECT
public:
    // Page indexes of the classic UI frame.
    enum Page {
        PageRealTime = 0,
        PageDigitalIO = 1,
        PageEnergy = 2,
        PageHarmonics = 3,
        PageVoltageHarmonics = 4,
        PageCurrentHarmonics = 5,
        PagePhaseAngle = 6,
        PageMaxMin = 7,
        PageAlarmLog = 8,
        PageDeviceInfo = 9,
        PageGeneralSettings = 10,
        PageAlarmSettings = 11,
    };

    static constexpr int SeriesBase = 12;  // device types 12 "Dornix" and 13 "Dornix+"
    static constexpr int ModelCount = 2;

    TFormDornixForm(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass = {});

    void BuildPollRequest(QString& request) override;
    QStringList PageReads(int page) const override;
    void F03Response(uint16_t startAddr, const QList<uint16_t>& values) override;
    // The general block: its first word is the meter's password.
    QString MeterPasswordRead() const override;
    bool ImportSettings(const QString& fileName) override;
    void ExportSettings(const QString& fileName, bool takeVisiblePage) override;
    // The fields of blocks the meter has not reported that hold only the window's defaults: filed
    // blank.
    QStringList SettingsFieldsNotReported() const override;
    void SendAllSettings() override;
    // General, and the alarm of a Dornix+: the groups the settings tree offers a page of are the
    // ones Send All writes.
    QList<SettingsGroupOffer> SettingsGroups() const override;
    // What the settings pages store into: the settings this form holds.
    std::function<void()> KeepSettingsModel() override { return KeepingParts(static_cast<DornixSettings&>(*this)); }
    bool StartLogSample() override;
    QStringList LogRequests() override;

    // Write builders of the two settings groups: they queue the writes and their read-backs on
    // the page queue, or refuse with a message and queue nothing. True when queued; addressRefused
    // tells a general write refused for its address alone (said, Send All goes on).
    bool SendGeneralSettings(bool* addressRefused = nullptr);
    bool SendAlarmSettings();
    // The energy preset of one energy (word offset 0, 2, ... 14 in block 0156) with an entry in
    // kWh or kvarh; refused with a message when the entry has no 32-bit register form.
    bool SendEnergyPreset(int wordOffset, const QString& entry);

    // The model code of an identity text (characters 5-6): 0, 1, or -1 when not a classic model.
    static int ModelOfCode(const QString& code);

    DornixMeterReports& Reports() { return *this; }
    const DornixMeterReports& Reports() const { return *this; }
    // Whether the meter reported the ratios a command converts with (command is its caption;
    // needed: the ratios its quantities ask, both when not said): when not, its general block is
    // read where polling runs and the user told. generalWritten: the same send queued the general
    // write before it, and the ratios it sets hold.
    bool RatiosReportedFor(const QString& command, RatiosNeeded needed = {true, true}, bool generalWritten = false);

    // Logging: the categories chosen for the device and the values of the sample collecting.
    DornixLogItems LogItems;
    DornixLogValues LogSample;
    void LogItemsStored() override { LogItems = DornixLogItemsOf(DeviceLogItems); }

protected:
    // What the meter reported goes with it (ForgetMeterReports): the reports start anew.
    void ForgetSeriesReports() override;

private:
    void Identify(const QList<uint16_t>& values);
    void DecodeGeneralSettings(const QList<uint16_t>& values);
};

// The classic series' rows of the device-type table.
DeviceSeries DornixDeviceSeries();
