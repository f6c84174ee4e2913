#include "series/dornix/frmDornix.h"
#include "series/dornix/tests/DornixTestSupport.h"

#include "device/DevicePage.h"
#include "device/SettingsControls.h"
#include "device/SeriesRequests.h"
#include "device/SettingsWrite.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/SeriesPeerFixture.h"
#include "tests/support/kit/WaitingCommandMoments.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr uint8_t kAddressA = 7;
constexpr uint8_t kAddressB = 9;

// Two classic Dornix+ meters of one band (versions 1.05 and 1.06) whose settings differ in every
// register, the second at the address the user moves the window to.
struct ClassicMeter {
    QList<uint16_t> identity;
    QMap<uint16_t, std::vector<uint16_t>> blocks;  // the settings blocks by their start
};

std::vector<uint16_t> AlarmBlock(uint16_t enabled, uint16_t delay, uint16_t toDO1, uint16_t toDO2, int itemBase,
                                 uint16_t op, uint16_t setpointBase)
{
    std::vector<uint16_t> words{enabled, delay, toDO1, toDO2};
    for (int n = 0; n < 9; ++n)
        words.insert(words.end(), {uint16_t(itemBase + n), op, uint16_t(setpointBase + 7 * n)});
    return words;
}

const ClassicMeter kMeterA{
    IdentityBlock("1.05", "AA", '1'),
    {{0x0100, {42, kAddressA, 9600, 0, 0, 0, 400, 400, 5, 0, 1, 2, 5, 1000, 0, 500, 1, 1500, 30}},
     {0x0113, {15}},
     {0x0330, AlarmBlock(0x0005, 2, 0x0001, 0x0002, 0, 0, 100)}}};
const ClassicMeter kMeterB{
    IdentityBlock("1.06", "AA", '1'),
    {{0x0100, {43, kAddressB, 19200, 1, 2, 1, 0x86A0, 100, 50, 1, 3, 4, 10, 2000, 1, 800, 0, 900, 60}},
     {0x0113, {20}},
     {0x0330, AlarmBlock(0x01F0, 5, 0x0100, 0x0080, 10, 1, 300)}}};

// A settings page, the blocks it reads and writes, and one field the user types there: the
// register it lands in and the word the typed value is written as.
struct TypedField {
    const char* page;
    QList<uint16_t> blocks;  // the last is the one meter B is late with in the early row
    const char* control;
    std::function<void(QWidget*)> type;
    uint16_t address;
    uint16_t typed;
};

// A window of meter A, which meter B may replace, over a network connection or a serial line.
class DornixTwoMeters : public SeriesPeerFixture<TFormDornixForm> {
protected:
    virtual bool Network() const = 0;

    void Serve(const ClassicMeter& meter)
    {
        slave->setHoldingRegisters(0x0510, Words(meter.identity));
        for (auto block = meter.blocks.begin(); block != meter.blocks.end(); ++block)
            slave->setHoldingRegisters(block.key(), block.value());
    }

    // beforeConnect: what else the slave does from the start (a block held back, say).
    void StartWindowOnMeterA(PeerPace pace = {}, const std::function<void()>& beforeConnect = {})
    {
        if (Network())
            ASSERT_NO_FATAL_FAILURE(StartTcp(pace));
        else
            ASSERT_NO_FATAL_FAILURE(StartSerial(12, pace));
        Serve(kMeterA);
        if (beforeConnect)
            beforeConnect();
        ASSERT_NO_FATAL_FAILURE(AddMadeForm(1, kAddressA));
        form->AddressChangePauseMs = 0;
        ASSERT_TRUE(PollUntilFirmware("1.05"));
        // The frame made for the meter shows its first page, whose reads go, before a page is opened.
        ASSERT_TRUE(WaitFor([&] {
            return form->UIFrame && !form->UIFrame->TimerOnShow->isActive() && form->ReportedWords(0x0130, 36).has_value();
        }));
    }

    TDevicePage* Page() const
    {
        return form->UIFrame ? qobject_cast<TDevicePage*>(form->UIFrame->CurrentPage.data()) : nullptr;
    }

    TDevicePage* Open(const char* path)
    {
        TFormDeviceUI* frame = form->UIFrame;
        QTreeWidgetItem* node = frame ? TFormDeviceUI::FindNodeByPath(frame->TreeViewSettings, QLatin1String(path)) : nullptr;
        if (!node)
            return nullptr;
        frame->PageControlIndex->setCurrentWidget(frame->TabSheetParaSet);
        frame->TreeViewSettings->setCurrentItem(node);
        return Page();
    }

    QWidget* Shown(const char* control) const { return Page() ? Page()->findChild<QWidget*>(QLatin1String(control)) : nullptr; }

    // Update Device on the page shown, the question answered Yes (and the password the meter
    // holds given, over the network).
    QAbstractButton* UpdateButton() const
    {
        for (QAbstractButton* button : Page()->findChildren<QAbstractButton*>())
            if (button->text().remove(u'&') == QLatin1String("Update Device") && button->isEnabled())
                return button;
        return nullptr;
    }

