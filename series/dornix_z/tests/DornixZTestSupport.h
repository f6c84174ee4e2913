#pragma once

#include "foundation/ShellHooks.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/SeriesFormFixture.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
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
    bool OnlyLogTHD() const override { return onlyLogThd; }
    bool passwordAlways = true;
    bool onlyLogThd = false;
};

// The identity block: the text's characters two per register, high byte first, padded with
// blanks to 20 characters.
inline QList<uint16_t> ZIdentityBlock(const QByteArray& text)
{
    return TextWords(text.leftJustified(20, ' ', true), 10);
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

// The lines of a text file (CR LF), none when it cannot be read.
inline QStringList ZFileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The words of a write request after its head "aa,10,ss,ss,nn,nn,bb".
inline QList<quint16> ZWrittenWords(const QString& request)
{
    const QStringList bytes = request.split(u',');
    QList<quint16> words;
    for (int i = 7; i + 1 < bytes.size(); i += 2)
        words << quint16(bytes[i].toInt(nullptr, 16) << 8 | bytes[i + 1].toInt(nullptr, 16));
    return words;
}

inline quint16 ZStartOf(const QString& request)
{
    return quint16(request.mid(6, 2).toInt(nullptr, 16) << 8 | request.mid(9, 2).toInt(nullptr, 16));
}

// The word the last write of a queue that carries register reg sends there; -1 when none does.
inline int ZSentWordAt(const QStringList& queue, quint16 reg)
{
    int sent = -1;
    for (const QString& request : queue) {
        const int at = reg - ZStartOf(request);
        const QList<quint16> words = ZWrittenWords(request);
        if (request.startsWith(QLatin1String("00,10")) && at >= 0 && at < words.size())
            sent = words[at];
    }
    return sent;
}

// A valid word for every register of a settings group, as a meter would hold it: every field
// its own value where its control allows, each item index one the field's list has.
inline QMap<quint16, quint16> ZMeterWords(const ZSettingsGroupInfo& group)
{
    QMap<quint16, quint16> w;
    int n = 0;
    for (const ZSettingsField& f : group.Fields) {
        ++n;
        switch (f.Codec) {
        case ZCodec::AsIs:
            w[f.Register] = f.Key.endsWith(QLatin1String("Items")) ? quint16(n % 247) : quint16(n % 2);
            break;
        case ZCodec::Number:
            w[f.Register] = f.Key == QLatin1String("Baudrate") ? 9600 : quint16(100 + n);
            break;
        case ZCodec::Address:
            w[f.Register] = 17;
            break;
        case ZCodec::PlusOne:
            w[f.Register] = quint16(1 + n % 3);
            break;
        case ZCodec::Flag:
            w[f.Register] = n % 2;
            break;
        case ZCodec::Time:
            w[f.Register] = quint16(n % 24);
            w[f.Register + 1] = quint16(n % 60);
            w[f.Register + 2] = quint16((n * 7) % 60);
            break;
        case ZCodec::Date:
            w[f.Register] = 2025;
            w[f.Register + 1] = quint16(1 + n % 12);
            w[f.Register + 2] = quint16(1 + n % 28);
            break;
        case ZCodec::PT1:
            w[f.Register] = 1;  // 65543 tenths: the high word counts
            w[f.Register + 1] = 7;
            break;
        case ZCodec::PT2:
            w[f.Register] = 1000;
            break;
        case ZCodec::PulseWidth:
            w[f.Register] = 4;
            break;
        case ZCodec::DemandMethod:
            w[f.Register] = 8;
            break;
        case ZCodec::Password:
            w[f.Register] = 42;
            break;
        case ZCodec::Bits:
            w[f.Register] = quint16(w.value(f.Register) | ((n % 2) << f.Bit));
            break;
        case ZCodec::AlarmSetpoint:
        case ZCodec::AlarmDelay:
        case ZCodec::VoltageLimit:
            w[f.Register] = quint16(n % 90);
            break;
        }
    }
    return w;
}

// Every read block of a settings group answered as a meter holding ZMeterWords would send it.
inline void ReplyWithMeterWords(TFormDornixZForm& form, const ZSettingsGroupInfo& group)
{
    const QMap<quint16, quint16> meter = ZMeterWords(group);
    for (const ZSettingsBlock& block : group.Reads) {
        QList<quint16> words;
        for (int r = block.Start; r < block.Start + block.Count; ++r)
            words << meter.value(quint16(r));
        form.F03Response(block.Start, words);
    }
}

// A Dornix-Z window with a recording frame, registered with a connection that polls, a fixed
// clock and no address pause.
class DornixZFixture : public SeriesFormFixture<TFormDornixZForm, ZRecordingFrame, ZShell> {
protected:
    DornixZFixture() { deviceAddress = 0x1C; }

    void SetUp() override { Make(4); }

    void Make(int modelNumber, bool network = false,
              TFormDeviceLogic::UIFrameFactory frameClass = ZRecordingFrameClass())
    {
        MakeForm(modelNumber, network, std::move(frameClass));
        form->Clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)); };
        form->AddressChangePauseMs = 0;
        // The meter reported unit ratios and a 5 A CT secondary (a window starts without them:
        // its scaled readings and setpoints wait).
        form->PTRatio = form->CTRatio = 1.0;
        form->CTSecondary = 5.0;
    }
};
