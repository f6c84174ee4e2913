#pragma once

#include "app/ShellHooks.h"
#include "app/frmPModbus.h"
#include "device/frmDeviceLogic.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/ScriptedPrompt.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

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

// A Dornix-Z window with a recording frame, registered with a connection that polls, a fixed
// clock and no address pause.
class DornixZFixture : public ::testing::Test {
protected:
    void SetUp() override { Make(4); }

    void Make(int modelNumber, bool network = false)
    {
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("COM4");
        connection->IsNetwork = network;
        connection->Started = true;
        form = std::make_unique<TFormDornixZForm>(nullptr, modelNumber, ZRecordingFrameClass());
        form->FormCreate();
        form->Description = QStringLiteral("Main");
        form->DeviceAddress = 0x1C;
        form->Connection = connection.get();
        form->setWindowTitle(form->FormatDeviceCaption(form->windowTitle()));
        form->Clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)); };
        form->AddressChangePauseMs = 0;
    }

    ZRecordingFrame* Frame() const { return static_cast<ZRecordingFrame*>(form->UIFrame); }

    ZShell shell;
    ScriptedPrompt prompt;
    PinnedLocale locale;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<TFormDornixZForm> form;
};