    void ClickUpdate(const ClassicMeter& meter)
    {
        if (Network())
            prompt.answerPassword(QStringLiteral("%1").arg(meter.blocks[0x0100][0], 4, 10, QLatin1Char('0')));
        prompt.answer(UserPrompt::Answer::Yes);
        ASSERT_NE(UpdateButton(), nullptr);
        UpdateButton()->click();
    }

    // Whether the window holds the words at start as the meter reported them.
    bool Reported(uint16_t start, const std::vector<uint16_t>& words) const
    {
        const auto reported = form->ReportedWords(start, int(words.size()));
        return reported && std::vector<uint16_t>(reported->begin(), reported->end()) == words;
    }
    bool ReportedAll(const ClassicMeter& meter, const QList<uint16_t>& blocks) const
    {
        return std::all_of(blocks.begin(), blocks.end(),
                           [&](uint16_t start) { return Reported(start, meter.blocks[start]); });
    }

    QStringList Log() const { return SlaveRequestLog(*slave, Network() ? 6 : 0); }
    static QString Version(const ClassicMeter& meter) { return &meter == &kMeterA ? QStringLiteral("1.05") : QStringLiteral("1.06"); }

    void EndRun()
    {
        StopPolling();
        form.reset();
        connection.reset();
        route.reset();
        slave.reset();
    }
    qsizetype WritesTo(uint16_t address) const
    {
        return Log().filter(QStringLiteral("%1:10:").arg(address)).size();
    }

    const FirstShowTimers::LetRun framesOfTheMeter;
};

class DornixOtherMeterPeer : public DornixTwoMeters, public ::testing::WithParamInterface<ModbusSlave::Transport> {
protected:
    bool Network() const override { return GetParam() == ModbusSlave::Transport::Tcp; }
};

class DornixWaitingUpdatePeer : public DornixTwoMeters, public ::testing::WithParamInterface<TransportAndMoment> {
protected:
    bool Network() const override { return std::get<0>(GetParam()) == ModbusSlave::Transport::Tcp; }
    WaitingMoment Moment() const { return std::get<1>(GetParam()); }
};

// A field typed on meter A's page stays through the user's edit to the address where meter B, of
// the same model and band, answers. Update Device writes the typed word and, in every other
// register of the page's groups, B's word, never A's. Clicked before B reported one of the page's
// blocks, it writes nothing built from A's: the user is told the block is being read.
TEST_P(DornixOtherMeterPeer, WhatIsNotTypedGoesBackAsTheMeterBehindTheWindowHoldsIt)
{
    const TypedField fields[] = {
        {"General", {0x0100, 0x0113}, "EditLightTime",
         [](QWidget* w) { static_cast<QLineEdit*>(w)->setText(QStringLiteral("45")); }, 0x0112, 45},
        {"Alarm", {0x0330}, "ComboAlarmDelay", [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(7); },
         0x0331, 7},
    };
    for (const TypedField& field : fields)
        for (const bool early : {false, true}) {
            SCOPED_TRACE(std::string(field.page) + (early ? ", clicked before B's block came" : ""));
            ASSERT_NO_FATAL_FAILURE(StartWindowOnMeterA());
            ASSERT_NE(Open(field.page), nullptr);
            ASSERT_TRUE(WaitFor([&] { return ReportedAll(kMeterA, field.blocks); }));
            ASSERT_NE(Shown(field.control), nullptr);
            field.type(Shown(field.control));
            ASSERT_TRUE(SettingsRecord::Changed(Shown(field.control)));

            Serve(kMeterB);
            const uint16_t late = field.blocks.last();
            if (early)
                slave->setBlockFault(kAddressB, late, int(kMeterB.blocks[late].size()), ModbusSlave::BlockFault::Ignore);
            form->MoveToAddress(kAddressB);
            // B's page, with what was typed on A's, once B's general block came (and the page's).
            ASSERT_TRUE(WaitFor([&] {
                return form->FirmwareVersion == QLatin1String("1.06") && Shown(field.control)
                       && SettingsRecord::Changed(Shown(field.control)) && Reported(0x0100, kMeterB.blocks[0x0100])
                       && (early || ReportedAll(kMeterB, field.blocks));
            }));
            if (early) {
                ASSERT_FALSE(Reported(late, kMeterB.blocks[late]));
                // Neither the question nor the password: the page waits for B's block, read now.
                prompt.answer(UserPrompt::Answer::Ok, TFormDeviceLogic::NotReportedText(
                                                          QStringLiteral("\"%1\" settings").arg(field.page), true));
                UpdateButton()->click();
                EXPECT_EQ(WritesQueued(*form), 0);
                EXPECT_EQ(prompt.pendingAnswers(), 0);
                slave->clearBlockFaults();
                ASSERT_TRUE(WaitFor([&] { return ReportedAll(kMeterB, field.blocks); }));
                EXPECT_EQ(WritesTo(kAddressB), 0) << Log().join(u' ').toStdString();
                EXPECT_TRUE(SettingsRecord::Changed(Shown(field.control)));
            }

            ASSERT_NO_FATAL_FAILURE(ClickUpdate(kMeterB));
            QMap<uint16_t, std::vector<uint16_t>> expected = kMeterB.blocks;
            for (uint16_t start : field.blocks)
                if (field.address >= start && field.address < start + expected[start].size())
                    expected[start][field.address - start] = field.typed;
            // Every write of the page's groups went (the alarm group's in two); the meter holds
            // B's words but the typed one.
            ASSERT_TRUE(WaitFor([&] { return WritesTo(kAddressB) >= 2; })) << Log().join(u' ').toStdString();
            for (uint16_t start : field.blocks)
                EXPECT_TRUE(WaitFor([&] { return slave->holdingRegisters(start, int(expected[start].size())) == expected[start]; }))
                    << start << ": " << ::testing::PrintToString(slave->holdingRegisters(start, int(expected[start].size())));
            EndRun();
        }
}

