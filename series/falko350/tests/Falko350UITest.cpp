/*
 * Drives the DC meter window without a meter. A test builds a window for a model and firmware,
 * opens pages through their tree nodes, feeds replies into the form and checks the labels shown
 * and the requests left in PageQueue. Opening a page moves its reads out of that queue, so what is
 * found there afterwards comes from a command. Answers to questions have to be scripted in the
 * prompt before the click that raises them. Many readings are compared with what the form's own
 * formatting functions give for the same words.
 */
#include "series/falko350/tests/Falko350UISupport.h"

#include "foundation/glbMain.h"
#include "series/falko350/frmFK3_Page.h"
#include "series/falko350/tests/Falko350TestSupport.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/OutOfViewCheck.h"
#include "tests/support/kit/RelayControlCheck.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include <random>
#include <string>

namespace {

// Takes the top-level nodes in tree order, so a comparison with a list checks the order of the
// nodes as well as their presence.
QStringList Captions(const QTreeWidget* tree)
{
    QStringList captions;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        captions << tree->topLevelItem(i)->text(0);
    return captions;
}

// Joins parts into one block, so a reply can be written value by value. A float from SingleWords
// takes two registers, a time stamp three.
QList<uint16_t> Words(std::initializer_list<QList<uint16_t>> parts)
{
    QList<uint16_t> words;
    for (const auto& part : parts)
        words += part;
    return words;
}

using Falko350FrameTest = FalkoWindowTest;

TEST_F(Falko350FrameTest, TreesShowTheDataLogOnlyForA380WithOne)
{
    const struct {
        int model;
        const char* firmware;
        bool hasDataLog;
        QStringList readings;
        QStringList settings;
    } rows[] = {
        {0, "2.11", true, {"Real-Time Metering", "Device Information"}, {"General"}},
        {1, "2.00", true, {"Real-Time Metering", "Device Information"}, {"General"}},
        {1, "2.01", false, {"Real-Time Metering", "Device Information"}, {"General"}},
        {1, "2.01", true, {"Real-Time Metering", "Data Log", "Device Information"}, {"General", "Data Log"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + row.firmware + (row.hasDataLog ? " with log" : ""));
        Make(row.model, row.firmware, row.hasDataLog);
        ASSERT_NE(Frame(), nullptr);
        EXPECT_EQ(Captions(Frame()->TreeViewData), row.readings);
        EXPECT_EQ(Captions(Frame()->TreeViewSettings), row.settings);
        // Make sets this flag before it has the frame built, so finding it false shows that
        // building the frame cleared it.
        EXPECT_FALSE(form->DataLogReading) << "a new frame ends any retrieval";
    }
}

// Requests are written as hexadecimal bytes: the second is the function, the next two the first
// register and the two after them the count. "01,03,05,00,00,25" therefore reads 37 registers from
// 0500.
TEST_F(Falko350FrameTest, NodesShowThePagesOfTheModelGroupAndQueueTheirReads)
{
    Make(1, "2.11", true);
    // Make has stopped the first show, so its handler is called by hand and the first page appears
    // at a known moment.
    Frame()->TimerOnShowTimer();  // the first show
    EXPECT_EQ(Frame()->PageIndex, Form::PageRealTime);
    EXPECT_STREQ(Frame()->CurrentPage->metaObject()->className(), "TFrameFK38_RTMetering");
    EXPECT_EQ(Frame()->CurrentPage->parentWidget(), Frame()->PageHost);
    EXPECT_EQ(Frame()->LabelSheetPath->text(), QStringLiteral("Readings > Real-Time Metering"));
    EXPECT_FALSE(form->ProbeOwed()) << "a frame built while polling is no new polling";

    const struct {
        bool settings;
        const char* node;
        int page;
        const char* className;
        QStringList reads;
    } rows[] = {
        {false, "Device Information", Form::PageDeviceInfo, "TFrameFK3_DeviceInfo",
         {"01,03,F0,00,00,09", "01,03,F0,40,00,10", "01,03,F2,00,00,0A"}},
        {false, "Data Log", Form::PageDataLog, "TFrameFK38_DataLog", {"01,03,05,00,00,25"}},
        {true, "General", Form::PageGeneralSettings, "TFrameFK38_GeneralSettings",
         {"01,03,01,00,00,22", "01,03,01,25,00,01", "01,03,01,2A,00,06"}},
        {true, "Data Log", Form::PageDataLogSettings, "TFrameFK38_DataLogSettings", {"01,03,05,00,00,25"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.node);
        form->PageQueue.clear();
        Frame()->PageControlIndex->setCurrentIndex(row.settings ? 1 : 0);
        // Cleared a second time because changing the tab may queue reads too; the check below is
        // to see those of the node alone.
        form->PageQueue.clear();
        QTreeWidget* tree = row.settings ? Frame()->TreeViewSettings : Frame()->TreeViewData;
        // Qt reports no change when the current item is set again. Going through no item first
        // makes the selection count even if the node was current already.
        tree->setCurrentItem(nullptr);
        tree->setCurrentItem(TFormDeviceUI::FindNodeByPath(tree, QLatin1String(row.node)));
        EXPECT_EQ(Frame()->PageIndex, row.page);
        EXPECT_STREQ(Frame()->CurrentPage->metaObject()->className(), row.className);
        EXPECT_EQ(Frame()->LabelSheetPath->text(),
                  QLatin1String(row.settings ? "Settings > " : "Readings > ") + QLatin1String(row.node));
        EXPECT_EQ(form->PageQueue, row.reads);
    }

    // The page of a settings group sent from the menu is shown without reading it.
    form->PageQueue.clear();
    Frame()->SelectSettingsPath(QStringLiteral("General"));
    EXPECT_EQ(Frame()->PageIndex, Form::PageGeneralSettings);
    EXPECT_TRUE(form->PageQueue.isEmpty());
    // An index that belongs to no page gives null, not a default page.
    EXPECT_EQ(Frame()->CreatePage(7), nullptr);

    Make(0);
    const struct {
        int page;
        const char* className;
    } group360[] = {{Form::PageRealTime, "TFrameFK36_RTMetering"},
                    {Form::PageDeviceInfo, "TFrameFK3_DeviceInfo"},
                    {Form::PageGeneralSettings, "TFrameFK36_GeneralSettings"},
                    {Form::PageDataLog, "TFrameFK38_DataLog"}};
    for (const auto& row : group360) {
        // The pages are made directly, without tree nodes, because the trees of model 0 have none
        // for the data log. The pointer owns the page and deletes it at the end of the turn.
        std::unique_ptr<QWidget> page(Frame()->CreatePage(row.page));
        EXPECT_STREQ(page->metaObject()->className(), row.className);
    }
}

// Follows two pages of model 1 through replies of right and wrong size, then the information page
// of model 0. The order matters: several checks rely on a label keeping what an earlier reply put
// there.
TEST_F(Falko350FrameTest, EachPageShowsItsBlocksOnlyAtTheirSize)
{
    Make(1, "2.11", true);
    form->AOOutputKind = 1;  // milliamperes
    // Five floats make the 10-register form of the block: voltage, current, power and the two
    // analog outputs. Registers 10 to 13, which carry the input counters, are absent.
    const QList<uint16_t> realTime = Words({SingleWords(230.5f), SingleWords(12.25f), SingleWords(2.5f),
                                            SingleWords(4.0f), SingleWords(20.0f)});
    Open<TFrameFK3_DeviceInfo>("Device Information");
    form->F03Response(0x0200, realTime);  // a logging read while another page is shown
    EXPECT_EQ(Text("LabelVa"), QStringLiteral("<none>"));

    Open<TFrameFK38_RTMetering>("Real-Time Metering");
    // One register short of 10. The voltage words are complete in it, yet the label has to stay
    // empty, because a block is taken by its size as a whole.
    form->F03Response(0x0200, realTime.mid(0, 9));
    EXPECT_EQ(Text("LabelVa"), QString()) << "a block of another size is not the page's";
    form->F03Response(0x0284, {2024, 5, 6, 7, 8, 9});
    form->F03Response(0x0200, realTime);
    EXPECT_EQ(Text("LabelVa"), form->FormatFloatVoltage(realTime[0], realTime[1]));
    EXPECT_EQ(Text("LabelIa"), form->FormatFloatCurrent(realTime[2], realTime[3]));
    EXPECT_EQ(Text("LabelPsum"), form->FormatFloatActivePower(realTime[4], realTime[5]));
    EXPECT_EQ(Text("LabelAO2"), form->FormatFloatAnalogValue(realTime[8], realTime[9]));
    EXPECT_TRUE(Text("LabelAO2").endsWith(QStringLiteral("mA")));
    EXPECT_EQ(Text("LabelDI1"), QString()) << "10 registers carry no counters";

    // Energies of 8 registers leave the charges as they were.
    QList<uint16_t> energies(16, 0);
    energies[5] = 12345;  // E_total 123.45 kWh
    energies[9] = 250;    // Q_imp 2.5 Ah
    // The first 8 registers end at energies[7], just before the charge in energies[8] and
    // energies[9]. The total in energies[4] and energies[5] is therefore shown while the charge
    // label stays empty until all 16 arrive.
    form->F03Response(0x0300, energies.mid(0, 8));
    EXPECT_EQ(Text("LabelE_total"), form->FormatEnergyKWh(0, 12345));
    EXPECT_EQ(Text("LabelQ_imp"), QString());
    form->F03Response(0x0300, energies);
    EXPECT_EQ(Text("LabelQ_imp"), form->FormatChargeAh(0, 250));

    const QList<uint16_t> identity = FalkoIdentity("HF", '2', "2.11", "1.05", "240305");
    // Two characters per register: "AB", "C1", then "2" and a 0. The 13 words of "XX" after them
    // fill the block to its 16 registers and must not appear in the serial number.
    const QList<uint16_t> serial = Words({{0x4142, 0x4331, 0x3200}, QList<uint16_t>(13, 0x5858)});
    auto* info = Open<TFrameFK3_DeviceInfo>("Device Information");
    form->F03Response(0x0300, energies);
    // The identity and option blocks go to the frame directly: through the logic form they
    // would identify the meter anew.
    Frame()->RegistersResponse(0xF000, identity);
    form->F03Response(0xF040, serial);
    Frame()->RegistersResponse(0xF200, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    // Each run time is 32 bits, high word first, in hundredths of an hour: 1, 0 is 65536 and shows
    // 655.36, while 0, 5 shows 0.05.
    form->F03Response(0x0280, {1, 0, 0, 5});
    // Month 13 and day 40 make the date invalid, so the label stays empty. The next clock block
    // has a valid date with the same impossible time and is shown, which means that the date alone
    // decides.
    form->F03Response(0x0284, {2024, 13, 40, 25, 61, 99});
    EXPECT_EQ(Text("LabelDevType"), QStringLiteral("HFx2 (Falko 382)"));
    EXPECT_EQ(Text("LabelHardVersion"), QStringLiteral("1.05"));
    EXPECT_EQ(Text("LabelSoftVersion"), QStringLiteral("2.11"));
    EXPECT_EQ(Text("ModifyDate"), QStringLiteral("20240305"));
    EXPECT_EQ(Text("labelSerial"), QStringLiteral("ABC12")) << "up to the first character of code 0";
    EXPECT_EQ(Text("LabelAOType"), QStringLiteral("0 ~ 20mA"));
    EXPECT_EQ(Text("LabelDevRunTime"), QStringLiteral("655.36 Hours"));
    EXPECT_EQ(Text("LabelLoadRunTime"), QStringLiteral("0.05 Hours"));
    EXPECT_EQ(Text("LabelDeviceTime"), QString()) << "words that hold no valid date show nothing";
    form->F03Response(0x0284, {2024, 12, 31, 25, 61, 99});
    EXPECT_EQ(Text("LabelDeviceTime"), QStringLiteral("2024-12-31 25:61:99")) << "the clock's words as they are";
    // isVisibleTo tells whether the panel would show if the page did. The window is not shown in
    // this test, so isVisible would be false for each widget.
    EXPECT_TRUE(info->PanelClock->isVisibleTo(info));
    EXPECT_EQ(Text("LabelE_total"), QStringLiteral("<none>"));

    QList<uint16_t> unknown = FalkoIdentity("HF", '4', "2.11");
    // Registers 6 to 8 hold the six date characters, and register 8 the last two, "05". With these
    // unprintable, "2403" remains and is shown behind the "20" put before it.
    unknown[8] = 0x0107;  // unprintable characters at the end of the date
    Frame()->RegistersResponse(0xF000, unknown);
    EXPECT_EQ(Text("LabelDevType"), QStringLiteral("HFx4 (Unknown)"));
    EXPECT_EQ(Text("ModifyDate"), QStringLiteral("202403"));
    for (int w = 6; w <= 8; ++w)
        unknown[w] = 0;  // a meter that holds no date
    // With no date characters left the label has to be empty, not a lone "20".
    Frame()->RegistersResponse(0xF000, unknown);
    EXPECT_EQ(Text("ModifyDate"), QString());

    const struct {
        QList<uint16_t> option;
        const char* text;
    } aoTypes[] = {{{1, 1, 0, 0, 0, 0, 0, 0, 0}, "4 ~ 20mA"},
                   {{0, 1, 0, 0, 0, 0, 0, 0, 0}, "1 ~ 5V"},
                   {{0, 0, 0, 0, 0, 0, 0, 0, 0}, "0 ~ 5V"}};
    // On model 1 the first word chooses between current (1) and voltage (0), and the second lifts
    // the lower end: 1, 1 is 4 ~ 20mA and 0, 1 is 1 ~ 5V. These blocks have 9 registers while the
    // one above had 10, and both sizes are taken.
    for (const auto& row : aoTypes) {
        Frame()->RegistersResponse(0xF200, row.option);
        EXPECT_EQ(Text("LabelAOType"), QLatin1String(row.text));
    }
    // Were this block taken, 1, 1 would show 4 ~ 20mA. The text left by the last row of the loop
    // has to stay.
    Frame()->RegistersResponse(0xF200, {1, 1, 0, 0, 0, 0});  // the 360 group's size
    EXPECT_EQ(Text("LabelAOType"), QStringLiteral("0 ~ 5V"));

    Make(0);
    auto* info360 = Open<TFrameFK3_DeviceInfo>("Device Information");
    // On model 0 the first word works the other way round: 1 is the voltage output and 0 the
    // current output. The two groups cannot share one decoding of this block.
    Frame()->RegistersResponse(0xF200, {1, 0, 0, 0, 0, 0});
    EXPECT_EQ(Text("LabelAOType"), QStringLiteral("0 ~ 5V"));
    Frame()->RegistersResponse(0xF200, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Text("LabelAOType"), QStringLiteral("4 ~ 20mA"));
    for (const char* name : {"Label1", "Label3", "ModifyDate", "labelSerial", "Panel116", "PanelClock"})
        EXPECT_FALSE(Find<QWidget>(name)->isVisibleTo(info360)) << name;
    EXPECT_TRUE(Find<QWidget>("LabelDevType")->isVisibleTo(info360));
}

TEST_F(Falko350FrameTest, RealTimePagesOfThe360Group)
{
    Make(0);
    Open<TFrameFK36_RTMetering>("Real-Time Metering");
    // The analog output stands before the power here, the reverse of the 380 group's order. The
    // power is the fourth value, 72, which fits 48 times 1.5.
    form->F03Response(0x0200, Words({SingleWords(48.0f), SingleWords(1.5f), SingleWords(3.3f), SingleWords(72.0f)}));
    form->F03Response(0x0115, {0, 4321});
    EXPECT_EQ(Text("LabelPsum"), form->FormatFloatActivePower(SingleWords(72.0f)[0], SingleWords(72.0f)[1]));
    EXPECT_EQ(Text("LabelAO"), form->FormatFloatAnalogValue(SingleWords(3.3f)[0], SingleWords(3.3f)[1]));
    EXPECT_EQ(Text("LabelEp_total"), form->FormatEnergyKWh(0, 4321));

    // Function 01 carries the relay states and function 02 the input states, both starting at 0.
    // The values are mixed so that a label fed from a neighbour's state would show the wrong text.
    form->F01Response(0x0000, {true, false});
    form->F02Response(0x0000, {false, true, true, false});
    const struct {
        const char* label;
        const char* text;
        const char* colour;
    } states[] = {{"LabelRO1", "ON", "red"},  {"LabelRO2", "OFF", "lime"}, {"LabelDI1", "OFF", "lime"},
                  {"LabelDI2", "ON", "red"},  {"LabelDI3", "ON", "red"},   {"LabelDI4", "OFF", "lime"}};
    for (const auto& row : states) {
        EXPECT_EQ(Text(row.label), QLatin1String(row.text)) << row.label;
        EXPECT_TRUE(Find(row.label)->styleSheet().contains(QLatin1String(row.colour))) << row.label;
    }
    // The first input goes from OFF to ON, so the short reply was taken and not dropped for its
    // length, unlike a register block of the wrong size.
    form->F02Response(0x0000, {true});  // fewer states leave the other labels as they were
    EXPECT_EQ(Text("LabelDI1"), QStringLiteral("ON"));
    EXPECT_EQ(Text("LabelDI2"), QStringLiteral("ON"));
}

TEST_F(Falko350FrameTest, DigitalInputsOfThe380GroupFollowTheirType)
{
    Make(1, "2.11", true);
    auto* page = Open<TFrameFK38_RTMetering>("Real-Time Metering");
    // Before the meter reported their types the inputs show neither a state nor a count.
    form->F02Response(0x0000, {true, true});
    EXPECT_EQ(Text("LabelDI1"), QString());
    EXPECT_EQ(Text("LabelDI2"), QString());
    // The types are set on the form directly, as if the meter had reported them. One input of each
    // kind shows that each follows its own type.
    form->MeterDI1Type = 1;  // a pulse counter
    form->MeterDI2Type = 0;
    form->F02Response(0x0000, {true, true});
    EXPECT_EQ(Text("LabelDI1"), QString()) << "a counter shows no state";
    EXPECT_EQ(Text("LabelDI2"), QStringLiteral("ON"));
    EXPECT_FALSE(page->SpeedClearDI2->isVisibleTo(page));

    // The 14-register form of the block, with the counter of input 1 in words 10 and 11 and that
    // of input 2 in words 12 and 13. Words 1, 2 make 65538. The 9 for input 2 has to be ignored,
    // since that input shows a state.
    QList<uint16_t> realTime(14, 0);
    realTime[10] = 1;
    realTime[11] = 2;
    realTime[13] = 9;
    form->F03Response(0x0200, realTime);
    EXPECT_EQ(Text("LabelDI1"), form->FormatUInt32(1, 2));
    EXPECT_TRUE(Find("LabelDI1")->styleSheet().contains(QStringLiteral("blue")));
    EXPECT_TRUE(page->SpeedClearDI1->isVisibleTo(page));
    EXPECT_EQ(Text("LabelDI2"), QStringLiteral("ON")) << "a state input keeps its state";

    // Maxima and minima: values and time stamps, an impossible stamp as the zero date.
    QList<uint16_t> maxima = Words({SingleWords(250.0f), {0x1803, 0x0A0B, 0x0C0D}, SingleWords(10.0f),
                                    {0xFFFF, 0xFFFF, 0xFFFF}, SingleWords(2.5f), {0x1803, 0x0A0B, 0x0C0D}});
    // Each of the three quantities takes five registers, a float and a packed stamp, 15 in all.
    // Stamp bytes are year, month, day, hour, minute and second: 18 03 0A 0B 0C 0D is 2024-03-10
    // 11:12:13. Both blocks get the same words, so column 3 has to equal column 1.
    form->F03Response(0x0400, maxima);
    form->F03Response(0x0460, maxima);
    QTreeWidgetItem* voltage = page->ListViewMaxMin->topLevelItem(0);
    QTreeWidgetItem* current = page->ListViewMaxMin->topLevelItem(1);
    EXPECT_EQ(voltage->text(0), QStringLiteral("Voltage"));
    EXPECT_EQ(voltage->text(1), form->FormatFloatVoltage(SingleWords(250.0f)[0], SingleWords(250.0f)[1]));
    EXPECT_EQ(voltage->text(2), QStringLiteral("2024-03-10 11:12:13"));
    EXPECT_EQ(current->text(4), QStringLiteral("0001-01-01 00:00:00"));
    EXPECT_EQ(current->text(3), current->text(1));
}

// Charge, input resets and clock come with firmware 2.01, whether or not there is a data log; the
// maxima and minima need the log as well. Firmware 2.00 has none of the four, even with a log
// reported.
TEST_F(Falko350FrameTest, ControlsByModelFirmwareAndDataLog)
{
    const struct {
        const char* firmware;
        bool hasDataLog;
        bool charge, diResets, maxMin, clock;
    } rows[] = {
        {"2.00", true, false, false, false, false},
        {"2.01", false, true, true, false, true},
        {"2.11", true, true, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.firmware);
        Make(1, row.firmware, row.hasDataLog);
        auto* page = Open<TFrameFK38_RTMetering>("Real-Time Metering");
        EXPECT_EQ(page->PanelCharge->isVisibleTo(page), row.charge);
        EXPECT_EQ(page->SpeedClearDI1->isVisibleTo(page), row.diResets);
        EXPECT_EQ(page->SpeedClearDI2->isVisibleTo(page), row.diResets);
        EXPECT_EQ(page->PanelMaxMin->isVisibleTo(page), row.maxMin);
        auto* info = Open<TFrameFK3_DeviceInfo>("Device Information");
        EXPECT_EQ(info->PanelClock->isVisibleTo(info), row.clock);
    }

    // The commands are enabled only while the connection polls.
    Make(1);
    auto* page = Open<TFrameFK38_RTMetering>("Real-Time Metering");
    EXPECT_TRUE(page->SpeedRO1->isEnabled());
    connection->Started = false;
    // Setting the field tells nobody, so the window is notified by hand before the controls are
    // looked at.
    form->NotifyCommState();
    // The energy and charge labels belong to this list because a click on them presets the
    // counter. LabelVa is a mere reading and stays enabled.
    for (const char* name : {"LabelE_imp", "LabelQ_net", "ButtonClearEnergy", "SpeedRO1", "SpeedRO2",
                             "ButtonClearCharge", "SpeedClearDI1", "SpeedClearDI2", "ButtonClearMaxandMin"})
        EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(Find<QWidget>("LabelVa")->isEnabled());
}

// Function 05 switches one relay, FF,00 for on and 00,00 for off. Function 10 carries first
// register, count, byte count and data. Model 0 resets energy by writing zero to the two counter
// registers at 0115; model 1 writes the command word 000A to 0122 instead. Both input counters
// share register 0126, where 1 or 2 names the counter.
TEST_F(Falko350FrameTest, CommandsAskAndQueueTheirRequest)
{
    const struct {
        int model;
        const char* page;
        const char* button;
        const char* question;
        const char* request;
    } rows[] = {
        {0, "Real-Time Metering", "SpeedRO1", "Are you sure you want to switch Relay 1 on?", "01,05,00,00,FF,00"},
        {0, "Real-Time Metering", "ButtonClearEnergy", "Are you sure you want to reset energy?",
         "01,10,01,15,00,02,04,00,00,00,00"},
        {1, "Real-Time Metering", "SpeedRO2", "Are you sure you want to switch Relay 2 on?", "01,05,00,01,FF,00"},
        {1, "Real-Time Metering", "ButtonClearEnergy", "Are you sure you want to reset energy?",
         "01,10,01,22,00,01,02,00,0A"},
        {1, "Real-Time Metering", "ButtonClearCharge", "Are you sure you want to reset charge?",
         "01,10,01,27,00,01,02,00,0A"},
        {1, "Real-Time Metering", "SpeedClearDI1", "Are you sure you want to reset DI Counter 1?",
         "01,10,01,26,00,01,02,00,01"},
        {1, "Real-Time Metering", "SpeedClearDI2", "Are you sure you want to reset DI Counter 2?",
         "01,10,01,26,00,01,02,00,02"},
        {1, "Real-Time Metering", "ButtonClearMaxandMin",
         "Are you sure you want to reset maximum and minimum records?", "01,10,01,28,00,01,02,00,0A"},
        {1, "Device Information", "ButtonClearRunTime", "Are you sure you want to reset Device Run-Time?",
         "01,10,01,23,00,01,02,00,0A"},
        {1, "Device Information", "ButtonResetLoadTime", "Are you sure you want to reset Load Run-Time?",
         "01,10,01,24,00,01,02,00,0A"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        Make(row.model);
        // No relay state has been reported to these new windows, and the question is then to
        // switch on.
        Open<QWidget>(row.page);
        // The refusal comes first, while the queue is still empty. After the Yes the queue has to
        // hold exactly one request.
        prompt.answer(UserPrompt::Answer::No, QLatin1String(row.question));
        Find<QPushButton>(row.button)->click();
        EXPECT_TRUE(form->PageQueue.isEmpty());
        prompt.answer(UserPrompt::Answer::Yes, QLatin1String(row.question));
        Find<QPushButton>(row.button)->click();
        EXPECT_EQ(form->PageQueue, QStringList{QLatin1String(row.request)});
        EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Confirm"));
    }

    // A relay shown on is asked to switch off.
    form->F01Response(0x0000, {false, true});
    prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to switch Relay 2 off?"));
    // Opening the page also drops the last row's request, which was still in the queue and would
    // spoil the check below.
    Open<TFrameFK38_RTMetering>("Real-Time Metering");
    // Reported again because the first report arrived while another page was shown, and the new
    // page starts without a state.
    form->F01Response(0x0000, {false, true});
    Find<QPushButton>("SpeedRO2")->click();
    EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,05,00,01,00,00")});

    // On a network connection a wrong password stops the command before its question.
    Make(1, "2.11", true, true);
    // The entry is compared with this password, so it has to be known before the click.
    form->MeterPassword = QStringLiteral("1234");
    Open<TFrameFK38_RTMetering>("Real-Time Metering");
    // Answers are scripted in the order the boxes come: the password first, then the message. The
    // question about the energy is not scripted, as it must not appear.
    prompt.answerPassword(QStringLiteral("9999"));
    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Password is wrong. Can't send the parameters to the device!"));
    Find<QPushButton>("ButtonClearEnergy")->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// Entries are sent as signed 32-bit hundredths, high word first: 100 becomes 10000, or
// 00,00,27,10, and -1 becomes -100, or FF,FF,FF,9C. A unit typed after the number is accepted, so
// "12.34 kWh" gives 1234, or 04,D2. The write goes to the registers the value is read from: the
// total at 0304 and the charge at 0308 are words 4 and 8 of the block 0300.
TEST_F(Falko350FrameTest, PresetsTakeTheShownValueAndSendHundredths)
{
    const struct {
        int model;
        const char* label;
        const char* shown;
        const char* initial;
        const char* entry;
        const char* caption;
        const char* request;
    } rows[] = {
        {1, "LabelE_total", "123.45 kWh", "123.45", "100", "Initializing energy (Are you sure?)",
         "01,10,03,04,00,02,04,00,00,27,10"},
        {1, "LabelQ_imp", "2.50 Ah", "2.50", "-1", "Initializing charge (Are you sure?)",
         "01,10,03,08,00,02,04,FF,FF,FF,9C"},
        {1, "LabelQ_net", "", "", "0.5", "Initializing charge (Are you sure?)", "01,10,03,0E,00,02,04,00,00,00,32"},
        {0, "LabelEp_total", "7.00 kWh", "7.00", "12.34 kWh", "Initializing energy (Are you sure?)",
         "01,10,01,15,00,02,04,00,00,04,D2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Make(row.model);
        auto* page = Open<TFrameFK3_RTMetering>("Real-Time Metering");
        QLabel* label = Find(row.label);
        // The text is set by hand because the input box takes its initial value from the label,
        // without the unit. An empty label gives an empty start value.
        label->setText(QLatin1String(row.shown));
        prompt.answerInput(std::nullopt);  // cancelled: nothing goes
        page->PresetClick(label);
        EXPECT_TRUE(form->PageQueue.isEmpty());
        prompt.answerInput(QLatin1String(row.entry));
        page->PresetClick(label);
        EXPECT_EQ(prompt.records().last().caption, QLatin1String(row.caption));
        EXPECT_EQ(prompt.records().last().initial, QLatin1String(row.initial));
        EXPECT_TRUE(prompt.records().last().withFont);
        EXPECT_EQ(form->PageQueue, QStringList{QLatin1String(row.request)});
    }
    // An entry that is no number is reported and sends nothing.
    form->PageQueue.clear();
    prompt.answerInput(QStringLiteral("abc"));
    prompt.answer(UserPrompt::Answer::Ok);
    // This is still the window of the last row, model 0, hence its label name. The queue had to be
    // emptied first, as it still held that row's request.
    qobject_cast<TFrameFK3_RTMetering*>(Frame()->CurrentPage.data())->PresetClick(Find("LabelEp_total"));
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Error"));
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

// With the PC time chosen, the button only marks the synchronisation as pending and queues
// nothing, so the time is taken when the poll comes. A time from the pickers is fixed and is
// queued at once.
TEST_F(Falko350FrameTest, DeviceClockFromThePickersOrThePCAtTheNextPoll)
{
    Make(1);
    auto* info = Open<TFrameFK3_DeviceInfo>("Device Information");
    EXPECT_TRUE(info->RadioButtonPCTime->isChecked());
    prompt.answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to set device clock?"));
    info->ButtonCaliClock->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_TRUE(form->ClockSyncPending);

    // Cleared by hand, so the last check shows that the custom time does not mark a
    // synchronisation.
    form->ClockSyncPending = false;
    info->RadioButtonCustomTime->setChecked(true);
    info->DatePickerCustomTime->setDate(QDate(2024, 2, 29));
    info->TimePickerCustomTime->setTime(QTime(13, 5, 59));
    prompt.answer(UserPrompt::Answer::Yes);
    info->ButtonCaliClock->click();
    // Six registers from 0284, one for each part of the time: 07E8 is 2024, then 2, 1D is 29, 0D
    // is 13, 5, and 3B is 59.
    EXPECT_EQ(form->PageQueue,
              QStringList{QStringLiteral("01,10,02,84,00,06,0C,07,E8,00,02,00,1D,00,0D,00,05,00,3B")});
    EXPECT_FALSE(form->ClockSyncPending);
}

TEST_F(Falko350FrameTest, ARefusedWriteOfSeveralRegistersIsReportedAfterTheReply)
{
    Make(1);
    Open<TFrameFK38_RTMetering>("Real-Time Metering");
    form->ExceptionReceived(0x03, 4);
    // The report is posted to the event loop, so it has to be delivered here before an empty
    // record list proves anything.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(prompt.records().isEmpty()) << "a refused read is no refused write";

    prompt.answer(UserPrompt::Answer::Ok, QStringLiteral("Parameters are over limit. Writing failed."));
    form->ExceptionReceived(0x10, 4);
    EXPECT_TRUE(prompt.records().isEmpty()) << "not while the reply is handled";
    QCoreApplication::sendPostedEvents();
    // Stops the test if the message did not come, because the next line reads the first record.
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].caption, QStringLiteral("Confirm"));
}

// Every reading page of the series with the blocks it polls (both model groups): while out of
// view a page shows nothing new and formats nothing for its labels, the logging values follow
// every block at once, and once in view the page shows exactly what it would have shown in view
// all along, also after the inputs' types changed (a DI counting pulses shows its count).
TEST_F(FalkoWindowTest, AReadingPageOutOfViewFormatsNothingAndShowsTheNewestOnceInView)
{
    using OutOfView::BlockShape;
    namespace B = Falko350Blocks;
    // The word 0 makes both inputs show states and 3 makes both count pulses. Going from the first
    // to the second covers the change of type.
    const OutOfView::Feed inputStates = {{B::DIType, {0}}}, inputCounters = {{B::DIType, {3}}};
    // Model 1 has its real-time page twice, with the long blocks of 14 and 16 registers and with
    // the short ones of 10 and 8, since the page takes both sizes. Model 0 has no input types to
    // change, so its feeds are empty.
    const struct {
        int model;
        const char* caption;
        QList<BlockShape> blocks;
        OutOfView::Feed setUp, then;
    } pages[] = {
        {0, "Real-Time Metering", {{0x0200, 8}, {0x0115, 2}}, {}, {}},
        {1, "Real-Time Metering", {{0x0200, 14}, {0x0300, 16}, {0x0400, 15}, {0x0460, 15}}, inputStates, inputCounters},
        {1, "Real-Time Metering", {{0x0200, 10}, {0x0300, 8}}, inputStates, inputCounters},
        {1, "Device Information", {{0xF040, 16}, {0x0280, 4}, {0x0284, 6}, {0xF200, 10}}, inputStates, inputCounters},
    };
    // The interval is shared by all pages of the program. It is kept here and put back at the end,
    // so that later tests run with the usual one.
    const int coverCheck = TDevicePage::CoverCheckMs;
    TDevicePage::CoverCheckMs = 0;
    for (unsigned seed : PropertySeeds(58, 2)) {
        std::mt19937 random(seed);
        for (const auto& row : pages) {
            // The seed is part of the trace so that a failing run can be repeated with the same
            // random values.
            SCOPED_TRACE(std::string(row.caption) + ", model " + std::to_string(row.model) + ", seed "
                         + std::to_string(seed));
            Make(row.model);
            StopFirstShow(form.get());
            form->show();
            // Whether a page is in view depends on a window that is really on the screen, so the
            // test waits for that before it opens the page.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            auto* page = Open<TFrameFK3_Page>(row.caption);
            ASSERT_TRUE(page);
            const OutOfView::Case c{
                .reply = [this](uint16_t start, const QList<uint16_t>& words) { form->F03Response(start, words); },
                .page = page,
                .state = OutOfView::LogValuesOf(form.get()),
                .setUp = row.setUp,
                .then = row.then};
            OutOfView::Check(c, row.blocks, random);
            form->hide();
        }
    }
    TDevicePage::CoverCheckMs = coverCheck;
}

// "Control" switches a relay from the state the meter reported last, also while the page is out of
// view and the label still shows the state before; from the state of the moment the password box
// was answered, and on a page made anew from none until the page received one (both model groups).
TEST_F(FalkoWindowTest, ARelaySwitchesFromTheNewestStateWhileTheStateWaitsOutOfView)
{
    for (int model : {0, 1}) {
        SCOPED_TRACE("model " + std::to_string(model));
        Make(model);
        StopFirstShow(form.get());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Opens the page anew and describes it. The button and label pointers belong to the page
        // just opened, so a case must not be used after the next opening. Taking the requests also
        // empties the queue, which leaves each look at it with the new ones alone.
        const auto open = [this] {
            auto* page = Open<TFrameFK3_Page>("Real-Time Metering");
            EXPECT_TRUE(page);
            page->SetCommandsEnabled(true);
            return RelayControl::Case{
                .reportCoils = [this](const QList<bool>& states) { form->F01Response(0, states); },
                .page = page,
                .relays = {{"1", 0, Find<QPushButton>("SpeedRO1"), Find("LabelRO1")},
                           {"2", 1, Find<QPushButton>("SpeedRO2"), Find("LabelRO2")}},
                .takeRequests = [this] { return std::exchange(form->PageQueue, {}); }};
        };
        RelayControl::Check(open(), prompt);
        // Gets the function and not a finished case, so that the check can open the page again at
        // the moments it needs.
        RelayControl::CheckTheStateOfTheMoment(open, *form, prompt);
        form->hide();
    }
}

// "Control" decides from the state of the meter the window talks to: the kept state after a
// Disconnect and Connect; none of the meter before after the user's edit to another address, a move
// to another connection or another identity (it reads the states and says so), the new meter's once
// reported (both model groups).
TEST_F(FalkoWindowTest, ARelayDecidesFromTheStateOfTheMeterItTalksTo)
{
    for (int model : {0, 1}) {
        SCOPED_TRACE("model " + std::to_string(model));
        Make(model);
        StopFirstShow(form.get());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Reports an identity that differs in the hardware version alone, so the model stays the
        // same: 0 gives "1.00" and 1 gives "1.01". The number has to be a single digit, because
        // four characters are taken: 10 would give "1.010", cut to "1.01", the same identity as 1.
        const auto identity = [this, model](int n) {
            const QByteArray hardware = "1.0" + QByteArray::number(n);  // no page depends on it
            form->F03Response(0xF000, FalkoIdentity(model == 0 ? "GA" : "HF", '2', "2.11", hardware.constData()));
        };
        // Replaces the placeholder identity text set by Make before a page is opened. Otherwise
        // the first real identity would itself count as a change of meter.
        identity(0);
        const auto open = [this, &identity] {
            auto* page = Open<TFrameFK3_Page>("Real-Time Metering");
            EXPECT_TRUE(page);
            page->SetCommandsEnabled(true);
            return RelayControl::Case{
                .reportCoils = [this](const QList<bool>& states) { form->F01Response(0, states); },
                .page = page,
                .relays = {{"1", 0, Find<QPushButton>("SpeedRO1"), Find("LabelRO1")},
                           {"2", 1, Find<QPushButton>("SpeedRO2"), Find("LabelRO2")}},
                .takeRequests = [this] { return std::exchange(form->PageQueue, {}); },
                .otherIdentity = identity};
        };
        // The check needs the form as well as the cases, because address, connection and identity
        // change on the window while the page is only looked at.
        RelayControl::CheckTheMeterMoments(open, *form, prompt);
        form->hide();
    }
}

}  // namespace
