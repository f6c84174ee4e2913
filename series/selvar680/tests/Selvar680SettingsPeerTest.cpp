#include "series/selvar680/Selvar680Writers.h"
#include "series/selvar680/tests/Selvar680PeerFixture.h"
#include "series/selvar680/tests/Selvar680SettingsTestSupport.h"
#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "comm/ZyModbusTcp.h"
#include "device/frmPModbus.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint8_t kAddress = 9;
constexpr int kMbap = 6;  // the MBAP header before the unit identifier


// A Selvar 687 served by the libmodbus slave over TCP, its settings written from the model.
class Selvar680SettingsPeer : public Selvar680PeerFixture {
protected:
    void SetUp() override
    {
        StartMeter(SvRecordingFrameClass(), kAddress);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->LogQueue.isEmpty() && form->PageQueue.isEmpty(); }, 5000));
    }

    // The unit identifiers of the requests the slave received, from the index given on.
    QList<int> UnitsFrom(qsizetype first) const
    {
        QList<int> units;
        const QList<QByteArray> requests = slave->requests();
        for (qsizetype i = first; i < requests.size(); ++i)
            units << uint8_t(requests[i][kMbap]);
        return units;
    }
};

TEST_F(Selvar680SettingsPeer, GeneralWriteMovesTheMeterToItsNewAddressAndReadsBack)
{
    slave->setHoldingRegisters(0x0800, {kAddress, 0, 0, 9600, 9600, 1234});
    slave->setHoldingRegisters(0x0831, {5, 10, 20, 3, 0, 0});
    form->PageQueue << TFormSelvar680Form::ReadRequest(0x0800, 15);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->MeterPassword == QStringLiteral("1234"); }, 5000));
    EXPECT_EQ(form->Settings.PasswordText, "");  // a network connection

    TSelvar680Settings& s = form->Settings;
    s.DeviceAddressText = "12";
    s.Rs485Parity = 1;
    s.Rs485BaudText = "19200";
    s.ExtBaudText = "38400";
    s.PulseConstText = "5000";
    s.PulseWidthText = "80";
    s.Do1PulseSource = 25;
    s.DemandCycleText = "15";
    s.DemandSubCycleText = "1";
    s.DiSyncSource = 7;
    s.PowerDecimalText = "4";
    s.BacklightTimeText = "5";
    s.CycleStartTimeText = "10";
    s.CycleShowTimeText = "20";
    s.RatedVoltageText = "230";
    s.SealOptions = {false, true, false, false, false, false};
    s.NetModuleKind = 1;
    const qsizetype before = slave->requests().size();
    ASSERT_TRUE(form->SendGeneralSettings());
    // The last read-back brings the rated voltage back.
    s.RatedVoltageText.clear();
    s.PowerDecimals = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.RatedVoltageText == QStringLiteral("230"); }, 8000));

    EXPECT_EQ(slave->holdingRegisters(0x0800, 15),
              (std::vector<uint16_t>{12, 1, 0, 19200, 38400, 1234, 5000, 80, 25, 0, 0, 15, 1, 8, 0}));
    EXPECT_EQ(slave->holdingRegisters(0x0831, 6), (std::vector<uint16_t>{5, 10, 20, 4, 0, 0}));
    EXPECT_EQ(slave->holdingRegisters(0x0887, 1), std::vector<uint16_t>{230});
    EXPECT_EQ(slave->holdingRegisters(0x08AF, 1), std::vector<uint16_t>{2});
    EXPECT_EQ(slave->holdingRegisters(0x083A, 1), std::vector<uint16_t>{3});
    EXPECT_EQ(form->DeviceAddress, 12);
    // The address write goes to the old address, everything after it to the new one.
    // A cyclic read already on its way when the writes were queued may reach the slave after
    // them; the writes begin with the first function 16.
    qsizetype firstWrite = before;
    while (firstWrite < slave->requests().size() && uint8_t(slave->requests()[firstWrite][kMbap + 1]) != 0x10)
        ++firstWrite;
    const QList<int> units = UnitsFrom(firstWrite);
    ASSERT_GE(units.size(), 2);
    EXPECT_EQ(units.first(), kAddress);
    EXPECT_EQ(units.mid(1), QList<int>(units.size() - 1, 12));
    // The read-backs refilled the model.
    EXPECT_EQ(s.PowerDecimals, 4);
    EXPECT_EQ(s.DiSyncSource, 7);
    EXPECT_EQ(s.NetModuleKind, 1);
}

