#pragma once

#include "app/ShellHooks.h"
#include "device/frmDeviceLogic.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The series' frame, recording the replies that reach it.
class ZRecordingFrame : public TFormDornixZ {
public:
    using TFormDornixZ::TFormDornixZ;
    void RegistersResponse(uint16_t startAddr, const QList<uint16_t>& values) override
    {
        calls << QStringLiteral("Registers %1 %2").arg(startAddr, 4, 16, QLatin1Char('0')).arg(values.size());
    }
    void CoilsResponse(uint16_t startAddr, const QList<bool>& states) override
    {
        calls << QStringLiteral("Coils %1 %2").arg(startAddr).arg(states.size());
    }
    void SelectSettingsPath(const QString& path) override
    {
        calls << QStringLiteral("Select %1").arg(path);
        TFormDornixZ::SelectSettingsPath(path);
    }
    QStringList calls;
};

inline TFormDeviceLogic::UIFrameFactory ZRecordingFrameClass()
{
    return &TFormDeviceUI::Create<ZRecordingFrame>;
}

class ZShell : public ShellHooks {
public:
    ZShell() { SetShell(this); }
    ~ZShell() override { SetShell(nullptr); }
    bool PasswordAlways() const override { return passwordAlways; }
    bool passwordAlways = true;
};

// The identity block: the text's characters two per register, high byte first, padded with
// blanks to 20 characters.
inline QList<uint16_t> ZIdentityBlock(QByteArray text)
{
    text = text.leftJustified(20, ' ', true);
    QList<uint16_t> words;
    for (int i = 0; i < 20; i += 2)
        words << uint16_t((uint8_t(text[i]) << 8) | uint8_t(text[i + 1]));
    return words;
}

// A general settings block (1000 x19): password, address, wiring, PT1 x10 (32 bits), PT2 x10, CT1.
inline QList<uint16_t> ZGeneralBlock(uint16_t password, uint16_t address, uint16_t wiring, int32_t pt1Tenths,
                                     uint16_t pt2Tenths, uint16_t ct1)
{
    QList<uint16_t> w(19, 0);
    w[0] = password;
    w[1] = address;
    w[2] = 9600;
    w[3] = wiring;
    w[5] = uint16_t(uint32_t(pt1Tenths) >> 16);
    w[6] = uint16_t(uint32_t(pt1Tenths) & 0xFFFF);
    w[7] = pt2Tenths;
    w[8] = ct1;
    w[18] = 5;
    return w;
}
