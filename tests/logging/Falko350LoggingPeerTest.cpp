#include "series/falko350/tests/Falko350TestSupport.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/shell/LogLayoutChecks.h"
#include "tests/support/shell/LoggingPeerFixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

QList<uint16_t> Int32(qint32 value) { return {uint16_t(quint32(value) >> 16), uint16_t(value)}; }

// A Falko 382 of the firmware given. Its readings and energies hold distinct values; a meter below
// 2.01 keeps no charges, and the registers after its energies hold other words, so charges read
// for a 2.01 meter show.
void ServeFalko(ModbusSlave& slave, const char* firmware)
{
    const bool charges = QLatin1String(firmware) >= QLatin1String("2.01");
    slave.setHoldingRegisters(0xF000, Words(FalkoIdentity("HF", '2', firmware)));
    slave.setHoldingRegisters(0xF200, {1, 1, 0, 0, 0, 0, 1, 0, 0, 1});
    slave.setHoldingRegisters(0x0125, {0b01});
    slave.setHoldingRegisters(0x0100, Words(General380Block(42, 5)));
    const QList<uint16_t> realTime = SingleWords(230.5f) + SingleWords(12.25f) + SingleWords(2.75f)
                                     + SingleWords(3.5f) + SingleWords(4.25f);
    slave.setHoldingRegisters(0x0200, Words(realTime));
    QList<uint16_t> energies;
    for (int k = 0; k < 8; ++k)
        energies += Int32(123400 + 1111 * k);
    if (!charges)
        energies = energies.mid(0, 8) + QList<uint16_t>(8, 0x6D6F);
    slave.setHoldingRegisters(0x0300, Words(energies));
}

// A Falko 380 window logging its readings and energies, beside the same meter alone.
class FalkoLayoutPeer : public LogLayoutPeer {
protected:
    FalkoLayoutPeer()
    {
        Items = {.RealTime = true, .Energy = true};
        Interval = 2;
    }
    TFormDeviceLogic* NewWindow() override
    {
        return MadeWindow<TFormFalko350Form>(1, TFormFalko350Form::SeriesBase + 1);
    }
    void Serve(ModbusSlave& meter, const char* firmware) override { ServeFalko(meter, firmware); }
};

}  // namespace

// Logging starts at Connect before the meter named itself (silent first, refusing its identity
// read first, behind a silent address probed first): every row of every file under its header.
TEST_P(FalkoLayoutPeer, AMeterLateToNameItselfIsLoggedUnderItsOwnHeaders)
{
    LogLateMeter("2.11");
}

INSTANTIATE_TEST_SUITE_P(Late, FalkoLayoutPeer, ::testing::ValuesIn(LateMeters), LateMeterName);

// A window logging a "2.11" meter finds a "1.05" meter behind it over a Disconnect and Connect: the
// energy read of 16 words built for "2.11" (energies and charges) never reaches it, and its logs,
// headed alike for both firmwares, go on in the same files with no charge but the "1.05" meter's.
TEST_F(FalkoLayoutPeer, AnotherFirmwareOverDisconnectAndConnectGetsOnlyItsOwnReads)
{
    QStringList sent;
    ASSERT_NO_FATAL_FAILURE(LogOverAnotherMeterBehind("2.11", "1.05", sent));
    EXPECT_FALSE(sent.contains(QStringLiteral("5:03:0300x16"))) << sent.join(u' ').toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("5:03:0300x8"))) << sent.join(u' ').toStdString();
    EXPECT_TRUE(TestedHeader(lcEnergy, 1).isEmpty()) << "one header for both firmwares: no new set";
    ExpectEveryRowUnderItsHeader();
}