// A data-log write that changes the register count, the read-back of its list lost on the line:
// the window keeps nothing of the list the meter held before the write, and Update Device with
// nothing touched writes the list the meter was sent and holds, never the former list cut by the
// new count (the harmonic entry replaced by 0x2004).
TEST_F(Selvar680SettingsPeer, ALayoutWriteWithItsListReadBackLostWritesNoFormerList)
{
    std::vector<uint16_t> former = {0x2002, 0x2003, 0x2004, 0x2005};
    former.resize(117, 0);
    slave->setHoldingRegisters(0x1300, {0x020A, 15});
    slave->setHoldingRegisters(0x1302, former);
    slave->setHoldingRegisters(0x13B2, std::vector<uint16_t>(8, 0));
    TDataLogSettings& s = form->DataLogSettings[0];
    form->PageQueue << TFormSelvar680Form::ReadRequest(0x1300, 2) << TFormSelvar680Form::ReadRequest(0x1302, 117)
                    << TFormSelvar680Form::ReadRequest(0x13B2, 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ReportedWords(0x13B2, 8).has_value(); }, 5000));
    ASSERT_EQ(s.RegisterListText, QStringLiteral("2002: R1> Volts AN (Incoming);"));

    const QString typed = QStringLiteral("2002: R1> Volts AN (Incoming);3205: H1> Harmonic V A 2nd (Incoming);");
    const std::vector<uint16_t> written = {0x2002, 0x2003, 0x3205, 0};
    s.RegisterListText = typed;
    s.Registers = QStringLiteral("3");
    slave->setBlockFault(kAddress, 0x1302, 117, ModbusSlave::BlockFault::Ignore);
    // The list's read-back is given up after its tries: the command ends there, and says what the
    // meter acknowledged.
    prompt.answer(UserPrompt::Answer::Ok,
                  QStringLiteral("The write: the device did not answer the read of registers 0x1302 to 0x1376. "
                                 "Written: registers 0x1300 to 0x1301; registers 0x1302 to 0x1376; "
                                 "registers 0x13B2 to 0x13B8."));
    const int lostBefore = form->LostCount;
    form->SendDataLog1Settings();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PageQueue.isEmpty() && form->LostCount > lostBefore; }, 20000));
    ASSERT_EQ(form->ReportedWords(0x1300, 2), QList<uint16_t>({0x030A, 15}));
    EXPECT_FALSE(form->ReportedWords(0x1302, 117)) << "the list the meter held before is not known";
    ASSERT_EQ(slave->holdingRegisters(0x1300, 1), std::vector<uint16_t>{0x030A});
    ASSERT_EQ(slave->holdingRegisters(0x1302, 4), written);
    EXPECT_EQ(s.Registers, QStringLiteral("3")) << "the header came back";
    EXPECT_EQ(s.RegisterListText, typed);

    // Nothing touched: what the meter holds goes to it again.
    slave->clearBlockFaults();
    slave->setHoldingRegisters(0x1302, former);
    form->SendDataLog1Settings();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PageQueue.isEmpty() && form->ReportedWords(0x1302, 117); }, 10000));
    EXPECT_EQ(slave->holdingRegisters(0x1302, 4), written);
    EXPECT_EQ(form->DataLogMeterRegisters(0), QList<uint16_t>({0x2002, 0x2003, 0x3205}));
}

TEST_F(Selvar680SettingsPeer, TimeOfUseEntriesLandInTheirRegistersAndComeBack)
{
    TSelvar680Settings& s = form->Settings;
    FillSelvar680Settings(s);
    s.TouSeasons[13] = "12-25 03";
    s.TouSegments[2][0] = "07:30 02";
    s.TouHolidays[29] = "05-01 04";
    s.TouWeekendDays[6] = true;  // Sunday
    s.DstEnable = true;
    s.DstStartMonth1 = 2;
    s.DstEndWeekNum2 = 4;
    ASSERT_TRUE(form->SendTOUSettings());
    // The last read-back is the DST block.
    s.DstEndWeekNum2 = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.DstEndWeekNum2 == 4; }, 8000));

    EXPECT_EQ(slave->holdingRegisters(0x1093, 12), (std::vector<uint16_t>{1, 1, 1, 1, 0x7E, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(slave->holdingRegisters(0x10B0 + 39, 3), (std::vector<uint16_t>{12, 25, 3}));
    EXPECT_EQ(slave->holdingRegisters(0x112E, 3), (std::vector<uint16_t>{7, 30, 2}));
    EXPECT_EQ(slave->holdingRegisters(0x122A + 87, 3), (std::vector<uint16_t>{5, 1, 4}));
    EXPECT_EQ(slave->holdingRegisters(0x4000, 3), (std::vector<uint16_t>{1, 0, 3}));
    EXPECT_EQ(slave->holdingRegisters(0x4014, 1), std::vector<uint16_t>{5});

    // What the meter holds comes back into the model through the read-backs.
    slave->setHoldingRegisters(0x10B0 + 39, {11, 30, 4});
    form->PageQueue << Selvar680TOUReadBacks();
    s.DstEndWeekNum2 = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.DstEndWeekNum2 == 4; }, 8000));
    EXPECT_EQ(s.TouSeasons[13], "11-30 04");
    EXPECT_EQ(s.TouSegments[2][0], "07:30 02");
    EXPECT_EQ(s.TouHolidays[29], "05-01 04");
    EXPECT_EQ(s.TouWeekendDays, (std::array<bool, 7>{false, false, false, false, false, false, true}));
    EXPECT_EQ(s.DstEndWeekNum2, 4);
}

