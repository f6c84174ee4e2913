#pragma once

#include "app/ShellHooks.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "series/falko350/frmFalko350Form.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <bit>
#include <cstdint>

// A frame that shows whichever page index the test sets and records what reaches it.
class FalkoRecordingFrame : public TFormDeviceUI {
public:
    using TFormDeviceUI::TFormDeviceUI;
    void ModelToPage() override { calls << QStringLiteral("ModelToPage"); }
    void PageToModel() override { calls << QStringLiteral("PageToModel"); }
    void SelectSettingsPath(const QString& path) override { calls << QStringLiteral("Select ") + path; }
    void RegistersResponse(uint16_t startAddr, const QList<uint16_t>& values) override
    {
        calls << QStringLiteral("Registers %1 %2").arg(startAddr, 4, 16, QLatin1Char('0')).arg(values.size());
        blocks[startAddr] = values;
    }
    QStringList calls;
    QHash<int, QList<uint16_t>> blocks;  // the last block shown, by start address
};

inline TFormDeviceLogic::UIFrameFactory FalkoRecordingFrameClass()
{
    return [](TFormDeviceLogic* owner) { return new FalkoRecordingFrame(owner); };
}

// The device factory's model adoption as the logic form sees it: the frame is rebuilt for the
// reported model of the DC series, and none is built for an unknown model.
class FalkoAdoptingShell : public ShellHooks {
public:
    FalkoAdoptingShell() { SetShell(this); }
    ~FalkoAdoptingShell() override { SetShell(nullptr); }

    void AdoptReportedModel(TFormDeviceLogic* device, int modelIndex) override
    {
        adopted << modelIndex;
        device->FreeDeviceUI();
        device->RebuildUIPending = false;
        if (modelIndex < 0 || modelIndex >= TFormFalko350Form::ModelCount)
            return;
        device->ModelIndex = modelIndex;
        device->DeviceTypeIndex = TFormFalko350Form::SeriesBase + modelIndex;
        device->ShowDeviceUI();
    }
    bool PasswordAlways() const override { return true; }

    QList<int> adopted;
};

// The identity block: model code, one character, variant digit, hardware version (4),
// firmware version (4), date (6); two characters per register, high byte first.
inline QList<uint16_t> FalkoIdentity(const char* code, char variant, const char* firmware,
                                     const char* hardware = "1.00", const char* date = "240305")
{
    QByteArray text = QByteArray(code, 2) + 'x' + variant + QByteArray(hardware, 4) + QByteArray(firmware, 4)
                      + QByteArray(date, 6);
    QList<uint16_t> words;
    for (int i = 0; i < 18; i += 2)
        words << uint16_t((uint8_t(text[i]) << 8) | uint8_t(text[i + 1]));
    return words;
}

// Two registers of an IEEE single, high word first.
inline QList<uint16_t> SingleWords(float value)
{
    const quint32 bits = std::bit_cast<quint32>(value);
    return {uint16_t(bits >> 16), uint16_t(bits & 0xFFFF)};
}
