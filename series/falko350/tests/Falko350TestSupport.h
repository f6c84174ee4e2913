#pragma once

#include "series/falko350/frmFalko350Form.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/SeriesTestSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// A frame that shows whichever page index the test sets and records what reaches it.
using FalkoRecordingFrame = SettingsRecordingFrame;

inline TFormDeviceLogic::UIFrameFactory FalkoRecordingFrameClass() { return RecordingFrameFactory<FalkoRecordingFrame>(); }

// The device factory's model adoption as the logic form sees it: the frame is rebuilt for the
// reported model of the DC series, and none is built for an unknown model.
class FalkoAdoptingShell : public ModelAdoptingShell<TFormFalko350Form> {
public:
    bool PasswordAlways() const override { return true; }
};

// The identity block: model code, one character, variant digit, hardware version (4),
// firmware version (4), date (6); two characters per register, high byte first.
inline QList<uint16_t> FalkoIdentity(const char* code, char variant, const char* firmware,
                                     const char* hardware = "1.00", const char* date = "240305")
{
    return TextWords(QByteArray(code, 2) + 'x' + variant + QByteArray(hardware, 4) + QByteArray(firmware, 4)
                         + QByteArray(date, 6),
                     9);
}

// The general block 0100 of a 380-group meter (34 registers) with the password and address given.
inline QList<uint16_t> General380Block(uint16_t password = 42, uint16_t address = 3)
{
    QList<uint16_t> w(34, 0);
    w[0] = password;
    w[1] = address;
    w[2] = 9600;
    w[4] = 100;
    w[7] = 600;
    w[12] = 20;
    w[17] = 100;
    w[33] = 3;
    return w;
}

// 2024-01-01 00:00:00 as a packed time stamp, minutes on.
inline QList<uint16_t> Stamp(int minutes = 0)
{
    const int day = 1 + minutes / 1440, hour = minutes / 60 % 24;
    return {0x1801, uint16_t(day << 8 | hour), uint16_t((minutes % 60) << 8)};
}

// The status block 0700.
inline QList<uint16_t> Status(quint32 used, int perWindow, qint32 last, qint32 first, uint16_t state = 0)
{
    QList<uint16_t> w = {0, 64000, uint16_t(used >> 16), uint16_t(used), uint16_t(perWindow),
                         uint16_t(quint32(last) >> 16), uint16_t(last), uint16_t(quint32(first) >> 16),
                         uint16_t(first)};
    w += Stamp(15 * (last - first));
    w += Stamp();
    w << state;
    return w;
}

// A filled 380-group model.
inline Falko350Settings Model380()
{
    Falko350Settings s;
    s.Password = QStringLiteral("1234");
    s.Address = QStringLiteral("9");
    s.Baudrate = QStringLiteral("38400");
    s.Parity = 3;
    s.IMaxInput = QStringLiteral("100");
    s.IDividerOutput = QStringLiteral("75");
    s.ISensorType = 1;
    s.VMaxInput = QStringLiteral("600");
    s.VSensorType = 1;
    s.AO1Channel = 2;
    s.AO1LLOpt = 1;
    s.AO1LowLimit = QStringLiteral("20");
    s.AO1HLOpt = 2;
    s.AO1HighLimit = QStringLiteral("100 %");
    s.AO2Channel = 1;
    s.AO2LowLimit = QStringLiteral("0");
    s.AO2HighLimit = QStringLiteral("50");
    s.RO1Output = 3;
    s.RO1MomentaryOnTime = QStringLiteral("500");
    s.RO1AlarmVar = 1;
    s.RO1AlarmOperator = 1;
    s.RO1AlarmDelay = QStringLiteral("5");
    s.RO1AlarmSetpoint = QStringLiteral("250.5");
    s.RO2Output = 2;
    s.RO2MomentaryOnTime = QStringLiteral("700");
    s.RO2AlarmVar = 0;
    s.RO2AlarmSetpoint = QStringLiteral("ignored");
    s.RO2AlarmDelay = QStringLiteral("0");
    s.BacklightTime = QStringLiteral("3");
    s.DI1Type = 1;
    s.DI2Type = 1;
    s.RO1OutputObject = 1;
    s.RO1DOPulseWidth = QStringLiteral("80");
    s.RO1DOPulseConst = QStringLiteral("1000");
    s.RO2OutputObject = 3;
    s.RO2DOPulseWidth = QStringLiteral("100");
    s.RO2DOPulseConst = QStringLiteral("3200");
    return s;
}
