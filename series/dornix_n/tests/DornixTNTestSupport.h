#pragma once

#include "app/ShellHooks.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// A frame that shows whichever page index the test sets and records the replies that reach it.
class TNRecordingFrame : public TFormDeviceUI {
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
    void SelectSettingsPath(const QString& path) override { selectedPaths << path; }
    QStringList calls;
    QStringList selectedPaths;
    QHash<int, QList<uint16_t>> blocks;  // the last block shown, by start address
};

inline TFormDeviceLogic::UIFrameFactory TNRecordingFrameClass()
{
    return [](TFormDeviceLogic* owner) { return new TNRecordingFrame(owner); };
}

// The device factory's model correction for series N, recorded.
class TNShell : public ShellHooks {
public:
    TNShell() { SetShell(this); }
    ~TNShell() override { SetShell(nullptr); }

    void AdoptReportedModel(TFormDeviceLogic* device, int modelIndex) override
    {
        adopted << modelIndex;
        device->FreeDeviceUI();
        device->RebuildUIPending = false;
        if (modelIndex < 0 || modelIndex >= TFormDornixTNForm::ModelCount)
            return;
        device->ModelIndex = modelIndex;
        device->DeviceTypeIndex = TFormDornixTNForm::SeriesBase + modelIndex;
        device->ShowDeviceUI();
    }

    QList<int> adopted;
};

// The identity block of a Dornix-N meter: model code, one character, variant, four characters,
// firmware version, six characters; two characters per register, high byte first.
inline QList<uint16_t> TNIdentityBlock(const char* code, char variant, const char* firmware)
{
    QByteArray text = QByteArray(code, 2) + ' ' + variant + "ABCD" + QByteArray(firmware, 4) + "EFGHIJ";
    QList<uint16_t> words;
    for (int i = 0; i < 18; i += 2)
        words << uint16_t((uint8_t(text[i]) << 8) | uint8_t(text[i + 1]));
    return words;
}

// Read requests as start address and decimal count ("0130x37"); other requests as they are.
inline QString Brief(const QStringList& requests)
{
    QStringList parts;
    for (const QString& r : requests) {
        if (r.startsWith(QLatin1String("01,03,")) && r.size() == 17)
            parts << r.mid(6, 2) + r.mid(9, 2) + u'x'
                         + QString::number(r.mid(12, 2).toInt(nullptr, 16) * 256 + r.mid(15, 2).toInt(nullptr, 16));
        else
            parts << r;
    }
    return parts.join(u' ');
}
