#pragma once

#include "app/ShellHooks.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// A frame that shows whichever page index the test sets and records the replies that reach it.
class ViRecordingFrame : public TFormDeviceUI {
public:
    using TFormDeviceUI::TFormDeviceUI;
    void InputsResponse(uint16_t startAddr, const QList<bool>& states) override
    {
        calls << QStringLiteral("Inputs %1 %2").arg(startAddr).arg(states.size());
    }
    void RegistersResponse(uint16_t startAddr, const QList<uint16_t>& values) override
    {
        calls << QStringLiteral("Registers %1 %2").arg(startAddr, 4, 16, QLatin1Char('0')).arg(values.size());
        blocks[startAddr] = values;
    }
    void WriteResponse(uint16_t startAddr, uint16_t count) override
    {
        calls << QStringLiteral("Write %1 %2").arg(startAddr, 4, 16, QLatin1Char('0')).arg(count);
    }
    QStringList calls;
    QHash<int, QList<uint16_t>> blocks;  // the last block shown, by start address
};

inline TFormDeviceLogic::UIFrameFactory ViRecordingFrameClass()
{
    return [](TFormDeviceLogic* owner) { return new ViRecordingFrame(owner); };
}

// The device factory's model correction for series VI, recorded.
class ViShell : public ShellHooks {
public:
    ViShell() { SetShell(this); }
    ~ViShell() override { SetShell(nullptr); }

    void AdoptReportedModel(TFormDeviceLogic* device, int modelIndex) override
    {
        adopted << modelIndex;
        device->FreeDeviceUI();
        device->RebuildUIPending = false;
        if (modelIndex < 0 || modelIndex >= TFormDornixVIForm::ModelCount)
            return;
        device->ModelIndex = modelIndex;
        device->DeviceTypeIndex = TFormDornixVIForm::SeriesBase + modelIndex;
        device->ShowDeviceUI();
    }
    bool OnlyLogTHD() const override { return onlyLogThd; }

    QList<int> adopted;
    bool onlyLogThd = false;
};

// The identity block of a Dornix VI meter: model code, one character, variant, four characters,
// firmware version, six characters; two characters per register, high byte first.
inline QList<uint16_t> ViIdentityBlock(const char* code, char variant, const char* firmware)
{
    QByteArray text = QByteArray(code, 2) + 'x' + variant + "ABCD" + QByteArray(firmware, 4) + "EFGHIJ";
    QList<uint16_t> words;
    for (int i = 0; i < 18; i += 2)
        words << uint16_t((uint8_t(text[i]) << 8) | uint8_t(text[i + 1]));
    return words;
}

// The start addresses of read requests, as four hexadecimal digits each ("4000 4600 4381").
inline QString StartsOf(const QStringList& requests)
{
    QStringList starts;
    for (const QString& r : requests)
        starts << r.mid(6, 2) + r.mid(9, 2);
    return starts.join(u' ');
}
