#include "DornixVIPageFixture.h"

#include "series/dornix_vi/frmQM_IOModulesPage.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/RelayControlCheck.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

class DornixVIIOModulePagesTest : public DornixVIPageFixture {
protected:
    PinnedLocale locale;

    void MakeWithModules()
    {
        Make(1, "3.50");
        form->Meter.IOModulePresent = {true, true, true, true, true, true};
    }
};

// Each relay button switches its coil from the state the meter reported for it (none: off).
TEST_F(DornixVIIOModulePagesTest, RelayButtonsSwitchTheirCoilByTheReportedState)
{
    const struct {
        int page;
        const char* button;
        QList<bool> coils;
        const char* question;
        QStringList requests;
    } rows[] = {
        {F::PageIOModules1, "SpeedM31_RO2", {true, true, true, false}, "Are you sure you want to switch Relay 312 on?",
         {"01,05,00,03,FF,00", "01,01,00,00,00,08"}},
        {F::PageIOModules1, "SpeedM11_RO1", {true}, "Are you sure you want to switch Relay 111 off?",
         {"01,05,00,00,00,00", "01,01,00,00,00,08"}},
        {F::PageIOModules2, "SpeedM12_RO1", {}, "Are you sure you want to switch Relay 121 on?",
         {"01,05,00,04,FF,00", "01,01,00,00,00,08"}},
        {F::PageIOModules2, "SpeedM32_RO2", {false, false, false, false, false, false, false, true},
         "Are you sure you want to switch Relay 322 off?", {"01,05,00,07,00,00", "01,01,00,00,00,08"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        MakeWithModules();
        Open(row.page);
        form->PageQueue.clear();
        if (!row.coils.isEmpty())
            form->F01Response(0, row.coils);
        prompt.answer(Answer::Yes, QLatin1String(row.question));
        auto* button = qobject_cast<QPushButton*>(Widget(QLatin1String(row.button)));
        ASSERT_TRUE(button->isEnabled());
        button->click();
        EXPECT_EQ(form->PageQueue, row.requests);
    }
}

TEST_F(DornixVIIOModulePagesTest, AnAbsentModuleHasItsControlsDisabled)
{
    Make(1, "3.50");
    form->Meter.IOModulePresent = {true, true, true, true, false, true};  // no ZRQ-IO31
    Open(F::PageIOModules1);
    EXPECT_FALSE(Widget("SpeedM31_RO1")->isEnabled());
    EXPECT_FALSE(Widget("LabelM31_AI2")->isEnabled());
    EXPECT_TRUE(Widget("SpeedM11_RO2")->isEnabled());
}

TEST_F(DornixVIIOModulePagesTest, CountersShowOnlyOnCountingInputs)
{
    MakeWithModules();
    QList<uint16_t> modules = Zeros(40);
    modules[0] = 0x0001;   // M11
    modules[18] = 0x0002;  // M12
    modules[23] = 0x0008;  // M22
    form->BeforeDecoding(0x109E, modules);
    Open(F::PageIOModules1);
    Frame()->InputsResponse(0, QList<bool>(28, true));
    QList<uint16_t> counters = Zeros(56);
    PutU32(counters, 0, 70000);   // M11 DI 1
    PutU32(counters, 2, 5);       // M11 DI 2, a state input
    Reply(0x4349, counters);
    EXPECT_EQ(Text("LabelM11_DI1"), form->Format().FormatInt32(counters[0], counters[1]));
    EXPECT_EQ(TFrameQM_Page::TextColor(Widget("LabelM11_DI1")), QColor(0, 0, 255));
    EXPECT_EQ(Text("LabelM11_DI2"), QStringLiteral("ON"));

    Open(F::PageIOModules2);
    PutU32(counters, 2 * 15, 12);  // M12 DI 2
    PutU32(counters, 2 * 23, 34);  // M22 DI 4
    Reply(0x4349, counters);
    EXPECT_EQ(Text("LabelM12_DI2"), QStringLiteral("12"));
    EXPECT_EQ(Text("LabelM22_DI4"), QStringLiteral("34"));
    EXPECT_EQ(Text("LabelM12_DI1"), QString());
}

TEST_F(DornixVIIOModulePagesTest, AnalogInputsAndOutputsOfEachGroup)
{
    MakeWithModules();
    QList<uint16_t> modules = Zeros(40);
    modules[11] = 1;  // M21's AO type
    modules[29] = 2;  // M22's
    form->BeforeDecoding(0x109E, modules);
    QList<uint16_t> words = Zeros(24);
    words[4] = 4095;
    words[5] = 17;
    words[6] = 100;
    words[7] = 200;
    PutSingle(words, 8, 12.5f);
    PutSingle(words, 10, 4.0f);
    PutSingle(words, 12, 7.5f);
    PutSingle(words, 14, 0.0f);
    Open(F::PageIOModules1);
    Reply(0x4381, words);
    EXPECT_EQ(Text("LabelM31_AI1"), QStringLiteral("4095"));
    EXPECT_EQ(Text("LabelM31_AI2"), QStringLiteral("17"));
    EXPECT_EQ(Text("LabelM21_AO1"), form->Format().FormatFloatAnalogValue(words[8], words[9], true));
    EXPECT_TRUE(Text("LabelM21_AO1").endsWith(QStringLiteral(" mA")));
    Open(F::PageIOModules2);
    Reply(0x4381, words);
    EXPECT_EQ(Text("LabelM32_AI1"), QStringLiteral("100"));
    EXPECT_EQ(Text("LabelM32_AI2"), QStringLiteral("200"));
    EXPECT_EQ(Text("LabelM22_AO1"), form->Format().FormatFloatAnalogValue(words[12], words[13], false));
    EXPECT_TRUE(Text("LabelM22_AO1").endsWith(QStringLiteral(" V")));
}

// "Control" switches a relay from the state the meter reported last, also while the page is out of
// view and the label still shows the state before; from the state of the moment the password box
// was answered, and on a page made anew from none until the page received one: every relay of
// both groups' pages.
TEST_F(DornixVIIOModulePagesTest, ARelaySwitchesFromTheNewestStateWhileTheStateWaitsOutOfView)
{
    for (int group : {1, 2}) {
        MakeWithModules();
        StopFirstShow(form.get());
        form->resize(1100, 800);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        const auto open = [this, group] {
            auto* page = Open(group == 1 ? F::PageIOModules1 : F::PageIOModules2);
            EXPECT_TRUE(page);
            QList<RelayControl::Relay> relays;
            for (int kind : {1, 3})
                for (int relay = 1; relay <= 2; ++relay) {
                    const QString module = QStringLiteral("%1%2").arg(kind).arg(group);
                    relays.append(
                        {module + QString::number(relay), (group - 1) * 4 + (kind == 1 ? 0 : 2) + relay - 1,
                         qobject_cast<QPushButton*>(Widget(QStringLiteral("SpeedM%1_RO%2").arg(module).arg(relay))),
                         qobject_cast<QLabel*>(Widget(QStringLiteral("LabelM%1_RO%2").arg(module).arg(relay)))});
                }
            return RelayControl::Case{
                .reportCoils = [this](const QList<bool>& states) { form->F01Response(0, states); },
                .page = page,
                .coils = 8,
                .relays = relays,
                .takeRequests = [this] { return std::exchange(form->PageQueue, {}); },
                .after = {QStringLiteral("01,01,00,00,00,08")}};
        };
        RelayControl::Check(open(), prompt);
        RelayControl::CheckTheStateOfTheMoment(open, *form, prompt);
        form->hide();
    }
}

// "Control" decides from the state of the meter the window talks to: the kept state after a
// Disconnect and Connect; none of the meter before after the user's edit to another address, a move
// to another connection or another identity (it reads the states and says so), the new meter's once
// reported: every relay of both groups' pages.
TEST_F(DornixVIIOModulePagesTest, ARelayDecidesFromTheStateOfTheMeterItTalksTo)
{
    for (int group : {1, 2}) {
        SCOPED_TRACE("group " + std::to_string(group));
        MakeWithModules();
        JoinConnection();
        StopFirstShow(form.get());
        form->resize(1100, 800);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        const auto identity = [this](int n) {
            QList<uint16_t> words = ViIdentityBlock("CB", '1', "3.50");
            words[2] = uint16_t(words[2] + n);  // the characters no page depends on
            form->F03Response(0xF000, words);
            // The meter's status the identity reply reads next: every module fitted.
            QList<uint16_t> status(10, 0);
            status[8] = 0x003F;
            form->F03Response(0x102E, status);
        };
        identity(0);
        const auto open = [this, group, &identity] {
            auto* page = Open(group == 1 ? F::PageIOModules1 : F::PageIOModules2);
            EXPECT_TRUE(page);
            // The page's read of the meter's status: every module fitted.
            QList<uint16_t> status(10, 0);
            status[8] = 0x003F;
            form->F03Response(0x102E, status);
            QList<RelayControl::Relay> relays;
            for (int kind : {1, 3})
                for (int relay = 1; relay <= 2; ++relay) {
                    const QString module = QStringLiteral("%1%2").arg(kind).arg(group);
                    relays.append(
                        {module + QString::number(relay), (group - 1) * 4 + (kind == 1 ? 0 : 2) + relay - 1,
                         qobject_cast<QPushButton*>(Widget(QStringLiteral("SpeedM%1_RO%2").arg(module).arg(relay))),
                         qobject_cast<QLabel*>(Widget(QStringLiteral("LabelM%1_RO%2").arg(module).arg(relay)))});
                }
            return RelayControl::Case{
                .reportCoils = [this](const QList<bool>& states) { form->F01Response(0, states); },
                .page = page,
                .coils = 8,
                .relays = relays,
                .takeRequests = [this] { return std::exchange(form->PageQueue, {}); },
                .after = {QStringLiteral("01,01,00,00,00,08")},
                .otherIdentity = identity};
        };
        RelayControl::CheckTheMeterMoments(open, *form, prompt);
        form->hide();
    }
}

}  // namespace
