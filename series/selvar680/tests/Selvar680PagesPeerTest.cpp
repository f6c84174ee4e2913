#include "series/selvar680/tests/Selvar680PeerFixture.h"

#include "comm/ZyModbusTcp.h"
#include "device/frmPModbus.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSv680_DIRO.h"
#include "series/selvar680/frmSv680_Energy.h"
#include "series/selvar680/frmSv680_Event.h"
#include "tests/support/ModbusSlave.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using F = TFormSelvar680Form;


// A Selvar 687 served by the libmodbus slave over TCP, shown in its own frame.
class Selvar680PagesPeer : public Selvar680PeerFixture {
protected:
    void SetUp() override
    {
        {
            // The window's frame may be built again while the peer answers.
            const FirstShowTimers::LetRun rebuilt;
            StartMeter(&TFormDeviceUI::Create<TFormSelvar680>, 4);
        }
        ASSERT_TRUE(Frame());
        // Its first pages (the first show does not replace a page shown meanwhile).
        Frame()->TimerOnShowTimer();
    }

    TFormSelvar680* Frame() const { return static_cast<TFormSelvar680*>(form->UIFrame); }

    // Selects the Readings node of a page, as the user does.
    void Select(int page)
    {
        Frame()->TreeViewData->setCurrentItem(
            TFormDeviceUI::FindNodeByPath(Frame()->TreeViewData, TFormSelvar680::PagePath(page)));
    }

    QString Text(const char* name) const
    {
        const auto* label = Frame()->CurrentPage ? Frame()->CurrentPage->findChild<QLabel*>(QLatin1String(name)) : nullptr;
        return label ? label->text() : QString();
    }
};

TEST_F(Selvar680PagesPeer, RelayStatesCountersAndASwitchThroughTheMeter)
{
    slave->setCoils(0, {false, true, false, false});
    slave->setHoldingRegisters(0x080F, {0x00FF});  // every input counts
    QList<uint16_t> counters(32, 0);
    counters[3] = 42;
    slave->setHoldingRegisters(0x3A00, Words(counters));
    Select(F::PageDIRO);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text("LabelRO2") == QStringLiteral("ON") && Text("LabelDI2") == "42"; }, 5000));
    EXPECT_EQ(Text("LabelRO1"), QStringLiteral("OFF"));

    form->MeterPassword = QStringLiteral("1234");
    prompt.answerPassword(QStringLiteral("1234"))
        .answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to switch Relay 1 on?"));
    auto* page = qobject_cast<TFrameSv680_DIRO*>(Frame()->CurrentPage.data());
    ASSERT_NE(page, nullptr);
    page->SwitchRelay(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slave->coil(0); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text("LabelRO1") == QStringLiteral("ON"); }, 5000));
}

// A preset overwrites an energy counter: over the network it passes the meter password as
// every other write does.
TEST_F(Selvar680PagesPeer, AnEnergyPresetPassesTheWriteGate)
{
    slave->setHoldingRegisters(0x2500, {0, 5});
    Select(F::PageEnergy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text("RTEpin_A") == QStringLiteral("0.5 kWh"); }, 5000));
    auto* page = qobject_cast<TFrameSv680_Energy*>(Frame()->CurrentPage.data());
    ASSERT_NE(page, nullptr);
    auto* label = page->findChild<QLabel*>(QStringLiteral("RTEpin_A"));
    ASSERT_NE(label, nullptr);
    form->MeterPassword = QStringLiteral("1234");
    form->PasswordAccepted = false;

    // A wrong password: no value is asked for and nothing reaches the meter.
    prompt.answerPassword(QStringLiteral("9999"))
        .answer(UserPrompt::Answer::Ok, QStringLiteral("Password is wrong. Can't send the parameters to the device!"));
    page->ValueClick(label);
    EXPECT_TRUE(form->PageQueue.isEmpty());
    EXPECT_EQ(prompt.pendingAnswers(), 0);

    prompt.answerPassword(QStringLiteral("1234"))
        .answerInput(QStringLiteral("12.5"), QStringLiteral("Please input new value: (kWh/kvarh/kVAh)"));
    page->ValueClick(label);
    // The slave records a request once its reply is rendered, the registers then written: wait for
    // the request, not for the registers, which change a moment before it is recorded.
    const auto presets = [&] {
        int sent = 0;
        for (const QByteArray& request : slave->requests())
            sent += request.mid(7, 3) == QByteArray::fromHex("102500") ? 1 : 0;
        return sent;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return presets() >= 1; }, 5000));
    EXPECT_EQ(slave->holdingRegisters(0x2500, 2), (std::vector<uint16_t>{0, 125}));
    EXPECT_EQ(presets(), 1) << "only the accepted preset reached the meter";
}

