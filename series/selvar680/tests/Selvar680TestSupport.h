#pragma once

#include "app/ShellHooks.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <bit>
#include <cstdint>
#include <functional>

// A frame that shows whichever page index the test sets and records the replies that reach it.
class SvRecordingFrame : public TFormDeviceUI {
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
        if (onRegisters)
            onRegisters(startAddr, values);
    }
    QStringList calls;
    QHash<int, QList<uint16_t>> blocks;  // the last block shown, by start address
    std::function<void(uint16_t, const QList<uint16_t>&)> onRegisters;
};

inline TFormDeviceLogic::UIFrameFactory SvRecordingFrameClass()
{
    return [](TFormDeviceLogic* owner) { return new SvRecordingFrame(owner); };
}

// The device factory's model adoption for the submeters, recorded.
class SvShell : public ShellHooks {
public:
    SvShell() { SetShell(this); }
    ~SvShell() override { SetShell(nullptr); }

    void AdoptReportedModel(TFormDeviceLogic* device, int modelIndex) override
    {
        adopted << modelIndex;
        device->FreeDeviceUI();
        device->RebuildUIPending = false;
        if (modelIndex < 0 || modelIndex >= TFormSelvar680Form::ModelCount)
            return;
        device->ModelIndex = modelIndex;
        device->DeviceTypeIndex = TFormSelvar680Form::SeriesBase + modelIndex;
        device->ShowDeviceUI();
    }
    bool LoggingActive() const override { return loggingRunning; }

    QList<int> adopted;
    bool loggingRunning = false;
};

// The identity block of a submeter: model code, one character, variant, four characters,
// firmware version, six characters (two per register, high byte first), then 18 registers the
// logic form does not use.
inline QList<uint16_t> SvIdentityBlock(const char* code, char variant, const char* firmware)
{
    QByteArray text = QByteArray(code, 2) + 'x' + variant + "ABCD" + QByteArray(firmware, 4) + "EFGHIJ";
    QList<uint16_t> words;
    for (int i = 0; i < 18; i += 2)
        words << uint16_t((uint8_t(text[i]) << 8) | uint8_t(text[i + 1]));
    words += QList<uint16_t>(18, 0);
    return words;
}

// Two registers of an IEEE single, high word first.
inline QList<uint16_t> SingleWords(float value)
{
    const quint32 bits = std::bit_cast<quint32>(value);
    return {uint16_t(bits >> 16), uint16_t(bits & 0xFFFF)};
}

// Two registers of a signed 32-bit count, high word first.
inline QList<uint16_t> Int32Words(qint32 value)
{
    return {uint16_t(quint32(value) >> 16), uint16_t(quint32(value) & 0xFFFF)};
}

// Requests as "start x count" for reads of slave 01 with function 03, else as they are.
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
