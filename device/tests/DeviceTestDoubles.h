/*
 * Gives tests a substitute main window, a UI frame that writes down what reaches it, and a device
 * logic with scripted polls. FakeShell registers itself as the shell for as long as it lives, and
 * keeps what the logic reports in plain members a test can read. RotatingLogic can be built with a
 * RecordingFrame, whose calls list then holds the forwarded responses in order of arrival.
 */
#pragma once

#include "foundation/ShellHooks.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>


// The main window as the device logic sees it: options to set, calls to record.
class FakeShell : public ShellHooks {
public:
    FakeShell() { SetShell(this); }
    // Clears the registered shell without looking at who holds it, so the lifetimes of two fakes
    // must not overlap.
    ~FakeShell() override { SetShell(nullptr); }

    bool PasswordAlways() const override { return passwordAlways; }
    void UpdateDeviceRow(TFormDeviceLogic*) override { ++rowUpdates; }
    void AdoptReportedModel(TFormDeviceLogic*, int modelIndex) override { adopted.append(modelIndex); }
    void LogSampleDone(int deviceId, qint32 rows) override { samplesDone.append({deviceId, rows}); }
    // Started with "/L" or not; notices by key.
    bool Unattended() const override { return unattended; }
    void ShowNotice(const QString& key, const QString& text) override { notices.insert(key, text); }
    void ClearNotice(const QString& key) override
    {
        // Clearing a key also clears the keys below it: "a" removes "a" and "a/b" but leaves "ab",
        // because the slash is part of the prefix compared.
        notices.removeIf([&key](auto it) { return it.key() == key || it.key().startsWith(key + u'/'); });
    }

    bool passwordAlways = true;
    bool unattended = false;
    QMap<QString, QString> notices;
    int rowUpdates = 0;
    QList<int> adopted;
    QList<QPair<int, qint32>> samplesDone;
};

// A UI frame that records what the logic form forwards to it.
class RecordingFrame : public TFormDeviceUI {
public:
    using TFormDeviceUI::TFormDeviceUI;
    void ExceptionResponse(uint8_t functionCode, int exceptionCode) override
    {
        calls.append(QStringLiteral("Exception %1 %2").arg(functionCode).arg(exceptionCode));
    }
    void CoilsResponse(uint16_t startAddr, const QList<bool>& values) override
    {
        calls.append(QStringLiteral("Coils %1 %2").arg(startAddr).arg(values.size()));
    }
    void InputsResponse(uint16_t startAddr, const QList<bool>& values) override
    {
        calls.append(QStringLiteral("Inputs %1 %2").arg(startAddr).arg(values.size()));
    }
    void RegistersResponse(uint16_t startAddr, const QList<uint16_t>& values) override
    {
        calls.append(QStringLiteral("Registers %1 %2").arg(startAddr).arg(values.size()));
    }
    void WriteResponse(uint16_t startAddr, uint16_t count) override
    {
        calls.append(QStringLiteral("Write %1 %2").arg(startAddr).arg(count));
    }
    void ModelToPage() override { calls.append(QStringLiteral("ModelToPage")); }
    void PageToModel() override { calls.append(QStringLiteral("PageToModel")); }
    void SelectSettingsPath(const QString& path) override { calls.append(QStringLiteral("Select ") + path); }

    QStringList calls;
};

// A series whose cyclic poll rotates through the texts given for each page index.
class RotatingLogic : public TFormDeviceLogic {
public:
    explicit RotatingLogic(bool withFrame = false)
        : TFormDeviceLogic(nullptr, 0, withFrame ? UIFrameFactory([](TFormDeviceLogic* owner) {
              return new RecordingFrame(owner);
          })
                                                 : UIFrameFactory())
    {
        // Runs in this constructor's body, when the polls member exists and virtual calls already
        // reach the overrides below.
        FormCreate();
    }

    void BuildPollRequest(QString& request) override
    {
        // A page without an entry yields an empty list, which clears the request and leaves
        // PollStep where it was.
        const auto reads = polls.value(PollPageIndex);
        if (reads.isEmpty()) {
            request.clear();
            return;
        }
        // PollStep counts on without wrapping and the remainder picks the text: with two texts,
        // steps 0, 1, 2 give the first, the second and the first again.
        request = reads[PollStep % reads.size()];
        PollStep++;
    }

    // The cast is unchecked, so call this only on an object built with withFrame true.
    RecordingFrame* Frame() const { return static_cast<RecordingFrame*>(UIFrame); }

    QHash<int, QStringList> polls;
};
