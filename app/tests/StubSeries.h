#pragma once

#include "app/ProgramShell.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

// A stand-in meter series for the connection's tests: its logic form owes the identification
// probe when polling starts (when asked to; a meter with a probe is asked for nothing else until
// its identity block F000 answers, which queues the identity reads given), polls the texts given
// for its page and records what reaches it; its frame records what the logic form forwards.
class StubFrame : public TFormDeviceUI {
public:
    using TFormDeviceUI::TFormDeviceUI;
    void ExceptionResponse(uint8_t functionCode, int exceptionCode) override
    {
        exceptions.append({functionCode, exceptionCode});
    }
    void RegistersResponse(uint16_t startAddr, const QList<uint16_t>& values) override
    {
        registers.append({startAddr, values});
    }

    QList<QPair<int, int>> exceptions;
    QList<QPair<uint16_t, QList<uint16_t>>> registers;
};

class StubLogic : public TFormDeviceLogic {
public:
    explicit StubLogic(const QString& description, uint8_t address)
        : TFormDeviceLogic(nullptr, 0, [](TFormDeviceLogic* owner) { return new StubFrame(owner); })
    {
        Description = description;
        DeviceAddress = address;
        FormCreate();
    }

    void BuildPollRequest(QString& request) override
    {
        if (onPoll)
            onPoll(*this);
        // As every series' rotation: after its last read the next pass begins.
        if (poll.isEmpty()) {
            request.clear();
            return;
        }
        request = poll[PollStep % poll.size()];
        PollStep = (PollStep + 1) % poll.size();
    }
    void F03Response(uint16_t startAddr, const QList<uint16_t>& values) override
    {
        decoded.append({startAddr, values});
        // Its identity block, as every series takes it: known or not, the meter is identified.
        if (startAddr == 0xF000) {
            IdentityReported(IdentityTextOf(values));
            QueueIdentityReads(identityReads);
        }
        if (reportsUnknownModel && startAddr == 0xF000)
            ProbeAgainLater();
        TFormDeviceLogic::F03Response(startAddr, values);
    }
    void AfterResponse() override
    {
        if (onAfterResponse && !LastRequest.isEmpty())
            onAfterResponse(*this);
        TFormDeviceLogic::AfterResponse();
    }
    int LogRequestCount() override { return logRequestCount; }
    QString IdentificationProbe() const override
    {
        return queueProbe ? QStringLiteral("99,03,F0,00,00,09") : QString();
    }

    StubFrame* Frame() const { return static_cast<StubFrame*>(UIFrame); }

    bool queueProbe = false;
    // What the identity reply queues to learn the meter.
    QStringList identityReads;
    // Its identity block (F000) names a model the series does not know.
    bool reportsUnknownModel = false;
    QStringList poll;
    // Runs each time the cyclic poll is built, before the text is chosen.
    std::function<void(StubLogic&)> onPoll;
    // Runs at the end of every query that sent a request, before the retry rule.
    std::function<void(StubLogic&)> onAfterResponse;
    int logRequestCount = 0;
    QList<QPair<uint16_t, QList<uint16_t>>> decoded;
};

namespace stub {
// Carries the class name of the series whose network module answers from unit 254.
class TFormDornixVIForm : public StubLogic {
    Q_OBJECT
public:
    using StubLogic::StubLogic;
};
} // namespace stub

// The main window as the connection sees it.
class FakeMainWindow : public ProgramShell {
public:
    FakeMainWindow() { SetShell(this); }
    ~FakeMainWindow() override { SetShell(nullptr); }

    bool MultiwindowRefresh() const override { return multiwindowRefresh; }
    bool NoWindowRefresh() const override { return noWindowRefresh; }
    bool LoggingActive() const override { return loggingActive; }
    QWidget* ActiveMdiChild() const override { return activeChild; }
    QString StatusPanel(int index) const override { return panels.value(index); }
    void SetStatusPanel(int index, const QString& text) override
    {
        panels[index] = text;
        if (index == 1 && !text.isEmpty())
            sentLines.append(text);
        if (index == 2 && !text.isEmpty())
            receivedLines.append(text);
        if (onStatus)
            onStatus(index, text);
    }
    void UpdateFailureStatus() override { ++failureUpdates; }
    void LogSampleDone(int deviceId, qint32 rows) override { samplesDone.append({deviceId, rows}); }
    void ShowNotice(const QString& key, const QString& text) override
    {
        notices.append(text);
        noticesInForce.insert(key, text);
    }
    void ClearNotice(const QString& key) override
    {
        ++noticesCleared;
        noticesInForce.remove(key);
    }

    bool multiwindowRefresh = true;
    bool noWindowRefresh = false;
    bool loggingActive = false;
    QPointer<QWidget> activeChild;
    QHash<int, QString> panels;
    QStringList sentLines;
    QStringList receivedLines;
    std::function<void(int, const QString&)> onStatus;
    int failureUpdates = 0;
    QList<QPair<int, qint32>> samplesDone;
    QStringList notices;
    int noticesCleared = 0;
    // By key, as the main window keeps them.
    QMap<QString, QString> noticesInForce;
};
