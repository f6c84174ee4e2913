#pragma once

#include "device/frmDeviceLogic.h"
#include "series/falko350/Falko350Format.h"
#include "series/falko350/Falko350Settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <optional>

struct DeviceSeries;

// The device window of a DC meter, device types "Falko 360" (model index 0: models 361-363)
// and "Falko 380" (model index 1: models 381-383): identification from the identity block,
// the cyclic reads of the page shown and the one-shot reads of a page just opened, the option
// block, the settings model with its write builders and settings-file sections, and the values
// of a logging sample. There are no PT or CT ratios: values are shown as read.
// What the window decoded from the meter it talks to, in one value: the kinds of its analog and
// divider outputs and its data-log option (the option block), its DI types, and what a data-log
// retrieval took from its status and item blocks. The moments at which another meter may answer
// assign it anew in one statement (ForgetSeriesReports), so a member added here goes with the
// meter by construction. The settings model the user edits is not part of it.
struct Falko350MeterReports {
    // None until the option block came: a reading or field whose unit they give waits.
    std::optional<int> AOOutputKind;
    std::optional<int> DividerOutputKind;
    bool HasDataLog = false;
    // Whether the option block (and with it HasDataLog) came from this meter.
    bool OptionBlockReported = false;
    // The DI types (0 state, 1 pulse counter); -1 until reported: a DI shows neither its count
    // nor its state.
    int MeterDI1Type = -1;
    int MeterDI2Type = -1;
    // The retrieval in progress: the meter's data log as its status block told at Read (and its
    // status replies since).
    qint32 LastRecordNumber = 0;
    int RecordsPerWindow = 0;
    // The logged items' registers as read when the retrieval began: each item's register and
    // the one after it.
    QList<quint16> LoggedRegisters;
    // This retrieval's logged items arrived: only then are its windows taken.
    bool DataLogColumnsRead = false;
};

class TFormFalko350Form : public TFormDeviceLogic,
                          public Falko350Format,
                          public Falko350Settings,
                          public Falko350MeterReports {
    Q_OBJECT
public:
    // Page indexes of the UI frame.
    enum Page {
        PageRealTime = 0,
        PageDeviceInfo = 1,
        PageGeneralSettings = 2,
        PageDataLog = 3,
        PageDataLogSettings = 4,
    };

    static constexpr int SeriesBase = 14;  // device types 14 "Falko 360" and 15 "Falko 380"
    static constexpr int ModelCount = 2;
    static constexpr int RealTimeLogValues = 3;
    static constexpr int EnergyLogValues = 8;

    TFormFalko350Form(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass = {});

    void FormCreate() override;
    // The Falko 380's general page and its write gain the DI types and the longer block from 2.01
    // and the relays' energy pulse rows from 2.11. Nothing of a Falko 360's pages, write or reads
    // changes with its firmware: one band.
    QList<const char*> LayoutFirmwareSteps() const override
    {
        return ModelIndex == 0 ? QList<const char*>{} : QList<const char*>{"2.01", "2.11"};
    }

    void BuildPollRequest(QString& request) override;
    QStringList PageReads(int page) const override;
    void F03Response(uint16_t startAddr, const QList<uint16_t>& values) override;
    // The general block: its first word is the meter's password.
    QString MeterPasswordRead() const override;
    bool ImportSettings(const QString& fileName) override;
    void ExportSettings(const QString& fileName, bool takeVisiblePage) override;
    // The fields of blocks the meter has not reported that hold only the window's defaults: filed
    // blank (FalkoFieldsNotReported).
    QStringList SettingsFieldsNotReported() const override;
    void SendAllSettings() override;
    // General, and the data log of a Falko 380 of firmware 2.01 or later with the option: the
    // groups the settings tree offers a page of are the ones Send All writes.
    QList<SettingsGroupOffer> SettingsGroups() const override;
    // What the settings pages store into: the settings this form holds (the data-log ones too).
    std::function<void()> KeepSettingsModel() override { return KeepingParts(static_cast<Falko350Settings&>(*this)); }
    // One read per enabled category (real-time, energy).
    bool StartLogSample() override;
    QStringList LogRequests() override;

    // Write builders of the settings groups: they queue the writes and their read-backs on the
    // page queue, or refuse with a message and queue nothing. True when queued; addressRefused
    // tells a general write refused for its address alone (said, Send All goes on).
    bool SendGeneralSettings360();
    bool SendGeneralSettings380(bool* addressRefused = nullptr);
    // Asks before a change that clears the meter's data log; the read-back is queued unless the
    // answer is No.
    bool SendDataLogSettings();

    // The analog output's reading in the unit of this meter's model group and option block.
    using Falko350Format::AnalogValueText;
    using Falko350Format::FormatFloatAnalogValue;
    QString AnalogValueText(double value) const;
    QString FormatFloatAnalogValue(quint16 high, quint16 low) const;

    // The model group of an identity text: 0 for "GA", "GB", "GC"; 1 for "HF" with a variant
    // digit '1'..'3'; -1 otherwise.
    static int ModelOfIdentity(const QString& identity);
    // The identity text of block F000 (the base's IdentityTextOf), as the pages read it.
    static QString IdentityOf(const QList<uint16_t>& words) { return IdentityTextOf(words); }

    // What the window decoded from the meter it talks to (a base of the form, so the pages read
    // its members by name): assigned anew where another meter may answer.
    Falko350MeterReports& MeterReports() { return *this; }
    // Block 0500 as the meter the window talks to reported it (ReportedWords), as request text:
    // empty before it reported the block, and again where another meter may answer.
    QString ReportedDataLogBlockText() const;
    // A data-log retrieval runs on the data log page.
    bool DataLogReading = false;
    // The data-log page's retrieval marks the requests it queues with this name.
    static const QString DataLogRetrieval;
    // Counted on in 64 bits: a record past the last number a request holds ends the retrieval.
    qint64 StartRecordNumber = 0;
    qint64 NextRecordNumber = 0;
protected:
    // What the meter reported goes with it: the one value assigned anew.
    void ForgetSeriesReports() override;

private:
    void Identify(const QList<uint16_t>& values);
    // refused: the block's default words, the meter having refused it as lacking.
    void DecodeOptionBlock(const QList<uint16_t>& values, bool refused = false);
    // The option block refused as lacking counts as reported with its default (no option).
    void ReadRefusedAsLacking(uint16_t first, int count) override;
    void DecodeGeneralSettings(const QList<uint16_t>& values);
    void DecodeLogBlock(uint16_t startAddr, const QList<uint16_t>& values);
    bool QueueWrite(const Falko350Write& write, bool* addressRefused = nullptr);

};

// The DC meters' rows of the device-type table.
DeviceSeries Falko350DeviceSeries();