// An Alarm Update given before meter A reported its ratios (it holds its general block back)
// waits for that block: its read is queued and the user told so. At each moment the read goes
// nowhere: the meter behind the window takes as many reads of the block as the same window and
// meter take without the command waiting (those that learn it), and no write; the
// user is told nothing more; the alarm page's read reaches that meter and shows its block.
TEST_P(DornixWaitingUpdatePeer, TheUpdatesReadGoesNowhereAfterTheMoment)
{
    constexpr uint16_t kGeneral = 0x0100;
    constexpr int kGeneralCount = 19;
    constexpr int kTimeoutMs = 150;
    const bool other = Moment() != WaitingMoment::Reconnect;
    const ClassicMeter& after = other ? kMeterB : kMeterA;
    LineAfterMoment lines[2];
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "the update waiting" : "nothing waiting");
        ASSERT_NO_FATAL_FAILURE(StartWindowOnMeterA({20, kTimeoutMs}, [&] {
            slave->setBlockFault(kAddressA, kGeneral, kGeneralCount, ModbusSlave::BlockFault::Ignore);
        }));
        TDevicePage* page = Open("Alarm");
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(WaitFor([&] { return ReportedAll(kMeterA, {0x0330}); }));
        ASSERT_FALSE(form->ReportedWords(kGeneral, kGeneralCount));
        if (waiting) {
            // A voltage setpoint typed: it converts by the PT ratio (untouched ones go back as read).
            auto* channel = page->findChild<QComboBox*>(QStringLiteral("ComboAlarmVar1"));
            auto* target = page->findChild<QLineEdit*>(QStringLiteral("EditAlarmTarget1"));
            ASSERT_TRUE(channel && target);
            channel->setCurrentIndex(1);  // Volts AN
            // The condition chosen too, so the setpoint goes back under what it was typed under
            // whatever the next meter holds there.
            auto* condition = page->findChild<QComboBox*>(QStringLiteral("ComboAlarmCondition1"));
            ASSERT_NE(condition, nullptr);
            condition->setCurrentIndex((condition->currentIndex() + 1) % condition->count());
            target->setText(QStringLiteral("230"));
            // Over the network the meter's password, which the same block holds, is waited for
            // before the question.
            if (Network()) {
                prompt.answer(UserPrompt::Answer::Ok, TFormDeviceLogic::NotReportedText(QStringLiteral("password"), true));
            } else {
                prompt.answer(UserPrompt::Answer::Yes);
                prompt.answer(UserPrompt::Answer::Ok,
                              TFormDeviceLogic::NotReportedText(QStringLiteral("PT and CT ratios"), true));
            }
            ASSERT_NE(UpdateButton(), nullptr);
            UpdateButton()->click();
            ASSERT_EQ(prompt.pendingAnswers(), 0);
            ASSERT_EQ(form->CommandReads(), QStringList{ReadRequestText(kGeneral, kGeneralCount)});
        }
        const WaitingCommandLine line{*slave, *connection, *form, prompt, Network(), kAddressA,
                                      {[&] { Serve(kMeterB); }, kAddressB},
                                      kGeneral, kGeneralCount, kTimeoutMs, waitMs};
        ASSERT_NO_FATAL_FAILURE(line.Run(Moment(), [&] {
            return form->FirmwareVersion == Version(after) && ReportedAll(after, {kGeneral, 0x0330});
        }, lines[waiting]));
        EndRun();
    }
    ExpectNoWaitingReadSent(lines);
}

INSTANTIATE_TEST_SUITE_P(Moments, DornixWaitingUpdatePeer, TransportsAndMoments(), TransportAndMomentName);

INSTANTIATE_TEST_SUITE_P(Transports, DornixOtherMeterPeer,
                         ::testing::Values(ModbusSlave::Transport::Tcp, ModbusSlave::Transport::Rtu),
                         [](const auto& info) { return info.param == ModbusSlave::Transport::Tcp ? "Tcp" : "Rtu"; });

}  // namespace