TEST_F(Selvar680PagesPeer, EventRecordsAreReadThroughThePointerAndClearedOnTheMetersAcknowledgement)
{
    slave->setHoldingRegisters(0x3807, {3});
    slave->setHoldingRegisters(0x3800, {24, 1, 15, 12, 30, 45, 10, 3, 0});
    Select(F::PageSystemEventLog);
    auto* list = Frame()->CurrentPage->findChild<QTreeWidget*>(QStringLiteral("ListViewEvent"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == 3; }, 5000));
    EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("3"));
    EXPECT_EQ(list->topLevelItem(2)->text(2), QStringLiteral("Set Clock"));
    EXPECT_EQ(slave->holdingRegisters(0x3808, 1), std::vector<uint16_t>({3}));

    form->MeterPassword = QStringLiteral("1234");
    prompt.answerPassword(QStringLiteral("1234"))
        .answer(UserPrompt::Answer::Yes, QStringLiteral("Are you sure you want to clear event log?"));
    slave->setHoldingRegisters(0x3807, {0});
    qobject_cast<TFrameSv680_Event*>(Frame()->CurrentPage.data())->ButtonClearClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return slave->holdingRegisters(0x0837, 1) == std::vector<uint16_t>({0x10}); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == 0; }, 5000));
}

// The meter refuses the entry selection of the SOE log: the write crosses the wire once, the page
// says in its status that the entries could not be read (no box), the entry reads go on and the
// other pages fill as before.
TEST_F(Selvar680PagesPeer, ARefusedSOEEntrySelectionIsSentOnceAndThePagesGoOn)
{
    const auto isSelection = [](const QByteArray& request) {
        return request.size() >= 10 && uint8_t(request[7]) == 0x10 && uint8_t(request[8]) == 0x39
               && uint8_t(request[9]) == 0x0A;
    };
    slave->setReplyFilter([isSelection](const QByteArray& request, const QByteArray&) -> std::optional<QByteArray> {
        if (!isSelection(request))
            return std::nullopt;
        QByteArray refusal = request.left(4) + QByteArray::fromHex("0003") + request.mid(6, 1);
        refusal += char(0x90);
        refusal += char(0x02);
        return refusal;
    });
    const auto count = [this](const std::function<bool(const QByteArray&)>& which) {
        const auto requests = slave->requests();
        return int(std::count_if(requests.begin(), requests.end(), which));
    };
    const auto isEntryRead = [](const QByteArray& request) {
        return request.size() >= 10 && uint8_t(request[7]) == 0x03 && uint8_t(request[8]) == 0x39
               && uint8_t(request[9]) == 0x00;
    };
    Select(F::PageDeviceInfo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Text("LabelDevName").isEmpty(); }, 5000));

    Select(F::PageSOELog);
    const int lostBefore = form->LostCount;
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(isEntryRead) >= 60; }, 30000)) << "three cycles of entry reads";
    EXPECT_EQ(count(isSelection), 1);
    EXPECT_TRUE(prompt.records().isEmpty()) << "no box for the page's own reading";
    EXPECT_TRUE(Frame()->LabelReadFailure->isVisibleTo(Frame()));
    EXPECT_EQ(Frame()->LabelReadFailure->text(),
              QStringLiteral("Readings > SOE Log: the device refused the write (illegal data address); "
                             "the values could not be read."));
    EXPECT_EQ(form->LostCount, lostBefore + 1);
    EXPECT_EQ(form->ErrorCount, 0);

    Select(F::PageDeviceInfo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Text("LabelDevName").isEmpty(); }, 5000)) << "filled again";
    EXPECT_FALSE(Frame()->LabelReadFailure->isVisibleTo(Frame()));
    EXPECT_EQ(count(isSelection), 1);
}

} // namespace