TEST_F(Selvar680SettingsPeer, HolidayCodesGoOutWithTheirOwnFunctionAndReadBack)
{
    // The meter takes function 0x6A as it does 0x10: the head of the request echoed.
    TSelvar680Settings& s = form->Settings;
    FillSelvar680Settings(s);
    s.HolidayYearsEnable = true;
    s.HolidayTableEntries[9][29] = "12-31 14";
    s.HolidayCodeDates[0] = "12/25/2023";
    s.HolidayCodes[0] = 2;
    s.HolidayCodeDates[49] = "1/1/2099";
    s.HolidayCodes[49] = 6;
    s.HolidayCodeSchedules[49] = 13;
    // As the meter reported them: a year byte of 100, a code and a schedule outside the dialog's lists.
    s.HolidayCodeDates[1] = "07/04/2100";
    s.HolidayCodes[1] = 9;
    s.HolidayCodeSchedules[1] = 20;
    ASSERT_TRUE(form->SendTOUHolidaySettings());
    // The read-back of the schedules comes last.
    const auto readBack = [this](uint16_t start) {
        for (const QByteArray& r : slave->requests())
            if (uint8_t(r[kMbap + 1]) == 0x03 && ((uint8_t(r[kMbap + 2]) << 8) | uint8_t(r[kMbap + 3])) == start)
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return readBack(0xFB64) && form->WriteQueue().isEmpty() && form->PageQueue.isEmpty(); }, 8000));
    EXPECT_EQ(slave->holdingRegisters(0x08AE, 1), std::vector<uint16_t>{1});
    EXPECT_EQ(slave->holdingRegisters(0x4100, 3), (std::vector<uint16_t>{1, 2020, 2029}));
    EXPECT_EQ(slave->holdingRegisters(0x443F + 87, 5), (std::vector<uint16_t>{12, 31, 14, 2029, 0}));

    QList<QByteArray> codeWrites;
    for (const QByteArray& r : slave->requests())
        if (uint8_t(r[kMbap + 1]) == 0x6A)
            codeWrites << r.mid(kMbap + 1);  // function code onwards
    ASSERT_EQ(codeWrites.size(), 2);
    const QByteArray dates = codeWrites[0];
    EXPECT_EQ(dates.left(6).toHex(), "6afb000064c8");
    ASSERT_EQ(dates.size(), 6 + 200);
    EXPECT_EQ(dates.mid(6, 4).toHex(), "0c191702");
    EXPECT_EQ(dates.mid(10, 4).toHex(), "07046409");
    EXPECT_EQ(codeWrites[1].mid(8, 2).toHex(), "0014");
    EXPECT_EQ(dates.mid(6 + 196, 4).toHex(), "01016306");
    EXPECT_EQ(codeWrites[1].left(6).toHex(), "6afb64003264");
    EXPECT_EQ(codeWrites[1].right(2).toHex(), "000d");

    // The meter holds those bytes, and the read-backs give the definitions back.
    std::vector<uint16_t> registers;
    for (int i = 6; i < dates.size(); i += 2)
        registers.push_back(uint16_t((uint8_t(dates[i]) << 8) | uint8_t(dates[i + 1])));
    EXPECT_EQ(slave->holdingRegisters(0xFB00, 100), registers);
    s.HolidayCodeDates[0].clear();
    s.HolidayCodes[0] = 0;
    s.HolidayCodeDates[49].clear();
    form->PageQueue << Selvar680TOUHolidayReadBacks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.HolidayCodeDates[0] == QStringLiteral("12/25/2023"); }, 8000));
    EXPECT_EQ(s.HolidayCodes[0], 2);
    EXPECT_EQ(s.HolidayCodeDates[49], "01/01/2099");
    EXPECT_EQ(s.HolidayCodes[49], 6);
    EXPECT_EQ(s.HolidayTableEntries[9][29], "12-31 14");
}

}  // namespace
