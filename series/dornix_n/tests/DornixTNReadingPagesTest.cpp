#include "DornixTNFrameFixture.h"

#include "series/dornix_n/frmQNT_DIDO.h"
#include "series/dornix_n/frmQN_RealTimePage.h"
#include "tests/support/QtPrinters.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using F = TFormDornixTNForm;
using A = UserPrompt::Answer;

class DornixTNReadingPagesTest : public DornixTNFrameFixture {
protected:
    bool Visible(const char* name) const
    {
        QWidget* control = Frame()->Control(QLatin1String(name));
        return control && control->isVisibleTo(Frame()->CurrentPage);
    }
};

TEST_F(DornixTNReadingPagesTest, RealTimePagesByModelAndFirmware)
{
    const struct {
        int model;
        const char* firmware;
        const char* shown;   // present and visible
        const char* hidden;  // present but hidden, or absent
    } rows[] = {
        // Dornix-TN: averages, neutral demand, prediction and reset only from 3.01.
        {2, "3.00", "LabelVa LabelDmd_Ia", "LabelVnavg LabelItotal LabelDmd_I4 Panel174 ButtonResetDemand"},
        {2, "3.01", "LabelVa LabelVnavg LabelVlavg LabelIavg LabelItotal LabelDmd_I4 Panel174 ButtonResetDemand", ""},
        // Dornix-SN: inputs on the page below 2.01 only; a Dornix-PN never.
        {1, "1.05", "Panel20 LabelDI4", "LabelVnavg ButtonResetDemand"},
        {1, "2.01", "LabelIn", "Panel20"},
        {0, "1.05", "LabelRT", "Panel20"},
        // Dornix-WN: currents and powers only; average, total and neutral current from 3.01.
        {3, "3.00", "LabelIa LabelSsum", "LabelIavg LabelItotal LabelIn LabelVa LabelPFa LabelF"},
        {3, "3.01", "LabelIavg LabelItotal LabelIn", "LabelVa LabelDmd_Psum"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + " " + row.firmware);
        Make(row.model, row.firmware);
        Frame()->ShowPage(F::PageRealTime);
        for (const QString& name : QString(row.shown).split(' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(Visible(name.toLatin1().constData())) << name.toStdString();
        for (const QString& name : QString(row.hidden).split(' ', Qt::SkipEmptyParts))
            EXPECT_FALSE(Visible(name.toLatin1().constData())) << name.toStdString();
    }
}

TEST_F(DornixTNReadingPagesTest, ResetDemandAsksThenQueuesTheWrite)
{
    Make(2, "3.01");
    auto* page = Open<TFrameQNT_Base>(F::PageRealTime);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->ButtonResetDemand->isEnabled());
    form->PageQueue.clear();
    prompt.answer(A::No, "Are you sure you want to reset demand registers?");
    page->ButtonResetDemand->click();
    EXPECT_TRUE(form->PageQueue.isEmpty());
    prompt.answer(A::Yes, "Are you sure you want to reset demand registers?");
    page->ButtonResetDemand->click();
    EXPECT_EQ(form->PageQueue, QStringList{"01,10,10,18,00,01,02,00,0A"});
    EXPECT_EQ(prompt.records().last().caption, "Confirm");

    // A wrong meter password over the network queues nothing and asks nothing more.
    Make(2, "3.01", true, true);
    page = Open<TFrameQNT_Base>(F::PageRealTime);
    form->MeterPassword = "1234";
    form->PageQueue.clear();
    prompt.answerPassword(QStringLiteral("9999"));
    prompt.answer(A::Ok, "Password is wrong. Can't send the parameters to the device!");
    page->ButtonResetDemandClick();
    EXPECT_TRUE(form->PageQueue.isEmpty());
}

TEST_F(DornixTNReadingPagesTest, DigitalIOPageByFirmwareAndItsCommands)
{
    const struct {
        const char* firmware;
        bool relays;
        bool controls;
    } rows[] = {{"2.00", false, false}, {"3.11", true, false}, {"3.12", true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.firmware);
        Make(2, row.firmware);
        Frame()->ShowPage(F::PageDigitalIO);
        EXPECT_EQ(Visible("LabelDO1"), row.relays);
        EXPECT_EQ(Visible("CaptionLabelDO2"), row.relays);
        EXPECT_EQ(Visible("SpeedDO1"), row.controls);
        EXPECT_EQ(Visible("SpeedDO2"), row.controls);
        EXPECT_TRUE(Visible("LabelDI4Counter"));
    }

    Make(2, "3.12");
    auto* page = Open<TFrameQNT_DIDO>(F::PageDigitalIO);
    ASSERT_NE(page, nullptr);
    form->PageQueue.clear();
    // An unknown state asks to switch on; "ON" asks to switch off.
    prompt.answer(A::Yes, "Are you sure you want to switch Relay 1 on?");
    page->SpeedDO1->click();
    Frame()->CoilsResponse(0, {false, true});
    prompt.answer(A::Yes, "Are you sure you want to switch Relay 2 off?");
    page->SpeedDO2->click();
    prompt.answer(A::No, "Are you sure you want to switch Relay 1 on?");
    page->SpeedDO1->click();
    EXPECT_EQ(form->PageQueue, QStringList({"01,05,00,00,FF,00", "01,05,00,01,00,00"}));
    EXPECT_EQ(prompt.records().last().caption, "Prompt");

    const struct {
        const char* firmware;
        QStringList requests;
    } clears[] = {{"3.01", {"01,10,19,02,00,01,02,00,0A", "01,03,21,60,00,08"}},
                  {"2.50", {"01,10,03,D2,00,01,02,00,0A", "01,03,03,A0,00,08"}}};
    for (const auto& row : clears) {
        Make(2, row.firmware);
        page = Open<TFrameQNT_DIDO>(F::PageDigitalIO);
        form->PageQueue.clear();
        prompt.answer(A::Yes, "Are you sure you want to clear DI counters?");
        page->ButtonClearDICounters->click();
        EXPECT_EQ(form->PageQueue, row.requests) << row.firmware;
    }
}

// Out of view the relay states wait with the values, but "Control" switches from the state the
// meter reported last, not from the label's older text.
TEST_F(DornixTNReadingPagesTest, ARelaySwitchesFromTheNewestStateWhileTheStateWaitsOutOfView)
{
    Make(2, "3.12");
    auto* page = Open<TFrameQNT_DIDO>(F::PageDigitalIO);
    ASSERT_NE(page, nullptr);
    Frame()->CoilsResponse(0, {false, false});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    page->hide();
    ASSERT_TRUE(page->OutOfView());
    Frame()->CoilsResponse(0, {true, false});
    EXPECT_EQ(Text("LabelDO1"), "OFF");
    form->PageQueue.clear();
    prompt.answer(A::Yes, "Are you sure you want to switch Relay 1 off?");
    page->SpeedDO1->click();
    EXPECT_EQ(form->PageQueue, QStringList({"01,05,00,00,00,00"}));
    page->show();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Text("LabelDO1"), "ON");
    form->hide();
}

}  // namespace
