/*
 * Takes one device window through a whole session with a Modbus slave: identification, settings,
 * live readings, an edited settings write, then export and import of a file. The steps build on
 * each other: the ratios read from 0x0100 scale the readings checked next, and the write carries
 * over what the earlier reads brought in. Values that depend on a reply are awaited with WaitFor
 * before they are checked. The same body runs over TCP and over a serial line, with the framing
 * differences taken up by At() and Network().
 */
#include "DornixPeerFixture.h"

namespace {

TEST_P(DornixPeer, MeterIsIdentifiedReadAndWritten)
{
    if (Network())
        StartTcp();
    else
        StartSerial(kCom);
    ServeMeter();
    AddDornix();
    ASSERT_TRUE(connection->StartPolling());

    // Probe first, with the device's address; then the settings; then the page's rotation.
    ASSERT_TRUE(WaitFor([&] { return Frame() && Frame()->blocks.contains(0x0130); }));
    const QStringList log = RequestLog();
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log.mid(0, 3), (QStringList{"7:03:0510", "7:03:0100", "7:03:0130"}));
    EXPECT_EQ(slave->requests()[0].mid(At(), 6), QByteArray::fromHex("070305100009"));
    // The window was opened as model 0; the identity the slave serves has moved it to model 1.
    EXPECT_EQ(form->DeviceTypeIndex, 13);
    EXPECT_EQ(form->DeviceTypeName, QStringLiteral("Dornix+"));
    EXPECT_EQ(form->ModelIndex, 1);
    EXPECT_EQ(form->Description, QStringLiteral("Dornix+"));
    EXPECT_EQ(form->windowTitle(), Network() ? QStringLiteral("Dornix+ (Plant,7)") : QStringLiteral("Dornix+ (COM11,7)"));
    EXPECT_EQ(form->MeterPassword, QStringLiteral("0042"));
    EXPECT_EQ(form->Password, Network() ? QString() : QStringLiteral("0042"));
    // Word 100 is 10.0 V in tenths, times the PT ratio 120000 / 120 = 1000.
    EXPECT_EQ(form->FormatVoltage(Frame()->blocks[0x0130][1]), QStringLiteral("10000 V"));

    // A meter set to ratios of 1.0.
    slave->setHoldingRegisters(0x0100, Words(GeneralSettingsBlock(400, 400, 1, 42, kAddress)));
    form->PageQueue << QStringLiteral("01,03,01,00,00,13");
    ASSERT_TRUE(WaitFor([&] { return form->PtRatio == 1.0 && form->CtRatio == 1.0; }));
    const QList<uint16_t> realTime = Frame()->blocks[0x0130];
    // The same word 0xFF38 is served for both powers: signed it is -200, so -0.200 kW; unsigned it
    // is 65336, so 65.34 kVA.
    EXPECT_EQ(form->FormatActivePower(realTime[14]), QStringLiteral("-0.200 kW"));
    EXPECT_EQ(form->FormatApparentPower(realTime[22]), QStringLiteral("65.34 kVA"));

    Frame()->PageIndex = TFormDornixForm::PageEnergy;
    ASSERT_TRUE(WaitFor([&] { return Frame()->blocks.contains(0x0156); }));
    // 0x0001 and 0x86A0 join, high word first, to 100000 tenths of a kWh.
    EXPECT_EQ(form->FormatEnergyKWh(Frame()->blocks[0x0156][0], Frame()->blocks[0x0156][1]),
              QStringLiteral("10000.0 kWh"));

    // The general-settings page is opened, edited and sent.
    Frame()->PageIndex = TFormDornixForm::PageGeneralSettings;
    ASSERT_TRUE(form->PageActivated());
    ASSERT_TRUE(WaitFor([&] { return form->DemandWndInterval == QLatin1String("15"); }));
    form->CT1 = QStringLiteral("150");
    form->PT1 = QStringLiteral("10000");
    form->PT2 = QStringLiteral("100");
    form->BacklightTime = QStringLiteral("60");
    form->DemandWndInterval = QStringLiteral("20");
    // Taken right before the send, so that this index in the slave's list is the write itself.
    const int before = int(slave->requests().size());
    ASSERT_TRUE(form->SendGeneralSettings());
    ASSERT_TRUE(WaitFor([&] { return form->HoldingRequests(); })) << "the meter confirmed the write at 0100";
    const QStringList written = RequestLog(before);
    EXPECT_EQ(written.first(), QStringLiteral("7:10:0100"));
    const QByteArray write = slave->requests()[before];
    EXPECT_EQ(write.mid(At(), 7), QByteArray::fromHex("07100100001326"));
    // Seven bytes up to the byte count, 19 words of data and, on the serial line, two CRC bytes.
    EXPECT_EQ(write.size(), At() + 7 + 38 + (Network() ? 0 : 2));
    EXPECT_EQ(slave->holdingRegisters(0x0100, 19),
              (std::vector<uint16_t>{42, kAddress, 9600, 0, 0, 0, 10000, 100, 150, 0, 1, 2, 5, 1000, 0, 500, 1, 1500,
                                     60}));

    form->ReleaseHeldRequests();  // the meter's pause after a write to its address block
    ASSERT_TRUE(WaitFor([&] { return slave->holdingRegisters(0x0113, 1) == std::vector<uint16_t>{20}; }));
    ASSERT_TRUE(WaitFor([&] { return RequestLog(before).size() >= 4; }));
    // The demand interval at 0x0113 lies outside the 19-word block, so it has its own write and
    // read-back, queued behind those of the block.
    EXPECT_EQ(RequestLog(before).mid(0, 4), (QStringList{"7:10:0100", "7:03:0100", "7:10:0113", "7:03:0113"}));
    ASSERT_TRUE(WaitFor([&] { return form->PtRatio == 100.0; }));
    EXPECT_EQ(form->CT1, QStringLiteral("150"));
    EXPECT_DOUBLE_EQ(form->CtRatio, 150.0);

    // Export, then import into the edited model: everything but the address comes back.
    QTemporaryDir dir;
    const QString file = dir.filePath(DeviceSettingsFileName(form->windowTitle()));
    const DornixSettings exported = *form;
    form->ExportSettings(file, false);
    // Clears the settings part of the form alone; connection and window stay as they are.
    static_cast<DornixSettings&>(*form) = DornixSettings();
    form->Password = exported.Password;
    form->Address = QStringLiteral("9");
    ASSERT_TRUE(form->ImportSettings(file));
    EXPECT_EQ(form->Address, QStringLiteral("9"));
    DornixSettings imported = *form;
    // The import kept address 9, so it is levelled before the two sections are compared as text.
    imported.Address = exported.Address;
    IniFile a, b;
    WriteDornixSection(a, exported);
    WriteDornixSection(b, imported);
    EXPECT_EQ(a.text(), b.text());
}

INSTANTIATE_TEST_SUITE_P(Transports, DornixPeer,
                         ::testing::Values(ModbusSlave::Transport::Tcp, ModbusSlave::Transport::Rtu),
                         [](const auto& info) {
                             return std::string(info.param == ModbusSlave::Transport::Tcp ? "Tcp" : "Pty");
                         });

}  // namespace
